// The layer manager: a room's layers in order, instance binding, and layers read from ROOM records
// and copied into live rooms.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/datafile/DataImage.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Layer.h"
#include "runner/room/Room_Activation.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"

namespace {
int32_t s_elementIdCounter = 0;
int32_t s_lastLayerId = 0;
int32_t s_highestDataLayerId = 0;

char* CopyText(const char* text)
{
    if (!text) return nullptr;
    size_t n = strlen(text) + 1;
    char* c = static_cast<char*>(malloc(n));
    memcpy(c, text, n);
    return c;
}

constexpr uint32_t kLayerFlags = kInstOnLayer | kInstNonRoomLayer | kInstGuiLayer;

// Layers of kinds 2 and 4 come before the room layers, each section in ascending depth; a new layer
// goes after every layer of equal depth in its section.
bool GoesBefore(const CLayer* layer, const CLayer* other)
{
    bool ui = layer->kind != kLayerKindRoom, otherUi = other->kind != kLayerKindRoom;
    if (ui != otherUi) return ui;
    return layer->depth < other->depth;
}

void InsertLayer(RoomLayers& rl, CLayer* layer)
{
    CLayer* at = rl.first;
    while (at && !GoesBefore(layer, at)) at = at->next;
    layer->next = at;
    layer->previous = at ? at->previous : rl.last;
    if (layer->previous) layer->previous->next = layer;
    else rl.first = layer;
    if (at) at->previous = layer;
    else rl.last = layer;
    ++rl.count;
    rl.layerMap.Insert(layer->id, layer);
}

void AppendLayer(RoomLayers& rl, CLayer* layer)
{
    layer->next = nullptr;
    layer->previous = rl.last;
    if (rl.last) rl.last->next = layer;
    else rl.first = layer;
    rl.last = layer;
    ++rl.count;
    rl.layerMap.Insert(layer->id, layer);
}

void UnlinkLayer(RoomLayers& rl, CLayer* layer)
{
    if (layer->previous) layer->previous->next = layer->next;
    else if (rl.first == layer) rl.first = layer->next;
    if (layer->next) layer->next->previous = layer->previous;
    else if (rl.last == layer) rl.last = layer->previous;
    layer->next = layer->previous = nullptr;
    --rl.count;
    rl.layerMap.Remove(layer->id);
}

void InsertElementBefore(CLayer* layer, CLayerElementBase* e, CLayerElementBase* at)
{
    e->layer = layer;
    e->next = at;
    e->previous = at ? at->previous : layer->last;
    if (e->previous) e->previous->next = e;
    else layer->first = e;
    if (at) at->previous = e;
    else layer->last = e;
    ++layer->elementCount;
}

void UnlinkElement(CLayerElementBase* e)
{
    CLayer* layer = e->layer;
    if (!layer) return;
    if (e->previous) e->previous->next = e->next;
    else if (layer->first == e) layer->first = e->next;
    if (e->next) e->next->previous = e->previous;
    else if (layer->last == e) layer->last = e->previous;
    e->next = e->previous = nullptr;
    e->layer = nullptr;
    --layer->elementCount;
}

bool IsActiveInstanceElement(const CLayerElementBase* e)
{
    if (e->type != kLayerElementInstance) return false;
    const CInstance* i = static_cast<const CLayerInstanceElement*>(e)->instance;
    return !i || !(i->instFlags & kInstDeactivated);
}

// The element order of a room layer: active (or unbound) instance elements, then the other
// elements, then deactivated instance elements. A new instance element goes to the front (to the
// end when its instance is in the deactivated list); another element goes right after the leading
// run of active instance elements. UI layers sort by order, highest first.
void LinkElement(CLayer* layer, CLayerElementBase* e, bool append)
{
    if (layer->kind != kLayerKindRoom) {
        int32_t order = e->type == kLayerElementInstance ? static_cast<CLayerInstanceElement*>(e)->order : 0;
        CLayerElementBase* at = layer->first;
        while (at) {
            int32_t o = at->type == kLayerElementInstance ? static_cast<CLayerInstanceElement*>(at)->order : 0;
            if (o < order) break;
            at = at->next;
        }
        InsertElementBefore(layer, e, at);
        return;
    }
    if (append) {
        InsertElementBefore(layer, e, nullptr);
    } else if (e->type == kLayerElementInstance) {
        InsertElementBefore(layer, e, layer->first);
    } else {
        CLayerElementBase* at = layer->first;
        while (at && IsActiveInstanceElement(at)) at = at->next;
        InsertElementBefore(layer, e, at);
    }
}

// The live instance an element is bound to, or null when it is unbound or the instance is gone.
CInstance* BoundInstance(const CLayerInstanceElement* e)
{
    if (!e->instance) return nullptr;
    return Instance_Find(e->instanceId) == e->instance ? e->instance : nullptr;
}

void ClearLayerFlags(CInstance* i)
{
    i->instFlags &= ~kLayerFlags;
    i->layer = -1;
}

// Frees every element of the layer, unbinding live instances, and drops them from the room's maps.
void FreeElements(RoomLayers* rl, CLayer* layer)
{
    for (CLayerElementBase* e = layer->first; e;) {
        CLayerElementBase* next = e->next;
        if (e->type == kLayerElementInstance) {
            auto* ie = static_cast<CLayerInstanceElement*>(e);
            if (CInstance* i = BoundInstance(ie)) ClearLayerFlags(i);
            if (rl) {
                CLayerInstanceElement** found = rl->instanceMap.Find(ie->instanceId);
                if (found && *found == ie) rl->instanceMap.Remove(ie->instanceId);
            }
        }
        if (rl) {
            CLayerElementBase** found = rl->elementMap.Find(e->id);
            if (found && *found == e) rl->elementMap.Remove(e->id);
        }
        delete e;
        e = next;
    }
    layer->first = layer->last = nullptr;
    layer->elementCount = 0;
}


// A counted list of 32-bit words at `at` (0: empty).
bool ReadCountedWords(uint32_t at, std::vector<uint32_t>& out)
{
    out.clear();
    if (at == 0) return true;
    uint32_t count;
    if (!DataImage_ReadU32(at, &count) || !DataImage_Has(at + 4ull, 4ull * count)) return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) DataImage_ReadU32(at + 4 + 4 * i, &out[i]);
    return true;
}

