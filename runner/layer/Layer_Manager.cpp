// The layer manager: ids, the target room, finding layers and elements, keeping a room's layers and
// each layer's elements in the order drawing relies on, binding instances to instance elements,
// realising the run-time objects behind elements, depth changes, and the passes of room start and
// end with the view-space and GUI layers parked between rooms.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "runner/datafile/DataImage.h"
#include "runner/gc/GC.h"
#include "runner/instance/Instance.h"
#include "runner/layer/Layer_Internal.h"
#include "runner/object/Object.h"
#include "runner/room/RoomTable.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/run/Run.h"
#include "runner/value/RealCast.h"

using namespace layer_detail;

namespace {
// Each new element takes the next number, so the first id is 0. No id is -1, the value
// AddNewElement returns when it fails.
int32_t s_elementIdCounter = 0;
int32_t s_lastLayerId = 0;
int32_t s_highestDataLayerId = 0;
// The index -1 stands for no chosen room, and GetTargetRoom then answers with the running one.
int32_t s_targetRoom = -1;

// View-space and GUI layers of the room that was torn down last, waiting for the next room.
CLayer* s_parkedFirst = nullptr;
// The parked layers are chained through their own next/prev fields, the same ones a room's list
// uses, so a layer must be out of the room before it is parked and out of this list before
// InsertLayer takes it.
CLayer* s_parkedLast = nullptr;
int32_t s_parkedCount = 0;

CInstance* s_scriptInstance = nullptr;
// The collector lifetime in which s_scriptInstance was made. GetScriptInstance compares it with
// the current one before it hands the pointer out.
uint32_t s_scriptInstanceLifetime = 0;

constexpr uint32_t kLayerFlags = kInstOnLayer | kInstNonRoomLayer | kInstGuiLayer;
// The id an instance element keeps for "no instance" (its instance is never destroyed with it).
constexpr int32_t kNoInstanceId = -14;

// Touches the instance alone. The caller deals with the element and the maps. With layer back at
// -1, a later AddInstance chooses a layer by depth instead of looking up an old id.
void ClearLayerFlags(CInstance* i)
{
    i->instFlags &= ~kLayerFlags;
    i->layer = -1;
}

// Binds an instance to an element of a layer: layer id, on-layer and collision-space flags.
void BindInstance(CLayerInstanceElement* e, CLayer* layer, CInstance* inst)
{
    e->instance = inst;
    inst->layer = layer->id;
    inst->instFlags |= kInstOnLayer;
    // The two collision-space flags are set or cleared on every bind, so an instance that moves
    // from a GUI layer to a room layer carries nothing over from the old one.
    if (layer->kind == kLayerKindRoom) inst->instFlags &= ~kInstNonRoomLayer;
    else inst->instFlags |= kInstNonRoomLayer;
    if (layer->kind == kLayerKindGui) inst->instFlags |= kInstGuiLayer;
    else inst->instFlags &= ~kInstGuiLayer;
    // With the mark set, the Realise pass at room start passes over this element and does not look
    // its instance up again.
    e->realised = true;
}

// An instance element leading a room layer: its instance is unbound or active.
bool LeadsRoomLayer(const CLayerElementBase* e)
{
    if (e->type != kLayerElementInstance) return false;
    const CInstance* i = static_cast<const CLayerInstanceElement*>(e)->instance;
    return !i || !(i->instFlags & kInstDeactivated);
}

// Links e in front of at, or at the end when at is null, and keeps the three counts in step. The
// element must be on no list beforehand, since its old neighbours are not repaired here. The
// room's maps are not touched, so an element that only changes place needs no map work.
void InsertElementBefore(CLayer* layer, CLayerElementBase* e, CLayerElementBase* at)
{
    e->layer = layer;
    e->next = at;
    e->prev = at ? at->prev : layer->elements.last;
    if (e->prev) e->prev->next = e;
    else layer->elements.first = e;
    if (at) at->prev = e;
    else layer->elements.last = e;
    ++layer->elements.count;
    if (e->type == kLayerElementBackground) ++layer->elements.backgroundCount;
    if (e->type == kLayerElementInstance) ++layer->elements.instanceCount;
}

// Links an element into a layer's list only (the maps are the caller's).
void LinkIntoList(CLayer* layer, CLayerElementBase* e, bool append)
{
    if (append) {
        InsertElementBefore(layer, e, nullptr);
    } else if (layer->kind == kLayerKindRoom) {
        if (e->type == kLayerElementInstance) {
            // A new instance element goes to the very front, so the instance added last comes
            // first in the layer.
            InsertElementBefore(layer, e, layer->elements.first);
        } else {
            // Other elements go behind the leading run of unbound or active instance elements.
            // With the list instance, instance, background, a new sprite lands between the second
            // instance and the background.
            CLayerElementBase* at = layer->elements.first;
            while (at && LeadsRoomLayer(at)) at = at->next;
            InsertElementBefore(layer, e, at);
        }
    } else {
        // View-space and GUI layers are kept in descending order value, and an equal value goes
        // behind those already there. With orders 5, 3, 3, 1 a new 3 is put just before the 1.
        CLayerElementBase* at = layer->elements.first;
        while (at && at->order >= e->order) at = at->next;
        InsertElementBefore(layer, e, at);
    }
}

// dynamicByDepth remembers which dynamic layer AddInstance found for a depth. Whenever a dynamic
// layer arrives, leaves or changes depth, the entry for that depth is dropped, so the next
// AddInstance walks the list again instead of using an outdated layer.
void ForgetDynamicDepth(RoomLayers& rl, const CLayer* layer)
{
    if (layer->dynamic) rl.dynamicByDepth.Remove(layer->depth);
}

// Moves a layer within the room's list; the layer count and the layer map stay valid because the
// layer never leaves the room. A null at means the end of the list.
void MoveLayerBefore(RoomLayers& rl, CLayer* layer, CLayer* at)
{
    if (layer == at || layer->next == at) {
        // The layer already stands where it is wanted, either directly before at (or is at itself)
        // or at the end. Going on with at equal to layer would link the layer to itself.
        if (at || rl.last == layer) return;
    }
    // Unlink (the maps stay).
    if (layer->prev) layer->prev->next = layer->next;
    else rl.first = layer->next;
    if (layer->next) layer->next->prev = layer->prev;
    else rl.last = layer->prev;
    layer->next = at;
    // at->prev and rl.last are read after the unlinking above, so neither can still be the layer
    // being moved.
    layer->prev = at ? at->prev : rl.last;
    if (layer->prev) layer->prev->next = layer;
    else rl.first = layer;
    if (at) at->prev = layer;
    else rl.last = layer;
}

// Moves every element of a dynamic layer into another one, keeping the room-layer order: active
// instance elements to the front, elements of instances in the deactivated list before the first
// such element (or at the end), the others after the leading run of active instance elements.
void MergeInto(CRoom* room, CLayer* from, CLayer* into)
{
    // Takes the first element until none is left. As each active instance goes to the front of the
    // target, their order turns round: A, B merged into C, D gives B, A, C, D.
    while (CLayerElementBase* e = from->elements.first) {
        LayerManager::UnlinkElement(e);
        if (e->type == kLayerElementInstance) {
            CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
            // The element and its instance hold the layer separately: InsertElementBefore sets the
            // element's pointer, and the instance's id must be changed here or later lookups would
            // go to the layer about to be given back.
            if (i) i->layer = into->id;
            if (i && (i->instFlags & kInstInDeactivatedList)) {
                CLayerElementBase* at = into->elements.first;
                while (at && !(at->type == kLayerElementInstance &&
                               static_cast<CLayerInstanceElement*>(at)->instance &&
                               (static_cast<CLayerInstanceElement*>(at)->instance->instFlags & kInstInDeactivatedList)))
                    at = at->next;
                InsertElementBefore(into, e, at);
                continue;
            }
        }
        LinkIntoList(into, e, false);
    }
    RoomLayers& rl = room->layers;
    // The element and instance maps need no change, since the same records stay in the same room.
    // The from layer is given back below, so a caller must not use its pointer after this returns.
    ForgetDynamicDepth(rl, from);
    UnlinkLayer(rl, from);
    CLayer::Destroy(from, false);
    LayerManager::GiveLayer(from);
}

// Takes an instance off the layer its layer id names; an emptied dynamic layer is destroyed.
void RemoveInstanceCore(CRoom* room, CInstance* inst)
{
    if (!inst || !(inst->instFlags & kInstOnLayer)) return;
    CLayer* layer = LayerManager::GetLayerFromID(room, inst->layer);
    if (!layer) {
        // The layer id no longer names a layer in this room. Clearing the flags lets the instance
        // be added again, which AddInstance refuses while kInstOnLayer is set.
        ClearLayerFlags(inst);
        return;
    }
    RoomLayers& rl = room->layers;
    CLayerInstanceElement** found = rl.instanceMap.Find(inst->id);
    CLayerInstanceElement* e = found ? *found : nullptr;
    // The map must hold an element for this instance on the very layer the instance names. If the
    // two disagree, a message is printed and nothing is changed.
    if (!e || e->layer != layer) {
        KZ_DEBUG_PRINTF("Layer system integrity compromised, instance %d not on layer %d\n", inst->id, inst->layer);
        return;
    }
    // Both maps and the cache let go of the element before its record goes back, because the pool
    // may hand the same record out again for another element.
    ForgetElement(rl, e);
    rl.instanceMap.Remove(inst->id);
    LayerManager::UnlinkElement(e);
    LayerManager::GiveElement(e);
    ClearLayerFlags(inst);
    // A dynamic layer lasts only while something is on it, so a caller must not keep a pointer to
    // the layer across this call.
    if (layer->dynamic && layer->elements.count == 0) LayerManager::DestroyLayer(room, layer->id);
}

}  // namespace

