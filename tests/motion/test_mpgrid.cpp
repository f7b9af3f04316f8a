// Motion-planning grids: cell edits, rectangle coverage and the breadth-first path.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "runner/motion/Motion_Grid.h"
#include "runner/path/Path.h"

namespace {

std::vector<std::pair<float, float>> Points(const CPath& p) {
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < p.GetCount(); ++i) out.emplace_back(p.GetPoint(i).x, p.GetPoint(i).y);
    return out;
}

struct GridTest : ::testing::Test {
    void TearDown() override { MPGrid_DestroyAll(); }
};

TEST_F(GridTest, SizesThatCannotWorkAreRefused) {
    EXPECT_EQ(MPGrid_Create(0, 0, 10, 10, 0, 16), -1);   // a zero cell size would divide by zero
    EXPECT_EQ(MPGrid_Create(0, 0, 10, 10, 16, -3), -1);
    EXPECT_EQ(MPGrid_Create(0, 0, -1, 10, 16, 16), -1);
    EXPECT_EQ(MPGrid_Create(0, 0, 65536, 65537, 16, 16), -1);  // h x v overflows 32 bits
    EXPECT_EQ(MPGrid_CountUsed(nullptr, nullptr), 0);
}

TEST_F(GridTest, IdsAreReusedAndBadIdsIgnored) {
    int a = MPGrid_Create(0, 0, 4, 4, 16, 16), b = MPGrid_Create(0, 0, 4, 4, 16, 16);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    MPGrid_Destroy(a);
    int last = 0, size = 0;
    EXPECT_EQ(MPGrid_CountUsed(&last, &size), 1);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(MPGrid_Create(0, 0, 2, 2, 8, 8), 0);
    EXPECT_EQ(MPGrid_GetCell(7, 0, 0), -1);
    EXPECT_EQ(MPGrid_GetCell(b, 4, 0), -1);
    MPGrid_SetCell(b, -1, 0);  // outside: nothing happens
    MPGrid_SetCell(b, 2, 3);
    EXPECT_EQ(MPGrid_GetCell(b, 2, 3), -1);
    EXPECT_EQ(MPGrid_GetCell(b, 3, 2), 0);
    MPGrid_ClearCell(b, 2, 3);
    EXPECT_EQ(MPGrid_GetCell(b, 2, 3), 0);
    CPath p;
    EXPECT_FALSE(MPGrid_FindPath(99, &p, 0, 0, 1, 1, false));
}

TEST_F(GridTest, RectanglesTruncateTowardZero) {
    int g = MPGrid_Create(0, 0, 8, 8, 16, 16);
    MPGrid_SetRectangle(g, -5, 20, 10, 40);  // left of the grid by less than a cell: column 0
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(MPGrid_GetCell(g, x, y), (x == 0 && y >= 1 && y <= 2) ? -1 : 0) << x << "," << y;
    MPGrid_SetRectangle(g, 1000, 1000, 100, 100);  // reversed corners, clipped to the grid
    EXPECT_EQ(MPGrid_GetCell(g, 7, 7), -1);
    EXPECT_EQ(MPGrid_GetCell(g, 6, 6), -1);
    EXPECT_EQ(MPGrid_GetCell(g, 5, 6), 0);
    MPGrid_ClearRectangle(g, 0, 0, 1000, 1000);
    EXPECT_EQ(MPGrid_GetCell(g, 0, 1), 0);
    EXPECT_EQ(MPGrid_GetCell(g, 7, 7), 0);
}

TEST_F(GridTest, SameCellGivesStartThenGoal) {
    int g = MPGrid_Create(0, 0, 4, 4, 10, 10);
    CPath p;
    ASSERT_TRUE(MPGrid_FindPath(g, &p, 12, 13, 17, 18, false));
    EXPECT_EQ(Points(p), (std::vector<std::pair<float, float>>{{12, 13}, {17, 18}}));
    EXPECT_FALSE(p.GetClosed());
    EXPECT_EQ(p.GetKind(), 0);
    EXPECT_EQ(p.GetPoint(0).speed, 100);
}

TEST_F(GridTest, BlockedOrOutsideLeavesThePathAlone) {
    int g = MPGrid_Create(0, 0, 4, 4, 10, 10);
    MPGrid_SetCell(g, 3, 3);
    CPath p;
    p.AddPoint(1, 2, 50);
    EXPECT_FALSE(MPGrid_FindPath(g, &p, 5, 5, 35, 35, false));  // goal blocked
    EXPECT_FALSE(MPGrid_FindPath(g, &p, 35, 35, 5, 5, false));  // start blocked
    EXPECT_FALSE(MPGrid_FindPath(g, &p, 5, 5, 45, 5, false));   // goal outside
    EXPECT_FALSE(MPGrid_FindPath(g, &p, -15, 5, 5, 5, false));  // start outside
    // A wall all the way across: no route.
    MPGrid_SetRectangle(g, 20, 0, 20, 39);
    EXPECT_FALSE(MPGrid_FindPath(g, &p, 5, 5, 35, 5, true));
    EXPECT_EQ(Points(p), (std::vector<std::pair<float, float>>{{1, 2}}));
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) EXPECT_LE(MPGrid_GetCell(g, x, y), 0);
}

