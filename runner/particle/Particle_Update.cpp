// One step of a particle system: aging with death and step spawning, movement, appearance, and
// the emitters' delays and intervals.
#include <climits>
#include <cmath>
#include <vector>

#include "runner/particle/ParticleInternal.h"

#include "runner/debug/Profiler.h"
#include "runner/platform/Random.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/Error.h"

namespace {

// Angles are degrees, counter-clockwise; the motion is worked out in single precision.
constexpr float kDegToRadF = 3.1415927f / 180.0f;
constexpr float kRadToDegF = 180.0f / 3.1415927f;

ParticleRunServices g_runServices;

// Applies a death or step number: n > 0 spawns n, n < 0 spawns one with chance 1 in -n.
void SpawnByNumber(CParticleSystem* s, CParticleEmitter* e, float x, float y, int32_t type, int32_t n)
{
    if (n > 0) {
        ParticleEmitter_Spawn(s, e, x, y, type, n, false, 0);
    } else if (n < 0) {
        if (int32_t(Random_Real(1.0) * -double(n)) == 0) ParticleEmitter_Spawn(s, e, x, y, type, 1, false, 0);
    }
}

// The type of the particles being stepped, and what every particle of it shares: the gravity
// vector (looked up again only when the type changes from one particle to the next).
struct TypeCache {
    int32_t index = INT32_MIN;
    const CParticleType* type = nullptr;
    float gravityX = 0, gravityY = 0;

