// Layer and element records: the pools, resetting and giving records back, the layer's scripts and
// its collector proxy, giving one element back and destroying a layer, the view-space set-up, and
// the process-wide drawing state of layers (forced depth, global tile mask).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runner/datafile/DataImage.h"
#include "runner/gc/GC.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/instance/Command_Instances.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Camera.h"
#include "runner/layer/Layer_Internal.h"
#include "runner/ui/UILayer.h"
#include "runner/room/Room_Class.h"
#include "runner/room/Room_View.h"
#include "runner/run/RunDraw.h"
#include "runner/value/Error.h"

using namespace layer_detail;

LayerServices g_LayerServices = {};

namespace {

CRecordPool<CLayer> s_layers(32);
CRecordPool<CLayerBackgroundElement> s_backgrounds(32);
CRecordPool<CLayerInstanceElement> s_instances(256);
CRecordPool<CLayerOldTilemapElement> s_oldTilemaps(32);
CRecordPool<CLayerSpriteElement> s_sprites(64);
CRecordPool<CLayerTilemapElement> s_tilemaps(32);
CRecordPool<CLayerParticleElement> s_particles(32);
CRecordPool<CLayerTileElement> s_tiles(1024);
CRecordPool<CLayerSequenceElement> s_sequences(32);
CRecordPool<CLayerTextElement> s_texts(32);
CRecordPool<LegacyTileBlock> s_blocks(32);
bool s_started = false;

bool s_depthForced = false;
float s_forcedDepth = 0;
uint32_t s_globalTileMask = kTileDataMask;

// The active camera's view as it was before a view-space layer's set-up changed it (view-space
// layers are drawn one at a time, never inside each other).
CCamera s_viewSpaceSaved;
CCamera* s_viewSpaceCamera = nullptr;
int32_t s_viewSpaceCameraId = -1;
bool s_viewSpaceFrameSaved = false;  // the matrices and culling found by the layer, to restore
// What was drawn through before the set-up applied the camera's matrices.
GraphicsViewState s_viewSpaceFrame;
// The layer whose set-up is open and the viewport it found. Kept here rather than read back from
// the layer at the end: a draw event may destroy the layer while it draws, which gives its record
// back to the pool reset, and the view and camera must still come back as they were.
const CLayer* s_viewSpaceLayer = nullptr;
int32_t s_viewSpacePort[4] = {};

// The integer a script value stands for (-1 for kinds that are not numbers or references).
int64_t ElementsScriptNumber(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL: return std::isfinite(v->val) ? (int64_t)v->val : -1;
    case VALUE_INT32: return v->v32;
    case VALUE_INT64: return v->v64;
    case VALUE_REF: return (int32_t)(uint32_t)(uint64_t)v->v64;
    default: return -1;
    }
}

bool ElementsIsMethod(const RValue* v)
{
    return RValue_Kind(v) == VALUE_OBJECT && v->obj && v->obj->objectKind == OBJECT_KIND_METHOD;
}

bool ValidScriptReference(const RValue* v)
{
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: return true;
    case VALUE_OBJECT: return ElementsIsMethod(v);
    case VALUE_REF: return (uint64_t)v->v64 >> 32 == (uint64_t)kRefTagScript;
    default: return false;
    }
}

bool HasScript(const RValue* v) { return RValue_Kind(v) == VALUE_OBJECT ? ElementsIsMethod(v) : ElementsScriptNumber(v) >= 0; }

// Stores a layer value with the collector rules: an object value gets the layer's proxy, and the
// store passes the write barrier with the proxy as container.
void StoreLayerValue(CLayer* layer, RValue* slot, const RValue* value)
{
    if (RValue_Kind(value) == VALUE_OBJECT && !layer->gcProxy) layer->gcProxy = new Layer_GCProxy(layer);
    if (layer->gcProxy) {
        GCWriteScope scope(layer->gcProxy);
        RValue_Assign(slot, value);
    } else {
        RValue_Assign(slot, value);
    }
}

void SetScript(CLayer* layer, RValue* slot, const RValue* value, const char* name)
{
    if (!ValidScriptReference(value)) VM_Error("%s :: invalid script reference", name);
    StoreLayerValue(layer, slot, value);
}

