/*
 * Wraps the KZAL audio layer for the runner: start-up, shutdown, the per-frame tick, and thin
 * calls for sounds, emitters, listeners and groups. A typical wrapper passes the guard (audio
 * enabled and s_state equal to 1), calls its KZAL entry and sends the status through
 * Audio_CheckError, which logs it or raises a script error. When the guard refuses, getters answer
 * a fixed default and setters do nothing. Audio_InstallModuleHooks resets the shared state,
 * Audio_Init makes the guard pass, and Audio_Quit closes it again. The asset functions at the end
 * go round the guard and stay silent on failure.
 */
#include "runner/sound/AudioInterface.h"

#include <cmath>
#include <limits>
#include <unordered_set>

#include "host/window/Window.h"
#include "runner/datafile/Options.h"
#include "runner/file/FileResolve.h"
#include "runner/kzal/openal/ALCdevice.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"
#include "runner/run/FrameTimer.h"
#include "runner/run/RunModules.h"
#include "runner/sound/AudioBuses.h"
#include "runner/sound/AudioGuard.h"
#include "runner/sound/AudioHost.h"
#include "runner/value/Error.h"

namespace {

// 0 before Audio_Init, 1 while the layer runs, 2 after Audio_Quit. The guard passes only at 1, so
// the other two values act alike for the wrappers.
int32_t s_state = 0;
// While this is false s_throw is ignored and the option from the data file decides; see
// Audio_GetThrowOnError.
bool s_throwSet = false;
bool s_throw = true;
// True when Audio_Tick itself advances the mix, by one frame's worth of samples per tick.
bool s_frameLocked = false;
// The fraction of a sample left over from earlier ticks, kept from 0 up to but not including 1.
double s_frameCarry = 0.0;
std::unordered_set<int32_t> s_streamed;  // stream sounds whose file is known to exist

constexpr int32_t kAudioBufferSoundFirst = 100000;  // ids from here on are not data-file sounds

bool Disabled() { return Runner_Settings().noAudio; }

// T must be the exact type the KZAL entry writes through its pointer. That is why flags are
// fetched as uint8_t and many gains as float, and converted only in the wrapper's return.
template <typename T, typename F>
T Get(const char* name, T def, F&& entry)
{
    return AudioGuard_Get(name, def, static_cast<F&&>(entry));
}

template <typename F>
void Act(const char* name, F&& entry)
{
    AudioGuard_Act(name, static_cast<F&&>(entry));
}

bool InterfaceGuard(const char* name) { return AudioGuard_Pass(name); }

// Does not pass the guard and ignores the final status: Audio_Quit calls it once the layer has
// shut down.
void FreeHandedBackBlocks()
{
    void* block = nullptr;
    while (KZAL_GroupPopFreedData(&block) == KZAL_OK) MemoryManager_Free(block);
}

}  // namespace

bool AudioGuard_Pass(const char* name)
{
    // Disabled is tested first, so a run without audio stays silent instead of logging a warning
    // for each call.
    if (Disabled()) return false;
    if (s_state != 1) {
        KZ_DEBUG_PRINTF("Warning: Prevented call into an uninitialised kzal from %s\n", name);
        return false;
    }
    return true;
}

// ---- Life ----

void Audio_InstallModuleHooks()
{
    // Puts the module back to its state before start-up, so that nothing from an earlier run
    // carries over. s_throw may keep its old value, because clearing s_throwSet already takes it
    // out of use.
    s_state = 0;
    s_throwSet = false;
    s_frameLocked = false;
    s_frameCarry = 0.0;
    s_streamed.clear();
    Audio_ResetBusStructs();
    // The hooks are wrapped in lambdas that go through the guarded functions, so stopping or
    // quitting before start-up ends in the guard. The status hook posts its event even then.
    Run_ModuleHooks().soundsStopAll = [] { Audio_SoundStopAll(); };
    Run_ModuleHooks().audioQuit = [] { Audio_Quit(); };
    Run_ModuleHooks().audioPostStatusEvent = [] { Audio_PostSystemStatus(); };
}

