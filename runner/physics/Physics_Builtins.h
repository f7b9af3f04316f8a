// Inside the physics module: the built-in routines of the "Physics.." group, in table order by
// family (Physics_Table.cpp registers them).
#pragma once
#include "runner/function/FunctionTable.h"
#include "runner/value/RValue.h"

// A physics built-in (not every routine reads every parameter).
#define PHYS_BUILTIN(name)                                                                               \
    void name([[maybe_unused]] RValue& result, [[maybe_unused]] CInstance* self,                         \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int32_t argc, [[maybe_unused]] RValue* args)
// A built-in's numeric result (presets included).
inline void Physics_SetResult(RValue& result, double value)
{
    // Frees whatever the result already holds before overwriting it, so a routine can preset -1
    // and store its real answer later without leaking the first value.
    RValue_Free(&result);
    RValue_SetReal(&result, value);
}

// The particle routines declared in this list are defined with PHYS_BUILTIN, so both macros must
// give the same parameter list. A differing one would declare an overload, and the linker would
// find no body for the name the table uses.
KZ_BUILTIN(F_PhysicsWorldCreate);
KZ_BUILTIN(F_PhysicsWorldGravity);
KZ_BUILTIN(F_PhysicsWorldUpdateSpeed);
KZ_BUILTIN(F_PhysicsWorldUpdateIterations);
KZ_BUILTIN(F_PhysicsWorldDrawDebug);
KZ_BUILTIN(F_PhysicsPauseEnable);
KZ_BUILTIN(F_PhysicsDrawDebug);
KZ_BUILTIN(F_PhysicsDebug);
KZ_BUILTIN(F_PhysicsFixtureCreate);
KZ_BUILTIN(F_PhysicsFixtureSetKinematic);
KZ_BUILTIN(F_PhysicsFixtureSetAwake);
KZ_BUILTIN(F_PhysicsFixtureSetDensity);
KZ_BUILTIN(F_PhysicsFixtureSetRestitution);
KZ_BUILTIN(F_PhysicsFixtureSetFriction);
KZ_BUILTIN(F_PhysicsFixtureSetCollisionGroup);
KZ_BUILTIN(F_PhysicsFixtureSetSensor);
KZ_BUILTIN(F_PhysicsFixtureSetLinearDamping);
KZ_BUILTIN(F_PhysicsFixtureSetAngularDamping);
KZ_BUILTIN(F_PhysicsFixtureSetPolygonShape);
KZ_BUILTIN(F_PhysicsFixtureSetChainShape);
KZ_BUILTIN(F_PhysicsFixtureSetCircleShape);
KZ_BUILTIN(F_PhysicsFixtureSetBoxShape);
KZ_BUILTIN(F_PhysicsFixtureSetEdgeShape);
KZ_BUILTIN(F_PhysicsFixtureAddPoint);
KZ_BUILTIN(F_PhysicsFixtureBind);
KZ_BUILTIN(F_PhysicsFixtureBindExt);
KZ_BUILTIN(F_PhysicsFixtureDelete);
KZ_BUILTIN(F_PhysicsApplyForce);
KZ_BUILTIN(F_PhysicsApplyImpulse);
KZ_BUILTIN(F_PhysicsApplyLocalForce);
KZ_BUILTIN(F_PhysicsApplyLocalImpulse);
KZ_BUILTIN(F_PhysicsApplyAngularImpulse);
KZ_BUILTIN(F_PhysicsApplyTorque);
KZ_BUILTIN(F_PhysicsMassProperties);
KZ_BUILTIN(F_PhysicsTestOverlap);
KZ_BUILTIN(F_PhysicsGetDensity);
KZ_BUILTIN(F_PhysicsGetFriction);
KZ_BUILTIN(F_PhysicsGetRestitution);
KZ_BUILTIN(F_PhysicsSetDensity);
KZ_BUILTIN(F_PhysicsSetFriction);
KZ_BUILTIN(F_PhysicsSetRestitution);
KZ_BUILTIN(F_PhysicsRemoveFixture);
KZ_BUILTIN(F_PhysicsJointDistanceCreate);
KZ_BUILTIN(F_PhysicsJointRopeCreate);
KZ_BUILTIN(F_PhysicsJointRevoluteCreate);
KZ_BUILTIN(F_PhysicsJointPrismaticCreate);
KZ_BUILTIN(F_PhysicsJointPulleyCreate);
KZ_BUILTIN(F_PhysicsJointWheelCreate);
KZ_BUILTIN(F_PhysicsJointWeldCreate);
KZ_BUILTIN(F_PhysicsJointFrictionCreate);
KZ_BUILTIN(F_PhysicsJointGearCreate);
KZ_BUILTIN(F_PhysicsJointEnableMotor);
KZ_BUILTIN(F_PhysicsJointGetValue);
KZ_BUILTIN(F_PhysicsJointSetValue);
KZ_BUILTIN(F_PhysicsJointDelete);
KZ_BUILTIN(F_PhysicsRaycast);
KZ_BUILTIN(F_PhysicsParticleCreate);
// The particle system's region deletes only flag particles. RemoveZombies drops them at the start
// of the next Step and closes the gaps, so a particle index kept across a step may name another
// particle.
KZ_BUILTIN(F_PhysicsParticleDelete);
KZ_BUILTIN(F_PhysicsParticleDeleteRegionCircle);
KZ_BUILTIN(F_PhysicsParticleDeleteRegionBox);
KZ_BUILTIN(F_PhysicsParticleDeleteRegionPoly);
KZ_BUILTIN(F_PhysicsParticleSetFlags);
KZ_BUILTIN(F_PhysicsParticleSetCategoryFlags);
KZ_BUILTIN(F_PhysicsParticleDraw);
KZ_BUILTIN(F_PhysicsParticleDrawExt);
KZ_BUILTIN(F_PhysicsParticleCount);
KZ_BUILTIN(F_PhysicsParticleGetData);
KZ_BUILTIN(F_PhysicsParticleGetDataParticle);
// A group is described over several calls, and only the End call returns a number. The calls in
// between report nothing through their result.
KZ_BUILTIN(F_PhysicsParticleGroupBegin);
KZ_BUILTIN(F_PhysicsParticleGroupCircle);
KZ_BUILTIN(F_PhysicsParticleGroupBox);
KZ_BUILTIN(F_PhysicsParticleGroupPolygon);
KZ_BUILTIN(F_PhysicsParticleGroupAddPoint);
KZ_BUILTIN(F_PhysicsParticleGroupEnd);
// CPhysicsParticleSystem::JoinGroups moves both groups' particles to the end of the arrays, so
// particle indices change. It also empties one handle's slot, which a later CreateGroup may hand
// out again.
KZ_BUILTIN(F_PhysicsParticleGroupJoin);
KZ_BUILTIN(F_PhysicsParticleGroupDelete);
KZ_BUILTIN(F_PhysicsParticleGroupCount);
KZ_BUILTIN(F_PhysicsParticleGroupGetData);
// This and the nine getters after it run the same code and differ only in the quantity they ask
// for.
KZ_BUILTIN(F_PhysicsParticleGroupGetMass);
KZ_BUILTIN(F_PhysicsParticleGroupGetInertia);
KZ_BUILTIN(F_PhysicsParticleGroupGetCentreX);
KZ_BUILTIN(F_PhysicsParticleGroupGetCentreY);
KZ_BUILTIN(F_PhysicsParticleGroupGetVelX);
KZ_BUILTIN(F_PhysicsParticleGroupGetVelY);
KZ_BUILTIN(F_PhysicsParticleGroupGetAngVel);
KZ_BUILTIN(F_PhysicsParticleGroupGetX);
KZ_BUILTIN(F_PhysicsParticleGroupGetY);
KZ_BUILTIN(F_PhysicsParticleGroupGetAngle);
KZ_BUILTIN(F_PhysicsParticleSetGroupFlags);
KZ_BUILTIN(F_PhysicsParticleGetGroupFlags);
// These five getters and the five setters below work directly on the particle system's fields, so
// a new value is what the next Step reads.
KZ_BUILTIN(F_PhysicsParticleGetMaxCount);
KZ_BUILTIN(F_PhysicsParticleGetRadius);
KZ_BUILTIN(F_PhysicsParticleGetDensity);
KZ_BUILTIN(F_PhysicsParticleGetDamping);
KZ_BUILTIN(F_PhysicsParticleGetGravityScale);
// CreateParticle applies the cap only when it is above zero, so 0 or a negative number means no
// limit. Lowering it below the current count removes nothing and only refuses new particles.
KZ_BUILTIN(F_PhysicsParticleSetMaxCount);
// Takes pixels and multiplies by the world's scale: 10 at a scale of 0.1 is stored as 1, and the
// getter divides back to 10. With a radius of 0 or less, Step removes flagged particles and then
// stops. Particle mass follows too, as density times (1.5 x radius) squared.
KZ_BUILTIN(F_PhysicsParticleSetRadius);
KZ_BUILTIN(F_PhysicsParticleSetDensity);
KZ_BUILTIN(F_PhysicsParticleSetDamping);
KZ_BUILTIN(F_PhysicsParticleSetGravityScale);
