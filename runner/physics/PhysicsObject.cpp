// Instance bodies: binding fixture definitions, the routines scripts reach a body through, ray casts
// and overlap tests, and taking a body down.
#include "runner/physics/PhysicsObject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/physics/PhysicsGeometry.h"
#include "runner/physics/PhysicsInternal.h"
#include "runner/physics/PhysicsJoint.h"
#include "runner/value/Error.h"

namespace {

const char* BodyObjectName(const CInstance* instance)
{
    return instance && instance->object && instance->object->name ? instance->object->name : "<undefined>";
}

b2Vec2 Turn(float x, float y, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return b2Vec2(x * c - y * s, x * s + y * c);
}

// Makes the library fixtures of a definition on the body under one record. Null, with nothing
// made, when the library would refuse the shape or the body's mass with it.
CPhysicsBodyFixture* MakeBodyFixture(const CPhysicsFixture& def, CPhysicsObject* owner)
{
    PhysicsShapeSet shapes;
    const char* failure = "";
    if (!Physics_BuildShapes(def, &shapes, &failure)) {
        Physics_Check(false, failure);
        return nullptr;
    }
    const float density = std::isfinite(def.density) ? std::max(def.density, 0.0f) : 0.0f;
    PhysicsMassChange change;
    change.added = shapes.shapes;
    change.addedCount = shapes.count;
    change.addedDensity = density;
    if (!Physics_Check(Physics_MassIsSound(owner->body, change), "m_I > 0.0f")) return nullptr;
    auto* record = new CPhysicsBodyFixture();
    record->owner = owner;
    record->category = def.categoryBits;
    record->mask = def.maskBits;
    record->group = def.groupIndex;
    b2FixtureDef fd;
    fd.friction = def.friction;
    fd.restitution = def.restitution;
    // A negative density would give the body a negative mass, which the library cannot take.
    fd.density = density;
    fd.isSensor = def.sensor;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(record);
    for (int32_t k = 0; k < shapes.count; ++k) {
        fd.shape = shapes.shapes[k];
        record->pieces[record->pieceCount++] = owner->body->CreateFixture(&fd);
    }
    return record;
}

// Moves a definition's shape by an offset for the life of a bind and back afterwards, also when a
// library check reported in debug mode unwinds the bind (the report raises a script error).
class ShapeOffsetScope {
public:
    ShapeOffsetScope(CPhysicsFixture* def, b2Vec2 d) : m_def(def), m_d(d) { Physics_OffsetShape(m_def, m_d.x, m_d.y); }
    ~ShapeOffsetScope() { Physics_OffsetShape(m_def, -m_d.x, -m_d.y); }
    ShapeOffsetScope(const ShapeOffsetScope&) = delete;
    ShapeOffsetScope& operator=(const ShapeOffsetScope&) = delete;

private:
    CPhysicsFixture* m_def;
    b2Vec2 m_d;
};

void DestroyBodyFixture(CPhysicsObject* owner, CPhysicsBodyFixture* record)
{
    if (owner->world) owner->world->ForgetFixture(record);
    for (int32_t k = 0; k < record->pieceCount; ++k) owner->body->DestroyFixture(record->pieces[k]);
    delete record;
}

}  // namespace

// The library recomputes a dynamic body's mass whenever a dense fixture comes or any goes: it sums
// the fixtures' mass data (newest first), moves the inertia to the centre of mass and stops the
// process when the result is not positive, which happens when a small shape lies far from the
// body's origin and rounding eats its inertia. The same sums in the same order decide it first.
bool Physics_MassIsSound(const b2Body* body, const PhysicsMassChange& change)
{
    if (!body || body->GetType() != b2_dynamicBody) return true;
    float mass = 0, inertia = 0;
    b2Vec2 centre(0, 0);
    bool sound = true;
    auto add = [&](const b2Shape* shape, float density) {
        if (density == 0.0f) return;
        // The library's polygon mass stops the process on a polygon without area (a box with a
        // side of 0, made while it had no density).
        if (shape->GetType() == b2Shape::e_polygon) {
            const auto* p = static_cast<const b2PolygonShape*>(shape);
            if (!(Physics_PolygonArea(p->m_vertices, p->m_count) > kPhysicsMinPolygonArea)) {
                sound = false;
                return;
            }
        }
        b2MassData md;
        shape->ComputeMass(&md, density);
        mass += md.mass;
        centre += md.mass * md.center;
        inertia += md.I;
    };
    for (int32_t k = change.addedCount; k-- > 0;) add(change.added[k], change.addedDensity);
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (change.removed && Physics_FixtureRecord(f) == change.removed) continue;
        const bool changed = change.changed && Physics_FixtureRecord(f) == change.changed;
        add(f->GetShape(), changed ? change.changedDensity : f->GetDensity());
    }
    if (!sound) return false;
    if (mass > 0.0f) {
        const float inverse = 1.0f / mass;
        centre *= inverse;
    }
    if (!(inertia > 0.0f) || (body->IsFixedRotation() && !change.freeRotation)) return true;
    inertia -= mass * b2Dot(centre, centre);
    return inertia > 0.0f;
}

