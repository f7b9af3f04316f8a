// A game frame under allocation: a step event, written as a compiler plainly emits it, makes 4,000
// new structs {v, w} per step into a ring of 50,000 live ones held by a global array (the replaced
// ones become garbage). The runner is started in this process from a data file (headless, with the
// collector on as in a windowed run); each frame is the update pass (the events) and the
// collector's step, timed apart. Beside it Lua 5.4 in this process does the same with tables, its
// own incremental collector included in its time. Reported over 600 frames after 60 warm-up
// frames: the frame's work p50 / p99 for both sides, and the collector's own share p50 / p99.
// BM_GameFrameArrays: the same ring, 2,000 structs replaced a step, and beside each a temporary
// array [k, head] that is garbage by the next iteration.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchLua.h"
#include "runner/gc/GC.h"
#include "runner/gc/HolderPool.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/vm/VM_Exec.h"
#include "tools/datawin/GameJson.h"

namespace {

constexpr int kWarmup = 60;
constexpr int kFrames = 600;

// global.ring = []; for (var k = 0; k < 50000; k++) global.ring[k] = {v: k, w: k}; global.head = 0;
const char* kCreate =
    "call.i @@NewVXLArray@@/0\npop.v.v global.ring\n"
    "pushi.e 0\npop.v.i local.k\n"
    "fill:\npushloc.v k\npush.i 50000\nset.i.v lt\nbf filled\n"
    "pushloc.v k\npush.s \"w\"\nconv.s.v\npushloc.v k\npush.s \"v\"\nconv.s.v\ncall.i @@NewObject@@/4\n"
    "pushloc.v k\nconv.v.i\npop.v.v global.ring[]\n"
    "pushloc.v k\npush.e 1\nadd.i.v\npop.v.v local.k\nb fill\n"
    "filled:\npushi.e 0\npop.v.i global.head\n";

// for (var k = 0; k < 4000; k++) {
//     global.ring[global.head] = {v: k, w: global.head};
//     global.head = (global.head + 1) mod 50000;
// }
const char* kStep =
    "pushi.e 0\npop.v.i local.k\n"
    "cond:\npushloc.v k\npush.i 4000\nset.i.v lt\nbf done\n"
    "pushglb.v head\npush.s \"w\"\nconv.s.v\npushloc.v k\npush.s \"v\"\nconv.s.v\ncall.i @@NewObject@@/4\n"
    "pushglb.v head\nconv.v.i\npop.v.v global.ring[]\n"
    "pushglb.v head\npushi.e 1\nadd.i.v\npush.i 50000\nmod.i.v\npop.v.v global.head\n"
    "pushloc.v k\npush.e 1\nadd.i.v\npop.v.v local.k\nb cond\n"
    "done:\n";

// for (var k = 0; k < 2000; k++) {
//     global.ring[global.head] = {v: k, w: global.head};
//     global.head = (global.head + 1) mod 50000;
//     var a = [k, global.head];
// }
const char* kStepArrays =
    "pushi.e 0\npop.v.i local.k\n"
    "cond:\npushloc.v k\npush.i 2000\nset.i.v lt\nbf done\n"
    "pushglb.v head\npush.s \"w\"\nconv.s.v\npushloc.v k\npush.s \"v\"\nconv.s.v\ncall.i @@NewObject@@/4\n"
    "pushglb.v head\nconv.v.i\npop.v.v global.ring[]\n"
    "pushglb.v head\npushi.e 1\nadd.i.v\npush.i 50000\nmod.i.v\npop.v.v global.head\n"
    "pushglb.v head\npushloc.v k\ncall.i @@NewVXLArray@@/2\npop.v.v local.a\n"
    "pushloc.v k\npush.e 1\nadd.i.v\npop.v.v local.k\nb cond\n"
    "done:\n";

const char* kLuaArrays =
    "local ring = {}\n"
    "for k = 0, 49999 do ring[k + 1] = {v = k, w = k} end\n"
    "local head = 0\n"
    "return function()\n"
    "  for k = 0, 1999 do\n"
    "    ring[head + 1] = {v = k, w = head}\n"
    "    head = (head + 1) % 50000\n"
    "    local a = {k, head}\n"
    "  end\n"
    "end\n";

const char* kLua =
    "local ring = {}\n"
    "for k = 0, 49999 do ring[k + 1] = {v = k, w = k} end\n"
    "local head = 0\n"
    "return function()\n"
    "  for k = 0, 3999 do\n"
    "    ring[head + 1] = {v = k, w = head}\n"
    "    head = (head + 1) % 50000\n"
    "  end\n"
    "end\n";

std::string JsonAsm(const char* text)
{
    std::string s = "\"";
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') s += "\\n";
        else if (*p == '"') s += "\\\"";
        else s += *p;
    }
    return s + "\"";
}

