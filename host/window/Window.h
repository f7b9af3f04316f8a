// The main window. Two backends behind one interface: an SDL2 window when a display exists, and an
// offscreen window (all state kept in memory, events only from PostEvent) when there is none, when
// SDL cannot start its video, or when asked. The runner talks to IWindow and receives input through
// IWindowEventSink; nothing outside host/window includes SDL.
//
// The window is made, pumped and changed on one thread (the runner's main thread); PostEvent alone
// may be called from any thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/window/WindowEvents.h"

enum class WindowBackend { kAuto, kSdl, kOffscreen };

// The fifteen cursor images the runner chooses from (the kinds of window_set_cursor map onto these
// through Window_CursorImageForKind).
enum WindowCursor : int32_t {
  kCursorArrow = 0,
  kCursorNone = 1,
  kCursorCross = 2,
  kCursorIBeam = 3,
  kCursorSizeNESW = 4,
  kCursorSizeNS = 5,
  kCursorSizeNWSE = 6,
  kCursorSizeWE = 7,
  kCursorUpArrow = 8,
  kCursorWait = 9,
  kCursorHand = 10,
  kCursorNo = 11,
  kCursorAppStarting = 12,
  kCursorHelp = 13,
  kCursorSizeAll = 14,
  kCursorCount = 15,
};

struct WindowDesc {
  int32_t width = 640;   // client size
  int32_t height = 480;
  int32_t x = -1;        // client origin on the screen; -1 centres
  int32_t y = -1;
  std::string caption;
  bool resizable = false;
  bool borderless = false;
  bool fullscreen = false;
  bool hidden = false;         // create without showing (tests, start-up before the first frame)
  bool showCursor = true;
  bool allowAltEnterFullscreen = false;  // Alt+Enter asks the sink to toggle fullscreen
  bool openGL = false;         // create an OpenGL 3.3 core context with the window
  WindowBackend backend = WindowBackend::kAuto;
};

struct WindowRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The OpenGL side of a window, for the GPU layer: the context was created with the window, is
// current on the main thread after creation, and draws to the window's back buffer.
class IWindowGL {
 public:
  virtual ~IWindowGL() = default;
  virtual bool MakeCurrent() = 0;
  virtual void SwapBuffers() = 0;
  // 0 off, 1 vsync, -1 adaptive; false when the driver refused.
  virtual bool SetSwapInterval(int32_t interval) = 0;
  virtual void* GetProcAddress(const char* name) = 0;
  // The platform's context handle (an SDL_GLContext), for code that must hand it on.
  virtual void* NativeContext() = 0;
  // Size of the drawable in pixels (differs from the client size on high-density displays).
  virtual void GetDrawableSize(int32_t& width, int32_t& height) = 0;
};

class IWindow {
 public:
  virtual ~IWindow() = default;

  virtual const char* BackendName() const = 0;  // "sdl" or "offscreen"
  virtual bool IsOffscreen() const = 0;

  // Where PumpEvents delivers. May be null (events are then dropped).
  virtual void SetSink(IWindowEventSink* sink) = 0;
  virtual IWindowEventSink* GetSink() const = 0;
  // Delivers every queued event to the sink; returns how many platform events were handled.
  virtual int32_t PumpEvents() = 0;
  // Waits up to timeoutMs for an event (0 = just poll), then pumps. True when something arrived.
  virtual bool WaitEvents(int32_t timeoutMs) = 0;
  // Queues an event as if the platform had produced it; it is delivered by the next PumpEvents with
  // the same translation (Alt/Control split, Alt+F4, focus bookkeeping).
  virtual void PostEvent(const WindowEvent& event) = 0;

  virtual void GetClientSize(int32_t& width, int32_t& height) = 0;
  virtual void SetClientSize(int32_t width, int32_t height) = 0;
  // Screen position of the client area's origin.
  virtual void GetPosition(int32_t& x, int32_t& y) = 0;
  virtual void SetPosition(int32_t x, int32_t y) = 0;
  virtual void SetMinSize(int32_t width, int32_t height) = 0;  // -1 = no limit
  virtual void SetMaxSize(int32_t width, int32_t height) = 0;  // -1 = no limit

  virtual void SetCaption(const char* utf8) = 0;
  virtual const std::string& GetCaption() const = 0;

  // The window's icon from width x height RGBA texels (first row on top); a copy is kept so that
  // it can be given again (leaving fullscreen). False when the size or the texels are unusable.
  virtual bool SetIcon(int32_t width, int32_t height, const uint8_t* rgba) = 0;
  // The icon last set (empty texels and zero size when none).
  virtual void GetIcon(int32_t& width, int32_t& height, std::vector<uint8_t>& rgba) const = 0;

