// Collision pass, spatial tree against brute force, and motion-grid paths.
#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <random>
#include <vector>

#include "runner/code/CodeLink.h"
#include "runner/code/CodeRecord.h"
#include "runner/gc/GC.h"
#include "runner/instance/Instance.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/sprite/Sprite.h"
#include "runner/instance/VariableAccess.h"
#include "runner/gc/VariableNames.h"
#include "runner/background/Background.h"
#include "runner/datafile/DataImage.h"
#include "runner/layer/Layer.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/motion/Collision_Tilemap.h"
#include "runner/motion/Collision_World.h"
#include "runner/motion/Motion_Grid.h"
#include "runner/object/ObjectLists.h"
#include "runner/path/Path.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/run/EventDispatch.h"
#include "runner/object/Object.h"
#include "runner/datafile/DataFile.h"
#include "tools/datawin/DataWinWriter.h"
#include "runner/function/Function_Game.h"
#include "runner/motion/Command_Motion.h"
#include "runner/value/RValue.h"

#include "runner/platform/MemoryManager.h"

// A loop that must not allocate runs with every request to the process heap made to fail: an
// allocation inside it ends the benchmark with bad_alloc instead of passing unnoticed.
struct NoHeapScope {
    NoHeapScope() { MemoryManager_FailNextHeapAllocs(1 << 30); }
    ~NoHeapScope() { MemoryManager_FailNextHeapAllocs(0); }
};

