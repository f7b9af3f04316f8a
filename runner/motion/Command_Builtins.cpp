// Script-facing argument handling of the instance, collision and motion commands; the bodies are
// in Command_Instances, Command_Motion and Room_Activation.
//
// Instances are returned as instance references (the id); "none" is the real -4. Targets are
// numbers, object or instance references, or instances themselves.
#include "runner/motion/Command_Builtins.h"

#include <cmath>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/instance/Command_Instances.h"
#include "runner/instance/Instance.h"
#include "runner/motion/Command_Motion.h"
#include "runner/room/Room_Activation.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"

namespace {

constexpr int32_t kNoone = -4;

KZObjectBase* AsObject(CInstance* p) { return reinterpret_cast<KZObjectBase*>(p); }

int32_t Target(const RValue* args, int k) {
    const RValue* v = &args[k];
    if (RValue_Kind(v) == VALUE_OBJECT && v->obj && v->obj->objectKind == OBJECT_KIND_INSTANCE)
        return static_cast<CInstance*>(v->obj)->id;
    return KZGI32(args, k);
}

void ReturnInstance(RValue& r, CInstance* i) {
    if (!i) {
        RValue_InitReal(&r, kNoone);
        return;
    }
    r.flags = 0;
    r.kind = VALUE_REF;
    r.v64 = (int64_t)(((uint64_t)kRefTagInstance << 32) | (uint64_t)(uint32_t)i->id);
}
void ReturnBool(RValue& r, bool b) { RValue_InitBool(&r, b ? 1 : 0); }
void ReturnReal(RValue& r, double d) { RValue_InitReal(&r, d); }
void ReturnNone(RValue& r) { r.kind = VALUE_UNDEFINED; }

KZObjectBase* StructArg(int32_t argc, RValue* args, int k) {
    if (argc <= k || RValue_Kind(&args[k]) != VALUE_OBJECT) return nullptr;
    return KZGStruct(args, k);
}

// The collision space of self (0 when self is no instance).
int SelfSpace(CInstance* self) {
    KZObjectBase* s = AsObject(self);
    return s && s->objectKind == OBJECT_KIND_INSTANCE ? Command_SpaceOf(self) : 0;
}

}  // namespace

#define BUILTIN(name) void name(RValue& r, CInstance* self, CInstance* other, int32_t argc, RValue* args)
#define UNUSED_ALL (void)self, (void)other, (void)argc, (void)args

