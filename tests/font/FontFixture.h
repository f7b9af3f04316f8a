// Fixture of the font and text tests: the graphics back end on the null device with the sprite
// fixture's collector and script-error capture, writer-built fonts whose glyph metrics the tests
// choose, the vertices text draws leave in the batch, and DejaVu Sans for the run-time fonts.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/base/TStringList.h"
#include "runner/font/Font.h"
#include "runner/font/Font_Main.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/platform/MemoryManager.h"
#include "runner/shader/Shader.h"
#include "sprite/SpriteFixture.h"

inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A memory-manager copy (fonts take over the file bytes they are handed).
inline uint8_t* ManagerCopy(const std::vector<uint8_t>& bytes) {
  auto* p = static_cast<uint8_t*>(KZ_ALLOC(bytes.size() + 1));
  std::copy(bytes.begin(), bytes.end(), p);
  return p;
}

inline kztools::SFontGlyph TestGlyph(uint16_t code, int16_t x, int16_t y, int16_t w, int16_t h, int16_t shift,
                                     int16_t offset = 0, int16_t yOffset = 0,
                                     std::vector<std::pair<int16_t, int16_t>> kerning = {}) {
  kztools::SFontGlyph g;
  g.code = code;
  g.x = x, g.y = y, g.w = w, g.h = h, g.shift = shift, g.offset = offset, g.yOffset = yOffset;
  g.kerning = std::move(kerning);
  return g;
}

class FontTest : public SpriteTest {
 protected:
  void TearDown() override {
    Font_EndSDF();
    GR_Text_Reset();
    Font_ResetTable();
    Font_SetTexturePageSize(1024);
    Font_SetAddAntialias(true);
    Shader_FreeAll();  // the SDF shaders the writer added
    SpriteTest::TearDown();
  }

  // A font of glyphs 'a'..'z', space (advance 10, no box), '#' and U+25AF unless left out: every box
  // is 8 x 10 at column (code - 'a') x 10 of a 256 x 32 page, advancing 10 with offset 1; 'b' after
  // 'a' is kerned by -2.
  static kztools::SFont LetterFont(bool withMissingGlyph = true) {
    kztools::SFont f;
    f.name = "fnt_letters";
    f.fontName = "Letters";
    f.size = 10;
    f.first = 32;
    f.last = 127;
    f.lineHeight = 12;
    for (int c = 'a'; c <= 'z'; ++c)
      f.glyphs.push_back(TestGlyph(uint16_t(c), int16_t((c - 'a') * 10 + 1), 1, 8, 10, 10, 1, 0,
                                   c == 'b' ? std::vector<std::pair<int16_t, int16_t>>{{'a', -2}}
                                            : std::vector<std::pair<int16_t, int16_t>>{}));
    f.glyphs.push_back(TestGlyph(' ', 0, 0, 0, 0, 10));
    f.glyphs.push_back(TestGlyph('#', 1, 16, 8, 10, 10, 1));
    if (withMissingGlyph) f.glyphs.push_back(TestGlyph(0x25AF, 11, 16, 8, 10, 7, 1));
    std::sort(f.glyphs.begin(), f.glyphs.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
    return f;
  }

  // A game with the fonts, each drawn from a page of one colour of its own (256 x 32).
  static kztools::CGame GameWithFonts(std::vector<kztools::SFont> fonts, int format = 17) {
    kztools::CGame g = GameWithTextures();
    g.header.formatVersion = format;
    for (auto& f : fonts) {
      kztools::STexture t;
      t.image = PngOf(SolidRgba(256, 32, 255, 255, 255, 255), 256, 32);
      t.width = 256;
      t.height = 32;
      g.textures.push_back(t);
      kztools::SPageEntry e;
      e.srcW = e.drawW = e.frameW = 256;
      e.srcH = e.drawH = e.frameH = 32;
      e.texture = uint16_t(g.textures.size() - 1);
      g.pageEntries.push_back(e);
      f.pageEntry = int32_t(g.pageEntries.size() - 1);
      g.fonts.push_back(f);
    }
    return g;
  }

  // Loads a game with the letter font and makes it current.
  void LoadLetters() {
    ASSERT_TRUE(Load(GameWithFonts({LetterFont()})));
    GR_Text_SetFont(0);
    ASSERT_EQ(GR_Text_GetFont(), 0);
  }

  // The vertices (six per quad) drawn since Mark().
  std::vector<TV24> Drawn() { return AllVertices<TV24>(Flushed()); }
  // Top-left corners of the quads drawn since Mark().
  std::vector<std::pair<float, float>> Corners() {
    std::vector<std::pair<float, float>> out;
    const auto v = Drawn();
    for (size_t i = 0; i + 5 < v.size(); i += 6) out.emplace_back(v[i].x, v[i].y);
    return out;
  }
};
