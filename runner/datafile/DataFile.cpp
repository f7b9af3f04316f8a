// The game data file: reading, the container walk, the two passes and the general header.
#include "runner/datafile/DataFile.h"
#include "runner/debug/DebugCode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/value/Error.h"
#include "runner/platform/FileImage.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"

namespace {

CGameHeader s_header;
bool s_inAWindow = false;
bool s_compiledCodePresent = false;
bool s_codeChunkPresent = false;
bool s_newFormat = false;
bool s_codeConverted = false;  // the old-format code list was renumbered in this load
DataFile_InitFunctionsHook s_initFunctions = nullptr;

// Stored lists: pointers into the image with their counts.
struct CountedList {
    uint32_t count = 0;
    const uint8_t* values = nullptr;
    uint32_t Get(uint32_t i) const { return i < count ? ReadLE32(values + 4 * i) : 0; }
};
CountedList s_strings;   // offsets of string records (validated at load)
CountedList s_codeList;  // offsets of code entries
CountedList s_glob;
CountedList s_gameEnd;
CountedList s_texturePages;
CountedList s_lineTables; // LINE: per code index, the offset of its line table (0 none)
const char** s_features = nullptr;
uint32_t s_featureCount = 0;

// The debug-information file.
struct DebugFile {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    CountedList codeToEntry;     // DBGI: code index -> entry
    CountedList entryOffsets;    // DBGI: entry -> offset of the source text
    const uint8_t* scriptBlock = nullptr;
    uint32_t scriptSize = 0;
    const uint8_t* instanceBlock = nullptr;
    uint32_t instanceCount = 0, instanceSize = 0;
} s_debug;

void FreeFeatures() {
    delete[] s_features;
    s_features = nullptr;
    s_featureCount = 0;
}

// The header, flags and lists the first pass (Code_Load) stores, and those the second pass
// (LoadGameData) stores: pointers into an image, forgotten before another image is read.
void ForgetFirstPass() {
    s_header = CGameHeader();
    s_newFormat = false;
    s_codeChunkPresent = false;
    s_codeConverted = false;
    s_strings = s_codeList = s_lineTables = CountedList();
}

void ForgetSecondPass() {
    s_glob = s_gameEnd = s_texturePages = CountedList();
    FreeFeatures();
}

// Reads the FORM container head of `image`. Returns false for a block too small to hold it or
// without the "FORM" tag; *formSize receives the stored size.
bool ReadContainerHead(const uint8_t* image, uint32_t size, uint32_t* formSize) {
    if (!image || size < 8 || memcmp(image, "FORM", 4) != 0) return false;
    *formSize = ReadLE32(image + 4);
    return true;
}

// Walks the chunks of a container whose size was checked, calling `visit` for each chunk of
// non-zero size. A chunk that claims more bytes than remain, or stray bytes after the last chunk,
// end the walk with false. `visit` returns false to mark the walk failed; the walk goes on.
template <typename Visit>
bool WalkChunks(uint8_t* image, uint32_t size, const char* what, Visit visit) {
    bool ok = true;
    uint32_t pos = 8;
    while (pos < size) {
        if (size - pos < 8) {
            KZ_ERROR_PRINTF("%s: %u stray bytes at offset %u after the last chunk\n", what, size - pos, pos);
            return false;
        }
        CChunk chunk;
        Chunk_SetTag(&chunk, image + pos);
        chunk.size = ReadLE32(image + pos + 4);
        chunk.fileOffset = pos + 8;
        chunk.data = image + pos + 8;
        if (chunk.size > size - pos - 8) {
            KZ_ERROR_PRINTF("%s: chunk %s at offset %u claims %u bytes but only %u remain\n", what,
                            chunk.tagText, pos, chunk.size, size - pos - 8);
            return false;
        }
        if (chunk.size != 0 && !visit(chunk)) ok = false;
        pos += 8 + chunk.size;
    }
    return ok;
}

}  // namespace

// ---- Settings ----

void DataFile_SetInAWindow(bool inAWindow) { s_inAWindow = inAWindow; }
bool DataFile_GetInAWindow() { return s_inAWindow; }
void DataFile_SetCompiledCodePresent(bool present) { s_compiledCodePresent = present; }
void DataFile_SetInitFunctionsHook(DataFile_InitFunctionsHook hook) { s_initFunctions = hook; }

