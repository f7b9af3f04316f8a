// Writers of SPRT (sprite records), TPAG (texture page entries), TXTR (textures with their
// embedded image files) and EMBI (named embedded images).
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
    LabelId nine = 0;
    const bool hasNine = s.version >= 3 && s.nineSlice.has_value();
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
      out.U32(s.skeleton ? 2 : 0);  // skeleton or bitmap sprite
      out.F32(s.speed);
      out.U32(s.speedType);
      if (s.version >= 2) out.U32(0);  // no sequence
      if (s.version >= 3) {
        if (hasNine) {
          nine = out.NewLabel();
          out.OffsetTo(nine);
        } else {
          out.U32(0);
        }
      }
      out.U32(n);
    }
    if (s.skeleton) {
      WriteSkeletonBody(ctx, s);
      continue;
    }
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

}  // namespace kztools
