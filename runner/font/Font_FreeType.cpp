// Fonts rasterised at run time: the FreeType library and its SDF spread, opening a font file and
// building its glyph records with their kerning pairs, the glyph cache's cells, and the lookup of
// font files among the system's installed fonts.
//
// 26.6 fixed-point values are rounded up with (v + 63) >> 6 throughout, so the metrics of a glyph
// measured before it is rasterised and after agree.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>

#include "host/system/SystemFonts.h"
#include "runner/file/FileResolve.h"
#include "runner/font/Font.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"
#include "runner/value/RealCast.h"
#include "runner/variable/Variable_Global.h"

namespace {

FT_Library g_library = nullptr;
int32_t g_librarySpread = 8;
bool g_addAntialias = true;

int32_t Ceil26(FT_Pos v) { return int32_t((v + 63) >> 6); }

FT_Library Library() {
  if (!g_library) Font_RestartLibrary(false);
  return g_library;
}

FT_Face FaceOf(const FontGlyphCache& cache) { return reinterpret_cast<FT_Face>(cache.face); }

// The library's spread becomes `spread` (FreeType accepts 2 to 32); false when it refuses.
bool SetLibrarySpread(int32_t spread) {
  if (!Library()) return false;
  FT_Int value = spread;
  if (FT_Property_Set(g_library, "bsdf", "spread", &value) != 0) return false;
  g_librarySpread = spread;
  return true;
}

// Pixels of one rendered bitmap row as alpha bytes (FreeType's pixel modes; 2- and 4-bit gray levels
// are scaled by 63 and 7, so they never reach 255).
void RowAlpha(const FT_Bitmap& bm, const uint8_t* row, uint32_t width, uint8_t* out) {
  switch (bm.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
      for (uint32_t i = 0; i < width; ++i) out[i] = (row[i >> 3] & (0x80 >> (i & 7))) ? 255 : 0;
      break;
    case FT_PIXEL_MODE_GRAY2:
      for (uint32_t i = 0; i < width; ++i) out[i] = uint8_t(((row[i >> 2] >> (6 - 2 * (i & 3))) & 3) * 63);
      break;
    case FT_PIXEL_MODE_GRAY4:
      for (uint32_t i = 0; i < width; ++i) out[i] = uint8_t(((row[i >> 1] >> (4 - 4 * (i & 1))) & 15) * 7);
      break;
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V:
      std::memcpy(out, row, width);
      break;
    default:
      std::memset(out, 0, width);
      break;
  }
}

struct BuiltGlyph {
  uint16_t code;
  int16_t w, h, shift, offset;
  std::vector<CFontKerning> pairs;
};

}  // namespace

// ---- the library and the settings ----

void Font_RestartLibrary(bool keepClosed) {
  if (g_library) FT_Done_FreeType(g_library);
  g_library = nullptr;
  if (keepClosed) return;
  const FT_Error e = FT_Init_FreeType(&g_library);
  if (e != 0) {
    g_library = nullptr;
    KZ_DEBUG_PRINTF("Error while initialising FreeType %d\n", int(e));
    return;
  }
  FT_Int spread = 0;
  const FT_Error s = FT_Property_Get(g_library, "bsdf", "spread", &spread);
  if (s != 0) {
    KZ_DEBUG_PRINTF("Couldn't get SDF spread value from FreeType %d\n", int(s));
    return;
  }
  g_librarySpread = spread;
}

int32_t Font_GetLibrarySpread() { return g_librarySpread; }
// The built-in variable `font_texture_page_size` keeps the value.
void Font_SetTexturePageSize(int32_t size) { g_BuiltinGame.fontTexturePageSize = size; }
int32_t Font_GetTexturePageSize() { return g_BuiltinGame.fontTexturePageSize; }
void Font_SetAddAntialias(bool on) { g_addAntialias = on; }
bool Font_GetAddAntialias() { return g_addAntialias; }

void Font_ReleaseFace(ROzovAV* font) {
  if (font && font->cache.face) {
    FT_Done_Face(FaceOf(font->cache));
    font->cache.face = nullptr;
  }
}

// Used by the SDF pass set-up (Font_SDF.cpp): false when FreeType refuses the spread.
bool Font_SetLibrarySpread(int32_t spread) { return spread == g_librarySpread || SetLibrarySpread(spread); }

// ---- font files ----

bool FontFile_ExistsInSystemFolder(const char* name) {
  if (!name) return false;
  if (!SystemFonts_FindFile(name).empty()) return true;
  const std::string withTtf = std::string(name) + ".ttf";
  return !SystemFonts_FindFile(withTtf.c_str()).empty();
}

