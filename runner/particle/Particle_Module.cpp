// Installs the particle module into the runner.
#include "runner/function/Function_Debug.h"
#include "runner/function/Function_Particle.h"
#include "runner/function/Function_Types.h"
#include "runner/layer/Layer.h"
#include "runner/particle/Effect.h"
#include "runner/particle/Particle.h"
#include "runner/particle/ParticleAsset.h"
#include "runner/particle/ParticleDraw.h"
#include "runner/particle/ParticleLayers.h"
#include "runner/particle/ParticleModule.h"
#include "runner/room/Room_Class.h"
#include "runner/run/FramePacing.h"
#include "runner/run/FrameTimer.h"
#include "runner/run/Run.h"
#include "runner/run/RunModules.h"

namespace {

double GameSpeed() { return g_FrameTimer.GetFPS(); }

bool RoomSize(int32_t* width, int32_t* height)
{
    if (!g_RunRoom) return false;
    *width = g_RunRoom->width;
    *height = g_RunRoom->height;
    return true;
}

// The particles of the below and above effect systems are cleared before the new room's systems
// find their layers.
void Particle_RoomStart()
{
    Effect_Clear();
    ParticleSystem_RoomStart();
}

// The debug resource counts: live records, the highest live index (-1 for none), table length.
ResourceCounts SystemCounts()
{
    ResourceCounts c;
    c.count = ParticleSystem_Stats(&c.maxIndex, &c.allocated);
    return c;
}
ResourceCounts TypeCounts()
{
    ResourceCounts c;
    c.count = ParticleType_Stats(&c.maxIndex, &c.allocated);
    return c;
}
ResourceCounts EmitterCounts() { return ResourceCounts{ParticleEmitter_LiveCount(), 0, 0}; }

void ParticleSystem_FreeAll()
{
    Particle_Shutdown();
    ParticleAsset_FreeAll();
}

}  // namespace

void Particle_InstallModule()
{
    RunModuleHooks& hooks = Run_ModuleHooks();
    hooks.particlesInit = Particle_FreeAll;
    hooks.particleCreateTextures = Particle_CreateShapeTextures;
    hooks.roomEndParticles = ParticleSystem_RoomEnd;
    hooks.roomStartParticles = Particle_RoomStart;
    hooks.particlesFree = ParticleSystem_FreeAll;

    ParticleRunServices& run = Particle_RunServices();
    run.stepDeltaMicroseconds = Run_GetStepDelta;
    run.gameSpeed = GameSpeed;
    EffectServices& effects = Effect_Services();
    effects.gameSpeed = GameSpeed;
    effects.measuredFps = [] { return g_FramePacer.GetFPS(); };
    effects.roomSize = RoomSize;

    Particle_SetLayers(Particle_RoomLayers());
    // A designed particle-system element of a room gets its system when the element is realised
    // (not persistent; the system's depth stays 0).
    g_LayerServices.particleInstantiate = [](int32_t asset, CLayer*, CLayerParticleElement* element) {
        return ParticleSystem_InstantiateAsset(asset, -1, false, element->id, &element->ps);
    };
    Handle_SetSlotCount(kRefTagParticleSystemInstance, ParticleSystem_Count);
    Handle_SetSlotCount(kRefTagParticleTypeRef, ParticleType_Count);
    ParticleAsset_InstallLookups();
    Debug_SetResourceCounter(kResourcePartSystem, SystemCounts);
    Debug_SetResourceCounter(kResourcePartType, TypeCounts);
    Debug_SetResourceCounter(kResourcePartEmitter, EmitterCounts);
}
