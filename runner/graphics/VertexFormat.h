// Script-defined vertex formats: an ordered list of elements (type and usage), finished into a
// record whose id has bit 24 set so it can never be mistaken for a built-in stride (16, 24, 36).
// Ids only count up; deleted ids are never given out again. The builder functions return the
// error text the caller raises as a script error, or null on success.
#pragma once
#include <cstdint>
#include <vector>

#include "host/gpu/GpuDevice.h"

constexpr uint32_t kVertexFormatCustomBit = 0x1000000;

enum EVertexType : uint32_t { VT_FLOAT1 = 1, VT_FLOAT2, VT_FLOAT3, VT_FLOAT4, VT_COLOUR, VT_UBYTE4 };
enum EVertexUsage : uint32_t {
  VU_POSITION = 1, VU_COLOUR, VU_NORMAL, VU_TEXCOORD, VU_BLENDWEIGHT, VU_BLENDINDICES, VU_PSIZE, VU_TANGENT,
  VU_BINORMAL, VU_TESSFACTOR, VU_POSITIONT, VU_FOG, VU_DEPTH, VU_SAMPLE,
};

struct VertexElement {
  uint32_t offset = 0, type = 0, usage = 0, bit = 0;
};

struct VertexFormat {
  uint32_t id = 0;
  std::vector<VertexElement> elements;
  std::vector<GpuInputElement> inputElements;  // one per element, built when the format is finished
  uint32_t fullMask = 0;
  uint32_t stride = 0;
  uint32_t usageMask = 0;

  void AddElement(uint32_t type, uint32_t usage, uint32_t bit);
  bool Equals(const VertexFormat& other) const;
};

// Semantic name of a usage ("INVALID" for 0 and anything out of range).
const char* VertexFormat_UsageName(uint32_t usage);
// Usage of a shader input's semantic name, any case; unknown names count as texture coordinates.
uint32_t VertexFormat_UsageFromSemantic(const char* name);
uint32_t VertexFormat_ElementSize(uint32_t type);
uint32_t VertexFormat_ComponentCount(uint32_t type);
uint32_t VertexFormat_ComponentSize(uint32_t type);

VertexFormat* VertexFormat_Find(uint32_t id);
void VertexFormat_BuildInputElements(VertexFormat* format);
void VertexFormat_FreeInputElements(VertexFormat* format);
void VertexFormat_FreeAll();
// Stride of a format argument: 16, 24 and 36 as given, a custom id from its record, 0 unknown.
uint32_t VertexFormat_GetStride(uint32_t format);

// The builder behind vertex_format_begin / _add_* / _end / _delete.
enum EVertexFormatAdd { VFA_POSITION, VFA_POSITION_3D, VFA_COLOUR, VFA_NORMAL, VFA_TEXTCOORD };
const char* VertexFormat_Begin();
const char* VertexFormat_Add(EVertexFormatAdd kind);
const char* VertexFormat_AddCustom(uint32_t type, uint32_t usage);
const char* VertexFormat_End(uint32_t* id);
void VertexFormat_Delete(uint32_t id);

// A cache of input layouts per vertex format for one vertex shader (built-in pipelines and
// shader programs): InputLayout_Get builds the elements the shader's inputs ask for, from a
// built-in stride or a custom format, creates the layout once and keeps null results too.
struct InputLayoutCache {
  struct Entry {
    uint32_t format;
    IGpuInputLayout* layout;
  };
  std::vector<Entry> entries;
  int lastHit = -1;
  void Release();
};
struct ShaderInput {
  uint32_t usage;
  uint32_t index;
};
IGpuInputLayout* InputLayout_Get(uint32_t format, InputLayoutCache* cache, const std::vector<ShaderInput>& inputs,
                                 IGpuVertexShader* shader);
