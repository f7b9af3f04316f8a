/*
 * Carries out the script calls that create, free, resize, query, target, copy, read back, save and
 * draw surfaces. Calls read their arguments, check the surface id and hand the work to the
 * surface, texture or drawing layer; copying, reading a pixel, saving and tiling go through shared
 * helpers, so paired calls differ mainly in the arguments they fill in. Drawing, copying, reading
 * and saving raise an error for a missing surface, while freeing one is skipped silently and the
 * size and texture queries answer -1. The application surface is handled apart: it is not freed
 * here, and a resize of it is only requested.
 */
#include "runner/function/Function_Surface.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "runner/debug/DebugEvents.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/ValueBuilders.h"
#include "runner/gc/ScriptArray.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/ImageFormats.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Texture.h"
#include "runner/room/Room_Class.h"
#include "runner/run/RunDraw.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

constexpr const char* kNoSurface = "Trying to use non-existing surface.";
constexpr const char* kInUseFree =
    "Surface in use via surface_set_target(). It can not be freed until it has been removed from the surface stack.";
constexpr const char* kInUseResize =
    "Surface in use via surface_set_target(). It can not be resized until it has been removed from the surface "
    "stack.";
// Upper limit for a resize in each direction, lowered further when the device holds less. Creation
// does not use it and is bound by the device limit alone.
constexpr int32_t kMaxResize = 8192;


int32_t SurfaceArg(const RValue* v, int i) { return KZGRefCheck(v, i, kRefTagSurface, nullptr, true); }

// The surface of argument i, or -1 after raising the missing-surface message.
int32_t ExistingSurface(const RValue* v, int i) {
  const int32_t id = SurfaceArg(v, i);
  if (!Surface_Exists(id)) {
    VM_ErrorText(kNoSurface);
    return -1;
  }
  return id;
}

// Before the first frame has made it, the application surface is known by its placeholder id: a
// resize asked for then applies when the surface is made.
bool IsApplicationSurface(int32_t id) {
  if (id == kNoApplicationSurface) return AppSurface_GetEnabled();
  return id >= 0 && id == Surface_GetApplicationSurface();
}

// Packs the reference tag into the upper 32 bits and the id into the lower. The id goes through
// uint32_t first: -1 then fills only the lower half with ones, where a sign-extended value would
// overwrite the tag. The old value is released before its fields are written over.
void MakeSurfaceRef(RValue* out, int32_t id) {
  RValue_Free(out);
  out->v64 = int64_t((uint64_t(kRefTagSurface) << 32) | uint64_t(uint32_t(id)));
  out->flags = 0;
  out->kind = VALUE_REF;
}

void SetInt64(RValue* out, int64_t n) {
  RValue_Free(out);
  out->v64 = n;
  out->flags = 0;
  out->kind = VALUE_INT64;
}

// Null covers both a missing record and one without a colour texture (a negative id), so callers
// need a single test.
GPUTexture* ColourTexture(int32_t id) {
  const SurfaceRecord* r = Surface_Get(id);
  return r && r->colourTexture >= 0 ? Texture_GetGPUTexture(r->colourTexture) : nullptr;
}

float SurfaceDrawAlpha() { return float(GR_Draw_Get_Alpha_Byte()) / 255.0f; }

