// The runner's audio interface: the one thin layer between the audio built-ins and the audio
// layer's entry points (runner/kzal/main/Kzal.h). Every call from the runner into the audio layer
// goes through it.
//
// The guard rule, common to every wrapper below (each with its own name in the warning):
//   1. audio disabled ("-noaudio"): return the wrapper's default, silently;
//   2. the layer is not running (not started yet, or closed by Audio_Quit): print "Warning:
//      Prevented call into an uninitialised kzal from <wrapper>\n" on the debug console and return
//      the default;
//   3. otherwise call the layer's entry and pass its status to Audio_CheckError.
// Getters start their out-value at their default, so a failing entry yields the default.
//
// Audio_CheckError: statuses 0 and 8 say nothing; 1, 2, 3 and 6 print "Error: <the layer's
// text>" on the debug console; 4, 5 and 7 raise a script error whose message is exactly the
// layer's text while audio errors throw (the game's options; audio_throw_on_error), else print
// the same way; any other status is "Unknown kzal error - please report this as a bug!\n" by the
// rule of 4, 5 and 7.
//
// Layer state: 0 not started, 1 running (end of Audio_Init, even when a step reported an error),
// 2 closed (end of Audio_Quit). A new run of the runner in the same process starts again from 0.
//
// Adding a wrapper (later parts of the layer: buses and effects, sync groups, buffer sounds,
// queues, streams, input): one function named after the entry with "Audio" in place of "KZAL"
// ("Sound" in place of "Audio" for sounds), built with the helpers in AudioInterface.cpp, declared
// here under its family.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runner/kzal/main/Kzal.h"

// ---- Life ----
// Installs the runner's module hooks (all sounds stopped at game end, the layer shut down at
// shutdown) and puts the layer state back to "not started" for a new run.
void Audio_InstallModuleHooks();
// After the console line "Audio_Init()": the host tables, the layer (KZAL_Init), state 1, then the
// script-visible main bus struct (runner/sound/AudioBuses.h). The output device: the frame-locked
// WAV file of "-audiowav", else the silent device for "-headless" (and for runs without a display,
// whose window is offscreen), else the system's device (SDL2; the silent device with the two
// fallback lines when it does not open). Nothing when audio is disabled.
void Audio_Init();
void Audio_Quit();
// Once per main-loop iteration, with the frame lock held: ticks the layer; with the frame-locked
// WAV device, then renders rate / game speed frames (fractions carried from frame to frame).
void Audio_Tick();
void Audio_SubTick();

bool Audio_IsDisabled();
int32_t Audio_GetState();
bool Audio_GetThrowOnError();
void Audio_SetThrowOnError(bool on);
int32_t Audio_CheckError(int32_t status);

// ---- Engine ----
void Audio_EngineSetNumVoices(int32_t count);
void Audio_EngineSetFalloffModel(int32_t model);
bool Audio_EngineIsAvailable();
struct AudioEmitterCounts {
    int32_t lastIndex = 0, slotCount = 0, activeCount = 0;
};
AudioEmitterCounts Audio_EngineGetNumEmitters();
void Audio_EngineSetDebugMode(bool on);
// The debug signal (data null when none) and its release.
KzalDebugSignal Audio_EngineAcquireDebugSignal();
void Audio_EngineReleaseDebugSignal();
// One record per source (empty when none or on error).
std::vector<KzalDebugRecord> Audio_EngineGetDebugInfo();
double Audio_DbToLin(double decibels);
double Audio_LinToDb(double value);

// ---- Sounds and voices ----
// The play request with its defaults.
void SoundPlayParams_Init(SoundPlayParams* params);
// Starts a voice: the voice id, or -1. A sound streamed from a file that does not exist raises the
// script error "Failed to find streamed sound with path '%s'\n".
int32_t Audio_SoundPlay(const SoundPlayParams& params);
// Sound name -> index; -1 for an unknown name, without a message.
int32_t Audio_Find(const char* name);
bool Audio_SoundExists(int32_t id);
std::string Audio_SoundGetName(int32_t id);   // "<undefined>" by default
int32_t Audio_SoundGetType(int32_t id);       // -1 by default
double Audio_SoundGetDuration(int32_t id);    // -1 by default
int32_t Audio_SoundGetGroupId(int32_t id);    // -1 by default
int32_t Audio_SoundGetIdFromVoice(int32_t voiceId);  // -1 by default
double Audio_SoundGetGain(int32_t id);
double Audio_SoundGetPitch(int32_t id);       // 1 by default
uint32_t Audio_SoundGetListenerMask(int32_t id);
void Audio_SoundSetGain(int32_t id, float gain, int32_t timeMs);
void Audio_SoundSetPitch(int32_t id, float pitch);
void Audio_SoundSetListenerMask(int32_t voiceId, uint32_t mask);
void Audio_SoundStop(int32_t id);     // with the fade
void Audio_SoundStopAll();            // every voice, with the fade
void Audio_SoundPause(int32_t id);
void Audio_SoundResume(int32_t id);
void Audio_SoundPauseAll();
void Audio_SoundResumeAll();
bool Audio_SoundIsPaused(int32_t id);
bool Audio_SoundIsPlaying(int32_t id);
double Audio_SoundGetPlaybackPosition(int32_t id);
void Audio_SoundSetPlaybackPosition(int32_t id, float seconds);
std::vector<int32_t> Audio_SoundList();

