// The gunsmith's list of unlocked weapons: row numbers of the weapons table, each once, only ever
// appended; a maximum-level form of a weapon is never offered.
#include "game/battle/Weapons.h"
#include "game/content/Content.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"

namespace game {
namespace armeira_script {

Global g_desbloquear_arma_armeira("desbloquear_arma_armeira");
Builtin b_is_string("is_string"), b_real("real"), b_string_digits("string_digits"), b_array_contains("array_contains");
Builtin b_array_push("array_push"), b_array_create("array_create");

}  // namespace armeira_script

using namespace armeira_script;

RValue& desbloquear_arma_armeira(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    RValue id = Param(argc, args, 0);
    if (Real(CallFn(self, other, &conteudo_armas_get_is_nivel_max, {id})) > 0.5) return result;
    if (CallReal(self, other, b_is_string, {id}) > 0.5) id = Call(self, other, b_real, {Call(self, other, b_string_digits, {id})});
    const RValue list = GetGlobal(armeira_armas_desbloqueadas);
    if (CallReal(self, other, b_array_contains, {list, id}) > 0.5) return result;
    Call(self, other, b_array_push, {list, id});
    return result;
}

RValue& global_scr_armeira(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(armeira_armas_desbloqueadas, Call(self, other, b_array_create, {0}));
    BindGlobal(g_desbloquear_arma_armeira, &desbloquear_arma_armeira);
    return result;
}

}  // namespace game
