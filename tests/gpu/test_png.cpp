// PNG reading: every colour type and bit depth becomes 8-bit RGBA as stated per file, and each
// refusal (size limits, data too short for the size, truncation, damage, wrong expected size) gives
// its reason and no image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/PngBuilder.h"
#include "host/gpu/GpuPng.h"

namespace {

struct ConversionCase {
  const char* name;
  CPngBuilder png;
  std::vector<uint8_t> expected;  // RGBA of the first row
};

CPngBuilder Make(uint32_t w, uint8_t depth, uint8_t type, std::vector<uint8_t> row) {
  CPngBuilder b;
  b.width = w;
  b.depth = depth;
  b.colourType = type;
  b.Row(row);
  return b;
}

TEST(PngRead, EveryColourTypeBecomesRgba8) {
  std::vector<ConversionCase> cases;
  // 1-bit grey 1,0,1,1 widens to 255/0 with opaque alpha.
  cases.push_back({"grey1", Make(4, 1, 0, {0xB0}), {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255}});
  // 4-bit grey 0x3 and 0xF widen to 0x33 and 0xFF.
  cases.push_back({"grey4", Make(2, 4, 0, {0x3F}), {0x33, 0x33, 0x33, 255, 255, 255, 255, 255}});
  cases.push_back({"grey8", Make(1, 8, 0, {77}), {77, 77, 77, 255}});
  cases.push_back({"grey-alpha8", Make(1, 8, 4, {10, 20}), {10, 10, 10, 20}});
  cases.push_back({"rgb8", Make(1, 8, 2, {1, 2, 3}), {1, 2, 3, 255}});
  // 16-bit samples keep their high byte.
  cases.push_back({"rgba16", Make(1, 16, 6, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}), {0x12, 0x56, 0x9A, 0xDE}});
  cases.push_back({"grey16", Make(1, 16, 0, {0xAB, 0xCD}), {0xAB, 0xAB, 0xAB, 255}});
  {
    // A 2-bit palette with a transparency chunk: entries 0 and 1 get alpha 0 and 128, entry 2 none.
    CPngBuilder b = Make(3, 2, 3, {0x18});  // indices 0, 1, 2
    b.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    b.trns = {0, 128};
    cases.push_back({"palette-trns", b, {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255}});
  }
  {
    CPngBuilder b = Make(1, 8, 3, {1});
    b.palette = {1, 2, 3, 4, 5, 6};
    cases.push_back({"palette-opaque", b, {4, 5, 6, 255}});
  }
  {
    // Grey with a tRNS grey value: that value is transparent.
    CPngBuilder b = Make(2, 8, 0, {9, 10});
    b.trns = {0, 9};
    cases.push_back({"grey-trns", b, {9, 9, 9, 0, 10, 10, 10, 255}});
  }
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = c.png.Build();
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string why;
    ASSERT_TRUE(GpuPng_ReadRGBA(file.data(), file.size(), &w, &h, &rgba, &why)) << why;
    EXPECT_EQ(w, c.png.width);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(rgba, c.expected);
    uint32_t hw = 0, hh = 0;
    EXPECT_TRUE(GpuPng_ReadSize(file.data(), file.size(), &hw, &hh));
    EXPECT_EQ(hw, w);
    std::vector<uint8_t> into(rgba.size());
    EXPECT_TRUE(GpuPng_DecodeInto(file.data(), file.size(), w, h, into.data()));
    EXPECT_EQ(into, c.expected);
  }
}

// An interlaced image reads the same as its plain twin.
TEST(PngRead, InterlacedImagesAreAssembled) {
  CPngBuilder plain;
  plain.width = plain.height = 3;
  plain.colourType = 0;
  for (int y = 0; y < 3; ++y) plain.Row({uint8_t(y * 3), uint8_t(y * 3 + 1), uint8_t(y * 3 + 2)});
  // Adam7 passes of a 3 x 3 image: pass 1 (0,0); pass 4 (2,0); pass 5 (0,2) (2,2); pass 6 (1,0)
  // (1,2); pass 7 row 1 (0,1) (1,1) (2,1).
  CPngBuilder inter = plain;
  inter.interlace = 1;
  inter.rows.clear();
  inter.Row({0});
  inter.Row({2});
  inter.Row({6, 8});
  inter.Row({1});
  inter.Row({7});
  inter.Row({3, 4, 5});
  std::vector<uint8_t> a, b;
  uint32_t w, h;
  const auto fa = plain.Build(), fb = inter.Build();
  ASSERT_TRUE(GpuPng_ReadRGBA(fa.data(), fa.size(), &w, &h, &a));
  ASSERT_TRUE(GpuPng_ReadRGBA(fb.data(), fb.size(), &w, &h, &b));
  EXPECT_EQ(a, b);
  EXPECT_EQ(b[4 * 4], 4);  // the middle texel
}

