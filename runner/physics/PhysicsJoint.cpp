// Joint records, the nine creators and the value codes.
#include "runner/physics/PhysicsJoint.h"

#include <cfloat>
#include <cmath>
#include <map>

#include "runner/physics/PhysicsInternal.h"

namespace {

// Ordered by id, which lets PhysicsJoint_Delete resume its walk with upper_bound after an erase.
std::map<int32_t, CPhysicsJoint*>& JointTable()
{
    static std::map<int32_t, CPhysicsJoint*> table;
    return table;
}
// Only counts up, so the id of a deleted joint does not come to name a newer one. Starting at 1
// leaves -1 free as the creators' failure result.
int32_t s_nextJointId = 1;

// `scale` is metres per pixel: at 0.1 the pixel (50, 20) becomes (5, 2) metres.
b2Vec2 Pixels(float x, float y, float scale) { return b2Vec2(x * scale, y * scale); }

// Both bodies wake before a joint is made between them; the library refuses a joint of a body with
// itself. A body of another room's world (an instance found while its room is not current) cannot
// be joined: the solver would walk bodies of two worlds as one island.
bool PrepareBodies(b2JointDef& def, CPhysicsObject* a, CPhysicsObject* b, const b2World* world)
{
    // The null tests come first because the world comparison reads through both bodies. This
    // refusal raises no error; joining a body to itself goes through Physics_Check.
    if (!a || !b || !a->body || !b->body || a->body->GetWorld() != world || b->body->GetWorld() != world) return false;
    if (!Physics_Check(a->body != b->body, "def->bodyA != def->bodyB")) return false;
    // The library does not wake bodies for a new joint, so a sleeping pair would not react to it
    // until something else woke them.
    a->body->SetAwake(true);
    b->body->SetAwake(true);
    // The rope and gear creators rely on these two assignments, since they call no Initialize that
    // would fill the bodies in.
    def.bodyA = a->body;
    def.bodyB = b->body;
    return true;
}

int32_t IdOf(const CPhysicsJoint* record) { return record ? record->id : -1; }

}  // namespace

CPhysicsJoint* PhysicsJoint_Find(int32_t id)
{
    auto it = JointTable().find(id);
    return it == JointTable().end() ? nullptr : it->second;
}

CPhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint)
{
    // The link must hold both ways: a joint whose user data is empty, or whose record names
    // another joint, yields null.
    if (!joint) return nullptr;
    auto* record = reinterpret_cast<CPhysicsJoint*>(const_cast<b2Joint*>(joint)->GetUserData().pointer);
    return record && record->joint == joint ? record : nullptr;
}

bool PhysicsJoint_Delete(CPhysicsWorld* world, int32_t id)
{
    auto it = JointTable().find(id);
    if (it == JointTable().end()) return false;
    CPhysicsJoint* record = it->second;
    // Out of the table first, so the id can no longer be found while the gears that depend on this
    // joint are being removed.
    JointTable().erase(it);
    // A gear joint holds the two joints it couples: it goes before either of them.
    if (record->kind == kJointRevolute || record->kind == kJointPrismatic)
        for (auto g = JointTable().begin(); g != JointTable().end();) {
            // The iterator moves on before anything is deleted, because erasing the gear's entry
            // would invalidate an iterator still standing on it.
            CPhysicsJoint* gear = g->second;
            ++g;
            if (gear->kind != kJointGear) continue;
            auto* j = static_cast<b2GearJoint*>(gear->joint);
            if (j->GetJoint1() == record->joint || j->GetJoint2() == record->joint) {
                const int32_t gearId = gear->id;
                PhysicsJoint_Delete(world, gearId);
                // The place is looked up afresh after the nested delete: with gears 5 and 9 on
                // this joint, removing 5 resumes at 9. The nesting stops there, as a gear is
                // neither revolute nor prismatic.
                g = JointTable().upper_bound(gearId);
            }
        }
    // Always in the world that made it (a world's joints go before the world does).
    CPhysicsWorld* owner = record->world ? record->world : world;
    // The library joint goes before its record, because its user data points at the record.
    if (owner && owner->world && record->joint) owner->world->DestroyJoint(record->joint);
    delete record;
    return true;
}

