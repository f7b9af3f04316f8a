// UI layers read from writer-built UILR chunks: element order numbers, refused and skipped records,
// lookups, the layout applied down the container tree with clipping, and the leaf rule of measuring.
#include <cstring>
#include <string>
#include <vector>

#include "code/ContractFixture.h"
#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "runner/buffer/IBuffer.h"
#include "runner/code/CodeRecord.h"
#include "runner/datafile/DataImage.h"
#include "runner/flex/FlexPanel.h"
#include "runner/function/BuiltinTables.h"
#include "runner/object/Object.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/sprite/Sprite_Main.h"
#include "tests/common/SpriteBuilders.h"
#include "runner/ui/UILayer.h"
#include "runner/value/Compare.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/GameDesc.h"

using namespace vx::uilayer;
using kztools::SUILayer;
using kztools::SUILength;
using kztools::SUINode;

namespace {

SUINode Sprite(const char* name = "")
{
    SUINode n;
    n.kind = 5;
    n.name = name;
    n.asset = 0;
    return n;
}

SUINode Panel(std::vector<SUINode> children, const char* name = "")
{
    SUINode n;
    n.kind = 1;
    n.name = name;
    n.children = std::move(children);
    return n;
}

SUILength Pt(float v) { return {v, 1}; }
SUILength Pc(float v) { return {v, 2}; }

class UILayerTest : public ContractTest {
protected:
    std::vector<uint8_t> image;

    void SetUp() override
    {
        ContractTest::SetUp();
        Struct_ResetPlainPrototype();
        FlexPanel_RegisterFunctions();
    }
    void TearDown() override
    {
        if (objectsLoaded) Object_FreeAll();
        UILayer_Clear();
        FlexPanel_ResetAll();
        DataImage_Clear();
        ContractTest::TearDown();
    }

