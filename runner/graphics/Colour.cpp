#include "runner/graphics/Colour.h"

#include <algorithm>
#include <cmath>

namespace {
// A channel that is not a number is 0 (std::clamp passes NaN through, and NaN has no int).
float Clamp255(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 255.0f); }
uint32_t Channel(uint32_t c, int i) { return (c >> (8 * i)) & 0xFF; }
}  // namespace

ColourHSV Colour_RGBToHSV(uint32_t colour) {
  const float r = float(Channel(colour, 0)) / 255.0f, g = float(Channel(colour, 1)) / 255.0f,
              b = float(Channel(colour, 2)) / 255.0f;
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), delta = mx - mn;
  const float s = mx == 0.0f ? 0.0f : delta / mx;
  float h = 0.0f;
  if (s != 0.0f) {
    if (r == mx)
      h = (g - b) * 60.0f / delta;
    else if (g == mx)
      h = (b - r) * 60.0f / delta + 120.0f;
    else
      h = (r - g) * 60.0f / delta + 240.0f;
    if (h < 0.0f) h += 360.0f;
  }
  return {Clamp255(h * 255.0f / 360.0f), Clamp255(s * 255.0f), Clamp255(mx * 255.0f)};
}

ColourHSV Colour_MakeHSV(float hue, float saturation, float value) {
  return {Clamp255(hue), Clamp255(saturation), Clamp255(value)};
}

uint32_t Colour_HSVToRGB(const ColourHSV& hsv) {
  float h = Clamp255(hsv.hue) * 360.0f / 255.0f;
  if (h == 360.0f) h = 0.0f;
  const float s = Clamp255(hsv.saturation) / 255.0f, v = Clamp255(hsv.value) / 255.0f;
  float rgb[3] = {v, v, v};
  if (s != 0.0f) {
    h /= 60.0f;
    const int i = int(h);
    const float f = h - float(i);
    const float p = (1.0f - s) * v, q = (1.0f - f * s) * v, t = (1.0f - (1.0f - f) * s) * v;
    const float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    const float* row = table[(i >= 0 && i <= 4) ? i : 5];
    std::copy(row, row + 3, rgb);
  }
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    int n = int(rgb[c] * 255.0f + 0.5f);
    if (n > 254) n = 255;
    if (n < 0) n = 0;
    out |= uint32_t(n) << (8 * c);
  }
  return out;
}

uint32_t Colour_Merge(uint32_t a, uint32_t b, double amount) {
  // A fraction that is no number (a life of 0 over a maximum of 0) is taken as 0: the first colour.
  if (std::isnan(amount)) amount = 0;
  const float f = float(amount);
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    // Single precision, rounded to nearest with ties to even (the default rounding mode); each
    // channel keeps its low 8 bits, so a fraction outside 0 .. 1 wraps rather than saturates.
    const float v = float(Channel(a, c)) * (1.0f - f) + float(Channel(b, c)) * f;
    if (!std::isfinite(v)) continue;  // an infinite fraction: the channel is 0
    double n = std::fmod(double(std::nearbyint(v)), 256.0);
    if (n < 0) n += 256.0;
    out |= uint32_t(n) << (8 * c);
  }
  return out;
}

uint32_t Colour_Multiply(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) out |= (Channel(a, c) * Channel(b, c) / 255) << (8 * c);
  return out;
}

ColourByteTriple Colour_MakeByteTriple(uint8_t first, uint8_t second, uint8_t third) {
  ColourByteTriple t;
  t.b[0] = third;
  t.b[1] = second;
  t.b[2] = first;
  return t;
}

uint32_t Colour_PackByteTriple(const ColourByteTriple& t) {
  return uint32_t(t.b[0]) << 16 | uint32_t(t.b[1]) << 8 | uint32_t(t.b[2]);
}
