// Joints: creation through the built-ins, value codes, ropes and springs, gears and what goes when
// a body or a joint goes.
#include "PhysicsFixture.h"

#include <cmath>

using namespace phystest;

namespace {

class JointTest : public PhysicsTest {
protected:
    CInstance* ground = nullptr;
    CInstance* bob = nullptr;
    void SetUp() override
    {
        PhysicsTest::SetUp();
        LoadObjects({Obj("obj_ground"), Obj("obj_bob")});
        EnterWorld();
        ground = Make(0, 100, 100);
        bob = Make(1, 100, 150);
        Bind(BoxFixture(5, 5, 0), ground);
        Bind(CircleFixture(5, 1), bob);
    }
    int32_t Revolute(float lower, float upper)
    {
        return int32_t(Num(Call("physics_joint_revolute_create", ground,
                                {ground->id, bob->id, 100, 100, lower, upper, 1, 0, 0, 0, 0})));
    }
    int32_t Distance()
    {
        return int32_t(Num(Call("physics_joint_distance_create", ground, {ground->id, bob->id, 100, 100, 100, 150, 0})));
    }
    static float Value(int32_t joint, int32_t code) { return float(Num(Call("physics_joint_get_value", nullptr, {joint, code}))); }
};

TEST_F(JointTest, ValueCodesReadAndWriteInScriptUnits)
{
    const int32_t rev = Revolute(-45, 45);
    ASSERT_GT(rev, 0);
    auto* j = static_cast<b2RevoluteJoint*>(PhysicsJoint_Find(rev)->joint);
    EXPECT_FLOAT_EQ(j->GetLowerLimit(), -45 * kPhysicsDegToRad);
    EXPECT_NEAR(Value(rev, 19), -45, 1e-4);
    EXPECT_NEAR(Value(rev, 20), 45, 1e-4);
    EXPECT_EQ(Value(rev, 21), 1);
    EXPECT_NEAR(Value(rev, 0), 100, 1e-4);  // anchor A in pixels
    const int32_t dist = Distance();
    EXPECT_EQ(Value(dist, 7), 0);  // no motor on a distance joint
    EXPECT_NEAR(Value(dist, 15), 50, 1e-3);
    Call("physics_joint_set_value", nullptr, {dist, 15, 100});
    EXPECT_NEAR(static_cast<b2DistanceJoint*>(PhysicsJoint_Find(dist)->joint)->GetLength(), 100, 1e-4);  // metres
    EXPECT_NEAR(Value(dist, 15), 100 / 0.1, 1e-2);
    // A lower limit above the upper one is refused (and reported in debug mode), not handed on.
    Physics_SetDebugMode(true);
    Call("physics_joint_set_value", nullptr, {rev, 19, 90});
    EXPECT_NEAR(Value(rev, 19), -45, 1e-4);
    EXPECT_TRUE(Reported("lower <= upper"));
}

// A pendulum at rest under its anchor: the joint holds its weight (reaction force in newtons).
TEST_F(JointTest, TheReactionForceOfAHangingBodyIsItsWeight)
{
    const int32_t rev = Revolute(0, 0);
    for (int k = 0; k < 30; ++k) Update();
    const float weight = Body(bob)->GetMass() * 10;
    EXPECT_NEAR(std::fabs(Value(rev, 5)), weight, weight * 0.01);
}

TEST_F(JointTest, ARopeKeepsItsBodiesWithinItsLength)
{
    bob->physics->SetPosition(10, 10.5f);  // 5 pixels below the ground
    const int32_t rope = int32_t(Num(Call("physics_joint_rope_create", ground, {ground->id, bob->id, 100, 100, 100, 105, 40, 0})));
    ASSERT_GT(rope, 0);
    EXPECT_EQ(PhysicsJoint_Find(rope)->kind, kJointRope);
    EXPECT_NEAR(Value(rope, 22), 40, 1e-3);
    float longest = 0;
    for (int k = 0; k < 120; ++k) {
        Update();
        longest = std::max(longest, std::hypot(bob->x - 100, bob->y - 100));
    }
    EXPECT_GT(longest, 38);
    EXPECT_LT(longest, 40.5);
}

// Arguments the library would abort on make no joint: -1, and the condition is reported in debug mode.
TEST_F(JointTest, ReversedPrismaticLimitsMakeNoJoint)
{
    auto prismatic = [&](double lower, double upper) {
        return Num(Call("physics_joint_prismatic_create", ground,
                        {ground->id, bob->id, 100, 100, 0, 1, lower, upper, 1, 0, 0, 0, 0}));
    };
    EXPECT_EQ(prismatic(10, -10), -1);
    EXPECT_EQ(prismatic(std::nan(""), 10), -1);
    EXPECT_TRUE(Log::Errors().empty());
    Physics_SetDebugMode(true);
    EXPECT_EQ(prismatic(10, -10), -1);
    EXPECT_TRUE(Reported("m_lowerTranslation <= m_upperTranslation"));
    EXPECT_GT(prismatic(-10, 10), 0);
    EXPECT_EQ(world->world->GetJointCount(), 1);
}

// Joint ids and instances can outlive their room's turn: a joint of another world is never coupled
// into this one, nor a body of another world joined to one of this world (the solver would walk
// both worlds as one island and overrun it).
TEST_F(JointTest, NothingIsJoinedAcrossWorlds)
{
    const int32_t old = Revolute(0, 0);
    CPhysicsWorld* first = world;
    EnterWorld();
    CInstance* c = Make(0, 10, 10);
    CInstance* d = Make(1, 10, 50);
    Bind(BoxFixture(5, 5, 0), c);
    Bind(CircleFixture(5, 1), d);
    const int32_t here = int32_t(
        Num(Call("physics_joint_revolute_create", c, {c->id, d->id, 10, 10, 0, 0, 0, 0, 0, 0, 0})));
    ASSERT_GT(here, 0);
    EXPECT_EQ(Num(Call("physics_joint_gear_create", c, {c->id, d->id, old, here, 1})), -1);
    EXPECT_EQ(Num(Call("physics_joint_distance_create", c, {c->id, bob->id, 10, 10, 100, 150, 0})), -1);
    EXPECT_EQ(world->world->GetJointCount(), 1);
    EXPECT_EQ(first->world->GetJointCount(), 1);
    Update();
}

TEST_F(JointTest, GearsCoupleOnlyRevoluteAndPrismaticJoints)
{
    CInstance* wheel = Make(1, 200, 150);
    Bind(CircleFixture(5, 1), wheel);
    const int32_t rev = Revolute(0, 0);
    const int32_t rev2 = int32_t(Num(Call("physics_joint_revolute_create", ground,
                                          {ground->id, wheel->id, 200, 150, 0, 0, 0, 0, 0, 0, 0})));
    const int32_t dist = Distance();
    EXPECT_EQ(Num(Call("physics_joint_gear_create", ground, {bob->id, wheel->id, rev, dist, 1})), -1);
    EXPECT_TRUE(Log::Errors().empty());
    // The gear turns the second bodies of its joints: a joint whose second body is not dynamic is
    // refused (the library would stop the process), reported in debug mode only.
    CInstance* post = Make(0, 300, 150);
    Bind(BoxFixture(5, 5, 0), post);
    const int32_t still = int32_t(Num(Call("physics_joint_revolute_create", ground,
                                           {wheel->id, post->id, 300, 150, 0, 0, 0, 0, 0, 0, 0})));
    ASSERT_GT(still, 0);
    for (bool debug : {false, true}) {
        Physics_SetDebugMode(debug);
        Log::Errors().clear();
        EXPECT_EQ(Num(Call("physics_joint_gear_create", ground, {bob->id, wheel->id, rev, still, 1})), -1);
        EXPECT_EQ(Num(Call("physics_joint_gear_create", ground, {bob->id, wheel->id, still, rev, 1})), -1);
        EXPECT_EQ(Log::Errors().size(), debug ? 2u : 0u);
    }
    Physics_SetDebugMode(false);
    Call("physics_joint_delete", nullptr, {still});
    Log::Errors().clear();
    const int32_t gear = int32_t(Num(Call("physics_joint_gear_create", ground, {bob->id, wheel->id, rev, rev2, 2})));
    ASSERT_GT(gear, 0);
    // The gear goes with a joint it couples; the world steps on without it.
    Call("physics_joint_delete", nullptr, {rev});
    EXPECT_EQ(PhysicsJoint_Find(gear), nullptr);
    EXPECT_NE(PhysicsJoint_Find(rev2), nullptr);
    Update();
    EXPECT_EQ(world->world->GetJointCount(), 2);
}

TEST_F(JointTest, DestroyingAnInstanceFreesItsJointIds)
{
    const int32_t a = Revolute(0, 0), b = Distance();
    EXPECT_GT(b, a);
    // A joint of a body with itself is refused without reaching the library.
    EXPECT_EQ(Num(Call("physics_joint_weld_create", bob, {bob->id, bob->id, 0, 0, 0, 0, 0, 0})), -1);
    // A destroyed instance's body is retired by the next update, its joints first.
    bob->instFlags |= kInstDestroyed;
    Update();
    EXPECT_EQ(bob->physics, nullptr);
    EXPECT_EQ(PhysicsJoint_Find(a), nullptr);
    EXPECT_EQ(PhysicsJoint_Find(b), nullptr);
    EXPECT_EQ(world->world->GetJointCount(), 0);
    // Ids keep counting in a new room.
    EnterWorld();
    CInstance* g2 = Make(0, 0, 0);
    CInstance* b2 = Make(1, 0, 50);
    Bind(BoxFixture(5, 5, 0), g2);
    Bind(CircleFixture(5, 1), b2);
    EXPECT_GT(Num(Call("physics_joint_friction_create", g2, {g2->id, b2->id, 0, 0, 1, 1, 0})), b);
}

// An object argument names that object's own first instance: not a child object's instance, and
// the keywords beyond self and other name no instance at all.
class JointInstanceTest : public PhysicsTest {};

TEST_F(JointInstanceTest, AnObjectArgumentNamesItsOwnFirstInstance)
{
    kztools::SObject child = Obj("obj_child");
    child.parent = 0;
    LoadObjects({Obj("obj_parent"), child, Obj("obj_post")});
    EnterWorld();
    CInstance* c = Make(1, 100, 100);
    CInstance* post = Make(2, 100, 150);
    Bind(BoxFixture(5, 5, 1), c);
    Bind(BoxFixture(5, 5, 0), post);
    const struct {
        int32_t first;
        const char* error;
    } cases[] = {
        {0, "Unable to find instance: 0"},    // only a child's instance exists
        {-3, "Unable to find instance: -3"},  // all
        {-4, "Unable to find instance: -4"},  // noone
    };
    for (const auto& k : cases) {
        Log::Errors().clear();
        EXPECT_EQ(Num(Call("physics_joint_distance_create", post, {k.first, 2, 100, 100, 100, 150, 0})), -1);
        EXPECT_EQ(Log::Errors(), (std::vector<std::string>{k.error})) << k.first;
    }
    Log::Errors().clear();
    const int32_t id = int32_t(Num(Call("physics_joint_distance_create", post, {1, 2, 100, 100, 100, 150, 0})));
    ASSERT_GT(id, 0);
    EXPECT_TRUE(Log::Errors().empty());
    EXPECT_EQ(PhysicsJoint_Find(id)->joint->GetBodyA(), Body(c));
    EXPECT_EQ(PhysicsJoint_Find(id)->joint->GetBodyB(), Body(post));
    // Self and other name instances only: a struct in their place (the kind alone decides) is
    // not found, whatever fields it holds.
    post->objectKind = OBJECT_KIND_STRUCT;
    for (int32_t keyword : {-1, -2}) {
        Log::Errors().clear();
        EXPECT_EQ(Num(Call("physics_joint_distance_create", post, {keyword, c->id, 100, 100, 100, 150, 0}, post)), -1);
        EXPECT_EQ(Log::Errors(), (std::vector<std::string>{"Unable to find instance: " + std::to_string(keyword)}));
    }
    post->objectKind = OBJECT_KIND_INSTANCE;
}

}  // namespace
