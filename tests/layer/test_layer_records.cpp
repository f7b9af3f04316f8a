// Layer and element records: the pools (doubling refills, the most recently given-back record first,
// defaults restored), tilemap resizing, the packed cell stream, layer scripts and the collector
// proxy that keeps a layer's method alive, and the view-space set-up around a layer's drawing.
#include <cstring>

#include "runner/code/VM_Entry.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Transform.h"
#include "runner/layer/Camera.h"
#include "runner/room/Room_Class.h"
#include "tests/graphics/GraphicsFixture.h"
#include "tests/layer/LayerFixture.h"

using namespace layertest;

namespace {

class LayerRecordTest : public LayerTest {};

// A pool starting over: 256 instance elements, refilled with 256 more when the 257th is taken,
// after which the next refill is 512.
TEST_F(LayerRecordTest, InstancePoolRefillsInDoublingBatches)
{
    LayerManager::Shutdown();
    LayerManager::Startup();
    LayerPoolStats s = LayerManager::GetPoolStats(kLayerElementInstance);
    EXPECT_EQ(s.free, 256);
    EXPECT_EQ(s.refill, 256);
    std::vector<CLayerElementBase*> taken;
    for (int i = 0; i < 256; ++i) taken.push_back(LayerManager::TakeElement(kLayerElementInstance));
    EXPECT_EQ(LayerManager::GetPoolStats(kLayerElementInstance).free, 0);
    taken.push_back(LayerManager::TakeElement(kLayerElementInstance));
    s = LayerManager::GetPoolStats(kLayerElementInstance);
    EXPECT_EQ(s.free, 255);
    EXPECT_EQ(s.refill, 512);
    for (CLayerElementBase* e : taken) LayerManager::GiveElement(e);
    EXPECT_EQ(LayerManager::GetPoolStats(kLayerElementInstance).free, 512);
    // The other pools start at their own sizes.
    const int32_t sizes[] = {32, 32, 256, 32, 64, 32, 32, 1024, 32, 32, 32};
    for (int32_t kind = 0; kind <= 10; ++kind) {
        if (kind == kLayerElementInstance) continue;
        EXPECT_EQ(LayerManager::GetPoolStats(kind).refill, sizes[kind]) << kind;
    }
}

// A record filled, given back and taken again carries its kind's defaults; the most recently given
// back record is the next one handed out; a sprite keeps its tile area.
TEST_F(LayerRecordTest, GivenBackRecordsComeBackFirstWithTheirDefaults)
{
    auto* s = LayerManager::GetNewSpriteElement();
    s->sprite_index = 4;
    s->image_blend = 0x123456;
    s->tileArea[2] = 64;
    s->clipRect = static_cast<float*>(calloc(4, sizeof(float)));
    LayerManager::GiveElement(s);
    auto* again = LayerManager::GetNewSpriteElement();
#ifndef KZ_PLAIN_MALLOC
    EXPECT_EQ(again, s);
#endif
    EXPECT_EQ(again->sprite_index, -1);
    EXPECT_EQ(again->image_blend, -1);
    EXPECT_EQ(again->frameDir, 1.0f);
    EXPECT_EQ(again->clipRect, nullptr);
    EXPECT_EQ(again->tileArea[2], 64.0f);
    EXPECT_EQ(again->id, -1);
    LayerManager::GiveElement(again);

    auto* t = static_cast<CLayerTilemapElement*>(LayerManager::TakeElement(kLayerElementTilemap));
    t->tiles = static_cast<uint32_t*>(calloc(4, sizeof(uint32_t)));
    t->ownsTiles = true;
    t->data_mask = 1;
    LayerManager::GiveElement(t);
    t = static_cast<CLayerTilemapElement*>(LayerManager::TakeElement(kLayerElementTilemap));
    EXPECT_EQ(t->tiles, nullptr);
    EXPECT_EQ(t->data_mask, 0x7FFFFFFFu);
    EXPECT_EQ(t->tileset_index, -1);
    LayerManager::GiveElement(t);

    auto* q = LayerManager::GetNewSequenceElement();
    q->changedMask = 0x4000;
    q->instanceIndex = 3;
    LayerManager::GiveElement(q);
    q = LayerManager::GetNewSequenceElement();
    EXPECT_EQ(q->changedMask, 0u);
    EXPECT_EQ(q->instanceIndex, -1);
    LayerManager::GiveElement(q);

    auto* x = LayerManager::GetNewTextElement();
    x->text = strdup("owned");
    x->ownsText = true;
    x->frame_width = 10;
    LayerManager::GiveElement(x);
    x = LayerManager::GetNewTextElement();
    EXPECT_EQ(x->text, nullptr);
    EXPECT_EQ(x->frame_width, -1.0f);
    EXPECT_EQ(x->blend, 0xFFFFFF);
    LayerManager::GiveElement(x);

    CLayer* l = LayerManager::TakeLayer();
    l->depth = 7;
    l->shaderID = 2;
    LayerManager::GiveLayer(l);
    l = LayerManager::TakeLayer();
    EXPECT_EQ(l->depth, 0);
    EXPECT_EQ(l->shaderID, -1);
    EXPECT_EQ(RValue_Kind(&l->beginScript), (uint32_t)VALUE_REAL);
    EXPECT_EQ(l->beginScript.val, -1.0);
    LayerManager::GiveLayer(l);
}

// 4 x 3 to 2 x 5 keeps the overlap and zeroes the new rows; 0 x 0 becomes 1 x 1.
TEST_F(LayerRecordTest, ResizingATilemapKeepsTheOverlap)
{
    auto* t = static_cast<CLayerTilemapElement*>(LayerManager::TakeElement(kLayerElementTilemap));
    t->width = 4;
    t->height = 3;
    t->tiles = static_cast<uint32_t*>(calloc(12, sizeof(uint32_t)));
    t->ownsTiles = true;
    for (uint32_t i = 0; i < 12; ++i) t->tiles[i] = 100 + i;  // row r, column c: 100 + 4r + c
    ASSERT_TRUE(LayerManager::ResizeTilemap(t, 2, 5));
    EXPECT_EQ(t->width, 2);
    EXPECT_EQ(t->height, 5);
    const uint32_t expected[10] = {100, 101, 104, 105, 108, 109, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t->tiles[i], expected[i]) << i;
    ASSERT_TRUE(LayerManager::ResizeTilemap(t, 0, 0));
    EXPECT_EQ(t->width, 1);
    EXPECT_EQ(t->height, 1);
    EXPECT_EQ(t->tiles[0], 100u);
    // A size whose cells cannot be addressed changes nothing.
    EXPECT_FALSE(LayerManager::ResizeTilemap(t, 0x10000, 0x10000));
    EXPECT_EQ(t->width, 1);
    LayerManager::GiveElement(t);
}

TEST_F(LayerRecordTest, PackedCellsUnpackRunsAndLiterals)
{
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t expected;
        std::vector<uint32_t> cells;
        bool mismatch;
    } cases[] = {
        {{0x83, 7, 0, 0, 0}, 4, {7, 7, 7, 7}, false},
        {{0x02, 1, 0, 0, 0, 2, 0, 0, 0}, 2, {1, 2}, false},
        {{0x00}, 0, {}, false},
        {{0x81, 9, 0, 0, 0, 0x01, 5, 0, 0, 0}, 3, {9, 9, 5}, false},
        // Short streams: a run cut inside its word, and a stream that ends before the cells do.
        {{0x83, 7, 0}, 2, {}, true},
        {{0x02, 1, 0, 0, 0}, 3, {1}, true},
        // A run longer than what is left: nothing is written past the expected count.
        {{0xFF, 3, 0, 0, 0}, 2, {3, 3}, false},
    };
    for (const Case& c : cases) {
        console.lines.clear();
        std::vector<uint32_t> out(c.expected + 4, 0xDEADBEEFu);
        int32_t got = Tilemap_UnpackCells(c.bytes.data(), c.bytes.size(), out.data(), c.expected);
        EXPECT_EQ(got, (int32_t)c.cells.size());
        for (size_t i = 0; i < c.cells.size(); ++i) EXPECT_EQ(out[i], c.cells[i]) << i;
        for (size_t i = (size_t)c.expected; i < out.size(); ++i) EXPECT_EQ(out[i], 0xDEADBEEFu) << "written past the end";
        if (c.mismatch) {
            char line[64];
            snprintf(line, sizeof line, "size mismatch got %d expected %d - sz=%d\n", (int)c.cells.size(), c.expected,
                     c.expected - (int)c.cells.size());
            EXPECT_TRUE(console.Has(line)) << line;
        } else {
            EXPECT_TRUE(console.lines.empty());
        }
    }
}

