// loadout: the planning screen's loadout view as a run reaches it after its first battle turn. The
// set-up gives the run its progression and the general blessings 4 and 5 at level 1 (one reroll
// and one ban at most), sets turn 1 (past the first planning's tutorial), equips the day form with
// four weapons (the second at level 2), seven items and a good and a bad modifier and the night form
// with two weapons, then a frame later enters the planning room. Player 0 plays on the keyboard, the pads
// and the mouse; the picture test's recording opens the day banner with the pointer.
#include "game/attributes/Equipment.h"
#include "game/battle/Weapons.h"
#include "game/camp/Blessings.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/input/Comandos.h"
#include "game/scenarios/Scenarios.h"

namespace game {
namespace loadout_scenario {

Builtin fn_call_later("call_later"), fn_room_goto("room_goto");
OwnVariable v_nivel("nivel");
const Const dia{"Dia"}, noite{"Noite"}, ar000{"AR000"}, ar001{"AR001"}, ar002{"AR002"}, ar003{"AR003"};
const Const items[] = {Const{"IT000"}, Const{"IT001"}, Const{"IT002"}, Const{"IT003"}, Const{"IT004"}, Const{"IT005"}, Const{"IT006"}};
const Const good{"MO000"}, bad{"MO010"};

constexpr int kFramesUnit = 1;  // call_later's units: 0 seconds, 1 frames

RValue& EnterPlanning(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    Call(nullptr, nullptr, fn_room_goto, {int(rooms::rm_planejamento)});
    return result;
}

}  // namespace loadout_scenario

void Scenario_loadout()
{
    using namespace loadout_scenario;
    Scenario_GiveProgression();
    SetGlobal(player_interacted, 0);
    SetGlobal(linha_do_tempo_turno_atual, 1);
    CallFn(nullptr, nullptr, &input_player_set, {0, 10});
    for (int blessing : {4, 5}) CallFn(nullptr, nullptr, &benzedeira_set_level_atributo_geral, {blessing, 1, false});
    const Const* day[] = {&ar001, &ar000, &ar002, &ar003};
    for (int i = 0; i < 4; ++i) {
        const RValue weapon = CallFn(nullptr, nullptr, &arma_equipar, {*day[i], dia, 0, true});
        if (i == 1) SetOn(int32_t(Real(weapon)), v_nivel, 2);
    }
    for (const Const& item : items) CallFn(nullptr, nullptr, &item_equipar, {item, dia, 0, true});
    for (const Const* modifier : {&good, &bad}) CallFn(nullptr, nullptr, &modificador_equipar, {*modifier, dia, 0, true});
    for (const Const* w : {&ar000, &ar001}) CallFn(nullptr, nullptr, &arma_equipar, {*w, noite, 0, true});
    Call(nullptr, nullptr, fn_call_later, {1, kFramesUnit, Method(&EnterPlanning)});
}

}  // namespace game
