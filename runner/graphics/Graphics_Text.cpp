// Text state, splitting, aligned drawing and measuring, and the text-element layout.
#include "runner/graphics/Graphics_Text.h"

#include <cmath>

#include "runner/base/TStringList.h"
#include "runner/font/Font.h"
#include "runner/font/Font_Main.h"
#include "runner/graphics/DrawState.h"
#include "runner/run/Console.h"

namespace {

// Only converts degrees to radians for the rotated drawing below.
constexpr float kPi = 3.14159265358979323846f;
// Stands for "no wrapping". A negative width is mapped to it, and a caller that passes exactly
// this width gets the same treatment.
constexpr int32_t kNoWrap = 10000000;

// A font of -1 stands for the built-in font, which GR_Text_CurrentFont supplies whenever the index
// finds no font.
struct TextState {
  int32_t font = -1;
  int32_t halign = TEXT_LEFT;
  int32_t valign = TEXT_TOP;
};

// One state is shared by all the text calls, and it is built on first use.
TextState& State() {
  static TextState s;
  return s;
}

// The mask drops the top byte, so opacity travels separately through DrawAlpha.
uint32_t DrawColour() { return GR_Draw_Get_Color() & 0xFFFFFF; }
float DrawAlpha() { return float(GR_Draw_Get_Alpha()); }

// Runs the line passes of one draw: a drop-shadow pass first when the font's (or the given) effects
// ask for one, each pass of an SDF font inside its SDF shader.
template <class Pass>
void RunPasses(ROzovAV* font, const FontEffectParams* effects, Pass&& pass) {
  auto one = [&](bool shadow) {
    if (font->sdf) Font_BeginSDF(font, shadow, effects);
    pass(shadow);
    if (font->sdf) Font_EndSDF();
  };
  // The shadow goes first so that the text itself is painted over it.
  if (Font_ShadowPassNeeded(font, effects)) one(true);
  one(false);
}

const FontEffectParams& EffectsOf(const ROzovAV* font, const FontEffectParams* effects) {
  // Given effects replace the font's own as a whole; the two are not merged. The result is a
  // reference, so its source must outlive the use.
  return effects ? *effects : font->effects;
}

// The x of a line of width w under the horizontal alignment (half widths truncated).
float AlignedX(float x, int32_t w) {
  switch (State().halign) {
    case TEXT_CENTRE: return x - float(w / 2);
    case TEXT_RIGHT: return x - float(w);
    default: return x;
  }
}

}  // namespace

// ---- state ----

void GR_Text_SetFont(int32_t font) {
  // An index that names no font selects the built-in one instead of leaving the previous choice in
  // place.
  if (Font_Exists(font)) {
    State().font = font;
    return;
  }
  Font_GetBuiltin();
  State().font = -1;
}

int32_t GR_Text_GetFont() { return State().font; }
// A value other than 1 or 2 is stored as 0, so the switches on alignment need no range check.
void GR_Text_SetHAlign(int32_t a) { State().halign = (a == 1 || a == 2) ? a : 0; }
void GR_Text_SetVAlign(int32_t a) { State().valign = (a == 1 || a == 2) ? a : 0; }
int32_t GR_Text_GetHAlign() { return State().halign; }
int32_t GR_Text_GetVAlign() { return State().valign; }

// This also resets the general drawing state, not only the font and alignment.
void GR_Text_Reset() {
  State() = TextState();
  GR_Draw_ResetToDefaults();
}

ROzovAV* GR_Text_CurrentFont() {
  // The lookup is repeated on each call, so an index whose font can no longer be found falls back
  // to the built-in font.
  if (ROzovAV* f = Font_GetByIndex(State().font)) return f;
  return Font_GetBuiltin();
}

// ---- splitting ----

