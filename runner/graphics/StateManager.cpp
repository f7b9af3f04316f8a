/*
 * Keeps the current blend, depth, raster, sampler, fog and light values in one global cache and
 * turns the changed ones into device objects and constant-buffer bytes. The setters only store a
 * value and raise a dirty bit; StateManager_Apply reads those bits, rebuilds and binds the groups
 * they name, then clears them. Render-state values are stored as given and mapped to device
 * enumerators only in Apply, where small helper functions replace unsupported numbers by a
 * default. The functions share g_cache without a lock, so they must not run on several threads at
 * once.
 */
#include "runner/graphics/StateManager.h"

#include <cstring>

#include "host/gpu/GpuDevice.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Transform.h"

namespace {

// Raw values as the setter receives them. Apply reads 1 as linear filtering, and any addressU or
// addressV other than 0 as clamping.
struct SamplerValues {
  uint32_t mag = 1, min = 1, mip = 1, addressU = 1, addressV = 1;
  float minMip = 0, maxMip = 16, bias = 0;
  uint32_t maxAniso = 16;
};

// Every description value the render states feed.
struct Descriptions {
  uint32_t srcColor = 2, dstColor = 1, srcAlpha = 2, dstAlpha = 1, colorOp = 0, alphaOp = 0, writeMask = 15;
  bool blendEnable = false;
  bool depthEnable = true, depthWrite = true;
  uint32_t depthFunc = 4;
  bool stencilEnable = false;
  // The masks are held in 32 bits, but Apply passes on the low 8, so 0xFFFFFFFF becomes 255.
  uint32_t stencilRef = 0, stencilRead = 0xFFFFFFFF, stencilWrite = 0xFFFFFFFF, stencilFunc = 8;
  uint32_t stencilFail = 1, stencilZFail = 1, stencilPass = 1;
  uint32_t cull = 0, fill = 3;
  bool alphaTest = false;
  uint32_t alphaRef = 0;
  bool fog = false;
  uint32_t fogColour = 0;
  float fogStart = 0, fogEnd = 1;
  bool lighting = true;
  SamplerValues samplers[8];
};

// Owns the device objects it points to: Apply replaces the state objects, Upload creates the
// buffers once, and StateManager_Release lets go of them all.
struct Cache {
  uint32_t dirty = 0;
  Descriptions desc;
  // Starts with the default values, so a restore before the first snapshot gives those defaults.
  Descriptions snapshot;
  IGpuBlendState* blend = nullptr;
  IGpuDepthStencilState* depth = nullptr;
  IGpuRasterizerState* raster = nullptr;
  IGpuSamplerState* samplers[8] = {};
  IGpuBuffer* matrices = nullptr;   // 192 bytes, vertex buffer 0
  IGpuBuffer* psConsts = nullptr;   // 32 bytes, pixel buffer 0
  IGpuBuffer* vsConsts = nullptr;   // 16 bytes, vertex buffer 1
  IGpuBuffer* lights = nullptr;     // 528 bytes, vertex buffer 2
  GraphicsLightRecord lightRecords[8];
  float ambient[4] = {0, 0, 0, 0};
};
Cache g_cache;

// Float states travel as the bit pattern in a uint32_t: 0x3F800000 gives 1.0f. A plain conversion
// of the number would give a different value.
float AsFloat(uint32_t u) {
  float f;
  memcpy(&f, &u, 4);
  return f;
}

// Numbers outside 2-11, 14 and 15 fall back to 1, so 0, 12 and 13 all become 1.
uint32_t ColourFactor(uint32_t v) { return ((v >= 2 && v <= 11) || v == 14 || v == 15) ? v : 1; }
// Folds several colour factors onto one alpha factor: 3 and 5 both give 5, 7 and 9 both give 7.
// ColourFactor would leave 9 as it is.
uint32_t AlphaFactor(uint32_t v) {
  switch (v) {
    case 2: return 2;
    case 3: case 5: return 5;
    case 4: case 6: return 6;
    case 7: case 9: return 7;
    case 8: case 10: return 8;
    case 11: case 14: case 15: return v;
    default: return 1;
  }
}
EGpuBlendOp Equation(uint32_t v) {
  switch (v) {
    case 1: return EGpuBlendOp::RevSubtract;
    case 2: return EGpuBlendOp::Subtract;
    case 3: return EGpuBlendOp::Min;
    case 4: return EGpuBlendOp::Max;
    default: return EGpuBlendOp::Add;
  }
}
// 0 and everything above 7 become 8.
EGpuCompare Comparison(uint32_t v) { return EGpuCompare((v >= 1 && v <= 7) ? v : 8); }
EGpuStencilOp StencilOp(uint32_t v) { return EGpuStencilOp((v >= 2 && v <= 8) ? v : 1); }

// Creates a constant buffer on first use and writes its bytes.
void Upload(IGpuBuffer*& buffer, const void* data, uint32_t size, int line) {
  if (!buffer) {
    GpuBufferDesc d{size, EGpuUsage::Default, GPU_BIND_CONSTANT};
    GpuResult r = GR_D3D_Device->CreateBuffer(d, nullptr, &buffer);
    Graphics_CheckResult(r, "GR_D3D_Device->CreateBuffer", __FILE__, line);
    // After a failed creation the pointer stays null, so the next upload tries again. The size is
    // fixed by the first call, so each buffer has to be uploaded with the same size every time.
    if (!buffer) return;
  }
  GR_D3D_Context->UpdateBuffer(buffer, data, 0, size);
}

void PutU32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }
void PutF(uint8_t* p, float v) { memcpy(p, &v, 4); }

}  // namespace

