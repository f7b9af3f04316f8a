// Surfaces: render-target textures a game creates by size and format, draws into, draws with and
// reads back.
//
// The surface table maps ids to SurfaceRecords (ids count up from 0 and are never handed out twice
// while the run lasts). Surfaces are bound as render targets at four colour stages and one depth
// target; binding stage 0 pushes an entry on the surface-target stack (17 entries) that saves the
// whole drawing state (viewport, view rectangle or active camera, sprite culling, the bindings), and
// Surface_ResetTarget pops it and restores that state. Stages 1-3 push nothing: the enclosing stage-0
// entry restores them. The device side is the render-target stack of GPUTexture.h.
//
// The copy paths between GPU and CPU memory live here too: a rectangle of a surface into a 32-bit
// TBitmap, any rectangle of a GPU texture into a block in its own texel format (outside parts read
// as zero), depth textures as floats in both directions, and a block into a rectangle of a colour
// texture. Every binding change and every read or write flushes the vertex batch first.
//
// Script errors go through Graphics_ScriptError, diagnostics to the debug console. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runner/graphics/Matrix.h"

struct GPUTexture;
class TBitmap;

struct SurfaceRecord {
  int32_t id = -1;
  int32_t colourTexture = -1;  // texture index; -1 while the surface is being re-created
  int32_t depthTexture = -1;   // texture index, -1 when it has none
  int32_t width = 0, height = 0;  // as asked for
  uint32_t format = 6;  // as asked for: a record left without textures is re-created in it
};

// The application surface id when there is none (at start and after Surface_FreeAll).
constexpr int32_t kNoApplicationSurface = int32_t(0xFEEEDEADu);
constexpr int32_t kSurfaceStackSize = 17;

// ---- the table ----

// A new surface (id -1) or new textures for an existing record (id >= 0, for resizing); the id, or
// -1 when a texture could not be made (a new record is then removed, a re-created one keeps its id
// without textures). Formats: the texture format codes, 6 and 9-15.
int32_t Surface_Create(int32_t width, int32_t height, int32_t id, uint32_t format);
bool Surface_Exists(int32_t id);
SurfaceRecord* Surface_Get(int32_t id);
// The application surface answers with its stored size; -1 for a missing surface.
int32_t Surface_GetWidth(int32_t id);
int32_t Surface_GetHeight(int32_t id);
int32_t Surface_GetTexture(int32_t id);
int32_t Surface_GetDepthTexture(int32_t id);
bool Surface_HasDepth(int32_t id);
// The format code of the colour texture's GPU texture; 0 when missing.
uint32_t Surface_GetFormat(int32_t id);
const char* Surface_GetFormatName(uint32_t format);
bool Surface_IsFormatValid(uint32_t format);
// Bound at a stage or as depth target, or saved in a stack entry.
bool Surface_IsInUse(int32_t id);
// Without force the application surface is left alone.
void Surface_Free(int32_t id, bool force);
void Surface_FreeAll();
// Refused ("...can not be resized...") while the surface is in use; the id and record survive
// whatever happens, only the textures are new.
bool Surface_Resize(int32_t id, int32_t width, int32_t height);
// Frees both textures (popping one stack entry first when the surface is bound); the record stays.
SurfaceRecord* Surface_ReleaseTextures(int32_t id);
int32_t Surface_Count();
// The next surface id: the counter new surfaces take their ids from (it only counts up).
int32_t Surface_NextId();
// The ids of every surface, bucket by bucket (the debugger's texture and surface list).
std::vector<int32_t> Surface_Ids();

// The application surface (the room drawer sets its id; an existing surface's size is stored with
// it) and its stored size.
void Surface_SetApplicationSurface(int32_t id);
int32_t Surface_GetApplicationSurface();
// While on, setting the application surface as the target binds the screen target in its place,
// with the surface's depth texture: the room drawer's way of drawing a frame straight into the
// window with everything else (the target stack, the view, the viewport) as the surface has it.
void Surface_DrawAppSurfaceToScreen(bool on);
// `surface_depth_disable` sets this to the negation of its argument: new surfaces get a depth
// texture while it is true (the default).
void Surface_SetDepthEnabled(bool on);
bool Surface_GetDepthEnabled();

