// Surfaces, dynamic texture groups and filters on the GL device (EGL surfaceless; llvmpipe when there
// is no GPU):
//   BM_GroupBackgroundLoad: a dynamic group of 16 fioq pages of 2048 x 2048 loaded in the background
//     with fetching (files read and decoded on the job workers); counters: the main thread's time
//     per frame while loading (mean, 99th percentile and worst, as wall time and as the thread's CPU
//     time), the frames above 2 ms, and the frames and wall time the load took (target: main-thread
//     time per frame under 2 ms). KZ_BENCH_TRACE=1 prints each frame's time and request states.
//   BM_PageUpload / BM_RawUpload: one decoded 2048 x 2048 page made into a device texture through
//     the back end, and straight through the device (rgba8 or bgra8 texels, whole or in bands).
//   BM_SurfaceReadback: a 1280 x 720 rgba8 surface read back whole (Graphics_ReadTextureRegion)
//     (target: under 10 ms on llvmpipe).
//   BM_VideoFrameUpload: one 1280 x 720 RGBA video frame written from its buffer into its surface
//     the way video_draw does it (IBuffer::SetSurface), waited for (target: under 1 ms).
//   BM_FullScreenFilterPass: one full-screen filter's layer end over a 1280 x 720 surface (the
//     shader pass into a pooled surface and the copy back), waited for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/datafile/DataImage.h"
#include "runner/effect/Effects.h"
#include "runner/effect/FilterHost.h"
#include "runner/file/FileResolve.h"
#include "runner/gc/GC.h"
#include "runner/gc/VariableNames.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/platform/JobManager.h"
#include "runner/platform/Timing.h"
#include "runner/run/EventDispatch.h"
#include "runner/shader/Shader.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/TextureEncode.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 16;
constexpr uint32_t kSide = 2048;
constexpr int kW = 1280, kH = 720;

// A GL device for the whole run, with the graphics back end started on it.
bool StartGraphics() {
  static bool ok = [] {
    static std::unique_ptr<IGpuContextProvider> provider;
    std::string err;
    provider = GpuEgl_CreateSurfaceless(&err);
    if (!provider) return false;
    static IGpuContextProvider* p = provider.get();
    Graphics_SetDebugSink([](const char*) {});
    Graphics_SetDeviceFactory([]() -> IGpuDevice* {
      IGpuDevice* d = nullptr;
      GpuDevice_CreateGL(p, GpuGLOptions{}, &d);
      return d;
    });
    if (!GR_D3D_Init(nullptr, kW, kH, 0)) return false;
    Variable_InitNameTables(0, 16);
    GC_Init();
    GC_InitGameRoots(KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false), false);
    JobManager_Global().Init();
    GR_Draw_ResetToDefaults();
    Start_Frame();
    return true;
  }();
  return ok;
}

// A page with the detail of a packed sprite sheet: blocks of flat colour, gradients and noise.
std::vector<uint8_t> Page(uint32_t seed) {
  std::vector<uint8_t> p(size_t(kSide) * kSide * 4);
  for (uint32_t y = 0; y < kSide; ++y)
    for (uint32_t x = 0; x < kSide; ++x) {
      uint8_t* t = &p[(size_t(y) * kSide + x) * 4];
      const uint32_t block = (x / 128 + y / 128 * 16 + seed) % 3;
      seed = seed * 1664525u + 1013904223u;
      t[0] = block == 0 ? 200 : block == 1 ? uint8_t(x) : uint8_t(120 + (seed >> 28));
      t[1] = block == 0 ? 40 : uint8_t(y);
      t[2] = uint8_t(block * 90);
      t[3] = 255;
    }
  return p;
}