// The world passed here serves only a record that has none; one made by CreateJoint is destroyed
// in its own world.
bool CPhysicsWorld::DeleteJoint(int32_t id) { return PhysicsJoint_Delete(this, id); }

// Every creator ends here. `kind` must match the type of `def`, because the record's methods cast
// the library joint by kind alone. The world must not be in the middle of a step, when the library
// creates no joints. The record and the library joint are linked both ways before the id is handed
// out.
CPhysicsJoint* CPhysicsWorld::CreateJoint(const b2JointDef* def, int32_t kind)
{
    auto* record = new CPhysicsJoint();
    record->world = this;
    record->kind = kind;
    record->joint = world->CreateJoint(def);
    record->joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(record);
    record->id = s_nextJointId++;
    JointTable()[record->id] = record;
    return record;
}

// ---- creators ----

int32_t CPhysicsWorld::CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2, float y2,
                                           bool collide)
{
    b2DistanceJointDef def;
    if (!PrepareBodies(def, a, b, world)) return -1;
    // Takes the current distance between the anchors as the length: pixels (0,0) and (30,40) at
    // scale 0.1 give 5 metres.
    def.Initialize(a->body, b->body, Pixels(x1, y1, scale), Pixels(x2, y2, scale));
    // Rigid until a frequency makes it a spring.
    def.minLength = def.maxLength = def.length;
    def.collideConnected = collide;
    return IdOf(CreateJoint(&def, kJointDistance));
}

int32_t CPhysicsWorld::CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2, float y2,
                                       float maxLength, bool collide)
{
    // A rope is the library's distance joint under a kind of its own, so ApplySpring leaves its
    // limits alone and value code 22 can address it.
    b2DistanceJointDef def;
    if (!PrepareBodies(def, a, b, world)) return -1;
    // The anchors are converted by hand because Initialize would also take the length from their
    // present distance, while a rope gets its length from the caller.
    def.localAnchorA = a->body->GetLocalPoint(Pixels(x1, y1, scale));
    def.localAnchorB = b->body->GetLocalPoint(Pixels(x2, y2, scale));
    // Slack up to the length, never longer.
    def.length = def.maxLength = maxLength * scale;
    // A minimum of 0 lets the two anchors come together freely.
    def.minLength = 0;
    def.collideConnected = collide;
    return IdOf(CreateJoint(&def, kJointRope));
}

int32_t CPhysicsWorld::CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lower,
                                           float upper, bool limit, float maxTorque, float speed, bool motor,
                                           bool collide)
{
    b2RevoluteJointDef def;
    if (!PrepareBodies(def, a, b, world)) return -1;
    // Also stores the bodies' present relative angle as the reference, so the joint angle starts
    // at 0 and the limits count from the pose at creation.
    def.Initialize(a->body, b->body, Pixels(x, y, scale));
    // Limits arrive in degrees and the library wants radians: 90 becomes about 1.571.
    def.lowerAngle = lower * kPhysicsDegToRad;
    def.upperAngle = upper * kPhysicsDegToRad;
    def.enableLimit = limit;
    def.maxMotorTorque = maxTorque;
    def.motorSpeed = speed;
    def.enableMotor = motor;
    def.collideConnected = collide;
    return IdOf(CreateJoint(&def, kJointRevolute));
}

