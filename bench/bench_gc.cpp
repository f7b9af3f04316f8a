// Collector benchmarks: step times at several live-object counts and allocation rates, the
// dispose, sweep and compaction phases timed apart, and a binary-trees workload run side by side
// with Lua 5.4 (bench/binary_trees.lua, the same algorithm).
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {
int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct World {
    KZObjectBase* global;
    int32_t left, right, value, tmp, dispose;

    World()
    {
        Variable_InitNameTables(0, 64);
        GC_Init();
        g_GC.threadRequested = g_GC.threadInUse = true; // a previous run may have switched it off
        g_GCServices.gameRunning = [] { return true; };
        g_GCServices.callMethod = [](RValue*, KZObjectBase*) {};
        global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, true);
        left = Variable_GetOrAddSlot("left");
        right = Variable_GetOrAddSlot("right");
        value = Variable_GetOrAddSlot("value");
        tmp = Variable_GetOrAddSlot("tmp");
        dispose = Variable_GetOrAddSlot("@@Dispose@@");
    }
    ~World()
    {
        GC_Shutdown();
        g_GCServices.gameRunning = nullptr;
        g_GCServices.callMethod = nullptr;
    }
    static KZObjectBase* New() { return KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false); }
    // parent.slot = child, through the value copy and the write barrier.
    static void Link(KZObjectBase* parent, int32_t slot, KZObjectBase* child)
    {
        RValue v;
        if (child) RValue_InitObject(&v, child);
        parent->AddSlotValue(slot, &v, 7);
    }
};

double Percentile(std::vector<int64_t> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return double(v[i]);
}

