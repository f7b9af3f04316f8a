// The texture-group module's part of the texture-load manager: the file, decode and creation
// states (1-6) of texture requests, the group request states, loading and unloading groups,
// cancelling, and the completions that workers call.
//
// A queued request whose file or pixels a worker is fetching sits in state 2 or 4 until the worker
// calls back; only the callback moves it on (with an atomic store after the data), so the request
// is never deleted while a worker may still look for it. Cancelling marks a request; the state that
// sees the mark frees what the request holds and ends it as successful (state 9).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/system/FileSystem.h"
#include "runner/file/FileResolve.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/ImageDecode.h"
#include "runner/graphics/ImageFormats.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Timing.h"
#include "runner/run/RunModules.h"

namespace {

constexpr uint32_t kRawBlockMagic = 0x5CA1AB13u;

void StoreState(TextureLoadRequest* r, int32_t state) {
  std::atomic_ref<int32_t>(r->state).store(state, std::memory_order_release);
}

bool LoadOwns(const TextureRecord* r) { return r && r->texture && !r->borrowed; }

// The whole file as a malloc'd block (textures take their source over and release it with free()).
uint8_t* ReadWholeMalloc(const std::string& path, uint32_t* size) {
  uint8_t* data = nullptr;
  size_t n = 0;
  if (path.empty() || !FileSystem_ReadWhole(path.c_str(), uint64_t(INT32_MAX) - 1, std::malloc, std::free, &data, &n))
    return nullptr;
  *size = uint32_t(n);
  return data;
}

void FreeHeld(TextureLoadRequest* r) {
  std::free(r->fileData);
  r->fileData = nullptr;
  r->fileSize = 0;
  std::free(r->pixels);
  r->pixels = nullptr;
  if (r->uploading) Graphics_FreeTexture(r->uploading);
  r->uploading = nullptr;
  r->uploadedRows = 0;
}

// Main-thread time a frame gives to uploading decoded pages (a 2048 x 2048 page is 16 MB; a
// software rasteriser copies it at a few GB/s), and the rows uploaded between checks of the clock.
constexpr int64_t kUploadBudgetMicros = 1000;
constexpr int32_t kUploadBand = 32;
uint32_t g_budgetSerial = ~0u;
int64_t g_budgetLeft = 0;

void* IdAsUser(int32_t id) { return reinterpret_cast<void*>(intptr_t(id)); }
int32_t UserAsId(void* user) { return int32_t(reinterpret_cast<intptr_t>(user)); }

void FileLoaded(uint8_t* bytes, int32_t length, void* user) {
  // The reader's block comes from the memory manager; textures want a malloc'd one.
  uint8_t* copy = nullptr;
  if (bytes && length > 0) {
    copy = static_cast<uint8_t*>(std::malloc(size_t(length) + 1));
    if (copy) {
      std::memcpy(copy, bytes, size_t(length));
      copy[length] = 0;
    }
  }
  if (bytes) MemoryManager_Free(bytes);
  TextureLoadManager_Get().OnFileLoaded(copy, copy ? uint32_t(length) : 0, UserAsId(user));
}

void ImageDecoded(uint8_t* pixels, int w, int h, void* user) {
  TextureLoadManager_Get().OnImageDecoded(pixels, w, h, UserAsId(user));
}

void QoiDecoded(uint8_t* pixels, int w, int h, void* user, bool) { ImageDecoded(pixels, w, h, user); }

// The record already owns its texture (made meanwhile by another request): what this one holds is
// not needed.
int32_t AlreadyLoaded(TextureLoadRequest* r) {
  FreeHeld(r);
  return r->alsoFetch ? TEXREQ_FETCH : TEXREQ_DONE;
}

// State 1 for a record without a texture of its own: the file name, then the file from the save
// area, else the bundle (read by a worker when queued).
void FindFile(TextureLoadManager* m, TextureLoadRequest* r, bool queue) {
  (void)m;
  char name[260];
  if (!TextureGroup_FileName(r->record, name, sizeof name)) {
    r->record->loadError = -1;
    r->state = TEXREQ_NO_FILE;
    return;
  }
  std::free(r->fileName);
  r->fileName = strdup(name);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (File_ExistsInSaveArea(name)) {
    data = ReadWholeMalloc(File_ResolveForWrite(name), &size);
  } else if (queue) {
    r->state = TEXREQ_READING;
    if (!File_LoadAsync(name, FileLoaded, IdAsUser(r->id))) {
      r->record->loadError = -1;
      r->state = TEXREQ_NO_FILE;
    }
    return;
  } else {
    data = ReadWholeMalloc(File_ResolveForRead(name), &size);
  }
  if (!data || !size) {
    std::free(data);
    r->record->loadError = -1;
    r->state = TEXREQ_NO_FILE;
    return;
  }
  r->fileData = data;
  r->fileSize = size;
  r->state = (queue && r->alsoFetch) ? TEXREQ_DECODE : TEXREQ_CREATE;
}

// State 3: a decode job by the file's first bytes.
void StartDecode(TextureLoadRequest* r) {
  const uint8_t* d = r->fileData;
  const uint32_t n = r->fileSize;
  auto starts = [d, n](const char* sig, uint32_t len) { return n >= len && std::memcmp(d, sig, len) == 0; };
  int32_t kind = -1;
  if (starts("\x89PNG", 4)) kind = 1;
  else if (starts("fioq", 4) || starts("2zoq", 4)) kind = 2;
  else if (starts("GIF8", 4)) kind = 3;
  else if (starts("\xFF\xD8\xFF", 3)) kind = 4;
  else if (n >= 4 && (uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24) == kRawBlockMagic)
    kind = 5;
  r->decoderKind = kind;
  if (kind < 1 || kind > 4) {
    r->state = TEXREQ_CREATE;
    return;
  }
  // The state is set before the job starts: the job may finish before the call returns.
  StoreState(r, TEXREQ_DECODING);
  bool queued = false;
  void* user = IdAsUser(r->id);
  switch (kind) {
    case 1: queued = PNG_DecodeAsync(d, n, ImageDecoded, user, -1, true); break;
    case 2: queued = QOI_DecodeAsync(d, n, QoiDecoded, user, -1, true); break;
    case 3: queued = ReadGIFAsync(d, n, ImageDecoded, user, -1, 0); break;
    default: queued = ReadJPEGAsync(d, n, ImageDecoded, user, -1, 0); break;
  }
  if (!queued) StoreState(r, TEXREQ_CREATE);
}

// The GPU texture from the file (it takes the file over); null (load error -1, state 12) for a file
// of no known image kind.
GPUTexture* TextureFromFile(TextureLoadRequest* r) {
  if (Texture_GetDebugLevel() > 0)
    Graphics_DebugPrintf("Loaded texture - %s - %d(%08x)\n", r->fileName ? r->fileName : "", int32_t(r->fileSize),
                         r->fileSize);
  GPUTextureInfo info;
  GPUTexture* t = Graphics_CreateTextureFromFileData(r->fileData, r->fileSize, &info, false);
  if (!t) {
    FreeHeld(r);
    r->record->loadError = -1;
    r->state = TEXREQ_NO_FILE;
    return nullptr;
  }
  r->fileData = nullptr;  // the texture's source now
  r->fileSize = 0;
  t->owningIndex = r->textureIndex;
  return t;
}

// The record takes its texture, sized from the image.
void Attach(TextureRecord* rec, GPUTexture* t) {
  rec->texture = t;
  rec->borrowed = 0;
  rec->loadError = 0;
  const int w = std::max(1, std::min(t->width, 32767)), h = std::max(1, std::min(t->height, 32767));
  rec->width = rec->heldWidth = int16_t(w);
  rec->height = rec->heldHeight = int16_t(h);
  rec->texelWidth = 1.0f / float(w);
  rec->texelHeight = 1.0f / float(h);
}

// State 5: the texture from the file; its texels are decoded when its device texture is made.
void Create(TextureLoadRequest* r) {
  GPUTexture* t = TextureFromFile(r);
  if (!t) return;
  Attach(r->record, t);
  r->state = r->alsoFetch ? TEXREQ_FETCH : TEXREQ_DONE;
}

// State 6: the texture from the file and its device texture from the decoded pixels. A queued
// request uploads its rows within the frame's budget, over as many frames as it takes (the record
// gets the texture once every row is in); a page that wants mip levels, or a synchronous request,
// is made whole.
void CreateWithPixels(TextureLoadManager* m, TextureLoadRequest* r, bool queue) {
  const int mipMode = int(g_RenderStateManager.GetSamplerState(0, SS_MIPENABLE));
  // A frame whose budget is spent starts no page and uploads no rows: the next frame goes on.
  if (queue) {
    if (g_budgetSerial != m->updateSerial) {
      g_budgetSerial = m->updateSerial;
      g_budgetLeft = kUploadBudgetMicros;
    } else if (g_budgetLeft <= 0) {
      return;
    }
  }
  const int64_t start = Timing_GetMicroseconds();
  if (!r->uploading) {
    GPUTexture* t = TextureFromFile(r);
    if (!t) return;
    const bool wantsMips = mipMode == 1 || (mipMode == 2 && (t->flags & GPUTEX_WANTS_MIPS));
    if (!queue || !r->pixels || wantsMips || !Graphics_BeginTextureUpload(t, r->decodedWidth, r->decodedHeight)) {
      Attach(r->record, t);
      if (r->pixels) Graphics_SetupTextureWithPixels(t, r->pixels, r->decodedWidth, r->decodedHeight);
      std::free(r->pixels);
      r->pixels = nullptr;
      r->state = TEXREQ_DONE;
      g_budgetLeft -= Timing_GetMicroseconds() - start;
      return;
    }
    r->uploading = t;
    r->uploadedRows = 0;
  }
  const size_t pitch = size_t(r->decodedWidth) * 4;
  while (r->uploadedRows < r->decodedHeight) {
    Graphics_UploadTextureRows(r->uploading, r->pixels + size_t(r->uploadedRows) * pitch, r->uploadedRows, kUploadBand);
    r->uploadedRows += kUploadBand;
    if (Timing_GetMicroseconds() - start >= g_budgetLeft) break;
  }
  g_budgetLeft -= Timing_GetMicroseconds() - start;
  if (r->uploadedRows < r->decodedHeight) return;
  GPUTexture* t = r->uploading;
  r->uploading = nullptr;
  Graphics_EndTextureUpload(t);
  Attach(r->record, t);
  std::free(r->pixels);
  r->pixels = nullptr;
  r->state = TEXREQ_DONE;
}

// Texture request states 1 (a record without a texture of its own) to 6.
bool TextureStep(TextureLoadManager* m, TextureLoadRequest* r, bool queue) {
  TextureRecord* rec = r->record;
  const int32_t state = std::atomic_ref<int32_t>(r->state).load(std::memory_order_acquire);
  switch (state) {
    case TEXREQ_FIND:
      FindFile(m, r, queue);
      return true;
    case TEXREQ_READING:
    case TEXREQ_DECODING:
      return false;  // a worker moves it on
    case TEXREQ_DECODE:
    case TEXREQ_CREATE:
    case TEXREQ_CREATE_PIXELS:
      if (r->cancelled) {
        FreeHeld(r);
        r->state = TEXREQ_CANCELLED;
      } else if (!rec) {
        FreeHeld(r);
        r->state = TEXREQ_NO_RECORD;
      } else if (LoadOwns(rec)) {
        r->state = AlreadyLoaded(r);
        if (state == TEXREQ_CREATE_PIXELS) r->state = TEXREQ_DONE;
      } else if (r->uploading) {
        CreateWithPixels(m, r, queue);
      } else if (!r->fileData) {
        FreeHeld(r);
        rec->loadError = -1;
        r->state = TEXREQ_NO_FILE;
      } else if (state == TEXREQ_DECODE) {
        StartDecode(r);
      } else if (state == TEXREQ_CREATE_PIXELS) {
        CreateWithPixels(m, r, queue);
      } else {
        Create(r);
      }
      return true;
    default:
      return true;
  }
}

// Whether a queued texture request for one of the group's pages is still under way.
bool GroupHasPendingTextures(TextureLoadManager* m, const TextureGroup* g) {
  bool pending = false;
  m->Lock();
  for (TextureLoadRequest* r = m->textureRequests.first; r && !pending; r = r->next)
    for (int32_t k = 0; k < g->textureCount && !pending; ++k) pending = r->textureIndex == g->textures[k];
  m->Unlock();
  return pending;
}

// Group request states; true once the request has ended (result in *result).
bool GroupStep(TextureLoadManager* m, GroupLoadRequest* r, bool queue, bool* result) {
  TextureGroup* g = TextureGroup_Get(r->group);
  switch (r->state) {
    case 0: {
      if (!g) {
        r->state = 5;
        return false;
      }
      const int32_t used = Texture_GetUsedCount();
      for (int32_t k = 0; k < g->textureCount; ++k) {
        const int32_t index = g->textures[k];
        if (index < 0 || index >= used) continue;
        auto* t = new TextureLoadRequest;
        t->id = m->NextTextureRequestId();
        t->textureIndex = index;
        t->alsoFetch = r->alsoFetch;
        m->UpdateTextureRequest(t, queue);
        if (!queue) {
          std::free(t->fileName);
          delete t;
        }
      }
      r->state = 1;
      return false;
    }
    case 1:
      if (r->cancelled) {
        r->state = 3;
      } else if (!g) {
        r->state = 5;
      } else {
        TextureGroup_UpdateStatus(r->group);
        if (g->loadError) {
          r->state = 6;
        } else if (g->loaded && (!r->alsoFetch || g->fetched)) {
          r->state = 2;
        } else if (!queue || !GroupHasPendingTextures(m, g)) {
          // Nothing more can happen: a listed index that is not a texture, or a page that was made
          // but not fetched. A synchronous load would wait forever; the request fails instead.
          r->state = 6;
        }
      }
      return false;
    case 2:
    case 3:
      r->state = 4;
      *result = true;
      return true;
    case 5:
    case 6:
      r->state = 4;
      *result = false;
      return true;
    default:
      return true;
  }
}

void MarkNotLoaded(int32_t group) {
  if (TextureGroup* g = TextureGroup_Get(group)) g->loaded = g->fetched = 0;
}

bool IsDynamic(int32_t group) {
  const TextureGroup* g = TextureGroup_Get(group);
  return g && g->type == 1;
}

bool IsLoaded(int32_t group) {
  const TextureGroup* g = TextureGroup_Get(group);
  return g && g->loaded;
}

const char* NameOfTexture(int32_t texture) {
  const TextureGroup* g = TextureGroup_FindByTexture(texture);
  return g ? g->name : nullptr;
}

void MapTextures() {
  TextureGroup_MapTextures();
  TextureGroup_AssignTextures();
}

}  // namespace

