// The display built-ins: display size and refresh rate, the screen cursor, the device reset with
// new anti-aliasing and vsync settings, and the two frame-pacing values (timing method and sleep
// margin). The graphics module's table registers them.
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_display_get_width);
KZ_BUILTIN(F_display_get_height);
KZ_BUILTIN(F_display_get_frequency);
KZ_BUILTIN(F_display_get_orientation);
KZ_BUILTIN(F_display_mouse_get_x);
KZ_BUILTIN(F_display_mouse_get_y);
KZ_BUILTIN(F_display_mouse_set);
KZ_BUILTIN(F_display_reset);
KZ_BUILTIN(F_display_set_timing_method);
KZ_BUILTIN(F_display_get_timing_method);
KZ_BUILTIN(F_display_set_sleep_margin);
KZ_BUILTIN(F_display_get_sleep_margin);
KZ_BUILTIN(F_display_set_ui_visibility);
