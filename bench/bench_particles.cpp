// The particle engine at 50,000 shape particles from one stream emitter, in its steady state (500
// particles born and 500 dying each step, each living 100 steps), on the null device.
//   BM_ParticleUpdate: one ParticleSystem_Update (target: under 3 ms).
//   BM_ParticleDraw: one ParticleSystem_Draw of the system into the vertex batch, flushed
//     (target: under 3 ms).
// Both report the particle count and the allocations of particle blocks and arrays made while they
// were measured (target: 0), and the update the same scene's ParticleSystem:update of LOVE 11.4
// (compare_love_particles.sh runs both).
//
// The scene, in LOVE's terms too: a 64 x 64 disk drawn at 0.2 to 0.4 of its size, growing 0.002 a
// step, 1 to 3 pixels a step in any direction, 0.05 pixels a step of gravity downwards, spinning 2
// degrees a step, going from white to orange while it fades to alpha 0, born in a 400 x 200 box.
#include <benchmark/benchmark.h>

#include "host/gpu/GpuNullDevice.h"
#include "runner/graphics/BuiltinImages.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/particle/Particle.h"
#include "runner/particle/ParticleDraw.h"
#include "runner/platform/Random.h"

namespace {

constexpr int kPerStep = 500;
constexpr int kLife = 100;

int32_t MakeScene()
{
    Particle_FreeAll();
    Random_SetSeed(1);
    const int32_t t = ParticleType_Create();
    ParticleType_Shape(t, 1);
    ParticleType_Size(t, 0.2f, 0.4f, 0.002f, 0);
    ParticleType_Speed(t, 1, 3, 0, 0);
    ParticleType_Direction(t, 0, 360, 0, 0);
    ParticleType_Gravity(t, 0.05f, 270);
    ParticleType_Orientation(t, 0, 360, 2, 0, false);
    ParticleType_Colour2(t, 0xFFFFFF, 0x0080FF);
    ParticleType_Alpha2(t, 1, 0);
    ParticleType_Life(t, kLife, kLife);
    const int32_t ps = ParticleSystem_Create(-1, false);
    const int32_t em = ParticleEmitter_Create(ps);
    ParticleEmitter_Region(ps, em, 440, 840, 260, 460, kPartRegionRectangle, kPartDistLinear);
    ParticleEmitter_Stream(ps, em, t, float(kPerStep));
    // Into the steady state: full, and every block made.
    for (int i = 0; i < kLife + 20; ++i) ParticleSystem_Update(ps);
    return ps;
}

void Report(benchmark::State& state, int32_t ps, const ParticleAllocStats& before)
{
    const ParticleAllocStats& after = Particle_AllocStats();
    state.counters["particles"] = double(ParticleSystem_ParticleCount(ps));
    state.counters["allocations"] = double((after.blocks - before.blocks) + (after.arrayGrowths - before.arrayGrowths));
}

void BM_ParticleUpdate(benchmark::State& state)
{
    const int32_t ps = MakeScene();
    const ParticleAllocStats before = Particle_AllocStats();
    for (auto _ : state) ParticleSystem_Update(ps);
    Report(state, ps, before);
    Particle_FreeAll();
}
BENCHMARK(BM_ParticleUpdate)->Unit(benchmark::kMillisecond);

void BM_ParticleDraw(benchmark::State& state)
{
    Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
    GR_D3D_Init(nullptr, 1280, 720, 0);
    Graphics_SetBuiltinImageBlock(g_BuiltinImageBlock, g_BuiltinImageBlockSize);
    Particle_CreateShapeTextures();
    const int32_t ps = MakeScene();
    Start_Frame();
    Graphics_SetViewArea(0, 0, 1280, 720, 0);
    const ParticleAllocStats before = Particle_AllocStats();
    for (auto _ : state) {
        ParticleSystem_Draw(ps, 0xFFFFFF, 1.0f);
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
    }
    Report(state, ps, before);
    state.counters["vertices"] = double(ParticleSystem_ParticleCount(ps)) * 6;
    Particle_Shutdown();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
}
BENCHMARK(BM_ParticleDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