// Reads one layer record into a new layer; null (nothing leaked) when it lies outside the image.
CLayer* ReadLayerRecord(uint32_t at)
{
    uint32_t w[12];
    if (!DataImage_ReadWords(at, w, 12)) return nullptr;
    const char* name = nullptr;
    if (!DataImage_NameChecked(w[0], &name)) return nullptr;
    uint32_t properties = w[11];
    uint64_t content = at + 48ull + 12ull * properties;
    if (properties > 0x10000000u || !DataImage_Has(at + 48, 12ull * properties) || content > 0xFFFFFFFFull) return nullptr;
    auto* layer = new CLayer();
    layer->name = CopyText(name ? name : "");
    layer->id = (int32_t)w[1];
    layer->recordType = (int32_t)w[2];
    layer->depth = (int32_t)w[3];
    layer->xoffset = DataImage_WordAsFloat(w[4]);
    layer->yoffset = DataImage_WordAsFloat(w[5]);
    layer->hspeed = DataImage_WordAsFloat(w[6]);
    layer->vspeed = DataImage_WordAsFloat(w[7]);
    layer->visible = w[8] != 0;
    layer->effectEnabled = layer->effectToBeEnabled = w[9] != 0;
    bool ok = true;
    if (layer->recordType == 1) {
        uint32_t b[10];
        ok = DataImage_ReadWords((uint32_t)content, b, 10);
        if (ok) {
            auto* e = new CLayerBackgroundElement();
            e->visible = b[0] != 0;
            e->foreground = b[1] != 0;
            e->spriteIndex = (int32_t)b[2];
            e->htiled = b[3] != 0;
            e->vtiled = b[4] != 0;
            e->stretch = b[5] != 0;
            e->blend = (int32_t)(b[6] & 0xFFFFFF);
            e->alpha = (float)(b[6] >> 24) / 255.0f;
            e->imageIndex = DataImage_WordAsFloat(b[7]);
            e->imageSpeed = DataImage_WordAsFloat(b[8]);
            e->speedType = (int32_t)b[9];
            e->id = Layer_NextElementId();
            LinkElement(layer, e, false);
        }
    } else if (layer->recordType == 2) {
        std::vector<uint32_t> ids;
        ok = ReadCountedWords((uint32_t)content, ids);
        for (size_t k = 0; ok && k < ids.size(); ++k) {
            auto* e = new CLayerInstanceElement();
            e->instanceId = (int32_t)ids[k];
            e->id = Layer_NextElementId();
            LinkElement(layer, e, false);
        }
    }
    if (!ok) {
        CLayer::Destroy(layer, 1);
        return nullptr;
    }
    return layer;
}

