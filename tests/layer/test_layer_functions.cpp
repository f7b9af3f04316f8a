// The general layer built-ins called as scripts call them: the table's rows, creating and naming
// layers, lists of layers and elements, depth changes, the target room, the forced depth, instances
// on layers, and the exact error and console texts.
#include <sstream>
#include <utility>
#include <vector>

#include "runner/gc/GC.h"
#include "runner/layer/Camera.h"
#include "runner/room/RoomTable.h"
#include "runner/variable/Variable_Instance.h"
#include "runner/function/Function_Room.h"
#include "runner/gc/VariableNames.h"
#include "runner/function/ValueBuilders.h"
#include "runner/run/Run.h"
#include "runner/run/RunDraw.h"
#include "runner/gc/ScriptObject.h"
#include "runner/flex/FlexPanel.h"
#include "runner/function/BuiltinTables.h"
#include "runner/ui/UILayer.h"
#include "tests/layer/LayerFixture.h"

using namespace layertest;

namespace {

class LayerFunctionTest : public LayerTest {
protected:
    kztools::CGame Game()
    {
        kztools::CGame g;
        g.header.lastInstanceId = 100010;
        g.objects.push_back(Obj("obj_base"));
        kztools::SObject child = Obj("obj_child");
        child.parent = 0;
        g.objects.push_back(child);
        g.objects.push_back(Obj("obj_other"));
        kztools::SRoom r;
        r.name = "rm_first";
        kztools::SRoom never;
        never.name = "rm_never";
        g.rooms = {r, never};
        g.header.roomOrder = {0, 1};
        return g;
    }
    // The fixture's game with these UI layers, its first room entered and their room layers made;
    // the UI layers go again when the test ends.
    void EnterWithUILayers(std::vector<kztools::SUILayer> layers)
    {
        kztools::CGame g = Game();
        g.header.formatVersion = 17;
        g.uiLayers = std::move(layers);
        Load(g);
        EnterRoom();
        UILayer_CreateRoomLayers();
        uiLayersMade = true;
    }
    void TearDown() override
    {
        if (uiLayersMade) {
            UILayer_Clear();
            UILayer_RestartRoomLayers();
            // The next test names its variables afresh: the node keys are looked up again.
            FlexPanel_ResetAll();
        }
        LayerTest::TearDown();
    }
    bool uiLayersMade = false;