const CGameHeader& Game_GetHeader() { return s_header; }
bool Game_IsDebugMode() { return s_header.loaded && s_header.releaseByte == 0; }
bool Game_IsNewFormat() { return s_newFormat; }

int32_t Game_GetRoomOrder(uint32_t i) {
    if (i >= s_header.roomOrderCount || !s_header.roomOrder) return -1;
    return (int32_t)ReadLE32(s_header.roomOrder + 4 * i);
}

// ---- General header ----

namespace {
// Where the room order's count lies in the header, by format version.
uint32_t RoomOrderOffset(uint32_t version) {
    if (version < 8) return 44;
    if (version < 10) return 100;
    if (version == 10) return 104;
    if (version == 11) return 112;
    if (version == 12) return 120;
    if (version == 13) return 124;
    return 128;
}

bool HeaderName(const CChunk& chunk, uint32_t offset, const char* field, const char** out) {
    uint32_t nameOffset;
    if (!chunk.U32(offset, &nameOffset)) {
        KZ_ERROR_PRINTF("%s chunk: %s at offset %u lies past the chunk's %u bytes\n", chunk.tagText, field,
                        offset, chunk.size);
        return false;
    }
    if (!DataImage_NameChecked(nameOffset, out)) {
        KZ_ERROR_PRINTF("%s chunk: %s name offset %u lies outside the data file\n", chunk.tagText, field,
                        nameOffset);
        return false;
    }
    return true;
}

bool HeaderU32(const CChunk& chunk, uint32_t offset, const char* field, uint32_t* out) {
    if (chunk.U32(offset, out)) return true;
    KZ_ERROR_PRINTF("%s chunk: %s at offset %u lies past the chunk's %u bytes\n", chunk.tagText, field, offset,
                    chunk.size);
    return false;
}
}  // namespace

bool GameHeader_Read(const CChunk& chunk, CGameHeader* h) {
    CGameHeader r;
    uint32_t word0;
    if (!HeaderU32(chunk, 0, "release byte", &word0)) return false;
    r.releaseByte = (uint8_t)word0;
    r.formatVersion = (uint8_t)(word0 >> 8);
    const uint32_t v = r.formatVersion;
    if (!HeaderName(chunk, 8, "configuration", &r.configName)) return false;
    if (!r.configName) r.configName = "Default";
    if (!HeaderU32(chunk, 12, "last instance id", &r.lastInstanceId)) return false;
    if (!HeaderU32(chunk, 16, "last tile id", &r.lastTileId)) return false;
    if (!HeaderU32(chunk, 20, "game id", &r.gameId)) return false;
    if (!HeaderName(chunk, 40, "project", &r.projectName)) return false;
    if (v >= 8) {
        if (!HeaderU32(chunk, 60, "window width", &r.windowWidth)) return false;
        if (!HeaderU32(chunk, 64, "window height", &r.windowHeight)) return false;
        if (!HeaderU32(chunk, 68, "window flags", &r.windowFlags)) return false;
        if (s_inAWindow) r.windowFlags &= ~kHeaderFlagFullscreen;
    }
    if (v >= 10) {
        if (!HeaderName(chunk, 100, "display", &r.displayName)) return false;
        chunk.U32(104, &r.field104);  // stored, not used: absent in short headers
    }
    if (v >= 12) {
        if (!chunk.U64(112, &r.featureMask)) {
            KZ_ERROR_PRINTF("%s chunk: feature mask lies past the chunk's %u bytes\n", chunk.tagText, chunk.size);
            return false;
        }
        chunk.U32(120, &r.field120);
        chunk.U32(124, &r.field124);
    }
    const uint32_t orderAt = RoomOrderOffset(v);
    if (!Chunk_CountedList(chunk, orderAt, &r.roomOrderCount, &r.roomOrder)) {
        KZ_ERROR_PRINTF("%s chunk: the room order at offset %u does not fit the chunk's %u bytes\n", chunk.tagText,
                        orderAt, chunk.size);
        return false;
    }
    if (v >= 14) {
        const uint64_t speedAt = 172ull + 4ull * r.roomOrderCount;
        if (speedAt > 0xFFFFFFF0ull || !chunk.F32((uint32_t)speedAt, &r.gameSpeed)) {
            KZ_ERROR_PRINTF("%s chunk: the game speed at offset %llu lies past the chunk's %u bytes\n",
                            chunk.tagText, (unsigned long long)speedAt, chunk.size);
            return false;
        }
        // The frame timer paces the loop by this speed: a speed that is not a positive number of
        // frames per second (zero, negative, not a number, absurdly large) gives the default 30.
        if (!(r.gameSpeed > 0.0f && r.gameSpeed < 1.0e6f)) r.gameSpeed = 30.0f;
    }
    r.loaded = true;
    *h = r;
    return true;
}

