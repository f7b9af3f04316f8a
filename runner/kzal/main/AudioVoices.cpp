#include "runner/kzal/main/AudioVoices.h"

#include <cmath>

#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/AudioEmitter.h"
#include "runner/kzal/main/AudioQueue.h"
#include "runner/kzal/main/PlaybackEndQueue.h"
#include "runner/kzal/main/KzalLayer.h"
#include "runner/kzal/openal/KzalCheck.h"
#include "runner/kzal/openal/KzalSources.h"
#include "runner/kzal/stream/AudioStreamingSystem.h"

namespace {

std::vector<AudioVoice*> g_voices;
std::vector<int32_t> g_sources;

#define KZ_CHECK(step, function) Audio_CheckALError(step, __FILE__, function, __LINE__)

int32_t SourceState(int32_t source)
{
    int32_t state = 0;
    kzalGetSourcei(source, KZAL_SOURCE_STATE, &state);
    return state;
}

bool IsQueueVoice(const AudioVoice* v) { return AudioAsset_IsQueueId(v->soundId); }

AudioAsset* VoiceAsset(const AudioVoice* v) { return Audio_FindAsset(int32_t(v->soundId)); }

bool SoundIsQueue(const AudioVoice* v)
{
    const AudioAsset* a = VoiceAsset(v);
    return a ? a->isPlayQueue != 0 : IsQueueVoice(v);
}

// A play queue's voice with ranges still queued on its source stays the queue's.
bool QueueHoldsVoice(const AudioVoice* v)
{
    if (!IsQueueVoice(v)) return false;
    int32_t queued = 0;
    kzalGetSourcei(AudioVoice_SourceId(v), KZAL_BUFFERS_QUEUED, &queued);
    KZ_CHECK("Getting buffers queued", "Audio_GetSoundSourceToPlay");
    return queued > 0;
}

// A voice that last played a play queue hands the queue the ranges its source has finished (a
// stop marks every queued range finished) before it plays another sound: the tick recycles them
// only through a voice that still plays the queue.
AudioVoice* HandOverVoice(AudioVoice* v, int32_t soundId)
{
    if (IsQueueVoice(v) && int64_t(v->soundId) != int64_t(soundId))
        Audio_RecycleQueueBuffers(v, int32_t(v->soundId), false);
    return v;
}

float ClampGain(float g) { return g > 0.0f ? g : 0.0f; }  // NaN and negatives become 0

}  // namespace

std::vector<AudioVoice*>& AudioVoice_List() { return g_voices; }
const std::vector<int32_t>& Audio_SourceIds() { return g_sources; }

int32_t AudioVoice_SourceId(const AudioVoice* v)
{
    return v && v->slot >= 0 && size_t(v->slot) < g_sources.size() ? g_sources[size_t(v->slot)] : 0;
}

void Audio_CreateSources(int32_t n)
{
    g_sources.assign(size_t(n > 0 ? n : 0), 0);
    if (n > 0) kzalGenSources(n, g_sources.data());
    KZ_CHECK("Generating sources", "Audio_CreateSources");
}

void Audio_DeleteSources()
{
    if (!g_sources.empty()) kzalDeleteSources(int32_t(g_sources.size()), g_sources.data());
    g_sources.clear();
}

void Audio_DeleteVoices()
{
    for (AudioVoice* v : g_voices) {
        if (v->emitter) v->emitter->RemoveVoice(v);
        delete v;
    }
    g_voices.clear();
}

AudioVoice* Audio_FindVoice(int32_t id)
{
    for (AudioVoice* v : g_voices)
        if (v->active && !v->stopping && int64_t(v->voiceId) == int64_t(id)) return v;
    return nullptr;
}

AudioVoice* Audio_FindQueueVoice(int32_t soundId)
{
    for (AudioVoice* v : g_voices)
        if (int64_t(v->soundId) == int64_t(soundId) && !v->stopping) return v;
    return nullptr;
}

