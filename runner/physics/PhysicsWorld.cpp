// The world: construction and teardown, gravity, collision categories, the contact stack and its
// listener and filter, the step, and the collision variables.
#include "runner/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/code/Exceptions.h"
#include "runner/debug/Profiler.h"
#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/object/ObjectLists.h"
#include "runner/physics/PhysicsDebugRender.h"
#include "runner/physics/PhysicsInternal.h"
#include "runner/physics/PhysicsJoint.h"
#include "runner/physics/particles/ParticleSystem.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/run/EventDispatch.h"
#include "runner/value/Error.h"

// Contacts reach the stack from the library's callbacks: a sensor's when it begins (sensors have
// no solver), any other's after each solve while it touches and its bodies are awake.
class CRunnerContactListener final : public b2ContactListener {
public:
    explicit CRunnerContactListener(CPhysicsWorld* w) : world(w) {}
    CPhysicsWorld* world;
    void BeginContact(b2Contact* contact) override
    {
        if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) world->PushContact(contact);
    }
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override { world->PushContact(contact); }
};

// The group rule first (a shared non-zero group: positive always collides, negative never), then
// the 32-bit category and mask bits of our records.
class CRunnerContactFilter final : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override
    {
        const CPhysicsBodyFixture* ra = Physics_FixtureRecord(a);
        const CPhysicsBodyFixture* rb = Physics_FixtureRecord(b);
        if (!ra || !rb) return false;
        if (ra->group == rb->group && ra->group != 0) return ra->group > 0;
        return (ra->mask & rb->category) != 0 && (ra->category & rb->mask) != 0;
    }
};

namespace {

int32_t s_worlds = 0;
bool s_physicsDebug = false;

}  // namespace

bool Physics_Check(bool ok, const char* text)
{
    if (!ok && s_physicsDebug) VM_Error("%s", text);
    return ok;
}

void Physics_SetDebugMode(bool enabled) { s_physicsDebug = enabled; }

int32_t Physics_WorldCount() { return s_worlds; }

// ---- construction ----

CPhysicsWorld::CPhysicsWorld(float s, int32_t speed) : updateSpeed(speed), scale(s)
{
    world = new b2World(b2Vec2(0, 10));
    Init();
}

CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& source)
    : updateSpeed(source.updateSpeed), iterations(source.iterations), scale(source.scale)
{
    world = new b2World(source.world->GetGravity());
    Init();
}

void CPhysicsWorld::Init()
{
    ++s_worlds;
    paused = false;
    currentContact = nullptr;
    particles = new CPhysicsParticleSystem();
    pendingGroup = new ParticleGroupDef();
    listener = new CRunnerContactListener(this);
    filter = new CRunnerContactFilter();
    world->SetContactListener(listener);
    world->SetContactFilter(filter);
    for (PhysicsCategory& c : categories) c = PhysicsCategory();
    debugRender = new CPhysicsDebugRender(this);
    world->SetDebugDraw(debugRender);
}

// The particles go first, then every body's physics object (its instance forgets it; its joints
// go with it), then the joints left over, then the library world.
CPhysicsWorld::~CPhysicsWorld()
{
    delete particles;
    particles = nullptr;
    delete pendingGroup;
    pendingGroup = nullptr;
    world->SetContactListener(nullptr);
    delete listener;
    listener = nullptr;
    for (b2Body* b = world->GetBodyList(); b;) {
        b2Body* next = b->GetNext();
        if (CPhysicsObject* o = Physics_BodyObject(b)) DestroyBody(o);
        b = next;
    }
    for (b2Joint* j = world->GetJointList(); j;) {
        b2Joint* next = j->GetNext();
        if (CPhysicsJoint* record = PhysicsJoint_FindByJoint(j)) {
            // A gear joint ahead in the list may go with the joint it depends on.
            PhysicsJoint_Delete(this, record->id);
            next = world->GetJointList();
        }
        j = next;
    }
    world->SetContactFilter(nullptr);
    delete filter;
    filter = nullptr;
    world->SetDebugDraw(nullptr);
    delete world;
    world = nullptr;
    delete debugRender;
    debugRender = nullptr;
    --s_worlds;
}

