/*
 * Spreads callbacks over a set of worker threads, plus one threadless worker whose jobs run inside
 * TimingWait on the caller's thread. A job enters through JobManager::AddJob, which picks a
 * worker; the job sits in that worker's ring until Step, through RunNext, finds it free of
 * unfinished dependencies and calls it. Dependencies are task tokens, reference counts in a map
 * the workers share, and a token stops blocking once it is erased. Init has to come before AddJob,
 * which returns -1 until then. Where locks nest, the order is the thread's wake lock, the worker's
 * lock, then the manager's.
 */
#include "runner/platform/JobManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace {

// Times count from the clock's construction, so only differences between them mean anything; a
// steady source keeps idle times and deadlines unaffected when the system time is set.
class CSteadyJobClock final : public IJobClock {
 public:
  CSteadyJobClock() : m_start(std::chrono::steady_clock::now()) {}
  int64_t NowMicroseconds() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_start).count();
  }
  void SleepMicroseconds(int64_t us) override {
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
  }

 private:
  std::chrono::steady_clock::time_point m_start;
};

// One sequence for the whole process: managers share it, and Init does not restart it.
std::atomic<int64_t> g_nextJobId{0};

// Worker choice only needs a cheap spread, not a shared sequence, so each thread keeps its own.
uint32_t PickRandom(uint32_t n) {
  thread_local std::minstd_rand rng(
      static_cast<uint32_t>(std::hash<std::thread::id>()(std::this_thread::get_id())));
  return static_cast<uint32_t>(rng() % n);
}

}  // namespace

IJobClock& JobClock_Default() {
  static CSteadyJobClock clock;
  return clock;
}

JobManager& JobManager_Global() {
  static JobManager manager;
  return manager;
}

// ---------------------------------------------------------------------------------------------
// JobWorker

JobWorker::JobWorker(JobManager* owner, int32_t id, bool threaded)
    : m_owner(owner), m_threaded(threaded), m_ring(8, nullptr), m_id(id) {
  if (m_threaded) {
    m_thread = std::make_unique<CThread>();
    m_thread->m_passSelf = true;
  }
}

JobWorker::~JobWorker() { Shutdown(); }

size_t JobWorker::RingCapacity() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_ring.size();
}

// Starts (or restarts) the worker's thread. Called with the wake lock and the worker lock held.
void JobWorker::StartThreadLocked() {
  if (m_thread->IsStarted()) {
    char msg[96];
    snprintf(msg, sizeof msg, "Job worker thread %d being restarted incorrectly\n", m_id);
    m_owner->DebugPrint(msg);
    m_thread->RequestStop();
    m_thread->Destroy();
  }
  char name[16];
  snprintf(name, sizeof name, "JobWorker %d", m_id);
  // The wake lock held by the caller keeps the new thread from marking itself idle before kRunning
  // is stored here. If Start fails, the state stays kNotStarted with the job still queued, and the
  // next AddJob tries again.
  if (m_thread->Start(&JobWorker::ThreadProc, this, CThread::kNormal, name)) m_state.store(kRunning);
}

