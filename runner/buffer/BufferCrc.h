// CRC-32 of the buffers and value hashing: the reflected polynomial 0xEDB88320, start value
// 0xFFFFFFFF and no final inversion (so the result is the standard CRC-32 with all bits inverted).
#pragma once
#include <cstdint>

// Builds the 256-entry table (kept for callers that prepare it at start-up; the table is ready
// before any call).
void Buffer_InitCrcTable();
// CRC over length bytes; 0xFFFFFFFF for a length of 0 or less.
uint32_t Buffer_Crc32(const void* bytes, int64_t length);
// CRC over the bytes of a zero-terminated text; 0xFFFFFFFF for a null text.
uint32_t Buffer_Crc32String(const char* text);
// Continues a running CRC over more bytes (start with 0xFFFFFFFF; no final inversion), so a range
// that wraps can be fed in pieces.
uint32_t Buffer_Crc32Update(uint32_t crc, const void* bytes, int64_t length);
