/*
 * Collects formatted event texts in one shared list until a debugger takes them. Once the list is
 * full, new events are dropped and the oldest stay. Draining also clears the overflow flag, so it
 * must be read first. Adding does not check whether events are enabled; callers do.
 */
#include "runner/debug/DebugEvents.h"

#include <cstdarg>
#include <cstdio>

#include "runner/datafile/DataFile.h"

namespace {
std::vector<DebugEvent> s_events;
bool s_overflowed = false;
} // namespace

void Debug_AddEvent(int32_t kind, const char* format, ...)
{
    if (s_events.size() >= size_t(kDebugEventLimit)) {
        s_overflowed = true;
        return;
    }
    char text[512];
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = '\0';
    va_end(args);
    if (s_events.capacity() == 0) s_events.reserve(64);
    s_events.push_back(DebugEvent{kind, text});
}

bool Debug_EventsEnabled()
{
    const CGameHeader& header = Game_GetHeader();
    return header.loaded && header.releaseByte == 0;
}

std::vector<DebugEvent> Debug_TakeEvents()
{
    std::vector<DebugEvent> taken;
    taken.swap(s_events);
    s_overflowed = false;
    return taken;
}

bool Debug_EventsOverflowed() { return s_overflowed; }