bool Audio_IsDisabled() { return Disabled(); }
int32_t Audio_GetState() { return s_state; }
bool Audio_GetThrowOnError() { return s_throwSet ? s_throw : Options_Get().audioErrorsAreScriptErrors; }
void Audio_SetThrowOnError(bool on)
{
    s_throw = on;
    s_throwSet = true;
}

// Sorts a status into three cases and returns it unchanged, so callers can test the result in the
// same expression. KZAL_OK and KZAL_NOTHING_MORE pass silently, a second set is logged only, and
// the rest follow the throw setting.
int32_t Audio_CheckError(int32_t status)
{
    switch (status) {
        case KZAL_OK:
        case KZAL_NOTHING_MORE: return status;
        // These are logged and never become script errors, whatever Audio_GetThrowOnError answers.
        case KZAL_FAILED:
        case KZAL_NOT_INITIALISED:
        case KZAL_MISSING:
        case KZAL_BAD_INSTANCE: KZ_DEBUG_PRINTF("Error: %s", KZAL_GetLastError()); return status;
        default: break;
    }
    // Only these three take their text from the layer; a status not named in this function gets
    // the fixed text.
    const char* text = status == KZAL_NOT_ALLOWED || status == KZAL_BAD_HANDLE || status == KZAL_BAD_VALUE
                           ? KZAL_GetLastError()
                           : "Unknown kzal error - please report this as a bug!\n";
    if (Audio_GetThrowOnError())
        VM_ErrorText(text);
    else
        KZ_DEBUG_PRINTF("Error: %s", text);
    return status;
}

void Audio_Init()
{
    if (Disabled()) return;
    // Must come before KZAL_Init, so that the layer's memory, files, mutexes and threads come from
    // the runner from the start. Blocks the layer hands back are later freed with
    // MemoryManager_Free.
    AudioHost_Install();
    const CRunSettings& settings = Runner_Settings();
    KzalOutputRequest request;
    const bool noSoundDevice = settings.headless || !Window_DisplayAvailable();
    // A fixed-step run without a sound device mixes with its frames too, writing nothing: a mix paced
    // by real time would end sounds (audio_is_playing) in frames that depend on the machine's load.
    s_frameLocked = !settings.audioWavPath.empty() || (settings.fixedStep && noSoundDevice);
    // Frame locking is tested before the silent output, so a headless run with a WAV path still
    // writes its file. In the fixed-step case without a device the path may be empty.
    if (s_frameLocked) {
        request.kind = EKzalOutputKind::Wav;
        request.wav.path = settings.audioWavPath;
        request.wav.mode = EAudioWavMode::FrameLocked;
    } else if (noSoundDevice) {
        // A run without a window on a display (headless, or the offscreen window) never opens the
        // system's sound device.
        request.kind = EKzalOutputKind::Silent;
    }
    // The request is set before KZAL_Init, which is the call that starts the layer with it.
    KZAL_SetOutputRequest(request);
    Audio_CheckError(KZAL_Init());
    s_state = 1;
    s_frameCarry = 0.0;
    // A choice made before start-up is kept. Otherwise the option is copied now, which also sets
    // s_throwSet, so later changes to the option no longer count.
    if (!s_throwSet) Audio_SetThrowOnError(Options_Get().audioErrorsAreScriptErrors);
    Audio_CreateMainBusStruct();
}

// The guard lets this run once per start: afterwards s_state is 2, and a second call only logs the
// warning.
void Audio_Quit()
{
    if (!InterfaceGuard("Audio_Quit")) return;
    Audio_CheckError(KZAL_Quit());
    // Has to follow KZAL_Quit: the layer owns the group images until it hands them back, and no
    // later tick will collect them. Group files still waiting to be handed over belong to the
    // runner and are dropped next.
    FreeHandedBackBlocks();
    Audio_DropPendingGroups();
    s_streamed.clear();
    s_state = 2;
}

