// The write barrier, the write-container stack and the collector's thread.
//
// Every store of an object reference into another script object passes GC_WriteBarrier, either
// directly or through a value copy made while the container is on the write-container stack.
// The "GC Thread" frees the objects a sweep hands over, one batch at a time; strings and array
// values of freed objects come back to the main thread on the deferred-free list and are released
// in GC_MergeFreed.
#pragma once
#include "runner/gc/PointerStack.h"
#include "runner/gc/ScriptObject.h"
#include <atomic>
#include <cstdint>

class GCArrayThing;

void GC_WriteBarrier(KZObjectBase* container, KZObjectBase* value);
// The stack's depth (GC_WriteContainerDepth), for copies that test it inline: with no container on
// the stack, a copy of an object stores it into nothing the collector traces (GC_ObjectCopied does
// nothing then).
extern int32_t g_GCWriteDepth;
// The write-container stack's storage (main thread only). Every store into a struct or array
// brackets itself with a push and a pop, so both are inline; only growth is out of line.
struct GCWriteContainerStack {
    KZObjectBase** items = nullptr;
    int32_t capacity = 0;
};
extern GCWriteContainerStack g_GCWriteStack;
void GC_GrowWriteContainers();
inline void GC_PushWriteContainer(KZObjectBase* object)
{
    if (g_GCWriteDepth >= g_GCWriteStack.capacity) GC_GrowWriteContainers();
    g_GCWriteStack.items[g_GCWriteDepth++] = object;
}
inline void GC_PopWriteContainers(int32_t n) { g_GCWriteDepth = g_GCWriteDepth > n ? g_GCWriteDepth - n : 0; }
inline KZObjectBase* GC_GetWriteContainer() { return g_GCWriteDepth ? g_GCWriteStack.items[g_GCWriteDepth - 1] : nullptr; }
inline int32_t GC_WriteContainerDepth() { return g_GCWriteDepth; }
// The collector's value-copy hook (g_ValueObjectHooks.copied): the barrier with the current write
// container, if any.
void GC_ObjectCopied(KZObjectBase* object);

// Brackets a store into object: pushes on construction, pops on destruction.
struct GCWriteScope {
    explicit GCWriteScope(KZObjectBase* object) { GC_PushWriteContainer(object); }
    ~GCWriteScope() { GC_PopWriteContainers(1); }
    GCWriteScope(const GCWriteScope&) = delete;
    GCWriteScope& operator=(const GCWriteScope&) = delete;
};

struct GCDeferredFreeList {
    // Boxes released during the batch, in order; the merge puts them on the fast free list.
    PointerStack<RValue> boxes;
    RValue** values = nullptr;
    uint8_t* recycleBox = nullptr;
    int32_t valueCapacity = 0;
    int32_t valueCount = 0;
    GCArrayThing** holders = nullptr;
    int32_t holderCapacity = 0;
    int32_t holderCount = 0;
    // Emptied variable maps too large to stay with their pooled struct: the merge puts them in
    // the main thread's map cache, where the next struct of that size finds them.
    PointerStack<SlotMap> maps;

    void AddValue(RValue* value, uint8_t recycle);
    void AddHolder(GCArrayThing* holder);
    // Frees a released box: onto the list's boxes, or the fast free list without a list.
    static void AddBox(RValue* box, GCDeferredFreeList* list);
};

// Thread side: frees one handed-over object.
void GC_FreeObjectDeferred(KZObjectBase* object, bool recycleMap, GCDeferredFreeList* list);

void GC_StartThread();
// Stops and joins the thread (idempotent); registered with atexit by GC_StartThread so the thread
// never outlives the statics it uses.
void GC_StopThread();
bool GC_ThreadRunning();
// Wakes the thread when a pool took a page since it last made pages ahead (once per step).
void GC_WakeThreadForPages();

