// The built-in default font's data, generated at build time (tools/fontgen) from DejaVu Sans Mono:
// a 256 x 128 PNG of the glyphs of codes 32 to 127 and their table.
#pragma once
#include <cstdint>

struct BuiltinFontGlyph {
  int16_t code, x, y, w, h, shift, offset, pairCount;
  const int16_t* pairs;  // pairCount {preceding code, amount} pairs, or null
};

extern const uint8_t kBuiltinFontPng[];
extern const uint32_t kBuiltinFontPngSize;
extern const BuiltinFontGlyph kBuiltinFontGlyphs[];
extern const int32_t kBuiltinFontGlyphCount;
