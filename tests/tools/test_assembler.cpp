// Instruction encodings of the assembler, its errors, and the older opcode numbering checked
// against the loader's renumbering table.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/datawin/Assembler.h"

using namespace kztools;

namespace {

// Copies the bytes as they lie in memory, so the expected words hold on a little-endian host. A
// size that is no multiple of 4 loses its tail: 10 bytes give 2 words.
std::vector<uint32_t> Words(const std::vector<uint8_t>& b) {
  std::vector<uint32_t> w(b.size() / 4);
  std::memcpy(w.data(), b.data(), w.size() * 4);
  return w;
}

// Assembles text that must succeed. A failure is recorded without stopping the test, so the caller
// still gets `out` and has to check its size before indexing. With no pool given, literals go to a
// local one that ends with the call. Only two asset names resolve: obj_player to 3 and scr_move to
// 100002.
SAsmOutput Asm(const std::string& text, CStringPool* pool = nullptr, int version = 17) {
  CStringPool local;
  SAsmOptions opt;
  opt.formatVersion = version;
  opt.resolveAsset = [](const std::string& n) -> std::optional<int32_t> {
    if (n == "obj_player") return 3;
    if (n == "scr_move") return 100002;
    return std::nullopt;
  };
  SAsmOutput out;
  std::string err;
  EXPECT_TRUE(Asm_Assemble(text, pool ? *pool : local, opt, out, err)) << err;
  return out;
}

// Returns the message of an assembly that must fail. No resolveAsset is set here, so even
// obj_player, which Asm() knows, is an unknown asset.
std::string AsmError(const std::string& text, int version = 17) {
  CStringPool pool;
  SAsmOptions opt;
  opt.formatVersion = version;
  SAsmOutput out;
  std::string err;
  EXPECT_FALSE(Asm_Assemble(text, pool, opt, out, err)) << text;
  return err;
}

}  // namespace

// The word lists show the layout. In conv.i.v = 0x07520000 the top byte is the opcode, the low
// nibble of the next byte the first type (i = 2) and the high nibble the second (v = 5). Small
// operands share the low 16 bits: push.e -5 ends in FFFB. Wider ones follow as extra words, low
// word first, so push.l 0x100000000 is followed by 0, 1. In pop.e.v -2 3 the low byte is -2 (FE)
// and the byte above it 3.
TEST(Assembler, EncodesEachInstructionForm) {
  struct Case {
    const char* text;
    std::vector<uint32_t> words;
  } cases[] = {
      {"push.i 123", {0xC0020000, 123}},
      {"push.i -1", {0xC0020000, 0xFFFFFFFF}},
      {"push.i @obj_player", {0xC0020000, 3}},
      {"push.b true", {0xC0040000, 1}},
      {"push.e -5", {0xC00FFFFB}},
      {"push.l 0x100000000", {0xC0030000, 0, 1}},
      {"push.l -9223372036854775808", {0xC0030000, 0, 0x80000000}},
      {"pushi.e 7", {0x840F0007}},
      {"pushi.e -2", {0x840FFFFE}},
      {"pushv.v -1", {0x8005FFFF}},
      {"conv.i.v", {0x07520000}},
      {"add.i.v", {0x0C520000}},
      {"mul.v.v", {0x08550000}},
      {"shr.i.i 0x8000", {0x14228000}},
      {"neg.d", {0x11000000}},
      {"not.b", {0x12040000}},
      {"set.i.v lt", {0x15520100}},
      {"set.v.v ge", {0x15550500}},
      {"set.d.d 3", {0x15000300}},
      {"popz.v", {0x9E050000}},
      {"dup.v 0", {0x86050000}},
      {"dup.i 2", {0x86020002}},
      {"dup.i 1 1", {0x86020000 | 0x8000 | (1 << 11) | 1}},
      {"pop.e.v -2 3", {0x455F03FE}},
      {"popv.v.v -1", {0x0555FFFF}},
      {"ret.v", {0x9C050000}},
      {"ret.e", {0x9C0F0000}},
      {"exit.i", {0x9D020000}},
      {"call.v 2", {0x99050002}},
      {"call.i 100003/2", {0xD9020002, 100003}},
      {"chkindex", {0xFF0FFFFF}},
      {"isnullish.e", {0xFF0FFFF6}},
      {"breakpoint", {0xFF0F0000}},
      {"pushref.i 0x0E000005", {0xFF02FFF5, 0x0E000005}},
      {"break.e -12", {0xFF0FFFF4}},
      {"break.i -11 9", {0xFF02FFF5, 9}},
      {"popenv exit", {0xBBF00000}},
  };
  // Whole vectors are compared, so a missing or extra operand word fails as well as a wrong one.
  for (const Case& c : cases) EXPECT_EQ(Words(Asm(c.text).code.bytes), c.words) << c.text;

  // A double takes the 4-byte instruction plus 8 bytes. The size is asserted first because the
  // copy reads up to byte 12. 1.5 and -0.25 are exact in binary, so plain equality is enough.
  auto d = Asm("push.d 1.5").code.bytes;
  ASSERT_EQ(d.size(), 12u);
  double v;
  std::memcpy(&v, d.data() + 4, 8);
  EXPECT_EQ(v, 1.5);
  auto f = Asm("push.f -0.25").code.bytes;
  float fv;
  std::memcpy(&fv, f.data() + 4, 4);
  EXPECT_EQ(fv, -0.25f);
}

