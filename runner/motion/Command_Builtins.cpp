// Script-facing argument handling of the instance, collision and motion commands; the bodies are
// in Command_Instances, Command_Motion and Room_Activation.
//
// Instances are returned as instance references (the id); "none" is the instance reference with
// id -4. Targets are numbers, object or instance references, or instances themselves.
#include "runner/motion/Command_Builtins.h"

#include <cmath>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/instance/Command_Instances.h"
#include "runner/instance/Instance.h"
#include "runner/function/Function_Game.h"
#include "runner/layer/Layer.h"
#include "runner/motion/Collision_Targets.h"
#include "runner/motion/Collision_Tilemap.h"
#include "runner/motion/Command_Motion.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/value/Error.h"
#include "runner/room/Room_Activation.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/Run.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"

namespace {

// Besides being the "none" result, this is the target that F_PlaceMeeting and F_DistanceToObject
// fall back to when -1 or -2 names something that is not an instance.
constexpr int32_t kNoone = -4;

// The cast keeps the address as it is, so it holds only while the KZObjectBase part lies at the
// very start of CInstance; null stays null. The pointer that comes in may really be a struct, so
// objectKind has to be checked before instance fields are read through it.
KZObjectBase* AsObject(CInstance* p) { return reinterpret_cast<KZObjectBase*>(p); }

// Reduces an argument to the 32-bit target number that the Command_ functions take. args[k] must
// exist, since argc is not known here; optional arguments are checked by the caller first.
int32_t Target(const RValue* args, int k) {
    const RValue* v = &args[k];
    // An instance passed as an object answers its own id. The objectKind test keeps the downcast
    // valid: a plain struct is also VALUE_OBJECT but has no id to read, and goes on to KZGI32 like
    // the other kinds.
    if (RValue_Kind(v) == VALUE_OBJECT && v->obj && v->obj->objectKind == OBJECT_KIND_INSTANCE)
        return static_cast<CInstance*>(v->obj)->id;
    return KZGI32(args, k);
}

void ReturnInstanceId(RValue& r, int32_t id) {
    r.flags = 0;
    r.kind = VALUE_REF;
    // The tag fills the upper 32 bits and the id the lower ones. The id passes through uint32_t
    // first because a negative one would otherwise be sign-extended over the tag: -4 becomes
    // 0xFFFFFFFC in the low half and leaves the high half alone.
    r.v64 = (int64_t)(((uint64_t)kRefTagInstance << 32) | (uint64_t)(uint32_t)id);
}
void ReturnInstance(RValue& r, CInstance* i) { ReturnInstanceId(r, i ? i->id : kNoone); }
// The yes-or-no queries answer the real numbers 1 and 0, as every other built-in does.
void ReturnBool(RValue& r, bool b) { RValue_InitReal(&r, b ? 1 : 0); }
void ReturnReal(RValue& r, double d) { RValue_InitReal(&r, d); }
void ReturnNone(RValue& r) { r.kind = VALUE_UNDEFINED; }

// The optional variable struct of a create: anything else there is reported (and, should the
// report return, the instance is made without one).
KZObjectBase* StructArg(int32_t argc, RValue* args, int k) {
    // Leaving the argument out is allowed and gives null without a report. An explicit undefined
    // in its place is reported like any other value that is not a struct.
    if (argc <= k) return nullptr;
    if (RValue_Kind(&args[k]) != VALUE_OBJECT || !args[k].obj) {
        // Scripts count arguments from one, k from zero: k = 4 is reported as argument 5.
        VM_Error("argument %d needs to be a struct", k + 1);
        return nullptr;
    }
    return args[k].obj;
}

// Accepts null and structs and answers false for both, so callers can use it as their only check
// before they touch instFlags or id.
bool SelfIsInstance(CInstance* self) {
    KZObjectBase* s = AsObject(self);
    return s && s->objectKind == OBJECT_KIND_INSTANCE;
}

// The place tests move self: without an instance as self they report, as the place commands do.
bool SelfPlaceable(CInstance* self) {
    if (SelfIsInstance(self)) return true;
    VM_Error("current self is not an instance");
    return false;
}

// A first-hit form over a target argument (Collision_Targets.h): `instances(target)` answers the
// first instance of a 32-bit target, `tilemap(element)` whether the tilemap is met. The result is
// the instance's reference, the tilemap reference itself, or no instance.
template <class Instances, class Tilemap>
void FirstHit(RValue& r, const RValue* args, int targetArg, const char* name, Instances&& instances,
              Tilemap&& tilemap) {
    // The miss is written first, so r is a valid answer even when the target holds nothing to
    // test. Each callback below returns true once it has written a hit to r, and false when it
    // left r as it was.
    ReturnInstance(r, nullptr);
    const RValue* target = &args[targetArg];
    Collision_WalkTargets(
        target, name, targetArg,
        [&](int32_t t) {
            CInstance* i = instances(t);
            if (i) ReturnInstance(r, i);
            return i != nullptr;
        },
        [&](const RValue* ref) {
            // Only a tilemap that is met changes r. The reference is copied whole, tag included,
            // so the script gets back the value it passed and IsHit can tell it from an instance.
            if (!tilemap(Collision_TilemapId(ref))) return false;
            r.flags = 0;
            r.kind = VALUE_REF;
            r.v64 = ref->v64;
            return true;
        });
}
// Reads only v64, so r must come straight from FirstHit. A miss is exactly the pair written by
// ReturnInstance for null: the instance tag above and -4 below. Both halves are compared because
// another kind of reference could carry the same low half and would still be a hit.
bool IsHit(const RValue& r) { return int32_t(uint32_t(r.v64)) != kNoone || (uint64_t(r.v64) >> 32) != uint64_t(kRefTagInstance); }

// The collision space of self (0 when self is no instance).
int SelfSpace(CInstance* self) {
    KZObjectBase* s = AsObject(self);
    return s && s->objectKind == OBJECT_KIND_INSTANCE ? Collision_GetTreeIndex(self) : 0;
}

}  // namespace