// Runs the layer's own tick first, then turns what it finished into events, and in a frame-locked
// run mixes this frame's samples last. With audio disabled or not initialised nothing of this
// happens.
void Audio_Tick()
{
    if (Disabled()) return;
    if (s_state != 1) {
        KZ_DEBUG_PRINTF("Warning: Prevented call into an uninitialised kzal from %s\n", "Audio_Tick");
        return;
    }
    Audio_CheckError(KZAL_Tick());
    Audio_GenerateEndOfPlaybackEvents();
    Audio_GenerateQueueEvents();
    Audio_TickGroups();
    Audio_TickInputs();
    // With any other output this function does not step the device, so the tick ends here.
    if (!s_frameLocked) return;
    int32_t rate = 0;
    if (KZAL_EngineGetSampleRate(&rate) != KZAL_OK || rate <= 0) return;
    double fps = g_FrameTimer.GetFPS();
    // Written as a negated test so that a NaN rate falls back to 30 as well as zero and negative
    // ones.
    if (!(fps > 0.0)) fps = 30.0;
    // Adds this frame's share of samples and steps the device by whole ones only. At 44100 Hz and
    // 40 frames a second the share is 1102.5: the first tick steps 1102 and keeps 0.5, the second
    // reaches 1103.0, steps 1103 and keeps 0. Without the carry the sound would fall behind the
    // frames by half a sample each tick.
    s_frameCarry += double(rate) / fps;
    const double whole = std::floor(s_frameCarry);
    s_frameCarry -= whole;
    // A share below one sample steps nothing and stays in the carry until a whole one has built
    // up.
    if (whole >= 1.0) Audio_CheckError(KZAL_EngineStepDevice(uint32_t(whole)));
}

void Audio_SubTick() { Act("Audio_SubTick", [] { return KZAL_SubTick(); }); }

// ---- Engine ----

void Audio_EngineSetNumVoices(int32_t count)
{
    Act("Audio_EngineSetNumVoices", [&] { return KZAL_EngineSetNumVoices(count); });
}
void Audio_EngineSetFalloffModel(int32_t model)
{
    Act("Audio_EngineSetFalloffModel", [&] { return KZAL_EngineSetFalloffModel(model); });
}
bool Audio_EngineIsAvailable()
{
    return Get<uint8_t>("Audio_EngineIsAvailable", 0, [](uint8_t* o) { return KZAL_EngineIsAvailable(o); }) != 0;
}
AudioEmitterCounts Audio_EngineGetNumEmitters()
{
    // The layer answers through three separate pointers, so the lambda spreads them over the
    // fields of one struct.
    return Get<AudioEmitterCounts>("Audio_EngineGetNumEmitters", {}, [](AudioEmitterCounts* o) {
        return KZAL_EngineGetNumEmitters(&o->lastIndex, &o->slotCount, &o->activeCount);
    });
}
void Audio_EngineSetDebugMode(bool on)
{
    // The overlay's flags first (the audio window and the overlay itself), then the layer.
    if (!InterfaceGuard("Audio_EngineSetDebugMode")) return;
    // Replaces the whole entry, so switching off also clears flags that something else may have
    // set there. A refused guard leaves it untouched.
    Runner_Settings().debugOverlay[0] = on ? 0x40000010u : 0u;
    Audio_CheckError(KZAL_EngineSetDebugMode(on ? 1 : 0));
}
KzalDebugSignal Audio_EngineAcquireDebugSignal()
{
    return Get<KzalDebugSignal>("Audio_EngineAcquireDebugSignal", {nullptr, 0, 0},
                                [](KzalDebugSignal* o) { return KZAL_EngineAcquireDebugSignal(o); });
}
void Audio_EngineReleaseDebugSignal()
{
    Act("Audio_EngineReleaseDebugSignal", [] { return KZAL_EngineReleaseDebugSignal(); });
}
std::vector<KzalDebugRecord> Audio_EngineGetDebugInfo()
{
    std::vector<KzalDebugRecord> records;
    if (!InterfaceGuard("Audio_EngineGetDebugInfo")) return records;
    int32_t n = 0;
    if (Audio_CheckError(KZAL_EngineGetNumSources(&n)) != KZAL_OK || n <= 0) return records;
    // Sized for the count first, then cut to what was written, since the two come from separate
    // calls. A failed fetch cuts it to nothing, so the caller gets an empty list and no blank
    // records.
    records.resize(size_t(n));
    int32_t written = 0;
    if (Audio_CheckError(KZAL_EngineGetDebugInfo(records.data(), n, &written)) != KZAL_OK) written = 0;
    records.resize(size_t(written));
    return records;
}
double Audio_DbToLin(double db)
{
    return Get<double>("Audio_DbToLin", 0.0, [&](double* o) { return KZAL_DbToLin(db, o); });
}
double Audio_LinToDb(double v)
{
    // The default is the decibel value of a linear 0, which matches the 0.0 that Audio_DbToLin
    // answers when the guard refuses.
    return Get<double>("Audio_LinToDb", -std::numeric_limits<double>::infinity(),
                       [&](double* o) { return KZAL_LinToDb(v, o); });
}

