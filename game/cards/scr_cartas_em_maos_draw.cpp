// The hand view of the planning screen: the state its Create gives the hand instance, the four
// selection methods and the cancel method bound to it, and the per-frame routine that lays the
// visible cards out, answers the commands and the pointer, drags a card into a slot and draws the
// row. Input is read in the draw pass, after every object's step.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/cards/Cards.h"
#include "game/cards/HandLayout.h"
#include "game/battle/Weapons.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "game/presentation/Outline.h"

namespace game {
namespace mao_draw {
namespace {

Builtin b_array_create("array_create"), b_array_push("array_push"), b_lerp("lerp"), b_point_in_circle("point_in_circle");
Builtin b_animcurve_get_channel("animcurve_get_channel"), b_animcurve_channel_evaluate("animcurve_channel_evaluate");
Builtin b_array_union("array_union");
// mouse_x and mouse_y are read through the hand instance in the draw pass and compared with the
// coordinates the cards are laid out in.
Variable v_id("id"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y");
// The hand instance's state.
OwnVariable v_draw_position("cartas_em_maos_draw_position"), v_encaixadas("cartas_encaixadas");
OwnVariable v_primeira("carta_selecionar_primeira"), v_ultima("carta_selecionar_ultima");
OwnVariable v_proxima("carta_selecionar_proxima"), v_anterior("carta_selecionar_anterior");
// The drag state has three values: 0 is no drag, 1 is a press that has not yet moved far enough, 2
// is a card being carried. carta_in_dragging names the pressed or carried card, or kNoone.
OwnVariable v_dragging("carta_selecionada_is_dragging"), v_in_dragging("carta_in_dragging");
// Pointer minus the card's position at the grab, so that subtracting it from the pointer later
// keeps the card under the same point of the hand that holds it.
OwnVariable v_off_x("carta_selecionada_drag_offset_x"), v_off_y("carta_selecionada_drag_offset_y");
// The pose the pressed or carried card heads for. In state 1 the position and the offset together
// also give the pointer's place at the press.
OwnVariable v_x_final("carta_selecionada_drag_x_final"), v_y_final("carta_selecionada_drag_y_final");
OwnVariable v_a_final("carta_selecionada_drag_a_final"), v_s_final("carta_selecionada_drag_s_final");
OwnVariable v_descartar("descartar_selecao_especial");
// The focus id of the instance that draws the hand. When the focus is elsewhere the draw clears
// the selection.
Variable v_botao_id("botao_id");
// The cards'.
Variable v_draw_x("draw_x"), v_draw_y("draw_y"), v_draw_scale("draw_scale"), v_draw_rot("draw_rot");
Variable v_tipo("tipo_de_carta"), v_spr_moldura("spr_moldura"), v_destacar("destacar_classes_da_carta");
// The planning screen's.
Variable v_botao_selecionado("botao_selecionado"), v_subetapa("planejamento_subetapa"), v_em_popup_de("em_popup_de");
Variable v_especial_selecionada("carta_especial_selecionada"), v_check_block("check_block_pupup"), v_mouse_moveu("mouse_moveu");
Variable v_slot_dia("slot_carta_dia"), v_slot_noite("slot_carta_noite"), v_slot_especial("slot_carta_especial");
Variable v_x_meio("x_meio"), v_y_meio("y_meio"), v_raio("raio"), v_x_encaixe("x_encaixe"), v_y_encaixe("y_encaixe");
Variable v_encaixar("encaixar_carta"), v_carta_encaixada("carta_encaixada"), v_pre_selecionada("carta_pre_selecionada");
Variable v_aparecer("aparecer"), v_pode_selecionar("check_carta_pode_selecionar");
Global g_ram_texture_size("ram_texture_size");

constexpr int32_t kPlayers = 4;
// kNoone is GameMaker's noone, used here for an empty slot and for no dragged card. kSpecial is
// the card type that only the special slot takes.
constexpr double kNoone = -4, kSpecial = 8;
// Focus ids of the planning screen.
constexpr double kNothing = 0, kHand = 13, kOffer = 15, kAccept = 17, kSlotDia = 21, kSlotNoite = 22, kSlotEspecial = 23;
constexpr double kActivate = 24, kChoiceDia = 25, kChoiceNoite = 26, kChoiceEspecial = 27, kBack = 29;
// Commands: left, right, up, down, confirm, the mouse's left button, right and left shoulder.
constexpr int kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kConfirm = 4, kMouse = 5, kNext = 7, kPrevious = 8;
constexpr int kHeld = 0, kPressed = 1, kReleased = 2;

const int32_t kController = objects::obj_planejamento_controller;

double Focus() { return GetRealOn(kController, v_botao_selecionado); }
void SetFocus(double f) { SetOn(kController, v_botao_selecionado, f); }
double SubStage() { return GetRealOn(kController, v_subetapa); }
int32_t Player() { return int32_t(GetGlobalReal(player_interacted)); }
// The selection is an index into the visible list, not into the full hand, and -1 means no card.
// Placing a card into a slot therefore shifts the meaning of later indexes.
double Selection(int32_t p) { return Real(GetGlobalAt(cartas_em_maos_selecionada, p)); }
void SetSelection(int32_t p, double s) { SetGlobalAt(cartas_em_maos_selecionada, p, s); }
bool IsNoone(const RValue& v) { return Real(v) == kNoone; }

// The planning object that manages selected cards decides whether a card may be chosen. Keyboard
// steps, the pointer and the layout all ask here, so they agree.
bool Selectable(CInstance* self, const RValue& card)
{
    return Truthy(armas::CallMember(self, self, Arg(double(objects::obj_planejamento_gerir_cartas_selecionadas)).v, v_pode_selecionar, {card}));
}

// The player's hand without the cards placed into slots, in hand order.
RValue Visible(CInstance* self, int32_t p)
{
    const RValue placed = ElementOf(Get(self, v_encaixadas), p);
    // The subtraction leaves cartas_em_maos untouched: a placed card still belongs to the hand and
    // is only missing from the row.
    return CallFn(self, nullptr, &array_subtract, {GetGlobalAt(cartas_em_maos, p), placed});
}

// While the activate-cards button is shown every selection method hands it the focus instead.
bool FocusActivate(int32_t p)
{
    if (!Truthy(GetOn(objects::obj_planejamento_botao_ativar_cartas, v_aparecer))) return false;
    // The selection is dropped together with the focus, because an index left behind would still
    // mark a card in the row.
    SetSelection(p, -1);
    SetFocus(kActivate);
    return true;
}

// Moves to the next selectable card and leaves the row past its end. With five cards, selection 1
// and card 2 not selectable, it stops at 3; from 4 it reaches 5, clears the selection and moves
// the focus to accept, or to back in a later sub-stage.
void Forward(CInstance* self, int32_t p, const RValue& list, int32_t n)
{
    if (FocusActivate(p)) return;
    double sel = Selection(p);
    for (;;) {
        sel += 1;
        // "Not below n": a selection that is no number ends the search too.
        if (!(sel < n)) {
            SetSelection(p, -1);
            SetFocus(SubStage() == 0 ? kAccept : kBack);
            return;
        }
        if (Selectable(self, ElementOf(list, int32_t(sel)))) break;
    }
    SetSelection(p, sel);
}

// The mirror of Forward: it walks down to the nearest selectable card and, when it passes index 0,
// clears both the selection and the focus.
void Backward(CInstance* self, int32_t p, const RValue& list, int32_t n)
{
    if (FocusActivate(p)) return;
    double sel = Selection(p);
    for (;;) {
        // The upper clamp matters when the selection lies beyond a list that has shrunk: selection
        // 9 with five cards gives min(8, 4) = 4. With no cards it gives -1, which ends the search
        // before any element is read.
        sel = std::min(std::max(sel - 1, -1.0), double(n - 1));
        // Written as "not at least 0" so that a selection that is no number also ends the loop.
        if (!(sel >= 0)) {
            SetFocus(kNothing);
            SetSelection(p, -1);
            return;
        }
        if (Selectable(self, ElementOf(list, int32_t(sel)))) break;
    }
    SetSelection(p, sel);
}

RValue& Undefined(RValue& result)
{
    RValue_SetUndefined(&result);
    return result;
}

RValue& selecionar_primeira(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    const int32_t p = Player();
    if (FocusActivate(p)) return Undefined(result);
    const RValue list = Visible(self, p);
    // Starting from -1 makes index 0 the first card Forward tries.
    SetSelection(p, -1);
    Forward(self, p, list, LengthOf(list));
    return Undefined(result);
}

RValue& selecionar_ultima(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    const int32_t p = Player();
    if (FocusActivate(p)) return Undefined(result);
    const RValue list = Visible(self, p);
    // Starting one past the end makes the last index the first one Backward tries: with five
    // cards, 5 becomes 4.
    SetSelection(p, LengthOf(list));
    Backward(self, p, list, LengthOf(list));
    return Undefined(result);
}

// The caller passes the list and its length, so the step runs over the same visible list the frame
// was built from instead of computing a new one.
RValue& selecionar_proxima(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    Forward(self, Player(), Param(argc, args, 0), RValue_ToInt32(&Param(argc, args, 1)));
    return Undefined(result);
}

RValue& selecionar_anterior(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    Backward(self, Player(), Param(argc, args, 0), RValue_ToInt32(&Param(argc, args, 1)));
    return Undefined(result);
}

// Ends a drag without touching the selection or the final pose. A placed card stays in
// cartas_encaixadas.
RValue& descartar(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    Set(self, v_dragging, 0);
    Set(self, v_in_dragging, kNoone);
    return Undefined(result);
}

// Each player gets an array of their own, since cards are later pushed into a single player's list
// in place.
RValue FourEmpty(CInstance* self)
{
    RValue lists = Call(self, nullptr, b_array_create, {0});
    for (int32_t p = 0; p < kPlayers; ++p) StoreElement(lists, p, Call(self, nullptr, b_array_create, {0}));
    return lists;
}

// The order is fixed and read by index elsewhere: 0 card, 1 x, 2 y, 3 scale, 4 rotation.
RValue Entry(CInstance* self, const RValue& card, double x, double y, double scale, double rot)
{
    RValue e = Call(self, nullptr, b_array_create, {0});
    for (const Arg& a : {Arg(card), Arg(x), Arg(y), Arg(scale), Arg(rot)}) Call(self, nullptr, b_array_push, {e, a});
    return e;
}

// One frame of the routine: what the steps share.
struct Frame {
    CInstance* self;
    int32_t player, n;
    // visible is taken once at the start of the frame. A card dropped into a slot during the frame
    // is still in it, so indexes stay valid until the drawing ends.
    RValue visible, entries;
    hand::Band band;
    double y;
    bool drag;

    RValue Card(int32_t i) const { return ElementOf(visible, i); }
    int32_t CardId(int32_t i) const { return int32_t(Real(Card(i))); }
    bool Command(int c, int type) const { return Truthy(CallFn(self, nullptr, &comando_check, {GetGlobal(player_interacted), c, type})); }
    // The draw skips Commands while this flag is set, so input already answered elsewhere in the
    // step is not answered again by the hand.
    void Click() const { SetGlobal(ui_clicou_nesse_step, true); }
    void Descartar() const
    {
        // A row shown with drag off must not cancel a drag, so the call is made only when this
        // frame handles dragging.
        if (drag) armas::CallMember(self, self, Get(self, v_id), v_descartar);
    }
    void Call0(const OwnVariable& method) const { armas::CallMember(self, self, Get(self, v_id), method); }
    void CallList(const OwnVariable& method) const { armas::CallMember(self, self, Get(self, v_id), method, {visible, n}); }
    bool Blocked() const { return Truthy(armas::CallMember(self, self, Arg(double(kController)).v, v_check_block, {Get(self, v_id)})); }
    // The entry of a focus-0 command in a later sub-stage: the hand takes the focus at its first card.
    void Enter(bool descartar) const
    {
        // In sub-stage 0 these commands do not lead into the hand, and the focus stays at nothing.
        if (SubStage() <= 0) return;
        Click();
        Call0(v_primeira);
        // Set after the selection method, because that method may itself have moved the focus; the
        // hand has the last word here.
        SetFocus(kHand);
        if (descartar) Descartar();
    }
};

// Keyboard and gamepad commands, each check reading the focus anew, then the confirm.
void Commands(Frame& f)
{
    const int32_t p = f.player;
    // The blocks are not exclusive. If left and right are pressed in one frame with no focus, left
    // enters at the first selectable card and right then steps on to the next one.
    if (f.Command(kLeft, kPressed)) {
        if (Focus() == kNothing) f.Enter(true);
        else if (Focus() == kHand) f.Click(), f.CallList(v_anterior), f.Descartar();
    }
    if (f.Command(kRight, kPressed)) {
        if (Focus() == kNothing) f.Enter(true);
        else if (Focus() == kHand) f.Click(), f.CallList(v_proxima), f.Descartar();
    }
    if (f.Command(kUp, kPressed)) {
        if (Focus() == kNothing) f.Enter(false);
        else if (Focus() == kHand) {
            f.Click();
            // In sub-stage 0 up leads to the first offered card. Later it leads to a slot: the
            // special one if a special card is selected, else by the side of the row. With five
            // cards the limit is 2.5, so indexes 0 to 2 go to the day slot and 3 and 4 to the
            // night slot.
            if (SubStage() == 0) {
                SetFocus(kOffer);
                SetGlobalAt(cartas_ofertadas_no_planejamento_selecionada, p, 0);
            } else if (Truthy(GetOn(kController, v_especial_selecionada))) SetFocus(kSlotEspecial);
            else SetFocus(Selection(p) <= f.n / 2.0 ? kSlotDia : kSlotNoite);
            // Cleared only now, since the choice between day and night above still needs the
            // index.
            SetSelection(p, -1);
            f.Descartar();
        }
    }
    if (f.Command(kNext, kPressed) || f.Command(kDown, kPressed)) {
        // The drag is cancelled before the focus is looked at, so these two commands end it even
        // when the hand does not have the focus.
        f.Descartar();
        if (Focus() == kNothing) f.Enter(false);
        else if (Focus() == kHand) {
            SetSelection(p, -1);
            SetFocus(SubStage() == 0 ? kAccept : kBack);
        }
    }
    if (f.Command(kPrevious, kPressed)) {
        f.Descartar();
        if (Focus() == kNothing) f.Enter(false);
        else if (Focus() == kHand) {
            f.Click();
            SetFocus(kNothing);
            SetSelection(p, -1);
        }
    }
    // Read after the movement commands, so a confirm in the same frame acts on the card they moved
    // to.
    const double sel = Selection(p);
    const double dragging = GetReal(f.self, v_dragging);
    // State 2 is excluded because releasing the mouse then is a drop, which Drag handles. State 1
    // is let through: a press and release with little movement counts as a click on the card.
    if (Focus() != kHand || sel == -1 || SubStage() == 0 || (dragging != 0 && dragging != 1)) return;
    if (!f.Command(kConfirm, kPressed) && !f.Command(kMouse, kReleased)) return;
    f.Click();
    const RValue card = f.Card(int32_t(sel));
    const int32_t popup = objects::obj_planejamento_selecionar_carta_em_duas_etapas;
    // The card goes to the object that asks for its slot in a second step. While it is set there,
    // the row does not draw that card.
    SetOn(popup, v_pre_selecionada, card);
    SetOn(kController, v_em_popup_de, GetOn(popup, v_id));
    const bool diaEmpty = IsNoone(GetOn(int32_t(GetRealOn(kController, v_slot_dia)), v_carta_encaixada));
    const bool noiteEmpty = IsNoone(GetOn(int32_t(GetRealOn(kController, v_slot_noite)), v_carta_encaixada));
    // A special card has one choice. For the others, two empty period slots leave the focus at
    // nothing, a lone empty day slot gets the focus, and in the remaining cases, both slots filled
    // included, it goes to night.
    if (GetRealOn(int32_t(Real(card)), v_tipo) == kSpecial) SetFocus(kChoiceEspecial);
    else if (diaEmpty && noiteEmpty) SetFocus(kNothing);
    else SetFocus(diaEmpty ? kChoiceDia : kChoiceNoite);
    SetSelection(p, -1);
    f.Descartar();
}

// The pointer selects the card it points at once it moved, for the player who uses the mouse.
void Hover(Frame& f)
{
    if (Real(GetGlobal(player_interacted)) != Real(CallFn(f.self, nullptr, &comando_player_clicked))) return;
    // A resting pointer must not take the selection back from the keyboard or gamepad, so nothing
    // happens until the mouse has moved.
    if (!Truthy(GetOn(kController, v_mouse_moveu)) || f.Blocked()) return;
    int32_t hover = hand::Hover(GetReal(f.self, v_mouse_x), GetReal(f.self, v_mouse_y), f.band, f.y, f.n);
    // A card that may not be chosen counts as no card, so pointing at it also clears the
    // selection.
    if (hover != -1 && !Selectable(f.self, f.Card(hover))) hover = -1;
    SetSelection(f.player, hover);
    if (hover == -1) {
        // The focus is released only if the hand holds it; a button elsewhere that has the focus
        // keeps it while the pointer is off the row.
        if (Focus() == kHand) SetFocus(kNothing);
    } else {
        SetFocus(kHand);
    }
}

// The slots a card may be carried into, in the order they are tried, with the card types each takes.
// Letting any card into any slot would put a period card in the special slot, where it is activated
// as a planning card, its weapon never fires and its effect counts down only in planning; so the
// special slot takes the special type alone and the day and night slots the period types.
struct SlotKind {
    const Variable* var;
    bool special;
};
constexpr SlotKind kSlots[] = {{&v_slot_dia, false}, {&v_slot_noite, false}, {&v_slot_especial, true}};

// Type 8 fits the special slot alone, and types 0 to 7 fit day and night alike. A type outside 0
// to 8 fits none.
bool Fits(const SlotKind& slot, double tipo) { return slot.special ? tipo == kSpecial : (tipo >= 0 && tipo <= 7); }

// Press, lift, carry and drop; true when the card was placed into a slot in this frame.
bool Drag(Frame& f, int32_t s)
{
    CInstance* self = f.self;
    const bool mobile = Truthy(GetGlobal(is_mobile_device));
    // A drag needs a selected card. Without one a leftover state would make the next selected card
    // start as already pressed or carried.
    if (s == -1 && GetReal(self, v_dragging) != 0) Set(self, v_dragging, 0);
    bool over = false;
    const double mx = GetReal(self, v_mouse_x), my = GetReal(self, v_mouse_y);
    // With no selection the entry stays undefined, which is why each step that uses it checks s
    // first.
    const RValue entry = s == -1 ? RValue() : ElementOf(f.entries, s);
    // Takes hold of the card where it is drawn now. If it lies at x 100 and the pointer at 130,
    // the offset is 30; with the pointer at 150 the carried card is then placed at 120.
    auto grab = [&](double state) {
        const double tx = Real(ElementOf(entry, 1)), ty = Real(ElementOf(entry, 2));
        Set(self, v_x_final, tx);
        Set(self, v_y_final, ty);
        Set(self, v_dragging, state);
        Set(self, v_in_dragging, f.Card(s));
        Set(self, v_off_x, mx - tx);
        Set(self, v_off_y, my - ty);
    };
    // Picking up needs the button held, not freshly pressed. So after an abandoned lift a new
    // press state starts in the next frame, measured from the pointer's new place.
    if (s != -1 && f.Command(kMouse, kHeld) && SubStage() != 0 && GetReal(self, v_dragging) == 0) grab(1);
    if (s != -1 && GetReal(self, v_dragging) == 1) {
        // Final position plus offset is the pointer at the press, so dx and dy are the distance
        // moved since then. LiftOf turns them into abandon, drag or neither.
        const double dx = mx - (GetReal(self, v_x_final) + GetReal(self, v_off_x));
        const double dy = my - (GetReal(self, v_y_final) + GetReal(self, v_off_y));
        const hand::Lift lift = hand::LiftOf(dx, dy, mobile);
        if (lift == hand::Lift::Abandon) Set(self, v_dragging, 0);
        // Grabbing a second time measures the offset from the current pose, so the card does not
        // jump when the carrying begins.
        if (lift == hand::Lift::Drag) grab(2);
    }
    // Not an else branch: the frame that lifts the card also carries it.
    if (s != -1 && GetReal(self, v_dragging) == 2) {
        Set(self, v_s_final, mobile ? 0.8 : 0.7);
        Set(self, v_a_final, 3);
        Set(self, v_x_final, mx - GetReal(self, v_off_x));
        Set(self, v_y_final, my - GetReal(self, v_off_y));
        const RValue card = f.Card(s);
        const double sc = Real(ElementOf(entry, 3));
        // The slot test uses the middle of the card, not the pointer: half the card's size at its
        // current scale, added to its upper left corner.
        const double cx = GetReal(self, v_x_final) + hand::kCardW * sc / 2, cy = GetReal(self, v_y_final) + hand::kCardH * sc / 2;
        const double tipo = GetRealOn(f.CardId(s), v_tipo);
        for (const SlotKind& kind : kSlots) {
            const RValue slot = GetOn(kController, *kind.var);
            const int32_t sid = int32_t(Real(slot));
            const RValue held = GetOn(sid, v_carta_encaixada);
            // A slot that already holds this very card counts as free. The card is put in while
            // still hovering, so from the next frame on the slot is no longer empty.
            const bool free = IsNoone(held) || Equal(held, card);
            const double r = Real(armas::CallMember(self, self, slot, v_raio));
            const double sx = Real(armas::CallMember(self, self, slot, v_x_meio)), sy = Real(armas::CallMember(self, self, slot, v_y_meio));
            if (free && Fits(kind, tipo) && Truthy(Call(self, nullptr, b_point_in_circle, {cx, cy, sx, sy, r}))) {
                // Over a fitting slot the target snaps from the pointer to the slot's own
                // position, rotation and scale, which previews the drop.
                Set(self, v_x_final, armas::CallMember(self, self, slot, v_x_encaixe));
                Set(self, v_y_final, armas::CallMember(self, self, slot, v_y_encaixe));
                Set(self, v_a_final, 1);
                Set(self, v_s_final, 0.65);
                armas::CallMember(self, self, slot, v_encaixar, {card});
                over = true;
            } else if (Equal(held, card)) {
                // The card was carried out of the slot it had been put into while hovering.
                // Without this the slot would go on holding a card that is back in the hand.
                SetOn(sid, v_carta_encaixada, kNoone);
            }
        }
    }
    // While a card is selected and the button is not released the drag goes on. The resets below
    // run on a release, and in each frame without a selection.
    if (s != -1 && !f.Command(kMouse, kReleased)) return false;
    Set(self, v_dragging, 0);
    Set(self, v_in_dragging, kNoone);
    SetSelection(f.player, -1);
    if (s == -1 || !over) return false;
    // The push must come before the call to the first-card method, which builds the visible list
    // anew and would otherwise offer the card just placed.
    Call(self, nullptr, b_array_push, {ElementOf(Get(self, v_encaixadas), f.player), f.Card(s)});
    // Set before the selection method, so that it can still move the focus on when no selectable
    // card is left.
    SetFocus(kHand);
    f.Call0(v_primeira);
    return true;
}

}  // namespace
}  // namespace mao_draw

using namespace mao_draw;

RValue& cartas_em_maos_draw_init(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    SetValue(self, v_draw_position, FourEmpty(self));
    // -1 marks a card that has not been drawn yet; the draw then takes its starting pose from the
    // hand's entry.
    With(self, other, int(objects::obj_carta), [](CInstance* card, CInstance*) {
        for (const Variable* v : {&v_draw_x, &v_draw_y, &v_draw_scale, &v_draw_rot}) Set(card, *v, -1);
    });
    SetValue(self, v_primeira, Method(&selecionar_primeira, self));
    SetValue(self, v_ultima, Method(&selecionar_ultima, self));
    SetValue(self, v_proxima, Method(&selecionar_proxima, self));
    SetValue(self, v_anterior, Method(&selecionar_anterior, self));
    SetValue(self, v_encaixadas, FourEmpty(self));
    Set(self, v_dragging, 0);
    Set(self, v_in_dragging, kNoone);
    for (const OwnVariable* v : {&v_off_x, &v_off_y, &v_x_final, &v_y_final, &v_a_final}) Set(self, *v, 0);
    Set(self, v_s_final, 0.7);
    SetValue(self, v_descartar, Method(&descartar, self));
    return Undefined(result);
}

// (player, area left x, row top y, area width, drag = true)
RValue& cartas_em_maos_draw(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    const RValue& dragArg = Param(argc, args, 4);
    Frame f{self, RValue_ToInt32(&Param(argc, args, 0)), 0, RValue(), RValue(), {}, Real(Param(argc, args, 2)),
            RValue_Kind(&dragArg) == VALUE_UNDEFINED || Truthy(dragArg)};
    f.visible = Visible(self, f.player);
    f.n = LengthOf(f.visible);
    // An empty row answers no commands or pointer and leaves the focus and the selection as they
    // are.
    if (f.n == 0) return Undefined(result);
    f.band = hand::SmallHand(f.n, Real(Param(argc, args, 1)), Real(Param(argc, args, 3)));
    const RValue positions = Get(self, v_draw_position);
    f.entries = ElementOf(positions, f.player);
    // Entries are rebuilt when the number of visible cards changes. The old ones are kept to tell
    // cards that were already in the row from new arrivals.
    if (LengthOf(f.entries) != f.n) {
        const RValue old = Call(self, other, b_array_union, {f.entries, Call(self, other, b_array_create, {0})});
        f.entries = Call(self, other, b_array_create, {0});
        StoreElement(positions, f.player, f.entries);
        for (int32_t i = 0; i < f.n; ++i) {
            const RValue card = f.Card(i);
            const int32_t id = f.CardId(i);
            const bool known = Real(CallFn(self, other, &array_encontrar_indice_por_valor_do_subarray, {old, 0, card})) != -1;
            // A new card that was never drawn starts at the middle of the band and hand::kH below
            // the row, so it slides up into place. A card with a drawn pose goes on from there,
            // for example when it returns from a slot.
            const RValue e = !known && GetRealOn(id, v_draw_x) == -1
                                 ? Entry(self, card, f.band.x + f.band.w / 2, f.y + hand::kH, hand::kRestScale, 0)
                                 : Entry(self, card, GetRealOn(id, v_draw_x), GetRealOn(id, v_draw_y), GetRealOn(id, v_draw_scale),
                                         GetRealOn(id, v_draw_rot));
            Call(self, other, b_array_push, {f.entries, e});
        }
    }
    if (!Truthy(GetGlobal(ui_clicou_nesse_step)) && !Truthy(GetGlobal(in_pause_any)) && !f.Blocked()) Commands(f);
    const double dragging = GetReal(self, v_dragging);
    // While a card is carried the pointer does not choose: leaving the row would clear the
    // selection, and Drag would end the drag.
    if (!f.drag || dragging == 0 || dragging == 1) Hover(f);
    if (Focus() != GetReal(self, v_botao_id)) SetSelection(f.player, -1);
    // Taken before Drag, which may clear or move the selection. The rest of the frame goes on
    // treating this card as the selected one.
    const int32_t s = int32_t(Selection(f.player));
    const bool placed = f.drag && Drag(f, s);

    // With nothing selected the flag keeps its last value, but a filled special slot always turns
    // it on in the next line.
    if (s != -1 && SubStage() != 0) SetOn(kController, v_especial_selecionada, GetRealOn(f.CardId(s), v_tipo) == kSpecial);
    if (!IsNoone(GetOn(int32_t(GetRealOn(kController, v_slot_especial)), v_carta_encaixada))) SetOn(kController, v_especial_selecionada, true);

    hand::Row row{f.n, s, f.band, f.y, Truthy(GetGlobal(is_mobile_device))};
    std::vector<bool> selectable;
    for (int32_t i = 0; i < f.n; ++i) selectable.push_back(Selectable(self, f.Card(i)));
    RValue channel;
    if (s != -1) channel = Call(self, other, b_animcurve_get_channel, {int(curves::ac_espacamento_cartas), 0});
    const std::vector<hand::Pose> targets = hand::Targets(row, selectable, [&](double t) {
        return CallReal(self, other, b_animcurve_channel_evaluate, {channel, t});
    });
    // k is the share of the remaining way covered in this frame, derived from the frame's time.
    // With k 0.25 a card at x 100 heading for 200 is stored at 125.
    const double k = hand::Smoothing(GetGlobalReal(delta_time_corrigido));
    const double finalDrag = GetReal(self, v_dragging);
    for (int32_t i = 0; i < f.n; ++i) {
        hand::Pose t = targets[size_t(i)];
        // A card placed in this frame has its drag state back at 0 already, so placed is needed
        // for it to keep heading for the slot instead of its old place in the row.
        if (i == s && (finalDrag == 2 || placed))
            t = {GetReal(self, v_x_final), GetReal(self, v_y_final), GetReal(self, v_s_final), GetReal(self, v_a_final)};
        const RValue entry = ElementOf(f.entries, i);
        const int32_t id = f.CardId(i);
        const bool neverDrawn = GetRealOn(id, v_draw_x) == -1;
        const double start[4] = {neverDrawn ? Real(ElementOf(entry, 1)) : GetRealOn(id, v_draw_x),
                                 neverDrawn ? Real(ElementOf(entry, 2)) : GetRealOn(id, v_draw_y),
                                 neverDrawn ? Real(ElementOf(entry, 3)) : GetRealOn(id, v_draw_scale),
                                 neverDrawn ? Real(ElementOf(entry, 4)) : GetRealOn(id, v_draw_rot)};
        const double target[4] = {t.x, t.y, t.scale, t.rot};
        // Index 0 of the entry is the card itself, so the four pose values go to 1 to 4.
        for (int32_t e = 0; e < 4; ++e) StoreElement(entry, e + 1, Call(self, other, b_lerp, {start[e], target[e], k}));
    }

    const RValue popupCard = GetOn(objects::obj_planejamento_selecionar_carta_em_duas_etapas, v_pre_selecionada);
    const double ramSize = GetGlobalReal(g_ram_texture_size);
    const cards::CoverLooks looks;
    for (int32_t i = 0; i < f.n; ++i) {
        const RValue entry = ElementOf(f.entries, i);
        const double x = Real(ElementOf(entry, 1)), y = Real(ElementOf(entry, 2));
        const double scale = Real(ElementOf(entry, 3)), rot = Real(ElementOf(entry, 4));
        const RValue card = f.Card(i);
        if (i == s) {
            // The card's badge outline is filled before the selection's own: the wait at the
            // selection outline's first sampling then covers both fills (see FillSelectedBadgeAhead).
            if (!Equal(card, popupCard)) With(self, other, card, [&](CInstance* c, CInstance*) { cards::FillSelectedBadgeAhead(c, self, scale, rot); });
            With(self, other, card, [&](CInstance* c, CInstance* o) {
                // ram_texture_size also picks the frame sprite. At size 0 the sprite is drawn at
                // twice the card's scale: 0.65 becomes 1.3.
                const double fs = ramSize == 0 ? scale * 2 : scale;
                // Drawn before carta_draw, so the card's own picture comes to lie on top of the
                // outline.
                CallFn(c, o, &draw_sprite_ext_selected,
                       {ElementOf(Get(c, v_spr_moldura), int32_t(ramSize)), 0, x, y, fs, fs, rot, 16777215, 1, 4233445, 8, 10});
                armas::CallMethodValue(c, o, Get(c, v_destacar));
            });
        }
        // The card held by the two-step choice is left out of the row here.
        if (Equal(card, popupCard)) continue;
        // The next card drawn lies over this one: its body hides part of this one's, which is then
        // not laid where it would only be covered.
        int32_t next = i + 1;
        while (next < f.n && Equal(f.Card(next), popupCard)) ++next;
        outline::Rect cover;
        bool covered = false;
        if (next < f.n) {
            const RValue e = ElementOf(f.entries, next);
            With(self, other, f.Card(next), [&](CInstance* c, CInstance*) {
                covered = cards::BodyCover(c, self, Real(ElementOf(e, 1)), Real(ElementOf(e, 2)), Real(ElementOf(e, 3)),
                                           Real(ElementOf(e, 4)), next == s, cover);
            });
        }
        if (covered) {
            // Lives until the end of this block, so the cover spans just the one carta_draw call.
            // The last card drawn has no follower and takes the other branch.
            const cards::CoveredBody hidden(cover);
            CallFn(self, other, &carta_draw, {card, x, y, scale, rot, i == s, true, i == s});
        } else {
            CallFn(self, other, &carta_draw, {card, x, y, scale, rot, i == s, true, i == s});
        }
    }
    return Undefined(result);
}

}  // namespace game
