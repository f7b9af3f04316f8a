// Paths: geometry of straight and smooth paths, positions along them, transforms and the table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runner/path/Path.h"
#include "runner/value/Error.h"

namespace {
CPath Straight(std::initializer_list<CPathPoint> pts, bool closed) {
    CPath p;
    p.SetClosed(closed);
    for (const CPathPoint& q : pts) p.AddPoint(q.x, q.y, q.speed);
    return p;
}

struct PathTable : ::testing::Test {
    void SetUp() override { Path_FreeAll(); }
    void TearDown() override { Path_FreeAll(); }
};
}  // namespace

TEST(Path, ClosedSquareHasFivePointsAndItsPerimeter) {
    CPath p = Straight({{0, 0, 100}, {10, 0, 100}, {10, 10, 100}, {0, 10, 100}}, true);
    ASSERT_EQ(p.GetComputedCount(), 5);
    EXPECT_FLOAT_EQ(p.GetLength(), 40.0f);
    EXPECT_FLOAT_EQ(p.GetComputedPoint(4).x, 0);
    EXPECT_FLOAT_EQ(p.GetComputedPoint(3).distance, 30.0f);
    // A quarter of the way round is the second corner; 5/8 is halfway along the third side.
    EXPECT_FLOAT_EQ(p.GetX(0.25f), 10);
    EXPECT_FLOAT_EQ(p.GetY(0.25f), 0);
    EXPECT_FLOAT_EQ(p.GetX(0.625f), 5);
    EXPECT_FLOAT_EQ(p.GetY(0.625f), 10);
}

