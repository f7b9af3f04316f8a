// ROzovAV: the clear step, the FONT record reader, sprite fonts, glyph lookup with its U+25AF
// fallback, kerning and the metrics text layout measures with.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runner/datafile/DataFile.h"
#include "runner/font/Font.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/UTF8.h"
#include "runner/run/Console.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"

namespace {

// Fills a font's glyph table from a data file record, a sprite's frames or a font file, then
// answers lookups and widths from it. The constructors and LoadFromChunk begin with Clear, and a
// successful build ends with glyphs sorted by code and m_ascii rebuilt, because FindIndex returns
// positions in that sorted list. The list holds borrowed pointers, into the data file image or
// into m_records, so that storage must stay put while the list is in use. Measuring looks glyphs
// up with caching off, so it rasterises nothing.
constexpr uint32_t kMissingGlyph = 0x25AF;

char* CopyText(const char* text) {
  if (!text) text = "";
  const size_t n = std::strlen(text);
  auto* p = static_cast<char*>(KZ_ALLOC(n + 1));
  std::memcpy(p, text, n + 1);
  return p;
}

float ReadF32(uint32_t offset) {
  uint32_t bits = 0;
  DataImage_ReadU32(offset, &bits);
  return DataImage_WordAsFloat(bits);
}

int32_t ReadI32(uint32_t offset) {
  uint32_t v = 0;
  DataImage_ReadU32(offset, &v);
  return int32_t(v);
}

void SortByCode(std::vector<CFontGlyph*>& glyphs) {
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const CFontGlyph* a, const CFontGlyph* b) { return a->code < b->code; });
}

int32_t TallestGlyph(const std::vector<CFontGlyph*>& glyphs) {
  int32_t h = 0;
  for (const CFontGlyph* g : glyphs) h = std::max<int32_t>(h, g->h);
  return h;
}

}  // namespace

// Clear reads name, fontFile and textureIndex before setting them, so those members need initial
// values of their own before a constructor calls it.
ROzovAV::ROzovAV() { Clear(); }

ROzovAV::ROzovAV(int32_t sprite, const char* stringMap, bool proportional, int32_t separation) {
  Clear();
  BuildSpriteFont(sprite, stringMap, proportional, separation);
}

ROzovAV::ROzovAV(const char* fileName, float pointSize, bool isBold, bool isItalic, int32_t firstCode,
                 int32_t lastCode) {
  Clear();
  name = CopyText(fileName);
  size = pointSize;
  bold = isBold;
  italic = isItalic;
  // Raised to 0, as last is cut to 255: 32 to 1000 becomes 32 to 255. InitFreeType uses the range
  // only to choose which glyphs get kerning pairs.
  first = std::max(firstCode, 0);
  last = std::min(lastCode, 255);
  charset = 0;
  antialias = Font_GetAddAntialias() ? 3 : 0;
  InitFreeType(fileName);
}

ROzovAV::~ROzovAV() {
  Clear();
  cache.FreeSlots();
}

// Sets valid to true, so the loaders only have to lower it on failure. Each released pointer is
// nulled, so calling this again frees nothing twice.
void ROzovAV::Clear() {
  if (name) KZ_FREE(name);
  name = nullptr;
  // The face reads from the file bytes: it goes first (FontGlyphCache owns neither).
  Font_ReleaseFace(this);
  if (fontFile) KZ_FREE(fontFile);
  fontFile = nullptr;
  cache.FreeSlots();
  // With a cell size of -1, the first glyph rendered is larger than the cell, and AddGlyph lays
  // the cells out then.
  cache.cellWidth = cache.cellHeight = -1;
  cache.texture = nullptr;
  cache.textureIndex = -1;
  glyphs.clear();
  for (int32_t& i : m_ascii) i = -1;
  cacheSlots.clear();
  m_records.clear();
  m_records.shrink_to_fit();
  // Needs textureIndex, so it must run before the index is reset below.
  FreeTexture();
  pageEntry = nullptr;
  xScale = yScale = 1.0f;
  size = 12.0f;
  ascenderOffset = ascender = 0;
  bold = italic = false;
  first = 32;
  last = 128;
  spriteIndex = -1;
  textureIndex = -1;
  textureWidth = textureHeight = 0;
  lineHeight = 0;
  glyphCount = 0;
  charset = 0;
  antialias = 0;
  sdf = false;
  sdfSpread = Font_GetLibrarySpread();
  effects = FontEffectParams();
  effects.outlineColour = 0xFFFFFFFF;
  valid = true;
}

