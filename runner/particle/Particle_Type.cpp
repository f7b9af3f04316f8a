// Particle types: the type table, the defaults, the setters, and the two computations every
// particle shares (a random value in a range, the colour of a colour mode).
#include <cmath>
#include <cstring>
#include <vector>

#include "runner/graphics/Colour.h"
#include "runner/particle/ParticleInternal.h"
#include "runner/platform/Random.h"

namespace {

// The index is the type id handed out by ParticleType_Create. The table owns its records, and a
// null entry is a free slot: destroying one type leaves a hole so that the ids of the others still
// hold.
std::vector<CParticleType*> g_particleTypes;

// The setters reach their record through here, so an id that is negative, past the end or already
// destroyed makes them do nothing.
CParticleType* TypeAt(int32_t t)
{
    if (t < 0 || size_t(t) >= g_particleTypes.size()) return nullptr;
    return g_particleTypes[size_t(t)];
}

// The defaults of a type. Colour parameters 4-6 and the additive flag are not touched: a fresh
// record starts cleared (zeros there), and a cleared type keeps what it had.
void SetDefaults(CParticleType* p)
{
    p->sprite = -1;
    p->subimage = 0;
    p->animate = true;
    p->stretch = false;
    p->random = false;
    p->shape = 0;
    p->sizeXMin = p->sizeXMax = p->sizeYMin = p->sizeYMax = 1.0f;
    p->sizeXIncr = p->sizeYIncr = p->sizeXWiggle = p->sizeYWiggle = 0.0f;
    p->xScale = p->yScale = 1.0f;
    p->lifeMin = p->lifeMax = 100;
    // A number of 0 spawns nothing, so the type 0 stored beside it has no effect.
    p->deathType = p->deathNumber = 0;
    p->stepType = p->stepNumber = 0;
    p->speedMin = p->speedMax = p->speedIncr = p->speedWiggle = 0.0f;
    p->dirMin = p->dirMax = p->dirIncr = p->dirWiggle = 0.0f;
    p->gravAmount = 0.0f;
    // 270 points down the screen: the step adds minus the sine times the amount to y, and y grows
    // downwards.
    p->gravDir = 270.0f;
    p->angMin = p->angMax = p->angIncr = p->angWiggle = 0.0f;
    p->angRelative = false;
    p->colourMode = 0;
    p->colour[0] = p->colour[1] = p->colour[2] = 0xFFFFFF;
    p->alpha1 = p->alpha2 = p->alpha3 = 1.0f;
}

// A channel of colour modes 3 and 4: drawn in [min, max), truncated, the low 8 bits kept.
uint32_t Channel(uint32_t min, uint32_t max)
{
    // The cast goes through int64_t because the largest uint32_t rounds up to 4294967296 as a
    // float, which no longer fits 32 bits.
    const float v = Particle_RandomInRange(float(min), float(max), kPartDistLinear);
    return uint32_t(int64_t(v)) & 0xFF;
}

}  // namespace

// ---- shared computations -------------------------------------------------------------------------

float Particle_RandomInRange(float min, float max, int32_t distribution)
{
    const float r = max - min;
    // An empty or reversed range yields min without drawing a random number: 5 to 2 gives 5.
    if (r <= 0.0f) return min;
    if (distribution == kPartDistGaussian || distribution == kPartDistInvGaussian) {
        float g;
        // Rejection sampling of a bell curve: g is spread evenly over -3 to 3 and kept with
        // probability exp(-g*g/2), nearly certain at 0 and about 0.011 at either end. The number
        // of random draws per call therefore varies.
        do {
            g = float((Random_Real(1.0) - 0.5) * 6.0);
        } while (!(std::exp(-double(g) * double(g) / 2.0) > Random_Real(1.0)));
        // The bell moves to 0..6 with its peak at 3, while the inverse wraps the negative half
        // round so that the peaks lie at both ends. For a range of 10 to 20, g = 0 gives 15 in the
        // first case and 10 in the second; g = -0.1 gives about 19.8 in the second.
        if (distribution == kPartDistGaussian) g = g + 3.0f;
        else if (g < 0.0f) g = g + 6.0f;
        // The factor is one sixth, which brings 0..6 down to 0..1.
        return min + g * 0.1666666716f * r;
    }
    return float(double(min) + Random_Real(1.0) * double(r));
}

