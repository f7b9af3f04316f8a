#include "runner/graphics/Graphics_Display.h"

#include <cstdint>
#include <vector>

#include "runner/run/SharedBlock.h"

#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/Transform.h"
#include "runner/value/RealCast.h"

namespace {

// The fullscreen wish, fullscreen in effect, borderless and the remembered windowed size are
// fields of the shared runner block (they survive a game_change); the rest is this display's own.
struct WindowSide {
  IWindow* window = nullptr;
  int requestedW = -1, requestedH = -1;
  int startupW = -1, startupH = -1;  // windowed size of a fullscreen start, until first used
  int desktopW = 0, desktopH = 0;
  int monitor = -1;
  bool firstShow = true;
  uint32_t initFlags = 0;
  float (*refreshQuery)(IWindow*) = nullptr;
};
WindowSide g_side;


WindowRect ClientRect() {
  WindowRect r;
  if (!g_side.window) return r;
  int32_t x = 0, y = 0, w = 0, h = 0;
  g_side.window->GetPosition(x, y);
  g_side.window->GetClientSize(w, h);
  r.left = x;
  r.top = y;
  r.right = x + w;
  r.bottom = y + h;
  return r;
}

int MonitorIndex() {
  if (!g_side.window) return -1;
  std::vector<WindowRect> displays;
  g_side.window->GetDisplays(displays);
  return Window_ChooseDisplay(ClientRect(), displays, true);
}

// Places a client area of the size centred on the window's monitor.
void CentreOnMonitor(int width, int height) {
  const WindowRect m = Graphics_GetMonitorRect();
  const int mw = m.right - m.left, mh = m.bottom - m.top;
  g_side.window->SetClientSize(width, height);
  g_side.window->SetPosition(m.left + (mw - width + 1) / 2, m.top + (mh - height + 1) / 2);
}

}  // namespace

void Graphics_SetWindow(IWindow* window) {
  g_side.window = window;
  g_side.firstShow = true;
  g_side.monitor = -1;
}
IWindow* Graphics_GetWindow() { return g_side.window; }

void Graphics_SetFullscreenWish(bool fullscreen, bool borderless) {
  SharedRunnerBlock* b = SharedBlock_Get();
  b->fullscreen = fullscreen ? 1 : 0;
  b->borderlessFullscreen = borderless ? 1 : 0;
}
bool Graphics_GetFullscreenWish() { return SharedBlock_Get()->fullscreen != 0; }
bool Graphics_GetBorderless() { return SharedBlock_Get()->borderlessFullscreen != 0; }
bool Graphics_IsFullscreenInEffect() { return SharedBlock_Get()->fullscreenInEffect != 0; }

void Graphics_RequestClientSize(int width, int height) {
  g_side.requestedW = width;
  g_side.requestedH = height;
}
void Graphics_GetRequestedClientSize(int* width, int* height) {
  *width = g_side.requestedW;
  *height = g_side.requestedH;
}
void Graphics_GetRememberedWindowedSize(int* width, int* height) {
  *width = SharedBlock_Get()->windowedWidth;
  *height = SharedBlock_Get()->windowedHeight;
}
void Graphics_SetRememberedWindowedSize(int width, int height) {
  SharedBlock_Get()->windowedWidth = width;
  SharedBlock_Get()->windowedHeight = height;
}

WindowRect Graphics_GetMonitorRect() {
  WindowRect r;
  if (!g_side.window) {
    int w = 0, h = 0;
    Graphics_GetSwapChainSize(&w, &h);
    r.right = w;
    r.bottom = h;
    return r;
  }
  std::vector<WindowRect> displays;
  g_side.window->GetDisplays(displays);
  const int i = Window_ChooseDisplay(ClientRect(), displays, true);
  if (i >= 0 && size_t(i) < displays.size()) return displays[size_t(i)];
  int32_t w = 0, h = 0;
  g_side.window->GetScreenSize(w, h);
  r.right = w;
  r.bottom = h;
  return r;
}

