// Filter effect and layer effect built-ins: effect objects, their parameters, and attaching them
// to room layers of the target room. Registered by the resource module's table
// (Table_Resource.cpp).
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_fx_create);
KZ_BUILTIN(F_fx_get_name);
KZ_BUILTIN(F_fx_get_parameter_names);
KZ_BUILTIN(F_fx_get_parameter);
KZ_BUILTIN(F_fx_get_parameters);
KZ_BUILTIN(F_fx_set_parameter);
KZ_BUILTIN(F_fx_set_parameters);
KZ_BUILTIN(F_fx_get_single_layer);
KZ_BUILTIN(F_fx_set_single_layer);
KZ_BUILTIN(F_layer_set_fx);
KZ_BUILTIN(F_layer_get_fx);
KZ_BUILTIN(F_layer_clear_fx);
KZ_BUILTIN(F_layer_enable_fx);
KZ_BUILTIN(F_layer_fx_is_enabled);
