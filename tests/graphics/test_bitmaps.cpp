// CPU bitmaps: TBitmap strides and blocks, the loader's copies, and CBitmap32's conversions,
// background removal, bounds, alpha masks and resizing. Expected pixels are written out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "runner/graphics/Bitmap.h"

namespace {

// A format-6 or format-7 TBitmap of w x h texels from bytes given row by row.
std::unique_ptr<TBitmap> Texels(int32_t format, int32_t w, int32_t h, const std::vector<uint8_t>& bytes) {
  auto b = std::make_unique<TBitmap>();
  b->SetFormat(format);
  b->SetWidth(w);
  b->SetHeight(h);
  int32_t stride = 0;
  uint8_t* px = b->Lock(0, nullptr, &stride);
  std::memcpy(px, bytes.data(), std::min(bytes.size(), size_t(stride) * size_t(h)));
  return b;
}

// 32-bit texels blue, green, red, alpha from 0xAARRGGBB words.
std::unique_ptr<TBitmap> Words(int32_t w, int32_t h, const std::vector<uint32_t>& words) {
  std::vector<uint8_t> bytes(words.size() * 4);
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return Texels(7, w, h, bytes);
}

TEST(Bitmaps, StridesAndFormatsFromBits) {
  const struct {
    int32_t format, width, stride;
  } strides[] = {{1, 10, 1}, {2, 10, 5}, {3, 10, 10}, {4, 10, 20}, {5, 10, 20}, {6, 10, 30}, {7, 10, 40}};
  for (const auto& c : strides) EXPECT_EQ(TBitmap::StrideFor(c.width, c.format), c.stride) << c.format;
  const std::pair<uint32_t, int32_t> bits[] = {{1, 1}, {4, 2}, {8, 3}, {15, 4}, {16, 5}, {24, 6}, {32, 7}, {12, 7}};
  for (auto [b, f] : bits) EXPECT_EQ(TBitmap::FormatFromBits(b), f) << b;
  TBitmap fresh;
  EXPECT_EQ(fresh.GetFormat(), 7);
  EXPECT_EQ(fresh.GetWidth(), 0);
  EXPECT_EQ(fresh.GetBlock(), nullptr);
}

TEST(Bitmaps, LockMakesAZeroedBlockAndTheLoaderCopiesItsFrame) {
  TBitmap b;
  b.SetWidth(3);
  b.SetHeight(2);
  uint8_t* row = nullptr;
  int32_t stride = 0;
  uint8_t* px = b.Lock(1, &row, &stride);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(stride, 12);
  EXPECT_EQ(row, px + 12);
  EXPECT_EQ(b.GetBlockSize(), 52u + 24u);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(px[i], 0);

  const uint8_t rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  BitmapLoader loader(rgba, 2, 1);
  EXPECT_EQ(loader.GetFrameCount(), 1);
  EXPECT_EQ(loader.CreateBitmap(1), nullptr);
  std::unique_ptr<TBitmap> copy(loader.CreateBitmap(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetWidth(), 2);
  EXPECT_EQ(copy->GetHeight(), 1);
  EXPECT_EQ(copy->GetFormat(), 7);
  EXPECT_EQ(std::memcmp(copy->Lock(0, nullptr, nullptr), rgba, 8), 0);
  TBitmap assigned;
  assigned.Assign(copy.get());
  EXPECT_EQ(assigned.GetWidth(), 2);
  EXPECT_EQ(assigned.GetFormat(), 7);  // from the header's 32 bits per pixel
  EXPECT_EQ(std::memcmp(assigned.Lock(0, nullptr, nullptr), rgba, 8), 0);
}

TEST(Bitmaps, ConversionsFromTBitmaps) {
  // A 24-bit texel of bytes 10, 20, 30 is blue 10, green 20, red 30, opaque.
  auto b24 = Texels(6, 1, 1, {10, 20, 30});
  CBitmap32 a(b24.get(), false, false, false);
  ASSERT_TRUE(a.IsValid());
  EXPECT_EQ(a.Pixel(0, 0), 0xFF1E140Au);
  // A 32-bit texel with alpha 0: the general conversion makes it opaque, the locked one keeps it.
  auto b32 = Texels(7, 1, 1, {10, 20, 30, 0});
  EXPECT_EQ(CBitmap32(b32.get(), false, false, false).Pixel(0, 0), 0xFF1E140Au);
  EXPECT_EQ(CBitmap32(b32.get(), false, false, true).Pixel(0, 0), 0x001E140Au);
  // Formats whose texels are not 3 or 4 bytes give nothing (they would be read past their rows).
  auto b8 = Texels(3, 4, 1, {1, 2, 3, 4});
  EXPECT_FALSE(CBitmap32(b8.get(), false, false, false).IsValid());
  EXPECT_FALSE(CBitmap32(b24.get(), false, false, true).IsValid());
  EXPECT_FALSE(CBitmap32(nullptr, false, false, false).IsValid());
  // The fill constructor: sizes below 1 are 1; 0xBBGGRR becomes 0xFFRRGGBB.
  CBitmap32 fill(0, 0, 0x123456);
  EXPECT_EQ(fill.GetWidth(), 1);
  EXPECT_EQ(fill.Pixel(0, 0), 0xFF563412u);
}

TEST(Bitmaps, BackgroundRemovalBleedsAndSmooths) {
  const uint32_t M = 0xFFFF00FF, R = 0xFFFF0000, G = 0xFF00FF00;
  // Magenta background (the bottom-left pixel) around a red pixel and a green one.
  auto src = Words(3, 3, {M, M, M, R, G, M, M, M, M});
  CBitmap32 plain(src.get(), true, false, true);
  ASSERT_TRUE(plain.IsValid());
  EXPECT_EQ(plain.Pixel(0, 1), R);
  EXPECT_EQ(plain.Pixel(1, 1), G);
  // Keyed pixels are transparent and take their first opaque neighbour's colour: left, right, up, down.
  EXPECT_EQ(plain.Pixel(0, 0), R & 0xFFFFFFu);  // only its lower neighbour is opaque
  EXPECT_EQ(plain.Pixel(2, 1), G & 0xFFFFFFu);  // its left neighbour
  EXPECT_EQ(plain.Pixel(2, 2), 0x00FF00FFu);    // no opaque neighbour: keeps its colour
  // Smoothing: every transparent pixel takes 32 from each pixel of alpha 32 or more in its 3 x 3
  // block. The red pixel has four transparent neighbours (128 taken), the green one seven (224).
  CBitmap32 smooth(src.get(), true, true, true);
  EXPECT_EQ(smooth.Pixel(0, 1) >> 24, 255u - 4 * 32);
  EXPECT_EQ(smooth.Pixel(1, 1) >> 24, 255u - 7 * 32);
  // An alpha below 32 is not reduced.
  const uint32_t B = 0xFF0000FF;
  auto faint = Words(2, 2, {0x10FF0000, G, B, G});
  CBitmap32 f(faint.get(), true, true, true);
  EXPECT_EQ(f.Pixel(0, 0) >> 24, 0x10u);
  EXPECT_EQ(f.Pixel(1, 0) >> 24, 255u - 32);
}

TEST(Bitmaps, BoundsMasksResizeAndBack) {
  auto clear = Words(4, 2, std::vector<uint32_t>(8, 0));
  CBitmap32 c(clear.get(), false, false, true);
  float l, t, r, b;
  c.GetOpaqueBounds(&l, &t, &r, &b);
  EXPECT_EQ(l + t + r + b, 0);
  std::vector<uint32_t> one(8 * 8, 0);
  one[5 * 8 + 3] = 0xFF000000;
  auto single = Words(8, 8, one);
  CBitmap32 s(single.get(), false, false, true);
  s.GetOpaqueBounds(&l, &t, &r, &b);
  EXPECT_EQ(l, 3);
  EXPECT_EQ(t, 5);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(b, 5);
  // Alpha from a grey mask: (r + g + b) / 3, never raising the alpha; colour bits kept.
  auto px = Words(2, 1, {0xFF112233, 0x40112233});
  CBitmap32 p(px.get(), false, false, true);
  auto maskSrc = Words(1, 1, {0xFF306090});
  CBitmap32 mask(maskSrc.get(), false, false, true);
  p.ApplyAlphaMask(&mask);
  EXPECT_EQ(p.Pixel(0, 0), 0x60112233u);  // (0x30 + 0x60 + 0x90) / 3 = 0x60
  EXPECT_EQ(p.Pixel(1, 0), 0x40112233u);  // outside the mask's area
  // Resizing 4 x 1 to 2 x 1 keeps source pixels 0 and 2.
  auto row = Words(4, 1, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
  CBitmap32 q(row.get(), false, false, true);
  q.Resize(2, 1);
  EXPECT_EQ(q.GetWidth(), 2);
  EXPECT_EQ(q.Pixel(0, 0), 0xFF000001u);
  EXPECT_EQ(q.Pixel(1, 0), 0xFF000003u);
  int32_t size = 0;
  q.GetBits(&size);
  EXPECT_EQ(size, 8);
  // Back to a TBitmap: the words unchanged at its stride; a part copy of a rectangle.
  std::unique_ptr<TBitmap> back(q.ToTBitmap());
  ASSERT_NE(back, nullptr);
  uint32_t w0;
  std::memcpy(&w0, back->Lock(0, nullptr, nullptr), 4);
  EXPECT_EQ(w0, 0xFF000001u);
  CBitmap32 part(s, 3, 5, 1, 1);
  EXPECT_TRUE(part.IsValid());
  EXPECT_EQ(part.Pixel(0, 0), 0xFF000000u);
  EXPECT_FALSE(CBitmap32(s, 7, 7, 2, 2).IsValid());
}

}  // namespace
