// Dynamic sprite building: sprites made or changed while the game runs keep their frames as owned
// 32-bit bitmaps with one dynamic texture and one owned page entry per frame. Frames of sprites
// drawn from texture pages are read back from the GPU (TextureReadback.h) when they are needed as
// pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "runner/graphics/Bitmap.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/TextureReadback.h"
#include "runner/run/Console.h"
#include "runner/sprite/NineSlice.h"
#include "runner/sprite/Sprite.h"
#include "runner/value/Error.h"

namespace {

constexpr uint32_t kBuildFormatRGBA8 = 6;
// Marks an entry that has no texture. Entry pages are 16 bits wide, and a texture id of -1 cast to
// uint16_t gives this same value, so 0xFFFF cannot double as a usable page.
constexpr uint16_t kNoPage = 0xFFFF;

// Gives the readable name used in the error text of GenerateBitmapDataForFrame. A format outside
// the table still gets printable text instead of a null pointer.
const char* SurfaceFormatName(uint32_t format) {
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

// An rgba8 texture of a bitmap's pixels (0xAARRGGBB words become R, G, B, A bytes).
int32_t Texture_CreateFromBitmap(const CBitmap32* b, bool preload) {
  // A missing or invalid bitmap gives -1, the "no texture" value that the texture lists and
  // CreateEntriesFromBitmaps understand, so callers may pass null for a frame without pixels.
  if (!b || !b->IsValid()) return -1;
  const int32_t w = b->GetWidth(), h = b->GetHeight();
  // Not zero-filled first: every byte is written below.
  const std::unique_ptr<uint8_t[]> rgba(new uint8_t[size_t(w) * size_t(h) * 4]);
  const uint32_t* px = b->Pixels();
  for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
    // For example 0x80FF4020 is stored as the bytes FF, 40, 20, 80: red, green and blue first,
    // alpha last. GenerateBitmapDataForFrame undoes exactly this order when it reads texels back.
    rgba[4 * i] = uint8_t(px[i] >> 16);
    rgba[4 * i + 1] = uint8_t(px[i] >> 8);
    rgba[4 * i + 2] = uint8_t(px[i]);
    rgba[4 * i + 3] = uint8_t(px[i] >> 24);
  }
  const int32_t t = Texture_CreateFromMemory(w, h, rgba.get(), uint32_t(size_t(w) * size_t(h) * 4), kBuildFormatRGBA8);
  if (t >= 0 && preload) Texture_Preload(t);
  return t;
}

// A new texture of the same size holding a texture's texels read back in full; -1 when it cannot be
// read (not loaded, not rgba8).
int32_t CopyTexture(int32_t source) {
  TextureRecord* r = Texture_GetRecord(source);
  // The size must be positive before it is used to allocate the buffer. Callers keep the -1 in
  // their list, so the positions of the other textures do not shift.
  if (!r || !r->texture || r->texture->width <= 0 || r->texture->height <= 0) return -1;
  const int32_t w = r->texture->width, h = r->texture->height;
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
  if (!Texture_ReadPixels(source, 0, 0, w, h, px.data())) return -1;
  return Texture_CreateFromMemory(w, h, px.data(), uint32_t(px.size()), kBuildFormatRGBA8);
}

// Copies of a source's textures and owned copies of its entries, each entry's page remapped from the
// source texture to the copy at the same place in the list.
void CopyTexturedFrames(const CSprite* source, std::vector<int32_t>& textures, std::vector<TexturePageEntry*>& entries,
                        float sx, float sy, const char* what) {
  // Snapshots: the source may be the sprite whose lists grow here (a sprite merged with itself).
  const std::vector<int32_t> sourceTextures = source->textures;
  const std::vector<TexturePageEntry*> sourceEntries = source->entries;
  // Copies are appended, so the copy of source texture k lands at base + k. With two textures
  // already here and source textures {7, 8} copied as {12, 13}, base is 2 and an entry on page 8
  // is moved to page 13.
  const size_t base = textures.size();
  for (int32_t t : sourceTextures) textures.push_back(t >= 0 ? CopyTexture(t) : -1);
  for (const TexturePageEntry* e : sourceEntries) {
    // A null entry is kept as null so that the entries after it keep their frame numbers.
    if (!e) {
      entries.push_back(nullptr);
      continue;
    }
    auto* copy = new TexturePageEntry(*e);
    // Only the drawn rectangle is scaled, not the source rectangle: the copied texture has the
    // same texels, and they are stretched when drawn. The cast cuts the fraction off, so 5 scaled
    // by 1.5 becomes 7.
    copy->drawX = int16_t(float(e->drawX) * sx);
    copy->drawW = int16_t(float(e->drawW) * sx);
    copy->drawY = int16_t(float(e->drawY) * sy);
    copy->drawH = int16_t(float(e->drawH) * sy);
    // The old page must not survive in the copy: it names a texture that belongs to the source and
    // may be freed with it. The entry stays without a page unless the search below finds a copied
    // texture.
    copy->page = kNoPage;
    for (size_t k = 0; k < sourceTextures.size(); ++k)
      if (sourceTextures[k] >= 0 && uint16_t(sourceTextures[k]) == e->page && textures[base + k] >= 0)
        copy->page = uint16_t(textures[base + k]);
    // Reached when the entry's page is not among the source's textures or its texture could not be
    // copied. The entry is still added, so the frame count and the entry list stay in step.
    if (copy->page == kNoPage) KZ_ERROR_PRINTF(what, source->index);
    entries.push_back(copy);
  }
}

}  // namespace

