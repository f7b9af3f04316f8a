// The sprite table, its name map and chunk loader, the table's operations (empty sprites,
// assignment, duplication, deletion, the placeholder image), and the hooks through which the rest
// of the runner reaches sprites.
#include "runner/sprite/Sprite_Main.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/animation/SkeletonInstance.h"
#include "runner/animation/SkeletonSprite.h"
#include "runner/datafile/DataFile.h"
#include "runner/gc/CHashMap.h"
#include "runner/graphics/Bitmap.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/TextureReadback.h"
#include "runner/graphics/Transform.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/instance/Instance.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/run/RunDraw.h"
#include "runner/run/RunModules.h"
#include "runner/sprite/Primitives.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteTableInternal.h"
#include "runner/variable/Variable_Hooks.h"

namespace {

// Names are keys by their text: the hash finds the bucket, the comparison decides.
struct NameKeyTraits {
  static uint32_t Hash(const char* k) {
    const uint32_t h = Hash_CString(k) & 0x7FFFFFFFu;
    return h ? h : 1u;
  }
  static bool Equal(const char* a, const char* b) { return Hash_CStringEquals(a, b); }
};
using SpriteNameMap = CHashMap<const char*, int32_t, NameKeyTraits>;

struct SpriteTable {
  std::vector<CSprite*> sprites;
  std::vector<char*> names;  // owned
  SpriteNameMap map{8};
};

// Never destroyed: the sprites it holds stay reachable until the process ends, whatever the order of
// static destructors (a run that ends without unloading leaves them to the process).
SpriteTable& Table() {
  static SpriteTable* t = new SpriteTable();
  return *t;
}

char* CopyName(const char* text) {
  const size_t n = std::strlen(text);
  auto* p = static_cast<char*>(KZ_ALLOC(n + 1));
  std::memcpy(p, text, n + 1);
  return p;
}

// Enters a slot's name: the key is the slot's own copy, so it lives exactly as long as the slot.
void EnterName(int32_t index) {
  SpriteTable& t = Table();
  const char* name = t.names[size_t(index)];
  if (!name) return;
  t.map.Remove(name);
  t.map.Insert(name, index);
}

// Removes a slot's name unless the map holds another slot under it.
void EraseName(int32_t index) {
  SpriteTable& t = Table();
  const char* name = t.names[size_t(index)];
  if (!name) return;
  const int32_t* found = t.map.Find(name);
  if (found && *found == index) t.map.Remove(name);
}

int32_t AppendSlot() {
  SpriteTable& t = Table();
  const int32_t index = int32_t(t.sprites.size());
  char text[32];
  std::snprintf(text, sizeof text, "__newsprite%d", index);
  t.names.push_back(CopyName(text));
  auto* s = new CSprite();
  s->index = index;
  s->name = t.names.back();
  t.sprites.push_back(s);
  return index;
}

void FreeSlot(size_t i) {
  SpriteTable& t = Table();
  delete t.sprites[i];
  t.sprites[i] = nullptr;
  if (t.names[i]) KZ_FREE(t.names[i]);
  t.names[i] = nullptr;
}

bool InTable(int32_t index) { return index >= 0 && size_t(index) < Table().sprites.size(); }

// The texture index of a sprite's first frame, for lending while a page loads.
int FirstTexture(int sprite) {
  const CSprite* s = Sprite_GetByIndex(sprite);
  if (!s || s->frameCount <= 0) return -1;
  if (!s->entries.empty()) return s->entries[0] ? s->entries[0]->page : -1;
  return s->textures.empty() ? -1 : s->textures[0];
}

int32_t FrameCountOrMissing(int32_t sprite) {
  const CSprite* s = Sprite_GetByIndex(sprite);
  return s ? s->frameCount : -1;
}

bool SpriteSize(int32_t sprite, float* w, float* h, float* ox, float* oy) {
  const CSprite* s = Sprite_GetByIndex(sprite);
  if (!s) return false;
  *w = float(s->width);
  *h = float(s->height);
  *ox = float(s->xOrigin);
  *oy = float(s->yOrigin);
  return true;
}

}  // namespace

