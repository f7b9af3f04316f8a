#include "runner/buffer/BufferCrc.h"

#include <array>
#include <cstring>

namespace {

// kTables[0] is the classic byte table; kTables[k] advances a byte k further, so eight bytes are
// folded per step with eight independent look-ups ("slicing by eight").
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables MakeTables()
{
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}
constexpr CrcTables kTables = MakeTables();

}  // namespace

void Buffer_InitCrcTable() {}

uint32_t Buffer_Crc32Update(uint32_t crc, const void* bytes, int64_t length)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (length >= 8) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= crc;  // little-endian: the low word meets the running value
        crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
              kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
              kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
        p += 8;
        length -= 8;
    }
    for (int64_t i = 0; i < length; ++i) crc = kTables[0][(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t Buffer_Crc32(const void* bytes, int64_t length)
{
    return length > 0 ? Buffer_Crc32Update(0xFFFFFFFFu, bytes, length) : 0xFFFFFFFFu;
}

uint32_t Buffer_Crc32String(const char* text)
{
    if (!text) return 0xFFFFFFFFu;
    return Buffer_Crc32Update(0xFFFFFFFFu, text, int64_t(std::strlen(text)));
}
