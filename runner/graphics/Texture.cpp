/*
 * Keeps the table that turns a texture index into a record and its GPU texture. The makers go
 * through Adopt, which takes a slot and ties record and texture to each other; TXTR_Load uses one
 * of them for each entry of the data file and then renumbers the page entries to match. Draws come
 * in through Texture_Resolve, which asks the load manager for missing pixels and meanwhile borrows
 * another record's texture. Freeing a texture also ends the loans made from it. What groups and
 * sprites know arrives through hooks, and the shared state sits in g_table, which has no lock of
 * its own.
 */
#include "runner/graphics/Texture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/run/Console.h"
#include "runner/datafile/DataFile.h"
#include "runner/datafile/DataImage.h"

namespace {

struct TableState {
  // The vector holds pointers, so a TextureRecord* stays good when the table grows; only
  // Texture_FreeAll, Texture_ClearTable and process exit delete records.
  std::vector<TextureRecord*> records;  // allocated == used == size(); never shrinks while running
  TextureGroupHooks groups;
  int (*spriteFirstTexture)(int sprite) = nullptr;
  int debugLevel = 0;
  std::vector<EmbeddedImage> embedded;
  // Points at a page entry, not into `embedded`, and is chosen again by Texture_SetFallback after
  // the embedded table changes.
  const TexturePageEntry* fallback = nullptr;
  std::vector<int> txtrMap;  // TXTR entry number -> texture index
  uint32_t generation = 0;   // see Texture_GetTableGeneration
  // The page entries whose addresses scripts hold as numbers; TPE_FromScriptValue accepts no other
  // address.
  std::unordered_set<const TexturePageEntry*> handedOut;
  // Records left at process exit (a run that never reached its shutdown) go with the table.
  ~TableState() {
    // Only the records go here; the GPU textures they point at are not released.
    for (TextureRecord* r : records) delete r;
  }
};
TableState g_table;

bool GroupValid(int group) { return group >= 0; }

// A lent texture does not count: a record that borrows still needs its own load, and must neither
// free nor overwrite what it points at.
bool Owns(const TextureRecord* r) { return r && r->texture && !r->borrowed; }

// Sizes are kept in 16 bits; an image wider than that (only a damaged or forged header gives one,
// and no device takes it) is held at the largest.
int16_t Size16(int v) { return int16_t(std::clamp(v, 0, 32767)); }

void SetHeld(TextureRecord* r, int w, int h) {
  r->heldWidth = Size16(w);
  r->heldHeight = Size16(h);
  // Taken from the full size, not the clamped one: 256 gives 1/256, and a width of 40000 is held
  // as 32767 but still gives 1/40000. A size of 0 gives 1.0 instead of a division by zero.
  r->texelWidth = w > 0 ? 1.0f / float(w) : 1.0f;
  r->texelHeight = h > 0 ? 1.0f / float(h) : 1.0f;
}

// A new run-time record around a texture just made; the texture learns its owner.
int Adopt(GPUTexture* t, int declaredW, int declaredH) {
  // The index stays valid only because inUse is set below; until then Texture_AllocSlot would hand
  // out the same slot again.
  const int index = Texture_AllocSlot();
  TextureRecord* r = g_table.records[size_t(index)];
  r->texture = t;
  r->inUse = 1;
  r->borrowed = 0;
  r->width = Size16(declaredW);
  r->height = Size16(declaredH);
  if (t) {
    t->owningIndex = index;
    // The held size is that of the texture made, which may differ from the declared one; the ratio
    // of the two is what UVExtent returns.
    SetHeld(r, t->width, t->height);
  } else {
    SetHeld(r, declaredW, declaredH);
  }
  return index;
}

// Borrowers must not outlive the texture they borrowed.
void ForgetBorrowers(const GPUTexture* t) {
  // A linear walk that compares pointers only, so it may run after the texture itself has been
  // destroyed.
  for (TextureRecord* r : g_table.records)
    if (r && r->borrowed && r->texture == t) {
      r->texture = nullptr;
      r->borrowed = 0;
    }
}

}  // namespace

// ---- table ----

int Texture_AllocSlot() {
  // The lowest free slot is reused before the table grows, with its record reset to the defaults.
  // The slot is not marked as used here; the caller must set inUse before the next call.
  for (size_t i = 0; i < g_table.records.size(); ++i) {
    TextureRecord* r = g_table.records[i];
    if (!r->inUse) {
      *r = TextureRecord();
      return int(i);
    }
  }
  g_table.records.push_back(new TextureRecord());
  return int(g_table.records.size() - 1);
}

