// Particle systems designed ahead of time: the PSEM chunk (emitters, each with the one particle type
// it emits) and the PSYS chunk (named lists of PSEM emitters with a few system settings), the
// tables they become, and what is made from them: a system instance from an asset, a burst of an
// asset's emitters into an existing system.
//
// Both chunks start with a skipped word, a record count n and n record offsets counted from the
// start of the data file (0: an absent record, which leaves an empty entry). The readers check every
// offset, record and text against the data image before anything is made, so a bad chunk is
// refused whole with a console line naming it; an emitter index of a PSYS record outside the PSEM
// table counts as an empty entry.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/particle/Particle.h"

struct CChunk;

// One PSYS record.
struct CParticleSystemAsset {
    char* name = nullptr;  // owned, or null
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t drawOrder = 0;  // 0 old to new
    bool globalSpace = false;
    int32_t index = 0;      // its own place in the table
    std::vector<int32_t> emitters;  // PSEM indices in the designed order
};

bool PSEM_Load(const CChunk& chunk);
bool PSYS_Load(const CChunk& chunk);
// Forgets both tables (start of a data load, shutdown). Systems made from them must be gone.
void ParticleAsset_FreeAll();

int32_t ParticleAsset_Count();
// The asset of an index, null for a bad index or an empty entry.
const CParticleSystemAsset* ParticleAsset_Get(int32_t asset);
bool ParticleAsset_Exists(int32_t asset);
// The index of the asset with exactly that name, -1 when none.
int32_t ParticleAsset_Find(const char* name);
// The emitter template of a PSEM index (never live), null for a bad index or an empty entry.
const CParticleEmitter* ParticleTemplate_Get(int32_t index);
int32_t ParticleTemplate_Count();

// A system made from an asset: with elementSystem null, on a new element (layer id -1: depth 0 of
// the room being run; else that layer of the target room); otherwise bound to the given element.
// -1 when the asset does not exist or no element could be placed.
int32_t ParticleSystem_InstantiateAsset(int32_t asset, int32_t layerId, bool persistent, int32_t elementId,
                                        int32_t* elementSystem);
// part_particles_burst: one burst of each of the asset's emitters into the system's enabled
// emitters (made when there are too few), offset by (x, y).
void ParticleSystem_BurstAsset(int32_t system, float x, float y, int32_t asset);

// Installs the asset lookups of the particle-system asset kind (names, existence, ids).
void ParticleAsset_InstallLookups();