void Copy(int32_t dst, int32_t x, int32_t y, int32_t src, int32_t xs, int32_t ys, int32_t ws, int32_t hs) {
  GPUTexture* from = ColourTexture(src);
  GPUTexture* to = ColourTexture(dst);
  if (!from || !to) return;
  // Only texels the source has are copied: a rectangle reaching past the source is cut to it (its
  // place in the destination moving with a cut left or top edge), so the destination keeps what it
  // held where the source has nothing.
  int64_t dx = x, dy = y, sx = xs, sy = ys, sw = ws, sh = hs;
  // With xs = -3, ws = 10 and x = 5, the source rectangle becomes 7 wide from 0 and the
  // destination moves to 8. The sums are in 64 bits, so extreme script values do not overflow.
  if (sx < 0) sw += sx, dx -= sx, sx = 0;
  if (sy < 0) sh += sy, dy -= sy, sy = 0;
  sw = std::min<int64_t>(sw, int64_t(Surface_GetWidth(src)) - sx);
  sh = std::min<int64_t>(sh, int64_t(Surface_GetHeight(src)) - sy);
  // Makes the narrowing below lossless: with sw and sh positive the source lies inside its
  // surface, and dx and dy can only have grown, so INT32_MAX is the one bound left to test.
  if (sw <= 0 || sh <= 0 || dx > INT32_MAX || dy > INT32_MAX) return;
  x = int32_t(dx), y = int32_t(dy), xs = int32_t(sx), ys = int32_t(sy), ws = int32_t(sw), hs = int32_t(sh);
  const uint32_t format = Surface_GetFormat(src);
  if (format != Surface_GetFormat(dst)) return;  // a texel copy needs one format on both sides
  // The whole of a surface onto the whole of one of its size: the device copies the texels, where
  // the way through memory would read every texel back and upload it again.
  if (x == 0 && y == 0 && xs == 0 && ys == 0 && ws == from->width && hs == from->height && to->width == from->width &&
      to->height == from->height && Surface_CopyTexels(dst, src))
    return;
  // The block holds a full copy of the texels before the destination is written, so source and
  // destination may be one surface with overlapping rectangles. This function owns the block and
  // releases it with std::free.
  uint8_t* block = Graphics_ReadTextureRegion(from, xs, ys, ws, hs);
  if (!block) return;
  const size_t bytes = size_t(ws) * size_t(hs) * Graphics_BytesPerTexel(format);
  Graphics_WriteTextureRegion(block, bytes, to, x, y, ws, hs);
  std::free(block);
}

// Leaves a real 0 in result on each path that reads no texel; otherwise Texel_ToValue sets the
// value from the texel and its format. F_SurfaceGetPixel is prepared for both a real and an array.
void GetPixel(RValue& result, const RValue* v) {
  RValue_SetReal(&result, 0);
  const int32_t id = ExistingSurface(v, 0);
  if (id < 0) return;
  const uint32_t format = Surface_GetFormat(id);
  if (!Surface_IsFormatValid(format)) {
    VM_Error("F_SurfaceGetPixelExt trying to get pixel from surface with unsupported format %s",
             Surface_GetFormatName(format));
    return;
  }
  GPUTexture* t = ColourTexture(id);
  uint8_t* texel = t ? Graphics_ReadTextureRegion(t, KZGI32(v, 1), KZGI32(v, 2), 1, 1) : nullptr;
  if (!texel) return;
  Texel_ToValue(&result, texel, format);
  std::free(texel);
}

void Save(const RValue* v, bool part) {
  const int32_t id = ExistingSurface(v, 0);
  if (id < 0) return;
  const uint32_t format = Surface_GetFormat(id);
  if (format != 6) {
    VM_Error(part ? "F_SurfaceSavePart: surface format is %s but must be %s"
                  : "F_SurfaceSave: surface format is %s but must be %s",
             Surface_GetFormatName(format), Surface_GetFormatName(6));
    return;
  }
  const char* file = KZGS(v, 1);
  int32_t x = 0, y = 0, w = Surface_GetWidth(id), h = Surface_GetHeight(id);
  if (part) {
    x = KZGI32(v, 2);
    y = KZGI32(v, 3);
    w = KZGI32(v, 4);
    h = KZGI32(v, 5);
  }
  GPUTexture* t = ColourTexture(id);
  if (!t || w <= 0 || h <= 0) return;
  // Only the part of the rectangle inside the surface is read back: the rest of the file is
  // transparent black, written a row at a time, so a rectangle reaching far outside the surface
  // never asks for a block of its own size. Nothing overlapping reads back nothing: no file.
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  // A part at x = -4 with width 10, on a surface 64 wide, has left 0 and right 6, so six columns
  // are read. The sums are in 64 bits because x + w may pass the 32-bit range.
  const int64_t right = std::min<int64_t>(int64_t(x) + w, t->width), bottom = std::min<int64_t>(int64_t(y) + h, t->height);
  if (right <= left || bottom <= top) return;
  const int32_t cw = int32_t(right - left), ch = int32_t(bottom - top);
  uint8_t* pixels = Graphics_ReadTextureRegion(t, int32_t(left), int32_t(top), cw, ch);
  if (!pixels) return;
  // left - x and top - y place the block that was read inside the file: 4 columns in for x = -4.
  // The file keeps the full w by h that was asked for.
  write_png_file_placed(file, pixels, cw, ch, int32_t(left - x), int32_t(top - y), w, h);
  std::free(pixels);
}