// The data file (kept: the group table points into it) and its pages in a bundle folder.
std::vector<uint8_t>& GroupImage() {
  static std::vector<uint8_t> image = [] {
    kztools::CGame g;
    kztools::STextureGroup group;
    group.name = "tg_bench";
    group.type = 1;
    group.directory = "pages";
    group.extension = ".tex";
    for (int k = 0; k < kPages; ++k) {
      kztools::STexture t;
      t.width = t.height = kSide;
      t.group = uint32_t(k);
      t.pageFile = kztools::Qoi_Encode(Page(uint32_t(k)), kSide, kSide);
      g.textures.push_back(std::move(t));
      group.textures.push_back(k);
    }
    g.textureGroups.push_back(group);
    const fs::path bundle = fs::temp_directory_path() / "kz_bench_surfaces";
    for (const auto& page : kztools::DataWin_BuildPageFiles(g)) {
      fs::create_directories((bundle / page.name).parent_path());
      std::ofstream(bundle / page.name, std::ios::binary)
          .write(reinterpret_cast<const char*>(page.bytes.data()), std::streamsize(page.bytes.size()));
    }
    File_SetRoots(bundle.string().c_str(), (bundle / "save").string().c_str());
    for (auto& t : g.textures) t.pageFile.clear();
    return kztools::DataWin_BuildOrThrow(g);
  }();
  return image;
}

bool LoadChunk(const char* tag, bool (*load)(const CChunk&)) {
  std::vector<uint8_t>& f = GroupImage();
  for (size_t at = 8; at + 8 <= f.size();) {
    uint32_t size = 0;
    std::memcpy(&size, &f[at + 4], 4);
    if (std::memcmp(&f[at], tag, 4) == 0) {
      CChunk c;
      Chunk_SetTag(&c, &f[at]);
      c.data = &f[at + 8];
      c.size = size;
      c.fileOffset = uint32_t(at + 8);
      return load(c);
    }
    at += 8 + size;
  }
  return false;
}

