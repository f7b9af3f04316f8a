// The content getters and the localised texts on the stand-in data file loaded in this process,
// through the compiled calls, with the runner's memory pools off inside the timed loop so that every
// allocation reaches the process heap and is counted ("allocations": the target is 0):
//   BM_WeaponDamageByTextId: conteudo_armas_get_atributos_dano("AR003", 3), the row found by the
//     id's digits. Target: 250 ns or less.
//   BM_WeaponDamageByNumber: the same cell with the row given as the number 3. Target: 80 ns or less.
//   BM_TextHit: txt("BENZ_GERAL_00_TITULO") in the selected language, a text the language file
//     holds. Target: 150 ns or less.
// Beside each, Lua 5.4 in this process over plain tables holding the same cells, each side timed on
// the thread's CPU clock, best of KZ_BENCH_REPS runs: the reference lookup tonumber((s:gsub("%D",
// ""))) and two table indexes (the row, then the level in the column's array), "lua_ns", against
// which ratio_vs_lua is taken (target: 2.0 or less); and for the number and the text the same
// lookup without the digits' extraction ("lua_same_ns": two indexes, row and level or language and
// id), which Lua answers from its tables alone while the game's calls go through its maps and arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "bench/BenchHeapCount.h"
#include "bench/BenchLua.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "runner/platform/MemoryManager.h"

namespace {

constexpr int kCalls = 10000;  // calls per timed run of each side
const char* const kText = "BENZ_GERAL_00_TITULO";

using benchgame::Self;

// kCalls calls of `fn` with the arguments, on the thread's CPU clock; *allocations gets the heap
// allocations they made (pools off), `result` the last call's result.
double TimeCalls(CompiledScriptFn fn, RValue** args, int argc, int64_t* allocations, RValue& result)
{
    fn(Self(), nullptr, result, argc, args);  // anything made on first use is made outside the timing
    MemoryManager_DisablePools();
    const int64_t before = g_heapAllocations;
    const double t0 = benchlua::ThreadCpuSeconds();
    for (int i = 0; i < kCalls; ++i) fn(Self(), nullptr, result, argc, args);
    const double t = benchlua::ThreadCpuSeconds() - t0;
    *allocations = g_heapAllocations - before;
    MemoryManager_EnablePools();
    return t;
}

// The Lua side: the same weapon cells and texts in plain tables.
const char* const kLuaSetUp = R"(
local rows = {}
for i = 0, 9 do rows[i] = {"AR00" .. i, "Peixeira", false, "", {10, 14, 18, 22, 26}} end
local texts = {EN = {}, PT = {}}
for i = 0, 99 do
  local id = string.format("BENZ_GERAL_%02d_TITULO", i)
  texts.EN[id] = "[EN] " .. id
  texts.PT[id] = "[PT] " .. id
end
local language = "PT"
)";
const char* const kLuaByText = R"(
local s, level, v = "AR003", 3
for i = 1, CALLS do v = rows[tonumber((s:gsub("%D", "")))][5][level] end
return v
)";
const char* const kLuaByNumber = R"(
local n, level, v = 3, 3
for i = 1, CALLS do v = rows[n][5][level] end
return v
)";
const char* const kLuaText = R"(
local id, v = "BENZ_GERAL_00_TITULO"
for i = 1, CALLS do v = texts[language][id] end
return v
)";

// Runs the game's side and the Lua programs, best of Reps() each, and reports the game's time per
// call; `same` is the like-for-like Lua lookup (null: the reference is it).
void Compare(benchmark::State& state, CompiledScriptFn fn, std::vector<game::Arg> args, const char* same,
             const game::Arg& expected)
{
    std::vector<RValue*> pointers;
    for (game::Arg& a : args) pointers.push_back(&a.v);
    const auto program = [](const char* body) {
        auto p = std::make_unique<benchlua::LuaProgram>(std::string(kLuaSetUp) + body);
        lua_pushinteger(p->State(), kCalls);
        lua_setglobal(p->State(), "CALLS");
        return p;
    };
    const auto reference = program(kLuaByText);
    const auto like = same ? program(same) : nullptr;
    double best = 1e9, bestLua = 1e9, bestSame = 1e9;
    int64_t allocations = 0;
    RValue result;
    for (auto _ : state) {
        for (int r = 0; r < benchlua::Reps(); ++r) {
            int64_t made = 0;
            best = std::min(best, TimeCalls(fn, pointers.data(), int(pointers.size()), &made, result));
            allocations = std::max(allocations, made);
            bestLua = std::min(bestLua, reference->Run());
            if (like) bestSame = std::min(bestSame, like->Run());
        }
        state.SetIterationTime(best / kCalls);
    }
    if (!game::Equal(result, expected.v)) state.SkipWithError("the call gave another value");
    state.counters["allocations"] = double(allocations);
    state.counters["lua_ns"] = bestLua / kCalls * 1e9;
    if (like) state.counters["lua_same_ns"] = bestSame / kCalls * 1e9;
    state.counters["ratio_vs_lua"] = best / bestLua;
}

void BM_WeaponDamageByTextId(benchmark::State& state)
{
    if (!benchgame::Start()) return state.SkipWithError("the game did not start");
    Compare(state, &game::conteudo_armas_get_atributos_dano, {"AR003", 3}, nullptr, 18);
}
BENCHMARK(BM_WeaponDamageByTextId)->UseManualTime()->Iterations(1)->Unit(benchmark::kNanosecond);

void BM_WeaponDamageByNumber(benchmark::State& state)
{
    if (!benchgame::Start()) return state.SkipWithError("the game did not start");
    Compare(state, &game::conteudo_armas_get_atributos_dano, {3, 3}, kLuaByNumber, 18);
}
BENCHMARK(BM_WeaponDamageByNumber)->UseManualTime()->Iterations(1)->Unit(benchmark::kNanosecond);

// A hit: the stand-in's language file holds every language's text of the id ("[PT] <id>" ...).
void BM_TextHit(benchmark::State& state)
{
    if (!benchgame::Start()) return state.SkipWithError("the game did not start");
    const RValue text = game::CallFn(Self(), nullptr, &game::txt, {kText});
    if (std::string(game::Text(text)).find(kText) != 5) return state.SkipWithError("the text is not in the language file");
    Compare(state, &game::txt, {kText}, kLuaText, text);
}
BENCHMARK(BM_TextHit)->UseManualTime()->Iterations(1)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