// Reads g_RunRoom without a test, so callers must have checked it first. The room's width and
// height go along as the extent of the tiling.
void Tiled(const RValue* v, float xs, float ys, uint32_t colour, float alpha) {
  const int32_t id = ExistingSurface(v, 0);
  if (id < 0) return;
  Surface_DrawTiled(id, KZGF(v, 1), KZGF(v, 2), xs, ys, true, true, 0, 0, float(g_RunRoom->width),
                    float(g_RunRoom->height), colour, alpha);
}

}  // namespace

// A depthSurface of -1 means the surface's own depth here, unlike in F_SurfaceSetTarget, which
// passes a depth of -1 on as it is. Neither id is tested for existence at this point.
bool Builtin_SurfaceSetTarget(int32_t surface, int32_t depthSurface) {
  return Surface_SetTarget(0, surface, depthSurface == -1 ? surface : depthSurface);
}

void F_SurfaceCreate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  const int32_t w = KZGI32(a.args, 0), h = KZGI32(a.args, 1);
  if (w <= 0 || h <= 0) {
    VM_ErrorText("Can't create a surface with either a width or height with a value less than or equal to zero");
    return;
  }
  uint32_t format = 6;
  if (argc > 2) {
    format = uint32_t(KZGI32(given, 2));
    if (!Surface_IsFormatValid(format)) {
      VM_Error("Surface can't be created with format %d\n", int(format));
      return;
    }
    // The test above asks whether the number is a format at all, this one whether the device can
    // use it, hence the two messages.
    if (!Texture_IsFormatSupported(format)) {
      VM_Error("Platform doesn't support surface created with format %d\n", int(format));
      return;
    }
  }
  // Larger than the device can hold: no texture can be made, so no surface (id -1, as when the
  // device itself fails), without asking the device for it.
  const int32_t max = Graphics_GetMaxTextureSize();
  // A limit of 0 or less counts as unknown and lets the size through to Surface_Create. The result
  // is a surface reference even on failure, so a failed call is told by its id of -1 and not by
  // its kind.
  const int32_t id = max > 0 && (w > max || h > max) ? -1 : Surface_Create(w, h, -1, format);
  MakeSurfaceRef(&result, id);
  if (Debug_EventsEnabled()) Debug_AddEvent(4, "Create %ix%i surface (id %i)", w, h, id);
}

void F_SurfaceCreateExt(RValue&, CInstance*, CInstance*, int32_t, RValue*) {
  VM_ErrorText("surface_create_ext() not supported");
}

void F_SurfaceFree(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  if (a.args[0].kind == VALUE_UNDEFINED) return;
  const int32_t id = SurfaceArg(a.args, 0);
  if (id < 0) return;
  // Tested before the application surface is singled out, so freeing that surface while it is in
  // use raises the error, and at other times the call does nothing. Freeing a surface that no
  // longer exists is silent too.
  if (Surface_IsInUse(id)) {
    VM_ErrorText(kInUseFree);
    return;
  }
  if (IsApplicationSurface(id) || !Surface_Exists(id)) return;
  Surface_Free(id, false);
  if (Debug_EventsEnabled()) Debug_AddEvent(4, "Free surface (id %i)", id);
}

