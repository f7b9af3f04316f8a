// SHA-1 (FIPS 180-1) and MD5 (RFC 1321), computed exactly as the standards define them.
#include "runner/platform/Digest.h"

#include <cstdint>
#include <cstring>

namespace {

// n must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined; the callers here
// pass constants from 1 to 30.
inline uint32_t Rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// One 80-round SHA-1 compression of a 64-byte block into H0..H4. The rounds are written out per
// quarter so each has its own function and constant.
void SHA1_Compress(uint32_t hash[5], const uint8_t* block)
{
    uint32_t W[80];
    // The words are assembled big-endian from single bytes, so neither the host's byte order nor
    // the alignment of block matters. That lets SHA1_Input pass pointers into the caller's data.
    for (int t = 0; t < 16; ++t)
        W[t] = static_cast<uint32_t>(block[t * 4]) << 24 | static_cast<uint32_t>(block[t * 4 + 1]) << 16 |
               static_cast<uint32_t>(block[t * 4 + 2]) << 8 | static_cast<uint32_t>(block[t * 4 + 3]);
#pragma GCC unroll 64
    // Each word builds on earlier ones, the nearest being W[t - 3], so the schedule has to be
    // filled in ascending order.
    for (int t = 16; t < 80; ++t) W[t] = Rotl(W[t - 3] ^ W[t - 8] ^ W[t - 14] ^ W[t - 16], 1);

    uint32_t A = hash[0], B = hash[1], C = hash[2], D = hash[3], E = hash[4];
    // Five rounds per step with the roles of the five words rotated instead of moving them; the
    // loops are unrolled whole (about three times faster with GCC than leaving it the choice).
#define KZ_SHA1_ROUND(a, b, c, d, e, F, K, t)            \
    e += Rotl(a, 5) + (F) + W[t] + (K);                 \
    b = Rotl(b, 30);
// Each round leaves its new value in the word passed as e, which the next round takes as a. After
// five rounds every word is back in its first role, so the loops can step t by 5 and start each
// pass with the same argument order.
#define KZ_SHA1_FIVE(F1, F2, F3, F4, F5, K, t)           \
    KZ_SHA1_ROUND(A, B, C, D, E, F1, K, t)               \
    KZ_SHA1_ROUND(E, A, B, C, D, F2, K, t + 1)           \
    KZ_SHA1_ROUND(D, E, A, B, C, F3, K, t + 2)           \
    KZ_SHA1_ROUND(C, D, E, A, B, F4, K, t + 3)           \
    KZ_SHA1_ROUND(B, C, D, E, A, F5, K, t + 4)
// Picks the bit of c where b is 1 and the bit of d where b is 0.
#define KZ_CH(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define KZ_PARITY(b, c, d) ((b) ^ (c) ^ (d))
// A result bit is set when at least two of the three inputs have it set.
#define KZ_MAJ(b, c, d) (((b) & (c)) | ((d) & ((b) | (c))))
#pragma GCC unroll 4
    for (int t = 0; t < 20; t += 5) {
        KZ_SHA1_FIVE(KZ_CH(B, C, D), KZ_CH(A, B, C), KZ_CH(E, A, B), KZ_CH(D, E, A), KZ_CH(C, D, E), 0x5A827999u, t)
    }
#pragma GCC unroll 4
    for (int t = 20; t < 40; t += 5) {
        KZ_SHA1_FIVE(KZ_PARITY(B, C, D), KZ_PARITY(A, B, C), KZ_PARITY(E, A, B), KZ_PARITY(D, E, A),
                     KZ_PARITY(C, D, E), 0x6ED9EBA1u, t)
    }
#pragma GCC unroll 4
    for (int t = 40; t < 60; t += 5) {
        KZ_SHA1_FIVE(KZ_MAJ(B, C, D), KZ_MAJ(A, B, C), KZ_MAJ(E, A, B), KZ_MAJ(D, E, A), KZ_MAJ(C, D, E),
                     0x8F1BBCDCu, t)
    }
#pragma GCC unroll 4
    for (int t = 60; t < 80; t += 5) {
        KZ_SHA1_FIVE(KZ_PARITY(B, C, D), KZ_PARITY(A, B, C), KZ_PARITY(E, A, B), KZ_PARITY(D, E, A),
                     KZ_PARITY(C, D, E), 0xCA62C1D6u, t)
    }
#undef KZ_SHA1_ROUND
#undef KZ_SHA1_FIVE
#undef KZ_CH
#undef KZ_PARITY
#undef KZ_MAJ
    // Adding to the old hash instead of replacing it chains the blocks, so blocks must be
    // compressed in message order.
    hash[0] += A;
    hash[1] += B;
    hash[2] += C;
    hash[3] += D;
    hash[4] += E;
}

// The context's full block into the hash; empties the block.
void SHA1_ProcessBlock(SHA1Context* c)
{
    SHA1_Compress(c->hash, c->block);
    c->blockIndex = 0;
}

// The 0x80 marker, zeros up to byte 56 (through an extra block when there is no room left), and
// the bit length big-endian, high word first.
void SHA1_Pad(SHA1Context* c)
{
    // The marker and the 8 length bytes must fit behind the data. With 55 bytes the marker lands
    // on byte 55 and the length fills 56 to 63; with 56 a second block is needed. blockIndex is at
    // most 63 here, because SHA1_Input compresses a block as soon as it is full, so the marker
    // itself has room.
    if (c->blockIndex > 55) {
        c->block[c->blockIndex++] = 0x80;
        while (c->blockIndex < 64) c->block[c->blockIndex++] = 0;
        // This sets blockIndex back to 0, so the next loop zeroes the second block from its start.
        SHA1_ProcessBlock(c);
        while (c->blockIndex < 56) c->block[c->blockIndex++] = 0;
    } else {
        c->block[c->blockIndex++] = 0x80;
        while (c->blockIndex < 56) c->block[c->blockIndex++] = 0;
    }
    // A 3-byte message is 24 bits long, so bytes 56 to 62 are zero and byte 63 is 0x18.
    for (int i = 0; i < 4; ++i) {
        c->block[56 + i] = static_cast<uint8_t>(c->lengthHigh >> (24 - 8 * i));
        c->block[60 + i] = static_cast<uint8_t>(c->lengthLow >> (24 - 8 * i));
    }
    SHA1_ProcessBlock(c);
}

// One 64-step MD5 transform of a block read as 16 little-endian words, written out step by step
// with the standard's functions F, G, H and I.
inline uint32_t MD5_F(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
// The same selection as in MD5_F with z as the selector: x where z is 1, y where it is 0.
inline uint32_t MD5_G(uint32_t x, uint32_t y, uint32_t z) { return y ^ (z & (x ^ y)); }
inline uint32_t MD5_H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t MD5_I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

void MD5_Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t X[16];
    // MD5 reads its words little-endian, the reverse of SHA-1 above; building them from bytes
    // keeps this independent of the host.
    for (int i = 0; i < 16; ++i)
        X[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
// Only w changes in a step. The calls rotate the four names instead of moving values, and each
// step reads the result of the one before, so their order cannot change.
#define KZ_MD5_STEP(f, w, x, y, z, k, t, s) w = x + Rotl(w + f(x, y, z) + X[k] + (t), s);
    // The word index k runs through all 16 words in each group of 16 steps: in order for F, then
    // from 1 in steps of 5 for G, from 5 in steps of 3 for H and from 0 in steps of 7 for I,
    // modulo 16.
    KZ_MD5_STEP(MD5_F, a, b, c, d, 0, 0xd76aa478, 7)
    KZ_MD5_STEP(MD5_F, d, a, b, c, 1, 0xe8c7b756, 12)
    KZ_MD5_STEP(MD5_F, c, d, a, b, 2, 0x242070db, 17)
    KZ_MD5_STEP(MD5_F, b, c, d, a, 3, 0xc1bdceee, 22)
    KZ_MD5_STEP(MD5_F, a, b, c, d, 4, 0xf57c0faf, 7)
    KZ_MD5_STEP(MD5_F, d, a, b, c, 5, 0x4787c62a, 12)
    KZ_MD5_STEP(MD5_F, c, d, a, b, 6, 0xa8304613, 17)
    KZ_MD5_STEP(MD5_F, b, c, d, a, 7, 0xfd469501, 22)
    KZ_MD5_STEP(MD5_F, a, b, c, d, 8, 0x698098d8, 7)
    KZ_MD5_STEP(MD5_F, d, a, b, c, 9, 0x8b44f7af, 12)
    KZ_MD5_STEP(MD5_F, c, d, a, b, 10, 0xffff5bb1, 17)
    KZ_MD5_STEP(MD5_F, b, c, d, a, 11, 0x895cd7be, 22)
    KZ_MD5_STEP(MD5_F, a, b, c, d, 12, 0x6b901122, 7)
    KZ_MD5_STEP(MD5_F, d, a, b, c, 13, 0xfd987193, 12)
    KZ_MD5_STEP(MD5_F, c, d, a, b, 14, 0xa679438e, 17)
    KZ_MD5_STEP(MD5_F, b, c, d, a, 15, 0x49b40821, 22)
    KZ_MD5_STEP(MD5_G, a, b, c, d, 1, 0xf61e2562, 5)
    KZ_MD5_STEP(MD5_G, d, a, b, c, 6, 0xc040b340, 9)
    KZ_MD5_STEP(MD5_G, c, d, a, b, 11, 0x265e5a51, 14)
    KZ_MD5_STEP(MD5_G, b, c, d, a, 0, 0xe9b6c7aa, 20)
    KZ_MD5_STEP(MD5_G, a, b, c, d, 5, 0xd62f105d, 5)
    KZ_MD5_STEP(MD5_G, d, a, b, c, 10, 0x02441453, 9)
    KZ_MD5_STEP(MD5_G, c, d, a, b, 15, 0xd8a1e681, 14)
    KZ_MD5_STEP(MD5_G, b, c, d, a, 4, 0xe7d3fbc8, 20)
    KZ_MD5_STEP(MD5_G, a, b, c, d, 9, 0x21e1cde6, 5)
    KZ_MD5_STEP(MD5_G, d, a, b, c, 14, 0xc33707d6, 9)
    KZ_MD5_STEP(MD5_G, c, d, a, b, 3, 0xf4d50d87, 14)
    KZ_MD5_STEP(MD5_G, b, c, d, a, 8, 0x455a14ed, 20)
    KZ_MD5_STEP(MD5_G, a, b, c, d, 13, 0xa9e3e905, 5)
    KZ_MD5_STEP(MD5_G, d, a, b, c, 2, 0xfcefa3f8, 9)
    KZ_MD5_STEP(MD5_G, c, d, a, b, 7, 0x676f02d9, 14)
    KZ_MD5_STEP(MD5_G, b, c, d, a, 12, 0x8d2a4c8a, 20)
    KZ_MD5_STEP(MD5_H, a, b, c, d, 5, 0xfffa3942, 4)
    KZ_MD5_STEP(MD5_H, d, a, b, c, 8, 0x8771f681, 11)
    KZ_MD5_STEP(MD5_H, c, d, a, b, 11, 0x6d9d6122, 16)
    KZ_MD5_STEP(MD5_H, b, c, d, a, 14, 0xfde5380c, 23)
    KZ_MD5_STEP(MD5_H, a, b, c, d, 1, 0xa4beea44, 4)
    KZ_MD5_STEP(MD5_H, d, a, b, c, 4, 0x4bdecfa9, 11)
    KZ_MD5_STEP(MD5_H, c, d, a, b, 7, 0xf6bb4b60, 16)
    KZ_MD5_STEP(MD5_H, b, c, d, a, 10, 0xbebfbc70, 23)
    KZ_MD5_STEP(MD5_H, a, b, c, d, 13, 0x289b7ec6, 4)
    KZ_MD5_STEP(MD5_H, d, a, b, c, 0, 0xeaa127fa, 11)
    KZ_MD5_STEP(MD5_H, c, d, a, b, 3, 0xd4ef3085, 16)
    KZ_MD5_STEP(MD5_H, b, c, d, a, 6, 0x04881d05, 23)
    KZ_MD5_STEP(MD5_H, a, b, c, d, 9, 0xd9d4d039, 4)
    KZ_MD5_STEP(MD5_H, d, a, b, c, 12, 0xe6db99e5, 11)
    KZ_MD5_STEP(MD5_H, c, d, a, b, 15, 0x1fa27cf8, 16)
    KZ_MD5_STEP(MD5_H, b, c, d, a, 2, 0xc4ac5665, 23)
    KZ_MD5_STEP(MD5_I, a, b, c, d, 0, 0xf4292244, 6)
    KZ_MD5_STEP(MD5_I, d, a, b, c, 7, 0x432aff97, 10)
    KZ_MD5_STEP(MD5_I, c, d, a, b, 14, 0xab9423a7, 15)
    KZ_MD5_STEP(MD5_I, b, c, d, a, 5, 0xfc93a039, 21)
    KZ_MD5_STEP(MD5_I, a, b, c, d, 12, 0x655b59c3, 6)
    KZ_MD5_STEP(MD5_I, d, a, b, c, 3, 0x8f0ccc92, 10)
    KZ_MD5_STEP(MD5_I, c, d, a, b, 10, 0xffeff47d, 15)
    KZ_MD5_STEP(MD5_I, b, c, d, a, 1, 0x85845dd1, 21)
    KZ_MD5_STEP(MD5_I, a, b, c, d, 8, 0x6fa87e4f, 6)
    KZ_MD5_STEP(MD5_I, d, a, b, c, 15, 0xfe2ce6e0, 10)
    KZ_MD5_STEP(MD5_I, c, d, a, b, 6, 0xa3014314, 15)
    KZ_MD5_STEP(MD5_I, b, c, d, a, 13, 0x4e0811a1, 21)
    KZ_MD5_STEP(MD5_I, a, b, c, d, 4, 0xf7537e82, 6)
    KZ_MD5_STEP(MD5_I, d, a, b, c, 11, 0xbd3af235, 10)
    KZ_MD5_STEP(MD5_I, c, d, a, b, 2, 0x2ad7d2bb, 15)
    KZ_MD5_STEP(MD5_I, b, c, d, a, 9, 0xeb86d391, 21)
#undef KZ_MD5_STEP
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

void SHA1_Reset(SHA1Context* c)
{
    if (!c) return;
    // Clearing the whole context also drops the computed and corrupted flags, so a used or failed
    // context can start a new message.
    std::memset(c, 0, sizeof *c);
    c->hash[0] = 0x67452301;
    c->hash[1] = 0xEFCDAB89;
    c->hash[2] = 0x98BADCFE;
    c->hash[3] = 0x10325476;
    c->hash[4] = 0xC3D2E1F0;
}

void SHA1_Input(SHA1Context* c, const void* bytes, size_t count)
{
    // Empty input returns before the flags are looked at, so it does not spoil a finished context.
    if (!c || count == 0 || !bytes) return;
    // Adding data after the result marks the context corrupted, and SHA1_Result then answers false
    // until SHA1_Reset.
    if (c->computed || c->corrupted) {
        c->corrupted = 1;
        return;
    }
    // The bit length is kept in 64 bits; a message longer than that has no defined digest.
    const uint64_t length = (uint64_t(c->lengthHigh) << 32) | c->lengthLow;
    // The first test makes sure that count << 3 loses no bits; the second compares against the
    // remaining room, because the sum itself could wrap.
    if (count > (UINT64_MAX >> 3) || uint64_t(count) << 3 > UINT64_MAX - length) {
        c->corrupted = 1;
        return;
    }
    const uint64_t total = length + (uint64_t(count) << 3);
    c->lengthLow = uint32_t(total);
    c->lengthHigh = uint32_t(total >> 32);
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // Fill a started block first; whole blocks are then compressed straight from the input.
    if (c->blockIndex > 0) {
        // With 60 bytes waiting and 10 arriving, take is 4: the block fills and is compressed, and
        // the other 6 bytes start the next block.
        const size_t take = count < size_t(64 - c->blockIndex) ? count : size_t(64 - c->blockIndex);
        std::memcpy(c->block + c->blockIndex, p, take);
        c->blockIndex += int32_t(take);
        p += take;
        count -= take;
        if (c->blockIndex == 64) SHA1_ProcessBlock(c);
    }
    // If the started block did not fill, count is already 0 and this loop is skipped. Otherwise
    // the block is empty, so compressing directly from the input keeps the message order.
    for (; count >= 64; p += 64, count -= 64) SHA1_Compress(c->hash, p);
    // Without this test a call that only added to a started block would set blockIndex to 0 and
    // lose its bytes.
    if (count) {
        std::memcpy(c->block, p, count);
        c->blockIndex = int32_t(count);
    }
}

bool SHA1_Result(SHA1Context* c)
{
    if (!c || c->corrupted) return false;
    // A repeated call keeps the finished hash; padding again would compress another block into it.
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
    // Digits come from the highest four bits down, so a word 0x67452301 prints as "67452301". The
    // hash is read as it stands, so SHA1_Result has to come first for a digest.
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
    // Bits to bytes, modulo 64: after 70 bytes the count is 560, and 560 >> 3 = 70 gives offset 6.
    unsigned index = (c->bitCount[0] >> 3) & 0x3F;
    uint32_t addLow = static_cast<uint32_t>(count << 3);
    // An unsigned sum smaller than one of its terms has wrapped, which is the carry into the high
    // word.
    if (c->bitCount[0] + addLow < c->bitCount[0]) c->bitCount[1]++;
    c->bitCount[0] += addLow;
    // These are the bits that count << 3 pushes out of the low word: 2^29 bytes add 0 to the low
    // word and 1 to the high one.
    c->bitCount[1] += static_cast<uint32_t>(static_cast<uint64_t>(count) >> 29);

    if (index > 0) {
        const size_t take = count < size_t(64 - index) ? count : size_t(64 - index);
        std::memcpy(c->input + index, p, take);
        index += unsigned(take);
        p += take;
        count -= take;
        // The block is still not full. Its offset needs no storing, as the next call derives it
        // from bitCount.
        if (index < 64) return;
        MD5_Transform(c->state, c->input);
    }
    for (; count >= 64; p += 64, count -= 64) MD5_Transform(c->state, p);
    // The input is at a block boundary here, so the rest goes to the start of the buffer, matching
    // the offset that the updated count gives.
    if (count) std::memcpy(c->input, p, count);
}

void MD5_Final(MD5Context* c)
{
    if (!c) return;
    uint8_t bits[8];
    // The length is saved before padding, because the MD5_Update calls below add the padding to
    // bitCount as well. It is stored low byte and low word first.
    for (int i = 0; i < 4; ++i) {
        bits[i] = static_cast<uint8_t>(c->bitCount[0] >> (8 * i));
        bits[4 + i] = static_cast<uint8_t>(c->bitCount[1] >> (8 * i));
    }
    static const uint8_t padding[64] = {0x80};
    unsigned index = (c->bitCount[0] >> 3) & 0x3F;
    // Pads to offset 56, leaving 8 bytes for the length. The result is 1 to 64, which the table
    // just covers: offset 55 needs 1 byte, offset 56 needs 64 and runs into another block.
    unsigned padLen = (index < 56) ? (56 - index) : (120 - index);
    MD5_Update(c, padding, padLen);
    // These 8 bytes complete the block, so the last transform runs inside this call and the state
    // is final afterwards.
    MD5_Update(c, bits, 8);
    // Each state word is written low byte first, so 0x67452301 becomes the bytes 01 23 45 67.
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) c->digest[i * 4 + b] = static_cast<uint8_t>(c->state[i] >> (8 * b));
}

void MD5_ToHex(const MD5Context* c, char out[33])
{
    static const char digits[] = "0123456789abcdef";
    // Reads digest, not state, so MD5_Final must have run. Each byte gives its high digit first:
    // 0x1F becomes "1f".
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = digits[c->digest[i] >> 4];
        out[2 * i + 1] = digits[c->digest[i] & 0xF];
    }
    out[32] = 0;
}
