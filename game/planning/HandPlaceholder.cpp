// PROVISIONAL: stands in for the hand view's Create until the hand of the planning screen lands.
// It gives the hand instance the view state the slots and buttons read (no placed cards, no drag)
// and the two selection methods they call, as over an empty hand: the first card's search runs off
// the end (focus to the accept button in the offer sub-stage, else to the return button), the
// last card's runs off the start (focus cleared). The hand itself is not drawn.
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Units.h"
#include "game/planning/Planning.h"
#include "game/presentation/Screens.h"

namespace game {
namespace mao_placeholder {

using namespace planning;

Builtin b_array_create("array_create");

RValue PerPlayer(CInstance* self, CInstance* other)
{
    RValue lists = Call(self, other, b_array_create, {4});
    for (int32_t p = 0; p < 4; ++p) SetElement(lists, p, Call(self, other, b_array_create, {0}));
    return lists;
}

RValue& SelectFirst(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Planning_SetFocus(Screens_Is(Planning_SubStage(), 0) ? kFocusAccept : kFocusReturn);
    return result;
}

RValue& SelectLast(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    Planning_SetFocus(kFocusNone);
    return result;
}

}  // namespace mao_placeholder

void obj_planejamento_mao_cartas_create(CInstance* self, CInstance* other)
{
    using namespace mao_placeholder;
    Set(self, v_botao_id, kFocusHand);
    SetValue(self, v_carta_selecionar_primeira, Method(&SelectFirst, self));
    SetValue(self, v_carta_selecionar_ultima, Method(&SelectLast, self));
    SetValue(self, v_cartas_encaixadas, PerPlayer(self, other));
    Set(self, v_carta_selecionada_is_dragging, 0);
    Set(self, v_carta_in_dragging, kNoone);
}

}  // namespace game