// Script struct -> play request: starts from the defaults and reads the members by name ("sound",
// "priority", "loop", "gain" (below 0 -> 0), "offset" (-1 kept, below 0 -> 0), "pitch" (at least
// the smallest positive normal double), "emitter" (kind 2, the emitter's listener mask when it
// exists), else "position" (kind 1: "x", "y", "z", "falloff_ref", "falloff_max", "falloff_fac"),
// and last "listener_mask"). A missing member keeps its default.
struct KZObjectBase;
void SoundPlayParams_FromStruct(KZObjectBase* s, SoundPlayParams* params);

// ---- Streams (a file in the save area, else in the bundle) ----
// The sound id, or -1 after the script error "audio_create_stream: could not find file '%s'\n".
int32_t Audio_StreamCreate(const char* fileName);
int32_t Audio_StreamFree(int32_t soundId);  // 1 when freed, else -1

// ---- Buffer sounds and play queues (runner/sound/AudioWrappers.cpp) ----
// Argument errors are script errors with their texts; offset + length is checked in 64 bits. A
// buffer sound and each queued range hold one async reference on their buffer until freed or
// played out.
int32_t Audio_BufferSoundCreate(int32_t bufferId, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels);
bool Audio_BufferSoundFree(int32_t soundId);
int32_t Audio_QueueCreate(int32_t format, int32_t rate, int32_t channels);
int32_t Audio_QueueBuffer(int32_t queueId, int32_t bufferId, int32_t offset, int32_t length);
bool Audio_QueueFree(int32_t queueId);  // the queue's shutdown events are posted at once
int32_t Audio_QueueGetNumBuffers(int32_t queueId);
// One async reference less on a buffer ("Decrementing buffer ref count to less than zero\n" when
// it would fall below zero).
void Audio_ReleaseBufferRef(int32_t bufferId);

// ---- Sync groups ----
int32_t Audio_SyncGroupCreate(bool looping);  // -1 by default
void Audio_SyncGroupFree(int32_t group);
int32_t Audio_SyncGroupAddSound(int32_t group, int32_t soundId);  // -1 by default
void Audio_SyncGroupPlay(int32_t group);
void Audio_SyncGroupPause(int32_t group);
void Audio_SyncGroupResume(int32_t group);
void Audio_SyncGroupStop(int32_t group);
double Audio_SyncGroupGetPlaybackPosition(int32_t group);
bool Audio_SyncGroupIsPlaying(int32_t group);
bool Audio_SyncGroupIsPaused(int32_t group);

// ---- Records as new ds_maps (-1 by default) ----
int32_t Audio_ListenerGetInfoMap(int32_t index);  // "name", "mask", "index"
int32_t Audio_ListenerGetDataMap(int32_t index);  // "x" ... "up_z"

// ---- Audio input ----
int32_t Audio_InputGetCount();
// {"name", "index", "data_format": 4, "sample_rate": 16000, "channels": 0}, or -1.
int32_t Audio_InputGetInfo(int32_t index);
int32_t Audio_InputStart(int32_t index);  // the handle, -1 by default
int32_t Audio_InputStop(int32_t handle);  // 0 on success, else -1

// ---- Audio events (runner/sound/AudioEvents.cpp) ----
// The tick's event steps: voices that ended (subtype 80), played-out queue ranges (74), loaded
// groups (72, after the pending-group step), recorded input (73). Each guarded under its own name.
void Audio_GenerateEndOfPlaybackEvents();
void Audio_GenerateQueueEvents();
void Audio_TickGroups();
void Audio_TickInputs();
// Once after the first room has started: subtype 75, "available" or "unavailable".
void Audio_PostSystemStatus();

// ---- Loop points ----
double Audio_LoopGetStart(int32_t id);
double Audio_LoopGetEnd(int32_t id);
bool Audio_LoopGetState(int32_t voiceId);
void Audio_LoopSetStart(int32_t id, double seconds);
void Audio_LoopSetEnd(int32_t id, double seconds);
void Audio_LoopSetState(int32_t voiceId, bool on);

