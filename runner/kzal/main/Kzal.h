// The audio layer's entry points: the flat interface through which the runner (runner/sound) drives
// the layer. Every entry returns a status (KzalHost.h: 0 success, 1 failed, 2 not initialised, 3 a
// null out-parameter, 4 not allowed, 5 an index or handle that maps to nothing, 6 a voice id that
// maps to no playing voice, 7 a bad value or name, 8 nothing more) and hands results back through
// out-parameters; on any status but 0 and 8 the last-error text (KZAL_GetLastError) says why.
// Entries never throw and leave the state as it was when they fail.
//
// Ids: below 400000 a sound (data-file slot, 100000 + buffer sound, 200000 + play queue, 300000 +
// stream), from 400000 on a voice (ids count up from 400001 for the whole run). "Asset lookup"
// fails with 5 "Index did not map to an existing audio asset\n"; "voice lookup" (an active,
// non-stopping voice) with 6 "Index did not map to an existing sound instance\n".
//
// Calling order: the data-file readers call KZAL_AudioCreate, KZAL_GroupCreate and
// KZAL_GroupSetAssetData before the layer starts; then KZAL_Init; then any entry, with KZAL_Tick
// once per frame and KZAL_SubTick after each instance update; KZAL_Quit at the end (KZAL_Init may
// start the layer again; voice ids keep counting).
//
// Entries of later parts of the layer (buses and effects, audio input) join this header as they
// land.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "runner/kzal/host/KzalHost.h"

// The description of one data-file sound. Flags: below 100, streamed and compressed both equal
// (flags > 0); 100 streamed from `path` and compressed; 101 an uncompressed image in memory; 102 a
// compressed image decoded while playing; 103 a compressed image decoded whole when prepared; any
// other value none of these.
struct AudioAssetDesc {
    const char* name = nullptr;
    const char* path = nullptr;
    int32_t flags = 101;
    float gain = 1.0f;
    int32_t groupId = 0;
    int32_t indexInGroup = 0;
    float duration = -1.0f;  // seconds; -1 when not known
};

// The play request (defaults as the runner's play built-ins start from).
struct SoundPlayParams {
    int32_t kind = 0;          // 0 plain, 1 at a position, 2 on an emitter
    int32_t sound = -1;
    double priority = 0.0;
    uint8_t loop = 0;
    double gain = 1.0;
    double offset = -1.0;      // seconds; -1: from the sound's start position
    double pitch = 1.0;
    uint32_t listenerMask = 1;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float falloffRef = 0.0f, falloffMax = 0.0f, falloffFactor = 1.0f;
    int32_t emitter = -1;
};

struct AudioEndedEvent {
    int32_t voiceId;
    int32_t assetId;
    uint8_t wasStopped;  // 1: a stop, a failed decode or a voice-count change ended it
};

// position xyz, velocity xyz, look-at xyz, up xyz.
struct KzalListenerData {
    float values[12];
};
struct KzalListenerInfo {
    const char* name;  // "default"
    uint32_t mask;     // 1 << index
    int32_t index;
};

// One record per source of the context.
struct KzalDebugRecord {
    int32_t source;
    int32_t buffer;       // -1 when none
    const char* label;    // the buffer's label, "none" without one
    int32_t bus;          // -1 when none
    int32_t buffersQueued;
    int32_t gain;         // x 65535
    int32_t frames;       // read position
    float seconds;        // frames / the buffer's rate; 0 without a buffer
    int32_t state;        // 0 initial, 1 starting, 2 playing, 3 paused, 4 fading out, 5 stopped
};

// One byte range of a play queue given back (KZAL_QueueGetEvents).
struct AudioQueueEvent {
    int32_t queueId;
    int32_t bufferId;  // the runner buffer of the range; -1 when no buffer sound matched
    uint8_t shutdown;  // 1 when the queue was freed with the range still queued
};

struct KzalDebugSignal {
    const float* data;
    int32_t channels;
    int32_t frames;
};

