// Value core costs: a string copy + release should cost about one atomic increment/decrement pair
// (the count is atomic because the collector's thread drops references too); comparison and the
// operators are on the hot path of compiled code.
#include "runner/value/Compare.h"
#include "runner/value/RValue.h"
#include "runner/value/TextBuilder.h"
#include "runner/value/ValueOps.h"
#include <atomic>
#include <benchmark/benchmark.h>

static void BM_StringCopyRelease(benchmark::State& state)
{
    RValue s;
    RValue_InitString(&s, "a shared script string");
    for (auto _ : state) {
        RValue copy;
        RValue_InitCopy(&copy, &s);
        benchmark::DoNotOptimize(copy.str);
        RValue_Free(&copy);
    }
}
BENCHMARK(BM_StringCopyRelease);

// The reference: the same pair of read-modify-writes on a plain atomic, with the same orders.
static void BM_AtomicIncDecPair(benchmark::State& state)
{
    std::atomic<int32_t> count{1};
    for (auto _ : state) {
        count.fetch_add(1, std::memory_order_relaxed);
        benchmark::DoNotOptimize(count);
        if (count.fetch_sub(1, std::memory_order_acq_rel) == 1) benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_AtomicIncDecPair);

// Assignment over a string value that holds another string: release one, take the other.
static void BM_StringAssign(benchmark::State& state)
{
    RValue a, b, dst;
    RValue_InitString(&a, "first");
    RValue_InitString(&b, "second");
    RValue_InitCopy(&dst, &a);
    bool flip = false;
    for (auto _ : state) {
        RValue_Assign(&dst, flip ? &a : &b);
        flip = !flip;
        benchmark::DoNotOptimize(dst.str);
    }
}
BENCHMARK(BM_StringAssign);

static void BM_CompareReal(benchmark::State& state)
{
    RValue a, b;
    RValue_InitReal(&a, 0.1 + 0.2);
    RValue_InitReal(&b, 0.3);
    for (auto _ : state) benchmark::DoNotOptimize(RValue_Equal(&a, &b));
}
BENCHMARK(BM_CompareReal);

static void BM_CompareMixedInt32Real(benchmark::State& state)
{
    RValue a, b;
    a.kind = VALUE_INT32;
    a.v64 = 7;
    RValue_InitReal(&b, 7.5);
    for (auto _ : state) benchmark::DoNotOptimize(RValue_Less(&a, &b));
}
BENCHMARK(BM_CompareMixedInt32Real);

static void BM_AddAssignReal(benchmark::State& state)
{
    RValue a, b;
    RValue_InitReal(&a, 0);
    RValue_InitReal(&b, 1.5);
    for (auto _ : state) {
        RValue_AddAssign(&a, &b);
        benchmark::DoNotOptimize(a.val);
    }
}
BENCHMARK(BM_AddAssignReal);

static void BM_ConcatShort(benchmark::State& state)
{
    RValue a, b;
    RValue_InitString(&a, "hello ");
    RValue_InitString(&b, "world");
    for (auto _ : state) {
        RValue r = RValue_Add(&a, &b);
        benchmark::DoNotOptimize(r.str);
    }
}
BENCHMARK(BM_ConcatShort);

// Printing reals as a per-step debug line does: whole numbers, positions with fractions, small
// ratios, negatives. The cost is in writing the digits (an integer routine and an exact
// two-decimal routine), not in the text buffer.
static void BM_PrintReals(benchmark::State& state)
{
    RValue values[8];
    const double reals[8] = {512, -37, 1523.4567, -0.001, 0.125, 88.8849, -12345.678, 3.0e6};
    for (int i = 0; i < 8; ++i) RValue_InitReal(&values[i], reals[i]);
    TextBuilder b{};
    for (auto _ : state) {
        b.length = 0;
        for (const RValue& v : values) TextBuilder_AppendValue(&b, &v);
        benchmark::DoNotOptimize(b.text);
    }
    TextBuilder_Free(&b);
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_PrintReals);

BENCHMARK_MAIN();
