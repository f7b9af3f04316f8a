// The texture image decoders: the QOI-type operations one by one (texels worked out by hand), its
// limits and the writer's encoder round trip; PNG through ReadPNG (own blocks, global scale); the
// box downscale; DDS headers; GIF first frames; JPEG; PNG writing into the save area; decode jobs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/ImageBuilders.h"
#include "common/PngBuilder.h"
#include "host/gpu/GpuPng.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/ImageDecode.h"
#include "runner/graphics/ImageFormats.h"
#include "runner/platform/GameFolders.h"
#include "runner/platform/JobManager.h"
#include "tools/datawin/TextureEncode.h"

namespace {

using kztools::Qoi_Encode;
using kztools::Qoi_EncodeBz2;

using TexelList = std::vector<uint32_t>;  // 0xAABBGGRR, as the bytes r, g, b, a read little-endian

uint32_t Px(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

std::vector<uint8_t> QoiFile(int w, int h, const std::vector<uint8_t>& ops, const char* tag = "fioq") {
  std::vector<uint8_t> f(tag, tag + 4);
  f.insert(f.end(), {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 0, 0, 0, 0});
  f.insert(f.end(), ops.begin(), ops.end());
  return f;
}

TexelList Decode(const std::vector<uint8_t>& file, int* w = nullptr, int* h = nullptr) {
  int ww = -1, hh = -1;
  uint8_t* px = QoiDecode(file.data(), file.size(), &ww, &hh);
  if (!px) return {};
  TexelList t(size_t(ww) * hh);
  std::memcpy(t.data(), px, t.size() * 4);
  Image_Free(px);
  if (w) *w = ww;
  if (h) *h = hh;
  return t;
}

TEST(QoiDecode, EachOperation) {
  struct Case {
    const char* name;
    int w;
    std::vector<uint8_t> ops;
    TexelList expected;
  } const cases[] = {
      {"one run of the start texel", 1, {0x40}, {Px(0, 0, 0, 255)}},
      {"index ops at the start give the empty index", 2, {0x05, 0x00}, {0, 0}},
      {"2-bit differences", 1, {0x80 | 1 << 4 | 3 << 2 | 2}, {Px(1, 255, 254, 255)}},
      {"5/4/4-bit differences", 1, {0xC0 | 0x0F, 0x87}, {Px(15, 248, 7, 255)}},
      {"5-bit differences with alpha", 1, {0xE1, 0xFC, 0x10}, {Px(3, 255, 0, 239)}},
      {"red and alpha replaced", 1, {0xF9, 0x11, 0x22}, {Px(0x11, 0, 0, 0x22)}},
      {"a stored texel comes back by index", 3, {0xF8, 0x40, 0x95, 0x3F},
       {Px(64, 0, 0, 255), Px(65, 1, 1, 255), Px(64, 0, 0, 255)}},
      {"a run past the end fills the rest only", 2, {0x5F}, {Px(0, 0, 0, 255), Px(0, 0, 0, 255)}},
      {"a two-byte operation without its byte ends the decode", 3, {0x40, 0xC0}, {Px(0, 0, 0, 255), 0, 0}},
      {"a three-byte operation cut short", 2, {0xE1, 0xFC}, {0, 0}},
      {"a replacement without its bytes", 2, {0xFF, 1, 2, 3}, {0, 0}},
      {"the data ends before the texels", 3, {0x41}, {Px(0, 0, 0, 255), Px(0, 0, 0, 255), 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(QoiFile(c.w, 1, c.ops)), c.expected);
  }
  // A long run: ((1 << 8) | 2) + 33 = 291 texels.
  const TexelList run = Decode(QoiFile(300, 1, {0x61, 0x02}));
  ASSERT_EQ(run.size(), 300u);
  EXPECT_EQ(run[290], Px(0, 0, 0, 255));
  EXPECT_EQ(run[291], 0u);
}

TEST(QoiDecode, RefusesBadHeadersAndBlocks) {
  const std::vector<uint8_t> ok = Qoi_Encode(std::vector<uint8_t>(2 * 2 * 4, 7), 2, 2);
  std::vector<uint8_t> bz = Qoi_EncodeBz2(std::vector<uint8_t>(2 * 2 * 4, 7), 2, 2);
  ASSERT_FALSE(Decode(ok).empty());
  ASSERT_FALSE(Decode(bz).empty());
  std::vector<uint8_t> damaged = bz;
  damaged[damaged.size() / 2 + 6] ^= 0x5A;
  std::vector<uint8_t> hugeBlock = bz;  // 2 x 2 texels never need 1000 bytes
  hugeBlock[8] = 0xE8, hugeBlock[9] = 0x03;
  std::vector<uint8_t> otherSize = bz;  // outer header says 3 x 2, the inner image is 2 x 2
  otherSize[4] = 3;
  std::vector<uint8_t> cut = bz;
  cut.resize(cut.size() - 10);
  const struct {
    const char* name;
    std::vector<uint8_t> file;
  } bad[] = {
      {"unknown tag", QoiFile(1, 1, {0x40}, "qoif")},
      {"shorter than the header", std::vector<uint8_t>(ok.begin(), ok.begin() + 11)},
      {"zero width", QoiFile(0, 1, {0x40})},
      {"wider than any texture", QoiFile(16385, 1, {0x40})},
      {"damaged bzip2 stream", damaged},
      {"block larger than the image needs", hugeBlock},
      {"inner image of another size", otherSize},
      {"truncated bzip2 stream", cut},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    int w = 77, h = 88;
    EXPECT_EQ(QoiDecode(c.file.data(), c.file.size(), &w, &h), nullptr);
    EXPECT_EQ(w, 77);
  }
  int w = 0, h = 0;
  EXPECT_TRUE(QoiGetSize(bz.data(), bz.size(), &w, &h));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
}

// The writer's encoder and the decoder agree on an image using every operation: runs (short and
// long), repeats through the index, small and large differences and alpha changes.
TEST(QoiDecode, WriterRoundTrip) {
  const uint32_t w = 97, h = 61;
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      if (y < 10) {
        p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 255;  // one long run
      } else if (y < 30) {
        p[0] = uint8_t(x), p[1] = uint8_t(x + y), p[2] = uint8_t(y * 3), p[3] = 255;  // small steps
      } else if (y < 45) {
        p[0] = uint8_t(x * 37), p[1] = uint8_t(y * 91), p[2] = uint8_t(x * y), p[3] = uint8_t(x * 5);
      } else {
        const uint8_t k = uint8_t((x / 3) % 4);  // four colours again and again
        p[0] = uint8_t(k * 60), p[1] = uint8_t(255 - k * 60), p[2] = 7, p[3] = uint8_t(k * 50);
      }
    }
  for (auto encoded : {Qoi_Encode(rgba, w, h), Qoi_EncodeBz2(rgba, w, h)}) {
    int dw = 0, dh = 0;
    uint8_t* px = QoiDecode(encoded.data(), encoded.size(), &dw, &dh);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(dw, int(w));
    EXPECT_EQ(dh, int(h));
    EXPECT_EQ(std::memcmp(px, rgba.data(), rgba.size()), 0);
    Image_Free(px);
  }
}

std::vector<uint8_t> SolidPng(uint32_t w, uint32_t h, std::vector<uint8_t> rgbaOf) {
  CPngBuilder b;
  b.width = w;
  b.height = h;
  for (uint32_t y = 0; y < h; ++y) {
    std::vector<uint8_t> row;
    for (uint32_t x = 0; x < w; ++x) row.insert(row.end(), rgbaOf.begin(), rgbaOf.end());
    b.Row(row);
  }
  return b.Build();
}

class ImageConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    Lines().clear();
    Graphics_SetDebugSink([](const char* t) { Lines().push_back(t); });
  }
  void TearDown() override {
    Graphics_SetDebugSink(nullptr);
    Graphics_SetTextureGlobalScale(1);
  }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> l;
    return l;
  }
  static bool Logged(const std::string& s) {
    for (const auto& l : Lines())
      if (l == s) return true;
    return false;
  }
};