bool Header_FirstPass(const CChunk& chunk) {
    KZ_DEBUG_PRINTF("Get Header Information\n");
    if (!GameHeader_Read(chunk, &s_header)) return false;
    s_newFormat = s_header.formatVersion >= 15;
    KZ_DEBUG_PRINTF("InitVXLFunctions\n");
    if (s_initFunctions) s_initFunctions();
    return true;
}

bool GameHeader_LoadChunk(const CChunk& chunk) {
    if (!GameHeader_Read(chunk, &s_header)) return false;
    s_newFormat = s_header.formatVersion >= 15;
    RoomOrder_Load(chunk);
    Room_SetNextInstanceId(s_header.lastInstanceId);
    Room_SetSecondIdCounter(s_header.lastTileId);
    return true;
}

// ---- Stored chunks ----

bool Strings_LoadChunk(const CChunk& chunk) {
    KZ_DEBUG_PRINTF("ID_STRG\n");
    CountedList list;
    if (!Chunk_CountedList(chunk, 0, &list.count, &list.values)) {
        KZ_ERROR_PRINTF("STRG chunk: the string count does not fit the chunk's %u bytes\n", chunk.size);
        return false;
    }
    // Each record is a u32 length, the characters and a NUL; check them all once so that
    // Strings_Get can hand out the text without further checks.
    for (uint32_t i = 0; i < list.count; ++i) {
        uint32_t at = list.Get(i), length;
        if (!DataImage_ReadU32(at, &length) || !DataImage_Has(at + 4, (uint64_t)length + 1) ||
            DataImage_Start()[at + 4 + (uint64_t)length] != 0) {
            KZ_ERROR_PRINTF("STRG chunk: string %u at offset %u lies outside the data file or is not terminated\n", i,
                            at);
            return false;
        }
    }
    s_strings = list;
    return true;
}

uint32_t Strings_GetCount() { return s_strings.count; }
const char* Strings_Get(uint32_t index) {
    if (index >= s_strings.count) return nullptr;
    return (const char*)DataImage_Start() + s_strings.Get(index) + 4;
}

namespace {
// Every code entry (offset 0 names none) must lie inside the CODE chunk, its record and its
// instructions both: an entry placed over STRG or TXTR would let byte code alias (and the reference
// chains of VARI and FUNC patch) other data. The instruction blocks are the only bytes those chains
// may patch. False, with the reader's load error, at the first entry outside.
bool NoteCodeBlocks(const CChunk& chunk, const CountedList& list) {
    const uint64_t chunkStart = chunk.fileOffset, chunkEnd = (uint64_t)chunk.fileOffset + chunk.size;
    const auto inside = [&](int64_t start, uint64_t length) {
        return start >= (int64_t)chunkStart && (uint64_t)start + length <= chunkEnd;
    };
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint32_t entry = list.Get(i);
        if (!entry) continue;
        const uint32_t header = s_newFormat ? 20 : 8;
        uint32_t length = 0, rel = 0;
        bool ok = inside(entry, header) && DataImage_ReadU32(entry + 4, &length);
        int64_t start = (int64_t)entry + 8;
        if (ok && s_newFormat) {
            ok = DataImage_ReadU32(entry + 12, &rel);
            start = (int64_t)entry + 12 + (int32_t)rel;
        }
        if (!ok || !inside(start, length)) {
            KZ_ERROR_PRINTF("CODE chunk: code entry %u at offset %u lies outside the CODE chunk\n", i, entry);
            DataImage_SetCodeBlocks({});
            return false;
        }
        blocks.emplace_back((uint32_t)start, (uint32_t)(start + length));
    }
    DataImage_SetCodeBlocks(std::move(blocks));
    return true;
}
}  // namespace

