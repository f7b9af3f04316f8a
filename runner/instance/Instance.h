// runner/instance: CInstance, variable access by target, target iteration, with, instance commands.
//
// CInstance: an instance of a game object. It is a script object (object kind 1) whose user
// variables live in its variable map, and which carries the built-in instance variables (position,
// motion, sprite and image, depth, bounding box, alarms, path and timeline state) as plain fields.
//
// Services that belong to modules not linked here (sprites, skeletons, collision trees, physics
// worlds, layers) are reached through `g_InstanceServices`; each hook has a harmless default, so an
// instance works without them (no sprite: frame count 0; no collision module: refreshes only
// count).
//
// Main thread only; the collector's thread deletes instances the main thread has already cleaned up
// with PreFree.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runner/gc/CHashMap.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/VarLayout.h"
#include "runner/object/Object.h"

class CObject;
class CCode;
class CPhysicsObject;
class CSkeletonInstance;
class CSprite;
class IBuffer;
class CRoom;
struct CCollider;

// Instance flags.
constexpr uint32_t kInstDestroyed = 0x1;
constexpr uint32_t kInstDeactivated = 0x2;
constexpr uint32_t kInstCreated = 0x4;
constexpr uint32_t kInstBBoxStale = 0x8;
constexpr uint32_t kInstVisible = 0x10;
constexpr uint32_t kInstSolid = 0x20;
constexpr uint32_t kInstPersistent = 0x40;
constexpr uint32_t kInstCleanedUp = 0x80;
constexpr uint32_t kInstPreciseMask = 0x200;
constexpr uint32_t kInstOnLayer = 0x400;
constexpr uint32_t kInstTimelineRunning = 0x800;
constexpr uint32_t kInstTimelineLoop = 0x1000;
constexpr uint32_t kInstPlainDraw = 0x4000;
constexpr uint32_t kInstInCollisionTree = 0x8000;
// On the pending depth-change list (so that queueing is one test, not a search of the list).
constexpr uint32_t kInstQueuedDepthChange = 0x10000;
constexpr uint32_t kInstInSequence = 0x20000;
constexpr uint32_t kInstQueuedObjectChange = 0x40000;
constexpr uint32_t kInstInDeactivatedList = 0x80000;
constexpr uint32_t kInstDestroyPending = 0x100000;
constexpr uint32_t kInstManaged = 0x200000;
constexpr uint32_t kInstDestroyByCommand = 0x400000;
// Made by a sequence instance's instance track (with kInstInSequence and the owner link).
constexpr uint32_t kInstMadeBySequence = 0x800000;
constexpr uint32_t kInstDrawnBySequence = 0x1000000;
constexpr uint32_t kInstNonRoomLayer = 0x2000000;
constexpr uint32_t kInstGuiLayer = 0x4000000;
// Destroyed or waiting for a deferred destruction: an id lookup does not find it.
constexpr uint32_t kInstGone = kInstDestroyed | kInstDestroyPending;
// Not active: destroyed, deactivated or waiting for a deferred destruction.
constexpr uint32_t kInstInactive = kInstDestroyed | kInstDeactivated | kInstDestroyPending;

// Path and timeline state, made on first use.
struct InstancePathTimeline {
    int32_t path_index = -1;
    float path_position = 0;
    float path_positionprevious = 0;
    float path_speed = 0;
    float path_scale = 0;
    float path_orientation = 0;
    int32_t path_endaction = 0;
    float path_xstart = 0;
    float path_ystart = 0;
    int32_t timeline_index = -1;
    float timeline_stepPosition = 0;
    float timeline_position = 0;
    float timeline_speed = 1.0f;
};

// A link record of the collision code's candidate and refresh lists and of the with-list.
struct InstanceLink {
    InstanceLink* next;
    InstanceLink* previous;
    void* owner;
    void Reset() { next = previous = this; owner = nullptr; }
};

// The physics shape a body is made from (pixel-to-metre scale applied).
struct InstancePhysicsShape {
    int32_t shape = 0;       // 0 circle, 1 box, 2 polygon
    float radius = 0;        // circle
    float offsetX = 0, offsetY = 0;
    int32_t pointCount = 0;  // box and polygon
    const float* points = nullptr;  // pointCount (x, y) pairs
};

class CInstance;

