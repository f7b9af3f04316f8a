// The runner's job system. Work that can run off the main thread (texture page decoding, skeleton
// and atlas loading, asynchronous buffer and zip work) is queued as jobs: a callback with user data.
// Jobs go to worker threads picked by load, or to a worker without a thread whose jobs run on the
// main thread inside TimingWait, in the frame's idle time.
//
// Ordering: a job may own a task token (the token gets an extra reference while the job waits,
// released when it has run) and may list tokens it depends on; it runs only once none of them
// exists any more. Fan-in: create a token, queue N jobs owning it, release your own reference, queue
// a follow-up depending on it.
//
// Worker threads stop themselves after ten seconds without work and are started again by the next
// job. Lock order: a worker's thread wake lock, then the worker's lock, then the manager's lock.
// Job callbacks run with no job-manager lock held.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "runner/platform/JobTokenMap.h"
#include "runner/platform/Thread.h"

using JobCallback = void (*)(void* userData);

// Time source of the job manager: microseconds and a short coarse wait. Injectable so tests can run
// the idle-stop rules on a fake clock.
class IJobClock {
 public:
  virtual ~IJobClock() = default;
  virtual int64_t NowMicroseconds() = 0;
  virtual void SleepMicroseconds(int64_t us) = 0;
};

// The default clock: a monotonic clock in microseconds since its first use.
IJobClock& JobClock_Default();

struct JobManagerConfig {
  IJobClock* clock = nullptr;             // null: JobClock_Default()
  int hardwareThreads = 0;                // 0: ask the system
  int64_t idleWaitMicroseconds = 10000000;  // longest sleep of an idle worker between checks
  int64_t idleStopMicroseconds = 9999999;   // a worker idle for longer than this ends its thread
  // Token misuse is a script error; the script runtime plugs its error report in here. Null prints
  // to standard error.
  void (*reportError)(const char* message) = nullptr;
  // Diagnostics for the debug console. Null prints to standard output.
  void (*debugPrint)(const char* message) = nullptr;
};

class JobManager;

class JobWorker {
 public:
  enum State : int32_t { kNotStarted = 0, kRunning = 1, kIdle = 2, kStopping = 3, kExited = 4 };

  JobWorker(JobManager* owner, int32_t id, bool threaded);
  ~JobWorker();

  // Queues a job; returns its id or -1 without a callback.
  int64_t AddJob(JobCallback callback, void* userData, int32_t ownToken, const int32_t* deps, int32_t depCount);

  // One round of the worker loop: run the next runnable job, or go idle (and, after the idle limit,
  // ask the thread to stop); a threaded idle worker then sleeps until woken or the idle wait passes.
  void Step();

  // Runs the first job whose dependencies have all been released; false when every pending job is
  // blocked (true when nothing is pending).
  bool RunNext();

  // Joins and resets an exited thread (state 4 -> 0). Called by the main loop's reaping.
  void ReapIfExited();

  // Stops the thread (if any) and waits for it; pending jobs are dropped without running.
  void Shutdown();

  int32_t Id() const { return m_id; }
  int32_t State() const { return m_state.load(); }
  int32_t Pending() const { return m_pending.load(); }
  int32_t HighWater() const { return m_highWater; }
  int64_t CurrentJob() const { return m_currentJob.load(); }
  size_t RingCapacity();
  bool HasThread() const { return m_threaded; }
  CThread* Thread() const { return m_thread.get(); }

 private:
  struct Job {
    int64_t id;
    JobCallback callback;
    void* userData;
    int32_t ownToken;
    std::vector<int32_t> deps;
  };

  static int64_t ThreadProc(void* self);
  void StartThreadLocked();

  JobManager* m_owner;
  const bool m_threaded;
  // The record is made once and kept for the worker's life so that AddJob callers on other threads
  // can always lock its wake object; "no thread" is a record whose thread is not started.
  std::unique_ptr<CThread> m_thread;
  std::vector<Job*> m_ring;
  uint32_t m_head = 0;
  uint32_t m_tail = 0;
  std::atomic<int32_t> m_pending{0};
  int32_t m_highWater = 0;
  const int32_t m_id;
  std::atomic<int32_t> m_state{kNotStarted};
  std::atomic<int64_t> m_currentJob{-1};
  std::recursive_mutex m_lock;  // "JobWorker"
  int64_t m_idleSince = -1;

  friend class JobManager;
};

class JobManager {
 public:
  // Number of worker threads for a machine with hw hardware threads: max(hw - 2, 1).
  static int WorkerCountFor(int hardwareThreads);

  JobManager() = default;
  ~JobManager();
  JobManager(const JobManager&) = delete;
  JobManager& operator=(const JobManager&) = delete;

  // Creates the workers (threads start on demand), the main-thread worker and the token table.
  void Init(const JobManagerConfig& config = JobManagerConfig());

  // Stops every worker thread and drops jobs that have not run. Init may be called again.
  void Shutdown();

  // Queues a job. mainThread (or a manager without workers) sends it to the main-thread worker.
  // Returns the job id, or -1 without a callback.
  int64_t AddJob(JobCallback callback, void* userData, int32_t ownToken, const int32_t* deps, int32_t depCount,
                 bool mainThread);

  int32_t CreateTaskToken();
  void AcquireTaskToken(int32_t token);
  void ReleaseTaskToken(int32_t token);
  // True while the token still exists (some job or caller holds a reference).
  bool TokenExists(int32_t token);

  // Runs main-thread jobs until they are done or the budget (microseconds) is spent, reaps one
  // exited worker thread (round robin), and returns the budget left (never negative).
  int64_t TimingWait(int64_t budgetMicroseconds);

  int WorkerCount() const { return static_cast<int>(m_workers.size()); }
  JobWorker* Worker(int i) const { return m_workers[static_cast<size_t>(i)].get(); }
  JobWorker* MainThreadWorker() const { return m_mainWorker.get(); }
  IJobClock& Clock() const { return *m_clock; }
  const JobManagerConfig& Config() const { return m_config; }

  void ReportError(const char* message) const;
  void DebugPrint(const char* message) const;

 private:
  JobWorker* PickWorker();

  JobManagerConfig m_config;
  IJobClock* m_clock = nullptr;
  std::vector<std::unique_ptr<JobWorker>> m_workers;
  std::unique_ptr<JobWorker> m_mainWorker;
  std::atomic<int32_t> m_tokenCounter{0};
  CJobTokenMap m_tokens;
  std::recursive_mutex m_lock;  // "JobManager"
  uint64_t m_reapCounter = 0;

  friend class JobWorker;
};

// The runner's one job manager (created by start-up; tests may make their own).
JobManager& JobManager_Global();
