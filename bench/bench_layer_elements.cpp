// Layer element built-ins and sequence element drawing.
//
// Targets: 10,000 sprite elements created (layer_sprite_create) and destroyed (layer_sprite_destroy)
// through the built-ins in under 1 ms per frame, with no allocation once the pools and maps have
// grown; 1,000 sequence elements of one graphic track each drawn in under 2 ms of CPU on the
// headless null device.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "host/gpu/GpuNullDevice.h"
#include "runner/code/Code_Function.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/function/FunctionTable.h"
#include "runner/gc/GC.h"
#include "runner/gc/VariableNames.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/VertexBuilder.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Layer.h"
#include "runner/layer/Layer_SequenceDraw.h"
#include "runner/room/Room_Class.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceTracks.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"

#include "bench/BenchHeapCount.h"

namespace {

// Builds the least of the runner that the layer built-ins need, without a data file: name tables,
// collector, global struct, function table and a room with one layer. Each benchmark makes its
// own, and the destructor takes the global state down again for the next one.
struct Runtime {
    Runtime()
    {
        Variable_InitNameTables(0, 16);
        GC_Init();
        global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, false);
        JS_InstallValueHooks();
        // Empties the function table first, so that registration starts from the same state in
        // each benchmark.
        Code_Function_Free();
        LayerManager::RegisterFunctions();
        room = new CRoom();
        // The create built-in is called with a layer id but no room, so the running room is set
        // here.
        g_RunRoom = room;
        layer = LayerManager::AddLayer(room, 0, "Assets", kLayerKindRoom);
    }
    ~Runtime()
    {
        // The layers go while their room still exists; the room was made with new here and is
        // deleted here.
        Room_FreeLayers(room);
        g_RunRoom = nullptr;
        delete room;
        Code_Function_Free();
        GC_Shutdown();
        JS_ResetRuntimeObjects();
    }
    // Looks a built-in up once, so that the timed loop calls through a plain pointer and pays
    // nothing for the name search. The name has to be a registered one, as the index is used as
    // found.
    BuiltinRoutine Routine(const char* name)
    {
        int32_t index = -1;
        Code_Function_Find(name, &index);
        return g_BuiltinFunctions[index].routine;
    }
    KZObjectBase* global;
    CRoom* room;
    CLayer* layer;
};

}  // namespace

static void BM_SpriteElementsCreateDestroy(benchmark::State& state)
{
    Runtime rt;
    const int count = (int)state.range(0);
    BuiltinRoutine create = rt.Routine("layer_sprite_create"), destroy = rt.Routine("layer_sprite_destroy");
    std::vector<double> ids((size_t)count);
    RValue args[4], result;
    // One frame creates all the elements and then destroys them in the same order, so the layer
    // peaks at count elements.
    auto frame = [&] {
        // Set again on each frame, because the destroy loop below reuses this slot for element ids
        // and leaves the last one in it.
        RValue_SetReal(&args[0], rt.layer->id);
        RValue_SetReal(&args[3], 0);
        for (int k = 0; k < count; ++k) {
            RValue_SetReal(&args[1], k);
            RValue_SetReal(&args[2], k);
            create(result, nullptr, nullptr, 4, args);
            ids[(size_t)k] = result.val;
        }
        for (int k = 0; k < count; ++k) {
            RValue_SetReal(&args[0], ids[(size_t)k]);
            destroy(result, nullptr, nullptr, 1, args);
        }
    };
    frame();  // the pools and the element map grow once
    // Taken after the warm-up frame, so growth of the pools and maps is not counted. The counter
    // below is the total over all timed frames, not a figure per frame.
    const int64_t before = g_heapAllocations;
    for (auto _ : state) frame();
    state.counters["allocations"] = double(g_heapAllocations - before);
    // Comes out as 0 when every create was matched by a destroy.
    state.counters["elements_left"] = rt.layer->elements.count;
}
BENCHMARK(BM_SpriteElementsCreateDestroy)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_SequenceElementsDraw(benchmark::State& state)
{
    Runtime rt;
    // The factory has to be in place before GR_D3D_Init, which is given no device of its own.
    Graphics_SetDeviceFactory([]() -> IGpuDevice* { return new CGpuNullDevice; });
    if (!GR_D3D_Init(nullptr, 64, 48, 0)) {
        state.SkipWithError("no graphics");
        return;
    }
    SequenceManager::Reset();
    const int count = (int)state.range(0);
    int32_t sprite = Sprite_AddEmpty();
    Sprite_GetByIndex(sprite)->frameCount = 4;
    CSequence* seq = SequenceManager::CreateSequence();
    seq->length = 60;
    auto* track = new CSequenceGraphicTrack();
    seq->AppendTrack(track);
    auto* key = new CGraphicTrackKey();
    key->spriteIndex = sprite;
    // One channel, 0, holds the sprite key. The keyframe starts at 0 and lasts 60, the whole
    // sequence length, so a head position from 0 to 59 falls inside it.
    auto* channels = new KeyChannelMap(1);
    channels->Insert(0, key);
    track->keyframes->AddKeyframe(0, 60, false, false, channels);
    std::vector<CLayerSequenceElement*> elements;
    for (int k = 0; k < count; ++k) {
        CLayerSequenceElement* e = LayerManager::GetNewSequenceElement();
        e->seq_id = seq->index;
        // Lays the elements out in rows of 40, 10 apart: element 85 is at x = 50, y = 20.
        e->x = float(k % 40) * 10;
        e->y = float(k / 40) * 10;
        LayerManager::AddNewElement(rt.room, rt.layer, e, false);
        // The instance is made here and tied to its element by index, ahead of the timed loop.
        // Head positions are spread over the sequence: element 85 stands at 25.
        CSequenceInstance* inst = SequenceManager::CreateInstance();
        inst->sequenceIndex = seq->index;
        inst->headPosition = float(k % 60);
        e->instanceIndex = inst->index;
        elements.push_back(e);
    }
    for (auto _ : state) {
        for (CLayerSequenceElement* e : elements) DrawSequenceElement(rt.layer, e, nullptr);
        // Flushed in each iteration so that submitting the batched vertices is part of the
        // measured time and nothing is carried over to the next.
        VertexBuilder_Flush();
    }
    // Runs before rt goes out of scope, so the sequences and graphics are gone by the time its
    // destructor frees the layers. The vector holds only borrowed element pointers.
    SequenceManager::FreeAll();
    VertexFormat_FreeAll();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
}
BENCHMARK(BM_SequenceElementsDraw)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
