#include "runner/physics/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "runner/physics/PhysicsGeometry.h"

namespace {

// Neighbours between these weights push: a particle with one neighbour's worth of weight or less
// feels no pressure, and crowding past five neighbours' worth adds no more.
constexpr float kMinParticleWeight = 1.0f;
constexpr float kMaxParticleWeight = 5.0f;
// The pressure never exceeds this share of the critical pressure (density x critical velocity^2).
constexpr float kMaxParticlePressure = 0.25f;
// Spacing of the particles a group is filled with, in diameters.
constexpr float kParticleStride = 0.75f;

constexpr uint32_t kCellBias = 0x80000000u;
// The most grid points one group's shape is tested at (and so the most particles it can make).
constexpr int64_t kMaxGroupGrid = int64_t(1) << 22;

int32_t CellOf(float v, float inverseSize)
{
    const float c = std::floor(v * inverseSize);
    if (!(c > -1e9f)) return -1000000000;  // NaN and far outliers share a corner cell
    return c < 1e9f ? int32_t(c) : 1000000000;
}

uint64_t CellKey(int32_t x, int32_t y) { return (uint64_t(uint32_t(y) + kCellBias) << 32) | (uint32_t(x) + kCellBias); }

class ParticleFixtureQuery final : public b2QueryCallback {
public:
    std::vector<b2Fixture*>* found;
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (!fixture->IsSensor()) found->push_back(fixture);
        return true;
    }
};

}  // namespace

CPhysicsParticleSystem::~CPhysicsParticleSystem()
{
    for (Group* g : groups) delete g;
}

float CPhysicsParticleSystem::Mass() const
{
    const float stride = kParticleStride * 2 * radius;
    return density * stride * stride;
}

int32_t CPhysicsParticleSystem::CreateParticle(uint32_t particleFlags, b2Vec2 p, b2Vec2 v, uint32_t rgba, int32_t user,
                                               int32_t handle)
{
    if (maxCount > 0 && Count() >= maxCount) return -1;
    position.push_back(p);
    velocity.push_back(v);
    flags.push_back(particleFlags);
    colour.push_back(rgba);
    userData.push_back(user);
    group.push_back(handle);
    return Count() - 1;
}

int32_t CPhysicsParticleSystem::DestroyInCircle(b2Vec2 centre, float r)
{
    int32_t n = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (b2DistanceSquared(position[size_t(i)], centre) <= r * r) flags[size_t(i)] |= kParticleZombie, ++n;
    return n;
}

int32_t CPhysicsParticleSystem::DestroyInBox(b2Vec2 centre, float halfWidth, float halfHeight)
{
    int32_t n = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const b2Vec2 d = position[size_t(i)] - centre;
        if (std::fabs(d.x) <= std::fabs(halfWidth) && std::fabs(d.y) <= std::fabs(halfHeight))
            flags[size_t(i)] |= kParticleZombie, ++n;
    }
    return n;
}

int32_t CPhysicsParticleSystem::DestroyInPolygon(const std::vector<b2Vec2>& points)
{
    const std::vector<b2Vec2> hull = Physics_ConvexHull(points.data(), int32_t(points.size()), 0);
    int32_t n = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (Physics_InsideConvex(hull, position[size_t(i)])) flags[size_t(i)] |= kParticleZombie, ++n;
    return n;
}

// ---- groups ----

