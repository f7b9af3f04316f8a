// Sprites added while the game runs from image files, data URIs and downloads: sprite_add,
// sprite_add_ext (a background load reported by the image-loaded event 60), sprite_replace, the
// extension entry, the download completions, and the file-read and decode completions of
// background loads.
//
// The completions of background loads run on worker threads: they find their request by id under
// the texture-load manager's lock and touch only the request, never the sprite table; the sprite is
// built on the main thread by the manager (state 6).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "runner/ds/DS.h"
#include "runner/file/FileResolve.h"
#include "runner/graphics/ImageDecode.h"
#include "runner/graphics/ImageFormats.h"
#include "runner/graphics/SpriteLoadRequest.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/instance/Instance.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/instance/VariableAccess.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/Console.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteTableInternal.h"
#include "runner/sprite/Sprite_Main.h"

namespace {

constexpr int32_t kImageLoadedEvent = 60;
constexpr size_t kMaxPath = 1024;

SpriteHttpGet g_httpGet = nullptr;

bool IsUrl(const char* name) { return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0; }

bool HasExtension(const char* path, const char* ext) {
  const size_t n = std::strlen(path), e = std::strlen(ext);
  return n >= e && strcasecmp(path + n - e, ext) == 0;
}

int32_t ResultMap(const char* fileName, int32_t id, int32_t httpStatus, int32_t status) {
  const DSMapPair pairs[] = {{"filename", 0, fileName ? fileName : ""},
                             {"id", double(id), nullptr},
                             {"http_status", double(httpStatus), nullptr},
                             {"status", double(status), nullptr}};
  return DS_MapCreateFromPairs(4, pairs);
}

void PostResult(const char* fileName, int32_t id, int32_t httpStatus, int32_t status) {
  Async_PostMapEvent(ResultMap(fileName, id, httpStatus, status), kImageLoadedEvent);
}

// The name resolved in the save area, else in the bundle; false when it is in neither.
bool ResolveExisting(const char* name, std::string* path, bool* fromBundle) {
  char buffer[kMaxPath];
  if (File_ExistsInSaveArea(name)) {
    File_ResolveSavePath(buffer, sizeof buffer, name);
    *fromBundle = false;
  } else if (File_ExistsInBundle(name)) {
    File_ResolveBundlePath(buffer, sizeof buffer, name);
    *fromBundle = true;
  } else {
    return false;
  }
  *path = buffer;
  return !path->empty();
}

// Starts a download through the installed HTTP client; without one (or when it refuses) the
// completion runs at once as for a download that got no bytes, and its event is posted.
void Download(const char* url, SpriteHttpProcess process, void* user) {
  if (g_httpGet && g_httpGet(url, process, Sprite_FreeAddRequest, user)) return;
  KZ_DEBUG_PRINTF("sprite download of %s not started: no HTTP client in this runner\n", url);
  SpriteHttpResult none;
  none.url = url;
  int32_t map = -1;
  const int32_t event = process(none, user, &map);
  if (event >= 0 && map >= 0) Async_PostMapEvent(map, event);
  else if (map >= 0) DS_MapDestroy(map);
  Sprite_FreeAddRequest(user);
}

int32_t PlaceholderOnFailure(const SpriteHttpResult& r, void* user, int32_t* outMap) {
  auto* request = static_cast<SpriteAddRequest*>(user);
  const int32_t event = Sprite_OnHttpImage(r, request, outMap);
  if (r.httpStatus != 200 && request) Sprite_SetPlaceholderImage(request->index);
  return event;
}

int32_t AddProcess(const SpriteHttpResult& r, void* user, int32_t* outMap) {
  return Sprite_OnHttpImage(r, static_cast<SpriteAddRequest*>(user), outMap);
}

// The record of a sprite_add_ext download: its request id.
struct ExtDownload {
  int32_t requestId;
};

int32_t ExtProcess(const SpriteHttpResult& r, void* user, int32_t* outMap) {
  return Sprite_OnHttpImageExt(r, user ? static_cast<ExtDownload*>(user)->requestId : -1, outMap);
}

void ExtCleanup(void* user) { delete static_cast<ExtDownload*>(user); }

// Decode completions (workers).
void Decoded(uint8_t* pixels, int width, int height, void* user) {
  Sprite_OnImageDecoded(pixels, width, height, int32_t(reinterpret_cast<intptr_t>(user)));
}
void DecodedQoi(uint8_t* pixels, int width, int height, void* user, bool) { Decoded(pixels, width, height, user); }

// The manager's steps that need the sprite module.
bool FinishRequest(SpriteLoadRequest* r) {
  CSprite* s = Sprite_GetByIndex(r->spriteIndex);
  return s && s->FinishAsyncLoad(r);
}
void PostRequestEvent(const SpriteLoadRequest* r, int32_t status) {
  PostResult(r->fileName, r->spriteIndex, r->httpStatus, status);
}

struct AddHookInstaller {
  AddHookInstaller() {
    SpriteRequestHooks h;
    h.spriteExists = Sprite_Exists;
    h.finish = FinishRequest;
    h.postEvent = PostRequestEvent;
    SpriteLoadRequest_SetHooks(h);
  }
} g_addHookInstaller;

}  // namespace

