// Writers of CODE (instructions and code entries, with the reference chains linked through the
// operands), VARI, FUNC and STRG.
#include <algorithm>
#include <set>

#include "tools/datawin/ChunkWriters.h"

namespace kztools {

namespace {

size_t UsePos(CChunkContext& ctx, const std::pair<int32_t, uint32_t>& use) {
  return ctx.out.PositionOf(ctx.CodeBlobLabel(use.first)) + use.second;
}

// Links every use of a name to the next through its operand word, as the loader walks them:
// variable operands keep their top bits and carry the distance between instruction words in the
// low 28 bits (29 before format 15); function operands are the whole distance.
void LinkChains(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const bool newFormat = ctx.NewFormat();
  for (const SRefChain& chain : ctx.varChains) {
    for (size_t k = 0; k < chain.uses.size(); ++k) {
      size_t at = UsePos(ctx, chain.uses[k]);
      int64_t delta = k + 1 < chain.uses.size() ? static_cast<int64_t>(UsePos(ctx, chain.uses[k + 1])) - static_cast<int64_t>(at) : 0;
      uint32_t operand = out.ReadU32(at + 4);
      const uint32_t keep = newFormat ? 0xF0000000u : 0xE0000000u;
      const int64_t limit = newFormat ? (1 << 27) : (1 << 28);
      if (delta >= limit) throw CToolError("variable " + chain.name + ": uses too far apart to link");
      if (!newFormat && (operand & 0x10000000u))
        throw CToolError("variable " + chain.name + ": the write flag (!) needs format 15 or above");
      out.PatchU32(at + 4, (operand & keep) | (static_cast<uint32_t>(delta) & ~keep));
    }
  }
  for (const SRefChain& chain : ctx.funcChains) {
    for (size_t k = 0; k < chain.uses.size(); ++k) {
      size_t at = UsePos(ctx, chain.uses[k]);
      int64_t delta = k + 1 < chain.uses.size() ? static_cast<int64_t>(UsePos(ctx, chain.uses[k + 1])) - static_cast<int64_t>(at) : 0;
      out.PatchU32(at + 4, static_cast<uint32_t>(static_cast<int32_t>(delta)));
    }
  }
}

}  // namespace

void Chunk_WriteCODE(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const auto& code = ctx.game.code;
  auto labels = Chunk_WriteOffsetList(ctx, code.size());
  if (ctx.NewFormat()) {
    // Instructions first, then the entries that point back at them.
    for (size_t i = 0; i < code.size(); ++i) {
      if (code[i].sharesWith >= 0) continue;
      out.Align(4);
      out.BindHere(ctx.CodeBlobLabel(static_cast<int32_t>(i)));
      out.Raw(code[i].bytes.data(), code[i].bytes.size());
    }
    for (size_t i = 0; i < code.size(); ++i) {
      const SCodeEntry& c = code[i];
      const SCodeEntry& owner = c.sharesWith >= 0 ? code[c.sharesWith] : c;
      int32_t blobIndex = c.sharesWith >= 0 ? c.sharesWith : static_cast<int32_t>(i);
      out.Align(4);
      out.BindHere(labels[i]);
      ctx.Name(c.name);
      out.U32(static_cast<uint32_t>(owner.bytes.size()));
      out.U16(c.locals);
      out.U16(static_cast<uint16_t>((c.args & 0x1FFF) | (c.flags << 13)));
      int64_t rel = static_cast<int64_t>(out.PositionOf(ctx.CodeBlobLabel(blobIndex))) - static_cast<int64_t>(out.Size());
      out.I32(static_cast<int32_t>(rel));
      out.U32(c.entryOffset);
    }
  } else {
    // Older layout: name, length, then the instructions in place.
    for (size_t i = 0; i < code.size(); ++i) {
      const SCodeEntry& c = code[i];
      out.Align(4);
      out.BindHere(labels[i]);
      ctx.Name(c.name);
      out.U32(static_cast<uint32_t>(c.bytes.size()));
      out.BindHere(ctx.CodeBlobLabel(static_cast<int32_t>(i)));
      out.Raw(c.bytes.data(), c.bytes.size());
    }
  }
  LinkChains(ctx);
}

void Chunk_WriteVARI(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  if (ctx.NewFormat()) {
    std::set<std::string> globals, instances;
    uint32_t maxLocals = 0;
    for (const SRefChain& c : ctx.varChains) {
      if (c.cls == EVarClass::Global) globals.insert(c.name);
      if (c.cls == EVarClass::Instance) instances.insert(c.name);
    }
    for (const SCodeEntry& c : ctx.game.code) maxLocals = std::max<uint32_t>(maxLocals, c.locals);
    out.U32(static_cast<uint32_t>(globals.size()));
    out.U32(static_cast<uint32_t>(instances.size()));
    out.U32(maxLocals);
  }
  std::map<int32_t, int32_t> ordinal;
  for (const SRefChain& c : ctx.varChains) {
    ctx.Name(c.name);
    if (ctx.NewFormat()) {
      // The two words the loader skips: the scope class and the name's number within it.
      out.I32(static_cast<int32_t>(c.cls));
      out.I32(ordinal[static_cast<int32_t>(c.cls)]++);
    }
    out.U32(static_cast<uint32_t>(c.uses.size()));
    out.OffsetTo(ctx.CodeBlobLabel(c.uses[0].first), c.uses[0].second);
  }
}

void Chunk_WriteFUNC(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  if (ctx.NewFormat()) out.U32(static_cast<uint32_t>(ctx.funcChains.size()));
  for (const SRefChain& c : ctx.funcChains) {
    ctx.Name(c.name);
    out.U32(static_cast<uint32_t>(c.uses.size()));
    // The current layout names the first operand word, the older one its instruction word.
    out.OffsetTo(ctx.CodeBlobLabel(c.uses[0].first), c.uses[0].second + (ctx.NewFormat() ? 4 : 0));
  }
}

void Chunk_WriteSTRG(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const std::vector<std::string> strings = ctx.Strings();  // every string interned so far
  out.U32(static_cast<uint32_t>(strings.size()));
  for (const std::string& s : strings) out.OffsetTo(ctx.StringRecordLabel(s));
  for (const std::string& s : strings) {
    out.Align(4);
    out.BindHere(ctx.StringRecordLabel(s));
    out.U32(static_cast<uint32_t>(s.size()));
    out.Raw(s.data(), s.size());
    out.U8(0);
  }
  ctx.FreezeStrings();
}

}  // namespace kztools