using ReadPng = ImageConsole;

// Each call returns its own block, also while an earlier one is still held.
TEST_F(ReadPng, EachCallReturnsItsOwnImage) {
  const auto red = SolidPng(2, 2, {255, 0, 0, 255}), blue = SolidPng(3, 1, {0, 0, 255, 128});
  int w1, h1, w2, h2;
  uint8_t* a = ReadPNG(red.data(), red.size(), &w1, &h1, false);
  uint8_t* b = ReadPNG(blue.data(), blue.size(), &w2, &h2, false);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(w1, 2);
  EXPECT_EQ(w2, 3);
  EXPECT_EQ(h2, 1);
  EXPECT_EQ(a[0], 255);
  EXPECT_EQ(b[2], 255);
  EXPECT_EQ(b[3], 128);
  ReadPNG_Free(a);
  ReadPNG_Free(b);
  int w = 0, h = 0;
  EXPECT_TRUE(ReadPNGSize(blue.data(), blue.size(), &w, &h));
  EXPECT_EQ(w, 3);
  const std::vector<uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(ReadPNG(junk.data(), junk.size(), &w, &h, false), nullptr);
  EXPECT_EQ(w, -1);
  EXPECT_TRUE(Logged("Not a PNG\n"));
  std::vector<uint8_t> cut = red;
  cut.resize(cut.size() - 16);
  EXPECT_EQ(ReadPNG(cut.data(), cut.size(), &w, &h, false), nullptr);
  EXPECT_TRUE(Logged("ReadPNG :: a PNG error occured\n"));
}

