/*
 * Keeps the process's one GPU device alive and holds the display settings around it in g_display.
 * Start-up goes through Graphics_InitDisplay, which makes the device, its back buffer and then the
 * objects that live on it; recovery tears those down and repeats the same steps with the
 * remembered window, size and flags. Device objects must go before the device and return after it,
 * and hooks let other modules join both passes. Device calls made here mostly report failure
 * through Graphics_CheckResult, which falls silent after a lost device until the next creation.
 */
#include "runner/graphics/Graphics_Device.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "runner/graphics/BuiltinPipelines.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Display.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/StateManager.h"
#include "runner/graphics/VertexBuilder.h"

// The device is owned here and deleted on recovery and release. The context is obtained from it
// through GetContext and not deleted separately, so both pointers are set to null together.
IGpuDevice* GR_D3D_Device = nullptr;
IGpuContext* GR_D3D_Context = nullptr;

namespace {

struct Display {
  GraphicsDeviceFactory factory = nullptr;
  IGpuContextProvider* windowProvider = nullptr;
  // Survives Graphics_RecoverDevice so that the replacement device can be built on the same
  // provider; the window provider is a plain pointer and is not freed here.
  std::unique_ptr<IGpuContextProvider> headless;
  void* window = nullptr;
  uint32_t initFlags = 0;
  int swapWidth = 0, swapHeight = 0;
  int displayWidth = 0, displayHeight = 0;
  int clientWidth = 0, clientHeight = 0;
  IGpuRenderTargetView* backBufferView = nullptr;
  // Each usable sample count is stored as its own bit: counts 2, 4 and 8 give 2 | 4 | 8 = 0xE.
  uint32_t multisampleMask = 0;
  int antialias = 0;
  bool vsync = false, linearFilter = false, keepAspect = false;
  bool deviceLostReported = false;
  bool deviceReady = false;
  std::vector<GraphicsDeviceHooks> hooks;
};
Display g_display;

}  // namespace

void Graphics_CheckResult(GpuResult hr, const char* call, const char* path, int line) {
  if (!Gpu_Failed(hr) || g_display.deviceLostReported) return;
  const char* file = path ? path : "";
  // Leaves the pointer on the last separator, so "a/b/x.cpp" is printed as "/x.cpp".
  for (const char* p = file; *p; ++p)
    if (*p == '/' || *p == '\\') file = p;
  char text[1024];
  int n = snprintf(text, sizeof text, "GPU function failed: result: 0x%x\n\nCall: %s at line %d in file %s",
                   uint32_t(hr), call ? call : "", line, file);
  if (hr == GPU_E_DEVICE_REMOVED) {
    // Set before anything is shown, so the failures that follow from the same loss are dropped at
    // the top of this function.
    g_display.deviceLostReported = true;
    GpuResult reason = GR_D3D_Device ? GR_D3D_Device->GetDeviceRemovedReason() : GPU_E_DEVICE_REMOVED;
    // snprintf returns the length it wanted to write, which can exceed the buffer; without this
    // test the remaining size would wrap around to a huge value.
    if (n > 0 && size_t(n) < sizeof text)
      snprintf(text + n, sizeof text - size_t(n), "\nDevice lost - reason: 0x%x\n", uint32_t(reason));
    // A reason equal to the removal code itself adds no detail, so the text goes only to the debug
    // console. A more specific reason falls through to the message.
    if (reason == GPU_E_DEVICE_REMOVED) {
      Graphics_DebugPrintf("%s", text);
      return;
    }
  }
  Graphics_ShowMessage(text);
}

void Graphics_SetDeviceFactory(GraphicsDeviceFactory factory) { g_display.factory = factory; }
void Graphics_SetContextProvider(IGpuContextProvider* provider) { g_display.windowProvider = provider; }
// Entries stay for the life of the process. One added after the device objects were created gets
// its first recreate call at the next recovery.
void Graphics_AddDeviceHooks(GraphicsDeviceHooks hooks) { g_display.hooks.push_back(hooks); }