int32_t CPhysicsWorld::CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX,
                                            float axisY, float lower, float upper, bool limit, float maxForce,
                                            float speed, bool motor, bool collide)
{
    b2PrismaticJointDef def;
    if (!PrepareBodies(def, a, b, world)) return -1;
    // The axis is not scaled because only its direction counts. The bodies share one anchor point
    // at creation, so the translation starts at 0 and the limits are measured from there.
    def.Initialize(a->body, b->body, Pixels(x, y, scale), b2Vec2(axisX, axisY));
    // Scaled before the check below, which applies even with the limit switched off, since the
    // library tests the pair either way.
    def.lowerTranslation = lower * scale;
    def.upperTranslation = upper * scale;
    // The library aborts on reversed (or NaN) limits: refuse them instead.
    if (!Physics_Check(def.lowerTranslation <= def.upperTranslation, "m_lowerTranslation <= m_upperTranslation"))
        return -1;
    def.enableLimit = limit;
    def.maxMotorForce = maxForce;
    def.motorSpeed = speed;
    def.enableMotor = motor;
    def.collideConnected = collide;
    return IdOf(CreateJoint(&def, kJointPrismatic));
}

int32_t CPhysicsWorld::CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float gx1, float gy1, float gx2,
                                         float gy2, float lx1, float ly1, float lx2, float ly2, float ratio,
                                         bool collide)
{
    b2PulleyJointDef def;
    // The comparison refuses zero, negative and NaN ratios, and it runs only once the bodies have
    // passed. The joint keeps length A + ratio * length B constant: with a ratio of 2, side A
    // grows by 2 when side B shrinks by 1.
    if (!PrepareBodies(def, a, b, world) || !Physics_Check(ratio > b2_epsilon, "ratio > b2_epsilon")) return -1;
    // The body anchors are the bodies' world points of the local anchors, taken as metres.
    def.Initialize(a->body, b->body, Pixels(gx1, gy1, scale), Pixels(gx2, gy2, scale),
                   a->body->GetWorldPoint(b2Vec2(lx1, ly1)), b->body->GetWorldPoint(b2Vec2(lx2, ly2)), ratio);
    def.collideConnected = collide;
    return IdOf(CreateJoint(&def, kJointPulley));
}

int32_t CPhysicsWorld::CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX,
                                        float axisY, bool motor, float maxTorque, float speed, float frequency,
                                        float dampingRatio, bool collide)
{
    b2WheelJointDef def;
    if (!PrepareBodies(def, a, b, world)) return -1;
    def.Initialize(a->body, b->body, Pixels(x, y, scale), b2Vec2(axisX, axisY));
    def.enableMotor = motor;
    def.maxMotorTorque = maxTorque;
    def.motorSpeed = speed;
    // Turns the frequency in hertz into a stiffness using the masses the bodies have now; a later
    // change of mass does not update it until ApplySpring runs again.
    b2LinearStiffness(def.stiffness, def.damping, frequency, dampingRatio, a->body, b->body);
    def.collideConnected = collide;
    CPhysicsJoint* record = CreateJoint(&def, kJointWheel);
    // The library joint keeps only stiffness and damping, so the record remembers the values they
    // came from, for GetValue to return and ApplySpring to convert again.
    record->frequency = frequency;
    record->dampingRatio = dampingRatio;
    return record->id;
}

int32_t CPhysicsWorld::CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, CPhysicsJoint* first,
                                       CPhysicsJoint* second, float ratio)
{
    auto gearable = [](const CPhysicsJoint* j) { return j && (j->kind == kJointRevolute || j->kind == kJointPrismatic); };
    // Must come before the checks below, which read through both records and their joints.
    if (!gearable(first) || !gearable(second)) return -1;
    // Joint ids outlive rooms: a joint of another world cannot be coupled here.
    if (first->world != this || second->world != this) return -1;
    // The gear couples the second bodies of its two joints: they must differ.
    if (!Physics_Check(first->joint->GetBodyB() != second->joint->GetBodyB(), "m_bodyA != m_bodyB")) return -1;
    // Those two bodies are the ones the gear turns: the library stops the process when either is
    // not dynamic (a joint whose second body is static, kinematic, or was made so since).
    if (!Physics_Check(first->joint->GetBodyB()->GetType() == b2_dynamicBody, "m_bodyA->m_type == b2_dynamicBody") ||
        !Physics_Check(second->joint->GetBodyB()->GetType() == b2_dynamicBody, "m_bodyB->m_type == b2_dynamicBody"))
        return -1;
    b2GearJointDef def;
    // The library takes the gear's bodies from the second bodies of the two joints. `a` and `b`
    // still have to be valid and distinct here, and they are woken.
    if (!PrepareBodies(def, a, b, world)) return -1;
    // The gear holds plain pointers to both joints, which is why PhysicsJoint_Delete removes a
    // gear before either joint it couples.
    def.joint1 = first->joint;
    def.joint2 = second->joint;
    // The gear keeps coordinate 1 + ratio * coordinate 2 constant: with a ratio of 2 and two
    // revolute joints, turning the second by 10 degrees turns the first back by 20.
    def.ratio = ratio;
    def.collideConnected = false;
    return IdOf(CreateJoint(&def, kJointGear));
}

