// The particle engine: particle types, particle systems and their emitters, the per-step update
// and emission, and the two global tables (types by index, systems by index).
//
// A system owns a list of emitters; each emitter owns the particles it made, in a pointer array
// whose blocks are reused: dead particles are dropped by moving the live ones forward (in order)
// and the tail blocks wait for later spawns, so a steady emitter stops allocating. Blocks are
// freed only when a system's particles are cleared or the system is reset.
//
// Handles: a type is its index in the type table, a system its index in the system table, an
// emitter its index in its system's emitter list. A new record takes the first empty slot; a full
// table grows by exactly one slot; destroying empties the slot. Every routine that takes an index
// ignores one outside its table or naming an empty slot and returns its neutral value.
//
// Random numbers come from the runner's one generator (runner/platform/Random.h). The order of the
// draws is behaviour: a seeded game repeats its particles exactly.
//
// Main thread only; nothing is locked.
#pragma once
#include <cstdint>

// ---- records -----------------------------------------------------------------------------------

struct CParticleType {
    int32_t sprite;
    int32_t subimage;
    bool animate, stretch, random;
    int32_t shape;
    float sizeXMin, sizeXMax, sizeYMin, sizeYMax;
    float sizeXIncr, sizeYIncr, sizeXWiggle, sizeYWiggle;
    float xScale, yScale;
    int32_t lifeMin, lifeMax;
    int32_t deathType, deathNumber;
    int32_t stepType, stepNumber;
    float speedMin, speedMax, speedIncr, speedWiggle;
    float dirMin, dirMax, dirIncr, dirWiggle;
    float gravAmount, gravDir;
    float angMin, angMax, angIncr, angWiggle;
    bool angRelative;
    int32_t colourMode;
    uint32_t colour[6];
    float alpha1, alpha2, alpha3;
    bool additive;
};

struct CParticle {
    uint8_t alive;
    int32_t type;
    int32_t age;
    int32_t life;
    float x, y;
    float xPrevious, yPrevious;
    float speed;
    // Degrees. Gravity turns a particle's velocity every step; the turned direction is kept as the
    // unit vector (dirX, dirY) (y up) and worked out in degrees only when something reads it
    // (directionStale set): read it through Particle_Direction.
    float direction;
    float dirX, dirY;
    uint8_t directionStale;
    float angle;
    int32_t colourMode;
    uint32_t colourParams[6];
    uint32_t colour;
    float alpha;
    float xSize, ySize;
    int32_t startFrame;
    float frame;
    int32_t seed;
    // Spawn generation within the current aging pass (0 outside it; negative when made by the
    // death of a particle of its own type): what bounds a pass whose death or step spawning goes
    // round in a circle.
    int32_t passDepth;
};

struct CParticleEmitter {
    int32_t capacity;
    CParticle** particles;
    int32_t count;
    bool exists;
    bool dying;
    const char* name;  // owned by the asset's emitter template, or null
    bool enabled;
    int32_t mode;      // 1 burst; anything else streams
    float number;
    bool relative;
    double delayMin, delayMax, delayLeft;
    int32_t delayUnit;  // 0 seconds, 1 frames
    double intervalMin, intervalMax, intervalLeft;
    int32_t intervalUnit;
    float xMin, xMax, yMin, yMax;
    int32_t distribution;  // 0 linear, 1 gaussian, 2 inverse gaussian
    int32_t shape;         // 0 rectangle, 1 ellipse, 2 diamond, 3 line
    int32_t particleType;
};

struct CParticleSystem {
    int32_t asset;
    CParticleEmitter** emitters;
    int32_t emitterCount;
    bool oldToNew;
    float depth;
    float x, y;
    bool automaticUpdate;
    bool automaticDraw;
    uint32_t colour;
    float alpha;
    float angle;
    bool globalSpace;
    float matrix[16];  // row-major, row vectors: x' = x m[0] + y m[4] + m[12]
    int32_t elementId;
    bool destroyAtRoomEnd;
    uint32_t serial;  // unique to this system for the whole run: tells it from a later one in its slot
};

// Region shapes and distributions.
enum : int32_t { kPartRegionRectangle = 0, kPartRegionEllipse = 1, kPartRegionDiamond = 2, kPartRegionLine = 3 };
enum : int32_t { kPartDistLinear = 0, kPartDistGaussian = 1, kPartDistInvGaussian = 2 };
// Time units of delays and intervals.
enum : int32_t { kPartUnitSeconds = 0, kPartUnitFrames = 1 };

