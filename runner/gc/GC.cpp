#include "runner/gc/GC.h"
#include "runner/gc/GCMarker.h"
#include "host/system/PageMemory.h"

#include <typeinfo>
#include "runner/gc/ScriptArray.h"
#include "runner/value/ValueHooks.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/gc/HolderPool.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/value/ValueHooks.h"
#include <algorithm>
#include <chrono>
#include <cstring>

namespace {
int64_t DefaultMicroseconds()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return duration_cast<microseconds>(steady_clock::now() - start).count();
}
double DefaultFps() { return 60.0; }
} // namespace

static void FinishPendingSweep();

// Most survivors a young compaction slides (each move touches the object).
constexpr int32_t kSlideSurvivorLimit = 16384;
// The steps an unforced marking, and then its sweep, take at most past what allocation meanwhile
// asks of them: each step does at least this share of the collection's work.
constexpr int32_t kCollectionSpan = 16;
// A sweep step goes on past its kCollectionSpan share up to this share of the sweep while it has
// taken no more than kSweepCapBudgets budgets (SweepStep).
constexpr int32_t kSweepQuickSpan = 6;
constexpr int32_t kSweepCapBudgets = 4;
// Objects a marking that waits for the thread may leave queued whatever its pace (RunCollector).
constexpr size_t kMarkWaitQueueFloor = 512;
// Automatic steps the collector rests for at most between collections (GCState::pausePercent).
constexpr int32_t kPauseStepsMax = 30;
// Steps of allocation at the last step's pace that the pools must hold for a resting step to leave
// the thread's finished batch unmerged (GC_Collect).
constexpr int32_t kMergeWaitSteps = 4;
// Object-table entries past the highest one in use whose memory is written in ahead of the
// allocations that will take them (GCObjectTable::committed), beyond two steps at the last pace.
constexpr int32_t kTableCommitAhead = 8192;
// The entry below which the table is to be written in when the allocations go on from `from`.
static int32_t TableCommitTarget(int32_t from)
{
    return int32_t(std::min<int64_t>(int64_t(from) + kTableCommitAhead + 2 * int64_t(std::max(g_GC.allocationPace, 0)), INT32_MAX));
}

