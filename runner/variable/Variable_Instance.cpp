// The instance group of the built-in variables. Every getter and setter here first checks that it
// was given an instance: code that reads an instance variable with no instance in scope (a global
// script pushing `x` with no self, or a struct) gets a report, never a read through a null or a
// foreign object.
#include <cmath>
#include <string_view>

#include "runner/code/ArgGetters.h"
#include "runner/code/Error.h"
#include "runner/code/Instance.h"
#include "runner/code/ValueConvert.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/run/FrameTimer.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/variable/Variable_Instance.h"

int32_t g_AsyncLoadMap = -1;
int32_t g_EventDataMap = -1;
int32_t g_DisplayAAMask = 0;

// ---- conversions ----

double BuiltinVar_Real(const RValue* v) { return RValue_AsReal(v); }
float BuiltinVar_Float(const RValue* v) { return (float)RValue_AsReal(v); }
int32_t BuiltinVar_Int(const RValue* v)
{
    double r = std::nearbyint(RValue_AsReal(v));  // default rounding mode: ties to even
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return (int32_t)r;
}
int32_t BuiltinVar_IntF(const RValue* v)
{
    double r = std::nearbyint((double)BuiltinVar_Float(v));
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return (int32_t)r;
}
bool BuiltinVar_On(const RValue* v) { return BuiltinVar_IntF(v) != 0; }
bool BuiltinVar_Switch(const RValue* v) { return BuiltinVar_Int(v) >= 1; }
void BuiltinVar_SetRef(RValue* out, int64_t tag, int32_t index)
{
    out->flags = 0;
    out->kind = VALUE_REF;
    out->v64 = (int64_t)(((uint64_t)tag << 32) | (uint64_t)(uint32_t)index);
}