void Sprite_SetHttpGet(SpriteHttpGet get) { g_httpGet = get; }

void Sprite_FreeAddRequest(void* record) { delete static_cast<SpriteAddRequest*>(record); }

// ---- sprite_add ----

int32_t Sprite_Add(const char* name, int32_t count, bool flagA, bool removeBackground, bool smooth, bool flagB,
                   int32_t xo, int32_t yo, bool placeholderOnFailure) {
  if (!name) return -1;
  const int32_t index = SpriteTable_AppendSlot();
  if (IsUrl(name)) {
    auto* request = new SpriteAddRequest{index, count, xo, yo,
                                         int32_t(flagA) | int32_t(removeBackground) << 1 | int32_t(smooth) << 2 |
                                             int32_t(flagB) << 3};
    SpriteTable_EnterName(index);
    Download(name, placeholderOnFailure ? PlaceholderOnFailure : AddProcess, request);
    return index;
  }
  std::string path = name;
  bool fromBundle = false;
  if (std::strncmp(name, "data:", 5) != 0 && !ResolveExisting(name, &path, &fromBundle)) {
    SpriteTable_DropLastSlot();
    return -1;
  }
  // Vector sprite files (".kzs") are read by the same loader.
  const bool ok = Sprite_GetByIndex(index)->LoadFromFile(path.c_str(), count, flagA, removeBackground, smooth, xo, yo,
                                                         !removeBackground);
  if (!ok) {
    SpriteTable_DropLastSlot();
    return -1;
  }
  SpriteTable_EnterName(index);
  return index;
}

// ---- sprite_add_ext ----

int32_t Sprite_AddExt(const char* name, int32_t count, int32_t xo, int32_t yo, bool prefetch) {
  if (!name) return -1;
  const int32_t index = SpriteTable_AppendSlot();
  if (count == 0) count = 1;
  if (IsUrl(name)) {
    auto* request = new SpriteLoadRequest(name, index, count, xo, yo, prefetch);
    const int32_t id = request->id;
    TextureLoadManager_Get().UpdateSpriteRequest(request, true);
    SpriteTable_EnterName(index);
    auto* record = new ExtDownload{id};
    if (!g_httpGet || !g_httpGet(name, ExtProcess, ExtCleanup, record)) {
      KZ_DEBUG_PRINTF("sprite download of %s not started: no HTTP client in this runner\n", name);
      SpriteHttpResult none;
      none.url = name;
      int32_t map = -1;
      ExtProcess(none, record, &map);
      ExtCleanup(record);
    }
    return index;
  }
  const bool dataAddress = std::strncmp(name, "data:", 5) == 0;
  std::string path = name;
  bool fromBundle = false;
  if (!dataAddress && !ResolveExisting(name, &path, &fromBundle)) {
    SpriteTable_DropLastSlot();
    PostResult(name, -1, 0, -3);
    return -1;
  }
  bool ok;
  if (dataAddress || HasExtension(path.c_str(), ".kzs")) {
    // A data address (its image is already in memory) and a vector file (small) need no decode
    // jobs: they load at once and the image-loaded event reports them as for any other file.
    ok = Sprite_GetByIndex(index)->LoadFromFile(path.c_str(), count, false, false, false, xo, yo, true);
    if (ok) {
      SpriteTable_EnterName(index);
      PostResult(name, index, 200, 0);
      return index;
    }
  } else {
    ok = Sprite_GetByIndex(index)->LoadAsync(name, count, xo, yo, prefetch, fromBundle);
  }
  if (!ok) {
    SpriteTable_DropLastSlot();
    PostResult(name, -1, 0, -4);
    return -1;
  }
  SpriteTable_EnterName(index);
  return index;
}

// ---- sprite_replace ----

