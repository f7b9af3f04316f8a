// Fonts rendered by the writer: the glyphs of a TrueType/OpenType file rasterised through FreeType
// onto one texture page, with the glyph table a FONT record (or the built-in font's table) needs.
//
// Glyph boxes follow the runner's own file fonts, so a font drawn from a page and the same font
// rasterised at run time line up: a box starts at the line's top (the face's ascender), is as wide
// as the glyph's bitmap and as tall as the bitmap's bottom row below that line (a glyph rising above
// the ascender gets a negative y offset instead); offset is the bearing, shift the advance, all
// rounded up from 26.6 values. Boxes lie on the page with `padding` transparent texels around each
// (the runner samples one texel beyond a box). SDF pages hold distance fields of the given spread
// in their alpha (the box grows by the spread on every side).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kztools {

struct SRasterGlyph {
  uint16_t code = 0;
  int16_t x = 0, y = 0, w = 0, h = 0, shift = 0, offset = 0, yOffset = 0;
  std::vector<std::pair<int16_t, int16_t>> kerning;  // {preceding code, amount}, by preceding code
};

struct SRasterOptions {
  float size = 12.0f;    // points at 96 dpi
  uint32_t first = 32, last = 127;
  int32_t sdfSpread = 0;  // above 0: distance-field glyphs with this spread
  bool antialias = true;
  bool kerning = true;
  int32_t padding = 2;
  // The page's size; 0 picks the smallest power-of-two square (up to 4096) that holds every glyph.
  uint32_t pageWidth = 0, pageHeight = 0;
};

struct SRasterFont {
  std::vector<uint8_t> rgba;  // pageWidth x pageHeight texels, white with the glyphs' coverage in alpha
  uint32_t pageWidth = 0, pageHeight = 0;
  std::vector<SRasterGlyph> glyphs;  // by code; codes of the range the face lacks are left out
  int32_t lineHeight = 0;            // the face's line height in pixels
  int32_t ascender = 0;
};

// False with a message when the file cannot be opened, the range is empty or the glyphs do not fit
// the page.
bool Font_Rasterise(const std::vector<uint8_t>& fontFile, const SRasterOptions& options, SRasterFont& out,
                    std::string& error);

// An installed font file (fontconfig) by its file name, compared without case; "" when none.
std::string Font_FindSystemFile(const std::string& fileName);

}  // namespace kztools