// ---- shared list operations ----------------------------------------------------------------------

namespace layer_detail {

// Adds at the end without looking at the depth. The caller must bring layers in list order,
// because GetLayerAtDepth and AddInstance end their walk at the first deeper room layer.
void AppendLayer(RoomLayers& rl, CLayer* layer)
{
    layer->next = nullptr;
    layer->prev = rl.last;
    if (rl.last) rl.last->next = layer;
    else rl.first = layer;
    rl.last = layer;
    ++rl.count;
    rl.layerMap.Insert(layer->id, layer);
    ForgetDynamicDepth(rl, layer);
}

void UnlinkLayer(RoomLayers& rl, CLayer* layer)
{
    if (layer->prev) layer->prev->next = layer->next;
    else if (rl.first == layer) rl.first = layer->next;
    if (layer->next) layer->next->prev = layer->prev;
    else if (rl.last == layer) rl.last = layer->prev;
    layer->next = layer->prev = nullptr;
    --rl.count;
    CLayer** found = rl.layerMap.Find(layer->id);
    // The entry goes only when it names this very layer, so another layer entered under the same
    // id keeps its entry.
    if (found && *found == layer) rl.layerMap.Remove(layer->id);
    ForgetDynamicDepth(rl, layer);
}

void ForgetElement(RoomLayers& rl, CLayerElementBase* e)
{
    CLayerElementBase** found = rl.elementMap.Find(e->id);
    if (found && *found == e) rl.elementMap.Remove(e->id);
    // GetElementFromID answers from the cache without asking the map. Left in place, the cache
    // would go on giving out a record that has been given back.
    if (rl.elementCache == e) rl.elementCache = nullptr;
}

}  // namespace layer_detail

// ---- ids and the target room ------------------------------------------------------------------------