TextureRecord* Texture_GetRecord(int index) {
  if (index < 0 || size_t(index) >= g_table.records.size()) return nullptr;
  TextureRecord* r = g_table.records[size_t(index)];
  return r->inUse ? r : nullptr;
}

// Counts slots, freed ones included, so an index below this number may still have no record in
// use.
int Texture_GetUsedCount() { return int(g_table.records.size()); }
int Texture_GetAllocatedCount() { return int(g_table.records.size()); }

namespace {
// Texture_EnsureLoaded for a record already looked up (Texture_Resolve has it in hand for every
// sprite drawn).
bool EnsureRecordLoaded(TextureRecord* rec, int index, bool reportPending, bool force, bool synchronous,
                        bool viaGroup);
}  // namespace

bool Texture_EnsureLoaded(int index, bool reportPending, bool force, bool synchronous, bool viaGroup) {
  TextureRecord* rec = Texture_GetRecord(index);
  return rec && EnsureRecordLoaded(rec, index, reportPending, force, synchronous, viaGroup);
}

namespace {
bool EnsureRecordLoaded(TextureRecord* rec, int index, bool reportPending, bool force, bool synchronous,
                        bool viaGroup) {
  TextureLoadManager& m = TextureLoadManager_Get();
  // Evaluated anew at each return, so a request that ran to its end inside the call counts as
  // loaded. With reportPending the answer is true for any record in use, whether or not it has
  // pixels.
  auto result = [&] { return reportPending || Owns(rec); };
  // Nothing is requested here, so a caller passing reportPending still gets true although no load
  // has started.
  if (!force && !rec->internal && !m.implicitLoading) return result();
  // A synchronous caller overrides the manager's asynchronous mode; otherwise that mode decides
  // whether the request waits in the queue.
  const bool queue = synchronous ? false : m.asyncLoading != 0;
  const TextureGroupHooks& g = g_table.groups;
  // The group is asked before the record's own texture is looked at, so a dynamic group that is
  // not loaded is requested even when this page already has its pixels.
  if (viaGroup && GroupValid(rec->group) && g.isDynamic && g.isDynamic(rec->group)) {
    if (g.isLoaded && g.isLoaded(rec->group)) return true;
    // One request for the group is enough; without this test each draw during the load would add
    // another.
    if (m.FindGroupRequest(rec->group, 1) >= 0) return result();
    auto* req = new GroupLoadRequest;
    req->id = m.NextGroupRequestId();
    req->group = rec->group;
    req->alsoFetch = 1;
    m.UpdateGroupRequest(req, queue);
    // A queued request now belongs to the manager's list (or was refused and never queued).
    bool listed = false;
    // The list is walked under the manager's lock, and the request is found by its address alone.
    m.Lock();
    for (GroupLoadRequest* q = m.groupRequests.first; q; q = q->next) listed |= q == req;
    m.Unlock();
    if (!listed) delete req;
    return result();
  }
  if (!Owns(rec)) {
    // A request already under way for this index is left to finish, so that drawing the texture
    // every frame does not pile up loads.
    TextureLoadRequest* found = m.FindTextureRequestFor(index);
    if (found && found->id >= 0) return result();
    auto* req = new TextureLoadRequest;
    req->id = m.NextTextureRequestId();
    req->textureIndex = index;
    req->alsoFetch = 1;
    m.UpdateTextureRequest(req, queue);
    // A request run inside the call still belongs to this function, and its file name is a
    // malloc'd block, hence free and then delete. A queued one must not be touched again here.
    if (!queue) {
      std::free(req->fileName);
      delete req;
    }
    return result();
  }
  return true;
}
}  // namespace

