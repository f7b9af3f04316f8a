// Room layers: the layer record, the nine element records and the pools that hand them out, and
// the layer manager through which the rest of the runner reaches the layers of a room.
//
// A room's picture is a stack of layers (`CLayer`) in depth order; each holds a doubly linked list
// of elements, one thing drawn or kept on the layer. Every element starts with `CLayerElementBase`
// (kind, id, name, links); the rest depends on the kind (1 background ... 9 text).
//
// Records come from pools (one per element kind, one for layers, one for legacy tile blocks) that
// refill in doubling batches and are never given back to the memory manager while the game runs;
// the most recently freed record is handed out first. A record is in exactly one place: its pool,
// a room's layer list (or a layer's element list), or the list of parked view-space and GUI layers
// that waits for the next room. Built with KZ_PLAIN_MALLOC, a record given back is freed and a
// fresh one allocated in its place, so the sanitizers see any use of a given-back record.
//
// Element and layer ids come from process-wide counters that are never reset; elements copied from
// a room record keep the record's ids, so entering a room twice gives the same ids.
//
// Room records (read from the ROOM chunk) keep names, texts and packed tilemap cells inside the
// data image; nothing inside the image is ever freed.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "runner/gc/CHashMap.h"
#include "runner/gc/ScriptObject.h"
#include "runner/value/RValue.h"

class CRoom;
class CInstance;
class CCamera;
class IBuffer;
struct CLayer;
struct SequenceDrawNode;

// ---- kinds ----------------------------------------------------------------------------------------

// Element kinds (what layer_get_element_type returns).
constexpr int32_t kLayerElementBackground = 1;
constexpr int32_t kLayerElementInstance = 2;
constexpr int32_t kLayerElementOldTilemap = 3;
constexpr int32_t kLayerElementSprite = 4;
constexpr int32_t kLayerElementTilemap = 5;
constexpr int32_t kLayerElementParticle = 6;
constexpr int32_t kLayerElementTile = 7;
constexpr int32_t kLayerElementSequence = 8;
constexpr int32_t kLayerElementText = 9;

// Layer kinds, a bit each so that drawing can select them with a mask: 1 a room layer (drawn in each
// view's world space), 2 a view-space layer (drawn in each view's port), 4 a GUI layer (the GUI pass).
constexpr int32_t kLayerKindRoom = 1;
constexpr int32_t kLayerKindView = 2;
constexpr int32_t kLayerKindGui = 4;

// The default mask of tilemap cells: the tile index and the mirror, flip and rotate bits.
constexpr uint32_t kTileDataMask = 0x7FFFFFFFu;

// ---- elements -------------------------------------------------------------------------------------

struct CLayerElementBase {
    int32_t type;
    int32_t id = -1;
    bool realised = false;
    int32_t order = 0;           // order key inside layers of kinds 2 and 4 (highest first)
    const char* name = nullptr;  // the data image's or a UI layer's text, or an owned copy
    bool ownsName = false;       // the name is an owned copy (a tilemap read from a save)
    CLayer* layer = nullptr;
    float* clipRect = nullptr;   // owned: left, top, right, bottom set by UI layer layout
    CLayerElementBase* next = nullptr;
    CLayerElementBase* prev = nullptr;

protected:
    explicit CLayerElementBase(int32_t kind) : type(kind) {}
};

// A background picture (kind 1). Every creator allocates it zeroed with both scales 1.
struct LayerBackground {
    bool visible = false;
    bool foreground = false;  // read from the data and kept
    int32_t sprite_index = 0;
    bool htiled = false, vtiled = false;
    float xscale = 1, yscale = 1;
    bool stretch = false;
    int32_t blendColour = 0;
    float blendAlpha = 0;
    float image_index = 0;
    float image_speed = 0;
    int32_t speed_type = 0;  // 1 frames per game frame, otherwise frames per second
};

