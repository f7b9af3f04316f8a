// Writer of the SHDR chunk: the slot count, one offset per slot (0 for an absent shader), then per
// shader its entry: name, type, six text offsets for other targets (0), the vertex and pixel blob
// offsets, the attribute count and names. The blobs follow the entries, each 4-byte aligned. An
// entry with only an error text points one offset at that text (in STRG).
#include "tools/datawin/ChunkWriters.h"
#include "tools/datawin/SdfShaders.h"
#include "tools/datawin/ShaderGlsl.h"

namespace kztools {

bool Chunk_HasSHDR(const CGame& game) { return !Game_AllShaders(game).empty(); }

void Chunk_WriteSHDR(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const std::vector<SShader> shaders = Game_AllShaders(ctx.game);
  out.U32(static_cast<uint32_t>(shaders.size()));
  std::vector<LabelId> entries(shaders.size(), 0);
  for (size_t i = 0; i < shaders.size(); ++i) {
    if (shaders[i].absent) {
      out.U32(0);
      continue;
    }
    entries[i] = out.NewLabel();
    out.OffsetTo(entries[i]);
  }
  struct Blobs {
    std::vector<uint8_t> vertex, pixel;
    LabelId vertexLabel = 0, pixelLabel = 0;
  };
  std::vector<Blobs> blobs(shaders.size());
  for (size_t i = 0; i < shaders.size(); ++i) {
    const SShader& s = shaders[i];
    if (s.absent) continue;
    out.BindHere(entries[i]);
    ctx.Name(s.name);
    out.U32(s.type & 0x7FFFFFFFu);
    for (int k = 0; k < 6; ++k) out.U32(0);
    Blobs& b = blobs[i];
    if (!s.vertex.empty() || !s.fragment.empty()) {
      if (s.vertex.empty() || s.fragment.empty())
        throw CToolError("shader " + s.name + ": give both a vertex and a fragment source");
      std::string error;
      if (!Glsl_BuildBlob(s.vertex, true, b.vertex, error))
        throw CToolError("shader " + s.name + ": vertex source: " + error);
      if (!Glsl_BuildBlob(s.fragment, false, b.pixel, error))
        throw CToolError("shader " + s.name + ": fragment source: " + error);
      b.vertexLabel = out.NewLabel();
      b.pixelLabel = out.NewLabel();
      out.OffsetTo(b.vertexLabel);
      out.OffsetTo(b.pixelLabel);
    } else if (!s.vertexError.empty() && s.fragmentError.empty()) {
      ctx.Name(s.vertexError);
      out.U32(0);
    } else if (s.vertexError.empty() && !s.fragmentError.empty()) {
      out.U32(0);
      ctx.Name(s.fragmentError);
    } else if (!s.vertexError.empty()) {
      throw CToolError("shader " + s.name + ": an entry carries one error text, not two");
    } else {
      out.U32(0);
      out.U32(0);
    }
    out.U32(static_cast<uint32_t>(s.attributes.size()));
    for (const std::string& a : s.attributes) ctx.Name(a);
  }
  for (const Blobs& b : blobs) {
    if (b.vertex.empty()) continue;
    out.Align(4);
    out.BindHere(b.vertexLabel);
    out.Raw(b.vertex.data(), b.vertex.size());
    out.Align(4);
    out.BindHere(b.pixelLabel);
    out.Raw(b.pixel.data(), b.pixel.size());
  }
}

}  // namespace kztools