TextureRecord* Texture_Resolve(int index, bool reportPending, bool force, bool synchronous, bool viaGroup) {
  // With reportPending the record may come back without any texture, so such a caller may rely on
  // its sizes but not on its pointer.
  TextureRecord* rec = Texture_GetRecord(index);
  if (!rec) return nullptr;
  if (EnsureRecordLoaded(rec, index, reportPending, force, synchronous, viaGroup)) return rec;
  // A false answer meant that the record had no texture of its own; if it has one after all, that
  // is logged and the texture is used.
  if (Owns(rec)) {
    Graphics_DebugPrintf("State error for texture %d\n", index);
    return rec;
  }
  auto lend = [rec](int from, bool pending) -> bool {
    // The lender's load is forced, so it starts even with implicit loading off, and it goes by
    // texture request instead of by group. Calling Texture_EnsureLoaded and not Texture_Resolve
    // keeps a missing lender from looking for a lender itself.
    if (from < 0 || !Texture_EnsureLoaded(from, pending, true, false, false)) return false;
    TextureRecord* lender = Texture_GetRecord(from);
    // Only an owner may lend, which rules out chains of loans and a record lending to itself.
    if (!Owns(lender)) return false;
    // Only the pointer is lent; the sizes and texel sizes remain those of the borrowing record.
    rec->texture = lender->texture;
    rec->borrowed = 1;
    return true;
  };
  const TextureLoadManager& m = TextureLoadManager_Get();
  // The default sprite comes first and the fallback page second. When neither has its pixels yet
  // the result is null, and the next call tries again.
  if (m.defaultSprite >= 0 && g_table.spriteFirstTexture && lend(g_table.spriteFirstTexture(m.defaultSprite), true))
    return rec;
  if (g_table.fallback && lend(g_table.fallback->page, false)) return rec;
  return nullptr;
}

GPUTexture* Texture_GetGPUTexture(int index) {
  TextureRecord* r = Texture_Resolve(index, false, false, false, true);
  return Owns(r) ? r->texture : nullptr;
}

void Texture_Preload(int index) { Texture_EnsureLoaded(index, false, false, false, true); }
// Unlike Texture_Preload this goes through Texture_Resolve, so the record may be left with a
// borrowed texture.
void Texture_Touch(int index) { Texture_Resolve(index, false, false, false, true); }

namespace {
// One number stands for two things: a texture index when a record in use has it, otherwise the
// address of a page entry. Indices are tried first.
double UVExtent(int64_t value, bool width) {
  if (value == -1) return 1.0;
  int page = -1;
  if (value >= 0 && value <= INT32_MAX && Texture_EnsureLoaded(int(value), true, false, false, true)) {
    page = int(value);
  } else if (value >= 0 && value < Texture_GetAllocatedCount()) {
    // Within the table's range but with no record in use, so a freed index; it is not tried as an
    // address.
    return 1.0;
  } else if (const TexturePageEntry* e = TPE_FromScriptValue(value)) {
    page = e->page;
  } else {
    return 1.0;  // a number no getter handed out is no entry
  }
  const TextureRecord* r = Texture_Resolve(page, true, false, false, true);
  if (!r) return 1.0;
  // Declared size over held size: an image declared 100 wide and held in a texture 128 wide gives
  // 100 / 128 = 0.78125.
  return width ? double(r->width) * double(r->texelWidth) : double(r->height) * double(r->texelHeight);
}
}  // namespace

double Texture_GetUVWidth(int64_t value) { return UVExtent(value, true); }
double Texture_GetUVHeight(int64_t value) { return UVExtent(value, false); }

bool Texture_IsFormatSupported(uint32_t format) { return Graphics_GetFormatSupport(format); }

void Texture_UpdateGroupStatus(int index) {
  TextureRecord* r = Texture_GetRecord(index);
  if (r && GroupValid(r->group) && g_table.groups.updateStatus) g_table.groups.updateStatus(r->group);
}

void Texture_Free(int index) {
  // The slot is taken directly and not through Texture_GetRecord, so this also accepts a record
  // that is no longer in use.
  if (index < 0 || size_t(index) >= g_table.records.size()) return;
  TextureRecord* r = g_table.records[size_t(index)];
  if (Owns(r)) {
    GPUTexture* t = r->texture;
    // The device is asked before anything in the table changes, so a refusal leaves record and
    // borrowers as they were.
    if (!Graphics_FreeTexture(t)) return;  // still a render target: kept (the script error said so)
    ForgetBorrowers(t);
    r->texture = nullptr;
  } else if (r->borrowed) {
    r->texture = nullptr;
    r->borrowed = 0;
  }
  if (GroupValid(r->group) && g_table.groups.markNotLoaded) g_table.groups.markNotLoaded(r->group);
  // A TXTR record keeps its slot because page entries hold its index; giving the slot to another
  // texture would make them draw the wrong image.
  if (r->dataIndex == -1) r->inUse = 0;
}

