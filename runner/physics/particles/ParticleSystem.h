// The liquid particles of a physics world: single particles and particle groups cut from a shape,
// stepped with the world's bodies in every sub-step and pushed out of the world's fixtures.
//
// What the simulation honours:
//   - water (flags 0): pressure between neighbours that are closer than a particle diameter,
//     damping of approaching neighbours, and the world's gravity times the gravity scale;
//   - zombie (flag 2): the particle goes at the start of the next step;
//   - wall (flag 4): the particle never moves, and still pushes its neighbours;
//   - rigid groups (group flag 2): after the fluid forces the group's particles share one linear
//     and one angular velocity, and the group's transform follows them.
// Every other particle flag (spring 8, elastic 16, viscous 32, powder 64, tensile 128, colour
// mixing 256 and above) and the solid group flag 1 are kept as given: drawing selects particles by
// them, nothing else reads them.
//
// Defaults until a script changes them: radius 1 m, density 1, damping 1, gravity scale 1, no
// maximum count (0), pressure strength 0.05. A particle's mass is density x (0.75 x diameter)^2.
//
// Particles live in one array in creation order; destroying one (the zombie flag) removes it at the
// next step and the indices behind it move down. Groups are named by handles, indices into the
// handle table: a deleted, joined or emptied group leaves its slot free for the next group.
//
// All lengths are metres, angles radians. Main thread only.
#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

constexpr uint32_t kParticleZombie = 1u << 1;
constexpr uint32_t kParticleWall = 1u << 2;
constexpr uint32_t kParticleGroupSolid = 1u << 0;
constexpr uint32_t kParticleGroupRigid = 1u << 1;

struct ParticleDefaults {
    static constexpr float kRadius = 1.0f;
    static constexpr float kDensity = 1.0f;
    static constexpr float kDamping = 1.0f;
    static constexpr float kGravityScale = 1.0f;
    static constexpr int32_t kMaxCount = 0;
    static constexpr float kPressureStrength = 0.05f;
};

// The shape a group is cut from, in the group's own frame.
struct ParticleShape {
    enum Kind { kNone, kCircle, kBox, kPolygon } kind = kNone;
    float radius = 0;             // circle
    float halfWidth = 0, halfHeight = 0;  // box
    std::vector<b2Vec2> points;   // polygon: at most 32, hulled when the group is made
};

// What a new group is made from.
struct ParticleGroupDef {
    uint32_t flags = 0;        // of every particle
    uint32_t groupFlags = 0;
    b2Vec2 position{0, 0};
    float angle = 0;
    b2Vec2 linearVelocity{0, 0};
    float angularVelocity = 0;
    uint32_t colour = 0;       // red | green << 8 | blue << 16 | alpha << 24
    float strength = 1.0f;
    bool destroyAutomatically = true;
    int32_t userData = 0;
    ParticleShape shape;
};

class CPhysicsParticleSystem {
public:
    struct Group {
        uint32_t flags = 0;
        float strength = 1;
        bool destroyAutomatically = true;
        int32_t userData = 0;
        // The transform a rigid group carries along; other groups keep the one they were made at.
        b2Vec2 position{0, 0};
        float angle = 0;
    };

    // Per particle, index-aligned.
    std::vector<b2Vec2> position, velocity;
    std::vector<uint32_t> flags;
    std::vector<uint32_t> colour;  // red | green << 8 | blue << 16 | alpha << 24
    std::vector<int32_t> userData;
    std::vector<int32_t> group;    // handle, -1 for none
    // The handle table: null slots are free.
    std::vector<Group*> groups;

    float radius = ParticleDefaults::kRadius;
    float density = ParticleDefaults::kDensity;
    float damping = ParticleDefaults::kDamping;
    float gravityScale = ParticleDefaults::kGravityScale;
    int32_t maxCount = ParticleDefaults::kMaxCount;
    float pressureStrength = ParticleDefaults::kPressureStrength;

    CPhysicsParticleSystem() = default;
    ~CPhysicsParticleSystem();
    CPhysicsParticleSystem(const CPhysicsParticleSystem&) = delete;
    CPhysicsParticleSystem& operator=(const CPhysicsParticleSystem&) = delete;

    int32_t Count() const { return int32_t(position.size()); }
    float Mass() const;

    // The new particle's index; -1 when the maximum count is reached.
    int32_t CreateParticle(uint32_t particleFlags, b2Vec2 p, b2Vec2 v, uint32_t rgba, int32_t user, int32_t handle = -1);
    // Marks every particle inside the shape (world frame) a zombie; the number marked.
    int32_t DestroyInCircle(b2Vec2 centre, float r);
    int32_t DestroyInBox(b2Vec2 centre, float halfWidth, float halfHeight);
    int32_t DestroyInPolygon(const std::vector<b2Vec2>& points);

    // A new group filled from the definition's shape: its handle (the first free slot, else a new
    // one after the table grows from n to (3n + 3) / 2 slots); -1 when the shape is degenerate or
    // would need more than 4,194,304 particles.
    int32_t CreateGroup(const ParticleGroupDef& def);
    Group* GetGroup(int32_t handle) const;
    // Moves every particle of `from` into `to`, the two groups' particles to the end of the array
    // (`to`'s, then `from`'s), and gives `to` both groups' flags; the from slot becomes free.
    bool JoinGroups(int32_t to, int32_t from);
    // Marks the group's particles zombies and frees its slot.
    void DestroyGroup(int32_t handle);
    // The number of particles of a group (they need not be contiguous: ForEachInGroup walks them
    // in index order).
    int32_t GroupCount(int32_t handle) const;
    template <class F> void ForEachInGroup(int32_t handle, F&& f) const
    {
        for (int32_t i = 0; i < Count(); ++i)
            if (group[size_t(i)] == handle) f(i);
    }
    struct GroupStats {
        float mass = 0, inertia = 0;
        b2Vec2 centre{0, 0}, velocity{0, 0};
        float angularVelocity = 0;
    };
    GroupStats Statistics(int32_t handle) const;

    // One sub-step of dt seconds in the world (its gravity and fixtures).
    void Step(float dt, b2World* world);

private:
    struct Contact {
        int32_t a, b;
        float weight;
        b2Vec2 normal;  // from a to b
    };
    // A particle closer to a fixture than a diameter.
    struct BodyContact {
        int32_t particle;
        b2Body* body;
        float weight;
        b2Vec2 normal;  // from the particle towards the fixture
        float mass;     // of the particle and the body together at that point
    };
    struct NearFixture {
        b2Fixture* fixture;
        int32_t child;
        b2AABB box;  // the child's box grown by the reach of a step
    };
    std::vector<uint64_t> m_keys;   // sorted cell keys, aligned with m_order
    std::vector<int32_t> m_order;   // particle indices by cell
    std::vector<Contact> m_contacts;
    std::vector<BodyContact> m_bodyContacts;
    std::vector<NearFixture> m_near;
    std::vector<float> m_weight;

    void RemoveZombies();
    void FindContacts();
    void FindNearFixtures(float dt, b2World* world);
    void FindBodyContacts();
    void SolvePressure(float dt);
    void SolveDamping(float dt);
    void SolveRigid(float dt);
    void SolveCollision(float dt);
    void SolvePenetration();
    // Calls f(particle index) for every particle whose cell lies in the cell box.
    template <class F> void ForEachInCells(int32_t x0, int32_t y0, int32_t x1, int32_t y1, F&& f) const;
};