// The low half of the instruction word is the scope: self -1, other -2, global -5, local -7, or an
// object index such as 3. In the operand, bit 31 is set for a plain variable and clear for an
// array access (A0000000 against 20000000), and "!" adds 0x10000000. An instance id is stored less
// 100000 with bit 30 set in the operand, so 100005.hp has scope 5 and operand E0000000.
TEST(Assembler, VariableOperandsCarryScopeAndFlags) {
  struct Case {
    const char* text;
    uint32_t word, operand;
    EVarClass cls;
  } cases[] = {
      {"push.v self.x", 0xC005FFFF, 0xA0000000, EVarClass::Instance},
      {"push.v self.arr[]", 0xC005FFFF, 0x20000000, EVarClass::Instance},
      {"push.v global.score", 0xC005FFFB, 0xA0000000, EVarClass::Global},
      {"push.v local.i", 0xC005FFF9, 0xA0000000, EVarClass::Local},
      {"push.v stack.x", 0xC0050000, 0x80000000, EVarClass::Instance},
      {"push.v stack.x[]", 0xC0050000, 0x00000000, EVarClass::Instance},
      {"push.v obj_player.hp", 0xC0050003, 0xA0000000, EVarClass::Instance},
      {"push.v 100005.hp", 0xC0050005, 0xE0000000, EVarClass::Instance},
      {"push.v -8.x", 0xC005FFF8, 0xA0000000, EVarClass::Instance},
      {"pop.v.v self.x[]!", 0x4555FFFF, 0x30000000, EVarClass::Instance},
      {"pop.i.v other.y", 0x4552FFFE, 0xA0000000, EVarClass::Instance},
      {"pushloc.v i", 0xC105FFF9, 0xA0000000, EVarClass::Local},
      {"pushglb.v score", 0xC205FFFB, 0xA0000000, EVarClass::Global},
      {"pushbltn.v room", 0xC305FFFF, 0xA0000000, EVarClass::Instance},
  };
  for (const Case& c : cases) {
    SAsmOutput out = Asm(c.text);
    // Fatal on purpose: the checks below index the second word.
    ASSERT_EQ(out.code.bytes.size(), 8u) << c.text;
    EXPECT_EQ(Words(out.code.bytes)[0], c.word) << c.text;
    EXPECT_EQ(Words(out.code.bytes)[1], c.operand) << c.text;
    ASSERT_EQ(out.code.varUses.size(), 1u);
    // A use is recorded at the byte position of its instruction; the operand word lies 4 bytes
    // further on.
    EXPECT_EQ(out.code.varUses[0].pos, 0u);
    EXPECT_EQ(out.code.varUses[0].cls, c.cls) << c.text;
  }
}

