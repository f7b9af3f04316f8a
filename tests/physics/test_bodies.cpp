// Fixture definitions and instance bodies: point lists (order, limits, growth), pieces of large
// polygons, refused shapes, body types, offsets, fixture ids, and what the built-ins check first.
#include "PhysicsFixture.h"

#include <cmath>

#include "runner/function/ValueBuilders.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"

using namespace phystest;

namespace {

class BodyTest : public PhysicsTest {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        LoadObjects({Obj("obj_a"), Obj("obj_b"), Obj("obj_bare"), Obj("obj_unused")});
        EnterWorld();
    }
    static int32_t Fixture() { return int32_t(Num(Call("physics_fixture_create", nullptr, {}))); }
    static CPhysicsFixture* Def(int32_t id) { return PhysicsFixture_Find(id); }
    // Adds the points of a regular n-gon of radius r about the origin, counter-clockwise in the
    // library's frame (clockwise on the screen).
    static void AddRegular(int32_t f, int n, float r)
    {
        for (int k = 0; k < n; ++k) {
            const double t = 2 * M_PI * k / n;
            Call("physics_fixture_add_point", nullptr, {f, r * std::cos(t), r * std::sin(t)});
        }
    }
    static int32_t LibraryFixtures(const CInstance* i)
    {
        int32_t n = 0;
        for (const b2Fixture* f = Body(i)->GetFixtureList(); f; f = f->GetNext()) ++n;
        return n;
    }
};

TEST_F(BodyTest, PolygonPointsAreAcceptedClockwiseOnScreenAndRefusedTheOtherWay)
{
    const int32_t cw = Fixture(), ccw = Fixture();
    Call("physics_fixture_set_polygon_shape", nullptr, {cw});
    Call("physics_fixture_set_polygon_shape", nullptr, {ccw});
    for (auto p : {std::pair{0, 0}, {10, 0}, {10, 10}}) Call("physics_fixture_add_point", nullptr, {cw, p.first, p.second});
    EXPECT_TRUE(Log::Errors().empty());
    Call("physics_fixture_add_point", nullptr, {ccw, 0, 0});
    Call("physics_fixture_add_point", nullptr, {ccw, 10, 10});
    EXPECT_TRUE(Log::Errors().empty());
    Call("physics_fixture_add_point", nullptr, {ccw, 10, 0});
    ASSERT_EQ(Log::Errors().size(), 1u);
    EXPECT_EQ(Log::Errors()[0],
              "ERROR: The polygon shape for fixture " + std::to_string(ccw) + " is concave or ordered anti-clockwise");
    EXPECT_EQ(Def(ccw)->points.size(), 3u);  // the point stays
}

TEST_F(BodyTest, PointLimitsAndGrowth)
{
    const int32_t poly = Fixture();
    Call("physics_fixture_set_polygon_shape", nullptr, {poly});
    AddRegular(poly, 32, 100);
    EXPECT_TRUE(Log::Errors().empty());
    Call("physics_fixture_add_point", nullptr, {poly, 100, 0});
    EXPECT_TRUE(Reported("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points"));
    EXPECT_EQ(Def(poly)->points.size(), 32u);
    // A circle takes no points; a definition without a shape says so.
    Log::Errors().clear();
    const int32_t bare = Fixture();
    Call("physics_fixture_add_point", nullptr, {bare, 1, 1});
    EXPECT_EQ(Log::Errors(), (std::vector<std::string>{"physics_fixture_add_point called without shape having been set"}));

    const int32_t chain = Fixture();
    Call("physics_fixture_set_chain_shape", nullptr, {chain, 0});
    for (int k = 0; k < 40; ++k) Call("physics_fixture_add_point", nullptr, {chain, k * 10, (k % 2) * 10});
    EXPECT_EQ(Def(chain)->points.size(), 40u);
    EXPECT_EQ(Def(chain)->pointCapacity, 48);  // 32 grown by half at the 33rd point
    Call("physics_fixture_set_polygon_shape", nullptr, {chain});
    EXPECT_TRUE(Def(chain)->points.empty());
    // Deleting twice: the second does nothing.
    EXPECT_TRUE(PhysicsFixture_Delete(chain));
    EXPECT_FALSE(PhysicsFixture_Delete(chain));
    Call("physics_fixture_delete", nullptr, {chain});
    EXPECT_EQ(PhysicsFixture_Find(chain), nullptr);
}

