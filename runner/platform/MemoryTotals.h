// Process memory totals for the out-of-memory report, the usage report and the debugger.
#pragma once
#include <cstdint>

// used: bytes the manager holds from the process heap minus the free amount; free: bytes in free
// pool blocks plus the free variable boxes; peak: the larger of the stored peak and used (the
// stored peak is raised to it). Must not be called while a pool or the large-block lock is held.
void Memory_GetTotals(int64_t* used, int64_t* free, int64_t* peak);

// The variable-box pool reports its free bytes through this (it keeps a free list of its own).
using Memory_FreeBytesFn = int64_t (*)();
void Memory_SetVarPoolFreeBytes(Memory_FreeBytesFn fn);
