/*
 * Turns PNG and QOI-type data into heap blocks of four-byte texels, in the calling thread or as
 * jobs on the job manager, and reads the declared size of these and of GIF and JPEG data. Both
 * decoders take the size from the header and test it against the caller's limits before they
 * allocate texels. A 2zoq image is first unpacked into a temporary buffer, then decoded like a
 * plain fioq one. PNG results may be halved in place by the global scale, the one piece of state
 * shared between calls, while QOI jobs pass the downscale flag on to their callback.
 */
#include "runner/graphics/ImageDecode.h"

#include <bzlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/gpu/GpuPng.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/ImageFormats.h"
#include "runner/platform/JobManager.h"

namespace {

// Atomic because PNG jobs read it on job workers while another thread may set it.
std::atomic<int> g_globalScale{1};

// The sides are widened to size_t before multiplying, since 16384 x 16384 x 4 is 2^30 and larger
// limits would overflow an int. The block must come from malloc or calloc because it is released
// with std::free.
uint8_t* AllocTexels(int w, int h, bool clear) {
  const size_t bytes = size_t(w) * size_t(h) * 4;
  return static_cast<uint8_t*>(clear ? std::calloc(bytes, 1) : std::malloc(bytes));
}

// Assembled byte by byte, so p needs no alignment; the bytes 34 12 give 0x1234. The caller checks
// that the bytes exist.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t DecodeLe32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

constexpr uint8_t kTagPlain[4] = {'f', 'i', 'o', 'q'};
constexpr uint8_t kTagBz2[4] = {'2', 'z', 'o', 'q'};
// Tag, two u16 sides and a u32. The u32 is used only for 2zoq; the plain path skips over it.
constexpr size_t kQoiHeader = 12;
// The most bytes one texel can take (a 1111RGBA operation with all four channels).
constexpr uint64_t kQoiMaxOpBytes = 5;

// A two's-complement number of `bits` bits.
inline int Signed(uint32_t v, int bits) { return int(v << (32 - bits)) >> (32 - bits); }

// Decompresses a 2zoq body into at most `limit` bytes. The output grows with what the stream
// actually yields, so a small file declaring a huge block allocates only what it unpacks.
bool Bunzip(const uint8_t* src, size_t srcSize, uint64_t limit, std::vector<uint8_t>* out) {
  bz_stream s;
  // Zeroed allocator fields make bzlib use its default malloc and free.
  std::memset(&s, 0, sizeof s);
  if (BZ2_bzDecompressInit(&s, 0, 1) != BZ_OK) return false;
  s.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(src));
  // avail_in is an unsigned int, so a larger size is clamped rather than truncated to its low
  // bits.
  s.avail_in = unsigned(std::min<size_t>(srcSize, 0xFFFFFFFFu));
  size_t used = 0;
  int r = BZ_OK;
  out->clear();
  while (r == BZ_OK) {
    // More room is added only when the buffer is full: 64 KiB first, then doubling up to the
    // limit. With a limit of 200000 the sizes are 65536, 131072 and 200000. Leaving at the limit
    // keeps r at BZ_OK, which the final test reports as failure.
    if (used == out->size()) {
      if (out->size() >= limit) break;
      const size_t grow = std::max<size_t>(out->size(), 64 * 1024);
      out->resize(size_t(std::min<uint64_t>(limit, uint64_t(out->size()) + grow)));
    }
    s.next_out = reinterpret_cast<char*>(out->data() + used);
    s.avail_out = unsigned(out->size() - used);
    r = BZ2_bzDecompress(&s);
    used = out->size() - s.avail_out;
    // Without this test a truncated stream would loop forever, because bzlib keeps returning BZ_OK
    // when it has no input left.
    if (r == BZ_OK && s.avail_in == 0 && s.avail_out != 0) r = BZ_UNEXPECTED_EOF;  // the stream stops short
  }
  BZ2_bzDecompressEnd(&s);
  out->resize(used);
  return r == BZ_STREAM_END;
}

// Heap object that belongs to Queue until the job manager accepts it, then to the job body, which
// deletes it. The image data are held by pointer, not copied. Only the callback matching the
// queued body is set; the other is null.
struct DecodeJob {
  const uint8_t* data;
  size_t size;
  bool allowDownscale;
  ImageDecodeCallback callback;
  QoiDecodeCallback qoiCallback;
  void* user;
  ImageLimits limits;
};

