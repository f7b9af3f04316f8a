// The font table: its reset and FONT chunk loader, the adding, replacing and deleting of fonts, the
// lookups, and the font module's place in the runner's life.
#include "runner/font/Font_Main.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runner/datafile/DataFile.h"
#include "runner/font/Font.h"
#include "runner/function/Function_Debug.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/UTF8.h"
#include "runner/run/Console.h"
#include "runner/run/RunModules.h"
#include "runner/sprite/Sprite_Main.h"

namespace {

// The two vectors run in parallel: position i in both is the same slot, so every change of length
// is made to both. A filled slot has a font and a name copy, an emptied one null in both. The
// separate capacity records the growth step, since reserve may allocate more than it is asked for.
struct FontTable {
  std::vector<ROzovAV*> fonts;
  std::vector<char*> names;  // owned
  size_t capacity = 0;
};

FontTable& Table() {
  static FontTable t;
  return t;
}

// The copy comes from KZ_ALLOC, so it has to be released with KZ_FREE and not with delete. A null
// text becomes an empty string.
char* CopyName(const char* text) {
  if (!text) text = "";
  const size_t n = std::strlen(text);
  auto* p = static_cast<char*>(KZ_ALLOC(n + 1));
  std::memcpy(p, text, n + 1);
  return p;
}

bool InTable(int32_t index) { return index >= 0 && size_t(index) < Table().fonts.size(); }

void DeleteAll() {
  FontTable& t = Table();
  for (size_t i = 0; i < t.fonts.size(); ++i) {
    delete t.fonts[i];
    if (t.names[i]) KZ_FREE(t.names[i]);
  }
  t.fonts.clear();
  t.names.clear();
  t.fonts.shrink_to_fit();
  t.names.shrink_to_fit();
  // Back to zero with the emptied arrays, so the next AppendSlot reserves five slots again.
  t.capacity = 0;
}

// A new slot at the end; the arrays grow by five when full.
int32_t AppendSlot() {
  FontTable& t = Table();
  // After a chunk of 12 fonts the capacity is 12, so the first added font raises it to 17 and the
  // next four fit without another reserve.
  if (t.fonts.size() == t.capacity) {
    t.capacity += 5;
    t.fonts.reserve(t.capacity);
    t.names.reserve(t.capacity);
  }
  t.fonts.push_back(nullptr);
  t.names.push_back(nullptr);
  return int32_t(t.fonts.size() - 1);
}

// Undoes an AppendSlot whose slot is still null. It frees nothing, so a font or name already
// stored there would leak.
void DropLastSlot() {
  FontTable& t = Table();
  t.fonts.pop_back();
  t.names.pop_back();
}

// Puts a made font into a new slot named "__newfont<index>", or destroys it and gives the slot back.
int32_t Adopt(ROzovAV* font) {
  const int32_t index = AppendSlot();
  // The slot is given back on failure, so the next font added gets this same index.
  if (!font->valid) {
    delete font;
    DropLastSlot();
    return -1;
  }
  char text[32];
  // In a table of three slots the new index is 3 and the name "__newfont3". The longest possible
  // int still fits in the 32 bytes.
  std::snprintf(text, sizeof text, "__newfont%d", index);
  Table().fonts[size_t(index)] = font;
  Table().names[size_t(index)] = CopyName(text);
  return index;
}

// The characters first, first + 1, ... one per frame of the sprite, as UTF-8.
std::string ConsecutiveMap(int32_t first, int32_t frames) {
  // With first 65 and three frames the map is "ABC". Zero or fewer frames give an empty map.
  std::string map;
  char buffer[4];
  for (int32_t k = 0; k < frames; ++k) {
    const uint32_t c = uint32_t(first + k);
    // A negative code turns into a huge unsigned value, so this one test ends the map at both
    // limits of the Unicode range. The map can then have fewer characters than the sprite has
    // frames.
    if (c == 0 || c > 0x10FFFF) break;
    // The length returned by the encoder is passed on because the four-byte buffer has no room for
    // a terminator after a four-byte character.
    map.append(buffer, size_t(UTF8_Encode(buffer, c)));
  }
  return map;
}

int32_t SpriteFrames(int32_t sprite) { return Sprite_GetFrameCount(sprite); }

// Takes ownership of the new font whatever the result: it is either stored or deleted here. The
// old font goes only after the new one has proved valid, and the slot's name is not touched.
bool Replace(int32_t index, ROzovAV* font) {
  if (!Font_Exists(index) || !font->valid) {
    delete font;
    return false;
  }
  delete Table().fonts[size_t(index)];
  Table().fonts[size_t(index)] = font;
  return true;
}

}  // namespace

// ---- loading ----

void Font_ResetTable() {
  // The fonts go first, while the library they were made with is still open. The flag is false
  // here, where the library starts again, and true in Font_ReleaseAll, where it stays closed.
  DeleteAll();
  Font_RestartLibrary(false);
}

// The record layout depends on the version in the game header, so the header has to be read before
// this runs.
bool Font_LoadChunk(const CChunk& chunk) { return Font_LoadChunkOfVersion(chunk, Game_GetHeader().formatVersion); }