// The global scale halves per factor of two while both sides stay at 2 or more.
TEST_F(ReadPng, GlobalScaleHalvesAllowedImages) {
  struct Case {
    int scale;
    uint32_t w, h;
    bool allow;
    int ew, eh;
  } const cases[] = {
      {4, 3, 3, true, 1, 1},    // halves once to 1 x 1 and stops
      {4, 8, 8, true, 2, 2},    // twice
      {8, 16, 4, true, 4, 1},   // 8 x 2, 4 x 1, then stops (a side below 2)
      {2, 8, 8, false, 8, 8},   // not allowed
      {1, 8, 8, true, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale * 1000 + int(c.w));
    Graphics_SetTextureGlobalScale(c.scale);
    const auto png = SolidPng(c.w, c.h, {40, 80, 120, 200});
    int w = 0, h = 0;
    uint8_t* px = ReadPNG(png.data(), png.size(), &w, &h, c.allow);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, c.ew);
    EXPECT_EQ(h, c.eh);
    EXPECT_EQ(px[0], 40);  // averages of equal texels
    EXPECT_EQ(px[3], 200);
    ReadPNG_Free(px);
  }
}

TEST(BoxDownscale, AveragesTwoByTwoRoundingDown) {
  // 4 x 2 source, one channel shown (all four channels carry the same values).
  const uint8_t v[8] = {0, 1, 10, 20, 2, 4, 30, 41};
  std::vector<uint8_t> src(8 * 4);
  for (int i = 0; i < 8; ++i)
    for (int c = 0; c < 4; ++c) src[size_t(i) * 4 + size_t(c)] = uint8_t(v[i] + c);
  std::vector<uint8_t> dst(2 * 4);
  Bitmap_BoxDownscale2x(2, 1, dst.data(), 4, 2, src.data());
  // (0 + 1 + 2 + 4) / 4 = 1; (10 + 20 + 30 + 41) / 4 = 25.
  EXPECT_EQ(dst[0], 1);
  EXPECT_EQ(dst[4], 25);
  EXPECT_EQ(dst[5], 26);  // channel 1: (11 + 21 + 31 + 42) / 4 = 26
  // In place gives the same.
  Bitmap_BoxDownscale2x(2, 1, src.data(), 4, 2, src.data());
  EXPECT_EQ(std::vector<uint8_t>(src.begin(), src.begin() + 8), dst);
}

std::vector<uint8_t> DdsHeader(uint32_t fourCC, uint32_t pfFlags = 4, uint32_t dxgi = 0, uint32_t headerSize = 124) {
  std::vector<uint8_t> f(148, 0);
  auto put = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
  std::memcpy(f.data(), "DDS ", 4);
  put(4, headerSize);
  put(12, 8);   // height
  put(16, 16);  // width
  put(28, 3);   // mips
  put(32, 0xAAAA);
  put(36, 0xBBBB);
  put(76, 32);
  put(80, pfFlags);
  put(84, fourCC);
  put(128, dxgi);
  for (size_t i = 148; i < 148 + 8; ++i) f.push_back(uint8_t(i));
  return f;
}

