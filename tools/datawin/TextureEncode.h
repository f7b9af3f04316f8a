// Encoders of the texture page kinds the writer embeds besides PNG: the runner's QOI-type format,
// plain ("fioq") and bzip2-wrapped ("2zoq"), "RAW " blocks of rgba8 or rgba4 texels, and DDS files
// of block-compressed texels (BC1, BC3, BC7) with their mip chains. Input is 8-bit RGBA, top row
// first. The block encoders aim at a fair picture, not at the best one: endpoints from the block's
// colour box and the nearest palette entry per texel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kztools {

// "fioq", u16 width, u16 height, u32 0, then the operations.
std::vector<uint8_t> Qoi_Encode(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height);
// "2zoq", u16 width, u16 height, u32 size of the fioq image, then that image as one bzip2 stream.
std::vector<uint8_t> Qoi_EncodeBz2(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height);

// "RAW ", u32 width, u32 height, u32 kind (0 rgba8, 1 rgba4), then the texels. rgba4 texels are
// 16-bit words with blue in bits 0-3, green 4-7, red 8-11 and alpha 12-15.
std::vector<uint8_t> Raw_Encode(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, uint32_t kind);

// A GIF of one frame over the whole image: every distinct colour of the image in its map (at most
// 256, texels with alpha below 128 sharing one transparent index). Empty, with the reason, when the
// image has more colours.
std::vector<uint8_t> Gif_Encode(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, std::string* error);
// A baseline RGB JPEG (alpha dropped) at the given quality.
std::vector<uint8_t> Jpeg_Encode(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, int quality);

// Block encoders: one 4 x 4 block of RGBA texels (64 bytes) into 8 (BC1) or 16 (BC3, BC7) bytes.
void Bc1_EncodeBlock(const uint8_t texels[64], uint8_t out[8]);
void Bc3_EncodeBlock(const uint8_t texels[64], uint8_t out[16]);
void Bc7_EncodeBlock(const uint8_t texels[64], uint8_t out[16]);

// The next level of a mip chain: each texel the rounded-down average of a 2 x 2 box (pairs at a
// side of 1).
std::vector<uint8_t> Mip_Halve(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, uint32_t* outW,
                               uint32_t* outH);

// A DDS file with `levels` mip levels (at least 1): format 1 (BC1, "DX10" DXGI 71), 5 (BC3, "DXT5")
// or 16 (BC7, "DX10" DXGI 98). Empty for another format.
std::vector<uint8_t> Dds_Encode(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, uint32_t format,
                                uint32_t levels);
// The same from level data already encoded (tests hand-make blocks): the blocks of every level,
// back to back.
std::vector<uint8_t> Dds_Wrap(const std::vector<uint8_t>& blocks, uint32_t width, uint32_t height, uint32_t format,
                              uint32_t levels);

}  // namespace kztools
