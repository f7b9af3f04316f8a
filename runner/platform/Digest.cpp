// SHA-1 (FIPS 180-1) and MD5 (RFC 1321), computed exactly as the standards define them.
#include "runner/platform/Digest.h"

#include <cstring>

namespace {

inline uint32_t Rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// One 80-round SHA-1 compression of the context's full block into H0..H4; empties the block.
void SHA1_ProcessBlock(SHA1Context* c)
{
    static const uint32_t K[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    uint32_t W[80];
    for (int t = 0; t < 16; ++t)
        W[t] = static_cast<uint32_t>(c->block[t * 4]) << 24 | static_cast<uint32_t>(c->block[t * 4 + 1]) << 16 |
               static_cast<uint32_t>(c->block[t * 4 + 2]) << 8 | static_cast<uint32_t>(c->block[t * 4 + 3]);
    for (int t = 16; t < 80; ++t) W[t] = Rotl(W[t - 3] ^ W[t - 8] ^ W[t - 14] ^ W[t - 16], 1);

    uint32_t A = c->hash[0], B = c->hash[1], C = c->hash[2], D = c->hash[3], E = c->hash[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f;
        if (t < 20) f = (B & C) | (~B & D);
        else if (t < 40) f = B ^ C ^ D;
        else if (t < 60) f = (B & C) | (B & D) | (C & D);
        else f = B ^ C ^ D;
        uint32_t temp = Rotl(A, 5) + f + E + W[t] + K[t / 20];
        E = D;
        D = C;
        C = Rotl(B, 30);
        B = A;
        A = temp;
    }
    c->hash[0] += A;
    c->hash[1] += B;
    c->hash[2] += C;
    c->hash[3] += D;
    c->hash[4] += E;
    c->blockIndex = 0;
}

// The 0x80 marker, zeros up to byte 56 (through an extra block when there is no room left), and
// the bit length big-endian, high word first.
void SHA1_Pad(SHA1Context* c)
{
    if (c->blockIndex > 55) {
        c->block[c->blockIndex++] = 0x80;
        while (c->blockIndex < 64) c->block[c->blockIndex++] = 0;
        SHA1_ProcessBlock(c);
        while (c->blockIndex < 56) c->block[c->blockIndex++] = 0;
    } else {
        c->block[c->blockIndex++] = 0x80;
        while (c->blockIndex < 56) c->block[c->blockIndex++] = 0;
    }
    for (int i = 0; i < 4; ++i) {
        c->block[56 + i] = static_cast<uint8_t>(c->lengthHigh >> (24 - 8 * i));
        c->block[60 + i] = static_cast<uint8_t>(c->lengthLow >> (24 - 8 * i));
    }
    SHA1_ProcessBlock(c);
}

// One 64-step MD5 transform of a block read as 16 little-endian words.
void MD5_Transform(uint32_t state[4], const uint8_t block[64])
{
    static const uint32_t T[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
    };
    static const int S[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    uint32_t X[16];
    for (int i = 0; i < 16; ++i)
        X[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        int round = i / 16;
        uint32_t f;
        int k;
        switch (round) {
            case 0: f = (b & c) | (~b & d); k = i; break;
            case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) & 15; break;
            case 2: f = b ^ c ^ d; k = (3 * i + 5) & 15; break;
            default: f = c ^ (b | ~d); k = (7 * i) & 15; break;
        }
        uint32_t next = b + Rotl(a + f + X[k] + T[i], S[round][i & 3]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

void SHA1_Reset(SHA1Context* c)
{
    if (!c) return;
    std::memset(c, 0, sizeof *c);
    c->hash[0] = 0x67452301;
    c->hash[1] = 0xEFCDAB89;
    c->hash[2] = 0x98BADCFE;
    c->hash[3] = 0x10325476;
    c->hash[4] = 0xC3D2E1F0;
}

void SHA1_Input(SHA1Context* c, const void* bytes, size_t count)
{
    if (!c || count == 0 || !bytes) return;
    if (c->computed || c->corrupted) {
        c->corrupted = 1;
        return;
    }
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        c->block[c->blockIndex++] = p[i];
        c->lengthLow += 8;
        if (c->lengthLow == 0 && ++c->lengthHigh == 0) {
            c->corrupted = 1;  // the message is too long to have a defined digest
            return;
        }
        if (c->blockIndex == 64) SHA1_ProcessBlock(c);
    }
}

bool SHA1_Result(SHA1Context* c)
{
    if (!c || c->corrupted) return false;
    if (c->computed) return true;
    SHA1_Pad(c);
    // The message block may hold message bytes; clear it like the length so nothing lingers.
    std::memset(c->block, 0, sizeof c->block);
    c->lengthLow = 0;
    c->lengthHigh = 0;
    c->computed = 1;
    return true;
}

void SHA1_ToHex(const SHA1Context* c, char out[41])
{
    static const char digits[] = "0123456789abcdef";
    for (int w = 0; w < 5; ++w)
        for (int n = 0; n < 8; ++n) out[w * 8 + n] = digits[(c->hash[w] >> (28 - 4 * n)) & 0xF];
    out[40] = 0;
}

void MD5_Init(MD5Context* c)
{
    if (!c) return;
    std::memset(c, 0, sizeof *c);
    c->state[0] = 0x67452301;
    c->state[1] = 0xEFCDAB89;
    c->state[2] = 0x98BADCFE;
    c->state[3] = 0x10325476;
}

// The bit count is kept modulo 2^64 as the standard asks; the byte offset in the block comes from
// it, so the count and the block stay in step.
void MD5_Update(MD5Context* c, const void* bytes, size_t count)
{
    if (!c || count == 0 || !bytes) return;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    unsigned index = (c->bitCount[0] >> 3) & 0x3F;
    uint32_t addLow = static_cast<uint32_t>(count << 3);
    if (c->bitCount[0] + addLow < c->bitCount[0]) c->bitCount[1]++;
    c->bitCount[0] += addLow;
    c->bitCount[1] += static_cast<uint32_t>(static_cast<uint64_t>(count) >> 29);

    for (size_t i = 0; i < count; ++i) {
        c->input[index++] = p[i];
        if (index == 64) {
            MD5_Transform(c->state, c->input);
            index = 0;
        }
    }
}

void MD5_Final(MD5Context* c)
{
    if (!c) return;
    uint8_t bits[8];
    for (int i = 0; i < 4; ++i) {
        bits[i] = static_cast<uint8_t>(c->bitCount[0] >> (8 * i));
        bits[4 + i] = static_cast<uint8_t>(c->bitCount[1] >> (8 * i));
    }
    static const uint8_t padding[64] = {0x80};
    unsigned index = (c->bitCount[0] >> 3) & 0x3F;
    unsigned padLen = (index < 56) ? (56 - index) : (120 - index);
    MD5_Update(c, padding, padLen);
    MD5_Update(c, bits, 8);
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) c->digest[i * 4 + b] = static_cast<uint8_t>(c->state[i] >> (8 * b));
}

void MD5_ToHex(const MD5Context* c, char out[33])
{
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = digits[c->digest[i] >> 4];
        out[2 * i + 1] = digits[c->digest[i] & 0xF];
    }
    out[32] = 0;
}