// Twelve points are two convex pieces under one id; together they weigh what the whole area does.
TEST_F(BodyTest, ALargePolygonIsOneFixtureWithTheMassOfItsArea)
{
    const int32_t f = Fixture();
    Call("physics_fixture_set_polygon_shape", nullptr, {f});
    AddRegular(f, 12, 50);
    Call("physics_fixture_set_density", nullptr, {f, 2});
    CInstance* i = Make(0, 100, 100);
    EXPECT_EQ(Bind(f, i), 0);
    EXPECT_EQ(i->physics->fixtures.size(), 1u);
    EXPECT_EQ(LibraryFixtures(i), 2);
    const double r = 5.0, area = 0.5 * 12 * r * r * std::sin(2 * M_PI / 12);  // metres
    EXPECT_NEAR(Body(i)->GetMass(), 2 * area, 1e-3);
    // Setters reach every piece, getters read the first; removal takes them all.
    Call("physics_set_friction", i, {0, 0.7});
    for (const b2Fixture* p = Body(i)->GetFixtureList(); p; p = p->GetNext()) EXPECT_FLOAT_EQ(p->GetFriction(), 0.7f);
    EXPECT_FLOAT_EQ(Num(Call("physics_get_friction", i, {0})), 0.7f);
    EXPECT_EQ(Num(Call("physics_remove_fixture", i, {-1, 0})), 1);
    EXPECT_EQ(LibraryFixtures(i), 0);
}

TEST_F(BodyTest, ShapesTheLibraryWouldRefuseMakeNoFixture)
{
    struct Case {
        const char* name;
        void (*shape)(int32_t f);
    };
    const Case cases[] = {
        {"collinear polygon",
         [](int32_t f) {
             Call("physics_fixture_set_polygon_shape", nullptr, {f});
             for (int k = 0; k < 4; ++k) Call("physics_fixture_add_point", nullptr, {f, k * 10, 0});
         }},
        {"points welded to two",
         [](int32_t f) {
             Call("physics_fixture_set_polygon_shape", nullptr, {f});
             for (double x : {0.0, 0.01, 10.0}) Call("physics_fixture_add_point", nullptr, {f, x, x / 2});
         }},
        {"box without area", [](int32_t f) { Call("physics_fixture_set_box_shape", nullptr, {f, 0, 5}); }},
        {"edge of no length", [](int32_t f) { Call("physics_fixture_set_edge_shape", nullptr, {f, 5, 5, 5, 5}); }},
        {"chain of one point",
         [](int32_t f) {
             Call("physics_fixture_set_chain_shape", nullptr, {f, 0});
             Call("physics_fixture_add_point", nullptr, {f, 1, 1});
         }},
        {"loop of two points",
         [](int32_t f) {
             Call("physics_fixture_set_chain_shape", nullptr, {f, 1});
             Call("physics_fixture_add_point", nullptr, {f, 0, 0});
             Call("physics_fixture_add_point", nullptr, {f, 10, 0});
         }},
        {"small polygon far from the body's origin",
         [](int32_t f) {
             Call("physics_fixture_set_polygon_shape", nullptr, {f});
             for (auto p : {std::pair{30000, 0}, {30010, 0}, {30010, 10}})
                 Call("physics_fixture_add_point", nullptr, {f, p.first, p.second});
         }},
        {"circle of no finite size", [](int32_t f) { Call("physics_fixture_set_circle_shape", nullptr, {f, INFINITY}); }},
        {"chain with a repeated point",
         [](int32_t f) {
             Call("physics_fixture_set_chain_shape", nullptr, {f, 0});
             for (double x : {0.0, 10.0, 10.0, 20.0}) Call("physics_fixture_add_point", nullptr, {f, x, 0});
         }},
    };
    for (bool debug : {false, true}) {
        Physics_SetDebugMode(debug);
        for (const Case& c : cases) {
            Log::Errors().clear();
            const int32_t f = Fixture();
            Call("physics_fixture_set_density", nullptr, {f, 1});
            c.shape(f);
            CInstance* i = Make(0, 0, 0);
            EXPECT_EQ(Bind(f, i), -1) << c.name;
            EXPECT_EQ(i->physics, nullptr) << c.name;
            EXPECT_EQ(Log::Errors().size(), debug ? 1u : 0u) << c.name;
        }
    }
}

