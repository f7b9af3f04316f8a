/*
 * Exercises the job manager, its token map and the thread wrapper. Jobs are queued either to the
 * main-thread worker, which runs them inside TimingWait, or to worker threads, and tokens make one
 * job wait for others. Tests of the first kind are deterministic, while the threaded ones poll
 * with WaitFor. The fixture supplies a hand-moved clock and collects reported messages in a shared
 * list, so a test can demand that nothing was reported.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runner/platform/JobManager.h"
#include "runner/platform/JobTokenMap.h"
#include "runner/platform/Thread.h"

namespace {

// A clock that only moves when the test moves it; waits sleep a little real time so that spinning
// workers do not burn a core.
class FakeClock final : public IJobClock {
 public:
  int64_t NowMicroseconds() override { return now.load(); }
  void SleepMicroseconds(int64_t) override { std::this_thread::sleep_for(std::chrono::microseconds(50)); }
  // Atomic because worker threads read the time while a test moves it.
  std::atomic<int64_t> now{1000};
};

// Polls a condition in real time; the job threads run on their own schedule.
template <typename F>
bool WaitFor(F&& cond, int ms = 5000) {
  for (int i = 0; i < ms; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One last look, since the condition may have come true during the final sleep.
  return cond();
}

std::mutex g_errMutex;
std::vector<std::string> g_errors;
void CaptureError(const char* msg) {
  std::lock_guard<std::mutex> g(g_errMutex);
  g_errors.emplace_back(msg);
}

struct OrderLog {
  std::mutex m;
  std::vector<int> order;
};
// Passed to the job by raw pointer, so both this and its log must stay alive until the job has
// run.
struct OrderJob {
  OrderLog* log;
  int tag;
};
void RecordOrder(void* p) {
  auto* j = static_cast<OrderJob*>(p);
  std::lock_guard<std::mutex> g(j->log->m);
  j->log->order.push_back(j->tag);
}

// The manager is given a pointer to the clock, so the clock is declared first and destroyed last.
// TearDown runs after the test body has returned: jobs that use the body's locals must have
// finished by then.
class JobManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_errors.clear();
    config.clock = &clock;
    config.reportError = &CaptureError;
    // Debug output lands in the same list, so an empty g_errors also means that nothing was
    // printed through this hook.
    config.debugPrint = &CaptureError;
  }
  void TearDown() override { jobs.Shutdown(); }
  FakeClock clock;
  JobManagerConfig config;
  JobManager jobs;
};

TEST(JobManagerWorkers, CountIsHardwareThreadsLessTwoAndAtLeastOne) {
  const std::pair<int, int> cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 6}, {64, 62}};
  // Two threads are held back, with a floor of one worker: 8 gives 6, while 1 and 2 would give -1
  // and 0 and are raised to 1.
  for (auto [hw, expected] : cases) EXPECT_EQ(JobManager::WorkerCountFor(hw), expected) << hw;
  JobManager jm;
  JobManagerConfig cfg;
  cfg.hardwareThreads = 2;
  jm.Init(cfg);
  EXPECT_EQ(jm.WorkerCount(), 1);
  EXPECT_EQ(jm.MainThreadWorker()->Id(), -1);
  EXPECT_EQ(jm.Worker(0)->State(), JobWorker::kNotStarted);  // threads start on demand
}

TEST(JobTokenMapTest, InsertFindEraseThroughGrowth) {
  CJobTokenMap map;
  EXPECT_EQ(map.Capacity(), 8u);
  for (int32_t t = 0; t < 1000; ++t) map.Insert(t * 7, static_cast<uint32_t>(t + 1));
  EXPECT_EQ(map.Count(), 1000u);
  EXPECT_GE(map.Capacity(), 1024u);
  for (int32_t t = 0; t < 1000; t += 2) ASSERT_TRUE(map.Erase(t * 7)) << t;
  // Token 0 went in the loop above, so a second erase must answer false.
  EXPECT_FALSE(map.Erase(0));
  // The odd tokens must survive both the growth and the removal of entries around them.
  for (int32_t t = 0; t < 1000; ++t) {
    uint32_t* c = map.Find(t * 7);
    if (t % 2 == 0) {
      EXPECT_EQ(c, nullptr) << t;
    } else {
      ASSERT_NE(c, nullptr) << t;
      EXPECT_EQ(*c, static_cast<uint32_t>(t + 1));
    }
  }
  EXPECT_EQ(map.Find(-3), nullptr);
}

TEST(JobTokenMapTest, TokenWhoseHashWouldBeZeroIsStillFound) {
  // The multiplier is odd, so some token hashes to exactly 0 (the empty-slot mark) before the fix-up.
  const uint32_t m = 1640531535u;
  uint32_t inv = m;
  // Newton's iteration for the inverse of m modulo 2^32. An odd m is its own inverse modulo 8, so
  // it starts with 3 correct bits, and each round doubles them: 6, 12, 24, 48.
  for (int i = 0; i < 5; ++i) inv *= 2u - m * inv;
  // Clearing the top bit keeps the token non-negative. The product with m is then still 1 modulo
  // 2^31, which is all the masked hash looks at.
  const int32_t t = static_cast<int32_t>(inv & 0x7FFFFFFFu);
  ASSERT_EQ((1u - static_cast<uint32_t>(t) * m) & 0x7FFFFFFFu, 0u);
  EXPECT_NE(CJobTokenMap::Hash(t), 0u);
  CJobTokenMap map;
  map.Insert(t, 3);
  map.Insert(0, 4);  // hashes to 1 as well: a genuine collision
  ASSERT_NE(map.Find(t), nullptr);
  EXPECT_EQ(*map.Find(t), 3u);
  EXPECT_EQ(*map.Find(0), 4u);
  // Removing one of two colliding tokens must not cut off the search for the other.
  EXPECT_TRUE(map.Erase(t));
  EXPECT_EQ(*map.Find(0), 4u);
}

TEST_F(JobManagerTest, DependentJobRunsAfterTokenOwnerEvenWhenQueuedFirst) {
  jobs.Init(config);
  OrderLog log;
  OrderJob follow{&log, 2}, owner{&log, 1};
  const int32_t token = jobs.CreateTaskToken();
  // The third argument is the token a job holds until it finishes, the next two list the tokens it
  // waits for, and the final true queues it for the main thread. This job waits on a token whose
  // owner is not queued yet.
  EXPECT_GE(jobs.AddJob(&RecordOrder, &follow, -1, &token, 1, true), 0);
  EXPECT_GE(jobs.AddJob(&RecordOrder, &owner, token, nullptr, 0, true), 0);
  // This must come after the owner is added: dropping the creator's reference earlier would end
  // the token with nothing having run.
  jobs.ReleaseTaskToken(token);  // the owner job now holds the only reference
  EXPECT_TRUE(jobs.TokenExists(token));
  jobs.TimingWait(1000);
  EXPECT_EQ(log.order, (std::vector<int>{1, 2}));
  EXPECT_FALSE(jobs.TokenExists(token));
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(JobManagerTest, RingGrowsWhileWrappedAndKeepsOrder) {
  jobs.Init(config);
  JobWorker* w = jobs.MainThreadWorker();
  OrderLog log;
  std::vector<OrderJob> data;
  // Queued jobs keep pointers into this vector, and 13 elements are added in all; a reallocation
  // would leave those pointers dangling.
  data.reserve(20);
  for (int i = 0; i < 5; ++i) {
    data.push_back({&log, -1});
    jobs.AddJob(&RecordOrder, &data.back(), -1, nullptr, 0, true);
  }
  jobs.TimingWait(1000);  // head and tail now sit at slot 5
  log.order.clear();
  for (int i = 0; i < 7; ++i) {
    data.push_back({&log, i});
    jobs.AddJob(&RecordOrder, &data.back(), -1, nullptr, 0, true);
  }
  EXPECT_EQ(w->RingCapacity(), 8u);  // seven pending, tail wrapped to slot 4
  data.push_back({&log, 7});
  jobs.AddJob(&RecordOrder, &data.back(), -1, nullptr, 0, true);
  // A ring of 8 holds 7 jobs, so the eighth forces growth while the pending ones lie in slots 5 to
  // 7 and 0 to 3. Both pieces must be moved in queue order.
  EXPECT_EQ(w->RingCapacity(), 16u);
  EXPECT_EQ(w->Pending(), 8);
  EXPECT_EQ(w->HighWater(), 8);
  jobs.TimingWait(1000);
  EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

struct FanIn {
  std::atomic<int> done{0};
  // The value -1 means the follow-up has not run yet; the test polls for it to change.
  std::atomic<int> seenByFollowUp{-1};
};
void FanWorkItem(void* p) {
  // The delay gives a follow-up that ignored its token time to overtake and see a count below 16.
  std::this_thread::sleep_for(std::chrono::microseconds(300));
  static_cast<FanIn*>(p)->done.fetch_add(1);
}
void FanFollowUp(void* p) {
  auto* f = static_cast<FanIn*>(p);
  f->seenByFollowUp.store(f->done.load());
}

TEST_F(JobManagerTest, TokensFanInAcrossWorkerThreads) {
  config.hardwareThreads = 6;  // four workers
  jobs.Init(config);
  ASSERT_EQ(jobs.WorkerCount(), 4);
  FanIn fan;
  const int32_t token = jobs.CreateTaskToken();
  for (int i = 0; i < 16; ++i) ASSERT_GE(jobs.AddJob(&FanWorkItem, &fan, token, nullptr, 0, false), 0);
  // The creator's reference keeps the token alive while items are added, even if the earlier ones
  // have already finished.
  jobs.ReleaseTaskToken(token);
  ASSERT_GE(jobs.AddJob(&FanFollowUp, &fan, -1, &token, 1, false), 0);
  ASSERT_TRUE(WaitFor([&] { return fan.seenByFollowUp.load() >= 0; }));
  EXPECT_EQ(fan.seenByFollowUp.load(), 16);
  EXPECT_FALSE(jobs.TokenExists(token));
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(JobManagerTest, TokenMisuseIsReportedAndChangesNothing) {
  jobs.Init(config);
  jobs.ReleaseTaskToken(42);
  jobs.AcquireTaskToken(43);
  const int32_t t = jobs.CreateTaskToken();
  // The count goes from 1 to 2 here, then back to 1 (still exists) and to 0 (gone).
  jobs.AcquireTaskToken(t);
  jobs.ReleaseTaskToken(t);
  EXPECT_TRUE(jobs.TokenExists(t));
  jobs.ReleaseTaskToken(t);
  EXPECT_FALSE(jobs.TokenExists(t));
  // Just the two calls on unknown tokens may report; the balanced acquire and releases add
  // nothing.
  ASSERT_EQ(g_errors.size(), 2u);
  EXPECT_EQ(g_errors[0], "JobManager::ReleaseTaskToken() - token 42 doesn't exist\n");
  EXPECT_EQ(g_errors[1], "JobManager::AcquireTaskToken() - token 43 doesn't exist\n");
  EXPECT_EQ(jobs.AddJob(nullptr, nullptr, -1, nullptr, 0, false), -1);
}

void CountJob(void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }

TEST_F(JobManagerTest, IdleWorkerStopsAfterTenSecondsAndRestartsForNewWork) {
  config.hardwareThreads = 3;         // one worker
  config.idleWaitMicroseconds = 500;  // re-check the fake clock often
  jobs.Init(config);
  JobWorker* w = jobs.Worker(0);
  std::atomic<int> ran{0};
  jobs.AddJob(&CountJob, &ran, -1, nullptr, 0, false);
  // The run count alone is not enough: the clock may move only once the worker is idle, or the
  // jump could precede its idle period.
  ASSERT_TRUE(WaitFor([&] { return ran.load() == 1 && w->State() == JobWorker::kIdle; }));

  clock.now += 9999999;  // exactly the limit: not yet
  // Real time for the worker to check the clock again and, wrongly, exit.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(w->State(), JobWorker::kIdle);
  clock.now += 1;
  ASSERT_TRUE(WaitFor([&] { return w->State() == JobWorker::kExited; }));

  // The main loop reaps the ended thread...
  jobs.TimingWait(0);
  // Even a zero budget reaps the thread, which takes the worker from kExited back to kNotStarted.
  EXPECT_EQ(w->State(), JobWorker::kNotStarted);
  EXPECT_FALSE(w->Thread()->IsStarted());
  // ...and the next job starts a new one.
  jobs.AddJob(&CountJob, &ran, -1, nullptr, 0, false);
  ASSERT_TRUE(WaitFor([&] { return ran.load() == 2 && w->State() == JobWorker::kIdle; }));

  // A job that finds the thread ended but not yet reaped restarts it too.
  clock.now += 10000000;
  ASSERT_TRUE(WaitFor([&] { return w->State() == JobWorker::kExited; }));
  jobs.AddJob(&CountJob, &ran, -1, nullptr, 0, false);
  ASSERT_TRUE(WaitFor([&] { return ran.load() == 3; }));
  EXPECT_TRUE(g_errors.empty());  // never "restarted incorrectly"
}

TEST_F(JobManagerTest, TimingWaitStopsAtTheBudgetAndReturnsWhatIsLeft) {
  jobs.Init(config);
  struct Advance {
    FakeClock* clock;
    int runs = 0;
  } adv{&clock};
  auto step = [](void* p) {
    auto* a = static_cast<Advance*>(p);
    a->clock->now += 400;
    ++a->runs;
  };
  for (int i = 0; i < 5; ++i) jobs.AddJob(step, &adv, -1, nullptr, 0, true);
  // The budget is checked between jobs: the third starts at 800 and ends at 1200, and the overrun
  // is returned as 0, not -200.
  EXPECT_EQ(jobs.TimingWait(1000), 0);  // 400, 800, 1200: stops after the third
  EXPECT_EQ(adv.runs, 3);
  EXPECT_EQ(jobs.MainThreadWorker()->State(), JobWorker::kRunning);
  // The two jobs left over cost 2 * 400 = 800.
  EXPECT_EQ(jobs.TimingWait(5000), 5000 - 800);
  EXPECT_EQ(adv.runs, 5);
  EXPECT_EQ(jobs.MainThreadWorker()->State(), JobWorker::kIdle);
}

int64_t NameAndWait(void* p) {
  auto* t = static_cast<CThread*>(p);
  // Linux limits a thread name to 16 bytes including the terminator.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  *static_cast<std::string*>(t->UserData()) = name;
  while (!t->IsTerminateRequested()) t->Wait(-1);
  return 0;
}

TEST(CThreadTest, NamesThreadWaitsAndStopsOnRequest) {
  CThread t;
  std::string name;
  // Must be set before Start: NameAndWait casts its argument to the CThread and reaches the string
  // through UserData.
  t.m_passSelf = true;
  ASSERT_TRUE(t.Start(&NameAndWait, &name, CThread::kBelowNormal, "KzTestThread"));
  ASSERT_TRUE(WaitFor([&] { return t.IsWaiting(); }));
  EXPECT_TRUE(t.IsRunning());
  // The thread waits without a time limit, so the request has to wake it too, or Join would hang.
  t.RequestStop();
  t.Join();
  EXPECT_FALSE(t.IsRunning());
  // Read after Join, so the thread's write to the string is complete.
  EXPECT_EQ(name, "KzTestThread");
  // Time-out path of Wait on the calling thread.
  EXPECT_EQ(t.Wait(1000), 1);
  t.Destroy();
  EXPECT_FALSE(t.IsTerminateRequested());
}

TEST(CThreadTest, WaitReleasesEveryLevelTheCallerHeld) {
  CThread t;
  t.Lock();
  t.Lock();  // held twice, as a caller nested in another locked section would
  // The wait times out with 1 and does not take the lock back.
  EXPECT_EQ(t.Wait(1000), 1);
  // The lock is free again: another thread can take it without waiting for us.
  std::atomic<bool> got{false};
  // Needs a second thread: the lock can be taken repeatedly by its holder, so locking again here
  // would prove nothing. A level left held would make the join hang.
  std::thread other([&] {
    t.Lock();
    got = true;
    t.Unlock();
  });
  other.join();
  EXPECT_TRUE(got.load());
}

}  // namespace
