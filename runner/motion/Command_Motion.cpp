// Instance commands over the collision world (creation, place and shape tests, motion).
#include "runner/motion/Command_Motion.h"
#include "runner/gc/WriteBarrier.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runner/function/Function_Method.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/instance/Command_Instances.h"
#include "runner/instance/Instance.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/instance/VariableAccess.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/run/EventDispatch.h"
#include "runner/value/Error.h"

namespace {

constexpr float kMotionPi = 3.1415927f;

// A null pointer counts as not live, so the walks below can hand over a looked-up instance without
// testing it first.
bool Live(const CInstance* i) { return i && !(i->instFlags & kInstInactive); }

// Self as an instance, or a report and null.
CInstance* SelfInstance(KZObjectBase* self) {
    // The cast itself checks nothing, so the kind test is what makes it valid. A null self takes
    // the same path as a wrong kind: it is reported and the caller gets null.
    if (self && self->objectKind == OBJECT_KIND_INSTANCE) return static_cast<CInstance*>(self);
    VM_Error("current self is not an instance");
    return nullptr;
}

CInstance* First(CCollider* c) { return Collision_InstanceOf(c); }

// Matches are appended in the order found and the caller's list is not cleared first. A null list
// means only the single result is wanted, so nothing is converted.
void ToInstances(const std::vector<CCollider*>& from, std::vector<CInstance*>* to) {
    if (!to) return;
    for (CCollider* c : from) to->push_back(Collision_InstanceOf(c));
}

// Every variable of the struct set on the new instance (whole values). A method the struct holds
// bound to the struct itself (a function written in the struct) is meant for the instance: the
// instance gets a new method of that function bound to it, and the struct's method is rebound to
// the instance too.
void CopyVariables(CInstance* inst, KZObjectBase* vars) {
    if (!vars || !vars->varMap) return;
    // The members are gathered first and written after the walk, so no variable is set while the
    // struct's map is being iterated. The list holds pointers to the struct's values, not copies.
    std::vector<std::pair<int32_t, RValue*>> members;
    vars->varMap->ForEach([&](SlotMap::Entry& e) { members.emplace_back(e.key, e.value); });
    for (auto& m : members) {
        RValue* v = m.second;
        // Only a method bound to this very struct gets the special treatment. One bound to
        // something else falls through to the plain set below with its binding untouched.
        if (v->Kind() == VALUE_OBJECT && v->obj && v->obj->objectKind == OBJECT_KIND_METHOD) {
            auto* method = static_cast<CScriptRef*>(v->obj);
            if (method->boundSelf.Kind() == VALUE_OBJECT && method->boundSelf.obj == vars) {
                RValue fresh;
                Method_CopyBoundTo(&fresh, method, inst);
                Method_Bind(method, inst);
                Variable_SetValueDirect(inst, m.first, (int32_t)0x80000000, &fresh);
                continue;
            }
        }
        Variable_SetValueDirect(inst, m.first, (int32_t)0x80000000, v);
    }
}

// Both creation commands end here. A null instance passes straight through, so the depth form need
// not test what the room returned. The caller also gets the instance back when the pre-create step
// stops the work early, so a non-null result does not prove that the create event ran.
CInstance* FinishCreate(CInstance* inst, KZObjectBase* vars, bool needPreCreate, KZObjectBase* owner) {
    if (!inst) return nullptr;
    // The link to the owner is made before any event runs, so event code already sees it. The
    // barrier goes with the pointer store, because the instance now refers to another collected
    // object.
    if (owner) {
        inst->instFlags |= kInstInSequence | kInstMadeBySequence;
        inst->sequenceInstance = owner;
        GC_WriteBarrier(inst, owner);
    }
    // The layer forms go on only when the pre-create dispatch went through: one refused (a room
    // change is pending and neither the instance nor the room is persistent) leaves the instance
    // without its variables, not created (so no clean-up when its room goes) and without its create
    // event. The depth form goes on regardless.
    bool ok = Event_Perform(inst, inst, 14, 0);
    if (needPreCreate && !ok) return inst;
    // The struct's values come after pre-create and before create: they replace what pre-create
    // set under the same names, and the create event can already read them.
    CopyVariables(inst, vars);
    // Set before the create event, so that the instance already counts as created if that event's
    // code ends its life.
    inst->instFlags |= kInstCreated;
    Event_Perform(inst, inst, 0, 0);
    return inst;
}

// Live instances of the current room whose mask covers the point (precise), in list order.
void InstancesAtPoint(float x, float y, std::vector<CInstance*>& out) {
    if (!g_RunRoom) return;
    // This goes through the room's own list, not the collision trees. Callers get a finished
    // vector because they then destroy or change the hits, which must not happen while the next
    // pointers are being followed.
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
        if (Live(i) && i->Collision_Point(x, y, true)) out.push_back(i);
}

}  // namespace

