// Depth-sorted drawing: instances of obj_pai_depth (and its children) hide themselves from the
// runner and register in the in-view list; the depth controller draws the listed instances back to
// front by their sort key (y, then x as a fraction of the room width) every frame.
#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/presentation/Camera.h"

namespace game {
namespace depth_objects {

Builtin b_ds_grid_create("ds_grid_create"), b_ds_grid_resize("ds_grid_resize"), b_ds_grid_set("ds_grid_set");
Builtin b_ds_grid_get("ds_grid_get"), b_ds_grid_sort("ds_grid_sort"), b_ds_grid_destroy("ds_grid_destroy");
Builtin b_array_length("array_length"), b_instance_exists("instance_exists"), b_event_perform("event_perform");
Builtin b_game_get_speed("game_get_speed"), b_draw_self("draw_self");
Variable v_id("id"), v_x("x"), v_y("y"), v_alarm("alarm"), v_room_width("room_width");
OwnVariable v_ds_depth_grid("ds_depth_grid");

constexpr int kEvDraw = 8, kGamespeedFps = 0;

RValue SelfId(CInstance* self) { return Get(self, v_id); }

}  // namespace depth_objects

using namespace depth_objects;

void obj_pai_depth_create(CInstance* self, CInstance* other) { CallFn(self, other, &depth_add_instance, {SelfId(self)}); }

void obj_pai_depth_destroy(CInstance* self, CInstance* other) { CallFn(self, other, &depth_remove_instance, {SelfId(self)}); }

void obj_pai_depth_draw(CInstance* self, CInstance* other) { Call(self, other, b_draw_self); }

void obj_depth_controller_create(CInstance* self, CInstance* other)
{
    Set(self, v_ds_depth_grid, Call(self, other, b_ds_grid_create, {2, 1}));
    CallFn(self, other, &depth_update_instances_in_view);
    SetOnAt(int32_t(Real(SelfId(self))), v_alarm, 0, 1);
}

// The list is rebuilt once per second of game time; between rebuilds it changes only by the
// instances that register or leave.
void obj_depth_controller_alarm_0(CInstance* self, CInstance* other)
{
    CallFn(self, other, &depth_update_instances_in_view);
    SetOnAt(int32_t(Real(SelfId(self))), v_alarm, 0, Call(self, other, b_game_get_speed, {kGamespeedFps}));
}

// Fills the grid with the listed instances that still exist, shrinks it to the rows filled (no row
// of an earlier frame is drawn), sorts by key and performs each one's Draw event in that order,
// whatever its visible flag.
void obj_depth_controller_draw(CInstance* self, CInstance* other)
{
    const RValue grid = Get(self, v_ds_depth_grid);
    const RValue list = GetGlobal(depth::depth_instances_in_view);
    const int32_t count = int32_t(CallReal(self, other, b_array_length, {list}));
    Call(self, other, b_ds_grid_resize, {grid, 2, count});
    const double roomWidth = GetReal(self, v_room_width);
    int32_t filled = 0;
    for (int32_t i = 0; i < count; ++i) {
        const RValue id = ElementOf(list, i);
        if (CallReal(self, other, b_instance_exists, {id}) < 0.5) continue;
        const int32_t target = int32_t(Real(id));
        const double key = GetRealOn(target, v_y) + (GetRealOn(target, v_x) / roomWidth) / 10;
        Call(self, other, b_ds_grid_set, {grid, 0, filled, GetOn(target, v_id)});
        Call(self, other, b_ds_grid_set, {grid, 1, filled, key});
        ++filled;
    }
    if (filled < count) Call(self, other, b_ds_grid_resize, {grid, 2, filled});
    Call(self, other, b_ds_grid_sort, {grid, 1, true});
    for (int32_t row = 0; row < filled; ++row) {
        const RValue id = Call(self, other, b_ds_grid_get, {grid, 0, row});
        With(self, other, id, [](CInstance* s, CInstance* o) { Call(s, o, b_event_perform, {kEvDraw, 0}); });
    }
}

void obj_depth_controller_cleanup(CInstance* self, CInstance* other)
{
    Call(self, other, b_ds_grid_destroy, {Get(self, v_ds_depth_grid)});
}

}  // namespace game
