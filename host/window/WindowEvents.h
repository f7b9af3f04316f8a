// What the window reports to the runner's input side. The runner's input module implements
// IWindowEventSink; the window layer turns platform events into these calls on the main thread,
// from IWindow::PumpEvents. Keys are Windows virtual-key codes (0-255), the codes the runner's key
// tables and the game's key constants use.
#pragma once
#include <cstdint>

// Virtual-key codes the window layer itself treats specially.
enum WindowVK : int32_t {
  kVK_Back = 0x08,
  kVK_Tab = 0x09,
  kVK_Return = 0x0D,
  kVK_Shift = 0x10,
  kVK_Control = 0x11,
  kVK_Menu = 0x12,  // Alt
  kVK_Escape = 0x1B,
  kVK_F4 = 0x73,
  kVK_LShift = 0xA0,
  kVK_RShift = 0xA1,
  kVK_LControl = 0xA2,
  kVK_RControl = 0xA3,
  kVK_LMenu = 0xA4,
  kVK_RMenu = 0xA5,
  kVK_ProcessKey = 0xE5,  // IME placeholder; never delivered
  kVK_Attn = 0xF2,        // never delivered
};

// Modifier bits passed with every key: the state of those keys at the time of the event.
enum WindowModifier : int32_t { kModShift = 1, kModAlt = 2, kModControl = 4 };

class IWindowEventSink {
 public:
  virtual ~IWindowEventSink() = default;

  // A key went down. vk is the virtual-key code; scancode is the platform's physical key code (USB
  // usage id), 0 when unknown; repeat is set for auto-repeat. Alt arrives as VK_MENU followed by
  // VK_LMENU/VK_RMENU, Control as VK_CONTROL followed by VK_LCONTROL/VK_RCONTROL; both Shift keys
  // arrive as VK_SHIFT.
  virtual void OnKeyDown(int32_t vk, int32_t scancode, int32_t modifiers, bool repeat) = 0;
  virtual void OnKeyUp(int32_t vk, int32_t scancode, int32_t modifiers) = 0;

  // Character input, one UTF-32 code point per call. Backspace (8), Tab (9), Enter (13) and
  // Escape (27) also arrive here when pressed, as text editing expects.
  virtual void OnChar(uint32_t codepoint) = 0;

  // Mouse position in client coordinates; buttons 1 left, 2 right, 3 middle, 4 and 5 the extra
  // buttons. A button released outside the window still arrives while a button is held.
  virtual void OnMouseMove(int32_t x, int32_t y) = 0;
  virtual void OnMouseDown(int32_t button, int32_t x, int32_t y) = 0;
  virtual void OnMouseUp(int32_t button, int32_t x, int32_t y) = 0;
  // Wheel movement in notches: positive away from the user (wheel up), never 0.
  virtual void OnMouseWheel(int32_t notches) = 0;

  // Touch pointers on devices 0-9 (the first ten pointer records): position and pressed state.
  virtual void OnTouch(int32_t device, int32_t x, int32_t y, bool pressed) = 0;

  // The application gained or lost the keyboard focus. Held keys are not released by the window:
  // the input side clears its keyboard and mouse state here.
  virtual void OnFocus(bool focused) = 0;

  // The client area has a new size (both above 0; minimising reports nothing).
  virtual void OnResize(int32_t width, int32_t height) = 0;

  // The user asked to close the window (close button, Alt+F4, window manager).
  virtual void OnClose() = 0;

  // Alt+Enter was pressed while the window allows it (IWindow::SetAltEnterFullscreen): the runner
  // toggles fullscreen its own way (exclusive or borderless, with its display reset), so the window
  // only reports the request.
  virtual void OnFullscreenToggleRequested() = 0;
};

// A platform-neutral event, as queued by IWindow::PostEvent and produced by the backends.
struct WindowEvent {
  enum Type : uint8_t {
    kKeyDown,
    kKeyUp,
    kChar,
    kMouseMove,
    kMouseDown,
    kMouseUp,
    kMouseWheel,
    kPointerDown,
    kPointerMove,
    kPointerUp,
    kFocus,
    kResize,
    kClose,
  };
  Type type = kClose;
  int32_t vk = 0;           // keys
  int32_t scancode = 0;     // keys
  bool repeat = false;      // key down
  bool rightSide = false;   // keys: the right-hand Alt or Control (or Shift, for a posted key)
  uint32_t codepoint = 0;   // char
  int32_t button = 0;       // mouse buttons
  int32_t x = 0, y = 0;     // mouse, pointers
  int32_t delta = 0;        // wheel notches
  int32_t pointerId = 0;    // pointers
  bool focused = false;     // focus
  int32_t width = 0, height = 0;  // resize
};