// Gathers the matching instances first and destroys them afterwards, because the events run on the
// way can create, destroy or deactivate instances. The state of each one is therefore read again
// at its turn. Depending on the flags, an instance is marked as pending, destroyed with its event,
// or given only its clean-up event.
void Instance_DestroyMatching(CInstance* self, CInstance* other, int32_t target, bool perform, bool skipDeferral) {
    const bool defer = !skipDeferral && Run_GetDeferredManagedDestroy();
    std::vector<CInstance*> targets;
    // Self and other are taken directly instead of being collected, which allows the check for a
    // struct. A null self or other adds no target and is not reported.
    if (target == -1 || target == -2) {
        CInstance* who = target == -1 ? self : other;
        if (SelfIsInstance(who)) targets.push_back(who);
        // A struct (a method's bound self, a with over a struct) is not something to destroy.
        else if (who) VM_Error("not an instance");
    } else {
        Command_InstanceCollect(target, AsObject(self), AsObject(other), targets);
    }
    for (CInstance* i : targets) {
        const char* reason = "";
        // When the room services provide no such callback, nothing is forbidden. The test stands
        // before the check for destroyed instances, so a managed instance that is already gone is
        // reported too.
        if ((i->instFlags & kInstManaged) && g_RoomServices.managedChangesForbidden &&
            g_RoomServices.managedChangesForbidden(&reason))
            VM_Error("Unable to destroy managed object during draw or destroy event and before the rollback start "
                     "event.");
        // An event of an earlier target may have destroyed or deactivated this one since it was
        // gathered. Skipping it keeps its events from running twice and g_RoomDestroyedCount from
        // counting it twice.
        if (i->instFlags & (kInstDestroyed | kInstDeactivated)) continue;
        // A rollback session keeps a destroyed managed instance until its frame is confirmed, so a
        // rollback can bring it back; the room's flush destroys it for good.
        if (defer && (i->instFlags & kInstManaged)) {
            // A repeated destroy keeps the frame and the choice of event from the first request,
            // and g_RoomPendingDestroyCount goes up once per pending instance.
            if (i->instFlags & kInstDestroyPending) continue;
            // No event runs on this path, so the flag keeps the fact that the destroy event was
            // asked for.
            i->instFlags |= kInstDestroyPending | (perform ? kInstDestroyByCommand : 0u);
            i->destroyFrame = g_RoomServices.currentFrame ? g_RoomServices.currentFrame() : 0;
            ++g_RoomPendingDestroyCount;
            g_InstanceListsChangedDraw = g_InstanceListsChanged = true;
            continue;
        }
        if (perform) {
            Command_DestroyInstance(i);
            continue;
        }
        // Only the clean-up event; the instance is destroyed all the same.
        if (!(i->instFlags & kInstCleanedUp)) {
            // The flag is set before the event runs: a script in the clean-up event that destroys
            // the same instance again then finds it set and does not start the event a second
            // time.
            i->instFlags |= kInstCleanedUp;
            Event_Perform(i, i, 12, 0);
        }
        // The instance is flagged and counted here, not freed, so the pointers still waiting in
        // targets are not affected by this step.
        i->instFlags |= kInstDestroyed;
        ++g_RoomDestroyedCount;
        g_InstanceListsChangedDraw = g_InstanceListsChanged = true;
    }
}

