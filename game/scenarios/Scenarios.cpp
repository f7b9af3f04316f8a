#include "game/scenarios/Scenarios.h"

#include <cstring>

#include "game/core/Contract.h"
#include "game/core/GameIds.h"

namespace game {
namespace {

Variable v_event_type("event_type"), v_event_number("event_number");
Builtin b_instance_destroy("instance_destroy"), b_video_close("video_close");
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

// The boot video's loader would take the game to the cutscene room once the video starts: a scenario
// that stays in its room ends the boot there, loader and video both.
void Scenario_StopBoot()
{
    Call(nullptr, nullptr, b_instance_destroy, {int(objects::obj_cutscene_load)});
    Call(nullptr, nullptr, b_video_close);
}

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
