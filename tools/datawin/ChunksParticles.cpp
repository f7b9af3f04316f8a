// Writers of the PSEM chunk (particle emitters, each with the type it emits) and the PSYS chunk
// (particle systems as lists of PSEM indices). Both: u32 1 (not read by the runner), the record
// count, one offset per record (0 for an absent one), then the records.
#include "tools/datawin/ChunkWriters.h"

namespace kztools {

bool Chunk_HasParticles(const CGame& game) { return !game.particleEmitters.empty() || !game.particleSystems.empty(); }

namespace {

void ParticleNameOrNone(CChunkContext& ctx, const std::string& text)
{
  if (text.empty()) ctx.out.U32(0);
  else ctx.Name(text);
}

template <class T> std::vector<LabelId> RecordList(CByteBuffer& out, const std::vector<T>& records)
{
  out.U32(1);
  out.U32(static_cast<uint32_t>(records.size()));
  std::vector<LabelId> labels(records.size(), 0);
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].absent) {
      out.U32(0);
      continue;
    }
    labels[i] = out.NewLabel();
    out.OffsetTo(labels[i]);
  }
  return labels;
}

}  // namespace

// The 236-byte record: emitter fields, then the type's (offsets as the runner reads them).
void Chunk_WritePSEM(CChunkContext& ctx)
{
  CByteBuffer& out = ctx.out;
  const auto& list = ctx.game.particleEmitters;
  const std::vector<LabelId> labels = RecordList(out, list);
  for (size_t i = 0; i < list.size(); ++i) {
    const SParticleEmitter& e = list[i];
    if (e.absent) continue;
    out.BindHere(labels[i]);
    ParticleNameOrNone(ctx, e.name);            // 0x00
    out.U32(e.enabled ? 1 : 0);          // 0x04
    out.I32(e.mode);                     // 0x08
    out.F32(e.number);                   // 0x0C
    out.U32(e.relative ? 1 : 0);         // 0x10
    out.F32(e.delayMin);                 // 0x14
    out.F32(e.delayMax);
    out.I32(e.delayUnit);                // 0x1C
    out.F32(e.intervalMin);              // 0x20
    out.F32(e.intervalMax);
    out.I32(e.intervalUnit);             // 0x28
    out.I32(e.distribution);             // 0x2C
    out.I32(e.regionShape);              // 0x30
    out.F32(e.regionX);                  // 0x34
    out.F32(e.regionY);
    out.F32(e.regionWidth);              // 0x3C
    out.F32(e.regionHeight);
    out.U32(0);                          // 0x44, not read
    out.I32(e.sprite);                   // 0x48
    out.I32(e.shape);                    // 0x4C
    out.F32(e.frame);                    // 0x50
    out.U32(e.animate ? 1 : 0);          // 0x54
    out.U32(e.stretch ? 1 : 0);
    out.U32(e.randomFrame ? 1 : 0);      // 0x5C
    for (uint32_t c : e.colours) out.U32(c);  // 0x60 .. 0x68
    out.U32(e.additive ? 1 : 0);         // 0x6C
    out.F32(e.lifeMin);                  // 0x70
    out.F32(e.lifeMax);
    out.F32(e.xScale);                   // 0x78
    out.F32(e.yScale);
    for (float v : e.size) out.F32(v);   // 0x80 .. 0x9C
    for (float v : e.speed) out.F32(v);  // 0xA0 .. 0xAC
    out.F32(e.gravity[0]);               // 0xB0
    out.F32(e.gravity[1]);
    for (float v : e.direction) out.F32(v);  // 0xB8 .. 0xC4
    for (float v : e.angle) out.F32(v);      // 0xC8 .. 0xD4
    out.U32(e.angleRelative ? 1 : 0);    // 0xD8
    out.I32(e.deathType);                // 0xDC
    out.I32(e.deathNumber);
    out.I32(e.stepType);                 // 0xE4
    out.I32(e.stepNumber);
  }
}

void Chunk_WritePSYS(CChunkContext& ctx)
{
  CByteBuffer& out = ctx.out;
  const auto& list = ctx.game.particleSystems;
  const std::vector<LabelId> labels = RecordList(out, list);
  for (size_t i = 0; i < list.size(); ++i) {
    const SParticleSystem& s = list[i];
    if (s.absent) continue;
    out.BindHere(labels[i]);
    ParticleNameOrNone(ctx, s.name);
    out.I32(s.xOrigin);
    out.I32(s.yOrigin);
    out.I32(s.drawOrder);
    out.U32(s.globalSpace ? 1 : 0);
    out.I32(static_cast<int32_t>(s.emitters.size()));
    for (int32_t e : s.emitters) out.I32(e);
  }
}

}  // namespace kztools
