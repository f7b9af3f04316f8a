// A room's physics world (`CPhysicsWorld`): the library world it owns with the runner's settings
// (metres per pixel, steps per second, iterations, pause), the 32 collision categories that decide
// which objects' fixtures collide at all, the contact stack that turns this update's touching
// fixture pairs into collision events, the liquid particles, and the debug renderer.
//
// Rooms make worlds (from the room record, by copying a room's world, or by physics_world_create);
// instances get bodies in them (CPhysicsObject); the update steps the current room's world in its
// motion step (PhysicsWorldUpdate) in place of friction, gravity, paths and speed.
//
// Units: lengths, positions and linear velocities cross between scripts and the library multiplied
// by `scale` (metres per pixel) on the way in and divided on the way out; masses, forces, impulses,
// torques, densities and frequencies pass unscaled; a body's angle in radians is
// -image_angle x pi / 180. Gravity is metres per second squared.
//
// Main thread only; the library calls back (contacts, filtering, debug drawing) only from inside
// calls this module makes.
#pragma once
#include <cstdint>
#include <vector>

class CInstance;
class CPhysicsObject;
class CPhysicsFixture;
class CPhysicsJoint;
class CPhysicsDebugRender;
class CRunnerContactListener;
class CRunnerContactFilter;
class CPhysicsParticleSystem;
class IBuffer;
class b2World;
class b2Contact;
struct b2JointDef;
struct CPhysicsBodyFixture;
struct ParticleGroupDef;

// One manifold of a touching pair, in metres and world coordinates; the normal points from the
// entry's fixture A to its fixture B.
struct PhysicsContactManifold {
    float normalX = 0, normalY = 0;
    float points[2][2] = {};
    int32_t pointCount = 0;
};

// One touching fixture pair of this update: up to 8 manifolds (one per contact of the pair and
// sub-step). A fixture removed while the entry waits is set to null.
struct PhysicsContactEntry {
    int32_t manifoldCount = 0;
    CPhysicsBodyFixture* fixtureA = nullptr;
    CPhysicsBodyFixture* fixtureB = nullptr;
    PhysicsContactManifold manifolds[8];
};

// This update's entries in one array that grows by 10 and never shrinks, with a hash of the pairs
// so that a contact finds its entry at once.
class PhysicsContactStack {
public:
    PhysicsContactEntry* entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    PhysicsContactStack();
    ~PhysicsContactStack();
    PhysicsContactStack(const PhysicsContactStack&) = delete;
    PhysicsContactStack& operator=(const PhysicsContactStack&) = delete;

    void Push(b2Contact* contact);
    // The last entry, removed (it stays readable until the next Push); null when empty.
    PhysicsContactEntry* Pop();
    // Nulls the fixture in every entry that names it, popped ones included.
    void Forget(const CPhysicsBodyFixture* fixture);

private:
    std::vector<int32_t> m_slots;  // entry index + 1 by pair hash, 0 free
    int32_t m_used = 0;
    int32_t m_high = 0;  // entries [0, m_high) were ever pushed since the last drain
    int32_t Find(const CPhysicsBodyFixture* a, const CPhysicsBodyFixture* b) const;
    void Index(int32_t entry);
};

struct PhysicsCategory {
    int32_t object = -1;  // the owner, -1 free
    uint32_t category = 0, mask = 0;
};

class CPhysicsWorld {
public:
    PhysicsContactStack contacts;
    // Set only while the two collision events of one entry run (and the instances they run on).
    PhysicsContactEntry* currentContact = nullptr;
    CInstance* currentA = nullptr;
    CInstance* currentB = nullptr;
    b2World* world = nullptr;
    CPhysicsParticleSystem* particles = nullptr;
    ParticleGroupDef* pendingGroup = nullptr;
    CPhysicsDebugRender* debugRender = nullptr;
    CRunnerContactListener* listener = nullptr;
    CRunnerContactFilter* filter = nullptr;
    int32_t updateSpeed = 60;
    int32_t iterations = 10;
    float scale = 0.1f;
    bool paused = false;
    PhysicsCategory categories[32];

    CPhysicsWorld(float scale, int32_t updateSpeed);
    // A fresh world with the source's update speed, iterations, scale and current gravity.
    CPhysicsWorld(const CPhysicsWorld& source);
    ~CPhysicsWorld();
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    // Unless both are 0, wakes every dynamic body.
    void SetGravity(float gx, float gy);
    float GravityX() const;
    float GravityY() const;

    // The category slot of an object's fixtures (0-31), claimed on first need; -1 when the object
    // collides with nothing. *changed: some slot's mask was widened (fixtures made earlier must
    // be filtered again). A full table raises the script error (*full set, -1 when it returns).
    int32_t CalculateCollisionCategory(int32_t objectIndex, bool* changed = nullptr, bool* full = nullptr);