// ---- random values and colours -------------------------------------------------------------------

// min when max - min <= 0; else a linear, gaussian (gathered in the middle) or inverse gaussian
// (gathered at both ends) value in [min, max).
float Particle_RandomInRange(float min, float max, int32_t distribution);
// The colour a particle of this mode and these parameters has at this age (modes 3-5 draw their
// colour: call only at birth). `current` is kept by a mode outside 0-5.
uint32_t Particle_ComputeColour(int32_t mode, const uint32_t params[6], int32_t age, int32_t life, uint32_t current,
                                bool birth);

// A particle's direction in degrees, worked out from its unit vector when gravity turned it.
float Particle_Direction(CParticle* particle);

// ---- types ---------------------------------------------------------------------------------------

int32_t ParticleType_Create();
void ParticleType_Destroy(int32_t type);
void ParticleType_DestroyAll();
bool ParticleType_Exists(int32_t type);
int32_t ParticleType_Count();
// The record, or null for a bad index.
CParticleType* ParticleType_Get(int32_t type);
// Number of live types; *highest the highest live index (-1 none), *length the table length.
int32_t ParticleType_Stats(int32_t* highest, int32_t* length);
// Every default back, except colour parameters 4-6 and the additive flag.
void ParticleType_Clear(int32_t type);

void ParticleType_Shape(int32_t type, int32_t shape);
void ParticleType_Sprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_Subimage(int32_t type, int32_t frame);
void ParticleType_Size(int32_t type, float min, float max, float incr, float wiggle);
void ParticleType_SizeX(int32_t type, float min, float max, float incr, float wiggle);
void ParticleType_SizeY(int32_t type, float min, float max, float incr, float wiggle);
void ParticleType_Scale(int32_t type, float x, float y);
void ParticleType_Life(int32_t type, int32_t min, int32_t max);
void ParticleType_Step(int32_t type, int32_t number, int32_t stepType);
void ParticleType_Death(int32_t type, int32_t number, int32_t deathType);
void ParticleType_Speed(int32_t type, float min, float max, float incr, float wiggle);
void ParticleType_Direction(int32_t type, float min, float max, float incr, float wiggle);
void ParticleType_Orientation(int32_t type, float min, float max, float incr, float wiggle, bool relative);
void ParticleType_Gravity(int32_t type, float amount, float direction);
void ParticleType_Colour1(int32_t type, uint32_t c1);
void ParticleType_Colour2(int32_t type, uint32_t c1, uint32_t c2);
void ParticleType_Colour3(int32_t type, uint32_t c1, uint32_t c2, uint32_t c3);
void ParticleType_ColourRGB(int32_t type, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                            int32_t bmax);
void ParticleType_ColourHSV(int32_t type, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                            int32_t vmax);
void ParticleType_ColourMix(int32_t type, uint32_t c1, uint32_t c2);
void ParticleType_Alpha1(int32_t type, float a);
void ParticleType_Alpha2(int32_t type, float a1, float a2);
void ParticleType_Alpha3(int32_t type, float a1, float a2, float a3);
void ParticleType_Blend(int32_t type, bool additive);

// ---- emitters ------------------------------------------------------------------------------------

// The most particles one emitter holds. Every particle keeps a block and a slot (about 140 bytes),
// and all of them are drawn each frame, so a request for billions would take more memory than the
// machine has before the memory manager could refuse a block: a request that would take an
// emitter past this many is refused whole, and reported by Particle_ReportRefused.
inline constexpr int32_t kParticleMostPerEmitter = 1 << 22;

// Raises the script error for the first request refused since the last report, if any: "Error: a
// particle emitter cannot take N more particles (at most 4194304 at once)". The creation routines,
// the asset bursts and the system update call it once their work is done; callers of the emitter
// routines below call it themselves.
void Particle_ReportRefused();

// Appends count particles of the type at (x, y); with useColour they take that fixed colour.
void ParticleEmitter_Spawn(CParticleSystem* system, CParticleEmitter* emitter, float x, float y, int32_t type,
                           int32_t count, bool useColour, uint32_t colour);
// Emits number particles (negative: one with chance 1 in -number) at random places of a region.
void ParticleEmitter_EmitInRegion(CParticleSystem* system, CParticleEmitter* emitter, float x, float y, float width,
                                  float height, int32_t shape, int32_t distribution, int32_t type, float number);

