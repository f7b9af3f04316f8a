// Writer of the SEQN chunk (sequences): u32 1 (not read by the runner), the sequence count, one
// offset per sequence (0 for an absent one), then the sequence records back to back. Each record
// holds its header, the message keyframes, the track records (each followed by its sub-tracks and
// then its keyframe block, which starts on a multiple of 4 from the file start), the event entries
// and the moment keyframes. Texts are offsets into STRG (0 for none).
#include <cstring>

#include "tools/datawin/ChunkWriters.h"

namespace kztools {

bool Chunk_HasSEQN(const CGame& game) { return !game.sequences.empty(); }

namespace {

// Stores 0 for an empty text, which keeps "no text" distinct from an offset into the string chunk.
void TextOrNone(CChunkContext& ctx, const std::string& text) {
  if (text.empty()) ctx.out.U32(0);
  else ctx.Name(text);
}

// Says what follows a track's sub-tracks: nothing, a keyframe count with the keyframes, or the
// same with an interpolation word in front.
enum class EBlock { None, Plain, Interpolated };

// The block kind and the key layout of a model.
EBlock BlockOf(const std::string& model) {
  // Names are compared without the "VX" prefix that Track adds on output. A model in neither list
  // gets None, so its header and sub-tracks are written but its keyframes are not.
  if (model == "RealTrack" || model == "ColourTrack" || model == "AudioEffectTrack") return EBlock::Interpolated;
  static const char* const plain[] = {"GraphicTrack", "InstanceTrack", "ParticleTrack", "SequenceTrack",
                                      "SpriteFramesTrack", "BoolTrack", "StringTrack", "AudioTrack", "TextTrack"};
  for (const char* m : plain)
    if (model == m) return EBlock::Plain;
  return EBlock::None;
}

// Has the layout of an ACRV record without the leading name. It serves both the curves a track
// owns and those held inside a single key.
void EmbeddedCurve(CChunkContext& ctx, const SAnimCurve& c) {
  CByteBuffer& out = ctx.out;
  out.U32(0);
  out.I32(static_cast<int32_t>(c.channels.size()));
  for (const SCurveChannel& ch : c.channels) {
    TextOrNone(ctx, ch.name);
    out.I32(ch.type);
    out.I32(ch.iterations);
    out.I32(static_cast<int32_t>(ch.points.size()));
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

// Ends with the key count, so the caller must write exactly that many keys straight after it.
void KeyframeHeader(CByteBuffer& out, const SSeqKeyframe& k) {
  out.F32(k.position);
  out.F32(k.length);
  out.I32(k.stretch ? 1 : 0);
  out.I32(k.disabled ? 1 : 0);
  out.I32(static_cast<int32_t>(k.keys.size()));
}

// The model alone decides the key layout, and nothing in the data marks it. The final branch takes
// the remaining plain models, such as GraphicTrack and BoolTrack, which store one value. A model
// added to BlockOf needs its layout here too, or it falls into that branch.
void Key(CChunkContext& ctx, const std::string& model, const SSeqKey& key) {
  CByteBuffer& out = ctx.out;
  out.I32(key.channel);
  if (model == "StringTrack") {
    TextOrNone(ctx, key.text);
  } else if (model == "AudioTrack") {
    out.I32(key.value);
    out.I32(key.emitter);
    out.I32(key.mode);
  } else if (model == "TextTrack") {
    TextOrNone(ctx, key.text);
    out.I32(key.wrap);
    out.I32(key.alignment);
    out.I32(key.value);
  } else if (model == "RealTrack" || model == "AudioEffectTrack" || model == "ColourTrack") {
    // Both forms take four bytes, so the curve fields after them keep the same position.
    if (model == "ColourTrack") out.U32(key.colour);
    else out.F32(key.real);
    // The flag tells the reader whether a curve follows. The index is written in both cases.
    out.I32(key.embeddedCurve ? 1 : 0);
    out.I32(key.curveIndex);
    if (key.embeddedCurve) EmbeddedCurve(ctx, key.curve);
  } else {
    out.I32(key.value);
  }
}

// Writes a track depth first: header, tags, owned curves, all sub-tracks, and last its own
// keyframes. The three counts stand together ahead of the data they describe, so their order and
// that of the loops must stay in step.
void Track(CChunkContext& ctx, const SSeqTrack& t) {
  CByteBuffer& out = ctx.out;
  ctx.Name("VX" + t.model);
  TextOrNone(ctx, t.name);
  out.I32(t.subType);
  out.I32(t.traits);
  out.I32(t.inherit ? 1 : 0);
  out.I32(static_cast<int32_t>(t.tags.size()));
  out.I32(static_cast<int32_t>(t.ownedCurves.size()));
  out.I32(static_cast<int32_t>(t.subTracks.size()));
  for (const SSeqTag& tag : t.tags) {
    out.I32(tag.kind);
    // Only a tag of kind 0 has a second word; other kinds are a single word.
    if (tag.kind == 0) out.I32(tag.linkedTrack);
  }
  for (const SAnimCurve& c : t.ownedCurves) {
    ctx.Name("VXAnimCurve");
    EmbeddedCurve(ctx, c);
  }
  for (const SSeqTrack& sub : t.subTracks) Track(ctx, sub);
  const EBlock block = BlockOf(t.model);
  // Returns before the alignment, so a track without a keyframe block adds no padding.
  if (block == EBlock::None) return;
  out.Align(4);
  if (block == EBlock::Interpolated) out.I32(t.interpolation);
  out.U32(static_cast<uint32_t>(t.keyframes.size()));
  for (const SSeqKeyframe& k : t.keyframes) {
    KeyframeHeader(out, k);
    for (const SSeqKey& key : k.keys) Key(ctx, t.model, key);
  }
}

}  // namespace

void Chunk_WriteSEQN(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const auto& sequences = ctx.game.sequences;
  out.U32(1);
  out.U32(static_cast<uint32_t>(sequences.size()));
  // An absent sequence still takes up its slot, which keeps the index of every later one
  // unchanged.
  std::vector<LabelId> labels(sequences.size(), 0);
  for (size_t i = 0; i < sequences.size(); ++i) {
    if (sequences[i].absent) {
      out.U32(0);
      continue;
    }
    labels[i] = out.NewLabel();
    out.OffsetTo(labels[i]);
  }
  for (size_t i = 0; i < sequences.size(); ++i) {
    const SSequence& s = sequences[i];
    if (s.absent) continue;
    out.BindHere(labels[i]);
    Chunk_WriteSequenceRecord(ctx, s);
  }
}

// Writes one record at the current position and binds no label; Chunk_WriteSEQN binds it
// beforehand.
void Chunk_WriteSequenceRecord(CChunkContext& ctx, const SSequence& s) {
  CByteBuffer& out = ctx.out;
  TextOrNone(ctx, s.name);
  out.I32(s.loopMode);
  out.F32(s.speed);
  out.I32(s.speedType);
  out.F32(s.length);
  out.I32(s.xOrigin);
  out.I32(s.yOrigin);
  out.F32(s.volume);
  out.F32(s.width);
  out.F32(s.height);
  out.I32(static_cast<int32_t>(s.messageKeyframes.size()));
  // Message keys do not go through Key, as they belong to no track model. Each has its channel, a
  // count and that many texts.
  for (const SSeqKeyframe& k : s.messageKeyframes) {
    KeyframeHeader(out, k);
    for (const SSeqKey& key : k.keys) {
      out.I32(key.channel);
      out.I32(static_cast<int32_t>(key.messages.size()));
      for (const std::string& m : key.messages) TextOrNone(ctx, m);
    }
  }
  out.I32(static_cast<int32_t>(s.tracks.size()));
  for (const SSeqTrack& t : s.tracks) Track(ctx, t);
  out.I32(static_cast<int32_t>(s.events.size()));
  for (const SSeqEvent& e : s.events) {
    out.I32(e.kind);
    TextOrNone(ctx, e.function);
  }
  out.I32(static_cast<int32_t>(s.momentKeyframes.size()));
  for (const SSeqKeyframe& k : s.momentKeyframes) {
    KeyframeHeader(out, k);
    for (const SSeqKey& key : k.keys) {
      out.I32(key.channel);
      // The word before the name acts as a count of 0 or 1, so a key without an event ends right
      // there.
      if (key.eventName.empty()) {
        out.I32(0);
      } else {
        out.I32(1);
        ctx.Name(key.eventName);
      }
    }
  }
}

}  // namespace kztools
