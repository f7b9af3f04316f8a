// The library's debug-draw walk of a world, drawn with the runner's own primitives in room
// coordinates (metres divided by the world's scale). Each call sets its colour, draws and puts the
// draw colour back; the draw alpha is left alone. The library's flags stay 0 except while the world
// draws itself (CPhysicsWorld::DebugDraw), so nothing is drawn behind a script's back.
#pragma once
#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;

// Script debug flags and the library flags they select.
constexpr uint32_t kPhysicsDebugShapes = 1;         // every fixture, and the particles
constexpr uint32_t kPhysicsDebugJoints = 2;
constexpr uint32_t kPhysicsDebugCentreOfMass = 4;   // each body's transform at its centre of mass
constexpr uint32_t kPhysicsDebugBoundingBoxes = 8;
constexpr uint32_t kPhysicsDebugPairs = 64;

// A library colour (0 to 1 a channel) as a runner colour red | green << 8 | blue << 16, each
// channel the integer part of value x 256, at most 255.
uint32_t Physics_DebugColour(const b2Color& colour);

class CPhysicsDebugRender final : public b2Draw {
public:
    explicit CPhysicsDebugRender(CPhysicsWorld* world) : m_world(world) {}

    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    // Each particle an outlined circle of the particle radius in its own colour.
    void DrawParticles(const b2Vec2* centres, float radius, const uint32_t* colours, int32_t count);
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    // Lines 0.4 metres along the transform's x axis (red) and y axis (blue).
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

private:
    CPhysicsWorld* m_world;
};
