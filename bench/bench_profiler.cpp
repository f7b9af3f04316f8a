// The frame profiler's Push + Pop pair (the cost every profiled built-in and code entry pays), the
// routine -> table index lookup a built-in called through a method value pays while profiling, and
// the overlay's CPU per frame on the null device: hidden, and shown with the frame-time, log and
// texture windows open.
#include <benchmark/benchmark.h>

#include <utility>

#include "host/gpu/GpuNullDevice.h"
#include "runner/code/Code_Function.h"
#include "runner/debug/DebugOverlay.h"
#include "runner/debug/Profiler.h"
#include "runner/function/Function_Debug.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/VertexBuilder.h"

namespace {

void BM_PushPop(benchmark::State& state)
{
    Profiler::Init(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    Profiler::Push(kProfilerKindEngine, kProfRegionDoAStep);
    for (auto _ : state) {
        Profiler::Push(kProfilerKindBuiltin, 42);
        Profiler::Pop();
    }
    Profiler::Pop();
    Profiler::EndFrame();
    Profiler::Free();
}
BENCHMARK(BM_PushPop);

// A table of 2800 built-ins with distinct routines (the runtime's size); the routine looked up is
// the first record's, the far end of a search from the back.
template <int K> void DistinctRoutine(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}
template <int... K> void AddRoutines(std::integer_sequence<int, K...>)
{
    (Code_Function_Add("bench_routine", &DistinctRoutine<K>, 0, false), ...);
}

void BM_IndexOfRoutine(benchmark::State& state)
{
    Code_Function_Free();
    AddRoutines(std::make_integer_sequence<int, 2800>());
    const BuiltinRoutine first = g_BuiltinFunctions[0].routine;
    for (auto _ : state) benchmark::DoNotOptimize(Code_Function_IndexOfRoutine(first));
    Code_Function_Free();
}
BENCHMARK(BM_IndexOfRoutine);

// One overlay frame (BeginFrame and EndFrame with the draw of its windows, then the vertex flush and
// frame end that End_Frame makes after it, which recycle the vertex ring the draw lists fill; not
// End_Frame itself, whose wait for the display would be timed) on a 1280 x 720 null device;
// argument 0 hidden, 1 shown with FPS, Log and Textures open.
void OverlayFrame()
{
    DebugOverlay_BeginFrame();
    DebugOverlay_EndFrame();
    VertexBuilder_Flush();
    VertexBuilder_EndFrame();
}

void BM_OverlayFrame(benchmark::State& state)
{
    Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
    GR_D3D_Init(nullptr, 1280, 720, 0);
    DebugOverlay_ChangeWindows(0, ~0u);
    if (state.range(0)) DebugOverlay_ChangeWindows(kOverlayOpen | kOverlayFPS | kOverlayLog | 0x400u, 0);
    for (int k = 0; k < 10; ++k) DebugOverlay_AppendLog("a line of the log that the console shows\n");
    for (int k = 0; k < 10; ++k) {
        OverlayFrame();
    }
    for (auto _ : state) {
        OverlayFrame();
    }
    DebugOverlay_ChangeWindows(0, ~0u);
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
}
BENCHMARK(BM_OverlayFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
