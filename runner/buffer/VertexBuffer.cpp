/*
 * Keeps vertex buffers in an index-addressed table and carries their bytes from filling to
 * drawing. Filling happens either element by element, where VertexBuffer_Begin sets the layout and
 * VertexBuffer_WriteElement completes one vertex at a time, or in bulk from an IBuffer.
 * VertexBuffer_Submit then copies the bytes into the vertex builder's batches, or draws the device
 * copy that VertexBuffer_Freeze made in exchange for the memory block. The table is mirrored in
 * two globals, which must be republished whenever its storage changes.
 */
#include "runner/buffer/VertexBuffer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/buffer/BufferServices.h"
#include "runner/buffer/IBuffer.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/run/RunModules.h"

namespace {

std::vector<VertexBuffer*> g_table;

// Resizing or clearing g_table can move its storage, which would leave g_VertexBuffers dangling,
// so both paths call this afterwards. Changing a single slot needs no call.
void Publish() {
  g_VertexBuffers = g_table.data();
  g_VertexBufferCount = uint32_t(g_table.size());
}

// The data block comes from calloc or realloc and goes back through free, while the record and its
// device object come from new. The caller must clear the table slot itself.
void FreeRecord(VertexBuffer* v) {
  if (!v) return;
  if (v->gpu) {
    v->gpu->Release();
    delete v->gpu;
  }
  free(v->data);
  delete v;
}

// Vertex buffers as the buffer built-ins read them.
bool ServiceGet(int32_t index, BufferVertexSource* out) {
  const VertexBuffer* v = VertexBuffer_Get(index);
  if (!v) return false;
  out->frozen = v->frozen;
  out->vertexCount = v->vertexCount > 0 ? uint32_t(v->vertexCount) : 0;
  out->format = v->format == kNoVertexFormat ? 0 : v->format;
  out->bytes = v->data;
  // Only whole vertices that lie in the block are offered.
  const uint32_t stride = out->format ? VertexFormat_GetStride(out->format) : 0;
  // A count that claims more than the written bytes is cut down: 6 vertices of stride 24 need 144
  // bytes, so with 100 used only 4 are offered. Without a format the stride is 0 and the count
  // passes unchanged.
  if (stride && uint64_t(out->vertexCount) * stride > v->used) out->vertexCount = v->used / stride;
  return true;
}
uint32_t ServiceVertexSize(uint32_t format) { return VertexFormat_GetStride(format); }

}  // namespace

VertexBuffer** g_VertexBuffers = nullptr;
uint32_t g_VertexBufferCount = 0;

// ---- table -----------------------------------------------------------------------------------

int32_t VertexBuffer_Create(uint32_t capacity) {
  // The lowest empty slot is taken, so the index of a deleted buffer can be handed out again. When
  // none is empty the table doubles from 32, and slot already points at the first new entry.
  size_t slot = 0;
  while (slot < g_table.size() && g_table[slot]) ++slot;
  if (slot == g_table.size()) {
    g_table.resize(g_table.empty() ? 32 : g_table.size() * 2, nullptr);
    Publish();
  }
  auto* v = new VertexBuffer;
  if (capacity) {
    v->data = static_cast<uint8_t*>(calloc(capacity, 1));
    // The slot is filled only after this check, so a failed allocation leaves no half-made buffer
    // in the table.
    if (!v->data) {
      delete v;
      return -1;
    }
  }
  v->capacity = capacity;
  g_table[slot] = v;
  return int32_t(slot);
}

void VertexBuffer_Delete(int32_t index) {
  VertexBuffer* v = VertexBuffer_Get(index);
  if (!v) return;
  FreeRecord(v);
  g_table[size_t(index)] = nullptr;
}

void VertexBuffer_FreeAll() {
  for (VertexBuffer*& v : g_table) {
    FreeRecord(v);
    v = nullptr;
  }
  g_table.clear();
  g_table.shrink_to_fit();
  Publish();
}

