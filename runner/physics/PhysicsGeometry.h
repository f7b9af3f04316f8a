// Plane geometry the physics module needs apart from the library: convex hulls of point lists,
// areas, and the signed distance from a point to a fixture's shape.
//
// The library asserts (and so ends the process) on degenerate polygons and chains; these helpers
// decide beforehand whether it would, so that a bad point list becomes a reported failure instead.
#pragma once
#include <box2d/box2d.h>

#include <vector>

// The convex hull of the points, counter-clockwise (positive area in the library's frame), with
// points closer than `weld` to an earlier point dropped and collinear points left out. Fewer than
// 3 points come back when the points have no area.
std::vector<b2Vec2> Physics_ConvexHull(const b2Vec2* points, int32_t count, float weld);

// The area of a polygon given in order (positive when counter-clockwise).
float Physics_PolygonArea(const b2Vec2* points, int32_t count);

// Whether p lies inside (or on) a counter-clockwise convex polygon.
bool Physics_InsideConvex(const std::vector<b2Vec2>& hull, b2Vec2 p);

// The signed distance from p to child `child` of the shape placed at xf (negative inside, the
// shape's skin radius taken off) and the unit normal pointing from the shape towards p.
bool Physics_ShapeDistance(const b2Shape* shape, int32_t child, const b2Transform& xf, b2Vec2 p, float* distance,
                           b2Vec2* normal);

// The smallest area a polygon piece may have: the library refuses polygons whose area is not
// above its epsilon; this keeps well clear of that.
constexpr float kPhysicsMinPolygonArea = 16.0f * b2_epsilon;

// The farthest from a body's origin, in metres, a shape may reach: the library's own "huge"
// length. Beyond it its distance and time-of-impact computations overflow and fail their checks.
constexpr float kPhysicsMaxCoordinate = 100000.0f;