// ---- textures and entries from bitmaps ----

void CSprite::CreateTexturesFromBitmaps() {
  // Frees the old textures but keeps the length of the list, with each slot at -1. A sprite that
  // draws through another owner's entries therefore leaves this method without textures of its
  // own.
  FreeTextures();
  if (RefersToForeignEntries()) return;
  // One slot per frame, so that slot f belongs to frame f. A frame whose bitmap is null or missing
  // keeps -1.
  textures.assign(size_t(std::max(frameCount, 0)), -1);
  for (int32_t f = 0; f < frameCount; ++f)
    textures[size_t(f)] = Texture_CreateFromBitmap(size_t(f) < bitmaps.size() ? bitmaps[size_t(f)] : nullptr, preload);
}

// Builds one entry per bitmap, each covering its whole texture. It takes the pages from the
// texture list, so it has to run after the textures are made; otherwise the entries would name
// freed textures or none.
void CSprite::CreateEntriesFromBitmaps() {
  if (RefersToForeignEntries()) return;
  FreeOwnedEntries();
  for (size_t f = 0; f < bitmaps.size(); ++f) {
    auto* e = new TexturePageEntry();
    // Zeroing puts the source and draw offsets at 0, 0, so that only the sizes and the page remain
    // to be set.
    std::memset(e, 0, sizeof *e);
    const CBitmap32* b = bitmaps[f];
    const int16_t w = int16_t(b ? b->GetWidth() : 0), h = int16_t(b ? b->GetHeight() : 0);
    // Source, drawn and full frame size are equal because these frames are neither trimmed nor
    // scaled. A null bitmap gives a zero-sized entry, which GenerateBitmapDataForFrame refuses to
    // read.
    e->srcW = e->drawW = e->frameW = w;
    e->srcH = e->drawH = e->frameH = h;
    e->page = f < textures.size() && textures[f] >= 0 ? uint16_t(textures[f]) : kNoPage;
    entries.push_back(e);
  }
  // From here on FreeOwnedEntries deletes these entries. The flag is set after the loop because
  // the call to FreeOwnedEntries above cleared it.
  ownsEntries = true;
  ownedEntryCount = int32_t(bitmaps.size());
}

// ---- reading frames back ----

