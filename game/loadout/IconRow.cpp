// The icon rows' shared routine: an icon per equipped thing sliding toward the layout of its count
// and of the banner's state, the focus chain (hover, commands, hand-offs to the neighbours) and the
// drawing with the information popup that follows the selection. A row's own file gives its names,
// tables and icon picture (IconRowSpec).
//
// The position arrays start with 40 entries (60 for the modifiers) and grow on demand, so a row of
// any size keeps a place per icon; a selection that names no shown thing draws nothing (the back
// button and the items row hand an empty row the index 0).
#include <array>
#include <cmath>
#include <utility>

#include "game/cards/Cards.h"
#include "game/core/Contract.h"
#include "game/core/GameIds.h"
#include "game/core/Globals.h"
#include "game/core/Utilities.h"
#include "game/input/Comandos.h"
#include "game/loadout/Loadout.h"
#include "game/loadout/LoadoutRow.h"
#include "game/planning/Planning.h"
#include "game/presentation/Outline.h"
#include "game/presentation/Screens.h"
#include "game/presentation/Textures.h"

namespace game {
namespace icon_row {

Builtin b_point_in_circle("point_in_circle"), b_point_in_rectangle("point_in_rectangle"), b_new_array("@@NewVXLArray@@"), b_draw_sprite_ext("draw_sprite_ext");
Builtin b_array_create("array_create");
Variable v_x("x"), v_y("y"), v_mouse_x("mouse_x"), v_mouse_y("mouse_y"), v_sprite_index("sprite_index");
Variable v_image_xscale("image_xscale"), v_image_yscale("image_yscale"), v_image_index("image_index");
OwnVariable v_inst_banner("inst_banner"), v_estou_grande("estou_grande"), v_botao_id("botao_id");
OwnVariable v_botao_selecionado("botao_selecionado"), v_mouse_moveu("mouse_moveu");
Global ui_clicou_nesse_step("ui_clicou_nesse_step"), in_pause_any("in_pause_any");

constexpr double kStartX = 280, kStartY = 150, kWhite = 16777215, kOutline = 4233445;

}  // namespace icon_row
using namespace icon_row;

// ---- The focus of the planning screen ----
void LoadoutRow_SetFocus(const Arg& id) { SetOn(planning::kController, v_botao_selecionado, id); }
bool LoadoutRow_MouseInUse(CInstance* self, CInstance* other)
{
    return Equal(CallFn(self, other, &comando_player_clicked), GetGlobal(player_interacted)) &&
           Truthy(GetOn(planning::kController, v_mouse_moveu));
}
void LoadoutRow_Claim() { SetGlobal(ui_clicou_nesse_step, true); }
bool LoadoutRow_InputFree() { return !Truthy(GetGlobal(ui_clicou_nesse_step)) && !Truthy(GetGlobal(in_pause_any)); }

namespace {

int32_t Banner(CInstance* self) { return int32_t(Real(Get(self, v_inst_banner))); }

// Grows a position array to n entries, each new one [280, 150, 1].
void Grow(CInstance* self, const RValue& places, int n)
{
    for (int32_t i = LengthOf(places); i < n; ++i)
        StoreElement(places, i, Call(self, nullptr, b_new_array, {kStartX, kStartY, 1}));
}

double Clamp(double v, double lo, double hi)
{
    if (v < lo) v = lo;
    return v > hi ? hi : v;
}

double Component(const RValue& triple, int c) { return Real(ElementOf(triple, c)); }

// One icon: the frame (outlined when highlighted or selected), then the thing's own picture.
void DrawIcon(CInstance* self, CInstance* other, const IconRowSpec& row, const RValue& thing, double x, double y, double s,
              bool outlined)
{
    const RValue sprite = Get(self, v_sprite_index);
    const double xs = GetReal(self, v_image_xscale) * s, ys = GetReal(self, v_image_yscale) * s;
    const int frame = row.frame ? row.frame(thing) : 0;
    for (int kind : row.highlightKinds) {
        if (outlined || kind == 0) break;
        outlined = Truthy(CallFn(self, other, &classes_em_destaque_check, {LoadoutRow_Field(thing, row.thingClass), kind}));
    }
    if (outlined)
        CallFn(self, other, &draw_sprite_ext_selected,
               {sprite, frame, x, y, xs, ys, 0, kWhite, 1, kOutline, row.outlineLow, row.outlineHigh});
    else
        Call(self, other, b_draw_sprite_ext, {sprite, frame, x, y, xs, ys, 0, kWhite, 1});
    row.draw(self, other, thing, x, y, s);
}

// An empty row holding the focus passes it on: right, down and next (held, pressed or released)
// forward, then up, left and previous back; every true test hands off, so the last one wins. It
// runs whatever the step's latch says and marks nothing.
void PassThrough(CInstance* self, CInstance* other, const IconRowSpec& row)
{
    if (!planning::PlanningButton_Selected(self) || LengthOf(Get(self, row.things)) != 0) return;
    Set(self, row.selected, -1);
    using namespace planning;
    for (const auto& [commands, handOff] : {std::pair{std::array{kRight, kDown, kNext}, row.handForward},
                                            std::pair{std::array{kUp, kLeft, kPrevious}, row.handBack}})
        for (int32_t c : commands)
            for (int32_t mode : {kHeld, kPressed, kReleased})
                if (Planning_Command(self, other, c, mode)) handOff(self, other);
}

}  // namespace

RValue LoadoutRow_Field(const RValue& instance, const Variable& var) { return GetOn(int32_t(Real(instance)), var); }

void IconRow_InitPlaces(CInstance* self, const IconRowSpec& row)
{
    for (const OwnVariable* v : {&row.finals, &row.current}) {
        SetValue(self, *v, Call(self, nullptr, b_array_create, {0}));
        Grow(self, Get(self, *v), row.initialPlaces);
    }
}

void IconRow_Step(CInstance* self, CInstance* other, const IconRowSpec& row)
{
    const int32_t banner = Banner(self);
    // A closed banner: no selection, and the focus goes back to the banner itself.
    if (!Truthy(GetOn(banner, v_estou_grande))) {
        Set(self, row.selected, -1);
        if (planning::PlanningButton_Selected(self)) LoadoutRow_SetFocus(GetOn(banner, v_botao_id));
        return;
    }
    if (row.passThrough) PassThrough(self, other, row);
    const RValue things = Get(self, row.things);
    const int n = LengthOf(things);
    if (LoadoutRow_MouseInUse(self, other)) {
        const RValue current = Get(self, row.current);
        Grow(self, current, n);
        const double bx = GetRealOn(banner, v_x), by = GetRealOn(banner, v_y);
        const RValue mx = GetBuiltinGlobal(v_mouse_x), my = GetBuiltinGlobal(v_mouse_y);
        int sel = -1;
        for (int i = 0; i < n; ++i) {
            const RValue a = ElementOf(current, i);
            const double s = Component(a, 2), cx = bx + Component(a, 0) + 107 * s, cy = by + Component(a, 1) + 111 * s;
            const bool hit = row.rectangleHit
                                 ? CallReal(self, other, b_point_in_rectangle, {mx, my, cx - 50 * s, cy - 40 * s, cx + 50 * s, cy + 40 * s}) > 0.5
                                 : CallReal(self, other, b_point_in_circle, {mx, my, cx, cy, 63 * s}) > 0.5;
            // The last icon hit wins (icons overlap while they slide).
            if (hit) {
                sel = i;
                LoadoutRow_SetFocus(Get(self, v_botao_id));
            }
        }
        Set(self, row.selected, sel);
        if (sel == -1 && planning::PlanningButton_Selected(self)) LoadoutRow_SetFocus(Loadout_Id(loadout_ids::kNone));
    }
    if (LoadoutRow_InputFree()) {
        const auto block = [&](int command, bool claims = true) {
            if (!planning::PlanningButton_Selected(self) || !planning::Planning_Command(self, other, command, planning::kPressed)) return false;
            if (claims) LoadoutRow_Claim();
            return true;
        };
        const auto selected = [&] { return int(GetReal(self, row.selected)); };
        if (block(planning::kConfirm) || block(planning::kMouse)) {
            // A confirm only uses up the input: the popup already follows the selection.
        }
        if (block(planning::kUp)) {
            const int to = row.up(n, selected());
            if (to == kToBack) row.handBack(self, other);
            else Set(self, row.selected, to);
        }
        if (block(planning::kDown)) {
            const int to = row.down(n, selected());
            if (to == kToForward) row.handForward(self, other);
            else {
                Set(self, row.selected, to);
                if (to > n - 1) row.handForward(self, other);
            }
        }
        if (block(planning::kLeft)) {
            if (row.rowStart(n, selected())) row.leftOut(self, other);
            Set(self, row.selected, Clamp(selected() - 1, -1, n - 1));
        }
        if (block(planning::kRight)) {
            if (selected() == n - 1) row.handForward(self, other);
            else Set(self, row.selected, Clamp(selected() + 1, -1, n - 1));
        }
        if (block(planning::kNext)) row.handForward(self, other);
        if (block(planning::kPrevious, row.previousClaims)) row.handBack(self, other);
    }
    if (!planning::PlanningButton_Selected(self)) Set(self, row.selected, -1);
}

void IconRow_Draw(CInstance* self, CInstance* other, const IconRowSpec& row)
{
    CallFn(self, other, &texture_size_update);
    if (row.refresh) row.refresh(self, other);
    const int32_t banner = Banner(self);
    const bool big = Truthy(GetOn(banner, v_estou_grande));
    const RValue things = Get(self, row.things);
    const int n = LengthOf(things);
    const RValue finals = Get(self, row.finals), current = Get(self, row.current);
    Grow(self, finals, n);
    Grow(self, current, n);
    const std::vector<IconPlace> places = row.places(n, big);
    for (int i = 0; i < n; ++i) {
        const IconPlace& p = places[size_t(i)];
        StoreElement(finals, i, Call(self, other, b_new_array, {p.x, p.y, p.k}));
    }
    // The icons hold nearly still while the banner's opening animation has not reached frame 4.
    const double t = big && GetRealOn(banner, v_image_index) > 4 ? 100 : 1.5;
    const double bx = GetRealOn(banner, v_x), by = GetRealOn(banner, v_y);
    for (int i = 0; i < n; ++i) {
        const RValue a = ElementOf(current, i), f = ElementOf(finals, i);
        for (int c = 0; c < 3; ++c)
            StoreElement(a, c, CallFn(self, other, &lerp_delta_time, {Component(a, c), Component(f, c), t}));
        DrawIcon(self, other, row, ElementOf(things, i), bx + Component(a, 0), by + Component(a, 1), Component(a, 2), false);
    }
    const int sel = int(GetReal(self, row.selected));
    if (sel < 0 || sel >= n) return;
    const RValue a = ElementOf(current, sel), thing = ElementOf(things, sel);
    DrawIcon(self, other, row, thing, bx + Component(a, 0), by + Component(a, 1), Component(a, 2), true);
    CallFn(self, other, &popup_info_equipados, {row.popupKind, LoadoutRow_Field(thing, row.contentId), sel});
}

}  // namespace game
