// The input module's side of the main window: what the window's key, character, mouse, wheel and
// focus messages do to the input state. The window layer (runner/run/RunnerWindow.h) calls these on
// the main thread from its event pump; the frame's keyboard and mouse passes read the state.
//
// Keys are virtual-key codes 0-255; mouse buttons 1 left, 2 right, 3 middle, 4 and 5 the extra
// buttons. Main thread only.
#pragma once
#include <cstdint>

void IO_OnKeyDown(int32_t key, int32_t modifiers, bool repeat);
void IO_OnKeyUp(int32_t key, int32_t modifiers);
void IO_OnChar(uint32_t character);
void IO_OnMouseMove(int32_t x, int32_t y);
void IO_OnMouseDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseUp(int32_t button, int32_t x, int32_t y);
void IO_OnWheelUp();
void IO_OnWheelDown();
// On activation changes: every key, or every button of a device, is released.
void IO_ClearKeyboardState();
void IO_ClearMouseState(int32_t device);
// Everything: keys, buttons, wheel flags, the held and last key and button, the typed text.
void IO_Clear();

// ---- The state the messages leave ----
bool IO_KeyIsDown(int32_t key);
// Went down (not by auto-repeat) or up since the last IO_EndStep.
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
bool IO_MouseButtonIsDown(int32_t button);
int32_t IO_GetMouseX();
int32_t IO_GetMouseY();
bool IO_GetWheelUp();
bool IO_GetWheelDown();
// Modifier bits of the last key message (1 Shift, 2 Alt, 4 Control).
int32_t IO_GetModifiers();
// The end of a step: pressed and released flags and the wheel flags start again.
void IO_EndStep();
