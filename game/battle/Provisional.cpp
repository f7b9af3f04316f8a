// PROVISIONAL: these stand in for the battle actors until that area lands; each does the least its
// callers need. The instances are plain obj_player_peleja instances at the view's centre, without
// the character's attributes.
#include "game/battle/Provisional.h"

#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"

namespace game {
namespace {

Global instance_players("instance_players"), g_player_get_instancia("player_get_instancia");
Global g_player_criar_instancia("player_criar_instancia"), g_player_personagem_jogavel_definir("player_personagem_jogavel_definir");
Builtin b_array_create("array_create"), b_is_array("is_array"), b_array_length("array_length"), b_instance_create_layer("instance_create_layer");
Variable v_room_width("room_width"), v_room_height("room_height"), v_player_n("player_n"), v_periodo("periodo_do_dia");
Variable v_virar_piao("virar_piao"), v_piao_inst("piao_inst"), v_personagem_id("personagem_id");
Variable v_x_visual("x_visual"), v_y_visual("y_visual");
constexpr int kNoone = -4;

namespace k {
const Const noite{"Noite"}, player{"Player"};
}

int FormIndex(const RValue& form) { return Equal(form, k::noite) ? 1 : 0; }

// instance_players[slot], made a pair of noone when the slot has none yet.
RValue Slot(CInstance* self, CInstance* other, int32_t slot)
{
    if (Call(self, other, b_is_array, {GetGlobal(instance_players)}).val < 0.5)
        SetGlobal(instance_players, Call(self, other, b_array_create, {0}));
    RValue pair = GetGlobalAt(instance_players, slot);
    if (Call(self, other, b_is_array, {pair}).val < 0.5) {
        pair = Call(self, other, b_array_create, {2, kNoone});
        SetGlobalAt(instance_players, slot, pair);
    }
    return pair;
}

}  // namespace

// A slot no instance was made for (or a run that made none yet) answers noone.
RValue& player_get_instancia(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const int32_t slot = int32_t(Real(Param(argc, args, 0)));
    RValue_SetReal(&result, kNoone);
    const RValue players = GetGlobal(instance_players);
    if (slot < 0 || Call(self, other, b_is_array, {players}).val < 0.5) return result;
    if (slot >= int32_t(Call(self, other, b_array_length, {players}).val)) return result;
    const RValue pair = ElementOf(players, slot);
    if (Call(self, other, b_is_array, {pair}).val < 0.5) return result;
    const RValue inst = ElementOf(pair, FormIndex(Param(argc, args, 1)));
    if (RValue_Kind(&inst) != VALUE_UNDEFINED) result = inst;
    return result;
}

RValue& player_criar_instancia(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const int32_t slot = int32_t(Real(Param(argc, args, 0)));
    const RValue& period = Param(argc, args, 1);
    RValue pair = Slot(self, other, slot);
    result = Call(self, other, b_instance_create_layer,
                  {GetReal(self, v_room_width) / 2, GetReal(self, v_room_height) / 2, k::player, int(objects::obj_player_peleja)});
    const int32_t id = int32_t(Real(result));
    SetOn(id, v_player_n, slot);
    SetOn(id, v_periodo, period);
    SetOn(id, v_virar_piao, false);
    SetOn(id, v_piao_inst, kNoone);
    SetOn(id, v_x_visual, RValue());  // no drawn offset: the camera follows x and y
    SetOn(id, v_y_visual, RValue());
    SetOn(id, v_personagem_id, ElementOf(GetGlobal(personagem_jogador), slot));
    SetElement(pair, FormIndex(period), result);
    return result;
}

RValue& player_personagem_jogavel_definir(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    SetGlobalAt(personagem_jogador, int32_t(Real(Param(argc, args, 0))), Param(argc, args, 1));
    CallFn(self, other, &save_game, {GetGlobal(saving_atual)});
    return result;
}

// The scripts' global bindings, which the camera and the run flow call through.
RValue& global_scr_player(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(g_player_get_instancia, &player_get_instancia);
    BindGlobal(g_player_criar_instancia, &player_criar_instancia);
    BindGlobal(g_player_personagem_jogavel_definir, &player_personagem_jogavel_definir);
    return result;
}

}  // namespace game
