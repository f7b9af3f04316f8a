// Game objects: the classes of a game's instances, with their event maps, parent links and
// instance lists, loaded from the OBJT chunk into one object table keyed by object index.
//
// After loading, every object's event map holds its own events plus those inherited from its
// ancestors (nearest ancestor wins; own events are never replaced), and a collision event against
// object X also answers collisions with every descendant of X unless the object already has its own
// event for that descendant. Inherited entries share the ancestor's `CEvent` record: only the map of
// the object that owns a record (its `owner`) frees it.
//
// All operations run on the main thread.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/gc/CHashMap.h"
#include "runner/instance/InstanceOwnList.h"
#include "runner/object/ObjectInstanceNodes.h"

class CInstance;
struct CChunk;

// One event of an object. `code` is the index of the event's code record (-1: no code) until code
// records exist; `owner` is the index of the object whose map owns (and frees) the record.
struct CEvent {
    int32_t code = -1;
    int32_t owner = -1;

    // Reads an event record at `recordAt` (0: an event without code): its word at 4 is the action
    // record's offset (0: none), whose word at 32 is the code index. False when a word lies outside
    // the data file.
    bool LoadFromData(uint32_t recordAt);
    // Runs the event's code for self and other with argument_relative off (nothing without code);
    // the run belongs to the event dispatch, which owns the code records.
    void Execute(CInstance* self, CInstance* other) const;
};

// Event types (the high half of an event key).
enum EEventType : int32_t {
    ev_create = 0, ev_destroy = 1, ev_alarm = 2, ev_step = 3, ev_collision = 4, ev_keyboard = 5, ev_mouse = 6,
    ev_other = 7, ev_draw = 8, ev_keypress = 9, ev_keyrelease = 10, ev_cleanup = 12, ev_gesture = 13,
    ev_precreate = 14,
};

// The key of an event: type << 32 | subtype, the subtype widened with its sign.
inline uint64_t Event_Key(int32_t type, int32_t subtype) {
    return ((uint64_t)(uint32_t)type << 32) | (uint64_t)(int64_t)subtype;
}

struct CHashU64Traits {
    static uint32_t Hash(uint64_t k) { return Hash_Int64Key(k); }
    static bool Equal(uint64_t a, uint64_t b) { return a == b; }
};

class CObject;
struct CVarLayout;
using CEventMap = CHashMap<uint64_t, CEvent*, CHashU64Traits>;
using CChildMap = CHashMap<int32_t, CObject*, CHashIntTraits<int32_t>>;

// Object flags.
constexpr uint32_t kObjectSolid = 0x1;
constexpr uint32_t kObjectVisible = 0x2;
constexpr uint32_t kObjectPersistent = 0x4;
constexpr uint32_t kObjectCollides = 0x8;
constexpr uint32_t kObjectMayEnterTree = 0x10;
constexpr uint32_t kObjectCollisionTracked = 0x20;
constexpr uint32_t kObjectCollisionsSpread = 0x40;
constexpr uint32_t kObjectManaged = 0x80;

class CObject {
public:
    explicit CObject(int32_t index);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Clears the object and fills it from the OBJT entry at file offset `entry` (format `version`).
    // False, leaving the object cleared, when any part of the entry lies outside the data file.
    bool LoadFromChunk(uint32_t entry, int version);
    // Back to the fresh state: name freed, lists emptied, events freed (own records only) and the
    // map emptied at its capacity. The children map stays.
    void Clear();

    CEvent* FindEvent(int32_t type, int32_t subtype) const;
    bool HasEvent(int32_t type, int32_t subtype) const { return FindEvent(type, subtype) != nullptr; }
    // HasEvent(ev_draw, 0), which every draw pass asks of every instance, kept between calls. The
    // map's changes made here drop the kept answer, and so does any change of the map's entry count;
    // code that changes `events` in another way calls ForgetDrawEvent.
    bool HasDrawEvent() const {
        if (m_drawEventCount != events.count) NoteDrawEvent();
        return m_hasDrawEvent;
    }
    void ForgetDrawEvent() { m_drawEventCount = -1; }
    void SetName(const char* text);
    void TakeName(char* text);
    // Whether the name marks the runner's internal object (Object_IsInternal). Asked by every
    // instance's draw bookkeeping, so the answer is kept with the name it was read from: SetName,
    // TakeName and Clear drop it, and a name replaced in another way no longer matches it.
    bool IsInternal() const
    {
        if (m_internalKnown && m_internalOf == name) return m_internal;
        return NoteInternal();
    }
    void SetCollisionTracked();
    void InheritEvents();
    void SpreadCollisionEvents();
    void AddCollisionEventsForChildren(CEvent* event, CChildMap& children, int depth);

