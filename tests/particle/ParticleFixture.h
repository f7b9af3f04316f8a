// Shared set-up of the particle tests: the engine emptied before and after each test, script
// errors recorded, the generator seeded, and a small in-memory model of room layers standing in
// for the layer module (rooms of layers with ids, depths, names, dynamic flags and particle
// elements), installed as the engine's layers.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/BuiltinCall.h"
#include "runner/function/Function_Particle.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/particle/Effect.h"
#include "runner/particle/Particle.h"
#include "runner/particle/ParticleAsset.h"
#include "runner/particle/ParticleLayers.h"
#include "runner/platform/Random.h"

namespace parttest {

// Nothing in this header sets `refusesElements`; a test that switches it on makes `AddElement`
// answer -1 for this layer, as it does for a layer id the room lacks.
struct FakeLayer {
    int32_t id;
    int32_t depth;
    bool dynamic;
    std::string name;  // empty: none
    bool refusesElements = false;
};

// Ties a particle system to a layer by id, not by pointer, so the link survives when the layer
// vector moves its contents.
struct FakeElement {
    int32_t id;
    int32_t layerId;
    int32_t system;
};

// Layers and elements are held by value, so a pointer from `Layer` or `Element` is good only until
// the matching vector next grows or loses an entry.
struct FakeRoom {
    std::vector<FakeLayer> layers;
    std::vector<FakeElement> elements;

    FakeLayer* Layer(int32_t id)
    {
        for (FakeLayer& l : layers)
            if (l.id == id) return &l;
        return nullptr;
    }
    FakeElement* Element(int32_t id)
    {
        for (FakeElement& e : elements)
            if (e.id == id) return &e;
        return nullptr;
    }
    int32_t ElementCount(int32_t layerId) const
    {
        return int32_t(std::count_if(elements.begin(), elements.end(), [&](const FakeElement& e) {
            return e.layerId == layerId;
        }));
    }
};

// The engine passes rooms around as `CRoom*`, but each one made here is really a `FakeRoom*` in
// disguise. `R` and `F` only convert the pointer there and back, so it must not be dereferenced as
// a `CRoom`.
class FakeLayers final : public IParticleLayers {
public:
    FakeRoom* current = nullptr;
    FakeRoom* target = nullptr;  // null: the current room
    // Both counters only go up and serve all rooms of this object, so the id of a removed layer or
    // element isn't handed out again.
    int32_t nextLayerId = 1000;
    int32_t nextElementId = 5000;

    static CRoom* R(FakeRoom* room) { return reinterpret_cast<CRoom*>(room); }
    static FakeRoom* F(CRoom* room) { return reinterpret_cast<FakeRoom*>(room); }

    int32_t MakeLayer(FakeRoom& room, int32_t depth, const std::string& name, bool dynamic = false)
    {
        room.layers.push_back({nextLayerId, depth, dynamic, name});
        return nextLayerId++;
    }

    CRoom* CurrentRoom() override { return R(current); }
    CRoom* TargetRoom() override { return R(target ? target : current); }
    // Case is ignored and the first match wins. Unnamed layers are skipped, so searching for an
    // empty name gives -1.
    int32_t FindLayerByName(CRoom* room, const char* name) override
    {
        if (!room || !name) return -1;
        for (const FakeLayer& l : F(room)->layers)
            if (!l.name.empty() && strcasecmp(l.name.c_str(), name) == 0) return l.id;
        return -1;
    }
    bool GetLayer(CRoom* room, int32_t id, ParticleLayerInfo* info) override
    {
        FakeLayer* l = room ? F(room)->Layer(id) : nullptr;
        if (!l) return false;
        info->depth = l->depth;
        info->dynamic = l->dynamic;
        // The name is lent from the layer's own string: it must be read before the room's layers
        // change.
        info->name = l->name.empty() ? nullptr : l->name.c_str();
        return true;
    }
    int32_t AddLayer(CRoom* room, int32_t depth, const char* name) override
    {
        return room ? MakeLayer(*F(room), depth, name ? name : "") : -1;
    }
    // Only dynamic layers are matched; an ordinary layer at the same depth is passed over and a
    // new dynamic one is made. Two calls for depth -70 therefore give one id, as long as the layer
    // still exists in between.
    int32_t DynamicLayerAtDepth(CRoom* room, int32_t depth) override
    {
        if (!room) return -1;
        for (const FakeLayer& l : F(room)->layers)
            if (l.dynamic && l.depth == depth) return l.id;
        return MakeLayer(*F(room), depth, "", true);
    }
    int32_t AddElement(CRoom* room, int32_t layerId, int32_t system) override
    {
        FakeLayer* l = room ? F(room)->Layer(layerId) : nullptr;
        if (!l || l->refusesElements) return -1;
        F(room)->elements.push_back({nextElementId, layerId, system});
        return nextElementId++;
    }
    // With a null room the layer lookup gives -1 and `AddElement` then returns -1 too, so no check
    // is needed here.
    int32_t AddElementAtDepth(CRoom* room, int32_t depth, int32_t system) override
    {
        return AddElement(room, DynamicLayerAtDepth(room, depth), system);
    }
    void RemoveElement(CRoom* room, int32_t elementId) override
    {
        if (!room) return;
        FakeRoom* r = F(room);
        FakeElement* e = r->Element(elementId);
        if (!e) return;
        // Copied before the erase, because `e` points into the vector and no longer refers to this
        // element afterwards.
        const int32_t layerId = e->layerId;
        r->elements.erase(r->elements.begin() + (e - r->elements.data()));
        FakeLayer* l = r->Layer(layerId);
        // A dynamic layer lives only as long as it holds elements, so losing the last one removes
        // it. Ordinary layers stay even when empty.
        if (l && l->dynamic && r->ElementCount(layerId) == 0)
            r->layers.erase(r->layers.begin() + (l - r->layers.data()));
    }
    // `layerId` is written only when the element is found; on false it keeps its old value.
    bool FindElement(CRoom* room, int32_t elementId, int32_t* layerId) override
    {
        FakeElement* e = room ? F(room)->Element(elementId) : nullptr;
        if (!e) return false;
        *layerId = e->layerId;
        return true;
    }
    void SetElementSystem(CRoom* room, int32_t elementId, int32_t system) override
    {
        if (FakeElement* e = room ? F(room)->Element(elementId) : nullptr) e->system = system;
    }
};

class ParticleTest : public ::testing::Test {
public:
    FakeRoom room;
    FakeLayers layers;
    builtin_call::ErrorRecorder errors;