// ---- Engine ----
int32_t KZAL_Init();
int32_t KZAL_Quit();
int32_t KZAL_Tick();
int32_t KZAL_SubTick();
// n = max(count, 0), at most kAudioMaxVoices (4096; a larger count logs a warning and uses the
// limit). Nothing when n is the current limit; otherwise every voice stops at once, the sources are
// made anew and every outstanding voice is reported ended, stopped.
int32_t KZAL_EngineSetNumVoices(int32_t count);
int32_t KZAL_EngineSetFalloffModel(int32_t model);
int32_t KZAL_EngineIsAvailable(uint8_t* out);
int32_t KZAL_EngineGetSampleRate(int32_t* out);
int32_t KZAL_EngineGetNumSources(int32_t* out);
// At most `capacity` records (ours; size it with KZAL_EngineGetNumSources); *written gets how many.
int32_t KZAL_EngineGetDebugInfo(KzalDebugRecord* out, int32_t capacity, int32_t* written);
int32_t KZAL_EngineGetNumEmitters(int32_t* lastIndex, int32_t* slotCount, int32_t* activeCount);
int32_t KZAL_EngineSetDebugMode(uint8_t on);
int32_t KZAL_EngineAcquireDebugSignal(KzalDebugSignal* out);
int32_t KZAL_EngineReleaseDebugSignal();
// Ours: renders `frames` frames on a stepped or frame-locked WAV device now (tests, "-audiowav").
// 2 without a device, 4 when the device is not stepped.
int32_t KZAL_EngineStepDevice(uint32_t frames);
int32_t KZAL_DbToLin(double decibels, double* out);
int32_t KZAL_LinToDb(double value, double* out);

// ---- Sounds and voices ----
// `imageBytes` (ours): how many bytes from `image` on belong to the entry; the sound's length
// prefix must fit in them.
int32_t KZAL_AudioCreate(const AudioAssetDesc* desc, int32_t* index);
int32_t KZAL_GroupSetAssetData(int32_t groupId, int32_t indexInGroup, const uint8_t* image, uint64_t imageBytes);
int32_t KZAL_AudioFind(const char* name, int32_t* index);
int32_t KZAL_AudioExists(int32_t id, uint8_t* out);
int32_t KZAL_AudioGetNumIds(int32_t* out);
// Writes at most `capacity` ids (ours: the count a caller sized for); *written gets how many.
int32_t KZAL_AudioGetIds(int32_t* out, int32_t capacity, int32_t* written);
int32_t KZAL_AudioGetName(int32_t id, const char** out);
int32_t KZAL_AudioGetPath(int32_t id, const char** out);
int32_t KZAL_AudioGetType(int32_t id, int32_t* out);
int32_t KZAL_AudioGetDuration(int32_t id, float* out);
int32_t KZAL_AudioGetGroupId(int32_t id, int32_t* out);
int32_t KZAL_AudioGetIdFromVoice(int32_t voiceId, int32_t* out);
int32_t KZAL_AudioGetGain(int32_t id, float* out);
int32_t KZAL_AudioGetPitch(int32_t id, float* out);
int32_t KZAL_AudioGetListenerMask(int32_t id, uint32_t* out);
int32_t KZAL_AudioSetGain(int32_t id, float gain, int32_t timeMs);
int32_t KZAL_AudioSetPitch(int32_t id, float pitch);
int32_t KZAL_AudioSetListenerMask(int32_t voiceId, uint32_t mask);
int32_t KZAL_AudioPlay(const SoundPlayParams* params, int32_t* voiceId);
int32_t KZAL_AudioStop(int32_t id);
int32_t KZAL_AudioStopAll(uint8_t immediate);
int32_t KZAL_AudioPause(int32_t id);
int32_t KZAL_AudioResume(int32_t id);
int32_t KZAL_AudioPauseAll();
int32_t KZAL_AudioResumeAll();
int32_t KZAL_AudioIsPaused(int32_t id, uint8_t* out);
int32_t KZAL_AudioIsPlaying(int32_t id, uint8_t* out);
int32_t KZAL_AudioGetPlaybackPosition(int32_t id, float* out);
int32_t KZAL_AudioSetPlaybackPosition(int32_t id, float seconds);
int32_t KZAL_AudioPopEndedEvent(AudioEndedEvent* out);

// ---- Loop points ----
int32_t KZAL_LoopGetStart(int32_t id, double* out);
int32_t KZAL_LoopGetEnd(int32_t id, double* out);
int32_t KZAL_LoopGetState(int32_t voiceId, uint8_t* out);
int32_t KZAL_LoopSetStart(int32_t id, double seconds);
int32_t KZAL_LoopSetEnd(int32_t id, double seconds);
int32_t KZAL_LoopSetState(int32_t voiceId, uint8_t on);

// ---- Emitters ----
int32_t KZAL_EmitterCreate(int32_t* index);
int32_t KZAL_EmitterExists(int32_t index, uint8_t* out);
int32_t KZAL_EmitterFree(int32_t index);
int32_t KZAL_EmitterSetPosition(int32_t index, double x, double y, double z);
int32_t KZAL_EmitterSetVelocity(int32_t index, double x, double y, double z);
int32_t KZAL_EmitterGetPosition(int32_t index, float* xyz);
int32_t KZAL_EmitterGetVelocity(int32_t index, float* xyz);
int32_t KZAL_EmitterSetFalloff(int32_t index, double reference, double maximum, double factor);
int32_t KZAL_EmitterSetGain(int32_t index, double gain);
int32_t KZAL_EmitterSetPitch(int32_t index, double pitch);
int32_t KZAL_EmitterSetListenerMask(int32_t index, uint32_t mask);
int32_t KZAL_EmitterGetGain(int32_t index, float* out);
int32_t KZAL_EmitterGetPitch(int32_t index, float* out);
int32_t KZAL_EmitterGetListenerMask(int32_t index, uint32_t* out);
int32_t KZAL_EmitterSetBus(int32_t index, int32_t busId);
int32_t KZAL_EmitterGetBus(int32_t index, int32_t* busId);

