// What the particle engine needs of the room layers. A particle system is drawn through a layer
// element of its own (one element per system, bound both ways: the system keeps the element's id,
// the element keeps the system's index), so making, moving, clearing and carrying systems across
// rooms comes down to the few element and layer operations below.
//
// The layer module implements this interface; the runner installs its implementation with
// Particle_SetLayers at start-up. Until one is installed every operation fails softly (no layers,
// no elements), so systems still exist, update and draw through part_system_drawit.
//
// Layers are named by id, elements by id; -1 means none. Main thread only.
#pragma once
#include <cstdint>

class CRoom;

struct ParticleLayerInfo {
    int32_t depth = 0;
    bool dynamic = false;
    const char* name = nullptr;  // null for a layer without a name
};

class IParticleLayers {
public:
    virtual ~IParticleLayers() = default;

    // The room being run, and the room layer functions act on (often the same).
    virtual CRoom* CurrentRoom() = 0;
    virtual CRoom* TargetRoom() = 0;

    // The first layer of that name (ignoring case); -1 when none.
    virtual int32_t FindLayerByName(CRoom* room, const char* name) = 0;
    // False when the room has no layer of that id.
    virtual bool GetLayer(CRoom* room, int32_t layerId, ParticleLayerInfo* info) = 0;
    // A new ordinary room layer of that depth and name; its id, -1 when none could be made.
    virtual int32_t AddLayer(CRoom* room, int32_t depth, const char* name) = 0;
    // The first dynamic layer of exactly that depth, or a new dynamic layer there.
    virtual int32_t DynamicLayerAtDepth(CRoom* room, int32_t depth) = 0;

    // A new particle element bound to the system, added (and realised) on the layer; its id, or -1
    // when the layer cannot take it (nothing is left behind then).
    virtual int32_t AddElement(CRoom* room, int32_t layerId, int32_t system) = 0;
    // The same on the first dynamic layer of that depth, made when there is none.
    virtual int32_t AddElementAtDepth(CRoom* room, int32_t depth, int32_t system) = 0;
    // Removes an element; a dynamic layer left empty goes with it.
    virtual void RemoveElement(CRoom* room, int32_t elementId) = 0;
    // Whether the room holds the element, and the id of its layer.
    virtual bool FindElement(CRoom* room, int32_t elementId, int32_t* layerId) = 0;
    // Binds the element to another system index (-1 unbinds it).
    virtual void SetElementSystem(CRoom* room, int32_t elementId, int32_t system) = 0;
};

// Installs the layers (null: none). Returns the previous implementation.
IParticleLayers* Particle_SetLayers(IParticleLayers* layers);
IParticleLayers* Particle_GetLayers();

// The runner's implementation over the room layers of runner/layer.
IParticleLayers* Particle_RoomLayers();
