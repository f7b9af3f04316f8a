// Emitters: spawning particles, emission into a region, the emitter slots of a system and their
// setters, and the delay and interval draws.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runner/particle/ParticleInternal.h"
#include "runner/platform/MemoryManager.h"
#include "runner/platform/Random.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"

namespace {

// Rises when Create fills a slot and falls when Destroy ends an emitter or DeleteAll removes one
// that still exists. A destroyed emitter that is still dying has already left the count.
int32_t g_liveEmitters = 0;
ParticleAllocStats g_allocStats;
// Stamped into the passDepth of each particle at spawning, so it must be set before the spawn it
// is meant for.
int32_t g_spawnDepth = 0;
// The particles of the first request refused since the last report (0: none).
int64_t g_refused = 0;

// min + Random_Real(1) x (max - min) when the range is open, min otherwise (no draw).
float RangeDraw(float min, float max)
{
    // A reversed range counts as closed: 5 to 2 gives 5.
    const float r = max - min;
    if (r > 0.0f) return float(double(min) + Random_Real(1.0) * double(r));
    return min;
}

// The count of a negative emission number, a spawn number or a delay range as a draw bound: never
// 0 (a bound of 0 would be a division by zero in the generator's remainder), never beyond int32.
int32_t DrawBound(double r)
{
    // Written as a negated comparison so that NaN lands here too and never reaches the integer
    // conversion.
    if (!(r >= 1.0)) return 1;
    if (r >= double(INT32_MAX)) return INT32_MAX;
    return int32_t(r);
}

CParticle* NewBlock()
{
    // Counted before the allocation, so a failed attempt is included.
    ++g_allocStats.blocks;
    return static_cast<CParticle*>(KZ_CALLOC(sizeof(CParticle)));
}

// A request the emitter could not hold within its bound is refused whole and noted for the report.
bool Admit(const CParticleEmitter* e, int64_t n)
{
    // The sum is taken in 64 bits because count plus a large request could overflow int32.
    if (int64_t(e->count) + n <= kParticleMostPerEmitter) return true;
    if (g_refused == 0) g_refused = n;
    return false;
}

}  // namespace

void Particle_SetSpawnDepth(int32_t depth) { g_spawnDepth = depth; }
const ParticleAllocStats& Particle_AllocStats() { return g_allocStats; }
int32_t ParticleEmitter_LiveCount() { return g_liveEmitters; }
void ParticleEmitter_CountDown() { --g_liveEmitters; }

void Particle_ReportRefused()
{
    if (g_refused == 0) return;
    const long long n = (long long)g_refused;
    // Cleared before the error is raised, so the same refusal cannot be reported twice even if
    // VM_Error does not return here.
    g_refused = 0;
    VM_Error("Error: a particle emitter cannot take %lld more particles (at most %d at once)", n,
             kParticleMostPerEmitter);
}

// Makes room for n more particles without touching count. On failure the old array and capacity
// remain valid, because both are replaced only after the reallocation succeeds.
bool ParticleEmitter_Reserve(CParticleEmitter* e, int32_t n)
{
    if (n < 0) n = 0;
    const int64_t need = int64_t(e->count) + n;
    // The comparison is strict, so one spare slot remains after n particles are added. With count
    // 0 and n 10, the array grows to 110 slots, and needs up to 109 then pass without growing.
    if (int64_t(e->capacity) > need) return true;
    const int64_t slots = need + 100;
    ++g_allocStats.arrayGrowths;
    // The memory manager reports a block it cannot have; the array stays as it was then.
    auto** grown = static_cast<CParticle**>(KZ_REALLOC(e->particles, uint64_t(slots) * sizeof(CParticle*)));
    if (!grown) return false;
    // New slots must be null: Spawn takes a non-null slot for a block it can fill, and
    // FreeParticles passes each slot up to capacity to KZ_FREE.
    std::memset(grown + e->capacity, 0, size_t(slots - e->capacity) * sizeof(CParticle*));
    e->particles = grown;
    e->capacity = int32_t(slots);
    return true;
}

void ParticleEmitter_FreeParticles(CParticleEmitter* e)
{
    // Runs to capacity, not count, because slots past the last particle may still hold blocks kept
    // for reuse.
    for (int32_t i = 0; i < e->capacity; ++i) KZ_FREE(e->particles[i]);
    KZ_FREE(e->particles);
    e->particles = nullptr;
    e->capacity = 0;
    e->count = 0;
}

