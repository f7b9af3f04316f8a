// Bounding boxes, rotated boxes and the mask tests.
#include "runner/motion/Collision_Geometry.h"

#include <algorithm>
#include <cmath>

#include "runner/animation/SkeletonInstance.h"
#include "runner/datafile/Options.h"
#include "runner/debug/Profiler.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteCollide.h"

namespace {

// Decides whether a body touches a point, rectangle, ellipse, line or another body. The tests go
// from cheap to costly: refresh the cached box if stale, reject by box, drop bodies that are gone
// or have no usable mask, compare rotated boxes, then ask the skeleton or the mask's pixels. The
// box and its flags live in the body and are shared by these tests, so whoever changes position,
// scale, angle or mask must mark the box stale. In integer mode right and bottom name the last
// pixel, which is why tests add 1 to them.
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
// A body awaiting destruction is treated like a destroyed one: it collides with nothing.
constexpr uint32_t kGone = kCollFlagDestroyed | kCollFlagDestroyPending;

// Guards the helpers that read the mask, since it covers both a null mask and one without frames.
bool MaskUsable(const CCollisionBody& b) { return b.mask && b.mask->frameCount > 0; }

// Reads the mask without a null check, so MaskUsable has to come first.
bool Precise(const CCollisionBody& b) { return b.mask->collisionKind == COLLISION_PRECISE; }
// A body posed by its skeleton's bounding boxes.
bool BySkeleton(const CCollisionBody& b) {
    // Includes its own null tests, because Collision_Instance asks before it has checked the
    // masks. A skeleton sprite with any other collision kind takes the ordinary mask path.
    return b.skeleton && b.mask && b.mask->type == SPRITE_SKELETON && b.mask->collisionKind == COLLISION_SKELETON;
}

// The mask rectangle in local, scaled coordinates (before rotation), relative to the origin; a
// sprite with enabled nine-slice data maps its box through the slices (right and bottom inclusive
// of the extra pixel in integer mode).
void LocalBox(const CCollisionBody& b, float* L, float* T, float* R, float* B, bool integerMode) {
    // Without nine-slice data, 1 is added to the last pixel to get the far edge: columns 0 to 15
    // with origin 8 and scale 2 give L = -16 and R = 2 * (15 - 8 + 1) = 16. A negative scale
    // leaves L greater than R, so users must not assume an order.
    const CSprite& m = *b.mask;
    if (m.NineSliceEnabled()) {
        float box[4];
        m.ComputeBBox(b.xscale, b.yscale, box);
        const float e = integerMode ? 1.0f : 0.0f;
        *L = box[0], *T = box[1], *R = box[2] + e, *B = box[3] + e;
        return;
    }
    *L = b.xscale * (std::min(m.bboxLeft, m.bboxRight) - (float)m.xOrigin);
    *R = b.xscale * (std::max(m.bboxLeft, m.bboxRight) - (float)m.xOrigin + 1);
    *T = b.yscale * (std::min(m.bboxTop, m.bboxBottom) - (float)m.yOrigin);
    *B = b.yscale * (std::max(m.bboxTop, m.bboxBottom) - (float)m.yOrigin + 1);
}

// What the per-pixel tests take of a body: its box and its placement (the position rounded to the
// nearest integer, halves to even, in integer mode).
SpriteRect BoxOf(const CCollisionBody& b) { return SpriteRect{b.left, b.top, b.right, b.bottom}; }
// With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4, whereas the box code uses
// std::round, which takes 2.5 to 3. Scale and angle are passed on unrounded.
SpritePlacement PlacementOf(const CCollisionBody& b, bool integerMode) {
    SpritePlacement p;
    p.x = integerMode ? std::nearbyint(b.x) : b.x;
    p.y = integerMode ? std::nearbyint(b.y) : b.y;
    p.xscale = b.xscale;
    p.yscale = b.yscale;
    p.angle = b.angle;
    return p;
}
// Rounds a query coordinate the same way as PlacementOf rounds the body, so both sit on one pixel
// grid.
float Round(float v, bool integerMode) { return integerMode ? std::nearbyint(v) : v; }

// The stretch a shape covers along one axis, both ends included, with lo not above hi.
struct Interval {
    float lo, hi;
};
// Takes the dot product of each corner with the axis and keeps the extremes. It starts from the
// first corner, so n must be at least 1.
Interval Project(const float* xs, const float* ys, int n, float ax, float ay) {
    Interval r{xs[0] * ax + ys[0] * ay, xs[0] * ax + ys[0] * ay};
    for (int i = 1; i < n; ++i) {
        float d = xs[i] * ax + ys[i] * ay;
        r.lo = std::min(r.lo, d);
        r.hi = std::max(r.hi, d);
    }
    return r;
}
// Gives the unit normal of the edge from corner i to corner i + 1. Callers use edges 0 and 1, as
// the opposite edges of a box are parallel and would repeat the same axes.
void EdgeNormal(const RotatedBox& b, int i, float* ax, float* ay) {
    float ex = b.x[i + 1] - b.x[i], ey = b.y[i + 1] - b.y[i];
    float len = std::sqrt(ex * ex + ey * ey);
    // An edge of zero length yields the axis (0, 0). Everything projects to 0 on it, so it never
    // separates anything and just drops out of the test.
    if (len == 0) len = 1;
    *ax = -ey / len;
    *ay = ex / len;
}
// Strict comparisons: shapes that merely touch count as overlapping.
bool Separated(Interval a, Interval b) { return a.hi < b.lo || b.hi < a.lo; }

}  // namespace

