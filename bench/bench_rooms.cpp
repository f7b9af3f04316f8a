// Room and instance costs: the end-of-pass flush of destroyed instances (one sweep; above 250 the
// collision trees are dropped and rebuilt instead of removing leaves), a variable read by instance
// id, creating an instance in a room, and entering a room (a live room built from a template with
// its placed instances on a layer, then destroyed). No objects are loaded: instances have no object.
#include <benchmark/benchmark.h>

#include "runner/gc/GC.h"
#include "runner/instance/Instance.h"
#include "runner/gc/ScriptArray.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/instance/VariableAccess.h"
#include "runner/gc/VariableNames.h"
#include "runner/room/Room_Class.h"
#include "runner/room/RoomTable.h"

namespace {
struct Runtime {
    Runtime()
    {
        Variable_InitNameTables(0, 16);
        GC_Init();
        global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, false);
        JS_InstallValueHooks();
        Instance_ResetPrototype();
        ActiveLists_Init();
        Room_SetNextInstanceId(100000);
    }
    ~Runtime()
    {
        DeleteAllInstances();
        ActiveLists_Free();
        GC_Shutdown();
        JS_ResetRuntimeObjects();
    }
    KZObjectBase* global;
};
}  // namespace

// Creates `live` instances, destroys `state.range(0)` of them, flushes.
static void BM_FlushDestroyed(benchmark::State& state)
{
    Runtime rt;
    const int destroyed = (int)state.range(0);
    const int live = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        CRoom* room = new CRoom();
        for (int k = 0; k < live; ++k) CRoom::CreateInstance(room, 0, 0, -1);
        int n = 0;
        for (CInstance* i = room->active.head; i && n < destroyed; i = i->next, ++n) {
            i->instFlags |= kInstDestroyed | kInstInCollisionTree;
            ++g_RoomDestroyedCount;
        }
        state.ResumeTiming();
        CRoom::FlushDestroyed(room, false);
        state.PauseTiming();
        delete room;
        GC_CollectAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * destroyed);
}
BENCHMARK(BM_FlushDestroyed)->Arg(10)->Arg(300)->Arg(1000);

static void BM_ReadById(benchmark::State& state)
{
    Runtime rt;
    CRoom* room = new CRoom();
    for (int k = 0; k < 1000; ++k) CRoom::CreateInstance(room, 0, 0, -1);
    int32_t hp = Variable_GetOrAddSlot("hp");
    CInstance* target = room->active.tail;
    target->AddSlotReal(hp, 3, 7);
    RValue out;
    for (auto _ : state) {
        Variable_GetValueById(target->id, hp, kArrayWholeValue, &out, false, false);
        benchmark::DoNotOptimize(out.val);
    }
    delete room;
}
BENCHMARK(BM_ReadById);

static void BM_CreateInstance(benchmark::State& state)
{
    Runtime rt;
    CRoom* room = new CRoom();
    for (auto _ : state) {
        CRoom::CreateInstance(room, 1, 2, -1);
        if (room->active.count >= 4096) {
            state.PauseTiming();
            CRoom::DeleteActiveInstances(room);
            GC_CollectAll();
            state.ResumeTiming();
        }
    }
    delete room;
}
BENCHMARK(BM_CreateInstance);

// Builds a live room from a template of `state.range(0)` placed instances (half of them named by an
// instances layer, half placed by depth), then destroys it.
static void BM_EnterRoom(benchmark::State& state)
{
    Runtime rt;
    const int placed = (int)state.range(0);
    CRoom* templ = new CRoom();
    templ->createdAtRunTime = true;
    templ->CreateEmptyRecord();
    for (int k = 0; k < placed; ++k) CRoom::AddInstanceRecord(templ, (float)k, 0, 0);
    CLayer* layer = LayerManager::AddLayer(templ, 100, "Instances", kLayerKindRoom);
    for (int k = 0; k < placed; k += 2) {
        auto* e = static_cast<CLayerInstanceElement*>(LayerManager::TakeElement(kLayerElementInstance));
        e->id = Layer_NextElementId();
        e->inst_id = templ->instanceTable->records[k]->id;
        LayerManager::LinkElement(templ, layer, e, false);
    }
    for (auto _ : state) {
        CRoom* live = new CRoom();
        CRoom::Assign(live, templ, false, true);
        benchmark::DoNotOptimize(live->active.count);
        delete live;
        state.PauseTiming();
        DeleteAllInstances();
        GC_CollectAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * placed);
    delete templ;
}
BENCHMARK(BM_EnterRoom)->Arg(100)->Arg(1000);

BENCHMARK_MAIN();
