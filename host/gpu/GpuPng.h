// PNG files through libpng: writing RGBA frames and pictures (8 bits per channel, first row on top),
// and reading PNG images held in memory as 8-bit RGBA texels.
//
// Every image read here is outside data. A reader checks the header against its limits before it
// allocates anything: a side above maxSide, an image of more than maxBytes RGBA bytes, or one whose
// compressed data is too short to hold the declared size (deflate cannot pack more than about
// 1032 bytes into one) is refused with the reason, so a small forged file cannot ask for gigabytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GpuPngLimits {
  uint32_t maxSide;   // width and height at most this
  uint64_t maxBytes;  // width x height x 4 at most this
};
// Texture pages: the largest texture side any device takes, and one such square page at most.
inline constexpr GpuPngLimits kGpuPngTextureLimits{16384, 16384ull * 16384ull * 4ull};
// The start-up splash is drawn over the window: a 4096 x 4096 picture is more than any window needs.
inline constexpr GpuPngLimits kGpuPngSplashLimits{4096, 4096ull * 4096ull * 4ull};
// The window's icon: systems show icons of 256 x 256 at most; 1024 x 1024 leaves room.
inline constexpr GpuPngLimits kGpuPngIconLimits{1024, 1024ull * 1024ull * 4ull};

// False (with the reason in error, when given) when the file cannot be written or the size is
// empty or does not match the data.
bool GpuPng_WriteRGBA(const char* path, uint32_t width, uint32_t height, const uint8_t* rgba, size_t size,
                      std::string* error = nullptr);
// The same through a caller's byte sink (the runner's save-file layer): write returns false to
// stop. Nothing is written before the header is known to be sound.
using GpuPngWriteSink = bool (*)(void* user, const uint8_t* bytes, size_t count);
bool GpuPng_WriteRGBAToSink(GpuPngWriteSink sink, void* user, uint32_t width, uint32_t height, const uint8_t* rgba,
                            size_t size, std::string* error = nullptr);
// The same with the rows handed over one at a time, top row first, so an image need never be held
// whole: row(rowUser, y) gives row y (width x 4 bytes), valid until the next call; null stops the
// write as a failure.
using GpuPngRowSource = const uint8_t* (*)(void* rowUser, uint32_t y);
bool GpuPng_WriteRowsToSink(GpuPngWriteSink sink, void* user, uint32_t width, uint32_t height, GpuPngRowSource row,
                            void* rowUser, std::string* error = nullptr);

// Whether the data start with the 8-byte PNG signature.
bool GpuPng_HasSignature(const uint8_t* data, size_t size);

// Reads the width and height from the header alone (no limit but libpng's own 2^31 - 1).
bool GpuPng_ReadSize(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height, std::string* error = nullptr);

// Decodes into a new block: any colour type and bit depth becomes 8-bit RGBA (grey widened,
// palettes expanded with their transparency as alpha, 16-bit samples stripped to their high byte,
// an opaque alpha added where there is none). A damaged or truncated file, or one outside the
// limits, gives false with the reason, never a partial image.
bool GpuPng_ReadRGBA(const uint8_t* data, size_t size, uint32_t* width, uint32_t* height, std::vector<uint8_t>* rgba,
                     std::string* error = nullptr, const GpuPngLimits& limits = kGpuPngTextureLimits);
// The same into a caller's block of exactly width x height x 4 bytes; false when the image's size
// is not the one given (or outside the limits). The block's content is undefined after a failure.
bool GpuPng_DecodeInto(const uint8_t* data, size_t size, uint32_t width, uint32_t height, uint8_t* rgba,
                       std::string* error = nullptr, const GpuPngLimits& limits = kGpuPngTextureLimits);