struct CLayerBackgroundElement : CLayerElementBase {
    LayerBackground* background = nullptr;  // owned, allocated when the element is filled
    CLayerBackgroundElement() : CLayerElementBase(kLayerElementBackground) {}
};

struct CLayerInstanceElement : CLayerElementBase {
    int32_t inst_id = -1;
    CInstance* instance = nullptr;  // bound when realised
    CLayerInstanceElement() : CLayerElementBase(kLayerElementInstance) {}
};

// A legacy tile as stored (48 bytes).
struct LegacyTileRecord {
    int32_t x, y, background, sourceX, sourceY, width, height, depth, id;
    float xscale, yscale;
    uint32_t colour;  // alpha in the top byte
};
static_assert(sizeof(LegacyTileRecord) == 48, "legacy tile records are 48 bytes");

// An owned table of legacy tiles: the count, the record pointers, then the records, one block.
struct LegacyTileTable {
    int32_t count;
    LegacyTileRecord** records;
};
LegacyTileTable* LegacyTileTable_Create(int32_t count);
void LegacyTileTable_Free(LegacyTileTable* table);

// An unpacked legacy tile (the 14 words of a block slot).
struct LegacyTile {
    int32_t x, y, background, sourceX, sourceY, width, height;
    float depth;
    int32_t id;
    float xscale, yscale;
    int32_t blend;  // 24-bit colour
    float alpha;
    bool visible;
};

constexpr int32_t kLegacyTilesPerBlock = 32;
struct LegacyTileBlock {
    LegacyTile tiles[kLegacyTilesPerBlock];
    int32_t used;
    LegacyTileBlock* next;
    LegacyTileBlock* prev;
};

struct LegacyTileBlockList {
    LegacyTileBlock* first = nullptr;
    LegacyTileBlock* last = nullptr;
    int32_t count = 0;
    int32_t backgroundCount = 0;  // background elements listed (the layer animation skips layers without)
    int32_t mode = 1;
};

// A legacy tile list (kind 3): tile i lives in block i / 32, slot i mod 32 once realised.
struct CLayerOldTilemapElement : CLayerElementBase {
    LegacyTileTable* tileData = nullptr;  // owned
    int32_t tileCount = 0;
    LegacyTileBlockList blocks;
    CLayerOldTilemapElement() : CLayerElementBase(kLayerElementOldTilemap) {}
};

struct CLayerSpriteElement : CLayerElementBase {
    int32_t sprite_index = -1;
    float framePos = 0;   // playhead in the sprite's own sequence
    float frameDir = 1;   // +1 or -1 (ping-pong playback flips it)
    float image_index = 0;
    float image_speed = 1;
    int32_t speed_type = 0;
    float image_xscale = 1, image_yscale = 1;
    float image_angle = 0;
    int32_t image_blend = -1;
    float image_alpha = 1;
    float x = 0, y = 0;
    bool tiledH = false, tiledV = false;
    float tileArea[4] = {};  // left, top, width, height; kept when the record is given back
    CLayerSpriteElement() : CLayerElementBase(kLayerElementSprite) {}
};

// A tilemap (kind 5). The cells are width x height words, row-major; for a room record read from
// the data file they point at the run-length packed cells inside the image (never freed).
struct CLayerTilemapElement : CLayerElementBase {
    int32_t tileset_index = -1;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    float frame = 0;
    uint32_t* tiles = nullptr;
    uint32_t data_mask = kTileDataMask;
    bool ownsTiles = false;  // false while the cells are the packed cells of the data image
    CLayerTilemapElement() : CLayerElementBase(kLayerElementTilemap) {}
};

struct CLayerParticleElement : CLayerElementBase {
    int32_t ps = -1;       // particle-system instance, -1 until realised
    int32_t psAsset = -1;  // particle-system asset
    float xscale = 1, yscale = 1;
    float angle = 0;
    int32_t blend = 0xFFFFFF;
    float alpha = 1;
    float x = 0, y = 0;
    CLayerParticleElement() : CLayerElementBase(kLayerElementParticle) {}
};