// Modes 0 to 2 follow from the parameters and the age alone. Modes 3 to 5 draw a random colour
// once, when birth is set, and afterwards return current, so the caller must pass the stored
// colour back in.
uint32_t Particle_ComputeColour(int32_t mode, const uint32_t params[6], int32_t age, int32_t life, uint32_t current,
                                bool birth)
{
    switch (mode) {
    case 0:
        return params[0];
    case 1:
        if (age <= 0 || life <= 0) return params[0];
        // The cap holds the second colour once age passes life.
        return Colour_Merge(params[0], params[1], std::fmin(double(age) / double(life), 1.0));
    case 2: {
        if (age <= 0 || life <= 0) return params[0];
        // The life is split in two halves, so u runs from 0 to 2. Age 75 of 100 gives 1.5, halfway
        // between the second and third colours; at u = 1 both branches meet at the second.
        const double u = std::fmin(2.0 * double(age) / double(life), 2.0);
        if (u < 1.0) return Colour_Merge(params[0], params[1], u);
        return Colour_Merge(params[1], params[2], u - 1.0);
    }
    case 3: {
        if (!birth) return current;
        // Separate statements fix the order of the random draws, which function arguments would
        // leave open.
        const uint32_t r = Channel(params[0], params[1]);
        const uint32_t g = Channel(params[2], params[3]);
        const uint32_t b = Channel(params[4], params[5]);
        // Red sits in the low byte: 255, 128, 0 becomes 33023.
        return r + g * 256 + b * 65536;
    }
    case 4: {
        if (!birth) return current;
        const uint32_t h = Channel(params[0], params[1]);
        const uint32_t s = Channel(params[2], params[3]);
        const uint32_t v = Channel(params[4], params[5]);
        return Colour_HSVToRGB(Colour_MakeHSV(float(h), float(s), float(v)));
    }
    case 5:
        if (!birth) return current;
        return Colour_Merge(params[0], params[1], Random_Real(1.0));
    default:
        return current;
    }
}

// ---- the table -------------------------------------------------------------------------------------

int32_t ParticleType_Create()
{
    // The lowest hole is reused before the table grows, so the id of a destroyed type can come
    // back for a new one.
    size_t slot = 0;
    while (slot < g_particleTypes.size() && g_particleTypes[slot]) ++slot;
    if (slot == g_particleTypes.size()) g_particleTypes.push_back(nullptr);
    auto* p = new CParticleType;
    // Zeroes the fields SetDefaults leaves alone, so it has to run first. It also requires
    // CParticleType to stay plain data: a member with a constructor would be overwritten.
    std::memset(p, 0, sizeof *p);
    SetDefaults(p);
    g_particleTypes[slot] = p;
    return int32_t(slot);
}

// The slot is emptied but not removed. Particles that still carry this id find no type in their
// step: they go on aging and die, but neither move nor spawn.
void ParticleType_Destroy(int32_t type)
{
    CParticleType* p = TypeAt(type);
    if (!p) return;
    delete p;
    g_particleTypes[size_t(type)] = nullptr;
}

void ParticleType_DestroyAll()
{
    for (CParticleType*& p : g_particleTypes) {
        delete p;
        p = nullptr;
    }
    g_particleTypes.clear();
    g_particleTypes.shrink_to_fit();
    // Comes last, when the table is already empty and the next id will be 0 again.
    Effect_TypesDestroyed();
}

bool ParticleType_Exists(int32_t type) { return TypeAt(type) != nullptr; }
// The length of the table with its holes, not the number of live types. StepParticles uses it as
// the limit on spawn depth.
int32_t ParticleType_Count() { return int32_t(g_particleTypes.size()); }
// The table keeps ownership; the pointer is good until the type is destroyed.
CParticleType* ParticleType_Get(int32_t type) { return TypeAt(type); }

