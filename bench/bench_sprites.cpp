// Sprite drawing and precise collision.
//   BM_SpriteDraw: CSprite::Draw of a 32 x 32 sprite with culling on, on the null device, 10,000
//     sprites a frame (target: under 60 ns per sprite).
//   BM_SpriteFrameGL: one 1280 x 720 frame of 10,000 alpha-blended 32 x 32 sprites drawn through
//     CSprite::Draw on the GL device (Mesa offscreen), presented and waited for, as BM_GLFrame of
//     bench_gpu (target: no slower than LOVE 11.4's bunnymark of the same scene under Xvfb, see
//     compare_love_sprites.sh).
//   BM_PreciseWorstNonHit: two 64 x 64 precise masks, turned and scaled, on the same place, whose
//     masks never meet: every sample of the overlap is walked (target: under 30 us).
//   BM_NineSliceStretched / BM_NineSliceTiledCached: one 96 x 64 nine-slice draw, all parts
//     stretched, and with the centre repeated from the cache (target: tiled at most 2x stretched).
#include <benchmark/benchmark.h>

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