// Main-thread side of the hand-over (used by the collector). An object of any class: held until
// its sweep ends, then freed by the sweep's last batch.
void GC_HandOver(KZObjectBase* object);
// Plain structs (no weak references, set memberships or class of their own), appended in order:
// freed by the next batch, which may run while their sweep goes on.
void GC_HandOverMany(KZObjectBase* const* objects, int32_t n);
// Objects of other classes with nothing to let go of on the main thread (array holders without
// weak references or set memberships), held as GC_HandOver holds them: freed by the sweep's last
// batch.
void GC_HandOverHeldMany(KZObjectBase* const* objects, int32_t n);
// Before a sweep that hands over, with the list empty: room for n objects, so the list never
// grows (a copy of the whole list) in the middle of a sweep step.
void GC_ReserveHandOver(int32_t n);
// Hands what is waiting over to the thread as a batch when the thread has none (merging the
// finished one first) and there is something to hand over (objects, or array holders parked by the
// last batch); returns whether a batch was published. sweepDone: the sweep is over, so the objects
// other than plain structs it handed over (GC_HandOver) join the batch; until then they are held.
bool GC_PublishBatch(bool sweepDone);
// Whether freed structs wait for a batch (the thread was busy when their sweep step ended).
bool GC_HandOverWaiting();
// Whether array holders wait for the next batch to be deleted (their elements were released by
// the last merge, or will be by the next one).
bool GC_HoldersParked();
bool GC_ThreadBusy();
// Waits until the thread has finished every batch, then merges. Without a thread, frees the
// handed-over objects here.
void GC_WaitAndMerge();
void GC_MergeFreed();
// Whether a finished batch may stay with the thread for now: every pool it would refill (each
// object kind's, the array holders', the value boxes') still holds at least `objects` items (boxes:
// twice as many), so the merge, a copy of the pools' storage, can wait for a step that has
// collector work anyway. False while the thread is busy or when it has nothing to hand back.
bool GC_MergeCanWait(int32_t objects);
// Objects handed over but not yet freed (tests).
int32_t GC_PendingHandOver();
// Batches finished by the thread since start-up.
int32_t GC_BatchesDone();

// Returned pools: objects of kinds 0, 2 and 4 that the thread emptied, spliced onto the free pools
// in GC_MergeFreed.
int32_t GC_ReturnedPoolCount(int32_t kind);

// "You are ... on a thread" warnings: records the main thread (the one calling GC_Init).
void GC_MarkMainThread();
// Each marking of the main thread gets a number; a thread that found itself to be the main thread
// remembers the number, so the check every registration and barrier makes is one comparison
// (before any marking both are 0: every thread passes, as nothing is known yet).
extern std::atomic<uint32_t> g_GCMainThreadMark;
// Constant-initialised, so reading it needs no call to a thread-local initialiser.
extern constinit __attribute__((tls_model("initial-exec"))) thread_local uint32_t t_GCMainThreadMark;
bool GC_CheckMainThreadSlow(const char* text);
// The warning of an object made (or rooted) off the main thread.
inline constexpr char kGCThreadAllocationWarning[] =
    "You are allocating a struct/array on a thread - this can also be caused by putting an object\\array into a data structure (i.e. a ds_map) on a thread";
// The check's quiet answer: true on a thread known to be the main thread (false may still be the
// main thread, not yet known as such: Runner_CheckMainThread finds out, and reports otherwise).
inline bool GC_KnownMainThread() { return t_GCMainThreadMark == g_GCMainThreadMark.load(std::memory_order_relaxed); }
inline bool Runner_CheckMainThread(const char* text)
{
    if (GC_KnownMainThread()) return true;
    return GC_CheckMainThreadSlow(text);
}

// The membership bits of the remembered sets of generations from up to (not including) to.
inline uint32_t GC_RememberedSetBits(int32_t from, int32_t to)
{
    return ((kObjFlagRememberedGen0 << to) - 1) & ~((kObjFlagRememberedGen0 << from) - 1);
}
// The barrier's common answers (see GC_WriteBarrier), for a store on the main thread: outside
// marking and promotion (barrierPhase false), a container no older than the value needs nothing,
// nor does an old one already in every remembered set the value's generation needs. True: the
// store needs nothing more; false: GC_WriteBarrier decides (it also clears a struct's no-reference
// flag, which the marker trusts). Both objects non-null.
inline bool GC_WriteBarrierDone(const KZObjectBase* container, const KZObjectBase* value, bool barrierPhase)
{
    if (barrierPhase || (container->flags & kObjFlagNoRefs)) return false;
    int32_t cg = container->generation, vg = value->generation;
    if (cg <= vg) return true;
    uint32_t need = GC_RememberedSetBits(vg, cg);
    return (container->flags & need) == need;
}