// In debug mode the runner's errors end the built-in by unwinding (a script's try catches them):
// a refused shape then leaves no body behind in the world for an instance that has no physics
// object (the world stepped it and wrote it back to the instance, and read the instance after it
// was freed), and the definition keeps the shape it had before the bind offset moved it.
TEST_F(BodyTest, ARefusedShapeUnwindingFromADebugReportLeavesNothingBehind)
{
    struct Raised {};
    const VMErrorHandler previous = VM_SetErrorHandler([](const char* m) {
        Log::Errors().push_back(m);
        throw Raised{};
    });
    Physics_SetDebugMode(true);
    const int32_t dot = Fixture();
    Call("physics_fixture_set_edge_shape", nullptr, {dot, 5, 5, 5, 5});
    Call("physics_fixture_set_density", nullptr, {dot, 1});
    const std::vector<PhysicsPoint> before = Def(dot)->vertices;
    CInstance* fresh = Make(0, 100, 100);
    CInstance* bound = Make(1, 200, 100);
    Bind(BoxFixture(4, 4, 1), bound);
    for (CInstance* i : {fresh, bound}) {
        Log::Errors().clear();
        bool raised = false;
        const BuiltinFunction* current = Code_SetCurrentBuiltin(nullptr);
        try {
            Call("physics_fixture_bind_ext", i, {dot, -1, 10, 0});
        } catch (const Raised&) {
            raised = true;
        }
        Code_SetCurrentBuiltin(current);  // the call's own restore was unwound
        EXPECT_TRUE(raised);
        EXPECT_EQ(Log::Errors().size(), 1u);
        ASSERT_EQ(Def(dot)->vertices.size(), before.size());
        for (size_t k = 0; k < before.size(); ++k) {
            EXPECT_EQ(Def(dot)->vertices[k].x, before[k].x);
            EXPECT_EQ(Def(dot)->vertices[k].y, before[k].y);
        }
    }
    Physics_SetDebugMode(false);
    VM_SetErrorHandler(previous ? previous : &Log::Record);
    EXPECT_EQ(fresh->physics, nullptr);
    EXPECT_EQ(world->world->GetBodyCount(), 1);  // the bound instance's own
    EXPECT_EQ(bound->physics->fixtures.size(), 1u);
    Update();
    EXPECT_EQ(fresh->y, 100);
}

TEST_F(BodyTest, BindingReportsMissingPointsAndShapesWithTheObjectName)
{
    const int32_t two = Fixture(), none = Fixture();
    Call("physics_fixture_set_polygon_shape", nullptr, {two});
    Call("physics_fixture_add_point", nullptr, {two, 0, 0});
    Call("physics_fixture_add_point", nullptr, {two, 10, 0});
    CInstance* i = Make(0, 0, 0);
    EXPECT_EQ(Bind(two, i), -1);
    EXPECT_EQ(Bind(none, i), -1);
    EXPECT_EQ(Log::Errors(), (std::vector<std::string>{"Too few vertices in polygon shape fixture for obj_a",
                                                       "No fixture shape data present for obj_a\n"}));
    EXPECT_EQ(i->physics, nullptr);
}

