#include "GCTestSupport.h"
#include "runner/gc/Nursery.h"
#include <map>
#include <random>
#include <set>

TEST_F(GCTest, VariableMapGrowsAndBoxesKeepTheirAddress)
{
    KZObjectBase* s = NewStruct();
    EXPECT_EQ(s->varMap, nullptr);
    std::vector<RValue*> boxes;
    for (int i = 0; i < 5; ++i) {
        boxes.push_back(s->GetOrAddVarRef(Slot(("m" + std::to_string(i)).c_str())));
        RValue_SetReal(boxes.back(), i);
    }
    ASSERT_NE(s->varMap, nullptr);
    EXPECT_EQ(s->varMap->capacity, 8);
    boxes.push_back(s->GetOrAddVarRef(Slot("m5"))); // count 5 exceeds the threshold 4: grows
    EXPECT_EQ(s->varMap->capacity, 16);
    for (int i = 6; i < 200; ++i) boxes.push_back(s->GetOrAddVarRef(Slot(("m" + std::to_string(i)).c_str())));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s->FindMapVar(Slot(("m" + std::to_string(i)).c_str())), boxes[size_t(i)]);
        EXPECT_EQ(boxes[size_t(i)]->val, i);
    }
    EXPECT_EQ(s->varMap->count, 200);
    // Re-inserting an existing slot keeps the count.
    s->AddSlotReal(Slot("m3"), 33, 7);
    EXPECT_EQ(s->varMap->count, 200);
    EXPECT_EQ(boxes[3]->val, 33);
    EXPECT_EQ(boxes[3]->flags, 7u);
}

TEST_F(GCTest, PrototypeReadsWriteThroughAndMissingVariablesUseTheDefaultKind)
{
    KZObjectBase* proto = NewStruct();
    KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_REAL, OBJECT_KIND_STRUCT, false);
    proto->AddReal("speed", 4, 7);
    s->prototype = proto;
    RValue* b = s->GetVarRef(Slot("speed"));
    EXPECT_EQ(b, proto->FindMapVar(Slot("speed")));
    RValue_SetReal(b, 9);
    EXPECT_EQ(proto->FindMapVar(Slot("speed"))->val, 9);
    EXPECT_EQ(s->FindMapVar(Slot("speed")), nullptr);
    RValue* fresh = s->GetVarRef(Slot("nobody"));
    EXPECT_EQ(fresh->Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(s->FindMapVar(Slot("nobody")), fresh);
    EXPECT_EQ(proto->FindMapVar(Slot("nobody")), nullptr);
    s->GetOrAddVarRef(Slot("unsetvar"))->kind = VALUE_UNSET;
    EXPECT_FALSE(KZObjectBase_HasVariable(s, "unsetvar"));
    EXPECT_TRUE(KZObjectBase_HasVariable(proto, "speed"));
    s->flags &= ~kObjFlagExtensible;
    EXPECT_EQ(s->AddReal("x2", 1, 7), nullptr);
    EXPECT_EQ(s->FindMapVar(Slot("x2")), nullptr);
}

TEST_F(GCTest, FreeWithRecycleKeepsOnlySmallMaps)
{
    KZObjectBase* small = NewStruct();
    small->AddReal("a", 1, 7);
    KZObjectBase* big = NewStruct();
    for (int i = 0; i < 6; ++i) big->AddReal(("b" + std::to_string(i)).c_str(), i, 7);
    SlotMap* keep = small->varMap;
    GC_FreeObject(small, true);
    GC_FreeObject(big, true);
    EXPECT_EQ(small->varMap, keep);
    EXPECT_EQ(small->varMap->count, 0);
    EXPECT_EQ(big->varMap, nullptr);
    EXPECT_EQ(KZObjectBase_PoolHead(OBJECT_KIND_STRUCT), big);
    // The pool hands them back, newest first, registered again.
    KZObjectBase* again = NewStruct();
    EXPECT_EQ(again, big);
    EXPECT_GE(again->gcSlot, 0);
}