// Whether the room has a physics world, and its pixel-to-metre scale.
bool Instance_RoomPhysicsScale(CRoom* room, float* pixelsToMetres);

// Hooks into modules that are not part of the instance core. All may be null.
struct InstanceServices {
    // Frame count of a sprite; -1 when the sprite does not exist.
    int32_t (*spriteFrameCount)(int32_t sprite);
    // Start of the first keyframe of the sprite's own sequence frames track; false when none.
    bool (*spriteFirstKeyframe)(int32_t sprite, float* start);
    // Moves the instance to a position of its sprite's own sequence (see SetSequencePosition).
    void (*spriteSequencePosition)(CInstance* instance, float position, bool setByGame);
    // The collision trees: queue a refresh, take the instance out of its tree.
    void (*collisionMarkDirty)(CInstance* instance);
    // The moves collisionMarkDirty wants to hear of: an instance whose object has one of these
    // object flags or which has one of these instance flags. Any other move only marks the box
    // stale, without the call. Every move by default, so a hook installed on its own hears all.
    uint32_t collisionWatchObjectFlags = ~0u;
    uint32_t collisionWatchInstanceFlags = ~0u;
    void (*collisionRemove)(CInstance* instance);
    // Whether every instance stays in the collision trees.
    bool (*collisionKeepAll)();
    // The instance is going away: the collision module drops its collider (off every list).
    void (*collisionForget)(CInstance* instance);
    // Deleting and rebuilding the trees around large batches of destructions and room changes.
    void (*collisionDeleteTrees)();
    void (*collisionRebuildTrees)(bool resetTracking);
    // Physics: whether the room has a world (and its scale), making and removing a body. By default
    // the room's own world (runner/physics) answers the first; the physics module installs the body
    // hooks (without them an instance gets no body).
    bool (*physicsWorld)(CRoom* room, float* pixelsToMetres) = Instance_RoomPhysicsScale;
    CPhysicsObject* (*physicsCreateBody)(CRoom* room, CInstance* instance, const InstancePhysicsShape& shape);
    void (*physicsDestroyBody)(CInstance* instance, CPhysicsObject* body);
    // Whether a sprite exists (physics bodies need one).
    bool (*spriteExists)(int32_t sprite);
    // Whether a sprite is a skeleton sprite (its instances carry an animation state).
    bool (*spriteIsSkeleton)(int32_t sprite);
};
extern InstanceServices g_InstanceServices;

// Whether an instance may have been set moving since the update's first walk of the frame looked
// at every instance: set by every change of an instance's speed components, friction or gravity, by
// a path or timeline record made, by a copy or a read of an instance and by an activation. That walk
// clears it and notes whether any instance moves; the motion pass runs when either says so. Later walks
// skip motion fields and path records while it stays clear after one found none: writers always note.
extern bool g_InstanceMotionNoted;
inline void Instance_NoteMotion() { g_InstanceMotionNoted = true; }

// How many instances could draw: visible ones of a game object (the runner's script hosts, of its
// internal object, are never drawn). While it is 0 the draw walks skip instance elements without
// looking at them.
extern int32_t g_InstanceDrawableCount;
inline int32_t Instance_DrawableCount() { return g_InstanceDrawableCount; }

class CInstance : public KZObjectBase {
public:
    // Field order follows the walks over a room's instances. The base object ends with its slot
    // array and kind; the first fields here finish that cache line (the object number goes into the
    // base's tail padding) with what the tests of a compiled event's self read (its object and the
    // variable block's bookkeeping). The next line holds every field of the update's own walks (the
    // room link, flags, position, image and motion); the one after it starts with what a walk over
    // the object's own list reads to go on (the link, the creation stamp) and holds the first boxes
    // of the variable block. A compiled step over a list whose certificate answers for its
    // instances (InstanceOwnList.h) reads those two lines alone for an object with up to three
    // variables (one pair of lines, as the instance lies in its chunk), and each of the update's
    // walks reads one. Rarely used fields come after those.
    int32_t object_index = 0;
    CObject* object = nullptr;
    // The boxes of the variables its layout knows (VarLayout.h), made at the first variable the
    // instance creates: block[i] is the variable with index i when bit i of inlinePresent is set
    // (it is then in the map as well); without the bit the variable is in the map or absent.
    // The block is ownBlock when the layout fits in it, else a separate allocation.
    // inlineCapacity -1: the block is closed (the instance is being freed), new variables take
    // pooled boxes, which the collector's thread may free with the map.
    CVarLayout* varLayout = nullptr;
    RValue* inlineBoxes = nullptr;
    uint64_t inlinePresent = 0;
    int32_t id = 0;
    int32_t inlineCapacity = 0;
    float depth = 0;