int32_t CPhysicsWorld::CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float angle,
                                       float frequency, float dampingRatio, bool collide)
{
    b2WeldJointDef def;
    if (!PrepareBodies(def, a, b, world)) return -1;
    def.Initialize(a->body, b->body, Pixels(x, y, scale));
    // Has to follow Initialize, which sets the reference to the bodies' present relative angle.
    // The sign is turned over as well as the unit: 90 becomes about -1.571.
    def.referenceAngle = -angle * kPhysicsDegToRad;
    // The angular form works from the bodies' rotational inertias, not their masses, because a
    // weld's spring acts on rotation.
    b2AngularStiffness(def.stiffness, def.damping, frequency, dampingRatio, a->body, b->body);
    def.collideConnected = collide;
    CPhysicsJoint* record = CreateJoint(&def, kJointWeld);
    record->frequency = frequency;
    record->dampingRatio = dampingRatio;
    return record->id;
}

int32_t CPhysicsWorld::CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float maxForce,
                                           float maxTorque, bool collide)
{
    b2FrictionJointDef def;
    if (!PrepareBodies(def, a, b, world)) return -1;
    // A NaN fails these comparisons too. The bodies have already been woken by this point, so a
    // refused joint still leaves them awake.
    if (!Physics_Check(maxForce >= 0 && maxTorque >= 0, "force >= 0.0f && torque >= 0.0f")) return -1;
    def.Initialize(a->body, b->body, Pixels(x, y, scale));
    def.maxForce = maxForce;
    def.maxTorque = maxTorque;
    def.collideConnected = collide;
    return IdOf(CreateJoint(&def, kJointFriction));
}

// ---- the record ----

void CPhysicsJoint::EnableMotor(bool enable)
{
    // The other kinds have no motor, and the last branch below casts to a wheel joint without
    // asking, so they must leave here.
    if (kind != kJointRevolute && kind != kJointPrismatic && kind != kJointWheel) return;
    // Both bodies wake even if the motor already has the requested state.
    joint->GetBodyA()->SetAwake(true);
    joint->GetBodyB()->SetAwake(true);
    if (kind == kJointRevolute) static_cast<b2RevoluteJoint*>(joint)->EnableMotor(enable);
    else if (kind == kJointPrismatic) static_cast<b2PrismaticJoint*>(joint)->EnableMotor(enable);
    else static_cast<b2WheelJoint*>(joint)->EnableMotor(enable);
}

