// An instance's part in the simulation: its body in the room's world, the fixtures bound to it under
// ids of its own (from 0, never reused, so a removed fixture leaves a gap), the offset between the
// instance's origin and the body's, and the body's position before the current update's step.
//
// The instance owns the object (CInstance::physics); deleting it removes its joints and its body
// from the world. Lengths are metres and angles radians unless a routine says otherwise.
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;
class b2Body;
class b2Fixture;

// The most library fixtures one bound fixture can be (a polygon's convex pieces).
constexpr int32_t kPhysicsMaxPieces = 8;

// One fixture bound to a body: the library fixtures it was made as, and its collision filter. The
// library keeps 16-bit filter bits, so the 32-bit category and mask live here (each library
// fixture's user data points back at this record) and the world's contact filter reads them.
struct CPhysicsBodyFixture {
    CPhysicsObject* owner = nullptr;
    int32_t id = -1;
    uint32_t category = 0, mask = 0;
    int16_t group = 0;
    int32_t pieceCount = 0;
    b2Fixture* pieces[kPhysicsMaxPieces] = {};
};

class CPhysicsObject {
public:
    b2Body* body = nullptr;
    float offsetX = 0, offsetY = 0;      // pixels
    float previousX = 0, previousY = 0;  // metres
    int32_t collisionCategory = -1;
    int32_t nextFixtureId = 0;
    std::vector<CPhysicsBodyFixture*> fixtures;  // ascending ids
    CInstance* instance = nullptr;
    CPhysicsWorld* world = nullptr;

    CPhysicsObject() = default;
    ~CPhysicsObject();
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    // Enters a new record under the next id; returns the id.
    int32_t RegisterFixture(CPhysicsBodyFixture* fixture);
    CPhysicsBodyFixture* FindFixture(int32_t id) const;
    bool RemoveFixture(int32_t id);

    // Forces and impulses act on dynamic bodies only and wake them.
    void ApplyForce(float x, float y, float fx, float fy);
    void ApplyImpulse(float x, float y, float ix, float iy);
    void ApplyLocalForce(float x, float y, float fx, float fy);
    void ApplyLocalImpulse(float x, float y, float ix, float iy);
    void ApplyAngularImpulse(float impulse);
    void ApplyTorque(float torque);
    void SetLinearVelocity(float vx, float vy);
    void SetAngularVelocity(float degreesPerSecond);
    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    void SetMassProperties(float mass, float centreX, float centreY, float inertia);
    // Per fixture id: 0 (getters) or nothing (setters) for an id the body does not have.
    float GetDensity(int32_t id) const;
    float GetFriction(int32_t id) const;
    float GetRestitution(int32_t id) const;
    void SetDensity(int32_t id, float density);
    void SetFriction(int32_t id, float friction);
    void SetRestitution(int32_t id, float restitution);
    // The nearest hit of the ray (pixels) on the body's fixtures within the fraction: its unit
    // normal and fraction; equal fractions keep the first found.
    bool RayCast(float x1, float y1, float x2, float y2, float maxFraction, float* normalX, float* normalY,
                 double* fraction) const;
    // The instance's debug view: fixtures (circles and polygons) and joints in the draw colour.
    void DebugDraw(float inverseScale) const;
};