struct CLayerTileElement : CLayerElementBase {
    bool visible = false;
    int32_t sprite_index = -1;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    float image_xscale = 1, image_yscale = 1;
    float image_angle = 0;
    int32_t image_blend = -1;
    float image_alpha = 1;
    int32_t xo = 0, yo = 0;  // top-left of the tile's region in the sprite
    CLayerTileElement() : CLayerElementBase(kLayerElementTile) {}
};

struct CLayerSequenceElement : CLayerElementBase {
    int32_t seq_id = -1;
    int32_t instanceIndex = -1;  // the sequence instance, -1 until realised
    float image_speed = 1;
    int32_t speedType = 0;
    float image_xscale = 1, image_yscale = 1;
    float image_angle = 0;
    int32_t image_blend = -1;
    float image_alpha = 1;
    float x = 0, y = 0;
    float head_position = 0;
    uint64_t changedMask = 0;  // properties a script changed since the sequence was last evaluated
    CLayerSequenceElement() : CLayerElementBase(kLayerElementSequence) {}
};

struct CLayerTextElement : CLayerElementBase {
    float x = 0, y = 0;
    int32_t font_index = -1;
    float xscale = 1, yscale = 1;
    float angle = 0;
    int32_t blend = 0xFFFFFF;
    float alpha = 1;
    float xorigin = 0, yorigin = 0;
    char* text = nullptr;     // owned unless it lies in the data image
    bool ownsText = false;
    uint32_t alignment = 0;   // h_align in the low byte, v_align in the next
    float char_spacing = 0, line_spacing = 0;
    float frame_width = -1, frame_height = -1;  // -1: no frame
    bool wrap = false;
    CLayerTextElement() : CLayerElementBase(kLayerElementText) {}
};

// ---- layers ---------------------------------------------------------------------------------------

// One parameter of an authored effect: value kind 1 float, 2 int32, 3 bool byte, 4 text.
struct LayerEffectParam {
    char* name = nullptr;  // owned
    int32_t kind = 1;
    int32_t count = 0;
    void* values = nullptr;  // owned: count floats, integers, bytes or owned text pointers
};

struct LayerEffectInfo {
    char* type = nullptr;  // owned
    int32_t paramCount = 0;
    LayerEffectParam* params = nullptr;  // owned (new[])
    bool singleLayerOnly = true;  // false for effect layers, whose effect applies below them
};
LayerEffectInfo* LayerEffectInfo_Copy(const LayerEffectInfo* info);
void LayerEffectInfo_Free(LayerEffectInfo* info);

struct LayerElementList {
    CLayerElementBase* first = nullptr;
    CLayerElementBase* last = nullptr;
    int32_t count = 0;
    int32_t backgroundCount = 0;  // background elements listed (the layer animation skips layers without)
    int32_t instanceCount = 0;    // instance elements listed (a frame with no visible instance skips them)
    int32_t mode = 1;  // ownership: 1 the layer frees records still listed when it is destroyed
};

class Layer_GCProxy;

struct CLayer {
    int32_t id = -1;
    int32_t depth = 0;  // lower depths are drawn later (on top)
    float xoffset = 0, yoffset = 0;
    float hspeed = 0, vspeed = 0;
    bool visible = true;
    bool destroying = false;  // a second destruction request meanwhile is ignored
    float savedView[4] = {};
    bool dynamic = false;  // made by the manager for a depth
    int32_t kind = kLayerKindRoom;
    char* name = nullptr;  // owned copy, or inside the data image
    bool ownsName = false;
    RValue beginScript;    // script index, script reference or method; real -1 none
    RValue endScript;
    bool effectEnabled = true;
    bool effectToBeEnabled = true;
    RValue effect;  // undefined, a number or an effect instance
    LayerEffectInfo* effectInfo = nullptr;  // owned
    int32_t shaderID = -1;
    LayerElementList elements;
    CLayer* next = nullptr;
    CLayer* prev = nullptr;
    Layer_GCProxy* gcProxy = nullptr;