bool Font_LoadChunkOfVersion(const CChunk& chunk, int32_t version) {
  Font_ResetTable();
  uint32_t count;
  const uint8_t* offsets;
  if (!Chunk_CountedList(chunk, 0, &count, &offsets)) {
    KZ_ERROR_PRINTF("FONT chunk: the font count does not fit the chunk's %u bytes\n", chunk.size);
    return false;
  }
  FontTable& t = Table();
  // All slots exist before any record is read, so a font's position in the list is its asset index
  // even when earlier entries are empty. Offsets 100, 0, 200 fill slots 0 and 2, giving a count of
  // 3 with 2 existing.
  t.fonts.assign(count, nullptr);
  t.names.assign(count, nullptr);
  t.capacity = count;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = ReadLE32(offsets + 4 * i);
    if (at == 0) continue;
    uint32_t nameAt = 0;
    const char* name = nullptr;
    // The name offset is the first word of the record. It is checked before the font is made, so a
    // bad one leaves the slot null.
    if (!DataImage_ReadU32(at, &nameAt) || !DataImage_NameChecked(nameAt, &name)) {
      KZ_ERROR_PRINTF("FONT chunk: the name of font %u at offset %u lies outside the data file\n", i, at);
      return false;
    }
    auto* font = new ROzovAV();
    // Stored before it is loaded, so the table already owns the font if LoadFromChunk fails, and
    // the next DeleteAll frees it.
    t.fonts[i] = font;
    // A record without a name keeps an empty one: Font_Find never matches it by accident.
    t.names[i] = CopyName(name ? name : "");
    if (!font->LoadFromChunk(at, version)) return false;
  }
  return true;
}

// Textures are released while the font objects still exist. The built-in font is outside the
// table, so DeleteAll does not reach it and it needs its own call before the library closes.
void Font_ReleaseAll() {
  for (ROzovAV* f : Table().fonts)
    if (f) f->FreeTexture();
  DeleteAll();
  Font_ReleaseBuiltin();
  Font_RestartLibrary(true);
}

// ---- adding and removing ----

int32_t Font_Add(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last) {
  return Adopt(new ROzovAV(fileName, size, bold, italic, first, last));
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
  // The string is local, so the pointer handed to the constructor is valid only until this
  // function returns.
  const std::string map = ConsecutiveMap(first, SpriteFrames(sprite));
  return Adopt(new ROzovAV(sprite, map.c_str(), proportional, separation));
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* stringMap, bool proportional, int32_t separation) {
  return Adopt(new ROzovAV(sprite, stringMap, proportional, separation));
}

bool Font_ReplaceSprite(int32_t font, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
  // Tested before the sprite font is built, so an empty slot costs no construction. Replace tests
  // again and deletes the new font if the slot is empty.
  if (!Font_Exists(font)) return false;
  const std::string map = ConsecutiveMap(first, SpriteFrames(sprite));
  return Replace(font, new ROzovAV(sprite, map.c_str(), proportional, separation));
}

bool Font_ReplaceSpriteExt(int32_t font, int32_t sprite, const char* stringMap, bool proportional,
                           int32_t separation) {
  if (!Font_Exists(font)) return false;
  return Replace(font, new ROzovAV(sprite, stringMap, proportional, separation));
}

// The slot stays in both arrays, so the indexes of later fonts do not shift. Deleting font 1 of
// four leaves a count of 4, and the next font added becomes 4.
bool Font_Delete(int32_t index) {
  if (!Font_Exists(index)) return false;
  FontTable& t = Table();
  t.fonts[size_t(index)]->FreeTexture();
  delete t.fonts[size_t(index)];
  t.fonts[size_t(index)] = nullptr;
  if (t.names[size_t(index)]) KZ_FREE(t.names[size_t(index)]);
  t.names[size_t(index)] = nullptr;
  return true;
}

// ---- lookups ----

ROzovAV* Font_GetByIndex(int32_t index) { return InTable(index) ? Table().fonts[size_t(index)] : nullptr; }
bool Font_Exists(int32_t index) { return Font_GetByIndex(index) != nullptr; }
int32_t Font_Count() { return int32_t(Table().fonts.size()); }

int32_t Font_CountExisting() {
  int32_t n = 0;
  for (int32_t i = 0, count = Font_Count(); i < count; ++i) n += Font_Exists(i) ? 1 : 0;
  return n;
}

int32_t Font_Find(const char* name) {
  if (!name) return -1;
  const FontTable& t = Table();
  for (size_t i = 0; i < t.fonts.size(); ++i)
    if (t.fonts[i] && t.names[i] && std::strcmp(t.names[i], name) == 0) return int32_t(i);
  return -1;
}

// The returned name belongs to the table and must not be kept across Font_Delete or a reset, which
// free it.
const char* Font_GetName(int32_t index) {
  if (!Font_Exists(index)) return "<undefined>";
  const char* n = Table().names[size_t(index)];
  return n ? n : "<undefined>";
}

// Appends in ascending order without clearing what the caller already has in the list.
void Font_ListIds(std::vector<int32_t>& out) {
  const FontTable& t = Table();
  for (size_t i = 0; i < t.fonts.size(); ++i)
    if (t.fonts[i]) out.push_back(int32_t(i));
}

void Font_InstallModule() {
  Run_ModuleHooks().fontsFree = Font_ReleaseAll;
  // The resource report of debug_event counts the fonts that exist now.
  Debug_SetResourceCounter(kResourceFont, [] {
    ResourceCounts c;
    c.count = Font_CountExisting();
    c.allocated = Font_Count();
    return c;
  });
}
