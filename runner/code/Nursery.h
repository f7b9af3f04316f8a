// The nursery: scratch memory that lives until the end of the current frame, so that built-ins can
// return texts and temporary values without an owner that frees them. Everything it gave out is
// taken back at once by Nursery_Reset at the start of the next main-loop iteration. Thread-safe.
#pragma once
#include <cstdint>

// n bytes valid until the next reset (not cleared).
void* Nursery_Alloc(int32_t n);
// Gives the memory back at once when it is the most recent allocation; otherwise nothing.
void Nursery_Free(void* p);
// Takes back everything; once per main-loop iteration.
void Nursery_Reset();

// For tests: the current capacity and the bytes left in the current block.
int32_t Nursery_Capacity();
int32_t Nursery_Remaining();
