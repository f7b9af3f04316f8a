// Writers of the audio chunks:
//   SOND: u32 count, count offsets (0 for an empty slot), then 40-byte entries: name, kind, 0, file
//         name (streamed sounds, else 0), 0, f32 gain, 0, i32 group, i32 index of its data among
//         the AUDO entries of its group, f32 length in seconds (-1 when not stored);
//   AGRP: u32 count, count offsets of entries holding the offset of the group's name;
//   AUDO: u32 count, count offsets (from the start of the file) of entries: u32 byte length, then
//         the bytes, each entry 4-byte aligned. Only the sounds of group 0 with data have entries;
//         the sounds of other groups keep their data in group files.
// Beside the data file (DataWin_BuildAudioFiles): "audiogroup%d.dat" for each group past 0 (8
// bytes "FORM" and the size after them, then the tag "AUDO", the body's size and an AUDO body
// whose offsets count from the group file's first byte), and each streamed sound's data under its
// file name. Streamed sounds (kind 100) never have AUDO entries.
#include "tools/datawin/ChunkWriters.h"

namespace kztools {

bool Chunk_HasSOND(const CGame& game) { return !game.sounds.empty(); }
bool Chunk_HasAGRP(const CGame& game) { return !game.sounds.empty() || !game.audioGroups.empty(); }
bool Chunk_HasAUDO(const CGame& game) { return !game.sounds.empty(); }

namespace {

// The index of each sound's data within its group: the sounds of one group that carry data, in
// slot order. Sounds without data (streamed ones) get -1.
std::vector<int32_t> DataIndices(const CGame& game) {
  std::vector<int32_t> index(game.sounds.size(), -1);
  std::vector<int32_t> next;
  for (size_t i = 0; i < game.sounds.size(); ++i) {
    const SSound& s = game.sounds[i];
    if (s.absent || s.data.empty() || s.group < 0 || s.kind == 100) continue;
    if (size_t(s.group) >= next.size()) next.resize(size_t(s.group) + 1, 0);
    index[i] = next[size_t(s.group)]++;
  }
  return index;
}

}  // namespace

void Chunk_WriteSOND(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const auto& sounds = ctx.game.sounds;
  const std::vector<int32_t> dataIndex = DataIndices(ctx.game);
  out.U32(uint32_t(sounds.size()));
  std::vector<LabelId> labels(sounds.size(), 0);
  for (size_t i = 0; i < sounds.size(); ++i) {
    if (sounds[i].absent) {
      out.U32(0);
      continue;
    }
    labels[i] = out.NewLabel();
    out.OffsetTo(labels[i]);
  }
  for (size_t i = 0; i < sounds.size(); ++i) {
    const SSound& s = sounds[i];
    if (s.absent) continue;
    out.BindHere(labels[i]);
    ctx.Name(s.name);
    out.U32(s.kind);
    out.U32(0);
    if (s.file.empty()) out.U32(0);
    else ctx.Name(s.file);
    out.U32(0);
    out.F32(s.gain);
    out.U32(0);
    out.I32(s.group);
    out.I32(dataIndex[i]);
    out.F32(s.length);
  }
}

void Chunk_WriteAGRP(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  std::vector<std::string> groups = ctx.game.audioGroups;
  if (groups.empty()) groups.push_back("audiogroup_default");
  std::vector<LabelId> labels = Chunk_WriteOffsetList(ctx, groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    out.BindHere(labels[i]);
    ctx.Name(groups[i]);
  }
}

void Chunk_WriteAUDO(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  std::vector<const SSound*> entries;
  for (const SSound& s : ctx.game.sounds)
    if (!s.absent && !s.data.empty() && s.group == 0 && s.kind != 100) entries.push_back(&s);
  out.U32(uint32_t(entries.size()));
  std::vector<LabelId> labels;
  for (size_t i = 0; i < entries.size(); ++i) {
    labels.push_back(out.NewLabel());
    out.OffsetTo(labels.back());
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    out.Align(4);
    out.BindHere(labels[i]);
    out.U32(uint32_t(entries[i]->data.size()));
    out.Raw(entries[i]->data.data(), entries[i]->data.size());
  }
  out.Align(4);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> DataWin_BuildAudioFiles(const CGame& game) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (size_t g = 1; g < game.audioGroups.size(); ++g) {
    std::vector<const SSound*> entries;
    for (const SSound& s : game.sounds)
      if (!s.absent && !s.data.empty() && s.group == int32_t(g) && s.kind != 100) entries.push_back(&s);
    CByteBuffer out;
    out.Tag("FORM");
    out.U32(0);  // patched: the bytes after this word
    out.Tag("AUDO");
    out.U32(0);  // patched: the body's size
    const size_t body = out.Size();
    out.U32(uint32_t(entries.size()));
    const size_t offsets = out.Size();
    for (size_t i = 0; i < entries.size(); ++i) out.U32(0);
    for (size_t i = 0; i < entries.size(); ++i) {
      out.Align(4);
      out.PatchU32(offsets + 4 * i, uint32_t(out.Size()));
      out.U32(uint32_t(entries[i]->data.size()));
      out.Raw(entries[i]->data.data(), entries[i]->data.size());
    }
    out.Align(4);
    out.PatchU32(4, uint32_t(out.Size() - 8));
    out.PatchU32(12, uint32_t(out.Size() - body));
    files.emplace_back("audiogroup" + std::to_string(g) + ".dat", out.Bytes());
  }
  for (const SSound& s : game.sounds)
    if (!s.absent && s.kind == 100 && !s.file.empty() && !s.data.empty()) files.emplace_back(s.file, s.data);
  return files;
}

}  // namespace kztools