// A struct that reserves its members may take a map another struct left behind. Whatever that map
// held, the new struct sees only its own members, laid out in its table as in a map made new for
// the same insertions (member order is visible to scripts), for each size a builder reserves.
TEST_F(GCTest, ReservedMapTakenAgainHoldsOnlyTheNewMembersInFreshOrder)
{
    auto name = [](const char* prefix, int i) { return std::string(prefix) + std::to_string(i); };
    for (int before : {3, 7, 11, 20}) {
        for (int after : {1, 5, 11, 14}) {
            for (bool recycle : {true, false}) {
                KZObjectBase* old = NewStruct();
                old->ReserveMembers(before);
                for (int i = 0; i < before; ++i) old->AddReal(name("old", i).c_str(), i, 7);
                // Both share a few names, so a stale entry of the old map would show up as a value.
                for (int i = 0; i < 3 && i < before; ++i) old->AddReal(name("new", i).c_str(), -1, 7);
                GC_FreeObject(old, recycle);
                KZObjectBase* s = NewStruct();
                s->ReserveMembers(after);
                for (int i = 0; i < after; ++i) s->AddReal(name("new", i).c_str(), 100 + i, 7);
                SCOPED_TRACE(std::to_string(before) + " then " + std::to_string(after) + (recycle ? " recycled" : ""));
                ASSERT_NE(s->varMap, nullptr);
                EXPECT_EQ(s->varMap->count, after);
                for (int i = 0; i < before; ++i) EXPECT_EQ(s->FindMapVar(Slot(name("old", i).c_str())), nullptr);
                for (int i = 0; i < after; ++i) {
                    RValue* b = s->FindMapVar(Slot(name("new", i).c_str()));
                    ASSERT_NE(b, nullptr);
                    EXPECT_EQ(b->val, 100 + i);
                }
                SlotMap fresh(s->varMap->capacity);
                for (int i = 0; i < after; ++i) fresh.Insert(Slot(name("new", i).c_str()), nullptr);
                std::vector<int32_t> expected, actual;
                fresh.ForEach([&](SlotMap::Entry& e) { expected.push_back(e.key); });
                s->varMap->ForEach([&](SlotMap::Entry& e) { actual.push_back(e.key); });
                EXPECT_EQ(actual, expected);
                GC_FreeObject(s, true);
            }
        }
    }
    EXPECT_TRUE(VarPool_CheckFreeList());
}