// Tries the window's GL context, then a headless EGL one, and says which was taken with the GL
// version and renderer it reports. With neither, one failure report and no device: every frame
// function then returns without drawing.
void Graphics_CreateDevice() {
  g_display.deviceLostReported = false;
  // A factory that returns null ends the search: neither GL path is tried and no failure is
  // reported.
  if (g_display.factory) {
    GR_D3D_Device = g_display.factory();
  } else {
    GpuResult r = GPU_E_FAIL;
    if (g_display.windowProvider) {
      r = GpuDevice_CreateGL(g_display.windowProvider, GpuGLOptions{}, &GR_D3D_Device);
      if (!Gpu_Failed(r) && GR_D3D_Device)
        Graphics_DebugPrintf("OpenGL: Using window device (%s)\n", GR_D3D_Device->Name());
    }
    // Tests the global rather than the result code, so callers must have set it to null first, as
    // recovery and release do.
    if (!GR_D3D_Device) {
      std::string why;
      if (!g_display.headless) g_display.headless = GpuEgl_CreateSurfaceless(&why);
      if (g_display.headless) r = GpuDevice_CreateGL(g_display.headless.get(), GpuGLOptions{}, &GR_D3D_Device);
      if (GR_D3D_Device) Graphics_DebugPrintf("OpenGL: Using EGL surfaceless device (%s)\n", GR_D3D_Device->Name());
      else if (!why.empty()) Graphics_DebugPrintf("OpenGL: No EGL surfaceless context: %s\n", why.c_str());
    }
    // A success code without a device is turned into GPU_E_FAIL, because Graphics_CheckResult
    // ignores success.
    if (!GR_D3D_Device) Graphics_CheckResult(Gpu_Failed(r) ? r : GPU_E_FAIL, "GpuDevice_CreateGL", __FILE__, __LINE__);
  }
  GR_D3D_Context = GR_D3D_Device ? GR_D3D_Device->GetContext() : nullptr;
}

// First call and resizes alike: a back buffer of the size, its view bound alone, a viewport over
// it, cleared to opaque black.
void Graphics_CreateSwapChain(void* window, int width, int height, uint32_t initFlags) {
  // Stored before the device check, so the size getters answer without a device and recovery can
  // repeat the call.
  g_display.window = window;
  g_display.initFlags = initFlags;
  g_display.swapWidth = g_display.displayWidth = width;
  g_display.swapHeight = g_display.displayHeight = height;
  if (!GR_D3D_Device) return;
  // A screen target that is the back buffer itself lets go of it before it is re-made, and is made
  // again on the new one.
  const bool screenOnBackBuffer = Graphics_ScreenIsBackBuffer();
  if (screenOnBackBuffer) Graphics_FreeScreenTarget();
  // Unbinding, releasing the view and flushing come before the resize so that this code no longer
  // holds the old back buffer through a binding or its view.
  GR_D3D_Context->SetRenderTargets(0, nullptr, nullptr);
  Gpu_SafeRelease(g_display.backBufferView);
  GR_D3D_Context->Flush();
  // A size of 0 becomes 1 for the device only: a 0 by 0 request makes a 1 by 1 buffer while the
  // stored size stays 0 by 0.
  GpuResult r = GR_D3D_Device->ResizeBackBuffer(uint32_t(width > 0 ? width : 1), uint32_t(height > 0 ? height : 1));
  Graphics_CheckResult(r, "g_SwapChain->ResizeBuffers", __FILE__, __LINE__);
  IGpuTexture* back = GR_D3D_Device->GetBackBuffer();
  if (!back) return;
  r = GR_D3D_Device->CreateRenderTargetView(back, &g_display.backBufferView);
  Graphics_CheckResult(r, "GR_D3D_Device->CreateRenderTargetView", __FILE__, __LINE__);
  // Uses the buffer's real size, which can differ from the request, as with the raised zero size
  // above.
  GpuViewport vp{0, 0, float(back->GetDesc().width), float(back->GetDesc().height), 0, 1};
  GR_D3D_Context->SetViewport(vp);
  GR_D3D_Context->SetRenderTargets(1, &g_display.backBufferView, nullptr);
  const float black[4] = {0, 0, 0, 1};
  if (g_display.backBufferView) GR_D3D_Context->ClearRenderTarget(g_display.backBufferView, black);
  if (screenOnBackBuffer) Graphics_CreateScreenTarget();
}

