#include "runner/physics/PhysicsFixture.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/physics/PhysicsGeometry.h"
#include "runner/physics/PhysicsInternal.h"
#include "runner/value/Error.h"

namespace {

// The definitions by id; whatever scripts left in it goes at process exit.
struct DefinitionTable {
    std::map<int32_t, CPhysicsFixture*> byId;
    ~DefinitionTable()
    {
        for (auto& e : byId) delete e.second;
    }
};
std::map<int32_t, CPhysicsFixture*>& FixtureTable()
{
    static DefinitionTable table;
    return table.byId;
}
int32_t s_nextFixtureId = 1;

const char* InstanceObjectName(const CInstance* instance)
{
    return instance && instance->object && instance->object->name ? instance->object->name : "<undefined>";
}

b2Vec2 Vec(PhysicsPoint p) { return b2Vec2(p.x, p.y); }

// A convex polygon of any size: its hull cut into fan pieces of at most eight vertices that share
// the hull's first vertex. Pieces too thin to have area are left out; none left is a failure.
bool BuildPolygonPieces(const std::vector<PhysicsPoint>& vertices, PhysicsShapeSet* out, const char** failure)
{
    std::vector<b2Vec2> pts;
    for (PhysicsPoint p : vertices) pts.push_back(Vec(p));
    const std::vector<b2Vec2> hull = Physics_ConvexHull(pts.data(), int32_t(pts.size()), b2_linearSlop);
    if (hull.size() < 3 || Physics_PolygonArea(hull.data(), int32_t(hull.size())) <= kPhysicsMinPolygonArea) {
        *failure = "polygon shape has no area";
        return false;
    }
    const int32_t m = int32_t(hull.size());
    constexpr int32_t kStep = b2_maxPolygonVertices - 2;
    if ((m - 2 + kStep - 1) / kStep > kPhysicsMaxPieces) {
        *failure = "polygon shape has too many vertices";
        return false;
    }
    for (int32_t first = 1; first < m - 1; first += kStep) {
        b2Vec2 piece[b2_maxPolygonVertices];
        int32_t n = 0;
        piece[n++] = hull[0];
        for (int32_t k = first; k < m && n < b2_maxPolygonVertices; ++k) piece[n++] = hull[size_t(k)];
        if (Physics_PolygonArea(piece, n) <= kPhysicsMinPolygonArea) continue;
        out->polygons[out->count].Set(piece, n);
        out->shapes[out->count] = &out->polygons[out->count];
        ++out->count;
    }
    if (out->count == 0) {
        *failure = "polygon shape has no area";
        return false;
    }
    return true;
}

bool BuildChains(const std::vector<PhysicsPoint>& vertices, bool loop, PhysicsShapeSet* out, const char** failure)
{
    const int32_t n = int32_t(vertices.size());
    if (n < (loop ? 3 : 2)) {
        *failure = "chain shape has too few points";
        return false;
    }
    std::vector<b2Vec2> forward, backward;
    for (PhysicsPoint p : vertices) forward.push_back(Vec(p));
    const float slop2 = b2_linearSlop * b2_linearSlop;
    for (int32_t i = 1; i < n + (loop ? 1 : 0); ++i)
        if (!(b2DistanceSquared(forward[size_t(i - 1)], forward[size_t(i % n)]) > slop2)) {
            *failure = "chain shape points are too close together";
            return false;
        }
    backward.assign(forward.rbegin(), forward.rend());
    const std::vector<b2Vec2>* runs[2] = {&forward, &backward};
    for (int k = 0; k < 2; ++k) {
        const std::vector<b2Vec2>& v = *runs[k];
        if (loop) {
            out->chains[k].CreateLoop(v.data(), n);
        } else {
            // The ghost vertices continue the end segments straight on.
            const b2Vec2 prev = 2.0f * v[0] - v[1], next = 2.0f * v[size_t(n - 1)] - v[size_t(n - 2)];
            out->chains[k].CreateChain(v.data(), n, prev, next);
        }
        out->shapes[out->count++] = &out->chains[k];
    }
    return true;
}

}  // namespace

// ---- shapes ----

void CPhysicsFixture::ClearShape()
{
    shape = kPhysicsShapeNone;
    box = false;
    radius = 0;
    centre = {0, 0};
    vertices.clear();
    points.clear();
    points.shrink_to_fit();
    pointCapacity = 0;
}

void CPhysicsFixture::SetCircleShape(float r)
{
    ClearShape();
    shape = kPhysicsShapeCircle;
    radius = r;
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight)
{
    ClearShape();
    shape = kPhysicsShapePolygon;
    box = true;
    // The library's box: counter-clockwise about the origin; a negative half size counts as its size.
    const float w = std::fabs(halfWidth), h = std::fabs(halfHeight);
    vertices = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2)
{
    ClearShape();
    shape = kPhysicsShapeEdge;
    points = {{x1, y1}, {x2, y2}};
    pointCapacity = 2;
    vertices = points;
}

void CPhysicsFixture::SetPolygonShape()
{
    ClearShape();
    shape = kPhysicsShapePolygon;
    ReservePoints(kPhysicsMaxPolygonPoints);
}

void CPhysicsFixture::SetChainShape(bool loop)
{
    ClearShape();
    shape = kPhysicsShapeChain;
    chainLoop = loop;
    ReservePoints(kPhysicsMaxPolygonPoints);
}

void CPhysicsFixture::ReservePoints(int32_t n)
{
    pointCapacity = std::max(n, 0);
    if (int32_t(points.size()) > pointCapacity) points.resize(size_t(pointCapacity));
    points.reserve(size_t(pointCapacity));
}

