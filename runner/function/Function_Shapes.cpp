// Point and rectangle containment tests: pure geometry, no instance or room. The rectangle tests
// answer 0 (apart), 1 (the source lies wholly inside) or 2 (the shapes overlap).
#include <algorithm>
#include <cmath>

#include "runner/function/Function_Game.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/RValue.h"

// Writes the point as corner 1 plus s times the edge to corner 2 plus t times the edge to corner
// 3, and solves for s and t from dot products. With corners (0,0), (4,0), (0,4) and point (1,1), a
// = c = 16, b = 0 and p = q = 4, so s = t = 0.25 and the point is inside.
bool Point_InTriangle(double px, double py, double x1, double y1, double x2, double y2, double x3, double y3)
{
    const double ex = x2 - x1, ey = y2 - y1, fx = x3 - x1, fy = y3 - y1, wx = px - x1, wy = py - y1;
    const double a = ex * ex + ey * ey, b = ex * fx + ey * fy, c = fx * fx + fy * fy;
    const double p = wx * ex + wy * ey, q = wx * fx + wy * fy;
    const double inv = 1.0 / (a * c - b * b);
    const double t = (a * q - p * b) * inv;
    // Negated so that NaN fails as well: a triangle without area can make the divisor 0, and t
    // then becomes 0 times infinity.
    if (!(t >= 0)) return false;
    const double s = (p * c - q * b) * inv;
    // The two edges meeting at corner 1 count as inside, the edge opposite it does not: in the
    // triangle above, (2,2) gives 0.5 + 0.5 = 1 and is outside.
    return s >= 0 && s + t < 1;
}

// Takes x,y pairs; count is the number of points and must be at least 1, because the first point
// seeds the range. The axis need not have unit length, so a range may only be compared with
// another one from the same axis.
void Polygon_ProjectOntoAxis(const float* points, int count, float ax, float ay, float* min, float* max)
{
    float lo = points[0] * ax + points[1] * ay, hi = lo;
    for (int k = 1; k < count; ++k) {
        const float d = points[2 * k] * ax + points[2 * k + 1] * ay;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    *min = lo;
    *max = hi;
}

namespace {

// Edges are inclusive. The low corner must come first, since a reversed pair contains no point.
bool InBox(float px, float py, float x1, float y1, float x2, float y2)
{
    return px >= x1 && px <= x2 && py >= y1 && py <= y2;
}

int RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2)
{
    // The corners may come in any order; InBox and the intersection test below both need low
    // before high.
    if (sx1 > sx2) std::swap(sx1, sx2);
    if (sy1 > sy2) std::swap(sy1, sy2);
    if (dx1 > dx2) std::swap(dx1, dx2);
    if (dy1 > dy2) std::swap(dy1, dy2);
    const int inside = int(InBox(sx1, sy1, dx1, dy1, dx2, dy2)) + int(InBox(sx2, sy1, dx1, dy1, dx2, dy2)) +
                       int(InBox(sx1, sy2, dx1, dy1, dx2, dy2)) + int(InBox(sx2, sy2, dx1, dy1, dx2, dy2));
    if (inside == 4) return 1;
    if (inside > 0) return 2;
    // No source corner inside: they still meet when the closed rectangles intersect (a destination
    // corner inside the source, or two crossing bars).
    const bool meet = sx1 <= dx2 && dx1 <= sx2 && sy1 <= dy2 && dy1 <= sy2;
    // Bars (0,4)-(10,6) and (4,0)-(6,10) have no corner in each other, yet all four comparisons
    // hold, so the answer is 2.
    return meet ? 2 : 0;
}

// Expects x1 <= x2 and y1 <= y2, because the clamp below relies on that order.
int RectangleInCircle(float x1, float y1, float x2, float y2, float cx, float cy, float r)
{
    // Offset from the centre to the nearest point of the rectangle, zero when the centre lies
    // within it. For (0,0)-(2,2) and centre (5,1) the nearest point is (2,1); with r = 3, 9 > 9 is
    // false, so touching counts as overlap.
    const float nx = std::min(x2, std::max(x1, cx)) - cx, ny = std::min(y2, std::max(y1, cy)) - cy;
    const float rr = r * r;
    if (nx * nx + ny * ny > rr) return 0;
    auto within = [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rr; };
    // A disc is convex, so four corners within it put the whole rectangle within it.
    return within(x1, y1) && within(x2, y1) && within(x2, y2) && within(x1, y2) ? 1 : 2;
}

// Counts rectangle corners in the triangle first, then runs a separating-axis test for overlaps
// that involve no such corner, such as a triangle lying within the rectangle.
int RectangleInTriangle(double sx1, double sy1, double sx2, double sy2, double x1, double y1, double x2, double y2,
                        double x3, double y3)
{
    const int inside = int(Point_InTriangle(sx1, sy1, x1, y1, x2, y2, x3, y3)) +
                       int(Point_InTriangle(sx2, sy1, x1, y1, x2, y2, x3, y3)) +
                       int(Point_InTriangle(sx2, sy2, x1, y1, x2, y2, x3, y3)) +
                       int(Point_InTriangle(sx1, sy2, x1, y1, x2, y2, x3, y3));
    if (inside == 4) return 1;
    if (inside > 0) return 2;
    const float rect[8] = {float(sx1), float(sy1), float(sx2), float(sy1), float(sx2), float(sy2), float(sx1), float(sy2)};
    const float tri[6] = {float(x1), float(y1), float(x2), float(y2), float(x3), float(y3)};
    // The rectangle's two side directions, then a perpendicular to each triangle edge. Two convex
    // shapes are disjoint exactly when one of these axes separates them. Coincident triangle
    // corners give a zero axis, where both ranges are 0 and the answer is 0.
    const float axes[5][2] = {{0, 1},
                              {1, 0},
                              {-(tri[3] - tri[1]), tri[2] - tri[0]},
                              {-(tri[5] - tri[3]), tri[4] - tri[2]},
                              {-(tri[1] - tri[5]), tri[0] - tri[4]}};
    for (const auto& axis : axes) {
        float rmin, rmax, tmin, tmax;
        Polygon_ProjectOntoAxis(rect, 4, axis[0], axis[1], &rmin, &rmax);
        Polygon_ProjectOntoAxis(tri, 3, axis[0], axis[1], &tmin, &tmax);
        if (tmin >= rmax || rmin >= tmax) return 0;  // touching shapes are apart
    }
    return 2;
}

} // namespace

