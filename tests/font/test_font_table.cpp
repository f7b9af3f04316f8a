// The font table and its sources: writer-built FONT records of both layouts (fields, glyphs read in
// place, kerning, the line height rule), records that do not fit the data file, sprite fonts, the
// built-in font, deleting, and glyph lookup with its U+25AF fallback.
#include <gtest/gtest.h>

#include "common/ConsoleCapture.h"
#include "font/FontFixture.h"
#include "runner/datafile/DataImage.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/sprite/VectorData.h"

namespace {

// The offset of font record i in a built file (0 when there is none).
uint32_t FontRecordOffset(const std::vector<uint8_t>& file, uint32_t i) {
  for (size_t at = 8; at + 8 <= file.size();) {
    uint32_t size;
    std::memcpy(&size, &file[at + 4], 4);
    if (std::memcmp(&file[at], "FONT", 4) == 0) {
      uint32_t off;
      std::memcpy(&off, &file[at + 12 + 4 * i], 4);
      return off;
    }
    at += 8 + size;
  }
  return 0;
}

class FontTable : public FontTest {};

// Both record layouts load every field; glyphs are the data file's own records.
TEST_F(FontTable, RecordsOfBothLayoutsLoad) {
  for (int format : {17, 16}) {
    SCOPED_TRACE(format);
    kztools::SFont f = LetterFont();
    f.size = 13.6f;
    f.bold = true;
    f.charset = 2;
    f.antialias = 1;
    f.first = 40;
    f.last = 200;
    f.xScale = 2;
    f.yScale = 3;
    f.ascenderOffset = 4;
    f.ascender = 9;
    f.sdfSpread = 6;
    f.lineHeight = 0;  // the tallest glyph
    kztools::SFont g = LetterFont();
    g.name = "fnt_tall";
    g.lineHeight = 40;
    ASSERT_TRUE(Load(GameWithFonts({f, g}, format)));
    ASSERT_EQ(Font_Count(), 2);
    ROzovAV* a = Font_GetByIndex(0);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(Font_GetName(0), "fnt_letters");
    EXPECT_STREQ(a->name, "Letters");
    EXPECT_FLOAT_EQ(a->size, format >= 17 ? 13.6f : 13.0f);
    EXPECT_TRUE(a->bold);
    EXPECT_FALSE(a->italic);
    EXPECT_EQ(a->charset, 2);
    EXPECT_EQ(a->antialias, 1);
    EXPECT_EQ(a->first, 40);
    EXPECT_EQ(a->last, 200);
    EXPECT_FLOAT_EQ(a->xScale, 2);
    EXPECT_FLOAT_EQ(a->yScale, 3);
    EXPECT_EQ(a->glyphCount, 29);
    EXPECT_EQ(a->lineHeight, 10);
    EXPECT_EQ(a->LineHeight(), 30);
    ASSERT_NE(a->pageEntry, nullptr);
    EXPECT_EQ(a->textureWidth, 256);
    EXPECT_TRUE(Wad_ContainsPointer(a->glyphs[0]));
    // The newer layout's own fields; the older has none and keeps the defaults.
    EXPECT_EQ(a->ascenderOffset, format >= 17 ? 4 : 0);
    EXPECT_EQ(a->ascender, format >= 17 ? 9 : 0);
    EXPECT_EQ(a->sdf, format >= 17);
    EXPECT_EQ(a->sdfSpread, format >= 17 ? 6 : Font_GetLibrarySpread());
    EXPECT_EQ(Font_GetByIndex(1)->lineHeight, format >= 17 ? 40 : 10);
    const CFontGlyph* b = a->GetGlyph('b', false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 11);
    const CFontKerning* k = ROzovAV::FindKerning('a', b);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->amount, -2);
    EXPECT_EQ(ROzovAV::FindKerning('c', b), nullptr);
    EXPECT_EQ(Font_Find("fnt_tall"), 1);
    EXPECT_EQ(Font_Find("Letters"), -1);
  }
}

