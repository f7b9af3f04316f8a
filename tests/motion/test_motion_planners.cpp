// Linear and potential-field planners on an agent among rectangular obstacles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/motion/Motion_Potential.h"
#include "runner/path/Path.h"

namespace {

struct Box {
    float x1, y1, x2, y2;
};

class FakeAgent : public IMPAgent {
public:
    float x = 0, y = 0, dir = 0;
    std::vector<Box> walls;
    std::vector<float> probedDirections;  // direction from the agent to every probed point
    int lastObject = 0;
    bool lastCheckAll = false;
    float GetX() const override { return x; }
    float GetY() const override { return y; }
    float GetDirection() const override { return dir; }
    float walkDir = 0;  // the direction before the last one set (a walk's own, once it put it back)
    void SetDirection(float d) override { walkDir = dir, dir = d; }
    void SetPosition(float nx, float ny) override { x = nx, y = ny; }
    bool IsFree(float px, float py, int object, bool checkAll) override {
        lastObject = object;
        lastCheckAll = checkAll;
        for (const Box& b : walls)
            if (px >= b.x1 && px <= b.x2 && py >= b.y1 && py <= b.y2) return false;
        return true;
    }
};

struct Planners : ::testing::Test {
    void SetUp() override { MP_ResetPotentialSettings(); }
    void TearDown() override { MP_ResetPotentialSettings(); }
};

TEST_F(Planners, PointDirection) {
    EXPECT_FLOAT_EQ(MP_PointDirection(0, 0, 1, -1), 45);
    EXPECT_FLOAT_EQ(MP_PointDirection(0, 0, 0, 5), 270);
    EXPECT_FLOAT_EQ(MP_PointDirection(0, 0, 0, -5), 90);
    EXPECT_FLOAT_EQ(MP_PointDirection(3, 3, 3, 3), 0);
    EXPECT_FLOAT_EQ(MP_PointDirection(0, 0, -1, 0), 180);
    EXPECT_FLOAT_EQ(MP_PointDirection(0, 0, 1, 1), 315);
    EXPECT_FLOAT_EQ(MP_PointDirection(0, 0, 1, 0), 0);
}

TEST_F(Planners, LinearStepWithinOneStepIsTrueEvenWhenBlocked) {
    FakeAgent a;
    a.walls.push_back({3, -1, 4, 1});
    EXPECT_TRUE(MP_LinearStep(a, 3, 0, 4, -3, false));
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    a.walls.clear();
    EXPECT_TRUE(MP_LinearStep(a, 3, 0, 4, 7, true));
    EXPECT_EQ(a.x, 3);
    EXPECT_EQ(a.lastObject, 7);
    EXPECT_TRUE(a.lastCheckAll);
    // Far goal: one step along the line, direction set toward it.
    FakeAgent b;
    EXPECT_FALSE(MP_LinearStep(b, 0, 100, 4, -3, false));
    EXPECT_FLOAT_EQ(b.y, 4);
    EXPECT_FLOAT_EQ(b.dir, 270);
    EXPECT_TRUE(MP_LinearStep(b, b.x, b.y, 4, -3, false));  // exactly at the goal
}

TEST_F(Planners, LinearPathStopsInFrontOfAWall) {
    FakeAgent a;
    a.x = 0, a.y = 0, a.dir = 123;
    a.walls.push_back({10, -5, 12, 5});
    CPath p;
    EXPECT_FALSE(MP_LinearPath(a, &p, 30, 0, 4, -3, false));
    ASSERT_EQ(p.GetCount(), 3);  // start, 4, 8; the step to 12 is blocked
    EXPECT_FLOAT_EQ(p.GetPoint(0).x, 0);
    EXPECT_FLOAT_EQ(p.GetPoint(1).x, 4);
    EXPECT_FLOAT_EQ(p.GetPoint(2).x, 8);
    EXPECT_EQ(a.x, 0);  // put back
    EXPECT_EQ(a.dir, 123);

    a.walls.clear();
    EXPECT_TRUE(MP_LinearPath(a, &p, 10, 0, 4, -3, false));
    ASSERT_EQ(p.GetCount(), 4);  // 0, 4, 8, goal 10
    EXPECT_FLOAT_EQ(p.GetPoint(3).x, 10);
    EXPECT_FALSE(p.GetClosed());
    EXPECT_FALSE(MP_LinearPath(a, &p, 10, 0, 0, -3, false));
    EXPECT_FALSE(MP_LinearPath(a, nullptr, 10, 0, 4, -3, false));
}

// An agent that can tell where no wall lies within reach of a rectangle of positions.
class ClearingAgent : public FakeAgent {
public:
    int tests = 0, questions = 0;
    bool IsFree(float px, float py, int object, bool checkAll) override {
        ++tests;
        return FakeAgent::IsFree(px, py, object, checkAll);
    }
    bool FreeThroughout(float x1, float y1, float x2, float y2, int, bool) override {
        ++questions;
        for (const Box& b : walls)
            if (!(b.x2 < std::min(x1, x2) || b.x1 > std::max(x1, x2) || b.y2 < std::min(y1, y2) || b.y1 > std::max(y1, y2)))
                return false;
        return true;
    }
};

// Walks of many tiny steps: an agent that clears runs of steps gives the same outcome, the same
// path point for point and the same final direction before the put-back as one that tests every
// step, with a small fraction of the tests, also where a wall stops the walk, where the steps
// become too small for the coordinates (the walk stalls and fails), and over a distance whose
// steps run out just before the goal.
TEST_F(Planners, LinearPathOfTinyStepsTakesClearRunsWhole) {
    const struct {
        float x, y, xg, yg, step;
        bool wall, reaches;
    } cases[] = {
        {0, 0, 20, 0, 1e-4f, false, true},         {0, 0, 6, 8, 3e-4f, false, true},
        {0, 0, 20, 0, 1e-4f, true, false},         {2040, 0, 2100, 0, 1e-4f, false, false},
        {5, 5, -20, 7, 2.5e-4f, false, true},      {0, 0, 0.01f, 0.01f, 1e-7f, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " -> " << c.xg << "," << c.yg << " step " << c.step
                                        << (c.wall ? " wall" : ""));
        FakeAgent plain;
        ClearingAgent clearing;
        for (FakeAgent* a : {&plain, static_cast<FakeAgent*>(&clearing)}) {
            a->x = c.x, a->y = c.y, a->dir = 7;
            if (c.wall) a->walls.push_back({12, -5, 13, 5});
        }
        CPath p1, p2;
        const bool r1 = MP_LinearPath(plain, &p1, c.xg, c.yg, c.step, -3, false);
        const bool r2 = MP_LinearPath(clearing, &p2, c.xg, c.yg, c.step, -3, false);
        EXPECT_EQ(r1, c.reaches);
        EXPECT_EQ(r2, c.reaches);
        ASSERT_EQ(p1.GetCount(), p2.GetCount());
        ASSERT_GT(p1.GetCount(), 1000);
        int differ = 0;
        for (int i = 0; i < p1.GetCount(); ++i)
            differ += p1.GetPoint(i).x != p2.GetPoint(i).x || p1.GetPoint(i).y != p2.GetPoint(i).y;
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(clearing.x, c.x);  // put back
        EXPECT_EQ(clearing.dir, 7);
        EXPECT_EQ(clearing.walkDir, plain.walkDir);
        EXPECT_LT(clearing.tests, p2.GetCount() / 20);
    }
}

// A walk whose path would pass kMPMaxWalkPoints points fails there, the points so far kept and the
// agent put back; one whose path just fits still reaches its goal. Both planners.
TEST_F(Planners, WalksStopAtThePointBound) {
    const float fits = float(kMPMaxWalkPoints - 1);  // start, fits - 1 steps, the goal
    const struct {
        bool potential;
        float goal;
        bool reaches;
    } cases[] = {{false, fits, true}, {false, fits + 1, false}, {false, 3e6f, false}, {true, 3e6f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.potential ? "potential " : "linear ") << c.goal);
        ClearingAgent a;
        a.dir = 7;
        CPath p;
        const bool reached = c.potential ? MP_PotentialPath(a, &p, c.goal, 0, 1, 4, -3, false)
                                         : MP_LinearPath(a, &p, c.goal, 0, 1, -3, false);
        EXPECT_EQ(reached, c.reaches);
        EXPECT_EQ(p.GetCount(), kMPMaxWalkPoints);
        EXPECT_FLOAT_EQ(p.GetPoint(p.GetCount() - 1).x, c.reaches ? c.goal : float(kMPMaxWalkPoints - 1));
        EXPECT_EQ(a.x, 0);
        EXPECT_EQ(a.dir, 7);
    }
}

