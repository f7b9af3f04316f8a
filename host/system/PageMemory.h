// Committing fresh memory ahead of use: asks the system to back a range with pages in one call
// instead of one fault per 4 KiB page as the range is first written.
#pragma once
#include <cstddef>

// Backs the whole pages inside [p, p + size) with memory now (their contents are unchanged).
// A no-op where the system cannot; the pages are then faulted in when first written.
void PageMemory_Commit(void* p, size_t size);
