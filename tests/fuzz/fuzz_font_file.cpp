// Fuzz target for font files read at run time: the input is a TrueType/OpenType file handed to a
// new file font (as font_add does once it has read the file). FreeType's refusal must only make the
// font invalid; a font it opens gets its glyph table and kerning built, then glyphs rasterised into
// a small glyph cache (plain, then as distance fields) and a line drawn on the null device.
// Seeds: the installed DejaVu fonts (fonts-dejavu-core).
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSeeds.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/font/Font.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"

namespace fuzz_font_file {

namespace {
DummyConsole s_quiet;

std::vector<uint8_t> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Graphics_SetDebugSink([](const char*) {});
  Graphics_SetMessageSink([](const char*) {});
  VM_SetErrorHandler([](const char*) {});
  Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
  GR_D3D_Init(nullptr, 64, 64, 0);
  fuzzseeds::FromArguments(*argc, *argv, "font_file", [](const std::string& dir) {
    fuzzseeds::Write(dir + "/sans", ReadAll("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    fuzzseeds::Write(dir + "/mono", ReadAll("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (4u << 20)) return 0;
  g_pErrorConsole = &s_quiet;
  g_pDebugConsole = &s_quiet;
  Font_SetTexturePageSize(128);
  auto* bytes = static_cast<uint8_t*>(KZ_ALLOC(size));
  std::memcpy(bytes, data, size);
  {
    ROzovAV font;
    font.size = 11;
    font.first = 32;
    font.last = 127;
    font.InitFromMemory(bytes, int32_t(size), "fuzz");
    if (font.valid) {
      static const uint32_t kLine[] = {'A', 'V', 'a', 'g', 'W', '@', 0xE9, 0x25AF, 0x10000, 0};
      font.Draw(2, 2, kLine, 0xFFFFFF, 1);
      font.SetSDF(true);
      font.DrawTransformed(2, 30, kLine, 2, 2, 30, 0xFFFFFF, 1);
      VertexBuilder_Flush();
    }
    font.FreeTexture();
  }
  Font_SetTexturePageSize(1024);
  // Each run is a frame: a vertex buffer drawn from stays taken until the frame ends, so without
  // an end the batcher makes a new one for each full buffer, and they add up over the runs.
  VertexBuilder_EndFrame();
  return 0;
}

}  // namespace fuzz_font_file