void TextureGroup_InstallInto(TextureLoadManager& manager) {
  TextureLoadManager::FileSteps steps;
  steps.textureStep = TextureStep;
  steps.groupStep = GroupStep;
  manager.SetFileSteps(steps);
  TextureGroupHooks hooks;
  hooks.isDynamic = IsDynamic;
  hooks.isLoaded = IsLoaded;
  hooks.markNotLoaded = MarkNotLoaded;
  hooks.updateStatus = TextureGroup_UpdateStatus;
  hooks.nameOfTexture = NameOfTexture;
  hooks.mapTextures = MapTextures;
  Texture_SetGroupHooks(hooks);
}

void TextureGroup_Install() { TextureLoadManager_Get(); }

void TextureGroup_InstallModule() {
  TextureGroup_Install();
  Run_ModuleHooks().textureGroupsRelease = TextureGroup_ReleaseAll;
  Run_ModuleHooks().textureGroupsFree = TextureGroup_FreeAll;
}

// ---- the manager's group operations ----

bool TextureLoadManager::LoadGroup(int32_t group, bool alsoFetch, bool queue) {
  TextureGroup* g = TextureGroup_Get(group);
  if (!g) {
    Graphics_DebugPrintf("TextureLoadManager::LoadGroup(): Texture group with index %d not found\n", group);
    return false;
  }
  if (g->type == 0) {
    Graphics_DebugPrintf(
        "TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with texturegroup_load() - \"%s\" is of "
        "type Default\n",
        g->name ? g->name : "");
    return true;
  }
  if (g->loaded && (!alsoFetch || g->fetched)) return true;
  if (FindGroupRequest(group, alsoFetch ? 1 : 0) >= 0) return false;
  auto* r = new GroupLoadRequest;
  r->id = NextGroupRequestId();
  r->group = group;
  r->alsoFetch = alsoFetch ? 1 : 0;
  const bool result = UpdateGroupRequest(r, queue);
  if (queue) return result;
  delete r;
  return g->loaded && (!alsoFetch || g->fetched);
}

