// The bridge between room instances and the collision world.
#include "runner/motion/Collision_Instances.h"

#include <string>

#include "runner/animation/SkeletonInstance.h"
#include "runner/datafile/DataFile.h"
#include "runner/datafile/Options.h"
#include "runner/instance/Instance.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/run/EventDispatch.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/Error.h"
#include "runner/variable/Variable_Hooks.h"

namespace {

constexpr uint32_t kInstSpaceKind4 = 0x4000000;
// Flags the world owns on the collider and publishes to the instance.
constexpr uint32_t kWorldOwned = kCollFlagPreciseMask | kCollFlagInTree;
// The collider's flags brought up to date from its instance: the instance's own, the world's kept.
inline uint32_t BodyFlagsFrom(const CInstance* i, uint32_t bodyFlags) {
    return (i->instFlags & ~kWorldOwned) | (bodyFlags & kWorldOwned);
}

class CInstanceEvents : public ICollisionEvents {
public:
    bool HasEvent(int32_t object, int32_t other) override {
        CObject* o = Object_Find(object);
        return o && o->HasEvent(4, other);
    }
    void Perform(CCollider* self, CCollider* other) override {
        CInstance* s = Collision_InstanceOf(self);
        CInstance* o = Collision_InstanceOf(other);
        if (s && o) Event_PerformCollision(s, o);
    }
    int32_t PresentObject(CCollider* c) override {
        const CInstance* i = Collision_InstanceOf(c);
        return i ? i->object_index : -1;
    }
    void RestorePathPosition(CCollider* c) override {
        CInstance* i = Collision_InstanceOf(c);
        if (i && i->pathTimeline && i->pathTimeline->path_index >= 0)
            i->SetPathPosition(i->pathTimeline->path_positionprevious);
    }
    void AdvancePath(CCollider* c) override {
        if (CInstance* i = Collision_InstanceOf(c)) i->AdvancePath();
    }
    void Sync(CCollider* c) override {
        CInstance* i = Collision_InstanceOf(c);
        if (!i) return;
        CCollisionBody& b = c->body;
        b.x = i->x;
        b.y = i->y;
        b.xscale = i->image_xscale;
        b.yscale = i->image_yscale;
        b.angle = i->image_angle;
        b.imageIndex = i->image_index;
        b.mask = Sprite_GetByIndex(i->mask_index >= 0 ? i->mask_index : i->sprite_index);
        // A skeleton mask is posed always at frame 0; the sprite's own skeleton at the frame the
        // instance has reached, the wraps of the animation still pending included, which the pose
        // takes (the draw after it must not play them again).
        b.skeleton = i->CollisionSkeleton(b.mask);
        if (b.skeleton && i->mask_index >= 0) {
            b.imageIndex = 0;
        } else if (b.skeleton && i->pendingImageAdvance != 0) {
            b.imageIndex = i->image_index + i->pendingImageAdvance;
            i->pendingImageAdvance = 0;
        }
        b.flags = BodyFlagsFrom(i, b.flags);
        const int32_t object = i->object ? i->object_index : -1;
        if (object != c->objectIndex && (b.flags & kCollFlagInTree)) Collision_World().NoteObjectChange();
        c->objectIndex = object;
        c->objectFlags = i->object ? i->object->flags : 0;
        // The space only changes while the collider is out of its tree (the layer code places the
        // instance before it enters one).
        if (!(b.flags & kCollFlagInTree))
            c->space = (i->instFlags & kInstSpaceKind4) ? 2 : (i->instFlags & kInstNonRoomLayer) ? 1 : 0;
        c->xprevious = i->xprevious;
        c->yprevious = i->yprevious;
        c->hspeed = i->hspeed;
        c->vspeed = i->vspeed;
    }
    void SyncFlags(CCollider* c) override {
        if (CInstance* i = Collision_InstanceOf(c)) c->body.flags = BodyFlagsFrom(i, c->body.flags);
    }
    void Publish(CCollider* c) override {
        CInstance* i = Collision_InstanceOf(c);
        if (!i) return;
        const CCollisionBody& b = c->body;
        i->bbox_left = b.left;
        i->bbox_top = b.top;
        i->bbox_right = b.right;
        i->bbox_bottom = b.bottom;
        constexpr uint32_t kPublished = kWorldOwned | kCollFlagBoxStale;
        i->instFlags = (i->instFlags & ~kPublished) | (b.flags & kPublished);
    }
    void InvalidBox(CCollider* c) override {
        const CInstance* i = Collision_InstanceOf(c);
        if (!i) return;
        const CCollisionBody& b = c->body;
        // The object's name in brackets after its index, when the instance has an object.
        const std::string name = i->object ? std::string(" (") + Object_GetName(i->object_index) + ")" : "";
        VM_Error("Attempting to set Instance id %d with Object Index %d%s with invalid bound top %f bottom %f left %f "
                 "right %f\n",
                 i->id, i->object_index, name.c_str(), (double)b.top, (double)b.bottom, (double)b.left, (double)b.right);
    }
    bool Move(CCollider* c, float x, float y) override {
        CInstance* i = Collision_InstanceOf(c);
        if (!i) return false;
        i->SetPosition(x, y);  // marks the box stale and queues the refresh through the hooks
        Sync(c);
        Collision_ComputeBoundingBox(c->body, Collision_World().IntegerMode());
        c->body.flags |= i->instFlags & kCollFlagBoxStale;  // the tree still holds the old box
        return true;
    }
    // The room's active instances in list order: the order a saved state restores.
    void CollectExcluded(uint32_t flags, std::vector<CCollider*>& out) override {
        if (!g_RunRoom) return;
        for (CInstance* i = g_RunRoom->active.head; i; i = i->next)
            if (i->instFlags & flags) out.push_back(Collision_ColliderOf(i));
    }
};

// Targets of the current room.
class CRoomScene : public ICollisionScene {
public:
    void Collect(int32_t target, std::vector<CCollider*>& out) override { CollectWith(target, out, &Add); }
    void CollectPlaces(int32_t target, std::vector<CCollider*>& out) override { CollectWith(target, out, &AddPlace); }
    CCollider* FindId(int32_t id) override {
        CInstance* i = Instance_FindById(id);
        return i ? Collision_ColliderOf(i) : nullptr;
    }
    bool Matches(const CCollider* c, int32_t target) override {
        const CInstance* i = Collision_InstanceOf(c);
        if (!i) return false;
        if (target == kTargetAll) return true;
        if (target >= kFirstInstanceId) return i->id == target;
        return Instance_IsOfObject(i, target);
    }
    void TrackObject(int32_t target) override {
        if (target == kTargetAll) {
            Object_ForEach([](CObject* o) {
                if (!(o->flags & (kObjectCollides | kObjectCollisionTracked))) o->flags |= kObjectCollisionTracked;
            });
            return;
        }
        if (CObject* o = Object_Find(target)) o->SetCollisionTracked();
    }

private:
    using AddFn = void (*)(CInstance*, std::vector<CCollider*>&);
    static void CollectWith(int32_t target, std::vector<CCollider*>& out, AddFn add) {
        if (target == kTargetAll) {
            if (g_RunRoom)
                for (CInstance* i = g_RunRoom->active.head; i; i = i->next) add(i, out);
            return;
        }
        if (target >= kFirstInstanceId) {
            if (CInstance* i = Instance_FindById(target)) add(i, out);
            return;
        }
        CObject* o = Object_Find(target);
        if (!o) return;
        for (auto* n = o->allInstances.head; n && n->value; n = n->next) add(n->value, out);
    }
    static void Add(CInstance* i, std::vector<CCollider*>& out) {
        CCollider* c = Collision_ColliderOf(i);
        Collision_World().Sync(c);
        out.push_back(c);
    }
    static void AddPlace(CInstance* i, std::vector<CCollider*>& out) {
        CCollider* c = Collision_ColliderOf(i);
        c->body.x = i->x;
        c->body.y = i->y;
        c->body.flags = BodyFlagsFrom(i, c->body.flags);
        out.push_back(c);
    }
};

CCollisionWorld* s_world = nullptr;
CInstanceEvents s_events;
CRoomScene s_scene;

// A move only marks: the box is recomputed when something asks for it (bbox_* read, a query, the
// collision pass). An instance of an object nothing collides with, that no query asked about and
// that is not solid is not queued at all, collider or not: every reader of a collider brings it up
// to date from its instance first (Sync), and such a collider's tree entry is only refreshed by a
// query, which recomputes it there. Instances that cannot take part yet get no collider: a query
// that asks about them makes one.
// The moves that matter: published to the instances (InstanceServices) so that the others skip
// the call.
constexpr uint32_t kWatchObjectFlags = kObjectCollides | kObjectCollisionTracked;
constexpr uint32_t kWatchInstanceFlags = kInstSolid;
void HookMarkDirty(CInstance* i) {
    const uint32_t of = i->object ? i->object->flags : 0;
    if (!(of & kWatchObjectFlags) && !(i->instFlags & kWatchInstanceFlags)) return;
    Collision_World().MarkDirty(Collision_ColliderOf(i));
}

void HookRemove(CInstance* i) {
    if (i->collider) Collision_World().Remove(i->collider);
}

bool HookKeepAll() { return Collision_World().AllTracked(); }

void HookForget(CInstance* i) {
    CCollider* c = i->collider;
    if (!c) return;
    if (s_world) {
        // The world must not publish into an instance that is being freed.
        c->user = nullptr;
        s_world->Remove(c);
    }
    i->collider = nullptr;
    delete c;
}

void HookDeleteTrees() {
    Collision_World().Reset();
    if (!g_RunRoom) return;
    for (RoomInstanceList* l : {&g_RunRoom->active, &g_RunRoom->deactivated})
        for (CInstance* i = l->head; i; i = i->next) {
            i->instFlags &= ~kInstInCollisionTree;
            if (i->collider) i->collider->body.flags &= ~kCollFlagInTree;
        }
}

// Rebuilds the trees from the current room: every collider queued for a refresh and, when it
// can take part, put into its tree.
void HookRebuildTrees(bool resetTracking) {
    if (!g_RunRoom) {
        Collision_World().Reset();
        return;
    }
    if (resetTracking) Object_ForEach([](CObject* o) { o->flags &= ~kObjectCollisionTracked; });
    // One walk over each list: an instance's collider is made and rebuilt while the instance is
    // at hand (a room of tens of thousands does not fit in the caches twice).
    CCollisionWorld& world = Collision_World();
    world.BeginRebuild();
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next) world.RebuildActive(Collision_ColliderOf(i));
    for (CInstance* i = g_RunRoom->deactivated.head; i; i = i->next) world.RebuildDeactivated(Collision_ColliderOf(i));
    if (resetTracking) world.SetAllTracked(false);
}