TEST(DdsHeader, AcceptedKindsAndFormats) {
  const uint32_t dxt5 = 0x35545844, dx10 = 0x30315844, dxt1 = 0x31545844;
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool ok;
    uint32_t format;  // 99: untouched
  } const cases[] = {
      {"DXT5", DdsHeader(dxt5), true, 5},
      {"DX10 BC7", DdsHeader(dx10, 4, 98), true, 16},
      {"DX10 BC1", DdsHeader(dx10, 4, 71), true, 1},
      {"DX10 BC3", DdsHeader(dx10, 4, 77), true, 5},
      {"DX10 other DXGI format", DdsHeader(dx10, 4, 28), true, 99},
      {"extra-value kind", DdsHeader(0xFFFFFFFF), true, 17},
      {"flags 5 with DXT5", DdsHeader(dxt5, 5), false, 99},
      {"DXT1 four-character code", DdsHeader(dxt1), false, 99},
      {"header size 123", DdsHeader(dxt5, 4, 0, 123), false, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int w = 0, h = 0, mips = 0;
    uint32_t format = 99, a = 0, b = 0;
    EXPECT_EQ(DDS_ReadHeader(c.file.data(), c.file.size(), &w, &h, &mips, &format, &a, &b), c.ok);
    EXPECT_EQ(format, c.format);
    if (std::string(c.name) != "header size 123") {
      EXPECT_EQ(w, 16);  // written even when the pixel format is refused
      EXPECT_EQ(h, 8);
      EXPECT_EQ(mips, 3);
    }
    if (c.format == 17) {
      EXPECT_EQ(a, 0xAAAAu);
      EXPECT_EQ(b, 0xBBBBu);
    }
  }
  // Short data: no header read at all.
  const auto f = DdsHeader(dx10, 4, 98);
  int w = 0, h = 0, mips = 0;
  uint32_t format = 0;
  EXPECT_FALSE(DDS_ReadHeader(f.data(), 100, &w, &h, &mips, &format));
  EXPECT_FALSE(DDS_ReadHeader(f.data(), 140, &w, &h, &mips, &format));  // DX10 without its extension
  // The data start at 148 with DX10 and at 128 otherwise.
  size_t n = 0;
  uint8_t* data = DDS_CopyData(f.data(), f.size(), &n);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(data[0], 148);
  Image_Free(data);
  const auto g = DdsHeader(dxt5);
  data = DDS_CopyData(g.data(), g.size(), &n);
  EXPECT_EQ(n, g.size() - 128);
  Image_Free(data);
  // Chains count whole blocks, at least one a level: 16 x 8 with 3 levels = 8 + 2 + 1 blocks.
  EXPECT_EQ(DDS_ChainBytes(16, 8, 3, 16), (8u + 2u + 1u) * 16u);
  EXPECT_EQ(DDS_ChainBytes(5, 3, 1, 8), 2u * 8u);
  EXPECT_EQ(DDS_ChainBytes(1, 1, 4, 8), 4u * 8u);
}

using Gif = ImageConsole;

std::vector<uint8_t> Rgba(const uint8_t* px, int n) { return std::vector<uint8_t>(px, px + size_t(n) * 4); }

TEST_F(Gif, FirstFrameConversion) {
  // Palette: 0 red, 1 green, 2 blue, 5 white; 8 entries in all.
  CGifBuilder g;
  g.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0};
  g.screenW = g.w = 3;
  g.screenH = g.h = 2;
  g.transparent = 5;
  g.raster = {0, 5, 1, 2, 5, 5};
  auto file = g.Build();
  int w = 0, h = 0;
  uint8_t* px = ReadGIF(file.data(), file.size(), &w, &h, false);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(Rgba(px, 6), (std::vector<uint8_t>{255, 0, 0, 255, 255, 255, 255, 0, 0, 255, 0, 255,  //
                                               0, 0, 255, 255, 255, 255, 255, 0, 255, 255, 255, 0}));
  Image_Free(px);
  // With bleed each transparent texel takes its opaque neighbours' average: (0,1) sees red, green,
  // blue -> (85, 85, 85); (1,1) sees red, green, blue -> the same; (2,1) sees green -> green.
  px = ReadGIF(file.data(), file.size(), &w, &h, true);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(Rgba(px, 6), (std::vector<uint8_t>{255, 0, 0, 255, 85, 85, 85, 0, 0, 255, 0, 255,  //
                                               0, 0, 255, 255, 85, 85, 85, 0, 0, 255, 0, 0}));
  Image_Free(px);
}

