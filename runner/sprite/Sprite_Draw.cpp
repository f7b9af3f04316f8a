// Sprite drawing: every path that shows a sprite (instances, the drawing built-ins, layers, fonts
// made of sprites) picks the frame, culls against the view, hands nine-slice sprites to their
// object and otherwise draws the frame's page entry (or dynamic texture) as a textured quad.
//
// Skeleton sprites draw posed (runner/animation); vector sprites through their frame walk
// (VectorSprite.cpp) in Draw, DrawInstance, DrawSimple, DrawStretched and DrawTiled; the other paths
// draw bitmaps only.
#include <cmath>

#include "runner/animation/SkeletonInstance.h"
#include "runner/animation/SkeletonSprite.h"
#include "runner/debug/Profiler.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureDraw.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Transform.h"
#include "runner/instance/Instance.h"
#include "runner/room/Room_View.h"
#include "runner/run/Console.h"
#include "runner/sprite/NineSlice.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteFrame.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/Error.h"

namespace {

// Turns a draw request into one backend call by running the checks in a fixed order: a usable
// frame count, skeletons with the raw frame, FrameIndex, culling, vector types, the bitmap type
// test, then nine-slice. What remains goes to the TPE_ functions when the sprite has page entries,
// otherwise to the Texture_ functions with a texture index. The paths leave out steps that do not
// apply to them, so compare the guards before moving code between them. The culling switch is the
// state they share, and DrawPlain and DrawVector hold the steps common to several. A failed draw
// is only logged, and no caller is told.
constexpr float kPi = 3.1415927f;
// Raised by DrawPart, DrawPos, DrawGeneral and DrawTiled, whose part, corner or tile geometry is
// not handed to the nine-slice object.
constexpr const char* kNineSliceRefused =
    "This function can't be used to draw sprites that have nine-slice drawing enabled";

// On until switched off, for all sprites at once. DrawStretched, DrawPart, DrawPos and DrawTiled
// never consult it.
bool g_culling = true;

const char* NameOf(const CSprite* s) { return s->name ? s->name : "<undefined>"; }

// Tests a sphere around (x, y) at the current draw depth; true means skip the draw. Most callers
// pass the draw position, so the radius has to reach from the origin to the farthest corner.
// Skeletons are never culled here.
bool Culled(const CSprite* s, float x, float y, float radius) {
  return g_culling && s->type != SPRITE_SKELETON && !Graphics_SphereInFrustum(x, y, g_GraphicsDrawDepth, radius);
}

// The frame's entry; a null entry of a sprite drawn from entries says so.
bool EntryOrReport(const CSprite* s, int32_t f, TexturePageEntry** entry) {
  *entry = size_t(f) < s->entries.size() ? s->entries[size_t(f)] : nullptr;
  // A negative f becomes a huge size_t in the bounds test above, so it ends as a null entry as
  // well and never indexes the vector.
  if (*entry) return true;
  KZ_DEBUG_PRINTF("Error: Texture page for %s is not loaded\n", NameOf(s));
  return false;
}

// The culling radius scaled by the larger of the two scales: std::fmax's answer (a NaN loses to a
// number) without its library call, which the draw of every instance pays.
float ScaledRadius(float radius, float xs, float ys) {
  // The absolute values keep the radius positive for mirrored sprites: radius 10 with scales -2
  // and 0.5 gives 20 and 5, so 20 is returned.
  const float a = std::fabs(radius * xs), b = std::fabs(radius * ys);
  return a >= b || b != b ? a : b;
}

// Returns -1 for a frame without a texture, negative indices included, since they wrap to a huge
// size_t.
int32_t TextureOf(const CSprite* s, int32_t f) { return size_t(f) < s->textures.size() ? s->textures[size_t(f)] : -1; }

}  // namespace

void Sprite_SetCulling(bool on) { g_culling = on; }
bool Sprite_GetCulling() { return g_culling; }