    // Appends the event records this object owns (possibly several times each).
    void CollectOwnEvents(std::vector<CEvent*>& out);

    static void AddInstance(CObject* object, CInstance* instance);
    static void RemoveInstance(CObject* object, CInstance* instance);

    char* name = nullptr;
    CObject* parent = nullptr;
    CChildMap children{4};
    CEventMap events{8};
    float* physicsVertices = nullptr;  // vertexCount (x, y) pairs
    bool usesPhysics = false, sensor = false, awake = true, kinematic = false;
    int32_t collisionShape = 0, collisionGroup = 0;
    float density = 0.5f, restitution = 0.1f, linearDamping = 0.1f, angularDamping = 0.1f, friction = 0.2f;
    int32_t vertexCount = 0;
    // Its own instances (not those of its children), linked through the instances.
    CObjectInstanceList ownInstances;
    // Its instances and its descendants' (ObjectInstanceNodes.h).
    CInstanceNodeList allInstances;
    uint32_t flags = kObjectVisible | kObjectMayEnterTree;
    int32_t spriteIndex = -1;
    int32_t depth = 0;
    int32_t parentIndex = -1;
    int32_t maskIndex = -1;
    int32_t index;
    // Where its instances keep their variables (runner/instance/VarLayout.h); made on first use,
    // owned by the layout registry (it outlives the object).
    CVarLayout* varLayout = nullptr;

private:
    void FreeEvents();
    void NoteDrawEvent() const;
    bool NoteInternal() const;

    mutable const char* m_internalOf = nullptr;  // the name m_internal was read from
    mutable bool m_internalKnown = false;
    mutable bool m_internal = false;

    mutable int32_t m_drawEventCount = -1;  // the map's entry count when m_hasDrawEvent was taken
    mutable bool m_hasDrawEvent = false;
};

// ---- The object table ----

void Object_CreateTable();
// The OBJT chunk loader: count N, then N entry offsets (0 for an absent object).
bool Object_Load(const CChunk& chunk);
void Object_LinkAll();
CObject* Object_Find(int32_t index);
bool Object_Exists(int32_t index);
const char* Object_GetName(int32_t index);
int32_t Object_FindByName(const char* name);
bool Object_IsDescendantOf(const CObject* object, int32_t ancestor);
void Object_GetIds(std::vector<int32_t>& ids);
bool Object_Prepare();
void Object_ClearInstanceLists();
void Object_FreeAll();
// The number of OBJT entries plus the internal object, and the internal object's index.
int32_t Object_GetCount();
int32_t Object_GetInternalIndex();
// Whether the object is the runner's internal one (its instances are hosts that run scripts for the
// runner; they are never listed in a room or on a layer).
bool Object_IsInternal(const CObject* object);
bool Object_AnyManaged();
// Calls `f(CObject*)` for every object in table order (buckets 0..511, each from head to tail).
template <class F> void Object_ForEach(F&& f);

// ---- Table internals for the iteration template ----
struct CObjectNode {
    CObjectNode* previous;
    CObjectNode* next;
    int32_t key;
    CObject* object;
};
struct CObjectBucket {
    CObjectNode* head;
    CObjectNode* tail;
};
constexpr int kObjectBuckets = 512;
CObjectBucket* Object_GetBuckets();

template <class F> void Object_ForEach(F&& f) {
    CObjectBucket* buckets = Object_GetBuckets();
    if (!buckets) return;
    for (int b = 0; b < kObjectBuckets; ++b)
        for (CObjectNode* n = buckets[b].head; n; n = n->next) f(n->object);
}