void CPhysicsWorld::SetGravity(float gx, float gy)
{
    world->SetGravity(b2Vec2(gx, gy));
    if (gx == 0 && gy == 0) return;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

float CPhysicsWorld::GravityX() const { return world->GetGravity().x; }
float CPhysicsWorld::GravityY() const { return world->GetGravity().y; }

// ---- collision categories ----

namespace {

struct PairScan {
    int32_t object;
    std::vector<int32_t>* partners;  // null: count only
    int32_t count;
};

void CollectPartners(int32_t a, int32_t b, void* context)
{
    auto* scan = static_cast<PairScan*>(context);
    int32_t partner;
    if (a == scan->object) partner = b;
    else if (b == scan->object) partner = a;
    else return;
    if (partner == -1) return;
    if (scan->partners) scan->partners->push_back(partner);
    ++scan->count;
}

}  // namespace

// Objects collide physically only when one has a collision event for the other. An object's
// category belongs to the highest ancestor whose pairs are exactly as many as the object's own, so
// a family that collides as one shares one of the 32 slots.
int32_t CPhysicsWorld::CalculateCollisionCategory(int32_t objectIndex, bool* changed, bool* full)
{
    if (changed) *changed = false;
    if (full) *full = false;
    std::vector<int32_t> partners;
    PairScan scan{objectIndex, &partners, 0};
    ObjectLists_ForEachCollisionPair(CollectPartners, &scan);
    const int32_t n = int32_t(partners.size());
    if (n == 0) return -1;
    int32_t owner = objectIndex;
    for (CObject* current = Object_Find(objectIndex); current && current->parentIndex >= 0;) {
        CObject* parent = Object_Find(current->parentIndex);
        if (!parent) break;
        PairScan count{parent->index, nullptr, 0};
        ObjectLists_ForEachCollisionPair(CollectPartners, &count);
        if (count.count != n) break;
        owner = parent->index;
        current = parent;
    }
    int32_t slot = -1;
    for (int32_t j = 0; j < 32 && slot < 0; ++j)
        if (categories[j].object == owner) slot = j;
    for (int32_t j = 0; j < 32 && slot < 0; ++j)
        if (categories[j].object == -1) {
            slot = j;
            categories[j] = {owner, 1u << j, 0};
        }
    if (slot < 0) {
        if (full) *full = true;
        VM_Error("Unable to assign a collision category for object %s.\nConsider using parenting to reduce collision "
                 "overheads where possible.",
                 Object_GetName(objectIndex));
        return -1;
    }
    PhysicsCategory& mine = categories[slot];
    for (int32_t partner : partners)
        for (PhysicsCategory& other : categories) {
            if (other.object != partner) continue;
            const uint32_t mineBefore = mine.mask, otherBefore = other.mask;
            mine.mask |= other.category;
            other.mask |= mine.category;
            if (changed && (mine.mask != mineBefore || other.mask != otherBefore)) *changed = true;
        }
    return slot;
}

// ---- the contact stack ----

namespace {

constexpr int32_t kStackGrowth = 10;

uint32_t PairHash(const CPhysicsBodyFixture* a, const CPhysicsBodyFixture* b)
{
    uint64_t x = uint64_t(reinterpret_cast<uintptr_t>(a)), y = uint64_t(reinterpret_cast<uintptr_t>(b));
    if (x > y) std::swap(x, y);
    uint64_t h = x * 0x9E3779B97F4A7C15ull ^ (y + 0x632BE59BD9B4E019ull + (x << 6) + (x >> 2));
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return uint32_t(h ^ (h >> 32));
}

}  // namespace

PhysicsContactStack::PhysicsContactStack()
{
    entries = new PhysicsContactEntry[kStackGrowth];
    capacity = kStackGrowth;
}

PhysicsContactStack::~PhysicsContactStack() { delete[] entries; }

int32_t PhysicsContactStack::Find(const CPhysicsBodyFixture* a, const CPhysicsBodyFixture* b) const
{
    if (m_slots.empty()) return -1;
    const uint32_t mask = uint32_t(m_slots.size() - 1);
    for (uint32_t at = PairHash(a, b) & mask;; at = (at + 1) & mask) {
        const int32_t slot = m_slots[at];
        if (slot == 0) return -1;
        const PhysicsContactEntry& e = entries[slot - 1];
        if ((e.fixtureA == a && e.fixtureB == b) || (e.fixtureA == b && e.fixtureB == a)) return slot - 1;
    }
}

void PhysicsContactStack::Index(int32_t entry)
{
    if (size_t(m_used + 1) * 2 > m_slots.size()) {
        m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), 0);
        m_used = 0;
        for (int32_t i = 0; i < entry; ++i) Index(i);
    }
    const PhysicsContactEntry& e = entries[entry];
    const uint32_t mask = uint32_t(m_slots.size() - 1);
    uint32_t at = PairHash(e.fixtureA, e.fixtureB) & mask;
    while (m_slots[at] != 0) at = (at + 1) & mask;
    m_slots[at] = entry + 1;
    ++m_used;
}