bool TextureLoadManager::UnloadGroup(int32_t group) {
  TextureGroup* g = TextureGroup_Get(group);
  if (!g) {
    Graphics_DebugPrintf("TextureLoadManager::UnloadGroup(): Texture group with index %d not found\n", group);
    return false;
  }
  if (g->type == 0) {
    Graphics_DebugPrintf("TextureLoadManager::UnloadGroup(): Texture group %s is in WAD and can't be unloaded\n",
                         g->name ? g->name : "");
    return false;
  }
  CancelGroupRequests(group, true);
  VertexBuilder_Flush();
  for (int32_t k = 0; k < g->textureCount; ++k)
    if (const TextureRecord* rec = Texture_GetRecord(g->textures[k]))
      Texture_Free(Texture_IndexOfTXTREntry(rec->dataIndex));
  TextureGroup_UpdateStatus(group);
  return true;
}

TextureLoadRequest* TextureLoadManager::FindTextureRequest(int32_t id) {
  Lock();
  TextureLoadRequest* found = nullptr;
  for (TextureLoadRequest* r = textureRequests.first; r && !found; r = r->next)
    if (r->id == id) found = r;
  Unlock();
  return found;
}

void TextureLoadManager::CancelTextureRequests(int32_t textureIndex, bool alsoGroup) {
  const TextureRecord* rec = Texture_GetRecord(textureIndex);
  Lock();
  for (TextureLoadRequest* r = textureRequests.first; r; r = r->next)
    if (r->textureIndex == textureIndex) r->cancelled = 1;
  if (alsoGroup && rec && rec->group >= 0)
    for (GroupLoadRequest* g = groupRequests.first; g; g = g->next)
      if (g->group == rec->group) g->cancelled = 1;
  Unlock();
}

