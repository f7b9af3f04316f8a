// The room's drawing helpers: the draw depth that sprite and primitive draws write as z, and the
// view and projection matrices of a view rectangle.
#pragma once
#include <cstdint>

#include "runner/graphics/Matrix.h"

// The z of subsequent sprite and primitive draws, clamped to -16000..16000.
extern float g_GraphicsDrawDepth;
void Graphics_SetDrawDepth(float depth);

// The matrices of a view rectangle (x, y, width, height, angle in degrees): a look-at from z -16000
// at the rectangle's centre with the up vector turned by the angle, and an orthographic projection
// of the rectangle (near 1, far 32000) whose height takes `flipSign` (-1 when render targets are
// upside down).
void Room_BuildViewMatrices(float x, float y, float width, float height, float angle, float flipSign, Matrix4x4* view,
                            Matrix4x4* projection);
// Sets them on the graphics device (nothing without one). `flipSign` as above.
void Graphics_SetViewMatrices(float x, float y, float width, float height, float angle, float flipSign = 1.0f);
// Sets the device's viewport to a view's port scaled by (sx, sy); a product beyond the int32 range
// (a huge port) reads as the most negative integer, as the runtime converts reals.
struct RoomView;
void Room_SetScaledViewport(const RoomView& view, float sx, float sy);

// ---- the GUI pass's matrices ----

// The GUI settings of display_set_gui_size and display_set_gui_maximise: a size of -1 follows the
// application surface; offsets of 2147483648.0 mean "not given".
struct GuiSettings {
    float width = -1, height = -1;
    bool maximise = false;
    float xscale = 1, yscale = 1;
    double xoffset = 2147483648.0, yoffset = 2147483648.0;
};
GuiSettings& GUI_Settings();
void GUI_SetSize(float width, float height);
void GUI_SetMaximise(float xscale, float yscale, double xoffset, double yoffset);
// The GUI view matrix (GUI point to window-centred position, depth 0 at 16000) and its inverse
// (window pixels to GUI coordinates) for a W x H back buffer, with the scale and offset. A scale
// that would divide by zero (GUI size 0) is 1. `appW`/`appH` is the application surface size
// (the back buffer size without one) and `area` the window rectangle it occupies (left, top,
// right, bottom).
void GUI_BuildMatricesFor(int32_t W, int32_t H, int32_t appW, int32_t appH, const int32_t area[4], Matrix4x4* view,
                          Matrix4x4* inverse, float* sx, float* sy, float* ox, float* oy);
// The same for the current window and application surface (the inverse also maps the mouse into
// GUI space for the input code).
void GUI_BuildMatrices(Matrix4x4* view, Matrix4x4* inverse, float* sx, float* sy, float* ox, float* oy);
// The GUI coordinates visible in a W x H window (left, top, right, bottom).
void GUI_GetViewRectFor(int32_t W, int32_t H, float sx, float sy, float ox, float oy, int32_t out[4]);
