// Script objects and their variable maps.
//
// KZObjectBase is the base of every object the collector owns: structs, methods, array holders,
// weak references, object containers, instances and runner-backed objects. A variable is named by
// its slot number (VariableNames.h) and lives in a 16-byte value box that keeps its address for the
// variable's whole life in the map, so compiled code may cache the pointer. Boxes come from the
// VarPool; the map (SlotMap) maps slot -> box pointer with Robin-Hood probing.
//
// Threading: objects, maps and the fast free box list belong to the main thread. The collector's
// thread only frees objects that are already unreachable and unregistered (FreeDeferred) and sends
// boxes back through the deferred-free list.
#pragma once
#include "runner/gc/CHashMap.h"
#include "runner/gc/PointerStack.h"
#include "runner/value/RValue.h"
#include <atomic>
#include <cstdint>

class KZObjectBase;
class CWeakRef;
void VarPool_ReleaseBox(RValue* box);
struct GCDeferredFreeList;

// Object flags.
constexpr uint32_t kObjFlagExtensible = 0x1;
constexpr uint32_t kObjFlagDisposed = 0x2;   // dispose method called; cleared when marked again
constexpr uint32_t kObjFlagQueued = 0x10;    // on the mark queue
constexpr uint32_t kObjFlagRemembered = 0x20; // member of at least one remembered set
constexpr uint32_t kObjFlagDisposable = 0x40; // has a dispose variable (in the collector's set)
// Set on a plain struct whose members and slot array hold no reference, by the marker when its walk
// finds none and by a literal built of plain values; every store of a reference into an object
// clears it (the write barrier), so marking skips the member walk only while it holds.
constexpr uint32_t kObjFlagNoRefs = 0x80;
// The value kinds the marker follows (bit k for kind k): arrays, objects and accessors.
constexpr uint32_t kTracedValueKinds = (1u << VALUE_ARRAY) | (1u << VALUE_OBJECT) | (1u << VALUE_ACCESSOR);
// Bit 8 + g: member of generation g's remembered set (g = 0..4), so that a write barrier that finds
// the container already remembered there skips the set.
constexpr uint32_t kObjFlagRememberedGen0 = 0x100;
constexpr uint32_t kObjFlagRememberedGens = 0x1F00;

// Member flags kept in the flags word of a stored value.
constexpr uint32_t kMemberEnumerable = 0x1;
constexpr uint32_t kMemberConfigurable = 0x2;
constexpr uint32_t kMemberWritable = 0x4;

enum ObjectKind : int32_t {
    OBJECT_KIND_STRUCT = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,
    OBJECT_KIND_METHOD = 3,
    OBJECT_KIND_PROPERTY = 4,
    OBJECT_KIND_ARRAY_HOLDER = 5,
    OBJECT_KIND_WEAKREF = 6,
    OBJECT_KIND_CONTAINER = 7,
    // The sequence family (runner/sequence/).
    OBJECT_KIND_SEQUENCE = 8,
    OBJECT_KIND_SEQUENCE_INSTANCE = 9,
    OBJECT_KIND_SEQUENCE_TRACK = 10,
    OBJECT_KIND_ANIMCURVE = 11,
    OBJECT_KIND_ANIMCURVE_CHANNEL = 12,
    OBJECT_KIND_ANIMCURVE_POINT = 13,
    OBJECT_KIND_KEYFRAME_STORE = 14,
    OBJECT_KIND_KEYFRAME = 15,
    OBJECT_KIND_TRACK_KEY = 16,
    OBJECT_KIND_TRACK_EVAL_NODE = 18,
    // Layer effects (runner/effect/).
    OBJECT_KIND_FILTER_HOST = 21,
    OBJECT_KIND_EFFECT_INSTANCE = 22,
    // The audio structs (runner/sound/AudioBuses.h).
    OBJECT_KIND_AUDIO_BUS = 26,
    OBJECT_KIND_AUDIO_EFFECT = 27,
    OBJECT_KIND_PROTOTYPE = 29,
    OBJECT_KIND_COUNT = 30,
};

