// The physics built-ins of the world, fixture definitions, the calling instance's body, joints and
// the ray cast: arguments read and checked here (pixels and degrees), the work done by the world,
// body, fixture and joint routines. Errors go through VM_Error, which ends the built-in; the preset
// results are what a script sees only while errors are muted.
#include "runner/physics/Physics_Builtins.h"

#include <cfloat>
#include <cmath>

#include "runner/function/BuiltinArgs.h"
#include "runner/function/ValueBuilders.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/object/Object.h"
#include "runner/physics/PhysicsInternal.h"
#include "runner/physics/PhysicsJoint.h"
#include "runner/room/Room_Class.h"
#include "runner/run/FrameTimer.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"

namespace {

// These texts are passed as arguments to a "%s" format, not as the format itself, so a percent
// sign added to one would print as it is.
constexpr const char* kNoRoom = "No room is available to create a physics world for";
constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoFixture = "The physics fixture does not exist";
constexpr const char* kNoBody = "The instance does not have an associated physics representation";
constexpr const char* kNoBindWorld = "Cannot bind a fixture if no physics world exists for the current room";
constexpr const char* kNoJoint = "A joint does not exist";
constexpr uint32_t kHitMember = 7;

// Null means either no room or a room without a world. Code that has to tell the two apart uses
// RoomWorld.
CPhysicsWorld* CurrentWorld() { return g_RunRoom ? g_RunRoom->physicsWorld : nullptr; }

KZObjectBase* AsBase(CInstance* i) { return static_cast<KZObjectBase*>(i); }

CInstance* AsLiveInstance(KZObjectBase* o)
{
    // The kind is tested before the cast because the iterator works on the base type and may yield
    // an object that is not an instance; instFlags exists only on instances.
    if (!o || o->objectKind != OBJECT_KIND_INSTANCE) return nullptr;
    auto* i = static_cast<CInstance*>(o);
    return (i->instFlags & kInstInactive) ? nullptr : i;
}

// The calling instance's physics object, or null after the I report.
CPhysicsObject* SelfBody(CInstance* self)
{
    // A built-in can be called from a struct's method, so self is checked to be an instance before
    // its physics member is read. A physics object whose body is gone is reported like a missing
    // one.
    CPhysicsObject* o = self && AsBase(self)->objectKind == OBJECT_KIND_INSTANCE ? self->physics : nullptr;
    if (!o || !o->body) {
        VM_Error("%s", kNoBody);
        return nullptr;
    }
    return o;
}

// The self body and the world, in that order of checks; false after a report.
bool SelfBodyAndWorld(CInstance* self, CPhysicsObject** body, CPhysicsWorld** world)
{
    // The outputs are ready for use only when this returns true: if the world is missing, body has
    // already been set.
    if (!(*body = SelfBody(self))) return false;
    if (!(*world = CurrentWorld())) {
        VM_Error("%s", kNoWorld);
        return false;
    }
    return true;
}

// The world for the world built-ins: no room (R), then no world (W).
CPhysicsWorld* RoomWorld()
{
    if (!g_RunRoom) {
        VM_Error("%s", kNoRoom);
        return nullptr;
    }
    if (!g_RunRoom->physicsWorld) VM_Error("%s", kNoWorld);
    return g_RunRoom->physicsWorld;
}

CPhysicsWorld* NeedWorld()
{
    // A missing room gets the same message as a missing world here, unlike in RoomWorld.
    CPhysicsWorld* w = CurrentWorld();
    if (!w) VM_Error("%s", kNoWorld);
    return w;
}

CPhysicsFixture* NeedFixture(const RValue* args)
{
    // The fixture id is argument 0 in the built-ins that use this helper. Callers must stop on
    // null, because the error has been raised already.
    CPhysicsFixture* f = PhysicsFixture_Find(KZGI32(args, 0));
    if (!f) VM_Error("%s", kNoFixture);
    return f;
}

CPhysicsJoint* NeedJoint(const RValue* args, int index)
{
    CPhysicsJoint* j = PhysicsJoint_Find(KZGI32(args, index));
    if (!j) VM_Error("%s", kNoJoint);
    return j;
}

// Calls fn(instance) for every live instance of the target (-1 self, -2 other, an object, an id).
template <class F> void ForEachTarget(int32_t target, CInstance* self, CInstance* other, F&& fn)
{
    CWithIterator it;
    it.Init(target, AsBase(self), AsBase(other), false);
    for (KZObjectBase* o = it.Current(); o; it.Next(), o = it.Current())
        if (CInstance* i = AsLiveInstance(o)) {
            // The callback steers the loop: true goes on to the next instance, false ends the
            // walk.
            if (!fn(i)) return;
        }
}

// Binds a definition to every live instance of the target: the id of the last bind, -1 for none.
int32_t BindTo(CInstance* self, CInstance* other, int32_t fixtureId, int32_t target, float ox, float oy)
{
    // The definition is looked up before the world, so a bad fixture id is the error reported when
    // both are missing.
    CPhysicsFixture* def = PhysicsFixture_Find(fixtureId);
    if (!def) {
        VM_Error("%s", kNoFixture);
        return -1;
    }
    CPhysicsWorld* w = CurrentWorld();
    if (!w) {
        VM_Error("%s", kNoBindWorld);
        return -1;
    }
    // Each bind overwrites the id: if three instances get fixtures 4, 5 and 6, the script receives
    // 6. A target without live instances leaves -1 and raises no error.
    int32_t id = -1;
    ForEachTarget(target, self, other, [&](CInstance* i) {
        id = w->BindFixture(def, i, ox, oy, false);
        return true;
    });
    return id;
}

}  // namespace