int32_t CPhysicsParticleSystem::CreateGroup(const ParticleGroupDef& def)
{
    const ParticleShape& s = def.shape;
    std::vector<b2Vec2> hull;
    b2AABB box;
    switch (s.kind) {
    case ParticleShape::kCircle:
        box.lowerBound.Set(-s.radius, -s.radius);
        box.upperBound.Set(s.radius, s.radius);
        break;
    case ParticleShape::kBox:
        box.lowerBound.Set(-std::fabs(s.halfWidth), -std::fabs(s.halfHeight));
        box.upperBound = -box.lowerBound;
        break;
    case ParticleShape::kPolygon:
        hull = Physics_ConvexHull(s.points.data(), int32_t(s.points.size()), 0.5f * b2_linearSlop);
        if (hull.size() < 3 || Physics_PolygonArea(hull.data(), int32_t(hull.size())) <= kPhysicsMinPolygonArea)
            return -1;
        box.lowerBound = box.upperBound = hull[0];
        for (const b2Vec2& v : hull) {
            box.lowerBound = b2Min(box.lowerBound, v);
            box.upperBound = b2Max(box.upperBound, v);
        }
        break;
    default:
        return -1;
    }
    const float stride = kParticleStride * 2 * radius;
    // The stride grid over the shape's box; a box of more points than any group could hold (a
    // shape far larger than the particles) makes no group rather than filling memory.
    const double rowsWanted = (double(box.upperBound.y) - box.lowerBound.y) / stride + 2;
    const double columnsWanted = (double(box.upperBound.x) - box.lowerBound.x) / stride + 2;
    if (!(stride > 0) || !(rowsWanted * columnsWanted <= double(kMaxGroupGrid))) return -1;
    // The handle: the first free slot, else the first slot of a grown table.
    int32_t handle = -1;
    for (size_t k = 0; k < groups.size() && handle < 0; ++k)
        if (!groups[k]) handle = int32_t(k);
    if (handle < 0) {
        const size_t n = groups.size();
        groups.resize((3 * n + 3) / 2, nullptr);
        handle = int32_t(n);
    }
    auto* g = new Group();
    g->flags = def.groupFlags;
    g->strength = def.strength;
    g->destroyAutomatically = def.destroyAutomatically;
    g->userData = def.userData;
    g->position = def.position;
    g->angle = def.angle;
    groups[size_t(handle)] = g;

    const b2Rot q(def.angle);
    // Rows and columns on the stride grid of the group's own frame; the test is the shape's own.
    const float y0 = std::floor(box.lowerBound.y / stride) * stride, x0 = std::floor(box.lowerBound.x / stride) * stride;
    const int32_t rows = int32_t((box.upperBound.y - y0) / stride + 1);
    const int32_t columns = int32_t((box.upperBound.x - x0) / stride + 1);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            const b2Vec2 local(x0 + float(c) * stride, y0 + float(r) * stride);
            bool inside = false;
            if (s.kind == ParticleShape::kCircle) inside = local.LengthSquared() <= s.radius * s.radius;
            else if (s.kind == ParticleShape::kBox)
                inside = std::fabs(local.x) <= std::fabs(s.halfWidth) && std::fabs(local.y) <= std::fabs(s.halfHeight);
            else inside = Physics_InsideConvex(hull, local);
            if (!inside) continue;
            const b2Vec2 p = def.position + b2Mul(q, local);
            const b2Vec2 v = def.linearVelocity + b2Cross(def.angularVelocity, p - def.position);
            if (CreateParticle(def.flags, p, v, def.colour, def.userData, handle) < 0) return handle;
        }
    return handle;
}

CPhysicsParticleSystem::Group* CPhysicsParticleSystem::GetGroup(int32_t handle) const
{
    return handle >= 0 && size_t(handle) < groups.size() ? groups[size_t(handle)] : nullptr;
}

// As the library joins two groups: their particles move to the end of the array, those of `to`
// first and then those of `from`, each in its own order, while the others keep theirs; the joined
// group carries the flags of both.
bool CPhysicsParticleSystem::JoinGroups(int32_t to, int32_t from)
{
    Group* into = GetGroup(to);
    Group* gone = GetGroup(from);
    if (to == from || !into || !gone) return false;
    std::vector<size_t> order;
    order.reserve(position.size());
    for (int32_t pass : {-1, to, from})
        for (size_t i = 0; i < position.size(); ++i) {
            const int32_t g = group[i];
            if (pass == -1 ? (g != to && g != from) : g == pass) order.push_back(i);
        }
    auto permute = [&order](auto& v) {
        auto moved = v;
        for (size_t k = 0; k < order.size(); ++k) moved[k] = v[order[k]];
        v.swap(moved);
    };
    permute(position);
    permute(velocity);
    permute(flags);
    permute(colour);
    permute(userData);
    permute(group);
    for (int32_t& g : group)
        if (g == from) g = to;
    into->flags |= gone->flags;
    delete gone;
    groups[size_t(from)] = nullptr;
    return true;
}

void CPhysicsParticleSystem::DestroyGroup(int32_t handle)
{
    if (!GetGroup(handle)) return;
    for (int32_t i = 0; i < Count(); ++i)
        if (group[size_t(i)] == handle) {
            flags[size_t(i)] |= kParticleZombie;
            group[size_t(i)] = -1;
        }
    delete groups[size_t(handle)];
    groups[size_t(handle)] = nullptr;
}