// Separating axis test: two convex shapes are apart exactly when their projections leave a gap on
// the normal of some edge. Two boxes have four such directions, two from each, and one gap settles
// it.
bool RotatedBox::Overlaps(const RotatedBox& o) const {
    for (const RotatedBox* b : {this, &o})
        for (int e = 0; e < 2; ++e) {
            float ax, ay;
            EdgeNormal(*b, e, &ax, &ay);
            if (Separated(Project(x, y, 4, ax, ay), Project(o.x, o.y, 4, ax, ay))) return false;
        }
    return true;
}

// Tests the box's two axes and then the line's own normal, which catches a slanted line that
// passes a corner without touching.
bool RotatedBox::OverlapsLine(float x1, float y1, float x2, float y2) const {
    float lx[2] = {x1, x2}, ly[2] = {y1, y2};
    for (int e = 0; e < 2; ++e) {
        float ax, ay;
        EdgeNormal(*this, e, &ax, &ay);
        if (Separated(Project(x, y, 4, ax, ay), Project(lx, ly, 2, ax, ay))) return false;
    }
    float ex = x2 - x1, ey = y2 - y1, len = std::sqrt(ex * ex + ey * ey);
    // A line of zero length has no normal; the box axes alone then decide, as they do for a point.
    if (len > 0) {
        float ax = -ey / len, ay = ex / len;
        if (Separated(Project(x, y, 4, ax, ay), Project(lx, ly, 2, ax, ay))) return false;
    }
    return true;
}

bool RotatedBox::OverlapsEllipse(float cx, float cy, float rx, float ry) const {
    // Avoids the division by rx below. Collision_Ellipse sends flat ellipses to the rectangle test
    // before they get here.
    if (rx == 0) return false;
    // Scaling x by ry / rx turns the ellipse into a circle of radius ry. With rx 20 and ry 10, k
    // is 0.5 and a centre at x 100 moves to 50.
    float k = std::fabs(ry / rx), r = std::fabs(ry);
    // The scaling is done on a copy. It may skew the box into a parallelogram, whose opposite
    // edges are still parallel, so two normals remain enough for its edges.
    RotatedBox s = *this;
    for (int i = 0; i < 4; ++i) s.x[i] *= k;
    float ccx = cx * k;
    for (int e = 0; e < 2; ++e) {
        float ax, ay;
        EdgeNormal(s, e, &ax, &ay);
        // A circle projects to its centre plus and minus its radius, which holds because
        // EdgeNormal returns unit vectors.
        float c = ccx * ax + cy * ay;
        if (Separated(Project(s.x, s.y, 4, ax, ay), Interval{c - r, c + r})) return false;
    }
    return true;
}

// Points exactly on an edge count as inside.
bool RotatedBox::Contains(float px, float py) const {
    for (int e = 0; e < 2; ++e) {
        float ax, ay;
        EdgeNormal(*this, e, &ax, &ay);
        Interval i = Project(x, y, 4, ax, ay);
        float d = px * ax + py * ay;
        if (d < i.lo || d > i.hi) return false;
    }
    return true;
}