bool CodeList_LoadChunk(const CChunk& chunk) {
    KZ_DEBUG_PRINTF("Code_Load()\n");
    s_codeChunkPresent = true;
    CountedList list;
    if (!Chunk_CountedList(chunk, 0, &list.count, &list.values)) {
        KZ_ERROR_PRINTF("CODE chunk: the code count does not fit the chunk's %u bytes\n", chunk.size);
        return s_compiledCodePresent;
    }
    if (!NoteCodeBlocks(chunk, list)) return false;
    if (s_compiledCodePresent) return true;
    s_codeList = list;
    s_codeConverted = false;
    return true;
}

// Line tables are debugging aids: a table that does not fit is reported and the whole chunk is
// ignored, which costs only the line numbers of call stacks.
bool LineTables_LoadChunk(const CChunk& chunk) {
    s_lineTables = CountedList();
    CountedList list;
    if (!Chunk_CountedList(chunk, 0, &list.count, &list.values)) {
        KZ_ERROR_PRINTF("LINE chunk: the entry count does not fit the chunk's %u bytes; line tables ignored\n",
                        chunk.size);
        return true;
    }
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint32_t at = list.Get(i);
        if (!at) continue;
        uint32_t words = 0;
        const uint64_t rel = (uint64_t)at - chunk.fileOffset;
        if (at < chunk.fileOffset || rel > UINT32_MAX || !chunk.U32((uint32_t)rel, &words) || (words & 1) ||
            !chunk.Has((uint32_t)rel + 4, (uint64_t)words * 4)) {
            KZ_ERROR_PRINTF("LINE chunk: the line table of code %u at offset %u does not fit the chunk; line tables "
                            "ignored\n", i, at);
            return true;
        }
    }
    s_lineTables = list;
    return true;
}

uint32_t LineTables_GetOffset(uint32_t index) { return s_lineTables.Get(index); }

uint32_t CodeList_GetCount() { return s_codeList.count; }
uint32_t CodeList_GetOffset(uint32_t index) { return s_codeList.Get(index); }
bool CodeList_ChunkPresent() { return s_codeChunkPresent; }

namespace {
// The opcode renumbering of code older than format version 15 (see CodeList_Convert).
uint8_t OldOpcodeToNew(uint32_t old) {
    old &= 31;
    if (old == 0) return 0;
    if (old <= 16) return (uint8_t)(old + 4);
    if (old <= 22) return 21;
    if (old <= 30) return (uint8_t)(old - 1);
    return 31;
}
// Operand size by the instruction's first type (bits 16-19).
constexpr uint8_t kOperandSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};

// The new top byte for every old top byte: the top three bits kept, the opcode renumbered.
struct OpcodeTable {
    uint8_t top[256];
    OpcodeTable() {
        for (uint32_t b = 0; b < 256; ++b) top[b] = (uint8_t)((b & 0xE0u) | OldOpcodeToNew(b));
    }
};
const OpcodeTable s_opcodeTable;
}  // namespace

