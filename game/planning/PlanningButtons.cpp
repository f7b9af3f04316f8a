// Three members of the planning screen's button family: accept the offered cards (17), the back
// button of the two-step slot choice (28) and return to the battle (29). The family's selection,
// confirm, layer and drawing rules are in Planning.cpp; here are each member's constants, its
// neighbours and its action.
#include <algorithm>

#include "game/battle/Weapons.h"
#include "game/cards/Cards.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/RunFlow.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/planning/Planning.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"

namespace game {
namespace planning_buttons {

using namespace planning;

Builtin b_event_inherited("event_inherited"), b_instance_create_layer("instance_create_layer");
Variable v_x("x"), v_y("y"), v_alarm("alarm"), v_id("id"), v_room_width("room_width");
OwnVariable v_aceitar("acao_do_botao_planejamento_aceitar_cartas"), v_voltar("acao_do_botao_planejamento_voltar_a_peleja");
OwnVariable v_onde_esta("onde_esta_essa_carta"), v_tipo_de_carta("tipo_de_carta");
namespace k {
const Const aceitar_cartas{"BT_PLANEJAMENTO_ACEITAR_CARTAS"}, fim{"BT_PLANEJAMENTO_FIM"}, ui_plano_2{layers::UI_Plano_2};
}  // namespace k

constexpr double kLockOut = 2000000, kAutoAcceptSteps = 2, kHiddenY = -250;
constexpr double kConfirmX = 2334, kConfirmY = 1434;

RValue PlayerArg() { return GetGlobal(player_interacted); }

// The right-hand buttons' Create: sprite, id, lock-out, start position right of the room.
void CreateRightButton(CInstance* self, CInstance* other, double botaoId)
{
    CallFn(self, other, &texture_size_init, {int(sprites::spr_planejamento_botao_aceitar_2k)});
    Set(self, v_botao_id, botaoId);
    Set(self, v_evitando_pular_direto_timer, kLockOut);
    Set(self, v_x, GetReal(self, v_room_width) + 10);
    Set(self, v_y, PlanningButton_RightY());
}

// The right-hand buttons' Step: lock-out, gate, pointer, confirm on release, navigation, the
// sub-stage release when asked, and the layer.
void StepRightButton(CInstance* self, CInstance* other, const OwnVariable& action, bool releaseOnSubStage)
{
    if (PlanningButton_LockedOut(self)) return;
    if (PlanningButton_GateOpen(self, other, Get(self, v_id))) {
        PlanningButton_Mouse(self, other);
        if (PlanningButton_Confirmed(self, other, kReleased, kReleased)) {
            armas::CallMethodValue(self, other, Get(self, action));
            SetGlobal(ui_clicou_nesse_step, true);
        }
        PlanningButton_NavigateRightColumn(self, other);
        if (releaseOnSubStage && PlanningButton_Selected(self) && !Screens_Is(Planning_SubStage(), 0)) {
            Planning_SetFocus(kFocusNone);
            SetGlobal(ui_clicou_nesse_step, true);
        }
    }
    PlanningButton_Layer(self, other);
}

void DrawRightButton(CInstance* self, CInstance* other, bool shown, const Const& textId)
{
    CallFn(self, other, &texture_size_update);
    const double tx = shown ? PlanningButton_ShownX() : GetReal(self, v_room_width) + 10;
    PlanningButton_SlideAndDraw(self, other, tx, PlanningButton_RightY(), 1, &textId);
}

void SetAlarm(CInstance* self, double steps) { SetOnAt(int32_t(GetReal(self, v_id)), v_alarm, 0, steps); }

bool LockOutOver(CInstance* self) { return !(GetReal(self, v_evitando_pular_direto_timer) > 0); }

}  // namespace planning_buttons
using namespace planning_buttons;

// ---- Accept the offered cards ----

// Every offered card goes to the hand, which is sorted once; the offer is emptied, the placing
// sub-stage begins and the hand takes the focus.
RValue& planejamento_aceitar_cartas(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (!Screens_Is(Planning_SubStage(), 0)) return result;
    SetOn(kController, v_planejamento_subetapa, 1);
    const RValue player = PlayerArg();
    const RValue offer = ElementOf(GetGlobal(cartas_ofertadas_no_planejamento), int32_t(Real(player)));
    const int32_t n = RValue_Kind(&offer) == VALUE_ARRAY ? LengthOf(offer) : 0;
    for (int32_t i = 0; i < n; ++i) {
        const RValue card = ElementOf(offer, i);
        RValue one;
        RValue_SetInt64(&one, 1);
        SetOn(int32_t(Real(card)), v_onde_esta, one);
        CallFn(self, other, &cartas_em_maos_add_inst, {card, player, false});
    }
    CallFn(self, other, &cartas_em_maos_ordenar, {player});
    CallFn(self, other, &cartas_ofertadas_no_planejamento_limpar, {player});
    Planning_SetFocus(kFocusHand);
    Planning_HandSelect(self, other, v_carta_selecionar_primeira);
    return result;
}

void obj_planejamento_botao_aceitar_cartas_ofertadas_create(CInstance* self, CInstance* other)
{
    CreateRightButton(self, other, kFocusAccept);
    SetAlarm(self, kAutoAcceptSteps);
    SetValue(self, v_aceitar, Method(&planejamento_aceitar_cartas, self));
}

// The automatic acceptance: with neither a reroll nor a ban left the offer is taken; a pause or
// another instance's popup puts it off two steps at a time. It ignores the input lock-out.
void obj_planejamento_botao_aceitar_cartas_ofertadas_alarm_0(CInstance* self, CInstance* other)
{
    if (Truthy(GetGlobal(in_pause_any)) || Planning_IsBlocked(self, other, Get(self, v_id))) {
        SetAlarm(self, kAutoAcceptSteps);
        return;
    }
    const RValue player = PlayerArg();
    if (Screens_Is(CallFn(self, other, &rerolls_disponiveis, {player}), 0) &&
        Screens_Is(CallFn(self, other, &banimentos_disponiveis, {player}), 0))
        armas::CallMethodValue(self, other, Get(self, v_aceitar));
}

void obj_planejamento_botao_aceitar_cartas_ofertadas_step(CInstance* self, CInstance* other) { StepRightButton(self, other, v_aceitar, true); }

void obj_planejamento_botao_aceitar_cartas_ofertadas_draw(CInstance* self, CInstance* other)
{
    DrawRightButton(self, other, Screens_Is(Planning_SubStage(), 0) && LockOutOver(self), k::aceitar_cartas);
}

// ---- The back button of the two-step slot choice ----

void obj_planejamento_botao_sel_carta_duas_etapas_voltar_pre_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    Set(self, v_pai, kNoone);
}

