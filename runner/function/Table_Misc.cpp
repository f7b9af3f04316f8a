// The miscellaneous module's built-in table: events, external calls, the window handle, debug output, GIF
// recording, alarms, variables and structs, the collector, the clipboard, dates, game speed and extensions
// (115 rows, from event_inherited).
//
// To fill a row: write the routine in its family file, declare it in the family's header with
// KZ_BUILTIN, include that header here and put the routine in place of kNotImplemented. Names that
// share a routine (colour and color, the two spellings) name the same routine in both rows.
// Never insert, move or remove a row: its position is the built-in's index.
#include "runner/function/BuiltinTables.h"

#include "runner/function/FunctionTable.h"
#include "runner/vm/VM_Exec.h"
#include "runner/extension/Extension.h"
#include "runner/function/Function_Date.h"
#include "runner/function/Function_Debug.h"
#include "runner/function/Function_Event.h"
#include "runner/function/Function_Gif.h"
#include "runner/function/Function_Platform.h"
#include "runner/function/Function_Run.h"
#include "runner/function/Function_Variable.h"

namespace {

constexpr BuiltinRow kMisc[] = {
    // Events
    {"event_inherited", F_event_inherited, 0},
    {"event_perform", F_event_perform, 2},
    {"event_perform_object", F_event_perform_object, 3},
    {"event_user", F_event_user, 1},
    {"event_perform_async", F_event_perform_async, 2},
    // Extensions and external calls
    {"external_define", F_ExternalDefine, -1},
    {"external_call", F_ExternalCall, -1},
    {"external_free", F_ExternalFree, 1},
    // Window handle
    {"window_handle", F_window_handle, 0},
    {"window_device", F_window_device, 0},
    {"window_post_message", F_window_post_message, 1},
    // Debug output and overlay
    {"show_debug_message", F_ShowDebugMessage, -1},
    {"show_debug_message_ext", F_ShowDebugMessageExt, 2},
    {"show_debug_overlay", F_show_debug_overlay, -1},
    {"show_debug_log", F_show_debug_log, 1},
    {"is_debug_overlay_open", F_is_debug_overlay_open, 0},
    {"debug_event", F_debug_event, -1},
    // Call stack
    {"debug_get_callstack", F_DebugGetCallstack, -1},
    // GIF recording
    {"gif_open", F_gif_open, -1},
    {"gif_add_surface", F_gif_add_surface, 3},
    {"gif_save", F_gif_save, 2},
    {"gif_save_buffer", F_gif_save_buffer, 1},
    // Alarms
    {"alarm_set", F_alarm_set, 2},
    {"alarm_get", F_alarm_get, 1},
    // Variables and structs
    {"variable_global_exists", F_variable_global_exists, 1},
    {"variable_global_get", F_variable_global_get, 1},
    {"variable_global_set", F_variable_global_set, 2},
    {"variable_instance_exists", F_struct_exists, 2},
    {"variable_struct_exists", F_struct_exists, 2},
    {"struct_exists", F_struct_exists, 2},
    {"struct_exists_from_hash", F_struct_exists_from_hash, 2},
    {"variable_instance_get", F_struct_get, 2},
    {"variable_struct_get", F_struct_get, 2},
    {"struct_get", F_struct_get, 2},
    {"struct_get_from_hash", F_struct_get_from_hash, 2},
    {"variable_instance_set", F_struct_set, 3},
    {"variable_struct_set", F_struct_set, 3},
    {"struct_set", F_struct_set, 3},
    {"struct_set_from_hash", F_struct_set_from_hash, 3},
    {"variable_struct_set_pre", F_variable_struct_set_pre, 3},
    {"variable_struct_set_post", F_variable_struct_set_post, 3},
    {"variable_instance_get_names", F_struct_get_names, 1},
    {"variable_struct_get_names", F_struct_get_names, 1},
    {"struct_get_names", F_struct_get_names, 1},
    {"variable_instance_names_count", F_struct_names_count, 1},
    {"variable_struct_names_count", F_struct_names_count, 1},
    {"struct_names_count", F_struct_names_count, 1},
    {"variable_struct_remove", F_struct_remove, 2},
    {"struct_remove", F_struct_remove, 2},
    {"struct_remove_from_hash", F_struct_remove_from_hash, 2},
    {"struct_foreach", F_struct_foreach, 2},
    {"variable_get_hash", F_variable_get_hash, 1},
    {"static_get", F_static_get, 1},
    {"static_set", F_static_set, 2},
    {"variable_clone", F_variable_clone, -1},
    // Collector
    {"gc_collect", F_gc_collect, 0},
    {"gc_enable", F_gc_enable, 1},
    {"gc_is_enabled", F_gc_is_enabled, 0},
    {"gc_get_stats", F_gc_get_stats, 0},
    {"gc_target_frame_time", F_gc_target_frame_time, 1},
    {"gc_get_target_frame_time", F_gc_get_target_frame_time, 1},
    // Clipboard
    {"clipboard_has_text", F_clipboard_has_text, 0},
    {"clipboard_set_text", F_clipboard_set_text, 1},
    {"clipboard_get_text", F_clipboard_get_text, 0},
    // Dates and times
    {"date_current_datetime", F_date_current_datetime, 0},
    {"date_create_datetime", F_date_create_datetime, 6},
    {"date_valid_datetime", F_date_valid_datetime, 6},
    {"date_inc_year", F_date_inc_year, 2},
    {"date_inc_month", F_date_inc_month, 2},
    {"date_inc_week", F_date_inc_week, 2},
    {"date_inc_day", F_date_inc_day, 2},
    {"date_inc_hour", F_date_inc_hour, 2},
    {"date_inc_minute", F_date_inc_minute, 2},
    {"date_inc_second", F_date_inc_second, 2},
    {"date_get_year", F_date_get_year, 1},
    {"date_get_month", F_date_get_month, 1},
    {"date_get_week", F_date_get_week, 1},
    {"date_get_day", F_date_get_day, 1},
    {"date_get_hour", F_date_get_hour, 1},
    {"date_get_minute", F_date_get_minute, 1},
    {"date_get_second", F_date_get_second, 1},
    {"date_get_weekday", F_date_get_weekday, 1},
    {"date_get_day_of_year", F_date_get_day_of_year, 1},
    {"date_get_hour_of_year", F_date_get_hour_of_year, 1},
    {"date_get_minute_of_year", F_date_get_minute_of_year, 1},
    {"date_get_second_of_year", F_date_get_second_of_year, 1},
    {"date_year_span", F_date_year_span, 2},
    {"date_month_span", F_date_month_span, 2},
    {"date_week_span", F_date_week_span, 2},
    {"date_day_span", F_date_day_span, 2},
    {"date_hour_span", F_date_hour_span, 2},
    {"date_minute_span", F_date_minute_span, 2},
    {"date_second_span", F_date_second_span, 2},
    {"date_compare_datetime", F_date_compare_datetime, 2},
    {"date_compare_date", F_date_compare_date, 2},
    {"date_compare_time", F_date_compare_time, 2},
    {"date_date_of", F_date_date_of, 1},
    {"date_time_of", F_date_time_of, 1},
    {"date_datetime_string", F_date_datetime_string, 1},
    {"date_date_string", F_date_date_string, 1},
    {"date_time_string", F_date_time_string, 1},
    {"date_days_in_month", F_date_days_in_month, 1},
    {"date_days_in_year", F_date_days_in_year, 1},
    {"date_leap_year", F_date_leap_year, 1},
    {"date_is_today", F_date_is_today, 1},
    {"date_set_timezone", F_date_set_timezone, 1},
    {"date_get_timezone", F_date_get_timezone, 0},
    // Game speed
    {"game_set_speed", F_game_set_speed, 2},
    {"game_get_speed", F_game_get_speed, 2},
    // Extensions and external calls
    {"extension_exists", F_ExtensionExists, 1},
    {"extension_get_version", F_ExtensionGetVersion, 1},
    {"extension_get_options", F_ExtensionGetOptions, 1},
    {"extension_get_option_count", F_ExtensionGetOptionCount, 1},
    {"extension_get_option_names", F_ExtensionGetOptionNames, 1},
    {"extension_get_option_value", F_ExtensionGetOptionValue, 2},
};
static_assert(sizeof(kMisc) / sizeof(kMisc[0]) == 115);

} // namespace

// The flex-panel rows come first, then this table.
void Misc_RegisterBuiltins()
{
    FlexPanel_RegisterFunctions();
    FunctionTable_Register<kMisc>();
}