int32_t VertexBuffer_Stats(int32_t* highest, int32_t* length) {
  int32_t live = 0;
  *highest = -1;
  for (size_t i = 0; i < g_table.size(); ++i)
    if (g_table[i]) {
      ++live;
      *highest = int32_t(i);
    }
  *length = int32_t(g_table.size());
  return live;
}

// Releases device resources but keeps the GPUVertexBuffer objects and the frozen flags. FreeRecord
// later calls Release on the same objects again.
void VertexBuffer_ReleaseAllGPU() {
  for (VertexBuffer* v : g_table)
    if (v && v->gpu) v->gpu->Release();
}

// ---- writing ---------------------------------------------------------------------------------

void VertexBuffer_Begin(VertexBuffer* v, uint32_t format) {
  const VertexFormat* f = VertexFormat_Find(format);
  // Clearing the mask drops a half-written vertex from an earlier fill. The block and its capacity
  // are kept for reuse; an unknown format gives stride 0, and every element write is then refused.
  v->writtenMask = 0;
  v->writing = format;
  v->used = 0;
  v->vertexCount = 0;
  v->elementCounter = 0;
  v->elementsPerVertex = f ? int32_t(f->elements.size()) : 0;
  v->stride = f ? f->stride : 0;
}

bool VertexBuffer_Reserve(VertexBuffer* v, uint64_t needed, uint32_t step) {
  if (needed <= v->capacity) return true;
  // Growth is half the capacity plus one stride or step, whichever is larger, so repeated writes
  // seldom reallocate. With capacity 100, stride and step 24 and 120 needed, the block becomes 174
  // bytes.
  uint64_t grown = uint64_t(v->capacity) + (v->stride > step ? v->stride : step) + v->capacity / 2;
  if (grown < needed) grown = needed;
  if (grown > UINT32_MAX) grown = UINT32_MAX;
  // After the cap to 32 bits the request may still not fit; refusing here leaves the old block
  // intact, as a failed realloc does.
  if (grown < needed) return false;
  void* p = realloc(v->data, size_t(grown));
  if (!p) return false;
  v->data = static_cast<uint8_t*>(p);
  memset(v->data + v->capacity, 0, size_t(grown - v->capacity));
  v->capacity = uint32_t(grown);
  return true;
}

// Sets the exact capacity, shrinking as well as growing, and zeroes only added bytes. Used size
// and vertex count are left to the caller.
bool VertexBuffer_Resize(VertexBuffer* v, uint64_t bytes) {
  if (bytes > UINT32_MAX) return false;
  if (bytes == v->capacity) return true;
  if (bytes == 0) {
    free(v->data);
    v->data = nullptr;
    v->capacity = 0;
    return true;
  }
  void* p = realloc(v->data, size_t(bytes));
  if (!p) return false;
  v->data = static_cast<uint8_t*>(p);
  if (bytes > v->capacity) memset(v->data + v->capacity, 0, size_t(bytes - v->capacity));
  v->capacity = uint32_t(bytes);
  return true;
}

