/*
 * Samples the alpha of sprite frames through their page entries and reduces it to a bounding box
 * or to packed one-bit masks. Both reductions read pixels through FrameAlpha, which resolves a
 * frame number to a page entry and then to that entry's image. An index out of range at either
 * step gives alpha 0, so a frame without pixels counts as transparent instead of failing.
 */
#include "tools/datawin/SpriteMasks.h"

#include <algorithm>

namespace kztools {

uint8_t PageEntry_Alpha(const SPageEntry& e, const SImageRGBA& image, int32_t x, int32_t y) {
  if (x < e.drawX || y < e.drawY || x >= e.drawX + e.drawW || y >= e.drawY + e.drawH || e.drawW <= 0 || e.drawH <= 0)
    return 0;
  // The drawn part may be scaled from the page: nearest texel.
  const int64_t tx = e.srcX + int64_t(x - e.drawX) * e.srcW / e.drawW;
  // Multiplying before dividing keeps the fraction: with drawH 10 and srcH 5, drawn row 7 reads 7
  // * 5 / 10 = row 3 of the source part.
  const int64_t ty = e.srcY + int64_t(y - e.drawY) * e.srcH / e.drawH;
  if (tx < 0 || ty < 0 || tx >= int64_t(image.width) || ty >= int64_t(image.height)) return 0;
  const size_t at = (size_t(ty) * image.width + size_t(tx)) * 4 + 3;
  return at < image.rgba.size() ? image.rgba[at] : 0;
}

namespace {
uint8_t FrameAlpha(const SSprite& s, const std::vector<SPageEntry>& entries, const std::vector<SImageRGBA>& images,
                   size_t frame, int32_t x, int32_t y) {
  const int32_t f = s.frames[frame];
  if (f < 0 || size_t(f) >= entries.size()) return 0;
  const SPageEntry& e = entries[size_t(f)];
  if (e.texture >= images.size()) return 0;
  return PageEntry_Alpha(e, images[e.texture], x, y);
}
}  // namespace

bool Sprite_OpaqueBox(const SSprite& s, const std::vector<SPageEntry>& entries, const std::vector<SImageRGBA>& images,
                      int32_t tolerance, int32_t box[4]) {
  // The box starts inverted, so l stays above r exactly when no pixel passed the tolerance.
  int32_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
  for (size_t f = 0; f < s.frames.size(); ++f)
    for (int32_t y = 0; y < s.height; ++y)
      for (int32_t x = 0; x < s.width; ++x)
        if (FrameAlpha(s, entries, images, f, x, y) > tolerance)
          l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
  if (l > r) return false;
  box[0] = l, box[1] = t, box[2] = r, box[3] = b;
  return true;
}

std::vector<std::vector<uint8_t>> Sprite_BuildMasks(const SSprite& s, const std::vector<SPageEntry>& entries,
                                                    const std::vector<SImageRGBA>& images, bool separate,
                                                    int32_t tolerance) {
  std::vector<std::vector<uint8_t>> out;
  // The bbox edges are inclusive, hence the + 1.
  const int32_t rows = s.bboxBottom - s.bboxTop + 1, cols = s.bboxRight - s.bboxLeft + 1;
  if (rows <= 0 || cols <= 0 || s.frames.empty()) return out;
  // Rows are padded to whole bytes: 10 columns take 2 bytes.
  const int32_t rowBytes = (cols + 7) / 8;
  const size_t count = separate ? s.frames.size() : 1;
  out.assign(count, std::vector<uint8_t>(size_t(rows) * size_t(rowBytes), 0));
  for (size_t f = 0; f < s.frames.size(); ++f) {
    std::vector<uint8_t>& m = out[separate ? f : 0];
    for (int32_t y = 0; y < rows; ++y)
      for (int32_t x = 0; x < cols; ++x)
        if (FrameAlpha(s, entries, images, f, s.bboxLeft + x, s.bboxTop + y) > tolerance)
          m[size_t(y) * size_t(rowBytes) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
  }
  return out;
}

}  // namespace kztools
