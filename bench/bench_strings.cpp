// The string and struct built-ins beside Lua 5.4 on the same data, in this process:
//   - string_split of 1 MB (comma-separated words) beside a gmatch loop filling a table;
//   - string_replace_all over 1 MB beside string.gsub with a plain pattern;
//   - string() of 1,000,000 reals beside string.format("%.2f");
//   - 1,000,000 struct_set and 1,000,000 struct_get by name beside a table's string-key fields, and
//     the same loop calling a built-in that does nothing (the interpreter's floor per call).
// Both sides run interpreted: ours as byte-code scripts of a headless game the runner starts here
// (so each call is the call scripts make), Lua as a chunk. Each benchmark reports ours_s, lua54_s
// and ratio_vs_lua (the best of KZ_BENCH_REPS turns, default 5, each side in turn).
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "runner/code/ScriptRuntime.h"
#include "runner/function/Function_Method.h"
#include "runner/gc/GC.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/script/Script.h"
#include "runner/value/RValue.h"
#include "tools/datawin/GameJson.h"

namespace {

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

// 1 MB of words of 3 to 9 lower-case letters from a fixed sequence, joined by commas; "ab" occurs
// often enough for the replacement to have work.
const std::string& Text()
{
    static const std::string text = [] {
        std::string t;
        uint64_t s = 12345;
        auto next = [&s] {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            return uint32_t(s >> 33);
        };
        while (t.size() < (1u << 20)) {
            if (!t.empty()) t += ',';
            const uint32_t n = 3 + next() % 7;
            for (uint32_t i = 0; i < n; ++i) t += char('a' + next() % 6);
        }
        return t;
    }();
    return text;
}

// The scripts of our side. Each returns a number both sides must agree on.
const char* kGame = R"({"name": "bench_strings", "window": {"width": 64, "height": 64},
  "scripts": [
    {"name": "scr_split", "args": 1, "asm": [
      "push.s \",\"", "conv.s.v", "push.v arguments.argument0", "call.i string_split/2",
      "call.i array_length/1", "ret.v"]},
    {"name": "scr_replace", "args": 1, "asm": [
      "push.s \"xyz\"", "conv.s.v", "push.s \"ab\"", "conv.s.v", "push.v arguments.argument0",
      "call.i string_replace_all/3", "call.i string_length/1", "ret.v"]},
    {"name": "scr_reals", "args": 0, "asm": [
      "pushi.e 0", "conv.i.v", "pop.v.v local.i",
      "pushi.e 0", "conv.i.v", "pop.v.v local.n",
      "top:", "pushloc.v i", "push.d 0.25", "conv.d.v", "add.v.v", "call.i string/1",
      "call.i string_byte_length/1", "pushloc.v n", "add.v.v", "pop.v.v local.n",
      "pushloc.v i", "pushi.e 1", "add.i.v", "pop.v.v local.i",
      "pushloc.v i", "push.i 1000000", "conv.i.v", "set.v.v lt", "bt top",
      "pushloc.v n", "ret.v"]},
    {"name": "scr_fields", "args": 1, "asm": [
      "push.s \"score\"", "conv.s.v", "pop.v.v local.k",
      "pushi.e 0", "conv.i.v", "pop.v.v local.i",
      "pushi.e 0", "conv.i.v", "pop.v.v local.sum",
      "top:", "pushloc.v i", "pushloc.v k", "push.v arguments.argument0",
      "call.i struct_set/3", "popz.v",
      "pushloc.v k", "push.v arguments.argument0", "call.i struct_get/2",
      "pushloc.v sum", "add.v.v", "pop.v.v local.sum",
      "pushloc.v i", "pushi.e 1", "add.i.v", "pop.v.v local.i",
      "pushloc.v i", "push.i 1000000", "conv.i.v", "set.v.v lt", "bt top",
      "pushloc.v sum", "ret.v"]},
    {"name": "scr_floor", "args": 1, "asm": [
      "push.s \"score\"", "conv.s.v", "pop.v.v local.k",
      "pushi.e 0", "conv.i.v", "pop.v.v local.i",
      "pushi.e 0", "conv.i.v", "pop.v.v local.sum",
      "top:", "pushloc.v i", "pushloc.v k", "push.v arguments.argument0",
      "call.i is_struct/3", "popz.v",
      "pushloc.v k", "push.v arguments.argument0", "call.i is_struct/2",
      "pushloc.v sum", "add.v.v", "pop.v.v local.sum",
      "pushloc.v i", "pushi.e 1", "add.i.v", "pop.v.v local.i",
      "pushloc.v i", "push.i 1000000", "conv.i.v", "set.v.v lt", "bt top",
      "pushloc.v sum", "ret.v"]}
  ],
  "objects": [{"name": "obj_idle"}],
  "rooms": [{"name": "rm_idle", "instances": [{"object": "obj_idle", "x": 0, "y": 0}]}]})";

void StartGame()
{
    static bool started = false;
    if (started) return;
    started = true;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!kztools::GameJson_BuildDataWin(kGame, "/tmp", bytes, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        abort();
    }
    const std::string path = "/tmp/bench_strings_" + std::to_string(getpid()) + ".win";
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    std::vector<std::string> args = {"-game", path, "-headless"};
    Runner_ParseCommandLine(&args);
    if (getenv("KZ_BENCH_POOLS")) MemoryManager_EnablePools();
    Run_SetPacing(false);
    Runner_PreInit();
    Runner_Init();
    remove(path.c_str());
}

