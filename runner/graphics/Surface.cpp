// The surface table, the render-target bindings and the surface-target stack, and the drawing of a
// surface as a textured quad.
#include "runner/graphics/Surface.h"

#include <cstdint>

#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/layer/Camera.h"

// Called once, by the first Surface_Create.
void Surface_InstallServices();  // SurfaceCopy.cpp

namespace {

// Must stay a power of two, because BucketOf uses kBuckets - 1 as a bit mask.
constexpr int kBuckets = 128;

// The node and its record live and die together: Remove and Surface_FreeAll delete both.
struct Node {
  int32_t id = -1;
  SurfaceRecord* record = nullptr;
  Node* next = nullptr;
  Node* previous = nullptr;
};

struct Bucket {
  Node* head = nullptr;
  Node* tail = nullptr;
};

// What was current before a surface_set_target on stage 0, so that Surface_ResetTarget can bring
// it back. A camera of -1 means none was active; -2 means it was forgotten while the entry was on
// the stack.
struct StackEntry {
  int32_t viewport[4] = {-1, -1, -1, -1};
  float view[5] = {-1, -1, -1, -1, -1};
  Matrix4x4 viewMatrix, projection;
  int32_t camera = -1;
  uint8_t spriteCull = 1;
  int32_t targets[4] = {-1, -1, -1, -1};
  int32_t depthTarget = -1;
  // Whether this entry pushed a level of the device's render-target stack (a same-target bind or a
  // failed push did not): only such an entry pops one.
  bool devicePushed = false;
};

struct SurfaceState {
  Bucket buckets[kBuckets];
  int32_t count = 0;
  // Only counts upward; Surface_FreeAll leaves it alone, so old ids are not handed out again soon.
  int32_t nextId = 0;
  int32_t appSurface = kNoApplicationSurface;
  // The application surface's size is kept apart from its record, so it can still be read when the
  // record is gone.
  int32_t appWidth = -1, appHeight = -1;
  bool depthEnabled = true;
  int32_t targets[4] = {-1, -1, -1, -1};
  int32_t depthTarget = -1;
  StackEntry stack[kSurfaceStackSize];
  int32_t stackCount = 0;
  SurfaceCameraServices cameras;
  bool installed = false;
  bool appToScreen = false;
};
SurfaceState g_surf;

// Id 130 lands in bucket 130 & 127 = 2. The unsigned cast keeps negative ids in range too: -1 goes
// to bucket 127, where the search simply finds nothing.
Bucket& BucketOf(int32_t id) { return g_surf.buckets[uint32_t(id) & (kBuckets - 1)]; }

Node* FindNode(int32_t id) {
  for (Node* n = BucketOf(id).head; n; n = n->next)
    if (n->id == id) return n;
  return nullptr;
}

// Does not look for an existing node, so the caller must pass a record whose id is not in the
// table yet.
void Insert(SurfaceRecord* record) {
  Bucket& b = BucketOf(record->id);
  Node* n = new Node{record->id, record, nullptr, b.tail};
  (b.tail ? b.tail->next : b.head) = n;
  b.tail = n;
  ++g_surf.count;
}

// Deletes the record as well, so pointers obtained from Surface_Get for this id are invalid
// afterwards.
void Remove(int32_t id) {
  Node* n = FindNode(id);
  if (!n) return;
  Bucket& b = BucketOf(id);
  (n->previous ? n->previous->next : b.head) = n->next;
  (n->next ? n->next->previous : b.tail) = n->previous;
  delete n->record;
  delete n;
  --g_surf.count;
}

// Gives null for a borrowed texture as well as for a missing one, so callers treat both as having
// nothing to bind.
GPUTexture* OwnTexture(int32_t index) {
  TextureRecord* r = Texture_GetRecord(index);
  return (r && !r->borrowed) ? r->texture : nullptr;
}

// A render-target texture of the size and format, its device texture made now so that a size or
// format the device refuses is known at creation; -1 on failure.
int32_t MakeTexture(int32_t width, int32_t height, bool renderTarget, uint32_t format) {
  if (width <= 0 || height <= 0) return -1;
  const int32_t index = Texture_CreateRenderTarget(width, height, renderTarget, false, format);
  GPUTexture* t = OwnTexture(index);
  if (!t) {
    Texture_Free(index);
    return -1;
  }
  // Without a device the size and format cannot be tried out, and the texture is accepted as it
  // is.
  if (GR_D3D_Device) {
    Graphics_EnsureDeviceTexture(t, false, -1, nullptr, 0, 0);
    if (!t->resources || !t->resources->texture) {
      Texture_Free(index);
      return -1;
    }
  }
  return index;
}

// Does nothing for other surfaces, so callers can pass any id without testing it.
void SetAppSize(int32_t id, int32_t w, int32_t h) {
  if (id == g_surf.appSurface) {
    g_surf.appWidth = w;
    g_surf.appHeight = h;
  }
}

void SetActiveView(const float view[5]) {
  if (g_surf.cameras.setActiveView)
    g_surf.cameras.setActiveView(view);
  else
    Graphics_SetViewArea(view[0], view[1], view[2], view[3], view[4]);
}

}  // namespace

