// The drawing built-ins' own cost and a full frame through them.
//   BM_SpriteDrawDirect / BM_SpriteDrawBuiltin: 10,000 draws of a 32 x 32 table sprite on the null
//     device, by CSprite::Draw and through the draw_sprite_ext built-in (script values in, argument
//     decoding, the table lookup, the drawing-instance rule). The difference per sprite is the
//     built-in layer's cost (target: at most 100 ns).
//   BM_ShapeBuiltins: draw_rectangle, draw_circle and draw_line_colour through their built-ins on
//     the null device, per call.
//   BM_DrawSpriteExtFrameGL: one 1280 x 720 frame of 10,000 alpha-blended sprites drawn through
//     draw_sprite_ext on the GL device (Mesa offscreen), presented and waited for (target: at or
//     below 35.6 ms, LOVE 11.4 drawing the same 10,000 sprites on this machine's llvmpipe).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/gpu/GpuEglProvider.h"
#include "host/gpu/GpuGLDevice.h"
#include "host/gpu/GpuNullDevice.h"
#include "runner/function/Function_Draw.h"
#include "runner/function/Function_SpriteDraw.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/sprite/Primitives.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/RValue.h"

namespace {

constexpr int kSprites = 10000;

// A table sprite: 32 x 32, origin (16, 16), its own page.
int32_t MakeSprite() {
  const int32_t index = Sprite_AddEmpty();
  CSprite& s = *Sprite_GetByIndex(index);
  constexpr int size = 32;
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
  return index;
}

// The nine arguments of draw_sprite_ext for sprite q of the scene.
struct SceneArgs {
  std::vector<RValue> values;
  explicit SceneArgs(int32_t sprite) : values(size_t(kSprites) * 9) {
    for (int q = 0; q < kSprites; ++q) {
      RValue* v = &values[size_t(q) * 9];
      const double a[9] = {double(sprite), 0, double((q * 37) % 1248 + 16), double((q * 53) % 688 + 16), 1, 1, 0,
                           double(0xFFFFFF), 0.75};
      for (int i = 0; i < 9; ++i) RValue_SetReal(&v[i], a[i]);
    }
  }
};

void DrawBuiltinScene(SceneArgs& args) {
  RValue result;
  for (int q = 0; q < kSprites; ++q) F_DrawSpriteExt(result, nullptr, nullptr, 9, &args.values[size_t(q) * 9]);
}

void DrawDirectScene(CSprite& s) {
  for (int q = 0; q < kSprites; ++q)
    s.Draw(0, float((q * 37) % 1248 + 16), float((q * 53) % 688 + 16), 1, 1, 0, 0xFFFFFF, 0.75f);
}

struct NullSetup {
  NullSetup() {
    Variable_InitNameTables(0, 16);
    GC_Init();
    global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
    GR_D3D_Init(nullptr, 1280, 720, 0);
    Sprite_SetCulling(true);
  }
  ~NullSetup() {
    Sprite_ResetTable();
    Texture_FreeAll();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
    GC_Shutdown();
  }
  KZObjectBase* global = nullptr;
};

template <bool kBuiltin>
void BM_SpriteDraw(benchmark::State& state) {
  NullSetup setup;
  const int32_t sprite = MakeSprite();
  SceneArgs args(sprite);
  Start_Frame();
  Graphics_SetViewArea(0, 0, 1280, 720, 0);
  for (auto _ : state) {
    if (kBuiltin)
      DrawBuiltinScene(args);
    else
      DrawDirectScene(*Sprite_GetByIndex(sprite));
    VertexBuilder_Flush();
    VertexBuilder_EndFrame();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
  End_Frame(false);
}
void BM_SpriteDrawDirect(benchmark::State& state) { BM_SpriteDraw<false>(state); }
void BM_SpriteDrawBuiltin(benchmark::State& state) { BM_SpriteDraw<true>(state); }
BENCHMARK(BM_SpriteDrawDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteDrawBuiltin)->Unit(benchmark::kMicrosecond);

void BM_ShapeBuiltins(benchmark::State& state) {
  NullSetup setup;
  Start_Frame();
  Graphics_SetViewArea(0, 0, 1280, 720, 0);
  RValue rect[5], circle[4], line[6], result;
  const double r[5] = {10, 10, 50, 40, 0}, c[4] = {100, 100, 20, 0}, l[6] = {0, 0, 300, 200, 255, 65280};
  for (int i = 0; i < 5; ++i) RValue_SetReal(&rect[i], r[i]);
  for (int i = 0; i < 4; ++i) RValue_SetReal(&circle[i], c[i]);
  for (int i = 0; i < 6; ++i) RValue_SetReal(&line[i], l[i]);
  int n = 0;
  for (auto _ : state) {
    F_DrawRectangle(result, nullptr, nullptr, 5, rect);
    F_DrawCircle(result, nullptr, nullptr, 4, circle);
    F_DrawLineColour(result, nullptr, nullptr, 6, line);
    if (++n == 1000) {
      VertexBuilder_Flush();
      VertexBuilder_EndFrame();
      n = 0;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 3);
  End_Frame(false);
}
BENCHMARK(BM_ShapeBuiltins);

std::unique_ptr<IGpuContextProvider> g_provider;

void BM_DrawSpriteExtFrameGL(benchmark::State& state) {
  std::string err;
  if (!g_provider) g_provider = GpuEgl_CreateSurfaceless(&err);
  if (!g_provider) {
    state.SkipWithError(("no EGL context: " + err).c_str());
    return;
  }
  Variable_InitNameTables(0, 16);
  GC_Init();
  KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  GC_InitGameRoots(global, false);
  Graphics_SetDeviceFactory([]() -> IGpuDevice* {
    IGpuDevice* d = nullptr;
    GpuDevice_CreateGL(g_provider.get(), GpuGLOptions{}, &d);
    return d;
  });
  GR_D3D_Init(nullptr, 1280, 720, 0);
  Graphics_SetTimingMethod(2);  // no frame pacing: measure drawing only
  {
    SceneArgs args(MakeSprite());
    uint8_t pixel[4];
    for (auto _ : state) {
      Start_Frame();
      Graphics_SetViewArea(0, 0, 1280, 720, 0);
      DrawBuiltinScene(args);
      End_Frame(true);
      // Wait for the GPU: a one-pixel read-back of the back buffer.
      GR_D3D_Context->ReadTexture(GR_D3D_Device->GetBackBuffer(), 0, 0, 1, 1, pixel);
    }
  }
  Graphics_SetTimingMethod(1);
  Sprite_ResetTable();
  Texture_FreeAll();
  Graphics_Shutdown();
  Graphics_SetDeviceFactory(nullptr);
  GC_Shutdown();
}
BENCHMARK(BM_DrawSpriteExtFrameGL)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
