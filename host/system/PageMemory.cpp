#include "host/system/PageMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void PageMemory_Commit(void* p, size_t size)
{
    static const uintptr_t pageSize = [] {
        long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? uintptr_t(n) : uintptr_t(4096);
    }();
    uintptr_t first = (reinterpret_cast<uintptr_t>(p) + pageSize - 1) & ~(pageSize - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(p) + size) & ~(pageSize - 1);
    // Older kernels refuse the advice (EINVAL): the writes that follow fault the pages in instead.
    if (end > first) (void)madvise(reinterpret_cast<void*>(first), size_t(end - first), MADV_POPULATE_WRITE);
}
