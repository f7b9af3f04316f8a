// Sprite drawing and precise collision.
//   BM_SpriteDraw: CSprite::Draw of a 32 x 32 sprite with culling on, on the null device, 10,000
//     sprites a frame (target: under 60 ns per sprite).
//   BM_SpriteFrameGL: one 1280 x 720 frame of 10,000 alpha-blended 32 x 32 sprites drawn through
//     CSprite::Draw on the GL device (Mesa offscreen), presented and waited for, as BM_GLFrame of
//     bench_gpu (target: no slower than LOVE 11.4's bunnymark of the same scene under Xvfb, see
//     compare_love_sprites.sh).
//   BM_Bunnymark / BM_BunnymarkWindow: the runner started in this process on a data file of N
//     instances of one object whose step event moves them under gravity and bounces them at the
//     room's edges (so sprites keep crossing the window's edge), each drawn by the default draw of
//     a 26 x 37 sprite with a soft alpha edge; whole frames (update, draw, present), ms per frame as
//     the best of 6 runs of 100 frames, and the CPU time of all the process's threads per frame. BM_Bunnymark draws on the null device (the CPU's share;
//     `draw_ms`: the draw passes alone, `draw_cpu_ms` the same in the thread's CPU time);
//     BM_BunnymarkWindow in a 1280 x 720 window on the GL device (skipped without a display; under
//     Xvfb that is Mesa's llvmpipe), beside bench/love_bunnies in compare_love_sprites.sh.
//   BM_PreciseWorstNonHit: two 64 x 64 precise masks, turned and scaled, on the same place, whose
//     masks never meet: every sample of the overlap is walked (target: under 30 us).
//   BM_NineSliceStretched / BM_NineSliceTiledCached: one 96 x 64 nine-slice draw, all parts
//     stretched, and with the centre repeated from the cache (target: tiled at most 2x stretched).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/gc/GC.h"
#include "runner/gc/VariableNames.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/RenderStateManager.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/platform/MemoryManager.h"
#include "runner/sprite/NineSlice.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteCollide.h"
#include "runner/sprite/Sprite_Main.h"
#include "host/window/Window.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/run/RunDraw.h"
#include "tools/datawin/GameJson.h"
#include "tools/datawin/Png.h"

