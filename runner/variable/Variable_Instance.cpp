// The instance group of the built-in variables. Every getter and setter here first checks that it
// was given an instance: code that reads an instance variable with no instance in scope (a global
// script pushing `x` with no self, or a struct) gets a report, never a read through a null or a
// foreign object.
#include <cmath>
#include <string_view>

#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/instance/Instance.h"
#include "runner/value/ValueConvert.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/run/FrameTimer.h"
#include "runner/run/Run.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/variable/Variable_Instance.h"
#include "runner/variable/Variable_Hooks.h"

// Gives scripts access to an instance's built-in variables through pairs of small getter and
// setter functions, which Variable_BuiltIn_AddInstance registers by name at the bottom. A getter
// fills the RValue it is handed and a setter converts the script value; both return false when the
// access failed and a report was made. Nearly all of them go through Need before they touch an
// instance field. Plain variables are generated by macros over a CInstance field, while those with
// side effects call an instance method or are written out by hand. Physics, sprite size, bounding
// box and layer variables reach their owners through Variable_BuiltIn_Hooks and have a fallback
// for when a hook is null. The three globals here back variables that do not depend on the
// instance.
int32_t g_AsyncLoadMap = -1;
// Like g_AsyncLoadMap this is a bare map index, and -1 means that no map is set. The getters wrap
// it in a map reference, so scripts see a reference to index -1 and not the plain number.
int32_t g_EventDataMap = -1;
int32_t g_DisplayAAMask = 0;

// ---- conversions ----

double BuiltinVar_Real(const RValue* v) { return RValue_AsReal(v); }
// Most instance fields are single precision, so a stored value may read back slightly different:
// 0.1 comes back as about 0.100000001 once it is widened to a double again.
float BuiltinVar_Float(const RValue* v) { return (float)RValue_AsReal(v); }
int32_t BuiltinVar_Int(const RValue* v)
{
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    double r = std::nearbyint(RValue_AsReal(v));  // default rounding mode: ties to even
    // The test is written as a negated range so that NaN, for which both comparisons are false,
    // also ends up at INT32_MIN. The cast below would be undefined behaviour for NaN or for a
    // value outside the int32 range.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return (int32_t)r;
}
int32_t BuiltinVar_IntF(const RValue* v)
{
    // The value passes through single precision before it is rounded, which can change the result
    // compared with BuiltinVar_Int. 2.5000000001 becomes 2.5f and gives 2 here but 3 there, and
    // 16777217 becomes 16777216.
    double r = std::nearbyint((double)BuiltinVar_Float(v));
    // 2147483647 itself ends here: the nearest float is 2147483648, which is out of range, so the
    // result is INT32_MIN.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return (int32_t)r;
}
// Any value that does not round to zero is on, negative ones included: -1 is on and 0.5 rounds to
// 0 and is off. NaN becomes INT32_MIN and so counts as on.
bool BuiltinVar_On(const RValue* v) { return BuiltinVar_IntF(v) != 0; }
// Stricter than BuiltinVar_On, as the rounded value must be at least 1. 0.6 rounds to 1 and is on,
// while -1 and NaN are off.
bool BuiltinVar_Switch(const RValue* v) { return BuiltinVar_Int(v) >= 1; }
void BuiltinVar_SetRef(RValue* out, int64_t tag, int32_t index)
{
    // The tag goes into the high 32 bits and the index into the low 32, so tag 2 with index 5
    // packs to 0x0000000200000005. The cast of the index to uint32_t matters for -1: sign
    // extension would otherwise fill the high half with ones and destroy the tag.
    out->flags = 0;
    out->kind = VALUE_REF;
    out->v64 = (int64_t)(((uint64_t)tag << 32) | (uint64_t)(uint32_t)index);
}