// Calls the callback once on every path, so the user always learns the outcome. Failures are
// reported only through it; unlike ReadPNG, nothing is printed here.
void RunPngJob(void* p) {
  auto* job = static_cast<DecodeJob*>(p);
  int w = -1, h = -1;
  uint8_t* pixels = nullptr;
  uint32_t hw = 0, hh = 0;
  if (GpuPng_ReadSize(job->data, job->size, &hw, &hh) && job->limits.Allows(hw, hh)) {
    pixels = AllocTexels(int(hw), int(hh), false);
    if (pixels && GpuPng_DecodeInto(job->data, job->size, hw, hh, pixels)) {
      w = int(hw);
      h = int(hh);
      if (job->allowDownscale) Image_ApplyGlobalScale(pixels, &w, &h);
    } else {
      std::free(pixels);
      pixels = nullptr;
    }
  }
  job->callback(pixels, pixels ? w : -1, pixels ? h : -1, job->user);
  delete job;
}

void RunQoiJob(void* p) {
  auto* job = static_cast<DecodeJob*>(p);
  int w = -1, h = -1;
  uint8_t* pixels = QoiDecode(job->data, job->size, &w, &h, job->limits);
  // No scaling happens here: the callback gets full-size texels and the flag, and decides for
  // itself.
  job->qoiCallback(pixels, pixels ? w : -1, pixels ? h : -1, job->user, job->allowDownscale);
  delete job;
}

// Takes over the job. A negative result means the body will not run, so the job is deleted here.
// After acceptance it must not be touched, as a worker may already have finished and deleted it.
bool Queue(JobCallback body, DecodeJob* job, int32_t token) {
  if (JobManager_Global().AddJob(body, job, token, nullptr, 0, false) < 0) {
    delete job;
    return false;
  }
  return true;
}

}  // namespace

void Image_Free(void* pixels) { std::free(pixels); }

// Values below 1 become 1. Others are stored as given, but halving goes by powers of two, so 3
// acts like 2 and 7 like 4.
void Graphics_SetTextureGlobalScale(int scale) { g_globalScale = scale < 1 ? 1 : scale; }
int Graphics_GetTextureGlobalScale() { return g_globalScale; }

// ---- PNG ----

uint8_t* ReadPNG(const uint8_t* data, size_t size, int* width, int* height, bool allowDownscale,
                 const ImageLimits& limits) {
  *width = *height = -1;
  if (!GpuPng_HasSignature(data, size)) {
    Graphics_DebugPrintf("Not a PNG\n");
    return nullptr;
  }
  uint32_t w = 0, h = 0;
  std::string why;
  uint8_t* pixels = nullptr;
  bool ok = GpuPng_ReadSize(data, size, &w, &h, &why);
  // Tested before the casts to int and the allocation below, which rely on sides within the
  // limits.
  if (ok && !limits.Allows(w, h)) {
    why = "PNG image size out of range";
    ok = false;
  }
  if (ok) {
    pixels = AllocTexels(int(w), int(h), false);
    ok = pixels && GpuPng_DecodeInto(data, size, w, h, pixels, &why);
    if (!pixels) why = "out of memory";
  }
  if (!ok) {
    // Also reached before anything was allocated; freeing null does nothing.
    std::free(pixels);
    Graphics_DebugPrintf("ReadPNG :: a PNG error occured\n");
    Graphics_DebugPrintf("ReadPNG :: %s\n", why.c_str());
    return nullptr;
  }
  *width = int(w);
  *height = int(h);
  // The pointer stays the same and the block keeps its full-size allocation; only the reported
  // sides shrink.
  if (allowDownscale) Image_ApplyGlobalScale(pixels, width, height);
  return pixels;
}

void ReadPNG_Free(uint8_t* pixels) { std::free(pixels); }