// ---- the table ----

int32_t Surface_Create(int32_t width, int32_t height, int32_t id, uint32_t format) {
  if (!g_surf.installed) {
    // Set before the call, so a surface created during the installation would not start it again.
    g_surf.installed = true;
    Surface_InstallServices();
  }
  SurfaceRecord* rec = nullptr;
  const bool fresh = id == -1;
  if (fresh) {
    while (FindNode(g_surf.nextId)) ++g_surf.nextId;
    rec = new SurfaceRecord;
    rec->id = g_surf.nextId++;
    rec->width = rec->height = 0;
    rec->colourTexture = rec->depthTexture = 0;
    Insert(rec);
  } else {
    rec = Surface_Get(id);
    if (!rec) return -1;
  }
  // A record that cannot get its textures leaves the table, also one being re-created by a resize:
  // the surface then no longer exists, so that a game (or the room drawer, for the application
  // surface) sees it gone and makes a new one rather than drawing into a surface without texture.
  auto fail = [&]() -> int32_t {
    // Reads rec->id, so it has to come before Remove, which deletes the record.
    SetAppSize(rec->id, 1, 1);
    Remove(rec->id);
    return -1;
  };
  if (!Surface_IsFormatValid(format)) return fail();
  const int32_t colour = MakeTexture(width, height, true, format);
  if (colour < 0) return fail();
  int32_t depth = -1;
  // With depth switched off the record keeps -1 as its depth texture, which is what
  // Surface_HasDepth tests.
  if (g_surf.depthEnabled) {
    depth = MakeTexture(width, height, false, 8);
    if (depth < 0) {
      // The colour texture is not in the record yet, so nothing else would free it.
      Texture_Free(colour);
      return fail();
    }
  }
  // The record is filled only after both textures exist, so a failure never leaves it half
  // updated.
  rec->colourTexture = colour;
  rec->depthTexture = depth;
  rec->format = format;
  rec->width = width;
  rec->height = height;
  SetAppSize(rec->id, width, height);
  return rec->id;
}

bool Surface_Exists(int32_t id) { return FindNode(id) != nullptr; }

SurfaceRecord* Surface_Get(int32_t id) {
  Node* n = FindNode(id);
  return n ? n->record : nullptr;
}

// The application surface is answered from the cached size: after a failed re-creation that is 1,
// where another missing surface would give -1.
int32_t Surface_GetWidth(int32_t id) {
  if (id == g_surf.appSurface) return g_surf.appWidth;
  const SurfaceRecord* r = Surface_Get(id);
  return r ? r->width : -1;
}

int32_t Surface_GetHeight(int32_t id) {
  if (id == g_surf.appSurface) return g_surf.appHeight;
  const SurfaceRecord* r = Surface_Get(id);
  return r ? r->height : -1;
}

int32_t Surface_GetTexture(int32_t id) {
  const SurfaceRecord* r = Surface_Get(id);
  return r ? r->colourTexture : -1;
}

int32_t Surface_GetDepthTexture(int32_t id) {
  const SurfaceRecord* r = Surface_Get(id);
  return r ? r->depthTexture : -1;
}

bool Surface_HasDepth(int32_t id) {
  const SurfaceRecord* r = Surface_Get(id);
  return r && r->depthTexture != -1;
}

