// The world's step: sub-steps, pause and paths, gravity, contacts into collision events (resting,
// sensors, sleep, instances destroyed or changed by their partner's event), the collision
// variables and the collision categories.
#include "PhysicsFixture.h"

#include <cstdint>

#include "runner/debug/Profiler.h"
#include "runner/motion/Command_Builtins.h"
#include "runner/path/Path.h"

using namespace phystest;

namespace {

class WorldTest : public PhysicsTest {};

// Falls freely for one update; the library integrates velocity first, then position, so n steps
// of dt move g dt^2 n (n + 1) / 2 metres: two steps of 1/60 s and one of 1/30 s differ.
TEST_F(WorldTest, AFrameIsSimulatedInStepsOfAtMostOneOverTheUpdateSpeed)
{
    LoadObjects({Obj("obj_ball")});
    struct Case {
        int32_t speed, fps, steps;
        double dt;
    };
    const Case cases[] = {{60, 30, 2, 1.0 / 60}, {60, 60, 1, 1.0 / 60}, {50, 60, 1, 1.0 / 60}, {120, 60, 2, 1.0 / 120}};
    for (const Case& c : cases) {
        EnterWorld(0.1f, c.speed);
        CInstance* ball = Make(0, 100, 100);
        ASSERT_EQ(Bind(CircleFixture(4, 1), ball), 0);
        Update(c.fps);
        const double metres = 10.0 * c.dt * c.dt * c.steps * (c.steps + 1) / 2;
        EXPECT_NEAR(ball->y - 100, metres / 0.1, 1e-3) << c.speed << "/" << c.fps;
        EXPECT_NEAR(Body(ball)->GetLinearVelocity().y, 10.0 * c.dt * c.steps, 1e-5) << c.speed << "/" << c.fps;
    }
}

// An update speed far above the game speed (the largest one): the frame still ends and still
// simulates 1 / fps seconds, in the most steps a frame takes. (Counted in a float, the steps left
// stopped going down.) The ball starts at 0, where a float position still takes such small steps.
TEST_F(WorldTest, AnAbsurdUpdateSpeedStillEndsTheFrameAfterItsTime)
{
    LoadObjects({Obj("obj_ball")});
    EnterWorld(0.1f, INT32_MAX);
    CInstance* ball = Make(0, 0, 0);
    ASSERT_EQ(Bind(CircleFixture(4, 1), ball), 0);
    Update(60);
    EXPECT_NEAR(Body(ball)->GetLinearVelocity().y, 10.0 / 60, 1e-4);
    EXPECT_NEAR(ball->y, 10.0 / 3600 / 2 / 0.1, 1e-4);
}

// An iteration count in the billions is kept as set, but a step takes at most a few thousand: the
// frame of a box resting on a floor ends (it took each contact through two billion solves), and the
// box still rests.
TEST_F(WorldTest, AnAbsurdIterationCountStillEndsTheFrame)
{
    EventCode()[0] = [](CInstance*, CInstance*) {};
    LoadObjects({Obj("obj_box", {Collides(1, 0)}), Obj("obj_floor", {Collides(0, 0)})});
    EnterWorld(0.1f, 60);
    CInstance* box = Make(0, 100, 95);
    CInstance* floor = Make(1, 100, 110);
    Bind(BoxFixture(10, 10, 1), box);
    Bind(BoxFixture(100, 10, 0), floor);
    for (int frame = 0; frame < 40; ++frame) Update(60);
    Call("physics_world_update_iterations", nullptr, {double(INT32_MAX)});
    EXPECT_EQ(world->iterations, INT32_MAX);
    const double restingY = box->y;
    for (int frame = 0; frame < 3; ++frame) {
        Body(box)->SetAwake(true);  // a sleeping body's contact is not solved
        Update(60);
    }
    EXPECT_NEAR(box->y, restingY, 0.5);
}

// With the profiler on the update is one engine region of its own.
TEST_F(WorldTest, TheUpdateIsAProfiledRegion)
{
    LoadObjects({Obj("obj_ball")});
    EnterWorld();
    Profiler::Init(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    Update();
    Profiler::EndFrame();
    bool found = false;
    for (int32_t k = 0; k < Profiler::NodeCount(); ++k)
        found |= Profiler::Node(k)->id == ((kProfilerKindEngine << 28) | kProfRegionPhysicsWorldUpdate);
    Profiler::Free();
    EXPECT_TRUE(found);
}

// Paused: a kinematic body follows its instance's path, a dynamic one stays; no write-back (the
// dragged instance keeps its path position) and no events.
TEST_F(WorldTest, APausedWorldOnlyLetsPathsDragBodiesThatAreNotDynamic)
{
    kztools::CGame g;
    kztools::SPath path;
    path.name = "pth_line";
    path.closed = false;
    path.points = {{0, 0, 100}, {100, 0, 100}};
    int events = 0;
    EventCode()[0] = [&](CInstance*, CInstance*) { ++events; };
    kztools::SObject mover = Obj("obj_mover", {Collides(1, 0)});
    kztools::SObject box = Obj("obj_box", {Collides(0, 0)});
    g.objects = {mover, box};
    g.paths = {path};
    LoadGame(g);
    EnterWorld();
    CInstance* kinematic = Make(0, 0, 0);
    CInstance* dynamic = Make(1, 4, 0);  // overlapping the mover
    const int32_t k = BoxFixture(4, 4, 0);
    Call("physics_fixture_set_kinematic", nullptr, {k});
    Bind(k, kinematic);
    Bind(BoxFixture(4, 4, 1), dynamic);
    kinematic->StartPath(0, 2, 1, 0, false, 0);
    world->paused = true;
    PhysicsWorldUpdate(60, true);
    EXPECT_NEAR(kinematic->x, 2, 1e-4);  // the path moved the instance
    EXPECT_NEAR(Body(kinematic)->GetPosition().x, 0.2, 1e-5);  // and the body with it
    EXPECT_EQ(dynamic->y, 0);
    EXPECT_EQ(Body(dynamic)->GetPosition().y, 0);
    EXPECT_EQ(events, 0);
    world->paused = false;
    PhysicsWorldUpdate(60, true);
    EXPECT_GT(dynamic->y, 0);
    EXPECT_EQ(events, 2);
    Path_FreeAll();
}

TEST_F(WorldTest, GravityWakesDynamicBodiesUnlessItIsZero)
{
    LoadObjects({Obj("obj_ball")});
    EnterWorld();
    CInstance* ball = Make(0, 10, 10);
    Bind(CircleFixture(4, 1), ball);
    Body(ball)->SetAwake(false);
    world->SetGravity(0, 0);
    EXPECT_FALSE(Body(ball)->IsAwake());
    world->SetGravity(0, -3);
    EXPECT_TRUE(Body(ball)->IsAwake());
}

// A box resting on a floor: one event pair in every update while it is awake (however many
// sub-steps touched), none once it sleeps; without collision events they pass through.
TEST_F(WorldTest, ARestingContactRaisesOnePairPerUpdateUntilItsBodiesSleep)
{
    int boxEvents = 0, floorEvents = 0, points = 0;
    EventCode()[0] = [&](CInstance* self, CInstance*) {
        ++boxEvents;
        points = Variable_BuiltIn_Hooks().contactCount(g_RunRoom, self);
    };
    EventCode()[1] = [&](CInstance*, CInstance*) { ++floorEvents; };
    LoadObjects({Obj("obj_box", {Collides(1, 0)}), Obj("obj_floor", {Collides(0, 1)}), Obj("obj_ghost")});
    EnterWorld(0.1f, 60);
    CInstance* box = Make(0, 100, 90);
    CInstance* ghost = Make(2, 200, 90);
    CInstance* floor = Make(1, 150, 110);
    Bind(BoxFixture(10, 10, 1), box);
    Bind(BoxFixture(10, 10, 1), ghost);
    Bind(BoxFixture(100, 10, 0), floor);
    int touching = 0, asleepWithEvents = 0, merged = 0;
    for (int frame = 0; frame < 240; ++frame) {
        const int before = boxEvents;
        const bool asleep = !Body(box)->IsAwake();
        Update(30);  // two sub-steps a frame
        ASSERT_EQ(boxEvents, floorEvents);
        ASSERT_LE(boxEvents - before, 1) << frame;
        if (boxEvents > before) ++touching;
        // Both sub-steps' manifolds (two points each) are in the one entry.
        if (boxEvents > before && points == 4) ++merged;
        if (asleep && boxEvents > before) ++asleepWithEvents;
    }
    EXPECT_GT(touching, 10);
    EXPECT_GE(merged, touching - 2);  // the landing and the falling asleep may touch in one sub-step
    EXPECT_FALSE(Body(box)->IsAwake());
    EXPECT_EQ(asleepWithEvents, 0);
    EXPECT_GT(ghost->y, 300);  // no event with the floor: it fell through
}

TEST_F(WorldTest, ASensorRaisesOnePairWhenTheContactBegins)
{
    int events = 0;
    EventCode()[0] = [&](CInstance*, CInstance*) { ++events; };
    LoadObjects({Obj("obj_box", {Collides(1, 0)}), Obj("obj_zone")});
    EnterWorld();
    CInstance* box = Make(0, 100, 0);
    CInstance* zone = Make(1, 100, 100);
    Bind(BoxFixture(4, 4, 1), box);
    const int32_t z = BoxFixture(50, 50, 0);
    Call("physics_fixture_set_sensor", nullptr, {z, 1});
    Bind(z, zone);
    std::vector<int> frames;
    for (int frame = 0; frame < 60; ++frame) {
        const int before = events;
        Update();
        if (events > before) frames.push_back(frame);
    }
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_GT(box->y, 50);  // it went into the zone and on
}

// The pair is tested before either event runs: B's event runs although A's event destroyed B.
TEST_F(WorldTest, AnInstanceDestroyedByItsPartnersEventStillHearsOfTheContact)
{
    std::vector<std::string> heard;
    EventCode()[0] = [&](CInstance* self, CInstance* other) {
        heard.push_back("a");
        Instance_DestroyMatching(self, other, -2, false, false);
    };
    EventCode()[1] = [&](CInstance* self, CInstance*) {
        heard.push_back((self->instFlags & kInstDestroyed) ? "b destroyed" : "b");
    };
    LoadObjects({Obj("obj_a", {Collides(1, 0)}), Obj("obj_b", {Collides(0, 1)})});
    EnterWorld();
    CInstance* a = Make(0, 100, 100);
    CInstance* b = Make(1, 100, 120);
    Bind(BoxFixture(10, 10, 1), a);
    Bind(BoxFixture(50, 10, 0), b);
    for (int frame = 0; frame < 60 && heard.empty(); ++frame) Update();
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b destroyed"}));
}

// A's event changes B's object: B's body goes, and every entry of this update that names one of
// its fixtures is passed over (run under the address sanitizer: nothing is read after it went).
TEST_F(WorldTest, AnObjectChangeInACollisionEventLeavesNoEntryNamingTheOldBody)
{
    int changed = 0, plain = 0, stoneEvents = 0, floorEvents = 0;
    EventCode()[0] = [&](CInstance*, CInstance* other) {
        ++floorEvents;
        if (other->object_index == 1) {
            other->ChangeObject(2);
            ++changed;
        }
    };
    EventCode()[1] = [&](CInstance*, CInstance*) { ++stoneEvents; };
    EventCode()[2] = [&](CInstance*, CInstance*) { ++plain; };
    LoadObjects({Obj("obj_floor", {Collides(1, 0)}), Obj("obj_stone", {Collides(0, 1)}),
                 Obj("obj_plain", {Collides(0, 2)})});
    EnterWorld();
    CInstance* left = Make(0, 80, 120);
    CInstance* right = Make(0, 120, 120);
    CInstance* stone = Make(1, 100, 100);
    Bind(BoxFixture(20, 10, 0), left);
    Bind(BoxFixture(20, 10, 0), right);
    Bind(BoxFixture(15, 10, 1), stone);
    for (int frame = 0; frame < 60 && !changed; ++frame) Update();
    ASSERT_EQ(changed, 1);
    EXPECT_EQ(stone->physics, nullptr);
    EXPECT_EQ(stone->object_index, 2);
    // Of the stone's two contacts only the one whose events were running raised any: its pair ran
    // (the stone's side before or after the change), the other entry was passed over.
    EXPECT_EQ(floorEvents, 1);
    EXPECT_EQ(stoneEvents + plain, 1);
    for (int frame = 0; frame < 5; ++frame) Update();
    EXPECT_EQ(changed, 1);
}

TEST_F(WorldTest, CollisionVariablesDescribeTheCurrentContactForItsTwoInstances)
{
    struct Seen {
        int32_t count = -1;
        float x = 0, y = 0, nx = 0, ny = 0;
        bool pastEnd = true;
    };
    Seen box, floor;
    auto read = [](CInstance* self, Seen* s) {
        const BuiltinVariableHooks& h = Variable_BuiltIn_Hooks();
        s->count = h.contactCount(g_RunRoom, self);
        h.contactPoint(g_RunRoom, self, 0, &s->x, &s->y);
        h.contactNormal(g_RunRoom, self, 0, &s->nx, &s->ny);
        float x, y;
        s->pastEnd = h.contactPoint(g_RunRoom, self, s->count, &x, &y);
    };
    EventCode()[0] = [&](CInstance* self, CInstance*) { read(self, &box); };
    EventCode()[1] = [&](CInstance* self, CInstance*) { read(self, &floor); };
    LoadObjects({Obj("obj_box", {Collides(1, 0)}), Obj("obj_floor", {Collides(0, 1)}), Obj("obj_other")});
    EnterWorld();
    CInstance* b = Make(0, 100, 100);
    CInstance* f = Make(1, 100, 120);
    CInstance* other = Make(2, 0, 0);
    Bind(BoxFixture(10, 10, 1), b);
    Bind(BoxFixture(50, 10, 0), f);
    for (int frame = 0; frame < 60 && box.count < 0; ++frame) Update();
    ASSERT_EQ(box.count, 2);
    EXPECT_EQ(floor.count, 2);
    EXPECT_NEAR(box.y, 110, 0.5);  // on the floor's top, in pixels
    EXPECT_NEAR(box.nx, 0, 1e-3);  // the normal points away from whoever asks
    EXPECT_NEAR(box.ny, 1, 1e-3);
    EXPECT_NEAR(floor.ny, -1, 1e-3);
    EXPECT_FALSE(box.pastEnd);
    // Outside the events, and for an instance that is neither of the two, there is no contact.
    EXPECT_EQ(Variable_BuiltIn_Hooks().contactCount(g_RunRoom, b), 0);
    EXPECT_EQ(world->GetCollisionPointCount(other), 0);
}

// A box with a side of 0 and no density is a wall of no thickness: it holds what falls on it and
// answers ray casts; giving it a density later is refused, as its mass cannot be computed.
TEST_F(WorldTest, ABoxWithoutAreaAndWithoutDensityIsAThinWall)
{
    LoadObjects({Obj("obj_faller", {Collides(1, 0)}), Obj("obj_wall", {Collides(0, 1)}), Obj("obj_other")});
    EnterWorld();
    CInstance* wall = Make(1, 100, 150);
    const int32_t flat = BoxFixture(60, 0, 0);
    ASSERT_EQ(Bind(flat, wall), 0);
    ASSERT_NE(Body(wall), nullptr);
    EXPECT_EQ(Body(wall)->GetType(), b2_staticBody);
    // Its extent is the box's, about its place.
    b2AABB box;
    Body(wall)->GetFixtureList()->GetShape()->ComputeAABB(&box, Body(wall)->GetTransform(), 0);
    EXPECT_NEAR(box.lowerBound.x, 4, 0.02);
    EXPECT_NEAR(box.upperBound.x, 16, 0.02);
    EXPECT_NEAR(box.upperBound.y - box.lowerBound.y, 0, 0.03);
    // An offset moves it with the rest of the definition.
    CInstance* side = Make(1, 300, 150);
    const int32_t thin = BoxFixture(0, 20, 0);
    EXPECT_EQ(Num(Call("physics_fixture_bind_ext", side, {thin, -1, 10, 0})), 0);
    Body(side)->GetFixtureList()->GetShape()->ComputeAABB(&box, Body(side)->GetTransform(), 0);
    EXPECT_NEAR(0.5f * (box.lowerBound.x + box.upperBound.x), 31, 1e-4);
    // A falling box and a falling ball come to rest on the wall.
    CInstance* crate = Make(0, 90, 100);
    CInstance* ball = Make(0, 120, 100);
    Bind(BoxFixture(5, 5, 1), crate);
    Bind(CircleFixture(5, 1), ball);
    for (int frame = 0; frame < 120; ++frame) Update();
    EXPECT_NEAR(crate->y, 145, 0.5);
    EXPECT_NEAR(ball->y, 145, 0.5);
    float nx = 0, ny = 0;
    double fraction = 0;
    EXPECT_TRUE(wall->physics->RayCast(60, 100, 60, 200, 1, &nx, &ny, &fraction));
    EXPECT_NEAR(fraction, 0.5, 1e-3);
    // With a density the library could not compute its mass: refused, the body unchanged.
    CInstance* mover = Make(2, 200, 0);
    Bind(CircleFixture(5, 1), mover);
    EXPECT_EQ(Num(Call("physics_fixture_bind", mover, {flat, -1})), 1);
    Call("physics_set_density", mover, {1, 2});
    EXPECT_EQ(Num(Call("physics_get_density", mover, {1})), 0);
    for (int frame = 0; frame < 5; ++frame) Update();
}

// A circle given a negative radius is the circle of that size: it lands on a floor where its twin
// of positive radius lands, and an object's circle under a negative image scale does the same.
// (Taken as given, its bounds turned inside out and it fell through everything.)
TEST_F(WorldTest, ACircleOfNegativeRadiusCollidesAsItsSize)
{
    kztools::SObject mirrored = Obj("obj_mirrored", {Collides(1, 0)});
    mirrored.sprite = 0;
    mirrored.physics.enabled = true;
    mirrored.physics.shape = 0;
    mirrored.physics.density = 1;
    mirrored.physics.vertices = {{0, 0}, {5, 0}};
    LoadObjects({Obj("obj_ball", {Collides(1, 0)}), Obj("obj_floor", {Collides(0, 0), Collides(2, 0)}), mirrored});
    EnterWorld();
    CInstance* floor = Make(1, 150, 150);
    Bind(BoxFixture(100, 5, 0), floor);
    CInstance* plain = Make(0, 100, 100);
    CInstance* negative = Make(0, 150, 100);
    Bind(CircleFixture(5, 1), plain);
    Bind(CircleFixture(-5, 1), negative);
    CInstance* flipped = CRoom::CreateInstance(g_RunRoom, 200, 100, 2);
    flipped->image_xscale = flipped->image_yscale = -1;
    flipped->RecreatePhysicsBody(g_RunRoom);
    ASSERT_NE(flipped->physics, nullptr);
    for (int frame = 0; frame < 120; ++frame) Update();
    EXPECT_NEAR(plain->y, 140, 0.5);
    EXPECT_NEAR(negative->y, 140, 0.5);
    EXPECT_NEAR(flipped->y, 140, 0.5);
}

// Children that collide as their parent does share the parent's category, so any number of them
// fit; the 33rd object needing a category of its own is refused and gets no fixture.
TEST_F(WorldTest, ThirtyTwoCategoriesAndTheParentWalk)
{
    std::vector<kztools::SObject> objects;
    objects.push_back(Obj("obj_wall", {Collides(1, 0)}));
    objects.push_back(Obj("obj_parent", {Collides(0, 0)}));
    for (int k = 0; k < 40; ++k) {
        kztools::SObject child = Obj("obj_child" + std::to_string(k));
        child.parent = 1;
        objects.push_back(child);
    }
    for (int k = 0; k < 31; ++k) objects.push_back(Obj("obj_self" + std::to_string(k), {Ev(4, 42 + k, 0)}));
    LoadObjects(objects);
    EnterWorld();
    for (int k = 0; k < 40; ++k) EXPECT_EQ(Bind(BoxFixture(2, 2, 1), Make(2 + k, 0, 0)), 0) << k;
    // The wall and the children's parent: 2 slots; 30 objects colliding with themselves fill the rest.
    Bind(BoxFixture(2, 2, 0), Make(0, 0, 0));
    for (int k = 0; k < 30; ++k) EXPECT_EQ(Bind(BoxFixture(2, 2, 1), Make(42 + k, 0, 0)), 0) << k;
    EXPECT_FALSE(Reported("Unable to assign a collision category"));
    CInstance* last = Make(72, 0, 0);
    EXPECT_EQ(Bind(BoxFixture(2, 2, 1), last), -1);
    EXPECT_TRUE(Reported("Unable to assign a collision category for object obj_self30.\n"
                         "Consider using parenting to reduce collision overheads where possible."));
    EXPECT_EQ(last->physics, nullptr);
    // Every child shares the parent's slot, and the wall's mask holds it.
    const CPhysicsObject* child = g_RunRoom->active.head->physics;
    const PhysicsCategory& c = world->categories[child->collisionCategory];
    EXPECT_EQ(c.object, 1);
    bool wallSees = false;
    for (const PhysicsCategory& w : world->categories) wallSees |= w.object == 0 && (w.mask & c.category);
    EXPECT_TRUE(wallSees);
}

}  // namespace
