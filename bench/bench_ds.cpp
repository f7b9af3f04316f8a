// The data-structure built-ins beside Lua 5.4 tables, in this process (as bench_vm): ds_map_add and
// ds_map_find_value with 1,000 and 100,000 string keys against t[k] = v and t[k] (the 100,000 case
// also with a map sized to 65,536 buckets, to show what the fixed 256 buckets cost), a
// ds_map_find_next walk of 10,000 keys, 1,000,000 ds_list_add calls, ds_list_sort of 100,000 reals
// against table.sort, ds_grid_set_region / ds_grid_get_sum per cell, and chains of 100,000 and
// 1,000,000 lists made and destroyed (ours only: the cost per list must not grow with the count).
//
// Our side calls the registered built-in routines directly with prepared argument values (what
// compiled scripts do); Lua runs a chunk over prepared tables. Each benchmark reports the best of
// KZ_BENCH_REPS runs (default 5) in CPU time: ns per operation (or per cell) and the ratio to Lua.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/VM_Entry.h"
#include "runner/ds/DS.h"
#include "runner/function/Function_DS.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/value/RValue.h"

namespace {

// CPU seconds of the calling thread, so time spent waiting for a processor is not counted. Only
// the difference of two readings means anything. The Lua chunks time themselves with os.clock,
// which counts the CPU time of the whole process, so the ratios compare like with like only while
// no other thread is working.
double Cpu()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Unset, zero, negative and non-numeric values all give 5, since atoi turns text such as "abc"
// into 0. The repetition loops call this in their condition, so the environment is read again on
// every pass, outside the timed sections.
int Reps()
{
    const char* e = getenv("KZ_BENCH_REPS");
    const int n = e ? atoi(e) : 5;
    return n > 0 ? n : 5;
}

// Every benchmark calls this first, and the static flag makes later calls return at once. Name
// tables, collector and function table are therefore shared by all benchmarks in the process, and
// a benchmark has to destroy the containers it makes. A Routine can be built only after this has
// run.
void Setup()
{
    static bool done = false;
    if (done) return;
    done = true;
    Variable_InitNameTables(0, 16);
    GC_Init();
    GC_InitGameRoots(KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false), false);
    Code_Function_Free();
    DS_RegisterFunctions();
}

// The name lookup happens once in the constructor, outside any clock, and an unknown name ends the
// process there. The object keeps a pointer into g_BuiltinFunctions, so that table must stay in
// place as long as a Routine is in use.
struct Routine {
    const BuiltinFunction* f;
    explicit Routine(const char* name)
    {
        int32_t index = -1;
        if (!Code_Function_Find(name, &index)) abort();
        f = &g_BuiltinFunctions[index];
    }
    void operator()(RValue& r, int32_t argc, RValue* args) const
    {
        // The scope object is made for each call, so its cost is part of every measured time per
        // operation.
        CurrentBuiltinScope scope(f);
        f->routine(r, nullptr, nullptr, argc, args);
    }
};

std::vector<std::string> Keys(int n)
{
    // A xorshift generator with a fixed non-zero seed gives the same keys in every run; from a
    // zero state it would produce only zeros. The suffix after the second underscore can repeat,
    // but the index before it keeps all keys distinct, which the sum and visit checks rely on.
    std::vector<std::string> k(static_cast<size_t>(n));
    uint64_t s = 88172645463325252ull;
    for (int i = 0; i < n; ++i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        k[size_t(i)] = "key_" + std::to_string(i) + "_" + std::to_string(s % 100000);
    }
    return k;
}

// A Lua state with `keys` (and `n`) set, and a chunk compiled from body that returns a CPU time.
struct Lua {
    // Owned by this struct and closed in the destructor, so a Lua object must not be copied: two
    // copies would close the same state twice.
    lua_State* L = luaL_newstate();
    int ref = LUA_NOREF;
    Lua(const std::vector<std::string>& keys, const std::string& body)
    {
        luaL_openlibs(L);
        lua_createtable(L, int(keys.size()), 0);
        for (size_t i = 0; i < keys.size(); ++i) {
            // Lua makes its own copy of the text here. Keys this short are interned, so the timed
            // loops index with existing string objects and neither build nor hash text.
            lua_pushstring(L, keys[i].c_str());
            lua_rawseti(L, -2, lua_Integer(i + 1));
        }
        lua_setglobal(L, "keys");
        if (luaL_loadstring(L, body.c_str()) != LUA_OK) {
            fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            abort();
        }
        // Takes the compiled chunk off the stack and keeps it in the registry, so each Run only
        // executes it and compilation is never timed.
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~Lua() { lua_close(L); }
    // The chunk's two results: the first and second timed phase.
    std::pair<double, double> Run()
    {
        // The call consumes the pushed function and leaves exactly two results, the first at -2
        // and the second at -1. Popping both leaves the stack as it was, so Run can be repeated
        // any number of times.
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_pcall(L, 0, 2, 0) != LUA_OK) {
            fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            abort();
        }
        const std::pair<double, double> t{lua_tonumber(L, -2), lua_tonumber(L, -1)};
        lua_pop(L, 2);
        // The table built by this run is garbage by now. Collecting it here keeps that work out of
        // the next run's timed phases.
        lua_gc(L, LUA_GCCOLLECT);
        return t;
    }
};