void TextureLoadManager::CancelGroupRequests(int32_t group, bool alsoTextures) {
  const TextureGroup* tg = TextureGroup_Get(group);
  Lock();
  for (GroupLoadRequest* g = groupRequests.first; g; g = g->next)
    if (g->group == group) g->cancelled = 1;
  if (alsoTextures && tg)
    for (TextureLoadRequest* r = textureRequests.first; r; r = r->next)
      for (int32_t k = 0; k < tg->textureCount; ++k)
        if (r->textureIndex == tg->textures[k]) r->cancelled = 1;
  Unlock();
}

namespace {
// A completion for a request cleared meanwhile: the orphan and everything it holds are freed.
bool FreeOrphan(TextureLoadManager* m, int32_t id) {
  for (TextureLoadRequest* q = m->orphanRequests.first; q; q = q->next)
    if (q->id == id) {
      m->orphanRequests.Remove(q);
      std::free(q->fileName);
      std::free(q->fileData);
      std::free(q->pixels);
      delete q;
      return true;
    }
  return false;
}
}  // namespace

void TextureLoadManager::OnFileLoaded(uint8_t* data, uint32_t size, int32_t id) {
  Lock();
  FreeOrphan(this, id);
  TextureLoadRequest* r = nullptr;
  for (TextureLoadRequest* q = textureRequests.first; q && !r; q = q->next)
    if (q->id == id && std::atomic_ref<int32_t>(q->state).load(std::memory_order_relaxed) == TEXREQ_READING) r = q;
  if (!r) {
    Unlock();
    std::free(data);
    return;
  }
  if (data && size > 0) {
    r->fileData = data;
    r->fileSize = size;
    StoreState(r, r->alsoFetch ? TEXREQ_DECODE : TEXREQ_CREATE);
  } else {
    // Without data the creation state records the load error (on the main thread) and ends it.
    std::free(data);
    StoreState(r, TEXREQ_CREATE);
  }
  Unlock();
}

void TextureLoadManager::OnImageDecoded(uint8_t* pixels, int32_t width, int32_t height, int32_t id) {
  Lock();
  FreeOrphan(this, id);
  TextureLoadRequest* r = nullptr;
  for (TextureLoadRequest* q = textureRequests.first; q && !r; q = q->next)
    if (q->id == id && std::atomic_ref<int32_t>(q->state).load(std::memory_order_relaxed) == TEXREQ_DECODING) r = q;
  if (!r) {
    Unlock();
    std::free(pixels);
    return;
  }
  if (pixels && width > 0 && height > 0) {
    r->pixels = pixels;
    r->decodedWidth = width;
    r->decodedHeight = height;
    StoreState(r, TEXREQ_CREATE_PIXELS);
  } else {
    std::free(pixels);
    StoreState(r, TEXREQ_NO_PIXELS);
  }
  Unlock();
}