int32_t Layer_NextElementId() { return s_elementIdCounter++; }

int32_t Layer_NextLayerId()
{
    // Continues above both the last id given out and the highest id reported from data. With 12
    // given out last and 40 in the data, the next ids are 41 and then 42.
    int32_t id = (s_lastLayerId > s_highestDataLayerId ? s_lastLayerId : s_highestDataLayerId) + 1;
    s_lastLayerId = id;
    return id;
}

void Layer_RaiseDataLayerId(int32_t id)
{
    // The mark only rises, so ids may be reported in any order. It has to be raised before
    // Layer_NextLayerId is called for the new id to stay clear of the data's.
    if (id > s_highestDataLayerId) s_highestDataLayerId = id;
}

int32_t LayerManager::GetTargetRoomIndex() { return s_targetRoom; }
void LayerManager::SetTargetRoomIndex(int32_t index) { s_targetRoom = index; }

// A persistent room that was visited is the room itself; any other index is its record, whose
// changes show the next time the room is entered (entering copies the record).
CRoom* LayerManager::GetTargetRoom()
{
    if (s_targetRoom == -1) return g_RunRoom;
    // A kept room counts only when it is persistent; otherwise the record is used. An index with
    // neither falls back to the running room, so a wrong index set earlier shows up here as
    // changes to the current room.
    CRoom* kept = Run_GetKeptRoom(s_targetRoom);
    if (kept && kept->persistent) return kept;
    CRoom* record = Room_GetByIndex(s_targetRoom);
    return record ? record : g_RunRoom;
}

// ---- lookups ------------------------------------------------------------------------------------------

CLayer* LayerManager::GetLayerFromID(CRoom* room, int32_t id)
{
    if (!room) return nullptr;
    CLayer** found = room->layers.layerMap.Find(id);
    return found ? *found : nullptr;
}

// Names are compared without regard to case and the first match in list order wins, so a
// view-space or GUI layer is found before a room layer of the same name. Layers without a name are
// passed over.
CLayer* LayerManager::GetLayerFromName(CRoom* room, const char* name)
{
    if (!room || !name) return nullptr;
    for (CLayer* l = room->layers.first; l; l = l->next)
        if (l->name && strcasecmp(l->name, name) == 0) return l;
    return nullptr;
}

CLayer* LayerManager::GetLayerAtDepth(CRoom* room, int32_t depth, bool dynamicOnly)
{
    if (!room) return nullptr;
    // View-space and GUI layers lead the list in a section of their own: a deeper one there does
    // not end the walk through the room layers.
    for (CLayer* l = room->layers.first; l; l = l->next) {
        // Any kind of layer can match here, and of several at one depth the first in the list is
        // returned. With dynamicOnly, the layers at that depth that are not dynamic are stepped
        // over.
        if (l->depth == depth && (!dynamicOnly || l->dynamic)) return l;
        // Room layers ascend in depth, so the walk can stop early: with room layers at 0, 100 and
        // 300, a search for 200 ends at 300.
        if (l->depth > depth && l->kind == kLayerKindRoom) break;
    }
    return nullptr;
}

// The last element found is kept in a one-entry cache, so repeated calls on one element skip the
// map. When nothing is found, outLayer is left as it was, so a caller that reads it afterwards
// must set it first.
CLayerElementBase* LayerManager::GetElementFromID(CRoom* room, int32_t id, CLayer** outLayer)
{
    if (!room) return nullptr;
    RoomLayers& rl = room->layers;
    CLayerElementBase* e = rl.elementCache;
    if (!e || e->id != id) {
        CLayerElementBase** found = rl.elementMap.Find(id);
        if (!found) return nullptr;
        e = *found;
        rl.elementCache = e;
    }
    if (outLayer) *outLayer = e->layer;
    return e;
}

int32_t LayerManager::GetInstanceLayerID(CRoom* room, int32_t instanceId)
{
    if (!room) return -1;
    CLayerInstanceElement** found = room->layers.instanceMap.Find(instanceId);
    // The answer is -1 both for an instance without an element and for an element that is on no
    // layer.
    return found && (*found)->layer ? (*found)->layer->id : -1;
}

// ---- creation -----------------------------------------------------------------------------------------

// View-space and GUI layers come before the room layers, each section in ascending depth; a new
// layer goes after every layer of equal depth in its section.
void LayerManager::InsertLayer(CRoom* room, CLayer* layer)
{
    if (!room || !layer) return;
    RoomLayers& rl = room->layers;
    bool ui = layer->kind != kLayerKindRoom;
    CLayer* at = rl.first;
    for (; at; at = at->next) {
        bool atRoom = at->kind == kLayerKindRoom;
        // Take GUI layers at 50 and 100 followed by room layers at 0 and 100. A new GUI layer at
        // 200 passes both GUI layers and stops at the first room layer; a new room layer at 100
        // skips the GUI section and ends up last.
        if (ui ? (layer->depth < at->depth || atRoom) : (atRoom && layer->depth < at->depth)) break;
    }
    layer->next = at;
    layer->prev = at ? at->prev : rl.last;
    if (layer->prev) layer->prev->next = layer;
    else rl.first = layer;
    if (at) at->prev = layer;
    else rl.last = layer;
    ++rl.count;
    rl.layerMap.Insert(layer->id, layer);
    ForgetDynamicDepth(rl, layer);
}

// With a null room the layer gets its id and name but is linked nowhere, and the caller holds it
// until it passes it to InsertLayer.
CLayer* LayerManager::AddLayer(CRoom* room, int32_t depth, const char* name, int32_t kind)
{
    CLayer* layer = TakeLayer();
    layer->id = Layer_NextLayerId();
    layer->depth = depth;
    layer->dynamic = false;
    layer->kind = kind;
    // The text is copied, so the caller may free or change its own afterwards. ownsName records
    // that this copy belongs to the layer and stays false for a null name.
    layer->name = CopyText(name);
    layer->ownsName = layer->name != nullptr;
    if (room) InsertLayer(room, layer);
    return layer;
}