// Either output may be null. A table of live, hole, live, hole returns 2 with highest 2 and length
// 4; an empty one returns 0 with highest -1.
int32_t ParticleType_Stats(int32_t* highest, int32_t* length)
{
    int32_t live = 0, top = -1;
    for (size_t i = 0; i < g_particleTypes.size(); ++i) {
        if (!g_particleTypes[i]) continue;
        ++live;
        top = int32_t(i);
    }
    if (highest) *highest = top;
    if (length) *length = int32_t(g_particleTypes.size());
    return live;
}

// Resets the record in place, so its id and pointers to it remain valid.
void ParticleType_Clear(int32_t type)
{
    if (CParticleType* p = TypeAt(type)) SetDefaults(p);
}

// ---- setters -------------------------------------------------------------------------------------------

void ParticleType_Shape(int32_t type, int32_t shape)
{
    if (CParticleType* p = TypeAt(type)) {
        p->shape = shape;
        // A negative sprite makes the step skip its frame animation.
        p->sprite = -1;
    }
}

// stretch counts only while animate is set: it spreads the frames over the life, so with 8 frames
// and a life of 40, age 10 is 2 frames past the start.
void ParticleType_Sprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random)
{
    if (CParticleType* p = TypeAt(type)) {
        p->sprite = sprite;
        p->animate = animate;
        p->stretch = stretch;
        p->random = random;
    }
}

void ParticleType_Subimage(int32_t type, int32_t frame)
{
    if (CParticleType* p = TypeAt(type)) p->subimage = frame;
}

void ParticleType_Size(int32_t type, float min, float max, float incr, float wiggle)
{
    ParticleType_SizeX(type, min, max, incr, wiggle);
    ParticleType_SizeY(type, min, max, incr, wiggle);
}

void ParticleType_SizeX(int32_t type, float min, float max, float incr, float wiggle)
{
    if (CParticleType* p = TypeAt(type)) {
        p->sizeXMin = min;
        p->sizeXMax = max;
        p->sizeXIncr = incr;
        p->sizeXWiggle = wiggle;
    }
}

void ParticleType_SizeY(int32_t type, float min, float max, float incr, float wiggle)
{
    if (CParticleType* p = TypeAt(type)) {
        p->sizeYMin = min;
        p->sizeYMax = max;
        p->sizeYIncr = incr;
        p->sizeYWiggle = wiggle;
    }
}

void ParticleType_Scale(int32_t type, float x, float y)
{
    if (CParticleType* p = TypeAt(type)) {
        p->xScale = x;
        p->yScale = y;
    }
}

void ParticleType_Life(int32_t type, int32_t min, int32_t max)
{
    if (CParticleType* p = TypeAt(type)) {
        p->lifeMin = min;
        p->lifeMax = max;
    }
}

// A negative number is a chance: -4 spawns one particle in about a quarter of the steps. Naming
// the type itself is accepted here, but the step then spawns nothing and reports an error.
void ParticleType_Step(int32_t type, int32_t number, int32_t stepType)
{
    if (CParticleType* p = TypeAt(type)) {
        p->stepNumber = number;
        p->stepType = stepType;
    }
}

// Unlike the step type, the death type may be the type itself; StepParticles holds back such
// spawns where needed so that its pass ends.
void ParticleType_Death(int32_t type, int32_t number, int32_t deathType)
{
    if (CParticleType* p = TypeAt(type)) {
        p->deathNumber = number;
        p->deathType = deathType;
    }
}

// incr is added once per step and the speed stops at 0. wiggle only sways the movement and is not
// stored in the particle's speed.
void ParticleType_Speed(int32_t type, float min, float max, float incr, float wiggle)
{
    if (CParticleType* p = TypeAt(type)) {
        p->speedMin = min;
        p->speedMax = max;
        p->speedIncr = incr;
        p->speedWiggle = wiggle;
    }
}