CBitmap32* CSprite::GenerateBitmapDataForFrame(int32_t frame) const {
  // The frame number is not wrapped here, unlike in FrameIndex: a frame out of range gives null.
  // On success the caller owns the returned bitmap.
  if (type != SPRITE_BITMAP || frame < 0 || frame >= frameCount) return nullptr;
  int32_t page;
  float srcX = 0, srcY = 0, srcW, srcH, drawX = 0, drawY = 0, drawW, drawH, frameW, frameH;
  // With entries, the frame is a rectangle on a page that other frames may share. Without them it
  // is a whole texture of the sprite's own size, taken from the slot of that frame.
  if (!entries.empty()) {
    const TexturePageEntry* e = size_t(frame) < entries.size() ? entries[size_t(frame)] : nullptr;
    if (!e) return nullptr;
    page = e->page;
    srcX = e->srcX, srcY = e->srcY, srcW = e->srcW, srcH = e->srcH;
    drawX = e->drawX, drawY = e->drawY, drawW = e->drawW, drawH = e->drawH;
    frameW = e->frameW, frameH = e->frameH;
  } else {
    page = size_t(frame) < textures.size() ? textures[size_t(frame)] : -1;
    srcW = drawW = frameW = float(width);
    srcH = drawH = frameH = float(height);
  }
  // The sizes are divisors and buffer sizes further down, so zero or negative ones have to be
  // turned away before that.
  if (!(srcW > 0) || !(srcH > 0) || !(drawW > 0) || !(drawH > 0)) return nullptr;
  // Only a page that is there can be read: one still loading lends another's texture.
  TextureRecord* r = Texture_GetRecord(page);
  if (!r || !r->texture || r->borrowed) return nullptr;
  if (r->texture->format != kBuildFormatRGBA8) {
    VM_Error("GenerateBitmapDataForFrame() - can't use texture with format %s, must be %s",
             SurfaceFormatName(r->texture->format), SurfaceFormatName(kBuildFormatRGBA8));
    return nullptr;
  }
  const int32_t sw = int32_t(srcW), sh = int32_t(srcH);
  std::vector<uint8_t> src(size_t(sw) * size_t(sh) * 4);
  if (!Graphics_ReadTexture(r->texture, int32_t(srcX), int32_t(srcY), sw, sh, src.data())) return nullptr;
  // Drawn pixels per source texel: a 32 texel wide source drawn 64 wide gives kx = 2.
  const float kx = drawW / srcW, ky = drawH / srcH;
  const int32_t dw = int32_t(drawW), dh = int32_t(drawH);
  // The bitmap is never smaller than the drawn part, which keeps the copy loops inside it even
  // when the entry's frame size is smaller than its drawn size.
  const int32_t bw = std::max(int32_t(frameW * kx), dw), bh = std::max(int32_t(frameH * ky), dh);
  auto* out = new CBitmap32(bw, bh, 0);
  if (!out->IsValid()) {
    delete out;
    return nullptr;
  }
  uint32_t* px = out->Pixels();
  // Whatever lies outside the drawn rectangle was trimmed from the page and has no texels, so it
  // must start out fully transparent.
  std::fill(px, px + size_t(bw) * size_t(bh), 0u);
  // The offset is clamped so that the drawn part fits: 20 pixels drawn at 6 in a 32 wide bitmap
  // stay at 6, while an offset of 15 would be pulled back to 12.
  const int32_t cx = std::max(0, std::min(int32_t(drawX * kx), bw - dw));
  const int32_t cy = std::max(0, std::min(int32_t(drawY * ky), bh - dh));
  auto word = [&](int32_t col, int32_t row) {
    const uint8_t* p = &src[(size_t(row) * size_t(sw) + size_t(col)) * 4];
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  };
  // At equal sizes the texels are copied one to one, which avoids the divisions and any rounding
  // of the path below.
  if (dw == sw && dh == sh) {
    for (int32_t j = 0; j < dh; ++j)
      for (int32_t i = 0; i < dw; ++i) px[size_t(cy + j) * size_t(bw) + size_t(cx + i)] = word(i, j);
  } else {
    // The whole-number part of the scaled offset is already in cx and cy; the fraction left over
    // shifts the sampling position within the source.
    const float fx = drawX * kx - std::floor(drawX * kx), fy = drawY * ky - std::floor(drawY * ky);
    for (int32_t j = 0; j < dh; ++j) {
      // Nearest sampling without blending: with ky = 2 and no fraction, output row 5 reads source
      // row 2.
      const int32_t row = std::min(int32_t(fy + float(j) / ky), sh - 1);
      for (int32_t i = 0; i < dw; ++i) {
        // The clamp is needed because the fraction can push past the last texel. With sw = 4, dw =
        // 7 and drawX = 1, kx is 1.75 and fx 0.75, so column 6 comes to about 4.18 and is held at
        // 3.
        const int32_t col = std::min(int32_t(fx + float(i) / kx), sw - 1);
        px[size_t(cy + j) * size_t(bw) + size_t(cx + i)] = word(col, row);
      }
    }
  }
  return out;
}

