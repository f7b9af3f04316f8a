// The runner's built-in image block: int32 count, then count pairs {int32 size, int32 offset from
// the block start}, zeros up to offset 256, then the entries in number order, each at the first
// multiple of 128 at or after the end of the one before (the gaps zero). Every entry here is a
// "RAW " image: the four bytes "RAW ", u32 width, u32 height, u32 format 0, then width x height
// pixels of four bytes (white, the picture in the alpha byte).
//
// Entry 0 is opaque white, entries 1-14 the particle shapes 0-13 (ParticleShapes.h), entry 15 the
// debug overlay's text font (a 256 x 128 "RAW " image, DejaVu Sans Bold) and entry 16 a 64 x 64
// black-and-white PNG (RGBA, stored deflate blocks) that nothing draws with.
//
// Every entry must begin below the block's start plus the sum of the entry sizes (the runner's test
// of whether a pointer lies in the block counts only that far): ImageBlock_Layout refuses a layout
// where it does not hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kztools {

constexpr uint32_t kImageBlockTableEnd = 256;
constexpr uint32_t kImageBlockAlign = 128;

constexpr int kImageBlockEntries = 17;

// The overlay font: characters 32 to 136 (105 glyphs, 33-126 from DejaVu Sans Bold, 127-136
// symbols) packed in seven rows of a 256 x 128 sheet. Each glyph has a box {x, y, width, height} on
// the sheet; its ink lies inside the box, drawn with the baseline 10 pixels below the box's top.
// Rows: 33-47 from x 7 at y 2 (space, which nothing draws, sits at x 255), 48-63 at y 17, 64-79 at
// y 32, 80-95 at y 47, 96-111 at y 65, 112-126 at y 81, 127-136 at y 103; one pixel between boxes.
constexpr int kOverlayFontWidth = 256, kOverlayFontHeight = 128;
constexpr int kOverlayFontFirst = 32, kOverlayFontLast = 136;
constexpr int kOverlayGlyphCount = kOverlayFontLast - kOverlayFontFirst + 1;
constexpr int kOverlayFontPixelSize = 12, kOverlayFontBaseline = 10;
struct OverlayGlyphBox {
    uint8_t x, y, width, height;
};
// The glyph boxes, indexed by code - 32.
std::vector<OverlayGlyphBox> ImageBlock_OverlayGlyphTable();
std::vector<uint8_t> ImageBlock_OverlayFont();
std::vector<uint8_t> ImageBlock_BlackAndWhitePicture();
// An RGBA PNG with stored (uncompressed) deflate blocks.
std::vector<uint8_t> ImageBlock_PngRgba(uint32_t width, uint32_t height, const uint8_t* rgba);

// A "RAW " image of white pixels with the given alpha bytes.
std::vector<uint8_t> ImageBlock_RawWhite(uint32_t width, uint32_t height, const uint8_t* alpha);
// Lays encoded images out as a block; throws std::runtime_error when an entry would begin at or
// beyond the start plus the sum of the sizes.
std::vector<uint8_t> ImageBlock_Layout(const std::vector<std::vector<uint8_t>>& entries);
// The runner's block.
std::vector<uint8_t> ImageBlock_BuildRunnerBlock();

}  // namespace kztools
