// Sprites from image files, data URIs and pixel blocks: the format detection, the cutting of a
// horizontal strip into frames, and the asynchronous load's two ends (queueing the file read and
// building the sprite from the decoded request).
//
// Raw pixel blocks: bytes 0-3 13 AB A1 5C, 4-6 zero, 7-9 width and 10-12 height (24-bit
// little-endian each), 13-15 zero, then width x height pixels from byte 16, each the 32-bit
// little-endian word 0xAARRGGBB of a frame bitmap. A block that does not hold its pixels is refused.
#include <cstdlib>
#include <utility>
#include <vector>
#include <cstring>
#include <strings.h>

#include "runner/animation/SkeletonSprite.h"
#include "runner/file/FileResolve.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/ImageDecode.h"
#include "runner/graphics/ImageFormats.h"
#include "runner/graphics/SpriteLoadRequest.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/platform/Base64.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/sprite/SpriteSkeletonAsync.h"

namespace {

constexpr uint32_t kRawHeader = 16;

bool StartsWith(const uint8_t* d, int32_t n, const char* sig, int32_t len) {
  return n >= len && std::memcmp(d, sig, size_t(len)) == 0;
}

uint32_t Read24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

// Keeps the slot's index and name across a Free.
struct KeepIdentity {
  CSprite* s;
  const char* name;
  int32_t index;
  explicit KeepIdentity(CSprite* sprite) : s(sprite), name(sprite->name), index(sprite->index) {}
  void Restore() const {
    s->name = name;
    s->index = index;
  }
};

void FileRead(uint8_t* bytes, int32_t length, void* user) {
  Sprite_OnFileRead(bytes, length, int32_t(reinterpret_cast<intptr_t>(user)));
}

}  // namespace

// Building a sprite holds several copies of its image (the loader's, the strip, the frames): images
// above 64 megapixels (8192 x 8192) are refused rather than exhausting memory.
bool Sprite_ImageTooLarge(int64_t w, int64_t h) {
  if (w * h <= int64_t(kSpriteMaxPixels)) return false;
  KZ_DEBUG_PRINTF("Sprite image of %lld x %lld pixels refused: above %d pixels\n", (long long)w, (long long)h,
                  kSpriteMaxPixels);
  return true;
}

bool CSprite::LoadFromFile(const char* fileName, int32_t frames, bool precise, bool removeBackground, bool smoothEdges,
                           int32_t xo, int32_t yo, bool stripFlag) {
  if (!fileName) return false;
  // A skeleton file (".json", any case) that does not read is tried as an image.
  const size_t nameLength = std::strlen(fileName);
  if (nameLength > 4 && strcasecmp(fileName + nameLength - 5, ".json") == 0 && SkeletonSprite_LoadFile(this, fileName))
    return true;
  // A vector sprite file (".kzs", any case) holds SWF vector data.
  if (nameLength > 4 && strcasecmp(fileName + nameLength - 4, ".kzs") == 0) {
    const KeepIdentity keep(this);
    Free();
    keep.Restore();
    fromDataFile = false;
    return LoadVectorFile(fileName, xo, yo);
  }
  if (std::strncmp(fileName, "data:", 5) == 0) {
    const char* comma = std::strchr(fileName, ',');
    if (!comma) return false;
    const int32_t n = Base64_DecodedLength(comma + 1);
    if (n <= 0) return false;
    std::vector<uint8_t> bytes(size_t(n) + 1);
    const int32_t got = Base64_Decode(comma + 1, bytes.data(), n);
    if (got <= 0) return false;
    return LoadFromImageData(bytes.data(), got, frames, precise, removeBackground, smoothEdges, xo, yo, stripFlag);
  }
  int32_t size = 0;
  uint8_t* bytes = nullptr;
  if (File_ExistsInSaveArea(fileName)) bytes = File_LoadFromSaveArea(fileName, &size);
  else if (File_ExistsInBundle(fileName)) bytes = File_LoadFromBundle(fileName, &size);
  if (!bytes) return false;
  const bool ok = LoadFromImageData(bytes, size, frames, precise, removeBackground, smoothEdges, xo, yo, stripFlag);
  KZ_FREE(bytes);
  return ok;
}

