// The pooled memory manager: size classes, large blocks, resize, aligned blocks, reports, the
// global operator new, and an eight-thread stress run (meant for the thread-sanitizer build).
#include "runner/platform/ErrorHook.h"
#include "runner/platform/MemoryBucket.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/MemoryTotals.h"
#include "runner/run/Console.h"
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <set>
#include <vector>

// The out-of-memory tests ask the heap for absurd sizes; the sanitizers must answer null then.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Made by a static constructor, before any test turns the pools on: a large block.
void* g_earlyBlock = KZ_ALLOC(100);
const char g_staticText[64] = "text inside the program image";

// Collects what the manager reports, and restores the default hooks afterwards.
struct ReportCapture {
    static std::string reports;
    static std::string console;
    ReportCapture()
    {
        reports.clear();
        console.clear();
        ErrorHook_SetReport([](const char* m) { reports += m; });
        Console_SetOutputHook([](const char* t) { console += t; });
    }
    ~ReportCapture()
    {
        ErrorHook_SetReport(nullptr);
        Console_SetOutputHook(nullptr);
    }
};
std::string ReportCapture::reports;
std::string ReportCapture::console;

class MemoryPools : public ::testing::Test {
protected:
    void SetUp() override { MemoryManager_ForcePools(); }
};

} // namespace

// Which requests are pool blocks and how big their blocks are: a block answers its own block size
// to a resize of that size with the same pointer, and only large blocks count as allocated.
TEST_F(MemoryPools, SizeClassesAndLargeBlocks)
{
    struct Case {
        uint64_t request;
        uint64_t block;   // 0: a large block
    } cases[] = {{1, 8},     {8, 8},     {9, 16},      {24, 32},     {33, 64},   {100, 128}, {200, 256},
                 {512, 512}, {513, 0},   {16383, 0},   {16384, 16384}, {16385, 0}, {40000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        void* p = KZ_ALLOC(c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(MemoryManager_IsAllocated(p), c.block == 0);
        if (c.block) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.block, 0u);
            EXPECT_EQ(KZ_REALLOC(p, c.block), p);
        }
        KZ_FREE(p);
    }
    EXPECT_EQ(MemoryManager_Alloc(0, __FILE__, __LINE__, true), nullptr);
    EXPECT_EQ(MemoryManager_AllocAligned(0, 16, __FILE__, __LINE__), nullptr);
    MemoryManager_Free(nullptr);
}

TEST_F(MemoryPools, ClearedBlocksAndPageFill)
{
    // A fresh page is filled with 'x'; a block taken without clearing shows it past its link word.
    static CBucket<64, 524288, true> pool;
    bool failed = false;
    auto* raw = static_cast<unsigned char*>(pool.Alloc(false, &failed));
    ASSERT_NE(raw, nullptr);
    for (int i = 8; i < 64; ++i) EXPECT_EQ(raw[i], 0x78) << i;
    auto* cleared = static_cast<unsigned char*>(pool.Alloc(true, &failed));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(cleared[i], 0) << i;
    // The highest block of the page is taken first.
    EXPECT_GT(raw, cleared);
    EXPECT_TRUE(pool.Free(raw));
    EXPECT_TRUE(pool.Free(cleared));
    EXPECT_EQ(pool.InUseCount(), 0);
}

TEST_F(MemoryPools, BlocksPerFirstPage)
{
    static CBucket<16384, 262144, true> big;
    static CBucket<8, 131072, true> small;
    bool failed = false;
    void* a = big.Alloc(false, &failed);
    void* b = small.Alloc(false, &failed);
    EXPECT_EQ(big.FreeCount() + big.InUseCount(), 15);
    EXPECT_EQ(small.FreeCount() + small.InUseCount(), 16383);
    EXPECT_EQ(big.CheckFreeList(), 14);
    big.Free(a);
    small.Free(b);
}

