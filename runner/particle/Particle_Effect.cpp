// The legacy effects.
#include <cmath>
#include <unordered_map>

#include "runner/particle/Effect.h"
#include "runner/particle/ParticleInternal.h"
#include "runner/particle/ParticleLayers.h"
#include "runner/platform/Random.h"

namespace {

// Produces ready-made effects by configuring particle types from small per-size tables and
// emitting them into a given system. A request first resolves its target, one of two persistent
// systems or a system kept per layer, then makes sure the types exist, works out a rate factor and
// dispatches on the kind. The type numbers, the two system numbers and the layer table are shared
// state. Whoever destroys systems or types has to tell this code through the forget and destroyed
// calls, so that they are made again on the next use.
EffectServices g_services;
int32_t g_below = -1;
int32_t g_above = -1;
bool g_typesMade = false;
// Sized kinds take consecutive slots from their first constant. Explosions use two per size, so
// the medium one has slots 2 and 3; most others use first + size. The values mean nothing until
// g_typesMade is set.
int32_t g_types[kEffectTypeCount];
// Layer id -> the system of that layer's effects. The systems are not persistent, so the table is
// forgotten at room end with them.
std::unordered_map<int32_t, int32_t> g_layerSystems;

// First type of each kind in the order the types are made (the firework uses its second only).
constexpr int32_t kExplosion = 0, kRing = 6, kEllipse = 9, kFirework = 13, kSmoke = 15, kSmokeUp = 18, kStar = 21,
                  kSpark = 24, kFlare = 27, kCloud = 30, kRain = 33, kSnow = 34;

void MakeTypes()
{
    g_typesMade = true;
    for (int32_t& t : g_types) t = ParticleType_Create();
}

// Only 0 and 2 are told apart; any other size, negative or large, becomes 1. That keeps the result
// within the three-entry tables of the effects.
int32_t SizeIndex(int32_t size) { return size == 0 ? 0 : (size == 2 ? 2 : 1); }

// A life of N steps at the current rate: N / f to the nearest integer, ties to even.
int32_t Life(double n, double f) { return int32_t(std::nearbyint(n / f)); }

void SetLife(int32_t t, double lo, double hi, double f) { ParticleType_Life(t, Life(lo, f), Life(hi, f)); }

void Create(int32_t system, float x, float y, int32_t type, uint32_t colour, int32_t count)
{
    ParticleSystem_CreateParticlesColour(system, x, y, type, colour, count);
}

// Combines a coloured spray of 20 moving particles with one larger-growing black puff. Both types
// are set up again on every call, because the rate factor may have changed since the last one.
void Explosion(int32_t system, float x, float y, int32_t s, uint32_t colour, double f)
{
    static const float kSize[3] = {0.1f, 0.3f, 0.4f};
    static const float kIncr1[3] = {0.05f, 0.1f, 0.2f}, kIncr2[3] = {0.1f, 0.2f, 0.4f};
    static const float kSpeed[3] = {2, 4, 7}, kSpeedIncr[3] = {-0.1f, -0.18f, -0.2f};
    static const double kLife1[3][2] = {{10, 15}, {12, 17}, {15, 20}}, kLife2[3] = {15, 17, 20};
    const int32_t t1 = g_types[kExplosion + 2 * s], t2 = g_types[kExplosion + 2 * s + 1];
    ParticleType_Shape(t1, 10);
    // The starting size is not scaled by the factor, only the growth per step is; otherwise the
    // puffs would begin smaller at higher rates.
    ParticleType_Size(t1, kSize[s], kSize[s], float(kIncr1[s] * f), 0);
    ParticleType_Orientation(t1, 0, 360, 0, 0, false);
    ParticleType_Direction(t1, 0, 360, 0, 0);
    ParticleType_Speed(t1, float(kSpeed[s] * f), float(kSpeed[s] * f), float(kSpeedIncr[s] * f), 0);
    ParticleType_Alpha2(t1, 0.6f, 0);
    SetLife(t1, kLife1[s][0], kLife1[s][1], f);
    ParticleType_Shape(t2, 10);
    ParticleType_Size(t2, kSize[s], kSize[s], float(kIncr2[s] * f), 0);
    ParticleType_Orientation(t2, 0, 360, 0, 0, false);
    ParticleType_Alpha2(t2, 0.8f, 0);
    SetLife(t2, kLife2[s], kLife2[s], f);
    Create(system, x, y, t1, colour, 20);
    // Colour 0 is black whatever colour was asked for. No speed or direction is set for this
    // second type here.
    Create(system, x, y, t2, 0, 1);
}

// Ring and ellipse: a growing, fading shape 6.
void Ring(int32_t system, float x, float y, int32_t s, uint32_t colour, double f, bool ellipse)
{
    static const float kRingIncr[3] = {0.15f, 0.25f, 0.4f}, kEllipseIncr[3] = {0.2f, 0.35f, 0.6f};
    static const double kLife[3][2] = {{10, 12}, {13, 15}, {18, 20}};
    const int32_t t = g_types[(ellipse ? kEllipse : kRing) + s];
    ParticleType_Shape(t, 6);
    ParticleType_Alpha2(t, 1, 0);
    // Starts at size 0 and grows each step, so the life decides the final size: a medium ring adds
    // 0.25 for 13 to 15 steps at factor 1, ending near 3.25 to 3.75.
    ParticleType_Size(t, 0, 0, float((ellipse ? kEllipseIncr : kRingIncr)[s] * f), 0);
    // Halving the height is what turns the ring picture into an ellipse.
    if (ellipse) ParticleType_Scale(t, 1, 0.5f);
    SetLife(t, kLife[s][0], kLife[s][1], f);
    Create(system, x, y, t, colour, 1);
}

void Firework(int32_t system, float x, float y, int32_t s, uint32_t colour, double f)
{
    static const float kSpeedMax[3] = {3, 6, 8}, kGravity[3] = {0.1f, 0.15f, 0.17f};
    static const double kLife[3][2] = {{15, 25}, {20, 30}, {30, 40}};
    static const int32_t kCount[3] = {75, 150, 250};
    // All three sizes share this one type, so its settings are those of the latest firework. The
    // particle count is what belongs to the single call.
    const int32_t t = g_types[kFirework];
    ParticleType_Shape(t, 8);
    ParticleType_Size(t, 0.1f, 0.2f, 0, 0);
    ParticleType_Speed(t, float(0.5 * f), float(kSpeedMax[s] * f), 0, 0);
    ParticleType_Direction(t, 0, 360, 0, 0);
    ParticleType_Alpha2(t, 1, 0.4f);
    SetLife(t, kLife[s][0], kLife[s][1], f);
    ParticleType_Gravity(t, float(kGravity[s] * f), 270);
    Create(system, x, y, t, colour, kCount[s]);
}

void Smoke(int32_t system, float x, float y, int32_t s, uint32_t colour, double f, bool up)
{
    static const float kSizeMin[3] = {0.2f, 0.4f, 0.4f}, kSizeMax[3] = {0.4f, 0.7f, 1.0f};
    static const double kLife[3] = {25, 30, 50};
    static const float kSpeedMin[3] = {3, 5, 6}, kSpeedMax[3] = {4, 6, 7};
    static const int32_t kCount[3] = {6, 11, 16}, kSpread[3] = {5, 15, 30};
    // Still and rising smoke have separate slots, so the speed and direction given to the rising
    // kind do not reach the still one.
    const int32_t t = g_types[(up ? kSmokeUp : kSmoke) + s];
    ParticleType_Shape(t, 10);
    ParticleType_Size(t, kSizeMin[s], kSizeMax[s], float(-0.01 * f), 0);
    ParticleType_Alpha2(t, 0.4f, 0);
    SetLife(t, kLife[s], kLife[s], f);
    if (up) {
        ParticleType_Speed(t, float(kSpeedMin[s] * f), float(kSpeedMax[s] * f), 0, 0);
        ParticleType_Direction(t, 90, 90, 0, 0);
    }
    const int32_t h = kSpread[s];
    for (int32_t k = 0; k < kCount[s]; ++k) {
        // Subtracting h centres the scatter on the effect: for h = 5, a draw of 0 gives -5. The
        // cast to signed and then float keeps that subtraction from wrapping. The y offset is
        // drawn before x, and swapping them would change the positions a given random sequence
        // produces.
        const float dy = float(int32_t(Random_Int(2 * h))) - float(h);
        const float dx = float(int32_t(Random_Int(2 * h))) - float(h);
        Create(system, x + dx, y + dy, t, colour, 1);
    }
}

// Star, spark and flare: one shrinking, turned shape.
void Star(int32_t system, float x, float y, int32_t s, uint32_t colour, double f, int32_t first, int32_t shape)
{
    static const float kSize[3] = {0.4f, 0.75f, 1.2f}, kIncr[3] = {-0.02f, -0.03f, -0.04f};
    static const double kLife[3] = {20, 25, 30};
    const int32_t t = g_types[first + s];
    ParticleType_Shape(t, shape);
    // The small star shrinks from between 0.3 and 0.4 (its range is given the wrong way round).
    const float max = (first == kStar && s == 0) ? 0.3f : kSize[s];
    // The size increment is negative, so the shape shrinks over its life: the large one loses 0.04
    // a step from 1.2 for 30 steps at factor 1, reaching about 0.
    ParticleType_Size(t, kSize[s], max, float(kIncr[s] * f), 0);
    ParticleType_Orientation(t, 0, 360, 0, 0, false);
    SetLife(t, kLife[s], kLife[s], f);
    Create(system, x, y, t, colour, 1);
}

void Cloud(int32_t system, float x, float y, int32_t s, uint32_t colour, double f)
{
    static const float kSize[3] = {2, 4, 8};
    const int32_t t = g_types[kCloud + s];
    ParticleType_Shape(t, 10);
    ParticleType_Size(t, kSize[s], kSize[s], 0, 0);
    ParticleType_Scale(t, 1, 0.5f);
    // Alpha goes from 0 to 0.3 and back to 0, so a cloud neither pops in nor vanishes abruptly.
    ParticleType_Alpha3(t, 0, 0.3f, 0);
    SetLife(t, 100, 100, f);
    Create(system, x, y, t, colour, 1);
}

// Rain and snow fall over the whole room; without a room they do nothing at all.
void Weather(int32_t system, int32_t s, uint32_t colour, double f, bool snow)
{
    int32_t w = 0, h = 0;
    // The service may be unset or may report no room; both leave before any type is changed or any
    // random number is drawn.
    if (!g_services.roomSize || !g_services.roomSize(&w, &h)) return;
    const int32_t t = g_types[snow ? kSnow : kRain];
    if (snow) {
        ParticleType_Shape(t, 13);
        ParticleType_Size(t, 0.1f, 0.25f, 0, 0);
        ParticleType_Alpha1(t, 0.6f);
        ParticleType_Orientation(t, 0, 360, 0, 0, false);
        ParticleType_Speed(t, float(2.5 * f), float(3.0 * f), 0, 0);
        ParticleType_Direction(t, 240, 300, 0, 20);
        // The life follows the room height so that flakes cross it: at height 768 and factor 1
        // they live 384 steps, and at 2.5 a step travel 960. Rain is faster and needs only 0.2 of
        // the height: 154 steps of 7, or 1078.
        const int32_t life = Life(double(h) * 0.5, f);
        ParticleType_Life(t, life, life);
    } else {
        ParticleType_Shape(t, 3);
        ParticleType_Size(t, 0.2f, 0.3f, 0, 0);
        ParticleType_Orientation(t, 0, 0, 0, 0, true);
        ParticleType_Speed(t, float(7.0 * f), float(7.0 * f), 0, 0);
        ParticleType_Direction(t, 260, 260, 0, 0);
        ParticleType_Alpha1(t, 0.4f);
        const int32_t life = Life(double(h) * 0.2, f);
        ParticleType_Life(t, life, life);
    }
    // From here on these names hide the type slots of the same names, which is why the type is
    // picked above. Moving that line below this one would change what it indexes.
    static const int32_t kRain[3] = {2, 5, 9}, kSnow[3] = {1, 3, 7};
    const int32_t n = (snow ? kSnow : kRain)[s];
    for (int32_t k = 0; k < n; ++k) {
        // Positions spread over 1.2 times the room width, since the particles drift sideways as
        // they fall: for a width of 1000, rain starts between 0 and 1200. Snow drifts both ways
        // and is moved 60 to the left, to between -60 and 1140.
        double px = double(w) * (Random_Real(1.0) * 1.2000000476837158);
        if (snow) px -= 60.0;
        // Starts between 30 and 10 above the top edge, so particles enter the view already
        // falling.
        const double py = Random_Real(20.0) - 30.0;
        Create(system, float(px), float(py), t, colour, 1);
    }
}

int32_t EnsureLayerSystem(int32_t layerId)
{
    if (layerId == -1) return -1;
    int32_t system = Effect_LayerSystem(layerId);
    // A remembered system may have been destroyed since, so the number is tested before it is
    // reused and replaced when it no longer exists.
    if (!ParticleSystem_Exists(system)) {
        system = ParticleSystem_Create(layerId, false);
        // A failed creation is not remembered; the -1 goes to the caller, which then skips the
        // effect.
        if (system != -1) g_layerSystems[layerId] = system;
    }
    return system;
}

}  // namespace

