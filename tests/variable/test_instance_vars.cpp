// Instance built-in variables: conversions, clamps, defaults without path state, flags, depth queue,
// alarm index fallback, and reads with no instance in scope.
#include <cmath>

#include "runner/variable/BuiltinVariables.h"
#include "runner/variable/Variable_Instance.h"
#include "runner/variable/Variable_Hooks.h"
#include "runner/instance/VariableAccess.h"
#include "runner/run/FrameTimer.h"

#include <string>
#include <vector>
#include "tests/instance/InstFixture.h"

using namespace insttest;

namespace {
// Fixture that gives each test a fresh room holding one instance, a, and reaches the built-ins by
// name as scripts would: Set and Get look the name up and then go through the shared table. Tests
// set or read the fields of a directly when they need to see behind the getters.
class InstanceVarTest : public InstTest {
protected:
    CInstance* a = nullptr;
    void SetUp() override
    {
        InstTest::SetUp();
        // The variable groups go in before Init, and TearDown replaces them with nulls after Free,
        // because the table is shared by the whole process rather than held by the fixture.
        Variable_BuiltIn_InstallGroups();
        Variable_BuiltIn_Init();
        kztools::CGame game;
        game.header.lastInstanceId = 100010;
        // The only object, so its index is 0. The target-number test relies on that when it writes
        // through target 0.
        game.objects = {Obj("obj_a")};
        Load(game);
        a = CRoom::CreateInstance(EnterRoom(), 0, 0, 0);
    }
    void TearDown() override
    {
        InstTest::TearDown();
        Variable_BuiltIn_Free();
        Variable_BuiltIn_SetGroups({nullptr, nullptr, nullptr});
    }
    static RValue R(double d)
    {
        RValue v;
        RValue_InitReal(&v, d);
        return v;
    }
    // Returns the setter's own result, so a test can assert a refused write as well as an accepted
    // one.
    bool Set(CInstance* self, const char* name, double d, int32_t index = kBuiltinNoArrayIndex)
    {
        RValue v = R(d);
        int32_t k = Variable_BuiltIn_Find(name);
        EXPECT_GE(k, 0) << name;
        return Variable_BuiltIn_Set(self, k, index, &v);
    }
    RValue Get(CInstance* self, const char* name, int32_t index = kBuiltinNoArrayIndex, bool* ok = nullptr)
    {
        // Starts as a fresh value, so a getter that succeeds without writing anything can be told
        // apart: its kind is still VALUE_UNSET.
        RValue v;
        int32_t k = Variable_BuiltIn_Find(name);
        EXPECT_GE(k, 0) << name;
        bool r = Variable_BuiltIn_Get(self, k, index, &v);
        if (ok) *ok = r;
        return v;
    }
    double Num(CInstance* self, const char* name, int32_t index = kBuiltinNoArrayIndex)
    {
        RValue v = Get(self, name, index);
        // The kind is checked before val is read, so a getter that returns a reference or an int64
        // fails here instead of being compared as a number.
        EXPECT_EQ(v.Kind(), (uint32_t)VALUE_REAL) << name;
        return v.val;
    }
};
}  // namespace

TEST_F(InstanceVarTest, RegisteredInOrderBeforeTheGlobals)
{
    EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
    EXPECT_EQ(Variable_BuiltIn_Find("y"), 1);
    // The first global index splits the table: instance variables have lower numbers, while
    // runner-wide ones such as argument start at or above it.
    EXPECT_LT(Variable_BuiltIn_Find("drawn_by_sequence"), Variable_BuiltIn_FirstGlobalIndex());
    EXPECT_GE(Variable_BuiltIn_Find("argument"), Variable_BuiltIn_FirstGlobalIndex());
    EXPECT_FALSE(Variable_BuiltIn_IsSettable(Variable_BuiltIn_Find("id")));
}

TEST_F(InstanceVarTest, DirectionWrapsAndPathPositionClamps)
{
    // Direction wraps by whole turns into 0 up to but not including 360: -90 + 360 = 270, 725 -
    // 720 = 5, and 360 itself gives 0. Path positions are cut off at 0 and 1 instead of wrapping.
    struct { const char* var; double in, out; } cases[] = {
        {"direction", -90, 270}, {"direction", 725, 5},   {"direction", 360, 0},
        {"path_position", 1.5, 1}, {"path_position", -3, 0}, {"path_positionprevious", 2, 1},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(Set(a, c.var, c.in));
        EXPECT_NEAR(Num(a, c.var), c.out, 1e-4) << c.var << " " << c.in;
    }
}

