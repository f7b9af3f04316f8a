// The sprite table: every sprite asset, from the data file or made while the game runs, in one
// table indexed by its asset index, beside a table of names and a name-to-index map.
//
// Slots are appended and never reused: deleting a sprite empties its slot for good. The name map
// hashes names (MurmurHash3, seed 0, 31 bits) and compares the names themselves on a hash match, so
// two names that share a hash never stand for each other.
//
// The table is emptied at the start of each data load (Sprite_ResetTable) and filled from the SPRT
// chunk (Sprite_LoadChunk); Sprite_FreeAll empties it at shutdown. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

class CInstance;
class CSprite;
struct CChunk;

// The sprite of an index: null when the index is negative, not below the count, or names an empty
// slot.
CSprite* Sprite_GetByIndex(int32_t index);
bool Sprite_Exists(int32_t index);
// The index of a name, -1 when there is none.
int32_t Sprite_Find(const char* name);
// The name, or "<undefined>" for an index outside the table or an empty slot.
const char* Sprite_GetName(int32_t index);
// Appends the index of every filled slot.
void Sprite_ListIds(std::vector<int32_t>& out);
int32_t Sprite_CountUsed();
// Slots in the table (filled or not).
int32_t Sprite_Count();
// Frame count of a sprite; 0 when it does not exist.
int32_t Sprite_GetFrameCount(int32_t sprite);

void Sprite_ResetTable();
// The SPRT chunk: u32 count, then count u32 record offsets (0 leaves the slot empty). False (the
// table holding what was read so far) when the list or a record does not fit the data file.
bool Sprite_LoadChunk(const CChunk& chunk);
// Graphics start-up: sprites made at run time (holding frame bitmaps) get their textures and
// entries again.
void Sprite_InitTextures();
void Sprite_FreeAll();

// A new empty sprite named "__newsprite<index>" (entered into the name map).
int32_t Sprite_AddEmpty();
// Copies source into destination (which keeps its index and name); false when either is outside
// the table or the source slot is empty.
bool Sprite_Assign(int32_t destination, int32_t source);
// A new sprite copied from index, independent of its source's images; -1 for a missing sprite.
int32_t Sprite_Duplicate(int32_t index);
// Frees the sprite and empties its slot (the count does not change); false for a missing sprite.
bool Sprite_Delete(int32_t index);
// Gives the sprite one 64 x 64 frame of a filled circle in the draw colour; the index, or -1 when
// the image could not be drawn.
int32_t Sprite_SetPlaceholderImage(int32_t index);

// The sprite-culling switch (gpu_set_sprite_cull); on by default.
void Sprite_SetCulling(bool on);
bool Sprite_GetCulling();

// The default drawing of an instance without a draw event: its sprite through CSprite::DrawInstance.
void Sprite_DrawInstanceDefault(CInstance* instance);

// Installs what other modules ask of sprites: the instance services (frame count, existence), the
// sprite-size variables, the default draw, the texture table's default-sprite lookup, and the
// start-up and shutdown steps.
void Sprite_InstallModule();
