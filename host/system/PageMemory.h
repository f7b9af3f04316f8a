// Committing fresh memory ahead of use: a helper thread backs a range with pages before the thread
// that will use it gets there, so that thread does not fault each 4 KiB page in as it first writes.
#pragma once
#include <cstddef>

// Backs the whole pages inside [p, p + size) with memory now (their contents are unchanged); p to
// p + size must be writable memory of the caller's. Takes no lock of the whole address space for
// longer than a single page fault would.
void PageMemory_Commit(void* p, size_t size);

// A block of `size` fresh zeroed bytes (a multiple of kPageMemoryHugeBytes) whose start is aligned to
// kPageMemoryHugeBytes, mapped on its own and advised for huge pages, so that a walk over it takes
// one address-translation entry per 2 MiB instead of one per 4 KiB. Null when the system refuses.
constexpr size_t kPageMemoryHugeBytes = size_t(2) << 20;
void* PageMemory_MapHuge(size_t size);
// Gives back a block of PageMemory_MapHuge or PageMemory_Reserve (the same size).
void PageMemory_Unmap(void* p, size_t size);

// Address space for a table that grows in place: `size` zero bytes that take memory only as they
// are first written, so growing the table within it needs neither a copy nor clearing. Null when
// the system refuses, and in leak-checking builds (whose checker does not look into such blocks
// for pointers): the caller then keeps its table in the heap.
void* PageMemory_Reserve(size_t size);
