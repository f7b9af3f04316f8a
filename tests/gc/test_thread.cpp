#include "GCTestSupport.h"
#include "runner/gc/HolderPool.h"
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

namespace {
class GCThreadTest : public GCTest {
protected:
    bool StartThread() const override { return true; }
};

void WaitForBatches(int32_t atLeast)
{
    for (int i = 0; i < 5000 && GC_BatchesDone() < atLeast; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// An object whose freeing on the collector's thread waits until the test lets it go (10 s at most):
// the batch that frees it keeps the thread busy for as long as the test needs.
std::atomic<bool> g_releaseBlocker{false};
class ThreadBlocker : public KZObjectBase {
public:
    ThreadBlocker() : KZObjectBase(0, VALUE_UNSET)
    {
        objectKind = OBJECT_KIND_KEYFRAME; // not a plain struct: freed by the sweep's last batch
        GC_RegisterObject(this);
    }
    void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override
    {
        for (int i = 0; i < 10000 && !g_releaseBlocker.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        FreeMembers(recycleMap, list);
        delete this;
    }
};
} // namespace

// A marking that has emptied its queue while the thread still frees the last sweep waits for it;
// meanwhile its steps leave what was queued since (an object made and stored into a marked one)
// in the queue instead of marking it step by step. Once the thread is free the object is marked
// and the collection goes on and keeps it.
TEST_F(GCThreadTest, MarkingThatWaitsForTheThreadLeavesWhatWasQueuedSinceUntilTheThreadIsFree)
{
    g_releaseBlocker = false;
    g_GC.gc_target_frame_time = 1000000;
    KZObjectBase* keep = NewStruct();
    SetObj(global, "keep", keep);
    (void)new ThreadBlocker(); // garbage
    GC_Collect(-1); // a whole collection: its sweep's last batch frees the blocker
    ASSERT_EQ(g_GC.phase, 0);
    ASSERT_TRUE(GC_ThreadBusy());
    GC_Collect(-1); // the next one marks everything it reaches, then finds the thread busy
    ASSERT_EQ(g_GC.phase, 1);
    ASSERT_EQ(keep->markEpoch, g_GC.epoch);
    KZObjectBase* late = NewStruct();
    SetObj(keep, "late", late); // into a marked object: queued by the barrier
    ASSERT_TRUE(late->flags & kObjFlagQueued);
    for (int step = 0; step < 3; ++step) {
        GC_Collect(-1);
        EXPECT_EQ(g_GC.phase, 1);
        EXPECT_NE(late->markEpoch, g_GC.epoch) << "marked at step " << step << " while the thread was busy";
        EXPECT_TRUE(late->flags & kObjFlagQueued);
    }
    g_releaseBlocker = true;
    for (int k = 0; k < 5000 && GC_ThreadBusy(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(GC_ThreadBusy());
    for (int steps = 0; g_GC.phase != 0 && steps < 1000; ++steps) GC_Collect(-1);
    EXPECT_EQ(g_GC.phase, 0);
    EXPECT_TRUE(Alive(late));
    EXPECT_EQ(GetObj(keep, "late"), late);
}

TEST_F(GCThreadTest, ThreadFreesHandedOverObjectsAndStructsReturnToTheirPool)
{
    ASSERT_TRUE(GC_ThreadRunning());
    RValue text;
    RValue_SetString(&text, "shared text");
    std::vector<CWeakRef*> watches;
    const int n = 300;
    for (int i = 0; i < n; ++i) {
        KZObjectBase* s = NewStruct();
        s->AddSlotValue(Slot("name"), &text, 7);
        RValue arr;
        RValue one;
        RValue_SetReal(&one, 1);
        Array_SetElement(&arr, &one, s, 3);
        Array_SetElement(&arr, &text, s, 0);
        s->AddSlotValue(Slot("list"), &arr, 7);
        if (i % 50 == 0) watches.push_back(Watch(s));
    }
    EXPECT_EQ(text.str->count.load(), 1 + 2 * n);
    int32_t poolBefore = KZObjectBase_PoolCount(OBJECT_KIND_STRUCT);
    int32_t batches = GC_BatchesDone();
    g_GC.gc_target_frame_time = 1000000;
    GC_Collect(-1); // unforced: the sweep hands over to the thread
    EXPECT_EQ(g_GC.phase, 0);
    for (CWeakRef* w : watches) EXPECT_EQ(w->target, nullptr); // PreFree ran on the main thread
    WaitForBatches(batches + 1);
    EXPECT_GE(GC_BatchesDone(), batches + 1);
    // Nothing comes back before the merge; strings are still counted.
    EXPECT_EQ(KZObjectBase_PoolCount(OBJECT_KIND_STRUCT), poolBefore);
    GC_WaitAndMerge();
    EXPECT_EQ(KZObjectBase_PoolCount(OBJECT_KIND_STRUCT), poolBefore + n);
    EXPECT_EQ(GC_ReturnedPoolCount(OBJECT_KIND_STRUCT), 0);
    EXPECT_EQ(text.str->count.load(), 1);
    // The structs' own boxes whose strings the merge released stay with their structs.
    EXPECT_TRUE(VarPool_CheckFreeList());
    // The next collection hands the parked array holders to the thread for deletion.
    GC_Collect(-1);
    WaitForBatches(batches + 2);
    GC_WaitAndMerge();
    EXPECT_EQ(GC_PendingHandOver(), 0);
}

// The collector's thread carries its name for debuggers and crash reports (it names itself as it
// starts, so the test gives it a moment).
TEST_F(GCThreadTest, ThreadIsNamed)
{
    ASSERT_TRUE(GC_ThreadRunning());
    auto named = [] {
        std::error_code ec;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            if (std::getline(comm, name) && name == "GC Thread") return true;
        }
        return false;
    };
    bool found = false;
    for (int i = 0; i < 2000 && !(found = named()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(found);
}

// A sweep spread over many steps hands the structs it frees to the thread as it goes: they are back
// in their pool while the sweep still runs. Their array values are released by the merges while the
// arrays' holders, freed by the same sweep, still exist (the holders go in the sweep's last batch),
// and every count comes out right at the end.
TEST_F(GCThreadTest, StructsFreedBySweepStepsReturnToTheirPoolBeforeTheSweepEnds)
{
    RValue text;
    RValue_SetString(&text, "shared text");
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        KZObjectBase* s = NewStruct();
        RValue arr;
        RValue item;
        RValue_SetReal(&item, i);
        Array_SetElement(&arr, &item, s, 2);
        Array_SetElement(&arr, &text, s, 0);
        s->AddSlotValue(Slot("list"), &arr, 7);
        s->AddSlotValue(Slot("name"), &text, 7);
    }
    EXPECT_EQ(text.str->count.load(), 1 + 2 * n);
    const int32_t poolBefore = KZObjectBase_PoolCount(OBJECT_KIND_STRUCT);
    g_GC.gc_target_frame_time = 0; // every step stops as soon as it may
    int steps = 0;
    while (g_GC.phase != 3 && steps++ < 100000) {
        g_GC.allocatedSinceStep = 0;
        GC_Collect(-1);
    }
    ASSERT_EQ(g_GC.phase, 3);
    bool backDuringSweep = false;
    while (g_GC.phase == 3 && steps++ < 100000) {
        for (int k = 0; k < 5000 && GC_ThreadBusy(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        g_GC.allocatedSinceStep = 0;
        GC_Collect(-1); // merges the step's batch, sweeps on
        if (g_GC.phase == 3 && KZObjectBase_PoolCount(OBJECT_KIND_STRUCT) > poolBefore) backDuringSweep = true;
    }
    EXPECT_TRUE(backDuringSweep);
    GC_WaitAndMerge();
    EXPECT_EQ(GC_PendingHandOver(), 0);
    EXPECT_EQ(KZObjectBase_PoolCount(OBJECT_KIND_STRUCT), poolBefore + n);
    EXPECT_EQ(text.str->count.load(), 1);
    EXPECT_TRUE(VarPool_CheckFreeList());
    EXPECT_EQ(GC_VerifyTable(), 0);
    RValue_Free(&text);
}

// What the thread freed goes back above the structs already pooled: the next allocations take
// each of the thread's structs once before one freed earlier on the main thread.
TEST_F(GCThreadTest, StructsTheThreadFreedAreTakenBeforeOlderPooledOnes)
{
    const int n = 64;
    std::set<KZObjectBase*> dropped;
    for (int i = 0; i < n; ++i) {
        KZObjectBase* s = NewStruct();
        s->AddReal("v", i, 7);
        dropped.insert(s);
    }
    KZObjectBase* earlier = NewStruct();
    GC_FreeObject(earlier, true);
    ASSERT_EQ(KZObjectBase_PoolHead(OBJECT_KIND_STRUCT), earlier);
    int32_t batches = GC_BatchesDone();
    g_GC.gc_target_frame_time = 1000000;
    GC_Collect(-1);
    WaitForBatches(batches + 1);
    GC_WaitAndMerge();
    ASSERT_EQ(GC_ReturnedPoolCount(OBJECT_KIND_STRUCT), 0);
    for (int i = 0; i < n; ++i) {
        KZObjectBase* again = NewStruct();
        ASSERT_EQ(dropped.erase(again), 1u) << "allocation " << i;
        EXPECT_EQ(again->varMap ? again->varMap->count : 0, 0);
        EXPECT_EQ(again->prototype, nullptr);
    }
    EXPECT_EQ(NewStruct(), earlier);
}

// A step that rests between collections leaves the thread's finished batch unmerged while the
// pools it refills hold a few steps' allocation; once a pool runs lower, or a step has collector
// work, the batch is merged.
TEST_F(GCThreadTest, RestingStepLeavesAFinishedBatchUnmergedOnlyWhileThePoolsAreStocked)
{
    (void)LiveChainInGlobal(200, false);
    // Stocked pools: structs and their boxes freed on the main thread.
    std::vector<KZObjectBase*> spare;
    for (int i = 0; i < 600; ++i) {
        KZObjectBase* o = NewStruct();
        o->AddReal("v", i, 7);
        o->AddReal("w", i, 7);
        spare.push_back(o);
    }
    for (KZObjectBase* o : spare) GC_FreeObject(o, true);
    const int n = 100;
    for (int i = 0; i < n; ++i) NewStruct()->AddReal("v", i, 7); // garbage
    g_GC.gc_target_frame_time = 1000000;
    GC_Collect(-1); // a whole collection: its sweep hands the garbage to the thread
    ASSERT_EQ(g_GC.phase, 0);
    for (int k = 0; k < 5000 && GC_ThreadBusy(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(GC_ThreadBusy());
    ASSERT_EQ(GC_ReturnedPoolCount(OBJECT_KIND_STRUCT), n);

    g_GC.pausePercent = 100; // the next steps rest: nothing has been made since
    const int32_t pooled = KZObjectBase_PoolCount(OBJECT_KIND_STRUCT);
    ASSERT_GE(pooled, 400);
    g_GC.allocatedSinceStep = 0;
    GC_Collect(-1);
    EXPECT_EQ(g_GC.phase, 0);
    EXPECT_EQ(GC_ReturnedPoolCount(OBJECT_KIND_STRUCT), n) << "merged in a resting step with stocked pools";
    EXPECT_EQ(KZObjectBase_PoolCount(OBJECT_KIND_STRUCT), pooled);

    // 100 objects a step: four steps of it is more than the pool holds once most of it is taken.
    std::vector<KZObjectBase*> taken;
    while (KZObjectBase_PoolCount(OBJECT_KIND_STRUCT) >= 4 * 100) taken.push_back(NewStruct());
    const int32_t left = KZObjectBase_PoolCount(OBJECT_KIND_STRUCT);
    g_GC.allocatedSinceStep = 100;
    g_GC.allocatedSinceCollection = 0; // still resting
    GC_Collect(-1);
    EXPECT_EQ(g_GC.phase, 0);
    EXPECT_EQ(GC_ReturnedPoolCount(OBJECT_KIND_STRUCT), 0);
    EXPECT_EQ(KZObjectBase_PoolCount(OBJECT_KIND_STRUCT), left + n);
    EXPECT_TRUE(VarPool_CheckFreeList());
    EXPECT_EQ(GC_VerifyTable(), 0);
}

TEST_F(GCThreadTest, UnforcedCollectionWaitsWhileTheThreadIsBusy)
{
    for (int i = 0; i < 100; ++i) NewStruct();
    g_GC.gc_target_frame_time = 1000000;
    GC_Collect(-1);
    // Whether or not the thread has finished yet, forced collections wait and merge, and
    // collect-all leaves nothing pending.
    for (int i = 0; i < 100; ++i) NewStruct();
    GC_CollectAll();
    EXPECT_FALSE(GC_ThreadBusy());
    EXPECT_EQ(GC_PendingHandOver(), 0);
    GC_StopThread();
    EXPECT_FALSE(GC_ThreadRunning());
}

// A burst of fresh structs (their pool empty) wakes the thread to make pool pages ahead while the
// main thread keeps allocating from the same pools: every struct keeps its member, and the pools'
// free lists and the box pool stay whole.
TEST_F(GCThreadTest, PagesMadeAheadDuringABurstOfFreshStructsLeaveThePoolsWhole)
{
    ASSERT_TRUE(GC_ThreadRunning());
    const int32_t n = KZObjectBase_PoolCount(OBJECT_KIND_STRUCT) + 40000;
    const int32_t slot = Slot("v");
    std::vector<KZObjectBase*> made;
    made.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        KZObjectBase* s = NewStruct();
        s->AddSlotReal(slot, i, 7);
        made.push_back(s);
    }
    EXPECT_EQ(KZObjectBase_PoolCount(OBJECT_KIND_STRUCT), 0);
    for (int32_t i = 0; i < n; ++i) {
        RValue* v = made[size_t(i)]->FindMapVar(slot);
        ASSERT_TRUE(v && v->Kind() == VALUE_REAL && v->val == i) << "struct " << i;
    }
    EXPECT_GE(MemoryManager_CheckFreeLists(), 0);
    EXPECT_TRUE(VarPool_CheckFreeList());
    EXPECT_EQ(GC_VerifyTable(), 0);
}

// The thread is joined by an exit handler before static destruction: a process that exits with a
// batch in flight ends cleanly.
TEST(GCThreadExit, ExitWithABatchInFlightJoinsTheThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Variable_InitNameTables(0, 16);
            GC_Init();
            KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
            GC_InitGameRoots(global, true);
            for (int i = 0; i < 5000; ++i) {
                KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
                s->AddString("t", "x", 7);
            }
            g_GC.gc_target_frame_time = 1000000;
            GC_Collect(-1);
            std::exit(GC_ThreadRunning() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// Randomised graph mutation with the verification mode on: a shadow mark before every sweep and
// table checks after every compaction. Objects of the model that are reachable must stay alive;
// unreachable ones must be gone after a full collection.
TEST_F(GCThreadTest, RandomGraphMutationStressUnderVerification)
{
    GC_SetVerify(true);
    std::mt19937 rng(12345);
    const int kSlots = 64;
    std::vector<KZObjectBase*> live;  // objects the test may still touch (reachable from global)
    auto root = [&](int i) { return Slot(("r" + std::to_string(i)).c_str()); };
    auto pick = [&]() -> KZObjectBase* { return live.empty() ? nullptr : live[rng() % live.size()]; };
    const char* fields[] = {"a", "b", "c"};
    for (int round = 0; round < 300; ++round) {
        for (int op = 0; op < 60; ++op) {
            int what = int(rng() % 7);
            if (what <= 2) {
                // new object stored into a root slot or into a live object's field
                KZObjectBase* o = NewStruct();
                if (rng() % 2) {
                    RValue v;
                    RValue_InitObject(&v, o);
                    global->AddSlotValue(root(int(rng() % kSlots)), &v, 7);
                } else if (KZObjectBase* c = pick()) {
                    SetObj(c, fields[rng() % 3], o);
                } else {
                    continue;
                }
            } else if (what == 3) {
                // link two live objects (cycles included)
                KZObjectBase* a = pick();
                KZObjectBase* b = pick();
                if (a && b) SetObj(a, fields[rng() % 3], b);
            } else if (what == 4) {
                // cut an edge
                if (KZObjectBase* a = pick()) SetObj(a, fields[rng() % 3], nullptr);
            } else if (what == 5) {
                RValue u;
                global->AddSlotValue(root(int(rng() % kSlots)), &u, 7);
            } else {
                // an array of objects held by a live object
                KZObjectBase* a = pick();
                KZObjectBase* b = pick();
                if (a && b) {
                    RValue* arr = a->GetOrAddVarRef(Slot("arr"));
                    RValue v;
                    RValue_InitObject(&v, b);
                    GCWriteScope scope(a);
                    Array_SetElement(arr, &v, a, int32_t(rng() % 8));
                }
            }
            // Refresh the model: everything reachable from global (the test only touches those).
            if (op % 20 == 19 || live.empty()) {
                live.clear();
                std::vector<KZObjectBase*> stack{global};
                std::set<KZObjectBase*> seen;
                while (!stack.empty()) {
                    KZObjectBase* o = stack.back();
                    stack.pop_back();
                    if (!o || !seen.insert(o).second) continue;
                    if (o->objectKind == OBJECT_KIND_STRUCT && o != global) live.push_back(o);
                    o->ForEachReference([](KZObjectBase* c, void* ctx) { static_cast<std::vector<KZObjectBase*>*>(ctx)->push_back(c); },
                                        &stack);
                }
                for (KZObjectBase* o : live) ASSERT_TRUE(Alive(o)) << "reachable object was freed";
            }
        }
        g_GC.gc_target_frame_time = (round % 3 == 0) ? 0 : 50;
        if (round % 25 == 24) GC_Collect(int32_t(rng() % 5));
        else GC_Collect(-1);
    }
    GC_CollectAll();
    // After a full collection the table holds exactly what is reachable from the roots.
    std::set<KZObjectBase*> reach;
    std::vector<KZObjectBase*> stack{global};
    if (g_pObjectContainer) stack.push_back(g_pObjectContainer);
    while (!stack.empty()) {
        KZObjectBase* o = stack.back();
        stack.pop_back();
        if (!o || !reach.insert(o).second) continue;
        o->ForEachReference([](KZObjectBase* c, void* ctx) { static_cast<std::vector<KZObjectBase*>*>(ctx)->push_back(c); }, &stack);
    }
    EXPECT_EQ(g_GC.table.count, int32_t(reach.size()));
    EXPECT_EQ(g_GC.verifyFailures, 0);
    EXPECT_EQ(GC_VerifyTable(), 0);
}

// Accessors the sweep hands to the thread leave the set of live accessors on the main thread; made
// again from the returned pool, they are accessors again.
TEST_F(GCThreadTest, AccessorsFreedByTheThreadLeaveTheLiveSetAndComeBackAsAccessors)
{
    int32_t before = Array_LivePropertyAccessorCount();
    for (int i = 0; i < 200; ++i) NewAccessor();
    EXPECT_EQ(Array_LivePropertyAccessorCount(), before + 200);
    g_GC.gc_target_frame_time = 1000000;
    GC_Collect(-1); // unforced: handed over
    EXPECT_EQ(Array_LivePropertyAccessorCount(), before);
    GC_WaitAndMerge();
    ASSERT_GE(KZObjectBase_PoolCount(OBJECT_KIND_PROPERTY), 200);
    KZObjectBase* again = NewAccessor();
    RValue element;
    RValue_InitObject(&element, again);
    RValue one;
    RValue_SetReal(&one, 1);
    SetterCalls() = 0;
    Array_SetElement(&element, &one, global, kArrayWholeValue);
    EXPECT_EQ(SetterCalls(), 1);
    EXPECT_EQ(element.obj, again);
}

// Garbage arrays holding a string, a live array and numbers: the sweep frees them on the thread,
// the merge releases what they held, and the batch after that empties their holders for the pool.
// An array made from the pool must be indistinguishable from a new one (empty, counted once,
// registered, its element room zero bytes), and what the garbage held must have been released
// exactly once (the string's count, the live array's copy-on-write count).
TEST_F(GCThreadTest, ArrayHoldersFreedByTheThreadComeBackEmptyAndReleaseWhatTheyHeldOnce)
{
    RValue text;
    RValue_SetString(&text, "held by garbage arrays");
    RValue keep; // a live array, held by the global object
    RValue one;
    RValue_SetReal(&one, 1);
    Array_SetElement(&keep, &one, global, 0);
    global->AddSlotValue(Slot("keep"), &keep, 7);
    ScriptArray* kept = keep.arr;
    const int32_t keptCount = kept->count;
    const int n = 200;
    {
        RValue scratch;
        for (int i = 0; i < n; ++i) {
            Array_MakeValue(&scratch, global);
            Array_SetElement(&scratch, &text, global, 0);
            Array_SetElement(&scratch, &keep, global, 1);
            Array_SetElement(&scratch, &one, global, 2);
        }
        RValue_Free(&scratch);
    }
    EXPECT_EQ(text.str->count.load(), 1 + n);
    EXPECT_EQ(kept->count, keptCount + n);
    g_GC.gc_target_frame_time = 1000000;
    int32_t batches = GC_BatchesDone();
    GC_Collect(-1); // the sweep's last batch frees the arrays and parks their holders
    WaitForBatches(batches + 1);
    GC_WaitAndMerge();
    EXPECT_EQ(text.str->count.load(), 1);
    EXPECT_EQ(kept->count, keptCount);
    GC_Collect(-1); // the next batch empties the parked holders
    WaitForBatches(batches + 2);
    GC_WaitAndMerge();
    EXPECT_EQ(GC_PendingHandOver(), 0);
#ifndef KZ_PLAIN_MALLOC
    EXPECT_GE(HolderPool_Count(), n);
#endif
    for (int i = 0; i < n + 5; ++i) {
        RValue fresh;
        ScriptArray* a = Array_MakeValue(&fresh, global);
        ASSERT_NE(a->holder, nullptr);
        EXPECT_EQ(a->holder->array, a);
        EXPECT_EQ(a->length, 0);
        EXPECT_EQ(a->count, 1);
        EXPECT_EQ(a->flags, 0);
        EXPECT_GE(a->holder->gcSlot, 0);
        EXPECT_EQ(g_GC.table.objects[a->holder->gcSlot], a->holder);
        EXPECT_EQ(a->holder->objectKind, OBJECT_KIND_ARRAY_HOLDER);
        for (int32_t k = 0; k < a->capacity; ++k) {
            EXPECT_EQ(a->items[k].v64, 0);
            EXPECT_EQ(a->items[k].kind, uint32_t(VALUE_REAL));
        }
        // Growing within the kept room reads the elements it skips as the real 0.
        Array_SetElement(&fresh, &one, global, 1);
        EXPECT_EQ(a->length, 2);
        EXPECT_EQ(a->items[0].Kind(), uint32_t(VALUE_REAL));
        EXPECT_EQ(a->items[0].v64, 0);
        RValue_Free(&fresh);
    }
    RValue_Free(&text);
    EXPECT_EQ(GC_VerifyTable(), 0);
}

// The sweep hands a garbage array holder to the thread without touching it (for its last batch,
// like every object other than a plain struct) unless the holder's entry is marked for attention:
// an older holder that came to hold a young struct is in that generation's remembered set, and the
// sweep takes it out before it goes. Both kinds are freed, the set keeps nothing freed, and the
// plain holders come back through their pool.
TEST_F(GCThreadTest, SweepHandsGarbageArrayHoldersOverUntouchedButARememberedOneLeavesItsSet)
{
    g_GC.gc_target_frame_time = 1000000;
    const int n = 200;
    std::vector<GCArrayThing*> plain;
    for (int i = 0; i < n; ++i) {
        KZObjectBase* s = NewStruct(); // garbage, holding an array of numbers
        RValue arr, item;
        RValue_SetReal(&item, i);
        Array_SetElement(&arr, &item, s, 1);
        plain.push_back(arr.arr->holder);
        s->AddSlotValue(Slot("list"), &arr, 7);
    }
    GC_SetAllocationGeneration(1);
    KZObjectBase* olderOwner = NewStruct(); // garbage too
    GCArrayThing* remembered = nullptr;
    {
        RValue olderArr, first, young;
        RValue_SetReal(&first, 0);
        Array_SetElement(&olderArr, &first, olderOwner, 0);
        GC_SetAllocationGeneration(0);
        remembered = olderArr.arr->holder;
        RValue_InitObject(&young, NewStruct());
        Array_SetElement(&olderArr, &young, olderOwner, 1); // an older holder comes to hold a young struct
        olderOwner->AddSlotValue(Slot("list"), &olderArr, 7);
    }
    ASSERT_EQ(remembered->generation, 1);
    ASSERT_TRUE(InRemembered(0, remembered));
    EXPECT_EQ(g_GC.table.attention[remembered->gcSlot], 1);
    for (GCArrayThing* h : plain) ASSERT_EQ(g_GC.table.attention[h->gcSlot], kGCAttentionHolder);

    const int32_t pooledBefore = HolderPool_Count();
    GC_HintGeneration(olderOwner); // the next collection takes generation 1 too
    GC_Collect(-1); // unforced: the sweep hands over to the thread
    ASSERT_EQ(g_GC.phase, 0);
    for (int32_t gen = 0; gen < kGCGenerations; ++gen) EXPECT_FALSE(InRemembered(gen, remembered)) << "generation " << gen;
    EXPECT_FALSE(Alive(remembered));
    for (GCArrayThing* h : plain) EXPECT_FALSE(Alive(h));
    EXPECT_EQ(GC_VerifyTable(), 0);
    GC_WaitAndMerge();
    GC_Collect(-1); // the next batch empties the parked holders onto their pool
    GC_WaitAndMerge();
    EXPECT_EQ(GC_PendingHandOver(), 0);
#ifndef KZ_PLAIN_MALLOC
    EXPECT_GE(HolderPool_Count(), pooledBefore + n);
#else
    (void)pooledBefore; // (no holder pool: sanitizers see every holder's lifetime)
#endif
}
