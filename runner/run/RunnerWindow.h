// The runner side of the main window: the operations behind the window built-ins (size, position,
// borders, fullscreen, caption, colour, cursor, mouse, size limits) over the host window
// (host/window/Window.h), and the view-port table with the conversions between window and room
// coordinates that mouse handling, gestures and the debugger use.
//
// Window state shared with a runner started by game_change (sizes, limits, fullscreen flags) lives
// in the shared runner block (runner/run/SharedBlock.h). A size or fullscreen change is not applied
// at once: it starts the resize countdown (10 frames) and sets the resize flag, and the display
// code applies it when the countdown ends.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class IWindow;

// ---- Start-up ----

// The main window (null: none; every query then gives its neutral result).
void RunnerWindow_SetWindow(IWindow* window);
IWindow* RunnerWindow_GetWindow();
// Everything back to the start state: styles, caption, colour, cursor, countdown, view ports.
void RunnerWindow_Reset();

// ---- Window built-in operations ----

void Window_Center();
bool Window_GetFullscreen();
void Window_SetFullscreen(bool on);
void Window_SetBorderlessFullscreen(bool on);
bool Window_GetBorderlessFullscreen();
int32_t Window_GetClientWidth();
int32_t Window_GetClientHeight();
int32_t Window_GetX();
int32_t Window_GetY();
void Window_SetPosition(int32_t x, int32_t y);
void Window_SetSize(int32_t w, int32_t h);
void Window_SetRectangle(int32_t x, int32_t y, int32_t w, int32_t h);
bool Window_GetShowBorder();
void Window_SetShowBorder(bool show);
void Window_Minimise();
void Window_Restore();
// The window-visible flag: the window has been shown (false without a window).
bool Window_GetVisible();
const char* Window_GetCaption();
void Window_SetCaption(const char* caption);
int32_t Window_GetColour();                 // 0xBBGGRR
void Window_SetColour(int32_t colour);
int32_t Window_GetCursor();
void Window_SetCursor(int32_t kind);
int32_t Window_GetMouseX();
int32_t Window_GetMouseY();
void Window_SetMousePosition(int32_t x, int32_t y);
int32_t Window_GetMouseDeltaX();
int32_t Window_GetMouseDeltaY();
bool Window_GetMouseLocked();
void Window_SetMouseLocked(bool locked);
void Window_SetMinWidth(int32_t w);
void Window_SetMaxWidth(int32_t w);
void Window_SetMinHeight(int32_t h);
void Window_SetMaxHeight(int32_t h);
// Device 0's mouse through view port v; 0 for an unusable view port.
int32_t Window_GetViewMouseX(int32_t v);
int32_t Window_GetViewMouseY(int32_t v);
// Device 0..9's mouse in room coordinates (others: 0); the raw position when there is no room.
int32_t Window_GetMouseRoomX(int32_t device);
int32_t Window_GetMouseRoomY(int32_t device);
// 8 doubles per attached display: the overlap with the rectangle (0-3, zero when none) and the
// display rectangle (4-7).
std::vector<double> Window_GetVisibleRects(double x1, double y1, double x2, double y2);
// The modal message box (console when headless).
int32_t Win32_ShowMessage(const char* text);

// ---- Window state read by the main loop and the display code ----

int32_t Window_GetResizeCountdown();
void Window_SetResizeCountdown(int32_t frames);
bool Window_GetResizeFlag();
void Window_ClearResizeFlag();
void Window_GetRequestedSize(int32_t* w, int32_t* h);
int32_t Window_GetMouseLockCountdown();

// Style ids kept in the shared block (the host window has just "bordered" or not).
constexpr uint32_t kWindowStyleCaptioned = 1;
constexpr uint32_t kWindowStyleBorderless = 2;

// ---- Scaling inputs (room drawing and display code) ----

void Window_SetAppSurface(bool enabled, int32_t width, int32_t height);
void Window_SetKeepAspect(bool keep);
bool Window_GetKeepAspect();
void Window_SetBackBufferSize(int32_t width, int32_t height);
// The room's size; width <= 0: no room.
void Window_SetRoomSize(int32_t width, int32_t height);
void Window_SetExtraScale(float x, float y);
// The room render size kept for the room drawing.
void Window_SetRenderSize(int32_t width, int32_t height);
int32_t Window_GetRenderWidth();
int32_t Window_GetRenderHeight();

// ---- Hooks of modules not here yet ----

// The input module's mouse of a device in window coordinates (null: device 0 from the window).
void Window_SetMouseSource(bool (*source)(int32_t device, int32_t* x, int32_t* y));
void Window_SetMouseDeltaSource(void (*source)(int32_t* dx, int32_t* dy));
// The camera manager: the camera's view-projection matrix and its inverse (16 floats, row-major,
// row vectors), brought up to date; false when the camera does not exist.
void Window_SetCameraLookup(bool (*lookup)(int32_t cameraId, float viewProj[16], float invViewProj[16]));
// The display code's "apply the pending windowed size" (null: the window is resized at once).
void Window_SetRestoreWindowedSizeHook(void (*hook)(int32_t w, int32_t h));

// ---- View-port table ----

constexpr int32_t kViewPortCount = 32;
struct ViewPortEntry {
    bool active = false;
    float viewX = 0, viewY = 0, viewW = 0, viewH = 0;  // room units
    float portX = 0, portY = 0, portW = 0, portH = 0;  // window units
    float angle = 0;
    int32_t surface = -1;  // -1: the screen
    int32_t camera = -1;
};
void ViewPort_Set(int32_t v, const ViewPortEntry& entry);
void ViewPort_Clear(int32_t v);
// All entries inactive, application surface enabled, keep-aspect on.
void ViewPort_Reset();
const ViewPortEntry* ViewPort_Get(int32_t v);
int32_t ViewPort_ActiveCount();

// ---- Conversions ----

struct WindowIntRect {
    int32_t left, top, right, bottom;
};
WindowIntRect Window_GetAppSurfaceRect();
bool Window_MapToView(int32_t v, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY);
void Window_MapToRoom(int32_t x, int32_t y, int32_t* roomX, int32_t* roomY);
int32_t Window_FindViewAt(int32_t x, int32_t y);
// Room -> window pixel through view v (the inverse of Window_MapToView); a view without a usable
// camera leaves the rounded point.
void Window_MapFromView(int32_t v, float x, float y, int32_t* windowX, int32_t* windowY);
// Room -> the pixel of the target the view is drawn into (the application surface, else the back
// buffer): the port point scaled by the port scale.
void Window_MapViewToTarget(int32_t v, float x, float y, int32_t* targetX, int32_t* targetY);
// The display (index into `displays`) with the largest overlap with the rectangle; with none, the
// nearest one when allowNearest, else -1.
struct WindowDisplayRect {
    int32_t left, top, right, bottom;
};
int32_t Window_ChooseDisplay(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<WindowDisplayRect>& displays,
                             bool allowNearest);
// Moves the window back onto a display when no display shows its client area.
void Window_KeepOnDisplay();
