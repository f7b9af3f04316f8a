/*
 * Hashes a byte run to 32 bits by folding four-byte blocks into a seeded state, then the leftover
 * bytes and length, before a final scramble.
 */
#include "runner/platform/MurmurHash3.h"
#include <cstring>

namespace {
// r must stay within 1 to 31, as a shift by 32 is undefined.
inline uint32_t Rotl(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }
inline uint32_t FinalMix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}
}

// Blocks are read with memcpy (any alignment) in little-endian order, as the reference does on x86.
uint32_t MurmurHash3_x86_32(const void* bytes, int n, uint32_t seed)
{
    const auto* data = static_cast<const unsigned char*>(bytes);
    if (n < 0) n = 0;
    const int blocks = n / 4;
    const uint32_t c1 = 0xcc9e2d51u, c2 = 0x1b873593u;
    uint32_t h = seed;
    for (int i = 0; i < blocks; ++i) {
        uint32_t k;
        std::memcpy(&k, data + i * 4, 4);
        k *= c1;
        k = Rotl(k, 15);
        k *= c2;
        h ^= k;
        h = Rotl(h, 13);
        h = h * 5 + 0xe6546b64u;
    }
    const unsigned char* tail = data + blocks * 4;
    uint32_t k = 0;
    // For n = 7, one block is consumed and bytes 4 to 6 fall through all three cases.
    switch (n & 3) {
    case 3: k ^= uint32_t(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= uint32_t(tail[1]) << 8; [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = Rotl(k, 15);
        k *= c2;
        h ^= k;
    }
    // Without the length, trailing zero bytes in the tail would not change the hash.
    h ^= uint32_t(n);
    return FinalMix(h);
}