    CInstance* next = nullptr;
    InstancePathTimeline* pathTimeline = nullptr;
    uint32_t instFlags = kInstDrawnBySequence;
    float x = 0, y = 0;
    float xprevious = 0, yprevious = 0;
    int32_t sprite_index = -1;
    float image_index = 0;
    float image_speed = 1.0f;
    // Written through the methods (SetHSpeed ... SetGravity, AddMotion, DeriveComponents), or followed
    // by Instance_NoteMotion: the update skips its motion pass when nothing noted a change.
    float hspeed = 0, vspeed = 0;
    float friction = 0;
    float gravity = 0;

    // The next instance of its object's own list (InstanceOwnList.h) and the event pass the
    // instance was made in: what a walk over the list reads to go on and to skip it.
    CInstance* ownNext = nullptr;
    int64_t createdStamp = 0;
    // Storage for the variable block of an object with few variables (most objects).
    static constexpr int32_t kOwnBlockBoxes = 8;
    RValue ownBlock[kOwnBlockBoxes];

    CInstance* previous = nullptr;
    // The rest of the own-list links: the instance before it and the list that holds it (null in
    // none).
    CInstance* ownPrevious = nullptr;
    CObjectInstanceList* ownList = nullptr;
    CPhysicsObject* physics = nullptr;
    CSkeletonInstance* skeleton = nullptr;
    CSkeletonInstance* maskSkeleton = nullptr;
    KZObjectBase* sequenceInstance = nullptr;
    bool drawCounted = false;  // counted in Instance_DrawableCount()
    float sequencePosition = 0;
    float previousSequencePosition = 0;
    float sequenceSpeedScale = 1.0f;
    float pendingImageAdvance = 0;
    float image_xscale = 1.0f, image_yscale = 1.0f;
    float image_angle = 0;
    float image_alpha = 1.0f;
    uint32_t image_blend = 0xFFFFFF;
    float xstart = 0, ystart = 0;
    float direction = 0;
    float speed = 0;
    float gravity_direction = 270.0f;
    float bbox_left = 0, bbox_top = 0, bbox_right = 0, bbox_bottom = 0;
    int32_t alarm[12];
    int32_t destroyFrame = -1;  // frame a deferred destruction is due (flag 0x100000)
    int32_t reservedB = -1;
    CCode* creationCode = nullptr;
    CCode* preCreateCode = nullptr;
    CObject* oldObject = nullptr;
    int32_t layer = -1;
    int32_t mask_index = -1;
    int16_t reservedC = 2;
    InstanceLink links[3];
    float lastFrameCount = -1.0f;
    int32_t collisionStamp = -1;
    CCollider* collider = nullptr;  // owned by the collision module (collisionForget frees it)

    // Instances live in chunks of shared pages, handed out in creation order and reused through a
    // free list (InstanceSlab.cpp), so that walks over the room's instances stream through memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectList);
    ~CInstance() override;

