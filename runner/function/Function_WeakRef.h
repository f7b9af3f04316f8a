// The weak-reference built-ins: weak_ref_create makes a reference to a struct or an instance that
// does not keep it alive, weak_ref_alive and weak_ref_any_alive ask whether targets still exist.
// The math module's table (BuiltinTables.h) registers them.
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_weak_ref_create);
KZ_BUILTIN(F_weak_ref_alive);
KZ_BUILTIN(F_weak_ref_any_alive);
