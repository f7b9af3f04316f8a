#include "runner/physics/PhysicsWorld.h"

#include <algorithm>

#include "runner/instance/Instance.h"

namespace {
int32_t s_worlds = 0;
}

CPhysicsObject::~CPhysicsObject()
{
    if (world) world->RemoveBody(this);
}

CPhysicsWorld::CPhysicsWorld(float scale, int32_t rate) : pixelsToMetres(scale), updateRate(rate) { ++s_worlds; }

// Bodies still in the world lose it; their instances no longer point at them.
CPhysicsWorld::~CPhysicsWorld()
{
    for (CPhysicsObject* b : bodies) {
        b->world = nullptr;
        if (b->instance && b->instance->physics == b) b->instance->physics = nullptr;
        delete b;
    }
    bodies.clear();
    --s_worlds;
}

CPhysicsWorld* CPhysicsWorld::Copy() const
{
    auto* w = new CPhysicsWorld(pixelsToMetres, updateRate);
    w->SetGravity(gravityX, gravityY);
    return w;
}

void CPhysicsWorld::SetGravity(float x, float y)
{
    gravityX = x;
    gravityY = y;
}

CPhysicsObject* CPhysicsWorld::CreateBody(CInstance* instance, const CPhysicsFixture& fixture, float offsetX,
                                          float offsetY)
{
    auto* b = new CPhysicsObject();
    b->instance = instance;
    b->world = this;
    b->fixture = fixture;
    b->offsetX = offsetX;
    b->offsetY = offsetY;
    if (instance) {
        b->x = instance->x * pixelsToMetres;
        b->y = instance->y * pixelsToMetres;
    }
    bodies.push_back(b);
    return b;
}

void CPhysicsWorld::RemoveBody(CPhysicsObject* body)
{
    auto it = std::find(bodies.begin(), bodies.end(), body);
    if (it != bodies.end()) bodies.erase(it);
    body->world = nullptr;
}

int32_t Physics_WorldCount() { return s_worlds; }
