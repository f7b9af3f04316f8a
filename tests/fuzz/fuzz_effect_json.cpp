// Fuzz target for effect descriptions (the JSON of FEDS entries and "<name>_info" globals): any text
// either parses into a description whose every value block holds exactly elements x max(arraysize,
// 1) values of its type, or is refused with "JSON parse error". Seeds: corpus/effect_json.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runner/effect/Effects.h"
#include "runner/graphics/GraphicsConsole.h"

namespace fuzz_effect_json {

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Graphics_SetDebugSink([](const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::string error;
  EffectInfo* info = EffectInfo_Parse(reinterpret_cast<const char*>(data), size, "fuzzed", &error);
  if (!info) {
    if (error != "JSON parse error") std::abort();
    return 0;
  }
  for (const EffectParameterInfo& p : info->params) {
    if (p.elements < 0 || p.arraySize < 0 || p.elements > kEffectMaxElements || p.arraySize > kEffectMaxArraySize)
      std::abort();
    const size_t n = size_t(p.Count());
    for (const EffectValueBlock* b : {&p.defaults, &p.min, &p.max}) {
      if (!b->present) continue;
      const size_t held = b->floats.size() + b->ints.size() + b->bools.size() + b->names.size();
      if (held != n) std::abort();
    }
  }
  delete info;
  return 0;
}

}  // namespace fuzz_effect_json
