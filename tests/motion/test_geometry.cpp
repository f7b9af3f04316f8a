// Bounding boxes and the mask tests, as case tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/SpriteBuilders.h"
#include "runner/debug/Profiler.h"
#include "runner/motion/Collision_Geometry.h"

namespace {

// The origin (ox, oy) is the sprite pixel that lands on the body's position: origin 16, 16 at
// position 100 gives a box from 84 to 116 in real mode.
void Square32(CSprite& m, int ox, int oy, int kind = COLLISION_BOX) { Sprite_MakeBox(m, 32, 32, ox, oy, kind); }

// The body keeps a pointer to the sprite, so the sprite must outlive it. No box is computed here:
// the tests below pass such bodies straight to the mask tests and expect hits, which relies on
// those tests bringing the box up to date themselves.
CCollisionBody Body(const CSprite* m, float x, float y, float xs = 1, float ys = 1, float angle = 0) {
    CCollisionBody b;
    b.mask = m;
    b.x = x, b.y = y, b.xscale = xs, b.yscale = ys, b.angle = angle;
    return b;
}

// Sprite origin, body placement and mode, followed by the expected edges. In real mode right and
// bottom are where the box ends (116); in integer mode they name the last pixel covered (115).
struct BoxCase {
    const char* name;
    float ox, oy, x, y, xs, ys, angle;
    bool integer;
    float l, t, r, b;
};

TEST(Geometry, BoundingBoxes) {
    // Worked numbers: x scale -1 maps 0..32 to 100..68, and the edges are swapped so that left
    // stays below right. Integer mode rounds, then takes one off the far edge: 10.4 + 32 = 42.4
    // becomes 42, then 41. A turn of 90 degrees takes the sprite's right side upwards on screen,
    // so y runs 68..100.
    const BoxCase cases[] = {
        {"centred real", 16, 16, 100, 100, 1, 1, 0, false, 84, 84, 116, 116},
        {"centred integer", 16, 16, 100, 100, 1, 1, 0, true, 84, 84, 115, 115},
        {"negative x scale swaps", 0, 0, 100, 100, -1, 1, 0, false, 68, 100, 100, 132},
        {"double scale", 16, 16, 100, 100, 2, 2, 0, false, 68, 68, 132, 132},
        {"fractional position integer", 0, 0, 10.4f, 10.6f, 1, 1, 0, true, 10, 11, 41, 42},
        {"angle 90 real", 0, 0, 100, 100, 1, 1, 90, false, 100, 68, 132, 100},
        {"angle 90 integer", 0, 0, 100, 100, 1, 1, 90, true, 100, 68, 131, 99},
        {"angle 180 real", 0, 0, 100, 100, 1, 1, 180, false, 68, 68, 100, 100},
    };
    for (const BoxCase& c : cases) {
        CSprite m;
    Square32(m, c.ox, c.oy);
        CCollisionBody b = Body(&m, c.x, c.y, c.xs, c.ys, c.angle);
        EXPECT_TRUE(Collision_ComputeBoundingBox(b, c.integer)) << c.name;
        EXPECT_NEAR(b.left, c.l, 1e-3) << c.name;
        EXPECT_NEAR(b.top, c.t, 1e-3) << c.name;
        EXPECT_NEAR(b.right, c.r, 1e-3) << c.name;
        EXPECT_NEAR(b.bottom, c.b, 1e-3) << c.name;
        // Computing the box has to clear the stale flag, since that flag is what tells later users
        // of the body that its edges are out of date.
        EXPECT_FALSE(b.flags & kCollFlagBoxStale) << c.name;
    }
}

TEST(Geometry, MissingMaskOrBadValuesGiveNoBox) {
    // Without a mask the computation reports failure, yet still writes the edges: they collapse
    // onto the position, so left and right are both 5 rather than left over from before.
    CCollisionBody none;
    none.x = 5, none.y = 6;
    EXPECT_FALSE(Collision_ComputeBoundingBox(none, false));
    EXPECT_EQ(none.left, 5);
    EXPECT_EQ(none.right, 5);
    EXPECT_EQ(none.top, 6);
    // Even the body's own position misses, because a body without a mask has no area to hit.
    EXPECT_FALSE(Collision_Point(none, 5, 6, false, false));
    CSprite m;
    Square32(m, 0, 0);
    // A position or angle that is not finite must make the computation report failure, as edges
    // derived from it could not be compared meaningfully.
    CCollisionBody inf = Body(&m, INFINITY, 0);
    EXPECT_FALSE(Collision_ComputeBoundingBox(inf, false));
    CCollisionBody nanAngle = Body(&m, 0, 0, 1, 1, NAN);
    EXPECT_FALSE(Collision_ComputeBoundingBox(nanAngle, false));
    CSprite precise;
    Square32(precise, 0, 0, COLLISION_PRECISE);
    CCollisionBody p = Body(&precise, 0, 0);
    Collision_ComputeBoundingBox(p, false);
    // The precise flag on the body comes from the mask's kind and is set while the box is
    // computed, so it can be relied on only after that step.
    EXPECT_TRUE(p.flags & kCollFlagPreciseMask);
}

struct PointCase {
    float x, y;
    bool integer, hit;
};

TEST(Geometry, PointTestsAndTheRightEdge) {
    CSprite m;
    Square32(m, 16, 16);
    // The box spans 84..116 in real mode and 84..115 in integer mode. There the last pixel counts
    // in full: 115.9 still hits and 116 is the first miss.
    const PointCase cases[] = {
        {100, 100, false, true}, {116, 100, false, false},  // on the right edge: outside in real mode
        {115, 100, true, true},                             // the right edge (115) is inclusive in integer mode
        {115.9f, 100, true, true}, {116, 100, true, false}, {84, 84, false, true},
        {83.99f, 84, false, false}, {100, 116, false, false},
    };
    for (const PointCase& c : cases) {
        // A fresh body for each case, because the far edge depends on the mode (116 or 115) and a
        // box kept from one case would carry the wrong edge into the next.
        CCollisionBody b = Body(&m, 100, 100);
        EXPECT_EQ(Collision_Point(b, c.x, c.y, false, c.integer), c.hit) << c.x << "," << c.y << " int " << c.integer;
    }
    CCollisionBody gone = Body(&m, 100, 100);
    // A body waiting to be destroyed must drop out of collisions at once. The shapes below all
    // cover it, so the flag alone makes them miss.
    gone.flags |= kCollFlagDestroyPending;
    EXPECT_FALSE(Collision_Point(gone, 100, 100, false, false));
    EXPECT_FALSE(Collision_Rectangle(gone, 0, 0, 200, 200, false, false));
    EXPECT_FALSE(Collision_Line(gone, 0, 0, 200, 200, false, false));
    EXPECT_FALSE(Collision_Ellipse(gone, 0, 0, 200, 200, false, false));
    CCollisionBody other = Body(&m, 100, 100);
    EXPECT_FALSE(Collision_Instance(gone, other, true, false));
    CSprite empty;
    Square32(empty, 16, 16);
    // The sprite still has a valid bounding box here; having no frames is enough to make the point
    // test miss.
    empty.frameCount = 0;
    CCollisionBody noFrames = Body(&empty, 100, 100);
    EXPECT_FALSE(Collision_Point(noFrames, 100, 100, false, false));
}

// A shape with a coordinate that is not a number meets no box, whatever the mask kind and mode:
// every edge comparison with a NaN is false, so it would otherwise pass them all and be inside.
TEST(Geometry, ShapesWithANaNCoordinateMeetNothing) {
    const float n = NAN;
    struct Case {
        const char* name;
        float x1, y1, x2, y2;
    } cases[] = {
        {"x1", n, 20, 30, 30}, {"y1", 20, n, 30, 30}, {"x2", 20, 20, n, 30}, {"y2", 20, 20, 30, n}, {"all", n, n, n, n},
    };
    for (int kind : {COLLISION_BOX, COLLISION_ROTATED_RECT})
        for (bool integer : {false, true}) {
            CSprite m;
            Square32(m, 0, 0, kind);  // box 10..42 at (10, 10): the finite shapes below lie inside it
            for (const Case& c : cases) {
                CCollisionBody b = Body(&m, 10, 10);
                const std::string at =
                    std::string(c.name) + " kind " + std::to_string(kind) + " int " + std::to_string(integer);
                // A point takes just the first corner. In the x2 and y2 cases that corner is the
                // finite (20, 20), which lies inside the box and would rightly hit, so those cases
                // are skipped.
                if (std::isnan(c.x1) || std::isnan(c.y1))
                    EXPECT_FALSE(Collision_Point(b, c.x1, c.y1, false, integer)) << at;
                EXPECT_FALSE(Collision_Rectangle(b, c.x1, c.y1, c.x2, c.y2, false, integer)) << at;
                EXPECT_FALSE(Collision_Ellipse(b, c.x1, c.y1, c.x2, c.y2, false, integer)) << at;
                EXPECT_FALSE(Collision_Line(b, c.x1, c.y1, c.x2, c.y2, false, integer)) << at;
            }
            // The same shapes with finite coordinates do hit, which shows that the misses above
            // come from the NaN and not from the placement or the mask kind.
            CCollisionBody b = Body(&m, 10, 10);
            EXPECT_TRUE(Collision_Point(b, 20, 20, false, integer));
            EXPECT_TRUE(Collision_Rectangle(b, 20, 20, 30, 30, false, integer));
            EXPECT_TRUE(Collision_Ellipse(b, 20, 20, 30, 30, false, integer));
            EXPECT_TRUE(Collision_Line(b, 20, 20, 30, 30, false, integer));
        }
}

struct RectCase {
    const char* name;
    float x1, y1, x2, y2;
    bool integer, hit;
};

TEST(Geometry, RectanglesAndThePixelCentreRule) {
    CSprite m;
    Square32(m, 0, 0);  // box 10..42 at (10, 10)
    // Real mode needs a pixel centre, a coordinate ending in .5, inside the overlap: [10, 10.4)
    // has none, while [10, 10.6) holds 10.5. Integer mode compares inclusive edges with the box
    // 10..41, so a rectangle ending at 10 hits and one starting at 42 misses. Corners given in
    // reverse are put in order first.
    const RectCase cases[] = {
        {"inside", 20, 20, 30, 30, false, true},
        {"touching the right edge, real", 42, 20, 50, 30, false, false},
        {"one past the inclusive right edge, integer", 42, 20, 50, 30, true, false},
        {"ending on the left edge, real", 0, 20, 10, 30, false, false},
        {"ending on the left edge, integer", 0, 20, 10, 30, true, true},
        {"overlap [10,10.4) has no pixel centre", 0, 20, 10.4f, 30, false, false},
        {"overlap [10,10.6) holds 10.5", 0, 20, 10.6f, 30, false, true},
        {"integer mode takes any overlap", 0, 20, 10.4f, 30, true, true},
        {"reversed corners", 30, 30, 20, 20, false, true},
        {"above", 20, 0, 30, 9.9f, false, false},
    };
    for (const RectCase& c : cases) {
        CCollisionBody b = Body(&m, 10, 10);
        EXPECT_EQ(Collision_Rectangle(b, c.x1, c.y1, c.x2, c.y2, false, c.integer), c.hit) << c.name;
    }
}

TEST(Geometry, InstancesAndThePixelCentreRule) {
    CSprite m;
    // Both bodies stand at y 0, so x alone decides. For a at -21.6 in integer mode, the far edge
    // 10.4 rounds to 10 and becomes 9; 9 + 1 is not above 10, so it misses. At -21.4 the edge 10.6
    // rounds to 11 and becomes 10, which overlaps.
    Square32(m, 0, 0);
    struct Case {
        const char* name;
        float ax, bx;
        bool integer, hit;
    } cases[] = {
        {"overlap [10,10.4) real", -21.6f, 10, false, false},  // a spans [-21.6, 10.4)
        {"overlap [10,10.6) real", -21.4f, 10, false, true},
        {"integer rounds 10.4 to an edge at 9", -21.6f, 10, true, false},
        {"integer rounds 10.6 to an edge at 10", -21.4f, 10, true, true},
        {"touching edges real", -22, 10, false, false},
        {"touching edges integer: right 9 + 1 > left 10? no", -22, 10, true, false},
        {"one pixel overlap integer", -21, 10, true, true},
    };
    for (const auto& c : cases) {
        CCollisionBody a = Body(&m, c.ax, 0), b = Body(&m, c.bx, 0);
        EXPECT_EQ(Collision_Instance(a, b, true, c.integer), c.hit) << c.name;
    }
    CCollisionBody a = Body(&m, 0, 0);
    // A body does not collide with itself, though its box overlaps itself completely.
    EXPECT_FALSE(Collision_Instance(a, a, true, false));
}

TEST(Geometry, Ellipses) {
    CSprite m;
    Square32(m, 0, 0);  // box (0,0)-(32,32)
    // The corner cases turn on the box corner (32, 32). The circle 30..50 has centre (40, 40) and
    // radius 10, and the corner is 11.3 away, so it misses. The ellipse 20..44 is centred exactly
    // on that corner and hits.
    struct Case {
        const char* name;
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        {"centre inside the box", 10, 10, 20, 20, true},
        {"beside the box, overlapping in y", 30, 10, 50, 20, true},
        {"off the corner, bounds overlap but no corner inside", 30, 30, 50, 50, false},
        {"off the corner, a corner inside", 20, 20, 44, 44, true},
        {"far away", 100, 100, 120, 120, false},
    };
    for (const auto& c : cases) {
        CCollisionBody b = Body(&m, 0, 0);
        EXPECT_EQ(Collision_Ellipse(b, c.x1, c.y1, c.x2, c.y2, false, false), c.hit) << c.name;
    }
    // A flat ellipse (equal rounded y bounds) is a rectangle: real mode finds no pixel centre in
    // [5, 5.2), integer mode takes the overlap.
    CCollisionBody b = Body(&m, 0, 0);
    EXPECT_FALSE(Collision_Ellipse(b, 10, 5, 20, 5.2f, false, false));
    // A second body, since the first one's box was computed with real-mode edges.
    CCollisionBody bi = Body(&m, 0, 0);
    EXPECT_TRUE(Collision_Ellipse(bi, 10, 5, 20, 5.2f, false, true));
}

TEST(Geometry, Lines) {
    CSprite m;
    Square32(m, 0, 0);  // box (0,0)-(32,32)
    // Overlapping x ranges are not enough: the steep line is at y -30 where x is 0 and at -14
    // where x is 32, so it stays above the box. The line from (-10, 10) to (10, -10) meets the box
    // just at (0, 0), and that counts as a hit. In integer mode the last column and row are 31.
    struct Case {
        const char* name;
        float x1, y1, x2, y2;
        bool integer, hit;
    } cases[] = {
        {"through", -10, 16, 50, 16, false, true},
        {"diagonal passing above", -10, -5, 50, -1, false, false},
        {"steep, clipped ends both above", -40, -50, 40, -10, false, false},
        {"crossing a corner", -10, 10, 10, -10, false, true},
        {"vertical inside", 16, -10, 16, 50, false, true},
        {"starting at the right edge, real", 32, 0, 40, 10, false, false},
        {"starting at the right edge, integer", 31, 0, 40, 10, true, true},
        {"below, integer", 0, 32, 40, 32, true, false},
    };
    for (const auto& c : cases) {
        CCollisionBody b = Body(&m, 0, 0);
        EXPECT_EQ(Collision_Line(b, c.x1, c.y1, c.x2, c.y2, false, c.integer), c.hit) << c.name;
    }
}

TEST(Geometry, RotatedBoxesUseSeparatingAxes) {
    CSprite rot;
    Square32(rot, 16, 16, COLLISION_ROTATED_RECT);
    // A 32x32 box centred on (0,0) turned 45 degrees: a diamond reaching 22.6 along the axes.
    CCollisionBody d = Body(&rot, 0, 0, 1, 1, 45);
    Collision_ComputeBoundingBox(d, false);
    // Half the diagonal of a 32x32 square: 16 * sqrt(2) = 22.627.
    EXPECT_NEAR(d.right, 22.627f, 1e-2);
    RotatedBox rb = Collision_RotatedBox(d);
    EXPECT_TRUE(rb.Contains(0, 0));
    EXPECT_TRUE(rb.Contains(22, 0));
    EXPECT_FALSE(rb.Contains(20, 20));  // inside the axis-aligned box, outside the diamond
    // Point tests: corner region of the AABB is empty for the rotated mask.
    EXPECT_TRUE(Collision_Point(d, 0, 20, false, false));
    // A point is inside the diamond when |x| + |y| is at most about 22.6. Here the sum is 36,
    // although both coordinates lie within the axis-aligned box.
    EXPECT_FALSE(Collision_Point(d, 18, 18, false, false));
    // The corner nearest the centre decides: 15 + 15 = 30 is outside the diamond, while 5 + 5 = 10
    // in the next check is inside.
    EXPECT_FALSE(Collision_Rectangle(d, 15, 15, 22, 22, false, false));
    EXPECT_TRUE(Collision_Rectangle(d, 5, 5, 22, 22, false, false));
    // The diamond's edges lie 16 from the centre: x + y = 34 misses, x + y = 18 cuts it.
    EXPECT_FALSE(Collision_Line(d, 12, 22, 22, 12, false, false));
    EXPECT_TRUE(Collision_Line(d, 4, 14, 14, 4, false, false));
    EXPECT_FALSE(Collision_Ellipse(d, 15, 15, 23, 23, false, false));  // circle r=4 at (19,19): 26.9 - 4 > 16
    // A circle of radius 4 at (14, 14): its centre is 19.8 from the diamond's centre, and 19.8 - 4
    // = 15.8 is just under 16, so it reaches the edge.
    EXPECT_TRUE(Collision_Ellipse(d, 10, 10, 18, 18, false, false));
    // Two diamonds side by side whose boxes overlap but whose shapes do not.
    CCollisionBody e = Body(&rot, 30, 30, 1, 1, 45);
    // The centres are 42.4 apart along a face normal, more than the two half widths 16 + 16 = 32,
    // so that axis separates them.
    EXPECT_FALSE(Collision_Instance(d, e, true, false));
    CCollisionBody f = Body(&rot, 40, 0, 1, 1, 45);
    // Along the same diagonal axes the offset (40, 0) measures 28.3, which is below 32, so no axis
    // separates the two and they overlap.
    EXPECT_TRUE(Collision_Instance(d, f, true, false));
}

TEST(Geometry, PreciseMasks) {
    // A 4x4 mask with only its left column solid, drawn at (0,0), scaled x4.
    CSprite m;
    Sprite_MakeBox(m, 4, 4, 0, 0, COLLISION_PRECISE);
    // At scale 4 the box is 16 wide, but the solid column covers just x 0..4. The checks below
    // place shapes on either side of x = 4.
    Sprite_SetMasks(m, {{"X...", "X...", "X...", "X..."}});
    CCollisionBody b = Body(&m, 0, 0, 4, 4);
    EXPECT_TRUE(Collision_Point(b, 2, 8, true, false));
    EXPECT_FALSE(Collision_Point(b, 8, 8, true, false));
    EXPECT_TRUE(Collision_Point(b, 8, 8, false, false));  // not precise: the box decides
    EXPECT_FALSE(Collision_Rectangle(b, 5, 0, 16, 16, true, false));
    EXPECT_TRUE(Collision_Rectangle(b, 3, 0, 16, 16, true, false));
    EXPECT_FALSE(Collision_Line(b, 6, 0, 14, 16, true, false));
    EXPECT_TRUE(Collision_Line(b, 0, 0, 14, 16, true, false));
    // Against a plain box overlapping only the empty part, then the solid column.
    CSprite sq;
    Square32(sq, 0, 0);
    // The sprite's box edges are inclusive, so 3 leaves a 4x4 box. At x 8 it spans 8..12, over
    // empty mask columns; at x 1 it spans 1..5 and reaches the solid one.
    sq.bboxRight = 3, sq.bboxBottom = 3;
    CCollisionBody q = Body(&sq, 8, 4);
    EXPECT_FALSE(Collision_Instance(b, q, true, false));
    CCollisionBody q2 = Body(&sq, 1, 4);
    EXPECT_TRUE(Collision_Instance(b, q2, true, false));
    // Rotated by 180 degrees about its origin (0,0), the solid column lies at x in (-4, 0].
    CCollisionBody r = Body(&m, 16, 16, 4, 4, 180);
    // The body's origin is at 16, so the column covers x 12..16. Mapped back into the mask, x 14
    // gives (16 - 14) / 4 = 0.5, the solid column, while x 6 gives 2.5, an empty one.
    EXPECT_TRUE(Collision_Point(r, 14, 10, true, false));
    EXPECT_FALSE(Collision_Point(r, 6, 10, true, false));
}

// With the profiler on, each instance test is an engine region, and the mask test it makes for a
// precise sprite is one inside it.
TEST(Geometry, ProfiledTestsAreEngineRegions) {
    // Frees the profiler from a destructor, so it is also released when a failed ASSERT_TRUE
    // returns early from the test.
    struct ProfilerOff {
        ~ProfilerOff() { Profiler::Free(); }
    } off;
    CSprite m, sq;
    Sprite_MakeBox(m, 4, 4, 0, 0, COLLISION_PRECISE);
    Sprite_SetMasks(m, {{"X...", "X...", "X...", "X..."}});
    Square32(sq, 0, 0);
    CCollisionBody a = Body(&m, 0, 0), b = Body(&sq, 0, 0);
    Profiler::Init(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    EXPECT_TRUE(Collision_Instance(a, b, true, false));
    // The swapped order must reach the mask test too: the precise sprite may be either argument.
    EXPECT_TRUE(Collision_Instance(b, a, true, false));
    Profiler::EndFrame();
    // Node 0 is the root of the frame. The nodes are read after EndFrame, once the frame's regions
    // are closed.
    const ProfilerNode* test = Profiler::Node(Profiler::Node(0)->firstChild);
    ASSERT_TRUE(test);
    // A node id holds the kind from bit 28 upwards and the region number below it.
    EXPECT_EQ(test->id, (kProfilerKindEngine << 28) | kProfRegionCollisionInstance);
    // Both calls share one node under the same parent, which counts them instead of adding a
    // sibling.
    EXPECT_EQ(test->calls, 2u);
    const ProfilerNode* mask = Profiler::Node(test->firstChild);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->id, (kProfilerKindEngine << 28) | kProfRegionPreciseCollision);
    EXPECT_EQ(mask->calls, 2u);
}

}  // namespace
