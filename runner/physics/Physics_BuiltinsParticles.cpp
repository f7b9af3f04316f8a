// The particle built-ins: every one needs the current room's world (its message names the
// built-in, or the family name some share), reads pixels and degrees and calls the world's
// particle routines.
#include <cstdint>
#include <vector>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_List.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/physics/PhysicsInternal.h"
#include "runner/physics/Physics_Builtins.h"
#include "runner/physics/particles/ParticleSystem.h"
#include "runner/room/Room_Class.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/Variable_Instance.h"

namespace {

// The world, or null after "<prefix>() The current room does not have a physics world
// representation".
CPhysicsWorld* ParticleWorld(const char* prefix)
{
    // Having no current room counts the same as a room without a world, so both cases end in the
    // same message.
    CPhysicsWorld* w = g_RunRoom ? g_RunRoom->physicsWorld : nullptr;
    if (!w) VM_Error("%s() The current room does not have a physics world representation", prefix);
    // The null is returned even after the error has been raised, so each caller must test it
    // before touching the world.
    return w;
}

// A buffer argument, or null after "Illegal Buffer Index".
IBuffer* ParticleBuffer(const RValue* args, int index)
{
    // The table length is read afresh on every call, so the reference is resolved against the
    // buffers that exist now.
    IBuffer* b = Buffer_Get(KZGRef(args, index, kRefTagBuffer, Buffer_TableLength(), nullptr, true));
    if (!b) VM_Error("Illegal Buffer Index");
    return b;
}

// The index is not looked up here, unlike a buffer's; it goes to the draw routine as a plain
// number.
int32_t SpriteArg(const RValue* args, int index) { return KZGRef(args, index, kRefTagSprite, 0, nullptr, true); }

}  // namespace

// The statement is pasted after the world test, so its arguments are converted only once a world
// is known to exist. It may use w and v; the void cast keeps built-ins without arguments free of
// an unused-variable warning. Nothing is written to the result, which keeps what the caller put
// there. A comma in the statement must sit inside parentheses, or the preprocessor splits it into
// another macro argument.
#define PARTICLE_BUILTIN(function, prefix, count, statement) \
    PHYS_BUILTIN(function)                                   \
    {                                                        \
        BuiltinArgs<count> a(argc, args);                    \
        const RValue* v = a.args;                            \
        (void)v;                                             \
        CPhysicsWorld* w = ParticleWorld(prefix);            \
        if (!w) return;                                      \
        statement;                                           \
    }
// The same with a numeric result, preset to -1.
#define PARTICLE_RESULT(function, prefix, count, expression) \
    PHYS_BUILTIN(function)                                   \
    {                                                        \
        BuiltinArgs<count> a(argc, args);                    \
        const RValue* v = a.args;                            \
        (void)v;                                             \
        Physics_SetResult(result, -1);                               \
        CPhysicsWorld* w = ParticleWorld(prefix);            \
        if (!w) return;                                      \
        Physics_SetResult(result, expression);                       \
    }
// These three read argument i through a local named v, so they work only inside the two macros
// above. Flag words use the unsigned reader, indices and handles the signed one.
#define PF(i) KZGF(v, i)
#define PI(i) KZGI32(v, i)
#define PU(i) KZGU32(v, i)

// The preset -1 is what remains when there is no world. It equals the value
// CPhysicsParticleSystem::CreateParticle gives when the particle cap is reached.
PARTICLE_RESULT(F_PhysicsParticleCreate, "physics_particle_create", 8,
                w->CreateParticle(PU(0), PF(1), PF(2), PF(3), PF(4), PI(5), PF(6), PI(7)))
PARTICLE_BUILTIN(F_PhysicsParticleDelete, "physics_particle_delete", 1, w->DeleteParticle(PI(0)))
PARTICLE_BUILTIN(F_PhysicsParticleDeleteRegionCircle, "physics_particle_delete_region_circle", 3,
                 w->DeleteParticleCircle(PF(0), PF(1), PF(2)))
PARTICLE_BUILTIN(F_PhysicsParticleDeleteRegionBox, "physics_particle_delete_region_box", 4,
                 w->DeleteParticleBox(PF(0), PF(1), PF(2), PF(3)))

PHYS_BUILTIN(F_PhysicsParticleDeleteRegionPoly)
{
    BuiltinArgs<1> a(argc, args);
    CPhysicsWorld* w = ParticleWorld("physics_particle_delete_region_poly");
    if (!w) return;
    // The only argument is a list handle, with the polygon held in the list as x, y, x, y and so
    // on.
    CDS_List* list = DS_GetList(KZGI32(a.args, 0));
    // A missing list, or one too short for a single point, ends the call silently and deletes
    // nothing.
    if (!list || list->GetCount() < 2) return;
    std::vector<float> points;
    // Testing k + 1 drops an odd trailing value instead of reading past the end: 7 entries give k
    // = 0, 2 and 4, so three points.
    for (int32_t k = 0; k + 1 < list->GetCount(); k += 2) {
        points.push_back(float(RValue_AsReal(list->GetItem(k))));
        points.push_back(float(RValue_AsReal(list->GetItem(k + 1))));
    }
    // The count passed is in points, half the number of floats. The particle system's
    // DestroyInPolygon tests against the convex hull of its points, so a notch in the outline is
    // cleared as well.
    w->DeleteParticlePoly(points.data(), int32_t(points.size() / 2));
}