int64_t JobWorker::AddJob(JobCallback callback, void* userData, int32_t ownToken, const int32_t* deps,
                          int32_t depCount) {
  if (!callback) return -1;
  // The id is kept aside: once the job is queued a worker may run and free it at any moment.
  const int64_t id = g_nextJobId.fetch_add(1);
  Job* job = new Job{id, callback, userData, ownToken, {}};
  // The job takes its own reference before it is queued, so the token cannot vanish ahead of the
  // callback. With a fresh token the count goes from 1 to 2; RunNext drops it to 1, and the
  // creator's own release erases it.
  if (ownToken >= 0) m_owner->AcquireTaskToken(ownToken);
  if (deps && depCount > 0) job->deps.assign(deps, deps + depCount);

  CThread* wake = nullptr;
  if (m_threaded) {
    // A thread that is stopping holds no lock we could wait on; it is about to reach state 4.
    while (m_state.load() == kStopping) std::this_thread::yield();
    wake = m_thread.get();
    wake->Lock();
  }
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    const uint32_t cap = static_cast<uint32_t>(m_ring.size());
    // One slot is kept free, so equal head and tail can only mean empty: eight slots hold seven
    // jobs and the eighth job doubles the ring. The test for 0 is needed because cap - 1 would
    // wrap to the largest unsigned value.
    if (static_cast<uint32_t>(m_pending.load()) >= cap - 1 || cap == 0) {
      const uint32_t newCap = cap == 0 ? 2 : cap * 2;
      m_ring.resize(newCap, nullptr);
      // A wrapped ring keeps its order by moving the entries in front of the tail to just after
      // the old end.
      if (m_tail < m_head) {
        // For example, with 8 slots, head 5 and tail 4, the entries in slots 0 to 3 move to 8 to
        // 11 and the tail becomes 12, so reading on from 5 meets the jobs in their old order.
        for (uint32_t i = 0; i < m_tail; ++i) {
          m_ring[cap + i] = m_ring[i];
          m_ring[i] = nullptr;
        }
        m_tail += cap;
      }
    }
    m_ring[m_tail] = job;
    m_tail = (m_tail + 1) % static_cast<uint32_t>(m_ring.size());
    const int32_t pending = m_pending.fetch_add(1) + 1;
    m_highWater = std::max(m_highWater, pending);

    int32_t state = m_state.load();
    // A thread that stopped after idling has to be cleared away before the worker can start a new
    // one.
    if (state == kExited) {
      m_thread->Destroy();
      m_state.store(kNotStarted);
      state = kNotStarted;
    }
    if (state == kIdle) {
      // The main worker has no thread to wake; its job waits for the next TimingWait.
      if (m_thread) m_thread->Wake();
    } else if (state == kNotStarted && m_threaded) {
      StartThreadLocked();
    }
  }
  if (wake) wake->Unlock();
  return id;
}

// False means that jobs are queued but all of them are blocked; an empty queue gives true. Step
// uses this to tell when to back off.
bool JobWorker::RunNext() {
  if (m_pending.load() == 0) return true;
  Job* job = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    const uint32_t cap = static_cast<uint32_t>(m_ring.size());
    uint32_t chosen = m_head;
    for (;;) {
      if (chosen == m_tail) return false;
      Job* j = m_ring[chosen];
      bool blocked = false;
      if (!j->deps.empty()) {
        std::lock_guard<std::recursive_mutex> mg(m_owner->m_lock);
        for (int32_t t : j->deps) {
          // Only presence in the map counts, so a token that was fully released, or never created,
          // does not block.
          if (m_owner->m_tokens.Contains(t)) {
            blocked = true;
            break;
          }
        }
      }
      if (!blocked) {
        job = j;
        break;
      }
      chosen = (chosen + 1) % cap;
    }
    // The head job fills the hole left by the chosen one, so taking a job from the middle costs
    // one move but can reorder the rest: with A and B blocked in A, B, C, running C leaves B, A.
    if (chosen != m_head) m_ring[chosen] = m_ring[m_head];
    m_ring[m_head] = nullptr;
    m_head = (m_head + 1) % cap;
    // The count drops before the callback runs, so a pending count of 0 does not mean the worker
    // has finished; PickWorker therefore checks the state as well.
    m_pending.fetch_sub(1);
  }
  m_currentJob.store(job->id);
  // No worker or manager lock is held here, so the callback may itself add jobs or use tokens. The
  // token is released only after it returns, which keeps dependent jobs back until the work is
  // done.
  job->callback(job->userData);
  if (job->ownToken >= 0) m_owner->ReleaseTaskToken(job->ownToken);
  m_currentJob.store(-1);
  delete job;
  return true;
}

