// Shared memory that a child process can inherit: an anonymous memory file (memfd) whose
// descriptor survives exec, mapped shared, so parent and child see the same bytes. The handle is
// the descriptor number.
#pragma once
#include <cstddef>
#include <cstdint>

// Creates a memory file of `size` bytes (zero-filled) whose descriptor is inherited by child
// processes, and maps it for reading and writing. Null on failure, with errno in *error and
// *mapFailed telling whether the memory was made but could not be mapped; *handle is the
// descriptor (-1 on failure).
void* SharedMemory_Create(size_t size, int64_t* handle, uint32_t* error, bool* mapFailed);
// Maps `size` bytes of an inherited handle for reading and writing. Null (errno in *error) when the
// handle is not an open memory object at least `size` bytes long.
void* SharedMemory_Map(int64_t handle, size_t size, uint32_t* error);