// Puts the settings back to their defaults but leaves particles, capacity and count alone, so
// clearing a live emitter keeps the particles it already has.
void ParticleEmitter_ResetFields(CParticleEmitter* e)
{
    e->exists = true;
    e->dying = false;
    e->name = nullptr;
    e->enabled = true;
    e->mode = -1;
    e->number = 0.0f;
    e->relative = false;
    e->delayMin = e->delayMax = e->delayLeft = 0.0;
    e->delayUnit = kPartUnitFrames;
    e->intervalMin = e->intervalMax = e->intervalLeft = 0.0;
    e->intervalUnit = kPartUnitFrames;
    e->xMin = e->xMax = e->yMin = e->yMax = 0.0f;
    e->distribution = kPartDistLinear;
    e->shape = kPartRegionRectangle;
    e->particleType = 0;
}

// ---- spawning and emission ---------------------------------------------------------------------

void ParticleEmitter_Spawn(CParticleSystem* system, CParticleEmitter* e, float x, float y, int32_t type, int32_t count,
                           bool useColour, uint32_t colour)
{
    if (!system || !e || count <= 0) return;
    // A type that does not exist spawns nothing, whatever the count: every particle would be
    // skipped, so the request is neither bounded nor given room.
    const CParticleType* t = ParticleType_Get(type);
    if (!t) return;
    // Both checks cover the whole count before the first particle is written, so the array cannot
    // move while the loop fills it.
    if (!Admit(e, count) || !ParticleEmitter_Reserve(e, count)) return;
    for (int32_t k = 0; k < count; ++k) {
        // A reference into the array, so a new block is stored there at once and is found again by
        // FreeParticles. The slot joins the particles only when count rises at the end of the
        // pass; a failed allocation therefore leaves the earlier particles intact.
        CParticle*& slot = e->particles[e->count];
        if (!slot) slot = NewBlock();
        if (!slot) return;  // reported by the memory manager
        CParticle* p = slot;
        p->x = p->xPrevious = x;
        p->y = p->yPrevious = y;
        p->alive = 1;
        p->type = type;
        p->speed = RangeDraw(t->speedMin, t->speedMax);
        p->direction = RangeDraw(t->dirMin, t->dirMax);
        p->angle = RangeDraw(t->angMin, t->angMax);
        // Widened before subtracting, so extreme limits cannot overflow. The result is truncated:
        // limits 20 and 30 with a draw of 0.37 give 23.7, a life of 23.
        const int64_t lifeRange = int64_t(t->lifeMax) - t->lifeMin;
        p->life = lifeRange > 0 ? int32_t(double(t->lifeMin) + Random_Real(1.0) * double(lifeRange)) : t->lifeMin;
        p->age = 0;
        p->colourMode = t->colourMode;
        std::memcpy(p->colourParams, t->colour, sizeof p->colourParams);
        p->colour = Particle_ComputeColour(p->colourMode, p->colourParams, 0, p->life, p->colour, true);
        p->alpha = t->alpha1;
        // One draw serves both axes, so width and height grow together. With x from 1 to 2 and y
        // from 10 to 20, a draw of 0.5 gives 1.5 by 15.
        const double g = Random_Real(1.0);
        p->xSize = float(double(t->sizeXMin) + double(t->sizeXMax - t->sizeXMin) * g);
        p->ySize = float(double(t->sizeYMin) + double(t->sizeYMax - t->sizeYMin) * g);
        p->startFrame = t->random ? int32_t(Random_Int(10000)) : t->subimage;
        p->frame = float(p->startFrame);
        // Turns the direction by the rotation held in the system matrix, converted from radians to
        // degrees. An identity matrix adds 0.
        if (system->globalSpace)
            p->direction += float(std::atan2(system->matrix[4], system->matrix[0]) * 57.2957763671875);
        p->directionStale = 0;
        p->seed = int32_t(Random_Int(100000));
        p->passDepth = g_spawnDepth;
        // Replaces the mode and first parameter as well as the current colour, so the particle no
        // longer carries the colour mode of its type.
        if (useColour) {
            p->colourMode = 0;
            p->colourParams[0] = colour;
            p->colour = colour;
        }
        ++e->count;
    }
}

