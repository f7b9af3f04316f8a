/*
 * Turns view rectangles and the GUI settings into the matrices and viewport used for drawing. Room
 * views go through a look-at plus an orthographic projection, which are then set on the device.
 * The GUI pass instead derives a scale and offset from shared settings, and its visible rectangle
 * is computed from those same four numbers.
 */
#include "runner/room/Room_View.h"

#include <cmath>

#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Transform.h"
#include "runner/room/Room_Class.h"
#include "runner/value/RealCast.h"

float g_GraphicsDrawDepth = 0.0f;

void Graphics_SetDrawDepth(float depth)
{
    g_GraphicsDrawDepth = depth < -16000.f ? -16000.f : (depth > 16000.f ? 16000.f : depth);
}

void Room_BuildViewMatrices(float x, float y, float width, float height, float angle, float flipSign, Matrix4x4* view,
                            Matrix4x4* projection)
{
    // At angle 0 the up vector is (0, 1, 0); at 90, a is -pi/2 and it becomes (-1, 0, 0).
    double a = -angle * 3.14159265358979323846 / 180.0;
    float cx = x + width * 0.5f, cy = y + height * 0.5f;
    const float from[3] = {cx, cy, -16000.0f};
    const float to[3] = {cx, cy, 0.0f};
    const float up[3] = {(float)std::sin(a), (float)std::cos(a), 0.0f};
    Matrix_BuildLookAt(view, from, to, up);
    // From an eye at z -16000, near 1 and far 32000 cover z -15999 to 16000. The height is negated
    // so that y grows downwards when flipSign is 1.
    Matrix_BuildOrtho(projection, width, -height * flipSign, 1.0f, 32000.0f);
}

void Graphics_SetViewMatrices(float x, float y, float width, float height, float angle, float flipSign)
{
    Matrix4x4 view, projection;
    Room_BuildViewMatrices(x, y, width, height, angle, flipSign, &view, &projection);
    Graphics_SetMatrix(MATRIX_VIEW, view);
    Graphics_SetMatrix(MATRIX_PROJECTION, projection);
}

// ---- the GUI pass's matrices ----

namespace {
GuiSettings s_viewGui;
}

GuiSettings& GUI_Settings() { return s_viewGui; }

void GUI_SetSize(float width, float height)
{
    s_viewGui.width = width;
    s_viewGui.height = height;
    // The last setter called decides the mode: the explicit size is ignored while maximise is set.
    s_viewGui.maximise = false;
}

void GUI_SetMaximise(float xscale, float yscale, double xoffset, double yoffset)
{
    s_viewGui.maximise = true;
    s_viewGui.xscale = xscale;
    s_viewGui.yscale = yscale;
    s_viewGui.xoffset = xoffset;
    s_viewGui.yoffset = yoffset;
}

void GUI_BuildMatricesFor(int32_t W, int32_t H, int32_t appW, int32_t appH, const int32_t area[4], Matrix4x4* view,
                          Matrix4x4* inverse, float* sx, float* sy, float* ox, float* oy)
{
    const float gw = s_viewGui.width >= 0 ? s_viewGui.width : float(appW);
    const float gh = s_viewGui.height >= 0 ? s_viewGui.height : float(appH);
    if (s_viewGui.maximise) {
        *sx = s_viewGui.xscale;
        *sy = s_viewGui.yscale;
        // Given offsets count from the window's top-left corner, so half the window is subtracted
        // to make them window-centred.
        const float hw = std::floor(float(W) / 2), hh = std::floor(float(H) / 2);
        *ox = s_viewGui.xoffset != 2147483648.0 ? float(s_viewGui.xoffset) - hw : -hw;
        *oy = s_viewGui.yoffset != 2147483648.0 ? float(s_viewGui.yoffset) - hh : -hh;
    } else {
        // Only the area's size matters here. With W 1280, area 160..1120 and GUI width 480, sx is
        // 2 and ox is -480.
        const float aw = float(area[2] - area[0]), ah = float(area[3] - area[1]);
        *sx = gw != 0 ? aw / gw : 1.0f;
        *sy = gh != 0 ? ah / gh : 1.0f;
        *ox = -aw / 2;
        *oy = -ah / 2;
    }
    // Both the inverse below and GUI_GetViewRectFor divide by the scale.
    if (*sx == 0 || !std::isfinite(*sx)) *sx = 1;
    if (*sy == 0 || !std::isfinite(*sy)) *sy = 1;
    Matrix_Identity(view);
    view->m[0] = *sx;
    view->m[5] = *sy;
    view->m[12] = *ox;
    view->m[13] = *oy;
    view->m[14] = 16000.0f;
    Matrix_Identity(inverse);
    inverse->m[0] = 1.0f / *sx;
    inverse->m[5] = 1.0f / *sy;
    // Continuing that example, this is -(640 - 480) / 2 = -80, so window pixel 160 maps to GUI x
    // 0.
    inverse->m[12] = -(float(W) / 2 + *ox) / *sx;
    inverse->m[13] = -(float(H) / 2 + *oy) / *sy;
    inverse->m[14] = -1.0f;
}

void GUI_GetViewRectFor(int32_t W, int32_t H, float sx, float sy, float ox, float oy, int32_t out[4])
{
    // A tiny scale or a NaN offset from the GUI settings gives edges beyond the int32 range or not
    // a number, which a plain cast would leave undefined.
    out[0] = Real_TruncToInt32(std::floor((-float(W) / 2 - ox) / sx));
    out[1] = Real_TruncToInt32(std::floor((-float(H) / 2 - oy) / sy));
    // Rounding outwards keeps partly visible GUI units: 426.67 becomes 427.
    out[2] = Real_TruncToInt32(std::ceil((float(W) / 2 - ox) / sx));
    out[3] = Real_TruncToInt32(std::ceil((float(H) / 2 - oy) / sy));
}

void Room_SetScaledViewport(const RoomView& v, float sx, float sy)
{
    Graphics_SetViewport(Real_TruncToInt32(float(v.portX) * sx), Real_TruncToInt32(float(v.portY) * sy),
                         Real_TruncToInt32(float(v.portW) * sx), Real_TruncToInt32(float(v.portH) * sy));
}