// Variable map: slot -> box. The hash of slot s is (s + 1) & 0x7FFFFFFF (0 remapped, see CHashMap.h).
struct SlotMapTraits {
    static uint32_t Hash(int32_t s) { uint32_t h = (uint32_t(s) + 1u) & 0x7FFFFFFFu; return h ? h : 1u; }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};
using SlotMap = CHashMap<int32_t, RValue*, SlotMapTraits>;

// Where the members of a struct literal lie in an empty map: from an empty table of one capacity,
// Robin-Hood insertion of the same keys in the same order always ends in the same layout, so a
// literal made again writes each member's entry straight to its place (index, with its hash)
// instead of hashing and probing its key. capacity 0: no layout known for the key list yet.
constexpr int32_t kLiteralLayoutMembers = 8;
struct LiteralLayout {
    int32_t count = -1;
    int32_t capacity = 0;
    int32_t slots[kLiteralLayoutMembers] = {};
    int32_t index[kLiteralLayoutMembers] = {};
    uint32_t hash[kLiteralLayoutMembers] = {};
};

using ObjectGetHook = void (*)(KZObjectBase* object, RValue* out, const char* name);
using ObjectHasHook = void (*)(KZObjectBase* object, RValue* out, const char* name, int32_t flags);
using ObjectPutHook = void (*)(KZObjectBase* object, const char* name, RValue* value, int32_t flags);

class CInstanceBase {
public:
    virtual ~CInstanceBase() {}
    virtual RValue* GetVarRef(int32_t slot) = 0;
    virtual RValue* GetOwnVarRef(int32_t slot) = 0;
};

// Field order: the reserved words and the hook fields fill the first cache line; the second holds
// what every variable access tests (the map, the prototype the look-up walks on to, and the kind
// and the slot array, last, so that they lie next to an instance's first fields) with the
// collector's bookkeeping. Marking a plain struct reads the second line only.
class KZObjectBase : public CInstanceBase {
public:
    // Unused (the free pools are stacks of pointers, KZObjectBase_PoolPush): it keeps the fields
    // after it on the lines the order above gives.
    void* reserved_[2] = {};
    CWeakRef** weakRefs = nullptr;
    const char* className = nullptr;
    ObjectGetHook getHook = nullptr;
    ObjectHasHook hasHook = nullptr;
    ObjectPutHook putHook = nullptr;
    SlotMap* varMap = nullptr;
    KZObjectBase* prototype = nullptr;
    uint32_t weakRefCount = 0;
    int32_t numSlots = 0;
    uint32_t flags = kObjFlagExtensible;
    int32_t slotCapacity = 0;
    uint32_t markEpoch = 0;
    int32_t generation = 0;
    int32_t gcSlot = -1;
    uint32_t defaultKind = VALUE_UNSET;
    RValue* slots = nullptr;
    int32_t objectKind = OBJECT_KIND_STRUCT;

    // A method (a function value bound to its self).
    bool IsFunction() const { return objectKind == OBJECT_KIND_METHOD; }

    // Does not register with the collector; subclass constructors and KZObjectBase_Alloc do.
    KZObjectBase(int32_t numSlots, uint32_t defaultKind);
    ~KZObjectBase() override;

    RValue* GetVarRef(int32_t slot) override;
    RValue* GetOwnVarRef(int32_t slot) override;
    virtual bool Mark(uint32_t* markBits, int32_t bitCount);
    virtual bool MarkSelf(uint32_t* markBits, int32_t bitCount);
    virtual bool MarkChildren(uint32_t* markBits, int32_t bitCount);
    virtual void Free(bool recycleMap);
    virtual void FreeDeferred(bool recycleMap, GCDeferredFreeList* list);
    virtual void PreFree();
    virtual RValue* FindDisposeMethod();
    // Debug verification: calls fn for every object this one keeps alive (what Mark would queue).
    virtual void ForEachReference(void (*fn)(KZObjectBase* child, void* ctx), void* ctx);

