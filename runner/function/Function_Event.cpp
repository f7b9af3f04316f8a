#include "runner/function/Function_Event.h"
#include <cstdint>

#include "runner/function/BuiltinArgs.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/object/Object.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/EventDispatch.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"

namespace {

// The event type of the user events and the number of user event 0.
constexpr int32_t kEventOther = 7;
constexpr int32_t kUserEventBase = 10;

// self as an instance, or null when the running code's self is a struct (a method of one).
CInstance* SelfInstance(CInstance* self)
{
    auto* o = reinterpret_cast<KZObjectBase*>(self);
    return o && o->objectKind == OBJECT_KIND_INSTANCE ? self : nullptr;
}

} // namespace

// Outside an object event (a struct's method, say) there is no object whose parent to ask.
void Builtin_EventInherited(CInstance* self, CInstance* other)
{
    CObject* object = Object_Find(g_EventObject);
    if (!object) {
        VM_Error("Attempt to dispatch event on non-instance object");
        return;
    }
    PerformEvent(self, other, object->parentIndex, g_EventType, g_EventNumber, false);
}

bool Builtin_EventPerform(CInstance* self, CInstance* other, int32_t type, int32_t number)
{
    return Event_Perform(self, other, type, number);
}

void F_event_inherited(RValue& result, CInstance* self, CInstance* other, int32_t, RValue*)
{
    result.kind = VALUE_UNDEFINED;
    Builtin_EventInherited(self, other);
}

void F_event_perform(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const int32_t type = KZGI32(in.args, 0);
    const int32_t number = KZGI32(in.args, 1);
    RValue_SetBool(&result, Builtin_EventPerform(self, other, type, number));
}

void F_event_perform_object(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    const int32_t object = KZGI32(in.args, 0);
    const int32_t type = KZGI32(in.args, 1);
    const int32_t number = KZGI32(in.args, 2);
    RValue_SetBool(&result, PerformEvent(self, other, object, type, number, false));
}

void F_event_user(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    result.kind = VALUE_UNDEFINED;
    // A number so large that the event number would pass the integer range names no event.
    const int32_t number = KZGI32(in.args, 0);
    if (number > INT32_MAX - kUserEventBase) return;
    Event_Perform(self, other, kEventOther, number + kUserEventBase);
}

// The map is async_load while the event runs at the next asynchronous pass, and is destroyed then.
void F_event_perform_async(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    result.kind = VALUE_UNDEFINED;
    const int32_t subtype = KZGI32(in.args, 0);
    const int32_t map = KZGI32(in.args, 1);
    Async_PostMapEvent(map, subtype);
}

void F_alarm_set(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    result.kind = VALUE_UNDEFINED;
    const int32_t index = KZGI32(in.args, 0);
    const int32_t value = KZGI32(in.args, 1);
    if (CInstance* i = SelfInstance(self)) i->SetAlarm(index, value);
}

void F_alarm_get(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    const int32_t index = KZGI32(in.args, 0);
    CInstance* i = SelfInstance(self);
    RValue_SetReal(&result, i ? double(i->GetAlarm(index)) : -1.0);
}
