// Saving and loading the room's managed instances, and the check of their references (see
// RollbackState.h).
#include <cstring>
#include <vector>

#include "runner/buffer/IBuffer.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/Instance.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/layer/Layer.h"
#include "runner/motion/Command_Builtins.h"
#include "runner/multiplayer/RollbackState.h"
#include "runner/object/Object.h"
#include "runner/platform/MemoryManager.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"

namespace {

// The room's active instances in the room-wide iteration's order (deactivated ones are not visited)
// that are managed and not deactivated, destroyed or waiting for a deferred destruction when
// `liveOnly`.
std::vector<CInstance*> ManagedInstances(bool liveOnly)
{
    std::vector<CInstance*> out;
    CWithIterator it;
    it.Init(-3, nullptr, nullptr, false);
    const uint32_t excluded = liveOnly ? kInstInactive : kInstDeactivated;
    for (KZObjectBase* o = it.Current(); o; it.Next(), o = it.Current()) {
        CInstance* i = static_cast<CInstance*>(o);
        if ((i->instFlags & kInstManaged) && !(i->instFlags & excluded)) out.push_back(i);
    }
    return out;
}

// The rollback frame the session runs (0 without a session).
int64_t CurrentFrame() { return g_RoomServices.currentFrame ? g_RoomServices.currentFrame() : 0; }

// Destroys an instance that did not exist when the state was saved: its clean-up event runs, its
// destroy event does not, and it leaves at the end of the pass. A deferred destruction it was
// waiting for is taken over.
void DestroyUnsaved(CInstance* i)
{
    if (i->instFlags & kInstDestroyPending) {
        i->instFlags &= ~kInstDestroyPending;
        if (g_RoomPendingDestroyCount > 0) --g_RoomPendingDestroyCount;
    }
    Instance_DestroyMatching(i, i, -1, false, true);
}

// The room's counts of instances to sweep follow the flags a record gave.
void FollowDestroyFlags(uint32_t before, uint32_t after)
{
    auto follow = [&](uint32_t flag, int32_t& count) {
        if ((before & flag) && !(after & flag) && count > 0) --count;
        else if (!(before & flag) && (after & flag)) ++count;
    };
    follow(kInstDestroyed, g_RoomDestroyedCount);
    follow(kInstDestroyPending, g_RoomPendingDestroyCount);
}

// The record read into an instance of the room, and the room brought up to date with it: the
// pending sweeps, the collision structures (new position and box) and the layers (new depth).
bool ReadRoomInstance(RollbackDeserializer& reader, IBuffer* b, CRoom* room, CInstance* inst, bool fresh)
{
    const uint32_t flags = inst->instFlags;
    const float depth = inst->depth;
    if (!reader.ReadInstance(b, inst, fresh)) return false;
    FollowDestroyFlags(flags, inst->instFlags);
    inst->MarkBoxDirty();
    if (inst->depth != depth) ActiveLists_QueueDepthChange(inst);
    if (fresh || inst->layer == -1) return true;
    // An instance whose layer element the room files under another layer is put back on its own.
    CLayer* own = LayerManager::GetLayerFromID(room, inst->layer);
    if (!own) return true;
    const int32_t filed = LayerManager::GetInstanceLayerID(room, inst->id);
    if (filed != inst->layer) {
        inst->layer = filed;
        LayerManager::AddInstanceToLayer(room, own, inst, 0);
    }
    return true;
}

}  // namespace

bool RollbackState_SaveInstances(IBuffer* b, int32_t** idList, int32_t* idListBytes, int32_t* instanceCount)
{
    *idList = nullptr;
    *idListBytes = *instanceCount = 0;
    const std::vector<CInstance*> saved = ManagedInstances(true);
    const int32_t n = int32_t(saved.size());
    RollbackSerializer writer(saved.data(), n);
    b->WriteRaw(eBuffer_U8, &n, 4);
    for (CInstance* i : saved)
        if (!writer.WriteInstance(b, i)) return false;
    // Made once the records are written: a failed write (whose script error may unwind past the
    // caller) leaves nothing to free.
    int32_t* ids = static_cast<int32_t*>(KZ_ALLOC(size_t(4 * n + 4)));
    ids[0] = n;
    for (int32_t k = 0; k < n; ++k) ids[k + 1] = saved[size_t(k)]->id;
    *idList = ids;
    *idListBytes = 4 * n + 4;
    *instanceCount = n;
    return true;
}