// ---- Listeners (one listener, index 0) ----
int32_t KZAL_ListenerGetCount(int32_t* out);
int32_t KZAL_ListenerGetInfo(int32_t index, KzalListenerInfo* out);
int32_t KZAL_ListenerGetData(int32_t index, KzalListenerData* out);
int32_t KZAL_ListenerSetPosition(int32_t index, double x, double y, double z);
int32_t KZAL_ListenerSetVelocity(int32_t index, double x, double y, double z);
int32_t KZAL_ListenerSetOrientation(int32_t index, double atX, double atY, double atZ, double upX, double upY,
                                    double upZ);
int32_t KZAL_ListenerGetGain(int32_t index, float* out);
int32_t KZAL_ListenerSetGain(int32_t index, double gain);
int32_t KZAL_ListenerGetGlobalMask(uint32_t* out);
int32_t KZAL_ListenerSetGlobalMask(uint32_t mask);

// ---- Buses and effects (bus 0 is the main bus) ----
// Every entry first needs the bus manager, else 2 "Audio mixer has not been initialised\n" (after
// the null check of an out-parameter), except KZAL_BusDestroy (bus 0 gives 4 "Cannot free main
// audio bus\n" even without it; otherwise 0 without it) and KZAL_EffectRelease (does nothing).
// An unknown bus gives 5 "Handle did not map to an existing audio bus\n", an unknown effect 5
// "Handle did not map to an existing audio effect\n".
int32_t KZAL_BusCreate(int32_t* busId);
int32_t KZAL_BusDestroy(int32_t busId);
// Every emitter routed to the bus goes back to the main bus; the main bus itself gives 4 "Cannot
// clear emitters on the main audio bus\n".
int32_t KZAL_BusClearEmitters(int32_t busId);
int32_t KZAL_BusGetNumEmitters(int32_t busId, int32_t* count);
// The indices of the active emitters routed to the bus, in slot order: at most `capacity` (ours)
// are written, *written gets how many.
int32_t KZAL_BusGetEmitterIds(int32_t busId, int32_t* out, int32_t capacity, int32_t* written);
// Parameter 0 bypass (0 or 1), 1 gain; others give 4 "Attempted to get unknown bus parameter\n" /
// "Attempted to set unknown bus parameter\n". Setting bypass takes any non-zero value as on.
int32_t KZAL_BusGetParameter(int32_t busId, int32_t param, double* out);
int32_t KZAL_BusSetParameter(int32_t busId, int32_t param, double value);
// The effect id in the slot, -1 when empty (or the slot is above 7).
int32_t KZAL_BusGetEffect(int32_t busId, int32_t slot, int32_t* effectId);
int32_t KZAL_BusSetEffect(int32_t busId, int32_t slot, int32_t effectId);
// A slot above 7 gives 7 "Attempted to clear a non-existent effect slot\n"; an empty one 4
// "Attempted to clear an empty bus slot\n" (after emptying it).
int32_t KZAL_BusClearEffect(int32_t busId, int32_t slot);
// A new engine effect of the type from `count` parameter values in index order (ours: missing
// ones take the table defaults), made for the output device's rate and channel count (48000 Hz
// stereo without a device); an unknown type gives 7 "Value does not map to an audio effect type\n".
int32_t KZAL_EffectCreate(int32_t type, const double* params, int32_t count, int32_t* effectId);
int32_t KZAL_EffectSetParameter(int32_t effectId, int32_t index, double value);
// Links the second effect into input 0 to 7 of the first, an EQ (ours: another kind gives 4 "Audio
// effect does not take sub-effects\n", another input 7).
int32_t KZAL_EffectSetSubEffect(int32_t effectId, int32_t input, int32_t subEffectId);
int32_t KZAL_EffectRelease(int32_t effectId);
// Ours: the output device's rate and channel count (48000 and 2 without a device).
void KZAL_GetDeviceFormat(int32_t* rate, int32_t* channels);

