// An attribute change as the bare number text that cards and loadout popups place in their wording:
// a count as it is, armour as hundredths, a factor (and critical chance) as its rounded percentage
// of change; never a sign.
#include "game/attributes/Attributes.h"

#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/import/Import.h"

namespace game {
namespace change_text {

Builtin b_abs("abs"), b_round("round"), b_string("string"), b_is_string("is_string");
Global g_atributo_get_alteracao_valor_em_string("atributo_get_alteracao_valor_em_string");

enum class Shown { Plain, Hundredths, Percent };

// How a type's change is shown: armour in hundredths; the multiplied types and critical chance by
// the factor rule (critical chance is summed by its accumulator, yet its text reads as a factor's);
// every other type as it is.
Shown ShownAs(const RValue& type)
{
    if (RValue_Kind(&type) == VALUE_UNDEFINED) return Shown::Plain;
    const double t = Real(type);
    if (!(t >= 0 && t < double(ATRIBUTO_COUNT)) || t != int32_t(t)) return Shown::Plain;
    const int32_t id = int32_t(t);
    if (id == ATRIBUTO_ARMADURA) return Shown::Hundredths;
    return id == ATRIBUTO_CRITICOS || Atributo_Fold(id) == Fold::Product ? Shown::Percent : Shown::Plain;
}

}  // namespace change_text
using namespace change_text;

RValue& atributo_get_alteracao_valor_em_string(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& v = Param(argc, args, 0);
    RValue type = Param(argc, args, 1);
    if (CallReal(self, other, b_is_string, {type}) > 0.5) type = CallFn(self, other, &csv_data_to_tipo_de_atributo, {type});
    RValue shown;
    switch (ShownAs(type)) {
    case Shown::Plain: shown = Call(self, other, b_abs, {v}); break;
    case Shown::Hundredths: RValue_SetReal(&shown, CallReal(self, other, b_abs, {v}) * 100); break;
    case Shown::Percent: shown = Call(self, other, b_abs, {Call(self, other, b_round, {(Real(v) - 1) * 100})}); break;
    }
    result = Call(self, other, b_string, {shown});
    return result;
}

RValue& global_scr_valores_atributos_em_string(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    BindGlobal(g_atributo_get_alteracao_valor_em_string, &atributo_get_alteracao_valor_em_string);
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