void Texture_FreeAll() {
  // Every texture goes before any record: freeing one updates its group's status, which reads the
  // records of the group's other pages.
  for (TextureRecord* r : g_table.records)
    if (Owns(r)) {
      GPUTexture* t = r->texture;
      // Cleared before the release, so that code running inside the call no longer finds this
      // record owning the texture.
      r->texture = nullptr;
      Graphics_FreeTexture(t);
    }
  for (TextureRecord* r : g_table.records) delete r;
  g_table.records.clear();
  g_table.records.shrink_to_fit();
  g_table.txtrMap.clear();
  ++g_table.generation;
  // Requests name their target by index, and an index means nothing once the table is empty.
  TextureLoadManager_Get().Clear();
  GR_Draw_ResetToDefaults();
}

void Texture_ClearTable() {
  for (TextureRecord* r : g_table.records) delete r;
  g_table.records.clear();
  g_table.txtrMap.clear();
  ++g_table.generation;
}

uint32_t Texture_GetTableGeneration() { return g_table.generation; }

// ---- makers ----

int Texture_CreateFromTXTREntry(const uint8_t* data, uint32_t size, bool allowScale) {
  if (!data) {
    const int index = Adopt(nullptr, 1, 1);
    SetHeld(g_table.records[size_t(index)], 1, 1);
    return index;
  }
  GPUTextureInfo info;
  GPUTexture* t = Graphics_CreateTextureFromFileData(data, size, &info, allowScale);
  // A record is made even when the image could not be read, so that each TXTR entry has an index;
  // loadError marks the failure.
  const int index = Adopt(t, t ? t->width : 1, t ? t->height : 1);
  if (!t) g_table.records[size_t(index)]->loadError = -1;
  return index;
}

int Texture_CreateFromMemory(int width, int height, const uint8_t* data, uint32_t size, uint32_t format) {
  if (!data || width <= 0 || height <= 0) return -1;
  GPUTextureInfo info;
  // Widened to 64 bits before multiplying, so large sizes cannot wrap round to match by chance.
  // For example 16 x 16 at 4 bytes per texel is raw only when size is exactly 1024; anything else
  // is read as an encoded image.
  const uint64_t raw = uint64_t(width) * uint64_t(height) * Graphics_BytesPerTexel(format);
  GPUTexture* t = (raw && raw == size) ? Graphics_CreateTextureFromPixels(data, size, width, height, &info, format)
                                       : Graphics_CreateTextureFromFileData(data, size, &info, true);
  if (!t) return -1;
  // The declared size is the caller's, even when an encoded image turns out to have another.
  return Adopt(t, width, height);
}

int Texture_CreateRenderTarget(int width, int height, bool renderTarget, bool extra, uint32_t format) {
  // `extra` matters only together with renderTarget, while the depth flag below depends on the
  // format alone.
  uint32_t kind = !renderTarget ? 0u : (extra ? 10u : uint32_t(GPUTEX_KIND_RENDER_TARGET));
  if (format == 7 || format == 8) kind |= GPUTEX_KIND_DEPTH;
  GPUTexture* t = Graphics_CreateTexture(width, height, 0, kind, format);
  return Adopt(t, width, height);
}

int Texture_CreateFromFileData(const uint8_t* data, uint32_t size) {
  GPUTextureInfo info;
  GPUTexture* t = Graphics_CreateTextureFromFileData(data, size, &info, true);
  if (!t) return -1;
  return Adopt(t, t->width, t->height);
}

int Texture_CreateFromAlpha8(int width, int height, const uint8_t* alpha) {
  if (!alpha || width <= 0 || height <= 0) return -1;
  GPUTexture* t = Graphics_CreateTexture(width, height, 0, 0, 6);
  const int index = Adopt(t, width, height);
  std::vector<uint32_t> texels(size_t(width) * size_t(height));
  // Colour stays white and the byte moves to the top eight bits: an alpha of 0x80 becomes
  // 0x80FFFFFF.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = 0x00FFFFFFu | uint32_t(alpha[i]) << 24;
  TextureRecord* r = Texture_Resolve(index, false, false, false, false);
  // The ownership test matters because Texture_Resolve may have lent another record's texture,
  // which this copy would overwrite. On failure Texture_Free gives the slot back, as the record
  // has no data index.
  if (!Owns(r) || !Graphics::CopySurface(r->texture, 0, width, height, texels.data(), texels.size() * 4, 6)) {
    Texture_Free(index);
    return -1;
  }
  return index;
}

// ---- page entries handed to scripts ----

int64_t TPE_ToScriptValue(const TexturePageEntry* entry) {
  if (!entry) return -1;
  // Must be paired with TPE_ForgetScriptValue before the entry's memory goes away, or the old
  // number would still be accepted.
  g_table.handedOut.insert(entry);
  return int64_t(reinterpret_cast<uintptr_t>(entry));
}

