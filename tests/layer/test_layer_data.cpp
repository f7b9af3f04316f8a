// Room layer data: the layer records of a writer-built ROOM chunk read into the room record and
// copied into running rooms, authored effects, packed tilemap cells, records that do not fit the
// data file, and saved layers written and read back through a buffer.
#include <cstring>

#include "runner/datafile/DataImage.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "tests/common/BufferBytes.h"
#include "tests/layer/LayerFixture.h"

using namespace layertest;

namespace {

class LayerDataTest : public LayerTest {
protected:
    static kztools::SInstance Inst(int32_t id)
    {
        kztools::SInstance i;
        i.object = 0;
        i.id = id;
        return i;
    }
    kztools::CGame Game()
    {
        kztools::CGame g;
        g.header.lastInstanceId = 100010;
        g.objects.push_back(Obj("obj_a"));
        kztools::SRoom r;
        r.name = "rm_data";
        r.instances = {Inst(100001), Inst(100002)};

        kztools::SLayer bg;
        bg.name = "Back";
        bg.id = 11;
        bg.type = 1;
        bg.depth = 300;
        bg.bgSprite = 2;
        bg.bgColour = 0x40102030;
        // An authored effect: a colour with "#", one without, a number, a picture file (ignored) and
        // a name that comes back in a later run.
        bg.effectType = "_filter_tint";
        bg.effectProperties = {{1, "g_Tint", "#FF8040C0"}, {1, "g_Plain", "80FF00"}, {0, "g_Amount", "2.5"},
                               {2, "g_Tex", "pic.png"},    {0, "g_Tint", "1"},        {2, "g_Name", "glow"}};

        kztools::SLayer inst;
        inst.name = "Inst";
        inst.id = 12;
        inst.depth = 100;
        inst.instances = {100001, 100002};

        kztools::SLayer assets;
        assets.name = "Assets";
        assets.id = 13;
        assets.type = 3;
        assets.depth = 50;
        kztools::SLegacyTile t1;
        t1.x = 4;
        t1.y = 8;
        t1.background = 3;
        t1.sourceX = 16;
        t1.width = 16;
        t1.height = 16;
        t1.colour = 0x80FF0000u;
        kztools::SLegacyTile t2 = t1;
        t2.x = 20;
        assets.legacyTiles = {t1, t2};
        kztools::SAssetSprite s1;
        s1.name = "s_first";
        s1.sprite = 1;
        s1.x = 10;
        s1.y = 20;
        s1.imageIndex = 2;
        s1.colour = 0xFF00FF00u;
        kztools::SAssetSprite s2 = s1;
        s2.name = "s_second";
        assets.sprites = {s1, s2};
        kztools::SAssetSequence q;
        q.name = "q";
        q.sequence = 3;
        q.headPosition = 1.5f;
        assets.sequences = {q};
        kztools::SAssetParticles p;
        p.name = "p";
        p.system = 4;
        assets.particleSystems = {p};
        kztools::SAssetText x;
        x.name = "label";
        x.text = "Hello";
        x.font = 1;
        x.alignment = 0x0201;
        x.wrap = true;
        assets.texts = {x};

        kztools::SLayer tiles;
        tiles.name = "Tiles";
        tiles.id = 14;
        tiles.type = 4;
        tiles.depth = 200;
        tiles.tileset = 0;
        tiles.tilesWide = 3;
        tiles.tilesHigh = 2;
        tiles.tiles = {5, 5, 5, 5, 1, 2};
        kztools::SLayer none = tiles;
        none.name = "NoTiles";
        none.id = 15;
        none.tileset = -1;
        kztools::SLayer fx;
        fx.name = "Fx";
        fx.id = 16;
        fx.type = 6;
        fx.effectType = "_filter_blur";
        r.layers = {bg, inst, assets, tiles, none, fx};
        g.rooms.push_back(r);
        g.header.roomOrder = {0};
        return g;
    }
    static std::vector<std::string> Names(const CLayer* l)
    {
        std::vector<std::string> names;
        for (CLayerElementBase* e = l->elements.first; e; e = e->next)
            names.push_back(e->name ? e->name : std::to_string(e->type));
        return names;
    }
    CRoom* Enter()
    {
        CRoom* live = EnterRoom();
        CRoom::Assign(live, Room_GetByIndex(0), true, true);
        LayerManager::RoomStartLayers(live);
        return live;
    }
};

TEST_F(LayerDataTest, RecordsHoldGroupsReversedAndRoomsInFileOrder)
{
    Load(Game());
    CRoom* record = Room_GetByIndex(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(LayerIds(record), (std::vector<int32_t>{16, 13, 12, 14, 15, 11}));  // ascending depth
    CLayer* assets = LayerManager::GetLayerFromID(record, 13);
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(Names(assets), (std::vector<std::string>{"label", "p", "q", "s_second", "s_first", "7", "7"}));
    EXPECT_EQ(InstanceIds(LayerManager::GetLayerFromID(record, 12)), (std::vector<int32_t>{100002, 100001}));
    EXPECT_FALSE(assets->elements.first->realised);
    // The tiles layer naming tile set -1 has no tilemap.
    EXPECT_EQ(LayerManager::GetLayerFromID(record, 15)->elements.count, 0);

    CRoom* live = Enter();
    CLayer* la = LayerManager::GetLayerFromID(live, 13);
    ASSERT_NE(la, nullptr);
    EXPECT_EQ(Names(la), (std::vector<std::string>{"7", "7", "s_first", "s_second", "q", "p", "label"}));
    EXPECT_EQ(InstanceIds(LayerManager::GetLayerFromID(live, 12)), (std::vector<int32_t>{100001, 100002}));
    // The record's layer order and ids, kept.
    EXPECT_EQ(LayerIds(live), LayerIds(record));
    std::vector<int32_t> firstIds = ElementIds(la);
    std::vector<int32_t> recordIds = ElementIds(assets);
    EXPECT_EQ(std::vector<int32_t>(firstIds.rbegin(), firstIds.rend()), recordIds);

    // Fields reach the running room's elements.
    auto* tile = static_cast<CLayerTileElement*>(la->elements.first);
    EXPECT_EQ(tile->x, 4.0f);
    EXPECT_EQ(tile->sprite_index, 3);
    EXPECT_EQ(tile->xo, 16);
    EXPECT_EQ(tile->image_blend, 0xFF0000);
    EXPECT_NEAR(tile->image_alpha, 128.0f / 255.0f, 1e-6);
    EXPECT_TRUE(tile->visible);
    auto* sprite = static_cast<CLayerSpriteElement*>(tile->next->next);
    EXPECT_EQ(sprite->sprite_index, 1);
    EXPECT_EQ(sprite->framePos, 2.0f);
    EXPECT_EQ(sprite->image_index, 2.0f);
    EXPECT_EQ(sprite->y, 20.0f);
    EXPECT_EQ(sprite->image_blend, 0x00FF00);
    auto* text = static_cast<CLayerTextElement*>(la->elements.last);
    EXPECT_STREQ(text->text, "Hello");
    EXPECT_FALSE(text->ownsText);
    EXPECT_EQ(text->alignment, 0x0201u);
    EXPECT_TRUE(text->wrap);
    auto* seq = static_cast<CLayerSequenceElement*>(sprite->next->next);
    EXPECT_EQ(seq->seq_id, 3);
    EXPECT_EQ(seq->head_position, 1.5f);
    EXPECT_FALSE(seq->realised);  // no sequence module: the element waits
    EXPECT_TRUE(console.Has("Couldn't create new sequence instance for layer element\n"));
    // The tilemap's cells, unpacked into cells of the running room's own.
    auto* tm = static_cast<CLayerTilemapElement*>(LayerManager::GetLayerFromID(live, 14)->elements.first);
    ASSERT_NE(tm, nullptr);
    EXPECT_TRUE(tm->ownsTiles);
    EXPECT_EQ(std::vector<uint32_t>(tm->tiles, tm->tiles + 6), (std::vector<uint32_t>{5, 5, 5, 5, 1, 2}));
    auto* recordMap = static_cast<CLayerTilemapElement*>(LayerManager::GetLayerFromID(record, 14)->elements.first);
    EXPECT_FALSE(recordMap->ownsTiles);
    EXPECT_TRUE(Wad_ContainsPointer(recordMap->tiles));

    // An element made at run time gets a fresh id; entering again gives the record's ids again.
    int32_t made = AddSprite(live, la);
    for (int32_t id : recordIds) EXPECT_NE(made, id);
    CRoom* again = Enter();
    EXPECT_EQ(ElementIds(LayerManager::GetLayerFromID(again, 13)), firstIds);
    EXPECT_EQ(LayerManager::GetElementFromID(again, made), nullptr);
}

// A colour property with "#" gives four floats, lowest byte first; one without stays zero; a
// picture file takes no part; a name that comes back in another run starts another parameter.
TEST_F(LayerDataTest, AuthoredEffectsBecomeParameters)
{
    Load(Game());
    const LayerEffectInfo* info = LayerManager::GetLayerFromID(Room_GetByIndex(0), 11)->effectInfo;
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->type, "_filter_tint");
    EXPECT_TRUE(info->singleLayerOnly);
    ASSERT_EQ(info->paramCount, 5);
    const char* names[] = {"g_Tint", "g_Plain", "g_Amount", "g_Tint", "g_Name"};
    const int32_t counts[] = {4, 4, 1, 1, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(info->params[i].name, names[i]);
        EXPECT_EQ(info->params[i].count, counts[i]);
    }
    auto* tint = static_cast<float*>(info->params[0].values);
    EXPECT_FLOAT_EQ(tint[0], 0xC0 / 255.0f);
    EXPECT_FLOAT_EQ(tint[1], 0x40 / 255.0f);
    EXPECT_FLOAT_EQ(tint[2], 0x80 / 255.0f);
    EXPECT_FLOAT_EQ(tint[3], 1.0f);
    auto* plain = static_cast<float*>(info->params[1].values);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(plain[k], 0.0f);
    EXPECT_FLOAT_EQ(static_cast<float*>(info->params[2].values)[0], 2.5f);
    EXPECT_EQ(info->params[4].kind, 4);
    EXPECT_STREQ(static_cast<char**>(info->params[4].values)[0], "glow");
    // An effect layer's effect applies below it; a running room deep-copies the info.
    EXPECT_FALSE(LayerManager::GetLayerFromID(Room_GetByIndex(0), 16)->effectInfo->singleLayerOnly);
    CRoom* live = Enter();
    const LayerEffectInfo* copy = LayerManager::GetLayerFromID(live, 11)->effectInfo;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, info);
    EXPECT_EQ(copy->paramCount, 5);
    EXPECT_FLOAT_EQ(static_cast<float*>(copy->params[0].values)[0], 0xC0 / 255.0f);
}