// Frame f becomes a bitmap of its frame size over the page-to-frame ratio of its entry, its texels
// placed where the entry puts them.
bool CSprite::ReadBackFrames(std::vector<CBitmap32*>& out) const {
  for (int32_t f = 0; f < frameCount; ++f) {
    const TexturePageEntry* e = size_t(f) < entries.size() ? entries[size_t(f)] : nullptr;
    TextureRecord* r = e ? Texture_GetRecord(e->page) : nullptr;
    bool ok = e && r && r->texture && !r->borrowed && e->srcW > 0 && e->srcH > 0 && e->drawW > 0 && e->drawH > 0;
    CBitmap32* b = nullptr;
    if (ok) {
      const float rx = float(e->drawW) / float(e->srcW), ry = float(e->drawH) / float(e->srcH);
      const int32_t bw = std::max(int32_t(std::lround(e->frameW / rx)), int32_t(e->srcW));
      const int32_t bh = std::max(int32_t(std::lround(e->frameH / ry)), int32_t(e->srcH));
      std::vector<uint8_t> px(size_t(e->srcW) * size_t(e->srcH) * 4);
      ok = Graphics_ReadTexture(r->texture, e->srcX, e->srcY, e->srcW, e->srcH, px.data());
      if (ok) {
        b = new CBitmap32(bw, bh, 0);
        ok = b->IsValid();
      }
      if (ok) {
        uint32_t* dst = b->Pixels();
        std::fill(dst, dst + size_t(bw) * size_t(bh), 0u);
        const int32_t cx = std::clamp(int32_t(std::lround(e->drawX / rx)), 0, bw - e->srcW);
        const int32_t cy = std::clamp(int32_t(std::lround(e->drawY / ry)), 0, bh - e->srcH);
        for (int32_t j = 0; j < e->srcH; ++j)
          for (int32_t i = 0; i < e->srcW; ++i) {
            const uint8_t* p = &px[(size_t(j) * size_t(e->srcW) + size_t(i)) * 4];
            dst[size_t(cy + j) * size_t(bw) + size_t(cx + i)] =
                uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
          }
      }
    }
    if (!ok) {
      delete b;
      for (CBitmap32* done : out) delete done;
      out.clear();
      return false;
    }
    out.push_back(b);
  }
  return true;
}

// ---- shared with the adding paths ----

int32_t SpriteTable_AppendSlot() { return AppendSlot(); }
void SpriteTable_EnterName(int32_t index) {
  if (InTable(index)) EnterName(index);
}

void SpriteTable_DropLastSlot() {
  SpriteTable& t = Table();
  if (t.sprites.empty()) return;
  const size_t last = t.sprites.size() - 1;
  EraseName(int32_t(last));
  if (t.sprites[last]) t.sprites[last]->FreeTextures();
  FreeSlot(last);
  t.sprites.pop_back();
  t.names.pop_back();
}

CSprite* SpriteTable_EnsureSprite(int32_t index) {
  if (!InTable(index)) return nullptr;
  SpriteTable& t = Table();
  if (!t.sprites[size_t(index)]) {
    t.sprites[size_t(index)] = new CSprite();
    if (!t.names[size_t(index)]) {
      char text[32];
      std::snprintf(text, sizeof text, "__newsprite%d", index);
      t.names[size_t(index)] = CopyName(text);
      EnterName(index);
    }
  }
  CSprite* s = t.sprites[size_t(index)];
  s->index = index;
  s->name = t.names[size_t(index)];
  return s;
}

// ---- lookups ----

CSprite* Sprite_GetByIndex(int32_t index) { return InTable(index) ? Table().sprites[size_t(index)] : nullptr; }
bool Sprite_Exists(int32_t index) { return Sprite_GetByIndex(index) != nullptr; }

int32_t Sprite_Find(const char* name) {
  if (!name) return -1;
  const int32_t* found = Table().map.Find(name);
  return found ? *found : -1;
}

const char* Sprite_GetName(int32_t index) {
  if (!Sprite_Exists(index)) return "<undefined>";
  const char* n = Table().names[size_t(index)];
  return n ? n : "<undefined>";
}

void Sprite_ListIds(std::vector<int32_t>& out) {
  const SpriteTable& t = Table();
  for (size_t i = 0; i < t.sprites.size(); ++i)
    if (t.sprites[i]) out.push_back(int32_t(i));
}

int32_t Sprite_CountUsed() {
  int32_t n = 0;
  for (CSprite* s : Table().sprites) n += s ? 1 : 0;
  return n;
}

int32_t Sprite_Count() { return int32_t(Table().sprites.size()); }