CLayer* LayerManager::AddDynamicLayer(CRoom* room, int32_t depth)
{
    CLayer* layer = TakeLayer();
    layer->id = Layer_NextLayerId();
    layer->depth = depth;
    layer->kind = kLayerKindRoom;
    // The dynamic mark is what lets the layer be shared by depth, merged by SetLayerDepth and
    // destroyed once its last instance is removed.
    layer->dynamic = true;
    if (room) InsertLayer(room, layer);
    return layer;
}

// The element's id, and inst_id for an instance element, must be set before the call because they
// are the map keys. With a null room the element is put in the layer's list alone and cannot be
// found by id.
void LayerManager::LinkElement(CRoom* room, CLayer* layer, CLayerElementBase* e, bool append)
{
    LinkIntoList(layer, e, append);
    if (!room) return;
    room->layers.elementMap.Insert(e->id, e);
    if (e->type == kLayerElementInstance) {
        auto* ie = static_cast<CLayerInstanceElement*>(e);
        room->layers.instanceMap.Insert(ie->inst_id, ie);
    }
}

// Undoes the list link and the counts but leaves the maps alone, so the element can be put back
// elsewhere in the same room. It also clears e->layer: a caller that needs the layer afterwards
// must save it first. An element on no layer is left as it is.
void LayerManager::UnlinkElement(CLayerElementBase* e)
{
    CLayer* layer = e ? e->layer : nullptr;
    if (!layer) return;
    if (e->prev) e->prev->next = e->next;
    else if (layer->elements.first == e) layer->elements.first = e->next;
    if (e->next) e->next->prev = e->prev;
    else if (layer->elements.last == e) layer->elements.last = e->prev;
    e->next = e->prev = nullptr;
    e->layer = nullptr;
    --layer->elements.count;
    if (e->type == kLayerElementBackground) --layer->elements.backgroundCount;
    if (e->type == kLayerElementInstance) --layer->elements.instanceCount;
}

int32_t LayerManager::AddNewElement(CRoom* room, CLayer* layer, CLayerElementBase* e, bool realise)
{
    if (!room || !layer || !e) return -1;
    e->id = Layer_NextElementId();
    LinkElement(room, layer, e, false);
    if (realise) Realise(room, layer, e);
    return e->id;
}

int32_t LayerManager::AddNewElementAtDepth(CRoom* room, int32_t depth, CLayerElementBase* e, bool realise,
                                           bool dynamicOnly)
{
    if (!room || !e) return -1;
    CLayer* layer = GetLayerAtDepth(room, depth, dynamicOnly);
    if (!layer) {
        // A layer is made only for callers that asked for a dynamic one. Otherwise -1 comes back
        // with the element unlinked, and it remains the caller's.
        if (!dynamicOnly) return -1;
        layer = AddDynamicLayer(room, depth);
    }
    return AddNewElement(room, layer, e, realise);
}

// ---- instances ----------------------------------------------------------------------------------------

// On the layer the instance's layer id names, else on the first dynamic room layer of its depth
// (truncated), made when there is none. View-space and GUI layers never take instances by depth.
void LayerManager::AddInstance(CRoom* room, CInstance* inst)
{
    if (!room || !inst || (inst->instFlags & kInstOnLayer)) return;
    CLayer* layer = inst->layer != -1 ? GetLayerFromID(room, inst->layer) : nullptr;
    if (!layer) {
        RoomLayers& rl = room->layers;
        // Truncated as the hardware does it: a depth that is not a number or lies outside the int
        // range (set by a script or read from a save) gives the most negative int, not undefined
        // behaviour.
        int32_t d = Real_TruncToInt32(inst->depth);
        if (CLayer** cached = rl.dynamicByDepth.Find(d)) {
            // The entry can be used unchecked because each change to a dynamic layer's place or
            // depth removes it through ForgetDynamicDepth.
            layer = *cached;
        } else {
            for (CLayer* at = rl.first; at; at = at->next) {
                if (at->kind != kLayerKindRoom) continue;
                if (at->depth == d && at->dynamic) {
                    layer = at;
                    break;
                }
                if (at->depth > d) break;
            }
            if (!layer) layer = AddDynamicLayer(room, d);
            // Entered after AddDynamicLayer, not before: InsertLayer drops the entry for the depth
            // of any dynamic layer it links.
            rl.dynamicByDepth.Insert(d, layer);
        }
    }
    AddInstanceToLayer(room, layer, inst, 0);
}

// Finds or makes the instance's element, binds it and puts it in its place. An element may already
// be waiting unbound under the instance's id; it is then reused with its own id, order and layer,
// and the layer and order passed in are ignored.
void LayerManager::AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* inst, int32_t order)
{
    if (!room || !layer || !inst || (inst->instFlags & kInstOnLayer)) return;
    RoomLayers& rl = room->layers;
    CLayerInstanceElement** found = rl.instanceMap.Find(inst->id);
    CLayerInstanceElement* e = found ? *found : nullptr;
    if (e && e->instance) {
        KZ_DEBUG_PRINTF("Attempting to add instance %d multiple times to a layer\n", inst->id);
        // The element already holds an instance, so a second one for the same id would leave two
        // elements competing for one map entry.
        return;
    }
    bool fresh = e == nullptr;
    if (fresh) {
        e = static_cast<CLayerInstanceElement*>(TakeElement(kLayerElementInstance));
        e->id = Layer_NextElementId();
        e->inst_id = inst->id;
        e->order = order;
    }
    // A reused element stays in the layer it is in.
    CLayer* home = fresh || !e->layer ? layer : e->layer;
    BindInstance(e, home, inst);
    // The instance takes the exact depth of its layer: one placed by depth with 100.7 goes on the
    // layer at 100 and its own depth becomes 100.
    inst->depth = (float)home->depth;
    if (fresh) {
        LinkElement(room, home, e, (inst->instFlags & kInstInDeactivatedList) != 0);
    } else if ((inst->instFlags & kInstDeactivated) && home->kind == kLayerKindRoom && home->elements.last != e) {
        // Deactivated instances belong at the end of a room layer, behind the active run that
        // LeadsRoomLayer looks for. Only the place in the list changes, so the map entries stay
        // right.
        UnlinkElement(e);
        InsertElementBefore(home, e, nullptr);
    }
}