TEST(Path, PositionsOnATwoPointPath) {
    CPath open = Straight({{0, 0, 100}, {10, 20, 50}}, false);
    float x, y, s;
    open.GetPosition(0.5f, &x, &y, &s);
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_FLOAT_EQ(y, 10);
    EXPECT_FLOAT_EQ(s, 75);
    // Left closed (the default) the path goes there and back: halfway is the second point.
    CPath closed = Straight({{0, 0, 100}, {10, 20, 50}}, true);
    closed.GetPosition(0.5f, &x, &y, &s);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_FLOAT_EQ(y, 20);
    EXPECT_FLOAT_EQ(s, 50);
    // Ends, clamping and NaN.
    EXPECT_FLOAT_EQ(open.GetX(1.0f), 10);
    EXPECT_FLOAT_EQ(open.GetX(7.0f), 10);
    EXPECT_FLOAT_EQ(open.GetX(-3.0f), 0);
    EXPECT_FLOAT_EQ(open.GetX(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Path, DegeneratePathsNeverDivideByZero) {
    CPath empty;
    float x, y, s;
    empty.GetPosition(0.5f, &x, &y, &s);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(s, 100);

    CPath same = Straight({{3, 4, 80}, {3, 4, 20}, {3, 4, 10}}, false);
    EXPECT_EQ(same.GetLength(), 0);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        same.GetPosition(t, &x, &y, &s);
        EXPECT_EQ(x, 3);
        EXPECT_EQ(y, 4);
        EXPECT_EQ(s, 80);
    }
    // Repeated points inside a path: zero-length spans are passed over.
    CPath repeat = Straight({{0, 0, 100}, {0, 0, 100}, {10, 0, 100}, {10, 0, 100}}, false);
    EXPECT_FLOAT_EQ(repeat.GetX(0.5f), 5);
    EXPECT_TRUE(std::isfinite(repeat.GetX(1.0f)));
    // Smooth paths of non-finite points end.
    CPath wild;
    wild.SetKind(1);
    wild.SetPrecision(8);
    wild.AddPoint(std::numeric_limits<float>::infinity(), 0, 100);
    wild.AddPoint(-std::numeric_limits<float>::infinity(), 1e38f, 100);
    wild.AddPoint(std::numeric_limits<float>::quiet_NaN(), -1e38f, 100);
    EXPECT_LT(wild.GetComputedCount(), 1000);
}

TEST(Path, SmoothPaths) {
    CPath two;
    two.SetKind(1);
    two.SetClosed(false);
    two.AddPoint(0, 0, 100);
    two.AddPoint(100, 0, 100);
    ASSERT_EQ(two.GetComputedCount(), 2);  // P0 and P1, no curve piece
    EXPECT_FLOAT_EQ(two.GetComputedPoint(1).x, 100);

    CPath corner;
    corner.SetKind(1);
    corner.SetClosed(false);
    corner.AddPoint(0, 0, 100);
    corner.AddPoint(100, 0, 100);
    corner.AddPoint(100, 100, 100);
    // The curve's middle point of the single piece: (S + 2C + E) / 4 with S=(50,0), C=(100,0), E=(100,50).
    bool sawMiddle = false;
    for (int i = 0; i < corner.GetComputedCount(); ++i)
        sawMiddle |= corner.GetComputedPoint(i).x == 87.5f && corner.GetComputedPoint(i).y == 12.5f;
    EXPECT_TRUE(sawMiddle);
    EXPECT_FLOAT_EQ(corner.GetComputedPoint(0).x, 0);
    EXPECT_FLOAT_EQ(corner.GetComputedPoint(corner.GetComputedCount() - 1).y, 100);
    EXPECT_GT(corner.GetComputedCount(), 10);
    EXPECT_LT(corner.GetLength(), 200.0f);  // shorter than the control polygon
    EXPECT_GT(corner.GetLength(), 150.0f);

    // Precision 0: an open path keeps only its ends, a closed one computes nothing.
    corner.SetPrecision(0);
    EXPECT_EQ(corner.GetComputedCount(), 2);
    corner.SetClosed(true);
    EXPECT_EQ(corner.GetComputedCount(), 0);
    EXPECT_EQ(corner.GetLength(), 0);
    // Closed at normal precision: the curve comes back to its first point.
    corner.SetPrecision(4);
    ASSERT_GT(corner.GetComputedCount(), 3);
    const auto& first = corner.GetComputedPoint(0);
    const auto& last = corner.GetComputedPoint(corner.GetComputedCount() - 1);
    EXPECT_EQ(first.x, last.x);
    EXPECT_EQ(first.y, last.y);
}

TEST(Path, SettersClamp) {
    CPath p;
    p.SetKind(7);
    EXPECT_EQ(p.GetKind(), 0);
    p.SetKind(1);
    EXPECT_EQ(p.GetKind(), 1);
    p.SetPrecision(12);
    EXPECT_EQ(p.GetPrecision(), 8);
    p.SetPrecision(-3);
    EXPECT_EQ(p.GetPrecision(), 0);
}

TEST(Path, PointEditing) {
    CPath p = Straight({{0, 0, 100}, {10, 0, 100}}, false);
    p.InsertPoint(1, 5, 5, 50);
    p.InsertPoint(-1, 9, 9, 9);
    p.InsertPoint(4, 9, 9, 9);
    ASSERT_EQ(p.GetCount(), 3);
    EXPECT_FLOAT_EQ(p.GetPoint(1).y, 5);
    p.ChangePoint(3, 1, 1, 1);
    p.ChangePoint(0, 1, 2, 3);
    EXPECT_FLOAT_EQ(p.GetPoint(0).y, 2);
    p.DeletePoint(5);
    p.DeletePoint(1);
    ASSERT_EQ(p.GetCount(), 2);
    EXPECT_FLOAT_EQ(p.GetLength(), sqrtf(81 + 4));
    EXPECT_EQ(p.GetPoint(2).x, 0);
    EXPECT_EQ(p.GetPoint(-1).speed, 0);
    p.Append(&p);
    EXPECT_EQ(p.GetCount(), 4);
    p.Append(nullptr);
    EXPECT_EQ(p.GetCount(), 4);
    p.ClearPoints();
    EXPECT_EQ(p.GetCount(), 0);
    EXPECT_EQ(p.GetComputedCount(), 0);
    EXPECT_EQ(p.GetLength(), 0);
}

// Points appended to a straight open path one at a time extend its computed list (the planners
// build their walks so, one point per step, and recomputing the whole list at every point made a
// long walk quadratic): the list and the length are exactly those of a full recompute, also once
// the path is closed and opened again.
TEST(Path, AppendedPointsMatchAFullRecompute) {
    CPath p;
    p.SetClosed(false);
    for (int i = 0; i < 200; ++i) p.AddPoint(std::sin(i * 0.7f) * 37.3f, i * 1.9f - std::cos(i * 1.3f) * 11.1f, float(i % 7));
    CPath whole;
    whole.Assign(p);
    whole.Recompute();
    auto expectSame = [&](const CPath& a, const CPath& b) {
        ASSERT_EQ(a.GetComputedCount(), b.GetComputedCount());
        for (int i = 0; i < a.GetComputedCount(); ++i) {
            EXPECT_EQ(a.GetComputedPoint(i).x, b.GetComputedPoint(i).x) << i;
            EXPECT_EQ(a.GetComputedPoint(i).speed, b.GetComputedPoint(i).speed) << i;
            EXPECT_EQ(a.GetComputedPoint(i).distance, b.GetComputedPoint(i).distance) << i;
        }
        EXPECT_EQ(a.GetLength(), b.GetLength());
    };
    expectSame(p, whole);
    p.SetClosed(true);
    p.AddPoint(3, 4, 5);
    p.SetClosed(false);
    p.AddPoint(-8, 2, 1);
    whole.Assign(p);
    whole.Recompute();
    expectSame(p, whole);
}

TEST(Path, TransformsAboutTheCentre) {
    CPath p = Straight({{0, 0, 100}, {10, 0, 100}, {10, 4, 100}}, false);
    float cx, cy;
    p.GetCentre(&cx, &cy);
    EXPECT_FLOAT_EQ(cx, 5);
    EXPECT_FLOAT_EQ(cy, 2);
    p.Flip();
    EXPECT_FLOAT_EQ(p.GetPoint(0).y, 4);
    EXPECT_FLOAT_EQ(p.GetPoint(2).y, 0);
    p.Mirror();
    EXPECT_FLOAT_EQ(p.GetPoint(0).x, 10);
    p.Rescale(2, 0.5f);
    EXPECT_FLOAT_EQ(p.GetPoint(0).x, 15);
    EXPECT_FLOAT_EQ(p.GetPoint(0).y, 3);
    p.Shift(1, 1);
    EXPECT_FLOAT_EQ(p.GetPoint(0).x, 16);
    CPath r = Straight({{0, 0, 100}, {10, 0, 100}}, false);
    r.Rotate(90);  // about (5, 0): x' = y, y' = -x
    EXPECT_NEAR(r.GetPoint(0).x, 5, 1e-5);
    EXPECT_NEAR(r.GetPoint(0).y, 5, 1e-5);
    EXPECT_NEAR(r.GetPoint(1).y, -5, 1e-5);
    r.Reverse();
    EXPECT_NEAR(r.GetPoint(0).y, -5, 1e-5);
    // The angle is single precision: a half turn about (1000, 0) leaves 1000 x sin(float pi).
    CPath half = Straight({{0, 0, 100}, {2000, 0, 100}}, false);
    half.Rotate(180);
    EXPECT_FLOAT_EQ(half.GetPoint(0).x, 2000);
    EXPECT_NEAR(half.GetPoint(0).y, -8.742278e-5f, 1e-9f);
    EXPECT_NEAR(half.GetPoint(1).y, 8.742278e-5f, 1e-9f);
    CPath none;
    none.GetCentre(&cx, &cy);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
}

TEST_F(PathTable, AddGrowsTheCapacity) {
    EXPECT_EQ(Path_Add(), 0);
    EXPECT_EQ(Path_GetCapacity(), 11);
    for (int i = 1; i < 11; ++i) Path_Add();
    EXPECT_EQ(Path_GetCapacity(), 11);
    Path_Add();
    EXPECT_EQ(Path_GetCapacity(), 16);
    EXPECT_STREQ(Path_GetName(11), "__newpath11");
}

TEST_F(PathTable, DuplicateAssignDeleteAndNames) {
    int a = Path_Add();
    Path_GetByIndex(a)->AddPoint(1, 2, 3);
    Path_GetByIndex(a)->SetKind(1);
    int b = Path_Duplicate(a);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(Path_GetCapacity(), 2);  // both arrays resized to exactly the new count
    EXPECT_EQ(Path_GetByIndex(b)->GetKind(), 1);
    EXPECT_EQ(Path_GetByIndex(b)->GetCount(), 1);
    EXPECT_EQ(Path_Duplicate(7), -1);
    static std::string reported;
    VMErrorHandler old = VM_SetErrorHandler([](const char* message) { reported = message; });
    EXPECT_FALSE(Path_Assign(a, a));
    VM_SetErrorHandler(old);
    EXPECT_EQ(reported, "ERROR: Can not assign a path to itself!");
    EXPECT_FALSE(Path_Assign(9, a));
    EXPECT_TRUE(Path_Delete(a));
    EXPECT_FALSE(Path_Delete(a));
    EXPECT_STREQ(Path_GetName(a), "<undefined>");
    EXPECT_STREQ(Path_GetName(-1), "<undefined>");
    EXPECT_EQ(Path_GetCount(), 2);
    EXPECT_EQ(Path_GetLiveCount(), 1);
    EXPECT_TRUE(Path_Assign(a, b));  // an empty target slot gets a new path
    EXPECT_EQ(Path_GetByIndex(a)->GetCount(), 1);
    EXPECT_EQ(Path_FindByName("__newpath1"), 1);
    EXPECT_EQ(Path_FindByName("nope"), -1);
    std::vector<int32_t> ids;
    Path_GetIds(ids);
    EXPECT_EQ(ids.size(), 2u);
}

TEST(Path, DrawVertices) {
    // A closed 40-pixel square: 10 steps, 11 vertices that return to the start.
    CPath sq = Straight({{0, 0, 100}, {10, 0, 100}, {10, 10, 100}, {0, 10, 100}}, true);
    std::vector<CPathDrawVertex> v;
    sq.BuildDrawVertices(100, 200, false, -5, 0xFF00FF00u, v);
    ASSERT_EQ(v.size(), 11u);
    EXPECT_FLOAT_EQ(v[0].x, 100);
    EXPECT_FLOAT_EQ(v[0].y, 200);
    EXPECT_FLOAT_EQ(v[1].x, 104);
    EXPECT_NEAR(v[10].x, 100, 1e-4);
    EXPECT_NEAR(v[10].y, 200, 1e-4);
    EXPECT_EQ(v[3].z, -5);
    EXPECT_EQ(v[3].colour, 0xFF00FF00u);
    // Absolute: offset only; open paths have N vertices; 10 px -> 2.5 -> 2 steps (ties to even).
    CPath line = Straight({{5, 5, 100}, {15, 5, 100}}, false);
    v.clear();
    line.BuildDrawVertices(1, 1, true, 0, 0, v);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_FLOAT_EQ(v[0].x, 6);
    EXPECT_FLOAT_EQ(v[1].x, 11);
    // Too short to draw.
    CPath dot = Straight({{0, 0, 100}, {1, 0, 100}}, false);
    v.clear();
    dot.BuildDrawVertices(0, 0, true, 0, 0, v);
    EXPECT_TRUE(v.empty());
}