void StartGame(const char* step)
{
    std::string json = "{\"objects\": [{\"name\": \"obj_world\", \"visible\": false, \"events\": ["
                       "{\"type\": \"create\", \"asm\": " + JsonAsm(kCreate) + "},"
                       "{\"type\": \"step\", \"asm\": " + JsonAsm(step) + "}]}],"
                       "\"rooms\": [{\"name\": \"rm\", \"instances\": [{\"object\": \"obj_world\"}]}]}";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kztools::GameJson_BuildDataWin(json, ".", bytes, error)) {
        std::fprintf(stderr, "bench_gcframe: %s\n", error.c_str());
        std::exit(1);
    }
    std::string path = "/tmp/kz_bench_gcframe_" + std::to_string(getpid()) + ".win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // A run of frames: the collector runs as in a windowed run.
    std::vector<std::string> args = {"-game", path, "-headless", "-frames", "1000000"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    Runner_PreInit();
    Runner_Init();
    std::remove(path.c_str());
}

// KZ_BENCH_TRACE=pages: every 100 frames, the memory the heap holds: blocks of each pool size (in
// use and free), the value-box pool's pages, the pooled structs, the object table and the RSS.
void PrintPages(int frame)
{
    std::printf("frame %d pages:", frame);
    for (int size : {16, 32, 64, 128, 256, 512}) {
        int32_t inUse = 0, free = 0;
        MemoryManager_GetPoolCounts(size, &inUse, &free);
        std::printf(" %d:%d+%d", size, inUse, free);
    }
    long rssPages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        long total = 0;
        if (std::fscanf(f, "%ld %ld", &total, &rssPages) != 2) rssPages = 0;
        std::fclose(f);
    }
    std::printf(", box pages %d, pooled structs %d, object table %d of %d, rss %.1f MB\n", VarPool_GetPageCount(),
                KZObjectBase_PoolCount(OBJECT_KIND_STRUCT), g_GC.table.count, g_GC.table.capacity,
                double(rssPages) * double(sysconf(_SC_PAGESIZE)) / 1048576.0);
    GCStats st = GC_GetStats();
    std::printf("  objects per generation:");
    for (int32_t g = 0; g < kGCGenerations; ++g) std::printf(" %d", st.objectsPerGeneration[g]);
    std::printf("\n");
}

// A fixed loop of integer work: its time beside a frame tells a slow host from a slow frame.
double HostLoopMs()
{
    double t0 = benchlua::ThreadCpuSeconds();
    volatile uint32_t sink = 0;
    uint32_t x = 1;
    for (int i = 0; i < 20000; ++i) x = x * 1664525u + 1013904223u;
    sink = x;
    (void)sink;
    return (benchlua::ThreadCpuSeconds() - t0) * 1e3;
}

long MinorFaults()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    size_t k = std::min(v.size() - 1, size_t(p * double(v.size())));
    return v[k];
}