TEST_F(InstanceVarTest, SpeedAndComponentsStayCoupled)
{
    // Components 3 and -4 give speed 5. Setting speed to 10 keeps the heading and doubles both, to
    // 6 and -8. Setting direction to 180 then keeps the speed of 10, so hspeed becomes -10.
    ASSERT_TRUE(Set(a, "hspeed", 3));
    ASSERT_TRUE(Set(a, "vspeed", -4));
    EXPECT_NEAR(Num(a, "speed"), 5, 1e-4);
    ASSERT_TRUE(Set(a, "speed", 10));
    EXPECT_NEAR(Num(a, "hspeed"), 6, 1e-3);
    EXPECT_NEAR(Num(a, "vspeed"), -8, 1e-3);
    ASSERT_TRUE(Set(a, "direction", 180));
    EXPECT_NEAR(Num(a, "hspeed"), -10, 1e-3);
}

TEST_F(InstanceVarTest, PathAndTimelineDefaultsWithoutState)
{
    // The values below hold only while no record exists. Once one is made, the getters read its
    // fields, which start out different: timeline_speed goes from -1 to 1 and timeline_position
    // from -1 to 0.
    ASSERT_EQ(a->pathTimeline, nullptr);
    EXPECT_EQ(Num(a, "path_scale"), 1);
    EXPECT_EQ(Num(a, "timeline_position"), -1);
    EXPECT_EQ(Num(a, "timeline_speed"), -1);
    EXPECT_EQ(Num(a, "timeline_index"), -1);
    RValue p = Get(a, "path_index");
    EXPECT_EQ(p.Kind(), (uint32_t)VALUE_REF);
    // A reference packs its type tag in the high 32 bits and the index in the low 32. Index -1 is
    // written as unsigned 0xFFFFFFFF, since a sign-extended -1 would overwrite the tag.
    EXPECT_EQ(p.v64, (int64_t)((uint64_t)kRefTagPath << 32 | 0xFFFFFFFFu));
    // A single write to any one path variable is enough to create the whole record, timeline part
    // included.
    ASSERT_TRUE(Set(a, "path_speed", 2));
    EXPECT_EQ(Num(a, "path_scale"), 0);  // the record starts with scale 0
    EXPECT_EQ(Num(a, "timeline_speed"), 1);
    EXPECT_EQ(Num(a, "timeline_position"), 0);
}

// The timeline flags live in the instance's flags word, but writing them is a timeline write all
// the same: it gives the instance its path and timeline state, whose defaults then read back.
TEST_F(InstanceVarTest, TimelineFlagWritesMakeThePathAndTimelineState)
{
    for (const char* var : {"timeline_running", "timeline_loop"}) {
        for (double value : {1.0, 0.0}) {
            // A new instance for each of the four combinations, because the state stays once made
            // and would hide whether this write created it. Writing 0 has to create it too.
            CInstance* b = CRoom::CreateInstance(g_RunRoom, 0, 0, 0);
            ASSERT_EQ(b->pathTimeline, nullptr);
            ASSERT_TRUE(Set(b, var, value));
            EXPECT_NE(b->pathTimeline, nullptr) << var << " " << value;
            EXPECT_EQ(Num(b, "timeline_speed"), 1) << var << " " << value;
            EXPECT_EQ(Num(b, "timeline_position"), 0) << var << " " << value;
            EXPECT_EQ(Num(b, "timeline_index"), -1) << var << " " << value;
            EXPECT_EQ(Num(b, "path_scale"), 0) << var << " " << value;
            EXPECT_EQ(Num(b, var), value) << var;
        }
    }
}