// ---- Sounds and voices ----

void SoundPlayParams_Init(SoundPlayParams* p) { *p = SoundPlayParams(); }

int32_t Audio_SoundPlay(const SoundPlayParams& params)
{
    if (!InterfaceGuard("Audio_SoundPlay")) return -1;
    // Sounds held in memory have no path; one streamed from a file must find its file.
    const char* path = nullptr;
    // The file is looked for only until it has been found once; s_streamed then spares later plays
    // the search. A failing KZAL_AudioGetPath is no error here and goes straight on to the play
    // call.
    if (KZAL_AudioGetPath(params.sound, &path) == KZAL_OK && path && !s_streamed.count(params.sound)) {
        if (!File_ExistsInBundle(path)) {
            // A missing file is raised through VM_Error directly, so it does not depend on the
            // throw setting. The id is not remembered, so the next play looks again.
            VM_Error("Failed to find streamed sound with path '%s'\n", path);
            return -1;
        }
        s_streamed.insert(params.sound);
    }
    // Stays -1 unless the layer writes a voice id, so a refused play is reported and still answers
    // -1.
    int32_t voice = -1;
    Audio_CheckError(KZAL_AudioPlay(&params, &voice));
    return voice;
}

int32_t Audio_StreamCreate(const char* fileName)
{
    if (!InterfaceGuard("Audio_StreamCreate")) return -1;
    char path[1024];
    const char* name = fileName ? fileName : "";
    int resolved = -1;
    path[0] = 0;
    // The save area is asked first, so a file there hides one of the same name in the bundle.
    if (File_ExistsInSaveArea(name))
        resolved = File_ResolveSavePath(path, sizeof path, name);
    else if (File_ExistsInBundle(name))
        resolved = File_ResolveBundlePath(path, sizeof path, name);
    // Catches a name found in neither place, where resolved is still -1, as well as a lookup that
    // failed or left the path empty.
    if (resolved < 0 || !path[0]) {
        VM_Error("audio_create_stream: could not find file '%s'\n", name);
        return -1;
    }
    int32_t id = -1;
    if (Audio_CheckError(KZAL_StreamCreate(path, &id)) != KZAL_OK || id < 0) return -1;
    // Without this the first play would look the resolved path up in the bundle, though the file
    // may have come from the save area.
    s_streamed.insert(id);
    return id;
}

// Answers 1 when the stream was freed and -1 otherwise, not a bool.
int32_t Audio_StreamFree(int32_t soundId)
{
    if (!InterfaceGuard("Audio_StreamFree")) return -1;
    if (Audio_CheckError(KZAL_StreamFree(soundId)) != KZAL_OK) return -1;
    // Forgotten only after the free succeeded; a later sound under the same id has its file
    // checked afresh.
    s_streamed.erase(soundId);
    return 1;
}

int32_t Audio_Find(const char* name)
{
    if (!InterfaceGuard("Audio_Find")) return -1;
    int32_t index = -1;
    // An unknown name is an ordinary answer here, so the status skips Audio_CheckError and cannot
    // raise a script error.
    return KZAL_AudioFind(name, &index) == KZAL_OK ? index : -1;
}