// Collision_RotatedBox asks this directly, while the other tests take the mode as a parameter. The
// two must agree, or a nine-slice mask gets its extra pixel in one step and not in the other.
bool Collision_IntegerMode() { return Options_Get().inclusiveBoxes; }

// Box of the mask under scale, rotation and origin. Integer boxes are rounded with inclusive right
// and bottom edges; a negative scale still gives left <= right and top <= bottom.
bool Collision_ComputeBoundingBox(CCollisionBody& b, bool integerMode) {
    // Cleared before any return, so that a failed computation also counts as up to date and is not
    // repeated on each test.
    b.flags &= ~kCollFlagBoxStale;
    // Without a mask the box shrinks to the body's position. The tests still refuse such a body
    // through MaskUsable.
    if (!b.mask) {
        b.left = b.right = b.x;
        b.top = b.bottom = b.y;
        b.flags &= ~kCollFlagPreciseMask;
        return false;
    }
    const CSprite& m = *b.mask;
    float sbox[4];
    // A skeleton mask is as fine as its polygons (precise); a pose without bounding polygons
    // leaves the instance a point that meets nothing.
    if (BySkeleton(b)) {
        if (!b.skeleton->GetBoundingBox(b.imageIndex, b.x, b.y, b.xscale, b.yscale, b.angle, sbox)) {
            b.left = b.right = b.x;
            b.top = b.bottom = b.y;
            b.flags &= ~kCollFlagPreciseMask;
            return false;
        }
        b.left = sbox[0], b.top = sbox[1], b.right = sbox[2], b.bottom = sbox[3];
        b.flags |= kCollFlagPreciseMask;
        // The result says whether the box is finite; a NaN or infinite position or scale gives
        // false although the fields are filled in.
        return std::isfinite(b.left) && std::isfinite(b.right) && std::isfinite(b.top) && std::isfinite(b.bottom);
    }
    if (b.angle != 0) {
        float L, T, R, B;
        LocalBox(b, &L, &T, &R, &B, integerMode);
        double a = (double)b.angle * kDegToRad;
        float c = (float)std::cos(a), s = (float)std::sin(a);
        // Each term's extremes are taken separately, which covers all four corners and either sign
        // of scale. With L 0, R 10, T 0, B 4 and 90 degrees, left is x, right x + 4, top y - 10
        // and bottom y: y grows downwards, so a positive angle turns the box counterclockwise.
        b.left = b.x + std::min(c * L, c * R) + std::min(s * T, s * B);
        b.right = b.x + std::max(c * L, c * R) + std::max(s * T, s * B);
        b.top = b.y + std::min(c * T, c * B) - std::max(s * L, s * R);
        b.bottom = b.y + std::max(c * T, c * B) - std::min(s * L, s * R);
        // Both edges are rounded first and then 1 comes off the far ones, so 0 to 4 becomes pixels
        // 0 to 3.
        if (integerMode) {
            b.left = std::round(b.left);
            b.top = std::round(b.top);
            b.right = std::round(b.right) - 1;
            b.bottom = std::round(b.bottom) - 1;
        }
    } else if (m.NineSliceEnabled()) {
        // These edges are used as ComputeBBox returns them. The extra pixel that LocalBox adds
        // belongs to the rotated path, where it is subtracted again.
        float box[4];
        m.ComputeBBox(b.xscale, b.yscale, box);
        b.left = b.x + box[0];
        b.top = b.y + box[1];
        b.right = b.x + box[2];
        b.bottom = b.y + box[3];
    } else {
        // left and top must be computed first, since right and bottom build on them. With columns
        // 0 to 15, origin 8, scale 2 and x 100, left is 84 and right 84 + 32 = 116, stored as 115
        // in integer mode.
        b.left = (m.bboxLeft - (float)m.xOrigin) * b.xscale + b.x;
        b.right = b.xscale * (m.bboxRight - m.bboxLeft + 1) + b.left;
        b.top = (m.bboxTop - (float)m.yOrigin) * b.yscale + b.y;
        b.bottom = b.yscale * (m.bboxBottom - m.bboxTop + 1) + b.top;
        if (integerMode) {
            b.left = std::round(b.left);
            b.right = std::round(b.right);
            b.top = std::round(b.top);
            b.bottom = std::round(b.bottom);
        }
        // A negative scale reverses the edges. They are swapped before the 1 is subtracted, so
        // that it comes off the true far edge: columns 0 to 15 at scale -1, origin 0 and x 100
        // give 100 and 84, and end as 84 to 99.
        if (b.left > b.right) std::swap(b.left, b.right);
        if (b.top > b.bottom) std::swap(b.top, b.bottom);
        if (integerMode) {
            b.right -= 1;
            b.bottom -= 1;
        }
    }
    // Caches the mask kind, so the shape tests can read a flag to choose the pixel step. It must
    // be refreshed on both outcomes, as the body may have changed its mask.
    if (m.collisionKind == COLLISION_PRECISE) b.flags |= kCollFlagPreciseMask;
    else b.flags &= ~kCollFlagPreciseMask;
    return std::isfinite(b.left) && std::isfinite(b.right) && std::isfinite(b.top) && std::isfinite(b.bottom);
}