TEST_F(InstanceVarTest, FlagConversions)
{
    // Each variable has its own conversion: solid takes -1 as true, visible and timeline_loop
    // switch somewhere between 0.4 and 0.6, and timeline_running treats 0.5 as false. The rows
    // share one instance and run in order, so the false rows also show that a flag set earlier is
    // cleared.
    struct { const char* var; double in; uint32_t bit; bool on; } cases[] = {
        {"solid", -1, kInstSolid, true},          {"visible", 0.6, kInstVisible, true},
        {"visible", 0.4, kInstVisible, false},    {"persistent", 2, kInstPersistent, true},
        {"timeline_loop", 0.6, kInstTimelineLoop, true}, {"timeline_loop", 0.4, kInstTimelineLoop, false},
        {"timeline_running", 1.5, kInstTimelineRunning, true}, {"timeline_running", 0.5, kInstTimelineRunning, false},
        {"solid", 0, kInstSolid, false},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(Set(a, c.var, c.in));
        EXPECT_EQ((a->instFlags & c.bit) != 0, c.on) << c.var << " " << c.in;
        // The getter reports the flag and not the number written, so persistent set to 2 reads
        // back as 1.
        EXPECT_EQ(Num(a, c.var), c.on ? 1 : 0) << c.var;
    }
}

TEST_F(InstanceVarTest, AlarmIndexOutsideTheRangeUsesAlarmZero)
{
    // Alarm values are truncated toward zero, not rounded or floored: 7.9 is stored as 7 and -2.7
    // as -2.
    ASSERT_TRUE(Set(a, "alarm", 7.9, 3));
    EXPECT_EQ(a->alarm[3], 7);
    ASSERT_TRUE(Set(a, "alarm", -2.7, 12));
    EXPECT_EQ(a->alarm[0], -2);
    // Reads follow the same fallback as writes: -1, 12 and no index at all reach alarm 0, while
    // the valid index 3 still has its own value.
    EXPECT_EQ(Num(a, "alarm", -1), -2);
    EXPECT_EQ(Num(a, "alarm", 12), -2);
    EXPECT_EQ(Num(a, "alarm"), -2);
    EXPECT_EQ(Num(a, "alarm", 3), 7);
}

// Another instance's built-ins written through its id, its object or all: the instance's own
// fields change, as a write on itself changes them, and no private variable of that name appears.
TEST_F(InstanceVarTest, BuiltinsOfOtherInstancesAreWrittenThroughTargetNumbers)
{
    CInstance* b = CRoom::CreateInstance(g_RunRoom, 0, 0, 0);
    const int32_t visible = Variable_BuiltIn_Find("visible"), alarm = Variable_BuiltIn_Find("alarm");
    // Both instances are of object 0, so the object target and kTargetAll reach a and b, while the
    // id of b must leave a untouched.
    const struct {
        int32_t target;
        bool reachesA;
    } cases[] = {{b->id, false}, {0, true}, {kTargetAll, true}};
    for (const auto& c : cases) {
        // Both instances are reset on each pass, so a change left by the previous target can't
        // pass for one made by this target. An alarm of -1 marks a write that never arrived.
        a->SetVisible(true);
        b->SetVisible(true);
        a->alarm[2] = b->alarm[2] = -1;
        RValue hidden = R(0), steps = R(5);
        EXPECT_TRUE(Variable_SetValueById(c.target, visible, kArrayWholeValue, &hidden)) << c.target;
        EXPECT_TRUE(Variable_SetValueById(c.target, alarm, 2, &steps)) << c.target;
        EXPECT_EQ(Num(b, "visible"), 0) << c.target;
        EXPECT_EQ(b->alarm[2], 5) << c.target;
        EXPECT_EQ((a->instFlags & kInstVisible) == 0, c.reachesA) << c.target;
        EXPECT_EQ(a->alarm[2], c.reachesA ? 5 : -1) << c.target;
        for (CInstance* i : {a, b}) {
            // A write that missed the built-in setter could store the value in the instance's
            // variable map under the same number, where the field would never see it.
            EXPECT_EQ(i->FindMapVar(visible), nullptr) << c.target;
            EXPECT_EQ(i->FindMapVar(alarm), nullptr) << c.target;
        }
    }
}