// ---- world ----

PHYS_BUILTIN(F_PhysicsWorldCreate)
{
    BuiltinArgs<1> a(argc, args);
    if (!g_RunRoom) {
        VM_Error("%s", kNoRoom);
        return;
    }
    const float scale = KZGF(a.args, 0);
    // The frame rate is truncated to a whole number, so 59.94 becomes 59.
    const int32_t speed = int32_t(g_FrameTimer.GetFPS());
    // A second call for the same room keeps the world and only changes its scale and speed.
    // Nothing already converted to metres is recalculated here; the new scale applies to later
    // conversions.
    if (CPhysicsWorld* w = g_RunRoom->physicsWorld) {
        w->scale = scale;
        w->updateSpeed = speed;
        return;
    }
    g_RunRoom->physicsWorld = new CPhysicsWorld(scale, speed);
}

PHYS_BUILTIN(F_PhysicsWorldGravity)
{
    BuiltinArgs<2> a(argc, args);
    // The vector is handed over as the script gave it, with no scale applied at this point.
    if (CPhysicsWorld* w = RoomWorld()) w->SetGravity(KZGF(a.args, 0), KZGF(a.args, 1));
}

PHYS_BUILTIN(F_PhysicsWorldUpdateSpeed)
{
    BuiltinArgs<1> a(argc, args);
    if (CPhysicsWorld* w = RoomWorld()) w->updateSpeed = KZGI32(a.args, 0);
}

PHYS_BUILTIN(F_PhysicsWorldUpdateIterations)
{
    BuiltinArgs<1> a(argc, args);
    if (CPhysicsWorld* w = RoomWorld()) w->iterations = KZGI32(a.args, 0);
}

PHYS_BUILTIN(F_PhysicsWorldDrawDebug)
{
    BuiltinArgs<1> a(argc, args);
    if (CPhysicsWorld* w = NeedWorld()) w->DebugDraw(KZGU32(a.args, 0));
}

PHYS_BUILTIN(F_PhysicsPauseEnable)
{
    BuiltinArgs<1> a(argc, args);
    // The world is fetched without NeedWorld so that the message can carry the function's name.
    CPhysicsWorld* w = CurrentWorld();
    if (!w) {
        VM_Error("physics_pause_enable() %s", kNoWorld);
        return;
    }
    w->paused = KZGB(a.args, 0);
}

