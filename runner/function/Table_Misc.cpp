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
#include "runner/function/Function_Run.h"

namespace {

constexpr BuiltinRow kMisc[] = {
    // Events
    {"event_inherited", kNotImplemented, 0},
    {"event_perform", kNotImplemented, 2},
    {"event_perform_object", kNotImplemented, 3},
    {"event_user", kNotImplemented, 1},
    {"event_perform_async", kNotImplemented, 2},
    // Extensions and external calls
    {"external_define", F_ExternalDefine, -1},
    {"external_call", F_ExternalCall, -1},
    {"external_free", F_ExternalFree, 1},
    // Window handle
    {"window_handle", kNotImplemented, 0},
    {"window_device", kNotImplemented, 0},
    {"window_post_message", kNotImplemented, 1},
    // Debug output and overlay
    {"show_debug_message", F_ShowDebugMessage, -1},
    {"show_debug_message_ext", F_ShowDebugMessageExt, 2},
    {"show_debug_overlay", kNotImplemented, -1},
    {"show_debug_log", kNotImplemented, 1},
    {"is_debug_overlay_open", kNotImplemented, 0},
    {"debug_event", kNotImplemented, -1},
    // Call stack
    {"debug_get_callstack", F_DebugGetCallstack, -1},
    // GIF recording
    {"gif_open", kNotImplemented, -1},
    {"gif_add_surface", kNotImplemented, 3},
    {"gif_save", kNotImplemented, 2},
    {"gif_save_buffer", kNotImplemented, 1},
    // Alarms
    {"alarm_set", kNotImplemented, 2},
    {"alarm_get", kNotImplemented, 1},
    // Variables and structs
    {"variable_global_exists", kNotImplemented, 1},
    {"variable_global_get", kNotImplemented, 1},
    {"variable_global_set", kNotImplemented, 2},
    {"variable_instance_exists", kNotImplemented, 2},
    {"variable_struct_exists", kNotImplemented, 2},
    {"struct_exists", kNotImplemented, 2},
    {"struct_exists_from_hash", kNotImplemented, 2},
    {"variable_instance_get", kNotImplemented, 2},
    {"variable_struct_get", kNotImplemented, 2},
    {"struct_get", kNotImplemented, 2},
    {"struct_get_from_hash", kNotImplemented, 2},
    {"variable_instance_set", kNotImplemented, 3},
    {"variable_struct_set", kNotImplemented, 3},
    {"struct_set", kNotImplemented, 3},
    {"struct_set_from_hash", kNotImplemented, 3},
    {"variable_struct_set_pre", kNotImplemented, 3},
    {"variable_struct_set_post", kNotImplemented, 3},
    {"variable_instance_get_names", kNotImplemented, 1},
    {"variable_struct_get_names", kNotImplemented, 1},
    {"struct_get_names", kNotImplemented, 1},
    {"variable_instance_names_count", kNotImplemented, 1},
    {"variable_struct_names_count", kNotImplemented, 1},
    {"struct_names_count", kNotImplemented, 1},
    {"variable_struct_remove", kNotImplemented, 2},
    {"struct_remove", kNotImplemented, 2},
    {"struct_remove_from_hash", kNotImplemented, 2},
    {"struct_foreach", kNotImplemented, 2},
    {"variable_get_hash", kNotImplemented, 1},
    {"static_get", kNotImplemented, 1},
    {"static_set", kNotImplemented, 2},
    {"variable_clone", kNotImplemented, -1},
    // Collector
    {"gc_collect", kNotImplemented, 0},
    {"gc_enable", kNotImplemented, 1},
    {"gc_is_enabled", kNotImplemented, 0},
    {"gc_get_stats", kNotImplemented, 0},
    {"gc_target_frame_time", kNotImplemented, 1},
    {"gc_get_target_frame_time", kNotImplemented, 1},
    // Clipboard
    {"clipboard_has_text", kNotImplemented, 0},
    {"clipboard_set_text", kNotImplemented, 1},
    {"clipboard_get_text", kNotImplemented, 0},
    // Dates and times
    {"date_current_datetime", kNotImplemented, 0},
    {"date_create_datetime", kNotImplemented, 6},
    {"date_valid_datetime", kNotImplemented, 6},
    {"date_inc_year", kNotImplemented, 2},
    {"date_inc_month", kNotImplemented, 2},
    {"date_inc_week", kNotImplemented, 2},
    {"date_inc_day", kNotImplemented, 2},
    {"date_inc_hour", kNotImplemented, 2},
    {"date_inc_minute", kNotImplemented, 2},
    {"date_inc_second", kNotImplemented, 2},
    {"date_get_year", kNotImplemented, 1},
    {"date_get_month", kNotImplemented, 1},
    {"date_get_week", kNotImplemented, 1},
    {"date_get_day", kNotImplemented, 1},
    {"date_get_hour", kNotImplemented, 1},
    {"date_get_minute", kNotImplemented, 1},
    {"date_get_second", kNotImplemented, 1},
    {"date_get_weekday", kNotImplemented, 1},
    {"date_get_day_of_year", kNotImplemented, 1},
    {"date_get_hour_of_year", kNotImplemented, 1},
    {"date_get_minute_of_year", kNotImplemented, 1},
    {"date_get_second_of_year", kNotImplemented, 1},
    {"date_year_span", kNotImplemented, 2},
    {"date_month_span", kNotImplemented, 2},
    {"date_week_span", kNotImplemented, 2},
    {"date_day_span", kNotImplemented, 2},
    {"date_hour_span", kNotImplemented, 2},
    {"date_minute_span", kNotImplemented, 2},
    {"date_second_span", kNotImplemented, 2},
    {"date_compare_datetime", kNotImplemented, 2},
    {"date_compare_date", kNotImplemented, 2},
    {"date_compare_time", kNotImplemented, 2},
    {"date_date_of", kNotImplemented, 1},
    {"date_time_of", kNotImplemented, 1},
    {"date_datetime_string", kNotImplemented, 1},
    {"date_date_string", kNotImplemented, 1},
    {"date_time_string", kNotImplemented, 1},
    {"date_days_in_month", kNotImplemented, 1},
    {"date_days_in_year", kNotImplemented, 1},
    {"date_leap_year", kNotImplemented, 1},
    {"date_is_today", kNotImplemented, 1},
    {"date_set_timezone", kNotImplemented, 1},
    {"date_get_timezone", kNotImplemented, 0},
    // Game speed
    {"game_set_speed", kNotImplemented, 2},
    {"game_get_speed", kNotImplemented, 2},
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
