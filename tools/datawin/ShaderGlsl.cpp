/*
 * Turns the GLSL source of one shader stage into a blob holding rewritten code and reflection
 * tables for its uniforms, samplers and vertex inputs. The source is stripped of comments, cut
 * into top-level statements and sorted by the first word after any qualifiers. Loose uniforms are
 * gathered into one globals block, vertex inputs get explicit locations, and what is not
 * recognised is copied through. Block layouts are computed last, once all members are known. This
 * is a light scan of declarations and not a GLSL parser, so function bodies are never examined.
 */
#include "tools/datawin/ShaderGlsl.h"

#include <cctype>
#include <cstring>
#include <cstdlib>
#include <map>
#include <set>

#include "host/gpu/GpuShaderBlob.h"

namespace kztools {

namespace {

constexpr uint32_t kClassScalar = 0, kClassVector = 1, kClassMatrix = 5;
constexpr uint32_t kMaxBlocksPerStage = 14;  // the device gives each stage 14 block bindings

// A top-level piece of the source: a preprocessor line, a declaration ending in ';', or a function.
struct Statement {
  std::string text;
  int line = 1;
  bool preprocessor = false;
};

// Comments become blanks (newlines kept, so line numbers hold).
std::string StripComments(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, 2, "//") == 0) {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (s.compare(i, 2, "/*") == 0) {
      // An unterminated comment runs to the end of the source; i then lies past the end, which
      // stops the outer loop.
      i += 2;
      while (i < s.size() && s.compare(i, 2, "*/") != 0) {
        if (s[i] == '\n') out += '\n';
        ++i;
      }
      i += 2;
      out += ' ';
    } else {
      out += s[i++];
    }
  }
  return out;
}

bool StartsWithWord(const std::string& t, const char* word) {
  size_t i = 0;
  while (i < t.size() && isspace(static_cast<unsigned char>(t[i]))) ++i;
  const size_t n = strlen(word);
  // The match must end at a word boundary, so "struct" does not match "structure". A successful
  // compare means i + n is at most the text's length, which keeps the index in range.
  return t.compare(i, n, word) == 0 && (i + n == t.size() || !(isalnum(static_cast<unsigned char>(t[i + n])) || t[i + n] == '_'));
}

// Splits at the top level: ';' at brace depth 0 ends a declaration; a '}' back at depth 0 ends a
// function unless the statement is a block or struct declaration, which runs on to its ';'.
bool SplitStatements(const std::string& src, std::vector<Statement>& out, std::string& error) {
  Statement cur;
  int depth = 0, line = 1;
  bool atLineStart = true;
  // Ends the current statement; one made up of white space alone is dropped.
  auto flush = [&]() {
    bool blank = true;
    for (char c : cur.text) blank = blank && isspace(static_cast<unsigned char>(c));
    if (!blank) out.push_back(cur);
    cur = Statement();
  };
  for (size_t i = 0; i < src.size(); ++i) {
    const char c = src[i];
    // Directives count only outside braces. One inside a function body stays in that function's
    // text and is copied along with it.
    if (atLineStart && depth == 0 && c == '#') {
      flush();
      cur.line = line;
      cur.preprocessor = true;
      while (i < src.size() && src[i] != '\n') cur.text += src[i++];
      flush();
      // The copy loop stopped on the newline and the for loop's ++i steps over it, so the line is
      // counted here.
      ++line;
      atLineStart = true;
      continue;
    }
    if (cur.text.empty()) cur.line = line;
    cur.text += c;
    if (c == '\n') {
      ++line;
      atLineStart = true;
      continue;
    }
    if (!isspace(static_cast<unsigned char>(c))) atLineStart = false;
    if (c == '{') ++depth;
    if (c == '}') {
      if (--depth < 0) {
        error = "line " + std::to_string(line) + ": unbalanced '}'";
        return false;
      }
      // "void main() { ... }" ends at its brace, while "uniform B { vec4 a; } b;" must go on to
      // collect the instance name.
      if (depth == 0 && !StartsWithWord(cur.text, "uniform") && !StartsWithWord(cur.text, "struct") &&
          !StartsWithWord(cur.text, "layout"))
        flush();
    }
    if (c == ';' && depth == 0) flush();
  }
  if (depth != 0) {
    error = "unbalanced '{' at the end of the source";
    return false;
  }
  // Text left over without a closing ';' still becomes a statement.
  flush();
  return true;
}

