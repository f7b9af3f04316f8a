// Keyboard and mouse state per frame, and the keyboard and mouse event passes of the update.
//
// The window's event sink reports key and button changes as they arrive (IO_OnKeyDown ...); the
// step's input poll (IO_Poll) turns what arrived since the previous poll into this frame's state:
// held, pressed this frame, released this frame. The passes then perform keyboard (5), key press
// (9), key release (10) and mouse (6) events: keyboard and global mouse events on every instance of
// every object that has them, local mouse events only on the instances under the pointer.
//
// Main thread only.
#pragma once
#include <cstdint>

// Key codes 0 to 255 (virtual-key numbering: 8 backspace, 13 enter, 37-40 arrows, 65-90 letters).
constexpr int32_t kIOKeyCount = 256;
// Mouse buttons 1 left, 2 right, 3 middle, 4 and 5 the side buttons.
constexpr int32_t kIOMouseButtons = 6;

// Window events. An auto-repeated key-down keeps the key held without a new press; the modifier
// bits (1 Shift, 2 Alt, 4 Control) are those of the latest key message.
void IO_OnKeyDown(int32_t key, int32_t modifiers = 0, bool repeat = false);
void IO_OnKeyUp(int32_t key, int32_t modifiers = 0);
// A typed character: it becomes the last character and edits the typed text (backspace removes
// the last character; other control characters only become the last character).
void IO_OnChar(uint32_t character);
// The pointer's window position (device 0).
void IO_OnMouseMove(int32_t x, int32_t y);
void IO_OnMouseDown(int32_t button);
void IO_OnMouseUp(int32_t button);
void IO_OnMouseDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseUp(int32_t button, int32_t x, int32_t y);
void IO_OnWheelUp();
void IO_OnWheelDown();
// On focus changes: every key, or every button of a device, is released (only device 0 is fed by
// the window).
void IO_ClearKeyboardState();
void IO_ClearMouseState(int32_t device);

// The step's input poll: what arrived since the previous poll becomes this frame's state.
void IO_Poll();
// Clears all keyboard and mouse state (game start, focus loss).
void IO_Clear();

bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
bool IO_ButtonDown(int32_t button);
bool IO_ButtonPressed(int32_t button);
bool IO_ButtonReleased(int32_t button);
bool IO_WheelUp();
bool IO_WheelDown();
int32_t IO_GetMouseX();
int32_t IO_GetMouseY();
int32_t IO_GetModifiers();

// The instance hit test of the local mouse events (room position of the pointer). Null: an
// instance with a sprite or mask is hit when the point lies in its bounding box; one with neither
// is never hit. The collision module installs the precise test.
using IOPointTest = bool (*)(class CInstance* instance, float x, float y);
void IO_SetPointTest(IOPointTest test);
// The pointer's room position used by the mouse pass (null: the window's mapping of device 0).
using IOPointerSource = void (*)(float* x, float* y);
void IO_SetPointerSource(IOPointerSource source);
// The window's mapping of device 0 into the room, used while no pointer source is set. The runner
// installs it at start-up (the window module sits above input); without one the pointer is at 0, 0.
void IO_SetWindowPointer(IOPointerSource source);

// The update passes.
void HandleKeyboard();
void HandleMouse();
void Input_PerformKeyEvent(int32_t type, int32_t subtype);
void Input_PerformMouseEvent(int32_t subtype);
void Input_PerformMouseEventAtPointer(int32_t subtype);
void Input_UpdateMouseOver();
