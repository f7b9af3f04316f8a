// gunsmith and gunsmith_1k: the gunsmith's screen as the camp's gunsmith opens it for player 0,
// whose progression has the weapons AR000 to AR003 unlocked and a new game's starting weapons. A
// frame after the start the camp's and the cards' art load (in the size in use) and the run goes to
// the screen's room; gunsmith_1k first chooses the texture size 0 for this run (the half-size art,
// drawn at twice the scale).
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Saving.h"
#include "game/input/Comandos.h"
#include "game/presentation/Textures.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace gunsmith_scenario {

Builtin fn_room_goto("room_goto"), fn_call_later("call_later"), fn_array_create("array_create");
constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames
constexpr int kCardsGroup = 1, kCampGroup = 2;

RValue& GoToScreen(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    CallFn(nullptr, nullptr, &ram_grupo_load, {kCampGroup});
    // The cards' pictures and the pointing hand: loaded at start-up in the size then in use.
    CallFn(nullptr, nullptr, &ram_grupo_load, {kCardsGroup});
    SetGlobal(player_interacted, 0);
    Call(nullptr, nullptr, fn_room_goto, {int(rooms::rm_tela_armeira)});
    return result;
}

void SetUp(bool smallArt)
{
    Scenario_GiveProgression();
    // A new game's starting weapons: player 0's day form with the sharpened knife.
    SetGlobalAt(arma_inicial_animal, 0, "AR003");
    SetGlobalAt(arma_inicial_humano, 0, "AR000");
    RValue unlocked = Call(nullptr, nullptr, fn_array_create, {0});
    for (int weapon = 0; weapon < 4; ++weapon) SetElement(unlocked, weapon, weapon);
    SetGlobal(armeira_armas_desbloqueadas, unlocked);
    // Player 0 plays with the whole keyboard and the mouse.
    CallFn(nullptr, nullptr, &input_player_set, {0, 10});
    if (smallArt) CallFn(nullptr, nullptr, &ram_texture_size_set, {0, false});
    Call(nullptr, nullptr, fn_call_later, {1, kFramesUnit, Method(&GoToScreen)});
}

}  // namespace gunsmith_scenario

void Scenario_gunsmith() { gunsmith_scenario::SetUp(false); }
void Scenario_gunsmith_1k() { gunsmith_scenario::SetUp(true); }

}  // namespace game
