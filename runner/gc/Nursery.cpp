#include "runner/gc/Nursery.h"
#include "runner/platform/MemoryManager.h"
#include <cstddef>
#include "runner/platform/Mutex.h"

namespace {
// Overflow blocks begin with a link to the next block; the room after it starts on the next 16-byte
// boundary.
constexpr uintptr_t kAlign = 16;
constexpr int32_t kLinkBytes = 16;

struct NurseryState {
    char* mainRaw = nullptr;   // block as returned by the memory manager
    char* mainBlock = nullptr; // 16-byte aligned start inside mainRaw
    int32_t mainSize = 0;
    int32_t capacity = 0;
    char* bump = nullptr;
    int32_t remaining = 0;
    char* last = nullptr;
    char* overflow = nullptr;
    int32_t overflowBlocks = 0;
};
NurseryState g_nursery;
// The "NurseryMutex": any thread may allocate; the reset runs on the main thread between frames.
// Made on first use and never destroyed (allocations may happen during exit).
Mutex& NurseryMutex()
{
    static Mutex* m = new Mutex("NurseryMutex");
    return *m;
}

struct NurseryLock {
    NurseryLock() { NurseryMutex().Lock(); }
    ~NurseryLock() { NurseryMutex().Unlock(); }
};

char* AlignUp(char* p) { return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + kAlign - 1) & ~(kAlign - 1)); }
} // namespace

// Bumps n bytes out of the current block; when the block cannot hold them (after aligning the
// start), the capacity grows by half (or to 1.5 x n) and a fresh overflow block of that room is
// chained. The capacity only grows, so after a few frames most allocations are bumps in the main block.
void* Nursery_Alloc(int32_t n)
{
    if (n < 0) return nullptr;
    NurseryLock lock;
    NurseryState& s = g_nursery;
    char* start = s.bump ? AlignUp(s.bump) : nullptr;
    int32_t pad = start ? int32_t(start - s.bump) : 0;
    if (!start || s.remaining - pad < n) {
        int64_t cap = int64_t(s.capacity) * 3 / 2;
        if (cap < n) cap = int64_t(n) * 3 / 2;
        if (cap < n) cap = n;
        if (cap > INT32_MAX - kLinkBytes) return nullptr;
        s.capacity = int32_t(cap);
        // The memory manager's small blocks may be only 8-byte aligned: align the room by hand.
        char* block = static_cast<char*>(KZ_CALLOC(uint64_t(s.capacity) + kLinkBytes + kAlign - 1));
        if (!block) return nullptr;
        *reinterpret_cast<char**>(block) = s.overflow;
        s.overflow = block;
        s.overflowBlocks++;
        start = AlignUp(block + sizeof(char*));
        pad = 0;
        s.bump = start;
        s.remaining = s.capacity;
    }
    s.remaining -= pad + n;
    s.bump = start + n;
    s.last = start;
    return start;
}

// Gives the bytes back at once when p is the most recent allocation; anything else waits for the
// next reset.
void Nursery_Free(void* p)
{
    NurseryLock lock;
    NurseryState& s = g_nursery;
    if (!p || p != s.last) return;
    s.remaining += int32_t(s.bump - s.last);
    s.bump = s.last;
    s.last = nullptr;
}

// Frees every overflow block and resizes the main block to the capacity reached, so the next
// frame bumps from one block.
void Nursery_Reset()
{
    NurseryLock lock;
    NurseryState& s = g_nursery;
    while (s.overflow) {
        char* next = *reinterpret_cast<char**>(s.overflow);
        KZ_FREE(s.overflow);
        s.overflow = next;
    }
    s.overflowBlocks = 0;
    if (s.capacity != s.mainSize) {
        KZ_FREE(s.mainRaw);
        s.mainRaw = static_cast<char*>(KZ_ALLOC(uint64_t(s.capacity) + kAlign));
        s.mainBlock = s.mainRaw ? AlignUp(s.mainRaw) : nullptr;
        s.mainSize = s.mainRaw ? s.capacity : 0;
    }
    s.bump = s.mainBlock;
    s.remaining = s.mainSize;
    s.last = nullptr;
}

void Nursery_Release()
{
    NurseryLock lock;
    NurseryState& s = g_nursery;
    while (s.overflow) {
        char* next = *reinterpret_cast<char**>(s.overflow);
        KZ_FREE(s.overflow);
        s.overflow = next;
    }
    KZ_FREE(s.mainRaw);
    s = NurseryState();
}

NurseryStats Nursery_GetStats()
{
    NurseryLock lock;
    return {g_nursery.capacity, g_nursery.mainSize, g_nursery.remaining, g_nursery.overflowBlocks};
}

int32_t Nursery_Capacity() { return Nursery_GetStats().capacity; }
int32_t Nursery_Remaining() { return Nursery_GetStats().remaining; }