// ---- binding ----

int32_t CPhysicsWorld::BindFixture(CPhysicsFixture* def, CInstance* instance, float offsetX, float offsetY,
                                   bool bodyOffset)
{
    if (!def->FinaliseShape(instance)) return -1;
    if (def->shape == kPhysicsShapeNone) {
        VM_Error("No fixture shape data present for %s\n", BodyObjectName(instance));
        return -1;
    }
    bool widened = false, full = false;
    const int32_t slot = CalculateCollisionCategory(instance->object_index, &widened, &full);
    // A full table ends the bind (the report returns only while errors are muted; then the fixture
    // is made colliding with nothing).
    if (full && !VM_IsErrorMuted()) return -1;
    def->categoryBits = slot >= 0 ? categories[slot].category : 0;
    def->maskBits = slot >= 0 ? categories[slot].mask : 0;
    const b2BodyType type = def->density > 0 ? b2_dynamicBody : def->kinematic ? b2_kinematicBody : b2_staticBody;
    CPhysicsObject* object = instance->physics;
    const float angle = -instance->image_angle * kPhysicsDegToRad;
    CPhysicsBodyFixture* record = nullptr;
    if (object && object->body) {
        if (!object->body->GetFixtureList()) object->body->SetType(type);
        const b2Vec2 d = (offsetX != 0 || offsetY != 0) ? Turn(offsetX * scale, offsetY * scale, angle) : b2Vec2(0, 0);
        {
            ShapeOffsetScope offset(def, d);
            record = MakeBodyFixture(*def, object);
        }
        if (!record) return -1;
    } else {
        b2BodyDef bd;
        bd.type = type;
        bd.angle = angle;
        const b2Vec2 r = bodyOffset ? Turn(offsetX, offsetY, angle) : b2Vec2(0, 0);
        bd.position.Set((instance->x - r.x) * scale, (instance->y - r.y) * scale);
        // A body at a position or angle that is not a finite number is refused (the solver cannot
        // place it) rather than made.
        if (!Physics_Check(bd.position.IsValid() && std::isfinite(bd.angle), "bd->position.IsValid()")) return -1;
        // The library stops the process on a negative or NaN damping in a body definition but
        // takes any value through its setters: such a damping is reported (in debug mode) and
        // given to the body once it exists, as the setters would.
        auto sound = [](float d) { return std::isfinite(d) && d >= 0; };
        Physics_Check(sound(def->linearDamping), "b2IsValid(bd->linearDamping) && bd->linearDamping >= 0.0f");
        Physics_Check(sound(def->angularDamping), "b2IsValid(bd->angularDamping) && bd->angularDamping >= 0.0f");
        bd.linearDamping = sound(def->linearDamping) ? def->linearDamping : 0.0f;
        bd.angularDamping = sound(def->angularDamping) ? def->angularDamping : 0.0f;
        bd.allowSleep = true;
        bd.awake = def->awake;
        // Owned here until the fixture is made: a refusal, returned or raised, takes the new body
        // out of the world again (the record's destructor does), so no body is left stepping for
        // an instance that never got its physics object.
        std::unique_ptr<CPhysicsObject> made(new CPhysicsObject());
        object = made.get();
        object->instance = instance;
        object->world = this;
        object->collisionCategory = slot;
        bd.userData.pointer = reinterpret_cast<uintptr_t>(object);
        object->body = world->CreateBody(&bd);
        if (bd.linearDamping != def->linearDamping) object->body->SetLinearDamping(def->linearDamping);
        if (bd.angularDamping != def->angularDamping) object->body->SetAngularDamping(def->angularDamping);
        if (bodyOffset) {
            object->offsetX = offsetX;
            object->offsetY = offsetY;
        }
        object->previousX = object->body->GetPosition().x;
        object->previousY = object->body->GetPosition().y;
        const b2Vec2 d = (!bodyOffset && (offsetX != 0 || offsetY != 0))
                             ? Turn(offsetX * scale, offsetY * scale, angle)
                             : b2Vec2(0, 0);
        {
            ShapeOffsetScope offset(def, d);
            record = MakeBodyFixture(*def, object);
        }
        if (!record) return -1;
        instance->physics = made.release();
    }
    const int32_t id = object->RegisterFixture(record);
    // A widened mask reaches the fixtures made before it: every fixture of a body with a category
    // takes its slot's bits again, and the library filters its contacts anew.
    if (widened)
        for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
            CPhysicsObject* o = Physics_BodyObject(b);
            if (!o || o->collisionCategory < 0) continue;
            const PhysicsCategory& c = categories[o->collisionCategory];
            for (CPhysicsBodyFixture* f : o->fixtures) {
                if (f->category == c.category && f->mask == c.mask) continue;
                f->category = c.category;
                f->mask = c.mask;
                for (int32_t k = 0; k < f->pieceCount; ++k) f->pieces[k]->Refilter();
            }
        }
    return id;
}

