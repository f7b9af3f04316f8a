// The legacy effects: twelve ready-made particle effects (explosion, ring, ellipse, firework,
// smoke, smoke up, star, spark, flare, cloud, rain, snow) started with one call, built on the
// particle engine. Two shared persistent systems hold the effects made below (depth 50) and above
// (depth -15000) the instances; a layer can hold one more system, for effects placed at its depth
// or on it. The 35 particle types they use are made on first use and reused after; each effect call
// sets the fields of its types for the size asked and then creates particles of a fixed colour.
//
// Speeds, size increments and gravity are scaled by a rate factor so that an effect lasts about as
// long in seconds at 60 steps per second as at 30 (lives are divided by it).
//
// Main thread only.
#pragma once
#include <cstdint>

enum : int32_t {
    kEffectExplosion = 0, kEffectRing, kEffectEllipse, kEffectFirework, kEffectSmoke, kEffectSmokeUp, kEffectStar,
    kEffectSpark, kEffectFlare, kEffectCloud, kEffectRain, kEffectSnow,
};
constexpr int32_t kEffectTypeCount = 35;
constexpr float kEffectBelowDepth = 50.0f;
constexpr float kEffectAboveDepth = -15000.0f;

// What the effects need of the runner: the game speed, the measured frames per second (`fps`) and
// the size of the room being run (false without one).
struct EffectServices {
    double (*gameSpeed)() = nullptr;
    int32_t (*measuredFps)() = nullptr;
    bool (*roomSize)(int32_t* width, int32_t* height) = nullptr;
};
EffectServices& Effect_Services();

// The factor speeds are multiplied by (1 at 30 steps per second or less).
double Effect_RateFactor();
// Makes the below and above systems when they do not exist, then the types unless they are made.
void Effect_Ensure();
void Effect_Create(int32_t system, int32_t kind, float x, float y, int32_t size, uint32_t colour);
// Clears the particles of the below and above systems (per-layer systems keep theirs).
void Effect_Clear();

// The built-ins' routines.
void Effect_CreateBelow(int32_t kind, float x, float y, int32_t size, uint32_t colour);
void Effect_CreateAbove(int32_t kind, float x, float y, int32_t size, uint32_t colour);
void Effect_CreateDepth(int32_t depth, int32_t kind, float x, float y, int32_t size, uint32_t colour);
// On a layer of the target room (by id).
void Effect_CreateOnLayer(int32_t layerId, int32_t kind, float x, float y, int32_t size, uint32_t colour);

// Indices the effects use (tests): the below and above systems (-1 none), type k of the 35 (-1
// before they are made), and the system of a layer's effects (-1 none).
int32_t Effect_BelowSystem();
int32_t Effect_AboveSystem();
int32_t Effect_Type(int32_t k);
int32_t Effect_LayerSystem(int32_t layerId);
