// The sequence containers: integer-keyed maps, path-keyed maps and the walk stack.
#include "SequenceFixture.h"

namespace {

TEST(SequenceMaps, IntegerKeysThatShareAHashStayDistinct)
{
    // Hashes computed by hand from key x 0x9E3779B1 + 1 with bit 31 cleared (0 stored as 1).
    const struct {
        int32_t key;
        uint32_t hash;
    } cases[] = {
        {0, 0x1u},          {1, 0x1E3779B2u}, {2, 0x3C6EF363u}, {-1, 0x61C88650u}, {7, 0x538453D8u},
        {1903481007, 0x1u}, // computes to 0: stored as 1, not as an empty slot
        {int32_t(1903481007u ^ 0x80000000u), 0x1u}, // differs only in bit 31
    };
    IntKeyMap<int32_t> map(8);
    for (const auto& c : cases) {
        EXPECT_EQ(Sequence_IntKeyHash(c.key), c.hash) << c.key;
        map.Insert(c.key, c.key / 3 + 11);
    }
    EXPECT_EQ(map.count, int32_t(std::size(cases)));
    for (const auto& c : cases) {
        int32_t* v = map.Find(c.key);
        ASSERT_NE(v, nullptr) << c.key;
        EXPECT_EQ(*v, c.key / 3 + 11) << c.key;
    }
    EXPECT_EQ(map.Find(3), nullptr);

    // Replacing keeps the count; erasing the middle of the cluster at slot 1 keeps the rest findable.
    map.Insert(1903481007, -5);
    EXPECT_EQ(map.count, int32_t(std::size(cases)));
    EXPECT_EQ(*map.Find(1903481007), -5);
    EXPECT_TRUE(map.Remove(1903481007));
    EXPECT_EQ(map.Find(1903481007), nullptr);
    EXPECT_EQ(*map.Find(0), 11);
    EXPECT_EQ(*map.Find(int32_t(1903481007u ^ 0x80000000u)), int32_t(1903481007u ^ 0x80000000u) / 3 + 11);
}

TEST(SequenceMaps, ChannelMapOfCapacityOneDoublesOnTheSecondInsert)
{
    IntKeyMap<int32_t> map(1);
    EXPECT_EQ(map.capacity, 1);
    EXPECT_EQ(map.growThreshold, 0);
    map.Insert(4, 40);
    EXPECT_EQ(map.capacity, 1);
    map.Insert(9, 90);
    EXPECT_EQ(map.capacity, 2);
    EXPECT_EQ(*map.Find(4), 40);
    EXPECT_EQ(*map.Find(9), 90);
}

TEST(SequenceMaps, PathsAreKeysByEveryPointerAndTheirOrder)
{
    // The objects are never read: only their addresses matter.
    alignas(8) static char storage[64][8];
    auto obj = [](int i) { return reinterpret_cast<KZObjectBase*>(storage[i]); };
    KZObjectBase* abc[] = {obj(0), obj(1), obj(2)};
    KZObjectBase* abd[] = {obj(0), obj(1), obj(3)};
    KZObjectBase* cba[] = {obj(2), obj(1), obj(0)};
    TrackPath pAbc{3, abc}, pAbd{3, abd}, pCba{3, cba}, pAb{2, abc};

    TrackPathMap<int32_t> map(8);
    map.Insert(pAbc, 1);
    EXPECT_EQ(map.Find(pAbd), -1);
    EXPECT_EQ(map.Find(pCba), -1);
    EXPECT_EQ(map.Find(pAb), -1);
    map.Insert(pAbd, 2);
    map.Insert(pCba, 3);
    EXPECT_EQ(map.Count(), 3);
    // The map keeps its own copy: changing the caller's array does not move the key.
    KZObjectBase* probe[] = {obj(0), obj(1), obj(2)};
    TrackPath pProbe{3, probe};
    ASSERT_GE(map.Find(pProbe), 0);
    EXPECT_EQ(map.ValueAt(map.Find(pProbe)), 1);
    EXPECT_NE(map.PathAt(map.Find(pProbe)).items, abc);
    map.Insert(pProbe, 7); // same path: replaced, not added
    EXPECT_EQ(map.Count(), 3);
    EXPECT_EQ(map.ValueAt(map.Find(pAbc)), 7);

    // Many paths, every third erased: the rest stay findable whatever clusters formed.
    TrackPathMap<int32_t> big(8);
    std::vector<std::vector<KZObjectBase*>> paths;
    for (int i = 0; i < 60; ++i) paths.push_back({obj(i % 64), obj((i * 7) % 64), obj((i * 13 + 5) % 64)});
    for (int i = 0; i < 60; ++i) big.Insert(TrackPath{3, paths[size_t(i)].data()}, i);
    for (int i = 0; i < 60; i += 3) big.EraseAt(big.Find(TrackPath{3, paths[size_t(i)].data()}));
    EXPECT_EQ(big.Count(), 40);
    for (int i = 0; i < 60; ++i) {
        int32_t slot = big.Find(TrackPath{3, paths[size_t(i)].data()});
        if (i % 3 == 0) {
            EXPECT_EQ(slot, -1) << i;
        } else {
            ASSERT_GE(slot, 0) << i;
            EXPECT_EQ(big.ValueAt(slot), i);
        }
    }
}

TEST(SequenceMaps, WalksLeaveTheStackAtItsTop)
{
    SequencePathStack::Reset();
    alignas(8) static char storage[4][8];
    auto obj = [](int i) { return reinterpret_cast<KZObjectBase*>(storage[i]); };
    SequencePathStack::Push(obj(0));
    const int32_t top = SequencePathStack::Top();
    TrackPath snapshot;
    {
        SequencePathScope a(obj(1));
        {
            SequencePathScope b(obj(2));
            SequencePathScope c(obj(3));
            EXPECT_EQ(SequencePathStack::Top(), top + 3);
            EXPECT_TRUE(SequencePathStack::Contains(obj(2)));
            snapshot = SequencePathStack::Snapshot();
        }
        EXPECT_EQ(SequencePathStack::Top(), top + 1);
    }
    EXPECT_EQ(SequencePathStack::Top(), top);
    EXPECT_FALSE(SequencePathStack::Contains(obj(2)));
    // The snapshot is a copy in stack order, outermost first.
    ASSERT_EQ(snapshot.count, 4);
    EXPECT_EQ(snapshot.items[0], obj(0));
    EXPECT_EQ(snapshot.items[3], obj(3));
    TrackPath_Free(snapshot);
    SequencePathStack::Pop();
    SequencePathStack::Pop(); // popping an empty stack does nothing
    EXPECT_EQ(SequencePathStack::Top(), 0);
}

} // namespace
