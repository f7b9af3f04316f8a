// Rooms with layers, view cameras and physics worlds: read from ROOM records into template rooms,
// copied into live rooms, and freed with them; placed instances on their layers; loading, leaving
// and reloading rooms several times over (run under the sanitizers).
#include "runner/layer/Camera.h"
#include "runner/layer/Layer.h"
#include "runner/physics/Physics.h"
#include "runner/physics/PhysicsInternal.h"
#include "runner/variable/Variable_Hooks.h"
#include "tests/common/BufferBytes.h"
#include "tests/instance/InstFixture.h"

using namespace insttest;

namespace {
class RoomLayerTest : public InstTest {
protected:
    kztools::CGame Game()
    {
        kztools::CGame g;
        g.header.lastInstanceId = 100010;
        kztools::SSprite sprite;
        sprite.name = "spr_box";
        g.sprites.push_back(sprite);
        kztools::SObject a = Obj("obj_a");
        a.depth = 40;
        g.objects.push_back(a);
        kztools::SObject body = Obj("obj_body");
        body.sprite = 0;
        body.physics.enabled = true;
        body.physics.shape = 1;
        body.physics.density = 2;
        body.physics.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        g.objects.push_back(body);

        kztools::SRoom r;
        r.name = "rm_layers";
        auto inst = [](int32_t object, int32_t id) {
            kztools::SInstance i;
            i.object = object;
            i.id = id;
            return i;
        };
        r.instances = {inst(0, 100001), inst(0, 100002), inst(0, 100003), inst(0, 100004)};
        kztools::SLayer bg;
        bg.name = "Background";
        bg.id = 5;
        bg.type = 1;
        bg.depth = 200;
        bg.bgSprite = 3;
        bg.bgColour = 0x80FF0000u;
        bg.bgHTiled = true;
        bg.bgImageSpeed = 0.5f;
        kztools::SLayer front;
        front.name = "Instances";
        front.id = 6;
        front.depth = 100;
        front.xoffset = 4;
        front.instances = {100001, 100004};
        kztools::SLayer top;
        top.name = "Top";
        top.id = 7;
        top.depth = -10;
        top.instances = {100002};
        r.layers = {bg, front, top};  // 100003 is on no layer
        kztools::SView v;
        v.visible = true;
        v.viewX = 16;
        v.viewW = 320;
        v.viewH = 200;
        v.follow = 0;
        r.views.push_back(v);
        g.rooms.push_back(r);

        kztools::SRoom world;
        world.name = "rm_world";
        world.physics = true;
        world.gravityX = 1.5f;
        world.gravityY = 9.75f;
        world.pixelsToMetres = 0.25f;
        world.instances = {inst(1, 100009)};
        g.rooms.push_back(world);
        g.header.roomOrder = {0, 1};
        return g;
    }

    static std::vector<int32_t> InstanceIds(const CLayer* l)
    {
        std::vector<int32_t> ids;
        for (CLayerElementBase* e = l->elements.first; e; e = e->next)
            if (e->type == kLayerElementInstance) ids.push_back(static_cast<CLayerInstanceElement*>(e)->inst_id);
        return ids;
    }
    static std::vector<int32_t> LayerIds(const CRoom* r)
    {
        std::vector<int32_t> ids;
        for (CLayer* l = r->layers.first; l; l = l->next) ids.push_back(l->id);
        return ids;
    }
};
}  // namespace

