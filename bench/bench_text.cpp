// Text drawing, measuring, glyph rasterising and background sprite loads.
//   BM_DrawCachedGlyphs: GR_Text_Draw of 1,000 characters (20 lines of 50) of DejaVu Sans at 12 pt,
//     every glyph already in the glyph cache, on the null device: the CPU cost of the quads (target:
//     under 0.2 ms; compare_love_text.sh prints LOVE 11.4's love.graphics.print of the same text).
//   BM_DrawCachedGlyphsGL: the same on the GL device (Mesa offscreen), the batch's submission to the
//     driver left out of the time as LOVE's print leaves it out.
//   BM_StringWidth1K: GR_Text_Width of a 1,024-character line (target: under 20 us).
//   BM_GlyphCacheMiss/<points>/<sdf>: rasterising one glyph into an emptied cache (FreeType load,
//     render, distance field for SDF, the cell's copy and upload), plain and SDF at 12, 24, 48 pt.
//   BM_SpriteAddExtFrames: sprite_add_ext of a 2048 x 2048 PNG from the game's folder: the main
//     thread's time per frame (TextureLoadManager::Update) while the image decodes on a worker
//     (target: under 1 ms), reported with the frames it took and the decode's wall time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/file/FileResolve.h"
#include "runner/font/Font.h"
#include "runner/font/Font_Main.h"
#include "runner/gc/GC.h"
#include "runner/gc/VariableNames.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Graphics_Text.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/platform/JobManager.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "tools/datawin/Png.h"