TEST_F(InstanceVarTest, DepthChangeIsQueuedOnce)
{
    // Empties the list first so that the counts below start from zero.
    ActiveLists_ClearDepthChanges();
    ASSERT_TRUE(Set(a, "depth", a->depth));  // unchanged: not queued
    EXPECT_EQ(ActiveLists_DepthChange().count, 0);
    // Three writes, one entry: kInstQueuedDepthChange marks the instance as already listed, so
    // later changes only update the depth.
    ASSERT_TRUE(Set(a, "depth", -50));
    ASSERT_TRUE(Set(a, "depth", -50));
    ASSERT_TRUE(Set(a, "depth", 20));
    EXPECT_EQ(ActiveLists_DepthChange().count, 1);
    EXPECT_EQ(Num(a, "depth"), 20);
    // Every way off the list clears the queued flag, so the next change is queued again.
    for (void (*off)(CInstance*) : {+[](CInstance*) { ActiveLists_ClearDepthChanges(); },
                                   +[](CInstance* i) { ActiveLists_RemoveInstance(i); }}) {
        off(a);
        EXPECT_EQ(ActiveLists_DepthChange().count, 0);
        EXPECT_FALSE(a->instFlags & kInstQueuedDepthChange);
        // Adding 1 guarantees a real change, since writing the current depth queues nothing.
        ASSERT_TRUE(Set(a, "depth", a->depth + 1));
        EXPECT_EQ(ActiveLists_DepthChange().count, 1);
    }
    // A copy takes the source's state but keeps its own place on (or off) the list.
    CInstance* b = CRoom::CreateInstance(g_RunRoom, 0, 0, 0);
    // The source is on the list at this point with its queued flag set. If the copy inherited that
    // flag, its own depth change below would be taken as already queued and the count would stay
    // at 1.
    b->CopyFrom(a, false);
    EXPECT_FALSE(b->instFlags & kInstQueuedDepthChange);
    ASSERT_TRUE(Set(b, "depth", 77));
    EXPECT_EQ(ActiveLists_DepthChange().count, 2);
}

TEST_F(InstanceVarTest, ImageVariables)
{
    // A scale other than 1 ends plain drawing and makes the bounding box stale. Going back to 1
    // restores the plain flag, so it is worked out again on each write and isn't lost for good.
    ASSERT_TRUE(Set(a, "image_xscale", 2));
    EXPECT_FALSE(a->instFlags & kInstPlainDraw);
    EXPECT_TRUE(a->instFlags & kInstBBoxStale);
    ASSERT_TRUE(Set(a, "image_xscale", 1));
    EXPECT_TRUE(a->instFlags & kInstPlainDraw);
    EXPECT_FALSE(Set(a, "image_angle", NAN));
    EXPECT_TRUE(Log::Has("Attempting to set image angle to NaN"));
    // Given a nonzero value so that the reset by image_single can be seen.
    a->pendingImageAdvance = 0.5f;
    // A frame number of 0 or more pins the image: speed and pending advance become 0 and the frame
    // reads back. Writing -1 sets the speed to 1 again, and the getter then answers -1 instead of
    // a frame.
    ASSERT_TRUE(Set(a, "image_single", 3));
    EXPECT_EQ(a->image_speed, 0);
    EXPECT_EQ(a->pendingImageAdvance, 0);
    EXPECT_EQ(Num(a, "image_single"), 3);
    ASSERT_TRUE(Set(a, "image_single", -1));
    EXPECT_EQ(a->image_speed, 1);
    EXPECT_EQ(Num(a, "image_single"), -1);
    ASSERT_TRUE(Set(a, "image_blend", 255));
    EXPECT_EQ(a->image_blend, 255u);
    EXPECT_EQ(Num(a, "image_blend"), 255);
}

TEST_F(InstanceVarTest, IdOnStructAndInstance)
{
    RValue id = Get(a, "id");
    EXPECT_EQ(id.Kind(), (uint32_t)VALUE_REF);
    EXPECT_EQ(id.v64, (int64_t)((uint64_t)kRefTagInstance << 32 | (uint32_t)a->id));
    // A struct can also be self. The getter has to check the object kind before it touches
    // instance fields, and for a struct it answers a plain real -1 rather than a reference.
    KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    s->className = "Object";
    EXPECT_EQ(Num(reinterpret_cast<CInstance*>(s), "id"), -1);
}