    CInstance* OnLayer(CRoom* room, CLayer* layer, int32_t object)
    {
        CInstance* i = CRoom::CreateInstanceOnLayer(room, 0, 0, layer->id, object);
        i->instFlags |= kInstCreated;
        return i;
    }
    static std::vector<int32_t> RefsOf(const RValue& array)
    {
        std::vector<int32_t> out;
        if (RValue_Kind(&array) != VALUE_ARRAY) return out;
        for (int32_t i = 0; i < array.arr->length; ++i) {
            const RValue& e = array.arr->items[i];
            out.push_back(RValue_Kind(&e) == VALUE_REF ? RefIndex(e) : (int32_t)e.val);
        }
        return out;
    }
};

TEST_F(LayerFunctionTest, TheTableLaysDownEveryRowInPlace)
{
    EXPECT_EQ(g_BuiltinFunctionCount, 226);
    EXPECT_STREQ(g_BuiltinFunctions[0].name, "layer_get_id");
    EXPECT_STREQ(g_BuiltinFunctions[225].name, "layer_tile_get_region");
    int32_t index = -1;
    ASSERT_TRUE(Code_Function_Find("layer_background_create", &index));
    EXPECT_EQ(index, 44);
}

// layer_create: a name containing "gui_layer" makes a view-space layer, "gui_gui_layer" a GUI layer
// (both keep their place among the room layers); without a name the layer is "_layer_" and its id
// in hexadecimal.
// room_get_info names a layer's scripts by their function numbers: a script reference already
// holds one (100000 and up), a number is taken as it is.
TEST_F(LayerFunctionTest, RoomInfoGivesTheFunctionNumberOfALayersScripts)
{
    EnterRoom();
    const int32_t index = Room_Add();
    RValue room;
    room.kind = VALUE_REF;
    room.flags = 0;
    room.v64 = int64_t((uint64_t(kRefTagRoom) << 32) | uint32_t(index));
    CallBuiltin("layer_set_target_room", {room});
    RValue layer = CallBuiltin("layer_create", {Real(0), Str("scripted")});
    RValue script;
    script.kind = VALUE_REF;
    script.flags = 0;
    script.v64 = int64_t((uint64_t(kRefTagScript) << 32) | 100003u);
    CallBuiltin("layer_script_begin", {layer, script});
    CallBuiltin("layer_script_end", {layer, Real(2)});
    CallBuiltin("layer_reset_target_room", {});
    RValue info;
    F_room_get_info(info, nullptr, nullptr, 1, &room);
    ASSERT_EQ(RValue_Kind(&info), uint32_t(VALUE_OBJECT));
    auto member = [](RValue& of, const char* name) { return of.obj->FindMapVar(Variable_GetOrAddSlot(name)); };
    RValue* layers = member(info, "layers");
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(Array_GetValueLength(layers), 1);
    RValue* entry = RValue_ArrayElement(layers, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(member(*entry, "beginScript")->val, 100003.0);
    EXPECT_EQ(member(*entry, "endScript")->val, 2.0);
    RValue_Free(&info);
}

TEST_F(LayerFunctionTest, CreatedLayersAreNamedAndKindedByName)
{
    CRoom* r = EnterRoom();
    CLayer* existing = Layer(r, 100, "existing");
    RValue hud = CallBuiltin("layer_create", {Real(100), Str("hud_gui_layer")});
    ASSERT_EQ(RefTag(hud), 0x8000006);
    CLayer* h = LayerManager::GetLayerFromID(r, RefIndex(hud));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->kind, kLayerKindView);
    EXPECT_EQ(LayerIds(r), (std::vector<int32_t>{existing->id, h->id}));  // behind the equal depth
    CLayer* g = LayerManager::GetLayerFromID(r, RefIndex(CallBuiltin("layer_create", {Real(0), Str("my_gui_gui_layer")})));
    EXPECT_EQ(g->kind, kLayerKindGui);
    EXPECT_EQ(CallBuiltin("layer_get_type", {LayerRef(g->id)}).val, 4.0);

    // In a fresh process the next id is known: 26 is "_layer_1a".
    Layer_RaiseDataLayerId(25);
    RValue named = CallBuiltin("layer_create", {Real(5)});
    if (RefIndex(named) == 26) {
        EXPECT_STREQ(LayerManager::GetLayerFromID(r, 26)->name, "_layer_1a");
    }
    Layer_RaiseDataLayerId(0x7FFF0019);
    RValue big = CallBuiltin("layer_create", {Real(5)});
    if (RefIndex(big) == 0x7FFF001A) {
        EXPECT_STREQ(LayerManager::GetLayerFromID(r, RefIndex(big))->name, "_layer_7fff001a");
    }
    std::ostringstream hex;
    hex << "_layer_" << std::hex << RefIndex(big);
    EXPECT_EQ(std::string(LayerManager::GetLayerFromID(r, RefIndex(big))->name), hex.str());

    CallBuiltin("layer_create", {});
    EXPECT_TRUE(insttest::Log::Has("layer_create() - must have at least 1 argument"));
}

TEST_F(LayerFunctionTest, LayersAreFoundByNameIdAndDepth)
{
    CRoom* r = EnterRoom();
    CLayer* a = Layer(r, 10, "Alpha");
    CLayer* b = Layer(r, 10, "beta");
    CLayer* dyn = LayerManager::AddDynamicLayer(r, 10);
    EXPECT_EQ(RefIndex(CallBuiltin("layer_get_id", {Str("ALPHA")})), a->id);
    EXPECT_EQ(RefIndex(CallBuiltin("layer_get_id", {Str("nothing")})), -1);
    // A number is taken as text, so the layer with that id is not found through it.
    CLayer* numbered = Layer(r, 0, "9999999");
    EXPECT_EQ(RefIndex(CallBuiltin("layer_get_id", {Real(a->id)})), -1);
    EXPECT_EQ(RefIndex(CallBuiltin("layer_get_id", {Real(9999999)})), numbered->id);
    EXPECT_EQ(RefsOf(CallBuiltin("layer_get_id_at_depth", {Real(10)})), (std::vector<int32_t>{a->id, b->id}));
    RValue none = CallBuiltin("layer_get_id_at_depth", {Real(77)});
    ASSERT_EQ(RValue_Kind(&none), (uint32_t)VALUE_ARRAY);
    EXPECT_EQ(none.arr->length, 1);
    EXPECT_EQ(RefTag(none.arr->items[0]), 0x8000006);
    EXPECT_EQ(RefIndex(none.arr->items[0]), -1);
    EXPECT_EQ(RefsOf(CallBuiltin("layer_get_all", {})), (std::vector<int32_t>{numbered->id, a->id, b->id}));
    (void)dyn;
    EXPECT_EQ(CallBuiltin("layer_exists", {Str("beta")}).val, 1.0);
    EXPECT_EQ(CallBuiltin("layer_exists", {LayerRef(999999)}).val, 0.0);
    RValue name = CallBuiltin("layer_get_name", {LayerRef(b->id)});
    EXPECT_STREQ(RValue_StringOrNull(&name), "beta");
    CallBuiltin("layer_get_name", {LayerRef(999999)});
    EXPECT_TRUE(console.Has("layer_get_name() - can't find specified layer\n"));
    CallBuiltin("layer_destroy", {Str("missing")});
    EXPECT_TRUE(console.Has("layer_destroy() - layer not found in current room\n"));
    CallBuiltin("layer_destroy", {Str("beta")});
    EXPECT_EQ(LayerManager::GetLayerFromName(r, "beta"), nullptr);
}

// The script hosts the runtime makes for itself (the layer scripts' instance, the cameras' one) are
// permanent roots a script's stores can put in a remembered set; freed when the room ends, they must
// leave those sets, or the next collection reads the freed instance (ASan: use-after-poison).
TEST_F(LayerFunctionTest, FreedScriptHostsLeaveTheRememberedSets)
{
    CRoom* r = EnterRoom();
    CLayer* l = Layer(r, 10, "L");
    CallBuiltin("layer_script_begin", {LayerRef(l->id), Real(2)});
    CameraManager::InitForRoom();
    std::vector<KZObjectBase*> hosts = {LayerManager::GetScriptInstance()};
    if (CameraManager::GetScriptInstance()) hosts.push_back(CameraManager::GetScriptInstance());
    ASSERT_NE(hosts[0], nullptr);
    for (KZObjectBase* h : hosts) {
        g_GC.generations[0].AddRemembered(h);
        ASSERT_TRUE(g_GC.generations[0].rememberedSet->Contains(h));
    }
    LayerManager::ReleaseScriptInstance();
    CameraManager::CleanUpRoomCameras();
    for (KZObjectBase* h : hosts)
        for (const GCGeneration& g : g_GC.generations) EXPECT_FALSE(g.rememberedSet->Contains(h));
    GC_Collect(3);
}

// Setters and getters of a layer, and the wrong-count texts.
TEST_F(LayerFunctionTest, PropertiesAndCountErrors)
{
    CRoom* r = EnterRoom();
    CLayer* l = Layer(r, 10, "L");
    RValue ref = LayerRef(l->id);
    CallBuiltin("layer_x", {ref, Real(12.5)});
    CallBuiltin("layer_vspeed", {ref, Real(-2)});
    CallBuiltin("layer_shader", {ref, Real(3)});
    CallBuiltin("layer_set_visible", {ref, Real(0)});
    EXPECT_EQ(CallBuiltin("layer_get_x", {ref}).val, 12.5);
    EXPECT_EQ(CallBuiltin("layer_get_vspeed", {ref}).val, -2.0);
    EXPECT_EQ(CallBuiltin("layer_get_visible", {ref}).val, 0.0);
    RValue shader = CallBuiltin("layer_get_shader", {ref});
    EXPECT_EQ(RefTag(shader), 0x1000008);
    EXPECT_EQ(RefIndex(shader), 3);
    CallBuiltin("layer_script_begin", {ref, Real(2)});
    EXPECT_EQ(CallBuiltin("layer_get_script_begin", {ref}).val, 2.0);
    EXPECT_NE(LayerManager::GetScriptInstance(), nullptr);
    RValue noScript = CallBuiltin("layer_get_script_end", {LayerRef(999999)});
    EXPECT_EQ(RefTag(noScript), 0x1000005);
    EXPECT_EQ(RefIndex(noScript), -1);
    RValue node = CallBuiltin("layer_get_flexpanel_node", {Str("L")});
    EXPECT_EQ(RValue_Kind(&node), (uint32_t)VALUE_UNDEFINED);
    struct Case {
        const char* name;
        size_t args;
        const char* text;
    } cases[] = {
        {"layer_x", 1, "layer_x() - wrong number of arguments"},
        {"layer_depth", 1, "layer_depth() - wrong number of parameters"},
        {"layer_get_id", 2, "layer_get_id() - takes a single argument"},
        {"layer_get_all", 1, "layer_get_all() - doesn't take any arguments"},
        {"layer_get_all_elements", 0, "layer_get_all_elements() - takes one argument"},
        {"layer_element_move", 1, "layer_element_move() - takes two parameters"},
        {"layer_force_draw_depth", 1, "layer_force_draw_depth() - takes two parameters"},
        {"layer_get_name", 0, "layer_get_name() - takes a layer name or ID"},
    };
    for (const Case& c : cases) {
        insttest::Log::Errors().clear();
        CallBuiltin(c.name, std::vector<RValue>(c.args, ref));
        EXPECT_TRUE(insttest::Log::Has(c.text)) << c.name;
    }
}

// The room layer of a GUI-space UI layer takes its offsets from the UI layer; the ordinary room
// layer a UI layer of another type is given keeps its own, as every ordinary layer does.
TEST_F(LayerFunctionTest, OnlyViewAndGuiLayersTakeTheirOffsetsFromTheirUILayer)
{
    kztools::SUILayer gui;
    gui.name = "Hud";
    kztools::SUILayer plain;
    plain.name = "Plain";
    plain.type = 3;
    EnterWithUILayers({gui, plain});
    struct Case {
        const char* name;
        int32_t kind;
        bool offsetOfTheUILayer;
    } cases[] = {{"Hud", kLayerKindGui, true}, {"Plain", kLayerKindRoom, false}};
    for (const Case& c : cases) {
        vx::uilayer::UILayer* ui = UILayer_FindByName(c.name);
        ASSERT_NE(ui, nullptr) << c.name;
        CLayer* room = ui->roomLayer;
        ASSERT_NE(room, nullptr) << c.name;
        EXPECT_EQ(room->kind, c.kind) << c.name;
        CallBuiltin("layer_x", {Str(c.name), Real(30)});
        CallBuiltin("layer_y", {Str(c.name), Real(-7)});
        EXPECT_EQ(ui->GetOffsetX(), c.offsetOfTheUILayer ? 30.0f : 0.0f) << c.name;
        EXPECT_EQ(ui->GetOffsetY(), c.offsetOfTheUILayer ? -7.0f : 0.0f) << c.name;
        EXPECT_EQ(room->xoffset, c.offsetOfTheUILayer ? 0.0f : 30.0f) << c.name;
        EXPECT_EQ(room->yoffset, c.offsetOfTheUILayer ? 0.0f : -7.0f) << c.name;
        EXPECT_EQ(CallBuiltin("layer_get_x", {Str(c.name)}).val, 30.0) << c.name;
        EXPECT_EQ(CallBuiltin("layer_get_y", {Str(c.name)}).val, -7.0) << c.name;
    }
}

// A GUI layer shown again is laid out at once: an offset set while it was hidden moves its panels
// before the next drawing.
TEST_F(LayerFunctionTest, AGuiLayerShownAgainIsLaidOutAtOnce)
{
    kztools::SUILayer gui;
    gui.name = "Hud";
    kztools::SUINode panel;
    panel.sizes[0] = {40, 1};
    panel.sizes[1] = {20, 1};
    gui.children = {panel};
    kztools::SUILayer hidden = gui;  // authored hidden: never laid out before it is shown
    hidden.name = "Later";
    hidden.visible = false;
    EnterWithUILayers({gui, hidden});
    vx::uilayer::UILayer* later = UILayer_FindByName("Later");
    ASSERT_NE(later, nullptr);
    auto* laterChild = static_cast<vx::uilayer::UILayerContainer*>(FlexPanel_GetUIObject(FlexPanel_GetChild(later->node, 0)));
    ASSERT_NE(laterChild, nullptr);
    CallBuiltin("layer_set_visible", {Str("Later"), Real(1)});
    EXPECT_EQ(laterChild->rect.x1 - laterChild->rect.x0 + 1, 40.0f);
    EXPECT_EQ(laterChild->rect.y1 - laterChild->rect.y0 + 1, 20.0f);
    vx::uilayer::UILayer* ui = UILayer_FindByName("Hud");
    ASSERT_NE(ui, nullptr);
    UILayer_UpdateLayouts(vx::uilayer::Rect{0, 0, 400, 300}, kLayerKindGui);
    auto* child = static_cast<vx::uilayer::UILayerContainer*>(FlexPanel_GetUIObject(FlexPanel_GetChild(ui->node, 0)));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->rect.x0, 0.0f);
    CallBuiltin("layer_set_visible", {Str("Hud"), Real(0)});
    CallBuiltin("layer_x", {Str("Hud"), Real(25)});
    EXPECT_EQ(child->rect.x0, 0.0f);  // hidden: no layout
    CallBuiltin("layer_set_visible", {Str("Hud"), Real(1)});
    int32_t g[4];
    GUI_GetViewRect(g);  // shown again: laid out in the GUI's view rectangle
    EXPECT_EQ(child->rect.x0, float(g[0]) + 25.0f);
    EXPECT_EQ(child->rect.x1, float(g[0]) + 64.0f);
}

