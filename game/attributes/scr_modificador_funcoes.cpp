// The modifiers' behaviour table. A modifier's change is one [modifier, value] record in the
// modifiers accumulator's list of its slot, form and attribute type; the scaling change follows the
// player's count of equipped pieces of a class, the minimum change needs a count of them.
#include "game/attributes/Attributes.h"
#include "game/attributes/Equipment.h"
#include "game/core/Units.h"
#include "game/import/Import.h"

namespace game {

Global modificadores_funcoes("modificadores_funcoes");

namespace modificador_funcoes {

Global g_modificador_get_funcao("modificador_get_funcao");
Builtin b_power("power");
OwnVariable v_player_n("player_n"), v_periodo_do_dia("periodo_do_dia"), v_valor_string_a("valor_string_a");
OwnVariable v_valor_string_b("valor_string_b"), v_valor_numerico_a("valor_numerico_a"), v_valor_numerico_b("valor_numerico_b");

namespace k {
const Const ignore{"IGNORE"}, escalavel{"MOD_ATRIBUTO_ESCALAVEL"}, desligar{"DESLIGAR_ATRIBUTO"};
const Const minimo{"MOD_ATRIBUTO_MINIMO"}, desligar_escalavel{"DESLIGAR_ATRIBUTO_ESCALAVEL"};
const Const funcao_final{"funcao_final"};
}  // namespace k

// What every attribute function reads of the modifier first.
struct Modifier {
    RValue id, player, type;
    int32_t form;
    int32_t target;
};

Modifier Read(CInstance* self, const RValue& inst)
{
    const int32_t target = RValue_ToInt32(&inst);
    Modifier m{inst, GetOn(target, v_player_n), RValue(), equipment::FormOf(GetOn(target, v_periodo_do_dia)), target};
    m.type = CallFn(self, nullptr, &csv_data_to_tipo_de_atributo, {GetOn(target, v_valor_string_a)});
    return m;
}

double ClassCount(CInstance* self, const Modifier& m)
{
    return Real(CallFn(self, nullptr, &item_get_numero_itens_com_classe, {m.player, GetOn(m.target, v_valor_string_b)}));
}

void Refold(CInstance* self, const Modifier& m) { CallFn(self, nullptr, &modificadores_atributos_valor_final_update, {m.player}); }

RValue& Ignore(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    return result;
}

// How the scaling change grows with the class count: value x count, value to the power count, or
// nothing (the types never folded). Armour and critical chance take the power although their
// accumulator adds them, so a count of 0 adds a whole 1 to either.
enum class Scale { None, Times, Power };
Scale ScaleOf(const RValue& type)
{
    const int32_t id = RValue_ToInt32(&type);
    if (id == ATRIBUTO_ARMADURA || id == ATRIBUTO_CRITICOS) return Scale::Power;
    switch (Atributo_Fold(id)) {
    case Fold::Sum: return Scale::Times;
    case Fold::Product: return Scale::Power;
    case Fold::None: break;
    }
    return Scale::None;
}

// The change scales with the class count by its type's rule. The instance's end function runs
// before the new change goes in, so a removing end function replaces the previous change.
RValue& Escalavel(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const Modifier m = Read(self, Param(argc, args, 0));
    const RValue value = GetOn(m.target, v_valor_numerico_a);
    const double count = ClassCount(self, m);
    const RValue list = equipment::ChangeList(self, attributes::modificadores, m.player, m.form, m.type);
    RValue change;
    RValue_SetReal(&change, 0);
    switch (ScaleOf(m.type)) {
    case Scale::Times: RValue_SetReal(&change, Real(value) * count); break;
    case Scale::Power: change = Call(self, nullptr, b_power, {value, count}); break;
    case Scale::None: break;
    }
    equipment::CallRequiredBehaviour(self, equipment::VariableOf(self, m.id, k::funcao_final), m.id);
    equipment::AppendChange(self, list, m.id, change);
    Refold(self, m);
    return result;
}

// The value unscaled, once the class count reaches the minimum; below it nothing at all changes.
// Here the end function runs after the new change went in.
RValue& Minimo(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const Modifier m = Read(self, Param(argc, args, 0));
    const RValue value = GetOn(m.target, v_valor_numerico_a), minimum = GetOn(m.target, v_valor_numerico_b);
    RValue count;
    RValue_SetReal(&count, ClassCount(self, m));
    const RValue list = equipment::ChangeList(self, attributes::modificadores, m.player, m.form, m.type);
    if (!(Less(minimum, count) || Equal(minimum, count))) return result;
    equipment::AppendChange(self, list, m.id, value);
    equipment::CallRequiredBehaviour(self, equipment::VariableOf(self, m.id, k::funcao_final), m.id);
    Refold(self, m);
    return result;
}

// The first change of the instance out of its slot (at most one per call); the slot refolded always.
RValue& Desligar(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const Modifier m = Read(self, Param(argc, args, 0));
    const RValue lists = GetGlobal(*attributes::g_lists[attributes::modificadores]);
    const RValue& slot = CheckedElement(CheckedElement(CheckedElement(lists, RValue_ToInt32(&m.player)), m.form),
                                        RValue_ToInt32(&m.type));
    equipment::RemoveFirstChangeOf(self, slot, m.id);
    Refold(self, m);
    return result;
}

}  // namespace modificador_funcoes

using namespace modificador_funcoes;

RValue& modificador_get_funcao(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    result = equipment::Lookup(self, modificadores_funcoes, Param(argc, args, 0));
    return result;
}

RValue& global_scr_modificador_funcoes(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    equipment::NewTable(self, modificadores_funcoes,
                        {{&k::ignore, &Ignore}, {&k::escalavel, &Escalavel}, {&k::desligar, &Desligar}, {&k::minimo, &Minimo},
                         {&k::desligar_escalavel, &Desligar}});
    BindGlobal(g_modificador_get_funcao, &modificador_get_funcao);
    return result;
}

}  // namespace game