PHYS_BUILTIN(F_PhysicsDrawDebug)
{
    CPhysicsWorld* w = NeedWorld();
    // Only a missing world is reported. A caller that is not an instance or has no physics object
    // simply draws nothing.
    if (!w || !self || AsBase(self)->objectKind != OBJECT_KIND_INSTANCE || !self->physics) return;
    // The reciprocal turns metres back into pixels: scale 0.1 gives a factor of 10.
    self->physics->DebugDraw(1.0f / w->scale);
}

PHYS_BUILTIN(F_PhysicsDebug)
{
    BuiltinArgs<1> a(argc, args);
    Physics_SetDebugMode(KZGB(a.args, 0));
}

// ---- fixture definitions ----

PHYS_BUILTIN(F_PhysicsFixtureCreate) { Physics_SetResult(result, PhysicsFixture_Create()->id); }

// The statement runs only after the fixture has been found, and may use f and the arguments in a.
// A comma in it must stand inside parentheses, or the preprocessor would split it into another
// macro argument.
#define FIXTURE_SETTER(name, count, statement)          \
    PHYS_BUILTIN(name)                                  \
    {                                                   \
        BuiltinArgs<count> a(argc, args);               \
        CPhysicsFixture* f = NeedFixture(a.args);       \
        if (!f) return;                                 \
        statement;                                      \
    }
// The kinematic setter reads no value and can only turn the flag on. Friction is raised to at
// least 0, so -0.5 is stored as 0. The collision group is narrowed to 16 bits and must lie within
// -32768 to 32767 to keep its value.
FIXTURE_SETTER(F_PhysicsFixtureSetKinematic, 1, f->kinematic = true)
FIXTURE_SETTER(F_PhysicsFixtureSetAwake, 2, f->awake = KZGB(a.args, 1))
FIXTURE_SETTER(F_PhysicsFixtureSetDensity, 2, f->density = KZGF(a.args, 1))
FIXTURE_SETTER(F_PhysicsFixtureSetRestitution, 2, f->restitution = KZGF(a.args, 1))
FIXTURE_SETTER(F_PhysicsFixtureSetFriction, 2, f->friction = std::max(KZGF(a.args, 1), 0.0f))
FIXTURE_SETTER(F_PhysicsFixtureSetCollisionGroup, 2, f->groupIndex = int16_t(KZGI32(a.args, 1)))
FIXTURE_SETTER(F_PhysicsFixtureSetSensor, 2, f->sensor = KZGB(a.args, 1))
FIXTURE_SETTER(F_PhysicsFixtureSetLinearDamping, 2, f->linearDamping = KZGF(a.args, 1))
FIXTURE_SETTER(F_PhysicsFixtureSetAngularDamping, 2, f->angularDamping = KZGF(a.args, 1))
FIXTURE_SETTER(F_PhysicsFixtureSetPolygonShape, 1, f->SetPolygonShape())
FIXTURE_SETTER(F_PhysicsFixtureSetChainShape, 2, f->SetChainShape(KZGB(a.args, 1)))
#undef FIXTURE_SETTER

// The shape setters in pixels: fixture first, then the world whose scale they take.
#define FIXTURE_SHAPE(name, count, statement)           \
    PHYS_BUILTIN(name)                                  \
    {                                                   \
        BuiltinArgs<count> a(argc, args);               \
        CPhysicsFixture* f = NeedFixture(a.args);       \
        CPhysicsWorld* w = f ? NeedWorld() : nullptr;   \
        if (!w) return;                                 \
        const float s = w->scale;                       \
        statement;                                      \
    }
FIXTURE_SHAPE(F_PhysicsFixtureSetCircleShape, 2, f->SetCircleShape(KZGF(a.args, 1) * s))
FIXTURE_SHAPE(F_PhysicsFixtureSetBoxShape, 3, f->SetBoxShape(KZGF(a.args, 1) * s, KZGF(a.args, 2) * s))
FIXTURE_SHAPE(F_PhysicsFixtureSetEdgeShape, 5,
              f->SetEdgeShape(KZGF(a.args, 1) * s, KZGF(a.args, 2) * s, KZGF(a.args, 3) * s, KZGF(a.args, 4) * s))