EffectServices& Effect_Services() { return g_services; }

// Scales the effects, tuned for 30 steps a second, to the actual rate. Unset services count as
// speed 30 and rate 0, which gives 1. At speed 60 and a measured 58 the ratio is 1.03, so the
// nominal speed is used: 30 / 60 = 0.5. At a measured 40 the ratio is 1.5 and the measured rate is
// used: 30 / 40 = 0.75.
double Effect_RateFactor()
{
    const int32_t s = int32_t(g_services.gameSpeed ? g_services.gameSpeed() : 30.0);
    const int32_t p = g_services.measuredFps ? g_services.measuredFps() : 0;
    // Besides leaving slow games unscaled, this keeps the divisions below away from a zero rate.
    if (s <= 30 || p <= 30) return 1.0;
    if (double(s) / double(p) < 1.2) return 30.0 / double(s);
    return 30.0 / double(p);
}

// Cheap to repeat: each system is made only if it does not exist, and the types only if they are
// marked as missing. The systems are created persistent, unlike the per-layer ones.
void Effect_Ensure()
{
    if (!ParticleSystem_Exists(g_below)) {
        g_below = ParticleSystem_Create(-1, true);
        ParticleSystem_SetDepth(g_below, kEffectBelowDepth);
    }
    if (!ParticleSystem_Exists(g_above)) {
        g_above = ParticleSystem_Create(-1, true);
        ParticleSystem_SetDepth(g_above, kEffectAboveDepth);
    }
    if (!g_typesMade) MakeTypes();
}