// The element is found by usage and type (usage writers) or as the first unwritten element of the
// type (float and ubyte4 writers); lower elements left unwritten by a usage writer are only
// warned about.
const char* VertexBuffer_WriteElement(VertexBuffer* v, const VertexElementWrite& w, const void* bytes) {
  const VertexFormat* f = VertexFormat_Find(v->writing);
  if (!f) return "VERTEX BUILDER: vertex format invalid\n\n";
  // Room for a whole vertex is reserved before its first element, so the remaining elements need
  // no check. The block may move here, so no pointer into it may be kept across writes.
  if (v->writtenMask == 0 && !VertexBuffer_Reserve(v, uint64_t(v->used) + f->stride, f->stride))
    return "VERTEX BUILDER: could not grow the vertex buffer";
  const VertexElement* e = nullptr;
  bool sawWritten = false;
  for (const VertexElement& c : f->elements) {
    // A usage of 0 matches any usage. With two elements of the same type, the first write takes
    // the earlier one and the second write skips it and takes the next.
    if (c.type != w.type || (w.usage && c.usage != w.usage)) continue;
    if (v->writtenMask & c.bit) {
      sawWritten = true;
      continue;
    }
    e = &c;
    break;
  }
  if (!e)
    return sawWritten ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                      : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n";
  v->writtenMask |= e->bit;
  if (w.usage) {
    // Selects the elements below this one that are still unwritten. With elements 1 and 4 written
    // out of mask 7, (4 - 1) & ~5 leaves 2, hence one warning.
    const uint32_t missing = (e->bit - 1) & ~v->writtenMask & f->fullMask;
    for (uint32_t b = missing; b; b &= b - 1)
      Graphics_DebugPrintf(
          "warning - %s - vertex buffer is being filled out of order, should be filled in same order as format "
          "declaration\n",
          w.name);
  }
  memcpy(v->data + v->used + e->offset, bytes, w.bytes);
  // Used size and vertex count advance only here, so an incomplete vertex is never counted.
  if (v->writtenMask == f->fullMask) {
    v->writtenMask = 0;
    ++v->vertexCount;
    v->used += f->stride;
  }
  return nullptr;
}

// A buffer whose device buffer cannot be made stays frozen without device data and draws nothing.
int VertexBuffer_Freeze(VertexBuffer* v) {
  auto* gpu = new GPUVertexBuffer;
  const uint32_t count = v->vertexCount > 0 ? uint32_t(v->vertexCount) : 0;
  if (gpu->Create(v->format, count, 0)) {
    gpu->Update(v->data, v->used);
    v->gpu = gpu;
  } else {
    delete gpu;
  }
  // The flag is set and the memory block freed even when creation failed. Format, used size and
  // vertex count stay, because VertexBuffer_Submit still limits its range by them.
  v->frozen = true;
  free(v->data);
  v->data = nullptr;
  v->capacity = 0;
  return 0;
}

// ---- drawing ---------------------------------------------------------------------------------

EVertexSubmit VertexBuffer_Submit(VertexBuffer* v, int type, GPUTexture* texture, int64_t first, int64_t count) {
  int64_t n = count < 0 ? v->vertexCount : count;
  if (n > v->vertexCount - first) n = v->vertexCount - first;
  if (n <= 0) return VS_OK;
  const VertexFormat* f = VertexFormat_Find(v->format);
  if (!f || f->stride == 0) return VS_FORMAT_INVALID;
  const uint32_t stride = f->stride;
  if (v->frozen) {
    if (!v->gpu || !v->gpu->buffer) return VS_OK;
    VertexBuilder_SubmitBuffer(type, uint32_t(n), uint32_t(first * stride), v->format, texture, v->gpu);
    return VS_OK;
  }
  if (!Graphics_GetCurrentShader() && (f->usageMask & ((1u << VU_POSITION) | (1u << VU_COLOUR))) !=
                                          ((1u << VU_POSITION) | (1u << VU_COLOUR)))
    return VS_FORMAT_UNSUPPORTED;
  // Never read past the written bytes, whatever the vertex count says.
  if (uint64_t(first + n) * stride > v->used) n = int64_t(v->used / stride) - first;
  if (n <= 0) return VS_OK;
  const uint8_t* src = v->data + size_t(first) * stride;
  const uint64_t bytes = uint64_t(n) * stride;
  if (bytes < VertexBuilder_GetMaxBatchBytes() && n < int64_t(VertexBuilder_GetMaxVertices())) {
    if (void* dst = VertexBuilder_Alloc(type, texture, v->format, uint32_t(n))) memcpy(dst, src, size_t(bytes));
    return VS_OK;
  }
  // Vertices per independent group for the types that can be split across batches. Any other type
  // must fit in one batch or is refused.
  const int group = type == 1 ? 1 : type == 2 ? 2 : type == 4 ? 3 : 0;
  if (!group) {
    Graphics_DebugPrintf("vertex_submit()::size exceeds maximum allowable size\n");
    return VS_TOO_LARGE;
  }
  uint32_t chunk = VertexBuilder_GetMaxBatchBytes() / stride;
  if (chunk > VertexBuilder_GetMaxVertices()) chunk = VertexBuilder_GetMaxVertices();
  // Rounding down keeps each group within one batch: a limit of 1000 bytes at stride 24 gives 41
  // vertices, cut to 39 for groups of 3.
  chunk -= chunk % uint32_t(group);
  if (chunk == 0) return VS_TOO_LARGE;
  while (n > 0) {
    const uint32_t k = n > int64_t(chunk) ? chunk : uint32_t(n);
    void* dst = VertexBuilder_Alloc(type, texture, v->format, k);
    if (!dst) break;
    memcpy(dst, src, size_t(k) * stride);
    src += size_t(k) * stride;
    n -= k;
  }
  return VS_OK;
}

