// The instance operations of a room: creating instances in it, filing and removing them, deleting
// whole lists, and the end-of-pass removal of destroyed instances.
#include <cstdint>

#include "runner/value/Error.h"
#include "runner/gc/GC.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/room/RoomTable.h"
#include "runner/run/EventDispatch.h"

int32_t g_RoomDestroyedCount = 0;
int32_t g_RoomPendingDestroyCount = 0;

namespace {
// Above this many destroyed instances in one flush, dropping and rebuilding the collision trees is
// cheaper than removing each leaf.
constexpr int32_t kTreeRebuildThreshold = 250;

void LayerRemove(CRoom* room, CInstance* i) { LayerManager::RemoveInstance(room, i); }

// Steps shared by every creation and by AddInstance: root, list, id map, layer, collision flags.
void FileInRoom(CRoom* room, CInstance* inst, bool onLayer, CLayer* layer)
{
    GC_AddPermanentRoot(inst);
    room->active.Append(inst);
    inst->AddToIdMap();
    if (onLayer) LayerManager::AddInstanceToLayer(room, layer, inst, 0);
    else LayerManager::AddInstance(room, inst);
    CObject* obj = inst->object;
    if (obj && !(obj->flags & (kObjectCollides | kObjectCollisionTracked))) {
        int32_t guard = Object_GetCount() + 1;
        for (CObject* a = obj->parent; a && guard-- > 0; a = a->parent)
            if (a->flags & (kObjectCollides | kObjectCollisionTracked)) {
                obj->flags |= kObjectCollisionTracked;
                break;
            }
    }
    inst->CollisionRefresh();
}

CInstance* NewInstance(float x, float y, int32_t objectIndex)
{
    int32_t id = (int32_t)Room_GetNextInstanceId() + 1;
    Room_SetNextInstanceId((uint32_t)id);
    return new CInstance(x, y, id, objectIndex, true);
}

// A managed instance may not be made while rollback forbids changes to managed objects.
void CheckManaged(CInstance* inst)
{
    const char* text = "";
    if ((inst->instFlags & kInstManaged) && g_RoomServices.managedChangesForbidden &&
        g_RoomServices.managedChangesForbidden(&text))
        VM_Error("Unable to create managed object during draw or destroy event and before the rollback start event. %s",
                 text ? text : "");
}

// Takes one instance out of the room's bookkeeping (not out of its list). It leaves the room for
// good (cleared, destroyed, or replaced by a load), so its collider goes now rather than when the
// collector frees it.
void Detach(CRoom* room, CInstance* i)
{
    LayerRemove(room, i);
    i->RemoveFromIdMap();
    i->RemoveFromLists();
    i->ForgetCollider();
    GC_RemovePermanentRoot(i);
}
}  // namespace

CInstance* CRoom::CreateInstance(CRoom* room, float x, float y, int32_t objectIndex)
{
    CInstance* inst = NewInstance(x, y, objectIndex);
    inst->CreatePhysicsBody(room);
    FileInRoom(room, inst, false, nullptr);
    return inst;
}

CInstance* CRoom::CreateInstanceAtDepth(CRoom* room, float x, float y, float depth, int32_t objectIndex)
{
    CInstance* inst = NewInstance(x, y, objectIndex);
    CheckManaged(inst);
    inst->depth = depth;
    inst->CreatePhysicsBody(room);
    FileInRoom(room, inst, false, nullptr);
    return inst;
}

CInstance* CRoom::CreateInstanceOnLayer(CRoom* room, float x, float y, int32_t layer, int32_t objectIndex)
{
    CLayer* target = LayerManager::GetLayerFromID(room, layer);
    if (!target) return nullptr;
    CInstance* inst = NewInstance(x, y, objectIndex);
    CheckManaged(inst);
    inst->depth = (float)target->depth;
    inst->CreatePhysicsBody(room);
    FileInRoom(room, inst, true, target);
    return inst;
}

void CRoom::AddInstance(CRoom* room, CInstance* instance) { FileInRoom(room, instance, false, nullptr); }

void CRoom::RemoveInstance(CRoom* room, CInstance* i, bool release, bool takeOffLayer, bool searchFirst)
{
    if (release || takeOffLayer) LayerRemove(room, i);
    i->RemoveFromIdMap();
    i->RemoveFromLists();
    if (release) GC_RemovePermanentRoot(i);
    RoomInstanceList& list = (i->instFlags & kInstDeactivated) ? room->deactivated : room->active;
    if (searchFirst && !list.Contains(i)) return;
    list.Unlink(i);
}

