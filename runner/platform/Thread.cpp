#include "runner/platform/Thread.h"

#include "host/crash/CrashHandler.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <system_error>

CThread::~CThread() {
  if (m_thread.joinable()) {
    RequestStop();
    m_thread.join();
  }
}

// Runs on the new thread: gives it its own signal stack (so a stack overflow on it is still
// reported by the crash handler), names it, applies the priority as a per-thread nice value (raising it may
// be refused without privileges, which is harmless), then runs the function.
void CThread::Trampoline(CThread* self, int priority, const char* name) {
  Crash_PrepareThread();
  if (name && name[0]) pthread_setname_np(pthread_self(), name);
  const pid_t tid = gettid();
  if (priority == kBelowNormal) {
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 5);
  } else if (priority == kTimeCritical) {
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), -10);
  }
  self->m_fn(self->m_passSelf ? static_cast<void*>(self) : self->m_userData);
  self->m_running.store(false);
}

bool CThread::Start(ThreadFunc fn, void* userData, int priority, const char* name) {
  if (!fn || m_thread.joinable()) return false;
  m_fn = fn;
  m_userData = userData;
  m_name[0] = 0;
  if (name) {
    strncpy(m_name, name, sizeof m_name - 1);
    m_name[sizeof m_name - 1] = 0;
  }
  m_running.store(true);
  try {
    m_thread = std::thread(&CThread::Trampoline, this, priority, m_name);
  } catch (const std::system_error& e) {
    m_lastError = e.code().value();
    m_running.store(false);
    return false;
  }
  return true;
}

void CThread::Join() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void CThread::Destroy() {
  Join();
  std::lock_guard<std::recursive_mutex> g(m_termMutex);
  m_terminate.store(false);
}

void CThread::Lock() {
  m_wakeMutex.lock();
  m_depth.fetch_add(1);
}

void CThread::Unlock() {
  m_depth.fetch_sub(1);
  m_wakeMutex.unlock();
}

int CThread::Wait(int64_t timeoutMicroseconds) {
  Lock();
  // The condition variable releases exactly one level of the recursive lock while it sleeps, so
  // drop any extra levels the caller held first.
  while (m_depth.load() > 1) Unlock();
  m_waiting.store(true);
  int result = 0;
  // The counter is released with the lock while sleeping so that another thread entering Lock()
  // meanwhile counts from zero.
  m_depth.fetch_sub(1);
  if (timeoutMicroseconds < 0) {
    m_wakeCond.wait(m_wakeMutex);
  } else if (m_wakeCond.wait_for(m_wakeMutex, std::chrono::microseconds(timeoutMicroseconds)) ==
             std::cv_status::timeout) {
    result = 1;
  }
  m_depth.fetch_add(1);
  m_waiting.store(false);
  Unlock();
  return result;
}

void CThread::Wake() {
  Lock();
  if (m_waiting.load()) {
    m_waiting.store(false);
    m_wakeCond.notify_all();
  }
  Unlock();
}

void CThread::RequestStop() {
  {
    std::lock_guard<std::recursive_mutex> g(m_termMutex);
    m_terminate.store(true);
  }
  Wake();
}

bool CThread::IsTerminateRequested() {
  std::lock_guard<std::recursive_mutex> g(m_termMutex);
  return m_terminate.load();
}

int Thread_GetHardwareConcurrency() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

void Thread_Sleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