bool RollbackState_LoadInstances(IBuffer* b, const int32_t* idList, int32_t idListBytes)
{
    CRoom* room = g_RunRoom;
    if (!room) {
        VM_Error("Rollback state loaded without a current room.");
        return false;
    }
    std::vector<int32_t> ids;
    if (idList) {
        const int32_t n = idListBytes >= 4 ? idList[0] : -1;
        if (n < 0 || n > (idListBytes - 4) / 4) {
            VM_Error("Instance id list of %d bytes is malformed.", idListBytes);
            return false;
        }
        ids.assign(idList + 1, idList + 1 + n);
    }
    // The record count is checked before the room changes: a state cut short changes nothing.
    int32_t count = 0;
    if (!RollbackDeserializer::ReadRecordCount(b, &count)) return false;
    if (idList && count != int32_t(ids.size())) {
        VM_Error("Instance count %d does not match the %d ids of the instance list (malformed input?).", count,
                 int32_t(ids.size()));
        return false;
    }
    CHashMap<int32_t, int32_t, CHashIntTraits<int32_t>> savedIds;
    for (int32_t id : ids) savedIds.Insert(id, 1);
    // Matched first and destroyed after: a clean-up event may make instances, which must not be
    // visited here.
    CHashMap<int32_t, CInstance*, CHashIntTraits<int32_t>> kept;
    std::vector<CInstance*> unsaved;
    const int64_t frame = CurrentFrame();
    for (CInstance* i : ManagedInstances(false)) {
        if (savedIds.Contains(i->id)) kept.Insert(i->id, i);
        else if (!(i->instFlags & kInstDestroyed) && !((i->instFlags & kInstDestroyPending) && i->destroyFrame <= frame))
            unsaved.push_back(i);
    }
    for (CInstance* i : unsaved) DestroyUnsaved(i);

    // One record per saved id (the count equals their number), else one new instance per record.
    RollbackDeserializer reader(ids.data(), int32_t(ids.size()));
    for (int32_t k = 0; k < count; ++k) {
        CInstance** found = idList ? kept.Find(ids[size_t(k)]) : nullptr;
        CInstance* inst = found ? *found : nullptr;
        if (!inst) {
            // Its saved object is checked before the instance is made.
            int32_t objectIndex = -1;
            if (int64_t(b->Size()) - b->Tell() >= 8) std::memcpy(&objectIndex, b->Data() + b->Tell() + 4, 4);
            if (!Object_Find(objectIndex)) {
                VM_Error("Instance record at byte %d names object %d, which does not exist (malformed input?).",
                         b->Tell(), objectIndex);
                return false;
            }
            inst = CRoom::CreateInstance(room, 0, 0, Object_GetInternalIndex());
        }
        if (!ReadRoomInstance(reader, b, room, inst, found == nullptr)) return false;
    }
    return reader.ResolvePendingInstances();
}

bool RollbackState_ReadInstanceList(IBuffer* b, std::vector<CInstance*>* out)
{
    int32_t count = 0;
    if (!RollbackDeserializer::ReadRecordCount(b, &count)) return false;
    RollbackDeserializer reader(nullptr, 0);
    for (int32_t k = 0; k < count; ++k) {
        out->push_back(new CInstance(0, 0, 0, Object_GetInternalIndex(), false));
        if (!reader.ReadInstance(b, out->back(), true)) return false;
    }
    return true;
}

// ---- the reference check ----

RollbackReferenceChecker::RollbackReferenceChecker(CInstance* const* instances, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (instances[i]) m_managed.Insert(instances[i]->id, 1);
}

bool RollbackReferenceChecker::IsVisited(CInstance* instance, const void* container) const
{
    return container == static_cast<const KZObjectBase*>(instance) || m_visited.Contains(container);
}

void RollbackReferenceChecker::CheckInstance(CInstance* instance)
{
    if (instance->varMap) CheckVariables(instance, instance->varMap);
}

void RollbackReferenceChecker::CheckVariables(CInstance* instance, const SlotMap* map)
{
    for (int32_t i = 0; i < map->capacity; ++i) {
        const SlotMap::Entry& e = map->entries[i];
        if (e.hash != 0 && e.value && e.value->Kind() != VALUE_UNSET) CheckValue(instance, e.key, e.value);
    }
}

void RollbackReferenceChecker::CheckValue(CInstance* instance, int32_t variable, const RValue* v)
{
    switch (v->Kind()) {
    case VALUE_ARRAY: {
        const ScriptArray* a = v->arr;
        if (!a || IsVisited(instance, a->holder)) return;
        m_visited.Insert(a->holder, 1);
        for (int32_t k = 0; k < a->length; ++k) CheckValue(instance, variable, &a->items[k]);
        return;
    }
    case VALUE_OBJECT: {
        const KZObjectBase* o = v->obj;
        if (!o || o->objectKind == OBJECT_KIND_INSTANCE || IsVisited(instance, o)) return;
        m_visited.Insert(o, 1);
        if (o->varMap) CheckVariables(instance, o->varMap);
        return;
    }
    case VALUE_REF:
        if (m_managed.Contains(int32_t(uint32_t(uint64_t(v->v64))))) return;
        KZ_DEBUG_PRINTF("Warning! Object referenced in variable '%s' does not exist in the current room. Likely caused "
                        "by creating the object in a different room. This reference will be replaced with 'undefined' "
                        "in Rollback state.\n",
                        Variable_GetName(variable));
        return;
    default: return;
    }
}
