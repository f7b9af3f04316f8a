// The layer manager: layer order, element order, dynamic layers made and moved as instances change
// depth (applied by the settling step), the element cache, the room start pass, parked layers, and
// Destroy events that remove their own layer or a neighbour while a layer is being emptied.
#include <cstdlib>
#include <cstring>

#include "runner/effect/EffectLayers.h"
#include "runner/instance/Command_Instances.h"
#include "runner/layer/Camera.h"
#include "runner/room/RoomTable.h"
#include "runner/run/Run.h"
#include "runner/value/ValueConvert.h"
#include "tests/layer/LayerFixture.h"

using namespace layertest;

namespace {

class LayerManagerTest : public LayerTest {
protected:
    kztools::CGame Game()
    {
        kztools::CGame g;
        g.header.lastInstanceId = 100100;
        kztools::SObject base = Obj("obj_base", {Ev(1, 0, 1)});  // destroy event: unit 1
        g.objects.push_back(base);
        kztools::SObject child = Obj("obj_child");
        child.parent = 0;
        g.objects.push_back(child);
        kztools::SRoom r;
        r.name = "rm_a";
        g.rooms.push_back(r);
        kztools::SRoom p;
        p.name = "rm_kept";
        p.persistent = true;
        g.rooms.push_back(p);
        g.header.roomOrder = {0, 1};
        return g;
    }
    CInstance* Make(CRoom* room, float depth, int32_t object = 0)
    {
        CInstance* i = CRoom::CreateInstanceAtDepth(room, 0, 0, depth, object);
        i->instFlags |= kInstCreated;
        return i;
    }
};

// View-space and GUI layers come before every room layer; a layer of equal depth goes after.
TEST_F(LayerManagerTest, LayersAreOrderedByKindThenDepth)
{
    CRoom* r = EnterRoom();
    CLayer* a = Layer(r, 100, "a");
    CLayer* b = Layer(r, -50, "b");
    CLayer* c = Layer(r, 100, "c");
    CLayer* view = Layer(r, 1000, "hud", kLayerKindView);
    CLayer* gui = Layer(r, 5, "gui", kLayerKindGui);
    EXPECT_EQ(LayerIds(r), (std::vector<int32_t>{gui->id, view->id, b->id, a->id, c->id}));
    EXPECT_EQ(LayerManager::GetLayerFromName(r, "C"), c);
    EXPECT_EQ(LayerManager::GetLayerAtDepth(r, 100, false), a);
    EXPECT_EQ(LayerManager::GetLayerAtDepth(r, 100, true), nullptr);
    // A new depth moves a layer by depths alone: past the view-space and GUI layers, to the front.
    LayerManager::SetLayerDepth(r, c, -60, false);
    EXPECT_EQ(LayerIds(r), (std::vector<int32_t>{c->id, gui->id, view->id, b->id, a->id}));
    // Depth lookups go past the view-space and GUI section.
    EXPECT_EQ(LayerManager::GetLayerAtDepth(r, 100, false), a);
}

// Room layers: active instance elements first (the newest in front), then other elements, then
// deactivated instance elements.
TEST_F(LayerManagerTest, ElementsKeepTheDrawingOrder)
{
    Load(Game());
    CRoom* r = EnterRoom();
    CLayer* l = Layer(r, 10, "l");
    CInstance* i1 = Make(r, 0);
    CInstance* i2 = Make(r, 0);
    for (CInstance* i : {i1, i2}) {
        LayerManager::RemoveInstance(r, i);
        LayerManager::AddInstanceToLayer(r, l, i, 0);
    }
    int32_t s1 = AddSprite(r, l);
    int32_t s2 = AddSprite(r, l);
    int32_t e1 = r->layers.instanceMap.Find(i1->id)[0]->id, e2 = r->layers.instanceMap.Find(i2->id)[0]->id;
    EXPECT_EQ(ElementIds(l), (std::vector<int32_t>{e2, e1, s2, s1}));
    EXPECT_EQ(i1->depth, 10.0f);
    i2->instFlags |= kInstDeactivated;
    LayerManager::ReplaceDeactivated(r, i2);
    EXPECT_EQ(ElementIds(l), (std::vector<int32_t>{e1, s2, s1, e2}));
    int32_t s3 = AddSprite(r, l);
    EXPECT_EQ(ElementIds(l), (std::vector<int32_t>{e1, s3, s2, s1, e2}));
    // A second binding of the same instance is refused with a console line.
    CLayer* other = Layer(r, 20, "other");
    i1->instFlags &= ~kInstOnLayer;
    LayerManager::AddInstanceToLayer(r, other, i1, 0);
    EXPECT_TRUE(console.Has("Attempting to add instance " + std::to_string(i1->id) + " multiple times to a layer\n"));
    i1->instFlags |= kInstOnLayer;
    // A removed element is not found again (the cache forgets it).
    ASSERT_EQ(LayerManager::GetElementFromID(r, s3), r->layers.elementCache);
    LayerManager::RemoveElement(r, s3, false, false);
    EXPECT_EQ(LayerManager::GetElementFromID(r, s3), nullptr);
    // UI layers order by the order key, highest first; equal keys keep their arrival order.
    CLayer* ui = Layer(r, 0, "ui", kLayerKindGui);
    std::vector<int32_t> ids;
    for (int32_t order : {1, 5, 1, 3}) {
        CLayerSpriteElement* s = LayerManager::GetNewSpriteElement();
        s->order = order;
        ids.push_back(LayerManager::AddNewElement(r, ui, s, true));
    }
    EXPECT_EQ(ElementIds(ui), (std::vector<int32_t>{ids[1], ids[3], ids[0], ids[2]}));
}

// 10.7 makes a dynamic layer of depth 10 (a named layer of that depth is not used), 10.2 joins it;
// alone on it, an instance moved to 25 takes the layer along; moved to 40 it is placed again and the
// emptied layer goes. The settling step applies the queued changes.
TEST_F(LayerManagerTest, DynamicLayersFollowDepthChanges)
{
    Load(Game());
    CRoom* r = EnterRoom();
    CLayer* named = Layer(r, 10, "named");
    CInstance* a = Make(r, 10.7f);
    CLayer* dyn = LayerManager::GetLayerFromID(r, a->layer);
    ASSERT_NE(dyn, nullptr);
    EXPECT_TRUE(dyn->dynamic);
    EXPECT_NE(dyn, named);
    EXPECT_EQ(dyn->depth, 10);
    EXPECT_EQ(dyn->name, nullptr);
    EXPECT_EQ(a->depth, 10.0f);
    CInstance* b = Make(r, 10.2f);
    EXPECT_EQ(b->layer, dyn->id);
    EXPECT_EQ(dyn->elements.count, 2);

    // b leaves for 25: not alone on its layer, so it is placed again on a new dynamic layer.
    b->depth = 25;
    ActiveLists_QueueDepthChange(b);
    UpdateActiveLists();
    CLayer* dyn25 = LayerManager::GetLayerFromID(r, b->layer);
    ASSERT_NE(dyn25, nullptr);
    EXPECT_NE(dyn25, dyn);
    EXPECT_EQ(dyn25->depth, 25);
    // Now alone at 25, moved to 30: the layer itself moves (it stays the same layer).
    int32_t id25 = dyn25->id;
    b->depth = 30;
    ActiveLists_QueueDepthChange(b);
    UpdateActiveLists();
    EXPECT_EQ(b->layer, id25);
    EXPECT_EQ(dyn25->depth, 30);
    EXPECT_EQ(ActiveLists_DepthChange().count, 0);
    // Moved to 60 (20 or more away): placed again, the emptied layer destroyed.
    b->depth = 60;
    ActiveLists_QueueDepthChange(b);
    UpdateActiveLists();
    EXPECT_EQ(LayerManager::GetLayerFromID(r, id25), nullptr);
    CLayer* dyn60 = LayerManager::GetLayerFromID(r, b->layer);
    ASSERT_NE(dyn60, nullptr);
    EXPECT_EQ(dyn60->depth, 60);
    EXPECT_EQ(b->depth, 60.0f);
    // Moving a lone instance's layer onto the depth of another dynamic layer merges the two.
    a->depth = 10;  // (dyn holds only a now)
    LayerManager::RemoveInstance(r, b);
    b->layer = -1;
    b->depth = 15;
    LayerManager::AddInstance(r, b);
    int32_t dyn15 = b->layer;
    ASSERT_NE(LayerManager::GetLayerFromID(r, dyn15), dyn);
    b->depth = 10;
    ActiveLists_QueueDepthChange(b);
    UpdateActiveLists();
    EXPECT_EQ(b->layer, dyn->id);
    EXPECT_EQ(dyn->elements.count, 2);
    EXPECT_EQ(LayerManager::GetLayerFromID(r, dyn15), nullptr);
}

// Room start: every element realised, instance elements without an instance removed, and a dynamic
// layer that leaves empty destroyed.
TEST_F(LayerManagerTest, RoomStartDropsElementsOfMissingInstances)
{
    Load(Game());
    CRoom* r = EnterRoom();
    CLayer* named = Layer(r, 5, "named");
    CLayer* dyn = LayerManager::AddDynamicLayer(r, 7);
    int32_t dynId = dyn->id;
    for (CLayer* l : {named, dyn}) {
        auto* e = static_cast<CLayerInstanceElement*>(LayerManager::TakeElement(kLayerElementInstance));
        e->inst_id = 123456;  // no such instance
        e->id = Layer_NextElementId();
        LayerManager::LinkElement(r, l, e, false);
    }
    int32_t sprite = AddSprite(r, named);
    CInstance* present = Make(r, 5);
    LayerManager::RemoveInstance(r, present);
    present->layer = -1;
    present->depth = 3;
    LayerManager::RoomStartLayers(r);
    EXPECT_EQ(ElementIds(named), (std::vector<int32_t>{sprite}));
    EXPECT_EQ(LayerManager::GetLayerFromID(r, dynId), nullptr);
    EXPECT_TRUE(present->instFlags & kInstOnLayer);  // placed at its depth
    EXPECT_EQ(LayerManager::GetLayerFromID(r, present->layer)->depth, 3);
}

// Parked layers: a view-space or GUI layer of a room that is torn down is in the next room with its
// elements; one made in a persistent room stays there.
TEST_F(LayerManagerTest, ViewAndGuiLayersMoveToTheNextRoom)
{
    Load(Game());
    Room_Start(0, true);
    CRoom* a = g_RunRoom;
    ASSERT_NE(a, nullptr);
    CLayer* hud = Layer(a, 0, "hud", kLayerKindGui);
    int32_t sprite = AddSprite(a, hud);
    CInstance* onHud = CRoom::CreateInstanceOnLayer(a, 0, 0, hud->id, 0);
    onHud->instFlags |= kInstCreated;
    int32_t hudId = hud->id;
    Layer(a, 0, "room layer");
    Room_Switch(1);
    CRoom* kept = g_RunRoom;
    ASSERT_EQ(Run_GetCurrentRoomIndex(), 1);
    ASSERT_EQ(Run_GetKeptRoom(1), kept);
    CLayer* moved = LayerManager::GetLayerFromID(kept, hudId);
    ASSERT_EQ(moved, hud);
    EXPECT_EQ(LayerManager::GetLayerFromName(kept, "room layer"), nullptr);
    ASSERT_NE(LayerManager::GetElementFromID(kept, sprite), nullptr);
    EXPECT_EQ(Instance_FindById(onHud->id), onHud);
    EXPECT_EQ(onHud->layer, hudId);
    EXPECT_EQ(LayerManager::GetInstanceLayerID(kept, onHud->id), hudId);
    EXPECT_EQ(LayerManager::ParkedLayerCount(), 0);
    // A GUI layer made in the persistent room stays with it.
    CLayer* keptGui = Layer(kept, 0, "kept gui", kLayerKindGui);
    int32_t keptGuiId = keptGui->id;
    Room_Switch(0);
    EXPECT_EQ(LayerManager::GetLayerFromID(g_RunRoom, keptGuiId), nullptr);
    EXPECT_EQ(LayerManager::GetLayerFromID(Run_GetKeptRoom(1), keptGuiId), keptGui);
    Run_EndGame();
}

// Leaving a room that is not persistent frees the cameras made for its views, but not a camera a
// script made and put on one of them.
TEST_F(LayerManagerTest, AScriptCameraOnAViewOutlivesTheRoom)
{
    Load(Game());
    Room_Start(0, true);
    CRoom* a = g_RunRoom;
    ASSERT_NE(a, nullptr);
    CCamera* mine = CameraManager::AddCamera();
    const int32_t mineId = mine->id;
    const int32_t made = a->views[1]->cameraId;
    ASSERT_NE(CameraManager::GetCamera(made), nullptr);
    const int32_t replaced = a->views[0]->cameraId;
    a->views[0]->cameraId = mineId;  // as view_set_camera sets it
    Room_End(false);
    EXPECT_EQ(CameraManager::GetCamera(mineId), mine);
    EXPECT_EQ(CameraManager::GetCamera(made), nullptr);
    Room_Start(1, false);
    EXPECT_EQ(CameraManager::GetCamera(mineId), mine);
    Run_EndGame();
    // The script's camera, and the one the room made for the view before the script replaced it,
    // are the script's to destroy.
    CameraManager::DestroyCamera(mineId);
    CameraManager::DestroyCamera(replaced);
}

// Destroy events that destroy the layer being destroyed, or a neighbouring element, while a layer
// is emptied: every element goes once and nothing given back is walked on (run under ASan).
TEST_F(LayerManagerTest, DestroyEventsMayRemoveTheirLayerOrANeighbour)
{
    Load(Game());
    CRoom* r = EnterRoom();
    struct Case {
        const char* what;
        bool destroyInstances;  // layer_destroy_instances instead of destroying the layer
    } cases[] = {{"layer", false}, {"neighbour", false}, {"neighbour", true}, {"layer", true}};
    for (const Case& c : cases) {
        CLayer* l = Layer(r, 50, "doomed");
        int32_t layerId = l->id;
        std::vector<CInstance*> insts;
        for (int k = 0; k < 4; ++k) {
            CInstance* i = CRoom::CreateInstanceOnLayer(r, 0, 0, layerId, 0);
            i->instFlags |= kInstCreated;
            insts.push_back(i);
        }
        int32_t sprite = AddSprite(r, l);
        int calls = 0;
        std::string what = c.what;
        insttest::EventCode()[1] = [&](CInstance* self, CInstance*) {
            ++calls;
            if (what == "layer") {
                LayerManager::DestroyLayer(r, layerId);
            } else {
                // Removes the element right after this instance's (or the sprite).
                CLayer* now = LayerManager::GetLayerFromID(r, layerId);
                if (!now) return;
                for (CLayerElementBase* e = now->elements.first; e; e = e->next)
                    if (e->type != kLayerElementInstance || static_cast<CLayerInstanceElement*>(e)->inst_id != self->id) {
                        LayerManager::RemoveElement(r, e->id, false, true);
                        break;
                    }
            }
        };
        if (c.destroyInstances) {
            CallBuiltin("layer_destroy_instances", {LayerRef(layerId)});
            CLayer* after = LayerManager::GetLayerFromID(r, layerId);
            if (what == "neighbour") {
                ASSERT_EQ(after, l);
                for (CLayerElementBase* e = after->elements.first; e; e = e->next)
                    EXPECT_NE(e->type, kLayerElementInstance);
                LayerManager::DestroyLayer(r, layerId);
            }
        } else {
            LayerManager::DestroyLayer(r, layerId);
        }
        EXPECT_EQ(LayerManager::GetLayerFromID(r, layerId), nullptr) << c.what;
        EXPECT_EQ(LayerManager::GetElementFromID(r, sprite), nullptr);
        for (CInstance* i : insts) EXPECT_TRUE(i->instFlags & kInstDestroyed) << c.what;
        EXPECT_EQ(calls, 4) << c.what;
        insttest::EventCode().erase(1);
        CRoom::FlushDestroyed(r, false);
    }
}

}  // namespace

