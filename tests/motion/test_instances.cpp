// Collisions of real room instances: colliders registered through the instance hooks, the
// collision pass over a writer-built game for 120 frames, the engine commands on instances,
// activation, the room save record and layer animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/BufferBytes.h"
#include "tests/instance/InstFixture.h"
#include "runner/motion/Collision_Instances.h"
#include "runner/animation/SkeletonInstance.h"
#include "runner/animation/SkeletonScramble.h"
#include "runner/animation/SkeletonSprite.h"
#include "runner/graphics/TexturePageEntry.h"
#include "runner/run/FrameTimer.h"
#include "skeleton/SkeletonFixture.h"
#include "runner/layer/Layer.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/object/ObjectLists.h"
#include "runner/room/Room_Activation.h"
#include "runner/room/Room_Class.h"
#include "runner/instance/Command_Instances.h"
#include "runner/motion/Command_Builtins.h"
#include "runner/motion/Command_Motion.h"
#include "runner/datafile/Options.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_List.h"
#include "runner/function/Function_CollisionList.h"
#include "runner/function/Function_Game.h"
#include "runner/motion/Motion_Potential.h"
#include "runner/path/Path.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/variable/Variable_Instance.h"

namespace {

using namespace insttest;

// Sprites: 0 a 16x16 box with origin (0, 0), 1 an 8x8 box with origin (4, 4), 2 a 32x32 box with
// origin (16, 16). Objects: 0 wall (solid, sprite 0), 1 mover (sprite 1, collision events with the
// wall and with movers), 2 ghost (sprite 1, no events), 3 big (sprite 2), 4 mover2 (child of
// mover, so it inherits the mover's events).
enum { kWall, kMover, kGhost, kBig, kMover2 };

class InstCollision : public InstTest {
protected:
    CRoom* room = nullptr;
    // (self id, other id) of every collision event, in order, with the frame number.
    std::vector<std::pair<int32_t, int32_t>> events;
    std::vector<int> eventFrame;
    int frame = 0;
    std::function<void(CInstance*, CInstance*)> onEvent;

