// The pooled memory manager and the program's global operator new and delete.
//
// Paths:
//   pool sizes   per-thread cache (no lock); a cache refills from / spills to its pool in batches
//                under the pool's lock
//   large blocks process heap behind a guard header; a free or resize holds the block's address lock
//   membership  the page table says whether a pointer lies in a pool page; it is read without a
//                lock (sequence lock) and written under the page-table lock when a page is made
// Lock order (never taken the other way round):
//   address lock -> pool lock -> large-block lock -> page-table lock
//   (a pool making a page holds its lock while it registers the page)
// The out-of-memory report and the usage report run with no pool, large-block or page-table lock
// held (they read every pool's counts, and the report may throw).
//
// Every global here is constant-initialised (no static constructor), because operator new may run
// from another file's static constructor before this file's would have.
#include "runner/platform/MemoryManager.h"
#include "runner/platform/ErrorHook.h"
#include "runner/platform/Lock.h"
#include "runner/platform/MemoryBucket.h"
#include "runner/platform/MemoryTotals.h"
#include "runner/run/Console.h"
#include "host/system/PageMemory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KZ_ASAN 1
#endif
#ifdef KZ_ASAN
#include <sanitizer/asan_interface.h>
#endif
#if defined(KZ_ASAN)
// From the sanitizers' allocator interface (not every compiler ships its header): under address
// sanitizer, whether p is the start of a live block of its heap.
extern "C" int __sanitizer_get_ownership(const volatile void* p);
#define KZ_SANITIZER_HEAP 1
#endif
#include <pthread.h>

namespace {

constexpr uint32_t kGuard1 = 0xDEADC0DE;
constexpr uint32_t kGuard2 = 0xBAADB00B;
constexpr uint32_t kAlignMarker = 0x1234ABCD;

// 32 bytes in front of every large block. The requested size is kept whole: its low half where the
// guard layout puts it and its high half in the last word, so blocks of 4 GiB and more keep their
// true size. That last word is the one right before the block; it can never look like an
// aligned-block offset (those have bit 31 set, a size never reaches 2^63).
struct LargeBlockHeader {
    uint64_t zero0;
    int32_t sizeLow;
    uint32_t guard1;
    uint32_t guard2;
    uint32_t zero1[2];
    uint32_t sizeHigh;
};
static_assert(sizeof(LargeBlockHeader) == 32, "the large-block header is 32 bytes");

uint64_t HeaderSize(const LargeBlockHeader* h) { return (uint64_t(h->sizeHigh) << 32) | uint32_t(h->sizeLow); }

// ---- state -------------------------------------------------------------------------------------

constinit std::atomic<bool> g_poolsEnabled{false};
constinit std::atomic<int> g_failHeapAllocs{0};   // failure injection (tests)

// Consumes one injected failure; the common case is one relaxed load.
bool InjectedFailure()
{
    if (g_failHeapAllocs.load(std::memory_order_relaxed) <= 0) return false;
    return g_failHeapAllocs.fetch_sub(1, std::memory_order_relaxed) > 0;
}

// Guards the header checks of resize and IsAllocated.
constinit SRWLock g_largeLock;

// Bytes in live large blocks, kept in per-thread-group shards on their own cache lines so that
// threads allocating at once do not fight over one counter; the total is their sum (a shard may
// go below zero when a block is freed on another thread than the one that made it). The peak is
// raised whenever the total is read and at every allocation of 64 KiB or more (pool pages and big
// buffers, which are what make peaks); a run of smaller blocks between two readings may be missed.
struct alignas(64) LiveShard {
    std::atomic<int64_t> bytes{0};
};
constexpr int kLiveShards = 16;
constinit LiveShard g_largeLive[kLiveShards];
constinit std::atomic<uint64_t> g_largePeak{0};
constinit std::atomic<unsigned> g_nextShard{0};
constinit thread_local int t_shard = -1;

std::atomic<int64_t>& LiveShardOfThread()
{
    if (t_shard < 0) t_shard = int(g_nextShard.fetch_add(1, std::memory_order_relaxed) % kLiveShards);
    return g_largeLive[t_shard].bytes;
}

uint64_t LargeLiveTotal()
{
    int64_t total = 0;
    for (const LiveShard& shard : g_largeLive) total += shard.bytes.load(std::memory_order_relaxed);
    uint64_t live = total > 0 ? uint64_t(total) : 0;
    uint64_t peak = g_largePeak.load(std::memory_order_relaxed);
    while (live > peak && !g_largePeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {}
    return live;
}

// Free and resize of one address are serialised by one of these; a fixed, zero-initialised table,
// so no lock is ever made lazily by racing threads.
// 256 of them, one per cache line, picked by a multiplicative hash of the whole address: threads
// freeing different blocks then almost never meet on one lock (with 32 locks picked by five
// address bits, four threads collided often enough to cost a factor of ten).
struct alignas(64) PaddedLock {
    SRWLock lock;
};
constexpr int kAddressLockBits = 8;
constinit PaddedLock g_addressLocks[1 << kAddressLockBits];

SRWLock& AddressLock(const void* p)
{
    uint64_t v = reinterpret_cast<uintptr_t>(p);
    return g_addressLocks[(v * 0x9E3779B97F4A7C15ull) >> (64 - kAddressLockBits)].lock;
}

// Holds the address lock of p unless the caller already does.
class AddressGuard {
public:
    AddressGuard(const void* p, bool held) : m_lock(held ? nullptr : &AddressLock(p))
    {
        if (m_lock) m_lock->lock();
    }
    ~AddressGuard()
    {
        if (m_lock) m_lock->unlock();
    }
    AddressGuard(const AddressGuard&) = delete;
    AddressGuard& operator=(const AddressGuard&) = delete;
private:
    SRWLock* m_lock;
};

// ---- page table --------------------------------------------------------------------------------
//
// The sorted ranges [first, last] of every trusted pool page. Writers (page creation, rare) hold
// the page-table lock. Readers (every free) take no lock: the table is a sequence lock, every
// element is read and written atomically, and a reader retries when the sequence moved or was odd.
// A grown array never goes back to the heap while the program runs (a reader may still be reading
// it); the replaced arrays stay listed in g_retired.

struct PageRange {
    uintptr_t first;
    uintptr_t last;
};

constinit SRWLock g_pageTableLock;
constinit std::atomic<uint32_t> g_pageSeq{0};
constinit std::atomic<PageRange*> g_pageRanges{nullptr};
constinit std::atomic<uint32_t> g_pageCount{0};
constinit uint32_t g_pageCapacity = 0;
constinit PageRange* g_retired[64] = {};
constinit uint32_t g_retiredCount = 0;

uintptr_t LoadWord(const uintptr_t& w) { return std::atomic_ref<const uintptr_t>(w).load(std::memory_order_relaxed); }
void StoreWord(uintptr_t& w, uintptr_t v) { std::atomic_ref<uintptr_t>(w).store(v, std::memory_order_relaxed); }

// Answers the first byte of the pool page holding p, or 0 when p lies in no pool page: one binary
// search for the first range whose last byte is >= p.
uintptr_t PageTable_Find(const void* p)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    for (;;) {
        uint32_t seq = g_pageSeq.load(std::memory_order_acquire);
        if (seq & 1) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            continue;
        }
        PageRange* ranges = g_pageRanges.load(std::memory_order_acquire);
        uint32_t lo = 0, hi = g_pageCount.load(std::memory_order_relaxed);
        while (lo < hi) {
            uint32_t mid = (lo + hi) / 2;
            if (LoadWord(ranges[mid].last) < v) lo = mid + 1;
            else hi = mid;
        }
        uintptr_t found = 0;
        if (ranges && lo < g_pageCount.load(std::memory_order_relaxed) && LoadWord(ranges[lo].first) <= v)
            found = LoadWord(ranges[lo].first);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (g_pageSeq.load(std::memory_order_relaxed) == seq) return found;
    }
}