void PhysicsContactStack::Push(b2Contact* contact)
{
    CPhysicsBodyFixture* a = Physics_FixtureRecord(contact->GetFixtureA());
    CPhysicsBodyFixture* b = Physics_FixtureRecord(contact->GetFixtureB());
    if (!a || !b) return;
    if (count == 0 && m_used > 0) {
        // The previous update drained the stack: its index is stale.
        std::fill(m_slots.begin(), m_slots.end(), 0);
        m_used = 0;
        m_high = 0;
    }
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    PhysicsContactManifold m;
    m.pointCount = contact->GetManifold()->pointCount;
    m.normalX = wm.normal.x;
    m.normalY = wm.normal.y;
    for (int k = 0; k < 2; ++k) m.points[k][0] = wm.points[k].x, m.points[k][1] = wm.points[k].y;
    const int32_t found = Find(a, b);
    if (found >= 0) {
        PhysicsContactEntry& e = entries[found];
        if (e.manifoldCount >= 8) {
            KZ_DEBUG_PRINTF("WARNING: Too many manifolds in collision\n");
            return;
        }
        // Pieces of one fixture may meet the other fixture either way round: the entry's normals
        // all point from its fixture A to its fixture B.
        if (e.fixtureA != a) m.normalX = -m.normalX, m.normalY = -m.normalY;
        e.manifolds[e.manifoldCount++] = m;
        return;
    }
    if (count == capacity) {
        auto* grown = new PhysicsContactEntry[size_t(capacity + kStackGrowth)];
        std::copy(entries, entries + count, grown);
        delete[] entries;
        entries = grown;
        capacity += kStackGrowth;
    }
    PhysicsContactEntry& e = entries[count];
    e.manifoldCount = 1;
    e.fixtureA = a;
    e.fixtureB = b;
    e.manifolds[0] = m;
    Index(count);
    ++count;
    m_high = std::max(m_high, count);
}

PhysicsContactEntry* PhysicsContactStack::Pop()
{
    if (count == 0) return nullptr;
    return &entries[--count];
}

void PhysicsContactStack::Forget(const CPhysicsBodyFixture* fixture)
{
    for (int32_t i = 0; i < m_high; ++i) {
        PhysicsContactEntry& e = entries[i];
        if (e.fixtureA == fixture) e.fixtureA = nullptr;
        if (e.fixtureB == fixture) e.fixtureB = nullptr;
    }
}

void CPhysicsWorld::ForgetFixture(const CPhysicsBodyFixture* fixture) { contacts.Forget(fixture); }

// ---- the step ----

namespace {

// The most sub-steps one frame takes (see CPhysicsWorld::Update).
constexpr int32_t kMaxSubSteps = 1 << 16;
// The most velocity and position iterations one step takes. The solver has long converged by then
// (a handful is usual), while a count in the billions, which the setter stores as given, would
// hold every contact's solve for minutes in each sub-step.
constexpr int32_t kMaxIterations = 1 << 12;

}  // namespace

void CPhysicsWorld::RunCollisionEvents()
{
    while (PhysicsContactEntry* e = contacts.Pop()) {
        if (!e->fixtureA || !e->fixtureB) continue;
        CPhysicsObject* a = e->fixtureA->owner;
        CPhysicsObject* b = e->fixtureB->owner;
        if (!a || !b || !a->body || !b->body || !a->instance || !b->instance) continue;
        CInstance* ia = a->instance;
        CInstance* ib = b->instance;
        currentContact = e;
        currentA = ia;
        currentB = ib;
        if (!(ia->instFlags & kInstGone) && !(ib->instFlags & kInstGone)) {
            // The pair was tested before either event ran: an instance its partner's event
            // destroyed still hears of the contact.
            Event_PerformCollision(ia, ib);
            Event_PerformCollision(ib, ia);
        }
        currentContact = nullptr;
        currentA = currentB = nullptr;
    }
}