int Collision_GetTreeIndex(const CInstance* i) {
    // This flag is tested first, so an instance with both flags belongs to space 2, not 1.
    if (i->instFlags & 0x4000000) return 2;
    return (i->instFlags & kInstNonRoomLayer) ? 1 : 0;
}

CInstance* Command_CreateInstanceAtDepth(int32_t object, float x, float y, float depth, KZObjectBase* vars,
                                         KZObjectBase* owner) {
    // The object is checked before the room, so a missing object is reported even when there is no
    // current room. A missing room gives null without a report.
    if (!Object_Find(object)) {
        VM_Error("Creating instance for non-existing object: %d", object);
        return nullptr;
    }
    if (!g_RunRoom) return nullptr;
    CInstance* inst = CRoom::CreateInstanceAtDepth(g_RunRoom, x, y, depth, object);
    return FinishCreate(inst, vars, false, owner);
}

CInstance* Command_CreateInstanceOnLayer(int32_t object, float x, float y, int32_t layer, KZObjectBase* vars,
                                         KZObjectBase* owner) {
    if (!Object_Find(object)) {
        VM_Error("Creating instance for non-existing object: %d", object);
        return nullptr;
    }
    if (!g_RunRoom) return nullptr;
    CInstance* inst = CRoom::CreateInstanceOnLayer(g_RunRoom, x, y, layer, object);
    // In this form a null from the room is taken to mean that the layer was not found, and is
    // reported as such. The depth form returns null silently.
    if (!inst) {
        VM_Error("instance_create_layer :: specified layer (%d) does not exist", layer);
        return nullptr;
    }
    return FinishCreate(inst, vars, true, owner);
}

void Command_PositionDestroy(float x, float y) {
    std::vector<CInstance*> hit;
    InstancesAtPoint(x, y, hit);
    for (CInstance* i : hit) Command_DestroyInstance(i);
}

void Command_PositionChange(float x, float y, int32_t object, bool performEvents) {
    // Checked before the search, so a bad object is reported even when nothing lies at the point,
    // and no instance is touched.
    if (!Object_Find(object)) {
        VM_Error("Asking to change into non-existing object: %d", object);
        return;
    }
    std::vector<CInstance*> hit;
    InstancesAtPoint(x, y, hit);
    for (CInstance* i : hit) Command_ChangeInstance(i, object, performEvents);
}

CInstance* Command_InstanceNearest(float x, float y, int32_t target) {
    // The leading scene argument selects the collider-level overload of the same name, so this is
    // not a recursive call. The place, shape and motion commands below forward in the same way.
    return First(Command_InstanceNearest(Collision_Scene(), x, y, target));
}

CInstance* Command_InstanceFurthest(float x, float y, int32_t target) {
    return First(Command_InstanceFurthest(Collision_Scene(), x, y, target));
}

// These walk what a `with` block on the target visits: an instance changed to another object in
// this pass is still filed under its old object until the pass ends, so the old object's walk
// meets it as well as the new object's.
CInstance* Command_InstanceFind(int32_t target, int32_t n, KZObjectBase* self, KZObjectBase* other) {
    if (n < 0) return nullptr;
    CWithIterator it;
    it.Init(target, self, other, false);
    int32_t k = 0;
    for (KZObjectBase* p = it.Current(); p; it.Next(), p = it.Current()) {
        if (p->objectKind != OBJECT_KIND_INSTANCE) continue;
        CInstance* i = static_cast<CInstance*>(p);
        if (!Live(i)) continue;
        // Only live instances advance the count. With three instances of which the second is
        // inactive, n = 1 returns the third: the first is number 0 and the second is skipped
        // before the count.
        if (k++ == n) return i;
    }
    return nullptr;
}

