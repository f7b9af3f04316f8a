// Place tests and contact motion on a small scene with an object hierarchy.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <vector>

#include "common/SpriteBuilders.h"
#include "runner/motion/Collision_Queries.h"

namespace {

// Objects: 0 player, 1 wall (solid), 2 enemy, 3 boss (child of enemy), 4 coin.
constexpr int kPlayer = 0, kWallKind = 1, kEnemy = 2, kBoss = 3, kCoin = 4;

class QueryScene : public ICollisionScene {
public:
    CCollisionWorld world;
    CSprite box16;
    std::deque<CCollider> all;
    std::map<const CCollider*, int32_t> ids;
    std::map<int, int> parent{{kBoss, kEnemy}};
    QueryScene() { Sprite_MakeBox(box16, 16, 16); }

    CCollider* Add(int object, float x, float y, bool solid = false) {
        CCollider& c = all.emplace_back();
        c.objectIndex = object;
        c.objectFlags = kCollObjTracked;  // no collision events: untracked until asked about
        c.body.mask = &box16;
        c.body.x = c.xprevious = x;
        c.body.y = c.yprevious = y;
        if (solid) c.body.flags |= kCollFlagSolid;
        ids[&c] = kFirstInstanceId + (int32_t)all.size();
        world.Refresh(&c);
        return &c;
    }
    bool IsA(int object, int target) const {
        for (int o = object; o >= 0;) {
            if (o == target) return true;
            auto it = parent.find(o);
            o = it == parent.end() ? -1 : it->second;
        }
        return false;
    }
    void Collect(int32_t target, std::vector<CCollider*>& out) override {
        for (CCollider& c : all)
            if (target == kTargetAll || (target >= kFirstInstanceId ? ids[&c] == target : IsA(c.objectIndex, target)))
                out.push_back(&c);
    }
    bool Matches(const CCollider* c, int32_t target) override {
        if (target == kTargetAll) return true;
        if (target >= kFirstInstanceId) return ids[c] == target;
        return IsA(c->objectIndex, target);
    }
};

TEST(CollisionQueries, PlaceMeetingByObjectParentAndId) {
    QueryScene s;
    CCollider* p = s.Add(kPlayer, 0, 0);
    CCollider* boss = s.Add(kBoss, 40, 0);
    s.Add(kCoin, 0, 40);
    EXPECT_FALSE(Command_PlaceMeeting(s.world, s, p, kEnemy, 0, 0));
    EXPECT_TRUE(Command_PlaceMeeting(s.world, s, p, kEnemy, 30, 0));  // the boss is an enemy
    EXPECT_TRUE(Command_PlaceMeeting(s.world, s, p, kBoss, 30, 0));
    EXPECT_FALSE(Command_PlaceMeeting(s.world, s, p, kCoin, 30, 0));
    EXPECT_TRUE(Command_PlaceMeeting(s.world, s, p, s.ids[boss], 30, 0));
    EXPECT_FALSE(Command_PlaceMeeting(s.world, s, p, s.ids[boss], 30, 30));
    EXPECT_EQ(Command_InstancePlace(s.world, s, p, 30, 0, kTargetAll), boss);
    // Self is back where it was, box included.
    EXPECT_EQ(p->body.x, 0);
    EXPECT_EQ(p->body.right, 16);
    // Touching edges do not meet in real mode; one pixel of overlap does.
    EXPECT_FALSE(Command_PlaceMeeting(s.world, s, p, kEnemy, 24, 0));
    EXPECT_TRUE(Command_PlaceMeeting(s.world, s, p, kEnemy, 24.6f, 0));
    s.Add(kCoin, 44, 8);
    std::vector<CCollider*> list;
    Command_InstancePlace(s.world, s, p, 30, 0, kTargetAll, &list);
    EXPECT_EQ(list.size(), 2u);  // the boss and the new coin
}

// A place test where self stands already takes its box as it is while no change marked it stale,
// and recomputes it (for the test alone) once a change has: each answer is the one a box computed
// at that place gives, by id or by object, and self's body comes back as it was in either case.
TEST(CollisionQueries, PlaceTestAtSelfsOwnPlaceUsesItsBoxOnlyWhileUpToDate) {
    QueryScene s;
    CCollider* p = s.Add(kPlayer, 0, 0);
    CCollider* boss = s.Add(kBoss, 20, 0);
    const struct {
        const char* what;
        float x;
        bool stale, meets;
    } cases[] = {{"own place, box up to date", 0, false, false},
                 {"moved onto the boss, box stale", 10, true, true},
                 {"moved away, box stale", -10, true, false},
                 {"elsewhere, box up to date", 10, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Where the body stands: the case's place with a stale box, else its own place and box.
        s.world.ComputeBox(p);
        const float x = c.stale ? c.x : 0;
        if (c.stale) {
            p->body.x = x;
            p->body.flags |= kCollFlagBoxStale;
        }
        const CCollisionBody before = p->body;
        for (const int32_t target : {s.ids[boss], int32_t(kEnemy)}) {
            EXPECT_EQ(Command_PlaceMeeting(s.world, s, p, target, c.x, 0), c.meets) << target;
            EXPECT_EQ(p->body.x, before.x);
            EXPECT_EQ(p->body.left, before.left);
            EXPECT_EQ(p->body.right, before.right);
            EXPECT_EQ(p->body.flags, before.flags);
        }
        p->body.x = 0;
        p->body.flags |= kCollFlagBoxStale;
    }
}

TEST(CollisionQueries, PlaceFreeCountsOnlySolids) {
    QueryScene s;
    CCollider* p = s.Add(kPlayer, 0, 0);
    s.Add(kWallKind, 100, 0, true);
    s.Add(kCoin, 50, 0);
    EXPECT_TRUE(Command_PlaceFree(s.world, s, p, 50, 0));
    EXPECT_FALSE(Command_PlaceEmpty(s.world, s, p, 50, 0, kTargetAll));
    EXPECT_FALSE(Command_PlaceFree(s.world, s, p, 90, 0));
    EXPECT_TRUE(Command_PlaceEmpty(s.world, s, p, 90, 0, kCoin));
}

TEST(CollisionQueries, MoveContactAndOutside) {
    QueryScene s;
    CCollider* p = s.Add(kPlayer, 0, 0);
    s.Add(kWallKind, 100, 0, true);
    Command_MoveContact(s.world, s, p, 0, 0, false);
    EXPECT_FLOAT_EQ(p->body.x, 84);  // box 84..100 touches the wall's 100 without overlapping
    Command_MoveContact(s.world, s, p, 0, 0, false);
    EXPECT_FLOAT_EQ(p->body.x, 84);
    // A maximum limits the steps; already in contact does nothing.
    CCollider* q = s.Add(kPlayer, 0, 40);
    Command_MoveContact(s.world, s, q, 0, 10, false);
    EXPECT_FLOAT_EQ(q->body.x, 10);
    s.world.SetPosition(q, 92, 0);  // inside the wall
    Command_MoveContact(s.world, s, q, 0, 0, false);
    EXPECT_FLOAT_EQ(q->body.x, 92);
    Command_MoveOutside(s.world, s, q, 180, 0, false);
    EXPECT_NEAR(q->body.x, 84, 1e-3);
    // With no limit it stops at 1000 steps.
    CCollider* far = s.Add(kPlayer, 0, 200);
    Command_MoveContact(s.world, s, far, 270, 0, false);
    EXPECT_NEAR(far->body.y, 1200, 1e-2);
}

// Long contact walks through a crowd: the walk stops in front of the first instance it would meet
// (a solid one only for the solid form), however far along the walk it stands, and passes every
// instance that only touches its path. Each mover starts at x 0 on its own row; the crowd lines
// both sides of every row, touching the mover's box edge to edge.
TEST(CollisionQueries, MoveContactThroughACrowd) {
    const struct {
        const char* what;
        float y;             // the mover's row
        float blockX;        // an instance across the row at this x (none when negative)
        bool blockSolid;
        float direction, maximum;
        bool all;
        float endX, endY;
    } cases[] = {
        {"solid wall far along the row", 0, 300, true, 0, 0, false, 284, 0},
        {"same wall, any instance stops", 50, 300, true, 0, 0, true, 284, 50},
        {"non-solid instance, solid form passes it", 100, 150, false, 0, 500, false, 500, 100},
        {"non-solid instance, any instance stops", 100, 150, false, 0, 500, true, 134, 100},
        {"wall met right after a run of 64 steps", 200, 80, true, 0, 0, true, 64, 200},
        {"wall met right after 65 steps", 300, 81, true, 0, 0, true, 65, 300},
        {"limit before the wall", 400, 300, true, 0, 120, true, 120, 400},
        {"nothing across the row: 1000 steps", 500, -1, false, 0, 0, true, 1000, 500},
        {"walking back to the left edge of the crowd", 600, -1, false, 180, 40, true, -40, 600},
        {"down: the crowd below stops it at once", 700, -1, false, 270, 0, true, 0, 700},
    };
    // The same walks with every collider kept out of the trees, as a rollback session keeps its
    // managed instances (met by a walk over all of them instead).
    for (const bool excluded : {false, true}) {
    SCOPED_TRACE(excluded ? "kept out of the trees" : "in the trees");
    constexpr uint32_t kKeptOut = 0x200000;
    struct KeptOut : ICollisionEvents {
        std::deque<CCollider>* all = nullptr;
        bool HasEvent(int32_t, int32_t) override { return false; }
        void Perform(CCollider*, CCollider*) override {}
        void CollectExcluded(uint32_t flags, std::vector<CCollider*>& out) override {
            for (CCollider& c : *all)
                if (c.body.flags & flags) out.push_back(&c);
        }
    } events;
    QueryScene s;
    events.all = &s.all;
    if (excluded) {
        s.world.SetEvents(&events);
        s.world.SetTreeExcluded(kKeptOut);
    }
    auto add = [&](int object, float x, float y, bool solid = false) {
        CCollider* c = s.Add(object, x, y, solid);
        if (excluded) {
            c->body.flags |= kKeptOut;
            s.world.Refresh(c);
        }
        return c;
    };
    std::vector<std::pair<CCollider*, size_t>> movers;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        // Neighbours above and below the row, every 20 pixels from x -100 to 1100, touching only.
        for (float x = -100; x <= 1100; x += 20) {
            add(kCoin, x, c.y - 16);
            add(kWallKind, x, c.y + 16, true);
        }
        if (c.blockX >= 0) add(c.blockSolid ? kWallKind : kCoin, c.blockX, c.y, c.blockSolid);
        movers.emplace_back(add(kPlayer, 0, c.y), k);
    }
    for (auto [p, k] : movers) {
        const auto& c = cases[k];
        SCOPED_TRACE(c.what);
        Command_MoveContact(s.world, s, p, c.direction, c.maximum, c.all);
        EXPECT_NEAR(p->body.x, c.endX, 1e-2);
        EXPECT_NEAR(p->body.y, c.endY, 1e-2);
    }
    s.world.SetEvents(nullptr);
    }
}

TEST(CollisionQueries, BounceReversesTheBlockedComponents) {
    QueryScene s;
    s.Add(kWallKind, 100, 0, true);
    CCollider* p = s.Add(kPlayer, 82, 0);
    p->hspeed = 4, p->vspeed = 2;
    Command_MoveBounce(s.world, s, p, false, false, 0, nullptr);
    EXPECT_EQ(p->hspeed, -4);
    EXPECT_EQ(p->vspeed, 2);
    // Inside the wall: put back to the previous position first.
    p->xprevious = 50, p->yprevious = 0;
    s.world.SetPosition(p, 95, 0);
    Command_MoveBounce(s.world, s, p, false, false, 0, nullptr);
    EXPECT_EQ(p->body.x, 50);
}

TEST(CollisionQueries, AdvancedBounceWhenEveryProbeIsBlocked) {
    QueryScene s;
    CCollider* p = s.Add(kPlayer, 0, 0);
    s.Add(kWallKind, -8, -8, true);  // covers every probe of speed 4 around (0, 0)
    s.all.back().body.xscale = 2;
    s.all.back().body.yscale = 2;
    s.world.ComputeBox(&s.all.back());
    p->xprevious = 0, p->yprevious = 0;
    float dir = 43;  // base 40
    Command_MoveBounce(s.world, s, p, true, false, 4, &dir);
    EXPECT_FLOAT_EQ(dir, (40 + 350) + (40 - 350) + 180 - 40);
    // Free everywhere: the direction stays.
    QueryScene t;
    CCollider* q = t.Add(kPlayer, 0, 0);
    float d2 = 43;
    Command_MoveBounce(t.world, t, q, true, false, 4, &d2);
    EXPECT_EQ(d2, 43);
}

TEST(CollisionQueries, NearestAndFurthest) {
    QueryScene s;
    CCollider* a = s.Add(kEnemy, 10, 0);
    CCollider* b = s.Add(kBoss, 0, 10);  // same distance as a: the first found wins
    CCollider* c = s.Add(kEnemy, 100, 100);
    EXPECT_EQ(Command_InstanceNearest(s, 0, 0, kEnemy), a);
    EXPECT_EQ(Command_InstanceFurthest(s, 0, 0, kEnemy), c);
    EXPECT_EQ(Command_InstanceNearest(s, 0, 0, kBoss), b);
    EXPECT_EQ(Command_InstanceNearest(s, 0, 0, s.ids[a]), nullptr);  // ids give none
    a->body.flags |= kCollFlagDestroyed;
    EXPECT_EQ(Command_InstanceNearest(s, 0, 0, kEnemy), b);
    EXPECT_EQ(Command_InstanceNearest(s, 0, 0, kCoin), nullptr);
    // A distance that is not a number never wins; one that overflows is never the nearest.
    const float nan = std::nanf("");
    EXPECT_EQ(Command_InstanceNearest(s, nan, 0, kEnemy), nullptr);
    EXPECT_EQ(Command_InstanceFurthest(s, nan, 0, kEnemy), nullptr);
    CCollider* far = s.Add(kCoin, 1e30f, 0);
    CCollider* near = s.Add(kCoin, 5, 5);
    EXPECT_EQ(Command_InstanceNearest(s, 0, 0, kCoin), near);
    EXPECT_EQ(Command_InstanceFurthest(s, 0, 0, kCoin), far);
    near->body.flags |= kCollFlagDestroyed;
    EXPECT_EQ(Command_InstanceNearest(s, 0, 0, kCoin), nullptr);
}

TEST(CollisionQueries, RectangleAndLineSearches) {
    QueryScene s;
    std::vector<CCollider*> coins;
    for (int i = 0; i < 50; ++i) coins.push_back(s.Add(kCoin, (float)(i % 10) * 40, (float)(i / 10) * 40));
    CCollider* self = coins[0];
    // A rectangle over the first row's second and third coins.
    std::vector<CCollider*> list;
    Command_CollisionRectangle(s.world, s, self, 30, 0, 90, 10, 0, kCoin, false, true, &list);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(Command_CollisionRectangle(s.world, s, self, 0, 0, 10, 10, 0, kCoin, false, true), nullptr);  // notme
    EXPECT_EQ(Command_CollisionRectangle(s.world, s, self, 0, 0, 10, 10, 0, kCoin, false, false), self);
    // A diagonal line through (i*40+8, i*40+8) meets the coins of the diagonal only.
    list.clear();
    Command_CollisionLine(s.world, s, nullptr, 8, 8, 168, 168, 0, kTargetAll, false, false, &list);
    std::vector<CCollider*> expect{coins[0], coins[11], coins[22], coins[33], coins[44]};
    std::sort(list.begin(), list.end());
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(list, expect);
}

TEST(CollisionQueries, LineAgainstBoxCases) {
    struct Case {
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        {-5, 5, 5, 5, true},     {11, 0, 20, 0, false},  // starts at max + 1
        {10.5f, 0, 20, 0, true}, {-5, -5, 20, -1, false}, {-5, 12, 20, 30, false}, {0, 20, 20, 0, true},
        {5, -10, 5, 30, true},   // vertical
    };
    for (const auto& c : cases)
        EXPECT_EQ(Line_IntersectsBox(c.x1, c.y1, c.x2, c.y2, 0, 0, 10, 10), c.hit) << c.x1 << "," << c.y1;
}

}  // namespace