// Record layout (offsets from the record): 0 asset name, 4 family name, 8 size, 12 bold, 16 italic,
// 20 range word, 24 last, 28 page entry, 32 x scale, 36 y scale; from format 17: 40 ascender offset,
// 44 ascender, 48 SDF spread, 52 line height, 56 glyph count, 60 glyph offsets; before: 40 glyph
// count, 44 glyph offsets.
bool ROzovAV::LoadFromChunk(uint32_t at, int32_t formatVersion) {
  Clear();
  const bool newLayout = formatVersion >= 17;
  // Bytes before the glyph offsets in either layout. This one check covers the fixed fields, which
  // ReadI32 and ReadF32 read without reporting a failure.
  const uint32_t head = newLayout ? 60 : 44;
  if (!DataImage_Has(at, head)) {
    KZ_ERROR_PRINTF("FONT chunk: the font record at offset %u does not fit the data file\n", at);
    valid = false;
    return false;
  }
  const char* family = nullptr;
  uint32_t familyAt = 0;
  DataImage_ReadU32(at + 4, &familyAt);
  if (!DataImage_NameChecked(familyAt, &family)) {
    KZ_ERROR_PRINTF("FONT chunk: the font name of the record at offset %u lies outside the data file\n", at);
    valid = false;
    return false;
  }
  name = CopyText(family);
  size = newLayout ? std::fabs(ReadF32(at + 8)) : float(std::abs(ReadI32(at + 8)));
  bold = ReadI32(at + 12) != 0;
  italic = ReadI32(at + 16) != 0;
  // One word holds three values: 0x03000020 gives first 32, leaves charset at 0 because its byte
  // is zero, and gives antialias 3 - 1 = 2. A zero top byte leaves antialias at 0.
  const uint32_t range = uint32_t(ReadI32(at + 20));
  first = int32_t(range & 0xFFFF);
  if ((range >> 16) & 0xFF) charset = int32_t((range >> 16) & 0xFF);
  if (range >> 24) antialias = int32_t(range >> 24) - 1;
  last = ReadI32(at + 24);
  const uint32_t entryAt = uint32_t(ReadI32(at + 28));
  if (entryAt != 0) {
    pageEntry = reinterpret_cast<TexturePageEntry*>(DataImage_At(entryAt, sizeof(TexturePageEntry)));
    if (!pageEntry) {
      KZ_ERROR_PRINTF("FONT chunk: the page entry of font %s (record at offset %u) lies outside the data file\n",
                      name, at);
      valid = false;
      return false;
    }
    textureWidth = pageEntry->srcW;
    textureHeight = pageEntry->srcH;
  }
  xScale = ReadF32(at + 32);
  yScale = ReadF32(at + 36);
  uint32_t listAt;
  int32_t count;
  int32_t storedLineHeight = 0;
  if (newLayout) {
    ascenderOffset = ReadI32(at + 40);
    ascender = ReadI32(at + 44);
    const int32_t spread = ReadI32(at + 48);
    if (spread > 0) {
      sdfSpread = spread;
      sdf = true;
    }
    storedLineHeight = ReadI32(at + 52);
    count = ReadI32(at + 56);
    listAt = at + 60;
  } else {
    count = ReadI32(at + 40);
    listAt = at + 44;
  }
  // count is tested for below zero before it is widened, as a negative one would turn into a huge
  // unsigned value. The product is taken in 64 bits: 0x40000000 * 4 would wrap to 0 in 32.
  if (count < 0 || !DataImage_Has(listAt, uint64_t(count) * 4)) {
    KZ_ERROR_PRINTF("FONT chunk: the glyph list of font %s (record at offset %u, %d glyphs) does not fit the data "
                    "file\n",
                    name, at, count);
    valid = false;
    return false;
  }
  glyphs.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t g = uint32_t(ReadI32(listAt + 4 * uint32_t(i)));
    auto* glyph = reinterpret_cast<CFontGlyph*>(DataImage_At(g, sizeof(CFontGlyph)));
    // pairCount may be read only once the fixed part is known to fit; the second check then covers
    // the kerning pairs stored right after it.
    if (!glyph || glyph->pairCount < 0 ||
        !DataImage_Has(g, sizeof(CFontGlyph) + uint64_t(glyph->pairCount) * sizeof(CFontKerning))) {
      KZ_ERROR_PRINTF("FONT chunk: glyph %d of font %s (at offset %u) does not fit the data file\n", i, name, g);
      glyphs.clear();
      valid = false;
      return false;
    }
    glyphs.push_back(glyph);
  }
  // Lookups are binary searches: a file whose records are out of order still finds every glyph.
  SortByCode(glyphs);
  IndexGlyphs();
  glyphCount = count;
  lineHeight = (newLayout && storedLineHeight != 0) ? storedLineHeight : TallestGlyph(glyphs);
  return true;
}

