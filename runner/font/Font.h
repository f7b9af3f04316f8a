// runner/font: fonts (ROzovAV), their glyph records, kerning and metrics, the glyph cache of fonts
// rasterised at run time, the built-in default font, SDF rendering with its effects, and the drawing
// of one line of glyphs. The font table is Font_Main.h; text layout (splitting, alignment, measuring)
// is runner/graphics/Graphics_Text.h.
//
// Fonts come from four sources, all of this one class:
//   - a FONT record of the data file: the glyph records and the page entry lie in the data file and
//     are used in place (the font only keeps its own sorted pointer array);
//   - a sprite (font_add_sprite): glyph j draws frame w of the sprite;
//   - a TrueType/OpenType file (font_add): glyphs are rasterised through FreeType on demand into the
//     fixed-size cells of a glyph cache texture, reused oldest-filled first;
//   - the built-in default font, made once from data the runner carries.
//
// Invariants:
// - glyphs[] is sorted by code (unsigned 16-bit); lookups are binary searches;
// - a glyph with x == -1 and y == -1 of a file font is not in the cache; any other position of such a
//   glyph is the origin of the cache cell holding it, and cacheSlots[i] is that cell;
// - cells are laid out again only by FontGlyphCache::Layout, which forgets every cached glyph;
// - before a cell that the current frame has drawn from is overwritten the vertex batch is flushed.
//
// Main thread only (loading, script calls, drawing).
#pragma once
#include <cstdint>
#include <vector>

