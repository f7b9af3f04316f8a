// Fuzz target for the TGIN reader: the input is the data image (a writer-made data file for the
// seeds) whose TGIN chunk is read; without a FORM header the whole input is the chunk body. Every
// record, text and list must be checked against the image. A table that loads is then walked as the
// runner walks it: the mapping onto the (empty) texture table, each list entry, the group status
// and the file name of a page of each group, whose texts come from the input.
// Seeds: writer-made files with Default, dynamic and nameless groups and all four lists.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/datafile/DataImage.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/run/Console.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/datawin/DataWinWriter.h"

namespace fuzz_tgin {

namespace {

std::vector<uint8_t> Seed(int variant) {
  kztools::CGame g;
  kztools::STexture t;
  t.width = 4;
  t.height = 4;
  g.textures = {t, t, t};
  kztools::STextureGroup d;
  d.name = "Default";
  d.textures = {0};
  d.sprites = {0, 3};
  kztools::STextureGroup dyn;
  dyn.name = variant == 1 ? "__KZ__internal" : "tg_dyn";
  dyn.type = 1;
  dyn.directory = variant == 2 ? std::string() : std::string("pages");
  dyn.extension = ".png";
  dyn.textures = {1, 2, 7};
  dyn.fonts = {1};
  dyn.tilesets = {4, 5, 6};
  g.textureGroups = {d, dyn};
  return kztools::DataWin_BuildOrThrow(g);
}

volatile int32_t s_sink;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Graphics_SetDebugSink([](const char*) {});
  fuzzseeds::FromArguments(*argc, *argv, "tgin", [](const std::string& dir) {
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
      if (memcmp(image.data() + at, "TGIN", 4) == 0) {
        chunk.data = image.data() + at + 8;
        chunk.size = uint32_t(std::min<uint64_t>(n, size - at - 8));
        chunk.fileOffset = uint32_t(at + 8);
        break;
      }
      at += 8 + uint64_t(n);
    }
  }
  if (TGIN_Load(chunk)) {
    TextureGroup_MapTextures();
    TextureGroup_AssignTextures();
    for (int32_t g = 0; g < TextureGroup_Count(); ++g) {
      const TextureGroup* group = TextureGroup_Get(g);
      for (int32_t list = 0; list < 3; ++list)
        for (int32_t i = 0; i < 4; ++i) s_sink = TextureGroup_GetListEntry(g, list, i);
      for (int32_t k = 0; k < std::min(group->textureCount, 64); ++k) s_sink = group->textures[k];
      TextureGroup_UpdateStatus(g);
      s_sink = TextureGroup_GetStatus(g);
      TextureRecord page;
      page.group = g;
      page.fileNumber = g * 7;
      char name[260];
      if (TextureGroup_FileName(&page, name, sizeof name)) s_sink = int32_t(std::strlen(name));
      if (group->name) s_sink = TextureGroup_Find(group->name, nullptr) != nullptr;
    }
  }
  TextureGroup_FreeAll();
  DataImage_Clear();
  return 0;
}

}  // namespace fuzz_tgin
