// runner/gc: the collector, script objects and their types, arrays, the Robin-Hood map, variable names.
//
// The generational, incremental mark-and-sweep collector.
//
// Invariants (checked by the debug verification mode, GC_SetVerify):
//  1. Every live object is in the object table at index gcSlot; objects[i]->gcSlot == i.
//  2. An object's slot lies within its generation's [slotMin, slotMax] range, so a collection of
//     generation g only has to examine the union of the ranges of generations 0..g.
//  3. When an older object refers to a younger one, the older one (the container) is in the
//     remembered sets of the generations from the younger one's up to its own (the write barrier,
//     WriteBarrier.h). Remembered sets are the roots of young collections; they hold containers,
//     not the young objects themselves, so dropping a reference lets the young object die.
//  4. While marking (phase 1) an object stored into an already-marked container, or a container
//     outside the collected range, is queued (insertion barrier), so incremental marking never
//     misses an object the mutator moved behind the wavefront.
//  5. Objects created during a collection get slots outside [collectRangeLo, collectRangeHi) and
//     are never freed by it.
//  6. Phases: 0 idle, 1 marking, 3 sweeping (spread over steps like marking; unmarked objects
//     of the range are condemned until swept). A forced collection finishes a pending sweep and
//     abandons a running marking.
//  7. The main thread never touches the thread's batch list or the deferred-free list while the
//     collector's thread has a batch (done < requested); the counters are acquire/release atomics.
//     A sweep fills lists of its own and hands plain structs over step by step; the objects of
//     other classes go in its last batch, so the array holders outlive every value of the sweep.
#pragma once
#include "runner/gc/ObjectTypes.h"
#include "runner/platform/MemoryManager.h"
#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

// The attention byte of an object whose freeing needs the main thread (GCObjectTable::attention),
// and of an array holder that has nothing to let go of there (its elements are released by the
// thread and the merge).
constexpr uint8_t kGCAttentionNeeded = 1;
constexpr uint8_t kGCAttentionHolder = 2;

struct GCObjectTable {
    KZObjectBase** objects = nullptr;
    uint8_t* gens = nullptr; // generation of each entry's object, kept beside the table
    // kGCAttentionNeeded when freeing the entry's object needs more than handing it over: it has
    // (or had) weak references, remembered-set or dispose-set membership, or is of a class with
    // work of its own on the main thread. 0 for a plain struct, kGCAttentionHolder for an array
    // holder, neither with such work: the sweep hands both to the thread without touching them
    // (holders in its last batch, see GC_HandOverHeldMany).
    uint8_t* attention = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;
    int32_t searchHint = 0;
    int32_t* freeRanges = nullptr;
    int32_t freeRangeCount = 0;
    int32_t freeRangeCapacity = 0;
    // Entries the three arrays have address space for (one reservation: the pointers, then the
    // generation bytes, then the attention bytes), so growing within it copies nothing; 0 when
    // they live in the heap and grow by reallocation.
    int32_t reserved = 0;
    // Entries of the reservation whose memory has been written in (CommitThrough). A fresh page of
    // the reservation that is first read (a free entry tested before it is taken) is mapped to the
    // system's shared zero page, and the write that takes the entry then replaces that mapping,
    // which makes every processor running the process flush its address translations: on a busy
    // host that flush waits for each of them, milliseconds inside an allocation. Written in ahead
    // of need, the entries' pages are the process's own from the start.
    int32_t committed = 0;

    int32_t Add(KZObjectBase* object);
    // Add without the check that the caller is the main thread (GC_RegisterObjectInline's callers
    // make it): inline for the allocators.
    inline int32_t AddUnchecked(KZObjectBase* object);
    void Release(int32_t slot);
    // Release of a slot known to be inside the table and taken.
    void ReleaseTaken(int32_t slot)
    {
        objects[slot] = nullptr;
        PushRange(slot, slot);
        if (slot < searchHint) searchHint = slot;
        count--;
    }
    // Inline: the sweep pushes a pair for every object it frees.
    void PushRange(int32_t first, int32_t last)
    {
        if (freeRangeCount + 2 > freeRangeCapacity) GrowRanges();
        freeRanges[freeRangeCount++] = first;
        freeRanges[freeRangeCount++] = last;
    }
    void GrowRanges();
    // Room for `values` int32 values on the free-range stack. The new storage is not cleared and
    // only the values in use are copied: a sweep that frees a whole heap's worth of entries makes
    // the room before it starts rather than growing the stack in one of its steps.
    void ReserveRanges(int64_t values);
    // The free-slot search past the free pairs: from the hint, wrapping once, else the table grows.
    int32_t SearchOrGrow();
    // Within the reservation: the memory of every entry below min(entries, capacity) written in
    // (each page once; main thread, which alone touches the table).
    void CommitThrough(int32_t entries);
    // The table of `entries` empty entries at start-up, and its storage given back.
    void Create(int32_t entries);
    void Destroy();
};

