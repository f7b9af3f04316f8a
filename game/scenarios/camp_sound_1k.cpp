// camp_sound_1k: the camp, switched to the 1k art while it is open. The set-up gives the run its
// progression; a frame later it goes to the camp the way the title screen's start button does (the
// camp's texture groups load, the title screen's are freed, the load screen goes up, the room
// changes). Two frames after that, in the camp, it chooses the texture size 0 for this run only
// (the settings file keeps its value) and loads the camp's groups of that size beside the 2k ones,
// which the camp's objects still show; the camp's layer controller then switches the ground layer's
// sprites to their "_1k" variants at twice their scale, so they cover the same places.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/presentation/Textures.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace camp_sound_1k_scenario {

Builtin fn_call_later("call_later"), fn_room_goto("room_goto");

constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames
constexpr int kTitleGroup = 0, kCampGroup = 2;

RValue& ToSmallArt(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    CallFn(nullptr, nullptr, &ram_texture_size_set, {0, false});
    CallFn(nullptr, nullptr, &ram_grupo_load, {kCampGroup});
    return result;
}

RValue& GoToCamp(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    CallFn(nullptr, nullptr, &ram_grupo_load, {kCampGroup});
    CallFn(nullptr, nullptr, &ram_grupo_unload, {kTitleGroup});
    CallFn(nullptr, nullptr, &ram_load_screen__temp);
    Call(nullptr, nullptr, fn_room_goto, {int(rooms::rm_acampamento)});
    Call(nullptr, nullptr, fn_call_later, {2, kFramesUnit, Method(&ToSmallArt)});
    return result;
}

}  // namespace camp_sound_1k_scenario

void Scenario_camp_sound_1k()
{
    using namespace camp_sound_1k_scenario;
    Scenario_GiveProgression();
    Call(nullptr, nullptr, fn_call_later, {1, kFramesUnit, Method(&GoToCamp)});
}

}  // namespace game
