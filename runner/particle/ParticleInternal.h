// Shared between the particle module's own files (not for other modules).
#pragma once
#include <cstdint>

#include "runner/particle/Particle.h"

// The generation the spawns made now get (the aging pass sets it around its spawns; 0 elsewhere).
void Particle_SetSpawnDepth(int32_t depth);

// Grows the particle array so that it holds count + n particles (with 100 slots to spare); false
// (the array as it was) when the memory manager could not supply it.
bool ParticleEmitter_Reserve(CParticleEmitter* emitter, int32_t n);
// Frees every block and the array of one emitter.
void ParticleEmitter_FreeParticles(CParticleEmitter* emitter);
// The emitter fields of a fresh emitter (particles, capacity and count kept).
void ParticleEmitter_ResetFields(CParticleEmitter* emitter);
// The live-emitter counter.
void ParticleEmitter_CountDown();

// The record of an occupied system slot by index, null otherwise (same as ParticleSystem_Get).
inline CParticleSystem* Particle_System(int32_t system) { return ParticleSystem_Get(system); }
// An emitter of a system that exists (not free, not dying), or null.
CParticleEmitter* Particle_LiveEmitter(int32_t system, int32_t emitter);

// The per-layer systems of the legacy effects (layer id -> system index), forgotten at room end.
int32_t Effect_LayerSystem(int32_t layerId);
void Effect_SetLayerSystem(int32_t layerId, int32_t system);
void Effect_ForgetLayerSystems();
// A destroyed system no longer serves any layer's effects.
void Effect_ForgetSystem(int32_t system);
// Every type is gone: the effects make theirs again on next use.
void Effect_TypesDestroyed();

// The draw side's tables (shape textures and embedded shape images).
void ParticleDraw_FreeTextures();