// Enters a new page's range. Called with the owning pool's lock held. False when the table could
// not grow (the page is then unusable and the caller gives it back).
bool PageTable_Insert(uintptr_t first, uintptr_t last)
{
    SRWLockGuard guard(g_pageTableLock);
    uint32_t count = g_pageCount.load(std::memory_order_relaxed);
    PageRange* ranges = g_pageRanges.load(std::memory_order_relaxed);
    if (count + 1 >= g_pageCapacity) {
        if (g_retiredCount == sizeof g_retired / sizeof g_retired[0]) return false;
        uint32_t capacity = g_pageCapacity ? g_pageCapacity * 3 / 2 : 16;
        auto* grown = static_cast<PageRange*>(std::malloc(sizeof(PageRange) * capacity));
        if (!grown) return false;
        for (uint32_t i = 0; i < count; ++i) grown[i] = {LoadWord(ranges[i].first), LoadWord(ranges[i].last)};
        if (ranges) g_retired[g_retiredCount++] = ranges;
        g_pageCapacity = capacity;
        // A fresh array needs no sequence bump: readers see either the old or the new, both whole.
        g_pageRanges.store(grown, std::memory_order_release);
        ranges = grown;
    }
    uint32_t seq = g_pageSeq.load(std::memory_order_relaxed);
    g_pageSeq.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    uint32_t at = count;
    while (at > 0 && LoadWord(ranges[at - 1].first) > first) {
        StoreWord(ranges[at].first, LoadWord(ranges[at - 1].first));
        StoreWord(ranges[at].last, LoadWord(ranges[at - 1].last));
        --at;
    }
    StoreWord(ranges[at].first, first);
    StoreWord(ranges[at].last, last);
    g_pageCount.store(count + 1, std::memory_order_relaxed);
    g_pageSeq.store(seq + 2, std::memory_order_release);
    return true;
}

// ---- large blocks ------------------------------------------------------------------------------

#if defined(__GLIBC__) && !defined(KZ_ASAN)
// Large blocks come from the C library. By default it gives each block of 128 KiB or more its own
// page mapping and unmaps it on free (raising that limit only to the size of the last freed block,
// which a block of the same size still meets): a game that makes and drops a big array or buffer
// every step then has every page of it faulted in and cleared by the kernel each time. Blocks up to
// 32 MiB stay in the heap and up to 64 MiB of free heap is kept for the next one.
// The C library's fast bins are switched off: they keep freed small chunks aside unmerged, and the
// next large request (or a large free) merges every one of them in one go, a pause that grows with
// whatever small blocks anything in the process (a library, a script engine beside the runner) freed
// since. The runtime's own small blocks come from its pools; without fast bins a small chunk of the
// C heap is merged as it is freed (its per-thread cache still serves the quick reuse).
const bool g_heapTuned = [] {
    mallopt(M_MXFAST, 0);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
}();
#endif

// Process-heap block behind a guard header; null when the heap refuses or size + 32 overflows.
// Makes no report (the callers decide, outside every lock).
void* Large_Alloc(uint64_t size, bool clear)
{
    if (size > UINT64_MAX - sizeof(LargeBlockHeader)) return nullptr;
    uint64_t total = size + sizeof(LargeBlockHeader);
    if (total > SIZE_MAX || InjectedFailure()) return nullptr;
    void* raw = clear ? std::calloc(1, size_t(total)) : std::malloc(size_t(total));
    if (!raw) return nullptr;
    auto* h = static_cast<LargeBlockHeader*>(raw);
    h->zero0 = 0;
    h->sizeLow = int32_t(uint32_t(size));
    h->guard1 = kGuard1;
    h->guard2 = kGuard2;
    h->zero1[0] = h->zero1[1] = 0;
    h->sizeHigh = uint32_t(size >> 32);
    LiveShardOfThread().fetch_add(int64_t(size), std::memory_order_relaxed);
    if (size >= 65536) LargeLiveTotal();
    return h + 1;
}