// Gives callers that build their own quads the source rectangle, the placement and the texture of
// a frame. The index is not wrapped: pass one already in range, or the result is false. On false,
// out is left untouched, because both branches write to it only after the texture has resolved.
bool Sprite_ResolveFrame(const CSprite* s, int32_t f, SpriteFrameSource* out) {
  TextureRecord* r = nullptr;
  if (!s->entries.empty()) {
    TexturePageEntry* e = size_t(f) < s->entries.size() ? s->entries[size_t(f)] : nullptr;
    // The null test has to come first, as the page number is read from the entry. The assignment
    // inside the condition sets r for the shared code below.
    if (!e || !(r = Texture_Resolve(e->page, false, false, false, true))) return false;
    out->srcX = e->srcX, out->srcY = e->srcY, out->srcW = e->srcW, out->srcH = e->srcH;
    out->drawX = e->drawX, out->drawY = e->drawY;
    // A zero draw size is reported as 1, so callers never receive zero here.
    out->drawW = e->drawW ? e->drawW : 1, out->drawH = e->drawH ? e->drawH : 1;
  } else {
    const int32_t t = TextureOf(s, f);
    // The short circuit matters: a missing texture (-1) reaches neither call, and the load is
    // requested before the record is resolved.
    if (t < 0 || !Texture_EnsureLoaded(t, false, false, false, true) ||
        !(r = Texture_Resolve(t, false, false, false, true)))
      return false;
    // A dynamic texture holds just this frame, so the source starts at 0, 0 and the source and
    // draw sizes are both the sprite's size, a ratio of 1.
    out->srcX = out->srcY = out->drawX = out->drawY = 0;
    out->srcW = out->drawW = float(s->width);
    out->srcH = out->drawH = float(s->height);
  }
  out->record = r;
  out->texture = r->texture;
  out->texelWidth = r->texelWidth;
  out->texelHeight = r->texelHeight;
  return true;
}

// Vector sprites draw their frame (angle in degrees); true when the sprite is one.
bool CSprite::DrawVector(int32_t f, float x, float y, float xs, float ys, float angle, uint32_t colour, float alpha,
                         bool fromCorner) {
  // With fromCorner set, x and y name the top-left corner, so the sprite's own origin is dropped.
  const float xo = fromCorner ? 0.0f : float(xOrigin), yo = fromCorner ? 0.0f : float(yOrigin);
  // Only the SWF draw uses f; an SVG sprite looks the same at every frame.
  if (type == SPRITE_SWF) DrawSWFFrame(f, xo, yo, x, y, xs, ys, angle, colour, alpha);
  else if (type == SPRITE_SVG) DrawSVG(xo, yo, x, y, xs, ys, angle, colour, alpha);
  else return false;
  // True says that the type was handled, not that anything became visible; callers must stop here
  // and not go on to the bitmap path.
  return true;
}

void CSprite::Draw(double frame, float x, float y, float xs, float ys, float angle, uint32_t colour, float alpha) {
  ProfilerScope region(kProfilerKindEngine, kProfRegionSpriteDraw);
  // Only sprites with a sequence refuse a negative frame; for the others FrameIndex decides.
  if (frameCount <= 0 || (sequence && frame < 0)) return;
  // Has to stay ahead of FrameIndex: the skeleton takes the frame as the caller gave it, not as a
  // whole index.
  if (type == SPRITE_SKELETON) {
    CSkeletonSprite::Draw(this, frame, x, y, xs, ys, angle, colour, alpha);
    return;
  }
  const int32_t f = FrameIndex(frame);
  const float radius = ScaledRadius(float(cullRadius), xs, ys);
  if (Culled(this, x, y, radius)) return;
  if (DrawVector(f, x, y, xs, ys, angle, colour, alpha)) return;
  if (type != SPRITE_BITMAP) return;
  if (NineSliceEnabled()) {
    // The nine-slice object wants a final size instead of scales: a 32-pixel-wide sprite at xs 3
    // is passed as 96. The angle stays in degrees, and the last argument is false where x, y is
    // the sprite's origin.
    nineSlice->Draw(x, y, float(width) * xs, float(height) * ys, angle, colour, alpha, f, this, false);
    return;
  }
  bool ok;
  if (!entries.empty()) {
    TexturePageEntry* e;
    if (!EntryOrReport(this, f, &e)) return;
    // Page and texture draws take radians, unlike the vector and nine-slice draws above: 90
    // degrees becomes about 1.5708.
    ok = TPE_DrawExt(e, float(xOrigin), float(yOrigin), x, y, xs, ys, angle * kPi / 180.0f, colour, alpha);
  } else {
    ok = Texture_DrawExt(TextureOf(this, f), float(xOrigin), float(yOrigin), x, y, xs, ys, angle * kPi / 180.0f,
                         colour, alpha);
  }
  if (!ok) KZ_DEBUG_PRINTF("Error attempting to draw sprite %s\n", NameOf(this));
}

