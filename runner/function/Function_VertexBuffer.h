// The vertex-buffer built-ins: create, begin, write elements, end, freeze, submit and delete script
// vertex buffers, and fill them from byte buffers or from each other. The logic lives in
// runner/buffer/VertexBuffer.h; these wrappers check counts, handles and arguments.
//
// The element writers, the submits and vertex_freeze have checked and unchecked (release-mode)
// routines; VertexBuffer_SetReleaseMode swaps them in the built-in registry. The unchecked ones do
// no argument checks and report nothing but fail safely: a bad handle, a buffer never begun or
// frozen, a format that no longer exists and a frozen buffer submitted as a fan write and draw
// nothing.
#pragma once
#include "runner/function/FunctionTable.h"

// Registers the 26 vertex-buffer built-ins in their fixed order, from vertex_create_buffer to
// vertex_update_buffer_from_vertex (after the buffer built-ins), with the checked routines, and
// installs the vertex-buffer services of the buffer built-ins.
void VertexBuffer_RegisterBuiltins();
// true: the unchecked writers, submits and freeze; false: the checked ones.
void VertexBuffer_SetReleaseMode(bool release);

KZ_BUILTIN(F_VertexCreateBuffer);
KZ_BUILTIN(F_VertexCreateBufferExt);
KZ_BUILTIN(F_VertexDeleteBuffer);
KZ_BUILTIN(F_VertexBegin);
KZ_BUILTIN(F_VertexEnd);
KZ_BUILTIN(F_VertexGetNumber);
KZ_BUILTIN(F_VertexGetBufferSize);
KZ_BUILTIN(F_VertexCreateBufferFromBuffer);
KZ_BUILTIN(F_VertexCreateBufferFromBufferExt);
KZ_BUILTIN(F_VertexUpdateBufferFromBuffer);
KZ_BUILTIN(F_VertexUpdateBufferFromVertex);
