#include "runner/platform/MemoryTotals.h"
#include "runner/platform/MemoryManager.h"
#include <atomic>

namespace {
std::atomic<Memory_FreeBytesFn> g_varPoolFreeBytes{nullptr};
std::atomic<int64_t> g_storedPeak{0};
}

void Memory_SetVarPoolFreeBytes(Memory_FreeBytesFn fn) { g_varPoolFreeBytes.store(fn); }

// The heap figure is what the manager itself holds from the process heap (live large blocks,
// which include every pool page): the manager is the program's allocator, so this measures the
// same thing as walking the heap, without depending on the C library's internals. The pool counts
// are read first, each under its own lock, and the large totals afterwards, so no pool lock is
// ever taken while the large-block lock is held.
void Memory_GetTotals(int64_t* used, int64_t* free, int64_t* peak)
{
    int64_t freeBytes = int64_t(MemoryManager_GetPoolFreeBytes());
    if (Memory_FreeBytesFn fn = g_varPoolFreeBytes.load()) freeBytes += fn();
    uint64_t live = 0, largePeak = 0;
    MemoryManager_GetLargeTotals(&live, &largePeak);
    int64_t inUse = int64_t(live) - freeBytes;
    if (inUse < 0) inUse = 0;
    int64_t stored = g_storedPeak.load();
    while (stored < inUse && !g_storedPeak.compare_exchange_weak(stored, inUse)) {}
    if (used) *used = inUse;
    if (free) *free = freeBytes;
    if (peak) *peak = stored > inUse ? stored : inUse;
}
