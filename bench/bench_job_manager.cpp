// Job manager throughput: queue-and-run cost of small jobs on the main-thread worker (no threads
// involved), fan-in over worker threads, and the token table.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "runner/platform/JobManager.h"
#include "runner/platform/JobTokenMap.h"

namespace {

void Nop(void* p) { static_cast<std::atomic<int64_t>*>(p)->fetch_add(1, std::memory_order_relaxed); }

// AddJob + TimingWait on the main-thread worker: the per-job bookkeeping alone.
void BM_MainThreadJobs(benchmark::State& state) {
  JobManager jobs;
  JobManagerConfig cfg;
  cfg.hardwareThreads = 3;
  jobs.Init(cfg);
  std::atomic<int64_t> count{0};
  const int batch = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) jobs.AddJob(&Nop, &count, -1, nullptr, 0, true);
    jobs.TimingWait(1000000);
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_MainThreadJobs)->Arg(64)->Arg(1024);

// Fan-in over the worker threads: N jobs owning a token, one follow-up depending on it.
void BM_FanIn(benchmark::State& state) {
  JobManager jobs;
  JobManagerConfig cfg;
  cfg.hardwareThreads = 6;
  jobs.Init(cfg);
  std::atomic<int64_t> count{0};
  std::atomic<int64_t> done{0};
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const int32_t token = jobs.CreateTaskToken();
    for (int i = 0; i < n; ++i) jobs.AddJob(&Nop, &count, token, nullptr, 0, false);
    jobs.ReleaseTaskToken(token);
    const int64_t before = done.load();
    jobs.AddJob(&Nop, &done, -1, &token, 1, false);
    while (done.load() == before) std::this_thread::yield();
  }
  state.SetItemsProcessed(state.iterations() * (n + 1));
}
BENCHMARK(BM_FanIn)->Arg(16)->Arg(256)->UseRealTime();

void BM_TokenMap(benchmark::State& state) {
  for (auto _ : state) {
    CJobTokenMap map;
    for (int32_t t = 0; t < 1000; ++t) map.Insert(t, 1);
    for (int32_t t = 0; t < 1000; ++t) benchmark::DoNotOptimize(map.Find(t));
    for (int32_t t = 0; t < 1000; ++t) map.Erase(t);
  }
  state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_TokenMap);

}  // namespace

BENCHMARK_MAIN();