    bool Mark(uint32_t* markBits, int32_t bitCount) override;
    void Free(bool recycleMap) override;
    void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;
    void PreFree() override;
    void ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx) override;

    // Pending lists, collision tree and object list only (the room code deletes the instance).
    void RemoveFromLists();

    void SetObjectIndex(int32_t objectIndex, bool addToObjectList);
    void ChangeObject(int32_t objectIndex);
    void ApplyObjectChange();

    void Activate();
    void Deactivate();
    void SetDeactivated(bool on);

    void SetPosition(float nx, float ny)
    {
        // An instance posed by a skeleton is marked even when it stays put.
        if (nx == x && ny == y && !GetSkeletonInstance()) return;
        MoveTo(nx, ny, object ? object->flags : 0);
    }
    // The move itself, for a caller that has decided it happens (SetPosition, the compiled code's
    // typed writes of x and y) and has its object's flags at hand (0 without an object): the new
    // place, and the box marked stale.
    void MoveTo(float nx, float ny, uint32_t objectFlags)
    {
        x = nx;
        y = ny;
        MarkBoxDirty(objectFlags);
    }
    // Sets or clears kInstVisible; every change of the flag goes through here (or is followed by
    // UpdateDrawCount) so that Instance_DrawableCount() stays right.
    void SetVisible(bool on)
    {
        if (((instFlags & kInstVisible) != 0) == on) return;
        instFlags ^= kInstVisible;
        UpdateDrawCount();
    }
    // Counts the instance in Instance_DrawableCount() or not, from its visibility and object now:
    // called after either changes.
    void UpdateDrawCount();
    // The image setters: a change of scale or angle makes the box stale; each keeps the plain-draw
    // flag (no scale, rotation, tint or transparency) up to date.
    // Moves the instance to a position of its sprite's own sequence: the sequence's loop mode
    // wraps or finishes it, image_index follows the frames track, and a finished sequence raises
    // animation end. setByGame: the game set image_index itself (no messages).
    void SetSequencePosition(float position, bool setByGame);
    // The image step of the update pass (defined by the runner's passes): image_index advances by
    // image_speed (times the sprite's speed when it has a sprite) and wraps over the sprite's frame
    // count, firing animation end (7, 7) on a wrap.
    void StepAnimation();
    void SetImageXScale(float v);
    void SetImageYScale(float v);
    void SetImageAngle(float v);
    // A different mask makes the box stale.
    void SetMaskIndex(int32_t v);
    void SetImageBlend(uint32_t v);
    void SetImageAlpha(float v);
    void UpdatePlainDrawFlag();
    // The collision tests (defined by the collision module). PrepareForCollision brings the box up
    // to date, as the bbox getters and every test need it; each test starts with it.
    void PrepareForCollision();
    // Recomputes the box from the mask (or sprite), publishes it to bbox_* and brings the
    // collision-tree entry up to date.
    void Compute_BoundingBox();
    // The skeleton state the instance collides by: the mask's (GetMaskSkeleton) with a mask, else
    // its own state when its sprite collides by its skeleton; null otherwise. `maskSprite` is the
    // sprite of mask_index, or of sprite_index without a mask.
    CSkeletonInstance* CollisionSkeleton(const CSprite* maskSprite);
    // The state an instance collides by when its mask sprite (mask_index) collides by its skeleton:
    // maskSkeleton kept in step with that sprite's skeleton data (a state of other data is dropped,
    // a missing one made; either change marks the box stale). Null, dropping any old state, for
    // other masks. Defined by the skeleton module.
    CSkeletonInstance* GetMaskSkeleton(const CSprite* mask);
    bool Collision_Point(float px, float py, bool precise);
    bool Collision_Rectangle(float x1, float y1, float x2, float y2, bool precise);
    bool Collision_Ellipse(float x1, float y1, float x2, float y2, bool precise);
    bool Collision_Line(float x1, float y1, float x2, float y2, bool precise);
    void SetSpeed(float v);
    void SetDirection(float v);
    void SetHSpeed(float v);
    void SetVSpeed(float v);
    void SetFriction(float v)
    {
        friction = v;
        Instance_NoteMotion();
    }
    void SetGravity(float v)
    {
        gravity = v;
        Instance_NoteMotion();
    }
    void AddMotion(float dir, float spd);
    void ApplyFrictionGravity();
    void DeriveComponents();
    void DeriveSpeedDirection();
    // hspeed and vspeed set to (h, v) with the direction and speed derived from them, then the speed
    // set to spd: the state and marks that DeriveSpeedDirection followed by SetSpeed leave.
    void SetMotionThenSpeed(float h, float v, float spd);

    void StartPath(int32_t path, float spd, float scale, float orientation, bool relative, int32_t endAction);
    bool AdvancePath();
    InstancePathTimeline* PathTimeline();
    void SetPathIndex(int32_t v);
    void SetPathPosition(float v);
    void SetPathPositionPrevious(float v);
    void SetPathSpeed(float v);
    void SetPathScale(float v);
    void SetPathOrientation(float v);
    void SetPathEndAction(int32_t v);
    void SetPathStartX(float v);
    void SetPathStartY(float v);
    void SetTimelineIndex(int32_t v);
    void SetTimelineStepPosition(float v);
    void SetTimelinePosition(float v);
    void SetTimelineSpeed(float v);
    int32_t GetPathIndex() const { return pathTimeline ? pathTimeline->path_index : -1; }

    int32_t GetAlarm(int32_t i) const;
    void SetAlarm(int32_t i, int32_t v);

    void SetSpriteIndex(int32_t index);
    // Whether self is an instance; otherwise reports "<builtin>() must be called in an instance
    // context" (the built-ins that work on the calling instance's state check this first).
    static bool CheckInstanceContext(const CInstance* self, const char* builtin);
    float GetImageNumber() const;
    float GetImageIndex();
    CSkeletonInstance* GetSkeletonInstance();
    float GetDepth() const { return depth; }

    void CreatePhysicsBody(CRoom* room);
    void RecreatePhysicsBody(CRoom* room);

    void WriteToBuffer(IBuffer* buffer);
    bool ReadFromBuffer(IBuffer* buffer, bool addToObjectList);
    void CopyFrom(CInstance* source, bool addToObjectList);

    // Collision-tree bookkeeping (the trees themselves live in the collision module).
    // The box is out of date after a change of position, sprite, mask, scale or angle: only marked
    // here; it is recomputed when something reads it (bbox_*, a collision query or pass, drawing).
    // Every writer of those fields (setters and the compiled code's typed access) calls this.
    void MarkBoxDirty() { MarkBoxDirty(object ? object->flags : 0); }
    // The same for a caller that has its object's flags at hand (0 without an object).
    void MarkBoxDirty(uint32_t objectFlags)
    {
        instFlags |= kInstBBoxStale;
        const InstanceServices& s = g_InstanceServices;
        if ((objectFlags & s.collisionWatchObjectFlags) | (instFlags & s.collisionWatchInstanceFlags)) [[unlikely]]
            CollisionMarkDirty();
    }
    void CollisionMarkDirty()
    {
        if (g_InstanceServices.collisionMarkDirty) g_InstanceServices.collisionMarkDirty(this);
    }
    void CollisionRemove();
    void CollisionRefresh() { CollisionMarkDirty(); }
    // Gives the collider back to the collision module (out of the world, its memory freed) for an
    // instance that has left its room for good but may wait a while for the collector: the
    // instances that replace it (a load, the next room) take the freed blocks instead of fresh
    // memory. A later query or rebuild that needs a collider for it makes a new one.
    void ForgetCollider()
    {
        if (collider && g_InstanceServices.collisionForget) g_InstanceServices.collisionForget(this);
    }

    void AddToIdMap();
    void RemoveFromIdMap();

    // What the certificate of the list holding the instance (InstanceOwnList.h) hears of: a change
    // of the instance's object or a box of its block released.
    void TouchOwnList()
    {
        if (ownList) ownList->Touch();
    }

    // The own box of a variable of the layout, null when not in the block (then look in the map).
    RValue* InlineBox(int32_t slot) const
    {
        const CVarLayout* l = varLayout;
        if (!l) return nullptr;
        int32_t i = l->Find(slot);
        return (i >= 0 && ((inlinePresent >> i) & 1)) ? &inlineBoxes[i] : nullptr;
    }