TEST_F(LayerRecordTest, ScriptValuesAreCheckedAndTested)
{
    CLayer* l = LayerManager::TakeLayer();
    EXPECT_FALSE(CLayer::HasBeginScript(l));  // real -1
    RValue v;
    RValue_SetReal(&v, 0);
    CLayer::SetBeginScript(l, &v);
    EXPECT_TRUE(CLayer::HasBeginScript(l));
    EXPECT_TRUE(insttest::Log::Errors().empty());
    RValue text;
    RValue_SetString(&text, "scr");
    CLayer::SetEndScript(l, &text);
    EXPECT_TRUE(insttest::Log::Has("layer_script_end :: invalid script reference"));
    EXPECT_FALSE(CLayer::HasEndScript(l));  // stored all the same; a string names no script
    EXPECT_EQ(RValue_Kind(&l->endScript), (uint32_t)VALUE_STRING);
    RValue_Free(&text);
    CLayer::Destroy(l, false);
    LayerManager::GiveLayer(l);
}

// A method in a layer's begin script lives as long as the layer; once the layer is destroyed, the
// proxy and the method are left to the collector.
TEST_F(LayerRecordTest, TheProxyKeepsTheLayersMethodAlive)
{
    CRoom* room = EnterRoom();
    CLayer* l = Layer(room, 10, "scripted");
    RValue method;
    VM_MakeMethod(&method, reinterpret_cast<void*>(&insttest::Unit<0>), nullptr);
    ASSERT_EQ(RValue_Kind(&method), (uint32_t)VALUE_OBJECT);
    KZObjectBase* m = method.obj;
    CLayer::SetBeginScript(l, &method);
    RValue_SetUndefined(&method);
    ASSERT_NE(l->gcProxy, nullptr);
    EXPECT_TRUE(CLayer::HasBeginScript(l));
    auto watch = [](KZObjectBase* target) {
        auto* wr = new CWeakRef();
        wr->SetTarget(target);
        target->AddWeakRef(wr);
        GC_AddPermanentRoot(wr);
        return wr;
    };
    CWeakRef* onMethod = watch(m);
    CWeakRef* onProxy = watch(l->gcProxy);
    for (int i = 0; i < 3; ++i) GC_CollectAll();
    EXPECT_EQ(onMethod->target, m);
    EXPECT_EQ(l->beginScript.obj, m);
    LayerManager::DestroyLayer(room, l->id);
    GC_CollectAll();
    GC_CollectAll();
    EXPECT_EQ(onProxy->target, nullptr);
    EXPECT_EQ(onMethod->target, nullptr);
}

}  // namespace

