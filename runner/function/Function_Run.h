// The built-ins of the runner shell: room changes, game end and restart, and debug output. They only
// record requests; the main loop carries them out after the frame. The game and miscellaneous module
// tables (BuiltinTables.h) register them.
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_RoomGoto);
KZ_BUILTIN(F_RoomGotoNext);
KZ_BUILTIN(F_RoomGotoPrevious);
KZ_BUILTIN(F_RoomRestart);
KZ_BUILTIN(F_GameEnd);
KZ_BUILTIN(F_GameRestart);
KZ_BUILTIN(F_ShowDebugMessage);