// ---- Emitters ----
int32_t Audio_EmitterCreate();  // -1 by default
bool Audio_EmitterExists(int32_t index);
void Audio_EmitterFree(int32_t index);
void Audio_EmitterSetPosition(int32_t index, double x, double y, double z);
void Audio_EmitterSetVelocity(int32_t index, double x, double y, double z);
struct AudioVector {
    float x = 0, y = 0, z = 0;
};
AudioVector Audio_EmitterGetPosition(int32_t index);
AudioVector Audio_EmitterGetVelocity(int32_t index);
void Audio_EmitterSetFalloff(int32_t index, double reference, double maximum, double factor);
void Audio_EmitterSetGain(int32_t index, double gain);
void Audio_EmitterSetPitch(int32_t index, double pitch);
void Audio_EmitterSetListenerMask(int32_t index, uint32_t mask);
double Audio_EmitterGetGain(int32_t index);
double Audio_EmitterGetPitch(int32_t index);          // 1 by default
uint32_t Audio_EmitterGetListenerMask(int32_t index); // 1 by default
// By bus id (the script bus structs wrap these when buses land). -1 by default.
void Audio_EmitterSetBusId(int32_t index, int32_t busId);
int32_t Audio_EmitterGetBusId(int32_t index);

// ---- Listener ----
int32_t Audio_ListenerGetCount();
bool Audio_ListenerGetInfo(int32_t index, KzalListenerInfo* out);  // false by default
bool Audio_ListenerGetData(int32_t index, KzalListenerData* out);  // false by default
void Audio_ListenerSetPosition(int32_t index, double x, double y, double z);
void Audio_ListenerSetVelocity(int32_t index, double x, double y, double z);
void Audio_ListenerSetOrientation(int32_t index, double atX, double atY, double atZ, double upX, double upY,
                                  double upZ);
double Audio_ListenerGetGain(int32_t index);
void Audio_ListenerSetGain(int32_t index, double gain);
uint32_t Audio_ListenerGetGlobalMask();
void Audio_ListenerSetGlobalMask(uint32_t mask);

// ---- Audio groups ----
bool Audio_GroupIsLoaded(int32_t groupId);  // state 2
std::string Audio_GroupGetName(int32_t groupId);  // "<undefined>" by default
double Audio_GroupGetLoadProgress(int32_t groupId);
double Audio_GroupGetGain(int32_t groupId);
void Audio_GroupSetGain(int32_t groupId, float gain, int32_t timeMs);
void Audio_GroupStopAll(int32_t groupId);
bool Audio_GroupUnload(int32_t groupId);
std::vector<int32_t> Audio_GroupGetAssetIds(int32_t groupId);
// Groups past 0 from their files "audiogroup%d.dat" in the bundle (runner/sound/AudioGroupFiles.cpp):
// false for group 0, an unknown group (silent), a busy or loaded group ("audio_group_load() ->
// Group '%s' is %s\n") or an unreadable file ("Failed to load %s\n"). The file joins the pending
// list and the pending step runs at once.
bool Audio_GroupLoad(int32_t groupId);
// The check and attach of one group file image (the pending step's first half): false with
// "Format error loading %s, id=%08x, size=%08x\n" for a file under 20 bytes, another tag or a
// zero size, and false (with the AUDO reader's message) when an entry lies outside the file.
bool Audio_GroupFileAttach(const uint8_t* image, int32_t size, int32_t groupId, const char* name);
// The pending step: every read file is checked ("Format error loading %s, id=%08x, size=%08x\n"
// and freed when it is not a group file), its entries attached and its image handed to the layer.
void Audio_RunPendingGroups();
// Frees the pending files that were never handed over (layer shutdown).
void Audio_DropPendingGroups();

// ---- The data file's sounds as assets (asset lookup by name, asset_get_ids ...) ----
// Only the disabled flag is checked (the sounds exist from the data file's load on, before the
// layer starts); nothing is printed.
int32_t Audio_AssetFind(const char* name);  // -1 when none
bool Audio_AssetExists(int32_t index);
const char* Audio_AssetName(int32_t index);  // null when none
void Audio_AssetIds(std::vector<int32_t>& out);

// ---- The data file (runner/sound/AudioDataFile.cpp) ----
// The SOND, AGRP and AUDO chunk loaders of the dispatcher. With audio disabled they read nothing
// (and let the load go on). A chunk whose counts or offsets do not fit the chunk or the file fails
// the load with a message naming the chunk and the offset.
struct CChunk;
bool Sound_Load(const CChunk& chunk);
bool AudioGroup_Load(const CChunk& chunk);
bool Audio_LoadData(const CChunk& chunk);
// The AUDO body of the data file or of a group file: entry offsets count from `base`, whose
// `baseSize` bytes bound every entry. Entries go to the sounds of `groupId` by index.
bool Audio_ReadAUDO(const uint8_t* body, uint32_t bodySize, const uint8_t* base, uint64_t baseSize, int32_t groupId,
                    const char* where);
