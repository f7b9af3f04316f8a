// The run flow: camp -> battle -> planning -> battle ... -> camp. The battle room is persistent only
// while a planning phase is open, so the battle is found as it was left on return; the time line
// moves one turn on when the planning controller arrives back in it.
#include "game/battle/Players.h"
#include "game/core/Contract.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/presentation/Textures.h"

namespace game {

Global reis("reis");

namespace run_flow {

Global g_multiplayer_n_jogadores("multiplayer_n_jogadores");
#define KZ_GAME_GLOBAL_OF(fn) Global g_##fn(#fn);
KZ_GAME_RUN_FLOW(KZ_GAME_GLOBAL_OF)
#undef KZ_GAME_GLOBAL_OF
Builtin b_room_set_persistent("room_set_persistent"), b_room_goto("room_goto"), b_random_range("random_range");
Builtin b_instance_destroy("instance_destroy"), b_floor("floor");
Variable v_room_persistent("room_persistent"), v_speed("speed");

namespace k {
const Const dia{"Dia"}, noite{"Noite"};
}

constexpr int kGroupCamp = 2, kGroupBattle = 3, kGroupMap0 = 4, kNoone = -4;

// -1 and a missing or undefined argument keep the global. "Is -1" is the script's comparison: a
// text is no number, so it is set as it is (and no conversion of it is reported).
void SetUnlessKept(const Global& global, const RValue& value)
{
    static const Arg kept(-1);
    if (RValue_Kind(&value) == VALUE_UNDEFINED || Equal(value, kept.v)) return;
    SetGlobal(global, value);
}

void Save(CInstance* self, CInstance* other) { CallFn(self, other, &save_game, {GetGlobal(saving_atual), RValue()}); }

void ForEachForm(CInstance* self, CInstance* other, int32_t slots, void (*fn)(CInstance*, CInstance*, const RValue&))
{
    for (int32_t slot = 0; slot < slots; ++slot)
        for (const Const* form : {&k::dia, &k::noite}) fn(self, other, CallFn(self, other, &player_get_instancia, {slot, *form}));
}

}  // namespace run_flow

using namespace run_flow;

RValue& peleja_start(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    SetUnlessKept(mapa_atual, Param(argc, args, 0));
    SetUnlessKept(dificuldade_atual, Param(argc, args, 1));
    CallFn(self, other, &ram_grupo_load, {kGroupBattle});
    static const Arg caatinga(0);
    if (Equal(GetGlobal(mapa_atual), caatinga.v)) CallFn(self, other, &ram_grupo_load, {kGroupMap0});
    Call(self, other, b_room_set_persistent, {int(rooms::rm_peleja), false});
    Call(self, other, b_room_goto, {int(rooms::rm_peleja)});
    return result;
}

// The end of a period: saves progression, freezes the battle room and opens planning. The end of
// the last turn has no turn to plan for: the battle ends there as a defeat does, paying the turns
// reached.
RValue& planejamento_start(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (GetGlobalReal(linha_do_tempo_turno_atual) >= kTurns - 1) return peleja_end(self, other, result, 0, nullptr);
    Save(self, other);
    SetGlobal(in_planejamento, true);
    SetGlobal(player_interacted, 0);
    Set(self, v_room_persistent, true);
    ForEachForm(self, other, ScriptIndex(Real(GetGlobal(g_multiplayer_n_jogadores))), [](CInstance*, CInstance*, const RValue& form) {
        if (Real(form) != kNoone) SetOn(int32_t(Real(form)), v_speed, 0);
    });
    Call(self, other, b_room_goto, {int(rooms::rm_planejamento)});
    return result;
}

RValue& planejamento_end(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(in_planejamento, false);
    Call(self, other, b_room_goto, {int(rooms::rm_peleja)});
    return result;
}

RValue& peleja_end(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    const double reward = CallReal(self, other, b_floor,
                                   {GetGlobalReal(linha_do_tempo_turno_atual) * CallReal(self, other, b_random_range, {105, 150})});
    SetGlobal(reis, Real(GetGlobal(reis)) + reward);
    Save(self, other);
    // The battle room itself, not its definition: a room kept by a planning phase (room_persistent
    // set in it) stays kept when left unless its own flag is cleared, and the next battle would find
    // it as this one left it instead of starting in a fresh room.
    Set(self, v_room_persistent, false);
    ForEachForm(self, other, 4, [](CInstance* s, CInstance* o, const RValue& form) { Call(s, o, b_instance_destroy, {form}); });
    for (int object : {int(objects::obj_arma), int(objects::obj_item_passivo), int(objects::obj_modificador), int(objects::obj_efeito_temp)})
        Call(self, other, b_instance_destroy, {object});
    CallFn(self, other, &ram_grupo_load, {kGroupCamp});
    CallFn(self, other, &ram_load_screen__temp);
    CallFn(self, other, &ram_grupo_unload, {kGroupMap0});
    Call(self, other, b_room_goto, {int(rooms::rm_acampamento)});
    return result;
}

RValue& global_scr_peleja(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(g_peleja_start, &peleja_start);
    BindGlobal(g_peleja_end, &peleja_end);
    return result;
}

RValue& global_scr_planejamento(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(g_planejamento_start, &planejamento_start);
    BindGlobal(g_planejamento_end, &planejamento_end);
    return result;
}

}  // namespace game