void GR_Text_Split(const char* text, int32_t width, TStringList& list) {
  // Lines are not copied out: each is a start position in the decoded buffer, ended by a zero
  // written over the character that closed it. The last line may be closed at buf[n], so that
  // entry must exist.
  list.Decode(text);
  const int32_t n = list.Length();
  if (n == 0) return;
  const int32_t W = width < 0 ? kNoWrap : width;
  const bool wrap = W != kNoWrap;
  ROzovAV* font = wrap ? GR_Text_CurrentFont() : nullptr;
  uint32_t* buf = list.buffer.data();
  auto isBreak = [](uint32_t c) { return c == 13 || c == 10; };
  // s is where the current line starts and b is how far the scan has gone.
  int32_t s = 0, b = 0;
  uint32_t c = buf[0];
  while (s < n) {
    int64_t sum = 0;
    if (!wrap) {
      while (b < n && !isBreak(buf[b])) ++b;
    } else {
      while (b < n && buf[b] == 32 && sum < W) sum += font->GetAdvance(32), ++b;
      while (b < n && !isBreak(buf[b]) && sum < W) sum += font->GetAdvance(buf[b]), ++b;
    }
    // The second half of a CR LF or LF CR pair ends no line. c is the code point the previous line
    // stopped at (its break), so a break right after a pair, or a lone break, starts a new pair.
    const bool pairHalf = b == s && ((c == 10 && buf[b] == 13) || (c == 13 && buf[b] == 10));
    // Without wrapping, "a CR LF LF b" gives "a", an empty line and "b": the first LF is the
    // pair's second half and clears c, so the second LF counts as a break of its own.
    c = pairHalf ? 0 : buf[b];
    if (!pairHalf) {
      if (!wrap) {
        buf[b] = 0;
        list.Append(s);
      } else {
        // The scan stops only once the sum reaches the width, so its last character may have
        // crossed it. With advances of 10 and a width of 25, three characters are taken (30) and
        // one is given back.
        if (sum > W) --b;
        if (isBreak(buf[b])) {
          buf[b] = 0;
          // A line ended by a real break keeps its trailing spaces; only wrapped lines are trimmed
          // below.
          list.Append(s);
        } else if (b == s) {
          // Not even one character fits, so the loop could not move on. Lines already appended
          // stay in the list and the rest of the text is dropped.
          KZ_DEBUG_PRINTF("string \"%s\" with width %d - unable to fit\ncallstack - %s\n", text, W, "");
          return;
        } else {
          if (b != n && !Text_IsWhitespace(buf[b])) {
            // The line stopped inside a word, so back up to the last space. For "ab cde" with
            // advances of 10 and a width of 45, b stops at "d" and returns to position 2, giving
            // "ab" and "cde". A word with no space before it is not cut: the line runs on to the
            // word's end, past the width.
            int32_t k = b - 1;
            while (k > s && buf[k] != 32) --k;
            if (k > s) {
              b = k;
            } else {
              while (b < n && !Text_IsWhitespace(buf[b])) ++b;
            }
          }
          // Trailing whitespace is cut so that it does not count when the line is measured for
          // alignment.
          int32_t end = b;
          while (end > s && Text_IsWhitespace(buf[end - 1])) --end;
          buf[end] = 0;
          buf[b] = 0;
          list.Append(s);
        }
      }
    }
    // Skips the character that closed the line. Text that ends in a break therefore gets no empty
    // last line.
    s = b + 1;
    b = s;
  }
}

// ---- drawing ----

void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width) {
  ROzovAV* font = GR_Text_CurrentFont();
  TStringList list;
  GR_Text_Split(text, width, list);
  const int32_t H = font->LineHeight();
  // A negative separation means the font's line height; zero and above are used as given.
  const int32_t sep = separation < 0 ? H : separation;
  // The block is one line height plus the steps between lines. Three lines with H 20 and a
  // separation of 30 move up by 10 + 30 = 40 for the middle and by 80 for the bottom.
  const int32_t n = list.count;
  // In 64 bits: a separation from a script may be anything.
  if (State().valign == TEXT_MIDDLE) y -= float(int64_t(H / 2) + (int64_t(n - 1) * sep) / 2);
  else if (State().valign == TEXT_BOTTOM) y -= float(int64_t(H) + int64_t(n - 1) * sep);
  const uint32_t colour = DrawColour();
  const float alpha = DrawAlpha();
  RunPasses(font, nullptr, [&](bool shadow) {
    const float px = shadow ? x + font->effects.dropShadowOffsetX : x;
    const float py = shadow ? y + font->effects.dropShadowOffsetY : y;
    // j also counts the empty lines that are not drawn, so they keep their place.
    int32_t j = 0;
    for (TextLine* l = list.head; l; l = l->next, ++j)
      if (l->text[0]) font->Draw(AlignedX(px, font->TextWidth(l->text, 0)), py + float(int64_t(j) * sep), l->text, colour, alpha);
  });
}

