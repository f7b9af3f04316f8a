// Quit requests from outside the process: SIGINT and SIGTERM. The first one is only recorded; the
// runner's message pumps (the frame loop's and the interpreter's, every few thousand branches)
// notice it and end the game through its normal end path, so even a script stuck in an endless
// loop can be stopped. A second signal while the first is still being handled ends the process at
// once with status 128 + the signal number. So does the first one when the normal end path has not
// ended the process within the grace time (kQuitGraceSeconds): a process stuck in a blocking call
// that no pump ever returns to (start-up, a read of a file that never ends) still ends on one signal.
#pragma once

// The grace time of a quit request, in seconds.
constexpr unsigned kQuitGraceSeconds = 10;

// Installs the handlers (again after a restart: harmless).
void QuitSignal_Install();
// Restores the previous handlers.
void QuitSignal_Uninstall();
// The signal number of the pending quit request, or 0 when none.
int QuitSignal_Pending();
// Forgets the pending request (the next signal is a first one again) and stops its grace timer.
void QuitSignal_Clear();
// Records a request as the handler does (tests; no grace timer is started).
void QuitSignal_Raise(int signal);
// Changes the grace time (tests).
void QuitSignal_SetGraceSeconds(unsigned seconds);
