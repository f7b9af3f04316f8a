// What a player carries into a battle besides the character: the backpack of equipped cards
// (weapons, passive items, good and bad modifiers, per player slot and form), the passive items and
// modifiers with their behaviour tables and equipping, and the temporary effects with their
// activation, their per-player lists of active effects and their behaviour table.
//
// Each behaviour table is a ds_map from a behaviour name (exact, case-sensitive) to a function
// value. A lookup gives undefined for a name it does not hold and says so once per name; code that
// would call such a value calls nothing, as "IGNORE" does.
//
// Lists by slot and form: [player 0..3][form], form 0 for the period "Dia" and 1 for any other.
#pragma once

#include <initializer_list>
#include <utility>

#include "game/core/Contract.h"
#include "runner/value/ValueConvert.h"

// scr_mochila, in the order its global script binds them.
#define KZ_GAME_MOCHILA(F)                                                                          \
    F(mochila_limpar_equipados) F(mochila_get_n_armas_equipados) F(mochila_get_n_itens_equipados)   \
    F(mochila_get_n_mod_bons_equipados) F(mochila_get_n_mod_ruins_equipados)                        \
    F(mochila_get_n_armas_slots) F(mochila_get_n_itens_slots) F(mochila_get_n_mod_bons_slots)       \
    F(mochila_get_n_mod_ruins_slots)
// scr_item_funcoes and scr_item_equipar.
#define KZ_GAME_ITENS(F) F(item_get_funcao) F(item_equipar) F(item_get_numero_itens_com_classe)
// scr_modificador_funcoes and scr_modificador_equipar.
#define KZ_GAME_MODIFICADORES(F) F(modificador_get_funcao) F(modificador_equipar)
// scr_efeitos_temp_ativar and scr_efeitos_temp_funcoes.
#define KZ_GAME_EFEITOS_TEMP(F) F(efeito_temp_ativar) F(efeito_temp_limpar_todos) F(efeito_temp_get_funcao)

namespace game {

// The backpack: ids of equipped instances, [player][form] lists in equip order.
extern Global mochila_equipados_armas, mochila_equipados_itens, mochila_equipados_mod_bons, mochila_equipados_mod_ruins;
// The active temporary effects, [player][form] lists of effect instances in activation order: type 1
// in the good lists, any other type in the bad ones.
extern Global efeitos_temp_ativos_bons, efeitos_temp_ativos_ruins;
// The behaviour tables.
extern Global itens_funcoes, modificadores_funcoes, efeitos_temp_funcoes;

namespace equipment {
// 0 for the period "Dia", 1 for any other value.
int32_t FormOf(const RValue& period);
// Calls a stored behaviour with self the instance `target` and one argument, the instance's id:
// nothing when the value is not a function (an unknown name's undefined).
void CallBehaviour(CInstance* caller, const RValue& behaviour, const RValue& target);
// The same call for a behaviour the caller relies on (a modifier's functions): a value that is not
// a function reports the runtime's "argument is not a method, unable to call", so a row naming a
// function the table does not hold stops with that error instead of leaving the piece inert.
void CallRequiredBehaviour(CInstance* caller, const RValue& behaviour, const RValue& target);
// A content row id as the equip scripts take it: a text (an id such as "IT003") becomes the number
// its digits spell; anything else is kept.
RValue RowOf(CInstance* self, const RValue& id);
// A field of an equipment instance and the content getter it is copied from, for one row.
struct Copied {
    OwnVariable field;
    CompiledScriptFn getter;
};
template <size_t N>
void CopyRow(CInstance* self, int32_t target, const RValue& row, Copied (&fields)[N])
{
    for (const Copied& c : fields) SetOn(target, c.field, CallFn(self, nullptr, c.getter, {row}));
}
// Appends an instance to list [player][form] of one of the [player][form] list globals.
void Append(CInstance* self, const Global& lists, const RValue& player, int32_t form, const RValue& instance);
// A behaviour table's start-up: a new ds_map in `table` with the entries in this order.
void NewTable(CInstance* self, const Global& table, std::initializer_list<std::pair<const Const*, CompiledScriptFn>> entries);
// A new [day, night] pair of empty lists.
RValue NewPair(CInstance* self);
// An accumulator's change list [player][form][type] (Attributes.h), a new empty one put in its place
// when it holds no list yet; the runtime's index errors for indices outside the lists.
RValue ChangeList(CInstance* self, int accumulator, const RValue& player, int32_t form, const RValue& type);
// Appends the change [source, value] to a change list.
void AppendChange(CInstance* self, const RValue& list, const RValue& source, const RValue& value);
// Removes every change equal to [source, value] from a change list, compared element by element.
void RemoveChange(CInstance* self, CInstance* other, const RValue& list, const RValue& source, const RValue& value);
// Removes the first change of `source` from a change list (nothing for a value that is no list).
void RemoveFirstChangeOf(CInstance* self, const RValue& list, const RValue& source);
// A variable of an instance, or undefined when the instance never set it (an object whose Create
// has not given it a default).
RValue VariableOf(CInstance* self, const RValue& instance, const Const& name);
// A behaviour table's entry for a name: undefined, silently, for a name it does not hold (the
// effect, item and modifier rows' getters and activations report nothing for it).
RValue Lookup(CInstance* self, const Global& table, const RValue& name);
// Calls a behaviour an instance holds on itself, with its own id as the argument (the equipment
// instances' own events): nothing when the value is not a function.
void CallOnSelf(CInstance* self, CInstance* other, const RValue& behaviour);
// Removes every occurrence of an instance id from both form lists of a player in one of the
// [player][form] list globals (the runtime's index error for a player outside the lists).
void RemoveFromForms(CInstance* self, const Global& lists, const RValue& player, const RValue& instance);
// A sprite pair [1k, 2k] standing for no picture yet: [-1, -2].
RValue NoSpritePair(CInstance* self);
// The behaviour an equipment instance holds until equipping gives it one: it only writes its line
// to the debug console.
void Say(CInstance* self, const RValue& line);
template <const Const& line>
RValue& DefaultBehaviour(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    Say(self, line);
    RValue_SetUndefined(&result);
    return result;
}
}  // namespace equipment

#define KZ_GAME_DECLARE_FUNCTION(fn) RValue& fn(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
KZ_GAME_MOCHILA(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_ITENS(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_MODIFICADORES(KZ_GAME_DECLARE_FUNCTION)
KZ_GAME_EFEITOS_TEMP(KZ_GAME_DECLARE_FUNCTION)
#undef KZ_GAME_DECLARE_FUNCTION

}  // namespace game
