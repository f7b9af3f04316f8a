/*
 * Turns loose point lists into welded convex hulls, measures signed polygon area, and finds how
 * far a point lies from a circle, polygon, edge or chain child, and in which direction. The
 * functions keep no state and work only on what the caller passes. Hulls come out
 * counter-clockwise, the order that makes the area positive and that the inside test needs.
 * Polygon and edge distances are worked out in the shape's local frame, and the normal is rotated
 * to the world at the end.
 */
#include "runner/physics/PhysicsGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Positive when b lies left of the line from o to a: o (0,0), a (1,0), b (0,1) gives 1. Zero means
// collinear.
float GeomCross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return b2Cross(a - o, b - o); }

// The point of segment ab closest to p.
b2Vec2 GeomClosestOnSegment(b2Vec2 a, b2Vec2 b, b2Vec2 p)
{
    const b2Vec2 e = b - a;
    const float len2 = b2Dot(e, e);
    // A segment without length would divide by zero below.
    if (len2 <= 0) return a;
    // The clamp keeps the result on the segment: a (0,0), b (4,0), p (6,3) gives 24/16 = 1.5, cut
    // to 1, so b is the closest point.
    const float t = b2Clamp(b2Dot(p - a, e) / len2, 0.0f, 1.0f);
    return a + t * e;
}

bool GeomSegmentDistance(b2Vec2 a, b2Vec2 b, b2Vec2 p, float skin, float* distance, b2Vec2* normal)
{
    const b2Vec2 c = GeomClosestOnSegment(a, b, p);
    b2Vec2 d = p - c;
    const float len = d.Length();
    if (len > b2_epsilon) {
        *normal = (1.0f / len) * d;
    } else {
        // A point on the segment gives no direction, so the edge's right side is used, the outer
        // side of a counter-clockwise polygon: an edge along (1,0) gives (0,-1).
        b2Vec2 e = b - a;
        if (e.Normalize() <= b2_epsilon) e.Set(1, 0);
        *normal = b2Vec2(e.y, -e.x);
    }
    *distance = len - skin;
    return true;
}

}  // namespace

std::vector<b2Vec2> Physics_ConvexHull(const b2Vec2* points, int32_t count, float weld)
{
    std::vector<b2Vec2> ps;
    ps.reserve(size_t(std::max(count, 0)));
    const float weld2 = weld * weld;
    for (int32_t i = 0; i < count; ++i) {
        const b2Vec2 v = points[i];
        // A NaN would break the ordering the sort needs.
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
        bool unique = true;
        for (const b2Vec2& q : ps)
            if (b2DistanceSquared(v, q) < weld2) {
                unique = false;
                break;
            }
        if (unique) ps.push_back(v);
    }
    if (ps.size() < 3) return ps;
    // Monotone chain: lower hull then upper hull, each dropping points that make no left turn.
    std::sort(ps.begin(), ps.end(), [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> hull(ps.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < ps.size(); ++i) {
        while (k >= 2 && GeomCross(hull[k - 2], hull[k - 1], ps[i]) <= 0) --k;
        hull[k++] = ps[i];
    }
    // Starting the limit at k + 1 keeps the upper pass from popping the end of the lower hull.
    for (size_t i = ps.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && GeomCross(hull[k - 2], hull[k - 1], ps[i - 1]) <= 0) --k;
        hull[k++] = ps[i - 1];
    }
    // The upper pass ends on the starting point again, so the last entry is a duplicate. Points
    // all on one line leave two.
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

float Physics_PolygonArea(const b2Vec2* points, int32_t count)
{
    float area = 0;
    for (int32_t i = 0; i < count; ++i) area += b2Cross(points[i], points[(i + 1) % count]);
    return 0.5f * area;
}

bool Physics_InsideConvex(const std::vector<b2Vec2>& hull, b2Vec2 p)
{
    if (hull.size() < 3) return false;
    // A cross product of 0 passes, so the border counts as inside.
    for (size_t i = 0; i < hull.size(); ++i)
        if (GeomCross(hull[i], hull[(i + 1) % hull.size()], p) < 0) return false;
    return true;
}

bool Physics_ShapeDistance(const b2Shape* shape, int32_t child, const b2Transform& xf, b2Vec2 p, float* distance,
                           b2Vec2* normal)
{
    switch (shape->GetType()) {
    case b2Shape::e_circle: {
        const auto* c = static_cast<const b2CircleShape*>(shape);
        const b2Vec2 d = p - b2Mul(xf, c->m_p);
        const float len = d.Length();
        *normal = len > b2_epsilon ? (1.0f / len) * d : b2Vec2(0, -1);
        *distance = len - c->m_radius;
        return true;
    }
    case b2Shape::e_polygon: {
        const auto* poly = static_cast<const b2PolygonShape*>(shape);
        const b2Vec2 local = b2MulT(xf, p);
        float best = -b2_maxFloat;
        int32_t bestEdge = 0;
        for (int32_t i = 0; i < poly->m_count; ++i) {
            const float s = b2Dot(poly->m_normals[i], local - poly->m_vertices[i]);
            if (s > best) {
                best = s;
                bestEdge = i;
            }
        }
        // Inside, the largest plane separation is the exact distance to the nearest side.
        if (best <= 0) {
            *distance = best - poly->m_radius;
            *normal = b2Mul(xf.q, poly->m_normals[bestEdge]);
            return true;
        }
        // Outside near a corner the planes fall short: for the square (0,0) to (1,1) and p (4,5)
        // they give 4, but the corner is 5 away. So each side is measured as a segment.
        float nearest = b2_maxFloat;
        b2Vec2 nearestNormal(0, -1);
        for (int32_t i = 0; i < poly->m_count; ++i) {
            float d;
            b2Vec2 n;
            GeomSegmentDistance(poly->m_vertices[i], poly->m_vertices[(i + 1) % poly->m_count], local, 0, &d, &n);
            if (d < nearest) {
                nearest = d;
                nearestNormal = n;
            }
        }
        *distance = nearest - poly->m_radius;
        *normal = b2Mul(xf.q, nearestNormal);
        return true;
    }
    case b2Shape::e_edge:
    case b2Shape::e_chain: {
        // A chain child is copied out as an edge, so both kinds share one path; `child` matters
        // only for chains.
        b2EdgeShape edge;
        if (shape->GetType() == b2Shape::e_chain)
            static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
        else
            edge = *static_cast<const b2EdgeShape*>(shape);
        float d;
        b2Vec2 n;
        GeomSegmentDistance(edge.m_vertex1, edge.m_vertex2, b2MulT(xf, p), edge.m_radius, &d, &n);
        *distance = d;
        *normal = b2Mul(xf.q, n);
        return true;
    }
    default:
        return false;
    }
}
