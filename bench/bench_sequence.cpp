// Sequence and animation-curve hot paths: evaluating a baked curve channel, baking a smooth
// channel, and the two keyframe-store queries playback runs every frame.
//
// Targets: Evaluate on a baked 33-sample channel <= 30 ns; a smooth bake of 100 points x 16
// iterations <= 50 us; FindKeyframeAt and GetKeyframeRange over 1,000 keyframes <= 100 ns.
//
// Beside Evaluate, Lua 5.4 (in this process) runs the same binary search and linear interpolation
// over a 33-entry table of the same samples, at the same 1,024 positions; BM_ChannelEvaluate
// reports ours_ns, lua54_ns and ratio_vs_lua per evaluation (CPU time, best of five turns each).
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/SequenceModule.h"
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

volatile double g_sink;

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void Setup()
{
    static bool done = false;
    if (done) return;
    done = true;
    Variable_InitNameTables(0, 16);
    GC_Init();
    GC_InitGameRoots(KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false), false);
    g_GC.gc_enable = false; // nothing here is garbage; keep the collector out of the timings
    Sequence_Init();
}

// A channel in the curve table (so it stays alive) with the given points.
CAnimCurveChannel* MakeChannel(int32_t type, int32_t iterations, const std::vector<std::pair<float, float>>& points)
{
    CAnimCurve* curve = AnimCurveManager::AddNewCurve();
    auto* ch = new CAnimCurveChannel();
    ch->type = type;
    ch->iterations = iterations;
    std::vector<CCurvePoint*> list;
    for (const auto& p : points) {
        auto* pt = new CCurvePoint();
        pt->posx = p.first;
        pt->value = p.second;
        list.push_back(pt);
    }
    ch->SetPoints(list.data(), int32_t(list.size()));
    curve->SetChannels(&ch, 1);
    return ch;
}

std::vector<float> Positions(int n, float lo, float hi, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> xs(static_cast<size_t>(n));
    for (float& x : xs) x = d(rng);
    return xs;
}

// The Lua side of the evaluation: the samples as a table of {x, y} pairs and the same search.
const char* kLuaEvaluate = R"(
local xs, ys, positions, rounds = ...
local n = #xs
local function evaluate(x)
  if x < 0 then x = 0 elseif x > 1 then x = 1 end
  local lo, hi = 1, n
  local mid = (lo + hi) // 2
  while mid ~= lo do
    if xs[mid] <= x then lo = mid else hi = mid end
    mid = (lo + hi) // 2
  end
  local x0, x1 = xs[mid], xs[mid + 1]
  if x0 == x1 then return ys[mid] end
  return (x - x0) / (x1 - x0) * (ys[mid + 1] - ys[mid]) + ys[mid]
end
local sum = 0
local count = #positions
for r = 1, rounds do
  for i = 1, count do sum = sum + evaluate(positions[i]) end
end
return sum
)";

void PushFloats(lua_State* L, const float* values, int n, int stride)
{
    lua_createtable(L, n, 0);
    for (int i = 0; i < n; ++i) {
        lua_pushnumber(L, values[size_t(i) * size_t(stride)]);
        lua_rawseti(L, -2, i + 1);
    }
}

