// The font table: every font asset (from the FONT chunk or added while the game runs) in one table
// indexed by its asset index, beside the fonts' asset names. Slots are appended (the arrays grow by
// five when full) and emptied by deletion; a deleted slot is never reused.
//
// The table is emptied at the start of each data load (Font_ResetTable, which also starts the
// FreeType library again) and filled from the FONT chunk (Font_LoadChunk); Font_ReleaseAll empties
// it at shutdown. The built-in default font lives outside the table (Font_GetBuiltin). Main thread
// only.
#pragma once
#include <cstdint>
#include <vector>

class ROzovAV;
struct CChunk;

void Font_ResetTable();
// The FONT chunk: u32 count, then count u32 record offsets (0 leaves the slot empty). False (the
// table holding what was read so far) when the list or a record does not fit the data file.
bool Font_LoadChunk(const CChunk& chunk);
// The same with the records' layout given (the data file's format version; tests and fuzzing).
bool Font_LoadChunkOfVersion(const CChunk& chunk, int32_t version);
// Shutdown: every font's texture, then as Font_ResetTable; the FreeType library is closed.
void Font_ReleaseAll();

// `font_add`: a new file font; its index, or -1 (nothing kept) when the font could not be made.
int32_t Font_Add(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last);
// `font_add_sprite`: the characters first, first + 1, ... one per frame of the sprite.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
// `font_add_sprite_ext`: the characters of the UTF-8 string map, one per frame.
int32_t Font_AddSpriteExt(int32_t sprite, const char* stringMap, bool proportional, int32_t separation);
// A sprite font in an existing slot (which keeps its name); false (the old font kept) when the slot
// is empty or the new font cannot be made.
bool Font_ReplaceSprite(int32_t font, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t font, int32_t sprite, const char* stringMap, bool proportional, int32_t separation);
// Deletes the font and its name; false for an index outside the table or an empty slot.
bool Font_Delete(int32_t index);

// Null outside the table or for an empty slot.
ROzovAV* Font_GetByIndex(int32_t index);
bool Font_Exists(int32_t index);
// Number of slots (filled or not).
int32_t Font_Count();
// The slots of the font table that hold a font now (font_delete empties a slot without shrinking
// the table, so this can be below Font_Count()).
int32_t Font_CountExisting();
// First filled slot whose asset name equals the text byte for byte; -1 when none.
int32_t Font_Find(const char* name);
// The asset name, or "<undefined>" for an index outside the table or an empty slot.
const char* Font_GetName(int32_t index);
void Font_ListIds(std::vector<int32_t>& out);

// The built-in default font, made on first use and kept for the process.
ROzovAV* Font_GetBuiltin();

// Installs the font module's steps: the load prelude and tail, shutdown, the sprite-font hooks.
void Font_InstallModule();
