// The runner's thread record. A CThread owns one OS thread plus a wake object (a recursive lock with
// a condition variable) on which the thread sleeps until someone has work for it, and a terminate
// flag that asks it to finish. The collector's free thread, the debugger thread, audio threads and
// the job workers all use it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class CThread {
 public:
  // The thread function; receives the record itself when pass-self is set, else the user data.
  using ThreadFunc = int64_t (*)(void* arg);

  enum Priority { kBelowNormal = 0, kNormal = 1, kTimeCritical = 2 };

  CThread() = default;
  ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Starts the thread. Priorities other than the three named ones leave the default. The name (at
  // most 15 characters are kept by the OS) shows in debuggers and `top -H`. Returns false and keeps
  // the error in LastError() when the thread could not be created. A record may be started again
  // once a previous thread has been joined.
  bool Start(ThreadFunc fn, void* userData, int priority, const char* name = nullptr);

  // Waits without limit for the thread to end.
  void Join();

  // Joins a thread that is still attached and clears the terminate flag, so the record can start a
  // new thread. The wake object lives as long as the record, so other threads holding a pointer to
  // the record may keep locking it.
  void Destroy();

  // Enter / leave the wake lock (recursive), counting the depth.
  void Lock();
  void Unlock();

  // Sleeps on the wake object until Wake() or the time-out (microseconds, negative = none). Whatever
  // depth the caller held the wake lock at, it is fully released when Wait returns; holding it on
  // entry lets the caller check for work and sleep without losing a wake-up in between.
  // Returns 0 when woken, 1 on time-out.
  int Wait(int64_t timeoutMicroseconds);

  // Wakes the thread when it is waiting.
  void Wake();

  // Sets the terminate flag, then wakes the thread. The flag is set first so a thread that checks it
  // under the wake lock right before sleeping cannot miss the request.
  void RequestStop();

  bool IsTerminateRequested();
  bool IsRunning() const { return m_running.load(); }
  bool IsWaiting() const { return m_waiting.load(); }
  bool IsStarted() const { return m_thread.joinable(); }
  int LastError() const { return m_lastError; }
  void* UserData() const { return m_userData; }

  bool m_passSelf = false;

 private:
  static void Trampoline(CThread* self, int priority, const char* name);

  std::thread m_thread;
  int m_lastError = 0;
  std::atomic<bool> m_terminate{false};
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_waiting{false};
  void* m_userData = nullptr;
  ThreadFunc m_fn = nullptr;
  char m_name[16] = {};
  std::recursive_mutex m_termMutex;

  // Wake object.
  std::recursive_mutex m_wakeMutex;
  std::condition_variable_any m_wakeCond;
  std::atomic<int32_t> m_depth{0};
};

// Number of hardware threads (at least 1).
int Thread_GetHardwareConcurrency();

// Sleeps the calling thread.
void Thread_Sleep(int milliseconds);