bool CSprite::GenerateBitmaps() {
  if (type != SPRITE_BITMAP) return false;
  // The old bitmaps can go first because the frames are read from the entries and textures, not
  // from this list.
  FreeBitmaps();
  bitmaps.reserve(size_t(std::max(frameCount, 0)));
  for (int32_t f = 0; f < frameCount; ++f) {
    CBitmap32* b = GenerateBitmapDataForFrame(f);
    // A frame that cannot be read ends the work, and the bitmaps read before it stay in the list.
    // Callers have to check the result before relying on one bitmap per frame.
    if (!b) return false;
    bitmaps.push_back(b);
  }
  return true;
}

// Works from bitmaps already in memory and does not read anything back from the GPU. A sprite
// drawn from texture pages gives null here until GenerateBitmaps has filled the list.
TBitmap* CSprite::GetFrameTBitmap(int32_t frame) const {
  if (type != SPRITE_BITMAP || bitmaps.empty() || frame < 0 || frame >= frameCount || size_t(frame) >= bitmaps.size())
    return nullptr;
  return bitmaps[size_t(frame)] ? bitmaps[size_t(frame)]->ToTBitmap() : nullptr;
}

// ---- copying and merging ----

void CSprite::Assign(const CSprite* source) {
  // Assigning a sprite to itself has to stop here, since the Free below would destroy the frames
  // about to be copied.
  if (!source || source == this || source->type != SPRITE_BITMAP) return;
  // Releases the old frames and resets the type to SPRITE_BITMAP. It also clears the name and
  // index, and nothing below copies those from the source.
  Free();
  // The stored masks of what this sprite was before would no longer match its frames.
  storedMasks = nullptr;
  storedMaskCount = 0;
  width = source->width;
  height = source->height;
  bboxLeft = source->bboxLeft, bboxTop = source->bboxTop;
  bboxRight = source->bboxRight, bboxBottom = source->bboxBottom;
  transparent = source->transparent;
  smooth = source->smooth;
  preload = source->preload;
  bboxMode = source->bboxMode;
  collisionKind = source->collisionKind;
  xOrigin = source->xOrigin;
  yOrigin = source->yOrigin;
  frameCount = source->frameCount;
  cullRadius = source->cullRadius;
  // A copy plays at its source's speed.
  speed = source->speed;
  speedType = source->speedType;
  // The source owns its frames but has no pixels in memory, as after a merge of textured frames.
  // Its textures are duplicated on the GPU side and the entries are pointed at the duplicates.
  if (source->ownsEntries && source->bitmaps.empty()) {
    CopyTexturedFrames(source, textures, entries, 1, 1, "CSprite::Assign() Error duplicating TPE data for sprite %d\n");
    ownsEntries = true;
    ownedEntryCount = int32_t(entries.size());
  } else {
    if (!source->ownsEntries) {
      // Shared, not owned; the stored masks lie in the same data file and are shared with them,
      // so that the copy collides like its source.
      entries = source->entries;
      storedMasks = source->storedMasks;
      storedMaskCount = source->storedMaskCount;
      storedLeft = source->storedLeft, storedTop = source->storedTop;
      storedRight = source->storedRight, storedBottom = source->storedBottom;
      separateMasks = source->separateMasks;
    }
    for (const CBitmap32* b : source->bitmaps) bitmaps.push_back(b ? new CBitmap32(*b) : nullptr);
    // Tested on this sprite after its entries were taken over: when it draws through shared
    // entries it needs no textures of its own, and uploading the bitmaps would only waste memory.
    if (!RefersToForeignEntries()) {
      textures.assign(size_t(std::max(frameCount, 0)), -1);
      for (int32_t f = 0; f < frameCount; ++f)
        textures[size_t(f)] = Texture_CreateFromBitmap(size_t(f) < bitmaps.size() ? bitmaps[size_t(f)] : nullptr, preload);
    }
    if (!source->RefersToForeignEntries()) CreateEntriesFromBitmaps();
  }
  // The box and the bitmaps must be in place by now, as the masks are built for them; SetBBox
  // rebuilds the masks for the same reason.
  BuildMasksFromBitmaps();
  if (source->nineSlice) {
    // Each sprite gets its own nine-slice object, so changing the margins of the copy leaves the
    // source as it was. The cache is not copied but marked dirty, to be built anew.
    auto* ns = new CNineSliceData();
    const CNineSliceData* from = source->nineSlice;
    ns->left = from->left, ns->top = from->top, ns->right = from->right, ns->bottom = from->bottom;
    ns->enabled = from->enabled;
    std::memcpy(ns->tileModes, from->tileModes, sizeof ns->tileModes);
    ns->cache.dirty = true;
    SetNineSlice(ns);
  }
}

