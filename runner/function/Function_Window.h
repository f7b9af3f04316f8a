// The window built-ins (window_*, show_message). The graphics module's table (BuiltinTables.h)
// registers the window_* routines; show_message opens the interaction group.
#pragma once
#include "runner/function/FunctionTable.h"

// Registers show_message, which opens the interaction group.
void Function_Window_RegisterMessages();

KZ_BUILTIN(F_window_center);
KZ_BUILTIN(F_window_get_fullscreen);
KZ_BUILTIN(F_window_set_fullscreen);
KZ_BUILTIN(F_window_enable_borderless_fullscreen);
KZ_BUILTIN(F_window_get_borderless_fullscreen);
KZ_BUILTIN(F_window_get_width);
KZ_BUILTIN(F_window_get_height);
KZ_BUILTIN(F_window_get_x);
KZ_BUILTIN(F_window_get_y);
KZ_BUILTIN(F_window_set_position);
KZ_BUILTIN(F_window_set_size);
KZ_BUILTIN(F_window_set_rectangle);
KZ_BUILTIN(F_window_get_showborder);
KZ_BUILTIN(F_window_set_showborder);
KZ_BUILTIN(F_window_minimise);
KZ_BUILTIN(F_window_restore);
KZ_BUILTIN(F_window_get_caption);
KZ_BUILTIN(F_window_set_caption);
KZ_BUILTIN(F_window_get_colour);
KZ_BUILTIN(F_window_set_colour);
KZ_BUILTIN(F_window_get_cursor);
KZ_BUILTIN(F_window_set_cursor);
KZ_BUILTIN(F_window_mouse_get_x);
KZ_BUILTIN(F_window_mouse_get_y);
KZ_BUILTIN(F_window_mouse_set);
KZ_BUILTIN(F_window_mouse_get_delta_x);
KZ_BUILTIN(F_window_mouse_get_delta_y);
KZ_BUILTIN(F_window_mouse_get_locked);
KZ_BUILTIN(F_window_mouse_set_locked);
KZ_BUILTIN(F_window_set_min_width);
KZ_BUILTIN(F_window_set_max_width);
KZ_BUILTIN(F_window_set_min_height);
KZ_BUILTIN(F_window_set_max_height);
KZ_BUILTIN(F_window_view_mouse_get_x);
KZ_BUILTIN(F_window_view_mouse_get_y);
KZ_BUILTIN(F_window_views_mouse_get_x);
KZ_BUILTIN(F_window_views_mouse_get_y);
KZ_BUILTIN(F_window_get_visible_rects);
KZ_BUILTIN(F_window_get_visible);
KZ_BUILTIN(F_draw_getpixel);
KZ_BUILTIN(F_draw_getpixel_ext);
KZ_BUILTIN(F_screen_save);
KZ_BUILTIN(F_screen_save_part);
// The registered no-ops: setters that do nothing, getters that answer the real 0.
KZ_BUILTIN(F_window_noop);
KZ_BUILTIN(F_window_noop_zero);