void BM_ChannelEvaluate(benchmark::State& state)
{
    Setup();
    CAnimCurveChannel* ch = MakeChannel(ANIMCURVE_SMOOTH, 16, {{0, 0}, {0.4f, 10}, {1, 3}});
    ch->Evaluate(0.5f);
    if (ch->sampleCount != 33) state.SkipWithError("expected 33 samples");
    const std::vector<float> xs = Positions(1024, 0.0f, 1.0f, 7);
    const int rounds = 1000;

    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, kLuaEvaluate) != LUA_OK) {
        fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        abort();
    }
    int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    const int reps = 5;
    for (auto _ : state) {
        double ours = 1e30, lua = 1e30, ourSum = 0, luaSum = 0;
        for (int rep = 0; rep < reps; ++rep) {
            double t0 = ThreadCpuSeconds();
            double sum = 0;
            for (int r = 0; r < rounds; ++r)
                for (float x : xs) sum += ch->Evaluate(x);
            g_sink = sum;
            ours = std::min(ours, ThreadCpuSeconds() - t0);
            ourSum = g_sink;

            lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
            PushFloats(L, &ch->samples[0].x, ch->sampleCount, 2);
            PushFloats(L, &ch->samples[0].y, ch->sampleCount, 2);
            PushFloats(L, xs.data(), int(xs.size()), 1);
            lua_pushinteger(L, rounds);
            t0 = ThreadCpuSeconds();
            if (lua_pcall(L, 4, 1, 0) != LUA_OK) {
                fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
                abort();
            }
            lua = std::min(lua, ThreadCpuSeconds() - t0);
            luaSum = lua_tonumber(L, -1);
            lua_pop(L, 1);
        }
        const double calls = double(rounds) * double(xs.size());
        state.counters["ours_ns"] = ours / calls * 1e9;
        state.counters["lua54_ns"] = lua / calls * 1e9;
        state.counters["ratio_vs_lua"] = ours / lua;
        // Both sides computed the same function (single against double precision sums).
        if (std::abs(ourSum - luaSum) > 1e-3 * std::abs(luaSum)) {
            fprintf(stderr, "ours %.9g lua %.9g\n", ourSum, luaSum);
            state.SkipWithError("sums differ");
        }
    }
    lua_close(L);
}

void BM_SmoothBake100x16(benchmark::State& state)
{
    Setup();
    std::vector<std::pair<float, float>> points;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> v(-50, 50);
    for (int i = 0; i < 100; ++i) points.push_back({float(i) / 99.0f, v(rng)});
    CAnimCurveChannel* ch = MakeChannel(ANIMCURVE_SMOOTH, 16, points);
    for (auto _ : state) {
        ch->sampleCount = 0;
        ch->Bake();
        benchmark::DoNotOptimize(ch->samples);
    }
    if (ch->sampleCount != 99 * 16 + 1) state.SkipWithError("wrong sample count");
}

IKeyframeStore* ThousandKeyframes()
{
    static CKeyFrameStore<CGraphicTrackKey>* store = nullptr;
    if (store) return store;
    store = new CKeyFrameStore<CGraphicTrackKey>();
    GC_AddPermanentRoot(store);
    // Keyframes 0, 3, 6, ... of length 2 (gaps between them), the sequence 3,000 frames long.
    for (int i = 0; i < 1000; ++i) store->AddKeyframe(float(3 * i), 2, false, false, nullptr);
    return store;
}

void BM_FindKeyframeAt1000(benchmark::State& state)
{
    Setup();
    IKeyframeStore* store = ThousandKeyframes();
    const std::vector<float> times = Positions(4096, 0.0f, 3000.0f, 11);
    size_t i = 0;
    int64_t found = 0;
    for (auto _ : state) {
        found += store->FindKeyframeAt(times[i], 3000.0f);
        i = (i + 1) & 4095;
    }
    benchmark::DoNotOptimize(found);
}

void BM_GetKeyframeRange1000(benchmark::State& state)
{
    Setup();
    IKeyframeStore* store = ThousandKeyframes();
    const std::vector<float> times = Positions(4096, 0.0f, 2990.0f, 13);
    size_t i = 0;
    int64_t found = 0;
    const int32_t loopMode = int32_t(state.range(0));
    for (auto _ : state) {
        int32_t first[2], last[2];
        // One frame's step of half a frame (loop mode 1: across the end every 4,096 steps).
        float from = times[i], to = from + 0.5f;
        bool wrapped = false;
        if (loopMode == 1 && i == 4095) {
            from = 2999.8f;
            to = 0.3f;
            wrapped = true;
        }
        found += store->GetKeyframeRange(loopMode, 2.0f, 3000.0f, from, to, 1.0f, first, last, false, wrapped);
        found += first[0] + last[0];
        i = (i + 1) & 4095;
    }
    benchmark::DoNotOptimize(found);
}

BENCHMARK(BM_ChannelEvaluate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmoothBake100x16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindKeyframeAt1000)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GetKeyframeRange1000)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