// Marks the group even when the value is the one already stored, so a repeated set still costs a
// new device object at the next Apply. An unknown id returns without touching the flags.
void StateManager_SetRenderState(int id, uint32_t v) {
  Descriptions& d = g_cache.desc;
  uint32_t flag = 0;
  switch (id) {
    case 1: d.depthEnable = v != 0; flag = SM_DIRTY_DEPTHSTENCIL; break;
    case 2: d.fill = v; flag = SM_DIRTY_RASTER; break;
    case 4: d.depthWrite = v != 0; flag = SM_DIRTY_DEPTHSTENCIL; break;
    case 5: d.alphaTest = v != 0; flag = SM_DIRTY_PS_CONSTANTS; break;
    case 6: d.srcColor = v; flag = SM_DIRTY_BLEND; break;
    case 7: d.dstColor = v; flag = SM_DIRTY_BLEND; break;
    case 8: d.cull = v; flag = SM_DIRTY_RASTER; break;
    case 9: d.depthFunc = v; flag = SM_DIRTY_DEPTHSTENCIL; break;
    case 10: d.alphaRef = v; flag = SM_DIRTY_PS_CONSTANTS; break;
    case 12: d.blendEnable = v != 0; flag = SM_DIRTY_BLEND; break;
    // Fog is the one state here that marks two buffers, because the vertex and the pixel constants
    // both carry the fog switch.
    case 13: d.fog = v != 0; flag = SM_DIRTY_PS_CONSTANTS | SM_DIRTY_VS_CONSTANTS; break;
    case 15: d.fogColour = v; flag = SM_DIRTY_PS_CONSTANTS; break;
    case 17: d.fogStart = AsFloat(v); flag = SM_DIRTY_VS_CONSTANTS; break;
    case 18: d.fogEnd = AsFloat(v); flag = SM_DIRTY_VS_CONSTANTS; break;
    case 21: d.lighting = v != 0; flag = SM_DIRTY_VS_CONSTANTS; break;
    case 24: d.writeMask = v; flag = SM_DIRTY_BLEND; break;
    case 25: d.stencilEnable = v != 0; flag = SM_DIRTY_DEPTHSTENCIL; break;
    case 26: d.stencilFail = v; flag = SM_DIRTY_DEPTHSTENCIL; break;
    case 27: d.stencilZFail = v; flag = SM_DIRTY_DEPTHSTENCIL; break;
    case 28: d.stencilPass = v; flag = SM_DIRTY_DEPTHSTENCIL; break;
    case 29: d.stencilFunc = v; flag = SM_DIRTY_DEPTHSTENCIL; break;
    // The reference value is not part of the depth-stencil object; it is passed when the object is
    // bound, so it has to mark the same group.
    case 30: d.stencilRef = v; flag = SM_DIRTY_DEPTHSTENCIL; break;
    case 31: d.stencilRead = v; flag = SM_DIRTY_DEPTHSTENCIL; break;
    case 32: d.stencilWrite = v; flag = SM_DIRTY_DEPTHSTENCIL; break;
    case 34: d.srcAlpha = v; flag = SM_DIRTY_BLEND; break;
    case 35: d.dstAlpha = v; flag = SM_DIRTY_BLEND; break;
    case 36: d.colorOp = v; flag = SM_DIRTY_BLEND; break;
    case 37: d.alphaOp = v; flag = SM_DIRTY_BLEND; break;
    default: return;
  }
  g_cache.dirty |= flag;
}

