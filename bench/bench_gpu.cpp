// Batcher and device throughput.
//   BM_BatcherQuad: CPU cost of one textured quad through VertexBuilder_Alloc on the null device,
//     including the flush copies into the ring (target: under 25 ns per quad).
//   BM_BatcherTextureSwap: the same with a texture change on every quad (one draw each).
//   BM_GLFrame/N: one 1280x720 frame of N textured, blended quads on the GL device (Mesa
//     offscreen), presented and waited for; quads per 60 Hz frame = N / (time per frame / 16.7 ms).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/VertexBuilder.h"

namespace {

struct V24 {
  float u, v;
  uint32_t c;
  float x, y, z;
};

inline void WriteQuad(GPUTexture* tex, float x, float y) {
  auto* v = static_cast<V24*>(VertexBuilder_Alloc(PR_TRIANGLELIST, tex, 24, 6));
  v[0] = {0, 0, 0x80FFFFFF, x, y, 0};
  v[1] = {1, 0, 0x80FFFFFF, x + 16, y, 0};
  v[2] = {0, 1, 0x80FFFFFF, x, y + 16, 0};
  v[3] = {1, 0, 0x80FFFFFF, x + 16, y, 0};
  v[4] = {1, 1, 0x80FFFFFF, x + 16, y + 16, 0};
  v[5] = {0, 1, 0x80FFFFFF, x, y + 16, 0};
}

void BM_BatcherQuad(benchmark::State& state) {
  Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
  GR_D3D_Init(nullptr, 1280, 720, 0);
  GPUTexture* tex = Graphics_CreateTexture(16, 16, 0, 0, 6);
  memset(tex->cpuCopy, 0xFF, 16 * 16 * 4);
  Start_Frame();
  uint32_t i = 0;
  for (auto _ : state) {
    WriteQuad(tex, float(i & 1023), float((i >> 10) & 511));
    if (++i % 10000 == 0) {
      VertexBuilder_Flush();
      VertexBuilder_EndFrame();
    }
  }
  VertexBuilder_Flush();
  state.SetItemsProcessed(int64_t(state.iterations()));
  End_Frame(false);
  Graphics_FreeTexture(tex);
  Graphics_Shutdown();
  Graphics_SetDeviceFactory(nullptr);
}
BENCHMARK(BM_BatcherQuad);

// Every quad on another texture: one draw per quad (bind, map, draw) on the null device.
void BM_BatcherTextureSwap(benchmark::State& state) {
  Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
  GR_D3D_Init(nullptr, 1280, 720, 0);
  GPUTexture* tex[2] = {Graphics_CreateTexture(16, 16, 0, 0, 6), Graphics_CreateTexture(16, 16, 0, 0, 6)};
  Start_Frame();
  uint32_t i = 0;
  for (auto _ : state) {
    WriteQuad(tex[i & 1], float(i & 1023), 0);
    if (++i % 10000 == 0) {
      VertexBuilder_Flush();
      VertexBuilder_EndFrame();
    }
  }
  VertexBuilder_Flush();
  state.SetItemsProcessed(int64_t(state.iterations()));
  End_Frame(false);
  Graphics_FreeTexture(tex[0]);
  Graphics_FreeTexture(tex[1]);
  Graphics_Shutdown();
  Graphics_SetDeviceFactory(nullptr);
}
BENCHMARK(BM_BatcherTextureSwap);

std::unique_ptr<IGpuContextProvider> g_provider;

void BM_GLFrame(benchmark::State& state) {
  std::string err;
  if (!g_provider) g_provider = GpuEgl_CreateSurfaceless(&err);
  if (!g_provider) {
    state.SkipWithError(("no EGL context: " + err).c_str());
    return;
  }
  Graphics_SetDeviceFactory([]() -> IGpuDevice* {
    IGpuDevice* d = nullptr;
    GpuDevice_CreateGL(g_provider.get(), GpuGLOptions{}, &d);
    return d;
  });
  GR_D3D_Init(nullptr, 1280, 720, 0);
  Graphics_SetTimingMethod(2);  // no frame pacing: measure drawing only
  GPUTexture* tex = Graphics_CreateTexture(16, 16, 0, 0, 6);
  memset(tex->cpuCopy, 0xFF, 16 * 16 * 4);
  const int quads = int(state.range(0));
  uint8_t pixel[4];
  for (auto _ : state) {
    Start_Frame();
    for (int q = 0; q < quads; ++q) WriteQuad(tex, float((q * 37) % 1264), float((q * 53) % 704));
    End_Frame(true);
    // Wait for the GPU: a one-pixel read-back of the back buffer.
    GR_D3D_Context->ReadTexture(GR_D3D_Device->GetBackBuffer(), 0, 0, 1, 1, pixel);
  }
  state.counters["quads_per_60Hz_frame"] = benchmark::Counter(
      double(quads) * double(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
  Graphics_SetTimingMethod(1);
  Graphics_FreeTexture(tex);
  Graphics_Shutdown();
  Graphics_SetDeviceFactory(nullptr);
}
BENCHMARK(BM_GLFrame)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
