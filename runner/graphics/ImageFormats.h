// The image front end for the formats the texture decoders do not read: DDS files (header check and
// the compressed data with its mip chain), GIF (first frame, through giflib) and JPEG (through
// libjpeg), each from a memory buffer on the calling thread or as a job; and the writer of RGBA
// pixels as an 8-bit RGBA PNG file in the save area (`screen_save`, `surface_save`, `sprite_save`).
//
// Decoded images are malloc'd blocks of width x height texels (bytes red, green, blue, alpha, top
// row first), owned by the caller and freed with Image_Free. Every reader checks the sizes and
// offsets it reads against the data it was given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "runner/graphics/ImageDecode.h"

// ---- DDS ----

constexpr size_t kDDSHeaderSize = 128;     // magic + 124-byte header
constexpr size_t kDDSExtendedSize = 20;    // the "DX10" header after it
constexpr uint32_t kDDSFormatExtra = 17;   // four-character code 0xFFFFFFFF: no device format

// The header of a "DDS " file. True for the accepted kinds: "DXT5" (format 5), 0xFFFFFFFF (17, with
// the two reserved words handed out as extra values) and "DX10" (DXGI 98 and 99 give 16, BC7;
// 71/72 give 1, BC1; 74/75 give 3, BC2; 77/78 give 5, BC3; any other DXGI format is accepted and
// leaves the format as the caller set it). Width, height and mip count are written once the header
// size is right, also when the pixel format is then refused. False for data shorter than the header
// (or the extended header it names).
bool DDS_ReadHeader(const uint8_t* data, size_t size, int* width, int* height, int* mipCount, uint32_t* format,
                    uint32_t* extraA = nullptr, uint32_t* extraB = nullptr);
// Offset of the compressed data: 128, or 148 with "DX10"; 0 when the data cannot hold it.
size_t DDS_DataOffset(const uint8_t* data, size_t size);
// Bytes of `levels` block-compressed levels of a w x h image (each level halved and rounded down,
// at least 1 x 1; ((w + 3) / 4) x ((h + 3) / 4) blocks each).
uint64_t DDS_ChainBytes(int width, int height, int levels, uint32_t blockBytes);
// A new block holding the compressed data after the header (Image_Free); null, with *outSize 0,
// when the file holds no data after its header.
uint8_t* DDS_CopyData(const uint8_t* data, size_t size, size_t* outSize);

// ---- GIF ----

// The first frame, converted over the logical screen: texels inside the frame's rectangle from the
// colour map (the file's global map, else the frame's own), alpha 0 for the transparent index of a
// graphic-control block; texels outside the frame, and indices past the map, transparent black.
// With bleed, each transparent texel takes the average colour of its opaque neighbours (3 x 3,
// alpha stays 0). Null when giflib cannot read the file, for a screen outside the limits, or for one
// larger than the file's data could fill (4096 texels a byte beyond a slack of 1024 x 1024).
uint8_t* ReadGIF(const uint8_t* data, size_t size, int* width, int* height, bool bleed,
                 const ImageLimits& limits = kImageTextureLimits);
// The logical screen's size; true when giflib opens the data.
bool ReadGIFSize(const uint8_t* data, size_t size, int* width, int* height);

// ---- JPEG ----

// 8-bit RGBA of the decompressed image (grey and RGB opaque; four components copied). Null for a
// damaged or truncated file (scan data ending at a marker before the image does included), an image
// outside the limits, or one larger than the data could code (8192 texels a byte beyond a slack);
// libjpeg's fatal errors end the decode here, on any thread, with the message on the debug console.
uint8_t* ReadJPEG(const uint8_t* data, size_t size, int* width, int* height,
                  const ImageLimits& limits = kImageTextureLimits);
bool ReadJPEGSize(const uint8_t* data, size_t size, int* width, int* height);

// ---- decode jobs ----

// True when the job was queued. The job calls back with (pixels or null, width, height or -1, -1,
// value) on a worker; GIF is read with bleed on. The data must stay alive until then.
bool ReadGIFAsync(const uint8_t* data, size_t size, ImageDecodeCallback callback, void* value, int32_t taskToken,
                  uint8_t flag, const ImageLimits& limits = kImageTextureLimits);
bool ReadJPEGAsync(const uint8_t* data, size_t size, ImageDecodeCallback callback, void* value, int32_t taskToken,
                   uint8_t flag, const ImageLimits& limits = kImageTextureLimits);

// ---- PNG writing ----

// Writes width x height RGBA texels as an 8-bit RGBA PNG file named by `name` in the save area
// (folders made as needed). True when every step succeeded; each failure prints its
// "[write_png_file] ..." line and the file is closed in every case.
bool write_png_file(const char* name, const uint8_t* pixels, int width, int height);
// The same for a width x height picture of which only a block of blockWidth x blockHeight texels,
// placed with its top-left corner at (left, top) and lying inside the picture, holds texels; the
// rest is transparent black. Rows are made one at a time, so the picture is never held whole.
bool write_png_file_placed(const char* name, const uint8_t* block, int blockWidth, int blockHeight, int left, int top,
                           int width, int height);