void BM_GroupBackgroundLoad(benchmark::State& state) {
  if (!StartGraphics()) {
    state.SkipWithError("no EGL/OpenGL context");
    return;
  }
  std::vector<uint8_t>& image = GroupImage();
  DataImage_Set(image.data(), uint32_t(image.size()), false);
  if (!LoadChunk("TGIN", TGIN_Load) || !LoadChunk("TXTR", TXTR_Load)) {
    state.SkipWithError("the group did not load");
    return;
  }
  TextureLoadManager& m = TextureLoadManager_Get();
  // Wall time of a frame's work counts whatever else the machine runs meanwhile; the main thread's
  // own CPU time is what the loading costs it.
  auto cpuMicros = [] {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
  };
  double worst = 0, total = 0, frames = 0, wall = 0, worstCpu = 0, totalCpu = 0;
  std::vector<double> cpuFrames;
  for (auto _ : state) {
    m.UnloadGroup(0);
    // The previous load's group request ends in the frame after its group was complete.
    while (m.groupRequests.count > 0 || m.textureRequests.count > 0) m.Update();
    const int64_t start = Timing_GetMicroseconds();
    if (!m.LoadGroup(0, true, true)) {
      state.SkipWithError("the group load did not start");
      return;
    }
    while (TextureGroup_GetStatus(0) != 3 && Timing_GetMicroseconds() - start < 120000000) {
      const int64_t t0 = Timing_GetMicroseconds(), c0 = cpuMicros();
      m.Update();
      const double cpu = double(cpuMicros() - c0) / 1000.0;
      worstCpu = std::max(worstCpu, cpu);
      cpuFrames.push_back(cpu);
      totalCpu += cpu;
      const double ms = double(Timing_GetMicroseconds() - t0) / 1000.0;
      if (std::getenv("KZ_BENCH_TRACE")) {
        std::string states;
        m.Lock();
        for (TextureLoadRequest* r = m.textureRequests.first; r; r = r->next) states += std::to_string(r->state) + " ";
        m.Unlock();
        const TextureGroup* g = TextureGroup_Get(0);
        std::fprintf(stderr, "frame %.0f: %.2f ms [%s] groups %d status %d (loaded %d fetched %d error %d)\n", frames,
                     ms, states.c_str(), m.groupRequests.count, TextureGroup_GetStatus(0), g->loaded, g->fetched,
                     g->loadError);
      }
      worst = std::max(worst, ms);
      total += ms;
      frames += 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(16));  // the rest of a 60 Hz frame
    }
    GR_D3D_Context->Flush();
    wall += double(Timing_GetMicroseconds() - start) / 1000.0;
  }
  state.counters["main_ms_per_frame_mean"] = frames ? total / frames : 0;
  state.counters["main_ms_per_frame_worst"] = worst;
  state.counters["main_cpu_ms_per_frame_mean"] = frames ? totalCpu / frames : 0;
  state.counters["main_cpu_ms_per_frame_worst"] = worstCpu;
  std::sort(cpuFrames.begin(), cpuFrames.end());
  state.counters["main_cpu_ms_per_frame_p99"] = cpuFrames.empty() ? 0 : cpuFrames[cpuFrames.size() * 99 / 100];
  state.counters["frames_over_2ms"] =
      double(cpuFrames.end() - std::upper_bound(cpuFrames.begin(), cpuFrames.end(), 2.0)) / double(state.iterations());
  state.counters["frames"] = frames / double(state.iterations());
  state.counters["load_wall_ms"] = wall / double(state.iterations());
  m.UnloadGroup(0);
}
BENCHMARK(BM_GroupBackgroundLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

// One decoded page made into a device texture (what the main thread does per page).
void BM_PageUpload(benchmark::State& state) {
  if (!StartGraphics()) {
    state.SkipWithError("no EGL/OpenGL context");
    return;
  }
  const std::vector<uint8_t> px = Page(7);
  double setup = 0, read = 0, release = 0;
  for (auto _ : state) {
    GPUTexture* t = Graphics_CreateTexture(0, 0, 0, 0, 6);
    t->width = t->height = int(kSide);
    int64_t a = Timing_GetMicroseconds();
    Graphics_SetupTextureWithPixels(t, px.data(), int(kSide), int(kSide));
    int64_t b = Timing_GetMicroseconds();
    uint8_t pixel[4];
    GR_D3D_Context->ReadTexture(t->resources->texture, 0, 0, 1, 1, pixel);
    int64_t c = Timing_GetMicroseconds();
    Graphics_FreeTexture(t);
    int64_t d = Timing_GetMicroseconds();
    setup += double(b - a) / 1000;
    read += double(c - b) / 1000;
    release += double(d - c) / 1000;
  }
  state.counters["setup_ms"] = setup / double(state.iterations());
  state.counters["read_ms"] = read / double(state.iterations());
  state.counters["free_ms"] = release / double(state.iterations());
}
BENCHMARK(BM_PageUpload)->Unit(benchmark::kMillisecond);

void BM_RawUpload(benchmark::State& state) {
  if (!StartGraphics()) return;
  const std::vector<uint8_t> px = Page(7);
  GpuTextureDesc d;
  d.width = d.height = kSide;
  d.format = state.range(0) ? EGpuFormat::BGRA8 : EGpuFormat::RGBA8;
  for (auto _ : state) {
    GpuSubresourceData init{px.data(), kSide * 4};
    IGpuTexture* t = nullptr;
    GR_D3D_Device->CreateTexture(d, state.range(1) ? nullptr : &init, &t);
    if (state.range(1)) {
      for (uint32_t y = 0; y < kSide; y += 256) {
        GpuRect box{0, int32_t(y), int32_t(kSide), int32_t(y + 256)};
        GR_D3D_Context->UpdateTexture(t, 0, &box, px.data() + size_t(y) * kSide * 4, kSide * 4);
      }
    }
    uint8_t pixel[4];
    GR_D3D_Context->ReadTexture(t, 0, 0, 1, 1, pixel);
    t->Release();
  }
}
BENCHMARK(BM_RawUpload)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond);

