/*
 * Collects render and sampler state changes and passes on those that matter when Commit runs.
 * Setters write the pending arrays and keep the dirty masks and their summary, m_pending, in step;
 * Commit walks the masks, sends the values and copies them into m_applied. Push saves the pending
 * values, and pop feeds them back through the same setters, so restoring a set costs just its
 * differences. Stage textures stand apart, with a single applied copy and no dirty bits. The view
 * frustum cache at the end is independent of all this and is rebuilt on demand.
 */
#include "runner/graphics/RenderStateManager.h"

#include <cmath>
#include <cstring>

#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/StateManager.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"

RenderStateManager g_RenderStateManager;

namespace {

// Float states share the 32-bit slots by bit pattern, so 1.0f is kept as 0x3F800000. Comparisons
// are of bits too: 0.0f and -0.0f count as different values.
uint32_t FloatBits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

// Defaults written by SetDefaults; states 0, 36 and 37 are not touched.
constexpr struct {
  int id;
  uint32_t value;
} kRenderDefaults[] = {
    {1, 0}, {2, 3}, {3, 2}, {4, 1}, {5, 0}, {6, 5}, {7, 6}, {8, 0}, {9, 4}, {10, 0}, {11, 5}, {12, 1}, {13, 0},
    {14, 0}, {15, 0}, {16, 1}, {17, 0 /* 0.0f */}, {18, 0x3F800000 /* 1.0f */}, {19, 0}, {20, 0}, {21, 0},
    {22, 0}, {23, 3}, {24, 15}, {25, 0}, {26, 1}, {27, 1}, {28, 1}, {29, 8}, {30, 0}, {31, 0xFFFFFFFF},
    {32, 0xFFFFFFFF}, {33, 0}, {34, 5}, {35, 6},
};
constexpr uint32_t kSamplerDefaults[kSamplerStatesPerStage] = {1, 1, 1, 1, 1, 0 /* 0.0f */, 0x41800000 /* 16.0f */,
                                                              0 /* 0.0f */, 16, 2};

}  // namespace

// Pending and applied both start as zeros with nothing dirty, so a Commit sends nothing until a
// setter, SetDefaults or ApplyAll has run.
RenderStateManager::RenderStateManager() {
  memset(&m_applied, 0, sizeof m_applied);
  memset(m_pendingRender, 0, sizeof m_pendingRender);
  memset(m_pendingSampler, 0, sizeof m_pendingSampler);
  memset(m_stack, 0, sizeof m_stack);
}

void RenderStateManager::SetState(int id, uint32_t value) {
  if (id < 0 || id >= kRenderStateCount || m_pendingRender[id] == value) return;
  m_pendingRender[id] = value;
  const uint64_t bit = uint64_t(1) << id;
  // Going back to the applied value cancels the change: with 5 applied, setting 2 marks the bit
  // and setting 5 again clears it, so neither is sent.
  if (value != m_applied.render[id])
    m_renderDirty |= bit;
  else
    m_renderDirty &= ~bit;
  UpdatePending();
}

void RenderStateManager::SetStateFloat(int id, float value) { SetState(id, FloatBits(value)); }

// Does no range check: j must be 0-79, which SetSamplerState and the loop in PopState ensure.
// Stage 7, state 3 is j 73, kept as bit 9 of word 1.
void RenderStateManager::SetSamplerIndex(int j, uint32_t value) {
  if (m_pendingSampler[j] == value) return;
  m_pendingSampler[j] = value;
  const uint64_t bit = uint64_t(1) << (j & 63);
  if (value != m_applied.sampler[j])
    m_samplerDirty[j >> 6] |= bit;
  else
    m_samplerDirty[j >> 6] &= ~bit;
  UpdatePending();
}

void RenderStateManager::SetSamplerState(int stage, int state, uint32_t value) {
  if (stage < 0 || stage >= kSamplerStages || state < 0 || state >= kSamplerStatesPerStage) return;
  SetSamplerIndex(stage * kSamplerStatesPerStage + state, value);
}

void RenderStateManager::SetSamplerStateFloat(int stage, int state, float value) {
  SetSamplerState(stage, state, FloatBits(value));
}

uint32_t RenderStateManager::GetSamplerState(int stage, int state) const {
  if (stage < 0 || stage >= kSamplerStages || state < 0 || state >= kSamplerStatesPerStage) return 0;
  return m_pendingSampler[stage * kSamplerStatesPerStage + state];
}

uint32_t RenderStateManager::GetAppliedSamplerState(int stage, int state) const {
  if (stage < 0 || stage >= kSamplerStages || state < 0 || state >= kSamplerStatesPerStage) return 0;
  return m_applied.sampler[stage * kSamplerStatesPerStage + state];
}