namespace {

// The instance a getter or setter works on; a report and null when there is none.
CInstance* Need(CInstance* self, const char* name)
{
    if (self && self->objectKind == OBJECT_KIND_INSTANCE) return self;
    VM_Error("Variable %s: no instance to read or write it on (self is %s)", name, self ? "not an instance" : "missing");
    return nullptr;
}

void Real(RValue* out, double d)
{
    out->flags = 0;
    out->kind = VALUE_REAL;
    out->val = d;
}
void Flag(RValue* out, const CInstance* i, uint32_t bit) { Real(out, (i->instFlags & bit) ? 1.0 : 0.0); }
void SetFlag(CInstance* i, uint32_t bit, bool on) { i->instFlags = on ? (i->instFlags | bit) : (i->instFlags & ~bit); }

int32_t AlarmIndex(int32_t arrayIndex) { return (arrayIndex >= 0 && arrayIndex <= 11) ? arrayIndex : 0; }

// The plain-draw flag: set while the instance draws with no scale, rotation, tint or transparency.
void UpdatePlainDrawFlag(CInstance* i)
{
    bool plain = i->image_xscale == 1 && i->image_yscale == 1 && i->image_angle == 0 && i->image_blend == 0xFFFFFF &&
                 i->image_alpha == 1;
    SetFlag(i, kInstPlainDraw, plain);
}

// A change of scale, angle or mask changes the box: stale, and the collision trees refresh it.
void ShapeChanged(CInstance* i)
{
    UpdatePlainDrawFlag(i);
    i->instFlags |= kInstBBoxStale;
    i->CollisionMarkDirty();
}

// Getter and setter for a float field that stores float(v) with no other effect.
#define FLOAT_FIELD(field)                                                               \
    bool Get_##field(CInstance* self, int32_t, RValue* out)                              \
    {                                                                                    \
        CInstance* i = Need(self, #field);                                               \
        if (!i) return false;                                                            \
        Real(out, i->field);                                                             \
        return true;                                                                     \
    }                                                                                    \
    bool Set_##field(CInstance* self, int32_t, const RValue* v)                          \
    {                                                                                    \
        CInstance* i = Need(self, #field);                                               \
        if (!i) return false;                                                            \
        i->field = BuiltinVar_Float(v);                                                  \
        return true;                                                                     \
    }

// A getter of a float field whose setter goes through a method of the instance.
#define METHOD_FIELD(field, apply)                                                       \
    bool Get_##field(CInstance* self, int32_t, RValue* out)                              \
    {                                                                                    \
        CInstance* i = Need(self, #field);                                               \
        if (!i) return false;                                                            \
        Real(out, i->field);                                                             \
        return true;                                                                     \
    }                                                                                    \
    bool Set_##field(CInstance* self, int32_t, const RValue* v)                          \
    {                                                                                    \
        CInstance* i = Need(self, #field);                                               \
        if (!i) return false;                                                            \
        float f = BuiltinVar_Float(v);                                                   \
        apply;                                                                           \
        return true;                                                                     \
    }

#define FLAG_GETTER(name, bit)                                                           \
    bool Get_##name(CInstance* self, int32_t, RValue* out)                               \
    {                                                                                    \
        CInstance* i = Need(self, #name);                                                \
        if (!i) return false;                                                            \
        Flag(out, i, bit);                                                               \
        return true;                                                                     \
    }

METHOD_FIELD(x, i->SetPosition(f, i->y))
METHOD_FIELD(y, i->SetPosition(i->x, f))
FLOAT_FIELD(xprevious)
FLOAT_FIELD(yprevious)
FLOAT_FIELD(xstart)
FLOAT_FIELD(ystart)
METHOD_FIELD(hspeed, i->SetHSpeed(f))
METHOD_FIELD(vspeed, i->SetVSpeed(f))
METHOD_FIELD(direction, i->SetDirection(f))
METHOD_FIELD(speed, i->SetSpeed(f))
FLOAT_FIELD(friction)
FLOAT_FIELD(gravity)
FLOAT_FIELD(gravity_direction)

FLAG_GETTER(in_collision_tree, kInstInCollisionTree)
FLAG_GETTER(managed, kInstManaged)
FLAG_GETTER(visible, kInstVisible)
FLAG_GETTER(solid, kInstSolid)
FLAG_GETTER(persistent, kInstPersistent)
FLAG_GETTER(timeline_running, kInstTimelineRunning)
FLAG_GETTER(timeline_loop, kInstTimelineLoop)
FLAG_GETTER(in_sequence, kInstInSequence)
FLAG_GETTER(drawn_by_sequence, kInstDrawnBySequence)

bool Get_object_index(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "object_index");
    if (!i) return false;
    BuiltinVar_SetRef(out, kRefTagObject, i->object_index);
    return true;
}

// A plain struct has no id: -1. Anything else that is not an instance is reported.
bool Get_id(CInstance* self, int32_t, RValue* out)
{
    if (self && self->objectKind != OBJECT_KIND_INSTANCE && self->className &&
        std::string_view(self->className) == "Object") {
        Real(out, -1.0);
        return true;
    }
    CInstance* i = Need(self, "id");
    if (!i) return false;
    BuiltinVar_SetRef(out, kRefTagInstance, i->id);
    return true;
}

bool Get_alarm(CInstance* self, int32_t index, RValue* out)
{
    CInstance* i = Need(self, "alarm");
    if (!i) return false;
    Real(out, i->GetAlarm(AlarmIndex(index)));
    return true;
}
bool Set_alarm(CInstance* self, int32_t index, const RValue* v)
{
    CInstance* i = Need(self, "alarm");
    if (!i) return false;
    double r = std::trunc(BuiltinVar_Real(v));
    int32_t n = (r >= -2147483648.0 && r <= 2147483647.0) ? (int32_t)r : INT32_MIN;
    i->SetAlarm(AlarmIndex(index), n);
    return true;
}

bool Set_solid(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "solid");
    if (!i) return false;
    if (BuiltinVar_On(v)) {
        i->instFlags |= kInstSolid | kInstBBoxStale;
        i->CollisionMarkDirty();
        return true;
    }
    i->instFlags &= ~kInstSolid;
    bool keepAll = g_InstanceServices.collisionKeepAll && g_InstanceServices.collisionKeepAll();
    bool collides = i->object && (i->object->flags & (kObjectCollides | kObjectCollisionTracked));
    if (!keepAll && !collides) i->CollisionRemove();
    return true;
}
bool Set_visible(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "visible");
    if (!i) return false;
    SetFlag(i, kInstVisible, BuiltinVar_On(v));
    return true;
}
bool Set_persistent(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "persistent");
    if (!i) return false;
    SetFlag(i, kInstPersistent, BuiltinVar_On(v));
    return true;
}

// A new depth queues the instance once for the settling step that moves it between layers.
bool Get_depth(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "depth");
    if (!i) return false;
    Real(out, i->depth);
    return true;
}
bool Set_depth(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "depth");
    if (!i) return false;
    float d = BuiltinVar_Float(v);
    if (d == i->depth) return true;
    i->depth = d;
    ActiveLists_DepthChange().AddOnce(i);
    return true;
}