AudioVoice* Audio_AcquireVoice(int32_t soundId, float priority)
{
    AudioAsset* asset = Audio_FindAsset(soundId);
    if (!asset) return nullptr;
    if (asset->isPlayQueue) {
        // The voice the queue was last fed on holds its ranges: an older idle voice of the queue
        // (one that was fading when the queue was fed again) has none to play.
        AudioVoice* q = asset->queueVoice;
        if (!q || int64_t(q->soundId) != int64_t(soundId) || q->stopping) q = Audio_FindQueueVoice(soundId);
        if (q) {
            if (Audio_NoiseIsPlaying(q)) {
                KZAL_LogText("Error: Can only play one instance of each audio queue\n");
                return nullptr;
            }
            return q;
        }
    }
    for (AudioVoice* v : g_voices) {
        if (QueueHoldsVoice(v)) continue;
        if (!v->active && !v->stopping) return HandOverVoice(v, soundId);
    }
    const size_t n = g_voices.size();
    if (n < AudioStreamingSystem_GetVoiceCount()) {
        auto* v = new AudioVoice();
        v->slot = int32_t(n);
        v->listenerMask = Kzal_Layer().globalListenerMask;
        g_voices.push_back(v);
        return v;
    }
    const bool decoder = asset->NeedsDecoder();
    AudioVoice* victim = nullptr;
    for (AudioVoice* v : g_voices) {
        if (v->decoded && !decoder) continue;
        // Stealing a queue's voice would drop its queued ranges without handing them back.
        if (QueueHoldsVoice(v)) continue;
        if (!(v->priority < priority)) continue;
        if (!victim || v->priority < victim->priority) victim = v;
    }
    if (!victim) return nullptr;
    Audio_StopSoundNoise(victim, true);
    return HandOverVoice(victim, soundId);
}

int32_t AudioStartParams::Play()
{
    if (PlayRequest_Validate(*this)) return -1;
    AudioVoice* v = Audio_AcquireVoice(soundId, priority);
    if (!v) return -1;
    AudioVoice_Init(v, *this);
    if (!Audio_StartSoundNoise(asset, v)) return -1;
    if (!asset->isPlayQueue && Kzal_Layer().endTracker)
        PlaybackEndQueue_Add(Kzal_Layer().endTracker, AudioVoice_SourceId(v), int32_t(v->voiceId), int32_t(v->soundId));
    Audio_EndDecodedVoicePastItsEnd(v, AudioVoice_GetStartOffset(v));
    return int32_t(v->voiceId);
}

// The decoder of a stream placed at its end gives the source no data, so the source would wait to
// start for good and the voice would count as playing for ever, with no end reported. A plain source
// placed at its end is stopped by the mixer's first block; this one is stopped here, and the tick
// gives its voice back and reports it played to its end (it was not stopped by the game).
bool Audio_EndDecodedVoicePastItsEnd(AudioVoice* v, double seconds)
{
    const AudioAsset* a = v && v->decoded ? Audio_FindAsset(int32_t(v->soundId)) : nullptr;
    if (!a || !(a->duration > 0.0) || !(seconds >= a->duration)) return false;
    kzalSourceStop(AudioVoice_SourceId(v));
    KZ_CHECK("Stopping source", "Audio_EndDecodedVoicePastItsEnd");
    return true;
}

int32_t Audio_SourceUnplayedRanges(int32_t src)
{
    int32_t queued = 0, processed = 0;
    kzalGetSourcei(src, KZAL_BUFFERS_QUEUED, &queued);
    kzalGetSourcei(src, KZAL_BUFFERS_PROCESSED, &processed);
    return queued - processed;
}