    void SetUp() override {
        InstTest::SetUp();
        kztools::CGame g;
        g.header.lastInstanceId = 100000;
        g.textures.push_back(kztools::STexture());
        g.pageEntries.push_back(kztools::SPageEntry());
        auto sprite = [&](const char* name, int w, int h, int ox, int oy) {
            kztools::SSprite s;
            s.name = name;
            s.width = w;
            s.height = h;
            s.bboxLeft = 0;
            s.bboxTop = 0;
            s.bboxRight = w - 1;
            s.bboxBottom = h - 1;
            s.originX = ox;
            s.originY = oy;
            s.frames = {0};
            g.sprites.push_back(s);
        };
        sprite("spr_wall", 16, 16, 0, 0);
        sprite("spr_mover", 8, 8, 4, 4);
        sprite("spr_big", 32, 32, 16, 16);
        kztools::SObject wall = Obj("obj_wall");
        wall.sprite = 0;
        wall.solid = true;
        g.objects.push_back(wall);
        kztools::SObject mover = Obj("obj_mover", {Ev(4, kWall, 1), Ev(4, kMover, 1)});
        mover.sprite = 1;
        g.objects.push_back(mover);
        kztools::SObject ghost = Obj("obj_ghost");
        ghost.sprite = 1;
        g.objects.push_back(ghost);
        kztools::SObject big = Obj("obj_big");
        big.sprite = 2;
        g.objects.push_back(big);
        kztools::SObject mover2 = Obj("obj_mover2");
        mover2.sprite = 1;
        mover2.parent = kMover;
        g.objects.push_back(mover2);
        Sprite_InstallModule();  // the frame counts and the sprite table the instances read
        Collision_InstallInstanceServices();
        Load(g);
        ObjectLists_BuildCollisionPairs();  // the start-up step that flags colliding objects
        Options_Get().inclusiveBoxes = false;
        room = EnterRoom();
        room->width = 400;
        room->height = 400;
        EventCode()[1] = [this](CInstance* self, CInstance* other) {
            events.emplace_back(self->id, other->id);
            eventFrame.push_back(frame);
            if (onEvent) onEvent(self, other);
        };
    }
    void TearDown() override {
        InstTest::TearDown();
        ObjectLists_Free();
        Collision_Shutdown();
        Sprite_ResetTable();
    }
    CInstance* Make(int object, float x, float y) {
        CInstance* i = CRoom::CreateInstance(room, x, y, object);
        i->instFlags |= kInstCreated;
        return i;
    }
    // One frame of the update: previous positions, motion by speed, the collision pass, the flush.
    void Step() {
        for (CInstance* i = room->active.head; i; i = i->next) {
            i->xprevious = i->x;
            i->yprevious = i->y;
        }
        for (CInstance* i = room->active.head; i; i = i->next)
            if (i->hspeed != 0 || i->vspeed != 0) i->SetPosition(i->x + i->hspeed, i->y + i->vspeed);
        Collision_HandleCollision();
        CRoom::FlushDestroyed(room, false);
        ++frame;
    }
    std::vector<CInstance*> All() {
        std::vector<CInstance*> v;
        for (CInstance* i = room->active.head; i; i = i->next) v.push_back(i);
        return v;
    }
};

TEST_F(InstCollision, BoxesComeFromTheSpriteAndFollowTheInstance) {
    CInstance* b = Make(kBig, 100, 100);
    b->PrepareForCollision();
    EXPECT_EQ(b->bbox_left, 84);
    EXPECT_EQ(b->bbox_top, 84);
    EXPECT_EQ(b->bbox_right, 116);
    EXPECT_EQ(b->bbox_bottom, 116);
    EXPECT_FALSE(b->instFlags & kInstBBoxStale);
    // Scale, angle and mask changes mark the box stale through the instance's own setters.
    b->image_xscale = -1;
    b->instFlags |= kInstBBoxStale;
    b->PrepareForCollision();
    EXPECT_EQ(b->bbox_left, 84);
    EXPECT_EQ(b->bbox_right, 116);
    b->image_xscale = 1;
    b->image_angle = 90;
    b->mask_index = 0;  // the wall sprite: origin (0, 0)
    b->instFlags |= kInstBBoxStale;
    b->PrepareForCollision();
    EXPECT_NEAR(b->bbox_left, 100, 1e-4);
    EXPECT_NEAR(b->bbox_top, 84, 1e-4);
    EXPECT_NEAR(b->bbox_right, 116, 1e-4);
    EXPECT_NEAR(b->bbox_bottom, 100, 1e-4);
    // Integer mode: inclusive right and bottom edges.
    Options_Get().inclusiveBoxes = true;
    CInstance* c = Make(kBig, 100, 100);
    c->PrepareForCollision();
    EXPECT_EQ(c->bbox_right, 115);
    EXPECT_EQ(c->bbox_bottom, 115);
    EXPECT_TRUE(c->Collision_Point(115, 100, false));
    Options_Get().inclusiveBoxes = false;
    b->PrepareForCollision();
    EXPECT_FALSE(b->Collision_Point(116, 90, false));  // exclusive right edge in real mode
    EXPECT_TRUE(b->Collision_Rectangle(110, 90, 130, 95, false));
    EXPECT_TRUE(b->Collision_Ellipse(90, 80, 120, 110, false));
    EXPECT_TRUE(b->Collision_Line(0, 90, 400, 90, false));
    EXPECT_FALSE(b->Collision_Line(0, 120, 400, 120, false));
}

// A mask box with a NaN or infinite edge is reported when it is computed and stays out of the
// tree; an instance without a sprite is a point at its position and reports nothing.
TEST_F(InstCollision, InvalidBoxesAreReported) {
    CInstance* w = Make(kWall, 10, 20);
    w->PrepareForCollision();
    Log::Errors().clear();
    w->SetImageXScale(NAN);
    w->PrepareForCollision();
    ASSERT_EQ(Log::Errors().size(), 1u);
    EXPECT_EQ(Log::Errors()[0], "Attempting to set Instance id " + std::to_string(w->id) +
                                    " with Object Index 0 (obj_wall) with invalid bound top 20.000000 bottom "
                                    "36.000000 left nan right nan\n");
    EXPECT_FALSE(Command_PlaceMeeting(Make(kMover, 12, 22), kWall, 12, 22));
    Log::Errors().clear();
    w->SetImageXScale(1);
    w->SetSpriteIndex(-1);
    w->PrepareForCollision();
    EXPECT_TRUE(Log::Errors().empty());
    EXPECT_EQ(w->bbox_left, 10);
    EXPECT_EQ(w->bbox_bottom, 20);
}

// Each place test computes self's box at the tested place: a place whose box is not a number is
// reported as such a box is, meets nothing, and leaves self where and as it was.
TEST_F(InstCollision, PlaceTestsReportABoxThatIsNotANumber) {
    CInstance* m = Make(kMover, 12, 22);
    Make(kWall, 10, 20);
    m->PrepareForCollision();
    const std::string report = "Attempting to set Instance id " + std::to_string(m->id) +
                               " with Object Index 1 (obj_mover) with invalid bound top 18.000000 bottom "
                               "26.000000 left nan right nan\n";
    struct Case {
        const char* name;
        bool (*test)(CInstance*);
        bool expected;
    };
    const Case cases[] = {
        {"place_meeting", [](CInstance* s) { return Command_PlaceMeeting(s, kWall, NAN, 22); }, false},
        {"place_free", [](CInstance* s) { return Command_PlaceFree(s, NAN, 22); }, true},
        {"place_empty", [](CInstance* s) { return Command_PlaceEmpty(s, NAN, 22, -3); }, true},
        {"instance_place", [](CInstance* s) { return Command_InstancePlace(s, NAN, 22, -3) != nullptr; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Errors().clear();
        EXPECT_EQ(c.test(m), c.expected);
        ASSERT_EQ(Log::Errors().size(), 1u);
        EXPECT_EQ(Log::Errors()[0], report);
        EXPECT_EQ(m->x, 12);
        EXPECT_EQ(m->bbox_left, 8);
    }
    // At a place with a box that is a number nothing is reported.
    Log::Errors().clear();
    EXPECT_TRUE(Command_PlaceMeeting(m, kWall, 12, 22));
    EXPECT_TRUE(Log::Errors().empty());
}
// A skeleton sprite colliding by its skeleton, added to the sprite table; its frames run at the
// game's speed. The data stays the caller's.
static int32_t AddSkeletonSprite(CSkeletonSprite& data, const char* json) {
    Skeleton_Init();
    SkeletonInstance_Init();
    std::vector<uint8_t> b(json, json + std::strlen(json));
    Skeleton_Scramble(b.data(), b.size());
    std::vector<uint8_t> a(skelfix::kAtlas, skelfix::kAtlas + std::strlen(skelfix::kAtlas));
    Skeleton_Scramble(a.data(), a.size());
    b.insert(b.end(), a.begin(), a.end());
    TexturePageEntry entry{0, 0, 64, 32, 0, 0, 64, 32, 64, 32, 7};
    EXPECT_TRUE(data.LoadFromData(b.data(), uint32_t(b.size()), uint32_t(std::strlen(json)), uint32_t(a.size()), 0,
                                  64, 32, &entry))
        << CSkeletonSprite::LastError();
    const int32_t index = Sprite_AddEmpty();
    CSprite* spr = Sprite_GetByIndex(index);
    spr->type = SPRITE_SKELETON;
    spr->collisionKind = COLLISION_SKELETON;
    spr->frameCount = 0x7FFFFFFF;
    spr->speed = 0;
    spr->skeletonData = &data;
    return index;
}

// A sprite colliding by its own skeleton is posed by a collision test at the frame the instance
// has reached, wraps of the animation included: the draw after it must not play the wrap again.
// walk lasts 10 frames at 10 frames per second.
TEST_F(InstCollision, ACollisionPoseTakesTheAnimationsWrapOnce) {
    g_FrameTimer.SetFPS(10);
    CSkeletonSprite data;
    const int32_t index = AddSkeletonSprite(data, skelfix::kJson);
    CInstance* i = Make(kGhost, 100, 100);
    i->SetSpriteIndex(index);
    CSkeletonInstance* sk = i->GetSkeletonInstance();
    ASSERT_NE(sk, nullptr);
    for (float f : {7.f, 8.f, 9.f}) {  // playing forwards up to the last frame
        i->image_index = f;
        sk->UpdateForInstance(i);
    }
    const float before = sk->state->GetCurrent(0)->trackTime;
    i->image_index = 0;  // the step wrapped the index; the frames it passed are pending
    i->pendingImageAdvance = 10;
    i->SetPosition(101, 100);
    i->PrepareForCollision();
    sk->UpdateForInstance(i);  // the draw's pose
    EXPECT_NEAR(sk->state->GetCurrent(0)->trackTime - before, 0.1f, 1e-4);
    EXPECT_EQ(i->pendingImageAdvance, 0);
    Sprite_GetByIndex(index)->skeletonData = nullptr;
    g_FrameTimer.SetFPS(30);
}

// The box of a skeleton follows its animation, not only its moves: a frame change (which marks
// nothing stale) or a pose taken by a draw in between gives the box of the frame reached.
TEST_F(InstCollision, SkeletonBoxesFollowTheAnimation) {
    g_FrameTimer.SetFPS(10);
    const char json[] = R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
        "slots": [{"name": "hit", "bone": "arm", "attachment": "box"}],
        "skins": [{"name": "default", "attachments": {"hit": {"box": {"type": "boundingbox", "vertexCount": 4,
        "vertices": [-10, -10, 10, -10, 10, 10, -10, 10]}}}}],
        "animations": {"swing": {"bones": {"arm": {"translate": [{"time": 0, "x": 0, "y": 0},
        {"time": 1, "x": 100, "y": 0}]}}}}})";
    CSkeletonSprite data;
    const int32_t index = AddSkeletonSprite(data, json);
    CInstance* i = Make(kGhost, 100, 100);
    i->SetSpriteIndex(index);
    CSkeletonInstance* sk = i->GetSkeletonInstance();
    ASSERT_NE(sk, nullptr);
    i->PrepareForCollision();
    EXPECT_NEAR(i->bbox_left, 90, 1e-3);
    i->image_index = 5;  // half way: the arm is 50 to the right
    EXPECT_FALSE(i->instFlags & kInstBBoxStale);
    EXPECT_TRUE(i->Collision_Point(145, 100, true));
    EXPECT_NEAR(i->bbox_left, 140, 1e-3);
    i->image_index = 8;
    sk->UpdateForInstance(i);  // a draw poses the skeleton first
    EXPECT_TRUE(i->Collision_Point(175, 100, true));
    EXPECT_NEAR(i->bbox_left, 170, 1e-3);
    Sprite_GetByIndex(index)->skeletonData = nullptr;
    g_FrameTimer.SetFPS(30);
}

TEST_F(InstCollision, InstancesEnterMoveInAndLeaveTheTree) {
    CCollisionWorld& w = Collision_World();
    CInstance* wall = Make(kWall, 0, 0);  // solid: always tracked
    CInstance* ghost = Make(kGhost, 50, 50);  // no events, not solid: no collider at all
    EXPECT_EQ(ghost->collider, nullptr);
    Step();
    EXPECT_TRUE(wall->instFlags & kInstInCollisionTree);
    EXPECT_EQ(w.TreeCount(), 1);
    wall->SetPosition(200, 200);
    Step();
    CInstance* m = Make(kMover, 205, 205);
    EXPECT_TRUE(Command_PlaceMeeting(m, kWall, 205, 205));
    EXPECT_FALSE(Command_PlaceMeeting(m, kWall, 5, 5));  // the tree followed the move
    EXPECT_TRUE(Command_PlaceFree(m, 100, 100));
    EXPECT_FALSE(Command_PlaceFree(m, 203, 203));
    // A query about the ghost's object puts its instances into the tree.
    EXPECT_FALSE(Command_PlaceMeeting(m, kGhost, 200, 200));
    EXPECT_TRUE(Command_PlaceMeeting(m, kGhost, 52, 52));
    EXPECT_NE(ghost->collider, nullptr);
    int before = w.TreeCount();
    Command_DestroyInstance(wall);
    Step();  // the flush deletes it; its entry goes with it
    EXPECT_EQ(w.TreeCount(), before - 1);
    EXPECT_TRUE(Command_PlaceFree(m, 203, 203));
}

// While managed instances are kept out of the trees (a rollback session), the collision pass and
// the queries still meet them; putting them back files them in the trees again.
TEST_F(InstCollision, ManagedInstancesOutOfTheTreesAreStillMet) {
    Make(kWall, 0, 0);
    auto managed = [&](int object, float x, float y) {
        CInstance* i = Make(object, x, y);
        i->instFlags |= kInstManaged;
        return i;
    };
    CInstance* a = managed(kMover, 100, 100);
    CInstance* b = managed(kMover, 104, 100);
    CInstance* wall = managed(kWall, 200, 200);
    Collision_ExcludeManaged();
    Step();
    EXPECT_EQ(Collision_World().TreeCount(), 1);  // the unmanaged wall alone
    for (CInstance* i : {a, b, wall}) EXPECT_FALSE(i->instFlags & kInstInCollisionTree) << i->id;
    std::set<std::pair<int32_t, int32_t>> met(events.begin(), events.end());
    EXPECT_EQ(met, (std::set<std::pair<int32_t, int32_t>>{{a->id, b->id}, {b->id, a->id}}));

    CInstance* m = Make(kMover, 300, 300);
    EXPECT_TRUE(Command_PlaceMeeting(m, kWall, 205, 205));
    EXPECT_FALSE(Command_PlaceFree(m, 203, 203));  // the managed wall is solid
    EXPECT_TRUE(Command_PlaceMeeting(m, kMover, 102, 100));
    EXPECT_FALSE(Command_PlaceMeeting(m, kMover, 150, 150));
    EXPECT_EQ(Command_CollisionRectangle(m, 190, 190, 202, 202, 0, kWall, false, false), wall);
    EXPECT_EQ(Command_CollisionLine(m, 180, 180, 203, 203, 0, kWall, false, false), wall);
    EXPECT_EQ(Command_CollisionEllipse(m, 195, 195, 205, 205, kWall, false, false), wall);
    EXPECT_EQ(Command_CollisionPoint(m, 102, 100, kMover, false, false), a);

    Collision_IncludeManaged();
    for (CInstance* i : {a, b, wall}) EXPECT_TRUE(i->instFlags & kInstInCollisionTree) << i->id;
    EXPECT_TRUE(Command_PlaceMeeting(m, kWall, 205, 205));
}

// 120 frames of movers bouncing in a box of solid walls. Every frame: each pair's events run once,
// primary first, and only for pairs that overlap at their turn; no mover ends a frame inside a wall;
// mover-mover events match a brute-force overlap check.
TEST_F(InstCollision, MoversAndSolidWallsOver120Frames) {
    for (int k = 0; k < 25; ++k) {
        Make(kWall, (float)(k * 16), 0);
        Make(kWall, (float)(k * 16), 384);
        Make(kWall, 0, (float)(k * 16));
        Make(kWall, 384, (float)(k * 16));
    }
    uint32_t seed = 12345;
    auto rnd = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return (int)((seed >> 16) % (uint32_t)n);
    };
    std::vector<CInstance*> movers;
    for (int k = 0; k < 40; ++k) {
        CInstance* m = Make(k % 3 == 0 ? kMover2 : kMover, (float)(40 + rnd(320)), (float)(40 + rnd(320)));
        m->hspeed = (float)(rnd(7) - 3);
        m->vspeed = (float)(rnd(7) - 3);
        movers.push_back(m);
    }
    // Walls bounce movers back; the put-back already happened when the event runs.
    std::map<int32_t, CInstance*> byId;
    for (CInstance* i : All()) byId[i->id] = i;
    onEvent = [&](CInstance* self, CInstance* other) {
        if (other->object_index == kWall) {
            EXPECT_FALSE(Collision_Instance(self, other, true)) << "a mover meets its wall in the event";
            self->hspeed = -self->hspeed;
            self->vspeed = -self->vspeed;
        }
    };
    int moverPairs = 0, wallPairs = 0;
    for (int f = 0; f < 120; ++f) {
        size_t first = events.size();
        Step();
        std::set<std::pair<int32_t, int32_t>> seen;
        for (size_t k = first; k < events.size(); ++k) {
            auto [a, b] = events[k];
            auto key = std::minmax(a, b);
            CInstance* ia = byId[a];
            CInstance* ib = byId[b];
            if (ib->object_index == kWall) {
                ++wallPairs;
                EXPECT_TRUE(seen.insert(key).second) << "pair twice in frame " << f;
                continue;
            }
            // A mover pair: both events, primary first and then its partner immediately.
            ASSERT_LT(k + 1, events.size());
            EXPECT_EQ(events[k + 1], std::make_pair(b, a)) << "frame " << f;
            EXPECT_TRUE(seen.insert(key).second) << "pair twice in frame " << f;
            ++k;
            ++moverPairs;
            (void)ia;
        }
        for (CInstance* m : movers)
            for (CInstance* w : All()) {
                if (w->object_index != kWall) continue;
                ASSERT_FALSE(Collision_Instance(m, w, true)) << "frame " << f;
            }
        // Every mover pair that overlaps now and did not move since the pass had its events.
        for (size_t x = 0; x < movers.size(); ++x)
            for (size_t y = x + 1; y < movers.size(); ++y) {
                CInstance *p = movers[x], *q = movers[y];
                if (!Collision_Instance(p, q, true)) continue;
                if (p->x != p->xprevious + p->hspeed || q->x != q->xprevious + q->hspeed) continue;
                if (p->y != p->yprevious + p->vspeed || q->y != q->yprevious + q->vspeed) continue;
                EXPECT_TRUE(seen.count(std::minmax(p->id, q->id))) << "missed pair in frame " << f;
            }
    }
    EXPECT_GT(moverPairs, 0);
    EXPECT_GT(wallPairs, 0);
}