// The box is read as stored: recomputing a stale box needs the sprite module's collision masks.
#define BBOX_GETTER(field)                                                               \
    bool Get_##field(CInstance* self, int32_t, RValue* out)                              \
    {                                                                                    \
        CInstance* i = Need(self, #field);                                               \
        if (!i) return false;                                                            \
        Real(out, i->field);                                                             \
        return true;                                                                     \
    }
BBOX_GETTER(bbox_left)
BBOX_GETTER(bbox_right)
BBOX_GETTER(bbox_top)
BBOX_GETTER(bbox_bottom)

bool Get_sprite_index(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "sprite_index");
    if (!i) return false;
    BuiltinVar_SetRef(out, kRefTagSprite, i->sprite_index);
    return true;
}
bool Set_sprite_index(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "sprite_index");
    if (!i) return false;
    i->SetSpriteIndex(KZGRef(v, 0, kRefTagSprite, INT32_MAX, nullptr, true));
    return true;
}
bool Get_image_index(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "image_index");
    if (!i) return false;
    Real(out, i->GetImageIndex());
    return true;
}
bool Set_image_index(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "image_index");
    if (!i) return false;
    i->image_index = BuiltinVar_Float(v);
    i->pendingImageAdvance = 0;
    return true;
}
bool Get_image_single(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "image_single");
    if (!i) return false;
    Real(out, i->image_speed == 0 ? i->GetImageIndex() : -1.0);
    return true;
}
bool Set_image_single(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "image_single");
    if (!i) return false;
    if (BuiltinVar_Real(v) < 0) {
        i->image_speed = 1.0f;
    } else {
        i->image_index = BuiltinVar_Float(v);
        i->pendingImageAdvance = 0;
        i->image_speed = 0;
    }
    return true;
}
bool Get_image_number(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "image_number");
    if (!i) return false;
    Real(out, i->GetImageNumber());
    return true;
}
// The sprite's size and origin need the sprite table, which is not part of the runner yet: the
// getters read 0, as for a sprite that does not exist.
#define SPRITE_SIZE_GETTER(name)                                                         \
    bool Get_##name(CInstance* self, int32_t, RValue* out)                               \
    {                                                                                    \
        if (!Need(self, #name)) return false;                                            \
        Real(out, 0.0);                                                                  \
        return true;                                                                     \
    }
SPRITE_SIZE_GETTER(sprite_width)
SPRITE_SIZE_GETTER(sprite_height)
SPRITE_SIZE_GETTER(sprite_xoffset)
SPRITE_SIZE_GETTER(sprite_yoffset)

METHOD_FIELD(image_xscale, if (f != i->image_xscale) { i->image_xscale = f; ShapeChanged(i); })
METHOD_FIELD(image_yscale, if (f != i->image_yscale) { i->image_yscale = f; ShapeChanged(i); })
bool Get_image_angle(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "image_angle");
    if (!i) return false;
    Real(out, i->image_angle);
    return true;
}
bool Set_image_angle(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "image_angle");
    if (!i) return false;
    float f = BuiltinVar_Float(v);
    if (std::isnan(f)) {
        VM_Error("Attempting to set image angle to NaN");
        return false;
    }
    if (f != i->image_angle) {
        i->image_angle = f;
        ShapeChanged(i);
    }
    return true;
}
METHOD_FIELD(image_alpha, i->image_alpha = f; UpdatePlainDrawFlag(i))
bool Get_image_blend(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "image_blend");
    if (!i) return false;
    Real(out, (double)i->image_blend);
    return true;
}
bool Set_image_blend(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "image_blend");
    if (!i) return false;
    i->image_blend = KZGU32(v, 0);
    UpdatePlainDrawFlag(i);
    return true;
}
FLOAT_FIELD(image_speed)
bool Get_mask_index(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "mask_index");
    if (!i) return false;
    BuiltinVar_SetRef(out, kRefTagSprite, i->mask_index);
    return true;
}
bool Set_mask_index(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "mask_index");
    if (!i) return false;
    int32_t m = KZGRef(v, 0, kRefTagSprite, INT32_MAX, nullptr, true);
    if (m != i->mask_index) {
        i->mask_index = m;
        i->instFlags |= kInstBBoxStale;
        i->CollisionMarkDirty();
    }
    return true;
}

// ---- path and timeline: the getters read defaults without the record, setters make it ----

