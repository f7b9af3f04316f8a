#include "runner/gc/WriteBarrier.h"
#include "runner/gc/HolderPool.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

// ---- main-thread check -----------------------------------------------------------------------------
namespace {
std::thread::id g_mainThread;
bool g_mainThreadKnown = false;
} // namespace
std::atomic<uint32_t> g_GCMainThreadMark{0};
constinit __attribute__((tls_model("initial-exec"))) thread_local uint32_t t_GCMainThreadMark = 0;

void GC_MarkMainThread()
{
    g_mainThread = std::this_thread::get_id();
    g_mainThreadKnown = true;
    t_GCMainThreadMark = g_GCMainThreadMark.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool GC_CheckMainThreadSlow(const char* text)
{
    if (!g_mainThreadKnown) return true;
    uint32_t mark = g_GCMainThreadMark.load(std::memory_order_relaxed);
    if (t_GCMainThreadMark == mark) return true;
    if (std::this_thread::get_id() == g_mainThread) {
        t_GCMainThreadMark = mark;
        return true;
    }
    KZ_ERROR_PRINTF("THREAD SAFETY ERROR, this code can only be executed on the main thread:\n%s\n", text);
    return false;
}

// ---- write-container stack -------------------------------------------------------------------------
GCWriteContainerStack g_GCWriteStack;
int32_t g_GCWriteDepth = 0;

void GC_GrowWriteContainers()
{
    GCWriteContainerStack& s = g_GCWriteStack;
    s.capacity = s.capacity ? s.capacity * 2 : 16;
    s.items = static_cast<KZObjectBase**>(KZ_REALLOC(s.items, sizeof(KZObjectBase*) * uint64_t(s.capacity)));
}

// A copy made with no write container (onto the interpreter's stack, into a temporary) stores the
// object into nothing the collector traces: there is no barrier to run.
void GC_ObjectCopied(KZObjectBase* o)
{
    if (KZObjectBase* c = GC_GetWriteContainer()) GC_WriteBarrier(c, o);
}

// ---- write barrier -----------------------------------------------------------------------------------

namespace {
// The barrier's work once the common cases are out of the way (see GC_WriteBarrier): a store during
// marking or a promotion pass, or an old container that is not yet in every remembered set the
// value's generation needs. Out of line, so the common case saves no registers for it.
__attribute__((noinline)) void WriteBarrierSlow(KZObjectBase* container, KZObjectBase* value)
{
    GCState& s = g_GC;
    bool queued = false;
    bool valueCandidate = false;
    if (s.phase == 1) {
        int32_t vs = value->gcSlot;
        valueCandidate = vs >= s.collectRangeLo && vs < s.collectRangeHi && value->markEpoch != s.epoch &&
                         value->generation <= s.collectedGeneration;
        if (valueCandidate) {
            int32_t cs = container->gcSlot;
            bool containerOutside = cs < s.collectRangeLo || cs >= s.collectRangeHi;
            if (container->markEpoch == s.epoch || containerOutside) {
                GC_QueueForMark(value, false);
                queued = true;
            }
        }
    }
    // While a promotion pass is under way (phase 4) a container young enough to be promoted by it
    // counts as one generation older: if the pass promotes it later, the young value it now holds
    // must already have it remembered. (A container the pass has already promoted, or leaves
    // alone, is remembered one generation further than needed: an extra root, nothing more.)
    int32_t containerGeneration = container->generation;
    if (s.phase == 4 && containerGeneration < s.compactPromoteBelow) containerGeneration++;
    if (containerGeneration > value->generation) {
        // The container (not the value) is remembered in the value's generation and in every
        // generation up to its own: a young collection then traces the container's current
        // references, so a young object the container has let go of is not kept alive by the set.
        if (valueCandidate && !queued) GC_QueueForMark(value, false);
        // Stores into an old container that is already in every set needed (an array of young
        // objects filled element by element) stop here.
        uint32_t need = GC_RememberedSetBits(value->generation, containerGeneration);
        if ((container->flags & need) == need) return;
        for (int32_t i = value->generation; i < containerGeneration; ++i) s.generations[i].AddRemembered(container);
    }
}
} // namespace

// container now holds a reference to value. While marking, a value stored behind the wavefront (into
// a marked container, or one the collection does not trace) is queued. When an older object comes to
// refer to a younger one, the container becomes a root of the collections of every generation from
// the value's up to (not including) its own.
void GC_WriteBarrier(KZObjectBase* container, KZObjectBase* value)
{
    Runner_CheckMainThread("You are copying a struct/array to another struct/array or a data structure on a thread");
    if (!container || !value) return;
    // The container holds a reference now: the marker walks its members again.
    container->flags &= ~kObjFlagNoRefs;
    // Outside marking and promotion, a store into a container no older than the value needs
    // nothing (the usual store: a new struct's members, a young object into a young one), nor does
    // one into an old container already in every set the value's generation needs (a ring of
    // young objects held by an old array).
    if (GC_WriteBarrierDone(container, value, GC_BarrierPhase())) return;
    WriteBarrierSlow(container, value);
}

// ---- deferred-free list ------------------------------------------------------------------------------

void GCDeferredFreeList::AddValue(RValue* value, uint8_t recycle)
{
    if (valueCount >= valueCapacity) {
        valueCapacity = valueCapacity ? valueCapacity * 2 : 1;
        values = static_cast<RValue**>(KZ_REALLOC(values, sizeof(RValue*) * uint64_t(valueCapacity)));
        recycleBox = static_cast<uint8_t*>(KZ_REALLOC(recycleBox, uint64_t(valueCapacity)));
    }
    values[valueCount] = value;
    recycleBox[valueCount] = recycle;
    valueCount++;
}

void GCDeferredFreeList::AddHolder(GCArrayThing* holder)
{
    if (holderCount >= holderCapacity) {
        holderCapacity = holderCapacity ? holderCapacity * 2 : 1;
        holders = static_cast<GCArrayThing**>(KZ_REALLOC(holders, sizeof(GCArrayThing*) * uint64_t(holderCapacity)));
    }
    holders[holderCount++] = holder;
}

void GCDeferredFreeList::AddBox(RValue* box, GCDeferredFreeList* list)
{
    if (!list) {
        VarPool_ReleaseBox(box);
        return;
    }
    list->boxes.Push(box);
}

// ---- the collector's thread --------------------------------------------------------------------------
namespace {
// Objects of a pooled kind the thread emptied in this batch, in the order freed; the merge puts
// them on their kind's pool, the last one on top.
using ReturnedPool = PointerStack<KZObjectBase>;

struct GCThreadState {
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::mutex termMutex; // "TermMutex": guards the sleep and the wake-up
    std::condition_variable wake;
    // Batch counters: the thread has work while done < requested. Release on the writer's side and
    // acquire on the reader's side order every hand-over and deferred-list access between threads.
    std::atomic<int32_t> requested{0};
    std::atomic<int32_t> done{0};
    // The thread's batch: the main thread touches it only while the thread has none (done ==
    // requested), to merge what it freed and to hand the next batch over.
    GCWorkList<KZObjectBase*> handOver;
    int32_t handedCount = 0;
    // Main thread only. Plain structs a running sweep has freed, waiting for the next batch: each
    // sweep step hands its own over when the thread is free, so the structs come back to their pool
    // a few frames after they died instead of all at once after the whole sweep (while the sweep
    // runs over many frames, the pool would run dry and the frame make fresh structs meanwhile).
    GCWorkList<KZObjectBase*> filling;
    // Main thread only. The other objects the sweep freed: they go in the sweep's last batch, behind
    // every struct of the sweep, because array holders must outlive the values released with them
    // (see DeleteParkedHolders).
    GCWorkList<KZObjectBase*> held;
    GCDeferredFreeList list;
    ReturnedPool returned[OBJECT_KIND_COUNT];
    // Holders emptied for the holder pool, joining it at the merge.
    PointerStack<GCArrayThing> returnedHolders;
    std::atomic<int64_t> collectionTime{0};
    // The pools as the batch was published: what each held and the room it had left (objects by
    // kind, then the fast box free list, then the array holders).
    int32_t poolHeld[OBJECT_KIND_COUNT + 2] = {};
    int32_t poolRoom[OBJECT_KIND_COUNT + 2] = {};
    bool atexitRegistered = false;
};
GCThreadState& Thread()
{
    static GCThreadState* s = new GCThreadState(); // outlives every static destructor
    return *s;
}

// Frees every holder parked by the previous batch (its elements were released by the merge since):
// onto `returned` for the pool (HolderPool.h), or deleted when returned is null.
void DeleteParkedHolders(GCDeferredFreeList& list, PointerStack<GCArrayThing>* returned)
{
    for (int32_t i = list.holderCount - 1; i >= 0; --i) {
        GCArrayThing* h = list.holders[i];
        if (!h) {
            KZ_ERROR_PRINTF("NULL array found in free list\n");
            continue;
        }
        if (!h->array) KZ_ERROR_PRINTF("Array in free list is malformed\n");
        if (returned) HolderPool_Return(h, *returned);
        else delete h;
    }
    list.holderCount = 0;
}

// Free entries kept below a hand-back stack's items beyond what the pool holds when the batch is
// published, for what the main thread frees until the merge.
constexpr int32_t kRoomMargin = 1024;
// The entries of GCThreadState::poolHeld and poolRoom past the object kinds'.
constexpr int32_t kPoolEntryBoxes = OBJECT_KIND_COUNT;
constexpr int32_t kPoolEntryHolders = OBJECT_KIND_COUNT + 1;

// Writes one entry of every page of n free entries from `from`: storage made afresh for the batch
// is faulted in by the thread that calls this (the collector's, before its batch ends) rather than
// by the merge that later copies a pool's items there.
template <class T>
void TouchEntries(T** from, size_t n)
{
    constexpr size_t kStride = 4096 / sizeof(T*);
    for (size_t i = 0; i < n; i += kStride) from[i] = nullptr;
    if (n) from[n - 1] = nullptr;
}
// The room a stack keeps below its items.
template <class T>
void TouchRoomBelow(PointerStack<T>& stack)
{
    TouchEntries(stack.block, size_t(stack.RoomBelow()));
}

// A batch with too little room below its items for a pool's is copied onto the pool at the merge.
// When the pool has too little room left for it, it would grow there: fresh storage, every pooled
// item copied over and faulted in on the main thread. Instead the batch's items move up here,
// above room for the pool's (faulted in by this thread, with as much again spare above), and the
// merge copies the pool's under them: the same copy, into memory already in. held and room are the
// pool's count and free room when the batch was published.
template <class T>
bool RaiseAbovePool(PointerStack<T>& stack, int32_t held, int32_t room)
{
    if (stack.count <= 0 || stack.count <= room - kRoomMargin) return false;
    if (!stack.RaiseItems(held + kRoomMargin, held + kRoomMargin)) return false;
    TouchRoomBelow(stack);
    TouchEntries(stack.items + stack.count, size_t(stack.capacity - stack.count));
    return true;
}

void RunBatch(GCThreadState& t)
{
    DeleteParkedHolders(t.list, &t.returnedHolders);
    // Maps are recycled: a pooled struct keeps its small empty map for its next life.
    for (int32_t i = 0; i < t.handedCount; ++i) GC_FreeObjectDeferred(t.handOver[size_t(i)], true, &t.list);
    // A hand-back stack whose items will not fit on its pool's free room, and that the publish could
    // not keep room below for within its storage, moves here above fresh room for the pool's items,
    // faulted in off the main thread (a pool of tens of thousands of structs and twice as many boxes
    // is hundreds of fresh pages, faulted in one by one inside a collector step otherwise).
    for (int32_t k = 0; k < OBJECT_KIND_COUNT; ++k) RaiseAbovePool(t.returned[k], t.poolHeld[k], t.poolRoom[k]);
    RaiseAbovePool(t.list.boxes, t.poolHeld[kPoolEntryBoxes], t.poolRoom[kPoolEntryBoxes]);
    RaiseAbovePool(t.returnedHolders, t.poolHeld[kPoolEntryHolders], t.poolRoom[kPoolEntryHolders]);
    t.done.fetch_add(1, std::memory_order_release);
}

// Wakes about once per frame (never later than 40 ms) with a smoothed sleep; a new batch wakes it
// at once.
void ThreadProc()
{
    // Named so that debuggers, profilers and crash reports tell the collector's thread apart.
    pthread_setname_np(pthread_self(), "GC Thread");
    GCThreadState& t = Thread();
    int64_t previousStart = -1;
    int64_t sleepUs = -1;
    while (!t.stop.load(std::memory_order_acquire)) {
        int64_t now = g_GCServices.microseconds();
        int64_t nextWake = -1;
        bool pending = t.done.load(std::memory_order_acquire) < t.requested.load(std::memory_order_acquire);
        if (previousStart >= 0) {
            double fps = g_GCServices.framesPerSecond ? g_GCServices.framesPerSecond() : 60.0;
            int64_t n = int64_t(fps);
            if (n < 2) n = 1;
            int64_t frameTime = 1000000 / n;
            int64_t wait = pending ? std::min(now - previousStart, frameTime) : frameTime;
            nextWake = now + std::min<int64_t>(wait, 40000);
        }
        previousStart = now;
        if (pending) RunBatch(t);
        // Pools that grew get their next pages made here, so fresh memory is faulted in off the
        // main thread; one page at a time, a batch handed over meanwhile coming first (the
        // collection waits for it).
        while (!t.stop.load(std::memory_order_acquire) &&
               t.done.load(std::memory_order_acquire) >= t.requested.load(std::memory_order_acquire) &&
               (MemoryManager_PreparePage() || VarPool_PreparePage())) {}
        int64_t after = g_GCServices.microseconds();
        if (nextWake >= 0) {
            if (pending) t.collectionTime.store(after - now, std::memory_order_relaxed);
            int64_t remaining = nextWake - after;
            if (sleepUs < 0) sleepUs = 0;
            else if (sleepUs > remaining) sleepUs = int64_t(double(remaining) * 0.7);
            else sleepUs = sleepUs + int64_t(double(remaining - sleepUs) * 0.02);
            if (sleepUs < 0) sleepUs = 0;
        }
        std::unique_lock<std::mutex> lock(t.termMutex);
        t.wake.wait_for(lock, std::chrono::microseconds(sleepUs > 0 ? sleepUs : 1000), [&] {
            return t.stop.load(std::memory_order_acquire) ||
                   t.done.load(std::memory_order_acquire) < t.requested.load(std::memory_order_acquire) ||
                   MemoryManager_PagesWanted() || VarPool_PagesWanted();
        });
    }
}

void StopAtExit() { GC_StopThread(); }
} // namespace

void GC_FreeObjectDeferred(KZObjectBase* object, bool recycleMap, GCDeferredFreeList* list)
{
    object->gcSlot = -1; // plain structs are handed over without the main thread touching them
    int32_t kind = object->objectKind;
    if (kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_ACCESSOR || kind == OBJECT_KIND_PROPERTY) {
        object->FreeDeferred(recycleMap, list);
        object->className = nullptr;
        object->generation = 0;
        object->flags = kObjFlagExtensible;
        Thread().returned[kind].Push(object);
    } else {
        object->FreeDeferred(recycleMap, list);
    }
}

void GC_StartThread()
{
    GCThreadState& t = Thread();
    if (t.running.load()) return;
    t.stop.store(false);
    t.requested.store(0);
    t.done.store(0);
    if (!t.atexitRegistered) {
        t.atexitRegistered = true;
        std::atexit(StopAtExit);
    }
    t.running.store(true);
    t.thread = std::thread(ThreadProc);
}

void GC_StopThread()
{
    GCThreadState& t = Thread();
    if (!t.running.load()) return;
    {
        std::lock_guard<std::mutex> lock(t.termMutex);
        t.stop.store(true, std::memory_order_release);
    }
    t.wake.notify_all();
    if (t.thread.joinable()) t.thread.join();
    t.running.store(false);
    // Whatever was handed over but not freed is freed here, on this thread, now that it is the only one.
    if (t.done.load() < t.requested.load()) {
        RunBatch(t);
        t.done.store(t.requested.load());
    }
    GC_MergeFreed();
    // What a sweep handed over that no batch took yet (a sweep still running keeps its other
    // objects held until it ends).
    if (!t.filling.empty()) {
        t.handOver.swap(t.filling);
        t.handedCount = int32_t(t.handOver.size());
        t.requested.fetch_add(1);
        RunBatch(t);
        GC_MergeFreed();
    }
    DeleteParkedHolders(t.list, nullptr);
}

void GC_WakeThreadForPages()
{
    GCThreadState& t = Thread();
    if (t.running.load(std::memory_order_acquire) && (MemoryManager_PagesWanted() || VarPool_PagesWanted()))
        t.wake.notify_one();
}

bool GC_ThreadRunning() { return Thread().running.load(std::memory_order_acquire); }

void GC_HandOver(KZObjectBase* object) { Thread().held.push_back(object); }
void GC_ReserveHandOver(int32_t n)
{
    GCThreadState& t = Thread();
    // A quarter more, so a heap that grows a little between sweeps does not move the lists at each.
    // The thread's list and the filling one swap storage at every batch: both get the room (the
    // thread has no batch when a sweep starts).
    auto reserve = [n](GCWorkList<KZObjectBase*>& list) {
        if (list.empty() && size_t(n) > list.capacity()) list.reserve(size_t(n) + size_t(n) / 4);
    };
    reserve(t.filling);
    reserve(t.held);
    if (!GC_ThreadBusy()) reserve(t.handOver);
}
void GC_HandOverMany(KZObjectBase* const* objects, int32_t n)
{
    if (n > 0) Thread().filling.insert(Thread().filling.end(), objects, objects + n);
}
void GC_HandOverHeldMany(KZObjectBase* const* objects, int32_t n)
{
    if (n > 0) Thread().held.insert(Thread().held.end(), objects, objects + n);
}
bool GC_HandOverWaiting()
{
    const GCThreadState& t = Thread();
    return !t.filling.empty();
}

bool GC_HoldersParked() { return Thread().list.holderCount > 0; }

bool GC_PublishBatch(bool sweepDone)
{
    GCThreadState& t = Thread();
    if (sweepDone && !t.held.empty()) {
        // The shorter list is appended to the longer (the order inside a batch does not matter:
        // holders are only parked by it). Copying the held objects, the sweep's garbage arrays
        // among them, into the filling list wrote a megabyte of its storage that no batch had used
        // yet: a few hundred page faults in the step that ends the sweep.
        if (t.held.size() > t.filling.size()) {
            t.held.insert(t.held.end(), t.filling.begin(), t.filling.end());
            t.filling.swap(t.held);
        } else {
            t.filling.insert(t.filling.end(), t.held.begin(), t.held.end());
        }
        t.held.clear();
    }
    if (GC_ThreadBusy()) return false;
    // The finished batch is merged first: the lists it used are the next batch's.
    if (t.handedCount > 0 || !t.handOver.empty()) GC_MergeFreed();
    if (t.filling.empty() && t.list.holderCount == 0) return false;
    t.handOver.swap(t.filling);
    t.handedCount = int32_t(t.handOver.size());
    // What the thread hands back is pushed above room for what the pools hold now (and a margin
    // for what the main thread frees meanwhile): the merge then copies the pools' items under the
    // thread's and takes its storage over, instead of copying the thread's items onto the pools.
    // That pays when the batch brings back more than the pool holds; a small batch (a sweep step's)
    // beside a large pool is copied onto it instead (no room below): the merge then costs what the
    // batch holds, not what the pool does.
    // The room is made within the storage the stack has. Storage too small for it is left to the
    // thread: its pushes grow the stack, and before the batch ends it raises the items above room
    // for the pool's where they need it (RunBatch). Fresh storage of megabytes taken here, on
    // the main thread, cost milliseconds in the step that ends a sweep when the process's C heap
    // holds many small free chunks (a script engine beside the runner).
    auto makeRoom = [](auto& stack, int32_t held, int32_t coming) {
        stack.KeepRoomBelowInPlace(coming >= held ? held + kRoomMargin : 0, coming);
    };
    for (int32_t k = 0; k < OBJECT_KIND_COUNT; ++k) {
        t.poolHeld[k] = KZObjectBase_PoolCount(k);
        t.poolRoom[k] = KZObjectBase_PoolRoom(k);
    }
    t.poolHeld[kPoolEntryBoxes] = VarPool_FastFreeCount();
    t.poolRoom[kPoolEntryBoxes] = VarPool_FastFreeRoom();
    t.poolHeld[kPoolEntryHolders] = HolderPool_Count();
    t.poolRoom[kPoolEntryHolders] = HolderPool_Room();
    for (int32_t kind : {OBJECT_KIND_STRUCT, OBJECT_KIND_ACCESSOR, OBJECT_KIND_PROPERTY})
        if (kind == OBJECT_KIND_STRUCT || t.poolHeld[kind] > 0)
            makeRoom(t.returned[kind], t.poolHeld[kind], kind == OBJECT_KIND_STRUCT ? t.handedCount : 0);
    makeRoom(t.list.boxes, t.poolHeld[kPoolEntryBoxes], 2 * t.handedCount);
    // The holders the last batch parked come back to their pool with this one.
    makeRoom(t.returnedHolders, t.poolHeld[kPoolEntryHolders], t.list.holderCount);
    {
        std::lock_guard<std::mutex> lock(t.termMutex);
        t.requested.fetch_add(1, std::memory_order_release);
    }
    t.wake.notify_one();
    return true;
}

bool GC_ThreadBusy()
{
    GCThreadState& t = Thread();
    return t.done.load(std::memory_order_acquire) < t.requested.load(std::memory_order_acquire);
}

void GC_WaitAndMerge()
{
    GCThreadState& t = Thread();
    for (;;) {
        while (GC_ThreadBusy()) {
            if (!t.running.load()) {
                RunBatch(t);
                continue;
            }
            t.wake.notify_one();
            std::this_thread::yield();
        }
        GC_MergeFreed();
        // Structs a sweep freed while the thread was busy go now, as one more batch.
        if (t.filling.empty() || !GC_PublishBatch(false)) break;
    }
    g_GC.collection_time = t.collectionTime.load(std::memory_order_relaxed);
}

// Main thread, only when the thread has no batch: returned objects join their free pools, the
// deferred values are released here (their counts belong to this thread), and the boxes return to
// the fast free list.
void GC_MergeFreed()
{
    GCThreadState& t = Thread();
    if (GC_ThreadBusy()) return;
    for (int32_t k = 0; k < OBJECT_KIND_COUNT; ++k) KZObjectBase_PoolTakeOver(k, t.returned[k]);
    HolderPool_TakeOver(t.returnedHolders);
    GCDeferredFreeList& l = t.list;
    for (int32_t i = l.valueCount - 1; i >= 0; --i) {
        RValue* v = l.values[i];
        uint32_t k = v->Kind();
        if (k == VALUE_ARRAY) {
            if (g_ArrayCopyOnWrite && v->arr) v->arr->count--;
        } else if (k == VALUE_STRING) {
            RValue_Release(v);
        } else {
            KZ_ERROR_PRINTF("Invalid rval found in decref list\n");
        }
        v->v64 = 0;
        v->flags = 0;
        v->kind = VALUE_UNSET;
        if (l.recycleBox[i] == 1) GCDeferredFreeList::AddBox(v, &l);
    }
    VarPool_TakeOverBoxes(l.boxes);
    for (int32_t i = 0; i < l.maps.count; ++i) KZObjectBase_RecycleMap(l.maps.items[i]);
    l.maps.count = 0;
    l.valueCount = 0;
    t.handOver.clear();
    t.handedCount = 0;
}

int32_t GC_PendingHandOver()
{
    GCThreadState& t = Thread();
    return (GC_ThreadBusy() ? t.handedCount : int32_t(t.handOver.size())) + int32_t(t.filling.size() + t.held.size());
}
bool GC_MergeCanWait(int32_t objects)
{
    const GCThreadState& t = Thread();
    if (GC_ThreadBusy()) return false;
    bool any = false;
    for (int32_t k = 0; k < OBJECT_KIND_COUNT; ++k) {
        if (t.returned[k].count == 0) continue;
        if (KZObjectBase_PoolCount(k) < objects) return false;
        any = true;
    }
    if (t.returnedHolders.count > 0) {
        if (HolderPool_Count() < objects) return false;
        any = true;
    }
    if (t.list.boxes.count > 0) {
        if (VarPool_FastFreeCount() < 2 * int64_t(objects)) return false;
        any = true;
    }
    // Released values and parked holders wait with the batch; nothing else in it is owed.
    return any;
}
int32_t GC_BatchesDone() { return Thread().done.load(std::memory_order_acquire); }
int32_t GC_ReturnedPoolCount(int32_t kind)
{
    if (GC_ThreadBusy()) return -1;
    return Thread().returned[kind].count;
}