// Draw with its arguments taken from the instance. Skeletons go to their own instance routine, and
// unlike Draw, a negative frame of a sequence sprite is not refused before FrameIndex. A null
// instance draws nothing.
void CSprite::DrawInstance(CInstance* i) {
  ProfilerScope region(kProfilerKindEngine, kProfRegionSpriteDraw);
  if (!i || frameCount <= 0) return;
  if (type == SPRITE_SKELETON) {
    SkeletonSprite_DrawInstance(this, i);
    return;
  }
  const double frame = i->GetImageIndex();
  const int32_t f = FrameIndex(frame);
  const float xs = i->image_xscale, ys = i->image_yscale;
  const float radius = ScaledRadius(float(cullRadius), xs, ys);
  if (Culled(this, i->x, i->y, radius)) return;
  const uint32_t colour = i->image_blend;
  const float alpha = i->image_alpha;
  if (DrawVector(f, i->x, i->y, xs, ys, i->image_angle, colour, alpha)) return;
  if (type != SPRITE_BITMAP) return;
  if (NineSliceEnabled()) {
    nineSlice->Draw(i->x, i->y, float(width) * xs, float(height) * ys, i->image_angle, colour, alpha, f, this, false);
    return;
  }
  const float angle = i->image_angle * kPi / 180.0f;
  if (!entries.empty()) {
    TexturePageEntry* e;
    if (!EntryOrReport(this, f, &e)) return;
    if (!TPE_DrawExt(e, float(xOrigin), float(yOrigin), i->x, i->y, xs, ys, angle, colour, alpha))
      KZ_DEBUG_PRINTF("Error attempting to draw sprite (3) %s\n", NameOf(this));
  } else if (!Texture_DrawExt(TextureOf(this, f), float(xOrigin), float(yOrigin), i->x, i->y, xs, ys, angle, colour,
                              alpha)) {
    KZ_DEBUG_PRINTF("Error attempting to draw sprite (4) %s\n", NameOf(this));
  }
}

namespace {
// The untransformed draw of DrawSimple and DrawInstanceSimple at a chosen frame.
void DrawPlain(CSprite* s, int32_t f, float x, float y, int texMessage, int entryMessage) {
  // Callers have already chosen f, culled the sprite and dealt with skeleton and vector types, so
  // anything but a bitmap has nothing to draw here.
  if (s->type != SPRITE_BITMAP) return;
  if (s->NineSliceEnabled()) {
    s->nineSlice->Draw(x, y, float(s->width), float(s->height), 0, 0xFFFFFF, 1.0f, f, s, false);
    return;
  }
  if (!s->entries.empty()) {
    TexturePageEntry* e;
    if (!EntryOrReport(s, f, &e)) return;
    // The simple draws take a top-left corner and no origin, so the origin is subtracted first: x
    // 100 with xOrigin 16 draws from 84.
    if (!TPE_DrawSimple(e, x - float(s->xOrigin), y - float(s->yOrigin)))
      KZ_DEBUG_PRINTF("Error attempting to draw sprite (%d) %s\n", entryMessage, NameOf(s));
  } else if (!Texture_DrawSimple(TextureOf(s, f), x - float(s->xOrigin), y - float(s->yOrigin))) {
    KZ_DEBUG_PRINTF("Error attempting to draw sprite (%d) %s\n", texMessage, NameOf(s));
  }
}
}  // namespace

void CSprite::DrawSimple(double frame, float x, float y) {
  ProfilerScope region(kProfilerKindEngine, kProfRegionSpriteDrawSimple);
  if (frameCount <= 0 || (sequence && frame < 0)) return;
  if (type == SPRITE_SKELETON) {
    CSkeletonSprite::Draw(this, frame, x, y, 1, 1, 0, 0xFFFFFF, 1.0f);
    return;
  }
  const int32_t f = FrameIndex(frame);
  // With both scales at 1 the stored radius needs no scaling.
  if (Culled(this, x, y, float(cullRadius))) return;
  // Vector frames take neither the draw alpha nor a colour: white, opaque.
  if (DrawVector(f, x, y, 1, 1, 0, 0xFFFFFF, 1.0f)) return;
  // The two numbers only mark the log message, texture first and entry second, so that a failure
  // shows which caller it came from.
  DrawPlain(this, f, x, y, 6, 7);
}

