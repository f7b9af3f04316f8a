// Equipping a modifier card: a new obj_modificador for a player and a period with the modifier's row
// copied onto it, its start and turn-change functions run, and its id in the backpack's good (kind
// 1) or bad (kind -1) modifier list; a modifier of another kind is in neither.
#include "game/attributes/Equipment.h"
#include "game/battle/Players.h"
#include "game/content/Content.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"

namespace game {
namespace modificador_equipar_file {

Global g_modificador_equipar("modificador_equipar");
Builtin b_instance_create_depth("instance_create_depth");
OwnVariable v_periodo_do_dia("periodo_do_dia"), v_player_instance("player_instance"), v_player_n("player_n");
OwnVariable v_personagem_id("personagem_id");
OwnVariable v_funcao_inicial("funcao_inicial"), v_funcao_troca_turno("funcao_troca_turno");
OwnVariable v_funcao_update("funcao_update"), v_funcao_final("funcao_final");

constexpr double kNoone = -4;

// The modifier's fields copied from its row, in the order they are set.
equipment::Copied g_fields[] = {
    {OwnVariable("modificador_id"), &conteudo_modificadores_get_id},
    {OwnVariable("nome"), &conteudo_modificadores_get_nome},
    {OwnVariable("tipo"), &conteudo_modificadores_get_efeito_tipo},
    {OwnVariable("valor_numerico_a"), &conteudo_modificadores_get_efeito_valor_numerico_a},
    {OwnVariable("valor_numerico_b"), &conteudo_modificadores_get_efeito_valor_numerico_b},
    {OwnVariable("valor_numerico_c"), &conteudo_modificadores_get_efeito_valor_numerico_c},
    {OwnVariable("valor_string_a"), &conteudo_modificadores_get_efeito_valor_string_a},
    {OwnVariable("valor_string_b"), &conteudo_modificadores_get_efeito_valor_string_b},
    {OwnVariable("valor_string_c"), &conteudo_modificadores_get_efeito_valor_string_c},
    {OwnVariable("raridade"), &conteudo_modificadores_get_class_raridade},
    {OwnVariable("spr_carta"), &conteudo_modificadores_get_sprite_carta},
    {OwnVariable("spr_planejamento"), &conteudo_modificadores_get_sprite_para_planejamento},
};

}  // namespace modificador_equipar_file

using namespace modificador_equipar_file;

// modificador_equipar(id, periodo, player, forcar): the new instance, or noone when the kind's list
// has no free slot and the equip is not forced (nothing is made or run then). The start and
// turn-change functions run while the end function is still the Create event's default.
RValue& modificador_equipar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& periodo = Param(argc, args, 1);
    const RValue& player = Param(argc, args, 2);
    const RValue& forcar = Param(argc, args, 3);
    const bool forced = RValue_Kind(&forcar) != VALUE_UNDEFINED && RValue_ToBool(&forcar);
    const RValue row = equipment::RowOf(self, Param(argc, args, 0));
    const double kind = Real(CallFn(self, other, &conteudo_modificadores_get_efeito_tipo, {row}));
    if (!forced && ((kind == 1 && Real(CallFn(self, other, &mochila_get_n_mod_bons_slots, {player})) <= 0) ||
                    (kind == -1 && Real(CallFn(self, other, &mochila_get_n_mod_ruins_slots, {player})) <= 0))) {
        RValue_SetReal(&result, kNoone);
        return result;
    }

    const RValue modifier = Call(self, other, b_instance_create_depth, {0, 0, 0, int(objects::obj_modificador)});
    const int32_t target = RValue_ToInt32(&modifier);
    SetOn(target, v_periodo_do_dia, periodo);
    const RValue character = CallFn(self, other, &player_get_instancia, {player, periodo});
    SetOn(target, v_player_instance, character);
    SetOn(target, v_player_n, player);
    SetOn(target, v_personagem_id, GetOn(RValue_ToInt32(&character), v_personagem_id));
    equipment::CopyRow(self, target, row, g_fields);

    const RValue inicial = CallFn(self, other, &conteudo_modificadores_get_funcao_inicial, {row});
    SetOn(target, v_funcao_inicial, inicial);
    equipment::CallRequiredBehaviour(self, inicial, modifier);
    const RValue troca = CallFn(self, other, &conteudo_modificadores_get_funcao_troca_turno, {row});
    SetOn(target, v_funcao_troca_turno, troca);
    equipment::CallRequiredBehaviour(self, troca, modifier);
    SetOn(target, v_funcao_update, CallFn(self, other, &conteudo_modificadores_get_funcao_update, {row}));
    SetOn(target, v_funcao_final, CallFn(self, other, &conteudo_modificadores_get_funcao_final, {row}));

    const Global* list = kind == 1 ? &mochila_equipados_mod_bons : kind == -1 ? &mochila_equipados_mod_ruins : nullptr;
    if (list) equipment::Append(self, *list, player, equipment::FormOf(periodo), modifier);
    result = modifier;
    return result;
}

RValue& global_scr_modificador_equipar(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(g_modificador_equipar, &modificador_equipar);
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
