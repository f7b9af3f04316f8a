// Room resource built-ins: rooms made and copied at run time, their size, persistence, views,
// viewports, view cameras and stored instances, and `room_get_info`, the room definition as a
// plain struct. They change the stored definitions, never the live state of the room being run.
// Registered by the resource module's table (Table_Resource.cpp).
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_room_exists);
KZ_BUILTIN(F_room_get_name);
KZ_BUILTIN(F_room_set_width);
KZ_BUILTIN(F_room_set_height);
KZ_BUILTIN(F_room_set_persistent);
KZ_BUILTIN(F_room_set_view_enabled);
KZ_BUILTIN(F_room_set_viewport);
KZ_BUILTIN(F_room_get_viewport);
KZ_BUILTIN(F_room_get_camera);
KZ_BUILTIN(F_room_set_camera);
KZ_BUILTIN(F_room_add);
KZ_BUILTIN(F_room_duplicate);
KZ_BUILTIN(F_room_assign);
KZ_BUILTIN(F_room_instance_add);
KZ_BUILTIN(F_room_instance_clear);
KZ_BUILTIN(F_room_set_background_colour);
KZ_BUILTIN(F_room_get_info);
