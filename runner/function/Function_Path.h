// Path resource built-ins: create, inspect, edit, transform and delete paths of the path table.
// Registered by the resource module's table (Table_Resource.cpp).
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_path_exists);
KZ_BUILTIN(F_path_get_name);
KZ_BUILTIN(F_path_get_length);
KZ_BUILTIN(F_path_get_kind);
KZ_BUILTIN(F_path_get_closed);
KZ_BUILTIN(F_path_get_precision);
KZ_BUILTIN(F_path_get_number);
KZ_BUILTIN(F_path_get_point_x);
KZ_BUILTIN(F_path_get_point_y);
KZ_BUILTIN(F_path_get_point_speed);
KZ_BUILTIN(F_path_get_x);
KZ_BUILTIN(F_path_get_y);
KZ_BUILTIN(F_path_get_speed);
KZ_BUILTIN(F_path_add);
KZ_BUILTIN(F_path_duplicate);
KZ_BUILTIN(F_path_assign);
KZ_BUILTIN(F_path_append);
KZ_BUILTIN(F_path_delete);
KZ_BUILTIN(F_path_set_kind);
KZ_BUILTIN(F_path_set_closed);
KZ_BUILTIN(F_path_set_precision);
KZ_BUILTIN(F_path_add_point);
KZ_BUILTIN(F_path_insert_point);
KZ_BUILTIN(F_path_change_point);
KZ_BUILTIN(F_path_delete_point);
KZ_BUILTIN(F_path_clear_points);
KZ_BUILTIN(F_path_reverse);
KZ_BUILTIN(F_path_mirror);
KZ_BUILTIN(F_path_flip);
KZ_BUILTIN(F_path_rotate);
KZ_BUILTIN(F_path_rescale);
KZ_BUILTIN(F_path_shift);
