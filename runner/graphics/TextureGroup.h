// Texture groups: the TGIN table of the data file, the file names of dynamic texture pages, the
// group status, and the debug overlay's group list.
//
// A group of the Default type has its pages inside the data file and is loaded from the start. A
// dynamic group keeps its pages in image files beside the game ("<directory>/<group>_<n><ext>", or
// "<group>_<n><ext>" without a directory; a page of no group is "texture_<data index>.kztex"); they
// are read, decoded and made into GPU textures when the game loads the group or draws one of its
// pages. The requests that do that belong to the texture-load manager (TextureLoadManager.h); the
// file and decode steps of those requests are this module's (TextureGroupLoad.cpp).
//
// File names come from texts of the data file: a name that would leave the save area or the game's
// folder (an absolute path, a ".." component) is refused and the page fails to load.
//
// Main thread only, except that the status is read under the manager's lock by nothing else.
#pragma once
#include <cstddef>
#include <cstdint>

struct CChunk;
struct TextureRecord;
class TextureLoadManager;

struct TextureGroup {
  const char* name = nullptr;       // in the data file; "__KZ__..." names are engine-internal
  const char* directory = nullptr;  // null or empty: none
  const char* extension = nullptr;  // with its dot
  int32_t type = 0;                 // 0 Default (pages in the data file), 1 dynamic
  uint8_t loaded = 0;               // every texture has its own GPU texture
  uint8_t fetched = 0;              // loaded, and every device texture is made
  uint8_t loadError = 0;
  int32_t textureCount = 0, spriteCount = 0, fontCount = 0, tilesetCount = 0;
  int32_t* textures = nullptr;  // owned: texture indices (TXTR entry numbers until TXTR maps them)
  const uint8_t* sprites = nullptr;  // u32 ids inside the data file
  const uint8_t* fonts = nullptr;
  const uint8_t* tilesets = nullptr;
};

enum ETextureGroupList : int { TGLIST_SPRITES = 0, TGLIST_FONTS = 1, TGLIST_TILESETS = 2 };

// Reads the TGIN chunk (version 0 or 1): every record, text and list is checked against the data
// file; a bad one refuses the chunk with a line naming it. Replaces any earlier table.
bool TGIN_Load(const CChunk& chunk);
void TextureGroup_FreeAll();
int32_t TextureGroup_Count();
TextureGroup* TextureGroup_Get(int32_t group);
// The texture lists from TXTR entry numbers to texture indices, then each listed record's group
// (and internal byte); the TXTR loader runs both.
void TextureGroup_MapTextures();
void TextureGroup_AssignTextures();
// Name compared ignoring case; the first in table order, or null.
TextureGroup* TextureGroup_Find(const char* name, int32_t* index);
TextureGroup* TextureGroup_FindByTexture(int32_t texture);
// Entry i of a sprite, font or tileset list (-1 outside it).
int32_t TextureGroup_GetListEntry(int32_t group, int32_t list, int32_t i);
void TextureGroup_UpdateStatus(int32_t group);
// -1 invalid, 3 fetched, 2 loaded, 1 loading, 0 unloaded.
int32_t TextureGroup_GetStatus(int32_t group);

// The file a record's pixels come from; false (out "") when the name is refused or does not fit.
bool TextureGroup_FileName(const TextureRecord* record, char* out, size_t outSize);

// Installs the group module into the texture table and the texture-load manager (idempotent; the
// manager does it when it is first used).
void TextureGroup_Install();
void TextureGroup_InstallInto(TextureLoadManager& manager);
// Joins the runner's game end (TextureGroup_ReleaseAll) and shutdown (TextureGroup_FreeAll).
void TextureGroup_InstallModule();
// Game end: queued requests cancelled and every dynamic group's pages released (they load again on
// demand).
void TextureGroup_ReleaseAll();

// The debug overlay's group list ("Texture Group Info"); the overlay calls it while bit 0x80 of its
// flags is set. The text drawer is the overlay's: until one is installed nothing is drawn.
struct TextureGroupTextDrawer {
  // Outlined text at (x, y) in the given colours (0xAARRGGBB).
  void (*draw)(float x, float y, const char* text, uint32_t outline, uint32_t colour) = nullptr;
  float (*width)(const char* text) = nullptr;
  float lineHeight = 16;
};
void TextureGroup_SetTextDrawer(const TextureGroupTextDrawer* drawer);
void TextureGroup_DrawDebugInfo();
