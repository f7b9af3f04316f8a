#include "GCTestSupport.h"
#include "runner/gc/Nursery.h"
#include "runner/platform/MemoryTotals.h"
#include <algorithm>
#include <cstring>

namespace {
RValue* ReadRef(CWeakRef* wr)
{
    return wr->GetVarRef(Variable_GetOrAddSlot("ref"));
}
KZObjectBase* MakeDisposable(KZObjectBase* s)
{
    // A "@@Dispose@@" variable holding a method object.
    auto* m = new CScriptRef(0, VALUE_UNSET);
    RValue v;
    RValue_InitObject(&v, m);
    s->AddSlotValue(Variable_GetOrAddSlot("@@Dispose@@"), &v, 7);
    return s;
}
} // namespace

TEST_F(GCTest, WeakReferenceReadsUndefinedOnceTheTargetIsFreed)
{
    KZObjectBase* target = NewStruct();
    SetObj(global, "t", target);
    CWeakRef* w1 = Watch(target);
    CWeakRef* w2 = Watch(target);
    EXPECT_EQ(target->weakRefCount, 2u);
    RValue* r = ReadRef(w1);
    ASSERT_EQ(r->Kind(), uint32_t(VALUE_OBJECT));
    EXPECT_EQ(r->obj, target);
    GC_Collect(0);
    EXPECT_TRUE(Alive(target));
    EXPECT_EQ(ReadRef(w2)->obj, target);

    // Setting the same target again leaves the list alone; freeing one weak reference removes only it.
    w1->SetTarget(target);
    EXPECT_EQ(target->weakRefCount, 2u);
    // A weak reference lives as long as its target (the target's mark keeps it); freeing it
    // explicitly takes it out of the target's list.
    GC_RemovePermanentRoot(w1);
    GC_Collect(0);
    EXPECT_TRUE(Alive(w1));
    GC_FreeObject(w1, false);
    EXPECT_EQ(target->weakRefCount, 1u);
    EXPECT_EQ(target->weakRefs[0], w2);

    // "ref" is no array: an indexed read reports and leaves the result as it was.
    RValue* refBox = w2->FindMapVar(Variable_GetOrAddSlot("ref"));
    ASSERT_NE(refBox, nullptr);
    RValue out;
    RValue_SetReal(&out, 7);
    Array_GetElement(&out, refBox, w2, 0, false, false);
    EXPECT_EQ(GCTestLog::Errors(), std::vector<std::string>{"trying to index a property which is not an array"});
    EXPECT_EQ(out.Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(out.val, 7);

    SetObj(global, "t", nullptr);
    GC_Collect(0);
    EXPECT_FALSE(Alive(target));
    EXPECT_EQ(w2->target, nullptr);
    EXPECT_EQ(ReadRef(w2)->Kind(), uint32_t(VALUE_UNDEFINED));
    Nursery_Reset();
}

TEST_F(GCTest, DisposeRunsOnceAndDoesNotStopOtherGarbageFromBeingFreed)
{
    KZObjectBase* d = MakeDisposable(NewStruct());
    KZObjectBase* child = NewStruct();
    SetObj(d, "child", child);
    KZObjectBase* plain = NewStruct();
    CWeakRef* wd = Watch(d);
    CWeakRef* wc = Watch(child);
    CWeakRef* wp = Watch(plain);

    GC_Collect(0);
    EXPECT_EQ(GCTestLog::DisposeCalls()[d], 1);
    EXPECT_NE(wd->target, nullptr); // disposed, kept for this collection with what it reaches
    EXPECT_NE(wc->target, nullptr);
    EXPECT_EQ(wp->target, nullptr); // plain garbage is swept in the same collection

    GC_Collect(0);
    EXPECT_EQ(GCTestLog::DisposeCalls()[d], 1);
    EXPECT_EQ(wd->target, nullptr);
    EXPECT_EQ(wc->target, nullptr);

    // Steady disposable garbage: every collection meets a new one, yet earlier ones get freed.
    std::vector<CWeakRef*> watches;
    for (int i = 0; i < 5; ++i) {
        watches.push_back(Watch(MakeDisposable(NewStruct())));
        GC_Collect(0);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(watches[size_t(i)]->target, nullptr) << i;
    EXPECT_NE(watches[4]->target, nullptr);
    // Pooled structs reuse addresses, so count calls in total: one per disposable object.
    int total = 0;
    for (auto& [obj, calls] : GCTestLog::DisposeCalls()) total += calls;
    EXPECT_EQ(total, 6);
}

TEST_F(GCTest, DisposeThatResurrectsClearsTheFlagWhenMarkedAgain)
{
    static KZObjectBase* g;
    g = global;
    KZObjectBase* d = MakeDisposable(NewStruct());
    CWeakRef* wd = Watch(d);
    GCTestLog::DisposeAction() = [](KZObjectBase* self) { SetObj(g, "back", self); };
    GC_Collect(0);
    EXPECT_EQ(GCTestLog::DisposeCalls()[d], 1);
    EXPECT_TRUE(d->flags & kObjFlagDisposed);
    GCTestLog::DisposeAction() = nullptr;
    GC_Collect(0);
    EXPECT_NE(wd->target, nullptr);
    EXPECT_FALSE(d->flags & kObjFlagDisposed); // marked again: may be disposed again later
    SetObj(global, "back", nullptr);
    GC_Collect(0);
    EXPECT_EQ(GCTestLog::DisposeCalls()[d], 2);
    GC_Collect(0);
    EXPECT_EQ(wd->target, nullptr);
}

// Counted holds and permanent roots are kept apart: releasing a hold leaves an object another
// owner rooted permanently, and a permanent root's removal leaves the holds; an object held twice
// lives until both holds are released. (A handler made from a function index is the method the
// index's cache roots for the run: replacing the handler freed the cached method.)
TEST_F(GCTest, HeldRootLivesUntilEveryHoldIsReleasedAndLeavesPermanentRoots)
{
    KZObjectBase* rooted = NewStruct();
    KZObjectBase* shared = NewStruct();
    GC_AddPermanentRoot(rooted);
    GC_HoldRoot(rooted);
    GC_ReleaseRoot(rooted);
    GC_HoldRoot(shared);
    GC_HoldRoot(shared);
    GC_AddPermanentRoot(shared);
    GC_RemovePermanentRoot(shared);
    GC_ReleaseRoot(shared);
    EXPECT_EQ(GC_RootHolds(shared), 1);
    GC_CollectAll();
    EXPECT_TRUE(Alive(rooted));
    EXPECT_TRUE(Alive(shared));
    GC_ReleaseRoot(shared);
    GC_ReleaseRoot(shared);  // one release too many does nothing
    EXPECT_EQ(GC_RootHolds(shared), 0);
    GC_CollectAll();
    EXPECT_FALSE(Alive(shared));
    EXPECT_TRUE(Alive(rooted));
    // Holds made before a restart of the collector are void after it.
    KZObjectBase* old = NewStruct();
    GC_HoldRoot(old);
    GC_Shutdown();
    GC_Init();
    EXPECT_EQ(GC_RootHolds(old), 0);
    GC_ReleaseRoot(old);  // names a freed object: not looked at
}

TEST_F(GCTest, YoungObjectHeldOnlyByAnOldOneSurvivesAYoungCollection)
{
    KZObjectBase* old = OldStructInGlobal();
    KZObjectBase* young = NewStruct();
    SetObj(old, "y", young);
    for (int g : {1, 2}) EXPECT_TRUE(InRemembered(g, old)) << g;
    GC_Collect(0);
    EXPECT_TRUE(Alive(young));
    EXPECT_EQ(young->generation, 0);
    GC_Collect(1); // collecting 0 or 1 changes no generation
    EXPECT_EQ(young->generation, 0);
    GC_Collect(2);
    EXPECT_TRUE(Alive(young));
    EXPECT_EQ(young->generation, 1);
    EXPECT_EQ(g_GC.generations[0].rememberedSet->count, 0);
    EXPECT_TRUE(InRemembered(1, old));
    // Dropping the reference lets it die in the next young collection of its generation.
    SetObj(old, "y", nullptr);
    GC_Collect(1);
    EXPECT_FALSE(Alive(young));
}

// Marking walks a struct's map only as far as its last member: a reference member is found
// whatever its place in the map, before and after members ahead of it are removed, and in a map
// that has grown past its first capacity.
TEST_F(GCTest, ReferenceMemberIsMarkedWhereverItSitsInTheMap)
{
    for (int32_t plain : {0, 1, 3, 4, 7}) {
        KZObjectBase* holder = NewStruct();
        SetObj(OldStructInGlobal(), "holder", holder);
        std::vector<int32_t> slots;
        for (int32_t i = 0; i < plain; ++i) {
            slots.push_back(Slot(("m" + std::to_string(i)).c_str()));
            holder->AddSlotReal(slots.back(), i, 7);
        }
        KZObjectBase* child = NewStruct();
        SetObj(holder, "child", child);
        for (int32_t removed = 0; removed <= plain; ++removed) {
            GC_Collect(0);
            ASSERT_TRUE(Alive(child)) << plain << " plain members, " << removed << " removed";
            if (removed == plain) break;
            RValue* box = *holder->varMap->Find(slots[size_t(removed)]);
            RValue_Free(box);
            holder->ReleaseMapBox(box);
            holder->varMap->Remove(slots[size_t(removed)]);
        }
        EXPECT_EQ(holder->varMap->count, 1);
    }
}

// A young struct reached through an old one keeps its young prototype and, through an array
// member (marked by the array's own class), a young struct element alive; an unreachable one
// with its own prototype dies with it.
TEST_F(GCTest, YoungStructKeepsItsPrototypeAndArrayElementsAlive)
{
    KZObjectBase* old = OldStructInGlobal();
    KZObjectBase* held = NewStruct();
    KZObjectBase* proto = NewStruct();
    held->prototype = proto;
    GC_WriteBarrier(held, proto);
    KZObjectBase* element = NewStruct();
    RValue* list = held->GetOrAddVarRef(Slot("list"));
    Array_MakeValue(list, held);
    RValue e;
    RValue_InitObject(&e, element);
    Array_StoreElement(list, &e, nullptr, 3);
    KZObjectBase* holder = list->arr->holder;
    SetObj(old, "held", held);
    KZObjectBase* lost = NewStruct();
    KZObjectBase* lostProto = NewStruct();
    lost->prototype = lostProto;
    GC_WriteBarrier(lost, lostProto);
    GC_Collect(0);
    for (KZObjectBase* o : {held, proto, element, holder}) EXPECT_TRUE(Alive(o));
    EXPECT_FALSE(Alive(lost));
    EXPECT_FALSE(Alive(lostProto));
}

// A young struct follows every kind of reference it can hold: a map member, object and accessor
// values in a slot array, an array member, and the weak references to it (kept alive by their
// target). Nothing it holds is lost, and a young collection leaves nothing unreachable behind.
TEST_F(GCTest, StructMarkingFollowsEveryKindOfReferenceItHolds)
{
    KZObjectBase* old = OldStructInGlobal();
    KZObjectBase* held = NewStruct();
    KZObjectBase* slotted = KZObjectBase_Alloc(4, VALUE_UNSET, OBJECT_KIND_STRUCT, true);
    ASSERT_NE(slotted->slots, nullptr);
    KZObjectBase* inMap = NewStruct();
    KZObjectBase* inSlot = NewStruct();
    KZObjectBase* accessor = NewAccessor();
    KZObjectBase* element = NewStruct();
    SetObj(held, "m", inMap);
    SetObj(held, "slotted", slotted);
    RValue_InitObject(&slotted->slots[1], inSlot);
    RValue_InitObject(&slotted->slots[3], accessor);
    slotted->slots[3].kind = (slotted->slots[3].kind & ~kKindMask) | VALUE_ACCESSOR;
    RValue* list = held->GetOrAddVarRef(Slot("list"));
    Array_MakeValue(list, held);
    RValue e;
    RValue_InitObject(&e, element);
    Array_StoreElement(list, &e, nullptr, 0);
    auto* weak = new CWeakRef();
    weak->SetTarget(held);
    held->AddWeakRef(weak);
    // The struct refers to itself too: it is marked once, not queued again.
    SetObj(held, "self", held);
    SetObj(old, "held", held);
    GC_Collect(0);
    for (KZObjectBase* o : {held, slotted, inMap, inSlot, accessor, element, static_cast<KZObjectBase*>(list->arr->holder), static_cast<KZObjectBase*>(weak)})
        EXPECT_TRUE(Alive(o));
    EXPECT_EQ(weak->target, held);
    // Cut loose, all of it goes in the next young collection, the weak reference included.
    SetObj(old, "held", nullptr);
    GC_Collect(0);
    for (KZObjectBase* o : {held, slotted, inMap, inSlot, element}) EXPECT_FALSE(Alive(o));
    EXPECT_FALSE(Alive(weak));
}

// A struct whose walk found only plain values is not walked again until a reference is stored into
// it: every way a reference can arrive must bring the walk back, or what it refers to is freed.
TEST_F(GCTest, StructFoundToHoldNoReferenceIsWalkedAgainOnceOneIsStored)
{
    GC_SetVerify(true);
    struct Case {
        const char* name;
        void (*store)(KZObjectBase* s, KZObjectBase* young);
    };
    const Case cases[] = {
        {"member copy", [](KZObjectBase* s, KZObjectBase* young) { SetObj(s, "m", young); }},
        {"AddObject", [](KZObjectBase* s, KZObjectBase* young) { s->AddObject("m", young, 7); }},
        {"merged struct copy",
         [](KZObjectBase* s, KZObjectBase* young) {
             KZObjectBase* source = NewStruct();
             SetObj(source, "m", young);
             KZObjectBase_CopyMapVariables(s, source, true);
         }},
        {"new array member",
         [](KZObjectBase* s, KZObjectBase* young) {
             RValue* list = s->GetOrAddVarRef(Slot("list"));
             Array_MakeValue(list, s);
             RValue e;
             RValue_InitObject(&e, young);
             Array_StoreElement(list, &e, nullptr, 0);
         }},
        {"slot array",
         [](KZObjectBase* s, KZObjectBase* young) {
             // Through the value copy with s as the write container, as every store into a struct.
             GCWriteScope scope(s);
             RValue v;
             RValue_InitObject(&v, young);
             RValue_Assign(&s->slots[1], &v);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool slotted = std::string(c.name) == "slot array";
        KZObjectBase* s = slotted ? KZObjectBase_Alloc(2, VALUE_UNDEFINED, OBJECT_KIND_STRUCT, true) : NewStruct();
        if (slotted) RValue_SetReal(&s->slots[0], 1);
        else s->AddSlotReal(Slot("n"), 1, 7);
        SetObj(global, "s", s);
        GC_Collect(0);
        const int32_t touched = g_GC.markCount;
        ASSERT_TRUE(s->flags & kObjFlagNoRefs) << "the walk found no reference";
        // Skipping the walk changes nothing that is marked or counted.
        GC_Collect(0);
        EXPECT_EQ(g_GC.markCount, touched);
        KZObjectBase* young = NewStruct();
        CWeakRef* w = Watch(young);
        c.store(s, young);
        GC_Collect(0);
        GC_Collect(0);
        EXPECT_TRUE(Alive(young));
        EXPECT_EQ(w->target, young);
        // Let go of again, it is freed.
        SetObj(global, "s", nullptr);
        GC_Collect(0);
        EXPECT_FALSE(Alive(young));
    }
    EXPECT_EQ(g_GC.verifyFailures, 0);
}

// A literal of plain values holds no reference from birth; one with a reference keeps it alive.
TEST_F(GCTest, LiteralsAreWalkedOnlyWhenTheyHoldAReference)
{
    GC_SetVerify(true);
    KZObjectBase* young = NewStruct();
    CWeakRef* w = Watch(young);
    RValue number, text, object;
    RValue_SetReal(&number, 3);
    RValue_SetString(&text, "x");
    RValue_InitObject(&object, young);
    const int32_t slots[2] = {Slot("a"), Slot("b")};
    auto build = [&](const RValue* second) {
        KZObjectBase* s = NewStruct();
        const RValue* values[2] = {&number, second};
        s->ReserveMembers(2);
        GCWriteScope scope(s);
        s->AddLiteralMembers(slots, values, 2, 7);
        return s;
    };
    KZObjectBase* plain = build(&text);
    KZObjectBase* holding = build(&object);
    EXPECT_TRUE(plain->flags & kObjFlagNoRefs);
    EXPECT_FALSE(holding->flags & kObjFlagNoRefs);
    SetObj(global, "plain", plain);
    SetObj(global, "holding", holding);
    GC_Collect(0);
    GC_Collect(0);
    EXPECT_TRUE(Alive(plain));
    EXPECT_TRUE(Alive(young));
    EXPECT_EQ(w->target, young);
    EXPECT_EQ(g_GC.verifyFailures, 0);
}

TEST_F(GCTest, DisabledCollectorStillRunsARequestedCollection)
{
    KZObjectBase* garbage = NewStruct();
    CWeakRef* w = Watch(garbage);
    g_GC.gc_enable = false;
    GC_Collect(-1);
    EXPECT_NE(w->target, nullptr);
    g_GC.collectRequested = true;
    g_GC.nextGeneration = 3;
    GC_Collect(-1);
    EXPECT_EQ(w->target, nullptr);
    EXPECT_EQ(g_GC.generation_collected, 3);
    g_GC.gc_enable = true;
}

// Incremental marking with a zero budget: every step stops after 32 entries. Between steps the test
// moves a not-yet-marked object into an already-marked container and cuts its old path; the write
// barrier must keep it alive.
// A literal made while marking: one of plain values is marked at its making (nothing to trace but
// its prototype), keeps its flag through the prototype's store and is not queued; one that holds a
// reference is queued as before, and what it holds survives. A literal dropped after it was made
// still outlives the collection under way (made after it began), as a queued one does.
TEST_F(GCTest, LiteralOfPlainValuesMadeWhileMarkingIsMarkedAtOnceAndOneHoldingAReferenceIsQueued)
{
    GC_SetVerify(true);
    g_GC.gc_target_frame_time = 0;
    (void)LiveChainInGlobal(3000, false);
    GC_SetAllocationGeneration(3);
    KZObjectBase* proto = NewStruct();
    GC_SetAllocationGeneration(0);
    SetObj(global, "proto", proto);
    const StructIdentity identity{proto, "Object", nullptr};
    RValue number, text;
    RValue_SetReal(&number, 3);
    RValue_SetString(&text, "x");
    // The caller names the members (count and slots); the rest of the layout is learnt.
    LiteralLayout layout;
    layout.count = 2;
    layout.slots[0] = Slot("a");
    layout.slots[1] = Slot("b");
    auto literal = [&](const RValue& second) {
        RValue pairs[4] = {};
        pairs[1] = number;
        pairs[3] = second;
        return KZObjectBase_AllocLiteral(0, layout, pairs, 2, 7, identity);
    };
    // The first literal is built the general way and leaves its layout; two such structs freed
    // with their maps are what the next two literals reuse, laid out.
    KZObjectBase* learnt[2] = {literal(text), literal(text)};
    ASSERT_NE(layout.capacity, 0);
    // Garbage when the collection starts, until the literal made meanwhile holds it.
    KZObjectBase* young = NewStruct();
    CWeakRef* wYoung = Watch(young);
    GC_FreeObject(learnt[1], true);
    GC_FreeObject(learnt[0], true);
    g_GC.allocatedSinceStep = 0;
    GC_Collect(-1);
    ASSERT_EQ(g_GC.phase, 1) << "a zero budget must leave marking unfinished";

    KZObjectBase* pooled = KZObjectBase_PoolHead(OBJECT_KIND_STRUCT);
    KZObjectBase* plain = literal(text);
    ASSERT_EQ(plain, pooled) << "the laid-out way";
    EXPECT_EQ(plain->markEpoch, g_GC.epoch);
    EXPECT_FALSE(plain->flags & kObjFlagQueued);
    EXPECT_TRUE(plain->flags & kObjFlagNoRefs) << "the prototype's store cleared the flag";
    EXPECT_EQ(plain->prototype, proto);

    RValue object;
    RValue_InitObject(&object, young);
    pooled = KZObjectBase_PoolHead(OBJECT_KIND_STRUCT);
    KZObjectBase* holding = literal(object);
    ASSERT_EQ(holding, pooled) << "the laid-out way";
    EXPECT_NE(holding->markEpoch, g_GC.epoch);
    EXPECT_TRUE(holding->flags & kObjFlagQueued);
    EXPECT_FALSE(holding->flags & kObjFlagNoRefs);
    SetObj(global, "holding", holding);
    CWeakRef* wPlain = Watch(plain); // dropped: nothing holds it

    for (int steps = 0; g_GC.phase != 0 && steps < 10000; ++steps) GC_Collect(-1);
    ASSERT_EQ(g_GC.phase, 0);
    EXPECT_TRUE(Alive(holding));
    EXPECT_EQ(wYoung->target, young);
    EXPECT_EQ(wPlain->target, plain) << "made during the collection: kept by it";
    EXPECT_EQ(g_GC.verifyFailures, 0);
    EXPECT_EQ(GC_VerifyTable(), 0);
    // The next collection frees the dropped literal and still keeps what the other holds.
    GC_Collect(0);
    EXPECT_EQ(wPlain->target, nullptr);
    EXPECT_EQ(wYoung->target, young);
    EXPECT_EQ(g_GC.verifyFailures, 0);
    RValue_Free(&text);
}

TEST_F(GCTest, IncrementalMarkingSurvivesMutationBetweenSteps)
{
    GC_SetVerify(true);
    g_GC.gc_target_frame_time = 0;
    const int n = 3000;
    std::vector<KZObjectBase*> chain;
    KZObjectBase* head = NewStruct();
    SetObj(global, "head", head);
    chain.push_back(head);
    for (int i = 1; i < n; ++i) {
        chain.push_back(NewStruct());
        SetObj(chain[size_t(i - 1)], "next", chain.back());
    }
    KZObjectBase* tailGarbage = NewStruct();
    CWeakRef* wg = Watch(tailGarbage);
    KZObjectBase* moved = chain[size_t(n - 10)];
    CWeakRef* wm = Watch(moved);

    g_GC.allocatedSinceStep = 0; // no allocation pace: the zero budget alone decides
    GC_Collect(-1);
    ASSERT_EQ(g_GC.phase, 1) << "a zero budget must leave marking unfinished";
    EXPECT_EQ(head->markEpoch, g_GC.epoch); // head is marked already
    EXPECT_NE(moved->markEpoch, g_GC.epoch);
    SetObj(head, "stash", moved);                     // into a marked container
    SetObj(chain[size_t(n - 11)], "next", nullptr);   // the old path is cut
    KZObjectBase* bornDuring = NewStruct();           // made while marking: outside the range
    SetObj(moved, "late", bornDuring);
    int steps = 1;
    while (g_GC.phase != 0 && steps < 10000) {
        GC_Collect(-1);
        ++steps;
    }
    EXPECT_GT(steps, 2);
    EXPECT_EQ(g_GC.phase, 0);
    EXPECT_NE(wm->target, nullptr);
    EXPECT_TRUE(Alive(moved));
    EXPECT_TRUE(Alive(bornDuring));
    EXPECT_EQ(wg->target, nullptr);
    // What was cut off behind the move (n-9 .. n-1 hang off moved, so they live too).
    EXPECT_TRUE(Alive(chain[size_t(n - 1)]));
    EXPECT_EQ(g_GC.verifyFailures, 0);
}

// A long array is marked over several steps (its references are taken out in one pass and queued
// in batches). Between the steps the script moves its elements about the way delete, insert, sort
// and reverse do, inside the item block and without the write barrier, and drops some: every
// element the array still holds when marking ends survives with what it holds, and the dropped ones
// go at the next collection.
TEST_F(GCTest, LongArrayMovedAboutWhileItsMarkingIsSpreadOverStepsKeepsEveryElement)
{
    GC_SetVerify(true);
    g_GC.gc_target_frame_time = 0;
    const int n = kArrayMarkInline * 4;
    const int dropped = 100;
    RValue* list = global->GetOrAddVarRef(Slot("list"));
    Array_MakeValue(list, global);
    std::vector<KZObjectBase*> elements, children;
    for (int i = 0; i < n; ++i) {
        KZObjectBase* o = NewStruct();
        KZObjectBase* child = NewStruct();
        SetObj(o, "child", child);
        elements.push_back(o);
        children.push_back(child);
        RValue e;
        RValue_InitObject(&e, o);
        Array_StoreElement(list, &e, nullptr, i);
    }
    ScriptArray* a = list->arr;
    ASSERT_EQ(a->length, n);

    g_GC.allocatedSinceStep = 0; // no allocation pace: the zero budget alone decides
    int steps = 0;
    do {
        GC_Collect(-1);
        ++steps;
    } while (g_GC.phase == 1 && a->holder->markEpoch != g_GC.epoch && steps < 10000);
    ASSERT_EQ(g_GC.phase, 1) << "a zero budget must leave marking unfinished";
    ASSERT_EQ(a->holder->markEpoch, g_GC.epoch);
    ASSERT_FALSE(g_GC.markDeferred.empty()) << "the array's references must still be waiting";

    // Reverse, then delete the first elements (the rest slide down), then sort by address: every
    // element changes place, unscanned ones into places scanned ones held.
    std::reverse(a->items, a->items + n);
    std::vector<KZObjectBase*> gone;
    for (int i = 0; i < dropped; ++i) {
        gone.push_back(a->items[i].obj);
        RValue_Free(&a->items[i]);
    }
    std::memmove(static_cast<void*>(a->items), a->items + dropped, sizeof(RValue) * size_t(n - dropped));
    std::memset(static_cast<void*>(a->items + (n - dropped)), 0, sizeof(RValue) * size_t(dropped));
    a->length = n - dropped;
    std::sort(a->items, a->items + a->length, [](const RValue& x, const RValue& y) { return x.obj < y.obj; });

    while (g_GC.phase != 0 && steps < 100000) {
        GC_Collect(-1);
        ++steps;
    }
    ASSERT_EQ(g_GC.phase, 0);
    EXPECT_GT(steps, 2);
    EXPECT_TRUE(g_GC.markDeferred.empty());
    EXPECT_EQ(g_GC.verifyFailures, 0);
    // (Freed structs go to their pool with no slot: reading them stays within live memory.)
    auto inTable = [](KZObjectBase* o) {
        return o && o->gcSlot >= 0 && o->gcSlot < g_GC.table.capacity && g_GC.table.objects[o->gcSlot] == o;
    };
    for (int i = 0; i < a->length; ++i) {
        KZObjectBase* o = a->items[i].obj;
        ASSERT_TRUE(inTable(o)) << i;
        ASSERT_TRUE(inTable(GetObj(o, "child"))) << i;
    }

    GC_Collect(4);
    EXPECT_EQ(g_GC.verifyFailures, 0);
    for (KZObjectBase* o : gone) EXPECT_FALSE(inTable(o));
    EXPECT_EQ(a->length, n - dropped);
}

TEST_F(GCTest, ForcedCollectionAbandonsARunningOneAndCompactsTheTable)
{
    g_GC.gc_target_frame_time = 0;
    std::vector<KZObjectBase*> keep;
    for (int i = 0; i < 2000; ++i) {
        KZObjectBase* o = NewStruct();
        if (i % 10 == 0) {
            GC_AddPermanentRoot(o);
            keep.push_back(o);
        }
    }
    g_GC.allocatedSinceStep = 0;
    GC_Collect(-1);
    ASSERT_NE(g_GC.phase, 0);
    GC_Collect(0);
    EXPECT_EQ(g_GC.phase, 0);
    for (KZObjectBase* o : keep) EXPECT_TRUE(Alive(o));
    EXPECT_EQ(GC_VerifyTable(), 0);
    // Survivors slid down: the young range is dense again.
    const GCGeneration& g0 = g_GC.generations[0];
    EXPECT_LE(g0.slotMax - g0.slotMin + 1, int32_t(keep.size()) + 8);
}

// A sweep spread over steps: an unreachable object the sweep has not reached yet is condemned, and
// a weak reference already reads it as gone.
TEST_F(GCTest, WeakReferenceToAnObjectAwaitingTheSweepReadsUndefined)
{
    for (int i = 0; i < 3000; ++i) NewStruct();
    KZObjectBase* target = NewStruct();
    CWeakRef* w = Watch(target);
    g_GC.gc_target_frame_time = 0;
    g_GC.allocatedSinceStep = 0;
    int steps = 0;
    while (g_GC.phase != 3 && steps++ < 1000) {
        g_GC.allocatedSinceStep = 0;
        GC_Collect(-1);
    }
    ASSERT_EQ(g_GC.phase, 3);
    ASSERT_LT(g_GC.sweepCursor, target->gcSlot);
    EXPECT_TRUE(GC_IsCondemned(target));
    EXPECT_EQ(w->GetVarRef(Variable_GetOrAddSlot("ref"))->Kind(), uint32_t(VALUE_UNDEFINED));
    // A forced collection finishes the pending sweep first.
    GC_Collect(0);
    EXPECT_EQ(g_GC.phase, 0);
    EXPECT_EQ(w->target, nullptr);
    Nursery_Reset();
}

// A plain object of a kind without its own class (a prototype made at run time, as every caught
// exception's prototype is) is given back to the memory manager when collected, not just taken
// out of the table.
TEST_F(GCTest, CollectedPlainPrototypeObjectsReturnTheirMemory)
{
    int64_t usedBefore = 0, unusedFree = 0, unusedPeak = 0;
    GC_Collect(0);
    Memory_GetTotals(&usedBefore, &unusedFree, &unusedPeak);
    for (int k = 0; k < 200; ++k) {
        KZObjectBase* proto = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        proto->objectKind = OBJECT_KIND_PROTOTYPE;
        RValue v;
        RValue_InitReal(&v, k);
        proto->AddSlotValue(Slot("value"), &v, 7);
        SetObj(global, "p", proto);
        SetObj(global, "p", nullptr);
        GC_Collect(0);
        EXPECT_FALSE(Alive(proto));
    }
    int64_t usedAfter = 0;
    Memory_GetTotals(&usedAfter, &unusedFree, &unusedPeak);
    // 200 leaked objects would hold well over 16 KiB.
    EXPECT_LT(usedAfter - usedBefore, 16 * 1024);
    Nursery_Reset();
}

// Objects made while a collection runs may take freed slots inside its range. Made while marking,
// they are traced when the marker reaches them, so what they hold survives even when it was put in
// without the barrier (as copies and literals are built) and its other holder let go meanwhile; made
// while sweeping, the sweep keeps them. With a steady live set made and dropped continuously over
// incremental collections, the object table stays bounded.
TEST_F(GCTest, ObjectsMadeInsideARunningCollectionsRangeSurviveAndTheTableStaysBounded)
{
    GC_SetVerify(true);
    g_GC.gc_target_frame_time = 0;
    // Holes inside the range to come: garbage among live structs.
    std::vector<KZObjectBase*> live;
    for (int i = 0; i < 2000; ++i) {
        KZObjectBase* o = NewStruct();
        if (i % 2 == 0) {
            SetObj(global, ("keep" + std::to_string(i)).c_str(), o);
            live.push_back(o);
        }
    }
    KZObjectBase* held = NewStruct();
    SetObj(live[1], "held", held);
    GC_Collect(0); // frees the odd ones: their slots are free inside the young range
    g_GC.allocatedSinceStep = 0;
    GC_Collect(-1);
    ASSERT_EQ(g_GC.phase, 1) << "a zero budget must leave marking unfinished";
    int32_t lo = g_GC.collectRangeLo, hi = g_GC.collectRangeHi;
    std::vector<KZObjectBase*> born;
    for (int i = 0; i < 50; ++i) {
        KZObjectBase* o = NewStruct();
        SetObj(live[size_t(i)], "born", o);
        born.push_back(o);
    }
    auto inRange = [&](KZObjectBase* o) { return o->gcSlot >= lo && o->gcSlot < hi; };
    KZObjectBase* inside = nullptr;
    for (KZObjectBase* o : born)
        if (inRange(o)) inside = o;
    ASSERT_NE(inside, nullptr) << "no new object took a free slot inside the range";
    // A raw store (no barrier) of an object whose only other holder then lets go of it.
    RValue v;
    RValue_InitObject(&v, held);
    *inside->GetOrAddVarRef(Slot("raw")) = v;
    SetObj(live[1], "held", nullptr);
    KZObjectBase* child = NewStruct();
    SetObj(inside, "child", child);
    while (g_GC.phase == 1) GC_Collect(-1);
    // Sweeping (unfinished with a zero budget, or already over): new objects survive it too.
    KZObjectBase* late = NewStruct();
    SetObj(live[2], "late", late);
    while (g_GC.phase != 0) GC_Collect(-1);
    for (KZObjectBase* o : born) EXPECT_TRUE(Alive(o));
    EXPECT_TRUE(Alive(child));
    EXPECT_TRUE(Alive(held)) << "an object held only through a barrier-less store into a new object was freed";
    EXPECT_TRUE(Alive(late));
    EXPECT_EQ(g_GC.verifyFailures, 0);

    // Churn: a ring of 1000 live structs, 200 replaced per step, collected incrementally.
    g_GC.gc_target_frame_time = 50;
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) names.push_back("ring" + std::to_string(i));
    for (int i = 0; i < 1000; ++i) SetObj(global, names[size_t(i)].c_str(), NewStruct());
    int32_t capacityAfterWarmUp = 0;
    for (int step = 0; step < 400; ++step) {
        for (int k = 0; k < 200; ++k) SetObj(global, names[size_t((step * 200 + k) % 1000)].c_str(), NewStruct());
        GC_Collect(-1);
        if (step == 100) capacityAfterWarmUp = g_GC.table.capacity;
    }
    EXPECT_LE(g_GC.table.capacity, capacityAfterWarmUp * 2) << "the table keeps growing with a steady live set";
    EXPECT_EQ(g_GC.verifyFailures, 0);
}

// The promotion pass that ends a collection of generation 2 runs over several steps. A survivor
// the pass has not reached yet is given a new young object; once the pass promotes it, the young
// object is held by an older one, and the next young collection must still keep it.
TEST_F(GCTest, PromotionSpreadOverStepsKeepsYoungObjectsStoredMeanwhile)
{
    GC_SetVerify(true);
    for (int i = 0; i < 20000; ++i) NewStruct(); // garbage: a wide young range
    KZObjectBase* keeper = NewStruct();          // the highest slot: the pass reaches it last
    SetObj(global, "keeper", keeper);
    g_GC.gc_target_frame_time = 0;
    g_GC.nextGeneration = 2;
    int steps = 0;
    while (g_GC.phase != 4 && steps++ < 1000) {
        g_GC.allocatedSinceStep = 0;
        GC_Collect(-1);
    }
    ASSERT_EQ(g_GC.phase, 4) << "the pass must be left unfinished by a zero budget";
    ASSERT_EQ(g_GC.compactGeneration, 2);
    ASSERT_LT(g_GC.compactCursor, keeper->gcSlot);
    EXPECT_EQ(keeper->generation, 0);
    EXPECT_EQ(GC_VerifyTable(), 0);

    KZObjectBase* late = NewStruct();
    SetObj(keeper, "late", late);
    KZObjectBase* loose = NewStruct(); // made during the pass, referred to by nothing
    while (g_GC.phase == 4 && steps++ < 1000) {
        g_GC.allocatedSinceStep = 0;
        GC_Collect(-1);
    }
    ASSERT_EQ(g_GC.phase, 0);
    EXPECT_EQ(keeper->generation, 1) << "the survivor is promoted";
    EXPECT_EQ(late->generation, 0) << "objects made during the pass are not";
    EXPECT_EQ(GC_VerifyTable(), 0);

    GC_Collect(0);
    EXPECT_TRUE(Alive(keeper));
    EXPECT_TRUE(Alive(late));
    EXPECT_EQ(GetObj(keeper, "late"), late);
    EXPECT_FALSE(Alive(loose));
    EXPECT_EQ(g_GC.verifyFailures, 0);
}

// A forced collection finishes a promotion pass under way before it starts.
TEST_F(GCTest, ForcedCollectionFinishesAPromotionPassFirst)
{
    for (int i = 0; i < 20000; ++i) NewStruct();
    KZObjectBase* keeper = NewStruct();
    SetObj(global, "keeper", keeper);
    g_GC.gc_target_frame_time = 0;
    g_GC.nextGeneration = 2;
    for (int steps = 0; g_GC.phase != 4 && steps < 1000; ++steps) {
        g_GC.allocatedSinceStep = 0;
        GC_Collect(-1);
    }
    ASSERT_EQ(g_GC.phase, 4);
    GC_Collect(0);
    EXPECT_EQ(g_GC.phase, 0);
    EXPECT_EQ(keeper->generation, 1);
    EXPECT_TRUE(Alive(keeper));
    EXPECT_EQ(GC_VerifyTable(), 0);
}

// A young collection with too many survivors to slide keeps every object where it is and only
// narrows the young ranges: to exactly the first and last survivor, with garbage at both ends of
// the old range and holes between; a generation left without objects gets an empty range.
TEST_F(GCTest, YoungCollectionWithoutSlidingNarrowsTheRangesToTheSurvivors)
{
    GC_SetVerify(true);
    for (int i = 0; i < 5000; ++i) NewStruct();
    // A chain of survivors, one in three structs, held by the global object.
    KZObjectBase* head = nullptr;
    KZObjectBase* tail = nullptr;
    int32_t first = INT32_MAX, last = -1;
    for (int i = 0; i < 3 * 17000; ++i) {
        KZObjectBase* o = NewStruct();
        if (i % 3 != 1) continue;
        if (tail) SetObj(tail, "next", o);
        else head = o;
        tail = o;
        first = std::min(first, o->gcSlot);
        last = std::max(last, o->gcSlot);
    }
    SetObj(global, "chain", head);
    for (int i = 0; i < 5000; ++i) NewStruct();
    ASSERT_LT(g_GC.generations[0].slotMin, first);
    ASSERT_GT(g_GC.generations[0].slotMax, last);
    int32_t headSlot = head->gcSlot, tailSlot = tail->gcSlot;

    for (int32_t g : {0, 1}) {
        GC_Collect(g);
        EXPECT_EQ(head->gcSlot, headSlot) << "generation " << g << ": a survivor moved";
        EXPECT_EQ(tail->gcSlot, tailSlot) << "generation " << g << ": a survivor moved";
        EXPECT_EQ(g_GC.generations[0].slotMin, first) << "generation " << g;
        EXPECT_EQ(g_GC.generations[0].slotMax, last) << "generation " << g;
        EXPECT_EQ(g_GC.generations[1].slotMin, INT32_MAX) << "generation " << g;
        EXPECT_EQ(g_GC.generations[1].slotMax, -1) << "generation " << g;
        EXPECT_EQ(head->generation, 0);
        EXPECT_EQ(tail->generation, 0);
        EXPECT_TRUE(Alive(tail));
        EXPECT_EQ(GC_VerifyTable(), 0);
    }
    EXPECT_EQ(g_GC.verifyFailures, 0);
}

// A young compaction over a range that also holds many objects of an older generation behind a
// hole: it moves a bounded number of them and leaves the rest where they are. Everything stays
// alive at its slot, and the holes left behind are handed out again (the table does not grow).
TEST_F(GCTest, YoungCompactionMovesABoundedNumberAndReusesTheHolesItLeaves)
{
    GC_SetVerify(true);
    const int n = 40000;
    std::vector<KZObjectBase*> elements;
    KZObjectBase* garbage = NewStruct(); // the hole at the bottom of the young range
    GC_SetAllocationGeneration(2);
    RValue* list = global->GetOrAddVarRef(Slot("old"));
    Array_MakeValue(list, global);
    KZObjectBase* holder = list->arr->holder;
    GC_SetAllocationGeneration(0);
    for (int i = 0; i < n; ++i) {
        NewStruct(); // young garbage between the old ones
        GC_SetAllocationGeneration(2);
        KZObjectBase* o = NewStruct();
        GC_SetAllocationGeneration(0);
        elements.push_back(o);
        RValue e;
        RValue_InitObject(&e, o);
        Array_StoreElement(list, &e, nullptr, i);
    }
    KZObjectBase* young = NewStruct();
    SetObj(global, "young", young);
    ASSERT_LT(garbage->gcSlot, elements[0]->gcSlot);
    std::vector<int32_t> slotsBefore;
    for (KZObjectBase* o : elements) slotsBefore.push_back(o->gcSlot);

    GC_Collect(0);
    int moved = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        KZObjectBase* o = elements[i];
        ASSERT_TRUE(o->gcSlot >= 0 && o->gcSlot < g_GC.table.capacity && g_GC.table.objects[o->gcSlot] == o) << i;
        moved += o->gcSlot != slotsBefore[i];
    }
    EXPECT_TRUE(Alive(young));
    EXPECT_TRUE(Alive(holder));
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, n / 2);
    EXPECT_EQ(g_GC.verifyFailures, 0);

    int32_t capacity = g_GC.table.capacity;
    for (int i = 0; i < n; ++i) SetObj(global, ("k" + std::to_string(i % 64)).c_str(), NewStruct());
    EXPECT_EQ(g_GC.table.capacity, capacity) << "the holes behind the last move were not reused";
    EXPECT_EQ(GC_VerifyTable(), 0);
}

// Which entry a new object gets: the free pairs are taken last pushed first, entries a pair still
// covers that were taken since are passed over, a pair past the table's end is dropped, and with no
// pair left the table grows (its new entries becoming one pair). The entry decides the object's
// place in the generations' slot ranges, so the order is part of the table's behaviour.
TEST(GCObjectTableTest, FreeEntriesAreHandedOutInPairOrder)
{
    static char dummy;
    KZObjectBase* taken = reinterpret_cast<KZObjectBase*>(&dummy);
    // The table in the heap (growing by a copy), and in reserved address space (growing in place,
    // where the system allows it): the same entries either way.
    for (bool heap : {true, false}) {
        SCOPED_TRACE(heap ? "heap" : "reserved");
        GCObjectTable t;
        if (heap) {
            t.capacity = 32;
            t.objects = static_cast<KZObjectBase**>(KZ_CALLOC(sizeof(KZObjectBase*) * 32));
            t.gens = static_cast<uint8_t*>(KZ_CALLOC(32));
            t.attention = static_cast<uint8_t*>(KZ_CALLOC(32));
        } else {
            t.Create(32);
        }
        t.PushRange(0, 31);
        auto take = [&](int32_t first, int32_t last) {
            for (int32_t i = first; i <= last; ++i) t.objects[i] = taken, t.count++;
        };
        take(0, 3);
        EXPECT_EQ(t.Add(taken), 4) << "the pair's taken entries are passed over";
        EXPECT_EQ(t.Add(taken), 5);
        t.Release(1);
        t.Release(4);
        EXPECT_EQ(t.searchHint, 1);
        EXPECT_EQ(t.Add(taken), 4) << "the last freed entry first";
        EXPECT_EQ(t.Add(taken), 1);
        EXPECT_EQ(t.Add(taken), 6) << "then the pair under them";
        take(7, 31);
        EXPECT_EQ(t.Add(taken), 32) << "a full table grows";
        EXPECT_EQ(t.capacity, 32 * 3 / 2 + 128);
        t.PushRange(t.capacity + 4, t.capacity + 9);
        t.PushRange(40, 40);
        t.objects[40] = taken;
        t.count++;
        EXPECT_EQ(t.Add(taken), 33) << "a pair whose only entry was taken, and one past the end, are dropped";
        EXPECT_EQ(t.Add(taken), 34);
        EXPECT_EQ(t.count, 36);
        t.Destroy();
        KZ_FREE(t.freeRanges);
    }
}

// With no time budget and nothing allocated between steps, an incremental collection is paced by
// the size of the heap alone: marking and the sweep after it each end within a bounded number of
// steps (a collection that drags on holds every frame's garbage back from the pools), and what the
// steps free and keep is what a forced collection would.
TEST_F(GCTest, IncrementalCollectionOfALargeHeapEndsWithinABoundedNumberOfSteps)
{
    g_GC.gc_target_frame_time = 0;
    constexpr int kLive = 20000;
    KZObjectBase* head = nullptr;
    KZObjectBase* tail = LiveChainInGlobal(kLive, true, &head); // garbage between the live ones
    // Each collection's pace comes from what the last one of its generation marked: the first one
    // runs to its end however long it takes, the second is measured.
    auto collect = [] {
        int steps = 0;
        do {
            g_GC.allocatedSinceStep = 0;
            GC_Collect(-1);
            ++steps;
        } while (g_GC.phase != 0 && steps < 100000);
        return steps;
    };
    collect();
    GC_Collect(0);
    const int32_t liveCount = g_GC.table.count;
    for (int i = 0; i < kLive; ++i) (void)NewStruct();
    const int steps = collect();
    EXPECT_LE(steps, 40);
    EXPECT_TRUE(Alive(head));
    EXPECT_TRUE(Alive(tail));
    EXPECT_EQ(g_GC.table.count, liveCount) << "the garbage made after the forced collection was not all freed";
}

// A sweep step goes past its floor share (a sixteenth of the sweep) to a sixth while it has used no
// more than a few budgets: a sweep over cheap entries ends in a few steps, so most frames between
// collections have no collector work. A step that is slow (here: a clock that jumps past every
// deadline) stops at the floor, as before. The clock is the collector's own (GCServices), stepped
// at each reading, so the counts do not depend on the host's speed.
TEST_F(GCTest, SweepStepGoesPastItsFloorShareOnlyWhileItStaysWithinItsBudgets)
{
    static int64_t clockNow = 0, clockStep = 0;
    int64_t (*const realClock)() = g_GCServices.microseconds;
    g_GCServices.microseconds = [] { return clockNow += clockStep; };
    g_GC.gc_target_frame_time = 1000; // deadline 500 us, cap 4,000 us
    constexpr int kLive = 20000;
    KZObjectBase* head = nullptr;
    KZObjectBase* tail = LiveChainInGlobal(kLive, false, &head);
    GC_Collect(0);
    const int32_t liveCount = g_GC.table.count;
    struct Case {
        int64_t microsecondsPerReading;
        int minSteps, maxSteps;
    };
    // 60 us a reading: past the deadline some checks after the floor, far from the cap, so each
    // step stops at the sixth. 10 ms a reading: past the cap at the first check after the floor.
    for (const Case& c : {Case{60, 4, 7}, Case{10000, 12, 20}}) {
        clockStep = c.microsecondsPerReading;
        for (int i = 0; i < kLive; ++i) (void)NewStruct(); // garbage, as many as the live ones
        int steps = 0, sweepSteps = 0;
        do {
            g_GC.allocatedSinceStep = 0; // no allocation pace: the shares alone decide
            const bool sweeping = g_GC.phase == 3;
            GC_Collect(-1);
            if (sweeping || g_GC.phase == 3) ++sweepSteps;
            ++steps;
        } while (g_GC.phase != 0 && steps < 100000);
        EXPECT_EQ(g_GC.phase, 0);
        EXPECT_GE(sweepSteps, c.minSteps) << c.microsecondsPerReading << " us a reading";
        EXPECT_LE(sweepSteps, c.maxSteps) << c.microsecondsPerReading << " us a reading";
        EXPECT_TRUE(Alive(head));
        EXPECT_TRUE(Alive(tail));
        EXPECT_EQ(g_GC.table.count, liveCount) << "the garbage was not all freed";
    }
    g_GCServices.microseconds = realClock;
}

// The step that ends marking goes on to the sweep within its own deadlines and without the sweep's
// floor share: past its deadlines already (a clock that jumps at every reading), it stops at the
// first check, after 256 entries, instead of doing a sixteenth of the sweep on top of its marking.
// The later steps have their floor again, and the sweep frees all the garbage.
TEST_F(GCTest, StepThatEndsMarkingSweepsOnlyWithinItsOwnDeadlines)
{
    static int64_t clockNow = 0;
    int64_t (*const realClock)() = g_GCServices.microseconds;
    g_GCServices.microseconds = [] { return clockNow += 10000; };
    g_GC.gc_target_frame_time = 1000;
    constexpr int kLive = 20000;
    KZObjectBase* head = nullptr;
    KZObjectBase* tail = LiveChainInGlobal(kLive, false, &head);
    GC_Collect(0);
    const int32_t liveCount = g_GC.table.count;
    for (int i = 0; i < kLive; ++i) (void)NewStruct(); // garbage
    int steps = 0, firstSlice = -1, laterSlice = -1;
    while (steps++ < 100000) {
        g_GC.allocatedSinceStep = 0;
        const int32_t phase = g_GC.phase, seenBefore = g_GC.sweepSeen;
        GC_Collect(-1);
        if (phase == 1 && g_GC.phase == 3) firstSlice = g_GC.sweepSeen;
        else if (phase == 3 && g_GC.phase == 3 && laterSlice < 0) laterSlice = g_GC.sweepSeen - seenBefore;
        if (g_GC.phase == 0) break;
    }
    g_GCServices.microseconds = realClock;
    EXPECT_EQ(g_GC.phase, 0);
    ASSERT_GE(firstSlice, 0) << "no step ended marking and left a sweep to go on";
    EXPECT_LE(firstSlice, 256);
    EXPECT_GE(laterSlice, 2 * kLive / 16) << "a later sweep step has its floor share";
    EXPECT_TRUE(Alive(head));
    EXPECT_TRUE(Alive(tail));
    EXPECT_EQ(g_GC.table.count, liveCount) << "the garbage was not all freed";
}

// Between automatic collections the collector rests until as many objects as the last one marked
// have been made (or for a bounded number of steps when nothing is made): garbage made meanwhile
// waits, and is freed by the collection that follows.
TEST_F(GCTest, AutomaticCollectionsRestUntilAsManyObjectsAsTheLastOneMarkedHaveBeenMade)
{
    g_GC.pausePercent = 100;
    constexpr int kLive = 2000;
    KZObjectBase* head = NewStruct();
    SetObj(global, "head", head);
    for (int i = 1; i < kLive; ++i) {
        KZObjectBase* o = NewStruct();
        SetObj(o, "next", GetObj(global, "head"));
        SetObj(global, "head", o);
    }
    auto collectionStarts = [] {
        const int32_t frame = g_GC.gc_frame;
        GC_Collect(-1);
        return g_GC.phase != 0 || g_GC.gc_frame != frame;
    };
    auto finish = [] {
        for (int steps = 0; g_GC.phase != 0 && steps < 10000; ++steps) GC_Collect(-1);
        ASSERT_EQ(g_GC.phase, 0);
    };
    GC_Collect(0); // a collection that ended: the pause runs from here
    const int32_t marked = g_GC.markCount;
    ASSERT_GE(marked, kLive);

    // Half as many objects as were marked: the collector rests, the garbage is kept meanwhile.
    KZObjectBase* early = NewStruct();
    CWeakRef* wEarly = Watch(early);
    for (int i = 0; i < marked / 2; ++i) (void)NewStruct();
    EXPECT_FALSE(collectionStarts());
    EXPECT_NE(wEarly->target, nullptr);

    // The rest: the next step starts a collection, which frees it.
    for (int i = 0; i < marked; ++i) (void)NewStruct();
    EXPECT_TRUE(collectionStarts());
    finish();
    EXPECT_EQ(wEarly->target, nullptr);
    EXPECT_TRUE(Alive(head));

    // Nothing made at all: a collection still starts within a bounded number of steps.
    KZObjectBase* late = NewStruct();
    CWeakRef* wLate = Watch(late);
    int steps = 1;
    while (!collectionStarts() && steps < 1000) ++steps;
    EXPECT_GT(steps, 1);
    EXPECT_LE(steps, 31);
    finish();
    EXPECT_EQ(wLate->target, nullptr);
}

// Objects an older collection promoted that die soon after stay in their generation, which the
// promotion policy never collects again while young collections free enough; where young objects
// reuse the slots between them every young sweep passes over them too. Young sweeps that pass over
// more of them than they keep call for a collection of the next generation, which frees them.
TEST_F(GCTest, GarbagePromotedIntoAnOlderGenerationIsFreedOnceYoungSweepsKeepPassingOverIt)
{
    constexpr int kOld = 6000;
    // Every other struct is kept: once the forced collection frees the others, its survivors
    // (promoted to generation 1) have free slots between them.
    std::vector<CWeakRef*> watches;
    KZObjectBase* chain = nullptr;
    for (int i = 0; i < 2 * kOld; ++i) {
        KZObjectBase* o = NewStruct();
        if (i % 2) continue;
        if (chain) SetObj(o, "next", chain);
        chain = o;
        if (i % 200 == 0) watches.push_back(Watch(o));
    }
    SetObj(global, "chain", chain);
    GC_Collect(2);
    ASSERT_EQ(chain->generation, 1);
    SetObj(global, "chain", nullptr); // all of generation 1 is garbage now

    // Young objects fill the free slots between them; a few stay alive.
    KZObjectBase* keep = NewStruct();
    SetObj(global, "keep", keep);
    for (int i = 0; i < kOld; ++i) {
        KZObjectBase* o = NewStruct();
        if (i % 10) continue;
        SetObj(o, "next", GetObj(global, "keep"));
        SetObj(global, "keep", o);
    }
    // As in a steady run, the policy's next pick is a young collection (no hint of an older one).
    g_GC.nextGeneration = 0;
    g_GC.generationHint = -1;
    GC_SetVerify(true);
    int steps = 0;
    auto gone = [&] { return std::all_of(watches.begin(), watches.end(), [](CWeakRef* w) { return w->target == nullptr; }); };
    while (!gone() && steps < 500) {
        GC_Collect(-1);
        ++steps;
    }
    EXPECT_TRUE(gone()) << "the garbage of generation 1 was never freed";
    EXPECT_TRUE(Alive(keep));
    EXPECT_EQ(g_GC.verifyFailures, 0);
}

// A method keeps what it holds alive: its bound self, its held value and its static struct, in a
// young collection and a full one; an unbound method's bound self is unset.
TEST_F(GCTest, MethodKeepsItsBoundSelfHeldValueAndStaticStructAlive)
{
    auto* method = new CScriptRef(0, VALUE_UNSET);
    EXPECT_EQ(method->boundSelf.Kind(), uint32_t(VALUE_UNSET));
    SetObj(global, "m", method);
    KZObjectBase* bound = NewStruct();
    KZObjectBase* held = NewStruct();
    KZObjectBase* statics = NewStruct();
    RValue_InitObject(&method->boundSelf, bound);
    RValue_InitObject(&method->heldValue, held);
    method->staticStruct = statics;
    GC_WriteBarrier(method, bound);
    GC_WriteBarrier(method, held);
    GC_WriteBarrier(method, statics);
    for (bool full : {false, true}) {
        if (full) GC_CollectAll();
        else GC_Collect(0);
        EXPECT_TRUE(Alive(bound)) << full;
        EXPECT_TRUE(Alive(held)) << full;
        EXPECT_TRUE(Alive(statics)) << full;
    }
    SetObj(global, "m", nullptr);
    GC_CollectAll();
    EXPECT_FALSE(Alive(bound));
    EXPECT_FALSE(Alive(held));
}