// A sampler description becomes dirty only while a texture is bound on its stage; binding a
// texture onto an empty stage marks the stage then.
void StateManager_SetSamplerState(int stage, int state, uint32_t v) {
  if (stage < 0 || stage >= 8 || state < 0 || state > 8) return;
  SamplerValues& s = g_cache.desc.samplers[stage];
  switch (state) {
    case 0: s.mag = v; break;
    case 1: s.min = v; break;
    case 2: s.addressU = v; break;
    case 3: s.addressV = v; break;
    case 4: s.mip = v; break;
    case 5: s.minMip = AsFloat(v); break;
    case 6: s.maxMip = AsFloat(v); break;
    case 7: s.bias = AsFloat(v); break;
    case 8: s.maxAniso = v; break;
  }
  if (Graphics_GetStageBinding(stage)) g_cache.dirty |= SM_DIRTY_SAMPLER0 << stage;
}

// Resets only the values assigned here. Depth writing, stencil, alpha test, fog and the samplers
// keep theirs, although their groups are marked for rebuilding as well.
void StateManager_ResetDescriptions() {
  Descriptions& d = g_cache.desc;
  d.srcColor = d.srcAlpha = 2;
  d.dstColor = d.dstAlpha = 1;
  d.blendEnable = false;
  d.depthEnable = true;
  d.cull = 0;
  d.fill = 3;
  d.lighting = true;
  g_cache.dirty |= SM_DIRTY_ALL_DESCRIPTIONS;
}

// There is a single snapshot, so a second take replaces the first and the pair cannot be nested.
void StateManager_TakeSnapshot() { g_cache.snapshot = g_cache.desc; }

void StateManager_RestoreSnapshot() {
  g_cache.desc = g_cache.snapshot;
  // The mask leaves out the matrices and lights, which are not part of the description set.
  g_cache.dirty |= SM_DIRTY_ALL_DESCRIPTIONS;
}

// No setter in this module raises SM_DIRTY_MATRICES, so code that changes a matrix has to do it
// through this call.
void StateManager_MarkDirty(uint32_t flags) { g_cache.dirty |= flags; }
uint32_t StateManager_GetDirtyFlags() { return g_cache.dirty; }
bool StateManager_GetLightingEnable() { return g_cache.desc.lighting; }
bool StateManager_GetPixelFinishEnable() { return g_cache.desc.fog || g_cache.desc.alphaTest; }

void StateManager_SetLight(int index, const GraphicsLightRecord& light) {
  if (index < 0 || index >= 8) return;
  g_cache.lightRecords[index] = light;
  g_cache.dirty |= SM_DIRTY_LIGHTS;
}

void StateManager_SetAmbient(const float rgba[4]) {
  memcpy(g_cache.ambient, rgba, sizeof g_cache.ambient);
  g_cache.dirty |= SM_DIRTY_LIGHTS;
}