// True when the words before p may be read. A block the manager made always has its header or
// marker there; a pointer it did not make may not, and address sanitizer flags such reads: a heap
// block of the C library starts a heap allocation, and the bytes before other foreign pointers are
// poisoned. (Without it the read is harmless: at worst it sees bytes of a neighbouring block.)
bool HeaderReadable(const void* p)
{
#ifdef KZ_SANITIZER_HEAP
    if (__sanitizer_get_ownership(p)) return false;
#endif
#ifdef KZ_ASAN
    return !__asan_region_is_poisoned(const_cast<char*>(static_cast<const char*>(p)) - sizeof(LargeBlockHeader),
                                      sizeof(LargeBlockHeader));
#else
    (void)p;
    return true;
#endif
}

bool HasGuards(const LargeBlockHeader* h) { return h->guard1 == kGuard1 && h->guard2 == kGuard2; }

// When p carries the aligned-block marker, answers its raw block and sets *offset.
void* AlignedRaw(void* p, uint32_t* offset)
{
    if (!HeaderReadable(p)) return nullptr;
    const auto* words = static_cast<const uint32_t*>(p);
    int32_t tag = int32_t(words[-1]);
    if (tag >= 0 || words[-2] != kAlignMarker) return nullptr;
    *offset = uint32_t(tag) & 0x7FFFFFFFu;
    return static_cast<char*>(p) - *offset;
}

// The large-block header of p (p itself or the raw block of an aligned p), or null.
LargeBlockHeader* FindLargeHeader(void* p, void** rawOut, uint32_t* offsetOut)
{
    uint32_t offset = 0;
    void* raw = p;
    if (void* r = AlignedRaw(p, &offset)) raw = r;
    else offset = 0;
    if (rawOut) *rawOut = raw;
    if (offsetOut) *offsetOut = offset;
    if (raw != p && !HeaderReadable(raw)) return nullptr;
    auto* h = static_cast<LargeBlockHeader*>(raw) - 1;
#ifdef KZ_SANITIZER_HEAP
    if (!__sanitizer_get_ownership(h)) return nullptr;   // not the start of a heap block
#endif
    return HasGuards(h) ? h : nullptr;
}

// Releases a block that lies in no pool page.
void Large_Free(void* p)
{
    void* raw = p;
    LargeBlockHeader* h = FindLargeHeader(p, &raw, nullptr);
    if (!h) {
        // A block the standard library made (or the raw block of an aligned one): straight back.
        std::free(raw);
        return;
    }
    LiveShardOfThread().fetch_sub(int64_t(HeaderSize(h)), std::memory_order_relaxed);
    // Wiped so a second free of the same block no longer passes as a guarded block.
    h->guard1 = 0;
    h->guard2 = 0;
    std::free(h);
}

// Resizes a large block that stays large through the C library, which can often keep it where it
// is (or move big blocks by remapping pages): no copy of the whole block and no clearing of the
// part it already holds; only the new tail is cleared, as every resize promises. Null when p is not
// a plain large block, the new size belongs to a pool, or the library refuses: the caller then
// takes the copying path.
void* Large_Resize(void* p, uint64_t oldSize, uint64_t size)
{
    bool pooled = g_poolsEnabled.load(std::memory_order_relaxed) && (size <= 512 || size == 16384);
    if (pooled || size > UINT64_MAX - sizeof(LargeBlockHeader) || size + sizeof(LargeBlockHeader) > SIZE_MAX) return nullptr;
    // Only the words before a block that lies in no pool page may be read: before a pool block
    // lies its neighbour, which another thread may be writing.
    if (PageTable_Find(p)) return nullptr;
    LargeBlockHeader* h;
    void* raw = nullptr;
    {
        SRWLockGuard guard(g_largeLock);
        h = FindLargeHeader(p, &raw, nullptr);
    }
    // An aligned block (its raw block starts before it) and an injected failure are left to the
    // copying path, which reports the latter.
    if (!h || raw != p || g_failHeapAllocs.load(std::memory_order_relaxed) > 0) return nullptr;
    auto* grown = static_cast<LargeBlockHeader*>(std::realloc(h, size_t(size + sizeof(LargeBlockHeader))));
    if (!grown) return nullptr;
    grown->sizeLow = int32_t(uint32_t(size));
    grown->sizeHigh = uint32_t(size >> 32);
    LiveShardOfThread().fetch_add(int64_t(size) - int64_t(oldSize), std::memory_order_relaxed);
    if (size >= 65536) LargeLiveTotal();
    if (size > oldSize) std::memset(reinterpret_cast<char*>(grown + 1) + oldSize, 0, size_t(size - oldSize));
    return grown + 1;
}

// ---- pools -------------------------------------------------------------------------------------

[[noreturn]] void HeapCorrupt(const char* what)
{
    g_pErrorConsole->Output("%s", what);
    std::abort();
}

uintptr_t DataStart(uintptr_t page) { return page + 16; }

} // namespace

template <int B, int P, bool T>
bool CBucket<B, P, T>::InPage(const PageHeader* page, uintptr_t p) const
{
    uintptr_t start = DataStart(reinterpret_cast<uintptr_t>(page));
    return p >= start && p < start + uintptr_t(P);
}

template <int B, int P, bool T>
void* CBucket<B, P, T>::MakePageMemory()
{
    void* mem = Large_Alloc(kPageAllocation, false);
    if (!mem) return nullptr;
    void* data = reinterpret_cast<void*>(DataStart(reinterpret_cast<uintptr_t>(mem)));
    PageMemory_Commit(data, size_t(P));
    std::memset(data, 0x78, size_t(P));
    return mem;
}

