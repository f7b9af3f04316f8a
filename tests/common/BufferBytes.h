// Helpers for tests that write and read saved values through a real buffer: a grow buffer to write
// into, a fixed buffer over given bytes to read from (reads stop at its end), and a buffer's used
// bytes as a vector.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "runner/buffer/IBuffer.h"

inline std::unique_ptr<IBuffer> NewGrowBuffer() { return std::make_unique<Buffer_Standard>(0, eBuffer_Grow, 1); }

inline std::unique_ptr<IBuffer> BufferOver(const uint8_t* bytes, size_t length)
{
    auto b = std::make_unique<Buffer_Standard>(int32_t(length), eBuffer_Fixed, 1);
    if (length) std::memcpy(b->Data(), bytes, length);
    b->SetUsedSize(int32_t(length));
    return b;
}
inline std::unique_ptr<IBuffer> BufferOver(const std::vector<uint8_t>& bytes)
{
    return BufferOver(bytes.data(), bytes.size());
}

inline std::vector<uint8_t> UsedBytes(const IBuffer& b) { return {b.Data(), b.Data() + b.UsedSize()}; }
