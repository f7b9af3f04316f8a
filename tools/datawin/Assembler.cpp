// The byte-code assembler. One pass emits the words; branches to labels not yet seen are patched at
// the end. Variable and function operands are left holding only their flag bits: the data-file
// writer fills the link to the next use once the code is laid out, and the runner's loader
// replaces that link with the resolved slot or function index.
#include "tools/datawin/Assembler.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "tools/datawin/ByteBuffer.h"

namespace kztools {

namespace {

// Shape of an instruction's source line: which type suffixes it takes, how its operand text is
// parsed and whether a word follows. CAsm::Instruction switches on it, so a new form needs a case
// there as well as a row in kOps.
enum class EForm {
  Push,      // push.T value
  PushV,     // pushv.T int16 (no operand word)
  PushVar,   // pushloc/pushglb/pushbltn name
  PushI,     // pushi int16
  Pop,       // pop.T1.T2 variable | pop.e.T d a
  PopV,      // popv.T1.T2 int16
  PopZ,      // popz.T
  Dup,       // dup.T n | dup.T c m
  Binary,    // add.T1.T2 [int16]
  Unary,     // neg.T [int16]
  Set,       // set.T1.T2 cmp
  Branch,    // b label
  PushEnv,   // pushenv [struct] label
  PopEnv,    // popenv label | popenv exit
  Call,      // call.i name/argc | call.v argc
  Ret,       // ret.T / exit.T
  BreakOp,   // chkindex ... isnullish
  PushRef,   // pushref.i name|int
  Break,     // break.T int16
};

// One mnemonic. The opcode is in the numbering of format 15 and later; CAsm::Opcode translates it
// for older formats when the word is emitted.
struct SOp {
  const char* name;
  uint8_t opcode;
  EForm form;
  // For PushVar this number goes into the low 16 bits and is also cast directly to EVarClass, so
  // the enum's values must agree with the ones used in kOps.
  int sub;  // break sub-operation, or the variable class of PushVar
};

// Instruction searches this table by exact name. The rows with opcode 0xFF share one opcode and
// are told apart only by sub, which lands in the low 16 bits; "break" takes that number from the
// source text instead.
const SOp kOps[] = {
    {"push", 0xC0, EForm::Push, 0},       {"pushv", 0x80, EForm::PushV, 0},
    {"pushloc", 0xC1, EForm::PushVar, -7}, {"pushglb", 0xC2, EForm::PushVar, -5},
    {"pushbltn", 0xC3, EForm::PushVar, -1}, {"pushi", 0x84, EForm::PushI, 0},
    {"pop", 0x45, EForm::Pop, 0},         {"popv", 0x05, EForm::PopV, 0},
    {"popz", 0x9E, EForm::PopZ, 0},       {"dup", 0x86, EForm::Dup, 0},
    {"conv", 0x07, EForm::Binary, 0},     {"mul", 0x08, EForm::Binary, 0},
    {"div", 0x09, EForm::Binary, 0},      {"rem", 0x0A, EForm::Binary, 0},
    {"mod", 0x0B, EForm::Binary, 0},      {"add", 0x0C, EForm::Binary, 0},
    {"sub", 0x0D, EForm::Binary, 0},      {"and", 0x0E, EForm::Binary, 0},
    {"or", 0x0F, EForm::Binary, 0},       {"xor", 0x10, EForm::Binary, 0},
    {"neg", 0x11, EForm::Unary, 0},       {"not", 0x12, EForm::Unary, 0},
    {"shl", 0x13, EForm::Binary, 0},      {"shr", 0x14, EForm::Binary, 0},
    {"set", 0x15, EForm::Set, 0},         {"b", 0xB6, EForm::Branch, 0},
    {"bt", 0xB7, EForm::Branch, 0},       {"bf", 0xB8, EForm::Branch, 0},
    {"pushenv", 0xBA, EForm::PushEnv, 0}, {"popenv", 0xBB, EForm::PopEnv, 0},
    {"call", 0xD9, EForm::Call, 0},       {"ret", 0x9C, EForm::Ret, 0},
    {"exit", 0x9D, EForm::Ret, 0},        {"chkindex", 0xFF, EForm::BreakOp, -1},
    {"pushaf", 0xFF, EForm::BreakOp, -2}, {"popaf", 0xFF, EForm::BreakOp, -3},
    {"pushac", 0xFF, EForm::BreakOp, -4}, {"setowner", 0xFF, EForm::BreakOp, -5},
    {"isstaticok", 0xFF, EForm::BreakOp, -6}, {"setstatic", 0xFF, EForm::BreakOp, -7},
    {"savearef", 0xFF, EForm::BreakOp, -8}, {"restorearef", 0xFF, EForm::BreakOp, -9},
    {"isnullish", 0xFF, EForm::BreakOp, -10}, {"pushref", 0xFF, EForm::PushRef, -11},
    {"breakpoint", 0xFF, EForm::BreakOp, 0}, {"break", 0xFF, EForm::Break, 0},
};

// Type suffixes and their codes. The codes also index the size table in OperandSize, and the
// numeric comparisons in Instruction (5 for .v, 15 for .e, 6 for .s and so on) rely on them.
const std::map<std::string, int> kTypes = {
    {"d", 0}, {"f", 1}, {"i", 2}, {"l", 3}, {"b", 4}, {"v", 5}, {"s", 6}, {"ds", 7}, {"~", 8}, {"u", 9}, {"e", 15},
};

// Named scopes for the part before the dot in a variable operand. "stack" is absent because
// Variable handles it separately: it clears a flag bit rather than storing a scope number.
const std::map<std::string, int> kScopes = {
    {"self", -1},     {"other", -2},   {"all", -3},      {"noone", -4},   {"global", -5},     {"builtin", -6},
    {"local", -7},    {"local_or_self", -8}, {"target", -9}, {"element", -10}, {"closure", -13}, {"unset", -14},
    {"arguments", -15}, {"static", -16},
};

// These numbers go into bits 8 and up of the set word and, before format 15, also select the
// opcode, so their order matters.
const std::map<std::string, int> kCompare = {
    {"lt", 1}, {"le", 2}, {"eq", 3}, {"ne", 4}, {"ge", 5}, {"gt", 6},
};

// Operand size by the first type, for the words that carry an operand.
int OperandSize(int t1) {
  // Indexed by the codes of kTypes: 8 bytes for d and l, 4 for f, i, b, v, s and ds, and 0 for ~,
  // u and e, which append nothing to the instruction word.
  static const int sizes[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
  return sizes[t1 & 15];
}

// The casts to unsigned char here and in the helpers below are needed because the cctype functions
// are undefined for negative values, which plain char can give for non-ASCII bytes.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Decides what may be a label, variable or function name. The empty string is rejected first, so
// s[0] is only read when it exists.
bool IsIdent(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// Runs of whitespace count as one separator and empty words are never produced, so a blank operand
// gives an empty list.
std::vector<std::string> SplitWords(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Assembles one text into one code entry. Run feeds each line to Line, which records a label, then
// hands the rest to Directive or Instruction; these append words to m_buf and note variable uses,
// function uses and label fixes by byte offset. The object is meant for a single Run, since
// labels, fixes and the buffer are not reset.
class CAsm {
 public:
  CAsm(CStringPool& strings, const SAsmOptions& opt, SAsmOutput& out) : m_strings(strings), m_opt(opt), m_out(out) {}

  // Works in two stages: all lines are emitted first, then every fix is resolved against the
  // finished label table. The bytes and the local count reach the output only after all fixes
  // succeed.
  void Run(const std::string& text) {
    size_t start = 0;
    m_line = 0;
    m_linePosition = 0;
    // The <= lets empty text, or the empty piece after a final newline, pass through Line once. At
    // the end of the text, end equals size, so start becomes size + 1 and the loop stops.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      ++m_line;
      Line(text.substr(start, end - start));
      // The next line starts after this one's code points and its newline.
      for (size_t i = start; i < end; ++i)
        if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) ++m_linePosition;
      // Counts the newline. Bytes of the form 10xxxxxx were skipped above because they continue a
      // UTF-8 character, so a two-byte letter advances the position by one, not two.
      ++m_linePosition;
      start = end + 1;
    }
    // Clears the line number so that a failure not tied to a line gets no "line N" prefix. The
    // branches below restore it from the fix before they fail.
    m_line = 0;
    for (const SFix& f : m_fixes) {
      auto it = m_labels.find(f.label);
      if (it == m_labels.end()) {
        m_line = f.line;
        Fail("unknown label '" + f.label + "'");
      }
      // The operand of push.i &label is a full word that receives the label's absolute byte
      // offset, so neither the division by 4 nor the branch range applies.
      if (f.byteOffset) {
        m_buf.PatchU32(f.pos, it->second);
        continue;
      }
      // Branch distances are counted in 4-byte words from the branch's own word, not from the one
      // after it. A branch at byte 8 to a label at byte 20 stores 3.
      int64_t delta = (static_cast<int64_t>(it->second) - static_cast<int64_t>(f.pos)) / 4;
      // The distance must fit 23 signed bits, from -4194304 to 4194303 words.
      if (delta < -(1 << 22) || delta >= (1 << 22)) {
        m_line = f.line;
        Fail("branch to '" + f.label + "' is too far");
      }
      // The mask keeps a negative distance out of the upper bits: -3 becomes 0x7FFFFD. Or-ing it
      // into the word preserves the opcode and bit 23, which pushenv's struct form has already
      // set.
      m_buf.PatchU32(f.pos, m_buf.ReadU32(f.pos) | (static_cast<uint32_t>(delta) & 0x7FFFFFu));
    }
    for (const SAsmEntryPoint& e : m_out.entries)
      if (e.offset > m_buf.Size()) Fail("entry point past the end");
    SCodeEntry& c = m_out.code;
    c.bytes = m_buf.Bytes();
    // An explicit .locals wins, even when it is 0. Otherwise the count is the number of distinct
    // names used with the local scope or pushloc.
    c.locals = m_localsSet ? m_locals : static_cast<uint16_t>(m_localNames.size());
  }

 private:
  // A reference to a label, resolved at the end of Run. pos is the branch word itself, or the
  // operand word when byteOffset is set; line is kept for the error message.
  struct SFix {
    size_t pos;
    std::string label;
    int line;
    bool byteOffset = false;  // the operand word receives the label's byte offset (push.i &label)
  };

  // Ends the assembly by throwing; Asm_Assemble turns the exception into its error string. Because
  // it never returns, callers need no return value or else branch after it.
  [[noreturn]] void Fail(const std::string& msg) {
    throw CToolError(m_line > 0 ? "line " + std::to_string(m_line) + ": " + msg : msg);
  }

  void Line(std::string raw) {
    // Strip the comment (';' outside a string literal).
    bool inStr = false;
    // Inside a literal a backslash skips the next character, so an escaped quote does not end the
    // string and a semicolon after it is still text. In push.s "a\";b" nothing is cut.
    for (size_t i = 0; i < raw.size(); ++i) {
      if (inStr && raw[i] == '\\') {
        ++i;
        continue;
      }
      if (raw[i] == '"') inStr = !inStr;
      if (!inStr && raw[i] == ';') {
        raw.resize(i);
        break;
      }
    }
    std::string line = Trim(raw);
    if (line.empty()) return;
    // Label.
    size_t colon = line.find(':');
    // Only a colon preceded by a plain identifier makes a label. In push.s "a:b" the text before
    // the colon contains a space and a quote, so the line stays an instruction.
    if (colon != std::string::npos && IsIdent(line.substr(0, colon))) {
      std::string label = line.substr(0, colon);
      if (m_labels.count(label)) Fail("label '" + label + "' defined twice");
      // A label marks the offset of whatever is emitted next, so it may share a line with an
      // instruction, stand alone, or come last and equal the code size.
      m_labels[label] = static_cast<uint32_t>(m_buf.Size());
      line = Trim(line.substr(colon + 1));
      if (line.empty()) return;
    }
    size_t sp = 0;
    while (sp < line.size() && !std::isspace(static_cast<unsigned char>(line[sp]))) ++sp;
    // The line is trimmed and not empty here, so the mnemonic has at least one character and
    // reading mnemonic[0] is valid.
    std::string mnemonic = line.substr(0, sp);
    std::string operand = Trim(line.substr(sp));
    if (mnemonic[0] == '.') {
      Directive(mnemonic, operand);
      return;
    }
    Instruction(mnemonic, operand);
  }

  // Directives emit no words. .locals, .args and .flags may stand anywhere and the last one wins;
  // .entry depends on its place, since it records the current offset and so names the next
  // instruction.
  void Directive(const std::string& d, const std::string& operand) {
    if (d == ".locals") {
      m_locals = static_cast<uint16_t>(Int(operand, 0, 65535));
      m_localsSet = true;
    } else if (d == ".args") {
      m_out.code.args = static_cast<uint16_t>(Int(operand, 0, 0x1FFF));
    } else if (d == ".flags") {
      m_out.code.flags = static_cast<uint16_t>(Int(operand, 0, 7));
    } else if (d == ".entry") {
      if (operand.empty()) Fail(".entry needs a name");
      m_out.entries.push_back({operand, static_cast<uint32_t>(m_buf.Size()), m_line});
    } else {
      Fail("unknown directive '" + d + "'");
    }
  }

  // Parses a decimal or 0x number with an optional sign and requires lo <= value <= hi. The digits
  // must use up the whole text, so "12x" fails.
  int64_t Int(const std::string& s, int64_t lo, int64_t hi) {
    std::string t = Trim(s);
    bool neg = false;
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
      neg = t[i] == '-';
      ++i;
    }
    int base = 10;
    if (t.size() - i > 2 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
      base = 16;
      i += 2;
    }
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(t.data() + i, t.data() + t.size(), v, base);
    if (t.empty() || i == t.size() || ec != std::errc() || p != t.data() + t.size())
      Fail("expected an integer, found '" + t + "'");
    // The magnitude is parsed unsigned so that -9223372036854775808 is accepted: its magnitude is
    // one more than INT64_MAX, which is allowed only with a minus sign.
    const uint64_t limit = neg ? static_cast<uint64_t>(INT64_MAX) + 1 : static_cast<uint64_t>(INT64_MAX);
    if (v > limit) Fail("integer " + t + " is out of range");
    // The negation is done on the unsigned value because negating INT64_MIN's magnitude as a
    // signed number would overflow.
    int64_t r = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    if (r < lo || r > hi) Fail("integer " + t + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    return r;
  }

  // Looks only at an optional sign and the first digit, to choose between a number and a name.
  // Text such as "5abc" counts as a number and is then rejected by Int.
  bool IsInt(const std::string& t) {
    if (t.empty()) return false;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    return i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]));
  }

