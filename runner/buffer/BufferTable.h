// Buffer handles: one process-wide table of IBuffer pointers. Scripts and the runner name a buffer
// by its index in the table; scripts hold it as a reference value tagged 0x8000001 ("buffer").
//
// The table starts empty; the first allocation makes it 32 slots long and every later growth
// doubles it. Indices are reused lowest first; references carry no generation. Allocation and
// deletion take the lock "Buffer_Alloc" (buffers are also made and freed off the main thread);
// lookups take no lock and run on the thread that owns the buffer.
#pragma once
#include <cstdint>

class IBuffer;
class Mutex;
struct RValue;

constexpr int64_t kRefTagBuffer = 0x8000001;

// The first free slot (or the first slot of a new growth), marked taken; -1 when memory runs out.
int32_t Buffer_AllocIndex();
// Places a buffer in a slot from Buffer_AllocIndex.
void Buffer_SetSlot(int32_t index, IBuffer* buffer);
// A new buffer of type 0, 1, 2 or 4 (standard) or 3 (fast) in a new slot: its index. Any other type
// reports "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast,
// buffer_vbuffer" before a slot is taken, and answers -1.
int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment);
// A buffer over given bytes: type 3 copies them into a new fast buffer (seek at the end; the caller
// keeps its bytes); other types take the block as it is (owned and freed on delete when
// `freeOnDelete`; the block must come from the memory manager), seek 0. Used size = size.
int32_t Buffer_CreateFromMemory(void* bytes, int32_t size, bool freeOnDelete, int32_t type, int32_t alignment);
// Adds an existing buffer to the table (the table owns it from then on): its index, -1 when no
// slot can be had (the buffer is then deleted).
int32_t Buffer_Adopt(IBuffer* buffer);
// The buffer in a slot, or null for an index outside the table or a free slot. No lock.
IBuffer* Buffer_Get(int32_t index);
// Deletes the buffer in a slot (if any) and frees the slot, under "Buffer_Alloc".
void Buffer_Delete(int32_t index);
// Deletes every buffer and frees every slot (game end, game change).
void Buffer_FreeAll();
// Buffer_FreeAll, then the table itself: the next allocation starts a new table of 32 (shutdown,
// so that another run in the same process starts as a fresh one).
void Buffer_FreeTable();
// Typed write by index (compiled game code calls it directly): the result of Write; an index
// without a buffer reports "Illegal Buffer Index %d" and answers -1.
int Buffer_Write(int32_t index, int type, const RValue* value);
// WriteRaw with type 1 by index; the same report for a missing buffer.
int Buffer_WriteRawByIndex(int32_t index, const void* bytes, int32_t length);
// Number of live buffers; the highest live index (-1 for none) and the table length.
int32_t Buffer_CountLive(int32_t* highestIndex, int32_t* tableLength);
// The table length (the limit of index arguments).
int32_t Buffer_TableLength();

// The slot lock, and the frame lock "g_pBufferMutex" (the main loop's, held around each frame;
// services that touch buffers from other threads take it).
Mutex& Buffer_AllocMutex();
Mutex& Buffer_FrameMutex();

// The reference value of a buffer index (index -1 is the failure result of the loaders).
void Buffer_SetRef(RValue* out, int32_t index);