TEST_F(InstCollision, AnEarlierEventThatMovesAPairApartStopsItsEvents) {
    CInstance* a = Make(kMover, 100, 100);
    CInstance* b = Make(kMover, 102, 100);
    CInstance* c = Make(kMover, 104, 100);  // overlaps b (and a)
    (void)a, (void)b, (void)c;
    bool moved = false;
    onEvent = [&](CInstance* self, CInstance* other) {
        if (moved) return;
        moved = true;
        float far = 200;
        for (CInstance* i : All())
            if (i != self && i != other) i->SetPosition(far += 50, 300);
    };
    Step();
    // Only the first pair ran (both its events); the others were tested again and are apart.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], std::make_pair(events[0].second, events[0].first));
}

TEST_F(InstCollision, DestroyingInAnEventIsSafe) {
    Make(kMover, 100, 100);
    Make(kMover, 102, 100);
    Make(kMover, 104, 102);
    std::vector<bool> selfDestroyed;
    onEvent = [&](CInstance* self, CInstance* other) {
        selfDestroyed.push_back(self->instFlags & kInstDestroyed);
        Command_DestroyInstance(self);
        Command_DestroyInstance(other);
    };
    Step();
    // The first pair destroyed itself in its primary's event. The pair was tested before either
    // event ran, so the partner still hears of the contact, destroyed as it is; the later pairs
    // name a destroyed instance, are tested again and run nothing.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], std::make_pair(events[0].second, events[0].first));
    EXPECT_EQ(selfDestroyed, (std::vector<bool>{false, true}));
    EXPECT_EQ(room->active.count, 1);
    EXPECT_EQ(Collision_World().TreeCount(), 1);
    Step();
    EXPECT_EQ(events.size(), 2u);  // the one left has no partner
}

TEST_F(InstCollision, ContactBounceNearestFurthestAndChange) {
    Make(kWall, 200, 100);  // 200..216
    CInstance* m = Make(kMover, 100, 108);  // box 96..104
    Command_MoveContact(m, 0, 0, false);
    EXPECT_FLOAT_EQ(m->x, 196);  // right edge 200: touching, not overlapping
    EXPECT_TRUE(Command_PlaceFree(m, m->x, m->y));
    EXPECT_FALSE(Command_PlaceFree(m, m->x + 1, m->y));
    // Plain bounce off the wall on the right.
    m->SetHSpeed(3);
    m->SetVSpeed(1);
    Command_MoveBounce(m, false, false);
    EXPECT_FLOAT_EQ(m->hspeed, -3);
    EXPECT_FLOAT_EQ(m->vspeed, 1);
    // Outside: from inside the wall to the left.
    m->SetPosition(205, 108);
    Command_MoveOutside(m, 180, 0, false);
    EXPECT_FLOAT_EQ(m->x, 196);
    CInstance* g1 = Make(kGhost, 10, 10);
    CInstance* g2 = Make(kGhost, 50, 50);
    CInstance* g3 = Make(kGhost, 10, 10);  // same distance as g1: the first wins
    EXPECT_EQ(Command_InstanceNearest(0, 0, kGhost), g1);
    EXPECT_EQ(Command_InstanceFurthest(0, 0, kGhost), g2);
    EXPECT_EQ(Command_InstanceNearest(0, 0, g2->id), nullptr);
    (void)g3;
    // instance_change: the box follows the new object's sprite at once for queries.
    EXPECT_FALSE(Command_PlaceMeeting(m, kGhost, 38, 50));
    Command_ChangeInstance(g2, kBig, false);
    EXPECT_TRUE(Command_PlaceMeeting(m, kBig, 40, 40));
    EXPECT_EQ(Command_InstancePlace(m, 40, 40, kBig), g2);
    g2->ApplyObjectChange();  // what the list update after the pass does; object walks see it now
    EXPECT_EQ(Command_CollisionPoint(nullptr, 60, 60, kBig, false, false), g2);
    EXPECT_EQ(Command_CollisionRectangle(nullptr, 0, 0, 40, 40, 0, -3, false, false), g1);
    EXPECT_EQ(Command_CollisionLine(nullptr, 0, 51, 100, 51, 0, kBig, false, false), g2);
    // Not an instance: reported, nothing done.
    EXPECT_FALSE(Command_PlaceMeeting(global, kBig, 40, 40));
    EXPECT_TRUE(Log::Has("current self is not an instance"));
}

