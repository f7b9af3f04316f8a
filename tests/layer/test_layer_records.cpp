// Layer and element records: the pools (doubling refills, the most recently given-back record first,
// defaults restored), tilemap resizing, the packed cell stream, layer scripts and the collector
// proxy that keeps a layer's method alive.
#include <cstring>

#include "runner/code/VM_Entry.h"
#include "runner/gc/ObjectTypes.h"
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