FIXTURE_SHAPE(F_PhysicsFixtureAddPoint, 3,
              if (f->AddPoint(KZGF(a.args, 1) * s, KZGF(a.args, 2) * s) == kPhysicsPointRefused)
                  VM_Error("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points"))
#undef FIXTURE_SHAPE

PHYS_BUILTIN(F_PhysicsFixtureBind)
{
    BuiltinArgs<2> a(argc, args);
    // The plain bind is the extended one with a zero offset, so both share BindTo's checks and
    // result.
    Physics_SetResult(result, BindTo(self, other, KZGI32(a.args, 0), KZGI32(a.args, 1), 0, 0));
}

PHYS_BUILTIN(F_PhysicsFixtureBindExt)
{
    BuiltinArgs<4> a(argc, args);
    // The offsets travel through BindTo to BindFixture as the script gave them; no scale is
    // applied on the way.
    Physics_SetResult(result, BindTo(self, other, KZGI32(a.args, 0), KZGI32(a.args, 1), KZGF(a.args, 2), KZGF(a.args, 3)));
}

PHYS_BUILTIN(F_PhysicsFixtureDelete)
{
    BuiltinArgs<1> a(argc, args);
    // The id is not looked up through NeedFixture, so this built-in raises no error of its own for
    // an unknown one.
    PhysicsFixture_Delete(KZGI32(a.args, 0));
}

// ---- the calling instance's body ----

// Forces and impulses at a point: the point in pixels (scaled), the vector unscaled.
#define BODY_POINT(name, routine)                                                                         \
    PHYS_BUILTIN(name)                                                                                    \
    {                                                                                                     \
        BuiltinArgs<4> a(argc, args);                                                                     \
        CPhysicsObject* o;                                                                                \
        CPhysicsWorld* w;                                                                                 \
        if (!SelfBodyAndWorld(self, &o, &w)) return;                                                      \
        o->routine(KZGF(a.args, 0) * w->scale, KZGF(a.args, 1) * w->scale, KZGF(a.args, 2), KZGF(a.args, 3)); \
    }
// With scale 0.1, the arguments 200, 100, 0, -50 reach the body routine as 20, 10, 0, -50.
BODY_POINT(F_PhysicsApplyForce, ApplyForce)
BODY_POINT(F_PhysicsApplyImpulse, ApplyImpulse)
BODY_POINT(F_PhysicsApplyLocalForce, ApplyLocalForce)
BODY_POINT(F_PhysicsApplyLocalImpulse, ApplyLocalImpulse)
#undef BODY_POINT

PHYS_BUILTIN(F_PhysicsApplyAngularImpulse)
{
    BuiltinArgs<1> a(argc, args);
    CPhysicsObject* o;
    CPhysicsWorld* w;
    if (SelfBodyAndWorld(self, &o, &w)) o->ApplyAngularImpulse(KZGF(a.args, 0));
}

PHYS_BUILTIN(F_PhysicsApplyTorque)
{
    BuiltinArgs<1> a(argc, args);
    // No length is converted here, so only the body is required and a missing world is not
    // reported.
    if (CPhysicsObject* o = SelfBody(self)) o->ApplyTorque(KZGF(a.args, 0));
}

PHYS_BUILTIN(F_PhysicsMassProperties)
{
    BuiltinArgs<4> a(argc, args);
    CPhysicsObject* o;
    CPhysicsWorld* w;
    if (!SelfBodyAndWorld(self, &o, &w)) return;
    // Arguments 1 and 2 are lengths and take the scale; 0 and 3 are passed on unchanged.
    o->SetMassProperties(KZGF(a.args, 0), KZGF(a.args, 1) * w->scale, KZGF(a.args, 2) * w->scale, KZGF(a.args, 3));
}