void obj_planejamento_botao_sel_carta_duas_etapas_voltar_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &texture_size_init, {int(sprites::spr_planejamento_botao_voltar_2k)});
    Set(self, v_botao_id, kFocusPopupBack);
    Set(self, v_x, GetGlobalReal(cam_x) - 450 - 700);
    Set(self, v_y, kHiddenY);
}

// Its gate asks about its creator, so only another popup closes it, and then it gives up the
// focus. While a card waits for its slot, the first direction pressed elsewhere on the screen
// brings the focus into the popup, here.
void obj_planejamento_botao_sel_carta_duas_etapas_voltar_step(CInstance* self, CInstance* other)
{
    const RValue pai = Get(self, v_pai);
    if (!PlanningButton_GateOpen(self, other, pai)) {
        if (PlanningButton_Selected(self) && !Truthy(GetGlobal(ui_clicou_nesse_step))) {
            Planning_SetFocus(kFocusNone);
            SetGlobal(ui_clicou_nesse_step, true);
        }
        return;
    }
    PlanningButton_Mouse(self, other);
    const int32_t owner = int32_t(Real(pai));
    if (PlanningButton_Confirmed(self, other, kReleased, kReleased)) {
        Planning_SetFocus(kFocusNone);
        SetOn(owner, v_carta_pre_selecionada, kNoone);
        SetOn(kController, v_em_popup_de, kNoone);
        SetGlobal(ui_clicou_nesse_step, true);
    }
    const auto waiting = [&] { return !Screens_Is(GetRealOn(owner, v_carta_pre_selecionada), kNoone); };
    const double focus = Planning_Focus();
    const bool inPopup = focus > 24.5 && focus < 28.5;
    if (!inPopup && Planning_FirstPressed(self, other, {kRight, kLeft, kUp, kDown, kPrevious, kNext}) >= 0 && waiting()) {
        Planning_SetFocus(kFocusPopupBack);
        SetGlobal(ui_clicou_nesse_step, true);
        return;
    }
    if (PlanningButton_Selected(self) && Planning_FirstPressed(self, other, {kRight, kDown, kNext}) >= 0 && waiting()) {
        const double card = GetRealOn(kTwoStep, v_carta_pre_selecionada);
        Planning_SetFocus(Screens_Is(GetRealOn(int32_t(card), v_tipo_de_carta), kTypeSpecial) ? kFocusPopupEspecial : kFocusPopupDia);
        SetGlobal(ui_clicou_nesse_step, true);
    }
    if (PlanningButton_Selected(self) && Planning_FirstPressed(self, other, {kLeft, kUp, kPrevious}) >= 0 && waiting()) {
        Planning_SetFocus(kFocusNone);
        SetGlobal(ui_clicou_nesse_step, true);
    }
}

