// Particle systems: the system table, making systems and binding them to layer elements, their
// setters, creating and clearing particles, depth and layer moves, and the room changes.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/particle/ParticleInternal.h"
#include "runner/particle/ParticleLayers.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"

namespace {

std::vector<CParticleSystem*> g_systems;
// Systems whose depth was set and whose element waits to be re-placed.
std::vector<int32_t> g_pendingDepth;
// Names of the room layers persistent systems stood on, one per slot, kept from room end to room
// start ("" for none).
std::vector<std::string> g_rememberedNames;

// Every operation fails softly: no room, no layers, no elements.
class CNoLayers final : public IParticleLayers {
public:
    CRoom* CurrentRoom() override { return nullptr; }
    CRoom* TargetRoom() override { return nullptr; }
    int32_t FindLayerByName(CRoom*, const char*) override { return -1; }
    bool GetLayer(CRoom*, int32_t, ParticleLayerInfo*) override { return false; }
    int32_t AddLayer(CRoom*, int32_t, const char*) override { return -1; }
    int32_t DynamicLayerAtDepth(CRoom*, int32_t) override { return -1; }
    int32_t AddElement(CRoom*, int32_t, int32_t) override { return -1; }
    int32_t AddElementAtDepth(CRoom*, int32_t, int32_t) override { return -1; }
    void RemoveElement(CRoom*, int32_t) override {}
    bool FindElement(CRoom*, int32_t, int32_t*) override { return false; }
    void SetElementSystem(CRoom*, int32_t, int32_t) override {}
};
CNoLayers g_noLayers;
IParticleLayers* g_layers = &g_noLayers;

// A system's depth as a layer depth: truncated, held inside int32 (not a number: 0).
int32_t DepthOf(const CParticleSystem* s)
{
    const float d = s->depth;
    if (!(d == d)) return 0;
    if (d >= 2147483520.0f) return INT32_MAX;
    if (d <= -2147483648.0f) return INT32_MIN;
    return int32_t(d);
}

CParticleSystem* Get(int32_t system)
{
    if (system < 0 || size_t(system) >= g_systems.size()) return nullptr;
    return g_systems[size_t(system)];
}

void SetDefaults(CParticleSystem* s)
{
    s->asset = -1;
    s->oldToNew = true;
    s->depth = 0.0f;
    s->x = s->y = 0.0f;
    s->automaticUpdate = true;
    s->automaticDraw = true;
    s->colour = 0xFFFFFF;
    s->alpha = 1.0f;
    s->angle = 0.0f;
    s->globalSpace = false;
    std::memset(s->matrix, 0, sizeof s->matrix);
    s->matrix[0] = s->matrix[5] = s->matrix[10] = s->matrix[15] = 1.0f;
}

// A cleared record in the first empty slot (or a new last one), reset to the defaults.
// -1 when the memory manager cannot supply the record (it has reported that); the table is then
// unchanged.
int32_t AllocateSlot(bool persistent)
{
    auto* s = static_cast<CParticleSystem*>(KZ_CALLOC(sizeof(CParticleSystem)));
    if (!s) return -1;
    size_t slot = 0;
    while (slot < g_systems.size() && g_systems[slot]) ++slot;
    if (slot == g_systems.size()) g_systems.push_back(nullptr);
    static uint32_t s_serials = 0;
    s->elementId = -1;
    s->destroyAtRoomEnd = !persistent;
    s->serial = ++s_serials;
    g_systems[slot] = s;
    ParticleSystem_Reset(int32_t(slot), false);
    return int32_t(slot);
}

// Empties a slot made a moment ago whose element could not be placed (the table keeps its length
// unless the slot was the last one).
void ReleaseSlot(int32_t index)
{
    ParticleSystem_Reset(index, false);
    MemoryManager_Free(g_systems[size_t(index)]);
    g_systems[size_t(index)] = nullptr;
    if (size_t(index) + 1 == g_systems.size()) g_systems.pop_back();
}

void DropPendingDepth(int32_t system)
{
    g_pendingDepth.erase(std::remove(g_pendingDepth.begin(), g_pendingDepth.end(), system), g_pendingDepth.end());
}

// The first emitter that is enabled and exists, or a new one (null when the memory manager could
// not supply it).
CParticleEmitter* CreationEmitter(int32_t system)
{
    CParticleSystem* s = Get(system);
    for (int32_t i = 0; i < s->emitterCount; ++i)
        if (s->emitters[i]->enabled && s->emitters[i]->exists) return s->emitters[i];
    const int32_t e = ParticleEmitter_Create(system);
    return e < 0 ? nullptr : s->emitters[e];
}

}  // namespace