// Glyph j of a sprite font draws frame j; its extent is the frame's drawn area (proportional) or the
// sprite's width. A string map without a space gets one as its last glyph, as wide as the widest.
void ROzovAV::BuildSpriteFont(int32_t sprite, const char* stringMap, bool proportional, int32_t separation) {
  CSprite* s = Sprite_GetByIndex(sprite);
  if (!s || s->frameCount <= 0 || !s->GetEntry(0)) {
    valid = false;
    return;
  }
  name = CopyText(Sprite_GetName(sprite));
  spriteIndex = sprite;
  std::vector<uint32_t> codes;
  const char* cursor = stringMap ? stringMap : "";
  while (uint32_t c = UTF8_GetChar(&cursor)) codes.push_back(c & 0xFFFF);
  size_t n = std::min<size_t>(size_t(s->frameCount), codes.size());
  codes.resize(n);
  // Searched after the cut to the frame count, so a space in the map beyond the last frame counts
  // as absent and is added again.
  const bool hasSpace = std::find(codes.begin(), codes.end(), 32u) != codes.end();
  if (!hasSpace) {
    codes.push_back(32);
    ++n;
  }
  // Sized once before pointers into it are taken, as growing it later would leave them dangling.
  // The zero fill leaves pairCount at 0, so sprite fonts have no kerning.
  m_records.assign(n * sizeof(CFontGlyph), 0);
  glyphs.clear();
  // The added space advances as far as the widest of the other glyphs, even when a negative
  // separation makes every advance negative (0 when there is no other glyph).
  int16_t widest = INT16_MIN;
  bool anyOther = false;
  for (size_t j = 0; j < n; ++j) {
    auto* g = reinterpret_cast<CFontGlyph*>(m_records.data() + j * sizeof(CFontGlyph));
    g->code = uint16_t(codes[j]);
    // w is the frame number here, not a width; the drawing methods pass it to the sprite, so it
    // still names the right frame after the sort.
    g->w = int16_t(j);
    g->h = int16_t(s->height);
    float u = 0, v = float(s->width);
    if (int32_t(j) < s->frameCount && proportional) {
      if (s->type == SPRITE_SWF || s->type == SPRITE_SVG) {
        float box[4];
        s->GetFrameBounds(int32_t(j), box);
        u = box[0];
        v = box[2];
      } else if (const TexturePageEntry* e = s->GetEntry(int32_t(j))) {
        u = float(e->drawX);
        v = float(e->drawX + e->drawW);
      }
    }
    // With drawX 3, drawW 10 and a separation of 2, u is 3 and v is 13: shift becomes 12 and
    // offset -3, which puts the left edge of the drawn area at the pen.
    g->shift = int16_t(std::clamp(Font_SaturateInt(double(v) - double(u) + double(separation)), -32768, 32767));
    g->offset = int16_t(std::clamp(Font_SaturateInt(-double(u)), -32768, 32767));
    if (g->code != 32) widest = std::max(widest, g->shift), anyOther = true;
    glyphs.push_back(g);
  }
  // Must precede the sort: the added space is the last glyph only until then.
  if (!hasSpace) glyphs.back()->shift = anyOther ? widest : 0;
  lineHeight = s->height;
  SortByCode(glyphs);
  IndexGlyphs();
  glyphCount = int32_t(n);
  first = glyphs.empty() ? 0 : glyphs.front()->code;
  // last counts on from first and is not the highest code: codes 32, 65 and 66 give first 32 and
  // last 35.
  last = first + glyphCount;
}

int32_t ROzovAV::FindIndex(uint32_t code) const { return code < 128 ? m_ascii[code] : SearchIndex(code); }

void ROzovAV::IndexGlyphs() {
  for (uint32_t c = 0; c < 128; ++c) m_ascii[c] = SearchIndex(c);
}