bool Audio_SoundExists(int32_t id)
{
    return Get<uint8_t>("Audio_SoundExists", 0, [&](uint8_t* o) { return KZAL_AudioExists(id, o); }) != 0;
}
std::string Audio_SoundGetName(int32_t id)
{
    const char* name = Get<const char*>("Audio_SoundGetName", nullptr,
                                        [&](const char** o) { return KZAL_AudioGetName(id, o); });
    // A null name from a refused guard or a failed call becomes a visible placeholder. The
    // std::string is a copy, so callers hold no pointer into the layer.
    return name ? name : "<undefined>";
}
int32_t Audio_SoundGetType(int32_t id)
{
    return Get<int32_t>("Audio_SoundGetType", -1, [&](int32_t* o) { return KZAL_AudioGetType(id, o); });
}
double Audio_SoundGetDuration(int32_t id)
{
    // -1 marks "no answer", which a caller can tell from a sound of length 0.
    return Get<float>("Audio_SoundGetDuration", -1.0f, [&](float* o) { return KZAL_AudioGetDuration(id, o); });
}
int32_t Audio_SoundGetGroupId(int32_t id)
{
    return Get<int32_t>("Audio_SoundGetGroupId", -1, [&](int32_t* o) { return KZAL_AudioGetGroupId(id, o); });
}
int32_t Audio_SoundGetIdFromVoice(int32_t voiceId)
{
    return Get<int32_t>("Audio_SoundGetIdFromVoice", -1,
                        [&](int32_t* o) { return KZAL_AudioGetIdFromVoice(voiceId, o); });
}
double Audio_SoundGetGain(int32_t id)
{
    return Get<float>("Audio_SoundGetGain", 0.0f, [&](float* o) { return KZAL_AudioGetGain(id, o); });
}
double Audio_SoundGetPitch(int32_t id)
{
    return Get<float>("Audio_SoundGetPitch", 1.0f, [&](float* o) { return KZAL_AudioGetPitch(id, o); });
}
uint32_t Audio_SoundGetListenerMask(int32_t id)
{
    return Get<uint32_t>("Audio_SoundGetListenerMask", 0u,
                         [&](uint32_t* o) { return KZAL_AudioGetListenerMask(id, o); });
}
void Audio_SoundSetGain(int32_t id, float gain, int32_t timeMs)
{
    Act("Audio_SoundSetGain", [&] { return KZAL_AudioSetGain(id, gain, timeMs); });
}
void Audio_SoundSetPitch(int32_t id, float pitch)
{
    Act("Audio_SoundSetPitch", [&] { return KZAL_AudioSetPitch(id, pitch); });
}
void Audio_SoundSetListenerMask(int32_t voiceId, uint32_t mask)
{
    Act("Audio_SoundSetListenerMask", [&] { return KZAL_AudioSetListenerMask(voiceId, mask); });
}
void Audio_SoundStop(int32_t id) { Act("Audio_SoundStop", [&] { return KZAL_AudioStop(id); }); }
void Audio_SoundStopAll() { Act("Audio_SoundStopAll", [] { return KZAL_AudioStopAll(0); }); }
void Audio_SoundPause(int32_t id) { Act("Audio_SoundPause", [&] { return KZAL_AudioPause(id); }); }
void Audio_SoundResume(int32_t id) { Act("Audio_SoundResume", [&] { return KZAL_AudioResume(id); }); }
void Audio_SoundPauseAll() { Act("Audio_SoundPauseAll", [] { return KZAL_AudioPauseAll(); }); }
void Audio_SoundResumeAll() { Act("Audio_SoundResumeAll", [] { return KZAL_AudioResumeAll(); }); }
bool Audio_SoundIsPaused(int32_t id)
{
    return Get<uint8_t>("Audio_SoundIsPaused", 0, [&](uint8_t* o) { return KZAL_AudioIsPaused(id, o); }) != 0;
}
bool Audio_SoundIsPlaying(int32_t id)
{
    return Get<uint8_t>("Audio_SoundIsPlaying", 0, [&](uint8_t* o) { return KZAL_AudioIsPlaying(id, o); }) != 0;
}
double Audio_SoundGetPlaybackPosition(int32_t id)
{
    return Get<float>("Audio_SoundGetPlaybackPosition", 0.0f,
                      [&](float* o) { return KZAL_AudioGetPlaybackPosition(id, o); });
}
void Audio_SoundSetPlaybackPosition(int32_t id, float seconds)
{
    Act("Audio_SoundSetPlaybackPosition", [&] { return KZAL_AudioSetPlaybackPosition(id, seconds); });
}
std::vector<int32_t> Audio_SoundList()
{
    std::vector<int32_t> ids;
    if (!InterfaceGuard("Audio_SoundList")) return ids;
    int32_t n = 0;
    if (Audio_CheckError(KZAL_AudioGetNumIds(&n)) != KZAL_OK || n <= 0) return ids;
    // The same count, fetch and cut as in Audio_EngineGetDebugInfo, so a failed second call gives
    // an empty list.
    ids.resize(size_t(n));
    int32_t written = 0;
    if (Audio_CheckError(KZAL_AudioGetIds(ids.data(), n, &written)) != KZAL_OK) written = 0;
    ids.resize(size_t(written));
    return ids;
}