// Makes one page (or takes one made ahead) and leaves its blocks to be cut off from the top as they
// are taken (CutBlocks: the highest block first, as when they were pushed in address order), once the free list and the kept batches are used up: threading a free
// list through every block of the page here wrote a line of each, and the first refill of each
// batch then read the links back one by one, a chain of dependent misses once the page had left
// the cache. Called with the pool's lock held, the last page's blocks all cut.
template <int B, int P, bool T>
bool CBucket<B, P, T>::NewPage()
{
    void* mem = m_ready;
    if (mem) {
        m_ready = *static_cast<void**>(mem);
        --m_readyCount;
    } else {
        mem = MakePageMemory();
        if (!mem) return false;
    }
    m_wanted.store(true, std::memory_order_relaxed);
    uintptr_t page = reinterpret_cast<uintptr_t>(mem);
    if (T && !PageTable_Insert(page, page + kPageAllocation - 1)) {
        Large_Free(mem);
        return false;
    }
    auto* header = static_cast<PageHeader*>(mem);
    header->next = m_pPages;
    header->owner = this;
    m_pPages = header;
    m_cutLow = (DataStart(page) / B + 1) * B;
    m_cutHigh = m_cutLow + uintptr_t(kBlocksPerPage) * B;
    m_free += kBlocksPerPage;
    return true;
}

// Up to n blocks cut from the top of the newest page's uncut ones (making a page when none is
// left), linked in address order in front of *head; answers how many. Each link is a store to a
// line of its own, in order, so the writes stream instead of waiting on one another. Called with
// the pool's lock held.
template <int B, int P, bool T>
int CBucket<B, P, T>::CutBlocks(void** head, int n)
{
    if (m_cutLow == m_cutHigh && !NewPage()) return 0;
    const int left = int((m_cutHigh - m_cutLow) / B);
    const int k = n < left ? n : left;
    const uintptr_t first = m_cutHigh - uintptr_t(k) * B;
    uintptr_t block = first;
    for (int i = 0; i < k - 1; ++i, block += B) *reinterpret_cast<void**>(block) = reinterpret_cast<void*>(block + B);
    *reinterpret_cast<void**>(block) = *head;
    *head = reinterpret_cast<void*>(first);
    m_cutHigh = first;
    return k;
}

// Called off the allocating threads (the collector's thread): a pool that took a page since its
// ready list was last full gets one more page made ahead, the memory made and filled without the
// pool's lock, so a thread that runs out of blocks links a page instead of waiting for fresh
// memory. Two threads preparing at once may each make a page; the one that finds the list full
// gives its page back.
template <int B, int P, bool T>
int CBucket<B, P, T>::PrepareAhead()
{
    if (!m_wanted.load(std::memory_order_relaxed)) return 0;
    {
        SRWLockGuard guard(m_lock);
        if (m_readyCount >= kReadyPages) {
            m_wanted.store(false, std::memory_order_relaxed);
            return 0;
        }
    }
    void* mem = MakePageMemory();
    if (!mem) {
        m_wanted.store(false, std::memory_order_relaxed);
        return 0;
    }
    {
        SRWLockGuard guard(m_lock);
        if (m_readyCount < kReadyPages) {
            *static_cast<void**>(mem) = m_ready;
            m_ready = mem;
            if (++m_readyCount >= kReadyPages) m_wanted.store(false, std::memory_order_relaxed);
            return 1;
        }
    }
    Large_Free(mem);
    return 0;
}

template <int B, int P, bool T>
void* CBucket<B, P, T>::Alloc(bool clear, bool* pageFailed)
{
    void* block;
    {
        SRWLockGuard guard(m_lock);
        if (!m_pFreeList && !PopChainToFreeList()) {
            if (m_cutLow == m_cutHigh && !NewPage()) {
                if (pageFailed) *pageFailed = true;
                return nullptr;
            }
            m_cutHigh -= B;
            block = reinterpret_cast<void*>(m_cutHigh);
        } else {
            block = m_pFreeList;
            m_pFreeList = *static_cast<void**>(block);
        }
        --m_free;
        ++m_inUse;
    }
    if (clear) std::memset(block, 0, B);
    return block;
}

// A trusted pool takes any pointer inside one of its blocks (an aligned block made from a pool
// block comes back as an inner pointer) and pushes the block's start.
template <int B, int P, bool T>
bool CBucket<B, P, T>::Free(void* p)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(p) & ~uintptr_t(B - 1);
    SRWLockGuard guard(m_lock);
    if (!T) {
        bool mine = false;
        for (PageHeader* page = m_pPages; page && !mine; page = page->next) mine = InPage(page, v);
        if (!mine) return false;
    }
    *reinterpret_cast<void**>(v) = m_pFreeList;
    m_pFreeList = reinterpret_cast<void*>(v);
    ++m_free;
    --m_inUse;
    return true;
}

// Takes the most recent whole batch given back: from the array, else from the stack kept in the
// blocks. Called with the pool's lock held.
template <int B, int P, bool T>
bool CBucket<B, P, T>::PopChain(Chain* out)
{
    if (m_chainCount > 0) {
        *out = m_chains[--m_chainCount];
        return true;
    }
    if (!kStacksChains || !m_chainStack) return false;
    void** head = static_cast<void**>(m_chainStack);
    out->head = head;
    out->tail = head[1];
    out->count = int32_t(reinterpret_cast<intptr_t>(head[2]));
    m_chainStack = *static_cast<void**>(out->tail);
    return true;
}

// Moves the newest kept chain onto the (empty) free list. Called with the pool's lock held.
template <int B, int P, bool T>
bool CBucket<B, P, T>::PopChainToFreeList()
{
    Chain c;
    if (!PopChain(&c)) return false;
    *static_cast<void**>(c.tail) = m_pFreeList;
    m_pFreeList = c.head;
    return true;
}

