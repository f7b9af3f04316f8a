// The services the physics module installs: bodies for instances of physics objects, the body and
// contact state the phy_ variables read and write, and the game speed of a room's new world.
#include "runner/datafile/DataFile.h"
#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/physics/Physics.h"
#include "runner/physics/PhysicsInternal.h"
#include "runner/room/Room_Class.h"
#include "runner/variable/Variable_Hooks.h"

namespace {

// An instance's body from its object's physics properties: a temporary definition bound with the
// body offset (a circle's body origin sits at the circle's centre).
CPhysicsObject* CreateInstanceBody(CRoom* room, CInstance* instance, const InstancePhysicsShape& shape)
{
    // Without a room, a physics world or an object the instance gets no body, and the caller sees
    // null.
    CPhysicsWorld* world = room ? room->physicsWorld : nullptr;
    const CObject* o = instance->object;
    if (!world || !o) return nullptr;
    CPhysicsFixture def;
    if (shape.shape == 0) {
        def.SetCircleShape(shape.radius);
    } else {
        def.SetPolygonShape();
        // The points lie flat as x, y pairs, so three points are read from indices 0 to 5, the
        // last pair from 4 and 5.
        for (int32_t k = 0; k < shape.pointCount; ++k) def.points.push_back({shape.points[2 * k], shape.points[2 * k + 1]});
    }
    // Density also picks the body type in BindFixture: above 0 it is dynamic whatever the
    // kinematic flag says, otherwise that flag chooses between kinematic and static.
    def.density = o->density;
    def.restitution = o->restitution;
    def.groupIndex = int16_t(o->collisionGroup);
    def.linearDamping = o->linearDamping;
    def.angularDamping = o->angularDamping;
    def.friction = o->friction;
    def.sensor = o->sensor;
    def.awake = o->awake;
    def.kinematic = o->kinematic;
    // The final true moves the body's origin instead of the fixture: the offset is turned by the
    // instance's angle and taken from its position before scaling. At x 100, offset 10, angle 0
    // and scale 0.1 the body lands at x 9.
    world->BindFixture(&def, instance, shape.offsetX, shape.offsetY, true);
    // A refused bind leaves this pointer as it was, so the returned id need not be checked.
    return instance->physics;
}

// DestroyBody clears the instance's pointer before the delete, whose destructor takes the joints,
// contacts and fixtures down with the body.
void DestroyInstanceBody(CInstance*, CPhysicsObject* object) { object->world->DestroyBody(object); }

bool ReadBody(CPhysicsObject* o, BuiltinPhysicsBody* out)
{
    const b2Body* b = o->body;
    // On false nothing has been written to the output.
    if (!b) return false;
    out->type = b->GetType() == b2_dynamicBody ? 2 : b->GetType() == b2_kinematicBody ? 1 : 0;
    out->awake = b->IsAwake();
    out->bullet = b->IsBullet();
    out->fixedRotation = b->IsFixedRotation();
    out->active = b->IsEnabled();
    out->x = b->GetPosition().x;
    out->y = b->GetPosition().y;
    // Radians here, while setRotation takes degrees.
    out->angle = b->GetAngle();
    out->localCentreX = b->GetLocalCenter().x;
    out->localCentreY = b->GetLocalCenter().y;
    out->worldCentreX = b->GetWorldCenter().x;
    out->worldCentreY = b->GetWorldCenter().y;
    out->velocityX = b->GetLinearVelocity().x;
    out->velocityY = b->GetLinearVelocity().y;
    out->angularVelocity = b->GetAngularVelocity();
    out->mass = b->GetMass();
    // The library reports inertia about the body's origin; taking off mass times squared centre
    // distance gives it about the centre of mass. With 20 reported, mass 2 and a centre 3 away,
    // the result is 20 - 2 * 9 = 2.
    out->inertia = b->GetInertia() - b->GetMass() * b->GetLocalCenter().LengthSquared();
    out->linearDamping = b->GetLinearDamping();
    out->angularDamping = b->GetAngularDamping();
    out->previousX = o->previousX;
    out->previousY = o->previousY;
    return true;
}

CPhysicsWorld* RoomWorld(CRoom* room) { return room ? room->physicsWorld : nullptr; }

}  // namespace

void Physics_InstallModule()
{
    g_InstanceServices.physicsCreateBody = CreateInstanceBody;
    g_InstanceServices.physicsDestroyBody = DestroyInstanceBody;
    // Read from the header at each call, so a later change to it is seen; any fraction is dropped.
    g_RoomServices.gameSpeed = [] { return int32_t(Game_GetHeader().gameSpeed); };
    BuiltinVariableHooks& h = Variable_BuiltIn_Hooks();
    h.readBody = ReadBody;
    h.setRotation = [](CPhysicsObject* o, float degrees) { o->SetRotation(degrees); };
    h.setAngularVelocity = [](CPhysicsObject* o, float v) { o->SetAngularVelocity(v); };
    h.setPosition = [](CPhysicsObject* o, float x, float y) { o->SetPosition(x, y); };
    // A non-zero velocity turns a static body kinematic so that it can move.
    h.setLinearVelocity = [](CPhysicsObject* o, float vx, float vy) { o->SetLinearVelocity(vx, vy); };
    h.setAngularDamping = [](CPhysicsObject* o, float v) { o->body->SetAngularDamping(v); };
    h.setLinearDamping = [](CPhysicsObject* o, float v) { o->body->SetLinearDamping(v); };
    h.setBullet = [](CPhysicsObject* o, bool on) { o->body->SetBullet(on); };
    h.setFixedRotation = [](CPhysicsObject* o, bool on) {
        // Letting the body turn recomputes its inertia, which the library refuses for some shapes.
        PhysicsMassChange change;
        // Without this flag the check would pass a body whose rotation is still fixed before
        // testing its inertia.
        change.freeRotation = true;
        // Fixing the rotation needs no check; a refused release leaves the body fixed.
        if (!on && !Physics_Check(Physics_MassIsSound(o->body, change), "m_I > 0.0f")) return;
        o->body->SetFixedRotation(on);
    };
    h.setActive = [](CPhysicsObject* o, bool on) { o->body->SetEnabled(on); };
    h.contactCount = [](CRoom* room, CInstance* i) {
        const CPhysicsWorld* w = RoomWorld(room);
        return w ? w->GetCollisionPointCount(i) : 0;
    };
    // False when the room has no world, with x and y left untouched.
    h.contactPoint = [](CRoom* room, CInstance* i, int32_t k, float* x, float* y) {
        const CPhysicsWorld* w = RoomWorld(room);
        return w && w->GetCollisionPosition(i, k, x, y);
    };
    h.contactNormal = [](CRoom* room, CInstance* i, int32_t k, float* x, float* y) {
        const CPhysicsWorld* w = RoomWorld(room);
        return w && w->GetCollisionNormal(i, k, x, y);
    };
}
