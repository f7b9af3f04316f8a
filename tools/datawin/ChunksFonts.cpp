// Writer of the FONT chunk: the slot count, one offset per slot (0 for an absent font), then each
// font record in the layout of the header's format version, each followed by its glyph records
// (18 bytes and the kerning pairs, 4-byte aligned).
#include "tools/datawin/ChunkWriters.h"

namespace kztools {

bool Chunk_HasFONT(const CGame& game) { return !game.fonts.empty(); }

void Chunk_WriteFONT(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const auto& fonts = ctx.game.fonts;
  // One flag decides two differences: whether the size is a float or an integer, and whether four
  // extra words follow the scales.
  const bool newLayout = ctx.version >= 17;
  out.U32(static_cast<uint32_t>(fonts.size()));
  std::vector<LabelId> records(fonts.size(), 0);
  for (size_t i = 0; i < fonts.size(); ++i) {
    if (fonts[i].absent) {
      out.U32(0);
      continue;
    }
    // An absent font keeps label 0, which is never bound because the second loop skips the same
    // slots.
    records[i] = out.NewLabel();
    out.OffsetTo(records[i]);
  }
  for (size_t i = 0; i < fonts.size(); ++i) {
    const SFont& f = fonts[i];
    if (f.absent) continue;
    // Must run before pageEntry indexes pageEntryLabels below. A negative entry passes, since it
    // means no page and is written as 0.
    if (f.pageEntry >= 0 && static_cast<size_t>(f.pageEntry) >= ctx.game.pageEntries.size())
      throw CToolError("font " + f.name + ": page entry " + std::to_string(f.pageEntry) + " does not exist");
    out.Align(4);
    out.BindHere(records[i]);
    ctx.Name(f.name);
    ctx.Name(f.fontName);
    // The older layout drops the fraction: 12.5 is stored as 12.
    if (newLayout) out.F32(f.size);
    else out.I32(static_cast<int32_t>(f.size));
    out.U32(f.bold ? 1 : 0);
    out.U32(f.italic ? 1 : 0);
    // Stored one higher so that 0 can stand for a negative setting: -1 becomes 0 and 0 becomes 1.
    const uint32_t aa = f.antialias >= 0 ? static_cast<uint32_t>(f.antialias + 1) : 0;
    // Three values share this word. With first 32, charset 1 and antialias 1 it is 0x02010020.
    out.U32((f.first & 0xFFFF) | (f.charset & 0xFF) << 16 | (aa & 0xFF) << 24);
    out.U32(f.last);
    if (f.pageEntry >= 0) out.OffsetTo(ctx.pageEntryLabels[static_cast<size_t>(f.pageEntry)]);
    else out.U32(0);
    out.F32(f.xScale);
    out.F32(f.yScale);
    if (newLayout) {
      out.I32(f.ascenderOffset);
      out.I32(f.ascender);
      out.I32(f.sdfSpread);
      out.I32(f.lineHeight);
    }
    out.U32(static_cast<uint32_t>(f.glyphs.size()));
    std::vector<LabelId> glyphs;
    for (size_t g = 0; g < f.glyphs.size(); ++g) {
      glyphs.push_back(out.NewLabel());
      out.OffsetTo(glyphs.back());
    }
    for (size_t g = 0; g < f.glyphs.size(); ++g) {
      const SFontGlyph& r = f.glyphs[g];
      // A glyph takes 18 bytes plus 4 per kerning pair, so the next one needs two bytes of
      // padding. Binding after the alignment makes the offset skip them.
      out.Align(4);
      out.BindHere(glyphs[g]);
      out.U16(r.code);
      for (int16_t v : {r.x, r.y, r.w, r.h, r.shift, r.offset, r.yOffset}) out.I16(v);
      out.I16(static_cast<int16_t>(r.kerning.size()));
      for (const auto& k : r.kerning) {
        out.I16(k.first);
        out.I16(k.second);
      }
    }
  }
}

}  // namespace kztools