// Hands out a free slot: from the free pairs, else by a search from the hint, else by growing the
// table. A slot inside the range of a running collection is as good as any other (registration
// makes the object there safe from that collection); keeping new objects out of the range would make
// the table grow at every collection that spans it, its capacity without bound while the live
// count stays put.
inline __attribute__((always_inline)) int32_t GCObjectTable::AddUnchecked(KZObjectBase* object)
{
    int32_t slot = -1;
    int32_t top = freeRangeCount;
    // The stack of pairs is read downwards, most of its lines written by a sweep long before: the
    // line a few allocations below is fetched now.
    if (top >= 32) __builtin_prefetch(&freeRanges[top - 32]);
    while (top >= 2) {
        int32_t& first = freeRanges[top - 2];
        const int32_t last = freeRanges[top - 1] < capacity - 1 ? freeRanges[top - 1] : capacity - 1;
        int32_t c = first;
        // Entries a pair still covers may have been taken since it was pushed: passed over here.
        while (c < last && objects[c]) ++c;
        first = c + 1;
        if (c >= last) top -= 2; // exhausted (or past the table's end)
        if (c <= last && !objects[c]) {
            slot = c;
            break;
        }
    }
    freeRangeCount = top;
    if (slot >= 0) {
        if (top >= 2) {
            // The slot the next allocation takes lies apart from this one (a sweep frees scattered
            // entries): its entry and generation bytes are fetched now.
            const uint32_t next = uint32_t(freeRanges[top - 2]);
            if (next < uint32_t(capacity)) {
                __builtin_prefetch(&objects[next], 1);
                __builtin_prefetch(&gens[next], 1);
                __builtin_prefetch(&attention[next], 1);
            }
        }
    } else {
        slot = SearchOrGrow();
    }
    objects[slot] = object;
    count++;
    searchHint = slot;
    return slot;
}

// Storage for the collector's work lists (mark queue, hand-over list) that is not cleared when
// allocated, as the global operator new would: each entry is written before it is read, and
// clearing a list of hundreds of thousands of entries faults all of its memory in at once, in the
// step that grows it.
template <class T>
struct GCUnclearedAllocator {
    using value_type = T;
    GCUnclearedAllocator() = default;
    template <class U>
    GCUnclearedAllocator(const GCUnclearedAllocator<U>&) {}
    T* allocate(size_t n)
    {
        void* p = KZ_ALLOC(sizeof(T) * uint64_t(n));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { KZ_FREE(p); }
    template <class U>
    bool operator==(const GCUnclearedAllocator<U>&) const { return true; }
};
template <class T>
using GCWorkList = std::vector<T, GCUnclearedAllocator<T>>;

struct GCGeneration {
    ObjectSet* rememberedSet = nullptr;
    std::vector<KZObjectBase*> roots;
    int32_t number = 0;
    int32_t slotMin = INT32_MAX;
    int32_t slotMax = -1;
    int32_t lastFrame = -1;
    int32_t baselineTouched = 0;
    int32_t baselineCollected = 0;
    int32_t objects_touched = 0;
    int32_t objects_collected = 0;
    float collectRatio = 4096.0f;
    int64_t traversal_time = 0;