// In the extended draw below, argument 6 is turned from degrees into radians, so 180 becomes about
// 3.1416. Argument 7 is read as signed and then cast, which keeps its bits: -1 becomes 0xFFFFFFFF.
PARTICLE_BUILTIN(F_PhysicsParticleSetFlags, "physics_particle_set_flags", 2, w->SetParticleFlags(PI(0), PU(1)))
PARTICLE_BUILTIN(F_PhysicsParticleSetCategoryFlags, "physics_particle_set_category_flags", 2,
                 w->SetParticleCategoryFlags(PI(0), PU(1)))
PARTICLE_BUILTIN(F_PhysicsParticleDraw, "physics_particles_draw", 4,
                 w->DrawParticles(PU(0), PI(1), SpriteArg(v, 2), PI(3)))
PARTICLE_BUILTIN(F_PhysicsParticleDrawExt, "physics_particles_draw", 9,
                 w->DrawParticlesExt(PU(0), PI(1), SpriteArg(v, 2), PI(3), PF(4), PF(5), PF(6) * kPhysicsDegToRad,
                                     uint32_t(PI(7)), PF(8)))
PARTICLE_RESULT(F_PhysicsParticleCount, "physics_particle_count", 0, w->GetParticleCount())

PHYS_BUILTIN(F_PhysicsParticleGetData)
{
    BuiltinArgs<2> a(argc, args);
    // The result stays -1 even when the data is written; what the script gets back is in the
    // buffer.
    Physics_SetResult(result, -1);
    CPhysicsWorld* w = ParticleWorld("physics_particle_data");
    // The buffer is looked up only when there is a world, so a call that fails on both counts
    // raises just the world error.
    IBuffer* b = w ? ParticleBuffer(a.args, 0) : nullptr;
    // The range runs from 0 to the current count, covering all particles; the single-particle
    // version below makes the same call with a range of one.
    if (b) w->GetParticleDataRange(b, KZGU32(a.args, 1), 0, w->GetParticleCount());
}

PHYS_BUILTIN(F_PhysicsParticleGetDataParticle)
{
    BuiltinArgs<3> a(argc, args);
    Physics_SetResult(result, -1);
    CPhysicsWorld* w = ParticleWorld("physics_particle_get_data_particle");
    // The buffer is argument 1 here, not 0, because the particle index comes first.
    IBuffer* b = w ? ParticleBuffer(a.args, 1) : nullptr;
    // Read even when the world or buffer is missing; it is used only after the test on b. Index 4
    // asks for the range 4 to 5, which is one particle.
    const int32_t i = KZGI32(a.args, 0);
    // The largest index names no particle; its end would overflow.
    if (b && i < INT32_MAX) w->GetParticleDataRange(b, KZGU32(a.args, 2), i, i + 1);
}

// CPhysicsParticleSystem::CreateGroup needs flags, motion and shape together in one definition,
// then fills the shape on a grid spaced 0.75 of a diameter. With a radius of 2 the spacing is 3,
// so a box of half-width 6 and half-height 3 gets 5 columns and 3 rows, 15 particles, unless the
// cap stops it early. A polygon with almost no area, or a shape needing too many grid points,
// gives -1 and no group.
PARTICLE_BUILTIN(F_PhysicsParticleGroupBegin, "physics_particle_group_begin", 12,
                 w->BeginParticleGroup(PU(0), PU(1), PF(2), PF(3), PF(4), PF(5), PF(6), PF(7), PI(8), PF(9), PF(10),
                                       PI(11)))
PARTICLE_BUILTIN(F_PhysicsParticleGroupCircle, "physics_particle_group_circle", 1, w->ParticleGroupCircle(PF(0)))
PARTICLE_BUILTIN(F_PhysicsParticleGroupBox, "physics_particle_group_box", 2, w->ParticleGroupBox(PF(0), PF(1)))
PARTICLE_BUILTIN(F_PhysicsParticleGroupPolygon, "physics_particle_group_polygon", 0, w->ParticleGroupPolygon())
PARTICLE_BUILTIN(F_PhysicsParticleGroupAddPoint, "physics_particle_group_add_point", 2,
                 w->ParticleGroupAddPoint(PF(0), PF(1)))
PARTICLE_RESULT(F_PhysicsParticleGroupEnd, "physics_particle_group_end", 0, w->EndParticleGroup())
PARTICLE_BUILTIN(F_PhysicsParticleGroupJoin, "physics_particle_group_join", 2, w->JoinParticleGroups(PI(0), PI(1)))
PARTICLE_BUILTIN(F_PhysicsParticleGroupDelete, "physics_particle_group_delete", 1, w->DeleteParticleGroup(PI(0)))
PARTICLE_RESULT(F_PhysicsParticleGroupCount, "physics_particle_group_count", 1, w->GetParticleGroupCount(PI(0)))

