// Memory manager against the C library's malloc in the same run: alloc/free pairs per size class
// at 1 and 4 threads, and a batch pattern (many blocks live, freed in another order).
//
//   ./build/bench/bench_memory --benchmark_min_time=0.2
#include "runner/platform/MemoryManager.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace {

void Manager_Pair(benchmark::State& state)
{
    const uint64_t size = uint64_t(state.range(0));
    for (auto _ : state) {
        void* p = KZ_ALLOC(size);
        benchmark::DoNotOptimize(p);
        KZ_FREE(p);
    }
    state.SetItemsProcessed(state.iterations());
}

void Malloc_Pair(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
    state.SetItemsProcessed(state.iterations());
}

// 256 live blocks per thread, freed in an interleaved order, so free lists are really walked.
template <bool Manager>
void Batch(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    std::vector<void*> blocks(256);
    for (auto _ : state) {
        for (auto& p : blocks) p = Manager ? KZ_ALLOC(size) : std::malloc(size);
        benchmark::DoNotOptimize(blocks.data());
        for (size_t i = 0; i < blocks.size(); i += 2) Manager ? KZ_FREE(blocks[i]) : std::free(blocks[i]);
        for (size_t i = 1; i < blocks.size(); i += 2) Manager ? KZ_FREE(blocks[i]) : std::free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(blocks.size()));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int size : {8, 16, 32, 64, 128, 256, 512, 16384, 2000}) b->Arg(size);
}

} // namespace

BENCHMARK(Manager_Pair)->Apply(Sizes)->Threads(1)->Threads(4);
BENCHMARK(Malloc_Pair)->Apply(Sizes)->Threads(1)->Threads(4);
BENCHMARK_TEMPLATE(Batch, true)->Arg(32)->Arg(256)->Threads(1)->Threads(4);
BENCHMARK_TEMPLATE(Batch, false)->Arg(32)->Arg(256)->Threads(1)->Threads(4);

int main(int argc, char** argv)
{
    MemoryManager_EnablePools();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
