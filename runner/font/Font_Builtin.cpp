// The built-in default font: made the first time text needs it, kept for the process, its texture
// made again when the texture table was emptied under it (a graphics restart).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runner/font/BuiltinFontData.h"
#include "runner/font/Font.h"
#include "runner/font/Font_Main.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/platform/MemoryManager.h"

namespace {

ROzovAV* g_builtin = nullptr;
TexturePageEntry g_entry{};
uint32_t g_generation = 0;

// A texture of the font's image, and the page entry covering it; false when it cannot be made.
bool MakeTexture(ROzovAV* font) {
  auto* block = static_cast<uint8_t*>(std::malloc(kBuiltinFontPngSize));
  if (!block) return false;
  std::memcpy(block, kBuiltinFontPng, kBuiltinFontPngSize);
  const int index = Texture_CreateFromFileData(block, kBuiltinFontPngSize);
  if (index < 0) {
    std::free(block);
    return false;
  }
  const TextureRecord* r = Texture_GetRecord(index);
  const int16_t w = r ? r->width : 0, h = r ? r->height : 0;
  g_entry = TexturePageEntry{0, 0, w, h, 0, 0, w, h, w, h, uint16_t(index)};
  font->pageEntry = &g_entry;
  font->textureIndex = index;
  font->textureWidth = w;
  font->textureHeight = h;
  g_generation = Texture_GetTableGeneration();
  return true;
}

}  // namespace

void ROzovAV::InitBuiltin() {
  Clear();
  name = static_cast<char*>(KZ_ALLOC(12));
  std::memcpy(name, "Roboto Mono", 12);
  size = 11.0f;
  bold = true;
  italic = false;
  // Range word: first character 32, character set 1, antialias byte 3 (level 2).
  first = 32;
  charset = 1;
  antialias = 2;
  last = 127;
  xScale = yScale = 1.0f;
  size_t bytes = 0;
  for (int32_t i = 0; i < kBuiltinFontGlyphCount; ++i)
    bytes += sizeof(CFontGlyph) + size_t(kBuiltinFontGlyphs[i].pairCount) * sizeof(CFontKerning);
  m_records.assign(bytes, 0);
  glyphs.clear();
  size_t at = 0;
  for (int32_t i = 0; i < kBuiltinFontGlyphCount; ++i) {
    const BuiltinFontGlyph& b = kBuiltinFontGlyphs[i];
    auto* g = reinterpret_cast<CFontGlyph*>(m_records.data() + at);
    *g = CFontGlyph{uint16_t(b.code), b.x, b.y, b.w, b.h, b.shift, b.offset, 0, b.pairCount};
    if (b.pairCount > 0) std::memcpy(m_records.data() + at + sizeof(CFontGlyph), b.pairs, size_t(b.pairCount) * 4);
    glyphs.push_back(g);
    at += sizeof(CFontGlyph) + size_t(b.pairCount) * sizeof(CFontKerning);
  }
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const CFontGlyph* a, const CFontGlyph* b) { return a->code < b->code; });
  IndexGlyphs();
  glyphCount = int32_t(glyphs.size());
  for (const CFontGlyph* g : glyphs) lineHeight = std::max<int32_t>(lineHeight, g->h);
  valid = MakeTexture(this);
}

ROzovAV* Font_GetBuiltin() {
  if (!g_builtin) {
    g_builtin = new ROzovAV();
    g_builtin->InitBuiltin();
  } else if (g_generation != Texture_GetTableGeneration()) {
    // The index names another texture (or none) now: forget it without freeing.
    g_builtin->textureIndex = -1;
    g_builtin->pageEntry = nullptr;
    g_builtin->valid = MakeTexture(g_builtin);
  }
  return g_builtin;
}

void Font_ReleaseBuiltin() {
  if (!g_builtin) return;
  if (g_generation != Texture_GetTableGeneration()) g_builtin->textureIndex = -1;
  delete g_builtin;
  g_builtin = nullptr;
}