int32_t CPhysicsParticleSystem::GroupCount(int32_t handle) const
{
    if (!GetGroup(handle)) return 0;
    return int32_t(std::count(group.begin(), group.end(), handle));
}

CPhysicsParticleSystem::GroupStats CPhysicsParticleSystem::Statistics(int32_t handle) const
{
    GroupStats s;
    const float m = Mass();
    int32_t n = 0;
    ForEachInGroup(handle, [&](int32_t i) {
        s.centre += position[size_t(i)];
        s.velocity += velocity[size_t(i)];
        ++n;
    });
    if (!n) return s;
    s.mass = m * float(n);
    s.centre *= 1.0f / float(n);
    s.velocity *= 1.0f / float(n);
    float angular = 0;
    ForEachInGroup(handle, [&](int32_t i) {
        const b2Vec2 r = position[size_t(i)] - s.centre;
        s.inertia += m * r.LengthSquared();
        angular += m * b2Cross(r, velocity[size_t(i)] - s.velocity);
    });
    s.angularVelocity = s.inertia > 0 ? angular / s.inertia : 0;
    return s;
}

// ---- the step ----

void CPhysicsParticleSystem::RemoveZombies()
{
    std::vector<int32_t> remaining(groups.size(), 0);
    size_t w = 0;
    for (size_t i = 0; i < position.size(); ++i) {
        if (flags[i] & kParticleZombie) continue;
        if (w != i) {
            position[w] = position[i];
            velocity[w] = velocity[i];
            flags[w] = flags[i];
            colour[w] = colour[i];
            userData[w] = userData[i];
            group[w] = group[i];
        }
        if (group[w] >= 0 && size_t(group[w]) < remaining.size()) ++remaining[size_t(group[w])];
        ++w;
    }
    position.resize(w);
    velocity.resize(w);
    flags.resize(w);
    colour.resize(w);
    userData.resize(w);
    group.resize(w);
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g] && groups[g]->destroyAutomatically && remaining[g] == 0) {
            delete groups[g];
            groups[g] = nullptr;
        }
}

// Pairs closer than a diameter, found through a grid of diameter-sized cells: the particles sorted
// by cell, each one meeting those after it in its own cell and the next, and those of the three
// cells below it.
void CPhysicsParticleSystem::FindContacts()
{
    const size_t n = position.size();
    const float diameter = 2 * radius, inverse = 1.0f / diameter, d2 = diameter * diameter;
    std::vector<std::pair<uint64_t, int32_t>> cells(n);
    for (size_t i = 0; i < n; ++i)
        cells[i] = {CellKey(CellOf(position[i].x, inverse), CellOf(position[i].y, inverse)), int32_t(i)};
    std::sort(cells.begin(), cells.end());
    m_keys.resize(n);
    m_order.resize(n);
    for (size_t i = 0; i < n; ++i) m_keys[i] = cells[i].first, m_order[i] = cells[i].second;
    m_contacts.clear();
    m_weight.assign(n, 0.0f);
    auto meet = [&](int32_t a, int32_t b) {
        if ((flags[size_t(a)] & flags[size_t(b)] & kParticleWall) != 0) return;
        const b2Vec2 d = position[size_t(b)] - position[size_t(a)];
        const float l2 = d.LengthSquared();
        if (l2 >= d2) return;
        const float l = std::sqrt(l2);
        const float w = 1 - l * inverse;
        m_contacts.push_back({a, b, w, l > b2_epsilon ? (1.0f / l) * d : b2Vec2(0, 1)});
        m_weight[size_t(a)] += w;
        m_weight[size_t(b)] += w;
    };
    size_t below = 0;
    for (size_t a = 0; a < n; ++a) {
        const uint64_t key = m_keys[a];
        for (size_t b = a + 1; b < n && m_keys[b] <= key + 1; ++b) meet(m_order[a], m_order[b]);
        const int32_t x = int32_t(uint32_t(key) - kCellBias), y = int32_t(uint32_t(key >> 32) - kCellBias);
        if (y == INT32_MAX) continue;
        const uint64_t first = CellKey(x == INT32_MIN ? x : x - 1, y + 1), last = CellKey(x == INT32_MAX ? x : x + 1, y + 1);
        while (below < n && m_keys[below] < first) ++below;
        for (size_t b = below; b < n && m_keys[b] <= last; ++b) meet(m_order[a], m_order[b]);
    }
}