    const CParticleType* Get(int32_t t)
    {
        if (t == index) return type;
        index = t;
        type = ParticleType_Get(t);
        if (type && type->gravAmount != 0.0f) {
            float gs, gc;
            sincosf(type->gravDir * kDegToRadF, &gs, &gc);
            gravityX = type->gravAmount * gc;
            gravityY = -type->gravAmount * gs;
        }
        return type;
    }
};

// Colour modes 1 and 2 between two colours, as Colour_Merge blends them: per channel
// a (1 - t) + b t in single precision, to the nearest integer with ties to even. t lies within
// 0 .. 1 here, so the channels stay within 0 .. 255 and need none of its wrapping.
inline uint32_t Merge(uint32_t a, uint32_t b, double t)
{
    const float f = float(t);
    uint32_t out = 0;
    for (int c = 0; c < 24; c += 8) {
        const float v = float((a >> c) & 0xFF) * (1.0f - f) + float((b >> c) & 0xFF) * f;
        out |= uint32_t(std::nearbyint(v)) << c;
    }
    return out;
}

inline uint32_t StepColour(const CParticle* p)
{
    switch (p->colourMode) {
    case 0:
        return p->colourParams[0];
    case 1:
        if (p->age <= 0 || p->life <= 0) return p->colourParams[0];
        return Merge(p->colourParams[0], p->colourParams[1], std::fmin(double(p->age) / double(p->life), 1.0));
    case 2: {
        if (p->age <= 0 || p->life <= 0) return p->colourParams[0];
        const double u = std::fmin(2.0 * double(p->age) / double(p->life), 2.0);
        if (u < 1.0) return Merge(p->colourParams[0], p->colourParams[1], u);
        return Merge(p->colourParams[1], p->colourParams[2], u - 1.0);
    }
    default:
        return p->colour;  // modes 3-5 hold the colour drawn at birth
    }
}

// atan2 for a non-zero x: the octant reduced to [0, 1] and the arctangent series of Abramowitz and
// Stegun 4.4.49 (error within 2e-8 radians before rounding to single precision). A few times
// quicker than the library's, which spends its time on cases that cannot occur here.
inline float Atan2(float y, float x)
{
    const float ax = std::fabs(x), ay = std::fabs(y);
    const bool steep = ay > ax;
    const float a = steep ? ax / ay : ay / ax;
    // 1 + a2 s + ... + a16 s^8 in Estrin's form (pairs, then pairs of pairs), s = a^2.
    const float s = a * a, s2 = s * s, s4 = s2 * s2;
    const float p01 = -0.3333314528f + 0.1999355085f * s, p23 = -0.1420889944f + 0.1065626393f * s;
    const float p45 = -0.0752896400f + 0.0429096138f * s, p67 = -0.0161657367f + 0.0028662257f * s;
    const float r0 = p01 + p23 * s2, r1 = p45 + p67 * s2;
    float r = a + a * s * (r0 + r1 * s4);
    if (steep) r = 1.57079637f - r;
    if (x < 0.0f) r = 3.14159274f - r;
    return y < 0.0f ? -r : r;
}

// The wiggles of where a particle goes: triangle waves of -1 .. 1, phased by its seed, over 24
// steps (direction) and 20 steps (speed).
inline float DirectionWiggle(const CParticle* p)
{
    const float k = float((p->age + 3 * p->seed) % 24) / 6.0f;
    return (k > 2.0f ? 4.0f - k : k) - 1.0f;
}
inline float SpeedWiggle(const CParticle* p)
{
    const float k = float((p->age + 4 * p->seed) % 20) / 5.0f;
    return (k > 2.0f ? 4.0f - k : k) - 1.0f;
}

// Degrees of a velocity (x right, y down): counter-clockwise from the right, in [0, 360).
inline float DirectionOf(float vx, float vy, float previous)
{
    float dir = previous;
    if (vx != 0.0f) {
        const float o = Atan2(vy, vx) * kRadToDegF;
        dir = o <= 0.0f ? -o : 360.0f - o;
    } else if (vy > 0.0f) {
        dir = 270.0f;
    } else if (vy < 0.0f) {
        dir = 90.0f;
    }
    // Into [0, 360) by whole turns (a direction that is not finite stays as it is).
    if ((dir < 0.0f || dir >= 360.0f) && std::isfinite(dir)) dir -= std::floor(dir / 360.0f) * 360.0f;
    return dir;
}

// Moves by the direction and speed with their wiggles.
inline void MoveWiggled(CParticle* p, const CParticleType* t)
{
    float md = Particle_Direction(p), ms = p->speed;
    if (t->dirWiggle != 0.0f) md += DirectionWiggle(p) * t->dirWiggle;
    if (t->speedWiggle != 0.0f) ms += SpeedWiggle(p) * t->speedWiggle;
    float sm, cm;
    sincosf(md * kDegToRadF, &sm, &cm);
    p->x += cm * ms;
    p->y -= sm * ms;
}

// Movement and appearance of one particle whose type exists.
inline void MoveAndAppear(CParticle* p, const CParticleType* t, const TypeCache& cache)
{
    p->xPrevious = p->x;
    p->yPrevious = p->y;
    p->speed += t->speedIncr;
    if (p->speed < 0.0f) p->speed = 0.0f;
    if (t->dirIncr != 0.0f) p->direction = Particle_Direction(p) + t->dirIncr;
    p->angle += t->angIncr;
    if (t->gravAmount != 0.0f) {
        // The velocity plus gravity; the new direction is that of the sum (kept as its unit vector),
        // the new speed its length.
        float cd, sd;
        if (p->directionStale) {
            cd = p->dirX;
            sd = p->dirY;
        } else {
            sincosf(p->direction * kDegToRadF, &sd, &cd);
        }
        const float vx = p->speed * cd + cache.gravityX;
        const float vy = -p->speed * sd + cache.gravityY;
        const float speed = std::sqrt(vx * vx + vy * vy);
        if (speed > 0.0f) {
            p->dirX = vx / speed;
            p->dirY = -vy / speed;
            p->directionStale = 1;
        }
        p->speed = speed;
        if (t->dirWiggle == 0.0f && t->speedWiggle == 0.0f) {
            // Without wiggles the move is the velocity itself: cos and sin of the new direction
            // times the new speed, up to their rounding.
            p->x += vx;
            p->y += vy;
        } else {
            MoveWiggled(p, t);
        }
    } else {
        MoveWiggled(p, t);
    }

    p->xSize += t->sizeXIncr;
    if (p->xSize < 0.0f) p->xSize = 0.0f;
    p->ySize += t->sizeYIncr;
    if (p->ySize < 0.0f) p->ySize = 0.0f;
    p->colour = StepColour(p);
    const float tt = p->life > 0 ? 2.0f * float(p->age) / float(p->life) : 1.0f;
    if (tt < 1.0f) p->alpha = (1.0f - tt) * t->alpha1 + tt * t->alpha2;
    else p->alpha = (tt - 1.0f) * t->alpha3 + (2.0f - tt) * t->alpha2;
    if (t->sprite >= 0) {
        const CSprite* sprite = Sprite_GetByIndex(t->sprite);
        if (sprite && sprite->frameCount > 0) {
            const bool skeleton = sprite->type == SPRITE_SKELETON;
            if (!t->animate) {
                p->frame = float(p->startFrame);
            } else if (t->stretch) {
                // A skeleton sprite would spread the length of its first animation; without
                // skeleton data its frame count stands in.
                if (p->life > 0)
                    p->frame = float(p->startFrame) + float(p->age) * float(sprite->frameCount) / float(p->life);
            } else {
                const double rate = skeleton ? (g_runServices.gameSpeed ? g_runServices.gameSpeed() : 30.0) : 1.0;
                if (rate > 0.0) p->frame = float(double(p->frame) + 1.0 / rate);
            }
        }
    }
}

// One step of an emitter's particles: aging with death and step spawning, then movement and
// appearance, particle by particle (no particle's step depends on another's, and the spawns are
// appended, so this is the order of whole passes).
//
// Particles spawned during the pass are aged in it too, so a chain of short-lived types completes
// in one step; but a spawn made by the death of a particle of its own type that would die again at
// once waits for the next pass, and so does any spawn deeper than the number of types (such a chain
// must go round in a circle), so that every pass ends. Those are still moved. A spawn's generation
// is negative when it was made by the death of a particle of its own type.
void StepParticles(CParticleSystem* s, CParticleEmitter* e, std::vector<int32_t>& selfStepErrors)
{
    const int32_t startCount = e->count;
    const int32_t depthLimit = ParticleType_Count();
    TypeCache cache;
    // The live particles move to the front in their order as the pass goes (every swap is behind
    // the particle being stepped; spawns are appended after it); the dead blocks go behind them for
    // reuse.
    int32_t live = 0;
    for (int32_t i = 0; i < e->count; ++i) {
        CParticle* p = e->particles[i];
        const CParticleType* t = cache.Get(p->type);
        int32_t depth = 0;
        bool age = true;
        if (i >= startCount) {
            depth = p->passDepth;
            const bool ownKind = depth < 0;
            if (ownKind) depth = -depth;
            age = depth <= depthLimit && !(ownKind && p->age + 1 >= p->life);
        }
        if (age) {
            ++p->age;
            if (p->age >= p->life) {
                p->alive = 0;
                if (t) {
                    Particle_SetSpawnDepth(t->deathType == p->type ? -(depth + 1) : depth + 1);
                    SpawnByNumber(s, e, p->x, p->y, t->deathType, t->deathNumber);
                    Particle_SetSpawnDepth(0);
                }
            }
            if (p->alive && t && t->stepNumber != 0) {
                if (t->stepType == p->type) {
                    selfStepErrors.push_back(p->type);
                } else {
                    Particle_SetSpawnDepth(depth + 1);
                    SpawnByNumber(s, e, p->x, p->y, t->stepType, t->stepNumber);
                    Particle_SetSpawnDepth(0);
                }
            }
        }
        if (!p->alive) continue;
        if (t) MoveAndAppear(p, t, cache);
        p->passDepth = 0;
        if (i != live) {
            e->particles[i] = e->particles[live];
            e->particles[live] = p;
        }
        ++live;
    }
    e->count = live;
}

double TimeStep(int32_t unit)
{
    if (unit == kPartUnitFrames) return 1.0;
    const int64_t us = g_runServices.stepDeltaMicroseconds ? g_runServices.stepDeltaMicroseconds() : 0;
    return double(float(double(us) * 1e-06));
}

}  // namespace