TEST_F(Gif, FrameRectangleMapsAndRefusals) {
  // A 2 x 2 frame at (1, 1) of a 4 x 3 screen, interlaced. The file's map (2 entries) wins over the
  // frame's own (8 entries, which sizes the frame's codes): index 7 lies past the map used.
  CGifBuilder g;
  g.screenW = 4;
  g.screenH = 3;
  g.palette = {10, 20, 30, 40, 50, 60};
  g.framePalette.assign(8 * 3, 99);
  g.left = g.top = 1;
  g.w = g.h = 2;
  g.interlace = true;
  g.raster = {0, 1, 7, 1};
  const auto file = g.Build();
  int w = 0, h = 0;
  uint8_t* px = ReadGIF(file.data(), file.size(), &w, &h, false);
  ASSERT_NE(px, nullptr);
  ASSERT_EQ(w, 4);
  ASSERT_EQ(h, 3);
  std::vector<uint8_t> expected(4 * 3 * 4, 0);
  auto set = [&](int x, int y, std::vector<uint8_t> v) { std::copy(v.begin(), v.end(), expected.begin() + (y * 4 + x) * 4); };
  set(1, 1, {10, 20, 30, 255});
  set(2, 1, {40, 50, 60, 255});
  set(2, 2, {40, 50, 60, 255});
  EXPECT_EQ(Rgba(px, 12), expected);
  Image_Free(px);
  // Without a file map the frame's own map is used.
  CGifBuilder local = g;
  local.palette.clear();
  local.framePalette = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  local.raster = {0, 1, 2, 3};
  const auto lf = local.Build();
  px = ReadGIF(lf.data(), lf.size(), &w, &h, false);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(Rgba(px + (2 * 4 + 2) * 4, 1), (std::vector<uint8_t>{10, 11, 12, 255}));
  Image_Free(px);
  int sw = 0, sh = 0;
  EXPECT_TRUE(ReadGIFSize(file.data(), file.size(), &sw, &sh));
  EXPECT_EQ(sw, 4);
  // Cut inside the frame's data: the read fails with the console line.
  std::vector<uint8_t> cut(file.begin(), file.end() - 6);
  EXPECT_EQ(ReadGIF(cut.data(), cut.size(), &w, &h, false), nullptr);
  EXPECT_TRUE(Logged("ReadGIF :: a GIF error occured\n"));
  // A screen wider than any texture is refused before anything is allocated.
  CGifBuilder wide = g;
  wide.screenW = 20000;
  const auto wf = wide.Build();
  EXPECT_EQ(ReadGIF(wf.data(), wf.size(), &w, &h, false), nullptr);
  // So is a screen the file's data could not fill (its texels outside the frame cost nothing);
  // a frame on a screen within the slack is still read.
  CGifBuilder empty = g;
  empty.screenW = 14000;
  empty.screenH = 4000;
  const auto ef = empty.Build();
  EXPECT_EQ(ReadGIF(ef.data(), ef.size(), &w, &h, false), nullptr);
  EXPECT_TRUE(Logged("ReadGIF :: data too short for a screen of 14000 x 4000\n"));
  empty.screenW = empty.screenH = 1024;
  const auto sf = empty.Build();
  px = ReadGIF(sf.data(), sf.size(), &w, &h, false);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 1024);
  Image_Free(px);
  const std::vector<uint8_t> junk = {'G', 'I', 'F', '8', '9'};
  EXPECT_EQ(ReadGIF(junk.data(), junk.size(), &w, &h, false), nullptr);
  EXPECT_FALSE(ReadGIFSize(junk.data(), junk.size(), &w, &h));
}

using Jpeg = ImageConsole;