// GUI-space and view-space UI layers are laid out when their room layers are made, before any
// drawing, and a panel a script inserts is laid out in its layer's own rectangle.
TEST_F(LayerFunctionTest, UILayersAreLaidOutWhenTheyAreMade)
{
    kztools::SUINode half;
    half.sizes[0] = {50, 2};
    half.sizes[1] = {10, 1};
    kztools::SUILayer gui;
    gui.name = "Hud";
    gui.children = {half};
    kztools::SUILayer view = gui;
    view.name = "World";
    view.type = 2;
    EnterWithUILayers({gui, view});
    FlexPanel_RegisterFunctions();
    auto childRect = [](const char* layer, int32_t i) {
        vx::uilayer::UILayer* ui = UILayer_FindByName(layer);
        auto* c = ui ? static_cast<vx::uilayer::UILayerContainer*>(FlexPanel_GetUIObject(FlexPanel_GetChild(ui->node, i)))
                     : nullptr;
        return c ? c->rect : vx::uilayer::Rect{};
    };
    int32_t g[4];
    GUI_GetViewRect(g);
    const vx::uilayer::Rect hud = childRect("Hud", 0);
    EXPECT_FLOAT_EQ(hud.x0, float(g[0]));
    EXPECT_FLOAT_EQ(hud.x1 - hud.x0 + 1, float(g[2] - g[0]) / 2);
    EXPECT_FLOAT_EQ(hud.y1 - hud.y0 + 1, 10.0f);
    const vx::uilayer::Rect world = childRect("World", 0);
    EXPECT_FLOAT_EQ(world.x1 - world.x0 + 1, float(g_RunRoom->width) / 2);  // the room's width without views

    // Inserted under the view-space root: laid out at once in the view-space rectangle.
    RValue node = CallBuiltin("flexpanel_create_node", {Str(R"({"width":"25%","height":4,"layerElements":[]})")});
    RValue root;
    root.kind = VALUE_REF;
    root.v64 = int64_t((uint64_t(kRefTagFlexPanel) << 32) | uint32_t(FlexPanel_GetNodeId(UILayer_FindByName("World")->node)));
    CallBuiltin("flexpanel_node_insert_child", {root, node, Real(1)});
    EXPECT_FLOAT_EQ(childRect("World", 1).x1 - childRect("World", 1).x0 + 1, float(g_RunRoom->width) / 4);
    RValue pos = CallBuiltin("flexpanel_node_layout_get_position", {node});
    ASSERT_EQ(RValue_Kind(&pos), VALUE_OBJECT);
    EXPECT_DOUBLE_EQ(KZObjectBase_FindVarByName(pos.obj, "width")->val, g_RunRoom->width / 4.0);
}

