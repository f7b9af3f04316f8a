// Colour conversions: script colours to and from hue / saturation / value, merging and
// multiplying, with expected values worked out by hand from the 0-255 scales.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

#include "runner/graphics/Colour.h"

namespace {

TEST(Colour, RgbToHsv) {
  struct Case {
    uint32_t colour;
    float h, s, v;
  } const cases[] = {
      {0x0000FF, 0, 255, 255},      // red
      {0x00FF00, 85, 255, 255},     // green: 120 degrees
      {0xFF0000, 170, 255, 255},    // blue: 240 degrees
      {0x000000, 0, 0, 0},          // black
      {0xFFFFFF, 0, 0, 255},        // white
      {0xFF00FF, 212.5f, 255, 255}, // magenta: 300 degrees
      {0x408080, 42.5f, 127.5f, 128},  // (128, 128, 64): 60 degrees, half saturated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    const ColourHSV hsv = Colour_RGBToHSV(c.colour);
    EXPECT_NEAR(hsv.hue, c.h, 0.01f);
    EXPECT_NEAR(hsv.saturation, c.s, 0.01f);
    EXPECT_NEAR(hsv.value, c.v, 0.01f);
  }
}

TEST(Colour, HsvToRgb) {
  struct Case {
    float h, s, v;
    uint32_t colour;
  } const cases[] = {
      {255, 255, 255, 0x0000FF},  // 360 degrees wraps to red
      {0, 255, 255, 0x0000FF},
      {85, 255, 255, 0x00FF00},
      {170, 255, 255, 0xFF0000},
      {0, 0, 128, 0x808080},      // no saturation: grey of the value
      {42.5f, 255, 255, 0x00FFFF},  // 60 degrees: yellow
      {0, 127.5f, 255, 0x8080FF},   // half-saturated red: p = 127.5 -> 128
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    EXPECT_EQ(Colour_HSVToRGB(Colour_MakeHSV(c.h, c.s, c.v)), c.colour);
  }
  const ColourHSV clamped = Colour_MakeHSV(-5, 300, 128);
  EXPECT_EQ(clamped.hue, 0.0f);
  EXPECT_EQ(clamped.saturation, 255.0f);
  // A channel that is not a number counts as 0, made or given directly.
  const ColourHSV nan = Colour_MakeHSV(NAN, NAN, 128);
  EXPECT_EQ(nan.hue, 0.0f);
  EXPECT_EQ(Colour_HSVToRGB(nan), 0x808080u);
  EXPECT_EQ(Colour_HSVToRGB(ColourHSV{0, 255, NAN}), 0x000000u);
}

TEST(Colour, MergeMultiplyAndTriples) {
  EXPECT_EQ(Colour_Merge(0x000000, 0x0000FF, 0.5), 0x000080u);  // 127.5 rounds to even
  EXPECT_EQ(Colour_Merge(0x000000, 0x0000FD, 0.5), 0x00007Eu);  // 126.5 rounds to even
  EXPECT_EQ(Colour_Merge(0x102030, 0x302010, 0.25), 0x182028u);
  EXPECT_EQ(Colour_Merge(0xFF00FF, 0x00FF00, 0.0), 0xFF00FFu);
  EXPECT_EQ(Colour_Merge(0xFF00FF, 0x00FF00, 1.0), 0x00FF00u);
  // A fraction that is no number gives the first colour; an infinite one over equal channels no
  // number either: both stay defined (they reached lround as NaN).
  EXPECT_EQ(Colour_Merge(0x4137CA, 0x399887, std::nan("")), 0x4137CAu);
  EXPECT_EQ(Colour_Merge(0x4137CA, 0x399887, std::numeric_limits<double>::infinity()) & 0xFF, 0u);
  EXPECT_EQ(Colour_Multiply(0x808080, 0x808080), 0x404040u);
  EXPECT_EQ(Colour_Multiply(0xFFFFFF, 0x123456), 0x123456u);
  EXPECT_EQ(Colour_Multiply(0x0000FF, 0x0000FE), 0x0000FEu);
  const ColourByteTriple t = Colour_MakeByteTriple(1, 2, 3);
  EXPECT_EQ(t.b[0], 3);
  EXPECT_EQ(t.b[2], 1);
  EXPECT_EQ(Colour_PackByteTriple(t), 0x030201u);
}

}  // namespace
