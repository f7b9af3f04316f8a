// Animation curve built-ins: look curves up, get and evaluate their channels, create and destroy
// curves made by scripts, and make new channel and point structs. Registered by the resource
// module's table (Table_Resource.cpp).
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_animcurve_get);
KZ_BUILTIN(F_animcurve_get_channel);
KZ_BUILTIN(F_animcurve_get_channel_index);
KZ_BUILTIN(F_animcurve_channel_evaluate);
KZ_BUILTIN(F_animcurve_create);
KZ_BUILTIN(F_animcurve_destroy);
KZ_BUILTIN(F_animcurve_exists);
KZ_BUILTIN(F_animcurve_channel_new);
KZ_BUILTIN(F_animcurve_point_new);
