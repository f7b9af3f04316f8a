// Cost of a native call through the definition table: script values converted to native arguments,
// the typed call, and the result converted back. The C library's own functions stand in for an
// extension library (the game folder is pointed at the system library folder for the run).
#include <benchmark/benchmark.h>

#include <span>

#include "runner/value/RValue.h"
#include "runner/extension/DLL.h"
#include "runner/value/RValue.h"

namespace {

int32_t Define(const char* symbol, int32_t argc, std::span<const int32_t> flags)
{
    DLL_SetGameFolder("/lib/x86_64-linux-gnu");
    return DLL_DefineByName("libm.so.6", symbol, 0, argc, flags, false);
}

// Two numbers in, a number out (hypot).
void BM_CallNumbers(benchmark::State& state)
{
    int32_t flags[17] = {};
    int32_t index = Define("hypot", 2, flags);
    if (index < 0) return state.SkipWithError("libm not found");
    RValue args[2];
    RValue_InitReal(&args[0], 3.0);
    RValue_InitReal(&args[1], 4.0);
    RValue result;
    for (auto _ : state) {
        DLL_Call(nullptr, nullptr, index, 2, args, &result);
        benchmark::DoNotOptimize(result.val);
    }
    DLL_Reset();
}
BENCHMARK(BM_CallNumbers);

// A text in, a number out (strtod's sibling atof, from the same library set).
void BM_CallText(benchmark::State& state)
{
    int32_t flags[17] = {1};
    DLL_SetGameFolder("/lib/x86_64-linux-gnu");
    int32_t index = DLL_DefineByName("libc.so.6", "atof", 0, 1, flags, false);
    if (index < 0) return state.SkipWithError("libc not found");
    RValue args[1];
    RValue_InitString(&args[0], "12.5");
    RValue result;
    for (auto _ : state) {
        DLL_Call(nullptr, nullptr, index, 1, args, &result);
        benchmark::DoNotOptimize(result.val);
    }
    DLL_Reset();
}
BENCHMARK(BM_CallText);

}  // namespace

BENCHMARK_MAIN();