// ---- maps ---------------------------------------------------------------------------------------

void MapAddFind(benchmark::State& state, int buckets)
{
    Setup();
    const int n = int(state.range(0));
    const std::vector<std::string> keys = Keys(n);
    std::vector<RValue> keyValues(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) RValue_SetString(&keyValues[i], keys[i].c_str());
    const Routine create("ds_map_create"), add("ds_map_add"), find("ds_map_find_value"), destroy("ds_map_destroy");
    // The keys are read from the global table inside the timed loops, so that array access is part
    // of Lua's figures. The assert checks that every lookup returned its value; a failure surfaces
    // as an error from lua_pcall and aborts.
    Lua lua(keys, "local t = {}\nlocal n = #keys\nlocal t0 = os.clock()\nfor i = 1, n do t[keys[i]] = i end\n"
                  "local t1 = os.clock()\nlocal s = 0\nfor i = 1, n do s = s + t[keys[i]] end\nlocal t2 = os.clock()\n"
                  "assert(s == n * (n + 1) / 2)\nreturn t1 - t0, t2 - t1");
    for (auto _ : state) {
        // Larger than any real measurement, so the first repetition always replaces it.
        double ourAdd = 1e30, ourFind = 1e30, luaAdd = 1e30, luaFind = 1e30;
        for (int rep = 0; rep < Reps(); ++rep) {
            RValue map, r;
            RValue size;
            RValue_SetReal(&size, buckets);
            // With buckets at 0 the argument count is 0 and the prepared size is not passed; with
            // 65536 it is passed as the one argument.
            create(map, buckets ? 1 : 0, &size);
            // The argument vectors of every call, made before the clock starts.
            std::vector<RValue> calls(size_t(n) * 3);
            // Three values per call: map, key, number. For i = 2 they sit at 6, 7 and 8. The find
            // loop reuses the same slots with a count of 2, which leaves the number out.
            for (int i = 0; i < n; ++i) {
                calls[size_t(3 * i)] = map;
                calls[size_t(3 * i + 1)] = keyValues[size_t(i)];
                RValue_SetReal(&calls[size_t(3 * i + 2)], i + 1);
            }
            const double t0 = Cpu();
            for (int i = 0; i < n; ++i) add(r, 3, &calls[size_t(3 * i)]);
            const double t1 = Cpu();
            double sum = 0;
            for (int i = 0; i < n; ++i) {
                find(r, 2, &calls[size_t(3 * i)]);
                sum += r.val;
            }
            const double t2 = Cpu();
            // The stored values are 1 to n, so the sum must be n(n + 1)/2, for example 500500 for
            // 1,000 keys. Whole numbers of this size are exact in a double, so a plain comparison
            // is enough.
            if (sum != double(n) * (n + 1) / 2) abort();
            destroy(r, 1, &map);
            ourAdd = std::min(ourAdd, t1 - t0);
            ourFind = std::min(ourFind, t2 - t1);
            const auto [la, lf] = lua.Run();
            luaAdd = std::min(luaAdd, la);
            luaFind = std::min(luaFind, lf);
        }
        // Seconds for all n calls become nanoseconds for one: 0.01 s over 100,000 keys is 100 ns.
        // A ratio above 1 means our side took longer than Lua.
        state.counters["add_ns"] = ourAdd / n * 1e9;
        state.counters["find_ns"] = ourFind / n * 1e9;
        state.counters["lua_add_ns"] = luaAdd / n * 1e9;
        state.counters["lua_find_ns"] = luaFind / n * 1e9;
        state.counters["add_ratio_vs_lua"] = ourAdd / luaAdd;
        state.counters["find_ratio_vs_lua"] = ourFind / luaFind;
    }
}

void BM_MapAddFind(benchmark::State& state) { MapAddFind(state, 0); }
void BM_MapAddFindSized(benchmark::State& state) { MapAddFind(state, 65536); }

