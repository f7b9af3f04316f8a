// Collision tests against tilemap cells: the five shape tests on a writer-built tile set whose
// collision sprite has a precise mask, the tile quad's corner transforms, and the collision
// built-ins taking tilemap references (alone, in arrays, in list forms, in move_and_collide).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/background/Background.h"
#include "runner/datafile/Options.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_List.h"
#include "runner/function/Function_CollisionList.h"
#include "runner/function/Function_Game.h"
#include "runner/gc/ScriptArray.h"
#include "runner/layer/Layer.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/motion/Collision_Tilemap.h"
#include "runner/motion/Command_Builtins.h"
#include "runner/object/ObjectLists.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/ValueConvert.h"
#include "tests/instance/InstFixture.h"
#include "tools/datawin/Png.h"
#include "tools/datawin/SpriteMasks.h"

namespace {

using namespace insttest;

constexpr float kOx = 100, kOy = 60;  // the map's origin: element (100, 50) on a layer offset by (0, 10)

// The collision sprite is two 16 x 16 tiles side by side; image tile 1 is solid only in its four
// left columns (image x 16..19), so a mirrored cell is solid only at its right edge.
kztools::SImageRGBA TileImage()
{
    kztools::SImageRGBA img;
    img.width = 32;
    img.height = 16;
    img.rgba.assign(32 * 16 * 4, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 20; ++x) img.rgba[size_t(y * 32 + x) * 4 + 3] = 255;
    return img;
}

class TilemapCollision : public InstTest {
protected:
    CRoom* room = nullptr;
    CLayerTilemapElement* map = nullptr;
    int32_t mapId = -1;
    RValue mapRef;

