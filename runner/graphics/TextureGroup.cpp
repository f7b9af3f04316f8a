// The texture-group table (TGIN), its mapping onto the texture table, the group status, the file
// names of dynamic pages and the debug overlay's group list.
#include "runner/graphics/TextureGroup.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/datafile/DataImage.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/run/Console.h"

namespace {

// Position in this vector is the group number used throughout, including in each record's group
// field. TextureGroup has no destructor, so clearing the vector alone would leak the textures
// arrays; the table is emptied through FreeTable.
std::vector<TextureGroup> g_groups;

// A borrowed texture is only lent to the record, so the page still counts as not loaded.
bool GroupOwns(const TextureRecord* r) { return r && r->texture && !r->borrowed; }

bool IsInternal(const TextureGroup& g) { return g.name && std::strncmp(g.name, "__KZ__", 6) == 0; }

void FreeTable(std::vector<TextureGroup>& table) {
  for (TextureGroup& g : table) delete[] g.textures;
  table.clear();
}

// A list record: u32 count, then count u32 ids, all inside the data file.
bool ReadList(uint32_t offset, int32_t* count, const uint8_t** ids) {
  uint32_t n = 0;
  // The upper bound keeps offset + 4 from wrapping past 32 bits. The limit on n keeps the count
  // positive as an int32_t and its byte length below 4 GB.
  if (!offset || offset > 0xFFFFFFFBu || !DataImage_ReadU32(offset, &n) || n > 0x3FFFFFFFu) return false;
  const uint8_t* p = DataImage_At(offset + 4u, uint64_t(n) * 4);
  // An empty list succeeds even with a null pointer, so callers must test the count before they
  // read ids.
  if (n && !p) return false;
  *count = int32_t(n);
  *ids = p;
  return true;
}

// A group file name leaves neither the save area nor the game's folder: no absolute path, no drive,
// no ".." component (the data file's texts are not trusted to stay inside).
bool SafeRelativeName(const char* name) {
  if (!*name || name[0] == '/' || name[0] == '\\') return false;
  const char* start = name;
  // The terminator is handled like a separator, so the last component is checked too: "a/.." is
  // refused at the final 0, while "..a" passes because its length is 3.
  for (const char* p = name;; ++p) {
    if (*p == '/' || *p == '\\' || *p == 0) {
      const size_t len = size_t(p - start);
      if (len == 2 && start[0] == '.' && start[1] == '.') return false;
      // Only the first component can name a drive: in "C:/x" it is "C:", of length 2 and ending in
      // a colon.
      if (start == name && len >= 2 && start[len - 1] == ':') return false;
      if (*p == 0) return true;
      start = p + 1;
    }
  }
}

TextureGroupTextDrawer g_drawer;

}  // namespace

bool TGIN_Load(const CChunk& chunk) {
  TextureGroup_Install();
  int32_t version = 0, count = 0;
  if (!chunk.I32(0, &version) || !chunk.I32(4, &count)) {
    KZ_ERROR_PRINTF("TGIN chunk: too short for its header (%u bytes)\n", chunk.size);
    return false;
  }
  if (version > 1) {
    KZ_ERROR_PRINTF("TGIN chunk: version %d is not supported\n", version);
    return false;
  }
  if (count < 0) count = 0;
  // The byte count is computed in 64 bits so that a huge count cannot wrap and pass the check.
  if (!chunk.Has(8, uint64_t(count) * 4)) {
    KZ_ERROR_PRINTF("TGIN chunk: %d groups do not fit the chunk's %u bytes\n", count, chunk.size);
    return false;
  }
  // Groups are built in a local table and swapped in at the end, so a chunk refused halfway leaves
  // the earlier table as it was.
  std::vector<TextureGroup> table(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TextureGroup& g = table[size_t(i)];
    const uint32_t at = ReadLE32(chunk.data + 8 + 4 * size_t(i));
    // Words 0 to 2 locate the name, directory and extension, word 3 is the type, and words 4 to 7
    // locate the texture, sprite, font and tileset lists.
    uint32_t f[8];
    auto fail = [&](const char* what) {
      KZ_ERROR_PRINTF("TGIN chunk: group %d at offset %u: %s\n", i, at, what);
      // Frees the arrays of the groups already read; the failing group's own pointer is still
      // null, which delete[] accepts.
      FreeTable(table);
      return false;
    };
    if (!DataImage_ReadWords(at, f, 8)) return fail("the record lies outside the data file");
    if (!DataImage_NameChecked(f[0], &g.name) || !DataImage_NameChecked(f[1], &g.directory) ||
        !DataImage_NameChecked(f[2], &g.extension))
      return fail("a name lies outside the data file");
    g.type = int32_t(f[3]);
    g.loaded = g.type == 0 ? 1 : 0;
    const uint8_t* textures = nullptr;
    if (!ReadList(f[4], &g.textureCount, &textures)) return fail("the texture list lies outside the data file");
    if (!ReadList(f[5], &g.spriteCount, &g.sprites)) return fail("the sprite list lies outside the data file");
    if (!ReadList(f[6], &g.fontCount, &g.fonts)) return fail("the font list lies outside the data file");
    if (!ReadList(f[7], &g.tilesetCount, &g.tilesets)) return fail("the tileset list lies outside the data file");
    // Texture numbers are copied because TextureGroup_MapTextures rewrites them in place; the
    // other three lists stay as pointers into the data file, which must therefore outlive the
    // table.
    g.textures = new int32_t[size_t(std::max(g.textureCount, 1))];
    for (int32_t k = 0; k < g.textureCount; ++k) g.textures[k] = int32_t(ReadLE32(textures + 4 * size_t(k)));
  }
  FreeTable(g_groups);
  g_groups.swap(table);
  return true;
}