    // The step (see PhysicsWorldUpdate) on this world.
    void Update(int32_t fps, bool anyInstanceOnPath);
    void PushContact(b2Contact* contact) { contacts.Push(contact); }
    void ForgetFixture(const CPhysicsBodyFixture* fixture);
    // The collision variables: valid inside a collision event raised by this world's step for one
    // of the two instances of the current contact.
    int32_t GetCollisionPointCount(const CInstance* instance) const;
    bool GetCollisionPosition(const CInstance* instance, int32_t index, float* x, float* y) const;
    bool GetCollisionNormal(const CInstance* instance, int32_t index, float* x, float* y) const;

    // Bodies (PhysicsObject.cpp). BindFixture returns the new fixture id or -1.
    int32_t BindFixture(CPhysicsFixture* fixture, CInstance* instance, float offsetX, float offsetY, bool bodyOffset);
    // Whether a fixture of a, placed at (x, y, angle) in metres and radians, overlaps one of b.
    bool TestOverlap(CInstance* a, CInstance* b, float x, float y, float angle) const;
    // Deletes the object (its joints, its body) and clears its instance's pointer to it.
    void DestroyBody(CPhysicsObject* object);

    // Joints (PhysicsJoint.cpp): pixels and degrees as the built-ins take them; the joint id or -1.
    CPhysicsJoint* CreateJoint(const b2JointDef* def, int32_t kind);
    int32_t CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2, float y2,
                                bool collide);
    int32_t CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, float x1, float y1, float x2, float y2,
                            float maxLength, bool collide);
    int32_t CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float lower, float upper,
                                bool limit, float maxTorque, float speed, bool motor, bool collide);
    int32_t CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX, float axisY,
                                 float lower, float upper, bool limit, float maxForce, float speed, bool motor,
                                 bool collide);
    int32_t CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, float gx1, float gy1, float gx2, float gy2,
                              float lx1, float ly1, float lx2, float ly2, float ratio, bool collide);
    int32_t CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float axisX, float axisY,
                             bool motor, float maxTorque, float speed, float frequency, float dampingRatio,
                             bool collide);
    int32_t CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, CPhysicsJoint* first, CPhysicsJoint* second,
                            float ratio);
    int32_t CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float angle, float frequency,
                            float dampingRatio, bool collide);
    int32_t CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, float x, float y, float maxForce,
                                float maxTorque, bool collide);
    bool DeleteJoint(int32_t id);

    // Particles (PhysicsWorldParticles.cpp): pixels and degrees in, pixels out.
    int32_t CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour, float alpha,
                           int32_t category);
    void DeleteParticle(int32_t index);
    void SetParticleFlags(int32_t index, uint32_t flags);
    void SetParticleCategoryFlags(int32_t category, uint32_t flags);
    void DeleteParticleCircle(float x, float y, float radius);
    void DeleteParticleBox(float x, float y, float halfWidth, float halfHeight);
    void DeleteParticlePoly(const float* points, int32_t count);
    void BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx, float vy,
                            float angularVelocity, int32_t colour, float alpha, float strength, int32_t category);
    void ParticleGroupCircle(float radius);
    void ParticleGroupBox(float halfWidth, float halfHeight);
    void ParticleGroupPolygon();
    void ParticleGroupAddPoint(float x, float y);
    int32_t EndParticleGroup();
    void JoinParticleGroups(int32_t to, int32_t from);
    void DeleteParticleGroup(int32_t handle);
    int32_t GetParticleGroupCount(int32_t handle) const;
    uint32_t GetParticleGroupFlags(int32_t handle) const;
    void SetParticleGroupFlags(int32_t handle, uint32_t flags);
    // mass, inertia, centre x, centre y, velocity x, velocity y, x, y, angle, angular velocity.
    enum EGroupQuantity {
        kGroupMass, kGroupInertia, kGroupCentreX, kGroupCentreY, kGroupVelocityX, kGroupVelocityY, kGroupX,
        kGroupY, kGroupAngle, kGroupAngularVelocity
    };
    float GetParticleGroupQuantity(int32_t handle, EGroupQuantity quantity) const;
    int32_t GetParticleCount() const;
    void GetParticleDataRange(IBuffer* buffer, uint32_t dataFlags, int32_t first, int32_t end) const;
    void GetParticleGroupData(int32_t handle, IBuffer* buffer, uint32_t dataFlags) const;
    void DrawParticles(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame) const;
    void DrawParticlesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame, float xscale,
                          float yscale, float angle, uint32_t colour, float alpha) const;

    // Debug drawing of the whole world with the script's flags (PhysicsDebugRender.cpp).
    void DebugDraw(uint32_t flags);

private:
    void Init();
    void RunCollisionEvents();
};

// The step of the current room's world: the paths of non-dynamic bodies drag them; unless paused,
// the world steps 1 / fps seconds in sub-steps of at most 1 / update speed, the instances take
// their bodies' positions and angles, and the collision events of this update's contacts run.
void PhysicsWorldUpdate(int32_t framesPerSecond, bool anyInstanceOnPath);

// Library checks reported as script errors (true) or ignored (false, the default).
void Physics_SetDebugMode(bool enabled);

// The number of live worlds.
int32_t Physics_WorldCount();
