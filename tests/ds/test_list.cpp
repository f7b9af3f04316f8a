// Lists: growth, set past the end, insert and delete edges, search with the epsilon, sorting, the
// seeded shuffle, and the reports of the set and replace forms.
#include "tests/ds/DSFixture.h"

#include "runner/ds/DS_List.h"
#include "runner/platform/Random.h"

using namespace dstest;

namespace {

class DSList : public DSTest {
protected:
    std::vector<double> Reals(const RValue& list)
    {
        std::vector<double> v;
        const int n = int(Num(Call("ds_list_size", {list})));
        for (int i = 0; i < n; ++i) v.push_back(Num(Call("ds_list_find_value", {list, i})));
        return v;
    }
};

TEST_F(DSList, GrowsBySixteenThenAnEighth)
{
    CDS_List l;
    const RValue one = Real(1);
    std::vector<std::pair<int, int>> seen; // (count after the add, capacity) where it grew
    int capacity = 0;
    for (int i = 0; i < 200; ++i) {
        l.Add(&one);
        if (l.capacity != capacity) seen.emplace_back(l.count, l.capacity);
        capacity = l.capacity;
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 16}, {17, 32}, {33, 48}, {49, 64}, {65, 80}, {81, 96},
                                                       {97, 112}, {113, 128}, {129, 144}, {145, 162}, {163, 182},
                                                       {183, 204}}));
    // A full list of capacity 256 (set brings the capacity to count + 16) grows to 288.
    CDS_List big;
    big.Set(239, &one, nullptr);
    ASSERT_EQ(big.capacity, 256);
    while (big.count < 256) big.Add(&one);
    EXPECT_EQ(big.capacity, 256);
    big.Add(&one);
    EXPECT_EQ(big.capacity, 288);
}