// Whatever members come and go (past the map's growth, removed and added again), no box serves
// two live members and each keeps its address; freeing the struct releases every value, leaves the
// box pool's free list sound, and a struct taken again from its pool starts empty. A struct made a
// prototype is no longer pooled when freed.
TEST_F(GCTest, StructMembersComeAndGoWithoutBoxesLeakingOrBeingShared)
{
    RValue text;
    RValue_SetString(&text, "member text");
    auto member = [](int i) { return "k" + std::to_string(i); };
    KZObjectBase* s = NewStruct();
    KZObjectBase* small = NewStruct();
    small->AddSlotValue(Slot("a"), &text, 7);
    small->AddReal("b", 2, 7);
    std::map<std::string, RValue*> boxes;
    for (int i = 0; i < 12; ++i) { // past the map's growth and past the object's own boxes
        RValue* b = s->AddSlotValue(Slot(member(i).c_str()), &text, 7);
        ASSERT_NE(b, nullptr);
        boxes[member(i)] = b;
    }
    // Members leave (as a struct removal does: value released, entry removed, box given up) and
    // new ones take their place.
    for (int i : {1, 4, 9}) {
        int32_t slot = Slot(member(i).c_str());
        RValue* b = s->FindMapVar(slot);
        RValue_Free(b);
        s->varMap->Remove(slot);
        s->ReleaseMapBox(b);
        boxes.erase(member(i));
    }
    for (int i = 12; i < 16; ++i) boxes[member(i)] = s->AddSlotValue(Slot(member(i).c_str()), &text, 7);
    std::set<RValue*> distinct;
    for (auto& [name, box] : boxes) {
        EXPECT_EQ(s->FindMapVar(Slot(name.c_str())), box) << name; // boxes keep their address
        EXPECT_STREQ(RValue_StringOrNull(box), "member text") << name;
        EXPECT_TRUE(distinct.insert(box).second) << name << " shares a box";
    }
    EXPECT_EQ(s->varMap->count, int32_t(boxes.size()));
    EXPECT_EQ(text.str->count.load(), 2 + int32_t(boxes.size())); // and small's member
    // The grown struct loses its map, the small one keeps it, empty; then both are taken again.
    GC_FreeObject(s, true);
    GC_FreeObject(small, true);
    EXPECT_EQ(text.str->count.load(), 1);
    EXPECT_TRUE(VarPool_CheckFreeList());
    for (KZObjectBase* again : {NewStruct(), NewStruct()}) {
        EXPECT_TRUE(again == s || again == small);
        EXPECT_TRUE(again->varMap == nullptr || again->varMap->count == 0);
        RValue* fresh = again->GetOrAddVarRef(Slot("a"));
        EXPECT_EQ(fresh->Kind(), uint32_t(VALUE_UNSET));
        RValue_SetReal(fresh, 5);
        EXPECT_EQ(again->FindMapVar(Slot("a"))->val, 5);
    }
    // A struct made a prototype is no longer pooled: freeing it releases it entirely.
    KZObjectBase* proto = NewStruct();
    proto->AddSlotValue(Slot("a"), &text, 7);
    proto->objectKind = OBJECT_KIND_PROTOTYPE;
    int32_t pooled = KZObjectBase_PoolCount(OBJECT_KIND_STRUCT);
    GC_FreeObject(proto, true);
    EXPECT_EQ(KZObjectBase_PoolCount(OBJECT_KIND_STRUCT), pooled);
    EXPECT_EQ(text.str->count.load(), 1);
    EXPECT_TRUE(VarPool_CheckFreeList());
    RValue_Free(&text);
}

TEST_F(GCTest, CopyMapVariablesReplacesOldVariablesWithoutLeaking)
{
    KZObjectBase* src = NewStruct();
    KZObjectBase* dst = NewStruct();
    src->AddString("name", "copied", 7);
    src->AddReal("n", 2, 7);
    dst->AddString("old", "gone", 7);
    dst->AddReal("n", 1, 7);
    SharedString* oldText = dst->FindMapVar(Slot("old"))->str;
    SharedString_AddRef(oldText);
    KZObjectBase_CopyMapVariables(dst, src, false);
    EXPECT_EQ(oldText->count.load(), 1); // the destination's old variable was released
    SharedString_Release(oldText);
    EXPECT_EQ(dst->FindMapVar(Slot("old")), nullptr);
    EXPECT_STREQ(RValue_StringOrNull(dst->FindMapVar(Slot("name"))), "copied");
    EXPECT_EQ(dst->FindMapVar(Slot("name"))->str, src->FindMapVar(Slot("name"))->str);
    EXPECT_EQ(dst->FindMapVar(Slot("name"))->str->count.load(), 2);
    dst->AddReal("extra", 5, 7);
    src->AddReal("n", 3, 7);
    KZObjectBase_CopyMapVariables(dst, src, true);
    EXPECT_EQ(dst->FindMapVar(Slot("n"))->val, 3);
    EXPECT_EQ(dst->FindMapVar(Slot("extra"))->val, 5);
    EXPECT_EQ(dst->varMap->count, 3);
}