    RValue* GetOrAddVarRef(int32_t slot);
    RValue* FindMapVar(int32_t slot);
    // Sizes an empty variable map so that count members go in without the map growing (a builder
    // that knows how many members it adds calls it first). No effect on an object with a slot
    // array or with members already.
    void ReserveMembers(int32_t count)
    {
        // An empty map of the smallest size holds up to 5 members without growing: a pooled
        // struct's recycled map serves a small literal as it is.
        if (varMap && count <= 5 && !slots && varMap->count == 0 && varMap->capacity >= 8) return;
        ReserveMembersSlow(count);
    }
    void ReserveMembersSlow(int32_t count);
    // Adds the members of a literal to a struct being built: slot memberSlots[i] receives a copy of
    // *values[i] (undefined for a null value) with memberFlags, in order (a slot named twice keeps
    // its last value). The caller reserves the members first and sets up the write container when
    // a value is a reference.
    void AddLiteralMembers(const int32_t* memberSlots, const RValue* const* values, int32_t count, uint32_t memberFlags);
    // The same for a key list its caller keeps the layout of: layout.slots[0..count) are the member
    // slots (count at most kLiteralLayoutMembers) and member i's value is pairs[2 * i + 1] (the
    // literal's name, value, ... list). A literal that cannot take the layout goes in the general
    // way, which lays layout out anew when it can.
    void AddLiteralPairs(LiteralLayout& layout, const RValue* pairs, int32_t count, uint32_t memberFlags);
    // Takes a box out of use after it left the map (its value already released): a box of the
    // object's own block stays with the object and reads as absent, any other goes back to the pool.
    void ReleaseMapBox(RValue* box)
    {
        if (objectKind != OBJECT_KIND_INSTANCE || !ReleaseOwnBox(box)) VarPool_ReleaseBox(box);
    }
    void AddWeakRef(CWeakRef* weakRef);
    bool IsExtensible() const { return (flags & kObjFlagExtensible) != 0; }

    // The add-variable family: each returns the box, or null (changing nothing) when the object is
    // not extensible. memberFlags is stored in the box's flags word.
    RValue* AddSlotValue(int32_t slot, const RValue* value, uint32_t memberFlags);
    RValue* AddSlotInt(int32_t slot, int32_t value, uint32_t memberFlags);
    RValue* AddSlotReal(int32_t slot, double value, uint32_t memberFlags);
    RValue* AddSlotString(int32_t slot, const char* value, uint32_t memberFlags);
    RValue* AddSlotBool(int32_t slot, int32_t value, uint32_t memberFlags);
    RValue* AddSlotRef(int32_t slot, int64_t value, uint32_t memberFlags);
    RValue* AddValue(const char* name, const RValue* value, uint32_t memberFlags);
    RValue* AddInt(const char* name, int32_t value, uint32_t memberFlags);
    RValue* AddReal(const char* name, double value, uint32_t memberFlags);
    RValue* AddString(const char* name, const char* value, uint32_t memberFlags);
    RValue* AddObject(const char* name, KZObjectBase* value, uint32_t memberFlags);
    RValue* AddPointer(const char* name, void* value, uint32_t memberFlags);
    RValue* AddInt64(const char* name, int64_t value, uint32_t memberFlags);
    RValue* AddBool(const char* name, int32_t value, uint32_t memberFlags);
    RValue* AddRef(const char* name, int64_t value, uint32_t memberFlags);

    // Accessor description for InitNativeClass: a property named name read and written through
    // built-in-signature routines.
    struct NativeAccessor {
        const char* name;
        void* getter;
        void* setter;
    };
    void InitNativeClass(KZObjectBase** prototypeCache, const char* className, const char* prototypeName,
                         const NativeAccessor* accessors, int32_t count);

