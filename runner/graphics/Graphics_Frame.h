// The frame-level face of the back end: graphics start-up, Start_Frame / End_Frame around each
// drawn frame, the copy of the screen render target to the back buffer and the present with its
// vsync timing, and the render size, viewport, scissor, view area and cull rectangle that every
// drawing pass sets.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/graphics/Matrix.h"

struct GPUTexture;

class IWindow;

// window: the window the device presents to, or null for a headless display.
bool GR_D3D_Init(IWindow* window, int width, int height, uint32_t initFlags);
bool Start_Frame();
bool End_Frame(bool present);
void Graphics_Present();
void Graphics_BlitScreen();
bool Graphics_ResetDisplay();
void Graphics_Shutdown();
bool Graphics_InFrame();
int Graphics_GetPresentCount();

void Graphics_SetRenderSize(int width, int height);
void Graphics_GetRenderSize(int* width, int* height);
void Graphics_SetViewport(int x, int y, int w, int h);
void Graphics_GetViewport(int* x, int* y, int* w, int* h);
void Graphics_SetViewportScissor(int x, int y, int w, int h);
void Graphics_SetScissor(int x, int y, int w, int h);
void Graphics_GetScissor(int* x, int* y, int* w, int* h);
void Graphics_SetViewArea(float x, float y, float w, float h, float angle);
void Graphics_GetViewArea(float out[5]);
void Graphics_SetCullRect(float x, float y, float w, float h, float angle);
void Graphics_GetCullRect(float out[4]);
// The view and projection matrices, the view area and the culling rectangle, taken and put back
// as they are (drawing brackets that apply a camera for a while give the frame back its own view).
struct GraphicsViewState {
  Matrix4x4 view, projection;
  float viewArea[5];
  float cull[4];
};
void Graphics_SaveViewState(GraphicsViewState* out);
void Graphics_RestoreViewState(const GraphicsViewState& state);
// Recovers the view area from matrices; either inverse may be null (it is computed).
void Graphics_SetViewAreaFromMatrices(const Matrix4x4& view, const Matrix4x4& projection, const Matrix4x4* invView,
                                      const Matrix4x4* invViewProjection);
// Draws a region of a texture 1:1 at (x, y) of the bound target (surface copies).
void Graphics_DrawTextureToTarget(float x, float y, GPUTexture* texture, float sx, float sy, float sw, float sh);
// The core of matrix_set once the script array is read: kind 0 view, 1 projection, 2 world;
// setting the view or projection recovers the view area from the matrices.
void Graphics_SetMatrixFromFloats(int kind, const Matrix4x4& m);
// Reads a rectangle of the screen render target as RGBA bytes (empty when nothing was read).
std::vector<uint8_t> Graphics_ReadScreen(int x, int y, int w, int h);
// One pixel of the screen render target as a script colour (0x00BBGGRR); false and 0 when nothing
// was read (outside the target, no device).
bool Graphics_GetScreenPixel(int x, int y, uint32_t* value);
// Writes the screen render target as a PNG file (RGBA, first row on top).
bool Graphics_WriteScreenPng(const char* path);
// The last-frame switch: when a path is set, Graphics_Shutdown writes the last frame drawn there
// (for tests and demos). Empty or null turns it off.
void Graphics_SetLastFramePngPath(const char* path);
const char* Graphics_GetLastFramePngPath();
// Keeps every presented frame for Graphics_WriteScreenPng (frames chosen by number are written).
void Graphics_SetKeepPresentedFrames(bool keep);
// With the last-frame switch on and the screen target on the window's back buffer, reads the
// frame about to be presented: what the back buffer holds after a present is not defined, so the
// last frame is written from this copy.
void Graphics_KeepPresentedFrame();

// Frame pacing: timing method 0, 1 (default, vsync-based) or 2 (none); vsyncs per frame and
// game speed come from the main loop; the resize countdown from the window functions.
void Graphics_SetTimingMethod(int method);
void Graphics_SetVsyncsPerFrame(int n);
void Graphics_SetGameSpeed(double framesPerSecond);
void Graphics_SetResizeCountdown(int frames);
int Graphics_GetResizeCountdown();
bool Graphics_WaitVSync();
bool Graphics_VsyncTimingFailed();
int64_t Graphics_GetPresentDuration();
// The window layer reports the display's refresh rate and calls the reset when the window moves
// to another monitor or the display mode is applied (vsync timing is tried again).
void Graphics_SetRefreshRate(float hz);
float Graphics_GetRefreshRate();
void Graphics_ResetVsyncTiming();
// The clock (microseconds) and precise sleep the frame pacing uses; tests pass fakes.
void Graphics_SetTimeHooks(int64_t (*now)(), void (*sleep)(int64_t micros));
// Size of the current room for the view-area recovery (1 x 1 when there is no room).
void Graphics_SetRoomSizeHook(void (*hook)(int* width, int* height));
