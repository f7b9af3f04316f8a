// game_change: another runner process takes over from this one. The window state goes into the
// shared runner block, whose memory file the child inherits (its handle is published in the
// environment); the child is started with an argument vector (never through a shell), this
// runner shuts its subsystems down, waits until the child signals through the block's shown
// counter that it has taken over, and ends with exit code 0.
//
// Main thread only.
#pragma once

// `program` empty: this executable, in the current folder followed directly by `workingFolder`.
// `parameters` is split into arguments as the runner splits its command line (Runner_SplitCommandLine:
// bytes up to the space separate outside double quotes, which are removed). A null program
// does nothing. Returns only when the process could not be started ("CreateProcess() failed with
// error code: 0x%x\n"; the game goes on).
void Game_Change(const char* program, const char* parameters, const char* workingFolder);