void Effect_Create(int32_t system, int32_t kind, float x, float y, int32_t size, uint32_t colour)
{
    // Has to run before the switch, because the effects read their type numbers straight from
    // g_types.
    Effect_Ensure();
    const int32_t s = SizeIndex(size);
    const double f = Effect_RateFactor();
    switch (kind) {
    case kEffectExplosion: Explosion(system, x, y, s, colour, f); break;
    case kEffectRing: Ring(system, x, y, s, colour, f, false); break;
    case kEffectEllipse: Ring(system, x, y, s, colour, f, true); break;
    case kEffectFirework: Firework(system, x, y, s, colour, f); break;
    case kEffectSmoke: Smoke(system, x, y, s, colour, f, false); break;
    case kEffectSmokeUp: Smoke(system, x, y, s, colour, f, true); break;
    case kEffectStar: Star(system, x, y, s, colour, f, kStar, 4); break;
    case kEffectSpark: Star(system, x, y, s, colour, f, kSpark, 9); break;
    case kEffectFlare: Star(system, x, y, s, colour, f, kFlare, 8); break;
    case kEffectCloud: Cloud(system, x, y, s, colour, f); break;
    case kEffectRain: Weather(system, s, colour, f, false); break;
    case kEffectSnow: Weather(system, s, colour, f, true); break;
    // An unknown kind emits nothing, though the systems and types have been made by then.
    default: break;
    }
}

