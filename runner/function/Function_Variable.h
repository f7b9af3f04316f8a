// The variable and struct built-ins: variables reached by name or variable id at run time on the
// global object, on instances named by a target number and on structs; the per-function static
// struct; walking a struct's members; deep copies (variable_clone). The miscellaneous module's table
// (BuiltinTables.h) registers them; names that share a routine name the same routine in each row.
//
// A target argument that is an object value (struct, method, instance) is the target itself; any
// other value is a target number (-1 self, -2 other, -3 all, -5 global, an object index, an
// instance id): getters and setters use the first instance it yields, the existence tests look at
// every live one. A missing target or an unknown name is not an error.
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_variable_global_exists);
KZ_BUILTIN(F_variable_global_get);
KZ_BUILTIN(F_variable_global_set);
KZ_BUILTIN(F_struct_exists);           // variable_instance_exists, variable_struct_exists
KZ_BUILTIN(F_struct_exists_from_hash);
KZ_BUILTIN(F_struct_get);              // variable_instance_get, variable_struct_get
KZ_BUILTIN(F_struct_get_from_hash);
KZ_BUILTIN(F_struct_set);              // variable_instance_set, variable_struct_set
KZ_BUILTIN(F_struct_set_from_hash);
KZ_BUILTIN(F_variable_struct_set_pre);
KZ_BUILTIN(F_variable_struct_set_post);
KZ_BUILTIN(F_struct_get_names);        // variable_instance_get_names, variable_struct_get_names
KZ_BUILTIN(F_struct_names_count);      // variable_instance_names_count, variable_struct_names_count
KZ_BUILTIN(F_struct_remove);           // variable_struct_remove
KZ_BUILTIN(F_struct_remove_from_hash);
KZ_BUILTIN(F_struct_foreach);
KZ_BUILTIN(F_variable_get_hash);
KZ_BUILTIN(F_static_get);
KZ_BUILTIN(F_static_set);
KZ_BUILTIN(F_variable_clone);
