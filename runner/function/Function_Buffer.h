// The buffer built-ins (buffer_create ... buffer_decompress): the script-facing argument checks and
// error texts over the buffer table and the buffer class, and the asynchronous buffer files
// (buffer_save_async, buffer_load_async, buffer_async_group_*) over runner/buffer/BufferAsync.h.
#pragma once

#include "runner/function/FunctionTable.h"

// Registers the 45 buffer built-ins in their table order; makes the frame lock "g_pBufferMutex"
// and the slot lock "Buffer_Alloc"; tells the zip module when a buffer group is open.
void Buffer_RegisterBuiltins();

// The asynchronous buffer files (Function_BufferAsync.cpp).
KZ_BUILTIN(F_buffer_save_async);
KZ_BUILTIN(F_buffer_load_async);
KZ_BUILTIN(F_buffer_async_group_begin);
KZ_BUILTIN(F_buffer_async_group_end);
KZ_BUILTIN(F_buffer_async_group_option);
