// camp: the camp room as a run finds it: the progression a save would give, the camp's art loaded
// and, a frame after the sound manager's first step, the camp room; there the player's money shows on
// the HUD and the avatar stands by the faith-healer, whose name plate shows.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/RunFlow.h"
#include "game/presentation/Textures.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace camp_scenario {

Builtin fn_room_goto("room_goto"), fn_call_later("call_later");
Variable v_x("x"), v_y("y");
constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames
constexpr int kCampGroup = 2;

RValue& ByTheFaithHealer(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    const int32_t avatar = objects::obj_player_acampamento, benzedeira = objects::obj_benzedeira;
    SetOn(avatar, v_x, GetRealOn(benzedeira, v_x) + 150);
    SetOn(avatar, v_y, GetRealOn(benzedeira, v_y) - 100);
    return result;
}

RValue& GoToCamp(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    CallFn(nullptr, nullptr, &ram_grupo_load, {kCampGroup});
    Call(nullptr, nullptr, fn_room_goto, {int(rooms::rm_acampamento)});
    Call(nullptr, nullptr, fn_call_later, {2, kFramesUnit, Method(&ByTheFaithHealer)});
    return result;
}

}  // namespace camp_scenario

void Scenario_camp()
{
    using namespace camp_scenario;
    Scenario_GiveProgression();
    SetGlobal(reis, 1234);
    Call(nullptr, nullptr, fn_call_later, {2, kFramesUnit, Method(&GoToCamp)});
}

}  // namespace game
