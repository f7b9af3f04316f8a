// The keyboard and mouse event passes of the update: keyboard (5), key press (9), key release (10)
// and mouse (6) events. Keyboard and global mouse events go to every instance of every object that
// has them; local mouse events only to the instances under the pointer (device 0), hit-tested in
// the instance's own space (room, GUI or window).
//
// The frame state they read is IO_State.h's.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "runner/io/IO_State.h"

class CInstance;

// The instance hit test of the local mouse events. Null: an instance with a sprite or mask is hit
// when the point lies in its bounding box; one with neither is never hit. The collision module
// installs the precise test.
using IOPointTest = bool (*)(CInstance* instance, float x, float y);
void IO_SetPointTest(IOPointTest test);
// The pointer's room position used by the mouse pass (null: the window's mapping of device 0).
using IOPointerSource = void (*)(float* x, float* y);
void IO_SetPointerSource(IOPointerSource source);
// The window's mapping of device 0 into the room, used while no pointer source is set.
void IO_SetWindowPointer(IOPointerSource source);
// Which space an instance lives in. Null: its layer's, read from its flags (a GUI layer: GUI space;
// another layer that is not a room layer: window space; else the room).
constexpr int32_t kIOSpaceRoom = 0, kIOSpaceGui = 1, kIOSpaceWindow = 2;
using IOInstanceSpace = int32_t (*)(CInstance* instance);
void IO_SetInstanceSpace(IOInstanceSpace space);
// While the debug overlay uses the keyboard / has the mouse over it, the passes do nothing.
using IOOverlayQuery = bool (*)();
void IO_SetOverlayQueries(IOOverlayQuery keyboardUsed, IOOverlayQuery mouseOver);
// The installed queries' answers (false while none is installed).
bool IO_OverlayKeyboardUsed();
bool IO_OverlayMouseOver();

// Whether the instance is under a point given in room and window coordinates, tested in the
// instance's own space (the GUI position comes from the window point).
bool Input_HitsAt(CInstance* instance, float roomX, float roomY, float windowX, float windowY);

// The update passes.
void HandleKeyboard();
void HandleMouse();
void Input_PerformKeyEvent(int32_t type, int32_t subtype);
void Input_PerformMouseEvent(int32_t subtype);
void Input_PerformMouseEventAtPointer(int32_t subtype);
void Input_UpdateMouseOver();
