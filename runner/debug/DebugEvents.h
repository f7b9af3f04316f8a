// runner/debug: the debug tools. This file: the debugger's event log, the texts the runtime records
// for a remote debugger to collect (script messages, debug commands, room switches ...). The log
// is only filled when the game data leaves debugging enabled; it keeps at most 4,096 events until a
// debugger drains it, and notes that it overflowed.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runner/run/Console.h"

struct DebugEvent {
    int32_t kind; // 1 script and command texts, 2 game flow, 4 surfaces and textures
    std::string text;
};

constexpr int32_t kDebugEventLimit = 4096;

// Records an event: the text is formatted into 512 bytes (cut at 511 characters). Past the limit
// nothing is kept and the overflow flag is set.
void Debug_AddEvent(int32_t kind, const char* format, ...) KZ_PRINTF_FUNC(2, 3);
// Whether the game data leaves debugging enabled (the header's release byte is 0), which is when
// the runtime's producers record events.
bool Debug_EventsEnabled();
// Hands the recorded events over (oldest first) and empties the log and its overflow flag.
std::vector<DebugEvent> Debug_TakeEvents();
bool Debug_EventsOverflowed();
