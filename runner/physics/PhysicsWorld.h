// The physics world of a room, as rooms and instances need it: made from the room's pixel-to-metre
// scale and the game speed, with the room's gravity; copied when a live room is built from its
// template; destroyed with the room. Instances of physics objects get a body record in the world
// (their fixture: shape, offset and the object's physics properties).
//
// Not here yet: simulation (world steps, contacts, joints, particles) and the physics built-ins;
// bodies are records only.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

class CInstance;
class CPhysicsWorld;

// What a body is made from: the shape in world units, and the object's physics properties.
struct CPhysicsFixture {
    int32_t shape = 0;  // 0 circle, 1 box, 2 polygon
    float radius = 0;
    std::vector<float> points;  // (x, y) pairs for boxes and polygons
    float density = 0, restitution = 0, friction = 0, linearDamping = 0, angularDamping = 0;
    int32_t collisionGroup = 0;
    bool sensor = false, awake = true, kinematic = false;
};

class CPhysicsObject {
public:
    CInstance* instance = nullptr;
    CPhysicsWorld* world = nullptr;
    CPhysicsFixture fixture;
    float offsetX = 0, offsetY = 0;
    // The body's position in world units (the instance's position times the scale at creation).
    float x = 0, y = 0;
    ~CPhysicsObject();
};

class CPhysicsWorld {
public:
    float pixelsToMetres;
    int32_t updateRate;
    float gravityX = 0, gravityY = 0;
    std::vector<CPhysicsObject*> bodies;

    CPhysicsWorld(float pixelsToMetres, int32_t updateRate);
    ~CPhysicsWorld();
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    // A new world with this one's scale, rate and gravity (bodies are not copied: the instances of
    // the new room make their own).
    CPhysicsWorld* Copy() const;
    void SetGravity(float x, float y);
    // Makes a body for the instance (the caller stores it in the instance).
    CPhysicsObject* CreateBody(CInstance* instance, const CPhysicsFixture& fixture, float offsetX, float offsetY);
    // Removes a body from the world without freeing it.
    void RemoveBody(CPhysicsObject* body);
};

// The number of live worlds (rooms with physics).
int32_t Physics_WorldCount();
