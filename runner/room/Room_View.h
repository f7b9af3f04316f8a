// The room's drawing helpers: the draw depth that sprite and primitive draws write as z, and the
// view and projection matrices of a view rectangle.
#pragma once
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