void GR_Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width, uint32_t c1,
                        uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
  ROzovAV* font = GR_Text_CurrentFont();
  TStringList list;
  GR_Text_Split(text, width, list);
  const int32_t H = font->LineHeight();
  const int32_t sep = separation < 0 ? H : separation;
  const int32_t n = list.count;
  // The block here counts a full separation for every line, unlike GR_Text_Draw: three lines at 30
  // with H 20 move up by 45 or 90, not 40 or 80. The two agree when the separation equals the line
  // height.
  if (State().valign == TEXT_MIDDLE) y -= float((int64_t(n) * sep) / 2);
  else if (State().valign == TEXT_BOTTOM) y -= float(int64_t(n) * sep);
  RunPasses(font, nullptr, [&](bool shadow) {
    const float px = shadow ? x + font->effects.dropShadowOffsetX : x;
    const float py = shadow ? y + font->effects.dropShadowOffsetY : y;
    int32_t j = 0;
    for (TextLine* l = list.head; l; l = l->next, ++j)
      if (l->text[0])
        font->DrawColour(AlignedX(px, font->TextWidth(l->text, 0)), py + float(int64_t(j) * sep), l->text, c1, c2, c3, c4,
                         alpha);
  });
}

namespace {

// The transformed forms: lines step along the rotated y axis by the call's y scale.
template <class DrawLine>
void DrawTransformedLines(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                          float yscale, float angle, DrawLine&& drawLine) {
  ROzovAV* font = GR_Text_CurrentFont();
  TStringList list;
  GR_Text_Split(text, width, list);
  const int32_t sep = separation < 0 ? font->LineHeight() : separation;
  const float theta = angle * kPi / 180.0f;
  const float co = std::cos(theta), sn = std::sin(theta);
  // The font's own scale goes into the glyphs and the shadow offset; line steps and alignment use
  // only the call's scale.
  const float Xs = xscale * font->xScale, Ys = yscale * font->yScale;
  // The step from one line to the next, turned with the text. At angle 0 it points straight down;
  // at 90 degrees, with a separation of 20 and a y scale of 2, each line lies 40 further right.
  const float stepX = sn * yscale * float(sep), stepY = co * yscale * float(sep);
  const float n = float(list.count);
  // The block is moved back along the rotated step, so it stays anchored at (x, y) whatever the
  // angle.
  if (State().valign == TEXT_MIDDLE) x -= n / 2 * stepX, y -= n / 2 * stepY;
  else if (State().valign == TEXT_BOTTOM) x -= n * stepX, y -= n * stepY;
  RunPasses(font, nullptr, [&](bool shadow) {
    float px = x, py = y;
    if (shadow) {
      const float ox = font->effects.dropShadowOffsetX, oy = font->effects.dropShadowOffsetY;
      // The shadow offset is scaled and turned like the text: at 90 degrees and scale 1, an offset
      // of (3, 0) becomes 3 upwards.
      px = x + Xs * ox * co + Ys * oy * sn;
      py = y - Xs * ox * sn + Ys * oy * co;
    }
    int32_t j = 0;
    for (TextLine* l = list.head; l; l = l->next, ++j) {
      if (!l->text[0]) continue;
      const float w = float(font->TextWidth(l->text, 0));
      // J is the shift along the baseline, then split into x and y by the angle. Unlike AlignedX,
      // it keeps half units.
      const float J = State().halign == TEXT_CENTRE ? -w * xscale * 0.5f : State().halign == TEXT_RIGHT ? -w * xscale : 0;
      const float sx = px + float(j) * stepX, sy = py + float(j) * stepY;
      drawLine(font, sx + J * co, sy - J * sn, l->text, Xs, Ys);
    }
  });
}

}  // namespace

void GR_Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xscale,
                             float yscale, float angle) {
  const uint32_t colour = DrawColour();
  const float alpha = DrawAlpha();
  DrawTransformedLines(x, y, text, separation, width, xscale, yscale, angle,
                       [&](ROzovAV* f, float lx, float ly, const uint32_t* line, float Xs, float Ys) {
                         f->DrawTransformed(lx, ly, line, Xs, Ys, angle, colour, alpha);
                       });
}