// Saved-layer reads: a failed read leaves the value untouched and returns false.
bool ReadNumber(IBuffer* b, int type, double* out)
{
    RValue r;
    if (b->Read(type, &r) != 0) return false;
    bool ok = true;
    if (RValue_Kind(&r) == VALUE_REAL) *out = r.val;
    else if (RValue_Kind(&r) == VALUE_INT32) *out = r.v32;
    else if (RValue_Kind(&r) == VALUE_INT64) *out = (double)r.v64;
    else ok = false;
    RValue_Free(&r);
    return ok && std::isfinite(*out);
}
bool ReadS32(IBuffer* b, int32_t* out)
{
    double v;
    if (!ReadNumber(b, eBuffer_S32, &v)) return false;
    *out = (int32_t)v;
    return true;
}
bool ReadF32(IBuffer* b, float* out)
{
    double v;
    if (!ReadNumber(b, eBuffer_F32, &v)) return false;
    *out = (float)v;
    return true;
}
}  // namespace

int32_t Layer_NextElementId() { return s_elementIdCounter++; }

int32_t Layer_NextLayerId()
{
    int32_t id = (s_lastLayerId > s_highestDataLayerId ? s_lastLayerId : s_highestDataLayerId) + 1;
    s_lastLayerId = id;
    return id;
}

void Layer_RaiseDataLayerId(int32_t id)
{
    if (id > s_highestDataLayerId) s_highestDataLayerId = id;
}

void CLayer::Destroy(CLayer* layer, int32_t free)
{
    if (!layer) return;
    FreeElements(nullptr, layer);
    ::free(layer->name);
    layer->name = nullptr;
    if (free & 1) delete layer;
}

void CLayerBackgroundElement::Save(const CLayerBackgroundElement* e, IBuffer* b)
{
    auto s32 = [b](int32_t v) {
        RValue r;
        RValue_InitReal(&r, v);
        b->Write(eBuffer_S32, &r);
    };
    auto f32 = [b](float v) {
        RValue r;
        RValue_InitReal(&r, v);
        b->Write(eBuffer_F32, &r);
    };
    s32(e->visible);
    s32(e->foreground);
    s32(e->spriteIndex);
    s32(e->htiled);
    s32(e->vtiled);
    f32(e->xscale);
    f32(e->yscale);
    s32(e->stretch);
    s32(e->blend);
    f32(e->alpha);
    f32(e->imageIndex);
    f32(e->imageSpeed);
    s32(e->speedType);
}

// ---- the manager ----

CLayer* LayerManager::GetLayerFromID(CRoom* room, int32_t id)
{
    if (!room) return nullptr;
    CLayer** found = room->layers.layerMap.Find(id);
    return found ? *found : nullptr;
}

CLayer* LayerManager::GetLayerFromName(CRoom* room, const char* name)
{
    if (!room || !name) return nullptr;
    for (CLayer* l = room->layers.first; l; l = l->next)
        if (l->name && strcasecmp(l->name, name) == 0) return l;
    return nullptr;
}