void JobWorker::Step() {
  IJobClock& clock = m_owner->Clock();
  if (m_pending.load() > 0) {
    m_state.store(kRunning);
    // Nothing signals a worker when a token is released, so a thread whose jobs are all blocked
    // looks again after a short sleep. The main worker does not sleep and leaves the pace to
    // TimingWait.
    if (!RunNext() && m_threaded) clock.SleepMicroseconds(250);
    return;
  }
  if (m_threaded) m_thread->Lock();
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (m_pending.load() > 0) {
      // Work arrived between the check above and taking the locks.
      if (m_threaded) m_thread->Unlock();
      return;
    }
    // The first empty step only notes the time and goes idle; later ones measure from that moment.
    // RunNext does not touch m_idleSince, but running a job sets kRunning, so the next empty step
    // starts the period afresh.
    if (m_state.load() != kIdle) {
      m_idleSince = clock.NowMicroseconds();
      m_state.store(kIdle);
    } else if (m_threaded && clock.NowMicroseconds() - m_idleSince > m_owner->m_config.idleStopMicroseconds) {
      m_state.store(kStopping);
      m_thread->RequestStop();
      m_thread->Unlock();
      return;
    }
  }
  if (m_threaded) {
    // Sleep with the wake lock still held (Wait releases it atomically), so a job queued after the
    // check above always finds us waiting and wakes us. A stop request set before we got the lock
    // is seen here instead of after a long sleep.
    if (m_thread->IsTerminateRequested()) {
      m_thread->Unlock();
      return;
    }
    // The wait is bounded so that a worker nobody wakes still returns to Step and can notice that
    // its idle period is over.
    m_thread->Wait(m_owner->m_config.idleWaitMicroseconds);
  }
}

int64_t JobWorker::ThreadProc(void* self) {
  // The record is passed (pass-self); the worker is its user data.
  CThread* thread = static_cast<CThread*>(self);
  JobWorker* w = static_cast<JobWorker*>(thread->UserData());
  while (!thread->IsTerminateRequested()) w->Step();
  // Stored as the thread's last act, since AddJob and ReapIfExited take kExited as leave to
  // destroy the thread record's thread.
  w->m_state.store(kExited);
  return 0;
}

void JobWorker::ReapIfExited() {
  if (!m_threaded) return;
  m_thread->Lock();
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (m_state.load() == kExited) {
      m_thread->Destroy();
      m_state.store(kNotStarted);
    }
  }
  m_thread->Unlock();
}

void JobWorker::Shutdown() {
  if (m_threaded && m_thread) {
    m_thread->RequestStop();
    // Joined before the worker lock is taken: the thread may need that lock to finish its current
    // step, and holding it here would deadlock.
    m_thread->Join();
    m_thread->Destroy();
  }
  std::lock_guard<std::recursive_mutex> g(m_lock);
  for (Job*& j : m_ring) {
    // Jobs still queued are dropped without their callbacks being called, and their own tokens are
    // not released.
    delete j;
    j = nullptr;
  }
  m_head = m_tail = 0;
  m_pending.store(0);
  m_state.store(kNotStarted);
}

// ---------------------------------------------------------------------------------------------
// JobManager

int JobManager::WorkerCountFor(int hardwareThreads) { return std::max(hardwareThreads - 2, 1); }

JobManager::~JobManager() { Shutdown(); }

void JobManager::Init(const JobManagerConfig& config) {
  // Old workers must be gone before m_config changes, as their threads read it through m_owner.
  Shutdown();
  m_config = config;
  m_clock = config.clock ? config.clock : &JobClock_Default();
  const int hw = config.hardwareThreads > 0 ? config.hardwareThreads : Thread_GetHardwareConcurrency();
  // Two hardware threads are left for others, but at least one worker remains: 8 gives 6, while 2
  // or 1 gives 1. The threads themselves start with each worker's first job.
  const int n = WorkerCountFor(hw);
  for (int i = 0; i < n; ++i) m_workers.push_back(std::make_unique<JobWorker>(this, i, true));
  m_mainWorker = std::make_unique<JobWorker>(this, -1, false);
  // Numbering starts again, so a token kept from before Init may come to name a different one.
  m_tokenCounter.store(0);
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_tokens = CJobTokenMap();
}

void JobManager::Shutdown() {
  for (auto& w : m_workers) w->Shutdown();
  m_workers.clear();
  if (m_mainWorker) m_mainWorker->Shutdown();
  // A null main worker also marks the manager as not initialised, which AddJob tests.
  m_mainWorker.reset();
}