// move_towards_point: the direction from the offset to the point, then the speed given, with the
// components derived from both. It must leave, bit for bit, what writing the offset as the speed
// components and then the speed leaves: a point where the instance stands keeps the direction, and
// a speed equal to the distance is no change of speed. A mover (it has collision events) is queued
// for its box and its events.
TEST_F(InstCollision, MoveTowardsPointIsTheOffsetThenTheSpeed) {
    struct Case {
        float x, y, speed, hspeed, vspeed, direction;
    };
    const float c33 = 4 * std::cos(33 * 3.14159265358979 / 180), s33 = -4 * std::sin(33 * 3.14159265358979 / 180);
    const Case cases[] = {
        {130, 140, 5, 3, 4, 306.869898f},   // a 3-4-5 step, down and right
        {103, 104, 5, 3, 4, 306.869898f},   // the same with the speed equal to the distance
        {100, 140, 3, 0, 3, 270},           // straight down
        {60, 100, 7, -7, 0, 180},           // straight left
        {100, 100, 4, c33, s33, 33},        // on the point: the direction stays
        {250, -80, -2.5f, -1.6005f, 1.9206f, 50.1944f},  // a negative speed goes away from the point
    };
    for (const Case& c : cases) {
        CInstance* a = Make(kMover, 100, 100);
        CInstance* b = Make(kMover, 100, 100);
        a->SetDirection(33);
        b->SetDirection(33);
        Collision_HandleCollision();  // both off the lists
        ASSERT_FALSE(Collision_World().OnRefreshList(Collision_ColliderOf(a)));
        Command_MoveTowardsPoint(a, c.x, c.y, c.speed);
        b->hspeed = c.x - b->x;
        b->vspeed = c.y - b->y;
        b->DeriveSpeedDirection();
        b->SetSpeed(c.speed);
        b->DeriveComponents();
        SCOPED_TRACE(testing::Message() << "towards " << c.x << ", " << c.y << " at " << c.speed);
        EXPECT_NEAR(a->hspeed, c.hspeed, 1e-3);
        EXPECT_NEAR(a->vspeed, c.vspeed, 1e-3);
        EXPECT_NEAR(a->direction, c.direction, 1e-3);
        EXPECT_EQ(a->speed, c.speed);
        for (auto field : {&CInstance::hspeed, &CInstance::vspeed, &CInstance::direction, &CInstance::speed})
            EXPECT_EQ(std::bit_cast<uint32_t>(a->*field), std::bit_cast<uint32_t>(b->*field));
        EXPECT_TRUE(Collision_World().OnRefreshList(Collision_ColliderOf(a)));
        EXPECT_TRUE(Collision_World().OnCandidateList(Collision_ColliderOf(a)));
        Command_DestroyInstance(a);
        Command_DestroyInstance(b);
        CRoom::FlushDestroyed(room, false);
    }
}

TEST_F(InstCollision, DeactivationIsSettledByApplyActivation) {
    CInstance* g = Make(kGhost, 50, 50);
    CInstance* m = Make(kMover, 0, 0);
    EXPECT_TRUE(Command_PlaceMeeting(m, kGhost, 50, 50));
    Command_DeactivateObject(nullptr, nullptr, kGhost);
    EXPECT_TRUE(g->instFlags & kInstDeactivated);
    EXPECT_FALSE(Command_PlaceMeeting(m, kGhost, 50, 50));  // gone at once for queries
    EXPECT_EQ(Command_InstanceNumber(kGhost), 0);
    CRoom::ApplyActivation(room);
    EXPECT_TRUE(room->deactivated.Contains(g));
    EXPECT_FALSE(room->active.Contains(g));
    EXPECT_TRUE(g->instFlags & kInstInDeactivatedList);
    EXPECT_EQ(Object_Find(kGhost)->allInstances.head, nullptr);
    Command_ActivateAll();
    CRoom::ApplyActivation(room);
    EXPECT_TRUE(room->active.Contains(g));
    EXPECT_FALSE(g->instFlags & kInstInDeactivatedList);
    ASSERT_NE(Object_Find(kGhost)->allInstances.head, nullptr);
    EXPECT_EQ(Object_Find(kGhost)->allInstances.head->value, g);
    EXPECT_TRUE(Command_PlaceMeeting(m, kGhost, 50, 50));
    // Region forms: outside the rectangle.
    Command_DeactivateRegion(m, 0, 0, 20, 20, false, true);
    EXPECT_TRUE(g->instFlags & kInstDeactivated);
    EXPECT_FALSE(m->instFlags & kInstDeactivated);
}

TEST_F(InstCollision, CreateFindExistsAndSnap) {
    CInstance* i = Command_CreateInstanceAtDepth(kGhost, 13, 27, -5, nullptr);
    ASSERT_NE(i, nullptr);
    EXPECT_TRUE(i->instFlags & kInstCreated);
    EXPECT_EQ(i->depth, -5);
    EXPECT_EQ(Command_CreateInstanceAtDepth(77, 0, 0, 0, nullptr), nullptr);
    EXPECT_TRUE(Log::Has("Creating instance for non-existing object: 77"));
    EXPECT_EQ(Command_InstanceFind(kGhost, 0), i);
    EXPECT_EQ(Command_InstanceFind(kGhost, 1), nullptr);
    EXPECT_TRUE(Command_InstanceExists(i->id, nullptr, nullptr));
    EXPECT_FALSE(Command_InstanceExists(kWall, nullptr, nullptr));
    Command_MoveSnap(i, 10, 10);
    EXPECT_FLOAT_EQ(i->x, 10);
    EXPECT_FLOAT_EQ(i->y, 30);
    Command_MoveTowardsPoint(i, 10, 40, 2);
    EXPECT_NEAR(i->hspeed, 0, 1e-5);
    EXPECT_NEAR(i->vspeed, 2, 1e-5);
    i->SetPosition(-10, 50);
    Command_MoveWrap(i, true, false, 0);
    EXPECT_FLOAT_EQ(i->x, 390);
    EXPECT_FLOAT_EQ(Command_DistanceToPoint(i, 390, 60), 6);
    EXPECT_FLOAT_EQ(Command_DistanceToPoint(i, 404, 50), 10);  // box 386..394
    // Only beyond the far edge wraps: exactly on it stays.
    i->SetPosition(400, 50);
    Command_MoveWrap(i, true, false, 0);
    EXPECT_FLOAT_EQ(i->x, 400);
    i->SetPosition(400.5f, 50);
    Command_MoveWrap(i, true, false, 0);
    EXPECT_FLOAT_EQ(i->x, 0.5f);
}

TEST_F(InstCollision, RoomSaveRecord) {
    Make(kGhost, 1, 2);
    CInstance* d = Make(kGhost, 3, 4);
    d->Deactivate();
    CRoom::ApplyActivation(room);
    room->speed = 60;
    Buffer_Standard buf(0, eBuffer_Grow, 1);
    ASSERT_TRUE(CRoom::WriteToSaveBuffer(room, &buf));
    size_t pos = 0;
    auto s32 = [&]() {
        int32_t v;
        std::memcpy(&v, buf.Data() + pos, 4);
        pos += 4;
        return v;
    };
    auto str = [&]() {
        std::string s((const char*)buf.Data() + pos);
        pos += s.size() + 1;
        return s;
    };
    EXPECT_EQ(str(), "\x04");  // no caption
    EXPECT_EQ(s32(), 400);
    EXPECT_EQ(s32(), 400);
    EXPECT_EQ(s32(), 60);
    EXPECT_EQ(s32(), 0);
    EXPECT_EQ(str(), "\x04");
    EXPECT_EQ(s32(), 0);
    pos += 8 * 17 * 4;  // eight view records of 17 values
    // The instances' dynamic layer: id, name, depth, offsets and speeds, flags, -1 for scripts,
    // effect and shader, then four empty element lists (instances are not written).
    ASSERT_EQ(s32(), room->layers.count);
    for (CLayer* l = room->layers.first; l; l = l->next) {
        EXPECT_EQ(s32(), l->id);
        EXPECT_EQ(str(), l->name ? l->name : "\x04");  // a nameless layer: the missing text
        EXPECT_EQ(s32(), l->depth);
        pos += 4 * 4 + 2 * 4;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(s32(), -1);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(s32(), 0);
    }
    EXPECT_EQ(s32(), 1);  // one active instance, then its record
    Buffer_Standard one(0, eBuffer_Grow, 1);
    room->active.head->WriteToBuffer(&one);
    pos += size_t(one.UsedSize());
    EXPECT_EQ(s32(), 1);  // one deactivated
    pos += size_t(one.UsedSize());
    EXPECT_EQ(pos, size_t(buf.UsedSize()));
    // A stale box is recomputed before it is written: the record holds the box at the new place.
    CInstance* big = Make(kBig, 100, 100);
    big->PrepareForCollision();
    big->SetPosition(200, 100);
    Buffer_Standard rec(0, eBuffer_Grow, 1);
    big->WriteToBuffer(&rec);
    float left;
    std::memcpy(&left, rec.Data() + 4 * 26, 4);  // id ... vspeed are 26 values of 4 bytes
    EXPECT_EQ(left, 184.0f);
    room->physicsEnabled = true;
    Buffer_Standard none(0, eBuffer_Grow, 1);
    EXPECT_FALSE(CRoom::WriteToSaveBuffer(room, &none));
    EXPECT_TRUE(Log::Has("ERROR: game_save unavailable for rooms using physics"));
    EXPECT_EQ(none.UsedSize(), 0);
}

