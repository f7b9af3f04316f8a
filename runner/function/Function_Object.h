// Object resource built-ins: read and change object definitions (sprite, mask, parent, flags) and
// test ancestry. Instances already made keep their own copies of these values. Registered by the
// resource module's table (Table_Resource.cpp).
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_object_exists);
KZ_BUILTIN(F_object_get_name);
KZ_BUILTIN(F_object_get_sprite);
KZ_BUILTIN(F_object_get_mask);
KZ_BUILTIN(F_object_get_parent);
KZ_BUILTIN(F_object_get_solid);
KZ_BUILTIN(F_object_get_visible);
KZ_BUILTIN(F_object_get_persistent);
KZ_BUILTIN(F_object_get_physics);
KZ_BUILTIN(F_object_is_ancestor);
KZ_BUILTIN(F_object_set_sprite);
KZ_BUILTIN(F_object_set_mask);
KZ_BUILTIN(F_object_set_solid);
KZ_BUILTIN(F_object_set_visible);
KZ_BUILTIN(F_object_set_persistent);