template <int B, int P, bool T>
int CBucket<B, P, T>::TakeBatch(void** chain, int n, bool* pageFailed)
{
    SRWLockGuard guard(m_lock);
    if (Chain c; PopChain(&c)) {
        *static_cast<void**>(c.tail) = nullptr;
        *chain = c.head;
        m_free -= c.count;
        m_inUse += c.count;
        return c.count;
    }
    void* head = nullptr;
    int got = 0;
    while (got < n && m_pFreeList) {
        void* block = m_pFreeList;
        m_pFreeList = *static_cast<void**>(block);
        *static_cast<void**>(block) = head;
        head = block;
        ++got;
    }
    while (got < n) {
        const int cut = CutBlocks(&head, n - got);
        if (!cut) {
            if (got == 0 && pageFailed) *pageFailed = true;
            break;
        }
        got += cut;
    }
    m_free -= got;
    m_inUse += got;
    *chain = head;
    return got;
}

template <int B, int P, bool T>
void CBucket<B, P, T>::GiveBatch(void* head, void* tail, int n)
{
    SRWLockGuard guard(m_lock);
    if (m_chainCount < kMaxChains) {
        m_chains[m_chainCount++] = {head, tail, n};
    } else if (kStacksChains) {
        void** h = static_cast<void**>(head);
        h[1] = tail;
        h[2] = reinterpret_cast<void*>(intptr_t(n));
        *static_cast<void**>(tail) = m_chainStack;
        m_chainStack = head;
    } else {
        *static_cast<void**>(tail) = m_pFreeList;
        m_pFreeList = head;
    }
    m_free += n;
    m_inUse -= n;
}

template <int B, int P, bool T>
int64_t CBucket<B, P, T>::CheckFreeList()
{
    SRWLockGuard guard(m_lock);
    int64_t visited = 0;
    auto check = [&](void* block) {
        bool inside = false;
        for (PageHeader* page = m_pPages; page && !inside; page = page->next)
            inside = InPage(page, reinterpret_cast<uintptr_t>(block));
        if (!inside) HeapCorrupt("Memory manager: a pool's free list points outside its pages; the heap is corrupt\n");
    };
    auto walk = [&](void* block, int64_t limit) {
        for (int64_t n = 0; block && n < limit; block = *static_cast<void**>(block), ++n) {
            check(block);
            ++visited;
        }
    };
    walk(m_pFreeList, INT64_MAX);
    // The newest page's blocks not yet cut are free too (they lie in that page by construction).
    visited += int64_t((m_cutHigh - m_cutLow) / B);
    for (int i = 0; i < m_chainCount; ++i) walk(m_chains[i].head, m_chains[i].count);
    for (void* head = m_chainStack; head;) {
        // The batch's blocks, head to tail, then the link to the batch below from its tail.
        void** h = static_cast<void**>(head);
        walk(head, reinterpret_cast<intptr_t>(h[2]));
        check(h[1]);
        head = *static_cast<void**>(h[1]);
    }
    return visited;
}

template <int B, int P, bool T>
int32_t CBucket<B, P, T>::InUseCount()
{
    SRWLockGuard guard(m_lock);
    return m_inUse;
}

template <int B, int P, bool T>
int32_t CBucket<B, P, T>::FreeCount()
{
    SRWLockGuard guard(m_lock);
    return m_free;
}

template <int B, int P, bool T>
bool CBucket<B, P, T>::Owns(const void* p)
{
    SRWLockGuard guard(m_lock);
    for (PageHeader* page = m_pPages; page; page = page->next)
        if (InPage(page, reinterpret_cast<uintptr_t>(p))) return true;
    return false;
}

template class CBucket<8, 131072, true>;
template class CBucket<16, 262144, true>;
template class CBucket<32, 262144, true>;
template class CBucket<64, 524288, true>;
template class CBucket<128, 524288, true>;
template class CBucket<256, 1048576, true>;
template class CBucket<512, 2097152, true>;
template class CBucket<16384, 262144, true>;
template class CBucket<16, 1048576, false>;
template class CBucket<32768, 1048576, false>;