    // Writes a data file with these UI layers, makes it the file image and reads its UILR chunk.
    // With objects, their table is read too (element structs name objects that must exist).
    void Load(const std::vector<SUILayer>& layers, int32_t objects = 0)
    {
        kztools::CGame g;
        g.header.formatVersion = 17;
        kztools::SRoom room;
        room.name = "rm";
        g.rooms.push_back(room);
        g.uiLayers = layers;
        for (int32_t i = 0; i < objects; ++i) {
            kztools::SObject o;
            o.name = "obj" + std::to_string(i);
            g.objects.push_back(o);
        }
        image = kztools::DataWin_BuildOrThrow(g);
        DataImage_Set(image.data(), uint32_t(image.size()), false);
        if (!layers.empty()) LoadChunkAt(FindChunk());
        if (objects > 0) {
            const uint32_t at = FindChunk("OBJT");
            CChunk c;
            c.tag = ChunkTag("OBJT");
            std::memcpy(&c.size, &image[at + 4], 4);
            c.data = image.data() + at + 8;
            c.fileOffset = at + 8;
            Object_CreateTable();
            Object_Load(c);
            objectsLoaded = true;
        }
    }
    bool objectsLoaded = false;
    uint32_t FindChunk(const char* tag = "UILR") const
    {
        for (size_t i = 8; i + 8 <= image.size(); i += 4)
            if (std::memcmp(&image[i], tag, 4) == 0) return uint32_t(i);
        ADD_FAILURE() << "no " << tag << " chunk";
        return 0;
    }
    void LoadChunkAt(uint32_t at)
    {
        CChunk c;
        c.tag = ChunkTag("UILR");
        std::memcpy(&c.size, &image[at + 4], 4);
        c.data = image.data() + at + 8;
        c.fileOffset = at + 8;
        UILayer_LoadChunk(c);
    }
    static std::vector<int32_t> Orders(const UILayerContainer& c)
    {
        std::vector<int32_t> out;
        for (const auto& e : c.elements) out.push_back(e->order);
        return out;
    }
    static UILayerContainer* Child(UILayerContainer& c, int32_t i)
    {
        return static_cast<UILayerContainer*>(FlexPanel_GetUIObject(FlexPanel_GetChild(c.node, i)));
    }
};

TEST_F(UILayerTest, ElementOrdersAndSkippedKinds)
{
    CConsoleCapture cap;
    SUILayer a;
    a.name = "A";
    a.children = {Sprite("one"), Sprite(), Sprite()};
    SUILayer b;
    b.name = "B";
    SUINode odd;
    odd.kind = 2;
    b.children = {Sprite(), odd, Panel({Sprite(), Sprite()}, "inner"), Sprite()};
    Load({a, b});

    ASSERT_EQ(UILayer_GetList().size(), 2u);
    UILayer* la = UILayer_GetList()[0];
    UILayer* lb = UILayer_GetList()[1];
    EXPECT_EQ(Orders(*la), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_STREQ(static_cast<UILayerSpriteGraphic&>(*la->elements[0]).name, "one");
    EXPECT_EQ(static_cast<UILayerSpriteGraphic&>(*la->elements[1]).name, nullptr);
    EXPECT_EQ(Orders(*lb), (std::vector<int32_t>{10, 40}));
    ASSERT_EQ(FlexPanel_GetChildCount(lb->node), 1);
    UILayerContainer* inner = Child(*lb, 0);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(Orders(*inner), (std::vector<int32_t>{20, 30}));
    EXPECT_STREQ(FlexPanel_GetNodeName(inner->node), "inner");
    EXPECT_TRUE(cap.Has("Unexpected node type 2 in UILR chunk\n"));
    EXPECT_EQ(inner->GetHighestElementOrder(), 30);
    inner->ShiftElementOrders(-5);
    EXPECT_EQ(Orders(*inner), (std::vector<int32_t>{15, 25}));

    // The root node carries the layer's name and cannot be deleted by scripts.
    EXPECT_STREQ(FlexPanel_GetNodeName(la->node), "A");
    builtin_call::ErrorRecorder rec;
    builtin_call::Call("flexpanel_delete_node", {FlexPanel_GetNodeId(la->node)});
    EXPECT_TRUE(builtin_call::HasError("The root node of a UI layer cannot be deleted"));
    builtin_call::Call("flexpanel_delete_node", {FlexPanel_GetNodeId(inner->node)});
    EXPECT_EQ(builtin_call::Errors().size(), 1u);
    EXPECT_EQ(FlexPanel_GetChildCount(lb->node), 0);
}

// A UI layer's root placed under another node is not deleted with that node's subtree: the layers
// live for the whole run, so a recursive deletion detaches the root and leaves its tree whole.
TEST_F(UILayerTest, ARootUnderAnotherNodeOutlivesItsRecursiveDeletion)
{
    SUILayer a;
    a.name = "A";
    a.children = {Panel({Sprite()}, "inner")};
    SUILayer b;
    b.name = "B";
    b.children = {Panel({}, "host")};
    Load({a, b});
    UILayer* la = UILayer_GetList()[0];
    UILayer* lb = UILayer_GetList()[1];
    const int32_t rootA = FlexPanel_GetNodeId(la->node);
    const int32_t innerA = FlexPanel_GetNodeId(FlexPanel_GetChild(la->node, 0));
    builtin_call::ErrorRecorder rec;
    using builtin_call::Call;
    RValue plain = Call("flexpanel_create_node", {});
    RValue leaf = Call("flexpanel_create_node", {});
    Call("flexpanel_node_insert_child", {plain, rootA, 0});
    Call("flexpanel_node_insert_child", {plain, leaf, 1});
    ASSERT_TRUE(builtin_call::Errors().empty()) << builtin_call::Errors()[0];
    Call("flexpanel_delete_node", {plain, 1});
    EXPECT_TRUE(builtin_call::Errors().empty()) << builtin_call::Errors()[0];
    EXPECT_EQ(FlexPanel_GetNode(int32_t(plain.v64 & 0xFFFFFFFF)), nullptr);
    EXPECT_EQ(FlexPanel_GetNode(int32_t(leaf.v64 & 0xFFFFFFFF)), nullptr);
    ASSERT_EQ(FlexPanel_GetNode(rootA), la->node);
    EXPECT_EQ(FlexPanel_GetParent(la->node), nullptr);
    EXPECT_NE(FlexPanel_GetNode(innerA), nullptr);
    EXPECT_EQ(UILayer_FindByName("A"), la);

    // Under a panel of another layer: deleting that panel with its subtree leaves the root too.
    const int32_t host = FlexPanel_GetNodeId(FlexPanel_GetChild(lb->node, 0));
    Call("flexpanel_node_insert_child", {host, rootA, 0});
    ASSERT_TRUE(builtin_call::Errors().empty()) << builtin_call::Errors()[0];
    Call("flexpanel_delete_node", {host, 1});
    EXPECT_EQ(FlexPanel_GetNode(host), nullptr);
    EXPECT_EQ(FlexPanel_GetNode(rootA), la->node);
    EXPECT_EQ(FlexPanel_GetParent(la->node), nullptr);
    EXPECT_EQ(FlexPanel_GetChildCount(lb->node), 0);
}

// A panel taken out of one layer and inserted under another: its orders move below the new
// parent's highest, plain script nodes under it become panels, and it finds its new layer.
TEST_F(UILayerTest, PanelMovedBetweenLayers)
{
    SUILayer a;
    a.name = "A";
    a.children = {Sprite(), Sprite(), Sprite()};
    SUILayer b;
    b.name = "B";
    b.children = {Sprite(), Panel({Sprite(), Sprite()}, "inner")};
    Load({a, b});
    UILayer* la = UILayer_GetList()[0];
    UILayer* lb = UILayer_GetList()[1];
    UILayerContainer* inner = Child(*lb, 0);
    builtin_call::ErrorRecorder rec;
    using builtin_call::Call;
    RValue plain = Call("flexpanel_create_node", {});
    Call("flexpanel_node_insert_child", {FlexPanel_GetNodeId(inner->node), plain, 0});
    EXPECT_EQ(FlexPanel_GetUIObject(FlexPanel_GetChild(inner->node, 0)), nullptr); // plain under a panel
    Call("flexpanel_node_remove_child", {FlexPanel_GetNodeId(lb->node), FlexPanel_GetNodeId(inner->node)});
    Call("flexpanel_node_insert_child", {FlexPanel_GetNodeId(la->node), FlexPanel_GetNodeId(inner->node), 0});
    EXPECT_TRUE(builtin_call::Errors().empty());
    EXPECT_EQ(Orders(*inner), (std::vector<int32_t>{19, 29})); // 30 - 30 - 1 added
    // Their structs keep the orders they were made with.
    RValue items;
    inner->ElementsToArray(&items);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(KZObjectBase_FindVarByName(Array_GetItemAddress(items.arr, i)->obj, "elementOrder")->val, 20 + 10 * i);
    EXPECT_NE(FlexPanel_GetUIObject(FlexPanel_GetChild(inner->node, 0)), nullptr);
    EXPECT_EQ(UILayer_FindByNode(inner->node), la);
    // Laid out as part of its new layer: the plain node inside it is laid out, not measured.
    la->Layout(Rect{0, 0, 100, 100});
    EXPECT_EQ(inner->rect.x1, 99);
}

TEST_F(UILayerTest, LookupsAndRefusedLayers)
{
    CConsoleCapture cap;
    SUILayer hud;
    hud.name = "HUD";
    SUILayer typeZero;
    typeZero.name = "Zero";
    typeZero.type = 0;
    SUILayer again = hud;
    again.type = 2;
    SUILayer badText;
    badText.name = "BadText";
    SUINode text;
    text.kind = 6;
    text.text = "hello";
    badText.children = {text};
    Load({hud, typeZero, again, badText});
    ASSERT_EQ(UILayer_GetList().size(), 3u);
    EXPECT_TRUE(cap.Has("layer 1 refused (layer of type 0)")) << cap.Get();
    EXPECT_EQ(UILayer_FindByName("HUD"), UILayer_GetList()[0]);
    EXPECT_EQ(UILayer_FindByName("hud"), nullptr);
    EXPECT_EQ(UILayer_FindByName("Zero"), nullptr);
    EXPECT_EQ(static_cast<UILayerTextItem&>(*UILayer_GetList()[2]->elements[0]).text, "hello");
    EXPECT_EQ(UILayer_FindByRoomLayer(nullptr), nullptr);

    // A chunk that lists a layer beyond the file, and one whose child list runs off the file.
    const uint32_t at = FindChunk();
    UILayer_Clear();
    uint32_t first = 0;
    std::memcpy(&first, &image[at + 8 + 4], 4);
    uint32_t bad = uint32_t(image.size()) - 2;
    std::memcpy(&image[at + 8 + 4], &bad, 4);
    LoadChunkAt(at);
    EXPECT_EQ(UILayer_GetList().size(), 2u);
    UILayer_Clear();
    std::memcpy(&image[at + 8 + 4], &first, 4);
    uint32_t many = 1000000; // the HUD layer's record claims a million children
    std::memcpy(&image[first + 8], &many, 4);
    LoadChunkAt(at);
    EXPECT_TRUE(cap.Has("refused (child list outside the file)")) << cap.Get();
}

TEST_F(UILayerTest, LayoutAppliesRectanglesAndClips)
{
    // 400 x 300: a 50-high header over a row body whose columns are 40% and the rest; the right
    // column clips and holds a clipping panel that sticks out of it.
    SUILayer gui;
    gui.name = "GUI";
    SUINode header = Panel({}, "header");
    header.sizes[1] = Pt(50);
    SUINode left = Panel({Sprite()}, "left");
    left.sizes[0] = Pc(40);
    SUINode inner = Panel({Sprite()}, "inner");
    inner.sizes[0] = Pt(300);
    inner.sizes[1] = Pt(20);
    inner.sizes[12] = Pt(10); // margin top
    inner.clipContent = true;
    SUINode right = Panel({inner}, "right");
    right.flexGrow = 1;
    right.flexShrink = 1; // its content (300) is wider than the room left
    right.clipContent = true;
    SUINode body = Panel({left, right}, "body");
    body.flexGrow = 1;
    body.flex.flexDirection = 2; // row
    body.flex.padding[0] = Pt(5);
    gui.children = {header, body};
    Load({gui});
    UILayer* l = UILayer_GetList()[0];
    l->SetOffsetX(100);
    l->Layout(Rect{0, 0, 400, 300});

    UILayerContainer* h = Child(*l, 0);
    UILayerContainer* b = Child(*l, 1);
    UILayerContainer* lc = Child(*b, 0);
    UILayerContainer* rc = Child(*b, 1);
    UILayerContainer* in = Child(*rc, 0);
    auto same = [](const Rect& r, float x0, float y0, float x1, float y1) {
        return r.x0 == x0 && r.y0 == y0 && r.x1 == x1 && r.y1 == y1;
    };
    EXPECT_TRUE(same(h->rect, 100, 0, 499, 49));
    EXPECT_TRUE(same(b->rect, 100, 50, 499, 299));
    EXPECT_TRUE(same(lc->rect, 105, 50, 262, 299)); // 40% of 395 = 158 wide, after 5 of padding
    EXPECT_TRUE(same(rc->rect, 263, 50, 499, 299));
    EXPECT_TRUE(same(in->rect, 263, 60, 562, 79));
    EXPECT_FALSE(h->clipping);
    EXPECT_TRUE(rc->clipping);
    EXPECT_TRUE(same(rc->clipRect, 263, 50, 499, 299));
    EXPECT_TRUE(same(in->clipRect, 263, 60, 499, 79)); // the intersection of both clips

    // A plain script node placed under a leaf panel makes it a container: the next layout lays the
    // child out instead of measuring the panel (a measured node with children is refused).
    builtin_call::ErrorRecorder rec;
    RValue child = builtin_call::Call("flexpanel_create_node", {R"({"width":7,"height":9})"});
    builtin_call::Call("flexpanel_node_insert_child", {FlexPanel_GetNodeId(h->node), child, 0});
    EXPECT_TRUE(builtin_call::Errors().empty());
    l->Layout(Rect{0, 0, 400, 300});
    float box[4];
    FlexPanel_GetLayout(FlexPanel_GetChild(h->node, 0), box);
    EXPECT_EQ(box[3], 9);
    EXPECT_TRUE(same(h->rect, 100, 0, 499, 49));
}

TEST_F(UILayerTest, MeasureModes)
{
    SUILayer one;
    one.name = "M";
    one.children = {Panel({Sprite()})};
    Load({one});
    UILayerContainer* p = Child(*UILayer_GetList()[0], 0);
    float w = -1, h = -1;
    p->MeasureContent(100, 1, 30, 2, &w, &h); // exactly 100; at most 30 of nothing
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 0);
    p->MeasureContent(100, 0, 30, 0, &w, &h);
    EXPECT_EQ(w, 0);
}

} // namespace