PHYS_BUILTIN(F_PhysicsParticleGroupGetData)
{
    BuiltinArgs<3> a(argc, args);
    // As with the other data readers, -1 is the result on success too.
    Physics_SetResult(result, -1);
    CPhysicsWorld* w = ParticleWorld("physics_particle_group_get_data");
    IBuffer* b = w ? ParticleBuffer(a.args, 1) : nullptr;
    // The group handle is argument 0 and is converted only once both world and buffer are found.
    if (b) w->GetParticleGroupData(KZGI32(a.args, 0), b, KZGU32(a.args, 2));
}

// The quantity is given as a bare enumerator and qualified with CPhysicsWorld here. PI and
// PARTICLE_RESULT are expanded where this macro is used, so its uses must stay above the lines
// that undefine them.
#define GROUP_QUANTITY(function, name, quantity) \
    PARTICLE_RESULT(function, name, 1, w->GetParticleGroupQuantity(PI(0), CPhysicsWorld::quantity))
// In the particle system's Statistics, centre and velocity are plain means over the group's
// particles, as all have equal mass: speeds of 2 and 4 give 3. A group's own position and angle
// are stored separately; there they are set at creation and then moved only by SolveRigid, so they
// do not follow the particles of a group that is not rigid.
GROUP_QUANTITY(F_PhysicsParticleGroupGetMass, "physics_particle_group_get_mass", kGroupMass)
GROUP_QUANTITY(F_PhysicsParticleGroupGetInertia, "physics_particle_group_get_inertia", kGroupInertia)
GROUP_QUANTITY(F_PhysicsParticleGroupGetCentreX, "physics_particle_group_get_centre_x", kGroupCentreX)
GROUP_QUANTITY(F_PhysicsParticleGroupGetCentreY, "physics_particle_group_get_centre_y", kGroupCentreY)
GROUP_QUANTITY(F_PhysicsParticleGroupGetVelX, "physics_particle_group_get_vel_x", kGroupVelocityX)
GROUP_QUANTITY(F_PhysicsParticleGroupGetVelY, "physics_particle_group_get_vel_y", kGroupVelocityY)
GROUP_QUANTITY(F_PhysicsParticleGroupGetAngVel, "physics_particle_group_get_ang_vel", kGroupAngularVelocity)
GROUP_QUANTITY(F_PhysicsParticleGroupGetX, "physics_particle_group_get_x", kGroupX)
GROUP_QUANTITY(F_PhysicsParticleGroupGetY, "physics_particle_group_get_y", kGroupY)
GROUP_QUANTITY(F_PhysicsParticleGroupGetAngle, "physics_particle_group_get_angle", kGroupAngle)
#undef GROUP_QUANTITY

PARTICLE_BUILTIN(F_PhysicsParticleSetGroupFlags, "physics_particle_set_group_flags", 2,
                 w->SetParticleGroupFlags(PI(0), PU(1)))
PARTICLE_RESULT(F_PhysicsParticleGetGroupFlags, "physics_particle_get_group_flags", 1,
                double(w->GetParticleGroupFlags(PI(0))))

// The particle system's parameters: the radius in pixels, the rest unscaled.
PARTICLE_RESULT(F_PhysicsParticleGetMaxCount, "physics_particle_max_count", 0, w->particles->maxCount)
PARTICLE_RESULT(F_PhysicsParticleGetRadius, "physics_particle_radius", 0, w->particles->radius / w->scale)
PARTICLE_RESULT(F_PhysicsParticleGetDensity, "physics_particle_density", 0, w->particles->density)
PARTICLE_RESULT(F_PhysicsParticleGetDamping, "physics_particle_damping", 0, w->particles->damping)
PARTICLE_RESULT(F_PhysicsParticleGetGravityScale, "physics_particle_gravity_scale", 0, w->particles->gravityScale)
PARTICLE_BUILTIN(F_PhysicsParticleSetMaxCount, "physics_particle_set_max_count", 1, w->particles->maxCount = PI(0))
PARTICLE_BUILTIN(F_PhysicsParticleSetRadius, "physics_particle_set_radius", 1, w->particles->radius = PF(0) * w->scale)
PARTICLE_BUILTIN(F_PhysicsParticleSetDensity, "physics_particle_set_density", 1, w->particles->density = PF(0))
PARTICLE_BUILTIN(F_PhysicsParticleSetDamping, "physics_particle_set_damping", 1, w->particles->damping = PF(0))
PARTICLE_BUILTIN(F_PhysicsParticleSetGravityScale, "physics_particle_set_gravity_scale", 1,
                 w->particles->gravityScale = PF(0))

#undef PF
#undef PI
#undef PU
#undef PARTICLE_BUILTIN
#undef PARTICLE_RESULT