void CSprite::DrawInstanceSimple(CInstance* i) {
  ProfilerScope region(kProfilerKindEngine, kProfRegionSpriteDrawSimple);
  if (!i || frameCount <= 0) return;
  if (type == SPRITE_SKELETON) {
    // As the instance's own draw: the pending frame offset is taken, the instance is the one drawing.
    const double frame = double(i->GetImageIndex()) + double(i->pendingImageAdvance);
    // Cleared once it has been added to the frame, so the same offset cannot advance the animation
    // again at the next draw.
    i->pendingImageAdvance = 0;
    // Saved and put back rather than cleared, so a draw made while another instance is current
    // leaves that one in place.
    CInstance* saved = g_CurrentSkeletonInstance;
    g_CurrentSkeletonInstance = i;
    CSkeletonSprite::Draw(this, frame, i->x, i->y, 1, 1, 0, 0xFFFFFF, 1.0f);
    g_CurrentSkeletonInstance = saved;
    return;
  }
  // Drops the fraction towards zero before the index is chosen: 2.9 becomes 2 and -0.5 becomes 0.
  const double frame = std::trunc(double(i->GetImageIndex()));
  const int32_t f = FrameIndex(frame);
  if (Culled(this, i->x, i->y, float(cullRadius))) return;
  if (DrawVector(f, i->x, i->y, 1, 1, 0, 0xFFFFFF, 1.0f)) return;
  DrawPlain(this, f, i->x, i->y, 8, 9);
}

void CSprite::DrawStretched(double frame, float x, float y, float w, float h, uint32_t colour, float alpha) {
  // Written as !(w > 0) so that a NaN size is refused along with zero and negative ones; the width
  // and height tests protect the divisions below.
  if (!(w > 0) || !(h > 0) || width <= 0 || height <= 0 || frameCount <= 0 || (sequence && frame < 0)) return;
  const int32_t f = FrameIndex(frame);
  // The wanted size becomes scales: 200 pixels from a 50-pixel-wide sprite gives xs 4.
  const float xs = w / float(width), ys = h / float(height);
  // Vector frames are stretched from their top-left corner too: origin (0, 0), no rotation.
  if (DrawVector(f, x, y, xs, ys, 0, colour, alpha, true)) return;
  // Skeleton sprites end here without drawing.
  if (type != SPRITE_BITMAP) return;
  if (NineSliceEnabled()) {
    // Takes w and h as they are, and passes true because x, y is the top-left corner, not the
    // origin.
    nineSlice->Draw(x, y, w, h, 0, colour, alpha, f, this, true);
    return;
  }
  if (!entries.empty()) {
    TexturePageEntry* e;
    if (!EntryOrReport(this, f, &e)) return;
    if (!TPE_DrawExt(e, 0, 0, x, y, xs, ys, 0, colour, alpha))
      KZ_DEBUG_PRINTF("Error attempting to draw sprite (10) %s\n", NameOf(this));
  } else if (!Texture_DrawExt(TextureOf(this, f), 0, 0, x, y, xs, ys, 0, colour, alpha)) {
    KZ_DEBUG_PRINTF("Error attempting to draw sprite (11) %s\n", NameOf(this));
  }
}

void CSprite::DrawPart(double frame, float left, float top, float w, float h, float x, float y, float xs, float ys,
                       uint32_t colour, float alpha) {
  // The type test precedes the nine-slice refusal, so other types return quietly and raise no
  // error.
  if (frameCount <= 0 || (sequence && frame < 0) || type != SPRITE_BITMAP) return;
  if (NineSliceEnabled()) {
    VM_Error(kNineSliceRefused);
    // Keeps the draw from going ahead should VM_Error return.
    return;
  }
  // The sprite's origin plays no part: x, y is passed on unadjusted, as in DrawGeneral.
  const int32_t f = FrameIndex(frame);
  if (!entries.empty()) {
    TexturePageEntry* e;
    if (!EntryOrReport(this, f, &e)) return;
    if (!TPE_DrawPart(e, left, top, w, h, x, y, xs, ys, 0, colour, alpha))
      KZ_DEBUG_PRINTF("Error attempting to draw sprite (12) %s\n", NameOf(this));
  } else if (!Texture_DrawPart(TextureOf(this, f), left, top, w, h, x, y, xs, ys, 0, colour, alpha)) {
    KZ_DEBUG_PRINTF("Error attempting to draw sprite (13) %s\n", NameOf(this));
  }
}