TEST_F(RoomLayerTest, RecordLayersAreCopiedIntoTheLiveRoomAndHoldTheirInstances)
{
    Load(Game());
    CRoom* t = Room_GetByIndex(0);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->layers.count, 3);
    EXPECT_EQ(LayerIds(t), (std::vector<int32_t>{7, 6, 5}));  // ascending depth
    CLayer* tl = LayerManager::GetLayerFromID(t, 6);
    ASSERT_NE(tl, nullptr);
    EXPECT_STREQ(tl->name, "Instances");
    EXPECT_EQ(tl->xoffset, 4.0f);
    EXPECT_EQ(InstanceIds(tl), (std::vector<int32_t>{100004, 100001}));  // the record holds them reversed
    EXPECT_EQ(LayerManager::GetLayerFromName(t, "top"), LayerManager::GetLayerFromID(t, 7));

    CRoom* live = EnterRoom();
    CRoom::Assign(live, t, true, true);
    CLayer* ll = LayerManager::GetLayerFromID(live, 6);
    ASSERT_NE(ll, nullptr);
    EXPECT_NE(ll, tl);
    EXPECT_EQ(InstanceIds(ll), (std::vector<int32_t>{100001, 100004}));  // file order again
    EXPECT_EQ(ll->elements.first->id, tl->elements.last->id);                              // element ids are kept
    CInstance* a = Instance_FindById(100001);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->layer, 6);
    EXPECT_EQ(a->depth, 100.0f);
    EXPECT_TRUE(a->instFlags & kInstOnLayer);
    EXPECT_EQ(Instance_FindById(100002)->layer, 7);
    EXPECT_EQ(Instance_FindById(100002)->depth, -10.0f);
    // On no layer: a dynamic layer at its object's depth.
    CInstance* loose = Instance_FindById(100003);
    CLayer* dyn = LayerManager::GetLayerFromID(live, loose->layer);
    ASSERT_NE(dyn, nullptr);
    EXPECT_TRUE(dyn->dynamic);
    EXPECT_EQ(dyn->depth, 40);
    EXPECT_EQ(LayerIds(live), (std::vector<int32_t>{7, dyn->id, 6, 5}));
    // A second instance at the same depth joins the same dynamic layer.
    CInstance* more = CRoom::CreateInstanceAtDepth(live, 0, 0, 40.7f, 0);
    EXPECT_EQ(more->layer, dyn->id);
    EXPECT_EQ(dyn->elements.count, 2);

    // The background element keeps the record's fields.
    CLayer* bg = LayerManager::GetLayerFromID(live, 5);
    ASSERT_NE(bg, nullptr);
    ASSERT_EQ(bg->elements.count, 1);
    const LayerBackground* be = static_cast<CLayerBackgroundElement*>(bg->elements.first)->background;
    ASSERT_NE(be, nullptr);
    EXPECT_EQ(be->sprite_index, 3);
    EXPECT_EQ(be->blendColour, 0xFF0000);
    EXPECT_NEAR(be->blendAlpha, 128.0f / 255.0f, 1e-6);
    EXPECT_TRUE(be->htiled);
    EXPECT_EQ(be->image_speed, 0.5f);

    // Destroying the live room frees its layers; the template keeps its own.
    rooms.clear();
    delete live;
    g_RunRoom = nullptr;
    EXPECT_EQ(tl->elements.count, 2);
    EXPECT_EQ(LayerManager::GetLayerFromID(t, 6), tl);
}

TEST_F(RoomLayerTest, ViewsMakeCamerasThatLiveRoomsClone)
{
    Load(Game());
    CRoom* t = Room_GetByIndex(0);
    CCamera* c = CameraManager::GetCamera(t->views[0]->cameraId);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->viewX, 16.0f);
    EXPECT_EQ(c->viewWidth, 320.0f);
    EXPECT_EQ(c->viewHeight, 200.0f);
    EXPECT_EQ(c->followObject, 0);
    EXPECT_EQ(c->angle, 0.0f);
    int32_t before = CameraManager::Count();
    CRoom* live = new CRoom();
    CRoom::Assign(live, t, true, false);
    CCamera* clone = CameraManager::GetCamera(live->views[0]->cameraId);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, c);
    EXPECT_EQ(clone->viewWidth, 320.0f);
    EXPECT_EQ(CameraManager::Count(), before + 8);  // every view of a record has a camera
    delete live;
    EXPECT_EQ(CameraManager::Count(), before);
    EXPECT_EQ(CameraManager::GetCamera(t->views[0]->cameraId), c);
}