namespace {

// The instance a getter or setter works on; a report and null when there is none.
CInstance* Need(CInstance* self, const char* name)
{
    // Structs reach this point through the same CInstance pointer type, so the kind has to be
    // checked before a field that belongs to real instances is read. Callers return false on null
    // and leave the report to this function.
    if (self && self->objectKind == OBJECT_KIND_INSTANCE) return self;
    VM_Error("Variable %s: no instance to read or write it on (self is %s)", name, self ? "not an instance" : "missing");
    return nullptr;
}

// Writes all three parts of the value, so out may be uninitialised on entry. Whatever out held
// before is not released here.
void SetInstanceReal(RValue* out, double d)
{
    out->flags = 0;
    out->kind = VALUE_REAL;
    out->val = d;
}
// Reads one bit of the flags word as exactly 1.0 or 0.0, whatever the position of the bit.
void Flag(RValue* out, const CInstance* i, uint32_t bit) { SetInstanceReal(out, (i->instFlags & bit) ? 1.0 : 0.0); }
// Changes only the given bit and has no other effect. Flags whose change must be known elsewhere,
// such as visible and solid, have setters that do more than this.
void SetFlag(CInstance* i, uint32_t bit, bool on) { i->instFlags = on ? (i->instFlags | bit) : (i->instFlags & ~bit); }

// There are twelve alarms, 0 to 11. An index outside that range falls back to alarm 0 without a
// report, so alarm[12] and alarm[-1] both read and write alarm[0].
int32_t AlarmIndex(int32_t arrayIndex) { return (arrayIndex >= 0 && arrayIndex <= 11) ? arrayIndex : 0; }

// Getter and setter for a float field that stores float(v) with no other effect.
#define FLOAT_FIELD(field)                                                               \
    bool Get_##field(CInstance* self, int32_t, RValue* out)                              \
    {                                                                                    \
        CInstance* i = Need(self, #field);                                               \
        if (!i) return false;                                                            \
        SetInstanceReal(out, i->field);                                                             \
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
        SetInstanceReal(out, i->field);                                                             \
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

// Only the getter is generated. The flags that scripts may write have separate setters, because
// they differ in conversion and side effects.
#define FLAG_GETTER(name, bit)                                                           \
    bool Get_##name(CInstance* self, int32_t, RValue* out)                               \
    {                                                                                    \
        CInstance* i = Need(self, #name);                                                \
        if (!i) return false;                                                            \
        Flag(out, i, bit);                                                               \
        return true;                                                                     \
    }

// The first argument serves as CInstance member, as part of the function names and as the name in
// reports, so it must match the member exactly. The second argument is pasted into the setter body
// and relies on the local names i and f there. SetPosition takes both coordinates, so writing x
// passes the current y along and the other way round.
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
METHOD_FIELD(friction, i->SetFriction(f))
METHOD_FIELD(gravity, i->SetGravity(f))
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
    // The result is a reference tagged as an object and not a plain number, so the kind of asset
    // travels with the index.
    CInstance* i = Need(self, "object_index");
    if (!i) return false;
    BuiltinVar_SetRef(out, kRefTagObject, i->object_index);
    return true;
}

// A plain struct has no id: -1. Anything else that is not an instance is reported.
bool Get_id(CInstance* self, int32_t, RValue* out)
{
    // This exception has to come before Need, which would report a struct as an error. className
    // is tested for null first because building a string_view from a null pointer is undefined.
    if (self && self->objectKind != OBJECT_KIND_INSTANCE && self->className &&
        std::string_view(self->className) == "Object") {
        SetInstanceReal(out, -1.0);
        return true;
    }
    CInstance* i = Need(self, "id");
    if (!i) return false;
    BuiltinVar_SetRef(out, kRefTagInstance, i->id);
    return true;
}

// The array index passes through AlarmIndex, in the setter as well, so a script reads back the
// same slot that it wrote even with an index out of range.
bool Get_alarm(CInstance* self, int32_t index, RValue* out)
{
    CInstance* i = Need(self, "alarm");
    if (!i) return false;
    SetInstanceReal(out, i->GetAlarm(AlarmIndex(index)));
    return true;
}
bool Set_alarm(CInstance* self, int32_t index, const RValue* v)
{
    CInstance* i = Need(self, "alarm");
    if (!i) return false;
    // Alarms cut off the fraction instead of rounding: 2.9 becomes 2 and -0.5 becomes 0. The other
    // integer variables in this group round to the nearest whole number.
    double r = std::trunc(BuiltinVar_Real(v));
    // The range is checked before the cast, and NaN fails both comparisons, so neither reaches a
    // conversion with undefined behaviour. Both give INT32_MIN.
    int32_t n = (r >= -2147483648.0 && r <= 2147483647.0) ? (int32_t)r : INT32_MIN;
    i->SetAlarm(AlarmIndex(index), n);
    return true;
}

// Switching solid on and off is not symmetrical. On marks the instance for a collision update,
// while off takes it out of the collision structures only when nothing else needs it there.
bool Set_solid(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "solid");
    if (!i) return false;
    if (BuiltinVar_On(v)) {
        // The bounding box is marked stale together with the solid bit, before CollisionMarkDirty,
        // so that later users of the box compute it afresh.
        i->instFlags |= kInstSolid | kInstBBoxStale;
        i->CollisionMarkDirty();
        return true;
    }
    i->instFlags &= ~kInstSolid;
    // The service is optional, and without it the answer is no. A yes keeps the instance
    // registered whatever its object's flags say.
    bool keepAll = g_InstanceServices.collisionKeepAll && g_InstanceServices.collisionKeepAll();
    // An instance without an object counts as not colliding. Either of the two object flags is
    // enough to keep the instance in the collision structures after it stops being solid.
    bool collides = i->object && (i->object->flags & (kObjectCollides | kObjectCollisionTracked));
    if (!keepAll && !collides) i->CollisionRemove();
    return true;
}
bool Set_visible(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "visible");
    if (!i) return false;
    // Goes through SetVisible and does not flip the bit with SetFlag, so whatever the instance
    // does on a visibility change also happens for script writes.
    i->SetVisible(BuiltinVar_On(v));
    return true;
}
bool Set_persistent(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "persistent");
    if (!i) return false;
    // A plain bit change: nothing else is told when persistent changes.
    SetFlag(i, kInstPersistent, BuiltinVar_On(v));
    return true;
}

