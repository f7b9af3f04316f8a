#include "game/scenarios/Scenarios.h"

#include <cstring>

#include "game/core/Contract.h"

namespace game {
namespace {

Variable v_event_type("event_type"), v_event_number("event_number");
constexpr double kDrawEvent = 8;

// The room column's `none` is the plain start.
constexpr const char* RoomName(const char* name)
{
    const char none[] = "none";
    for (int i = 0; i < 5; ++i)
        if (name[i] != none[i]) return name;
    return nullptr;
}

#define KZ_GAME_SCENARIO_ROW(name, room) {#name, RoomName(#room), &Scenario_##name},
const Scenario g_scenarios[] = {KZ_GAME_SCENARIOS(KZ_GAME_SCENARIO_ROW)};
#undef KZ_GAME_SCENARIO_ROW

}  // namespace

bool Scenario_InNormalDraw()
{
    return Real(GetBuiltinGlobal(v_event_type)) == kDrawEvent && Real(GetBuiltinGlobal(v_event_number)) == 0;
}

const Scenario* Scenario_List(int32_t* count)
{
    *count = int32_t(sizeof g_scenarios / sizeof g_scenarios[0]);
    return g_scenarios;
}

const Scenario* Scenario_Find(const char* name)
{
    for (const Scenario& s : g_scenarios)
        if (std::strcmp(s.name, name) == 0) return &s;
    return nullptr;
}

}  // namespace game