// A ds_map_find_first / ds_map_find_next walk over every key of a 10,000-key map.
void BM_MapFindNextWalk(benchmark::State& state)
{
    Setup();
    const int n = 10000;
    const std::vector<std::string> keys = Keys(n);
    const Routine create("ds_map_create"), add("ds_map_add"), first("ds_map_find_first"), next("ds_map_find_next"),
        destroy("ds_map_destroy");
    RValue map, r;
    create(map, 0, nullptr);
    RValue args[3];
    // The map stays in the first slot for the filling loop and for the walk; only the other slots
    // are rewritten.
    args[0] = map;
    for (int i = 0; i < n; ++i) {
        RValue_SetString(&args[1], keys[size_t(i)].c_str());
        RValue_SetReal(&args[2], i);
        add(r, 3, args);
    }
    for (auto _ : state) {
        double best = 1e30;
        for (int rep = 0; rep < Reps(); ++rep) {
            const double t0 = Cpu();
            RValue key;
            first(key, 1, &map);
            int visited = 0;
            // An undefined result marks the end of the walk. Each key is copied into the argument
            // slot before the call, so the routine writes its result to a different value from the
            // one it reads. That copy is inside the timed section.
            while (key.Kind() != VALUE_UNDEFINED) {
                ++visited;
                args[1] = key;
                next(key, 2, args);
            }
            best = std::min(best, Cpu() - t0);
            // A walk that stopped early or returned extra keys would give a misleading time, so
            // the count must match the number of keys added.
            if (visited != n) abort();
        }
        // Time for the whole walk, not per key: 1 ms here is 100 ns for each of the 10,000 keys.
        state.counters["walk_ms"] = best * 1e3;
    }
    destroy(r, 1, &map);
}

// ---- lists --------------------------------------------------------------------------------------

void BM_ListAdd(benchmark::State& state)
{
    Setup();
    const int n = 1000000;
    const Routine create("ds_list_create"), add("ds_list_add"), destroy("ds_list_destroy");
    for (auto _ : state) {
        double best = 1e30;
        for (int rep = 0; rep < Reps(); ++rep) {
            RValue list, r;
            // A new empty list for each repetition, so the cost of growing it to a million entries
            // is part of the figure.
            create(list, 0, nullptr);
            RValue args[2];
            args[0] = list;
            const double t0 = Cpu();
            for (int i = 0; i < n; ++i) {
                // The fields are written directly to keep the loop's own overhead small. This slot
                // only ever holds numbers here, so overwriting it drops no reference.
                args[1].val = i;
                args[1].kind = VALUE_REAL;
                add(r, 2, args);
            }
            best = std::min(best, Cpu() - t0);
            destroy(r, 1, &list);
        }
        state.counters["add_ns"] = best / n * 1e9;
    }
}

void BM_ListSort(benchmark::State& state)
{
    Setup();
    const int n = 100000;
    std::vector<double> data(static_cast<size_t>(n));
    // A linear congruential generator with a fixed seed; the unsigned arithmetic wraps by design.
    // The low 11 bits are dropped because they vary least in such a generator. Values are whole
    // numbers from 0 to 999999, so the input contains some duplicates.
    uint64_t s = 12345;
    for (double& x : data) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        x = double((s >> 11) % 1000000);
    }
    const Routine create("ds_list_create"), add("ds_list_add"), sort("ds_list_sort"), destroy("ds_list_destroy");
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_createtable(L, n, 0);
    for (int i = 0; i < n; ++i) {
        lua_pushnumber(L, data[size_t(i)]);
        lua_rawseti(L, -2, i + 1);
    }
    lua_setglobal(L, "data");
    // table.sort works in place, so the chunk copies data into a fresh table before starting its
    // clock. Without the copy, later repetitions would sort an already sorted table.
    luaL_loadstring(L, "local t = {}\nfor i = 1, #data do t[i] = data[i] end\nlocal t0 = os.clock()\ntable.sort(t)\n"
                       "return os.clock() - t0");
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        double ours = 1e30, theirs = 1e30;
        for (int rep = 0; rep < Reps(); ++rep) {
            RValue list, r;
            create(list, 0, nullptr);
            RValue args[2];
            args[0] = list;
            // Filled again for each repetition, outside the clock, for the same reason: the sort
            // changes the list itself.
            for (double x : data) {
                RValue_SetReal(&args[1], x);
                add(r, 2, args);
            }
            // The second argument asks for ascending order, which is also what table.sort does by
            // default.
            RValue_SetBool(&args[1], true);
            const double t0 = Cpu();
            sort(r, 2, args);
            ours = std::min(ours, Cpu() - t0);
            destroy(r, 1, &list);
            lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
            lua_pcall(L, 0, 1, 0);
            theirs = std::min(theirs, double(lua_tonumber(L, -1)));
            lua_pop(L, 1);
            lua_gc(L, LUA_GCCOLLECT);
        }
        state.counters["ours_ms"] = ours * 1e3;
        state.counters["lua54_ms"] = theirs * 1e3;
        state.counters["ratio_vs_lua"] = ours / theirs;
    }
    lua_close(L);
}