void obj_planejamento_botao_sel_carta_duas_etapas_voltar_draw(CInstance* self, CInstance* other)
{
    CallFn(self, other, &texture_size_update);
    double ty = kHiddenY;
    if (Equal(Planning_PopupOwner(), Get(self, v_pai))) ty = std::max(380.0, GetGlobalReal(cam_y) - GetGlobalReal(yMEIO) - 10);
    PlanningButton_SlideAndDraw(self, other, GetGlobalReal(cam_x) - GetGlobalReal(xMEIO) - 180, ty, 0.5, nullptr);
}

// ---- Return to the battle ----

// Leaves the planning phase when no slot holds a card; with a card still placed, asks first
// through the confirmation popup. Nothing happens while the offer is open.
RValue& planejamento_voltar_a_peleja(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    if (Screens_Is(Planning_SubStage(), 0)) return result;
    bool empty = true;
    for (const OwnVariable* slot : {&v_slot_carta_dia, &v_slot_carta_noite, &v_slot_carta_especial})
        empty = empty && Screens_Is(GetRealOn(int32_t(GetRealOn(kController, *slot)), v_carta_encaixada), kNoone);
    if (empty) CallFn(self, other, &planejamento_end);
    else Call(self, other, b_instance_create_layer, {kConfirmX, kConfirmY, k::ui_plano_2, int(objects::obj_tutorial_planejamento_confirmar_batalha)});
    return result;
}

void obj_planejamento_botao_voltar_a_peleja_create(CInstance* self, CInstance* other)
{
    CreateRightButton(self, other, kFocusReturn);
    SetValue(self, v_voltar, Method(&planejamento_voltar_a_peleja, self));
}

void obj_planejamento_botao_voltar_a_peleja_step(CInstance* self, CInstance* other) { StepRightButton(self, other, v_voltar, false); }

void obj_planejamento_botao_voltar_a_peleja_draw(CInstance* self, CInstance* other)
{
    DrawRightButton(self, other, !Screens_Is(Planning_SubStage(), 0) && LockOutOver(self), k::fim);
}

}  // namespace game