TEST_F(GCTest, FreedObjectLeavesRememberedSetsAndTheMarkQueue)
{
    KZObjectBase* old = OldStructInGlobal();
    KZObjectBase* young = NewStruct();
    SetObj(old, "child", young);
    EXPECT_TRUE(InRemembered(0, old));
    EXPECT_FALSE(InRemembered(0, young));
    EXPECT_TRUE(InRemembered(1, old));
    EXPECT_TRUE(InRemembered(2, old));
    SetObj(old, "child", nullptr);
    GC_FreeObject(young, false);
    SetObj(global, "old", nullptr);
    GC_FreeObject(old, false);
    for (int g = 0; g < 5; ++g) EXPECT_FALSE(InRemembered(g, old));
    // A collection afterwards must not touch the freed objects (ASan would catch it).
    GC_Collect(3);
    EXPECT_EQ(g_GC.verifyFailures, 0);
}

TEST_F(GCTest, PermanentRootContainerShrinksButNotBelowEight)
{
    std::vector<KZObjectBase*> roots;
    for (int i = 0; i < 200; ++i) {
        roots.push_back(NewStruct());
        GC_AddPermanentRoot(roots.back());
    }
    GC_Collect(0);
    for (KZObjectBase* r : roots) EXPECT_TRUE(Alive(r));
    int32_t grown = g_pObjectContainer->set->capacity;
    for (KZObjectBase* r : roots) GC_RemovePermanentRoot(r);
    EXPECT_LT(g_pObjectContainer->set->capacity, grown);
    EXPECT_EQ(g_pObjectContainer->set->capacity, 8);
    GC_Collect(0);
    for (KZObjectBase* r : roots) EXPECT_FALSE(Alive(r));
}

// A held root table keeps its capacity through a swap of every root (removals, then a refill
// of the same size does not grow it again), stays rooted throughout, and shrinks to fit once the
// last of nested holds ends.
TEST_F(GCTest, HeldRootContainerKeepsItsCapacityThroughASwapAndShrinksAfter)
{
    std::vector<KZObjectBase*> first, second;
    for (int i = 0; i < 300; ++i) {
        first.push_back(NewStruct());
        GC_AddPermanentRoot(first.back());
    }
    ObjectSet* set = g_pObjectContainer->set;
    GC_HoldRootCapacity(0);
    GC_HoldRootCapacity(1000);  // nested, and grows once for the reserve
    const int32_t reserved = set->capacity;
    EXPECT_GE(int32_t(float(reserved) * 0.6f), 1000);
    for (KZObjectBase* r : first) GC_RemovePermanentRoot(r);
    EXPECT_EQ(set->capacity, reserved);
    for (int i = 0; i < 1000; ++i) {
        second.push_back(NewStruct());
        GC_AddPermanentRoot(second.back());
    }
    EXPECT_EQ(set->capacity, reserved);
    GC_Collect(0);
    for (KZObjectBase* r : second) EXPECT_TRUE(Alive(r));
    for (KZObjectBase* r : second) GC_RemovePermanentRoot(r);
    GC_ReleaseRootCapacity();
    EXPECT_EQ(set->capacity, reserved);  // one hold still open
    GC_ReleaseRootCapacity();
    EXPECT_EQ(set->capacity, 8);
    GC_ReleaseRootCapacity();  // an unmatched release is ignored
    GC_Collect(0);
    for (KZObjectBase* r : first) EXPECT_FALSE(Alive(r));
    for (KZObjectBase* r : second) EXPECT_FALSE(Alive(r));
}

