// blessing and blessing_1k: the faith-healer's screen as a run reaches it. The set-up gives the run
// its progression, 500 réis and a few blessing levels already bought (the day list's eighth blessing
// at its top level, its fourth at level 3, whose next step costs more than the money, the first
// general blessing at level 1); a frame later player 0 opens the screen as the faith-healer's
// action does. blessing_1k first chooses the texture size 0 for the run (the settings file keeps its
// value), and loads the interface's 1k pictures, so every picture of the screen is its 1k variant at
// twice the scale. Player 0 plays on the keyboard, the pads and the mouse.
#include "game/camp/Blessings.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/input/Comandos.h"
#include "game/presentation/Textures.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace blessing_scenario {

Builtin fn_call_later("call_later"), fn_room_goto("room_goto");
const Const pe000{"PE000"}, dia{"Dia"};

constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames
constexpr int kHudGroup = 1;    // the interface's pictures, the screen's among them

RValue& OpenScreen(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    SetGlobal(player_interacted, 0);
    Call(nullptr, nullptr, fn_room_goto, {int(rooms::rm_tela_benzedeira)});
    return result;
}

void SetUp(bool smallArt)
{
    Scenario_GiveProgression();
    if (smallArt) {
        CallFn(nullptr, nullptr, &ram_texture_size_set, {0, false});
        CallFn(nullptr, nullptr, &ram_grupo_load, {kHudGroup});
    }
    SetGlobal(reis, 500);
    CallFn(nullptr, nullptr, &input_player_set, {0, 10});  // player 0 on the keyboard, the pads and the mouse
    CallFn(nullptr, nullptr, &benzedeira_set_level_atributo_personagem, {pe000, 8, dia, 2, false});
    CallFn(nullptr, nullptr, &benzedeira_set_level_atributo_personagem, {pe000, 4, dia, 3, false});
    CallFn(nullptr, nullptr, &benzedeira_set_level_atributo_geral, {0, 1, false});
    Call(nullptr, nullptr, fn_call_later, {1, kFramesUnit, Method(&OpenScreen)});
}

}  // namespace blessing_scenario

void Scenario_blessing() { blessing_scenario::SetUp(false); }
void Scenario_blessing_1k() { blessing_scenario::SetUp(true); }

}  // namespace game