// The library's stiffness and damping from the record's frequency and damping ratio. A distance
// joint without a frequency is rigid at its length; with one it is a spring without limits.
void CPhysicsJoint::ApplySpring()
{
    float stiffness = 0, damping = 0;
    b2Body* a = joint->GetBodyA();
    b2Body* b = joint->GetBodyB();
    switch (kind) {
    case kJointDistance: {
        auto* d = static_cast<b2DistanceJoint*>(joint);
        b2LinearStiffness(stiffness, damping, frequency, dampingRatio, a, b);
        d->SetStiffness(stiffness);
        d->SetDamping(damping);
        // The library holds the minimum at or below the current maximum, so the maximum is opened
        // first. When a rigid joint goes from length 2 to 5, the old maximum of 2 would otherwise
        // cut the new minimum to 2. The last call then closes the maximum onto the length again.
        d->SetMaxLength(FLT_MAX);
        d->SetMinLength(frequency > 0 ? 0.0f : d->GetLength());
        d->SetMaxLength(frequency > 0 ? FLT_MAX : d->GetLength());
        break;
    }
    case kJointWheel:
        b2LinearStiffness(stiffness, damping, frequency, dampingRatio, a, b);
        static_cast<b2WheelJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WheelJoint*>(joint)->SetDamping(damping);
        break;
    case kJointWeld:
        // Same angular conversion as at creation, from the inertias the bodies have now.
        b2AngularStiffness(stiffness, damping, frequency, dampingRatio, a, b);
        static_cast<b2WeldJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WeldJoint*>(joint)->SetDamping(damping);
        break;
    default:
        break;
    }
}

float CPhysicsJoint::GetValue(int32_t code) const
{
    const float scale = world->scale;
    // Reaction forces are impulses over one step of the world's update speed.
    const float inverseStep = float(world->updateSpeed);
    // The kind decides which cast is valid, so at most one of these pointers is set. A code that
    // does not apply to the joint's kind falls through to 0.
    auto* rev = kind == kJointRevolute ? static_cast<b2RevoluteJoint*>(joint) : nullptr;
    auto* pri = kind == kJointPrismatic ? static_cast<b2PrismaticJoint*>(joint) : nullptr;
    auto* whe = kind == kJointWheel ? static_cast<b2WheelJoint*>(joint) : nullptr;
    auto* dis = kind == kJointDistance || kind == kJointRope ? static_cast<b2DistanceJoint*>(joint) : nullptr;
    auto* pul = kind == kJointPulley ? static_cast<b2PulleyJoint*>(joint) : nullptr;
    auto* fri = kind == kJointFriction ? static_cast<b2FrictionJoint*>(joint) : nullptr;
    switch (code) {
    // Anchors come back in world metres and are divided into pixels: 5 metres at scale 0.1 is 50.
    case 0: return joint->GetAnchorA().x / scale;
    case 1: return joint->GetAnchorA().y / scale;
    case 2: return joint->GetAnchorB().x / scale;
    case 3: return joint->GetAnchorB().y / scale;
    case 4: return joint->GetReactionForce(inverseStep).x;
    // With an update speed of 60, an impulse of 2 in one step reads as a force of 120.
    case 5: return joint->GetReactionForce(inverseStep).y;
    case 6: return joint->GetReactionTorque(inverseStep);
    case 7: return rev ? rev->GetMotorSpeed() : pri ? pri->GetMotorSpeed() : whe ? whe->GetMotorSpeed() : 0;
    case 8:
        if (rev) return rev->GetJointAngle();
        return kind == kJointWeld ? static_cast<b2WeldJoint*>(joint)->GetReferenceAngle() : 0;
    case 9: return rev ? rev->GetMotorTorque(inverseStep) : whe ? whe->GetMotorTorque(inverseStep) : 0;
    case 10: return rev ? rev->GetMaxMotorTorque() : whe ? whe->GetMaxMotorTorque() : 0;
    case 11: return pri ? pri->GetJointTranslation() / scale : whe ? whe->GetJointTranslation() / scale : 0;
    case 12: return pri ? pri->GetJointSpeed() : whe ? whe->GetJointAngularSpeed() : 0;
    case 13: return pri ? pri->GetMotorForce(inverseStep) : 0;
    case 14: return pri ? pri->GetMaxMotorForce() : 0;
    case 15:
        // `dis` is set for ropes too, so the kind is tested again here. For a pulley, codes 15 and
        // 16 are the lengths of its two sides as fixed at creation, not the current ones.
        if (kind == kJointDistance) return dis->GetLength() / scale;
        return pul ? pul->GetLengthA() / scale : 0;
    case 16: return pul ? pul->GetLengthB() / scale : 0;
    // Read from the record, which holds the values as they were set.
    case 17: return kind == kJointDistance || whe || kind == kJointWeld ? dampingRatio : 0;
    case 18: return kind == kJointDistance || whe || kind == kJointWeld ? frequency : 0;
    case 19: return rev ? rev->GetLowerLimit() * kPhysicsRadToDeg : 0;
    case 20: return rev ? rev->GetUpperLimit() * kPhysicsRadToDeg : 0;
    case 21: return rev && rev->IsLimitEnabled() ? 1.0f : 0.0f;
    case 22: return kind == kJointRope ? dis->GetMaxLength() / scale : 0;
    case 23: return fri ? fri->GetMaxTorque() : 0;
    case 24: return fri ? fri->GetMaxForce() : 0;
    default: return 0;
    }
}