// Turns the number into a whole count, reserves room for all of it, then draws points in a unit
// square, rejects those outside the shape, and maps the rest onto the region, spawning one
// particle at each.
void ParticleEmitter_EmitInRegion(CParticleSystem* system, CParticleEmitter* e, float x, float y, float width,
                                  float height, int32_t shape, int32_t distribution, int32_t type, float number)
{
    if (!system || !e) return;
    float n = number;
    // Here number is a density over the region's area: 10 over 100 by 100 comes to about 3
    // particles.
    if (e->relative) n = width * height * number * 2.9999999242e-05f;
    if (n < 0.0f) {
        // One particle with chance 1 in -n; a number between -1 and 0 counts as -1.
        if (Random_Int(DrawBound(-double(n))) != 0) return;
        n = 1.0f;
    }
    if (!(n < 2147483520.0f)) return;  // NaN, or beyond any array
    int32_t m = int32_t(n);
    // The fraction becomes a chance of one more: 2.3 gives 2 particles, and a third about 30 times
    // in 100.
    const float fraction = n - float(m);
    if (fraction > 0.0f && Random_Real(1.0) <= fraction) ++m;
    if (m <= 0) return;
    // Places are still drawn for a type that does not exist (a seeded game repeats them), but a
    // request beyond the bound would spawn nothing anyway: it goes without a word.
    if (!ParticleType_Exists(type) && int64_t(e->count) + m > kParticleMostPerEmitter) return;
    // Reserving all m at once means the single spawns below neither grow the array nor hit the
    // bound halfway.
    if (!Admit(e, m) || !ParticleEmitter_Reserve(e, m)) return;

    float ox = x, oy = y;
    // A point is the origin plus u times the width edge plus v times the height edge. For origin
    // (10, 20), size 100 by 50, u 0.25 and v 0.5, it is (35, 45).
    float wx = width, wy = 0.0f, hx = 0.0f, hy = height;
    if (system->globalSpace) {
        const float* mt = system->matrix;
        const float lx = x + system->x, ly = y + system->y;
        ox = lx * mt[0] + ly * mt[4] + mt[12];
        oy = lx * mt[1] + ly * mt[5] + mt[13];
        // The edges are directions, so they take the matrix's rotation and scale but not the
        // translation added to the origin.
        wx = width * mt[0];
        wy = width * mt[1];
        hx = height * mt[4];
        hy = height * mt[5];
    }
    // k advances only after a spawn, so a rejected point is drawn again and the shape still
    // receives exactly m attempts to spawn.
    for (int32_t k = 0; k < m;) {
        float u = Particle_RandomInRange(0.0f, 1.0f, distribution);
        float v = Particle_RandomInRange(0.0f, 1.0f, distribution);
        if (distribution == kPartDistInvGaussian && shape != kPartRegionLine) {
            // One coordinate, picked at even odds, is redrawn uniformly, so only the other keeps
            // the inverse Gaussian spread. A line is left out because it uses u alone.
            if (Random_Real(1.0) < 0.5) u = float(Random_Real(1.0));
            else v = float(Random_Real(1.0));
        }
        if (shape == kPartRegionEllipse) {
            // Keeps the circle of radius 0.5 around the centre, which the edges stretch into an
            // ellipse. At u 0.9 and v 0.9 the sum is 0.32, so the point is rejected.
            if ((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) > 0.25f) continue;
        } else if (shape == kPartRegionDiamond) {
            // At u 0.9 and v 0.7 the distances add up to 0.6, outside the diamond, though the
            // ellipse would accept that point.
            if (std::fabs(u - 0.5f) + std::fabs(v - 0.5f) > 0.5f) continue;
        } else if (shape == kPartRegionLine) {
            // Equal coordinates put the point on the diagonal from the region's origin to its
            // opposite corner.
            v = u;
        }
        const float px = ox + u * wx + v * hx;
        const float py = oy + u * wy + v * hy;
        ParticleEmitter_Spawn(system, e, px, py, type, 1, false, 0);
        ++k;
    }
}

// ---- emitter slots -------------------------------------------------------------------------------------

CParticleEmitter* ParticleEmitter_Get(int32_t system, int32_t emitter)
{
    // Also returns destroyed and dying records; callers that need a usable emitter go through
    // Particle_LiveEmitter.
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s || emitter < 0 || emitter >= s->emitterCount) return nullptr;
    return s->emitters[emitter];
}

CParticleEmitter* Particle_LiveEmitter(int32_t system, int32_t emitter)
{
    CParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    return (e && e->exists) ? e : nullptr;
}

int32_t ParticleEmitter_Create(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return -1;
    int32_t slot = 0;
    while (slot < s->emitterCount && (s->emitters[slot]->exists || s->emitters[slot]->dying)) ++slot;
    if (slot == s->emitterCount) {
        // What the memory manager cannot supply it has reported; the system is then unchanged.
        auto* e = static_cast<CParticleEmitter*>(KZ_CALLOC(sizeof(CParticleEmitter)));
        if (!e) return -1;
        const uint64_t bytes = uint64_t(s->emitterCount + 1) * sizeof(CParticleEmitter*);
        auto** grown = static_cast<CParticleEmitter**>(MemoryManager_Realloc(s->emitters, bytes, __FILE__, __LINE__));
        if (!grown) {
            // The record is not yet in the table, so it must be freed here or it would leak. The
            // old table is still valid.
            MemoryManager_Free(e);
            return -1;
        }
        s->emitters = grown;
        ++g_allocStats.emitterGrowths;
        s->emitters[s->emitterCount++] = e;
    }
    ParticleEmitter_ResetFields(s->emitters[slot]);
    ++g_liveEmitters;
    return slot;
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) { return Particle_LiveEmitter(system, emitter) != nullptr; }