void LayerManager::RemoveInstance(CRoom* room, CInstance* inst) { RemoveInstanceCore(room, inst); }

void LayerManager::ReplaceDeactivated(CRoom* room, CInstance* inst)
{
    if (!room || !inst || !(inst->instFlags & kInstOnLayer)) return;
    CLayer* layer = GetLayerFromID(room, inst->layer);
    if (!layer) return;
    CLayerInstanceElement** found = room->layers.instanceMap.Find(inst->id);
    CLayerInstanceElement* e = found ? *found : nullptr;
    if (!e || !e->layer || e->layer->kind != kLayerKindRoom) return;
    // The layer is saved first because UnlinkElement clears e->layer.
    CLayer* home = e->layer;
    UnlinkElement(e);
    // elements.first is read after the unlinking, so it cannot be e itself. On a layer where e was
    // alone it is null, and e becomes the only element again.
    InsertElementBefore(home, e, (inst->instFlags & kInstDeactivated) ? nullptr : home->elements.first);
}

// A small move of an instance alone on its dynamic layer moves the layer; any other change takes
// the instance off and places it again at its new depth.
void LayerManager::InstanceDepthChanged(CRoom* room, CInstance* inst)
{
    if (!room || !inst || !(inst->instFlags & kInstOnLayer)) return;
    CLayer* layer = GetLayerFromID(room, inst->layer);
    if (!layer) return;
    float depth = inst->depth;
    // An infinite or not-a-number depth leaves the instance on its present layer.
    if (!std::isfinite(depth)) return;
    int32_t d = Real_TruncToInt32(depth);
    // Compared after truncation: an instance on the layer at 100 whose depth becomes 100.9 stays
    // there and keeps its fraction.
    if (d == layer->depth) return;
    CLayerInstanceElement** found = room->layers.instanceMap.Find(inst->id);
    bool alone = found && layer->elements.count == 1 && layer->elements.first == *found;
    // From a layer at 100, a depth of 119.5 is 19.5 away and moves the layer to 119, while 120 is
    // exactly 20 away and makes the instance change layers.
    if (std::fabs(depth - (float)layer->depth) < 20.0f && layer->dynamic && alone) {
        // The layer may be merged into another dynamic layer at the new depth and given back, so
        // neither it nor the values read from it are used after this.
        SetLayerDepth(room, layer, d, true);
        return;
    }
    RemoveInstanceCore(room, inst);
    // Without a layer id AddInstance places the instance by its depth rather than on the layer it
    // came from.
    inst->layer = -1;
    AddInstance(room, inst);
}

// ---- realising ----------------------------------------------------------------------------------------

void LayerManager::Realise(CRoom* room, CLayer* layer, CLayerElementBase* e)
{
    // An element already realised is passed over, so the pass may run again over a list that holds
    // both old and new elements.
    if (!room || !layer || !e || e->realised) return;
    if (e->type < kLayerElementBackground || e->type > kLayerElementText) return;
    switch (e->type) {
    case kLayerElementInstance: {
        auto* ie = static_cast<CLayerInstanceElement*>(e);
        CInstance* inst = Instance_FindById(ie->inst_id);
        // The element is still marked as realised below, but with no instance bound.
        // RoomStartLayers recognises it by that and removes it.
        if (!inst) break;
        if (inst->instFlags & kInstOnLayer) {
            // The instance moves here from the element that holds it elsewhere.
            if (CLayer* old = GetLayerFromID(room, inst->layer)) {
                for (CLayerElementBase* o = old->elements.first; o; o = o->next) {
                    // The element being realised may sit on that same layer, so it is passed over;
                    // otherwise it would be given back itself.
                    if (o == e || o->type != kLayerElementInstance) continue;
                    if (static_cast<CLayerInstanceElement*>(o)->inst_id != inst->id) continue;
                    UnlinkElement(o);
                    ForgetElement(room->layers, o);
                    GiveElement(o);
                    break;
                }
            }
        }
        BindInstance(ie, layer, inst);
        // The entry for this instance id must name the element that now holds it, since the one
        // found above has just been given back.
        room->layers.instanceMap.Insert(ie->inst_id, ie);
        break;
    }
    case kLayerElementOldTilemap: {
        auto* t = static_cast<CLayerOldTilemapElement*>(e);
        int32_t count = t->tileData ? t->tileData->count : 0;
        t->tileCount = count;
        // The block count is rounded up, so one tile more than a full block takes a second block.
        // A count of zero takes none.
        for (int32_t b = 0; b < (count + kLegacyTilesPerBlock - 1) / kLegacyTilesPerBlock; ++b) {
            LegacyTileBlock* block = TakeBlock();
            block->next = nullptr;
            block->prev = t->blocks.last;
            if (t->blocks.last) t->blocks.last->next = block;
            else t->blocks.first = block;
            t->blocks.last = block;
            ++t->blocks.count;
        }
        LegacyTileBlock* block = t->blocks.first;
        for (int32_t i = 0; i < count && block; ++i) {
            // The data record is only read. Each tile is copied into a block, so changes to a tile
            // at run time do not reach the room's data.
            const LegacyTileRecord& r = *t->tileData->records[i];
            LegacyTile& tile = block->tiles[i % kLegacyTilesPerBlock];
            tile.x = r.x;
            tile.y = r.y;
            tile.background = r.background;
            tile.sourceX = r.sourceX;
            tile.sourceY = r.sourceY;
            tile.width = r.width;
            tile.height = r.height;
            tile.depth = (float)r.depth;
            tile.id = r.id;
            tile.xscale = r.xscale;
            tile.yscale = r.yscale;
            // The low 24 bits are the blend colour and the top 8 the alpha: 0x40FFFFFF gives a
            // blend of 0xFFFFFF and an alpha of 64/255, about 0.25.
            tile.blend = (int32_t)(r.colour & 0xFFFFFFu);
            tile.alpha = (float)(r.colour >> 24) / 255.0f;
            tile.visible = true;
            ++block->used;
            // The last slot of a block is filled, so the next tile starts at slot 0 of the
            // following block.
            if (i % kLegacyTilesPerBlock == kLegacyTilesPerBlock - 1) block = block->next;
        }
        break;
    }
    case kLayerElementParticle: {
        auto* p = static_cast<CLayerParticleElement*>(e);
        // A system is made only when the element names an asset and has none yet, so realising
        // again does not make a second one.
        if (p->psAsset != -1 && p->ps == -1 && g_LayerServices.particleInstantiate)
            p->ps = g_LayerServices.particleInstantiate(p->psAsset, layer, p);
        break;
    }
    case kLayerElementSequence: {
        auto* s = static_cast<CLayerSequenceElement*>(e);
        int32_t index = g_LayerServices.sequenceCreate ? g_LayerServices.sequenceCreate(s) : -1;
        if (index < 0) {
            KZ_DEBUG_PRINTF("Couldn't create new sequence instance for layer element\n");
            // Returns without the realised mark, so a later Realise tries again.
            return;
        }
        CRoom::AddSequenceElement(room, s->id);
        s->instanceIndex = index;
        break;
    }
    default: break;
    }
    e->realised = true;
}