// Hand-made images: a layer list at offset 4 with one record at 12, so that each failure is
// exactly where the test puts it.
class LayerImageTest : public LayerTest {
protected:
    std::vector<uint8_t> image;
    void Word(uint32_t w)
    {
        for (int k = 0; k < 4; ++k) image.push_back(uint8_t(w >> (8 * k)));
    }
    // A tiles record of width x height cells followed by `packed`.
    void TilesImage(int32_t width, int32_t height, const std::vector<uint8_t>& packed)
    {
        image.clear();
        Word(0);
        Word(1);   // list: one record
        Word(12);  // at 12
        for (uint32_t w : {0u, 40u, 4u, 0u, 0u, 0u, 0u, 0u, 1u, 1u, 0u, 0u}) Word(w);
        Word(0);  // tile set 0
        Word(uint32_t(width));
        Word(uint32_t(height));
        image.insert(image.end(), packed.begin(), packed.end());
    }
    bool Read(CRoom* room)
    {
        DataImage_Set(image.data(), uint32_t(image.size()), false);
        return Room_ReadLayers(room, 4);
    }
    void TearDown() override
    {
        for (CRoom* r : rooms) Room_FreeLayers(r);
        DataImage_Clear();
        LayerTest::TearDown();
    }
};

TEST_F(LayerImageTest, TilemapsMustFitTheDataFile)
{
    // 2 x 2 from one run: read; the copy unpacks four cells.
    TilesImage(2, 2, {0x83, 9, 0, 0, 0});
    CRoom* record = NewRoom();
    ASSERT_TRUE(Read(record));
    CRoom* live = NewRoom();
    Room_CopyLayers(live, record);
    auto* t = static_cast<CLayerTilemapElement*>(LayerManager::GetLayerFromID(live, 40)->elements.first);
    EXPECT_EQ(std::vector<uint32_t>(t->tiles, t->tiles + 4), (std::vector<uint32_t>{9, 9, 9, 9}));
    Room_FreeLayers(live);
    Room_FreeLayers(record);
    // More cells than the bytes left could ever hold, and a negative size: refused.
    for (auto size : {std::pair<int32_t, int32_t>{100000, 100000}, {-1, 4}, {0x10000, 0x10000}}) {
        TilesImage(size.first, size.second, {0x83, 9, 0, 0, 0});
        CRoom* bad = NewRoom();
        EXPECT_FALSE(Read(bad)) << size.first;
        EXPECT_EQ(bad->layers.count, 0);
    }
    // A stream cut short at the end of the image: what there is, and the mismatch reported.
    TilesImage(3, 1, {0x81, 1, 0, 0, 0, 0x01, 2, 0});
    CRoom* cut = NewRoom();
    ASSERT_TRUE(Read(cut));
    CRoom* cutLive = NewRoom();
    Room_CopyLayers(cutLive, cut);
    auto* c = static_cast<CLayerTilemapElement*>(LayerManager::GetLayerFromID(cutLive, 40)->elements.first);
    EXPECT_EQ(std::vector<uint32_t>(c->tiles, c->tiles + 3), (std::vector<uint32_t>{1, 1, 0}));
    EXPECT_TRUE(console.Has("size mismatch got 2 expected 3 - sz=1\n"));
    // A record that starts outside the image.
    image = {0, 0, 0, 0, 1, 0, 0, 0, 0xF0, 0, 0, 0};
    EXPECT_FALSE(Read(NewRoom()));
}

