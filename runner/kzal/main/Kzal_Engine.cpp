// Engine entries of the audio layer: start, shutdown, the per-frame tick and the engine settings.
#include <cmath>
#include <string>

#include "runner/kzal/bus/AudioMixBus.h"
#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/AudioEmitter.h"
#include "runner/kzal/main/PlaybackEndQueue.h"
#include "runner/kzal/main/AudioGroup.h"
#include "runner/kzal/main/AudioListener.h"
#include "runner/kzal/main/AudioQueue.h"
#include "runner/kzal/main/AudioVoices.h"
#include "runner/kzal/input/AudioInput.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/kzal/main/KzalLayer.h"
#include "runner/kzal/openal/ALCdevice.h"
#include "runner/kzal/openal/AudioMixer.h"
#include "runner/kzal/openal/KzalCheck.h"
#include "runner/kzal/openal/KzalSources.h"
#include "runner/kzal/openal/SourceGains.h"
#include "runner/kzal/stream/AudioStreamingSystem.h"
#include "runner/kzal/stream/SyncGroup.h"

namespace {

KzalLayer g_layer;

void OnSourcesFinished(void* user, const int32_t* ids, size_t count)
{
    PlaybackEndQueue_AddFinished(static_cast<PlaybackEndQueue*>(user), ids, count);
}

void StopAllVoicesNow()
{
    for (AudioVoice* v : AudioVoice_List())
        if (v->active) Audio_StopSoundNoise(v, true);
}

int32_t DebugState(int32_t state)
{
    switch (state) {
        case KZAL_INITIAL: return 0;
        case KZAL_PENDING_START: return 1;
        case KZAL_PLAYING: return 2;
        case KZAL_PAUSED: return 3;
        case KZAL_STOPPING: return 4;
        default: return 5;
    }
}

// Runs on the new device before it starts: every effect learns the new rate and channel count
// (under the bus manager's lock) before the device's first block, so no effect ever runs a block of
// the new layout with state made for the old one.
void ReconfigureBeforeStart(ALCdevice_struct* d, void*)
{
    if (AudioBusManager* m = Audio_MainMixBus()) m->SetEffectsSampleRate(int32_t(d->frequency), d->outputChannels);
}

// Close, detach, open the default device again (the effects reconfigured before it starts) and
// attach it.
void ReplaceDevice(AudioContext* c)
{
    CloseOutputDevice(c->device);
    c->device = nullptr;
    c->device = OpenOutputDevice(ReconfigureBeforeStart, nullptr);
}

void WaitForDecoders()
{
    static bool warned = false;
    if (!AudioStreamingSystem_WaitForDecoders(kDecoderWaitMs) && !warned) {
        warned = true;
        KZAL_Print(KZAL_LOG_WARNING, "Warning: The decoders fell behind the stepped audio device\n");
    }
}

}  // namespace

KzalLayer& Kzal_Layer() { return g_layer; }

void Kzal_DrainFinishedSources()
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c || !g_layer.endTracker) return;
    g_layer.finishedScratch.clear();
    AudioContext_TakeFinished(c, &g_layer.finishedScratch);
    PlaybackEndQueue_AddFinished(g_layer.endTracker, g_layer.finishedScratch.data(), g_layer.finishedScratch.size());
}

int32_t Audio_GetALDistanceModel()
{
    const int32_t m = g_layer.falloffModel;
    if (m == 0) return 0;
    if (m >= 1 && m <= 8) return KZAL_INVERSE_DISTANCE - 1 + m;
    KZAL_LogText("Audio falloff is an unknown model\n");
    return -1;
}

// ---- Start and shutdown ----