// ---- the object ----

CPhysicsObject::~CPhysicsObject()
{
    if (world && body) {
        // Joints first (through their records, gears that depend on them included), then every
        // fixture leaves the contact stack, then the body goes.
        for (b2JointEdge* edge = body->GetJointList(); edge;) {
            CPhysicsJoint* record = PhysicsJoint_FindByJoint(edge->joint);
            if (!record) {
                edge = edge->next;
                continue;
            }
            PhysicsJoint_Delete(world, record->id);
            edge = body->GetJointList();
        }
        for (CPhysicsBodyFixture* f : fixtures) world->ForgetFixture(f);
        world->world->DestroyBody(body);
    }
    for (CPhysicsBodyFixture* f : fixtures) delete f;
    fixtures.clear();
    body = nullptr;
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object)
{
    if (!object) return;
    if (object->instance && object->instance->physics == object) object->instance->physics = nullptr;
    delete object;
}

int32_t CPhysicsObject::RegisterFixture(CPhysicsBodyFixture* fixture)
{
    fixture->id = nextFixtureId++;
    fixture->owner = this;
    fixtures.push_back(fixture);
    return fixture->id;
}

CPhysicsBodyFixture* CPhysicsObject::FindFixture(int32_t id) const
{
    auto it = std::lower_bound(fixtures.begin(), fixtures.end(), id,
                               [](const CPhysicsBodyFixture* f, int32_t v) { return f->id < v; });
    return it != fixtures.end() && (*it)->id == id ? *it : nullptr;
}

bool CPhysicsObject::RemoveFixture(int32_t id)
{
    CPhysicsBodyFixture* f = FindFixture(id);
    if (!f || !body) return false;
    PhysicsMassChange change;
    change.removed = f;
    if (!Physics_Check(Physics_MassIsSound(body, change), "m_I > 0.0f")) return false;
    fixtures.erase(std::find(fixtures.begin(), fixtures.end(), f));
    DestroyBodyFixture(this, f);
    return true;
}

// ---- forces and motion ----

void CPhysicsObject::ApplyForce(float x, float y, float fx, float fy)
{
    if (body->GetType() == b2_dynamicBody) body->ApplyForce(b2Vec2(fx, fy), b2Vec2(x, y), true);
}

void CPhysicsObject::ApplyImpulse(float x, float y, float ix, float iy)
{
    if (body->GetType() == b2_dynamicBody) body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(x, y), true);
}

void CPhysicsObject::ApplyLocalForce(float x, float y, float fx, float fy)
{
    if (body->GetType() != b2_dynamicBody) return;
    const b2Vec2 p = body->GetWorldPoint(b2Vec2(x, y)), f = body->GetWorldVector(b2Vec2(fx, fy));
    ApplyForce(p.x, p.y, f.x, f.y);
}

void CPhysicsObject::ApplyLocalImpulse(float x, float y, float ix, float iy)
{
    if (body->GetType() != b2_dynamicBody) return;
    const b2Vec2 p = body->GetWorldPoint(b2Vec2(x, y)), i = body->GetWorldVector(b2Vec2(ix, iy));
    ApplyImpulse(p.x, p.y, i.x, i.y);
}

void CPhysicsObject::ApplyAngularImpulse(float impulse)
{
    if (body->GetType() == b2_dynamicBody) body->ApplyAngularImpulse(impulse, true);
}

void CPhysicsObject::ApplyTorque(float torque)
{
    if (body->GetType() == b2_dynamicBody) body->ApplyTorque(torque, true);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy)
{
    const bool moving = vx * vx + vy * vy > 0;
    if (moving && body->GetType() == b2_staticBody) body->SetType(b2_kinematicBody);
    if (body->GetType() != b2_staticBody) {
        if (moving) body->SetAwake(true);
        body->SetLinearVelocity(b2Vec2(vx, vy));
    }
    body->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond)
{
    if (body->GetType() != b2_staticBody) {
        if (degreesPerSecond != 0) body->SetAwake(true);
        body->SetAngularVelocity(degreesPerSecond * kPhysicsDegToRad);
    }
    body->SetAwake(true);
}