// Identifiers, numbers and single punctuation characters.
std::vector<std::string> Tokens(const std::string& s) {
  // "b[4];" gives b, [, 4, ] and ;. A number such as 1.0 falls into three tokens, which does no
  // harm because tokens are used to read declarations and the output is built from the statement
  // text. No token is empty, so callers may look at its first character.
  std::vector<std::string> t;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (isspace(c)) {
      ++i;
    } else if (isalnum(c) || c == '_') {
      size_t j = i;
      while (j < s.size() && (isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      t.push_back(s.substr(i, j - i));
      i = j;
    } else {
      t.push_back(std::string(1, s[i++]));
    }
  }
  return t;
}

bool IsQualifier(const std::string& w) {
  static const std::set<std::string> q = {"highp", "mediump", "lowp", "flat", "smooth", "noperspective", "centroid",
                                          "invariant", "row_major", "column_major", "std140", "shared", "packed"};
  return q.count(w) != 0;
}

// Drops a leading layout(...) and precision or interpolation qualifiers.
size_t SkipQualifiers(const std::vector<std::string>& t, size_t i) {
  // Loops because qualifiers can come in any number and order. For "layout(std140) uniform" it
  // returns 4, the index of "uniform". The result can equal t.size(), so callers check it before
  // indexing.
  for (;;) {
    if (i < t.size() && t[i] == "layout") {
      int depth = 0;
      ++i;
      for (; i < t.size(); ++i) {
        if (t[i] == "(") ++depth;
        if (t[i] == ")" && --depth == 0) {
          ++i;
          break;
        }
      }
      continue;
    }
    if (i < t.size() && IsQualifier(t[i])) {
      ++i;
      continue;
    }
    return i;
  }
}

// Alignment and size are in bytes, following std140. A vec3 aligns to 16 but takes 12, so a float
// after it fills the last 4 bytes; a matrix takes 16 bytes per column, which makes mat3 48. For
// vectors, columns holds the component count.
struct TypeInfo {
  uint32_t align, size, cls, columns, rows;
};
bool LookUpType(const std::string& name, TypeInfo* out) {
  static const std::map<std::string, TypeInfo> types = {
      {"float", {4, 4, kClassScalar, 1, 1}},   {"int", {4, 4, kClassScalar, 1, 1}},
      {"uint", {4, 4, kClassScalar, 1, 1}},    {"bool", {4, 4, kClassScalar, 1, 1}},
      {"vec2", {8, 8, kClassVector, 2, 1}},    {"ivec2", {8, 8, kClassVector, 2, 1}},
      {"uvec2", {8, 8, kClassVector, 2, 1}},   {"bvec2", {8, 8, kClassVector, 2, 1}},
      {"vec3", {16, 12, kClassVector, 3, 1}},  {"ivec3", {16, 12, kClassVector, 3, 1}},
      {"uvec3", {16, 12, kClassVector, 3, 1}}, {"bvec3", {16, 12, kClassVector, 3, 1}},
      {"vec4", {16, 16, kClassVector, 4, 1}},  {"ivec4", {16, 16, kClassVector, 4, 1}},
      {"uvec4", {16, 16, kClassVector, 4, 1}}, {"bvec4", {16, 16, kClassVector, 4, 1}},
      {"mat2", {16, 32, kClassMatrix, 2, 2}},  {"mat3", {16, 48, kClassMatrix, 3, 3}},
      {"mat4", {16, 64, kClassMatrix, 4, 4}},
  };
  auto it = types.find(name);
  // Structs, non-square matrices and other types outside the table fail here, and LayOut reports
  // them.
  if (it == types.end()) return false;
  *out = it->second;
  return true;
}

bool IsSamplerType(const std::string& t) {
  return t.find("sampler") != std::string::npos && (t.rfind("sampler", 0) == 0 || t.rfind("isampler", 0) == 0 ||
                                                    t.rfind("usampler", 0) == 0);
}

struct Member {
  std::string type, name;
  uint32_t count = 0;  // array length, 0 = not an array
};

// "<type> a, b[4], c" after qualifiers: the members it declares.
bool ParseDeclarators(const std::vector<std::string>& t, size_t i, size_t end, std::vector<Member>& out, std::string& why) {
  // Qualifiers can also follow the "uniform" or "in" the caller has passed, as in "uniform highp
  // vec4 a". end is exclusive: block members stop before their ';', while whole statements include
  // it.
  i = SkipQualifiers(t, i);
  if (i >= end) {
    why = "a declaration without a type";
    return false;
  }
  const std::string type = t[i++];
  while (i < end) {
    Member m;
    m.type = type;
    // This also turns away an array length written on the type, as in "vec4[2] a", since the token
    // after the type is then '['.
    if (i >= end || !(isalpha(static_cast<unsigned char>(t[i][0])) || t[i][0] == '_')) {
      why = "expected a name after " + type;
      return false;
    }
    m.name = t[i++];
    if (i < end && t[i] == "[") {
      // The length has to be a single token, so "[2+2]" is refused.
      if (i + 2 >= end || t[i + 2] != "]") {
        why = "an array of " + m.name + " needs a plain number as its length";
        return false;
      }
      char* e = nullptr;
      const long n = strtol(t[i + 1].c_str(), &e, 0);
      // Base 0 accepts hexadecimal too, so 0x10 is 16. A macro name or "4u" leaves e on an unread
      // character and fails; a number too large for long is clamped by strtol and fails the range
      // test.
      if (*e != 0 || n < 1 || n > 4096) {
        why = "array length of " + m.name + " must be 1 to 4096";
        return false;
      }
      m.count = uint32_t(n);
      i += 3;
    }
    out.push_back(m);
    if (i < end && t[i] == ",") {
      ++i;
      continue;
    }
    // Initialisers end up here: "uniform float a = 1.0;" is refused at the '='.
    if (i < end && t[i] != ";") {
      why = "unexpected '" + t[i] + "' in the declaration of " + m.name;
      return false;
    }
    break;
  }
  return true;
}

struct Block {
  std::string glName;  // as the device sees it
  std::vector<Member> members;
  std::string declaration;  // the statement written out (explicit blocks), empty for the globals block
};

// std140 layout of a block's members into the reflection tables.
bool LayOut(const Block& b, uint32_t bufferIndex, uint32_t reg, GpuShaderBlobInfo& info, std::string& why) {
  // offset is the first free byte. For float a; vec3 b; float c; the offsets are 0, 16 and 28, and
  // the block ends at 32.
  uint32_t offset = 0;
  for (const Member& m : b.members) {
    TypeInfo ti;
    if (!LookUpType(m.type, &ti)) {
      why = "uniform " + m.name + ": type " + m.type + " is not supported in a uniform block";
      return false;
    }
    GpuBlobVariable v;
    v.name = m.name;
    v.buffer = bufferIndex;
    v.cls = ti.cls;
    v.columns = ti.columns;
    v.rows = ti.rows;
    v.elements = m.count;
    if (m.count) {
      // An array starts on a 16-byte boundary and its elements are spaced by whole 16-byte steps,
      // while the reported size stops at the last element's data. vec2 d[2] at offset 32 has
      // stride 16 and size 16 + 8 = 24, and the next member starts from 64, not from the unused
      // tail.
      const uint32_t stride = (ti.size + 15) / 16 * 16;
      offset = (offset + 15) / 16 * 16;
      v.offset = offset;
      v.size = (m.count - 1) * stride + ti.size;
      offset += m.count * stride;
    } else {
      offset = (offset + ti.align - 1) / ti.align * ti.align;
      v.offset = offset;
      v.size = ti.size;
      offset += ti.size;  // a matrix's rows are whole 16-byte registers already
    }
    info.variables.push_back(v);
  }
  // The caller passed the table's current length as bufferIndex, so the variables added above
  // already point at the entry pushed here.
  info.buffers.push_back({b.glName, reg, (offset + 15) / 16 * 16});
  return true;
}

// The semantic of a vertex input from its name.
bool InputSemantic(const std::string& name, GpuBlobInput* out) {
  // One prefix is removed, trailing digits become the index and the rest is looked up in lower
  // case: in_TextureCoord1 gives TEXCOORD with index 1.
  std::string s = name;
  for (const char* prefix : {"in_", "a_", "IN_", "A_"})
    if (s.rfind(prefix, 0) == 0) {
      s = s.substr(strlen(prefix));
      break;
    }
  size_t digits = s.size();
  while (digits > 0 && isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
  // Without digits the index is 0, so in_Colour and in_Colour0 mean the same input.
  const uint32_t index = digits < s.size() ? uint32_t(strtoul(s.c_str() + digits, nullptr, 10)) : 0;
  std::string base = s.substr(0, digits);
  for (char& c : base) c = char(tolower(static_cast<unsigned char>(c)));
  static const std::map<std::string, const char*> names = {
      {"position", "POSITION"},     {"colour", "COLOR"},        {"color", "COLOR"},       {"normal", "NORMAL"},
      {"texturecoord", "TEXCOORD"}, {"texcoord", "TEXCOORD"},   {"uv", "TEXCOORD"},       {"blendweight", "BLENDWEIGHT"},
      {"blendindices", "BLENDINDICES"}, {"psize", "PSIZE"},     {"tangent", "TANGENT"},   {"binormal", "BINORMAL"},
      {"fog", "FOG"},
  };
  auto it = names.find(base);
  if (it == names.end()) return false;
  out->semantic = it->second;
  out->index = index;
  return true;
}

std::string Where(const Statement& s) { return "line " + std::to_string(s.line) + ": "; }

}  // namespace

// Builds the blob for one stage. blob is written only on success; on failure error says what was
// refused, with a line number for problems found in a single statement.
bool Glsl_BuildBlob(const std::string& source, bool vertexStage, std::vector<uint8_t>& blob, std::string& error) {
  std::vector<Statement> statements;
  if (!SplitStatements(StripComments(source), statements, error)) return false;
  GpuShaderBlobInfo info;
  Block globals;
  globals.glName = vertexStage ? "kz_VSGlobals" : "kz_PSGlobals";
  std::vector<Block> blocks;
  std::vector<std::string> renames;  // pixel-stage names given the kz_ps_ prefix
  std::string body;
  bool globalsPlaced = false;
  const std::string prefix = "kz_ps_";
  std::set<std::string> inputKeys;
  for (const Statement& st : statements) {
    if (st.preprocessor) {
      if (StartsWithWord(st.text.substr(st.text.find('#') + 1), "version")) continue;  // the writer's own
      body += st.text + "\n";
      continue;
    }
    const std::vector<std::string> t = Tokens(st.text);
    const size_t q = SkipQualifiers(t, 0);
    std::string why;
    if (q < t.size() && t[q] == "uniform") {
      // A block: uniform Name { ... } [instance];
      if (q + 2 < t.size() && t[q + 2] == "{") {
        Block b;
        const std::string name = t[q + 1];
        // GLSL requires a block name used by both linked stages to be declared alike in both, so
        // the pixel stage's blocks get their own names: Light becomes kz_ps_Light.
        b.glName = vertexStage ? name : prefix + name;
        size_t i = q + 3;
        while (i < t.size() && t[i] != "}") {
          size_t end = i;
          while (end < t.size() && t[end] != ";" && t[end] != "}") ++end;
          if (end >= t.size() || t[end] != ";") {
            error = Where(st) + "member of block " + name + " not ended by ';'";
            return false;
          }
          if (!ParseDeclarators(t, i, end, b.members, why)) {
            error = Where(st) + why;
            return false;
          }
          i = end + 1;
        }
        const bool instance = i + 1 < t.size() && t[i + 1] != ";";
        // Members of a block without an instance name are global names and need the prefix as
        // well; with an instance they are reached through it and cannot clash.
        if (!vertexStage) {
          renames.push_back(name);
          if (!instance)
            for (const Member& m : b.members) renames.push_back(m.name);
        }
        b.declaration = st.text;
        blocks.push_back(b);
        body += st.text + "\n";
        continue;
      }
      std::vector<Member> ms;
      if (!ParseDeclarators(t, q + 1, t.size(), ms, why)) {
        error = Where(st) + why;
        return false;
      }
      // One test is enough because all names in a declaration share its type.
      if (!ms.empty() && IsSamplerType(ms[0].type)) {
        for (const Member& m : ms) {
          if (m.count) {
            error = Where(st) + "sampler arrays are not supported (" + m.name + ")";
            return false;
          }
          // The slot is the number of samplers seen so far: the first gets 0, the next 1.
          info.samplers.push_back({m.name, uint32_t(info.samplers.size())});
        }
        // Samplers stay as loose uniforms, since GLSL does not allow them inside a uniform block.
        body += st.text + "\n";
        continue;
      }
      for (const Member& m : ms) {
        globals.members.push_back(m);
        if (!vertexStage) renames.push_back(m.name);
      }
      if (!globalsPlaced) {
        // The block's text cannot be written until all loose uniforms are known, so a marker holds
        // the place of the first one. Later ones move up to it, which keeps them declared ahead of
        // the code that uses them.
        body += "@@GLOBALS@@\n";
        globalsPlaced = true;
      }
      continue;
    }
    if (vertexStage && q < t.size() && (t[q] == "in" || t[q] == "attribute")) {
      std::vector<Member> ms;
      if (!ParseDeclarators(t, q + 1, t.size(), ms, why)) {
        error = Where(st) + why;
        return false;
      }
      for (const Member& m : ms) {
        GpuBlobInput in;
        if (!InputSemantic(m.name, &in)) {
          error = Where(st) + "vertex input " + m.name +
                  ": cannot tell its semantic (name it in_Position, in_Colour, in_Normal, in_TextureCoord ...)";
          return false;
        }
        // The key joins semantic and index, such as "COLOR#0", so in_Colour and in_Color in one
        // shader are refused as duplicates.
        if (!inputKeys.insert(in.semantic + "#" + std::to_string(in.index)).second) {
          error = Where(st) + "vertex input " + m.name + ": a second input of " + in.semantic + " " +
                  std::to_string(in.index);
          return false;
        }
        // The location is the input's position in info.inputs, so this line must run before the
        // push_back. "attribute" is rewritten as "in", the form the core profile accepts.
        body += "layout(location = " + std::to_string(info.inputs.size()) + ") in " + ms[0].type + " " + m.name +
                (m.count ? "[" + std::to_string(m.count) + "]" : "") + ";\n";
        info.inputs.push_back(in);
      }
      continue;
    }
    // Functions, constants, structs, outputs and the pixel stage's inputs pass through as written.
    body += st.text + "\n";
  }

  // Registers: the globals block first, then the blocks in the order they were declared.
  uint32_t reg = 0;
  std::string globalsText;
  if (!globals.members.empty()) {
    // Registers and buffer indices advance together from 0. With loose uniforms the globals block
    // takes 0 and the first declared block 1; without them that block takes 0.
    if (!LayOut(globals, uint32_t(info.buffers.size()), reg++, info, error)) return false;
    globalsText = "uniform " + globals.glName + " {\n";
    for (const Member& m : globals.members)
      globalsText += "  " + m.type + " " + m.name + (m.count ? "[" + std::to_string(m.count) + "]" : "") + ";\n";
    // There is no instance name, so the shader's code goes on using the bare member names.
    globalsText += "};";
  }
  for (const Block& b : blocks)
    if (!LayOut(b, uint32_t(info.buffers.size()), reg++, info, error)) return false;
  // The globals block counts too, which leaves room for 13 declared blocks when there are loose
  // uniforms.
  if (info.buffers.size() > kMaxBlocksPerStage) {
    error = "more than 14 uniform blocks in one stage";
    return false;
  }
  const size_t at = body.find("@@GLOBALS@@");
  if (at != std::string::npos) body.replace(at, strlen("@@GLOBALS@@"), globalsText);

  // GLSL wants #version ahead of everything but blanks and comments, so it comes before the
  // defines, and the source's own version line was dropped above.
  std::string code = "#version 330 core\n";
  // A line such as "#define tint kz_ps_tint" renames declarations and uses alike without editing
  // the body. The reflected variables keep the plain name tint, while declared blocks are listed
  // under the prefixed one.
  for (const std::string& r : renames) code += "#define " + r + " " + prefix + r + "\n";
  code += body;
  info.code = code;
  blob = GpuShaderBlob_Build(info);
  return true;
}

}  // namespace kztools
