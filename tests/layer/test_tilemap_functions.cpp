// Tilemap elements made and removed by scripts, their cells by pixel, whole-map changes, the tile
// set texture getters, and draw_tilemap / draw_tile on the recording null device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graphics/TextureFixture.h"
#include "runner/background/Background.h"
#include "runner/function/BuiltinTables.h"
#include "runner/graphics/DrawState.h"
#include "runner/gc/ScriptArray.h"
#include "runner/room/Room_Class.h"
#include "tests/layer/LayerFixture.h"
#include "tools/datawin/DataWinWriter.h"

namespace {

double Num(const RValue& v) { return RValue_Kind(&v) == VALUE_REAL || RValue_Kind(&v) == VALUE_BOOL ? v.val : -999; }

bool ErrorIs(const std::string& text)
{
    const auto& e = insttest::Log::Errors();
    return std::find(e.begin(), e.end(), text) != e.end();
}

class TilemapScriptTest : public layertest::LayerTest {
protected:
    CRoom* room = nullptr;
    CLayer* layer = nullptr;

    // One tile set "ts" of `tiles` 16 x 8 tiles, a room with a layer "tiles" offset by (8, 4).
    void Make(int32_t tiles = 10)
    {
        kztools::CGame g;
        kztools::STileset t;
        t.name = "ts";
        t.tileCount = tiles;
        t.tileWidth = 16;
        t.tileHeight = 8;
        g.tilesets = {t};
        Load(g);
        room = EnterRoom();
        layer = Layer(room, 0, "tiles");
        layer->xoffset = 8;
        layer->yoffset = 4;
    }
    void TearDown() override
    {
        Background_Clear();
        Layer_SetGlobalTileMask(kTileDataMask);
        LayerTest::TearDown();
    }
    // layer_tilemap_create on "tiles" at (x, y) with tile set 0; the new element's id.
    int32_t Create(double x, double y, double w, double h)
    {
        RValue r = CallBuiltin("layer_tilemap_create", {Str("tiles"), Real(x), Real(y), Real(0), Real(w), Real(h)});
        EXPECT_EQ(RefTag(r), 0x100000C);
        return RefIndex(r);
    }
    CLayerTilemapElement* Map(int32_t id)
    {
        CLayerElementBase* e = LayerManager::GetElementFromID(room, id);
        return e && e->type == kLayerElementTilemap ? static_cast<CLayerTilemapElement*>(e) : nullptr;
    }
};

TEST_F(TilemapScriptTest, CreateLinksAZeroedMapIntoTheLayer)
{
    Make();
    const int32_t id = Create(2, 3, 4, 3);
    CLayerTilemapElement* t = Map(id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->layer, layer);
    EXPECT_TRUE(t->realised);  // the target room is the current room
    EXPECT_EQ(t->tileset_index, 0);
    EXPECT_EQ(t->x, 2.0f);
    EXPECT_EQ(t->y, 3.0f);
    ASSERT_EQ(t->width * t->height, 12);
    EXPECT_TRUE(std::all_of(t->tiles, t->tiles + 12, [](uint32_t c) { return c == 0; }));
    EXPECT_EQ(Num(CallBuiltin("layer_tilemap_exists", {Str("TILES"), Real(id)})), 1);

    // A missing layer is an error; the result is a reference to -1.
    RValue r = CallBuiltin("layer_tilemap_create", {Str("nope"), Real(0), Real(0), Real(0), Real(1), Real(1)});
    EXPECT_EQ(RefIndex(r), -1);
    EXPECT_TRUE(ErrorIs("layer_tilemap_create() - could not find specified layer in current room\n"));
}

TEST_F(TilemapScriptTest, SizesWithoutCellsGiveAnElementThatRefusesCellAccess)
{
    Make();
    // Zero and negative sides, and a product beyond 32 bits (65536 x 65536 wraps to 0 in int32).
    const struct {
        double w, h;
    } sizes[] = {{0, 5}, {-3, 4}, {65536, 65536}, {3000000, 3000000}};
    for (const auto& s : sizes) {
        const int32_t id = Create(0, 0, s.w, s.h);
        CLayerTilemapElement* t = Map(id);
        ASSERT_NE(t, nullptr) << s.w;
        EXPECT_EQ(t->tiles, nullptr) << s.w;
        console.lines.clear();
        insttest::Log::Errors().clear();
        EXPECT_EQ(Num(CallBuiltin("tilemap_set", {Real(id), Real(1), Real(0), Real(0)})), 0);
        EXPECT_TRUE(console.Has("tilemap_set() - tilemap is 0 by 0, not setting anything\n")) << s.w;
        CallBuiltin("tilemap_get", {Real(id), Real(0), Real(0)});
        CallBuiltin("tilemap_clear", {Real(id), Real(1)});
        CallBuiltin("draw_tilemap", {Real(id), Real(0), Real(0)});
        CallBuiltin("tilemap_get_at_pixel", {Real(id), Real(8), Real(4)});
        CallBuiltin("tilemap_set_at_pixel", {Real(id), Real(1), Real(8), Real(4)});
        EXPECT_TRUE(ErrorIs("tilemap_get() - tilemap element corrupted")) << s.w;
        EXPECT_TRUE(ErrorIs("tilemap_clear() - tilemap element corrupted")) << s.w;
        EXPECT_TRUE(ErrorIs("draw_tilemap() - tilemap element corrupted")) << s.w;
        EXPECT_TRUE(ErrorIs("tilemap_get_at_pixel() - tilemap element corrupted")) << s.w;
        EXPECT_TRUE(ErrorIs("tilemap_set_at_pixel() - tilemap element corrupted\n")) << s.w;
    }
}

TEST_F(TilemapScriptTest, ExistsAndDestroyGoByIdWhateverTheKind)
{
    Make();
    const int32_t map = Create(0, 0, 2, 2);
    const int32_t sprite = AddSprite(room, layer);
    EXPECT_EQ(Num(CallBuiltin("layer_tilemap_exists", {Real(layer->id), Real(sprite)})), 0);
    EXPECT_EQ(Num(CallBuiltin("layer_tilemap_exists", {LayerRef(layer->id), Real(map)})), 1);
    console.lines.clear();
    EXPECT_EQ(Num(CallBuiltin("layer_tilemap_exists", {Str("none"), Real(map)})), 0);
    EXPECT_TRUE(console.Has("layer_tilemap_exists() - specified tilemap not found\n"));
    // Destroying by a sprite element's id removes the sprite element.
    CallBuiltin("layer_tilemap_destroy", {Real(sprite)});
    EXPECT_EQ(LayerManager::GetElementFromID(room, sprite), nullptr);
    CallBuiltin("layer_tilemap_destroy", {Real(map)});
    EXPECT_EQ(LayerManager::GetElementFromID(room, map), nullptr);
    EXPECT_EQ(layer->elements.count, 0);
}

TEST_F(TilemapScriptTest, PixelsMapToCellsThroughTheLayerOffset)
{
    Make();
    // Origin (8 + 2, 4 + 4) = (10, 8); 4 x 3 cells of 16 x 8: 64 x 24 pixels.
    const int32_t id = Create(2, 4, 4, 3);
    CLayerTilemapElement* t = Map(id);
    for (int32_t i = 0; i < 12; ++i) t->tiles[i] = uint32_t(i);
    const struct {
        double x, y;
        double cell, col, row;
    } cases[] = {
        {10, 8, 0, 0, 0},          // the origin
        {9.99, 8, -1, -1, -1},     // left of it
        {73.9, 31.9, 11, 3, 2},    // one pixel inside the bottom-right corner: the last cell
        {74, 20, -1, -1, -1},      // exactly on the right edge
        {30, 32, -1, -1, -1},      // exactly on the bottom edge
        {26, 16, 5, 1, 1},         // a cell corner
        {25.99, 15.99, 0, 0, 0},   // just before it
        {1e39, 20, -1, -1, -1},    // past the float range (an infinite offset)
        {-1e39, 20, -1, -1, -1},
        {std::nan(""), 20, -1, -1, -1},
        {30, 3e9, -1, -1, -1},     // past the int range
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Num(CallBuiltin("tilemap_get_at_pixel", {Real(id), Real(c.x), Real(c.y)})), c.cell) << c.x << "," << c.y;
        EXPECT_EQ(Num(CallBuiltin("tilemap_get_cell_x_at_pixel", {Real(id), Real(c.x), Real(c.y)})), c.col) << c.x;
        EXPECT_EQ(Num(CallBuiltin("tilemap_get_cell_y_at_pixel", {Real(id), Real(c.x), Real(c.y)})), c.row) << c.y;
    }
    // Writing by pixel checks the masked index against the tile set and stores the word unmasked.
    EXPECT_EQ(Num(CallBuiltin("tilemap_set_at_pixel", {Real(id), Real(0x10000009), Real(27), Real(17)})), 1);
    EXPECT_EQ(t->tiles[5], 0x10000009u);
    console.lines.clear();
    EXPECT_EQ(Num(CallBuiltin("tilemap_set_at_pixel", {Real(id), Real(10), Real(27), Real(17)})), 0);
    EXPECT_TRUE(console.Has("tilemap_set_at_pixel() - tile index outside tile set count\n"));
    EXPECT_EQ(Num(CallBuiltin("tilemap_set_at_pixel", {Real(id), Real(1), Real(0), Real(0)})), 0);  // outside
    // A missing tile set is an error of each pixel built-in.
    CallBuiltin("tilemap_tileset", {Real(id), Real(7)});
    EXPECT_EQ(Num(CallBuiltin("tilemap_get_tileset", {Real(id)})), 7);
    insttest::Log::Errors().clear();
    CallBuiltin("tilemap_get_cell_y_at_pixel", {Real(id), Real(10), Real(8)});
    CallBuiltin("tilemap_set_at_pixel", {Real(id), Real(1), Real(10), Real(8)});
    CallBuiltin("tilemap_get_tile_width", {Real(id)});
    EXPECT_TRUE(ErrorIs("tilemap_get_cell_y_at_pixel() - could not find tileset for this map"));
    EXPECT_TRUE(ErrorIs("tilemap_set_at_pixel() - could not find tileset for this map\n"));
    EXPECT_TRUE(ErrorIs("tilemap_get_tile_width() - could not find tileset for this map"));
    // An element taken off its layer is not found by the pixel built-ins.
    CallBuiltin("tilemap_tileset", {Real(id), Real(0)});
    LayerManager::UnlinkElement(t);
    console.lines.clear();
    EXPECT_EQ(Num(CallBuiltin("tilemap_get_at_pixel", {Real(id), Real(10), Real(8)})), -1);
    LayerManager::LinkElement(room, layer, t, true);
}