    void NoteSlot(int32_t slot)
    {
        if (slot < slotMin) slotMin = slot;
        if (slot > slotMax) slotMax = slot;
    }
    void AddRemembered(KZObjectBase* object);
    void RemoveRemembered(KZObjectBase* object);
    // Empties the remembered set (same capacity), its members' membership bits too.
    void ClearRemembered();
};

struct GCMarkEntry {
    KZObjectBase* object;
    uint8_t forced;
};

constexpr int32_t kGCGenerations = 5;

// Services of other modules the collector calls; each has a harmless default.
struct GCServices {
    int64_t (*microseconds)();                        // the runner's monotonic clock
    double (*framesPerSecond)();                       // game speed, for the thread's wake period
    bool (*gameRunning)();                             // dispose methods only run while it is true
    void (*callMethod)(RValue* method, KZObjectBase* self); // calls a method value with self = other
    int32_t (*auxRootInstances)(KZObjectBase** out);   // up to 3 instances outside every room list
    KZObjectBase* (*methodPrototype)();                // prototype of every CScriptRef
    void (*makePlainStruct)(KZObjectBase* object);     // class "Object", struct hooks and prototype
    void (*standardHooks)(KZObjectBase* object);       // the script runtime's property hooks
    KZObjectBase* (*rootPrototype)();                  // the root "Object" prototype
    void (*destroyPhysics)(KZObjectBase* instance);    // an instance's physics record
    // Queues (forced) every object kept registered for reuse (GC_KeepForReuse): roots of every
    // collection, asked for at each marking step.
    void (*queueKeptObjects)();
};
extern GCServices g_GCServices;

struct GCState {
    GCObjectTable table;
    GCGeneration generations[kGCGenerations];
    std::vector<uint32_t> markBits;
    GCWorkList<GCMarkEntry> markQueue;
    size_t markResume = 0;
    // References a long array held when it was marked, taken in one pass over its elements and
    // queued from here a batch at a time as the queue runs dry: marking such an array is spread
    // over steps like any other work. The pass is the array's marking (it is black from then on,
    // later stores pass the barrier), so moves inside the array afterwards (deletes, inserts, sorts,
    // which bypass the barrier) cannot hide an element from the collection.
    GCWorkList<KZObjectBase*> markDeferred;
    // Permanent roots asked for while no root container exists (assets read from the data file
    // before the global object is made). They are roots of every collection until
    // GC_InitGameRoots moves them into the container.
    std::vector<KZObjectBase*> pendingRoots;
    // Open GC_HoldRootCapacity brackets: the root table does not shrink while any is open.
    int32_t rootCapacityHolds = 0;

    uint32_t epoch = 1;
    int32_t phase = 0;
    int32_t collectedGeneration = 0;
    int32_t collectRangeLo = 0;
    int32_t collectRangeHi = 0;
    int32_t markLimitGeneration = 5;
    bool markForce = false;
    bool keepDisposeFlags = false;
    int32_t markCount = 0;
    int32_t markYoungestChild = kGCGenerations; // youngest generation queued by the object being marked
    // An unforced marking has emptied its queue but waits for the thread to finish the last
    // sweep's batches: its next steps leave the objects queued meanwhile (the frames' new ones)
    // until the thread is free or they are about two steps' worth.
    bool markAwaitingThread = false;
    // The sweep (phase 3) may run over several steps.
    bool sweepForced = false;
    bool sweepHandOver = false;
    int32_t sweepCursor = 0;
    int32_t sweepSeen = 0;
    int32_t sweepSurvivors = 0;
    int32_t sweepStartCount = 0;
    // Unmarked entries of generations older than the collected one that the sweep passed over.
    int32_t sweepOlder = 0;
    // The older-generation entries the first sweep of each generation met after a collection of
    // the next one that those entries called for (CheckDilution): what survived it, the level
    // they may double from before another is called for.
    int32_t olderBase[kGCGenerations] = {};
    // Per generation: its next sweep records olderBase.
    bool olderProbe[kGCGenerations] = {};
    // The generation a finished sweep found its range dominated by older garbage for (-1: none).
    int32_t dilutedGeneration = -1;
    // The generation of the collection running on that call (-1: none).
    int32_t dilutionCollection = -1;
    bool dilutionEnded = false;
    // The promotion pass that ends a collection of generation 2 or above (phase 4) runs over
    // several steps within the budget: [compactCursor, compactEnd] is what is left of it. Objects
    // registered meanwhile have their bit in compactNewBits and are left as they are; until the
    // pass is over, a store into an object of a generation below compactPromoteBelow is treated
    // as a store into the generation it is being promoted to.
    int32_t compactGeneration = 0;
    int32_t compactFrame = 0;
    int32_t compactCursor = 0;
    int32_t compactEnd = -1;
    int32_t compactPromoteBelow = 0;
    int32_t compactMinStep = 0;
    std::vector<uint32_t> compactNewBits;
    // Objects that have a "@@Dispose@@" variable, per generation: the dispose pass of a collection
    // of generation g looks only at the sets of generations 0 to g.
    ObjectSet* disposables[kGCGenerations] = {};
    // Objects registered since the last step, and that figure for the step running now.
    int32_t allocatedSinceStep = 0;
    // Objects registered since the last collection ended, and the automatic steps since then that
    // left the collector resting (the pause, GC_Collect).
    int32_t allocatedSinceCollection = 0;
    int32_t pauseSteps = 0;
    int32_t allocationPace = 0;
    int32_t allocationGeneration = 4;
    int32_t nextGeneration = 0;
    int32_t generation_collected = 0;
    int32_t gc_frame = 0;
    int32_t generationHint = -1;
    float growthAverage = 0.0f;
    int32_t lastLiveCount = -1;
    bool statsValid = false;