GCServices g_GCServices = {DefaultMicroseconds, DefaultFps, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
GCState g_GC;

namespace {
KZObjectBase* g_globalObject = nullptr;
bool g_initialised = false;

int64_t Now() { return g_GCServices.microseconds(); }

bool IsMarked(int32_t slot)
{
    return slot >= 0 && size_t(slot >> 5) < g_GC.markBits.size() && (g_GC.markBits[size_t(slot >> 5)] >> (slot & 31)) & 1u;
}

// Whether the thread takes part: requested and actually running.
bool ThreadActive() { return g_GC.threadInUse && GC_ThreadRunning(); }
} // namespace

// ---- object table ------------------------------------------------------------------------------

void GCObjectTable::GrowRanges() { ReserveRanges(std::max<int64_t>(16, int64_t(freeRangeCapacity) * 2)); }

void GCObjectTable::ReserveRanges(int64_t values)
{
    if (values <= freeRangeCapacity) return;
    const int32_t grown = int32_t(std::min<int64_t>(values, INT32_MAX));
    auto* fresh = static_cast<int32_t*>(KZ_ALLOC(sizeof(int32_t) * uint64_t(grown)));
    if (freeRangeCount) std::memcpy(fresh, freeRanges, sizeof(int32_t) * size_t(freeRangeCount));
    KZ_FREE(freeRanges);
    freeRanges = fresh;
    freeRangeCapacity = grown;
}

// From the hint, wrapping once; else the table grows.
int32_t GCObjectTable::SearchOrGrow()
{
    int32_t slot = -1;
    if (count < capacity) {
        int32_t start = std::clamp(searchHint, 0, capacity - 1);
        for (int32_t n = 0; n < capacity && slot < 0; ++n) {
            int32_t i = start + n;
            if (i >= capacity) i -= capacity;
            if (!objects[i]) slot = i;
        }
    }
    if (slot < 0) {
        int32_t newCap = int32_t(std::min<int64_t>(int64_t(capacity) * 3 / 2 + 128, INT32_MAX / 2));
        if (newCap > reserved) {
            // In the heap (or leaving the reservation, whose entries are copied out once).
            auto* grownObjects = static_cast<KZObjectBase**>(KZ_CALLOC(sizeof(KZObjectBase*) * uint64_t(newCap)));
            auto* grownGens = static_cast<uint8_t*>(KZ_CALLOC(uint64_t(newCap)));
            auto* grownAttention = static_cast<uint8_t*>(KZ_CALLOC(uint64_t(newCap)));
            if (capacity > 0) {  // the first growth has no arrays to copy from (null)
                std::memcpy(static_cast<void*>(grownObjects), objects, sizeof(KZObjectBase*) * size_t(capacity));
                std::memcpy(grownGens, gens, size_t(capacity));
                std::memcpy(grownAttention, attention, size_t(capacity));
            }
            Destroy();
            objects = grownObjects;
            gens = grownGens;
            attention = grownAttention;
        }
        // Within the reservation the new entries are zero already (never written); the first of
        // them, which the allocations from here take in order, are written in now (the collector's
        // steps keep ahead of them from then on, GC_Collect).
        slot = capacity;
        if (capacity + 1 <= newCap - 1) PushRange(capacity + 1, newCap - 1);
        capacity = newCap;
        CommitThrough(TableCommitTarget(slot));
    }
    return slot;
}

namespace {
// Writes one byte of every page in [from, to) of a region of the reservation, rounded out to
// whole 4 KiB blocks (the regions are whole blocks, so this stays inside the region; with larger
// pages the commit leaves out the pages it only partly covers, which then fault in as before).
void CommitRegion(char* base, size_t from, size_t to)
{
    constexpr size_t kBlock = 4096;
    const size_t first = from & ~(kBlock - 1);
    const size_t end = (to + kBlock - 1) & ~(kBlock - 1);
    if (end > first) PageMemory_Commit(base + first, end - first);
}
} // namespace

void GCObjectTable::CommitThrough(int32_t entries)
{
    if (reserved <= 0) return;
    const int32_t upTo = std::min(entries, capacity);
    if (upTo <= committed) return;
    CommitRegion(reinterpret_cast<char*>(objects), size_t(committed) * sizeof(KZObjectBase*), size_t(upTo) * sizeof(KZObjectBase*));
    CommitRegion(reinterpret_cast<char*>(gens), size_t(committed), size_t(upTo));
    CommitRegion(reinterpret_cast<char*>(attention), size_t(committed), size_t(upTo));
    committed = upTo;
}

namespace {
// Entries the table reserves address space for: 80 bytes of address space per entry, memory only
// for the part in use.
constexpr int32_t kTableReservedEntries = 1 << 26;
static_assert(kTableReservedEntries % 4096 == 0, "each region of the reservation is whole 4 KiB blocks");
} // namespace

void GCObjectTable::Create(int32_t entries)
{
    constexpr size_t R = size_t(kTableReservedEntries);
    if (auto* block = static_cast<char*>(PageMemory_Reserve(R * (sizeof(KZObjectBase*) + 2)))) {
        objects = reinterpret_cast<KZObjectBase**>(block);
        gens = reinterpret_cast<uint8_t*>(block + R * sizeof(KZObjectBase*));
        attention = gens + R;
        reserved = kTableReservedEntries;
        committed = 0;
    } else {
        objects = static_cast<KZObjectBase**>(KZ_CALLOC(sizeof(KZObjectBase*) * size_t(entries)));
        gens = static_cast<uint8_t*>(KZ_CALLOC(size_t(entries)));
        attention = static_cast<uint8_t*>(KZ_CALLOC(size_t(entries)));
        reserved = 0;
    }
    capacity = entries;
}

// Gives back the three arrays (not the free pairs).
void GCObjectTable::Destroy()
{
    if (reserved > 0) {
        PageMemory_Unmap(objects, size_t(reserved) * (sizeof(KZObjectBase*) + 2));
    } else {
        KZ_FREE(objects);
        KZ_FREE(gens);
        KZ_FREE(attention);
    }
    objects = nullptr;
    gens = attention = nullptr;
    reserved = 0;
    committed = 0;
}

int32_t GCObjectTable::Add(KZObjectBase* object)
{
    Runner_CheckMainThread(kGCThreadAllocationWarning);
    return AddUnchecked(object);
}

void GCObjectTable::Release(int32_t slot)
{
    if (slot < 0 || slot >= capacity || !objects[slot]) return;
    ReleaseTaken(slot);
}

void GC_NoteAttention(KZObjectBase* object)
{
    int32_t slot = object->gcSlot;
    if (slot >= 0 && slot < g_GC.table.capacity && g_GC.table.objects[slot] == object) g_GC.table.attention[slot] = kGCAttentionNeeded;
}

void GCGeneration::AddRemembered(KZObjectBase* object)
{
    uint32_t member = kObjFlagRememberedGen0 << number;
    if (object->flags & member) return; // already in this set
    if (!(object->flags & kObjFlagRemembered)) GC_NoteAttention(object);
    object->flags |= kObjFlagRemembered | member;
    rememberedSet->Insert(object, object);
}
void GCGeneration::RemoveRemembered(KZObjectBase* object)
{
    rememberedSet->Remove(object);
    object->flags &= ~(kObjFlagRememberedGen0 << number);
}
void GCGeneration::ClearRemembered()
{
    uint32_t member = kObjFlagRememberedGen0 << number;
    rememberedSet->ForEach([&](ObjectSet::Entry& e) { static_cast<KZObjectBase*>(e.key)->flags &= ~member; });
    rememberedSet->Clear();
}

void GC_RegisterObject(KZObjectBase* object)
{
    Runner_CheckMainThread(kGCThreadAllocationWarning);
    GC_RegisterObjectInline(object);
    // The objects registered here (instances, and every class outside the pooled allocators) may
    // come thousands between two collector steps (a room's start, a saved game's load): the table's
    // written part keeps ahead of them here as well as at the steps.
    GCObjectTable& t = g_GC.table;
    if (object->gcSlot + kTableCommitAhead / 2 >= t.committed) t.CommitThrough(TableCommitTarget(object->gcSlot + 1));
}

void GC_NoteRegisteredDuringPromotion(int32_t slot)
{
    GCState& s = g_GC;
    const size_t w = size_t(slot >> 5);
    if (w >= s.compactNewBits.size()) s.compactNewBits.resize(w + 1, 0u);
    s.compactNewBits[w] |= 1u << (slot & 31);
}

void GC_SetAllocationGeneration(int32_t generation) { g_GC.allocationGeneration = std::clamp(generation, 0, 4); }

// ---- value hooks -------------------------------------------------------------------------------
namespace {
int HookObjectKind(KZObjectBase* o) { return o ? o->objectKind : 0; }
void HookObjectHint(KZObjectBase* o) { GC_HintGeneration(o); }
} // namespace

void GC_Init()
{
    GC_MarkMainThread();
    if (g_initialised) GC_Shutdown();
    GCState& s = g_GC;
    s.table.Create(128);
    s.table.count = 0;
    s.table.searchHint = 0;
    s.table.freeRangeCount = 0;
    s.table.PushRange(0, 127);
    for (int32_t i = 0; i < kGCGenerations; ++i) {
        GCGeneration& g = s.generations[i];
        g = GCGeneration();
        g.number = i;
        g.rememberedSet = new ObjectSet(16);
    }
    s.markBits.clear();
    s.markQueue.clear();
    s.markDeferred.clear();
    s.markResume = 0;
    for (ObjectSet*& d : s.disposables) d = new ObjectSet(16);
    s.sweepCursor = s.sweepSeen = s.sweepSurvivors = s.sweepStartCount = s.sweepOlder = 0;
    for (int32_t i = 0; i < kGCGenerations; ++i) {
        s.olderBase[i] = 0;
        s.olderProbe[i] = false;
    }
    s.dilutedGeneration = s.dilutionCollection = -1;
    s.dilutionEnded = false;
    s.allocatedSinceCollection = s.pauseSteps = 0;
    s.markCount = 0;
    s.markAwaitingThread = false;
    s.compactNewBits.clear();
    s.compactPromoteBelow = 0;
    s.epoch = 1;
    s.phase = 0;
    s.collectRangeLo = s.collectRangeHi = 0;
    s.markLimitGeneration = 5;
    s.markForce = false;
    s.keepDisposeFlags = false;
    s.allocationGeneration = 4;
    s.nextGeneration = 0;
    s.generation_collected = 0;
    s.gc_frame = 0;
    s.generationHint = -1;
    s.growthAverage = 0;
    s.lastLiveCount = -1;
    s.statsValid = false;
    s.collectRequested = false;
    s.verifyFailures = 0;
    s.initCount++;
    g_globalObject = nullptr;
    Object_NoteBoxesMoved();
    g_pObjectContainer = nullptr;
    Object_ResetDisposeSlot();
    g_ValueObjectHooks.kind = HookObjectKind;
    g_ValueObjectHooks.copied = GC_ObjectCopied;
    g_ValueObjectHooks.hintGeneration = HookObjectHint;
    Array_InstallValueHooks();
    g_initialised = true;
}

// Frees everything: first every object's PreFree (weak references let go while all targets still
// exist), then every object's storage. Array counts are not maintained while tearing down.
void GC_Shutdown()
{
    if (!g_initialised) return;
    FinishPendingSweep(); // publishes what a spread-out sweep has handed over so far
    GC_StopThread();
    GC_MergeFreed();
    GCObjectTable& t = g_GC.table;
    bool cow = g_ArrayCopyOnWrite;
    g_ArrayCopyOnWrite = false;
    for (int32_t i = 0; i < t.capacity; ++i)
        if (t.objects[i]) t.objects[i]->PreFree();
    for (int32_t i = 0; i < t.capacity; ++i) {
        if (KZObjectBase* o = t.objects[i]) {
            t.objects[i] = nullptr;
            delete o;
        }
    }
    g_ArrayCopyOnWrite = cow;
    Array_ForgetAllPropertyAccessors();
    KZObjectBase_FreePools();
    HolderPool_Free();
    t.Destroy();
    KZ_FREE(t.freeRanges);
    t.freeRanges = nullptr;
    t.capacity = t.count = t.searchHint = t.freeRangeCount = t.freeRangeCapacity = 0;
    for (GCGeneration& g : g_GC.generations) {
        delete g.rememberedSet;
        g.rememberedSet = nullptr;
    }
    g_GC.markQueue.clear();
    g_GC.markDeferred.clear();
    g_GC.markBits.clear();
    g_GC.pendingRoots.clear();
    for (ObjectSet*& d : g_GC.disposables) {
        delete d;
        d = nullptr;
    }
    g_GC.phase = 0;
    g_GC.collectRangeLo = g_GC.collectRangeHi = 0;
    g_globalObject = nullptr;
    Object_NoteBoxesMoved();
    g_pObjectContainer = nullptr;
    g_GC.initCount++;
    g_initialised = false;
}

// ---- marking -------------------------------------------------------------------------------------

void RValue_QueueForMark(const RValue* value, KZObjectBase*)
{
    uint32_t k = value->kind & kKindMask;
    if (k == VALUE_ARRAY) {
        if (value->arr) GC_QueueForMark(value->arr->holder, false);
    } else if (k == VALUE_OBJECT || k == VALUE_ACCESSOR) {
        GC_QueueForMark(value->obj, false);
    }
}

void GC_HintGeneration(KZObjectBase* object)
{
    if (object && object->generation > g_GC.generationHint) g_GC.generationHint = object->generation;
}

namespace {
// Drops a queued object from the mark queue (an object freed explicitly while a collection runs).
void Unqueue(KZObjectBase* object)
{
    for (size_t i = g_GC.markResume; i < g_GC.markQueue.size(); ++i)
        if (g_GC.markQueue[i].object == object) g_GC.markQueue[i].object = nullptr;
    object->flags &= ~kObjFlagQueued;
}

// Drops the marking work left of an abandoned or finished collection: the queued objects lose their
// queued flag, and the queue and the deferred references of long arrays are emptied.
void DropMarkWork(GCState& s)
{
    for (size_t i = s.markResume; i < s.markQueue.size(); ++i)
        if (s.markQueue[i].object) s.markQueue[i].object->flags &= ~kObjFlagQueued;
    s.markQueue.clear();
    s.markDeferred.clear();
    s.markResume = 0;
}

} // namespace

void GC_RemoveFromRememberedSets(KZObjectBase* object)
{
    for (int32_t i = 0; i < kGCGenerations; ++i)
        if (object->flags & (kObjFlagRememberedGen0 << i)) g_GC.generations[i].RemoveRemembered(object);
    object->flags &= ~kObjFlagRemembered;
}

// A kept object (GC_KeepForReuse) must outlive the collection running now. While marking it is
// queued (the roots of a later step would name it too); while sweeping, one the sweep has yet to
// reach is marked, as a new object is.
void GC_KeptDuringCollection(KZObjectBase* object)
{
    GCState& s = g_GC;
    const int32_t slot = object->gcSlot;
    if (s.phase == 1) {
        GC_QueueForMark(object, true);
    } else if (s.phase == 3 && slot >= s.sweepCursor && slot < s.collectRangeHi && !IsMarked(slot)) {
        const size_t word = size_t(slot >> 5);
        if (word < s.markBits.size()) s.markBits[word] |= 1u << (slot & 31);
        object->markEpoch = s.epoch;
    }
}

namespace {
// Takes a live object out of the collector's books (mark queue, remembered sets, dispose set, object
// table), so that none of them keeps a dangling pointer to it once it is freed.
void Unregister(KZObjectBase* object)
{
    if (object->flags & kObjFlagQueued) Unqueue(object);
    if (object->flags & kObjFlagRemembered) GC_RemoveFromRememberedSets(object);
    if (object->flags & kObjFlagDisposable) {
        g_GC.disposables[std::clamp(object->generation, 0, 4)]->Remove(object);
        object->flags &= ~kObjFlagDisposable;
    }
    if (object->gcSlot != -1) {
        g_GC.table.Release(object->gcSlot);
        object->gcSlot = -1;
        object->generation = 0;
    }
}
} // namespace

// Frees one object now. Objects of kinds 0, 2 and 4 are emptied and parked on their kind's pool.
void GC_FreeObject(KZObjectBase* object, bool recycleMap)
{
    if (!object) return;
    Unregister(object);
    if (object->objectKind == OBJECT_KIND_METHOD) {
        object->PreFree();
        delete object;
        return;
    }
    object->className = nullptr;
    object->prototype = nullptr;
    object->flags = kObjFlagExtensible;
    int32_t kind = object->objectKind;
    if (kind == OBJECT_KIND_PROPERTY) Array_ForgetPropertyAccessor(object);
    if (kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_ACCESSOR || kind == OBJECT_KIND_PROPERTY) {
        object->Free(recycleMap);
        KZObjectBase_PoolPush(kind, object);
    } else if (typeid(*object) == typeid(KZObjectBase)) {
        // A plain object of another kind (a prototype made at run time): no subclass Free deletes
        // it, so it goes here.
        object->Free(recycleMap);
        delete object;
    } else {
        object->Free(recycleMap); // the subclass's Free deletes
    }
}

namespace {
// How many mark-queue entries ahead an object, its map and the map's entries are fetched.
constexpr size_t kMarkPrefetchDistance = 32;
constexpr size_t kMarkMapDistance = 20;
constexpr size_t kMarkEntriesDistance = 10;
// How many table entries ahead the promotion pass fetches an object it will promote.
constexpr int32_t kPromotePrefetchDistance = 24;

// Processes the mark queue. Unforced runs stop once the minimum batch is done, on a multiple of 32
// entries, when the deadline has passed. Returns false when it stopped early.
// Entries are taken from the top (last queued first): what was queued last was touched last, so the
// children an object has just queued, and the objects made since the previous step (queued at their
// birth), are marked while they are still in the cache. Everything below the top is waiting, so the
// resume position stays at the bottom (0) and an abandoned collection unflags the whole queue.
bool DrainQueue(bool forced, int32_t minBatch, int64_t deadline)
{
    GCState& s = g_GC;
    int32_t processed = 0;
    int32_t bitCount = s.table.capacity;
    uint32_t* bits = s.markBits.data();
    if (int32_t(s.markBits.size() * 32) < bitCount) bitCount = int32_t(s.markBits.size() * 32);
    GCWorkList<GCMarkEntry>& q = s.markQueue;
    GCWorkList<KZObjectBase*>& deferred = s.markDeferred;
    for (;;) {
        if (q.size() <= s.markResume) {
            if (deferred.empty()) break;
            // The queue ran dry: the next batch of a long array's references. Each is looked at
            // (generation, mark state), so the one some entries on is fetched meanwhile.
            constexpr size_t kBatch = 128, kAhead = 16;
            const size_t n = std::min(deferred.size(), kBatch);
            KZObjectBase** from = deferred.data() + (deferred.size() - n);
            for (size_t k = 0; k < std::min(n, kAhead); ++k) __builtin_prefetch(&from[k]->generation, 0);
            for (size_t k = 0; k < n; ++k) {
                if (k + kAhead < n) __builtin_prefetch(&from[k + kAhead]->generation, 0);
                // An object freed on purpose since (a frame's locals struct, back in its pool
                // without a slot) is passed over.
                if (from[k]->gcSlot >= 0) GC_QueueForMark(from[k], false);
            }
            deferred.resize(deferred.size() - n);
            if (!forced && processed >= minBatch && Now() > deadline) return false;
            continue;
        }
        // Queued objects lie scattered: the one some entries further down is fetched now (its
        // header and its collector fields), so its marking does not wait on memory. Its variable
        // map and entry table hang off it in turn: each is fetched at a shorter distance, once the
        // pointer leading to it has come in. The value boxes are left to the hardware: a struct's
        // boxes are taken from the pool together and lie side by side, and walking the entry table
        // a second time to fetch them cost more than it saved.
        // A plain struct is marked from the fields in its second 64 bytes alone (no call, see
        // below): its first 64 bytes are fetched only for the other kinds, once the kind is known.
        size_t waiting = q.size() - s.markResume;
        GCMarkEntry* top = q.data() + q.size() - 1;
        // Near the bottom of the queue there is nothing far enough ahead to fetch.
        if (waiting > kMarkPrefetchDistance) {
            // The fields marking reads (varMap to objectKind) span 64 bytes but the allocator aligns
            // objects to 16 only, so they usually straddle two lines: both ends are fetched.
            if (KZObjectBase* ahead = top[-ptrdiff_t(kMarkPrefetchDistance)].object) {
                __builtin_prefetch(&ahead->varMap, 1);
                __builtin_prefetch(&ahead->objectKind, 1);
            }
            if (KZObjectBase* ahead = top[-ptrdiff_t(kMarkMapDistance)].object) {
                if (ahead->varMap && !(ahead->flags & kObjFlagNoRefs)) __builtin_prefetch(ahead->varMap, 0);
                if (ahead->objectKind != OBJECT_KIND_STRUCT) __builtin_prefetch(ahead, 0);
            }
            KZObjectBase* ahead = top[-ptrdiff_t(kMarkEntriesDistance)].object;
            if (SlotMap* m = ahead && !(ahead->flags & kObjFlagNoRefs) ? ahead->varMap : nullptr) {
                __builtin_prefetch(m->entries, 0);
                __builtin_prefetch(reinterpret_cast<const char*>(m->entries) + 64, 0);
            }
        }
        GCMarkEntry e = *top;
        q.pop_back();
        if (!e.object) continue;
        // Only plain objects have the struct kind (every subclass sets its own), so the base
        // class's marking is theirs.
        bool marked;
        if (e.object->objectKind == OBJECT_KIND_STRUCT) {
            // Inlined here: the epoch, the generation limit and the youngest child stay in registers.
            GCMarker m{s, s.epoch, s.markLimitGeneration, kGCGenerations};
            marked = m.Mark(e.object, e.forced, bits, bitCount);
            s.markYoungestChild = m.youngest;
        } else {
            if (e.forced) s.markForce = true;
            s.markYoungestChild = kGCGenerations;
            marked = e.object->Mark(bits, bitCount);
            s.markForce = false;
        }
        e.object->flags &= ~kObjFlagQueued;
        // A remembered container that no longer refers to anything of the collected generations
        // leaves that generation's set (the barrier puts it back when it stores a young object).
        if (marked && e.forced && (e.object->flags & kObjFlagRemembered) && e.object->generation > s.collectedGeneration &&
            s.markYoungestChild > s.collectedGeneration && s.phase == 1)
            s.generations[s.collectedGeneration].RemoveRemembered(e.object);
        ++processed;
        if (!forced && processed >= minBatch && (processed & 31) == 0 && Now() > deadline) return false;
    }
    q.clear();
    s.markResume = 0;
    return true;
}

// Debug verification: a full mark from the real roots over the whole heap, ignoring generations.
// Any object it reaches that the sweep of [lo, hi) would free is reported.
void VerifyBeforeSweep(int32_t g, int32_t lo, int32_t hi)
{
    GCState& s = g_GC;
    std::vector<uint8_t> seen(size_t(s.table.capacity), 0);
    std::vector<KZObjectBase*> stack;
    auto push = [](KZObjectBase* o, void* ctx) {
        auto& st = *static_cast<std::vector<KZObjectBase*>*>(ctx);
        st.push_back(o);
    };
    s.generations[4].rememberedSet->ForEach([&](ObjectSet::Entry& e) { stack.push_back(static_cast<KZObjectBase*>(e.key)); });
    if (g_pObjectContainer) stack.push_back(g_pObjectContainer);
    for (KZObjectBase* r : s.generations[g].roots) stack.push_back(r);
    int32_t failures = 0;
    while (!stack.empty()) {
        KZObjectBase* o = stack.back();
        stack.pop_back();
        if (!o) continue;
        int32_t slot = o->gcSlot;
        if (slot < 0 || slot >= s.table.capacity || s.table.objects[slot] != o) {
            if (failures++ < 10)
                KZ_ERROR_PRINTF("GC verify: reachable object %p is not in the object table (slot %d)\n", static_cast<void*>(o), slot);
            continue;
        }
        if (seen[size_t(slot)]) continue;
        seen[size_t(slot)] = 1;
        if (slot >= lo && slot < hi && o->generation <= g && !IsMarked(slot)) {
            if (failures++ < 10)
                KZ_ERROR_PRINTF("GC verify: live object %p (slot %d, generation %d, kind %d) is unmarked in a collection of generation %d\n",
                                static_cast<void*>(o), slot, o->generation, o->objectKind, g);
        }
        o->ForEachReference(push, &stack);
    }
    s.verifyFailures += failures;
}

// Promotion and compaction of the collected range: survivors slide down (order kept), those of
// generations below g - 1 move up one generation, and each generation's slot range is rebuilt.
// Promotes the entry at slot i (no move): objects younger than g - 1 go up one generation.
inline void PromoteEntry(GCObjectTable& t, int32_t i, int32_t g)
{
    GCState& s = g_GC;
    KZObjectBase* o = t.objects[i];
    // The generation byte beside the table spares touching objects that do not get promoted.
    int32_t gen = t.gens[i];
    if (gen < g - 1) {
        // Only an entry marked for attention can be in a dispose set (the sweep relies on the
        // same mark), so the others skip reading the object's flags.
        if (t.attention[i] && (o->flags & kObjFlagDisposable)) { // the per-generation dispose sets follow
            s.disposables[gen]->Remove(o);
            s.disposables[gen + 1]->Insert(o, o);
        }
        o->generation = ++gen;
        t.gens[i] = uint8_t(gen);
    }
    s.generations[gen].NoteSlot(i);
}

// The slot range [E, H] of generations 0 to g; their ranges start again empty (the pass notes
// each entry it meets). False when the generations hold nothing.
bool TakeRange(int32_t g, int32_t& E, int32_t& H)
{
    GCState& s = g_GC;
    E = INT32_MAX;
    H = -1;
    for (int32_t i = 0; i <= g; ++i) {
        E = std::min(E, s.generations[i].slotMin);
        H = std::max(H, s.generations[i].slotMax);
        s.generations[i].slotMin = INT32_MAX;
        s.generations[i].slotMax = -1;
    }
    if (H < 0) return false;
    H = std::min(H, s.table.capacity - 1);
    return true;
}

// After a young collection (generation 0 or 1) that does not slide: no object changes generation,
// so each collected generation's range only shrinks to its first and last object. Both lie inside
// the old range; they are found by scanning in from its two ends, without walking what lies between.
void ShrinkYoungRanges(int32_t g)
{
    GCState& s = g_GC;
    GCObjectTable& t = s.table;
    for (int32_t j = 0; j <= g; ++j) {
        GCGeneration& G = s.generations[j];
        int32_t first = std::max(G.slotMin, 0), last = std::min(G.slotMax, t.capacity - 1);
        // The generation bytes first: a run of other generations' entries is passed without
        // reading the (eight times larger) object pointers.
        while (first <= last && !(t.gens[first] == j && t.objects[first])) ++first;
        while (last > first && !(t.gens[last] == j && t.objects[last])) --last;
        G.slotMin = first <= last ? first : INT32_MAX;
        G.slotMax = first <= last ? last : -1;
    }
}

void Compact(int32_t g, bool slide)
{
    GCState& s = g_GC;
    GCObjectTable& t = s.table;
    int32_t E, H;
    if (!TakeRange(g, E, H)) return;
    if (!slide) {
        for (int32_t i = E; i <= H; ++i)
            if (t.objects[i]) PromoteEntry(t, i, g);
        return;
    }
    int32_t place = E; // lowest candidate for the next survivor
    int32_t lastPlaced = E - 1;
    // Each move touches the object (its slot field). The range also holds objects the collection
    // did not count as survivors (made meanwhile, or of older generations): once the moves reach
    // the limit the rest stay where they are, and the free slots from place on are reused in place.
    int32_t movesLeft = kSlideSurvivorLimit;
    for (int32_t i = E; i <= H; ++i) {
        if (movesLeft > 0 && i + kPromotePrefetchDistance <= H)
            if (KZObjectBase* a = t.objects[i + kPromotePrefetchDistance]) __builtin_prefetch(&a->gcSlot, 1);
        KZObjectBase* o = t.objects[i];
        if (!o) continue;
        int32_t gen = t.gens[i];
        if (gen < g - 1) {
            if (o->flags & kObjFlagDisposable) {
                s.disposables[gen]->Remove(o);
                s.disposables[gen + 1]->Insert(o, o);
            }
            o->generation = ++gen;
        }
        int32_t dest = i;
        if (movesLeft > 0) {
            while (place < i && t.objects[place]) ++place;
            if (place < i) {
                dest = place;
                t.objects[dest] = o;
                t.gens[dest] = uint8_t(gen);
                t.attention[dest] = t.attention[i];
                t.objects[i] = nullptr;
                o->gcSlot = dest;
                --movesLeft;
            }
            place = dest + 1;
        }
        t.gens[dest] = uint8_t(gen);
        lastPlaced = dest;
        s.generations[gen].NoteSlot(dest);
    }
    // Past the last move the range keeps its holes: the free pair starts at the first of them.
    int32_t freeFrom = movesLeft > 0 ? std::max(lastPlaced, 0) : place;
    t.freeRangeCount = 0;
    if (freeFrom < t.capacity) t.PushRange(freeFrom, t.capacity - 1);
    if (t.searchHint > freeFrom + 1) t.searchHint = freeFrom;
}
} // namespace

// One run of the collector for generation g: (re)starts or resumes marking, and once the queue is
// empty runs the dispose pass, the sweep, the remembered-set and object promotion, and the
// statistics. Returns with phase 1 while marking goes on.
static void SweepStep(int32_t g, int32_t frame, bool forced, int64_t stepStart = -1);
namespace {
void CompactStep(bool unlimited);
}

static void RunCollector(int32_t g, int32_t frame, bool forced)
{
    GCState& s = g_GC;
    if (s.phase == 3) {
        SweepStep(s.collectedGeneration, frame, forced);
        return;
    }
    if (s.phase == 4) {
        CompactStep(forced);
        return;
    }
    int64_t start = Now();
    size_t words = size_t(s.table.capacity + 31) / 32;
    if (s.phase == 0) {
        if (g > 4) return;
        s.markBits.assign(words, 0u);
        s.epoch++;
        s.collectedGeneration = g;
        s.generations[g].traversal_time = 0;
        int32_t lo = INT32_MAX, hi = -1;
        for (int32_t i = 0; i <= g; ++i) {
            lo = std::min(lo, s.generations[i].slotMin);
            hi = std::max(hi, s.generations[i].slotMax);
        }
        if (hi < 0) lo = hi = 0;
        else hi += 1;
        s.collectRangeLo = lo;
        s.collectRangeHi = hi;
        DropMarkWork(s);
        s.phase = 1;
        s.markCount = 0;
        s.markAwaitingThread = false;
        s.markLimitGeneration = g;
        s.generations[g].rememberedSet->ForEach([](ObjectSet::Entry& e) { GC_QueueForMark(static_cast<KZObjectBase*>(e.key), true); });
    } else if (s.markBits.size() < words) {
        s.markBits.resize(words, 0u);
    }
    int64_t deadline = start + s.gc_target_frame_time;
    GCGeneration& G = s.generations[g];

    G.roots.clear();
    if (g_GCServices.auxRootInstances) {
        KZObjectBase* aux[3] = {nullptr, nullptr, nullptr};
        int32_t n = std::min(3, g_GCServices.auxRootInstances(aux));
        for (int32_t i = 0; i < n; ++i)
            if (aux[i]) G.roots.push_back(aux[i]);
    }
    for (KZObjectBase* r : s.pendingRoots) G.roots.push_back(r);
    for (KZObjectBase* r : G.roots) GC_QueueForMark(r, true);
    if (g_GCServices.queueKeptObjects) g_GCServices.queueKeptObjects();

    int32_t minBatch = 0;
    if (s.lastLiveCount != -1) {
        s.growthAverage = 0.02f * 3.0f * float(std::max(s.table.count - s.lastLiveCount, 0)) + 0.98f * s.growthAverage;
        minBatch = int32_t(s.growthAverage);
    }
    // Marking also keeps pace with allocation: at least as many entries as objects were made
    // since the last step, so a collection finishes while the heap grows at a steady rate. Objects
    // made while marking are queued at birth (but for literals of plain values, marked then), so a
    // step of that many entries alone may only keep up with them: a share of what the last
    // collection of this generation marked comes on top, and marking ends within about
    // kCollectionSpan steps whatever the budget lets the deadline add. (A marking that drags on
    // holds every frame's garbage back from the pools meanwhile.)
    minBatch = std::max(minBatch, s.allocationPace + G.objects_touched / kCollectionSpan);
    s.lastLiveCount = s.table.count;

    // The array holders of the last sweep wait, parked, for one more batch (their elements are
    // released by the merge before it): handed over now, while marking, their blocks are back in
    // the pools for the arrays made during marking instead of after it (the marking frames would
    // take fresh blocks for all of them). Unforced only: a forced collection waits below anyway.
    if (!forced && ThreadActive() && !GC_ThreadBusy() && GC_HoldersParked()) GC_PublishBatch(false);
    // Marking is over but for what was queued since, and the thread is still freeing the last
    // sweep: marking the frame's new objects at every step while it waits made each of those
    // frames a collector frame for no progress. They wait in the queue instead, up to about two
    // steps' worth (or a few hundred, which cost next to nothing to mark later), and are marked
    // together once the thread is free or the bound is reached.
    if (!forced && s.markAwaitingThread && ThreadActive() && (GC_ThreadBusy() || GC_HandOverWaiting()) &&
        s.markQueue.size() - s.markResume < std::max<size_t>(2 * size_t(minBatch), kMarkWaitQueueFloor)) {
        GC_PublishBatch(false);
        G.traversal_time += Now() - start;
        return;
    }
    if (!DrainQueue(forced, minBatch, deadline)) {
        G.traversal_time += Now() - start;
        return;
    }

    if (s.threadInUse && GC_ThreadRunning()) {
        // The last sweep's batches must all be freed before this one starts (its array holders are
        // deleted by the first batch after their own): unforced, a step that finds the thread busy
        // or a batch still waiting hands it over and marks on at the next step.
        if (!forced && (GC_ThreadBusy() || GC_HandOverWaiting())) {
            s.markAwaitingThread = true;
            GC_PublishBatch(false);
            G.traversal_time += Now() - start;
            return;
        }
        GC_WaitAndMerge();
    }
    s.threadInUse = s.threadRequested;
    int32_t lo = s.collectRangeLo, hi = std::min(s.collectRangeHi, s.table.capacity);

    // Dispose pass over the objects that have a dispose variable (not the whole range). Objects
    // whose dispose method runs now, and everything they reach, survive this collection (their
    // dispose flag is kept); the rest of the garbage is swept as usual, so a steady supply of
    // disposable garbage cannot stop the collector from freeing anything.
    int64_t tDispose = Now();
    if (Object_GetDisposeSlot() >= 0 && g_GCServices.callMethod) {
        std::vector<KZObjectBase*> candidates;
        for (int32_t gen = 0; gen <= g; ++gen) {
            s.disposables[gen]->ForEach([&](ObjectSet::Entry& e) {
                auto* o = static_cast<KZObjectBase*>(e.key);
                int32_t slot = o->gcSlot;
                if (slot >= lo && slot < hi && !IsMarked(slot) && !(o->flags & kObjFlagDisposed)) candidates.push_back(o);
            });
        }
        std::vector<KZObjectBase*> disposed;
        for (KZObjectBase* o : candidates) {
            RValue* m = o->FindDisposeMethod();
            if (!m || m->Kind() == VALUE_UNSET) continue;
            o->flags |= kObjFlagDisposed;
            RValue method = *m; // the call may change the object's variables
            g_GCServices.callMethod(&method, o);
            disposed.push_back(o);
        }
        if (!disposed.empty()) {
            s.keepDisposeFlags = true;
            for (KZObjectBase* o : disposed) GC_QueueForMark(o, true);
            DrainQueue(true, 0, 0);
            s.keepDisposeFlags = false;
        }
    }
    s.markLimitGeneration = 5;
    s.lastDisposeTime = Now() - tDispose;

    if (s.verify) VerifyBeforeSweep(g, lo, hi);

    // The sweep starts; unforced, it goes on over the next steps within the budget.
    s.phase = 3;
    s.sweepForced = forced;
    s.sweepHandOver = ThreadActive() && !forced;
    if (s.sweepHandOver) GC_ReserveHandOver(s.table.count);
    // A pair for each entry it may free, and a quarter more.
    const int64_t freeable = 2 * int64_t(s.table.count);
    if (s.table.freeRangeCount + freeable > s.table.freeRangeCapacity)
        s.table.ReserveRanges(s.table.freeRangeCount + freeable + freeable / 4);
    s.sweepCursor = lo;
    s.sweepSeen = 0;
    s.sweepSurvivors = 0;
    s.sweepOlder = 0;
    s.sweepStartCount = s.table.count;
    G.objects_collected = 0;
    G.traversal_time += Now() - start;
    // The sweep's first slice shares this step's deadlines with the marking (see SweepStep).
    SweepStep(g, frame, forced, start);
}

namespace {
std::vector<KZObjectBase*> g_garbageHolders;

// Frees one unmarked object of the collected generations found by the sweep.
void SweepOne(KZObjectBase* o, int32_t i, int32_t g)
{
    GCState& s = g_GC;
    if (o->gcSlot != i) KZ_ERROR_PRINTF("Entry in wrong slot - entry = %d, actual = %d\n", o->gcSlot, i);
    if (o->flags & kObjFlagRemembered) GC_RemoveFromRememberedSets(o);
    if (o->flags & kObjFlagDisposable) {
        s.disposables[o->generation]->Remove(o);
        o->flags &= ~kObjFlagDisposable;
    }
    if (s.sweepHandOver) {
        // A plain struct without weak references has nothing to let go of (saves touching the
        // object's first cache line); every other class runs its own PreFree.
        if (o->weakRefCount || o->objectKind != OBJECT_KIND_STRUCT) o->PreFree();
        if (o->objectKind == OBJECT_KIND_PROPERTY) Array_ForgetPropertyAccessor(o);
        s.table.Release(i);
        o->gcSlot = -1;
        GC_HandOver(o);
    } else if (o->objectKind == OBJECT_KIND_ARRAY_HOLDER) {
        // Released array values drop counts on array records, so every record must outlive the
        // objects freed in this sweep: holders go last (FinishSweep).
        g_garbageHolders.push_back(o);
    } else {
        // Pooled structs keep their small empty map for their next life.
        GC_FreeObject(o, true);
    }
    s.generations[g].objects_collected++;
}

// The end of a collection once the table pass is over: statistics, and the collector is idle.
void EndCollection(int32_t g, int32_t frame)
{
    GCState& s = g_GC;
    GCGeneration& G = s.generations[g];
    if (G.lastFrame == -1) {
        G.baselineTouched = s.markCount;
        G.baselineCollected = G.objects_collected;
    } else if (frame > G.lastFrame + 1) {
        bool olderSince = false;
        for (int32_t i = g + 1; i < kGCGenerations; ++i)
            if (s.generations[i].lastFrame > G.lastFrame) olderSince = true;
        if (olderSince) {
            G.baselineTouched = s.markCount;
            G.collectRatio = s.markCount ? float(G.objects_collected) / float(s.markCount) : 4096.0f;
        }
    }
    G.lastFrame = frame;
    G.objects_touched = s.markCount;
    s.dilutionEnded = s.dilutionCollection == g && g > 0;
    if (s.dilutionEnded) s.olderProbe[g - 1] = true;
    s.dilutionCollection = -1;
    s.allocatedSinceCollection = 0;
    s.phase = 0;
    s.collectRangeLo = s.collectRangeHi = 0;
    s.statsValid = true;
}

// One step of the in-place promotion pass (phase 4). Unforced steps stop at the deadline, checked
// every 1024 entries, once they have passed at least twice the entries allocated since the last
// step and a sixteenth of the range (so the pass always moves on, even with no budget at all).
void CompactStep(bool unlimited)
{
    GCState& s = g_GC;
    GCObjectTable& t = s.table;
    int64_t start = Now();
    int64_t deadline = start + s.gc_target_frame_time;
    int32_t g = s.compactGeneration;
    int32_t end = std::min(s.compactEnd, t.capacity - 1);
    // A sixteenth of the range at least: while the pass runs no collection starts, so it must not
    // let the garbage of many frames pile up; a larger share made the pass the frame's longest
    // pause (a quarter of a large young range took a millisecond).
    int32_t minEntries = std::max({4096, 2 * s.allocationPace, s.compactMinStep});
    int32_t i = s.compactCursor, done = 0;
    const uint32_t* fresh = s.compactNewBits.data();
    size_t freshWords = s.compactNewBits.size();
    while (i <= end) {
        // Promotion writes each promoted object's generation: the object some entries on is
        // fetched now, so that a pass over a young heap does not wait on every survivor in turn.
        int32_t ahead = i + kPromotePrefetchDistance;
        if (ahead <= end && t.gens[ahead] < g - 1)
            if (KZObjectBase* a = t.objects[ahead]) __builtin_prefetch(&a->generation, 1);
        if (t.objects[i]) {
            size_t w = size_t(i >> 5);
            bool isNew = w < freshWords && ((fresh[w] >> (i & 31)) & 1u);
            if (!isNew) PromoteEntry(t, i, g);
        }
        ++i;
        if (!unlimited && (++done & 1023) == 0 && done >= minEntries && Now() > deadline) break;
    }
    s.compactCursor = i;
    s.lastCompactTime += Now() - start;
    s.generations[g].traversal_time += Now() - start;
    if (i <= end) return;
    s.compactNewBits.clear();
    s.compactPromoteBelow = 0;
    if (s.verify) s.verifyFailures += GC_VerifyTable();
    EndCollection(g, s.compactFrame);
}

// Older-generation entries a sweep must have passed over, at least, before they call for a
// collection of the next generation.
constexpr int32_t kDilutionMinimum = 4096;

// A young collection's range holds older objects wherever freed slots were reused, and its sweep
// passes over each of them. Objects an older collection promoted that die soon after (medium-lived
// objects, alive when it ran) stay in their generation until a collection of it, which the
// promotion policy never calls for while the young collections free enough: they lengthen every
// young sweep and hold their memory for good. So a sweep that passed over more unmarked older
// entries than it kept young ones, and more than twice what was left of them after the last such
// call, makes the next collection take the next generation too. The first sweep after that
// collection records what is left (live older objects it could not free): a heap of long-lived
// objects calls for it again only once it has doubled.
void CheckDilution(int32_t g)
{
    GCState& s = g_GC;
    s.dilutedGeneration = -1;
    if (g >= 3 || s.sweepForced) return;
    const int32_t older = s.sweepOlder;
    if (s.olderProbe[g]) {
        s.olderProbe[g] = false;
        s.olderBase[g] = older;
        return;
    }
    if (older >= kDilutionMinimum && older > s.sweepSurvivors && older > 2 * int64_t(s.olderBase[g])) s.dilutedGeneration = g + 1;
}

// After the sweep: holders, hand-over, remembered-set promotion, then the table pass (compaction
// or in-place promotion) and the statistics. Unforced, an in-place pass goes on over the next
// steps (phase 4).
void FinishCollection(int32_t g, int32_t frame, bool unlimited)
{
    GCState& s = g_GC;
    int32_t lo = s.collectRangeLo, hi = std::min(s.collectRangeHi, s.table.capacity);
    CheckDilution(g);
    for (KZObjectBase* o : g_garbageHolders) {
        ScriptArray* a = static_cast<GCArrayThing*>(o)->array;
        if (!a) continue;
        for (int32_t i = 0; i < a->length; ++i) RValue_Free(&a->items[i]);
        a->length = 0;
    }
    for (KZObjectBase* o : g_garbageHolders) GC_FreeObject(o, false);
    g_garbageHolders.clear();

    if (s.sweepHandOver) {
        if (!GC_PublishBatch(true)) s.collection_time = 0;
    }

    for (int32_t j = g - 2; j >= 0; --j) {
        ObjectSet* from = s.generations[j].rememberedSet;
        from->ForEach([&](ObjectSet::Entry& e) { s.generations[j + 1].AddRemembered(static_cast<KZObjectBase*>(e.key)); });
        s.generations[j].ClearRemembered();
    }

    int64_t tCompact = Now();
    s.lastCompactTime = 0;
    int32_t survivors = s.sweepSurvivors;
    // A range without survivors is as sparse as it gets: compacting it also shrinks the young
    // slot ranges back to what was allocated meanwhile (otherwise they only ever grow).
    // Collections of generation 2 and above promote in place: sliding their range would touch
    // every survivor, a pause proportional to the whole heap. The young ranges, where most
    // collections happen, are kept dense by the young collections' sliding.
    // Sliding also touches every survivor it moves, so it is bounded too: with many survivors the
    // ranges are only recomputed (from the generation bytes) and freed slots are reused in place.
    bool sparse = (survivors > 0 && double(hi - lo) / survivors > 2.0) || (survivors == 0 && hi > lo);
    if (sparse || g > 1) {
        bool slide = sparse && g <= 1 && survivors <= kSlideSurvivorLimit;
        // A young collection that does not slide promotes nothing: its ranges are only narrowed.
        if (slide || unlimited || g <= 1) {
            if (slide || g > 1) Compact(g, slide);
            else ShrinkYoungRanges(g);
            s.lastCompactTime = Now() - tCompact;
            if (s.verify) s.verifyFailures += GC_VerifyTable();
        } else {
            // In place, touching every young survivor: spread over steps like the sweep.
            int32_t E, H;
            if (TakeRange(g, E, H)) {
                s.phase = 4;
                s.compactGeneration = g;
                s.compactFrame = frame;
                s.compactCursor = E;
                s.compactEnd = H;
                s.compactMinStep = (H - E + 1) / 16 + 1;
                s.compactPromoteBelow = g - 1;
                s.compactNewBits.assign(size_t(s.table.capacity + 31) / 32, 0u);
                s.collectRangeLo = s.collectRangeHi = 0;
                CompactStep(false);
                return;
            }
        }
    }
    EndCollection(g, frame);
}
} // namespace

// Sweeps [cursor, hi) in bitmap order; unforced steps stop at their deadline (checked every 256
// entries). Until the sweep has passed them, unmarked objects of the range count as condemned:
// nothing can reach them except weak references, which read them as gone (GC_IsCondemned).
// stepStart >= 0: the step that ended marking goes on to the sweep's first slice. Its deadlines run
// from the step's start and it has no floor: a floor share on top of the marking made that step
// the collection's longest (both shares in one frame), and the later steps' floors still end the
// sweep within its span.
static void SweepStep(int32_t g, int32_t frame, bool forced, int64_t stepStart)
{
    GCState& s = g_GC;
    const int64_t sweepStart = Now();
    const int64_t start = stepStart >= 0 ? stepStart : sweepStart;
    // Half the budget (past the floor paced by allocation, below): what the sweep has left is
    // condemned already and costs only memory until it is freed, so the other half stays with the
    // frame. A sweep that spent the whole budget was the cost of most frames under steady
    // allocation; a smaller share let the heap grow enough to slow the frame's own work.
    int64_t deadline = start + s.gc_target_frame_time / 2;
    bool unlimited = forced || s.sweepForced;
    int32_t hi = std::min(s.collectRangeHi, s.table.capacity);
    GCObjectTable& t = s.table;
    KZObjectBase** objects = t.objects;
    const uint8_t* gens = t.gens;
    const uint8_t* attention = t.attention;
    const uint32_t* bits = s.markBits.data();
    const int32_t markedEnd = int32_t(std::min<size_t>(s.markBits.size() * 32, size_t(INT32_MAX)));
    const bool handOver = s.sweepHandOver;
    int32_t i = s.sweepCursor;
    int32_t sinceCheck = 0;
    // Paced by allocation: at least twice as many objects as were made since the last step (empty
    // entries cost next to nothing and do not count), and at least a share of the objects the
    // sweep started with, so it ends within about kCollectionSpan steps. Paced by allocation alone,
    // a sweep of a large heap lasted many frames; the objects made meanwhile all outlive this
    // collection, so the next one started with a larger heap still, and the heap settled at many
    // times the live objects, its garbage held back from the pools for dozens of frames.
    int32_t minObjects = stepStart >= 0 ? 0 : std::max(2 * s.allocationPace, s.sweepStartCount / kCollectionSpan), done = 0;
    // Past that floor a step goes on to a larger share while it stays cheap: the fewer frames a
    // sweep takes, the more frames between collections have no collector work at all, and a sweep
    // over entries already in memory frees thousands of objects in a fraction of the frame. The
    // larger share asks only for the budget's deadline; the floor is held to a few budgets more,
    // so a step that meets cold entries or fresh pages stays as short as before.
    const int32_t quickObjects = std::max(minObjects, s.sweepStartCount / kSweepQuickSpan);
    const int64_t capDeadline = start + kSweepCapBudgets * s.gc_target_frame_time;
    // The counts stay in registers, and the plain structs handed over are gathered here and
    // appended to the hand-over list together (before any other object is, so the list keeps the
    // table's order).
    int32_t seen = s.sweepSeen, survivors = s.sweepSurvivors, older = s.sweepOlder, collected = 0;
    const int32_t seenLimit = s.sweepStartCount;
    // Array holders with nothing to let go of are gathered apart, for the sweep's last batch.
    constexpr int32_t kGather = 256;
    KZObjectBase* gathered[kGather];
    KZObjectBase* gatheredHeld[kGather];
    int32_t gatheredCount = 0, gatheredHeldCount = 0;
    auto flush = [&] {
        if (gatheredCount) GC_HandOverMany(gathered, gatheredCount);
        gatheredCount = 0;
    };
    auto flushHeld = [&] {
        if (gatheredHeldCount) GC_HandOverHeldMany(gatheredHeld, gatheredHeldCount);
        gatheredHeldCount = 0;
    };
    while (i < hi && seen < seenLimit) {
        KZObjectBase* o = objects[i];
        if (o) {
            ++seen;
            ++done;
            const bool marked = i < markedEnd && ((bits[i >> 5] >> (i & 31)) & 1u);
            if (marked) {
                ++survivors;
            } else if (gens[i] <= g) {
                const uint8_t need = attention[i];
                if (handOver && need != kGCAttentionNeeded) {
                    // A plain struct, or an array holder, with nothing to let go of: the thread
                    // clears its slot field.
                    const int32_t kind = need ? OBJECT_KIND_ARRAY_HOLDER : OBJECT_KIND_STRUCT;
                    if (s.verify && (o->gcSlot != i || o->objectKind != kind || o->weakRefCount ||
                                     (o->flags & (kObjFlagRemembered | kObjFlagDisposable)) || o->generation > g)) {
                        s.verifyFailures++;
                        KZ_ERROR_PRINTF("GC verify: entry %d handed over without its attention mark\n", i);
                    }
                    t.ReleaseTaken(i);
                    ++collected;
                    if (!need) {
                        gathered[gatheredCount++] = o;
                        if (gatheredCount == kGather) flush();
                    } else {
                        gatheredHeld[gatheredHeldCount++] = o;
                        if (gatheredHeldCount == kGather) flushHeld();
                    }
                } else {
                    flush();
                    flushHeld();
                    SweepOne(o, i, g);
                    // (Its class's free runs arbitrary code: the table is read afresh.)
                    objects = t.objects;
                    gens = t.gens;
                    attention = t.attention;
                    bits = s.markBits.data();
                }
            } else {
                ++older;
            }
        }
        ++i;
        if (!unlimited && ++sinceCheck >= 256) {
            sinceCheck = 0;
            if (done >= minObjects) {
                const int64_t now = Now();
                if (now > capDeadline || (done >= quickObjects && now > deadline)) break;
            }
        }
    }
    flush();
    flushHeld();
    s.sweepSeen = seen;
    s.sweepSurvivors = survivors;
    s.sweepOlder = older;
    s.generations[g].objects_collected += collected;
    s.sweepCursor = i;
    s.lastSweepTime += Now() - sweepStart;
    if (i < hi && s.sweepSeen < s.sweepStartCount) {
        // The structs this step freed go to the thread now, if it is free (else at the next step).
        if (handOver) GC_PublishBatch(false);
        s.generations[g].traversal_time += Now() - sweepStart;
        return;
    }
    FinishCollection(g, frame, unlimited);
    s.generations[g].traversal_time += Now() - sweepStart;
}

// Completes a sweep or a promotion pass that is spread over steps, with the end-of-collection
// policy of GC_Collect.
static void FinishPendingSweep()
{
    GCState& s = g_GC;
    if (s.phase == 4) {
        CompactStep(true);
    } else {
        if (s.phase != 3) return;
        s.sweepForced = true;
        SweepStep(s.collectedGeneration, s.gc_frame, true);
    }
    s.generation_collected = s.collectedGeneration;
    s.nextGeneration = 0;
    s.gc_frame++;
}

bool GC_IsCondemned(const KZObjectBase* object)
{
    const GCState& s = g_GC;
    if (s.phase != 3 || !object) return false;
    int32_t slot = object->gcSlot;
    return slot >= s.sweepCursor && slot < s.collectRangeHi && !IsMarked(slot) && object->generation <= s.collectedGeneration;
}

void GC_NoteVariable(KZObjectBase* object, int32_t slot)
{
    if (slot == g_VariableDisposeSlot && slot >= 0 && !(object->flags & kObjFlagDisposable) && g_GC.disposables[0]) {
        object->flags |= kObjFlagDisposable;
        GC_NoteAttention(object);
        g_GC.disposables[std::clamp(object->generation, 0, 4)]->Insert(object, object);
    }
}

// The collector step: once per game step with -1 (automatic generation choice), or with an
// explicit generation to collect at least that far now, synchronously.
void GC_Collect(int32_t generation)
{
    GCState& s = g_GC;
    if (!g_initialised) return;
    s.allocationPace = s.allocatedSinceStep;
    s.allocatedSinceStep = 0;
    s.statsValid = false;
    s.lastSweepTime = s.lastCompactTime = 0;
    // The pause between automatic collections: a collection marks about the live objects, so one
    // started only once as many objects again have been made costs a bounded amount of marking per
    // object made, where starting the next one at once marked the whole live heap again for every
    // few frames of allocation (and queued everything made meanwhile too). Most frames then have
    // no collector work at all; the garbage of the pause waits in the table meanwhile, a heap of
    // about twice the live objects at most. The steps' cap keeps a heap that no longer allocates
    // collecting now and then (weak references, dispose methods).
    const bool stepping = s.gc_enable || s.collectRequested;
    if (stepping) s.allocatedSinceCollection += s.allocationPace;
    const bool rests = stepping && s.phase == 0 && generation < 0 && !s.collectRequested && s.pauseSteps < kPauseStepsMax &&
                       int64_t(s.allocatedSinceCollection) * 100 < int64_t(s.pausePercent) * s.markCount;
    // Take back what the thread has finished as soon as it is done, so freed structs return to
    // their pools for the next frame, and hand over what a sweep step left waiting. A step that
    // rests leaves a finished batch with the thread while the pools still hold kMergeWaitSteps
    // steps' worth of allocation: the merge copies the pools' storage (tens of microseconds for a
    // pool of a hundred thousand), which would make a frame with no collector work one with some.
    if (GC_ThreadRunning() && !GC_ThreadBusy()) {
        const bool wait = rests && !GC_HandOverWaiting() &&
                          GC_MergeCanWait(int32_t(std::min<int64_t>(int64_t(kMergeWaitSteps) * std::max(s.allocationPace, 64), INT32_MAX / 2)));
        if (!wait) GC_MergeFreed();
        if (GC_HandOverWaiting()) GC_PublishBatch(false);
    }
    GC_WakeThreadForPages();
    {
        // The entries the next steps' allocations take from the table's fresh end, written in now.
        int32_t highest = -1;
        for (const GCGeneration& g : s.generations) highest = std::max(highest, g.slotMax);
        s.table.CommitThrough(TableCommitTarget(highest + 1));
    }
    if (!stepping) return;
    if (rests) {
        s.pauseSteps++;
        return;
    }
    s.pauseSteps = 0;
    bool forced = false;
    if (s.collectRequested || generation >= 0) {
        // A sweep in progress is finished first (its garbage is already condemned and partly
        // handed over); running marking is abandoned.
        if (s.phase == 3 || s.phase == 4) FinishPendingSweep();
        if (s.phase != 0) {
            // Abandon the running collection.
            DropMarkWork(s);
            s.collectRangeLo = s.collectRangeHi = 0;
                    s.markLimitGeneration = 5;
        }
        s.phase = 0;
        forced = true;
    }
    s.collectRequested = false;
    if (s.phase == 0) {
        if (generation >= 0) {
            s.nextGeneration = std::min(generation, 4);
        } else {
            int32_t h = std::min(s.generationHint + 1, 3);
            if (s.nextGeneration <= h) s.nextGeneration = h;
        }
        if (generation < 0) {
            s.generationHint = -1;
            if (s.dilutedGeneration > s.nextGeneration) {
                s.nextGeneration = s.dilutedGeneration;
                s.dilutionCollection = s.nextGeneration;
            }
        }
        s.dilutedGeneration = -1;
        for (int32_t i = 0; i < s.nextGeneration; ++i) {
            ObjectSet* set = s.generations[i].rememberedSet;
            if (set->capacity > 16 && set->count * 16 < set->capacity) set->ShrinkTo(16);
        }
    } else if (generation < 0) {
        s.generationHint = -1;
    }
    RunCollector(s.nextGeneration, s.gc_frame, forced);
    if (s.phase == 1 || s.phase == 3 || s.phase == 4) return;
    if (s.phase == 2) {
        s.generation_collected = s.nextGeneration;
        s.phase = 0;
        s.gc_frame++;
        return;
    }
    int32_t g = s.nextGeneration;
    s.generation_collected = g;
    GCGeneration& G = s.generations[g];
    // A collection called for by older garbage (CheckDilution) is no sign of a growing heap: its
    // longer traversal must not make the next one promote the young survivors into the generation
    // it has just emptied.
    const bool dilution = s.dilutionEnded;
    s.dilutionEnded = false;
    if (dilution || (G.objects_touched <= 200 && G.traversal_time <= 500)) {
        s.nextGeneration = 0;
        s.gc_frame++;
        return;
    }
    bool promote = false;
    int32_t live = G.objects_touched - G.objects_collected;
    int32_t baseLive = G.baselineTouched - G.baselineCollected;
    if (baseLive > 0 && double(live) / baseLive > 2.0) promote = true;
    else if (g < 3 && G.objects_touched > 0 && G.collectRatio == 0.0f) promote = true;
    else if (g < 3 && G.objects_touched > 0 && G.collectRatio > 0.0f) {
        double r = double(G.objects_collected) / G.objects_touched;
        promote = r < 4.0 && r / G.collectRatio < 0.5;
        G.collectRatio *= 1.1f;
    }
    if (!promote && (g == 1 || g == 2) && s.generations[g - 1].traversal_time > 0 &&
        double(G.traversal_time) / double(s.generations[g - 1].traversal_time) > 2.0)
        promote = true;
    if (promote) {
        s.nextGeneration = g + 1;
        if (s.nextGeneration >= 4) {
            s.generations[3].baselineTouched = s.generations[3].objects_touched;
            s.nextGeneration = 3;
        }
    } else {
        s.nextGeneration = 0;
    }
    s.gc_frame++;
}

void GC_CollectAll()
{
    if (g_GC.headless) return;
    bool enable = g_GC.gc_enable;
    g_GC.gc_enable = true;
    GC_Collect(4);
    if (GC_ThreadRunning()) GC_WaitAndMerge();
    g_GC.gc_enable = enable;
}

void GC_Reset()
{
    FinishPendingSweep();
    if (GC_ThreadRunning()) GC_WaitAndMerge();
    g_GC.nextGeneration = 0;
    g_GC.gc_frame = 0;
    for (GCGeneration& g : g_GC.generations) {
        g.roots.clear();
        g.ClearRemembered();
        g.slotMin = INT32_MAX;
        g.slotMax = -1;
        g.lastFrame = -1;
        g.baselineTouched = g.baselineCollected = 0;
        g.objects_touched = g.objects_collected = 0;
        g.collectRatio = 4096.0f;
    }
    // Live objects keep their slots: give every generation back the range its objects occupy.
    GCObjectTable& t = g_GC.table;
    for (int32_t i = 0; i < t.capacity; ++i)
        if (KZObjectBase* o = t.objects[i]) {
            o->flags &= ~(kObjFlagRemembered | kObjFlagRememberedGens);
            g_GC.generations[o->generation].NoteSlot(i);
        }
}

void GC_ReleaseRoots()
{
    FinishPendingSweep();
    if (GC_ThreadRunning()) GC_WaitAndMerge();
    if (g_globalObject) {
        for (int32_t i = 0; i <= g_globalObject->generation; ++i) g_GC.generations[i].RemoveRemembered(g_globalObject);
    }
    g_globalObject = nullptr;
    g_pObjectContainer = nullptr;
    Object_NoteBoxesMoved();
}

void GC_InitGameRoots(KZObjectBase* globalObject, bool startThread)
{
    int32_t gen = g_GC.allocationGeneration;
    g_GC.allocationGeneration = 4;
    g_globalObject = globalObject;
    Object_NoteBoxesMoved();
    g_pObjectContainer = new GCObjectContainer(0);
    globalObject->AddObject("@@ObjectContainer@@", g_pObjectContainer, kMemberConfigurable | kMemberWritable);
    for (KZObjectBase* o : g_GC.pendingRoots) g_pObjectContainer->AddObject(o);
    g_GC.pendingRoots.clear();
    g_GC.generations[4].AddRemembered(globalObject);
    if (startThread) GC_StartThread();
    g_GC.allocationGeneration = gen == 4 ? 0 : gen;
}

KZObjectBase* GC_GetGlobalObject() { return g_globalObject; }

void GC_SetVerify(bool on) { g_GC.verify = on; }

namespace {
// Whether o's members or slot array hold a reference the marker would follow.
bool HoldsMemberReference(const KZObjectBase* o)
{
    auto traced = [](const RValue* v) {
        uint32_t k = v->Kind();
        return k < 32 && ((kTracedValueKinds >> k) & 1u) && v->v64 != 0;
    };
    if (const SlotMap* map = o->varMap)
        for (int32_t i = 0; i < map->capacity; ++i)
            if (map->entries[i].hash && traced(map->entries[i].value)) return true;
    if (o->slots)
        for (int32_t i = 0; i < o->numSlots; ++i)
            if (traced(&o->slots[i])) return true;
    return false;
}
} // namespace

// Table invariants: every entry names its own slot, lies inside its generation's slot range, the
// count matches, no struct flagged as holding no reference holds one, and the box pool's free list
// lies inside its pages.
int32_t GC_VerifyTable()
{
    GCObjectTable& t = g_GC.table;
    int32_t problems = 0, live = 0;
    for (int32_t i = 0; i < t.capacity; ++i) {
        KZObjectBase* o = t.objects[i];
        if (!o) continue;
        ++live;
        if ((o->flags & kObjFlagNoRefs) && HoldsMemberReference(o) && problems++ < 10)
            KZ_ERROR_PRINTF("GC verify: struct %p (slot %d) is flagged as holding no reference but holds one\n", static_cast<void*>(o), i);
        bool bad = o->gcSlot != i || o->generation < 0 || o->generation >= kGCGenerations || t.gens[i] != o->generation;
        // Entries a promotion pass under way has not reached yet get their range when it does.
        bool ranged = g_GC.phase != 4 || i < g_GC.compactCursor || i > g_GC.compactEnd;
        if (!bad && ranged) {
            const GCGeneration& g = g_GC.generations[o->generation];
            bad = i < g.slotMin || i > g.slotMax;
        }
        if (bad && problems++ < 10)
            KZ_ERROR_PRINTF("GC verify: table entry %d holds object with slot %d, generation %d outside its range\n", i, o->gcSlot,
                            o->generation);
    }
    if (live != t.count && problems++ < 10) KZ_ERROR_PRINTF("GC verify: table count %d, live entries %d\n", t.count, live);
    if (!VarPool_CheckFreeList()) {
        ++problems;
        KZ_ERROR_PRINTF("GC verify: value box free list corrupt\n");
    }
    return problems;
}

GCStats GC_GetStats()
{
    GCStats st{};
    const GCGeneration& g = g_GC.generations[std::clamp(g_GC.generation_collected, 0, 4)];
    if (g_GC.statsValid) {
        st.objects_touched = g.objects_touched;
        st.objects_collected = g.objects_collected;
        st.traversal_time = g.traversal_time;
    }
    st.collection_time = g_GC.collection_time;
    st.gc_frame = g_GC.gc_frame;
    st.generation_collected = g_GC.generation_collected;
    st.num_generations = kGCGenerations;
    for (int32_t i = 0; i < g_GC.table.capacity; ++i)
        if (KZObjectBase* o = g_GC.table.objects[i]) st.objectsPerGeneration[std::clamp(o->generation, 0, 4)]++;
    return st;
}