void F_SurfaceExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  RValue_SetReal(&result, Surface_Exists(SurfaceArg(a.args, 0)) ? 1 : 0);
}

void F_SurfaceResize(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<3> a(argc, given);
  const int32_t id = SurfaceArg(a.args, 0), w = KZGI32(a.args, 1), h = KZGI32(a.args, 2);
  // The smaller of 8192 and the device limit: on a device that holds 4096, a request for 5000 is
  // refused. An unknown device limit leaves 8192.
  const int32_t max = Graphics_GetMaxTextureSize() > 0 ? std::min(kMaxResize, Graphics_GetMaxTextureSize()) : kMaxResize;
  if (w < 1 || h < 1 || w > max || h > max) {
    VM_ErrorText("Invalid surface dimensions");
    return;
  }
  // Stands before the existence test because the placeholder id names no surface yet. The in-use
  // test is passed over as well, since the new size is only requested here.
  if (IsApplicationSurface(id)) {
    AppSurface_RequestResize(w, h);
    RValue_SetReal(&result, 1);
    return;
  }
  if (!Surface_Exists(id)) {
    VM_ErrorText("Surface does not exist");
    return;
  }
  if (Surface_IsInUse(id)) {
    VM_ErrorText(kInUseResize);
    return;
  }
  if (!Surface_Resize(id, w, h)) return;
  RValue_SetReal(&result, 1);
  if (Debug_EventsEnabled()) Debug_AddEvent(4, "Resize surface to %ix%i (id %i)", w, h, id);
}

void F_SurfaceGetWidth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const int32_t id = SurfaceArg(a.args, 0);
  int32_t w = 0, h = 0;
  // A requested size wins over the current one: after asking for 800 by 600 the script reads 800
  // while the request is pending, though the surface still has its old size. A surface that does
  // not exist answers -1 without an error.
  if (IsApplicationSurface(id) && AppSurface_GetPendingResize(&w, &h))
    RValue_SetReal(&result, w);
  else
    RValue_SetReal(&result, Surface_Exists(id) ? Surface_GetWidth(id) : -1);
}

void F_SurfaceGetHeight(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const int32_t id = SurfaceArg(a.args, 0);
  int32_t w = 0, h = 0;
  if (IsApplicationSurface(id) && AppSurface_GetPendingResize(&w, &h))
    RValue_SetReal(&result, h);
  else
    RValue_SetReal(&result, Surface_Exists(id) ? Surface_GetHeight(id) : -1);
}

void F_SurfaceGetFormat(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  RValue_SetReal(&result, double(Surface_GetFormat(SurfaceArg(a.args, 0))));
}

void F_SurfaceFormatIsSupported(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const uint32_t f = uint32_t(KZGI32(a.args, 0));
  RValue_SetReal(&result, Surface_IsFormatValid(f) && Texture_IsFormatSupported(f) ? 1 : 0);
}

void F_SurfaceDepthDisable(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  // The script's flag says disabled while the stored state says enabled, so it is turned round
  // here and back again in F_SurfaceGetDepthDisable.
  Surface_SetDepthEnabled(!KZGB(a.args, 0));
}

void F_SurfaceGetDepthDisable(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_SetReal(&result, Surface_GetDepthEnabled() ? 0 : 1);
}

void F_SurfaceHasDepth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const int32_t id = SurfaceArg(a.args, 0);
  if (!Surface_Exists(id)) {
    VM_ErrorText("surface_has_depth() - surface does not exist!");
    return;
  }
  RValue_SetBool(&result, Surface_HasDepth(id));
}

void F_SurfaceGetTexture(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const int32_t id = SurfaceArg(a.args, 0);
  // A missing surface answers -1 as a 64-bit integer, so the kind of the result does not depend on
  // whether the surface exists.
  SetInt64(&result, Surface_Exists(id) ? Surface_GetTexture(id) : -1);
}