bool Sprite_Replace(int32_t index, const char* name, int32_t count, bool flagA, bool removeBackground, bool smooth,
                    bool flagB, int32_t xo, int32_t yo) {
  if (!name || index < 0 || index >= Sprite_Count()) return false;
  CSprite* s = SpriteTable_EnsureSprite(index);
  if (IsUrl(name)) {
    auto* request = new SpriteAddRequest{index, count, xo, yo,
                                         int32_t(flagA) | int32_t(removeBackground) << 1 | int32_t(smooth) << 2 |
                                             int32_t(flagB) << 3};
    Download(name, AddProcess, request);
    return false;
  }
  std::string path = name;
  bool fromBundle = false;
  if (std::strncmp(name, "data:", 5) != 0 && !ResolveExisting(name, &path, &fromBundle)) return false;
  const bool ok = s->LoadFromFile(path.c_str(), count, flagA, removeBackground, smooth, xo, yo, !removeBackground);
  s = SpriteTable_EnsureSprite(index);
  SpriteTable_EnterName(index);
  Instance_RefreshBBoxesForSprite(index);
  return ok;
}

// ---- extensions ----

SpriteAddRequest* Sprite_AddForExtension(int32_t* outIndex, int32_t xo, int32_t yo, int32_t count, int32_t bits) {
  const int32_t index = Sprite_AddEmpty();
  if (outIndex) *outIndex = index;
  return new SpriteAddRequest{index, count, xo, yo, bits};
}

// ---- download completions ----

int32_t Sprite_OnHttpImage(const SpriteHttpResult& r, SpriteAddRequest* request, int32_t* outMap) {
  const int32_t index = request ? request->index : -1;
  const bool bytes = r.data && r.size > 0;
  const int32_t map = ResultMap(r.url, index, r.httpStatus, bytes ? 0 : -1);
  if (outMap) *outMap = map;
  if (request && r.httpStatus == 200 && bytes && Sprite_Exists(index)) {
    CSprite* s = Sprite_GetByIndex(index);
    const int32_t b = request->bits;
    if (!s->LoadFromImageData(r.data, r.size, request->count, (b & 1) != 0, (b & 2) != 0, (b & 4) != 0,
                              request->xOrigin, request->yOrigin, (b & 2) == 0))
      KZ_ERROR_PRINTF("Failed to decode data in Sprite_Add %s\n", r.url ? r.url : "");
    SpriteTable_EnsureSprite(index);
    Instance_RefreshBBoxesForSprite(index);
  }
  return kImageLoadedEvent;
}

int32_t Sprite_OnHttpImageExt(const SpriteHttpResult& r, int32_t requestId, int32_t*) {
  TextureLoadManager& m = TextureLoadManager_Get();
  m.Lock();
  if (SpriteLoadRequest* q = m.FindSpriteRequest(requestId)) {
    q->httpStatus = r.httpStatus;
    if (r.httpStatus != 200 || !r.data || r.size <= 0 || !Sprite_Exists(q->spriteIndex)) {
      q->state = SPRREQ_FAIL_LOAD;
    } else {
      q->fileData = static_cast<uint8_t*>(std::malloc(size_t(r.size)));
      if (q->fileData) {
        std::memcpy(q->fileData, r.data, size_t(r.size));
        q->fileSize = r.size;
        q->StartDecode();
      } else {
        q->state = SPRREQ_FAIL_LOAD;
      }
    }
  }
  m.Unlock();
  return -1;
}

// ---- background load completions (any thread) ----

void Sprite_OnFileRead(uint8_t* bytes, int32_t size, int32_t id) {
  TextureLoadManager& m = TextureLoadManager_Get();
  m.Lock();
  SpriteLoadRequest* q = m.FindSpriteRequest(id);
  if (q) {
    if (bytes && size > 0) {
      q->fileData = static_cast<uint8_t*>(std::malloc(size_t(size)));
      if (q->fileData) {
        std::memcpy(q->fileData, bytes, size_t(size));
        q->fileSize = size;
        q->StartDecode();
      } else {
        q->state = SPRREQ_FAIL_LOAD;
      }
    } else {
      q->state = SPRREQ_FAIL_LOAD;
    }
  }
  m.Unlock();
  if (bytes) KZ_FREE(bytes);
}

void SpriteLoadRequest::StartDecode() {
  const uint8_t* d = fileData;
  const size_t n = size_t(fileSize);
  void* cookie = reinterpret_cast<void*>(intptr_t(id));
  auto starts = [d, n](const char* sig, size_t len) { return n >= len && std::memcmp(d, sig, len) == 0; };
  const char* format = nullptr;
  bool started = false;
  // An image too large for a sprite is refused from its header: its texels are never decoded.
  int w = 0, h = 0;
  if (Image_ReadSize(d, n, &w, &h) && Sprite_ImageTooLarge(w, h)) {
    state = SPRREQ_FAIL_DECODE;
    return;
  }
  decoding = 1;
  if (starts("GIF8", 4)) {
    format = "GIF";
    started = ReadGIFAsync(d, n, Decoded, cookie, -1, 0, kSpriteImageLimits);
  } else if (starts("\x89PNG", 4)) {
    format = "PNG";
    started = PNG_DecodeAsync(d, n, Decoded, cookie, -1, false, kSpriteImageLimits);
  } else if (starts("fioq", 4) || starts("2zoq", 4)) {
    format = "QIOF";
    started = QOI_DecodeAsync(d, n, DecodedQoi, cookie, -1, false, kSpriteImageLimits);
  } else if (starts("\xFF\xD8\xFF", 3)) {
    format = "JPEG";
    started = ReadJPEGAsync(d, n, Decoded, cookie, -1, 0, kSpriteImageLimits);
  }
  if (started) return;
  decoding = 0;
  if (format) KZ_DEBUG_PRINTF("sprite_add_ext() - couldn't decompress %s\n", format);
  state = SPRREQ_FAIL_DECODE;
}