// A layer with only instances writes four zero element counts; backgrounds animate by speed type;
// a deactivated instance's element moves to the end of its layer.
TEST_F(InstCollision, LayerAnimationAndLayerRecords) {
    CLayer* layer = LayerManager::AddLayer(room, 100, "lyr", kLayerKindRoom);
    ASSERT_NE(layer, nullptr);
    CInstance* a = Make(kGhost, 0, 0);
    CInstance* b = Make(kGhost, 0, 0);
    for (CInstance* i : {a, b}) {
        LayerManager::RemoveInstance(room, i);  // off the dynamic layer creation put it on
        LayerManager::AddInstanceToLayer(room, layer, i, 0);
    }
    ASSERT_NE(layer->elements.last, nullptr);
    Buffer_Standard buf(0, eBuffer_Grow, 1);
    ASSERT_TRUE(CRoom::WriteToSaveBuffer(room, &buf));
    // After the layer: four zero element counts ... then the instance lists.
    Buffer_Standard one(0, eBuffer_Grow, 1);
    a->WriteToBuffer(&one);
    size_t tail = size_t(buf.UsedSize()) - 4 - 2 * size_t(one.UsedSize()) - 4;
    for (int k = 1; k <= 4; ++k) {
        int32_t count;
        std::memcpy(&count, buf.Data() + tail - 4 * k, 4);
        EXPECT_EQ(count, 0) << k;
    }
    // Backgrounds: per second at fps 60, per frame with one wrap per step.
    EXPECT_NEAR(Room_StepImageIndex(0, 0.5f, 0, 60, 4), 1.0f / 120, 1e-6);
    EXPECT_NEAR(Room_StepImageIndex(3.9f, 0.2f, 1, 60, 4), 0.1f, 1e-5);
    EXPECT_FLOAT_EQ(Room_StepImageIndex(0, 9, 1, 60, 4), 5);
    EXPECT_FLOAT_EQ(Room_StepImageIndex(0, -1, 1, 60, 4), 3);
    auto* bg = static_cast<CLayerBackgroundElement*>(LayerManager::TakeElement(kLayerElementBackground));
    bg->background = new LayerBackground();
    bg->background->sprite_index = 2;  // one frame
    bg->background->image_speed = 0.5f;
    bg->background->speed_type = 1;
    bg->id = Layer_NextElementId();
    LayerManager::LinkElement(room, layer, bg, true);
    layer->hspeed = 2;
    CRoom::AnimateLayers(room, 60);
    EXPECT_FLOAT_EQ(layer->xoffset, 2);
    EXPECT_FLOAT_EQ(bg->background->image_index, 0.5f);
    // The first instance element's instance is deactivated: the walk stops there this step.
    CInstance* firstInst = static_cast<CLayerInstanceElement*>(layer->elements.first)->instance;
    firstInst->Deactivate();
    CRoom::AnimateLayers(room, 60);
    EXPECT_FLOAT_EQ(bg->background->image_index, 0.5f);
    CRoom::ApplyActivation(room);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(layer->elements.last)->instance, firstInst);
    CRoom::AnimateLayers(room, 60);
    EXPECT_FLOAT_EQ(bg->background->image_index, 0.0f);  // 1.0 wraps by the single frame
    EXPECT_EQ(Sprite_GetFrameCount(0), 1);
    EXPECT_EQ(Sprite_GetFrameCount(99), 0);
}

// A skeleton sprite's frames are its first animation's length (walk: 1 s, 10 frames at 10 frames
// per second), 1 without skeleton data: a background of it wraps there, not at the placeholder
// frame count the sprite record holds.
TEST_F(InstCollision, SkeletonSpriteFramesAreItsFirstAnimationsLength) {
    g_FrameTimer.SetFPS(10);
    CSkeletonSprite data;
    const int32_t index = AddSkeletonSprite(data, skelfix::kJson);
    EXPECT_EQ(Sprite_GetFrameCount(index), 10);
    CLayer* layer = LayerManager::AddLayer(room, 100, "skel", kLayerKindRoom);
    ASSERT_NE(layer, nullptr);
    auto* bg = static_cast<CLayerBackgroundElement*>(LayerManager::TakeElement(kLayerElementBackground));
    bg->background = new LayerBackground();
    bg->background->sprite_index = index;
    bg->background->image_index = 9.5f;
    bg->background->image_speed = 1;
    bg->background->speed_type = 1;
    bg->id = Layer_NextElementId();
    LayerManager::LinkElement(room, layer, bg, true);
    CRoom::AnimateLayers(room, 10);
    EXPECT_FLOAT_EQ(bg->background->image_index, 0.5f);
    Sprite_GetByIndex(index)->skeletonData = nullptr;
    EXPECT_EQ(Sprite_GetFrameCount(index), 1);
    g_FrameTimer.SetFPS(30);
}

// Sprite elements advance by their sprite's playback speed (per second or per game frame) times
// their image speed, with one wrap per step; a layer of instances only is not walked.
TEST_F(InstCollision, LayerAnimationAdvancesSpriteElements) {
    CSprite* spr = Sprite_GetByIndex(2);
    ASSERT_NE(spr, nullptr);
    const int32_t frames = spr->frameCount;
    const float speed = spr->speed;
    const int32_t speedType = spr->speedType;
    spr->frameCount = 4;
    CLayer* layer = LayerManager::AddLayer(room, 100, "decor", kLayerKindRoom);
    auto* se = static_cast<CLayerSpriteElement*>(LayerManager::TakeElement(kLayerElementSprite));
    se->sprite_index = 2;
    se->image_index = 0;
    se->image_speed = 1;
    se->id = Layer_NextElementId();
    LayerManager::LinkElement(room, layer, se, true);
    struct Case {
        float speed;
        int32_t speedType;
        float imageSpeed, from, fps, to;
    } cases[] = {
        {30, 0, 1, 0, 60, 0.5f},     // 30 frames a second at 60 steps a second
        {2, 1, 0.5f, 3.5f, 60, 0.5f},  // per game frame, wrapped once
        {9, 1, 1, 0, 60, 5},         // a single wrap per step
        {-1, 1, 1, 0, 60, 3},        // backwards below 0
        {30, 0, 1, 1, 0, 1},         // no speed to step by
    };
    for (const Case& c : cases) {
        spr->speed = c.speed;
        spr->speedType = c.speedType;
        se->image_speed = c.imageSpeed;
        se->image_index = c.from;
        CRoom::AnimateLayers(room, c.fps);
        EXPECT_FLOAT_EQ(se->image_index, c.to) << c.speed << " " << c.speedType << " " << c.from;
    }
    spr->frameCount = frames;
    spr->speed = speed;
    spr->speedType = speedType;
}

}  // namespace

namespace {

RValue CallList(BuiltinRoutine routine, std::vector<RValue> args, CInstance* self = nullptr) {
    RValue r;
    routine(r, self, self, int32_t(args.size()), args.data());
    return r;
}
RValue Num(double d) {
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}
RValue Flag(bool b) {
    RValue v;
    RValue_SetBool(&v, b);
    return v;
}
// The ids a list holds from position `from` on (instance references).
std::vector<int32_t> Ids(int32_t list, int32_t from) {
    std::vector<int32_t> ids;
    CDS_List* l = g_DSLists.Get(list);
    for (int32_t i = from; l && i < l->count; ++i) {
        EXPECT_EQ(l->items[i].Kind(), uint32_t(VALUE_REF));
        EXPECT_EQ(uint64_t(l->items[i].v64) >> 32, uint64_t(kRefTagInstance));
        ids.push_back(int32_t(uint32_t(l->items[i].v64)));
    }
    return ids;
}

}  // namespace

// The direct-call forms compiled code uses: counts with the self/other rules, destruction by a
// converted id (default self).
TEST_F(InstCollision, DirectCallFormsCountAndDestroy) {
    CInstance* a = Make(kGhost, 10, 10);
    Make(kGhost, 50, 10);
    CInstance* m = Make(kMover, 90, 10);
    const struct {
        CInstance *self, *other;
        int32_t target, count;
    } counts[] = {{a, m, kGhost, 2}, {a, m, -1, 1}, {a, m, -2, 1}, {a, nullptr, -2, 0}, {a, m, -3, 3},
                  {a, m, a->id, 1}, {a, m, 100999, 0}, {a, m, kBig, 0}};
    for (const auto& c : counts) EXPECT_EQ(Builtin_InstanceNumber(c.self, c.other, c.target), c.count) << c.target;
    RValue id = Num(a->id), perform = Flag(false);
    RValue* argv[] = {&id, &perform};
    Builtin_InstanceDestroy(m, m, 2, argv);
    EXPECT_EQ(Builtin_InstanceNumber(m, m, kGhost), 1);
    EXPECT_EQ(Builtin_InstanceNumber(a, m, -1), 0);  // a is destroyed
    Builtin_InstanceDestroy(m, m, 0, nullptr);
    EXPECT_EQ(Builtin_InstanceNumber(m, m, -1), 0);
    EXPECT_EQ(Builtin_InstanceNumber(m, m, -3), 1);
    // place_free's form: only solid instances block (the wall, not the ghost left at 50, 10).
    Make(kWall, 200, 200);
    CInstance* p = Make(kMover, 0, 0);
    EXPECT_FALSE(Builtin_PlaceFree(p, 205, 205));
    EXPECT_TRUE(Builtin_PlaceFree(p, 50, 10));
    EXPECT_TRUE(Builtin_PlaceFree(p, 300, 300));
}

