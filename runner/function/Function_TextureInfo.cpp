/*
 * Answers script questions about where an asset's pixels lie: which texture holds them, which
 * texture coordinates they cover and what outline they have. The getters look up a sprite, font or
 * tile set, raise a script error if it is missing, and return either a pointer value or an array
 * of numbers. A pointer value can then be passed to the texture functions, which turn it back into
 * a page entry or treat it as a plain index. All coordinate getters share one routine, so they
 * agree on the layout and on the defaults used when no page is available.
 */
#include "runner/function/Function_TextureInfo.h"

#include <algorithm>
#include <cmath>

#include "runner/background/Background.h"
#include "runner/font/Font.h"
#include "runner/font/Font_Main.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/Function_Text.h"
#include "runner/function/ValueBuilders.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/ImageDecode.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/instance/Instance.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"
#include "runner/value/RealCast.h"

namespace {

constexpr const char* kNoSprite = "Trying to get texture from non-existing sprite.";
constexpr const char* kNoFont = "trying to get texture from non-existing font";
constexpr const char* kNoTileset = "Trying to get texture from non-existing tileset.";

// Frees the old content first, since the payload and kind are then overwritten directly and a
// value held there would be lost.
void SetPointer(RValue* out, int64_t value) {
  RValue_Free(out);
  out->v64 = value;
  out->flags = 0;
  out->kind = VALUE_PTR;
}

// The page record of an entry, loading it when needed; null when it cannot be had.
const TextureRecord* PageOf(const TexturePageEntry* e) {
  const TextureRecord* r = Texture_Resolve(int(e->page), false, false, true, true);
  // A page of zero width or height counts as missing, because UVArray divides by both.
  return r && r->width > 0 && r->height > 0 ? r : nullptr;
}

// The 8 UVs of an entry, or the defaults without one (or without its page).
void UVArray(RValue* out, const TexturePageEntry* e, int count) {
  // These defaults cover the whole texture, with no offset and a scale of 1. They are returned
  // unchanged when there is no entry or its page cannot be had.
  double uv[8] = {0, 0, 1, 1, 0, 0, 1, 1};
  const TextureRecord* r = e ? PageOf(e) : nullptr;
  if (r) {
    // The first four values are the corners as fractions of the page. On a 1024 by 512 page, a
    // source at 256, 128 of size 128 by 64 gives 0.25, 0.25, 0.375, 0.375.
    const double pw = r->width, ph = r->height;
    uv[0] = e->srcX / pw;
    uv[1] = e->srcY / ph;
    uv[2] = (e->srcX + e->srcW) / pw;
    uv[3] = (e->srcY + e->srcH) / ph;
    uv[4] = e->drawX;
    uv[5] = e->drawY;
    // The share of the full frame that is really drawn: 48 of 64 pixels gives 0.75. A zero frame
    // size gives 1 instead of a division by zero, and the cast keeps the division from being done
    // in integers.
    uv[6] = e->frameW ? double(e->drawW) / e->frameW : 1;
    uv[7] = e->frameH ? double(e->drawH) / e->frameH : 1;
  }
  // A count of 4 hands out the corners only, as for fonts; 8 adds the offset and the scale.
  Array_CreateFromReals(out, count, uv);
}

int32_t SpriteArg(const RValue* v) { return KZGRef(v, 0, kRefTagSprite, 0, nullptr, true); }

// The texture index of a texture value (an entry's page, else the value itself).
int64_t TextureIndexOf(int64_t value) {
  if (const TexturePageEntry* e = TPE_FromScriptValue(value)) return e->page;
  // The value comes back unchecked and may be negative or too large, so callers compare it with
  // the used count before using it.
  return value;
}

// The angle is a sort key measured from the pivot and means nothing until the pivot has been
// chosen.
struct HullPoint {
  float x, y, angle;
};

}  // namespace