void CRoom::RemoveInstanceKeepObject(CRoom* room, CInstance* i, bool takeOffLayer)
{
    CObject* obj = i->object;
    RemoveInstance(room, i, false, takeOffLayer, true);
    i->object = obj;
    // Leaving the lists uncounted it as drawable with its object gone; it keeps its object, so a
    // carried instance still counts (a room of carried instances only would otherwise draw none).
    i->UpdateDrawCount();
}

void CRoom::UnlinkInstance(CRoom* room, CInstance* i)
{
    for (RoomInstanceList* list : {&room->active, &room->deactivated})
        while (list->Contains(i)) {
            list->Unlink(i);
            GC_RemovePermanentRoot(i);
        }
}

void CRoom::DeleteList(RoomInstanceList& list, bool activeList, bool managedOnly)
{
    for (CInstance* i = list.head; i;) {
        CInstance* next = i->next;
        if (!managedOnly || (i->instFlags & kInstManaged)) {
            if (managedOnly) i->instFlags &= ~kInstPersistent;
            Detach(this, i);
            list.Unlink(i);
            if (activeList) {
                ActiveLists_Activation().RemoveAll(i);
                ActiveLists_ObjectChange().RemoveAll(i);
                ActiveLists_LayerChange().RemoveAll(i);
            }
        }
        i = next;
    }
}

void CRoom::DeleteActiveInstances(CRoom* room) { room->DeleteList(room->active, true, false); }
void CRoom::DeleteDeactivatedInstances(CRoom* room) { room->DeleteList(room->deactivated, false, false); }
void CRoom::DeleteManagedInstances(CRoom* room) { room->DeleteList(room->active, true, true); }

void CRoom::RemoveDestroyedFrom(RoomInstanceList& list, bool activeList)
{
    for (CInstance* i = list.head; i && g_RoomDestroyedCount > 0;) {
        CInstance* next = i->next;
        if (i->instFlags & kInstDestroyed) {
            if (activeList) ActiveLists_LayerChange().RemoveAll(i);
            Detach(this, i);
            list.Unlink(i);
            --g_RoomDestroyedCount;
        }
        i = next;
    }
}

// Destroyed instances stay in the room's lists (so walks in the same pass keep their links) until
// this flush after the pass takes them all out in one sweep.
void CRoom::FlushDestroyed(CRoom* room, bool upToNextFrame)
{
    if (!room) return;
    int64_t limit = 0;
    if (upToNextFrame) limit = (g_RoomServices.currentFrame ? g_RoomServices.currentFrame() : 0) + 1;
    else limit = g_RoomServices.confirmedFrame ? g_RoomServices.confirmedFrame() : 0;
    if (g_RoomPendingDestroyCount > 0) {
        for (CInstance* i = room->active.head; i;) {
            CInstance* next = i->next;
            if ((i->instFlags & kInstDestroyPending) && i->destroyFrame < limit) {
                if (i->instFlags & kInstDestroyed) {
                    // Destroyed some other way meanwhile: already counted for the sweep below.
                } else if (i->instFlags & kInstDestroyByCommand) {
                    if (g_RoomServices.destroyInstance) g_RoomServices.destroyInstance(i);
                } else {
                    PerformEvent(i, i, i->object_index, 12, 0, false);
                    i->instFlags |= kInstDestroyed;
                    ++g_RoomDestroyedCount;
                }
                --g_RoomPendingDestroyCount;
            }
            i = next;
        }
    }
    bool many = g_RoomDestroyedCount > kTreeRebuildThreshold;
    if (many) Collision_DeleteTrees();
    if (g_RoomDestroyedCount > 0) {
        room->RemoveDestroyedFrom(room->active, true);
        if (g_RoomDestroyedCount > 0) room->RemoveDestroyedFrom(room->deactivated, false);
    }
    if (many) Collision_RebuildTrees(false);
    g_RoomDestroyedCount = 0;
}

void CRoom::CleanUpPersistent(CRoom* room)
{
    for (CInstance* i = room->active.head; i;) {
        CInstance* next = i->next;
        if ((i->instFlags & kInstPersistent) && !(i->instFlags & kInstDestroyed)) Event_Perform(i, i, 12, 0);
        i = next;
    }
}