// Each refusal names its reason and leaves the output untouched.
TEST(PngRead, RefusalsGiveReasonsAndNoImage) {
  CPngBuilder wide;  // 4097 x 1 grey: within the texture limits, over the splash limits
  wide.width = 4097;
  wide.colourType = 0;
  wide.Row(std::vector<uint8_t>(4097, 5));
  CPngBuilder tall;  // 1 x 4097
  tall.height = 4097;
  tall.colourType = 0;
  for (int i = 0; i < 4097; ++i) tall.Row({1});
  CPngBuilder forged;  // 16384 x 16384 RGBA whose data cannot hold it
  forged.width = forged.height = 16384;
  forged.Row(std::vector<uint8_t>(16, 0));
  CPngBuilder big;  // 20000 x 10: over the texture side limit
  big.width = 20000;
  big.height = 10;
  big.colourType = 0;
  for (int i = 0; i < 10; ++i) big.Row(std::vector<uint8_t>(20000, 0));
  CPngBuilder ok = Make(2, 8, 6, {1, 2, 3, 4, 5, 6, 7, 8});
  std::vector<uint8_t> truncated = ok.Build();
  truncated.resize(truncated.size() - 20);  // IDAT cut short, no IEND
  std::vector<uint8_t> badCrc = ok.Build();
  badCrc[33 + 8 + 2] ^= 0x40;  // a byte inside the IDAT body
  const std::vector<uint8_t> notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    GpuPngLimits limits;
    const char* reason;  // a part of the expected reason
  };
  const Case cases[] = {
      {"wider than the splash allows", wide.Build(), kGpuPngSplashLimits, "size out of range"},
      {"taller than the splash allows", tall.Build(), kGpuPngSplashLimits, "size out of range"},
      {"wider than any texture", big.Build(), kGpuPngTextureLimits, "size out of range"},
      {"more bytes than allowed", ok.Build(), GpuPngLimits{16384, 7}, "too large"},
      {"forged header", forged.Build(), kGpuPngTextureLimits, "too short"},
      {"truncated", truncated, kGpuPngTextureLimits, ""},
      {"damaged chunk", badCrc, kGpuPngTextureLimits, ""},
      {"not a PNG", notPng, kGpuPngTextureLimits, "not a PNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t w = 123, h = 456;
    std::vector<uint8_t> rgba = {9};
    std::string why;
    EXPECT_FALSE(GpuPng_ReadRGBA(c.file.data(), c.file.size(), &w, &h, &rgba, &why, c.limits));
    EXPECT_FALSE(why.empty());
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(w, 123u);
    EXPECT_EQ(h, 456u);
    EXPECT_EQ(rgba, std::vector<uint8_t>{9});
  }
  // The same wide image passes the texture limits; the header reader sees any size.
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgba;
  const auto wideFile = wide.Build();
  EXPECT_TRUE(GpuPng_ReadRGBA(wideFile.data(), wideFile.size(), &w, &h, &rgba));
  const auto bigFile = big.Build();
  ASSERT_TRUE(GpuPng_ReadSize(bigFile.data(), bigFile.size(), &w, &h));
  EXPECT_EQ(w, 20000u);
  EXPECT_EQ(h, 10u);
  // Decoding into a block of another size is refused.
  const auto okFile = ok.Build();
  std::vector<uint8_t> block(2 * 4);
  std::string why;
  EXPECT_FALSE(GpuPng_DecodeInto(okFile.data(), okFile.size(), 1, 2, block.data(), &why));
  EXPECT_NE(why.find("differs"), std::string::npos) << why;
}

// Writing through a sink: a sink that refuses ends the write with false.
TEST(PngWrite, SinkRefusalEndsTheWrite) {
  const std::vector<uint8_t> rgba = {1, 2, 3, 4};
  std::vector<uint8_t> out;
  auto keep = [](void* u, const uint8_t* b, size_t n) {
    auto* v = static_cast<std::vector<uint8_t>*>(u);
    v->insert(v->end(), b, b + n);
    return true;
  };
  ASSERT_TRUE(GpuPng_WriteRGBAToSink(keep, &out, 1, 1, rgba.data(), rgba.size()));
  uint32_t w, h;
  std::vector<uint8_t> back;
  ASSERT_TRUE(GpuPng_ReadRGBA(out.data(), out.size(), &w, &h, &back));
  EXPECT_EQ(back, rgba);
  auto refuse = [](void*, const uint8_t*, size_t) { return false; };
  std::string why;
  EXPECT_FALSE(GpuPng_WriteRGBAToSink(refuse, nullptr, 1, 1, rgba.data(), rgba.size(), &why));
  EXPECT_NE(why.find("write failed"), std::string::npos) << why;
}

}  // namespace
