// Equipping a passive item card: a new obj_item_passivo for a player and a form with the item's row
// copied onto it, its effect switched on, its id in the backpack; and the count of a player's
// equipped pieces (items and weapons in the room) that carry a class.
#include "game/attributes/Equipment.h"
#include "game/battle/Players.h"
#include "game/content/Content.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"

namespace game {
namespace item_equipar_file {

Global g_item_equipar("item_equipar"), g_item_get_numero_itens_com_classe("item_get_numero_itens_com_classe");
Builtin b_instance_create_depth("instance_create_depth"), b_array_contains("array_contains");
Builtin b_show_debug_message("show_debug_message"), b_string("string");
Variable v_depth("depth");
OwnVariable v_periodo_do_dia("periodo_do_dia"), v_player_instance("player_instance"), v_personagem_id("personagem_id");
OwnVariable v_player_n("player_n"), v_nome("nome"), v_class("class");
OwnVariable v_funcao_ligar("funcao_ligar"), v_funcao_desligar("funcao_desligar");

namespace k {
const Const classe_do_item{"Classe do item {0}: {1}"};
}

constexpr double kNoone = -4;

// The item's fields copied from its row, in the order they are set.
equipment::Copied g_fields[] = {
    {OwnVariable("item_id"), &conteudo_itens_get_id},
    {OwnVariable("nome"), &conteudo_itens_get_nome},
    {OwnVariable("atributo_melhorado"), &conteudo_itens_get_atributo_melhorado},
    {OwnVariable("valor_da_melhoria"), &conteudo_itens_get_valor_da_melhoria},
    {OwnVariable("relacao_carta_id"), &conteudo_itens_get_relacao_carta_id},
    {OwnVariable("class_raridade"), &conteudo_itens_get_class_raridade},
    {OwnVariable("class"), &conteudo_itens_get_class},
    {OwnVariable("spr_carta"), &conteudo_itens_get_sprite_carta},
    {OwnVariable("spr_planejamento"), &conteudo_itens_get_sprite_planejamento},
};

// Whether a piece's class list holds the class and the piece is the player's.
bool Carries(CInstance* s, const RValue& classe, const RValue& player)
{
    const RValue classes = Get(s, v_class);
    return RValue_Kind(&classes) == VALUE_ARRAY && CallReal(s, nullptr, b_array_contains, {classes, classe}) > 0.5 &&
           Equal(Get(s, v_player_n), player);
}

}  // namespace item_equipar_file

using namespace item_equipar_file;

// item_equipar(item_id, periodo_do_dia, player_n, forcar): the new instance, or noone when the
// player has no free item slot and the equip is not forced (nothing is made then).
RValue& item_equipar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& periodo = Param(argc, args, 1);
    const RValue& player = Param(argc, args, 2);
    const RValue& forcar = Param(argc, args, 3);
    const bool forced = RValue_Kind(&forcar) != VALUE_UNDEFINED && RValue_ToBool(&forcar);
    if (!forced && Real(CallFn(self, other, &mochila_get_n_itens_slots, {player})) <= 0) {
        RValue_SetReal(&result, kNoone);
        return result;
    }
    const RValue row = equipment::RowOf(self, Param(argc, args, 0));

    const double depth = self ? GetReal(self, v_depth) : 0;
    const RValue item = Call(self, other, b_instance_create_depth, {0, 0, depth, int(objects::obj_item_passivo)});
    const int32_t target = RValue_ToInt32(&item);
    const int32_t form = equipment::FormOf(periodo);
    SetOn(target, v_periodo_do_dia, periodo);
    const RValue character = ElementOf(CheckedElement(GetGlobal(instance_players), RValue_ToInt32(&player)), form);
    SetOn(target, v_player_instance, character);
    SetOn(target, v_personagem_id, GetOn(RValue_ToInt32(&character), v_personagem_id));
    SetOn(target, v_player_n, player);
    equipment::CopyRow(self, target, row, g_fields);

    const RValue ligar = CallFn(self, other, &conteudo_itens_get_funcao_ligar, {row});
    SetOn(target, v_funcao_ligar, ligar);
    equipment::CallBehaviour(self, ligar, item);
    SetOn(target, v_funcao_desligar, CallFn(self, other, &conteudo_itens_get_funcao_desligar, {row}));

    equipment::Append(self, mochila_equipados_itens, player, form, item);
    Call(self, other, b_show_debug_message, {k::classe_do_item, GetOn(target, v_nome), Call(self, other, b_string, {GetOn(target, v_class)})});
    result = item;
    return result;
}

// The player's items and weapons in the room whose class list holds the class, in both forms.
RValue& item_get_numero_itens_com_classe(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& player = Param(argc, args, 0);
    const RValue& classe = Param(argc, args, 1);
    int32_t count = 0;
    for (int object : {int(objects::obj_item_passivo), int(objects::obj_arma)})
        With(self, other, object, [&](CInstance* s, CInstance*) { count += Carries(s, classe, player); });
    RValue_SetReal(&result, count);
    return result;
}

RValue& global_scr_item_equipar(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(g_item_equipar, &item_equipar);
    BindGlobal(g_item_get_numero_itens_com_classe, &item_get_numero_itens_com_classe);
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
