#include "runner/run/EventDispatch.h"

#include "runner/run/EventPasses.h"

#include <unordered_map>

#include "runner/code/CodeRecord.h"
#include "runner/code/CodeLink.h"
#include "runner/code/Exceptions.h"
#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/script/Script.h"
#include "runner/value/Error.h"
#include "runner/vm/VM_Exec.h"

int32_t g_EventType = 0;
int32_t g_EventNumber = 0;
int32_t g_EventObject = 0;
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
    Event_Execute(event, self, other);
    return true;
}

// What Code_Execute does for an event's byte code; an event's result is dropped, so the run
// releases whatever it leaves instead of handing it over.
inline void RunEventByteCode(CCode* c, CInstance* self)
{
    VM_ExecuteCode(&c->desc, self, self, nullptr, nullptr, g_ScriptArguments.count, g_ScriptArguments.args);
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

void Event_Execute(const CEvent* event, CInstance* self, CInstance* other)
{
    RelativeOff relative;
    CCode* code = Event_GetCode(event);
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
        else VM_UnhandledException(e);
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
    if (c && (c->kind == 1 || c->kind == 2) && c->compiled && c->compiled->function && !c->signature)
        out->unit = reinterpret_cast<CompiledEventFn>(c->compiled->function);
    else if (c && (c->kind == 1 || c->kind == 2) && !(c->compiled && c->compiled->function) && c->code && c->code->size != 0)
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
        else VM_UnhandledException(e);
    }
}

namespace {
// How far ahead of the instance running its event the walk asks for memory, in instances. Instances
// made one after another lie one after another in memory, one chunk each (InstanceSlab.cpp), and an
// object's list keeps them in that order, so the instance that many places ahead is most often
// that many chunks ahead. A prefetch never faults: an instance elsewhere only makes the hint
// useless. A compiled step takes about as long as a memory access, so a few instances ahead is
// enough.
constexpr uintptr_t kWalkLookahead = 6;
inline void PrefetchForEvent(const CInstance* current)
{
    // What a compiled step reads: the line that ends the base object (kind and slot array) and
    // starts the instance, the walk line after it and the variable block (Instance.h).
    const uintptr_t a = reinterpret_cast<uintptr_t>(&current->slots) + kWalkLookahead * kInstanceChunkBytes;
    __builtin_prefetch(reinterpret_cast<const void*>(a));
    __builtin_prefetch(reinterpret_cast<const void*>(a + 64));
    __builtin_prefetch(reinterpret_cast<const void*>(a + 128));
}

// The context of the events a walk runs itself. The caller's context is saved at the walk's start
// and again after anything else has run (the general path, an exception's handler), and put back
// before anything else runs and at the walk's end, on every way out. Each unit gets the walk's
// context set afresh (a unit may leave any of it changed). Between two units nothing reads it, so
// this is what a scope per instance gives, without a save and a restore for each.
struct WalkContext {
    int32_t type = 0, number = 0, object = 0, depth = 0;
    bool relative = false;
    bool entered = false;
    WalkContext() { Save(); }
    WalkContext(const WalkContext&) = delete;
    WalkContext& operator=(const WalkContext&) = delete;
    ~WalkContext() { Leave(); }
    void Save()
    {
        type = g_EventType;
        number = g_EventNumber;
        object = g_EventObject;
        depth = g_EventDepth;
        relative = g_ArgumentRelative;
    }
    void Enter(int32_t t, int32_t n, int32_t o)
    {
        entered = true;
        g_EventType = t;
        g_EventNumber = n;
        g_EventObject = o;
        g_EventDepth = depth + 1;
        g_ArgumentRelative = false;
    }
    void Leave()
    {
        if (!entered) return;
        entered = false;
        g_EventType = type;
        g_EventNumber = number;
        g_EventObject = object;
        g_EventDepth = depth;
        g_ArgumentRelative = relative;
    }
};
}  // namespace

namespace {
// The walk over an object's own list for a target with a compiled unit (kUnit) or byte code: the same
// guards, context and exception handling as Event_PerformResolved, with what is the same for every
// instance read once and the choice between unit and byte code made once for the pass. Anything
// else (an instance changing object, a room change, the depth limit) goes through
// Event_PerformResolved. The list holds instances only, so the kind needs no test here.
template <bool kUnit>
void WalkDirect(const CObjectInstanceList& instances, int64_t stamp, const EventPassTarget& t, WalkContext& context)
{
    // The target's fields in locals: a unit may write any memory, so fields read through the
    // reference would be read again for every instance.
    const int32_t objectIndex = t.objectIndex, type = t.type, subtype = t.subtype, owner = t.event->owner;
    const auto unit = t.unit;
    CCode* const byteCode = t.byteCode;
    for (CInstance *inst = instances.head, *next; inst; inst = next) {
        // The next instance is read first: the event may take this one out of the list.
        next = inst->ownNext;
        PrefetchForEvent(inst);
        if ((inst->instFlags & kInstInactive) || inst->createdStamp > stamp) continue;
        if (inst->object_index != objectIndex || g_NewRoom != -1 || !g_RunRoom || context.depth >= kEventRecursionLimit) {
            context.Leave();
            Event_PerformResolved(inst, t);
            context.Save();
            continue;
        }
        context.Enter(type, subtype, owner);
        if (!Code_IsGameRunning()) continue;
        try {
            VM_SetErrorSeen(false);
            if constexpr (kUnit) unit(inst, inst);
            else RunEventByteCode(byteCode, inst);
        } catch (KZVXLException& e) {
            // The handler runs in the walk's caller's context, as after a scope per instance.
            context.Leave();
            if (s_uncaught) s_uncaught(e);
            else VM_UnhandledException(e);
            context.Save();
        }
    }
}
}  // namespace

void Event_PerformResolvedWalk(const CObjectInstanceList& instances, int64_t stamp, const EventPassTarget& t)
{
    WalkContext context;
    if (t.code && t.event && t.type != 12) {
        if (t.unit) return WalkDirect<true>(instances, stamp, t, context);
        if (t.byteCode) return WalkDirect<false>(instances, stamp, t, context);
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
        Event_Execute(event, self, other);
    }
}

void Event_SetTimelineSource(const TimelineSource& source) { s_timelines = source; }
void Event_SetUncaughtHandler(EventUncaughtFn fn) { s_uncaught = fn; }
