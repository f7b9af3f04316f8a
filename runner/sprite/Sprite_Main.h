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

// ---- sprites added from images (Sprite_Add.cpp) ----

// `sprite_add`: a new sprite from an image file, a data URI or a URL (downloaded; the index is
// returned at once and the image arrives with the image-loaded event 60). Flag A selects precise
// masks; flag B is not used by the loaders. With placeholderOnFailure a failed download gives the
// sprite the placeholder image. -1 (nothing kept) when the file is missing or cannot be decoded.
int32_t Sprite_Add(const char* name, int32_t count, bool flagA, bool removeBackground, bool smooth, bool flagB,
                   int32_t xo, int32_t yo, bool placeholderOnFailure);
// `sprite_add_ext`: a new sprite loaded in the background; event 60 reports the outcome. A name
// found nowhere posts status -3 and gives -1; a load that cannot start posts -4 and gives -1.
int32_t Sprite_AddExt(const char* name, int32_t count, int32_t xo, int32_t yo, bool prefetch);
// `sprite_replace`: the sprite's image from a file, data URI or URL (false at once for a URL: the
// image arrives with event 60).
bool Sprite_Replace(int32_t index, const char* name, int32_t count, bool flagA, bool removeBackground, bool smooth,
                    bool flagB, int32_t xo, int32_t yo);

// The record of a download started by Sprite_Add, Sprite_Replace or an extension: bits 0 flag A,
// 1 remove background, 2 smooth, 3 flag B.
struct SpriteAddRequest {
  int32_t index = -1;
  int32_t count = 0;
  int32_t xOrigin = 0, yOrigin = 0;
  int32_t bits = 0;
};
// An empty sprite that an extension fills later (its name entered at once) and its record.
SpriteAddRequest* Sprite_AddForExtension(int32_t* outIndex, int32_t xo, int32_t yo, int32_t count, int32_t bits);
void Sprite_FreeAddRequest(void* record);

// What a finished HTTP GET hands its completion.
struct SpriteHttpResult {
  const char* url = nullptr;
  int32_t httpStatus = 0;
  const uint8_t* data = nullptr;  // the body, or null when none arrived
  int32_t size = 0;
};
// A completion: answers the asynchronous event subtype to post (-1 none) and the map for it.
using SpriteHttpProcess = int32_t (*)(const SpriteHttpResult& result, void* user, int32_t* outMap);
using SpriteHttpCleanup = void (*)(void* user);
// Starts a GET whose completion runs on the main thread (its map posted as the event it answers)
// and whose clean-up runs afterwards; false when the request cannot be started. The HTTP module
// installs it; without one no download starts, and each is reported as one that got no bytes.
using SpriteHttpGet = bool (*)(const char* url, SpriteHttpProcess process, SpriteHttpCleanup cleanup, void* user);
void Sprite_SetHttpGet(SpriteHttpGet get);

// Completion of sprite_add, sprite_replace and extension downloads: the result map {"filename",
// "id", "http_status", "status"} and, with status 200 and bytes, the image decoded into the sprite.
// Answers 60.
int32_t Sprite_OnHttpImage(const SpriteHttpResult& result, SpriteAddRequest* request, int32_t* outMap);
// Completion of a sprite_add_ext download (its request found by id); answers -1 (the manager posts
// the event).
int32_t Sprite_OnHttpImageExt(const SpriteHttpResult& result, int32_t requestId, int32_t* outMap);
// Completions of a sprite_add_ext file read and decode (any thread; they own what they are handed).
void Sprite_OnFileRead(uint8_t* bytes, int32_t size, int32_t requestId);
void Sprite_OnImageDecoded(uint8_t* pixels, int32_t width, int32_t height, int32_t requestId);
// Every instance of the room (active or deactivated) that collides by the sprite gets its box and
// its place in the collision tree recomputed: by its mask when it has one, else by its sprite.
void Instance_RefreshBBoxesForSprite(int32_t sprite);

// The sprite-culling switch (gpu_set_sprite_cull); on by default.
void Sprite_SetCulling(bool on);
bool Sprite_GetCulling();

// The default drawing of an instance without a draw event: its sprite through CSprite::DrawInstance.
void Sprite_DrawInstanceDefault(CInstance* instance);

// Installs what other modules ask of sprites: the instance services (frame count, existence), the
// sprite-size variables, the default draw, the texture table's default-sprite lookup, and the
// start-up and shutdown steps.
void Sprite_InstallModule();
