// The data-file image: the whole game data file, read into one block that lives until shutdown.
//
// Loaders use much of the image in place (names, texture page entries, code bytes...), so the image
// is never moved while a game is loaded. Every reference inside the file is an unsigned 32-bit offset
// from the start of the file, 0 meaning "none". Nothing outside this module may trust such an offset:
// the helpers below check it against the image before any byte is read or written.
//
// In-place patches (the FUNC and VARI reference chains, the texture page renumbering, the old code
// renumbering) go through DataImage_PatchU32 / DataImage_PatchU16, which refuse a position that does
// not lie wholly inside the image.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// ---- The image ----

// Makes `data` (of `size` bytes) the current image. When `owned` the image takes the block (it was
// allocated with new[]) and frees it in DataImage_Clear. Any previous image is cleared first.
void DataImage_Set(uint8_t* data, uint32_t size, bool owned);
// Makes a block of FileImage_Read (runner/platform/FileImage.h) the current image, owned by it.
void DataImage_SetFileImage(uint8_t* data, uint32_t size);
// Forgets the image (frees it when owned).
void DataImage_Clear();

uint8_t* DataImage_Start();
uint32_t DataImage_Size();

// ---- Checks ----

// Whether the pointer lies inside the image (start <= p < end). Code that frees asset data asks this
// first: data inside the image is never freed on its own.
bool Wad_ContainsPointer(const void* p);
// Whether the `length` bytes at `p` lie wholly inside the image.
bool DataImage_ContainsRange(const void* p, uint64_t length);
// Whether the `length` bytes at file offset `offset` lie wholly inside the image.
bool DataImage_Has(uint32_t offset, uint64_t length);
// The address of `length` bytes at `offset`, or null when they do not lie wholly inside the image.
uint8_t* DataImage_At(uint32_t offset, uint64_t length);
// The file offset of a pointer inside the image (the pointer must be inside).
uint32_t DataImage_OffsetOf(const void* p);

// ---- Reads ----

// Reads a little-endian value at a file offset; false (and *out untouched) when outside the image.
bool DataImage_ReadU32(uint32_t offset, uint32_t* out);
bool DataImage_ReadU16(uint32_t offset, uint16_t* out);
// Reads `n` consecutive 32-bit words at `offset`; false (nothing read) when offset is 0 or the
// words are not all inside the image.
bool DataImage_ReadWords(uint32_t offset, uint32_t* words, uint32_t n);
// A stored 32-bit word reinterpreted as the float whose bits it holds.
float DataImage_WordAsFloat(uint32_t bits);

// The NUL-terminated text whose first character is at `offset`. Null for offset 0 and for a text
// that starts outside the image or has no terminator before the image ends.
const char* DataImage_Name(uint32_t offset);
// Like DataImage_Name, but tells apart "none" (offset 0: true, *out null) from a bad offset (false).
bool DataImage_NameChecked(uint32_t offset, const char** out);

// ---- Bounds-checked patches ----

// Writes a little-endian value at a file offset. Returns false, writing nothing, unless every byte
// of the value lies inside the image.
bool DataImage_PatchU32(uint32_t offset, uint32_t value);
bool DataImage_PatchU16(uint32_t offset, uint16_t value);

// ---- Little-endian helpers for any byte block ----

inline uint32_t ReadLE32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
inline uint16_t ReadLE16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
inline uint64_t ReadLE64(const uint8_t* p) { return (uint64_t)ReadLE32(p) | ((uint64_t)ReadLE32(p + 4) << 32); }
inline void WriteLE32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); p[2] = (uint8_t)(v >> 16); p[3] = (uint8_t)(v >> 24);
}

// ---- A chunk as its loader sees it ----

// The body of one chunk of the container: a view whose every read is checked against the body's
// size. `fileOffset` is where the body starts in the file (for error messages and for offsets that
// count from the start of the file).
struct CChunk {
    uint32_t tag = 0;            // four characters in file order, read as a little-endian u32
    char tagText[5] = {};        // the tag as text (non-printable bytes shown as '?')
    uint8_t* data = nullptr;     // first byte of the body
    uint32_t size = 0;           // body size in bytes
    uint32_t fileOffset = 0;     // offset of the body from the start of the file

    bool Has(uint32_t offset, uint64_t length) const {
        return (uint64_t)offset + length <= (uint64_t)size;
    }
    bool U32(uint32_t offset, uint32_t* out) const {
        if (!Has(offset, 4)) return false;
        *out = ReadLE32(data + offset);
        return true;
    }
    bool I32(uint32_t offset, int32_t* out) const {
        uint32_t v;
        if (!U32(offset, &v)) return false;
        *out = (int32_t)v;
        return true;
    }
    bool U64(uint32_t offset, uint64_t* out) const {
        if (!Has(offset, 8)) return false;
        *out = ReadLE64(data + offset);
        return true;
    }
    bool F32(uint32_t offset, float* out) const;
};

// Fills the tag fields of a chunk from the four tag bytes.
void Chunk_SetTag(CChunk* chunk, const uint8_t* tagBytes);
// The tag of four characters as the little-endian u32 the dispatcher compares.
constexpr uint32_t ChunkTag(const char (&t)[5]) {
    return (uint32_t)(uint8_t)t[0] | ((uint32_t)(uint8_t)t[1] << 8) | ((uint32_t)(uint8_t)t[2] << 16) |
           ((uint32_t)(uint8_t)t[3] << 24);
}

// Reads a counted list of u32 at `offset` of the chunk: u32 count, then count u32 values. False when
// the count or the values do not fit the chunk. *values points into the chunk.
bool Chunk_CountedList(const CChunk& chunk, uint32_t offset, uint32_t* count, const uint8_t** values);

// ---- Reference chains ----

// The byte-code blocks of the code entries ([start, end) file offsets), set when the code list is
// read; the image's other bytes (strings, tables, headers) are never patched by a chain. Cleared
// with the image.
void DataImage_SetCodeBlocks(std::vector<std::pair<uint32_t, uint32_t>> blocks);
// Whether [offset, offset + length) lies inside one byte-code block, starting on a whole word of it.
bool DataImage_IsCodeWord(uint32_t offset, uint32_t length);

// Walks a reference chain of byte code in the image and patches each use: `uses` uses, the first
// with its operand word at `operandPosition` (the instruction word is the 4 bytes before it). For
// each use `visit(instruction, operand, &newOperand, &delta)` returns the operand to store and the
// signed distance from this use to the next. Returns false, stopping, at the first use whose two
// words do not lie inside one byte-code block as whole words (the uses before it stay patched);
// true when every use was patched.
template <class Visit>
bool DataImage_PatchChain(uint32_t operandPosition, uint32_t uses, Visit visit) {
    int64_t pos = operandPosition;
    for (uint32_t i = 0; i < uses; ++i) {
        uint32_t instruction, operand;
        if (pos < 4 || pos > 0xFFFFFFFFll || !DataImage_IsCodeWord((uint32_t)pos - 4, 8) ||
            !DataImage_ReadU32((uint32_t)pos - 4, &instruction) || !DataImage_ReadU32((uint32_t)pos, &operand))
            return false;
        uint32_t newOperand = operand;
        int64_t delta = 0;
        visit(instruction, operand, &newOperand, &delta);
        DataImage_PatchU32((uint32_t)pos, newOperand);
        pos += delta;
    }
    return true;
}