// Empties only the two shared systems; effects in the per-layer systems keep running, and the
// systems and types themselves remain.
void Effect_Clear()
{
    ParticleSystem_ClearParticles(g_below);
    ParticleSystem_ClearParticles(g_above);
}

void Effect_CreateBelow(int32_t kind, float x, float y, int32_t size, uint32_t colour)
{
    int32_t system = g_below;
    if (system == -1) {
        // Needed although Effect_Create ensures as well: the number is passed by value, so a
        // system made in there would come too late for this call.
        Effect_Ensure();
        system = g_below;
    }
    Effect_Create(system, kind, x, y, size, colour);
}

void Effect_CreateAbove(int32_t kind, float x, float y, int32_t size, uint32_t colour)
{
    int32_t system = g_above;
    if (system == -1) {
        Effect_Ensure();
        system = g_above;
    }
    Effect_Create(system, kind, x, y, size, colour);
}

void Effect_CreateDepth(int32_t depth, int32_t kind, float x, float y, int32_t size, uint32_t colour)
{
    IParticleLayers* L = Particle_GetLayers();
    // Effects at the same depth find the same dynamic layer and so share one system, instead of
    // making a new one per effect.
    const int32_t system = EnsureLayerSystem(L->DynamicLayerAtDepth(L->TargetRoom(), depth));
    if (system != -1) Effect_Create(system, kind, x, y, size, colour);
}