// The view-space rectangle: the room's size without views, else the first visible view's port, the
// surface it draws to, or its camera's view size.
TEST_F(LayerFunctionTest, TheViewSpaceRectangle)
{
    CRoom* room = EnterRoom();
    room->width = 800;
    room->height = 600;
    auto size = [] {
        const vx::uilayer::Rect r = UILayer_GetViewRect();
        return std::vector<float>{r.x0, r.y0, r.x1, r.y1};
    };
    EXPECT_EQ(size(), (std::vector<float>{0, 0, 800, 600}));
    room->enableViews = true;
    EXPECT_EQ(size(), (std::vector<float>{0, 0, 800, 600}));  // no view visible
    room->views[2]->visible = true;
    room->views[2]->portW = 200;
    room->views[2]->portH = 100;
    room->views[3]->visible = true;
    room->views[3]->portW = 50;
    EXPECT_EQ(size(), (std::vector<float>{0, 0, 200, 100}));
    CCamera* camera = CameraManager::AddCamera();
    ASSERT_NE(camera, nullptr);
    camera->viewWidth = 320;
    camera->viewHeight = 180;
    room->views[2]->cameraId = camera->id;
    EXPECT_EQ(size(), (std::vector<float>{0, 0, 320, 180}));
    room->views[2]->cameraId = -1;
    CameraManager::DestroyCamera(camera->id);
}

