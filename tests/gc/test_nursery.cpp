#include "runner/gc/Nursery.h"
#include <cstring>
#include <gtest/gtest.h>

TEST(Nursery, FirstAllocationSizesTheMainBlockAtReset)
{
    // From the state of a fresh process, whatever ran before in this one: the first frame works
    // from an overflow block of 1.5 x the first request, which becomes the main block at the reset.
    Nursery_Release();
    NurseryStats st = Nursery_GetStats();
    EXPECT_EQ(st.capacity, 0);
    EXPECT_EQ(st.mainSize, 0);
    void* a = Nursery_Alloc(100);
    ASSERT_NE(a, nullptr);
    st = Nursery_GetStats();
    EXPECT_EQ(st.mainSize, 0);
    EXPECT_EQ(st.capacity, 150);
    EXPECT_EQ(st.remaining, 50);
    EXPECT_EQ(st.overflowBlocks, 1);
    Nursery_Reset();
    st = Nursery_GetStats();
    EXPECT_EQ(st.mainSize, 150);
    EXPECT_EQ(st.overflowBlocks, 0);
    EXPECT_EQ(st.remaining, 150);
    // The main block now serves the same request without a new block.
    EXPECT_NE(Nursery_Alloc(100), nullptr);
    EXPECT_EQ(Nursery_GetStats().overflowBlocks, 0);
    EXPECT_EQ(Nursery_GetStats().remaining, 50);
}

TEST(Nursery, FreeOnlyReturnsTheLastAllocationAndStartsAreAligned)
{
    Nursery_Reset();
    char* a = static_cast<char*>(Nursery_Alloc(10));
    char* b = static_cast<char*>(Nursery_Alloc(7));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    int32_t before = Nursery_GetStats().remaining;
    Nursery_Free(a); // not the most recent: nothing
    EXPECT_EQ(Nursery_GetStats().remaining, before);
    Nursery_Free(b);
    EXPECT_EQ(Nursery_GetStats().remaining, before + 7);
    char* c = static_cast<char*>(Nursery_Alloc(7));
    EXPECT_EQ(c, b);
    std::memset(a, 1, 10);
    std::memset(c, 2, 7);
    EXPECT_EQ(a[9], 1);
}

TEST(Nursery, OversizedAllocationMakesOverflowOfOneAndAHalf)
{
    Nursery_Reset();
    int32_t cap = Nursery_GetStats().capacity;
    int32_t big = cap * 4 + 1000;
    void* p = Nursery_Alloc(big);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    NurseryStats st = Nursery_GetStats();
    EXPECT_EQ(st.capacity, big * 3 / 2);
    EXPECT_EQ(st.overflowBlocks, 1);
    EXPECT_EQ(st.remaining, big * 3 / 2 - big);
    std::memset(p, 0xAB, size_t(big));
    Nursery_Reset();
    EXPECT_EQ(Nursery_GetStats().mainSize, big * 3 / 2);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(reinterpret_cast<uintptr_t>(Nursery_Alloc(i % 37 + 1)) % 16, 0u);
}
