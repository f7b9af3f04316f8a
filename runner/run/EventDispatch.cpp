#include "runner/run/EventDispatch.h"

#include "runner/run/EventPasses.h"

#include <unordered_map>

#include "runner/code/CodeRecord.h"
#include "runner/code/CodeLink.h"
#include "runner/code/CodePass.h"
#include "runner/code/Exceptions.h"
#include "runner/debug/Profiler.h"
#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/script/Script.h"
#include "runner/value/Error.h"
#include "runner/vm/VM_Exec.h"

int32_t g_EventType = 0;
int32_t g_EventNumber = 0;
int32_t g_EventObject = -1;  // no event yet: event_object reads the object reference of -1
int32_t g_EventDepth = 0;
bool g_ArgumentRelative = false;

namespace {
TimelineSource s_timelines = {};
EventUncaughtFn s_uncaught = nullptr;
// Code records of events by code index; made on first run, shared by every event with that code.
std::unordered_map<int32_t, CCode*> s_codes;

// Saves the context on entry and restores it on every way out (also when a script exception
// leaves the event), so an outer event sees its own type, subtype and object again.
struct EventContextScope {
    int32_t type, number, object;
    bool counted;
    EventContextScope(int32_t t, int32_t n, int32_t o, bool count)
        : type(g_EventType), number(g_EventNumber), object(g_EventObject), counted(count)
    {
        g_EventType = t;
        g_EventNumber = n;
        g_EventObject = o;
    }
    ~EventContextScope()
    {
        g_EventType = type;
        g_EventNumber = number;
        g_EventObject = object;
        if (counted) --g_EventDepth;
    }
};

// Argument-relative mode off while an event runs, the caller's mode back after it.
struct RelativeOff {
    bool saved = g_ArgumentRelative;
    RelativeOff() { g_ArgumentRelative = false; }
    ~RelativeOff() { g_ArgumentRelative = saved; }
};

// Steps 4 to 8 of a dispatch: the event lookup, the depth guard and the run in its context.
bool RunObjectEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    CObject* object = Object_Find(objectIndex);
    if (!object) return true;
    CEvent* event = object->FindEvent(type, subtype);
    if (!event) return true;
    if (++g_EventDepth > kEventRecursionLimit) {
        --g_EventDepth;
        VM_Error("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
        return true;
    }
    EventContextScope scope(type, subtype, event->owner, true);
    event->Execute(self, other);
    return true;
}

// What Code_Execute does for an event's byte code (a profiled run is a region of the code's own);
// an event's result is dropped, so the run releases whatever it leaves instead of handing it over.
// The event sees the arguments of the code that performed it (those of the calling script's frame
// when a script called event_user).
inline void RunEventByteCode(CCode* c, CInstance* self)
{
    ProfilerScope region(kProfilerKindCode, uint32_t(c->index));
    const ScriptArgumentState a = Script_CurrentArguments();
    VM_ExecuteCode(&c->desc, self, self, nullptr, nullptr, a.count, a.args);
}

bool TypeAllowedDuringRoomChange(int32_t type)
{
    return type == 0 || type == 1 || type == 2 || type == 7 || type == 14;
}
}  // namespace

CCode* Event_GetCode(const CEvent* event)
{
    if (!event || event->code < 0) return nullptr;
    auto it = s_codes.find(event->code);
    if (it != s_codes.end()) return it->second;
    CCode* code = new CCode(event->code, 0);
    s_codes[event->code] = code;
    return code;
}

void Event_FreeCodes()
{
    for (auto& kv : s_codes) delete kv.second;
    s_codes.clear();
}

void CEvent::Execute(CInstance* self, CInstance* other) const
{
    RelativeOff relative;
    CCode* code = Event_GetCode(this);
    if (!code) return;
    RValue result;
    Code_Execute(self, other, code, &result, 1);
}

