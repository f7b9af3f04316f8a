// The texture and memory windows' arithmetic, apart from their drawing.
#pragma once
#include <cstdint>
#include <vector>

// The shown width of a texture: the largest power of two not above the content width less one.
int32_t DebugTexture_DisplayWidth(float contentWidth);
// The zoom tooltip's square around the mouse (relative to the image of d x e pixels): side
// 128 / 2^zoom display pixels, kept inside the image; shown at min(64 x 2^zoom, 256) pixels.
void DebugTexture_ZoomSquare(float mouseX, float mouseY, float d, float e, int32_t zoom, float* left, float* top,
                             float* side, float* shown);
// Appends a pair of history values, first dropping the oldest of both once the first holds 999.
void DebugHistory_Append(std::vector<double>& a, std::vector<double>& b, double va, double vb);
