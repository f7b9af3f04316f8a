// Writer of the ACRV chunk (animation curves): u32 1 (not read by the runner), the entry count,
// one offset per entry (0 for an absent curve), then the curve records: name, u32 0 (not read),
// channel count, and per channel its name, type, iterations, point count and 24-byte points.
#include "tools/datawin/ChunkWriters.h"

namespace kztools {

bool Chunk_HasACRV(const CGame& game) { return !game.animCurves.empty(); }

namespace {
void NameOrNone(CChunkContext& ctx, const std::string& text) {
  if (text.empty()) ctx.out.U32(0);
  else ctx.Name(text);
}
}  // namespace

void Chunk_WriteACRV(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const auto& curves = ctx.game.animCurves;
  out.U32(1);
  out.U32(static_cast<uint32_t>(curves.size()));
  std::vector<LabelId> labels(curves.size(), 0);
  for (size_t i = 0; i < curves.size(); ++i) {
    if (curves[i].absent) {
      out.U32(0);
      continue;
    }
    labels[i] = out.NewLabel();
    out.OffsetTo(labels[i]);
  }
  for (size_t i = 0; i < curves.size(); ++i) {
    const SAnimCurve& c = curves[i];
    if (c.absent) continue;
    out.BindHere(labels[i]);
    NameOrNone(ctx, c.name);
    out.U32(0);
    out.U32(static_cast<uint32_t>(c.channels.size()));
    for (const SCurveChannel& ch : c.channels) {
      NameOrNone(ctx, ch.name);
      out.I32(ch.type);
      out.I32(ch.iterations);
      out.U32(static_cast<uint32_t>(ch.points.size()));
      for (const SCurvePoint& p : ch.points) {
        out.F32(p.x);
        out.F32(p.value);
        out.F32(p.inX);
        out.F32(p.inY);
        out.F32(p.outX);
        out.F32(p.outY);
      }
    }
  }
}

}  // namespace kztools