// Runs a script of the game with the arguments; the CPU seconds of the call.
double RunOurs(const char* script, std::vector<RValue> args, double expect)
{
    RValue method;
    Method_MakeFromIndex(&method, double(Script_FindByName(script)));
    RValue result;
    const double t0 = ThreadCpuSeconds();
    JS_CallMethod(nullptr, nullptr, &result, &method, int32_t(args.size()), args.data());
    const double t = ThreadCpuSeconds() - t0;
    if (result.Kind() != VALUE_REAL || result.val != expect) {
        fprintf(stderr, "%s gave %g, expected %g\n", script, result.Kind() == VALUE_REAL ? result.val : -1.0, expect);
        abort();
    }
    return t;
}

// The Lua side: `text` holds the same 1 MB; the chunk returns its result and its CPU time.
struct LuaChunk {
    lua_State* L = luaL_newstate();
    int ref = LUA_NOREF;
    explicit LuaChunk(const std::string& body)
    {
        luaL_openlibs(L);
        lua_pushlstring(L, Text().data(), Text().size());
        lua_setglobal(L, "text");
        const std::string chunk = "local t0 = os.clock()\n" + body + "\nreturn result, os.clock() - t0";
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK) {
            fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            abort();
        }
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~LuaChunk() { lua_close(L); }
    double Run(double expect)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_pcall(L, 0, 2, 0) != LUA_OK) {
            fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            abort();
        }
        const double result = lua_tonumber(L, -2), t = lua_tonumber(L, -1);
        lua_pop(L, 2);
        lua_gc(L, LUA_GCCOLLECT);
        if (result != expect) {
            fprintf(stderr, "lua gave %g, expected %g\n", result, expect);
            abort();
        }
        return t;
    }
};

void SideBySide(benchmark::State& state, const char* script, std::vector<RValue> args, const std::string& lua,
                double expect)
{
    StartGame();
    LuaChunk chunk(lua);
    for (auto _ : state) {
        double ours = 1e30, theirs = 1e30;
        for (int rep = 0; rep < Reps(); ++rep) {
            ours = std::min(ours, RunOurs(script, args, expect));
            GC_CollectAll();
            theirs = std::min(theirs, chunk.Run(expect));
        }
        state.counters["ours_s"] = ours;
        state.counters["lua54_s"] = theirs;
        state.counters["ratio_vs_lua"] = ours / theirs;
    }
}

RValue TextValue()
{
    RValue v;
    RValue_SetString(&v, Text().c_str());
    return v;
}

// The expected results, counted here apart from both sides.
double CommaPieces() { return double(std::count(Text().begin(), Text().end(), ',') + 1); }
double ReplacedLength()
{
    size_t n = 0;
    for (size_t at = Text().find("ab"); at != std::string::npos; at = Text().find("ab", at + 2)) ++n;
    return double(Text().size() + n); // "ab" -> "xyz" adds one byte
}
double RealTextBytes()
{
    double bytes = 0;
    char buf[64];
    for (int i = 0; i < 1000000; ++i) bytes += double(snprintf(buf, sizeof buf, "%.2f", i + 0.25));
    return bytes;
}

void BM_Split1MB(benchmark::State& state)
{
    SideBySide(state, "scr_split", {TextValue()},
               "local t = {}\nfor w in string.gmatch(text, '[^,]+') do t[#t + 1] = w end\nresult = #t", CommaPieces());
}

void BM_ReplaceAll1MB(benchmark::State& state)
{
    SideBySide(state, "scr_replace", {TextValue()}, "local r = string.gsub(text, 'ab', 'xyz')\nresult = #r",
               ReplacedLength());
}

void BM_StringOfReals(benchmark::State& state)
{
    SideBySide(state, "scr_reals", {},
               "local n = 0\nfor i = 0, 999999 do n = n + #string.format('%.2f', i + 0.25) end\nresult = n",
               RealTextBytes());
}

void BM_StructFieldsByName(benchmark::State& state)
{
    StartGame();
    RValue s;
    JS_NewObject(&s);
    GC_AddPermanentRoot(s.obj);
    SideBySide(state, "scr_fields", {s},
               "local o = {}\nlocal k = 'score'\nlocal sum = 0\n"
               "for i = 0, 999999 do o[k] = i; sum = sum + o[k] end\nresult = sum",
               499999500000.0);
    GC_RemovePermanentRoot(s.obj);
}

// The same loop calling a built-in that does nothing with its arguments (is_struct): the
// interpreter's own cost of the two calls, the floor under the figures above.
void BM_BuiltinCallFloor(benchmark::State& state)
{
    StartGame();
    RValue s;
    JS_NewObject(&s);
    GC_AddPermanentRoot(s.obj);
    SideBySide(state, "scr_floor", {s},
               "local o = {}\nlocal k = 'score'\nlocal sum = 0\n"
               "for i = 0, 999999 do o[k] = i; sum = sum + o[k] end\nresult = 1000000",
               1000000.0);
    GC_RemovePermanentRoot(s.obj);
}

} // namespace

BENCHMARK(BM_Split1MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplaceAll1MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StringOfReals)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StructFieldsByName)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuiltinCallFloor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
