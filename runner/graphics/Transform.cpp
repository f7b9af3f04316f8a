#include "runner/graphics/Transform.h"

#include <cmath>

#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/StateManager.h"
#include "runner/graphics/VertexBuilder.h"

namespace {

struct TransformBlock {
  Matrix4x4 m[5];
  TransformBlock() {
    for (auto& x : m) Matrix_Identity(&x);
  }
};
TransformBlock g_block;
uint32_t g_lastClearColour = 0;

// What culling needs of the matrices, worked out again only after a matrix changes: the world
// matrix's largest axis scale and whether it is the identity, and the frustum's six planes by
// coefficient (a, b, c, d), in two groups of four lanes so that all planes are tested at once. The
// two spare lanes (0, 0, 0, +inf) never cull. The frustum follows the view and projection, which
// change only through the setters here, and each of those marks this stale.
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t LaneMask __attribute__((vector_size(16)));
struct WorldCull {
  bool stale = true;
  bool identity = true;
  float scale = 1;
  Lanes a[2], b[2], c[2], d[2];
} g_worldCull;

void UpdateFrustumLanes() {
  const float* f = Graphics_GetFrustum();
  float lanes[4][8];
  for (int p = 0; p < 8; ++p)
    for (int k = 0; k < 4; ++k) lanes[k][p] = p < 6 ? f[p * 4 + k] : (k == 3 ? INFINITY : 0.0f);
  for (int g = 0; g < 2; ++g)
    for (int l = 0; l < 4; ++l) {
      g_worldCull.a[g][l] = lanes[0][g * 4 + l];
      g_worldCull.b[g][l] = lanes[1][g * 4 + l];
      g_worldCull.c[g][l] = lanes[2][g * 4 + l];
      g_worldCull.d[g][l] = lanes[3][g * 4 + l];
    }
}

void UpdateWorldCull() {
  UpdateFrustumLanes();
  const float* m = g_block.m[MATRIX_WORLD].m;
  float s2 = 0;
  for (int c = 0; c < 3; ++c) {
    const float l = m[c] * m[c] + m[4 + c] * m[4 + c] + m[8 + c] * m[8 + c];
    if (l > s2) s2 = l;
  }
  g_worldCull.scale = std::sqrt(s2);
  g_worldCull.identity = true;
  for (int i = 0; i < 16; ++i)
    if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) g_worldCull.identity = false;
  g_worldCull.stale = false;
}

void Recompute() {
  Matrix_Multiply(&g_block.m[MATRIX_WORLD_VIEW], &g_block.m[MATRIX_WORLD], &g_block.m[MATRIX_VIEW]);
  Matrix_Multiply(&g_block.m[MATRIX_WORLD_VIEW_PROJECTION], &g_block.m[MATRIX_WORLD_VIEW], &g_block.m[MATRIX_PROJECTION]);
}

void Publish(bool viewOrProjection) {
  g_worldCull.stale = true;
  if (IUserShaderPipeline* s = Graphics_GetCurrentShader()) s->SetMatrices(g_block.m);
  StateManager_MarkDirty(SM_DIRTY_MATRICES);
  if (viewOrProjection) Graphics_MarkFrustumStale();
}

}  // namespace

void Graphics_GetMatrix(int index, Matrix4x4* out) {
  if (index >= 0 && index < 5) *out = g_block.m[index];
}

const Matrix4x4* Graphics_GetMatrixPointer(int index) { return (index >= 0 && index < 5) ? &g_block.m[index] : nullptr; }

void Graphics_SetMatrix(int index, const Matrix4x4& m) {
  if (!GR_D3D_Device || index < 0 || index > 2) return;
  VertexBuilder_Flush();
  g_block.m[index] = m;
  Recompute();
  Publish(index <= 1);
}

void Graphics_SetMatrices(const Matrix4x4* world, const Matrix4x4* view, const Matrix4x4* projection) {
  if (!GR_D3D_Device) return;
  VertexBuilder_Flush();
  if (view) g_block.m[MATRIX_VIEW] = *view;
  if (projection) g_block.m[MATRIX_PROJECTION] = *projection;
  if (world) g_block.m[MATRIX_WORLD] = *world;
  if (view || world) Matrix_Multiply(&g_block.m[MATRIX_WORLD_VIEW], &g_block.m[MATRIX_WORLD], &g_block.m[MATRIX_VIEW]);
  Matrix_Multiply(&g_block.m[MATRIX_WORLD_VIEW_PROJECTION], &g_block.m[MATRIX_WORLD_VIEW], &g_block.m[MATRIX_PROJECTION]);
  Publish(view || projection);
}

// Sprites are culled one by one, so the per-matrix part is kept between calls. With the identity
// world matrix and finite coordinates the transformed point is the point itself (every product
// with a 0 or 1 entry is exact), so the shortcut answers exactly as the full transform does.
bool Graphics_SphereInFrustum(float x, float y, float z, float radius) {
  if (g_worldCull.stale) UpdateWorldCull();
  float px = x, py = y, pz = z, r = radius;
  if (!g_worldCull.identity || !std::isfinite(x + y + z)) {
    const float* m = g_block.m[MATRIX_WORLD].m;
    r = g_worldCull.scale * radius;
    px = x * m[0] + y * m[4] + z * m[8] + m[12];
    py = x * m[1] + y * m[5] + z * m[9] + m[13];
    pz = x * m[2] + y * m[6] + z * m[10] + m[14];
  }
  // Each lane works out a * px + b * py + c * pz + d in the order one plane at a time would, so
  // the answer is the same bit for bit; a NaN compares false in both.
  const WorldCull& w = g_worldCull;
  const Lanes vx = {px, px, px, px}, vy = {py, py, py, py}, vz = {pz, pz, pz, pz};
  const float nr = -r;
  const Lanes limit = {nr, nr, nr, nr};
  const LaneMask behind = (w.a[0] * vx + w.b[0] * vy + w.c[0] * vz + w.d[0] < limit) |
                          (w.a[1] * vx + w.b[1] * vy + w.c[1] * vz + w.d[1] < limit);
  return (behind[0] | behind[1] | behind[2] | behind[3]) == 0;
}