TEST_F(GCTest, AccessorPrototypeOfNativeClassReadsThroughGetter)
{
    static int getterCalls = 0;
    getterCalls = 0;
    KZObjectBase::NativeAccessor acc[] = {
        {"hp", reinterpret_cast<void*>(+[](RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
             getterCalls++;
             RValue_SetReal(&r, 42);
         }),
         nullptr}};
    KZObjectBase* cache = nullptr;
    KZObjectBase* a = NewStruct();
    KZObjectBase* b = NewStruct();
    a->InitNativeClass(&cache, "Native", "NativeProto", acc, 1);
    b->InitNativeClass(&cache, "Native", "NativeProto", acc, 1);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(a->prototype, cache);
    EXPECT_EQ(b->prototype, cache);
    EXPECT_EQ(cache->objectKind, int32_t(OBJECT_KIND_PROTOTYPE));
    RValue* v = a->GetVarRef(Slot("hp"));
    EXPECT_EQ(v->val, 42);
    EXPECT_EQ(getterCalls, 1);
    GC_Collect(4);
    EXPECT_TRUE(Alive(cache)); // a permanent root
    Nursery_Reset();
}

// Boxes leave the fast free list one at a time at its top and come back one at a time or in
// batches; the allocator also fetches boxes further down the list early. Whatever the mix, no box
// is handed out twice and the list stays sound.
TEST_F(GCTest, BoxesSurviveMixedReleaseBatchesAndAllocation)
{
    std::mt19937 rng(7);
    std::vector<RValue*> held;
    std::set<RValue*> out;
    auto take = [&] {
        RValue* b = VarPool_Alloc();
        ASSERT_TRUE(out.insert(b).second) << "box handed out twice";
        EXPECT_EQ(b->Kind(), VALUE_UNDEFINED);
        held.push_back(b);
    };
    auto giveBack = [&]() -> RValue* {
        size_t i = rng() % held.size();
        RValue* b = held[i];
        held[i] = held.back();
        held.pop_back();
        out.erase(b);
        return b;
    };
    for (int round = 0; round < 4000; ++round) {
        switch (rng() % 4) {
        case 0:
        case 1:
            for (int n = int(rng() % 12); n-- > 0;) take();
            break;
        case 2:
            for (int n = int(rng() % 12); n-- > 0 && !held.empty();) VarPool_ReleaseBox(giveBack());
            break;
        default: {
            // A batch at once, as the collector's merge hands back what its thread freed: copied
            // onto the list, or taken over with the list's boxes copied under it (room below for
            // them) or not (too little room).
            std::vector<RValue*> batch;
            for (int n = int(rng() % 20); n-- > 0 && !held.empty();) batch.push_back(giveBack());
            if (rng() % 2) {
                VarPool_ReleaseBoxes(batch.data(), int32_t(batch.size()));
                break;
            }
            PointerStack<RValue> stack;
            stack.KeepRoomBelow(rng() % 2 ? VarPool_FastFreeCount() + int32_t(rng() % 8) : int32_t(rng() % 4), 4);
            stack.PushMany(batch.data(), int32_t(batch.size()));
            VarPool_TakeOverBoxes(stack);
            ASSERT_EQ(stack.count, 0);
            stack.Release();
            // The batch's last box is on top.
            if (!batch.empty()) {
                take();
                ASSERT_EQ(held.back(), batch.back());
            }
        }
        }
        if (round % 64 == 0) {
            ASSERT_TRUE(VarPool_CheckFreeList()) << "round " << round;
        }
    }
    ASSERT_TRUE(VarPool_CheckFreeList());
    for (RValue* b : held) VarPool_ReleaseBox(b);
}