// Live set: a binary tree of `live` structs under the global object. Each frame allocates `perFrame`
// structs: most are short-lived pairs, 1 in 8 replaces a random live node's "tmp" member (so the old
// one becomes garbage after surviving a while), 1 in 100 has a dispose method. Then one collector
// step, timed.
void BM_GCStep(benchmark::State& state)
{
    const int64_t live = state.range(0);
    const int64_t perFrame = state.range(1);
    for (auto _ : state) {
        World w;
        std::vector<KZObjectBase*> nodes;
        nodes.reserve(size_t(live));
        nodes.push_back(World::New());
        World::Link(w.global, w.left, nodes[0]);
        for (int64_t i = 1; i < live; ++i) {
            KZObjectBase* n = World::New();
            World::Link(nodes[size_t((i - 1) / 2)], (i & 1) ? w.left : w.right, n);
            nodes.push_back(n);
        }
        // Settle the live set into the old generations first.
        for (int g = 0; g < 4; ++g) GC_Collect(std::min(g, 3));
        GC_CollectAll();
        auto* method = new CScriptRef(0, VALUE_UNSET);
        GC_AddPermanentRoot(method);
        RValue methodValue;
        RValue_InitObject(&methodValue, method);

        std::mt19937 rng(7);
        std::vector<int64_t> steps, disposeT, sweepT, compactT;
        const int frames = 300;
        int64_t t0 = NowUs();
        for (int f = 0; f < frames; ++f) {
            for (int64_t i = 0; i < perFrame; ++i) {
                KZObjectBase* o = World::New();
                o->AddSlotReal(w.value, double(i), 7);
                if (i % 8 == 0) World::Link(nodes[rng() % nodes.size()], w.tmp, o);
                else if (i % 2 == 0) World::Link(o, w.left, World::New());
                if (i % 100 == 0) o->AddSlotValue(w.dispose, &methodValue, 7);
            }
            int64_t s = NowUs();
            GC_Collect(-1);
            steps.push_back(NowUs() - s);
            disposeT.push_back(g_GC.lastDisposeTime);
            sweepT.push_back(g_GC.lastSweepTime);
            compactT.push_back(g_GC.lastCompactTime);
            g_GC.lastDisposeTime = g_GC.lastSweepTime = g_GC.lastCompactTime = 0;
        }
        int64_t total = NowUs() - t0;
        state.counters["step_p50_us"] = Percentile(steps, 0.5);
        state.counters["step_p99_us"] = Percentile(steps, 0.99);
        state.counters["step_max_us"] = Percentile(steps, 1.0);
        state.counters["dispose_max_us"] = Percentile(disposeT, 1.0);
        state.counters["sweep_p99_us"] = Percentile(sweepT, 0.99);
        state.counters["sweep_max_us"] = Percentile(sweepT, 1.0);
        state.counters["compact_max_us"] = Percentile(compactT, 1.0);
        state.counters["frame_avg_us"] = double(total) / frames;
        state.counters["live_objects"] = double(g_GC.table.count);
    }
}
BENCHMARK(BM_GCStep)
    ->Args({10000, 1000})
    ->Args({10000, 10000})
    ->Args({100000, 1000})
    ->Args({100000, 10000})
    ->Args({1000000, 1000})
    ->Args({1000000, 10000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Marking of young structs: an old array (a member of the global object) holds `count` young
// structs of two plain members each, so a young collection marks every one of them through the
// array (the remembered container). Each iteration refills the array with new structs (untimed)
// and times one collection of generation 0: all survive, so it is the marking that is measured.
void BM_MarkYoungStructs(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    World w;
    g_GC.threadRequested = g_GC.threadInUse = false;
    RValue* ring = w.global->GetOrAddVarRef(w.tmp);
    Array_MakeValue(ring, w.global);
    auto refill = [&] {
        for (int32_t i = 0; i < count; ++i) {
            KZObjectBase* o = World::New();
            o->AddSlotReal(w.left, double(i), 7);
            o->AddSlotReal(w.right, double(i), 7);
            RValue v;
            RValue_InitObject(&v, o);
            Array_StoreElement(ring, &v, nullptr, i);
        }
    };
    refill();
    GC_CollectAll();
    for (auto _ : state) {
        state.PauseTiming();
        refill();
        state.ResumeTiming();
        GC_Collect(0);
    }
    state.counters["ns_per_struct"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MarkYoungStructs)->Arg(40000)->Unit(benchmark::kMicrosecond);

// ---- binary trees -------------------------------------------------------------------------------

struct Trees {
    World& w;
    int64_t allocated = 0;
    KZObjectBase* BottomUp(int depth)
    {
        KZObjectBase* n = World::New();
        ++allocated;
        if (depth > 0) {
            World::Link(n, w.left, BottomUp(depth - 1));
            World::Link(n, w.right, BottomUp(depth - 1));
        }
        return n;
    }
    int64_t Check(KZObjectBase* t)
    {
        RValue* l = t->FindMapVar(w.left);
        if (!l) return 1;
        return 1 + Check(l->obj) + Check(t->FindMapVar(w.right)->obj);
    }
};

double RunLua(int depth)
{
    std::string script = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/binary_trees.lua";
    std::string cmd = "lua5.4 " + script + " " + std::to_string(depth) + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char line[256] = {0};
    double seconds = -1;
    long long checks = 0;
    if (fgets(line, sizeof line, p)) std::sscanf(line, "checks %lld seconds %lf", &checks, &seconds);
    pclose(p);
    return seconds;
}

// The frame boundary is where the collector runs: after each checked tree, once 10,000 objects were
// allocated since the last step (temporaries held only by C++ locals never span a step).
void BM_BinaryTrees(benchmark::State& state)
{
    const int maxDepth = int(state.range(0)); // range(1): 1 frees on the collector's thread, 0 on the main thread
    for (auto _ : state) {
        World w;
        if (state.range(1) == 0) g_GC.threadRequested = g_GC.threadInUse = false; // free on the main thread
        Trees t{w};
        int64_t worst = 0, stepsTotal = 0, stepCount = 0, lastStep = 0;
        int64_t sweepTotal = 0, disposeTotal = 0, compactTotal = 0, completed = 0;
        auto frame = [&] {
            if (t.allocated - lastStep < 10000) return;
            lastStep = t.allocated;
            int64_t s = NowUs();
            GC_Collect(-1);
            int64_t d = NowUs() - s;
            worst = std::max(worst, d);
            stepsTotal += d;
            ++stepCount;
            sweepTotal += g_GC.lastSweepTime;
            disposeTotal += g_GC.lastDisposeTime;
            compactTotal += g_GC.lastCompactTime;
            g_GC.lastSweepTime = g_GC.lastDisposeTime = g_GC.lastCompactTime = 0;
            if (g_GC.phase == 0) ++completed;
        };
        int64_t t0 = NowUs();
        std::clock_t c0 = std::clock(); // process CPU time, comparable to Lua's os.clock
        int64_t total = 0;
        total += t.Check(t.BottomUp(maxDepth + 1));
        frame();
        KZObjectBase* longLived = t.BottomUp(maxDepth);
        World::Link(w.global, w.tmp, longLived);
        for (int depth = 4; depth <= maxDepth; depth += 2) {
            int64_t iters = int64_t(1) << (maxDepth - depth + 4);
            for (int64_t i = 0; i < iters; ++i) {
                total += t.Check(t.BottomUp(depth));
                frame();
            }
        }
        total += t.Check(longLived);
        double ours = double(NowUs() - t0) / 1e6;
        double oursCpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
        double lua = RunLua(maxDepth); // os.clock: CPU seconds
        benchmark::DoNotOptimize(total);
        state.counters["ours_wall_s"] = ours;
        state.counters["ours_cpu_s"] = oursCpu;
        state.counters["lua54_cpu_s"] = lua;
        state.counters["cpu_ratio_vs_lua"] = lua > 0 ? oursCpu / lua : 0;
        state.counters["worst_step_us"] = double(worst);
        state.counters["avg_step_us"] = stepCount ? double(stepsTotal) / double(stepCount) : 0;
        state.counters["nodes"] = double(t.allocated);
        state.counters["table_capacity"] = double(g_GC.table.capacity);
        state.counters["steps"] = double(stepCount);
        state.counters["collections"] = double(completed);
        state.counters["sweep_total_ms"] = double(sweepTotal) / 1000;
        state.counters["dispose_total_ms"] = double(disposeTotal) / 1000;
        state.counters["compact_total_ms"] = double(compactTotal) / 1000;
        state.counters["gc_total_ms"] = double(stepsTotal) / 1000;
    }
}
BENCHMARK(BM_BinaryTrees)->Args({14, 1})->Args({14, 0})->Args({16, 1})->Args({16, 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

// The runner enables the memory manager's pools during pre-initialisation; so does the benchmark.
int main(int argc, char** argv)
{
    MemoryManager_EnablePools();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