void RunGameFrames(benchmark::State& state, const char* step, const char* luaProgram)
{
    StartGame(step);
    // KZ_BENCH_GC_THREAD=0: the collector frees on the main thread (comparison).
    if (const char* e = std::getenv("KZ_BENCH_GC_THREAD"); e && e[0] == '0') g_GC.threadRequested = g_GC.threadInUse = false;
    // KZ_BENCH_GC_PAUSE=n: the collector's pause between automatic collections, in percent of what
    // the last one marked (0: the next starts at once, as before the pause existed).
    if (const char* e = std::getenv("KZ_BENCH_GC_PAUSE")) g_GC.pausePercent = std::max(0, std::atoi(e));
    // KZ_BENCH_NOFUSION=1: the events run without fused steps (every instruction on its own step).
    if (std::getenv("KZ_BENCH_NOFUSION")) VM_SetFusion(false);
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, luaProgram) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
        std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        std::exit(1);
    }
    for (auto _ : state) {
        std::vector<double> work, collector, update, lua;
        // KZ_BENCH_FRAMES=n: n measured frames instead of 600 (a long run shows whether the heap settles).
        int frames = kFrames;
        if (const char* e = std::getenv("KZ_BENCH_FRAMES")) frames = std::max(1, std::atoi(e));
        const char* traceEnv = std::getenv("KZ_BENCH_TRACE");
        bool tracePages = traceEnv && std::string(traceEnv) == "pages";
        for (int f = 0; f < kWarmup + frames; ++f) {
            if (tracePages && f % 100 == 0) PrintPages(f);
            // Ours: the update pass, then the collector's step, as the frame runs them.
            timespec m0{};
            clock_gettime(CLOCK_MONOTONIC, &m0);
            // KZ_BENCH_TRACE=frames: every frame, untimed extras: minor faults of the events and of the
            // collector step (this thread), a fixed loop's time (the host), the phase before and after, the
            // pools (structs, array holders, memory blocks by size) and the mark queue.
            const bool traceFrames = traceEnv && std::string(traceEnv) == "frames";
            const int phaseBefore = g_GC.phase;
            const int genBefore = g_GC.collectedGeneration;
            long f0 = traceFrames ? MinorFaults() : 0;
            double t0 = benchlua::ThreadCpuSeconds();
            Run_Update();
            double t1 = benchlua::ThreadCpuSeconds();
            long f1 = traceFrames ? MinorFaults() : 0;
            double t1b = benchlua::ThreadCpuSeconds();
            GC_Collect(-1);
            double t2 = benchlua::ThreadCpuSeconds();
            if (traceFrames) {
                long f2 = MinorFaults();
                std::printf("F %d ev %.3f gc %.3f flt %ld+%ld host %.3f ph %d>%d g %d>%d tab %d/%d marked %d swept %d/%d\n", f,
                            (t1 - t0) * 1e3, (t2 - t1b) * 1e3, f1 - f0, f2 - f1, HostLoopMs(), phaseBefore, g_GC.phase, genBefore,
                            g_GC.collectedGeneration, g_GC.table.count, g_GC.table.capacity, g_GC.markCount, g_GC.sweepSeen,
                            g_GC.sweepStartCount);
                std::printf("  pool structs %d holders %d boxpages %d", KZObjectBase_PoolCount(OBJECT_KIND_STRUCT), HolderPool_Count(),
                            VarPool_GetPageCount());
                for (int size : {16, 32, 64, 128, 256}) {
                    int32_t inUse = 0, free = 0;
                    MemoryManager_GetPoolCounts(size, &inUse, &free);
                    std::printf(" %d:%d+%d", size, inUse, free);
                }
                std::printf(" queue %zu/%zu, thread batches %d%s\n", g_GC.markQueue.size(), g_GC.markQueue.capacity(),
                            GC_BatchesDone(), GC_ThreadBusy() ? " busy" : "");
            }
            // Lua: the same step, its collector working inside it.
            lua_pushvalue(L, -1);
            double t3 = benchlua::ThreadCpuSeconds();
            if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
                std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
                std::exit(1);
            }
            double t4 = benchlua::ThreadCpuSeconds();
            // KZ_BENCH_TRACE=1: the frames whose events take over 5 ms, with the object table's size.
            // KZ_BENCH_TRACE=1 also shows the frames whose collector step takes over 1 ms, with the
            // generation collected and the phase the step left.
            if (traceEnv && !tracePages && ((t1 - t0) > 0.005 || (t2 - t1) > 0.001))
                std::printf("[%ld.%09ld] frame %d: events %.3f ms, collector %.3f ms, object table %d of %d, generation %d, phase %d\n",
                            long(m0.tv_sec), long(m0.tv_nsec), f, (t1 - t0) * 1e3, (t2 - t1) * 1e3, g_GC.table.count, g_GC.table.capacity,
                            g_GC.generation_collected, g_GC.phase);
            // KZ_BENCH_TRACE=steps: every frame's events time and collector step with the state it left (where a
            // collection spends its frames: marking, sweep or promotion pass).
            if (const char* e = std::getenv("KZ_BENCH_TRACE"); e && std::string(e) == "steps")
                std::printf("frame %d: events %.3f ms, collector %.3f ms, generation %d, phase %d, marked %d, queued %zu, swept %d of %d, "
                            "promotion pass %d to %d, object table %d of %d (sweep %lld us, table pass %lld us)\n",
                            f, (t1 - t0) * 1e3, (t2 - t1) * 1e3, g_GC.collectedGeneration, g_GC.phase, g_GC.markCount, g_GC.markQueue.size(),
                            g_GC.sweepSeen, g_GC.sweepStartCount, g_GC.compactCursor, g_GC.compactEnd, g_GC.table.count,
                            g_GC.table.capacity, (long long)g_GC.lastSweepTime, (long long)g_GC.lastCompactTime);
            if (f < kWarmup) continue;
            work.push_back((t2 - t0 - (t1b - t1)) * 1e3);
            collector.push_back((t2 - t1b) * 1e3);
            update.push_back((t1 - t0) * 1e3);
            lua.push_back((t4 - t3) * 1e3);
        }
        double p50 = Percentile(work, 0.5), p99 = Percentile(work, 0.99);
        double l50 = Percentile(lua, 0.5), l99 = Percentile(lua, 0.99);
        double c50 = Percentile(collector, 0.5), c99 = Percentile(collector, 0.99);
        double u50 = Percentile(update, 0.5), u99 = Percentile(update, 0.99);
        state.counters["update_p50_ms"] = u50;
        state.counters["update_p99_ms"] = u99;
        state.counters["frame_p50_ms"] = p50;
        state.counters["frame_p99_ms"] = p99;
        state.counters["gc_p50_ms"] = c50;
        state.counters["gc_p99_ms"] = c99;
        state.counters["lua54_p50_ms"] = l50;
        state.counters["lua54_p99_ms"] = l99;
        state.counters["p50_ratio_vs_lua"] = p50 / l50;
        // Means: the collector's marking and promotion frames are a minority, so its p50 hides them.
        auto mean = [](const std::vector<double>& v) {
            double sum = 0;
            for (double x : v) sum += x;
            return v.empty() ? 0.0 : sum / double(v.size());
        };
        double um = mean(update), cm = mean(collector), lm = mean(lua);
        state.counters["update_mean_ms"] = um;
        state.counters["gc_mean_ms"] = cm;
        state.counters["lua54_mean_ms"] = lm;
        std::printf("frame work p50 %.3f ms, p99 %.3f ms (events p50 %.3f, p99 %.3f; collector p50 %.3f ms, p99 %.3f ms); "
                    "Lua 5.4 p50 %.3f ms, p99 %.3f ms; p50 ratio %.2f\n",
                    p50, p99, u50, u99, c50, c99, l50, l99, p50 / l50);
        std::printf("means: events %.3f ms, collector %.3f ms, Lua 5.4 %.3f ms\n", um, cm, lm);
    }
    lua_close(L);
    Run_EndGame();
    Runner_Shutdown();
    Run_ResetGlobals();
}
void BM_GameFrame(benchmark::State& state) { RunGameFrames(state, kStep, kLua); }
BENCHMARK(BM_GameFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GameFrameArrays(benchmark::State& state) { RunGameFrames(state, kStepArrays, kLuaArrays); }
BENCHMARK(BM_GameFrameArrays)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
