// Assembly text is outside input: any text must assemble or give an error message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/datawin/Assembler.h"

namespace fuzz_asm {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  kztools::CStringPool pool;
  kztools::SAsmOptions opt;
  opt.formatVersion = data[0] & 1 ? 14 : 17;  // both opcode numberings
  opt.resolveAsset = [](const std::string& n) -> std::optional<int32_t> {
    if (n == "obj") return 3;
    return std::nullopt;
  };
  kztools::SAsmOutput out;
  std::string error;
  kztools::Asm_Assemble(text, pool, opt, out, error);
  return 0;
}

}  // namespace fuzz_asm
