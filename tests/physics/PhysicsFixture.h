// Shared set-up of the physics tests: the instance fixture's writer-built game and test event code,
// the physics module installed with its built-ins registered, a current room with a world, and
// helpers to make instances, fixtures and bodies through the built-ins and to run updates.
#pragma once
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/BuiltinCall.h"
#include "instance/InstFixture.h"
#include "runner/object/ObjectLists.h"
#include "runner/physics/Physics.h"
#include "runner/physics/PhysicsInternal.h"
#include "runner/physics/PhysicsJoint.h"
#include "runner/physics/particles/ParticleSystem.h"
#include "runner/variable/Variable_Hooks.h"

namespace phystest {

using builtin_call::Arg;
using insttest::EventCode;
using insttest::Log;

class PhysicsTest : public insttest::InstTest {
protected:
    CPhysicsWorld* world = nullptr;

    void SetUp() override
    {
        InstTest::SetUp();
        Code_Function_Free();
        Physics_RegisterBuiltins();
        Physics_InstallModule();
        Physics_SetDebugMode(false);
        g_InstanceServices.spriteExists = [](int32_t sprite) { return sprite >= 0; };
    }
    void TearDown() override
    {
        InstTest::TearDown();
        ObjectLists_Free();
        PhysicsFixtureTable_Clear();
        Code_Function_Free();
        Physics_SetDebugMode(false);
    }

    // A game of the given objects (and one 16 x 16 sprite for objects with physics properties).
    void LoadObjects(std::vector<kztools::SObject> objects)
    {
        kztools::CGame g;
        kztools::SSprite sprite;
        sprite.name = "spr_body";
        sprite.width = sprite.height = 16;
        g.sprites.push_back(sprite);
        g.objects = std::move(objects);
        g.header.lastInstanceId = 100000;
        LoadGame(g);
    }
    // Loads the game and builds the per-event object lists with the collision pairs.
    void LoadGame(const kztools::CGame& g)
    {
        Load(g);
        ObjectLists_Build();
    }

    // The current room, with a world of that scale stepping at that speed and gravity (0, 10).
    CPhysicsWorld* EnterWorld(float scale = 0.1f, int32_t speed = 60)
    {
        CRoom* room = EnterRoom();
        room->physicsWorld = new CPhysicsWorld(scale, speed);
        world = room->physicsWorld;
        return world;
    }

    static CInstance* Make(int32_t object, float x, float y)
    {
        CInstance* i = CRoom::CreateInstance(g_RunRoom, x, y, object);
        i->instFlags |= kInstCreated;
        return i;
    }

    // Calls a registered built-in with self (and other) as the interpreter would.
    static RValue Call(const char* name, CInstance* self, std::initializer_list<Arg> args, CInstance* other = nullptr)
    {
        int32_t index = -1;
        EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
        if (index < 0) return RValue();
        std::vector<RValue> a;
        for (const Arg& x : args) a.push_back(x.v);
        RValue r;
        const BuiltinFunction* previous = Code_SetCurrentBuiltin(&g_BuiltinFunctions[index]);
        g_BuiltinFunctions[index].routine(r, self, other ? other : self, int32_t(a.size()), a.data());
        Code_SetCurrentBuiltin(previous);
        return r;
    }
    static double Num(const RValue& v) { return RValue_AsReal(&v); }

    // A fixture definition through the built-ins: a box of half extents in pixels.
    static int32_t BoxFixture(float halfWidth, float halfHeight, float density)
    {
        const int32_t f = int32_t(Num(Call("physics_fixture_create", nullptr, {})));
        Call("physics_fixture_set_box_shape", nullptr, {f, halfWidth, halfHeight});
        Call("physics_fixture_set_density", nullptr, {f, density});
        return f;
    }
    static int32_t CircleFixture(float radius, float density)
    {
        const int32_t f = int32_t(Num(Call("physics_fixture_create", nullptr, {})));
        Call("physics_fixture_set_circle_shape", nullptr, {f, radius});
        Call("physics_fixture_set_density", nullptr, {f, density});
        return f;
    }
    static int32_t Bind(int32_t fixture, CInstance* i) { return int32_t(Num(Call("physics_fixture_bind", i, {fixture, -1}))); }

    static b2Body* Body(const CInstance* i) { return i->physics ? i->physics->body : nullptr; }
    void Update(int32_t fps = 60) { PhysicsWorldUpdate(fps, false); }
    static bool Reported(const std::string& text) { return Log::Has(text); }
    static kztools::SEvent Collides(int32_t other, int32_t code) { return Ev(4, other, code); }
};

}  // namespace phystest