TEST_F(TilemapScriptTest, WholeMapChanges)
{
    Make();
    const int32_t id = Create(0, 0, 3, 2);
    CLayerTilemapElement* t = Map(id);
    EXPECT_EQ(Num(CallBuiltin("tilemap_get_tile_width", {Real(id)})), 16);
    EXPECT_EQ(Num(CallBuiltin("tilemap_get_tile_height", {Real(id)})), 8);
    // Clear writes the word unmasked (bit 31 included) into every cell.
    CallBuiltin("tilemap_clear", {Real(id), Real(-2147483647.0)});
    EXPECT_TRUE(std::all_of(t->tiles, t->tiles + 6, [](uint32_t c) { return c == 0x80000001u; }));
    EXPECT_EQ(Num(CallBuiltin("tilemap_get", {Real(id), Real(2), Real(1)})), 2147483649.0);
    // Resizing keeps the overlap and zero-fills the rest.
    CallBuiltin("tilemap_set", {Real(id), Real(4), Real(1), Real(1)});
    CallBuiltin("tilemap_set_width", {Real(id), Real(5)});
    CallBuiltin("tilemap_set_height", {Real(id), Real(1)});
    EXPECT_EQ(Num(CallBuiltin("tilemap_get_width", {Real(id)})), 5);
    EXPECT_EQ(Num(CallBuiltin("tilemap_get_height", {Real(id)})), 1);
    const uint32_t row0[5] = {0x80000001u, 0x80000001u, 0x80000001u, 0, 0};
    EXPECT_TRUE(std::equal(row0, row0 + 5, t->tiles));
    t->frame = 2.75f;
    EXPECT_EQ(Num(CallBuiltin("tilemap_get_frame", {Real(id)})), 2.75);
    console.lines.clear();
    EXPECT_EQ(Num(CallBuiltin("tilemap_get_frame", {Real(id + 1000)})), -1);
    EXPECT_TRUE(console.Has("tilemap_get_frame() - couldn't find specified tilemap\n"));
}

