// The SDL2 backend: a desktop window whose events are translated into the neutral WindowEvent form
// (scancodes to virtual keys, SDL buttons to 1-5, wheel notches, touch fingers to pointers) and then
// dispatched like every other event. Optionally owns an OpenGL 3.3 core context for the GPU layer.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/window/KeyMap.h"
#include "host/window/WindowBackends.h"
#include "host/window/Utf8.h"

namespace {

int32_t ButtonFromSdl(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    case SDL_BUTTON_X1: return 4;
    case SDL_BUTTON_X2: return 5;
    default: return 0;
  }
}

SDL_SystemCursor SystemCursorFor(WindowCursor c) {
  switch (c) {
    case kCursorCross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case kCursorIBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case kCursorSizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case kCursorSizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case kCursorSizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case kCursorSizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case kCursorWait: return SDL_SYSTEM_CURSOR_WAIT;
    case kCursorHand: return SDL_SYSTEM_CURSOR_HAND;
    case kCursorNo: return SDL_SYSTEM_CURSOR_NO;
    case kCursorAppStarting: return SDL_SYSTEM_CURSOR_WAITARROW;
    case kCursorSizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    default: return SDL_SYSTEM_CURSOR_ARROW;  // arrow, up arrow, help
  }
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Another client may destroy our X window (a window manager's kill, "xdotool windowclose"). The
// next request naming it then fails, and Xlib's default error handler ends the process with status
// 1 in the middle of a frame. Errors about a window of ours are taken as "the window is gone", which
// the window reports as a close request, so the game still ends through its normal path. Every
// other error goes to the handler that was there before.
struct XWatch {
  unsigned long id = 0;
  bool gone = false;
};
XWatch g_xWatch[8];
XErrorHandler g_prevXErrorHandler = nullptr;
int g_xWatchers = 0;

int OnXError(Display* display, XErrorEvent* e) {
  bool anyGone = false;
  for (XWatch& w : g_xWatch) {
    if (w.id != 0 && e->resourceid == w.id) {
      w.gone = true;
      return 0;
    }
    anyGone |= w.id != 0 && w.gone;
  }
  // Once a window of ours is gone, requests about what hung off it (its GL drawable, a present
  // pixmap) fail too: drawable errors and extension errors are expected until the close is taken.
  if (anyGone && (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch ||
                  e->error_code >= 128))
    return 0;
  return g_prevXErrorHandler ? g_prevXErrorHandler(display, e) : 0;
}

XWatch* XWatch_Add(unsigned long id) {
  for (XWatch& w : g_xWatch) {
    if (w.id != 0) continue;
    w.id = id;
    w.gone = false;
    if (g_xWatchers++ == 0) g_prevXErrorHandler = XSetErrorHandler(&OnXError);
    return &w;
  }
  return nullptr;
}

void XWatch_Remove(XWatch* w) {
  if (!w) return;
  w->id = 0;
  w->gone = false;
  if (--g_xWatchers == 0) {
    XSetErrorHandler(g_prevXErrorHandler);
    g_prevXErrorHandler = nullptr;
  }
}
#endif

class CSdlGL final : public IWindowGL {
 public:
  CSdlGL(SDL_Window* w, SDL_GLContext c) : m_window(w), m_context(c) {}
  ~CSdlGL() override { SDL_GL_DeleteContext(m_context); }
  bool MakeCurrent() override { return SDL_GL_MakeCurrent(m_window, m_context) == 0; }
  void SwapBuffers() override { SDL_GL_SwapWindow(m_window); }
  bool SetSwapInterval(int32_t interval) override { return SDL_GL_SetSwapInterval(interval) == 0; }
  void* GetProcAddress(const char* name) override { return SDL_GL_GetProcAddress(name); }
  void* NativeContext() override { return m_context; }
  void GetDrawableSize(int32_t& w, int32_t& h) override { SDL_GL_GetDrawableSize(m_window, &w, &h); }

 private:
  SDL_Window* m_window;
  SDL_GLContext m_context;
};

class CSdlWindow final : public CWindowBase {
 public:
  CSdlWindow() = default;
  ~CSdlWindow() override {
    m_gl.reset();
    for (SDL_Cursor*& c : m_cursors)
      if (c) SDL_FreeCursor(c);
    if (m_window) SDL_DestroyWindow(m_window);
#if defined(SDL_VIDEO_DRIVER_X11)
    // The watch stays until the destroy request has been answered: on a window another client
    // destroyed, it fails, and that error is ours to take.
    if (m_xDisplay) XSync(m_xDisplay, False);
    XWatch_Remove(m_xWatch);
#endif
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Create(const WindowDesc& d, std::string* reason) {
    // SDL must not take over SIGINT/SIGTERM: the runner and its crash handler own signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Touches arrive as pointer contacts only; the input module gives device 0 its button itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      if (reason) *reason = std::string("SDL video could not start: ") + SDL_GetError();
      return false;
    }
    m_videoStarted = true;
    // Unless a video driver was asked for, only a desktop's window counts: when the named display
    // cannot be reached SDL carries on with a driver that shows nothing (offscreen, dummy), and
    // the game would run unseen instead of saying that no window could be opened.
    // A display server that is starting or busy may refuse a connection for a moment: the desktop's
    // drivers are tried again a few times before the window is given up.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool anyDriver = asked && asked[0];
    auto desktop = [] {
      const char* d = SDL_GetCurrentVideoDriver();
      return d && (std::strcmp(d, "x11") == 0 || std::strcmp(d, "wayland") == 0);
    };
    std::string lastError;
    for (int attempt = 0; !anyDriver && !desktop() && attempt < 5; ++attempt) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      m_videoStarted = false;
      SDL_Delay(20 << attempt);
      for (const char* d : {"x11", "wayland"}) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, d);
        const bool up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!up) lastError += std::string(lastError.empty() ? "" : "; ") + d + ": " + SDL_GetError();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (up) {
          m_videoStarted = true;
          break;
        }
      }
    }
    if (!anyDriver && !desktop()) {
      if (reason) *reason = "the display could not be reached (" + lastError + ")";
      return false;
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (d.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (d.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (d.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (d.openGL) {
      flags |= SDL_WINDOW_OPENGL;
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
      SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    }
    const int x = d.x >= 0 ? d.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = d.y >= 0 ? d.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    m_window = SDL_CreateWindow(d.caption.c_str(), x, y, std::max(d.width, 1), std::max(d.height, 1), flags);
    if (!m_window) {
      if (reason) *reason = std::string("SDL window could not be created: ") + SDL_GetError();
      return false;
    }
    m_windowID = SDL_GetWindowID(m_window);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(m_window, &info) && info.subsystem == SDL_SYSWM_X11) {
      m_xDisplay = info.info.x11.display;
      m_xWatch = XWatch_Add(info.info.x11.window);
      // The window's DestroyNotify arrives as a system event (SDL selects structure events on it).
      SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
#endif
    m_caption = d.caption;
    m_allowAltEnter = d.allowAltEnterFullscreen;
    m_showCursor = d.showCursor;
    if (d.openGL) {
      if (SDL_GLContext ctx = SDL_GL_CreateContext(m_window)) {
        m_gl = std::make_unique<CSdlGL>(m_window, ctx);
      } else if (reason) {
        *reason = std::string("OpenGL 3.3 core context unavailable: ") + SDL_GetError();
      }
    }
    SDL_ShowCursor(m_showCursor ? SDL_ENABLE : SDL_DISABLE);
    SDL_StartTextInput();
    if (d.fullscreen) SetFullscreen(true, false);
    m_focused = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return true;
  }

  const char* BackendName() const override { return "sdl"; }
  bool IsOffscreen() const override { return false; }

  int32_t PumpEvents() override {
    if (!OnOwnerThread()) return 0;
    int32_t n = 0;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      Translate(ev);
      ++n;
    }
    n += TakeWindowGone();
    return n + DrainQueue();
  }

  bool WaitEvents(int32_t timeoutMs) override {
    if (!OnOwnerThread()) return false;
    if (QueueEmpty() && timeoutMs > 0) {
      SDL_Event ev;
      if (SDL_WaitEventTimeout(&ev, timeoutMs)) {
        Translate(ev);
        return PumpEvents() >= 0;
      }
    }
    return PumpEvents() > 0;
  }

  void GetClientSize(int32_t& w, int32_t& h) override { SDL_GetWindowSize(m_window, &w, &h); }
  void SetClientSize(int32_t w, int32_t h) override {
    if (w > 0 && h > 0) SDL_SetWindowSize(m_window, w, h);
  }
  void GetPosition(int32_t& x, int32_t& y) override { SDL_GetWindowPosition(m_window, &x, &y); }
  void SetPosition(int32_t x, int32_t y) override {
    if (!IsFullscreen()) SDL_SetWindowPosition(m_window, x, y);
  }
  // SDL refuses a minimum of 0 on either side (and then sets neither): 1 stands for no limit.
  void SetMinSize(int32_t w, int32_t h) override { SDL_SetWindowMinimumSize(m_window, std::max(w, 1), std::max(h, 1)); }
  void SetMaxSize(int32_t w, int32_t h) override {
    // SDL has no "unlimited" value; a very large limit stands for none.
    SDL_SetWindowMaximumSize(m_window, w > 0 ? w : 16384, h > 0 ? h : 16384);
  }
  void SetCaption(const char* utf8) override {
    m_caption = utf8 ? utf8 : "";
    SDL_SetWindowTitle(m_window, m_caption.c_str());
  }

  void SetFullscreen(bool on, bool borderless) override {
    Uint32 mode = 0;
    if (on) mode = borderless ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(m_window, mode);
    // Some window managers drop the icon with the fullscreen style: it is given again on leaving.
    if (!on && !m_icon.empty()) ApplyIcon();
  }
  bool IsFullscreen() const override {
    return (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
  }
  void SetBordered(bool b) override { SDL_SetWindowBordered(m_window, b ? SDL_TRUE : SDL_FALSE); }
  bool IsBordered() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_BORDERLESS) == 0; }
  int32_t GetFrameHeight() override {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!IsBordered() || SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0) return 0;
    return std::max(top, 0) + std::max(bottom, 0);
  }

  bool ApplyIcon() override {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(m_icon.data(), m_iconWidth, m_iconHeight, 32,
                                                              m_iconWidth * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    SDL_SetWindowIcon(m_window, surface);
    SDL_FreeSurface(surface);
    return true;
  }

  float GetPrimaryRefreshRate() override {
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0 || mode.refresh_rate <= 0) return 0.0f;
    return float(mode.refresh_rate);
  }

  void Show() override { SDL_ShowWindow(m_window); }
  void Hide() override { SDL_HideWindow(m_window); }
  bool IsVisible() const override {
    const Uint32 f = SDL_GetWindowFlags(m_window);
    return (f & SDL_WINDOW_SHOWN) && !(f & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
  }
  void Minimise() override { SDL_MinimizeWindow(m_window); }
  void Restore() override { SDL_RestoreWindow(m_window); }
  void BringToFront() override {
    SDL_ShowWindow(m_window);
    SDL_RaiseWindow(m_window);
  }

  void SetCursor(WindowCursor c) override {
    if (c < 0 || c >= kCursorCount) return;
    m_cursor = c;
    if (!m_showCursor) return;
    if (c == kCursorNone) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    SDL_Cursor*& cur = m_cursors[c];
    if (!cur) cur = SDL_CreateSystemCursor(SystemCursorFor(c));
    if (cur) SDL_SetCursor(cur);
    SDL_ShowCursor(SDL_ENABLE);
  }
  void SetMousePosition(int32_t x, int32_t y) override { SDL_WarpMouseInWindow(m_window, x, y); }
  void SetMouseLocked(bool locked) override { SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE); }

  void GetGlobalMousePosition(int32_t& x, int32_t& y) override {
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    x = gx;
    y = gy;
  }
  // The keyboard as the platform has it, and the keys posted to the window (see PostEvent).
  bool IsKeyDownNow(int32_t vk) override { return PostedKeyDown(vk) || PlatformKeyDown(vk); }
  bool PlatformKeyDown(int32_t vk) {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    if (!keys) return false;
    switch (vk) {
      case 160: return keys[SDL_SCANCODE_LSHIFT] != 0;
      case 161: return keys[SDL_SCANCODE_RSHIFT] != 0;
      case 162: return keys[SDL_SCANCODE_LCTRL] != 0;
      case 163: return keys[SDL_SCANCODE_RCTRL] != 0;
      case 164: return keys[SDL_SCANCODE_LALT] != 0;
      case 165: return keys[SDL_SCANCODE_RALT] != 0;
      default: break;
    }
    // Every scancode that maps to the key (both shifts give 16, for instance).
    for (int sc = 0; sc < count; ++sc)
      if (keys[sc] && KeyMap_ScancodeToVK(sc) == vk) return true;
    return false;
  }
  bool GetNumLock() override { return (SDL_GetModState() & KMOD_NUM) != 0; }
  void SetNumLock(bool on) override {
    const SDL_Keymod m = SDL_GetModState();
    SDL_SetModState(on ? SDL_Keymod(m | KMOD_NUM) : SDL_Keymod(m & ~KMOD_NUM));
  }
  void StartTextInput() override { SDL_StartTextInput(); }
  void StopTextInput() override { SDL_StopTextInput(); }

  void GetDisplays(std::vector<WindowRect>& out) override {
    out.clear();
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
      SDL_Rect r;
      if (SDL_GetDisplayBounds(i, &r) == 0) out.push_back(WindowRect{r.x, r.y, r.x + r.w, r.y + r.h});
    }
  }
  void GetScreenSize(int32_t& w, int32_t& h) override {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) == 0) {
      w = m.w;
      h = m.h;
    } else {
      w = h = 0;
    }
  }
  IWindowGL* GL() override { return m_gl.get(); }
  void* NativeHandle() override { return m_window; }

 protected:
  void OnCaptureChange(bool capture) override { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

 private:
  // A window destroyed by another client is reported once, as a close request.
  int32_t TakeWindowGone() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (m_xWatch && m_xWatch->gone && !m_goneReported) {
      m_goneReported = true;
      WindowEvent e;
      e.type = WindowEvent::kClose;
      Dispatch(e);
      return 1;
    }
#endif
    return 0;
  }

  // One SDL event into the neutral form; events of other windows are ignored.
  void Translate(const SDL_Event& ev) {
    WindowEvent e;
    switch (ev.type) {
      case SDL_SYSWMEVENT:
#if defined(SDL_VIDEO_DRIVER_X11)
        if (m_xWatch && ev.syswm.msg && ev.syswm.msg->subsystem == SDL_SYSWM_X11 &&
            ev.syswm.msg->msg.x11.event.type == DestroyNotify &&
            ev.syswm.msg->msg.x11.event.xdestroywindow.window == m_xWatch->id)
          m_xWatch->gone = true;
#endif
        return;
      case SDL_QUIT:
        e.type = WindowEvent::kClose;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (ev.key.windowID != 0 && ev.key.windowID != m_windowID) return;
        e.type = ev.type == SDL_KEYDOWN ? WindowEvent::kKeyDown : WindowEvent::kKeyUp;
        e.scancode = ev.key.keysym.scancode;
        e.vk = KeyMap_ScancodeToVK(ev.key.keysym.scancode);
        e.repeat = ev.key.repeat != 0;
        e.rightSide = KeyMap_IsRightModifier(ev.key.keysym.scancode);
        break;
      case SDL_TEXTINPUT:
        if (ev.text.windowID != 0 && ev.text.windowID != m_windowID) return;
        Window_DecodeUtf8(
            ev.text.text, sizeof ev.text.text,
            [](uint32_t c, void* self) {
              WindowEvent ce;
              ce.type = WindowEvent::kChar;
              ce.codepoint = c;
              static_cast<CSdlWindow*>(self)->Dispatch(ce);
            },
            this);
        return;
      case SDL_MOUSEMOTION:
        if (ev.motion.windowID != m_windowID || ev.motion.which == SDL_TOUCH_MOUSEID) return;
        e.type = WindowEvent::kMouseMove;
        e.x = ev.motion.x;
        e.y = ev.motion.y;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.windowID != m_windowID || ev.button.which == SDL_TOUCH_MOUSEID) return;
        e.type = ev.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::kMouseDown : WindowEvent::kMouseUp;
        e.button = ButtonFromSdl(ev.button.button);
        e.x = ev.button.x;
        e.y = ev.button.y;
        break;
      case SDL_MOUSEWHEEL: {
        if (ev.wheel.windowID != m_windowID) return;
        int32_t dy = ev.wheel.y;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
        if (dy == 0) return;
        e.type = WindowEvent::kMouseWheel;
        e.delta = dy;
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (ev.tfinger.windowID != 0 && ev.tfinger.windowID != m_windowID) return;
        int w = 0, h = 0;
        SDL_GetWindowSize(m_window, &w, &h);
        e.type = ev.type == SDL_FINGERDOWN   ? WindowEvent::kPointerDown
                 : ev.type == SDL_FINGERUP   ? WindowEvent::kPointerUp
                                             : WindowEvent::kPointerMove;
        e.pointerId = static_cast<int32_t>(ev.tfinger.fingerId & 0x7FFFFFFF);
        e.x = static_cast<int32_t>(std::lround(ev.tfinger.x * w));
        e.y = static_cast<int32_t>(std::lround(ev.tfinger.y * h));
        break;
      }
      case SDL_WINDOWEVENT:
        if (ev.window.windowID != m_windowID) return;
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            e.type = WindowEvent::kResize;
            e.width = ev.window.data1;
            e.height = ev.window.data2;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            e.type = WindowEvent::kFocus;
            e.focused = ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            break;
          case SDL_WINDOWEVENT_CLOSE:
            e.type = WindowEvent::kClose;
            break;
          default:
            return;
        }
        break;
      default:
        return;
    }
    Dispatch(e);
  }

  bool m_videoStarted = false;
  SDL_Window* m_window = nullptr;
  Uint32 m_windowID = 0;
  std::unique_ptr<CSdlGL> m_gl;
  SDL_Cursor* m_cursors[kCursorCount] = {};
  bool m_showCursor = true;
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* m_xDisplay = nullptr;
  XWatch* m_xWatch = nullptr;
  bool m_goneReported = false;