// A pool that took a page gets up to four more made ahead (the collector's thread does this);
// when its blocks run out it links those, filled with 'x', without asking the heap, and only the
// page after them is new memory again.
TEST_F(MemoryPools, PagesMadeAheadAreTakenNext)
{
    using Pool = CBucket<16384, 262144, true>;   // 15 blocks a page
    static Pool pool;
    EXPECT_EQ(pool.PrepareAhead(), 0);            // no page taken yet: none wanted
    std::vector<void*> taken;
    taken.reserve(128);
    bool failed = false;
    taken.push_back(pool.Alloc(false, &failed));
    EXPECT_TRUE(pool.PagesWanted());
    int made = 0;
    while (pool.PrepareAhead()) ++made;
    EXPECT_EQ(made, 4);
    EXPECT_FALSE(pool.PagesWanted());
    uint64_t before = 0, linked = 0, fresh = 0;
    MemoryManager_GetLargeTotals(&before, nullptr);
    for (int i = 1; i < 75; ++i) taken.push_back(pool.Alloc(false, &failed));
    MemoryManager_GetLargeTotals(&linked, nullptr);
    EXPECT_EQ(linked, before);
    EXPECT_EQ(pool.FreeCount() + pool.InUseCount(), 75);
    auto* last = static_cast<unsigned char*>(taken.back());
    for (int i = 8; i < 16384; i += 997) EXPECT_EQ(last[i], 0x78) << i;
    // The ready pages were taken, so the pool wants more; the next page is fresh memory.
    EXPECT_TRUE(pool.PagesWanted());
    taken.push_back(pool.Alloc(false, &failed));
    MemoryManager_GetLargeTotals(&fresh, nullptr);
    EXPECT_EQ(fresh - linked, Pool::kPageAllocation);
    for (void* p : taken) EXPECT_TRUE(pool.Free(p));
    EXPECT_EQ(pool.InUseCount(), 0);
    EXPECT_EQ(pool.CheckFreeList(), 90);
}

// Batches the thread caches give back come out whole again, however many there are (beyond the
// pool's fixed array they are kept in their own blocks), and the free-list check walks them all.
TEST_F(MemoryPools, EveryBatchGivenBackIsTakenWhole)
{
    static CBucket<32, 262144, true> pool; // 8191 blocks a page; the smallest block that stacks batches
    bool failed = false;
    auto blocksOf = [](void* head) {
        std::vector<void*> blocks;
        for (void* p = head; p; p = *static_cast<void**>(p)) blocks.push_back(p);
        return blocks;
    };
    std::vector<std::vector<void*>> batches;
    for (int b = 0; b < 80; ++b) {
        void* head = nullptr;
        ASSERT_EQ(pool.TakeBatch(&head, 3 + b % 5, &failed), 3 + b % 5);
        batches.push_back(blocksOf(head));
    }
    for (auto& blocks : batches) {
        for (size_t i = 0; i + 1 < blocks.size(); ++i) *static_cast<void**>(blocks[i]) = blocks[i + 1];
        pool.GiveBatch(blocks.front(), blocks.back(), int(blocks.size()));
    }
    EXPECT_EQ(pool.InUseCount(), 0);
    EXPECT_EQ(pool.CheckFreeList(), 8191);
    std::set<std::vector<void*>> given(batches.begin(), batches.end());
    std::set<void*> seen;
    for (size_t b = 0; b < batches.size(); ++b) {
        void* head = nullptr;
        int n = pool.TakeBatch(&head, 1, &failed);
        std::vector<void*> blocks = blocksOf(head);
        EXPECT_EQ(given.erase(blocks), 1u) << b;
        EXPECT_EQ(n, int(blocks.size()));
        for (void* p : blocks) EXPECT_TRUE(seen.insert(p).second);
        if (b == 40) {
            EXPECT_EQ(pool.CheckFreeList(), pool.FreeCount());
        }
    }
    // With every batch out, blocks come from the page's free list again.
    void* single = pool.Alloc(false, &failed);
    EXPECT_FALSE(seen.count(single));
    EXPECT_EQ(pool.InUseCount() + pool.FreeCount(), 8191);
    EXPECT_EQ(pool.CheckFreeList(), pool.FreeCount());
}

TEST_F(MemoryPools, EarlyBlockIsFreedAsLargeBlock)
{
    ASSERT_NE(g_earlyBlock, nullptr);
    EXPECT_TRUE(MemoryManager_IsAllocated(g_earlyBlock));
    uint64_t before = 0, after = 0;
    MemoryManager_GetLargeTotals(&before, nullptr);
    KZ_FREE(g_earlyBlock);
    g_earlyBlock = nullptr;
    MemoryManager_GetLargeTotals(&after, nullptr);
    EXPECT_EQ(before - after, 100u);
}