int32_t ROzovAV::SearchIndex(uint32_t code) const {
  int32_t lo = 0, hi = int32_t(glyphs.size()) - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const uint32_t c = glyphs[size_t(mid)]->code;
    if (c == code) return mid;
    if (c < code) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

CFontGlyph* ROzovAV::GetGlyph(uint32_t code, bool cacheIt) {
  const int32_t i = FindIndex(code);
  // The fallback calls this once more at most, because a miss on the fallback glyph itself returns
  // null.
  if (i < 0) return code == kMissingGlyph ? nullptr : GetGlyph(kMissingGlyph, cacheIt);
  CFontGlyph* g = glyphs[size_t(i)];
  if (cacheIt && !cacheSlots.empty() && g->w > 0 && g->h > 0) {
    const int64_t frame = int64_t(VertexBuilder_GetStats().frame);
    // x and y of -1 mean the glyph holds no cell. AddGlyph may lay out all cells afresh and null
    // every entry of cacheSlots; the new slot is stored after that.
    if (g->x == -1 && g->y == -1) cacheSlots[size_t(i)] = cache.AddGlyph(g, frame, antialias != 0);
    // A slot the glyph no longer holds (it was dropped and could not come back) is not stamped.
    if (FontCacheSlot* slot = cacheSlots[size_t(i)]; slot && slot->glyph == g) slot->lastUsed = frame;
  }
  return g;
}

// Pairs belong to the later glyph and are keyed by the character before it. The search needs them
// in ascending order of that key.
const CFontKerning* ROzovAV::FindKerning(uint32_t preceding, const CFontGlyph* glyph) {
  if (!glyph || glyph->pairCount <= 0) return nullptr;
  const CFontKerning* pairs = glyph->Pairs();
  const int16_t key = int16_t(preceding);
  int32_t lo = 0, hi = glyph->pairCount - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int16_t p = pairs[mid].preceding;
    if (p == key) return &pairs[mid];
    if (p < key) lo = mid + 1;
    else hi = mid - 1;
  }
  return nullptr;
}

int32_t ROzovAV::GetAdvance(uint32_t code) {
  const CFontGlyph* g = GetGlyph(code, false);
  return g ? g->shift : 0;
}

// Spacing goes between characters, not after the last: three advances of 10 with spacing 2 give
// 34.
int32_t ROzovAV::TextWidth(const uint32_t* text, float spacing) {
  if (!text) return 0;
  if (xScale == 1.0f && spacing == std::trunc(spacing) && std::fabs(spacing) <= 2147483647.0f) {
    // Whole advances and a whole spacing: the truncation after each step changes nothing, so the sum
    // stays in integers (saturated at each step as the general form is).
    const int64_t step = int64_t(spacing);
    int64_t w = 0;
    for (const uint32_t* p = text; *p; ++p) {
      const CFontGlyph* g = GetGlyph(*p, false);
      w = std::clamp<int64_t>(w + (g ? g->shift : 0), INT32_MIN, INT32_MAX);
      if (p[1]) w = std::clamp<int64_t>(w + step, INT32_MIN, INT32_MAX);
    }
    return int32_t(w);
  }
  // A fractional spacing is added before each truncation: -1.5 takes 10 to 8, not 9.
  int32_t w = 0;
  for (const uint32_t* p = text; *p; ++p) {
    const CFontGlyph* g = GetGlyph(*p, false);
    // Truncates at each step: two advances of 7 at a scale of 1.5 go to 10 and then 20, not 21.
    w = Font_SaturateInt(double(float(g ? g->shift : 0) * xScale) + double(w));
    if (p[1]) w = Font_SaturateInt(double(w) + double(spacing));
  }
  return w;
}

int64_t ROzovAV::GetTexture() const {
  if (pageEntry) return TPE_ToScriptValue(pageEntry);
  return textureIndex;
}

void ROzovAV::FreeTexture() {
  if (textureIndex >= 0) Texture_Free(textureIndex);
  textureIndex = -1;
}

int32_t Text_CodePointCount(const uint32_t* text) {
  int32_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

// Stays in floats, without the truncation of TextWidth. Spacing follows the last counted character
// when the text goes on, so adjoining spans add up: two characters of 10 with spacing 2 measure 24
// inside a longer text and 22 at its end.
float Font_SpanWidth(ROzovAV* font, const uint32_t* text, int32_t count, float spacing) {
  if (!font || !text || count <= 0) return 0;
  float w = 0;
  for (int32_t i = 0; i < count && text[i]; ++i) {
    const CFontGlyph* g = font->GetGlyph(text[i], false);
    w += float(g ? g->shift : 0) * font->xScale;
    if (text[i + 1]) w += spacing;
  }
  return w;
}