TEST_F(RoomLayerTest, PhysicsWorldFollowsTheRoom)
{
    Load(Game());
    Physics_InstallModule();
    g_InstanceServices.spriteExists = [](int32_t sprite) { return sprite == 0; };
    int32_t worlds = Physics_WorldCount();
    CRoom* t = Room_GetByIndex(1);
    ASSERT_NE(t->physicsWorld, nullptr);
    EXPECT_EQ(Room_GetByIndex(0)->physicsWorld, nullptr);
    EXPECT_EQ(t->physicsWorld->scale, 0.25f);
    EXPECT_EQ(t->physicsWorld->GravityX(), 1.0f);  // truncated to whole numbers
    EXPECT_EQ(t->physicsWorld->GravityY(), 9.0f);

    CRoom* live = EnterRoom();
    CRoom::Assign(live, t, true, true);
    ASSERT_NE(live->physicsWorld, nullptr);
    EXPECT_NE(live->physicsWorld, t->physicsWorld);
    EXPECT_EQ(live->physicsWorld->GravityY(), 9.0f);
    EXPECT_EQ(Physics_WorldCount(), worlds + 1);
    CInstance* i = Instance_FindById(100009);
    ASSERT_NE(i, nullptr);
    ASSERT_NE(i->physics, nullptr);
    EXPECT_EQ(i->physics->world, live->physicsWorld);
    // A 10 x 10 pixel box at 0.25 metres per pixel and density 2.
    EXPECT_NEAR(i->physics->GetDensity(0), 2.0f, 1e-6);
    BuiltinPhysicsBody b;
    ASSERT_TRUE(Variable_BuiltIn_Hooks().readBody(i->physics, &b));
    EXPECT_NEAR(b.mass, 2.5f * 2.5f * 2.0f, 1e-4);
    // A body made at run time goes in the same world and leaves it when its instance is freed of it.
    CInstance* j = CRoom::CreateInstance(live, 0, 0, 1);
    ASSERT_NE(j->physics, nullptr);
    EXPECT_EQ(live->physicsWorld->world->GetBodyCount(), 2);
    j->RecreatePhysicsBody(live);
    EXPECT_EQ(live->physicsWorld->world->GetBodyCount(), 2);

    rooms.clear();
    delete live;
    g_RunRoom = nullptr;
    EXPECT_EQ(Physics_WorldCount(), worlds);
    EXPECT_EQ(i->physics, nullptr);  // the world took its bodies with it
}

// Loading a game, entering its rooms (the physics room too) and leaving them, then unloading and
// loading again, several times over: nothing may leak or be used after it was freed.
TEST_F(RoomLayerTest, RoomsLoadUnloadAndReload)
{
    g_InstanceServices.spriteExists = [](int32_t sprite) { return sprite == 0; };
    for (int round = 0; round < 3; ++round) {
        Load(Game());
        int32_t cameras = CameraManager::Count();
        for (int32_t index : {0, 1, 0}) {
            CRoom* live = new CRoom();
            g_RunRoom = live;
            CRoom::Assign(live, Room_GetByIndex(index), false, true);
            for (CInstance* i = live->active.head; i; i = i->next) i->instFlags |= kInstCreated;
            CRoom::CreateInstanceAtDepth(live, 1, 2, 3, 0)->instFlags |= kInstCreated;
            delete live;
            g_RunRoom = nullptr;
            DeleteAllInstances();
        }
        EXPECT_EQ(CameraManager::Count(), cameras) << round;
        // What the fixture's tear-down does between games.
        Event_FreeCodes();
        Code_FreeTable();
        CompiledCodeLink_Register(nullptr);
        CompiledCodeLink_Free();
        Room_Free();
        Object_FreeAll();
        Game_Unload();
        EXPECT_EQ(Room_GetCount(), 0);
        EXPECT_EQ(Physics_WorldCount(), 0);
    }
}

// Deactivated instances' elements close their room layer; reactivated ones lead it again.
TEST_F(RoomLayerTest, ActivationMovesInstanceElements)
{
    Load(Game());
    CRoom* live = EnterRoom();
    CRoom::Assign(live, Room_GetByIndex(0), true, true);
    CLayer* l = LayerManager::GetLayerFromID(live, 6);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(InstanceIds(l), (std::vector<int32_t>{100001, 100004}));
    CInstance* first = Instance_FindById(100001);
    first->instFlags |= kInstDeactivated;
    LayerManager::ReplaceDeactivated(live, first);
    EXPECT_EQ(InstanceIds(l), (std::vector<int32_t>{100004, 100001}));
    first->instFlags &= ~kInstDeactivated;
    LayerManager::ReplaceDeactivated(live, first);
    EXPECT_EQ(InstanceIds(l), (std::vector<int32_t>{100001, 100004}));
}