int32_t KZAL_Init()
{
    if (g_layer.started) return KZAL_OK;  // one start per shutdown
    AudioMixer_Reset();
    MixClock_Reset();
    AudioContext* c = AudioContext_Create(nullptr);
    AudioContext_SetCurrent(c);
    AudioStreamingSystem_Create();
    if (!Audio_MainMixBus()) Audio_SetMainMixBus(new AudioBusManager());
    if (!g_layer.listener) g_layer.listener = new AudioListener();
    if (!g_layer.endTracker) g_layer.endTracker = new PlaybackEndQueue();
    g_layer.finishedScratch.reserve(256);
    c->onFinished = OnSourcesFinished;
    c->onFinishedUser = g_layer.endTracker;
    c->device = OpenOutputDevice();
    Audio_CreateSources(kAudioDefaultVoices);
    kzalDistanceModel(KZAL_INVERSE_DISTANCE);
    if (g_layer.listener) {
        g_layer.listener->SetPosition(0, 0, 0);
        g_layer.listener->SetVelocity(0, 0, 0);
        g_layer.listener->SetOrientation(0, 0, 1, 0, 1, 0);
        g_layer.listener->Update();
    } else {
        KZAL_ReportError(KZAL_NOT_INITIALISED, "Audio listener has not been initialised\n");
    }
    if (AudioGroup* g0 = AudioGroup_Manager().Find(0)) {
        for (AudioAsset* a : g0->Sounds()) AudioAsset_Prepare(a);
        g0->SetState(AudioGroup::kLoaded);
    }
    KZAL_SetNextStartTime(KZAL_ClockNow());
    g_layer.startTime = 0;
    g_layer.started = true;
    return KZAL_OK;
}

int32_t KZAL_Quit()
{
    StopAllVoicesNow();
    // Loader threads end before anything they prepare into goes away.
    AudioGroup_Manager().Clear();
    AudioContext* c = AudioContext_GetCurrent();
    if (c) {
        CloseOutputDevice(c->device);
        c->device = nullptr;
    }
    Audio_DeleteSources();
    AudioStreamingSystem_Destroy();
    AudioQueue_ClearEvents();
    AudioInput_Shutdown();
    if (c) {
        AudioContext_SetCurrent(nullptr);
        AudioContext_Destroy(c);
    }
    delete g_layer.listener;
    g_layer.listener = nullptr;
    AudioEmitter_FreeAll();
    AudioAsset_FreeAll();
    Audio_DeleteVoices();
    if (AudioBusManager* m = Audio_MainMixBus()) {
        Audio_SetMainMixBus(nullptr);
        delete m;
    }
    delete g_layer.endTracker;
    g_layer.endTracker = nullptr;
    GainFade_ClearAll();
    g_layer.started = false;
    return KZAL_OK;
}

// The eleven steps of the per-frame tick.
int32_t KZAL_Tick()
{
    if (AudioStreamingSystem_IsStopped()) return KZAL_OK;
    AudioContext* c = AudioContext_GetCurrent();
    if (c && c->device) c->device->CheckDevice();
    if (ConsumeDeviceChange() && c && c->device) ReplaceDevice(c);
    Kzal_DrainFinishedSources();
    if (g_layer.endTracker) PlaybackEndQueue_Collect(g_layer.endTracker);
    AudioVoices_ReleaseStopped();
    SyncGroup_UpdateAll();
    const int64_t now = KZAL_ClockNow();
    if (g_layer.startTime == 0) g_layer.startTime = now;
    KZAL_SetNextStartTime(now);
    AudioGroup_Manager().Update();
    if (g_layer.listener) g_layer.listener->Update();
    if (DecodeWorkerPool* pool = AudioStreamingSystem_GetWorkerPool()) {
        for (DecodingTaskPtr& task : DecodeWorkerPool_TakeFinished(pool)) {
            if (task->state.load() == kTaskFailed) {
                KZAL_LogTextArg("Error: %s", task->stream ? task->stream->errorText.c_str() : "");
                if (AudioVoice* v = Audio_FindVoice(task->voiceId)) {
                    if (g_layer.endTracker) PlaybackEndQueue_MarkStopped(g_layer.endTracker, AudioVoice_SourceId(v));
                    kzalSourceStop(AudioVoice_SourceId(v));
                    Audio_CheckALError("Stopping source", __FILE__, "HandleFailedDecodingTask", __LINE__);
                    Audio_ReleaseVoice(v);
                    Kzal_DrainFinishedSources();
                }
            }
            DecodingTask_Destroy(std::move(task));
        }
    }
    GainFade_UpdateAll();
    AudioVoices_PushGains();
    AudioVoices_PushEmitters();
    AudioQueue_RecycleAll();
    return KZAL_OK;
}

