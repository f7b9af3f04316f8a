/*
 * Builds vertex formats one at a time, keeps the finished ones in a hashed registry, and turns a
 * format plus a shader's inputs into a device input layout. Begin opens the one format under
 * construction, the add calls append elements to it, and End gives it an id and files it, from
 * where Find and GetStride look it up. All of this shares one registry object without locking.
 * InputLayout_Get reads finished formats but stores its layouts in the cache its caller passes in.
 * Both calls that delete formats flush the vertex batcher first.
 */
#include "runner/graphics/VertexFormat.h"

#include <strings.h>

#include <algorithm>

#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/VertexBuilder.h"

namespace {

const char* const kUsageNames[] = {"INVALID", "POSITION", "COLOR", "NORMAL", "TEXCOORD", "BLENDWEIGHT",
                                   "BLENDINDICES", "PSIZE", "TANGENT", "BINORMAL", "TESSFACTOR", "POSITIONT",
                                   "FOG", "DEPTH", "SAMPLE"};

// Owns every finished format through its bucket, chosen by the low 7 bits of the id, and the
// unfinished one through building. cache only points at the last format found, so it must be
// cleared before that format is deleted. nextBit is the mask bit for the next element; 0 means no
// format is open or all 32 bits are used.
struct Registry {
  std::vector<VertexFormat*> buckets[128];
  VertexFormat* cache = nullptr;
  uint32_t counter = 0;
  VertexFormat* building = nullptr;
  uint32_t nextBit = 0;
};
Registry g_reg;

EGpuFormat DeviceFormat(uint32_t type) {
  switch (type) {
    case VT_FLOAT1: return EGpuFormat::R32F;
    case VT_FLOAT2: return EGpuFormat::RG32F;
    case VT_FLOAT3: return EGpuFormat::RGB32F;
    case VT_FLOAT4: return EGpuFormat::RGBA32F;
    case VT_COLOUR: return EGpuFormat::RGBA8;
    case VT_UBYTE4: return EGpuFormat::RGBA8UInt;
    default: return EGpuFormat::Unknown;
  }
}

}  // namespace

const char* VertexFormat_UsageName(uint32_t usage) { return usage < 15 ? kUsageNames[usage] : kUsageNames[0]; }

// Only usages 1 to 12 are compared, so "DEPTH" and "SAMPLE" come back as VU_TEXCOORD like any
// unknown name, and so does null.
uint32_t VertexFormat_UsageFromSemantic(const char* name) {
  for (uint32_t u = 1; u <= 12; ++u)
    if (name && strcasecmp(name, kUsageNames[u]) == 0) return u;
  return VU_TEXCOORD;
}

uint32_t VertexFormat_ElementSize(uint32_t type) {
  static const uint32_t sizes[] = {0, 4, 8, 12, 16, 4, 4};
  return type <= 6 ? sizes[type] : 0;
}
// The two packed types, colour and four bytes, count as one 4-byte component, so count times
// component size equals the element size for every type.
uint32_t VertexFormat_ComponentCount(uint32_t type) {
  static const uint32_t counts[] = {0, 1, 2, 3, 4, 1, 1};
  return type <= 6 ? counts[type] : 0;
}
uint32_t VertexFormat_ComponentSize(uint32_t type) { return (type >= 1 && type <= 6) ? 4 : 0; }

// The stride so far is the new element's offset, so elements are packed in call order without
// padding. A 3D position, a colour and a texture coordinate land at 0, 12 and 16 and leave a
// stride of 24.
void VertexFormat::AddElement(uint32_t type, uint32_t usage, uint32_t bit) {
  elements.push_back({stride, type, usage, bit});
  fullMask |= bit;
  usageMask |= 1u << usage;
  stride += VertexFormat_ElementSize(type);
}

// Compares the layout only, element by element in order; ids are ignored.
bool VertexFormat::Equals(const VertexFormat& o) const {
  if (elements.size() != o.elements.size()) return false;
  for (size_t i = 0; i < elements.size(); ++i) {
    const VertexElement &a = elements[i], &b = o.elements[i];
    if (a.offset != b.offset || a.type != b.type || a.usage != b.usage || a.bit != b.bit) return false;
  }
  return true;
}

VertexFormat* VertexFormat_Find(uint32_t id) {
  if (g_reg.cache && g_reg.cache->id == id) return g_reg.cache;
  for (VertexFormat* f : g_reg.buckets[id & 127])
    if (f->id == id) return g_reg.cache = f;
  // A miss also empties the cache, so the next lookup walks its bucket.
  g_reg.cache = nullptr;
  return nullptr;
}