PHYS_BUILTIN(F_PhysicsTestOverlap)
{
    BuiltinArgs<4> a(argc, args);
    Physics_SetResult(result, 0);
    CPhysicsObject* o;
    CPhysicsWorld* w;
    if (!SelfBodyAndWorld(self, &o, &w)) return;
    // The tested position and angle are the same for all targets, so they are converted once
    // before the loop.
    const float x = KZGF(a.args, 0) * w->scale, y = KZGF(a.args, 1) * w->scale;
    const float angle = KZGF(a.args, 2) * kPhysicsDegToRad;
    int32_t target = KZGI32(a.args, 3);
    // SelfBodyAndWorld has already proved that self is an instance, so its id can be read here and
    // used as an ordinary instance target.
    if (target == -1) target = self->id;
    bool hit = false;
    ForEachTarget(target, self, other, [&](CInstance* i) {
        hit = w->TestOverlap(self, i, x, y, angle);
        // The walk must end at the first overlap, because hit is overwritten on each pass and a
        // later miss would erase it.
        return !hit;
    });
    if (hit) Physics_SetResult(result, 1);
}

// The -1 is set before the body is looked up, so it stays as the result when SelfBody fails. The
// fixture argument goes to the body's own routine and is not looked up among the definitions.
#define BODY_GETTER(name, routine)                                      \
    PHYS_BUILTIN(name)                                                  \
    {                                                                   \
        BuiltinArgs<1> a(argc, args);                                   \
        Physics_SetResult(result, -1);                                             \
        if (CPhysicsObject* o = SelfBody(self)) Physics_SetResult(result, o->routine(KZGI32(a.args, 0))); \
    }
BODY_GETTER(F_PhysicsGetDensity, GetDensity)
BODY_GETTER(F_PhysicsGetFriction, GetFriction)
BODY_GETTER(F_PhysicsGetRestitution, GetRestitution)
#undef BODY_GETTER

#define BODY_SETTER(name, routine, value)                         \
    PHYS_BUILTIN(name)                                            \
    {                                                             \
        BuiltinArgs<2> a(argc, args);                             \
        CPhysicsObject* o = SelfBody(self);                       \
        if (!o) return;                                           \
        o->routine(KZGI32(a.args, 0), value);                     \
        Physics_SetResult(result, 0);                                        \
    }
BODY_SETTER(F_PhysicsSetDensity, SetDensity, KZGF(a.args, 1))
BODY_SETTER(F_PhysicsSetFriction, SetFriction, std::max(KZGF(a.args, 1), 0.0f))
BODY_SETTER(F_PhysicsSetRestitution, SetRestitution, KZGF(a.args, 1))
#undef BODY_SETTER

PHYS_BUILTIN(F_PhysicsRemoveFixture)
{
    BuiltinArgs<2> a(argc, args);
    Physics_SetResult(result, -1);
    // The world is only required to exist; the removal itself goes through each instance's physics
    // object.
    if (!NeedWorld()) return;
    const int32_t id = KZGI32(a.args, 1);
    ForEachTarget(KZGI32(a.args, 0), self, other, [&](CInstance* i) {
        // An instance without a physics object leaves the result alone, so -1 means that no target
        // had one. Otherwise the last such instance decides: a removal followed by a miss gives 0.
        if (i->physics) Physics_SetResult(result, i->physics->RemoveFixture(id) ? 1 : 0);
        return true;
    });
}

// ---- joints ----