// Recomputes nothing while the flag is clear, so a change to the body goes unnoticed until the
// flag is set.
void Collision_Prepare(CCollisionBody& b, bool integerMode) {
    if (b.flags & kCollFlagBoxStale) Collision_ComputeBoundingBox(b, integerMode);
}

RotatedBox Collision_RotatedBox(const CCollisionBody& b) {
    RotatedBox r{};
    if (!b.mask) {
        // All corners coincide, so both edges have zero length and EdgeNormal's zero axes separate
        // nothing.
        for (int i = 0; i < 4; ++i) r.x[i] = b.x, r.y[i] = b.y;
        return r;
    }
    float L, T, R, B;
    LocalBox(b, &L, &T, &R, &B, Collision_IntegerMode());
    // The angle is negated because y grows downwards; this matches the signs used for the bounding
    // box.
    double a = -(double)b.angle * kDegToRad;
    float c = (float)std::cos(a), s = (float)std::sin(a);
    // The corners go round the box: left top, right top, right bottom, left bottom. EdgeNormal
    // depends on neighbours in the array sharing an edge.
    r.x[0] = b.x + c * L - s * T, r.y[0] = b.y + c * T + s * L;
    r.x[1] = b.x + c * R - s * T, r.y[1] = b.y + c * T + s * R;
    r.x[2] = b.x + c * R - s * B, r.y[2] = b.y + c * B + s * R;
    r.x[3] = b.x + c * L - s * B, r.y[3] = b.y + c * B + s * L;
    return r;
}

// A shape with a coordinate that is not a number lies nowhere. The edge comparisons below reject
// a shape by asking whether it lies beyond an edge, and every comparison with a NaN is false, so
// without this a NaN point or line would be reported inside every box (and position_destroy with
// one would destroy every instance it walks).
namespace {
bool AnyNaN(float a, float b) { return std::isnan(a) || std::isnan(b); }
bool AnyNaN(float a, float b, float c, float d) { return AnyNaN(a, b) || AnyNaN(c, d); }
}  // namespace

bool Collision_Point(CCollisionBody& b, float x, float y, bool precise, bool integerMode) {
    Collision_Prepare(b, integerMode);
    if (AnyNaN(x, y)) return false;
    // In integer mode the last pixel belongs to the box in full: with left 10 and right 19, an x
    // of 19.9 is inside and 20 is outside.
    if (integerMode) {
        if (x >= b.right + 1 || x < b.left || y >= b.bottom + 1 || y < b.top) return false;
    } else if (x >= b.right || x < b.left || y >= b.bottom || y < b.top) {
        return false;
    }
    if ((b.flags & kGone) || !MaskUsable(b)) return false;
    // The cached box is the upright frame around the turned rectangle, so a point in one of its
    // corners may still miss the rectangle.
    if (b.mask->collisionKind == COLLISION_ROTATED_RECT && !Collision_RotatedBox(b).Contains(x, y)) return false;
    if (!precise) return true;
    // Asked before Precise, because a skeleton mask has its own collision kind and would otherwise
    // be answered by its box.
    if (BySkeleton(b)) return b.skeleton->CollidePoint(b.imageIndex, b.x, b.y, b.xscale, b.yscale, b.angle, x, y);
    if (Precise(b))
        return SpriteCollide_Point(b.mask, b.imageIndex, PlacementOf(b, integerMode), Round(x, integerMode),
                                   Round(y, integerMode), integerMode);
    return true;
}