// Semantic index = how many earlier elements share the usage.
void VertexFormat_BuildInputElements(VertexFormat* f) {
  f->inputElements.clear();
  for (size_t k = 0; k < f->elements.size(); ++k) {
    const VertexElement& e = f->elements[k];
    uint32_t index = 0;
    // Adds 1 for each earlier match, so of two texture coordinates the first gets index 0 and the
    // second index 1.
    for (size_t j = 0; j < k; ++j) index += f->elements[j].usage == e.usage;
    f->inputElements.push_back({VertexFormat_UsageName(e.usage), index, DeviceFormat(e.type), e.offset});
  }
}

void VertexFormat_FreeInputElements(VertexFormat* f) { f->inputElements.clear(); }

void VertexFormat_FreeAll() {
  // Submits the open batch while the format it was written in can still be looked up.
  VertexBuilder_Flush();
  for (auto& b : g_reg.buckets) {
    for (VertexFormat* f : b) delete f;
    b.clear();
  }
  g_reg.cache = nullptr;
  delete g_reg.building;
  g_reg.building = nullptr;
  // The counter is not reset, so an id held from before finds nothing instead of naming a newer
  // format.
  g_reg.nextBit = 0;
}

uint32_t VertexFormat_GetStride(uint32_t format) {
  if (format & kVertexFormatCustomBit) {
    VertexFormat* f = VertexFormat_Find(format);
    return f ? f->stride : 0;
  }
  return format;
}

const char* VertexFormat_Begin() {
  if (g_reg.building) return "vertex_format_begin(): Can't start a new format, still creating another one.";
  g_reg.building = new VertexFormat;
  g_reg.nextBit = 1;
  return nullptr;
}

// kind indexes the table directly and is not range-checked, so the rows must stay in the order of
// EVertexFormatAdd.
const char* VertexFormat_Add(EVertexFormatAdd kind) {
  static const struct {
    uint32_t type, usage;
    const char* notStarted;
    const char* tooMany;
  } kAdds[] = {
      {VT_FLOAT2, VU_POSITION, "vertex_format_add_position(): haven't started a new format.",
       "vertex_format_add_position(): Too many elements"},
      {VT_FLOAT3, VU_POSITION, "vertex_format_add_position_3d(): haven't started a new format.",
       "vertex_format_add_position_3d(): Too many elements"},
      {VT_COLOUR, VU_COLOUR, "vertex_format_add_colour(): haven't started a new format.",
       "vertex_format_add_colour(): Too many elements"},
      {VT_FLOAT3, VU_NORMAL, "vertex_format_add_normal(): haven't started a new format.",
       "vertex_format_add_normal(): Too many elements"},
      {VT_FLOAT2, VU_TEXCOORD, "vertex_format_add_textcoord(): haven't started a new format.",
       "vertex_format_add_textcoord(): Too many elements"},
  };
  const auto& a = kAdds[kind];
  if (!g_reg.building) return a.notStarted;
  if (g_reg.nextBit == 0) return a.tooMany;
  g_reg.building->AddElement(a.type, a.usage, g_reg.nextBit);
  // After the 32nd element the bit is shifted out and nextBit becomes 0, which makes the next add
  // report too many elements.
  g_reg.nextBit <<= 1;
  return nullptr;
}

// Type and usage are checked first; with no format being built, or a full one, it reports in the
// manner of the fixed add functions and touches nothing.
const char* VertexFormat_AddCustom(uint32_t type, uint32_t usage) {
  if (type < 1 || type > 6) return "vertex_format_add_custom(): illegal types";
  if (usage < 1 || usage > 14) return "vertex_format_add_custom(): illegal usage";
  if (!g_reg.building) return "vertex_format_add_custom(): haven't started a new format.";
  if (g_reg.nextBit == 0) return "vertex_format_add_custom(): Too many elements";
  // Blend weights and indices are stored as texture coordinates and share their numbering: a blend
  // weight added after one texture coordinate becomes TEXCOORD index 1.
  if (usage == VU_BLENDWEIGHT || usage == VU_BLENDINDICES) usage = VU_TEXCOORD;
  g_reg.building->AddElement(type, usage, g_reg.nextBit);
  g_reg.nextBit <<= 1;
  return nullptr;
}

const char* VertexFormat_End(uint32_t* id) {
  if (!g_reg.building) return "vertex_format_end(): Can't end format, you haven't started one yet.";
  VertexFormat* f = g_reg.building;
  // The first format gets 0x1000000 and goes into bucket 0. From here the bucket owns the record,
  // so building is cleared without a delete. A format with no elements is accepted and has stride
  // 0.
  f->id = g_reg.counter++ | kVertexFormatCustomBit;
  g_reg.buckets[f->id & 127].push_back(f);
  VertexFormat_BuildInputElements(f);
  g_reg.building = nullptr;
  g_reg.nextBit = 0;
  *id = f->id;
  return nullptr;
}