BUILTIN(F_InstanceCreateDepth) {
    UNUSED_ALL;
    ReturnInstance(r, Command_CreateInstanceAtDepth(Target(args, 3), KZGF(args, 0), KZGF(args, 1), KZGF(args, 2),
                                                    StructArg(argc, args, 4)));
}
BUILTIN(F_InstanceCreateLayer) {
    UNUSED_ALL;
    ReturnInstance(r, Command_CreateInstanceOnLayer(Target(args, 3), KZGF(args, 0), KZGF(args, 1), KZGI32(args, 2),
                                                    StructArg(argc, args, 4)));
}
// instance_destroy(): self; instance_destroy(target): every live instance of the target.
BUILTIN(F_InstanceDestroy) {
    (void)other;
    ReturnNone(r);
    if (argc < 1) {
        KZObjectBase* s = AsObject(self);
        if (s && s->objectKind == OBJECT_KIND_INSTANCE) Command_DestroyInstance(self);
        return;
    }
    std::vector<CInstance*> targets;
    Command_InstanceCollect(Target(args, 0), AsObject(self), AsObject(other), targets);
    for (CInstance* i : targets) Command_DestroyInstance(i);
}
BUILTIN(F_PositionDestroy) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_PositionDestroy(KZGF(args, 0), KZGF(args, 1));
}
BUILTIN(F_InstanceChange) {
    (void)other, (void)argc;
    ReturnNone(r);
    KZObjectBase* s = AsObject(self);
    if (!s || s->objectKind != OBJECT_KIND_INSTANCE) return;
    Command_ChangeInstance(self, Target(args, 0), KZGB(args, 1));
}
BUILTIN(F_PositionChange) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_PositionChange(KZGF(args, 0), KZGF(args, 1), Target(args, 2), KZGB(args, 3));
}
BUILTIN(F_InstanceNearest) {
    UNUSED_ALL;
    ReturnInstance(r, Command_InstanceNearest(KZGF(args, 0), KZGF(args, 1), Target(args, 2)));
}
BUILTIN(F_InstanceFurthest) {
    UNUSED_ALL;
    ReturnInstance(r, Command_InstanceFurthest(KZGF(args, 0), KZGF(args, 1), Target(args, 2)));
}
BUILTIN(F_InstanceNumber) {
    UNUSED_ALL;
    ReturnReal(r, Command_InstanceNumber(Target(args, 0)));
}
BUILTIN(F_InstancePlace) {
    UNUSED_ALL;
    ReturnInstance(r, Command_InstancePlace(AsObject(self), KZGF(args, 0), KZGF(args, 1), Target(args, 2)));
}
BUILTIN(F_PlaceMeeting) {
    UNUSED_ALL;
    ReturnBool(r, Command_PlaceMeeting(AsObject(self), Target(args, 2), KZGF(args, 0), KZGF(args, 1)));
}
BUILTIN(F_InstancePosition) {
    UNUSED_ALL;
    ReturnInstance(r, Command_InstancePosition(KZGF(args, 0), KZGF(args, 1), SelfSpace(self), Target(args, 2)));
}
BUILTIN(F_PositionEmpty) {
    UNUSED_ALL;
    ReturnBool(r, Command_InstancePosition(KZGF(args, 0), KZGF(args, 1), SelfSpace(self), -3) == nullptr);
}
BUILTIN(F_CollisionPoint) {
    UNUSED_ALL;
    ReturnInstance(r, Command_CollisionPoint(AsObject(self), KZGF(args, 0), KZGF(args, 1), Target(args, 2),
                                             KZGB(args, 3), KZGB(args, 4)));
}
BUILTIN(F_PositionMeeting) {
    UNUSED_ALL;
    ReturnBool(r, Command_CollisionPoint(AsObject(self), KZGF(args, 0), KZGF(args, 1), Target(args, 2), true,
                                         false) != nullptr);
}
BUILTIN(F_CollisionRectangle) {
    UNUSED_ALL;
    ReturnInstance(r, Command_CollisionRectangle(AsObject(self), KZGF(args, 0), KZGF(args, 1), KZGF(args, 2),
                                                 KZGF(args, 3), SelfSpace(self), Target(args, 4), KZGB(args, 5),
                                                 KZGB(args, 6)));
}
// collision_circle(x, y, r, ...): the ellipse inscribed in the circle's box.
BUILTIN(F_CollisionCircle) {
    UNUSED_ALL;
    float x = KZGF(args, 0), y = KZGF(args, 1), rad = KZGF(args, 2);
    ReturnInstance(r, Command_CollisionEllipse(AsObject(self), x - rad, y - rad, x + rad, y + rad, Target(args, 3),
                                               KZGB(args, 4), KZGB(args, 5)));
}
BUILTIN(F_CollisionEllipse) {
    UNUSED_ALL;
    ReturnInstance(r, Command_CollisionEllipse(AsObject(self), KZGF(args, 0), KZGF(args, 1), KZGF(args, 2),
                                               KZGF(args, 3), Target(args, 4), KZGB(args, 5), KZGB(args, 6)));
}
BUILTIN(F_CollisionLine) {
    UNUSED_ALL;
    ReturnInstance(r, Command_CollisionLine(AsObject(self), KZGF(args, 0), KZGF(args, 1), KZGF(args, 2), KZGF(args, 3),
                                            SelfSpace(self), Target(args, 4), KZGB(args, 5), KZGB(args, 6)));
}
BUILTIN(F_PlaceEmpty) {
    UNUSED_ALL;
    ReturnBool(r, Command_PlaceEmpty(AsObject(self), KZGF(args, 0), KZGF(args, 1), argc > 2 ? Target(args, 2) : -3));
}
BUILTIN(F_PlaceFree) {
    UNUSED_ALL;
    ReturnBool(r, Command_PlaceFree(AsObject(self), KZGF(args, 0), KZGF(args, 1)));
}
BUILTIN(F_MoveBounceAll) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_MoveBounce(AsObject(self), KZGB(args, 0), true);
}
BUILTIN(F_MoveBounceSolid) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_MoveBounce(AsObject(self), KZGB(args, 0), false);
}
BUILTIN(F_MoveContactAll) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_MoveContact(AsObject(self), KZGF(args, 0), KZGF(args, 1), true);
}
BUILTIN(F_MoveContactSolid) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_MoveContact(AsObject(self), KZGF(args, 0), KZGF(args, 1), false);
}
BUILTIN(F_MoveOutsideAll) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_MoveOutside(AsObject(self), KZGF(args, 0), KZGF(args, 1), true);
}
BUILTIN(F_MoveOutsideSolid) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_MoveOutside(AsObject(self), KZGF(args, 0), KZGF(args, 1), false);
}
BUILTIN(F_MoveTowardsPoint) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_MoveTowardsPoint(AsObject(self), KZGF(args, 0), KZGF(args, 1), KZGF(args, 2));
}
BUILTIN(F_MoveSnap) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_MoveSnap(AsObject(self), KZGF(args, 0), KZGF(args, 1));
}
BUILTIN(F_MoveWrap) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_MoveWrap(AsObject(self), KZGB(args, 0), KZGB(args, 1), KZGF(args, 2));
}
BUILTIN(F_InstanceFind) {
    UNUSED_ALL;
    ReturnInstance(r, Command_InstanceFind(Target(args, 0), KZGI32(args, 1)));
}
BUILTIN(F_InstanceExists) {
    UNUSED_ALL;
    ReturnBool(r, Command_InstanceExists(Target(args, 0), AsObject(self), AsObject(other)));
}
BUILTIN(F_DistanceToPoint) {
    UNUSED_ALL;
    ReturnReal(r, Command_DistanceToPoint(AsObject(self), KZGF(args, 0), KZGF(args, 1)));
}
BUILTIN(F_DistanceToObject) {
    UNUSED_ALL;
    ReturnReal(r, Command_DistanceToObject(AsObject(self), Target(args, 0)));
}
BUILTIN(F_ActivateAll) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_ActivateAll();
}
BUILTIN(F_ActivateObject) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_ActivateObject(Target(args, 0));
}
BUILTIN(F_ActivateRegion) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_ActivateRegion(KZGF(args, 0), KZGF(args, 1), KZGF(args, 2), KZGF(args, 3), KZGB(args, 4));
}
BUILTIN(F_DeactivateAll) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_DeactivateAll(AsObject(self), KZGB(args, 0));
}
BUILTIN(F_DeactivateObject) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_DeactivateObject(Target(args, 0));
}
BUILTIN(F_DeactivateRegion) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_DeactivateRegion(AsObject(self), KZGF(args, 0), KZGF(args, 1), KZGF(args, 2), KZGF(args, 3),
                             KZGB(args, 4), KZGB(args, 5));
}
