#include <algorithm>
// Writers of SPRT (sprite records), TPAG (texture page entries), TXTR (textures with their
// embedded image files), EMBI (named embedded images), TGIN (texture groups) and FEDS (effect
// descriptions).
#include "tools/datawin/ChunkWriters.h"

#include "runner/animation/SkeletonScramble.h"

namespace kztools {

namespace {
// After the page-entry list: format, a word not used, the two text lengths, the page (format <= 1:
// width, height, 0) or page count (2 and 3), the scrambled texts, then per page width, height, 0.
void WriteSkeletonBody(CChunkContext& ctx, const SSprite& s) {
  CByteBuffer& out = ctx.out;
  for (int32_t f : s.frames) {
    if (f < 0) out.U32(0);
    else out.OffsetTo(ctx.pageEntryLabels[static_cast<size_t>(f)]);
  }
  out.U32(s.skeletonVersion);
  out.U32(0);
  out.U32(static_cast<uint32_t>(s.skeletonJson.size()));
  out.U32(static_cast<uint32_t>(s.skeletonAtlas.size()));
  auto pageSize = [&](size_t i) {
    const int32_t f = i < s.frames.size() ? s.frames[i] : -1;
    if (f < 0) return std::pair<int32_t, int32_t>(s.width, s.height);
    const SPageEntry& e = ctx.game.pageEntries[static_cast<size_t>(f)];
    return std::pair<int32_t, int32_t>(e.srcW, e.srcH);
  };
  if (s.skeletonVersion <= 1) {
    out.I32(pageSize(0).first);
    out.I32(pageSize(0).second);
    out.I32(0);
  } else {
    out.U32(static_cast<uint32_t>(s.frames.size()));
  }
  for (const std::string* text : {&s.skeletonJson, &s.skeletonAtlas}) {
    std::vector<uint8_t> bytes(text->begin(), text->end());
    Skeleton_Scramble(bytes.data(), bytes.size());
    out.Raw(bytes.data(), bytes.size());
  }
  if (s.skeletonVersion >= 2) {
    for (size_t i = 0; i < s.frames.size(); ++i) {
      out.I32(pageSize(i).first);
      out.I32(pageSize(i).second);
      out.I32(0);
    }
  }
  out.Align(4);
}
}  // namespace

// The whole sprite record: the common head, then the plain frame body, or the extended head (version,
// type 0, speed, speed type, the sequence and nine-slice offsets its version has) and the frame
// body, then the nine-slice data.
bool Chunk_HasBGND(const CGame& game) { return !game.tilesets.empty(); }

void Chunk_WriteBGND(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const auto& sets = ctx.game.tilesets;
  auto labels = Chunk_WriteOffsetList(ctx, sets.size());
  for (size_t i = 0; i < sets.size(); ++i) {
    const STileset& t = sets[i];
    out.BindHere(labels[i]);
    ctx.Name(t.name);
    out.U32(t.transparent);
    out.U32(t.smooth);
    out.U32(t.preload);
    if (t.pageEntry < 0 || static_cast<size_t>(t.pageEntry) >= ctx.pageEntryLabels.size())
      out.U32(0);
    else
      out.OffsetTo(ctx.pageEntryLabels[static_cast<size_t>(t.pageEntry)]);
    out.U32(t.version);
    if (t.version < 2) continue;
    for (int32_t v : {t.tileWidth, t.tileHeight, t.separatorX, t.separatorY, t.columns, t.frameCount, t.tileCount,
                      t.collisionSprite})
      out.I32(v);
    out.U32(static_cast<uint32_t>(static_cast<uint64_t>(t.frameLength)));
    out.U32(static_cast<uint32_t>(static_cast<uint64_t>(t.frameLength) >> 32));
    const size_t n = size_t(std::max(t.tileCount, 0)) * size_t(std::max(t.frameCount, 0));
    for (size_t k = 0; k < n; ++k)
      out.U32(k < t.frames.size() ? t.frames[k] : static_cast<uint32_t>(k / size_t(std::max(t.frameCount, 1))));
  }
}

void Chunk_WriteSPRT(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const auto& sprites = ctx.game.sprites;
  auto labels = Chunk_WriteOffsetList(ctx, sprites.size());
  for (size_t i = 0; i < sprites.size(); ++i) {
    const SSprite& s = sprites[i];
    out.BindHere(labels[i]);
    ctx.Name(s.name);
    out.I32(s.width);
    out.I32(s.height);
    out.I32(s.bboxLeft);
    out.I32(s.bboxRight);
    out.I32(s.bboxBottom);
    out.I32(s.bboxTop);
    out.U32(s.transparent);
    out.U32(s.smooth);
    out.U32(s.preload);
    out.U32(s.bboxMode);
    out.U32(s.collisionKind);
    out.I32(s.originX);
    out.I32(s.originY);
    const uint32_t n = static_cast<uint32_t>(s.frames.size());
    LabelId nine = 0, sequence = 0;
    const bool hasNine = s.version >= 3 && s.nineSlice.has_value() && !s.vectorType;
    const bool hasSequence = s.version >= 2 && s.sequence != nullptr && !s.skeleton && !s.vectorType;
    if (s.version == 0) {
      if (s.frames.empty() || s.zeroCountForm) {
        out.I32(0);
        out.U32(n);
      } else {
        out.I32(static_cast<int32_t>(n));
      }
    } else {
      out.I32(-1);
      out.U32(s.version);
      out.U32(s.skeleton ? 2 : s.vectorType ? static_cast<uint32_t>(s.vectorType) : 0);
      out.F32(s.speed);
      out.U32(s.speedType);
      if (hasSequence) {
        sequence = out.NewLabel();
        out.OffsetTo(sequence);
      } else if (s.version >= 2) {
        out.U32(0);  // no sequence
      }
      if (s.version >= 3) {
        if (hasNine) {
          nine = out.NewLabel();
          out.OffsetTo(nine);
        } else {
          out.U32(0);
        }
      }
      if (!s.vectorType) out.U32(n);
    }
    if (s.vectorType) {
      // The format version word, the entry list when the version has one, then the vector data.
      out.U32(s.vectorVersion);
      if (s.vectorVersion >= (s.vectorType == 1 ? 8u : 1u)) {
        out.U32(n);
        for (int32_t f : s.frames) {
          if (f < 0) out.U32(0);
          else out.OffsetTo(ctx.pageEntryLabels[static_cast<size_t>(f)]);
        }
      }
      out.Raw(s.vectorData.data(), s.vectorData.size());
      out.Align(4);
      continue;
    }
    if (s.skeleton) {
      WriteSkeletonBody(ctx, s);
      continue;
    }
    // The sequence record follows the frames: a version word, then the record as in SEQN.
    auto writeSequence = [&] {
      if (!hasSequence) return;
      out.Align(4);
      out.BindHere(sequence);
      out.U32(1);
      Chunk_WriteSequenceRecord(ctx, *s.sequence);
    };
    for (int32_t f : s.frames) {
      if (f < 0) out.U32(0);
      else out.OffsetTo(ctx.pageEntryLabels[static_cast<size_t>(f)]);
    }
    out.U32(static_cast<uint32_t>(s.masks.size()));
    for (const auto& m : s.masks) out.Raw(m.data(), m.size());
    out.Align(4);
    if (hasNine) {
      const SNineSlice& ns = *s.nineSlice;
      out.BindHere(nine);
      for (int32_t v : {ns.left, ns.top, ns.right, ns.bottom}) out.I32(v);
      out.U32(ns.enabled ? 1 : 0);
      for (int32_t m : ns.tileModes) out.I32(m);
    }
    writeSequence();
  }
}

void Chunk_WriteTPAG(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const auto& entries = ctx.game.pageEntries;
  out.U32(static_cast<uint32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) out.OffsetTo(ctx.pageEntryLabels[i]);
  for (size_t i = 0; i < entries.size(); ++i) {
    const SPageEntry& e = entries[i];
    out.Align(4);
    out.BindHere(ctx.pageEntryLabels[i]);
    for (int16_t v : {e.srcX, e.srcY, e.srcW, e.srcH, e.drawX, e.drawY, e.drawW, e.drawH, e.frameW, e.frameH})
      out.I16(v);
    out.U16(e.texture);
  }
}

void Chunk_WriteTXTR(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const auto& textures = ctx.game.textures;
  auto labels = Chunk_WriteOffsetList(ctx, textures.size());
  std::vector<LabelId> data;
  for (size_t i = 0; i < textures.size(); ++i) {
    const STexture& t = textures[i];
    out.BindHere(labels[i]);
    out.U32(t.flags);
    out.U32(t.count);
    out.U32(static_cast<uint32_t>(t.image.size()));
    out.U32(t.width);
    out.U32(t.height);
    out.U32(t.group);
    data.push_back(out.NewLabel());
    if (t.image.empty())
      out.U32(0);  // pixels come from a texture file
    else
      out.OffsetTo(data.back());
  }
  for (size_t i = 0; i < textures.size(); ++i) {
    if (textures[i].image.empty()) continue;
    out.Align(16);
    out.BindHere(data[i]);
    out.Raw(textures[i].image.data(), textures[i].image.size());
  }
}

bool Chunk_HasEMBI(const CGame& game) { return !game.embeddedImages.empty(); }

// Version 1, the count, then per image the offsets of its name and of its page entry.
void Chunk_WriteEMBI(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  out.U32(1);
  out.U32(static_cast<uint32_t>(ctx.game.embeddedImages.size()));
  for (const SEmbeddedImage& e : ctx.game.embeddedImages) {
    ctx.Name(e.name);
    out.OffsetTo(ctx.pageEntryLabels[static_cast<size_t>(e.entry)]);
  }
}

bool Chunk_HasTGIN(const CGame& game) { return !game.textureGroups.empty(); }

// Version 1, the count, the record offsets; each record: the offsets of its name, directory and
// extension texts (0 for none), its type, and the offsets of its texture, sprite, font and tileset
// lists (each a count and the ids).
void Chunk_WriteTGIN(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const auto& groups = ctx.game.textureGroups;
  out.U32(1);
  auto labels = Chunk_WriteOffsetList(ctx, groups.size());
  auto text = [&](const std::optional<std::string>& t) {
    if (t) ctx.Name(*t);
    else out.U32(0);
  };
  for (size_t i = 0; i < groups.size(); ++i) {
    const STextureGroup& g = groups[i];
    out.BindHere(labels[i]);
    ctx.Name(g.name);
    text(g.directory);
    text(g.extension);
    out.I32(g.type);
    LabelId lists[4];
    for (LabelId& l : lists) {
      l = out.NewLabel();
      out.OffsetTo(l);
    }
    const std::vector<int32_t>* values[4] = {&g.textures, &g.sprites, &g.fonts, &g.tilesets};
    for (int k = 0; k < 4; ++k) {
      out.BindHere(lists[k]);
      out.U32(static_cast<uint32_t>(values[k]->size()));
      for (int32_t v : *values[k]) out.I32(v);
    }
  }
}

bool Chunk_HasFEDS(const CGame& game) { return !game.effects.empty(); }

// A word the runner does not read, the count, the entry offsets; each entry: the offsets of the
// effect's name and of its description text.
void Chunk_WriteFEDS(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  out.U32(1);
  auto labels = Chunk_WriteOffsetList(ctx, ctx.game.effects.size());
  for (size_t i = 0; i < ctx.game.effects.size(); ++i) {
    out.BindHere(labels[i]);
    ctx.Name(ctx.game.effects[i].name);
    ctx.Name(ctx.game.effects[i].description);
  }
}

}  // namespace kztools
