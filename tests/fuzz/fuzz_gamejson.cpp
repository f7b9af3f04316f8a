// The JSON game description is outside input: any text must give a game or an error message.
// Files it names are never read here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/GameJson.h"

namespace fuzz_gamejson {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  kztools::CGame game;
  kztools::SJsonLoad load;
  std::string error;
  auto noFiles = [](const std::string&, std::vector<uint8_t>&) { return false; };
  if (!kztools::GameJson_Parse(text, "", game, load, error, noFiles)) return 0;
  std::vector<uint8_t> out;
  kztools::DataWin_Build(game, {}, out, error);
  kztools::DataWin_BuildDebugFile(game);
  return 0;
}

}  // namespace fuzz_gamejson
