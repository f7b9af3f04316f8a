// array_sort beside Lua 5.4's table.sort on the same 100,000 reals, in this process: ascending
// (array_sort with true; table.sort without a comparison) and through a script comparison function
// (array_sort with a method over a byte-code script returning a - b; table.sort with a Lua function
// returning a < b). Each side sorts a fresh copy of the data every run and times only the sort;
// each benchmark reports ours_s, lua54_s and ratio_vs_lua (best of KZ_BENCH_REPS runs, default 5).
//
// The comparison script runs in the interpreter of a game the runner starts here (headless), so the
// method call is the one scripts make.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/gc/GC.h"
#include "runner/value/RValue.h"
#include "runner/gc/ScriptArray.h"
#include "runner/code/VM_Entry.h"
#include "runner/function/Function_Array.h"
#include "runner/function/Function_Method.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/script/Script.h"
#include "tools/datawin/GameJson.h"

namespace {

constexpr int kCount = 100000;

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int Reps()
{
    const char* e = getenv("KZ_BENCH_REPS");
    const int n = e ? atoi(e) : 5;
    return n > 0 ? n : 5;
}

// The same reals for both sides: whole numbers in [0, 1000000) from a fixed linear congruential
// sequence (whole, because a comparison result is taken as an integer: a - b of reals closer than 1
// would count as equal).
const std::vector<double>& Data()
{
    static const std::vector<double> data = [] {
        std::vector<double> d(kCount);
        uint64_t s = 12345;
        for (double& x : d) {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            x = double((s >> 11) % 1000000);
        }
        return d;
    }();
    return data;
}

// A headless game whose one script is the comparison; returns its method value.
RValue& ComparisonMethod()
{
    static RValue method;
    static bool started = false;
    if (started) return method;
    started = true;
    const std::string json = R"({"name": "bench_sort", "window": {"width": 64, "height": 64},
      "scripts": [{"name": "scr_cmp", "args": 2,
                   "asm": "push.v arguments.argument0\npush.v arguments.argument1\nsub.v.v\nret.v"}],
      "objects": [{"name": "obj_idle"}],
      "rooms": [{"name": "rm_idle", "instances": [{"object": "obj_idle", "x": 0, "y": 0}]}]})";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kztools::GameJson_BuildDataWin(json, "/tmp", bytes, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        abort();
    }
    const std::string path = "/tmp/bench_array_sort_" + std::to_string(getpid()) + ".win";
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    std::vector<std::string> args = {"-game", path, "-headless"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    Runner_PreInit();
    Runner_Init();
    remove(path.c_str());
    const int32_t script = Script_FindByName("scr_cmp");
    if (script < 0) abort();
    Method_MakeFromIndex(&method, double(script));
    return method;
}

RValue NewDataArray()
{
    RValue a;
    Array_MakeValue(&a, nullptr);
    const std::vector<double>& d = Data();
    RValue x;
    for (int i = kCount - 1; i >= 0; --i) {
        RValue_SetReal(&x, d[size_t(i)]);
        Array_StoreElement(&a, &x, nullptr, i);
    }
    return a;
}

double SortOurs(RValue how)
{
    RValue array = NewDataArray();
    int32_t index = -1;
    Code_Function_Find("array_sort", &index);
    RValue args[2] = {array, how};
    RValue result;
    CurrentBuiltinScope scope(&g_BuiltinFunctions[index]);
    const double t0 = ThreadCpuSeconds();
    F_array_sort(result, nullptr, nullptr, 2, args);
    const double t = ThreadCpuSeconds() - t0;
    for (int i = 1; i < kCount; ++i)
        if (array.arr->items[i - 1].val > array.arr->items[i].val) {
            fprintf(stderr, "array_sort left the data unsorted\n");
            abort();
        }
    return t;
}

// Lua: `data` holds the reals; the chunk copies them into a new table and returns the CPU time of
// the sort alone.
struct LuaSort {
    lua_State* L = luaL_newstate();
    int ref = LUA_NOREF;
    explicit LuaSort(const char* sortCall)
    {
        luaL_openlibs(L);
        lua_createtable(L, kCount, 0);
        for (int i = 0; i < kCount; ++i) {
            lua_pushnumber(L, Data()[size_t(i)]);
            lua_rawseti(L, -2, i + 1);
        }
        lua_setglobal(L, "data");
        const std::string body = std::string("local t = {}\nfor i = 1, #data do t[i] = data[i] end\n"
                                             "local t0 = os.clock()\n") +
                                 sortCall + "\nlocal dt = os.clock() - t0\n"
                                            "for i = 2, #t do assert(t[i - 1] <= t[i]) end\nreturn dt";
        if (luaL_loadstring(L, body.c_str()) != LUA_OK) {
            fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            abort();
        }
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~LuaSort() { lua_close(L); }
    double Run()
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) abort();
        const double t = lua_tonumber(L, -1);
        lua_pop(L, 1);
        lua_gc(L, LUA_GCCOLLECT);
        return t;
    }
};

void SideBySide(benchmark::State& state, RValue how, const char* luaSort)
{
    LuaSort lua(luaSort);
    for (auto _ : state) {
        double ours = 1e30, theirs = 1e30;
        for (int rep = 0; rep < Reps(); ++rep) {
            ours = std::min(ours, SortOurs(how));
            GC_CollectAll();
            theirs = std::min(theirs, lua.Run());
        }
        state.counters["ours_s"] = ours;
        state.counters["lua54_s"] = theirs;
        state.counters["ratio_vs_lua"] = ours / theirs;
    }
}

void BM_SortAscending(benchmark::State& state)
{
    ComparisonMethod(); // the same runtime for both benchmarks
    RValue ascending;
    RValue_SetBool(&ascending, true);
    SideBySide(state, ascending, "table.sort(t)");
}

void BM_SortWithComparisonFunction(benchmark::State& state)
{
    SideBySide(state, ComparisonMethod(), "table.sort(t, function(a, b) return a < b end)");
}

} // namespace

BENCHMARK(BM_SortAscending)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortWithComparisonFunction)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
