// The particle engine's view of the room layers, over the layer manager: a system's element is a
// particle-system element (kind 6) of the room's layers, bound to the system by its `ps` field, and
// the room drawing reaches systems through those elements.
#include "runner/layer/Layer.h"
#include "runner/particle/ParticleLayers.h"
#include "runner/room/Room_Class.h"

namespace {

// Implements the particle engine's layer interface as a stateless adapter: calls go to
// LayerManager, and ids or -1 come back instead of layer and element pointers. Methods that take
// an element id go through one private lookup, which checks room, id and element kind before the
// element is touched. New elements are taken from the manager, given their system number and then
// handed to a layer, or given back if the insertion fails. A single shared instance is returned by
// the accessor at the end.
class CRoomParticleLayers final : public IParticleLayers {
public:
    CRoom* CurrentRoom() override { return g_RunRoom; }
    CRoom* TargetRoom() override { return LayerManager::GetTargetRoom(); }

    int32_t FindLayerByName(CRoom* room, const char* name) override
    {
        CLayer* layer = LayerManager::GetLayerFromName(room, name);
        return layer ? layer->id : -1;
    }

    bool GetLayer(CRoom* room, int32_t layerId, ParticleLayerInfo* info) override
    {
        CLayer* layer = LayerManager::GetLayerFromID(room, layerId);
        if (!layer) return false;
        info->depth = layer->depth;
        info->dynamic = layer->dynamic;
        info->name = layer->name;
        return true;
    }

    int32_t AddLayer(CRoom* room, int32_t depth, const char* name) override
    {
        if (!room) return -1;
        CLayer* layer = LayerManager::AddLayer(room, depth, name, kLayerKindRoom);
        return layer ? layer->id : -1;
    }

    int32_t DynamicLayerAtDepth(CRoom* room, int32_t depth) override
    {
        if (!room) return -1;
        CLayer* layer = LayerManager::GetLayerAtDepth(room, depth, true);
        // An existing dynamic layer at this depth is reused; a new one is made only when the
        // search finds none, so repeated calls for one depth do not pile up layers.
        if (!layer) layer = LayerManager::AddDynamicLayer(room, depth);
        return layer ? layer->id : -1;
    }

    int32_t AddElement(CRoom* room, int32_t layerId, int32_t system) override
    {
        CLayer* layer = LayerManager::GetLayerFromID(room, layerId);
        if (!room || !layer) return -1;
        CLayerParticleElement* e = LayerManager::GetNewParticleElement();
        // The system number is set before insertion, so the element is already bound when it
        // enters the room.
        e->ps = system;
        const int32_t id = LayerManager::AddNewElement(room, layer, e, true);
        // A refused element belongs to no layer, so it goes back to the manager here; otherwise
        // nothing would hold it any more.
        if (id == -1) LayerManager::GiveElement(e);
        return id;
    }

    int32_t AddElementAtDepth(CRoom* room, int32_t depth, int32_t system) override
    {
        if (!room) return -1;
        CLayerParticleElement* e = LayerManager::GetNewParticleElement();
        e->ps = system;
        const int32_t id = LayerManager::AddNewElementAtDepth(room, depth, e, true, true);
        if (id == -1) LayerManager::GiveElement(e);
        return id;
    }

    void RemoveElement(CRoom* room, int32_t elementId) override
    {
        // The lookup comes first so that an id of another element kind, or a stale one, removes
        // nothing.
        if (Find(room, elementId)) LayerManager::RemoveElement(room, elementId, true, false);
    }

    bool FindElement(CRoom* room, int32_t elementId, int32_t* layerId) override
    {
        CLayer* layer = nullptr;
        if (!Find(room, elementId, &layer)) return false;
        *layerId = layer->id;
        return true;
    }

    void SetElementSystem(CRoom* room, int32_t elementId, int32_t system) override
    {
        if (CLayerParticleElement* e = Find(room, elementId)) e->ps = system;
    }

private:
    // The particle element of that id in the room (null for another kind or none).
    static CLayerParticleElement* Find(CRoom* room, int32_t elementId, CLayer** layer = nullptr)
    {
        if (!room || elementId == -1) return nullptr;
        CLayer* found = nullptr;
        CLayerElementBase* e = LayerManager::GetElementFromID(room, elementId, &found);
        // The kind test is what makes the downcast below valid; without it another element's
        // memory would be read as a particle element.
        if (!e || e->type != kLayerElementParticle || !found) return nullptr;
        if (layer) *layer = found;
        return static_cast<CLayerParticleElement*>(e);
    }
};

}  // namespace

IParticleLayers* Particle_RoomLayers()
{
    // Built on the first call and kept until the program ends, so callers may hold the pointer but
    // must not delete it.
    static CRoomParticleLayers layers;
    return &layers;
}