namespace {
constinit CBucket<8, 131072, true> g_bucket8{0};
constinit CBucket<16, 262144, true> g_bucket16{1};
constinit CBucket<32, 262144, true> g_bucket32{2};
constinit CBucket<64, 524288, true> g_bucket64{3};
constinit CBucket<128, 524288, true> g_bucket128{4};
constinit CBucket<256, 1048576, true> g_bucket256{5};
constinit CBucket<512, 2097152, true> g_bucket512{6};
constinit CBucket<16384, 262144, true> g_bucket16384{7};

// ---- per-thread caches -------------------------------------------------------------------------
//
// Each thread keeps a short list of free blocks per size class, so the common allocation and free
// touch no lock at all; the cache refills from and spills to its pool in batches (one lock pass
// per batch). A block freed on another thread simply joins that thread's cache: blocks of one pool
// are interchangeable. When a thread ends, its caches go back to the pools (a thread-specific key
// destructor); afterwards that thread uses the pools directly.

constexpr int kCacheBins = 8;
// A bin holds at most 512 blocks or 64 KiB (a few hundred KiB per thread in all), enough that a
// thread working through a few hundred objects of one size keeps its own blocks instead of
// trading them with other threads through the pool (which would share cache lines between cores).
constexpr int kCacheLimit[kCacheBins] = {512, 512, 512, 512, 512, 256, 128, 4};   // blocks held at most
constexpr int kCacheBatch[kCacheBins] = {256, 256, 256, 256, 256, 128, 64, 2};    // blocks moved at once
constexpr int kCacheBlockSize[kCacheBins] = {8, 16, 32, 64, 128, 256, 512, 16384};
CBucketBase* const g_cachePools[kCacheBins] = {&g_bucket8,   &g_bucket16,  &g_bucket32,  &g_bucket64,
                                               &g_bucket128, &g_bucket256, &g_bucket512, &g_bucket16384};

struct CacheBin {
    void* head;
    int count;
};
struct ThreadCache {
    CacheBin bins[kCacheBins];
    bool registered;   // the thread-exit key is set for this thread
    bool off;          // the thread ended (or asked for no cache): use the pools directly
};
constinit thread_local ThreadCache t_cache{};

constinit SRWLock g_cacheKeyLock;
constinit std::atomic<bool> g_cacheKeyMade{false};
pthread_key_t g_cacheKey;

// Gives back the first n blocks of a bin to its pool.
void Cache_Spill(CacheBin& bin, int index, int n)
{
    void* head = bin.head;
    void* tail = head;
    for (int i = 1; i < n; ++i) tail = *static_cast<void**>(tail);
    bin.head = *static_cast<void**>(tail);
    bin.count -= n;
    g_cachePools[index]->GiveBatch(head, tail, n);
}

void Cache_FlushAll(ThreadCache& cache)
{
    for (int i = 0; i < kCacheBins; ++i)
        if (cache.bins[i].count) Cache_Spill(cache.bins[i], i, cache.bins[i].count);
}

void Cache_ThreadExit(void* cache)
{
    auto* c = static_cast<ThreadCache*>(cache);
    Cache_FlushAll(*c);
    c->off = true;
}

// Makes sure this thread's caches go back when it ends; without the key the thread goes uncached.
bool Cache_Register(ThreadCache& cache)
{
    if (cache.registered) return true;
    if (!g_cacheKeyMade.load(std::memory_order_acquire)) {
        SRWLockGuard guard(g_cacheKeyLock);
        if (!g_cacheKeyMade.load(std::memory_order_relaxed)) {
            if (pthread_key_create(&g_cacheKey, Cache_ThreadExit) != 0) {
                cache.off = true;
                return false;
            }
            g_cacheKeyMade.store(true, std::memory_order_release);
        }
    }
    if (pthread_setspecific(g_cacheKey, &cache) != 0) {
        cache.off = true;
        return false;
    }
    cache.registered = true;
    return true;
}

// A block of size class index from this thread's cache (refilling it); null only when the pool
// could not make a page. Falls back to the pool itself when the thread has no cache.
void* Cache_Alloc(int index, bool clear, bool* pageFailed)
{
    ThreadCache& cache = t_cache;
    CacheBin& bin = cache.bins[index];
    if (!bin.head) {
        if (cache.off || !Cache_Register(cache)) return nullptr;
        bin.count = g_cachePools[index]->TakeBatch(&bin.head, kCacheBatch[index], pageFailed);
        if (!bin.head) return nullptr;
    }
    void* block = bin.head;
    bin.head = *static_cast<void**>(block);
    --bin.count;
    // Blocks given back lie scattered: the next one is fetched while this one is in use.
    if (bin.head) __builtin_prefetch(bin.head, 1);
    if (clear) std::memset(block, 0, size_t(kCacheBlockSize[index]));
    return block;
}

// Puts a pool block (already rounded to its start) in this thread's cache; false when the thread
// has no cache.
bool Cache_Free(int index, void* block)
{
    ThreadCache& cache = t_cache;
    if (cache.off || !cache.registered) return false;
    CacheBin& bin = cache.bins[index];
    *static_cast<void**>(block) = bin.head;
    bin.head = block;
    if (++bin.count > kCacheLimit[index]) Cache_Spill(bin, index, kCacheBatch[index]);
    return true;
}

// Calls f with the smallest pool whose block size is at least size (1 to 512).
template <typename F>
auto WithPool(uint64_t size, F&& f)
{
    if (size <= 8) return f(g_bucket8);
    if (size <= 16) return f(g_bucket16);
    if (size <= 32) return f(g_bucket32);
    if (size <= 64) return f(g_bucket64);
    if (size <= 128) return f(g_bucket128);
    if (size <= 256) return f(g_bucket256);
    return f(g_bucket512);
}

// The three total lines of the out-of-memory and usage reports, for the non-zero totals.
void PrintTotals(int64_t used, int64_t freeBytes, int64_t peak)
{
    if (used)
        g_pInfoConsole->Output("Total memory used = %lld (0x%08llx) bytes %.2fMB\n", (long long)used,
                        (unsigned long long)used, double(used) / 1024 / 1024);
    if (freeBytes)
        g_pInfoConsole->Output("Free memory = %lld (0x%08llx) bytes %.2fMB\n", (long long)freeBytes,
                        (unsigned long long)freeBytes, double(freeBytes) / 1024 / 1024);
    if (peak)
        g_pInfoConsole->Output("Peak memory used = %lld (0x%08llx) bytes %.2fMB\n", (long long)peak,
                        (unsigned long long)peak, double(peak) / 1024 / 1024);
}

// The out-of-memory report; runs with no manager lock held except possibly an address lock.
void ReportOutOfMemory(uint64_t size)
{
    int64_t used = 0, freeBytes = 0, peak = 0;
    Memory_GetTotals(&used, &freeBytes, &peak);
    PrintTotals(used, freeBytes, peak);
    char message[1024];
    std::snprintf(message, sizeof message, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                  (unsigned long long)size);
    ErrorHook_Report(message);
}

// Allocation without the report: answers null, and in *reportSize the size the report must name
// (a pool page's allocation when the pool could not grow).
void* AllocQuiet(uint64_t size, bool clear, uint64_t* reportSize)
{
    *reportSize = size;
    if (size == 0) return nullptr;
    if (g_poolsEnabled.load(std::memory_order_relaxed)) {
        bool pageFailed = false;
        void* p = nullptr;
        uint64_t pageSize = 0;
        if (size <= 512 || size == 16384) {
            auto take = [&](auto& pool) {
                pageSize = pool.kPageAllocation;
                void* block = Cache_Alloc(pool.CacheIndex(), clear, &pageFailed);
                if (!block && !pageFailed) block = pool.Alloc(clear, &pageFailed);
                return block;
            };
            p = size == 16384 ? take(g_bucket16384) : WithPool(size, take);
        } else {
            return Large_Alloc(size, clear);
        }
        if (!p && pageFailed) *reportSize = pageSize;
        return p;
    }
    return Large_Alloc(size, clear);
}

// The size of a live block: the pool's block size less the inner offset, the guard header's size,
// or for an aligned large block the raw size less the offset. False when the manager did not make p.
bool BlockSize(void* p, uint64_t* size)
{
    if (uintptr_t page = PageTable_Find(p)) {
        auto* owner = reinterpret_cast<CBucketBase* const*>(page)[1];
        uint64_t blockSize = uint64_t(owner->GetBlockSize());
        uintptr_t v = reinterpret_cast<uintptr_t>(p);
        *size = blockSize - (v & (blockSize - 1));
        return true;
    }
    uint32_t offset = 0;
    LargeBlockHeader* h;
    {
        SRWLockGuard guard(g_largeLock);
        h = FindLargeHeader(p, nullptr, &offset);
        if (!h) return false;
        uint64_t whole = HeaderSize(h);
        *size = whole > offset ? whole - offset : 0;
    }
    return true;
}

} // namespace

