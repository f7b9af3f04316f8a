// The handle pools: lowest-slot reuse and growth, ds_exists, the destroy built-ins, the game-end
// cleanup, the nested destruction of marked values (cycles included) and the collector proxy that
// keeps values held only by containers alive.
#include "tests/ds/DSFixture.h"

#include <functional>

#include "runner/ds/DS_Grid.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Map.h"
#include "runner/ds/DS_Queues.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/platform/MemoryManager.h"
#include "runner/variable/Variable_Instance.h"

using namespace dstest;

namespace {

class DSPools : public DSTest {};

TEST_F(DSPools, FreedSlotsAreReusedLowestFirst)
{
    const RValue a = Call("ds_list_create", {}), b = Call("ds_list_create", {}), c = Call("ds_list_create", {});
    EXPECT_EQ(TagOf(a), 0x2000001);
    EXPECT_EQ((std::vector<int32_t>{IndexOf(a), IndexOf(b), IndexOf(c)}), (std::vector<int32_t>{0, 1, 2}));
    Call("ds_list_destroy", {b});
    EXPECT_EQ(IndexOf(Call("ds_list_create", {})), 1);
    EXPECT_EQ(IndexOf(Call("ds_list_create", {})), 3);
}

TEST_F(DSPools, PoolsStartAtSixteenSlotsAndDouble)
{
    // The caller stores into the slot it gets; a stand-in pointer marks the slot taken.
    DSPool<CDS_Map> pool;
    auto* taken = reinterpret_cast<CDS_Map*>(&pool);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(pool.Alloc(), i);
        pool.items[i] = taken;
    }
    EXPECT_EQ(pool.capacity, 16);
    EXPECT_EQ(pool.Alloc(), 16);
    EXPECT_EQ(pool.capacity, 32);
    for (int i = 17; i < 32; ++i) EXPECT_EQ(pool.items[i], nullptr);
    pool.items[16] = taken;
    for (int i = 17; i < 33; ++i) {
        const int32_t slot = pool.Alloc(); // may move the array: taken before it is indexed
        pool.items[slot] = taken;
    }
    EXPECT_EQ(pool.count, 33);
    EXPECT_EQ(pool.capacity, 64);
    pool.ReleaseStorage();
}

// The ids handed out match a scan for the lowest null slot over a long mixed run: frees anywhere
// (thousands of slots, so the free set spans several words and levels), slots handed out and
// never stored into, and growth.
TEST_F(DSPools, AllocationGivesTheLowestNullSlotLikeAScan)
{
    DSPool<CDS_Map> pool;
    auto* taken = reinterpret_cast<CDS_Map*>(&pool);
    auto scan = [&pool] {
        for (int32_t i = 0; i < pool.count; ++i)
            if (!pool.items[i]) return i;
        return pool.count;
    };
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
    for (int step = 0; step < 40000; ++step) {
        const uint32_t r = next() % 10;
        if (r < 6 || pool.count == 0) {
            const int32_t expected = scan();
            const int32_t got = pool.Alloc();
            ASSERT_EQ(got, expected) << "step " << step;
            if (r != 0) pool.items[got] = taken; // r == 0: handed out, never stored into
        } else {
            const int32_t i = int32_t(next() % uint32_t(pool.count));
            if (pool.items[i]) pool.Release(i);
        }
    }
    EXPECT_GT(pool.count, 4096);
    // Everything freed: the ids start again at 0 and run upwards.
    for (int32_t i = 0; i < pool.count; ++i)
        if (pool.items[i]) pool.Release(i);
    for (int32_t i = 0; i < 100; ++i) {
        ASSERT_EQ(pool.Alloc(), i);
        pool.items[i] = taken;
    }
    pool.ReleaseStorage();
}

