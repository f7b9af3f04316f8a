// Fonts rasterised at run time (font_add of DejaVu Sans): their glyph table and kerning against
// FreeType's own answers, where font files are looked for (save area, bundle, the system's fonts
// by file name), the glyph cache's cells (reuse in fill order, the flush before a cell drawn this
// frame is overwritten, growth dropping every glyph) and the SDF switches.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <filesystem>
#include <limits>

#include "common/ConsoleCapture.h"
#include "font/FontFixture.h"
#include "runner/file/FileResolve.h"

namespace {

namespace fs = std::filesystem;

// Per process: ctest runs the cases of this file side by side.
const std::string kBundle = std::string(KZ_TEST_BINARY_DIR) + "/font_bundle_" + std::to_string(getpid()) + "/";
const std::string kSave = std::string(KZ_TEST_BINARY_DIR) + "/font_save_" + std::to_string(getpid()) + "/";

// FreeType's view of DejaVu Sans at a size: the character codes and a kerning amount.
struct Face {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit Face(float size) {
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, kDejaVuSans, 0, &face);
    FT_Set_Char_Size(face, 0, FT_F26Dot6(size * 64), 96, 96);
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  }
  ~Face() {
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  int32_t CodesBelow(FT_ULong limit) const {
    int32_t n = 0;
    FT_UInt gi = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &gi); gi != 0; c = FT_Get_Next_Char(face, c, &gi)) n += c < limit;
    return n;
  }
  int32_t Kerning(FT_ULong left, FT_ULong right) const {
    FT_Vector v{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &v);
    return int32_t((v.x + 63) >> 6);
  }
};

class FontFile : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    fs::remove_all(kBundle);
    fs::remove_all(kSave);
    fs::create_directories(kBundle);
    fs::create_directories(kSave);
    File_SetRoots(kBundle.c_str(), kSave.c_str());
  }
  void TearDown() override {
    File_SetRoots(nullptr, nullptr);
    fs::remove_all(kBundle);
    fs::remove_all(kSave);
    FontTest::TearDown();
  }
  ROzovAV* Add(float size, int32_t first = 32, int32_t last = 127) {
    const int32_t i = Font_Add("DejaVuSans.ttf", size, false, false, first, last);
    return Font_GetByIndex(i);
  }
};

TEST_F(FontFile, GlyphsAndKerningOfDejaVuSans) {
  // An absolute path outside the game's folders is refused; the same file in the bundle is read.
  fs::copy_file(kDejaVuSans, kBundle + "DejaVuSans.ttf");
  const int32_t i = Font_Add("DejaVuSans.ttf", 24, false, false, 'A', 'Z');
  ROzovAV* f = Font_GetByIndex(i);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->valid);
  const Face face(24);
  EXPECT_EQ(f->glyphCount, 1 + face.CodesBelow(0x10000));
  EXPECT_EQ(f->lineHeight, int32_t((face.face->size->metrics.height + 63) >> 6));
  EXPECT_TRUE(f->IsFreeTypeFont());
  EXPECT_EQ(f->textureIndex >= 0, true);
  // Kerning pairs only between characters of the range; every character gets a glyph.
  int32_t pairs = 0;
  for (const CFontGlyph* g : f->glyphs) {
    if (g->pairCount == 0) continue;
    ASSERT_GE(g->code, 'A');
    ASSERT_LE(g->code, 'Z');
    for (int32_t k = 0; k < g->pairCount; ++k) {
      const CFontKerning& p = g->Pairs()[k];
      ASSERT_GE(p.preceding, 'A');
      ASSERT_LE(p.preceding, 'Z');
      EXPECT_EQ(p.amount, face.Kerning(uint16_t(p.preceding), g->code));
      if (k > 0) {
        EXPECT_LT(g->Pairs()[k - 1].preceding, p.preceding);
      }
      ++pairs;
    }
  }
  if (FT_HAS_KERNING(face.face)) {
    EXPECT_GT(pairs, 0);
    const CFontKerning* av = ROzovAV::FindKerning('A', f->GetGlyph('V', false));
    ASSERT_NE(av, nullptr);
    EXPECT_EQ(av->amount, face.Kerning('A', 'V'));
  }
  EXPECT_NE(f->GetGlyph(0x00E9, false), nullptr);  // outside the range, still a glyph
  EXPECT_EQ(f->GetGlyph(0x00E9, false)->pairCount, 0);
  EXPECT_EQ(ROzovAV::FindKerning('a', f->GetGlyph('v', false)), nullptr);

  const int32_t clamped = Font_Add("DejaVuSans.ttf", 12, false, false, -5, 300);
  EXPECT_EQ(Font_GetByIndex(clamped)->first, 0);
  EXPECT_EQ(Font_GetByIndex(clamped)->last, 255);
}