TEST_F(MemoryPools, ResizeKeepsContentsAcrossPoolAndLargeSizes)
{
    // 24 bytes take a 32-byte block: growing copies the whole 32 and zeroes the rest.
    auto* p = static_cast<unsigned char*>(KZ_ALLOC(24));
    std::memset(p, 0xAB, 32);
    auto* q = static_cast<unsigned char*>(KZ_REALLOC(p, 100));
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(q[i], 0xAB) << i;
    for (int i = 32; i < 100; ++i) EXPECT_EQ(q[i], 0) << i;

    // Through large, the 16384 pool, large again and back to a small pool, keeping the prefix.
    const uint64_t steps[] = {5000, 16384, 70000, 40, 3};
    uint64_t kept = 100;
    for (uint64_t size : steps) {
        SCOPED_TRACE(size);
        q = static_cast<unsigned char*>(KZ_REALLOC(q, size));
        ASSERT_NE(q, nullptr);
        uint64_t check = kept < size ? kept : size;
        for (uint64_t i = 0; i < check; ++i) ASSERT_EQ(q[i], i < 32 ? 0xAB : 0) << i;
        kept = check;
    }
    EXPECT_EQ(KZ_REALLOC(q, 0), nullptr);

    auto* fresh = static_cast<unsigned char*>(KZ_REALLOC(nullptr, 48));
    ASSERT_NE(fresh, nullptr);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(fresh[i], 0);
    void* ref = fresh;
    EXPECT_EQ(MemoryManager_ReallocRef(&ref, 1000, __FILE__, __LINE__), ref);
    EXPECT_TRUE(MemoryManager_IsAllocated(ref));
    KZ_FREE(ref);
}

TEST_F(MemoryPools, LargeBlockResizesInPlaceClearingOnlyTheTail)
{
    // A large block stays large: its contents are kept, what it gains is zero, the large-block
    // total follows its size, growing and shrinking, and the block is still the manager's.
    uint64_t old = 5000;
    unsigned char fill = 0x5A;
    auto* p = static_cast<unsigned char*>(KZ_ALLOC(old));
    std::memset(p, fill, old);
    for (uint64_t size : {300000ull, 6000ull, 2000000ull}) {
        SCOPED_TRACE(size);
        uint64_t before = 0, after = 0;
        MemoryManager_GetLargeTotals(&before, nullptr);
        p = static_cast<unsigned char*>(KZ_REALLOC(p, size));
        MemoryManager_GetLargeTotals(&after, nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(int64_t(after - before), int64_t(size) - int64_t(old));
        uint64_t kept = size < old ? size : old;
        for (uint64_t i = 0; i < kept; ++i) ASSERT_EQ(p[i], fill) << i;
        for (uint64_t i = kept; i < size; ++i) ASSERT_EQ(p[i], 0) << i;
        fill = static_cast<unsigned char>(fill + 0x11);
        std::memset(p, fill, size_t(size));
        old = size;
    }
    EXPECT_TRUE(MemoryManager_IsAllocated(p));
    KZ_FREE(p);
}

// Large blocks are used again once freed: whatever size a freed block had and whatever was written
// into it, a cleared block reads zero, and a block shrunk and grown again reads zero past the size
// it was shrunk to. Enough big blocks are freed at once (over 100 MiB) that some give their pages
// back, and more are alive at once than big blocks get room of their own.
TEST_F(MemoryPools, LargeBlocksUsedAgainReadZero)
{
    auto zeroFrom = [](const unsigned char* p, uint64_t from, uint64_t size) {
        for (uint64_t i = from; i < size; i += (i < from + 4096 || size - i <= 4096) ? 1 : 509)
            if (p[i] != 0) return i;
        return size;
    };
    for (uint64_t size : {1000ull, 50000ull, 400000ull, 3000000ull}) {
        SCOPED_TRACE(size);
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < 50; ++i) {
            auto* p = static_cast<unsigned char*>(KZ_ALLOC(size));
            ASSERT_NE(p, nullptr);
            std::memset(p, 0xC3, size_t(size));
            blocks.push_back(p);
        }
        for (unsigned char* p : blocks) KZ_FREE(p);
        blocks.clear();
        for (int i = 0; i < 50; ++i) {
            auto* p = static_cast<unsigned char*>(KZ_CALLOC(size));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(zeroFrom(p, 0, size), size);
            blocks.push_back(p);
        }
        // Shrunk to a tenth (written there), grown back: the bytes past the tenth read zero again.
        for (unsigned char*& p : blocks) {
            std::memset(p, 0x3C, size_t(size));
            p = static_cast<unsigned char*>(KZ_REALLOC(p, size / 10));
            ASSERT_NE(p, nullptr);
            p = static_cast<unsigned char*>(KZ_REALLOC(p, size));
            ASSERT_NE(p, nullptr);
            for (uint64_t i = 0; i < size / 10; ++i) ASSERT_EQ(p[i], 0x3C) << i;
            ASSERT_EQ(zeroFrom(p, size / 10, size), size);
        }
        for (unsigned char* p : blocks) KZ_FREE(p);
    }
    // More big blocks alive at once than there is room for each to grow in place: all distinct,
    // all usable, all resizable.
    std::vector<unsigned char*> many;
    for (int i = 0; i < 300; ++i) {
        auto* p = static_cast<unsigned char*>(KZ_CALLOC(300000));
        ASSERT_NE(p, nullptr);
        p[0] = static_cast<unsigned char>(i);
        p[299999] = static_cast<unsigned char>(i + 1);
        many.push_back(p);
    }
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(many[size_t(i)][0], static_cast<unsigned char>(i));
        ASSERT_EQ(many[size_t(i)][299999], static_cast<unsigned char>(i + 1));
        many[size_t(i)] = static_cast<unsigned char*>(KZ_REALLOC(many[size_t(i)], 700000));
        ASSERT_NE(many[size_t(i)], nullptr);
        ASSERT_EQ(many[size_t(i)][299999], static_cast<unsigned char>(i + 1));
        ASSERT_EQ(many[size_t(i)][699999], 0);
    }
    for (unsigned char* p : many) KZ_FREE(p);
}

