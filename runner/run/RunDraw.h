// The draw half of the frame: the graphics device start-up and shutdown of a run, and the room's
// drawing with its draw events.
//
// The device: a window on a display draws through its own GL context; a headless run or a window
// without a display draws through the null (recording) device, so every frame does its device work
// and nothing needs a GPU.
//
// Draw events (type 8) run in this order each frame: pre-draw (76); for each visible view (or once
// for a room without views) draw begin (72), draw (0), draw end (73); post-draw (77); draw GUI begin
// (74), draw GUI (64), draw GUI end (75). Pending instance changes are settled after each. An
// instance without a draw event gets the default drawing of its sprite, through a hook the sprite
// module installs (until then such instances draw nothing).
//
// Main thread only, inside the frame lock.
#pragma once
#include <cstdint>

class CInstance;
class IWindow;

// "Init Graphics": the device for the window (null: headless), the back buffer of the given size.
// False when no device could be made.
bool Run_InitGraphics(IWindow* window, int width, int height, uint32_t initFlags);
void Run_ShutdownGraphics();

// The room's drawing (the current room; nothing without one or without a device).
void Run_DrawRoom();
// The draw event 65 (window resize) on every active instance of the room.
void Run_PerformResizeEvent();

// Whether frames are drawn (a game may switch drawing off).
bool Run_GetDrawEnabled();
void Run_SetDrawEnabled(bool on);

// The default drawing of an instance without a draw event: draws its sprite. Installed by the
// sprite module; null draws nothing.
using RunInstanceDrawHook = void (*)(CInstance* instance);
void Run_SetDefaultDrawHook(RunInstanceDrawHook hook);
// Runs that hook on an instance with a sprite (layer drawing of instances without a draw event).
void Run_DrawInstanceDefault(CInstance* instance);
// The instance whose draw event the draw pass is running (draw_self draws it); null outside.
CInstance* Run_GetDrawingInstance();
// The layer drawing sets it around an instance's draw event; the sprite-drawing built-ins set it
// around a draw and put the previous value back.
void Run_SetDrawingInstance(CInstance* instance);
// The view being drawn (0 outside the view loop).
int32_t Run_GetViewCurrent();

// ---- the application surface ----
// `application_surface_enable`: takes effect at the next frame's drawing.
void AppSurface_SetEnabled(bool on);
bool AppSurface_GetEnabled();
// Whether the previous frame drew through the application surface.
bool AppSurface_InUse();
// `application_surface_draw_enable`: the surface is drawn into the window after post-draw.
void AppSurface_SetAutoDraw(bool on);
bool AppSurface_GetAutoDraw();
// A resize of the application surface, applied at the next frame's drawing.
void AppSurface_RequestResize(int32_t width, int32_t height);
// The size a pending resize asks for (false when none is pending).
bool AppSurface_GetPendingResize(int32_t* width, int32_t* height);
// The current size (-1 before the first frame that made it).
void AppSurface_GetSize(int32_t* width, int32_t* height);

// The room's render size (the union of its visible ports, at least 8 x 8, or the room's size
// without views), set on the back end when it changed; at room start and after a load.
void Room_UpdateRenderSize();
// Whether the GUI pass is running, and the GUI view made current again (a surface target reset
// inside the GUI pass, or a GUI setting changed during it).
bool GUI_InPass();
void GUI_ApplyView();
void GUI_RestoreView();
// The GUI coordinates visible in the window now (left, top, right, bottom), without setting
// anything: the rectangle GUI-space UI layers are laid out in outside the GUI pass.
void GUI_GetViewRect(int32_t out[4]);
// The view-port scale of the current frame (1, 1 outside the view loop).
void Run_GetViewPortScale(float* sx, float* sy);

