// CInstance: motion, friction, paths, object binding, activation, alarms, saving and copying.
#include <cmath>
#include <thread>

#include "runner/animation/SkeletonInstance.h"
#include "tests/common/BufferBytes.h"
#include "tests/instance/InstFixture.h"

using namespace insttest;

namespace {
class InstanceTest : public InstTest {
protected:
    kztools::CGame Game()
    {
        kztools::CGame g;
        kztools::SObject solid = Obj("obj_solid");
        solid.solid = true;
        solid.persistent = true;
        solid.depth = -7;
        g.objects.push_back(solid);
        kztools::SObject hidden = Obj("obj_hidden");
        hidden.visible = false;
        hidden.depth = 12;
        g.objects.push_back(hidden);
        kztools::SPath line;  // 100 pixels to the right
        line.name = "pth_line";
        line.closed = false;
        line.points = {{0, 0, 100}, {100, 0, 100}};
        g.paths.push_back(line);
        return g;
    }
    CInstance* Make(float x = 0, float y = 0, int32_t object = -1)
    {
        auto* i = new CInstance(x, y, 100001, object, true);
        GC_AddPermanentRoot(i);
        i->AddToIdMap();
        return i;
    }
};
}  // namespace

TEST_F(InstanceTest, ConstructionDefaults)
{
    g_EventPassCounter = 41;
    CInstance* i = Make(3, 4);
    EXPECT_EQ(i->objectKind, OBJECT_KIND_INSTANCE);
    EXPECT_EQ(i->createdStamp, 41);
    EXPECT_EQ(i->x, 3);
    EXPECT_EQ(i->xstart, 3);
    EXPECT_EQ(i->yprevious, 4);
    EXPECT_EQ(i->gravity_direction, 270.0f);
    EXPECT_EQ(i->image_blend, 0xFFFFFFu);
    EXPECT_EQ(i->lastFrameCount, -1.0f);
    EXPECT_EQ(i->collisionStamp, -1);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(i->alarm[k], -1);
    ASSERT_NE(i->prototype, nullptr);
    EXPECT_STREQ(i->prototype->className, "[[Instance]]");
    EXPECT_EQ(i->links[0].next, &i->links[0]);
    EXPECT_EQ(i->links[2].owner, nullptr);
    // -1 is stored as 0, but looked up as -1: no object.
    EXPECT_EQ(i->object_index, 0);
    EXPECT_EQ(i->object, nullptr);
    g_EventPassCounter = 0;
}

// The shape setters keep the plain-draw flag and mark the box; a NaN angle from any writer (a
// sequence track, a physics body) is reported.
TEST_F(InstanceTest, ShapeSettersMarkTheBoxAndReportANaNAngle)
{
    CInstance* i = Make();
    i->instFlags &= ~kInstBBoxStale;
    i->SetImageAngle(30);
    EXPECT_TRUE(i->instFlags & kInstBBoxStale);
    EXPECT_FALSE(i->instFlags & kInstPlainDraw);
    i->SetImageAngle(0);
    EXPECT_TRUE(i->instFlags & kInstPlainDraw);
    EXPECT_TRUE(Log::Errors().empty());
    i->SetImageAngle(NAN);
    EXPECT_TRUE(Log::Has("Attempting to set image angle to NaN"));
    EXPECT_FALSE(i->instFlags & kInstPlainDraw);
}

TEST_F(InstanceTest, SpeedAndDirectionAreDerivedAndSnapped)
{
    CInstance* i = Make();
    struct Case {
        float h, v, direction, speed;
    } cases[] = {
        {0, 3, 270, 3}, {0, -2, 90, 2}, {3, -3, 45, std::sqrt(18.0f)}, {-4, 0, 180, 4}, {2, 2, 315, std::sqrt(8.0f)},
    };
    for (const Case& c : cases) {
        i->hspeed = i->vspeed = 0;
        i->SetHSpeed(c.h);
        i->SetVSpeed(c.v);
        EXPECT_NEAR(i->direction, c.direction, 1e-4) << c.h << "," << c.v;
        EXPECT_NEAR(i->speed, c.speed, 1e-4) << c.h << "," << c.v;
    }
    i->SetDirection(-90);
    EXPECT_EQ(i->direction, 270.0f);
    i->SetSpeed(5);
    EXPECT_EQ(i->hspeed, 0.0f);  // cos(270) * 5 is within 0.0001 of 0
    EXPECT_EQ(i->vspeed, 5.0f);
    i->SetDirection(720 + 60);
    EXPECT_NEAR(i->direction, 60, 1e-4);
    i->speed = 0;
    i->hspeed = i->vspeed = 0;
    i->AddMotion(0, 2);
    EXPECT_EQ(i->hspeed, 2.0f);
    EXPECT_EQ(i->direction, 0.0f);
}

