// PROVISIONAL: stands in for the screen effects of the temporary effects until they land: the
// curupira's marker in the battle room starts with the controls the right way round, which the
// players' movement reads every step. And for the backpack's weapon slot query until the backpack
// lands (game/battle/Provisional.h).
#include "game/battle/Provisional.h"

#include "game/attributes/Attributes.h"
#include "game/battle/Weapons.h"
#include "game/core/Contract.h"
#include "game/core/Units.h"

namespace game {

Global mochila_equipados_armas("mochila_equipados_armas");

namespace {

OwnVariable v_curupira_ativo("curupira_ativo");
Builtin b_array_create("array_create");

constexpr int32_t kPlayers = 4;

// The backpack's weapon lists, made empty when nothing made them yet.
RValue WeaponLists()
{
    RValue lists = GetGlobal(mochila_equipados_armas);
    if (LengthOf(lists) == kPlayers) return lists;
    lists = Call(nullptr, nullptr, b_array_create, {kPlayers, 0});
    for (int32_t p = 0; p < kPlayers; ++p) {
        RValue forms = Call(nullptr, nullptr, b_array_create, {2, 0});
        for (int32_t f = 0; f < 2; ++f) StoreElement(forms, f, Call(nullptr, nullptr, b_array_create, {0}));
        StoreElement(lists, p, forms);
    }
    SetGlobal(mochila_equipados_armas, lists);
    return lists;
}

}  // namespace

void obj_aux_pes_curupira_create(CInstance* self, CInstance*) { Set(self, v_curupira_ativo, false); }

RValue& mochila_get_n_armas_slots(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& player = Param(argc, args, 0);
    const RValue forms = ElementOf(WeaponLists(), int32_t(Real(player)));
    const double equipped = LengthOf(ElementOf(forms, 0)) + LengthOf(ElementOf(forms, 1));
    const RValue max = CallFn(self, other, &atributo_get_valor_final_de_numero_max_armas_equipadas, {player});
    RValue_SetReal(&result, Real(max) - equipped);
    return result;
}

}  // namespace game
