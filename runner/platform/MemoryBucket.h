// Fixed-size block pools of the memory manager. A pool hands out blocks of one size from large
// pages that it never gives back. Each pool has its own lock, so blocks of different sizes never
// contend. The pools are constant-initialised globals: usable before any static constructor runs.
//
// Page layout: {next page, owning pool} (16 bytes), then the data area of pageBytes bytes, filled
// with 'x' when the page is made. Blocks start at the first multiple of the block size strictly
// above the header's end; a page holds pageBytes / blockSize - 1 of them. A free block's first
// 8 bytes link to the next free block, but for the newest page's blocks not yet handed out, which
// are cut from its top down (untouched until then).
//
// Pages come from the manager's large path. A trusted pool's pages are entered in the page table,
// so MemoryManager_Free finds them; an untrusted pool (the variable boxes, the interpreter's
// stacks) is not, and checks each returned block against its own pages.
//
// The manager's own size-class pools sit behind small per-thread caches (see MemoryManager.cpp);
// blocks held in a cache count as in use in the pool's counts.
#pragma once
#include "runner/platform/Lock.h"
#include <atomic>
#include <cstdint>

class CBucketBase {
public:
    // Walks the free list under the pool's lock; a block outside every page of this pool means the
    // heap is corrupt and stops the process. Answers the number of blocks visited.
    virtual int64_t CheckFreeList() = 0;
    virtual int GetBlockSize() const = 0;
    // Takes a block back; false when it is not this pool's (untrusted pools only).
    virtual bool Free(void* block) = 0;
    // Batch moves for the per-thread caches: TakeBatch pops up to n blocks (making pages as
    // needed) as a chain linked through their first words and answers how many; GiveBatch pushes
    // a chain of n blocks back. Each is one pass under the pool's lock.
    virtual int TakeBatch(void** chain, int n, bool* pageFailed) = 0;
    virtual void GiveBatch(void* head, void* tail, int n) = 0;
    // Makes one page ahead of need when the pool wants one (see MemoryManager_PreparePage);
    // answers how many it made.
    virtual int PrepareAhead() = 0;
    virtual bool PagesWanted() const = 0;

    // The per-thread cache bin of this pool, or -1 when its blocks bypass the caches.
    int CacheIndex() const { return m_cacheIndex; }

protected:
    constexpr explicit CBucketBase(int cacheIndex) : m_cacheIndex(cacheIndex) {}
    ~CBucketBase() = default;

    int m_cacheIndex;
};

// Cache-line aligned so the locks of different pools never share a line.
template <int BlockSize, int PageBytes, bool Trusted>
class alignas(64) CBucket final : public CBucketBase {
public:
    static_assert((BlockSize & (BlockSize - 1)) == 0, "block sizes are powers of two");
    static constexpr int kBlockSize = BlockSize;
    static constexpr int kBlocksPerPage = PageBytes / BlockSize - 1;
    static constexpr uint64_t kPageAllocation = 16 + uint64_t(PageBytes) + BlockSize;

    constexpr explicit CBucket(int cacheIndex = -1) : CBucketBase(cacheIndex) {}

    // Pops a block (making a page when the free list is empty). Null when no page could be made;
    // *pageFailed is then set and the caller makes the out-of-memory report, outside the lock.
    void* Alloc(bool clear, bool* pageFailed);
    bool Free(void* block) override;
    int64_t CheckFreeList() override;
    int GetBlockSize() const override { return BlockSize; }
    int TakeBatch(void** chain, int n, bool* pageFailed) override;
    void GiveBatch(void* head, void* tail, int n) override;
    int PrepareAhead() override;
    bool PagesWanted() const override { return m_wanted.load(std::memory_order_relaxed); }

    // Counts, each read under the pool's lock.
    int32_t InUseCount();
    int32_t FreeCount();
    uint64_t FreeBytes() { return uint64_t(FreeCount()) * BlockSize; }
    // True when p lies in the data area of one of this pool's pages.
    bool Owns(const void* p);

private:
    struct PageHeader {
        PageHeader* next;
        CBucketBase* owner;
    };
    bool NewPage();
    int CutBlocks(void** head, int n);
    // A page's memory with its data area filled: fresh memory is faulted in here, which is the
    // costly part of a page (no lock is held while it is made ahead of need).
    static void* MakePageMemory();
    bool InPage(const PageHeader* page, uintptr_t p) const;

    // A batch given back by a thread cache, kept whole (its tail known) so that the next refill
    // takes it in one step instead of walking the free list under the lock.
    struct Chain {
        void* head;
        void* tail;
        int32_t count;
    };
    static constexpr int kMaxChains = 32;
    // Batches given back beyond kMaxChains stay whole as well, stacked through their own blocks
    // (pools of 32-byte blocks and up): a batch's head block holds its tail and its count after
    // the link word, and its tail's link word the head of the batch below. A refill then reads two
    // blocks instead of walking one cold block after another.
    static constexpr bool kStacksChains = BlockSize >= 32;
    bool PopChain(Chain* out);
    bool PopChainToFreeList();

    PageHeader* m_pPages = nullptr;
    void* m_pFreeList = nullptr;
    // The newest page's blocks from m_cutLow up to m_cutHigh have not been handed out yet (NewPage).
    uintptr_t m_cutLow = 0;
    uintptr_t m_cutHigh = 0;
    int32_t m_inUse = 0;
    int32_t m_free = 0;   // blocks on the free list, in the chains and left to cut
    SRWLock m_lock;
    int32_t m_chainCount = 0;
    Chain m_chains[kMaxChains] = {};
    void* m_chainStack = nullptr;
    // Pages made ahead of need, filled but not yet cut into blocks (linked through their first
    // word); the next page the pool needs is taken from here. m_wanted is raised whenever the
    // pool takes a page, so only pools that are growing have pages made ahead.
    static constexpr int kReadyPages = 4;
    void* m_ready = nullptr;
    int32_t m_readyCount = 0;
    std::atomic<bool> m_wanted{false};
};

using CVarBoxBucket = CBucket<16, 1048576, false>;
using CVMStackBucket = CBucket<32768, 1048576, false>;
// The untrusted pools: 16-byte variable boxes and the interpreter's 32768-byte stack blocks.
extern CVarBoxBucket g_VarBoxBucket;
extern CVMStackBucket g_VMStackBucket;
