// Rooms: ROOM records, assignment with the placed instances, the creation order, destruction with
// clean-up events, the CreateInstance family and the end-of-pass flush.
#include <cmath>

#include "runner/room/Room_View.h"
#include "runner/vm/VM_Errors.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include "tests/common/BufferBytes.h"
#include "tests/instance/InstFixture.h"

using namespace insttest;

namespace {
// Fixture around a small game with two rooms and two objects. A test calls Load(Game()), takes
// template rooms from Room_GetByIndex and assigns them to rooms it makes itself; clean-up code
// that runs on the way fills cleaned.
class RoomTest : public InstTest {
protected:
    std::vector<int32_t> cleaned;

    // Object 0 is an ordinary object and object 1 a persistent one, both with an event tied to
    // code entry 1. Room 0 has four placed instances and one view; room 1 has neither.
    kztools::CGame Game()
    {
        kztools::CGame g;
        // Run-time ids continue from here, so the first instance or record that a test adds gets
        // 100011.
        g.header.lastInstanceId = 100010;
        g.objects.push_back(Obj("obj_a", {Ev(12, 0, 1)}));
        kztools::SObject keep = Obj("obj_keep", {Ev(12, 0, 1)});
        keep.persistent = true;
        g.objects.push_back(keep);
        kztools::SRoom r;
        r.name = "rm_main";
        r.caption = "Main";
        r.width = 800;
        r.height = 600;
        r.speed = 45;
        r.enableViews = true;
        kztools::SView v;
        v.visible = true;
        v.viewX = 10;
        v.viewW = 320;
        v.portH = 240;
        v.follow = 1;
        r.views.push_back(v);
        auto inst = [](int32_t object, int32_t id, int32_t x) {
            kztools::SInstance i;
            i.object = object;
            i.id = id;
            i.x = x;
            i.y = 2 * x;
            return i;
        };
        // The third entry has object -1: it counts as a record but yields no instance.
        r.instances = {inst(0, 100001, 10), inst(1, 100002, 20), inst(-1, 100003, 30), inst(0, 100004, 40)};
        // The top byte 0x80 becomes the alpha, 128/255, and the lower 24 bits, 0xFF0000, the blend
        // colour.
        r.instances[0].colour = 0x80FF0000u;
        r.instances[0].scaleX = 2;
        r.instances[3].angle = 90;
        // This order differs from the table's (100001, 100002, 100004), so a test can tell which
        // of the two a room took.
        r.creationOrder = std::vector<int32_t>{100004, 100001, 100002};
        g.rooms.push_back(r);
        kztools::SRoom empty;
        empty.name = "rm_empty";
        g.rooms.push_back(empty);
        g.header.roomOrder = {0, 1};
        return g;
    }

    void SetUp() override
    {
        InstTest::SetUp();
        EventCode()[1] = [this](CInstance* self, CInstance*) { cleaned.push_back(self->id); };
    }

    static std::vector<int32_t> Ids(const RoomInstanceList& list)
    {
        std::vector<int32_t> ids;
        for (CInstance* i = list.head; i; i = i->next) ids.push_back(i->id);
        return ids;
    }
    static std::vector<int32_t> Order(const CRoom* r)
    {
        return std::vector<int32_t>(r->creationOrder, r->creationOrder + r->creationOrderCount);
    }
};
}  // namespace

TEST_F(RoomTest, RecordGivesSizeViewsInstancesAndCreationOrder)
{
    Load(Game());
    CRoom* t = Room_GetByIndex(0);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "rm_main");
    EXPECT_STREQ(t->caption, "Main");
    EXPECT_EQ(t->width, 800);
    EXPECT_EQ(t->height, 600);
    EXPECT_EQ(t->speed, 45);
    EXPECT_TRUE(t->enableViews);
    EXPECT_TRUE(t->clearDisplayBuffer);
    EXPECT_EQ(t->recordVersion, 4);
    EXPECT_TRUE(t->views[0]->visible);
    EXPECT_EQ(t->views[0]->viewX, 10.0f);
    EXPECT_EQ(t->views[0]->viewW, 320.0f);
    EXPECT_EQ(t->views[0]->portH, 240);
    EXPECT_EQ(t->views[0]->follow, 1);
    EXPECT_FALSE(t->views[1]->visible);
    EXPECT_EQ(t->views[1]->borderH, 32);
    ASSERT_NE(t->instanceTable, nullptr);
    // The record with object -1 is included here; it is dropped when instances are made, not when
    // the table is read.
    EXPECT_EQ(t->instanceTable->count, 4);
    EXPECT_EQ(t->instanceTable->records[3]->angle, 90.0f);
    EXPECT_EQ(Order(t), (std::vector<int32_t>{100004, 100001, 100002}));
    CRoom* e = Room_GetByIndex(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->instanceTable, nullptr);
    CRoom* live = NewRoom();
    // The source has a null instance table; asking for instances must still work and give an empty
    // list.
    CRoom::Assign(live, e, true, true);
    EXPECT_EQ(live->active.count, 0);
}