// A skeleton sprite stores no frame count of its own (its frame count field is a placeholder): its
// frames are the length of its first animation, measured on a temporary state of the skeleton
// (which plays that animation, looping), or 1 without skeleton data.
int32_t Sprite_GetFrameCount(int32_t sprite) {
  const CSprite* s = Sprite_GetByIndex(sprite);
  if (!s) return 0;
  if (s->type == SPRITE_SKELETON) {
    if (!s->skeletonData || !s->skeletonData->data) return 1;
    const CSkeletonInstance temporary(s->skeletonData, sprite);
    const float frames = temporary.GetAnimationFrames(s, 0);
    if (!(frames > 0)) return 0;  // no animation (or a NaN length)
    return frames < 2147483647.0f ? int32_t(frames) : INT32_MAX;
  }
  return s->frameCount > 0 ? s->frameCount : 0;
}

// ---- the table's life ----

void Sprite_ResetTable() {
  SpriteTable& t = Table();
  t.map.Clear();
  for (size_t i = 0; i < t.sprites.size(); ++i) FreeSlot(i);
  t.sprites.clear();
  t.names.clear();
}

bool Sprite_LoadChunk(const CChunk& chunk) {
  Sprite_ResetTable();
  uint32_t count;
  const uint8_t* offsets;
  if (!Chunk_CountedList(chunk, 0, &count, &offsets)) {
    KZ_ERROR_PRINTF("SPRT chunk: the sprite count does not fit the chunk's %u bytes\n", chunk.size);
    return false;
  }
  SpriteTable& t = Table();
  t.sprites.assign(count, nullptr);
  t.names.assign(count, nullptr);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = ReadLE32(offsets + 4 * i);
    if (at == 0) continue;
    uint32_t nameAt = 0;
    const char* name = nullptr;
    if (!DataImage_ReadU32(at, &nameAt) || !DataImage_NameChecked(nameAt, &name)) {
      KZ_ERROR_PRINTF("SPRT chunk: the name of sprite %u at offset %u lies outside the data file\n", i, at);
      return false;
    }
    auto* s = new CSprite();
    t.sprites[i] = s;
    t.names[i] = CopyName(name ? name : "");
    s->index = int32_t(i);
    s->name = t.names[i];
    SpriteRecordContext ctx;
    ctx.offset = at;
    ctx.index = i;
    ctx.name = t.names[i];
    const bool ok = s->LoadFromChunk(ctx);
    // LoadFromChunk starts from a freed sprite: the slot's index and name go back.
    s->index = int32_t(i);
    s->name = t.names[i];
    EnterName(int32_t(i));
    if (!ok) return false;
  }
  return true;
}

void Sprite_InitTextures() {
  for (CSprite* s : Table().sprites) {
    if (!s || s->bitmaps.empty()) continue;
    s->CreateTexturesFromBitmaps();
    s->CreateEntriesFromBitmaps();
  }
}

void Sprite_FreeAll() {
  SpriteTable& t = Table();
  for (CSprite* s : t.sprites)
    if (s) s->FreeTextures();
  Sprite_ResetTable();
}

// ---- adding, copying, deleting ----

int32_t Sprite_AddEmpty() {
  const int32_t index = AppendSlot();
  EnterName(index);
  return index;
}

bool Sprite_Assign(int32_t destination, int32_t source) {
  if (!InTable(destination) || !Sprite_Exists(source)) return false;
  SpriteTable& t = Table();
  CSprite* d = SpriteTable_EnsureSprite(destination);
  d->Assign(t.sprites[size_t(source)]);
  d->index = destination;
  d->name = t.names[size_t(destination)];
  return true;
}

int32_t Sprite_Duplicate(int32_t index) {
  if (!Sprite_Exists(index)) return -1;
  const int32_t copyIndex = Sprite_AddEmpty();
  SpriteTable& t = Table();
  CSprite* source = t.sprites[size_t(index)];
  CSprite* copy = t.sprites[size_t(copyIndex)];
  copy->Assign(source);
  copy->index = copyIndex;
  copy->name = t.names[size_t(copyIndex)];
  // A copy that shares its source's page entries gets images of its own: its frames are read back
  // at the pages' resolution and drawn through entries that keep each frame's displayed size (the
  // real ratio of the old entry's draw size to its page size; an entry of zero size keeps 1).
  if (copy->type == SPRITE_BITMAP && copy->bitmaps.empty() && copy->RefersToForeignEntries()) {
    std::vector<CBitmap32*> frames;
    if (copy->ReadBackFrames(frames)) {
      const std::vector<TexturePageEntry*> old = copy->entries;
      copy->entries.clear();
      copy->ownsEntries = false;
      copy->bitmaps = frames;
      copy->CreateTexturesFromBitmaps();
      copy->CreateEntriesFromBitmaps();
      for (size_t f = 0; f < copy->entries.size() && f < old.size(); ++f) {
        TexturePageEntry* e = copy->entries[f];
        const TexturePageEntry* o = old[f];
        if (!e || !o || o->srcW == 0 || o->srcH == 0) continue;
        e->drawW = int16_t(float(e->drawW) * float(o->drawW) / float(o->srcW));
        e->drawH = int16_t(float(e->drawH) * float(o->drawH) / float(o->srcH));
        e->frameW = e->drawW;
        e->frameH = e->drawH;
      }
      copy->storedMasks = nullptr;
      copy->storedMaskCount = 0;
      copy->BuildMasksFromBitmaps();
    }
  }
  return copyIndex;
}

