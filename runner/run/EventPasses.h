// The per-step event passes of the update: each pass finds the instances that answer one kind of
// event through the per-event object lists and performs the event for them. The update order
// itself (which pass runs when, and the settling after each) is Run_Update's (Run.h).
//
// Every pass takes its own stamp from the global pass counter (g_EventPassCounter) and skips
// instances created after it began, so an instance made during a pass waits for the next one.
// Destroyed, deactivated and deferred-destroy instances are skipped too.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "runner/code/CodeLink.h"
#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/object/ObjectLists.h"

// Performs (type, subtype) on the instance as its own self and other, through the runner's test
// hook (Run_SetEventHook) first.
void Run_PerformEvent(CInstance* instance, int32_t type, int32_t subtype);
// The same for an asynchronous result: without the pending-room-change rule, so every listener
// hears of the result even when an earlier one asked for another room (Event_PerformAsync).
void Run_PerformAsyncEvent(CInstance* instance, int32_t subtype);

// One object's event for a pass over that object's instances, looked up once: the event (null when
// the object has none) and its code record.
struct EventPassTarget {
    const CEvent* event = nullptr;
    CCode* code = nullptr;
    int32_t objectIndex = -1;
    int32_t type = 0;
    int32_t subtype = 0;
    // The compiled unit of the event when its code is one (called directly, no interpreter entry).
    void (*unit)(CInstance* self, CInstance* other) = nullptr;
    // The event's byte code when it runs in the interpreter (entered directly, no result kept).
    CCode* byteCode = nullptr;
    // The unit's pass form, when the link gives it one (CodePass.h).
    CompiledPassFn pass = nullptr;
};
// Fills the target for (objectIndex, type, subtype); false when the object has no such event.
bool Event_ResolveForPass(int32_t objectIndex, int32_t type, int32_t subtype, EventPassTarget* out);
// Event_Perform(self, self, type, subtype) with the target's lookups done: the same guards, context
// and exception handling. An instance whose object is not the target's takes the general path.
void Event_PerformResolved(CInstance* self, const EventPassTarget& target);
// A pass's walk over one object's own instance list (see Run_WalkEventList) performing the
// target's event on each instance it does not skip, as Event_PerformResolved does. A compiled
// event unit (through its pass form when it has one) or the event's byte code is run from the walk
// itself (CodePass.h), the instances ahead fetched while it runs.
void Event_PerformResolvedWalk(const CObjectInstanceList& instances, int64_t stamp, const EventPassTarget& target);
// Whether a test hook watches every performed event (Run_SetEventHook).
bool Run_HasEventHook();

// Takes a pass stamp: the current counter value, which then advances by one.
inline int64_t Run_TakePassStamp() { return g_EventPassCounter++; }

// Walks the instances of every object in the (type, subtype) list, in list order, each object's own
// instance list from its head with the next instance read first (an event may destroy the instance
// it runs on). Skips gone and deactivated instances and those created after `stamp`.
template <typename Fn> void Run_WalkEventList(int32_t type, int32_t subtype, int64_t stamp, Fn&& fn)
{
    const CObjectList* list = ObjectLists_Get(type, subtype);
    if (!list) return;
    for (int32_t k = 0; k < list->count; ++k) {
        CObject* obj = Object_Find(list->objects[k]);
        if (!obj) continue;
        for (CInstance* inst = obj->ownInstances.head; inst;) {
            CInstance* next = inst->ownNext;
            if (!(inst->instFlags & kInstInactive) && inst->createdStamp <= stamp) fn(inst);
            inst = next;
        }
    }
}

// Whether any object listens to (type, subtype).
inline bool Run_HasListeners(int32_t type, int32_t subtype)
{
    const CObjectList* list = ObjectLists_Get(type, subtype);
    return list && list->count > 0;
}

// Step events of a subtype (0 step, 1 begin step, 2 end step).
void HandleStep(int32_t subtype);
// While the step pass does the update's first walk as it goes (g_FirstWalkFolded): the place in the
// step list of the object whose instances it goes over next.
void Run_FirstWalkFoldAt(int32_t objectPosition);
// Fills g_FirstWalkImages (Instance.h) from the sprite table and the game speed as they are now:
// called where the update decides to fold its first walk, before any folded image step. False
// (the table left empty) when a sprite has a sequence of its own, whose image steps may run events:
// the walk cannot be folded then.
bool Run_PrepareFirstWalkImages();
// Counts the twelve alarms down and performs the alarm events that reach 0.
void HandleAlarm();
// Outside room (7, 0), intersect boundary (7, 1), outside view v (7, 40 + v) and boundary view v
// (7, 50 + v) of the current room.
void HandleOther();
// Drains the asynchronous completions of the frame and performs their asynchronous events.
void Async_ProcessResults();
// Performs the asynchronous other event (7, subtype) on every listener; subtypes outside 60-80,
// 65 and 76-79 are ignored.
void Async_DispatchEvent(int32_t subtype);
// The legacy joystick pass. This platform has no legacy joystick interface, so no joystick is ever
// present: the pass only works out, once, whether any object listens to joystick events.
void Input_HandleLegacyJoystick();
// Whether the legacy joystick pass found joystick listeners (computed on its first call; reset at
// game start).
bool Input_LegacyJoystickListening();
void Input_ResetLegacyJoystick();
