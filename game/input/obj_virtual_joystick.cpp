// The on-screen touch joystick: the first finger that starts a drag anywhere holds it, its
// touch-down point is the centre and the knob follows the finger within a fixed radius. Its state
// lives in the global `virtual_joystick` ([touch, knob x, knob y, centre x, centre y, radius], GUI
// coordinates) and `virtual_joystick_dragging`, which the player movement reads.
#include "game/core/Contract.h"
#include "game/core/Frame.h"
#include "game/core/Units.h"
#include "game/input/Comandos.h"
#include "game/presentation/Textures.h"

namespace game {
namespace {

Builtin b_ds_map_find_value("ds_map_find_value"), b_point_distance("point_distance");
Builtin b_point_direction("point_direction"), b_lengthdir_x("lengthdir_x"), b_lengthdir_y("lengthdir_y");
Variable v_event_data("event_data"), v_xstart("xstart"), v_ystart("ystart");
OwnVariable v_sprite_borda("sprite_borda"), v_sprite_joystick("sprite_joystick"), v_sprite_direcao("sprite_direcao");

namespace k {
const Const touch{"touch"}, guiposX{"guiposX"}, guiposY{"guiposY"};
const Const borda{"spr_hud_joystick_borda"}, joystick{"spr_hud_joystick"}, direcao{"spr_hud_direcao_joystick"};
}  // namespace k

enum Element { kTouch = 0, kKnobX, kKnobY, kCentreX, kCentreY, kRadius };

bool Paused() { return Real(GetGlobal(in_pause_any)) > 0.5; }
double Element(int32_t i) { return Real(GetGlobalAt(virtual_joystick, i)); }
// A key of the gesture's event data.
RValue EventValue(CInstance* self, const Const& key)
{
    return Call(self, nullptr, b_ds_map_find_value, {Get(self, v_event_data), key});
}

}  // namespace

void obj_virtual_joystick_create(CInstance* self, CInstance* other)
{
    SetValue(self, v_sprite_borda, CallFn(self, other, &sprite_peleja_create, {k::borda}));
    SetValue(self, v_sprite_joystick, CallFn(self, other, &sprite_peleja_create, {k::joystick}));
    SetValue(self, v_sprite_direcao, CallFn(self, other, &sprite_peleja_create, {k::direcao}));
    CallFn(self, other, &draw_sprite_peleja_init);
}

// A drag starts: the joystick takes this finger only when no finger holds it.
void obj_virtual_joystick_drag_start(CInstance* self, CInstance*)
{
    if (Paused()) return;
    RValue touch = EventValue(self, k::touch);
    if (Element(kTouch) != -1) return;
    RValue gx = EventValue(self, k::guiposX), gy = EventValue(self, k::guiposY);
    SetGlobal(virtual_joystick_dragging, true);
    SetGlobalAt(virtual_joystick, kTouch, touch);
    Set(self, v_xstart, gx);
    Set(self, v_ystart, gy);
    SetGlobalAt(virtual_joystick, kKnobX, gx);
    SetGlobalAt(virtual_joystick, kCentreX, gx);
    SetGlobalAt(virtual_joystick, kKnobY, gy);
    SetGlobalAt(virtual_joystick, kCentreY, gy);
}

// The holding finger moves: the knob follows it, held on the circle when the finger leaves it.
void obj_virtual_joystick_dragging(CInstance* self, CInstance* other)
{
    if (Paused()) return;
    if (!Equal(EventValue(self, k::touch), GetGlobalAt(virtual_joystick, kTouch))) return;
    SetGlobalAt(virtual_joystick, kKnobX, EventValue(self, k::guiposX));
    SetGlobalAt(virtual_joystick, kKnobY, EventValue(self, k::guiposY));
    const double cx = Element(kCentreX), cy = Element(kCentreY), kx = Element(kKnobX), ky = Element(kKnobY);
    const double radius = Element(kRadius);
    if (CallReal(self, other, b_point_distance, {cx, cy, kx, ky}) >= radius) {
        const double dir = CallReal(self, other, b_point_direction, {cx, cy, kx, ky});
        SetGlobalAt(virtual_joystick, kKnobX, cx + CallReal(self, other, b_lengthdir_x, {radius, dir}));
        SetGlobalAt(virtual_joystick, kKnobY, cy + CallReal(self, other, b_lengthdir_y, {radius, dir}));
    }
}

// The holding finger lifts: released even during a pause, so no joystick stays held by it.
void obj_virtual_joystick_drag_end(CInstance* self, CInstance*)
{
    if (!Equal(EventValue(self, k::touch), GetGlobalAt(virtual_joystick, kTouch))) return;
    SetGlobalAt(virtual_joystick, kTouch, -1);
    SetGlobal(virtual_joystick_dragging, false);
}

void obj_virtual_joystick_room_end(CInstance*, CInstance*)
{
    SetGlobal(virtual_joystick_dragging, false);
    SetGlobalAt(virtual_joystick, kTouch, -1);
}

// The ring at the centre, the knob, and the arrow pointing from the centre to the knob.
void obj_virtual_joystick_draw_gui(CInstance* self, CInstance* other)
{
    if (Paused() || Element(kTouch) == -1) return;
    const RValue xs = Get(self, v_xstart), ys = Get(self, v_ystart);
    CallFn(self, other, &draw_sprite_peleja, {Get(self, v_sprite_borda), 0, xs, ys});
    CallFn(self, other, &draw_sprite_peleja, {Get(self, v_sprite_joystick), 0, Element(kKnobX), Element(kKnobY)});
    const double dir = CallReal(self, other, b_point_direction, {xs, ys, Element(kKnobX), Element(kKnobY)});
    CallFn(self, other, &draw_sprite_peleja, {Get(self, v_sprite_direcao), 0, xs, ys, dir - 55});
}

}  // namespace game