bool Get_path_index(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "path_index");
    if (!i) return false;
    BuiltinVar_SetRef(out, kRefTagPath, i->GetPathIndex());
    return true;
}
#define PT_GETTER(name, expr, fallback)                                                  \
    bool Get_##name(CInstance* self, int32_t, RValue* out)                               \
    {                                                                                    \
        CInstance* i = Need(self, #name);                                                \
        if (!i) return false;                                                            \
        const InstancePathTimeline* p = i->pathTimeline;                                 \
        Real(out, p ? (double)(expr) : (double)(fallback));                              \
        return true;                                                                     \
    }
#define PT_SETTER(name, apply)                                                           \
    bool Set_##name(CInstance* self, int32_t, const RValue* v)                           \
    {                                                                                    \
        CInstance* i = Need(self, #name);                                                \
        if (!i) return false;                                                            \
        apply;                                                                           \
        return true;                                                                     \
    }
PT_GETTER(path_position, p->path_position, 0)
PT_SETTER(path_position, i->SetPathPosition(BuiltinVar_Float(v)))
PT_GETTER(path_positionprevious, p->path_positionprevious, 0)
PT_SETTER(path_positionprevious, i->SetPathPositionPrevious(BuiltinVar_Float(v)))
PT_GETTER(path_speed, p->path_speed, 0)
PT_SETTER(path_speed, i->SetPathSpeed(BuiltinVar_Float(v)))
PT_GETTER(path_scale, p->path_scale, 1)
PT_SETTER(path_scale, i->SetPathScale(BuiltinVar_Float(v)))
PT_GETTER(path_orientation, p->path_orientation, 0)
PT_SETTER(path_orientation, i->SetPathOrientation(BuiltinVar_Float(v)))
PT_GETTER(path_endaction, p->path_endaction, 0)
PT_SETTER(path_endaction, i->SetPathEndAction(BuiltinVar_IntF(v)))
PT_GETTER(timeline_index, p->timeline_index, -1)
PT_SETTER(timeline_index, i->SetTimelineIndex(BuiltinVar_IntF(v)))
PT_GETTER(timeline_position, p->timeline_position, -1)
PT_SETTER(timeline_position, i->SetTimelinePosition(BuiltinVar_Float(v)))
PT_GETTER(timeline_speed, p->timeline_speed, -1)
PT_SETTER(timeline_speed, i->SetTimelineSpeed(BuiltinVar_Float(v)))
PT_SETTER(timeline_running, SetFlag(i, kInstTimelineRunning, BuiltinVar_Switch(v)))
PT_SETTER(timeline_loop, SetFlag(i, kInstTimelineLoop, BuiltinVar_Switch(v)))

// ---- event maps, display and frame (the instance is not read) ----

bool Get_async_load(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetRef(out, kRefTagDsMap, g_AsyncLoadMap);
    return true;
}
bool Get_event_data(CInstance*, int32_t, RValue* out)
{
    BuiltinVar_SetRef(out, kRefTagDsMap, g_EventDataMap);
    return true;
}
bool Get_display_aa(CInstance*, int32_t, RValue* out)
{
    Real(out, g_DisplayAAMask);
    return true;
}
bool Get_delta_time(CInstance*, int32_t, RValue* out)
{
    out->flags = 0;
    out->kind = VALUE_INT64;
    out->v64 = g_FrameTimer.GetLastInterval();
    return true;
}
bool Get_webgl_enabled(CInstance*, int32_t, RValue* out)
{
    Real(out, 1.0);
    return true;
}

// ---- physics ----
// Without a physics object every getter yields undefined. The physics engine itself (bodies,
// contacts) is not part of the runner yet, so an instance never holds a readable body: the getters
// yield undefined and the setters stop at the checks below.

const char* ObjectName(const CInstance* i) { return (i->object && i->object->name) ? i->object->name : "<undefined>"; }

// The body check of the setters: no physics object is a report.
bool CheckBody(CInstance* i)
{
    if (i->physics) return true;
    VM_Error("Can not set the physics property for object \"%s\", as physics have not been enabled for this object.",
             ObjectName(i));
    return false;
}

// The room-and-world check of the world-scaled setters: no room, nothing and success; a room
// without a world, a report.
int RoomCheck(CInstance* i)
{
    if (!g_RunRoom) return 1;  // nothing to do, success
    float scale = 0;
    if (!g_InstanceServices.physicsWorld || !g_InstanceServices.physicsWorld(g_RunRoom, &scale)) {
        VM_Error("Can not set any physics properties as physics has not been in this room.");
        return 0;
    }
    return CheckBody(i) ? 2 : 0;
}

bool Get_physics(CInstance* self, int32_t, RValue* out)
{
    if (!Need(self, "physics variable")) return false;
    RValue_InitUndefined(out);
    return true;
}
bool Set_physics_body(CInstance* self, int32_t, const RValue*)
{
    CInstance* i = Need(self, "physics variable");
    if (!i || !CheckBody(i)) return false;
    VM_Error("Can not set the physics property for object \"%s\": the physics engine is not available.", ObjectName(i));
    return false;
}
bool Set_physics_room(CInstance* self, int32_t, const RValue*)
{
    CInstance* i = Need(self, "physics variable");
    if (!i) return false;
    int r = RoomCheck(i);
    if (r != 2) return r == 1;
    VM_Error("Can not set the physics property for object \"%s\": the physics engine is not available.", ObjectName(i));
    return false;
}
bool Get_phy_collision_points(CInstance* self, int32_t, RValue* out)
{
    if (!Need(self, "phy_collision_points")) return false;
    float scale;
    if (!g_RunRoom || !g_InstanceServices.physicsWorld || !g_InstanceServices.physicsWorld(g_RunRoom, &scale)) {
        RValue_InitUndefined(out);
        return true;
    }
    Real(out, 0.0);  // no contacts without the physics engine
    return true;
}
// Contact points and normals: without a room undefined; a negative index a report; without a world
// undefined; with a world and no contact for this instance nothing is written.
bool ContactGetter(CInstance* self, int32_t index, RValue* out, const char* name)
{
    if (!Need(self, name)) return false;
    if (!g_RunRoom) {
        RValue_InitUndefined(out);
        return true;
    }
    if (index < 0) {
        VM_Error("Invalid index passed to %s %d", name, index);
        return false;
    }
    float scale;
    if (!g_InstanceServices.physicsWorld || !g_InstanceServices.physicsWorld(g_RunRoom, &scale)) {
        RValue_InitUndefined(out);
        return true;
    }
    return true;
}
bool Get_phy_collision_x(CInstance* s, int32_t i, RValue* o) { return ContactGetter(s, i, o, "phy_collision_x"); }
bool Get_phy_collision_y(CInstance* s, int32_t i, RValue* o) { return ContactGetter(s, i, o, "phy_collision_y"); }
bool Get_phy_col_normal_x(CInstance* s, int32_t i, RValue* o) { return ContactGetter(s, i, o, "phy_col_normal_x"); }
bool Get_phy_col_normal_y(CInstance* s, int32_t i, RValue* o) { return ContactGetter(s, i, o, "phy_col_normal_y"); }

// ---- layers and sequences ----
// The layer table is not part of the runner yet: an instance on a layer reads its layer id, any
// other the layer reference of -1; the setter records the id (the layer module adds the instance).

bool Get_layer(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "layer");
    if (!i) return false;
    BuiltinVar_SetRef(out, kRefTagLayer, (i->instFlags & kInstOnLayer) ? i->layer : -1);
    return true;
}
bool Set_layer(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "layer");
    if (!i) return false;
    int32_t id = KZGRef(v, 0, kRefTagLayer, INT32_MAX, nullptr, true);
    i->instFlags &= ~(kInstOnLayer | kInstNonRoomLayer);
    i->layer = id;
    return true;
}
bool Get_on_ui_layer(CInstance* self, int32_t, RValue* out)
{
    if (!Need(self, "on_ui_layer")) return false;
    Real(out, 0.0);  // no UI layers without the layer table
    return true;
}
bool Get_sequence_instance(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "sequence_instance");
    if (!i) return false;
    if (i->sequenceInstance)
        RValue_InitObject(out, i->sequenceInstance);
    else
        RValue_InitUndefined(out);
    return true;
}
bool Set_drawn_by_sequence(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "drawn_by_sequence");
    if (!i) return false;
    SetFlag(i, kInstDrawnBySequence, KZGB(v, 0));
    return true;
}