// ---- many containers ----------------------------------------------------------------------------

// N lists made with ds_list_create, each added to the one before and marked as a list (a chain N
// deep), then the head destroyed with ds_list_destroy, which takes the whole chain: ns per list for
// the creation (a free slot found from the pool's first-free mark) and for the destruction (the
// work list, not N nested calls).
void BM_ListChainCreateDestroy(benchmark::State& state)
{
    Setup();
    const int n = int(state.range(0));
    const Routine create("ds_list_create"), add("ds_list_add"), mark("ds_list_mark_as_list"),
        destroy("ds_list_destroy");
    for (auto _ : state) {
        double bestCreate = 1e30, bestDestroy = 1e30;
        for (int rep = 0; rep < Reps(); ++rep) {
            std::vector<RValue> lists(static_cast<size_t>(n));
            RValue r, args[2];
            double t0 = Cpu();
            for (int i = 0; i < n; ++i) create(lists[size_t(i)], 0, nullptr);
            bestCreate = std::min(bestCreate, Cpu() - t0);
            // Stops one short because the last list has no successor: with n = 3 it links 0 to 1
            // and 1 to 2. Linking is not timed.
            for (int i = 0; i + 1 < n; ++i) {
                args[0] = lists[size_t(i)];
                args[1] = lists[size_t(i) + 1];
                add(r, 2, args);
                // Position 0 is the entry just added, as each list was empty before and receives
                // exactly one.
                RValue_SetReal(&args[1], 0);
                mark(r, 2, args);
            }
            t0 = Cpu();
            destroy(r, 1, &lists[0]);
            bestDestroy = std::min(bestDestroy, Cpu() - t0);
            // Only the head was destroyed, so a count of zero shows that the whole chain went with
            // it. The check covers every list in the process, so a list left over from another
            // benchmark would also trip it.
            if (DS_CountListsInUse(nullptr, nullptr) != 0) abort();
        }
        state.counters["create_ns_per_list"] = bestCreate / n * 1e9;
        state.counters["destroy_ns_per_list"] = bestDestroy / n * 1e9;
    }
}

// ---- grids --------------------------------------------------------------------------------------

void BM_GridRegionSetAndSum(benchmark::State& state)
{
    Setup();
    const int w = 1000, h = 1000;
    const Routine create("ds_grid_create"), setRegion("ds_grid_set_region"), getSum("ds_grid_get_sum"),
        destroy("ds_grid_destroy");
    RValue size[2], grid, r;
    RValue_SetReal(&size[0], w);
    RValue_SetReal(&size[1], h);
    create(grid, 2, size);
    RValue args[6];
    args[0] = grid;
    RValue_SetReal(&args[1], 0);
    RValue_SetReal(&args[2], 0);
    // The region's corners are inclusive, so 0 to 999 in both directions covers all 1,000,000
    // cells.
    RValue_SetReal(&args[3], w - 1);
    RValue_SetReal(&args[4], h - 1);
    for (auto _ : state) {
        double bestSet = 1e30, bestSum = 1e30;
        for (int rep = 0; rep < Reps(); ++rep) {
            // A different value each time, so a sum left from the previous repetition cannot pass
            // the check below: the first expects 1,000,000, the second 2,000,000.
            RValue_SetReal(&args[5], rep + 1);
            double t0 = Cpu();
            setRegion(r, 6, args);
            bestSet = std::min(bestSet, Cpu() - t0);
            t0 = Cpu();
            // A count of 5 leaves out the fill value in the sixth slot; the region arguments are
            // shared with the set call.
            getSum(r, 5, args);
            bestSum = std::min(bestSum, Cpu() - t0);
            if (r.val != double(rep + 1) * w * h) abort();
        }
        state.counters["set_ns_per_cell"] = bestSet / (double(w) * h) * 1e9;
        state.counters["sum_ns_per_cell"] = bestSum / (double(w) * h) * 1e9;
    }
    destroy(r, 1, &grid);
}

} // namespace

// One iteration is enough because each body repeats its own measurement and keeps the best. The
// results are in the counters; the library's own time column also includes untimed preparation,
// checks and, where present, the Lua runs.
BENCHMARK(BM_MapAddFind)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapAddFindSized)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFindNextWalk)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAdd)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListSort)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRegionSetAndSum)->Iterations(1)->Unit(benchmark::kMillisecond);
// The two chain lengths, ten times apart, are there to be compared: per-list figures that stay
// close show that the cost does not grow with the count.
BENCHMARK(BM_ListChainCreateDestroy)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
