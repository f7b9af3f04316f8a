// Target iteration over the room, object and pending lists.
#include "runner/instance/InstanceIteration.h"

#include "runner/gc/GC.h"
#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"

// The object's own index is compared first, so the ancestor search runs only when that differs. A
// null instance, or one without an object, matches nothing.
bool Instance_IsOfObject(const CInstance* inst, int32_t target) {
    if (!inst || !inst->object) return false;
    return inst->object->index == target || Object_IsDescendantOf(inst->object, target);
}

bool CWithIterator::Matches(const CInstance* inst) const { return Instance_IsOfObject(inst, target); }

void CWithIterator::Init(int32_t t, KZObjectBase* self, KZObjectBase* other, bool withDeactivated) {
    listCursor = nullptr;
    roomCursor = deactivatedCursor = nullptr;
    object = nullptr;
    single = nullptr;
    target = t;
    // Phase -1 is the default, so the single-target cases only set the pointer. Target -3 without
    // a room leaves it null, which makes an empty walk.
    phase = -1;
    index = 0;
    includeDeactivated = withDeactivated;
    switch (t) {
    case -1: single = self; return;
    case -2: single = other; return;
    case -3:
        if (g_RunRoom) {
            phase = -2;
            roomCursor = g_RunRoom->active.head;
        }
        return;
    case -5: single = GC_GetGlobalObject(); return;
    default: break;
    }
    // Numbers from 100000 up are instance ids: 100005 looks up one instance, while 42 goes on to
    // Object_Find.
    if (t >= 100000) {
        single = Instance_FindById(t);
        return;
    }
    phase = 0;
    object = Object_Find(t);
    if (!object) return;  // phase 0 with no cursor: nothing
    listCursor = object->allInstances.head;
    // An empty object list must move to phase 1 here, because Current returns null in phase 0
    // without a cursor and the caller would stop before the pending lists.
    if (!listCursor || !listCursor->value) {
        listCursor = nullptr;
        phase = 1;
    }
}

// In phases 1 to 3 this does the searching: it moves the position up to the next match and leaves
// it there, so a repeated call gives the same instance until Next steps past it. A list without a
// further match falls through to the following phase within the same call.
KZObjectBase* CWithIterator::Current() {
    switch (phase) {
    case -2: return roomCursor;
    case -1: return single;
    case 0: return listCursor ? listCursor->value : nullptr;
    default: break;
    }
    if (!object) return nullptr;
    if (phase == 1) {
        InstanceList& l = ActiveLists_ObjectChange();
        for (; index < l.count; ++index)
            if (Matches(l.items[index])) return l.items[index];
        index = 0;
        phase = 2;
    }
    if (phase == 2) {
        InstanceList& l = ActiveLists_Activation();
        for (; index < l.count; ++index) {
            CInstance* i = l.items[index];
            // A matching entry without the flag is passed over.
            if ((i->instFlags & kInstInDeactivatedList) && Matches(i)) return i;
        }
        index = 0;
        phase = 3;
        if (!includeDeactivated) return nullptr;
        // The head is read on reaching this phase, not in Init, so the walk starts from the
        // deactivated list as it is now.
        deactivatedCursor = g_RunRoom ? g_RunRoom->deactivated.head : nullptr;
    }
    if (phase == 3 && includeDeactivated) {
        for (; deactivatedCursor; deactivatedCursor = deactivatedCursor->next)
            if (Matches(deactivatedCursor)) return deactivatedCursor;
    }
    return nullptr;
}

void CWithIterator::Next() {
    switch (phase) {
    case -2:
        if (roomCursor) roomCursor = roomCursor->next;
        break;
    case -1: single = nullptr; break;
    case 0:
        listCursor = listCursor ? listCursor->next : nullptr;
        // As in Init, the end of the object list switches phase at once, so that the following
        // Current searches the pending changes from index 0.
        if (!listCursor || !listCursor->value) {
            listCursor = nullptr;
            phase = 1;
            index = 0;
        }
        break;
    case 1:
        if (index < ActiveLists_ObjectChange().count) ++index;
        else phase = 2, index = 0;
        break;
    case 2:
        if (index < ActiveLists_Activation().count) ++index;
        else phase = 3, index = 0;
        break;
    case 3:
        if (deactivatedCursor) deactivatedCursor = deactivatedCursor->next;
        break;
    default: break;
    }
}