EPhysicsAddPoint CPhysicsFixture::AddPoint(float x, float y)
{
    if (shape == kPhysicsShapeNone) {
        VM_Error("physics_fixture_add_point called without shape having been set");
        return kPhysicsPointReported;
    }
    if (shape == kPhysicsShapeChain) {
        if (int32_t(points.size()) == pointCapacity) ReservePoints(int32_t(points.size()) * 3 / 2);
        points.push_back({x, y});
        return kPhysicsPointAdded;
    }
    if (shape != kPhysicsShapePolygon || box || int32_t(points.size()) >= kPhysicsMaxPolygonPoints)
        return kPhysicsPointRefused;
    points.push_back({x, y});
    const size_t n = points.size();
    if (n < 3) return kPhysicsPointAdded;
    // Every edge must keep every other point on its left in the library's frame (y up), which is
    // its right on the screen: convex and clockwise as seen, collinear points allowed.
    for (size_t i = 0; i < n; ++i) {
        const PhysicsPoint a = points[i], b = points[(i + 1) % n];
        const float ex = b.x - a.x, ey = b.y - a.y;
        for (size_t j = 0; j < n; ++j) {
            if (j == i || j == (i + 1) % n) continue;
            const float dx = points[j].x - a.x, dy = points[j].y - a.y;
            if (ex * dy - ey * dx <= -0.00001f) {
                VM_Error("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", id);
                return kPhysicsPointReported;
            }
        }
    }
    return kPhysicsPointAdded;
}

bool CPhysicsFixture::FinaliseShape(CInstance* instance)
{
    if (box || (shape != kPhysicsShapePolygon && shape != kPhysicsShapeChain)) return true;
    if (shape == kPhysicsShapeChain) {
        vertices = points;
        return true;
    }
    if (points.size() < 3) {
        VM_Error("Too few vertices in polygon shape fixture for %s", InstanceObjectName(instance));
        return VM_IsErrorMuted();
    }
    vertices = points;
    return true;
}

void Physics_OffsetShape(CPhysicsFixture* fixture, float dx, float dy)
{
    if (fixture->shape == kPhysicsShapeCircle) {
        fixture->centre.x += dx;
        fixture->centre.y += dy;
        return;
    }
    for (PhysicsPoint& v : fixture->vertices) v.x += dx, v.y += dy;
}

bool Physics_BuildShapes(const CPhysicsFixture& def, PhysicsShapeSet* out, const char** failure)
{
    out->count = 0;
    auto within = [](float v) { return std::fabs(v) <= kPhysicsMaxCoordinate; };
    bool inRange = def.shape != kPhysicsShapeCircle || (within(def.radius) && within(def.centre.x) && within(def.centre.y));
    if (def.shape != kPhysicsShapeCircle)
        for (PhysicsPoint p : def.vertices) inRange = inRange && within(p.x) && within(p.y);
    if (!inRange) {
        *failure = "shape reaches beyond the world's range";
        return false;
    }
    switch (def.shape) {
    case kPhysicsShapeCircle:
        out->circle.m_p.Set(def.centre.x, def.centre.y);
        // A negative radius (asked for, or an object's circle under a negative image scale or a
        // world of negative scale) counts as its size, as a box's negative half sizes do: the
        // library would take it as given, with bounds turned inside out, so the circle would have
        // mass and fall but never touch anything, while ray casts still hit it.
        out->circle.m_radius = std::fabs(def.radius);
        out->shapes[out->count++] = &out->circle;
        return true;
    case kPhysicsShapeEdge: {
        const b2Vec2 a = Vec(def.vertices[0]), b = Vec(def.vertices[1]);
        if (!(b2DistanceSquared(a, b) > b2_linearSlop * b2_linearSlop)) {
            *failure = "edge shape is shorter than the linear slop";
            return false;
        }
        out->edge.SetTwoSided(a, b);
        out->shapes[out->count++] = &out->edge;
        return true;
    }
    case kPhysicsShapePolygon:
        if (BuildPolygonPieces(def.vertices, out, failure)) return true;
        // A box with a side of 0 has no area, which only the library's mass sums refuse: without a
        // density it is the library's box as given (a wall of no thickness, its skin aside).
        if (def.box && !(def.density > 0) && def.vertices.size() == 4) {
            const b2Vec2 low = Vec(def.vertices[0]), high = Vec(def.vertices[2]);
            out->count = 0;
            out->polygons[0].SetAsBox(0.5f * (high.x - low.x), 0.5f * (high.y - low.y), 0.5f * (low + high), 0);
            out->shapes[out->count++] = &out->polygons[0];
            return true;
        }
        return false;
    case kPhysicsShapeChain:
        return BuildChains(def.vertices, def.chainLoop, out, failure);
    default:
        *failure = "fixture has no shape";
        return false;
    }
}

// ---- the table ----

CPhysicsFixture* PhysicsFixture_Create()
{
    auto* f = new CPhysicsFixture();
    f->id = s_nextFixtureId++;
    FixtureTable()[f->id] = f;
    return f;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id)
{
    auto it = FixtureTable().find(id);
    return it == FixtureTable().end() ? nullptr : it->second;
}

bool PhysicsFixture_Delete(int32_t id)
{
    auto it = FixtureTable().find(id);
    if (it == FixtureTable().end()) return false;
    delete it->second;
    FixtureTable().erase(it);
    return true;
}

void PhysicsFixtureTable_Clear()
{
    for (auto& e : FixtureTable()) delete e.second;
    FixtureTable().clear();
}
int32_t PhysicsFixture_Count() { return int32_t(FixtureTable().size()); }
