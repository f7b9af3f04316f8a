// The particle family of built-ins: part_type_*, part_system_*, part_emitter_*, part_particles_*,
// particle_exists, particle_get_info and the legacy effect_* functions (78 rows, from
// part_type_create), registered by Particle_RegisterBuiltins in the "Particle.." group of
// InitVXLFunctions. Each routine decodes its arguments and calls one routine of the particle
// engine (runner/particle); the decisions made here are the handle checks, the argument forms, the
// results, part_system_create_layer, part_system_drawit and the info structs.
//
// Handles are reference values: systems `particle_system_instance`, emitters `particle_emitter`,
// types `particle_type`; designed assets `particle_system_resource`. A strict handle argument that
// is out of range or names an empty slot raises the getter's error and the routine does nothing
// more; a lenient one reaches the engine unchecked, which ignores a bad index.
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

constexpr int32_t kParticleBuiltinCount = 78;
constexpr int64_t kRefTagParticleSystemAsset = 0x100000B;
constexpr int64_t kRefTagParticleSystemInstance = 0x4000004;
constexpr int64_t kRefTagParticleEmitter = 0x4000008;
constexpr int64_t kRefTagParticleTypeRef = 0x4000010;

// Registers the whole table ("Particle.." group of InitVXLFunctions).
void Particle_RegisterBuiltins();

// The layer a layer argument names in the target room (a name, or a layer reference or id): its id,
// or -1 after raising "... layer ID (%d) does not exist" / "... layer name (%s) does not exist".
int32_t Particle_LayerArgument(const RValue* args, int32_t i);
