#include "runner/gc/CHashMap.h"
#include <gtest/gtest.h>
#include <random>
#include <unordered_map>

namespace {
// Keys whose natural hash is 0 exercise the empty-marker remap; a tiny key space makes collisions
// and long probe chains common.
struct ZeroHashTraits {
    static uint32_t Hash(int32_t k) { uint32_t h = uint32_t(k & 3); return h ? h : 1u; }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

template <class Traits>
void RandomAgainstStd(uint32_t seed, int32_t keySpace, int ops)
{
    CHashMap<int32_t, int64_t, Traits> map;
    std::unordered_map<int32_t, int64_t> ref;
    std::mt19937 rng(seed);
    for (int n = 0; n < ops; ++n) {
        int32_t k = int32_t(rng() % uint32_t(keySpace)) - keySpace / 2;
        if (rng() % 3 == 0) {
            EXPECT_EQ(map.Remove(k), ref.erase(k) == 1) << "key " << k;
        } else {
            int64_t v = int64_t(rng());
            map.Insert(k, v);
            ref[k] = v;
        }
        ASSERT_EQ(map.count, int32_t(ref.size()));
        if (n % 64 == 0) {
            for (auto& [key, val] : ref) {
                int64_t* p = map.Find(key);
                ASSERT_NE(p, nullptr) << "lost key " << key;
                ASSERT_EQ(*p, val);
            }
            int live = 0;
            map.ForEach([&](auto& e) { ++live; ASSERT_NE(e.hash, 0u); });
            ASSERT_EQ(live, map.count);
        }
    }
}
} // namespace

TEST(CHashMap, RandomInsertRemoveMatchesStdMap)
{
    RandomAgainstStd<CHashIntTraits<int32_t>>(1, 2000, 40000);
    RandomAgainstStd<CHashIntTraits<int32_t>>(2, 40, 20000);
    RandomAgainstStd<ZeroHashTraits>(3, 300, 8000);
}

TEST(CHashMap, KeysWhoseHashIsZeroAreKept)
{
    // Find a 32-bit key whose raw hash (1 - k x 0x61C8864F) & 0x7FFFFFFF is 0.
    // 0x61C8864F is odd, so it has an inverse modulo 2^31.
    uint32_t inv = 1;
    for (int i = 0; i < 5; ++i) inv *= 2u - 0x61C8864Fu * inv;
    uint32_t k = inv; // k x c == 1 (mod 2^32) so 1 - k x c == 0
    ASSERT_EQ((1u - k * 0x61C8864Fu) & 0x7FFFFFFFu, 0u);
    EXPECT_NE(Hash_IntKey(k), 0u);

    CHashMap<int32_t, int, CHashIntTraits<int32_t>> map;
    map.Insert(int32_t(k), 42);
    map.Insert(int32_t(k) ^ int32_t(0x80000000), 43); // same hash after the top bit is cleared
    ASSERT_NE(map.Find(int32_t(k)), nullptr);
    EXPECT_EQ(*map.Find(int32_t(k)), 42);
    EXPECT_EQ(*map.Find(int32_t(k) ^ int32_t(0x80000000)), 43);
    EXPECT_TRUE(map.Remove(int32_t(k)));
    EXPECT_EQ(map.Find(int32_t(k)), nullptr);
    EXPECT_EQ(map.count, 1);
}

TEST(CHashMap, GrowsAtThresholdAndOverwriteKeepsCount)
{
    CHashMap<int32_t, int, CHashIntTraits<int32_t>> map;
    EXPECT_EQ(map.capacity, 8);
    EXPECT_EQ(map.growThreshold, 4);
    for (int i = 0; i < 5; ++i) map.Insert(i, i);
    EXPECT_EQ(map.capacity, 8); // count 4 is not above the threshold before the fifth insertion
    map.Insert(5, 5);
    EXPECT_EQ(map.capacity, 16);
    EXPECT_EQ(map.growThreshold, 9);
    map.Insert(3, 33);
    EXPECT_EQ(map.count, 6);
    EXPECT_EQ(*map.Find(3), 33);
}

TEST(CHashMap, ShrinkNeverBelowMinimum)
{
    CHashMap<void*, void*, CHashPtrTraits<void*>> set;
    std::vector<char> storage(4096);
    for (int i = 0; i < 1000; ++i) set.Insert(&storage[i * 4], &storage[i * 4]);
    for (int i = 0; i < 998; ++i) ASSERT_TRUE(set.Remove(&storage[i * 4]));
    set.ShrinkTo(8);
    EXPECT_EQ(set.capacity, 8);
    EXPECT_EQ(set.count, 2);
    EXPECT_NE(set.Find(&storage[998 * 4]), nullptr);
    EXPECT_NE(set.Find(&storage[999 * 4]), nullptr);
}