// A box posed by a skeleton follows the animation as well as the moves: it is recomputed when the
// skeleton would give another one (another frame, or a pose changed since by a draw or an
// animation set), without a stale mark.
bool SkeletonBoxChanged(const CCollisionBody& b) {
    return b.skeleton && b.mask && b.mask->type == SPRITE_SKELETON && b.mask->collisionKind == COLLISION_SKELETON &&
           b.skeleton->BoxChanged(b.imageIndex, b.x, b.y, b.xscale, b.yscale, b.angle);
}

CCollisionBody& Prepared(CInstance* i) {
    CCollider* c = Collision_ColliderOf(i);
    Collision_World().Sync(c);
    if ((c->body.flags & kCollFlagBoxStale) || SkeletonBoxChanged(c->body)) Collision_World().ComputeBox(c);
    return c->body;
}

}  // namespace

CCollisionWorld& Collision_World() {
    if (!s_world) {
        s_world = new CCollisionWorld();
        s_world->SetEvents(&s_events);
    }
    s_world->SetIntegerMode(Options_Get().inclusiveBoxes);
    return *s_world;
}

ICollisionScene& Collision_Scene() { return s_scene; }


void Collision_InstallInstanceServices() {
    g_InstanceServices.collisionMarkDirty = HookMarkDirty;
    g_InstanceServices.collisionWatchObjectFlags = kWatchObjectFlags;
    g_InstanceServices.collisionWatchInstanceFlags = kWatchInstanceFlags;
    g_InstanceServices.collisionRemove = HookRemove;
    g_InstanceServices.collisionKeepAll = HookKeepAll;
    g_InstanceServices.collisionForget = HookForget;
    g_InstanceServices.collisionDeleteTrees = HookDeleteTrees;
    g_InstanceServices.collisionRebuildTrees = HookRebuildTrees;
    // The variables that read an instance's box recompute it through the collision world.
    BuiltinVariableHooks& hooks = Variable_BuiltIn_Hooks();
    if (!hooks.computeBoundingBox) hooks.computeBoundingBox = [](CInstance* i) { i->Compute_BoundingBox(); };
    Collision_World();
}