// Code of format version 15 and above is used as it is. Older code numbers its opcodes differently:
// each instruction word is renumbered in place, keeping the word's top three bits; comparisons
// (which all become opcode 21) keep their kind in bits 8-15. Operands are skipped, not converted.
//
// Conversion is not idempotent, so every word is converted at most once: the list is converted once
// per load (a second CODE chunk does not convert it again), and a word that an earlier entry's walk
// reached (an entry listed twice, or records that overlap) is skipped, though the walk still steps
// over its operand (the flag and type bits survive the conversion).
bool CodeList_Convert(const CChunk& chunk) {
    (void)chunk;
    if (s_newFormat || s_compiledCodePresent || s_codeConverted) return true;
    s_codeConverted = true;
    uint8_t* image = DataImage_Start();
    bool ok = true;
    std::vector<bool> touched(DataImage_Size());
    for (uint32_t i = 0; i < s_codeList.count; ++i) {
        const uint32_t entry = s_codeList.Get(i);
        uint32_t length;
        if (entry > 0xFFFFFFF7u || !DataImage_ReadU32(entry + 4, &length) || !DataImage_Has(entry + 8, length)) {
            KZ_ERROR_PRINTF("CODE chunk: code entry %u at offset %u lies outside the data file\n", i, entry);
            ok = false;
            continue;
        }
        uint8_t* code = image + entry + 8;
        uint32_t pc = 0;
        while (pc + 4 <= length) {
            const uint32_t word = ReadLE32(code + pc);
            const size_t at = (size_t)entry + 8 + pc;
            if (touched[at] || touched[at + 1] || touched[at + 2] || touched[at + 3]) {
                pc += 4;
                if (word & 0x40000000u) pc += kOperandSize[(word >> 16) & 15];
                continue;
            }
            touched[at] = touched[at + 1] = touched[at + 2] = touched[at + 3] = true;
            const uint32_t oldTop = word >> 24;
            const uint8_t top = s_opcodeTable.top[oldTop];
            uint32_t converted = (word & 0x00FFFFFFu) | ((uint32_t)top << 24);
            if ((top & 31) == 21) converted = (converted & 0xFFFF00FFu) | (((oldTop - 16u) & 0xFFu) << 8);
            WriteLE32(code + pc, converted);
            pc += 4;
            if (word & 0x40000000u) pc += kOperandSize[(word >> 16) & 15];
        }
    }
    return ok;
}

namespace {
bool StoreCountedList(const CChunk& chunk, CountedList* out) {
    CountedList list;
    if (!Chunk_CountedList(chunk, 0, &list.count, &list.values)) {
        KZ_ERROR_PRINTF("%s chunk: the count does not fit the chunk's %u bytes\n", chunk.tagText, chunk.size);
        return false;
    }
    *out = list;
    return true;
}
}  // namespace

bool Glob_LoadChunk(const CChunk& chunk) { return StoreCountedList(chunk, &s_glob); }
bool GameEnd_LoadChunk(const CChunk& chunk) { return StoreCountedList(chunk, &s_gameEnd); }
uint32_t Glob_GetCount() { return s_glob.count; }
int32_t Glob_Get(uint32_t index) { return index < s_glob.count ? (int32_t)s_glob.Get(index) : -1; }
uint32_t GameEnd_GetCount() { return s_gameEnd.count; }
int32_t GameEnd_Get(uint32_t index) { return index < s_gameEnd.count ? (int32_t)s_gameEnd.Get(index) : -1; }
void GameEnd_Clear() { s_gameEnd = CountedList(); }

// Texture page entries are read in place by every drawing path, so each one must lie wholly inside
// the image.
bool TexturePages_LoadChunk(const CChunk& chunk) {
    CountedList list;
    if (!StoreCountedList(chunk, &list)) return false;
    for (uint32_t i = 0; i < list.count; ++i) {
        if (!DataImage_Has(list.Get(i), 22)) {
            KZ_ERROR_PRINTF("TPAG chunk: texture page entry %u at offset %u lies outside the data file\n", i,
                            list.Get(i));
            return false;
        }
    }
    s_texturePages = list;
    return true;
}

uint32_t TexturePages_GetCount() { return s_texturePages.count; }
uint8_t* TexturePages_Get(uint32_t index) {
    if (index >= s_texturePages.count) return nullptr;
    return DataImage_Start() + s_texturePages.Get(index);
}

bool Features_LoadChunk(const CChunk& chunk) {
    CountedList list;
    if (!StoreCountedList(chunk, &list)) return false;
    const char** names = new const char*[list.count ? list.count : 1];
    for (uint32_t i = 0; i < list.count; ++i) {
        if (!DataImage_NameChecked(list.Get(i), &names[i])) {
            KZ_ERROR_PRINTF("FEAT chunk: feature name %u at offset %u lies outside the data file\n", i, list.Get(i));
            delete[] names;
            return false;
        }
    }
    FreeFeatures();
    s_features = names;
    s_featureCount = list.count;
    return true;
}

uint32_t Features_GetCount() { return s_featureCount; }
const char* Features_Get(uint32_t index) { return index < s_featureCount ? s_features[index] : nullptr; }

bool NineSlice_LoadChunk(const CChunk& chunk) {
    if (DataFile_FirstSkipOfKind(chunk.tag)) KZ_ERROR_PRINTF("Nine-slice resource type not handled yet\n");
    return true;
}