TEST_F(MemoryPools, AlignedBlocks)
{
    for (int alignment : {8, 16, 32, 64, 256, 4096}) {
        for (uint64_t size : {1u, 40u, 300u, 20000u}) {
            SCOPED_TRACE(testing::Message() << alignment << " " << size);
            auto* p = static_cast<unsigned char*>(MemoryManager_AllocAligned(size, alignment, __FILE__, __LINE__));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
            std::memset(p, 0x5A, size);
            // Resizing an aligned block keeps its bytes (the block need not stay aligned).
            auto* q = static_cast<unsigned char*>(KZ_REALLOC(p, size + 50));
            ASSERT_NE(q, nullptr);
            for (uint64_t i = 0; i < size; ++i) ASSERT_EQ(q[i], 0x5A);
            KZ_FREE(q);
        }
    }
    void* large = MemoryManager_AllocAligned(5000, 4096, __FILE__, __LINE__);
    EXPECT_TRUE(MemoryManager_IsAllocated(large));
    KZ_FREE(large);
    EXPECT_EQ(MemoryManager_AllocAligned(10, 24, __FILE__, __LINE__), nullptr);
}

TEST_F(MemoryPools, IsAllocatedOnlyForLargeBlocks)
{
    void* pool = KZ_ALLOC(40);
    void* large = KZ_ALLOC(1000);
    EXPECT_FALSE(MemoryManager_IsAllocated(nullptr));
    EXPECT_FALSE(MemoryManager_IsAllocated(pool));
    EXPECT_FALSE(MemoryManager_IsAllocated(const_cast<char*>(g_staticText + 40)));
    EXPECT_TRUE(MemoryManager_IsAllocated(large));
    KZ_FREE(pool);
    KZ_FREE(large);
}

// Blocks of 4 GiB and more keep their whole size in the header (the statistics prove it).
TEST_F(MemoryPools, LargeBlockKeepsSixtyFourBitSize)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(KZ_PLAIN_MALLOC)
    GTEST_SKIP() << "sanitizer heaps map and shadow the whole block: too slow for a unit test";
#endif
    const uint64_t size = (uint64_t(1) << 32) + 48;
    uint64_t before = 0, during = 0, after = 0;
    MemoryManager_GetLargeTotals(&before, nullptr);
    ReportCapture capture;
    void* p = KZ_ALLOC(size);
    if (!p) GTEST_SKIP() << "the machine would not reserve 4 GiB";
    MemoryManager_GetLargeTotals(&during, nullptr);
    EXPECT_EQ(during - before, size);
    EXPECT_TRUE(MemoryManager_IsAllocated(p));
    KZ_FREE(p);
    MemoryManager_GetLargeTotals(&after, nullptr);
    EXPECT_EQ(after, before);
}

