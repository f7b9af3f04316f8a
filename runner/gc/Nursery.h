// Frame-lifetime scratch memory. Built-ins return texts and temporary values from here without an
// owner that frees them; the main loop takes everything back with Nursery_Reset once per iteration.
// Every allocation starts on a 16-byte boundary, because script values are built in it.
#pragma once
#include <cstdint>

void* Nursery_Alloc(int32_t n);
void  Nursery_Free(void* p);
void  Nursery_Reset();
// Gives every block back: the nursery is as in a fresh process (capacity 0, no main block).
void  Nursery_Release();

// Introspection for tests and the debugger's memory figures.
struct NurseryStats {
    int32_t capacity;      // size the main block is given at the next reset
    int32_t mainSize;      // current main block size
    int32_t remaining;     // bytes left in the current block
    int32_t overflowBlocks;
};
NurseryStats Nursery_GetStats();

// Shorthands of the figures above.
int32_t Nursery_Capacity();
int32_t Nursery_Remaining();