TEST_F(InstanceTest, FrictionStopsInsteadOfReversingAndGravityPulls)
{
    CInstance* i = Make();
    i->SetDirection(0);
    i->SetSpeed(1);
    i->friction = 3;
    i->ApplyFrictionGravity();
    EXPECT_EQ(i->speed, 0.0f);
    EXPECT_EQ(i->hspeed, 0.0f);
    i->SetSpeed(5);
    i->friction = 1;
    i->ApplyFrictionGravity();
    EXPECT_EQ(i->speed, 4.0f);
    EXPECT_EQ(i->hspeed, 4.0f);
    i->friction = 0;
    i->SetSpeed(0);
    i->gravity = 2;  // gravity_direction 270: down
    i->ApplyFrictionGravity();
    EXPECT_EQ(i->vspeed, 2.0f);
    EXPECT_EQ(i->direction, 270.0f);
    EXPECT_EQ(i->speed, 2.0f);
}

TEST_F(InstanceTest, AlarmsOutsideTheTwelveAreIgnored)
{
    CInstance* i = Make();
    i->SetAlarm(3, 9);
    i->SetAlarm(12, 5);
    i->SetAlarm(-1, 5);
    EXPECT_EQ(i->GetAlarm(3), 9);
    EXPECT_EQ(i->GetAlarm(12), -1);
    EXPECT_EQ(i->GetAlarm(-1), -1);
}

TEST_F(InstanceTest, ObjectBindingTakesTheObjectsSettings)
{
    Load(Game());
    CInstance* i = Make(0, 0, 0);
    ASSERT_NE(i->object, nullptr);
    EXPECT_EQ(i->depth, -7.0f);
    EXPECT_EQ(i->mask_index, -1);
    EXPECT_TRUE(i->instFlags & kInstSolid);
    EXPECT_TRUE(i->instFlags & kInstPersistent);
    EXPECT_TRUE(i->instFlags & kInstVisible);
    EXPECT_EQ(i->object->ownInstances.count, 1);

    i->SetObjectIndex(1, true);
    EXPECT_EQ(Object_Find(0)->ownInstances.count, 0);
    EXPECT_EQ(Object_Find(1)->ownInstances.count, 1);
    EXPECT_FALSE(i->instFlags & kInstSolid);
    EXPECT_FALSE(i->instFlags & kInstVisible);
    EXPECT_FALSE(i->instFlags & kInstPersistent);
    EXPECT_EQ(i->depth, 12.0f);

    i->SetObjectIndex(-1, true);
    EXPECT_EQ(i->object_index, 0);
    EXPECT_EQ(i->object, nullptr);
    EXPECT_EQ(Object_Find(1)->ownInstances.count, 0);
}

TEST_F(InstanceTest, ObjectChangeIsQueuedUntilApplied)
{
    Load(Game());
    CInstance* i = Make(0, 0, 0);
    i->depth = 99;
    i->ChangeObject(1);
    i->ChangeObject(1);
    EXPECT_EQ(ActiveLists_ObjectChange().count, 1);
    EXPECT_TRUE(i->instFlags & kInstQueuedObjectChange);
    EXPECT_EQ(i->oldObject, Object_Find(0));
    EXPECT_EQ(i->object, Object_Find(1));
    EXPECT_EQ(i->depth, 99.0f);  // depth is not taken
    EXPECT_FALSE(i->instFlags & kInstVisible);
    EXPECT_EQ(Object_Find(0)->ownInstances.count, 1);  // still listed under the old object
    i->ApplyObjectChange();
    EXPECT_EQ(i->oldObject, nullptr);
    EXPECT_EQ(Object_Find(0)->ownInstances.count, 0);
    EXPECT_EQ(Object_Find(1)->ownInstances.count, 1);
}