// A layer or tilemap without a name is saved with the one-character text 0x04, like every missing
// text of a save, and reads back without a name (not as an empty or a 0x04 name).
TEST_F(LayerDataTest, SavedLayerWithoutNamesWritesTheMissingText)
{
    CRoom* room = EnterRoom();
    CLayer* l = Layer(room, 5);
    l->name = nullptr;
    auto* tm = static_cast<CLayerTilemapElement*>(LayerManager::TakeElement(kLayerElementTilemap));
    LayerManager::AddNewElement(room, l, tm, true);
    ASSERT_EQ(tm->name, nullptr);

    Buffer_Standard one(0, eBuffer_Grow, 1);
    ASSERT_TRUE(CLayer::Serialise(l, &one));
    one.Seek(0, 0);
    RValue v;
    RValue_InitReal(&v, 0);
    ASSERT_EQ(one.Read(eBuffer_S32, &v), 0);  // id
    RValue_Free(&v);
    char* name = one.ReadString();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "\x04");
    KZ_FREE(name);

    one.Seek(0, 0);
    CRoom* back = NewRoom();
    ASSERT_TRUE(Room_ReadSavedLayer(back, &one));
    ASSERT_NE(back->layers.first, nullptr);
    EXPECT_EQ(back->layers.first->name, nullptr);
    ASSERT_NE(back->layers.first->elements.first, nullptr);
    ASSERT_EQ(back->layers.first->elements.first->type, kLayerElementTilemap);
    EXPECT_EQ(static_cast<CLayerTilemapElement*>(back->layers.first->elements.first)->name, nullptr);
}