// Branch distances count words from the branch instruction itself, not from the one after it, and
// are kept as 23-bit two's complement. Bit 23 stays free for the struct form of pushenv. The lone
// quote in the first comment must not open a string literal.
TEST(Assembler, LabelsBranchBothWaysAndUsesAreRecorded) {
  SAsmOutput out = Asm(
      "start:\n"
      "  push.v self.x        ; comment with \"quote\n"
      "  bf end\n"
      "  call.i show_debug_message/1\n"
      "  b start\n"
      "  pushenv struct end\n"
      "end: popenv start\n"
      "  push.v local.a\n"
      "  pop.v.v local.b\n"
      "  push.v local.a\n");
  auto w = Words(out.code.bytes);
  // start=0: push(2 words) bf@8 call@12(2) b@20 pushenv@24 end=28 popenv@28
  EXPECT_EQ(w[2], 0xB8000000u | 5);                     // bf +5 words (8 -> 28)
  EXPECT_EQ(w[5], 0xB6000000u | (0x7FFFFFu & -5));       // b -5 words (20 -> 0)
  EXPECT_EQ(w[6], 0xBA800000u | 1);                     // pushenv struct +1
  EXPECT_EQ(w[7], 0xBB000000u | (0x7FFFFFu & -7));       // popenv -7 words
  ASSERT_EQ(out.code.funcUses.size(), 1u);
  // Positions are bytes, not words: push.v takes 8 and bf 4, which puts the call at 12.
  EXPECT_EQ(out.code.funcUses[0].pos, 12u);
  EXPECT_EQ(out.code.funcUses[0].name, "show_debug_message");
  // The internal built-ins' names are framed by "@@".
  auto internal = Asm("call.i @@NewVXLArray@@/2").code.funcUses;
  ASSERT_EQ(internal.size(), 1u);
  EXPECT_EQ(internal[0].name, "@@NewVXLArray@@");
  // Uses are counted per occurrence and locals per name: self.x, local.a, local.b and local.a
  // again make four uses but two locals.
  EXPECT_EQ(out.code.varUses.size(), 4u);
  EXPECT_EQ(out.code.locals, 2);  // a and b
}

// push.i &label: the label's byte offset from the start of the code, before or after the use (the
// catch offset a try hook takes).
TEST(Assembler, PushOfALabelGivesItsByteOffset) {
  auto w = Words(Asm("  push.i &later\n"
                     "early: popz.v\n"
                     "  push.i &early\n"
                     "later: popz.v\n").code.bytes);
  // Each push.i is two words and each popz one, so the label operands are words 1 and 4.
  ASSERT_EQ(w.size(), 6u);
  EXPECT_EQ(w[1], 20u);  // later: after push.i (8), popz (4), push.i (8)
  EXPECT_EQ(w[4], 8u);   // early
  EXPECT_NE(AsmError("push.i &nowhere").find("unknown label 'nowhere'"), std::string::npos);
  // A digit after '&' is refused as malformed, not looked up and reported as an unknown label.
  EXPECT_NE(AsmError("push.i &9").find("expected a label after '&'"), std::string::npos);
}

// The pool starts with one entry so that a new literal gets index 1, which can't be mistaken for a
// default 0. The first and third literals are spelled differently (\x41 and A) but decode to the
// same text, so both push index 1. The ';' inside the quotes must not start a comment.
TEST(Assembler, StringLiteralsAreInternedWithEscapes) {
  CStringPool pool;
  pool.Intern("already");
  SAsmOutput out = Asm("push.s \"a;b\\n\\\"q\\\"\\x41\"\npush.s \"already\"\npush.s \"a;b\\n\\\"q\\\"A\"", &pool);
  auto w = Words(out.code.bytes);
  EXPECT_EQ(w[0], 0xC0060000u);
  EXPECT_EQ(w[1], 1u);
  EXPECT_EQ(w[3], 0u);
  EXPECT_EQ(w[5], 1u);
  ASSERT_EQ(pool.All().size(), 2u);
  EXPECT_EQ(pool.All()[1], "a;b\n\"q\"A");
}

// An explicit .locals wins over the count of names used, which would be 1 here. Directives add no
// bytes: .entry gets offset 12 from push.v (8) and ret.v (4).
TEST(Assembler, DirectivesSetCountsAndEntryPoints) {
  SAsmOutput out = Asm(".args 2\n.flags 4\n.locals 9\npush.v local.a\nret.v\n.entry inner\npushi.e 1\nret.i\n");
  EXPECT_EQ(out.code.args, 2);
  EXPECT_EQ(out.code.flags, 4);
  EXPECT_EQ(out.code.locals, 9);
  ASSERT_EQ(out.entries.size(), 1u);
  EXPECT_EQ(out.entries[0].name, "inner");
  EXPECT_EQ(out.entries[0].offset, 12u);
}

