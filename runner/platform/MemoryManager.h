// The runner's memory manager: size-class pools for small blocks, guarded large blocks for the
// rest. Every allocation of the runtime (and the global operator new) goes through here.
//
// Requests of 1 to 512 bytes (rounded up to 8, 16, 32 ... 512) and of exactly 16384 bytes come
// from pools once `MemoryManager_EnablePools` has run; every other request, and every request
// before that, is a large block: process heap memory behind a 32-byte header that carries two
// guard words. All functions may be called from any thread.
//
// In a build with KZ_PLAIN_MALLOC the pools stay off (every block is a large block straight from
// malloc), so address sanitizer sees each object's lifetime; `MemoryManager_ForcePools` turns them
// on anyway for the tests of the pools themselves.
#pragma once
#include <cstddef>
#include <cstdint>

// size bytes, zeroed when clear; null for size 0 and when memory runs out (after the
// out-of-memory report). file and line name the call site; they are not stored.
void* MemoryManager_Alloc(uint64_t size, const char* file, int line, bool clear);
// Gives a block back; null is ignored. addressLockHeld is only for the manager's own resize.
void  MemoryManager_Free(void* p, bool addressLockHeld = false);
// Resizes: null p allocates a cleared block; size 0 frees and answers null; an equal size answers
// p; otherwise a new cleared block receives the old contents and p is freed. When the new block
// cannot be had, null is answered and p stays valid.
void* MemoryManager_Realloc(void* p, uint64_t size, const char* file, int line);
// *pp = MemoryManager_Realloc(*pp, ...); answers the new pointer.
void* MemoryManager_ReallocRef(void** pp, uint64_t size, const char* file, int line);
// A block whose address is a multiple of alignment (a power of two); not cleared; null for size 0
// or a bad alignment. Freed and resized like any other block.
void* MemoryManager_AllocAligned(uint64_t size, int alignment, const char* file, int line);
// True for a large block, or an aligned block made from one; false for null, pool blocks and
// memory the manager did not make (for example text inside loaded game data).
bool  MemoryManager_IsAllocated(void* p);
// Lets requests of pool sizes use the pools from now on (a no-op in a plain-malloc build).
void  MemoryManager_EnablePools();
// Turns the pools on even in a plain-malloc build, or off again (tests of the pools only; blocks
// made either way are freed correctly afterwards).
void  MemoryManager_ForcePools();
void  MemoryManager_DisablePools();
bool  MemoryManager_PoolsEnabled();

// Usage report: the callback gets "totalUsed", "free" and "peakUsage" for each non-zero total, in
// that order; unless quiet the totals are printed on the info console. Answers the last callback's
// result (0 when none ran).
using MemoryManager_UsageFn = int (*)(void* user, const char* key, uint64_t bytes);
int   MemoryManager_ReportUsage(MemoryManager_UsageFn callback, void* user, bool quiet);
// Bytes held in free blocks of the pools (8 to 512, 16384, and the 32768-byte stack pool);
// blocks waiting in the threads' caches are not counted.
uint64_t MemoryManager_GetPoolFreeBytes();
// Bytes in live large blocks (pool pages included) and the peak of that figure.
void  MemoryManager_GetLargeTotals(uint64_t* live, uint64_t* peak);
// Checks every pool's free list (stops the process when one is corrupt); answers the number of
// free blocks visited.
int64_t MemoryManager_CheckFreeLists();
// The in-use and free block counts of the pool of blockSize (8 to 512, 16384 or the 32768-byte
// stack pool); false when no pool has that block size.
bool  MemoryManager_GetPoolCounts(int blockSize, int32_t* inUse, int32_t* free);
// Each thread keeps a few free blocks of every pool size for itself; they count as in use in the
// pool counts. Flush gives the calling thread's blocks back; SetThreadCache(false) also makes the
// calling thread use the pools directly from now on (true turns its cache back on).
void  MemoryManager_FlushThreadCache();
void  MemoryManager_SetThreadCache(bool enabled);
// Failure injection for tests: the next count requests to the process heap fail.
void  MemoryManager_FailNextHeapAllocs(int count);
// For a helper thread (the collector's): makes one page ahead of need for a pool that took a page
// since its ready pages (four at most) were last complete, so the threads that allocate link ready
// pages instead of waiting for fresh memory from the system. Answers 1 when a page was made, 0
// when no pool wants one.
int   MemoryManager_PreparePage();
// True when some pool wants pages made ahead (a cheap check).
bool  MemoryManager_PagesWanted();
// Other allocators with memory of their own (the instance slab) take part in the same preparation:
// `prepare` makes one unit ahead and answers 1 when it did, `wanted` is the cheap check. Up to four;
// registering the same pair again does nothing.
void  MemoryManager_AddPagePreparer(int (*prepare)(), bool (*wanted)());
// Called when the first room starts; nothing to do.
void  MemoryManager_StartOfRun();

// Call-site helpers: the site is passed but not stored.
#define KZ_ALLOC(size) MemoryManager_Alloc((size), __FILE__, __LINE__, false)
#define KZ_CALLOC(size) MemoryManager_Alloc((size), __FILE__, __LINE__, true)
#define KZ_REALLOC(p, size) MemoryManager_Realloc((p), (size), __FILE__, __LINE__)
#define KZ_FREE(p) MemoryManager_Free((p), false)
