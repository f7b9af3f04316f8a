// The passive items' behaviour table: the switch-on and switch-off an item row names. Both edit the
// player's item changes in the items accumulator ([item, amount] records in the list of the item's
// slot, form and improved attribute) and refold the slot.
#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"

namespace game {

Global itens_funcoes("itens_funcoes");

namespace item_funcoes {

Global g_item_get_funcao("item_get_funcao");
Builtin b_show_debug_message("show_debug_message");
OwnVariable v_nome("nome"), v_player_n("player_n"), v_atributo_melhorado("atributo_melhorado");
OwnVariable v_periodo_do_dia("periodo_do_dia"), v_valor_da_melhoria("valor_da_melhoria");

namespace k {
const Const ligar{"LIGAR_ATRIBUTO"}, desligar{"DESLIGAR_ATRIBUTO"};
const Const ligando{"Ligando item '{0}' - que \xC3\xA9 um modificador de atributos!"};
const Const desligando{"Desligando item '{0}' - que \xC3\xA9 um modificador de atributos!"};
}  // namespace k

struct Item {
    RValue id, player, attribute, amount;
    int32_t form;
};

// The item's fields the switches read, and the console line naming it.
Item Read(CInstance* self, const RValue& item, const Const& line)
{
    const int32_t target = RValue_ToInt32(&item);
    Call(self, nullptr, b_show_debug_message, {line, GetOn(target, v_nome)});
    return {item, GetOn(target, v_player_n), GetOn(target, v_atributo_melhorado), GetOn(target, v_valor_da_melhoria),
            equipment::FormOf(GetOn(target, v_periodo_do_dia))};
}

// "LIGAR_ATRIBUTO": the item's change appended, the slot refolded.
RValue& Ligar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const Item it = Read(self, Param(argc, args, 0), k::ligando);
    const RValue list = equipment::ChangeList(self, attributes::itens, it.player, it.form, it.attribute);
    equipment::AppendChange(self, list, it.id, it.amount);
    CallFn(self, other, &itens_atributos_valor_final_update, {it.player});
    return result;
}

// "DESLIGAR_ATRIBUTO": every record equal to [item, amount] removed (so an item switched on twice
// loses both), the slot refolded even when there was nothing to remove.
RValue& Desligar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const Item it = Read(self, Param(argc, args, 0), k::desligando);
    const RValue lists = GetGlobal(*attributes::g_lists[attributes::itens]);
    const RValue& cell = CheckedElement(CheckedElement(CheckedElement(lists, RValue_ToInt32(&it.player)), it.form),
                                        RValue_ToInt32(&it.attribute));
    if (RValue_Kind(&cell) == VALUE_ARRAY) equipment::RemoveChange(self, other, cell, it.id, it.amount);
    CallFn(self, other, &itens_atributos_valor_final_update, {it.player});
    return result;
}

}  // namespace item_funcoes

using namespace item_funcoes;

RValue& item_get_funcao(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    result = equipment::Lookup(self, itens_funcoes, Param(argc, args, 0));
    return result;
}

RValue& global_scr_item_funcoes(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    equipment::NewTable(self, itens_funcoes, {{&k::ligar, &Ligar}, {&k::desligar, &Desligar}});
    BindGlobal(g_item_get_funcao, &item_get_funcao);
    return result;
}

}  // namespace game