// 0 means there is no owned texture to ask; Surface_Resize then falls back to the format in the
// record.
uint32_t Surface_GetFormat(int32_t id) {
  const SurfaceRecord* r = Surface_Get(id);
  const GPUTexture* t = r ? OwnTexture(r->colourTexture) : nullptr;
  return t ? t->format : 0;
}

const char* Surface_GetFormatName(uint32_t format) {
  switch (format) {
    case 6: return "surface_rgba8unorm";
    case 9: return "surface_r16float";
    case 10: return "surface_r32float";
    case 11: return "surface_rgba4unorm";
    case 12: return "surface_r8unorm";
    case 13: return "surface_rg8unorm";
    case 14: return "surface_rgba16float";
    case 15: return "surface_rgba32float";
    default: return "surface_unknown";
  }
}

// Accepts 6 and 9 to 15. Format 8, used for the depth textures, cannot be asked for as a colour
// format.
bool Surface_IsFormatValid(uint32_t format) { return format == 6 || (format >= 9 && format <= 15); }

// A surface counts as in use when it is bound now or saved in a stack entry, because a later reset
// would bind it again.
bool Surface_IsInUse(int32_t id) {
  for (int32_t t : g_surf.targets)
    if (t == id) return true;
  if (id >= 0 && g_surf.depthTarget == id) return true;
  for (int32_t k = 0; k < g_surf.stackCount; ++k) {
    const StackEntry& e = g_surf.stack[k];
    if (e.depthTarget == id) return true;
    for (int32_t t : e.targets)
      if (t == id) return true;
  }
  return false;
}

// Unbinds the surface if it is bound and frees its textures, but leaves the record in the table
// with the old texture indices. The caller must remove the record or overwrite those fields.
// Returns null for an unknown id.
SurfaceRecord* Surface_ReleaseTextures(int32_t id) {
  SurfaceRecord* rec = Surface_Get(id);
  if (!rec) return nullptr;
  bool bound = g_surf.depthTarget == id;
  for (int32_t t : g_surf.targets) bound |= t == id;
  if (bound && g_surf.stackCount > 0) {
    Surface_ResetTarget();
  } else if (bound) {
    // Only a stage above 0 can be bound with nothing on the stack (those stages push no entry):
    // there is nothing to pop, so the stage itself is unbound. Popping would raise the unbalanced-
    // stack error where no script is running (the shutdown's and a lost device's release).
    for (int s = 1; s < 4; ++s)
      if (g_surf.targets[s] == id) {
        SetRenderTarget(s, nullptr, nullptr);
        g_surf.targets[s] = -1;
      }
  }
  // Comes after the unbinding, so the device is no longer drawing into the texture when it goes.
  Texture_Free(rec->colourTexture);
  Texture_Free(rec->depthTexture);
  return rec;
}

// The application surface is skipped unless force is set.
void Surface_Free(int32_t id, bool force) {
  if (!force && id == g_surf.appSurface) return;
  // Queued vertices may still use the surface's texture, so they are drawn before it is freed.
  VertexBuilder_Flush();
  if (!Surface_ReleaseTextures(id)) return;
  Remove(id);
}

void Surface_FreeAll() {
  // Every surface goes, so the whole target stack is popped first: a surface set twice would still
  // be bound after one pop, and its texture would go while the device draws into it.
  while (g_surf.stackCount > 0 && Surface_ResetTarget()) {
  }
  // Two passes: Surface_ReleaseTextures looks its surface up by id, so every node has to stay
  // linked until all textures are released.
  for (Bucket& b : g_surf.buckets)
    for (Node* n = b.head; n; n = n->next) Surface_ReleaseTextures(n->id);
  for (Bucket& b : g_surf.buckets) {
    while (Node* n = b.head) {
      b.head = n->next;
      delete n->record;
      delete n;
    }
    b.tail = nullptr;
  }
  g_surf.count = 0;
  g_surf.appSurface = kNoApplicationSurface;
}