    CLayer();
    CLayer(const CLayer&) = delete;
    CLayer& operator=(const CLayer&) = delete;

    // Every field back to its reset value (nothing is freed: Destroy first).
    static void Reset(CLayer* layer);
    // Frees the name (unless in the data image), the effect info, detaches the proxy, frees the
    // element records still listed, empties the list; deletes the record when asked.
    static void Destroy(CLayer* layer, bool deleteRecord);
    // Checks a script reference ("layer_script_begin :: invalid script reference" otherwise; the value
    // is stored all the same) and stores it with the collector rules.
    static void SetBeginScript(CLayer* layer, const RValue* value);
    static void SetEndScript(CLayer* layer, const RValue* value);
    static bool HasBeginScript(const CLayer* layer);
    static bool HasEndScript(const CLayer* layer);
    // Screen-space set-up around the drawing of a view-space layer (nothing for other kinds).
    static void BeginViewSpace(CLayer* layer);
    static void EndViewSpace(CLayer* layer);
    // Writes the layer in the saved-layer format (Room_ReadSavedLayer reads it back). False when the
    // buffer refused a write.
    static bool Serialise(const CLayer* layer, IBuffer* buffer);
};

// Stores a layer's effect value with the proxy rule of the script setters (no check).
void Layer_SetFX(CLayer* layer, const RValue* value);
// The room layers as the effects manager sees them, and handing them to it (start-up).
class IEffectLayers;
IEffectLayers* Layer_EffectLayers();
void Layer_InstallEffectLayers();

// Lets the collector see the object values a layer holds (its scripts and effect). A permanent
// root while its layer lives; detached, it is left to the collector.
class Layer_GCProxy : public KZObjectBase {
public:
    CLayer* layer;

    explicit Layer_GCProxy(CLayer* layer);
    ~Layer_GCProxy() override;
    bool Mark(uint32_t* markBits, int32_t bitCount) override;
    void Free(bool recycleMap) override;
    void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;
    void ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx) override;
    void Detach();
};

// ---- a room's layers ------------------------------------------------------------------------------

using LayerIdMap = CHashMap<int32_t, CLayer*, CHashIntTraits<int32_t>>;
using LayerElementMap = CHashMap<int32_t, CLayerElementBase*, CHashIntTraits<int32_t>>;
using LayerInstanceMap = CHashMap<int32_t, CLayerInstanceElement*, CHashIntTraits<int32_t>>;

// A room's layer state: the layer list in order (view-space and GUI layers first, then room layers,
// each in ascending depth), the maps by layer id, element id and instance id, and the element most
// recently found by id.
struct RoomLayers {
    CLayer* first = nullptr;
    CLayer* last = nullptr;
    int32_t count = 0;
    LayerIdMap layerMap{8};
    LayerElementMap elementMap{8};
    LayerInstanceMap instanceMap{8};
    CLayerElementBase* elementCache = nullptr;
    // The first dynamic layer of a depth, as placing an instance by depth finds it walking the
    // list; an entry is dropped whenever a dynamic layer of its depth comes, goes or moves, and the
    // next placement walks the list again and refills it.
    LayerIdMap dynamicByDepth{8};
};

// ---- services of modules that realise elements ----------------------------------------------------

