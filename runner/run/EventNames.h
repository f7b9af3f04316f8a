// Readable names of object events and keyboard keys, as error reports show them ("of  Step Event0
// for object obj_player"). The texts are part of what users see and are matched exactly.
#pragma once
#include <cstdint>

// Resolves an object index to its name for collision-event names. The object table installs it once
// it exists; until then (and for unknown indices, when it returns null) the name reads "<unknown>".
using EventObjectNameFn = const char* (*)(int32_t objectIndex);
void Event_SetObjectNameResolver(EventObjectNameFn fn);

// The name of object event (type, subtype). The result is either constant text or a per-thread
// buffer that stays valid until the next call on the same thread.
const char* Event_GetName(int32_t type, int32_t subtype);

// The key part of keyboard event names for a virtual-key code ("A-key", "<Enter>", "F1",
// "Keypad-3"). Same lifetime rule as Event_GetName.
const char* Event_GetKeyName(int32_t code);