void Command_InstanceCollect(int32_t target, KZObjectBase* self, KZObjectBase* other, std::vector<CInstance*>& out) {
    CWithIterator it;
    it.Init(target, self, other, false);
    for (KZObjectBase* p = it.Current(); p; it.Next(), p = it.Current()) {
        if (p->objectKind != OBJECT_KIND_INSTANCE) continue;
        CInstance* i = static_cast<CInstance*>(p);
        if (!Live(i)) continue;
        // Only the pending lists can name an instance a second time.
        bool seen = false;
        // The scan over everything gathered so far is paid only in the later phases; in phase 0
        // instances are appended unchecked. It also covers entries the caller's list held before
        // the call.
        if (it.phase >= 1)
            for (CInstance* o : out) seen = seen || o == i;
        if (!seen) out.push_back(i);
    }
}

bool Command_InstanceExists(int32_t target, KZObjectBase* self, KZObjectBase* other) {
    // Self and other are answered without a walk, because here a script object that is not an
    // instance counts as existing, while the loop below accepts live instances only. A null self
    // or other gives false.
    if (target == -1 || target == -2) {
        KZObjectBase* o = target == -1 ? self : other;
        return o && (o->objectKind != OBJECT_KIND_INSTANCE || Live(static_cast<CInstance*>(o)));
    }
    CWithIterator it;
    it.Init(target, self, other, false);
    for (KZObjectBase* p = it.Current(); p; it.Next(), p = it.Current())
        if (p->objectKind == OBJECT_KIND_INSTANCE && Live(static_cast<CInstance*>(p))) return true;
    return false;
}

CInstance* Command_InstancePlace(KZObjectBase* self, float x, float y, int32_t target, std::vector<CInstance*>* list) {
    CInstance* s = SelfInstance(self);
    if (!s) return nullptr;
    std::vector<CCollider*> found;
    CCollider* c = Command_InstancePlace(Collision_World(), Collision_Scene(), Collision_ColliderOf(s), x, y, target,
                                         list ? &found : nullptr);
    ToInstances(found, list);
    return First(c);
}

// The target comes before the position here but after it in the neighbouring place commands.
// Integers and floats convert silently, so swapped arguments would still compile.
bool Command_PlaceMeeting(KZObjectBase* self, int32_t target, float x, float y) {
    CInstance* s = SelfInstance(self);
    return s && Command_PlaceMeeting(Collision_World(), Collision_Scene(), Collision_ColliderOf(s), target, x, y);
}

bool Command_PlaceEmpty(KZObjectBase* self, float x, float y, int32_t target) {
    CInstance* s = SelfInstance(self);
    // False also covers a self that is not an instance, so by itself it does not show that
    // something was met.
    return s && Command_PlaceEmpty(Collision_World(), Collision_Scene(), Collision_ColliderOf(s), x, y, target);
}

bool Command_PlaceFree(KZObjectBase* self, float x, float y) {
    CInstance* s = SelfInstance(self);
    return s && Command_PlaceFree(Collision_World(), Collision_Scene(), Collision_ColliderOf(s), x, y);
}

CInstance* Command_InstancePosition(float x, float y, int space, int32_t target, std::vector<CInstance*>* list) {
    std::vector<CCollider*> all;
    Collision_Scene().Collect(target, all);
    for (CCollider* c : all) {
        CInstance* i = Collision_InstanceOf(c);
        // The cheap tests on flags and space come before the precise mask test.
        if (!Live(i) || Collision_GetTreeIndex(i) != space) continue;
        if (target != kTargetAll && !Collision_Scene().Matches(c, target)) continue;
        if (!i->Collision_Point(x, y, true)) continue;
        if (!list) return i;
        list->push_back(i);
    }
    // With a list the return value is null even when matches were appended, so the caller must
    // look at the list.
    return nullptr;
}