TEST_F(DSPools, ExistsChecksKindTagAndSlot)
{
    const RValue map = Call("ds_map_create", {});
    const RValue list = Call("ds_list_create", {});
    ASSERT_EQ(IndexOf(map), IndexOf(list)); // both slot 0 of their pools
    struct Case {
        RValue value;
        double kind;
        bool expected;
    } cases[] = {
        {Undefined(), 1, false},
        {map, 1, true},
        {map, 7, false},
        {list, 1, false}, // a list reference asked as a map, though map 0 exists
        {list, 2, true},
        {Real(0), 1, true},
        {Real(0), 2, true},
        {Real(1), 1, false},
        {Real(-1), 1, false},
        {Text("0"), 1, true}, // a text that reads as an integer is that index
        {Text("0"), 2, true},
        {Text("1"), 1, false},
        {Text("zero"), 1, false}, // no integer: names nothing, and nothing is reported
    };
    for (const Case& c : cases) {
        const RValue r = Call("ds_exists", {c.value, c.kind});
        EXPECT_EQ(r.Kind(), uint32_t(VALUE_BOOL));
        EXPECT_EQ(r.val != 0, c.expected) << RValue_KindName(&c.value) << " kind " << c.kind;
    }
    EXPECT_NE(Call("ds_exists", {map, Text("1")}).val, 0.0); // the kind converts the same way
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DSPools, ListAndMapDestroyTwiceAreSilentOthersReport)
{
    const RValue l = Call("ds_list_create", {});
    Call("ds_list_destroy", {l});
    Call("ds_list_destroy", {l});
    const RValue m = Call("ds_map_create", {});
    Call("ds_map_destroy", {m});
    Call("ds_map_destroy", {m});
    EXPECT_TRUE(Errors().empty());
    const RValue s = Call("ds_stack_create", {});
    Call("ds_stack_destroy", {s});
    Call("ds_stack_destroy", {s});
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "ds_stack_destroy argument 1 invalid reference to (ds_stack) - requested 0 max is 1");
}

TEST_F(DSPools, FreeAllEmptiesEverySlotAndResetsAsyncLoad)
{
    for (const char* create : {"ds_map_create", "ds_list_create", "ds_grid_create", "ds_queue_create",
                               "ds_stack_create", "ds_priority_create"})
        for (int i = 0; i < 3; ++i) Call(create, {2, 2});
    g_AsyncLoadMap = 2;
    DS_FreeAll();
    int32_t maxIndex = 0, allocated = 0;
    for (auto count : {DS_CountMapsInUse, DS_CountListsInUse, DS_CountGridsInUse, DS_CountQueuesInUse,
                       DS_CountStacksInUse, DS_CountPrioritiesInUse}) {
        EXPECT_EQ(count(&maxIndex, &allocated), 0);
        EXPECT_EQ(maxIndex, -1);
        EXPECT_GE(allocated, 3); // counts stay
    }
    EXPECT_EQ(g_AsyncLoadMap, -1);
}