TEST(Assembler, ReportsErrorsWithTheLine) {
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {"pusj.i 1", "line 1: unknown instruction 'pusj'"},
      {"\n\npush.q 1", "line 3: unknown type suffix '.q'"},
      {"push.i", "line 1: expected an integer"},
      {"push.i 99999999999", "out of range"},
      {"pushi.e 40000", "out of range"},
      {"push.s unquoted", "expected a string literal"},
      {"push.s \"bad \\q\"", "unknown escape"},
      {"push.v x", "expected a variable as scope.name"},
      {"push.v nobody.x", "unknown asset 'nobody'"},
      {"push.v self.9x", "bad variable name"},
      {"b nowhere", "unknown label 'nowhere'"},
      {"a:\na:", "line 2: label 'a' defined twice"},
      {"call.i foo", "call.i takes name/argc"},
      {"call.d foo/1", "call takes .i"},
      {"add.i 1", "takes 2 type suffix"},
      {"set.i.i sometimes", "expected an integer"},
      {"set.i.i 7", "out of range"},
      {"chkindex.i", "carries no operand"},
      {"popz.v 3", "takes no operand"},
      {".bogus 1", "unknown directive"},
      {"pop.d.v self.x", "pop takes .v"},
      {"push.i @obj_player", "unknown asset"},
      {"push.f 1e39", "does not fit a float"},
      {"push.l 9223372036854775808", "out of range"},
      {"call.i @@/0", "bad function name"},
      {"call.i @@New Thing@@/0", "bad function name"},
  };
  for (const Case& c : cases) EXPECT_NE(AsmError(c.text).find(c.expect), std::string::npos) << c.text << " -> " << AsmError(c.text);
}

// The first line is valid and has a literal to intern; the error comes only on the second. A
// literal left behind would shift the indices of those interned later.
TEST(Assembler, FailedAssemblyLeavesThePoolUnchanged) {
  CStringPool pool;
  SAsmOptions opt;
  SAsmOutput out;
  std::string err;
  EXPECT_FALSE(Asm_Assemble("push.s \"new\"\nbogus", pool, opt, out, err));
  EXPECT_TRUE(pool.All().empty());
}

// The loader renumbers older opcodes with new = R[old & 31], keeping the top three bits, and for
// comparisons takes the kind from the old top byte. Applying that to what the assembler emits for
// an older format must give back the current encoding.
TEST(Assembler, OlderFormatOpcodesMapBackThroughTheLoaderTable) {
  // Old values 1 to 16 move up by 4, the six comparisons 17 to 22 fold into 21, and 23 to 30 move
  // down by 1. The results are 0, 5 to 29 and 31, so nothing maps to 30.
  auto R = [](uint32_t old) -> int {
    if (old == 0) return 0;
    if (old <= 16) return static_cast<int>(old) + 4;
    if (old <= 22) return 21;
    if (old <= 30) return static_cast<int>(old) - 1;
    return 31;
  };
  const char* lines[] = {"push.i 5",    "pop.v.v self.x", "dup.v 0",  "conv.i.v", "mul.v.v",    "add.i.v",
                         "sub.v.v",     "shr.i.i",        "neg.v",    "not.b",    "set.i.v lt", "set.v.v gt",
                         "b l",         "bt l",           "bf l",     "pushenv l", "popenv l",  "call.i f/1",
                         "ret.v",       "exit.i",         "chkindex", "l: popz.v"};
  for (const char* line : lines) {
    // Branches need a target, so a line with " l" in it gets a label after it. The set.i.v lt line
    // matches too and just gains a label it doesn't use.
    std::string text = std::string(line) + (std::string(line).find(" l") != std::string::npos && std::string(line) != "l: popz.v" ? "\nl:" : "");
    uint32_t now = Words(Asm(text).code.bytes)[0];
    uint32_t old = Words(Asm(text, nullptr, 14).code.bytes)[0];
    uint32_t top = old >> 24;
    uint32_t mapped = ((top & 0xE0) | R(top & 31)) << 24 | (old & 0x00FFFFFF);
    // With one opcode left for six comparisons, the kind has to move into bits 8 to 15. An old top
    // byte of 0x11 (17) becomes 0x15 with kind 17 - 16 = 1, as in the current set.i.v lt,
    // 0x15520100.
    if (R(top & 31) == 21) mapped = (mapped & ~0xFF00u) | ((top - 16) << 8);
    if ((now >> 24) == 0x9E) now = (now & 0x00FFFFFF) | 0x9F000000u;  // popz lives in the shared slot 31
    EXPECT_EQ(mapped, now) << line;
  }
  EXPECT_NE(AsmError("pushi.e 1", 14).find("does not exist before format 15"), std::string::npos);
}