// The image's size is read from its header first: one too large for a sprite is refused there,
// and the decoders are given the same limit, so its texels are never decoded.
bool CSprite::LoadFromImageData(const uint8_t* data, int32_t size, int32_t frames, bool precise,
                                bool removeBackground, bool smoothEdges, int32_t xo, int32_t yo, bool stripFlag) {
  if (!data || size <= 0) return false;
  int w = 0, h = 0;
  if (Image_ReadSize(data, size_t(size), &w, &h) && Sprite_ImageTooLarge(w, h)) return false;
  if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) {
    uint8_t* px = ReadJPEG(data, size_t(size), &w, &h, kSpriteImageLimits);
    if (!px) return false;
    const bool ok = LoadFromPixels(px, w, h, frames, precise, removeBackground, smoothEdges, xo, yo, stripFlag);
    Image_Free(px);
    return ok;
  }
  if (StartsWith(data, size, "GIF8", 4)) {
    uint8_t* px = ReadGIF(data, size_t(size), &w, &h, false, kSpriteImageLimits);
    if (!px) return false;
    const bool ok = LoadFromPixels(px, w, h, frames, precise, removeBackground, smoothEdges, xo, yo, stripFlag);
    Image_Free(px);
    return ok;
  }
  if (StartsWith(data, size, "\x89PNG", 4)) {
    uint8_t* px = ReadPNG(data, size_t(size), &w, &h, false, kSpriteImageLimits);
    if (!px) return false;
    const bool ok = LoadFromPixels(px, w, h, frames, precise, removeBackground, smoothEdges, xo, yo, stripFlag);
    ReadPNG_Free(px);
    return ok;
  }
  if (StartsWith(data, size, "\x13\xAB\xA1\x5C", 4)) {
    if (uint32_t(size) < kRawHeader) return false;
    const uint32_t bw = Read24(data + 7), bh = Read24(data + 10);
    if (bw == 0 || bh == 0 || bw > uint32_t(kImageMaxSide) || bh > uint32_t(kImageMaxSide) ||
        uint64_t(size) - kRawHeader < uint64_t(bw) * bh * 4 || Sprite_ImageTooLarge(bw, bh))
      return false;
    const KeepIdentity keep(this);
    Free();
    keep.Restore();
    auto* bitmap = new CBitmap32(int32_t(bw), int32_t(bh), 0);
    if (!bitmap->IsValid()) {
      delete bitmap;
      return false;
    }
    std::memcpy(bitmap->Pixels(), data + kRawHeader, size_t(bw) * bh * 4);
    bitmaps.push_back(bitmap);
    frameCount = 1;
    width = int32_t(bw);
    height = int32_t(bh);
    collisionKind = precise ? COLLISION_PRECISE : COLLISION_BOX;
    xOrigin = xo;
    yOrigin = yo;
    bboxMode = BBOX_AUTOMATIC;
    preload = true;
    CreateTexturesFromBitmaps();
    CreateEntriesFromBitmaps();
    UpdateBBox();
    BuildMasksFromBitmaps();
    return true;
  }
  return false;
}

