// The sprite built-ins that make sprites from surfaces or other sprites, copy one sprite into
// another, delete sprites and write frames to PNG files. Only bitmap sprites take part; the
// sprite table and the frame bitmaps belong to runner/sprite.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/function/BuiltinArgs.h"
#include "runner/function/Function_Sprite.h"
#include "runner/function/ValueBuilders.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/ImageFormats.h"
#include "runner/graphics/Surface.h"
#include "runner/run/Console.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

int32_t SpriteCreateStrictIndex(const RValue* args, int i) { return KZGRef(args, i, kRefTagSprite, Sprite_Count()); }
int32_t SurfaceId(const RValue* args, int i) { return KZGRef(args, i, kRefTagSurface, 0, nullptr, true); }
bool SpriteCreateFlag(const RValue* args, int i) { return KZGI32(args, i) > 0; }

bool IsVector(const CSprite* s) { return s->type == SPRITE_SWF || s->type == SPRITE_SVG; }

// The rectangle of the surface as a bitmap of its own size (the part outside the surface stays
// transparent, so the frame keeps the asked size and the origin the asked pixel), whose texels are
// blue, green, red, alpha (the order sprite frames are built from); null when the surface is missing
// or the rectangle is larger than a sprite frame may be (refused before a read-back is sized by it).
std::unique_ptr<TBitmap> SurfacePart(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!Surface_Exists(surface) || w <= 0 || h <= 0) return nullptr;
  if (Sprite_ImageTooLarge(w, h)) return nullptr;
  std::unique_ptr<TBitmap> b(GR_Surface_Screenshot_Part(surface, x, y, w, h));
  if (!b) return nullptr;
  // The read-back holds the surface's red, green, blue, alpha bytes.
  int32_t stride = 0;
  uint8_t* px = b->Lock(0, nullptr, &stride);
  for (int32_t row = 0; px && row < b->GetHeight(); ++row) {
    uint8_t* p = px + size_t(row) * size_t(stride);
    for (int32_t i = 0; i < b->GetWidth(); ++i, p += 4) std::swap(p[0], p[2]);
  }
  b->Unlock();
  return b;
}

// The checks of sprite_assign and sprite_merge, in their order; false after raising the first
// that fails.
bool CheckPair(const CSprite* destination, const CSprite* source, const char* verb, const char* missing) {
  if (!destination || !source) {
    VM_ErrorText(missing);
    return false;
  }
  const char* fault = nullptr;
  if (IsVector(destination))
    fault = "not supported for vector sprites - destination sprite is a vector sprite";
  else if (IsVector(source))
    fault = "not supported for vector sprites - source sprite is a vector sprite";
  else if (destination->type == SPRITE_SKELETON)
    fault = "not supported for skeleton based sprites - destination sprite is a skeleton sprite";
  else if (source->type == SPRITE_SKELETON)
    fault = "not supported for skeleton based sprites - source sprite is a skeleton sprite";
  if (!fault) return true;
  VM_Error("%s: %s", verb, fault);
  return false;
}

// A frame as RGBA bytes of exactly w x h texels (the part of the bitmap outside stays transparent),
// so a bitmap of another size than the sprite never makes the writer read past it.
void FrameToRGBA(const CBitmap32& b, int32_t w, int32_t h, uint8_t* out, size_t outStride) {
  const int32_t cw = std::min(w, b.GetWidth()), ch = std::min(h, b.GetHeight());
  for (int32_t y = 0; y < ch; ++y) {
    uint8_t* o = out + size_t(y) * outStride;
    for (int32_t x = 0; x < cw; ++x, o += 4) {
      const uint32_t p = b.Pixel(x, y);
      o[0] = uint8_t(p >> 16);
      o[1] = uint8_t(p >> 8);
      o[2] = uint8_t(p);
      o[3] = uint8_t(p >> 24);
    }
  }
}

}  // namespace

void F_SpriteCreateFromSurface(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<9> a(argc, given);
  const RValue* v = a.args;
  const int32_t surface = SurfaceId(v, 0);
  const int32_t x = KZGI32(v, 1), y = KZGI32(v, 2), w = KZGI32(v, 3), h = KZGI32(v, 4);
  const bool removeBack = SpriteCreateFlag(v, 5), smooth = SpriteCreateFlag(v, 6);
  const int32_t xo = KZGI32(v, 7), yo = KZGI32(v, 8);
  if (w <= 0 || h <= 0) {
    Value_SetRef(&result, kRefTagSprite, -1);
    return;
  }
  const int32_t index = Sprite_AddEmpty();
  Value_SetRef(&result, kRefTagSprite, index);
  CSprite* s = Sprite_GetByIndex(index);
  std::unique_ptr<TBitmap> part = SurfacePart(surface, x, y, w, h);
  if (!s || !part) return;
  s->CreateFromBitmap(part.get(), false, removeBack, smooth, true, xo, yo, true);
}