float Particle_Direction(CParticle* p)
{
    if (p->directionStale) {
        p->direction = DirectionOf(p->dirX, -p->dirY, p->direction);
        p->directionStale = 0;
    }
    return p->direction;
}

ParticleRunServices& Particle_RunServices() { return g_runServices; }

void ParticleSystem_Update(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    std::vector<int32_t> selfStepErrors;
    for (int32_t i = 0; i < s->emitterCount; ++i) {
        CParticleEmitter* e = s->emitters[i];
        if (!e->enabled || !(e->exists || e->dying)) continue;
        StepParticles(s, e, selfStepErrors);
        if (e->delayLeft > 0.0) {
            e->delayLeft -= TimeStep(e->delayUnit);
            if (e->delayLeft <= 0.0) ParticleEmitter_Burst(system, i, e->particleType, e->number);
            continue;  // the delay's step ends the emitter's step
        }
        if (e->mode != 1) {
            e->intervalLeft -= TimeStep(e->intervalUnit);
            if (e->intervalLeft <= 0.0) {
                ParticleEmitter_Burst(system, i, e->particleType, e->number);
                ParticleEmitter_RedrawInterval(e);
            }
        }
        if (e->count == 0) e->dying = false;
        // A burst may have grown the emitter list: the record pointers stay valid, the list is
        // read again through s.
    }
    // Reported once the system is whole again: the report may not return.
    for (size_t k = 0; k < selfStepErrors.size(); ++k)
        VM_Error("Error: a particle cannot spawn another of the same type");
    Particle_ReportRefused();
}

void ParticleSystem_UpdateAll()
{
    ProfilerScope region(kProfilerKindEngine, kProfRegionParticleUpdateAll);
    for (int32_t i = 0; i < ParticleSystem_Count(); ++i) {
        CParticleSystem* s = ParticleSystem_Get(i);
        if (s && s->automaticUpdate) ParticleSystem_Update(i);
    }
}
