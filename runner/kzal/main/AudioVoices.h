// The voice pool: a fixed set of voice slots, each with one source, and the rules by which a voice
// is taken, started, paused, resumed, faded out and given back.
//
// The voice list only grows (one record per slot, never null) up to the voice limit
// (AudioStreamingSystem_GetVoiceCount); the source array holds one source id per slot. Taking a voice
// (Audio_AcquireVoice):
//   1. a play queue reuses its one voice (refused while that voice plays);
//   2. the first slot that is neither active nor stopping (skipping play-queue voices whose source
//      still has buffers queued);
//   3. a new slot while the list is below the limit;
//   4. else steal: the lowest priority strictly below the requested one (ties: the lower slot),
//      considering decoded voices only for a sound that needs the decoder; the victim stops at once.
// A stopping voice has priority -3.4028235e38, so fading voices are stolen first; equal
// priorities never steal.
//
// Slot states: free -> active (started) -> stopping (fade under way) -> free; an immediate stop or
// a finished source returns an active voice to free at the next tick.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "runner/kzal/main/AudioVoice.h"

std::vector<AudioVoice*>& AudioVoice_List();
// The source of a voice's slot, or 0.
int32_t AudioVoice_SourceId(const AudioVoice* voice);
const std::vector<int32_t>& Audio_SourceIds();

// Makes n sources (the source array); logs the AL error block when that fails.
void Audio_CreateSources(int32_t n);
// Deletes every source and the source array.
void Audio_DeleteSources();
// Deletes every voice record (their fades leave the active list) and empties the list.
void Audio_DeleteVoices();

// The active, non-stopping voice with that id, or null.
AudioVoice* Audio_FindVoice(int32_t voiceId);
// The first voice playing that sound id that is not stopping (active or not), or null.
AudioVoice* Audio_FindQueueVoice(int32_t soundId);
AudioVoice* Audio_AcquireVoice(int32_t soundId, float priority);

// Starts the voice's source (see the .cpp); false on failure (the voice leaves its emitter).
// The ranges queued on a play queue's source that it has not finished playing (queued less
// processed); the caller checks the layer's error state.
int32_t Audio_SourceUnplayedRanges(int32_t source);
bool Audio_StartSoundNoise(AudioAsset* asset, AudioVoice* voice);
// A decoded voice placed at or past the end of its sound (of known duration) has nothing to play:
// its source is stopped at once and the voice ends as played to its end. True when it was.
bool Audio_EndDecodedVoicePastItsEnd(AudioVoice* voice, double seconds);
// Immediate: the source stops and the voice is released. Fade: the source fades out (or stops at
// once when paused, starting or silent) and the voice stays taken, stopping, until the tick sees
// its source stopped.
void Audio_StopSoundNoise(AudioVoice* voice, bool immediate);
// Clears active and stopping and takes the voice out of its emitter.
void Audio_ReleaseVoice(AudioVoice* voice);
void Audio_PauseSoundNoise(AudioVoice* voice);
void Audio_ResumeSoundNoise(AudioVoice* voice);
bool Audio_NoiseIsPaused(const AudioVoice* voice);
bool Audio_NoiseIsPlaying(const AudioVoice* voice);

// Gain (raised to 0 when below or NaN) and pitch (raised to 1.1754944e-38) of a sound or a voice,
// pushed to the sources of the affected active, non-stopping voices. A gain time other than 0 fades
// (a negative time sets at once); the sources follow on the next ticks.
void Audio_SetSoundGain(AudioAsset* asset, float gain, int32_t timeMs);
void Audio_SetVoiceGain(AudioVoice* voice, float gain, int32_t timeMs);
void Audio_SetSoundPitch(AudioAsset* asset, int32_t soundId, float pitch);
void Audio_SetVoicePitch(AudioVoice* voice, float pitch);
// Pushes the effective gain / pitch of one voice to its source.
void Audio_PushVoiceGain(AudioVoice* voice);
void Audio_PushVoicePitch(AudioVoice* voice);

// True when no active voice plays a sound of the group.
bool Audio_GroupIsSilent(int32_t groupId);
// Fade-stops every active voice whose sound belongs to the group.
void Audio_StopGroupVoices(int32_t groupId);

// The per-tick voice work of KZAL_Tick: release voices whose source stopped (step 4); push
// effective gains (step 9); push emitter positions and velocities (step 10).
void AudioVoices_ReleaseStopped();
void AudioVoices_PushGains();
void AudioVoices_PushEmitters();