namespace {

class BenchEvents : public ICollisionEvents {
public:
    size_t events = 0;
    bool HasEvent(int32_t, int32_t) override { return true; }
    void Perform(CCollider*, CCollider*) override { ++events; }
};

// N 16x16 boxes moving at up to 2 pixels a frame in a square room with one box per 48x48 pixels.
struct MovingScene {
    CCollisionWorld world;
    BenchEvents events;
    CSprite mask;
    std::deque<CCollider> all;
    float side;
    explicit MovingScene(int n) {
        mask.frameCount = 1, mask.width = mask.height = 16, mask.collisionKind = COLLISION_BOX;
        mask.bboxRight = 15, mask.bboxBottom = 15;
        world.SetEvents(&events);
        side = std::sqrt((float)n) * 48;
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> pos(0, side - 16), sp(-2, 2);
        for (int i = 0; i < n; ++i) {
            CCollider& c = all.emplace_back();
            c.objectIndex = 0;
            c.objectFlags = kCollObjTracked | kCollObjHasCollisionEvents;
            c.body.mask = &mask;
            c.body.x = pos(rng);
            c.body.y = pos(rng);
            c.hspeed = sp(rng);
            c.vspeed = sp(rng);
            world.Refresh(&c);
        }
    }
    void Frame() {
        for (CCollider& c : all) {
            c.xprevious = c.body.x;
            c.yprevious = c.body.y;
            float nx = c.body.x + c.hspeed, ny = c.body.y + c.vspeed;
            if (nx < 0 || nx > side - 16) c.hspeed = -c.hspeed, nx = c.body.x;
            if (ny < 0 || ny > side - 16) c.vspeed = -c.vspeed, ny = c.body.y;
            world.SetPosition(&c, nx, ny);
        }
        world.HandleCollision();
    }
};

// One frame: motion of every box, then the collision pass (refresh, search, events).
void BM_HandleCollision(benchmark::State& state) {
    MovingScene s((int)state.range(0));
    size_t pairs = 0, frames = 0;
    for (auto _ : state) {
        s.Frame();
        pairs += s.world.LastPairCount();
        ++frames;
    }
    state.counters["pairs_per_frame"] = frames ? (double)pairs / (double)frames : 0;
    state.counters["events_per_frame"] = frames ? (double)s.events.events / (double)frames : 0;
}
BENCHMARK(BM_HandleCollision)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same frame through real room instances of a writer-built game: one 16x16 sprite, one object
// with a collision event with itself (a compiled unit that counts), instances created in the room,
// moved with CInstance::SetPosition and tested by the collision pass of the room instances.
size_t s_instanceEvents = 0;
void CountEvent(CInstance*, CInstance*) { ++s_instanceEvents; }
CompiledFunctionEntry s_units[] = {{"u0", (void*)&CountEvent, nullptr}};
void CompiledCodeLink_Fill(CompiledCodeLink* link) {
    static VariableRef* noVars[] = {nullptr};
    static FunctionRef* noFns[] = {nullptr};
    link->unitCount = 1;
    link->units = s_units;
    link->variables = noVars;
    link->functions = noFns;
}

struct InstanceScene {
    std::vector<uint8_t> bytes;
    CRoom* room = nullptr;
    std::vector<CInstance*> all;
    float side;
    explicit InstanceScene(int n) {
        Variable_InitNameTables(4, 16);
        GC_Init();
        KZObjectBase* global = KZObjectBase_Alloc(4, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, false);
        JS_InstallValueHooks();
        Instance_ResetPrototype();
        ActiveLists_Init();
        Variable_Global_Init();
        Variable_Global_SetCount(4);
        Collision_InstallInstanceServices();
        kztools::CGame g;
        g.header.lastInstanceId = 100000;
        g.textures.push_back(kztools::STexture());
        g.pageEntries.push_back(kztools::SPageEntry());
        kztools::SSprite spr;
        spr.name = "spr_box";
        spr.width = spr.height = 16;
        spr.bboxRight = spr.bboxBottom = 15;
        spr.frames = {0};
        g.sprites.push_back(spr);
        kztools::SCodeEntry code;
        code.name = "u0";
        g.code.push_back(code);
        kztools::SObject o;
        o.name = "obj_box";
        o.sprite = 0;
        kztools::SEvent ev;
        ev.type = 4, ev.subtype = 0, ev.code = 0;
        o.events.push_back(ev);
        g.objects.push_back(o);
        bytes = kztools::DataWin_BuildOrThrow(g);
        DataFile_SetImageCopy(bytes.data(), (uint32_t)bytes.size());
        Code_Load(DataImage_Start(), DataImage_Size());
        LoadGameData();
        ObjectLists_BuildCollisionPairs();
        CompiledCodeLink_Register(&CompiledCodeLink_Fill);
        CompiledCodeLink_Create();
        room = new CRoom();
        g_RunRoom = room;
        side = std::sqrt((float)n) * 48;
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> pos(0, side - 16), sp(-2, 2);
        for (int i = 0; i < n; ++i) {
            CInstance* inst = CRoom::CreateInstance(room, pos(rng), pos(rng), 0);
            inst->instFlags |= kInstCreated;
            inst->hspeed = sp(rng);
            inst->vspeed = sp(rng);
            all.push_back(inst);
        }
        Collision_HandleCollision();
    }
    // Everything the scene made goes, so that the next size loads the game afresh.
    ~InstanceScene() {
        delete room;  // its instances with it
        g_RunRoom = nullptr;
        DeleteAllInstances();
        ActiveLists_Free();
        Event_FreeCodes();
        GC_Shutdown();
        JS_ResetRuntimeObjects();
        Code_FreeTable();
        CompiledCodeLink_Register(nullptr);
        CompiledCodeLink_Free();
        Game_Unload();
        ObjectLists_Free();
        Object_FreeAll();
        Room_Free();
        Variable_Global_Free();
        Collision_Shutdown();
    }
    void Frame() {
        for (CInstance* i : all) {
            i->xprevious = i->x;
            i->yprevious = i->y;
            float nx = i->x + i->hspeed, ny = i->y + i->vspeed;
            if (nx < 0 || nx > side - 16) i->hspeed = -i->hspeed, nx = i->x;
            if (ny < 0 || ny > side - 16) i->vspeed = -i->vspeed, ny = i->y;
            i->SetPosition(nx, ny);
        }
        Collision_HandleCollision();
    }
};

void BM_HandleCollisionInstances(benchmark::State& state) {
    InstanceScene s((int)state.range(0));
    size_t pairs = 0, frames = 0;
    s_instanceEvents = 0;
    for (auto _ : state) {
        s.Frame();
        pairs += Collision_World().LastPairCount();
        ++frames;
    }
    state.counters["pairs_per_frame"] = frames ? (double)pairs / (double)frames : 0;
    state.counters["events_per_frame"] = frames ? (double)s_instanceEvents / (double)frames : 0;
}
BENCHMARK(BM_HandleCollisionInstances)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

struct Boxes {
    std::vector<CCollisionWorld::Tree::Rect> rects;
    explicit Boxes(int n) {
        std::mt19937 rng(2);
        float side = std::sqrt((float)n) * 48;
        std::uniform_real_distribution<float> pos(0, side);
        for (int i = 0; i < n; ++i) {
            float x = pos(rng), y = pos(rng);
            rects.push_back(CCollisionWorld::Tree::MakeRect(x, y, x + 16, y + 16));
        }
    }
};

bool CountHit(CCollider*, void* ctx) {
    ++*static_cast<size_t*>(ctx);
    return true;
}

// Every box asks for its overlaps: through the tree.
void BM_TreeAllOverlaps(benchmark::State& state) {
    Boxes b((int)state.range(0));
    CCollisionWorld::Tree tree;
    std::vector<CCollider> dummy(b.rects.size());
    for (size_t i = 0; i < b.rects.size(); ++i) tree.InsertRect(b.rects[i], &dummy[i]);
    size_t hits = 0;
    for (auto _ : state)
        for (const auto& r : b.rects) tree.Search(r, CountHit, &hits);
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_TreeAllOverlaps)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same question answered by testing every pair.
void BM_BruteAllOverlaps(benchmark::State& state) {
    Boxes b((int)state.range(0));
    size_t hits = 0;
    for (auto _ : state)
        for (const auto& r : b.rects)
            for (const auto& o : b.rects) hits += CCollisionWorld::Tree::Overlap(r, o);
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_BruteAllOverlaps)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Moving every entry once (remove + insert), as a frame in which everything moved.
void BM_TreeMoveAll(benchmark::State& state) {
    Boxes b((int)state.range(0));
    CCollisionWorld::Tree tree;
    std::vector<CCollider> dummy(b.rects.size());
    for (size_t i = 0; i < b.rects.size(); ++i) tree.InsertRect(b.rects[i], &dummy[i]);
    float d = 1;
    for (auto _ : state) {
        for (size_t i = 0; i < b.rects.size(); ++i) {
            auto now = b.rects[i];
            now.min[0] += d, now.max[0] += d;
            tree.UpdateEntry(&dummy[i], &b.rects[i], now);
            b.rects[i] = now;
        }
        d = -d;
    }
}
BENCHMARK(BM_TreeMoveAll)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Corner to corner on a 256x256 grid with about a quarter of the cells blocked.
void BM_MPGridPath(benchmark::State& state) {
    int g = MPGrid_Create(0, 0, 256, 256, 16, 16);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> cell(0, 255);
    for (int i = 0; i < 256 * 256 / 4; ++i) MPGrid_SetCell(g, cell(rng), cell(rng));
    MPGrid_ClearCell(g, 0, 0);
    MPGrid_ClearCell(g, 255, 255);
    CPath path;
    bool diag = state.range(0) != 0;
    bool found = false;
    for (auto _ : state) found = MPGrid_FindPath(g, &path, 8, 8, 255 * 16 + 8, 255 * 16 + 8, diag);
    state.counters["found"] = found;
    state.counters["points"] = path.GetCount();
    MPGrid_DestroyAll();
}
BENCHMARK(BM_MPGridPath)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// instance_place among N instances: one instance at a time asks what it would meet one pixel to
// the right (every instance a target), with no heap allocation allowed in the loop.
void BM_InstancePlace(benchmark::State& state) {
    InstanceScene s((int)state.range(0));
    size_t k = 0, hits = 0;
    for (CInstance* i : s.all) Command_InstancePlace(i, i->x + 1, i->y, -3);  // boxes and trees settled
    {
        NoHeapScope noHeap;
        for (auto _ : state) {
            CInstance* self = s.all[k++ % s.all.size()];
            hits += Command_InstancePlace(self, self->x + 1, self->y, -3) != nullptr;
        }
    }
    state.counters["hit_ratio"] = (double)hits / (double)state.iterations();
}
BENCHMARK(BM_InstancePlace)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// collision_circle_list among N instances: a circle of radius 24 round each instance in turn, the
// hits gathered into a list that keeps its storage between calls.
void BM_CollisionCircleList(benchmark::State& state) {
    InstanceScene s((int)state.range(0));
    std::vector<CInstance*> list;
    list.reserve(1024);
    size_t k = 0, hits = 0;
    for (auto _ : state) {
        CInstance* self = s.all[k++ % s.all.size()];
        list.clear();
        Command_CollisionEllipse(self, self->x - 24, self->y - 24, self->x + 24, self->y + 24, -3, false, true, &list);
        hits += list.size();
    }
    state.counters["hits_per_call"] = (double)hits / (double)state.iterations();
}
BENCHMARK(BM_CollisionCircleList)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The tree search alone: N boxes, each queried in turn with its own rectangle, with no heap
// allocation allowed in the loop.
void BM_TreeSearchInstances(benchmark::State& state) {
    Boxes b((int)state.range(0));
    CCollisionWorld::Tree tree;
    std::vector<CCollider> colliders(b.rects.size());
    for (size_t i = 0; i < b.rects.size(); ++i) tree.InsertRect(b.rects[i], &colliders[i]);
    size_t k = 0, found = 0;
    {
        NoHeapScope noHeap;
        for (auto _ : state) found += tree.Search(b.rects[k++ % b.rects.size()], CountHit, &found);
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_TreeSearchInstances)->Arg(10000)->Unit(benchmark::kMicrosecond);

// move_and_collide for N movers among N still instances (every instance a target): one frame moves
// every mover by its speed, sliding where it is blocked.
void BM_MoveAndCollide(benchmark::State& state) {
    const int n = (int)state.range(0);
    InstanceScene s(2 * n);
    RValue args[3];
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            CInstance* self = s.all[(size_t)i];
            float dx = self->hspeed, dy = self->vspeed;
            if (self->x + dx < 0 || self->x + dx > s.side - 16) self->hspeed = -self->hspeed, dx = -dx;
            if (self->y + dy < 0 || self->y + dy > s.side - 16) self->vspeed = -self->vspeed, dy = -dy;
            RValue_InitReal(&args[0], dx);
            RValue_InitReal(&args[1], dy);
            RValue_InitReal(&args[2], -3);
            RValue result;
            RValue_InitReal(&result, 0);
            F_MoveAndCollide(result, self, self, 3, args);
            RValue_Free(&result);
        }
    }
}
BENCHMARK(BM_MoveAndCollide)->Arg(1000)->Unit(benchmark::kMillisecond);

