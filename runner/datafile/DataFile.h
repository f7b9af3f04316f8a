// runner/datafile: the game data file: image, reader, chunk dispatch, game preparation, options.
//
// The game data file: reading it, its two passes over the chunks, and the chunk dispatcher.
//
// The data file is an IFF-style container: "FORM", a u32 size of everything after these 8 bytes,
// then chunks back to back (4-character tag, u32 body size, body). The file is read whole into the
// data image (runner/datafile/DataImage.h) and walked twice:
//   - the first pass (Code_Load, during start-up) reads the strings, the general header, the code
//     list, the variables and the extensions; meeting the general header runs the built-in
//     registration hook (every module registers its built-in functions there);
//   - the second pass (LoadGameData) hands every chunk, in file order, to the loader that the
//     dispatcher table (DataFile_Chunks.cpp) names for its tag.
// Every count, offset and length read from the file is checked against the chunk or the image; a
// corrupt file ends with a message naming the chunk and a false result, never with a crash.
#pragma once
#include <cstdint>

#include "runner/datafile/DataImage.h"

// ---- General header (GEN8) ----

// The fields of the general header the runner uses. Offsets are relative to the chunk body.
struct CGameHeader {
    bool loaded = false;
    uint8_t releaseByte = 1;        // 0: the game runs in debug mode
    uint8_t formatVersion = 0;
    const char* configName = "Default";
    uint32_t lastInstanceId = 0;
    uint32_t lastTileId = 0;
    uint32_t gameId = 0;
    const char* projectName = nullptr;
    uint32_t windowWidth = 0;       // format version 8 and above
    uint32_t windowHeight = 0;
    uint32_t windowFlags = 0;       // bit 0 fullscreen (cleared by "-inawindow")
    const char* displayName = nullptr;  // format version 10 and above
    uint32_t field104 = 0, field120 = 0, field124 = 0;  // stored, not used
    uint64_t featureMask = ~0ull;   // format version 12 and above; all bits set otherwise
    uint32_t roomOrderCount = 0;
    const uint8_t* roomOrder = nullptr;  // roomOrderCount u32 room indices, in the image
    float gameSpeed = 30.0f;        // format version 14 and above
};

// Window-flag bits of the header.
constexpr uint32_t kHeaderFlagFullscreen = 1u << 0;
constexpr uint32_t kHeaderFlagKeepAspect = 1u << 4;  // a window fitted to the screen keeps its shape
constexpr uint32_t kHeaderFlagResizable = 1u << 6;
constexpr uint32_t kHeaderFlagBorderless = 1u << 14;
constexpr uint32_t kHeaderFlagNoNativeLibraries = 1u << 12;
constexpr uint32_t kHeaderFlagExtension = 1u << 16;

const CGameHeader& Game_GetHeader();
// The room index at position `i` of the room order, -1 outside it.
int32_t Game_GetRoomOrder(uint32_t i);
// Reads a general header chunk into `header`. False, with a message naming what was wrong, when a
// field lies outside the chunk or a name offset outside the image.
bool GameHeader_Read(const CChunk& chunk, CGameHeader* header);

// Debug mode: the header's release byte is 0.
bool Game_IsDebugMode();
// New format: format version 15 and above; selects the CODE, FUNC and VARI layouts.
bool Game_IsNewFormat();

// ---- Settings from the command line (made by start-up before the first pass) ----

// "-inawindow": the header's fullscreen bit is cleared.
void DataFile_SetInAWindow(bool inAWindow);
bool DataFile_GetInAWindow();
// Whether the code count comes from the compiled-code link instead of the CODE chunk.
void DataFile_SetCompiledCodePresent(bool present);

// The built-in registration hook, run by the first pass when it meets the general header. Start-up
// installs the function that makes every module register its built-ins.
typedef void (*DataFile_InitFunctionsHook)();
void DataFile_SetInitFunctionsHook(DataFile_InitFunctionsHook hook);

// ---- Reading the file ----

// Reads the game file whole into the data image, and the debug-information file beside it when
// there is one. Prints "Reading File %s\n" then "Loaded File %s(%d)\n" or "FAILED to load File %s\n".
// False when the file cannot be read (or is larger than 4 GB).
bool DataFile_ReadGameFile(const char* path);
// The ".kzdebug" companion path of a game path, or false when the path has no extension.
bool DataFile_DebugPath(const char* path, char* out, uint32_t outSize);

// Makes a copy of `size` bytes the data image (for tests, fuzzing and embedded images).
void DataFile_SetImageCopy(const uint8_t* data, uint32_t size);

// ---- The two passes ----

// The first pass over the image: STRG, the general header, CODE, VARI and EXTN. False when the
// container size is wrong (nothing is read) or a chunk it reads is corrupt.
bool Code_Load(uint8_t* image, uint32_t size);
// The second pass: every chunk in file order through the dispatcher. Prints "LoadGameData()\n".
// False when a chunk has an unknown tag, a loader fails or the container is malformed.
bool LoadGameData();
// Game preparation, data side (after the timelines): prints "Object_Prepare() \n", prepares the
// objects and builds the per-event object lists and collision pairs; false, with "Failed to
// compile the actions in the objects.", when the objects cannot be prepared.
bool DataFile_PrepareObjects();
// At shutdown (and before a reload): forgets the image, the header and the stored lists, frees the
// debug-information file.
void Game_Unload();