// A target that is not an instance is reported and refused: running an object's event with a struct
// as self would let the event's code read instance fields that the struct does not have.
bool PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype, bool force)
{
    if (!self || self->objectKind != OBJECT_KIND_INSTANCE) {
        VM_Error("Attempt to dispatch event on non-instance object");
        return false;
    }
    if (!g_RunRoom) return false;
    if (self->instFlags & kInstDestroyed) return false;
    if (type == 12) {
        if (g_VM_ExceptionPending || !(self->instFlags & kInstCreated)) return false;
    } else if (!force && g_NewRoom != -1) {
        bool persistent = (self->instFlags & kInstPersistent) || g_RunRoom->persistent;
        if (!persistent || !TypeAllowedDuringRoomChange(type)) return false;
    }
    return RunObjectEvent(self, other, objectIndex, type, subtype);
}

bool Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t subtype)
{
    if (!self) return false;
    try {
        return PerformEvent(self, other, self->object_index, type, subtype, false);
    } catch (KZVXLException& e) {
        if (s_uncaught) s_uncaught(e);
        else VM_HandleUncaughtException(e);
        return false;
    }
}

bool Event_PerformCollision(CInstance* self, CInstance* other)
{
    if (!self || !other) return false;
    if (!(self->instFlags & kInstDestroyed) || g_NewRoom != -1 || !g_RunRoom)
        return Event_Perform(self, other, 4, other->object_index);
    try {
        return Event_PerformForObject(self, other, self->object_index, 4, other->object_index);
    } catch (KZVXLException& e) {
        if (s_uncaught) s_uncaught(e);
        else VM_HandleUncaughtException(e);
        return false;
    }
}

bool Event_ResolveForPass(int32_t objectIndex, int32_t type, int32_t subtype, EventPassTarget* out)
{
    *out = EventPassTarget{};
    out->objectIndex = objectIndex;
    out->type = type;
    out->subtype = subtype;
    CObject* object = Object_Find(objectIndex);
    out->event = object ? object->FindEvent(type, subtype) : nullptr;
    out->code = Event_GetCode(out->event);
    const CCode* c = out->code;
    if (c && (c->kind == 1 || c->kind == 2) && c->compiled && c->compiled->function && !c->signature) {
        out->unit = reinterpret_cast<CompiledEventFn>(c->compiled->function);
        out->pass = CompiledCodeLink_UnitPass(c->compiled);
    } else if (c && (c->kind == 1 || c->kind == 2) && !(c->compiled && c->compiled->function) && c->code && c->code->size != 0)
        out->byteCode = out->code;
    return out->event != nullptr;
}

