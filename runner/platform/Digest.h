// Message digests: SHA-1 (FIPS 180-1, incremental) and MD5 (RFC 1321).
//
// Used by the hashing built-ins for texts, files and buffers, by the data-structure services and
// by the WebSocket handshake. A context belongs to one caller at a time; there is no shared state.
//
//   SHA1Context c; SHA1_Reset(&c); SHA1_Input(&c, p, n); if (SHA1_Result(&c)) SHA1_ToHex(&c, hex);
//   MD5Context  m; MD5_Init(&m);   MD5_Update(&m, p, n); MD5_Final(&m); MD5_ToHex(&m, hex);
#pragma once
#include <cstddef>
#include <cstdint>

struct SHA1Context {
    uint32_t hash[5];      // H0..H4; after SHA1_Result the digest, H0 first
    uint32_t lengthLow;    // message length in bits, low word
    uint32_t lengthHigh;   // message length in bits, high word
    uint8_t block[64];     // the message block being filled
    int32_t blockIndex;    // bytes in the block
    int32_t computed;      // 1 once the result has been computed
    int32_t corrupted;     // 1 when input came after the result or the length overflowed
};

struct MD5Context {
    uint32_t bitCount[2];  // message length in bits, low word first
    uint32_t state[4];     // A, B, C, D
    uint8_t input[64];     // the block being filled
    uint8_t digest[16];    // the digest after MD5_Final
};

void SHA1_Reset(SHA1Context* context);
// Appends bytes. Input after the result, or a message longer than 2^64 - 1 bits, marks the
// context corrupted and is ignored.
void SHA1_Input(SHA1Context* context, const void* bytes, size_t count);
// Pads and finishes the digest; false for a corrupted context. Calling it again returns true and
// leaves the digest unchanged.
bool SHA1_Result(SHA1Context* context);
// The digest as the five words H0..H4, each "%08x": 40 lower-case digits and a terminator.
void SHA1_ToHex(const SHA1Context* context, char out[41]);

void MD5_Init(MD5Context* context);
void MD5_Update(MD5Context* context, const void* bytes, size_t count);
void MD5_Final(MD5Context* context);
// The digest as its 16 bytes, each "%02x": 32 lower-case digits and a terminator.
void MD5_ToHex(const MD5Context* context, char out[33]);
