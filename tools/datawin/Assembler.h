// Byte-code assembler: turns listing text (one instruction per line, see tools/README.md) into the
// instruction words of a code entry, with the variable and function uses that the data-file
// writer links into the VARI and FUNC chains.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/datawin/GameDesc.h"

namespace kztools {

struct SAsmOptions {
  int formatVersion = 17;  // below 15 the older opcode numbering is emitted
  // Resolves asset names used as `@name` operands and as variable scopes (`obj_player.x`).
  std::function<std::optional<int32_t>(const std::string&)> resolveAsset;
};

// A further code entry that starts inside this code (a function defined in a script).
struct SAsmEntryPoint {
  std::string name;
  uint32_t offset = 0;
  int line = 0;
};

struct SAsmOutput {
  SCodeEntry code;  // bytes, uses, locals, args, flags
  std::vector<SAsmEntryPoint> entries;
};

// Assembles `text`; string literals are interned into `strings`. Returns false with a message of
// the form "line N: ..." on the first error.
bool Asm_Assemble(const std::string& text, CStringPool& strings, const SAsmOptions& options, SAsmOutput& out,
                  std::string& error);

// The encoding of one instruction word, for tests and tools: opcode byte, two type nibbles and
// the low 16 bits.
inline uint32_t Asm_Word(uint8_t opcode, int t1, int t2, int low16) {
  return (static_cast<uint32_t>(opcode) << 24) | (static_cast<uint32_t>(t2 & 15) << 20) |
         (static_cast<uint32_t>(t1 & 15) << 16) | (static_cast<uint32_t>(low16) & 0xFFFFu);
}

}  // namespace kztools