void F_SurfaceGetTextureDepth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const int32_t id = SurfaceArg(a.args, 0);
  SetInt64(&result, Surface_Exists(id) ? Surface_GetDepthTexture(id) : -1);
}

void F_SurfaceSetTarget(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const int32_t id = SurfaceArg(a.args, 0);
  // Without a second argument the surface supplies its own depth. An explicit -1 passes the test
  // below and reaches Surface_SetTarget; other ids must name an existing surface.
  const int32_t depth = argc > 1 ? SurfaceArg(given, 1) : id;
  if (!Surface_Exists(id)) {
    VM_ErrorText("Trying to set a surface target that does not exist.");
    RValue_SetReal(&result, 0);
    return;
  }
  if (depth != -1 && !Surface_Exists(depth)) {
    VM_ErrorText("Trying to use a depth buffer of a surface target that does not exist.");
    RValue_SetReal(&result, 0);
    return;
  }
  RValue_SetReal(&result, Surface_SetTarget(0, id, depth) ? 1 : 0);
}

void F_SurfaceSetTargetExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  const int32_t stage = KZGI32(a.args, 0), id = SurfaceArg(a.args, 1);
  if (!Surface_Exists(id)) {
    VM_ErrorText("Trying to set a surface target that does not exist.");
    RValue_SetReal(&result, 0);
    return;
  }
  RValue_SetReal(&result, Surface_SetTarget(stage, id, -1) ? 1 : 0);
}

void F_SurfaceResetTarget(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_SetReal(&result, Surface_ResetTarget() ? 1 : 0);
}

void F_SurfaceGetTarget(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_SetReal(&result, Surface_GetTarget());
}

void F_SurfaceGetTargetDepth(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_SetReal(&result, Surface_GetDepthTarget());
}

void F_SurfaceGetTargetExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const int32_t stage = KZGI32(a.args, 0);
  // Stages 0 to 3 are looked up; others answer -1 without a lookup.
  RValue_SetReal(&result, stage >= 0 && stage <= 3 ? Surface_GetTargetStage(stage) : -1);
}

void F_SurfaceCopy(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<4> a(argc, given);
  const int32_t dst = ExistingSurface(a.args, 0);
  if (dst < 0) return;
  const int32_t src = ExistingSurface(a.args, 3);
  if (src < 0) return;
  Copy(dst, KZGI32(a.args, 1), KZGI32(a.args, 2), src, 0, 0, Surface_GetWidth(src), Surface_GetHeight(src));
}

void F_SurfaceCopyPart(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<8> a(argc, given);
  const RValue* v = a.args;
  const int32_t dst = ExistingSurface(v, 0);
  if (dst < 0) return;
  const int32_t src = ExistingSurface(v, 3);
  if (src < 0) return;
  // Arguments 4 to 7 are the source rectangle, which may reach outside the source because Copy
  // cuts it.
  Copy(dst, KZGI32(v, 1), KZGI32(v, 2), src, KZGI32(v, 4), KZGI32(v, 5), KZGI32(v, 6), KZGI32(v, 7));
}

void F_SurfaceGetPixel(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<3> a(argc, given);
  GetPixel(result, a.args);
  // A real holds the packed value, and the mask keeps its low 24 bits: 0xFF102030 becomes
  // 0x102030. The 0 of a failed read passes through unchanged.
  if (result.kind == VALUE_REAL) {
    RValue_SetReal(&result, double(uint32_t(result.val) & 0xFFFFFFu));
  } else if (result.kind == VALUE_ARRAY && result.arr && result.arr->length > 3) {
    // The first three values are copied out before Array_CreateFromReals writes over result, which
    // is what refers to the array being read. Items past the third are dropped; arrays of three or
    // fewer stay as they are.
    double rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = result.arr->items[i].val;
    Array_CreateFromReals(&result, 3, rgb);
  }
}