TEST_F(LayerFunctionTest, ForcedDepthIsClampedAndStoredEvenWhenOff)
{
    CallBuiltin("layer_force_draw_depth", {Real(0), Real(50)});
    EXPECT_EQ(CallBuiltin("layer_get_forced_depth", {}).val, 50.0);
    EXPECT_EQ(CallBuiltin("layer_is_draw_depth_forced", {}).val, 0.0);
    CallBuiltin("layer_force_draw_depth", {Real(1), Real(20000)});
    EXPECT_EQ(CallBuiltin("layer_get_forced_depth", {}).val, 16000.0);
    EXPECT_EQ(CallBuiltin("layer_is_draw_depth_forced", {}).val, 1.0);
    RValue undefinedResult = CallBuiltin("layer_reset_target_room", {});
    EXPECT_EQ(RValue_Kind(&undefinedResult), (uint32_t)VALUE_UNDEFINED);
}

// layer_depth moves the layer and queues its instances; to its own depth it changes nothing.
TEST_F(LayerFunctionTest, LayerDepthQueuesItsInstances)
{
    Load(Game());
    CRoom* r = EnterRoom();
    CLayer* l = Layer(r, 10, "L");
    CLayer* front = Layer(r, 20, "front");
    CInstance* i = OnLayer(r, l, 0);
    ActiveLists_ClearDepthChanges();
    CallBuiltin("layer_depth", {LayerRef(l->id), Real(10)});
    EXPECT_EQ(ActiveLists_DepthChange().count, 0);
    CallBuiltin("layer_depth", {LayerRef(l->id), Real(30)});
    EXPECT_EQ(LayerIds(r), (std::vector<int32_t>{front->id, l->id}));
    EXPECT_EQ(i->depth, 30.0f);
    EXPECT_TRUE(ActiveLists_DepthChange().Contains(i));
    UpdateActiveLists();
    EXPECT_EQ(i->layer, l->id);  // it has its layer's depth: it stays
    CallBuiltin("layer_depth", {Str("nothing"), Real(1)});
    EXPECT_TRUE(console.Has("layer_depth() - can't find specified layer\n"));
}