void ParticleType_Direction(int32_t type, float min, float max, float incr, float wiggle)
{
    if (CParticleType* p = TypeAt(type)) {
        p->dirMin = min;
        p->dirMax = max;
        p->dirIncr = incr;
        p->dirWiggle = wiggle;
    }
}

void ParticleType_Orientation(int32_t type, float min, float max, float incr, float wiggle, bool relative)
{
    if (CParticleType* p = TypeAt(type)) {
        p->angMin = min;
        p->angMax = max;
        p->angIncr = incr;
        p->angWiggle = wiggle;
        p->angRelative = relative;
    }
}

// An amount of 0 switches gravity off whatever the direction; 0.5 at 270 adds 0.5 to the downward
// velocity each step.
void ParticleType_Gravity(int32_t type, float amount, float direction)
{
    if (CParticleType* p = TypeAt(type)) {
        p->gravAmount = amount;
        p->gravDir = direction;
    }
}

// The colour setters write the mode along with its parameters, since the mode decides how the
// entries are read. Entries the mode does not use keep their old values.
void ParticleType_Colour1(int32_t type, uint32_t c1)
{
    if (CParticleType* p = TypeAt(type)) {
        p->colour[0] = c1;
        p->colourMode = 0;
    }
}

void ParticleType_Colour2(int32_t type, uint32_t c1, uint32_t c2)
{
    if (CParticleType* p = TypeAt(type)) {
        p->colour[0] = c1;
        p->colour[1] = c2;
        p->colourMode = 1;
    }
}

void ParticleType_Colour3(int32_t type, uint32_t c1, uint32_t c2, uint32_t c3)
{
    if (CParticleType* p = TypeAt(type)) {
        p->colour[0] = c1;
        p->colour[1] = c2;
        p->colour[2] = c3;
        p->colourMode = 2;
    }
}

namespace {
// The order of v must be the min and max pairs that Particle_ComputeColour reads for modes 3 and
// 4.
void SetSix(int32_t type, int32_t mode, const int32_t v[6])
{
    if (CParticleType* p = TypeAt(type)) {
        for (int i = 0; i < 6; ++i) p->colour[i] = uint32_t(v[i]);
        p->colourMode = mode;
    }
}
}  // namespace

// Equal bounds fix a channel: 255 and 255 give 255 for every particle.
void ParticleType_ColourRGB(int32_t type, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                            int32_t bmax)
{
    const int32_t v[6] = {rmin, rmax, gmin, gmax, bmin, bmax};
    SetSix(type, 3, v);
}

void ParticleType_ColourHSV(int32_t type, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                            int32_t vmax)
{
    const int32_t v[6] = {hmin, hmax, smin, smax, vmin, vmax};
    SetSix(type, 4, v);
}

void ParticleType_ColourMix(int32_t type, uint32_t c1, uint32_t c2)
{
    if (CParticleType* p = TypeAt(type)) {
        p->colour[0] = c1;
        p->colour[1] = c2;
        p->colourMode = 5;
    }
}

void ParticleType_Alpha1(int32_t type, float a)
{
    ParticleType_Alpha3(type, a, a, a);
}

void ParticleType_Alpha2(int32_t type, float a1, float a2)
{
    // The midpoint turns the two halves of the alpha curve into one straight fade: 1 and 0 store
    // 1, 0.5, 0.
    ParticleType_Alpha3(type, a1, (a1 + a2) * 0.5f, a2);
}

// a2 is reached at half the life and a3 at its end.
void ParticleType_Alpha3(int32_t type, float a1, float a2, float a3)
{
    if (CParticleType* p = TypeAt(type)) {
        p->alpha1 = a1;
        p->alpha2 = a2;
        p->alpha3 = a3;
    }
}

// ParticleType_Clear does not reset this flag, so a reused type must be switched back here.
void ParticleType_Blend(int32_t type, bool additive)
{
    if (CParticleType* p = TypeAt(type)) p->additive = additive;
}