bool Audio_StartSoundNoise(AudioAsset* a, AudioVoice* v)
{
    const int32_t src = AudioVoice_SourceId(v);
    bool ok = false;
    if (a->isPlayQueue) {
        const int32_t unplayed = Audio_SourceUnplayedRanges(src);
        KZ_CHECK("Getting queued buffers", "Audio_StartSoundNoise");
        if (unplayed > 0) {
            AudioContext_SetStartListenerMask(int32_t(v->listenerMask));
            kzalSourcePlay(src);
            KZ_CHECK("Playing source", "Audio_StartSoundNoise");
            ok = true;
        } else {
            KZAL_LogText("Error: Audio queue has no queued buffers\n");
        }
    } else if (a->NeedsDecoder()) {
        AudioStreamingSystem_AddTask(DecodingTask_Create(a, v));
        kzalSourcePlay(src);
        KZ_CHECK("Playing source", "Audio_StartSoundNoise");
        ok = true;
    } else if (a->alBuffer > 0) {
        kzalBufferName(a->alBuffer, a->name.c_str());
        kzalSourcePlay(src);
        KZ_CHECK("Playing source", "Audio_StartSoundNoise");
        ok = true;
    }
    if (!ok) {
        if (v->emitter) v->emitter->RemoveVoice(v);
        return false;
    }
    v->decoded = a->NeedsDecoder() ? 1 : 0;
    v->active = 1;
    return true;
}

void Audio_StopSoundNoise(AudioVoice* v, bool immediate)
{
    if (!v) return;
    if (!v->active && !SoundIsQueue(v)) return;
    if (!immediate && v->stopping) return;
    const int32_t src = AudioVoice_SourceId(v);
    if (!v->stopping) {
        if (!SoundIsQueue(v) && Kzal_Layer().endTracker) PlaybackEndQueue_MarkStopped(Kzal_Layer().endTracker, src);
        if (v->decoded) AudioStreamingSystem_PostMessage(int32_t(v->voiceId), {kDecodeStop, 1.0});
    }
    if (immediate) {
        kzalSourceStop(src);
        KZ_CHECK("Stopping source", "Audio_StopSoundNoise");
        Audio_ReleaseVoice(v);
        Kzal_DrainFinishedSources();
        return;
    }
    uint8_t stoppedAtOnce = 1;  // a source that is already stopped answers nothing: it is stopped
    kzalSourceFadeStop(src, &stoppedAtOnce);
    KZ_CHECK("Fading source", "Audio_StopSoundNoise");
    if (stoppedAtOnce) {
        Audio_ReleaseVoice(v);
        Kzal_DrainFinishedSources();
        return;
    }
    v->stopping = 1;
    v->priority = kAudioStoppingPriority;
}

void Audio_ReleaseVoice(AudioVoice* v)
{
    v->active = 0;
    v->stopping = 0;
    v->gain.Unlink();
    if (v->emitter) v->emitter->RemoveVoice(v);
}

void Audio_PauseSoundNoise(AudioVoice* v)
{
    if (!v || !v->active || v->stopping) return;
    kzalSourcePause(AudioVoice_SourceId(v));
    KZ_CHECK("Pausing source", "Audio_PauseSoundNoise");
}

// A voice whose source has already ended (the mixer finished it since the last tick, which will
// release the voice) is left alone: playing a stopped source would start it again without its
// buffer, so it would wait to start for good and the voice would count as playing for ever.
void Audio_ResumeSoundNoise(AudioVoice* v)
{
    if (!v || !v->active || v->stopping) return;
    const int32_t src = AudioVoice_SourceId(v);
    const int32_t state = SourceState(src);
    if (state == KZAL_STOPPED || state == KZAL_INITIAL) return;
    AudioContext_SetStartListenerMask(int32_t(v->listenerMask));
    kzalSourcePlay(src);
    KZ_CHECK("Playing source", "Audio_ResumeSoundNoise");
}

bool Audio_NoiseIsPaused(const AudioVoice* v)
{
    if (!v || !v->active) return false;
    const int32_t src = AudioVoice_SourceId(v);
    const int32_t state = SourceState(src);
    if (state == KZAL_PAUSED) return true;
    if (state != KZAL_PENDING_START) return false;
    int32_t pending = 0;
    kzalGetSourcei(src, KZAL_PENDING_STATE, &pending);
    return pending == KZAL_PAUSED;
}

bool Audio_NoiseIsPlaying(const AudioVoice* v)
{
    if (!v || !v->active) return false;
    const int32_t state = SourceState(AudioVoice_SourceId(v));
    return state == KZAL_PLAYING || state == KZAL_PAUSED || state == KZAL_PENDING_START;
}

