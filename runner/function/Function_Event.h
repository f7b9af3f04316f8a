// The event and alarm built-ins: running object events on demand (event_perform,
// event_perform_object, event_user), the parent object's version of the running event
// (event_inherited), posting an asynchronous event with a map (event_perform_async), and the
// alarm counters of the calling instance. The miscellaneous module's table registers them.
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

class CInstance;

// The direct-call forms compiled event code uses: the body of event_inherited, and event_perform
// with its arguments (true when the dispatch ran).
void Builtin_EventInherited(CInstance* self, CInstance* other);
bool Builtin_EventPerform(CInstance* self, CInstance* other, int32_t type, int32_t number);

KZ_BUILTIN(F_event_inherited);
KZ_BUILTIN(F_event_perform);
KZ_BUILTIN(F_event_perform_object);
KZ_BUILTIN(F_event_user);
KZ_BUILTIN(F_event_perform_async);
KZ_BUILTIN(F_alarm_set);
KZ_BUILTIN(F_alarm_get);