#define ADD(name, set) Variable_BuiltIn_Add(#name, Get_##name, set)

} // namespace

void Variable_BuiltIn_AddInstance()
{
    ADD(x, Set_x);
    ADD(y, Set_y);
    ADD(xprevious, Set_xprevious);
    ADD(yprevious, Set_yprevious);
    ADD(xstart, Set_xstart);
    ADD(ystart, Set_ystart);
    ADD(hspeed, Set_hspeed);
    ADD(vspeed, Set_vspeed);
    ADD(direction, Set_direction);
    ADD(speed, Set_speed);
    ADD(friction, Set_friction);
    ADD(gravity, Set_gravity);
    ADD(gravity_direction, Set_gravity_direction);
    ADD(in_collision_tree, nullptr);
    ADD(object_index, nullptr);
    ADD(id, nullptr);
    ADD(alarm, Set_alarm);
    ADD(solid, Set_solid);
    ADD(visible, Set_visible);
    ADD(managed, nullptr);
    ADD(persistent, Set_persistent);
    ADD(depth, Set_depth);
    ADD(bbox_left, nullptr);
    ADD(bbox_right, nullptr);
    ADD(bbox_top, nullptr);
    ADD(bbox_bottom, nullptr);
    ADD(sprite_index, Set_sprite_index);
    ADD(image_index, Set_image_index);
    ADD(image_single, Set_image_single);
    ADD(image_number, nullptr);
    ADD(sprite_width, nullptr);
    ADD(sprite_height, nullptr);
    ADD(sprite_xoffset, nullptr);
    ADD(sprite_yoffset, nullptr);
    ADD(image_xscale, Set_image_xscale);
    ADD(image_yscale, Set_image_yscale);
    ADD(image_angle, Set_image_angle);
    ADD(image_alpha, Set_image_alpha);
    ADD(image_blend, Set_image_blend);
    ADD(image_speed, Set_image_speed);
    ADD(mask_index, Set_mask_index);
    ADD(path_index, nullptr);
    ADD(path_position, Set_path_position);
    ADD(path_positionprevious, Set_path_positionprevious);
    ADD(path_speed, Set_path_speed);
    ADD(path_scale, Set_path_scale);
    ADD(path_orientation, Set_path_orientation);
    ADD(path_endaction, Set_path_endaction);
    ADD(timeline_index, Set_timeline_index);
    ADD(timeline_position, Set_timeline_position);
    ADD(timeline_speed, Set_timeline_speed);
    ADD(timeline_running, Set_timeline_running);
    ADD(timeline_loop, Set_timeline_loop);
    ADD(async_load, nullptr);
    ADD(event_data, nullptr);
    Variable_BuiltIn_Add("phy_rotation", Get_physics, Set_physics_body);
    Variable_BuiltIn_Add("phy_position_x", Get_physics, Set_physics_room);
    Variable_BuiltIn_Add("phy_position_y", Get_physics, Set_physics_room);
    Variable_BuiltIn_Add("phy_angular_velocity", Get_physics, Set_physics_body);
    Variable_BuiltIn_Add("phy_linear_velocity_x", Get_physics, Set_physics_room);
    Variable_BuiltIn_Add("phy_linear_velocity_y", Get_physics, Set_physics_room);
    Variable_BuiltIn_Add("phy_speed_x", Get_physics, Set_physics_room);
    Variable_BuiltIn_Add("phy_speed_y", Get_physics, Set_physics_room);
    Variable_BuiltIn_Add("phy_angular_damping", Get_physics, Set_physics_body);
    Variable_BuiltIn_Add("phy_linear_damping", Get_physics, Set_physics_body);
    Variable_BuiltIn_Add("phy_bullet", Get_physics, Set_physics_body);
    Variable_BuiltIn_Add("phy_fixed_rotation", Get_physics, Set_physics_body);
    Variable_BuiltIn_Add("phy_active", Get_physics, Set_physics_body);
    for (const char* n : {"phy_mass", "phy_inertia", "phy_com_x", "phy_com_y", "phy_speed", "phy_dynamic",
                          "phy_kinematic", "phy_sleeping", "phy_position_xprevious", "phy_position_yprevious"})
        Variable_BuiltIn_Add(n, Get_physics, nullptr);
    ADD(phy_collision_points, nullptr);
    ADD(phy_collision_x, nullptr);
    ADD(phy_collision_y, nullptr);
    ADD(phy_col_normal_x, nullptr);
    ADD(phy_col_normal_y, nullptr);
    ADD(display_aa, nullptr);
    ADD(delta_time, nullptr);
    ADD(webgl_enabled, nullptr);
    ADD(layer, Set_layer);
    ADD(on_ui_layer, nullptr);
    ADD(in_sequence, nullptr);
    ADD(sequence_instance, nullptr);
    ADD(drawn_by_sequence, Set_drawn_by_sequence);
}