void F_SurfaceGetPixelExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<3> a(argc, given);
  GetPixel(result, a.args);
}

void F_SurfaceSave(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  Save(a.args, false);
}

void F_SurfaceSavePart(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<6> a(argc, given);
  Save(a.args, true);
}

void F_DrawSurface(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<3> a(argc, given);
  const int32_t id = ExistingSurface(a.args, 0);
  // The plain form fixes the values F_DrawSurfaceExt takes from arguments 3 to 6 at 1, 1, 0 and
  // 0xFFFFFF, and uses the current draw alpha in place of argument 7.
  if (id >= 0) Surface_DrawExt(id, KZGF(a.args, 1), KZGF(a.args, 2), 1, 1, 0, 0xFFFFFF, SurfaceDrawAlpha());
}

void F_DrawSurfaceExt(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<8> a(argc, given);
  const RValue* v = a.args;
  const int32_t id = ExistingSurface(v, 0);
  if (id >= 0)
    Surface_DrawExt(id, KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), KZGF(v, 5), uint32_t(KZGI32(v, 6)),
                    KZGF(v, 7));
}

void F_DrawSurfaceGeneral(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<15> a(argc, given);
  const RValue* v = a.args;
  const int32_t id = ExistingSurface(v, 0);
  // Arguments 10 to 13 are four separate colours, while 14 is a single alpha for the whole draw.
  if (id >= 0)
    Surface_DrawGeneral(id, KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), KZGF(v, 5), KZGF(v, 6), KZGF(v, 7),
                        KZGF(v, 8), KZGF(v, 9), uint32_t(KZGI32(v, 10)), uint32_t(KZGI32(v, 11)),
                        uint32_t(KZGI32(v, 12)), uint32_t(KZGI32(v, 13)), KZGF(v, 14));
}

void F_DrawSurfacePart(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<7> a(argc, given);
  const RValue* v = a.args;
  const int32_t id = ExistingSurface(v, 0);
  if (id >= 0)
    Surface_DrawPart(id, KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), KZGF(v, 5), KZGF(v, 6), 1, 1, 0xFFFFFF,
                     SurfaceDrawAlpha());
}

void F_DrawSurfacePartExt(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<11> a(argc, given);
  const RValue* v = a.args;
  const int32_t id = ExistingSurface(v, 0);
  if (id >= 0)
    Surface_DrawPart(id, KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), KZGF(v, 5), KZGF(v, 6), KZGF(v, 7),
                     KZGF(v, 8), uint32_t(KZGI32(v, 9)), KZGF(v, 10));
}

void F_DrawSurfaceStretched(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<5> a(argc, given);
  const RValue* v = a.args;
  const int32_t id = ExistingSurface(v, 0);
  if (id >= 0) Surface_DrawStretched(id, KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), 0xFFFFFF, SurfaceDrawAlpha());
}

void F_DrawSurfaceStretchedExt(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<7> a(argc, given);
  const RValue* v = a.args;
  const int32_t id = ExistingSurface(v, 0);
  if (id >= 0)
    Surface_DrawStretched(id, KZGF(v, 1), KZGF(v, 2), KZGF(v, 3), KZGF(v, 4), uint32_t(KZGI32(v, 5)), KZGF(v, 6));
}

// Outside a room the tiled forms do nothing, not even the existence check.
void F_DrawSurfaceTiled(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  // Has to come before Tiled, which reads the room's size without a test.
  if (!g_RunRoom) return;
  BuiltinArgs<3> a(argc, given);
  Tiled(a.args, 1, 1, 0xFFFFFF, SurfaceDrawAlpha());
}

void F_DrawSurfaceTiledExt(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  if (!g_RunRoom) return;
  BuiltinArgs<7> a(argc, given);
  const RValue* v = a.args;
  Tiled(v, KZGF(v, 3), KZGF(v, 4), uint32_t(KZGI32(v, 5)), KZGF(v, 6));
}