int32_t KZAL_SubTick()
{
    if (!AudioStreamingSystem_IsStopped()) AudioStreamingSystem_Wake();
    return KZAL_OK;
}

// ---- Settings ----

int32_t KZAL_EngineSetNumVoices(int32_t count)
{
    int32_t n = count > 0 ? count : 0;
    if (n > kAudioMaxVoices) {
        KZAL_Print(KZAL_LOG_WARNING, "Warning: Audio channel count %d is above the limit of %d; using %d\n", n,
                   kAudioMaxVoices, kAudioMaxVoices);
        n = kAudioMaxVoices;
    }
    if (uint64_t(n) == AudioStreamingSystem_GetVoiceCount()) return KZAL_OK;
    KZAL_LogInt("Setting audio channel count to %d\n", n);
    // Nothing may keep a voice record past its deletion: queues hand back their ranges and forget
    // their voice, sync groups stop.
    AudioQueue_LetGoOfVoices();
    for (SyncGroup* g : AudioStreamingSystem_GetSyncGroups())
        if (g && SyncGroup_GetState(g) != kSyncStopped) SyncGroup_ForceStop(g);
    StopAllVoicesNow();
    AudioStreamingSystem_SetVoiceCount(uint64_t(n));
    Audio_DeleteSources();
    Audio_DeleteVoices();
    if (g_layer.endTracker) PlaybackEndQueue_FlushAll(g_layer.endTracker);
    Audio_CreateSources(n);
    return KZAL_OK;
}

int32_t KZAL_EngineSetFalloffModel(int32_t model)
{
    if (model < 0 || model > 8) return KZAL_ReportError(KZAL_BAD_VALUE, "Value does not map to an audio falloff model\n");
    kzalDistanceModel(model == 0 ? 0 : KZAL_INVERSE_DISTANCE - 1 + model);
    Audio_CheckALError("Setting distance model", __FILE__, "KZAL_EngineSetFalloffModel", __LINE__);
    g_layer.falloffModel = model;
    return KZAL_OK;
}

int32_t KZAL_EngineIsAvailable(uint8_t* out)
{
    if (!out) return KZAL_ReportMissing();
    *out = 1;
    return KZAL_OK;
}

int32_t KZAL_EngineGetSampleRate(int32_t* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioContext* c = AudioContext_GetCurrent();
    if (!c || !c->device) return KZAL_ReportError(KZAL_NOT_INITIALISED, "Audio output device has not been initialised\n");
    *out = int32_t(c->device->frequency);
    return KZAL_OK;
}

int32_t KZAL_EngineGetNumSources(int32_t* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return KZAL_ReportError(KZAL_NOT_INITIALISED, "Audio context has not been initialised\n");
    HostLock lock(c->lock);
    *out = int32_t(c->sources.size());
    return KZAL_OK;
}