TEST_F(TilemapScriptTest, DrawRefusalsAndCountErrors)
{
    Make(4);
    console.lines.clear();
    CallBuiltin("draw_tile", {Real(3), Real(1), Real(0), Real(0), Real(0)});
    EXPECT_TRUE(console.Has("draw_tile() - couldn't find specified tilemap\n"));
    CallBuiltin("draw_tile", {Real(0), Real(4), Real(0), Real(0), Real(0)});
    EXPECT_TRUE(console.Has("draw_tile() - tile index outside tile set count\n"));
    CallBuiltin("draw_tilemap", {Real(12345), Real(0), Real(0)});
    EXPECT_TRUE(console.Has("draw_tilemap() - couldn't find specified tilemap\n"));
    const struct {
        const char* name;
        int args;
    } wrong[] = {{"layer_tilemap_create", 5}, {"tilemap_get_at_pixel", 2}, {"tilemap_clear", 1},
                 {"draw_tile", 4},            {"draw_tilemap", 2},         {"tilemap_set_width", 1}};
    for (const auto& w : wrong) {
        insttest::Log::Errors().clear();
        CallBuiltin(w.name, std::vector<RValue>(size_t(w.args), Real(0)));
        EXPECT_TRUE(ErrorIs(std::string(w.name) + "() - wrong number of arguments")) << w.name;
    }
}