namespace {

TEST(UIElementRules, AnchorPoints)
{
    const Rect r{10, 20, 109, 69};
    struct Case {
        int32_t anchor;
        float ox, oy, x, y;
    } cases[] = {
        {0, 0, 0, 10, 20}, {4, 0, 0, 60, 45}, {8, 0, 0, 109, 69}, {2, -3, 4, 106, 24},
        {9, 5, 6, 5, 6},   {-1, 5, 6, 5, 6},  {12, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        float x = 0, y = 0;
        ElementFlexProperties p;
        p.flexAnchor = c.anchor;
        ElementFlexProperties::AnchorPoint(r, c.ox, c.oy, p, &x, &y);
        EXPECT_EQ(x, c.x) << c.anchor;
        EXPECT_EQ(y, c.y) << c.anchor;
    }
}

TEST(UIElementRules, FitRule)
{
    const Rect box{0, 0, 99, 99}; // 100 x 100
    struct Case {
        bool sw, sh, keep;
        float nw, nh, w, h;
    } cases[] = {
        {true, true, true, 32, 16, 100, 50},   // aspect kept inside both stretches
        {true, true, true, 16, 32, 50, 100},
        {true, true, false, 32, 16, 100, 100},
        {true, false, true, 32, 16, 100, 50},  // width only, height follows
        {true, false, false, 32, 16, 100, 16},
        {false, true, true, 32, 16, 200, 100},
        {false, false, true, 32, 16, 32, 16},
        {true, true, true, 32, 0, 100, 100},   // no natural height: no aspect to keep
    };
    for (const Case& c : cases) {
        ElementFlexProperties e;
        e.stretchWidth = c.sw;
        e.stretchHeight = c.sh;
        e.keepAspect = c.keep;
        float w = 0, h = 0;
        e.Fit(c.nw, c.nh, box, &w, &h);
        EXPECT_EQ(w, c.w) << c.sw << c.sh << c.keep << " " << c.nw << "x" << c.nh;
        EXPECT_EQ(h, c.h) << c.sw << c.sh << c.keep << " " << c.nw << "x" << c.nh;
    }
    // Scales of a 32 x 16 sprite: 3.125 both ways when both stretch with the aspect kept.
    ElementFlexProperties e;
    e.stretchWidth = e.stretchHeight = e.keepAspect = true;
    float w = 0, h = 0;
    e.Fit(32, 16, box, &w, &h);
    EXPECT_EQ(w / 32, 3.125f);
    EXPECT_EQ(h / 16, 3.125f);
}

} // namespace

namespace {

TEST(UIElementRules, SpriteContentSizeFollowsItsAngle)
{
    const int32_t index = Sprite_AddEmpty();
    CSprite* s = Sprite_GetByIndex(index);
    ASSERT_NE(s, nullptr);
    Sprite_MakeBox(*s, 32, 16);
    UILayerSpriteGraphic e;
    e.asset = index;
    float w = 0, h = 0;
    e.GetContentSize(nullptr, 1000, 1000, &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    e.angle = 90; // the rotated extent plus one each way
    e.GetContentSize(nullptr, 1000, 1000, &w, &h);
    EXPECT_NEAR(w, 17, 1e-4);
    EXPECT_NEAR(h, 33, 1e-4);
    // An angle within the runtime's comparison epsilon counts as none.
    const double epsilon = Math_Epsilon;
    Math_Epsilon = 0.5;
    e.angle = 0.25f;
    e.GetContentSize(nullptr, 1000, 1000, &w, &h);
    Math_Epsilon = epsilon;
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    e.xscale = 2;
    e.angle = 0;
    e.GetContentSize(nullptr, 1000, 1000, &w, &h);
    EXPECT_EQ(w, 64);
    e.asset = index + 1; // no such sprite
    e.GetContentSize(nullptr, 1000, 1000, &w, &h);
    EXPECT_EQ(w, 0);
    Sprite_FreeAll();
}

} // namespace

namespace {

// "layerElements" entries: kinds, defaults, strict keys, anchors, and the struct written back.
TEST_F(UILayerTest, ElementStructs)
{
    Load({}, 1);
    const int32_t sprite = Sprite_AddEmpty();
    Sprite_MakeBox(*Sprite_GetByIndex(sprite), 32, 16);
    builtin_call::ErrorRecorder rec;
    using builtin_call::Call;
    using builtin_call::Errors;
    auto make = [&](const std::string& elements) {
        Errors().clear();
        return Call("flexpanel_create_node", {std::string(R"({"clipContent":true,"layerElements":)") + elements + "}"});
    };
    struct Bad {
        const char* elements;
        const char* error;
    } bad[] = {
        {R"([{"type":"sprite","spriteIndex":0}])", "Unknown layer element type 'sprite' in flexpanel element data"},
        {R"([{"type":"Sprite"}])", "Required key 'spriteIndex' missing in flexpanel struct"},
        {R"([{"type":"Sprite","spriteIndex":0,"spriteScale":2}])", "Unknown property 'spriteScale' in flexpanel element data"},
        {R"([{"type":"Sprite","spriteIndex":0,"flexAnchor":4}])", "Invalid enum constant '4' in flexpanel struct"},
        {R"([{"type":"Sprite","spriteIndex":7}])", "flexpanel_create_node argument 1 invalid reference to (sprite) - requested 7 max is 1"},
        {R"([{"type":"Text","textFontIndex":-1}])", "flexpanel_create_node argument 1 invalid reference to (font) - requested -1"},
        {R"([{"type":"Instance","instanceObjectIndex":99}])", "flexpanel_create_node argument 1 invalid reference to (object) - requested 99"},
        {R"([3])", "flexpanel element data must be a struct"},
    };
    for (const Bad& b : bad) {
        RValue n = make(b.elements);
        EXPECT_TRUE(builtin_call::HasError(b.error)) << b.elements << " -> " << (Errors().empty() ? "" : Errors()[0]);
        EXPECT_EQ(FlexPanel_GetUIObject(FlexPanel_GetNode(int32_t(n.v64 & 0xFFFFFFFF))), nullptr) << b.elements;
    }

    RValue n = make(R"([{"type":"Sprite","spriteIndex":0,"flexAnchor":"MiddleCentre"},)"
                    R"({"type":"Instance","instanceObjectIndex":0,"elementOrder":5}])");
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
    auto* panel = static_cast<UILayerContainer*>(FlexPanel_GetUIObject(FlexPanel_GetNode(int32_t(n.v64 & 0xFFFFFFFF))));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->clipContent);
    ASSERT_EQ(panel->elements.size(), 2u);
    const auto& s = dynamic_cast<const UILayerSpriteGraphic&>(*panel->elements[0]);
    EXPECT_EQ(s.flex.flexAnchor, 4);
    EXPECT_EQ(s.xscale, 1);
    EXPECT_EQ(s.imageSpeed, 1);
    EXPECT_EQ(s.imageIndex, 0);
    EXPECT_EQ(s.colour, 0u);
    EXPECT_EQ(s.order, 0);
    EXPECT_TRUE(s.flex.flexVisible);
    const auto& inst = dynamic_cast<const UILayerInstance&>(*panel->elements[1]);
    EXPECT_EQ(inst.imageIndex, 1); // an instance's image index defaults to 1
    EXPECT_EQ(inst.order, 5);