TEST_F(LayerFunctionTest, ElementsAreListedMovedAndTyped)
{
    Load(Game());
    CRoom* r = EnterRoom();
    CLayer* l = Layer(r, 10, "L");
    CLayer* other = Layer(r, 20, "other");
    CInstance* doomed = OnLayer(r, l, 0);
    CInstance* kept = OnLayer(r, l, 0);
    int32_t sprite = AddSprite(r, l);
    int32_t keptElement = r->layers.instanceMap.Find(kept->id)[0]->id;
    doomed->instFlags |= kInstDestroyPending;  // marked for a deferred destruction
    EXPECT_EQ(l->elements.count, 3);
    EXPECT_EQ(RefsOf(CallBuiltin("layer_get_all_elements", {LayerRef(l->id)})), (std::vector<int32_t>{keptElement, sprite}));
    doomed->instFlags &= ~kInstDestroyPending;
    EXPECT_EQ(CallBuiltin("layer_get_element_type", {Real(sprite)}).val, 4.0);
    EXPECT_EQ(CallBuiltin("layer_get_element_layer", {Real(sprite)}).val, (double)l->id);
    RValue inst = CallBuiltin("layer_instance_get_instance", {Real(keptElement)});
    EXPECT_EQ(RefTag(inst), 0x4000001);
    EXPECT_EQ(RefIndex(inst), kept->id);
    EXPECT_EQ(RefIndex(CallBuiltin("layer_instance_get_instance", {Real(sprite)})), -4);
    CallBuiltin("layer_get_element_type", {Real(123456789)});
    EXPECT_TRUE(console.Has("layer_get_element_type() - can't find specified element\n"));

    // Moving to its own layer does nothing; to another layer the instance follows.
    std::vector<int32_t> before = ElementIds(l);
    CallBuiltin("layer_element_move", {Real(keptElement), LayerRef(l->id)});
    EXPECT_EQ(ElementIds(l), before);
    CallBuiltin("layer_element_move", {Real(keptElement), Str("other")});
    EXPECT_EQ(kept->layer, other->id);
    EXPECT_EQ(ElementIds(other), (std::vector<int32_t>{keptElement}));
    CallBuiltin("layer_element_move", {Real(sprite), Str("nowhere")});
    EXPECT_TRUE(console.Has("layer_element_move() - can't find target layer\n"));
}