// move_contact_all among N instances: one instance at a time moves up to 32 pixels in its own
// direction until it would meet another, then goes back, so every call walks from the same room.
// Second argument 1: every instance is kept out of the trees, as a rollback session keeps its
// managed instances (each search then walks them all).
void BM_MoveContactAll(benchmark::State& state) {
    InstanceScene s((int)state.range(0));
    if (state.range(1)) {
        for (CInstance* i : s.all) i->instFlags |= kInstManaged;
        Collision_ExcludeManaged();
    }
    for (CInstance* i : s.all) Command_InstancePlace(i, i->x + 1, i->y, -3);  // boxes and trees settled
    size_t k = 0;
    double walked = 0;
    for (auto _ : state) {
        CInstance* self = s.all[k++ % s.all.size()];
        const float x = self->x, y = self->y;
        Command_MoveContact(self, std::atan2(-self->vspeed, self->hspeed) * 180.0f / 3.1415927f, 32, true);
        walked += std::fabs(self->x - x) + std::fabs(self->y - y);
        self->SetPosition(x, y);
    }
    state.counters["walked_per_call"] = walked / (double)state.iterations();
}
BENCHMARK(BM_MoveContactAll)->Args({1000, 0})->Args({10000, 0})->Args({1000, 1})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

// mp_linear_path with a tiny step (1e-4) among N instances: 20 pixels toward the emptiest of four
// directions, 200,000 steps when nothing is met, the walk simulated into a path.
void BM_MPLinearPathTinyStep(benchmark::State& state) {
    InstanceScene s((int)state.range(0));
    const int path = Path_Add();
    CInstance* self = s.all[0];
    RValue args[5];
    RValue_InitReal(&args[0], path);
    RValue_InitReal(&args[3], 1e-4);
    RValue_InitReal(&args[4], 1);
    double best = -1, gx = self->x, gy = self->y;
    for (int k = 0; k < 4; ++k) {  // the direction whose walk goes furthest
        const float x = self->x + (k == 0 ? 20 : k == 1 ? -20 : 0), y = self->y + (k == 2 ? 20 : k == 3 ? -20 : 0);
        RValue_InitReal(&args[1], x);
        RValue_InitReal(&args[2], y);
        RValue result;
        F_MPLinearPath(result, self, self, 5, args);
        const CPath* p = Path_GetByIndex(path);
        if (p->GetLength() > best) best = p->GetLength(), gx = x, gy = y;
    }
    RValue_InitReal(&args[1], gx);
    RValue_InitReal(&args[2], gy);
    for (auto _ : state) {
        RValue result;
        F_MPLinearPath(result, self, self, 5, args);
        benchmark::DoNotOptimize(result.val);
    }
    state.counters["points"] = Path_GetByIndex(path)->GetCount();
    Path_Delete(path);
}
BENCHMARK(BM_MPLinearPathTinyStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The rectangle test against a 512 x 512-cell tilemap of 16 x 16 tiles, about a quarter of the cells
// set: a 40 x 40 rectangle at a random place each call (up to 9 cells under it), with the whole cell
// counting (arg 0) or the tile's pixels read where the rectangle overlaps a set cell (arg 1), with
// no heap allocation in the loop.
void BM_TilemapCollisionRect(benchmark::State& state) {
    const bool precise = state.range(0) != 0;
    InstanceScene s(1);
    // Its own game: a 32 x 16 collision sprite (tile 1 solid in its left half) and a tile set.
    kztools::CGame g;
    kztools::STexture t;
    g.textures.push_back(t);
    kztools::SPageEntry e;
    e.srcW = e.drawW = e.frameW = 32;
    e.srcH = e.drawH = e.frameH = 16;
    g.pageEntries.push_back(e);
    kztools::SSprite spr;
    spr.name = "spr_tiles";
    spr.width = 32;
    spr.height = 16;
    spr.bboxRight = 31;
    spr.bboxBottom = 15;
    spr.collisionKind = 1;
    spr.frames = {0};
    std::vector<uint8_t> mask(16 * 4, 0);
    for (int y = 0; y < 16; ++y) mask[size_t(y) * 4 + 2] = 0xFF;  // image x 16..23
    spr.masks = {mask};
    g.sprites.push_back(spr);
    kztools::STileset ts;
    ts.name = "ts";
    ts.columns = 2;
    ts.tileCount = 2;
    ts.collisionSprite = 0;
    g.tilesets = {ts};
    std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(g);
    Game_Unload();
    DataFile_SetImageCopy(bytes.data(), (uint32_t)bytes.size());
    Code_Load(DataImage_Start(), DataImage_Size());
    LoadGameData();
    LayerManager::SetTargetRoomIndex(-1);
    CLayer* layer = LayerManager::AddLayer(s.room, 0, "tiles", kLayerKindRoom);
    auto* map = static_cast<CLayerTilemapElement*>(LayerManager::TakeElement(kLayerElementTilemap));
    map->tileset_index = 0;
    const int32_t id = LayerManager::AddNewElement(s.room, layer, map, false);
    LayerManager::ResizeTilemap(map, 512, 512);
    std::mt19937 rng(3);
    for (int32_t k = 0; k < 512 * 512; ++k) map->tiles[k] = (rng() & 3) == 0 ? 1u : 0u;
    std::uniform_real_distribution<float> pos(0, 512 * 16 - 40);
    std::vector<float> places(4096);
    for (float& p : places) p = pos(rng);
    size_t k = 0, hits = 0;
    {
        NoHeapScope noHeap;
        for (auto _ : state) {
            const float x = places[k++ % places.size()], y = places[(k * 7) % places.size()];
            hits += Tilemap_CollisionRect(x, y, x + 40, y + 40, id, precise);
        }
    }
    state.counters["hit_ratio"] = (double)hits / (double)state.iterations();
}
BENCHMARK(BM_TilemapCollisionRect)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
