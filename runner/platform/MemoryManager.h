// The runner's memory manager: size-class pools for small blocks, guarded large blocks for the
// rest. Every allocation of the runtime (and the global operator new) goes through here.
#pragma once
#include <cstddef>
#include <cstdint>

void* MemoryManager_Alloc(uint64_t size, const char* file, int line, bool clear);
void  MemoryManager_Free(void* p, bool addressLockHeld = false);
void* MemoryManager_Realloc(void* p, uint64_t size, const char* file, int line);
void* MemoryManager_ReallocRef(void** pp, uint64_t size, const char* file, int line);
void* MemoryManager_AllocAligned(uint64_t size, int alignment, const char* file, int line);
bool  MemoryManager_IsAllocated(void* p);
void  MemoryManager_EnablePools();

// Call-site helpers: the site is passed but not stored.
#define KZ_ALLOC(size) MemoryManager_Alloc((size), __FILE__, __LINE__, false)
#define KZ_CALLOC(size) MemoryManager_Alloc((size), __FILE__, __LINE__, true)
#define KZ_REALLOC(p, size) MemoryManager_Realloc((p), (size), __FILE__, __LINE__)
#define KZ_FREE(p) MemoryManager_Free((p), false)