void F_PointInRectangle(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    RValue_InitReal(&r, InBox(KZGF(a, 0), KZGF(a, 1), KZGF(a, 2), KZGF(a, 3), KZGF(a, 4), KZGF(a, 5)) ? 1 : 0);
}

void F_PointInCircle(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    const float dx = KZGF(a, 0) - KZGF(a, 2), dy = KZGF(a, 1) - KZGF(a, 3);
    RValue_InitReal(&r, std::sqrt(dx * dx + dy * dy) <= KZGF(a, 4) ? 1 : 0);
}

void F_PointInTriangle(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    RValue_InitReal(&r, Point_InTriangle(KZGR(a, 0), KZGR(a, 1), KZGR(a, 2), KZGR(a, 3), KZGR(a, 4), KZGR(a, 5),
                                         KZGR(a, 6), KZGR(a, 7))
                            ? 1
                            : 0);
}

void F_RectangleInRectangle(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    RValue_InitReal(&r, RectangleInRectangle(KZGF(a, 0), KZGF(a, 1), KZGF(a, 2), KZGF(a, 3), KZGF(a, 4), KZGF(a, 5),
                                             KZGF(a, 6), KZGF(a, 7)));
}

void F_RectangleInCircle(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    RValue_InitReal(&r, RectangleInCircle(KZGF(a, 0), KZGF(a, 1), KZGF(a, 2), KZGF(a, 3), KZGF(a, 4), KZGF(a, 5),
                                          KZGF(a, 6)));
}

void F_RectangleInTriangle(RValue& r, CInstance*, CInstance*, int32_t, RValue* a)
{
    RValue_InitReal(&r, RectangleInTriangle(KZGR(a, 0), KZGR(a, 1), KZGR(a, 2), KZGR(a, 3), KZGR(a, 4), KZGR(a, 5),
                                            KZGR(a, 6), KZGR(a, 7), KZGR(a, 8), KZGR(a, 9)));
}
