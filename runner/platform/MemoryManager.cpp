// Bootstrap allocator over the C heap; replaced by the pooled manager.
#include "runner/platform/MemoryManager.h"
#include <cstdlib>
#include <cstring>

namespace {
struct Header { uint64_t size; uint64_t pad; };
}

void* MemoryManager_Alloc(uint64_t size, const char*, int, bool clear)
{
    if (size == 0) return nullptr;
    auto* h = static_cast<Header*>(clear ? std::calloc(1, size + sizeof(Header)) : std::malloc(size + sizeof(Header)));
    if (!h) return nullptr;
    h->size = size;
    return h + 1;
}
void MemoryManager_Free(void* p, bool) { if (p) std::free(static_cast<Header*>(p) - 1); }
void* MemoryManager_Realloc(void* p, uint64_t size, const char* f, int l)
{
    if (!p) return MemoryManager_Alloc(size, f, l, true);
    if (size == 0) { MemoryManager_Free(p); return nullptr; }
    uint64_t old = (static_cast<Header*>(p) - 1)->size;
    void* n = MemoryManager_Alloc(size, f, l, true);
    if (!n) return nullptr;
    std::memcpy(n, p, old < size ? old : size);
    MemoryManager_Free(p);
    return n;
}
void* MemoryManager_ReallocRef(void** pp, uint64_t size, const char* f, int l) { return *pp = MemoryManager_Realloc(*pp, size, f, l); }
void* MemoryManager_AllocAligned(uint64_t size, int alignment, const char*, int)
{
    if (size == 0) return nullptr;
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
bool MemoryManager_IsAllocated(void*) { return false; }
void MemoryManager_EnablePools() {}