// A record, glyph list or glyph outside the data file fails the load and says where.
TEST_F(FontTable, RecordsOutsideTheFileAreRefused) {
  const kztools::CGame game = GameWithFonts({LetterFont()});
  const std::vector<uint8_t> built = kztools::DataWin_BuildOrThrow(game);
  const uint32_t rec = FontRecordOffset(built, 0);
  ASSERT_GT(rec, 0u);
  const uint32_t size = uint32_t(built.size());
  struct Case {
    const char* what;
    uint32_t at, value;
    const char* message;
  } cases[] = {
      {"record", 0, size - 10, "FONT chunk:"},
      {"page entry", rec + 28, size - 4, "page entry of font"},
      {"glyph count", rec + 56, 0x40000000, "glyph list of font"},
      {"glyph", rec + 60, size - 6, "glyph 0 of font"},
      {"family name", rec + 4, size + 100, "font name of the record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = built;
    if (std::string(c.what) == "record") {
      // The slot offset itself points at the last bytes of the file.
      for (size_t at = 8; at + 8 <= bytes.size();) {
        uint32_t n;
        std::memcpy(&n, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "FONT", 4) == 0) {
          PutU32(bytes, uint32_t(at + 12), c.value);
          break;
        }
        at += 8 + n;
      }
    } else {
      PutU32(bytes, c.at, c.value);
    }
    CConsoleCapture console;
    Game_Unload();
    DataFile_SetImageCopy(bytes.data(), uint32_t(bytes.size()));
    EXPECT_FALSE(Code_Load(DataImage_Start(), DataImage_Size()) && LoadGameData());
    EXPECT_TRUE(console.Has(c.message)) << console.Get();
  }
}

// A missing glyph is U+25AF; without that glyph too the character has no glyph and no width.
TEST_F(FontTable, MissingGlyphsFallBack) {
  ASSERT_TRUE(Load(GameWithFonts({LetterFont(true), LetterFont(false)})));
  ROzovAV* with = Font_GetByIndex(0);
  ROzovAV* without = Font_GetByIndex(1);
  const uint32_t q[] = {'Q', 0}, wide[] = {0x10061, 0};  // 0x10061 is not 'a': codes are 16-bit
  EXPECT_EQ(with->GetGlyph('Q', false)->code, 0x25AF);
  EXPECT_EQ(with->TextWidth(q, 0), 7);
  EXPECT_EQ(with->TextWidth(wide, 0), 7);
  EXPECT_EQ(without->GetGlyph('Q', false), nullptr);
  EXPECT_EQ(without->TextWidth(q, 0), 0);
  EXPECT_EQ(without->TextWidth(wide, 0), 0);
  EXPECT_EQ(without->GetAdvance('Q'), 0);
}

// Deleting empties the slot for good; the count does not change.
TEST_F(FontTable, DeletedFontsLeaveTheirSlot) {
  ASSERT_TRUE(Load(GameWithFonts({LetterFont(), LetterFont()})));
  ASSERT_TRUE(Font_Delete(0));
  EXPECT_FALSE(Font_Exists(0));
  EXPECT_STREQ(Font_GetName(0), "<undefined>");
  EXPECT_EQ(Font_Count(), 2);
  EXPECT_FALSE(Font_Delete(0));
  std::vector<int32_t> ids;
  Font_ListIds(ids);
  EXPECT_EQ(ids, std::vector<int32_t>{1});
}

