// Container layout, validation of the description, the reference-chain plan, the debug-information
// file and options.ini.
#include "tools/datawin/DataWinWriter.h"

#include <algorithm>
#include <map>

#include "tools/datawin/ChunkWriters.h"

namespace kztools {

// A new text is appended, so its index is its place in the list and stays valid as the pool grows.
// A repeated text returns the index it got first.
uint32_t CStringPool::Intern(const std::string& text) {
  auto it = m_index.find(text);
  if (it != m_index.end()) return it->second;
  uint32_t idx = static_cast<uint32_t>(m_list.size());
  m_list.push_back(text);
  m_index.emplace(text, idx);
  return idx;
}

std::optional<uint32_t> CStringPool::Find(const std::string& text) const {
  auto it = m_index.find(text);
  if (it == m_index.end()) return std::nullopt;
  return it->second;
}

// Labels for the strings, code entries and page entries are reserved up front, so a chunk can
// point at a record whichever of the two is written first. The string pool is the context's own
// copy; LayOut takes it back through Pool() after the gathering pass.
CChunkContext::CChunkContext(const CGame& g, CByteBuffer& o, const CStringPool& strings, bool gathering)
    : game(g), out(o), version(g.header.formatVersion), m_strings(strings), m_gathering(gathering) {
  for (size_t i = 0; i < m_strings.All().size(); ++i) m_stringLabels.push_back(out.NewLabel());
  for (size_t i = 0; i < game.code.size(); ++i) m_codeLabels.push_back(out.NewLabel());
  for (size_t i = 0; i < game.pageEntries.size(); ++i) pageEntryLabels.push_back(out.NewLabel());
}

// Maps a text to the label of its string record, adding the text to the pool if it is new.
LabelId CChunkContext::StringRecordLabel(const std::string& text) {
  auto idx = m_strings.Find(text);
  if (!idx) {
    // Once the pool is frozen, a new text would get a label with no record behind it. The
    // gathering pass lets this through, because finding such late texts is its purpose.
    if (m_frozen && !m_gathering) throw CToolError("internal: string \"" + text + "\" was added after STRG was written");
    idx = m_strings.Intern(text);
    // m_stringLabels runs parallel to the pool, so a new text needs its label at the same moment.
    m_stringLabels.push_back(out.NewLabel());
  }
  return m_stringLabels[*idx];
}

// The stored offset lies four bytes past the start of the string record, not at the record itself.
void CChunkContext::Name(const std::string& text) { out.OffsetTo(StringRecordLabel(text), 4); }

LabelId CChunkContext::CodeBlobLabel(int32_t code) {
  if (code < 0 || static_cast<size_t>(code) >= m_codeLabels.size()) throw CToolError("internal: bad code index");
  return m_codeLabels[code];
}

uint32_t DataWin_LastInstanceId(const CGame& game) {
  // A value given in the header wins, even if some room holds a higher id.
  if (game.header.lastInstanceId) return *game.header.lastInstanceId;
  // The floor applies when no instance has a higher id: no instances give 99999, while ids 100003
  // and 100010 give 100010.
  int64_t last = 99999;
  for (const SRoom& r : game.rooms)
    for (const SInstance& inst : r.instances) last = std::max<int64_t>(last, inst.id);
  return static_cast<uint32_t>(last);
}

namespace {

// Rejects references that would make the loader read a record that does not exist.
void Validate(const CGame& g) {
  // Code references use -1 for "none"; other negative values fail.
  auto codeOk = [&](int32_t c) { return c == -1 || (c >= 0 && static_cast<size_t>(c) < g.code.size()); };
  // The same rule for the other tables: -1, or 0 to n - 1.
  auto idx = [](int32_t v, size_t n) { return v == -1 || (v >= 0 && static_cast<size_t>(v) < n); };
  if (g.header.formatVersion < 1 || g.header.formatVersion > 255)
    throw CToolError("format version " + std::to_string(g.header.formatVersion) + " is out of range 1..255");
  for (size_t i = 0; i < g.code.size(); ++i) {
    const SCodeEntry& c = g.code[i];
    // Sharing goes one level deep: the owner must not share in turn. This also rules out an entry
    // that names itself.
    if (c.sharesWith >= 0) {
      if (static_cast<size_t>(c.sharesWith) >= g.code.size() || g.code[c.sharesWith].sharesWith >= 0)
        throw CToolError("code " + c.name + " shares the code of an entry that has none of its own");
      if (!c.bytes.empty()) throw CToolError("code " + c.name + " both shares code and has its own");
      if (g.header.formatVersion < 15) throw CToolError("code " + c.name + ": shared code needs format 15 or above");
    }
    // The rest of the checks on an entry run for sharing entries too. Those have no bytes, so any
    // variable or function use listed on them fails below; uses belong on the owner.
    if (c.bytes.size() % 4 != 0) throw CToolError("code " + c.name + " is not a whole number of words");
    if (c.flags > 7 || c.args > 0x1FFF) throw CToolError("code " + c.name + ": argument count or flags out of range");
    // A use covers eight bytes from its position, so in 16 bytes of code the last valid position
    // is 8.
    for (const SVarUse& u : c.varUses)
      if (u.pos + 8 > c.bytes.size()) throw CToolError("code " + c.name + ": variable use outside the code");
    for (const SFuncUse& u : c.funcUses)
      if (u.pos + 8 > c.bytes.size()) throw CToolError("code " + c.name + ": function use outside the code");
  }
  for (const SScript& s : g.scripts)
    if (!codeOk(s.code)) throw CToolError("script " + s.name + " names a code entry that does not exist");
  // codeOk accepts -1, but a list member must name a real entry, hence the extra test for
  // negatives.
  for (int32_t c : g.globalScripts)
    if (c < 0 || !codeOk(c)) throw CToolError("a global script names a code entry that does not exist");
  for (int32_t c : g.gameEndScripts)
    if (c < 0 || !codeOk(c)) throw CToolError("a game-end script names a code entry that does not exist");
  for (const SObject& o : g.objects) {
    if (!idx(o.sprite, g.sprites.size())) throw CToolError("object " + o.name + ": sprite index out of range");
    if (!idx(o.mask, g.sprites.size())) throw CToolError("object " + o.name + ": mask index out of range");
    if (!idx(o.parent, g.objects.size())) throw CToolError("object " + o.name + ": parent index out of range");
    for (const SEvent& e : o.events) {
      if (e.type < 0 || e.type > 14) throw CToolError("object " + o.name + ": event type out of range 0..14");
      if (!codeOk(e.code)) throw CToolError("object " + o.name + ": event code index out of range");
    }
  }
  // Parent chains must end.
  for (size_t i = 0; i < g.objects.size(); ++i) {
    // Coming back to object i reveals a loop through i. The step limit catches a chain that runs
    // into a loop without i: with parents 0 to 1, 1 to 2 and 2 to 1, a walk from 0 never meets 0
    // again and stops once steps exceeds 3. The walk indexes objects by parent, so it relies on
    // the range check in the loop above.
    int32_t p = g.objects[i].parent;
    for (size_t steps = 0; p >= 0; ++steps) {
      if (steps > g.objects.size() || static_cast<size_t>(p) == i)
        throw CToolError("object " + g.objects[i].name + " is its own ancestor");
      p = g.objects[p].parent;
    }
  }
  for (const SRoom& r : g.rooms) {
    if (!codeOk(r.code)) throw CToolError("room " + r.name + ": creation code index out of range");
    if (r.views.size() > 8) throw CToolError("room " + r.name + " has more than 8 views");
    for (const SInstance& inst : r.instances) {
      if (!idx(inst.object, g.objects.size())) throw CToolError("room " + r.name + ": instance object out of range");
      if (!codeOk(inst.code) || !codeOk(inst.preCreateCode))
        throw CToolError("room " + r.name + ": instance code index out of range");
    }
  }
  // Unlike the optional references, a room order entry may not be -1.
  for (int32_t r : g.header.roomOrder)
    if (r < 0 || static_cast<size_t>(r) >= g.rooms.size()) throw CToolError("room order names a room that does not exist");
  for (const STimeline& t : g.timelines)
    for (const SMoment& m : t.moments)
      if (!codeOk(m.code)) throw CToolError("timeline " + t.name + ": moment code index out of range");
  for (const SPageEntry& p : g.pageEntries)
    if (p.texture >= g.textures.size()) throw CToolError("a texture page entry names a texture that does not exist");
  for (const SSprite& s : g.sprites) {
    // A frame of -1 is allowed and is written as offset 0. Other values index pageEntryLabels
    // unchecked in the sprite writer, so they must be caught here.
    for (int32_t f : s.frames)
      if (f < -1 || (f >= 0 && static_cast<size_t>(f) >= g.pageEntries.size()))
        throw CToolError("sprite " + s.name + ": frame names a page entry that does not exist");
    if (s.version > 3) throw CToolError("sprite " + s.name + ": record versions run from 0 to 3");
  }
}

// Groups every variable and function use into the chains of VARI and FUNC, in file order.
void PlanChains(CChunkContext& ctx) {
  // The maps hold positions in the chain vectors rather than pointers, which would dangle when a
  // vector grows. Chains end up in order of first use.
  std::map<std::pair<std::string, int32_t>, size_t> varIdx;
  std::map<std::string, size_t> funcIdx;
  for (size_t ci = 0; ci < ctx.game.code.size(); ++ci) {
    const SCodeEntry& c = ctx.game.code[ci];
    std::vector<SVarUse> vu = c.varUses;
    // Sorted on a copy, as the game is const. Together with the outer loop this orders the uses in
    // a chain by code index, then by position.
    std::sort(vu.begin(), vu.end(), [](const SVarUse& a, const SVarUse& b) { return a.pos < b.pos; });
    for (const SVarUse& u : vu) {
      // The class is part of the key, so one name used in two classes gets two chains.
      auto key = std::make_pair(u.name, static_cast<int32_t>(u.cls));
      auto it = varIdx.find(key);
      if (it == varIdx.end()) {
        it = varIdx.emplace(key, ctx.varChains.size()).first;
        ctx.varChains.push_back({u.name, u.cls, {}});
      }
      ctx.varChains[it->second].uses.push_back({static_cast<int32_t>(ci), u.pos});
    }
    std::vector<SFuncUse> fu = c.funcUses;
    std::sort(fu.begin(), fu.end(), [](const SFuncUse& a, const SFuncUse& b) { return a.pos < b.pos; });
    for (const SFuncUse& u : fu) {
      auto it = funcIdx.find(u.name);
      if (it == funcIdx.end()) {
        it = funcIdx.emplace(u.name, ctx.funcChains.size()).first;
        // Functions are grouped by name alone; the class is there to fill the shared chain type
        // and plays no part in the grouping.
        ctx.funcChains.push_back({u.name, EVarClass::Instance, {}});
      }
      ctx.funcChains[it->second].uses.push_back({static_cast<int32_t>(ci), u.pos});
    }
  }
}

// One layout pass. With `gathering` set it only collects every string the chunks name (the result
// bytes are not usable); the real pass then starts from that pool.
void LayOut(const CGame& game, const SWriteOptions& options, CStringPool& pool, bool gathering,
            std::vector<uint8_t>& result) {
  const auto& registry = DataWin_ChunkRegistry();
  std::vector<std::string> order;
  if (options.order.empty()) {
    for (const auto& r : registry) order.push_back(r.tag);
  } else {
    order = options.order;
  }
  // Checked before anything is filtered out, so an explicit order is judged in full, including
  // chunks that are then skipped.
  if (std::string err = DataWin_CheckOrder(order); !err.empty()) throw CToolError(err);
  std::vector<std::string> written;
  for (const std::string& tag : order) {
    auto reg = std::find_if(registry.begin(), registry.end(), [&](const auto& r) { return tag == r.tag; });
    // An optional chunk with nothing to store is dropped even when the caller's order lists it.
    if (reg != registry.end() && reg->present && !reg->present(game)) continue;
    if (!options.omit.count(tag) && !(tag == "OPTN" && !game.options.present)) written.push_back(tag);
  }

  CByteBuffer out;
  CChunkContext ctx(game, out, pool, gathering);
  // Must run before the chunk writers, which receive the chains through the context.
  PlanChains(ctx);

  out.Tag("FORM");
  // Placeholder for the FORM size, patched at position 4 once all chunks are out.
  out.U32(0);
  std::vector<bool> injected(options.inject.size(), false);
  auto writeRaw = [&](const SInjectedChunk& c) {
    out.Tag(c.tag);
    out.U32(static_cast<uint32_t>(c.body.size()));
    out.Raw(c.body.data(), c.body.size());
  };
  for (const std::string& tag : written) {
    // Injected chunks go ahead of their target and, for the same target, in the order given. The
    // injected flag keeps them from being written again at the end.
    for (size_t i = 0; i < options.inject.size(); ++i)
      if (!injected[i] && options.inject[i].before == tag) {
        writeRaw(options.inject[i]);
        injected[i] = true;
      }
    auto reg = std::find_if(registry.begin(), registry.end(), [&](const auto& r) { return tag == r.tag; });
    if (reg == registry.end()) throw CToolError("no writer for chunk " + tag);
    out.Tag(tag);
    size_t sizePos = out.Size();
    out.U32(0);
    reg->write(ctx);
    // Padding comes before the size patch, so it counts as part of the chunk.
    out.Align(4);
    // The size leaves out its own word: with sizePos 12 and 116 bytes written, it is 116 - 12 - 4
    // = 100.
    out.PatchU32(sizePos, static_cast<uint32_t>(out.Size() - sizePos - 4));
  }
  // Chunks whose target was not written, or that name none, go last. This must precede the FORM
  // size patch so that they are counted.
  for (size_t i = 0; i < options.inject.size(); ++i)
    if (!injected[i]) writeRaw(options.inject[i]);
  out.PatchU32(4, static_cast<uint32_t>(out.Size() - 8));
  // Stops before Resolve, since a text first named after STRG was written has no record in this
  // pass. The grown pool is the one result.
  if (gathering) {
    pool = ctx.Pool();
    return;
  }
  out.Resolve();
  result = std::move(out.Bytes());
}

void BuildInto(const CGame& game, const SWriteOptions& options, std::vector<uint8_t>& result) {
  // Must come first: the writers use many of these indices without checking them again.
  Validate(game);
  // Starting from the game's own pool keeps the indices of its texts, as new ones are appended
  // after them.
  CStringPool pool = game.strings;
  std::vector<uint8_t> scratch;
  // Both passes must name the same texts. The first adds them all to the pool, so the second can
  // write STRG before the chunks that refer to it.
  LayOut(game, options, pool, true, scratch);
  LayOut(game, options, pool, false, result);
}

}  // namespace

// Turns CToolError into a false return and a message; other exceptions pass through. The output is
// assigned in the last step of the real pass, so after a failure it still holds what it held
// before.
bool DataWin_Build(const CGame& game, const SWriteOptions& options, std::vector<uint8_t>& out, std::string& error) {
  try {
    BuildInto(game, options, out);
    return true;
  } catch (const CToolError& e) {
    error = e.what();
    return false;
  }
}

// Same build, but CToolError reaches the caller.
std::vector<uint8_t> DataWin_BuildOrThrow(const CGame& game, const SWriteOptions& options) {
  std::vector<uint8_t> out;
  BuildInto(game, options, out);
  return out;
}

std::vector<uint8_t> DataWin_BuildDebugFile(const CGame& game) {
  // DBGI maps code index i to text entry i (to its owner's for an entry inside another's code); the
  // texts follow the three chunks.
  CByteBuffer out;
  out.Tag("FORM");
  out.U32(0);
  const size_t n = game.code.size();
  // Runs parallel to game.code, so label i belongs to code entry i.
  std::vector<LabelId> texts;
  out.Tag("DBGI");
  size_t sizePos = out.Size();
  out.U32(0);
  out.U32(static_cast<uint32_t>(n));
  // An entry that starts inside another one's code shares that code's text.
  for (size_t i = 0; i < n; ++i)
    out.U32(static_cast<uint32_t>(game.code[i].sharesWith >= 0 ? game.code[i].sharesWith : static_cast<int32_t>(i)));
  out.U32(static_cast<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) {
    if (game.code[i].source.empty()) {
      // Keeps the list in step with the code indices for an entry without source; the loop below
      // skips this entry, so the 0 is not bound.
      texts.push_back(0);
      out.U32(0);
    } else {
      texts.push_back(out.NewLabel());
      out.OffsetTo(texts.back());
    }
  }
  // The texts are written before the DBGI size is patched, so they lie inside that chunk's body. A
  // zero byte ends each one.
  for (size_t i = 0; i < n; ++i) {
    if (game.code[i].source.empty()) continue;
    out.BindHere(texts[i]);
    out.Raw(game.code[i].source.data(), game.code[i].source.size());
    out.U8(0);
  }
  out.Align(4);
  out.PatchU32(sizePos, static_cast<uint32_t>(out.Size() - sizePos - 4));
  // SCPT and INST each get a body of one zero word, which is why their size is 4.
  out.Tag("SCPT");
  out.U32(4);
  out.U32(0);
  out.Tag("INST");
  out.U32(4);
  out.U32(0);
  out.PatchU32(4, static_cast<uint32_t>(out.Size() - 8));
  out.Resolve();
  return std::move(out.Bytes());
}

// Returns a name and contents for each texture that has page file bytes; the other textures are
// skipped.
std::vector<SPageFile> DataWin_BuildPageFiles(const CGame& game) {
  std::vector<SPageFile> files;
  for (size_t i = 0; i < game.textures.size(); ++i) {
    const STexture& t = game.textures[i];
    if (t.pageFile.empty()) continue;
    const STextureGroup* group = nullptr;
    // If several groups list the texture, the first one names the file.
    for (const STextureGroup& g : game.textureGroups)
      if (!group && std::find(g.textures.begin(), g.textures.end(), int32_t(i)) != g.textures.end()) group = &g;
    std::string name;
    if (group) {
      // The number is the texture's own group field, not its index. Group "ui", field 2, extension
      // ".bin" and directory "pages" give "pages/ui_2.bin". A missing extension adds nothing, and
      // a missing or empty directory leaves the bare name.
      const std::string base = group->name + "_" + std::to_string(t.group) + group->extension.value_or("");
      name = (group->directory && !group->directory->empty()) ? *group->directory + "/" + base : base;
    } else {
      // A texture in no group is named by its index, which keeps these names distinct.
      name = "texture_" + std::to_string(i) + ".kztex";
    }
    files.push_back({name, t.pageFile});
  }
  return files;
}

std::string DataWin_BuildOptionsIni(const CGame& game) {
  std::string text;
  // Sections and keys come out in the order of their containers, with a blank line after each
  // section. Values are written as they are, with no quoting, so a line break in one would start a
  // new line in the file.
  for (const auto& [section, keys] : game.optionsIni) {
    text += "[" + section + "]\n";
    for (const auto& [k, v] : keys) text += k + "=" + v + "\n";
    text += "\n";
  }
  return text;
}

}  // namespace kztools
