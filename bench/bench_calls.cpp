// Costs of the compiled-code contract on its hot path: a built-in call by index (argument copy,
// result preset, current-built-in save and restore), a method call of a compiled function, the
// string += behind compiled code, a built-in called through a function value, and a compiled unit that calls a trivial built-in 10^6 times.
#include <benchmark/benchmark.h>

#include "runner/code/Code_Function.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/code/VM_Entry.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"

namespace {

void Trivial(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    result.val = argc > 0 ? args[0].val : 0.0;
    result.kind = VALUE_REAL;
}

RValue& CompiledTrivial(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    result.val = argc > 0 ? args[0]->val : 0.0;
    result.kind = VALUE_REAL;
    return result;
}

// A compiled unit as the game's compiler writes it: a trace frame, a line store before each
// statement, a built-in call by index per iteration.
RValue& LoopUnit(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    ScriptTraceScope trace("vxl_Script_loop", 1);
    RValue_SetUndefined(&result);
    RValue i, tmp;
    RValue* args[1] = {&i};
    for (int n = 0; n < 1000000; ++n) {
        trace.frame.line = 3;
        i.val = n;
        i.kind = VALUE_REAL;
        VM_CallBuiltin(self, other, &tmp, 1, 0, args);
    }
    result = tmp;
    return result;
}

struct Setup {
    Setup()
    {
        Variable_InitNameTables(0, 16);
        GC_Init();
        KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, false);
        JS_InstallValueHooks();
        Code_Function_Add("trivial", Trivial, 1, false);
    }
};
Setup& Once()
{
    static Setup s;
    return s;
}

void BM_VM_CallBuiltin(benchmark::State& state)
{
    Once();
    RValue a, b, result;
    RValue_SetReal(&a, 1);
    RValue_SetReal(&b, 2);
    RValue* args[2] = {&a, &b};
    for (auto _ : state) {
        VM_CallBuiltin(nullptr, nullptr, &result, 2, 0, args);
        benchmark::DoNotOptimize(result.val);
    }
}
BENCHMARK(BM_VM_CallBuiltin);

void BM_VM_CallMethod(benchmark::State& state)
{
    Once();
    RValue method, a, result;
    VM_MakeMethod(&method, reinterpret_cast<void*>(&CompiledTrivial), nullptr);
    GC_AddPermanentRoot(method.obj);
    RValue_SetReal(&a, 1);
    RValue* args[1] = {&a};
    for (auto _ : state) {
        VM_CallMethod(nullptr, nullptr, &result, 1, &method, args);
        benchmark::DoNotOptimize(result.val);
    }
    GC_RemovePermanentRoot(method.obj);
}
BENCHMARK(BM_VM_CallMethod);

// A built-in of the table called through a function value (a method a script made of it): the
// declared count it is padded to and its index come from the function value.
void BM_JS_CallBuiltinFunctionValue(benchmark::State& state)
{
    Once();
    CScriptRef* f = JS_CreateBuiltinFunction(Trivial, 1, false);
    GC_AddPermanentRoot(f);
    RValue a, result;
    RValue_SetReal(&a, 1);
    for (auto _ : state) {
        JS_CallFunction(nullptr, nullptr, &result, f, 1, &a);
        benchmark::DoNotOptimize(result.val);
    }
    GC_RemovePermanentRoot(f);
}
BENCHMARK(BM_JS_CallBuiltinFunctionValue);

void BM_String_AppendAssign(benchmark::State& state)
{
    RValue piece;
    RValue_SetString(&piece, "abcdefgh");
    for (auto _ : state) {
        RValue s;
        RValue_SetString(&s, "start:");
        String_AppendAssign(&s, &piece);
        benchmark::DoNotOptimize(s.str);
    }
}
BENCHMARK(BM_String_AppendAssign);

// Reported per iteration of the unit's loop (items = calls).
void BM_CompiledUnitCallsBuiltin1e6(benchmark::State& state)
{
    Once();
    RValue result;
    for (auto _ : state) {
        LoopUnit(nullptr, nullptr, result, 0, nullptr);
        benchmark::DoNotOptimize(result.val);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_CompiledUnitCallsBuiltin1e6)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