    void SetUp() override
    {
        Particle_FreeAll();
        ParticleAsset_FreeAll();
        layers.current = &room;
        Particle_SetLayers(&layers);
        // The services are reached by reference, so assigning fresh ones drops any hooks an
        // earlier test installed, such as lambdas for speed or room size.
        Particle_RunServices() = ParticleRunServices();
        Effect_Services() = EffectServices();
        Random_SetSeed(0);
    }
    void TearDown() override
    {
        Particle_FreeAll();
        ParticleAsset_FreeAll();
        // The installed object is a member of this fixture and dies with it, so the engine must
        // not keep the pointer beyond the test.
        Particle_SetLayers(nullptr);
    }

    // The layer a system's element sits on in the current room (null when it has none there).
    const FakeLayer* LayerOf(int32_t system)
    {
        const CParticleSystem* s = ParticleSystem_Get(system);
        if (!s) return nullptr;
        const FakeElement* e = layers.current->Element(s->elementId);
        return e ? layers.current->Layer(e->layerId) : nullptr;
    }
    // Gives null for a missing emitter or for `i` at or past its count; `i` must not be negative.
    CParticle* Particle(int32_t system, int32_t emitter, int32_t i)
    {
        CParticleEmitter* e = ParticleEmitter_Get(system, emitter);
        return (e && i < e->count) ? e->particles[i] : nullptr;
    }
    // The emitter must exist, since its count is read without a check.
    int32_t Count(int32_t system, int32_t emitter) { return ParticleEmitter_Get(system, emitter)->count; }
    // How many particles of a type the system holds.
    int32_t CountOfType(int32_t system, int32_t type)
    {
        const CParticleSystem* s = ParticleSystem_Get(system);
        int32_t n = 0;
        for (int32_t e = 0; e < s->emitterCount; ++e)
            for (int32_t i = 0; i < s->emitters[e]->count; ++i) n += s->emitters[e]->particles[i]->type == type;
        return n;
    }
};

// With the collector (a rooted global object) and the particle built-ins registered, for tests
// that call built-ins and read the structs they return.
class ParticleScriptTest : public ParticleTest {
public:
    KZObjectBase* global = nullptr;

    void SetUp() override
    {
        // The base set-up runs first, then the name tables and the collector, which must be ready
        // before the global object is allocated and made a root.
        ParticleTest::SetUp();
        Variable_InitNameTables(0, 16);
        GC_Init();
        g_ArrayCopyOnWrite = true;
        Array_CurrentOwner = 0;
        global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, false);
        Code_Function_Free();
        Particle_RegisterBuiltins();
    }
    void TearDown() override
    {
        // Particle state is released while the collector still runs; the collector is shut down
        // last.
        ParticleTest::TearDown();
        Code_Function_Free();
        GC_Shutdown();
    }

    // Packs the tag into the high 32 bits and the index into the low 32: tag 2 with index 5 gives
    // 0x0000000200000005. Going through `uint32_t` keeps an index of -1 from sign-extending over
    // the tag, and `IndexOf` still reads it back as -1.
    static RValue Ref(int64_t tag, int32_t index)
    {
        RValue v;
        v.flags = 0;
        v.kind = VALUE_REF;
        v.v64 = int64_t((uint64_t(tag) << 32) | uint32_t(index));
        return v;
    }
    static int32_t IndexOf(const RValue& handle) { return int32_t(uint32_t(handle.v64)); }
    static int64_t TagOf(const RValue& handle) { return int64_t(uint64_t(handle.v64) >> 32); }
    // A member of a struct value (null when the value is no struct or has no such member).
    static RValue* Member(const RValue& value, const char* name)
    {
        if (RValue_Kind(&value) != VALUE_OBJECT || !value.obj) return nullptr;
        return KZObjectBase_FindVarByName(value.obj, name);
    }
    // The pointer leads into the array's own storage, so writing through it changes the array. A
    // null, non-array or too short value gives null; `i` must not be negative.
    static RValue* Element(RValue* array, int32_t i)
    {
        if (!array || RValue_Kind(array) != VALUE_ARRAY || !array->arr || i >= array->arr->length) return nullptr;
        return &array->arr->items[i];
    }
};

}  // namespace parttest