uint32_t Graphics_GetLastClearColour() { return g_lastClearColour; }

// A viewport covering the whole target clears views directly; a smaller one draws a quad over
// the viewport with the colour pipeline and states that write exactly what the flags ask for.
void Graphics_Clear(uint32_t colour, float depth, uint32_t stencil, int flags) {
  if (!GR_D3D_Device || flags == 0) return;
  IGpuRenderTargetView* views[4] = {};
  int targets = 0, tw = 0, th = 0;
  for (int s = 0; s < 4; ++s) {
    GPUTexture* t = Graphics_GetRenderTarget(s);
    if (!t) continue;
    if (!t->resources) SetupD3DTexture(t, -1, nullptr, 0, 0);
    if (!t->resources || !t->resources->targetView) continue;
    if (targets == 0) {
      tw = t->width;
      th = t->height;
    }
    views[targets++] = t->resources->targetView;
  }
  IGpuDepthStencilView* dsv = nullptr;
  if (GPUTexture* d = Graphics_GetRenderTarget(4)) {
    if (!d->resources) SetupD3DTexture(d, -1, nullptr, 0, 0);
    if (d->resources) dsv = d->resources->depthView;
  }
  if (targets == 0) {
    views[targets++] = Graphics_GetBackBufferView();
    Graphics_GetTargetSize(&tw, &th);
  }
  int vx, vy, vw, vh;
  Graphics_GetViewport(&vx, &vy, &vw, &vh);
  if ((vx == 0 && vy == 0 && vw == tw && vh == th) || vw < 0) {
    VertexBuilder_Flush();
    StateManager_TakeSnapshot();
    StateManager_SetRenderState(RS_COLORWRITEENABLE, 15);
    if (flags & CLEAR_COLOUR) {
      g_lastClearColour = colour;
      const float rgba[4] = {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                             float((colour >> 16) & 0xFF) / 255.0f, float(colour >> 24) / 255.0f};
      for (int i = 0; i < targets; ++i)
        if (views[i]) GR_D3D_Context->ClearRenderTarget(views[i], rgba);
    }
    if ((flags & (CLEAR_DEPTH | CLEAR_STENCIL)) && dsv)
      GR_D3D_Context->ClearDepthStencil(dsv, (flags & CLEAR_DEPTH) != 0, (flags & CLEAR_STENCIL) != 0, depth,
                                        uint8_t(stencil));
    StateManager_RestoreSnapshot();
    return;
  }
  Matrix4x4 saved[3], id;
  Matrix_Identity(&id);
  for (int i = 0; i < 3; ++i) {
    saved[i] = g_block.m[i];
    Graphics_SetMatrix(i, id);
  }
  StateManager_TakeSnapshot();
  StateManager_SetRenderState(RS_CULLMODE, 0);
  StateManager_SetRenderState(RS_ALPHATESTENABLE, 0);
  StateManager_SetRenderState(RS_ALPHABLENDENABLE, 0);
  StateManager_SetRenderState(RS_COLORWRITEENABLE, (flags & CLEAR_COLOUR) ? 15 : 0);
  if (flags & CLEAR_DEPTH) {
    StateManager_SetRenderState(RS_ZENABLE, 1);
    StateManager_SetRenderState(RS_ZFUNC, 8);
    StateManager_SetRenderState(RS_ZWRITEENABLE, 1);
  } else {
    StateManager_SetRenderState(RS_ZENABLE, 0);
  }
  if (flags & CLEAR_STENCIL) {
    StateManager_SetRenderState(RS_STENCILENABLE, 1);
    StateManager_SetRenderState(RS_STENCILFUNC, 8);
    StateManager_SetRenderState(RS_STENCILMASK, 0xFFFFFFFF);
    StateManager_SetRenderState(RS_STENCILWRITEMASK, 0xFFFFFFFF);
    StateManager_SetRenderState(RS_STENCILPASS, 3);
    StateManager_SetRenderState(RS_STENCILREF, stencil);
  } else {
    StateManager_SetRenderState(RS_STENCILENABLE, 0);
  }
  int colourTargets = 0;
  GPUTexture* colourTex[4] = {};
  for (int s = 0; s < 4; ++s)
    if (GPUTexture* t = Graphics_GetRenderTarget(s)) colourTex[colourTargets++] = t;
  const bool several = colourTargets > 1;
  if (several) PushRenderTarget();
  IUserShaderPipeline* shader = Graphics_GetCurrentShader();
  Graphics_SetCurrentShader(nullptr);
  const int passes = several ? colourTargets : 1;
  for (int i = 0; i < passes; ++i) {
    if (several) SetRenderTarget(0, colourTex[i], colourTex[i]);
    struct V {
      float x, y, z;
      uint32_t c;
    };
    V* v = static_cast<V*>(VertexBuilder_Alloc(5, nullptr, 16, 4));
    const float xs[4] = {-1, -1, 1, 1}, ys[4] = {-1, 1, -1, 1};
    for (int k = 0; k < 4; ++k) v[k] = {xs[k], ys[k], depth, colour};
    VertexBuilder_Flush();
  }
  if (several) RestoreRenderTarget();
  for (int i = 0; i < 3; ++i) Graphics_SetMatrix(i, saved[i]);
  StateManager_RestoreSnapshot();
  Graphics_SetCurrentShader(shader);
}
