// One step of a particle system: aging with death and step spawning, movement, appearance, and
// the emitters' delays and intervals.
#include <cmath>
#include <vector>

#include "runner/particle/ParticleInternal.h"
#include "runner/platform/Random.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Sprite_Main.h"
#include "runner/value/Error.h"

namespace {

constexpr double kDegToRadD = 3.1415927 / 180.0;
// A particle spawned in a pass by the death of a particle of its own type is not aged in that pass.
constexpr int32_t kNotThisPass = INT32_MAX;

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

// Aging. Particles spawned during the pass are aged in it too, so a chain of short-lived types
// completes in one step; but a spawn made by the death of a particle of its own type waits for the
// next pass, and so does any spawn deeper than the number of types (such a chain must go round in
// a circle), so that every pass ends.
void AgeParticles(CParticleSystem* s, CParticleEmitter* e, std::vector<int32_t>& selfStepErrors)
{
    const int32_t startCount = e->count;
    const int32_t depthLimit = ParticleType_Count();
    for (int32_t i = 0; i < e->count; ++i) {
        CParticle* p = e->particles[i];
        int32_t depth = 0;
        if (i >= startCount) {
            depth = p->passDepth;
            if (depth == kNotThisPass || depth > depthLimit) continue;
        }
        const CParticleType* t = ParticleType_Get(p->type);
        ++p->age;
        if (p->age >= p->life) {
            p->alive = 0;
            if (t) {
                Particle_SetSpawnDepth(t->deathType == p->type ? kNotThisPass : depth + 1);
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
    // The live particles move to the front in their order; the dead blocks go behind them for reuse.
    int32_t live = 0;
    for (int32_t i = 0; i < e->count; ++i) {
        CParticle* p = e->particles[i];
        if (!p->alive) continue;
        if (i != live) {
            e->particles[i] = e->particles[live];
            e->particles[live] = p;
        }
        p->passDepth = 0;
        ++live;
    }
    e->count = live;
}

void MoveAndAppear(CParticleEmitter* e)
{
    const int32_t n = e->count;
    for (int32_t i = 0; i < n; ++i) {
        CParticle* p = e->particles[i];
        const CParticleType* t = ParticleType_Get(p->type);
        if (!t) continue;
        // Movement.
        p->xPrevious = p->x;
        p->yPrevious = p->y;
        p->speed += t->speedIncr;
        if (p->speed < 0.0f) p->speed = 0.0f;
        p->direction += t->dirIncr;
        p->angle += t->angIncr;
        if (t->gravAmount != 0.0f) {
            const double d = double(p->direction) * kDegToRadD, gd = double(t->gravDir) * kDegToRadD;
            const double vx = double(p->speed) * std::cos(d) + double(t->gravAmount) * std::cos(gd);
            const double vy = -double(p->speed) * std::sin(d) - double(t->gravAmount) * std::sin(gd);
            double dir = p->direction;
            if (vx != 0.0) {
                const double o = std::atan2(vy, vx) * (180.0 / 3.1415927);
                dir = o <= 0.0 ? -o : 360.0 - o;
            } else if (vy > 0.0) {
                dir = 270.0;
            } else if (vy < 0.0) {
                dir = 90.0;
            }
            // Into [0, 360) by whole turns (a direction that is not finite stays as it is).
            if (std::isfinite(dir)) dir -= std::floor(dir / 360.0) * 360.0;
            p->direction = float(dir);
            p->speed = float(std::sqrt(vx * vx + vy * vy));
        }
        const float k1 = float((p->age + 3 * p->seed) % 24) / 6.0f;
        const float w1 = (k1 > 2.0f ? 4.0f - k1 : k1) - 1.0f;
        const float k2 = float((p->age + 4 * p->seed) % 20) / 5.0f;
        const float w2 = (k2 > 2.0f ? 4.0f - k2 : k2) - 1.0f;
        const double md = double(p->direction + w1 * t->dirWiggle) * kDegToRadD;
        const double ms = double(p->speed + w2 * t->speedWiggle);
        p->x = float(double(p->x) + std::cos(md) * ms);
        p->y = float(double(p->y) - std::sin(md) * ms);

        // Appearance.
        p->xSize += t->sizeXIncr;
        if (p->xSize < 0.0f) p->xSize = 0.0f;
        p->ySize += t->sizeYIncr;
        if (p->ySize < 0.0f) p->ySize = 0.0f;
        if (p->colourMode != 0) p->colour = Particle_ComputeColour(p->colourMode, p->colourParams, p->age, p->life,
                                                                   p->colour, false);
        else p->colour = p->colourParams[0];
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
}

double TimeStep(int32_t unit)
{
    if (unit == kPartUnitFrames) return 1.0;
    const int64_t us = g_runServices.stepDeltaMicroseconds ? g_runServices.stepDeltaMicroseconds() : 0;
    return double(float(double(us) * 1e-06));
}

}  // namespace

ParticleRunServices& Particle_RunServices() { return g_runServices; }

void ParticleSystem_Update(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    std::vector<int32_t> selfStepErrors;
    for (int32_t i = 0; i < s->emitterCount; ++i) {
        CParticleEmitter* e = s->emitters[i];
        if (!e->enabled || !(e->exists || e->dying)) continue;
        AgeParticles(s, e, selfStepErrors);
        MoveAndAppear(e);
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
}

void ParticleSystem_UpdateAll()
{
    for (int32_t i = 0; i < ParticleSystem_Count(); ++i) {
        CParticleSystem* s = ParticleSystem_Get(i);
        if (s && s->automaticUpdate) ParticleSystem_Update(i);
    }
}