// Gives the script commands one signature: the result goes into r, and args holds argc values.
// Required arguments are read without looking at argc; only optional ones are compared with it.
#define BUILTIN(name) void name(RValue& r, CInstance* self, CInstance* other, int32_t argc, RValue* args)
#define UNUSED_ALL (void)self, (void)other, (void)argc, (void)args

// The depth form answers a failed creation with id -1, the layer form with no instance (-4).
BUILTIN(F_InstanceCreateDepth) {
    UNUSED_ALL;
    // The script order is x, y, depth, object, so the object is argument 3 although it is passed
    // first. The depth goes through a 32-bit integer, which drops any fraction, and then to float,
    // which is exact only up to 16777216: a depth of 16777217 arrives as 16777216.
    CInstance* made = Command_CreateInstanceAtDepth(Target(args, 3), KZGF(args, 0), KZGF(args, 1),
                                                    (float)KZGI32(args, 2), StructArg(argc, args, 4));
    ReturnInstanceId(r, made ? made->id : -1);
}
CInstance* Command_CreateInstanceOnNamedLayer(int32_t object, float x, float y, const char* layerName,
                                              KZObjectBase* vars) {
    // Without a running room there is no layer to find, and the call ends in the same reports as
    // an unknown name.
    CLayer* found = g_RunRoom ? LayerManager::GetLayerFromName(g_RunRoom, layerName) : nullptr;
    if (!found) {
        // When both the layer and the object are missing, the object is the one reported. With the
        // layer found, this function does not check the object itself.
        if (Object_Find(object))
            VM_Error("instance_create_layer :: specified layer \"%s\" does not exist", layerName);
        else
            VM_Error("Creating instance for non-existing object: %d", object);
        return nullptr;
    }
    return Command_CreateInstanceOnLayer(object, x, y, found->id, vars);
}