// Rectangle test. A real overlap must contain a pixel centre on both axes: [10, 10.4) holds none.
bool Collision_Rectangle(CCollisionBody& b, float x1, float y1, float x2, float y2, bool precise, bool integerMode) {
    Collision_Prepare(b, integerMode);
    if (AnyNaN(x1, y1, x2, y2)) return false;
    float t = integerMode ? 1.0f : 0.0f;
    // Callers may give the corners in any order.
    float mnx = std::min(x1, x2), mxx = std::max(x1, x2), mny = std::min(y1, y2), mxy = std::max(y1, y2);
    if (mnx >= b.right + t || b.left > mxx || mny >= b.bottom + t || b.top > mxy) return false;
    if ((b.flags & kGone) || !MaskUsable(b)) return false;
    if (b.mask->collisionKind == COLLISION_ROTATED_RECT) {
        // Corners are listed going round the rectangle, as EdgeNormal expects.
        RotatedBox q{{mnx, mxx, mxx, mnx}, {mny, mny, mxy, mxy}};
        if (!Collision_RotatedBox(b).Overlaps(q)) return false;
    }
    if (precise && (b.flags & kCollFlagPreciseMask) && BySkeleton(b))
        return b.skeleton->CollideRectangle(b.imageIndex, b.x, b.y, b.xscale, b.yscale, b.angle, mnx, mny, mxx, mxy);
    if (precise && (b.flags & kCollFlagPreciseMask))
        return SpriteCollide_Rectangle(b.mask, b.imageIndex, BoxOf(b), PlacementOf(b, integerMode),
                                       Round(mnx, integerMode), Round(mny, integerMode), Round(mxx, integerMode),
                                       Round(mxy, integerMode), integerMode);
    // Integer boxes that overlap share at least one whole pixel, so the pixel centre test is not
    // needed.
    if (integerMode) return true;
    // Adding 0.5 and flooring gives the number of the next pixel centre, and equal numbers mean
    // that none lies between. From 10 to 10.4 both ends give 10, a miss; from 10 to 10.6 they give
    // 10 and 11, a hit.
    return std::floor(std::max(mnx, b.left) + 0.5f) != std::floor(std::min(mxx, b.right) + 0.5f) &&
           std::floor(std::max(mny, b.top) + 0.5f) != std::floor(std::min(mxy, b.bottom) + 0.5f);
}