// Codes without a case here, such as the anchors and reaction forces, are read-only and ignored
// without an error, as is a code that does not fit the joint's kind.
void CPhysicsJoint::SetValue(int32_t code, float value)
{
    auto* rev = kind == kJointRevolute ? static_cast<b2RevoluteJoint*>(joint) : nullptr;
    auto* pri = kind == kJointPrismatic ? static_cast<b2PrismaticJoint*>(joint) : nullptr;
    auto* whe = kind == kJointWheel ? static_cast<b2WheelJoint*>(joint) : nullptr;
    auto* fri = kind == kJointFriction ? static_cast<b2FrictionJoint*>(joint) : nullptr;
    switch (code) {
    case 7:
        // Leaves before the waking below, so a joint without a motor does not disturb sleeping
        // bodies.
        if (!rev && !pri && !whe) return;
        joint->GetBodyA()->SetAwake(true);
        joint->GetBodyB()->SetAwake(true);
        if (rev) rev->SetMotorSpeed(value);
        else if (pri) pri->SetMotorSpeed(value);
        else whe->SetMotorSpeed(value);
        return;
    case 10:
        if (rev) rev->SetMaxMotorTorque(value);
        else if (whe) whe->SetMaxMotorTorque(value);
        return;
    case 14:
        if (pri) pri->SetMaxMotorForce(value);
        return;
    case 15:
        if (kind != kJointDistance) return;
        static_cast<b2DistanceJoint*>(joint)->SetLength(value);
        // A rigid joint still has its limits at the old length; ApplySpring moves both to the new
        // one.
        ApplySpring();
        return;
    case 17:
    case 18:
        if (kind != kJointDistance && !whe && kind != kJointWeld) return;
        (code == 17 ? dampingRatio : frequency) = value;
        ApplySpring();
        return;
    case 19:
    case 20: {
        if (!rev) return;
        // Only one limit is given, so the other is read back and the pair is checked together.
        // With limits 0 to 45 degrees, a new lower limit of 60 is refused and both stay as they
        // were; moving to 60 to 90 needs the upper limit set first.
        const float lower = code == 19 ? value * kPhysicsDegToRad : rev->GetLowerLimit();
        const float upper = code == 20 ? value * kPhysicsDegToRad : rev->GetUpperLimit();
        if (Physics_Check(lower <= upper, "lower <= upper")) rev->SetLimits(lower, upper);
        return;
    }
    case 21:
        // Flags travel as floats; GetValue returns this one as 1 or 0.
        if (rev) rev->EnableLimit(value > 0.5f);
        return;
    case 22:
        // Restricted to ropes because ApplySpring manages the maximum of an ordinary distance
        // joint.
        if (kind == kJointRope) static_cast<b2DistanceJoint*>(joint)->SetMaxLength(value);
        return;
    case 23:
        // The kind is tested first, so other joints raise no error. Infinity is refused along with
        // NaN and negative values.
        if (fri && Physics_Check(std::isfinite(value) && value >= 0, "torque >= 0.0f")) fri->SetMaxTorque(value);
        return;
    case 24:
        if (fri && Physics_Check(std::isfinite(value) && value >= 0, "force >= 0.0f")) fri->SetMaxForce(value);
        return;
    default:
        return;
    }
}