// An id above 99999 is an instance; a smaller value an object, matched with its children.
TEST_F(LayerFunctionTest, HasInstanceTakesInstancesAndObjects)
{
    Load(Game());
    CRoom* r = EnterRoom();
    CLayer* l = Layer(r, 10, "L");
    CInstance* child = OnLayer(r, l, 1);
    EXPECT_EQ(CallBuiltin("layer_has_instance", {LayerRef(l->id), Real(0)}).val, 1.0);  // the parent object
    EXPECT_EQ(CallBuiltin("layer_has_instance", {LayerRef(l->id), Real(2)}).val, 0.0);
    EXPECT_EQ(CallBuiltin("layer_has_instance", {LayerRef(l->id), Real(child->id)}).val, 1.0);
    RValue missing = CallBuiltin("layer_has_instance", {LayerRef(l->id), Real(100001 + 500)});
    EXPECT_EQ(RValue_Kind(&missing), (uint32_t)VALUE_BOOL);
    EXPECT_EQ(missing.val, 0.0);
    EXPECT_TRUE(console.Has("layer_has_instance() - could not find specified instance\n"));

    // layer_add_instance moves an instance of the current room.
    CLayer* other = Layer(r, 30, "other");
    CallBuiltin("layer_add_instance", {Str("other"), Real(child->id)});
    EXPECT_EQ(child->layer, other->id);
    EXPECT_EQ(child->depth, 30.0f);
    CallBuiltin("layer_add_instance", {Str("other"), Real(123456)});
    EXPECT_TRUE(insttest::Log::Has("layer_add_instance() - could not find specified instance"));
}

// Deactivation walks from the head and stops at the first instance already deactivated.
TEST_F(LayerFunctionTest, DeactivatingALayerStopsAtTheFirstDeactivatedInstance)
{
    Load(Game());
    CRoom* r = EnterRoom();
    CLayer* l = Layer(r, 10, "L");
    CInstance* a = OnLayer(r, l, 0);
    CInstance* b = OnLayer(r, l, 0);
    // b leads the layer: deactivated there, it stops the walk before a.
    b->SetDeactivated(true);
    CallBuiltin("instance_deactivate_layer", {LayerRef(l->id)});
    EXPECT_FALSE(a->instFlags & kInstDeactivated);
    b->SetDeactivated(false);
    CallBuiltin("instance_deactivate_layer", {LayerRef(l->id)});
    EXPECT_TRUE(a->instFlags & kInstDeactivated);
    EXPECT_TRUE(b->instFlags & kInstDeactivated);
    EXPECT_TRUE(ActiveLists_Activation().Contains(a));
    UpdateActiveLists();
    CallBuiltin("instance_activate_layer", {LayerRef(l->id)});
    EXPECT_FALSE(a->instFlags & kInstDeactivated);
    EXPECT_FALSE(b->instFlags & kInstDeactivated);
}

