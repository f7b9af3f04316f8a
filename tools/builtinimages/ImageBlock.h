// The runner's built-in image block: int32 count, then count pairs {int32 size, int32 offset from
// the block start}, zeros up to offset 256, then the entries in number order, each at the first
// multiple of 128 at or after the end of the one before (the gaps zero). Every entry here is a
// "RAW " image: the four bytes "RAW ", u32 width, u32 height, u32 format 0, then width x height
// pixels of four bytes (white, the picture in the alpha byte).
//
// Entry 0 is opaque white, entries 1-14 the particle shapes 0-13 (ParticleShapes.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kztools {

constexpr uint32_t kImageBlockTableEnd = 256;
constexpr uint32_t kImageBlockAlign = 128;

// A "RAW " image of white pixels with the given alpha bytes.
std::vector<uint8_t> ImageBlock_RawWhite(uint32_t width, uint32_t height, const uint8_t* alpha);
// Lays encoded images out as a block.
std::vector<uint8_t> ImageBlock_Layout(const std::vector<std::vector<uint8_t>>& entries);
// The runner's block.
std::vector<uint8_t> ImageBlock_BuildRunnerBlock();

}  // namespace kztools