  // Fullscreen: exclusive, or borderless over the desktop when borderless is set.
  virtual void SetFullscreen(bool on, bool borderless) = 0;
  virtual bool IsFullscreen() const = 0;
  virtual void SetBordered(bool bordered) = 0;
  virtual bool IsBordered() const = 0;
  // The height the window's decorations (caption and frame) add above and below the client area;
  // 0 when borderless or unknown.
  virtual int32_t GetFrameHeight() { return 0; }
  virtual void SetAltEnterFullscreen(bool allow) = 0;

  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  virtual void Minimise() = 0;
  virtual void Restore() = 0;
  virtual void BringToFront() = 0;
  virtual bool HasFocus() const = 0;

  virtual void SetCursor(WindowCursor cursor) = 0;
  virtual WindowCursor GetCursor() const = 0;
  // Mouse position in client coordinates; SetMousePosition warps the pointer there.
  virtual void GetMousePosition(int32_t& x, int32_t& y) = 0;
  virtual void SetMousePosition(int32_t x, int32_t y) = 0;
  // Locked: the pointer is hidden and held in the window, movement still reported.
  virtual void SetMouseLocked(bool locked) = 0;

  // Input the runner reads from the system rather than from events. Defaults: nothing down, the
  // cursor at 0, 0, Num Lock off, no on-screen keyboard.
  // The pointer in screen coordinates.
  virtual void GetGlobalMousePosition(int32_t& x, int32_t& y) { x = y = 0; }
  // The asynchronous down state of a virtual key now (160/161: left/right shift).
  virtual bool IsKeyDownNow(int32_t /*vk*/) { return false; }
  virtual bool GetNumLock() { return false; }
  // Sets the Num Lock toggle of this program's keyboard state only.
  virtual void SetNumLock(bool /*on*/) {}
  // The platform's text input (the on-screen keyboard where there is one).
  virtual void StartTextInput() {}
  virtual void StopTextInput() {}

  // The displays attached to the desktop, primary first; and the primary display's size.
  virtual void GetDisplays(std::vector<WindowRect>& out) = 0;
  virtual void GetScreenSize(int32_t& width, int32_t& height) = 0;
  // The refresh rate in hertz of the primary display's current mode; 0 when it cannot be read
  // (no display).
  virtual float GetPrimaryRefreshRate() { return 0.0f; }

  // The OpenGL context made with the window (WindowDesc::openGL), or null.
  virtual IWindowGL* GL() = 0;
  // The platform window (an SDL_Window*) for host layers that need it; null when offscreen.
  virtual void* NativeHandle() = 0;
};

// True when a display server is named in the environment (DISPLAY or WAYLAND_DISPLAY).
bool Window_DisplayAvailable();

// Creates the window. kAuto picks SDL when a display is available and SDL's video starts, else the
// offscreen backend; kSdl fails (null) rather than falling back. When reason is given it receives
// why the offscreen backend was chosen or why creation failed.
std::unique_ptr<IWindow> Window_Create(const WindowDesc& desc, std::string* reason = nullptr);

// The cursor image for a window_set_cursor kind: 1 while the mouse is locked; otherwise 0 and -2
// give 0, -1 and -5 give 1, -3 gives 2, -4 gives 3, -6 to -11 give 4 to 9, -12 and -21 give 10,
// -13 to -18 give 11, -19 gives 12, -22 gives 14. Returns -1 for other kinds (nothing changes).
int32_t Window_CursorImageForKind(int32_t kind, bool mouseLocked);

// Fits a requested client size onto a screen: a window wider than the screen takes the screen
// width (scaling the height to keep the aspect when keepAspect is set); then a window taller than
// the screen less the frame height takes that height (scaling the width likewise). frameHeight is
// the caption plus the sizing frame, 0 for a borderless window.
void Window_FitToScreen(int32_t& width, int32_t& height, int32_t screenWidth, int32_t screenHeight,
                        int32_t frameHeight, bool keepAspect);

// The display (index into displays) that shares the largest area with r; when none overlaps, the
// nearest one with allowNearest, else -1.
int32_t Window_ChooseDisplay(const WindowRect& r, const std::vector<WindowRect>& displays, bool allowNearest);

// For window_get_visible_rects: 8 values per display, in display order: the part of r on that
// display (left, top, right, bottom; zeros when r misses it), then the display's own rectangle.
std::vector<double> Window_GetVisibleRects(const WindowRect& r, const std::vector<WindowRect>& displays);

// After a display change: a client area (x, y, width, height) that lies on no display is moved onto
// the nearest one, to its near edge. Returns true when the position changed.
bool Window_KeepOnDisplay(int32_t& x, int32_t& y, int32_t width, int32_t height,
                          const std::vector<WindowRect>& displays);