bool CSprite::LoadFromPixels(const uint8_t* rgba, int32_t w, int32_t h, int32_t frames, bool precise,
                             bool removeBackground, bool smoothEdges, int32_t xo, int32_t yo, bool stripFlag) {
  if (Sprite_ImageTooLarge(w, h)) return false;
  const bool inBounds = rgba && w > 0 && h > 0 && int64_t(w) * h <= int64_t(kImageMaxSide) * kImageMaxSide;
  // A strip narrower than its frame count is cut into empty 0-pixel frames, one bitmap, texture and
  // entry each; a count from a script may be in the billions. More frames than any image can have
  // columns is refused: the sprite is left as it was and the load fails.
  if (inBounds && frames > kImageMaxSide) {
    KZ_DEBUG_PRINTF("Sprite image %d pixels wide cannot be cut into %d frames\n", w, frames);
    return false;
  }
  const bool direct = stripFlag && inBounds && w / std::max(frames, 1) > 0;
  if (direct) {
    // Texels kept as they are: each frame is packed straight from the decoded pixels, without the
    // intermediate copies of the general path (a large image would be copied five times there).
    LoadFramesDirect(rgba, w, h, std::max(frames, 1), removeBackground, smoothEdges);
  } else {
    // Bitmaps hold their texels as blue, green, red, alpha: the decoders' red and blue change places.
    std::vector<uint8_t> bgra;
    if (inBounds) {
      bgra.assign(rgba, rgba + size_t(w) * size_t(h) * 4);
      for (size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
    }
    BitmapLoader loader(bgra.empty() ? nullptr : bgra.data(), w, h);
    LoadStrip(&loader, removeBackground, smoothEdges, frames, stripFlag);
  }
  bboxMode = BBOX_AUTOMATIC;
  preload = true;
  collisionKind = precise ? COLLISION_PRECISE : COLLISION_BOX;
  xOrigin = xo;
  yOrigin = yo;
  if (direct && frames <= 1 && bitmaps.size() == 1 && bitmaps[0] && bitmaps[0]->IsValid()) {
    // One frame of the whole image: its texture comes from the decoded pixels as they are.
    FreeTextures();
    const int32_t t = Texture_CreateFromMemory(w, h, rgba, uint32_t(size_t(w) * size_t(h) * 4), 6);  // rgba8
    if (t >= 0) Texture_Preload(t);
    textures.assign(1, t);
  } else {
    CreateTexturesFromBitmaps();
  }
  CreateEntriesFromBitmaps();
  UpdateBBox();
  BuildMasksFromBitmaps();
  return true;
}

void CSprite::LoadFramesDirect(const uint8_t* rgba, int32_t w, int32_t h, int32_t frames, bool removeBackground,
                               bool smoothEdges) {
  const KeepIdentity keep(this);
  Free();
  keep.Restore();
  transparent = removeBackground;
  smooth = smoothEdges;
  width = w / frames;
  height = h;
  for (int32_t i = 0; i < frames; ++i) {
    auto* b = new CBitmap32(width, height, 0);
    uint32_t* out = b->IsValid() ? b->Pixels() : nullptr;
    for (int32_t y = 0; out && y < height; ++y) {
      const uint8_t* p = rgba + (size_t(y) * size_t(w) + size_t(i) * size_t(width)) * 4;
      uint32_t* o = out + size_t(y) * size_t(width);
      for (int32_t x = 0; x < width; ++x, p += 4)
        o[x] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
    }
    bitmaps.push_back(b);
  }
  frameCount = frames;
}

void CSprite::LoadStrip(const IBitmapLoader* loader, bool removeBackground, bool smoothEdges, int32_t frames,
                        bool stripFlag) {
  TBitmap* image = loader && loader->GetFrameCount() > 0 ? loader->CreateBitmap(0) : nullptr;
  const KeepIdentity keep(this);
  Free();
  keep.Restore();
  transparent = removeBackground;
  smooth = smoothEdges;
  if (!image) {
    KZ_DEBUG_PRINTF("CSprite::LoadStrip :: Unable to load sprite data\n");
    return;
  }
  if (frames <= 0) frames = 1;
  width = image->GetWidth() / frames;
  height = image->GetHeight();
  // Set: the texels as they are; clear: background removal and smoothing as asked.
  const CBitmap32 strip(image, stripFlag ? false : removeBackground, stripFlag ? false : smoothEdges, stripFlag);
  for (int32_t i = 0; i < frames; ++i) bitmaps.push_back(new CBitmap32(strip, i * width, 0, width, height));
  frameCount = frames;
  delete image;
}

bool CSprite::LoadAsync(const char* fileName, int32_t frames, int32_t xo, int32_t yo, bool prefetch, bool fromBundle) {
  if (!fileName) return false;
  // A skeleton (".json", any case): its texts and page images load through the request's page states.
  const size_t nameLength = std::strlen(fileName);
  if (nameLength > 4 && strcasecmp(fileName + nameLength - 5, ".json") == 0)
    return SkeletonAsync_Start(this, fileName, frames, xo, yo, prefetch, fromBundle);
  auto* request = new SpriteLoadRequest(fileName, index, frames, xo, yo, prefetch);
  const int32_t id = request->id;
  TextureLoadManager_Get().UpdateSpriteRequest(request, true);
  // From here the request belongs to the manager; only its id is handed on.
  void* cookie = reinterpret_cast<void*>(intptr_t(id));
  if (fromBundle) {
    if (!File_LoadAsync(fileName, FileRead, cookie)) {
      int32_t size = 0;
      uint8_t* bytes = File_LoadFromBundle(fileName, &size);
      Sprite_OnFileRead(bytes, size, id);
    }
  } else {
    int32_t size = 0;
    uint8_t* bytes = File_LoadFromSaveArea(fileName, &size);
    Sprite_OnFileRead(bytes, size, id);
  }
  return true;
}

bool CSprite::FinishAsyncLoad(SpriteLoadRequest* r) {
  if (r && r->loader) return SkeletonAsync_Finish(this, r);
  if (!r || r->fileSize <= 0 || !r->fileData) return false;
  const KeepIdentity keep(this);
  Free();
  keep.Restore();
  transparent = false;
  smooth = false;
  const int32_t n = r->imageCount > 0 ? r->imageCount : 1;
  frameCount = n;
  width = r->width / n;
  height = r->height;
  bboxMode = BBOX_AUTOMATIC;
  preload = true;
  collisionKind = COLLISION_BOX;
  xOrigin = r->xOrigin;
  yOrigin = r->yOrigin;
  // The texture takes over the encoded file (a malloc'd block, as the makers want).
  const int32_t texture = Texture_CreateFromFileData(r->fileData, uint32_t(r->fileSize));
  if (texture < 0) {
    frameCount = 0;
    return false;
  }
  r->fileData = nullptr;
  r->fileSize = 0;
  textures.assign(1, texture);
  if (r->pixels) {
    if (GPUTexture* t = Texture_GetGPUTexture(texture)) Graphics_SetupTextureWithPixels(t, r->pixels, r->width, r->height);
    Image_Free(r->pixels);
    r->pixels = nullptr;
  }
  entries = r->entries;
  r->entries.clear();
  for (TexturePageEntry* e : entries)
    if (e) e->page = uint16_t(texture);
  ownsEntries = true;
  ownedEntryCount = int32_t(entries.size());
  ComputeCullRadius();
  bboxLeft = float(r->boxLeft);
  bboxTop = float(r->boxTop);
  bboxRight = float(r->boxRight);
  bboxBottom = float(r->boxBottom);
  Instance_RefreshBBoxesForSprite(index);
  return true;
}