TEST_F(MemoryPools, ForeignPointerGoesBackToTheHeap)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "reading before a foreign block looks like a use of a freed neighbour to the thread sanitizer";
#endif
    void* foreign = std::malloc(64);
    ASSERT_NE(foreign, nullptr);
    EXPECT_FALSE(MemoryManager_IsAllocated(foreign));
    MemoryManager_Free(foreign);   // must neither crash nor leak (leak check in sanitizer builds)
}

namespace {
// Death tests read standard error; the consoles print on standard output, so mirror them.
void MirrorConsolesToStderr()
{
    Console_SetOutputHook([](const char* text) { std::fputs(text, stderr); });
}
void ResizeForeign()
{
    MirrorConsolesToStderr();
    static char notOurs[64] = {};
    (void)KZ_REALLOC(notOurs + 32, 100);
}
void CorruptAndCheck()
{
    MirrorConsolesToStderr();
    static CBucket<32, 262144, true> pool;
    static char outside[64];
    bool failed = false;
    void* a = pool.Alloc(false, &failed);
    pool.Free(a);
    *static_cast<void**>(a) = outside;   // the free block's link now leaves the pool
    pool.CheckFreeList();
}
}

TEST_F(MemoryPools, ResizingAForeignPointerStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ResizeForeign(), "Why are we reallocing a block that we didn't alloc");
}

TEST_F(MemoryPools, CorruptFreeListStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(CorruptAndCheck(), "heap is corrupt");
}

TEST_F(MemoryPools, UntrustedPoolRejectsForeignBlocks)
{
    int32_t inUse = 0, free = 0;
    ASSERT_TRUE(MemoryManager_GetPoolCounts(32768, &inUse, &free));
    bool failed = false;
    void* stack = g_VMStackBucket.Alloc(true, &failed);
    ASSERT_NE(stack, nullptr);
    EXPECT_TRUE(g_VMStackBucket.Owns(stack));
    EXPECT_FALSE(MemoryManager_IsAllocated(stack));   // not a large block, not in the page table
    char local[16];
    EXPECT_FALSE(g_VMStackBucket.Free(local));
    EXPECT_TRUE(g_VMStackBucket.Free(stack));
    EXPECT_EQ(g_VMStackBucket.InUseCount(), inUse);
    EXPECT_GE(MemoryManager_GetPoolFreeBytes(), uint64_t(g_VMStackBucket.FreeCount()) * 32768);
    EXPECT_FALSE(MemoryManager_GetPoolCounts(24, nullptr, nullptr));
}

TEST_F(MemoryPools, OutOfMemoryReportsAndAnswersNull)
{
    ReportCapture capture;
    EXPECT_EQ(KZ_ALLOC(UINT64_MAX - 8), nullptr);
    EXPECT_NE(ReportCapture::reports.find("Memory allocation failed: Attempting to allocate 18446744073709551607 bytes\n"),
              std::string::npos);
    EXPECT_NE(ReportCapture::console.find("Total memory used = "), std::string::npos);
    EXPECT_NE(ReportCapture::console.find("Peak memory used = "), std::string::npos);

    // A resize that cannot get its new block answers null and leaves the old one valid.
    auto* p = static_cast<char*>(KZ_ALLOC(2000));
    std::strcpy(p, "still here");
    EXPECT_EQ(KZ_REALLOC(p, UINT64_MAX - 8), nullptr);
    EXPECT_STREQ(p, "still here");
    KZ_FREE(p);
}

// A pool that cannot make a page reports (reading every pool's counts) without deadlocking on its
// own lock, and gives no block.
TEST_F(MemoryPools, PoolPageFailureDoesNotDeadlock)
{
    MemoryManager_SetThreadCache(false);   // so the next request really needs a new page
    std::vector<void*> taken;
    int32_t free = 1;
    for (;;) {
        ASSERT_TRUE(MemoryManager_GetPoolCounts(16384, nullptr, &free));
        if (free == 0) break;
        taken.push_back(KZ_ALLOC(16384));
    }
    ReportCapture capture;
    MemoryManager_FailNextHeapAllocs(1);
    EXPECT_EQ(KZ_ALLOC(16384), nullptr);
    MemoryManager_FailNextHeapAllocs(0);
    EXPECT_NE(ReportCapture::reports.find("Attempting to allocate 278544 bytes"), std::string::npos);
    for (void* p : taken) KZ_FREE(p);
    MemoryManager_SetThreadCache(true);
}