TEST_F(Planners, SettingsAreRaisedToOne) {
    MP_PotentialSettings(0, 0, 0, false);
    const MPPotentialSettings& s = MP_GetPotentialSettings();
    EXPECT_EQ(s.maxRotation, 1);
    EXPECT_EQ(s.rotationStep, 1);
    EXPECT_EQ(s.lookAhead, 1);
    EXPECT_FALSE(s.turnOnSpot);
    MP_PotentialSettings(NAN, 5, 2, true);
    EXPECT_EQ(s.maxRotation, 1);
    EXPECT_EQ(s.rotationStep, 5);
}

// Every probe is recorded; with the way blocked everywhere the step tries 36 directions in the
// order g, g, g-10, g+10, ..., g-170, g+170 (those beyond the allowed turn fail without a probe).
class RecordingAgent : public FakeAgent {
public:
    std::vector<float> tried;
    bool IsFree(float px, float py, int, bool) override {
        tried.push_back(MP_PointDirection(x, y, px, py));
        return false;
    }
};

TEST_F(Planners, PotentialStepTriesDirectionsInOrderThenTurns) {
    MP_PotentialSettings(180, 10, 3, true);  // every direction is within the allowed turn
    RecordingAgent a;
    a.dir = 0;
    EXPECT_FALSE(MP_PotentialStep(a, 100, 0, 5, -3, false));
    ASSERT_EQ(a.tried.size(), 36u);  // only the look-ahead point of each direction is probed
    std::vector<float> expect;
    for (int r = 0; r < 180; r += 10) {
        expect.push_back(std::fmod(360.f - r, 360.f));
        expect.push_back((float)r);
    }
    for (size_t i = 0; i < 36; ++i) EXPECT_NEAR(a.tried[i], expect[i], 0.01) << i;
    EXPECT_EQ(a.dir, 180);  // turned on the spot by the maximum rotation
    EXPECT_EQ(a.x, 0);

    MP_ResetPotentialSettings();
    RecordingAgent b;  // default 30 degrees: only g, g, g-10, g+10, g-20, g+20, g-30, g+30 probed
    EXPECT_FALSE(MP_PotentialStep(b, 100, 0, 5, -3, false));
    EXPECT_EQ(b.tried.size(), 8u);
    EXPECT_EQ(b.dir, 30);
}