TEST_F(Jpeg, GreyAndColourDecodeAndDamageEndsTheDecode) {
  const auto grey = Jpeg_Encode(std::vector<uint8_t>(16 * 8, 128), 16, 8, 1);
  int w = 0, h = 0;
  uint8_t* px = ReadJPEG(grey.data(), grey.size(), &w, &h);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  for (int i = 0; i < 16 * 8; ++i) {
    EXPECT_EQ(px[i * 4], px[i * 4 + 1]);
    EXPECT_EQ(px[i * 4], px[i * 4 + 2]);
    EXPECT_NEAR(px[i * 4], 128, 1);
    EXPECT_EQ(px[i * 4 + 3], 255);
  }
  Image_Free(px);
  std::vector<uint8_t> rgb(8 * 8 * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 40, rgb[i + 2] = 90;
  const auto colour = Jpeg_Encode(rgb, 8, 8, 3);
  px = ReadJPEG(colour.data(), colour.size(), &w, &h);
  ASSERT_NE(px, nullptr);
  EXPECT_NEAR(px[0], 200, 3);
  EXPECT_NEAR(px[1], 40, 3);
  EXPECT_NEAR(px[2], 90, 3);
  Image_Free(px);
  EXPECT_TRUE(ReadJPEGSize(colour.data(), colour.size(), &w, &h));
  EXPECT_EQ(w, 8);
  // A file cut in its scan data ends the decode: null, never a read past the buffer.
  std::vector<uint8_t> cut(colour.begin(), colour.begin() + long(colour.size()) - 40);
  EXPECT_EQ(ReadJPEG(cut.data(), cut.size(), &w, &h), nullptr);
  // So does scan data that ends at a marker before the image does (libjpeg would make the missing
  // blocks from nothing), and a header declaring more texels than its data could code.
  std::vector<uint8_t> noise(64 * 64 * 3);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 2654435761u >> 13);
  const auto busy = Jpeg_Encode(noise, 64, 64, 3);
  size_t scan = 0;
  for (size_t i = 0; i + 1 < busy.size(); ++i)
    if (busy[i] == 0xFF && busy[i + 1] == 0xDA) scan = i;
  ASSERT_GT(scan, 0u);
  std::vector<uint8_t> marked(busy.begin(), busy.begin() + long(scan + (busy.size() - scan) / 2));
  marked.insert(marked.end(), {0xFF, 0xD9});
  Lines().clear();
  EXPECT_EQ(ReadJPEG(marked.data(), marked.size(), &w, &h), nullptr);
  EXPECT_FALSE(Lines().empty());
  std::vector<uint8_t> huge = colour;
  for (size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = 10000 >> 8, huge[i + 6] = 10000 & 255;  // height
      huge[i + 7] = 16000 >> 8, huge[i + 8] = 16000 & 255;  // width
      break;
    }
  ASSERT_TRUE(ReadJPEGSize(huge.data(), huge.size(), &w, &h));
  EXPECT_EQ(w, 16000);
  EXPECT_EQ(ReadJPEG(huge.data(), huge.size(), &w, &h), nullptr);
  // A damaged header (a marker libjpeg cannot take) is a fatal libjpeg error: null, with its text.
  std::vector<uint8_t> bad = colour;
  for (size_t i = 0; i + 1 < bad.size(); ++i)
    if (bad[i] == 0xFF && bad[i + 1] == 0xC0) {
      bad[i + 1] = 0xC3;  // a lossless frame, which libjpeg does not decode
      break;
    }
  Lines().clear();
  EXPECT_EQ(ReadJPEG(bad.data(), bad.size(), &w, &h), nullptr);
  EXPECT_FALSE(Lines().empty());
  const std::vector<uint8_t> junk = {0xFF, 0xD8, 0xFF};
  EXPECT_EQ(ReadJPEG(junk.data(), junk.size(), &w, &h), nullptr);
  EXPECT_FALSE(ReadJPEGSize(junk.data(), junk.size(), &w, &h));
}

struct JobResult {
  std::atomic<int> done{0};
  int w = 0, h = 0;
  bool pixels = false, allow = false;
};

void OnImage(uint8_t* px, int w, int h, void* u) {
  auto* r = static_cast<JobResult*>(u);
  r->w = w, r->h = h, r->pixels = px != nullptr;
  Image_Free(px);
  ++r->done;
}

void OnQoi(uint8_t* px, int w, int h, void* u, bool allow) {
  static_cast<JobResult*>(u)->allow = allow;
  OnImage(px, w, h, u);
}