namespace {

void CreateDeviceObjects() {
  Graphics_SetMaxTextureSize();
  Graphics_RecreateBuiltinTargets();
  VertexBuilder_Init();
  // Runs in the order of registration, while deviceReady is still false on start-up and recovery;
  // a format query made from a hook then gets the fixed list in Graphics_GetFormatSupport.
  for (const auto& h : g_display.hooks)
    if (h.recreate) h.recreate();
  // A new device has none of the state set on the old one, so every bit is marked for sending
  // again.
  StateManager_MarkDirty(0xFFFFFFFF);
  g_display.deviceReady = true;
}

void ProbeMultisample() {
  g_display.multisampleMask = 0;
  if (!GR_D3D_Device) return;
  for (uint32_t n = 2; n <= 16; n *= 2) {
    uint32_t levels = 0;
    Graphics_CheckResult(GR_D3D_Device->CheckMultisampleQualityLevels(EGpuFormat::RGBA8, n, &levels),
                         "GR_D3D_Device->CheckMultisampleQualityLevels", __FILE__, __LINE__);
    if (levels) g_display.multisampleMask |= n;
    // Cleared again so that a failed depth query cannot pass on the colour result. If 8 samples
    // work for RGBA8 but not for D24S8, bit 8 is set above and removed below.
    levels = 0;
    Graphics_CheckResult(GR_D3D_Device->CheckMultisampleQualityLevels(EGpuFormat::D24S8, n, &levels),
                         "GR_D3D_Device->CheckMultisampleQualityLevels", __FILE__, __LINE__);
    if (!levels) g_display.multisampleMask &= ~n;
  }
}

}  // namespace

// Display start-up: the window side's fullscreen wish and sizes, device, back buffer, device
// objects, the flags, the multisample probe, and then the display mode applied to the window.
int Graphics_InitDisplay(IWindow* window, int width, int height, uint32_t initFlags) {
  Graphics_SetWindow(window);
  // May replace width and height with the monitor's size for a fullscreen start, so it has to run
  // before the back buffer is made.
  Graphics_DisplayStartup(&width, &height, initFlags, true);
  g_display.antialias = 0;
  g_display.vsync = (initFlags & GRAPHICS_INIT_VSYNC) != 0;
  Graphics_CreateDevice();
  Graphics_CreateSwapChain(window, width, height, initFlags);
  if (GR_D3D_Device) CreateDeviceObjects();
  g_display.linearFilter = (initFlags & GRAPHICS_INIT_LINEAR_FILTER) != 0;
  g_display.keepAspect = (initFlags & GRAPHICS_INIT_KEEP_ASPECT) != 0;
  ProbeMultisample();
  if (GR_D3D_Device) Graphics_ApplyDisplayMode();
  return 1;
}

namespace {
void ReleaseDeviceObjects() {
  // Reverse order of registration, so a module that builds on an earlier one lets go first, and
  // all of them before the built-in targets.
  for (auto it = g_display.hooks.rbegin(); it != g_display.hooks.rend(); ++it)
    if (it->release) it->release();
  Graphics_FreeBuiltinTargets();
  VertexBuilder_Free();
  Graphics_FlushAllTextures(true);
  StateManager_Release();
  Gpu_SafeRelease(g_display.backBufferView);
  g_display.deviceReady = false;
}
}  // namespace

// Also works when there is no device to begin with. If creation fails again, deviceReady stays
// false and the stored size is kept for another attempt.
void Graphics_RecoverDevice() {
  if (GR_D3D_Context) GR_D3D_Context->SetRenderTargets(0, nullptr, nullptr);
  ReleaseDeviceObjects();
  delete GR_D3D_Device;
  GR_D3D_Device = nullptr;
  GR_D3D_Context = nullptr;
  Graphics_CreateDevice();
  Graphics_CreateSwapChain(g_display.window, g_display.swapWidth, g_display.swapHeight, g_display.initFlags);
  if (GR_D3D_Device) CreateDeviceObjects();
}