TEST_F(Planners, PotentialStepSidestepsAnObstacle) {
    FakeAgent a;
    a.walls.push_back({8, -2, 30, 2});  // thin wall straight ahead
    EXPECT_FALSE(MP_PotentialStep(a, 100, 0, 4, -3, false));
    // g - 0 and g + 0 are blocked; g - 10 (down-right) has look-ahead (11.8, 2.08), free.
    EXPECT_NEAR(a.dir, -10, 1e-4);
    EXPECT_NEAR(a.x, 4 * std::cos(10 * 3.14159265f / 180), 1e-4);
    EXPECT_NEAR(a.y, 4 * std::sin(10 * 3.14159265f / 180), 1e-4);
    // Within one step of the goal: moves onto it when free.
    FakeAgent b;
    EXPECT_TRUE(MP_PotentialStep(b, 3, 0, 4, -3, false));
    EXPECT_EQ(b.x, 3);
}

TEST_F(Planners, PotentialPathWalksAroundAndRestores) {
    FakeAgent a;
    a.x = 0, a.y = 0, a.dir = 0;
    a.walls.push_back({20, -6, 24, 6});
    CPath p;
    EXPECT_TRUE(MP_PotentialPath(a, &p, 60, 0, 2, 4, -3, false));
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.dir, 0);
    ASSERT_GT(p.GetCount(), 2);
    EXPECT_FLOAT_EQ(p.GetPoint(p.GetCount() - 1).x, 60);
    for (int i = 0; i < p.GetCount(); ++i) {
        const CPathPoint& q = p.GetPoint(i);
        EXPECT_FALSE(q.x >= 20 && q.x <= 24 && q.y >= -6 && q.y <= 6) << i;
    }
    EXPECT_LE(p.GetLength(), 60 * 4);

    // Boxed in: no step ever succeeds, the agent only turns; fails after 100 stalled steps.
    FakeAgent boxed;
    boxed.dir = 77;
    boxed.walls.push_back({-100, -100, 100, 100});
    EXPECT_FALSE(MP_PotentialPath(boxed, &p, 60, 0, 2, 4, -3, false));
    EXPECT_EQ(boxed.dir, 77);
    EXPECT_EQ(p.GetCount(), 102);  // the start point and 101 steps without progress
    EXPECT_FALSE(MP_PotentialPath(a, &p, 60, 0, 2, 0.5f, -3, false));  // factor below 1
}

// A start or goal that is not a finite point is refused at once (the walk between them never
// ended before).
TEST_F(Planners, PathsBetweenPointsThatAreNotFiniteFail) {
    const float bad[][4] = {{5, 0, NAN, 0}, {5, 0, 0, NAN}, {5, 0, INFINITY, 0}, {5, 0, 0, -INFINITY},
                            {NAN, 0, 30, 0}, {5, INFINITY, 30, 0}};
    for (const auto& c : bad) {
        FakeAgent a;
        a.x = c[0], a.y = c[1], a.dir = 45;
        CPath p;
        p.AddPoint(1, 2, 100);
        EXPECT_FALSE(MP_LinearPath(a, &p, c[2], c[3], 4, -3, false)) << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
        EXPECT_FALSE(MP_PotentialPath(a, &p, c[2], c[3], 4, 2, -3, false)) << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
        EXPECT_EQ(p.GetCount(), 1);
        EXPECT_EQ(a.dir, 45);
    }
}

}  // namespace