// Takes away the run-time side and leaves the element linked, with its ids and data, ready to be
// realised again. Types without a case here only lose the mark; a particle element keeps its ps.
void LayerManager::Unrealise(CRoom* room, CLayerElementBase* e)
{
    if (!e || !e->realised) return;
    switch (e->type) {
    case kLayerElementInstance: {
        auto* ie = static_cast<CLayerInstanceElement*>(e);
        // The flags are cleared through BoundInstance rather than the stored pointer, because the
        // instance may already be gone while the element still points at it.
        if (CInstance* inst = BoundInstance(ie)) ClearLayerFlags(inst);
        ie->instance = nullptr;
        break;
    }
    case kLayerElementOldTilemap: {
        auto* t = static_cast<CLayerOldTilemapElement*>(e);
        while (LegacyTileBlock* block = t->blocks.first) {
            // The list moves on before the block is given back, since giving it back reuses its
            // next field.
            t->blocks.first = block->next;
            GiveBlock(block);
        }
        t->blocks = LegacyTileBlockList();
        break;
    }
    case kLayerElementSequence: {
        auto* s = static_cast<CLayerSequenceElement*>(e);
        if (room) CRoom::RemoveSequenceElement(room, s->id);
        if (s->instanceIndex >= 0 && g_LayerServices.sequenceFree) g_LayerServices.sequenceFree(s->instanceIndex);
        s->instanceIndex = -1;
        break;
    }
    default: break;
    }
    e->realised = false;
}

void LayerManager::RemoveElement(CRoom* room, int32_t id, bool destroyEmptyDynamic, bool destroyInstance)
{
    CLayer* layer = nullptr;
    CLayerElementBase* e = GetElementFromID(room, id, &layer);
    if (!e) return;
    FreeElement(room, layer, e, destroyInstance);
    // The layer may have gone with a Destroy event; it is looked up again.
    if (destroyEmptyDynamic && layer) {
        int32_t layerId = layer->id;
        CLayer* still = GetLayerFromID(room, layerId);
        if (still == layer && layer->dynamic && layer->elements.count == 0) DestroyLayer(room, layerId);
    }
}

// ---- depth and size changes ---------------------------------------------------------------------------

void LayerManager::SetLayerDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge)
{
    if (!room || !layer || layer->depth == depth) return;
    RoomLayers& rl = room->layers;
    // Called on both sides of the change, because the entry is looked up by layer->depth: the
    // first call drops the old depth, the second the new one.
    ForgetDynamicDepth(rl, layer);
    int32_t old = layer->depth;
    layer->depth = depth;
    ForgetDynamicDepth(rl, layer);
    bool merging = merge && layer->dynamic;
    if (depth < old) {
        CLayer* q = layer->prev;
        for (; q; q = q->prev) {
            if (merging && q->dynamic && q->depth == depth) {
                MergeInto(room, layer, q);
                return;
            }
            // Moving down, the layer stops in front of those of equal depth; moving up, it stops
            // behind them. In 0, 10, 10, 30 the 30 set to 10 lands right after the 0, while the 0
            // set to 10 lands right before the 30.
            if (q->depth < depth) break;
        }
        // q->next can be the layer itself when no neighbour has to be passed; MoveLayerBefore then
        // does nothing.
        MoveLayerBefore(rl, layer, q ? q->next : rl.first);
    } else {
        CLayer* q = layer->next;
        for (; q; q = q->next) {
            if (merging && q->dynamic && q->depth == depth) {
                MergeInto(room, layer, q);
                return;
            }
            if (q->depth > depth) break;
        }
        MoveLayerBefore(rl, layer, q);
    }
}

