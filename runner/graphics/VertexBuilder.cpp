#include "runner/graphics/VertexBuilder.h"

#include <cstdlib>
#include <cstring>

#include "runner/graphics/BuiltinPipelines.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/StateManager.h"
#include "runner/graphics/VertexFormat.h"

namespace {

// The open batch's type is a caller's primitive type, or kQuadBatch: a triangle list of quads that
// Quad_AddCorners staged as their four corners (top-left, top-right, bottom-right, bottom-left);
// count and capacity then count staged vertices, four a quad.
constexpr int kQuadBatch = 100;

struct Batcher {
  int type = -1;
  GPUTexture* texture = nullptr;
  uint32_t format = 0;
  uint32_t stride = 0;
  uint32_t count = 0;
  uint32_t lastAlloc = 0;
  bool mustFlush = false;
  uint8_t* staging = nullptr;
  size_t stagingSize = 0;
  uint32_t capacity = 0;  // staging size / stride
  GPUVertexBuffer* ringHead = nullptr;
  GPUVertexBuffer* ringTail = nullptr;
  GPUVertexBuffer* current = nullptr;
  uint64_t ringBytes = 0;  // the sizes of the ring's buffers
  VertexBuilderStats stats;
  IUserShaderPipeline* shader = nullptr;
};
Batcher g_vb;

// The ring's size past which it reuses buffers within a frame (see ChooseRingBuffer): about a
// hundred buffers of the minimum size, several times what a full frame of sprites takes.
constexpr uint64_t kMostRingBytes = uint64_t(64) << 20;

EGpuTopology Topology(int type) {
  switch (type) {
    case PR_LINELIST: return EGpuTopology::LineList;
    case PR_LINESTRIP: return EGpuTopology::LineStrip;
    case PR_TRIANGLELIST:
    case PR_TRIANGLEFAN: return EGpuTopology::TriangleList;
    case PR_TRIANGLESTRIP: return EGpuTopology::TriangleStrip;
    default: return EGpuTopology::PointList;
  }
}

size_t NextPow2(size_t n) {
  size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

uint32_t ResolveStride(uint32_t format) {
  if (format & kVertexFormatCustomBit) {
    VertexFormat* f = VertexFormat_Find(format);
    if (!f) {
      Graphics_DebugPrintf("Invalid vertex format: 0x%x\n", format);
      return 1;
    }
    return f->stride ? f->stride : 1;
  }
  return format ? format : 1;
}

// Picks where the batch goes: append to the current ring buffer, else the first buffer (walking
// once round from the one after the current) that is big enough and not used this frame, else a
// new one of at least the minimum size.
GPUVertexBuffer* ChooseRingBuffer(uint32_t bytes, uint32_t stride) {
  Batcher& b = g_vb;
  if (GPUVertexBuffer* c = b.current) {
    c->writeOffset = (c->writeOffset + stride - 1) / stride * stride;
    if (uint64_t(c->writeOffset) + bytes <= c->size) return c;
    uint32_t walked = 0;
    GPUVertexBuffer* n = c;
    for (uint32_t i = 0; i < b.stats.ringBuffers; ++i) {
      n = n->next ? n->next : b.ringHead;
      ++walked;
      if (n->size >= bytes && (n->lastFrame == UINT64_MAX || n->lastFrame < b.stats.frame)) {
        if (walked > b.stats.maxRingSearch) b.stats.maxRingSearch = walked;
        n->writeOffset = 0;
        b.current = n;
        return n;
      }
    }
    if (walked > b.stats.maxRingSearch) b.stats.maxRingSearch = walked;
    // Every vertex of a frame would otherwise stay in a buffer of its own to the frame's end: a
    // map of millions of tiles drawn without culling held gigabytes. Past the bound the ring stops
    // growing and takes the next big enough buffer again, even one of this frame: the discard map
    // gives it fresh storage, and the draws already made keep what they were given.
    if (b.ringBytes >= kMostRingBytes) {
      for (uint32_t i = 0; i < b.stats.ringBuffers; ++i) {
        n = n->next ? n->next : b.ringHead;
        if (n->size >= bytes) {
          n->writeOffset = 0;
          b.current = n;
          return n;
        }
      }
    }
  }
  auto* nb = new GPUVertexBuffer;
  uint32_t size = bytes > VertexBuilder_GetMaxBatchBytes() ? bytes : VertexBuilder_GetMaxBatchBytes();
  size = size / stride * stride;
  if (!nb->Create(stride, size / stride, 2)) {
    delete nb;
    return nullptr;
  }
  if (b.ringTail)
    b.ringTail->next = nb;
  else
    b.ringHead = nb;
  b.ringTail = nb;
  ++b.stats.ringBuffers;
  b.ringBytes += nb->size;
  b.current = nb;
  return nb;
}

// Grows the staging block to the next power of two at or above the bytes needed.
bool Reserve(size_t needed) {
  Batcher& b = g_vb;
  if (needed <= b.stagingSize) return true;
  const size_t size = NextPow2(needed);
  void* p = realloc(b.staging, size);
  if (!p) return false;
  b.staging = static_cast<uint8_t*>(p);
  b.stagingSize = size;
  return true;
}

// Flushes and opens a batch of the type for n vertices; when the old batch ran out of room the
// staging block grows so that the longer batch fits next time.
bool OpenBatch(int type, GPUTexture* texture, uint32_t format, uint32_t n) {
  Batcher& b = g_vb;
  const uint32_t oldCount = b.count, oldCapacity = b.capacity;
  VertexBuilder_Flush();
  b.type = type;
  b.texture = texture;
  b.format = format;
  b.stride = ResolveStride(format);
  b.mustFlush = type == PR_LINESTRIP || type == PR_TRIANGLESTRIP || type == PR_TRIANGLEFAN;
  size_t needed = size_t(n) * b.stride;
  if (oldCount + n > oldCapacity && oldCount + n <= VertexBuilder_GetMaxVertices())
    needed = size_t(oldCount + n) * b.stride;
  if (!Reserve(needed)) return false;
  b.capacity = uint32_t(b.stagingSize / b.stride);
  return true;
}

// Turns a staged quad batch into the plain triangle list it stands for (six vertices a quad, in
// place, from the last quad back so that no corner is overwritten before it is copied).
void UnpackQuads() {
  Batcher& b = g_vb;
  const size_t s = b.stride;
  const uint32_t quads = b.count / 4;
  for (uint32_t q = quads; q-- > 0;) {
    const uint8_t* c = b.staging + size_t(q) * 4 * s;
    uint8_t* d = b.staging + size_t(q) * 6 * s;
    memmove(d + 5 * s, c, s);
    memmove(d + 4 * s, c + 3 * s, s);
    memmove(d + 3 * s, c + 2 * s, s);
    memmove(d + 2 * s, c + 2 * s, s);
    memmove(d + s, c + s, s);
    memmove(d, c, s);
  }
  b.type = PR_TRIANGLELIST;
  b.count = quads * 6;
}

// Copies a triangle list made of quads as four vertices a quad (top-left, top-right, bottom-right,
// bottom-left) for the device's indexed quad draw: a group of six vertices is such a quad when its
// fourth vertex repeats the third and its sixth the first, byte for byte, which is how every
// textured quad is written (top-left, top-right, bottom-right, bottom-right, bottom-left, top-left).
// The indexed draw then makes exactly the same two triangles. False at the first group that is not
// a quad (the caller copies the list as it is instead).
template <size_t kStride>
bool PackQuadsOf(uint8_t* dst, const uint8_t* src, uint32_t quads, size_t stride) {
  const size_t s = kStride ? kStride : stride;
  for (uint32_t q = 0; q < quads; ++q, src += 6 * s, dst += 4 * s) {
    if (memcmp(src + 2 * s, src + 3 * s, s) != 0 || memcmp(src, src + 5 * s, s) != 0) return false;
    memcpy(dst, src, 3 * s);
    memcpy(dst + 3 * s, src + 4 * s, s);
  }
  return true;
}

bool PackQuads(uint8_t* dst, const uint8_t* src, uint32_t quads, uint32_t stride) {
  return stride == 24 ? PackQuadsOf<24>(dst, src, quads, 24) : PackQuadsOf<0>(dst, src, quads, stride);
}

// Binds the pipeline for the format and the vertex buffer at the offset; false (reported) when no
// input layout can be had.
bool BindPipeline(int type, uint32_t byteOffset, uint32_t format, IGpuBuffer* buffer) {
  IGpuContext* ctx = GR_D3D_Context;
  IGpuInputLayout* layout = nullptr;
  const bool builtin = g_vb.shader == nullptr;
  if (!builtin) {
    layout = g_vb.shader->Bind(ctx, format);
    StateManager_MarkDirty(SM_DIRTY_CONSTANT_BUFFERS);
  } else {
    BuiltinPipeline p =
        BuiltinPipelines_Select(format, StateManager_GetLightingEnable(), !StateManager_GetPixelFinishEnable());
    layout = p.layout;
    if (layout) {
      ctx->SetVertexShader(p.vs);
      ctx->SetPixelShader(p.ps);
    }
  }
  if (!layout) {
    Graphics_DebugPrintf("Draw failed due to invalid input layout\n");
    return false;
  }
  ctx->SetVertexBuffer(buffer, ResolveStride(format), byteOffset);
  ctx->SetTopology(Topology(type));
  ctx->SetInputLayout(layout);
  StateManager_Apply(builtin);
  return true;
}

// A user shader without a base-texture sampler (stage -1) binds no batch texture at all.
void BindBaseTexture(GPUTexture* texture) {
  const int stage = g_vb.shader ? g_vb.shader->BaseTextureStage() : 0;
  if (stage >= 0) Graphics_SetTexture(stage, texture);
}

}  // namespace

void Graphics_SetCurrentShader(IUserShaderPipeline* shader) { g_vb.shader = shader; }
IUserShaderPipeline* Graphics_GetCurrentShader() { return g_vb.shader; }

bool GPUVertexBuffer::Create(uint32_t fmt, uint32_t vertexCount, uint32_t flags) {
  format = fmt;
  stride = ResolveStride(fmt);
  usageFlags = flags;
  size = vertexCount * stride;
  writeOffset = 0;
  if (!GR_D3D_Device || size == 0) return false;
  GpuBufferDesc d{size, (flags & 2) ? EGpuUsage::Dynamic : EGpuUsage::Default, GPU_BIND_VERTEX};
  GpuResult r = GR_D3D_Device->CreateBuffer(d, nullptr, &buffer);
  Graphics_CheckResult(r, "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__);
  return buffer != nullptr;
}

void GPUVertexBuffer::Update(const void* data, uint32_t bytes) {
  if (buffer && GR_D3D_Context) GR_D3D_Context->UpdateBuffer(buffer, data, 0, bytes < size ? bytes : size);
}

void GPUVertexBuffer::Release() { Gpu_SafeRelease(buffer); }

// The hot path: a continuing batch costs a handful of compares. A triangle list continuing a
// staged quad batch turns the quads into the list they stand for first, so the two still share a
// batch.
void* VertexBuilder_Alloc(int type, GPUTexture* texture, uint32_t format, uint32_t n) {
  Batcher& b = g_vb;
  ++b.stats.allocations;
  size_t needed;
  if (texture == b.texture && type == b.type && format == b.format && !g_RenderStateManager.Pending() &&
      !b.mustFlush && b.count + n <= b.capacity) {
    needed = size_t(b.count + n) * b.stride;
  } else if (b.type == kQuadBatch && type == PR_TRIANGLELIST && texture == b.texture && format == b.format &&
             !g_RenderStateManager.Pending() && b.count / 4 * 6 + n <= b.capacity) {
    UnpackQuads();
    needed = size_t(b.count + n) * b.stride;
  } else {
    if (!OpenBatch(type, texture, format, n)) return nullptr;
    needed = size_t(n) * b.stride;
  }
  if (needed > b.stagingSize) {
    if (!Reserve(needed)) return nullptr;
    b.capacity = uint32_t(b.stagingSize / b.stride);
  }
  uint8_t* out = b.staging + size_t(b.count) * b.stride;
  b.count += n;
  b.lastAlloc = n;
  return out;
}

void* VertexBuilder_AllocQuad(GPUTexture* texture, uint32_t format) {
  Batcher& b = g_vb;
  const bool same = texture == b.texture && format == b.format && !g_RenderStateManager.Pending();
  if (same && b.type == kQuadBatch && b.count + 4 <= b.capacity) {
    ++b.stats.allocations;
    uint8_t* out = b.staging + size_t(b.count) * b.stride;
    b.count += 4;
    b.lastAlloc = 0;
    return out;
  }
  if (same && b.type == PR_TRIANGLELIST && b.count + 6 <= b.capacity) return nullptr;
  ++b.stats.allocations;
  if (!OpenBatch(kQuadBatch, texture, format, 4)) {
    b.type = -1;
    return nullptr;
  }
  b.count = 4;
  b.lastAlloc = 0;
  return b.staging;
}

void VertexBuilder_ReturnVertices(uint32_t count) {
  if (count > g_vb.lastAlloc) count = g_vb.lastAlloc;
  g_vb.count -= count;
  g_vb.lastAlloc -= count;
}

// Submits the open batch, if any, then commits pending render states. A fan of fewer than three
// vertices has no triangle and draws nothing. A triangle list made wholly of quads goes to the
// device as four vertices a quad and one indexed draw: the same triangles, but software renderers
// (Mesa's llvmpipe) clip an indexed list about ten times more cheaply than six separate vertices a
// quad, which matters for every sprite that crosses the window's edge. The frame's vertex count
// still counts six a quad.
void VertexBuilder_Flush() {
  Batcher& b = g_vb;
  if (b.type != -1) {
    const uint32_t c = b.count;
    // Quads count as the six vertices a quad they stand for, in the statistics too.
    const uint32_t listed = b.type == kQuadBatch ? c / 4 * 6 : c;
    if (listed > b.stats.maxBatch) b.stats.maxBatch = listed;
    uint32_t drawn = listed;
    if (b.type == PR_TRIANGLEFAN) drawn = c >= 3 ? 3 * (c - 2) : 0;
    if (drawn > 0 && GR_D3D_Device) {
      const uint32_t s = b.stride;
      uint32_t bytes = drawn * s;
      GPUVertexBuffer* rb = ChooseRingBuffer(bytes, s);
      void* mapped = nullptr;
      if (rb && !Gpu_Failed(GR_D3D_Context->Map(rb->buffer, rb->writeOffset == 0 ? EGpuMap::WriteDiscard
                                                                                  : EGpuMap::WriteNoOverwrite,
                                                &mapped))) {
        rb->lastFrame = b.stats.frame;
        uint8_t* dst = static_cast<uint8_t*>(mapped) + rb->writeOffset;
        uint32_t quads = 0;
        if (b.type == kQuadBatch) {
          quads = c / 4;
          bytes = c * s;
          memcpy(dst, b.staging, bytes);
        } else if (b.type == PR_TRIANGLEFAN) {
          for (uint32_t i = 1; i + 1 < c; ++i) {
            memcpy(dst, b.staging, s);
            memcpy(dst + s, b.staging + size_t(i) * s, 2 * size_t(s));
            dst += 3 * size_t(s);
          }
        } else if (b.type == PR_TRIANGLELIST && c % 6 == 0 && PackQuads(dst, b.staging, c / 6, s)) {
          quads = c / 6;
          bytes = quads * 4 * s;
        } else {
          memcpy(dst, b.staging, bytes);
        }
        GR_D3D_Context->Unmap(rb->buffer);
        BindBaseTexture(b.texture);
        const int type = b.type == PR_TRIANGLEFAN || b.type == kQuadBatch ? PR_TRIANGLELIST : b.type;
        if (quads == 0) {
          VertexBuilder_Draw(type, drawn, rb->writeOffset, b.format, rb->buffer);
        } else if (BindPipeline(type, rb->writeOffset, b.format, rb->buffer)) {
          GR_D3D_Context->DrawQuads(quads, 0);
        }
        rb->writeOffset += bytes;
        b.stats.frameVertices += drawn;
        ++b.stats.batches;
      }
    }
    b.count = 0;
    b.type = -1;
  }
  g_RenderStateManager.Commit();
}

void VertexBuilder_Draw(int type, uint32_t count, uint32_t byteOffset, uint32_t format, IGpuBuffer* buffer) {
  if (GR_D3D_Context && BindPipeline(type, byteOffset, format, buffer)) GR_D3D_Context->Draw(count, 0);
}

void VertexBuilder_SubmitBuffer(int type, uint32_t count, uint32_t byteOffset, uint32_t format, GPUTexture* texture,
                                GPUVertexBuffer* buffer) {
  if (!buffer || !buffer->buffer) return;
  VertexBuilder_Flush();
  BindBaseTexture(texture);
  VertexBuilder_Draw(type, count, byteOffset, format, buffer->buffer);
  ++g_vb.stats.batches;
}

void VertexBuilder_Init() {
  VertexBuilder_Free();
  BuiltinPipelines_Create();
}

void VertexBuilder_Free() {
  Batcher& b = g_vb;
  for (GPUVertexBuffer* n = b.ringHead; n;) {
    GPUVertexBuffer* next = n->next;
    n->Release();
    delete n;
    n = next;
  }
  b.ringHead = b.ringTail = b.current = nullptr;
  b.stats.ringBuffers = 0;
  b.ringBytes = 0;
  b.count = 0;
  b.type = -1;
  b.texture = nullptr;
  BuiltinPipelines_Release();
}

void VertexBuilder_EndFrame() {
  Batcher& b = g_vb;
  ++b.stats.frame;
  b.count = 0;
  b.type = -1;
  if (b.stats.frameVertices > b.stats.maxFrameVertices) b.stats.maxFrameVertices = b.stats.frameVertices;
  b.stats.frameVertices = 0;
}

// What was drawn with the texture before it goes is submitted first, so it is not lost.
void VertexBuilder_ForgetTexture(GPUTexture* texture) {
  if (g_vb.texture == texture) {
    if (g_vb.type != -1) VertexBuilder_Flush();
    g_vb.texture = nullptr;
    g_vb.count = 0;
    g_vb.type = -1;
  }
}

const VertexBuilderStats& VertexBuilder_GetStats() { return g_vb.stats; }

void VertexBuilder_ResetFrameCounters() {
  g_vb.stats.allocations = 0;
  g_vb.stats.batches = 0;
}
