// Physics worlds: a room's update against the bare library step of the same scene, and liquid
// particles.
//
// The scene: 1,000 boxes (0.5 m) in a closed container (a kinematic square of four walls, 30 m
// inside, turning at 0.2 rad/s so that the pile keeps tumbling and nothing sleeps). In the room the
// boxes are instances of an object whose collision events (empty compiled units) name the boxes
// and the container, so every touching pair raises its two events; the bare world holds the same
// bodies with an empty contact listener. Both step 1/60 s a frame with 10 velocity and 10 position
// iterations, after the same 180 frames of settling.
//
//   BM_RoomUpdate      PhysicsWorldUpdate: library step, contact stack, write-back and events
//   BM_RoomStepOnly    the library step of the room's world alone (its listener and filter on)
//   BM_BareStep        b2World::Step of the bare world
// The split: BM_RoomStepOnly - BM_BareStep is the listener and filter, BM_RoomUpdate -
// BM_RoomStepOnly the write-back and the events.
//
//   BM_Particles       a world update with 5,000 particles resting in a walled box
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <cmath>
#include <vector>

#include "runner/code/CodeLink.h"
#include "runner/code/CodeRecord.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/datafile/DataFile.h"
#include "runner/datafile/DataImage.h"
#include "runner/gc/GC.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/Instance.h"
#include "runner/instance/VariableAccess.h"
#include "runner/object/Object.h"
#include "runner/object/ObjectLists.h"
#include "runner/physics/Physics.h"
#include "runner/physics/PhysicsInternal.h"
#include "runner/physics/particles/ParticleSystem.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/run/EventDispatch.h"
#include "tools/datawin/DataWinWriter.h"

namespace {

constexpr int kBoxes = 1000;
constexpr float kScale = 0.1f;       // metres per pixel
constexpr float kHalfBox = 0.25f;    // metres
constexpr float kInside = 15.0f;     // half the container's inner side, metres
constexpr float kWall = 0.5f;        // half a wall's thickness
constexpr float kTurn = 0.2f;        // radians per second
constexpr int kSettle = 180;

size_t s_events = 0;
void CountEvent(CInstance*, CInstance*) { ++s_events; }
CompiledFunctionEntry s_units[] = {{"u0", (void*)&CountEvent, nullptr}};
void CompiledCodeLink_Fill(CompiledCodeLink* link)
{
    static VariableRef* noVars[] = {nullptr};
    static FunctionRef* noFns[] = {nullptr};
    link->unitCount = 1;
    link->units = s_units;
    link->variables = noVars;
    link->functions = noFns;
}

// Box i's place: rows of 32 from the container's floor up, a little apart.
b2Vec2 BoxPlace(int i) { return b2Vec2(-kInside + 0.6f + float(i % 32) * 0.9f, kInside - 0.6f - float(i / 32) * 0.9f); }

// The runtime with a game of two objects (boxes and the container) and a room whose world holds
// the scene, or just a room with a world for the particles.
struct RoomScene {
    std::vector<uint8_t> bytes;
    CRoom* room = nullptr;
    CPhysicsWorld* world = nullptr;

    explicit RoomScene(bool boxes)
    {
        Variable_InitNameTables(4, 16);
        GC_Init();
        KZObjectBase* global = KZObjectBase_Alloc(4, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, false);
        JS_InstallValueHooks();
        Instance_ResetPrototype();
        ActiveLists_Init();
        Variable_Global_Init();
        Variable_Global_SetCount(4);
        Physics_InstallModule();
        kztools::CGame g;
        g.header.lastInstanceId = 100000;
        kztools::SCodeEntry code;
        code.name = "u0";
        g.code.push_back(code);
        kztools::SObject box, container;
        box.name = "obj_box";
        container.name = "obj_container";
        for (int other : {0, 1}) {
            kztools::SEvent ev;
            ev.type = 4, ev.subtype = other, ev.code = 0;
            box.events.push_back(ev);
        }
        g.objects = {box, container};
        bytes = kztools::DataWin_BuildOrThrow(g);
        DataFile_SetImageCopy(bytes.data(), uint32_t(bytes.size()));
        Code_Load(DataImage_Start(), DataImage_Size());
        LoadGameData();
        ObjectLists_Build();
        CompiledCodeLink_Register(&CompiledCodeLink_Fill);
        CompiledCodeLink_Create();
        room = new CRoom();
        g_RunRoom = room;
        room->physicsWorld = world = new CPhysicsWorld(kScale, 60);
        if (boxes) MakeBoxes();
    }
    void MakeBoxes()
    {
        CInstance* c = CRoom::CreateInstance(room, 0, 0, 1);
        c->instFlags |= kInstCreated;
        CPhysicsFixture* wall = PhysicsFixture_Create();
        wall->kinematic = true;
        const float far = (kInside + kWall) / kScale;
        const float offsets[4][2] = {{0, far}, {0, -far}, {far, 0}, {-far, 0}};
        for (int k = 0; k < 4; ++k) {
            const bool across = k < 2;
            wall->SetBoxShape(across ? kInside + 2 * kWall : kWall, across ? kWall : kInside);
            world->BindFixture(wall, c, offsets[k][0], offsets[k][1], false);
        }
        c->physics->body->SetAngularVelocity(kTurn);
        CPhysicsFixture* box = PhysicsFixture_Create();
        box->density = 1;
        box->SetBoxShape(kHalfBox, kHalfBox);
        for (int i = 0; i < kBoxes; ++i) {
            const b2Vec2 p = BoxPlace(i);
            CInstance* b = CRoom::CreateInstance(room, p.x / kScale, p.y / kScale, 0);
            b->instFlags |= kInstCreated;
            world->BindFixture(box, b, 0, 0, false);
        }
    }
    ~RoomScene()
    {
        delete room;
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
        PhysicsFixtureTable_Clear();
    }
};

class EmptyListener final : public b2ContactListener {
public:
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}
};