TEST_F(TilemapScriptTest, TileSetTextureGetters)
{
    Make();
    insttest::Log::Errors().clear();
    CallBuiltin("tileset_get_texture", {Real(5)});
    EXPECT_TRUE(ErrorIs("Trying to get texture from non-existing tileset."));
    insttest::Log::Errors().clear();
    CallBuiltin("tileset_get_uvs", {Real(-1)});
    EXPECT_TRUE(ErrorIs("Trying to get texture from non-existing tileset."));
    // A set without a page entry and without a texture of its own: texture -1 and the default UVs.
    RValue tex = CallBuiltin("tileset_get_texture", {Real(0)});
    EXPECT_EQ(RValue_Kind(&tex), VALUE_PTR);
    EXPECT_EQ(tex.v64, -1);
    RValue uvs = CallBuiltin("tileset_get_uvs", {Real(0)});
    const double expect[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    ASSERT_EQ(RValue_Kind(&uvs), VALUE_ARRAY);
    ASSERT_EQ(uvs.arr->length, 8);
    for (int i = 0; i < 8; ++i) {
        RValue* e = Array_ElementRef(&uvs, i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->val, expect[i]) << i;
    }
}

}  // namespace

// ---- drawing from scripts, on the recording null device ----


namespace {

class TilemapDrawTest : public TilemapScriptTest {
protected:
    CGpuNullDevice* dev = nullptr;
    void SetUp() override
    {
        TilemapScriptTest::SetUp();
        g_RenderStateManager = RenderStateManager();
        Graphics_SetDeviceFactory([]() -> IGpuDevice* {
            NullDevice() = new CGpuNullDevice;
            NullDevice()->SetKeepDraws(true);
            return NullDevice();
        });
        ASSERT_TRUE(GR_D3D_Init(nullptr, 128, 96, 0));
        dev = NullDevice();
        // Tile set 0 draws from a plain page entry (the batched path); tile set 1 from a trimmed
        // one (the general path).
        kztools::CGame g;
        kztools::STexture t;
        t.image = PngOf(SolidRgba(64, 16, 200, 100, 50), 64, 16);
        t.width = 64;
        t.height = 16;
        g.textures = {t};
        kztools::SPageEntry plain, trimmed;
        plain.srcW = plain.drawW = plain.frameW = 64;
        plain.srcH = plain.drawH = plain.frameH = 16;
        trimmed = plain;
        trimmed.drawX = 1;
        trimmed.drawW = 63;
        trimmed.srcW = 63;
        g.pageEntries = {plain, trimmed};
        for (int k = 0; k < 2; ++k) {
            kztools::STileset s;
            s.name = k ? "trimmed" : "plain";
            s.pageEntry = k;
            s.columns = 4;
            s.tileCount = 4;
            g.tilesets.push_back(s);
        }
        // Tile set 2: tiles a million pixels wide, so a map of a few thousand cells reaches past
        // the 32-bit integer range in pixels.
        kztools::STileset wide;
        wide.name = "wide";
        wide.pageEntry = 0;
        wide.tileWidth = 1 << 20;
        wide.columns = 4;
        wide.tileCount = 4;
        g.tilesets.push_back(wide);
        g.objects = {Obj("obj")};
        Load(g);
        room = EnterRoom();
        layer = Layer(room, 0, "tiles");
        layer->xoffset = 8;
        layer->yoffset = 4;
        ASSERT_TRUE(Start_Frame());
        Graphics_SetViewArea(0, 0, 128, 96, 0);
    }
    void TearDown() override
    {
        if (dev) {
            End_Frame(false);
            Texture_FreeAll();
            VertexFormat_FreeAll();
            Graphics_Shutdown();
            Graphics_SetDeviceFactory(nullptr);
        }
        TilemapScriptTest::TearDown();
    }
    std::vector<TV24> Drawn()
    {
        VertexBuilder_Flush();
        std::vector<TV24> v = AllVertices<TV24>(dev->Draws());
        dev->ClearDraws();
        return v;
    }
};

// draw_tilemap draws at the origin given (no layer offset, no element position), skips empty
// cells, and writes the forced depth when forcing is on, else the current drawing depth; draw_tile
// writes the calling instance's depth. Both paths of the tile drawing keep that depth.
TEST_F(TilemapDrawTest, ScriptDrawsUseTheGivenOriginAndTheirDepth)
{
    for (int set = 0; set < 2; ++set) {
        SCOPED_TRACE(set);
        RValue r = CallBuiltin("layer_tilemap_create", {Str("tiles"), Real(2), Real(4), Real(set), Real(3), Real(1)});
        const int32_t id = RefIndex(r);
        CallBuiltin("tilemap_set", {Real(id), Real(1), Real(0), Real(0)});
        CallBuiltin("tilemap_set", {Real(id), Real(2), Real(2), Real(0)});
        Drawn();

        CallBuiltin("layer_force_draw_depth", {Real(1), Real(77)});
        CallBuiltin("draw_tilemap", {Real(id), Real(20), Real(10)});
        std::vector<TV24> v = Drawn();
        ASSERT_EQ(v.size(), 12u);  // two quads: the empty middle cell draws nothing
        for (const TV24& p : v) EXPECT_EQ(p.z, 77.0f);
        if (set == 0) {
            float minX = 1e9f, maxX = -1e9f, minY = 1e9f;
            for (const TV24& p : v) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y);
            EXPECT_EQ(minX, 20.0f);
            EXPECT_EQ(maxX, 68.0f);  // the third cell ends at 20 + 3 x 16
            EXPECT_EQ(minY, 10.0f);
        }

        CallBuiltin("layer_force_draw_depth", {Real(0), Real(0)});
        Graphics_SetDrawDepth(30);
        CallBuiltin("draw_tilemap", {Real(id), Real(20), Real(10)});
        v = Drawn();
        ASSERT_EQ(v.size(), 12u);
        for (const TV24& p : v) EXPECT_EQ(p.z, 30.0f);

        CInstance* inst = CRoom::CreateInstance(room, 0, 0, 0);
        ASSERT_NE(inst, nullptr);
        inst->depth = -45;
        CallBuiltin("draw_tile", {Real(set), Real(3), Real(0), Real(5), Real(6)}, inst);
        v = Drawn();
        ASSERT_EQ(v.size(), 6u);
        for (const TV24& p : v) EXPECT_EQ(p.z, -45.0f);
        EXPECT_EQ(g_GraphicsDrawDepth, 30.0f);  // the drawing depth is left as it was
    }
}