TexturePageEntry* TPE_FromScriptValue(int64_t value) {
  if (value <= 0) return nullptr;
  // The number is only compared with the set and not followed, so an arbitrary number from a
  // script reads no memory.
  auto* e = reinterpret_cast<const TexturePageEntry*>(uintptr_t(value));
  return g_table.handedOut.count(e) ? const_cast<TexturePageEntry*>(e) : nullptr;
}

void TPE_ForgetScriptValue(const TexturePageEntry* entry) { g_table.handedOut.erase(entry); }
void TPE_ForgetAllScriptValues() { g_table.handedOut.clear(); }

// ---- neighbours and logging ----

void Texture_SetGroupHooks(const TextureGroupHooks& hooks) { g_table.groups = hooks; }
void Texture_SetSpriteFirstTextureHook(int (*hook)(int)) { g_table.spriteFirstTexture = hook; }
void Texture_SetDebugLevel(int level) { g_table.debugLevel = level; }
int Texture_GetDebugLevel() { return g_table.debugLevel; }

namespace {
// The texture debug messages are asked for by the game: they go to the output console, not the
// (normally silent) debug console.
void LogTexture(const GPUTexture* t, const char* what) {
  // A texture that no record has adopted has no index to report.
  if (!t || t->owningIndex < 0) return;
  const char* group = g_table.groups.nameOfTexture ? g_table.groups.nameOfTexture(t->owningIndex) : nullptr;
  if (group)
    KZ_INFO_PRINTF("Texture %s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what, group, t->owningIndex,
                   t->width, t->height);
  else if (g_table.debugLevel > 1)
    KZ_INFO_PRINTF("Texture %s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what, t->owningIndex, t->width,
                   t->height);
}
}  // namespace

void Texture_LogUnpacked(const GPUTexture* t) { LogTexture(t, "unpacked"); }
void Texture_LogFlushed(const GPUTexture* t) { LogTexture(t, "flushed"); }

// ---- embedded images ----

const EmbeddedImage* EmbeddedImage_Find(const char* name, bool matchSubstring) {
  // The result points into the embedded table, so it does not outlive the next successful
  // EMBI_Load or EmbeddedImage_Clear.
  if (!name) return nullptr;
  for (const EmbeddedImage& e : g_table.embedded) {
    if (!e.name) continue;
    if (matchSubstring ? std::strstr(e.name, name) != nullptr : std::strcmp(e.name, name) == 0) return &e;
  }
  return nullptr;
}

void Texture_SetFallback() {
  const EmbeddedImage* e = EmbeddedImage_Find("fallbacktexture", true);
  g_table.fallback = e ? e->entry : nullptr;
}

const TexturePageEntry* Texture_GetFallbackEntry() { return g_table.fallback; }

void EmbeddedImage_Clear() {
  g_table.embedded.clear();
  g_table.fallback = nullptr;
}

// Version 1 only; every name and entry offset must lie inside the data file (0 is none).
bool EMBI_Load(const CChunk& chunk) {
  uint32_t version = 0, count = 0;
  if (!chunk.U32(0, &version) || !chunk.U32(4, &count)) {
    KZ_ERROR_PRINTF("EMBI chunk: too short for its header (%u bytes)\n", chunk.size);
    return false;
  }
  if (version != 1) {
    KZ_ERROR_PRINTF("EMBI chunk: version %u is not supported\n", version);
    return false;
  }
  // Eight bytes of header, then eight per entry: 3 entries need 24 bytes from offset 8, and the
  // last one has its name offset at 24 and its entry offset at 28. The product is taken in 64 bits
  // so that a huge count cannot wrap.
  if (!chunk.Has(8, uint64_t(count) * 8)) {
    KZ_ERROR_PRINTF("EMBI chunk: %u entries do not fit the chunk's %u bytes\n", count, chunk.size);
    return false;
  }
  // Filled on the side and swapped in at the end, so a bad entry leaves the previous table in
  // place.
  std::vector<EmbeddedImage> table(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t nameOff = 0, entryOff = 0;
    chunk.U32(8 + 8 * i, &nameOff);
    chunk.U32(12 + 8 * i, &entryOff);
    uint8_t* entry = entryOff ? DataImage_At(entryOff, sizeof(TexturePageEntry)) : nullptr;
    if (!DataImage_NameChecked(nameOff, &table[i].name) || (entryOff && !entry)) {
      KZ_ERROR_PRINTF("EMBI chunk: entry %u points outside the data file\n", i);
      return false;
    }
    table[i].entry = reinterpret_cast<TexturePageEntry*>(entry);
  }
  g_table.embedded.swap(table);
  // The old fallback came from the table just replaced; Texture_SetFallback has to run again to
  // choose one.
  g_table.fallback = nullptr;
  return true;
}