// A Graham scan: gather candidate points row by row, sort them by angle around the pivot, then
// drop each point that does not make a proper corner. A bitmap without pixels, or a box with no
// visible pixel, gives an empty list.
std::vector<float> Sprite_ConvexHull(const CBitmap32& frame, float left, float top, float right, float bottom,
                                     int32_t maxPoints) {
  std::vector<float> out;
  const int32_t w = frame.GetWidth(), h = frame.GetHeight();
  if (!frame.Pixels() || w <= 0 || h <= 0) return out;
  // A manual box may lie partly outside the image: scan only what the image holds.
  const int32_t x0 = std::max(0, int32_t(left)), x1 = std::min(w - 1, int32_t(right));
  // Both ends are inclusive. A box entirely outside the image makes a start larger than its end,
  // so the loops do not run.
  const int32_t y0 = std::max(0, int32_t(top)), y1 = std::min(h - 1, int32_t(bottom));
  std::vector<HullPoint> pts;
  for (int32_t y = y1; y >= y0; --y) {
    int32_t first = -1, last = -1;
    for (int32_t x = x0; x <= x1; ++x) {
      // The top byte is the alpha, and any value above 0 counts as part of the shape.
      if ((frame.Pixel(x, y) >> 24) == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    // Only the outermost pixels of a row can be corners of the hull. The right one is pushed
    // first, so the pivot is the rightmost visible pixel of the lowest row that has any; a row
    // with one pixel is pushed once to avoid a duplicate.
    if (last != first) pts.push_back({float(last), float(y), 0});
    pts.push_back({float(first), float(y), 0});
  }
  if (pts.empty()) return out;
  const HullPoint pivot = pts[0];
  // An atan2 result never exceeds about 3.14, so 8 sorts the pivot first. The other point on the
  // pivot's row gets -2 pi, which sorts it last and closes the outline.
  pts[0].angle = 8;
  for (size_t i = 1; i < pts.size(); ++i)
    pts[i].angle = pts[i].y == pivot.y ? -6.2831855f
                                       : float(std::atan2(double(pts[i].y - pivot.y), double(pts[i].x - pivot.x)));
  // The sort is stable, so points at the same angle keep their scan order, nearest to the pivot
  // first; the hull loop relies on this to drop the nearer ones.
  std::stable_sort(pts.begin(), pts.end(), [](const HullPoint& a, const HullPoint& b) { return a.angle > b.angle; });
  std::vector<HullPoint> hull;
  for (const HullPoint& p : pts) {
    while (hull.size() >= 2) {
      const HullPoint& a = hull[hull.size() - 1];
      const HullPoint& b = hull[hull.size() - 2];
      // The sign tells which way the path turns at a. With b at 4,4 and a at 4,2, the point 4,0
      // gives 0, so a lies on a straight line and is dropped; the point 0,0 gives -8 and a stays.
      if ((a.x - b.x) * (p.y - a.y) - (a.y - b.y) * (p.x - a.x) >= 0)
        hull.pop_back();
      else
        break;
    }
    hull.push_back(p);
  }
  if (maxPoints > 0) {
    // Merge the shortest edge (the first on ties) into its midpoint until maxPoints remain.
    while (int32_t(hull.size()) > maxPoints && hull.size() > 1) {
      const size_t n = hull.size();
      size_t best = 0;
      float bestLen = 0;
      for (size_t i = 0; i < n; ++i) {
        const HullPoint& a = hull[i];
        // The index wraps round, so the edge from the last point to the first is measured too.
        // Squared lengths are enough for a comparison.
        const HullPoint& b = hull[(i + 1) % n];
        const float len = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        if (i == 0 || len < bestLen) {
          best = i;
          bestLen = len;
        }
      }
      const size_t next = (best + 1) % n;
      // The midpoint is written before the erase, while both indices are still valid. It cuts the
      // corner, so a reduced outline can leave visible pixels outside.
      hull[best].x = (hull[best].x + hull[next].x) * 0.5f;
      hull[best].y = (hull[best].y + hull[next].y) * 0.5f;
      hull.erase(hull.begin() + std::ptrdiff_t(next));
    }
  }
  for (const HullPoint& p : hull) {
    out.push_back(p.x);
    out.push_back(p.y);
  }
  return out;
}

void F_SpriteGetTexture(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  CSprite* s = Sprite_GetByIndex(SpriteArg(a.args));
  if (!s) {
    VM_ErrorText(kNoSprite);
    return;
  }
  if (s->type == SPRITE_SWF || s->type == SPRITE_SVG) {
    VM_ErrorText("sprite_get_texture: not supported for vector sprites");
    return;
  }
  if (s->type == SPRITE_SKELETON) {
    VM_ErrorText("sprite_get_texture: not supported for skeleton based sprites");
    return;
  }
  // Rounds down before converting, so -0.5 asks for frame -1, where plain truncation would give 0.
  SetPointer(&result, s->GetTexture(Real_TruncToInt32(std::floor(KZGF(a.args, 1)))));
}

void F_SpriteGetUVs(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  CSprite* s = Sprite_GetByIndex(SpriteArg(a.args));
  int32_t sub = Real_TruncToInt32(KZGF(a.args, 1));
  // A negative frame means the calling instance's current image. Without such an instance it stays
  // negative and is wrapped below.
  if (sub < 0 && self && self->objectKind == OBJECT_KIND_INSTANCE) sub = int32_t(std::floor(self->GetImageIndex()));
  if (!s) {
    VM_ErrorText(kNoSprite);
    return;
  }
  if (s->type != SPRITE_BITMAP) {
    VM_ErrorText("sprite_get_uvs: not supported for vector sprites");
    return;
  }
  const TexturePageEntry* e = nullptr;
  if (!s->entries.empty() && s->frameCount > 0) {
    // The remainder keeps the sign of sub, hence the correction: with 4 frames, -1 becomes 3 and 6
    // becomes 2.
    int32_t f = sub % s->frameCount;
    if (f < 0) f += s->frameCount;
    if (size_t(f) < s->entries.size()) e = s->entries[size_t(f)];
  }
  UVArray(&result, e, 8);
}

void F_SpriteGetConvexHull(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (argc != 1 && argc != 2) {
    VM_Error("sprite_get_convex_hull takes 1 or 2 parameters, called with %d\n", argc);
    return;
  }
  const int32_t maxPoints = argc == 2 ? KZGI32(args, 1) : -1;
  CSprite* s = Sprite_GetByIndex(KZGRefCheck(args, 0, kRefTagSprite, nullptr, true));
  std::vector<float> hull;
  if (s && s->type == SPRITE_BITMAP) {
    // Bitmaps are made only on demand. The first one is tested again afterwards, since the call
    // may still have produced none; the script then gets an empty array, as it does for a missing
    // or non-bitmap sprite.
    if (s->bitmaps.empty() || !s->bitmaps[0]) s->GenerateBitmaps();
    if (!s->bitmaps.empty() && s->bitmaps[0])
      hull = Sprite_ConvexHull(*s->bitmaps[0], s->bboxLeft, s->bboxTop, s->bboxRight, s->bboxBottom, maxPoints);
  }
  std::vector<double> reals(hull.begin(), hull.end());
  Array_CreateFromReals(&result, int32_t(reals.size()), reals.data());
}

void F_FontGetTexture(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  ROzovAV* font = Font_GetByIndex(KZGRef(a.args, 0, kRefTagFont, 0, nullptr, true));
  if (!font) {
    VM_ErrorText(kNoFont);
    return;
  }
  SetPointer(&result, font->GetTexture());
}

void F_FontGetUVs(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  ROzovAV* font = Font_GetByIndex(KZGRef(a.args, 0, kRefTagFont, 0, nullptr, true));
  if (!font) {
    VM_ErrorText(kNoFont);
    return;
  }
  UVArray(&result, font->pageEntry, 4);
}

void F_TilesetGetTexture(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const CBackground* b = Background_GetByIndex(KZGI32(a.args, 0));
  if (!b) {
    VM_ErrorText(kNoTileset);
    return;
  }
  // A set from the data file hands out its page entry; one that made its own texture, the index.
  SetPointer(&result, b->entry ? TPE_ToScriptValue(b->entry) : int64_t(b->texture));
}

void F_TilesetGetUVs(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const CBackground* b = Background_GetByIndex(KZGI32(a.args, 0));
  if (!b) {
    VM_ErrorText(kNoTileset);
    return;
  }
  UVArray(&result, b->entry, 8);
}

void F_TextureGetUVs(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  // A value that is no page entry gives the default coordinates and raises no error.
  UVArray(&result, TPE_FromScriptValue(KZGPointerOrNumber(a.args, 0)), 8);
}

void F_TextureGetWidth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  RValue_SetReal(&result, Texture_GetUVWidth(KZGPointerOrNumber(a.args, 0)));
}

void F_TextureGetHeight(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  RValue_SetReal(&result, Texture_GetUVHeight(KZGPointerOrNumber(a.args, 0)));
}

void F_TexturePreload(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const int64_t index = TextureIndexOf(KZGPointerOrNumber(a.args, 0));
  // The range is checked in 64 bits, before the value is narrowed to int. Anything outside it is
  // ignored silently.
  if (index >= 0 && index < Texture_GetUsedCount()) Texture_Preload(int(index));
}

void F_TextureSetPriority(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  const int64_t index = TextureIndexOf(KZGPointerOrNumber(a.args, 0));
  if (index >= 0 && index < Texture_GetUsedCount()) Texture_Resolve(int(index), false, false, false, true);
}

void F_TextureGlobalScale(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const int32_t scale = KZGI32(a.args, 0);
  // A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5 is 4 and is
  // refused. Zero would pass that test, so it is excluded first.
  if (scale <= 0 || (scale & (scale - 1)) != 0) {
    VM_ErrorText("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
    return;
  }
  Graphics_SetTextureGlobalScale(scale);
}