// Hooks of the modules behind particle-system and sequence elements and of the camera module. Each
// may be null: an element that cannot be realised stays as it is.
struct LayerServices {
    // Makes the system of a particle-system asset on this layer and element (not persistent);
    // returns its id, or -1 when the asset does not exist.
    int32_t (*particleInstantiate)(int32_t psAsset, CLayer* layer, CLayerParticleElement* element);
    // Creates a sequence instance for the element: sequence seq_id, head position, speed scale,
    // create event; returns its index, or -1 when there is no free instance.
    int32_t (*sequenceCreate)(CLayerSequenceElement* element);
    // Runs the clean-up event of a sequence instance and frees it.
    void (*sequenceFree)(int32_t instanceIndex);
    // Runs an event method of a sequence instance's sequence (type 1 destroy; the types of the
    // sequence module's instance events).
    void (*sequenceEvent)(int32_t instanceIndex, int32_t type, int32_t subtype);
    // The evaluated node tree of an element's instance (null: none evaluated).
    SequenceDrawNode* (*sequenceNodes)(CLayerSequenceElement* element);
    // The camera of the view being drawn (null: none), and its begin and end scripts and matrices.
    CCamera* (*activeCamera)();
    // Run the begin script and apply the matrices, or the end script; each returns the camera,
    // or null when its script destroyed it.
    CCamera* (*cameraBegin)(CCamera* camera);
    CCamera* (*cameraEnd)(CCamera* camera);
    // The window's scale factors of view ports (1, 1 when null).
    void (*viewScale)(float* sx, float* sy);
};
extern LayerServices g_LayerServices;

// Pool counters (tests and benchmarks): records waiting in the pool and the next refill count.
struct LayerPoolStats {
    int32_t free;
    int32_t refill;
};

// ---- the layer manager ----------------------------------------------------------------------------

struct LayerManager {
    // Lookups (a null room gives null or -1).
    static CRoom* GetTargetRoom();
    static int32_t GetTargetRoomIndex();
    static void SetTargetRoomIndex(int32_t index);
    static CLayer* GetLayerFromID(CRoom* room, int32_t id);
    // The first layer in list order whose name matches ignoring case.
    static CLayer* GetLayerFromName(CRoom* room, const char* name);
    // The first layer with exactly that depth (and dynamic, when asked); the walk stops at the
    // first deeper layer.
    static CLayer* GetLayerAtDepth(CRoom* room, int32_t depth, bool dynamicOnly);
    static CLayerElementBase* GetElementFromID(CRoom* room, int32_t id, CLayer** outLayer = nullptr);
    static int32_t GetInstanceLayerID(CRoom* room, int32_t instanceId);

    // Creation.
    static CLayer* AddLayer(CRoom* room, int32_t depth, const char* name, int32_t kind);
    static CLayer* AddDynamicLayer(CRoom* room, int32_t depth);
    // Puts a layer into a room's list by its kind and depth (after every layer of equal depth in its
    // section) and into the layer map.
    static void InsertLayer(CRoom* room, CLayer* layer);
    static int32_t AddNewElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool realise);
    static int32_t AddNewElementAtDepth(CRoom* room, int32_t depth, CLayerElementBase* element, bool realise,
                                        bool dynamicOnly);
    // Links an element into a layer with the drawing order rule and enters it into the room's maps.
    static void LinkElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool append);
    // Takes an element off its layer's list (the maps are the caller's).
    static void UnlinkElement(CLayerElementBase* element);
    static CLayerParticleElement* GetNewParticleElement();
    static CLayerSequenceElement* GetNewSequenceElement();
    static CLayerSpriteElement* GetNewSpriteElement();
    static CLayerTextElement* GetNewTextElement();
    // Any kind from its pool, and a layer from the layer pool.
    static CLayerElementBase* TakeElement(int32_t kind);
    static CLayer* TakeLayer();
    // Resets an element (or a layer, already destroyed) and gives it back to its pool.
    static void GiveElement(CLayerElementBase* element);
    static void GiveLayer(CLayer* layer);

    // Instances.
    static void AddInstance(CRoom* room, CInstance* instance);
    static void AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance, int32_t order);
    static void RemoveInstance(CRoom* room, CInstance* instance);
    // Moves an instance's element of a room layer to its end (deactivated) or front (active).
    static void ReplaceDeactivated(CRoom* room, CInstance* instance);
    // Applies a change of an instance's depth (the pending depth changes of the room).
    static void InstanceDepthChanged(CRoom* room, CInstance* instance);

    // Elements and layers.
    static void Realise(CRoom* room, CLayer* layer, CLayerElementBase* element);
    static void Unrealise(CRoom* room, CLayerElementBase* element);
    static void RemoveElement(CRoom* room, int32_t id, bool destroyEmptyDynamic, bool destroyInstance);
    static void FreeElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool destroyInstance);
    static void DestroyLayer(CRoom* room, int32_t layerId);
    // How many layers have been destroyed so far: a walk over the layers that runs events compares
    // it around each event to learn cheaply whether the layer it walks may have gone.
    static uint32_t DestroyedLayers();
    // How many element records have been given back to their pools so far: a walk over a layer's
    // elements that runs events compares it around each event to learn whether the element it
    // stands on may be gone (and, where the pools free given-back records, must not be read).
    static uint32_t GivenElements();
    static void SetLayerDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge);
    // New cells of width x height (below 2 becomes 1), the overlap kept. False (nothing changed)
    // when the size is beyond what can be allocated.
    static bool ResizeTilemap(CLayerTilemapElement* element, int32_t width, int32_t height);
    // Unpacks the cells of a tilemap that still point into the data image into cells of its own.
    static void UnpackTilemapCells(CLayerTilemapElement* element);

    // Room passes.
    static void RoomStartLayers(CRoom* room);
    static void RoomEndLayers(CRoom* room);
    // Tears a room's layers down; view-space and GUI layers are parked for the next room.
    static void DestroyAllLayers(CRoom* room);
    static void AttachParkedLayers(CRoom* room);
    static int32_t ParkedLayerCount();

    // Start-up (fills the pools, once), shutdown (frees pooled and parked records), registration.
    static void Startup();
    static void Shutdown();
    static void RegisterFunctions();
    static LayerPoolStats GetPoolStats(int32_t kind);  // 0 layers, 1..9 elements, 10 tile blocks

    // The instance that runs as self while layer scripts run; made on demand, null until then.
    static CInstance* GetScriptInstance();
    static void EnsureScriptInstance();
    static void ReleaseScriptInstance();
};