// Replaces the textures and keeps the id. If the new ones cannot be made, Surface_Create removes
// the surface from the table and this returns false.
bool Surface_Resize(int32_t id, int32_t width, int32_t height) {
  if (Surface_IsInUse(id)) {
    Graphics_ScriptError(
        "Surface in use via surface_set_target(). It can not be resized until it has been removed from the surface "
        "stack.");
    return false;
  }
  // The colour texture's format; a record left without textures by a failed resize keeps the one
  // it was asked for.
  const SurfaceRecord* known = Surface_Get(id);
  // Read before the release, because the format is taken from the texture that is about to be
  // freed.
  uint32_t format = Surface_GetFormat(id);
  if (format == 0 && known) format = known->format;
  VertexBuilder_Flush();
  SurfaceRecord* rec = Surface_ReleaseTextures(id);
  if (!rec) return false;
  // The old indices now name freed textures, so they are cleared before the record is filled
  // again.
  rec->colourTexture = -1;
  rec->depthTexture = -1;
  rec->width = rec->height = 0;
  // The application surface reads as 1 by 1 until Surface_Create succeeds and stores the real
  // size.
  SetAppSize(id, 1, 1);
  return Surface_Create(width, height, id, format) >= 0;
}

int32_t Surface_Count() { return g_surf.count; }
int32_t Surface_NextId() { return g_surf.nextId; }

// The order follows the buckets, not the creation: surfaces 1, 2 and 128 come out as 128, 1, 2.
std::vector<int32_t> Surface_Ids() {
  std::vector<int32_t> ids;
  for (const Bucket& b : g_surf.buckets)
    for (const Node* n = b.head; n; n = n->next) ids.push_back(n->id);
  return ids;
}

void Surface_SetApplicationSurface(int32_t id) {
  // Assigned first because SetAppSize ignores any id that is not the application surface. For an
  // unknown id the cached size stays as it was.
  g_surf.appSurface = id;
  if (const SurfaceRecord* r = Surface_Get(id)) SetAppSize(id, r->width, r->height);
}
int32_t Surface_GetApplicationSurface() { return g_surf.appSurface; }
void Surface_DrawAppSurfaceToScreen(bool on) { g_surf.appToScreen = on; }
void Surface_SetDepthEnabled(bool on) { g_surf.depthEnabled = on; }
bool Surface_GetDepthEnabled() { return g_surf.depthEnabled; }

// ---- render targets ----