IParticleLayers* Particle_SetLayers(IParticleLayers* layers)
{
    IParticleLayers* previous = g_layers == &g_noLayers ? nullptr : g_layers;
    g_layers = layers ? layers : &g_noLayers;
    return previous;
}

IParticleLayers* Particle_GetLayers() { return g_layers; }

// ---- the table ----------------------------------------------------------------------------------

bool ParticleSystem_Exists(int32_t system) { return Get(system) != nullptr; }
int32_t ParticleSystem_Count() { return int32_t(g_systems.size()); }
CParticleSystem* ParticleSystem_Get(int32_t system) { return Get(system); }

uint32_t ParticleSystem_Serial(int32_t system)
{
    const CParticleSystem* s = Get(system);
    return s ? s->serial : 0;
}

int32_t ParticleSystem_Stats(int32_t* highest, int32_t* length)
{
    int32_t live = 0, top = -1;
    for (size_t i = 0; i < g_systems.size(); ++i) {
        if (!g_systems[i]) continue;
        ++live;
        top = int32_t(i);
    }
    if (highest) *highest = top;
    if (length) *length = int32_t(g_systems.size());
    return live;
}

// ---- making, resetting, destroying --------------------------------------------------------------------

int32_t ParticleSystem_Create(int32_t layerId, bool persistent)
{
    IParticleLayers* L = g_layers;
    CRoom* current = L->CurrentRoom();
    if (layerId == -1) {
        const int32_t index = AllocateSlot(persistent);
        if (index < 0) return -1;
        Get(index)->elementId = L->AddElementAtDepth(current, 0, index);
        return index;
    }
    CRoom* target = L->TargetRoom();
    ParticleLayerInfo info;
    if (!target || !L->GetLayer(target, layerId, &info)) return -1;
    const int32_t index = AllocateSlot(persistent);
    if (index < 0) return -1;
    CParticleSystem* s = Get(index);
    if (target != current) {
        // An element for another room goes to depth 0 of the room being run.
        s->elementId = L->AddElementAtDepth(current, 0, index);
        return index;
    }
    s->elementId = L->AddElement(current, layerId, index);
    if (s->elementId == -1) {
        ReleaseSlot(index);
        return -1;
    }
    s->depth = float(info.depth);
    return index;
}

int32_t ParticleSystem_MakeForElement(int32_t layerId, bool persistent, int32_t elementId, int32_t* elementSystem)
{
    const int32_t index = AllocateSlot(persistent);
    if (index < 0) return -1;
    CParticleSystem* s = Get(index);
    if (elementSystem) *elementSystem = index;
    s->elementId = elementId;
    if (layerId != -1) {
        ParticleLayerInfo info;
        if (g_layers->GetLayer(g_layers->CurrentRoom(), layerId, &info)) s->depth = float(info.depth);
    }
    return index;
}

void ParticleSystem_Reset(int32_t system, bool reattach)
{
    CParticleSystem* s = Get(system);
    if (!s) return;
    ParticleSystem_ClearParticles(system);
    ParticleEmitter_DeleteAll(system);
    SetDefaults(s);
    if (!reattach) return;
    IParticleLayers* L = g_layers;
    CRoom* current = L->CurrentRoom();
    int32_t layerId = -1;
    ParticleLayerInfo info;
    const bool found = s->elementId != -1 && L->FindElement(current, s->elementId, &layerId);
    if (found && L->GetLayer(current, layerId, &info) && info.depth == 0) return;
    if (found) L->RemoveElement(current, s->elementId);
    s->elementId = L->AddElementAtDepth(current, 0, system);
}

void ParticleSystem_Destroy(int32_t system)
{
    CParticleSystem* s = Get(system);
    if (!s) return;
    ParticleSystem_Reset(system, false);
    if (s->elementId != -1) g_layers->RemoveElement(g_layers->CurrentRoom(), s->elementId);
    MemoryManager_Free(s);
    g_systems[size_t(system)] = nullptr;
    DropPendingDepth(system);
    Effect_ForgetSystem(system);
}