namespace kztools {

bool Chunk_HasLINE(const CGame& game) { return game.lineTables; }

// LINE: the code entry count, one offset per entry (0: no table), then each table as a word count
// and the words (pairs of instruction byte offset and source position: code points from the start
// of the entry's source text to the start of the instruction's line). An entry that starts
// inside another one's code shares that code's table.
void Chunk_WriteLINE(CChunkContext& ctx) {
  CByteBuffer& out = ctx.out;
  const auto& code = ctx.game.code;
  auto tableOf = [&](size_t i) -> const std::vector<uint32_t>& {
    return code[i].sharesWith >= 0 ? code[static_cast<size_t>(code[i].sharesWith)].lines : code[i].lines;
  };
  out.U32(static_cast<uint32_t>(code.size()));
  std::vector<LabelId> labels(code.size());
  for (size_t i = 0; i < code.size(); ++i) {
    if (tableOf(i).empty()) {
      out.U32(0);
      continue;
    }
    labels[i] = out.NewLabel();
    out.OffsetTo(labels[i]);
  }
  for (size_t i = 0; i < code.size(); ++i) {
    const std::vector<uint32_t>& lines = tableOf(i);
    if (lines.empty()) continue;
    out.BindHere(labels[i]);
    out.U32(static_cast<uint32_t>(lines.size()));
    for (uint32_t w : lines) out.U32(w);
  }
}

}  // namespace kztools