// The strip's frames: each frame's entry is the box of its pixels with a non-zero alpha; a frame
// without any gets an empty entry (no source, the frame's size). An image narrower than its frame
// count cannot be cut and fails the request (nothing else could draw it).
void Sprite_OnImageDecoded(uint8_t* pixels, int32_t W, int32_t H, int32_t id) {
  TextureLoadManager& m = TextureLoadManager_Get();
  m.Lock();
  SpriteLoadRequest* q = m.FindSpriteRequest(id);
  const int32_t n = q && q->imageCount > 0 ? q->imageCount : 1;
  const bool keep = q && q->keepPixels;
  m.Unlock();
  if (!q) {
    if (pixels) Image_Free(pixels);
    return;
  }
  // While its decode is under way (`decoding` set) the request stays: its frames are cut outside the
  // lock, which the main thread's frame takes.
  const int32_t fw = W > 0 ? W / n : 0;
  const bool usable = pixels && H > 0 && fw > 0 && int64_t(W) * H <= int64_t(kSpriteMaxPixels);
  std::vector<TexturePageEntry*> entries;
  bool any = false;
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  for (int32_t i = 0; usable && i < n; ++i) {
    int32_t minX = INT32_MAX, maxX = -1, minY = INT32_MAX, maxY = -1;
    for (int32_t y = 0; y < H; ++y) {
      const uint8_t* row = pixels + (size_t(y) * size_t(W) + size_t(i) * size_t(fw)) * 4;
      for (int32_t x = 0; x < fw; ++x)
        if (row[size_t(x) * 4 + 3] != 0) {
          const int32_t px = i * fw + x;
          minX = std::min(minX, px);
          maxX = std::max(maxX, px);
          minY = std::min(minY, y);
          maxY = std::max(maxY, y);
        }
    }
    auto* e = new TexturePageEntry();
    std::memset(e, 0, sizeof *e);
    e->frameW = int16_t(fw);
    e->frameH = int16_t(H);
    e->page = 0xFFFF;
    if (maxX >= 0) {
      e->srcX = int16_t(minX);
      e->srcY = int16_t(minY);
      e->srcW = e->drawW = int16_t(maxX - minX + 1);
      e->srcH = e->drawH = int16_t(maxY - minY + 1);
      e->drawX = int16_t(minX - i * fw);
      e->drawY = int16_t(minY);
      const int32_t l = minX - i * fw, r = maxX - i * fw;
      left = any ? std::min(left, l) : l;
      right = any ? std::max(right, r) : r;
      top = any ? std::min(top, minY) : minY;
      bottom = any ? std::max(bottom, maxY) : maxY;
      any = true;
    } else {
      e->srcX = int16_t(i * fw);
    }
    entries.push_back(e);
  }
  if (pixels && (!usable || !keep)) {
    Image_Free(pixels);
    pixels = nullptr;
  }
  m.Lock();
  if (usable) {
    for (TexturePageEntry* e : q->entries) delete e;
    q->entries = std::move(entries);
    q->boxLeft = left;
    q->boxRight = right;
    q->boxTop = top;
    q->boxBottom = bottom;
    q->width = W;
    q->height = H;
    if (q->pixels) Image_Free(q->pixels);
    q->pixels = pixels;
    q->state = SPRREQ_BUILD;
  } else {
    q->state = SPRREQ_FAIL_DECODE;
  }
  q->decoding = 0;
  m.Unlock();
}

// ---- instances ----

void Instance_RefreshBBoxesForSprite(int32_t sprite) {
  CWithIterator it;
  it.Init(kTargetAll, nullptr, nullptr, true);
  for (KZObjectBase* o = it.Current(); o; it.Next(), o = it.Current()) {
    auto* inst = static_cast<CInstance*>(o);
    // An instance with a mask collides by the mask alone; without one, by its sprite.
    const bool uses = inst->mask_index >= 0 ? inst->mask_index == sprite : inst->sprite_index == sprite;
    if (!uses) continue;
    inst->instFlags |= kInstBBoxStale;
    inst->CollisionMarkDirty();
  }
}
