// The texture table: every texture the runner draws with is a slot (texture index) of one growable
// table of TextureRecords. Records stand for an entry of the data file's TXTR chunk (a texture page
// whose pixels lie in the data file or in a file loaded on demand) or for a texture made at run time
// (surfaces, glyph pages, added images, the built-in white texture). A record holds the declared
// size, the texel sizes that turn texel coordinates into texture coordinates, and its GPUTexture.
//
// Every drawing path gets a usable record through Texture_Resolve, which starts the load of an
// unloaded texture and, while it loads, lends the default sprite's first page or the
// "fallbacktexture" embedded image's page. The load requests themselves (files, groups) belong to
// the texture-load manager (TextureLoadManager.h).
//
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

struct GPUTexture;
struct TexturePageEntry;
struct CChunk;

struct TextureRecord {
  GPUTexture* texture = nullptr;  // owned unless borrowed
  int16_t width = 0, height = 0;  // as declared (TXTR entry or maker)
  float texelWidth = 0, texelHeight = 0;  // 1 / the held size
  int16_t heldWidth = 0, heldHeight = 0;  // size of the image held
  int32_t mipLevels = 0;  // asked for by the TXTR entry (0 none)
  int32_t dataIndex = -1;  // TXTR entry number; -1 for a texture made at run time
  int32_t fileNumber = 0;  // number within its group's files
  int32_t group = -1;
  int32_t loadError = 0;  // -1 once loading its file failed
  uint8_t inUse = 0;
  uint8_t borrowed = 0;  // `texture` is another record's, lent while this one loads
  uint8_t internal = 0;  // of an engine-internal group: loads on use even with implicit loading off
};

// ---- table and records ----

int Texture_AllocSlot();
// The record when the index is within the used count and in use, else null; loads nothing.
TextureRecord* Texture_GetRecord(int index);
int Texture_GetUsedCount();
int Texture_GetAllocatedCount();
// Report pending OR loaded (the record owns its texture), after starting a load when needed: by
// group (a dynamic group the record belongs to) or by texture request; the request runs to its end
// inside the call when synchronous, else it is queued. With implicit loading off only forced or
// internal textures load.
bool Texture_EnsureLoaded(int index, bool reportPending, bool force, bool synchronous, bool viaGroup);
// The record to draw with, or null: loaded, or lending the default sprite's or the fallback
// entry's page while it loads.
TextureRecord* Texture_Resolve(int index, bool reportPending, bool force, bool synchronous, bool viaGroup);
// The record's own GPU texture (null when there is none or it is borrowed).
GPUTexture* Texture_GetGPUTexture(int index);
void Texture_Preload(int index);
void Texture_Touch(int index);
// Texture-coordinate extent of a texture index or a handed-out page entry value; 1.0 for -1, an
// unknown small index, an unknown large value or when nothing resolves.
double Texture_GetUVWidth(int64_t value);
double Texture_GetUVHeight(int64_t value);
bool Texture_IsFormatSupported(uint32_t format);
void Texture_UpdateGroupStatus(int index);
// Destroys a record's own texture; run-time records give their slot back, TXTR records keep theirs
// (and their data index) so that they can load again.
void Texture_Free(int index);
// Runner shutdown: every own texture, every record and the array; the draw state returns to its
// defaults.
void Texture_FreeAll();
// Graphics start-up: forgets every record without touching GPU textures.
void Texture_ClearTable();
// Counts Texture_FreeAll and Texture_ClearTable calls: an index kept across a change of it names
// nothing (the built-in font remakes its texture then).
uint32_t Texture_GetTableGeneration();

// ---- makers (each returns the new texture index, -1 when nothing could be made) ----

// An encoded image handed to a maker is taken over (a malloc'd block, freed with the texture) unless
// it lies in the data file or the built-in image block; on failure the caller keeps it.

// For the TXTR loader: with data, a texture from the image (its header gives the sizes); without,
// a 1 x 1 placeholder record whose pixels come from a file.
int Texture_CreateFromTXTREntry(const uint8_t* data, uint32_t size, bool allowScale);
// Raw texels when size is width x height x bytes per texel of the format (copied), else an encoded
// image.
int Texture_CreateFromMemory(int width, int height, const uint8_t* data, uint32_t size, uint32_t format);
int Texture_CreateRenderTarget(int width, int height, bool renderTarget, bool extra, uint32_t format);
int Texture_CreateFromFileData(const uint8_t* data, uint32_t size);
// White texels with the given bytes as alpha.
int Texture_CreateFromAlpha8(int width, int height, const uint8_t* alpha);

// ---- embedded images (EMBI) ----

struct EmbeddedImage {
  const char* name;         // in the data file
  TexturePageEntry* entry;  // in the data file, or null
};
bool EMBI_Load(const CChunk& chunk);
// With matchSubstring, the first entry whose name contains the text; else the first equal name.
const EmbeddedImage* EmbeddedImage_Find(const char* name, bool matchSubstring);
// After all chunks: the fallback entry is the first image whose name contains "fallbacktexture".
void Texture_SetFallback();
const TexturePageEntry* Texture_GetFallbackEntry();
void EmbeddedImage_Clear();

// ---- TXTR ----

// One record per TXTR entry (the image inside the data file, or a placeholder for a page loaded
// from its own file), then every texture page entry's page renumbered from TXTR entry number to
// texture index in place.
bool TXTR_Load(const CChunk& chunk);
// The texture index of TXTR entry i, -1 outside the chunk.
int Texture_IndexOfTXTREntry(int entry);
int Texture_GetTXTRCount();

// ---- services of neighbouring modules ----

// Texture groups (their table and requests belong to the texture-group module). Without them no
// group is dynamic and nothing is reported.
struct TextureGroupHooks {
  bool (*isDynamic)(int group) = nullptr;
  bool (*isLoaded)(int group) = nullptr;
  void (*markNotLoaded)(int group) = nullptr;
  void (*updateStatus)(int group) = nullptr;
  const char* (*nameOfTexture)(int textureIndex) = nullptr;  // the first group holding it, or null
  void (*mapTextures)() = nullptr;  // after TXTR: the groups' lists from TXTR entry numbers to indices
};
void Texture_SetGroupHooks(const TextureGroupHooks& hooks);
// The texture index of a sprite's first frame (-1 when the sprite does not exist or has none): the
// sprite module's answer, used to lend the default sprite.
void Texture_SetSpriteFirstTextureHook(int (*hook)(int sprite));

// `texture_debug_messages`: above 0 the loader reports loads; not 0 logs device textures made and
// released (Texture_LogUnpacked / Texture_LogFlushed).
void Texture_SetDebugLevel(int level);
int Texture_GetDebugLevel();
void Texture_LogUnpacked(const GPUTexture* texture);
void Texture_LogFlushed(const GPUTexture* texture);
