// Event dispatch: every object event (create, step, alarm, collision, draw, asynchronous results,
// clean-up ...) runs through PerformEvent, which finds the event in the object's event map and runs
// its code for one instance, with the guards that keep events from running when they must not, and
// keeps the current-event context (event_type, event_number, event_object and the error report).
//
// The rule for destroyed instances: an instance marked destroyed (flag 0x1) receives no further
// event; PerformEvent refuses it (false) and every walk over a room's instances skips it. The
// destroy and clean-up events that belong to a destruction run before the flag is set, and the
// second collision event of a contact tested before either ran (Event_PerformCollision).
//
// Main thread only; the context and the depth are plain globals.
#pragma once
#include <cstdint>

#include "runner/value/RValue.h"

class CInstance;
class KZObjectBase;
class CCode;
struct CEvent;
class KZVXLException;

constexpr int32_t kEventRecursionLimit = 32;
constexpr int32_t kEventTypeTimeline = 100000;

// The current execution context.
extern int32_t g_EventType;
extern int32_t g_EventNumber;
extern int32_t g_EventObject;
// Events currently running inside one another through this module.
extern int32_t g_EventDepth;
// The argument_relative flag, cleared while an event runs.
extern bool g_ArgumentRelative;

// Runs event (type, subtype) of object `objectIndex` for `self`. True when the dispatch went
// through (also when the object or the event does not exist); false when a guard refused it.
bool PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype, bool force);
// The common entry: self's own object; a script exception leaving the event goes to the uncaught
// handler.
bool Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t subtype);
// The collision event of self with other, as Event_Perform runs it, except that a self destroyed
// by its partner's event of the same contact still hears of it: the pair was tested before either
// event ran (the collision pass and the physics world).
bool Event_PerformCollision(CInstance* self, CInstance* other);
// Every active instance of the current room, in list order; nothing while a room change is pending.
void Event_PerformAll(int32_t type, int32_t subtype);
// PerformEvent without the non-instance, room-change and clean-up guards (asynchronous events).
bool Event_PerformForObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// Event_PerformForObject on self's own object with self as other, a script exception leaving the
// event handed to the uncaught handler as Event_Perform does: the dispatch of asynchronous results.
bool Event_PerformAsync(CInstance* self, int32_t type, int32_t subtype);
// Runs moment `moment` of timeline `timeline` for self.
void Event_PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment);

// The runtime side of a CEvent: its code record (made from the event's code index on first use and
// owned here); CEvent::Execute runs it.
CCode* Event_GetCode(const CEvent* event);
// Frees the code records made for events (when the objects are freed).
void Event_FreeCodes();

// Timelines belong to their own module; it installs how a moment is found. `action` has its low bit
// set for a script (index = action >> 1), else `event` is the moment's event.
struct TimelineSource {
    bool (*getMoment)(int32_t timeline, int32_t moment, int32_t* time, int32_t* action, CEvent** event);
};
void Event_SetTimelineSource(const TimelineSource& source);

// Where an uncaught script exception from Event_Perform goes (default: VM_HandleUncaughtException).
using EventUncaughtFn = void (*)(KZVXLException& exception);
void Event_SetUncaughtHandler(EventUncaughtFn fn);
