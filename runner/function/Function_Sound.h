// The audio family of built-ins: the script functions through which a game plays and controls
// sound (117 rows, from audio_listener_position; Table_Sound.cpp). Each routine reads its
// arguments, calls one wrapper of the runner's audio interface (runner/sound/AudioInterface.h) and
// stores the result; only the play functions do more than forward (they build a SoundPlayParams).
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

constexpr int32_t kSoundBuiltinCount = 117;

// Registers the whole table ("Sound.." group of InitVXLFunctions).
void Sound_RegisterBuiltins();

KZ_BUILTIN(F_AudioPlaySound);
KZ_BUILTIN(F_AudioStopSound);
KZ_BUILTIN(F_AudioStopAll);
KZ_BUILTIN(F_AudioPauseSound);
KZ_BUILTIN(F_AudioResumeSound);
KZ_BUILTIN(F_AudioIsPlaying);
KZ_BUILTIN(F_AudioSoundGain);
KZ_BUILTIN(F_AudioSoundPitch);