void BM_SurfaceReadback(benchmark::State& state) {
  if (!StartGraphics()) {
    state.SkipWithError("no EGL/OpenGL context");
    return;
  }
  const int32_t s = Surface_Create(kW, kH, -1, 6);
  Surface_SetTarget(0, s, -1);
  GR_Draw_Clear_Alpha(0x336699, 1.0);
  Surface_ResetTarget();
  GPUTexture* t = Texture_GetRecord(Surface_GetTexture(s))->texture;
  for (auto _ : state) {
    uint8_t* block = Graphics_ReadTextureRegion(t, 0, 0, kW, kH);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
  Surface_Free(s, false);
}
BENCHMARK(BM_SurfaceReadback)->Unit(benchmark::kMillisecond);

void BM_VideoFrameUpload(benchmark::State& state) {
  if (!StartGraphics()) {
    state.SkipWithError("no EGL/OpenGL context");
    return;
  }
  const int32_t s = Surface_Create(kW, kH, -1, 6);
  const int32_t buffer = Buffer_Create(kW * kH * 4, eBuffer_Fixed, 1);
  IBuffer* b = Buffer_Get(buffer);
  uint8_t* bytes = b ? b->Data() : nullptr;
  if (!bytes) {
    state.SkipWithError("no frame buffer");
    return;
  }
  for (int32_t i = 0; i < kW * kH * 4; ++i) bytes[i] = uint8_t(i * 7 + (i >> 12));
  GPUTexture* t = Texture_GetRecord(Surface_GetTexture(s))->texture;
  for (auto _ : state) {
    b->SetSurface(s, 0);
    uint8_t* pixel = Graphics_ReadTextureRegion(t, 0, 0, 1, 1);  // waits for the upload
    benchmark::DoNotOptimize(pixel);
    std::free(pixel);
  }
  // The last texel must hold the frame's bytes, or nothing was uploaded.
  uint8_t* last = Graphics_ReadTextureRegion(t, kW - 1, kH - 1, 1, 1);
  if (!last || std::memcmp(last, bytes + (size_t(kW) * kH - 1) * 4, 4) != 0) state.SkipWithError("frame not in the surface");
  std::free(last);
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
  Buffer_Delete(buffer);
  Surface_Free(s, false);
}
BENCHMARK(BM_VideoFrameUpload)->Unit(benchmark::kMillisecond);

void BM_FullScreenFilterPass(benchmark::State& state) {
  if (!StartGraphics()) {
    state.SkipWithError("no EGL/OpenGL context");
    return;
  }
  static std::vector<uint8_t> file = [] {
    kztools::CGame g;
    kztools::SShader sh;
    sh.name = "filter_invert_shader";
    sh.vertex = R"(
uniform mat4 vx_Matrices[5];
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
out vec4 v_colour;
out vec2 v_uv;
void main() { gl_Position = vec4(in_Position, 1.0) * vx_Matrices[4]; v_colour = in_Colour; v_uv = in_TextureCoord; }
)";
    sh.fragment = R"(
uniform sampler2D vx_BaseTexture;
in vec4 v_colour;
in vec2 v_uv;
out vec4 o_colour;
void main() { vec4 c = texture(vx_BaseTexture, v_uv) * v_colour; o_colour = vec4(1.0 - c.rgb, c.a); }
)";
    g.shaders.push_back(sh);
    return kztools::DataWin_BuildOrThrow(g);
  }();
  DataImage_Set(file.data(), uint32_t(file.size()), false);
  for (size_t at = 8; at + 8 <= file.size();) {
    uint32_t size = 0;
    std::memcpy(&size, &file[at + 4], 4);
    if (std::memcmp(&file[at], "SHDR", 4) == 0) {
      CChunk c;
      Chunk_SetTag(&c, &file[at]);
      c.data = &file[at + 8];
      c.size = size;
      c.fileOffset = uint32_t(at + 8);
      Shader_Load(c);
    }
    at += 8 + size;
  }
  EffectInstance* fx = g_EffectsManager.CreateEffect("filter_invert");
  if (!fx) {
    state.SkipWithError("no filter");
    return;
  }
  auto* host = static_cast<FilterHost*>(fx->host);
  const int32_t app = Surface_Create(kW, kH, -1, 6);
  Surface_SetTarget(0, app, -1);
  GR_Draw_Clear_Alpha(0x336699, 1.0);
  g_EventType = 8;
  g_EventNumber = 0;
  uint8_t pixel[4];
  IGpuTexture* appTexture = Texture_GetRecord(Surface_GetTexture(app))->texture->resources->texture;
  for (auto _ : state) {
    host->LayerEnd();
    GR_D3D_Context->ReadTexture(appTexture, 0, 0, 1, 1, pixel);  // waits for the pass
    benchmark::DoNotOptimize(pixel[0]);
    g_EffectsManager.Step(nullptr);
  }
  g_EventType = 0;
  Surface_ResetTarget();
  Surface_Free(app, false);
}
BENCHMARK(BM_FullScreenFilterPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