bool Sprite_Delete(int32_t index) {
  if (!Sprite_Exists(index)) return false;
  // Pending background loads of the sprite end with the cancelled status (-2).
  TextureLoadManager_Get().CancelSpriteRequests(index);
  EraseName(index);
  SpriteTable& t = Table();
  t.sprites[size_t(index)]->FreeTextures();
  FreeSlot(size_t(index));
  return true;
}

// A 64 x 64 render target cleared to transparent, a filled circle of radius 32 in the draw colour,
// its texels read back into the sprite's one frame.
int32_t Sprite_SetPlaceholderImage(int32_t index) {
  CSprite* s = Sprite_GetByIndex(index);
  if (!s) return -1;
  constexpr int kSize = 64;
  const int target = Texture_CreateRenderTarget(kSize, kSize, true, false, 6);
  GPUTexture* tex = target >= 0 ? Texture_GetGPUTexture(target) : nullptr;
  if (!tex || !PushRenderTarget()) {
    if (target >= 0) Texture_Free(target);
    return -1;
  }
  SetRenderTarget(0, tex, nullptr);
  Matrix4x4 saved[3];
  for (int i = 0; i < 3; ++i) Graphics_GetMatrix(i, &saved[i]);
  int vx, vy, vw, vh;
  Graphics_GetViewport(&vx, &vy, &vw, &vh);
  float area[5];
  Graphics_GetViewArea(area);
  Graphics_SetViewport(0, 0, kSize, kSize);
  Graphics_SetViewArea(0, 0, float(kSize), float(kSize), 0);
  GR_Draw_Clear(0);
  GR_Draw_Circle(32, 32, 32, false);
  VertexBuilder_Flush();
  std::vector<uint8_t> px(size_t(kSize) * kSize * 4);
  const bool read = Graphics_ReadTexture(tex, 0, 0, kSize, kSize, px.data());
  RestoreRenderTarget();
  Graphics_SetViewArea(area[0], area[1], area[2], area[3], area[4]);
  Graphics_SetMatrices(&saved[MATRIX_WORLD], &saved[MATRIX_VIEW], &saved[MATRIX_PROJECTION]);
  Graphics_SetViewport(vx, vy, vw, vh);
  Texture_Free(target);
  if (!read) return -1;
  // Texels as the locked form of a 32-bit bitmap holds them: blue, green, red, alpha.
  TBitmap bitmap;
  bitmap.SetFormat(7);
  bitmap.SetWidth(kSize);
  bitmap.SetHeight(kSize);
  int32_t stride = 0;
  uint8_t* out = bitmap.Lock(0, nullptr, &stride);
  if (!out) return -1;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const uint8_t* p = &px[(size_t(y) * kSize + size_t(x)) * 4];
      uint8_t* q = out + size_t(y) * size_t(stride) + size_t(x) * 4;
      q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = p[3];
    }
  s->CreateFromBitmap(&bitmap, true, false, false, true, 0, 0, true);
  return index;
}

// ---- services of the sprite module ----

void Sprite_DrawInstanceDefault(CInstance* instance) {
  if (CSprite* s = instance ? Sprite_GetByIndex(instance->sprite_index) : nullptr) s->DrawInstance(instance);
}

void Sprite_InstallModule() {
  g_InstanceServices.spriteFrameCount = FrameCountOrMissing;
  g_InstanceServices.spriteExists = Sprite_Exists;
  Variable_BuiltIn_Hooks().spriteSize = SpriteSize;
  Run_SetDefaultDrawHook(Sprite_DrawInstanceDefault);
  Texture_SetSpriteFirstTextureHook(FirstTexture);
  Run_ModuleHooks().spriteInitTextures = Sprite_InitTextures;
  Run_ModuleHooks().spritesFree = Sprite_FreeAll;
}
