// The pool of emptied array holders (collector internals: the array allocator, the collector's
// thread and its merge).
//
// A holder the sweep frees keeps its record and a small element block for its next life: the
// thread empties it once the merge has released the values freed with it (the batch after the one
// that freed it, as the holder's deletion did), and the merge puts it on the pool. A new array then
// costs a pop instead of three blocks taken from the memory manager and three given back later.
// Off in a plain-malloc build, so sanitizers see every holder's lifetime.
#pragma once
#include "runner/gc/PointerStack.h"
#include <cstdint>

class GCArrayThing;

// Main thread: a registered holder with an empty record (length 0, no owner, count 0): from the
// pool, else new.
GCArrayThing* HolderPool_Take();
// The collector's thread (or the main thread while the thread has no batch): a parked holder whose
// elements the merge has released. Emptied onto `returned` when the pool has room and its element
// block is small, else deleted.
void HolderPool_Return(GCArrayThing* holder, PointerStack<GCArrayThing>& returned);
// Main thread, while the thread has no batch: the returned holders join the pool, on top in order
// (when `returned` keeps room below its holders for the pool's, those are copied there and the two
// swap storage, as the object pools do: the pool does not grow into fresh memory here).
void HolderPool_TakeOver(PointerStack<GCArrayThing>& returned);
// Deletes every pooled holder (shutdown, after the thread has stopped).
void HolderPool_Free();
int32_t HolderPool_Count();
// Holders the pool's storage has room for past those it holds.
int32_t HolderPool_Room();
