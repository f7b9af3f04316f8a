// Fuzz target for the images a sprite is added from (sprite_add and download completions): the
// first byte is the frame count (0 to 7), the rest the image data, told apart by its first bytes
// (JPEG, GIF, PNG, the raw pixel block). A raw block's declared size must be held by the block; the
// strip is cut into frames with their textures, boxes and masks on the null device. Seeds: a raw
// block and a PNG strip.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSeeds.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/gc/GC.h"
#include "runner/gc/VariableNames.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/run/Console.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/Error.h"
#include "tools/datawin/Png.h"

namespace fuzz_sprite_image {

namespace {
DummyConsole s_quiet;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Graphics_SetDebugSink([](const char*) {});
  Graphics_SetMessageSink([](const char*) {});
  VM_SetErrorHandler([](const char*) {});
  Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
  GR_D3D_Init(nullptr, 64, 64, 0);
  fuzzseeds::FromArguments(*argc, *argv, "sprite_image", [](const std::string& dir) {
    std::vector<uint8_t> raw = {3, 0x13, 0xAB, 0xA1, 0x5C, 0, 0, 0, 6, 0, 0, 2, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) raw.insert(raw.end(), {uint8_t(i * 20), 0x40, 0x80, uint8_t(i % 3 ? 255 : 0)});
    fuzzseeds::Write(dir + "/raw", raw);
    std::vector<uint8_t> png;
    kztools::Png_EncodeRGBA(fuzzseeds::Picture(12, 4), 12, 4, png);
    png.insert(png.begin(), 2);
    fuzzseeds::Write(dir + "/png_strip", png);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  static bool names = (Variable_InitNameTables(0, 16), true);
  (void)names;
  g_pErrorConsole = &s_quiet;
  g_pDebugConsole = &s_quiet;
  GC_Init();
  const int32_t index = Sprite_AddEmpty();
  CSprite* s = Sprite_GetByIndex(index);
  const int32_t frames = data[0] % 8;
  s->LoadFromImageData(data + 1, int32_t(size - 1), frames, (data[0] & 8) != 0, (data[0] & 16) != 0,
                       (data[0] & 32) != 0, 0, 0, (data[0] & 64) != 0);
  Sprite_FreeAll();
  GC_Shutdown();
  return 0;
}

}  // namespace fuzz_sprite_image