TEST_F(RoomTest, AssignCreatesThePlacedInstancesInTableOrder)
{
    Load(Game());
    CRoom* live = NewRoom();
    CRoom::Assign(live, Room_GetByIndex(0), true, true);
    EXPECT_EQ(Ids(live->active), (std::vector<int32_t>{100001, 100002, 100004}));  // object -1 skipped
    EXPECT_EQ(live->width, 800);
    EXPECT_STREQ(live->caption, "Main");
    EXPECT_EQ(live->instanceTable, Room_GetByIndex(0)->instanceTable);  // shared
    // The first assignment of a run takes the creation order from the record.
    EXPECT_EQ(Order(live), (std::vector<int32_t>{100004, 100001, 100002}));
    CInstance* first = Instance_FindById(100001);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 10.0f);
    EXPECT_EQ(first->y, 20.0f);
    EXPECT_EQ(first->image_blend, 0xFF0000u);
    EXPECT_NEAR(first->image_alpha, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(first->image_xscale, 2.0f);
    // 100001 has a scale of 2 and its own colour; 100002, checked next, keeps the defaults and so
    // gets the flag.
    EXPECT_FALSE(first->instFlags & kInstPlainDraw);
    EXPECT_TRUE(Instance_FindById(100002)->instFlags & kInstPlainDraw);
    EXPECT_EQ(Object_Find(0)->ownInstances.count, 2);
    // The checks further down depend on this flag: once it is set, Assign builds the creation
    // order itself instead of taking the record's.
    EXPECT_TRUE(g_RoomFirstAssignmentDone);

    // A later assignment records the order in which it created the instances; a placed instance
    // whose id is carried over from the previous room is not created again.
    CInstance* carried = Instance_FindById(100002);
    // Taking 100002 out of the live room first keeps it out of reach of DeleteActiveInstances
    // below, so it survives as the carried instance.
    CRoom::RemoveInstanceKeepObject(live, carried, false);
    Room_CarriedInstances().AddOnce(carried);
    CRoom* again = NewRoom();
    CRoom::Assign(again, Room_GetByIndex(0), true, false);
    EXPECT_EQ(again->active.count, 0);  // no instances asked for
    CRoom::DeleteActiveInstances(live);
    CRoom* second = NewRoom();
    CRoom::Assign(second, Room_GetByIndex(0), true, true);
    EXPECT_EQ(Ids(second->active), (std::vector<int32_t>{100001, 100004}));
    // Table order without the carried 100002; the record's own order would have given 100004,
    // 100001, 100002.
    EXPECT_EQ(Order(second), (std::vector<int32_t>{100001, 100004}));
    Room_CarriedInstances().RemoveAll(carried);
    CRoom::AddInstance(second, carried);
}

// A room assigned from another shares its table; the source then replacing (an added record) or
// clearing its own leaves the sharer's records readable and unchanged.
TEST_F(RoomTest, ASharedInstanceTableOutlivesTheSourceChangingIt)
{
    Load(Game());
    CRoom* live = NewRoom();
    CRoom::Assign(live, Room_GetByIndex(0), true, false);
    ASSERT_NE(live->instanceTable, nullptr);
    const int64_t count = live->instanceTable->count;
    const int32_t firstId = live->instanceTable->records[0]->id;
    // The source moves on to a table of five records while live keeps its four; appending in place
    // would change both rooms.
    CRoom::AddInstanceRecord(Room_GetByIndex(0), 5, 6, 0);
    EXPECT_EQ(Room_GetByIndex(0)->instanceTable->count, count + 1);
    CRoom::ClearInstanceRecords(Room_GetByIndex(0));
    ASSERT_EQ(live->instanceTable->count, count);
    EXPECT_EQ(live->instanceTable->records[0]->id, firstId);
}

