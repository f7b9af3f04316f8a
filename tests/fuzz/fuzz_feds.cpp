// Fuzz target for the FEDS reader: the input is the data image (a writer-made data file for the
// seeds) whose FEDS chunk is read; without a FORM header the whole input is the chunk body. Entry
// offsets and both texts of each entry must lie inside the image; each description is parsed as
// JSON and registered, and the registered descriptions are then looked up by name again.
// Seeds: writer-made files with filter and effect descriptions, a broken text and an empty one.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/datafile/DataImage.h"
#include "runner/effect/Effects.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/run/Console.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/datawin/DataWinWriter.h"

namespace fuzz_feds {

namespace {

std::vector<uint8_t> Seed(int variant) {
  kztools::CGame g;
  g.effects.push_back({"filter_a", R"({"name": "filter_a", "type": "filter", "parameters": [
      {"name": "p", "type": "float", "elements": 2, "arraysize": 2, "defaults": [1, 2, 3, 4]},
      {"name": "s", "type": "sampler", "elements": 1, "defaults": "spr", "options": "repeat|filter"}]})"});
  g.effects.push_back({"effect_b", R"({"type": "effect", "scriptname": "make_b"})"});
  if (variant > 0) g.effects.push_back({"broken", "{\"type\": "});
  if (variant > 1) g.effects.push_back({"", ""});
  return kztools::DataWin_BuildOrThrow(g);
}

volatile size_t s_sink;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Graphics_SetDebugSink([](const char*) {});
  fuzzseeds::FromArguments(*argc, *argv, "feds", [](const std::string& dir) {
    for (int v = 0; v < 3; ++v) fuzzseeds::Write(dir + "/seed_" + std::to_string(v), Seed(v));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DummyConsole quiet;
  g_pErrorConsole = &quiet;
  if (size < 4 || size > (1u << 20)) return 0;
  std::vector<uint8_t> image(data, data + size);
  DataImage_Set(image.data(), uint32_t(image.size()), false);
  CChunk chunk;
  chunk.data = image.data();
  chunk.size = uint32_t(image.size());
  if (size >= 8 && memcmp(data, "FORM", 4) == 0) {
    chunk.size = 0;
    for (size_t at = 8; at + 8 <= size;) {
      const uint32_t n = ReadLE32(image.data() + at + 4);
      if (memcmp(image.data() + at, "FEDS", 4) == 0) {
        chunk.data = image.data() + at + 8;
        chunk.size = uint32_t(std::min<uint64_t>(n, size - at - 8));
        chunk.fileOffset = uint32_t(at + 8);
        break;
      }
      at += 8 + uint64_t(n);
    }
  }
  if (FilterEffect_Load(chunk)) {
    for (const char* name : {"filter_a", "effect_b", "broken", ""})
      if (const EffectInfo* info = g_EffectsManager.GetEffectInfo(name)) s_sink = info->params.size();
  }
  g_EffectsManager.ClearInfos();
  DataImage_Clear();
  return 0;
}

}  // namespace fuzz_feds