void CSprite::AddFromSprite(const CSprite* source) {
  if (!source) return;
  // A sprite without frames takes its size from the source, which makes the scale factors below 1.
  // Otherwise the new frames are fitted to the existing size.
  if (frameCount == 0) {
    width = source->width;
    height = source->height;
  }
  if (fromDataFile) {
    VM_Error("sprite_merge() requires the destination sprite to have been either duplicated or loaded dynamically");
    return;
  }
  // Read once before anything grows, because the source may be this very sprite and its frame
  // count changes below.
  const int32_t added = std::max(source->frameCount, 0);
  if (!bitmaps.empty()) {
    for (int32_t f = 0; f < added; ++f) {
      const CBitmap32* from = size_t(f) < source->bitmaps.size() ? source->bitmaps[size_t(f)] : nullptr;
      // The source's own pixels are preferred; otherwise the frame is read back from its texture.
      // A frame that gives neither is appended as null, so that the list still matches the new
      // frame count.
      CBitmap32* b = from ? new CBitmap32(*from) : source->GenerateBitmapDataForFrame(f);
      if (b && (b->GetWidth() != width || b->GetHeight() != height)) b->Resize(width, height);
      bitmaps.push_back(b);
    }
    frameCount += added;
    // Textures come before entries, since the entries record the new texture ids as their pages.
    CreateTexturesFromBitmaps();
    CreateEntriesFromBitmaps();
    UpdateBBox();
  } else {
    // Entries this sprite shares with another sprite become its own copies first: it is about to own
    // (and one day free) every entry of its list.
    if (RefersToForeignEntries())
      for (TexturePageEntry*& e : entries) e = e ? new TexturePageEntry(*e) : nullptr;
    // For a 64 wide destination and a 32 wide source, sx is 2: a frame drawn at 4 with width 20
    // becomes 8 and 40. A source of zero width is left unscaled instead of dividing by zero.
    const float sx = source->width ? float(width) / float(source->width) : 1.0f;
    const float sy = source->height ? float(height) / float(source->height) : 1.0f;
    CopyTexturedFrames(source, textures, entries, sx, sy,
                       "CSprite::AddFromSprite() Error duplicating TPE data for sprite %d\n");
    ownsEntries = true;
    ownedEntryCount = int32_t(entries.size());
    frameCount += added;
    // The box grows to hold both sprites, with the source's edges scaled like its frames. There
    // are no bitmaps in this branch to measure it from.
    bboxLeft = std::min(bboxLeft, source->bboxLeft * sx);
    bboxRight = std::max(bboxRight, source->bboxRight * sx);
    bboxTop = std::min(bboxTop, source->bboxTop * sy);
    bboxBottom = std::max(bboxBottom, source->bboxBottom * sy);
  }
  BuildMasksFromBitmaps();
}