// A layer made through the target room in a room never entered is in that room when it is entered.
TEST_F(LayerFunctionTest, ALayerMadeInATargetRoomShowsOnEntry)
{
    Load(Game());
    CRoom* r = EnterRoom();
    CallBuiltin("layer_set_target_room", {Real(1)});
    EXPECT_EQ(CallBuiltin("layer_get_target_room", {}).val, 1.0);
    EXPECT_EQ(LayerManager::GetTargetRoom(), Room_GetByIndex(1));
    RValue made = CallBuiltin("layer_create", {Real(40), Str("added")});
    EXPECT_EQ(LayerManager::GetLayerFromID(r, RefIndex(made)), nullptr);
    CallBuiltin("layer_reset_target_room", {});
    EXPECT_EQ(LayerManager::GetTargetRoom(), r);
    CRoom* entered = NewRoom();
    CRoom::Assign(entered, Room_GetByIndex(1), true, true);
    CLayer* there = LayerManager::GetLayerFromName(entered, "added");
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->id, RefIndex(made));
    EXPECT_EQ(there->depth, 40);
}

// In a room that is not running only the instance id is recorded: adding the same id again moves
// its element, and a dynamic layer it leaves empty goes.
TEST_F(LayerFunctionTest, AnInstanceAddedInAnotherRoomKeepsOneElement)
{
    Load(Game());
    EnterRoom();
    CRoom* other = Room_GetByIndex(1);
    ASSERT_NE(other, nullptr);
    CallBuiltin("layer_set_target_room", {Real(1)});
    RValue first = CallBuiltin("layer_create", {Real(10), Str("first")});
    RValue second = CallBuiltin("layer_create", {Real(20), Str("second")});
    CLayer* dynamic = LayerManager::AddLayer(other, 30, "dyn", kLayerKindRoom);
    dynamic->dynamic = true;
    CallBuiltin("layer_add_instance", {Str("dyn"), Real(100500)});
    EXPECT_EQ(dynamic->elements.count, 1);
    CallBuiltin("layer_add_instance", {first, Real(100500)});
    EXPECT_EQ(LayerManager::GetLayerFromName(other, "dyn"), nullptr);  // left empty, gone
    CallBuiltin("layer_add_instance", {second, Real(100500)});
    CallBuiltin("layer_add_instance", {second, Real(100501)});
    EXPECT_EQ(RefsOf(CallBuiltin("layer_get_all_elements", {first})).size(), 0u);
    std::vector<int32_t> ids = RefsOf(CallBuiltin("layer_get_all_elements", {second}));
    ASSERT_EQ(ids.size(), 2u);
    for (int32_t id : ids) {
        EXPECT_EQ(CallBuiltin("layer_get_element_type", {Real(id)}).val, 2.0);
        EXPECT_EQ(CallBuiltin("layer_get_element_layer", {Real(id)}).val, (double)RefIndex(second));
    }
    EXPECT_FALSE(insttest::Log::Has("layer_add_instance() - could not find specified instance"));
    CallBuiltin("layer_reset_target_room", {});
}

// The test's sequence module: asset 3's element, realised, is found by its asset index.
TEST_F(LayerFunctionTest, SequenceInstancesAreFoundByTheirAsset)
{
    CRoom* r = EnterRoom();
    static int32_t created = 0, freed = 0;
    created = freed = 0;
    g_LayerServices.sequenceCreate = [](CLayerSequenceElement*) { return created++; };
    g_LayerServices.sequenceFree = [](int32_t) { ++freed; };
    CLayer* l = Layer(r, 0, "seq");
    CLayerSequenceElement* s = LayerManager::GetNewSequenceElement();
    s->seq_id = 3;
    int32_t id = LayerManager::AddNewElement(r, l, s, true);
    EXPECT_EQ(s->instanceIndex, 0);
    EXPECT_EQ(r->sequenceCount, 1);
    EXPECT_EQ(CallBuiltin("sequence_instance_exists", {Real(3)}).val, 1.0);
    EXPECT_EQ(CallBuiltin("sequence_instance_exists", {Real(0)}).val, 0.0);
    LayerManager::RemoveElement(r, id, false, false);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(r->sequenceCount, 0);
    EXPECT_EQ(CallBuiltin("sequence_instance_exists", {Real(3)}).val, 0.0);
    // Particle systems through the test's particle module.
    g_LayerServices.particleInstantiate = [](int32_t asset, CLayer*, CLayerParticleElement*) {
        return asset == 2 ? 40 : -1;
    };
    CLayerParticleElement* p = LayerManager::GetNewParticleElement();
    p->psAsset = 2;
    LayerManager::AddNewElement(r, l, p, true);
    EXPECT_EQ(p->ps, 40);
    EXPECT_TRUE(p->realised);
}

}  // namespace
