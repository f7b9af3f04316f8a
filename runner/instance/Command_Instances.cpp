// instance_destroy, instance_change and instance_number.
#include "runner/instance/Command_Instances.h"

#include "runner/instance/Instance.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/run/EventDispatch.h"
#include "runner/value/Error.h"

namespace {

bool Live(const CInstance* i) { return !(i->instFlags & kInstInactive); }

}  // namespace

// The cleaned-up flag is set before the events run, so a destroy call made from inside them
// returns at once. The destroyed flag follows only after both events.
void Command_DestroyInstance(CInstance* instance) {
    if (!instance || (instance->instFlags & kInstCleanedUp)) return;
    instance->instFlags |= kInstCleanedUp;
    Event_Perform(instance, instance, 1, 0);
    Event_Perform(instance, instance, 12, 0);
    instance->instFlags |= kInstDestroyed;
    ++g_RoomDestroyedCount;
    if (instance->instFlags & kInstDeactivated) g_InstanceListsChanged = true;
    else g_InstanceListsChangedDraw = g_InstanceListsChanged = true;
}

void Command_ChangeInstance(CInstance* instance, int32_t object, bool performEvents) {
    if (!instance) return;
    if (!Object_Find(object)) {
        VM_Error("Asking to change into non-existing object: %d", object);
        return;
    }
    if (instance->object_index == object) return;
    if (!performEvents) {
        instance->ChangeObject(object);
        return;
    }
    // Skipped when destruction has already begun, so a change made inside the destroy event does
    // not run that event again. The flag is not set here, so a later destroy still runs its
    // events.
    if (!(instance->instFlags & kInstCleanedUp)) {
        Event_Perform(instance, instance, 1, 0);
        Event_Perform(instance, instance, 12, 0);
    }
    instance->ChangeObject(object);
    Event_Perform(instance, instance, 14, 0);
    Event_Perform(instance, instance, 0, 0);
}

int32_t Command_InstanceNumber(int32_t target) {
    if (target == -3) {
        int32_t n = 0;
        if (g_RunRoom)
            for (CInstance* i = g_RunRoom->active.head; i; i = i->next) n += Live(i);
        return n;
    }
    if (target >= 100000) {
        CInstance* i = Instance_FindById(target);
        return i && Live(i) ? 1 : 0;
    }
    CObject* obj = Object_Find(target);
    if (!obj) return 0;
    int32_t n = 0;
    // A changed instance stays in its old object's list until the change is applied, so it is
    // skipped here and counted below under its new object.
    for (auto* node = obj->allInstances.head; node && node->value; node = node->next)
        if (Live(node->value) && !(node->value->instFlags & kInstQueuedObjectChange)) ++n;
    InstanceList& changes = ActiveLists_ObjectChange();
    for (int32_t k = 0; k < changes.count; ++k)
        if (Live(changes.items[k]) && Instance_IsOfObject(changes.items[k], target)) ++n;
    // Reactivated instances wait here until they rejoin their object's list. Deactivate queues
    // instances too, but without kInstInDeactivatedList; testing that flag keeps one that was
    // switched off and on again from being counted twice.
    InstanceList& acts = ActiveLists_Activation();
    for (int32_t k = 0; k < acts.count; ++k)
        if (Live(acts.items[k]) && (acts.items[k]->instFlags & kInstInDeactivatedList) &&
            Instance_IsOfObject(acts.items[k], target))
            ++n;
    return n;
}