bool Surface_SetTarget(int32_t stage, int32_t id, int32_t depthId) {
  if (stage < 0 || stage > 3) {
    Graphics_DebugPrintf("surface_set_target failing as stage not valid %d %d\n", stage, g_surf.stackCount);
    return false;
  }
  // Without a separate depth surface, stage 0 uses the depth texture of the surface itself.
  if (stage == 0 && depthId == -1) depthId = id;
  const bool changes = id != g_surf.targets[stage] || (stage == 0 && depthId != g_surf.depthTarget);
  if (changes) {
    if (!GR_D3D_Device) {
      Graphics_DebugPrintf("surface_set_target failing as graphics are not valid %d\n", g_surf.stackCount);
      return false;
    }
    // Vertices queued so far belong to the old target and must be drawn before it changes.
    VertexBuilder_Flush();
  }
  const SurfaceRecord* rec = Surface_Get(id);
  if (!rec) {
    Graphics_ScriptError("Trying to set a surface target that does not exist.");
    return false;
  }
  GPUTexture* depth = nullptr;
  if (depthId != -1) {
    const SurfaceRecord* d = Surface_Get(depthId);
    if (!d) {
      Graphics_ScriptError("Trying to use a depth buffer of a surface target that does not exist.");
      return false;
    }
    depth = OwnTexture(d->depthTexture);
  }
  GPUTexture* colour = OwnTexture(rec->colourTexture);
  // When drawing straight to the screen is on, the application surface's colour texture is
  // replaced by the screen target, but only while it uses its own depth.
  if (stage == 0 && g_surf.appToScreen && id == g_surf.appSurface && depthId == id) colour = Graphics_GetScreenTarget();
  if (!colour) {
    Graphics_DebugPrintf("surface_set_target failing as texture is NULL\n");
    return false;
  }
  if (g_surf.stackCount >= kSurfaceStackSize) {
    Graphics_ScriptError("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    return false;
  }
  if (stage != 0) {
    if (!changes) return true;
    g_surf.targets[stage] = id;
    return SetRenderTarget(stage, colour, nullptr);
  }
  StackEntry& e = g_surf.stack[g_surf.stackCount];
  // Clears what an earlier use of this slot left behind, above all devicePushed.
  e = StackEntry();
  Graphics_GetViewport(&e.viewport[0], &e.viewport[1], &e.viewport[2], &e.viewport[3]);
  const int32_t camera = g_surf.cameras.activeCamera ? g_surf.cameras.activeCamera(e.view, &e.viewMatrix, &e.projection)
                                                     : -1;
  e.camera = camera >= 0 ? camera : -1;
  // With no camera active, the plain view area is saved instead.
  if (e.camera < 0) Graphics_GetViewArea(e.view);
  e.spriteCull = GR_Draw_GetSpriteCull() ? 1 : 0;
  for (int s = 0; s < 4; ++s) e.targets[s] = g_surf.targets[s];
  e.depthTarget = g_surf.depthTarget;
  // Counted before the device work, so a repeated bind of the same surface also gets an entry and
  // every set can be paired with one reset.
  ++g_surf.stackCount;
  if (!changes) return true;
  if (!PushRenderTarget()) {
    Graphics_ScriptError("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    return false;
  }
  e.devicePushed = true;
  if (!SetRenderTarget(0, colour, depth)) {
    Graphics_DebugPrintf("surface_set_target failing as SetRenderTarget failed %d\n", g_surf.stackCount);
    return false;
  }
  // Viewport and view both cover the whole new surface, starting at 0, 0.
  Graphics_SetViewport(0, 0, rec->width, rec->height);
  Camera_SetViewForTarget(0, 0, float(rec->width), float(rec->height), 0);
  // Recorded only once the device has accepted the target, so these fields follow what is really
  // bound.
  g_surf.targets[0] = id;
  g_surf.depthTarget = depthId;
  return true;
}

// Pops one entry and brings back the targets, sprite culling and view it saved. An empty stack is
// a script error.
bool Surface_ResetTarget() {
  if (g_surf.stackCount == 0) {
    Graphics_ScriptError("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
    return false;
  }
  const StackEntry& e = g_surf.stack[g_surf.stackCount - 1];
  // Setting surface A twice shows the pairing: the second entry saved A as its target, so the
  // first reset finds no difference and leaves the device alone. The next reset finds the earlier
  // target saved and pops the device level.
  bool differs = e.depthTarget != g_surf.depthTarget;
  for (int s = 3; s >= 0; --s) differs |= e.targets[s] != g_surf.targets[s];
  bool restored = false;
  if (differs) {
    if (!GR_D3D_Device) {
      Graphics_DebugPrintf("surface_reset_target failing as graphics not valid %d\n", g_surf.stackCount);
      return false;
    }
    VertexBuilder_Flush();
    if (e.devicePushed) {
      if (!RestoreRenderTarget()) {
        Graphics_DebugPrintf("surface_reset_target failing as RestoreRenderTarget fails %d\n", g_surf.stackCount);
        return false;
      }
      restored = true;
    } else {
      // Stages 1-3 bound inside an entry that pushed no device level are unbound at this level.
      for (int s = 1; s < 4; ++s)
        if (e.targets[s] != g_surf.targets[s]) {
          const SurfaceRecord* r = Surface_Get(e.targets[s]);
          SetRenderTarget(s, r ? OwnTexture(r->colourTexture) : nullptr, nullptr);
        }
    }
  }
  // The entry e stays readable after the count drops, because the array slot is not cleared until
  // the next set.
  --g_surf.stackCount;
  for (int s = 0; s < 4; ++s) g_surf.targets[s] = e.targets[s];
  g_surf.depthTarget = e.depthTarget;
  GR_Draw_SetSpriteCull(e.spriteCull != 0);
  // Once the last surface is popped in the GUI pass, the GUI view is applied instead of the view
  // saved in the entry.
  if (g_surf.cameras.inGuiPass && g_surf.cameras.inGuiPass() && g_surf.stackCount == 0) {
    if (g_surf.cameras.applyGuiView) g_surf.cameras.applyGuiView();
    return true;
  }
  // Viewport and view were changed only by a set that pushed a device level, so without one popped
  // there is nothing to restore.
  if (!restored) return true;
  Graphics_SetViewport(e.viewport[0], e.viewport[1], e.viewport[2], e.viewport[3]);
  const SurfaceCameraServices& c = g_surf.cameras;
  // The camera may have been destroyed since the entry was pushed, so its existence is checked
  // before it is activated.
  const bool cameraBack = e.camera >= 0 && c.cameraExists && c.cameraExists(e.camera);
  if (cameraBack && c.activate) {
    c.activate(e.camera, e.viewMatrix, e.projection);
    // For any camera but the default one, activation completes the restore. The default camera
    // goes on and also gets the saved view area and matrices.
    if (!c.defaultCamera || c.defaultCamera() != e.camera) return true;
  }
  SetActiveView(e.view);
  // Entries with camera -1 never had matrices saved. A forgotten camera, -2, passes this test, so
  // its saved matrices are still used.
  if (e.camera != -1 && c.setActiveMatrices) c.setActiveMatrices(e.viewMatrix, e.projection);
  return true;
}

int32_t Surface_GetTarget() { return g_surf.targets[0]; }
int32_t Surface_GetDepthTarget() { return g_surf.depthTarget; }
int32_t Surface_GetTargetStage(int32_t stage) { return (stage >= 0 && stage < 4) ? g_surf.targets[stage] : -1; }
int32_t Surface_GetStackDepth() { return g_surf.stackCount; }

// Writes -2 rather than -1, so that the reset skips the activation but still restores the saved
// matrices.
void Surface_ForgetCamera(int32_t camera) {
  for (int32_t k = 0; k < g_surf.stackCount; ++k)
    if (g_surf.stack[k].camera == camera) g_surf.stack[k].camera = -2;
}

// The services are copied, so the caller's struct need not outlive the call. Null goes back to an
// empty set, and the code then falls back to plain view areas.
void Surface_SetCameraServices(const SurfaceCameraServices* services) {
  g_surf.cameras = services ? *services : SurfaceCameraServices();
}

// ---- drawing ----

namespace {
// A missing surface and one without a texture both give -1, and the callers then draw nothing.
int32_t DrawTexture(int32_t id) {
  const SurfaceRecord* r = Surface_Get(id);
  return r ? r->colourTexture : -1;
}
}  // namespace

void Surface_Draw(int32_t id, float x, float y) {
  const int32_t t = DrawTexture(id);
  if (t >= 0) Texture_DrawSimple(t, x, y);
}

void Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha) {
  const int32_t t = DrawTexture(id);
  // The angle arrives in degrees and is converted to radians here.
  if (t >= 0) Texture_DrawExt(t, 0, 0, x, y, xscale, yscale, angle * kDegToRad, colour, alpha);
}

void Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha) {
  const SurfaceRecord* r = Surface_Get(id);
  // The tests for a record width or height of 0 protect the divisions below.
  if (!r || r->colourTexture < 0 || width <= 0 || height <= 0 || r->width == 0 || r->height == 0) return;
  // The target size is turned into a scale: a 640 wide surface drawn 320 wide gets 320 / 640 =
  // 0.5.
  Texture_DrawExt(r->colourTexture, 0, 0, x, y, width / float(r->width), height / float(r->height), 0, colour, alpha);
}

void Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha) {
  const int32_t t = DrawTexture(id);
  if (t >= 0)
    Texture_DrawGeneral(t, left, top, width, height, x, y, xscale, yscale, angle * kDegToRad, c1, c2, c3, c4, alpha);
}

void Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool tileH, bool tileV,
                       float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha) {
  const int32_t t = DrawTexture(id);
  if (t >= 0)
    Texture_DrawTiled(t, 0, 0, x, y, xscale, yscale, tileH, tileV, areaLeft, areaTop, areaWidth, areaHeight, colour,
                      alpha);
}

// Unlike the other drawing functions, this one raises a script error for a missing surface. One
// that exists without a colour texture only returns false.
bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha) {
  const SurfaceRecord* r = Surface_Get(id);
  if (!r) {
    Graphics_ScriptError("Trying to use non-existing surface.");
    return false;
  }
  if (r->colourTexture < 0) return false;
  return Texture_DrawPart(r->colourTexture, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
}