// Visits only the cells that hold particles: a run of keys past the box's right edge jumps to the
// next row, one left of it to the box's left edge, so far-flung particles cost no empty rows.
template <class F>
void CPhysicsParticleSystem::ForEachInCells(int32_t x0, int32_t y0, int32_t x1, int32_t y1, F&& f) const
{
    const uint64_t end = CellKey(x1, y1);
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), CellKey(x0, y0));
    while (it != m_keys.end() && *it <= end) {
        const int32_t x = int32_t(uint32_t(*it) - kCellBias), y = int32_t(uint32_t(*it >> 32) - kCellBias);
        if (x < x0) {
            it = std::lower_bound(it, m_keys.end(), CellKey(x0, y));
        } else if (x > x1) {
            if (y == INT32_MAX) break;
            it = std::lower_bound(it, m_keys.end(), CellKey(x0, y + 1));
        } else {
            f(m_order[size_t(it - m_keys.begin())]);
            ++it;
        }
    }
}

// The fixtures a step can reach: those whose boxes meet the particles' box grown by a diameter
// and by the farthest any particle moves in the step (sensors never stop particles).
void CPhysicsParticleSystem::FindNearFixtures(float dt, b2World* world)
{
    m_near.clear();
    const float diameter = 2 * radius;
    float maxMove = 0;
    b2AABB all;
    all.lowerBound.Set(b2_maxFloat, b2_maxFloat);
    all.upperBound.Set(-b2_maxFloat, -b2_maxFloat);
    for (size_t i = 0; i < position.size(); ++i) {
        const b2Vec2 p = position[i], q = p + dt * velocity[i];
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
        all.lowerBound = b2Min(all.lowerBound, b2Min(p, q));
        all.upperBound = b2Max(all.upperBound, b2Max(p, q));
        maxMove = std::max(maxMove, dt * velocity[i].Length());
    }
    if (!(all.lowerBound.x <= all.upperBound.x)) return;
    const b2Vec2 margin(diameter, diameter);
    all.lowerBound -= margin;
    all.upperBound += margin;
    std::vector<b2Fixture*> fixtures;
    ParticleFixtureQuery query;
    query.found = &fixtures;
    world->QueryAABB(&query, all);
    const b2Vec2 reach(diameter + maxMove, diameter + maxMove);
    for (b2Fixture* f : fixtures)
        for (int32_t c = 0; c < f->GetShape()->GetChildCount(); ++c) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), c);
            box.lowerBound -= reach;
            box.upperBound += reach;
            m_near.push_back({f, c, box});
        }
}

// A particle within a diameter of a fixture weighs on it as on a neighbour: weight 1 at the
// surface, 0 a diameter away.
void CPhysicsParticleSystem::FindBodyContacts()
{
    m_bodyContacts.clear();
    const float diameter = 2 * radius, inverse = 1.0f / diameter;
    const float particleInverseMass = 1.0f / Mass();
    for (const NearFixture& nf : m_near) {
        b2Body* body = nf.fixture->GetBody();
        const float bodyMass = body->GetMass();
        const float inverseMass = bodyMass > 0 ? 1.0f / bodyMass : 0.0f;
        const float inertia = body->GetInertia() - bodyMass * body->GetLocalCenter().LengthSquared();
        const float inverseInertia = inertia > 0 ? 1.0f / inertia : 0.0f;
        ForEachInCells(CellOf(nf.box.lowerBound.x, inverse), CellOf(nf.box.lowerBound.y, inverse),
                       CellOf(nf.box.upperBound.x, inverse), CellOf(nf.box.upperBound.y, inverse), [&](int32_t i) {
                           if (flags[size_t(i)] & kParticleWall) return;
                           float d;
                           b2Vec2 n;
                           const b2Vec2 p = position[size_t(i)];
                           if (!Physics_ShapeDistance(nf.fixture->GetShape(), nf.child, body->GetTransform(), p, &d, &n) ||
                               !(d < diameter))
                               return;
                           const float rn = b2Cross(p - body->GetWorldCenter(), n);
                           const float invM = particleInverseMass + inverseMass + inverseInertia * rn * rn;
                           const float w = std::min(1 - d * inverse, 1.0f);
                           m_bodyContacts.push_back({i, body, w, -n, invM > 0 ? 1.0f / invM : 0.0f});
                           m_weight[size_t(i)] += w;
                       });
    }
}