void Effect_CreateOnLayer(int32_t layerId, int32_t kind, float x, float y, int32_t size, uint32_t colour)
{
    const int32_t system = EnsureLayerSystem(layerId);
    if (system != -1) Effect_Create(system, kind, x, y, size, colour);
}

int32_t Effect_BelowSystem() { return g_below; }
int32_t Effect_AboveSystem() { return g_above; }
// Gives -1 while the types are not made, so stale numbers left in the table are not handed out.
int32_t Effect_Type(int32_t k) { return (g_typesMade && k >= 0 && k < kEffectTypeCount) ? g_types[k] : -1; }

int32_t Effect_LayerSystem(int32_t layerId)
{
    auto it = g_layerSystems.find(layerId);
    return it == g_layerSystems.end() ? -1 : it->second;
}

// Replaces any system already noted for the layer; the replaced one is not destroyed here.
void Effect_SetLayerSystem(int32_t layerId, int32_t system) { g_layerSystems[layerId] = system; }
void Effect_ForgetLayerSystems() { g_layerSystems.clear(); }

// Drops every reference to a system, so a later system that gets the same number is not mistaken
// for an effect system.
void Effect_ForgetSystem(int32_t system)
{
    if (g_below == system) g_below = -1;
    if (g_above == system) g_above = -1;
    for (auto it = g_layerSystems.begin(); it != g_layerSystems.end();) {
        // Erasing invalidates the iterator, so the loop continues from the one erase returns and
        // advances by itself only when nothing was removed.
        if (it->second == system) it = g_layerSystems.erase(it);
        else ++it;
    }
}

// Only the flag is cleared. The old numbers stay in the table but are overwritten by the next
// Effect_Ensure, which makes a full new set.
void Effect_TypesDestroyed() { g_typesMade = false; }