void TextureGroup_FreeAll() { FreeTable(g_groups); }

int32_t TextureGroup_Count() { return int32_t(g_groups.size()); }

// The pointer is valid until the next successful TGIN_Load or TextureGroup_FreeAll.
TextureGroup* TextureGroup_Get(int32_t group) {
  return (group >= 0 && size_t(group) < g_groups.size()) ? &g_groups[size_t(group)] : nullptr;
}

// Run this once per loaded table: a second pass would take the texture indices already written for
// entry numbers and map them again.
void TextureGroup_MapTextures() {
  const int32_t txtr = Texture_GetTXTRCount();
  for (TextureGroup& g : g_groups)
    for (int32_t k = 0; k < g.textureCount; ++k)
      if (g.textures[k] >= 0 && g.textures[k] < txtr) g.textures[k] = Texture_IndexOfTXTREntry(g.textures[k]);
}

void TextureGroup_AssignTextures() {
  const int32_t used = Texture_GetUsedCount();
  for (size_t i = 0; i < g_groups.size(); ++i) {
    const TextureGroup& g = g_groups[i];
    for (int32_t k = 0; k < g.textureCount; ++k) {
      if (g.textures[k] < 0 || g.textures[k] >= used) continue;
      if (TextureRecord* r = Texture_GetRecord(g.textures[k])) {
        // When two groups list the same texture, the later group wins here, whereas
        // TextureGroup_FindByTexture returns the first.
        r->group = int32_t(i);
        r->internal = IsInternal(g) ? 1 : 0;
      }
    }
  }
}

TextureGroup* TextureGroup_Find(const char* name, int32_t* index) {
  if (!name) return nullptr;
  for (size_t i = 0; i < g_groups.size(); ++i)
    if (g_groups[i].name && strcasecmp(g_groups[i].name, name) == 0) {
      if (index) *index = int32_t(i);
      return &g_groups[i];
    }
  return nullptr;
}

TextureGroup* TextureGroup_FindByTexture(int32_t texture) {
  for (TextureGroup& g : g_groups)
    for (int32_t k = 0; k < g.textureCount; ++k)
      if (g.textures[k] == texture) return &g;
  return nullptr;
}

int32_t TextureGroup_GetListEntry(int32_t group, int32_t list, int32_t i) {
  const TextureGroup* g = TextureGroup_Get(group);
  if (!g || i < 0) return -1;
  // An unknown list number falls through to the tilesets here, but the range test in the return
  // rejects it before anything is read.
  const uint8_t* ids = list == TGLIST_SPRITES ? g->sprites : list == TGLIST_FONTS ? g->fonts : g->tilesets;
  const int32_t n = list == TGLIST_SPRITES ? g->spriteCount : list == TGLIST_FONTS ? g->fontCount : g->tilesetCount;
  return (list >= 0 && list <= 2 && i < n) ? int32_t(ReadLE32(ids + 4 * size_t(i))) : -1;
}

