// Tile sets from the BGND chunk (the table, version-1 records, corrupt records) and the tilemap
// cells a view makes visible.
#include <gtest/gtest.h>

#include "runner/background/Background.h"
#include "runner/datafile/DataImage.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/layer/Layer.h"
#include "tests/instance/InstFixture.h"
#include "tools/datawin/DataWinWriter.h"
#include "tests/function/BuiltinCall.h"

namespace {

class TilesetTest : public insttest::InstTest {
protected:
    void TearDown() override
    {
        Background_Clear();
        InstTest::TearDown();
    }
    static kztools::STileset Set(const std::string& name, int32_t tiles = 3, int32_t frames = 1)
    {
        kztools::STileset t;
        t.name = name;
        t.tileCount = tiles;
        t.frameCount = frames;
        t.columns = 2;
        return t;
    }
};

TEST_F(TilesetTest, TheTableByIndexAndNameWithEmptySlotsAndVersionOneRecords)
{
    kztools::CGame g;
    kztools::STileset animated = Set("ts_water", 3, 2);
    animated.frames = {0, 0, 1, 2, 2, 1};  // tile 1 alternates 1, 2; tile 2 shows 2, 1
    animated.frameLength = 250000;
    kztools::STileset old = Set("ts_old");
    old.version = 1;
    g.tilesets = {animated, Set("ts_grass"), Set("ts_water"), old, Set("TS_GRASS")};
    Load(g);
    ASSERT_EQ(Background_GetCount(), 5);
    EXPECT_EQ(Background_Find("ts_water"), 0);  // the lower index wins
    EXPECT_EQ(Background_Find("ts_grass"), 1);  // case matters
    EXPECT_EQ(Background_Find("ts_none"), -1);
    EXPECT_STREQ(Background_GetName(4), "TS_GRASS");
    EXPECT_STREQ(Background_GetName(5), "<undefined>");
    EXPECT_STREQ(Background_GetName(-1), "<undefined>");
    const CBackground* w = Background_GetByIndex(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->frameLength, 250000);
    // Frames wrap by the frame count; indices past the tile count show nothing.
    const struct {
        uint32_t tile;
        int32_t frame;
        uint32_t shown;
    } frames[] = {{1, 0, 1}, {1, 1, 2}, {1, 3, 2}, {2, 0, 2}, {2, 1, 1}, {0, 0, 0}, {3, 0, 0}, {0x7FFFF, 0, 0}};
    for (const auto& f : frames) EXPECT_EQ(w->FrameOf(f.tile, f.frame), f.shown) << f.tile << "/" << f.frame;
    // A version-1 record has no tile fields and is neither drawn nor animated.
    const CBackground* o = Background_GetByIndex(3);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->tile_width, 0);
    EXPECT_EQ(o->frame_count, 0);
    EXPECT_EQ(o->collisionSprite, -1);
    EXPECT_FALSE(o->CanDraw());
    EXPECT_EQ(o->FrameOf(1, 0), 0u);
    CLayerTilemapElement map;
    map.tileset_index = 3;
    map.frame = 0.5f;
    Tileset_AnimateTilemap(&map, 60);
    EXPECT_EQ(map.frame, 0.5f);
    // The animation: 1,000,000 / 250,000 us / 60 fps = 1/15 frame per game frame, wrapped at 2.
    map.tileset_index = 0;
    map.frame = 1.95f;
    Tileset_AnimateTilemap(&map, 60);
    EXPECT_NEAR(map.frame, 1.95f + 1.0f / 15 - 2, 1e-5);
}

// A data file without tile sets (no BGND chunk at all) read after one with them: the table is
// emptied at the start of the reading, not left pointing into the earlier file's image.
TEST_F(TilesetTest, ACountOfZeroLeavesAnEmptyTable)
{
    kztools::CGame g;
    g.tilesets = {Set("ts_a")};
    Load(g);
    ASSERT_EQ(Background_Find("ts_a"), 0);
    g.tilesets.clear();
    Load(g);
    EXPECT_EQ(Background_GetCount(), 0);
    EXPECT_EQ(Background_Find("ts_a"), -1);
    EXPECT_STREQ(Background_GetName(0), "<undefined>");
    std::vector<int32_t> indices;
    Background_CollectIndices(indices);
    EXPECT_TRUE(indices.empty());
}