protected:
    RValue* NewOwnBox(int32_t slot) override;
    bool ReleaseOwnBox(RValue* box) override;

private:
    void DerivePolar();
    // Takes every box of the block out of the map, releasing their values (the instance is going).
    void DropInlineBoxes();
    void ApplySolid(CObject* obj);
    void DestroyPhysics();
};

// The update's first-walk work for one instance (Run_Update): its previous position saved and its
// image stepped. The first walk does it for every instance of the room before anything else of the
// update runs.
inline void Instance_FirstWalkStep(CInstance* i)
{
    i->xprevious = i->x;
    i->yprevious = i->y;
    // Without a sprite the image index just moves by the image speed.
    if (i->sprite_index < 0) i->image_index += i->image_speed;
    else i->StepAnimation();
}

// What the folded image step (Instance_FirstWalkStepFolded) needs of one sprite index, taken when the
// fold is decided (Run_PrepareFirstWalkImages): whether a sprite is there, the step it adds per unit
// of image_speed at this frame's rate (its playback speed per game frame, or per second over the game
// speed) and whether it adds one (a per-second speed at no game speed adds none), and its frame
// count as a float (wrapping only with frames).
struct FirstWalkImage {
    float rate = 0;
    float frames = 0;
    bool sprite = false;
    bool moves = false;
    bool wraps = false;
};
// One entry for every slot of the sprite table while the first walk is folded.
struct FirstWalkImages {
    const FirstWalkImage* table = nullptr;
    uint32_t count = 0;
};
extern FirstWalkImages g_FirstWalkImages;

