// The interpreter's view of a running game: byte code reaches the room's instances, object indices,
// with-statement targets and the game's scripts through the scope installed here. It wraps the
// scope already in place (the built-in variable layer over the interpreter's struct default) and
// forwards to it what concerns a holder it has already been given.
//
// Main thread only.
#pragma once

// Installs the game scope over the current one (once; a second call while it is installed does
// nothing). Called at start-up after the built-in variable layer is in place.
void Run_InstallGameScope();
// Puts the wrapped scope back; a later install wraps whatever is current then.
void Run_ResetGameScope();