TEST_F(RoomTest, DuplicatingALiveRoomCopiesItsInstances)
{
    Load(Game());
    CRoom* live = NewRoom();
    CRoom::Assign(live, Room_GetByIndex(0), true, true);
    CInstance* i = Instance_FindById(100004);
    i->AddSlotReal(Variable_GetOrAddSlot("hp"), 3, 7);
    CRoom::RemoveInstance(live, i, false, false, true);
    i->instFlags |= kInstDeactivated;
    live->deactivated.Append(i);
    CRoom* copy = NewRoom();
    copy->createdAtRunTime = true;
    // The last argument asks for no placed instances, yet the copy gets some: they are duplicated
    // from the lists of the live source, not made from the records.
    CRoom::Assign(copy, live, true, false);
    EXPECT_EQ(Ids(copy->active), (std::vector<int32_t>{100001, 100002}));
    ASSERT_EQ(copy->deactivated.count, 1);
    CInstance* d = copy->deactivated.head;
    EXPECT_NE(d, i);
    EXPECT_TRUE(d->instFlags & kInstInDeactivatedList);
    EXPECT_EQ(d->FindMapVar(Variable_GetOrAddSlot("hp"))->val, 3.0);
    ASSERT_NE(copy->instanceTable, nullptr);  // a run-time room owns copies of the records
    // An ordinary room shares the table on assignment; createdAtRunTime, set before Assign, is
    // what leads to a copy here.
    EXPECT_NE(copy->instanceTable, live->instanceTable);
    EXPECT_EQ(copy->instanceTable->count, 4);
    live->deactivated.Unlink(i);
    GC_RemovePermanentRoot(i);
}

TEST_F(RoomTest, AddInstanceRecordGivesConsecutiveIdsAndKeepsEarlierRecords)
{
    Load(Game());
    CRoom* r = NewRoom();
    r->createdAtRunTime = true;
    r->CreateEmptyRecord();
    // Coordinates are cut to whole numbers, 5.7 to 5, and the id comes from the counter that Game
    // left at 100010.
    int32_t a = CRoom::AddInstanceRecord(r, 5.7f, 6.2f, 0);
    int32_t b = CRoom::AddInstanceRecord(r, 7, 8, 1);
    EXPECT_EQ(a, 100011);
    EXPECT_EQ(b, 100012);
    ASSERT_EQ(r->instanceTable->count, 2);
    EXPECT_EQ(r->instanceTable->records[0]->x, 5);
    EXPECT_EQ(r->instanceTable->records[0]->id, a);
    EXPECT_EQ(r->instanceTable->records[0]->colour, 0xFFFFFFFFu);
    EXPECT_EQ(r->instanceTable->records[1]->objectIndex, 1);
    EXPECT_EQ(r->creationOrderCount, 0);  // not the first room's template
    // The first room's template records the id in its creation order before any assignment.
    int32_t c = CRoom::AddInstanceRecord(Room_GetByIndex(0), 1, 1, 0);
    EXPECT_EQ(Order(Room_GetByIndex(0)).back(), c);
    // Clearing leaves a null table, not one with a count of zero, so readers have to check the
    // pointer.
    CRoom::ClearInstanceRecords(r);
    EXPECT_EQ(r->instanceTable, nullptr);
}

TEST_F(RoomTest, DestroyingARoomRunsCleanUpForNonPersistentInstances)
{
    Load(Game());
    CRoom* live = new CRoom();
    CRoom::Assign(live, Room_GetByIndex(0), true, true);
    for (CInstance* i = live->active.head; i; i = i->next) i->instFlags |= kInstCreated;
    CInstance* d = Instance_FindById(100001);
    CRoom::RemoveInstance(live, d, false, false, true);
    d->AddToIdMap();
    d->instFlags |= kInstDeactivated;
    live->deactivated.Append(d);
    CInstance* gone = CRoom::CreateInstance(live, 0, 0, 0);
    gone->instFlags |= kInstCreated | kInstDestroyed;  // already destroyed: no clean-up
    // A different room is current while live is destroyed; the destructor must leave g_RunRoom
    // pointing at it.
    CRoom* outer = EnterRoom();
    // The active list is now 100002, 100004, 100011. The first is persistent and the last is
    // flagged destroyed, so 100004 alone runs its clean-up there; 100001 follows from the
    // deactivated list.
    delete live;
    // Active ones first (100002 is persistent and goes on), then the deactivated one.
    EXPECT_EQ(cleaned, (std::vector<int32_t>{100004, 100001}));
    EXPECT_EQ(g_RunRoom, outer);
}

