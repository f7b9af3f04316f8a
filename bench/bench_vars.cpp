// Built-in variables and time sources: a read or write of a built-in variable by index is one
// bounds test and one call through its record (compiled code does hundreds per frame); the
// time-source pass runs once per step over every source.
#include <benchmark/benchmark.h>

#include "runner/code/Code_Function.h"
#include "runner/function/TimeSource.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/value/RValue.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/variable/Variable_Global.h"
#include "runner/variable/Variable_Instance.h"

static void BM_BuiltinGlobalGetSet(benchmark::State& state)
{
    Variable_BuiltIn_InstallGroups();
    Variable_BuiltIn_Init();
    const int32_t score = Variable_BuiltIn_Find("score");
    RValue v, out;
    RValue_SetReal(&v, 0);
    for (auto _ : state) {
        v.val += 1;
        Variable_BuiltIn_Set(nullptr, score, kBuiltinNoArrayIndex, &v);
        Variable_BuiltIn_Get(nullptr, score, kBuiltinNoArrayIndex, &out);
        benchmark::DoNotOptimize(out.val);
    }
    Variable_BuiltIn_Free();
}
BENCHMARK(BM_BuiltinGlobalGetSet);

static void NoOpCallback(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}

// One step of N frame-based sources of period 1 below the game source: every source counts and
// fires once (a built-in callback that does nothing, through the default call path).
static void BM_TimeSourceStep(benchmark::State& state)
{
    static int32_t callback = -1;
    if (callback < 0) {
        callback = g_BuiltinFunctionCount;
        Code_Function_Add("bench_time_noop", NoOpCallback, -1, false);
    }
    Variable_InitNameTables(0, 16);
    GC_Init();
    KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    TimeSource_SetScriptHooks({});
    TimeSource_Init();
    RValue cb;
    RValue_SetReal(&cb, callback);
    for (int64_t i = 0; i < state.range(0); ++i) {
        int32_t id = TimeSource_Create(kTimeSourceGameId, 1, kTimeSourceFrames, &cb, nullptr, -1, kTimeSourceAfter);
        TimeSource_Start(id);
    }
    for (auto _ : state) TimeSource_UpdateAll(16666);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    TimeSource_Shutdown();
    GC_Shutdown();
}
BENCHMARK(BM_TimeSourceStep)->Arg(10)->Arg(1000);

BENCHMARK_MAIN();
