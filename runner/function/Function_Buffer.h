// The buffer built-ins (buffer_create ... buffer_decompress): the script-facing argument checks and
// error texts over the buffer table and the buffer class. The asynchronous buffer files
// (buffer_save_async, buffer_load_async, buffer_async_group_*) keep their rows and report that
// they are not implemented yet until their module lands.
#pragma once

// Registers the 45 buffer built-ins in their table order; makes the frame lock "g_pBufferMutex"
// and the slot lock "Buffer_Alloc".
void Function_Buffer_Register();
