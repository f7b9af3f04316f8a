// The collision pass on writer-built scenes: moving boxes, solid walls, 120 frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "common/SpriteBuilders.h"
#include "runner/debug/Profiler.h"
#include "runner/motion/Collision_World.h"

namespace {

constexpr int kMover = 0, kWall = 1, kSelfie = 2, kOther = 3;
// Behaves as kSelfie, but the trees take it for the mover's kind (64 objects apart).
constexpr int kSelfieLikeMover = 64;

struct Event {
    CCollider* self;
    CCollider* other;
    float selfX, selfY;
};

class Events : public ICollisionEvents {
public:
    CCollisionWorld* world = nullptr;
    const std::deque<CCollider>* all = nullptr;
    std::vector<Event> log;
    bool bounceOffWalls = true;
    CCollider* moveAwayOnFirstEvent = nullptr;
    std::pair<CCollider*, int> changeObject{nullptr, 0};
    int calls = 0;  // Perform's calls, with an event or not
    bool HasEvent(int32_t object, int32_t other) override {
        if (object == kMover) return other == kMover || other == kWall;
        if (object == kSelfie || object == kSelfieLikeMover) return other == kSelfie || other == kSelfieLikeMover;
        if (object == kOther) return false;
        return false;
    }
    void Perform(CCollider* self, CCollider* other) override {
        ++calls;
        if (!HasEvent(self->objectIndex, other->objectIndex)) return;
        log.push_back({self, other, self->body.x, self->body.y});
        // An event that changes an instance's object (the other side's, or its own).
        if (changeObject.first) {
            changeObject.first->objectIndex = changeObject.second;
            changeObject.first = nullptr;
        }
        if (bounceOffWalls && self->objectIndex == kMover && other->objectIndex == kWall) {
            self->hspeed = -self->hspeed;
            self->vspeed = -self->vspeed;
        }
        if (moveAwayOnFirstEvent) {
            world->SetPosition(moveAwayOnFirstEvent, 5000, 5000);
            moveAwayOnFirstEvent = nullptr;
        }
    }
    void CollectExcluded(uint32_t flags, std::vector<CCollider*>& out) override {
        for (const CCollider& c : *all)
            if (c.body.flags & flags) out.push_back(const_cast<CCollider*>(&c));
    }
};

// A body flag of no meaning to the world, that the tests keep out of the trees.
constexpr uint32_t kApart = 0x200000;

struct Scene {
    CCollisionWorld world;
    Events events;
    CSprite small, big;
    std::deque<CCollider> all;  // stable addresses
    Scene() {
        Sprite_MakeBox(small, 16, 16);
        Sprite_MakeBox(big, 32, 32);
        events.world = &world;
        events.all = &all;
        world.SetEvents(&events);
    }
    CCollider* Add(int object, float x, float y, const CSprite* mask, bool solid = false, bool queue = true,
                   uint32_t flags = 0) {
        CCollider& c = all.emplace_back();
        c.objectIndex = object;
        // Objects on either side of a collision event take part in collisions; kOther does not.
        c.objectFlags = kCollObjTracked | (object == kOther ? 0 : kCollObjHasCollisionEvents);
        c.body.mask = mask;
        c.body.x = c.xprevious = x;
        c.body.y = c.yprevious = y;
        if (solid) c.body.flags |= kCollFlagSolid;
        c.body.flags |= flags;
        if (queue) world.Refresh(&c);
        else world.ComputeBox(&c);
        return &c;
    }
    // One frame of motion for every collider with a speed, bouncing inside 0..640 x 0..480.
    void Move() {
        for (CCollider& c : all) {
            c.xprevious = c.body.x;
            c.yprevious = c.body.y;
            if (c.hspeed == 0 && c.vspeed == 0) continue;
            float nx = c.body.x + c.hspeed, ny = c.body.y + c.vspeed;
            if (nx < 0 || nx > 624) c.hspeed = -c.hspeed, nx = c.body.x;
            if (ny < 0 || ny > 464) c.vspeed = -c.vspeed, ny = c.body.y;
            world.SetPosition(&c, nx, ny);
        }
    }
};

using PairSet = std::set<std::pair<const CCollider*, const CCollider*>>;
std::pair<const CCollider*, const CCollider*> Unordered(const CCollider* a, const CCollider* b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Checks the log of one frame: events come primary first, each pair once.
PairSet CheckFrameLog(const std::vector<Event>& log) {
    PairSet seen;
    for (size_t i = 0; i < log.size();) {
        const Event& a = log[i];
        EXPECT_TRUE(seen.insert(Unordered(a.self, a.other)).second) << "pair seen twice in one frame";
        // The second event of the pair follows at once when the other side has an event.
        if (i + 1 < log.size() && log[i + 1].self == a.other && log[i + 1].other == a.self) i += 2;
        else ++i;
    }
    return seen;
}

// With every third mover kept out of the trees (met by the walk over excluded colliders), the
// pass still finds exactly the overlapping pairs.
class CollisionPassApart : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(TreesOrApart, CollisionPassApart, ::testing::Bool());

TEST_P(CollisionPassApart, MoversFindEveryOverlappingPairOnce) {
    Scene s;
    const bool apart = GetParam();
    if (apart) s.world.SetTreeExcluded(kApart);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> px(0, 620), py(0, 460), sp(-3, 3);
    std::vector<CCollider*> movers;
    for (int i = 0; i < 120; ++i) {
        const float x = px(rng), y = py(rng);
        CCollider* c = s.Add(kMover, x, y, &s.small, false, true, i % 3 == 0 ? kApart : 0);
        c->hspeed = sp(rng);
        c->vspeed = sp(rng);
        if (c->hspeed == 0) c->hspeed = 1;
        movers.push_back(c);
    }
    EXPECT_EQ(s.world.TreeCount(), apart ? 80 : 120);
    size_t totalPairs = 0;
    for (int frame = 0; frame < 120; ++frame) {
        s.Move();
        // Oracle: every overlapping pair after motion (all movers moved, so all are candidates).
        PairSet expect;
        for (size_t i = 0; i < movers.size(); ++i) {
            Collision_ComputeBoundingBox(movers[i]->body, false);
            for (size_t j = 0; j < i; ++j)
                if (Collision_Instance(movers[i]->body, movers[j]->body, false, false))
                    expect.insert(Unordered(movers[i], movers[j]));
        }
        s.events.log.clear();
        s.world.HandleCollision();
        PairSet got = CheckFrameLog(s.events.log);
        EXPECT_EQ(got, expect) << "frame " << frame;
        // Both events of every mover pair ran, primary first.
        EXPECT_EQ(s.events.log.size(), 2 * got.size());
        totalPairs += got.size();
    }
    EXPECT_GT(totalPairs, 50u);  // the scene really collides
}

TEST(CollisionPass, SolidWallsPutMoversBack) {
    Scene s;
    std::vector<CCollider*> walls, movers;
    for (int i = 0; i < 8; ++i) walls.push_back(s.Add(kWall, 64.f + i * 70, 220, &s.big, true));
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> sp(-4, 4);
    for (int i = 0; i < 60; ++i) {
        float x = 10.f + (i % 20) * 30, y = i < 20 ? 40.f : i < 40 ? 120.f : 380.f;
        CCollider* c = s.Add(kMover, x, y, &s.small);
        c->hspeed = sp(rng);
        c->vspeed = sp(rng) + (i < 40 ? 2 : -2);
        movers.push_back(c);
    }
    int wallHits = 0;
    for (int frame = 0; frame < 120; ++frame) {
        s.Move();
        s.events.log.clear();
        s.world.HandleCollision();
        CheckFrameLog(s.events.log);
        for (const Event& e : s.events.log) {
            if (e.other->objectIndex != kWall) continue;
            ++wallHits;
            // The mover's event runs at its previous position.
            EXPECT_EQ(e.selfX, e.self->xprevious);
            EXPECT_EQ(e.selfY, e.self->yprevious);
        }
        for (CCollider* w : walls) {
            EXPECT_EQ(w->body.x, w->xprevious);
            for (CCollider* m : movers)
                EXPECT_FALSE(Collision_Instance(m->body, w->body, true, false)) << "frame " << frame;
        }
    }
    EXPECT_GT(wallHits, 5);
}

TEST(CollisionPass, AnEarlierEventThatSeparatesStopsLaterOnes) {
    Scene s;
    CCollider* a = s.Add(kMover, 100, 100, &s.small);
    s.Add(kMover, 105, 100, &s.small, false, false);  // not candidates themselves
    s.Add(kMover, 95, 100, &s.small, false, false);
    s.events.moveAwayOnFirstEvent = a;
    s.world.HandleCollision();
    EXPECT_EQ(s.world.LastPairCount(), 2u);
    // The first event moved a away: its pair still completes (both events), the second pair is
    // tested again at its turn and finds no collision.
    ASSERT_EQ(s.events.log.size(), 2u);
    EXPECT_EQ(s.events.log[0].self, s.events.log[1].other);
    EXPECT_EQ(s.events.log[0].other, s.events.log[1].self);
    EXPECT_EQ(a->body.x, 5000);
}

TEST(CollisionPass, StillPairsAlternateAndLonelyInstancesLeave) {
    Scene s;
    CCollider* a = s.Add(kSelfie, 100, 100, &s.small);
    CCollider* b = s.Add(kSelfie, 108, 100, &s.small);
    CCollider* lonely = s.Add(kSelfie, 400, 400, &s.small);
    s.world.HandleCollision();
    ASSERT_EQ(s.events.log.size(), 2u);
    CCollider* firstPrimary = s.events.log[0].self;
    EXPECT_FALSE(s.world.OnCandidateList(lonely));
    for (int frame = 0; frame < 4; ++frame) {
        s.events.log.clear();
        s.world.HandleCollision();
        ASSERT_EQ(s.events.log.size(), 2u) << frame;
        CCollider* primary = s.events.log[0].self;
        EXPECT_NE(primary, firstPrimary) << frame;  // the second of each pair searches next time
        firstPrimary = primary;
    }
    (void)a, (void)b;

    // An animated precise mask stays a candidate.
    CSprite anim;
    Sprite_MakeBox(anim, 16, 16, 0, 0, COLLISION_PRECISE, 2);
    CCollider* spinner = s.Add(kSelfie, 300, 50, &anim);
    for (int frame = 0; frame < 3; ++frame) {
        s.world.HandleCollision();
        EXPECT_TRUE(s.world.OnCandidateList(spinner));
    }
}

TEST(CollisionPass, OnlyTheObjectWithTheEventRuns) {
    Scene s;
    CCollider* m = s.Add(kMover, 100, 100, &s.small);
    CCollider* o = s.Add(kOther, 104, 100, &s.small);
    (void)o;
    s.world.HandleCollision();
    // Movers have no event with kOther, kOther has none at all: no pair.
    EXPECT_EQ(s.world.LastPairCount(), 0u);
    CCollider* w = s.Add(kWall, 110, 100, &s.big, false);
    s.events.log.clear();
    s.world.HandleCollision();  // the new wall searches and finds the mover
    EXPECT_EQ(s.world.LastPairCount(), 1u);
    ASSERT_EQ(s.events.log.size(), 1u);  // the wall's own lookup finds nothing
    EXPECT_EQ(s.events.log[0].self, m);
    EXPECT_EQ(s.events.log[0].other, w);
}

// Each side of a pair is called only when its object has an event with the other's, as their
// objects are when it is called: an event that changes the other side's object to one with an
// event makes that side run, one that changes it to one without keeps it from running, and one
// that changes its own object leaves the other side's answer to the objects it has then.
TEST(CollisionPass, EachSideRunsByTheObjectsItHasWhenItsTurnComes) {
    const struct {
        const char* what;
        int changeWall;  // -1: the mover's event changes nothing
        bool changeSelf;
        size_t events;
    } cases[] = {{"no change", -1, false, 1},
                 {"the wall becomes a mover", kMover, false, 2},
                 {"the wall becomes another wall", kWall, false, 1},
                 {"the mover becomes a selfie", kSelfie, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        CCollider* m = s.Add(kMover, 100, 100, &s.small);
        CCollider* w = s.Add(kWall, 110, 100, &s.big, false, false);
        s.events.bounceOffWalls = false;
        if (c.changeWall >= 0) s.events.changeObject = {c.changeSelf ? m : w, c.changeWall};
        s.world.HandleCollision();
        EXPECT_EQ(s.world.LastPairCount(), 1u);
        ASSERT_EQ(s.events.log.size(), c.events);
        EXPECT_EQ(s.events.log[0].self, m);
        if (c.events == 2) {
            EXPECT_EQ(s.events.log[1].self, w);
        }
        EXPECT_EQ(s.events.calls, int(c.events));  // a side without an event is not called
    }
}

// Candidates whose object has an event with none of the objects present look for nothing; a
// partner that is no candidate itself (still, in the trees or kept apart) is still found by them,
// and they stay the primary side of the pair.
TEST_P(CollisionPassApart, CandidatesWithoutPartnersPresentFindNothingUntilOneComes) {
    Scene s;
    const bool apart = GetParam();
    if (apart) s.world.SetTreeExcluded(kApart);
    std::vector<CCollider*> walls;
    for (int i = 0; i < 30; ++i) walls.push_back(s.Add(kWall, 100.f + (i % 6) * 10, 100.f + (i / 6) * 10, &s.big));
    s.Add(kOther, 110, 110, &s.small, false, false);  // neither side of any event
    s.world.HandleCollision();
    EXPECT_EQ(s.world.LastPairCount(), 0u);
    EXPECT_TRUE(s.events.log.empty());

    CCollider* m = s.Add(kMover, 100, 100, &s.small, false, false, kApart);  // not a candidate
    for (CCollider* w : walls) s.world.SetPosition(w, w->body.x + 1, w->body.y);
    s.events.log.clear();
    s.world.HandleCollision();
    size_t overlapping = 0;
    for (CCollider* w : walls) overlapping += Collision_Instance(w->body, m->body, false, false);
    EXPECT_GT(overlapping, 1u);
    EXPECT_EQ(s.world.LastPairCount(), overlapping);
    ASSERT_EQ(s.events.log.size(), overlapping);  // only the mover has the event
    for (const Event& e : s.events.log) {
        EXPECT_EQ(e.self, m);
        EXPECT_EQ(e.other->objectIndex, kWall);
    }
}

// A crowd of movers among colliders they do not meet skips the branches holding only those, and
// still meets its partners in the order of a full walk: the same scene with the others taken for
// the movers' kind (nothing skipped) runs the same events in the same order, also in the frame
// where some of the others became movers without their tree entries being renewed.
TEST(CollisionPass, SkippingBranchesOfOtherObjectsKeepsTheEventOrder) {
    auto run = [](int selfie) {
        Scene s;
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> px(0, 300), py(0, 200), sp(-2, 2);
        for (int i = 0; i < 160; ++i) {
            CCollider* c = s.Add(i % 2 ? selfie : kMover, px(rng), py(rng), &s.small);
            c->hspeed = sp(rng);
            c->vspeed = sp(rng);
        }
        for (int i = 0; i < 6; ++i) s.Add(kWall, px(rng), py(rng), &s.big, false, false);
        std::vector<std::tuple<int, size_t, size_t>> log;  // frame, self, other (by order of making)
        auto at = [&](const CCollider* c) { return size_t(std::find_if(s.all.begin(), s.all.end(), [&](const CCollider& x) { return &x == c; }) - s.all.begin()); };
        for (int frame = 0; frame < 40; ++frame) {
            if (frame == 20)
                for (size_t i = 1; i < 40; i += 2) {
                    s.all[i].objectIndex = kMover;  // as an object change whose refresh has not come yet
                    s.all[i].hspeed = s.all[i].vspeed = 0;
                    s.world.NoteObjectChange();
                }
            s.Move();
            s.events.log.clear();
            s.world.HandleCollision();
            for (const Event& e : s.events.log) log.emplace_back(frame, at(e.self), at(e.other));
        }
        return log;
    };
    const auto skipping = run(kSelfie), walking = run(kSelfieLikeMover);
    EXPECT_EQ(skipping, walking);
    EXPECT_GT(walking.size(), 100u);
    EXPECT_TRUE(std::any_of(walking.begin(), walking.end(), [](const auto& e) {
        const auto changed = [](size_t i) { return i < 40 && i % 2 == 1; };
        return std::get<0>(e) >= 20 && (changed(std::get<1>(e)) || changed(std::get<2>(e)));
    }));  // the changed ones met movers
}

TEST(CollisionPass, DeactivatedAndDestroyedAreDropped) {
    Scene s;
    CCollider* a = s.Add(kSelfie, 100, 100, &s.small);
    CCollider* b = s.Add(kSelfie, 104, 100, &s.small, false, false);
    b->body.flags |= kCollFlagDeactivated;  // still in the tree: found, then dropped
    s.world.HandleCollision();
    EXPECT_EQ(s.world.LastPairCount(), 1u);
    EXPECT_TRUE(s.events.log.empty());
    b->body.flags &= ~kCollFlagDeactivated;
    s.world.Remove(b);
    s.world.SetPosition(a, 101, 100);
    s.world.HandleCollision();
    EXPECT_EQ(s.world.LastPairCount(), 0u);
    EXPECT_FALSE(b->body.flags & kCollFlagInTree);
}

TEST(CollisionPass, CompatibilityModeStepsSolidsAlongTheirSpeed) {
    for (bool blocked : {false, true}) {
        Scene s;
        s.world.SetCompatibility(true);
        s.Add(kWall, 100, 100, &s.big, true);
        if (blocked) s.Add(kWall, 60, 100, &s.big, true);  // the way back is walled too
        CCollider* m = s.Add(kMover, 80, 100, &s.small);
        m->hspeed = 4;
        s.Move();  // 80 -> 84, into the wall at 100? 84 + 16 = 100: touching only
        s.world.SetPosition(m, 90, 100);  // push it in
        s.events.log.clear();
        s.world.HandleCollision();  // bounce: hspeed -4, then step from 80 to 76
        ASSERT_FALSE(s.events.log.empty());
        if (!blocked) EXPECT_EQ(m->body.x, 76);
        else EXPECT_EQ(m->body.x, 80);
    }
}

// With the profiler on, the pass is an engine region with the instance tests it makes inside it,
// and a box recomputation is one of its own.
TEST(CollisionPass, ProfiledPassAndBoxesAreEngineRegions) {
    struct ProfilerOff {
        ~ProfilerOff() { Profiler::Free(); }
    } off;
    Scene s;
    CCollider* a = s.Add(kMover, 10, 10, &s.small);
    s.Add(kMover, 20, 20, &s.small);
    Profiler::Init(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    s.world.ComputeBox(a);
    s.world.HandleCollision();
    Profiler::EndFrame();
    EXPECT_EQ(s.events.log.size(), 2u);
    auto child = [](int32_t parent, uint32_t region) -> const ProfilerNode* {
        for (int32_t k = Profiler::Node(parent)->firstChild; k >= 0; k = Profiler::Node(k)->nextSibling)
            if (Profiler::Node(k)->id == ((kProfilerKindEngine << 28) | region)) return Profiler::Node(k);
        return nullptr;
    };
    const ProfilerNode* box = child(0, kProfRegionComputeBoundingBox);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->calls, 1u);
    const ProfilerNode* pass = child(0, kProfRegionHandleCollision);
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->calls, 1u);
    const int32_t passIndex = int32_t(pass - Profiler::Node(0));
    const ProfilerNode* test = child(passIndex, kProfRegionCollisionInstance);
    ASSERT_TRUE(test);
    EXPECT_GE(test->calls, 1u);
}

}  // namespace