TEST_F(DSList, SetPastTheEndFillsWithZero)
{
    const RValue l = Call("ds_list_create", {});
    EXPECT_EQ(Num(Call("ds_list_set_post", {l, 5, 9})), 0.0);
    EXPECT_EQ(Reals(l), (std::vector<double>{0, 0, 0, 0, 0, 9}));
    EXPECT_EQ(Call("ds_list_find_value", {l, 2}).Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(Num(Call("ds_list_set_pre", {l, 1, 4})), 4.0);
    EXPECT_EQ(Call("ds_list_find_value", {l, 6}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Call("ds_list_find_value", {l, -1}).Kind(), uint32_t(VALUE_UNDEFINED));
    // No storage reaches the last int32 index (its count would pass int32): nothing is stored
    // and the list stays as it was (the count overflowed and the store went far past the items).
    Call("ds_list_set", {l, 2147483647.0, 1});
    EXPECT_EQ(Call("ds_list_set_post", {l, 2147483647.0, 1}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Num(Call("ds_list_size", {l})), 6.0);
}

TEST_F(DSList, InsertAndDeleteEdges)
{
    const RValue l = Call("ds_list_create", {});
    Call("ds_list_add", {l, 1, 2, 3});
    Call("ds_list_insert", {l, 3, 4});  // at count: appends
    Call("ds_list_insert", {l, 5, 9});  // at count + 1: nothing
    Call("ds_list_insert", {l, -1, 9}); // negative: nothing
    Call("ds_list_insert", {l, 0, 0});
    EXPECT_EQ(Reals(l), (std::vector<double>{0, 1, 2, 3, 4}));
    Call("ds_list_delete", {l, 4});
    Call("ds_list_delete", {l, 9});
    EXPECT_EQ(Reals(l), (std::vector<double>{0, 1, 2, 3}));
    const CDS_List* list = Get(g_DSLists, l);
    EXPECT_EQ(list->items[4].kind, uint32_t(VALUE_REAL)); // the vacated slot is real 0
    EXPECT_EQ(list->items[4].val, 0.0);
}

TEST_F(DSList, FindUsesThePrecision)
{
    const RValue l = Call("ds_list_create", {});
    Call("ds_list_add", {l, "x", 0.5 + 1e-9});
    EXPECT_EQ(Num(Call("ds_list_find_index", {l, 0.5})), 1.0);
    EXPECT_EQ(Num(Call("ds_list_find_index", {l, 0.6})), -1.0);
}

TEST_F(DSList, SortsAscendingDescendingAndText)
{
    const RValue l = Call("ds_list_create", {});
    Call("ds_list_add", {l, 3, 1, 2});
    Call("ds_list_sort", {l, Bool(true)});
    EXPECT_EQ(Reals(l), (std::vector<double>{1, 2, 3}));
    Call("ds_list_sort", {l, Bool(false)});
    EXPECT_EQ(Reals(l), (std::vector<double>{3, 2, 1}));
    const RValue t = Call("ds_list_create", {});
    Call("ds_list_add", {t, "a", "B", "b"});
    Call("ds_list_sort", {t, Bool(true)});
    EXPECT_EQ(Str(Call("ds_list_find_value", {t, 0})), "B");
    EXPECT_EQ(Str(Call("ds_list_find_value", {t, 2})), "b");
}

// The permutation the runner's generator gives: count x 8 swaps of two draws, computed here
// apart from the list with the generator alone.
TEST_F(DSList, ShuffleFollowsTheSeededGenerator)
{
    const RValue l = Call("ds_list_create", {});
    std::vector<double> expected;
    for (int i = 0; i < 10; ++i) {
        Call("ds_list_add", {l, i});
        expected.push_back(i);
    }
    Random_SetSeed(4242);
    for (int k = 0; k < 80; ++k) {
        const uint32_t a = Random_Int(10), b = Random_Int(10);
        std::swap(expected[a], expected[b]);
    }
    const uint32_t after = Random_Next();
    Random_SetSeed(4242);
    Call("ds_list_shuffle", {l});
    EXPECT_EQ(Reals(l), expected);
    EXPECT_EQ(Random_Next(), after);

    // A one-item list still makes its 8 swaps (16 draws).
    const RValue one = Call("ds_list_create", {});
    Call("ds_list_add", {one, 7});
    Random_SetSeed(1);
    for (int k = 0; k < 16; ++k) Random_Next();
    const uint32_t seventeenth = Random_Next();
    Random_SetSeed(1);
    Call("ds_list_shuffle", {one});
    EXPECT_EQ(Random_Next(), seventeenth);
}

TEST_F(DSList, ReportsOfSetAndReplace)
{
    CConsoleCapture capture;
    const RValue l = Call("ds_list_create", {});
    Call("ds_list_set", {l, -2, 1});
    EXPECT_TRUE(capture.Has("LIST 0 index is negative (-2)\n")) << capture.Get();
    EXPECT_TRUE(Errors().empty());
    Call("ds_list_set_post", {l, -1, 1});
    Call("ds_list_replace", {l, 0, 1});
    EXPECT_EQ(Errors(), (std::vector<std::string>{"DS_LIST index is negative (-1)\n",
                                                   "ds_list_replace :: Trying to access an out-of-bounds index [| 0]"}));
    EXPECT_EQ(Num(Call("ds_list_size", {l})), 0.0);
}

TEST_F(DSList, CopyCarriesMarksAndReleasesTheOld)
{
    const RValue a = Call("ds_list_create", {});
    const RValue b = Call("ds_list_create", {});
    const RValue m = Call("ds_map_create", {});
    Call("ds_list_add", {a, m, "text"});
    Call("ds_list_mark_as_map", {a, 0});
    for (int i = 0; i < 40; ++i) Call("ds_list_add", {b, "old"});
    Call("ds_list_copy", {b, a});
    EXPECT_EQ(Num(Call("ds_list_size", {b})), 2.0);
    EXPECT_TRUE(Call("ds_list_is_map", {b, 0}).val != 0);
    EXPECT_EQ(Str(Call("ds_list_find_value", {b, 1})), "text");
    Call("ds_list_copy", {b, b});
    EXPECT_EQ(Num(Call("ds_list_size", {b})), 2.0);
    // Both name the same map: the first clear destroys it, the second finds the slot empty.
    Call("ds_list_clear", {a});
    Call("ds_list_clear", {b});
    EXPECT_EQ(g_DSMaps.Get(IndexOf(m)), nullptr);
}

} // namespace
