// What the writer computes of sprite frames from their images: the box of their visible pixels and
// the stored collision masks of the SPRT record.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datawin/GameDesc.h"

namespace kztools {

// A decoded texture image (8-bit RGBA, top row first); empty when the writer has no pixels for it.
struct SImageRGBA {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// The alpha of frame pixel (x, y) drawn from a page entry over its texture's image; 0 outside the
// entry's drawn part.
uint8_t PageEntry_Alpha(const SPageEntry& e, const SImageRGBA& image, int32_t x, int32_t y);

// The union box of every frame pixel whose alpha exceeds the tolerance; false when there is none.
bool Sprite_OpaqueBox(const SSprite& s, const std::vector<SPageEntry>& entries, const std::vector<SImageRGBA>& images,
                      int32_t tolerance, int32_t box[4]);

// Stored masks over the sprite's box (its bbox fields): one per frame when separate, else one mask,
// the union of every frame's. A pixel is solid when its alpha exceeds the tolerance.
std::vector<std::vector<uint8_t>> Sprite_BuildMasks(const SSprite& s, const std::vector<SPageEntry>& entries,
                                                    const std::vector<SImageRGBA>& images, bool separate,
                                                    int32_t tolerance);

}  // namespace kztools