void GR_Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t width,
                                   float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                   uint32_t c4, float alpha) {
  DrawTransformedLines(x, y, text, separation, width, xscale, yscale, angle,
                       [&](ROzovAV* f, float lx, float ly, const uint32_t* line, float Xs, float Ys) {
                         f->DrawTransformedColour(lx, ly, line, Xs, Ys, angle, c1, c2, c3, c4, alpha);
                       });
}

// ---- measuring ----

int32_t GR_Text_Width(const char* text, int32_t, int32_t width) {
  ROzovAV* font = GR_Text_CurrentFont();
  TStringList list;
  GR_Text_Split(text, width, list);
  int32_t widest = 0;
  for (TextLine* l = list.head; l; l = l->next) {
    const int32_t w = font->TextWidth(l->text, 0);
    if (w > widest) widest = w;
  }
  return widest;
}

int32_t GR_Text_Height(const char* text, int32_t separation, int32_t width) {
  ROzovAV* font = GR_Text_CurrentFont();
  TStringList list;
  GR_Text_Split(text, width, list);
  // Without this, the count - 1 below would be -1 for empty text.
  if (list.count == 0) return 0;
  const int32_t H = font->LineHeight();
  // Only the gaps between lines take the separation, matching the bottom shift in GR_Text_Draw.
  // The sum is done in double so that a huge separation cannot overflow an integer on the way.
  return Font_SaturateInt(double(H) + double(separation < 0 ? H : separation) * double(list.count - 1));
}

// ---- text elements ----