// The point size reaches FreeType as an int of 26.6 points: sizes beyond that range (and NaN)
// convert to the most negative int, which FreeType raises to its smallest size, so they make the
// same font as a size of 0 instead of a size FreeType refuses; a large size inside the range is
// still refused with its message.
TEST_F(FontFile, SizesBeyondTheIntRangeMakeTheSmallestFont) {
  const int32_t smallest = Font_Add("DejaVuSans.ttf", 0, false, false, 32, 127);
  ASSERT_GE(smallest, 0);
  const int32_t lineHeight = Font_GetByIndex(smallest)->lineHeight;
  for (float size : {4e7f, 1e20f, -1e20f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(size);
    CConsoleCapture console;
    const int32_t i = Font_Add("DejaVuSans.ttf", size, false, false, 32, 127);
    ASSERT_GE(i, 0) << console.Get();
    EXPECT_EQ(Font_GetByIndex(i)->lineHeight, lineHeight);
  }
  CConsoleCapture console;
  EXPECT_EQ(Font_Add("DejaVuSans.ttf", 1e6f, false, false, 32, 127), -1);
  EXPECT_TRUE(console.Has("Unable to set font pixel size\n")) << console.Get();
}

TEST_F(FontFile, FilesAreFoundOnlyWhereTheyMayBe) {
  fs::copy_file(kDejaVuSans, kSave + "mine.ttf");
  const struct {
    const char* name;
    bool found;
  } cases[] = {
      {"mine.ttf", true},         // the save area
      {"DejaVuSans.ttf", true},   // an installed font, by file name
      {"dejavusans.TTF", true},   // without case
      {"DejaVuSans", true},       // ".ttf" appended
      {"../DejaVuSans.ttf", false},
      {kDejaVuSans, false},       // an absolute path outside the game's folders
      {"nope.ttf", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CConsoleCapture console;
    const int32_t before = Font_Count();
    const int32_t i = Font_Add(c.name, 12, false, false, 32, 127);
    EXPECT_EQ(i >= 0, c.found);
    if (!c.found) {
      EXPECT_EQ(Font_Count(), before);
      EXPECT_TRUE(console.Has(std::string("FreeType :: unable to find font file ") + c.name)) << console.Get();
    }
  }
  EXPECT_FALSE(FontFile_ExistsInSystemFolder(std::string(4000, 'a').c_str()));
}

// Cells are reused in the order they were filled, whatever their use; a cell drawn this frame is
// overwritten only after the batch has been flushed.
TEST_F(FontFile, CacheCellsAreReusedInFillOrder) {
  Font_SetTexturePageSize(64);
  ROzovAV* f = Add(12);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->cache.width, 64);
  // The largest glyphs first: the cells grow to hold any glyph below.
  for (uint32_t c : {'W', 'M', '@', '|', 'j', 'g', 'Q', '{'}) f->GetGlyph(c, true);
  const int32_t cells = f->cache.slotCount;
  ASSERT_GE(cells, 2);
  const std::u32string small = U"acemnorsuvwxz0123456789ABCDEFGHIKLNOPRSTUVXYZbdfhiklpqty";
  ASSERT_GT(small.size(), size_t(cells) + 2);
  std::vector<std::pair<int16_t, int16_t>> at;
  for (int32_t k = 0; k < cells; ++k) {
    const CFontGlyph* g = f->GetGlyph(small[size_t(k)], true);
    at.emplace_back(g->x, g->y);
  }
  EXPECT_EQ(f->cache.slotCount, cells);
  for (size_t a = 0; a < at.size(); ++a)
    for (size_t b = a + 1; b < at.size(); ++b) EXPECT_NE(at[a], at[b]);
  for (int32_t k = 0; k < 2; ++k) {
    const CFontGlyph* g = f->GetGlyph(small[size_t(cells + k)], true);
    EXPECT_EQ(std::make_pair(g->x, g->y), at[size_t(k)]) << k;
    EXPECT_EQ(f->GetGlyph(small[size_t(k)], false)->x, -1);
  }

  // This frame draws from the cell next in line (small[2]'s): the batch is flushed before the cell
  // is overwritten.
  GR_Text_SetFont(Font_Count() - 1);
  Mark();
  VertexBuilder_EndFrame();
  auto text = [&](size_t k) { return std::string(1, char(small[k])); };
  GR_Text_Draw(0, 0, text(2).c_str(), -1, -1);
  EXPECT_TRUE(dev->Draws().empty());
  f->GetGlyph(small[size_t(cells + 2)], true);
  EXPECT_EQ(dev->Draws().size(), 1u);
  // Drawn in an earlier frame, the next cell (small[3]'s) is overwritten without a flush.
  GR_Text_Draw(0, 0, text(3).c_str(), -1, -1);
  VertexBuilder_Flush();
  VertexBuilder_EndFrame();
  dev->ClearDraws();
  GR_Text_Draw(0, 0, text(size_t(cells + 2)).c_str(), -1, -1);
  f->GetGlyph(small[size_t(cells + 3)], true);
  EXPECT_TRUE(dev->Draws().empty());
  EXPECT_EQ(f->GetGlyph(small[3], false)->x, -1);
}

// A glyph larger than the cells enlarges them: every cached glyph is dropped.
TEST_F(FontFile, LargerGlyphDropsTheCache) {
  ROzovAV* f = Add(12);
  ASSERT_NE(f, nullptr);
  // Twice: after the first round the cells fit all three.
  for (int round = 0; round < 2; ++round)
    for (uint32_t c : {'.', ',', '-'}) f->GetGlyph(c, true);
  for (uint32_t c : {'.', ',', '-'}) ASSERT_NE(f->GetGlyph(c, false)->x, -1);
  const int32_t w = f->cache.cellWidth, h = f->cache.cellHeight;
  const CFontGlyph* big = f->GetGlyph('W', true);
  EXPECT_GT(f->cache.cellWidth * f->cache.cellHeight, w * h);
  EXPECT_NE(big->x, -1);
  for (uint32_t c : {'.', ',', '-'}) EXPECT_EQ(f->GetGlyph(c, false)->x, -1) << char(c);
  // Drawn again, they come back.
  Mark();
  GR_Text_SetFont(Font_Count() - 1);
  GR_Text_Draw(0, 0, ".,-", -1, -1);
  EXPECT_EQ(Drawn().size(), 18u);
  for (uint32_t c : {'.', ',', '-'}) EXPECT_NE(f->GetGlyph(c, false)->x, -1);
}

// A glyph whose outline is larger than the cache's whole texture (this broken font's '@' reaches
// about 3,400 x 3,900 pixels at size 11) is not rendered: rendering it would take seconds as a
// distance field, and the cells would grow to hold a bitmap that no cache texture can.
TEST_F(FontFile, GlyphLargerThanTheTextureIsNotRendered) {
  Font_SetTexturePageSize(128);
  const std::vector<uint8_t> bytes = ReadFileBytes(std::string(KZ_SOURCE_DIR) + "/tests/data/font/oversized_glyph.ttf");
  ASSERT_FALSE(bytes.empty());
  for (const bool sdf : {false, true}) {
    ROzovAV font;
    font.size = 11;
    font.first = 32;
    font.last = 127;
    font.InitFromMemory(ManagerCopy(bytes), int32_t(bytes.size()), "oversized");
    ASSERT_TRUE(font.valid);
    ASSERT_EQ(font.cache.width, 128);
    if (sdf) font.SetSDF(true);
    const int32_t w = font.cache.cellWidth, h = font.cache.cellHeight;
    ASSERT_NE(font.GetGlyph('@', true), nullptr);
    EXPECT_EQ(font.cache.cellWidth, w) << sdf;
    EXPECT_EQ(font.cache.cellHeight, h) << sdf;
    font.FreeTexture();
  }
}

// SDF rasterising: switching on drops the cache, switching on again keeps it; the same spread keeps
// it, another one (with SDF on) drops it. Fonts without a cache do not switch.
TEST_F(FontFile, SdfSwitches) {
  ROzovAV* f = Add(16);
  ASSERT_NE(f, nullptr);
  f->GetGlyph('a', true);
  const int16_t plainW = f->GetGlyph('a', false)->w;
  f->SetSDF(true);
  EXPECT_TRUE(f->sdf);
  EXPECT_EQ(f->GetGlyph('a', false)->x, -1);
  const CFontGlyph* a = f->GetGlyph('a', true);
  EXPECT_EQ(a->w, plainW + 2 * f->sdfSpread);  // the distance field's border
  f->SetSDF(true);
  EXPECT_NE(f->GetGlyph('a', false)->x, -1);
  f->SetSDFSpread(f->sdfSpread);
  EXPECT_NE(f->GetGlyph('a', false)->x, -1);
  f->SetSDFSpread(4);
  EXPECT_EQ(f->GetGlyph('a', false)->x, -1);
  EXPECT_EQ(f->GetGlyph('a', true)->w, plainW + 8);

  ASSERT_TRUE(Load(GameWithFonts({LetterFont()})));
  ROzovAV* chunk = Font_GetByIndex(0);
  chunk->SetSDF(true);
  EXPECT_FALSE(chunk->sdf);
}

}  // namespace