void Graphics_ReleaseDevice() {
  if (GR_D3D_Device) {
    GR_D3D_Context->SetRenderTargets(0, nullptr, nullptr);
    GR_D3D_Context->Flush();
    ReleaseDeviceObjects();
    delete GR_D3D_Device;
  }
  GR_D3D_Device = nullptr;
  GR_D3D_Context = nullptr;
  // Dropped only after the device is deleted, since the device may have been created on this
  // provider.
  g_display.headless.reset();
}

// Needs the probe to have run, as the mask is 0 before it and every level becomes 0. With a mask
// of 0xE, level 4 is kept and level 16 turns into 0.
void Graphics_SetAntialias(int level) { g_display.antialias = (uint32_t(level) & g_display.multisampleMask) ? level : 0; }
int Graphics_GetAntialias() { return g_display.antialias; }
uint32_t Graphics_GetMultisampleMask() { return g_display.multisampleMask; }
void Graphics_SetVsync(bool on) { g_display.vsync = on; }
bool Graphics_GetVsync() { return g_display.vsync; }
bool Graphics_GetLinearFiltering() { return g_display.linearFilter; }
bool Graphics_GetKeepAspect() { return g_display.keepAspect; }
uint32_t Graphics_GetInitFlags() { return g_display.initFlags; }
bool Graphics_IsDeviceReady() { return g_display.deviceReady; }
bool Graphics_ShadersSupported() { return true; }
void Graphics_GetSwapChainSize(int* w, int* h) {
  *w = g_display.swapWidth;
  *h = g_display.swapHeight;
}
// Only records the size; neither the window nor the back buffer is changed here.
void Graphics_SetClientSize(int w, int h) {
  g_display.clientWidth = w;
  g_display.clientHeight = h;
}
int Graphics_GetClientWidth() { return g_display.clientWidth; }
int Graphics_GetClientHeight() { return g_display.clientHeight; }
void Graphics_GetDisplaySize(int* w, int* h) {
  *w = g_display.displayWidth;
  *h = g_display.displayHeight;
}
IGpuRenderTargetView* Graphics_GetBackBufferView() { return g_display.backBufferView; }

EGpuFormat Graphics_FormatToDeviceFormat(uint32_t code) {
  switch (code) {
    case 1: case 2: return EGpuFormat::BC1;
    case 3: case 4: return EGpuFormat::BC2;
    case 5: return EGpuFormat::BC3;
    case 6: return EGpuFormat::RGBA8;
    case 8: return EGpuFormat::D24S8;
    case 9: return EGpuFormat::R16F;
    case 10: return EGpuFormat::R32F;
    case 11: return EGpuFormat::BGRA4;
    case 12: return EGpuFormat::R8;
    case 13: return EGpuFormat::RG8;
    case 14: return EGpuFormat::RGBA16F;
    case 15: return EGpuFormat::RGBA32F;
    case 16: return EGpuFormat::BC7;
    // Code 7 and unlisted codes end here, and Graphics_GetFormatSupport then answers false without
    // asking a ready device.
    default: return EGpuFormat::Unknown;
  }
}

bool Graphics_GetFormatSupport(uint32_t code) {
  if (GR_D3D_Device && g_display.deviceReady) {
    EGpuFormat f = Graphics_FormatToDeviceFormat(code);
    uint32_t support = 0;
    if (f == EGpuFormat::Unknown || Gpu_Failed(GR_D3D_Device->CheckFormatSupport(f, &support))) return false;
    const uint32_t all = GPU_SUPPORT_TEXTURE2D | GPU_SUPPORT_SAMPLE | GPU_SUPPORT_RENDER_TARGET | GPU_SUPPORT_BLEND;
    // All four uses are required together, so a format that can be sampled but not rendered to
    // counts as unsupported.
    return (support & all) == all;
  }
  // Without a ready device the answer is a fixed list of uncompressed colour formats;
  // block-compressed codes, depth and code 11 are refused.
  return code == 6 || code == 9 || code == 10 || code == 12 || code == 13 || code == 14 || code == 15;
}