TEST_F(MemoryPools, UsageReportAndTotals)
{
    void* held = KZ_ALLOC(300000);
    int64_t used = 0, freeBytes = 0, peak = 0;
    Memory_GetTotals(&used, &freeBytes, &peak);
    uint64_t poolFree = MemoryManager_GetPoolFreeBytes();   // read before any check allocates
    EXPECT_GE(used, 300000);
    EXPECT_GE(peak, used);
    EXPECT_EQ(uint64_t(freeBytes), poolFree);

    struct Seen {
        std::vector<std::string> keys;
    } seen;
    ReportCapture capture;
    int result = MemoryManager_ReportUsage(
        [](void* user, const char* key, uint64_t bytes) {
            static_cast<Seen*>(user)->keys.push_back(key);
            return int(bytes > 0) + 41;
        },
        &seen, false);
    EXPECT_EQ(result, 42);
    ASSERT_GE(seen.keys.size(), 2u);
    EXPECT_EQ(seen.keys.front(), "totalUsed");
    EXPECT_EQ(seen.keys.back(), "peakUsage");
    EXPECT_NE(ReportCapture::console.find("Total memory used = "), std::string::npos);
    ReportCapture::console.clear();
    MemoryManager_ReportUsage(nullptr, nullptr, true);
    EXPECT_TRUE(ReportCapture::console.empty());
    EXPECT_EQ(MemoryManager_ReportUsage(nullptr, nullptr, true), 0);
    KZ_FREE(held);
}

struct alignas(256) OverAligned {
    unsigned char bytes[300];
};

TEST_F(MemoryPools, GlobalOperatorNewIsTheManager)
{
    volatile std::size_t huge = SIZE_MAX - 16;   // volatile: the compiler must not judge the size
    // Size 0 still gives distinct, non-null blocks.
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    ::operator delete(a);
    ::operator delete(b);

    // Blocks come zeroed from the pools (and large ones are guarded blocks).
    auto* small = static_cast<unsigned char*>(::operator new(48));
    EXPECT_FALSE(MemoryManager_IsAllocated(small));
    for (int i = 0; i < 48; ++i) EXPECT_EQ(small[i], 0);
    ::operator delete(small, 48);
    auto* array = new int[5000];
    EXPECT_TRUE(MemoryManager_IsAllocated(array));
    delete[] array;

    auto* over = new OverAligned;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(over) % 256, 0u);
    for (unsigned char c : over->bytes) EXPECT_EQ(c, 0);
    delete over;
    auto* overArray = new OverAligned[3];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(overArray) % 256, 0u);
    delete[] overArray;
    void* nothrowAligned = ::operator new(10, std::align_val_t(64), std::nothrow);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(nothrowAligned) % 64, 0u);
    ::operator delete(nothrowAligned, std::align_val_t(64), std::nothrow);

    ReportCapture capture;
    // The results go to a volatile sink: the optimiser may drop an allocation whose result is
    // unused, and then nothing would throw.
    void* volatile sink = nullptr;
    EXPECT_THROW(sink = ::operator new(huge), std::bad_alloc);
    EXPECT_THROW(sink = ::operator new[](huge), std::bad_alloc);
    EXPECT_THROW(sink = ::operator new(SIZE_MAX / 2, std::align_val_t(64)), std::bad_alloc);
    EXPECT_EQ(sink, nullptr);
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](huge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new(SIZE_MAX / 2, std::align_val_t(64), std::nothrow), nullptr);
}

// A plain-malloc build keeps every object in its own C-library block, so the address sanitizer
// sees a use after free of an object that would otherwise sit in a pool.
TEST(MemoryPlain, SmallObjectsAreOwnHeapBlocks)
{
#ifndef KZ_PLAIN_MALLOC
    GTEST_SKIP() << "only a plain-malloc build routes pool sizes to malloc";
#else
    MemoryManager_DisablePools();
    MemoryManager_EnablePools();   // start-up's call leaves the pools off here
    EXPECT_FALSE(MemoryManager_PoolsEnabled());
    auto* value = new int[6]();
    EXPECT_TRUE(MemoryManager_IsAllocated(value));   // a guarded large block, not a pool block
    delete[] value;
#if defined(__SANITIZE_ADDRESS__)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* freed = new int[6]();
            delete[] freed;
            std::printf("%d\n", *static_cast<volatile int*>(freed + 2));
        },
        "heap-use-after-free");
#endif
    MemoryManager_ForcePools();
#endif
}

