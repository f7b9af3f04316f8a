// Text layout and drawing with a writer-built font of known metrics (boxes 8 x 10, advance 10,
// offset 1, line height 12, 'b' after 'a' kerned by -2): splitting at breaks and by wrapping,
// measuring, where each glyph quad lands under the alignments, kerning across a missing glyph, the
// gradient of a line of width 0, and the text-element layout.
#include <gtest/gtest.h>

#include <cmath>

#include "common/ConsoleCapture.h"
#include "font/FontFixture.h"
#include "runner/graphics/Colour.h"

namespace {

std::vector<std::string> Lines(const char* text, int32_t width) {
  TStringList list;
  GR_Text_Split(text, width, list);
  std::vector<std::string> out;
  for (TextLine* l = list.head; l; l = l->next) {
    std::string s;
    for (const uint32_t* p = l->text; *p; ++p) s += char(*p);
    out.push_back(s);
  }
  return out;
}

class Text : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    GR_Draw_ResetToDefaults();  // opaque white
    LoadLetters();
    Mark();
  }
};

TEST_F(Text, SplitsAtBreaksAndWraps) {
  using V = std::vector<std::string>;
  const struct {
    const char* text;
    int32_t width;
    V lines;
  } cases[] = {
      {"a\r\nb", -1, V{"a", "b"}},
      {"a\n\rb", -1, V{"a", "b"}},
      {"a\n\nb", -1, V{"a", "", "b"}},
      {"a\r\n\nb", -1, V{"a", "", "b"}},  // a break after a CR LF pair starts anew
      {"a\r\n\r\nb", -1, V{"a", "", "b"}},  // one empty line between two CR LF pairs
      {"a\r\r\nb", -1, V{"a", "", "b"}},
      {"a\n\r\n\rb", -1, V{"a", "", "b"}},
      {"a\n", -1, V{"a"}},
      {"\na", -1, V{"", "a"}},
      {"a#b", -1, V{"a#b"}},
      {"", -1, V{}},
      // Narrower than both words with their space, wider than the first: the space goes with neither.
      {"ab cd", 25, V{"ab", "cd"}},
      {"ab cd ef", 45, V{"ab", "cd", "ef"}},
      {"abcdef", 25, V{"abcdef"}},  // a word wider than the width stays whole
      {"ab  cd", 100, V{"ab  cd"}},
      {"ab\ncd", 100, V{"ab", "cd"}},
      {"ab\r\n\r\ncd", 100, V{"ab", "", "cd"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Lines(c.text, c.width), c.lines);
  }
}

// Not even one character fits: the message, and no line.
TEST_F(Text, UnableToFitEndsTheSplit) {
  CConsoleCapture console;
  EXPECT_EQ(Lines("ab", 5), std::vector<std::string>{});
  EXPECT_TRUE(console.Has("string \"ab\" with width 5 - unable to fit\ncallstack - \n")) << console.Get();
  Mark();
  GR_Text_Draw(0, 0, "ab", -1, 5);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(Text, Measures) {
  EXPECT_EQ(GR_Text_Height("", -1, -1), 0);
  EXPECT_EQ(GR_Text_Height("q", -1, -1), 12);
  EXPECT_EQ(GR_Text_Height("a\nb", -1, -1), 24);
  EXPECT_EQ(GR_Text_Height("a\nb", 20, -1), 32);
  EXPECT_EQ(GR_Text_Width("ab\nabc", -1, -1), 30);  // kerning is not measured
  EXPECT_EQ(GR_Text_Width("ab cd", 7, 25), 20);
}

// Quads start one pixel before the glyph box; 'b' after 'a' is kerned.
TEST_F(Text, GlyphQuadsFollowThePen) {
  GR_Text_Draw(100, 50, "ab", -1, -1);
  const auto v = Drawn();
  ASSERT_EQ(v.size(), 12u);
  EXPECT_FLOAT_EQ(v[0].x, 100);
  EXPECT_FLOAT_EQ(v[0].y, 49);
  EXPECT_FLOAT_EQ(v[1].x, 110);  // box 8 + 2
  EXPECT_FLOAT_EQ(v[2].y, 61);
  EXPECT_FLOAT_EQ(v[6].x, 108);  // 110 - 2
  // The source rectangle is the box plus one texel: 'a' at (1, 1) on a 256 x 32 page.
  EXPECT_FLOAT_EQ(v[0].u, 0.0f);
  EXPECT_FLOAT_EQ(v[1].u, 10.0f / 256);
  EXPECT_FLOAT_EQ(v[2].v, 12.0f / 32);
  // The draw colour and alpha.
  EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
}

// Middle alignment: the plain form centres by H/2 + (n - 1) x sep / 2, the gradient form by
// n x sep / 2 (integers).
TEST_F(Text, VerticalAlignmentOfThePlainAndGradientForms) {
  GR_Text_SetVAlign(TEXT_MIDDLE);
  GR_Text_Draw(0, 50, "a\nb\nc", 20, -1);
  auto plain = Corners();
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_FLOAT_EQ(plain[0].second, 50 - (6 + 20) - 1);
  EXPECT_FLOAT_EQ(plain[2].second, 50 - 26 + 40 - 1);
  Mark();
  GR_Text_DrawColour(0, 50, "a\nb\nc", 20, -1, 0xFF, 0xFF, 0xFF, 0xFF, 1);
  auto gradient = Corners();
  ASSERT_EQ(gradient.size(), 3u);
  EXPECT_FLOAT_EQ(gradient[0].second, 50 - 30 - 1);
  GR_Text_SetVAlign(TEXT_BOTTOM);
  Mark();
  GR_Text_Draw(0, 50, "a\nb", 20, -1);
  EXPECT_FLOAT_EQ(Corners()[0].second, 50 - (12 + 20) - 1);
}

// Centre alignment moves a line by its truncated half width: U+25AF advances 7.
TEST_F(Text, CentredOddWidthsTruncate) {
  GR_Text_SetHAlign(TEXT_CENTRE);
  GR_Text_Draw(100, 0, "Q", -1, -1);
  EXPECT_FLOAT_EQ(Corners()[0].first, 100 - 3);
  Mark();
  GR_Text_SetHAlign(TEXT_RIGHT);
  GR_Text_Draw(100, 0, "ab", -1, -1);
  EXPECT_FLOAT_EQ(Corners()[0].first, 80);
}

// A character with neither its glyph nor U+25AF breaks kerning: 'b' is not kerned against 'a'.
TEST_F(Text, MissingGlyphBreaksKerning) {
  ASSERT_TRUE(Load(GameWithFonts({LetterFont(false)})));
  GR_Text_SetFont(0);
  Mark();
  GR_Text_Draw(0, 0, "a\x01" "b", -1, -1);
  const auto c = Corners();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_FLOAT_EQ(c[1].first, 10);
  Mark();
  GR_Text_Draw(0, 0, "ab", -1, -1);
  EXPECT_FLOAT_EQ(Corners()[1].first, 8);
}

// The gradient runs once across the line; a line of width 0 takes its left colours.
TEST_F(Text, GradientAcrossTheLine) {
  GR_Text_DrawColour(0, 0, "ab", -1, -1, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 1);
  auto v = Drawn();
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(v[0].colour, 0xFF0000FFu);                                // top-left of 'a': c1
  EXPECT_EQ(v[1].colour, 0xFF000000u | Colour_Merge(0xFF, 0xFF0000, 0.5));  // half way
  EXPECT_EQ(v[7].colour, 0xFFFF0000u);                                // top-right of 'b': c2

  kztools::SFont f = LetterFont();
  f.glyphs.clear();
  f.glyphs.push_back(TestGlyph('.', 1, 1, 8, 10, 0, 1));
  ASSERT_TRUE(Load(GameWithFonts({f})));
  GR_Text_SetFont(0);
  Mark();
  GR_Text_DrawColour(0, 0, "..", -1, -1, 0x0000FF, 0xFF0000, 0x00FF00, 0x000000, 1);
  v = Drawn();
  ASSERT_EQ(v.size(), 12u);
  for (const auto& x : v) EXPECT_FALSE(std::isnan(x.x));
  EXPECT_EQ(v[0].colour, 0xFF0000FFu);
  EXPECT_EQ(v[1].colour, 0xFF0000FFu);
  EXPECT_EQ(v[2].colour, 0xFF000000u);
}

// Transformed: the line steps along the rotated y axis; at 90 degrees a line runs upwards.
TEST_F(Text, TransformedLines) {
  GR_Text_DrawTransformed(100, 100, "ab", -1, -1, 2, 2, 0);
  auto v = Drawn();
  ASSERT_EQ(v.size(), 12u);
  EXPECT_FLOAT_EQ(v[0].x, 100 + (1 - 1) * 2);
  EXPECT_FLOAT_EQ(v[1].x, 100 + 10 * 2);
  EXPECT_FLOAT_EQ(v[6].x, 100 + (10 - 2) * 2);  // kerning scaled too
  Mark();
  GR_Text_DrawTransformed(100, 100, "a\na", -1, -1, 1, 1, 90);
  v = Drawn();
  ASSERT_EQ(v.size(), 12u);
  // Pen (100, 100): the top-left local point (0, -1) maps to (100 - 1, 100 - 0).
  EXPECT_NEAR(v[0].x, 99, 1e-4);
  EXPECT_NEAR(v[0].y, 100, 1e-4);
  EXPECT_NEAR(v[1].y, 90, 1e-4);  // the box's width runs up the screen
  // The second line one line height to the right (+x is down-rotated).
  EXPECT_NEAR(v[6].x, 99 + 12, 1e-4);
}

// Layouts: justify spreads every line but a paragraph's last; without wrap vertical alignment and
// paragraph spacing do not apply.
TEST_F(Text, Layouts) {
  TStringList list;
  float widest = 0, total = 0;
  GR_Text_Layout("ab cd ef gh\nij kl", list, 55, 100, TEXT_JUSTIFY, true, 0, 2, 5, &widest, &total);
  std::vector<std::pair<float, float>> gaps;
  for (TextLine* l = list.head; l; l = l->next) gaps.emplace_back(l->wordGap, l->y);
  ASSERT_EQ(list.count, 3);  // "ab cd", "ef gh", "ij kl"
  EXPECT_FLOAT_EQ(gaps[0].first, 5);  // (55 - 50) / 1
  EXPECT_FLOAT_EQ(gaps[1].first, 0);  // the paragraph's last line
  EXPECT_FLOAT_EQ(gaps[2].first, 0);
  EXPECT_FLOAT_EQ(gaps[1].second, 12 + 2);
  EXPECT_FLOAT_EQ(gaps[2].second, 2 * (12 + 2) + 5);
  EXPECT_FLOAT_EQ(total, 3 * 12 + 2 * 2 + 5);

  GR_Text_Layout("ab\ncd", list, 100, 100, TEXT_CENTRE | TEXT_BOTTOM << 8, false, 0, 2, 5, &widest, &total);
  ASSERT_EQ(list.count, 2);
  EXPECT_FLOAT_EQ(list.head->y, 0);
  EXPECT_FLOAT_EQ(list.tail->y, 12 + 2);
  EXPECT_FLOAT_EQ(total, 2 * 12 + 2);
  EXPECT_FLOAT_EQ(list.head->x, 0);  // centred within the widest line, not the frame

  // A fractional character spacing is added before each truncation: 10, 8.5 -> 8, 18, 16.5 -> 16, 26.
  GR_Text_Layout("abc", list, 100, 100, TEXT_LEFT, false, -1.5f, 0, 0, &widest, &total);
  EXPECT_FLOAT_EQ(widest, 26);

  // Wrapped, bottom-aligned within the frame.
  GR_Text_Layout("ab", list, 100, 50, TEXT_LEFT | TEXT_BOTTOM << 8, true, 0, 0, 0, &widest, &total);
  EXPECT_FLOAT_EQ(list.head->y, 50 - 12);

  Mark();
  GR_Text_Layout("a b", list, 100, 100, TEXT_LEFT, true, 3, 0, 0, &widest, &total);
  GR_Text_DrawLayout(20, 30, list, 3, nullptr, false);
  const auto c = Corners();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_FLOAT_EQ(c[0].first, 20);
  EXPECT_FLOAT_EQ(c[0].second, 30 - 1);
  EXPECT_FLOAT_EQ(c[1].first, 20 + 10 + 3 + 10 + 3);  // a, spacing, space, spacing
}

}  // namespace
