// Reading what the writer needs from a PNG file: its size and the box of its non-transparent pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kztools {

struct SPngInfo {
  uint32_t width = 0, height = 0;
  bool anyOpaque = false;  // false: every pixel has alpha 0
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // inclusive box of pixels with alpha > 0
};

bool Png_Inspect(const std::vector<uint8_t>& file, SPngInfo& info, std::string& error);
// Decodes any PNG into 8-bit RGBA (top row first).
bool Png_DecodeRGBA(const std::vector<uint8_t>& file, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height,
                    std::string& error);
// Encodes 8-bit RGBA pixels (tests build their images with it).
bool Png_EncodeRGBA(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out);

}  // namespace kztools