bool ReadPNGSize(const uint8_t* data, size_t size, int* width, int* height) {
  uint32_t w = 0, h = 0;
  // Sides that would not fit an int are refused, and the outputs are then left unwritten. No
  // ImageLimits apply here.
  if (!GpuPng_ReadSize(data, size, &w, &h) || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return false;
  *width = int(w);
  *height = int(h);
  return true;
}

// ---- QOI-type ----

bool Qoi_HasTag(const uint8_t* data, size_t size) {
  return data && size >= 4 && (std::memcmp(data, kTagPlain, 4) == 0 || std::memcmp(data, kTagBz2, 4) == 0);
}

// Does not look at the tag, so the caller has to know the data are QOI-type. Both variants keep
// the sides at the same offsets.
bool QoiGetSize(const uint8_t* data, size_t size, int* width, int* height) {
  if (!data || size < 8) return false;
  *width = Le16(data + 4);
  *height = Le16(data + 6);
  return true;
}

// One pass over the operations; each operation's extra bytes are checked before they are read, and
// a run is cut at the last texel. Texels are written as little-endian words (bytes r, g, b, a).
void Qoi_DecodeOps(const uint8_t* d, size_t n, uint32_t* out, size_t count) {
  uint32_t index[64] = {};
  uint8_t r = 0, g = 0, b = 0, a = 255;
  // px is always the packed form of r, g, b and a. Every operation that changes one must update
  // the other, or later runs and differences start from the wrong texel.
  uint32_t px = 0xFF000000u;
  size_t i = 0, p = 0;
  while (p < count && i < n) {
    const uint8_t op = d[i++];
    if (!(op & 0x80)) {
      if (!(op & 0x40)) {
        // The channels are reloaded too, since a following difference is applied to them and not
        // to px. A slot not yet filled yields 0, transparent black.
        px = index[op & 63];
        r = uint8_t(px), g = uint8_t(px >> 8), b = uint8_t(px >> 16), a = uint8_t(px >> 24);
        out[p++] = px;
        continue;
      }
      size_t run;
      if (!(op & 0x20)) {
        run = size_t(op & 31) + 1;
      } else {
        if (i >= n) break;
        // Continues where the short form ends at 32. The bytes 61 02 give (1 << 8 | 2) + 33 = 291
        // texels.
        run = (size_t(op & 31) << 8 | d[i++]) + 33;
      }
      // Keeps a run that is longer than the remaining image from writing past the end of out.
      run = std::min(run, count - p);
      std::fill(out + p, out + p + run, px);
      p += run;
      continue;
    }
    if (!(op & 0x40)) {
      // Two-bit fields 0, 1, 2, 3 mean 0, 1, -2, -1, and sums wrap modulo 256. From opaque black,
      // the byte B4 takes red from 0 to 255, green to 1 and leaves blue at 0.
      r = uint8_t(r + Signed((op >> 4) & 3, 2));
      g = uint8_t(g + Signed((op >> 2) & 3, 2));
      b = uint8_t(b + Signed(op & 3, 2));
    } else if (!(op & 0x20)) {
      if (i >= n) break;
      const uint8_t m = d[i++];
      r = uint8_t(r + Signed(op & 31, 5));
      g = uint8_t(g + Signed(m >> 4, 4));
      b = uint8_t(b + Signed(m & 15, 4));
    } else if (!(op & 0x10)) {
      if (n - i < 2) break;
      // Four bits of the tag byte and two more bytes form 20 bits, cut into four 5-bit fields from
      // the top. E8 00 00 has only the top bit set, so red changes by -16.
      const uint32_t bits = uint32_t(op & 15) << 16 | uint32_t(d[i]) << 8 | d[i + 1];
      i += 2;
      r = uint8_t(r + Signed((bits >> 15) & 31, 5));
      g = uint8_t(g + Signed((bits >> 10) & 31, 5));
      b = uint8_t(b + Signed((bits >> 5) & 31, 5));
      a = uint8_t(a + Signed(bits & 31, 5));
    } else {
      // Counts the flagged channels so that all their bytes are checked before the first is
      // consumed. F5 flags green and alpha and needs two; F0 needs none and repeats the current
      // texel.
      const size_t need = size_t((op >> 3) & 1) + ((op >> 2) & 1) + ((op >> 1) & 1) + (op & 1);
      if (n - i < need) break;
      if (op & 8) r = d[i++];
      if (op & 4) g = d[i++];
      if (op & 2) b = d[i++];
      if (op & 1) a = d[i++];
    }
    px = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    // Runs and index operations skip this line, so only texels built from differences or literal
    // bytes enter the index. Opaque red hashes to 255 ^ 0 ^ 0 ^ 255 = 0, and a later texel with
    // the same hash replaces it.
    index[(r ^ g ^ b ^ a) & 63] = px;
    out[p++] = px;
  }
}

uint8_t* QoiDecode(const uint8_t* data, size_t size, int* width, int* height, const ImageLimits& limits) {
  if (!data || size < kQoiHeader) return nullptr;
  const uint8_t* image = data;
  size_t imageSize = size;
  std::vector<uint8_t> unpacked;
  if (std::memcmp(data, kTagBz2, 4) == 0) {
    // The declared block size becomes the cap on unpacking, so it is bounded by the image size
    // first: a 2 x 2 image allows at most 12 + 4 x 5 = 32 bytes.
    const uint64_t w = Le16(data + 4), h = Le16(data + 6), block = DecodeLe32(data + 8);
    if (!limits.Allows(int64_t(w), int64_t(h))) return nullptr;
    // No fioq image of w x h texels needs more than the header and five bytes a texel.
    if (block < kQoiHeader || block > kQoiHeader + w * h * kQoiMaxOpBytes) return nullptr;
    if (!Bunzip(data + kQoiHeader, size - kQoiHeader, block, &unpacked)) return nullptr;
    // The limits were tested on the outer sides, so an inner header that disagrees is refused.
    if (unpacked.size() < kQoiHeader || Le16(unpacked.data() + 4) != w || Le16(unpacked.data() + 6) != h)
      return nullptr;
    image = unpacked.data();
    imageSize = unpacked.size();
  } else if (std::memcmp(data, kTagPlain, 4) != 0) {
    return nullptr;
  }
  // For unpacked data this is the first tag test, and it rejects a 2zoq nested inside another.
  if (std::memcmp(image, kTagPlain, 4) != 0) return nullptr;
  const int w = Le16(image + 4), h = Le16(image + 6);
  if (!limits.Allows(w, h)) return nullptr;
  // Cleared because the operations may end before the last texel, and the unreached ones must read
  // as 0.
  uint8_t* pixels = AllocTexels(w, h, true);
  if (!pixels) return nullptr;
  // Texels are written as words; the block comes from malloc, so it is aligned for them.
  Qoi_DecodeOps(image + kQoiHeader, imageSize - kQoiHeader, reinterpret_cast<uint32_t*>(pixels), size_t(w) * h);
  *width = w;
  *height = h;
  return pixels;
}

// ---- downscale ----

// The four texels are summed two channels at a time in 16-bit lanes of a word (at most 4 x 255 per
// lane), so one pass of shifts and masks averages all four channels.
void Bitmap_BoxDownscale2x(int dw, int dh, uint8_t* dst, int sw, int sh, const uint8_t* src) {
  // Also keeps the step divisions below from dividing by zero.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  if (sw == 2 * dw && sh == 2 * dh) {
    // Exact halving, the common case: each pair of source texels is one 64-bit load, and the four
    // lanes of a row pair are folded into two with one shift.
    constexpr uint64_t kLanes64 = 0x00FF00FF00FF00FFull;
    for (int i = 0; i < dh; ++i) {
      const uint8_t* row0 = src + size_t(2 * i) * size_t(sw) * 4;
      const uint8_t* row1 = row0 + size_t(sw) * 4;
      uint8_t* out = dst + size_t(i) * size_t(dw) * 4;
      for (int j = 0; j < dw; ++j) {
        uint64_t a, b;
        std::memcpy(&a, row0 + size_t(j) * 8, 8);
        std::memcpy(&b, row1 + size_t(j) * 8, 8);
        // Each masked word holds bytes 0 and 2 of two neighbouring texels in 16-bit lanes; the
        // next line does the same for bytes 1 and 3. Both source words are loaded before the
        // store, which in-place use depends on.
        const uint64_t lo = (a & kLanes64) + (b & kLanes64);
        const uint64_t hi = ((a >> 8) & kLanes64) + ((b >> 8) & kLanes64);
        // Adding the upper half brings in the right-hand texels, and the shift divides by four.
        // Values 10, 11, 12 and 14 give 47 >> 2 = 11. The mask drops bits shifted in from the
        // neighbouring lane.
        const uint32_t l = uint32_t(((lo + (lo >> 32)) >> 2) & 0x00FF00FFu);
        const uint32_t h = uint32_t(((hi + (hi >> 32)) >> 2) & 0x00FF00FFu);
        const uint32_t v = l | h << 8;
        std::memcpy(out + size_t(j) * 4, &v, 4);
      }
    }
    return;
  }
  // Going from 5 to 2 columns gives a step of 163840, or 2.5, so the pairs start at columns 0 and
  // 2 and the last column is not sampled.
  const uint32_t xStep = uint32_t((uint64_t(sw) << 16) / uint64_t(dw));
  const uint32_t yStep = uint32_t((uint64_t(sh) << 16) / uint64_t(dh));
  constexpr uint32_t kLanes = 0x00FF00FFu;
  for (int i = 0; i < dh; ++i) {
    const int sy = int((uint64_t(i) * yStep) >> 16);
    // On the last source row the row is paired with itself instead of reading past the image.
    const int sy1 = std::min(sy + 1, sh - 1);
    const uint8_t* row0 = src + size_t(sy) * size_t(sw) * 4;
    const uint8_t* row1 = src + size_t(sy1) * size_t(sw) * 4;
    uint8_t* out = dst + size_t(i) * size_t(dw) * 4;
    uint64_t fx = 0;
    for (int j = 0; j < dw; ++j, fx += xStep) {
      const int sx = int(fx >> 16);
      const int o0 = sx * 4, o1 = (sx + 1 < sw ? sx + 1 : sx) * 4;
      uint32_t a, b, c, d;
      std::memcpy(&a, row0 + o0, 4);
      std::memcpy(&b, row0 + o1, 4);
      std::memcpy(&c, row1 + o0, 4);
      std::memcpy(&d, row1 + o1, 4);
      const uint32_t lo = (((a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes)) >> 2) & kLanes;
      const uint32_t hi = ((((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) + ((d >> 8) & kLanes)) >> 2) & kLanes;
      const uint32_t v = lo | hi << 8;
      std::memcpy(out + size_t(j) * 4, &v, 4);
    }
  }
}

void Image_ApplyGlobalScale(uint8_t* pixels, int* width, int* height) {
  // The scale is read once, so a change during the loop has no effect. At 4, a 100 x 60 image
  // becomes 50 x 30, then 25 x 15.
  for (int scale = g_globalScale; scale >= 2; scale >>= 1) {
    if (*width < 2 || *height < 2) break;
    const int w = *width / 2, h = *height / 2;
    Bitmap_BoxDownscale2x(w, h, pixels, *width, *height, pixels);
    *width = w;
    *height = h;
  }
}

// ---- decode jobs ----

bool PNG_DecodeAsync(const uint8_t* data, size_t size, ImageDecodeCallback callback, void* user, int32_t taskToken,
                     bool allowDownscale, const ImageLimits& limits) {
  // When this returns false the callback is not called, so the caller still has to handle the
  // failure itself.
  if (!data || !size || !callback) return false;
  return Queue(RunPngJob, new DecodeJob{data, size, allowDownscale, callback, nullptr, user, limits}, taskToken);
}

bool QOI_DecodeAsync(const uint8_t* data, size_t size, QoiDecodeCallback callback, void* user, int32_t taskToken,
                     bool allowDownscale, const ImageLimits& limits) {
  if (!data || !size || !callback) return false;
  return Queue(RunQoiJob, new DecodeJob{data, size, allowDownscale, nullptr, callback, user, limits}, taskToken);
}

// Picks the reader by the leading bytes, not by a file name. Each length test comes before its
// comparison, so short data fall through to false.
bool Image_ReadSize(const uint8_t* data, size_t size, int* width, int* height) {
  if (!data) return false;
  if (GpuPng_HasSignature(data, size)) return ReadPNGSize(data, size, width, height);
  if (Qoi_HasTag(data, size)) return QoiGetSize(data, size, width, height);
  if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0) return ReadGIFSize(data, size, width, height);
  if (size >= 3 && std::memcmp(data, "\xFF\xD8\xFF", 3) == 0) return ReadJPEGSize(data, size, width, height);
  return false;
}