int32_t KZAL_EngineGetDebugInfo(KzalDebugRecord* out, int32_t capacity, int32_t* written)
{
    if (!out || !written) return KZAL_ReportMissing();
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return KZAL_ReportError(KZAL_NOT_INITIALISED, "The audio context has not been initialised\n");
    // The labels are copied: a buffer may be deleted once the lock is released.
    static thread_local std::vector<std::string> labels;
    HostLock lock(c->lock);
    const int32_t n = std::min<int32_t>(capacity, int32_t(c->sources.size()));
    labels.assign(size_t(n > 0 ? n : 0), std::string());
    for (int32_t i = 0; i < n; ++i) {
        const ALSource* s = c->sources[size_t(i)];
        const ALBuffer* b = s->currentBuffer;
        KzalDebugRecord& r = out[i];
        r.source = s->id;
        r.buffer = b ? int32_t(b->id) : -1;
        labels[size_t(i)] = b && !b->name.empty() ? b->name : "none";
        r.label = labels[size_t(i)].c_str();
        r.bus = s->bus ? s->bus->Id() : -1;
        r.buffersQueued = s->buffersQueued;
        r.gain = int32_t(s->currentGain * 65535.0f);
        r.frames = int32_t(s->samplePosition);
        r.seconds = b && b->frequency > 0 ? float(s->samplePosition) / float(b->frequency) : 0.0f;
        r.state = DebugState(s->state);
    }
    *written = n > 0 ? n : 0;
    return KZAL_OK;
}

int32_t KZAL_EngineGetNumEmitters(int32_t* lastIndex, int32_t* slotCount, int32_t* activeCount)
{
    if (!lastIndex || !slotCount || !activeCount) return KZAL_ReportMissing();
    const auto& table = AudioEmitter_Table();
    int32_t last = -1, active = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i]) last = int32_t(i);
        if (table[i] && table[i]->active) ++active;
    }
    *lastIndex = last;
    *slotCount = int32_t(table.size());
    *activeCount = active;
    return KZAL_OK;
}

int32_t KZAL_EngineSetDebugMode(uint8_t on)
{
    AudioStreamingSystem_SetDebugCapture(on != 0);
    return KZAL_OK;
}

int32_t KZAL_EngineAcquireDebugSignal(KzalDebugSignal* out)
{
    if (!out) return KZAL_ReportMissing();
    if (!AudioStreamingSystem_IsDebugCaptureOn())
        return KZAL_ReportError(KZAL_NOT_ALLOWED, "Debug mode is not enabled\n");
    const AudioBuffer* block = AudioStreamingSystem_AcquireDebugSignal();
    out->data = block->Data();
    out->channels = block->Channels();
    out->frames = block->Frames();
    return KZAL_OK;
}

int32_t KZAL_EngineReleaseDebugSignal()
{
    if (!AudioStreamingSystem_IsDebugCaptureOn())
        return KZAL_ReportError(KZAL_NOT_ALLOWED, "Debug mode is not enabled\n");
    AudioStreamingSystem_ReleaseDebugSignal();
    return KZAL_OK;
}

int32_t KZAL_EngineStepDevice(uint32_t frames)
{
    AudioContext* c = AudioContext_GetCurrent();
    if (!c || !c->device) return KZAL_ReportError(KZAL_NOT_INITIALISED, "Audio output device has not been initialised\n");
    auto* wav = dynamic_cast<ALCdevice_wav*>(c->device);
    if (!wav || wav->Config().mode == EAudioWavMode::Paced)
        return KZAL_ReportError(KZAL_NOT_ALLOWED, "The audio output device is not stepped\n");
    // The file must not depend on the decode workers' timing: before the step every streamed source
    // has all the data its decoder can give it (messages posted this frame applied), and after it
    // the chunks the step used up are refilled before the game runs on and posts anything new.
    WaitForDecoders();
    const bool stepped = wav->Step(frames);
    WaitForDecoders();
    if (!stepped) return KZAL_ReportError(KZAL_NOT_ALLOWED, "The audio output device is not stepped\n");
    return KZAL_OK;
}

int32_t KZAL_DbToLin(double db, double* out)
{
    if (!out) return KZAL_ReportMissing();
    *out = std::pow(10.0, db / 20.0);
    return KZAL_OK;
}

int32_t KZAL_LinToDb(double value, double* out)
{
    if (!out) return KZAL_ReportMissing();
    *out = 20.0 * std::log10(value);
    return KZAL_OK;
}