// A view-space layer draws from the top-left corner of the view's port: while it is drawn the
// viewport is the port (scaled to the window) and the active camera shows (0, 0) at the port's
// top-left with the view's size; afterwards both are as they were (a turned camera too).
TEST_F(LayerRecordTest, AViewSpaceLayerDrawsFromTheTopLeftOfItsViewsPort)
{
    g_RenderStateManager = RenderStateManager();
    Graphics_SetDeviceFactory([]() -> IGpuDevice* { return NullDevice() = new CGpuNullDevice; });
    ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, 0));
    CRoom* room = EnterRoom();
    room->enableViews = true;
    RoomView& view = *room->views[0];
    view.portX = 10, view.portY = 20, view.portW = 200, view.portH = 100;
    CameraManager::Clear();
    CCamera* camera = CameraManager::GetCamera(CameraManager::GetDefaultCameraId());
    ASSERT_NE(camera, nullptr);
    CCamera::SetViewRect(300, 400, 200, 100, 0, camera);
    CameraManager::SetActiveCamera(camera->id);
    g_LayerServices.activeCamera = [] { return CameraManager::GetActiveCamera(); };
    g_LayerServices.cameraBegin = [](CCamera* c) {
        c->ApplyMatrices();
        return c;
    };
    g_LayerServices.viewScale = [](float* sx, float* sy) { *sx = 2, *sy = 2; };
    Graphics_SetViewport(0, 0, 640, 480);
    CLayer* hud = Layer(room, 0, "hud", kLayerKindView);
    // Where a point of the layer lands in the clip space of the current matrices.
    auto clip = [](float x, float y) {
        Matrix4x4 v, p;
        Graphics_GetMatrix(MATRIX_VIEW, &v);
        Graphics_GetMatrix(MATRIX_PROJECTION, &p);
        float q[4] = {x, y, 0, 1}, r[4] = {}, s[4] = {};
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) r[c] += q[k] * v.m[k * 4 + c];
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) s[c] += r[k] * p.m[k * 4 + c];
        return std::pair<float, float>(s[0] / s[3], s[1] / s[3]);
    };
    const auto worldCorner = clip(300, 400);
    CLayer::BeginViewSpace(hud);
    int port[4];
    Graphics_GetViewport(&port[0], &port[1], &port[2], &port[3]);
    EXPECT_EQ(std::vector<int>(port, port + 4), (std::vector<int>{20, 40, 400, 200}));
    const auto corner = clip(0, 0);
    EXPECT_NEAR(corner.first, worldCorner.first, 1e-5);
    EXPECT_NEAR(corner.second, worldCorner.second, 1e-5);
    EXPECT_EQ(camera->viewX, 0.0f);
    EXPECT_EQ(camera->viewWidth, 200.0f);
    CLayer::EndViewSpace(hud);
    Graphics_GetViewport(&port[0], &port[1], &port[2], &port[3]);
    EXPECT_EQ(std::vector<int>(port, port + 4), (std::vector<int>{0, 0, 640, 480}));
    EXPECT_EQ(camera->viewX, 300.0f);
    EXPECT_EQ(camera->viewY, 400.0f);
    const auto back = clip(300, 400);
    EXPECT_NEAR(back.first, worldCorner.first, 1e-5);
    EXPECT_NEAR(back.second, worldCorner.second, 1e-5);
    // A turned camera drawn through is turned again afterwards, with the very matrices it had.
    CCamera::SetViewRect(300, 400, 200, 100, 30, camera);
    camera->ApplyMatrices();
    const Matrix4x4 turned = camera->view;
    CLayer::BeginViewSpace(hud);
    EXPECT_EQ(camera->angle, 0.0f);
    CLayer::EndViewSpace(hud);
    EXPECT_EQ(camera->angle, 30.0f);
    Matrix4x4 applied;
    Graphics_GetMatrix(MATRIX_VIEW, &applied);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(camera->view.m[k], turned.m[k]) << k;
        EXPECT_EQ(applied.m[k], turned.m[k]) << k;
    }
    CameraManager_Reset();
    VertexFormat_FreeAll();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
}