// The jobs call back on a worker with the pixels, or with null and -1, -1.
TEST_F(Jpeg, DecodeJobsCallBack) {
  JobManager_Global().Init();
  const auto jpeg = Jpeg_Encode(std::vector<uint8_t>(8 * 8, 50), 8, 8, 1);
  const std::vector<uint8_t> junk = {0xFF, 0xD8, 0xFF, 0, 0, 0};
  CGifBuilder g;
  g.palette = {1, 2, 3};
  g.raster.assign(16, 0);
  const auto gif = g.Build();
  const auto png = SolidPng(4, 2, {1, 2, 3, 4});
  const auto qoi = Qoi_Encode(std::vector<uint8_t>(3 * 3 * 4, 9), 3, 3);
  enum Kind { kJpeg, kGif, kPng, kQoi };
  const struct {
    const char* name;
    Kind kind;
    const std::vector<uint8_t>* data;
    int w, h;
  } jobs[] = {
      {"jpeg", kJpeg, &jpeg, 8, 8}, {"damaged jpeg", kJpeg, &junk, -1, -1}, {"gif", kGif, &gif, 4, 4},
      {"damaged gif", kGif, &junk, -1, -1}, {"png", kPng, &png, 4, 2}, {"damaged png", kPng, &junk, -1, -1},
      {"qoi", kQoi, &qoi, 3, 3}, {"damaged qoi", kQoi, &junk, -1, -1},
  };
  for (const auto& j : jobs) {
    SCOPED_TRACE(j.name);
    JobResult r;
    const uint8_t* d = j.data->data();
    const size_t n = j.data->size();
    bool queued = false;
    switch (j.kind) {
      case kJpeg: queued = ReadJPEGAsync(d, n, OnImage, &r, -1, 0); break;
      case kGif: queued = ReadGIFAsync(d, n, OnImage, &r, -1, 0); break;
      case kPng: queued = PNG_DecodeAsync(d, n, OnImage, &r, -1, false); break;
      case kQoi: queued = QOI_DecodeAsync(d, n, OnQoi, &r, -1, true); break;
    }
    ASSERT_TRUE(queued);
    for (int i = 0; i < 500 && r.done == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(r.done, 1);
    EXPECT_EQ(r.w, j.w);
    EXPECT_EQ(r.h, j.h);
    EXPECT_EQ(r.pixels, j.w > 0);
    if (j.kind == kQoi) {
      EXPECT_TRUE(r.allow);
    }
  }
  EXPECT_FALSE(ReadGIFAsync(nullptr, 4, OnImage, nullptr, -1, 0));
  EXPECT_FALSE(ReadJPEGAsync(jpeg.data(), 0, OnImage, nullptr, -1, 0));
  EXPECT_FALSE(PNG_DecodeAsync(png.data(), png.size(), nullptr, nullptr, -1, false));
  JobManager_Global().Shutdown();
}

// write_png_file resolves into the save area, makes the folders and writes a PNG the reader takes.
TEST_F(ReadPng, WritePngFileIntoTheSaveArea) {
  const std::filesystem::path base =
      std::filesystem::path(KZ_TEST_BINARY_DIR) / ("png_save_" + std::to_string(getpid()));
  std::filesystem::remove_all(base);
  setenv("XDG_DATA_HOME", base.c_str(), 1);
  GameFolders_ResetSavePrefix();
  ASSERT_FALSE(GameFolders_GetSavePrefix("pngsave").empty());
  const uint8_t px[4] = {9, 8, 7, 6};
  EXPECT_TRUE(write_png_file("shots/one.png", px, 1, 1));
  const auto path = base / "pngsave" / "shots" / "one.png";
  ASSERT_TRUE(std::filesystem::exists(path));
  std::vector<uint8_t> file(std::filesystem::file_size(path));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_EQ(std::fread(file.data(), 1, file.size(), f), file.size());
  std::fclose(f);
  uint32_t w, h;
  std::vector<uint8_t> back;
  ASSERT_TRUE(GpuPng_ReadRGBA(file.data(), file.size(), &w, &h, &back));
  EXPECT_EQ(back, std::vector<uint8_t>(px, px + 4));
  // Names that would leave the save area are refused before anything is opened.
  EXPECT_FALSE(write_png_file("../escape.png", px, 1, 1));
  EXPECT_FALSE(write_png_file("/tmp/elsewhere.png", px, 1, 1));
  EXPECT_FALSE(std::filesystem::exists(base / "escape.png"));
  EXPECT_TRUE(write_png_file((base / "pngsave" / "abs.png").c_str(), px, 1, 1));
  // A folder where the file should go: opening fails, false.
  std::filesystem::create_directories(base / "pngsave" / "dir.png");
  EXPECT_FALSE(write_png_file("dir.png", px, 1, 1));
  GameFolders_ResetSavePrefix();
  std::filesystem::remove_all(base);
}

}  // namespace