constinit CVarBoxBucket g_VarBoxBucket;
constinit CVMStackBucket g_VMStackBucket;

void* MemoryManager_Alloc(uint64_t size, const char*, int, bool clear)
{
    uint64_t reportSize = 0;
    void* p = AllocQuiet(size, clear, &reportSize);
    if (!p && size != 0) ReportOutOfMemory(reportSize);
    return p;
}

// Pool blocks skip the address lock: it could not make a free racing a resize of the same block
// correct anyway (whichever runs second frees a block that is already free), and the common free
// must stay lock-free. Large blocks and resizes keep it.
void MemoryManager_Free(void* p, bool addressLockHeld)
{
    if (!p) return;
    if (uintptr_t page = PageTable_Find(p)) {
        auto* owner = reinterpret_cast<CBucketBase* const*>(page)[1];
        int index = owner->CacheIndex();
        if (index >= 0) {
            uintptr_t block = reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kCacheBlockSize[index] - 1);
            if (Cache_Free(index, reinterpret_cast<void*>(block))) return;
        }
        owner->Free(p);
        return;
    }
    AddressGuard address(p, addressLockHeld);
    Large_Free(p);
}

void* MemoryManager_Realloc(void* p, uint64_t size, const char* file, int line)
{
    if (!p) return MemoryManager_Alloc(size, file, line, true);
    AddressGuard address(p, false);
    uint64_t oldSize = 0;
    if (!BlockSize(p, &oldSize)) {
        g_pErrorConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
        std::abort();
    }
    if (size == oldSize) return p;
    if (size == 0) {
        MemoryManager_Free(p, true);
        return nullptr;
    }
    if (void* resized = Large_Resize(p, oldSize, size)) return resized;
    void* fresh = MemoryManager_Alloc(size, file, line, true);
    if (!fresh) return nullptr;
    std::memcpy(fresh, p, size_t(size < oldSize ? size : oldSize));
    MemoryManager_Free(p, true);
    return fresh;
}

void* MemoryManager_ReallocRef(void** pp, uint64_t size, const char* file, int line)
{
    return *pp = MemoryManager_Realloc(*pp, size, file, line);
}

// The raw block is size + alignment - 1 bytes; the aligned address inside it is marked (two words
// right before it) when it is not the raw block's start, so free and resize find the raw block.
void* MemoryManager_AllocAligned(uint64_t size, int alignment, const char*, int)
{
    if (size == 0 || alignment <= 0 || (alignment & (alignment - 1)) != 0) return nullptr;
    if (size > UINT64_MAX - uint64_t(alignment)) return nullptr;
    uint64_t ignored = 0;
    void* raw = AllocQuiet(size + uint64_t(alignment) - 1, false, &ignored);
    if (!raw) return nullptr;
    uintptr_t r = reinterpret_cast<uintptr_t>(raw);
    uintptr_t aligned = (r + uintptr_t(alignment) - 1) & ~uintptr_t(alignment - 1);
    if (aligned != r) {
        // Room for the two marker words: every raw block is 8-aligned, so a gap is at least 8 bytes
        // whenever alignment exceeds 8; for smaller alignments the raw block is already aligned.
        auto* words = reinterpret_cast<uint32_t*>(aligned);
        words[-2] = kAlignMarker;
        words[-1] = uint32_t(aligned - r) | 0x80000000u;
    }
    return reinterpret_cast<void*>(aligned);
}

bool MemoryManager_IsAllocated(void* p)
{
    if (!p) return false;
    if (PageTable_Find(p)) return false;
    SRWLockGuard guard(g_largeLock);
    return FindLargeHeader(p, nullptr, nullptr) != nullptr;
}

void MemoryManager_EnablePools()
{
#ifndef KZ_PLAIN_MALLOC
    g_poolsEnabled.store(true, std::memory_order_relaxed);
#endif
}

void MemoryManager_ForcePools() { g_poolsEnabled.store(true, std::memory_order_relaxed); }

void MemoryManager_DisablePools() { g_poolsEnabled.store(false, std::memory_order_relaxed); }

bool MemoryManager_PoolsEnabled() { return g_poolsEnabled.load(std::memory_order_relaxed); }

int MemoryManager_ReportUsage(MemoryManager_UsageFn callback, void* user, bool quiet)
{
    int64_t used = 0, freeBytes = 0, peak = 0;
    Memory_GetTotals(&used, &freeBytes, &peak);
    int result = 0;
    if (callback) {
        if (used) result = callback(user, "totalUsed", uint64_t(used));
        if (freeBytes) result = callback(user, "free", uint64_t(freeBytes));
        if (peak) result = callback(user, "peakUsage", uint64_t(peak));
    }
    if (!quiet) PrintTotals(used, freeBytes, peak);
    return result;
}