// A value as an int32_t, saturated to its range (NaN gives 0): records, scales and spacings come from
// outside and must not overflow the integer metrics.
inline int32_t Font_SaturateInt(double v) {
  if (!(v == v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return int32_t(v);
}

struct TexturePageEntry;
struct GPUTexture;
struct FT_FaceRec_;
class KZObjectBase;
struct RValue;
class ROzovAV;

#pragma pack(push, 1)
// One kerning pair of a glyph: when the glyph follows `preceding`, the pen moves by `amount` first.
struct CFontKerning {
  int16_t preceding;
  int16_t amount;
};
// A glyph record (18 bytes, then pairCount kerning pairs sorted by their preceding code). The same
// layout in the data file, in the built-in font and in the records the runner builds. Packed: data
// file records may lie at any alignment.
struct CFontGlyph {
  uint16_t code;
  int16_t x, y;     // the glyph box on the texture; (-1, -1): a file font's glyph not in the cache
  int16_t w, h;     // box size (sprite fonts: w is the frame index)
  int16_t shift;    // horizontal advance in font pixels
  int16_t offset;   // horizontal offset of the box from the pen
  int16_t yOffset;  // vertical offset of the box (negative for a glyph rising above the ascender)
  int16_t pairCount;
  const CFontKerning* Pairs() const { return reinterpret_cast<const CFontKerning*>(this + 1); }
};
#pragma pack(pop)
static_assert(sizeof(CFontGlyph) == 18, "glyph records are 18 bytes in the data file");
static_assert(sizeof(CFontKerning) == 4, "kerning pairs are 4 bytes in the data file");

// Effects of an SDF font (font_enable_effects). Colours are 0xBBGGRR words.
struct FontEffectParams {
  bool enabled = false;
  float thickness = 0;
  uint32_t coreColour = 0xFFFFFFFF;
  float coreAlpha = 1.0f;
  bool glowEnable = false;
  float glowStart = 0;
  float glowEnd = 32.0f;
  uint32_t glowColour = 0xFFFFFFFF;
  float glowAlpha = 1.0f;
  bool outlineEnable = false;
  float outlineDistance = 1.0f;
  uint32_t outlineColour = 0xFFFFFFFF;
  float outlineAlpha = 1.0f;
  bool dropShadowEnable = false;
  float dropShadowSoftness = 0;
  float dropShadowOffsetX = 0, dropShadowOffsetY = 0;
  uint32_t dropShadowColour = 0xFF000000;
  float dropShadowAlpha = 1.0f;
};

// One cell of a glyph cache.
struct FontCacheSlot {
  FontCacheSlot* next = nullptr;      // towards the tail (filled earlier)
  FontCacheSlot* previous = nullptr;  // towards the head (filled later)
  CFontGlyph* glyph = nullptr;        // the glyph occupying the cell, or null
  int32_t x = 0, y = 0;               // the cell's glyph origin in the cache texture
  int64_t lastUsed = -1;              // graphics frame number of the last draw from the cell
};

// The cache texture of a file font, cut into cells of one size. The first glyph lays the cells out;
// a glyph larger than the cells enlarges them (and drops every cached glyph); cells are reused
// oldest-filled first whatever their use.
class FontGlyphCache {
 public:
  FontCacheSlot* head = nullptr;  // filled last
  FontCacheSlot* tail = nullptr;  // filled longest ago
  GPUTexture* texture = nullptr;  // its CPU image is written directly
  FT_FaceRec_* face = nullptr;
  int32_t textureIndex = -1;
  int32_t slotCount = 0;
  int32_t cellWidth = -1, cellHeight = -1;
  int32_t width = 0, height = 0;
  int32_t padX = 2, padY = 2;
  bool sdf = false;
  int32_t spread = 8;
  ROzovAV* owner = nullptr;  // whose per-glyph slot table follows the cells

  FontGlyphCache() = default;
  FontGlyphCache(const FontGlyphCache&) = delete;
  FontGlyphCache& operator=(const FontGlyphCache&) = delete;
  ~FontGlyphCache() { FreeSlots(); }

  // Flushes the batch, forgets every cached glyph and makes the cells for the current cell size.
  void Layout();
  // Rasterises the glyph into the cell filled longest ago (which becomes the head) and returns that
  // cell; null only when there is no cell at all (nothing could be rendered before the first layout).
  FontCacheSlot* AddGlyph(CFontGlyph* glyph, int64_t frame, bool antialias);
  void FreeSlots();

 private:
  FontCacheSlot* m_slots = nullptr;
};

class ROzovAV {
 public:
  char* name = nullptr;                    // owned family name (sprite fonts: the sprite's name)
  TexturePageEntry* pageEntry = nullptr;   // in the data file, or the built-in font's own entry
  std::vector<CFontGlyph*> glyphs;         // sorted by code
  uint8_t* fontFile = nullptr;             // owned font file of a file font (FreeType reads it)
  FontGlyphCache cache;                    // file fonts only
  std::vector<FontCacheSlot*> cacheSlots;  // file fonts: one entry per glyph, parallel to glyphs
  float size = 12.0f;
  int32_t ascenderOffset = 0;
  int32_t ascender = 0;
  int32_t sdfSpread = 8;
  FontEffectParams effects;
  int32_t charset = 0;
  int32_t antialias = 0;
  int32_t first = 32, last = 128;
  int32_t spriteIndex = -1;
  int32_t textureWidth = 0, textureHeight = 0;
  int32_t lineHeight = 0;
  int32_t textureIndex = -1;
  int32_t glyphCount = 0;
  float xScale = 1.0f, yScale = 1.0f;
  bool bold = false, italic = false;
  bool valid = false;
  bool sdf = false;

  // The empty font (filled by LoadFromChunk).
  ROzovAV();
  // A sprite font: the characters of the UTF-8 string map, one per frame.
  ROzovAV(int32_t sprite, const char* stringMap, bool proportional, int32_t separation);
  // A file font (the file is looked up in the save area, the bundle and the system's fonts).
  ROzovAV(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last);
  virtual ~ROzovAV();
  ROzovAV(const ROzovAV&) = delete;
  ROzovAV& operator=(const ROzovAV&) = delete;

  // Frees everything the font owns and sets the defaults (valid on).
  void Clear();
  // Fills the font from a FONT record at `offset` of the data image (the format version decides
  // the layout). False (the font invalid) when the record, its glyph list or a glyph does not fit
  // the data file; the message names the offset.
  bool LoadFromChunk(uint32_t offset, int32_t formatVersion);
  // The built-in font's constructor body (Font_Builtin.cpp).
  void InitBuiltin();
  // Opens the font file, builds the glyph records and the glyph cache.
  void InitFreeType(const char* fileName);
  // The same from a file already read: takes over `bytes` (a memory-manager block); the name is for
  // messages. Clears `valid` when FreeType refuses the file.
  void InitFromMemory(uint8_t* bytes, int32_t size, const char* fileName);

  // Binary search; a missing code falls back to U+25AF (none when that is missing too). With
  // `cache`, a file font's glyph is made resident and its cell stamped with the frame number.
  CFontGlyph* GetGlyph(uint32_t code, bool cache);
  // The glyph's pair for the preceding code, or null.
  static const CFontKerning* FindKerning(uint32_t preceding, const CFontGlyph* glyph);
  int32_t GetAdvance(uint32_t code);
  int32_t LineHeight() const { return Font_SaturateInt(double(lineHeight) * double(yScale)); }
  // Width of one line of code points (ending in 0): advances times the x scale, truncated after each
  // step, plus spacing between characters (also truncated after each step); no kerning.
  int32_t TextWidth(const uint32_t* text, float spacing);
  // The page entry's script value when the font has one, else its texture index.
  int64_t GetTexture() const;
  bool IsFreeTypeFont() const { return !cacheSlots.empty(); }
  void FreeTexture();
  bool IsSprite() const { return spriteIndex >= 0; }

  // ---- SDF and effects (Font_SDF.cpp) ----
  void SetSDF(bool on);
  void SetSDFSpread(int32_t spread);
  // Reads the effect keys a struct holds (absent keys keep their values).
  void SetEffects(KZObjectBase* params);
  // A new plain struct with the eighteen effect keys.
  void GetEffects(RValue* out) const;

  // ---- drawing one line (Font_Draw.cpp); text is code points ending in 0 ----
  void Draw(float x, float y, const uint32_t* text, uint32_t colour, float alpha);
  void DrawColour(float x, float y, const uint32_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                  float alpha);
  void DrawSpaced(float x, float y, const uint32_t* text, uint32_t colour, float alpha, float spacing, float wordGap,
                  const FontEffectParams* effects, bool baseline);
  void DrawTransformed(float x, float y, const uint32_t* text, float xs, float ys, float angle, uint32_t colour,
                       float alpha);
  void DrawTransformedColour(float x, float y, const uint32_t* text, float xs, float ys, float angle, uint32_t c1,
                             uint32_t c2, uint32_t c3, uint32_t c4, float alpha);

 private:
  void BuildSpriteFont(int32_t sprite, const char* stringMap, bool proportional, int32_t separation);
  // The index of a code in glyphs, or -1.
  int32_t FindIndex(uint32_t code) const;
  int32_t SearchIndex(uint32_t code) const;
  // Fills the direct lookup of codes below 128 once the glyph pointers are sorted.
  void IndexGlyphs();
  std::vector<uint8_t> m_records;  // glyph records (and pairs) the font built itself
  int32_t m_ascii[128];            // index in glyphs of each code below 128, or -1
};

// Number of code points before the terminating 0.
int32_t Text_CodePointCount(const uint32_t* text);
// Float width of the first `count` code points (stopping at a 0): advances times the x scale, plus
// spacing after each counted code point that a non-zero code point follows.
float Font_SpanWidth(ROzovAV* font, const uint32_t* text, int32_t count, float spacing);

// ---- SDF shaders (Font_SDF.cpp) ----

// After the data file is loaded: the three SDF shaders by name and their uniform handles.
void Font_InitShaders();
// True when the font draws SDF without a user shader and the effects (given, else its own) are
// enabled with a drop shadow.
bool Font_ShadowPassNeeded(const ROzovAV* font, const FontEffectParams* effects);
void Font_BeginSDF(ROzovAV* font, bool shadowPass, const FontEffectParams* effects);
void Font_EndSDF();
// The SDF kind active now (-1 none, 0 plain, 1 effects, 2 blur): for tests.
int32_t Font_ActiveSDFKind();

// ---- settings ----

// `font_texture_page_size`: the starting side of a glyph cache texture (1024 at start).
void Font_SetTexturePageSize(int32_t size);
int32_t Font_GetTexturePageSize();
// `font_add_enable_aa` (true at start).
void Font_SetAddAntialias(bool on);
bool Font_GetAddAntialias();
// The FreeType library's current SDF spread (the bsdf module's property), mirrored.
int32_t Font_GetLibrarySpread();

// Inside the font module: frees the built-in font (runner shutdown).
void Font_ReleaseBuiltin();
// Closes a file font's FreeType face (before its file bytes go).
void Font_ReleaseFace(ROzovAV* font);
// Starts the FreeType library again (closing the old one once no face uses it) and reads its spread;
// with `keepClosed` the library is only closed.
void Font_RestartLibrary(bool keepClosed);
// Sets the library's SDF spread when it differs; false when FreeType refuses it (2 to 32 only).
bool Font_SetLibrarySpread(int32_t spread);

// ---- font files outside the game ----

// Whether the system's fonts hold a file of that name (compared without case), or of that name with
// ".ttf" appended. Names with a folder separator are refused.
bool FontFile_ExistsInSystemFolder(const char* name);
// The whole file in a new memory-manager block (its size in *outSize), or null.
uint8_t* FontFile_LoadFromSystemFolder(const char* name, int32_t* outSize);