TEST_F(DSPools, ClearingAListDestroysTheMapItsMarkedItemNames)
{
    const RValue list = Call("ds_list_create", {});
    const RValue map = Call("ds_map_create", {});
    Call("ds_map_add", {map, "k", 1});
    Call("ds_list_add", {list, map, map});
    const RValue marked = Call("ds_list_mark_as_map", {list, 0});
    EXPECT_EQ(marked.Kind(), uint32_t(VALUE_REF)); // the item without marks
    Call("ds_list_mark_as_map", {list, 1});
    EXPECT_TRUE(Call("ds_list_is_map", {list, 0}).val != 0);
    EXPECT_FALSE(Call("ds_list_is_list", {list, 0}).val != 0);
    EXPECT_EQ(Call("ds_list_is_map", {list, 5}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Num(Call("ds_list_mark_as_list", {list, 5})), -1.0);

    Call("ds_list_clear", {list});
    EXPECT_EQ(g_DSMaps.Get(IndexOf(map)), nullptr);
    // The second mark of the same index found the slot empty: one map destroyed, nothing else.
    EXPECT_EQ(Num(Call("ds_list_size", {list})), 0.0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DSPools, NestedMapsAndListsGoWithTheirOwner)
{
    const RValue parent = Call("ds_map_create", {});
    const RValue child = Call("ds_map_create", {});
    const RValue items = Call("ds_list_create", {});
    const RValue grandchild = Call("ds_map_create", {});
    Call("ds_map_add_map", {parent, "child", child});
    Call("ds_map_add_list", {child, "items", items});
    Call("ds_list_add", {items, grandchild});
    Call("ds_list_mark_as_map", {items, 0});
    EXPECT_TRUE(Call("ds_map_is_map", {parent, "child"}).val != 0);
    EXPECT_TRUE(Call("ds_map_is_list", {child, "items"}).val != 0);
    EXPECT_EQ(Call("ds_map_is_map", {parent, "none"}).Kind(), uint32_t(VALUE_UNDEFINED));
    // Marks never reach scripts.
    EXPECT_EQ(Call("ds_map_find_value", {parent, "child"}).kind, uint32_t(VALUE_REF));

    Call("ds_map_destroy", {parent});
    for (const RValue* h : {&parent, &child, &grandchild}) EXPECT_EQ(g_DSMaps.Get(IndexOf(*h)), nullptr);
    EXPECT_EQ(g_DSLists.Get(IndexOf(items)), nullptr);
}

// A cycle of marks (a list owning a map that owns the list, a list owning itself) is destroyed
// once; ASan reports a second delete or a walk of a freed container.
TEST_F(DSPools, MarkedCyclesAreDestroyedOnce)
{
    const RValue list = Call("ds_list_create", {});
    const RValue map = Call("ds_map_create", {});
    Call("ds_list_add", {list, map, list});
    Call("ds_list_mark_as_map", {list, 0});
    Call("ds_list_mark_as_list", {list, 1}); // the list owns itself
    Call("ds_map_add_list", {map, "back", list});

    // Clearing keeps the list (it is the one being cleared) and destroys the map.
    Call("ds_list_clear", {list});
    EXPECT_NE(g_DSLists.Get(IndexOf(list)), nullptr);
    EXPECT_EQ(g_DSMaps.Get(IndexOf(map)), nullptr);

    const RValue map2 = Call("ds_map_create", {});
    Call("ds_list_add", {list, map2});
    Call("ds_list_mark_as_map", {list, 0});
    Call("ds_map_add_list", {map2, "back", list});
    Call("ds_list_destroy", {list});
    EXPECT_EQ(g_DSLists.Get(IndexOf(list)), nullptr);
    EXPECT_EQ(g_DSMaps.Get(IndexOf(map2)), nullptr);

    // The same cycle left to the game-end cleanup.
    const RValue l3 = Call("ds_list_create", {});
    const RValue m3 = Call("ds_map_create", {});
    Call("ds_list_add", {l3, m3});
    Call("ds_list_mark_as_map", {l3, 0});
    Call("ds_map_add_list", {m3, "back", l3});
    DS_FreeAll();
    EXPECT_EQ(DS_CountListsInUse(nullptr, nullptr), 0);
    EXPECT_EQ(DS_CountMapsInUse(nullptr, nullptr), 0);
}

// A chain of a million containers, each owning the next through a marked value: clearing the head
// (or the game-end cleanup) takes the whole chain without recursing once per level, which would
// overflow the stack long before the end.
TEST_F(DSPools, MillionDeepChainsAreDestroyedWithoutRecursion)
{
    constexpr int32_t kDepth = 1000000;
    const RValue key = Text("next");
    // Builds the chain bottom up (the last container first) and gives the head's slot.
    const auto buildMaps = [&]() {
        int32_t below = -1;
        for (int32_t i = 0; i < kDepth; ++i) {
            auto* m = new CDS_Map(1);
            if (below >= 0) {
                RValue link = Real(below);
                link.kind |= kDSMarkMap;
                m->Add(&key, &link);
            }
            below = g_DSMaps.Alloc();
            g_DSMaps.items[below] = m;
        }
        return below;
    };
    const auto buildLists = [&]() {
        int32_t below = -1;
        for (int32_t i = 0; i < kDepth; ++i) {
            auto* l = new CDS_List();
            if (below >= 0) {
                RValue link = Real(below);
                link.kind |= kDSMarkList;
                l->Add(&link);
            }
            below = g_DSLists.Alloc();
            g_DSLists.items[below] = l;
        }
        return below;
    };

    const int32_t mapHead = buildMaps();
    g_DSMaps.Get(mapHead)->Clear();
    EXPECT_EQ(DS_CountMapsInUse(nullptr, nullptr), 1); // the cleared head stays
    DS_MapDestroy(mapHead);
    EXPECT_EQ(DS_CountMapsInUse(nullptr, nullptr), 0);

    buildLists();
    DS_FreeAll();
    EXPECT_EQ(DS_CountListsInUse(nullptr, nullptr), 0);
}

TEST_F(DSPools, PrecisionIsTheAbsoluteValue)
{
    const RValue list = Call("ds_list_create", {});
    Call("ds_list_add", {list, 1.0});
    EXPECT_EQ(Num(Call("ds_list_find_index", {list, 1.4})), -1.0);
    Call("ds_set_precision", {-0.5});
    EXPECT_EQ(DS_Epsilon, 0.5);
    EXPECT_EQ(Num(Call("ds_list_find_index", {list, 1.4})), 0.0);
    const RValue grid = Call("ds_grid_create", {2, 1});
    Call("ds_grid_set", {grid, 1, 0, 3.0});
    EXPECT_EQ(Num(Call("ds_grid_value_x", {grid, 0, 0, 1, 0, 3.4})), 1.0);
}

// ---- the collector ------------------------------------------------------------------------------

CWeakRef* Watch(KZObjectBase* target)
{
    auto* wr = new CWeakRef();
    wr->SetTarget(target);
    target->AddWeakRef(wr);
    GC_AddPermanentRoot(wr);
    return wr;
}

RValue NewStructValue(CWeakRef** watch)
{
    KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    *watch = Watch(s);
    RValue v;
    RValue_InitObject(&v, s);
    return v;
}

// A struct held only by a container survives full collections while it is held, and goes once the
// container lets it go (the proxy is detached by the clear).
TEST_F(DSPools, ValuesHeldOnlyByContainersSurviveCollections)
{
    struct Holder {
        const char* name;
        RValue container;
        std::function<void(const RValue& c, const RValue& s)> store;
        const char* clear;
    };
    std::vector<Holder> holders;
    holders.push_back({"list", Call("ds_list_create", {}), [](const RValue& c, const RValue& s) { Call("ds_list_add", {c, s}); }, "ds_list_clear"});
    holders.push_back({"grid", Call("ds_grid_create", {2, 2}), [](const RValue& c, const RValue& s) { Call("ds_grid_set", {c, 1, 1, s}); }, "ds_grid_clear"});
    holders.push_back({"map key", Call("ds_map_create", {}), [](const RValue& c, const RValue& s) { Call("ds_map_add", {c, s, 1}); }, "ds_map_clear"});
    holders.push_back({"priority", Call("ds_priority_create", {}), [](const RValue& c, const RValue& s) { Call("ds_priority_add", {c, "v", s}); }, "ds_priority_clear"});
    holders.push_back({"queue", Call("ds_queue_create", {}), [](const RValue& c, const RValue& s) { Call("ds_queue_enqueue", {c, s}); }, "ds_queue_clear"});
    holders.push_back({"stack", Call("ds_stack_create", {}), [](const RValue& c, const RValue& s) { Call("ds_stack_push", {c, s}); }, "ds_stack_clear"});
    std::vector<CWeakRef*> watches;
    for (Holder& h : holders) {
        CWeakRef* w = nullptr;
        h.store(h.container, NewStructValue(&w));
        watches.push_back(w);
    }
    GC_CollectAll();
    GC_CollectAll();
    for (size_t i = 0; i < holders.size(); ++i) EXPECT_NE(watches[i]->target, nullptr) << holders[i].name;
    for (Holder& h : holders) {
        if (std::string(h.clear) == "ds_grid_clear") Call(h.clear, {h.container, 0});
        else Call(h.clear, {h.container});
    }
    GC_CollectAll();
    for (size_t i = 0; i < holders.size(); ++i) EXPECT_EQ(watches[i]->target, nullptr) << holders[i].name;
    EXPECT_TRUE(Errors().empty());
}

} // namespace
