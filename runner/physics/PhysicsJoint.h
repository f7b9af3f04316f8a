// Joints between the bodies of two instances, each with a record under a script id in one
// process-wide table (ids from 1, never reused). Scripts switch motors, read and set quantities by
// value code, and delete joints through the records.
//
// Kinds (the value codes' numbering): 1 revolute, 2 prismatic, 3 distance, 4 pulley, 6 gear,
// 7 wheel, 8 weld, 9 friction, 10 rope. A rope is a library distance joint that only keeps its two
// anchors from parting beyond its length; a distance joint holds its length rigidly until a
// frequency makes it a spring. The record keeps the frequency and damping ratio of distance, wheel
// and weld joints (codes 17 and 18); the library holds their stiffness.
//
// Main thread only.
#pragma once
#include <cstdint>

class CPhysicsWorld;
class b2Joint;

enum EPhysicsJointKind : int32_t {
    kJointRevolute = 1,
    kJointPrismatic = 2,
    kJointDistance = 3,
    kJointPulley = 4,
    kJointGear = 6,
    kJointWheel = 7,
    kJointWeld = 8,
    kJointFriction = 9,
    kJointRope = 10,
};

class CPhysicsJoint {
public:
    CPhysicsWorld* world = nullptr;
    b2Joint* joint = nullptr;
    int32_t id = 0;
    int32_t kind = 0;
    float frequency = 0, dampingRatio = 0;

    // Revolute, prismatic and wheel joints: wakes both bodies and switches the motor.
    void EnableMotor(bool enable);
    // The quantity of a value code; 0 for a code that does not apply to the kind.
    float GetValue(int32_t code) const;
    void SetValue(int32_t code, float value);

private:
    void ApplySpring();
};

CPhysicsJoint* PhysicsJoint_Find(int32_t id);
CPhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint);
// Removes the record and destroys its library joint in the world that made it (and first any gear
// joint that depends on it); false when the id names nothing.
bool PhysicsJoint_Delete(CPhysicsWorld* world, int32_t id);