// A 5x5 grid of 10-pixel cells:      . . . . .
//                                    . # # # .
//                                    . . S # G      (S at cell 2,2; G at cell 4,2)
//                                    . . . # .
//                                    . . . . .
TEST_F(GridTest, RoutesAroundAWallWithAndWithoutDiagonals) {
    int g = MPGrid_Create(100, 200, 5, 5, 10, 10);
    MPGrid_SetCell(g, 1, 1);
    MPGrid_SetCell(g, 2, 1);
    MPGrid_SetCell(g, 3, 1);
    MPGrid_SetCell(g, 3, 2);
    MPGrid_SetCell(g, 3, 3);
    CPath p;
    ASSERT_TRUE(MPGrid_FindPath(g, &p, 121, 222, 147, 226, false));
    // The route below the wall is 6 steps; the one over the top is 10.
    EXPECT_EQ(Points(p), (std::vector<std::pair<float, float>>{
                             {121, 222}, {125, 235}, {125, 245}, {135, 245}, {145, 245}, {145, 235}, {147, 226}}));
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) EXPECT_LE(MPGrid_GetCell(g, x, y), 0);

    // With diagonals nothing gets shorter: every diagonal past the wall's end (3,3) would cut its
    // corner, and (1,3)->(2,4) is refused because (2,3) was already reached when (1,3) is expanded.
    ASSERT_TRUE(MPGrid_FindPath(g, &p, 121, 222, 147, 226, true));
    EXPECT_EQ(Points(p), (std::vector<std::pair<float, float>>{
                             {121, 222}, {125, 235}, {125, 245}, {135, 245}, {145, 245}, {145, 235}, {147, 226}}));
}

TEST_F(GridTest, DiagonalsNeverCutACorner) {
    // . .        start (0,1), goal (1,0), (1,1) blocked: the diagonal would cut the corner of (1,1),
    // . #        so the route goes round through the free cell (0,0); once (1,1) is free it is taken.
    int g = MPGrid_Create(0, 0, 2, 2, 10, 10);
    MPGrid_SetCell(g, 1, 1);
    CPath p;
    ASSERT_TRUE(MPGrid_FindPath(g, &p, 5, 15, 15, 5, true));
    EXPECT_EQ(Points(p), (std::vector<std::pair<float, float>>{{5, 15}, {5, 5}, {15, 5}}));
    MPGrid_ClearCell(g, 1, 1);
    ASSERT_TRUE(MPGrid_FindPath(g, &p, 5, 15, 15, 5, true));
    EXPECT_EQ(Points(p), (std::vector<std::pair<float, float>>{{5, 15}, {15, 5}}));
}

TEST_F(GridTest, TiesFollowTheBacktrackOrder) {
    // Open 3x3 grid, start (0,1), goal (2,0): several 3-step routes. The backtrack tries left first
    // at every cell: (2,0) -> (1,0) -> (0,0) -> start.
    int g = MPGrid_Create(0, 0, 3, 3, 10, 10);
    CPath p;
    ASSERT_TRUE(MPGrid_FindPath(g, &p, 5, 15, 25, 5, false));
    EXPECT_EQ(Points(p), (std::vector<std::pair<float, float>>{{5, 15}, {5, 5}, {15, 5}, {25, 5}}));
}

class FakeShape : public IMPGridShape {
public:
    float l, t, r, b;
    bool onlyPrecise = false;
    int preciseCalls = 0;
    void GetBoundingBox(float* a, float* bb, float* c, float* d) override { *a = l, *bb = t, *c = r, *d = b; }
    bool OnlyPreciseBlocks() override { return onlyPrecise; }
    // A disc around (20, 20), squared radius 20: a cell rectangle is hit when its nearest point is inside.
    bool PreciseRectangle(float x1, float y1, float x2, float y2) override {
        ++preciseCalls;
        float nx = std::max(x1, std::min(20.f, x2)), ny = std::max(y1, std::min(20.f, y2));
        return (nx - 20) * (nx - 20) + (ny - 20) * (ny - 20) <= 20;
    }
};

TEST_F(GridTest, InstancesBlockTheCellsUnderTheirBox) {
    int g = MPGrid_Create(0, 0, 6, 6, 8, 8);
    FakeShape s;
    s.l = 8, s.t = 8, s.r = 32, s.b = 32;  // ends exactly on cell edges: columns/rows 1..3
    MPGrid_AddInstance(g, s, false);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
            EXPECT_EQ(MPGrid_GetCell(g, x, y), (x >= 1 && x <= 3 && y >= 1 && y <= 3) ? -1 : 0) << x << "," << y;
    EXPECT_EQ(s.preciseCalls, 0);

    MPGrid_ClearAll(g);
    MPGrid_SetCell(g, 1, 1);
    MPGrid_AddInstance(g, s, true);
    EXPECT_EQ(s.preciseCalls, 8);  // the already blocked cell is not asked
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y) {
            bool hit = (x == 1 && y == 1) || (x == 2 && y == 2) || (x == 3 && y == 2) || (x == 2 && y == 3);
            EXPECT_EQ(MPGrid_GetCell(g, x, y), hit ? -1 : 0) << x << "," << y;
        }
}

}  // namespace
