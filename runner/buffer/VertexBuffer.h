// Script vertex buffers: CPU blocks of vertices written element by element in a script vertex
// format, drawn through the vertex batcher, or frozen into a device buffer and drawn from it
// directly. They can also be filled from byte buffers and from each other.
//
// Invariants:
// - used <= capacity; a frozen buffer has no CPU block (data null) and is never written again;
// - a buffer is open for writing exactly when `writing` is a format id (vertex_begin .. vertex_end);
//   `format` is the format of the data, kNoVertexFormat until the first vertex_end or fill;
// - sizes are 32-bit; every size computation is made in 64 bits and what does not fit is refused.
//
// Handles are slots of one table: a new buffer takes the first free slot, the table grows to 32
// and then doubles. Main thread only.
#pragma once
#include <cstdint>
#include <cstring>

class IBuffer;
struct GPUTexture;
struct GPUVertexBuffer;

constexpr uint32_t kNoVertexFormat = 0xFFFFFFFFu;
constexpr int64_t kRefTagVertexBuffer = 0x8000002;

struct VertexBuffer {
  uint8_t* data = nullptr;
  uint32_t capacity = 0;
  uint32_t used = 0;
  int32_t elementCounter = 0;   // elements of the current vertex, unchecked writers
  int32_t elementsPerVertex = 0;
  uint32_t writtenMask = 0;     // elements of the current vertex, checked writers
  int32_t vertexCount = 0;
  bool frozen = false;
  uint32_t writing = kNoVertexFormat;  // format being written
  uint32_t format = kNoVertexFormat;   // format of the data
  uint32_t stride = 0;                 // of the format being written (0 when none)
  GPUVertexBuffer* gpu = nullptr;
};

// ---- table ----

// A new buffer of `capacity` bytes: its index, or -1 when memory runs out.
int32_t VertexBuffer_Create(uint32_t capacity);
// The table, read directly by the writers (one bounds test per element).
extern VertexBuffer** g_VertexBuffers;
extern uint32_t g_VertexBufferCount;
inline VertexBuffer* VertexBuffer_Get(int32_t index) {
  return uint32_t(index) < g_VertexBufferCount ? g_VertexBuffers[index] : nullptr;
}
void VertexBuffer_Delete(int32_t index);
void VertexBuffer_FreeAll();
// Live buffers; *highest the highest live index (-1 none) and *length the table length.
int32_t VertexBuffer_Stats(int32_t* highest, int32_t* length);
// Releases every frozen buffer's device buffer (graphics shutdown and device loss).
void VertexBuffer_ReleaseAllGPU();

// ---- writing ----

// vertex_begin's work once the buffer and format are checked.
void VertexBuffer_Begin(VertexBuffer* v, uint32_t format);
// Element kinds of the writers: a usage (0 for the float and ubyte4 writers, which take the first
// element of the type not yet written) and an element type.
struct VertexElementWrite {
  uint32_t usage;
  uint32_t type;
  uint32_t bytes;
  const char* name;  // the writer's name, for the out-of-order warning
};
// The checked write of one element into an open, unfrozen buffer: null when written, else the text
// to raise ("VERTEX BUILDER: ...").
const char* VertexBuffer_WriteElement(VertexBuffer* v, const VertexElementWrite& w, const void* bytes);
// The unchecked write: the bytes appended at the end, whatever the format says. A buffer that is
// not open, frozen or cannot grow takes nothing.
inline void VertexBuffer_AppendElement(VertexBuffer* v, const void* bytes, uint32_t size);
// Capacity for at least `needed` bytes, growing by max(stride, step) + capacity / 2 (false when the
// block cannot grow).
bool VertexBuffer_Reserve(VertexBuffer* v, uint64_t needed, uint32_t step);
// The block resized to exactly `bytes` bytes (new bytes zeroed); false when it cannot be.
bool VertexBuffer_Resize(VertexBuffer* v, uint64_t bytes);

// Moves the data into a device buffer and frees the CPU block; returns 0.
int VertexBuffer_Freeze(VertexBuffer* v);

// ---- drawing ----

enum EVertexSubmit { VS_OK, VS_FORMAT_INVALID, VS_FORMAT_UNSUPPORTED, VS_TOO_LARGE };
// Draws `count` vertices (negative: all) from `first`, cut to the vertex count; a frozen buffer
// straight from its device buffer, others through the batcher in chunks it can take. The caller
// has checked the buffer, the type and the first vertex.
EVertexSubmit VertexBuffer_Submit(VertexBuffer* v, int type, GPUTexture* texture, int64_t first, int64_t count);

// ---- fills from byte buffers and other vertex buffers ----

// Fills from a byte buffer: with offset 0 and a negative count, all its used bytes; otherwise count
// vertices from the offset (a wrap buffer read round its end, other buffers clamped). The caller
// has checked that stride x count fits.
void VertexBuffer_FillFromBuffer(VertexBuffer* v, const IBuffer* b, uint32_t format, int32_t offset, int64_t count);
// After a raw copy ending at `end`: used and vertex count raised to cover it, writing closed.
void VertexBuffer_CloseAfterCopy(VertexBuffer* v, uint64_t end, uint32_t stride, int32_t elements);

// Installs the services the buffer built-ins read vertex buffers through, the shutdown step and
// the device-release step (once per process; harmless again).
void VertexBuffer_InstallServices();

// ---- inline bodies ----

inline void VertexBuffer_AppendElement(VertexBuffer* v, const void* bytes, uint32_t size) {
  if (v->writing == kNoVertexFormat || v->frozen) return;
  // Every element first makes room for a whole vertex after the data written so far (or for the
  // element itself, when a script writes one larger than the vertex).
  const uint32_t room = v->stride > size ? v->stride : size;
  if (v->capacity - v->used < room && !VertexBuffer_Reserve(v, uint64_t(v->used) + room, size)) return;
  memcpy(v->data + v->used, bytes, size);
  v->used += size;
  if (++v->elementCounter >= v->elementsPerVertex) {
    ++v->vertexCount;
    v->elementCounter = 0;
  }
}