uint64_t MemoryManager_GetPoolFreeBytes()
{
    return g_bucket8.FreeBytes() + g_bucket16.FreeBytes() + g_bucket32.FreeBytes() + g_bucket64.FreeBytes() +
           g_bucket128.FreeBytes() + g_bucket256.FreeBytes() + g_bucket512.FreeBytes() + g_bucket16384.FreeBytes() +
           g_VMStackBucket.FreeBytes();
}

void MemoryManager_GetLargeTotals(uint64_t* live, uint64_t* peak)
{
    uint64_t total = LargeLiveTotal();
    if (live) *live = total;
    if (peak) *peak = g_largePeak.load(std::memory_order_relaxed);
}

int64_t MemoryManager_CheckFreeLists()
{
    CBucketBase* pools[] = {&g_bucket8,   &g_bucket16,   &g_bucket32,     &g_bucket64,    &g_bucket128,
                            &g_bucket256, &g_bucket512, &g_bucket16384, &g_VarBoxBucket, &g_VMStackBucket};
    int64_t visited = 0;
    for (CBucketBase* pool : pools) visited += pool->CheckFreeList();
    return visited;
}

bool MemoryManager_GetPoolCounts(int blockSize, int32_t* inUse, int32_t* free)
{
    auto read = [&](auto& pool) {
        if (inUse) *inUse = pool.InUseCount();
        if (free) *free = pool.FreeCount();
        return true;
    };
    switch (blockSize) {
    case 8: return read(g_bucket8);
    case 16: return read(g_bucket16);
    case 32: return read(g_bucket32);
    case 64: return read(g_bucket64);
    case 128: return read(g_bucket128);
    case 256: return read(g_bucket256);
    case 512: return read(g_bucket512);
    case 16384: return read(g_bucket16384);
    case 32768: return read(g_VMStackBucket);
    default: return false;
    }
}

void MemoryManager_FailNextHeapAllocs(int count) { g_failHeapAllocs.store(count); }

void MemoryManager_FlushThreadCache() { Cache_FlushAll(t_cache); }

void MemoryManager_SetThreadCache(bool enabled)
{
    Cache_FlushAll(t_cache);
    t_cache.off = !enabled;
}

void MemoryManager_StartOfRun() {}

// ---- global operator new and delete ------------------------------------------------------------
//
// operator new never answers null: size 0 takes a 1-byte block (a unique address), and a failed
// allocation consults the new-handler like the standard one, then throws std::bad_alloc. Blocks
// are zeroed. The nothrow forms answer null instead of throwing.

namespace {

void* NewBlock(std::size_t size)
{
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = MemoryManager_Alloc(size, __FILE__, __LINE__, true)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* NewAlignedBlock(std::size_t size, std::align_val_t al)
{
    if (size == 0) size = 1;
    auto alignment = static_cast<std::size_t>(al);
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment > (std::size_t(1) << 30))
        throw std::bad_alloc();
    for (;;) {
        if (void* p = MemoryManager_AllocAligned(size, int(alignment), __FILE__, __LINE__)) {
            std::memset(p, 0, size);
            return p;
        }
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

} // namespace

void* operator new(std::size_t size) { return NewBlock(size); }
void* operator new[](std::size_t size) { return NewBlock(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return NewBlock(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return NewBlock(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t al) { return NewAlignedBlock(size, al); }
void* operator new[](std::size_t size, std::align_val_t al) { return NewAlignedBlock(size, al); }
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept
{
    try {
        return NewAlignedBlock(size, al);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept
{
    try {
        return NewAlignedBlock(size, al);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept { MemoryManager_Free(p, false); }
void operator delete[](void* p) noexcept { MemoryManager_Free(p, false); }
void operator delete(void* p, std::size_t) noexcept { MemoryManager_Free(p, false); }
void operator delete[](void* p, std::size_t) noexcept { MemoryManager_Free(p, false); }
void operator delete(void* p, const std::nothrow_t&) noexcept { MemoryManager_Free(p, false); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { MemoryManager_Free(p, false); }
void operator delete(void* p, std::align_val_t) noexcept { MemoryManager_Free(p, false); }
void operator delete[](void* p, std::align_val_t) noexcept { MemoryManager_Free(p, false); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { MemoryManager_Free(p, false); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { MemoryManager_Free(p, false); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { MemoryManager_Free(p, false); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { MemoryManager_Free(p, false); }

namespace {
struct PagePreparer {
    std::atomic<int (*)()> prepare{nullptr};
    std::atomic<bool (*)()> wanted{nullptr};
};
constexpr int kPagePreparers = 4;
PagePreparer g_pagePreparers[kPagePreparers];
} // namespace

void MemoryManager_AddPagePreparer(int (*prepare)(), bool (*wanted)())
{
    for (PagePreparer& p : g_pagePreparers) {
        if (p.prepare.load(std::memory_order_acquire) == prepare) return;
        if (!p.prepare.load(std::memory_order_acquire)) {
            // The check comes first: a reader that sees the preparer also sees its check.
            p.wanted.store(wanted, std::memory_order_release);
            p.prepare.store(prepare, std::memory_order_release);
            return;
        }
    }
}

int MemoryManager_PreparePage()
{
    for (PagePreparer& p : g_pagePreparers)
        if (auto prepare = p.prepare.load(std::memory_order_acquire); prepare && prepare()) return 1;
    if (!g_poolsEnabled.load(std::memory_order_relaxed)) return 0;
    for (CBucketBase* pool : g_cachePools)
        if (pool->PrepareAhead()) return 1;
    return 0;
}

bool MemoryManager_PagesWanted()
{
    for (PagePreparer& p : g_pagePreparers)
        if (p.prepare.load(std::memory_order_acquire) && p.wanted.load(std::memory_order_acquire)()) return true;
    for (CBucketBase* pool : g_cachePools)
        if (pool->PagesWanted()) return true;
    return false;
}
