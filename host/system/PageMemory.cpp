#include "host/system/PageMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

// One write per page, each a locked add of zero (the contents stay as they are, whoever else may
// be reading them). The fault each write takes holds only the lock of the mapping it falls in, so a
// helper thread committing pages never holds up another thread that grows the heap or maps memory.
// The one-call populate advice would: it holds the lock of the whole address space while it clears
// every page, and a helper preempted inside it on a busy host stalls the allocating thread's next
// brk or mmap for as long as it stays off the processor (milliseconds).
void PageMemory_Commit(void* p, size_t size)
{
    static const uintptr_t pageSize = [] {
        long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? uintptr_t(n) : uintptr_t(4096);
    }();
    uintptr_t first = (reinterpret_cast<uintptr_t>(p) + pageSize - 1) & ~(pageSize - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(p) + size) & ~(pageSize - 1);
    for (uintptr_t page = first; page < end; page += pageSize)
        __atomic_fetch_add(reinterpret_cast<unsigned char*>(page), 0, __ATOMIC_RELAXED);
}

void* PageMemory_MapHuge(size_t size)
{
    if (size == 0 || size % kPageMemoryHugeBytes != 0) return nullptr;
    // Mapped with one huge page of slack, the slack before and after the aligned block given back.
    void* raw = mmap(nullptr, size + kPageMemoryHugeBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kPageMemoryHugeBytes - 1) & ~uintptr_t(kPageMemoryHugeBytes - 1);
    const uintptr_t end = start + size + kPageMemoryHugeBytes;
    if (aligned > start) munmap(raw, aligned - start);
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
#ifdef MADV_HUGEPAGE
    // Without the advice (or without huge pages) the block is still good, in small pages.
    (void)madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

// Under address sanitizer the reservation is refused (the caller falls back to the heap): the leak
// checker does not scan private mappings, so every pointer kept only in one would make the blocks
// it points to look leaked. GCC names the sanitizer by __SANITIZE_ADDRESS__, clang (the fuzz
// build) only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KZ_PAGE_MEMORY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KZ_PAGE_MEMORY_ASAN 1
#endif
#endif

void* PageMemory_Reserve(size_t size)
{
#if defined(KZ_PAGE_MEMORY_ASAN)
    (void)size;
    return nullptr;
#else
    if (size == 0) return nullptr;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
#endif
}

void PageMemory_Unmap(void* p, size_t size)
{
    if (p) munmap(p, size);
}
