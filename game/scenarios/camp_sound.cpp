// camp_sound: the camp as a run enters it. The set-up gives the run the progression the title screen
// would have loaded (the camp's test object sets its player up from it); a frame later, once the
// sound manager has run its first step in the first room as it does at every start, the run goes
// to the camp, where the manager fades in the camp's three music tracks and starts the placed
// sounds within the camera's range.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/presentation/Textures.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace camp_sound_scenario {

Builtin fn_room_goto("room_goto"), fn_call_later("call_later");
constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames
constexpr int kCampGroup = 2;

// The camp's texture groups load first, as the title screen's start button loads them.
RValue& GoToCamp(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    CallFn(nullptr, nullptr, &ram_grupo_load, {kCampGroup});
    Call(nullptr, nullptr, fn_room_goto, {int(rooms::rm_acampamento)});
    return result;
}

}  // namespace camp_sound_scenario

void Scenario_camp_sound()
{
    using namespace camp_sound_scenario;
    Scenario_GiveProgression();
    Call(nullptr, nullptr, fn_call_later, {2, kFramesUnit, Method(&GoToCamp)});
}

}  // namespace game