    bool gc_enable = true;
    bool collectRequested = false;
    int64_t gc_target_frame_time = 100;
    // Between automatic collections the collector rests until the objects made since the last one
    // ended reach this share (percent) of the objects it marked (0: the next starts at once).
    int32_t pausePercent = 100;
    bool threadRequested = true;
    bool threadInUse = true;
    bool headless = false;

    // Timings of the last step, in microseconds (benchmarks, gc_get_stats).
    int64_t lastDisposeTime = 0;
    int64_t lastSweepTime = 0;
    int64_t lastCompactTime = 0;
    int64_t collection_time = 0;

    // Counts GC_Init and GC_Shutdown calls: caches of collected objects (shared prototypes, kept
    // objects) made under an earlier value belong to a collector that was shut down.
    uint32_t initCount = 0;

    // Debug verification.
    bool verify = false;
    int64_t verifyFailures = 0;
};
extern GCState g_GC;

// Whether a collection is marking (phase 1) or in its promotion pass (phase 4): the phases in which
// the write barrier has work even for a store into a container no older than the value.
inline bool GC_BarrierPhase()
{
    const int32_t phase = g_GC.phase;
    return phase == 1 || phase == 4;
}

// Start-up: the table of 128 entries, generation records, value hooks. Safe to call again after
// GC_Shutdown (tests).
void GC_Init();
// Stops the thread, frees every object in the table and the collector's own storage.
void GC_Shutdown();
// A number that changes at every GC_Init and GC_Shutdown: caches that hold objects across calls
// compare it to know that the objects they hold were freed by a shutdown.
inline uint32_t GC_GetLifetimeId() { return g_GC.initCount; }

void GC_Collect(int32_t generation);
void GC_CollectAll();
void GC_Reset();
void GC_ReleaseRoots();
// Queues an object for marking unless it is queued or marked already, or (unforced) older than the
// collection traces. Inline: the marking loops call it for every reference they meet, and most of
// those find their object already marked.
inline __attribute__((always_inline)) void GC_QueueForMark(KZObjectBase* object, bool forced)
{
    if (!object) return;
    GCState& s = g_GC;
    if (object->generation < s.markYoungestChild) s.markYoungestChild = object->generation;
    if ((object->flags & kObjFlagQueued) || object->markEpoch == s.epoch) return;
    if (!forced && object->generation > s.markLimitGeneration) return;
    object->flags |= kObjFlagQueued;
    s.markQueue.push_back({object, uint8_t(forced)});
}
void RValue_QueueForMark(const RValue* value, KZObjectBase* owner = nullptr);
// RValue_QueueForMark with the object kinds handled inline (arrays go out of line).
inline __attribute__((always_inline)) void GC_QueueValueForMark(const RValue* value)
{
    uint32_t k = value->kind & kKindMask;
    if (k == VALUE_OBJECT || k == VALUE_ACCESSOR) GC_QueueForMark(value->obj, false);
    else if (k == VALUE_ARRAY) RValue_QueueForMark(value);
}
void GC_FreeObject(KZObjectBase* object, bool recycleMap);
// Removes an object from the remembered set of every generation it is a member of (at most its own
// generation and the younger ones): before it is freed, or set aside for reuse, while the
// collector runs.
void GC_RemoveFromRememberedSets(KZObjectBase* object);
void GC_KeptDuringCollection(KZObjectBase* object);
// An object its owner keeps registered, holding nothing, for its own later reuse (a returned
// frame's locals object): nothing else reaches it, so the owner names it to every collection as a
// root (GCServices::queueKeptObjects). Here it leaves the remembered sets, and a collection already
// running keeps it as it keeps a new object. It keeps its generation: empty at every collector step,
// it holds nothing an older object must not, and moving it to generation 0 would widen the young
// slot range to wherever it sits.
inline void GC_KeepForReuse(KZObjectBase* object)
{
    if (object->flags & kObjFlagRemembered) GC_RemoveFromRememberedSets(object);
    if (g_GC.phase != 0) GC_KeptDuringCollection(object);
}
void GC_HintGeneration(KZObjectBase* object);
// True for an unreachable object that a sweep in progress has not freed yet. Weak references read
// such a target as gone; nothing else can reach it.
bool GC_IsCondemned(const KZObjectBase* object);
// Called when an object gains a variable; keeps the set of objects with a dispose variable.
void GC_NoteVariable(KZObjectBase* object, int32_t slot);
// Marks the object's table entry as needing the full freeing path (see GCObjectTable::attention).
void GC_NoteAttention(KZObjectBase* object);
inline int32_t GC_GetAllocationGeneration() { return g_GC.allocationGeneration; }
void GC_SetAllocationGeneration(int32_t generation);
// Registers a new object in the table with the allocation generation and widens that generation's
// slot range (every constructor and the pooled allocator call it).
void GC_RegisterObject(KZObjectBase* object);
// A promotion pass is under way: the object registered at slot is not one of the survivors it
// promotes (its bit in compactNewBits, which grows to hold it).
void GC_NoteRegisteredDuringPromotion(int32_t slot);
// GC_RegisterObject inline, for the pooled allocator: the caller has made the main-thread check.
inline __attribute__((always_inline)) void GC_RegisterObjectInline(KZObjectBase* object)
{
    GCState& s = g_GC;
    s.allocatedSinceStep++;
    // Read before the byte stores below, which the compiler must assume may alias anything.
    const int32_t generation = s.allocationGeneration;
    const uint8_t attention = object->objectKind != OBJECT_KIND_STRUCT ? kGCAttentionNeeded : 0;
    const int32_t slot = s.table.AddUnchecked(object);
    object->gcSlot = slot;
    object->generation = generation;
    // A new life starts unmarked (a pooled object may still carry the epoch of its last marking).
    object->markEpoch = 0;
    s.generations[generation].NoteSlot(slot);
    s.table.gens[slot] = uint8_t(generation);
    s.table.attention[slot] = attention;
    const int32_t phase = s.phase;
    if (phase == 0) return;
    const size_t word = size_t(slot >> 5);
    const uint32_t bit = 1u << (slot & 31);
    if (phase == 4) {
        if (word < s.compactNewBits.size()) s.compactNewBits[word] |= bit;
        else GC_NoteRegisteredDuringPromotion(slot);
        return;
    }
    if (slot < s.collectRangeLo || slot >= s.collectRangeHi || generation > s.collectedGeneration) return;
    if (phase == 1) {
        // Marking: the object is queued (grey), not marked outright. Whatever it holds when the
        // marker reaches it is traced then, including references its maker put in without the
        // barrier (copies, literals built before it was handed out); later stores into it pass
        // the barrier, as for any marked object.
        // One registered already flagged as holding no member reference (a literal of plain values,
        // its members written first) has nothing to trace but its prototype: it is marked here,
        // while it is in the cache, instead of waiting in the queue for a later step to fetch it.
        if (!(object->flags & kObjFlagNoRefs)) {
            GC_QueueForMark(object, true);
            return;
        }
        if (word < s.markBits.size()) s.markBits[word] |= bit;
        object->markEpoch = s.epoch;
        s.markCount++;
        GC_QueueForMark(object->prototype, false);
    } else if (phase == 3) {
        // Sweeping: marking is over, so everything the object can come to hold is marked or new
        // itself; marking it keeps it from the sweep. One ahead of the cursor is one more entry the
        // sweep will meet.
        if (word < s.markBits.size()) s.markBits[word] |= bit;
        object->markEpoch = s.epoch;
        if (slot >= s.sweepCursor) s.sweepStartCount++;
    }
}

// A new array holder's entry: its freeing needs nothing on the main thread (kGCAttentionHolder)
// until something marks it for attention. Called by the holders' makers right after registration
// (kept out of GC_RegisterObjectInline, which every struct passes).
inline void GC_NoteNewHolder(KZObjectBase* holder) { g_GC.table.attention[holder->gcSlot] = kGCAttentionHolder; }

// The loader's step once the global variables object exists: creates the permanent-root container
// (stored in the global object as "@@ObjectContainer@@"), roots the global object in generation 4,
// starts the thread and switches new objects to generation 0.
void GC_InitGameRoots(KZObjectBase* globalObject, bool startThread = true);
KZObjectBase* GC_GetGlobalObject();

// Debug verification: a full shadow mark before each sweep (every object reachable from the real
// roots that the sweep would free is reported) and table consistency after compaction. Failures
// are printed and counted in g_GC.verifyFailures.
void GC_SetVerify(bool on);
// Checks the table invariants now; returns the number of problems found (also printed).
int32_t GC_VerifyTable();

// Statistics for gc_get_stats.
struct GCStats {
    int32_t objects_touched, objects_collected;
    int64_t traversal_time, collection_time;
    int32_t gc_frame, generation_collected, num_generations;
    int32_t objectsPerGeneration[kGCGenerations];
};
GCStats GC_GetStats();
