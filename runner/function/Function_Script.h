// Script lookup and indirect execution: test and name scripts, and call a script, method or
// built-in chosen at run time with direct arguments or arguments from an array. Registered by the
// resource module's table (Table_Resource.cpp).
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_script_exists);
KZ_BUILTIN(F_script_get_name);
KZ_BUILTIN(F_script_execute);
KZ_BUILTIN(F_script_execute_ext);