// ---- Loop points ----

double Audio_LoopGetStart(int32_t id)
{
    return Get<double>("Audio_LoopGetStart", 0.0, [&](double* o) { return KZAL_LoopGetStart(id, o); });
}
double Audio_LoopGetEnd(int32_t id)
{
    return Get<double>("Audio_LoopGetEnd", 0.0, [&](double* o) { return KZAL_LoopGetEnd(id, o); });
}
bool Audio_LoopGetState(int32_t voiceId)
{
    return Get<uint8_t>("Audio_LoopGetState", 0, [&](uint8_t* o) { return KZAL_LoopGetState(voiceId, o); }) != 0;
}
void Audio_LoopSetStart(int32_t id, double s) { Act("Audio_LoopSetStart", [&] { return KZAL_LoopSetStart(id, s); }); }
void Audio_LoopSetEnd(int32_t id, double s) { Act("Audio_LoopSetEnd", [&] { return KZAL_LoopSetEnd(id, s); }); }
void Audio_LoopSetState(int32_t voiceId, bool on)
{
    Act("Audio_LoopSetState", [&] { return KZAL_LoopSetState(voiceId, on ? 1 : 0); });
}

// ---- Emitters ----

int32_t Audio_EmitterCreate()
{
    return Get<int32_t>("Audio_EmitterCreate", -1, [](int32_t* o) { return KZAL_EmitterCreate(o); });
}
bool Audio_EmitterExists(int32_t index)
{
    return Get<uint8_t>("Audio_EmitterExists", 0, [&](uint8_t* o) { return KZAL_EmitterExists(index, o); }) != 0;
}
void Audio_EmitterFree(int32_t index) { Act("Audio_EmitterFree", [&] { return KZAL_EmitterFree(index); }); }
void Audio_EmitterSetPosition(int32_t index, double x, double y, double z)
{
    Act("Audio_EmitterSetPosition", [&] { return KZAL_EmitterSetPosition(index, x, y, z); });
}
void Audio_EmitterSetVelocity(int32_t index, double x, double y, double z)
{
    Act("Audio_EmitterSetVelocity", [&] { return KZAL_EmitterSetVelocity(index, x, y, z); });
}
AudioVector Audio_EmitterGetPosition(int32_t index)
{
    // Only the address of x is passed and the layer writes the other components after it, so the
    // order and type of AudioVector's fields must not change.
    return Get<AudioVector>("Audio_EmitterGetPosition", {},
                            [&](AudioVector* o) { return KZAL_EmitterGetPosition(index, &o->x); });
}
AudioVector Audio_EmitterGetVelocity(int32_t index)
{
    return Get<AudioVector>("Audio_EmitterGetVelocity", {},
                            [&](AudioVector* o) { return KZAL_EmitterGetVelocity(index, &o->x); });
}
void Audio_EmitterSetFalloff(int32_t index, double reference, double maximum, double factor)
{
    Act("Audio_EmitterSetFalloff", [&] { return KZAL_EmitterSetFalloff(index, reference, maximum, factor); });
}
void Audio_EmitterSetGain(int32_t index, double gain)
{
    Act("Audio_EmitterSetGain", [&] { return KZAL_EmitterSetGain(index, gain); });
}
void Audio_EmitterSetPitch(int32_t index, double pitch)
{
    Act("Audio_EmitterSetPitch", [&] { return KZAL_EmitterSetPitch(index, pitch); });
}
void Audio_EmitterSetListenerMask(int32_t index, uint32_t mask)
{
    Act("Audio_EmitterSetListenerMask", [&] { return KZAL_EmitterSetListenerMask(index, mask); });
}
double Audio_EmitterGetGain(int32_t index)
{
    return Get<float>("Audio_EmitterGetGain", 0.0f, [&](float* o) { return KZAL_EmitterGetGain(index, o); });
}
double Audio_EmitterGetPitch(int32_t index)
{
    return Get<float>("Audio_EmitterGetPitch", 1.0f, [&](float* o) { return KZAL_EmitterGetPitch(index, o); });
}
uint32_t Audio_EmitterGetListenerMask(int32_t index)
{
    // The fallback mask is 1 here, while the sound and global listener masks fall back to 0.
    return Get<uint32_t>("Audio_EmitterGetListenerMask", 1u,
                         [&](uint32_t* o) { return KZAL_EmitterGetListenerMask(index, o); });
}
void Audio_EmitterSetBusId(int32_t index, int32_t busId)
{
    // The guard's warning names Audio_EmitterSetBus, without the Id of this function; the getter
    // below does likewise.
    Act("Audio_EmitterSetBus", [&] { return KZAL_EmitterSetBus(index, busId); });
}
int32_t Audio_EmitterGetBusId(int32_t index)
{
    return Get<int32_t>("Audio_EmitterGetBus", -1, [&](int32_t* o) { return KZAL_EmitterGetBus(index, o); });
}