uint8_t* FontFile_LoadFromSystemFolder(const char* name, int32_t* outSize) {
  if (!name) return nullptr;
  std::string path = SystemFonts_FindFile(name);
  if (path.empty()) path = SystemFonts_FindFile((std::string(name) + ".ttf").c_str());
  if (path.empty()) return nullptr;
  return File_LoadWhole(path.c_str(), outSize);
}

// ---- building a file font ----

void ROzovAV::InitFreeType(const char* fileName) {
  int32_t fileSize = 0;
  uint8_t* bytes = nullptr;
  if (fileName && File_ExistsInSaveArea(fileName)) bytes = File_LoadFromSaveArea(fileName, &fileSize);
  else if (fileName && File_ExistsInBundle(fileName)) bytes = File_LoadFromBundle(fileName, &fileSize);
  else if (FontFile_ExistsInSystemFolder(fileName)) bytes = FontFile_LoadFromSystemFolder(fileName, &fileSize);
  if (!bytes) {
    KZ_DEBUG_PRINTF("FreeType :: unable to find font file %s\n", fileName ? fileName : "");
    valid = false;
    return;
  }
  InitFromMemory(bytes, fileSize, fileName);
}

void ROzovAV::InitFromMemory(uint8_t* bytes, int32_t fileSize, const char* fileName) {
  Font_ReleaseFace(this);  // a face reads from the bytes it was opened on
  if (fontFile) KZ_FREE(fontFile);
  fontFile = bytes;
  if (!fileName) fileName = "";
  FT_Face face = nullptr;
  FT_Error e = Library() ? FT_New_Memory_Face(g_library, fontFile, fileSize, 0, &face) : FT_Err_Invalid_Library_Handle;
  if (e != 0) {
    KZ_DEBUG_PRINTF("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", unsigned(e), int(e), fileName);
    valid = false;
    return;
  }
  cache.face = reinterpret_cast<FT_FaceRec_*>(face);
  // The size in 26.6 points is an int: a size from a script that is not a number or too large for
  // one (above 33554431 points) converts as the hardware converts it, to the most negative int,
  // which FreeType raises to its smallest size, as it does a size of 0.
  e = FT_Set_Char_Size(face, 0, FT_F26Dot6(Real_TruncToInt32(size * 64.0f)), 96, 96);
  if (e != 0) {
    KZ_DEBUG_PRINTF("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", unsigned(e), int(e));
    valid = false;
    return;
  }
  e = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  if (e != 0) {
    KZ_DEBUG_PRINTF("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", unsigned(e),
                    int(e));
    valid = false;
    return;
  }

  // The character map: codes below 0x10000 get records; every code counts towards the cache size.
  std::vector<std::pair<FT_ULong, FT_UInt>> codes;
  int32_t allCodes = 0;
  FT_UInt gi = 0;
  for (FT_ULong c = FT_Get_First_Char(face, &gi); gi != 0; c = FT_Get_Next_Char(face, c, &gi)) {
    ++allCodes;
    if (c < 0x10000) codes.emplace_back(c, gi);
  }
  std::vector<std::pair<FT_ULong, FT_UInt>> inRange;
  const bool kerning = FT_HAS_KERNING(face);
  if (kerning)
    for (const auto& c : codes)
      if (int64_t(c.first) >= first && int64_t(c.first) <= last) inRange.push_back(c);

  std::vector<BuiltGlyph> built;
  built.reserve(codes.size() + 1);
  {
    BuiltGlyph space{32, 0, 0, 0, 0, {}};
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, 32), FT_LOAD_DEFAULT) == 0)
      space.shift = int16_t(Ceil26(face->glyph->advance.x));
    built.push_back(space);
  }
  const FT_Pos ascenderPos = face->size->metrics.ascender;
  for (const auto& c : codes) {
    BuiltGlyph g{uint16_t(c.first), 0, 0, 0, 0, {}};
    if (FT_Load_Glyph(face, c.second, FT_LOAD_DEFAULT) == 0) {
      const FT_Glyph_Metrics& m = face->glyph->metrics;
      g.w = int16_t(Ceil26(m.width));
      g.h = int16_t(Ceil26(ascenderPos + m.height - m.horiBearingY));
      g.shift = int16_t(Ceil26(face->glyph->advance.x));
      g.offset = int16_t(Ceil26(m.horiBearingX));
    }
    if (kerning && int64_t(c.first) >= first && int64_t(c.first) <= last) {
      for (const auto& a : inRange) {
        FT_Vector v;
        if (FT_Get_Kerning(face, a.second, c.second, FT_KERNING_DEFAULT, &v) == 0 && v.x != 0)
          g.pairs.push_back({int16_t(a.first), int16_t(Ceil26(v.x))});
      }
    }
    built.push_back(std::move(g));
  }

  size_t recordBytes = 0;
  for (const BuiltGlyph& g : built) recordBytes += sizeof(CFontGlyph) + g.pairs.size() * sizeof(CFontKerning);
  m_records.assign(recordBytes, 0);
  glyphs.clear();
  size_t at = 0;
  for (const BuiltGlyph& g : built) {
    auto* r = reinterpret_cast<CFontGlyph*>(m_records.data() + at);
    r->code = g.code;
    r->x = r->y = (g.code == 32 && &g == &built[0]) ? 0 : -1;
    r->w = g.w;
    r->h = g.h;
    r->shift = g.shift;
    r->offset = g.offset;
    r->yOffset = 0;
    r->pairCount = int16_t(g.pairs.size());
    if (!g.pairs.empty())
      std::memcpy(m_records.data() + at + sizeof(CFontGlyph), g.pairs.data(), g.pairs.size() * sizeof(CFontKerning));
    glyphs.push_back(r);
    at += sizeof(CFontGlyph) + g.pairs.size() * sizeof(CFontKerning);
  }
  std::stable_sort(glyphs.begin(), glyphs.end(),
                   [](const CFontGlyph* a, const CFontGlyph* b) { return a->code < b->code; });
  IndexGlyphs();
  glyphCount = int32_t(glyphs.size());
  lineHeight = Ceil26(face->size->metrics.height);

  // The cache texture holds about four cells per character of the font, at most the page size.
  int32_t side = Font_GetTexturePageSize();
  const int64_t cellH = int64_t(Ceil26(face->size->metrics.height)) + 4;
  const int64_t cellW = int64_t(Ceil26(face->size->metrics.max_advance)) + 4;
  if (cellH > 0 && cellW > 0)
    while (side > 1 && int64_t(side) * side / (cellH * cellW) > 4 * int64_t(1 + allCodes)) side /= 2;
  side = std::max(side, 1);
  textureIndex = Texture_CreateRenderTarget(side, side, false, false, 6);
  GPUTexture* texture = textureIndex >= 0 ? Texture_GetGPUTexture(textureIndex) : nullptr;
  if (!texture || !texture->cpuCopy) {
    VM_ErrorText("Couldn't initialise glyph cache due to missing texture");
    valid = false;
    return;
  }
  auto* texels = reinterpret_cast<uint32_t*>(texture->cpuCopy);
  std::fill(texels, texels + size_t(texture->width) * size_t(texture->height), 0x00FFFFFFu);
  cache.texture = texture;
  cache.textureIndex = textureIndex;
  cache.width = texture->width;
  cache.height = texture->height;
  cache.cellWidth = cache.cellHeight = -1;
  cache.spread = sdfSpread;
  cache.sdf = false;
  cache.owner = this;
  cacheSlots.assign(glyphs.size(), nullptr);
}

