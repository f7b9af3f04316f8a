// A vector sprite frame of 10,000 triangles with anti-alias fringes on the null device: 1,000
// separate squares (two fill triangles and four fringe edges, eight fringe triangles, each), placed
// by one object, drawn scaled and turned with SWF anti-aliasing on. Each iteration transforms every
// vertex, builds the fringes, colours and batches everything. Target: under 1 ms of CPU.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/gpu/GpuNullDevice.h"
#include "runner/function/Function_Draw.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/sprite/Sprite.h"
#include "runner/value/RValue.h"
#include "tools/datawin/VectorWrite.h"

namespace {

std::vector<uint8_t> Squares() {
  kztools::SVectorDesc d;
  d.format = 6;
  kztools::SVectorShape shape;
  kztools::SVectorSubshape sub;
  kztools::SVectorFill f;
  f.colour = 0xFF3080FFu;
  sub.fills.push_back(f);
  for (int i = 0; i < 1000; ++i) {
    const float x = float(i % 40) * 12.f, y = float(i / 40) * 12.f;
    kztools::SVectorPart p;
    p.fill = 0;
    p.vertices = {x, y, x + 10, y, x + 10, y + 10, x, y + 10};
    p.triangles = {0, 1, 2, 2, 3, 0};
    kztools::Vector_DeriveFringes(p);
    sub.parts.push_back(std::move(p));
  }
  shape.subshapes.push_back(std::move(sub));
  d.shapes.push_back(std::move(shape));
  d.frames.push_back({kztools::SVectorObject{}});
  return kztools::Vector_EncodeSWF(d);
}

void BM_VectorFrameWithFringes(benchmark::State& state) {
  Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
  GR_D3D_Init(nullptr, 1280, 720, 0);
  {
    RValue on, result;
    RValue_InitUndefined(&result);
    RValue_SetReal(&on, 1);
    F_DrawEnableSwfAA(result, nullptr, nullptr, 1, &on);
    const std::vector<uint8_t> data = Squares();
    CSprite sprite;
    if (!sprite.LoadSWF(data.data(), data.size(), 240, 150)) {
      state.SkipWithError("the vector data did not load");
    } else {
      sprite.type = SPRITE_SWF;
      Start_Frame();
      Graphics_SetViewArea(0, 0, 1280, 720, 0);
      float angle = 0;
      for (auto _ : state) {
        angle += 1;
        sprite.DrawSWFFrame(0, 240, 150, 640, 360, 1.5f, 1.5f, angle, 0xFFFFFF, 1);
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
      }
      End_Frame(false);
    }
    sprite.Free();
    RValue_SetReal(&on, 0);
    F_DrawEnableSwfAA(result, nullptr, nullptr, 1, &on);
  }
  Texture_FreeAll();
  Graphics_Shutdown();
  Graphics_SetDeviceFactory(nullptr);
}
BENCHMARK(BM_VectorFrameWithFringes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