// Sprite fonts: one glyph per frame, a space added with the widest advance, the frame's drawn
// extent with proportional spacing.
TEST_F(FontTable, SpriteFontsTakeTheirGlyphsFromFrames) {
  // Ten 16 x 8 frames; frame k draws columns [1, k + 3) of its cell.
  kztools::CGame game = GameWithPages(std::vector<std::array<uint8_t, 4>>(10, {255, 255, 255, 255}), 16, 8);
  for (int k = 0; k < 10; ++k) {
    game.pageEntries[size_t(k)].drawX = 1;
    game.pageEntries[size_t(k)].drawW = int16_t(k + 2);
  }
  game.sprites.push_back(SpriteOf("spr_digits", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 16, 8));
  ASSERT_TRUE(Load(game));
  const int32_t sprite = 0;
  ASSERT_EQ(Sprite_GetFrameCount(sprite), 10);

  const int32_t digits = Font_AddSprite(sprite, '0', false, 1);
  ASSERT_GE(digits, 0);
  ROzovAV* f = Font_GetByIndex(digits);
  EXPECT_EQ(f->glyphCount, 11);  // '0' .. '9' and the added space
  EXPECT_EQ(f->GetGlyph('7', false)->w, 7);  // the frame index
  EXPECT_EQ(f->GetGlyph('7', false)->shift, 17);
  EXPECT_EQ(f->GetGlyph(' ', false)->shift, 17);
  EXPECT_EQ(f->lineHeight, 8);
  EXPECT_STREQ(Font_GetName(digits), ("__newfont" + std::to_string(digits)).c_str());
  // A separation that makes every advance negative: the added space takes the largest of them.
  ROzovAV* tight = Font_GetByIndex(Font_AddSprite(sprite, '0', false, -20));
  ASSERT_NE(tight, nullptr);
  EXPECT_EQ(tight->GetGlyph('3', false)->shift, -4);
  EXPECT_EQ(tight->GetGlyph(' ', false)->shift, -4);

  // Proportional: the frame's drawn extent; a space in the map keeps its frame's extent; more
  // characters than frames keep as many as there are frames.
  const int32_t prop = Font_AddSpriteExt(sprite, "ab cdefghijklmn", true, 0);
  ASSERT_GE(prop, 0);
  ROzovAV* p = Font_GetByIndex(prop);
  EXPECT_EQ(p->glyphCount, 10);
  EXPECT_EQ(p->GetGlyph('a', false)->shift, 2);
  EXPECT_EQ(p->GetGlyph('a', false)->offset, -1);
  EXPECT_EQ(p->GetGlyph(' ', false)->shift, 4);
  EXPECT_EQ(p->GetGlyph('j', false), nullptr);

  EXPECT_EQ(Font_AddSprite(sprite + 50, '0', false, 0), -1);
  EXPECT_EQ(Font_Count(), 3);
  EXPECT_TRUE(Font_ReplaceSprite(digits, sprite, 'A', false, 0));
  EXPECT_EQ(Font_GetByIndex(digits)->GetGlyph('B', false)->w, 1);
  EXPECT_STREQ(Font_GetName(digits), ("__newfont" + std::to_string(digits)).c_str());

  // Vector frames: the proportional extent is the frame's bounds.
  CSprite* s = Sprite_GetByIndex(sprite);
  s->type = SPRITE_SVG;
  s->vectorSVG = new VectorSVGData;
  s->vectorSVG->shape.minX = 3;
  s->vectorSVG->shape.maxX = 9;
  const int32_t vector = Font_AddSpriteExt(sprite, "a", true, 1);
  ASSERT_GE(vector, 0);
  EXPECT_EQ(Font_GetByIndex(vector)->GetGlyph('a', false)->shift, 7);
  EXPECT_EQ(Font_GetByIndex(vector)->GetGlyph('a', false)->offset, -3);
  s->type = SPRITE_BITMAP;
  delete s->vectorSVG;
  s->vectorSVG = nullptr;
}

// The built-in font: 96 glyphs of codes 32-127 advancing 9 pixels on a 256 x 128 page.
TEST_F(FontTable, BuiltinFont) {
  GR_Text_SetFont(-1);
  ROzovAV* f = GR_Text_CurrentFont();
  ASSERT_EQ(f, Font_GetBuiltin());
  EXPECT_TRUE(f->valid);
  EXPECT_STREQ(f->name, "Roboto Mono");
  EXPECT_EQ(f->glyphCount, 96);
  for (uint32_t c = 32; c < 128; ++c) EXPECT_EQ(f->GetAdvance(c), 9) << c;
  EXPECT_EQ(f->textureWidth, 256);
  EXPECT_EQ(f->textureHeight, 128);
  EXPECT_GT(f->lineHeight, 10);
  EXPECT_EQ(f->antialias, 2);
  EXPECT_EQ(f->charset, 1);
  const uint32_t text[] = {'H', 'i', '!', 0};
  EXPECT_EQ(f->TextWidth(text, 0), 27);
  // A font index that names nothing draws with it.
  GR_Text_SetFont(7);
  EXPECT_EQ(GR_Text_GetFont(), -1);
  EXPECT_EQ(GR_Text_CurrentFont(), f);
}

}  // namespace

// The resource report's font count: the slots that hold a font, not the table's length.
TEST_F(FontTable, CountExistingSkipsDeletedSlots) {
  EXPECT_EQ(Font_CountExisting(), 0);
  ASSERT_TRUE(Load(GameWithFonts({LetterFont(), LetterFont(), LetterFont()})));
  ASSERT_TRUE(Font_Delete(1));
  EXPECT_EQ(Font_CountExisting(), 2);
  EXPECT_EQ(Font_Count(), 3);
}
