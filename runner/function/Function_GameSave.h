// The game save and load built-ins: game_save and game_save_buffer write the snapshot at once;
// game_load and game_load_buffer queue it for the start of the next step (runner/run/GameSave.h).
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_game_save);
KZ_BUILTIN(F_game_load);
KZ_BUILTIN(F_game_save_buffer);
KZ_BUILTIN(F_game_load_buffer);