// ---- Audio groups (states 0 not loaded, 1 loading, 2 loaded, 3 unloading) ----
int32_t KZAL_GroupCreate(const char* name, int32_t* groupId);
int32_t KZAL_GroupGetCount(int32_t* out);
int32_t KZAL_GroupGetName(int32_t groupId, const char** out);
int32_t KZAL_GroupGetState(int32_t groupId, int32_t* out);
int32_t KZAL_GroupGetLoadProgress(int32_t groupId, double* out);
int32_t KZAL_GroupGetNumAssets(int32_t groupId, int32_t* out);
// The data-file slots whose group is the id, in slot order: at most `capacity` (ours) are written,
// *written gets how many.
int32_t KZAL_GroupGetAssetIds(int32_t groupId, int32_t* out, int32_t capacity, int32_t* written);
int32_t KZAL_GroupGetGain(int32_t groupId, float* out);
int32_t KZAL_GroupSetGain(int32_t groupId, float gain, int32_t timeMs);
// The layer keeps `image` while the group is loaded and hands it back (KZAL_GroupPopFreedData).
int32_t KZAL_GroupLoad(int32_t groupId, void* image);
int32_t KZAL_GroupUnload(int32_t groupId);
int32_t KZAL_GroupStopAll(int32_t groupId);
int32_t KZAL_GroupPopLoadedEvent(int32_t* groupId);
int32_t KZAL_GroupPopFreedData(void** out);

// ---- Sync groups (handles index the streaming system's registry) ----
int32_t KZAL_SyncGroupCreate(uint8_t looping, int32_t* index);
int32_t KZAL_SyncGroupFree(int32_t index);
int32_t KZAL_SyncGroupAddSound(int32_t index, int32_t soundId, int32_t* track);
int32_t KZAL_SyncGroupPlay(int32_t index);
int32_t KZAL_SyncGroupPause(int32_t index);
int32_t KZAL_SyncGroupResume(int32_t index);
int32_t KZAL_SyncGroupStop(int32_t index);
int32_t KZAL_SyncGroupGetPlaybackPosition(int32_t index, float* seconds);
int32_t KZAL_SyncGroupIsPlaying(int32_t index, uint8_t* out);
int32_t KZAL_SyncGroupIsPaused(int32_t index, uint8_t* out);

// ---- Buffer sounds, play queues and streams ----
// Formats: 1 unsigned 8-bit, any other value signed 16-bit; layouts: 1 stereo (interleaved), any
// other value mono. The bytes are not copied: they must outlive the buffer sound (the runner holds
// a reference on its buffer until the sound is freed).
int32_t KZAL_BufferSoundCreate(const uint8_t* bytes, int32_t runnerBufferId, int32_t format, int32_t sampleRate,
                               int32_t offset, int32_t length, int32_t layout, int32_t* soundId);
int32_t KZAL_BufferSoundFree(int32_t soundId, int32_t* runnerBufferId);
int32_t KZAL_QueueCreate(int32_t format, int32_t sampleRate, int32_t layout, uint8_t events, int32_t* queueId);
// A failed voice reservation frees the buffer sound it made (nothing stays behind).
int32_t KZAL_QueueBuffer(int32_t queueId, const uint8_t* bytes, int32_t runnerBufferId, int32_t offset,
                         int32_t length, int32_t* voiceId);
int32_t KZAL_QueueFree(int32_t queueId);
int32_t KZAL_QueueGetNumBuffers(int32_t queueId, int32_t* count);
int32_t KZAL_QueueGetNumEvents(int32_t* count);
// Copies at most `capacity` (ours) pending records in the order they were made and removes them;
// *written gets how many.
int32_t KZAL_QueueGetEvents(AudioQueueEvent* out, int32_t capacity, int32_t* written);
// The file is not opened here: its header is read for the duration, rate and channel count.
int32_t KZAL_StreamCreate(const char* path, int32_t* streamId);
int32_t KZAL_StreamFree(int32_t streamId);

// ---- Audio input (runner/kzal/input) ----
// Capture devices at 16000 Hz mono 16-bit. Every entry that takes a device index reads the list
// again first. Handles are reused oldest-freed first, so they are sparse after a stop.
int32_t KZAL_InputGetCount(int32_t* count);
int32_t KZAL_InputGetName(int32_t index, const char** name);
int32_t KZAL_InputStart(int32_t index, int32_t* handle);
int32_t KZAL_InputStop(int32_t handle);
int32_t KZAL_InputGetNumActive(int32_t* count);
// The live handles in ascending order: at most `capacity` written, *written gets how many.
int32_t KZAL_InputGetActiveHandles(int32_t* out, int32_t capacity, int32_t* written);
int32_t KZAL_InputGetAvailable(int32_t handle, int32_t* bytes);  // waiting samples x 2
int32_t KZAL_InputRead(int32_t handle, void* destination, int32_t size);
