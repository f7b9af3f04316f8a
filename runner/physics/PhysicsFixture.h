// Fixture definitions: reusable recipes of one shape with its material, made by scripts (and, for
// a moment, by an instance whose object has physics), then bound to any number of instances; each
// bind makes library fixtures from the definition. Definitions belong to no room or world: they
// live in one process-wide table under ids counting from 1 that are never reused.
//
// Lengths are metres (the built-ins scale pixel arguments by the current world before calling).
// Polygons are collected point by point (at most 32, convex, clockwise on the screen); chains grow
// without bound. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

class CInstance;

// The library's shape kinds; a definition without a shape has none.
enum EPhysicsShape : int32_t {
    kPhysicsShapeNone = -1,
    kPhysicsShapeCircle = 0,
    kPhysicsShapeEdge = 1,
    kPhysicsShapePolygon = 2,
    kPhysicsShapeChain = 3,
};

constexpr int32_t kPhysicsMaxPolygonPoints = 32;

struct PhysicsPoint {
    float x, y;
};

// What CPhysicsFixture::AddPoint did.
enum EPhysicsAddPoint {
    kPhysicsPointAdded,
    kPhysicsPointRefused,  // full polygon, a box, circle or edge: nothing reported yet
    kPhysicsPointReported  // no shape, or the polygon became concave: the error was raised
};

class CPhysicsFixture {
public:
    float linearDamping = 0, angularDamping = 0;
    bool awake = true;
    // The collected points of a polygon or chain (two for an edge); capacity as reserved.
    std::vector<PhysicsPoint> points;
    int32_t pointCapacity = 0;
    bool kinematic = false;
    bool chainLoop = false;
    int32_t id = 0;
    // What every library fixture made from it takes.
    float friction = 0.2f, restitution = 0, density = 0;
    bool sensor = false;
    uint32_t categoryBits = 1, maskBits = 0xFFFF;
    int16_t groupIndex = 0;
    // The shape: kind, circle centre and radius, and the vertices of a box, edge, polygon or chain
    // (a polygon's and a chain's are handed over from the points by FinaliseShape).
    int32_t shape = kPhysicsShapeNone;
    bool box = false;  // a polygon made by SetBoxShape: it has no point buffer
    float radius = 0;
    PhysicsPoint centre{0, 0};
    std::vector<PhysicsPoint> vertices;

    void SetCircleShape(float r);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool loop);
    EPhysicsAddPoint AddPoint(float x, float y);
    void ReservePoints(int32_t n);
    // Hands the collected points to the shape before a bind. False when a polygon has fewer than
    // 3 points (the error naming the instance's object is raised; while errors are muted the
    // polygon keeps what it had and the bind goes on, so the result is then true).
    bool FinaliseShape(CInstance* instance);

private:
    void ClearShape();
};

CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);
// Deletes every definition (process exit); ids keep counting.
void PhysicsFixtureTable_Clear();
// Moves the definition's shape by (dx, dy) metres: a circle's centre, or every vertex.
void Physics_OffsetShape(CPhysicsFixture* fixture, float dx, float dy);