namespace {

constexpr int kSprites = 10000;

// A 32 x 32 sprite with origin (16, 16) drawn from an owned entry on a page of its own.
void MakeSprite(CSprite& s, int size = 32) {
  std::vector<uint8_t> px(size_t(size) * size * 4, 0xFF);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 0xC0;
  const int t = Texture_CreateFromMemory(size, size, px.data(), uint32_t(px.size()), 6);
  auto* e = new TexturePageEntry();
  std::memset(e, 0, sizeof *e);
  e->srcW = e->drawW = e->frameW = int16_t(size);
  e->srcH = e->drawH = e->frameH = int16_t(size);
  e->page = uint16_t(t);
  s.entries = {e};
  s.ownsEntries = true;
  s.ownedEntryCount = 1;
  s.textures = {t};
  s.frameCount = 1;
  s.width = s.height = size;
  s.xOrigin = s.yOrigin = size / 2;
  s.bboxRight = s.bboxBottom = float(size - 1);
  s.ComputeCullRadius();
}

void DrawScene(CSprite& s) {
  for (int q = 0; q < kSprites; ++q)
    s.Draw(0, float((q * 37) % 1248 + 16), float((q * 53) % 688 + 16), 1, 1, 0, 0xFFFFFF, 0.75f);
}

void BM_SpriteDraw(benchmark::State& state) {
  Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
  GR_D3D_Init(nullptr, 1280, 720, 0);
  Sprite_SetCulling(true);
  {
    CSprite s;
    MakeSprite(s);
    Start_Frame();
    Graphics_SetViewArea(0, 0, 1280, 720, 0);
    for (auto _ : state) {
      DrawScene(s);
      VertexBuilder_Flush();
      VertexBuilder_EndFrame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
    End_Frame(false);
    s.FreeTextures();
  }
  Texture_FreeAll();
  Graphics_Shutdown();
  Graphics_SetDeviceFactory(nullptr);
}
BENCHMARK(BM_SpriteDraw)->Unit(benchmark::kMicrosecond);

std::unique_ptr<IGpuContextProvider> g_provider;

void BM_SpriteFrameGL(benchmark::State& state) {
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
  {
    CSprite s;
    MakeSprite(s);
    uint8_t pixel[4];
    for (auto _ : state) {
      Start_Frame();
      Graphics_SetViewArea(0, 0, 1280, 720, 0);
      DrawScene(s);
      End_Frame(true);
      // Wait for the GPU: a one-pixel read-back of the back buffer.
      GR_D3D_Context->ReadTexture(GR_D3D_Device->GetBackBuffer(), 0, 0, 1, 1, pixel);
    }
    s.FreeTextures();
  }
  Graphics_SetTimingMethod(1);
  Texture_FreeAll();
  Graphics_Shutdown();
  Graphics_SetDeviceFactory(nullptr);
}
BENCHMARK(BM_SpriteFrameGL)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 64 x 64 precise sprite whose one mask is solid (or clear) everywhere.
// ---- The bunnymark: a game as a user of the engine writes it ----

// The create event: vx = (x mod 7) - 3 + 0.5; vy = (y mod 5) - 2 + 0.25.
const char* kBunnyCreate =
    "push.v self.x\npushi.e 7\nmod.i.v\npushi.e 3\nsub.i.v\npush.d 0.5\nadd.d.v\npop.v.v self.vx\n"
    "push.v self.y\npushi.e 5\nmod.i.v\npushi.e 2\nsub.i.v\npush.d 0.25\nadd.d.v\npop.v.v self.vy\n";

// The step event:
//   x += vx; y += vy; vy += 0.5;
//   if (x > room_width) { vx = -vx; x = room_width; } else if (x < 0) { vx = -vx; x = 0; }
//   if (y > room_height) { vy = -vy; y = room_height; } else if (y < 0) { vy = 0; y = 0; }
const char* kBunnyStep =
    "push.v self.x\npush.v self.vx\nadd.v.v\npop.v.v self.x\n"
    "push.v self.y\npush.v self.vy\nadd.v.v\npop.v.v self.y\n"
    "push.v self.vy\npush.d 0.5\nadd.d.v\npop.v.v self.vy\n"
    "push.v self.x\npushbltn.v room_width\nset.v.v gt\nbf xlow\n"
    "push.v self.vx\nneg.v\npop.v.v self.vx\npushbltn.v room_width\npop.v.v self.x\nb xdone\n"
    "xlow:\npush.v self.x\npushi.e 0\nset.i.v lt\nbf xdone\n"
    "push.v self.vx\nneg.v\npop.v.v self.vx\npushi.e 0\npop.v.i self.x\n"
    "xdone:\n"
    "push.v self.y\npushbltn.v room_height\nset.v.v gt\nbf ylow\n"
    "push.v self.vy\nneg.v\npop.v.v self.vy\npushbltn.v room_height\npop.v.v self.y\nb ydone\n"
    "ylow:\npush.v self.y\npushi.e 0\nset.i.v lt\nbf ydone\n"
    "pushi.e 0\npop.v.i self.vy\npushi.e 0\npop.v.i self.y\n"
    "ydone:\n";

std::string JsonText(const char* text) {
  std::string s = "\"";
  for (const char* p = text; *p; ++p) s += *p == '\n' ? std::string("\\n") : std::string(1, *p);
  return s + "\"";
}

// The bunny: 26 x 37, a colour gradient, opaque inside and fading over its outer three pixels
// (bench/love_bunnies makes the same picture).
std::vector<uint8_t> BunnyPixels() {
  constexpr int w = 26, h = 37;
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int edge = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(255 - x * 4);
      p[1] = uint8_t(128 + y * 3);
      p[2] = 200;
      p[3] = uint8_t(std::min(255, 40 + edge * 72));
    }
  return px;
}

// Writes the bunnymark's data file for n bunnies (the room is the 1280 x 720 window) and starts
// the runner on it with the given switches.
void StartBunnymark(int n, std::vector<std::string> switches) {
  const std::string dir = "/tmp/kz_bench_bunny_" + std::to_string(getpid());
  const std::string png = dir + ".png", win = dir + ".win";
  std::vector<uint8_t> file;
  kztools::Png_EncodeRGBA(BunnyPixels(), 26, 37, file);
  FILE* f = std::fopen(png.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  std::string json = "{\"window\": {\"width\": 1280, \"height\": 720},"
                     "\"sprites\": [{\"name\": \"spr_bunny\", \"png\": \"" + png + "\"}],"
                     "\"objects\": [{\"name\": \"obj_bunny\", \"sprite\": \"spr_bunny\", \"events\": ["
                     "{\"type\": \"create\", \"asm\": " + JsonText(kBunnyCreate) + "},"
                     "{\"type\": \"step\", \"asm\": " + JsonText(kBunnyStep) + "}]}],"
                     "\"rooms\": [{\"name\": \"rm\", \"width\": 1280, \"height\": 720, \"instances\": [";
  for (int k = 0; k < n; ++k) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s{\"object\": \"obj_bunny\", \"x\": %d, \"y\": %d, \"id\": %d}", k ? "," : "",
                  (k * 37) % 1280, (k * 53) % 720, 100000 + k);
    json += buf;
  }
  json += "]}]}";
  std::vector<uint8_t> bytes;
  std::string error;
  if (!kztools::GameJson_BuildDataWin(json, "/", bytes, error)) {
    std::fprintf(stderr, "bunnymark: %s\n", error.c_str());
    std::exit(1);
  }
  std::remove(png.c_str());
  f = std::fopen(win.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  std::vector<std::string> args = {"-game", win, "-noaudio", "-frames", "1000000"};
  args.insert(args.end(), switches.begin(), switches.end());
  Runner_Settings() = CRunSettings{};
  Runner_ParseCommandLine(&args);
  Run_SetPacing(false);
  Runner_PreInit();
  Runner_Init();
  std::remove(win.c_str());
}

double ThreadCpuMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Whole frames, best mean of 6 runs of 100 (after 30 frames of warm-up), as the peer reports.
void TimeBunnyFrames(benchmark::State& state, bool window) {
  auto frame = [&] {
    Run_MainLoopIteration();
    if (window) Run_ProcessMessages();
  };
  for (int f = 0; f < 30; ++f) frame();
  double best = 1e9;
  // The CPU time of every thread of the process (the software renderer's too) over all measured
  // frames: the work a frame costs, which a loaded machine changes less than the elapsed time.
  const std::clock_t cpu0 = std::clock();
  for (auto _ : state) {
    for (int run = 0; run < 6; ++run) {
      const auto t0 = std::chrono::steady_clock::now();
      for (int f = 0; f < 100; ++f) frame();
      best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 100);
    }
  }
  const double cpu = double(std::clock() - cpu0) * 1e3 / CLOCKS_PER_SEC / 600;
  state.counters["best_ms_per_frame"] = best;
  state.counters["cpu_ms_per_frame"] = cpu;
  std::printf("ours: %d bunnies, %.2f ms per frame (best of 6), %.2f ms of CPU per frame\n", int(state.range(0)), best, cpu);
  if (!window) {
    // The draw passes alone (the CPU's share of drawing: culling, the default draws, the batch),
    // elapsed and as this thread's CPU time (which a loaded machine changes less).
    double draw = 1e9, drawCpu = 1e9;
    for (int run = 0; run < 6; ++run) {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = ThreadCpuMs();
      for (int f = 0; f < 50; ++f) {
        Run_DrawRoom();
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
      }
      drawCpu = std::min(drawCpu, (ThreadCpuMs() - c0) / 50);
      draw = std::min(draw, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 50);
    }
    state.counters["draw_ms"] = draw;
    state.counters["draw_cpu_ms"] = drawCpu;
    // What one whole frame asks of the device: draws, buffer maps and state changes.
    if (auto* dev = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device)) {
      dev->ResetCalls();
      frame();
      std::printf("device calls in a frame: %llu draws (%llu of quads), %llu maps, %llu vertex-buffer binds, "
                  "%llu texture binds, %llu blend states, %llu shader sets, %llu render-target sets\n",
                  (unsigned long long)(dev->Calls(EGpuCall::Draw) + dev->Calls(EGpuCall::DrawQuads)),
                  (unsigned long long)dev->Calls(EGpuCall::DrawQuads), (unsigned long long)dev->Calls(EGpuCall::Map),
                  (unsigned long long)dev->Calls(EGpuCall::SetVertexBuffer),
                  (unsigned long long)dev->Calls(EGpuCall::SetPSShaderView),
                  (unsigned long long)dev->Calls(EGpuCall::SetBlendState),
                  (unsigned long long)(dev->Calls(EGpuCall::SetVertexShader) + dev->Calls(EGpuCall::SetPixelShader)),
                  (unsigned long long)dev->Calls(EGpuCall::SetRenderTargets));
    }
  }
  Run_EndGame();
  Runner_Shutdown();
  Run_ResetGlobals();
}

