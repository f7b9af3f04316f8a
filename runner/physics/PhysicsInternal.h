// Inside the physics module: the library's headers, the user data links between library objects
// and ours, the library shapes a definition turns into, and the checks that stand in front of the
// library's assertions.
#pragma once
#include <box2d/box2d.h>

#include "runner/physics/PhysicsFixture.h"
#include "runner/physics/PhysicsObject.h"
#include "runner/physics/PhysicsWorld.h"

// Single-precision constants the conversions use everywhere.
constexpr float kPhysicsPi = 3.1415927f;
constexpr float kPhysicsDegToRad = kPhysicsPi / 180.0f;
constexpr float kPhysicsRadToDeg = 180.0f / kPhysicsPi;

inline CPhysicsObject* Physics_BodyObject(const b2Body* body)
{
    return body ? reinterpret_cast<CPhysicsObject*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}
inline CPhysicsBodyFixture* Physics_FixtureRecord(const b2Fixture* fixture)
{
    return fixture ? reinterpret_cast<CPhysicsBodyFixture*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer)
                   : nullptr;
}

// The library shapes of one bound fixture: a circle, an edge, up to five convex pieces of a polygon
// (a fan from its first hull vertex, at most eight vertices each) or two chains of opposite winding
// (a library chain collides on one side only).
struct PhysicsShapeSet {
    b2CircleShape circle;
    b2EdgeShape edge;
    b2PolygonShape polygons[kPhysicsMaxPieces];
    b2ChainShape chains[2];
    b2Shape* shapes[kPhysicsMaxPieces] = {};
    int32_t count = 0;
};

// Builds the definition's shapes as they stand (offset applied by the caller). False, with the
// reason, when the library would refuse them: a polygon or box without area, points that weld
// below three, an edge shorter than the library's slop, a chain with too few or too close points.
bool Physics_BuildShapes(const CPhysicsFixture& def, PhysicsShapeSet* out, const char** failure);

// What is about to change in a body's fixtures.
struct PhysicsMassChange {
    b2Shape* const* added = nullptr;  // new fixtures' shapes, in the order they will be made
    int32_t addedCount = 0;
    float addedDensity = 0;
    const CPhysicsBodyFixture* removed = nullptr;
    const CPhysicsBodyFixture* changed = nullptr;
    float changedDensity = 0;
    bool freeRotation = false;  // the body is about to be allowed to turn
};
// Whether the library's mass reset of the body after the change keeps a positive rotational
// inertia about the centre of mass (it stops the process otherwise). Always true for bodies that
// are not dynamic.
bool Physics_MassIsSound(const b2Body* body, const PhysicsMassChange& change);

// The physics assertion handler: reports a failed check as a script error while debug mode is on,
// otherwise ignores it. Returns ok, so callers write `if (!Physics_Check(cond, "text")) return;`.
bool Physics_Check(bool ok, const char* text);