void ResetElementFields(CLayerElementBase* e)
{
    switch (e->type) {
    case kLayerElementBackground: *static_cast<CLayerBackgroundElement*>(e) = CLayerBackgroundElement(); break;
    case kLayerElementInstance: *static_cast<CLayerInstanceElement*>(e) = CLayerInstanceElement(); break;
    case kLayerElementOldTilemap: *static_cast<CLayerOldTilemapElement*>(e) = CLayerOldTilemapElement(); break;
    case kLayerElementSprite: {
        auto* s = static_cast<CLayerSpriteElement*>(e);
        float area[4];
        memcpy(area, s->tileArea, sizeof(area));
        *s = CLayerSpriteElement();
        memcpy(s->tileArea, area, sizeof(area));
        break;
    }
    case kLayerElementTilemap: *static_cast<CLayerTilemapElement*>(e) = CLayerTilemapElement(); break;
    case kLayerElementParticle: *static_cast<CLayerParticleElement*>(e) = CLayerParticleElement(); break;
    case kLayerElementTile: *static_cast<CLayerTileElement*>(e) = CLayerTileElement(); break;
    case kLayerElementSequence: *static_cast<CLayerSequenceElement*>(e) = CLayerSequenceElement(); break;
    case kLayerElementText: *static_cast<CLayerTextElement*>(e) = CLayerTextElement(); break;
    default: break;
    }
}

}  // namespace

// ---- pools ------------------------------------------------------------------------------------------

namespace layer_detail {

void EnsureStarted()
{
    if (!s_started) LayerManager::Startup();
}

CRecordPool<LegacyTileBlock>& BlockPool() { return s_blocks; }

LegacyTileBlock* TakeBlock()
{
    EnsureStarted();
    return s_blocks.Take();
}

void GiveBlock(LegacyTileBlock* block)
{
    memset(block, 0, sizeof(*block));
    s_blocks.Give(block);
}

CInstance* BoundInstance(const CLayerInstanceElement* e)
{
    if (!e->instance) return nullptr;
    return Instance_FindById(e->inst_id) == e->instance ? e->instance : nullptr;
}

void FreeElementContents(CLayerElementBase* e)
{
    free(e->clipRect);
    e->clipRect = nullptr;
    if (e->ownsName) free(const_cast<char*>(e->name));
    e->name = nullptr;
    e->ownsName = false;
    switch (e->type) {
    case kLayerElementBackground: {
        auto* b = static_cast<CLayerBackgroundElement*>(e);
        delete b->background;
        b->background = nullptr;
        break;
    }
    case kLayerElementOldTilemap: {
        auto* t = static_cast<CLayerOldTilemapElement*>(e);
        while (LegacyTileBlock* block = t->blocks.first) {
            t->blocks.first = block->next;
            GiveBlock(block);
        }
        t->blocks = LegacyTileBlockList();
        LegacyTileTable_Free(t->tileData);
        t->tileData = nullptr;
        break;
    }
    case kLayerElementTilemap: {
        auto* t = static_cast<CLayerTilemapElement*>(e);
        if (t->ownsTiles) free(t->tiles);
        t->tiles = nullptr;
        break;
    }
    case kLayerElementText: {
        auto* t = static_cast<CLayerTextElement*>(e);
        if (t->ownsText) free(t->text);
        t->text = nullptr;
        break;
    }
    default: break;
    }
}

}  // namespace layer_detail

void LayerManager::Startup()
{
    if (s_started) return;
    s_started = true;
    s_layers.Fill();
    s_backgrounds.Fill();
    s_instances.Fill();
    s_oldTilemaps.Fill();
    s_sprites.Fill();
    s_tilemaps.Fill();
    s_particles.Fill();
    s_tiles.Fill();
    s_sequences.Fill();
    s_texts.Fill();
    s_blocks.Fill();
    ReleaseScriptInstance();
    s_globalTileMask = kTileDataMask;
}

void LayerManager::Shutdown()
{
    while (ParkedLayerCount() > 0) {
        // Parked layers belong to no room: they are torn down through a scratch room.
        CRoom scratch;
        AttachParkedLayers(&scratch);
        Room_FreeLayers(&scratch);
    }
    ReleaseScriptInstance();
    s_layers.FreeAll();
    s_backgrounds.FreeAll();
    s_instances.FreeAll();
    s_oldTilemaps.FreeAll();
    s_sprites.FreeAll();
    s_tilemaps.FreeAll();
    s_particles.FreeAll();
    s_tiles.FreeAll();
    s_sequences.FreeAll();
    s_texts.FreeAll();
    s_blocks.FreeAll();
    s_started = false;
}