void CSprite::DrawPos(double frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      uint32_t colour, float alpha) {
  if (frameCount <= 0 || (sequence && frame < 0)) return;
  if (NineSliceEnabled()) {
    VM_Error(kNineSliceRefused);
    return;
  }
  // Four free corners are supported for page entries only; a sprite with nothing but dynamic
  // textures draws nothing and logs nothing.
  if (entries.empty()) return;
  TexturePageEntry* e;
  if (!EntryOrReport(this, FrameIndex(frame), &e)) return;
  if (!TPE_DrawPos(e, x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha))
    KZ_DEBUG_PRINTF("Error attempting to draw sprite (5) %s\n", NameOf(this));
}

void CSprite::DrawGeneral(double frame, float left, float top, float w, float h, float x, float y, float xs, float ys,
                          float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
  if (frameCount <= 0 || (sequence && frame < 0) || type != SPRITE_BITMAP) return;
  const float a = angle * kPi / 180.0f;
  const float ww = w * xs, hh = h * ys;
  const float c = std::cos(a), s = std::sin(a);
  // The part turns about its top-left corner at x, y, so the sphere is centred on the middle of
  // the turned rectangle, with half its diagonal as radius. For a 40 x 30 part at 0 degrees that
  // is (x + 20, y + 15) and radius 25; at 90 degrees the centre is (x + 15, y - 20). The stored
  // radius would not fit, being measured for the whole sprite.
  if (Culled(this, x + (ww * c + hh * s) / 2, y + (-ww * s + hh * c) / 2, 0.5f * std::sqrt(ww * ww + hh * hh)))
    return;
  // Comes after culling, so the error is raised only for a part that passes the view test.
  if (NineSliceEnabled()) {
    VM_Error(kNineSliceRefused);
    return;
  }
  const int32_t f = FrameIndex(frame);
  if (!entries.empty()) {
    TexturePageEntry* e;
    if (!EntryOrReport(this, f, &e)) return;
    if (!TPE_DrawGeneral(e, left, top, w, h, x, y, xs, ys, a, c1, c2, c3, c4, alpha))
      KZ_DEBUG_PRINTF("Error attempting to draw sprite (14) %s\n", NameOf(this));
  } else if (!Texture_DrawGeneral(TextureOf(this, f), left, top, w, h, x, y, xs, ys, a, c1, c2, c3, c4, alpha)) {
    KZ_DEBUG_PRINTF("Error attempting to draw sprite (15) %s\n", NameOf(this));
  }
}

void CSprite::DrawTiled(double frame, float x, float y, float xs, float ys, bool tileH, bool tileV, float viewLeft,
                        float viewTop, float viewWidth, float viewHeight, uint32_t colour, float alpha) {
  if (frameCount <= 0 || (sequence && frame < 0)) return;
  if (type == SPRITE_SWF) {
    DrawSWFTiled(FrameIndex(frame), x, y, xs, ys, tileH, tileV, viewLeft, viewTop, viewWidth, viewHeight, colour, alpha);
    return;
  }
  if (type == SPRITE_SVG) {
    // An SVG has no frames to choose from, so 0 is passed whatever frame was asked for.
    DrawSVGTiled(0, x, y, xs, ys, tileH, tileV, viewLeft, viewTop, viewWidth, viewHeight, colour, alpha);
    return;
  }
  if (type != SPRITE_BITMAP) return;
  if (NineSliceEnabled()) {
    VM_Error(kNineSliceRefused);
    return;
  }
  const int32_t f = FrameIndex(frame);
  if (!entries.empty()) {
    TexturePageEntry* e;
    if (!EntryOrReport(this, f, &e)) return;
    // The page draw is not given the view rectangle; only the vector and dynamic texture tilers
    // receive it.
    if (!TPE_DrawTiled(e, float(xOrigin), float(yOrigin), x, y, xs, ys, tileH, tileV, colour, alpha))
      KZ_DEBUG_PRINTF("Error attempting to draw sprite (16) %s\n", NameOf(this));
  } else if (!Texture_DrawTiled(TextureOf(this, f), float(xOrigin), float(yOrigin), x, y, xs, ys, tileH, tileV,
                                viewLeft, viewTop, viewWidth, viewHeight, colour, alpha)) {
    KZ_DEBUG_PRINTF("Error attempting to draw sprite (17) %s\n", NameOf(this));
  }
}