void CPhysicsObject::SetPosition(float x, float y)
{
    body->SetTransform(b2Vec2(x, y), body->GetAngle());
    body->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees)
{
    body->SetTransform(body->GetPosition(), degrees * kPhysicsDegToRad);
    body->SetAwake(true);
}

void CPhysicsObject::SetMassProperties(float mass, float centreX, float centreY, float inertia)
{
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    // The library keeps the inertia about the centre of mass and requires it to stay positive; it
    // takes a mass that is not above 0 as 1 (a NaN mass stays NaN, so the check refuses it).
    const float m = mass <= 0 ? 1.0f : mass;
    const bool turns = body->GetType() == b2_dynamicBody && inertia > 0 && !body->IsFixedRotation();
    if (turns && !Physics_Check(inertia - m * data.center.LengthSquared() > 0, "m_I > 0.0f")) return;
    body->SetMassData(&data);
}

// ---- fixture properties (getters read the first piece, setters reach every piece) ----

float CPhysicsObject::GetDensity(int32_t id) const
{
    const CPhysicsBodyFixture* f = FindFixture(id);
    return f && f->pieceCount ? f->pieces[0]->GetDensity() : 0;
}

float CPhysicsObject::GetFriction(int32_t id) const
{
    const CPhysicsBodyFixture* f = FindFixture(id);
    return f && f->pieceCount ? f->pieces[0]->GetFriction() : 0;
}

float CPhysicsObject::GetRestitution(int32_t id) const
{
    const CPhysicsBodyFixture* f = FindFixture(id);
    return f && f->pieceCount ? f->pieces[0]->GetRestitution() : 0;
}

void CPhysicsObject::SetDensity(int32_t id, float density)
{
    CPhysicsBodyFixture* f = FindFixture(id);
    if (!f || !Physics_Check(std::isfinite(density) && density >= 0, "b2IsValid(density) && density >= 0.0f"))
        return;
    PhysicsMassChange change;
    change.changed = f;
    change.changedDensity = density;
    if (!Physics_Check(Physics_MassIsSound(body, change), "m_I > 0.0f")) return;
    for (int32_t k = 0; k < f->pieceCount; ++k) f->pieces[k]->SetDensity(density);
    body->ResetMassData();
}

void CPhysicsObject::SetFriction(int32_t id, float friction)
{
    CPhysicsBodyFixture* f = FindFixture(id);
    if (!f) return;
    for (int32_t k = 0; k < f->pieceCount; ++k) f->pieces[k]->SetFriction(friction);
}

void CPhysicsObject::SetRestitution(int32_t id, float restitution)
{
    CPhysicsBodyFixture* f = FindFixture(id);
    if (!f) return;
    for (int32_t k = 0; k < f->pieceCount; ++k) f->pieces[k]->SetRestitution(restitution);
}

// ---- queries ----

bool CPhysicsObject::RayCast(float x1, float y1, float x2, float y2, float maxFraction, float* normalX, float* normalY,
                             double* fraction) const
{
    const float s = world->scale;
    b2RayCastInput in;
    in.p1.Set(x1 * s, y1 * s);
    in.p2.Set(x2 * s, y2 * s);
    in.maxFraction = maxFraction;
    // A ray of no length hits nothing (the library's casts divide by its length); nor does one with
    // a point that is not finite or a NaN fraction, on which the library's polygon cast aborts.
    if (!(b2DistanceSquared(in.p1, in.p2) > 0) || !in.p1.IsValid() || !in.p2.IsValid() || std::isnan(maxFraction))
        return false;
    double best = DBL_MAX;
    bool hit = false;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        for (int32 c = 0; c < f->GetShape()->GetChildCount(); ++c) {
            b2RayCastOutput out;
            if (!f->RayCast(&out, in, c) || !(double(out.fraction) < best)) continue;
            best = out.fraction;
            *normalX = out.normal.x;
            *normalY = out.normal.y;
            hit = true;
        }
    if (hit) *fraction = best;
    return hit;
}

bool CPhysicsWorld::TestOverlap(CInstance* a, CInstance* b, float x, float y, float angle) const
{
    if (!a->physics || !b->physics || !a->physics->body || !b->physics->body) return false;
    const b2Transform xfA(b2Vec2(x, y), b2Rot(angle));
    const b2Transform& xfB = b->physics->body->GetTransform();
    for (const b2Fixture* fa = a->physics->body->GetFixtureList(); fa; fa = fa->GetNext())
        for (const b2Fixture* fb = b->physics->body->GetFixtureList(); fb; fb = fb->GetNext())
            for (int32 ca = 0; ca < fa->GetShape()->GetChildCount(); ++ca)
                for (int32 cb = 0; cb < fb->GetShape()->GetChildCount(); ++cb)
                    if (b2TestOverlap(fa->GetShape(), ca, fb->GetShape(), cb, xfA, xfB)) return true;
    return false;
}