void ParticleSystem_DestroyAll()
{
    for (size_t i = 0; i < g_systems.size(); ++i)
        if (g_systems[i]) ParticleSystem_Destroy(int32_t(i));
    g_systems.clear();
    g_systems.shrink_to_fit();
    g_pendingDepth.clear();
    g_rememberedNames.clear();
}

// ---- particles ------------------------------------------------------------------------------------------

namespace {
bool CreationArgumentsValid(int32_t system, int32_t type)
{
    if (!Get(system)) {
        KZ_DEBUG_PRINTF("part_particles_create :: particle system does not exist!\n");
        return false;
    }
    if (!ParticleType_Exists(type)) {
        KZ_DEBUG_PRINTF("part_particles_create :: particle type does not exist!\n");
        return false;
    }
    return true;
}
}  // namespace

void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number)
{
    if (!CreationArgumentsValid(system, type)) return;
    if (CParticleEmitter* e = CreationEmitter(system))
        ParticleEmitter_Spawn(Get(system), e, x, y, type, number, false, 0);
    Particle_ReportRefused();
}

void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number)
{
    if (!CreationArgumentsValid(system, type)) return;
    if (CParticleEmitter* e = CreationEmitter(system))
        ParticleEmitter_Spawn(Get(system), e, x, y, type, number, true, colour);
    Particle_ReportRefused();
}

void ParticleSystem_ClearParticles(int32_t system)
{
    CParticleSystem* s = Get(system);
    if (!s) return;
    for (int32_t i = 0; i < s->emitterCount; ++i) ParticleEmitter_FreeParticles(s->emitters[i]);
}

int32_t ParticleSystem_ParticleCount(int32_t system)
{
    CParticleSystem* s = Get(system);
    if (!s) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < s->emitterCount; ++i) n += s->emitters[i]->count;
    return n;
}

// ---- setters ------------------------------------------------------------------------------------------------

void ParticleSystem_Position(int32_t system, float x, float y)
{
    if (CParticleSystem* s = Get(system)) {
        s->x = x;
        s->y = y;
    }
}

void ParticleSystem_Angle(int32_t system, float angle)
{
    if (CParticleSystem* s = Get(system)) s->angle = angle;
}

void ParticleSystem_Colour(int32_t system, uint32_t colour, float alpha)
{
    if (CParticleSystem* s = Get(system)) {
        s->colour = colour;
        s->alpha = alpha;
    }
}

void ParticleSystem_AutomaticUpdate(int32_t system, bool on)
{
    if (CParticleSystem* s = Get(system)) s->automaticUpdate = on;
}

void ParticleSystem_AutomaticDraw(int32_t system, bool on)
{
    if (CParticleSystem* s = Get(system)) s->automaticDraw = on;
}

void ParticleSystem_DrawOrder(int32_t system, bool oldToNew)
{
    if (CParticleSystem* s = Get(system)) s->oldToNew = oldToNew;
}

void ParticleSystem_GlobalSpace(int32_t system, bool on)
{
    if (CParticleSystem* s = Get(system)) s->globalSpace = on;
}

void ParticleSystem_SetMatrix(int32_t system, const float matrix[16])
{
    if (CParticleSystem* s = Get(system)) std::memcpy(s->matrix, matrix, sizeof s->matrix);
}

// ---- depth and layers ------------------------------------------------------------------------------------

void ParticleSystem_SetDepth(int32_t system, float depth)
{
    CParticleSystem* s = Get(system);
    if (!s) return;
    s->depth = depth;
    if (g_pendingDepth.capacity() < 32) g_pendingDepth.reserve(32);
    if (std::find(g_pendingDepth.begin(), g_pendingDepth.end(), system) == g_pendingDepth.end())
        g_pendingDepth.push_back(system);
}

void ParticleSystem_ApplyPendingDepths()
{
    // Applying may queue nothing new, but the list is copied so that it can be emptied first.
    if (g_pendingDepth.empty()) return;
    std::vector<int32_t> pending;
    pending.swap(g_pendingDepth);
    for (int32_t system : pending) ParticleSystem_ApplyDepth(system);
}

