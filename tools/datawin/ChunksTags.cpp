// Writers of the optional TAGS (asset tags) and LANG (language tables) chunks. Texts are STRG
// texts, named by their file offset, so a text used twice is stored once.
#include "tools/datawin/ChunkWriters.h"

namespace kztools {

bool Chunk_HasTAGS(const CGame& game) { return game.tags.present; }
bool Chunk_HasLANG(const CGame& game) { return game.languages.present; }

// version, n, n text offsets, m, m record offsets; records {key, k, k text offsets}.
void Chunk_WriteTAGS(CChunkContext& ctx) {
  const STags& t = ctx.game.tags;
  ctx.out.U32(t.version);
  ctx.out.U32(static_cast<uint32_t>(t.tags.size()));
  for (const std::string& tag : t.tags) ctx.Name(tag);
  auto labels = Chunk_WriteOffsetList(ctx, t.assets.size());
  for (size_t i = 0; i < t.assets.size(); ++i) {
    const STagAsset& a = t.assets[i];
    ctx.out.BindHere(labels[i]);
    ctx.out.I32(a.key);
    ctx.out.I32(static_cast<int32_t>(a.tags.size()));
    for (const std::string& tag : a.tags) ctx.Name(tag);
  }
}

// u32 (unused), L, E, E entry-name offsets, then per language: name, region, E text offsets.
void Chunk_WriteLANG(CChunkContext& ctx) {
  const SLanguages& l = ctx.game.languages;
  ctx.out.U32(1);
  ctx.out.I32(static_cast<int32_t>(l.languages.size()));
  ctx.out.I32(static_cast<int32_t>(l.entries.size()));
  for (const std::string& e : l.entries) ctx.Name(e);
  for (const SLanguage& lang : l.languages) {
    ctx.Name(lang.name);
    ctx.Name(lang.region);
    for (size_t e = 0; e < l.entries.size(); ++e) ctx.Name(e < lang.texts.size() ? lang.texts[e] : std::string());
  }
}

}  // namespace kztools