void BM_Bunnymark(benchmark::State& state) {
  StartBunnymark(int(state.range(0)), {"-headless"});
  TimeBunnyFrames(state, false);
}
BENCHMARK(BM_Bunnymark)->Arg(0)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BunnymarkWindow(benchmark::State& state) {
  if (!Window_DisplayAvailable()) {
    state.SkipWithError("no display (DISPLAY is unset)");
    return;
  }
  StartBunnymark(int(state.range(0)), {});
  TimeBunnyFrames(state, true);
}
BENCHMARK(BM_BunnymarkWindow)->Arg(0)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void MaskedSprite(CSprite& s, uint8_t fill) {
  s.frameCount = 1;
  s.width = s.height = 64;
  s.xOrigin = s.yOrigin = 32;
  s.bboxRight = s.bboxBottom = 63;
  s.collisionKind = COLLISION_PRECISE;
  CollisionMask m;
  m.size = 64 * 8;
  m.bits = static_cast<uint8_t*>(KZ_ALLOC(size_t(m.size)));
  std::memset(m.bits, fill, size_t(m.size));
  s.masks = {m};
  s.masksBuilt = true;
}

void BM_PreciseWorstNonHit(benchmark::State& state) {
  CSprite solid, clear;
  MaskedSprite(solid, 0xFF);
  MaskedSprite(clear, 0x00);
  const SpritePlacement a{200, 200, 1.5f, 1.5f, 30}, b{200, 200, 1.25f, 1.5f, -45};
  // The boxes of the turned sprites (half diagonals of their scaled squares, about their centres).
  const SpriteRect ra{136, 136, 264, 264}, rb{140, 140, 260, 260};
  for (auto _ : state) {
    bool hit = SpriteCollide_Instances(&solid, 0, ra, a, &clear, 0, rb, b, false);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_PreciseWorstNonHit)->Unit(benchmark::kMicrosecond);

// The same worst case with both frames scaled a hundred thousand times (upright, then turned): each
// texel covers 10^10 pixels, and the boxes overlap over 10^13 samples.
void BM_PreciseScaledFarUp(benchmark::State& state) {
  CSprite solid, clear;
  MaskedSprite(solid, 0xFF);
  MaskedSprite(clear, 0x00);
  const float S = 1e5f, turn = state.range(0) ? 30.0f : 0.0f, half = 32 * S * (state.range(0) ? 1.42f : 1.0f);
  const SpritePlacement a{0, 0, S, S, turn}, b{0, 0, S, S, -turn};
  const SpriteRect r{-half, -half, half, half};
  for (auto _ : state) {
    bool hit = SpriteCollide_Instances(&solid, 0, r, a, &clear, 0, r, b, false);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_PreciseScaledFarUp)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void NineSliceBench(benchmark::State& state, bool tiled) {
  Variable_InitNameTables(0, 16);
  GC_Init();
  Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
  GR_D3D_Init(nullptr, 1280, 720, 0);
  {
    CSprite s;
    MakeSprite(s);
    auto* ns = new CNineSliceData();
    ns->left = ns->top = ns->right = ns->bottom = 8;
    ns->enabled = true;
    if (tiled) ns->tileModes[CNineSliceData::kCentre] = 1;
    s.SetNineSlice(ns);
    Start_Frame();
    Graphics_SetViewArea(0, 0, 1280, 720, 0);
    uint32_t i = 0;
    for (auto _ : state) {
      ns->Draw(float(i & 511), float((i >> 9) & 255), 96, 64, 0, 0xFFFFFF, 1, 0, &s, false);
      if (++i % 1000 == 0) {
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
      }
    }
    VertexBuilder_Flush();
    End_Frame(false);
    s.SetNineSlice(nullptr);
    s.FreeTextures();
  }
  Texture_FreeAll();
  Graphics_Shutdown();
  Graphics_SetDeviceFactory(nullptr);
  GC_Shutdown();
}
void BM_NineSliceStretched(benchmark::State& state) { NineSliceBench(state, false); }
void BM_NineSliceTiledCached(benchmark::State& state) { NineSliceBench(state, true); }
BENCHMARK(BM_NineSliceStretched);
BENCHMARK(BM_NineSliceTiledCached);

}  // namespace

BENCHMARK_MAIN();