// Offsets and frame tables are bounded by the chunk: a record claiming more tiles than the chunk
// holds fails the load with a message and leaves the table empty.
TEST_F(TilesetTest, AFrameTablePastTheChunkFailsCleanly)
{
    kztools::CGame g;
    g.tilesets = {Set("ts_a", 2, 1)};
    std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(g);
    // Find the BGND chunk and raise the first record's tile count.
    size_t pos = 8;
    while (pos + 8 <= bytes.size() && std::memcmp(bytes.data() + pos, "BGND", 4) != 0)
        pos += 8 + ReadLE32(bytes.data() + pos + 4);
    ASSERT_LT(pos + 8, bytes.size());
    const uint32_t record = ReadLE32(bytes.data() + pos + 12);
    bytes[record + 48] = 0xFF;
    bytes[record + 49] = 0xFF;
    DataFile_SetImageCopy(bytes.data(), (uint32_t)bytes.size());
    CChunk chunk;
    Chunk_SetTag(&chunk, DataImage_Start() + pos);
    chunk.data = DataImage_Start() + pos + 8;
    chunk.size = ReadLE32(bytes.data() + pos + 4);
    chunk.fileOffset = uint32_t(pos + 8);
    EXPECT_FALSE(Background_LoadChunk(chunk));
    EXPECT_EQ(Background_GetCount(), 0);
    // An offset of 0 leaves its slot empty.
    std::memset(bytes.data() + pos + 12, 0, 4);
    DataFile_SetImageCopy(bytes.data(), (uint32_t)bytes.size());
    chunk.data = DataImage_Start() + pos + 8;
    EXPECT_TRUE(Background_LoadChunk(chunk));
    EXPECT_EQ(Background_GetCount(), 1);
    EXPECT_FALSE(Background_Exists(0));
    DataImage_Clear();
}

// The cells a view makes visible: one extra column and row for partial tiles, the whole map with
// culling off, nothing for a rectangle beside the map.
TEST(TilemapRange, ViewOfAThousandSquareMap)
{
    const struct {
        const char* what;
        float cull[4];
        float x, y;
        bool culling;
        int32_t expect[4];
    } cases[] = {
        {"640 x 480 view at the origin", {0, 0, 640, 480}, 0, 0, true, {0, 0, 21, 16}},
        {"scrolled by half a tile", {16, 16, 656, 496}, 0, 0, true, {0, 0, 21, 16}},
        {"scrolled view", {320, 64, 960, 544}, 0, 0, true, {10, 2, 31, 18}},
        {"map moved right", {0, 0, 640, 480}, 320, 0, true, {0, 0, 11, 16}},
        {"culling off", {0, 0, 640, 480}, 0, 0, false, {0, 0, 1000, 1000}},
        {"past the map's end", {40000, 0, 40640, 480}, 0, 0, true, {1000, 0, 1000, 16}},
    };
    for (const auto& c : cases) {
        int32_t r[4];
        Tileset_VisibleRange(c.cull, c.x, c.y, 32, 32, 1000, 1000, c.culling, r);
        EXPECT_EQ((std::vector<int32_t>(r, r + 4)), (std::vector<int32_t>(c.expect, c.expect + 4))) << c.what;
    }
}

}  // namespace

#include "tests/layer/LayerFixture.h"