    // Releases members: the slot array, then every map box (to the fast free list, or through the
    // deferred list when one is given); with recycleMap a map of capacity <= 8 stays attached, empty.
    void FreeMembers(bool recycleMap, GCDeferredFreeList* list);

protected:
    // Box for slot, creating it in this object's own map. Never null.
    RValue* MapBox(int32_t slot);
    // Instances keep the boxes of their object's known variables in a block of their own: the box
    // for a new variable (to be inserted in the map), and whether a box that left the map was one of
    // those (it is then kept, marked absent). Asked only of instances.
    virtual RValue* NewOwnBox(int32_t slot);
    virtual bool ReleaseOwnBox(RValue* box);
    RValue* PrepareBox(RValue* box, uint32_t memberFlags);
    [[gnu::noinline]] void AddLiteralMembersSlow(const int32_t* memberSlots, const RValue* const* values, int32_t count,
                                                 uint32_t memberFlags, SlotMap* map, LiteralLayout* layout);
    // The empty map of its own a plain struct's literal may be laid out in, or null.
    SlotMap* LiteralMap(int32_t count) const;
};

// Moves on whenever a box may stop being where a reader found a live object's variable: a box
// going back to the pool (its variable removed, its object freed), a slot array freed with its
// object's members, the global object replaced or dropped. A reader that keeps a box across work
// it cannot see into (the interpreter's kept global boxes across its out-of-line steps) keeps the
// value it read with the box and finds the box still good while the value is the same. Main
// thread only (the collector's thread frees only objects nothing reaches, whose boxes no reader
// keeps).
extern std::atomic<uint32_t> g_ObjectBoxEpoch;
inline void Object_NoteBoxesMoved()
{
    g_ObjectBoxEpoch.store(g_ObjectBoxEpoch.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Pooled allocator (structs and the other kinds that are recycled through per-kind pools).
KZObjectBase* KZObjectBase_Alloc(int32_t numSlots, uint32_t defaultKind, int32_t objectKind, bool withSlotArray);
// What a runtime gives each plain struct it makes: its prototype, class name and get hook.
struct StructIdentity {
    KZObjectBase* prototype;
    const char* className;
    ObjectGetHook getHook;
};
// A plain struct (kind 0, default kind unset, no slot array) with a literal's members, as
// KZObjectBase_Alloc, ReserveMembers(count) and AddLiteralPairs(layout, pairs, count, memberFlags)
// make it, given the identity afterwards (the prototype through the write barrier), in one. The
// caller sets up the write container when a value is an array or a struct.
KZObjectBase* KZObjectBase_AllocLiteral(int32_t numSlots, LiteralLayout& layout, const RValue* pairs, int32_t count,
                                        uint32_t memberFlags, const StructIdentity& identity);
// The object's own GetOwnVarRef (its class's override): the member's box in its own storage, made
// when missing.
RValue* KZObjectBase_CallGetOwnVarRef(KZObjectBase* object, int32_t slot);
RValue* KZObjectBase_GetVarRefByName(KZObjectBase* object, const char* name);
RValue* KZObjectBase_FindVarByName(KZObjectBase* object, const char* name);
bool KZObjectBase_HasVariable(KZObjectBase* object, const char* name);
void KZObjectBase_CopyMapVariables(KZObjectBase* destination, KZObjectBase* source, bool merge);
void KZObjectBase_FreePools();
// Takes an emptied variable map out of use on the main thread: into its map cache when of a cached
// size (8, 16, 32, 64 entries), else deleted.
void KZObjectBase_RecycleMap(SlotMap* map);
// The per-kind free pools are stacks of object pointers: the top is the pool's head, the object
// the next allocation of that kind takes. Push puts one object on top; PushMany puts objects[0..n)
// on in order, so objects[n - 1] becomes the head (the collector's merge hands back what its
// thread freed this way). PoolHead is the top or null.
void KZObjectBase_PoolPush(int32_t kind, KZObjectBase* object);
void KZObjectBase_PoolPushMany(int32_t kind, KZObjectBase* const* objects, int32_t n);
// objects' items go on top of the kind's pool, in order, as PushMany would put them, and objects
// ends empty; when objects keeps room below its items (PointerStack::KeepRoomBelow) the pool's
// items are copied there instead and the two swap storage.
void KZObjectBase_PoolTakeOver(int32_t kind, PointerStack<KZObjectBase>& objects);
KZObjectBase* KZObjectBase_PoolHead(int32_t kind);
int32_t KZObjectBase_PoolCount(int32_t kind);
// Objects the kind's free pool can take before it has to grow.
int32_t KZObjectBase_PoolRoom(int32_t kind);

// Permanent roots: objects the runner keeps alive on its own. Roots asked for before the root
// container exists (while the data file loads) are held aside and rooted when it is made.
// Membership is not counted: a removal unroots the object whatever else rooted it, so these are
// for objects their owner made (or knows no other owner roots).
void GC_AddPermanentRoot(KZObjectBase* object);
void GC_RemovePermanentRoot(KZObjectBase* object);
// Counted roots for objects a script hands to the runtime to keep (a handler, a node's data): the
// same object may be kept by several owners at once and may be a permanent root of its own (a
// method made from a function index is cached and rooted for the run), so each owner holds it once
// and releases its hold; the object stays rooted until every hold is released. Held apart from the
// permanent roots, so neither kind of removal undoes the other. Holds made before the collector
// was shut down are void after it (a release then does nothing).
void GC_HoldRoot(KZObjectBase* object);
void GC_ReleaseRoot(KZObjectBase* object);
// One counted hold for a scope: code that runs scripts (which may destroy what it walks and let a
// collection run) keeps the object alive until it leaves the scope. A null object holds nothing.
// A hold can be moved into a record that outlives the function that took it (the move leaves the
// source holding nothing); assigning one releases what the target held.
class GCRootScope {
public:
    GCRootScope() : object_(nullptr) {}
    explicit GCRootScope(KZObjectBase* object) : object_(object)
    {
        if (object_) GC_HoldRoot(object_);
    }
    ~GCRootScope()
    {
        if (object_) GC_ReleaseRoot(object_);
    }
    GCRootScope(const GCRootScope&) = delete;
    GCRootScope& operator=(const GCRootScope&) = delete;
    GCRootScope(GCRootScope&& o) noexcept : object_(o.object_) { o.object_ = nullptr; }
    GCRootScope& operator=(GCRootScope&& o) noexcept
    {
        if (this != &o) {
            if (object_) GC_ReleaseRoot(object_);
            object_ = o.object_;
            o.object_ = nullptr;
        }
        return *this;
    }
    KZObjectBase* Get() const { return object_; }

private:
    KZObjectBase* object_;
};
// Holds on the object (0 when none, or when they were made before the collector restarted).
int32_t GC_RootHolds(const KZObjectBase* object);
// Brackets a swap of many permanent roots (a game load drops every room's instances and makes
// the new ones): while held, removals leave the root table's capacity for the refill instead of
// shrinking it step by step, and the table is grown once for `reserve` roots. Holds nest; when
// the last one ends the table shrinks to fit what is left.
void GC_HoldRootCapacity(int32_t reserve);
void GC_ReleaseRootCapacity();

// Value boxes.
RValue* VarPool_Alloc();
// count boxes at once (holding undefined), into out[0..count).
void VarPool_AllocBoxes(RValue** out, int32_t count);
// Returns a released box (value already freed) to the fast free list (declared above).
int64_t VarPool_GetFreeBytes();
// Pages the pool has cut into boxes (pages made ahead of need not counted).
int32_t VarPool_GetPageCount();
// For the collector's thread: one page made ahead of need while the pool is growing (two kept at
// most); answers 1 when a page was made.
int32_t VarPool_PreparePage();
bool VarPool_PagesWanted();
// Puts released boxes (values already freed) on the fast free list, the last one on top.
void VarPool_ReleaseBoxes(RValue* const* boxes, int32_t count);
// The same for a stack of boxes, which ends empty; when it keeps room below its items the pool's
// stack goes there and the two swap storage (see KZObjectBase_PoolTakeOver).
void VarPool_TakeOverBoxes(PointerStack<RValue>& boxes);
// Boxes on the fast free list.
int32_t VarPool_FastFreeCount();
// Boxes the fast free list can take before it has to grow.
int32_t VarPool_FastFreeRoom();
// Checks the pool's free list lies inside its pages (debug verification); returns false on corruption.
bool VarPool_CheckFreeList();

// The name map slot of "@@Dispose@@" (-1 until known), looked up, not created.
int32_t Object_GetDisposeSlot();
void Object_ResetDisposeSlot();