void CPhysicsWorld::Update(int32_t fps, bool anyInstanceOnPath)
{
    if (fps <= 0) return;
    CRoom* room = g_RunRoom;
    // Paths move instances even while paused; a body that is not dynamic follows its instance.
    if (anyInstanceOnPath && room) {
        for (CInstance* i = room->active.head; i;) {
            CInstance* next = i->next;
            if (i->pathTimeline && !(i->instFlags & kInstInactive)) {
                CPhysicsObject* o = i->physics;
                const bool drag = o && o->body && o->body->GetType() != b2_dynamicBody;
                if (i->AdvancePath()) Event_Perform(i, i, 7, 8);
                if (drag && i->physics == o) o->SetPosition(i->x * scale, i->y * scale);
            }
            i = next;
        }
    }
    if (paused) return;
    for (b2Body* b = world->GetBodyList(); b;) {
        b2Body* next = b->GetNext();
        CPhysicsObject* o = Physics_BodyObject(b);
        if (o && o->instance) {
            if (o->instance->instFlags & kInstDestroyed) {
                DestroyBody(o);
            } else {
                o->previousX = b->GetPosition().x;
                o->previousY = b->GetPosition().y;
            }
        }
        b = next;
    }
    // A frame simulates 1 / fps seconds in steps of at most 1 / update speed, the last one taking
    // what is left. The steps are counted as a whole number: a float count no longer goes down
    // past 2^24 (the frame would never end). Beyond kMaxSubSteps steps (an update speed tens of
    // thousands of times the game speed) the frame's time is split into that many equal steps
    // instead, so that it still ends in bounded time and still simulates its 1 / fps seconds.
    const float r = float(updateSpeed) / float(fps);
    const int32_t iterations = std::min(this->iterations, kMaxIterations);
    if (r > 0) {
        const double steps = std::ceil(double(r));
        if (steps <= double(kMaxSubSteps)) {
            for (int32_t k = 0; k < int32_t(steps); ++k) {
                const float left = r - float(k); // exact: r is below 2^24 here
                const float dt = left > 1 ? 1.0f / float(updateSpeed) : left / float(updateSpeed);
                world->Step(dt, iterations, iterations);
                particles->Step(dt, world);
            }
        } else {
            const float dt = 1.0f / (float(fps) * float(kMaxSubSteps));
            for (int32_t k = 0; k < kMaxSubSteps; ++k) {
                world->Step(dt, iterations, iterations);
                particles->Step(dt, world);
            }
        }
    }
    world->ClearForces();
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
        CPhysicsObject* o = Physics_BodyObject(b);
        CInstance* i = o ? o->instance : nullptr;
        if (!i) continue;
        const float a = b->GetAngle();
        float ox = o->offsetX, oy = o->offsetY;
        if (ox != 0 || oy != 0) {
            const float c = std::cos(a), s = std::sin(a);
            const float rx = ox * c - oy * s, ry = ox * s + oy * c;
            ox = rx;
            oy = ry;
        }
        const float x = b->GetPosition().x / scale + ox, y = b->GetPosition().y / scale + oy;
        const float angle = -a * kPhysicsRadToDeg;
        if (x == i->x && y == i->y && angle == i->image_angle) continue;
        i->SetPosition(x, y);
        i->SetImageAngle(angle);
        i->instFlags |= kInstBBoxStale;
        i->CollisionMarkDirty();
    }
    RunCollisionEvents();
}

void PhysicsWorldUpdate(int32_t framesPerSecond, bool anyInstanceOnPath)
{
    ProfilerScope region(kProfilerKindEngine, kProfRegionPhysicsWorldUpdate);
    if (g_RunRoom && g_RunRoom->physicsWorld) g_RunRoom->physicsWorld->Update(framesPerSecond, anyInstanceOnPath);
}

// ---- collision variables ----

namespace {

// The manifold holding point `index` of the entry and the point's place in it.
const PhysicsContactManifold* ManifoldOfPoint(const PhysicsContactEntry* e, int32_t index, int32_t* within)
{
    if (index < 0) return nullptr;
    int32_t before = 0;
    for (int32_t m = 0; m < e->manifoldCount; ++m) {
        const int32_t n = e->manifolds[m].pointCount;
        if (index < before + n) {
            *within = index - before;
            return &e->manifolds[m];
        }
        before += n;
    }
    return nullptr;
}

}  // namespace

int32_t CPhysicsWorld::GetCollisionPointCount(const CInstance* instance) const
{
    if (!currentContact || (instance != currentA && instance != currentB)) return 0;
    int32_t n = 0;
    for (int32_t m = 0; m < currentContact->manifoldCount; ++m) n += currentContact->manifolds[m].pointCount;
    return n;
}

bool CPhysicsWorld::GetCollisionPosition(const CInstance* instance, int32_t index, float* x, float* y) const
{
    if (!currentContact || (instance != currentA && instance != currentB)) return false;
    int32_t k = 0;
    const PhysicsContactManifold* m = ManifoldOfPoint(currentContact, index, &k);
    if (!m) return false;
    *x = m->points[k][0] / scale;
    *y = m->points[k][1] / scale;
    return true;
}

bool CPhysicsWorld::GetCollisionNormal(const CInstance* instance, int32_t index, float* x, float* y) const
{
    if (!currentContact || (instance != currentA && instance != currentB)) return false;
    int32_t k = 0;
    const PhysicsContactManifold* m = ManifoldOfPoint(currentContact, index, &k);
    if (!m) return false;
    // Always away from the asking instance.
    const float sign = instance == currentB ? -1.0f : 1.0f;
    *x = sign * m->normalX;
    *y = sign * m->normalY;
    return true;
}