LayerPoolStats LayerManager::GetPoolStats(int32_t kind)
{
    switch (kind) {
    case 0: return {s_layers.FreeCount(), s_layers.RefillCount()};
    case kLayerElementBackground: return {s_backgrounds.FreeCount(), s_backgrounds.RefillCount()};
    case kLayerElementInstance: return {s_instances.FreeCount(), s_instances.RefillCount()};
    case kLayerElementOldTilemap: return {s_oldTilemaps.FreeCount(), s_oldTilemaps.RefillCount()};
    case kLayerElementSprite: return {s_sprites.FreeCount(), s_sprites.RefillCount()};
    case kLayerElementTilemap: return {s_tilemaps.FreeCount(), s_tilemaps.RefillCount()};
    case kLayerElementParticle: return {s_particles.FreeCount(), s_particles.RefillCount()};
    case kLayerElementTile: return {s_tiles.FreeCount(), s_tiles.RefillCount()};
    case kLayerElementSequence: return {s_sequences.FreeCount(), s_sequences.RefillCount()};
    case kLayerElementText: return {s_texts.FreeCount(), s_texts.RefillCount()};
    case 10: return {s_blocks.FreeCount(), s_blocks.RefillCount()};
    default: return {0, 0};
    }
}

CLayerElementBase* LayerManager::TakeElement(int32_t kind)
{
    EnsureStarted();
    switch (kind) {
    case kLayerElementBackground: return s_backgrounds.Take();
    case kLayerElementInstance: return s_instances.Take();
    case kLayerElementOldTilemap: return s_oldTilemaps.Take();
    case kLayerElementSprite: return s_sprites.Take();
    case kLayerElementTilemap: return s_tilemaps.Take();
    case kLayerElementParticle: return s_particles.Take();
    case kLayerElementTile: return s_tiles.Take();
    case kLayerElementSequence: return s_sequences.Take();
    case kLayerElementText: return s_texts.Take();
    default: return nullptr;
    }
}

CLayer* LayerManager::TakeLayer()
{
    EnsureStarted();
    return s_layers.Take();
}

CLayerParticleElement* LayerManager::GetNewParticleElement()
{
    return static_cast<CLayerParticleElement*>(TakeElement(kLayerElementParticle));
}
CLayerSequenceElement* LayerManager::GetNewSequenceElement()
{
    return static_cast<CLayerSequenceElement*>(TakeElement(kLayerElementSequence));
}
CLayerSpriteElement* LayerManager::GetNewSpriteElement()
{
    return static_cast<CLayerSpriteElement*>(TakeElement(kLayerElementSprite));
}
CLayerTextElement* LayerManager::GetNewTextElement()
{
    return static_cast<CLayerTextElement*>(TakeElement(kLayerElementText));
}

namespace {
uint32_t s_givenElements = 0;
}  // namespace

uint32_t LayerManager::GivenElements() { return s_givenElements; }

void LayerManager::GiveElement(CLayerElementBase* e)
{
    if (!e) return;
    ++s_givenElements;
    FreeElementContents(e);
    ResetElementFields(e);
    switch (e->type) {
    case kLayerElementBackground: s_backgrounds.Give(static_cast<CLayerBackgroundElement*>(e)); break;
    case kLayerElementInstance: s_instances.Give(static_cast<CLayerInstanceElement*>(e)); break;
    case kLayerElementOldTilemap: s_oldTilemaps.Give(static_cast<CLayerOldTilemapElement*>(e)); break;
    case kLayerElementSprite: s_sprites.Give(static_cast<CLayerSpriteElement*>(e)); break;
    case kLayerElementTilemap: s_tilemaps.Give(static_cast<CLayerTilemapElement*>(e)); break;
    case kLayerElementParticle: s_particles.Give(static_cast<CLayerParticleElement*>(e)); break;
    case kLayerElementTile: s_tiles.Give(static_cast<CLayerTileElement*>(e)); break;
    case kLayerElementSequence: s_sequences.Give(static_cast<CLayerSequenceElement*>(e)); break;
    case kLayerElementText: s_texts.Give(static_cast<CLayerTextElement*>(e)); break;
    default: break;
    }
}

void LayerManager::GiveLayer(CLayer* layer)
{
    if (!layer) return;
    CLayer::Reset(layer);
    s_layers.Give(layer);
}

// ---- legacy tiles and effect info -------------------------------------------------------------------

