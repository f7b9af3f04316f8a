// The texture image decoders the back end reads itself: PNG (through the GPU layer's libpng
// reader) and the runner's own QOI-type format, plain ("fioq") or wrapped in bzip2 ("2zoq"); the
// 2x box downscale that honours the global texture scale; and the decode jobs the asynchronous
// loaders queue on the job manager.
//
// Every decoder yields 32-bit texels, bytes red, green, blue, alpha, rows from the top, in a new
// block allocated with malloc that the caller owns and frees with Image_Free. Images are outside
// data: no decoder reads past its input or allocates for a side above kImageMaxSide.
//
// QOI-type image (little-endian): "fioq" or "2zoq", u16 width, u16 height, u32 (2zoq: size of the
// decompressed block), then the encoded texels (fioq) or one bzip2 stream holding a whole fioq
// image (2zoq). The encoded texels are operations on a current texel (starting opaque black) and an
// index of 64 texels (starting all zero), each begun by a tag byte:
//   00iiiiii                      the current texel becomes index[i]; written once
//   010nnnnn                      the current texel written n + 1 times
//   011nnnnn m                    written ((n << 8) | m) + 33 times
//   10rrggbb                      r, g, b += 2-bit two's-complement differences
//   110rrrrr ggggbbbb             r += 5-bit, g and b += 4-bit differences
//   1110rrrr rgggggbb bbbaaaaa    r, g, b, a += 5-bit differences
//   1111RGBA then 0-4 bytes       each flagged channel replaced by the next byte
// After each of the last four the texel is written once and stored at index[(r^g^b^a) & 63].
// Decoding ends when width x height texels are written or the input ends (the rest stays 0).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kImageMaxSide = 16384;

// What a caller will take of a decoded image: each side at most maxSide, at most maxPixels texels
// in all. Every decoder here reads the size from the header first and refuses a larger image before
// it allocates for the texels, so a small file declaring a huge image costs nothing. Each kind of
// caller passes its own (sprites theirs, texture pages the default).
struct ImageLimits {
  int32_t maxSide;
  int64_t maxPixels;
  bool Allows(int64_t w, int64_t h) const { return w > 0 && h > 0 && w <= maxSide && h <= maxSide && w * h <= maxPixels; }
};
// Texture pages (the images of backgrounds, tilesets and fonts are pages too): any side a device
// takes.
constexpr ImageLimits kImageTextureLimits{kImageMaxSide, int64_t(kImageMaxSide) * kImageMaxSide};

// The width and height an image's header declares, for every format decoded here and in
// ImageFormats.h (PNG, QOI-type, GIF, JPEG); false for other data or a header that cannot be read.
// Nothing beyond the header is decoded.
bool Image_ReadSize(const uint8_t* data, size_t size, int* width, int* height);

void Image_Free(void* pixels);

// The global texture scale (`texture_global_scale`): 1, 2, 4 or 8; PNG pages whose downscaling is
// allowed are halved once per factor of two.
void Graphics_SetTextureGlobalScale(int scale);
int Graphics_GetTextureGlobalScale();

// ---- PNG ----

// Decodes a PNG held in memory. Each call returns its own block (null with width and height -1 on
// failure, an image outside the limits included: "Not a PNG\n" or "ReadPNG :: a PNG error
// occured\n" on the debug console). With allowDownscale the image is halved per the global texture
// scale.
uint8_t* ReadPNG(const uint8_t* data, size_t size, int* width, int* height, bool allowDownscale,
                 const ImageLimits& limits = kImageTextureLimits);
// Frees a block ReadPNG returned.
void ReadPNG_Free(uint8_t* pixels);
// Reads the header only.
bool ReadPNGSize(const uint8_t* data, size_t size, int* width, int* height);

// ---- QOI-type ----

bool Qoi_HasTag(const uint8_t* data, size_t size);
// New block of width x height texels, or null (unknown tag, short or damaged data, a size outside
// the limits, a 2zoq block larger than its image could need or whose inner image differs in size
// from its header). Width and height are written only on success.
uint8_t* QoiDecode(const uint8_t* data, size_t size, int* width, int* height,
                   const ImageLimits& limits = kImageTextureLimits);
// Width and height from the header's two u16 fields; false when the data are too short to hold them.
bool QoiGetSize(const uint8_t* data, size_t size, int* width, int* height);
// Decodes the operations of a fioq body into `out` (count texels; those not reached are left as
// they are). For the encoder's tests and the benchmark.
void Qoi_DecodeOps(const uint8_t* ops, size_t size, uint32_t* out, size_t count);

// ---- downscale ----

// Each destination texel (i, j) is the per-channel average (rounded down) of the 2 x 2 source
// texels at (sx, sy), stepping through the source in 16.16 fixed point; the neighbours are clamped
// to the source. Destination and source may be the same block (dw <= sw / 2, dh <= sh / 2).
void Bitmap_BoxDownscale2x(int dw, int dh, uint8_t* dst, int sw, int sh, const uint8_t* src);
// Halves in place once per factor of two of the global scale, stopping when a side is below 2.
void Image_ApplyGlobalScale(uint8_t* pixels, int* width, int* height);

// ---- decode jobs ----

// The callback owns the pixels (null with -1, -1 on failure). It runs on a job worker.
using ImageDecodeCallback = void (*)(uint8_t* pixels, int width, int height, void* user);
using QoiDecodeCallback = void (*)(uint8_t* pixels, int width, int height, void* user, bool allowDownscale);

// False for missing data, size or callback, or when the job manager refuses the job. The data must
// stay alive until the callback has run. A task token of -1 queues the job without one. An image
// outside the limits calls back as a failed decode.
bool PNG_DecodeAsync(const uint8_t* data, size_t size, ImageDecodeCallback callback, void* user, int32_t taskToken,
                     bool allowDownscale, const ImageLimits& limits = kImageTextureLimits);
bool QOI_DecodeAsync(const uint8_t* data, size_t size, QoiDecodeCallback callback, void* user, int32_t taskToken,
                     bool allowDownscale, const ImageLimits& limits = kImageTextureLimits);