namespace {

// -1 self, -2 other, an object index below 100000 the first of that object's own instances (not
// its children's; the other keywords name no object), else the instance of that id. A self or
// other that is not an instance (a struct whose method calls the built-in) is no instance.
CInstance* FindJointInstance(int32_t value, CInstance* self, CInstance* other)
{
    if (value == -1 || value == -2) {
        CInstance* i = value == -1 ? self : other;
        return i && AsBase(i)->objectKind == OBJECT_KIND_INSTANCE ? i : nullptr;
    }
    // Values below 100000 are read as object indices and the rest as instance ids, so 5 names an
    // object and 100005 an instance. Other negative keywords, such as -3, end up as null.
    if (value < 100000) {
        CObject* object = value >= 0 ? Object_Find(value) : nullptr;
        // The head is null when the object has no instances of its own, and JointBodies then
        // reports it like an unknown id.
        return object ? object->ownInstances.head : nullptr;
    }
    return Instance_FindById(value);
}

// The creators' common checks: both instances (N), their bodies (A, or W without a world), then
// the world (W). True with the two physics objects and the world.
bool JointBodies(const char* name, const RValue* args, CInstance* self, CInstance* other, CPhysicsObject** a,
                 CPhysicsObject** b, CPhysicsWorld** w, CPhysicsJoint** first = nullptr, CPhysicsJoint** second = nullptr)
{
    // The order of these checks decides which error the script sees when several things are
    // missing: argument 0 is tried before argument 1.
    CInstance* ia = FindJointInstance(KZGI32(args, 0), self, other);
    if (!ia) {
        VM_Error("Unable to find instance: %d", KZGI32(args, 0));
        return false;
    }
    CInstance* ib = FindJointInstance(KZGI32(args, 1), self, other);
    if (!ib) {
        VM_Error("Unable to find instance: %d", KZGI32(args, 1));
        return false;
    }
    *w = CurrentWorld();
    // The world was fetched just above so that the right cause can be named: the instance when a
    // world exists, the missing world when it does not.
    if (!ia->physics || !ib->physics) {
        if (*w) VM_Error("%s: An instance does not have an associated physics representation", name);
        else VM_Error("%s", kNoWorld);
        return false;
    }
    // Only the gear joint asks for these. The two pointers must be passed together, because second
    // is written through whenever first is given. If argument 2 names no joint, argument 3 is not
    // looked up and only one error is raised.
    if (first && (!(*first = NeedJoint(args, 2)) || !(*second = NeedJoint(args, 3)))) return false;
    if (!*w) {
        VM_Error("%s", kNoWorld);
        return false;
    }
    *a = ia->physics;
    *b = ib->physics;
    return true;
}

}  // namespace

// The call argument is pasted after "w->", so it must be a member call on the world; it can use
// ba, bb and v from the expansion. The result stays -1 when JointBodies fails, and is otherwise
// whatever the creator returns.
#define JOINT_CREATOR(function, name, count, call)                                   \
    PHYS_BUILTIN(function)                                                           \
    {                                                                                \
        BuiltinArgs<count> a(argc, args);                                            \
        const RValue* v = a.args;                                                    \
        Physics_SetResult(result, -1);                                                          \
        CPhysicsObject *ba, *bb;                                                     \
        CPhysicsWorld* w;                                                            \
        if (!JointBodies(name, v, self, other, &ba, &bb, &w)) return;                \
        Physics_SetResult(result, w->call);                                                     \
    }
// Both shorthands read from a variable named v, which has to exist where they are used. They stay
// defined past the macro above because the gear creator also needs JF.
#define JF(i) KZGF(v, i)
#define JB(i) KZGB(v, i)
// Arguments 0 and 1 name the instances, so a joint's own values start at 2 and the count is one
// more than the last index: 7 arguments end at JB(6). Values are passed on as read, with no scale
// applied here.
JOINT_CREATOR(F_PhysicsJointDistanceCreate, "physics_joint_distance_create", 7,
              CreateDistanceJoint(ba, bb, JF(2), JF(3), JF(4), JF(5), JB(6)))
JOINT_CREATOR(F_PhysicsJointRopeCreate, "physics_rope_distance_create", 8,
              CreateRopeJoint(ba, bb, JF(2), JF(3), JF(4), JF(5), JF(6), JB(7)))
JOINT_CREATOR(F_PhysicsJointRevoluteCreate, "physics_joint_revolute_create", 11,
              CreateRevoluteJoint(ba, bb, JF(2), JF(3), JF(4), JF(5), JB(6), JF(7), JF(8), JB(9), JB(10)))
