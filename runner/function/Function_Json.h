// The JSON built-ins: json_stringify and json_parse over script values (runner/json/Json.h), and
// json_encode and json_decode over ds containers (runner/json/JsonDs.h).
#pragma once

#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_json_stringify);
KZ_BUILTIN(F_json_parse);
KZ_BUILTIN(F_json_encode);
KZ_BUILTIN(F_json_decode);