void StateManager_Apply(bool withConstantBuffers) {
  Cache& c = g_cache;
  // Without a device the flags are kept, so states set early are applied by the first call that
  // finds one.
  if (!c.dirty || !GR_D3D_Device) return;
  const Descriptions& d = c.desc;
  IGpuContext* ctx = GR_D3D_Context;
  if (withConstantBuffers) {
    if (c.dirty & SM_DIRTY_MATRICES) {
      // Holds world, world-view and world-view-projection. Each product builds on the one before
      // it, so the order of the two multiplications matters.
      Matrix4x4 m[3];
      m[0] = *Graphics_GetMatrixPointer(MATRIX_WORLD);
      Matrix_Multiply(&m[1], &m[0], Graphics_GetMatrixPointer(MATRIX_VIEW));
      Matrix_Multiply(&m[2], &m[1], Graphics_GetMatrixPointer(MATRIX_PROJECTION));
      Upload(c.matrices, m, 192, __LINE__);
      ctx->SetVSConstantBuffer(0, c.matrices);
    }
    if (c.dirty & SM_DIRTY_VS_CONSTANTS) {
      uint8_t b[16];
      PutU32(b, d.lighting ? 1 : 0);
      PutU32(b + 4, d.fog ? 1 : 0);
      PutF(b + 8, d.fogStart);
      // The shader is given the reciprocal of the fog distance: start 100 and end 300 give 1/200 =
      // 0.005. An empty or reversed range gives 1, which avoids dividing by zero.
      const float range = d.fogEnd - d.fogStart;
      PutF(b + 12, range > 0 ? 1.0f / range : 1.0f);
      Upload(c.vsConsts, b, 16, __LINE__);
      ctx->SetVSConstantBuffer(1, c.vsConsts);
    }
    if (c.dirty & SM_DIRTY_LIGHTS) {
      // Layout: 16 bytes of ambient colour, eight directional entries of 32 bytes from offset 16,
      // and eight point entries from offset 272, which ends at 528.
      uint8_t b[528] = {};
      memcpy(b, c.ambient, 16);
      const float neutral[8] = {0, 1, 0, 1, 0, 0, 0, 0};
      for (int i = 0; i < 8; ++i) {
        const GraphicsLightRecord& l = c.lightRecords[i];
        float entry[8] = {l.vector[0], l.vector[1], l.vector[2], l.range, l.colour[0], l.colour[1], l.colour[2], l.colour[3]};
        // A light fills the slot of its own kind and puts the neutral entry in the other.
        // Directional light 2 goes to offset 80, while its point slot at 336 becomes neutral; a
        // disabled light gets the neutral entry in both.
        const bool dir = l.enabled && l.kind == 0, point = l.enabled && l.kind == 1;
        memcpy(b + 16 + i * 32, dir ? entry : neutral, 32);
        memcpy(b + 272 + i * 32, point ? entry : neutral, 32);
      }
      Upload(c.lights, b, 528, __LINE__);
      ctx->SetVSConstantBuffer(2, c.lights);
    }
    if (c.dirty & SM_DIRTY_PS_CONSTANTS) {
      uint8_t b[32] = {};
      PutU32(b, d.fog ? 1 : 0);
      // The lowest byte of the colour goes first: 0x00FF8000 gives 0, 128/255 (about 0.5) and 1.
      PutF(b + 4, float(d.fogColour & 0xFF) / 255.0f);
      PutF(b + 8, float((d.fogColour >> 8) & 0xFF) / 255.0f);
      PutF(b + 12, float((d.fogColour >> 16) & 0xFF) / 255.0f);
      PutU32(b + 16, d.alphaTest ? 1 : 0);
      PutF(b + 20, float(d.alphaRef) / 255.0f);
      Upload(c.psConsts, b, 32, __LINE__);
      ctx->SetPSConstantBuffer(0, c.psConsts);
    }
  }
  // The state objects below are rebuilt whichever way withConstantBuffers is set; only the
  // built-in buffers depend on it.
  if (c.dirty & SM_DIRTY_BLEND) {
    Gpu_SafeRelease(c.blend);
    GpuBlendDesc b;
    b.enable = d.blendEnable;
    b.srcColor = EGpuBlend(ColourFactor(d.srcColor));
    b.dstColor = EGpuBlend(ColourFactor(d.dstColor));
    b.colorOp = Equation(d.colorOp);
    b.srcAlpha = EGpuBlend(AlphaFactor(d.srcAlpha));
    b.dstAlpha = EGpuBlend(AlphaFactor(d.dstAlpha));
    b.alphaOp = Equation(d.alphaOp);
    b.writeMask = uint8_t(d.writeMask & 15);
    Graphics_CheckResult(GR_D3D_Device->CreateBlendState(b, &c.blend), "GR_D3D_Device->CreateBlendState", __FILE__, __LINE__);
    const float zero[4] = {0, 0, 0, 0};
    ctx->SetBlendState(c.blend, zero, 0xFFFFFFFF);
  }
  if (c.dirty & SM_DIRTY_DEPTHSTENCIL) {
    Gpu_SafeRelease(c.depth);
    GpuDepthStencilDesc s;
    s.depthEnable = d.depthEnable;
    s.depthWrite = d.depthWrite;
    s.depthFunc = Comparison(d.depthFunc);
    s.stencilEnable = d.stencilEnable;
    s.stencilReadMask = uint8_t(d.stencilRead);
    s.stencilWriteMask = uint8_t(d.stencilWrite);
    s.front.failOp = StencilOp(d.stencilFail);
    s.front.depthFailOp = StencilOp(d.stencilZFail);
    s.front.passOp = StencilOp(d.stencilPass);
    s.front.func = Comparison(d.stencilFunc);
    // Front and back faces share one set of stencil operations, since there are no separate states
    // for the back.
    s.back = s.front;
    Graphics_CheckResult(GR_D3D_Device->CreateDepthStencilState(s, &c.depth), "GR_D3D_Device->CreateDepthStencilState",
                         __FILE__, __LINE__);
    ctx->SetDepthStencilState(c.depth, d.stencilRef);
  }
  if (c.dirty & SM_DIRTY_RASTER) {
    Gpu_SafeRelease(c.raster);
    GpuRasterizerDesc r;
    // Only fill values 1 and 2 draw wireframe; any other number, the default 3 included, is solid.
    r.fill = (d.fill == 1 || d.fill == 2) ? EGpuFill::Wireframe : EGpuFill::Solid;
    r.cull = d.cull == 1 ? EGpuCull::Front : d.cull == 2 ? EGpuCull::Back : EGpuCull::None;
    r.frontCounterClockwise = false;
    r.depthClip = true;
    // The scissor test is always on, so drawing is clipped to the device's current scissor
    // rectangle.
    r.scissor = true;
    Graphics_CheckResult(GR_D3D_Device->CreateRasterizerState(r, &c.raster), "GR_D3D_Device->CreateRasterizerState",
                         __FILE__, __LINE__);
    ctx->SetRasterizerState(c.raster);
  }
  int highest = -1;
  for (int s = 0; s < 8; ++s) {
    if (!(c.dirty & (SM_DIRTY_SAMPLER0 << s))) continue;
    Gpu_SafeRelease(c.samplers[s]);
    const SamplerValues& v = d.samplers[s];
    GpuSamplerDesc sd;
    // A mip value of 2 selects anisotropic filtering and also leaves mipLinear false.
    sd.anisotropic = v.mip == 2;
    sd.minLinear = v.min == 1;
    sd.magLinear = v.mag == 1;
    sd.mipLinear = v.mip == 1;
    sd.addressU = v.addressU ? EGpuAddress::Clamp : EGpuAddress::Wrap;
    sd.addressV = v.addressV ? EGpuAddress::Clamp : EGpuAddress::Wrap;
    sd.addressW = EGpuAddress::Clamp;
    sd.mipBias = v.bias;
    sd.maxAnisotropy = v.maxAniso;
    sd.minLod = v.minMip;
    sd.maxLod = v.maxMip;
    Graphics_CheckResult(GR_D3D_Device->CreateSamplerState(sd, &c.samplers[s]), "", "", 0);
    c.dirty &= ~(SM_DIRTY_SAMPLER0 << s);
    highest = s;
  }
  // Binds from stage 0 up to the highest rebuilt one: if only stage 3 was dirty, stages 0 to 2 are
  // bound again with the samplers they already had, or with null if none was made.
  for (int s = 0; s <= highest; ++s) ctx->SetPSSampler(uint32_t(s), c.samplers[s]);
  // Without constant buffers (a user shader drew) the built-in buffers stay marked so the next
  // built-in draw refreshes them.
  c.dirty &= withConstantBuffers ? 0x0FF0u : SM_DIRTY_CONSTANT_BUFFERS;
}

// Releases the device objects but keeps the descriptions and the dirty bits. On a new device only
// groups marked dirty are rebuilt, so the others have to be marked before they are needed.
void StateManager_Release() {
  Cache& c = g_cache;
  Gpu_SafeRelease(c.matrices);
  Gpu_SafeRelease(c.psConsts);
  Gpu_SafeRelease(c.vsConsts);
  Gpu_SafeRelease(c.lights);
  Gpu_SafeRelease(c.blend);
  Gpu_SafeRelease(c.depth);
  Gpu_SafeRelease(c.raster);
  for (auto*& s : c.samplers) Gpu_SafeRelease(s);
}