CCollider* Collision_ColliderOf(CInstance* instance) {
    if (!instance->collider) {
        CCollider* c = new CCollider();
        c->user = instance;
        c->body.flags = instance->instFlags & ~kWorldOwned;
        instance->collider = c;
        instance->instFlags &= ~kInstInCollisionTree;
    }
    return instance->collider;
}

void Collision_HandleCollision() {
    CCollisionWorld& w = Collision_World();
    w.SetCompatibility(w.IntegerMode());  // one option bit: integer boxes and the solid step
    w.HandleCollision();
}

void Collision_ResetTrees() { Collision_World().Reset(); }

void Collision_ExcludeManaged() {
    Collision_World().SetTreeExcluded(kInstManaged);
    HookRebuildTrees(false);
}

void Collision_IncludeManaged() {
    Collision_World().SetTreeExcluded(0);
    HookRebuildTrees(false);
}

void Collision_Shutdown() {
    if (!s_world) return;
    // Unlink every collider before the sentinels go; colliders stay with their instances.
    s_world->Reset();
    delete s_world;
    s_world = nullptr;
}

void CInstance::PrepareForCollision() { Prepared(this); }

void CInstance::Compute_BoundingBox() { Collision_World().ComputeBox(Collision_ColliderOf(this)); }

CSkeletonInstance* CInstance::CollisionSkeleton(const CSprite* maskSprite) {
    // A skeleton sprite colliding by its skeleton is posed by the instance's own state; a skeleton
    // mask by the instance's mask state.
    CSkeletonInstance* state = nullptr;
    if (mask_index >= 0) state = GetMaskSkeleton(maskSprite);
    else if (maskSprite && maskSprite->type == SPRITE_SKELETON && maskSprite->collisionKind == COLLISION_SKELETON)
        state = GetSkeletonInstance();
    if (state) state->owner = this;
    return state;
}