// The object's own list is linked through the instances: it keeps the order instances joined in,
// leaving it is one unlink wherever the instance stands (a walk standing on an instance that left
// still goes on to the one after it), joining again puts an instance last and never lists it twice,
// and an instance whose object change is pending leaves its old object's list when it goes.
TEST_F(InstanceTest, OwnListKeepsJoinOrderThroughLeavingAndJoining)
{
    Load(Game());
    CObject* o0 = Object_Find(0);
    CObject* o1 = Object_Find(1);
    CInstance* a = Make(0, 0, 0);
    CInstance* b = Make(0, 0, 0);
    CInstance* c = Make(0, 0, 0);
    auto order = [&](CObject* o) {
        std::vector<CInstance*> out;
        for (CInstance* i = o->ownInstances.head; i; i = i->ownNext) out.push_back(i);
        EXPECT_EQ(int32_t(out.size()), o->ownInstances.count);
        EXPECT_EQ(o->ownInstances.tail, out.empty() ? nullptr : out.back());
        return out;
    };
    EXPECT_EQ(order(o0), (std::vector<CInstance*>{a, b, c}));

    CObject::RemoveInstance(o0, b);
    EXPECT_EQ(order(o0), (std::vector<CInstance*>{a, c}));
    EXPECT_EQ(b->ownNext, c);
    EXPECT_FALSE(o0->ownInstances.Contains(b));
    CObject::AddInstance(o0, b);
    CObject::AddInstance(o0, b);
    EXPECT_EQ(order(o0), (std::vector<CInstance*>{a, c, b}));
    CObject::RemoveInstance(o0, a);
    CObject::RemoveInstance(o0, b);
    EXPECT_EQ(order(o0), (std::vector<CInstance*>{c}));
    CObject::AddInstance(o0, a);
    EXPECT_EQ(order(o0), (std::vector<CInstance*>{c, a}));

    c->ChangeObject(1);
    c->RemoveFromLists();
    EXPECT_EQ(order(o0), (std::vector<CInstance*>{a}));
    EXPECT_TRUE(order(o1).empty());
}

TEST_F(InstanceTest, ActivationQueuesOnlyAcrossTheListBoundary)
{
    CInstance* i = Make();
    g_InstanceListsChanged = false;
    i->Deactivate();
    EXPECT_TRUE(i->instFlags & kInstDeactivated);
    EXPECT_EQ(ActiveLists_Activation().count, 1);
    EXPECT_TRUE(g_InstanceListsChanged);
    i->Activate();  // not yet in the deactivated list: no second entry
    EXPECT_EQ(ActiveLists_Activation().count, 1);
    EXPECT_FALSE(i->instFlags & kInstDeactivated);
    ActiveLists_Activation().RemoveAll(i);
    i->instFlags |= kInstInDeactivatedList | kInstDeactivated;
    i->Activate();
    EXPECT_EQ(ActiveLists_Activation().count, 1);
    g_InstanceListsChanged = false;
    i->SetDeactivated(false);  // unchanged: no flag
    EXPECT_FALSE(g_InstanceListsChanged);
    i->SetDeactivated(true);
    EXPECT_TRUE(g_InstanceListsChanged);
    EXPECT_EQ(ActiveLists_Activation().count, 1);
    // Freeing an instance takes it off the pending lists.
    i->PreFree();
    EXPECT_EQ(ActiveLists_Activation().count, 0);
}

// The collector frees the instances it swept on its own thread, after their PreFree on the main
// thread: the freeing must leave the main thread's lists and id map alone, which the main thread
// goes on changing meanwhile (a list's count written back from the other thread loses entries).
TEST_F(InstanceTest, AnInstanceFreedOffTheMainThreadAfterPreFreeLeavesItsListsAlone)
{
    CInstance* keep = Make();
    std::vector<CInstance*> swept;
    for (int32_t k = 0; k < 64; ++k) {
        auto* d = new CInstance(0, 0, 200000 + k, -1, false);
        d->AddToIdMap();
        d->Deactivate();  // on the activation list until its PreFree
        d->PreFree();
        EXPECT_EQ(InstanceIdMap().Find(200000 + k), nullptr);  // the id goes with the PreFree
        // As the sweep does, the collector's table lets go of it before the hand-over.
        if (d->gcSlot >= 0) g_GC.table.Release(d->gcSlot);
        d->gcSlot = -1;
        swept.push_back(d);
    }
    InstanceList& activation = ActiveLists_Activation();
    const int32_t before = activation.count;
    constexpr int32_t kAppends = 20000;
    std::thread collector([&swept] {
        for (CInstance* d : swept) delete d;
    });
    for (int32_t k = 0; k < kAppends; ++k) activation.Append(keep);
    collector.join();
    EXPECT_EQ(activation.count, before + kAppends);
    activation.RemoveAll(keep);
}