#endif
};

}  // namespace

std::unique_ptr<IWindow> SdlWindow_Create(const WindowDesc& desc, std::string* reason) {
  auto w = std::make_unique<CSdlWindow>();
  if (!w->Create(desc, reason)) return nullptr;
  return w;
}

bool Window_DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && x[0]) || (wl && wl[0]);
}

std::unique_ptr<IWindow> Window_Create(const WindowDesc& desc, std::string* reason) {
  if (desc.backend == WindowBackend::kOffscreen) {
    if (reason) *reason = "offscreen window requested";
    return OffscreenWindow_Create(desc);
  }
  if (!Window_DisplayAvailable()) {
    if (desc.backend == WindowBackend::kSdl) {
      if (reason) *reason = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
      return nullptr;
    }
    if (reason) *reason = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    return OffscreenWindow_Create(desc);
  }
  std::string why;
  if (auto w = SdlWindow_Create(desc, &why)) {
    if (reason) *reason = why;  // empty, or why the GL context is missing
    return w;
  }
  if (reason) *reason = why;
  if (desc.backend == WindowBackend::kSdl) return nullptr;
  // A display is named but no window could be opened on it: the game goes on without one, which a
  // person waiting for a window must be told (it would otherwise run unseen until interrupted).
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  std::fprintf(stderr, "window: no window could be opened on display %s (%s); running without one\n",
               x && x[0] ? x : (wl ? wl : ""), why.c_str());
  return OffscreenWindow_Create(desc);
}