TEST_F(RoomTest, CreateInstanceFamily)
{
    Load(Game());
    CRoom* r = EnterRoom();
    CInstance* a = CRoom::CreateInstance(r, 1, 2, 0);
    CInstance* b = CRoom::CreateInstanceAtDepth(r, 3, 4, -50, 1);
    EXPECT_EQ(a->id, 100011);
    EXPECT_EQ(b->id, 100012);
    EXPECT_EQ(b->depth, -50.0f);
    EXPECT_EQ(Instance_FindById(100012), b);
    EXPECT_EQ(Ids(r->active), (std::vector<int32_t>{100011, 100012}));
    // The refused call uses up no id: the next instance made is 100013, straight after b's 100012.
    EXPECT_EQ(CRoom::CreateInstanceOnLayer(r, 0, 0, 7, 0), nullptr);  // no such layer
    CLayer* named = LayerManager::AddLayer(r, 300, "Instances", kLayerKindRoom);
    CInstance* c = CRoom::CreateInstanceOnLayer(r, 0, 0, named->id, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->depth, 300.0f);
    EXPECT_EQ(c->layer, named->id);
    EXPECT_TRUE(c->instFlags & kInstOnLayer);
    // Instances placed by depth share a dynamic layer of that depth.
    EXPECT_EQ(a->layer, LayerManager::GetInstanceLayerID(r, a->id));
    CLayer* dynamicB = LayerManager::GetLayerFromID(r, b->layer);
    ASSERT_NE(dynamicB, nullptr);
    EXPECT_TRUE(dynamicB->dynamic);
    EXPECT_EQ(dynamicB->depth, -50);
    EXPECT_EQ(c->id, 100013);
    // Removing with search first leaves an instance of another list alone.
    CRoom* other = NewRoom();
    CRoom::RemoveInstance(other, c, false, false, true);
    EXPECT_EQ(r->active.count, 3);
    CRoom::RemoveInstance(r, c, true, true, true);
    EXPECT_EQ(r->active.count, 2);
    EXPECT_EQ(Instance_FindById(100013), nullptr);
    EXPECT_EQ(c->layer, -1);
    EXPECT_EQ(named->elements.count, 0);  // a named layer stays when emptied
    EXPECT_EQ(LayerManager::GetLayerFromID(r, named->id), named);
    // An emptied dynamic layer goes.
    int32_t dynamicId = b->layer;
    // The layer id was saved first because removal resets b->layer, as it did for c.
    CRoom::RemoveInstance(r, b, true, true, true);
    EXPECT_EQ(LayerManager::GetLayerFromID(r, dynamicId), nullptr);
}

TEST_F(RoomTest, ManagedCreationIsRefusedWhileRollbackForbidsIt)
{
    kztools::CGame g = Game();
    g.objects[0].managed = true;
    Load(g);
    CRoom* r = EnterRoom();
    // The hook answers yes and also supplies the text that ends the logged message, here "in
    // draw".
    g_RoomServices.managedChangesForbidden = [](const char** text) {
        *text = "in draw";
        return true;
    };
    CRoom::CreateInstanceAtDepth(r, 0, 0, 0, 0);
    EXPECT_TRUE(Log::Has("Unable to create managed object during draw or destroy event and before the rollback "
                         "start event. in draw"));
}

TEST_F(RoomTest, DestroyedInstancesStayListedUntilTheFlush)
{
    Load(Game());
    CRoom* r = EnterRoom();
    // Expected tree work for the two sizes: ten destroyed instances come out leaf by leaf, while
    // 300 cost one delete and one rebuild and no leaf removals.
    struct Case {
        int count;
        int deletes, rebuilds, leafRemovals;
    } cases[] = {{10, 0, 0, 10}, {300, 1, 1, 0}};
    for (const Case& c : cases) {
        g_CollisionTreeCounters = CollisionTreeCounters();
        // Five more than will be destroyed, so both cases must end with five survivors.
        for (int k = 0; k < c.count + 5; ++k) CRoom::CreateInstance(r, 0, 0, 0);
        int destroyed = 0;
        for (CInstance* i = r->active.head; i && destroyed < c.count; i = i->next, ++destroyed) {
            // The flag is set by hand, since the test puts nothing in the trees itself; ten
            // flagged instances give the ten leaf removals expected.
            if (c.count < 250) i->instFlags |= kInstInCollisionTree;  // leaves of the trees
            i->instFlags |= kInstDestroyed;
            ++g_RoomDestroyedCount;
        }
        EXPECT_EQ(r->active.count, c.count + 5);  // still listed during the pass
        int deletesBefore = g_CollisionTreeCounters.deletes;
        (void)deletesBefore;
        CRoom::FlushDestroyed(r, false);
        EXPECT_EQ(r->active.count, 5) << c.count;
        EXPECT_EQ(g_RoomDestroyedCount, 0);
        EXPECT_EQ(g_CollisionTreeCounters.deletes, c.deletes) << c.count;
        EXPECT_EQ(g_CollisionTreeCounters.rebuilds, c.rebuilds) << c.count;
        EXPECT_EQ(g_CollisionTreeCounters.leafRemovals, c.leafRemovals) << c.count;
        // Clears the five survivors; otherwise the second case would start with them and list 310
        // instances instead of 305.
        CRoom::DeleteActiveInstances(r);
    }
}