bool Collision_Ellipse(CCollisionBody& b, float x1, float y1, float x2, float y2, bool precise, bool integerMode) {
    Collision_Prepare(b, integerMode);
    if (AnyNaN(x1, y1, x2, y2)) return false;
    // Outside integer mode the far edges are pulled in slightly, so an ellipse that just touches
    // them does not count.
    float t = integerMode ? 1.0f : -1e-5f;
    float mnx = std::min(x1, x2), mxx = std::max(x1, x2), mny = std::min(y1, y2), mxy = std::max(y1, y2);
    if (mnx >= b.right + t || b.left > mxx || mny >= b.bottom + t || b.top > mxy) return false;
    if ((b.flags & kGone) || !MaskUsable(b)) return false;
    float rx1 = std::round(x1), rx2 = std::round(x2), ry1 = std::round(y1), ry2 = std::round(y2);
    // An ellipse that rounds to no width or height would cause a division by zero in the lambda
    // below, so it is tested as a rectangle with its unrounded corners.
    if (rx1 == rx2 || ry1 == ry2) return Collision_Rectangle(b, x1, y1, x2, y2, precise, integerMode);
    float cx = (rx1 + rx2) * 0.5f, cy = (ry1 + ry2) * 0.5f;
    float rx = std::fabs(rx2 - rx1) * 0.5f, ry = std::fabs(ry2 - ry1) * 0.5f;
    // Scales the offset by the radii so that the rim lies at distance 1; points on the rim are
    // inside.
    auto inside = [&](float px, float py) {
        float dx = (px - cx) / rx, dy = (py - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    };
    // If the centre is level with the box on either axis, overlapping frames are proof enough.
    // Otherwise the nearest point of the box is a corner, and the ellipse misses unless it holds
    // one.
    bool outX = cx < b.left || cx > b.right, outY = cy < b.top || cy > b.bottom;
    if (outX && outY && !inside(b.left, b.top) && !inside(b.right, b.top) && !inside(b.right, b.bottom) &&
        !inside(b.left, b.bottom))
        return false;
    if (b.mask->collisionKind == COLLISION_ROTATED_RECT &&
        !Collision_RotatedBox(b).OverlapsEllipse((x1 + x2) * 0.5f, (y1 + y2) * 0.5f, std::fabs(x1 - x2) * 0.5f,
                                                 std::fabs(y2 - y1) * 0.5f))
        return false;
    if (precise && (b.flags & kCollFlagPreciseMask) && BySkeleton(b))
        return b.skeleton->CollideEllipse(b.imageIndex, b.x, b.y, b.xscale, b.yscale, b.angle, x1, y1, x2, y2);
    // The placement is rounded in either mode, as the ellipse handed over has whole-numbered
    // edges.
    if (precise && (b.flags & kCollFlagPreciseMask))
        return SpriteCollide_Ellipse(b.mask, b.imageIndex, BoxOf(b), PlacementOf(b, true), std::min(rx1, rx2),
                                     std::min(ry1, ry2), std::max(rx1, rx2), std::max(ry1, ry2));
    return true;
}

bool Collision_Line(CCollisionBody& b, float x1, float y1, float x2, float y2, bool precise, bool integerMode) {
    Collision_Prepare(b, integerMode);
    if (AnyNaN(x1, y1, x2, y2)) return false;
    float mnx = std::min(x1, x2), mxx = std::max(x1, x2), mny = std::min(y1, y2), mxy = std::max(y1, y2);
    if (integerMode) {
        if (mnx >= b.right + 1 || b.left > mxx || mny >= b.bottom + 1) return false;
    } else if (b.right <= mnx || b.left > mxx || b.bottom <= mny) {
        return false;
    }
    if (b.top > mxy) return false;
    if ((b.flags & kGone) || !MaskUsable(b)) return false;
    // Orders the ends from left to right for the clipping below. Both coordinates are swapped
    // together, so the line itself is unchanged.
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    float m = integerMode ? 1.0f : -1e-5f;
    float lo = b.left, hi = b.right + m;
    // Cuts the line to the box's columns. A line from (0, 0) to (100, 50) and a box starting at 20
    // have slope 0.5, so the first end moves to (20, 10). A vertical line is skipped, as its slope
    // would divide by zero.
    if (x2 != x1) {
        float k = (y2 - y1) / (x2 - x1);
        if (x1 < lo) y1 += (lo - x1) * k, x1 = lo;
        // y2 is corrected before x2 is overwritten, because the correction needs the old x2.
        if (x2 > hi) y2 -= (x2 - hi) * k, x2 = hi;
    }
    // After clipping, two ends on the same side mean the line passes above the box, even where its
    // frame overlapped it.
    if (y1 < b.top && y2 < b.top) return false;
    if (integerMode ? (y1 >= b.bottom + 1 && y2 >= b.bottom + 1) : (y1 > b.bottom && y2 > b.bottom)) return false;
    if (b.mask->collisionKind == COLLISION_ROTATED_RECT && !Collision_RotatedBox(b).OverlapsLine(x1, y1, x2, y2))
        return false;
    if (precise && (b.flags & kCollFlagPreciseMask)) {
        if (BySkeleton(b)) return b.skeleton->CollideLine(b.imageIndex, b.x, b.y, b.xscale, b.yscale, b.angle, x1, y1, x2, y2);
        float ax = Round(x1, integerMode), ay = Round(y1, integerMode);
        float bx = Round(x2, integerMode), by = Round(y2, integerMode);
        if (ax > bx) std::swap(ax, bx), std::swap(ay, by);
        return SpriteCollide_Line(b.mask, b.imageIndex, BoxOf(b), PlacementOf(b, integerMode), ax, ay, bx, by,
                                  integerMode);
    }
    return true;
}

// Instance against instance: cheap box test first, then rotated boxes, then the masks' pixels.
namespace {
// `s` collides by its skeleton: against another skeleton's polygons, a box mask, or a precise mask.
bool SkeletonAgainst(CCollisionBody& s, CCollisionBody& o, bool integerMode) {
    const float t = integerMode ? 1.0f : 0.0f;
    // The other body's far edges are extended by 1 in both modes, while the skeleton's own are
    // extended in integer mode alone.
    if (!(o.left < s.right + t && s.left < o.right + 1 && o.top < s.bottom + t && s.top < o.bottom + 1)) return false;
    if (!MaskUsable(o)) return false;
    if (BySkeleton(o))
        return s.skeleton->CollideSkeleton(s.imageIndex, s.x, s.y, s.xscale, s.yscale, s.angle, o.skeleton,
                                           o.imageIndex, o.x, o.y, o.xscale, o.yscale, o.angle);
    // Against a mask that is neither skeletal nor precise, overlapping boxes are the answer; the
    // polygons are not consulted.
    if (!Precise(o)) return true;
    const float obox[4] = {o.left, o.top, o.right, o.bottom};
    return s.skeleton->CollideMask(s.imageIndex, s.x, s.y, s.xscale, s.yscale, s.angle, o.mask, obox, o.imageIndex,
                                   o.x, o.y, o.xscale, o.yscale, o.angle);
}
}  // namespace

bool Collision_Instance(CCollisionBody& a, CCollisionBody& b, bool updateBoxes, bool integerMode) {
    ProfilerScope region(kProfilerKindEngine, kProfRegionCollisionInstance);
    // A body does not collide with itself, and a gone body on either side ends the test before any
    // box is refreshed.
    if (&a == &b || ((a.flags | b.flags) & kGone)) return false;
    if (BySkeleton(a) || BySkeleton(b)) {
        // With updateBoxes false the cached boxes are used even if marked stale, so the caller
        // must have prepared them.
        if (updateBoxes) {
            Collision_Prepare(b, integerMode);
            Collision_Prepare(a, integerMode);
        }
        // If both bodies are skeletal, a takes the lead and SkeletonAgainst compares the two sets
        // of polygons.
        return BySkeleton(a) ? SkeletonAgainst(a, b, integerMode) : SkeletonAgainst(b, a, integerMode);
    }
    if (updateBoxes) {
        Collision_Prepare(b, integerMode);
        Collision_Prepare(a, integerMode);
    }
    float t = integerMode ? 1.0f : 0.0f;
    if (!(b.left < a.right + t && a.left < b.right + t && b.top < a.bottom + t && a.top < b.bottom + t)) return false;
    if (!MaskUsable(a) || !MaskUsable(b)) return false;
    bool aPrecise = Precise(a);
    bool bPrecise = Precise(b);
    // Precise masks also go through the rotated box test once either body is turned, which spares
    // the pixel comparison when the turned boxes are apart.
    bool rotated = a.mask->collisionKind == COLLISION_ROTATED_RECT || b.mask->collisionKind == COLLISION_ROTATED_RECT ||
                   ((aPrecise || bPrecise) && (a.angle != 0 || b.angle != 0));
    if (rotated && !Collision_RotatedBox(a).Overlaps(Collision_RotatedBox(b))) return false;
    // One precise mask is enough to compare pixels; both placements are handed over.
    if (aPrecise || bPrecise)
        return SpriteCollide_Instances(a.mask, a.imageIndex, BoxOf(a), PlacementOf(a, integerMode), b.mask,
                                       b.imageIndex, BoxOf(b), PlacementOf(b, integerMode), integerMode);
    if (integerMode) return true;
    // The near edge gets slightly less than 0.5, so a pixel centre lying exactly on it counts:
    // from 10.5 to 10.6 gives 10 and 11, a hit, where 0.5 on both sides would give 11 twice.
    return std::floor(std::max(a.left, b.left) + 0.49999f) != std::floor(std::min(a.right, b.right) + 0.5f) &&
           std::floor(std::max(a.top, b.top) + 0.49999f) != std::floor(std::min(a.bottom, b.bottom) + 0.5f);
}