// The list forms append every hit to the script list (kept as it was), nearest first when ordered
// (by the instance's position, from the shape's reference point), and count the hits.
TEST_F(InstCollision, ListFormsAppendEveryHitNearestFirst) {
    CInstance* far = Make(kGhost, 130, 100);
    CInstance* near = Make(kGhost, 100, 100);
    CInstance* mid = Make(kGhost, 112, 100);
    Make(kGhost, 300, 300);
    const int32_t list = DS_ListCreate();
    RValue keep;
    RValue_SetString(&keep, "keep");
    g_DSLists.Get(list)->Add(&keep);

    RValue n = CallList(F_CollisionCircleList, {Num(100), Num(100), Num(40), Num(kGhost), Flag(false), Flag(false), Num(list), Flag(true)});
    EXPECT_EQ(RValue_AsReal(&n), 3.0);
    EXPECT_STREQ(RValue_StringOrEmpty(&g_DSLists.Get(list)->items[0]), "keep");
    EXPECT_EQ(Ids(list, 1), (std::vector<int32_t>{near->id, mid->id, far->id}));

    // From the rectangle's centre (115, 100): mid is nearest, near and far tie behind it.
    DS_ListClear(list);
    n = CallList(F_CollisionRectangleList, {Num(90), Num(95), Num(140), Num(105), Num(kGhost), Flag(false), Flag(false), Num(list), Flag(true)});
    EXPECT_EQ(RValue_AsReal(&n), 3.0);
    ASSERT_EQ(Ids(list, 0).size(), 3u);
    EXPECT_EQ(Ids(list, 0)[0], mid->id);

    // An array of targets tests each element: an instance named twice is listed twice.
    DS_ListClear(list);
    RValue targets;
    RValue t0 = Num(kGhost), t1 = Num(near->id);
    Array_SetElement(&targets, &t0, nullptr, 0);
    Array_SetElement(&targets, &t1, nullptr, 1);
    n = CallList(F_CollisionPointList, {Num(100), Num(100), targets, Flag(false), Flag(false), Num(list), Flag(false)});
    EXPECT_EQ(RValue_AsReal(&n), 2.0);
    EXPECT_EQ(Ids(list, 0), (std::vector<int32_t>{near->id, near->id}));

    CInstance* mover = Make(kMover, 0, 0);
    DS_ListClear(list);
    n = CallList(F_InstancePlaceList, {Num(112), Num(100), Num(kGhost), Num(list), Flag(true)}, mover);
    EXPECT_EQ(RValue_AsReal(&n), 1.0);
    EXPECT_EQ(Ids(list, 0), (std::vector<int32_t>{mid->id}));
    EXPECT_FLOAT_EQ(mover->x, 0);  // self goes back where it was

    // A reference of another type, and a list that does not exist.
    RValue sprite;
    sprite.kind = VALUE_REF;
    sprite.v64 = int64_t(uint64_t(0x1000001) << 32);
    Log::Errors().clear();
    n = CallList(F_CollisionPointList, {Num(100), Num(100), sprite, Flag(false), Flag(false), Num(list), Flag(false)});
    EXPECT_TRUE(Log::Has("collision_point_list being called with handle that isn't a tilemap, instance or object 16777217\n"));
    n = CallList(F_CollisionLineList, {Num(0), Num(100), Num(200), Num(100), Num(kGhost), Flag(false), Flag(false), Num(list + 40), Flag(true)});
    EXPECT_EQ(n.Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_TRUE(Log::Has("Data structure with index does not exist."));
    n = CallList(F_InstancePositionList, {Num(130), Num(100), Num(kGhost), Num(list), Flag(false)});
    EXPECT_EQ(RValue_AsReal(&n), 1.0);
    DS_FreeAll();
}

// While the rollback layer forbids changes to managed objects, changing a managed instance into
// another object is reported with the layer's reason; an unmanaged one changes without a report.
// A struct as self is no instance to change.
TEST_F(InstCollision, InstanceChangeReportsWhatItMayNotChange) {
    g_RoomServices.managedChangesForbidden = [](const char** reason) {
        *reason = "in the draw event";
        return true;
    };
    CInstance* managed = Make(kGhost, 0, 0);
    managed->instFlags |= kInstManaged;
    CInstance* plain = Make(kGhost, 20, 0);
    Log::Errors().clear();
    CallList(F_InstanceChange, {Num(kBig), Flag(false)}, plain);
    EXPECT_TRUE(Log::Errors().empty());
    EXPECT_EQ(plain->object_index, kBig);
    CallList(F_InstanceChange, {Num(kBig), Flag(false)}, managed);
    EXPECT_TRUE(Log::Has("Unable to change managed object: in the draw event"));
    Log::Errors().clear();
    CallList(F_InstanceChange, {Num(kBig), Flag(false)}, reinterpret_cast<CInstance*>(global));
    EXPECT_TRUE(Log::Has("not an instance"));
}

// -1 and -2 name self and other in distance_to_object (self is out of reach) and instance_find;
// distance_to_point is worked out in double precision.
TEST_F(InstCollision, SelfAndOtherTargetsAndThePointDistance) {
    CInstance* a = Make(kGhost, 10, 10);
    CInstance* b = Make(kGhost, 50, 10);
    auto call = [&](BuiltinRoutine routine, std::vector<RValue> args) {
        RValue r;
        routine(r, a, b, int32_t(args.size()), args.data());
        return r;
    };
    auto real = [&](BuiltinRoutine routine, std::vector<RValue> args) {
        RValue r = call(routine, std::move(args));
        return RValue_AsReal(&r);
    };
    EXPECT_EQ(real(F_DistanceToObject, {Num(-2)}), Command_DistanceToObject(a, b->id));
    EXPECT_LT(real(F_DistanceToObject, {Num(-2)}), 1000000.0);
    EXPECT_EQ(real(F_DistanceToObject, {Num(-1)}), 1000000.0);
    for (auto [target, expect] : {std::pair{-1, a}, std::pair{-2, b}}) {
        RValue found = call(F_InstanceFind, {Num(target), Num(0)});
        EXPECT_EQ(int32_t(uint32_t(found.v64)), expect->id) << target;
    }
    a->PrepareForCollision();
    EXPECT_DOUBLE_EQ(real(F_DistanceToPoint, {Num(a->bbox_right + 1.0), Num(a->bbox_bottom + 1.0)}), std::sqrt(2.0));
}

// Every place test reports a self that is no instance (and finds nothing).
TEST_F(InstCollision, PlaceTestsWithoutAnInstanceReport) {
    Make(kGhost, 0, 0);
    const struct {
        const char* name;
        BuiltinRoutine routine;
        std::vector<RValue> args;
    } cases[] = {{"instance_place", F_InstancePlace, {Num(0), Num(0), Num(kGhost)}},
                 {"place_meeting", F_PlaceMeeting, {Num(0), Num(0), Num(kGhost)}},
                 {"place_meeting", F_PlaceMeeting, {Num(0), Num(0), Num(-1)}},
                 {"place_meeting", F_PlaceMeeting, {Num(0), Num(0), Num(-2)}},
                 {"place_empty", F_PlaceEmpty, {Num(0), Num(0), Num(kGhost)}},
                 {"place_empty", F_PlaceEmpty, {Num(0), Num(0)}},
                 {"place_free", F_PlaceFree, {Num(0), Num(0)}}};
    for (const auto& c : cases) {
        Log::Errors().clear();
        RValue r = CallList(c.routine, c.args, nullptr);
        EXPECT_TRUE(Log::Has("current self is not an instance")) << c.name << " " << c.args.size();
        if (r.Kind() == VALUE_REAL) { EXPECT_EQ(RValue_AsReal(&r), 0.0) << c.name; }
    }
}

// A target that is no number is reported with its own argument number, also as an element of an
// array there.
TEST_F(InstCollision, TargetsThatAreNoNumberNameTheirArgument) {
    CInstance* mover = Make(kMover, 0, 0);
    const int32_t list = DS_ListCreate();
    RValue text;
    RValue_SetString(&text, "zz");
    RValue inArray;
    Array_SetElement(&inArray, &text, nullptr, 0);
    const struct {
        const char* name;
        BuiltinRoutine routine;
        std::vector<RValue> args;
        const char* argument;
    } cases[] = {
        {"collision_point", F_CollisionPoint, {Num(0), Num(0), text, Flag(false), Flag(false)}, "argument 3 "},
        {"collision_rectangle", F_CollisionRectangle,
         {Num(0), Num(0), Num(1), Num(1), text, Flag(false), Flag(false)}, "argument 5 "},
        {"collision_circle", F_CollisionCircle, {Num(0), Num(0), Num(1), inArray, Flag(false), Flag(false)},
         "argument 4 "},
        {"collision_line_list", F_CollisionLineList,
         {Num(0), Num(0), Num(1), Num(1), text, Flag(false), Flag(false), Num(list), Flag(false)}, "argument 5 "},
        {"collision_circle_list", F_CollisionCircleList,
         {Num(0), Num(0), Num(1), inArray, Flag(false), Flag(false), Num(list), Flag(false)}, "argument 4 "},
        {"instance_place", F_InstancePlace, {Num(0), Num(0), inArray}, "argument 3 "},
        {"place_meeting", F_PlaceMeeting, {Num(0), Num(0), text}, "argument 3 "},
        {"move_and_collide", F_MoveAndCollide, {Num(1), Num(1), text}, "argument 3 "},
    };
    for (const auto& c : cases) {
        Log::Errors().clear();
        const RValue r = CallList(c.routine, c.args, mover);  // released when it goes out of scope
        EXPECT_TRUE(Log::Has(std::string(c.argument) + "incorrect type (string) expecting a Number (KZGI32)"))
            << c.name << ": " << (Log::Errors().empty() ? "" : Log::Errors()[0]);
    }
    DS_FreeAll();
}

// An element of an array target is a tilemap or a 32-bit target and nothing more: a reference of
// another type there names the target of its index (only the argument itself is checked for its
// type), and an array there is no number.
TEST_F(InstCollision, ArrayElementsAreTilemapsOrNumbers) {
    CInstance* mover = Make(kMover, 0, 0);
    CInstance* ghost = Make(kGhost, 50, 50);
    RValue sprite;
    sprite.flags = 0;
    sprite.kind = VALUE_REF;
    sprite.v64 = int64_t((uint64_t(kRefTagSprite) << 32) | uint64_t(kGhost));
    RValue spriteInArray, nested;
    Array_SetElement(&spriteInArray, &sprite, nullptr, 0);
    Array_SetElement(&nested, &spriteInArray, nullptr, 0);

    Log::Errors().clear();
    RValue r = CallList(F_CollisionPoint, {Num(50), Num(50), spriteInArray, Flag(false), Flag(false)}, mover);
    EXPECT_EQ(int32_t(uint32_t(r.v64)), ghost->id);
    EXPECT_TRUE(Log::Errors().empty());

    r = CallList(F_CollisionPoint, {Num(50), Num(50), nested, Flag(false), Flag(false)}, mover);
    EXPECT_EQ(int32_t(uint32_t(r.v64)), -4);
    EXPECT_TRUE(Log::Has("argument 3 incorrect type (array) expecting a Number (KZGI32)"));

    // The argument itself is still checked.
    Log::Errors().clear();
    r = CallList(F_CollisionPoint, {Num(50), Num(50), sprite, Flag(false), Flag(false)}, mover);
    EXPECT_EQ(int32_t(uint32_t(r.v64)), -4);
    EXPECT_TRUE(Log::Has("collision_point being called with handle that isn't a tilemap, instance or object 16777217\n"));
    RValue_Free(&nested);
    RValue_Free(&spriteInArray);
}

// Queries over every instance bring untracked boxes up to date once; instances made or moved after
// that must still be found, and so must everything after the trees are rebuilt (as after a large
// batch of destructions).
TEST_F(InstCollision, QueriesOverAllInstancesSeeLaterChanges) {
    CInstance* m = Make(kMover, 0, 0);
    CInstance* g = Make(kGhost, 50, 50);
    EXPECT_EQ(Command_InstancePlace(m, 50, 50, -3), g);
    CInstance* late = Make(kGhost, 200, 200);
    EXPECT_EQ(Command_InstancePlace(m, 200, 200, -3), late);
    g->SetPosition(100, 0);
    EXPECT_EQ(Command_InstancePlace(m, 50, 50, -3), nullptr);
    EXPECT_EQ(Command_InstancePlace(m, 100, 0, -3), g);
    EXPECT_NE(Command_CollisionRectangle(m, 190, 190, 210, 210, 0, -3, false, true), nullptr);
    g_InstanceServices.collisionRebuildTrees(false);
    EXPECT_EQ(Command_InstancePlace(m, 100, 0, -3), g);
    EXPECT_EQ(Command_InstancePlace(m, 200, 200, -3), late);
}

// Moves only mark the box: every reader brings it up to date. Each kind of instance (no collision
// interest, collision events, solid) is moved through the built-in variables, the way game code
// moves it, and asked about at once by every kind of query.
class InstDeferredBoxes : public InstCollision {
protected:
    void SetUp() override {
        InstCollision::SetUp();
        Variable_BuiltIn_InstallGroups();
        Variable_BuiltIn_Init();
    }
    void TearDown() override {
        Variable_BuiltIn_Free();
        Variable_BuiltIn_SetGroups({nullptr, nullptr, nullptr});
        InstCollision::TearDown();
    }
    void SetVar(CInstance* i, const char* name, double d) {
        RValue v;
        RValue_InitReal(&v, d);
        ASSERT_TRUE(Variable_BuiltIn_Set(i, Variable_BuiltIn_Find(name), kBuiltinNoArrayIndex, &v)) << name;
    }
    double GetVar(CInstance* i, const char* name) {
        RValue v;
        EXPECT_TRUE(Variable_BuiltIn_Get(i, Variable_BuiltIn_Find(name), kBuiltinNoArrayIndex, &v)) << name;
        return RValue_ToReal(&v);
    }
    void MoveTo(CInstance* i, float x, float y) {
        SetVar(i, "x", x);
        SetVar(i, "y", y);
    }
};

TEST_F(InstDeferredBoxes, QueriesRightAfterAMoveSeeTheNewPosition) {
    // Half sizes of the sprites' boxes about the instance position: mover and ghost 4, wall 0..16.
    struct Case {
        int object;
        float left, top;  // box corner relative to the position
    } cases[] = {{kGhost, -4, -4}, {kMover, -4, -4}, {kWall, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        CInstance* probe = Make(kBig, 350, 350);
        CInstance* t = Make(c.object, 50, 50);
        // An id query gives the instance a collider without tracking its object.
        EXPECT_TRUE(Command_PlaceMeeting(probe, t->id, 50, 50));
        ASSERT_NE(t->collider, nullptr);
        MoveTo(t, 150, 160);
        EXPECT_TRUE(t->instFlags & kInstBBoxStale);
        EXPECT_TRUE(Command_PlaceMeeting(probe, t->id, 152, 162));
        EXPECT_FALSE(Command_PlaceMeeting(probe, t->id, 30, 30));
        EXPECT_EQ(GetVar(t, "bbox_left"), 150 + c.left);
        EXPECT_EQ(GetVar(t, "bbox_top"), 160 + c.top);
        MoveTo(t, 250, 260);
        EXPECT_EQ(Command_InstancePosition(250 + c.left + 1, 260 + c.top + 1, 0, c.object), t);
        EXPECT_EQ(Command_InstancePosition(150 + c.left + 1, 160 + c.top + 1, 0, c.object), nullptr);
        // The object is tracked now: the tree must follow later moves before each query.
        MoveTo(t, 100, 300);
        EXPECT_EQ(Command_CollisionRectangle(probe, 100 + c.left, 300 + c.top, 100 + c.left + 2, 300 + c.top + 2, 0,
                                             c.object, false, true),
                  t);
        EXPECT_EQ(Command_CollisionRectangle(probe, 250, 260, 252, 262, 0, c.object, false, true), nullptr);
        EXPECT_TRUE(Command_PlaceMeeting(probe, c.object, 100, 300));
        EXPECT_FALSE(Command_PlaceMeeting(probe, c.object, 250, 260));
        EXPECT_EQ(GetVar(t, "bbox_left"), 100 + c.left);
        Command_DestroyInstance(t);
        Command_DestroyInstance(probe);
        CRoom::FlushDestroyed(room, false);
    }
}

TEST_F(InstDeferredBoxes, MaskSpriteAndScaleChangesReachTheQueries) {
    CInstance* g = Make(kGhost, 100, 100);  // 8x8 box about its position
    CInstance* m = Make(kMover, 0, 0);
    EXPECT_FALSE(Command_PlaceMeeting(m, g->id, 112, 100));  // the mover's box 108..116 misses 96..104
    SetVar(g, "image_xscale", 3);                           // 88..112
    EXPECT_TRUE(Command_PlaceMeeting(m, g->id, 112, 100));
    EXPECT_EQ(GetVar(g, "bbox_right"), 112);
    SetVar(g, "image_xscale", 1);
    EXPECT_FALSE(Command_PlaceMeeting(m, g->id, 112, 100));
    SetVar(g, "mask_index", 2);  // the big sprite: 84..116
    EXPECT_TRUE(Command_PlaceMeeting(m, g->id, 112, 100));
    EXPECT_EQ(GetVar(g, "bbox_left"), 84);
    SetVar(g, "mask_index", -1);
    SetVar(g, "sprite_index", 0);  // the wall sprite: 100..116, origin (0, 0)
    EXPECT_TRUE(Command_PlaceMeeting(m, kGhost, 112, 100));
    EXPECT_FALSE(Command_PlaceMeeting(m, kGhost, 95, 100));
    EXPECT_EQ(GetVar(g, "bbox_left"), 100);
}

// A test against one instance id brings only that instance up to date: every change that marks its
// box stale, made in the same step as the test, is seen at once.
TEST_F(InstDeferredBoxes, OneInstanceTestsSeeEveryChangeOfTheStep) {
    struct Case {
        const char* name;
        std::function<CInstance*(CInstance*)> change;  // the instance to test next
        float hitX, hitY, missX, missY;  // the mover's places that meet and miss it afterwards
    } cases[] = {
        {"x", [this](CInstance* g) { return SetVar(g, "x", 150), g; }, 150, 100, 100, 100},
        {"y", [this](CInstance* g) { return SetVar(g, "y", 40), g; }, 100, 40, 100, 100},
        {"image_xscale", [this](CInstance* g) { return SetVar(g, "image_xscale", 3), g; }, 112, 100, 118, 100},
        {"sprite_index", [this](CInstance* g) { return SetVar(g, "sprite_index", 2), g; }, 118, 100, 122, 100},
        {"mask_index", [this](CInstance* g) { return SetVar(g, "mask_index", 2), g; }, 100, 82, 100, 78},
        // The wall's mask turned a quarter about its top-left origin: 100..116 across, 84..100 down.
        {"image_angle",
         [this](CInstance* g) {
             SetVar(g, "mask_index", 0);
             SetVar(g, "image_angle", 90);
             return g;
         },
         110, 90, 110, 106},
        {"created", [this](CInstance*) { return Make(kGhost, 300, 300); }, 300, 300, 100, 100},
        {"destroyed",
         [](CInstance* g) {
             Command_DestroyInstance(g);
             return g;
         },
         NAN, NAN, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* m = Make(kMover, 0, 0);
        CInstance* g = Make(kGhost, 100, 100);  // 96..104 both ways
        ASSERT_TRUE(Command_PlaceMeeting(m, g->id, 100, 100));
        if (!std::isnan(c.hitX)) {
            ASSERT_FALSE(Command_PlaceMeeting(m, g->id, c.hitX, c.hitY));
        }
        CInstance* t = c.change(g);
        if (!std::isnan(c.hitX)) {
            EXPECT_TRUE(Command_PlaceMeeting(m, t->id, c.hitX, c.hitY));
        }
        EXPECT_FALSE(Command_PlaceMeeting(m, t->id, c.missX, c.missY));
        EXPECT_FALSE(t->instFlags & kInstBBoxStale);
        for (CInstance* i : {m, g, t}) Command_DestroyInstance(i);
        CRoom::FlushDestroyed(room, false);
    }
}

// Testing against its own id meets nothing and leaves the moved instance's box to be recomputed
// where it stands: a later test against it sees it there.
TEST_F(InstDeferredBoxes, TestingAgainstItsOwnIdKeepsItsBoxRight) {
    CInstance* m = Make(kMover, 0, 0);
    CInstance* g = Make(kGhost, 0, 0);  // nothing watches its moves
    EXPECT_TRUE(Command_PlaceMeeting(m, g->id, 0, 0));
    MoveTo(g, 200, 200);
    EXPECT_FALSE(Command_PlaceMeeting(g, g->id, 50, 50));
    EXPECT_TRUE(Command_PlaceMeeting(m, g->id, 200, 200));
    EXPECT_FALSE(Command_PlaceMeeting(m, g->id, 0, 0));
    EXPECT_EQ(GetVar(g, "bbox_left"), 196);
}

TEST_F(InstDeferredBoxes, CollisionEventsInTheFrameOfTheMove) {
    CInstance* w = Make(kWall, 200, 200);
    CInstance* a = Make(kMover, 20, 20);
    CInstance* b = Make(kMover, 60, 20);
    CInstance* c = Make(kMover, 76, 20);
    Step();
    EXPECT_TRUE(events.empty());
    MoveTo(a, 204, 204);  // by variables, before the pass: into the wall
    b->hspeed = 10;        // by speed in the pass: 70, into c's box 72..80
    Step();
    std::set<std::pair<int32_t, int32_t>> seen(events.begin(), events.end());
    EXPECT_TRUE(seen.count({a->id, w->id}));
    EXPECT_TRUE(seen.count({b->id, c->id}));
    EXPECT_TRUE(seen.count({c->id, b->id}));
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(InstDeferredBoxes, DeactivatedMovedAndActivatedAgain) {
    CInstance* g = Make(kGhost, 50, 50);
    CInstance* m = Make(kMover, 0, 0);
    EXPECT_TRUE(Command_PlaceMeeting(m, kGhost, 50, 50));
    Command_DeactivateObject(nullptr, nullptr, kGhost);
    MoveTo(g, 120, 120);  // a deactivated instance can still be moved by code that holds it
    EXPECT_FALSE(Command_PlaceMeeting(m, kGhost, 120, 120));
    EXPECT_EQ(Command_InstancePosition(120, 120, 0, -3), nullptr);
    CRoom::ApplyActivation(room);
    Command_ActivateAll();
    CRoom::ApplyActivation(room);
    EXPECT_TRUE(Command_PlaceMeeting(m, kGhost, 120, 120));
    EXPECT_FALSE(Command_PlaceMeeting(m, kGhost, 50, 50));
    EXPECT_EQ(Command_InstancePosition(120, 120, 0, -3), g);
    EXPECT_EQ(GetVar(g, "bbox_top"), 116);
}

// A move tells the collision module only of the instances it watches (objects with collision
// events or asked about by a query, solid instances); any other move only marks the box stale.
TEST_F(InstDeferredBoxes, OnlyWatchedMovesReachTheCollisionHook) {
    static std::vector<int32_t> told;
    static void (*installed)(CInstance*) = nullptr;
    told.clear();
    installed = g_InstanceServices.collisionMarkDirty;
    ASSERT_NE(installed, nullptr);
    g_InstanceServices.collisionMarkDirty = [](CInstance* i) {
        told.push_back(i->id);
        installed(i);
    };
    CInstance* ghost = Make(kGhost, 10, 10);
    CInstance* solidGhost = Make(kGhost, 30, 10);
    SetVar(solidGhost, "solid", 1);
    CInstance* mover = Make(kMover, 50, 10);
    CInstance* wall = Make(kWall, 70, 10);
    CInstance* big = Make(kBig, 350, 350);
    auto moveTold = [&](CInstance* i, float x) {
        told.clear();
        i->instFlags &= ~kInstBBoxStale;
        SetVar(i, "x", x);
        EXPECT_TRUE(i->instFlags & kInstBBoxStale);
        return std::count(told.begin(), told.end(), i->id) == 1;
    };
    EXPECT_FALSE(moveTold(ghost, 12));
    EXPECT_TRUE(moveTold(solidGhost, 32));
    EXPECT_TRUE(moveTold(mover, 52));
    EXPECT_TRUE(moveTold(wall, 72));
    // A query about the ghosts' object makes it watched: their later moves reach the trees.
    EXPECT_FALSE(Command_PlaceMeeting(big, kGhost, 100, 100));
    EXPECT_TRUE(moveTold(ghost, 100));
    EXPECT_TRUE(Command_PlaceMeeting(big, kGhost, 100, 10));
    g_InstanceServices.collisionMarkDirty = installed;
}

namespace {

// The instance's own setters and place tests, each step tested: the walk the planner's built-ins
// must give, with or without the runs they clear at once.
class EveryStepAgent : public IMPAgent {
public:
    explicit EveryStepAgent(CInstance* i) : m_i(i) {}
    float GetX() const override { return m_i->x; }
    float GetY() const override { return m_i->y; }
    float GetDirection() const override { return m_i->direction; }
    void SetDirection(float d) override { m_i->SetDirection(d); }
    void SetPosition(float x, float y) override { m_i->SetPosition(x, y); }
    bool IsFree(float x, float y, int object, bool checkAll) override {
        if (object == -3 && !checkAll) return Command_PlaceFree(m_i, x, y);
        return Command_PlaceEmpty(m_i, x, y, object);
    }

private:
    CInstance* m_i;
};

// mp_linear_path and mp_linear_path_object with tiny steps among room instances give, point for
// point, the walk whose every step is a place test: in open space, alongside instances that touch
// the walk's reach without meeting it, up to a wall, and past a ghost that only the object form
// with another target ignores.
TEST_F(InstCollision, LinearPathsOfTinyStepsMatchTheWalkTestedStepByStep) {
    Make(kWall, 100, 92);             // 100..116 across the first row (y 96..104 for the mover)
    Make(kWall, 40, 105);             // just below the second row, clear of the mover's box
    Make(kGhost, 70, 200);            // on the third row
    CInstance* m = Make(kMover, 60, 100);
    const int path = Path_Add(), reference = Path_Add();
    const struct {
        const char* what;
        float x, y, xg, yg, step;
        int32_t object;  // -3: the plain form, which checks all here
    } cases[] = {
        {"up to the wall", 60, 100, 120, 100, 1e-4f, -3},
        {"alongside a wall, half a pixel off", 20, 100.5f, 60, 100.5f, 2e-4f, -3},
        {"open space", 300, 300, 310, 305, 1e-4f, -3},
        {"through a ghost, any instance stops", 60, 200, 80, 200, 1e-4f, -3},
        {"through a ghost, walls only", 60, 200, 80, 200, 1e-4f, kWall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m->SetPosition(c.x, c.y);
        RValue args[5], result;
        RValue_InitReal(&args[0], path);
        RValue_InitReal(&args[1], c.xg);
        RValue_InitReal(&args[2], c.yg);
        RValue_InitReal(&args[3], c.step);
        RValue_InitReal(&args[4], c.object == -3 ? 1 : c.object);
        if (c.object == -3) F_MPLinearPath(result, m, m, 5, args);
        else F_MPLinearPathObject(result, m, m, 5, args);
        EveryStepAgent agent(m);
        const bool reached = MP_LinearPath(agent, Path_GetByIndex(reference), c.xg, c.yg, c.step, c.object, true);
        EXPECT_EQ(result.val != 0, reached);
        const CPath* a = Path_GetByIndex(path);
        const CPath* b = Path_GetByIndex(reference);
        ASSERT_EQ(a->GetCount(), b->GetCount());
        EXPECT_GT(a->GetCount(), 1000);
        int differ = 0;
        for (int i = 0; i < a->GetCount(); ++i)
            differ += a->GetPoint(i).x != b->GetPoint(i).x || a->GetPoint(i).y != b->GetPoint(i).y;
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(m->x, c.x);
    }
    Path_Delete(path);
    Path_Delete(reference);
}

}  // namespace