// Pressure pushes crowded neighbours apart, and particles off the fixtures they crowd (the
// fixture's body takes the push back).
void CPhysicsParticleSystem::SolvePressure(float dt)
{
    if (!(density > 0)) return;
    const float diameter = 2 * radius;
    const float criticalVelocity = diameter / dt;
    const float criticalPressure = density * criticalVelocity * criticalVelocity;
    const float pressurePerWeight = pressureStrength * criticalPressure;
    const float maxPressure = kMaxParticlePressure * criticalPressure;
    const float velocityPerPressure = dt / (density * diameter);
    const float inverseMass = 1.0f / Mass();
    std::vector<float>& pressure = m_weight;  // weights turn into pressures in place
    for (float& h : pressure) {
        const float w = std::min(h, kMaxParticleWeight) - kMinParticleWeight;
        h = b2Clamp(pressurePerWeight * std::max(w, 0.0f), 0.0f, maxPressure);
    }
    for (const BodyContact& c : m_bodyContacts) {
        const float h = pressure[size_t(c.particle)] + pressurePerWeight * c.weight;
        const b2Vec2 f = (velocityPerPressure * c.weight * c.mass * h) * c.normal;
        velocity[size_t(c.particle)] -= inverseMass * f;
        if (c.body->GetType() == b2_dynamicBody) c.body->ApplyLinearImpulse(f, position[size_t(c.particle)], true);
    }
    for (const Contact& c : m_contacts) {
        const b2Vec2 f = (velocityPerPressure * c.weight * (pressure[size_t(c.a)] + pressure[size_t(c.b)])) * c.normal;
        if (!(flags[size_t(c.a)] & kParticleWall)) velocity[size_t(c.a)] -= f;
        if (!(flags[size_t(c.b)] & kParticleWall)) velocity[size_t(c.b)] += f;
    }
}

// Damping takes out the speed at which neighbours, or a particle and a fixture, approach.
void CPhysicsParticleSystem::SolveDamping(float dt)
{
    const float quadratic = dt / (2 * radius);  // one over the critical velocity
    const float inverseMass = 1.0f / Mass();
    for (const BodyContact& c : m_bodyContacts) {
        b2Vec2& v = velocity[size_t(c.particle)];
        const b2Vec2 p = position[size_t(c.particle)];
        const float vn = b2Dot(c.body->GetLinearVelocityFromWorldPoint(p) - v, c.normal);
        if (vn >= 0) continue;
        const float d = std::max(damping * c.weight, std::min(-quadratic * vn, 0.5f));
        const b2Vec2 f = (d * c.mass * vn) * c.normal;
        v += inverseMass * f;
        if (c.body->GetType() == b2_dynamicBody) c.body->ApplyLinearImpulse(-f, p, true);
    }
    for (const Contact& c : m_contacts) {
        const bool wallA = (flags[size_t(c.a)] & kParticleWall) != 0, wallB = (flags[size_t(c.b)] & kParticleWall) != 0;
        b2Vec2& va = velocity[size_t(c.a)];
        b2Vec2& vb = velocity[size_t(c.b)];
        const float vn = b2Dot(vb - va, c.normal);
        if (vn >= 0) continue;
        const float d = std::max(damping * c.weight, std::min(-quadratic * vn, 0.5f));
        // Two equal masses share the change; a wall takes none of it.
        const float share = wallA || wallB ? 1.0f : 0.5f;
        const b2Vec2 g = (d * vn * share) * c.normal;
        if (!wallA) va += g;
        if (!wallB) vb -= g;
    }
}