CInstance* Command_CollisionPoint(KZObjectBase* self, float x, float y, int32_t target, bool precise, bool notme,
                                  std::vector<CInstance*>* list) {
    std::vector<CCollider*> all;
    Collision_Scene().Collect(target, all);
    for (CCollider* c : all) {
        CInstance* i = Collision_InstanceOf(c);
        // Self is only compared by address, so it may be null or any script object and no error is
        // raised. Unlike the position query, this one does not filter by collision space.
        if (!Live(i) || (notme && i == self)) continue;
        if (!i->Collision_Point(x, y, precise)) continue;
        if (!list) return i;
        list->push_back(i);
    }
    return nullptr;
}

CInstance* Command_CollisionRectangle(KZObjectBase* self, float x1, float y1, float x2, float y2, int space,
                                      int32_t target, bool precise, bool notme, std::vector<CInstance*>* list) {
    // Self is optional for the shape tests: anything but an instance gives a null collider and no
    // report.
    CCollider* sc = (self && self->objectKind == OBJECT_KIND_INSTANCE)
                        ? Collision_ColliderOf(static_cast<CInstance*>(self)) : nullptr;
    std::vector<CCollider*> found;
    CCollider* c = Command_CollisionRectangle(Collision_World(), Collision_Scene(), sc, x1, y1, x2, y2, space, target,
                                              precise, notme, list ? &found : nullptr);
    ToInstances(found, list);
    return First(c);
}

// Searched in the collision trees by the ellipse's box, like the rectangle test.
CInstance* Command_CollisionEllipse(KZObjectBase* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notme, std::vector<CInstance*>* list) {
    CCollider* sc = (self && self->objectKind == OBJECT_KIND_INSTANCE)
                        ? Collision_ColliderOf(static_cast<CInstance*>(self)) : nullptr;
    std::vector<CCollider*> found;
    // No collision space is passed, unlike in the rectangle and line tests.
    CCollider* c = Command_CollisionEllipse(Collision_World(), Collision_Scene(), sc, x1, y1, x2, y2, target, precise,
                                            notme, list ? &found : nullptr);
    ToInstances(found, list);
    return First(c);
}

CInstance* Command_CollisionLine(KZObjectBase* self, float x1, float y1, float x2, float y2, int space, int32_t target,
                                 bool precise, bool notme, std::vector<CInstance*>* list) {
    CCollider* sc = (self && self->objectKind == OBJECT_KIND_INSTANCE)
                        ? Collision_ColliderOf(static_cast<CInstance*>(self)) : nullptr;
    std::vector<CCollider*> found;
    CCollider* c = Command_CollisionLine(Collision_World(), Collision_Scene(), sc, x1, y1, x2, y2, space, target,
                                         precise, notme, list ? &found : nullptr);
    ToInstances(found, list);
    return First(c);
}

// The collider's speeds are written back through the instance's setters, so that speed and
// direction follow.
void Command_MoveBounce(KZObjectBase* self, bool advanced, bool all) {
    CInstance* s = SelfInstance(self);
    if (!s) return;
    CCollider* c = Collision_ColliderOf(s);
    // The speeds of collider and instance are compared after the bounce, so they have to agree
    // before it; an old difference would otherwise be written back as though the bounce had caused
    // it.
    Collision_World().Sync(c);
    float direction = s->direction;
    Command_MoveBounce(Collision_World(), Collision_Scene(), c, advanced, all, s->speed, &direction);
    // The advanced form delivers its result through the direction variable, the simple form
    // through the collider's speeds. Setters run only for what changed: a bounce turning speeds
    // (3, 2) into (-3, 2) calls SetHSpeed(-3) alone.
    if (advanced) {
        if (direction != s->direction) s->SetDirection(direction);
    } else {
        if (c->hspeed != s->hspeed) s->SetHSpeed(c->hspeed);
        if (c->vspeed != s->vspeed) s->SetVSpeed(c->vspeed);
    }
}

void Command_MoveContact(KZObjectBase* self, float direction, float maximum, bool all) {
    CInstance* s = SelfInstance(self);
    if (s) Command_MoveContact(Collision_World(), Collision_Scene(), Collision_ColliderOf(s), direction, maximum, all);
}