TEST_F(BodyTest, TheFirstFixtureDecidesTheBodyTypeUntilAllAreRemoved)
{
    CInstance* i = Make(0, 0, 0);
    Bind(BoxFixture(4, 4, 1), i);
    Bind(BoxFixture(4, 4, 0), i);
    EXPECT_EQ(Body(i)->GetType(), b2_dynamicBody);
    CInstance* s = Make(1, 50, 0);
    Bind(BoxFixture(4, 4, 0), s);
    Bind(BoxFixture(4, 4, 5), s);
    EXPECT_EQ(Body(s)->GetType(), b2_staticBody);
    // Fixture ids are never reused; with no fixture left the next one sets the type.
    EXPECT_EQ(Num(Call("physics_remove_fixture", s, {-1, 0})), 1);
    EXPECT_EQ(Num(Call("physics_remove_fixture", s, {-1, 1})), 1);
    EXPECT_EQ(Bind(BoxFixture(4, 4, 5), s), 2);
    EXPECT_EQ(Body(s)->GetType(), b2_dynamicBody);
}

// A damping the library's body definition refuses (negative, NaN) still makes the body, with that
// damping, as the setters give it; debug mode reports the check.
TEST_F(BodyTest, ADampingTheBodyDefinitionRefusesStillMakesTheBody)
{
    struct Case {
        const char* setter;
        float value;
        const char* check;
    };
    const Case cases[] = {
        {"physics_fixture_set_linear_damping", -1, "b2IsValid(bd->linearDamping) && bd->linearDamping >= 0.0f"},
        {"physics_fixture_set_linear_damping", NAN, "b2IsValid(bd->linearDamping) && bd->linearDamping >= 0.0f"},
        {"physics_fixture_set_angular_damping", -0.5f, "b2IsValid(bd->angularDamping) && bd->angularDamping >= 0.0f"},
        {"physics_fixture_set_angular_damping", INFINITY, "b2IsValid(bd->angularDamping) && bd->angularDamping >= 0.0f"},
    };
    for (bool debug : {false, true}) {
        Physics_SetDebugMode(debug);
        for (const Case& c : cases) {
            Log::Errors().clear();
            const int32_t f = BoxFixture(4, 4, 1);
            Call(c.setter, nullptr, {f, c.value});
            CInstance* i = Make(0, 100, 100);
            EXPECT_EQ(Bind(f, i), 0) << c.setter << " " << c.value;
            ASSERT_NE(Body(i), nullptr);
            const bool linear = std::string(c.setter).find("linear") != std::string::npos;
            const float got = linear ? Body(i)->GetLinearDamping() : Body(i)->GetAngularDamping();
            if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(got));
            else EXPECT_EQ(got, c.value);
            EXPECT_EQ(Log::Errors(), debug ? std::vector<std::string>{c.check} : std::vector<std::string>{});
            Update();
        }
    }
}

TEST_F(BodyTest, AVelocityOnAStaticBodyMakesItKinematic)
{
    CInstance* i = Make(0, 100, 100);
    Bind(BoxFixture(4, 4, 0), i);
    i->physics->SetLinearVelocity(3 * 0.1f, 0);  // what phy_linear_velocity_x = 3 hands over
    EXPECT_EQ(Body(i)->GetType(), b2_kinematicBody);
    Update();
    EXPECT_NEAR(i->x, 100 + 3.0 / 60, 1e-4);
}

// The offset of physics_fixture_bind_ext is turned by the body's angle into the body's frame; the
// instance keeps following the body's origin.
TEST_F(BodyTest, ABindOffsetIsTurnedByTheBodyAngle)
{
    CInstance* i = Make(0, 100, 100);
    i->image_angle = 90;
    EXPECT_EQ(Num(Call("physics_fixture_bind_ext", i, {CircleFixture(2, 1), -1, 10, 0})), 0);
    const auto* c = static_cast<const b2CircleShape*>(Body(i)->GetFixtureList()->GetShape());
    EXPECT_NEAR(c->m_p.x, 0, 1e-5);
    EXPECT_NEAR(c->m_p.y, -1, 1e-5);  // (10, 0) pixels turned by -90 degrees, in metres
    EXPECT_NEAR(Body(i)->GetPosition().x, 10, 1e-5);
    world->SetGravity(0, 0);
    Update();
    EXPECT_NEAR(i->x, 100, 1e-3);
    EXPECT_NEAR(i->y, 100, 1e-3);
}