// ---- The chunk dispatcher ----

// A chunk loader: reads one chunk; false when it is corrupt or cannot be loaded.
typedef bool (*ChunkLoader)(const CChunk& chunk);

// Loader slot of one tag. `owner` names the module that loads it (for the "not built" message).
struct ChunkLoaderEntry {
    char tag[5];
    ChunkLoader load;
    const char* owner;
};

// The dispatcher table for the second pass and the first pass (DataFile_Chunks.cpp).
ChunkLoader DataFile_FindLoader(uint32_t tag, bool* known);
ChunkLoader DataFile_FindFirstPassLoader(uint32_t tag);
// Replaces the second-pass loader of a tag (tests, and modules made after start-up); returns the
// previous one. Unknown tags are added.
ChunkLoader DataFile_SetChunkLoader(uint32_t tag, ChunkLoader load);
// Replaces the first-pass loader of one of the first pass's tags (STRG, GEN7, GEN8, GENL, CODE,
// VARI, EXTN); returns the previous one. Other tags are not read by the first pass: null, nothing
// changes.
ChunkLoader DataFile_SetFirstPassLoader(uint32_t tag, ChunkLoader load);
// The resets run before the second-pass walk, and the steps run after it, in table order.
void DataFile_RunLoadPrelude();
void DataFile_RunLoadTail();

// Loader of chunks that need no loading (read by the first pass, or unused): does nothing.
bool Chunk_Skip(const CChunk& chunk);
// Loader of chunks whose owning module is not in this runner yet: skips the chunk and says so on the
// info console, once per chunk kind and load.
bool Chunk_NotBuilt(const CChunk& chunk);
// True the first time a chunk kind is skipped in the current load (the load prelude forgets them).
bool DataFile_FirstSkipOfKind(uint32_t tag);

// ---- Loaders of this module ----

bool GameHeader_LoadChunk(const CChunk& chunk);   // GEN8 (second pass)
bool Strings_LoadChunk(const CChunk& chunk);      // STRG (first pass)
bool CodeList_LoadChunk(const CChunk& chunk);     // CODE (first pass)
bool CodeList_Convert(const CChunk& chunk);       // CODE (second pass)
// LINE (first pass): per code index, the file offset of its line table {u32 word count, then pairs
// of words: instruction byte offset, 0-based source line}, 0 for none. Optional.
bool LineTables_LoadChunk(const CChunk& chunk);
bool Glob_LoadChunk(const CChunk& chunk);         // GLOB
bool GameEnd_LoadChunk(const CChunk& chunk);      // VXEN
bool TexturePages_LoadChunk(const CChunk& chunk); // TPAG
bool Features_LoadChunk(const CChunk& chunk);     // FEAT
bool NineSlice_LoadChunk(const CChunk& chunk);    // NINE
bool Header_FirstPass(const CChunk& chunk);       // GEN7, GEN8, GENL (first pass)

// ---- Stored lists ----

// The string table: count, and the text of string i (null outside the table).
uint32_t Strings_GetCount();
const char* Strings_Get(uint32_t index);
// The code list of the CODE chunk: count and offsets of code entries.
uint32_t CodeList_GetCount();
uint32_t CodeList_GetOffset(uint32_t index);
bool CodeList_ChunkPresent();
// The line table offset of a code index (0: none).
uint32_t LineTables_GetOffset(uint32_t index);
// The global-initialisation (GLOB) and game-end (VXEN) code id lists.
uint32_t Glob_GetCount();
int32_t Glob_Get(uint32_t index);
uint32_t GameEnd_GetCount();
int32_t GameEnd_Get(uint32_t index);
// Empties the game-end code list (it runs once per process).
void GameEnd_Clear();
// The texture page entries (TPAG): count and the 22-byte entry i, in the image.
uint32_t TexturePages_GetCount();
uint8_t* TexturePages_Get(uint32_t index);
// The feature names (FEAT).
uint32_t Features_GetCount();
const char* Features_Get(uint32_t index);

// ---- Debug-information file (".kzdebug") ----

// Reads a debug-information image (takes ownership of a new[] block). False when the container is
// malformed; the tables then stay empty.
bool DebugFile_Load(uint8_t* data, uint32_t size);
void DebugFile_Free();
// The debug-information file's bytes as loaded (null when none was read).
const uint8_t* DebugFile_GetImage(uint32_t* size);
// The source text of code record `codeIndex`, or null.
const char* Game_GetSourceText(int32_t codeIndex);
// The script debug block (SCPT, after its first 4 bytes) and the instance debug block (INST, after
// its count) with their sizes; null when absent.
const uint8_t* DebugFile_GetScriptBlock(uint32_t* size);
const uint8_t* DebugFile_GetInstanceBlock(uint32_t* count, uint32_t* size);
