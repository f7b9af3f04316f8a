// Resource built-ins: room_get_info of a room with a 256 x 256-cell tilemap and 1,000 stored
// instances (the whole struct with its tile data, made and then left to the collector),
// animcurve_channel_evaluate on a 64-point channel, and path_rotate of a 10,000-point path. The
// built-ins are called as the interpreter calls them (result, self, other, count, arguments).
#include <benchmark/benchmark.h>

#include <cmath>

#include "runner/code/ScriptRuntime.h"
#include "runner/function/Function_AnimCurve.h"
#include "runner/function/Function_Path.h"
#include "runner/function/Function_Room.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Layer.h"
#include "runner/path/Path.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/value/RValue.h"

namespace {

// Times three built-ins called directly through their C++ routines, without running any script.
// Each benchmark first calls TheRuntime, which sets up the shared name tables, collector and layer
// manager, and then builds its own room, curve channel or path before the timed loop. Call passes
// the arguments and receives the result. The room and path tables are set up and freed inside
// their benchmarks, while the runtime stays up between them.
struct Runtime {
    Runtime()
    {
        Variable_InitNameTables(0, 16);
        GC_Init();
        global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, false);
        JS_InstallValueHooks();
        Instance_ResetPrototype();
        LayerManager::Startup();
        Room_SetNextInstanceId(100000);
    }
    ~Runtime()
    {
        LayerManager::Shutdown();
        GC_Shutdown();
        JS_ResetRuntimeObjects();
    }
    KZObjectBase* global;
};

// The function-local static is built on the first call and torn down at process exit. The
// benchmark library may run a function several times while choosing an iteration count, so
// repeated calls must reuse it.
Runtime& TheRuntime()
{
    static Runtime runtime;
    return runtime;
}

// Self and other are null, so this suits only built-ins that need no calling instance. The args
// array must hold at least argc values.
void Call(void (*routine)(RValue&, CInstance*, CInstance*, int32_t, RValue*), RValue& result, int32_t argc,
          RValue* args)
{
    routine(result, nullptr, nullptr, argc, args);
}

} // namespace

static void BM_RoomGetInfo(benchmark::State& state)
{
    TheRuntime();
    Room_Init();
    const int32_t index = Room_Add();
    CRoom* room = Room_GetByIndex(index);
    // Lays the instances out 100 to a row: number 250 goes to x 50, y 2.
    for (int32_t i = 0; i < 1000; ++i) CRoom::AddInstanceRecord(room, float(i % 100), float(i / 100), 0);
    CLayer* layer = LayerManager::AddLayer(room, 0, "tiles", kLayerKindRoom);
    auto* tilemap = static_cast<CLayerTilemapElement*>(LayerManager::TakeElement(kLayerElementTilemap));
    tilemap->tileset_index = 0;
    LayerManager::AddNewElement(room, layer, tilemap, false);
    LayerManager::ResizeTilemap(tilemap, 256, 256);
    // The resize comes first so that tiles has room for all 65,536 cells. Values cycle through 0
    // to 6.
    for (int32_t i = 0; i < 256 * 256; ++i) tilemap->tiles[i] = uint32_t(i % 7);
    RValue args[1];
    RValue_SetReal(&args[0], double(index));
    for (auto _ : state) {
        RValue result;
        Call(F_room_get_info, result, 1, args);
        benchmark::DoNotOptimize(result.obj);
        // Releasing the struct and collecting it are untimed, and doing so every iteration keeps
        // old results from piling up.
        state.PauseTiming();
        RValue_Free(&result);
        GC_CollectAll();
        state.ResumeTiming();
    }
    Room_Free();
}
BENCHMARK(BM_RoomGetInfo)->Unit(benchmark::kMillisecond);

static void BM_AnimCurveEvaluate64(benchmark::State& state)
{
    TheRuntime();
    auto* channel = new CAnimCurveChannel();
    CCurvePoint* points[64];
    for (int32_t i = 0; i < 64; ++i) {
        points[i] = new CCurvePoint();
        // Positions span 0 to 1 inclusive, since point 63 gives 63 / 63.
        points[i]->posx = float(i) / 63.0f;
        points[i]->value = std::sin(float(i) * 0.3f);
    }
    channel->SetPoints(points, 64);
    RValue args[2];
    RValue_InitObject(&args[0], channel);
    // The channel is otherwise held only by a local RValue, so it is rooted for the length of the
    // loop.
    GC_AddPermanentRoot(channel);
    double x = 0;
    for (auto _ : state) {
        RValue_SetReal(&args[1], x);
        RValue result;
        Call(F_animcurve_channel_evaluate, result, 2, args);
        benchmark::DoNotOptimize(result.val);
        // Steps of 0.0137 pass 1 after 73 calls (1.0001), and the wrap leaves 0.0001, so each
        // sweep samples slightly shifted positions.
        x += 0.0137;
        if (x > 1) x -= 1;
    }
    GC_RemovePermanentRoot(channel);
}
BENCHMARK(BM_AnimCurveEvaluate64);

static void BM_PathRotate10k(benchmark::State& state)
{
    TheRuntime();
    Path_Init();
    const int32_t index = Path_Add();
    CPath* path = Path_GetByIndex(index);
    path->SetClosed(false);
    for (int32_t i = 0; i < 10000; ++i) path->AddPoint(float(i % 100), float(i / 100), 100);
    RValue args[2];
    RValue_SetReal(&args[0], double(index));
    RValue_SetReal(&args[1], 1.0);
    for (auto _ : state) {
        RValue result;
        Call(F_path_rotate, result, 2, args);
    }
    Path_FreeAll();
}
BENCHMARK(BM_PathRotate10k)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