// ---- room layer data ------------------------------------------------------------------------------

// Reads a ROOM record's layer list (count, offsets of layer records) into a room record. False
// (with a console report) when a record lies outside the data image.
bool Room_ReadLayers(CRoom* room, uint32_t layerListOffset);
// Room instantiation of the layers: the record's layers and elements copied into a running room
// (element ids kept), after the running room's own layers are torn down.
void Room_CopyLayers(CRoom* destination, CRoom* source);
// Destroys every layer of a room (nothing parked) and empties its maps.
void Room_FreeLayers(CRoom* room);
// Sizes the room's element and instance maps once for `instances` more instance elements (a
// saved room announces its count before its instances are placed), so the placements that
// follow do not rebuild them as they grow.
void Room_ReserveLayerElements(CRoom* room, int32_t instances);
// Reads one saved layer with its elements into the room. False on a truncated or malformed stream
// (nothing of the layer is kept).
bool Room_ReadSavedLayer(CRoom* room, IBuffer* buffer);
// Unpacks run-length packed cells: at most `available` bytes are read and never more than
// `expected` words written; returns the number of words produced (a different count is reported on
// the debug console).
int32_t Tilemap_UnpackCells(const uint8_t* packed, uint64_t available, uint32_t* out, int32_t expected);
// The same for packed cells inside the data image, bounded by the image's end.
int32_t Tilemap_UnpackCells(const uint32_t* packed, uint32_t* out, int32_t expected);

// The element id counter (process-wide, never reset while the program runs) and the layer ids.
int32_t Layer_NextElementId();
int32_t Layer_NextLayerId();
void Layer_RaiseDataLayerId(int32_t id);

// The forced draw depth (layer_force_draw_depth): read by room drawing.
bool Layer_IsDepthForced();
float Layer_GetForcedDepth();
void Layer_SetForcedDepth(bool forced, float depth);
// The global mask of tilemap cells (0x7FFFFFFF at start-up).
uint32_t Layer_GetGlobalTileMask();
void Layer_SetGlobalTileMask(uint32_t mask);