TEST_F(RoomTest, DeferredDestructionWaitsForItsFrame)
{
    Load(Game());
    CRoom* r = EnterRoom();
    // Current and confirmed frame are both 7, the same as the stamp given below, so the
    // destruction is not yet due.
    g_RoomServices.currentFrame = [] { return (int64_t)7; };
    g_RoomServices.confirmedFrame = [] { return (int64_t)7; };
    CInstance* i = CRoom::CreateInstance(r, 0, 0, 0);
    i->instFlags |= kInstCreated | kInstDestroyPending;
    i->destroyFrame = 7;
    g_RoomPendingDestroyCount = 1;
    CRoom::FlushDestroyed(r, false);
    EXPECT_EQ(r->active.count, 1);  // stamped with the current frame: not yet
    EXPECT_TRUE(cleaned.empty());
    // With true as the second argument the pending destruction is carried out although the frame
    // has not moved on.
    CRoom::FlushDestroyed(r, true);
    EXPECT_EQ(r->active.count, 0);
    EXPECT_EQ(cleaned, (std::vector<int32_t>{i->id}));
    EXPECT_EQ(g_RoomPendingDestroyCount, 0);
}

TEST_F(RoomTest, SavedRoomReadsBack)
{
    Load(Game());
    CRoom* live = NewRoom();
    CRoom::Assign(live, Room_GetByIndex(0), true, true);
    Buffer_Standard b(0, eBuffer_Grow, 1);
    auto s32 = [&](int32_t v) {
        RValue r;
        RValue_InitReal(&r, v);
        b.Write(eBuffer_S32, &r);
    };
    auto text = [&](const char* t) {
        RValue r;
        RValue_InitString(&r, t);
        b.Write(eBuffer_String, &r);
        RValue_Free(&r);
    };
    // The writes from here on spell out the saved format by hand; their order and widths must
    // match what LoadFromBuffer reads.
    text("Saved");
    s32(320), s32(200), s32(20), s32(1);
    text("");
    s32(1);
    // Eight views of 17 four-byte values. View 2 alone holds distinct numbers, so a field read out
    // of place shows up.
    for (int v = 0; v < 8; ++v) {
        // View 2 gets 1 to 9 here, and the ninth value comes back as portH.
        for (int k = 0; k < 9; ++k) s32(v == 2 ? k + 1 : 0);
        RValue a;
        RValue_InitReal(&a, v == 2 ? 45.0 : 0.0);
        b.Write(eBuffer_F32, &a);
        // For view 2 these run from 100 to 106; the seventh, 106, is the cameraId.
        for (int k = 0; k < 7; ++k) s32(v == 2 ? 100 + k : -1);
    }
    s32(0);  // layers
    s32(1);
    Instance_FindById(100001)->WriteToBuffer(&b);
    s32(1);
    // A deactivated instance: the reader files each instance in the list its flag names.
    Instance_FindById(100004)->instFlags |= kInstDeactivated;
    Instance_FindById(100004)->WriteToBuffer(&b);
    // The originals go before the reading starts, so the restored instances can take the same ids
    // and the lookup below finds the new ones.
    CRoom::DeleteActiveInstances(live);

    CRoom* back = NewRoom();
    b.Seek(0, 0);
    ASSERT_TRUE(CRoom::LoadFromBuffer(back, &b, true));
    EXPECT_STREQ(back->caption, "Saved");
    EXPECT_EQ(back->width, 320);
    EXPECT_TRUE(back->persistent);
    EXPECT_TRUE(back->enableViews);
    EXPECT_TRUE(back->views[2]->visible);
    EXPECT_EQ(back->views[2]->portH, 9);
    EXPECT_EQ(back->views[2]->angle, 45.0f);
    EXPECT_EQ(back->views[2]->cameraId, 106);
    EXPECT_EQ(Ids(back->active), (std::vector<int32_t>{100001}));
    EXPECT_EQ(Ids(back->deactivated), (std::vector<int32_t>{100004}));
    EXPECT_TRUE(back->deactivated.head->instFlags & kInstInDeactivatedList);
    EXPECT_EQ(Instance_FindById(100004), back->deactivated.head);

    // The views alone need 8 * 68 = 544 bytes, so a cut at 200 ends among them and the load must
    // fail instead of reading past the end.
    auto cutHolder = BufferOver(b.Data(), 200);
    IBuffer& cut = *cutHolder;
    CRoom* bad = NewRoom();
    EXPECT_FALSE(CRoom::LoadFromBuffer(bad, &cut, false));
}