// Records the texture at once; Commit does not send it.
void RenderStateManager::SetStageTexture(int stage, GPUTexture* texture) {
  if (stage >= 0 && stage < kSamplerStages) m_applied.textures[stage] = texture;
}

// A freed texture must not come back from a stacked set: it is replaced by null in the applied
// stages and in every set below the depth.
void RenderStateManager::ForgetTexture(GPUTexture* texture) {
  if (!texture) return;
  for (auto& t : m_applied.textures)
    if (t == texture) t = nullptr;
  // Every entry, not only those below the depth: a pop below the bottom of the stack restores
  // entry 0 again after it was popped, and would bind a texture freed in between.
  for (auto& entry : m_stack)
    for (auto& t : entry.textures)
      if (t == texture) t = nullptr;
}

// Sends every dirty render state, then every dirty sampler state, to the state-object cache.
void RenderStateManager::Commit() {
  // m &= m - 1 drops the lowest set bit, so states go out in rising id order: a mask with bits 2
  // and 4 sends 2, then 4. The loop ends at 0, for which __builtin_ctzll has no defined result.
  for (uint64_t m = m_renderDirty; m; m &= m - 1) {
    const int i = __builtin_ctzll(m);
    StateManager_SetRenderState(i, m_pendingRender[i]);
    m_applied.render[i] = m_pendingRender[i];
  }
  for (int w = 0; w < 2; ++w)
    for (uint64_t m = m_samplerDirty[w]; m; m &= m - 1) {
      const int j = w * 64 + __builtin_ctzll(m);
      // Undoes the index: j 73 gives stage 7, state 3.
      StateManager_SetSamplerState(j / kSamplerStatesPerStage, j % kSamplerStatesPerStage, m_pendingSampler[j]);
      m_applied.sampler[j] = m_pendingSampler[j];
    }
  m_renderDirty = 0;
  m_samplerDirty[0] = m_samplerDirty[1] = 0;
  m_pending = 0;
}

// Sends every state, changed or not, by marking all of them dirty before the commit.
void RenderStateManager::ApplyAll() {
  m_renderDirty = (uint64_t(1) << kRenderStateCount) - 1;
  m_samplerDirty[0] = ~uint64_t(0);
  // The second word covers just the remaining 80 - 64 = 16 sampler states; a higher bit would make
  // Commit read past the pending array.
  m_samplerDirty[1] = (uint64_t(1) << (kSamplerStateCount - 64)) - 1;
  UpdatePending();
  Commit();
}

// Changes the stored values but sends nothing itself. Pending and applied are made equal, so the
// dirty bits have to be set by hand for the next Commit to send the whole set, including states 0,
// 36 and 37 with the values they already have.
void RenderStateManager::SetDefaults() {
  for (const auto& d : kRenderDefaults) m_applied.render[d.id] = m_pendingRender[d.id] = d.value;
  for (int s = 0; s < kSamplerStages; ++s)
    for (int k = 0; k < kSamplerStatesPerStage; ++k)
      m_applied.sampler[s * kSamplerStatesPerStage + k] = m_pendingSampler[s * kSamplerStatesPerStage + k] =
          kSamplerDefaults[k];
  m_renderDirty = (uint64_t(1) << kRenderStateCount) - 1;
  m_samplerDirty[0] = ~uint64_t(0);
  m_samplerDirty[1] = (uint64_t(1) << (kSamplerStateCount - 64)) - 1;
  UpdatePending();
  for (auto& t : m_applied.textures) t = nullptr;
}

// The mip filter is left as it was.
void RenderStateManager::SetTexFilterAll(bool linear) {
  for (int s = 0; s < kSamplerStages; ++s) {
    SetSamplerState(s, SS_MAGFILTER, linear ? 1 : 0);
    SetSamplerState(s, SS_MINFILTER, linear ? 1 : 0);
  }
}

// Kind 1 gives the pair 5, 2; kind 2 gives 5, 4; kind 3 gives 1, 4; any other kind gives 5, 6, the
// same pair as the defaults. Colour and alpha get the same factors, and the blend operations are
// not touched.
void RenderStateManager::SetBlendModeKind(int kind) {
  uint32_t src = 5, dst = 6;
  if (kind == 1) {
    dst = 2;
  } else if (kind == 2) {
    dst = 4;
  } else if (kind == 3) {
    src = 1;
    dst = 4;
  }
  SetState(RS_SRCBLEND, src);
  SetState(RS_DESTBLEND, dst);
  SetState(RS_SRCBLENDALPHA, src);
  SetState(RS_DESTBLENDALPHA, dst);
}