// Instance_FirstWalkStep for the folded pass, with no call: the sprite's facts come from the table
// (`images`, g_FirstWalkImages or a copy of it the pass keeps while the fold lasts),
// and the float arithmetic is CInstance::StepAnimation's, step for step, so the results match to the
// bit. While folded no sprite has a sequence of its own and nothing listens to animation end, so a
// wrap raises no event; the table covers every slot, and an index outside it names no sprite (no
// sprite is made before the fold ends).
inline void Instance_FirstWalkStepFolded(CInstance* i, const FirstWalkImages& images = g_FirstWalkImages)
{
    // x and y go to xprevious and yprevious as one 8-byte word through an integer register: left
    // to itself the compiler makes it a vector load and store, and then takes the two floats the
    // step reads next back out of the vector, which costs more than loading them again. (Each pair
    // is declared side by side, x before y.)
    uint64_t pair;
    __builtin_memcpy(&pair, &i->x, sizeof pair);
    asm("" : "+r"(pair));
    __builtin_memcpy(&i->xprevious, &pair, sizeof pair);
    const uint32_t k = uint32_t(i->sprite_index);
    if (k >= images.count || !images.table[k].sprite) {
        i->image_index += i->image_speed;
        return;
    }
    const FirstWalkImage& s = images.table[k];
    if (s.moves) i->image_index += s.rate * i->image_speed;
    if (!s.wraps) return;
    if (i->image_index >= s.frames) {
        i->image_index -= s.frames;
        i->pendingImageAdvance += s.frames;
    } else if (i->image_index < 0) {
        i->image_index += s.frames;
        i->pendingImageAdvance -= s.frames;
    }
}

// The first walk folded into the step pass (Run_Update decides it for each frame, only when nothing
// can run before the step pass and no image step can run an event): while set, each instance gets
// its first-walk work from the step pass just before its own step, and the instances the pass has
// not reached yet are still without it. Only a compiled step that runs on its tested accesses alone
// (it reads and writes its self, calls nothing) may run while it is set; anything else calls
// Instance_FirstWalkCatchUp first, with the instance the pass is at (whose work is done; null before
// the pass reached any of the current object's list), which gives every instance not reached its
// work and clears the flag.
extern bool g_FirstWalkFolded;
extern void (*g_FirstWalkCatchUp)(const CInstance* reached);
inline void Instance_FirstWalkCatchUp(const CInstance* reached)
{
    if (g_FirstWalkFolded) [[unlikely]] g_FirstWalkCatchUp(reached);
}

// Instances are handed out in chunks of a whole number of 128-byte pairs of cache lines (a pair the
// hardware fetches together), the instance kInstanceChunkOffset bytes into its chunk, and a page's
// chunks start where the update's walk line (see the field order) starts a pair: the own-list link
// with the variable block's first boxes completes that pair, so a step over a certified list reads
// one pair an instance; the line that ends the base object and starts the instance, which only
// the self tests of an uncertified step read, ends the pair before. The chunk's size (the
// instance's and the offset, rounded up to 128) is also the distance between instances made one
// after another.
constexpr std::size_t kInstanceChunkAlign = 128;
constexpr std::size_t kInstanceChunkOffset = 16;
constexpr std::size_t kInstanceChunkBytes =
    (sizeof(CInstance) + kInstanceChunkOffset + kInstanceChunkAlign - 1) & ~(kInstanceChunkAlign - 1);

// Moves a walk on from `i` to the link it read from i (`link`, null at the end): i becomes `link`;
// false at the list's end. A walk whose step is a few instructions waits on each link's load before
// it can read the next instance, even with that instance's memory fetched ahead. Instances made one
// after another lie one chunk apart and lists keep them in that order, so the next is most often i's
// neighbour: the neighbour's address is made from i's alone and only compared with the link, and
// while the compare keeps coming out equal the processor runs ahead on the neighbour without waiting
// for the load (the branch's guess stands in for it). A link elsewhere costs the branch, and is
// taken as read. The end can only come on that way (a neighbour is never null), so a walk written as
//   if (i) do { link = i->next; ... } while (Instance_FollowLink(i, link));
// tests for it there alone.
inline bool Instance_FollowLink(CInstance*& i, CInstance* link)
{
    uintptr_t neighbour = reinterpret_cast<uintptr_t>(i) + kInstanceChunkBytes;
    if (reinterpret_cast<uintptr_t>(link) != neighbour) [[unlikely]] {
        i = link;
        return link != nullptr;
    }
    // The compiler knows the neighbour equals the link here and would hand on the loaded link; the
    // empty statement hides that, so the neighbour handed on is the one made from i.
    uintptr_t from = reinterpret_cast<uintptr_t>(i);
    asm("" : "+r"(from));
    i = reinterpret_cast<CInstance*>(from + kInstanceChunkBytes);
    return true;
}