bool LayerManager::ResizeTilemap(CLayerTilemapElement* t, int32_t width, int32_t height)
{
    if (!t) return false;
    if (width == t->width && height == t->height) return true;
    // Zero and negative sizes become 1, so a resized tilemap has at least one cell.
    if (width < 2) width = 1;
    if (height < 2) height = 1;
    // The product is formed in 64 bits: a size whose cells cannot be addressed is refused.
    int64_t cells = (int64_t)width * (int64_t)height;
    // The limit is 536870911 cells, which keeps the byte size at four bytes a cell within a 32-bit
    // int. A size of 40000 by 20000 makes 800 million cells and is refused, with the tilemap
    // unchanged.
    if (cells > (int64_t)INT32_MAX / 4) return false;
    // The new cells are allocated before the old ones are touched, so a failure leaves the tilemap
    // as it was. calloc gives zero cells wherever the map grows.
    auto* fresh = static_cast<uint32_t*>(calloc((size_t)cells, sizeof(uint32_t)));
    if (!fresh) return false;
    // The row copy below needs plain cells, which those still shared with the data image are not.
    // If unpacking fails, tiles is null and the new cells stay zero.
    UnpackTilemapCells(t);
    if (t->tiles) {
        int32_t w = t->width < width ? t->width : width;
        int32_t h = t->height < height ? t->height : height;
        // Rows are copied one by one because the row length changes. From 4 by 3 to 6 by 2, two
        // rows of four cells go from offsets 0 and 4 to offsets 0 and 6.
        for (int32_t row = 0; row < h; ++row)
            memcpy(fresh + (int64_t)row * width, t->tiles + (int64_t)row * t->width, sizeof(uint32_t) * (size_t)w);
        if (t->ownsTiles) free(t->tiles);
    }
    t->tiles = fresh;
    t->ownsTiles = true;
    t->width = width;
    t->height = height;
    return true;
}

// ownsTiles tells the two forms apart: false means packed cells shared with the data image, true
// means plain cells on the heap. Code that writes cells or walks them by row has to call this
// first; a second call does nothing.
void LayerManager::UnpackTilemapCells(CLayerTilemapElement* t)
{
    if (!t || !t->tiles || t->ownsTiles) return;
    int64_t cells = (int64_t)(t->width > 0 ? t->width : 0) * (int64_t)(t->height > 0 ? t->height : 0);
    uint32_t* own = cells > 0 && cells <= (int64_t)INT32_MAX / 4
                        ? static_cast<uint32_t*>(calloc((size_t)cells, sizeof(uint32_t)))
                        : nullptr;
    if (own) Tilemap_UnpackCells(t->tiles, own, (int32_t)cells);
    // The old pointer is dropped without a free, as it points into the data image. When no plain
    // copy could be made, the size is set to 0 by 0 to match the missing cells.
    t->tiles = own;
    t->ownsTiles = own != nullptr;
    if (!own) t->width = t->height = 0;
}

// ---- room passes --------------------------------------------------------------------------------------

void LayerManager::RoomStartLayers(CRoom* room)
{
    if (!room) return;
    RoomLayers& rl = room->layers;
    // This pass must come first: it binds the instances that elements name, so the next pass gives
    // a layer by depth only to those still without one.
    for (CLayer* l = rl.first; l; l = l->next)
        for (CLayerElementBase* e = l->elements.first; e; e = e->next) Realise(room, l, e);
    // Active instances are placed before deactivated ones. Those in the deactivated list are
    // appended by AddInstanceToLayer and so end up behind the others on their layer.
    for (int pass = 0; pass < 2; ++pass)
        for (CInstance* i = pass == 0 ? room->active.head : room->deactivated.head; i; i = i->next)
            if (!(i->instFlags & kInstOnLayer)) AddInstance(room, i);
    // Instance elements whose instance does not exist go; so does a dynamic layer they leave empty
    // (no event runs here, so only that layer can go).
    for (CLayer* l = rl.first; l;) {
        CLayer* nextLayer = l->next;
        int32_t id = l->id;
        for (CLayerElementBase* e = l->elements.first; e;) {
            CLayerElementBase* next = e->next;
            if (e->type == kLayerElementInstance && !static_cast<CLayerInstanceElement*>(e)->instance) {
                RemoveElement(room, e->id, true, false);
                // The removal may have destroyed the layer together with its list, so the walk
                // goes on with the layer saved before.
                if (GetLayerFromID(room, id) != l) break;
            }
            e = next;
        }
        l = nextLayer;
    }
    // Moves elements of deactivated instances behind the rest. The walk runs from the end and
    // saves prev before relinking, so a moved element is not met twice: D1, A, D2 becomes A, D2,
    // D1.
    for (CLayer* l = rl.first; l; l = l->next) {
        if (l->kind != kLayerKindRoom) continue;
        for (CLayerElementBase* e = l->elements.last; e;) {
            CLayerElementBase* prev = e->prev;
            if (e->type == kLayerElementInstance) {
                CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
                if (i && (i->instFlags & kInstDeactivated) && l->elements.last != e) {
                    UnlinkElement(e);
                    InsertElementBefore(l, e, nullptr);
                }
            }
            e = prev;
        }
    }
}

void LayerManager::RoomEndLayers(CRoom* room)
{
    if (!room) return;
    for (CLayer* l = room->layers.first; l; l = l->next) {
        // View-space and GUI layers keep their run-time objects, because DestroyAllLayers parks
        // them whole for the next room.
        if (l->kind != kLayerKindRoom) continue;
        for (CLayerElementBase* e = l->elements.first; e; e = e->next) Unrealise(room, e);
    }
    ReleaseScriptInstance();
}

