#include "runner/graphics/Graphics_Frame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>

#include "host/gpu/GpuPng.h"
#include "runner/debug/DebugOverlay.h"
#include "runner/debug/Profiler.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Display.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/StateManager.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/run/SharedBlock.h"
#include "runner/value/RealCast.h"

namespace {

struct FrameState {
  int renderW = 640, renderH = 480;
  int vp[4] = {-1, -1, -1, -1};
  int deviceVp[4] = {0, 0, 0, 0};
  int scissor[4] = {0, 0, 0, 0};
  float viewArea[5] = {-1, -1, -1, -1, -1};
  float cull[4] = {0, 0, 0, 0};
  bool inFrame = false;
  int presents = 0;
  int64_t presentDuration = 0, vsyncWait = 0;
  int timingMethod = 1;
  int vsyncsPerFrame = 1;
  double gameSpeed = 60.0;
  int resizeCountdown = 0;
  float refreshRate = 60.0f;
  bool vsyncFailed = false;
  int64_t lastTime = -1, prevTime = -1, timingError = 0;
  int64_t ring[60] = {};
  int ringWrite = 0, ringRead = 0, overlong = 0;
  void (*roomSize)(int*, int*) = nullptr;
  int64_t (*now)() = nullptr;
  void (*sleep)(int64_t) = nullptr;
};
FrameState g_frame;

int64_t NowMicros() {
  if (g_frame.now) return g_frame.now();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SleepMicros(int64_t us) {
  if (g_frame.sleep)
    g_frame.sleep(us);
  else if (us > 0)
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void ResetRing() {
  g_frame.ringWrite = g_frame.ringRead = g_frame.overlong = 0;
}

void ClampToClient(int* w, int* h) {
  const int cw = Graphics_GetClientWidth(), ch = Graphics_GetClientHeight();
  if (cw > 0 && *w >= cw) *w = cw;
  if (ch > 0 && *h >= ch) *h = ch;
}

}  // namespace

// Start-up: render size, display, transform and render-state defaults, a full clear, the
// viewport and the view area over the display.
bool GR_D3D_Init(IWindow* window, int width, int height, uint32_t flags) {
  ClampToClient(&width, &height);
  g_frame.presents = 0;
  g_frame.renderW = width;
  g_frame.renderH = height;
  int result = Graphics_InitDisplay(window, width, height, flags);
  Matrix4x4 id;
  Matrix_Identity(&id);
  Graphics_SetMatrix(MATRIX_WORLD, id);
  Texture_ClearTable();
  Graphics_ForgetShapeTexture();
  if (!Graphics_GetTextureDecodeHook()) Graphics_SetTextureDecodeHook(Graphics_DecodeTextureSource);
  g_RenderStateManager.SetDefaults();
  if (GR_D3D_Device) {
    StateManager_ResetDescriptions();
    g_RenderStateManager.SetState(RS_ALPHABLENDENABLE, 1);
    Graphics_SetTexture(0, nullptr);
    g_RenderStateManager.SetTexFilterAll(Graphics_GetLinearFiltering());
    VertexBuilder_Flush();
    g_RenderStateManager.ApplyAll();
  }
  Graphics_Clear(0, 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
  int dw = 0, dh = 0;
  Graphics_GetDisplaySize(&dw, &dh);
  if (GR_D3D_Device) {
    VertexBuilder_Flush();
    g_frame.vp[0] = g_frame.vp[1] = 0;
    g_frame.vp[2] = dw;
    g_frame.vp[3] = dh;
    Graphics_SetViewportScissor(0, 0, dw, dh);
  }
  Graphics_SetViewArea(0, 0, float(dw), float(dh), 0);
  // Untextured shapes draw with a 1 x 1 white texture of the table.
  Graphics_CreateShapeTexture();
  if (GR_D3D_Device) DebugOverlay_Init();
  return result != 0;
}

bool Start_Frame() {
  if (!GR_D3D_Device) return false;
  ProfilerScope region(kProfilerKindEngine, kProfRegionStartFrame);
  if (!g_frame.inFrame) {
    Graphics_ResetTextureStages();
    SetRenderTarget(0, Graphics_GetScreenTarget(), nullptr);
    g_frame.inFrame = true;
    DebugOverlay_BeginFrame();
  }
  return true;
}

bool End_Frame(bool present) {
  if (!GR_D3D_Device) return false;
  ProfilerScope region(kProfilerKindEngine, kProfRegionEndFrame);
  if (g_frame.inFrame) {
    DebugOverlay_EndFrame();
    VertexBuilder_Flush();
    VertexBuilder_EndFrame();
    g_frame.inFrame = false;
  }
  if (present) {
    const int64_t t0 = NowMicros();
    Graphics_Present();
    g_frame.presentDuration = NowMicros() - g_frame.vsyncWait - t0;
  } else {
    Graphics_WaitVSync();
    g_frame.presentDuration = 0;
  }
  return true;
}

bool Graphics_InFrame() { return g_frame.inFrame; }
int Graphics_GetPresentCount() { return g_frame.presents; }

// Copies the screen render target to the back buffer with one textured strip, identity
// matrices and blending, alpha test, culling and depth off.
void Graphics_BlitScreen() {
  GPUTexture* screen = Graphics_GetScreenTarget();
  // A screen target that is the back buffer already holds the frame.
  if (!screen || !GR_D3D_Device || Graphics_ScreenIsBackBuffer()) return;
  PushRenderTarget();
  for (int s = 0; s < 4; ++s) SetRenderTarget(s, nullptr, nullptr);
  Matrix4x4 saved[3], id;
  Matrix_Identity(&id);
  for (int i = 0; i < 3; ++i) {
    Graphics_GetMatrix(i, &saved[i]);
    Graphics_SetMatrix(i, id);
  }
  StateManager_SetRenderState(RS_ALPHABLENDENABLE, 0);
  StateManager_TakeSnapshot();
  StateManager_SetRenderState(RS_COLORWRITEENABLE, 15);
  StateManager_SetRenderState(RS_ALPHATESTENABLE, 0);
  StateManager_SetRenderState(RS_CULLMODE, 0);
  StateManager_SetRenderState(RS_ZENABLE, 0);
  int sw = 0, sh = 0;
  Graphics_GetSwapChainSize(&sw, &sh);
  Graphics_SetViewportScissor(0, 0, sw, sh);
  struct V {
    float u, v;
    uint32_t c;
    float x, y, z;
  };
  if (V* v = static_cast<V*>(VertexBuilder_Alloc(PR_TRIANGLESTRIP, screen, 24, 4))) {
    v[0] = {0, 1, 0xFFFFFFFF, -1, -1, 0};
    v[1] = {0, 0, 0xFFFFFFFF, -1, 1, 0};
    v[2] = {1, 1, 0xFFFFFFFF, 1, -1, 0};
    v[3] = {1, 0, 0xFFFFFFFF, 1, 1, 0};
  }
  VertexBuilder_Flush();
  for (int i = 0; i < 3; ++i) Graphics_SetMatrix(i, saved[i]);
  StateManager_RestoreSnapshot();
  StateManager_SetRenderState(RS_ALPHABLENDENABLE, 1);
  int dw = 0, dh = 0;
  Graphics_GetDisplaySize(&dw, &dh);
  Graphics_SetViewportScissor(0, 0, dw, dh);
  RestoreRenderTarget();
}

void Graphics_Present() {
  // Only this present's own wait is taken off its duration; a present that does not wait has none.
  g_frame.vsyncWait = 0;
  Graphics_DisplayFirstShow();
  // A runner waiting in game_change watches this counter for the new runner's first frame.
  if (g_frame.presents == 1) ++SharedBlock_Get()->shownCounter;
  Graphics_BlitScreen();
  // Kept before the skip below too: a frame drawn but not presented is still the last one drawn.
  Graphics_KeepPresentedFrame();
  if (g_frame.resizeCountdown == 1) return;
  uint32_t interval;
  if (g_frame.timingMethod == 1 && !g_frame.vsyncFailed) {
    const int64_t t = NowMicros();
    const bool noWait = Graphics_WaitVSync();
    g_frame.vsyncWait = NowMicros() - t;
    interval = noWait ? (g_frame.vsyncsPerFrame == 0 ? 0 : 1) : 1;
  } else {
    interval = Graphics_GetVsync() ? 1 : 0;
  }
  GpuResult r = GR_D3D_Device->Present(interval);
  ++g_frame.presents;
  if (r == GPU_E_DEVICE_REMOVED) {
    Graphics_RecoverDevice();
  } else if (r == GPU_E_INVALID_CALL) {
    // The back buffer no longer fits the window (a mode change behind our back): rebuild it at
    // the current size and give the system a moment; an inactive window just waits.
    if (Graphics_WindowActive()) {
      int w = 0, h = 0;
      Graphics_GetSwapChainSize(&w, &h);
      Graphics_CreateSwapChain(Graphics_GetWindow(), w, h, Graphics_GetInitFlags());
      Graphics_RecreateScreenTarget();
      SleepMicros(1000000);
    }
  } else {
    Graphics_CheckResult(r, "g_SwapChain->Present", __FILE__, __LINE__);
  }
  Graphics_DisplayTrackMonitor();
}

// Sleeps until shortly before the frame is due, then waits for one vertical blank, timing each
// wait in a ring of the last 60. An output that cannot wait, or ten waits in the ring longer
// than 1.1 refresh periods, switch to sleep-based timing (announced once) until the window layer
// resets it.
bool Graphics_WaitVSync() {
  FrameState& f = g_frame;
  if (f.timingMethod == 2) return true;
  f.prevTime = f.lastTime;
  const int64_t target = int64_t(1e6 / (f.gameSpeed > 0 ? f.gameSpeed : 60.0));
  const int64_t refresh = int64_t(1e6 / f.refreshRate);
  int64_t now = NowMicros();
  if (f.lastTime == -1) f.lastTime = now;
  bool result;
  if (f.resizeCountdown == 1) {
    result = false;
  } else if (f.vsyncsPerFrame <= 0) {
    result = true;
  } else if (now - f.lastTime - f.timingError >= target) {
    result = true;
  } else {
    const int64_t sleep = std::max<int64_t>(0, std::min<int64_t>(target - 1500 - (now - f.lastTime) + f.timingError, 1000000));
    SleepMicros(sleep);
    if (!GR_D3D_Device) {
      result = false;
    } else {
      const int64_t t0 = NowMicros();
      const GpuResult r = GR_D3D_Device->WaitForVerticalBlank();
      const int64_t waited = NowMicros() - t0;
      if (Gpu_Failed(r)) {
        Graphics_DebugPrintf("Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
        f.vsyncFailed = true;
        ResetRing();
      } else {
        const int64_t longWait = int64_t(1.1 * double(refresh));
        const int next = (f.ringWrite + 1) % 60;
        if (next == f.ringRead) {
          if (f.ring[f.ringRead] > longWait) --f.overlong;
          f.ringRead = (f.ringRead + 1) % 60;
        }
        f.ring[f.ringWrite] = waited;
        if (waited > longWait) ++f.overlong;
        f.ringWrite = next;
        if (f.overlong >= 10) {
          Graphics_DebugPrintf("Vsync wait times out of bounds - reverting to sleep based timing\n");
          f.vsyncFailed = true;
          ResetRing();
        }
      }
      result = false;
    }
  }
  now = NowMicros();
  f.lastTime = now;
  if (f.prevTime != -1)
    f.timingError = std::clamp<int64_t>(f.prevTime + f.timingError + target - now, -refresh, refresh);
  return result;
}

float Graphics_GetRefreshRate() { return g_frame.refreshRate; }

void Graphics_SetRefreshRate(float hz) {
  if (hz > 0) g_frame.refreshRate = hz;
}

void Graphics_ResetVsyncTiming() {
  g_frame.vsyncFailed = false;
  ResetRing();
}

// Times kept from the previous clock mean nothing on the new one, so the pacing starts afresh.
void Graphics_SetTimeHooks(int64_t (*now)(), void (*sleep)(int64_t)) {
  g_frame.lastTime = -1;
  g_frame.prevTime = -1;
  g_frame.timingError = 0;
  g_frame.now = now;
  g_frame.sleep = sleep;
}

bool Graphics_VsyncTimingFailed() { return g_frame.vsyncFailed; }
int64_t Graphics_GetPresentDuration() { return g_frame.presentDuration; }
void Graphics_SetTimingMethod(int method) { g_frame.timingMethod = method; }
void Graphics_SetVsyncsPerFrame(int n) { g_frame.vsyncsPerFrame = n; }
void Graphics_SetGameSpeed(double fps) { g_frame.gameSpeed = fps; }
void Graphics_SetResizeCountdown(int frames) { g_frame.resizeCountdown = frames; }
int Graphics_GetResizeCountdown() { return g_frame.resizeCountdown; }
void Graphics_SetRoomSizeHook(void (*hook)(int*, int*)) { g_frame.roomSize = hook; }

// Stands in for applying the display mode until the window layer does its part: the back buffer
// and screen target follow the display size, and vsync timing is tried again.
bool Graphics_ResetDisplay() {
  Graphics_ApplyDisplayModeChecked();
  Graphics_Clear(0, 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
  g_RenderStateManager.ApplyAll();
  return true;
}

namespace {
std::string g_lastFramePng;
bool g_keepFrames = false;  // snapshots of chosen frames are written
// The frame as presented, when the screen target is the window's back buffer (which holds nothing
// defined after a present) and a last frame is to be written.
std::vector<uint8_t> g_presentedFrame;

// Only a screen drawn into the window's framebuffer loses the frame at the present; an offscreen
// back buffer keeps it for the read after.
bool FrameGoneAfterPresent() {
  return Graphics_ScreenIsBackBuffer() && GR_D3D_Device && GR_D3D_Device->BackBufferIsWindow();
}
}  // namespace

void Graphics_KeepPresentedFrame() {
  GPUTexture* s = Graphics_GetScreenTarget();
  if ((g_lastFramePng.empty() && !g_keepFrames) || !s || !FrameGoneAfterPresent()) return;
  g_presentedFrame = Graphics_ReadScreen(0, 0, s->width, s->height);
}

void Graphics_SetLastFramePngPath(const char* path) { g_lastFramePng = path ? path : ""; }
const char* Graphics_GetLastFramePngPath() { return g_lastFramePng.c_str(); }
void Graphics_SetKeepPresentedFrames(bool keep) { g_keepFrames = keep; }

// The whole screen render target as it stands (the last frame drawn, once End_Frame has run), as the
// window shows it.
bool Graphics_WriteScreenPng(const char* path) {
  GPUTexture* s = Graphics_GetScreenTarget();
  if (!s || !GR_D3D_Device) return false;
  std::vector<uint8_t> px;
  if (FrameGoneAfterPresent() && g_presentedFrame.size() == size_t(s->width) * size_t(s->height) * 4)
    px = g_presentedFrame;
  else
    px = Graphics_ReadScreen(0, 0, s->width, s->height);
  // The window shows the back buffer opaque, whatever alpha the frame left in it (a room that does
  // not clear the display never writes alpha there): the picture is what the window shows.
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  std::string error;
  if (GpuPng_WriteRGBA(path, uint32_t(s->width), uint32_t(s->height), px.data(), px.size(), &error)) return true;
  Graphics_DebugPrintf("Could not write the frame to %s: %s\n", path ? path : "", error.c_str());
  return false;
}

bool Graphics_GetScreenPixel(int x, int y, uint32_t* value) {
  *value = 0;
  const std::vector<uint8_t> px = Graphics_ReadScreen(x, y, 1, 1);
  if (px.size() != 4) return false;
  // Script colours are 0x00BBGGRR.
  *value = uint32_t(px[0]) | (uint32_t(px[1]) << 8) | (uint32_t(px[2]) << 16);
  return true;
}

// The last frame is still in the screen render target here; the switch writes it before the
// device goes.
void Graphics_Shutdown() {
  if (!g_lastFramePng.empty()) Graphics_WriteScreenPng(g_lastFramePng.c_str());
  Graphics_FreeShapeTexture();
  DebugOverlay_Shutdown();
  Graphics_ReleaseDevice();
}

void Graphics_SetRenderSize(int w, int h) {
  ClampToClient(&w, &h);
  if (w == g_frame.renderW && h == g_frame.renderH) return;
  g_frame.renderW = w;
  g_frame.renderH = h;
  VertexBuilder_Flush();
  Graphics_SetViewport(0, 0, w, h);
  Graphics_SetViewArea(0, 0, float(w), float(h), 0);
}

void Graphics_GetRenderSize(int* w, int* h) {
  *w = g_frame.renderW;
  *h = g_frame.renderH;
}

void Graphics_SetViewport(int x, int y, int w, int h) {
  if (!GR_D3D_Device) return;
  VertexBuilder_Flush();
  g_frame.vp[0] = x;
  g_frame.vp[1] = y;
  g_frame.vp[2] = w;
  g_frame.vp[3] = h;
  Graphics_SetViewportScissor(x, y, w, h);
}

void Graphics_GetViewport(int* x, int* y, int* w, int* h) {
  *x = g_frame.vp[0];
  *y = g_frame.vp[1];
  *w = g_frame.vp[2];
  *h = g_frame.vp[3];
}

// The far edge of a rectangle given by start and size, held to the integer range: a script may pass
// any start and size, and the sum must not overflow.
static int FarEdge(int start, int size) {
  return Int64_ClampToInt32(int64_t(start) + size);
}

void Graphics_SetViewportScissor(int x, int y, int w, int h) {
  g_frame.deviceVp[0] = g_frame.scissor[0] = x;
  g_frame.deviceVp[1] = g_frame.scissor[1] = y;
  g_frame.deviceVp[2] = g_frame.scissor[2] = w;
  g_frame.deviceVp[3] = g_frame.scissor[3] = h;
  if (!GR_D3D_Context) return;
  GR_D3D_Context->SetViewport({float(x), float(y), float(w), float(h), 0.0f, 1.0f});
  GR_D3D_Context->SetScissor({x, y, FarEdge(x, w), FarEdge(y, h)});
}

void Graphics_SetScissor(int x, int y, int w, int h) {
  g_frame.scissor[0] = x;
  g_frame.scissor[1] = y;
  g_frame.scissor[2] = w;
  g_frame.scissor[3] = h;
  if (GR_D3D_Context) GR_D3D_Context->SetScissor({x, y, FarEdge(x, w), FarEdge(y, h)});
}

void Graphics_GetScissor(int* x, int* y, int* w, int* h) {
  *x = g_frame.scissor[0];
  *y = g_frame.scissor[1];
  *w = g_frame.scissor[2];
  *h = g_frame.scissor[3];
}

// View = look-at from the area's centre at z -16000 with the up vector turned by the angle;
// projection = orthographic of the area with y growing downwards, depth 1 to 32000.
void Graphics_SetViewArea(float x, float y, float w, float h, float angle) {
  const float v[5] = {x, y, w, h, angle};
  std::copy(v, v + 5, g_frame.viewArea);
  Graphics_SetCullRect(x, y, w, h, angle);
  const float a = -angle * kDegToRad;
  const float from[3] = {x + w / 2, y + h / 2, -16000.0f}, to[3] = {x + w / 2, y + h / 2, 0.0f};
  const float up[3] = {std::sin(a), std::cos(a), 0.0f};
  Matrix4x4 view, proj;
  Matrix_BuildLookAt(&view, from, to, up);
  Matrix_BuildOrtho(&proj, w, -h, 1.0f, 32000.0f);
  Graphics_SetMatrices(nullptr, &view, &proj);
}

void Graphics_GetViewArea(float out[5]) { std::copy(g_frame.viewArea, g_frame.viewArea + 5, out); }

void Graphics_SetCullRect(float x, float y, float w, float h, float angle) {
  if (std::fabs(angle) < 0.001f) {
    g_frame.cull[0] = x - 0.999f;
    g_frame.cull[1] = y - 0.999f;
    g_frame.cull[2] = x + w + 0.999f;
    g_frame.cull[3] = y + h + 0.999f;
    return;
  }
  const float c = std::fabs(std::cos(angle * kDegToRad)), s = std::fabs(std::sin(angle * kDegToRad));
  const float W = c * w + s * h, H = s * w + c * h;
  g_frame.cull[0] = x + (w - W) / 2;
  g_frame.cull[1] = y + (h - H) / 2;
  g_frame.cull[2] = x + (w + W) / 2;
  g_frame.cull[3] = y + (h + H) / 2;
}

void Graphics_GetCullRect(float out[4]) { std::copy(g_frame.cull, g_frame.cull + 4, out); }

void Graphics_SaveViewState(GraphicsViewState* out) {
  Graphics_GetMatrix(MATRIX_VIEW, &out->view);
  Graphics_GetMatrix(MATRIX_PROJECTION, &out->projection);
  std::copy(g_frame.viewArea, g_frame.viewArea + 5, out->viewArea);
  std::copy(g_frame.cull, g_frame.cull + 4, out->cull);
}

void Graphics_RestoreViewState(const GraphicsViewState& state) {
  Graphics_SetMatrices(nullptr, &state.view, &state.projection);
  std::copy(state.viewArea, state.viewArea + 5, g_frame.viewArea);
  std::copy(state.cull, state.cull + 4, g_frame.cull);
}

void Graphics_SetViewAreaFromMatrices(const Matrix4x4& view, const Matrix4x4& projection, const Matrix4x4* invView,
                                      const Matrix4x4* invViewProjection) {
  float* va = g_frame.viewArea;
  if (projection.m[2 * 4 + 3] != 0.0f) {
    int rw = 1, rh = 1;
    if (g_frame.roomSize) g_frame.roomSize(&rw, &rh);
    va[0] = va[1] = 0;
    va[2] = float(rw);
    va[3] = float(rh);
    va[4] = 0;
    Graphics_SetCullRect(va[0], va[1], va[2], va[3], va[4]);
    return;
  }
  Matrix4x4 iv, ivp;
  if (invView) {
    iv = *invView;
  } else {
    iv = view;
    Matrix_Invert(&iv);
  }
  if (invViewProjection) {
    ivp = *invViewProjection;
  } else {
    Matrix_Multiply(&ivp, &view, &projection);
    Matrix_Invert(&ivp);
  }
  const float pts[4][4] = {{-1, 0, 0, 1}, {1, 0, 0, 1}, {0, -1, 0, 1}, {0, 1, 0, 1}};
  float w[4][4];
  for (int i = 0; i < 4; ++i) Matrix_TransformVec4(&ivp, pts[i], w[i]);
  auto dist = [](const float* a, const float* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  };
  const float width = dist(w[0], w[1]), height = dist(w[2], w[3]);
  va[0] = iv.m[12] - width / 2;
  va[1] = iv.m[13] - height / 2;
  va[2] = width;
  va[3] = height;
  float hx = w[3][0] - w[2][0], hy = w[3][1] - w[2][1];
  const float len = std::sqrt(hx * hx + hy * hy);
  float ny = len > 0 ? std::clamp(hy / len, -1.0f, 1.0f) : 1.0f;
  float angle = std::acos(ny) / kDegToRad;
  if (hx < 0) angle = 360.0f - angle;
  va[4] = angle;
  Graphics_SetCullRect(va[0], va[1], va[2], va[3], va[4]);
}

std::vector<uint8_t> Graphics_ReadScreen(int x, int y, int w, int h) {
  std::vector<uint8_t> px;
  GPUTexture* s = Graphics_GetScreenTarget();
  VertexBuilder_Flush();
  if (!s || !s->resources || !s->resources->texture || w <= 0 || h <= 0) return px;
  Graphics_EnsureDeviceTexture(s, true, -1, nullptr, 0, 0);
  px.resize(size_t(w) * h * 4);
  if (Gpu_Failed(GR_D3D_Context->ReadTexture(s->resources->texture, uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h),
                                             px.data())))
    px.clear();
  return px;
}

// Flushes, points view and projection at the bound target's pixels, draws the region and puts
// the matrices, viewport and scissor back.
void Graphics_DrawTextureToTarget(float x, float y, GPUTexture* texture, float sx, float sy, float sw, float sh) {
  if (!texture || texture->width <= 0 || texture->height <= 0) return;
  VertexBuilder_Flush();
  Matrix4x4 saved[3];
  for (int i = 0; i < 3; ++i) Graphics_GetMatrix(i, &saved[i]);
  int tw = 0, th = 0;
  Graphics_GetTargetSize(&tw, &th);
  const float from[3] = {tw / 2.0f, th / 2.0f, -16000.0f}, to[3] = {tw / 2.0f, th / 2.0f, 0.0f}, up[3] = {0, 1, 0};
  Matrix4x4 view, proj;
  Matrix_BuildLookAt(&view, from, to, up);
  Matrix_BuildOrtho(&proj, float(tw), -float(th), 1.0f, 32000.0f);
  Graphics_SetMatrices(nullptr, &view, &proj);
  const float u0 = sx / texture->width, v0 = sy / texture->height;
  const float u1 = (sx + sw) / texture->width, v1 = (sy + sh) / texture->height;
  struct V {
    float u, v;
    uint32_t c;
    float x, y, z;
  };
  if (V* v = static_cast<V*>(VertexBuilder_Alloc(PR_TRIANGLELIST, texture, 24, 6))) {
    const V q[6] = {{u0, v0, 0xFFFFFFFF, x, y, 0},           {u1, v0, 0xFFFFFFFF, x + sw, y, 0},
                    {u0, v1, 0xFFFFFFFF, x, y + sh, 0},      {u1, v0, 0xFFFFFFFF, x + sw, y, 0},
                    {u1, v1, 0xFFFFFFFF, x + sw, y + sh, 0}, {u0, v1, 0xFFFFFFFF, x, y + sh, 0}};
    std::copy(q, q + 6, v);
  }
  VertexBuilder_Flush();
  Graphics_SetMatrices(&saved[MATRIX_WORLD], &saved[MATRIX_VIEW], &saved[MATRIX_PROJECTION]);
  const int* d = g_frame.deviceVp;
  const int* sc = g_frame.scissor;
  const int scissor[4] = {sc[0], sc[1], sc[2], sc[3]};
  Graphics_SetViewportScissor(d[0], d[1], d[2], d[3]);
  Graphics_SetScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
}

void Graphics_SetMatrixFromFloats(int kind, const Matrix4x4& m) {
  if (kind == 2) {
    Graphics_SetMatrix(MATRIX_WORLD, m);
  } else if (kind == 1) {
    Graphics_SetMatrix(MATRIX_PROJECTION, m);
    Graphics_SetViewAreaFromMatrices(*Graphics_GetMatrixPointer(MATRIX_VIEW), m, nullptr, nullptr);
  } else if (kind == 0) {
    Graphics_SetMatrix(MATRIX_VIEW, m);
    Matrix4x4 flip, proj;
    Matrix_Identity(&flip);
    flip.m[5] = -1.0f;
    Matrix_Multiply(&proj, Graphics_GetMatrixPointer(MATRIX_PROJECTION), &flip);
    Graphics_SetViewAreaFromMatrices(m, proj, nullptr, nullptr);
  }
}
