#include "runner/room/Room_View.h"

#include <cmath>

#include "runner/graphics/Transform.h"

float g_GraphicsDrawDepth = 0.0f;

void Graphics_SetDrawDepth(float depth)
{
    g_GraphicsDrawDepth = depth < -16000.f ? -16000.f : (depth > 16000.f ? 16000.f : depth);
}

void Room_BuildViewMatrices(float x, float y, float width, float height, float angle, float flipSign, Matrix4x4* view,
                            Matrix4x4* projection)
{
    double a = -angle * 3.14159265358979323846 / 180.0;
    float cx = x + width * 0.5f, cy = y + height * 0.5f;
    const float from[3] = {cx, cy, -16000.0f};
    const float to[3] = {cx, cy, 0.0f};
    const float up[3] = {(float)std::sin(a), (float)std::cos(a), 0.0f};
    Matrix_BuildLookAt(view, from, to, up);
    Matrix_BuildOrtho(projection, width, -height * flipSign, 1.0f, 32000.0f);
}

void Graphics_SetViewMatrices(float x, float y, float width, float height, float angle, float flipSign)
{
    Matrix4x4 view, projection;
    Room_BuildViewMatrices(x, y, width, height, angle, flipSign, &view, &projection);
    Graphics_SetMatrix(MATRIX_VIEW, view);
    Graphics_SetMatrix(MATRIX_PROJECTION, projection);
}
