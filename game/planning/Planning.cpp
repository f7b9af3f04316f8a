// What the planning screen's elements share: the card-type rules, the controller's values read
// through its object, and the selection, confirm, layer and drawing rules of the button family.
#include "game/planning/Planning.h"

#include <algorithm>
#include <cmath>

#include "game/battle/Weapons.h"
#include "game/cards/Cards.h"
#include "game/content/Content.h"
#include "game/core/Frame.h"
#include "game/core/Globals.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"

namespace game {
namespace planning {

// Decides which card types may be placed, draws the rim around a card, and gives the screen's
// buttons one way to take focus, be confirmed, move and draw. Focus, sub-stage and popup owner
// live on the controller object, so selection is a comparison of ids rather than a flag per
// button. The global ui_clicou_nesse_step is the other shared state: the mouse and navigation
// rules raise it when they act, and while raised it closes the gate for buttons that step later.
// The right-hand buttons run lock-out, gate, mouse, confirm, navigation and layer in that order,
// because the later rules read the focus the earlier ones may have changed.
OwnVariable v_planejamento_subetapa("planejamento_subetapa"), v_carta_especial_selecionada("carta_especial_selecionada");
OwnVariable v_botao_selecionado("botao_selecionado"), v_em_popup_de("em_popup_de"), v_check_block_pupup("check_block_pupup");
OwnVariable v_desfoque("desfoque"), v_mouse_moveu("mouse_moveu"), v_slot_carta_dia("slot_carta_dia");
OwnVariable v_slot_carta_noite("slot_carta_noite"), v_slot_carta_especial("slot_carta_especial"), v_botao_id("botao_id");
OwnVariable v_pai("pai"), v_carta_encaixada("carta_encaixada"), v_evitando_pular_direto_timer("evitando_pular_direto_timer");
OwnVariable v_carta_pre_selecionada("carta_pre_selecionada"), v_estou_grande("estou_grande"), v_y_telas("y_telas");
OwnVariable v_cartas_encaixadas("cartas_encaixadas"), v_carta_selecionada_is_dragging("carta_selecionada_is_dragging");
OwnVariable v_carta_in_dragging("carta_in_dragging"), v_carta_selecionar_primeira("carta_selecionar_primeira");
OwnVariable v_carta_selecionar_ultima("carta_selecionar_ultima"), v_check_carta_pode_selecionar("check_carta_pode_selecionar");
OwnVariable v_draw_x("draw_x"), v_draw_y("draw_y"), v_draw_scale("draw_scale"), v_draw_rot("draw_rot");

namespace {
Builtin b_layer_get_id("layer_get_id"), b_draw_self("draw_self"), b_draw_set_font("draw_set_font"), b_string_width("string_width");
Builtin b_lengthdir_x("lengthdir_x"), b_lengthdir_y("lengthdir_y"), b_struct_set("struct_set");
Builtin b_instance_create_layer("instance_create_layer");
Variable v_id("id");
OwnVariable v_spr_moldura("spr_moldura"), v_requer_mana("requer_mana");
Variable v_mouse_x("mouse_x"), v_mouse_y("mouse_y"), v_bbox_left("bbox_left"), v_bbox_right("bbox_right");
namespace k {
const Const botao_id{"botao_id"}, pai{"pai"}, ui_plano_1_select{layers::UI_Plano_1_select}, ui_plano_1{layers::UI_Plano_1};
}  // namespace k
Variable v_bbox_top("bbox_top"), v_bbox_bottom("bbox_bottom"), v_layer("layer"), v_room_width("room_width");
OwnVariable v_x("x"), v_y("y");

// The group lookup of a placed card: good cards let a bad one follow and the other way round.
const int32_t kAfterGood[] = {7, 6, 5};
const int32_t kAfterBad[] = {0, 2, 1, 4, 3};
const int32_t kEvery[] = {7, 6, 5, 0, 2, 1, 4, 3, 8};

// N is deduced from the array and must not exceed the 9 places of TypeList, which kEvery fills
// exactly. The order of the source array is kept.
template <size_t N>
TypeList ListOf(const int32_t (&types)[N])
{
    TypeList out;
    for (int32_t t : types) out.types[out.n++] = t;
    return out;
}
// A type outside 0 to 7, the special type 8 included, has no followers and gives an empty list.
// Type 2 gives 7, 6, 5 and type 6 gives 0, 2, 1, 4, 3.
TypeList FollowerOf(double type)
{
    for (int32_t t = 0; t <= 4; ++t)
        if (Screens_Is(type, t)) return ListOf(kAfterGood);
    for (int32_t t = 5; t <= 7; ++t)
        if (Screens_Is(type, t)) return ListOf(kAfterBad);
    return {};
}
}  // namespace

// Any card fitting any slot would put a period card in the special slot, where it is activated as a
// planning card, its weapon never fires and its effect counts down only in planning: the special slot
// takes the special type alone, the day and night slots the period types.
bool Planning_TypeFitsSlot(double type, double slotId)
{
    // Both ids of the special slot count, 23 on the screen and 27 in the popup. Any other id is
    // handled as a period slot, so the caller must pass a real slot id.
    const bool special = Screens_Is(slotId, kFocusSlotEspecial) || Screens_Is(slotId, kFocusPopupEspecial);
    if (special) return Screens_Is(type, kTypeSpecial);
    for (int32_t t = 0; t < kTypeSpecial; ++t)
        if (Screens_Is(type, t)) return true;
    return false;
}

// The order of the tests decides the result: sub-stage 0 ignores the slots, then a full day and
// night pair or a filled special slot closes the choice, and only then does a single period card
// pick its followers. In sub-stage 1, day 3 with the others at -1 allows 7, 6, 5; adding night 6
// allows nothing.
TypeList Planning_AllowedTypes(double subStage, double dia, double noite, double especial)
{
    if (Screens_Is(subStage, 0)) return ListOf(kEvery);
    const bool hasDia = dia >= 0, hasNoite = noite >= 0;
    if (hasDia && hasNoite) return {};
    if (especial >= 0) return {};
    if (hasDia) return FollowerOf(dia);
    if (hasNoite) return FollowerOf(noite);
    return ListOf(kEvery);
}

void Planning_DrawCardRim(CInstance* self, CInstance* other, const RValue& card, double x, double y, double scale, double frameAngle,
                          double angle, double strength, double lead, double drop, bool scaled)
{
    With(self, other, card, [&](CInstance* c, CInstance* o) {
        const int32_t size = variants::SizeIndex();
        // Size index 0 goes with the 1k badge and is drawn at twice the scale, so a scale of 0.5
        // becomes 1; other sizes use the 2k badge at the scale given.
        const double fs = scale * (size == 0 ? 2 : 1);
        const RValue frame = ElementOf(Get(c, v_spr_moldura), size);
        CallFn(c, o, &draw_sprite_ext_with_outline, {frame, 0, x, y, fs, fs, frameAngle, kWhite, 1, kCream, 8 * strength, 16});
        // The font has to be set before the width is measured, because string_width measures with
        // the current font and the badge's position depends on that width.
        Call(c, o, b_draw_set_font, {int(fonts::fnt_texto)});
        const RValue price = armas::CallMethodValue(c, o, Get(c, v_requer_mana));
        const RValue text = CallFn(c, o, &numero_encurtado, {price, RValue()});
        const double ts = 0.6 * scale, w = CallReal(c, o, b_string_width, {text}) * ts;
        // With `scaled`, a scale of 1 gives a text scale of 0.6, so a lead of 20 becomes 12;
        // without it the 20 is used as it stands at any scale.
        const double a = scaled ? lead * ts : lead, d = scaled ? drop * ts : drop;
        const auto dx = [&](double len, double dir) { return CallReal(c, o, b_lengthdir_x, {len, dir}); };
        const auto dy = [&](double len, double dir) { return CallReal(c, o, b_lengthdir_y, {len, dir}); };
        const int badge = size == 0 ? sprites::spr_carta_custo_1k : sprites::spr_carta_custo_2k;
        CallFn(c, o, &draw_sprite_ext_with_outline,
               {badge, 0, x + dx(a + w, angle), y + dy(a + w, angle), fs, fs, angle, kWhite, 1, kCream, 16 * strength, 40});
        CallFn(c, o, &draw_set_text, {int(fonts::fnt_texto), 0, 2, kCostBlue, RValue(), RValue()});
        // The offset is the sum of one step along the card's angle and one perpendicular to it, so
        // the text keeps its place on the card when the card is rotated.
        const double tx = x + dx(a, angle) + dx(d, angle + 90), ty = y + dy(a, angle) + dy(d, angle + 90);
        CallFn(c, o, &draw_text_ext_transformed_with_outline, {tx, ty, text, 100, 10000, ts, ts, angle, kCream, 18 * strength, 20, RValue()});
    });
}

RValue Planning_CreateChild(CInstance* self, CInstance* other, const Const& layer, int32_t object, double botaoId)
{
    RValue fields;
    VM_NewStruct(&fields);
    // A negative id leaves the key out of the struct altogether, so the new instance is not given
    // a botao_id of -1.
    if (botaoId >= 0) Call(self, other, b_struct_set, {fields, k::botao_id, botaoId});
    Call(self, other, b_struct_set, {fields, k::pai, Get(self, v_id)});
    return Call(self, other, b_instance_create_layer, {0, 0, layer, object, fields});
}

// With owner 100, caller 100 is let through and caller 200 is blocked; with owner -4 no popup is
// open and nobody is blocked.
bool Planning_Blocks(const RValue& popupOwner, const RValue& caller)
{
    return !Equal(popupOwner, Arg(kNoone).v) && !Equal(popupOwner, caller);
}

double Planning_Focus() { return GetRealOn(kController, v_botao_selecionado); }
// Changes the focus alone. A caller that must stop other buttons from reacting in the same step
// has to raise ui_clicou_nesse_step itself.
void Planning_SetFocus(double id) { SetOn(kController, v_botao_selecionado, id); }
double Planning_SubStage() { return GetRealOn(kController, v_planejamento_subetapa); }
RValue Planning_PopupOwner() { return GetOn(kController, v_em_popup_de); }

bool Planning_IsBlocked(CInstance* self, CInstance* other, const RValue& caller)
{
    return Truthy(armas::CallMethodValue(self, other, GetOn(kController, v_check_block_pupup), {caller}));
}

void Planning_HandSelect(CInstance* self, CInstance* other, const OwnVariable& method)
{
    armas::CallMethodValue(self, other, GetOn(kHandObject, method));
}

bool Planning_HandEmpty()
{
    const RValue hands = GetGlobal(cartas_em_maos);
    const RValue hand = ElementOf(hands, int32_t(GetGlobalReal(player_interacted)));
    // The kind is tested first so that LengthOf runs only on an array.
    return RValue_Kind(&hand) != VALUE_ARRAY || LengthOf(hand) == 0;
}

bool Planning_Command(CInstance* self, CInstance* other, int32_t command, int32_t mode)
{
    return Truthy(CallFn(self, other, &comando_check, {GetGlobal(player_interacted), command, mode}));
}

// The order of the list settles which command wins when several are pressed together. Test the
// result with >= 0 and not as a truth value, because kLeft is 0.
int32_t Planning_FirstPressed(CInstance* self, CInstance* other, std::initializer_list<int32_t> commands)
{
    for (int32_t c : commands)
        if (Planning_Command(self, other, c, kPressed)) return c;
    return -1;
}

bool PlanningButton_GateOpen(CInstance* self, CInstance* other, const RValue& askAbout, bool ignorePause)
{
    if (Truthy(GetGlobal(ui_clicou_nesse_step))) return false;
    if (!ignorePause && Truthy(GetGlobal(in_pause_any))) return false;
    return !Planning_IsBlocked(self, other, askAbout);
}

bool PlanningButton_Selected(CInstance* self) { return Equal(GetOn(kController, v_botao_selecionado), Get(self, v_botao_id)); }

void PlanningButton_Mouse(CInstance* self, CInstance* other, bool hoverBlocked)
{
    if (!Equal(GetGlobal(player_interacted), CallFn(self, other, &comando_player_clicked))) return;
    // Without this test a resting pointer would take the focus back each step from a player who
    // navigates by commands.
    if (!Truthy(GetOn(kController, v_mouse_moveu))) return;
    const RValue mx = GetBuiltinGlobal(v_mouse_x), my = GetBuiltinGlobal(v_mouse_y);
    const bool inside = Less(Get(self, v_bbox_left), mx) && Less(mx, Get(self, v_bbox_right)) && Less(Get(self, v_bbox_top), my) &&
                        Less(my, Get(self, v_bbox_bottom));
    if (inside) {
        // A blocked hover leaves the focus untouched: the button is not selected, but one already
        // selected is not released either.
        if (hoverBlocked) return;
        SetOn(kController, v_botao_selecionado, Get(self, v_botao_id));
        // Raised even when the button was already selected. The caller's own confirm still works
        // in this step, because the gate was tested before the mouse rule ran.
        SetGlobal(ui_clicou_nesse_step, true);
    } else if (PlanningButton_Selected(self)) {
        Planning_SetFocus(kFocusNone);
        SetGlobal(ui_clicou_nesse_step, true);
    }
}

bool PlanningButton_Confirmed(CInstance* self, CInstance* other, int32_t m4, int32_t m5)
{
    if (!PlanningButton_Selected(self)) return false;
    return Planning_Command(self, other, kConfirm, m4) || Planning_Command(self, other, kMouse, m5);
}

// Uses the focus as it stands at the call, so it belongs after the rules that can move the focus;
// called earlier, it would leave the button on its former layer until the next call.
void PlanningButton_Layer(CInstance* self, CInstance* other)
{
    const Const& name = PlanningButton_Selected(self) ? k::ui_plano_1_select : k::ui_plano_1;
    Set(self, v_layer, Call(self, other, b_layer_get_id, {name}));
}

// Each call counts the timer down, so call it once per step; drawing code should read the timer
// instead. The call that brings it to zero still returns true: from 2000000 with a delta of 16000,
// 125 calls are locked and the 126th is open.
bool PlanningButton_LockedOut(CInstance* self)
{
    const double timer = GetReal(self, v_evitando_pular_direto_timer);
    if (!(timer > 0)) return false;
    Set(self, v_evitando_pular_direto_timer, timer - GetGlobalReal(delta_time_corrigido));
    return true;
}

// The position moves before anything is drawn, so sprite and label share the new place: at x 1000,
// y 500 the label is centred at 1335, 605. A null textId draws the sprite alone.
void PlanningButton_SlideAndDraw(CInstance* self, CInstance* other, double tx, double ty, double k, const Const* textId)
{
    Set(self, v_x, CallFn(self, other, &lerp_delta_time, {GetReal(self, v_x), tx, k}));
    Set(self, v_y, CallFn(self, other, &lerp_delta_time, {GetReal(self, v_y), ty, k}));
    if (PlanningButton_Selected(self)) CallFn(self, other, &draw_self_selected, {kOutlineOrange, 10, 15, RValue()});
    else Call(self, other, b_draw_self);
    if (!textId) return;
    CallFn(self, other, &draw_set_text, {int(fonts::fnt_titulo), 1, 1, kInk});
    const RValue label = CallFn(self, other, &txt, {*textId});
    CallFn(self, other, &draw_text_stretched, {GetReal(self, v_x) + 335, GetReal(self, v_y) + 105, label, 410, 90, RValue(), RValue()});
}

// Selection is tested again before each rule because a rule that fires moves the focus off this
// button. Thus at most one fires per call, and with right and left pressed together, right wins
// and the focus is cleared.
void PlanningButton_NavigateRightColumn(CInstance* self, CInstance* other)
{
    const auto take = [](double focus) {
        Planning_SetFocus(focus);
        SetGlobal(ui_clicou_nesse_step, true);
    };
    if (PlanningButton_Selected(self) && Planning_FirstPressed(self, other, {kRight, kDown, kNext}) >= 0) take(kFocusNone);
    if (PlanningButton_Selected(self) && Planning_Command(self, other, kLeft, kPressed)) {
        // The hand is checked before the focus moves, so the focus goes there only when there is a
        // card for the hand to select.
        const bool empty = Planning_HandEmpty();
        take(empty ? kFocusNone : kFocusHand);
        if (!empty) Planning_HandSelect(self, other, v_carta_selecionar_ultima);
    }
    if (PlanningButton_Selected(self) && Planning_Command(self, other, kPrevious, kPressed)) {
        const bool empty = Planning_HandEmpty();
        take(empty ? kFocusNone : kFocusHand);
        if (!empty) Planning_HandSelect(self, other, v_carta_selecionar_primeira);
    }
    if (PlanningButton_Selected(self) && Planning_Command(self, other, kUp, kPressed)) take(kFocusBannerNoite);
}

// The cap holds the button up when the view reaches low: cam_y 1500 and yMEIO 700 give 1990, which
// becomes 1970.
double PlanningButton_RightY() { return std::min(1970.0, GetGlobalReal(cam_y) + GetGlobalReal(yMEIO) - 210); }
// Follows the view's right side up to a limit: cam_x 2000 with xMEIO 1200 gives 2500, while xMEIO
// 1400 gives 2700 and is cut to 2600.
double PlanningButton_ShownX() { return std::min(2600.0, GetGlobalReal(cam_x) + GetGlobalReal(xMEIO) - 700); }

}  // namespace planning
}  // namespace game