// The same bodies straight in a library world.
struct BareScene {
    b2World world{b2Vec2(0, 10)};
    EmptyListener listener;
    BareScene()
    {
        world.SetContactListener(&listener);
        b2BodyDef cd;
        cd.type = b2_kinematicBody;
        cd.angularVelocity = kTurn;
        b2Body* c = world.CreateBody(&cd);
        const float far = kInside + kWall;
        const b2Vec2 offsets[4] = {{0, far}, {0, -far}, {far, 0}, {-far, 0}};
        for (int k = 0; k < 4; ++k) {
            b2PolygonShape s;
            const bool across = k < 2;
            s.SetAsBox(across ? kInside + 2 * kWall : kWall, across ? kWall : kInside, offsets[k], 0);
            c->CreateFixture(&s, 0);
        }
        b2PolygonShape box;
        box.SetAsBox(kHalfBox, kHalfBox);
        for (int i = 0; i < kBoxes; ++i) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position = BoxPlace(i);
            world.CreateBody(&bd)->CreateFixture(&box, 1);
        }
    }
    void Frame()
    {
        world.Step(1.0f / 60, 10, 10);
        world.ClearForces();
    }
};

int AwakeBodies(b2World* w)
{
    int n = 0;
    for (b2Body* b = w->GetBodyList(); b; b = b->GetNext()) n += b->GetType() == b2_dynamicBody && b->IsAwake();
    return n;
}

void BM_RoomUpdate(benchmark::State& state)
{
    RoomScene s(true);
    for (int k = 0; k < kSettle; ++k) PhysicsWorldUpdate(60, false);
    s_events = 0;
    size_t frames = 0;
    for (auto _ : state) {
        PhysicsWorldUpdate(60, false);
        ++frames;
    }
    state.counters["events_per_frame"] = frames ? double(s_events) / double(frames) : 0;
    state.counters["contacts"] = s.world->world->GetContactCount();
    state.counters["awake"] = AwakeBodies(s.world->world);
}
BENCHMARK(BM_RoomUpdate)->Unit(benchmark::kMillisecond);

void BM_RoomStepOnly(benchmark::State& state)
{
    RoomScene s(true);
    for (int k = 0; k < kSettle; ++k) PhysicsWorldUpdate(60, false);
    for (auto _ : state) {
        s.world->world->Step(1.0f / 60, 10, 10);
        s.world->world->ClearForces();
        state.PauseTiming();
        while (s.world->contacts.Pop()) {
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RoomStepOnly)->Unit(benchmark::kMillisecond);

void BM_BareStep(benchmark::State& state)
{
    BareScene s;
    for (int k = 0; k < kSettle; ++k) s.Frame();
    for (auto _ : state) s.Frame();
    state.counters["contacts"] = s.world.GetContactCount();
    state.counters["awake"] = AwakeBodies(&s.world);
}
BENCHMARK(BM_BareStep)->Unit(benchmark::kMillisecond);

// 5,000 particles of 0.1 m in a 10 m wide box, settled for a second first.
void BM_Particles(benchmark::State& state)
{
    RoomScene s(false);
    CInstance* cup = CRoom::CreateInstance(s.room, 0, 0, 1);
    cup->instFlags |= kInstCreated;
    CPhysicsFixture* wall = PhysicsFixture_Create();
    const float walls[3][4] = {{0, 100, 55, 5}, {-55, 0, 5, 100}, {55, 0, 5, 100}};  // pixels
    for (const auto& w : walls) {
        wall->SetBoxShape(w[2] * kScale, w[3] * kScale);
        s.world->BindFixture(wall, cup, w[0], w[1], false);
    }
    CPhysicsParticleSystem& p = *s.world->particles;
    p.radius = 0.05f;
    for (int i = 0; i < 5000; ++i)
        p.CreateParticle(0, b2Vec2(-4.9f + float(i % 64) * 0.15f, 9.5f - float(i / 64) * 0.15f), b2Vec2(0, 0), 0xFFFF0000u, 0);
    for (int k = 0; k < 60; ++k) PhysicsWorldUpdate(60, false);
    for (auto _ : state) PhysicsWorldUpdate(60, false);
    state.counters["particles"] = p.Count();
}
BENCHMARK(BM_Particles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
