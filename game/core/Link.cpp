// The game's compiled-code link: the unit table in the data file's code order (KZ_GAME_UNITS), the
// step units' pass forms, and the reference tables of the contract.
#include "game/core/Game.h"

#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "runner/code/CodeLink.h"
#include "runner/code/CodePass.h"

namespace game {

void none(CInstance*, CInstance*) {}
RValue& none(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }

namespace {

// A unit's function as the link hands it over: null for a unit not built yet, so that its code
// entry runs nothing.
void* UnitFunction(CompiledEventFn fn) { return fn == static_cast<CompiledEventFn>(&none) ? nullptr : reinterpret_cast<void*>(fn); }
[[maybe_unused]] void* UnitFunction(CompiledScriptFn fn) { return fn == static_cast<CompiledScriptFn>(&none) ? nullptr : reinterpret_cast<void*>(fn); }

#define KZ_GAME_UNIT_FN_Object(fn) static_cast<CompiledEventFn>(&fn)
#define KZ_GAME_UNIT_FN_RoomCC(fn) static_cast<CompiledEventFn>(&fn)
#define KZ_GAME_UNIT_FN_Script(fn) static_cast<CompiledScriptFn>(&fn)
#define KZ_GAME_UNIT_FN_GlobalScript(fn) static_cast<CompiledScriptFn>(&fn)
#define KZ_GAME_UNIT_ENTRY(kind, owner, event, subtype, fn) \
    {KZ_GAME_UNIT_NAME(kind, owner, event, subtype), UnitFunction(KZ_GAME_UNIT_FN_##kind(fn)), nullptr},
CompiledFunctionEntry g_units[] = {KZ_GAME_UNITS(KZ_GAME_UNIT_ENTRY)};
#undef KZ_GAME_UNIT_ENTRY

// The step units' pass forms (the walk over an object's instances enters each once per run); a unit
// not built yet, and every unit that is no step event, has none.
template <CompiledEventFn Unit>
constexpr CompiledPassFn StepPass(bool isStep)
{
    return isStep && Unit != static_cast<CompiledEventFn>(&none) ? &Code_EventPass<Unit> : nullptr;
}
constexpr bool IsStep(const char* event) { return event[0] == 'S' && event[1] == 't' && event[2] == 'e' && event[3] == 'p' && !event[4]; }
#define KZ_GAME_UNIT_PASS_Object(event, fn) StepPass<static_cast<CompiledEventFn>(&fn)>(IsStep(#event)),
#define KZ_GAME_UNIT_PASS_RoomCC(event, fn) nullptr,
#define KZ_GAME_UNIT_PASS_Script(event, fn) nullptr,
#define KZ_GAME_UNIT_PASS_GlobalScript(event, fn) nullptr,
#define KZ_GAME_UNIT_PASS(kind, owner, event, subtype, fn) KZ_GAME_UNIT_PASS_##kind(event, fn)
CompiledPassFn g_unitPasses[] = {KZ_GAME_UNITS(KZ_GAME_UNIT_PASS)};
#undef KZ_GAME_UNIT_PASS

constexpr int32_t kUnitCount = int32_t(sizeof g_units / sizeof g_units[0]);

ScriptTraceFrame* g_traceHead = nullptr;

void CompiledCodeLink_Fill(CompiledCodeLink* link) { Contract_FillLink(link, g_units, kUnitCount, g_unitPasses, &g_traceHead); }

}  // namespace

void Game_RegisterLink() { CompiledCodeLink_Register(&CompiledCodeLink_Fill); }

int32_t Game_UnitCount() { return kUnitCount; }

UnitInfo Game_Unit(int32_t index)
{
    if (index < 0 || index >= kUnitCount) return {nullptr, false};
    return {g_units[index].name, g_units[index].function != nullptr};
}

}  // namespace game