// Eight threads allocate, fill, check, resize and free blocks of every class, handing some blocks
// to other threads to free. Every pool's in-use count must come back and the free lists stay sound.
TEST_F(MemoryPools, EightThreadStress)
{
    const int poolSizes[] = {8, 16, 32, 64, 128, 256, 512, 16384};
    std::mutex exchangeLock;
    std::vector<std::pair<unsigned char*, uint64_t>> exchange;
    std::vector<std::thread> threads;
    exchange.reserve(16);   // containers of the test itself are made before the counts are taken
    threads.reserve(8);
    int32_t inUseBefore[8];
    MemoryManager_FlushThreadCache();
    for (int i = 0; i < 8; ++i) MemoryManager_GetPoolCounts(poolSizes[i], &inUseBefore[i], nullptr);

    std::atomic<int> errors{0};
    auto worker = [&](int id) {
        std::mt19937 rng(1234u + unsigned(id));
        const uint64_t sizes[] = {1, 7, 8, 9, 24, 33, 100, 200, 512, 513, 4000, 16384, 16385, 70000};
        std::vector<std::pair<unsigned char*, uint64_t>> live;
        auto fill = [&](unsigned char* p, uint64_t n) { std::memset(p, (id * 37 + int(n)) & 0xFF, size_t(n)); };
        // Checks the first n bytes of a block that was filled when it had filledSize bytes.
        auto check = [&](unsigned char* p, uint64_t n, uint64_t filledSize) {
            unsigned char want = (id * 37 + int(filledSize)) & 0xFF;
            for (uint64_t i = 0; i < n; ++i)
                if (p[i] != want) {
                    ++errors;
                    return;
                }
        };
        for (int op = 0; op < 6000; ++op) {
            unsigned r = rng() % 10;
            if (r < 5 || live.empty()) {
                uint64_t n = sizes[rng() % (sizeof sizes / sizeof sizes[0])];
                auto* p = static_cast<unsigned char*>(KZ_ALLOC(n));
                if (!p) {
                    ++errors;
                    continue;
                }
                fill(p, n);
                live.push_back({p, n});
            } else if (r < 7) {
                size_t at = rng() % live.size();
                auto [p, n] = live[at];
                check(p, n, n);
                uint64_t m = sizes[rng() % (sizeof sizes / sizeof sizes[0])];
                auto* q = static_cast<unsigned char*>(KZ_REALLOC(p, m));
                if (!q) {
                    ++errors;
                    continue;
                }
                uint64_t kept = n < m ? n : m;
                check(q, kept, n);
                fill(q, m);
                live[at] = {q, m};
            } else if (r < 9) {
                size_t at = rng() % live.size();
                check(live[at].first, live[at].second, live[at].second);
                KZ_FREE(live[at].first);
                live[at] = live.back();
                live.pop_back();
            } else {
                // Hand a block over (tagged with its filler's pattern) and free one from elsewhere.
                size_t at = rng() % live.size();
                auto [p, n] = live[at];
                live[at] = live.back();
                live.pop_back();
                std::pair<unsigned char*, uint64_t> other{nullptr, 0};
                {
                    std::lock_guard<std::mutex> guard(exchangeLock);
                    std::memset(p, 0xEE, size_t(n));
                    exchange.push_back({p, n});
                    if (exchange.size() > 4) {
                        other = exchange.front();
                        exchange.erase(exchange.begin());
                    }
                }
                if (other.first) {
                    for (uint64_t i = 0; i < other.second; ++i)
                        if (other.first[i] != 0xEE) {
                            ++errors;
                            break;
                        }
                    KZ_FREE(other.first);
                }
            }
        }
        for (auto& [p, n] : live) {
            check(p, n, n);
            KZ_FREE(p);
        }
    };
    for (int t = 0; t < 8; ++t) threads.emplace_back(worker, t);
    for (auto& t : threads) t.join();
    for (auto& [p, n] : exchange) KZ_FREE(p);
    exchange.clear();

    MemoryManager_FlushThreadCache();   // the workers' caches went back when they ended
    EXPECT_EQ(errors.load(), 0);
    for (int i = 0; i < 8; ++i) {
        int32_t inUse = 0;
        MemoryManager_GetPoolCounts(poolSizes[i], &inUse, nullptr);
        EXPECT_EQ(inUse, inUseBefore[i]) << poolSizes[i];
    }
    EXPECT_GT(MemoryManager_CheckFreeLists(), 0);
}