CLayer* LayerManager::AddLayer(CRoom* room, int32_t depth, const char* name, int32_t kind)
{
    auto* layer = new CLayer();
    layer->id = Layer_NextLayerId();
    layer->depth = depth;
    layer->kind = kind;
    layer->name = CopyText(name);
    if (room) InsertLayer(room->layers, layer);
    return layer;
}

CLayer* LayerManager::AddDynamicLayer(CRoom* room, int32_t depth)
{
    CLayer* layer = AddLayer(room, depth, nullptr, kLayerKindRoom);
    layer->dynamic = true;
    return layer;
}

void LayerManager::DestroyLayer(CRoom* room, CLayer* layer)
{
    if (!layer) return;
    if (room && room->layers.layerMap.Find(layer->id)) UnlinkLayer(room->layers, layer);
    FreeElements(room ? &room->layers : nullptr, layer);
    CLayer::Destroy(layer, 1);
}

void LayerManager::AddInstance(CRoom* room, CInstance* inst)
{
    if (!room || !inst || (inst->instFlags & kInstOnLayer)) return;
    CLayer* layer = inst->layer != -1 ? GetLayerFromID(room, inst->layer) : nullptr;
    if (!layer) {
        int32_t d = (int32_t)inst->depth;
        CLayer* at = room->layers.first;
        // UI layers come first and never hold instances placed by depth.
        while (at && at->kind != kLayerKindRoom) at = at->next;
        for (; at; at = at->next) {
            if (at->depth == d && at->dynamic) {
                layer = at;
                break;
            }
            if (at->depth > d) break;
        }
        if (!layer) layer = AddDynamicLayer(room, d);
    }
    AddInstanceToLayer(room, layer, inst, 0);
}

void LayerManager::AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* inst, int32_t order)
{
    if (!room || !layer || !inst || (inst->instFlags & kInstOnLayer)) return;
    CLayerInstanceElement** found = room->layers.instanceMap.Find(inst->id);
    CLayerInstanceElement* e = found ? *found : nullptr;
    bool fresh = e == nullptr;
    if (e && BoundInstance(e)) {
        KZ_DEBUG_PRINTF("Attempting to add instance %d multiple times to a layer\n", inst->id);
        return;
    }
    if (fresh) {
        e = new CLayerInstanceElement();
        e->id = Layer_NextElementId();
        e->instanceId = inst->id;
        e->order = order;
        room->layers.instanceMap.Insert(inst->id, e);
        room->layers.elementMap.Insert(e->id, e);
    }
    CLayer* home = fresh ? layer : e->layer;
    e->instance = inst;
    inst->layer = home->id;
    inst->instFlags |= kInstOnLayer;
    if (home->kind == kLayerKindRoom) inst->instFlags &= ~kInstNonRoomLayer;
    else inst->instFlags |= kInstNonRoomLayer;
    if (home->kind == kLayerKindGui) inst->instFlags |= kInstGuiLayer;
    else inst->instFlags &= ~kInstGuiLayer;
    inst->depth = (float)home->depth;
    if (fresh) {
        LinkElement(home, e, (inst->instFlags & kInstInDeactivatedList) != 0);
    } else if ((inst->instFlags & kInstDeactivated) && home->kind == kLayerKindRoom && home->last != e) {
        UnlinkElement(e);
        InsertElementBefore(home, e, nullptr);
    }
}

void LayerManager::RemoveInstance(CRoom* room, CInstance* inst)
{
    if (!inst || !(inst->instFlags & kInstOnLayer)) return;
    CLayer* layer = GetLayerFromID(room, inst->layer);
    if (!layer) {
        ClearLayerFlags(inst);
        return;
    }
    CLayerInstanceElement** found = room->layers.instanceMap.Find(inst->id);
    CLayerInstanceElement* e = found ? *found : nullptr;
    if (!e || e->layer != layer) {
        KZ_DEBUG_PRINTF("Layer system integrity compromised, instance %d not on layer %d\n", inst->id, inst->layer);
        return;
    }
    room->layers.elementMap.Remove(e->id);
    room->layers.instanceMap.Remove(inst->id);
    UnlinkElement(e);
    delete e;
    ClearLayerFlags(inst);
    if (layer->dynamic && layer->elementCount == 0) DestroyLayer(room, layer);
}

