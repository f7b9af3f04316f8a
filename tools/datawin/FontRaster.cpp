/*
 * Renders a character range from font bytes in memory onto one white RGBA page whose alpha holds
 * the glyphs. Font_Rasterise renders each glyph into its own buffer, has Pack place the boxes, and
 * only then copies the buffers over, because the page size may not be known before packing.
 * Font_FindSystemFile stands apart: it returns a path and leaves loading the bytes to the caller.
 */
#include "tools/datawin/FontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kztools {

namespace {

// Rounds 26.6 fixed point (64 units to a pixel) up: 64 gives 1, 65 gives 2, and -65 gives -1.
int32_t Ceil26(FT_Pos v) { return int32_t((v + 63) >> 6); }

struct Rendered {
  SRasterGlyph glyph;
  std::vector<uint8_t> alpha;  // w x h coverage of the box
};

// Mono rows hold eight pixels a byte, leftmost in the high bit: pixel 10 is byte 1, mask 0x20.
// Pixel modes other than mono and gray read as 0.
uint8_t Coverage(const FT_Bitmap& bm, const uint8_t* row, uint32_t i) {
  switch (bm.pixel_mode) {
    case FT_PIXEL_MODE_MONO: return (row[i >> 3] & (0x80 >> (i & 7))) ? 255 : 0;
    case FT_PIXEL_MODE_GRAY: return row[i];
    default: return 0;
  }
}

// Shelf packing of the boxes (tallest first) onto a page of the given size; false when they do not
// fit.
bool Pack(std::vector<Rendered>& glyphs, uint32_t width, uint32_t height, int32_t pad) {
  std::vector<size_t> order(glyphs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorting indices leaves `glyphs` in code order, which the output table relies on; the stable
  // sort keeps equal heights in that order too.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return glyphs[a].glyph.h > glyphs[b].glyph.h; });
  int64_t x = pad, y = pad, shelf = 0;
  for (size_t k : order) {
    SRasterGlyph& g = glyphs[k].glyph;
    if (g.w <= 0 || g.h <= 0) {
      g.x = g.y = 0;
      continue;
    }
    // With width 64 and pad 2, two boxes 30 wide and 20 high go to x 2 and then 34; 34 + 30 + 2
    // exceeds 64, so the second starts a new shelf at x 2, y 24.
    if (x + g.w + pad > int64_t(width)) {
      x = pad;
      y += shelf + pad;
      shelf = 0;
    }
    // The width is tested again because a box can be too wide even for a fresh shelf.
    if (x + g.w + pad > int64_t(width) || y + g.h + pad > int64_t(height)) return false;
    g.x = int16_t(x);
    g.y = int16_t(y);
    x += g.w + pad;
    shelf = std::max<int64_t>(shelf, g.h);
  }
  return true;
}

}  // namespace

bool Font_Rasterise(const std::vector<uint8_t>& fontFile, const SRasterOptions& o, SRasterFont& out,
                    std::string& error) {
  out = SRasterFont();
  // Codes are stored in 16 bits, hence the upper limit.
  if (o.first > o.last || o.last > 0xFFFF) {
    error = "the character range " + std::to_string(o.first) + ".." + std::to_string(o.last) + " is empty or too large";
    return false;
  }
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    error = "FreeType could not be started";
    return false;
  }
  // Releases the face before its library on every return below.
  struct Closer {
    FT_Library lib;
    FT_Face face = nullptr;
    ~Closer() {
      if (face) FT_Done_Face(face);
      FT_Done_FreeType(lib);
    }
  } closer{lib};
  FT_Face face = nullptr;
  if (fontFile.empty() ||
      FT_New_Memory_Face(lib, fontFile.data(), FT_Long(fontFile.size()), 0, &face) != 0) {
    error = "the font file cannot be opened";
    return false;
  }
  closer.face = face;
  // At 96 dpi a size of 12 points gives 16 pixels per em.
  if (FT_Set_Char_Size(face, 0, FT_F26Dot6(o.size * 64.0f), 96, 96) != 0 ||
      FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    error = "the font has no Unicode character map at that size";
    return false;
  }
  if (o.sdfSpread > 0) {
    FT_Int spread = o.sdfSpread;
    // "bsdf" is the FreeType renderer that makes distance fields from bitmaps, the path taken
    // below, where each glyph is rendered to a bitmap first.
    if (FT_Property_Set(lib, "bsdf", "spread", &spread) != 0) {
      error = "FreeType refuses the SDF spread " + std::to_string(o.sdfSpread) + " (2 to 32)";
      return false;
    }
  }
  const FT_Pos ascender = face->size->metrics.ascender;
  out.lineHeight = Ceil26(face->size->metrics.height);
  out.ascender = Ceil26(ascender);
  std::vector<Rendered> glyphs;
  std::vector<std::pair<uint32_t, FT_UInt>> present;
  for (uint32_t c = o.first; c <= o.last; ++c) {
    const FT_UInt index = FT_Get_Char_Index(face, c);
    // Index 0 is the face's missing-glyph box, so such codes are dropped.
    if (index == 0) continue;
    present.emplace_back(c, index);
  }
  for (const auto& [code, index] : present) {
    Rendered r;
    r.glyph.code = uint16_t(code);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, o.antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) {
      error = "glyph " + std::to_string(code) + " cannot be rendered";
      return false;
    }
    if (o.sdfSpread > 0 && face->glyph->bitmap.width > 0) FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF);
    const FT_Bitmap& bm = face->glyph->bitmap;
    // Blank rows between the ascender line and the glyph: ascender 14 and bearing 10 give 4, so a
    // 10-row bitmap makes a box 14 high. A bearing of 16 gives -2, which moves to yOffset and
    // leaves no blank rows.
    int32_t top = Ceil26(ascender - face->glyph->metrics.horiBearingY);
    r.glyph.shift = int16_t(Ceil26(face->glyph->advance.x));
    r.glyph.offset = int16_t(Ceil26(face->glyph->metrics.horiBearingX));
    if (top < 0) {
      r.glyph.yOffset = int16_t(top);
      top = 0;
    }
    if (bm.width > 0 && bm.rows > 0) {
      r.glyph.w = int16_t(bm.width);
      r.glyph.h = int16_t(top + int32_t(bm.rows));
      r.alpha.assign(size_t(r.glyph.w) * size_t(r.glyph.h), 0);
      for (uint32_t row = 0; row < bm.rows; ++row) {
        // A negative pitch means the rows are stored bottom first.
        const uint8_t* src = bm.pitch >= 0 ? bm.buffer + size_t(row) * size_t(bm.pitch)
                                           : bm.buffer + size_t(bm.rows - 1 - row) * size_t(-bm.pitch);
        for (uint32_t i = 0; i < bm.width; ++i)
          r.alpha[size_t(top + int32_t(row)) * size_t(r.glyph.w) + i] = Coverage(bm, src, i);
      }
    }
    if (o.kerning && FT_HAS_KERNING(face)) {
      // `present` ascends by code, so the pairs come out sorted by preceding code; zero amounts
      // are left out.
      for (const auto& [prev, prevIndex] : present) {
        FT_Vector v;
        if (FT_Get_Kerning(face, prevIndex, index, FT_KERNING_DEFAULT, &v) == 0 && v.x != 0)
          r.glyph.kerning.emplace_back(int16_t(prev), int16_t(Ceil26(v.x)));
      }
    }
    glyphs.push_back(std::move(r));
  }
  if (glyphs.empty()) {
    error = "the font has no glyph in the range " + std::to_string(o.first) + ".." + std::to_string(o.last);
    return false;
  }
  uint32_t w = o.pageWidth, h = o.pageHeight;
  if (w == 0 || h == 0) {
    // Each try packs from scratch and overwrites positions left by a failed one. One zero
    // dimension is enough to ignore both.
    for (w = h = 64; w <= 4096 && !Pack(glyphs, w, h, o.padding); w *= 2, h *= 2) {
    }
    if (w > 4096) {
      error = "the glyphs do not fit a 4096 x 4096 page";
      return false;
    }
  } else if (!Pack(glyphs, w, h, o.padding)) {
    error = "the glyphs do not fit a " + std::to_string(w) + " x " + std::to_string(h) + " page";
    return false;
  }
  out.pageWidth = w;
  out.pageHeight = h;
  out.rgba.assign(size_t(w) * size_t(h) * 4, 0);
  // Transparent texels are white too, so blending between neighbours changes only alpha.
  for (size_t i = 0; i < out.rgba.size(); i += 4) out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 255;
  for (const Rendered& r : glyphs) {
    const SRasterGlyph& g = r.glyph;
    for (int32_t y = 0; y < g.h; ++y)
      for (int32_t x = 0; x < g.w; ++x)
        out.rgba[(size_t(g.y + y) * w + size_t(g.x + x)) * 4 + 3] = r.alpha[size_t(y) * size_t(g.w) + size_t(x)];
    out.glyphs.push_back(g);
  }
  return true;
}

std::string Font_FindSystemFile(const std::string& fileName) {
  // Only base names are compared below, so a name with a slash could not match.
  if (fileName.empty() || fileName.find('/') != std::string::npos) return {};
  if (!FcInit()) return {};
  // The writer is done with fontconfig when it exits; its configuration goes then.
  static const bool registered = (std::atexit([] { FcFini(); }), true);
  (void)registered;
  std::string found;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  // The empty pattern matches every font in the current configuration.
  FcFontSet* set = (pattern && objects) ? FcFontList(nullptr, pattern, objects) : nullptr;
  for (int i = 0; set && i < set->nfont && found.empty(); ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    const char* path = reinterpret_cast<const char*>(file);
    const char* base = std::strrchr(path, '/');
    // `file` belongs to the set, so the path is copied before the set is destroyed.
    if (strcasecmp(base ? base + 1 : path, fileName.c_str()) == 0) found = path;
  }
  if (set) FcFontSetDestroy(set);
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  return found;
}

}  // namespace kztools
