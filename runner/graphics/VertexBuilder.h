// The vertex batcher. Every immediate-mode drawing path asks for room for n vertices of one
// primitive type, texture and vertex format and writes them in place; the batch keeps growing
// while nothing changes and is submitted as one draw when the type, texture or format changes,
// when render states are pending, after any strip or fan, when the staging block is full, or when
// anybody flushes. Submission copies the batch into a ring of dynamic vertex buffers (appending
// with no-overwrite maps, taking a buffer not used this frame with a discard map when full),
// expands fans into triangle lists, sends a triangle list made wholly of quads as four vertices a
// quad through the device's indexed quad draw, and draws with the current user shader or a
// built-in pipeline.
#pragma once
#include <cstdint>

#include "host/gpu/GpuDevice.h"
#include "runner/graphics/Matrix.h"

struct GPUTexture;

// Primitive types every caller passes.
enum EPrimitiveType : int { PR_POINTLIST = 1, PR_LINELIST, PR_LINESTRIP, PR_TRIANGLELIST, PR_TRIANGLESTRIP, PR_TRIANGLEFAN };

// A user shader program as the batcher sees it (the shader module implements it).
class IUserShaderPipeline {
 public:
  virtual ~IUserShaderPipeline() = default;
  // The stage of the program's base-texture sampler (0 when it has none).
  virtual int BaseTextureStage() const = 0;
  // Binds the program's shaders and (uploading dirty ones) constant buffers; returns the input
  // layout for the format, or null when none can be made.
  virtual IGpuInputLayout* Bind(IGpuContext* context, uint32_t format) = 0;
  // The transform block changed: five matrices for the program's matrix uniform.
  virtual void SetMatrices(const Matrix4x4 block[5]) = 0;
};
void Graphics_SetCurrentShader(IUserShaderPipeline* shader);
IUserShaderPipeline* Graphics_GetCurrentShader();

// A device vertex buffer with its bookkeeping: ring buffers and frozen script buffers.
struct GPUVertexBuffer {
  GPUVertexBuffer* next = nullptr;
  uint32_t usageFlags = 0;  // bit 1: dynamic
  IGpuBuffer* buffer = nullptr;
  uint32_t format = 0, stride = 0;
  uint32_t writeOffset = 0;
  uint32_t size = 0;
  uint64_t lastFrame = UINT64_MAX;

  bool Create(uint32_t format, uint32_t vertexCount, uint32_t usageFlags);
  void Update(const void* data, uint32_t bytes);
  void Release();
};

void* VertexBuilder_Alloc(int type, GPUTexture* texture, uint32_t format, uint32_t count);
void VertexBuilder_Flush();
// Room for one quad of the textured-quad drawer as its four corners (top-left, top-right,
// bottom-right, bottom-left), drawn as the triangle list top-left, top-right, bottom-right,
// bottom-right, bottom-left, top-left; null when the open batch is a plain triangle list of the
// same texture and format that the quad continues (the caller then writes those six vertices
// through VertexBuilder_Alloc, so the batch is not broken). Vertices of a quad are not given back.
void* VertexBuilder_AllocQuad(GPUTexture* texture, uint32_t format);
void VertexBuilder_ReturnVertices(uint32_t count);
constexpr uint32_t VertexBuilder_GetMaxVertices() { return 16384; }
constexpr uint32_t VertexBuilder_GetMaxBatchBytes() { return 0x90000; }
void VertexBuilder_Draw(int type, uint32_t count, uint32_t byteOffset, uint32_t format, IGpuBuffer* buffer);
void VertexBuilder_SubmitBuffer(int type, uint32_t count, uint32_t byteOffset, uint32_t format, GPUTexture* texture,
                                GPUVertexBuffer* buffer);
inline bool VertexBuilder_CanDrawDirect(int type) { return type != PR_TRIANGLEFAN; }
inline bool VertexBuilder_BuffersValid() { return true; }
void VertexBuilder_Init();
void VertexBuilder_Free();
void VertexBuilder_EndFrame();
// A texture going away stops being the batch's texture (an open batch drawn with it is submitted
// first).
void VertexBuilder_ForgetTexture(GPUTexture* texture);

struct VertexBuilderStats {
  uint64_t allocations = 0;
  uint64_t batches = 0;
  uint64_t frameVertices = 0;
  uint64_t maxFrameVertices = 0;
  uint32_t maxBatch = 0;
  uint32_t maxRingSearch = 0;
  uint32_t ringBuffers = 0;
  uint64_t frame = 0;
};
const VertexBuilderStats& VertexBuilder_GetStats();
void VertexBuilder_ResetFrameCounters();
