// Point lists from arbitrary bytes become fixture shapes and particle groups: whatever the points
// (too few, repeated, collinear, concave, far away, not finite), the checks in front of the physics
// library must refuse what it would refuse, so that nothing it asserts on reaches it; what is
// accepted is bound to a body, stepped against a floor, ray cast and overlapped, and filled with
// particles that step and are deleted by the same polygon.
//
// Input: byte 0 the shape (polygon, chain, loop, edge, box, circle), byte 1 bit 0 a dense body,
// bit 1 a rotation-locked one; then (x, y) pairs of float32 in metres, at most 40.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "runner/physics/PhysicsGeometry.h"
#include "runner/physics/PhysicsInternal.h"
#include "runner/physics/particles/ParticleSystem.h"
#include "runner/value/Error.h"

namespace fuzz_physics_points {

namespace {

void Quiet(const char*) {}

std::vector<uint8_t> Seed(uint8_t kind, uint8_t flags, const std::vector<float>& xy)
{
    std::vector<uint8_t> out{kind, flags};
    const size_t at = out.size();
    out.resize(at + xy.size() * 4);
    std::memcpy(out.data() + at, xy.data(), xy.size() * 4);
    return out;
}

void MakeSeeds(const std::string& dir)
{
    const std::vector<std::vector<float>> lists = {
        {0, 0, 1, 0, 1, 1, 0, 1},                                   // a square
        {0, 0, 1, 0, 2, 0, 3, 0},                                   // collinear
        {0, 0, 0.001f, 0.001f, 1, 0},                               // two points weld
        {0, 0, 1, 1, 1, 0},                                         // clockwise in the library's frame
        {3000, 0, 3001, 0, 3001, 1},                                // small and far from the origin
        {0, 0, 2, 0, 1, 0.2f, 2, 2, 0, 2},                          // concave
        {0, 0, 1e30f, 0, 0, 1e30f},                                 // beyond the library's range
        {-1e5f, -1e5f, 1e5f, -1e5f, 1e5f, 1e5f, -1e5f, 1e5f},       // at its edge
    };
    std::vector<float> ring;
    for (int k = 0; k < 12; ++k) ring.push_back(float(k % 2 ? 2 : 1) * (k < 6 ? 1.0f : -1.0f)), ring.push_back(float(k));
    int n = 0;
    for (uint8_t kind = 0; kind < 6; ++kind)
        for (const std::vector<float>& l : lists) fuzzseeds::Write(dir + "/seed" + std::to_string(n++), Seed(kind, 1, l));
    fuzzseeds::Write(dir + "/seed" + std::to_string(n++), Seed(1, 3, ring));
}

void Exercise(const CPhysicsFixture& def, bool dense, bool fixedRotation)
{
    b2World world(b2Vec2(0, 10));
    b2BodyDef gd;
    gd.position.Set(0, 10);
    b2Body* ground = world.CreateBody(&gd);
    b2PolygonShape floor;
    floor.SetAsBox(50, 1);
    ground->CreateFixture(&floor, 0);
    b2BodyDef bd;
    bd.type = dense ? b2_dynamicBody : b2_staticBody;
    bd.fixedRotation = fixedRotation;
    b2Body* body = world.CreateBody(&bd);
    PhysicsShapeSet shapes;
    const char* failure = "";
    if (!Physics_BuildShapes(def, &shapes, &failure)) return;
    PhysicsMassChange change;
    change.added = shapes.shapes;
    change.addedCount = shapes.count;
    change.addedDensity = dense ? 1.0f : 0.0f;
    if (!Physics_MassIsSound(body, change)) return;
    for (int32_t k = 0; k < shapes.count; ++k) body->CreateFixture(shapes.shapes[k], change.addedDensity);
    for (int step = 0; step < 20; ++step) world.Step(1.0f / 60, 8, 8);
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        for (int32_t c = 0; c < f->GetShape()->GetChildCount(); ++c) {
            b2RayCastOutput out;
            f->RayCast(&out, {b2Vec2(-5, -5), b2Vec2(5, 5), 1.0f}, c);
            (void)b2TestOverlap(f->GetShape(), c, &floor, 0, body->GetTransform(), ground->GetTransform());
            float d;
            b2Vec2 n;
            Physics_ShapeDistance(f->GetShape(), c, body->GetTransform(), b2Vec2(0.5f, 0.5f), &d, &n);
        }
}

void Particles(const std::vector<b2Vec2>& points, bool rigid)
{
    b2World world(b2Vec2(0, 10));
    b2BodyDef gd;
    b2Body* ground = world.CreateBody(&gd);
    b2PolygonShape floor;
    floor.SetAsBox(20, 1, b2Vec2(0, 5), 0);
    ground->CreateFixture(&floor, 0);
    CPhysicsParticleSystem ps;
    ps.radius = 0.25f;
    // A group may fill a shape's box with up to millions of particles, and each step's work grows
    // with their number: a long thin polygon of a few points made over a million and five steps of
    // them took seconds. The cap keeps each run short and still reaches the full-system path.
    ps.maxCount = 20000;
    ParticleGroupDef def;
    def.groupFlags = rigid ? kParticleGroupRigid : 0;
    def.shape.kind = ParticleShape::kPolygon;
    def.shape.points.assign(points.begin(), points.begin() + std::min<size_t>(points.size(), 32));
    ps.CreateGroup(def);
    for (int step = 0; step < 5; ++step) ps.Step(1.0f / 60, &world);
    ps.DestroyInPolygon(def.shape.points);
    ps.Step(1.0f / 60, &world);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "physics_points", MakeSeeds);
    VM_SetErrorHandler(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    VM_SetErrorHandler(Quiet);
    std::vector<b2Vec2> points;
    for (size_t at = 2; at + 8 <= size && points.size() < 40; at += 8) {
        float xy[2];
        std::memcpy(xy, data + at, 8);
        points.emplace_back(xy[0], xy[1]);
    }
    CPhysicsFixture def;
    const b2Vec2 a = points.size() > 0 ? points[0] : b2Vec2(0, 0), b = points.size() > 1 ? points[1] : b2Vec2(1, 1);
    switch (data[0] % 6) {
    case 0:
    case 1:
    case 2:
        if (data[0] % 6 == 0) def.SetPolygonShape();
        else def.SetChainShape(data[0] % 6 == 2);
        for (const b2Vec2& p : points) def.AddPoint(p.x, p.y);
        break;
    case 3: def.SetEdgeShape(a.x, a.y, b.x, b.y); break;
    case 4: def.SetBoxShape(a.x, a.y); break;
    default: def.SetCircleShape(a.x); break;
    }
    if (def.FinaliseShape(nullptr)) Exercise(def, data[1] & 1, data[1] & 2);
    Particles(points, data[1] & 2);
    VM_SetErrorHandler(nullptr);
    return 0;
}

}  // namespace fuzz_physics_points