// Reading or writing an instance variable with no instance in scope is reported, not dereferenced.
TEST_F(InstanceVarTest, NoInstanceIsReported)
{
    for (const char* name : {"x", "alarm", "path_scale", "depth", "image_index", "layer", "phy_rotation"}) {
        // Cleared for each name so that a message left by the previous one can't satisfy the
        // check.
        Log::Errors().clear();
        bool ok = true;
        Get(nullptr, name, 0, &ok);
        EXPECT_FALSE(ok) << name;
        EXPECT_FALSE(Set(nullptr, name, 1)) << name;
        EXPECT_TRUE(Log::Has("no instance")) << name;
    }
    // A non-null self isn't enough: a struct has no x field of its own, so the read must fail as
    // it does for null.
    KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    bool ok = true;
    Get(reinterpret_cast<CInstance*>(s), "x", 0, &ok);
    EXPECT_FALSE(ok);
    // Runner-wide variables need no instance.
    RValue d = Get(nullptr, "delta_time", 0, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(d.Kind(), (uint32_t)VALUE_INT64);
    EXPECT_EQ(Num(nullptr, "webgl_enabled"), 1);
}

TEST_F(InstanceVarTest, PhysicsChecks)
{
    g_RunRoom = nullptr;
    EXPECT_TRUE(Set(a, "phy_position_x", 10));  // no room: nothing, success
    EXPECT_TRUE(Log::Errors().empty());
    // The room now exists but has no physics world, so the same write that was silently accepted
    // above is refused with an error.
    EnterRoom();
    EXPECT_FALSE(Set(a, "phy_position_x", 10));
    EXPECT_TRUE(Log::Has("Can not set any physics properties as physics has not been in this room."));
    // Rotation is checked against the instance's own physics object, so its message names the
    // object instead of the room.
    EXPECT_FALSE(Set(a, "phy_rotation", 10));
    EXPECT_TRUE(Log::Has("Can not set the physics property for object \"obj_a\", as physics have not been enabled"));
    EXPECT_EQ(Get(a, "phy_mass").Kind(), (uint32_t)VALUE_UNDEFINED);
    bool ok = true;
    // The index is checked before the world: a negative one is an error even here, while index 0
    // gets past the check and reads undefined.
    Get(a, "phy_collision_x", -1, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Log::Has("Invalid index passed to phy_collision_x -1"));
    RValue u = Get(a, "phy_collision_x", 0, &ok);  // no world: undefined
    EXPECT_TRUE(ok);
    EXPECT_EQ(u.Kind(), (uint32_t)VALUE_UNDEFINED);
}

TEST_F(InstanceVarTest, LayerOfAnInstancePlacedByDepth)
{
    RValue l = Get(a, "layer");
    EXPECT_NE(a->layer, -1);  // the dynamic layer at its depth
    EXPECT_EQ(l.v64, (int64_t)((uint64_t)kRefTagLayer << 32 | (uint32_t)a->layer));
}

// ---- variables whose state belongs to other modules: their hooks ----

namespace {
// Static members let plain functions and captureless lambdas record what they were asked to do.
// They outlive each test, so a test resets what it uses before it starts.
struct OwnerState {
    static inline BuiltinPhysicsBody body;
    static inline std::vector<std::string> calls;
    static inline int boxes = 0;
};
// One room pixel is half a world unit: getters divide by this scale and setters multiply by it.
bool FakeWorld(CRoom*, float* scale)
{
    *scale = 0.5f;
    return true;
}
// Never looks at the object pointer, which is what lets a test pass the address of an int as a
// physics object.
bool FakeReadBody(CPhysicsObject*, BuiltinPhysicsBody* out)
{
    *out = OwnerState::body;
    return true;
}
void FakeSetPosition(CPhysicsObject*, float x, float y)
{
    OwnerState::calls.push_back("pos " + std::to_string(x) + " " + std::to_string(y));
}
void FakeSetVelocity(CPhysicsObject*, float x, float y)
{
    OwnerState::calls.push_back("vel " + std::to_string(x) + " " + std::to_string(y));
}
void FakeSetBullet(CPhysicsObject*, bool on) { OwnerState::calls.push_back(on ? "bullet on" : "bullet off"); }
// Only contact 0 exists. For any other index the outputs are left untouched and the result is
// false.
bool FakeContactPoint(CRoom*, CInstance*, int32_t i, float* x, float* y)
{
    if (i != 0) return false;
    *x = 3;
    *y = 4;
    return true;
}
bool FakeSpriteSize(int32_t sprite, float* w, float* h, float* ox, float* oy)
{
    if (sprite != 7) return false;
    *w = 32;
    *h = 16;
    *ox = 8;
    *oy = 4;
    return true;
}
}  // namespace

TEST_F(InstanceVarTest, SpriteMeasuresAndStaleBoxesAskTheirOwners)
{
    a->sprite_index = 7;
    a->image_xscale = 2;
    a->image_yscale = -1;
    EXPECT_EQ(Num(a, "sprite_width"), 0);  // no sprite module: as for a missing sprite
    Variable_BuiltIn_Hooks().spriteSize = FakeSpriteSize;
    // The size and offset from the hook, 32 by 16 and 8 by 4, are multiplied by the signed scales
    // 2 and -1, so a flipped sprite has a negative height and y offset.
    EXPECT_EQ(Num(a, "sprite_width"), 64);
    EXPECT_EQ(Num(a, "sprite_height"), -16);
    EXPECT_EQ(Num(a, "sprite_xoffset"), 16);
    EXPECT_EQ(Num(a, "sprite_yoffset"), -4);
    a->sprite_index = 3;
    EXPECT_EQ(Num(a, "sprite_width"), 0);

    OwnerState::boxes = 0;
    // Clearing the stale flag is the hook's job. If it stayed set, each bbox read would compute
    // the box again and the count below would exceed 1.
    Variable_BuiltIn_Hooks().computeBoundingBox = [](CInstance* i) {
        ++OwnerState::boxes;
        i->bbox_left = 11;
        i->instFlags &= ~kInstBBoxStale;
    };
    a->instFlags |= kInstBBoxStale;
    EXPECT_EQ(Num(a, "bbox_left"), 11);
    EXPECT_EQ(Num(a, "bbox_right"), a->bbox_right);
    EXPECT_EQ(OwnerState::boxes, 1);  // only while stale
    // The hooks are shared by the whole process, so defaults are put back before the next test.
    Variable_BuiltIn_Hooks() = BuiltinVariableHooks();
}

TEST_F(InstanceVarTest, PhysicsVariablesScaleTheBodyByTheRoomWorld)
{
    InstanceServices saved = g_InstanceServices;
    g_InstanceServices.physicsWorld = FakeWorld;
    BuiltinVariableHooks& h = Variable_BuiltIn_Hooks();
    h.readBody = FakeReadBody;
    h.setPosition = FakeSetPosition;
    h.setLinearVelocity = FakeSetVelocity;
    h.setBullet = FakeSetBullet;
    h.contactPoint = FakeContactPoint;
    h.contactCount = [](CRoom*, CInstance*) { return 1; };
    OwnerState::calls.clear();
    BuiltinPhysicsBody& b = OwnerState::body;
    b = BuiltinPhysicsBody();
    b.type = 2;
    b.x = 10;
    b.y = 20;
    // A quarter turn in radians, which phy_rotation reports as 90 degrees.
    b.angle = float(3.14159265358979323846 / 2);
    b.velocityX = 3;
    b.velocityY = 4;
    b.mass = 2;
    b.inertia = 1;
    b.localCentreX = 1;
    b.localCentreY = 2;
    g_FrameTimer.SetFPS(10);
    // Only its address matters: a non-null physics pointer marks the instance as having a body.
    int dummy = 0;
    EXPECT_EQ(Get(a, "phy_position_x").Kind(), (uint32_t)VALUE_UNDEFINED);  // no physics object
    a->physics = reinterpret_cast<CPhysicsObject*>(&dummy);

    EXPECT_EQ(Num(a, "phy_position_x"), 20);  // world units / 0.5
    EXPECT_EQ(Num(a, "phy_position_y"), 40);
    EXPECT_FLOAT_EQ(Num(a, "phy_rotation"), 90);
    EXPECT_EQ(Num(a, "phy_linear_velocity_x"), 6);
    // Velocity 3 / 0.5 is 6 pixels per second, and / 10 frames is 0.6 per frame. The y part is 4 /
    // 0.5 / 10 = 0.8, so the combined speed is 1.
    EXPECT_FLOAT_EQ(Num(a, "phy_speed_x"), 0.6);  // and per frame at 10 frames per second
    EXPECT_FLOAT_EQ(Num(a, "phy_speed"), 1.0);
    // The inertia is moved from the centre of mass to the body's origin by adding mass times
    // squared distance: 1 + 2 * (1 + 4) = 11.
    EXPECT_EQ(Num(a, "phy_inertia"), 1 + 2 * (1 + 4));
    EXPECT_EQ(Num(a, "phy_dynamic"), 1);
    EXPECT_EQ(Num(a, "phy_kinematic"), 0);
    EXPECT_EQ(Num(a, "phy_sleeping"), 1);
    EXPECT_EQ(Num(a, "phy_collision_points"), 1);
    // Contact points come back as the hook gives them, without division by the world scale.
    EXPECT_EQ(Num(a, "phy_collision_y", 0), 4);
    RValue none = Get(a, "phy_collision_x", 1);  // no such point: left unset
    EXPECT_EQ(none.Kind(), (uint32_t)VALUE_UNSET);

    // Writes convert the other way and keep the other axis from the body: x becomes 4 * 0.5 = 2
    // with y still 20, and vertical speed 1 * 10 * 0.5 = 5 with x velocity still 3.
    EXPECT_TRUE(Set(a, "phy_position_x", 4));
    EXPECT_TRUE(Set(a, "phy_speed_y", 1));
    EXPECT_TRUE(Set(a, "phy_bullet", 0.6));
    EXPECT_EQ(OwnerState::calls, (std::vector<std::string>{"pos 2.000000 20.000000", "vel 3.000000 5.000000",
                                                             "bullet on"}));
    // Without a world the world-scaled getters read undefined; the body's own fields still read.
    g_InstanceServices.physicsWorld = nullptr;
    EXPECT_EQ(Get(a, "phy_position_x").Kind(), (uint32_t)VALUE_UNDEFINED);
    EXPECT_EQ(Num(a, "phy_mass"), 2);
    // The pointer refers to a local variable, so it has to be cleared before the instance is torn
    // down.
    a->physics = nullptr;
    g_FrameTimer.SetFPS(0);
    g_InstanceServices = saved;
    Variable_BuiltIn_Hooks() = BuiltinVariableHooks();
}

TEST_F(InstanceVarTest, LayerVariablesGoThroughTheLayerModule)
{
    BuiltinVariableHooks& h = Variable_BuiltIn_Hooks();
    OwnerState::calls.clear();
    // Layer 5 is an ordinary layer of type 2, 6 is dynamic, 8 is ordinary of type 0, and any other
    // id doesn't exist.
    h.findLayer = [](CRoom*, int32_t id, bool* dynamic, int32_t* type) {
        *dynamic = id == 6;
        *type = id == 5 ? 2 : 0;
        return id == 5 || id == 6 || id == 8;
    };
    h.removeFromLayer = [](CRoom*, CInstance* i) {
        // Logs the layer field as it is on entry, so the test also proves that the old id is still
        // in place while the instance is being removed.
        OwnerState::calls.push_back("off " + std::to_string(i->layer));
        i->instFlags &= ~kInstOnLayer;
    };
    h.addToLayer = [](CRoom*, CInstance* i, int32_t id) {
        OwnerState::calls.push_back("on " + std::to_string(id));
        i->instFlags |= kInstOnLayer;
    };
    // Takes the low half of the reference as a signed number, so that "no layer" can be compared
    // with -1.
    auto layerOf = [&] { return int32_t(uint32_t(Get(a, "layer").v64)); };
    // Saved before the first write, which replaces a->layer.
    const std::string first = "off " + std::to_string(a->layer);  // wherever the room placed it
    EXPECT_TRUE(Set(a, "layer", 5));
    EXPECT_EQ(layerOf(), 5);
    // The layer type of 2 reported by the hook is what makes this read 1.
    EXPECT_EQ(Num(a, "on_ui_layer"), 1);
    EXPECT_TRUE(Set(a, "layer", 6));  // a layer the runner made for a depth reads -1
    EXPECT_EQ(layerOf(), -1);
    EXPECT_EQ(Num(a, "on_ui_layer"), 0);
    EXPECT_TRUE(Set(a, "layer", 9));  // no such layer: off the old one, on none
    EXPECT_EQ(layerOf(), -1);
    // The field keeps the requested id even though the getter reports -1, so the two can differ
    // for a missing layer.
    EXPECT_EQ(a->layer, 9);
    // Each move takes the instance off its old layer before adding it to the new one, and the last
    // move has no "on" entry because layer 9 isn't found.
    EXPECT_EQ(OwnerState::calls, (std::vector<std::string>{first, "on 5", "off 5", "on 6", "off 6"}));
    Variable_BuiltIn_Hooks() = BuiltinVariableHooks();
}
