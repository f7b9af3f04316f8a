// Room layers as the room and instance code need them: the layers of a room in depth order, found by
// id or name; instance elements that bind instances to layers (on the layer the instance names, or
// on a dynamic layer at its depth); background elements; layers read from a ROOM record's layer list
// and copied into a live room.
//
// Not here yet: drawing of layers, the asset elements of the assets layers (sprites, legacy tiles,
// sequences, particle systems, texts), tilemaps, layer effects and scripts, and UI layers. Their
// records are passed over when a room is read.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "runner/gc/CHashMap.h"

class CRoom;
class CInstance;
class IBuffer;
struct CLayer;

// Element kinds.
constexpr int32_t kLayerElementBackground = 1;
constexpr int32_t kLayerElementInstance = 2;

// Layer kinds: 1 a room layer; 2 and 4 UI layers (4 the GUI layer).
constexpr int32_t kLayerKindRoom = 1;
constexpr int32_t kLayerKindGui = 4;

struct CLayerElementBase {
    int32_t type = 0;
    int32_t id = -1;
    CLayer* layer = nullptr;
    CLayerElementBase* next = nullptr;
    CLayerElementBase* previous = nullptr;
    virtual ~CLayerElementBase() = default;
};

struct CLayerInstanceElement : CLayerElementBase {
    int32_t instanceId = -1;
    CInstance* instance = nullptr;  // bound instance, null until realised
    int32_t order = 0;
    CLayerInstanceElement() { type = kLayerElementInstance; }
};

// A background layer's one element (the record's content of a background layer).
struct CLayerBackgroundElement : CLayerElementBase {
    bool visible = true;
    bool foreground = false;
    int32_t spriteIndex = -1;
    bool htiled = false, vtiled = false;
    float xscale = 1.0f, yscale = 1.0f;
    bool stretch = false;
    int32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
    float imageIndex = 0, imageSpeed = 0;
    int32_t speedType = 0;
    CLayerBackgroundElement() { type = kLayerElementBackground; }
    // Writes the 13 fields to a save buffer (s32 for integers and flags, f32 for reals).
    static void Save(const CLayerBackgroundElement* element, IBuffer* buffer);
};

struct CLayer {
    int32_t id = -1;
    char* name = nullptr;  // owned copy, null for a dynamic layer
    int32_t depth = 0;
    float xoffset = 0, yoffset = 0, hspeed = 0, vspeed = 0;
    bool visible = true;
    bool dynamic = false;
    int32_t kind = kLayerKindRoom;
    int32_t recordType = 0;  // the record's layer type (1 background, 2 instances, 3 assets, 4 tiles, 6 effect)
    bool effectEnabled = true, effectToBeEnabled = true;
    CLayer* next = nullptr;
    CLayer* previous = nullptr;
    // Elements, first to last in drawing order.
    CLayerElementBase* first = nullptr;
    CLayerElementBase* last = nullptr;
    int32_t elementCount = 0;

    // Frees the name and the elements; frees the layer itself when `free` has bit 0 set.
    static void Destroy(CLayer* layer, int32_t free);
};

using LayerIdMap = CHashMap<int32_t, CLayer*, CHashIntTraits<int32_t>>;
using LayerElementMap = CHashMap<int32_t, CLayerElementBase*, CHashIntTraits<int32_t>>;
using LayerInstanceMap = CHashMap<int32_t, CLayerInstanceElement*, CHashIntTraits<int32_t>>;

// A room's layer state: the layer list in order, and the maps by layer id, element id and instance id.
struct RoomLayers {
    CLayer* first = nullptr;
    CLayer* last = nullptr;
    int32_t count = 0;
    LayerIdMap layerMap{8};
    LayerElementMap elementMap{8};
    LayerInstanceMap instanceMap{8};
};

struct LayerManager {
    static CLayer* GetLayerFromID(CRoom* room, int32_t id);
    static CLayer* GetLayerFromName(CRoom* room, const char* name);
    // A new layer with a fresh id, inserted by kind and depth into the room (unlinked without a room).
    static CLayer* AddLayer(CRoom* room, int32_t depth, const char* name, int32_t kind);
    static CLayer* AddDynamicLayer(CRoom* room, int32_t depth);
    // Unlinks a layer from the room, unbinding its instances, and frees it.
    static void DestroyLayer(CRoom* room, CLayer* layer);
    // Puts an instance that is on no layer on the layer its layer id names, else on a dynamic layer
    // at its (truncated) depth.
    static void AddInstance(CRoom* room, CInstance* instance);
    // Binds an instance to an instance element of the layer; the instance takes the layer's depth.
    static void AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance, int32_t order);
    // Takes an instance off its layer; an emptied dynamic layer is destroyed.
    static void RemoveInstance(CRoom* room, CInstance* instance);
    // The layer id of an instance's element in the room, -1 when none.
    static int32_t GetInstanceLayerID(CRoom* room, int32_t instanceId);
    // Binds every instance element of the room that waits for its instance (room start).
    static void PlaceInstances(CRoom* room);
    // Moves an instance's element to the front of its room layer (active) or to its end (deactivated).
    static void MoveInstanceElement(CRoom* room, CInstance* instance, bool active);
};

// Reads a ROOM record's layer list (count, offsets of layer records) into a template room. False
// (with a console report) when a record lies outside the data image.
bool Room_ReadLayers(CRoom* room, uint32_t layerListOffset);
// Copies the layers and elements of a template into a live room (element ids are kept).
void Room_CopyLayers(CRoom* destination, CRoom* source);
// Destroys every layer of a room and empties its maps.
void Room_FreeLayers(CRoom* room);
// Reads one saved layer (the room save format) into the room. False on a truncated stream or on
// element kinds this runner does not build yet (tilemaps, sprites, tiles), which it would lose.
bool Room_ReadSavedLayer(CRoom* room, IBuffer* buffer);

// The element id counter (process-wide, never reset while the program runs) and the layer ids.
int32_t Layer_NextElementId();
int32_t Layer_NextLayerId();
void Layer_RaiseDataLayerId(int32_t id);