// A stack taken over goes on top of the other in order, whether it had room below for the other's
// items (they are copied under it and the storage changes hands) or not (it is copied on top); the
// room is kept while the stack is empty or made once it holds items (raised: moved up, in order,
// past the stack's first storage).
TEST(PointerStackTest, TakeOverPutsTheOtherStackOnTopInOrder)
{
    int cells[1000] = {};
    struct Case {
        int32_t below, above, room;
        bool swapsStorage, raised;
    };
    const Case cases[] = {{0, 3, 0, true, false},   {4, 3, 4, true, false},     {4, 3, 9, true, false},
                          {5, 3, 4, false, false},  {4, 0, 8, false, false},    {0, 0, 0, false, false},
                          {5, 3, 5, true, true},    {400, 300, 450, true, true}, {5, 3, 2, false, true}};
    for (const Case& c : cases) {
        PointerStack<int> low, high;
        for (int32_t i = 0; i < c.below; ++i) low.Push(&cells[i]);
        if (!c.raised) high.KeepRoomBelow(c.room, 2);
        for (int32_t i = 0; i < c.above; ++i) high.Push(&cells[c.below + i]);
        if (c.raised) {
            ASSERT_TRUE(high.RaiseItems(c.room, 2));
            EXPECT_FALSE(high.RaiseItems(c.room, 2)); // the room is there already
            EXPECT_GE(high.capacity - high.count, 2);
        }
        int** highBlock = high.block;
        low.TakeOver(high);
        EXPECT_EQ(high.count, 0);
        ASSERT_EQ(low.count, c.below + c.above) << c.below << "/" << c.above << "/" << c.room;
        for (int32_t i = 0; i < low.count; ++i) EXPECT_EQ(low.items[i], &cells[i]) << "entry " << i;
        EXPECT_EQ(low.block == highBlock, c.swapsStorage);
        // Both go on working: pushes past the capacity keep what they hold.
        for (int32_t i = 0; i < 600; ++i) low.Push(&cells[0]);
        high.Push(&cells[1]);
        if (c.below + c.above > 0) {
            EXPECT_EQ(low.items[c.below + c.above - 1], &cells[c.below + c.above - 1]);
        }
        EXPECT_EQ(high.items[0], &cells[1]);
        low.Release();
        high.Release();
    }
}

// Room kept below within the storage an empty stack has: its storage stays where it is either way;
// when it is too small for the room and the pushes to come, the pushes land at its bottom instead
// (and grow it as usual); a stack holding items is left alone.
TEST(PointerStackTest, RoomBelowInPlaceKeepsTheStorageAndFallsBackToTheBottom)
{
    int cells[600] = {};
    struct Case {
        int32_t storage, room, more;
        bool kept;
    };
    // Storage of 512 entries (two pushes of 256 from empty): room 100 with 256 more fits, 300 with
    // 256 does not, nor 100 with 500; room 0 always fits.
    for (const Case& c : {Case{512, 100, 256, true}, Case{512, 300, 256, false}, Case{512, 100, 500, false}, Case{512, 0, 10, true}}) {
        PointerStack<int> stack;
        for (int32_t i = 0; i < c.storage; ++i) stack.Push(&cells[0]);
        stack.count = 0;
        int** block = stack.block;
        EXPECT_EQ(stack.KeepRoomBelowInPlace(c.room, c.more), c.kept) << c.room << "+" << c.more;
        EXPECT_EQ(stack.block, block);
        EXPECT_EQ(stack.RoomBelow(), c.kept ? c.room : 0);
        EXPECT_EQ(stack.RoomBelow() + stack.capacity, c.storage);
        for (int32_t i = 0; i < 600; ++i) stack.Push(&cells[i]);
        for (int32_t i = 0; i < 600; ++i) ASSERT_EQ(stack.items[i], &cells[i]) << "entry " << i;
        EXPECT_FALSE(stack.KeepRoomBelowInPlace(0, 1)); // holds items
        EXPECT_EQ(stack.count, 600);
        stack.Release();
    }
}

