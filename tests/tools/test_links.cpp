// The reference chains of VARI and FUNC, followed the way the loader follows them: every use of a
// name must receive that name's slot or index, and nothing else may change.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/DataWinReader.h"
#include "tools/datawin/Assembler.h"
#include "tools/datawin/DataWinWriter.h"

using namespace kztools;

namespace {

int32_t AddLinkCode(CGame& g, const std::string& name, const std::string& text) {
  SAsmOptions opt;
  opt.formatVersion = g.header.formatVersion;
  SAsmOutput out;
  std::string err;
  EXPECT_TRUE(Asm_Assemble(text, g.strings, opt, out, err)) << err;
  out.code.name = name;
  g.code.push_back(out.code);
  return static_cast<int32_t>(g.code.size() - 1);
}

uint32_t Word(const std::vector<uint8_t>& b, size_t pos) {
  uint32_t v;
  std::memcpy(&v, &b[pos], 4);
  return v;
}

// Three code entries that use the same names in different places and orders.
CGame LinkGame(int version) {
  CGame g;
  g.header.formatVersion = version;
  AddLinkCode(g, "c0",
          "push.v self.x\n"
          "call.i foo/0\n"
          "pop.v.v self.y\n"
          "push.v self.x\n"
          "call.i bar/2\n"
          "popz.v\n");
  AddLinkCode(g, "c1", "push.v global.x\ncall.i bar/1\npush.v self.y\n");
  AddLinkCode(g, "c2", std::string("call.i foo/0\npush.v self.x\n") + (version >= 15 ? "pushref.i foo\npush.v local.t\n" : ""));
  return g;
}

}  // namespace

class Links : public ::testing::TestWithParam<int> {};

TEST_P(Links, EveryUseReceivesItsNamesValue) {
  const int version = GetParam();
  CGame g = LinkGame(version);
  kzread::File f(DataWin_BuildOrThrow(g));
  auto code = kzread::ReadCode(f);
  // Resolve as the loader would, with distinct values per name.
  std::map<std::string, int32_t> funcs = {{"foo", 17}, {"bar", 1234}};
  std::map<std::string, int32_t> vars = {{"x", 100001}, {"y", 100002}, {"t", 5}};
  kzread::File funcsDone(kzread::ResolveFunctions(f, funcs));
  std::vector<uint8_t> done = kzread::ResolveVariables(funcsDone, vars);

  size_t checked = 0;
  for (size_t i = 0; i < g.code.size(); ++i) {
    const SCodeEntry& c = g.code[i];
    const uint32_t base = code[i].codePos;
    for (const SFuncUse& u : c.funcUses) {
      uint32_t instr = Word(c.bytes, u.pos);
      uint32_t expect = static_cast<uint32_t>(funcs.at(u.name));
      if ((instr & 0xFFFF) == 0xFFF5) expect |= 0x05000000u;  // a script reference constant
      EXPECT_EQ(Word(done, base + u.pos + 4), expect) << c.name << " " << u.name;
      ++checked;
    }
    for (const SVarUse& u : c.varUses) {
      uint32_t flags = Word(c.bytes, u.pos + 4) & 0xF8000000u;
      EXPECT_EQ(Word(done, base + u.pos + 4), flags | static_cast<uint32_t>(vars.at(u.name))) << c.name << " " << u.name;
      ++checked;
    }
    // Every other word is the assembled one.
    for (size_t w = 0; w < c.bytes.size(); w += 4) {
      bool operand = false;
      for (auto& u : c.funcUses) operand |= u.pos + 4 == w;
      for (auto& u : c.varUses) operand |= u.pos + 4 == w;
      if (!operand) {
        EXPECT_EQ(Word(done, base + w), Word(c.bytes, w)) << c.name << " word " << w;
      }
    }
  }
  EXPECT_GE(checked, 10u);
}

TEST_P(Links, EntriesCountUsesAndStartAtTheFirst) {
  const int version = GetParam();
  kzread::File f(DataWin_BuildOrThrow(LinkGame(version)));
  auto code = kzread::ReadCode(f);
  auto funcs = kzread::ReadFunc(f);
  ASSERT_EQ(funcs.size(), 2u);
  EXPECT_EQ(funcs[0].name, "foo");
  EXPECT_EQ(funcs[0].count, version >= 15 ? 3u : 2u);
  EXPECT_EQ(funcs[1].name, "bar");
  EXPECT_EQ(funcs[1].count, 2u);
  // The current layout names the operand word, the older one the instruction word.
  EXPECT_EQ(funcs[0].first, code[0].codePos + 8 + (version >= 15 ? 4 : 0));
  auto vari = kzread::ReadVari(f);
  std::map<std::pair<std::string, int32_t>, uint32_t> counts;
  for (auto& e : vari.entries) counts[{e.name, e.a}] = e.count;
  if (version >= 15) {
    // Entries are per name and scope class: x is used on self three times and once as a global.
    EXPECT_EQ((counts[{"x", -1}]), 3u);
    EXPECT_EQ((counts[{"x", -5}]), 1u);
    EXPECT_EQ((counts[{"y", -1}]), 2u);
    EXPECT_EQ((counts[{"t", -7}]), 1u);
    EXPECT_EQ(vari.globals, 1u);
    EXPECT_EQ(vari.instances, 2u);
    EXPECT_EQ(vari.maxLocals, 1u);
    EXPECT_EQ(vari.entries[0].first, code[0].codePos);
  } else {
    uint32_t total = 0;
    for (auto& e : vari.entries) total += e.count;
    EXPECT_EQ(total, 6u);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Links, ::testing::Values(14, 15, 17));

TEST(LinksLimits, WriteFlagIsRefusedWhereItWouldCorruptTheOlderChain) {
  CGame g;
  g.header.formatVersion = 14;
  AddLinkCode(g, "c", "pop.v.v self.x!\npush.v self.x");
  std::vector<uint8_t> out;
  std::string err;
  EXPECT_FALSE(DataWin_Build(g, {}, out, err));
  EXPECT_NE(err.find("write flag"), std::string::npos) << err;
}

TEST(LinksLimits, FileWithoutCodeHasEmptyReferenceChunks) {
  CGame g;
  kzread::File f(DataWin_BuildOrThrow(g));
  EXPECT_TRUE(kzread::ReadFunc(f).empty());
  EXPECT_EQ(f.Get("VARI").size, 12u);  // the head only: the loader then reads no variable
  EXPECT_TRUE(kzread::ReadCode(f).empty());
}