// ---- the glyph cache ----

void FontGlyphCache::FreeSlots() {
  delete[] m_slots;
  m_slots = nullptr;
  head = tail = nullptr;
  slotCount = 0;
}

void FontGlyphCache::Layout() {
  VertexBuilder_Flush();
  for (FontCacheSlot* s = head; s; s = s->next)
    if (s->glyph) {
      s->glyph->x = s->glyph->y = -1;
      s->glyph = nullptr;
    }
  FreeSlots();
  if (owner) std::fill(owner->cacheSlots.begin(), owner->cacheSlots.end(), nullptr);
  if (cellWidth <= 0 || cellHeight <= 0) return;
  const int32_t stepX = cellWidth + 2 * padX, stepY = cellHeight + 2 * padY;
  slotCount = std::max(1, (height / stepY) * (width / stepX));
  m_slots = new FontCacheSlot[size_t(slotCount)];
  int32_t x = padX, y = padY;
  for (int32_t i = 0; i < slotCount; ++i) {
    FontCacheSlot& s = m_slots[i];
    s.x = x;
    s.y = y;
    s.previous = i > 0 ? &m_slots[i - 1] : nullptr;
    s.next = i + 1 < slotCount ? &m_slots[i + 1] : nullptr;
    x += stepX;
    if (x > width - padX - cellWidth) {
      x = padX;
      y += stepY;
    }
  }
  head = &m_slots[0];
  tail = &m_slots[slotCount - 1];
}