// A view-space layer whose events run while a camera is active (the GUI pass, with the default
// camera left active by a surface target) gives back the matrices and the culling rectangle that
// were current before it, so later drawing is not drawn through the camera.
TEST_F(LayerRecordTest, AViewSpaceLayerGivesBackTheMatricesItFound)
{
    g_RenderStateManager = RenderStateManager();
    Graphics_SetDeviceFactory([]() -> IGpuDevice* { return NullDevice() = new CGpuNullDevice; });
    ASSERT_TRUE(GR_D3D_Init(nullptr, 640, 480, 0));
    CRoom* room = EnterRoom();
    CameraManager::Clear();
    CCamera* camera = CameraManager::GetCamera(CameraManager::GetDefaultCameraId());
    ASSERT_NE(camera, nullptr);
    CCamera::SetViewRect(300, 400, 200, 100, 0, camera);
    CameraManager::SetActiveCamera(camera->id);
    g_LayerServices.activeCamera = [] { return CameraManager::GetActiveCamera(); };
    g_LayerServices.cameraBegin = [](CCamera* c) {
        c->ApplyMatrices();
        return c;
    };
    g_LayerServices.viewScale = nullptr;
    CLayer* hud = Layer(room, 0, "hud", kLayerKindView);
    for (const bool views : {false, true}) {
        room->enableViews = views;
        // Window-pixel matrices of their own, as the GUI pass sets them.
        Matrix4x4 view, projection;
        Matrix_Identity(&view);
        view.m[0] = 2, view.m[5] = 2, view.m[12] = -320, view.m[13] = -240, view.m[14] = 16000;
        Matrix_BuildOrtho(&projection, 640, -480, 1, 32000);
        Graphics_SetMatrices(nullptr, &view, &projection);
        Graphics_SetCullRect(0, 0, 320, 240, 0);
        float cull[4];
        Graphics_GetCullRect(cull);
        CLayer::BeginViewSpace(hud);
        CLayer::EndViewSpace(hud);
        Matrix4x4 v, p;
        Graphics_GetMatrix(MATRIX_VIEW, &v);
        Graphics_GetMatrix(MATRIX_PROJECTION, &p);
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(v.m[k], view.m[k]) << views << " view " << k;
            EXPECT_EQ(p.m[k], projection.m[k]) << views << " projection " << k;
        }
        float after[4];
        Graphics_GetCullRect(after);
        EXPECT_EQ(std::vector<float>(after, after + 4), std::vector<float>(cull, cull + 4)) << views;
        // The camera is as it was.
        EXPECT_EQ(camera->viewX, 300.0f);
        EXPECT_EQ(camera->viewWidth, 200.0f);
    }
    CameraManager_Reset();
    VertexFormat_FreeAll();
    Graphics_Shutdown();
    Graphics_SetDeviceFactory(nullptr);
}