bool Chunk_Skip(const CChunk&) { return true; }

// ---- The passes ----

bool Code_Load(uint8_t* image, uint32_t size) {
    if (image != DataImage_Start() || size != DataImage_Size()) DataImage_Set(image, size, false);
    // What the first pass stores points into the image: a file read over an earlier one starts
    // without the earlier lists, so a chunk of the new file that is refused leaves none behind.
    ForgetFirstPass();
    uint32_t formSize = 0;
    if (!ReadContainerHead(image, size, &formSize)) {
        KZ_ERROR_PRINTF("Error attempting to load wad file: no FORM container (%u bytes)\n", size);
        return false;
    }
    if ((uint64_t)formSize + 8 != size) {
        VM_Error("Error attempting to load wad file with unexpected size %d szFORM %d\n", (int)size, (int)formSize);
        return false;
    }
    return WalkChunks(image, size, "data file", [](const CChunk& chunk) {
        ChunkLoader load = DataFile_FindFirstPassLoader(chunk.tag);
        if (load && chunk.tag == ChunkTag("VARI")) KZ_DEBUG_PRINTF("VARI_Load()\n");
        return load ? load(chunk) : true;
    });
}

bool LoadGameData() {
    KZ_INFO_PRINTF("LoadGameData()\n");
    uint8_t* image = DataImage_Start();
    const uint32_t size = DataImage_Size();
    KZ_DEBUG_PRINTF("initialise everything! %p, %u\n", (void*)image, size);
    DataFile_RunLoadPrelude();
    // Likewise for the lists this pass stores.
    ForgetSecondPass();
    if (!image) return false;
    uint32_t formSize = 0;
    // A container the first pass refused is refused here too: the caller's exit path depends on it.
    if (!ReadContainerHead(image, size, &formSize) || (uint64_t)formSize + 8 != size) return false;
    bool ok = WalkChunks(image, size, "data file", [](const CChunk& chunk) {
        KZ_DEBUG_PRINTF("Process Chunk: %s   %u  (%4.2fMB)\n", chunk.tagText, chunk.size,
                        chunk.size / 1048576.0);
        bool known = false;
        ChunkLoader load = DataFile_FindLoader(chunk.tag, &known);
        if (!known) {
            KZ_ERROR_PRINTF("unknown Chunk %s:%d\n", chunk.tagText, (int)chunk.tag);
            return false;
        }
        if (!load(chunk)) {
            KZ_ERROR_PRINTF("Failed to load chunk %s at offset %u\n", chunk.tagText, chunk.fileOffset - 8);
            return false;
        }
        return true;
    });
    DataFile_RunLoadTail();
    return ok;
}

void Game_Unload() {
    DataImage_Clear();
    ForgetFirstPass();
    ForgetSecondPass();
    DebugFile_Free();
}

// ---- Reading the files ----

bool DataFile_DebugPath(const char* path, char* out, uint32_t outSize) {
    if (!path) return false;
    const char* slash = strrchr(path, '/');
    const char* dot = strrchr(path, '.');
    if (!dot || (slash && dot < slash)) return false;
    const size_t stem = (size_t)(dot - path);
    if (stem + sizeof(".kzdebug") > outSize) return false;
    memcpy(out, path, stem);
    memcpy(out + stem, ".kzdebug", sizeof(".kzdebug"));
    return true;
}

void DataFile_SetImageCopy(const uint8_t* data, uint32_t size) {
    uint8_t* block = new uint8_t[size ? size : 1];
    if (size) memcpy(block, data, size);
    DataImage_Set(block, size, true);
}