  double Real(const std::string& s) {
    std::string t = Trim(s);
    if (t.empty()) Fail("expected a number");
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size()) Fail("expected a number, found '" + t + "'");
    return v;
  }

  // Returns the decoded contents of a quoted literal. The loop stops before the closing quote, so
  // an unescaped quote found on the way is an error, and so is an escape that would use up the
  // closing one.
  std::string StringLiteral(const std::string& s) {
    std::string t = Trim(s);
    if (t.size() < 2 || t.front() != '"' || t.back() != '"') Fail("expected a string literal in double quotes");
    std::string out;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
      char c = t[i];
      if (c == '"') Fail("unescaped quote inside a string literal");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (++i >= t.size() - 1) Fail("string literal ends with a backslash");
      switch (t[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '0': out += '\0'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'x': {
          // i is at the x and the closing quote is at size - 1, so the second hex digit may be at
          // size - 2 at the latest.
          if (i + 2 > t.size() - 2) Fail("bad \\x escape");
          std::string hex = t.substr(i + 1, 2);
          unsigned v = 0;
          auto [p, ec] = std::from_chars(hex.data(), hex.data() + 2, v, 16);
          if (ec != std::errc() || p != hex.data() + 2) Fail("bad \\x escape");
          out += static_cast<char>(v);
          i += 2;
          break;
        }
        default: Fail(std::string("unknown escape \\") + t[i]);
      }
    }
    return out;
  }

  // Turns an asset name into its index through the caller's resolver. Without a resolver every
  // name is unknown and the assembly fails.
  int32_t Asset(const std::string& name) {
    if (m_opt.resolveAsset)
      if (auto v = m_opt.resolveAsset(name)) return *v;
    Fail("unknown asset '" + name + "'");
  }

  // Old opcode numbering (format versions below 15), the inverse of the loader's renumbering.
  uint8_t Opcode(uint8_t op, int cmp) {
    if (m_opt.formatVersion >= 15) return op;
    // Splits the opcode into its top three bits, kept for most instructions, and a five-bit slot
    // that is renumbered. For example mul 0x08 becomes 0x04, b 0xB6 becomes 0xB7 and popz 0x9E
    // becomes 0x9F, while push 0xC0 (slot 0) and the 0xFF opcodes (slot 31) stay as they are.
    uint8_t top = op & 0xE0, slot = op & 31;
    if (slot == 0 || slot == 31) return op;
    if (slot >= 5 && slot <= 20) return top | (slot - 4);
    // Old formats have one opcode per comparison in place of a single set: lt (1) gives 17 and gt
    // (6) gives 22.
    if (slot == 21) return static_cast<uint8_t>(16 + cmp);
    if (slot >= 22 && slot <= 29) return top | (slot + 1);
    if (slot == 30) return top | 31;
    Fail("this instruction does not exist before format 15");
  }

  // Appends an instruction word and returns its offset. Use records store that offset, not the
  // operand's, so an operand must be written directly after the call.
  size_t Emit(uint8_t op, int t1, int t2, int low16, int cmp = 0) {
    size_t pos = m_buf.Size();
    m_buf.U32(Asm_Word(Opcode(op, cmp), t1, t2, low16));
    return pos;
  }

  int Type(const std::string& s) {
    auto it = kTypes.find(s);
    if (it == kTypes.end()) Fail("unknown type suffix '." + s + "'");
    return it->second;
  }

  // Variable operand: scope.name, scope.name[] (array index on the stack), a trailing ! sets the
  // write flag. Returns the operand's flag bits and the scope for the low 16 bits.
  struct SVar {
    uint32_t bits;
    int low16;
    std::string name;
    EVarClass cls;
  };

  // Parses from the end inwards: first the !, then the [], so the order is self.items[]! and the
  // reverse is a bad name. Plain self.hp gives bits 0xA0000000 and low half -1.
  SVar Variable(const std::string& text) {
    std::string t = Trim(text);
    size_t dot = t.find('.');
    if (dot == std::string::npos || dot == 0) Fail("expected a variable as scope.name, found '" + t + "'");
    std::string scope = t.substr(0, dot);
    std::string name = t.substr(dot + 1);
    SVar v{0, 0, {}, EVarClass::Instance};
    bool write = false, index = false;
    if (!name.empty() && name.back() == '!') {
      write = true;
      name.pop_back();
    }
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, "[]") == 0) {
      index = true;
      name.resize(name.size() - 2);
    }
    if (!IsIdent(name)) Fail("bad variable name '" + name + "'");
    v.name = name;
    // The bit is set when there is no array index, so [] clears it. The stack scope likewise
    // leaves 0x20000000 clear.
    if (!index) v.bits |= 0x80000000u;
    if (write) v.bits |= 0x10000000u;
    if (scope == "stack") {
      v.low16 = 0;
    } else {
      v.bits |= 0x20000000u;
      int64_t s;
      // Scope keywords are tried before numbers and numbers before assets, so an asset named like
      // a keyword can only be reached by its index.
      if (auto it = kScopes.find(scope); it != kScopes.end())
        s = it->second;
      else if (IsInt(scope))
        s = Int(scope, -32768, 100000 + 32767);
      else
        s = Asset(scope);
      // Scopes from 100000 up are a second range: the excess goes into the low half and a flag bit
      // marks it. 100005.x gives low half 5 and bits 0xE0000000. Values from 32768 to 99999 fit
      // neither range and fail.
      if (s >= 100000) {
        v.bits |= 0x40000000u;
        s -= 100000;
      }
      if (s < -32768 || s > 32767) Fail("scope " + scope + " does not fit the instruction");
      v.low16 = static_cast<int>(s);
      // Tested on the number, so -7.x and local.x are treated alike.
      if (s == -7) v.cls = EVarClass::Local;
      if (s == -5) v.cls = EVarClass::Global;
    }
    return v;
  }

  // Writes the operand word of a variable instruction and records the use. The caller must have
  // just emitted the instruction word at pos. Local names also feed the automatic local count.
  void UseVar(size_t pos, const SVar& v) {
    m_out.code.varUses.push_back({static_cast<uint32_t>(pos), v.name, v.cls});
    if (v.cls == EVarClass::Local) m_localNames.insert(v.name);
    m_buf.U32(v.bits);
  }

  void NeedTypes(const std::vector<int>& t, size_t lo, size_t hi, const std::string& m) {
    if (t.size() < lo || t.size() > hi) {
      if (lo == hi) Fail(m + " takes " + std::to_string(lo) + " type suffix(es)");
      Fail(m + " takes " + std::to_string(lo) + " to " + std::to_string(hi) + " type suffixes");
    }
  }

  void NoOperand(const std::string& operand, const std::string& m) {
    if (!operand.empty()) Fail(m + " takes no operand");
  }

  // Writes the opcode with a zero distance and queues a fix. Backward branches take this path too,
  // although their label is already known, so the distance is computed in one place.
  void Branch(uint8_t op, uint32_t extra, const std::string& label) {
    if (!IsIdent(label)) Fail("expected a label, found '" + label + "'");
    size_t pos = m_buf.Size();
    m_buf.U32((static_cast<uint32_t>(Opcode(op, 0)) << 24) | extra);
    m_fixes.push_back({pos, label, m_line});
  }

  void Instruction(const std::string& mnemonic, const std::string& operand) {
    std::vector<uint32_t>& lines = m_out.code.lines;
    // Both values are taken before anything is emitted. They go into lines as a flat pair, byte
    // offset then source position in code points.
    const uint32_t at = static_cast<uint32_t>(m_buf.Size()), position = m_linePosition;
    if (lines.empty() || lines.back() != position) {
      lines.push_back(at);
      lines.push_back(position);
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits the mnemonic at its dots, so add.i.v gives add, i and v. A stray dot yields an empty
    // part, which Type rejects.
    while (true) {
      size_t d = mnemonic.find('.', start);
      parts.push_back(mnemonic.substr(start, d == std::string::npos ? std::string::npos : d - start));
      if (d == std::string::npos) break;
      start = d + 1;
    }
    const std::string& base = parts[0];
    const SOp* op = nullptr;
    for (const SOp& o : kOps)
      if (base == o.name) op = &o;
    if (!op) Fail("unknown instruction '" + base + "'");
    std::vector<int> types;
    for (size_t i = 1; i < parts.size(); ++i) types.push_back(Type(parts[i]));
    // Suffix i, or the instruction's default type when the suffix was left out.
    auto t = [&](size_t i, int def) { return i < types.size() ? types[i] : def; };

    switch (op->form) {
      case EForm::Push: {
        NeedTypes(types, 1, 1, base);
        int t1 = types[0];
        if (t1 == 5) {
          SVar v = Variable(operand);
          UseVar(Emit(op->opcode, 5, 0, v.low16), v);
        } else if (t1 == 15) {
          // Type .e carries its value in the low 16 bits of the instruction word, so no operand
          // word follows.
          Emit(op->opcode, 15, 0, static_cast<int>(Int(operand, -32768, 32767)));
        } else if (t1 == 6) {
          uint32_t idx = m_strings.Intern(StringLiteral(operand));
          Emit(op->opcode, 6, 0, 0);
          m_buf.U32(idx);
        } else if (t1 == 0) {
          Emit(op->opcode, 0, 0, 0);
          m_buf.F64(Real(operand));
        } else if (t1 == 1) {
          double v = Real(operand);
          // The limit is the largest finite float. Infinities and NaN, which strtod accepts, pass
          // because they convert without loss of range.
          if (std::isfinite(v) && std::fabs(v) > 3.4028234663852886e38) Fail("number does not fit a float");
          Emit(op->opcode, 1, 0, 0);
          m_buf.F32(static_cast<float>(v));
        } else if (t1 == 2) {
          Emit(op->opcode, 2, 0, 0);
          const std::string o = Trim(operand);
          if (!o.empty() && o[0] == '&') {  // a label's byte offset (the catch offset of a try hook)
            if (!IsIdent(o.substr(1))) Fail("expected a label after '&', found '" + o + "'");
            // Emit has already run, so the current size is the position of the operand word that
            // the fix will fill; the zero below holds its place.
            m_fixes.push_back({m_buf.Size(), o.substr(1), m_line, true});
            m_buf.I32(0);
          } else {
            // The range covers both signed and unsigned spellings of 32 bits: 0xFFFFFFFF and -1
            // store the same word.
            m_buf.I32(static_cast<int32_t>(IntOrAsset(operand, INT32_MIN, UINT32_MAX)));
          }
        } else if (t1 == 3) {
          Emit(op->opcode, 3, 0, 0);
          m_buf.U64(static_cast<uint64_t>(Int(operand, INT64_MIN, INT64_MAX)));
        } else if (t1 == 4) {
          Emit(op->opcode, 4, 0, 0);
          std::string b = Trim(operand);
          m_buf.U32(b == "true" ? 1 : b == "false" ? 0 : static_cast<uint32_t>(Int(b, 0, 1)));
        } else if (t1 == 7) {
          Emit(op->opcode, 7, 0, 0);
          m_buf.U32(static_cast<uint32_t>(Int(operand, 0, UINT32_MAX)));
        } else {
          NoOperand(operand, base + " with this type");
          Emit(op->opcode, t1, 0, 0);
        }
        break;
      }
      case EForm::PushV:
        NeedTypes(types, 0, 1, base);
        Emit(op->opcode, t(0, 5), 0, static_cast<int>(Int(operand, -32768, 32767)));
        break;
      case EForm::PushVar: {
        NeedTypes(types, 0, 1, base);
        if (t(0, 5) != 5) Fail(base + " takes the type .v");
        std::string name = Trim(operand);
        if (!IsIdent(name)) Fail(base + " takes a variable name");
        // These forms imply the scope, so the bits are those of a plain scoped variable without an
        // index, the same as Variable returns for self.hp.
        SVar v{0xA0000000u, 0, name, static_cast<EVarClass>(op->sub)};
        UseVar(Emit(op->opcode, 5, 0, op->sub), v);
        break;
      }
      case EForm::PushI:
        NeedTypes(types, 0, 1, base);
        Emit(op->opcode, t(0, 15), 0, static_cast<int>(IntOrAsset(operand, -32768, 32767)));
        break;
      case EForm::Pop: {
        NeedTypes(types, 2, 2, base);
        if (types[0] == 15) {
          auto w = SplitWords(operand);
          if (w.size() != 2) Fail("pop.e.T takes two numbers (item distance and new top, in words)");
          int d = static_cast<int>(Int(w[0], -128, 127)), a = static_cast<int>(Int(w[1], -128, 127));
          // Packs two signed bytes, the second number in the high one: pop.e.v 4 5 stores 0x0504.
          Emit(op->opcode, 15, types[1], ((a & 0xFF) << 8) | (d & 0xFF));
        } else {
          if (types[0] != 2 && types[0] != 5) Fail("pop takes .v (value last), .i (value first) or .e (swap) first");
          SVar v = Variable(operand);
          UseVar(Emit(op->opcode, types[0], types[1], v.low16), v);
        }
        break;
      }
      case EForm::PopV:
        NeedTypes(types, 2, 2, base);
        Emit(op->opcode, types[0], types[1], static_cast<int>(Int(operand, -32768, 32767)));
        break;
      case EForm::PopZ:
        NeedTypes(types, 1, 1, base);
        NoOperand(operand, base);
        Emit(op->opcode, types[0], 0, 0);
        break;
      case EForm::Dup: {
        NeedTypes(types, 1, 1, base);
        auto w = SplitWords(operand);
        if (w.size() == 1) {
          Emit(op->opcode, types[0], 0, static_cast<int>(Int(w[0], 0, 0x7FFF)));
        } else if (w.size() == 2) {
          int c = static_cast<int>(Int(w[0], 0, 0x7FF)), m = static_cast<int>(Int(w[1], 0, 15));
          // Bit 15 marks the swap form, bits 11 to 14 hold m and the low 11 bits hold c, so dup.v
          // 2 1 stores 0x8802. The plain form stops at 0x7FFF to keep that bit clear.
          Emit(op->opcode, types[0], 0, 0x8000 | (m << 11) | c);
        } else {
          Fail("dup takes a count, or two counts for the swap form");
        }
        break;
      }
      case EForm::Binary:
        NeedTypes(types, 2, 2, base);
        // Accepts -32768 to 65535 so the 16 bits can be written signed or unsigned; a missing
        // operand means 0.
        Emit(op->opcode, types[0], types[1], operand.empty() ? 0 : static_cast<int>(Int(operand, -32768, 65535)));
        break;
      case EForm::Unary:
        NeedTypes(types, 1, 1, base);
        Emit(op->opcode, types[0], 0, operand.empty() ? 0 : static_cast<int>(Int(operand, -32768, 65535)));
        break;
      case EForm::Set: {
        NeedTypes(types, 2, 2, base);
        std::string c = Trim(operand);
        int kind = 0;
        if (auto it = kCompare.find(c); it != kCompare.end())
          kind = it->second;
        else
          kind = static_cast<int>(Int(c, 1, 6));
        // The kind is passed twice: shifted into the word's second byte, and on its own for
        // Opcode, which needs it before format 15.
        Emit(op->opcode, types[0], types[1], kind << 8, kind);
        break;
      }
      case EForm::Branch:
        NeedTypes(types, 0, 0, base);
        Branch(op->opcode, 0, Trim(operand));
        break;
      case EForm::PushEnv: {
        NeedTypes(types, 0, 0, base);
        auto w = SplitWords(operand);
        if (w.size() == 2 && w[0] == "struct")
          Branch(op->opcode, 0x800000u, w[1]);
        else if (w.size() == 1)
          Branch(op->opcode, 0, w[0]);
        else
          Fail("pushenv takes a label, or 'struct' and a label");
        break;
      }
      case EForm::PopEnv:
        NeedTypes(types, 0, 0, base);
        // The exit form has a fixed operand in place of a distance, so it queues no fix. "exit"
        // therefore cannot be used as a label here.
        if (Trim(operand) == "exit")
          m_buf.U32(static_cast<uint32_t>(Opcode(op->opcode, 0)) << 24 | 0xF00000u);
        else
          Branch(op->opcode, 0, Trim(operand));
        break;
      case EForm::Call: {
        NeedTypes(types, 1, 1, base);
        if (types[0] == 5) {
          // Calling a function value uses its own opcode rather than the table's, and no operand
          // word follows because the function is on the stack.
          Emit(0x99, 5, 0, static_cast<int>(Int(operand, 0, 65535)));
          break;
        }
        if (types[0] != 2) Fail("call takes .i (function by name) or .v (function value on the stack)");
        std::string o = Trim(operand);
        size_t slash = o.rfind('/');
        if (slash == std::string::npos) Fail("call.i takes name/argc");
        std::string name = Trim(o.substr(0, slash));
        int argc = static_cast<int>(Int(o.substr(slash + 1), 0, 65535));
        size_t pos = Emit(op->opcode, 2, 0, argc);
        // A number is written as the final function index and leaves no use record. A name writes
        // 0 and is recorded for linking.
        if (IsInt(name)) {
          m_buf.I32(static_cast<int32_t>(Int(name, INT32_MIN, INT32_MAX)));
        } else {
          // The runtime's internal built-ins are named @@Name@@.
          bool internal = name.size() > 4 && name.compare(0, 2, "@@") == 0 &&
                          name.compare(name.size() - 2, 2, "@@") == 0 && IsIdent(name.substr(2, name.size() - 4));
          if (!IsIdent(name) && !internal) Fail("bad function name '" + name + "'");
          m_out.code.funcUses.push_back({static_cast<uint32_t>(pos), name});
          m_buf.U32(0);
        }
        break;
      }
      case EForm::Ret:
        NeedTypes(types, 1, 1, base);
        NoOperand(operand, base);
        Emit(op->opcode, types[0], 0, 0);
        break;
      case EForm::BreakOp: {
        NeedTypes(types, 0, 1, base);
        NoOperand(operand, base);
        int t1 = t(0, 15);
        // A type with a size would announce an operand word that these instructions do not write,
        // putting a reader out of step with the code.
        if (OperandSize(t1) != 0) Fail(base + " carries no operand; use a type from .~ .u .e");
        Emit(op->opcode, t1, 0, op->sub);
        break;
      }
      case EForm::PushRef: {
        NeedTypes(types, 0, 1, base);
        int t1 = t(0, 2);
        if (OperandSize(t1) != 4) Fail("pushref takes a 4-byte type (.i)");
        std::string o = Trim(operand);
        size_t pos = Emit(op->opcode, t1, 0, op->sub);
        if (IsInt(o)) {
          m_buf.U32(static_cast<uint32_t>(Int(o, INT32_MIN, UINT32_MAX)));
        } else {
          if (!IsIdent(o)) Fail("pushref takes a function name or a number");
          m_out.code.funcUses.push_back({static_cast<uint32_t>(pos), o});
          m_buf.U32(0);
        }
        break;
      }
      case EForm::Break: {
        NeedTypes(types, 0, 1, base);
        int t1 = t(0, 15);
        auto w = SplitWords(operand);
        if (w.empty()) Fail("break takes a sub-operation number");
        Emit(op->opcode, t1, 0, static_cast<int>(Int(w[0], -32768, 32767)));
        // Here the type decides whether a second number is required. It is read as an integer for
        // every type, so for .d or .f the text gives the bit pattern, not a real value.
        int size = OperandSize(t1);
        if (size == 0 && w.size() != 1) Fail("break with this type takes no operand");
        if (size != 0) {
          if (w.size() != 2) Fail("break with this type takes an operand after the sub-operation");
          int64_t v = Int(w[1], INT64_MIN, INT64_MAX);
          if (size == 4)
            m_buf.U32(static_cast<uint32_t>(v));
          else
            m_buf.U64(static_cast<uint64_t>(v));
        }
        break;
      }
    }
  }

  // Accepts @name for an asset index wherever an integer is allowed, and holds the index to the
  // same range as a written number.
  int64_t IntOrAsset(const std::string& s, int64_t lo, int64_t hi) {
    std::string t = Trim(s);
    if (!t.empty() && t[0] == '@') {
      int64_t v = Asset(t.substr(1));
      if (v < lo || v > hi) Fail("asset index of " + t + " does not fit");
      return v;
    }
    return Int(t, lo, hi);
  }

  CStringPool& m_strings;
  const SAsmOptions& m_opt;
  SAsmOutput& m_out;
  CByteBuffer m_buf;
  // Label name to byte offset in m_buf.
  std::map<std::string, uint32_t> m_labels;
  std::vector<SFix> m_fixes;
  std::set<std::string> m_localNames;
  uint16_t m_locals = 0;
  bool m_localsSet = false;
  int m_line = 0;
  uint32_t m_linePosition = 0;  // code points before the current line's first character
};

}  // namespace

// Entry point. Returns true with out filled, or false with the message in error. out is cleared
// first and is not rolled back on failure, so its contents are complete only after true.
bool Asm_Assemble(const std::string& text, CStringPool& strings, const SAsmOptions& options, SAsmOutput& out,
                  std::string& error) {
  out = SAsmOutput{};
  out.code.source = text;
  // Literals are interned into a copy first so that a failed assembly leaves the pool unchanged.
  CStringPool pool = strings;
  try {
    CAsm a(pool, options, out);
    a.Run(text);
  } catch (const CToolError& e) {
    error = e.what();
    return false;
  }
  strings = std::move(pool);
  return true;
}

}  // namespace kztools
