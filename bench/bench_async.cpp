// Asynchronous requests: 200 loopback GETs of 10 KB through the request table (eight threads, the
// rest waiting, the frame's poll reaping them) beside the curl command line fetching the same 200
// URLs from the same server with eight transfers at a time; and one poll over 1,000 finished map
// events.
//
//   build/bench/bench_async --benchmark_min_time=2
//
// Targets: 200 GETs under 0.5 s; a poll of 1,000 finished map events under 1 ms.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "runner/ds/DS.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/HttpRequest.h"
#include "tests/common/LoopbackHttpServer.h"

extern char** environ;

namespace {

constexpr int kRequests = 200;

LoopbackHttpServer& Server()
{
    static LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Response r;
        r.body = std::string(10 * 1024, 'k');
        return r;
    });
    return server;
}

std::atomic<int> g_finished{0};
int32_t CountFinished(HTTP_REQ_CONTEXT* r, void*, int32_t*)
{
    if (r->m_Done.load() && r->m_Received.load() == 10 * 1024) g_finished.fetch_add(1);
    return 0;  // no event: the benchmark counts bodies
}

void BM_RequestTable200Gets(benchmark::State& state)
{
    const std::string url = Server().Url("/ten-k");
    AsyncCompletion_SetDispatch([](int32_t) {});
    for (auto _ : state) {
        g_finished = 0;
        for (int i = 0; i < kRequests; ++i) HTTP_Get(url.c_str(), CountFinished, nullptr, nullptr, 5000);
        while (Async_CountRecords() > 0) {
            Async_Poll();
            std::this_thread::yield();
        }
        if (g_finished.load() != kRequests) state.SkipWithError("not every body arrived");
    }
    state.counters["requests/s"] = benchmark::Counter(double(kRequests) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RequestTable200Gets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlCommandLine200Gets(benchmark::State& state)
{
    // One "--output" per URL, paired in order; eight transfers at a time, as the request table.
    std::vector<std::string> args = {"curl", "--silent", "--fail", "--parallel", "--parallel-max", "8"};
    for (int i = 0; i < kRequests; ++i) {
        args.push_back("--output");
        args.push_back("/dev/null");
    }
    for (int i = 0; i < kRequests; ++i) args.push_back(Server().Url("/ten-k"));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = -1;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("curl is not installed");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
    }
    state.counters["requests/s"] = benchmark::Counter(double(kRequests) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CurlCommandLine200Gets)->Unit(benchmark::kMillisecond)->UseRealTime();

// One poll that fires 1,000 finished map events (each with its two-key map, destroyed after it).
void BM_Poll1kFinishedMapEvents(benchmark::State& state)
{
    AsyncCompletion_SetDispatch([](int32_t) {});
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i) {
            const DSMapPair pairs[] = {{"id", double(i), nullptr}, {"status", 1.0, nullptr}};
            Async_PostMapEvent(DS_MapCreateFromPairs(2, pairs), 70);
        }
        state.ResumeTiming();
        if (Async_Poll() != 1000) state.SkipWithError("not every event fired");
    }
}
BENCHMARK(BM_Poll1kFinishedMapEvents)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
