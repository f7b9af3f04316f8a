// Instance memory: every CInstance lives in a chunk of a shared page. Chunks are handed out in
// address order from the newest page, and a freed chunk goes on a free list that the next instance
// takes first. Instances made one after another (a room's start, a burst of spawns) therefore sit
// one after another in memory, in the order of the room's instance list, and a walk over them
// streams through memory instead of taking a cache miss per instance.
//
// The collector deletes instances on its own thread, so the free list is behind a lock. Pages are
// kept while any instance lives; when the last one goes, every page but the first is given back.
// In an address-sanitizer build a free chunk is poisoned, so a use after free is still reported.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "host/system/PageMemory.h"
#include "runner/instance/Instance.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"

#if defined(__SANITIZE_ADDRESS__)
#define KZ_SLAB_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KZ_SLAB_ASAN 1
#endif
#endif
#ifdef KZ_SLAB_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define SLAB_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define SLAB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define SLAB_POISON(p, n) ((void)(p), (void)(n))
#define SLAB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
// A slab page is a private mapping, which the leak checker does not scan: an instance's own blocks
// (its collider, its variable block) would look leaked while the instance lives. Under address
// sanitizer each page is a root region of the checker from its mapping to its unmapping (the two
// calls name the same region, as the checker requires).
char* MapSlabPage(size_t size)
{
    auto* page = static_cast<char*>(PageMemory_MapHuge(size));
#ifdef KZ_SLAB_ASAN
    if (page) __lsan_register_root_region(page, size);
#endif
    return page;
}

void UnmapSlabPage(char* page, size_t size)
{
#ifdef KZ_SLAB_ASAN
    __lsan_unregister_root_region(page, size);
#endif
    PageMemory_Unmap(page, size);
}

// The chunks' place in a page and the instance's in its chunk (Instance.h) put the update's walk
// line at the start of a pair of cache lines and the line of the own-list link and the block's first
// boxes at its end.
constexpr std::size_t kChunkAlign = kInstanceChunkAlign;
constexpr std::size_t kChunkOffset = kInstanceChunkOffset;
static_assert(kChunkOffset % alignof(CInstance) == 0 && kChunkOffset >= sizeof(void*), "the free link fits before it");
constexpr std::size_t kChunkSize = kInstanceChunkBytes;
static_assert(kChunkSize % kChunkAlign == 0 && kChunkOffset + sizeof(CInstance) <= kChunkSize, "the instance fits its chunk");
// The lines of the field order (Instance.h): the line from the base object's slot array to the
// block's bookkeeping, the update's walk line, then the line that starts with the own-list link and
// the creation stamp and goes on with the variable block's first boxes, each whole and starting a
// line, the last two a pair. offsetof on a class with virtual functions is conditionally
// supported; GCC and Clang give the layout they use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr std::size_t kHotLine = offsetof(CInstance, slots);
// Where the first chunk starts in a page: the walk line (the hot line's next) then starts a pair in
// every chunk, as the chunk's size is a whole number of pairs.
constexpr std::size_t kPageLead = (kChunkAlign - (kChunkOffset + kHotLine + 64) % kChunkAlign) % kChunkAlign;
static_assert((kPageLead + kChunkOffset + kHotLine + 64) % kChunkAlign == 0, "the walk line starts a pair");
static_assert(offsetof(CInstance, object_index) < offsetof(CInstance, object), "the object number fills the base's tail");
static_assert(offsetof(CInstance, objectKind) > kHotLine && offsetof(CInstance, inlinePresent) + 8 <= kHotLine + 64,
              "the kind and the block's bookkeeping share one line");
static_assert(offsetof(CInstance, next) == kHotLine + 64 && offsetof(CInstance, gravity) + 4 <= kHotLine + 128,
              "the walks' fields are the next line");
static_assert(offsetof(CInstance, ownNext) == kHotLine + 128 && offsetof(CInstance, createdStamp) == kHotLine + 136 &&
                  offsetof(CInstance, ownBlock) == kHotLine + 144,
              "the own-list link, the stamp and the variable block follow, three boxes of it on their line");
#pragma GCC diagnostic pop
// A page is one huge page of the system (PageMemory.h): a walk over tens of thousands of instances
// then needs a few address-translation entries, not one per 4 KiB of instances.
constexpr std::size_t kPageSize = kPageMemoryHugeBytes;
constexpr int32_t kChunksPerPage = int32_t((kPageSize - kPageLead) / kChunkSize);

// Pages made ahead by the collector's helper thread, already backed by memory, at most this many:
// a burst of instances (a room's start, a saved game's load) then links pages instead of waiting
// for the system to clear fresh memory, which costs more than making the instances. Eight pages
// (16 MiB, about 21,000 instances) cover the whole of a load of a 10,000-instance room made while
// the instances it replaces still wait for the collector; so many are kept only once the slab
// holds twice that (ReadyTarget).
constexpr int32_t kReadyPagesMax = 8;

struct Slab {
    std::mutex lock;
    void* freeList = nullptr;     // next link in a free chunk's first word
    char** pages = nullptr;
    int32_t pageCount = 0, pageCapacity = 0;
    int32_t bumpUsed = kChunksPerPage;  // chunks handed out of the newest page
    // The newest page's untouched chunks are still zero as the system gave them (not a page
    // reused from its start when the last instance went).
    bool bumpZero = false;
    int64_t live = 0;
    char* ready[kReadyPagesMax] = {};
    int32_t readyCount = 0;
    // A page was taken since the ready pages were last complete; read by the helper thread
    // without the lock.
    std::atomic<bool> wanted{false};
};