// A fullscreen start takes the monitor's size and keeps the windowed size it was given for the
// first switch back; a windowed start remembers its size as the windowed size.
void Graphics_DisplayStartup(int* width, int* height, uint32_t initFlags, bool ownState) {
  SharedRunnerBlock& b = *SharedBlock_Get();
  g_side.initFlags = initFlags;
  g_side.firstShow = true;
  g_side.requestedW = g_side.requestedH = -1;
  if (ownState) b.fullscreen = (initFlags & GRAPHICS_INIT_FULLSCREEN) != 0;
  const WindowRect m = Graphics_GetMonitorRect();
  if (g_side.window) {
    int32_t sw = 0, sh = 0;
    g_side.window->GetScreenSize(sw, sh);
    g_side.desktopW = sw;
    g_side.desktopH = sh;
  } else {
    g_side.desktopW = *width;
    g_side.desktopH = *height;
  }
  if (ownState || b.windowedWidth < 0) {
    b.windowedWidth = *width;
    b.windowedHeight = *height;
  }
  if (!b.fullscreen) {
    b.fullscreenInEffect = false;
    return;
  }
  if (ownState) {
    g_side.startupW = *width;
    g_side.startupH = *height;
  }
  if (g_side.window) {
    *width = m.right - m.left;
    *height = m.bottom - m.top;
  }
  b.fullscreenInEffect = !b.borderlessFullscreen;
}

// Run at start-up and when the resize countdown ends. "Stays fullscreen" means fullscreen is
// wished and the window already is; a change is made only when the target size differs from the
// display size or the mode changes.
void Graphics_ApplyDisplayMode() {
  WindowSide& s = g_side;
  SharedRunnerBlock& b = *SharedBlock_Get();
  Graphics_ResetVsyncTiming();
  int dispW = 0, dispH = 0;
  Graphics_GetDisplaySize(&dispW, &dispH);
  bool fromFullscreen;
  if (!b.fullscreen && s.startupW >= 0) {
    if (s.requestedW < 0) {
      s.requestedW = s.startupW;
      s.requestedH = s.startupH;
    }
    s.startupW = s.startupH = -1;
    fromFullscreen = true;
  } else {
    fromFullscreen = b.fullscreenInEffect;
  }
  const bool stays = b.fullscreen && fromFullscreen;
  const bool requested = s.requestedW >= 0 && s.requestedH >= 0;
  const int targetW = requested && !stays ? s.requestedW : dispW;
  const int targetH = requested && !stays ? s.requestedH : dispH;
  bool unchanged = (targetW == dispW && targetH == dispH) || stays;

  if (!b.fullscreen) {
    if (fromFullscreen) {
      // Back to the windowed style, which a border change made while fullscreen only stored.
      if (s.window) {
        s.window->SetFullscreen(false, b.borderlessFullscreen);
        const bool bordered = b.styleCurrent == b.styleCaptioned;
        if (s.window->IsBordered() != bordered) s.window->SetBordered(bordered);
      }
      b.fullscreenInEffect = false;
      if (!requested && !unchanged) Graphics_SetClientSize(b.windowedWidth, b.windowedHeight);
    }
  } else if (stays) {
    // A fullscreen start: the window may still be windowed.
    if (s.window && !s.window->IsFullscreen()) s.window->SetFullscreen(true, b.borderlessFullscreen);
  } else {
    if (s.window) s.window->SetFullscreen(true, b.borderlessFullscreen);
    const WindowRect m = Graphics_GetMonitorRect();
    dispW = m.right - m.left;
    dispH = m.bottom - m.top;
    Graphics_SetClientSize(dispW, dispH);
    s.desktopW = dispW;
    s.desktopH = dispH;
    if (b.borderlessFullscreen) unchanged = false;
    b.fullscreenInEffect = !b.borderlessFullscreen;
  }
  if (requested && !b.fullscreen) {
    dispW = s.requestedW;
    dispH = s.requestedH;
  }

  if (b.fullscreen) {
    if (requested && !stays) {
      b.windowedWidth = s.requestedW;
      b.windowedHeight = s.requestedH;
    }
    if (!unchanged) {
      Graphics_DebugPrintf("Resizing fullscreen window...");
      if (s.window && b.borderlessFullscreen) CentreOnMonitor(dispW, dispH);
    }
    Graphics_CreateSwapChain(s.window, dispW, dispH, Graphics_GetInitFlags());
  } else {
    int w = b.windowedWidth, h = b.windowedHeight;
    if (requested) {
      w = b.windowedWidth = s.requestedW;
      h = b.windowedHeight = s.requestedH;
    }
    // A requested size already stands in dispW, so whether it changes anything is the test made
    // before it was taken.
    const bool changed = !unchanged || w != dispW || h != dispH || fromFullscreen;
    if (changed) {
      Graphics_SetClientSize(w, h);
      dispW = w;
      dispH = h;
    }
    Graphics_CreateSwapChain(s.window, dispW, dispH, Graphics_GetInitFlags());
    if (s.window) {
      if (!changed) {
        s.window->SetClientSize(dispW, dispH);
      } else {
        Graphics_DebugPrintf("Resizing window...");
        CentreOnMonitor(dispW, dispH);
      }
      std::vector<WindowRect> displays;
      s.window->GetDisplays(displays);
      int32_t x = 0, y = 0;
      s.window->GetPosition(x, y);
      if (Window_KeepOnDisplay(x, y, dispW, dispH, displays)) s.window->SetPosition(x, y);
    }
  }
  Graphics_RecreateScreenTarget();
  Graphics_SetRenderSize(dispW, dispH);
  Graphics_Clear(0, 1.0f, 0, CLEAR_COLOUR | CLEAR_DEPTH | CLEAR_STENCIL);
  if (!stays) s.requestedW = s.requestedH = -1;
}

