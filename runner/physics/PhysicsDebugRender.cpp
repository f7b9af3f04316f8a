/*
 * Draws physics debug views in two ways, both turning metres into room coordinates by multiplying
 * with the inverse of the world's scale. For a whole world, CPhysicsWorld::DebugDraw translates
 * script flags into library flags, and the library's walk then calls back into CPhysicsDebugRender
 * for each primitive, with the particles drawn afterwards. For one instance,
 * CPhysicsObject::DebugDraw walks the body's fixtures and joints itself and uses whatever draw
 * colour is current. The callbacks share that draw colour with scripts, so each one changes it
 * through a scope object that restores it.
 */
#include "runner/physics/PhysicsDebugRender.h"

#include <cmath>

#include "runner/graphics/DrawState.h"
#include "runner/physics/PhysicsInternal.h"
#include "runner/physics/PhysicsJoint.h"
#include "runner/physics/particles/ParticleSystem.h"
#include "runner/sprite/Primitives.h"

namespace {

// The integer part of value x 256, of which only the low 8 bits count: 1.0 wraps round to 0.
// A value too large for an integer (or NaN) gives 0.
uint32_t DebugChannel(float v)
{
    const float c = v * 256.0f;
    // The negated test also catches NaN, and it must precede the cast, since converting a float
    // outside the integer range is undefined.
    if (!(std::fabs(c) < 2147483648.0f)) return 0;
    return uint32_t(int32_t(c)) & 0xFF;
}

// Sets the slot's colour for the life of a draw and puts the previous one back.
class DebugColourScope {
public:
    // The old colour is read in the initialiser, before the body overwrites it.
    explicit DebugColourScope(uint32_t colour) : m_saved(GR_Draw_Get_Color()) { GR_Draw_Set_Color(colour); }
    ~DebugColourScope() { GR_Draw_Set_Color(m_saved); }

private:
    uint32_t m_saved;
};

void DebugLine(b2Vec2 a, b2Vec2 b, float inverse)
{
    GR_Draw_Line(a.x * inverse, a.y * inverse, b.x * inverse, b.y * inverse);
}

// The primitive takes a bounding box: centre (3, 2), radius 0.5 and inverse 10 give the corners
// (25, 15) and (35, 25).
void DebugEllipse(b2Vec2 c, float r, float inverse, bool outline)
{
    GR_Draw_Ellipse((c.x - r) * inverse, (c.y - r) * inverse, (c.x + r) * inverse, (c.y + r) * inverse, outline);
}

}  // namespace

uint32_t Physics_DebugColour(const b2Color& colour)
{
    // Red is the low byte: (0.9, 0.7, 0.7) gives 230, 179 and 179, so 0xB3B3E6.
    return DebugChannel(colour.r) | DebugChannel(colour.g) << 8 | DebugChannel(colour.b) << 16;
}

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    DebugColourScope scope(Physics_DebugColour(colour));
    const float inverse = 1.0f / m_world->scale;
    // The modulo closes the outline: with 4 vertices the last edge runs from 3 to 0.
    for (int32 i = 0; i < count; ++i) DebugLine(vertices[i], vertices[(i + 1) % count], inverse);
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    if (count < 3) return;
    DebugColourScope scope(Physics_DebugColour(colour));
    const float inverse = 1.0f / m_world->scale;
    // A fan from vertex 0, which covers the shape because the library's polygons are convex. Five
    // vertices give the triangles 0-1-2, 0-2-3 and 0-3-4.
    for (int32 i = 1; i + 1 < count; ++i)
        GR_Draw_Triangle(vertices[0].x * inverse, vertices[0].y * inverse, vertices[i].x * inverse,
                         vertices[i].y * inverse, vertices[i + 1].x * inverse, vertices[i + 1].y * inverse, false);
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour)
{
    DebugColourScope scope(Physics_DebugColour(colour));
    DebugEllipse(centre, radius, 1.0f / m_world->scale, true);
}

// The axis is ignored, so the circle does not show the body's rotation.
void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& colour)
{
    DebugColourScope scope(Physics_DebugColour(colour));
    DebugEllipse(centre, radius, 1.0f / m_world->scale, false);
}

void CPhysicsDebugRender::DrawParticles(const b2Vec2* centres, float radius, const uint32_t* colours, int32_t count)
{
    const float inverse = 1.0f / m_world->scale;
    for (int32_t i = 0; i < count; ++i) {
        // Particle colours are already runner colours, so only the top byte is masked off. A null
        // colour array draws every particle white.
        DebugColourScope scope(colours ? colours[i] & 0xFFFFFF : 0xFFFFFF);
        DebugEllipse(centres[i], radius, inverse, true);
    }
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour)
{
    DebugColourScope scope(Physics_DebugColour(colour));
    DebugLine(p1, p2, 1.0f / m_world->scale);
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& xf)
{
    constexpr float kAxis = 0.4f;
    const float inverse = 1.0f / m_world->scale;
    {
        DebugColourScope scope(0x0000FF);
        DebugLine(xf.p, xf.p + kAxis * xf.q.GetXAxis(), inverse);
    }
    DebugColourScope scope(0xFF0000);
    DebugLine(xf.p, xf.p + kAxis * xf.q.GetYAxis(), inverse);
}

void CPhysicsDebugRender::DrawPoint(const b2Vec2& p, float, const b2Color& colour)
{
    DebugColourScope scope(Physics_DebugColour(colour));
    const float inverse = 1.0f / m_world->scale;
    GR_Draw_Point(p.x * inverse, p.y * inverse);
}