// A string layer argument names the layer; anything else is its id.
BUILTIN(F_InstanceCreateLayer) {
    UNUSED_ALL;
    // The kind decides, not the content: the string "3" looks for a layer named 3, while the
    // number 3 is used as a layer id.
    if (RValue_Kind(&args[2]) == VALUE_STRING)
        ReturnInstance(r, Command_CreateInstanceOnNamedLayer(Target(args, 3), KZGF(args, 0), KZGF(args, 1),
                                                             KZGS(args, 2), StructArg(argc, args, 4)));
    else
        ReturnInstance(r, Command_CreateInstanceOnLayer(Target(args, 3), KZGF(args, 0), KZGF(args, 1),
                                                        KZGI32(args, 2), StructArg(argc, args, 4)));
}
// instance_destroy([id = -1 [, perform_destroy_event = true]]).
BUILTIN(F_InstanceDestroy) {
    ReturnNone(r);
    // Without arguments the target is -1, so the command destroys the instance that runs it.
    const int32_t target = argc > 0 ? Target(args, 0) : -1;
    const bool perform = argc > 1 ? KZGB(args, 1) : true;
    Instance_DestroyMatching(self, other, target, perform, false);
}
// The same command for callers that hold an array of pointers. A null entry counts as an argument
// left out and takes its default, so the second can be given without the first.
void Builtin_InstanceDestroy(CInstance* self, CInstance* other, int32_t argc, RValue** argv) {
    const int32_t target = argc > 0 && argv[0] ? RValue_ToInt32(argv[0]) : -1;
    const bool perform = argc > 1 && argv[1] ? RValue_ToBool(argv[1]) : true;
    Instance_DestroyMatching(self, other, target, perform, false);
}
// -1 and -2 count self and other: 1 when it is a live instance, else 0.
int32_t Builtin_InstanceNumber(CInstance* self, CInstance* other, int32_t target) {
    if (target == -1 || target == -2) {
        CInstance* who = target == -1 ? self : other;
        // The kind is checked before instFlags is read, so a struct or null as self or other
        // counts as 0 instead of being read as an instance.
        return SelfIsInstance(who) && !(who->instFlags & kInstInactive) ? 1 : 0;
    }
    return Command_InstanceNumber(target);
}
bool Builtin_PlaceFree(CInstance* instance, float x, float y) { return Command_PlaceFree(AsObject(instance), x, y); }
BUILTIN(F_PositionDestroy) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_PositionDestroy(KZGF(args, 0), KZGF(args, 1));
}
BUILTIN(F_InstanceChange) {
    (void)other, (void)argc;
    ReturnNone(r);
    KZObjectBase* s = AsObject(self);
    // No self at all is passed over silently, while a struct as self is reported below.
    if (!s) return;
    if (s->objectKind != OBJECT_KIND_INSTANCE) {
        VM_Error("not an instance");
        return;
    }
    const char* reason = "";
    if ((self->instFlags & kInstManaged) && g_RoomServices.managedChangesForbidden &&
        g_RoomServices.managedChangesForbidden(&reason))
        VM_Error("Unable to change managed object: %s", reason ? reason : "");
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
    ReturnReal(r, Builtin_InstanceNumber(self, other, Target(args, 0)));
}
BUILTIN(F_InstancePlace) {
    UNUSED_ALL;
    ReturnInstance(r, nullptr);
    // r already holds "none", which is the answer when self cannot be placed; otherwise r is
    // handed over to receive what was met.
    if (SelfPlaceable(self)) Instance_PlaceTarget(self, KZGF(args, 0), KZGF(args, 1), &args[2], &r);
}
// A real -1 or -2 names self or other by id, so place_meeting(x, y, -1) never meets self.
BUILTIN(F_PlaceMeeting) {
    UNUSED_ALL;
    // Only a value of real kind is taken here, and it is compared without conversion, so -1.5 does
    // not count as -1. Other kinds, arrays included, go to the general test at the end.
    if (RValue_Kind(&args[2]) == VALUE_REAL && (args[2].val == -1 || args[2].val == -2)) {
        // The place test moves self, whatever it is tested against.
        if (!SelfPlaceable(self)) {
            ReturnBool(r, false);
            return;
        }
        CInstance* who = args[2].val == -1 ? self : other;
        const int32_t id = SelfIsInstance(who) ? who->id : kNoone;
        // When self or other is not an instance, id is -4 and the answer is false without a place
        // test being made.
        ReturnBool(r, id != kNoone && Command_PlaceMeeting(AsObject(self), id, KZGF(args, 0), KZGF(args, 1)));
        return;
    }
    // No result is passed, unlike in F_InstancePlace, because only the yes or no is wanted.
    ReturnBool(r, SelfPlaceable(self) && Instance_PlaceTarget(self, KZGF(args, 0), KZGF(args, 1), &args[2]));
}
BUILTIN(F_InstancePosition) {
    UNUSED_ALL;
    // The point and the space are read once, before the walk, because the callbacks may run for
    // several targets of one array.
    const float x = KZGF(args, 0), y = KZGF(args, 1);
    const int space = SelfSpace(self);
    FirstHit(
        r, args, 2, "instance_position", [&](int32_t t) { return Command_InstancePosition(x, y, space, t); },
        [&](int32_t map) { return Tilemap_PointPlace(x, y, map); });
}
BUILTIN(F_PositionEmpty) {
    UNUSED_ALL;
    // Asks for instances only: this command has no target argument, so it makes no tilemap test of
    // its own.
    ReturnBool(r, Command_InstancePosition(KZGF(args, 0), KZGF(args, 1), SelfSpace(self), -3) == nullptr);
}
BUILTIN(F_CollisionPoint) {
    UNUSED_ALL;
    const float x = KZGF(args, 0), y = KZGF(args, 1);
    const bool precise = KZGB(args, 3), notme = KZGB(args, 4);
    FirstHit(
        r, args, 2, "collision_point",
        [&](int32_t t) { return Command_CollisionPoint(AsObject(self), x, y, t, precise, notme); },
        [&](int32_t map) { return Tilemap_PointPlace(x, y, map); });
}
// -1 and -2 name self and other by id, also inside arrays.
BUILTIN(F_PositionMeeting) {
    UNUSED_ALL;
    const float x = KZGF(args, 0), y = KZGF(args, 1);
    FirstHit(
        r, args, 2, "position_meeting",
        [&](int32_t t) {
            // When self or other is not an instance, this one target counts as a miss and the
            // callback returns false for it. The cast on nullptr is needed because both returns of
            // the lambda must have the same type.
            if (t == -1 || t == -2) {
                CInstance* who = t == -1 ? self : other;
                if (!SelfIsInstance(who)) return static_cast<CInstance*>(nullptr);
                t = who->id;
            }
            // The last argument is the one collision_point fills from its notme argument. It is
            // false here, so a target that names self is not ruled out by it.
            return Command_CollisionPoint(AsObject(self), x, y, t, true, false);
        },
        [&](int32_t map) { return Tilemap_PointPlace(x, y, map); });
    // r serves first as scratch space for the reference found and is then overwritten with the
    // number. IsHit reads it before ReturnBool writes it.
    ReturnBool(r, IsHit(r));
}
BUILTIN(F_CollisionRectangle) {
    UNUSED_ALL;
    const float x1 = KZGF(args, 0), y1 = KZGF(args, 1), x2 = KZGF(args, 2), y2 = KZGF(args, 3);
    const bool precise = KZGB(args, 5), notme = KZGB(args, 6);
    const int space = SelfSpace(self);
    FirstHit(
        r, args, 4, "collision_rectangle",
        [&](int32_t t) { return Command_CollisionRectangle(AsObject(self), x1, y1, x2, y2, space, t, precise, notme); },
        [&](int32_t map) { return Tilemap_CollisionRect(x1, y1, x2, y2, map, precise); });
}
namespace {
// Shared by the circle and ellipse commands, which differ in how they get the box and in where the
// target stands. Messages about the target carry the name "Collision test" for both.
void Collision_EllipseFirst(RValue& r, CInstance* self, float x1, float y1, float x2, float y2, const RValue* args,
                            int targetArg, bool precise, bool notme) {
    FirstHit(
        r, args, targetArg, "Collision test",
        [&](int32_t t) { return Command_CollisionEllipse(AsObject(self), x1, y1, x2, y2, t, precise, notme); },
        [&](int32_t map) { return Tilemap_CollisionEllipse(x1, y1, x2, y2, map, precise); });
}
}  // namespace
// collision_circle(x, y, r, ...): the ellipse inscribed in the circle's box.
BUILTIN(F_CollisionCircle) {
    UNUSED_ALL;
    float x = KZGF(args, 0), y = KZGF(args, 1), rad = KZGF(args, 2);
    // Centre and radius become the corners of the box: x = 100, y = 50 and a radius of 10 give
    // (90, 40) to (110, 60). The circle has one argument fewer than the ellipse, so its target is
    // argument 3 and its flags are 4 and 5.
    Collision_EllipseFirst(r, self, x - rad, y - rad, x + rad, y + rad, args, 3, KZGB(args, 4), KZGB(args, 5));
}
BUILTIN(F_CollisionEllipse) {
    UNUSED_ALL;
    Collision_EllipseFirst(r, self, KZGF(args, 0), KZGF(args, 1), KZGF(args, 2), KZGF(args, 3), args, 4, KZGB(args, 5),
                           KZGB(args, 6));
}
BUILTIN(F_CollisionLine) {
    // The four numbers are the two end points of the line, so their pairing and order matter,
    // unlike those of a box.
    UNUSED_ALL;
    const float x1 = KZGF(args, 0), y1 = KZGF(args, 1), x2 = KZGF(args, 2), y2 = KZGF(args, 3);
    const bool precise = KZGB(args, 5), notme = KZGB(args, 6);
    const int space = SelfSpace(self);
    FirstHit(
        r, args, 4, "collision_line",
        [&](int32_t t) { return Command_CollisionLine(AsObject(self), x1, y1, x2, y2, space, t, precise, notme); },
        [&](int32_t map) { return Tilemap_CollisionLine(x1, y1, x2, y2, map, precise); });
}
BUILTIN(F_PlaceEmpty) {
    UNUSED_ALL;
    if (argc > 2) {
        // The negation covers only the place test. Without an instance as self the answer is
        // false, not "empty", after the report.
        ReturnBool(r, SelfPlaceable(self) && !Instance_PlaceTarget(self, KZGF(args, 0), KZGF(args, 1), &args[2]));
        return;
    }
    ReturnBool(r, Command_PlaceEmpty(AsObject(self), KZGF(args, 0), KZGF(args, 1), -3));
}
BUILTIN(F_PlaceFree) {
    UNUSED_ALL;
    ReturnBool(r, Command_PlaceFree(AsObject(self), KZGF(args, 0), KZGF(args, 1)));
}
BUILTIN(F_MoveBounceAll) {
    UNUSED_ALL;
    ReturnNone(r);
    // The last argument is all that separates this command from F_MoveBounceSolid. The contact and
    // outside pairs below are split in the same way, so a change to one command usually belongs in
    // its partner too.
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
    ReturnInstance(r, Command_InstanceFind(Target(args, 0), KZGI32(args, 1), AsObject(self), AsObject(other)));
}
// Only numbers, instances and instance or object references name instances: anything else
// (undefined, an array, a sprite or other reference) names none and is no error.
BUILTIN(F_InstanceExists) {
    UNUSED_ALL;
    const RValue* v = &args[0];
    const uint32_t kind = RValue_Kind(v);
    // Worked out before Target is called. The && below then keeps undefined, arrays and foreign
    // references away from the number conversion, so they answer 0.
    bool names = kind != VALUE_UNDEFINED && kind != VALUE_ARRAY;
    if (kind == VALUE_REF) {
        // The reverse of the packing in ReturnInstanceId. The shift is done unsigned, so a set top
        // bit does not spread into the type.
        const int64_t type = int64_t(uint64_t(v->v64) >> 32);
        names = type == kRefTagInstance || type == kRefTagObject;
    }
    ReturnBool(r, names && Command_InstanceExists(Target(args, 0), AsObject(self), AsObject(other)));
}
BUILTIN(F_DistanceToPoint) {
    UNUSED_ALL;
    ReturnReal(r, Command_DistanceToPoint(AsObject(self), KZGR(args, 0), KZGR(args, 1)));
}
// -1 and -2 name self (which counts as out of reach) and other.
BUILTIN(F_DistanceToObject) {
    UNUSED_ALL;
    int32_t target = Target(args, 0);
    if (target == -1 || target == -2) {
        CInstance* who = target == -1 ? self : other;
        // Self and other become plain ids here, because the distance command receives only self
        // and cannot look up other.
        target = SelfIsInstance(who) ? who->id : kNoone;
    }
    ReturnReal(r, Command_DistanceToObject(AsObject(self), target));
}
BUILTIN(F_ActivateAll) {
    UNUSED_ALL;
    ReturnNone(r);
    Command_ActivateAll();
}
BUILTIN(F_ActivateObject) {
    UNUSED_ALL;
    ReturnNone(r);
    // -1 and -2 are not turned into ids here; self and other go along with the raw target instead.
    Instance_ActivateObject(AsObject(self), AsObject(other), Target(args, 0));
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
    Command_DeactivateObject(AsObject(self), AsObject(other), Target(args, 0));
}
BUILTIN(F_DeactivateRegion) {
    UNUSED_ALL;
    ReturnNone(r);
    // Unlike F_ActivateRegion, this passes self along and reads one more flag, argument 5, after
    // the four region values and the flag both commands share.
    Command_DeactivateRegion(AsObject(self), KZGF(args, 0), KZGF(args, 1), KZGF(args, 2), KZGF(args, 3),
                             KZGB(args, 4), KZGB(args, 5));
}