// At most 31 sets are held; a push at depth 31 overwrites entry 31 and is reported.
int RenderStateManager::PushState() {
  GPUStateStackEntry& e = m_stack[m_depth];
  // Saves what was asked for, not what was last sent, so no commit is needed before a push.
  // Textures come from the applied set, the one place they are held.
  memcpy(e.render, m_pendingRender, sizeof e.render);
  memcpy(e.sampler, m_pendingSampler, sizeof e.sampler);
  memcpy(e.textures, m_applied.textures, sizeof e.textures);
  if (m_depth < kGPUStateStackSize - 1)
    ++m_depth;
  else
    Graphics_DebugPrintf("GPU state stack has run out of space\n");
  return m_depth;
}

void RenderStateManager::PopState(bool restoreTextures) {
  if (m_depth == 0)
    Graphics_DebugPrintf("Attempting to drop below bottom of GPU state stack\n");
  else
    --m_depth;
  const GPUStateStackEntry& e = m_stack[m_depth];
  // Going through the setters marks just the values that differ from those applied; they are sent
  // at the next Commit.
  for (int i = 0; i < kRenderStateCount; ++i) SetState(i, e.render[i]);
  for (int j = 0; j < kSamplerStateCount; ++j) SetSamplerIndex(j, e.sampler[j]);
  if (restoreTextures) {
    // Stage textures have no pending copy, so the batch is flushed before they are replaced.
    VertexBuilder_Flush();
    for (int s = 0; s < kSamplerStages; ++s) Graphics_SetTexture(s, e.textures[s]);
  }
}

// Reads the set the next pop would restore, without popping it. A result of 0 can also be a stored
// 0, so callers that must tell them apart check Depth first.
uint32_t RenderStateManager::PeekPrevState(int id) const {
  if (m_depth == 0) {
    Graphics_DebugPrintf("RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
    return 0;
  }
  if (id < 0 || id >= kRenderStateCount) return 0;
  return m_stack[m_depth - 1].render[id];
}

// out must have room for 37 x 4 = 148 bytes. State i starts at byte (i - 1) * 4, so state 6 is at
// byte 20, and the shifts give the same byte order on any host.
int RenderStateManager::WriteStates(uint8_t* out) const {
  for (int i = 1; i < kRenderStateCount; ++i) {
    const uint32_t v = m_pendingRender[i];
    for (int b = 0; b < 4; ++b) out[(i - 1) * 4 + b] = uint8_t(v >> (8 * b));
  }
  return kRenderStateCount - 1;
}

namespace {
float g_frustum[24];
// Starts true so that the first request computes the planes.
bool g_frustumStale = true;
}  // namespace

void Graphics_MarkFrustumStale() { g_frustumStale = true; }

// With M = view x projection (row vectors) and Ck its column k: C3 + C0, C3 - C0, C3 - C1,
// C3 + C1, C2, C3 - C2, each scaled to a unit normal.
const float* Graphics_GetFrustum() {
  // The result points to shared storage that the next rebuild overwrites, so a caller that needs
  // the planes for longer must copy them.
  if (!g_frustumStale) return g_frustum;
  Matrix4x4 m;
  Matrix_Multiply(&m, Graphics_GetMatrixPointer(MATRIX_VIEW), Graphics_GetMatrixPointer(MATRIX_PROJECTION));
  auto col = [&m](int k, int r) { return m.m[r * 4 + k]; };
  // A visible point has -w <= x <= w, -w <= y <= w and 0 <= z <= w after projection, and each
  // plane is one of these limits, positive on the inside. The first number is the sign and the
  // second the column: row 2 gives C3 - C1.
  const float sign[6][2] = {{1, 0}, {-1, 0}, {-1, 1}, {1, 1}, {0, 2}, {-1, 2}};
  for (int p = 0; p < 6; ++p) {
    float plane[4];
    for (int r = 0; r < 4; ++r) {
      if (p == 4)
        plane[r] = col(2, r);
      else if (p == 5)
        plane[r] = col(3, r) - col(2, r);
      else
        plane[r] = col(3, r) + sign[p][0] * col(int(sign[p][1]), r);
    }
    // Scaling d with the normal makes a plane's value at a point its distance from the plane. With
    // an identity view and an orthographic width of 200, plane 0 goes from (0.01, 0, 0, 1) to (1,
    // 0, 0, 100), meaning x >= -100. A zero normal gives an all-zero plane instead of a division
    // by zero.
    float len = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    float inv = len > 0 ? 1.0f / len : 0.0f;
    for (int r = 0; r < 4; ++r) g_frustum[p * 4 + r] = plane[r] * inv;
  }
  g_frustumStale = false;
  return g_frustum;
}