void CSprite::AddFromBitmap(const TBitmap* bitmap, bool removeBackground, bool smooth, bool fromLockedBitmap) {
  if (!bitmap) return;
  if (frameCount == 0) {
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
  }
  ++frameCount;
  auto* b = new CBitmap32(bitmap, removeBackground, smooth, fromLockedBitmap);
  // Empties the list even when the entries are shared, in which case they are dropped without
  // being deleted. The sprite then goes on with entries of its own.
  FreeOwnedEntries();
  // Frames that had no bitmap are padded with null, so the new one lands in the slot of the last
  // frame.
  bitmaps.resize(size_t(frameCount), nullptr);
  bitmaps.back() = b;
  // Resizing has to come before the upload below, so that the texture and the entry made from this
  // bitmap agree with the sprite's size.
  b->Resize(width, height);
  textures.resize(size_t(frameCount), -1);
  // Just the new frame is uploaded; the textures of earlier frames are kept, and the rebuilt
  // entries pick up their ids again.
  textures.back() = Texture_CreateFromBitmap(b, preload);
  CreateEntriesFromBitmaps();
  if (bboxMode != BBOX_AUTOMATIC) {
    UpdateBBox();
  } else {
    float l, t, r, btm;
    // In automatic mode the box is widened by the opaque part of the new frame, without scanning
    // the earlier frames again.
    b->GetOpaqueBounds(&l, &t, &r, &btm);
    bboxLeft = std::min(bboxLeft, l), bboxTop = std::min(bboxTop, t);
    bboxRight = std::max(bboxRight, r), bboxBottom = std::max(bboxBottom, btm);
  }
  BuildMasksFromBitmaps();
}

void CSprite::CreateFromBitmap(const TBitmap* bitmap, bool precise, bool removeBackground, bool smoothEdges,
                               bool preloadTextures, int32_t xo, int32_t yo, bool fromLockedBitmap) {
  // Free resets the name and index. Both are put back because the sprite keeps its identity while
  // its contents are replaced.
  const char* keptName = name;
  const int32_t keptIndex = index;
  Free();
  name = keptName;
  index = keptIndex;
  storedMasks = nullptr;
  storedMaskCount = 0;
  // Without a bitmap the sprite is left empty, with no frames and the default size of 1 by 1, but
  // still under its name and index.
  if (!bitmap) return;
  frameCount = 1;
  width = bitmap->GetWidth();
  height = bitmap->GetHeight();
  bboxMode = BBOX_AUTOMATIC;
  transparent = removeBackground;
  smooth = smoothEdges;
  preload = preloadTextures;
  xOrigin = xo;
  yOrigin = yo;
  collisionKind = precise ? COLLISION_PRECISE : COLLISION_BOX;
  bitmaps.push_back(new CBitmap32(bitmap, removeBackground, smoothEdges, fromLockedBitmap));
  CreateTexturesFromBitmaps();
  CreateEntriesFromBitmaps();
  UpdateBBox();
  BuildMasksFromBitmaps();
}

void CSprite::SetAlphaFromSprite(const CSprite* source) {
  // A source without frames has to be refused before its frame count is used as the divisor below.
  if (!source || source->frameCount <= 0) return;
  if (RefersToForeignEntries()) {
    VM_Error("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated");
    return;
  }
  if (source->RefersToForeignEntries()) {
    VM_Error("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated");
    return;
  }
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    // The source's frames repeat when it has fewer: 2 mask frames over 5 frames are used in the
    // order 0, 1, 0, 1, 0.
    const size_t k = i % size_t(source->frameCount);
    const CBitmap32* mask = k < source->bitmaps.size() ? source->bitmaps[k] : nullptr;
    if (bitmaps[i]) bitmaps[i]->ApplyAlphaMask(mask);
  }
  // The pixels changed only in memory, so they are uploaded again. The new textures may have other
  // ids, which is why the entries are rebuilt as well.
  CreateTexturesFromBitmaps();
  CreateEntriesFromBitmaps();
}