int32_t ParticleEmitter_Create(int32_t system);
// Exists: the emitter's slot is in use (not free, not dying).
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
// Frees every emitter record of the system (callers free the particles first).
void ParticleEmitter_DeleteAll(int32_t system);
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, float number);
void ParticleEmitter_Enable(int32_t system, int32_t emitter, bool enabled);
void ParticleEmitter_Relative(int32_t system, int32_t emitter, bool relative);
void ParticleEmitter_Region(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                            int32_t shape, int32_t distribution);
void ParticleEmitter_Delay(int32_t system, int32_t emitter, float min, float max, int32_t unit);
void ParticleEmitter_Interval(int32_t system, int32_t emitter, float min, float max, int32_t unit);
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, float number);
void ParticleEmitter_RedrawDelay(CParticleEmitter* emitter);
void ParticleEmitter_RedrawInterval(CParticleEmitter* emitter);
// Emitters that exist (the debug resource counts' "partEmitterCount").
int32_t ParticleEmitter_LiveCount();
// The record, or null when the system or the index is bad (dying and free slots included).
CParticleEmitter* ParticleEmitter_Get(int32_t system, int32_t emitter);

// ---- systems -------------------------------------------------------------------------------------

bool ParticleSystem_Exists(int32_t system);
int32_t ParticleSystem_Count();
CParticleSystem* ParticleSystem_Get(int32_t system);
// The serial of the system in that slot (0 when there is none): a holder of a system's index that
// kept its serial knows whether the slot still holds that system.
uint32_t ParticleSystem_Serial(int32_t system);
int32_t ParticleSystem_Stats(int32_t* highest, int32_t* length);

void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number);
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number);
void ParticleSystem_ClearParticles(int32_t system);
int32_t ParticleSystem_ParticleCount(int32_t system);
void ParticleSystem_Update(int32_t system);
void ParticleSystem_UpdateAll();

void ParticleSystem_Position(int32_t system, float x, float y);
void ParticleSystem_Angle(int32_t system, float angle);
void ParticleSystem_Colour(int32_t system, uint32_t colour, float alpha);
void ParticleSystem_AutomaticUpdate(int32_t system, bool on);
void ParticleSystem_AutomaticDraw(int32_t system, bool on);
void ParticleSystem_DrawOrder(int32_t system, bool oldToNew);
void ParticleSystem_GlobalSpace(int32_t system, bool on);
void ParticleSystem_SetMatrix(int32_t system, const float matrix[16]);

// Placement on layers and across rooms (ParticleLayers.h says what the layers give).
int32_t ParticleSystem_Create(int32_t layerId, bool persistent);
// Binds a new system to an element the layers already hold; *elementSystem is the element's
// system field (set to the new index).
int32_t ParticleSystem_MakeForElement(int32_t layerId, bool persistent, int32_t elementId, int32_t* elementSystem);
void ParticleSystem_Reset(int32_t system, bool reattach);
void ParticleSystem_Destroy(int32_t system);
void ParticleSystem_DestroyAll();
void ParticleSystem_SetDepth(int32_t system, float depth);
// Re-places every system whose depth was set since the last call (the end of an event pass).
void ParticleSystem_ApplyPendingDepths();
void ParticleSystem_ApplyDepth(int32_t system);
void ParticleSystem_SetLayer(int32_t system, int32_t layerId);
int32_t ParticleSystem_GetLayer(int32_t system);
void ParticleSystem_RoomEnd();
void ParticleSystem_RoomStart();

// Types then systems.
void Particle_FreeAll();
// Game end: every system's particles and emitters, the types, the systems, the shape textures.
void Particle_Shutdown();

// Allocation counts since start (benchmarks: a steady emitter stops allocating): particle blocks
// made, particle arrays grown, emitter lists grown.
struct ParticleAllocStats {
    uint64_t blocks = 0;
    uint64_t arrayGrowths = 0;
    uint64_t emitterGrowths = 0;
};
const ParticleAllocStats& Particle_AllocStats();

// ---- services of the runner ------------------------------------------------------------------------

// What the update needs of the main loop: microseconds of the last step (delta_time) and the
// skeleton-animation speed. Null hooks give 0 and the game speed 30.
struct ParticleRunServices {
    int64_t (*stepDeltaMicroseconds)() = nullptr;
    double (*gameSpeed)() = nullptr;
};
ParticleRunServices& Particle_RunServices();