void Command_MoveOutside(KZObjectBase* self, float direction, float maximum, bool all) {
    CInstance* s = SelfInstance(self);
    if (s) Command_MoveOutside(Collision_World(), Collision_Scene(), Collision_ColliderOf(s), direction, maximum, all);
}

void Command_MoveTowardsPoint(KZObjectBase* self, float x, float y, float speed) {
    CInstance* s = SelfInstance(self);
    if (!s) return;
    // The first two arguments are the raw offset to the point, not a unit vector: from (10, 10) to
    // (40, 50) they are 30 and 40. The wanted speed is handed over separately.
    s->SetMotionThenSpeed(x - s->x, y - s->y, speed);
}

void Command_MoveSnap(KZObjectBase* self, float h, float v) {
    CInstance* s = SelfInstance(self);
    if (!s) return;
    float nx = s->x, ny = s->y;
    // A step of zero or less leaves its axis alone, which also avoids dividing by zero. Halves
    // round away from zero: with a step of 16, x = 40 gives 2.5, then 3, so 48, and x = -40 gives
    // -48.
    if (h > 0) nx = std::round(s->x / h) * h;
    if (v > 0) ny = std::round(s->y / v) * v;
    s->SetPosition(nx, ny);
}

void Command_MoveWrap(KZObjectBase* self, bool horizontal, bool vertical, float margin) {
    CInstance* s = SelfInstance(self);
    if (!s || !g_RunRoom) return;
    float w = (float)g_RunRoom->width, h = (float)g_RunRoom->height;
    float nx = s->x, ny = s->y;
    if (horizontal) {
        // The shift is the room size plus both margins. With width 640 and margin 16 it is 672, so
        // x = -20 becomes 652, while x = -16 stays put. Each axis moves by one such shift per call
        // at most, however far out the instance is.
        if (nx < -margin) nx += w + 2 * margin;
        if (nx > w + margin) nx -= w + 2 * margin;
    }
    if (vertical) {
        if (ny < -margin) ny += h + 2 * margin;
        if (ny > h + margin) ny -= h + 2 * margin;
    }
    s->SetPosition(nx, ny);
}

// In double precision, from the point as given to self's box.
double Command_DistanceToPoint(KZObjectBase* self, double x, double y) {
    CInstance* s = SelfInstance(self);
    // A self that is not an instance yields 0, the same value as a point inside the box.
    if (!s) return 0;
    s->PrepareForCollision();
    const double l = s->bbox_left, t = s->bbox_top, r = s->bbox_right, b = s->bbox_bottom;
    // Each difference is zero between the two sides, otherwise the signed gap to the nearer one;
    // squaring drops the sign. For a box from (10, 10) to (20, 20), the point (23, 24) gives 3 and
    // 4, so a distance of 5.
    const double dx = x < l ? x - l : (x > r ? x - r : 0), dy = y < t ? y - t : (y > b ? y - b : 0);
    return std::sqrt(dx * dx + dy * dy);
}

float Command_DistanceToObject(KZObjectBase* self, int32_t target) {
    CInstance* s = SelfInstance(self);
    if (!s) return 0;
    s->PrepareForCollision();
    std::vector<CCollider*> all;
    Collision_Scene().Collect(target, all);
    // The start value doubles as a ceiling, so a gap larger than this is returned as 1000000 too.
    float best = 1000000.0f;
    for (CCollider* c : all) {
        CInstance* o = Collision_InstanceOf(c);
        // Without skipping self, asking for the distance to one's own object would give 0.
        if (o == s || !Live(o)) continue;
        o->PrepareForCollision();
        // At most one of the two gaps on an axis is positive, and overlap makes both negative, so
        // the 0 wins. With self spanning 0 to 10 and the other 25 to 40, the gaps are 15 and -40,
        // and dx is 15.
        float dx = std::max({0.0f, o->bbox_left - s->bbox_right, s->bbox_left - o->bbox_right});
        float dy = std::max({0.0f, o->bbox_top - s->bbox_bottom, s->bbox_top - o->bbox_bottom});
        best = std::min(best, std::sqrt(dx * dx + dy * dy));
    }
    return best;
}