// Never destroyed: instances may be deleted during static destruction.
Slab& TheSlab();

// How many pages are kept ready: one per two pages in use, from one to the most.
int32_t ReadyTarget(const Slab& s) { return s.pageCount / 2 < 1 ? 1 : (s.pageCount / 2 > kReadyPagesMax ? kReadyPagesMax : s.pageCount / 2); }

bool PagesWanted() { return TheSlab().wanted.load(std::memory_order_relaxed); }

// The helper thread's part: one page made and backed by memory, off the allocating thread.
int PreparePage()
{
    Slab& s = TheSlab();
    if (!s.wanted.load(std::memory_order_relaxed)) return 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.readyCount >= ReadyTarget(s)) {
            s.wanted.store(false, std::memory_order_relaxed);
            return 0;
        }
    }
    auto* page = MapSlabPage(kPageSize);
    if (!page) {
        s.wanted.store(false, std::memory_order_relaxed);
        return 0;
    }
    PageMemory_Commit(page, kPageSize);
    SLAB_POISON(page, kPageSize);
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.readyCount < ReadyTarget(s)) {
        s.ready[s.readyCount++] = page;
        if (s.readyCount >= ReadyTarget(s)) s.wanted.store(false, std::memory_order_relaxed);
        return 1;
    }
    SLAB_UNPOISON(page, kPageSize);
    UnmapSlabPage(page, kPageSize);
    return 0;
}

Slab& TheSlab()
{
    static Slab* slab = [] {
        auto* made = new (MemoryManager_Alloc(sizeof(Slab), __FILE__, __LINE__, true)) Slab();
        MemoryManager_AddPagePreparer(PreparePage, PagesWanted);
        return made;
    }();
    return *slab;
}

bool AddPage(Slab& s)
{
    if (s.pageCount == s.pageCapacity) {
        int32_t cap = s.pageCapacity ? s.pageCapacity * 2 : 16;
        auto** grown = static_cast<char**>(MemoryManager_Alloc(sizeof(char*) * size_t(cap), __FILE__, __LINE__, false));
        if (!grown) return false;
        for (int32_t k = 0; k < s.pageCount; ++k) grown[k] = s.pages[k];
        MemoryManager_Free(s.pages);
        s.pages = grown;
        s.pageCapacity = cap;
    }
    char* page = s.readyCount > 0 ? s.ready[--s.readyCount] : nullptr;
    if (!page) {
        page = MapSlabPage(kPageSize);
        if (!page) return false;
        SLAB_POISON(page, kPageSize);
    }
    s.pages[s.pageCount++] = page;
    s.bumpUsed = 0;
    s.bumpZero = true;
    // The helper makes the next one while this page fills.
    s.wanted.store(true, std::memory_order_relaxed);
    return true;
}

}  // namespace

void* CInstance::operator new(std::size_t size)
{
    if (size != sizeof(CInstance)) return ::operator new(size);
    Slab& s = TheSlab();
    std::unique_lock<std::mutex> guard(s.lock);
    void* p = s.freeList;
    bool zero = false, pageTaken = false;
    if (p) {
        SLAB_UNPOISON(p, kChunkSize);
        s.freeList = *static_cast<void**>(p);
        // Free chunks lie wherever the collector freed them, so the walk down the list has no order
        // the hardware could follow: the next chunk's lines (its link first) are fetched for
        // writing now, while this instance is built, and the next allocation finds them in cache.
        if (char* next = static_cast<char*>(s.freeList)) {
            for (std::size_t line = 0; line < kChunkSize; line += 64) __builtin_prefetch(next + line, 1, 3);
        }
    } else {
        if (s.bumpUsed == kChunksPerPage) {
            if (!AddPage(s)) throw std::bad_alloc();
            pageTaken = true;
        }
        p = s.pages[s.pageCount - 1] + kPageLead + kChunkSize * size_t(s.bumpUsed++);
        zero = s.bumpZero;
        SLAB_UNPOISON(p, kChunkSize);
    }
    ++s.live;
    // Zeroed, as every block of the global operator new is (a chunk never used is zero already:
    // clearing it again would only fault its memory in here).
    if (!zero) std::memset(p, 0, kChunkSize);
    guard.unlock();
    if (pageTaken) GC_WakeThreadForPages();
    return static_cast<char*>(p) + kChunkOffset;
}

void CInstance::operator delete(void* p, std::size_t size)
{
    if (!p) return;
    if (size != sizeof(CInstance)) {
        ::operator delete(p);
        return;
    }
    p = static_cast<char*>(p) - kChunkOffset;
    Slab& s = TheSlab();
    std::lock_guard<std::mutex> guard(s.lock);
    if (--s.live == 0 && s.pageCount > 1) {
        // The last instance is gone (a game's end, a room without instances): keep one page for
        // the next instances and give the rest back.
        for (int32_t k = 1; k < s.pageCount; ++k) {
            SLAB_UNPOISON(s.pages[k], kPageSize);
            UnmapSlabPage(s.pages[k], kPageSize);
        }
        s.pageCount = 1;
        s.freeList = nullptr;
        s.bumpUsed = 0;
        s.bumpZero = false;
        SLAB_POISON(s.pages[0], kPageSize);
        return;
    }
    if (s.live == 0) {
        // Start again at the front of the one page, in address order.
        s.freeList = nullptr;
        s.bumpUsed = 0;
        s.bumpZero = false;
        SLAB_POISON(s.pages[0], kPageSize);
        return;
    }
    *static_cast<void**>(p) = s.freeList;
    s.freeList = p;
    SLAB_POISON(p, kChunkSize);
}