void LayerManager::DestroyAllLayers(CRoom* room)
{
    if (!room) return;
    RoomLayers& rl = room->layers;
    while (CLayer* l = rl.first) {
        // The layer leaves the room's list first, so its next and prev are free for the parked
        // list.
        UnlinkLayer(rl, l);
        if (l->kind == kLayerKindRoom) {
            while (CLayerElementBase* e = l->elements.first) {
                // The type is read before FreeElement, after which the record may no longer be
                // used.
                int32_t type = e->type;
                if (type == kLayerElementInstance) {
                    // FreeElement without the removals from the element and instance maps, which
                    // are emptied whole below: a room of ten thousand instances would otherwise
                    // take each id out of both maps one at a time. No event runs here (no instance
                    // is destroyed), so nothing looks an element up in them before then.
                    if (rl.elementCache == e) rl.elementCache = nullptr;
                    Unrealise(room, e);
                    UnlinkElement(e);
                    GiveElement(e);
                    continue;
                }
                FreeElement(room, l, e, false);
                // Elements of a type outside the known range are taken off the list here; if one
                // stayed first in the list, the loop would not end.
                if (type < kLayerElementBackground || type > kLayerElementText) UnlinkElement(e);
            }
            CLayer::Destroy(l, false);
            GiveLayer(l);
        } else {
            // The elements stay linked to their parked layer, but their ids must leave this room.
            // AttachParkedLayers enters them again in the next one.
            for (CLayerElementBase* e = l->elements.first; e; e = e->next) ForgetElement(rl, e);
            l->next = nullptr;
            l->prev = s_parkedLast;
            if (s_parkedLast) s_parkedLast->next = l;
            else s_parkedFirst = l;
            s_parkedLast = l;
            ++s_parkedCount;
        }
    }
    // The maps are set up afresh and empty, so layers can be added to the room again.
    rl.count = 0;
    rl.layerMap.Init(8);
    rl.elementMap.Init(8);
    rl.instanceMap.Init(8);
    rl.dynamicByDepth.Init(8);
    rl.elementCache = nullptr;
}

void LayerManager::AttachParkedLayers(CRoom* room)
{
    if (!room) return;
    while (CLayer* l = s_parkedLast) {
        s_parkedLast = l->prev;
        if (s_parkedLast) s_parkedLast->next = nullptr;
        else s_parkedFirst = nullptr;
        --s_parkedCount;
        l->next = l->prev = nullptr;
        // InsertLayer sorts the layer in among those the new room already has, so this can run
        // before or after the room's own layers are added.
        InsertLayer(room, l);
        for (CLayerElementBase* e = l->elements.first; e; e = e->next) {
            // InsertLayer enters just the layer's own id. The elements are not linked or realised
            // again, so their ids, and the room's record of sequence elements, are filled in by
            // hand.
            room->layers.elementMap.Insert(e->id, e);
            if (e->type == kLayerElementInstance) {
                auto* ie = static_cast<CLayerInstanceElement*>(e);
                room->layers.instanceMap.Insert(ie->inst_id, ie);
            } else if (e->type == kLayerElementSequence) {
                CRoom::AddSequenceElement(room, e->id);
            }
        }
    }
}

int32_t LayerManager::ParkedLayerCount() { return s_parkedCount; }

// ---- the layer-script instance --------------------------------------------------------------------------

CInstance* LayerManager::GetScriptInstance()
{
    // An instance from an earlier collector lifetime is forgotten without being touched, since
    // that lifetime's objects can no longer be relied on.
    if (s_scriptInstance && s_scriptInstanceLifetime != GC_GetLifetimeId()) s_scriptInstance = nullptr;
    return s_scriptInstance;
}

void LayerManager::EnsureScriptInstance()
{
    if (GetScriptInstance()) return;
    s_scriptInstance = new CInstance(0, 0, 0, Object_GetInternalIndex(), false);
    s_scriptInstanceLifetime = GC_GetLifetimeId();
    // The static pointer alone does not keep the instance alive; the root stops the collector from
    // freeing it between layer scripts.
    GC_AddPermanentRoot(s_scriptInstance);
}

// Deleted at once while the collector is idle, otherwise left to it.
void LayerManager::ReleaseScriptInstance()
{
    CInstance* inst = GetScriptInstance();
    // The pointer is cleared before the instance is let go, so nothing can fetch it from here
    // during or after its deletion.
    s_scriptInstance = nullptr;
    if (!inst) return;
    // The root goes first in either case: while it stands, the collector would keep the instance
    // for good.
    GC_RemovePermanentRoot(inst);
    if (g_GC.phase == 0) GC_FreeObject(inst, false);
}

// ---- room records and live rooms --------------------------------------------------------------------

void Room_FreeLayers(CRoom* room)
{
    if (!room) return;
    RoomLayers& rl = room->layers;
    // Unlike DestroyAllLayers this parks nothing: view-space and GUI layers are freed along with
    // the room layers.
    while (CLayer* l = rl.first) {
        UnlinkLayer(rl, l);
        while (CLayerElementBase* e = l->elements.first) {
            int32_t type = e->type;
            LayerManager::FreeElement(room, l, e, false);
            if (type < kLayerElementBackground || type > kLayerElementText) LayerManager::UnlinkElement(e);
        }
        CLayer::Destroy(l, false);
        LayerManager::GiveLayer(l);
    }
    rl.count = 0;
    // Cleared after the loop, because UnlinkLayer and the freeing of elements still work with the
    // room's maps.
    rl.layerMap.Clear();
    rl.elementMap.Clear();
    rl.instanceMap.Clear();
    rl.dynamicByDepth.Clear();
    rl.elementCache = nullptr;
}

void Room_ReserveLayerElements(CRoom* room, int32_t instances)
{
    if (!room || instances <= 0) return;
    RoomLayers& rl = room->layers;
    // Room is made on top of the entries already there. Each instance placed on a layer takes one
    // entry in both maps, so reserving once saves the maps from growing step by step while a large
    // room fills.
    rl.elementMap.Reserve(rl.elementMap.count + instances);
    rl.instanceMap.Reserve(rl.instanceMap.count + instances);
}