void CPhysicsWorld::DebugDraw(uint32_t flags)
{
    // Script bits and library bits are separate sets, so each is mapped by name. Unknown script
    // bits are ignored, and if nothing maps the world is not walked at all.
    uint32_t library = 0;
    if (flags & kPhysicsDebugShapes) library |= b2Draw::e_shapeBit;
    if (flags & kPhysicsDebugJoints) library |= b2Draw::e_jointBit;
    if (flags & kPhysicsDebugCentreOfMass) library |= b2Draw::e_centerOfMassBit;
    if (flags & kPhysicsDebugBoundingBoxes) library |= b2Draw::e_aabbBit;
    if (flags & kPhysicsDebugPairs) library |= b2Draw::e_pairBit;
    if (!library) return;
    debugRender->SetFlags(library);
    world->DebugDraw();
    // Particles belong to the runner's own particle system, which the library's walk does not
    // visit. They come last and so lie over the shapes.
    if ((flags & kPhysicsDebugShapes) && particles->Count() > 0)
        debugRender->DrawParticles(particles->position.data(), particles->radius, particles->colour.data(),
                                   particles->Count());
    debugRender->SetFlags(0);
}

// ---- one instance's view ----

void CPhysicsObject::DebugDraw(float inverseScale) const
{
    if (!body) return;
    const b2Transform& xf = body->GetTransform();
    // Only circles and polygons are drawn; fixtures of other shape types are passed over. Shape
    // coordinates are local to the body, so xf takes them to the world before scaling.
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        const b2Shape* s = f->GetShape();
        if (s->GetType() == b2Shape::e_circle) {
            const auto* c = static_cast<const b2CircleShape*>(s);
            DebugEllipse(b2Mul(xf, c->m_p), c->m_radius, inverseScale, true);
        } else if (s->GetType() == b2Shape::e_polygon) {
            // A large polygon is made of convex pieces that share edges inside it: only its outline
            // is drawn, each piece's edges but those another piece of the same fixture also has.
            const auto* p = static_cast<const b2PolygonShape*>(s);
            const CPhysicsBodyFixture* record = Physics_FixtureRecord(f);
            auto inside = [&](b2Vec2 a, b2Vec2 b) {
                if (!record || record->pieceCount < 2) return false;
                for (int32_t k = 0; k < record->pieceCount; ++k) {
                    // Without this skip a piece would find each of its edges in itself and nothing
                    // would be drawn.
                    if (record->pieces[k] == f) continue;
                    const auto* q = static_cast<const b2PolygonShape*>(record->pieces[k]->GetShape());
                    for (int32 j = 0; j < q->m_count; ++j) {
                        const b2Vec2 c = q->m_vertices[j], d = q->m_vertices[(j + 1) % q->m_count];
                        // Both directions are tested because neighbouring pieces wind the same way
                        // and so run along a shared edge in opposite directions. A square cut
                        // along its diagonal into two triangles thus draws 4 edges, not 6. The
                        // comparison is exact and uses local vertices, before any transform could
                        // round them.
                        if ((c == a && d == b) || (c == b && d == a)) return true;
                    }
                }
                return false;
            };
            for (int32 i = 0; i < p->m_count; ++i) {
                const b2Vec2 a = p->m_vertices[i], b = p->m_vertices[(i + 1) % p->m_count];
                if (!inside(a, b)) DebugLine(b2Mul(xf, a), b2Mul(xf, b), inverseScale);
            }
        }
    }
    // The list holds every joint attached to this body, so a joint between two instances turns up
    // in the view of either one.
    for (const b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next) {
        const b2Joint* j = edge->joint;
        const CPhysicsJoint* record = PhysicsJoint_FindByJoint(j);
        const int32_t kind = record ? record->kind : 0;
        const b2Vec2 a = inverseScale * j->GetAnchorA(), b = inverseScale * j->GetAnchorB();
        switch (kind) {
        case kJointRevolute:
            // The cross is offset after scaling, so it spans 4 room units at any world scale: an
            // anchor at (20, 30) gives (18, 28) to (22, 32).
            GR_Draw_Line(a.x - 2, a.y - 2, a.x + 2, a.y + 2);
            GR_Draw_Line(a.x - 2, a.y + 2, a.x + 2, a.y - 2);
            break;
        case kJointPrismatic: {
            const b2Vec2 origin = inverseScale * body->GetPosition();
            GR_Draw_Line(a.x, a.y, origin.x, origin.y);
            break;
        }
        case kJointDistance:
            GR_Draw_Line(a.x, a.y, b.x, b.y);
            break;
        case kJointPulley: {
            auto* p = static_cast<b2PulleyJoint*>(const_cast<b2Joint*>(j));
            const b2Vec2 ga = inverseScale * p->GetGroundAnchorA(), gb = inverseScale * p->GetGroundAnchorB();
            // Only this body's side of the rope is drawn, from its own anchor to the matching
            // ground anchor, plus the line joining the two ground anchors. The other side appears
            // when the other body's instance is drawn.
            const bool isA = p->GetBodyA() == body;
            const b2Vec2 mine = isA ? a : b, ground = isA ? ga : gb;
            GR_Draw_Line(mine.x, mine.y, ground.x, ground.y);
            GR_Draw_Line(ga.x, ga.y, gb.x, gb.y);
            break;
        }
        default:
            break;
        }
    }
}