void JobManager::ReportError(const char* message) const {
  if (m_config.reportError) {
    m_config.reportError(message);
  } else {
    fputs(message, stderr);
  }
}

void JobManager::DebugPrint(const char* message) const {
  if (m_config.debugPrint) {
    m_config.debugPrint(message);
  } else {
    fputs(message, stdout);
  }
}

// Looks at no more than eight workers (all of them in order when there are at most eight, else
// eight random picks) and takes an idle empty one at once, else the least loaded.
JobWorker* JobManager::PickWorker() {
  const uint32_t count = static_cast<uint32_t>(m_workers.size());
  const uint32_t looks = std::min<uint32_t>(count, 8);
  JobWorker* best = nullptr;
  for (uint32_t k = 0; k < looks; ++k) {
    JobWorker* w = m_workers[count <= 8 ? k : PickRandom(count)].get();
    // State and load are read without the worker's lock, so they are a hint; a stale value only
    // makes the choice less even.
    if (w->State() == JobWorker::kIdle && w->Pending() == 0) return w;
    if (!best || w->Pending() < best->Pending()) best = w;
  }
  return best;
}

int64_t JobManager::AddJob(JobCallback callback, void* userData, int32_t ownToken, const int32_t* deps,
                           int32_t depCount, bool mainThread) {
  if (!m_mainWorker) return -1;
  JobWorker* target = (mainThread || m_workers.empty()) ? m_mainWorker.get() : PickWorker();
  return target->AddJob(callback, userData, ownToken, deps, depCount);
}

int32_t JobManager::CreateTaskToken() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  int32_t token = m_tokenCounter.fetch_add(1);
  // After 2147483647 the atomic counter wraps to a negative value. Tokens must stay non-negative
  // because AddJob reads a negative ownToken as none, so numbering resumes at 0.
  if (token < 0) {
    token = 0;
    m_tokenCounter.store(1);
  }
  m_tokens.Insert(token, 1);
  return token;
}

void JobManager::AcquireTaskToken(int32_t token) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (uint32_t* c = m_tokens.Find(token)) {
    ++*c;
    return;
  }
  char msg[96];
  snprintf(msg, sizeof msg, "JobManager::AcquireTaskToken() - token %d doesn't exist\n", token);
  ReportError(msg);
}

void JobManager::ReleaseTaskToken(int32_t token) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  uint32_t* c = m_tokens.Find(token);
  if (!c) {
    char msg[96];
    snprintf(msg, sizeof msg, "JobManager::ReleaseTaskToken() - token %d doesn't exist\n", token);
    ReportError(msg);
    return;
  }
  if (*c == 1) {
    m_tokens.Erase(token);
  } else if (*c == 0 || *c > 0x7FFFFFFFu) {
    // The bad count is reported and left as it is; a count of 0 would print as -1.
    char msg[160];
    snprintf(msg, sizeof msg,
             "JobManager::ReleaseTaskToken() - token %d has invalid refcount %d - have you missed an acquire?\n",
             token, static_cast<int32_t>(*c - 1));
    ReportError(msg);
  } else {
    --*c;
  }
}

bool JobManager::TokenExists(int32_t token) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_tokens.Contains(token);
}

// Returns what is left of the budget. Jobs are not interrupted, so one may overrun: from 4000,
// jobs taking 1500 leave 2500, and one taking 5000 leaves 0. Even a zero budget allows one step
// when work is pending.
int64_t JobManager::TimingWait(int64_t budgetMicroseconds) {
  IJobClock& clock = Clock();
  const int64_t deadline = clock.NowMicroseconds() + budgetMicroseconds;
  if (m_mainWorker) {
    while (m_mainWorker->Pending() > 0) {
      m_mainWorker->Step();
      if (clock.NowMicroseconds() >= deadline) break;
    }
    if (m_mainWorker->Pending() == 0) m_mainWorker->Step();  // running -> idle
  }
  if (!m_workers.empty()) {
    // One worker is checked per call, in turn, so six workers take six calls to cover.
    m_workers[m_reapCounter % m_workers.size()]->ReapIfExited();
    ++m_reapCounter;
  }
  return std::max<int64_t>(deadline - clock.NowMicroseconds(), 0);
}