bool Graphics_ApplyDisplayModeChecked() {
  Graphics_ApplyDisplayMode();
  return true;
}

void Graphics_RestoreWindowedSize() {
  WindowSide& s = g_side;
  const SharedRunnerBlock& b = *SharedBlock_Get();
  if (b.fullscreen || b.fullscreenInEffect || s.requestedW < 0 || s.requestedH < 0) return;
  if (s.window) s.window->SetClientSize(s.requestedW, s.requestedH);
  Graphics_SetRenderSize(s.requestedW, s.requestedH);
}

int Graphics_GetDesktopWidth() { return g_side.desktopW; }
int Graphics_GetDesktopHeight() { return g_side.desktopH; }

int Graphics_GetCursorX() {
  if (!g_side.window) return 0;
  int32_t x = 0, y = 0, mx = 0, my = 0;
  g_side.window->GetPosition(x, y);
  g_side.window->GetMousePosition(mx, my);
  return x + mx;
}

int Graphics_GetCursorY() {
  if (!g_side.window) return 0;
  int32_t x = 0, y = 0, mx = 0, my = 0;
  g_side.window->GetPosition(x, y);
  g_side.window->GetMousePosition(mx, my);
  return y + my;
}

void Graphics_SetCursorPos(int x, int y) {
  if (!g_side.window || !g_side.window->HasFocus()) return;
  int32_t wx = 0, wy = 0;
  g_side.window->GetPosition(wx, wy);
  // Held to the integer range: a script may ask for any desktop position.
  g_side.window->SetMousePosition(Int64_ClampToInt32(int64_t(x) - wx), Int64_ClampToInt32(int64_t(y) - wy));
}

bool Graphics_WindowActive() { return !g_side.window || g_side.window->HasFocus(); }

void Graphics_DisplayFirstShow() {
  if (!g_side.firstShow) return;
  g_side.firstShow = false;
  if (!g_side.window) return;
  const int times = (g_side.initFlags & GRAPHICS_INIT_SHOW_ONCE) ? 1 : 10;
  for (int i = 0; i < times; ++i) {
    g_side.window->Show();
    g_side.window->PumpEvents();
  }
}

void Graphics_SetRefreshRateQuery(float (*query)(IWindow* window)) { g_side.refreshQuery = query; }

// A composition (desktop compositor) refresh rate has no source on this platform: the window's rate
// and the primary display's rate both come from the display mode.
void Graphics_DisplayTrackMonitor() {
  const int m = MonitorIndex();
  if (m != g_side.monitor) {
    g_side.monitor = m;
    Graphics_ResetVsyncTiming();
  }
  if (!g_side.window || !g_side.refreshQuery) return;
  const float hz = g_side.refreshQuery(g_side.window);
  const float current = Graphics_GetRefreshRate();
  if (hz > 0.0f && (hz / current > 1.01f || current / hz > 1.01f)) Graphics_SetRefreshRate(hz);
}

float Graphics_GetPrimaryRefreshRate() { return g_side.window ? g_side.window->GetPrimaryRefreshRate() : 0.0f; }

namespace {
int32_t g_deviceResetRequest = 0;
}  // namespace

void Graphics_SetDeviceResetRequest(int32_t value) { g_deviceResetRequest = value; }
int32_t Graphics_GetDeviceResetRequest() { return g_deviceResetRequest; }
