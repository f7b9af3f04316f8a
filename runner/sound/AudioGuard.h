// The wrappers' guard rule as helpers, shared by the files of runner/sound (internal).
#pragma once
#include <cstdint>

#include "runner/sound/AudioInterface.h"

// Steps 1 and 2 of the guard rule (AudioInterface.h): true when the layer may be called; else
// silent with audio disabled, or the not-initialised warning naming `name`.
bool AudioGuard_Pass(const char* name);

// A getter: the default, overwritten by what the entry writes.
template <typename T, typename F>
T AudioGuard_Get(const char* name, T def, F&& entry)
{
    if (!AudioGuard_Pass(name)) return def;
    T out = def;
    Audio_CheckError(entry(&out));
    return out;
}

template <typename F>
void AudioGuard_Act(const char* name, F&& entry)
{
    if (AudioGuard_Pass(name)) Audio_CheckError(entry());
}