// A literal's members go in by the batch builder, which lays the entries of a key list it built
// before straight into place: for each key list (repeats, the growth edge, past the layout's size,
// the dispose variable, a string, undefined) the struct built first, the ones built after it from
// the kept layout (fresh or taken again from the pool) and one built member by member agree on the
// table layout, every value and flag, and the collector's dispose note; no box is shared.
TEST_F(GCTest, LiteralMembersMatchMemberByMemberBuildingWhateverTheKeyList)
{
    RValue text;
    RValue_InitString(&text, "text");
    RValue real;
    RValue_SetReal(&real, 2.5);
    RValue wide;
    RValue_SetInt64(&wide, int64_t(1) << 40);
    KZObjectBase* target = NewStruct();
    global->AddObject("target", target, 7);
    RValue ref;
    ref.obj = target;
    ref.kind = VALUE_OBJECT;
    const RValue* kinds[] = {&real, &text, nullptr, &wide, &ref};
    const std::vector<std::vector<const char*>> lists = {
        {},
        {"v", "w"},
        {"w", "v"},                     // same keys, other order: another layout
        {"v", "w", "v"},                // a repeat keeps the last value in the first box
        {"a", "b", "c", "d", "e"},      // the most an eight-entry table holds, every kind of value
        {"a", "b", "c", "d", "e", "f"}, // reserves a larger table
        {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8"},
        {"v", "@@Dispose@@"},
    };
    for (const auto& names : lists) {
        SCOPED_TRACE(std::to_string(names.size()) + " names, first " + (names.empty() ? "-" : names[0]));
        std::vector<int32_t> slots;
        std::vector<const RValue*> values;
        for (size_t i = 0; i < names.size(); ++i) {
            slots.push_back(Slot(names[i]));
            values.push_back(kinds[i % 5]);
        }
        const int32_t n = int32_t(names.size());
        KZObjectBase* reference = NewStruct();
        reference->ReserveMembers(n);
        {
            GCWriteScope scope(reference);
            for (int32_t i = 0; i < n; ++i) {
                RValue* box = reference->GetOrAddVarRef(slots[size_t(i)]);
                RValue undefinedValue;
                RValue_Assign(box, values[size_t(i)] ? values[size_t(i)] : &undefinedValue);
                box->flags = 7;
            }
        }
        std::vector<KZObjectBase*> built;
        for (int round = 0; round < 4; ++round) {
            KZObjectBase* s = NewStruct();
            s->ReserveMembers(n);
            {
                GCWriteScope scope(s);
                s->AddLiteralMembers(slots.data(), values.data(), n, 7);
            }
            built.push_back(s);
            if (round == 1) { // the next is taken again from the pool, its emptied map with it
                GC_FreeObject(s, true);
                built.pop_back();
            }
        }
        std::set<RValue*> boxes;
        for (KZObjectBase* s : built) {
            EXPECT_EQ(s->flags & kObjFlagDisposable, reference->flags & kObjFlagDisposable);
            if (!reference->varMap) {
                EXPECT_TRUE(!s->varMap || s->varMap->count == 0);
                continue;
            }
            ASSERT_NE(s->varMap, nullptr);
            ASSERT_EQ(s->varMap->capacity, reference->varMap->capacity);
            EXPECT_EQ(s->varMap->count, reference->varMap->count);
            for (int32_t i = 0; i < s->varMap->capacity; ++i) {
                const SlotMap::Entry& got = s->varMap->entries[i];
                const SlotMap::Entry& want = reference->varMap->entries[i];
                ASSERT_EQ(got.hash, want.hash) << "entry " << i;
                if (!want.hash) continue;
                EXPECT_EQ(got.key, want.key);
                EXPECT_TRUE(boxes.insert(got.value).second) << "box shared";
                EXPECT_EQ(got.value->kind, want.value->kind);
                EXPECT_EQ(got.value->flags, want.value->flags);
                if (want.value->Kind() == VALUE_STRING) EXPECT_EQ(got.value->str, want.value->str);
                else EXPECT_EQ(got.value->v64, want.value->v64);
            }
        }
        for (KZObjectBase* s : built) GC_FreeObject(s, true);
        GC_FreeObject(reference, true);
    }
    // Every copy of the string was released with its struct.
    EXPECT_EQ(text.str->count.load(), 1);
    RValue_Free(&text);
    EXPECT_TRUE(VarPool_CheckFreeList());
}