TEST_F(InstanceTest, PathEndActions)
{
    Load(Game());
    CInstance* i = Make(50, 50);
    // speed 25 on a 100-pixel path with scale 1: a quarter per step.
    i->StartPath(0, 25, 1, 0, false, 0);
    EXPECT_EQ(i->x, 0.0f);
    EXPECT_EQ(i->y, 0.0f);
    int ends = 0;
    for (int k = 0; k < 4; ++k) ends += i->AdvancePath();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(i->x, 100.0f);
    EXPECT_EQ(i->GetPathIndex(), -1);  // stop: path over, instance on the end point
    EXPECT_EQ(i->speed, 0.0f);
    EXPECT_EQ(i->direction, 0.0f);  // keeps the path's direction

    i->StartPath(0, 25, 1, 0, false, 1);  // restart: wraps
    for (int k = 0; k < 5; ++k) i->AdvancePath();
    EXPECT_EQ(i->GetPathIndex(), 0);
    EXPECT_NEAR(i->pathTimeline->path_position, 0.25f, 1e-5);

    i->StartPath(0, 40, 1, 0, false, 3);  // reverse: bounces
    i->AdvancePath();
    i->AdvancePath();
    EXPECT_TRUE(i->AdvancePath());  // 1.2 -> 0.8, speed reversed
    EXPECT_NEAR(i->pathTimeline->path_position, 0.8f, 1e-5);
    EXPECT_LT(i->pathTimeline->path_speed, 0);
    EXPECT_NEAR(i->x, 80.0f, 1e-3);

    i->StartPath(0, 25, 1, 0, false, 2);  // continue: the start moves on by the path's offset
    for (int k = 0; k < 5; ++k) i->AdvancePath();
    EXPECT_NEAR(i->pathTimeline->path_xstart, 100.0f, 1e-3);
    EXPECT_NEAR(i->x, 125.0f, 1e-3);
}

TEST_F(InstanceTest, StartPathEdgeCases)
{
    Load(Game());
    CInstance* i = Make(5, 5);
    i->StartPath(0, 10, -1, 0, true, 0);
    EXPECT_EQ(i->GetPathIndex(), -1);  // negative scale ends the path
    i->StartPath(0, -10, 1, 0, false, 0);
    EXPECT_EQ(i->x, 100.0f);  // a negative speed starts at the end
    EXPECT_EQ(i->pathTimeline->path_position, 1.0f);
    i->StartPath(7, 10, 1, 0, false, 0);
    EXPECT_EQ(i->GetPathIndex(), -1);  // no such path
    i->SetPosition(30, 40);
    i->StartPath(0, 10, 2, 90, true, 0);
    EXPECT_EQ(i->pathTimeline->path_xstart, 30.0f);
    EXPECT_EQ(i->pathTimeline->path_ystart, 40.0f);
    EXPECT_EQ(i->x, 30.0f);
}

TEST_F(InstanceTest, ZeroPathScaleKeepsAFinitePosition)
{
    Load(Game());
    CInstance* i = Make();
    i->StartPath(0, 25, 0, 0, false, 0);
    for (int k = 0; k < 3; ++k) i->AdvancePath();
    EXPECT_TRUE(std::isfinite(i->x));
    EXPECT_TRUE(std::isfinite(i->y));
    EXPECT_TRUE(std::isfinite(i->pathTimeline->path_position));
    EXPECT_EQ(i->x, 0.0f);
}