// An object's circle whose centre is not the sprite origin: the body's origin is the circle's
// centre, and the instance keeps its own origin while the body turns about the centre.
TEST_F(BodyTest, ACircleObjectTurnsAboutItsCentreWhileTheInstanceKeepsItsOrigin)
{
    kztools::SObject wheel = Obj("obj_wheel");
    wheel.sprite = 0;
    wheel.physics.enabled = true;
    wheel.physics.shape = 0;
    wheel.physics.density = 1;
    wheel.physics.vertices = {{8, 8}, {8, 0}};
    LoadObjects({wheel});
    EnterWorld();
    world->SetGravity(0, 0);
    CInstance* i = Make(0, 100, 100);
    ASSERT_NE(i->physics, nullptr);
    EXPECT_NEAR(Body(i)->GetPosition().x, 10.8f, 1e-5);
    EXPECT_NEAR(Body(i)->GetPosition().y, 10.8f, 1e-5);
    Update();
    EXPECT_NEAR(i->x, 100, 1e-4);
    Body(i)->SetAngularVelocity(3);
    for (int k = 0; k < 10; ++k) Update();
    EXPECT_NEAR(Body(i)->GetPosition().x, 10.8f, 1e-4);  // the centre stays
    EXPECT_GT(std::fabs(i->x - 100), 1);                  // the origin swings round it
    EXPECT_NEAR(std::hypot(i->x - 108, i->y - 108), 8 * std::sqrt(2.0), 1e-3);
}

TEST_F(BodyTest, BuiltInsOnTheCallingInstance)
{
    CInstance* a = Make(0, 100, 100);
    CInstance* b = Make(1, 300, 100);
    CInstance* bare = Make(2, 100, 100);
    Bind(BoxFixture(10, 10, 1), a);
    Bind(BoxFixture(10, 10, 0), b);
    EXPECT_EQ(Num(Call("physics_test_overlap", a, {100, 100, 0, bare->id})), 0);  // no physics: false
    EXPECT_EQ(Num(Call("physics_test_overlap", a, {300, 100, 0, 1})), 1);
    EXPECT_EQ(Num(Call("physics_test_overlap", a, {200, 100, 0, 1})), 0);
    // physics_fixture_bind on an object without instances: -1, no error.
    EXPECT_EQ(Num(Call("physics_fixture_bind", a, {BoxFixture(1, 1, 1), 3})), -1);
    EXPECT_TRUE(Log::Errors().empty());
    // Two instances, only the first has fixture 1: the last one decides.
    CInstance* a2 = Make(0, 500, 100);
    Bind(BoxFixture(1, 1, 1), a);
    Bind(BoxFixture(1, 1, 1), a2);
    EXPECT_EQ(Num(Call("physics_remove_fixture", a, {0, 1})), 0);
    // A torque reaches a body whose room lost its world.
    g_RunRoom->physicsWorld = nullptr;
    Call("physics_apply_torque", a, {50});
    g_RunRoom->physicsWorld = world;
    EXPECT_TRUE(Log::Errors().empty());
    world->SetGravity(0, 0);
    Update();
    EXPECT_GT(Body(a)->GetAngularVelocity(), 0);
    // physics_world_create in a room with a world: the same world, new scale and speed.
    Call("physics_world_create", a, {0.5});
    EXPECT_EQ(g_RunRoom->physicsWorld, world);
    EXPECT_EQ(world->scale, 0.5f);
}