// Saved layers: written by the room saver and read back by the room loader, with fresh element
// ids; a stream cut short or a tilemap larger than what is left is refused and changes nothing.
TEST_F(LayerDataTest, SavedLayersRoundTripThroughABuffer)
{
    CRoom* room = EnterRoom();
    CLayer* l = Layer(room, -20, "Saved");
    l->xoffset = 3;
    l->vspeed = -1.5f;
    l->shaderID = 4;
    RValue script;
    RValue_SetReal(&script, 6);
    CLayer::SetBeginScript(l, &script);
    auto* bg = static_cast<CLayerBackgroundElement*>(LayerManager::TakeElement(kLayerElementBackground));
    bg->background = new LayerBackground();
    bg->background->sprite_index = 9;
    bg->background->blendAlpha = 0.25f;
    LayerManager::AddNewElement(room, l, bg, true);
    auto* tm = static_cast<CLayerTilemapElement*>(LayerManager::TakeElement(kLayerElementTilemap));
    tm->tileset_index = 2;
    tm->x = 8;
    LayerManager::ResizeTilemap(tm, 3, 2);
    for (uint32_t k = 0; k < 6; ++k) tm->tiles[k] = 0x10000000u | k;
    tm->data_mask = 0xFFFF;
    LayerManager::AddNewElement(room, l, tm, true);
    std::vector<int32_t> tileIds;
    for (int k = 0; k < 2; ++k) {
        auto* t = static_cast<CLayerTileElement*>(LayerManager::TakeElement(kLayerElementTile));
        t->visible = true;
        t->sprite_index = 5;
        t->x = float(10 * k);
        t->xo = 32;
        t->image_blend = (int32_t)0xFF00FF00u;
        tileIds.push_back(LayerManager::AddNewElement(room, l, t, true));
    }
    AddSprite(room, l, 7);

    Buffer_Standard buf(0, eBuffer_Grow, 1);
    ASSERT_TRUE(CRoom::WriteToSaveBuffer(room, &buf));
    buf.Seek(0, 0);
    CRoom* back = NewRoom();
    ASSERT_TRUE(CRoom::LoadFromBuffer(back, &buf, false));
    CLayer* r = LayerManager::GetLayerFromID(back, l->id);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "Saved");
    EXPECT_EQ(r->depth, -20);
    EXPECT_EQ(r->xoffset, 3.0f);
    EXPECT_EQ(r->vspeed, -1.5f);
    EXPECT_EQ(r->shaderID, 4);
    EXPECT_EQ(r->beginScript.val, 6.0);
    EXPECT_EQ(r->elements.count, 5);
    int tiles = 0;
    for (CLayerElementBase* e = r->elements.first; e; e = e->next) {
        switch (e->type) {
        case kLayerElementTile: {
            ++tiles;
            auto* t = static_cast<CLayerTileElement*>(e);
            EXPECT_EQ(t->xo, 32);
            EXPECT_EQ((uint32_t)t->image_blend, 0xFF00FF00u);
            for (int32_t id : tileIds) EXPECT_NE(e->id, id);  // fresh ids
            break;
        }
        case kLayerElementTilemap: {
            auto* t = static_cast<CLayerTilemapElement*>(e);
            EXPECT_EQ(t->tileset_index, 2);
            EXPECT_EQ(t->width, 3);
            EXPECT_EQ(t->tiles[5], 0x10000005u);
            EXPECT_EQ(t->data_mask, 0xFFFFu);
            break;
        }
        case kLayerElementBackground:
            EXPECT_EQ(static_cast<CLayerBackgroundElement*>(e)->background->sprite_index, 9);
            EXPECT_EQ(static_cast<CLayerBackgroundElement*>(e)->background->blendAlpha, 0.25f);
            break;
        case kLayerElementSprite: EXPECT_EQ(static_cast<CLayerSpriteElement*>(e)->sprite_index, 7); break;
        default: ADD_FAILURE() << e->type;
        }
    }
    EXPECT_EQ(tiles, 2);

    // One layer alone, then cut short at every length: refused, the room left as it was.
    Buffer_Standard one(0, eBuffer_Grow, 1);
    ASSERT_TRUE(CLayer::Serialise(l, &one));
    for (int32_t cut = 0; cut < one.UsedSize(); cut += 7) {
        auto part = BufferOver(one.Data(), size_t(cut));
        CRoom* target = NewRoom();
        EXPECT_FALSE(Room_ReadSavedLayer(target, part.get())) << cut;
        EXPECT_EQ(target->layers.count, 0);
    }
    // A tilemap claiming more cells than the bytes left (60000 x 60000 with a few words behind).
    Buffer_Standard hostile(0, eBuffer_Grow, 1);
    auto num = [&](int type, double v) {
        RValue r;
        RValue_InitReal(&r, v);
        hostile.Write(type, &r);
    };
    auto str = [&](const char* t) {
        RValue r;
        RValue_InitString(&r, t);
        hostile.Write(eBuffer_String, &r);
        RValue_Free(&r);
    };
    num(eBuffer_S32, 77);
    str("hostile");
    num(eBuffer_S32, 0);
    for (int k = 0; k < 4; ++k) num(eBuffer_F32, 0);
    for (int k = 0; k < 6; ++k) num(eBuffer_S32, k < 2 ? 1 : -1);
    num(eBuffer_S32, 0);  // no backgrounds
    num(eBuffer_S32, 1);  // one tilemap
    num(eBuffer_S32, 0);
    str("map");
    num(eBuffer_F32, 0);
    num(eBuffer_F32, 0);
    num(eBuffer_S32, 60000);
    num(eBuffer_S32, 60000);
    num(eBuffer_F32, 0);
    for (int k = 0; k < 16; ++k) num(eBuffer_U32, 1);
    hostile.Seek(0, 0);
    CRoom* target = NewRoom();
    EXPECT_FALSE(Room_ReadSavedLayer(target, &hostile));
    EXPECT_EQ(target->layers.count, 0);
}

}  // namespace
