// The data-file image and its checked access helpers.
#include "runner/datafile/DataImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runner/platform/FileImage.h"

namespace {
// Holds one data-file block and answers offset and pointer questions about it for the loaders. The
// pointer, size, owner and code-block list are shared by the free functions here and are replaced
// together: setting an image clears the old one, and clearing drops the code blocks too. Reads and
// patches by file offset test their range against the size before touching bytes. The chunk
// helpers at the end work on a chunk's own body instead.
uint8_t* s_pImage = nullptr;
uint32_t s_imageSize = 0;
enum class EOwner { None, Array, FileImage } s_owner = EOwner::None;
// The byte-code blocks of the code entries, sorted by start: [start, end) file offsets.
std::vector<std::pair<uint32_t, uint32_t>> s_codeBlocks;
}  // namespace

void DataImage_Set(uint8_t* data, uint32_t size, bool owned) {
    DataImage_Clear();
    s_pImage = data;
    s_imageSize = data ? size : 0;
    s_owner = owned ? EOwner::Array : EOwner::None;
}

void DataImage_SetFileImage(uint8_t* data, uint32_t size) {
    DataImage_Clear();
    s_pImage = data;
    s_imageSize = data ? size : 0;
    s_owner = EOwner::FileImage;
}

void DataImage_Clear() {
    if (s_owner == EOwner::Array) delete[] s_pImage;
    // The release needs the size as well as the pointer, so both are reset only afterwards.
    if (s_owner == EOwner::FileImage) FileImage_Free(s_pImage, s_imageSize);
    s_pImage = nullptr;
    s_imageSize = 0;
    s_owner = EOwner::None;
    // The blocks are offsets into the image being dropped, so a new list must be set after the new
    // image.
    s_codeBlocks.clear();
}

void DataImage_SetCodeBlocks(std::vector<std::pair<uint32_t, uint32_t>> blocks) {
    // Sorting by start serves the binary search in DataImage_IsCodeWord and brings duplicates
    // together for std::unique.
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    s_codeBlocks = std::move(blocks);
}

bool DataImage_IsCodeWord(uint32_t offset, uint32_t length) {
    // Finds the first block starting beyond the offset; only blocks before it can hold the words.
    // With blocks [100,120) and [108,112), offset 112 and length 8, the walk back rejects the
    // second (120 > 112) and accepts the first.
    auto after = std::upper_bound(s_codeBlocks.begin(), s_codeBlocks.end(), offset,
                                  [](uint32_t o, const std::pair<uint32_t, uint32_t>& b) { return o < b.first; });
    // Blocks may overlap (entries that share code): any block holding the words will do.
    for (auto it = after; it != s_codeBlocks.begin();) {
        --it;
        // Alignment counts from the block's start, not from the start of the file.
        if ((uint64_t)offset + length <= it->second && (offset - it->first) % 4 == 0) return true;
    }
    return false;
}

uint8_t* DataImage_Start() { return s_pImage; }
uint32_t DataImage_Size() { return s_imageSize; }

bool Wad_ContainsPointer(const void* p) {
    if (!s_pImage || !p) return false;
    uintptr_t a = (uintptr_t)p, s = (uintptr_t)s_pImage;
    // The first test keeps the unsigned subtraction from wrapping.
    return a >= s && a - s < s_imageSize;
}

bool DataImage_ContainsRange(const void* p, uint64_t length) {
    // An empty range exactly at the image's end is accepted, although that pointer is not inside
    // the image.
    if (!Wad_ContainsPointer(p)) return length == 0 && p == s_pImage + s_imageSize && s_pImage;
    uint64_t off = (uintptr_t)p - (uintptr_t)s_pImage;
    return off + length <= s_imageSize;
}

bool DataImage_Has(uint32_t offset, uint64_t length) {
    return s_pImage && (uint64_t)offset + length <= (uint64_t)s_imageSize;
}

uint8_t* DataImage_At(uint32_t offset, uint64_t length) {
    return DataImage_Has(offset, length) ? s_pImage + offset : nullptr;
}

uint32_t DataImage_OffsetOf(const void* p) { return (uint32_t)((const uint8_t*)p - s_pImage); }

bool DataImage_ReadU32(uint32_t offset, uint32_t* out) {
    if (!DataImage_Has(offset, 4)) return false;
    *out = ReadLE32(s_pImage + offset);
    return true;
}

bool DataImage_ReadU16(uint32_t offset, uint16_t* out) {
    if (!DataImage_Has(offset, 2)) return false;
    *out = ReadLE16(s_pImage + offset);
    return true;
}

bool DataImage_ReadWords(uint32_t offset, uint32_t* words, uint32_t n) {
    // The 64-bit product matters: 4 * 0x40000000 would wrap to 0 in 32 bits.
    if (offset == 0 || !DataImage_Has(offset, 4ull * n)) return false;
    for (uint32_t i = 0; i < n; ++i) words[i] = ReadLE32(s_pImage + offset + 4ull * i);
    return true;
}

float DataImage_WordAsFloat(uint32_t bits) {
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

bool DataImage_NameChecked(uint32_t offset, const char** out) {
    *out = nullptr;
    if (offset == 0) return true;
    // Also keeps the remaining length passed to memchr from going below zero.
    if (!s_pImage || offset >= s_imageSize) return false;
    const void* end = memchr(s_pImage + offset, 0, s_imageSize - offset);
    if (!end) return false;
    *out = (const char*)(s_pImage + offset);
    return true;
}

const char* DataImage_Name(uint32_t offset) {
    const char* text = nullptr;
    // The result can be ignored because text stays null on failure.
    DataImage_NameChecked(offset, &text);
    return text;
}

bool DataImage_PatchU32(uint32_t offset, uint32_t value) {
    if (!DataImage_Has(offset, 4)) return false;
    WriteLE32(s_pImage + offset, value);
    return true;
}

bool DataImage_PatchU16(uint32_t offset, uint16_t value) {
    if (!DataImage_Has(offset, 2)) return false;
    s_pImage[offset] = (uint8_t)value;
    s_pImage[offset + 1] = (uint8_t)(value >> 8);
    return true;
}

bool CChunk::F32(uint32_t offset, float* out) const {
    uint32_t v;
    if (!U32(offset, &v)) return false;
    memcpy(out, &v, 4);
    return true;
}

void Chunk_SetTag(CChunk* chunk, const uint8_t* tagBytes) {
    // The first byte lands lowest, so "FORM" becomes 0x4D524F46.
    chunk->tag = ReadLE32(tagBytes);
    for (int i = 0; i < 4; ++i) {
        uint8_t c = tagBytes[i];
        chunk->tagText[i] = (c >= 0x20 && c < 0x7F) ? (char)c : '?';
    }
    chunk->tagText[4] = 0;
}

bool Chunk_CountedList(const CChunk& chunk, uint32_t offset, uint32_t* count, const uint8_t** values) {
    uint32_t n;
    if (!chunk.U32(offset, &n)) return false;
    // The U32 read succeeded, so offset + 4 cannot wrap. In a 12-byte chunk at offset 0, two
    // values fit (4 + 8) and three do not.
    if (!chunk.Has(offset + 4, (uint64_t)n * 4)) return false;
    *count = n;
    *values = chunk.data + offset + 4;
    return true;
}
