// What the collector asks of the rest of the runtime, in a started game: dispose methods of
// unreachable structs while the game runs, the prototype of new methods, the property hooks of
// runner-backed objects, the physics body of an instance let go as a root, and what the hidden
// script-host instances hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/code/CodeLink.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/code/VM_Entry.h"
#include "runner/function/Function_Method.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Layer.h"
#include "runner/object/Object.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/sprite/NineSlice.h"
#include "tools/datawin/GameJson.h"

namespace collector_services {
namespace {

void Noop(CInstance*, CInstance*) {}
CompiledFunctionEntry g_units[] = {{"noop", (void*)&Noop, nullptr}};

void FillLink(CompiledCodeLink* link)
{
    static VariableRef* noVars[] = {nullptr};
    static FunctionRef* noFns[] = {nullptr};
    link->unitCount = 1;
    link->units = g_units;
    link->variables = noVars;
    link->functions = noFns;
}

// One object with a step event and a room holding one of its instances.
std::string WriteFixture()
{
    kztools::CGame game;
    kztools::SCodeEntry e;
    e.name = "noop";
    game.code.push_back(e);
    kztools::SObject o;
    o.name = "obj_a";
    kztools::SEvent step;
    step.type = 3;
    step.subtype = 0;
    step.code = 0;
    o.events = {step};
    game.objects = {o};
    kztools::SRoom r;
    r.name = "rm_a";
    r.width = r.height = 64;
    kztools::SInstance i;
    i.object = 0;
    i.id = 100001;
    r.instances = {i};
    game.rooms = {r};
    std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(game);
    std::string path = std::string(KZ_TEST_BINARY_DIR) + "/collector_services_" + std::to_string(getpid()) + ".win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

std::vector<KZObjectBase*> g_disposed;
void RecordDispose(RValue& result, CInstance* self, CInstance* other, int32_t, RValue*)
{
    EXPECT_EQ(self, other);
    g_disposed.push_back(reinterpret_cast<KZObjectBase*>(self));
    result.kind = VALUE_UNDEFINED;
}

RValue ObjectValue(KZObjectBase* o)
{
    RValue v;
    v.obj = o;
    v.flags = 0;
    v.kind = VALUE_OBJECT;
    return v;
}

// A weak reference kept as a root: reads null once its target is freed.
CWeakRef* Watch(KZObjectBase* target)
{
    auto* w = new CWeakRef();
    w->SetTarget(target);
    target->AddWeakRef(w);
    GC_AddPermanentRoot(w);
    return w;
}

class CollectorServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_disposed.clear();
        CompiledCodeLink_Register(&FillLink);
        fixture = WriteFixture();
        Runner_Settings() = CRunSettings();
        std::vector<std::string> args = {"-game", fixture, "-headless", "-noaudio", "-frames", "100"};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        ASSERT_TRUE(Runner_PreInit());
        Runner_Init();
        ASSERT_TRUE(Run_IsRunning());
    }
    void TearDown() override
    {
        if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
        CompiledCodeLink_Register(nullptr);
        Runner_Settings() = CRunSettings();
        std::remove(fixture.c_str());
    }
    // A new struct nothing holds, with a dispose method that records its calls.
    static KZObjectBase* DisposableGarbage()
    {
        RValue v;
        KZObjectBase* s = JS_NewObject(&v);
        RValue fn = ObjectValue(JS_CreateBuiltinFunction(RecordDispose, 0, false));
        s->AddValue("@@Dispose@@", &fn, kMemberConfigurable | kMemberWritable);
        return s;
    }
    std::string fixture;
};

// The dispose method of an unreachable struct runs once, with the struct as self and other; the
// struct is freed by a later collection without a second call. Outside a running game nothing is
// called and the struct simply goes.
TEST_F(CollectorServicesTest, AnUnreachableStructsDisposeMethodRunsOnceWhileTheGameRuns)
{
    struct Case {
        bool running;
        size_t calls;
    };
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.running ? "running" : "not running");
        g_disposed.clear();
        Run_SetRunning(c.running);
        KZObjectBase* s = DisposableGarbage();
        CWeakRef* w = Watch(s);
        GC_CollectAll();
        ASSERT_EQ(g_disposed.size(), c.calls);
        if (c.calls) {
            EXPECT_EQ(g_disposed[0], s);
        }
        for (int k = 0; k < 3 && w->target; ++k) GC_CollectAll();
        EXPECT_EQ(w->target, nullptr);
        EXPECT_EQ(g_disposed.size(), c.calls);
        GC_RemovePermanentRoot(w);
    }
    Run_SetRunning(true);
}