void ParticleSystem_ApplyDepth(int32_t system)
{
    CParticleSystem* s = Get(system);
    if (!s) return;
    IParticleLayers* L = g_layers;
    CRoom* current = L->CurrentRoom();
    if (s->elementId != -1) L->RemoveElement(current, s->elementId);
    s->elementId = L->AddElementAtDepth(current, DepthOf(s), system);
}

void ParticleSystem_SetLayer(int32_t system, int32_t layerId)
{
    CParticleSystem* s = Get(system);
    if (!s) return;
    // The layer is the system's latest placement: a depth set earlier in the pass would move it off
    // that layer at the end of the pass.
    DropPendingDepth(system);
    IParticleLayers* L = g_layers;
    CRoom* current = L->CurrentRoom();
    if (s->elementId != -1) L->RemoveElement(current, s->elementId);
    s->elementId = -1;
    ParticleLayerInfo info;
    if (L->TargetRoom() == current && L->GetLayer(current, layerId, &info)) {
        // The system takes the layer's depth even when the layer refuses the element: it then
        // stands on a dynamic layer at that depth, where the script asked it to be drawn.
        s->elementId = L->AddElement(current, layerId, system);
        s->depth = float(info.depth);
    }
    // A layer of another room, or none: the system stays in the room being run, at its depth.
    if (s->elementId == -1) s->elementId = L->AddElementAtDepth(current, DepthOf(s), system);
}

int32_t ParticleSystem_GetLayer(int32_t system)
{
    CParticleSystem* s = Get(system);
    if (!s || s->elementId == -1) return -1;
    int32_t layerId = -1;
    if (!g_layers->FindElement(g_layers->CurrentRoom(), s->elementId, &layerId)) return -1;
    return layerId;
}

// ---- room changes ------------------------------------------------------------------------------------------

void ParticleSystem_RoomEnd()
{
    IParticleLayers* L = g_layers;
    CRoom* current = L->CurrentRoom();
    g_rememberedNames.assign(g_systems.size(), std::string());
    for (size_t i = 0; i < g_systems.size(); ++i) {
        CParticleSystem* s = g_systems[i];
        if (!s) continue;
        int32_t layerId = -1;
        ParticleLayerInfo info;
        const bool found = s->elementId != -1 && L->FindElement(current, s->elementId, &layerId) &&
                           L->GetLayer(current, layerId, &info);
        if (s->destroyAtRoomEnd) {
            // A designed element stays with its room, unbound; the system goes.
            if (found && !info.dynamic) {
                L->SetElementSystem(current, s->elementId, -1);
                s->elementId = -1;
            }
            ParticleSystem_Destroy(int32_t(i));
            continue;
        }
        if (found) L->RemoveElement(current, s->elementId);
        s->elementId = -1;
        if (found && !info.dynamic && info.name) g_rememberedNames[i] = info.name;
    }
    Effect_ForgetLayerSystems();
}

void ParticleSystem_RoomStart()
{
    IParticleLayers* L = g_layers;
    CRoom* current = L->CurrentRoom();
    if (g_rememberedNames.size() < g_systems.size()) g_rememberedNames.resize(g_systems.size());
    for (size_t i = 0; i < g_systems.size(); ++i) {
        CParticleSystem* s = g_systems[i];
        if (!s || s->elementId != -1) continue;
        const std::string& name = g_rememberedNames[i];
        if (!name.empty()) {
            int32_t layerId = L->FindLayerByName(current, name.c_str());
            if (layerId == -1) layerId = L->AddLayer(current, DepthOf(s), name.c_str());
            if (layerId != -1) s->elementId = L->AddElement(current, layerId, int32_t(i));
        }
        if (s->elementId == -1) s->elementId = L->AddElementAtDepth(current, DepthOf(s), int32_t(i));
    }
    g_rememberedNames.clear();
}

// ---- start-up and shutdown ----------------------------------------------------------------------------------

void Particle_FreeAll()
{
    ParticleType_DestroyAll();
    ParticleSystem_DestroyAll();
}

void Particle_Shutdown()
{
    for (size_t i = 0; i < g_systems.size(); ++i) {
        if (!g_systems[i]) continue;
        ParticleSystem_ClearParticles(int32_t(i));
        ParticleEmitter_DeleteAll(int32_t(i));
    }
    ParticleType_DestroyAll();
    ParticleSystem_DestroyAll();
    ParticleDraw_FreeTextures();
}