// Each rigid group moves as one body: its particles take the velocities that carry them exactly to
// the group's next place (its centre moved by the mean velocity, turned about it by the angular
// velocity), and the group's transform follows.
void CPhysicsParticleSystem::SolveRigid(float dt)
{
    bool any = false;
    for (Group* g : groups) any |= g && (g->flags & kParticleGroupRigid);
    if (!any) return;
    for (size_t h = 0; h < groups.size(); ++h) {
        Group* g = groups[h];
        if (!g || !(g->flags & kParticleGroupRigid)) continue;
        const GroupStats s = Statistics(int32_t(h));
        if (s.mass <= 0) continue;
        const b2Rot turn(s.angularVelocity * dt);
        const b2Vec2 centre = s.centre + dt * s.velocity;
        ForEachInGroup(int32_t(h), [&](int32_t i) {
            if (flags[size_t(i)] & kParticleWall) return;
            const b2Vec2 p = position[size_t(i)];
            velocity[size_t(i)] = (1.0f / dt) * (centre + b2Mul(turn, p - s.centre) - p);
        });
        g->position = centre + b2Mul(turn, g->position - s.centre);
        g->angle += s.angularVelocity * dt;
    }
}

// A particle whose path this step would cross a fixture lands just outside it instead; what it
// loses goes to a dynamic body as an impulse.
void CPhysicsParticleSystem::SolveCollision(float dt)
{
    const float inverse = 1.0f / (2 * radius);
    const float mass = Mass();
    for (const NearFixture& nf : m_near)
        ForEachInCells(CellOf(nf.box.lowerBound.x, inverse), CellOf(nf.box.lowerBound.y, inverse),
                       CellOf(nf.box.upperBound.x, inverse), CellOf(nf.box.upperBound.y, inverse), [&](int32_t i) {
                           if (flags[size_t(i)] & kParticleWall) return;
                           const b2Vec2 p1 = position[size_t(i)], p2 = p1 + dt * velocity[size_t(i)];
                           b2RayCastOutput out;
                           if (p1 == p2 || !nf.fixture->RayCast(&out, {p1, p2, 1.0f}, nf.child)) return;
                           const b2Vec2 landing = p1 + out.fraction * (p2 - p1) + b2_linearSlop * out.normal;
                           const b2Vec2 v = (1.0f / dt) * (landing - p1);
                           b2Body* body = nf.fixture->GetBody();
                           if (body->GetType() == b2_dynamicBody)
                               body->ApplyLinearImpulse(mass * (velocity[size_t(i)] - v), landing, true);
                           velocity[size_t(i)] = v;
                       });
}

// After the move: a particle inside a fixture (made there, or pushed in by a moving body) is put
// back on its surface and loses its speed into it.
void CPhysicsParticleSystem::SolvePenetration()
{
    const float inverse = 1.0f / (2 * radius);
    for (const NearFixture& nf : m_near)
        ForEachInCells(CellOf(nf.box.lowerBound.x, inverse), CellOf(nf.box.lowerBound.y, inverse),
                       CellOf(nf.box.upperBound.x, inverse), CellOf(nf.box.upperBound.y, inverse), [&](int32_t i) {
                           if (flags[size_t(i)] & kParticleWall) return;
                           b2Vec2& p = position[size_t(i)];
                           const b2Body* body = nf.fixture->GetBody();
                           float d;
                           b2Vec2 n;
                           if (!Physics_ShapeDistance(nf.fixture->GetShape(), nf.child, body->GetTransform(), p, &d, &n) ||
                               d >= 0)
                               return;
                           p += (b2_linearSlop - d) * n;
                           b2Vec2& v = velocity[size_t(i)];
                           const float vn = b2Dot(v - body->GetLinearVelocityFromWorldPoint(p), n);
                           if (vn < 0) v -= vn * n;
                       });
}

void CPhysicsParticleSystem::Step(float dt, b2World* world)
{
    RemoveZombies();
    if (position.empty() || !(dt > 0) || !(radius > 0)) return;
    const b2Vec2 g = (dt * gravityScale) * world->GetGravity();
    for (size_t i = 0; i < position.size(); ++i) {
        if (flags[i] & kParticleWall) velocity[i].SetZero();
        else velocity[i] += g;
    }
    FindContacts();
    FindNearFixtures(dt, world);
    FindBodyContacts();
    SolvePressure(dt);
    SolveDamping(dt);
    SolveRigid(dt);
    SolveCollision(dt);
    for (size_t i = 0; i < position.size(); ++i)
        if (!(flags[i] & kParticleWall)) position[i] += dt * velocity[i];
    SolvePenetration();
}