LegacyTileTable* LegacyTileTable_Create(int32_t count)
{
    if (count < 0) count = 0;
    size_t bytes = sizeof(LegacyTileTable) + sizeof(LegacyTileRecord*) * (size_t)count +
                   sizeof(LegacyTileRecord) * (size_t)count;
    auto* t = static_cast<LegacyTileTable*>(calloc(1, bytes));
    t->count = count;
    t->records = reinterpret_cast<LegacyTileRecord**>(t + 1);
    auto* records = reinterpret_cast<LegacyTileRecord*>(t->records + count);
    for (int32_t i = 0; i < count; ++i) t->records[i] = &records[i];
    return t;
}

void LegacyTileTable_Free(LegacyTileTable* table) { free(table); }

LayerEffectInfo* LayerEffectInfo_Copy(const LayerEffectInfo* from)
{
    if (!from) return nullptr;
    auto* info = new LayerEffectInfo();
    info->type = CopyText(from->type);
    info->singleLayerOnly = from->singleLayerOnly;
    info->paramCount = from->paramCount;
    info->params = from->paramCount > 0 ? new LayerEffectParam[(size_t)from->paramCount] : nullptr;
    for (int32_t i = 0; i < from->paramCount; ++i) {
        const LayerEffectParam& p = from->params[i];
        LayerEffectParam& q = info->params[i];
        q.name = CopyText(p.name);
        q.kind = p.kind;
        q.count = p.count;
        if (p.count <= 0 || !p.values) continue;
        if (p.kind == 4) {
            auto** texts = static_cast<char**>(calloc((size_t)p.count, sizeof(char*)));
            for (int32_t k = 0; k < p.count; ++k) texts[k] = CopyText(static_cast<char**>(p.values)[k]);
            q.values = texts;
        } else {
            size_t each = p.kind == 3 ? 1 : 4;
            q.values = malloc(each * (size_t)p.count);
            memcpy(q.values, p.values, each * (size_t)p.count);
        }
    }
    return info;
}

void LayerEffectInfo_Free(LayerEffectInfo* info)
{
    if (!info) return;
    free(info->type);
    for (int32_t i = 0; i < info->paramCount; ++i) {
        LayerEffectParam& p = info->params[i];
        free(p.name);
        if (p.kind == 4 && p.values)
            for (int32_t k = 0; k < p.count; ++k) free(static_cast<char**>(p.values)[k]);
        free(p.values);
    }
    delete[] info->params;
    delete info;
}

// ---- the layer record -------------------------------------------------------------------------------

CLayer::CLayer()
{
    RValue_SetReal(&beginScript, -1);
    RValue_SetReal(&endScript, -1);
}

void CLayer::Reset(CLayer* l)
{
    l->id = -1;
    l->depth = 0;
    l->xoffset = l->yoffset = l->hspeed = l->vspeed = 0;
    l->visible = true;
    l->destroying = false;
    memset(l->savedView, 0, sizeof(l->savedView));
    l->dynamic = false;
    l->kind = kLayerKindRoom;
    l->name = nullptr;
    l->ownsName = false;
    RValue_Free(&l->beginScript);
    RValue_SetReal(&l->beginScript, -1);
    RValue_Free(&l->endScript);
    RValue_SetReal(&l->endScript, -1);
    l->effectEnabled = l->effectToBeEnabled = true;
    RValue_Free(&l->effect);
    RValue_SetUndefined(&l->effect);
    l->effectInfo = nullptr;
    l->shaderID = -1;
    l->elements = LayerElementList();
    l->next = l->prev = nullptr;
    l->gcProxy = nullptr;
}

void CLayer::Destroy(CLayer* l, bool deleteRecord)
{
    if (!l) return;
    // A UI layer whose room layer goes stops pointing at it.
    UILayer_ForgetRoomLayer(l);
    if (l->ownsName) free(l->name);
    l->name = nullptr;
    l->ownsName = false;
    LayerEffectInfo_Free(l->effectInfo);
    l->effectInfo = nullptr;
    if (l->gcProxy) l->gcProxy->Detach();
    l->gcProxy = nullptr;
    // Records still listed are given back to their pools with what they own (the element maps are
    // the caller's: every path that destroys a room's layer empties the layer first).
    while (CLayerElementBase* e = l->elements.first) {
        l->elements.first = e->next;
        e->layer = nullptr;
        LayerManager::GiveElement(e);
    }
    l->elements = LayerElementList();
    RValue_Free(&l->beginScript);
    RValue_SetReal(&l->beginScript, -1);
    RValue_Free(&l->endScript);
    RValue_SetReal(&l->endScript, -1);
    RValue_Free(&l->effect);
    RValue_SetUndefined(&l->effect);
    if (deleteRecord) delete l;
}