TEST_F(RoomTest, RecordOutsideTheImageIsRefused)
{
    Load(Game());
    CRoom* r = NewRoom();
    // Eight bytes before the end of the image there is no space for a whole record; the loader
    // reports it and leaves no instance table behind.
    EXPECT_FALSE(r->LoadFromChunk(DataImage_Size() - 8));
    EXPECT_EQ(r->instanceTable, nullptr);
}

TEST_F(RoomTest, DepthClamp)
{
    EXPECT_EQ(Graphics_ClampDepth(-20000), -16000);
    EXPECT_EQ(Graphics_ClampDepth(20000), 16000);
    EXPECT_EQ(Graphics_ClampDepth(15), 15);
}

TEST(RoomView, DrawDepthAndViewMatrices)
{
    Graphics_SetDrawDepth(-20000);
    EXPECT_EQ(g_GraphicsDrawDepth, -16000.0f);
    Graphics_SetDrawDepth(12.5f);
    EXPECT_EQ(g_GraphicsDrawDepth, 12.5f);
    Matrix4x4 view, projection;
    // The view spans x 100 to 420 and y 50 to 290, so its centre is (100 + 160, 50 + 120) = (260,
    // 170).
    Room_BuildViewMatrices(100, 50, 320, 240, 0, 1, &view, &projection);
    // The view's centre goes to the origin; its corners to the edges of clip space.
    float centre[4] = {260, 170, 0, 1}, out[4], clip[4];
    Matrix_TransformVec4(&view, centre, out);
    EXPECT_NEAR(out[0], 0, 1e-3);
    EXPECT_NEAR(out[1], 0, 1e-3);
    // The far corner is (100 + 320, 50 + 240). It goes through the view matrix first, then the
    // projection.
    float corner[4] = {420, 290, 0, 1};
    Matrix_TransformVec4(&view, corner, out);
    Matrix_TransformVec4(&projection, out, clip);
    EXPECT_NEAR(std::fabs(clip[0]), 1.0f, 1e-4);
    EXPECT_NEAR(std::fabs(clip[1]), 1.0f, 1e-4);
    // A quarter turn swaps the axes.
    Room_BuildViewMatrices(100, 50, 320, 240, 90, 1, &view, &projection);
    // Ten units to the right of the centre; after the quarter turn the offset lies wholly on y.
    float right[4] = {270, 170, 0, 1};
    Matrix_TransformVec4(&view, right, out);
    EXPECT_NEAR(out[0], 0, 1e-3);
    EXPECT_NEAR(std::fabs(out[1]), 10, 1e-3);
}

// A script error in a clean-up event is uncaught, as in any other event: the process ends with the
// report's code. It must not leave the room's destructor, where it ended the process abnormally.
TEST_F(RoomTest, ErrorInACleanUpEventEndsTheProcessWithItsCode)
{
    // The child ends from inside the event, so what the test made is never freed there.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    Load(Game());
    CRoom* live = new CRoom();
    CRoom::Assign(live, Room_GetByIndex(0), true, true);
    for (CInstance* i = live->active.head; i; i = i->next) i->instFlags |= kInstCreated;
    auto previous = EventCode()[1];
    // Throws instead of noting the id, so the error comes up while the destructor is running
    // events.
    EventCode()[1] = [](CInstance*, CInstance*) {
        RValue thrown;
        RValue_SetString(&thrown, "clean-up failed");
        throw KZVXLException(thrown);
    };
    // The delete runs in a child process, so live still exists here afterwards; the child must
    // exit with code 1.
    EXPECT_EXIT(delete live, ::testing::ExitedWithCode(1), "");
    // The normal handler must be back before the delete below, which would otherwise throw in the
    // test process itself.
    EventCode()[1] = previous;
    delete live;
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}