    // Read back: the node's struct holds the elements, and it builds the same panel again.
    RValue back = Call("flexpanel_node_get_struct", {n});
    RValue again = Call("flexpanel_create_node", {back});
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
    auto* copy = static_cast<UILayerContainer*>(FlexPanel_GetUIObject(FlexPanel_GetNode(int32_t(again.v64 & 0xFFFFFFFF))));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->elements.size(), 2u);
    EXPECT_EQ(dynamic_cast<const UILayerSpriteGraphic&>(*copy->elements[0]).flex.flexAnchor, 4);
    EXPECT_NE(dynamic_cast<const UILayerInstance*>(copy->elements[1].get()), nullptr);
    EXPECT_TRUE(copy->clipContent);
    Sprite_FreeAll();
}

// What an element struct gives is what the element keeps and writes back: fractional offsets.
TEST_F(UILayerTest, ElementStructValuesAreKept)
{
    Load({}, 1);
    const int32_t sprite = Sprite_AddEmpty();
    Sprite_MakeBox(*Sprite_GetByIndex(sprite), 32, 16);
    builtin_call::ErrorRecorder rec;
    using builtin_call::Call;
    RValue n = Call("flexpanel_create_node",
                    {R"({"layerElements":[{"type":"Sprite","spriteIndex":0,"spriteOffsetX":10.5,"spriteOffsetY":-2.25},)"
                     R"({"type":"Instance","instanceObjectIndex":0,"instanceOffsetX":1.5,"instanceOffsetY":0.75}]})"});
    ASSERT_TRUE(builtin_call::Errors().empty()) << builtin_call::Errors()[0];
    FlexNode node = FlexPanel_GetNode(int32_t(n.v64 & 0xFFFFFFFF));
    auto* panel = static_cast<UILayerContainer*>(FlexPanel_GetUIObject(node));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->elements.size(), 2u);
    const auto& s = dynamic_cast<const UILayerSpriteGraphic&>(*panel->elements[0]);
    EXPECT_EQ(s.x, 10.5f);
    EXPECT_EQ(s.y, -2.25f);
    const auto& inst = dynamic_cast<const UILayerInstance&>(*panel->elements[1]);
    EXPECT_EQ(inst.x, 1.5f);
    EXPECT_EQ(inst.y, 0.75f);