// ---- fills -----------------------------------------------------------------------------------

void VertexBuffer_FillFromBuffer(VertexBuffer* v, const IBuffer* b, uint32_t format, int32_t offset, int64_t count) {
  const VertexFormat* f = VertexFormat_Find(format);
  const uint32_t stride = f ? f->stride : 0;
  uint64_t bytes;
  if (offset == 0 && count < 0) {
    bytes = uint64_t(b->UsedSize() > 0 ? b->UsedSize() : 0);
    // All used bytes are copied, but only whole vertices count: 100 bytes at stride 24 give 4
    // vertices and a used size of 100.
    count = stride ? int64_t(bytes / stride) : 0;
    if (!VertexBuffer_Resize(v, bytes)) return;
    if (bytes) memcpy(v->data, b->Data(), size_t(bytes));
  } else {
    bytes = uint64_t(stride) * uint64_t(count < 0 ? 0 : count);
    if (!VertexBuffer_Resize(v, bytes)) return;
    if (bytes) {
      // A resize to the same capacity keeps old contents, so the block is cleared first; whatever
      // the copy does not reach then reads as zero.
      memset(v->data, 0, size_t(bytes));
      Buffer_CopyMemoryWrapped(v->data, int32_t(bytes), b->Data(), b->Size(), offset, int32_t(bytes), 0, false,
                               b->Type() == eBuffer_Wrap);
    }
  }
  v->writtenMask = 0;
  v->writing = kNoVertexFormat;
  v->format = format;
  v->used = uint32_t(bytes);
  v->vertexCount = int32_t(count);
  v->elementCounter = 0;
  v->elementsPerVertex = f ? int32_t(f->elements.size()) : 0;
  v->stride = 0;
}

// Ends a copy made directly into the block. Used size and vertex count are only raised, so
// overwriting the start of a longer buffer does not shorten it.
void VertexBuffer_CloseAfterCopy(VertexBuffer* v, uint64_t end, uint32_t stride, int32_t elements) {
  if (end > v->used) v->used = uint32_t(end);
  if (stride && int64_t(end / stride) > v->vertexCount) v->vertexCount = int32_t(end / stride);
  v->writtenMask = 0;
  v->writing = kNoVertexFormat;
  v->elementCounter = 0;
  v->stride = 0;
  v->elementsPerVertex = elements;
}

void VertexBuffer_InstallServices() {
  BufferVertexServices s;
  s.get = ServiceGet;
  s.vertexSize = ServiceVertexSize;
  Buffer_SetVertexServices(&s);
  Run_ModuleHooks().vertexBuffersFree = VertexBuffer_FreeAll;
  // Services and the free hook are simply overwritten on a repeated call, but device hooks are
  // added, so the static flag keeps them to one registration.
  static bool deviceHooks = false;
  if (!deviceHooks) {
    deviceHooks = true;
    Graphics_AddDeviceHooks({VertexBuffer_ReleaseAllGPU, nullptr});
  }
}