// Each built-in's errors in their order: the first failing check is the one reported.
TEST_F(BodyTest, ErrorsAreCheckedInTheirOrder)
{
    CInstance* a = Make(0, 0, 0);
    CInstance* b = Make(1, 0, 0);
    struct Case {
        const char* name;
        std::vector<Arg> args;
        bool world;
        const char* error;
    };
    const char* const W = "The current room does not have a physics world representation";
    const Case cases[] = {
        {"physics_world_gravity", {0, 10}, false, W},
        {"physics_fixture_set_circle_shape", {9999, 4}, false, "The physics fixture does not exist"},
        {"physics_fixture_bind", {9999, -1}, false, "The physics fixture does not exist"},
        {"physics_fixture_bind", {BoxFixture(1, 1, 1), -1}, false,
         "Cannot bind a fixture if no physics world exists for the current room"},
        {"physics_apply_force", {0, 0, 1, 1}, false, "The instance does not have an associated physics representation"},
        {"physics_get_density", {0}, true, "The instance does not have an associated physics representation"},
        {"physics_joint_distance_create", {123456, 123457, 0, 0, 0, 0, 0}, true, "Unable to find instance: 123456"},
        {"physics_joint_distance_create", {a->id, 123457, 0, 0, 0, 0, 0}, true, "Unable to find instance: 123457"},
        {"physics_joint_distance_create", {a->id, b->id, 0, 0, 0, 0, 0}, true,
         "physics_joint_distance_create: An instance does not have an associated physics representation"},
        {"physics_joint_rope_create", {a->id, b->id, 0, 0, 0, 0, 10, 0}, true,
         "physics_rope_distance_create: An instance does not have an associated physics representation"},
        {"physics_joint_rope_create", {a->id, b->id, 0, 0, 0, 0, 10, 0}, false, W},
        {"physics_joint_get_value", {9999, 0}, true, "A joint does not exist"},
        {"physics_pause_enable", {1}, false, "physics_pause_enable() The current room does not have a physics world representation"},
        {"physics_particle_get_data", {0, 2}, false, "physics_particle_data() The current room does not have a physics world representation"},
        {"physics_particle_draw_ext", {0, 0, 0, 0, 1, 1, 0, 0, 1}, false, "physics_particles_draw() The current room does not have a physics world representation"},
        {"physics_particle_get_radius", {}, false, "physics_particle_radius() The current room does not have a physics world representation"},
        {"physics_particle_get_data", {-5, 2}, true, "Illegal Buffer Index"},
        {"physics_raycast", {0, 0, 1, 1, 0}, false, "physics_raycast() The current room does not have a physics world representation"},
        {"physics_raycast", {0, 0, 1, 1}, true, "physics_raycast() :: must have at least 5 parameters"},
    };
    for (const Case& c : cases) {
        Log::Errors().clear();
        g_RunRoom->physicsWorld = c.world ? world : nullptr;
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find(c.name, &index)) << c.name;
        std::vector<RValue> args;
        for (const Arg& x : c.args) args.push_back(x.v);
        RValue r;
        const BuiltinFunction* previous = Code_SetCurrentBuiltin(&g_BuiltinFunctions[index]);
        g_BuiltinFunctions[index].routine(r, a, a, int32_t(args.size()), args.data());
        Code_SetCurrentBuiltin(previous);
        ASSERT_FALSE(Log::Errors().empty()) << c.name;
        EXPECT_EQ(Log::Errors()[0], c.error) << c.name;
    }
    g_RunRoom->physicsWorld = world;
    // Without a room at all the world built-ins say so first.
    CRoom* room = g_RunRoom;
    g_RunRoom = nullptr;
    Log::Errors().clear();
    Call("physics_world_create", a, {0.1});
    EXPECT_EQ(Log::Errors(), (std::vector<std::string>{"No room is available to create a physics world for"}));
    g_RunRoom = room;
}