// ---- Listener ----

int32_t Audio_ListenerGetCount()
{
    return Get<int32_t>("Audio_ListenerGetCount", 0, [](int32_t* o) { return KZAL_ListenerGetCount(o); });
}
bool Audio_ListenerGetInfo(int32_t index, KzalListenerInfo* out)
{
    if (!InterfaceGuard("Audio_ListenerGetInfo")) return false;
    // On false the caller should not rely on out: after a refused guard it has not been touched.
    return Audio_CheckError(KZAL_ListenerGetInfo(index, out)) == KZAL_OK;
}
bool Audio_ListenerGetData(int32_t index, KzalListenerData* out)
{
    if (!InterfaceGuard("Audio_ListenerGetData")) return false;
    return Audio_CheckError(KZAL_ListenerGetData(index, out)) == KZAL_OK;
}
void Audio_ListenerSetPosition(int32_t index, double x, double y, double z)
{
    Act("Audio_ListenerSetPosition", [&] { return KZAL_ListenerSetPosition(index, x, y, z); });
}
void Audio_ListenerSetVelocity(int32_t index, double x, double y, double z)
{
    Act("Audio_ListenerSetVelocity", [&] { return KZAL_ListenerSetVelocity(index, x, y, z); });
}
void Audio_ListenerSetOrientation(int32_t index, double ax, double ay, double az, double ux, double uy, double uz)
{
    Act("Audio_ListenerSetOrientation", [&] { return KZAL_ListenerSetOrientation(index, ax, ay, az, ux, uy, uz); });
}
double Audio_ListenerGetGain(int32_t index)
{
    return Get<float>("Audio_ListenerGetGain", 0.0f, [&](float* o) { return KZAL_ListenerGetGain(index, o); });
}
void Audio_ListenerSetGain(int32_t index, double gain)
{
    Act("Audio_ListenerSetGain", [&] { return KZAL_ListenerSetGain(index, gain); });
}
uint32_t Audio_ListenerGetGlobalMask()
{
    return Get<uint32_t>("Audio_ListenerGetGlobalMask", 0u, [](uint32_t* o) { return KZAL_ListenerGetGlobalMask(o); });
}
void Audio_ListenerSetGlobalMask(uint32_t mask)
{
    Act("Audio_ListenerSetGlobalMask", [&] { return KZAL_ListenerSetGlobalMask(mask); });
}

// ---- Audio groups ----

