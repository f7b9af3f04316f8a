// Sequence resource built-ins: create, find, test and destroy sequence assets, list the objects a
// sequence makes, override an object inside a playing sequence instance, and make the keyframe,
// keyframe-data and track structs scripts build sequences from. Registered by the resource
// module's table (Table_Resource.cpp).
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_sequence_create);
KZ_BUILTIN(F_sequence_destroy);
KZ_BUILTIN(F_sequence_get);
KZ_BUILTIN(F_sequence_exists);
KZ_BUILTIN(F_sequence_get_objects);
KZ_BUILTIN(F_sequence_instance_override_object);
KZ_BUILTIN(F_sequence_keyframe_new);
KZ_BUILTIN(F_sequence_keyframedata_new);
KZ_BUILTIN(F_sequence_track_new);
