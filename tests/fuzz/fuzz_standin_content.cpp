// The stand-in's content tables are outside input to its generator: any text, as any of the ten
// tables (the first byte, modulo 10, chooses which: the seeds begin with a letter for it), must give the table or a message, and the language file
// is made from whatever was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/standin/gen/Content.h"

namespace fuzz_standin_content {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto& names = standin::Content_TableNames();
  const std::string& table = names[data[0] % names.size()];
  standin::Content content;
  std::string error;
  standin::Content_AddTable(table, std::string(reinterpret_cast<const char*>(data + 1), size - 1), content, error);
  standin::Content_StringsArray(content);
  return 0;
}

}  // namespace fuzz_standin_content