int32_t LayerManager::GetInstanceLayerID(CRoom* room, int32_t instanceId)
{
    if (!room) return -1;
    CLayerInstanceElement** found = room->layers.instanceMap.Find(instanceId);
    return found && (*found)->layer ? (*found)->layer->id : -1;
}

void LayerManager::PlaceInstances(CRoom* room)
{
    if (!room) return;
    for (CInstance* i = room->active.head; i; i = i->next) AddInstance(room, i);
    for (CInstance* i = room->deactivated.head; i; i = i->next) AddInstance(room, i);
}

// ---- room records and live rooms ----

bool Room_ReadLayers(CRoom* room, uint32_t listOffset)
{
    if (!room || listOffset == 0) return true;
    std::vector<uint32_t> records;
    if (!ReadCountedWords(listOffset, records)) {
        KZ_ERROR_PRINTF("Room layer list at offset %u lies outside the data file\n", listOffset);
        return false;
    }
    for (uint32_t at : records) {
        CLayer* layer = ReadLayerRecord(at);
        if (!layer) {
            KZ_ERROR_PRINTF("Room layer record at offset %u lies outside the data file\n", at);
            return false;
        }
        if (room->layers.layerMap.Find(layer->id)) {
            KZ_ERROR_PRINTF("Room layer record at offset %u repeats layer id %d\n", at, layer->id);
            CLayer::Destroy(layer, 1);
            return false;
        }
        for (CLayerElementBase* e = layer->first; e; e = e->next) room->layers.elementMap.Insert(e->id, e);
        InsertLayer(room->layers, layer);
        Layer_RaiseDataLayerId(layer->id);
    }
    return true;
}

void Room_CopyLayers(CRoom* d, CRoom* s)
{
    if (!d || !s || d == s) return;
    Room_FreeLayers(d);
    CRoom::ClearFxLayers(d);
    for (CLayer* from = s->layers.first; from; from = from->next) {
        auto* layer = new CLayer();
        layer->id = from->id;
        layer->depth = from->depth;
        layer->kind = from->kind;
        layer->recordType = from->recordType;
        layer->xoffset = from->xoffset;
        layer->yoffset = from->yoffset;
        layer->hspeed = from->hspeed;
        layer->vspeed = from->vspeed;
        layer->visible = from->visible;
        layer->effectEnabled = from->effectEnabled;
        layer->effectToBeEnabled = from->effectToBeEnabled;
        layer->name = CopyText(from->name);
        for (CLayerElementBase* e = from->first; e; e = e->next) {
            CLayerElementBase* copy = nullptr;
            if (e->type == kLayerElementInstance) {
                auto* ie = new CLayerInstanceElement();
                ie->instanceId = static_cast<CLayerInstanceElement*>(e)->instanceId;
                ie->order = static_cast<CLayerInstanceElement*>(e)->order;
                if (!d->layers.instanceMap.Find(ie->instanceId)) d->layers.instanceMap.Insert(ie->instanceId, ie);
                copy = ie;
            } else if (e->type == kLayerElementBackground) {
                auto* be = new CLayerBackgroundElement(*static_cast<CLayerBackgroundElement*>(e));
                be->next = be->previous = nullptr;
                be->layer = nullptr;
                copy = be;
            }
            if (!copy) continue;
            copy->id = e->id;
            LinkElement(layer, copy, false);
            d->layers.elementMap.Insert(copy->id, copy);
        }
        AppendLayer(d->layers, layer);
    }
}

void Room_FreeLayers(CRoom* room)
{
    if (!room) return;
    RoomLayers& rl = room->layers;
    for (CLayer* l = rl.first; l;) {
        CLayer* next = l->next;
        FreeElements(&rl, l);
        CLayer::Destroy(l, 1);
        l = next;
    }
    rl.first = rl.last = nullptr;
    rl.count = 0;
    rl.layerMap.Clear();
    rl.elementMap.Clear();
    rl.instanceMap.Clear();
}

