// Instance memory: every CInstance lives in a chunk of a shared page. Chunks are handed out in
// address order from the newest page, and a freed chunk goes on a free list that the next instance
// takes first. Instances made one after another (a room's start, a burst of spawns) therefore sit
// one after another in memory, in the order of the room's instance list, and a walk over them
// streams through memory instead of taking a cache miss per instance.
//
// The collector deletes instances on its own thread, so the free list is behind a lock. Pages are
// kept while any instance lives; when the last one goes, every page but the first is given back.
// In an address-sanitizer build a free chunk is poisoned, so a use after free is still reported.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "runner/instance/Instance.h"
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
#define SLAB_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define SLAB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define SLAB_POISON(p, n) ((void)(p), (void)(n))
#define SLAB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// A chunk's 128-byte alignment and the instance's place in it (Instance.h) give the lines a step
// reads two pairs of cache lines.
constexpr std::size_t kChunkAlign = kInstanceChunkAlign;
constexpr std::size_t kChunkOffset = kInstanceChunkOffset;
static_assert(kChunkOffset % alignof(CInstance) == 0 && kChunkOffset >= sizeof(void*), "the free link fits before it");
constexpr std::size_t kChunkSize = kInstanceChunkBytes;
constexpr int32_t kChunksPerPage = 128;
constexpr std::size_t kPageSize = kChunkSize * kChunksPerPage;

struct Slab {
    std::mutex lock;
    void* freeList = nullptr;     // next link in a free chunk's first word
    char** pages = nullptr;
    int32_t pageCount = 0, pageCapacity = 0;
    int32_t bumpUsed = kChunksPerPage;  // chunks handed out of the newest page
    int64_t live = 0;
};

// Never destroyed: instances may be deleted during static destruction.
Slab& TheSlab()
{
    static Slab* slab = new (MemoryManager_Alloc(sizeof(Slab), __FILE__, __LINE__, true)) Slab();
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
    auto* page = static_cast<char*>(MemoryManager_AllocAligned(kPageSize, int(kChunkAlign), __FILE__, __LINE__));
    if (!page) return false;
    SLAB_POISON(page, kPageSize);
    s.pages[s.pageCount++] = page;
    s.bumpUsed = 0;
    return true;
}

}  // namespace

void* CInstance::operator new(std::size_t size)
{
    if (size != sizeof(CInstance)) return ::operator new(size);
    Slab& s = TheSlab();
    std::lock_guard<std::mutex> guard(s.lock);
    void* p = s.freeList;
    if (p) {
        SLAB_UNPOISON(p, kChunkSize);
        s.freeList = *static_cast<void**>(p);
    } else {
        if (s.bumpUsed == kChunksPerPage && !AddPage(s)) throw std::bad_alloc();
        p = s.pages[s.pageCount - 1] + kChunkSize * size_t(s.bumpUsed++);
        SLAB_UNPOISON(p, kChunkSize);
    }
    ++s.live;
    // Zeroed, as every block of the global operator new is.
    std::memset(p, 0, kChunkSize);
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
            MemoryManager_Free(s.pages[k]);
        }
        s.pageCount = 1;
        s.freeList = nullptr;
        s.bumpUsed = 0;
        SLAB_POISON(s.pages[0], kPageSize);
        return;
    }
    if (s.live == 0) {
        // Start again at the front of the one page, in address order.
        s.freeList = nullptr;
        s.bumpUsed = 0;
        SLAB_POISON(s.pages[0], kPageSize);
        return;
    }
    *static_cast<void**>(p) = s.freeList;
    s.freeList = p;
    SLAB_POISON(p, kChunkSize);
}