JOINT_CREATOR(F_PhysicsJointPrismaticCreate, "physics_joint_prismatic_create", 13,
              CreatePrismaticJoint(ba, bb, JF(2), JF(3), JF(4), JF(5), JF(6), JF(7), JB(8), JF(9), JF(10), JB(11), JB(12)))
JOINT_CREATOR(F_PhysicsJointPulleyCreate, "physics_joint_pulley_create", 12,
              CreatePulleyJoint(ba, bb, JF(2), JF(3), JF(4), JF(5), JF(6), JF(7), JF(8), JF(9), JF(10), JB(11)))
JOINT_CREATOR(F_PhysicsJointWheelCreate, "physics_joint_wheel_create", 12,
              CreateWheelJoint(ba, bb, JF(2), JF(3), JF(4), JF(5), JB(6), JF(7), JF(8), JF(9), JF(10), JB(11)))
JOINT_CREATOR(F_PhysicsJointWeldCreate, "physics_joint_weld_create", 8,
              CreateWeldJoint(ba, bb, JF(2), JF(3), JF(4), JF(5), JF(6), JB(7)))
JOINT_CREATOR(F_PhysicsJointFrictionCreate, "physics_joint_friction_create", 7,
              CreateFrictionJoint(ba, bb, JF(2), JF(3), JF(4), JF(5), JB(6)))
#undef JOINT_CREATOR

PHYS_BUILTIN(F_PhysicsJointGearCreate)
{
    BuiltinArgs<5> a(argc, args);
    const RValue* v = a.args;
    Physics_SetResult(result, -1);
    CPhysicsObject *ba, *bb;
    CPhysicsWorld* w;
    CPhysicsJoint *first, *second;
    // The joints are arguments 2 and 3, so the only number left for the creator is argument 4.
    if (!JointBodies("physics_joint_gear_create", v, self, other, &ba, &bb, &w, &first, &second)) return;
    Physics_SetResult(result, w->CreateGearJoint(ba, bb, first, second, JF(4)));
}
#undef JF
#undef JB

PHYS_BUILTIN(F_PhysicsJointEnableMotor)
{
    BuiltinArgs<2> a(argc, args);
    if (CPhysicsJoint* j = NeedJoint(a.args, 0)) j->EnableMotor(KZGB(a.args, 1));
}

PHYS_BUILTIN(F_PhysicsJointGetValue)
{
    BuiltinArgs<2> a(argc, args);
    Physics_SetResult(result, -1);
    // Joints are found by id alone, so reading or setting a value does not ask for a world.
    if (CPhysicsJoint* j = NeedJoint(a.args, 0)) Physics_SetResult(result, j->GetValue(KZGI32(a.args, 1)));
}

PHYS_BUILTIN(F_PhysicsJointSetValue)
{
    BuiltinArgs<3> a(argc, args);
    if (CPhysicsJoint* j = NeedJoint(a.args, 0)) j->SetValue(KZGI32(a.args, 1), KZGF(a.args, 2));
}

PHYS_BUILTIN(F_PhysicsJointDelete)
{
    BuiltinArgs<1> a(argc, args);
    // Deletion goes through the world, unlike the value access above. The id is not checked here,
    // so this built-in reports only a missing world.
    if (CPhysicsWorld* w = NeedWorld()) w->DeleteJoint(KZGI32(a.args, 0));
}

// ---- ray cast ----