namespace {

// 20 lines of 50 printable characters.
std::string Text1000() {
  std::string t;
  for (int line = 0; line < 20; ++line) {
    for (int i = 0; i < 50; ++i) t += char(33 + (line * 7 + i * 13) % 94);
    if (line < 19) t += '\n';
  }
  return t;
}

// Font files are looked for in the game's folders first: give them some.
void Roots() {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/kz_bench_text/";
  std::filesystem::create_directories(dir);
  File_SetRoots(dir.c_str(), dir.c_str());
}

void StartNull() {
  Roots();
  Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
  GR_D3D_Init(nullptr, 1280, 720, 0);
  Start_Frame();
  Graphics_SetViewArea(0, 0, 1280, 720, 0);
}

void Stop() {
  GR_Text_Reset();
  Font_ResetTable();
  End_Frame(false);
  Texture_FreeAll();
  Graphics_Shutdown();
  Graphics_SetDeviceFactory(nullptr);
}

int32_t AddFont(float points) { return Font_Add("DejaVuSans.ttf", points, false, false, 32, 127); }

// With `timeFlush` off the batch's submission to the device is left out of the time (the driver's
// work, which LOVE's print does not include either: its batch is flushed when the frame ends).
void DrawCached(benchmark::State& state, bool timeFlush) {
  const std::string text = Text1000();
  GR_Text_SetFont(AddFont(12));
  GR_Text_Draw(0, 0, text.c_str(), -1, -1);  // every glyph into the cache
  VertexBuilder_Flush();
  for (auto _ : state) {
    GR_Text_Draw(8, 8, text.c_str(), -1, -1);
    if (!timeFlush) state.PauseTiming();
    VertexBuilder_Flush();
    VertexBuilder_EndFrame();
    if (!timeFlush) state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

void BM_DrawCachedGlyphs(benchmark::State& state) {
  StartNull();
  DrawCached(state, true);
  Stop();
}
BENCHMARK(BM_DrawCachedGlyphs)->Unit(benchmark::kMicrosecond);

void BM_DrawCachedGlyphsGL(benchmark::State& state) {
  std::string err;
  static std::unique_ptr<IGpuContextProvider> provider;
  if (!provider) provider = GpuEgl_CreateSurfaceless(&err);
  if (!provider) {
    state.SkipWithError(("no GL context: " + err).c_str());
    return;
  }
  g_RenderStateManager = RenderStateManager();
  Graphics_SetDeviceFactory([]() -> IGpuDevice* {
    IGpuDevice* d = nullptr;
    GpuDevice_CreateGL(provider.get(), GpuGLOptions{}, &d);
    return d;
  });
  GR_D3D_Init(nullptr, 1280, 720, 0);
  Roots();
  Start_Frame();
  Graphics_SetViewArea(0, 0, 1280, 720, 0);
  DrawCached(state, false);
  Stop();
}
BENCHMARK(BM_DrawCachedGlyphsGL)->Unit(benchmark::kMicrosecond);

void BM_StringWidth1K(benchmark::State& state) {
  StartNull();
  GR_Text_SetFont(AddFont(12));
  std::string line;
  for (int i = 0; i < 1024; ++i) line += char(33 + (i * 13) % 94);
  int64_t sum = 0;
  for (auto _ : state) sum += GR_Text_Width(line.c_str(), -1, -1);
  benchmark::DoNotOptimize(sum);
  Stop();
}
BENCHMARK(BM_StringWidth1K)->Unit(benchmark::kMicrosecond);

// Each iteration empties the cache and rasterises the next glyph of the printable range.
void BM_GlyphCacheMiss(benchmark::State& state) {
  StartNull();
  ROzovAV* f = Font_GetByIndex(AddFont(float(state.range(0))));
  if (state.range(1)) f->SetSDF(true);
  uint32_t code = 33;
  f->GetGlyph('W', true);  // cells large enough for the range
  for (auto _ : state) {
    state.PauseTiming();
    f->cache.Layout();
    state.ResumeTiming();
    f->GetGlyph(code, true);
    code = code == 126 ? 33 : code + 1;
  }
  state.SetLabel(state.range(1) ? "sdf" : "plain");
  Stop();
}
BENCHMARK(BM_GlyphCacheMiss)
    ->Args({12, 0})->Args({24, 0})->Args({48, 0})->Args({12, 1})->Args({24, 1})->Args({48, 1})
    ->Unit(benchmark::kMicrosecond);

// A 2048 x 2048 PNG of noise (so decoding takes its real time) in a folder of its own.
std::string BigPng() {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/kz_bench_text/";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "big.png";
  if (!std::filesystem::exists(path)) {
    std::vector<uint8_t> px(size_t(2048) * 2048 * 4);
    uint32_t s = 12345;
    for (auto& b : px) b = uint8_t((s = s * 1664525u + 1013904223u) >> 24);
    std::vector<uint8_t> png;
    kztools::Png_EncodeRGBA(px, 2048, 2048, png);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
  return dir;
}

void BM_SpriteAddExtFrames(benchmark::State& state) {
  StartNull();
  const std::string dir = BigPng();
  File_SetRoots(dir.c_str(), dir.c_str());
  JobManager_Global().Init();
  Variable_InitNameTables(0, 16);
  GC_Init();
  double worstDecodingUs = 0, buildUs = 0, frames = 0, decodeMs = 0;
  int64_t loads = 0;
  for (auto _ : state) {
    AsyncCompletion_Clear();
    const auto start = std::chrono::steady_clock::now();
    const int32_t i = Sprite_AddExt("big.png", 1, 0, 0, false);
    int n = 0;
    double decoding = 0;
    while (AsyncCompletion_Count() == 0) {
      const bool before = Sprite_GetFrameCount(i) == 0;
      const auto f0 = std::chrono::steady_clock::now();
      TextureLoadManager_Get().Update();
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - f0).count();
      if (before && Sprite_GetFrameCount(i) > 0) {
        buildUs = std::max(buildUs, us);  // the frame that builds the sprite
      } else {
        decoding += us;
        worstDecodingUs = std::max(worstDecodingUs, us);
        ++n;
      }
      if (AsyncCompletion_Count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    decodeMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    frames += n;
    state.SetIterationTime(decoding / 1e6 / std::max(n, 1));
    Sprite_Delete(i);
    ++loads;
  }
  state.counters["worst_decoding_frame_us"] = worstDecodingUs;
  state.counters["build_frame_us"] = buildUs;
  state.counters["frames_per_load"] = frames / double(loads);
  state.counters["load_ms"] = decodeMs / double(loads);
  AsyncCompletion_Clear();
  Sprite_ResetTable();
  GC_Shutdown();
  JobManager_Global().Shutdown();
  File_SetRoots(nullptr, nullptr);
  Stop();
}
BENCHMARK(BM_SpriteAddExtFrames)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
