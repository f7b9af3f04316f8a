// Fuzz target for the FONT reader and the glyph records it reads in place: the input is the data
// image; its first word names where the chunk body starts (the body runs to the end) and bit 0 of
// its fifth byte picks the record layout (set: format 17 and later). Record offsets, names, page
// entries, glyph lists and every glyph with its kerning pairs must be checked against the image;
// each font the reader keeps is then measured and drawn (every glyph, kerning lookups, gradients,
// rotations, a layout) on the null device. Seeds: writer-made FONT chunks of both layouts.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSeeds.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/base/TStringList.h"
#include "runner/datafile/DataFile.h"
#include "runner/datafile/DataImage.h"
#include "runner/font/Font.h"
#include "runner/font/Font_Main.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"
#include "tools/datawin/DataWinWriter.h"

namespace fuzz_font_chunk {

namespace {
DummyConsole s_quiet;

std::vector<uint8_t> Seed(const kztools::CGame& game) {
  std::vector<uint8_t> file = kztools::DataWin_BuildOrThrow(game);
  for (size_t at = 8; at + 8 <= file.size();) {
    uint32_t size;
    std::memcpy(&size, &file[at + 4], 4);
    if (std::memcmp(&file[at], "FONT", 4) == 0) {
      uint32_t body = uint32_t(at + 8);
      std::memcpy(&file[0], &body, 4);
      file[4] = game.header.formatVersion >= 17 ? 1 : 0;
      return file;
    }
    at += 8 + size;
  }
  return {};
}

void MakeSeeds(const std::string& dir) {
  for (int format : {17, 16}) {
    kztools::CGame g;
    g.header.formatVersion = format;
    kztools::STexture t;
    t.width = t.height = 64;
    g.textures.push_back(t);
    kztools::SPageEntry e;
    e.srcW = e.srcH = e.drawW = e.drawH = e.frameW = e.frameH = 64;
    g.pageEntries = {e};
    kztools::SFont f;
    f.name = "fnt";
    f.fontName = "Fuzz";
    f.pageEntry = 0;
    f.sdfSpread = format >= 17 ? 4 : 0;
    for (int c = 'a'; c <= 'h'; ++c) {
      kztools::SFontGlyph gl;
      gl.code = uint16_t(c);
      gl.x = int16_t((c - 'a') * 8);
      gl.w = 6, gl.h = 9, gl.shift = 7, gl.offset = 1;
      if (c == 'b') gl.kerning = {{'a', -1}, {'c', 2}};
      f.glyphs.push_back(gl);
    }
    kztools::SFont empty;
    empty.absent = true;
    g.fonts = {f, empty, f};
    fuzzseeds::Write(dir + "/fonts_" + std::to_string(format), Seed(g));
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Graphics_SetDebugSink([](const char*) {});
  Graphics_SetMessageSink([](const char*) {});
  VM_SetErrorHandler([](const char*) {});
  Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
  GR_D3D_Init(nullptr, 64, 64, 0);
  // Pages the records' entries may name (texture indices 0 and up).
  std::vector<uint8_t> white(64 * 64 * 4, 255);
  for (int i = 0; i < 4; ++i) Texture_CreateFromMemory(64, 64, white.data(), uint32_t(white.size()), 6);
  fuzzseeds::FromArguments(*argc, *argv, "font_chunk", MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > (1u << 20)) return 0;
  g_pErrorConsole = &s_quiet;
  g_pDebugConsole = &s_quiet;
  std::vector<uint8_t> image(data, data + size);
  DataImage_Set(image.data(), uint32_t(image.size()), false);
  uint32_t at;
  std::memcpy(&at, data, 4);
  if (at > size) at = uint32_t(size);
  CChunk chunk;
  chunk.data = image.data() + at;
  chunk.size = uint32_t(size - at);
  chunk.fileOffset = at;
  Font_LoadChunkOfVersion(chunk, (data[4] & 1) ? 17 : 16);
  static const char* kText = "ab\xc3\xa9" "cdefgh\nhgf edcba\r\nabc#\xe2\x96\xaf";
  for (int32_t i = 0; i < Font_Count(); ++i) {
    if (!Font_Exists(i)) continue;
    GR_Text_SetFont(i);
    GR_Text_Width(kText, -1, 40);
    GR_Text_Draw(3, 4, kText, -1, 30);
    GR_Text_DrawColour(3, 4, kText, 5, -1, 0xFF, 0xFF00, 0xFF0000, 0, 0.5f);
    GR_Text_DrawTransformed(10, 10, kText, -1, -1, 2, 0.5f, 33);
    TStringList list;
    float widest, height;
    GR_Text_Layout(kText, list, 50, 40, 3 | 1 << 8, true, 1, 2, 3, &widest, &height);
    GR_Text_DrawLayout(0, 0, list, 1, nullptr, true);
    VertexBuilder_Flush();
  }
  GR_Text_Reset();
  Font_ResetTable();
  DataImage_Clear();
  // Each run is a frame: a vertex buffer drawn from stays taken until the frame ends, so without
  // an end the batcher makes a new one for each full buffer, and they add up over the runs.
  VertexBuilder_EndFrame();
  return 0;
}

}  // namespace fuzz_font_chunk