// A new depth queues the instance once for the settling step that moves it between layers.
bool Get_depth(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "depth");
    if (!i) return false;
    SetInstanceReal(out, i->depth);
    return true;
}
bool Set_depth(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "depth");
    if (!i) return false;
    float d = BuiltinVar_Float(v);
    // The comparison is made after the conversion to float, so a write that differs only beyond
    // single precision, such as 100.0000001 over 100, counts as no change and queues nothing.
    if (d == i->depth) return true;
    // The new depth is stored at once and reads back immediately, although the move between layers
    // waits for the queued step.
    i->depth = d;
    ActiveLists_QueueDepthChange(i);
    return true;
}

// A stale box is recomputed first by the instance-geometry module (its collision masks); without
// it the stored box is read.
#define BBOX_GETTER(field)                                                               \
    bool Get_##field(CInstance* self, int32_t, RValue* out)                              \
    {                                                                                    \
        CInstance* i = Need(self, #field);                                               \
        if (!i) return false;                                                            \
        auto compute = Variable_BuiltIn_Hooks().computeBoundingBox;                      \
        if ((i->instFlags & kInstBBoxStale) && compute) compute(i);                      \
        SetInstanceReal(out, i->field);                                                             \
        return true;                                                                     \
    }
// The getters test the stale flag on every read but do not clear it, so that is left to the hook.
// A hook that leaves the flag set would be called again for each of the four edges.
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
    // The argument getters work on an argument list, so the single value is passed as a list of
    // one and read at position 0. SetSpriteIndex is used instead of a store into the field, so
    // that the instance can react to the new sprite.
    i->SetSpriteIndex(KZGRef(v, 0, kRefTagSprite, INT32_MAX, nullptr, true));
    return true;
}
bool Get_image_index(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "image_index");
    if (!i) return false;
    // Reads through GetImageIndex and not the raw field, since the instance also keeps a pending
    // advance beside image_index.
    SetInstanceReal(out, i->GetImageIndex());
    return true;
}
bool Set_image_index(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "image_index");
    if (!i) return false;
    i->image_index = BuiltinVar_Float(v);
    // A direct write of the frame cancels the advance still pending from the old one. Without this
    // the pending step would outlive the write. image_single does the same.
    i->pendingImageAdvance = 0;
    return true;
}
bool Get_image_single(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "image_single");
    if (!i) return false;
    // A still instance reports its current frame and an animating one reports -1, so the variable
    // shows whether the image is held as well as which frame it is held on.
    SetInstanceReal(out, i->image_speed == 0 ? i->GetImageIndex() : -1.0);
    return true;
}
bool Set_image_single(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "image_single");
    if (!i) return false;
    // A negative value releases the frame: the speed becomes 1 and image_index stays as it is. Any
    // other value holds a frame, so writing 3 sets image_index to 3 and the speed to 0, and -1
    // afterwards animates on from there. An earlier speed such as 0.5 is not restored.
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
    SetInstanceReal(out, i->GetImageNumber());
    return true;
}
// The sprite's size and origin come from the sprite module, scaled by the instance's scales in
// single precision; 0 when the sprite does not exist (or there is no sprite module).
enum SpriteMeasure { kSpriteWidth, kSpriteHeight, kSpriteOriginX, kSpriteOriginY };
// Shared body of the four sprite measures. The scale keeps its sign, so a sprite 32 wide with
// image_xscale -2 reads -64. Origins are scaled in the same way, the x origin by the x scale and
// the y origin by the y scale.
bool SpriteMeasureGetter(CInstance* self, RValue* out, const char* name, SpriteMeasure which)
{
    CInstance* i = Need(self, name);
    if (!i) return false;
    float w = 0, h = 0, ox = 0, oy = 0;
    auto size = Variable_BuiltIn_Hooks().spriteSize;
    float v = 0;
    // The hook is asked on every read, so a changed sprite or scale shows at once and nothing is
    // cached. If the hook is missing or returns false, v keeps its initial 0.
    if (size && size(i->sprite_index, &w, &h, &ox, &oy)) {
        switch (which) {
        case kSpriteWidth: v = w * i->image_xscale; break;
        case kSpriteHeight: v = h * i->image_yscale; break;
        case kSpriteOriginX: v = ox * i->image_xscale; break;
        case kSpriteOriginY: v = oy * i->image_yscale; break;
        }
    }
    SetInstanceReal(out, v);
    return true;
}
// The name is used twice, pasted into the function name and turned into the string for reports, so
// the two cannot drift apart.
#define SPRITE_SIZE_GETTER(name, which)                                                  \
    bool Get_##name(CInstance* self, int32_t, RValue* out) { return SpriteMeasureGetter(self, out, #name, which); }
SPRITE_SIZE_GETTER(sprite_width, kSpriteWidth)
SPRITE_SIZE_GETTER(sprite_height, kSpriteHeight)
SPRITE_SIZE_GETTER(sprite_xoffset, kSpriteOriginX)
SPRITE_SIZE_GETTER(sprite_yoffset, kSpriteOriginY)

