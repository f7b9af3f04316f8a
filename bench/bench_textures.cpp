// Texture decoding and drawing primitives.
//   BM_PageQoi / BM_PagePng: one 2048 x 2048 page (flat regions, gradients, sprite-like detail and
//     some noise) decoded by QoiDecode and by libpng (GpuPng_DecodeInto) (target: QOI-type 3x faster).
//   BM_BoxDownscale: 2048 x 2048 to 1024 x 1024 (target: under 5 ms).
//   BM_CircleFilled24 / BM_RoundRect: one shape into the batcher on the null device, flushes
//     included (targets: under 300 ns and under 400 ns).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/gpu/GpuNullDevice.h"
#include "host/gpu/GpuPng.h"
#include "runner/gc/Nursery.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/ImageDecode.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/sprite/Primitives.h"
#include "tools/datawin/Png.h"
#include "tools/datawin/TextureEncode.h"

namespace {

constexpr uint32_t kSide = 2048;

// A texture page as a packer makes them: rectangles of sprites (flat fills with outlines,
// gradients, dithered noise) on transparent space.
const std::vector<uint8_t>& Page() {
  // Built on the first call and shared afterwards. The benchmarks call Page() ahead of their timed
  // loops, so generating the pixels is never measured.
  static std::vector<uint8_t> px = [] {
    std::vector<uint8_t> p(size_t(kSide) * kSide * 4, 0);
    uint32_t seed = 12345;
    // The fixed seed gives the same page in every run, which keeps timings and file_bytes
    // comparable. The uint32_t product wraps modulo 2^32, as the generator needs.
    auto rnd = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (uint32_t by = 0; by < kSide; by += 128)
      for (uint32_t bx = 0; bx < kSide; bx += 128) {
        // Each row of blocks shifts the pattern one column to the right: kind 0 sits at column 0
        // in row 0 and at column 1 in row 1, where (1 + 3) % 4 = 0.
        const uint32_t kind = (bx / 128 + by / 128 * 3) % 4, base = rnd();
        // Four pixels stay clear on each side of a 128-pixel block, leaving a 120 x 120 sprite and
        // 8 transparent pixels between neighbours.
        for (uint32_t y = by + 4; y < by + 124; ++y)
          for (uint32_t x = bx + 4; x < bx + 124; ++x) {
            uint8_t* t = &p[(size_t(y) * kSide + x) * 4];
            const bool edge = x == bx + 4 || y == by + 4 || x == bx + 123 || y == by + 123;
            if (kind == 0) {
              t[0] = uint8_t(base), t[1] = uint8_t(base >> 8), t[2] = uint8_t(base >> 16), t[3] = 255;
            } else if (kind == 1) {
              t[0] = uint8_t(x - bx), t[1] = uint8_t(y - by), t[2] = uint8_t(base), t[3] = 255;
            } else if (kind == 2) {
              const uint32_t r = rnd();
              t[0] = uint8_t(120 + (r & 15)), t[1] = uint8_t(80 + (r >> 8 & 15)), t[2] = uint8_t(40 + (r >> 16 & 15));
              t[3] = 255;
            } else {
              // The differences are unsigned and wrap left of or above the centre, but their
              // squares still come out right: x = bx + 4 gives -60 modulo 2^32, whose square is
              // 3600. Inside the disc d is at most 3599, so d / 16 peaks at 224 and fits the byte.
              const uint32_t d = (x - bx - 64) * (x - bx - 64) + (y - by - 64) * (y - by - 64);
              if (d < 3600) t[0] = 230, t[1] = uint8_t(d / 16), t[2] = 40, t[3] = uint8_t(d < 3000 ? 255 : 128);
            }
            // Runs after the fill so the outline replaces it, also around the disc, whose corners
            // are otherwise transparent.
            if (edge) t[0] = t[1] = t[2] = 0, t[3] = 255;
          }
      }
    return p;
  }();
  return px;
}

void BM_PageQoi(benchmark::State& state) {
  const std::vector<uint8_t> file = kztools::Qoi_Encode(Page(), kSide, kSide);
  for (auto _ : state) {
    int w = 0, h = 0;
    uint8_t* px = QoiDecode(file.data(), file.size(), &w, &h);
    benchmark::DoNotOptimize(px);
    // A new buffer is returned for each decode, so its release is part of the measured time.
    Image_Free(px);
  }
  // Counts decoded pixels, not file bytes: 16,777,216 per iteration.
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
  state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_PageQoi)->Unit(benchmark::kMillisecond);

void BM_PagePng(benchmark::State& state) {
  std::vector<uint8_t> file;
  kztools::Png_EncodeRGBA(Page(), kSide, kSide, file);
  // Allocated once and reused, so unlike the QOI loop this one pays for no output buffer of its
  // own.
  std::vector<uint8_t> out(size_t(kSide) * kSide * 4);
  for (auto _ : state) {
    const bool ok = GpuPng_DecodeInto(file.data(), file.size(), kSide, kSide, out.data());
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
  state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_PagePng)->Unit(benchmark::kMillisecond);

void BM_BoxDownscale(benchmark::State& state) {
  std::vector<uint8_t> dst(size_t(kSide / 2) * (kSide / 2) * 4);
  const std::vector<uint8_t>& src = Page();
  for (auto _ : state) {
    Bitmap_BoxDownscale2x(kSide / 2, kSide / 2, dst.data(), kSide, kSide, src.data());
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_BoxDownscale)->Unit(benchmark::kMillisecond);

// Taking the callable as a template parameter lets the compiler inline it, so no indirect call is
// added to a cost of a few hundred nanoseconds.
template <class Draw>
void ShapeLoop(benchmark::State& state, Draw draw) {
  Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
  GR_D3D_Init(nullptr, 1280, 720, 0);
  GR_Draw_Init_Circle_Tables();
  Start_Frame();
  uint32_t i = 0;
  for (auto _ : state) {
    // Positions sweep x over 0 to 1023 and y over 0 to 511; i = 5000 gives (904, 4).
    draw(float(i & 1023), float((i >> 10) & 511));
    // Flushing every 4096 shapes keeps the batch bounded and spreads the flush cost over them.
    if (++i % 4096 == 0) {
      VertexBuilder_Flush();
      VertexBuilder_EndFrame();
      Nursery_Reset();
    }
  }
  // Submits the last partial batch after timing has stopped, before the frame is closed.
  VertexBuilder_Flush();
  state.SetItemsProcessed(int64_t(state.iterations()));
  End_Frame(false);
  Texture_FreeAll();
  Graphics_Shutdown();
  Graphics_SetDeviceFactory(nullptr);
}

void BM_CircleFilled24(benchmark::State& state) {
  ShapeLoop(state, [](float x, float y) { GR_Draw_Circle(x, y, 12, false); });
}
BENCHMARK(BM_CircleFilled24);

void BM_RoundRect(benchmark::State& state) {
  ShapeLoop(state, [](float x, float y) { GR_Draw_Roundrect(x, y, x + 40, y + 20, 10, 10, false); });
}
BENCHMARK(BM_RoundRect);

}  // namespace

BENCHMARK_MAIN();
