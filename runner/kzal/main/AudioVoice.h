// Voices: one playing instance of a sound, bound to one source of the source layer.
//
// A voice record is a slot of the voice pool (AudioVoices.h): it is made once and reused for every
// sound the slot plays. This header holds the record, the start parameters and what one voice
// does on its own: taking its settings from a start (AudioVoice_Init), setting up its source
// (ConfigureSource), the derived gain, pitch, start offset and bus, and its loop points.
//
// Effective gain = voice fade x sound fade x emitter gain x the sound's group fade; effective pitch
// = sound pitch x voice pitch x emitter pitch, held to [1/256, 256] (a decoded voice: [1/256, 4]).
// Neither includes the listener's gain, which belongs to the listener.
//
// A decoded voice (its sound is streamed or compressed) has its data fed by the decode worker: its
// loop and position changes go to the worker as commands instead of to the source.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "runner/kzal/main/GainFade.h"

struct AudioAsset;
struct AudioEmitter;
struct SoundPlayParams;
class AudioMixBus;

struct AudioVoice {
    uint8_t active = 0;     // playing, paused or starting
    uint8_t stopping = 0;   // fading out towards its stop
    uint8_t decoded = 0;    // fed by the decode worker
    int32_t slot = -1;      // index in the voice list and the source array
    uint32_t voiceId = 0;
    uint32_t soundId = 0;
    float priority = 1.0f;  // -3.4028235e38 while stopping
    uint8_t loop = 0;
    GainFade gain{1.0f};
    float startOffset = 0.0f;  // seconds; -1: the sound's start position
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    AudioEmitter* emitter = nullptr;
    double loopStart = 0.0;
    double loopEnd = 0.0;    // 0: the end of the sound
};

constexpr float kAudioStoppingPriority = -3.4028235e38f;

// The start parameters of one voice.
struct AudioStartParams {
    int32_t kind = 0;  // 0 plain, 1 at a point, 2 on an emitter
    float position[3] = {0, 0, 0};
    float falloffRef = 0.0f;
    float falloffMax = 1.0f;
    float falloffFactor = 1.0f;
    AudioAsset* asset = nullptr;
    int32_t soundId = -1;
    AudioEmitter* emitter = nullptr;
    int32_t emitterIndex = -1;
    float priority = 0.0f;
    uint8_t loop = 0;
    float gain = 1.0f;
    float offset = -1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;

    // Starts a voice: validate, take, configure, start the source, register with the end tracker
    // (the voice list's work, in AudioVoices.cpp). Answers the voice id, or -1 when refused.
    int32_t Play();
};

// From a play request: kind, position and falloff copied, sound and (active) emitter looked up,
// the numbers as floats.
void PlayRequest_FromParams(AudioStartParams* params, const SoundPlayParams& request);
// Without a request (play queues): no emitter, gain 1, offset -1, pitch 1, listener mask 1.
void PlayRequest_Init(AudioStartParams* params, int32_t soundId, float priority, bool loop);
// True when the start must be refused: no sound; the sound's audio group not loaded ("Error: Audio
// group for %s (%d) is not loaded\n"); kind 2 without an emitter ("Error: No emitter found for
// index %d\n") or with an inactive one ("Error: Emitter %d is inactive\n").
bool PlayRequest_Validate(const AudioStartParams& params);

// Takes a start: stopping cleared, the next voice id (from 400001, counting on for the whole run),
// the request's values, the sound's loop points; a kind-2 voice joins its emitter; then
// ConfigureSource.
void AudioVoice_Init(AudioVoice* voice, const AudioStartParams& params);
void ConfigureSource(AudioVoice* voice, const AudioStartParams& params);
// The next voice id that AudioVoice_Init will give (tests).
uint32_t AudioVoice_PeekNextId();

float AudioVoice_GetGain(const AudioVoice* voice);
// Clipped; logs "Warning: Source pitch was clipped to %f\n" (level 3) when clipping changed the
// value and, for a decoded voice held at 4, "Note: Compressed sounds have a lower pitch limit than
// uncompressed sounds\n" (level 4).
float AudioVoice_GetPitch(const AudioVoice* voice);
float AudioVoice_GetStartOffset(const AudioVoice* voice);
AudioMixBus* AudioVoice_GetBus(const AudioVoice* voice);
uint32_t AudioVoice_GetListenerMask(const AudioVoice* voice);
// False or 0 unless the voice is active, not stopping and has a slot.
bool AudioVoice_IsLooping(const AudioVoice* voice);
double AudioVoice_GetLoopStart(const AudioVoice* voice);
double AudioVoice_GetLoopEnd(const AudioVoice* voice);

// Clip against the voice's own loop points and its sound's duration (with the sound-level warnings),
// store, and apply to the source or the decode worker. Nothing for a voice that is not active, is
// stopping or has no slot.
void AudioVoice_SetLoopStart(AudioVoice* voice, double seconds);
void AudioVoice_SetLoopEnd(AudioVoice* voice, double seconds);
void AudioVoice_SetLoopState(AudioVoice* voice, bool on);