void CLayer::SetBeginScript(CLayer* l, const RValue* v) { SetScript(l, &l->beginScript, v, "layer_script_begin"); }
void CLayer::SetEndScript(CLayer* l, const RValue* v) { SetScript(l, &l->endScript, v, "layer_script_end"); }
bool CLayer::HasBeginScript(const CLayer* l) { return HasScript(&l->beginScript); }
bool CLayer::HasEndScript(const CLayer* l) { return HasScript(&l->endScript); }

void Layer_SetFX(CLayer* l, const RValue* v)
{
    if (l) StoreLayerValue(l, &l->effect, v);
}

// A view-space layer is drawn relative to the top-left corner of the view's port: the viewport
// becomes the port and the camera's view starts at 0, 0 with the view's size.
void CLayer::BeginViewSpace(CLayer* l)
{
    if (!l || l->kind != kLayerKindView) return;
    Graphics_GetViewport(&s_viewSpacePort[0], &s_viewSpacePort[1], &s_viewSpacePort[2], &s_viewSpacePort[3]);
    s_viewSpaceLayer = l;
    CCamera* camera = g_LayerServices.activeCamera ? g_LayerServices.activeCamera() : nullptr;
    if (camera) Graphics_SaveViewState(&s_viewSpaceFrame);
    const bool hadCamera = camera != nullptr;
    if (camera && g_LayerServices.cameraBegin) camera = g_LayerServices.cameraBegin(camera);
    if (camera) {
        l->savedView[0] = camera->viewX;
        l->savedView[1] = camera->viewY;
        l->savedView[2] = camera->viewWidth;
        l->savedView[3] = camera->viewHeight;
        s_viewSpaceSaved.CopyView(*camera);
    }
    s_viewSpaceCamera = camera;
    s_viewSpaceCameraId = camera ? camera->id : -1;
    s_viewSpaceFrameSaved = hadCamera;
    CRoom* room = g_RunRoom;
    if (room && room->enableViews) {
        int32_t k = Run_GetViewCurrent();
        const RoomView* v = (k >= 0 && k < 8) ? room->views[k] : nullptr;
        if (v) {
            float sx = 1, sy = 1;
            if (g_LayerServices.viewScale) g_LayerServices.viewScale(&sx, &sy);
            Room_SetScaledViewport(*v, sx, sy);
        }
        // The camera's matrices are rebuilt for the new rectangle (not only its fields), or the
        // elements would still be drawn through the world view.
        if (camera) CCamera::SetViewRect(0, 0, l->savedView[2], l->savedView[3], 0, camera);
    }
}

void CLayer::EndViewSpace(CLayer* l)
{
    if (!l || l != s_viewSpaceLayer) return;
    s_viewSpaceLayer = nullptr;
    CRoom* room = g_RunRoom;
    if (room && room->enableViews)
        Graphics_SetViewport(s_viewSpacePort[0], s_viewSpacePort[1], s_viewSpacePort[2], s_viewSpacePort[3]);
    CCamera* camera = g_LayerServices.activeCamera ? g_LayerServices.activeCamera() : nullptr;
    if (camera) {
        if (g_LayerServices.cameraEnd) camera = g_LayerServices.cameraEnd(camera);
        // Everything the set-up changed comes back as it was (angle and matrices too), so a turned
        // camera or one with matrices of its own is the same after the layer as before it.
        // (A camera the layer's drawing made active instead is left as that drawing left it.)
        if (camera && camera == s_viewSpaceCamera && camera->id == s_viewSpaceCameraId)
            camera->CopyView(s_viewSpaceSaved);
    }
    // The matrices and culling rectangle the layer found come back too: a camera that is merely
    // active where the frame draws through matrices of its own (the GUI pass, after a surface
    // target gave the default camera back) must not leak into the drawing after the layer.
    if (s_viewSpaceFrameSaved) Graphics_RestoreViewState(s_viewSpaceFrame);
    s_viewSpaceCamera = nullptr;
    s_viewSpaceFrameSaved = false;
}

// ---- the collector proxy ------------------------------------------------------------------------------

Layer_GCProxy::Layer_GCProxy(CLayer* l) : KZObjectBase(0, VALUE_UNSET), layer(l)
{
    objectKind = OBJECT_KIND_CONTAINER;
    GC_RegisterObject(this);
    GC_AddPermanentRoot(this);
}