bool DataFile_ReadGameFile(const char* path) {
    KZ_INFO_PRINTF("KZG Game launching. Game file: %s\n", path ? path : "(null)");
    char debugPath[4096];
    if (DataFile_DebugPath(path, debugPath, sizeof(debugPath))) {
        uint8_t* data;
        uint32_t size;
        const char* reason = "";
        if (FileImage_Read(debugPath, &data, &size, &reason)) {
            uint8_t* copy = new uint8_t[size ? size : 1];
            if (size) memcpy(copy, data, size);
            FileImage_Free(data, size);
            DebugFile_Load(copy, size);
        } else if (reason == kFileImageNotRegular) {
            // A companion that is there but is a FIFO, device or folder is refused like the game
            // file would be; a missing one is simply not used.
            KZ_INFO_PRINTF("FAILED to load File %s\n", debugPath);
            KZ_ERROR_PRINTF("%s: %s\n", debugPath, reason);
            return false;
        }
    }
    KZ_INFO_PRINTF("Reading File %s\n", path ? path : "(null)");
    uint8_t* data = nullptr;
    uint32_t size = 0;
    const char* reason = nullptr;
    if (!path || !FileImage_Read(path, &data, &size, &reason)) {
        KZ_INFO_PRINTF("FAILED to load File %s\n", path ? path : "(null)");
        if (reason == kFileImageNotRegular) KZ_ERROR_PRINTF("%s: %s\n", path, reason);
        return false;
    }
    KZ_INFO_PRINTF("Loaded File %s(%d)\n", path, (int)size);
    DataImage_SetFileImage(data, size);
    return true;
}

// ---- Debug-information file ----

bool DebugFile_Load(uint8_t* data, uint32_t size) {
    DebugFile_Free();
    s_debug.data = data;
    s_debug.size = size;
    uint32_t formSize;
    if (!ReadContainerHead(data, size, &formSize) || (uint64_t)formSize + 8 != size) {
        KZ_ERROR_PRINTF("Debug-information file: bad container size (%u bytes)\n", size);
        return false;
    }
    DebugFile d;
    d.data = data;
    d.size = size;
    bool ok = WalkChunks(data, size, "debug-information file", [&d](const CChunk& chunk) {
        KZ_DEBUG_PRINTF("Process Chunk: %s   %d\n", chunk.tagText, (int)chunk.size);
        if (chunk.tag == ChunkTag("DBGI")) {
            if (!Chunk_CountedList(chunk, 0, &d.codeToEntry.count, &d.codeToEntry.values) ||
                !Chunk_CountedList(chunk, 4 + 4 * d.codeToEntry.count, &d.entryOffsets.count,
                                   &d.entryOffsets.values)) {
                KZ_ERROR_PRINTF("DBGI chunk: the tables do not fit the chunk's %u bytes\n", chunk.size);
                d.codeToEntry = d.entryOffsets = CountedList();
                return false;
            }
        } else if (chunk.tag == ChunkTag("SCPT")) {
            if (chunk.size < 4) return false;
            d.scriptBlock = chunk.data + 4;
            d.scriptSize = chunk.size - 4;
        } else if (chunk.tag == ChunkTag("INST")) {
            if (!chunk.U32(0, &d.instanceCount)) return false;
            d.instanceBlock = chunk.data + 4;
            d.instanceSize = chunk.size - 4;
        }
        return true;
    });
    if (!ok) {
        KZ_ERROR_PRINTF("Debug-information file is corrupt; its tables are ignored\n");
        return false;
    }
    s_debug = d;
    return true;
}

void DebugFile_Free() {
    // Source texts inside the file go: line tables built from them with it.
    Debug_ClearLineTables();
    delete[] s_debug.data;
    s_debug = DebugFile();
}

const uint8_t* DebugFile_GetImage(uint32_t* size) {
    *size = s_debug.data ? s_debug.size : 0;
    return s_debug.data;
}

const char* Game_GetSourceText(int32_t codeIndex) {
    if (codeIndex < 0 || (uint32_t)codeIndex >= s_debug.codeToEntry.count) return nullptr;
    const uint32_t j = s_debug.codeToEntry.Get((uint32_t)codeIndex);
    if (j >= s_debug.entryOffsets.count) return nullptr;
    const uint32_t at = s_debug.entryOffsets.Get(j);
    if (at == 0 || at >= s_debug.size) return nullptr;
    if (!memchr(s_debug.data + at, 0, s_debug.size - at)) return nullptr;
    return (const char*)s_debug.data + at;
}

const uint8_t* DebugFile_GetScriptBlock(uint32_t* size) {
    *size = s_debug.scriptSize;
    return s_debug.scriptBlock;
}

const uint8_t* DebugFile_GetInstanceBlock(uint32_t* count, uint32_t* size) {
    *count = s_debug.instanceCount;
    *size = s_debug.instanceSize;
    return s_debug.instanceBlock;
}