bool CInstance::Collision_Point(float px, float py, bool precise) {
    return ::Collision_Point(Prepared(this), px, py, precise, Collision_World().IntegerMode());
}
bool CInstance::Collision_Rectangle(float x1, float y1, float x2, float y2, bool precise) {
    return ::Collision_Rectangle(Prepared(this), x1, y1, x2, y2, precise, Collision_World().IntegerMode());
}
bool CInstance::Collision_Ellipse(float x1, float y1, float x2, float y2, bool precise) {
    return ::Collision_Ellipse(Prepared(this), x1, y1, x2, y2, precise, Collision_World().IntegerMode());
}
bool CInstance::Collision_Line(float x1, float y1, float x2, float y2, bool precise) {
    return ::Collision_Line(Prepared(this), x1, y1, x2, y2, precise, Collision_World().IntegerMode());
}
bool Collision_Instance(CInstance* a, CInstance* b, bool updateBoxes) {
    if (a == b) return false;
    CCollisionBody& ba = updateBoxes ? Prepared(a) : Collision_ColliderOf(a)->body;
    CCollisionBody& bb = updateBoxes ? Prepared(b) : Collision_ColliderOf(b)->body;
    if (!updateBoxes) {
        Collision_World().Sync(a->collider);
        Collision_World().Sync(b->collider);
    }
    return Collision_Instance(ba, bb, false, Collision_World().IntegerMode());
}