void ParticleEmitter_Clear(int32_t system, int32_t emitter)
{
    if (CParticleEmitter* e = Particle_LiveEmitter(system, emitter)) ParticleEmitter_ResetFields(e);
}

// Only marks the record. Its particles and slot stay, so other indices do not shift, and Create
// passes over the slot while dying is set.
void ParticleEmitter_Destroy(int32_t system, int32_t emitter)
{
    CParticleEmitter* e = Particle_LiveEmitter(system, emitter);
    if (!e) return;
    e->exists = false;
    e->dying = true;
    --g_liveEmitters;
}

void ParticleEmitter_DestroyAll(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    for (int32_t i = s->emitterCount - 1; i >= 0; --i) ParticleEmitter_Destroy(system, i);
}

// Unlike DestroyAll, frees the records and the table itself, so emitter pointers obtained earlier
// are invalid afterwards.
void ParticleEmitter_DeleteAll(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    for (int32_t i = 0; i < s->emitterCount; ++i) {
        CParticleEmitter* e = s->emitters[i];
        if (e->exists) --g_liveEmitters;
        // Callers free the particles first; whatever is left goes with the record.
        ParticleEmitter_FreeParticles(e);
        MemoryManager_Free(e);
    }
    MemoryManager_Free(s->emitters);
    s->emitters = nullptr;
    s->emitterCount = 0;
}

// Emits at once from the stored region. A request beyond the bound is only noted; the message
// appears when Particle_ReportRefused runs.
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, float number)
{
    CParticleEmitter* e = Particle_LiveEmitter(system, emitter);
    if (!e || !e->enabled) return;
    ParticleEmitter_EmitInRegion(ParticleSystem_Get(system), e, e->xMin, e->yMin, e->xMax - e->xMin,
                                 e->yMax - e->yMin, e->shape, e->distribution, type, number);
}

void ParticleEmitter_Enable(int32_t system, int32_t emitter, bool enabled)
{
    if (CParticleEmitter* e = Particle_LiveEmitter(system, emitter)) e->enabled = enabled;
}

void ParticleEmitter_Relative(int32_t system, int32_t emitter, bool relative)
{
    if (CParticleEmitter* e = Particle_LiveEmitter(system, emitter)) e->relative = relative;
}

void ParticleEmitter_Region(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                            int32_t shape, int32_t distribution)
{
    CParticleEmitter* e = Particle_LiveEmitter(system, emitter);
    if (!e) return;
    e->xMin = xMin;
    e->xMax = xMax;
    e->yMin = yMin;
    e->yMax = yMax;
    e->shape = shape;
    e->distribution = distribution;
}

void ParticleEmitter_Delay(int32_t system, int32_t emitter, float min, float max, int32_t unit)
{
    CParticleEmitter* e = Particle_LiveEmitter(system, emitter);
    if (!e) return;
    e->delayMin = min;
    e->delayMax = max;
    e->delayUnit = unit;
    // Drawn at once, so the new range replaces whatever was left of the old delay.
    ParticleEmitter_RedrawDelay(e);
}

void ParticleEmitter_Interval(int32_t system, int32_t emitter, float min, float max, int32_t unit)
{
    CParticleEmitter* e = Particle_LiveEmitter(system, emitter);
    if (!e) return;
    e->intervalMin = min;
    e->intervalMax = max;
    e->intervalUnit = unit;
    ParticleEmitter_RedrawInterval(e);
}

// Only stores the type and number; nothing is spawned here.
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, float number)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) {
        KZ_DEBUG_PRINTF("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    if (emitter < 0 || emitter >= s->emitterCount) {
        KZ_DEBUG_PRINTF("part_emitter_stream :: specified emitter does not exist\n");
        return;
    }
    CParticleEmitter* e = s->emitters[emitter];
    e->particleType = type;
    e->number = number;
}

namespace {
// A delay or interval: lo plus a draw over the range, in whole frames for unit 1.
double Redraw(double a, double b, int32_t unit)
{
    // The limits may come in either order.
    const double lo = std::min(a, b);
    const double r = std::max(a, b) - lo;
    if (r == 0.0) return lo;
    // Limits 5 and 10 give a range of 5, so the draw adds 0 to 4 and the result runs from 5 to 9;
    // the upper limit itself is not reached.
    if (unit == kPartUnitFrames) return lo + double(Random_Int(DrawBound(r)));
    return lo + Random_Real(r);
}
}  // namespace

void ParticleEmitter_RedrawDelay(CParticleEmitter* e)
{
    if (e) e->delayLeft = Redraw(e->delayMin, e->delayMax, e->delayUnit);
}

void ParticleEmitter_RedrawInterval(CParticleEmitter* e)
{
    if (e) e->intervalLeft = Redraw(e->intervalMin, e->intervalMax, e->intervalUnit);
}