TEST_F(InstanceTest, BufferRoundTripKeepsTheReadersLayerFlag)
{
    Load(Game());
    CInstance* a = Make(11, 12, 0);
    a->id = 100777;
    a->image_angle = 33;
    a->image_blend = 0x123456;
    a->SetHSpeed(2);
    a->gravity = 0.5f;
    a->SetAlarm(11, 42);
    a->layer = 9;
    a->instFlags |= kInstOnLayer | kInstTimelineLoop;
    a->StartPath(0, 25, 1, 0, false, 3);
    a->AdvancePath();
    RValue v;
    RValue_InitString(&v, "hello");
    a->AddSlotValue(Variable_GetOrAddSlot("greeting"), &v, 7);
    RValue_Free(&v);
    a->AddSlotReal(Variable_GetOrAddSlot("score"), 12.5, 7);

    ActiveLists_QueueDepthChange(a);  // a place on the pending list is not saved
    // Read back from a buffer read in place, and from one with alignment padding between the
    // fields (read one by one): the same record.
    Buffer_Standard buffer(0, eBuffer_Grow, 1);
    for (int alignment : {1, 8}) {
        SCOPED_TRACE(alignment);
        Buffer_Standard padded(0, eBuffer_Grow, alignment);
        Buffer_Standard& in = alignment == 1 ? buffer : padded;
        a->WriteToBuffer(&in);
        auto* b = new CInstance(0, 0, alignment, -1, false);
        GC_AddPermanentRoot(b);
        in.Seek(0, 0);
        ASSERT_TRUE(b->ReadFromBuffer(&in, true));
        EXPECT_EQ(in.Tell(), in.UsedSize());
        EXPECT_EQ(b->id, 100777);
        EXPECT_EQ(b->object, Object_Find(0));
        EXPECT_EQ(b->x, a->x);
        EXPECT_EQ(b->hspeed, a->hspeed);
        EXPECT_EQ(b->direction, a->direction);
        EXPECT_EQ(b->gravity, 0.5f);
        EXPECT_EQ(b->image_angle, 33.0f);
        EXPECT_EQ(b->image_blend, 0x123456u);
        EXPECT_EQ(b->GetAlarm(11), 42);
        EXPECT_EQ(b->layer, 9);
        EXPECT_EQ(b->depth, -7.0f);
        EXPECT_TRUE(b->instFlags & kInstTimelineLoop);
        EXPECT_FALSE(b->instFlags & kInstOnLayer);  // the reader keeps its own on-a-layer bit
        EXPECT_FALSE(b->instFlags & kInstQueuedDepthChange);
        ASSERT_NE(b->pathTimeline, nullptr);
        EXPECT_EQ(b->pathTimeline->path_endaction, 3);
        EXPECT_EQ(b->pathTimeline->path_position, a->pathTimeline->path_position);
        RValue* g = b->FindMapVar(Variable_GetOrAddSlot("greeting"));
        ASSERT_NE(g, nullptr);
        EXPECT_STREQ(RValue_StringOrEmpty(g), "hello");
        EXPECT_EQ(b->FindMapVar(Variable_GetOrAddSlot("score"))->val, 12.5);
    }

    // A truncated record is refused, not over-read.
    auto cutHolder = BufferOver(buffer.Data(), 40);
    IBuffer& cut = *cutHolder;
    auto* c = new CInstance(0, 0, 2, -1, false);
    GC_AddPermanentRoot(c);
    ActiveLists_QueueDepthChange(c);
    EXPECT_FALSE(c->ReadFromBuffer(&cut, false));
    EXPECT_TRUE(c->instFlags & kInstQueuedDepthChange);  // still on the list: its own state
    EXPECT_TRUE(ActiveLists_DepthChange().Contains(c));
}

// A record with more variables than a first map holds reads back whole (the map is made at the
// announced size), and a record announcing more variables than its remaining bytes could hold is
// refused before anything is made for them.
TEST_F(InstanceTest, BufferRecordWithManyVariablesAndAnOverlongCount)
{
    Load(Game());
    CInstance* a = Make(1, 2, 0);
    constexpr int kVars = 40;
    for (int k = 0; k < kVars; ++k)
        a->AddSlotReal(Variable_GetOrAddSlot(("v" + std::to_string(k)).c_str()), k * 1.5, 7);
    Buffer_Standard buffer(0, eBuffer_Grow, 1);
    a->WriteToBuffer(&buffer);
    const int32_t used = buffer.UsedSize();
    auto* b = new CInstance(0, 0, 3, -1, false);
    GC_AddPermanentRoot(b);
    buffer.Seek(0, 0);
    ASSERT_TRUE(b->ReadFromBuffer(&buffer, false));
    EXPECT_EQ(buffer.Tell(), used);
    ASSERT_NE(b->varMap, nullptr);
    EXPECT_EQ(b->varMap->count, kVars);
    for (int k = 0; k < kVars; ++k) {
        RValue* v = b->FindMapVar(Variable_GetOrAddSlot(("v" + std::to_string(k)).c_str()));
        ASSERT_NE(v, nullptr) << k;
        EXPECT_EQ(v->val, k * 1.5);
    }

    // The count word is the one before the first (slot, value) pair: 8 + 12 bytes per variable here.
    std::vector<uint8_t> bytes(buffer.Data(), buffer.Data() + used);
    const size_t countAt = size_t(used) - size_t(kVars) * (4 + 12) - 4;
    int32_t count = 0;
    std::memcpy(&count, &bytes[countAt], 4);
    ASSERT_EQ(count, kVars);
    for (int32_t bad : {int32_t(0x10000000), kVars * 2 + 1, -1}) {
        SCOPED_TRACE(bad);
        std::memcpy(&bytes[countAt], &bad, 4);
        auto in = BufferOver(bytes);
        auto* c = new CInstance(0, 0, 4, -1, false);
        GC_AddPermanentRoot(c);
        EXPECT_FALSE(c->ReadFromBuffer(in.get(), false));
        EXPECT_TRUE(c->varMap == nullptr || c->varMap->capacity <= 128);
    }
}