    RValue back;
    FlexPanel_NodeToStruct(node, &back);
    RValue* elements = KZObjectBase_FindVarByName(back.obj, "layerElements");
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(RValue_Kind(elements), VALUE_ARRAY);
    KZObjectBase* first = Array_GetItemAddress(elements->arr, 0)->obj;
    EXPECT_EQ(KZObjectBase_FindVarByName(first, "spriteOffsetX")->val, 10.5);
    EXPECT_EQ(KZObjectBase_FindVarByName(first, "spriteOffsetY")->val, -2.25);
    Sprite_FreeAll();
}

// The debugger's UI-layer section: the instance records that name an object and have creation code,
// in the chunk's order (a panel's records where the panel stands), with names from the instance-name
// table past the entries the room section used, "<null>" past its end; the count patched in front.
TEST_F(UILayerTest, DebugSymbolSection)
{
    CodeEntrySource source;
    source.count = 16;
    source.entryOffset = [](uint32_t) { return 0u; };
    Code_SetEntrySource(source);
    auto inst = [](int32_t object, int32_t code) {
        SUINode n;
        n.kind = 3;
        n.asset = object;
        n.creationCode = code;
        return n;
    };
    SUINode odd;
    odd.kind = 7;
    SUILayer a;
    a.name = "A";
    a.children = {inst(2, 5), Panel({inst(7, 6), odd, inst(1, -1)}), inst(-1, 4), inst(3, 7)};
    SUILayer b;
    b.name = "B";
    b.children = {Sprite(), inst(4, 9)};
    Load({a, b});
    // A node of a kind no reader knows adds no record, and the walk names it on the console.
    CConsoleCapture cap;

    std::vector<uint8_t> block(256, 0xEE);
    IBuffer buffer(block.data(), int32_t(block.size()), eBuffer_Fixed, 1, false);
    buffer.Seek(0, 3);  // the section starts wherever the packet has got to
    static const char* const names[] = {"rooms'", "first", "second", ""};
    UILayer_WriteDebugData(&buffer, 1, [](int32_t entry) { return entry >= 0 && entry < 4 ? names[entry] : nullptr; });

    size_t at = 3;
    auto u32 = [&] {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(block[at++]) << (8 * i);
        return v;
    };
    auto text = [&] {
        const uint32_t n = u32();
        std::string t(reinterpret_cast<const char*>(&block[at]), n ? n - 1 : 0);
        EXPECT_EQ(block[at + n - 1], 0);
        at += n;
        return t;
    };
    EXPECT_EQ(block[2], 0xEE);
    ASSERT_EQ(u32(), 4u);
    const struct {
        uint32_t code;
        const char* name;
        uint32_t object;
    } want[] = {{5, "first", 2}, {6, "second", 7}, {7, "<null>", 3}, {9, "<null>", 4}};
    for (const auto& w : want) {
        EXPECT_EQ(u32(), w.code);
        at += 8;  // the code's key: an address
        EXPECT_EQ(text(), w.name);
        EXPECT_EQ(u32(), w.object);
    }
    EXPECT_EQ(buffer.Seek(1, 0), int32_t(at));
    EXPECT_TRUE(cap.Has("WriteUILayerNodeDebugData: Unexpected node type 7\n"));
    Code_SetEntrySource(CodeEntrySource());
}

} // namespace