METHOD_FIELD(image_xscale, i->SetImageXScale(f))
METHOD_FIELD(image_yscale, i->SetImageYScale(f))
bool Get_image_angle(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "image_angle");
    if (!i) return false;
    SetInstanceReal(out, i->image_angle);
    return true;
}
bool Set_image_angle(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "image_angle");
    if (!i) return false;
    float f = BuiltinVar_Float(v);
    // NaN survives the conversion to float, so testing f also covers a NaN in the script value.
    // The write is refused before SetImageAngle and the old angle stays. Infinity is not caught by
    // this test.
    if (std::isnan(f)) {
        VM_Error("Attempting to set image angle to NaN");
        return false;
    }
    i->SetImageAngle(f);
    return true;
}
METHOD_FIELD(image_alpha, i->SetImageAlpha(f))
bool Get_image_blend(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "image_blend");
    if (!i) return false;
    // A double holds every 32-bit integer exactly, so the colour reads back without loss.
    SetInstanceReal(out, (double)i->image_blend);
    return true;
}
bool Set_image_blend(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "image_blend");
    if (!i) return false;
    // The colour is read as an unsigned 32-bit integer and does not go through BuiltinVar_Float,
    // because a float cannot hold every whole number above 16777216 and would change the low bits.
    i->SetImageBlend(KZGU32(v, 0));
    return true;
}
// A plain store, but it also decides what image_single reads: that variable returns a frame only
// while image_speed is exactly 0.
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
    // The mask is converted like sprite_index and carries the same sprite tag, so a script can
    // assign one to the other.
    i->SetMaskIndex(KZGRef(v, 0, kRefTagSprite, INT32_MAX, nullptr, true));
    return true;
}

// ---- path and timeline: the getters read defaults without the record, setters make it ----