// Event_Perform for an instance of the target's own object, with the event and its code already
// found. The cases that need more than the common guards take the general path.
void Event_PerformResolved(CInstance* self, const EventPassTarget& t)
{
    if (!self || self->objectKind != OBJECT_KIND_INSTANCE || self->object_index != t.objectIndex || t.type == 12 ||
        g_NewRoom != -1) {
        Event_Perform(self, self, t.type, t.subtype);
        return;
    }
    if (!g_RunRoom || (self->instFlags & kInstDestroyed) || !t.event) return;
    try {
        if (++g_EventDepth > kEventRecursionLimit) {
            --g_EventDepth;
            VM_Error("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
            return;
        }
        EventContextScope scope(t.type, t.subtype, t.event->owner, true);
        RelativeOff relative;
        if (!t.code) return;
        if (t.unit) {
            // What Code_Execute does for a compiled event unit, without its look-ups.
            if (!Code_IsGameRunning()) return;
            VM_SetErrorSeen(false);
            t.unit(self, self);
            return;
        }
        if (t.byteCode) {
            if (!Code_IsGameRunning()) return;
            VM_SetErrorSeen(false);
            RunEventByteCode(t.byteCode, self);
            return;
        }
        RValue result;
        Code_Execute(self, self, t.code, &result, 1);
    } catch (KZVXLException& e) {
        if (s_uncaught) s_uncaught(e);
        else VM_HandleUncaughtException(e);
    }
}

namespace {
// The walk over an object's own list for a target with a compiled unit or byte code (CodePass.h):
// the same guards, context and exception handling as Event_PerformResolved, with what is the same
// for every instance read once and the choice of what runs made once for the pass. The loop hands
// back what it does not run itself (an instance changing object, a room change, the depth limit),
// which goes through Event_PerformResolved. The list holds instances only, so the kind needs no test.
template <class Pass>
void WalkDirect(CInstance* inst, const EventPassTarget& t, CodePassRun& run, Pass&& pass)
{
    while (inst) {
        try {
            CInstance* const general = pass(inst);
            if (!general) return;
            run.Leave();
            Event_PerformResolved(general, t);
            run.Save();
        } catch (KZVXLException& e) {
            // The handler runs in the walk's caller's context, as after a scope per instance.
            run.Leave();
            if (s_uncaught) s_uncaught(e);
            else VM_HandleUncaughtException(e);
            run.Save();
        }
        inst = run.next;
    }
}
}  // namespace

void Event_PerformResolvedWalk(const CObjectInstanceList& instances, int64_t stamp, const EventPassTarget& t)
{
    if (t.code && t.event && t.type != 12 && (t.unit || t.byteCode)) {
        // The target's fields in locals: a unit may write any memory, so fields read through the
        // reference would be read again for every instance.
        CodePassRun run(stamp, t.objectIndex, t.type, t.subtype, t.event->owner);
        if (const CompiledPassFn pass = t.pass) {
            run.list = &instances;
            return WalkDirect(instances.head, t, run, [pass, &run](CInstance* i) { return pass(i, run); });
        }
        if (const auto unit = t.unit)
            return WalkDirect(instances.head, t, run, [unit, &run](CInstance* first) {
                return CodePass_Loop(first, run, [unit](CInstance* i) { unit(i, i); });
            });
        CCode* const byteCode = t.byteCode;
        return WalkDirect(instances.head, t, run, [byteCode, &run](CInstance* first) {
            return CodePass_Loop(first, run, [byteCode](CInstance* i) { RunEventByteCode(byteCode, i); });
        });
    }
    // Neither: every instance through the general path, the caller's context untouched.
    for (CInstance *inst = instances.head, *next; inst; inst = next) {
        next = inst->ownNext;
        if (!(inst->instFlags & kInstInactive) && inst->createdStamp <= stamp) Event_PerformResolved(inst, t);
    }
}

void Event_PerformAll(int32_t type, int32_t subtype)
{
    if (g_NewRoom != -1 || !g_RunRoom) return;
    for (CInstance* i = g_RunRoom->active.head; i;) {
        CInstance* next = i->next;
        if (!(i->instFlags & kInstInactive)) PerformEvent(i, i, i->object_index, type, subtype, false);
        i = next;
    }
}

bool Event_PerformForObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    return RunObjectEvent(self, other, objectIndex, type, subtype);
}

bool Event_PerformAsync(CInstance* self, int32_t type, int32_t subtype)
{
    if (!self) return false;
    try {
        return Event_PerformForObject(self, self, self->object_index, type, subtype);
    } catch (KZVXLException& e) {
        if (s_uncaught) s_uncaught(e);
        else VM_HandleUncaughtException(e);
        return false;
    }
}

void Event_PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment)
{
    if (g_NewRoom != -1 || !s_timelines.getMoment) return;
    int32_t time = 0, action = 0;
    CEvent* event = nullptr;
    if (!s_timelines.getMoment(timeline, moment, &time, &action, &event)) return;
    EventContextScope scope(kEventTypeTimeline, time, timeline, false);
    if (action & 1) {
        int32_t index = action >> 1;
        if (index < 100000) index += 100000;
        RValue result;
        Script_Perform(index, self, other, 0, &result, nullptr);
    } else if (event) {
        event->Execute(self, other);
    }
}

void Event_SetTimelineSource(const TimelineSource& source) { s_timelines = source; }
void Event_SetUncaughtHandler(EventUncaughtFn fn) { s_uncaught = fn; }
