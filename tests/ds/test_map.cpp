// Maps: the key hash and the iteration order it gives, key equality across kinds, Add / Set /
// Replace, the arrays of keys and values, iteration edges, the sized constructor and the routines
// other modules use.
#include "tests/ds/DSFixture.h"

#include <algorithm>
#include <set>

#include "runner/ds/DS_Map.h"

using namespace dstest;

namespace {

class DSMap : public DSTest {
protected:
    // Every key from find_first on, through find_next.
    std::vector<std::string> Walk(const RValue& map)
    {
        std::vector<std::string> keys;
        RValue k = Call("ds_map_find_first", {map});
        while (k.Kind() != VALUE_UNDEFINED && keys.size() < 100000) {
            keys.push_back(k.Kind() == VALUE_STRING ? Str(k) : std::to_string(int(Num(k))));
            k = Call("ds_map_find_next", {map, k});
        }
        return keys;
    }
};

// The hashes are the complement of the common CRC-32 of the key's bytes (literals computed with a
// stock CRC-32 and inverted).
TEST_F(DSMap, KeyHashes)
{
    struct Case {
        RValue key;
        uint32_t hash;
    } cases[] = {
        {Real(1), 0x3807EC16u}, {Real(2), 0xEC016106u},   {Real(3), 0x24D8EB0Eu},
        {Text("abc"), 0xCADBBE3Du}, {Text(""), 0xFFFFFFFFu}, {Undefined(), 0u},
        {Int32(1), 0x3807EC16u}, {Bool(true), 0x3807EC16u},
    };
    for (const Case& c : cases) EXPECT_EQ(DS_HashKey(&c.key), c.hash) << RValue_KindName(&c.key);
}

TEST_F(DSMap, IterationFollowsTheBuckets)
{
    const RValue m = Call("ds_map_create", {});
    for (const RValue& k : {Real(1), Real(2), Real(3), Text("abc")}) Call("ds_map_add", {m, k, 0});
    EXPECT_EQ(Walk(m), (std::vector<std::string>{"2", "3", "1", "abc"}));
    EXPECT_EQ(Str(Call("ds_map_find_last", {m})), "abc");
    const RValue keys = Call("ds_map_keys_to_array", {m});
    ASSERT_EQ(keys.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(keys.arr->length, 4);
    EXPECT_EQ(Num(keys.arr->items[0]), 2.0);
    EXPECT_EQ(Str(keys.arr->items[3]), "abc");
    // Edges: nothing after the last, before the first, or after an absent key.
    EXPECT_EQ(Call("ds_map_find_next", {m, "abc"}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Call("ds_map_find_previous", {m, 2}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Call("ds_map_find_next", {m, 7}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Num(Call("ds_map_find_previous", {m, 1})), 3.0);
    // find_previous compares without the hash: the string "1" meets the real 1.
    EXPECT_EQ(Num(Call("ds_map_find_previous", {m, "1"})), 3.0);
}

TEST_F(DSMap, KeysEqualAcrossNumberKindsButNotText)
{
    const RValue m = Call("ds_map_create", {});
    Call("ds_map_add", {m, 1, "one"});
    EXPECT_EQ(Str(Call("ds_map_find_value", {m, Int32(1)})), "one");
    EXPECT_EQ(Str(Call("ds_map_find_value", {m, Bool(true)})), "one");
    EXPECT_EQ(Call("ds_map_find_value", {m, "1"}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Num(Call("ds_map_exists", {m, "1"})), 0.0);
    // Reals closer than the epsilon but with other bits hash apart: two keys.
    Call("ds_map_add", {m, 1.0 + 1e-12, "near"});
    EXPECT_EQ(Num(Call("ds_map_size", {m})), 2.0);
}

TEST_F(DSMap, AddSetAndReplaceDiffer)
{
    const RValue m = Call("ds_map_create", {});
    EXPECT_EQ(Num(Call("ds_map_add", {m, 1, "a"})), 1.0);
    EXPECT_EQ(Num(Call("ds_map_add", {m, 1, "b"})), 0.0);
    EXPECT_EQ(Str(Call("ds_map_find_value", {m, 1})), "a");
    // Replace keeps the stored key; Set stores the given key too.
    EXPECT_EQ(Num(Call("ds_map_replace", {m, Int32(1), "c"})), 1.0);
    EXPECT_EQ(Call("ds_map_find_first", {m}).Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(Str(Call("ds_map_find_value", {m, 1})), "c");
    Call("ds_map_set", {m, Int32(1), "d"});
    EXPECT_EQ(Call("ds_map_find_first", {m}).Kind(), uint32_t(VALUE_INT32));
    EXPECT_EQ(Str(Call("ds_map_find_value", {m, 1})), "d");
    EXPECT_EQ(Num(Call("ds_map_replace", {m, 2, "e"})), 0.0);
    EXPECT_EQ(Num(Call("ds_map_size", {m})), 2.0);
    EXPECT_EQ(Str(Call("ds_map_set_post", {m, 2, "f"})), "e");
    EXPECT_EQ(Str(Call("ds_map_set_post", {m, 3, "g"})), "g"); // a new key: its own value
    EXPECT_EQ(Str(Call("ds_map_set_pre", {m, 3, "h"})), "h");
    Call("ds_map_delete", {m, 2});
    Call("ds_map_delete", {m, 99});
    EXPECT_EQ(Num(Call("ds_map_size", {m})), 2.0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DSMap, IllegalKeyKindsForSet)
{
    const RValue m = Call("ds_map_create", {});
    RValue null;
    null.kind = VALUE_NULL;
    Call("ds_map_set", {m, null, 1});
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors()[0], "Illegal key type for ds_map");
    Errors().clear();
    EXPECT_EQ(Num(Call("ds_map_size", {m})), 1.0); // the report returned: Set carried on
    Call("ds_map_add", {m, null, 2});                 // Add takes any key kind
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DSMap, KeysAndValuesToArrays)
{
    const RValue m = Call("ds_map_create", {});
    const RValue empty = Call("ds_map_keys_to_array", {m});
    ASSERT_EQ(empty.Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(empty.arr->length, 0);
    Call("ds_map_add", {m, 1, "x"});
    Call("ds_map_add", {m, 2, "y"});
    RValue given;
    for (int i = 0; i < 3; ++i) {
        const RValue e = Real(10 + i);
        Array_SetElement(&given, &e, nullptr, i);
    }
    const RValue r = Call("ds_map_keys_to_array", {m, given});
    EXPECT_EQ(r.arr, given.arr); // the given array itself
    ASSERT_EQ(given.arr->length, 5);
    EXPECT_EQ(Num(given.arr->items[0]), 10.0);
    EXPECT_EQ(Num(given.arr->items[2]), 12.0);
    EXPECT_EQ(Num(given.arr->items[3]), 2.0); // iteration order: 2 then 1
    EXPECT_EQ(Num(given.arr->items[4]), 1.0);
    const RValue values = Call("ds_map_values_to_array", {m});
    ASSERT_EQ(values.arr->length, 2);
    EXPECT_EQ(Str(values.arr->items[0]), "y");
    Call("ds_map_keys_to_array", {m, "no"});
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "expected array got string\n");
}

TEST_F(DSMap, SizedMapsTakeAtLeastOneBucket)
{
    for (double buckets : {0.0, -5.0, 3.0, 1.0}) {
        const RValue m = Call("ds_map_create", {buckets});
        CDS_Map* map = Get(g_DSMaps, m);
        ASSERT_NE(map, nullptr);
        EXPECT_GE(map->BucketCount(), 1);
        for (int k = 0; k < 20; ++k) Call("ds_map_add", {m, k, k * 2});
        for (int k = 0; k < 20; ++k) EXPECT_EQ(Num(Call("ds_map_find_value", {m, k})), k * 2.0) << buckets;
        EXPECT_EQ(Walk(m).size(), 20u);
    }
}

TEST_F(DSMap, CopyKeepsItsOwnBucketCount)
{
    const RValue source = Call("ds_map_create", {});
    for (int k : {1, 2, 3}) Call("ds_map_add", {source, k, k});
    const RValue one = Call("ds_map_create", {1});
    Call("ds_map_add", {one, "gone", 0});
    Call("ds_map_copy", {one, source});
    // One bucket: the order is the source's iteration order (2, 3, 1), appended in turn.
    EXPECT_EQ(Walk(one), (std::vector<std::string>{"2", "3", "1"}));
    Call("ds_map_copy", {one, one});
    EXPECT_EQ(Num(Call("ds_map_size", {one})), 3.0);
}

TEST_F(DSMap, ReplaceWithNestedContainersChecksTheIndex)
{
    const RValue m = Call("ds_map_create", {});
    const RValue other = Call("ds_map_create", {});
    Call("ds_map_replace_map", {m, "k", m});
    Call("ds_map_replace_map", {m, "k", 42});
    Call("ds_map_replace_list", {m, "k", 42});
    EXPECT_EQ(Errors(), (std::vector<std::string>{"Unable to use same map for replace", "Invalid map index for value",
                                                   "Invalid list index for value"}));
    EXPECT_EQ(Num(Call("ds_map_replace_map", {m, "k", other})), 0.0);
    EXPECT_TRUE(Call("ds_map_is_map", {m, "k"}).val != 0);
}

TEST_F(DSMap, RoutinesForOtherModules)
{
    const DSMapPair pairs[] = {{"id", 3, nullptr}, {"status", 0, "ok"}, {"id", 9, nullptr}};
    const int32_t index = DS_MapCreateFromPairs(3, pairs);
    RValue m;
    DS_SetHandle(&m, kRefTagDsMapHandle, index);
    EXPECT_EQ(Num(Call("ds_map_find_value", {m, "id"})), 3.0);
    EXPECT_EQ(Str(Call("ds_map_find_value", {m, "status"})), "ok");
    EXPECT_TRUE(DS_MapTryAddBool(index, "flag", true));
    EXPECT_TRUE(DS_MapTryAddNumber(index, "id", 5)); // the map exists: true, the key kept
    EXPECT_FALSE(DS_MapTryAddNumber(index, nullptr, 5));
    EXPECT_FALSE(DS_MapTryAddNumber(index + 50, "x", 5));
    EXPECT_EQ(Call("ds_map_find_value", {m, "flag"}).Kind(), uint32_t(VALUE_BOOL));
    EXPECT_TRUE(DS_MapAddInt64(index, "big", int64_t(1) << 40));
    EXPECT_FALSE(DS_MapAddString(index, "big", "no"));
    EXPECT_EQ(Call("ds_map_find_value", {m, "big"}).v64, int64_t(1) << 40);
    RValue key = Text("k"), value = Real(1);
    EXPECT_FALSE(DS_MapAdd(index + 50, &key, &value));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Data structure with index " + std::to_string(index + 50) + ", does not exist");
}

// The walk keeps its place between steps only while no entry is removed.
TEST_F(DSMap, WalkStepsFollowChanges)
{
    const RValue m = Call("ds_map_create", {});
    for (int k : {1, 2, 3}) Call("ds_map_add", {m, k, k});
    EXPECT_EQ(Num(Call("ds_map_find_first", {m})), 2.0);
    EXPECT_EQ(Num(Call("ds_map_find_next", {m, 2})), 3.0);
    Call("ds_map_delete", {m, 3});
    EXPECT_EQ(Call("ds_map_find_next", {m, 3}).Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Num(Call("ds_map_find_next", {m, 2})), 1.0);
    Call("ds_map_add", {m, 3, 3}); // back in its bucket, between 2 and 1
    EXPECT_EQ(Num(Call("ds_map_find_next", {m, 2})), 3.0);
    EXPECT_EQ(Num(Call("ds_map_find_next", {m, 3})), 1.0);
    // Keys repeated by the older text: each step starts from the first entry with the key, so the
    // second entry never ends the walk.
    Call("ds_map_read", {m, "0:3FF0000000000000:3FF0000000000000,0:3FF0000000000000:4000000000000000"});
    EXPECT_EQ(Num(Call("ds_map_find_next", {m, 1})), 1.0);
    EXPECT_EQ(Num(Call("ds_map_find_next", {m, 1})), 1.0);
    const RValue two = Call("ds_map_find_next", {m, 1});
    EXPECT_EQ(Num(Call("ds_map_find_next", {m, two})), 1.0);
}

// A walk with find_next reaches every key once, however the keys fill the buckets.
TEST_F(DSMap, FindNextVisitsEveryKeyOnce)
{
    const RValue m = Call("ds_map_create", {});
    for (int k = 0; k < 3000; ++k) Call("ds_map_add", {m, "key" + std::to_string(k), k});
    const std::vector<std::string> keys = Walk(m);
    EXPECT_EQ(keys.size(), 3000u);
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 3000u);
}

// A map of a few keys keeps no bucket array until its ninth entry: before and after that, with
// deletions between, the walk and its reverse follow the buckets (then the order of addition) as a
// map that always had its array.
TEST_F(DSMap, FewKeysIterateAsTheBucketsWouldOrderThem)
{
    for (double buckets : {256.0, 4.0, 1.0}) {
        const RValue m = Call("ds_map_create", {buckets});
        const uint32_t mask = uint32_t(Get(g_DSMaps, m)->BucketCount() - 1);
        std::vector<int> added;
        auto expected = [&] {
            std::vector<int> order = added;
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                RValue ka = Real(a), kb = Real(b);
                return (DS_HashKey(&ka) & mask) < (DS_HashKey(&kb) & mask);
            });
            std::vector<std::string> text;
            for (int k : order) text.push_back(std::to_string(k));
            return text;
        };
        auto check = [&](const char* when) {
            const std::vector<std::string> want = expected();
            EXPECT_EQ(Walk(m), want) << buckets << " " << when;
            std::vector<std::string> back;
            for (RValue k = Call("ds_map_find_last", {m}); k.Kind() != VALUE_UNDEFINED && back.size() < 50;
                 k = Call("ds_map_find_previous", {m, k}))
                back.insert(back.begin(), std::to_string(int(Num(k))));
            EXPECT_EQ(back, want) << buckets << " " << when;
        };
        for (int k : {5, 1, 7, 2, 9, 4}) {
            Call("ds_map_add", {m, k, k});
            added.push_back(k);
        }
        check("small");
        for (int k : {1, 9}) {
            Call("ds_map_delete", {m, k});
            added.erase(std::find(added.begin(), added.end(), k));
        }
        EXPECT_EQ(Call("ds_map_find_value", {m, 9}).Kind(), uint32_t(VALUE_UNDEFINED));
        check("after deletes");
        for (int k : {9, 11, 3, 6, 13, 8, 12}) {
            Call("ds_map_add", {m, k, k});
            added.push_back(k);
        }
        check("spread");
        for (int k : added) EXPECT_EQ(Num(Call("ds_map_find_value", {m, k})), double(k));
        Call("ds_map_clear", {m});
        added.clear();
        for (int k : {4, 2}) {
            Call("ds_map_add", {m, k, k});
            added.push_back(k);
        }
        check("cleared");
    }
}

} // namespace