bool Room_ReadSavedLayer(CRoom* room, IBuffer* b)
{
    int32_t id = 0, depth = 0, visible = 0, dynamic = 0, script = 0;
    float f[4] = {};
    // The saved order: id, then name, then depth.
    if (!ReadS32(b, &id)) return false;
    char* name = b->ReadString();
    if (!name) return false;
    auto* layer = new CLayer();
    layer->name = CopyText(name);
    KZ_FREE(name);
    bool ok = ReadS32(b, &depth);
    for (int k = 0; ok && k < 4; ++k) ok = ReadF32(b, &f[k]);
    ok = ok && ReadS32(b, &visible) && ReadS32(b, &dynamic);
    // Begin script, end script, effect and shader: layer scripts and effects are not built here.
    for (int k = 0; ok && k < 4; ++k) ok = ReadS32(b, &script);
    int32_t backgrounds = 0;
    ok = ok && ReadS32(b, &backgrounds) && backgrounds >= 0;
    std::vector<CLayerBackgroundElement*> elements;
    for (int32_t k = 0; ok && k < backgrounds; ++k) {
        auto* e = new CLayerBackgroundElement();
        elements.push_back(e);
        int32_t v[8];
        float r[5];
        ok = ReadS32(b, &v[0]) && ReadS32(b, &v[1]) && ReadS32(b, &v[2]) && ReadS32(b, &v[3]) && ReadS32(b, &v[4]) &&
             ReadF32(b, &r[0]) && ReadF32(b, &r[1]) && ReadS32(b, &v[5]) && ReadS32(b, &v[6]) && ReadF32(b, &r[2]) &&
             ReadF32(b, &r[3]) && ReadF32(b, &r[4]) && ReadS32(b, &v[7]);
        if (!ok) break;
        e->visible = v[0] != 0;
        e->foreground = v[1] != 0;
        e->spriteIndex = v[2];
        e->htiled = v[3] != 0;
        e->vtiled = v[4] != 0;
        e->xscale = r[0];
        e->yscale = r[1];
        e->stretch = v[5] != 0;
        e->blend = v[6];
        e->alpha = r[2];
        e->imageIndex = r[3];
        e->imageSpeed = r[4];
        e->speedType = v[7];
    }
    // Tilemaps, sprites and tiles are not built yet: a saved layer holding any is refused rather
    // than read back without them.
    for (int group = 0; ok && group < 3; ++group) {
        int32_t n = 0;
        ok = ReadS32(b, &n) && n == 0;
    }
    if (!ok) {
        for (CLayerBackgroundElement* e : elements) delete e;
        CLayer::Destroy(layer, 1);
        return false;
    }
    layer->id = id;
    layer->depth = depth;
    layer->xoffset = f[0];
    layer->yoffset = f[1];
    layer->hspeed = f[2];
    layer->vspeed = f[3];
    layer->visible = visible != 0;
    layer->dynamic = dynamic != 0;
    if (!room) {
        for (CLayerBackgroundElement* e : elements) delete e;
        CLayer::Destroy(layer, 1);
        return true;
    }
    if (CLayer* old = LayerManager::GetLayerFromID(room, id)) LayerManager::DestroyLayer(room, old);
    InsertLayer(room->layers, layer);
    for (CLayerBackgroundElement* e : elements) {
        e->id = Layer_NextElementId();
        LinkElement(layer, e, false);
        room->layers.elementMap.Insert(e->id, e);
    }
    return true;
}

// ---- what the room activation and the built-in variables reach through their hooks ----

void LayerManager::MoveInstanceElement(CRoom* room, CInstance* inst, bool active)
{
    if (!room || !inst) return;
    CLayerInstanceElement** found = room->layers.instanceMap.Find(inst->id);
    CLayerInstanceElement* e = found ? *found : nullptr;
    if (!e || !e->layer || e->layer->kind != kLayerKindRoom) return;
    CLayer* layer = e->layer;
    UnlinkElement(e);
    // Active instance elements lead the layer; deactivated ones close it.
    InsertElementBefore(layer, e, active ? layer->first : nullptr);
}

