// Fuzz target for glyph records read in place: the input becomes the glyph area of a data image
// whose one FONT record (format 17, an SDF spread when bit 0 of the first byte is set) lists
// (first byte >> 1) % 48 glyphs at the offsets the next little-endian u16 pairs give, counted from
// the glyph area's start, so offsets, codes, boxes and kerning-pair counts all come from the input.
// The reader must keep every glyph and pair inside the image; the font is then measured and drawn
// (kerning lookups included) on the null device. Seeds: writer-made glyph records.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSeeds.h"
#include "host/gpu/GpuNullDevice.h"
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

namespace fuzz_glyph_records {

namespace {
DummyConsole s_quiet;
constexpr uint32_t kRecord = 16, kEntry = 120, kName = 8, kGlyphs = 160;

void Put32(std::vector<uint8_t>& b, uint32_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

// The input of a few well-formed glyphs: count byte, offsets, then 18-byte records and pairs.
std::vector<uint8_t> SeedOf(int glyphs, bool sdf) {
  std::vector<uint8_t> in(1 + 2 * size_t(glyphs), 0);
  in[0] = uint8_t(glyphs << 1 | (sdf ? 1 : 0));
  std::vector<uint8_t> records;
  std::vector<uint16_t> offsets;
  for (int i = 0; i < glyphs; ++i) {
    offsets.push_back(uint16_t(1 + 2 * glyphs + records.size()));
    const int16_t r[9] = {int16_t('a' + i), int16_t(i * 8), 0, 6, 9, 7, 1, 0, int16_t(i % 2)};
    records.insert(records.end(), reinterpret_cast<const uint8_t*>(r), reinterpret_cast<const uint8_t*>(r) + 18);
    if (i % 2) {
      const int16_t pair[2] = {int16_t('a' + i - 1), -2};
      records.insert(records.end(), reinterpret_cast<const uint8_t*>(pair), reinterpret_cast<const uint8_t*>(pair) + 4);
    }
  }
  for (int i = 0; i < glyphs; ++i) std::memcpy(&in[1 + 2 * size_t(i)], &offsets[size_t(i)], 2);
  in.insert(in.end(), records.begin(), records.end());
  return in;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Graphics_SetDebugSink([](const char*) {});
  Graphics_SetMessageSink([](const char*) {});
  VM_SetErrorHandler([](const char*) {});
  Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
  GR_D3D_Init(nullptr, 64, 64, 0);
  std::vector<uint8_t> white(64 * 64 * 4, 255);
  Texture_CreateFromMemory(64, 64, white.data(), uint32_t(white.size()), 6);
  fuzzseeds::FromArguments(*argc, *argv, "glyph_records", [](const std::string& dir) {
    fuzzseeds::Write(dir + "/four", SeedOf(4, false));
    fuzzseeds::Write(dir + "/eight_sdf", SeedOf(8, true));
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  g_pErrorConsole = &s_quiet;
  g_pDebugConsole = &s_quiet;
  std::vector<uint8_t> image(kGlyphs, 0);
  image.insert(image.end(), data, data + size);
  // The chunk body at 0: one slot, the record at kRecord.
  Put32(image, 0, 1);
  Put32(image, 4, kRecord);
  std::memcpy(&image[kName], "f", 2);
  const uint32_t count = (uint32_t(data[0]) >> 1) % 48;
  const uint32_t head[15] = {kName, kName, 0x41400000u /* 12.0f */, 0, 0, 32, 127, kEntry, 0x3F800000u, 0x3F800000u,
                             0, 0, (data[0] & 1) ? 4u : 0u, 0, count};
  std::memcpy(&image[kRecord], head, sizeof head);
  if (kRecord + 60 + count * 4 > kEntry) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t rel = 0;
    if (1 + 2 * i + 1 < size) std::memcpy(&rel, data + 1 + 2 * i, 2);
    Put32(image, kRecord + 60 + 4 * i, kGlyphs + rel);
  }
  const int16_t entry[11] = {0, 0, 64, 64, 0, 0, 64, 64, 64, 64, 0};
  std::memcpy(&image[kEntry], entry, sizeof entry);
  DataImage_Set(image.data(), uint32_t(image.size()), false);
  CChunk chunk;
  chunk.data = image.data();
  chunk.size = kRecord;
  chunk.fileOffset = 0;
  if (Font_LoadChunkOfVersion(chunk, 17) && Font_Exists(0)) {
    GR_Text_SetFont(0);
    static const char* kText = "abcdefgh hgfedcba\nbab";
    GR_Text_Width(kText, -1, -1);
    GR_Text_Draw(0, 0, kText, -1, 20);
    GR_Text_DrawTransformedColour(5, 5, kText, -1, -1, 1.5f, 1, 12, 0xFF, 0xFF00, 0xFF0000, 0xFFFFFF, 1);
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

}  // namespace fuzz_glyph_records