namespace {

double TileNum(const RValue& v) { return RValue_Kind(&v) == VALUE_REAL || RValue_Kind(&v) == VALUE_BOOL ? v.val : -999; }

TEST(TileData, WordsAreComposedWithoutMasks)
{
    Code_Function_Free();
    LayerManager::RegisterFunctions();
    const struct {
        const char* fn;
        std::vector<double> args;
        double expect;
    } cases[] = {
        {"tile_set_index", {0, 0x80005}, 0x80005},           // bit 19 of the index reaches the word
        {"tile_get_index", {0x80005}, 5},                    // but is not part of the index
        {"tile_set_mirror", {5, 0.5}, 5},                    // 0.5 is off
        {"tile_set_mirror", {5, 0.51}, 0x10000005},          // above it is on
        {"tile_set_flip", {0x20000005, 0}, 5},
        {"tile_set_rotate", {-2147483648.0, 1}, -1073741824.0},  // bit 31 stays; the result is signed
        {"tile_set_empty", {0x1234567}, 0x1200000},
        {"tile_get_empty", {0x10000000}, 1},
        {"tile_get_empty", {0x10000001}, 0},
        {"tile_get_rotate", {0x40000000}, 1},
        {"tile_get_mirror", {0x20000000}, 0},
    };
    for (const auto& c : cases) {
        std::vector<RValue> args;
        for (double d : c.args) args.push_back(Real(d));
        EXPECT_EQ(TileNum(CallBuiltin(c.fn, args)), c.expect) << c.fn;
    }
    Code_Function_Free();
}

class TilemapBuiltinTest : public layertest::LayerTest {
protected:
    CLayerTilemapElement* map = nullptr;
    int32_t id = -1;
    void Make(int32_t tiles)
    {
        kztools::CGame g;
        kztools::STileset t;
        t.name = "ts";
        t.tileCount = tiles;
        g.tilesets = {t};
        Load(g);
        CRoom* room = EnterRoom();
        CLayer* l = Layer(room, 0, "tiles");
        map = static_cast<CLayerTilemapElement*>(LayerManager::TakeElement(kLayerElementTilemap));
        map->tileset_index = 0;
        id = LayerManager::AddNewElement(room, l, map, false);
        ASSERT_TRUE(LayerManager::ResizeTilemap(map, 4, 3));
    }
    void TearDown() override
    {
        Background_Clear();
        Layer_SetGlobalTileMask(kTileDataMask);
        LayerTest::TearDown();
    }
};

TEST_F(TilemapBuiltinTest, SetChecksTheMaskedIndexAgainstTheTileSetAndStoresTheWordUnmasked)
{
    Make(10);
    EXPECT_EQ(TileNum(CallBuiltin("tilemap_get_global_mask", {})), 2147483647.0);
    EXPECT_EQ(TileNum(CallBuiltin("tilemap_set", {Real(id), Real(9), Real(1), Real(2)})), 1);
    EXPECT_EQ(TileNum(CallBuiltin("tilemap_get", {Real(id), Real(1), Real(2)})), 9);
    console.lines.clear();
    EXPECT_EQ(TileNum(CallBuiltin("tilemap_set", {Real(id), Real(10), Real(0), Real(0)})), 0);
    EXPECT_TRUE(console.Has("tilemap_set() - tile index outside tile set size\n"));
    // With the mask 0xFFFF the index of 0x10000 is 0: stored as given.
    CallBuiltin("tilemap_set_mask", {Real(id), Real(0xFFFF)});
    EXPECT_EQ(TileNum(CallBuiltin("tilemap_set", {Real(id), Real(0x10000), Real(0), Real(0)})), 1);
    EXPECT_EQ(TileNum(CallBuiltin("tilemap_get", {Real(id), Real(0), Real(0)})), 0x10000);
    // Cells outside the map.
    EXPECT_EQ(TileNum(CallBuiltin("tilemap_get", {Real(id), Real(4), Real(0)})), -1);
    EXPECT_EQ(TileNum(CallBuiltin("tilemap_set", {Real(id), Real(1), Real(-1), Real(0)})), 0);
    // Missing tilemaps are reported on the console.
    console.lines.clear();
    EXPECT_EQ(TileNum(CallBuiltin("tilemap_get", {Real(9999), Real(0), Real(0)})), -1);
    EXPECT_TRUE(console.Has("tilemap_get() - couldn't find specified tilemap\n"));
}

TEST_F(TilemapBuiltinTest, GetIdTakesTheTilemapNearestTheTail)
{
    Make(4);
    CRoom* room = g_RunRoom;
    CLayer* l = LayerManager::GetLayerFromName(room, "tiles");
    auto* second = static_cast<CLayerTilemapElement*>(LayerManager::TakeElement(kLayerElementTilemap));
    const int32_t other = LayerManager::AddNewElement(room, l, second, false);
    RValue r = CallBuiltin("layer_tilemap_get_id", {Real(l->id)});
    ASSERT_EQ(RValue_Kind(&r), VALUE_REF);
    const int32_t got = (int32_t)(uint32_t)(uint64_t)r.v64;
    int32_t tail = -1;
    for (CLayerElementBase* e = l->elements.last; e && tail < 0; e = e->prev)
        if (e->type == kLayerElementTilemap) tail = e->id;
    EXPECT_EQ(got, tail);
    EXPECT_TRUE(got == id || got == other);
}

// A record may lie at any offset of its chunk: one at an odd offset loads, and its frame table is
// read as the little-endian words it holds there (not as aligned words, which the address of such a
// table is not), by the frame lookup and by tileset_get_info.
TEST_F(TilemapBuiltinTest, ARecordAtAnOddOffsetReadsItsFrameTable)
{
    std::vector<uint8_t> image;
    auto put = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) image.push_back(uint8_t(v >> (8 * k)));
    };
    const uint32_t tiles[] = {0, 0, 1, 2, 2, 1};  // tile 1 alternates 1, 2; tile 2 shows 2, 1
    const uint32_t recordSize = 64 + 4 * 6, chunkSize = 8 + 1 + recordSize;
    image = {'F', 'O', 'R', 'M'};
    put(8 + chunkSize);
    image.insert(image.end(), {'B', 'G', 'N', 'D'});
    put(chunkSize);
    put(1);       // one set
    put(16 + 9);  // at file offset 25: after the count, the offset and one spare byte
    image.push_back(0);
    for (uint32_t v : {0u, 0u, 0u, 0u, 0u, 2u}) put(v);  // no name, flags, no page entry, version 2
    for (uint32_t v : {16u, 16u, 0u, 0u, 2u, 2u, 3u, 0xFFFFFFFFu}) put(v);  // tile fields: 3 tiles of 2 frames
    put(250000);
    put(0);
    for (uint32_t v : tiles) put(v);
    ASSERT_EQ(image.size(), size_t(16 + chunkSize));
    DataFile_SetImageCopy(image.data(), uint32_t(image.size()));
    CChunk chunk;
    Chunk_SetTag(&chunk, DataImage_Start() + 8);
    chunk.data = DataImage_Start() + 16;
    chunk.size = chunkSize;
    chunk.fileOffset = 16;
    ASSERT_TRUE(Background_LoadChunk(chunk));
    const CBackground* b = Background_GetByIndex(0);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->CanDraw());
    EXPECT_EQ(b->FrameOf(1, 0), 1u);
    EXPECT_EQ(b->FrameOf(1, 1), 2u);
    EXPECT_EQ(b->FrameOf(2, 0), 2u);
    EXPECT_EQ(b->FrameOf(2, 3), 1u);
    // The info's frames: tile 1 shows 1, 2 and tile 2 shows 2, 1 (tile 0 is not animated).
    RValue info = CallBuiltin("tileset_get_info", {Real(0)});
    ASSERT_EQ(RValue_Kind(&info), VALUE_OBJECT);
    const RValue* frames = KZObjectBase_FindVarByName(info.obj, "frames");
    ASSERT_TRUE(frames && RValue_Kind(frames) == VALUE_OBJECT);
    EXPECT_EQ(KZObjectBase_FindVarByName(frames->obj, "0"), nullptr);
    const struct {
        const char* tile;
        double shown[2];
    } animated[] = {{"1", {1, 2}}, {"2", {2, 1}}};
    for (const auto& a : animated) {
        const RValue* row = KZObjectBase_FindVarByName(frames->obj, a.tile);
        ASSERT_TRUE(row && RValue_Kind(row) == VALUE_ARRAY && row->arr) << a.tile;
        ASSERT_EQ(Array_GetLength(row->arr), 2) << a.tile;
        for (int k = 0; k < 2; ++k) EXPECT_EQ(Array_GetItemAddress(row->arr, k)->val, a.shown[k]) << a.tile << "/" << k;
    }
    RValue_Free(&info);
    Background_Clear();
    DataImage_Clear();
}

}  // namespace