bool Audio_GroupIsLoaded(int32_t groupId)
{
    // Only state 2 counts as loaded. A group still loading (1) or already unloading (3) answers
    // false, as does the default 0.
    return Get<int32_t>("Audio_GroupIsLoaded", 0, [&](int32_t* o) { return KZAL_GroupGetState(groupId, o); }) == 2;
}
std::string Audio_GroupGetName(int32_t groupId)
{
    const char* name = Get<const char*>("Audio_GroupGetName", nullptr,
                                        [&](const char** o) { return KZAL_GroupGetName(groupId, o); });
    return name ? name : "<undefined>";
}
double Audio_GroupGetLoadProgress(int32_t groupId)
{
    return Get<double>("Audio_GroupGetLoadProgress", 0.0,
                       [&](double* o) { return KZAL_GroupGetLoadProgress(groupId, o); });
}
double Audio_GroupGetGain(int32_t groupId)
{
    return Get<float>("Audio_GroupGetGain", 0.0f, [&](float* o) { return KZAL_GroupGetGain(groupId, o); });
}
void Audio_GroupSetGain(int32_t groupId, float gain, int32_t timeMs)
{
    Act("Audio_GroupSetGain", [&] { return KZAL_GroupSetGain(groupId, gain, timeMs); });
}
void Audio_GroupStopAll(int32_t groupId) { Act("Audio_GroupStopAll", [&] { return KZAL_GroupStopAll(groupId); }); }
// True means the layer accepted the request. The group's image is freed later, when
// Audio_TickGroups or Audio_Quit collects the block the layer hands back.
bool Audio_GroupUnload(int32_t groupId)
{
    if (!InterfaceGuard("Audio_GroupUnload")) return false;
    return Audio_CheckError(KZAL_GroupUnload(groupId)) == KZAL_OK;
}
std::vector<int32_t> Audio_GroupGetAssetIds(int32_t groupId)
{
    std::vector<int32_t> ids;
    if (!InterfaceGuard("Audio_GroupGetAssetIds")) return ids;
    int32_t n = 0;
    if (Audio_CheckError(KZAL_GroupGetNumAssets(groupId, &n)) != KZAL_OK || n <= 0) return ids;
    // Counts, fetches and cuts as Audio_SoundList does, for the assets of one group.
    ids.resize(size_t(n));
    int32_t written = 0;
    if (Audio_CheckError(KZAL_GroupGetAssetIds(groupId, ids.data(), n, &written)) != KZAL_OK) written = 0;
    ids.resize(size_t(written));
    return ids;
}

// ---- The data file's sounds as assets ----

int32_t Audio_AssetFind(const char* name)
{
    int32_t index = -1;
    // Tests only that audio is enabled, not s_state, so the asset functions also reach the layer
    // outside Audio_Init and Audio_Quit without a warning. Failures simply mean "not found".
    return !Disabled() && KZAL_AudioFind(name, &index) == KZAL_OK ? index : -1;
}

bool Audio_AssetExists(int32_t index)
{
    uint8_t exists = 0;
    // Accepts 0 to 99999. A sound with id 100000 exists for Audio_SoundExists but is not an asset
    // here.
    return !Disabled() && index >= 0 && index < kAudioBufferSoundFirst && KZAL_AudioExists(index, &exists) == KZAL_OK &&
           exists;
}

const char* Audio_AssetName(int32_t index)
{
    const char* name = nullptr;
    if (Disabled() || index < 0 || index >= kAudioBufferSoundFirst || KZAL_AudioGetName(index, &name) != KZAL_OK)
        return nullptr;
    // Hands out the layer's own pointer, not a copy as Audio_SoundGetName does, and null stands
    // for "no such asset".
    return name;
}

// Appends to out without clearing it, and leaves it as it was on any failure.
void Audio_AssetIds(std::vector<int32_t>& out)
{
    if (Disabled()) return;
    int32_t n = 0;
    if (KZAL_AudioGetNumIds(&n) != KZAL_OK || n <= 0) return;
    std::vector<int32_t> ids(static_cast<size_t>(n), 0);
    int32_t written = 0;
    if (KZAL_AudioGetIds(ids.data(), n, &written) != KZAL_OK) return;
    // Keeps only data-file sounds: of the ids 0, 7 and 100002, the first two are added.
    for (int32_t i = 0; i < written; ++i)
        if (ids[size_t(i)] < kAudioBufferSoundFirst) out.push_back(ids[size_t(i)]);
}