    void SetUp() override
    {
        InstTest::SetUp();
        kztools::CGame g;
        g.header.lastInstanceId = 100000;
        const kztools::SImageRGBA img = TileImage();
        kztools::STexture t;
        kztools::Png_EncodeRGBA(img.rgba, 32, 16, t.image);
        t.width = 32;
        t.height = 16;
        g.textures.push_back(t);
        kztools::SPageEntry e;
        e.srcW = e.drawW = e.frameW = 32;
        e.srcH = e.drawH = e.frameH = 16;
        g.pageEntries.push_back(e);
        kztools::SSprite s;
        s.name = "spr_tiles";
        s.width = 32;
        s.height = 16;
        s.bboxRight = 31;
        s.bboxBottom = 15;
        s.collisionKind = 1;
        s.frames = {0};
        s.masks = kztools::Sprite_BuildMasks(s, g.pageEntries, {img}, true, 0);
        g.sprites.push_back(s);
        kztools::SSprite box;  // an 8 x 8 box, origin at its top-left corner
        box.name = "spr_box";
        box.width = box.height = 8;
        box.bboxRight = box.bboxBottom = 7;
        box.frames = {0};
        g.sprites.push_back(box);
        kztools::SObject o = Obj("obj_box");
        o.sprite = 1;
        g.objects.push_back(o);
        // Tile 1 shows image tile 1; tile 2's frame-table entry is 0 (shows nothing).
        kztools::STileset ts;
        ts.name = "ts_walls";
        ts.columns = 2;
        ts.tileCount = 3;
        ts.frames = {0, 1, 0};
        ts.collisionSprite = 0;
        g.tilesets = {ts};
        Sprite_InstallModule();
        Collision_InstallInstanceServices();
        Load(g);
        ObjectLists_BuildCollisionPairs();
        Options_Get().inclusiveBoxes = false;
        room = EnterRoom();
        room->width = room->height = 400;
        LayerManager::SetTargetRoomIndex(-1);
        CLayer* layer = LayerManager::AddLayer(room, 0, "tiles", kLayerKindRoom);
        layer->yoffset = 10;
        map = static_cast<CLayerTilemapElement*>(LayerManager::TakeElement(kLayerElementTilemap));
        map->tileset_index = 0;
        map->x = 100;
        map->y = 50;
        mapId = LayerManager::AddNewElement(room, layer, map, false);
        ASSERT_TRUE(LayerManager::ResizeTilemap(map, 4, 3));
        // Row 0: plain, mirrored, plain, plain; row 1: frame-table 0 at column 1.
        map->tiles[0] = 1;
        map->tiles[1] = 1 | kTileMirror;
        map->tiles[2] = 1;
        map->tiles[3] = 1;
        map->tiles[4 + 1] = 2;
        mapRef.flags = 0;
        mapRef.kind = VALUE_REF;
        mapRef.v64 = int64_t((uint64_t(kRefTagTilemap) << 32) | uint32_t(mapId));
    }
    void TearDown() override
    {
        Layer_SetGlobalTileMask(kTileDataMask);
        InstTest::TearDown();
        ObjectLists_Free();
        Collision_Shutdown();
        Sprite_ResetTable();
        Background_Clear();
    }
    void SetPrecise(bool on) { Sprite_GetByIndex(0)->collisionKind = on ? COLLISION_PRECISE : COLLISION_BOX; }
    CInstance* Make(float x, float y)
    {
        CInstance* i = CRoom::CreateInstance(room, x, y, 0);
        i->instFlags |= kInstCreated;
        return i;
    }
    static RValue Num(double d)
    {
        RValue v;
        RValue_SetReal(&v, d);
        return v;
    }
    static RValue Flag(bool b)
    {
        RValue v;
        RValue_SetBool(&v, b);
        return v;
    }
    static RValue Call(BuiltinRoutine routine, std::vector<RValue> args, CInstance* self = nullptr)
    {
        RValue r;
        r.kind = VALUE_UNDEFINED;
        routine(r, self, self, int32_t(args.size()), args.data());
        return r;
    }
};

TEST(TileQuad, CornersFollowMirrorFlipAndRotation)
{
    // Image tile at row 0, column 1 of 16 x 16 tiles: p0 (16, 0), p1 (32, 0), p2 (32, 16), p3 (16, 16).
    const struct {
        uint32_t cell;
        float p0x, p0y, p1x, p1y;
    } cases[] = {
        {1, 16, 0, 32, 0},
        {1 | kTileMirror, 32, 0, 16, 0},
        {1 | kTileFlip, 16, 16, 32, 16},
        {1 | kTileRotate, 16, 16, 16, 0},          // one turn: p0 takes p3, p1 takes p0
        {1 | 0x80000000u, 16, 0, 32, 0},           // bit 31 alone changes nothing (no bit 28-30 set)
        {1 | kTileMirror | 0x80000000u, 16, 16, 32, 16},  // mirrored, then two turns: p0 takes p2
        {1 | 0xC0000000u, 32, 0, 32, 16},          // three turns: p0 takes p1
        {1 | kTileMirror | kTileRotate, 32, 16, 32, 0},  // mirrored first, then turned
    };
    for (const auto& c : cases) {
        TileQuadCorners q;
        Tile_GetQuadCorners(q, 0, 1, 16, 16, c.cell);
        EXPECT_EQ(q.x[0], c.p0x) << std::hex << c.cell;
        EXPECT_EQ(q.y[0], c.p0y) << std::hex << c.cell;
        EXPECT_EQ(q.x[1], c.p1x) << std::hex << c.cell;
        EXPECT_EQ(q.y[1], c.p1y) << std::hex << c.cell;
    }
}

TEST_F(TilemapCollision, PointsReadTheCellAndThePreciseMask)
{
    const struct {
        float x, y;
        bool precise, hit;
        const char* what;
    } cases[] = {
        {kOx, kOy, true, true, "the origin is cell (0, 0), image column 16"},
        {kOx + 8, kOy + 3, true, false, "clear pixel of a plain tile"},
        {kOx + 8, kOy + 3, false, true, "a box sprite: the set cell counts whole"},
        {kOx + 16, kOy, true, false, "mirrored tile at its left edge reads the image's right column"},
        {kOx + 30, kOy, true, true, "mirrored tile near its right edge reads image column 18"},
        {kOx + 63.9f, kOy, false, true, "just inside the right edge"},
        {kOx + 64, kOy, false, false, "the right edge itself is outside"},
        {kOx - 0.1f, kOy, false, false, "left of the map"},
        {kOx + 20, kOy + 20, false, false, "frame-table entry 0 is empty"},
        {kOx + 4, kOy + 20, false, false, "an empty cell"},
    };
    for (const auto& c : cases) {
        SetPrecise(c.precise);
        EXPECT_EQ(Tilemap_PointPlace(c.x, c.y, mapId), c.hit) << c.what;
    }
    // Either mask can clear the tile bits: the cell is empty then.
    SetPrecise(false);
    map->data_mask = 0x7FFFFFFEu;
    EXPECT_FALSE(Tilemap_PointPlace(kOx, kOy, mapId));
    map->data_mask = kTileDataMask;
    Layer_SetGlobalTileMask(0x7FFFFFFEu);
    EXPECT_FALSE(Tilemap_PointPlace(kOx, kOy, mapId));
    Layer_SetGlobalTileMask(kTileDataMask);
    EXPECT_TRUE(Tilemap_PointPlace(kOx, kOy, mapId));
    EXPECT_FALSE(Tilemap_PointPlace(kOx, kOy, mapId + 100));  // no such element
}

TEST_F(TilemapCollision, RectanglesEllipsesAndLines)
{
    SetPrecise(true);
    // A rectangle touching cell (0, 0) only at its corner: the whole cell counts without precision;
    // with it, no pixel of the cell is inside the rectangle.
    EXPECT_TRUE(Tilemap_CollisionRect(kOx - 10, kOy - 10, kOx, kOy, mapId, false));
    EXPECT_FALSE(Tilemap_CollisionRect(kOx - 10, kOy - 10, kOx, kOy, mapId, true));
    EXPECT_TRUE(Tilemap_CollisionRect(kOx - 10, kOy - 10, kOx + 2, kOy + 2, mapId, true));
    // Over the clear part of cell (0, 0) only, corners given in either order.
    EXPECT_FALSE(Tilemap_CollisionRect(kOx + 12, kOy + 12, kOx + 6, kOy + 2, mapId, true));
    EXPECT_TRUE(Tilemap_CollisionRect(kOx + 12, kOy + 12, kOx + 6, kOy + 2, mapId, false));
    EXPECT_FALSE(Tilemap_CollisionRect(kOx + 500, kOy, kOx + 600, kOy + 5, mapId, false));  // right of the map

    // A circle over the clear middle of cell (0, 0); one over its solid left columns.
    EXPECT_FALSE(Tilemap_CollisionEllipse(kOx + 7, kOy + 5, kOx + 13, kOy + 11, mapId, true));
    EXPECT_TRUE(Tilemap_CollisionEllipse(kOx + 7, kOy + 5, kOx + 13, kOy + 11, mapId, false));
    EXPECT_TRUE(Tilemap_CollisionEllipse(kOx - 1, kOy + 5, kOx + 5, kOy + 11, mapId, true));
    // Inside the box of cell (1, 1) (frame-table 0) and of the empty cell (0, 1): nothing.
    EXPECT_FALSE(Tilemap_CollisionEllipse(kOx + 2, kOy + 18, kOx + 30, kOy + 30, mapId, false));

    // A horizontal line entering cell (0, 0) from the left reaches its solid columns; drawn either way.
    EXPECT_TRUE(Tilemap_CollisionLine(kOx - 20, kOy + 8, kOx + 3, kOy + 8, mapId, true));
    EXPECT_TRUE(Tilemap_CollisionLine(kOx + 3, kOy + 8, kOx - 20, kOy + 8, mapId, true));
    EXPECT_FALSE(Tilemap_CollisionLine(kOx - 20, kOy + 8, kOx - 1, kOy + 8, mapId, true));
    // Across the clear middle of cell (0, 0) and the clear left of the mirrored cell.
    EXPECT_FALSE(Tilemap_CollisionLine(kOx + 6, kOy + 8, kOx + 26, kOy + 8, mapId, true));
    EXPECT_TRUE(Tilemap_CollisionLine(kOx + 6, kOy + 8, kOx + 26, kOy + 8, mapId, false));
    // A vertical line down the solid column 2 of cell (0, 0) and through the empty row below.
    EXPECT_TRUE(Tilemap_CollisionLine(kOx + 2, kOy - 5, kOx + 2, kOy + 40, mapId, true));
}

TEST_F(TilemapCollision, InstancePlaceRestoresTheInstance)
{
    SetPrecise(true);
    CInstance* b = Make(10, 10);
    b->PrepareForCollision();
    const float l = b->bbox_left, t = b->bbox_top, r = b->bbox_right, bo = b->bbox_bottom;
    const struct {
        float x, y;
        bool precise, hit;
        const char* what;
    } cases[] = {
        {kOx - 8, kOy, false, false, "box right on the cell's left edge: touching only"},
        {kOx - 7, kOy, false, true, "one pixel over"},
        {kOx + 6, kOy + 2, true, false, "over the clear part, precisely"},
        {kOx + 6, kOy + 2, false, true, "the same by boxes"},
        {kOx - 4, kOy + 2, true, true, "over the solid columns, precisely"},
        {kOx + 2, kOy + 17, false, false, "over the empty row"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tilemap_InstancePlace(b, c.x, c.y, mapId, c.precise), c.hit) << c.what;
        EXPECT_EQ(b->x, 10);
        EXPECT_EQ(b->y, 10);
    }
    // A missing tile set: reported, no hit, and the instance is where it was.
    map->tileset_index = 7;
    Log::Errors().clear();
    EXPECT_FALSE(Tilemap_InstancePlace(b, kOx, kOy, mapId, false));
    b->PrepareForCollision();
    EXPECT_EQ(b->x, 10);
    EXPECT_EQ(b->bbox_left, l);
    EXPECT_EQ(b->bbox_top, t);
    EXPECT_EQ(b->bbox_right, r);
    EXPECT_EQ(b->bbox_bottom, bo);
}

TEST_F(TilemapCollision, BuiltinsTakeTilemapReferences)
{
    SetPrecise(false);
    CInstance* near = Make(kOx - 20, kOy);
    CInstance* self = Make(300, 300);
    RValue both;
    RValue obj = Num(0);
    Array_SetElement(&both, &mapRef, nullptr, 0);
    Array_SetElement(&both, &obj, nullptr, 1);

    // First-hit forms: the tilemap's own reference, else the first instance, else none (-4).
    RValue r = Call(F_CollisionPoint, {Num(kOx + 1), Num(kOy + 1), both, Flag(false), Flag(true)}, self);
    EXPECT_EQ(r.v64, mapRef.v64);
    r = Call(F_CollisionCircle, {Num(kOx - 16), Num(kOy + 4), Num(3), both, Flag(false), Flag(true)}, self);
    EXPECT_EQ(int32_t(uint32_t(r.v64)), near->id);
    r = Call(F_CollisionRectangle, {Num(kOx + 2), Num(kOy + 20), Num(kOx + 8), Num(kOy + 30), mapRef, Flag(false), Flag(true)}, self);
    EXPECT_EQ(int32_t(uint32_t(r.v64)), -4);
    r = Call(F_CollisionLine, {Num(0), Num(kOy + 8), Num(kOx + 1), Num(kOy + 8), mapRef, Flag(false), Flag(true)}, self);
    EXPECT_EQ(r.v64, mapRef.v64);
    r = Call(F_PlaceMeeting, {Num(kOx + 1), Num(kOy + 1), mapRef}, self);
    EXPECT_EQ(RValue_AsReal(&r), 1.0);
    r = Call(F_InstancePlace, {Num(kOx + 1), Num(kOy + 1), both}, self);
    EXPECT_EQ(r.v64, mapRef.v64);
    EXPECT_EQ(self->x, 300);

    // List forms: tilemaps listed by reference beside the instances, in the order found, or by
    // distance to the element's own position (100, 50) when ordered.
    const int32_t list = DS_ListCreate();
    r = Call(F_CollisionRectangleList, {Num(kOx - 30), Num(kOy), Num(kOx + 5), Num(kOy + 5), both, Flag(false), Flag(true), Num(list), Flag(false)}, self);
    EXPECT_EQ(RValue_AsReal(&r), 2.0);
    CDS_List* l = g_DSLists.Get(list);
    ASSERT_EQ(l->count, 2);
    EXPECT_EQ(l->items[0].v64, mapRef.v64);
    EXPECT_EQ(int32_t(uint32_t(l->items[1].v64)), near->id);
    DS_ListClear(list);
    r = Call(F_CollisionPointList, {Num(kOx - 18), Num(kOy + 2), both, Flag(false), Flag(true), Num(list), Flag(true)}, self);
    EXPECT_EQ(RValue_AsReal(&r), 1.0);  // the instance only
    DS_ListClear(list);
    // Ordered from (0, 60): the instance at (80, 60) is nearer than the element at (100, 50).
    r = Call(F_CollisionLineList, {Num(0), Num(kOy + 2), Num(kOx + 2), Num(kOy + 2), both, Flag(false), Flag(true), Num(list), Flag(true)}, self);
    ASSERT_EQ(RValue_AsReal(&r), 2.0);
    EXPECT_EQ(int32_t(uint32_t(l->items[0].v64)), near->id);
    EXPECT_EQ(l->items[1].v64, mapRef.v64);
    DS_FreeAll();

    // move_and_collide stops at the tilemap and lists it once.
    CInstance* mover = Make(kOx - 20, kOy + 30);
    r = Call(F_MoveAndCollide, {Num(0), Num(-40), mapRef, Num(4)}, mover);
    ASSERT_EQ(RValue_Kind(&r), VALUE_ARRAY);
    ASSERT_EQ(r.arr->length, 0);  // left of the map: free all the way
    EXPECT_EQ(mover->y, kOy - 10);
    mover->SetPosition(kOx + 2, kOy + 30);
    r = Call(F_MoveAndCollide, {Num(0), Num(-40), mapRef, Num(4), Num(0), Num(0), Num(0), Num(-1)}, mover);
    ASSERT_EQ(r.arr->length, 1);
    EXPECT_EQ(r.arr->items[0].v64, mapRef.v64);
    EXPECT_EQ(mover->x, kOx + 2);
    EXPECT_GE(mover->y, kOy + 16);  // blocked below row 0 (row 1 is empty at this column)
}

}  // namespace
