// The one holder of the render states (38), the sampler states (8 stages x 10) and the GPU state
// stack. Setters keep the wanted (pending) values apart from the values last handed to the
// state-object cache (applied) and mark each difference in a dirty mask; Commit, run by every
// batch flush, sends only the differences.
//
// Invariant: after every setter a dirty bit is set exactly when the pending value differs from
// the applied value; bit j of the 80-bit sampler mask is word j / 64, bit j % 64.
#pragma once
#include <cstdint>

struct GPUTexture;

constexpr int kRenderStateCount = 38;
constexpr int kSamplerStages = 8;
constexpr int kSamplerStatesPerStage = 10;
constexpr int kSamplerStateCount = kSamplerStages * kSamplerStatesPerStage;
constexpr int kGPUStateStackSize = 32;

// Render state ids (the numbering of the gpu_* built-ins).
enum ERenderState : int {
  RS_ZENABLE = 1, RS_FILLMODE = 2, RS_ZWRITEENABLE = 4, RS_ALPHATESTENABLE = 5, RS_SRCBLEND = 6, RS_DESTBLEND = 7,
  RS_CULLMODE = 8, RS_ZFUNC = 9, RS_ALPHAREF = 10, RS_ALPHAFUNC = 11, RS_ALPHABLENDENABLE = 12, RS_FOGENABLE = 13,
  RS_FOGCOLOR = 15, RS_FOGSTART = 17, RS_FOGEND = 18, RS_LIGHTING = 21, RS_COLORWRITEENABLE = 24,
  RS_STENCILENABLE = 25, RS_STENCILFAIL = 26, RS_STENCILZFAIL = 27, RS_STENCILPASS = 28, RS_STENCILFUNC = 29,
  RS_STENCILREF = 30, RS_STENCILMASK = 31, RS_STENCILWRITEMASK = 32, RS_SEPARATEALPHABLENDENABLE = 33,
  RS_SRCBLENDALPHA = 34, RS_DESTBLENDALPHA = 35, RS_BLENDOP = 36, RS_BLENDOPALPHA = 37,
};
enum ESamplerState : int {
  SS_MAGFILTER = 0, SS_MINFILTER = 1, SS_ADDRESSU = 2, SS_ADDRESSV = 3, SS_MIPFILTER = 4, SS_MINMIP = 5,
  SS_MAXMIP = 6, SS_MIPBIAS = 7, SS_MAXANISO = 8, SS_MIPENABLE = 9,
};

struct GPUStateStackEntry {
  uint32_t render[kRenderStateCount];
  uint32_t sampler[kSamplerStateCount];
  GPUTexture* textures[kSamplerStages];
};

class RenderStateManager {
 public:
  RenderStateManager();

  void SetState(int id, uint32_t value);
  void SetStateFloat(int id, float value);
  uint32_t GetState(int id) const { return (id >= 0 && id < kRenderStateCount) ? m_pendingRender[id] : 0; }
  void SetSamplerState(int stage, int state, uint32_t value);
  void SetSamplerStateFloat(int stage, int state, float value);
  uint32_t GetSamplerState(int stage, int state) const;
  uint32_t GetAppliedSamplerState(int stage, int state) const;
  uint32_t GetAppliedState(int id) const { return (id >= 0 && id < kRenderStateCount) ? m_applied.render[id] : 0; }

  void SetStageTexture(int stage, GPUTexture* texture);
  GPUTexture* GetStageTexture(int stage) const { return (stage >= 0 && stage < kSamplerStages) ? m_applied.textures[stage] : nullptr; }
  void ForgetTexture(GPUTexture* texture);

  void Commit();
  void ApplyAll();
  void SetDefaults();
  void SetTexFilterAll(bool linear);
  void SetBlendModeKind(int kind);
  void SetLighting(bool on) { SetState(RS_LIGHTING, on ? 1 : 0); }
  bool IsLinearFilter() const { return m_pendingSampler[SS_MAGFILTER] == 1; }

  int PushState();
  void PopState(bool restoreTextures);
  uint32_t PeekPrevState(int id) const;
  int Depth() const { return m_depth; }
  // Writes pending render states 1 to 37 as 37 little-endian 32-bit values; returns 37.
  int WriteStates(uint8_t* out) const;

  // Non-zero when a commit is needed; the batcher ends its batch when it sees it.
  uint64_t Pending() const { return m_pending; }
  uint64_t RenderDirtyMask() const { return m_renderDirty; }
  uint64_t SamplerDirtyMask(int word) const { return m_samplerDirty[word & 1]; }

 private:
  void UpdatePending() { m_pending = m_renderDirty | ((m_samplerDirty[0] | m_samplerDirty[1]) ? 1u : 0u); }
  void SetSamplerIndex(int j, uint32_t value);

  uint64_t m_renderDirty = 0;
  uint64_t m_samplerDirty[2] = {0, 0};
  uint64_t m_pending = 0;
  GPUStateStackEntry m_applied;
  uint32_t m_pendingRender[kRenderStateCount];
  uint32_t m_pendingSampler[kSamplerStateCount];
  GPUStateStackEntry m_stack[kGPUStateStackSize];
  int m_depth = 0;
};

extern RenderStateManager g_RenderStateManager;

// Six planes (a, b, c, d) of the current view frustum, normalised; cached until the view or
// projection changes.
const float* Graphics_GetFrustum();
void Graphics_MarkFrustumStale();