void VertexFormat_Delete(uint32_t id) {
  VertexBuilder_Flush();
  auto& b = g_reg.buckets[id & 127];
  auto it = std::find_if(b.begin(), b.end(), [id](VertexFormat* f) { return f->id == id; });
  if (it == b.end()) return;
  // Find would otherwise read the freed record through the cache.
  if (g_reg.cache == *it) g_reg.cache = nullptr;
  delete *it;
  b.erase(it);
}

void InputLayoutCache::Release() {
  for (auto& e : entries) Gpu_SafeRelease(e.layout);
  entries.clear();
  // An index kept from before would point past the emptied list on the next lookup.
  lastHit = -1;
}

// Tries the last hit, then the other entries, and only then builds a layout. The cache keeps the
// returned pointer and releases it in Release, so callers must not release it. The key is the
// format alone, so one cache must serve one shader and one set of inputs.
IGpuInputLayout* InputLayout_Get(uint32_t format, InputLayoutCache* cache, const std::vector<ShaderInput>& inputs,
                                 IGpuVertexShader* shader) {
  if (cache->lastHit >= 0 && cache->entries[size_t(cache->lastHit)].format == format)
    return cache->entries[size_t(cache->lastHit)].layout;
  for (size_t i = 0; i < cache->entries.size(); ++i)
    if (cache->entries[i].format == format) {
      cache->lastHit = int(i);
      return cache->entries[i].layout;
    }
  std::vector<GpuInputElement> el;
  if (format & kVertexFormatCustomBit) {
    if (VertexFormat* f = VertexFormat_Find(format)) {
      for (const ShaderInput& in : inputs) {
        uint32_t seen = 0;
        for (size_t k = 0; k < f->elements.size(); ++k) {
          if (f->elements[k].usage != in.usage) continue;
          // Picks the element whose rank among those of the same usage equals the input's index.
          // For index 1, the first match only raises seen to 1 and the second is taken. An input
          // without a match is left out.
          if (seen++ == in.index) {
            el.push_back({VertexFormat_UsageName(in.usage), in.index,
                          k < f->inputElements.size() ? f->inputElements[k].format : EGpuFormat::Unknown,
                          f->elements[k].offset});
            break;
          }
        }
      }
    }
  } else {
    for (const ShaderInput& in : inputs) {
      const char* name = VertexFormat_UsageName(in.usage);
      // The built-in layouts are fixed by stride: 24, for example, is texture coordinate at 0,
      // colour at 8 and position at 12. Any other stride adds no elements and ends in a null
      // layout.
      if (format == 16) {
        if (in.usage == VU_POSITION) el.push_back({name, in.index, EGpuFormat::RGB32F, 0});
        if (in.usage == VU_COLOUR) el.push_back({name, in.index, EGpuFormat::RGBA8, 12});
      } else if (format == 24) {
        if (in.usage == VU_POSITION) el.push_back({name, in.index, EGpuFormat::RGB32F, 12});
        if (in.usage == VU_COLOUR) el.push_back({name, in.index, EGpuFormat::RGBA8, 8});
        if (in.usage == VU_TEXCOORD) el.push_back({name, in.index, EGpuFormat::RG32F, 0});
      } else if (format == 36) {
        if (in.usage == VU_POSITION) el.push_back({name, in.index, EGpuFormat::RGB32F, 0});
        if (in.usage == VU_NORMAL) el.push_back({name, in.index, EGpuFormat::RGB32F, 12});
        if (in.usage == VU_COLOUR) el.push_back({name, in.index, EGpuFormat::RGBA8, 24});
        if (in.usage == VU_TEXCOORD) el.push_back({name, in.index, EGpuFormat::RG32F, 28});
      }
    }
  }
  IGpuInputLayout* layout = nullptr;
  if (!el.empty() && GR_D3D_Device) {
    GpuResult r = GR_D3D_Device->CreateInputLayout(el.data(), uint32_t(el.size()), shader, &layout);
    if (Gpu_Failed(r)) {
      layout = nullptr;
      Graphics_DebugPrintf(
          "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n");
    }
  }
  // A null result is stored as well, so a mismatch is reported once per format and not on every
  // draw, until Release empties the cache.
  cache->entries.push_back({format, layout});
  cache->lastHit = int(cache->entries.size() - 1);
  return layout;
}
