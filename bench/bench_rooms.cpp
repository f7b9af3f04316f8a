// Room and instance costs: the end-of-pass flush of destroyed instances (one sweep; above 250 the
// collision trees are dropped and rebuilt instead of removing leaves), a variable read by instance
// id, and creating an instance in a room. No objects are loaded: instances have no object.
#include <benchmark/benchmark.h>

#include "runner/code/GC.h"
#include "runner/code/Instance.h"
#include "runner/code/ScriptArray.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/code/VariableAccess.h"
#include "runner/code/VariableNames.h"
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

BENCHMARK_MAIN();