// The effects manager sees every room record, the current room, the layers in layer order with the
// effect the room data gave them, and keeps its effect layers in the room's set.
TEST_F(LayerManagerTest, EffectsManagerSeesTheRoomLayers)
{
    Load(Game());
    CRoom* r = EnterRoom();
    CLayer* plain = Layer(r, 10, "plain");
    CLayer* fx = Layer(r, 5, "fx");
    fx->effectInfo = new LayerEffectInfo();
    fx->effectInfo->type = strdup("filter_tint");
    fx->effectInfo->paramCount = 1;
    fx->effectInfo->params = new LayerEffectParam[1];
    fx->effectInfo->params[0].name = strdup("amount");
    fx->effectInfo->params[0].kind = 1;
    fx->effectInfo->params[0].count = 1;
    float* amount = static_cast<float*>(malloc(sizeof(float)));  // the record frees it with free()
    *amount = 0.5f;
    fx->effectInfo->params[0].values = amount;
    fx->effectInfo->singleLayerOnly = false;
    fx->visible = false;

    IEffectLayers* layers = Layer_EffectLayers();
    std::vector<void*> rooms;
    layers->ForEachRoom([&](void* room) { rooms.push_back(room); });
    ASSERT_EQ(Room_GetCount(), 2);
    EXPECT_NE(Room_GetByIndex(0), nullptr);
    EXPECT_EQ(rooms, (std::vector<void*>{Room_GetByIndex(0), Room_GetByIndex(1)}));
    EXPECT_EQ(layers->CurrentRoom(), g_RunRoom);

    std::vector<std::string> seen;
    layers->ForEachLayer(r, [&](const EffectLayerView& v) {
        seen.push_back(v.name);
        if (v.layer == plain) {
            EXPECT_EQ(v.description, nullptr);
        }
        if (v.layer != fx) return;
        EXPECT_FALSE(v.visible);
        ASSERT_NE(v.description, nullptr);
        EXPECT_STREQ(v.description->effect, "filter_tint");
        ASSERT_EQ(v.description->paramCount, 1);
        EXPECT_STREQ(v.description->params[0].name, "amount");
        EXPECT_EQ(static_cast<const float*>(v.description->params[0].values)[0], 0.5f);
        EXPECT_FALSE(v.description->singleLayer);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"fx", "plain"}));

    RValue seven;
    RValue_InitReal(&seven, 7);
    layers->SetEffect(fx, &seven);
    EXPECT_EQ(RValue_AsReal(layers->GetEffect(fx)), 7);
    fx->effectToBeEnabled = false;
    EXPECT_FALSE(layers->UpdateEffectEnabled(fx));
    EXPECT_FALSE(fx->effectEnabled);

    layers->AddEffectLayer(r, fx);
    layers->AddEffectLayer(r, fx);
    ASSERT_EQ(r->fxCount, 1);
    EXPECT_EQ(r->fxLayers[0], fx->id);
    layers->ClearEffectLayers(r);
    EXPECT_EQ(r->fxCount, 0);
}
