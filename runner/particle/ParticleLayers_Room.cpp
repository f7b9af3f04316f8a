// The particle engine's view of the room layers, over the layer manager as it stands: layers are
// the room's own (found by id and name, made as ordinary or dynamic layers), while the particle
// elements are kept here, one record per element with its room, layer and system. Nothing draws
// layers yet, so an element only has to say where its system belongs.
//
// Once the layer module has particle elements of its own (kind 6, with the room drawing walking
// them), this file gives way to an implementation over those.
#include <vector>

#include "runner/layer/Layer.h"
#include "runner/particle/ParticleLayers.h"
#include "runner/room/Room_Class.h"

namespace {

struct ParticleElement {
    int32_t id;
    CRoom* room;
    int32_t layerId;
    int32_t system;
};

class CRoomParticleLayers final : public IParticleLayers {
public:
    CRoom* CurrentRoom() override { return g_RunRoom; }
    CRoom* TargetRoom() override { return g_RunRoom; }

    int32_t FindLayerByName(CRoom* room, const char* name) override
    {
        CLayer* layer = room ? LayerManager::GetLayerFromName(room, name) : nullptr;
        return layer ? layer->id : -1;
    }

    bool GetLayer(CRoom* room, int32_t layerId, ParticleLayerInfo* info) override
    {
        CLayer* layer = room ? LayerManager::GetLayerFromID(room, layerId) : nullptr;
        if (!layer) return false;
        info->depth = layer->depth;
        info->dynamic = layer->dynamic;
        info->name = layer->name;
        return true;
    }

    int32_t AddLayer(CRoom* room, int32_t depth, const char* name) override
    {
        if (!room) return -1;
        return LayerManager::AddLayer(room, depth, name, kLayerKindRoom)->id;
    }

    int32_t DynamicLayerAtDepth(CRoom* room, int32_t depth) override
    {
        if (!room) return -1;
        for (CLayer* l = room->layers.first; l; l = l->next)
            if (l->dynamic && l->depth == depth) return l->id;
        return LayerManager::AddDynamicLayer(room, depth)->id;
    }

    int32_t AddElement(CRoom* room, int32_t layerId, int32_t system) override
    {
        if (!room || !LayerManager::GetLayerFromID(room, layerId)) return -1;
        const int32_t id = Layer_NextElementId();
        m_elements.push_back({id, room, layerId, system});
        return id;
    }

    int32_t AddElementAtDepth(CRoom* room, int32_t depth, int32_t system) override
    {
        return AddElement(room, DynamicLayerAtDepth(room, depth), system);
    }

    void RemoveElement(CRoom* room, int32_t elementId) override
    {
        for (size_t i = 0; i < m_elements.size(); ++i) {
            if (m_elements[i].id == elementId && m_elements[i].room == room) {
                m_elements.erase(m_elements.begin() + long(i));
                return;
            }
        }
    }

    bool FindElement(CRoom* room, int32_t elementId, int32_t* layerId) override
    {
        const ParticleElement* e = Find(room, elementId);
        if (!e) return false;
        *layerId = e->layerId;
        return true;
    }

    void SetElementSystem(CRoom* room, int32_t elementId, int32_t system) override
    {
        for (ParticleElement& e : m_elements)
            if (e.id == elementId && e.room == room) e.system = system;
    }

private:
    // An element of the room whose layer is still there (a destroyed layer takes its elements).
    const ParticleElement* Find(CRoom* room, int32_t elementId)
    {
        if (!room) return nullptr;
        for (const ParticleElement& e : m_elements)
            if (e.id == elementId && e.room == room && LayerManager::GetLayerFromID(room, e.layerId)) return &e;
        return nullptr;
    }

    std::vector<ParticleElement> m_elements;
};

}  // namespace

IParticleLayers* Particle_RoomLayers()
{
    static CRoomParticleLayers layers;
    return &layers;
}