// TXTR entry record (offsets from the record, stored offsets from the start of the file):
// 0 flags (bit 0: the global texture scale may shrink the image), 4 mip levels asked for, 8 size of
// the image data, 12 width, 16 height, 20 file number within its group, 24 offset of the image data
// (0: the pixels are in a file of their own).
bool TXTR_Load(const CChunk& chunk) {
  uint32_t count = 0;
  const uint8_t* offsets = nullptr;
  if (!Chunk_CountedList(chunk, 0, &count, &offsets)) {
    KZ_ERROR_PRINTF("TXTR chunk: the count does not fit the chunk's %u bytes\n", chunk.size);
    return false;
  }
  std::vector<int> map;
  map.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = ReadLE32(offsets + 4 * i);
    uint32_t f[7];
    if (!DataImage_ReadWords(at, f, 7)) {
      KZ_ERROR_PRINTF("TXTR chunk: texture %u at offset %u lies outside the data file\n", i, at);
      return false;
    }
    const uint32_t flags = f[0], mips = f[1], size = f[2], width = f[3], height = f[4], fileNumber = f[5], dataOff = f[6];
    const uint8_t* data = nullptr;
    // A missing offset or a size of 0 both mean no image here, which leads to a placeholder
    // record.
    if (dataOff && size) {
      data = DataImage_At(dataOff, size);
      if (!data) {
        KZ_ERROR_PRINTF("TXTR chunk: the image of texture %u (%u bytes at offset %u) lies outside the data file\n", i,
                        size, dataOff);
        return false;
      }
    }
    const int index = Texture_CreateFromTXTREntry(data, data ? size : 0, (flags & 1) != 0);
    TextureRecord* r = g_table.records[size_t(index)];
    // Marks the record as a TXTR one, which is what makes Texture_Free keep its slot.
    r->dataIndex = int32_t(i);
    r->fileNumber = int32_t(fileNumber);
    r->mipLevels = int32_t(mips);
    if (!r->texture) {
      if (data) Graphics_DebugPrintf("TXTR chunk: texture %u holds an image of an unknown kind\n", i);
      // Limited while still unsigned: 4000000000 becomes 32767, where a direct cast to int would
      // turn negative and end up as 0.
      const int w = int(std::min<uint32_t>(width, 32767)), h = int(std::min<uint32_t>(height, 32767));
      r->width = Size16(w);
      r->height = Size16(h);
      // Without a texture the entry's own sizes replace the 1 x 1 placeholder, so texture
      // coordinates can be worked out before the pixels arrive.
      SetHeld(r, w, h);
    } else if (mips) {
      r->texture->mipLevels = int32_t(mips);
      r->texture->flags |= GPUTEX_WANTS_MIPS;
    }
    map.push_back(index);
  }
  // Swapped in before the loop and the group hook below, since the loop reads the new map and the
  // hook may look up indices through it.
  g_table.txtrMap.swap(map);
  // Page entries name their page by TXTR entry number until here.
  for (uint32_t e = 0; e < TexturePages_GetCount(); ++e) {
    const uint8_t* entry = TexturePages_Get(e);
    // The page number is the 16-bit field at byte 20 of the entry. It is overwritten in place, so
    // this pass may run only once over the same data: if entry 0 was given index 3, page 0 becomes
    // 3, and a second pass would take that 3 for an entry number.
    const uint32_t at = DataImage_OffsetOf(entry) + 20;
    uint16_t page = 0;
    if (!DataImage_ReadU16(at, &page)) continue;
    if (page < g_table.txtrMap.size())
      DataImage_PatchU16(at, uint16_t(g_table.txtrMap[page]));
    else
      KZ_ERROR_PRINTF("what!!!!\n");
  }
  if (g_table.groups.mapTextures) g_table.groups.mapTextures();
  return true;
}

int Texture_IndexOfTXTREntry(int entry) {
  return (entry >= 0 && size_t(entry) < g_table.txtrMap.size()) ? g_table.txtrMap[size_t(entry)] : -1;
}
int Texture_GetTXTRCount() { return int(g_table.txtrMap.size()); }
