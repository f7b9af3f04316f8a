// The OpenAL-style source, buffer and listener calls of the audio layer.
//
// Every call works on the current context (AudioContext.h) and takes its lock for its whole run;
// without a current context a call does nothing. Sources and buffers are named by int32 ids.
// Errors are recorded, never thrown: a failing call sets the error in the context and in the
// process-wide value (kzalGetError) and leaves the source or buffer unchanged.
//
// Source state machine (states in KZOpenAL.h):
//   initial, stopped  --play-->  pending start (pending state playing)
//   paused            --play-->  playing
//   pending start     --play/pause-->  pending start (pending state playing / paused)
//   pending start     --data ready (and linked group ready)-->  the pending state
//   any but pending   --restart-->  pending start (pending state = old state)
//   playing           --pause-->  paused
//   playing (gain != 0) --fade stop-->  stopping (target gain 0; the mixer finishes it)
//   playing, paused, pending start, stopping --stop-->  stopped
//   playing (gain 0), paused, pending start --fade stop-->  stopped
// A source is in the active set (mixed) while playing or stopping.
#pragma once
#include <cstdint>

#include "runner/kzal/openal/AudioContext.h"

// ---- Sources ----
void kzalGenSources(int32_t count, int32_t* ids);
void kzalDeleteSources(int32_t count, const int32_t* ids);
void kzalSourcePlay(int32_t id);
void kzalSourcePlayv(int32_t count, const int32_t* ids);
void kzalSourcePause(int32_t id);
void kzalSourcePausev(int32_t count, const int32_t* ids);
void kzalSourceStop(int32_t id);
void kzalSourceStopv(int32_t count, const int32_t* ids);
// result: 0 when fading, 1 when stopped at once, unchanged otherwise.
void kzalSourceFadeStop(int32_t id, uint8_t* result);
void kzalSourceFadeStopv(int32_t count, const int32_t* ids, uint8_t* results);
void kzalSourceRestart(int32_t id);
void kzalSourcef(int32_t id, int32_t param, float value);
void kzalSource3f(int32_t id, int32_t param, float x, float y, float z);
void kzalSourcei(int32_t id, int32_t param, int32_t value);
void kzalSourcep(int32_t id, int32_t param, void* pointer);
void kzalSourced(int32_t id, int32_t param, double seconds);
void kzalSourceListenerMask(int32_t id, int32_t mask);
void kzalGetSourcef(int32_t id, int32_t param, float* out);
void kzalGetSourcei(int32_t id, int32_t param, int32_t* out);
void kzalSourceQueueBuffers(int32_t id, int32_t count, const int32_t* bufferIds);
void kzalDistanceModel(int32_t model);

// ---- Buffers ----
void kzalGenBuffers(int32_t count, int32_t* ids);
void kzalDeleteBuffers(int32_t count, const int32_t* ids);
bool kzalIsBuffer(int32_t id);
// The buffer refers to the caller's block; nothing is copied.
void kzalBufferData(int32_t id, uint32_t format, const void* data, int32_t size, int32_t frequency);
void kzalBufferStreamChunk(const KzalStreamChunk& chunk);
void kzalBufferName(int32_t id, const char* name);
void kzalBufferOwnData(int32_t id);
// Loop end - loop start in frames.
uint32_t ALBuffer_LoopLength(const ALBuffer* buffer);

// ---- Listener (the current context) ----
// 0x1004 position, 0x1006 velocity; other parameters: invalid enum.
void kzalListener3f(int32_t param, float x, float y, float z);
// 0x100A gain (>= 0, else invalid value); other parameters: invalid enum.
void kzalListenerf(int32_t param, float value);
// 0x1004 / 0x1006 as kzalListener3f; 0x100A as kzalListenerf; 0x100F orientation: at vector =
// values 0-2, up vector = values 3-5, unchecked; other parameters: invalid enum.
void kzalListenerfv(int32_t param, const float* values);

// ---- Render side (context lock held by the caller) ----
// Before each mix, for every source neither initial nor stopped: moves ready stream chunks into
// queued buffers and turns pending starts into their pending state once the data (and the linked
// group) is ready.
void BufferNewData(AudioContext* context, ALSource* source);
// Takes processed buffers off the front of the queue, handing each back to the stream and, with the
// report flag, to the processed-buffer record.
void Source_UnqueueProcessed(AudioContext* context, ALSource* source);
// Offset in seconds (0 without a current buffer or when initial, stopped or stopping).
double Source_OffsetSeconds(const ALSource* source);
