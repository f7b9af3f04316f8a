// The transform block (view, projection, world, world x view, world x view x projection; the
// last two always derived) and the clear of whatever targets are bound. Both flush the vertex
// batch before they change anything.
#pragma once
#include <cstdint>

#include "runner/graphics/Matrix.h"

enum { MATRIX_VIEW = 0, MATRIX_PROJECTION = 1, MATRIX_WORLD = 2, MATRIX_WORLD_VIEW = 3, MATRIX_WORLD_VIEW_PROJECTION = 4 };

void Graphics_GetMatrix(int index, Matrix4x4* out);
const Matrix4x4* Graphics_GetMatrixPointer(int index);
void Graphics_SetMatrix(int index, const Matrix4x4& m);
// Each pointer may be null (keep that matrix).
void Graphics_SetMatrices(const Matrix4x4* world, const Matrix4x4* view, const Matrix4x4* projection);
// Whether a sphere around (x, y, z) may be seen: the point goes through the world matrix, the
// radius grows by the matrix's largest axis scale, and a sphere wholly behind any plane of the
// view frustum is culled.
bool Graphics_SphereInFrustum(float x, float y, float z, float radius);

enum : int { CLEAR_COLOUR = 1, CLEAR_DEPTH = 2, CLEAR_STENCIL = 4 };
// colour is 0xAABBGGRR.
void Graphics_Clear(uint32_t colour, float depth, uint32_t stencil, int flags);
uint32_t Graphics_GetLastClearColour();