bool Get_path_index(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "path_index");
    if (!i) return false;
    // GetPathIndex is called on the instance itself, unlike the getters below, which look into the
    // path and timeline record directly.
    BuiltinVar_SetRef(out, kRefTagPath, i->GetPathIndex());
    return true;
}
// expr may use p and is evaluated only when the record exists. Reading therefore never creates a
// record, which keeps instances without a path or timeline free of it. Both branches are cast to
// double so that integer and float fields give the same kind of result.
#define PT_GETTER(name, expr, fallback)                                                  \
    bool Get_##name(CInstance* self, int32_t, RValue* out)                               \
    {                                                                                    \
        CInstance* i = Need(self, #name);                                                \
        if (!i) return false;                                                            \
        const InstancePathTimeline* p = i->pathTimeline;                                 \
        SetInstanceReal(out, p ? (double)(expr) : (double)(fallback));                              \
        return true;                                                                     \
    }
// The argument is a whole expression that uses the local names i and v. The macro adds only the
// instance check, so any limit on the value is up to the method called.
#define PT_SETTER(name, apply)                                                           \
    bool Set_##name(CInstance* self, int32_t, const RValue* v)                           \
    {                                                                                    \
        CInstance* i = Need(self, #name);                                                \
        if (!i) return false;                                                            \
        apply;                                                                           \
        return true;                                                                     \
    }
// The fallbacks are what a script reads before the first write: 1 for path_scale, -1 for the
// timeline values and 0 for the rest. path_endaction and timeline_index round through float, so
// 2.5 selects 2. The timeline flags use BuiltinVar_Switch, so -1 turns them off although it would
// turn solid or visible on. Their two steps are wrapped in parentheses as one comma expression,
// with the record made first and the bit set after it.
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
// The two timeline flags sit in the flags word, yet a write of either is a timeline write like the
// others: the instance gets its path and timeline state first.
PT_SETTER(timeline_running, (i->PathTimeline(), SetFlag(i, kInstTimelineRunning, BuiltinVar_Switch(v))))
PT_SETTER(timeline_loop, (i->PathTimeline(), SetFlag(i, kInstTimelineLoop, BuiltinVar_Switch(v))))

// ---- event maps, display and frame (the instance is not read) ----

bool Get_async_load(CInstance*, int32_t, RValue* out)
{
    // Need is left out on purpose in this group: these variables describe the running game, so
    // they can also be read with no instance or with a struct as self.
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
    SetInstanceReal(out, g_DisplayAAMask);
    return true;
}
bool Get_delta_time(CInstance*, int32_t, RValue* out)
{
    // The value is written as a 64-bit integer and not through SetInstanceReal, so the delta stays
    // a whole number.
    out->flags = 0;
    out->kind = VALUE_INT64;
    out->v64 = Run_GetStepDelta();  // the same delta the game time source counts
    return true;
}
bool Get_webgl_enabled(CInstance*, int32_t, RValue* out)
{
    // A constant: the answer does not depend on any state of the runner.
    SetInstanceReal(out, 1.0);
    return true;
}

// ---- physics ----
// The body belongs to the physics module (read and written through its hooks); the formulas, the
// world scale and the checks are here. Without a physics object every getter yields undefined, and
// the world-scaled ones (W) also without a current room or a world there.

const char* ObjectName(const CInstance* i) { return (i->object && i->object->name) ? i->object->name : "<undefined>"; }

// Fills in the scale only when there is a current room and the service reports a world for it.
// When it returns false, callers must not rely on the scale.
bool WorldScale(float* scale)
{
    return g_RunRoom && g_InstanceServices.physicsWorld && g_InstanceServices.physicsWorld(g_RunRoom, scale);
}

// The body check of the setters: no physics object is a report.
bool CheckBody(CInstance* i)
{
    // Looks only at whether the instance has a physics object. Whether its body can be read is a
    // separate question, which ReadBody answers.
    if (i->physics) return true;
    VM_Error("Can not set the physics property for object \"%s\", as physics have not been enabled for this object.",
             ObjectName(i));
    return false;
}

// The room-and-world check of the world-scaled setters: 1 no room (nothing to do, success), 0 a
// report was made, 2 go on with the scale.
int RoomCheck(CInstance* i, float* scale)
{
    // The order of the checks decides the outcome. Without a room the write is quietly dropped and
    // counts as a success, even for an object that has no physics. Only with a room does a missing
    // world, and after it a missing physics object, lead to a report.
    if (!g_RunRoom) return 1;
    if (!WorldScale(scale)) {
        VM_Error("Can not set any physics properties as physics has not been in this room.");
        return 0;
    }
    return CheckBody(i) ? 2 : 0;
}

// The state a getter reads: the body (false: undefined) and, for W getters, the scale.
bool ReadBody(CInstance* i, BuiltinPhysicsBody* b)
{
    // Three things can make this false: no physics object, no hook, or a hook that cannot read the
    // body. The getters treat them alike and yield undefined.
    auto read = Variable_BuiltIn_Hooks().readBody;
    return i->physics && read && read(i->physics, b);
}

// Converts between speed per second, as the body holds it, and speed per step, as the phy_speed
// variables give it. With a scale of 0.1 and 60 steps a second, a velocity of 6 world units is 60
// room units a second and so reads as a phy_speed_x of 1.
double GameSpeed() { return g_FrameTimer.GetFPS(); }
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// expr may use b and scale. With world set to false the scale is never looked up, so angles, mass,
// damping and the flags can be read without a current room. With true, a scale of 0 also yields
// undefined, which keeps the divisions in expr from dividing by zero.
#define PHY_GETTER(name, world, expr)                                                    \
    bool Get_##name(CInstance* self, int32_t, RValue* out)                               \
    {                                                                                    \
        CInstance* i = Need(self, #name);                                                \
        if (!i) return false;                                                            \
        BuiltinPhysicsBody b;                                                            \
        float scale = 1;                                                                 \
        if (!ReadBody(i, &b) || ((world) && (!WorldScale(&scale) || scale == 0))) {      \
            RValue_InitUndefined(out);                                                   \
            return true;                                                                 \
        }                                                                                \
        (void)scale;                                                                     \
        SetInstanceReal(out, (double)(expr));                                                       \
        return true;                                                                     \
    }
PHY_GETTER(phy_rotation, false, (float)(b.angle * kRadToDeg))
PHY_GETTER(phy_position_x, true, b.x / scale)
PHY_GETTER(phy_position_y, true, b.y / scale)
PHY_GETTER(phy_angular_velocity, false, b.angularVelocity * kRadToDeg)
PHY_GETTER(phy_linear_velocity_x, true, b.velocityX / scale)
PHY_GETTER(phy_linear_velocity_y, true, b.velocityY / scale)
PHY_GETTER(phy_speed_x, true, b.velocityX / scale / GameSpeed())
PHY_GETTER(phy_speed_y, true, b.velocityY / scale / GameSpeed())
PHY_GETTER(phy_angular_damping, false, b.angularDamping)
PHY_GETTER(phy_linear_damping, false, b.linearDamping)
PHY_GETTER(phy_bullet, false, b.bullet ? 1 : 0)
PHY_GETTER(phy_fixed_rotation, false, b.fixedRotation ? 1 : 0)
PHY_GETTER(phy_active, false, b.active ? 1 : 0)
PHY_GETTER(phy_mass, false, b.mass)
PHY_GETTER(phy_inertia, false, b.inertia + b.mass * (b.localCentreX * b.localCentreX + b.localCentreY * b.localCentreY))
PHY_GETTER(phy_com_x, true, b.worldCentreX / scale)
PHY_GETTER(phy_com_y, true, b.worldCentreY / scale)
PHY_GETTER(phy_speed, true,
           std::sqrt(std::pow(b.velocityX / scale / GameSpeed(), 2) + std::pow(b.velocityY / scale / GameSpeed(), 2)))
PHY_GETTER(phy_dynamic, false, b.type == 2 ? 1 : 0)
PHY_GETTER(phy_kinematic, false, b.type == 1 ? 1 : 0)
PHY_GETTER(phy_sleeping, false, b.awake ? 0 : 1)
PHY_GETTER(phy_position_xprevious, true, b.previousX / scale)
PHY_GETTER(phy_position_yprevious, true, b.previousY / scale)

// The body setters (B): the body check, then the module's setter with float(v) (or above(v)).
#define PHY_BODY_SETTER(name, hook, conv)                                                \
    bool Set_##name(CInstance* self, int32_t, const RValue* v)                           \
    {                                                                                    \
        CInstance* i = Need(self, #name);                                                \
        if (!i || !CheckBody(i)) return false;                                           \
        if (auto set = Variable_BuiltIn_Hooks().hook) set(i->physics, conv(v));          \
        return true;                                                                     \
    }
bool Above(const RValue* v) { return BuiltinVar_Real(v) > 0.5; }
// These need no room or world, as nothing in them depends on the scale. Angles are handed over in
// degrees, so the turn to radians is the hook's part. The three switches use Above, which compares
// without rounding: 0.6 is on, while 0.5 and every negative value are off. With a null hook the
// write changes nothing but still succeeds.
PHY_BODY_SETTER(phy_rotation, setRotation, BuiltinVar_Float)
PHY_BODY_SETTER(phy_angular_velocity, setAngularVelocity, BuiltinVar_Float)
PHY_BODY_SETTER(phy_angular_damping, setAngularDamping, BuiltinVar_Float)
PHY_BODY_SETTER(phy_linear_damping, setLinearDamping, BuiltinVar_Float)
PHY_BODY_SETTER(phy_bullet, setBullet, Above)
PHY_BODY_SETTER(phy_fixed_rotation, setFixedRotation, Above)
PHY_BODY_SETTER(phy_active, setActive, Above)

// The world-scaled setters (R): one component from the value in room units (times the scale, and
// the game speed for the speed variables), the other kept from the body.
enum PhyComponent { kPhyPositionX, kPhyPositionY, kPhyVelocityX, kPhyVelocityY, kPhySpeedX, kPhySpeedY };
// Shared body of the six setters that write one axis. The hooks take a whole position or velocity,
// so the body is read first and its other axis is passed back unchanged.
bool SetWorldScaled(CInstance* self, const RValue* v, const char* name, PhyComponent which)
{
    CInstance* i = Need(self, name);
    if (!i) return false;
    float scale = 1;
    int r = RoomCheck(i, &scale);
    // Turns the three-way answer into the setter's result: 1 ends as a success without a write,
    // and 0 ends as a failure that has already been reported.
    if (r != 2) return r == 1;
    BuiltinPhysicsBody b;
    if (!ReadBody(i, &b)) return true;  // no module to read the body through
    const BuiltinVariableHooks& h = Variable_BuiltIn_Hooks();
    float f = BuiltinVar_Float(v);
    float speed = (float)GameSpeed();
    switch (which) {
    // Only f is scaled, since the component taken from b is already in world units. At a scale of
    // 0.1, writing 100 to phy_position_x moves the body to x 10 and keeps its y.
    case kPhyPositionX: if (h.setPosition) h.setPosition(i->physics, f * scale, b.y); break;
    case kPhyPositionY: if (h.setPosition) h.setPosition(i->physics, b.x, f * scale); break;
    case kPhyVelocityX: if (h.setLinearVelocity) h.setLinearVelocity(i->physics, f * scale, b.velocityY); break;
    case kPhyVelocityY: if (h.setLinearVelocity) h.setLinearVelocity(i->physics, b.velocityX, f * scale); break;
    // The inverse of the phy_speed_x getter. At a scale of 0.1 and a game speed of 60, writing 2
    // sets a velocity of 2 * 0.1 * 60 = 12, and the getter turns that back into 12 / 0.1 / 60 = 2.
    case kPhySpeedX: if (h.setLinearVelocity) h.setLinearVelocity(i->physics, f * scale * speed, b.velocityY); break;
    case kPhySpeedY: if (h.setLinearVelocity) h.setLinearVelocity(i->physics, b.velocityX, f * scale * speed); break;
    }
    return true;
}
// Registration takes plain function pointers of one fixed signature, so each variable needs a
// function of its own. These only add the report name and the component.
bool Set_phy_position_x(CInstance* s, int32_t, const RValue* v) { return SetWorldScaled(s, v, "phy_position_x", kPhyPositionX); }
bool Set_phy_position_y(CInstance* s, int32_t, const RValue* v) { return SetWorldScaled(s, v, "phy_position_y", kPhyPositionY); }
bool Set_phy_linear_velocity_x(CInstance* s, int32_t, const RValue* v) { return SetWorldScaled(s, v, "phy_linear_velocity_x", kPhyVelocityX); }
bool Set_phy_linear_velocity_y(CInstance* s, int32_t, const RValue* v) { return SetWorldScaled(s, v, "phy_linear_velocity_y", kPhyVelocityY); }
bool Set_phy_speed_x(CInstance* s, int32_t, const RValue* v) { return SetWorldScaled(s, v, "phy_speed_x", kPhySpeedX); }
bool Set_phy_speed_y(CInstance* s, int32_t, const RValue* v) { return SetWorldScaled(s, v, "phy_speed_y", kPhySpeedY); }

// The number of points of the world's current contact that involves this instance; undefined
// without a room or a world (no physics object needed).
bool Get_phy_collision_points(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "phy_collision_points");
    if (!i) return false;
    // Passed only because WorldScale needs somewhere to write. The call serves here as a test for
    // a room with a world, and the scale itself is not used.
    float scale;
    if (!WorldScale(&scale)) {
        RValue_InitUndefined(out);
        return true;
    }
    auto count = Variable_BuiltIn_Hooks().contactCount;
    // Without the hook the count is 0 and not undefined, so a script that loops over the contact
    // points simply does nothing.
    SetInstanceReal(out, count ? count(g_RunRoom, i) : 0);
    return true;
}
// Contact points and normals: without a room undefined; a negative index a report; without a world
// undefined; with a world and no such point for this instance nothing is written.
bool ContactGetter(CInstance* self, int32_t index, RValue* out, const char* name, bool normal, bool wantY)
{
    // The index here is the number of the contact point and is not limited from above. Whether a
    // point of that number exists is for the hook to say.
    CInstance* i = Need(self, name);
    if (!i) return false;
    if (!g_RunRoom) {
        RValue_InitUndefined(out);
        return true;
    }
    // The room is tested before the index, so a negative index is reported only while there is a
    // current room. This is the one contact case that makes the read fail.
    if (index < 0) {
        VM_Error("Invalid index passed to %s %d", name, index);
        return false;
    }
    float scale;
    if (!WorldScale(&scale)) {
        RValue_InitUndefined(out);
        return true;
    }
    const BuiltinVariableHooks& h = Variable_BuiltIn_Hooks();
    // Both hooks share one signature, so points and normals can take the same path from here on.
    auto get = normal ? h.contactNormal : h.contactPoint;
    float x = 0, y = 0;
    // The hook always delivers both axes and one of them is dropped. A script that reads x and
    // then y therefore asks the hook twice.
    if (get && get(g_RunRoom, i, index, &x, &y)) SetInstanceReal(out, wantY ? y : x);
    return true;
}
// In these four wrappers i is the contact index and s is the instance, unlike in the rest of the
// code, where i is the instance.
bool Get_phy_collision_x(CInstance* s, int32_t i, RValue* o) { return ContactGetter(s, i, o, "phy_collision_x", false, false); }
bool Get_phy_collision_y(CInstance* s, int32_t i, RValue* o) { return ContactGetter(s, i, o, "phy_collision_y", false, true); }
bool Get_phy_col_normal_x(CInstance* s, int32_t i, RValue* o) { return ContactGetter(s, i, o, "phy_col_normal_x", true, false); }
bool Get_phy_col_normal_y(CInstance* s, int32_t i, RValue* o) { return ContactGetter(s, i, o, "phy_col_normal_y", true, true); }

// ---- layers and sequences ----
// The room's layers belong to the layer module. Without it an instance on a layer reads its layer
// id (a room without layer records has no layers the runner made for depths).

// The current room's layer of the instance: false when it is on none; *dynamic and *type as the
// layer module reports them.
bool InstanceLayer(const CInstance* i, bool* dynamic, int32_t* type)
{
    *dynamic = false;
    *type = 0;
    // Both outputs are given values before this first exit, so callers can declare them without
    // initial values and read them whatever the result is.
    if (!(i->instFlags & kInstOnLayer)) return false;
    auto find = Variable_BuiltIn_Hooks().findLayer;
    // With no layer module to ask, the instance's own flag is believed, and the layer counts as
    // not dynamic and of type 0.
    if (!find) return true;
    return g_RunRoom && find(g_RunRoom, i->layer, dynamic, type);
}

bool Get_layer(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "layer");
    if (!i) return false;
    bool dynamic;
    int32_t type;
    // A layer that the runner made for a depth is hidden from scripts: the instance then reads -1,
    // just as if it were on no layer.
    bool on = InstanceLayer(i, &dynamic, &type) && !dynamic;
    BuiltinVar_SetRef(out, kRefTagLayer, on ? i->layer : -1);
    return true;
}
// Off the current layer, then onto the named one when the room has it.
bool Set_layer(CInstance* self, int32_t, const RValue* v)
{
    CInstance* i = Need(self, "layer");
    if (!i) return false;
    // The value is converted before anything is changed, so the conversion works on the script
    // value while the instance is still on its old layer.
    int32_t id = KZGRef(v, 0, kRefTagLayer, INT32_MAX, nullptr, true);
    const BuiltinVariableHooks& h = Variable_BuiltIn_Hooks();
    // When the module cannot do the removal, the flags are cleared here instead. Either way the
    // instance counts as being on no layer before the new id is stored.
    if (g_RunRoom && h.removeFromLayer)
        h.removeFromLayer(g_RunRoom, i);
    else
        i->instFlags &= ~(kInstOnLayer | kInstNonRoomLayer);
    // The id is kept even when the room has no such layer. The on-layer flag stays clear in that
    // case, so the layer variable reads -1 and not this id.
    i->layer = id;
    bool dynamic;
    int32_t type;
    // findLayer is called only to learn whether the layer exists, and the two outputs are ignored.
    // Adding needs the room and both hooks. Without them the instance stays off any layer.
    if (g_RunRoom && h.findLayer && h.addToLayer && h.findLayer(g_RunRoom, id, &dynamic, &type))
        h.addToLayer(g_RunRoom, i, id);
    return true;
}
bool Get_on_ui_layer(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "on_ui_layer");
    if (!i) return false;
    bool dynamic;
    int32_t type;
    // Without the hook the type is unknown, so the answer is 0. Unlike in Get_layer, a layer made
    // for a depth is not excluded here: only the type decides.
    bool ui = Variable_BuiltIn_Hooks().findLayer && InstanceLayer(i, &dynamic, &type) && (type == 2 || type == 4);
    SetInstanceReal(out, ui ? 1 : 0);
    return true;
}
bool Get_sequence_instance(CInstance* self, int32_t, RValue* out)
{
    CInstance* i = Need(self, "sequence_instance");
    if (!i) return false;
    // Undefined stands for an instance that has no sequence instance, so scripts have to test for
    // it before they use the result as a struct.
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
    // Uses the boolean argument getter and not BuiltinVar_On, so the rounding rules of the other
    // flag setters do not carry over to this one.
    SetFlag(i, kInstDrawnBySequence, KZGB(v, 0));
    return true;
}

// Builds the script name and the getter's name from the same word, so a missing getter is a
// compile error. The setter is passed separately because read-only variables have none and give
// nullptr.
#define ADD(name, set) Variable_BuiltIn_Add(#name, Get_##name, set)

} // namespace

