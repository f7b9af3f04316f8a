// Room and instance costs: the end-of-pass flush of destroyed instances (one sweep; above 250 the
// collision trees are dropped and rebuilt instead of removing leaves), a variable read by instance
// id, creating an instance in a room, entering a room (a live room built from a template with its
// placed instances on a layer, then destroyed), instances changing depth every step (depth = -y,
// moved between the layers the runner makes for depths), and finding layer elements by id. No
// objects are loaded: instances have no object.
//
// Targets: the depth changes of 10,000 instances applied in under 2 ms per frame with no allocation
// once the room has settled; at least 50 million element lookups per second. The side-by-side peer
// (10,000 nodes re-sorted by y in a YSort, Godot 3 headless) is bench/compare_godot_ysort.sh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "runner/gc/GC.h"
#include "runner/instance/Instance.h"
#include "runner/gc/ScriptArray.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/instance/VariableAccess.h"
#include "runner/gc/VariableNames.h"
#include "runner/room/Room_Class.h"
#include "runner/room/RoomTable.h"
#include "runner/platform/MemoryTotals.h"
#include "runner/run/Run.h"

#include "bench/BenchHeapCount.h"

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

// 10,000 instances bouncing between y 0 and 720 at 1 to 3 pixels a step, each with depth -y: every
// step queues the changed depths and the settling step applies them (the instances move between
// the dynamic layers of their depths, or take their layer along when alone on it). Timed: the
// queueing and the settling. Reported over the timed frames, after 300 frames to settle: the pool
// refills of layers and instance elements (records are only allocated by refills) and the growth of
// the memory manager's used bytes (the room's maps), and the heap allocations made inside the timed
// queueing and settling.
static void BM_DepthChanges(benchmark::State& state)
{
    Runtime rt;
    const int n = (int)state.range(0);
    CRoom* room = new CRoom();
    g_RunRoom = room;
    std::mt19937 rng(7);
    struct Mover {
        CInstance* i;
        float vy;
    };
    std::vector<Mover> movers;
    for (int k = 0; k < n; ++k) {
        float y = float(rng() % 720);
        CInstance* i = CRoom::CreateInstanceAtDepth(room, float(k % 1280), y, -y, -1);
        movers.push_back({i, float(1 + rng() % 3) * ((rng() & 1) ? 1.0f : -1.0f)});
    }
    auto step = [&]() {
        for (Mover& m : movers) {
            m.i->y += m.vy;
            if (m.i->y < 0 || m.i->y >= 720) {
                m.vy = -m.vy;
                m.i->y += 2 * m.vy;
            }
        }
    };
    auto queue = [&]() {
        for (Mover& m : movers) {
            float d = -m.i->y;
            if (d == m.i->depth) continue;
            m.i->depth = d;
            ActiveLists_QueueDepthChange(m.i);
        }
    };
    for (int f = 0; f < 300; ++f) {
        step();
        queue();
        UpdateActiveLists();
    }
    int64_t used0 = 0, free0 = 0, peak0 = 0;
    Memory_GetTotals(&used0, &free0, &peak0);
    const LayerPoolStats layers0 = LayerManager::GetPoolStats(0), elements0 = LayerManager::GetPoolStats(2);
    int64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        step();
        state.ResumeTiming();
        const int64_t before = g_heapAllocations;
        queue();
        UpdateActiveLists();
        allocations += g_heapAllocations - before;
    }
    int64_t used1 = 0, free1 = 0, peak1 = 0;
    Memory_GetTotals(&used1, &free1, &peak1);
    const LayerPoolStats layers1 = LayerManager::GetPoolStats(0), elements1 = LayerManager::GetPoolStats(2);
    state.counters["pool_refills"] = double((layers1.refill != layers0.refill) + (elements1.refill != elements0.refill));
    state.counters["manager_bytes_grown"] = double(used1 - used0);
    state.counters["heap_allocs"] = double(allocations);
    state.counters["layers"] = room->layers.count;
    state.SetItemsProcessed(state.iterations() * n);
    g_RunRoom = nullptr;
    delete room;
}
BENCHMARK(BM_DepthChanges)->Arg(10000)->Unit(benchmark::kMillisecond);

// Element lookups by id over 10,000 sprite elements on 50 layers, in an order that defeats the
// one-entry cache.
static void BM_GetElementFromID(benchmark::State& state)
{
    Runtime rt;
    CRoom* room = new CRoom();
    std::vector<int32_t> ids;
    for (int l = 0; l < 50; ++l) {
        CLayer* layer = LayerManager::AddLayer(room, l, nullptr, kLayerKindRoom);
        for (int k = 0; k < 200; ++k)
            ids.push_back(LayerManager::AddNewElement(room, layer, LayerManager::GetNewSpriteElement(), false));
    }
    std::shuffle(ids.begin(), ids.end(), std::mt19937(3));
    size_t k = 0;
    int64_t found = 0;
    for (auto _ : state) {
        found += LayerManager::GetElementFromID(room, ids[k]) != nullptr;
        if (++k == ids.size()) k = 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
    delete room;
}
BENCHMARK(BM_GetElementFromID);

BENCHMARK_MAIN();