// The collector's shutdown frees every object, attached proxies included: the layer forgets it.
Layer_GCProxy::~Layer_GCProxy()
{
    if (layer && layer->gcProxy == this) layer->gcProxy = nullptr;
    layer = nullptr;
}

bool Layer_GCProxy::Mark(uint32_t* markBits, int32_t bitCount)
{
    if (!KZObjectBase::Mark(markBits, bitCount)) return false;
    if (layer) {
        RValue_QueueForMark(&layer->beginScript, this);
        RValue_QueueForMark(&layer->endScript, this);
        RValue_QueueForMark(&layer->effect, this);
    }
    return true;
}

void Layer_GCProxy::Free(bool recycleMap)
{
    PreFree();
    FreeMembers(recycleMap, nullptr);
    delete this;
}

void Layer_GCProxy::FreeDeferred(bool recycleMap, GCDeferredFreeList* list)
{
    FreeMembers(recycleMap, list);
    delete this;
}

void Layer_GCProxy::ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx)
{
    KZObjectBase::ForEachReference(fn, ctx);
    if (!layer) return;
    for (const RValue* v : {&layer->beginScript, &layer->endScript, &layer->effect})
        if (RValue_Kind(v) == VALUE_OBJECT && v->obj) fn(v->obj, ctx);
}

void Layer_GCProxy::Detach()
{
    layer = nullptr;
    GC_RemovePermanentRoot(this);
}

// ---- giving elements back and destroying layers ------------------------------------------------------

void LayerManager::FreeElement(CRoom* room, CLayer* layer, CLayerElementBase* e, bool destroyInstance)
{
    if (!room || !layer || !e) return;
    ForgetElement(room->layers, e);
    Unrealise(room, e);
    if (e->type < kLayerElementBackground || e->type > kLayerElementText) {
        VM_Error("Trying to remove layer element of unknown type: %d\n", e->type);
        return;
    }
    // The element leaves its layer before any Destroy event runs, so that an event walking or
    // changing the layer never meets a record on its way back to the pool.
    UnlinkElement(e);
    if (e->type == kLayerElementInstance) {
        auto* ie = static_cast<CLayerInstanceElement*>(e);
        CLayerInstanceElement** found = room->layers.instanceMap.Find(ie->inst_id);
        if (found && *found == ie) room->layers.instanceMap.Remove(ie->inst_id);
        int32_t id = ie->inst_id;
        GiveElement(e);
        if (destroyInstance && id != -14)
            if (CInstance* inst = Instance_FindById(id)) Command_DestroyInstance(inst);
        return;
    }
    GiveElement(e);
}

namespace {
uint32_t s_destroyedLayers = 0;
}  // namespace

uint32_t LayerManager::DestroyedLayers() { return s_destroyedLayers; }

void LayerManager::DestroyLayer(CRoom* room, int32_t layerId)
{
    CLayer* layer = GetLayerFromID(room, layerId);
    if (!layer || layer->destroying) return;
    layer->destroying = true;
    ++s_destroyedLayers;
    RoomLayers& rl = room->layers;
    // Destroy events run while the elements go; one may remove any element of this layer. The walk
    // finds its next element again by id after each one, and starts over at the head when that
    // element is gone.
    CLayerElementBase* e = layer->elements.first;
    while (e) {
        int32_t nextId = e->next ? e->next->id : -1;
        bool nextKnown = e->next != nullptr;
        FreeElement(room, layer, e, true);
        e = nullptr;
        if (nextKnown) {
            CLayerElementBase** found = rl.elementMap.Find(nextId);
            if (found && (*found)->layer == layer) e = *found;
        }
        if (!e) e = layer->elements.first;
    }
    if (rl.layerMap.Find(layer->id)) UnlinkLayer(rl, layer);
    if (room->fxCount) CRoom::RemoveFxLayer(room, layer->id);
    CLayer::Destroy(layer, false);
    GiveLayer(layer);
}

// ---- forced depth and tile mask ----------------------------------------------------------------------

bool Layer_IsDepthForced() { return s_depthForced; }
float Layer_GetForcedDepth() { return s_forcedDepth; }
void Layer_SetForcedDepth(bool forced, float depth)
{
    s_depthForced = forced;
    s_forcedDepth = depth;
}
uint32_t Layer_GetGlobalTileMask() { return s_globalTileMask; }
void Layer_SetGlobalTileMask(uint32_t mask) { s_globalTileMask = mask; }