// Registers the whole instance group and then tags the plain float variables. A new variable needs
// its getter, and its setter if it is writable, defined above as well as an ADD line here.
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
    // Has no setter, because the bit records whether the instance is in the collision tree. A
    // script write would change the record without moving the instance.
    ADD(in_collision_tree, nullptr);
    ADD(object_index, nullptr);
    ADD(id, nullptr);
    ADD(alarm, Set_alarm);
    ADD(solid, Set_solid);
    ADD(visible, Set_visible);
    ADD(managed, nullptr);
    ADD(persistent, Set_persistent);
    ADD(depth, Set_depth);
    // The box edges are results of the instance's geometry, so they have no setter and change
    // through the values they are computed from.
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
    ADD(phy_rotation, Set_phy_rotation);
    ADD(phy_position_x, Set_phy_position_x);
    ADD(phy_position_y, Set_phy_position_y);
    ADD(phy_angular_velocity, Set_phy_angular_velocity);
    ADD(phy_linear_velocity_x, Set_phy_linear_velocity_x);
    ADD(phy_linear_velocity_y, Set_phy_linear_velocity_y);
    ADD(phy_speed_x, Set_phy_speed_x);
    ADD(phy_speed_y, Set_phy_speed_y);
    ADD(phy_angular_damping, Set_phy_angular_damping);
    ADD(phy_linear_damping, Set_phy_linear_damping);
    ADD(phy_bullet, Set_phy_bullet);
    ADD(phy_fixed_rotation, Set_phy_fixed_rotation);
    ADD(phy_active, Set_phy_active);
    // From here to the contact normals the physics variables can only be read: they are computed
    // from the body or the current contact, and no setter is defined for them.
    ADD(phy_mass, nullptr);
    ADD(phy_inertia, nullptr);
    ADD(phy_com_x, nullptr);
    ADD(phy_com_y, nullptr);
    ADD(phy_speed, nullptr);
    ADD(phy_dynamic, nullptr);
    ADD(phy_kinematic, nullptr);
    ADD(phy_sleeping, nullptr);
    ADD(phy_position_xprevious, nullptr);
    ADD(phy_position_yprevious, nullptr);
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

    // The getters and setters above of these are a float field read, and a float(value) stored
    // plainly or through the instance method named beside it.
    Variable_BuiltIn_SetRealField("x", kRealFieldX);                  // SetPosition
    // Each constant has to name the same field that the getter of that variable reads, since the
    // two are tied together only by this line.
    Variable_BuiltIn_SetRealField("y", kRealFieldY);                  // SetPosition
    Variable_BuiltIn_SetRealField("xprevious", kRealFieldXPrevious);
    Variable_BuiltIn_SetRealField("yprevious", kRealFieldYPrevious);
    Variable_BuiltIn_SetRealField("xstart", kRealFieldXStart);
    Variable_BuiltIn_SetRealField("ystart", kRealFieldYStart);
    Variable_BuiltIn_SetRealField("hspeed", kRealFieldHSpeed);        // SetHSpeed
    Variable_BuiltIn_SetRealField("vspeed", kRealFieldVSpeed);        // SetVSpeed
    Variable_BuiltIn_SetRealField("direction", kRealFieldDirection);  // SetDirection
    Variable_BuiltIn_SetRealField("speed", kRealFieldSpeed);          // SetSpeed
    Variable_BuiltIn_SetRealField("friction", kRealFieldFriction);
    Variable_BuiltIn_SetRealField("gravity", kRealFieldGravity);
    Variable_BuiltIn_SetRealField("gravity_direction", kRealFieldGravityDirection);
    // A name belongs in this list only while its getter is a bare field read. depth is left out,
    // as its setter also queues the instance, and image_index is left out, as its getter is a
    // method call.
    Variable_BuiltIn_SetRealField("image_speed", kRealFieldImageSpeed);
}
