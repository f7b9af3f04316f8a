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
// The optional trailing arguments of the positional play forms, from `first` on: gain (below 0 or
// not a number: 0), offset (-1 kept, else at least 0), pitch (at least the smallest positive
// normal double), listener mask; each only when given and not undefined.
struct SoundPlayParams;
void Sound_ReadPlayOptions(SoundPlayParams* p, int32_t argc, RValue* args, int32_t first);

KZ_BUILTIN(F_AudioPlaySound);
KZ_BUILTIN(F_AudioStopSound);
KZ_BUILTIN(F_AudioStopAll);
KZ_BUILTIN(F_AudioPauseSound);
KZ_BUILTIN(F_AudioResumeSound);
KZ_BUILTIN(F_AudioIsPlaying);
KZ_BUILTIN(F_AudioSoundGain);
KZ_BUILTIN(F_AudioSoundPitch);

// runner/function/Function_SoundMore.cpp
KZ_BUILTIN(F_AudioListenerPosition);
KZ_BUILTIN(F_AudioListenerVelocity);
KZ_BUILTIN(F_AudioListenerSetPosition);
KZ_BUILTIN(F_AudioListenerSetVelocity);
KZ_BUILTIN(F_AudioListenerOrientation);
KZ_BUILTIN(F_AudioListenerSetOrientation);
KZ_BUILTIN(F_AudioListenerGetData);
KZ_BUILTIN(F_AudioGetListenerCount);
KZ_BUILTIN(F_AudioGetListenerInfo);
KZ_BUILTIN(F_AudioGetListenerMask);
KZ_BUILTIN(F_AudioSetListenerMask);
KZ_BUILTIN(F_AudioMasterGain);
KZ_BUILTIN(F_AudioSetMasterGain);
KZ_BUILTIN(F_AudioGetMasterGain);
KZ_BUILTIN(F_AudioFalloffSetModel);
KZ_BUILTIN(F_AudioChannelNum);
KZ_BUILTIN(F_AudioSystem);
KZ_BUILTIN(F_AudioSystemIsAvailable);
KZ_BUILTIN(F_AudioSystemIsInitialised);
KZ_BUILTIN(F_AudioDebug);
KZ_BUILTIN(F_AudioThrowOnError);
KZ_BUILTIN(F_LinToDb);
KZ_BUILTIN(F_DbToLin);
KZ_BUILTIN(F_AudioPlaySoundAt);
KZ_BUILTIN(F_AudioPlaySoundOn);
KZ_BUILTIN(F_AudioPlaySoundExt);
KZ_BUILTIN(F_AudioEmitterCreate);
KZ_BUILTIN(F_AudioEmitterFree);
KZ_BUILTIN(F_AudioEmitterExists);
KZ_BUILTIN(F_AudioEmitterPosition);
KZ_BUILTIN(F_AudioEmitterVelocity);
KZ_BUILTIN(F_AudioEmitterGetX);
KZ_BUILTIN(F_AudioEmitterGetY);
KZ_BUILTIN(F_AudioEmitterGetZ);
KZ_BUILTIN(F_AudioEmitterGetVx);
KZ_BUILTIN(F_AudioEmitterGetVy);
KZ_BUILTIN(F_AudioEmitterGetVz);
KZ_BUILTIN(F_AudioEmitterFalloff);
KZ_BUILTIN(F_AudioEmitterGain);
KZ_BUILTIN(F_AudioEmitterPitch);
KZ_BUILTIN(F_AudioEmitterGetGain);
KZ_BUILTIN(F_AudioEmitterGetPitch);
KZ_BUILTIN(F_AudioEmitterSetListenerMask);
KZ_BUILTIN(F_AudioEmitterGetListenerMask);
KZ_BUILTIN(F_AudioPauseAll);
KZ_BUILTIN(F_AudioResumeAll);
KZ_BUILTIN(F_AudioIsPaused);
KZ_BUILTIN(F_AudioExists);
KZ_BUILTIN(F_AudioSoundIsPlayable);
KZ_BUILTIN(F_AudioGetType);
KZ_BUILTIN(F_AudioGetName);
KZ_BUILTIN(F_AudioSoundGetAsset);
KZ_BUILTIN(F_AudioSoundGetAudioGroup);
KZ_BUILTIN(F_AudioSoundLength);
KZ_BUILTIN(F_AudioSoundGetGain);
KZ_BUILTIN(F_AudioSoundGetPitch);
KZ_BUILTIN(F_AudioSoundSetTrackPosition);
KZ_BUILTIN(F_AudioSoundGetTrackPosition);
KZ_BUILTIN(F_AudioSoundSetListenerMask);
KZ_BUILTIN(F_AudioSoundGetListenerMask);
KZ_BUILTIN(F_AudioSoundLoop);
KZ_BUILTIN(F_AudioSoundGetLoop);
KZ_BUILTIN(F_AudioSoundLoopStart);
KZ_BUILTIN(F_AudioSoundLoopEnd);
KZ_BUILTIN(F_AudioSoundGetLoopStart);
KZ_BUILTIN(F_AudioSoundGetLoopEnd);
KZ_BUILTIN(F_AudioGroupLoad);
KZ_BUILTIN(F_AudioGroupUnload);
KZ_BUILTIN(F_AudioGroupIsLoaded);
KZ_BUILTIN(F_AudioGroupLoadProgress);
KZ_BUILTIN(F_AudioGroupName);
KZ_BUILTIN(F_AudioGroupStopAll);
KZ_BUILTIN(F_AudioGroupSetGain);
KZ_BUILTIN(F_AudioGroupGetGain);
KZ_BUILTIN(F_AudioGroupGetAssets);
KZ_BUILTIN(F_AudioCreateSyncGroup);
KZ_BUILTIN(F_AudioDestroySyncGroup);
KZ_BUILTIN(F_AudioPlayInSyncGroup);
KZ_BUILTIN(F_AudioStartSyncGroup);
KZ_BUILTIN(F_AudioPauseSyncGroup);
KZ_BUILTIN(F_AudioResumeSyncGroup);
KZ_BUILTIN(F_AudioStopSyncGroup);
KZ_BUILTIN(F_AudioSyncGroupGetTrackPos);
KZ_BUILTIN(F_AudioSyncGroupIsPlaying);
KZ_BUILTIN(F_AudioSyncGroupIsPaused);
KZ_BUILTIN(F_AudioSyncGroupDebug);
KZ_BUILTIN(F_AudioCreateBufferSound);
KZ_BUILTIN(F_AudioFreeBufferSound);
KZ_BUILTIN(F_AudioCreatePlayQueue);
KZ_BUILTIN(F_AudioFreePlayQueue);
KZ_BUILTIN(F_AudioQueueSound);
KZ_BUILTIN(F_AudioCreateStream);
KZ_BUILTIN(F_AudioDestroyStream);
KZ_BUILTIN(F_AudioGetRecorderCount);
KZ_BUILTIN(F_AudioGetRecorderInfo);
KZ_BUILTIN(F_AudioStartRecording);
KZ_BUILTIN(F_AudioStopRecording);
KZ_BUILTIN(F_AudioPlayMusic);
KZ_BUILTIN(F_AudioStopMusic);
KZ_BUILTIN(F_AudioPauseMusic);
KZ_BUILTIN(F_AudioResumeMusic);
KZ_BUILTIN(F_AudioMusicGain);
KZ_BUILTIN(F_AudioMusicIsPlaying);