// ---- render targets ----

// stage 0-3; for stage 0 a depth id of -1 means the surface's own depth texture.
bool Surface_SetTarget(int32_t stage, int32_t id, int32_t depthId);
bool Surface_ResetTarget();
int32_t Surface_GetTarget();
int32_t Surface_GetDepthTarget();
int32_t Surface_GetTargetStage(int32_t stage);
int32_t Surface_GetStackDepth();
// Stack entries naming a destroyed camera get camera id -2.
void Surface_ForgetCamera(int32_t camera);

// What surfaces need of cameras and the room drawer. Each member may be null: without cameras the
// stack saves and restores the view area (Graphics_SetViewArea), a target's view goes to
// Camera_SetViewForTarget, and there is no GUI pass.
struct SurfaceCameraServices {
  // The active camera's id, or -1 when none is active; with one, its view rectangle and angle and
  // its view and projection matrices.
  int32_t (*activeCamera)(float view[5], Matrix4x4* viewMatrix, Matrix4x4* projection) = nullptr;
  bool (*cameraExists)(int32_t id) = nullptr;
  int32_t (*defaultCamera)() = nullptr;
  // Makes the camera active, gives it the matrices and applies them.
  void (*activate)(int32_t id, const Matrix4x4& view, const Matrix4x4& projection) = nullptr;
  // The view set-up on the active camera (rectangle and angle).
  void (*setActiveView)(const float view[5]) = nullptr;
  // The active camera takes and applies the matrices; false when no camera is active.
  bool (*setActiveMatrices)(const Matrix4x4& view, const Matrix4x4& projection) = nullptr;
  bool (*inGuiPass)() = nullptr;
  void (*applyGuiView)() = nullptr;
};
void Surface_SetCameraServices(const SurfaceCameraServices* services);

// ---- drawing a surface (angles in degrees; nothing for a missing surface) ----

void Surface_Draw(int32_t id, float x, float y);
void Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha);
void Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha);
void Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha);
void Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool tileH, bool tileV,
                       float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha);
// A missing surface raises "Trying to use non-existing surface." and gives false.
bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha);

// Copies surface src into surface dst texel for texel on the device, as drawing src over dst at
// 1:1 with blending off would: both of one size and format, dst single-sample. False (nothing
// changed) where the device cannot copy them; the caller draws instead.
bool Surface_CopyTexels(int32_t dst, int32_t src);

// ---- copies between GPU and CPU (blocks are malloc'd; the caller frees them with free()) ----

// A new 32-bit TBitmap of the rectangle (texels outside the surface transparent black), or null:
// no device, a missing surface, a format other than rgba8unorm, or a size not above 0.
TBitmap* GR_Surface_Screenshot_Part(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
// w x h texels in the texture's own format; the part outside the texture reads as zero. Null when
// nothing of it lies inside, or the texture has no device texture.
uint8_t* Graphics_ReadTextureRegion(GPUTexture* texture, int32_t x, int32_t y, int32_t w, int32_t h);
// width x height floats of a depth texture (the depth of each texel, 0..1), or null.
float* Graphics_ReadDepthTexture(GPUTexture* texture);
// Writes width x height floats (clamped to 0..1) as the depth of each texel, stencil kept. Refused
// (false) with fewer floats than texels, a multisampled texture or one without device texture.
bool Graphics_WriteDepthTexture(const float* values, size_t count, GPUTexture* texture);
// Uploads a block of w x h texels of the texture's format into that rectangle (clipped to the
// texture). False when the block is shorter than w x h texels or nothing could be written.
bool Graphics_WriteTextureRegion(const void* pixels, size_t bytes, GPUTexture* texture, int32_t x, int32_t y,
                                 int32_t w, int32_t h);
