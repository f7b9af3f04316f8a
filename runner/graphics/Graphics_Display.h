// The display's window side: which window the device presents to, fullscreen and windowed sizes
// and the changes between them, the desktop and monitor sizes, the screen cursor, the window's
// first show and the monitor it sits on. The window layer (host/window/Window.h) does the
// platform work; this keeps the sizes and decides what to ask of it.
//
// The fullscreen wish, the fullscreen-in-effect state, the borderless flag and the remembered
// windowed size are kept in the shared runner block (runner/run/SharedBlock.h), where the window
// built-ins set them; the functions below read and set the same fields.
#pragma once
#include <cstdint>

#include "host/window/Window.h"

// The window the device presents to (null: headless, every window call is skipped).
void Graphics_SetWindow(IWindow* window);
IWindow* Graphics_GetWindow();

void Graphics_SetFullscreenWish(bool fullscreen, bool borderless);
bool Graphics_GetFullscreenWish();
bool Graphics_GetBorderless();
bool Graphics_IsFullscreenInEffect();
// A windowed client size waiting to be applied (window_set_size); -1, -1 clears it.
void Graphics_RequestClientSize(int width, int height);
void Graphics_GetRequestedClientSize(int* width, int* height);
// The windowed client size kept while fullscreen.
void Graphics_GetRememberedWindowedSize(int* width, int* height);
void Graphics_SetRememberedWindowedSize(int width, int height);

// Start-up of the window side: the fullscreen wish from the init flags (bit 0) when this process
// owns the display state, the monitor size for a fullscreen start and the windowed size kept for
// later. Returns the size the swap chain starts with.
void Graphics_DisplayStartup(int* width, int* height, uint32_t initFlags, bool ownState);
// Applies a requested window size or a fullscreen change to window and swap chain.
void Graphics_ApplyDisplayMode();
bool Graphics_ApplyDisplayModeChecked();
// While the resize countdown runs: re-applies the requested windowed size to the window.
void Graphics_RestoreWindowedSize();

int Graphics_GetDesktopWidth();
int Graphics_GetDesktopHeight();
// The monitor the window is on (nearest), or (0, 0, screen width, screen height).
WindowRect Graphics_GetMonitorRect();
// Screen cursor position; setting it works only while the window has the focus.
int Graphics_GetCursorX();
int Graphics_GetCursorY();
void Graphics_SetCursorPos(int x, int y);

// Called by the present: shows the window on the first present (pumping events ten times, or once
// with GRAPHICS_INIT_SHOW_ONCE), and tracks the monitor the window is on; moving to another
// monitor resets the vsync timing.
void Graphics_DisplayFirstShow();
// After each present: a move to another monitor resets the vsync timing, and the refresh rate of
// the window's display mode (from the query, 0 when unknown) replaces the current rate when the
// two differ by more than 1%.
void Graphics_DisplayTrackMonitor();
// The host's refresh-rate query for a window (GpuWindow_QueryRefreshRate); null: none.
void Graphics_SetRefreshRateQuery(float (*query)(IWindow* window));
// True when the window has the focus (or there is no window).
bool Graphics_WindowActive();
// The primary display's refresh rate (display_get_frequency); 0 when unknown or headless.
// Both this and the window's rate (Graphics_DisplayTrackMonitor) come from the display mode.
float Graphics_GetPrimaryRefreshRate();
// The device-reset request: when it is 1 at the start of a frame the main loop resets the device
// with the current anti-aliasing level and vsync flag and sets it back to 0.
void Graphics_SetDeviceResetRequest(int32_t value);
int32_t Graphics_GetDeviceResetRequest();