void Audio_PushVoiceGain(AudioVoice* v)
{
    kzalSourcef(AudioVoice_SourceId(v), KZAL_GAIN, AudioVoice_GetGain(v));
    KZ_CHECK("Setting source gain", "Audio_PushVoiceGain");
}

void Audio_PushVoicePitch(AudioVoice* v)
{
    kzalSourcef(AudioVoice_SourceId(v), KZAL_PITCH, AudioVoice_GetPitch(v));
    KZ_CHECK("Setting source pitch", "Audio_PushVoicePitch");
}

void Audio_SetSoundGain(AudioAsset* a, float gain, int32_t timeMs)
{
    gain = ClampGain(gain);
    if (timeMs != 0) {
        a->gain.Set(gain, double(timeMs));
        return;
    }
    a->gain.Set(gain, 0.0);
    for (AudioVoice* v : g_voices)
        if (v->active && !v->stopping && v->slot >= 0 && VoiceAsset(v) == a) Audio_PushVoiceGain(v);
}

void Audio_SetVoiceGain(AudioVoice* v, float gain, int32_t timeMs)
{
    gain = ClampGain(gain);
    if (timeMs != 0) {
        v->gain.Set(gain, double(timeMs));
        return;
    }
    v->gain.Set(gain, 0.0);
    if (v->active && !v->stopping && v->slot >= 0) Audio_PushVoiceGain(v);
}

// A pitch below the smallest normal float is raised to it; NaN is kept as the sound's or the voice's
// own pitch, and AudioVoice_GetPitch clips the product (NaN to 1/256) before the source sees it.
void Audio_SetSoundPitch(AudioAsset* a, int32_t soundId, float pitch)
{
    if (pitch < 1.1754944e-38f) pitch = 1.1754944e-38f;
    a->pitch = pitch;
    for (AudioVoice* v : g_voices)
        if (v->active && !v->stopping && int64_t(v->soundId) == int64_t(soundId)) Audio_PushVoicePitch(v);
}

void Audio_SetVoicePitch(AudioVoice* v, float pitch)
{
    if (pitch < 1.1754944e-38f) pitch = 1.1754944e-38f;
    v->pitch = pitch;
    Audio_PushVoicePitch(v);
}

bool Audio_GroupIsSilent(int32_t groupId)
{
    for (const AudioVoice* v : g_voices) {
        if (!v->active) continue;
        const AudioAsset* a = VoiceAsset(v);
        if (a && int32_t(a->group) == groupId) return false;
    }
    return true;
}

void Audio_StopGroupVoices(int32_t groupId)
{
    for (AudioVoice* v : g_voices) {
        if (!v->active) continue;
        const AudioAsset* a = VoiceAsset(v);
        if (a && int32_t(a->group) == groupId) Audio_StopSoundNoise(v, false);
    }
}

void AudioVoices_ReleaseStopped()
{
    for (AudioVoice* v : g_voices)
        if (v->active && SourceState(AudioVoice_SourceId(v)) == KZAL_STOPPED) Audio_ReleaseVoice(v);
}

void AudioVoices_PushGains()
{
    for (AudioVoice* v : g_voices)
        if (v->active && !v->stopping && v->slot >= 0) Audio_PushVoiceGain(v);
}

void AudioVoices_PushEmitters()
{
    for (AudioEmitter* e : AudioEmitter_Table()) {
        if (!e->active) continue;
        for (AudioVoice* v : e->voices) {
            if (!v || !v->active || v->emitter != e) continue;
            const int32_t src = AudioVoice_SourceId(v);
            kzalSource3f(src, KZAL_POSITION, e->position[0], e->position[1], e->position[2]);
            KZ_CHECK("Setting source position", "KZAL_Tick");
            kzalSource3f(src, KZAL_VELOCITY, e->velocity[0], e->velocity[1], e->velocity[2]);
            KZ_CHECK("Setting source velocity", "KZAL_Tick");
        }
    }
}
