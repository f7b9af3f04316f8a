// The built-ins of the runner shell: room changes, game end and restart, and debug output. They only
// record requests; the main loop carries them out after the frame. The game and miscellaneous module
// tables (BuiltinTables.h) register them.
#pragma once
#include <string>
#include <vector>

#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_RoomGoto);
KZ_BUILTIN(F_RoomGotoNext);
KZ_BUILTIN(F_RoomGotoPrevious);
KZ_BUILTIN(F_RoomRestart);
KZ_BUILTIN(F_GameEnd);
// game_end as compiled code calls it directly: argument 0, when given, is the exit code.
void Builtin_GameEnd(int32_t argc, RValue** argv);
KZ_BUILTIN(F_GameRestart);
KZ_BUILTIN(F_GameChange);
KZ_BUILTIN(F_ShowDebugMessage);
KZ_BUILTIN(F_ShowDebugMessageExt);

// The numbered-placeholder substitution of the text built-ins: "{0}" .. "{n-1}" take the texts of
// the values, "{{" and "}}" give single braces, a placeholder with no value and a lone brace stay
// as written. With no values the format comes back unchanged (doubled braces included).
std::string Text_FormatPlaceholders(const char* format, const std::vector<std::string>& values);

// Prints a debug message on the output console with a line end. A text longer than 1024 bytes goes
// out in pieces of 1023 bytes (each below the console's own limit), the last one with the line end.
void DebugMessage_PrintText(const std::string& text);