namespace {
// Whether a loaded glyph's outline fits the cache's texture at all. A broken font's outline can
// reach thousands of pixels past the size asked for: its bitmap could never be placed, and
// rendering it first costs time and memory by its area (seconds for a distance field), while
// the cells grown to hold it would leave no room for any other glyph. Such a glyph stays empty.
bool FitsTexture(const FontGlyphCache& cache, FT_GlyphSlot slot) {
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  const double w = (double(box.xMax) - double(box.xMin)) / 64.0, h = (double(box.yMax) - double(box.yMin)) / 64.0;
  return w <= double(cache.width) && h <= double(cache.height);
}
}  // namespace

FontCacheSlot* FontGlyphCache::AddGlyph(CFontGlyph* glyph, int64_t frame, bool antialias) {
  FT_Face f = FaceOf(*this);
  if (!glyph || !f || !texture || !texture->cpuCopy) return nullptr;
  bool rendered = FT_Load_Glyph(f, FT_Get_Char_Index(f, glyph->code), FT_LOAD_DEFAULT) == 0 && FitsTexture(*this, f->glyph) &&
                  FT_Render_Glyph(f->glyph, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0;
  if (rendered && sdf) {
    // A glyph rasterised outside a drawing pass still gets its font's spread.
    Font_SetLibrarySpread(spread);
    FT_Render_Glyph(f->glyph, FT_RENDER_MODE_SDF);
  }
  const FT_Bitmap& bm = f->glyph->bitmap;
  int32_t top = 0;
  if (rendered) {
    top = Ceil26(f->size->metrics.ascender - f->glyph->metrics.horiBearingY);
    const int32_t needed = int32_t(bm.rows) + std::max(top, 0);
    if (cellWidth < int32_t(bm.width) || needed > cellHeight) {
      cellWidth = std::max(cellWidth, int32_t(bm.width));
      cellHeight = std::max(cellHeight, needed);
      Layout();
    }
  }
  if (!tail) return nullptr;

  // The cell filled longest ago becomes the newest.
  FontCacheSlot* slot = tail;
  if (slot != head) {
    tail = slot->previous;
    tail->next = nullptr;
    slot->previous = nullptr;
    slot->next = head;
    head->previous = slot;
    head = slot;
  }
  if (slot->glyph) {
    // Quads of this frame may still sample the cell: they are drawn before it changes.
    if (slot->lastUsed == frame) VertexBuilder_Flush();
    slot->glyph->x = slot->glyph->y = -1;
  }
  slot->glyph = glyph;
  glyph->x = int16_t(slot->x);
  glyph->y = int16_t(slot->y);

  const int32_t left = slot->x - padX, rectTop = slot->y - padY;
  const int32_t rw = cellWidth + 2 * padX, rh = cellHeight + 2 * padX;
  if (left < 0 || rectTop < 0 || left + rw > width || rectTop + rh > height) {
    KZ_DEBUG_PRINTF(
        "ERROR: Font cache too small for font glyph - cache size is %dx%d, glyph bounds are %d,%d to %d,%d\n", width,
        height, left, rectTop, left + rw, rectTop + rh);
    glyph->x = glyph->y = -1;
    return slot;
  }
  auto* texels = reinterpret_cast<uint32_t*>(texture->cpuCopy);
  const size_t stride = size_t(texture->width);
  for (int32_t y = 0; y < rh; ++y) std::fill_n(texels + size_t(rectTop + y) * stride + size_t(left), rw, 0x00FFFFFFu);
  if (rendered) {
    glyph->w = int16_t(bm.width);
    glyph->shift = int16_t(Ceil26(f->glyph->advance.x));
    glyph->offset = int16_t(Ceil26(f->glyph->metrics.horiBearingX));
    if (top < 0) {
      glyph->yOffset = int16_t(top);
      top = 0;
    }
    glyph->h = int16_t(top + int32_t(bm.rows));
    const int32_t rows = std::min(int32_t(bm.rows), cellHeight - top);
    std::vector<uint8_t> alpha(bm.width);
    for (int32_t r = 0; r < rows; ++r) {
      const uint8_t* src = bm.pitch >= 0 ? bm.buffer + size_t(r) * size_t(bm.pitch)
                                         : bm.buffer + size_t(int32_t(bm.rows) - 1 - r) * size_t(-bm.pitch);
      RowAlpha(bm, src, bm.width, alpha.data());
      uint32_t* dst = texels + size_t(slot->y + top + r) * stride + size_t(slot->x);
      for (uint32_t i = 0; i < bm.width; ++i) dst[i] = 0x00FFFFFFu | uint32_t(alpha[i]) << 24;
    }
  }
  Graphics_UploadRegion(texture, left, rectTop, rw, rh);
  return slot;
}