void GR_Text_Layout(const char* text, TStringList& list, float frameWidth, float frameHeight, int32_t align,
                    bool wrap, float cs, float ls, float ps, float* widestOut, float* totalOut) {
  ROzovAV* font = GR_Text_CurrentFont();
  list.Decode(text);
  uint32_t* buf = list.buffer.data();
  const int32_t n = list.Length();
  // Paragraphs: [start, end) between breaks; a CR LF or LF CR pair is one break.
  struct Span {
    int32_t start, end;
  };
  std::vector<Span> paragraphs;
  for (int32_t start = 0, i = 0;; ++i) {
    if (i == n) {
      // Text that ends in a break adds no empty last paragraph.
      if (i > start) paragraphs.push_back({start, i});
      break;
    }
    if (buf[i] == 13 || buf[i] == 10) {
      paragraphs.push_back({start, i});
      // Only two different break characters form a pair, so CR CR or LF LF leaves an empty
      // paragraph between them.
      if (i + 1 < n && (buf[i + 1] == 13 || buf[i + 1] == 10) && buf[i + 1] != buf[i]) ++i;
      start = i + 1;
    }
  }
  for (const Span& p : paragraphs) buf[p.end] = 0;
  const float h = float(font->lineHeight);
  const CFontGlyph* spaceGlyph = font->GetGlyph(32, false);
  // cs is added here because a space between words is spaced like any other character. A font
  // without a space glyph contributes only cs.
  const float spaceWidth = float(spaceGlyph ? spaceGlyph->shift : 0) * font->xScale + cs;
  float sum = 0, widest = 0;
  // Both modes place lines through this, which keeps sum (the y of the next line) and widest in
  // step with the list.
  auto makeLine = [&](int32_t start, float width, int32_t words) {
    TextLine* l = list.Append(start);
    l->y = sum;
    l->width = width;
    l->wordCount = words;
    if (width > widest) widest = width;
    sum += h + ls;
    return l;
  };
  if (!wrap) {
    for (size_t k = 0; k < paragraphs.size(); ++k) {
      TextLine* l = makeLine(paragraphs[k].start, float(font->TextWidth(buf + paragraphs[k].start, cs)), 0);
      // Only the last line gets ps here, because the total below takes ps off exactly once.
      if (k + 1 == paragraphs.size()) {
        l->paragraphEnd = true;
        sum += ps;
      }
    }
  } else {
    for (const Span& p : paragraphs) {
      // Words: runs of non-space code points; runs of spaces between them become one space.
      int32_t w = p.start;
      bool inWord = false;
      for (int32_t r = p.start; r < p.end; ++r) {
        if (buf[r] == 32) {
          // Packs the words in place, which works because w never passes r. "  a  b " becomes "a b
          // ", and the check after the loop removes the last space.
          if (inWord) buf[w++] = 32;
          inWord = false;
        } else {
          buf[w++] = buf[r];
          inWord = true;
        }
      }
      if (w > p.start && buf[w - 1] == 32) --w;
      // Clears what the packing left behind, so that no old characters follow the last word.
      for (int32_t r = w; r <= p.end; ++r) buf[r] = 0;
      if (w == p.start) {
        // A paragraph that is empty or all spaces takes up height but adds no line to the list.
        sum += h + ls + ps;
        continue;
      }
      int32_t lineStart = p.start, words = 0;
      float lineWidth = 0;
      for (int32_t ws = p.start; ws < w;) {
        int32_t we = ws;
        while (we < w && buf[we] != 32) ++we;
        const float J = Font_SpanWidth(font, buf + ws, we - ws, cs);
        // With a frame of 100, a space of 10 and words of 40, 50 and 30, the first two fill the
        // line exactly (40 + 60) and the third starts the next.
        const float add = J + (words > 0 ? spaceWidth : 0);
        if (add + lineWidth <= frameWidth) {
          lineWidth += add;
          ++words;
        } else if (words > 0) {
          buf[ws - 1] = 0;  // the space after the line's last word
          makeLine(lineStart, lineWidth, words);
          lineStart = ws;
          // The word's width is taken without the space before it, as it now opens a line.
          lineWidth = J;
          words = 1;
        } else {
          // A word wider than the frame stands alone.
          if (we < w) buf[we] = 0;
          makeLine(ws, J, 1);
          lineStart = we + 1;
          lineWidth = 0;
          words = 0;
        }
        ws = we + 1;
      }
      TextLine* last = nullptr;
      if (words > 0) {
        last = makeLine(lineStart, Font_SpanWidth(font, buf + lineStart, w - lineStart, cs), words);
      } else if (list.tail) {
        // The paragraph's final word was too wide and already has its own line, so that line is
        // the one to mark.
        last = list.tail;
      }
      // Marks the line that justification must leave unstretched.
      if (last) last->paragraphEnd = true;
      sum += ps;
    }
  }
  // Takes off the spacing added after the last line. Two unwrapped lines with h 20, ls 4 and ps 10
  // sum to 58 and total 44.
  const float total = sum - ls - ps;
  if (wrap) {
    // Negative when the text is taller than the frame; the lines then move up and stick out at the
    // top, by half the excess for the middle and all of it for the bottom.
    const float free = frameHeight - total;
    // The vertical alignment sits above the low byte of align, and the horizontal one in it.
    const int32_t v = align >> 8;
    if (free != 0 && (v == TEXT_MIDDLE || v == TEXT_BOTTOM))
      for (TextLine* l = list.head; l; l = l->next) l->y += v == TEXT_MIDDLE ? free * 0.5f : free;
  }
  // Without wrapping, lines are aligned against the widest of them and the frame width is not
  // used.
  const float reference = wrap ? frameWidth : widest;
  const int32_t hAlign = align & 255;
  for (TextLine* l = list.head; l; l = l->next) {
    if (hAlign == TEXT_RIGHT) l->x = reference - l->width;
    else if (hAlign == TEXT_CENTRE) l->x = (reference - l->width) * 0.5f;
    else if (hAlign == TEXT_JUSTIFY && !l->paragraphEnd && l->wordCount > 1)
      l->wordGap = (reference - l->width) / float(l->wordCount - 1);
  }
  if (widestOut) *widestOut = widest;
  if (totalOut) *totalOut = total;
}

void GR_Text_DrawLayout(float x, float y, TStringList& list, float cs, const FontEffectParams* effects,
                        bool baseline) {
  // The font is looked up again, so the font current at GR_Text_Layout, and the same cs, must
  // still apply or the stored positions and widths will not match what is drawn.
  ROzovAV* font = GR_Text_CurrentFont();
  const uint32_t colour = DrawColour();
  const float alpha = DrawAlpha();
  const FontEffectParams& e = EffectsOf(font, effects);
  RunPasses(font, effects, [&](bool shadow) {
    const float px = shadow ? x + e.dropShadowOffsetX : x, py = shadow ? y + e.dropShadowOffsetY : y;
    for (TextLine* l = list.head; l; l = l->next)
      if (l->text[0])
        font->DrawSpaced(px + l->x, py + l->y, l->text, colour, alpha, cs, l->wordGap, effects, baseline);
  });
}