void F_SpriteAddFromSurface(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<8> a(argc, given);
  const RValue* v = a.args;
  CSprite* s = Sprite_GetByIndex(SpriteCreateStrictIndex(v, 0));
  if (!s) return;
  if (s->type != SPRITE_BITMAP) {
    VM_ErrorText("sprite_add_from_surface: not supported with vector sprites");
    return;
  }
  if (s->bitmaps.empty()) {
    VM_ErrorText("sprite_add_from_surface() requires the destination sprite to have been duplicated");
    return;
  }
  std::unique_ptr<TBitmap> part = SurfacePart(SurfaceId(v, 1), KZGI32(v, 2), KZGI32(v, 3), KZGI32(v, 4), KZGI32(v, 5));
  if (!part) return;
  s->AddFromBitmap(part.get(), SpriteCreateFlag(v, 6), SpriteCreateFlag(v, 7), true);
}

void F_SpriteDuplicate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const int32_t index = SpriteCreateStrictIndex(a.args, 0);
  const CSprite* s = Sprite_GetByIndex(index);
  if (s && IsVector(s)) {
    VM_ErrorText("sprite_duplicate: not supported for vector sprites");
    return;
  }
  if (s && s->type == SPRITE_SKELETON) {
    VM_ErrorText("sprite_duplicate: not supported for skeleton based sprites");
    return;
  }
  Value_SetRef(&result, kRefTagSprite, s ? Sprite_Duplicate(index) : -1);
}

void F_SpriteAssign(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  const int32_t destination = SpriteCreateStrictIndex(a.args, 0), source = SpriteCreateStrictIndex(a.args, 1);
  if (!CheckPair(Sprite_GetByIndex(destination), Sprite_GetByIndex(source), "sprite_assign",
                 "Cannot assign to or from non-existing sprite"))
    return;
  if (!Sprite_Assign(destination, source)) {
    VM_ErrorText("Error assigning a sprite.");
    return;
  }
  Instance_RefreshBBoxesForSprite(destination);
}

void F_SpriteMerge(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  const int32_t destination = SpriteCreateStrictIndex(a.args, 0), source = SpriteCreateStrictIndex(a.args, 1);
  CSprite* d = Sprite_GetByIndex(destination);
  const CSprite* s = Sprite_GetByIndex(source);
  if (!CheckPair(d, s, "sprite_merge", "Cannot merge to or from non-existing sprite")) return;
  d->AddFromSprite(s);
}

// 1 deleted, -1 missing (a sprite that exists is always deleted).
void F_SpriteDelete(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<1> a(argc, given);
  const int32_t index = SpriteCreateStrictIndex(a.args, 0);
  if (!Sprite_Exists(index)) {
    RValue_SetReal(&result, -1.0);
    return;
  }
  RValue_SetReal(&result, Sprite_Delete(index) ? 1.0 : 0.0);
}

void F_SpriteSave(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<3> a(argc, given);
  const RValue* v = a.args;
  const CSprite* s = Sprite_GetByIndex(SpriteCreateStrictIndex(v, 0));
  const int32_t subimg = KZGI32(v, 1);
  const std::string name = KZGS(v, 2);
  if (!s) return;
  if (s->type != SPRITE_BITMAP) {
    VM_ErrorText("sprite_save: not supported for vector sprites");
    return;
  }
  // Only a frame the sprite keeps as a bitmap is saved: the frame number is not wrapped, and a
  // sprite drawn from the data file's pages (no frame bitmaps) has nothing to save.
  const CBitmap32* frame = subimg >= 0 && subimg < s->frameCount && size_t(subimg) < s->bitmaps.size()
                               ? s->bitmaps[size_t(subimg)]
                               : nullptr;
  if (!frame || !frame->IsValid() || s->width <= 0 || s->height <= 0) {
    KZ_DEBUG_PRINTF("sprite_save() failed - no bitmap data available\n");
    return;
  }
  const size_t stride = size_t(s->width) * 4;
  std::vector<uint8_t> rgba(stride * size_t(s->height), 0);
  FrameToRGBA(*frame, s->width, s->height, rgba.data(), stride);
  write_png_file(name.c_str(), rgba.data(), s->width, s->height);
}

// The frames side by side on opaque black, from the sprite's own frame bitmaps.
void F_SpriteSaveStrip(RValue&, CInstance*, CInstance*, int32_t argc, RValue* given) {
  BuiltinArgs<2> a(argc, given);
  const CSprite* s = Sprite_GetByIndex(SpriteCreateStrictIndex(a.args, 0));
  const std::string name = KZGS(a.args, 1);
  if (!s || s->frameCount <= 0) return;
  if (s->type != SPRITE_BITMAP) {
    VM_ErrorText("sprite_save_strip: not supported for vector sprites");
    return;
  }
  const int64_t stripWidth = int64_t(s->width) * s->frameCount;
  if (s->width <= 0 || s->height <= 0 || stripWidth * s->height > kSpriteMaxPixels) return;
  const size_t stride = size_t(stripWidth) * 4;
  std::vector<uint8_t> rgba(stride * size_t(s->height));
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i + 3] = 0xFF;
  for (int32_t f = 0; f < s->frameCount; ++f) {
    const CBitmap32* b = size_t(f) < s->bitmaps.size() ? s->bitmaps[size_t(f)] : nullptr;
    if (!b || !b->IsValid()) {
      KZ_DEBUG_PRINTF("sprite_save_strip() failed - Missing bitmap data\n");
      return;
    }
    FrameToRGBA(*b, s->width, s->height, rgba.data() + size_t(f) * size_t(s->width) * 4, stride);
  }
  write_png_file(name.c_str(), rgba.data(), int(stripWidth), s->height);
}