TEST_F(InstanceTest, CopyFromCopiesFieldsAndVariablesIntoNewBoxes)
{
    Load(Game());
    CInstance* a = Make(7, 8, 0);
    a->SetAlarm(0, 5);
    a->SetPathSpeed(3);
    a->AddSlotReal(Variable_GetOrAddSlot("hp"), 10, 7);
    auto* b = new CInstance(0, 0, 5, 1, true);
    GC_AddPermanentRoot(b);
    b->AddSlotReal(Variable_GetOrAddSlot("stale"), 1, 7);
    b->CopyFrom(a, true);
    EXPECT_EQ(b->id, a->id);
    EXPECT_EQ(b->x, 7.0f);
    EXPECT_EQ(b->object, Object_Find(0));
    EXPECT_EQ(Object_Find(1)->ownInstances.count, 0);
    EXPECT_EQ(Object_Find(0)->ownInstances.count, 2);
    EXPECT_EQ(b->GetAlarm(0), 5);
    EXPECT_EQ(b->instFlags, a->instFlags);
    ASSERT_NE(b->pathTimeline, nullptr);
    EXPECT_NE(b->pathTimeline, a->pathTimeline);
    EXPECT_EQ(b->pathTimeline->path_speed, 3.0f);
    RValue* hp = b->FindMapVar(Variable_GetOrAddSlot("hp"));
    ASSERT_NE(hp, nullptr);
    EXPECT_NE(hp, a->FindMapVar(Variable_GetOrAddSlot("hp")));
    EXPECT_EQ(hp->val, 10.0);
    EXPECT_EQ(b->FindMapVar(Variable_GetOrAddSlot("stale")), nullptr);
}

TEST_F(InstanceTest, FreeingClearsWeakReferencesAndLeavesTheObject)
{
    Load(Game());
    auto* i = new CInstance(0, 0, 100050, 0, true);
    auto* wr = new CWeakRef();
    wr->SetTarget(i);
    i->AddWeakRef(wr);
    GC_AddPermanentRoot(wr);
    EXPECT_EQ(Object_Find(0)->ownInstances.count, 1);
    GC_CollectAll();  // not a root: the collector frees it through PreFree
    EXPECT_EQ(wr->target, nullptr);
    EXPECT_EQ(Object_Find(0)->ownInstances.count, 0);
}

// A skeleton sprite gives its instance an animation state: dropped on a sprite change, copied with
// the instance, and freed with it (the sanitizer build checks nothing leaks).
TEST_F(InstanceTest, SkeletonStatesFollowTheSprite)
{
    static int32_t frames = 10;
    frames = 10;
    g_InstanceServices.spriteIsSkeleton = [](int32_t sprite) { return sprite == 5; };
    g_InstanceServices.spriteFrameCount = [](int32_t sprite) { return sprite == 5 ? frames : (sprite == 1 ? 4 : -1); };
    CInstance* i = Make();
    i->SetSpriteIndex(5);
    ASSERT_NE(i->skeleton, nullptr);
    EXPECT_EQ(i->GetSkeletonInstance(), i->skeleton);
    EXPECT_EQ(i->GetImageNumber(), 10.0f);
    i->image_index = 3;
    EXPECT_EQ(i->GetImageIndex(), 3.0f);  // a state without skeleton data leaves the index alone

    auto* c = new CInstance(0, 0, 100002, -1, false);
    GC_AddPermanentRoot(c);
    c->CopyFrom(i, false);
    ASSERT_NE(c->skeleton, nullptr);
    EXPECT_NE(c->skeleton, i->skeleton);
    EXPECT_EQ(c->skeleton->sprite, 5);

    i->SetSpriteIndex(1);  // not a skeleton sprite
    EXPECT_EQ(i->skeleton, nullptr);
    EXPECT_EQ(i->GetSkeletonInstance(), nullptr);
    GC_RemovePermanentRoot(c);
    GC_CollectAll();  // frees the copy and its state
}
