// The selected-card manager: which kinds of card the player may still pick from the hand. The cards
// placed in one planning are either one special card, or a good and a bad card in the day and the
// night slot; every step the list of allowed types is rebuilt from what the slots hold, and the
// hand asks it about each card.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/planning/Planning.h"
#include "game/presentation/Screens.h"

namespace game {
namespace gerir_cartas {

using namespace planning;

Builtin b_array_create("array_create"), b_array_push("array_push"), b_array_contains("array_contains");
OwnVariable v_tipos("tipos_de_cartas_que_podem_ser_selecionadas"), v_tipo_de_carta("tipo_de_carta");

// The type of the card a slot holds, -1 for an empty slot (or no slot).
double HeldType(CInstance* self, const OwnVariable& slotVar)
{
    const double slot = GetReal(self, slotVar);
    if (Screens_Is(slot, kNoone)) return -1;
    const double card = GetRealOn(int32_t(slot), v_carta_encaixada);
    if (Screens_Is(card, kNoone)) return -1;
    const RValue type = GetOn(int32_t(card), v_tipo_de_carta);
    // A card whose type is no number, or a negative or NaN one, still fills its slot; it allows
    // nothing after it (a negative value would read as the empty slot's -1).
    const int kind = RValue_Kind(&type);
    const bool number = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
    const double t = number ? Real(type) : 99;
    return t >= 0 ? t : 99;
}

}  // namespace gerir_cartas
using namespace gerir_cartas;

// check_carta_pode_selecionar(card), bound to the manager.
RValue& planejamento_check_carta_pode_selecionar(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue type = GetOn(int32_t(Real(Param(argc, args, 0))), v_tipo_de_carta);
    RValue_SetBool(&result, Truthy(Call(self, other, b_array_contains, {Get(self, v_tipos), type})));
    return result;
}

void obj_planejamento_gerir_cartas_selecionadas_create(CInstance* self, CInstance* other)
{
    Set(self, v_slot_carta_dia, kNoone);
    Set(self, v_slot_carta_noite, kNoone);
    Set(self, v_slot_carta_especial, kNoone);
    SetValue(self, v_tipos, Call(self, other, b_array_create, {0}));
    SetValue(self, v_check_carta_pode_selecionar, Method(&planejamento_check_carta_pode_selecionar, self));
}

void obj_planejamento_gerir_cartas_selecionadas_step(CInstance* self, CInstance* other)
{
    const double subStage = Planning_SubStage();
    const bool offer = Screens_Is(subStage, 0);
    const TypeList allowed = Planning_AllowedTypes(subStage, offer ? -1 : HeldType(self, v_slot_carta_dia),
                                                   offer ? -1 : HeldType(self, v_slot_carta_noite),
                                                   offer ? -1 : HeldType(self, v_slot_carta_especial));
    RValue list = Call(self, other, b_array_create, {0});
    for (int32_t i = 0; i < allowed.n; ++i) Call(self, other, b_array_push, {list, allowed.types[i]});
    SetValue(self, v_tipos, list);
}

}  // namespace game
