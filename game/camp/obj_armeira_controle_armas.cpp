// The gunsmith screen's weapon list and its cards. The list makes one card per unlocked weapon when
// it is created; every frame its Draw slides the list in or out, scrolls it (wheel, drag with
// inertia and elastic bounds, following the keyboard's selection), lays the cards out in a grid of
// 600 x 1280 cells, draws them and runs each card's input: hover, navigation, the form switch and
// the equip action, which stores the card's weapon as the open form's starting weapon and saves.
// A card only looks its weapon up once; the list draws it.
#include <algorithm>
#include <cmath>

#include "game/battle/Weapons.h"
#include "game/camp/Gunsmith.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Saving.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "game/presentation/Camera.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"

namespace game {
namespace armeira_armas {

// Builds a scrollable grid of weapon cards and handles its input inside Draw, where layout and hit
// areas share the same coordinates. Each Draw measures the view into a Frame, runs Scroll, then
// walks the cards in array order: draw, input rules, and a scroll towards the selected card if the
// keyboard last moved. A card is selected only when the controller's focus is the list and
// arma_selecionada equals its index, so both are changed together. Scroll must come first, since
// the row positions depend on the slide and scroll it leaves behind.
Builtin b_event_inherited("event_inherited"), b_instance_create_layer("instance_create_layer"), b_struct_set("struct_set");
Builtin b_array_create("array_create"), b_array_push("array_push"), b_point_in_rectangle("point_in_rectangle");
Builtin b_mouse_wheel_up("mouse_wheel_up"), b_mouse_wheel_down("mouse_wheel_down"), b_draw_sprite_ext("draw_sprite_ext");
Builtin b_draw_text_ext_transformed("draw_text_ext_transformed");
Variable v_y("y"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y"), v_room_height("room_height");
OwnVariable v_arma_id("arma_id"), v_spr_arma("spr_arma"), v_txt_id_titulo("txt_id_titulo"), v_txt_id_texto("txt_id_texto");
OwnVariable v_arma_draw_class("arma_draw_class"), v_botao_id("botao_id");
OwnVariable v_arma_selecionada("arma_selecionada"), v_array_armas("array_armas"), v_mouse_x_prev("mouse_x_prev");
OwnVariable v_mouse_y_prev("mouse_y_prev"), v_scroll_y_min("scroll_y_min"), v_scroll_y_max("scroll_y_max");
OwnVariable v_y_scroll("y_scroll"), v_scroll_vel("scroll_vel"), v_scroll_friction("scroll_friction");
OwnVariable v_scroll_sensibilidade("scroll_sensibilidade"), v_scroll_elasticidade("scroll_elasticidade");
OwnVariable v_scroll_drag_y("scroll_drag_y"), v_scroll_drag_ativo("scroll_drag_ativo");
OwnVariable v_moveu_nao_por_mouse("moveu_nao_por_mouse"), v_botao_selecionado("botao_selecionado");
OwnVariable v_segunda_tela_aberta("segunda_tela_aberta");

namespace k {
const Const arma_id{"arma_id"}, armas{"Armas"}, equipar{"ARMEIRA_EQUIPAR_ARMA"};
}

constexpr double kWhite = 16777215, kBrown = 987415, kOutline = 4274122;
constexpr int kTextFont = fonts::fnt_texto, kTitleFont = fonts::fnt_titulo;
constexpr int kCard[] = {sprites::spr_armeira_carta_1k, sprites::spr_armeira_carta_2k};
constexpr int kEquip[] = {sprites::spr_armeira_botao_equipar_1k, sprites::spr_armeira_botao_equipar_2k};
constexpr int kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kConfirm = 4, kMouse = 5, kNext = 7, kPrevious = 8;
constexpr int kHeld = 0, kPressed = 1, kReleased = 2;
constexpr double kCellW = 600, kCellH = 1280, kChipLimit = 440;
constexpr int32_t kController = objects::obj_armeira_controle;

// What one frame of the list works with.
struct Frame {
    CInstance* self;
    CInstance* other;
    RValue player;
    // The first three are view edges and x1 is where the card area begins. The scale s is 2 with
    // the 1k art and 1 with the 2k art, so positions on the card need no change between them.
    double top, bottom, right, x1, margin, s;
    int columns, n;
    // Filled by Scroll and read by CardRules; it cannot be worked out later in the frame, because
    // Scroll then overwrites the previous mouse position.
    bool mouseUsed;
};

bool Check(const Frame& f, int command, int check)
{
    return Truthy(CallFn(f.self, f.other, &comando_check, {f.player, command, check}));
}
bool Pressed(const Frame& f, int command) { return Check(f, command, kPressed); }
double Lerp(const Frame& f, double from, double to, const Arg& time)
{
    return Real(CallFn(f.self, f.other, &lerp_delta_time, {from, to, time}));
}
// A template because the list's values come in two kinds, built-in variables such as y and the
// object's own, such as y_scroll.
template <class V>
double Own(const Frame& f, const V& v)
{
    return GetReal(f.self, v);
}
template <class V>
void SetOwn(const Frame& f, const V& v, double value)
{
    Set(f.self, v, value);
}
bool Focused() { return Screens_Is(GetOn(kController, v_botao_selecionado), kGunsmithList); }
// Unlike Select on the flags, this does not claim the step; callers pair it with Consume or
// keyboard.
void Focus(int64_t id) { SetOn(kController, v_botao_selecionado, Gunsmith_Id(id)); }
void Consume() { SetGlobal(ui_clicou_nesse_step, true); }
// The runtime's clamp: raised to the low bound, then lowered to the high one (so with the bounds
// crossed, as a list shorter than the view makes them, the high one wins).
double Clamp(double v, double lo, double hi)
{
    if (v < lo) v = lo;
    // With crossed bounds, Clamp(60, 60, -40) passes the first test and still returns -40.
    return v > hi ? hi : v;
}
// The first row's y: slide plus view top minus scroll. With the slide at 0, the view top at 0 and
// the scroll at 60, the row starts at -60.
double ListTop(const Frame& f) { return Own(f, v_y) + f.top - Own(f, v_y_scroll); }
bool MouseIn(const Frame& f, double x1, double y1, double x2, double y2)
{
    return CallReal(f.self, f.other, b_point_in_rectangle,
                    {GetBuiltinGlobal(v_mouse_x), GetBuiltinGlobal(v_mouse_y), x1, y1, x2, y2}) > 0.5;
}

// Steps 1 to 8 of the frame: slide, wheel, drag, inertia and whether the mouse is in use.
void Scroll(Frame& f)
{
    const double min = Own(f, v_scroll_y_min), elastic = Own(f, v_scroll_elasticidade), sens = Own(f, v_scroll_sensibilidade);
    // While the first page is open the list sinks 2560 down, eases its scroll back to the start
    // and drops any drag, so that it reopens at the top and not attached to the pointer.
    if (Screens_Is(GetOn(kController, v_segunda_tela_aberta), 0)) {
        SetOwn(f, v_y_scroll, Lerp(f, Own(f, v_y_scroll), min, RValue()));
        SetOwn(f, v_scroll_drag_y, 0);
        Set(f.self, v_scroll_drag_ativo, false);
        SetOwn(f, v_y, Lerp(f, Own(f, v_y), 2560, 1));
    } else {
        SetOwn(f, v_y, Lerp(f, Own(f, v_y), 0, 1));
    }
    const double y = Own(f, v_y);
    // The area moves with the slide, so a list that is still below the pointer ignores wheel and
    // drag.
    const bool inside = MouseIn(f, f.x1, y, f.right, y + Real(GetBuiltinGlobal(v_room_height)));
    const bool mousePlayer = Screens_Is(CallFn(f.self, f.other, &comando_player_clicked), Real(f.player));
    // The upper bound is the one the card loop left in the previous Draw, or the initial 1000 on
    // the first, since this frame's loop has not run yet.
    const auto clampScroll = [&](double v) { return Clamp(v, min, Own(f, v_scroll_y_max)); };
    if (inside && mousePlayer && Truthy(Call(f.self, f.other, b_mouse_wheel_up)))
        SetOwn(f, v_y_scroll, clampScroll(Own(f, v_y_scroll) - 50 * sens));
    if (inside && mousePlayer && Truthy(Call(f.self, f.other, b_mouse_wheel_down)))
        SetOwn(f, v_y_scroll, clampScroll(Own(f, v_y_scroll) + 50 * sens));
    const double my = Real(GetBuiltinGlobal(v_mouse_y));
    // Pressing also zeroes the velocity, so taking hold of a coasting list stops it.
    if (inside && Check(f, kMouse, kPressed)) {
        Set(f.self, v_scroll_drag_ativo, true);
        SetOwn(f, v_scroll_drag_y, my);
        SetOwn(f, v_scroll_vel, 0);
    }
    if (Truthy(Get(f.self, v_scroll_drag_ativo)) && Check(f, kMouse, kHeld)) {
        // The scroll runs against the pointer: moving down 30 gives d = 30 and lowers the scroll
        // by 30, so the cards move down with the pointer. Storing my each frame makes d the
        // movement of one frame only.
        const double d = (my - Own(f, v_scroll_drag_y)) * sens;
        SetOwn(f, v_scroll_drag_y, my);
        const double ys = Own(f, v_y_scroll), max = Own(f, v_scroll_y_max);
        // Past a bound the scroll is first eased back towards it and then still moved by d, which
        // gives a growing resistance. At 60 with a minimum of 60, d = 30 gives 30; on the next
        // frame part of that is recovered before d is taken off again.
        if (ys - d < min) SetOwn(f, v_y_scroll, Lerp(f, ys, min, elastic));
        else if (ys - d > max) SetOwn(f, v_y_scroll, Lerp(f, ys, max, elastic));
        SetOwn(f, v_y_scroll, Own(f, v_y_scroll) - d);
    }
    if (Truthy(Get(f.self, v_scroll_drag_ativo)) && Check(f, kMouse, kReleased)) {
        Set(f.self, v_scroll_drag_ativo, false);
        // The velocity is the pointer's travel since the drag last stored it, negated as in the
        // drag: 20 units upward gives +20, and the list coasts on the same way.
        SetOwn(f, v_scroll_vel, -(my - Own(f, v_scroll_drag_y)));
    }
    // Runs in the release frame too, as the drag flag was cleared just above. A velocity of 20
    // moves the list 20, then 17, then 14.45, about 133 in all.
    if (!Truthy(Get(f.self, v_scroll_drag_ativo))) {
        SetOwn(f, v_y_scroll, Own(f, v_y_scroll) + Own(f, v_scroll_vel));
        SetOwn(f, v_scroll_vel, Own(f, v_scroll_vel) * Own(f, v_scroll_friction));
        // Out of bounds the list eases back and loses its velocity, which would otherwise keep
        // pushing against the return.
        if (Own(f, v_y_scroll) < min) {
            SetOwn(f, v_y_scroll, Lerp(f, Own(f, v_y_scroll), min, elastic));
            SetOwn(f, v_scroll_vel, 0);
        }
        if (Own(f, v_y_scroll) > Own(f, v_scroll_y_max)) {
            SetOwn(f, v_y_scroll, Lerp(f, Own(f, v_y_scroll), Own(f, v_scroll_y_max), elastic));
            SetOwn(f, v_scroll_vel, 0);
        }
        // Repeated multiplication by the friction only approaches zero, so the tail is cut here.
        if (std::fabs(Own(f, v_scroll_vel)) < 0.1) SetOwn(f, v_scroll_vel, 0);
    }
    // Has to precede the two stores below: once the pair holds the current position, movement can
    // no longer be seen.
    f.mouseUsed = Gunsmith_MouseUsed(f.self, f.other, f.player);
    Set(f.self, v_mouse_x_prev, GetBuiltinGlobal(v_mouse_x));
    Set(f.self, v_mouse_y_prev, GetBuiltinGlobal(v_mouse_y));
}

void DrawCard(const Frame& f, CInstance* card, double cx, double cy, bool selected)
{
    const int size = variants::SizeIndex() == 0 ? 0 : 1;
    // The card art is drawn at nine tenths: 1.8 for the 1k art and 0.9 for the 2k.
    const double cs = f.s * 0.9;
    if (selected)
        CallFn(card, f.self, &draw_sprite_ext_selected, {kCard[size], 0, cx, cy, cs, cs, 0, kWhite, 1, kOutline, 10, 18});
    else
        Call(card, f.self, b_draw_sprite_ext, {kCard[size], 0, cx, cy, cs, cs, 0, kWhite, 1});
    Call(card, f.self, b_draw_sprite_ext,
         {variants::VariantOf(Get(card, v_spr_arma)), 0, cx + 85, cy + 175, f.s * 0.75, f.s * 0.75, 0, kWhite, 1});
    CallFn(card, f.self, &draw_set_text, {kTitleFont, 1, 1, kBrown});
    CallFn(card, f.self, &draw_text_stretched, {cx + 280, cy + 999, CallFn(card, f.self, &txt, {Get(card, v_txt_id_titulo)}), 440, 75});
    // A selected card shows the equip button where the chips and description would be, and returns
    // before drawing them.
    if (selected) {
        Call(card, f.self, b_draw_sprite_ext, {kEquip[size], 12, cx + 40, cy + 1040, cs, cs, 0, kWhite, 1});
        CallFn(card, f.self, &draw_set_text, {kTitleFont, 1, 1, kBrown});
        CallFn(card, f.self, &draw_text_stretched, {cx + 260, cy + 1155, CallFn(card, f.self, &txt, {k::equipar}), 290, 100});
        CallFn(card, f.self, &draw_maozinha_selected, {cx + 440, cy + 1100});
        return;
    }
    const double h = Gunsmith_DrawChips(card, f.self, cx + 60, cy + 1205, kChipLimit);
    CallFn(card, f.self, &draw_set_text, {kTextFont, 1, 1, kBrown});
    // Centres the description between the title and the chips, whose height h was just returned:
    // with h = 100 the span is cy + 1030 to cy + 1100 and the text sits at cy + 1065.
    const double ty = ((cy + 1030) + (cy + 1200 - h)) / 2;
    // The wrap width applies before scaling, so 410 is divided by 0.22, about 1864, to come out
    // 410 wide on screen.
    Call(card, f.self, b_draw_text_ext_transformed,
         {cx + 280, ty, CallFn(card, f.self, &txt, {Get(card, v_txt_id_texto)}), 130, 410 / 0.22, 0.22, 0.22, 0});
}

// Stores the card's weapon as the open form's starting weapon (and saves), then shows the
// starting weapons on the slots and the switch.
void Equip(const Frame& f, CInstance* card)
{
    const double page = GetRealOn(kController, v_segunda_tela_aberta);
    const RValue weapon = CallFn(card, f.self, &conteudo_armas_get_id, {Get(card, v_arma_id)});
    // The open page decides the form: 2 writes the animal's starting weapon, 3 the human's.
    if (Screens_Is(page, 2)) CallFn(f.self, f.other, &arma_inicial_animal_set, {f.player, weapon});
    else if (Screens_Is(page, 3)) CallFn(f.self, f.other, &arma_inicial_humano_set, {f.player, weapon});
    const int32_t p = int32_t(Real(f.player));
    // Read back after the setter so that the slots and the switch get the pair as it now stands,
    // including the form that was not touched.
    const RValue animal = ElementOf(GetGlobal(arma_inicial_animal), p), human = ElementOf(GetGlobal(arma_inicial_humano), p);
    With(f.self, f.other, int(objects::obj_armeira_slots), [&](CInstance* slot, CInstance* o) {
        CallFn(slot, o, &armeira_slots_definir_arma, {Screens_Is(Get(slot, v_botao_id), kGunsmithDaySlot) ? animal : human});
    });
    With(f.self, f.other, int(objects::obj_armeira_switch), [&](CInstance* sw, CInstance* o) {
        CallFn(sw, o, &armeira_switch_definir_armas, {animal, human});
    });
}

// The card's input rules (card i, `selected` as drawn this frame).
void CardRules(Frame& f, CInstance* card, int i, double cx, double cy, bool selected)
{
    // This test also stops a press from running along the row. Right on card 0 makes card 1
    // selected before the loop reaches it in the same frame, and without the claim card 1 would
    // act on the same press.
    if (Truthy(GetGlobal(ui_clicou_nesse_step)) || Truthy(GetGlobal(in_pause_any))) return;
    const auto select = [&](double index) { SetOwn(f, v_arma_selecionada, index); };
    const auto keyboard = [&] {
        Set(f.self, v_moveu_nao_por_mouse, true);
        Consume();
    };
    if (Screens_Is(CallFn(f.self, f.other, &comando_player_clicked), Real(f.player)) && f.mouseUsed) {
        // Hover is ignored during a drag, so cards passing under the pointer do not take the
        // selection.
        if (!Truthy(Get(f.self, v_scroll_drag_ativo))) {
            if (MouseIn(f, cx + 60, cy + 80, cx + 570, cy + 1290)) {
                Focus(kGunsmithList);
                select(i);
                Consume();
            } else if (Focused() && selected) {
                Focus(kGunsmithNone);
                select(-1);
                Consume();
            }
        }
        // Using the mouse turns off the follow-scroll in Draw, which would otherwise pull the list
        // back towards the selected card while it is dragged.
        Set(f.self, v_moveu_nao_por_mouse, false);
    }
    // Confirm works wherever the pointer is, but a mouse release must land on the equip button's
    // area. A card hovered for the first time this frame was passed as unselected, so a release
    // cannot equip it before its button has been drawn.
    if (Focused() && selected &&
        (Pressed(f, kConfirm) || (Check(f, kMouse, kReleased) && MouseIn(f, cx + 60, cy + 1040, cx + 490, cy + 1250)))) {
        Set(f.self, v_moveu_nao_por_mouse, true);
        Equip(f, card);
        Consume();
    }
    const double last = f.n - 1;
    if (Focused() && selected && Pressed(f, kDown)) {
        // Down lands on the last card when the row below is shorter: with 3 columns and 7 cards,
        // index 5 gives 8, held to 6.
        select(Clamp(i + f.columns, 0, last));
        keyboard();
    }
    if (Focused() && selected && Pressed(f, kUp)) {
        const int up = i - f.columns;
        // From the first row there is no card above, so the index is cleared and the focus goes to
        // the close button.
        select(up < 0 ? -1 : up);
        if (up < 0) Focus(kGunsmithClose);
        keyboard();
    }
    if (Focused() && selected && Pressed(f, kRight)) {
        // Right follows array order, so it passes from the end of a row to the start of the next
        // and stays put on the last card.
        select(Clamp(i + 1, 0, last));
        keyboard();
    }
    if (Focused() && selected && Pressed(f, kLeft)) {
        // The first column leads out to the close button instead of back to the previous row: with
        // 3 columns, index 3 leaves the list while index 4 goes to 3.
        if (i % f.columns == 0) {
            select(-1);
            Focus(kGunsmithClose);
        } else {
            select(Clamp(i - 1, 0, last));
        }
        keyboard();
    }
    // There are only two forms, so Next and Previous both lead to the other one.
    for (int command : {kNext, kPrevious}) {
        if (!Focused() || !selected || !Pressed(f, command)) continue;
        Gunsmith_OpenPage(f.self, f.other, Screens_Is(GetOn(kController, v_segunda_tela_aberta), 2) ? 3 : 2);
        keyboard();
    }
    // Only the first card picks up a key when nothing is focused, so a single card answers and an
    // empty list answers nothing. Next and Previous are left out because the switch uses them to
    // change form in that state.
    if (i == 0 && Screens_Is(GetOn(kController, v_botao_selecionado), kGunsmithNone)) {
        for (int command : {kDown, kUp, kLeft, kRight, kConfirm}) {
            if (!Pressed(f, command)) continue;
            Focus(kGunsmithList);
            select(0);
            keyboard();
            break;
        }
    }
}

}  // namespace armeira_armas
using namespace armeira_armas;

void obj_armeira_arma_pre_create(CInstance* self, CInstance* other)
{
    Call(self, other, b_event_inherited);
    // A default only: the struct given to instance_create_layer replaces it before Create looks
    // the weapon up.
    Set(self, v_arma_id, 0);
}

// The card looks its weapon up as a slot does when shown a weapon (the same fields, in the same
// order), and carries the same chip routine.
void obj_armeira_arma_create(CInstance* self, CInstance* other)
{
    CallFn(self, other, &armeira_slots_definir_arma, {Get(self, v_arma_id)});
    SetValue(self, v_arma_draw_class, Method(&armeira_arma_draw_class, self));
}

void obj_armeira_controle_armas_create(CInstance* self, CInstance* other)
{
    Set(self, v_y, 1440);
    Set(self, v_arma_selecionada, -1);
    SetValue(self, v_array_armas, Call(self, other, b_array_create, {0}));
    const RValue unlocked = GetGlobal(armeira_armas_desbloqueadas);
    // Cards are pushed in the order of the unlocked array, and that position is the index used by
    // arma_selecionada and the grid.
    for (int32_t i = 0; i < LengthOf(unlocked); ++i) {
        RValue fields;
        VM_NewStruct(&fields);
        Call(self, other, b_struct_set, {fields, k::arma_id, ElementOf(unlocked, i)});
        // The card's own position does not matter, as the list draws it at its cell; the struct
        // carries arma_id in time for the card's Create.
        const RValue card = Call(self, other, b_instance_create_layer, {-1000, -1000, k::armas, int(objects::obj_armeira_arma), fields});
        Call(self, other, b_array_push, {Get(self, v_array_armas), card});
    }
    Set(self, v_mouse_x_prev, GetBuiltinGlobal(v_mouse_x));
    Set(self, v_mouse_y_prev, GetBuiltinGlobal(v_mouse_y));
    Set(self, v_scroll_y_min, 60);
    // Holds until Draw's loop computes the real bound, and stays as it is for an empty list, whose
    // loop never runs.
    Set(self, v_scroll_y_max, 1000);
    Set(self, v_y_scroll, 60);
    Set(self, v_scroll_vel, 0);
    Set(self, v_scroll_friction, 0.85);
    Set(self, v_scroll_sensibilidade, 1);
    Set(self, v_scroll_elasticidade, 0.5);
    Set(self, v_scroll_drag_y, 0);
    Set(self, v_scroll_drag_ativo, false);
    Set(self, v_moveu_nao_por_mouse, true);
}

void obj_armeira_controle_armas_draw(CInstance* self, CInstance* other)
{
    Frame f{self, other, GetGlobal(player_interacted), 0, 0, 0, 0, 0, 1, 1, 0, false};
    const double cx0 = GetGlobalReal(cam_x), cy0 = GetGlobalReal(cam_y), hw = GetGlobalReal(xMEIO), hh = GetGlobalReal(yMEIO);
    f.top = cy0 - hh;
    f.bottom = cy0 + hh;
    f.right = cx0 + hw;
    // Leaves the left 730 units of the view to the switch, whose hover area ends at 150 + 550 =
    // 700 when it is in place.
    f.x1 = cx0 - hw + 730;
    const GunsmithGrid grid = Gunsmith_Grid(f.right - f.x1);
    f.columns = grid.columns;
    f.margin = grid.margin;
    f.s = variants::SizeIndex() == 0 ? 2 : 1;
    Scroll(f);
    const RValue cards = Get(self, v_array_armas);
    f.n = LengthOf(cards);
    double cx = f.x1 + f.margin, cy = ListTop(f);
    const double yMax = GetGlobalReal(yMAX);
    for (int i = 0; i < f.n; ++i) {
        const double rowOffset = cy - ListTop(f);
        // Rewritten for each card, so after the loop the last row's bound remains. If yMAX is
        // 1440, a third row at offset 2560 gives 2520.
        SetOwn(f, v_scroll_y_max, rowOffset - yMax + 1400);
        // Clears the index when the focus went elsewhere, for example to the close button during
        // Step, so no card stays marked.
        if (!Focused()) SetOwn(f, v_arma_selecionada, -1);
        const bool selected = Own(f, v_arma_selecionada) == i;
        // The card is drawn before its rules run, so a selection it changes on itself shows in the
        // next frame.
        With(self, other, ElementOf(cards, i), [&](CInstance* card, CInstance*) {
            DrawCard(f, card, cx, cy, selected);
            CardRules(f, card, i, cx, cy, selected);
        });
        // Reads the index again instead of using selected, because CardRules may have just moved
        // it; a later card is then followed in this same pass, an earlier one in the next frame.
        if (Truthy(Get(self, v_moveu_nao_por_mouse)) && Own(f, v_arma_selecionada) == i) {
            bool follow = false;
            double target = 0;
            if (cy < f.top + 30) {
                // Brings the row to 30 units below the view's top: a row at offset 1280 aims at
                // 1250. The first row would aim at -30 and is held to the minimum of 60.
                target = std::max(cy - ListTop(f) - 30, Own(f, v_scroll_y_min));
                follow = true;
            } else if (cy >= f.bottom - kCellH - 120) {
                // The bound still belongs to this card's row at this point, so the target does
                // too: offset 1280 with yMAX 1440 gives a bound of 1240 and a target of 1360.
                target = Own(f, v_scroll_y_max) + 120;
                follow = true;
            }
            if (follow) SetOwn(f, v_y_scroll, Lerp(f, Own(f, v_y_scroll), target, Own(f, v_scroll_elasticidade)));
        }
        cx += kCellW;
        // Wraps when another cell would cross the view's right edge. The number of cells this
        // allows has to agree with f.columns, which the Up, Down and Left rules use to find rows.
        if (cx > f.right - kCellW) {
            cx = f.x1 + f.margin;
            cy += kCellH;
        }
    }
}

}  // namespace game