// A method made by compiled code inherits the method prototype and answers "toString" through it.
TEST_F(CollectorServicesTest, ANewMethodInheritsTheMethodPrototype)
{
    KZObjectBase* proto = Method_GetPrototype();
    ASSERT_NE(proto, nullptr);
    RValue m;
    VM_MakeMethod(&m, reinterpret_cast<void*>(&Noop), nullptr);
    ASSERT_EQ(m.Kind(), VALUE_OBJECT);
    EXPECT_EQ(m.obj->prototype, proto);
    RValue toString;
    toString.kind = VALUE_UNSET;
    JS_GetProperty(m.obj, &toString, "toString");
    EXPECT_EQ(toString.Kind(), VALUE_OBJECT);
}

// A runner-backed object reads, deletes and defines members as a plain struct does.
TEST_F(CollectorServicesTest, RunnerBackedObjectsGetTheScriptRuntimesPropertyHooks)
{
    auto* slice = new CNineSliceData();
    EXPECT_EQ(slice->getHook, &JS_StandardGetHook);
    EXPECT_EQ(slice->hasHook, &JS_DeleteHook);
    ASSERT_NE(slice->putHook, nullptr);
    RValue v;
    RValue_SetReal(&v, 7.0);
    slice->putHook(slice, "extra", &v, 0);
    RValue got;
    got.kind = VALUE_UNSET;
    JS_GetProperty(slice, &got, "extra");
    EXPECT_EQ(got.Kind(), VALUE_REAL);
    EXPECT_EQ(got.val, 7.0);
}

// An instance let go as a root loses its physics body there and then, through the physics module.
TEST_F(CollectorServicesTest, AnInstanceLetGoAsARootLosesItsPhysicsBody)
{
    static std::vector<std::pair<CInstance*, CPhysicsObject*>> destroyed;
    destroyed.clear();
    auto saved = g_InstanceServices.physicsDestroyBody;
    g_InstanceServices.physicsDestroyBody = [](CInstance* i, CPhysicsObject* b) { destroyed.push_back({i, b}); };
    auto* inst = new CInstance(0, 0, 0, Object_GetInternalIndex(), false);
    GC_AddPermanentRoot(inst);
    auto* body = reinterpret_cast<CPhysicsObject*>(inst);  // never dereferenced by the recorder
    inst->physics = body;
    GC_RemovePermanentRoot(inst);
    g_InstanceServices.physicsDestroyBody = saved;
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0].first, inst);
    EXPECT_EQ(destroyed[0].second, body);
    EXPECT_EQ(inst->physics, nullptr);
}

// What only the layer scripts' hidden instance holds survives full collections.
TEST_F(CollectorServicesTest, AValueHeldOnlyByTheLayerScriptInstanceSurvives)
{
    LayerManager::EnsureScriptInstance();
    CInstance* host = LayerManager::GetScriptInstance();
    ASSERT_NE(host, nullptr);
    RValue v;
    KZObjectBase* s = JS_NewObject(&v);
    reinterpret_cast<KZObjectBase*>(host)->AddValue("kept", &v, kMemberConfigurable | kMemberWritable);
    CWeakRef* w = Watch(s);
    for (int k = 0; k < 3; ++k) GC_CollectAll();
    EXPECT_EQ(w->target, s);
    GC_RemovePermanentRoot(w);
}

}  // namespace
}  // namespace collector_services
