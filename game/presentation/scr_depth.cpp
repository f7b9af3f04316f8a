// The list of depth-sorted instances in the camera's safety area. Registered instances are hidden
// from the runner and drawn by the depth controller from this list. Registering appends without a
// search (an instance registered twice is listed twice until a removal or the next rebuild, which
// lists each instance once); removing takes out every occurrence.
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Units.h"
#include "game/core/Utilities.h"
#include "game/presentation/Camera.h"
#include "runner/value/RealCast.h"

namespace game {
namespace depth {

Global depth_instances_in_view("depth_instances_in_view"), g_in_view("is_instance_in_view");
Global g_update("depth_update_instances_in_view"), g_add("depth_add_instance"), g_remove("depth_remove_instance");
Builtin b_sprite_exists("sprite_exists"), b_array_create("array_create"), b_array_push("array_push");
Variable v_id("id"), v_mask_index("mask_index"), v_x("x"), v_y("y"), v_visible("visible");
Variable v_bbox_left("bbox_left"), v_bbox_top("bbox_top"), v_bbox_right("bbox_right"), v_bbox_bottom("bbox_bottom");

bool InView(CInstance* self, int32_t id)
{
    double left, top, right, bottom;
    if (CallReal(self, nullptr, b_sprite_exists, {GetRealOn(id, v_mask_index)}) > 0.5) {
        left = GetRealOn(id, v_bbox_left);
        top = GetRealOn(id, v_bbox_top);
        right = GetRealOn(id, v_bbox_right);
        bottom = GetRealOn(id, v_bbox_bottom);
    } else {
        const double x = GetRealOn(id, v_x), y = GetRealOn(id, v_y);
        left = x - 1, top = y - 1, right = x + 1, bottom = y + 1;
    }
    return !(Less(right, GetGlobalReal(borda_left)) || Less(GetGlobalReal(borda_right), left) ||
             Less(bottom, GetGlobalReal(borda_top)) || Less(GetGlobalReal(borda_bottom), top));
}

int32_t SelfId(CInstance* self) { return int32_t(GetReal(self, v_id)); }

}  // namespace depth

using namespace depth;

RValue& is_instance_in_view(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    const RValue& arg = Param(argc, args, 0);
    // -4 (no instance) compares as values do, within the runtime's epsilon; an id too large for an
    // instance number names none (and its variables are the runtime's error).
    const bool none = RValue_Kind(&arg) == VALUE_UNDEFINED || Equal(arg, Arg(-4).v);
    RValue_SetBool(&result, InView(self, none ? SelfId(self) : Real_TruncToInt32(Real(arg))));
    return result;
}

RValue& depth_update_instances_in_view(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    // One pass over the instances (finding each one by its number would walk the room's list again
    // for every instance). `with` visits them last first: the list keeps instance_find's order, which
    // decides the drawing order of equal depths.
    std::vector<int32_t> seen;
    With(self, other, int(objects::obj_pai_depth), [&seen](CInstance* s, CInstance* o) {
        const int32_t id = SelfId(s);
        if (InView(o, id)) seen.push_back(id);
    });
    RValue list = Call(self, other, b_array_create, {0});
    for (auto i = seen.rbegin(); i != seen.rend(); ++i) Call(self, other, b_array_push, {list, *i});
    SetGlobal(depth_instances_in_view, list);
    return result;
}

RValue& depth_add_instance(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    const RValue& id = Param(argc, args, 0);
    SetOn(Real_TruncToInt32(Real(id)), v_visible, false);
    if (!InView(self, SelfId(self))) return result;
    Call(self, other, b_array_push, {GetGlobal(depth_instances_in_view), id});
    return result;
}

RValue& depth_remove_instance(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    RValue_SetUndefined(&result);
    RValue list = GetGlobal(depth_instances_in_view), id = Param(argc, args, 0);
    RValue* removeArgs[] = {&list, &id};
    RValue ignored;
    array_remove(self, other, ignored, 2, removeArgs);
    return result;
}

RValue& global_scr_depth(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    RValue_SetUndefined(&result);
    SetGlobal(depth_instances_in_view, Call(self, other, b_array_create, {0}));
    BindGlobal(g_in_view, &is_instance_in_view);
    BindGlobal(g_update, &depth_update_instances_in_view);
    BindGlobal(g_add, &depth_add_instance);
    BindGlobal(g_remove, &depth_remove_instance);
    return result;
}

}  // namespace game