// A saved game's load reads its instances (CInstance::ReadFromBuffer) between these two, which
// nest: equal texts of the instances' variables then share one record instead of one each.
void Instance_BeginSavedRead();
void Instance_EndSavedRead();
// One saved value (ValueSave.h's format) into *box at the cursor over a buffer read in place
// (ByteCursor.h), as the instance records' variables are read: a number or a text straight into
// the box (a text sharing its record as above), any other kind through the value reader. False
// when the value is cut short or malformed.
struct ByteCursor;
bool Instance_ReadSavedValue(ByteCursor& cursor, IBuffer* buffer, RValue* box);

// The depth of any script object: an instance's own, else the runner's default depth.
float Instance_GetDepth(KZObjectBase* object);
// The image index of any script object (0 for non-instances).
float Instance_GetImageIndex(KZObjectBase* object);

// ---- instance-id map ----
using InstanceIdMapType = CHashMap<int32_t, CInstance*, CHashIntTraits<int32_t>>;
InstanceIdMapType& InstanceIdMap();
CInstance* Instance_FindById(int32_t id);
// Deletes every instance of the id map and empties it (shutdown).
void DeleteAllInstances();

// ---- global pending lists, flushed between event passes ----
struct InstanceList {
    CInstance** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    bool Contains(const CInstance* i) const;
    void AddOnce(CInstance* i);
    // Adds without looking for it first (the caller knows it is not there).
    void Append(CInstance* i);
    // Removes every occurrence, keeping order.
    void RemoveAll(const CInstance* i);
    // Forgets the items and keeps the storage.
    void Reset();
    // Forgets the items and frees the storage.
    void Clear();
};
InstanceList& ActiveLists_Activation();
InstanceList& ActiveLists_ObjectChange();
// Read it only: queue through ActiveLists_QueueDepthChange, which keeps kInstQueuedDepthChange true.
InstanceList& ActiveLists_DepthChange();
InstanceList& ActiveLists_LayerChange();
// Queues an instance whose depth changed, once until the list is settled. kInstQueuedDepthChange
// marks an instance on the list: whatever takes it off (settling, ActiveLists_RemoveInstance,
// ActiveLists_ClearDepthChanges) clears the flag, or a later change would never be queued.
void ActiveLists_QueueDepthChange(CInstance* instance);
// Empties the depth-change list without settling it (keeps its storage).
void ActiveLists_ClearDepthChanges();
// Allocates the pending lists (room for 32 each) and clears the flags.
void ActiveLists_Init();
void ActiveLists_Free();
// Removes the instance from the activation and depth-change lists (clearing its queued flag).
void ActiveLists_RemoveInstance(CInstance* instance);
// The two instance-lists-changed flags the flush reads.
extern bool g_InstanceListsChanged;
extern bool g_InstanceListsChangedDraw;

// ---- globals of the runner an instance reads ----
// The event-pass counter stamped on new instances.
extern int64_t g_EventPassCounter;
// The number of instance-variable slots of the game data (no slot array is made).
extern int32_t g_InstanceVariableCount;
// The runner's default depth for script objects that are not instances.
extern float g_DefaultDepth;
// Counts of collision-tree events, for the room flush (the trees are built elsewhere).
struct CollisionTreeCounters {
    int32_t deletes = 0;
    int32_t rebuilds = 0;
    int32_t leafRemovals = 0;
};
extern CollisionTreeCounters g_CollisionTreeCounters;
void Collision_DeleteTrees();
void Collision_RebuildTrees(bool resetTracking);
// Frees the shared "[[Instance]]" prototype reference (it is a permanent root of the collector).
void Instance_ResetPrototype();