// A record whose load failed has no texture of its own; its error is noted before the walk stops
// there, so that a failed page makes the group report its error (and a group request fail) rather
// than look merely unloaded.
void TextureGroup_UpdateStatus(int32_t group) {
  TextureGroup* g = TextureGroup_Get(group);
  if (!g) return;
  // Both flags start set and the walk clears them, so a group without textures ends up loaded and
  // fetched.
  g->loaded = g->fetched = 1;
  g->loadError = 0;
  for (int32_t k = 0; k < g->textureCount; ++k) {
    const TextureRecord* r = Texture_GetRecord(g->textures[k]);
    if (r && r->loadError) g->loadError = 1;
    if (!GroupOwns(r)) {
      g->loaded = g->fetched = 0;
      return;
    }
    // A missing device texture clears only fetched, and the walk goes on because a later page may
    // still clear loaded.
    if (!r->texture->resources || !r->texture->resources->texture) g->fetched = 0;
  }
}

// Reads the flags as TextureGroup_UpdateStatus last left them. A Default group reports 2 straight
// after TGIN_Load, since only loaded is set there.
int32_t TextureGroup_GetStatus(int32_t group) {
  const TextureGroup* g = TextureGroup_Get(group);
  if (!g) return -1;
  if (g->fetched) return 3;
  if (TextureLoadManager_Get().FindGroupRequest(group, 0) >= 0) return g->loaded ? 2 : 1;
  return g->loaded ? 2 : 0;
}

bool TextureGroup_FileName(const TextureRecord* r, char* out, size_t outSize) {
  if (!out || !outSize) return false;
  out[0] = 0;
  if (!r) return false;
  int n = 0;
  if (const TextureGroup* g = TextureGroup_Get(r->group)) {
    const char* name = g->name ? g->name : "";
    const char* ext = g->extension ? g->extension : "";
    if (g->directory && g->directory[0])
      n = std::snprintf(out, outSize, "%s/%s_%d%s", g->directory, name, r->fileNumber, ext);
    else
      n = std::snprintf(out, outSize, "%s_%d%s", name, r->fileNumber, ext);
  } else {
    n = std::snprintf(out, outSize, "texture_%d.kztex", r->dataIndex);
  }
  // snprintf returns the full length even when it cuts the text: "ui_2.png" gives 8 and needs
  // outSize 9. The check runs on the joined name, so it covers directory, name and extension
  // together.
  if (n < 0 || size_t(n) >= outSize || !SafeRelativeName(out)) {
    out[0] = 0;
    return false;
  }
  return true;
}

// Must run before TextureGroup_FreeAll, since UnloadGroup looks up each group and its texture list
// in the table.
void TextureGroup_ReleaseAll() {
  TextureLoadManager& m = TextureLoadManager_Get();
  for (int32_t i = 0; i < TextureGroup_Count(); ++i)
    if (g_groups[size_t(i)].type == 1) m.UnloadGroup(i);
}

// ---- the debug overlay's list ----

void TextureGroup_SetTextDrawer(const TextureGroupTextDrawer* drawer) {
  g_drawer = drawer ? *drawer : TextureGroupTextDrawer();
}

void TextureGroup_DrawDebugInfo() {
  if (!g_drawer.draw || !g_drawer.width) return;
  constexpr uint32_t kOutline = 0xFF000000u, kWhite = 0xFFFFFFFFu;
  const float line = g_drawer.lineHeight;
  float column = 200;
  // The status column clears the widest name, internal ones included: a widest name of 250 gives
  // 270, then 280 with the gap, and short names give 210.
  for (const TextureGroup& g : g_groups) column = std::max(column, g_drawer.width(g.name ? g.name : "") + 20);
  column += 10;
  float y = 100;
  g_drawer.draw(10, y, "Texture Group Info", kOutline, kWhite);
  y += 2 * line;
  g_drawer.draw(10, y, "Name:", kOutline, kWhite);
  g_drawer.draw(column, y, "Status:", kOutline, kWhite);
  TextureLoadManager& m = TextureLoadManager_Get();
  for (size_t i = 0; i < g_groups.size(); ++i) {
    const TextureGroup& g = g_groups[i];
    // Skipped before y advances, so hidden groups leave no blank row.
    if (IsInternal(g)) continue;
    y += line;
    const char* status = nullptr;
    if (g.fetched)
      status = "Fetched";
    else if (m.FindGroupRequest(int32_t(i), 0) >= 0)
      status = g.loaded ? "Loaded" : "Loading";
    else
      status = g.loaded ? "Loaded" : "Unloaded";
    g_drawer.draw(10, y, g.name ? g.name : "", kOutline, kWhite);
    g_drawer.draw(column, y, status, kOutline, kWhite);
  }
}