namespace {

void AddRaycastHit(RValue& result, CInstance* instance, double x1, double y1, double x2, double y2, float nx,
                   float ny, double fraction)
{
    KZObjectBase* hit = Struct_NewPlain();
    hit->AddReal("normalX", nx, kHitMember);
    hit->AddReal("normalY", ny, kHitMember);
    // The hit point is interpolated between the ray's ends in the script's own pixels, so no scale
    // is needed: from 10 to 110 at fraction 0.25 it is 35.
    hit->AddReal("hitpointX", x1 + (x2 - x1) * fraction, kHitMember);
    hit->AddReal("hitpointY", y1 + (y2 - y1) * fraction, kHitMember);
    hit->AddReal("fraction", fraction, kHitMember);
    hit->AddReal("instance", instance->id, kHitMember);
    // The array is made at the first hit, so a ray that meets nothing leaves the result as it was.
    // The old value is released before being replaced, and later hits find the array and skip
    // this.
    if (RValue_Kind(&result) != VALUE_ARRAY) {
        RValue_Free(&result);
        Array_MakeValue(&result, nullptr);
    }
    RValue value;
    RValue_InitObject(&value, hit);
    // Using the current length as the index appends the hit after the ones already stored.
    Array_SetElement(&result, &value, nullptr, Array_GetValueLength(&result));
}

}  // namespace

PHYS_BUILTIN(F_PhysicsRaycast)
{
    if (!CurrentWorld()) {
        VM_Error("physics_raycast() %s", kNoWorld);
        return;
    }
    // The count must be checked before any argument is read, since arguments 0 to 4 are read
    // without further tests.
    if (argc < 5) {
        VM_Error("physics_raycast() :: must have at least 5 parameters");
        return;
    }
    const double x1 = KZGR(args, 0), y1 = KZGR(args, 1), x2 = KZGR(args, 2), y2 = KZGR(args, 3);
    // An undefined argument counts as left out, so a script can skip this one and still give the
    // next. The defaults are the nearest hit only and a fraction limit of 1.0, the full length of
    // the ray.
    const bool all = argc > 5 && RValue_Kind(&args[5]) != VALUE_UNDEFINED && KZGB(args, 5);
    const double maxFraction = argc > 6 && RValue_Kind(&args[6]) != VALUE_UNDEFINED ? KZGR(args, 6) : 1.0;
    std::vector<int32_t> targets;
    if (RValue_Kind(&args[4]) == VALUE_ARRAY) {
        RValue* list = &args[4];
        // Targets are collected in array order. Elements that cannot be fetched are skipped, and
        // an empty array gives no targets and therefore no hits.
        for (int32_t k = 0; k < Array_GetValueLength(list); ++k)
            if (const RValue* e = RValue_ArrayElement(list, k)) targets.push_back(KZGI32(e, 0));
    } else {
        targets.push_back(KZGI32(args, 4));
    }
    // Starting at the largest double lets the first finite fraction win in nearest mode.
    double best = DBL_MAX;
    CInstance* bestInstance = nullptr;
    float bestX = 0, bestY = 0;
    for (int32_t target : targets)
        ForEachTarget(target, self, other, [&](CInstance* i) {
            float nx, ny;
            double fraction;
            // The order matters: the ray is cast only against an instance with a body, and
            // fraction is read only after the cast succeeds. The negated comparison also turns
            // away NaN, and on a tie it keeps the earlier instance.
            if (!i->physics || !i->physics->body ||
                !i->physics->RayCast(float(x1), float(y1), float(x2), float(y2), float(maxFraction), &nx, &ny,
                                     &fraction) ||
                !(fraction < best))
                return true;
            // In this mode best is never lowered, so the comparison above does not filter by
            // distance. Hits are stored in the order visited, unsorted, and an instance covered by
            // two targets can appear twice.
            if (all) {
                AddRaycastHit(result, i, x1, y1, x2, y2, nx, ny, fraction);
            } else {
                // With fractions 0.6, 0.3 and 0.5, the first two are stored in turn and the third
                // is rejected, leaving 0.3.
                best = fraction;
                bestInstance = i;
                bestX = nx;
                bestY = ny;
            }
            // The walk goes on after a hit in both modes, because a later instance may be nearer
            // or may need listing too.
            return true;
        });
    // bestInstance is set only in nearest mode, so nothing is added twice when all hits were asked
    // for. The result is an array here as well, with a single element.
    if (bestInstance) AddRaycastHit(result, bestInstance, x1, y1, x2, y2, bestX, bestY, best);
}