TEST_F(BodyTest, RaycastListsHitsOverAnArrayOfObjectsInWalkingOrder)
{
    CInstance* a1 = Make(0, 300, 100);
    CInstance* b1 = Make(1, 200, 100);
    CInstance* a2 = Make(0, 100, 100);
    for (CInstance* i : {a1, b1, a2}) Bind(BoxFixture(10, 10, 0), i);
    auto cast = [&](std::vector<Arg> extra) {
        RValue targets;
        Array_MakeValue(&targets, nullptr);
        for (int32_t k : {1, 0}) {
            RValue v;
            RValue_SetReal(&v, k);
            Array_SetElement(&targets, &v, nullptr, Array_GetValueLength(&targets));
        }
        std::vector<Arg> args = {0, 100, 400, 100, Arg(targets)};
        for (const Arg& x : extra) args.push_back(x);
        int32_t index = -1;
        Code_Function_Find("physics_raycast", &index);
        std::vector<RValue> raw;
        for (const Arg& x : args) raw.push_back(x.v);
        RValue r;
        g_BuiltinFunctions[index].routine(r, a1, a1, int32_t(raw.size()), raw.data());
        return r;
    };
    auto member = [](RValue& array, int32_t k, const char* name) {
        RValue* e = RValue_ArrayElement(&array, k);
        RValue* m = e && e->Kind() == VALUE_OBJECT ? KZObjectBase_FindVarByName(e->obj, name) : nullptr;
        return m ? RValue_AsReal(m) : -12345.0;
    };
    RValue all = cast({1});
    ASSERT_EQ(Array_GetValueLength(&all), 3);
    EXPECT_EQ(member(all, 0, "instance"), b1->id);  // object 1 first, then object 0's instances
    EXPECT_EQ(member(all, 1, "instance"), a1->id);
    EXPECT_EQ(member(all, 2, "instance"), a2->id);
    EXPECT_NEAR(member(all, 0, "hitpointX"), 190, 0.05);
    EXPECT_NEAR(member(all, 0, "normalX"), -1, 1e-5);
    EXPECT_NEAR(member(all, 0, "fraction"), 190.0 / 400, 1e-4);
    RValue nearest = cast({});
    ASSERT_EQ(Array_GetValueLength(&nearest), 1);
    EXPECT_EQ(member(nearest, 0, "instance"), a2->id);
    // Nothing within a tenth of the way: undefined, not an empty array.
    RValue miss = cast({0, 0.1});
    EXPECT_EQ(miss.Kind(), uint32_t(VALUE_UNDEFINED));
    RValue_Free(&all);
    RValue_Free(&nearest);
}


// A ray the library cannot cast (a NaN fraction, a point that is not finite) hits nothing rather
// than ending the process; an infinite fraction still reaches beyond the end point.
TEST_F(BodyTest, RaycastWithValuesTheLibraryCannotTakeHitsNothing)
{
    CInstance* box = Make(0, 100, 0);
    Bind(BoxFixture(10, 10, 0), box);
    const double nan = std::nan("");
    struct Case {
        double x1, x2, maxFraction;
        bool hit;
    };
    const Case cases[] = {{0, 200, nan, false}, {nan, 200, 1, false}, {0, INFINITY, 1, false},
                          {0, 50, INFINITY, true}, {0, 200, 1, true}};
    for (const Case& c : cases) {
        RValue r = Call("physics_raycast", box, {c.x1, 0, c.x2, 0, 0, 0, c.maxFraction});
        EXPECT_EQ(r.Kind() == VALUE_ARRAY, c.hit) << c.x1 << " " << c.x2 << " " << c.maxFraction;
        RValue_Free(&r);
    }
    EXPECT_TRUE(Log::Errors().empty());
}


// Mass, centre (pixels) and inertia reach the body; values that would leave the library a
// rotational inertia that is not positive (it aborts on them) leave the body as it was.
TEST_F(BodyTest, MassPropertiesTakeTheCentreInPixelsAndRefuseUnsoundInertia)
{
    CInstance* a = Make(0, 0, 0);
    Bind(BoxFixture(4, 4, 1), a);
    Call("physics_mass_properties", a, {2, 10, 0, 5});
    EXPECT_FLOAT_EQ(Body(a)->GetMass(), 2);
    EXPECT_FLOAT_EQ(Body(a)->GetLocalCenter().x, 1);  // 10 pixels at 0.1 metres per pixel
    EXPECT_FLOAT_EQ(Body(a)->GetInertia(), 5);
    Call("physics_mass_properties", a, {-1, 0, 0, 1});
    EXPECT_FLOAT_EQ(Body(a)->GetMass(), 1);  // the library's stand-in for a mass not above 0
    const double refused[][4] = {{NAN, 0, 0, 1}, {1, 30, 0, 1}, {INFINITY, 0, 0, 1}, {1, NAN, 0, 1}};
    for (const auto& r : refused) {
        Call("physics_mass_properties", a, {r[0], r[1], r[2], r[3]});
        EXPECT_FLOAT_EQ(Body(a)->GetMass(), 1) << r[0] << " " << r[1];
        EXPECT_FLOAT_EQ(Body(a)->GetInertia(), 1) << r[0] << " " << r[1];
    }
}

}  // namespace
