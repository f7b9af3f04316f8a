// The built-ins of the runner shell: room changes, game end and restart, and debug output. They only
// record requests; the main loop carries them out after the frame.
#pragma once

// "Game.." group: room_goto, room_goto_next, room_goto_previous, room_restart, game_end,
// game_restart.
void Run_RegisterGameBuiltins();
// "Misc.." group: show_debug_message.
void Run_RegisterMiscBuiltins();