// A cell's position is its column times the tile width in pixels, which may pass the 32-bit range
// long before the map's cell count does: the far cell lands there, not wrapped round to the left.
TEST_F(TilemapDrawTest, CellPositionsPastTheIntegerRangeDoNotWrap)
{
    RValue r = CallBuiltin("layer_tilemap_create", {Str("tiles"), Real(0), Real(0), Real(2), Real(2100), Real(1)});
    const int32_t id = RefIndex(r);
    CallBuiltin("tilemap_set", {Real(id), Real(1), Real(2099), Real(0)});
    Drawn();
    const bool cull = GR_Draw_GetSpriteCull();
    GR_Draw_SetSpriteCull(false);
    CallBuiltin("draw_tilemap", {Real(id), Real(20), Real(10)});
    GR_Draw_SetSpriteCull(cull);
    std::vector<TV24> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    float minX = 1e30f;
    for (const TV24& p : v) minX = std::min(minX, p.x);
    EXPECT_FLOAT_EQ(minX, float(20.0 + 2099.0 * 1048576.0));
}

}  // namespace

namespace {

// A tile set with a page entry hands out that entry (which the texture built-ins accept) and its
// UVs: left, top, right, bottom on the page, then the trim offset and the trimmed share.
TEST_F(TilemapDrawTest, TileSetTextureAndUVsOfItsPageEntry)
{
    const struct {
        int set;
        double uvs[8];
    } cases[] = {
        {0, {0, 0, 1, 1, 0, 0, 1, 1}},
        {1, {0, 0, 63.0 / 64, 1, 1, 0, 63.0 / 64, 1}},
    };
    Graphics_RegisterBuiltins();  // texture_get_uvs beside the layer rows
    for (const auto& c : cases) {
        RValue uvs = CallBuiltin("tileset_get_uvs", {Real(c.set)});
        ASSERT_EQ(RValue_Kind(&uvs), VALUE_ARRAY);
        ASSERT_EQ(uvs.arr->length, 8);
        for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(Array_ElementRef(&uvs, i)->val, c.uvs[i]) << c.set << " " << i;
        RValue tex = CallBuiltin("tileset_get_texture", {Real(c.set)});
        EXPECT_EQ(RValue_Kind(&tex), VALUE_PTR);
        EXPECT_NE(TPE_FromScriptValue(tex.v64), nullptr);
        RValue same = CallBuiltin("texture_get_uvs", {tex});
        ASSERT_EQ(RValue_Kind(&same), VALUE_ARRAY);
        for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(Array_ElementRef(&same, i)->val, c.uvs[i]) << c.set << " " << i;
    }
}

}  // namespace
