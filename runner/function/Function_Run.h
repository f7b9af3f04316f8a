// The built-ins of the runner shell: room changes, game end and restart, and debug output. They only
// record requests; the main loop carries them out after the frame.
#pragma once
#include <string>
#include <vector>

// "Game.." group: room_goto, room_goto_next, room_goto_previous, room_restart, game_end,
// game_restart.
void Run_RegisterGameBuiltins();
// "Misc.." group: show_debug_message, show_debug_message_ext.
void Run_RegisterMiscBuiltins();

// The numbered-placeholder substitution of the text built-ins: "{0}" .. "{n-1}" take the texts of
// the values, "{{" and "}}" give single braces, a placeholder with no value and a lone brace stay
// as written. With no values the format comes back unchanged (doubled braces included).
std::string Text_FormatPlaceholders(const char* format, const std::vector<std::string>& values);

// Prints a debug message on the output console with a line end. A text longer than 1024 bytes goes
// out in pieces of 1023 bytes (each below the console's own limit), the last one with the line end.
void DebugMessage_PrintText(const std::string& text);
