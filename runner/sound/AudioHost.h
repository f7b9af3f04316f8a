// The runner's side of the audio layer's host interface: its five host tables and its clock.
//
// AudioHost_Install hands the audio layer the runner's allocator (the memory manager, cleared
// blocks), file system (the C library on the UTF-8 path), log function (the debug console, at most
// 1024 characters a message), mutexes (the runner's re-entrant Mutex) and threads (CThread), in
// that order, and points the layer's clock at the runner's clock (Timing_GetClock(), microseconds
// x 1000), whose sleeps are the thread table's sleep: tests that install a fake runner clock drive
// the audio layer's time with it. The layer's start-up (Audio_Init) calls it before the layer runs.
#pragma once
#include <cstdint>

// Installs the five tables and the clock; answers the first failing status (0 when all took).
int32_t AudioHost_Install();
// Puts the layer back on its C-runtime defaults (tests, and after the layer has shut down).
void AudioHost_Uninstall();
