// Buffer sounds, play queues and streams: sounds that do not come from the game data file.
//
// Each kind has its own table and id range (100000+, 200000+, 300000+); a new record takes the
// first empty slot of its table. Once made they play, pause, stop and answer queries like any other
// sound.
#include <cstdio>
#include <cstring>
#include <vector>

#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/AudioQueue.h"
#include "runner/kzal/main/AudioVoice.h"
#include "runner/kzal/main/AudioVoices.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/kzal/openal/KzalCheck.h"
#include "runner/kzal/openal/KzalSources.h"
#include "runner/kzal/stream/VorbisStream.h"

namespace {

#define KZ_CHECK(step, function) Audio_CheckALError(step, __FILE__, function, __LINE__)

const char kQueueText[] = "Index did not map to an existing audio queue\n";

std::vector<AudioQueueEvent> g_events;

size_t FirstEmptySlot(std::vector<AudioAsset*>& table)
{
    size_t slot = 0;
    while (slot < table.size() && table[slot]) ++slot;
    if (slot == table.size()) table.push_back(nullptr);
    return slot;
}

void DestroyRecord(std::vector<AudioAsset*>& table, size_t slot)
{
    if (AudioAsset* a = table[slot]) {
        FreeALBuffer(a);
        delete a;
    }
    table[slot] = nullptr;
}

AudioAsset* QueueRecord(int32_t queueId)
{
    if (!AudioAsset_IsQueueId(queueId)) return nullptr;
    AudioAsset* a = Audio_FindAsset(queueId);
    return a && a->isPlayQueue ? a : nullptr;
}

uint32_t AlFormat(int32_t format, int32_t layout)
{
    const bool eight = format == 1, stereo = layout == 1;
    if (stereo) return eight ? KZAL_FORMAT_STEREO8 : KZAL_FORMAT_STEREO16;
    return eight ? KZAL_FORMAT_MONO8 : KZAL_FORMAT_MONO16;
}

// The queue's voice while it still plays the queue (a voice the queue let go may have been given to
// another sound since), else the first non-stopping voice of the queue's id.
AudioVoice* VoiceOfQueue(AudioAsset* q, int32_t queueId)
{
    if (q->queueVoice && int64_t(q->queueVoice->soundId) == int64_t(queueId)) return q->queueVoice;
    return Audio_FindQueueVoice(queueId);
}

void StopVoicesOf(int32_t soundId)
{
    for (AudioVoice* v : AudioVoice_List())
        if (int64_t(v->soundId) == int64_t(soundId) && v->active) Audio_StopSoundNoise(v, true);
}

}  // namespace

// ---- Buffer sounds ----

int32_t KZAL_BufferSoundCreate(const uint8_t* bytes, int32_t runnerBufferId, int32_t format, int32_t sampleRate,
                               int32_t offset, int32_t length, int32_t layout, int32_t* soundId)
{
    if (!soundId) return KZAL_ReportMissing();
    std::vector<AudioAsset*>& table = AudioAsset_BufferTable();
    const size_t slot = FirstEmptySlot(table);
    const int32_t id = kAudioBufferSoundBase + int32_t(slot);
    auto* a = new AudioAsset();
    table[slot] = a;
    int32_t buffer = 0;
    kzalGenBuffers(1, &buffer);
    if (KZ_CHECK("Generating buffer", "KZAL_BufferSoundCreate") || buffer <= 0) {
        DestroyRecord(table, slot);
        return KZAL_ReportError(KZAL_FAILED, "Failed to generate an audio buffer for a buffer sound\n");
    }
    a->alBuffer = buffer;
    const uint32_t alFormat = AlFormat(format, layout);
    // A range outside the bytes is refused like data the source layer refuses. 16-bit samples that
    // start at an odd address (an odd offset) are read from a copy the buffer owns: the mixer reads
    // them as 16-bit values.
    const bool usable = bytes && offset >= 0 && length > 0;
    const uint8_t* start = usable ? bytes + offset : nullptr;
    void* copy = nullptr;
    if (usable && format != 1 && (reinterpret_cast<uintptr_t>(start) & 1) != 0) {
        copy = KZAL_Alloc(size_t(length));
        if (copy) memcpy(copy, start, size_t(length));
        start = static_cast<const uint8_t*>(copy);
    }
    if (start) kzalBufferData(buffer, alFormat, start, length, sampleRate);
    if (KZ_CHECK("Buffering data", "KZAL_BufferSoundCreate") || !start) {
        KZAL_Free(copy);
        DestroyRecord(table, slot);
        return KZAL_ReportError(KZAL_FAILED, "Failed to buffer the given data\n");
    }
    if (copy) kzalBufferOwnData(buffer);
    const int32_t channels = layout == 1 ? 2 : 1;
    const int32_t frameBytes = channels * (format == 1 ? 1 : 2);
    a->channelCount = uint32_t(channels);
    a->sampleRate = uint32_t(sampleRate > 0 ? sampleRate : 0);
    a->duration = sampleRate > 0 ? double(length / frameBytes) / double(sampleRate) : 0.0;
    a->runnerBufferId = uint32_t(runnerBufferId);
    char name[48];
    snprintf(name, sizeof name, "buffer sound: %d", id);
    a->name = name;
    *soundId = id;
    return KZAL_OK;
}

int32_t KZAL_BufferSoundFree(int32_t soundId, int32_t* runnerBufferId)
{
    if (!runnerBufferId) return KZAL_ReportMissing();
    std::vector<AudioAsset*>& table = AudioAsset_BufferTable();
    const int64_t slot = int64_t(soundId) - kAudioBufferSoundBase;
    if (soundId < kAudioBufferSoundBase || soundId >= kAudioQueueBase || slot >= int64_t(table.size()) ||
        !table[size_t(slot)])
        return KZAL_ReportError(KZAL_BAD_HANDLE, "Index did not map to an existing buffer sound\n");
    StopVoicesOf(soundId);
    *runnerBufferId = int32_t(table[size_t(slot)]->runnerBufferId);
    DestroyRecord(table, size_t(slot));
    return KZAL_OK;
}

// ---- Play queues ----

int32_t KZAL_QueueCreate(int32_t format, int32_t sampleRate, int32_t layout, uint8_t events, int32_t* queueId)
{
    if (!queueId) return KZAL_ReportMissing();
    std::vector<AudioAsset*>& table = AudioAsset_QueueTable();
    const size_t slot = FirstEmptySlot(table);
    auto* a = new AudioAsset();
    a->alBuffer = -1;
    a->channelCount = 1;
    a->sampleRate = uint32_t(sampleRate > 0 ? sampleRate : 0);
    a->queueFormat = uint32_t(format);
    a->queueLayout = uint32_t(layout);
    a->queueVoice = nullptr;
    a->isPlayQueue = 1;
    a->queueEvents = events ? 1 : 0;
    table[slot] = a;
    *queueId = kAudioQueueBase + int32_t(slot);
    KZAL_Print(KZAL_LOG_DEBUG, "create queue %d\n", *queueId);
    return KZAL_OK;
}

int32_t KZAL_QueueBuffer(int32_t queueId, const uint8_t* bytes, int32_t runnerBufferId, int32_t offset,
                         int32_t length, int32_t* voiceId)
{
    if (!voiceId) return KZAL_ReportMissing();
    AudioAsset* q = QueueRecord(queueId);
    if (!q) return KZAL_ReportError(KZAL_BAD_HANDLE, "%s", kQueueText);
    int32_t sound = -1;
    if (KZAL_BufferSoundCreate(bytes, runnerBufferId, int32_t(q->queueFormat), int32_t(q->sampleRate), offset, length,
                               int32_t(q->queueLayout), &sound) != KZAL_OK)
        return KZAL_ReportError(KZAL_FAILED, "Failed to create a buffer sound from a given buffer\n");
    AudioVoice* v = VoiceOfQueue(q, queueId);
    if (!v || v->stopping) {
        AudioStartParams p;
        PlayRequest_Init(&p, queueId, 10.0f, false);
        v = Audio_AcquireVoice(queueId, 10.0f);
        if (!v) {
            int32_t unused = 0;
            KZAL_BufferSoundFree(sound, &unused);
            return KZAL_ReportError(KZAL_FAILED, "Failed to reserve a voice for an audio queue\n");
        }
        AudioVoice_Init(v, p);
        q->queueVoice = v;
    }
    const int32_t src = AudioVoice_SourceId(v);
    // A queue that played out is fed on its idle voice, whose source the end left of no kind; a
    // stop (freeing the queue, a voice-count change) marks the queued ranges processed only on a
    // streaming source, so on that source they were dropped unrecorded: no event, and their buffer
    // sounds never freed.
    kzalSourcei(src, KZAL_SOURCE_TYPE, KZAL_STREAMING);
    KZ_CHECK("Setting source type", "KZAL_QueueBuffer");
    const int32_t buffer = Audio_FindAsset(sound)->alBuffer;
    kzalSourceQueueBuffers(src, 1, &buffer);
    KZ_CHECK("Queueing source buffer", "KZAL_QueueBuffer");
    kzalSourcei(src, KZAL_LOOPING, 0);
    KZ_CHECK("Setting source loop state", "KZAL_QueueBuffer");
    *voiceId = int32_t(v->voiceId);
    return KZAL_OK;
}

int32_t KZAL_QueueFree(int32_t queueId)
{
    AudioAsset* q = QueueRecord(queueId);
    if (!q) return KZAL_ReportError(KZAL_BAD_HANDLE, "%s", kQueueText);
    AudioVoice* v = q->queueVoice && int64_t(q->queueVoice->soundId) == int64_t(queueId) ? q->queueVoice : nullptr;
    if (!v) {
        for (AudioVoice* w : AudioVoice_List())
            if (int64_t(w->soundId) == int64_t(queueId)) v = w;
    }
    // The queue's voice, and any other voice of the queue that still holds ranges (one that was
    // fading out when the queue was fed on a new voice), in slot order.
    for (AudioVoice* w : AudioVoice_List()) {
        if (int64_t(w->soundId) != int64_t(queueId)) continue;
        const int32_t src = AudioVoice_SourceId(w);
        int32_t queued = 0;
        if (w != v) {
            kzalGetSourcei(src, KZAL_BUFFERS_QUEUED, &queued);
            KZ_CHECK("Getting buffers queued", "KZAL_QueueFree");
        }
        if (w == v || queued > 0) {
            // Playing then stopping the source marks every buffer still queued as processed.
            kzalSourcePlay(src);
            KZ_CHECK("Playing source", "KZAL_QueueFree");
            kzalSourceStop(src);
            KZ_CHECK("Stopping source", "KZAL_QueueFree");
        }
        Audio_RecycleQueueBuffers(w, queueId, true);
        if (w == v || w->active) Audio_StopSoundNoise(w, true);
    }
    std::vector<AudioAsset*>& table = AudioAsset_QueueTable();
    DestroyRecord(table, size_t(queueId - kAudioQueueBase));
    return KZAL_OK;
}

int32_t KZAL_QueueGetNumBuffers(int32_t queueId, int32_t* count)
{
    if (!count) return KZAL_ReportMissing();
    AudioAsset* q = AudioAsset_IsQueueId(queueId) ? Audio_FindAsset(queueId) : nullptr;
    if (!q) return KZAL_ReportError(KZAL_BAD_HANDLE, "%s", kQueueText);
    *count = 0;
    if (AudioVoice* v = VoiceOfQueue(q, queueId)) {
        kzalGetSourcei(AudioVoice_SourceId(v), KZAL_BUFFERS_QUEUED, count);
        KZ_CHECK("Getting buffers queued", "KZAL_QueueGetNumBuffers");
    }
    return KZAL_OK;
}

int32_t KZAL_QueueGetNumEvents(int32_t* count)
{
    if (!count) return KZAL_ReportMissing();
    *count = int32_t(g_events.size());
    return KZAL_OK;
}

int32_t KZAL_QueueGetEvents(AudioQueueEvent* out, int32_t capacity, int32_t* written)
{
    if (!out || !written) return KZAL_ReportMissing();
    const size_t n = capacity > 0 ? std::min(size_t(capacity), g_events.size()) : 0;
    for (size_t i = 0; i < n; ++i) out[i] = g_events[i];
    g_events.erase(g_events.begin(), g_events.begin() + std::ptrdiff_t(n));
    *written = int32_t(n);
    return KZAL_OK;
}

void Audio_RecycleQueueBuffers(AudioVoice* v, int32_t queueId, bool shutdown)
{
    if (!v) return;
    AudioContext* c = AudioContext_GetCurrent();
    if (!c) return;
    const AudioAsset* played = Audio_FindAsset(int32_t(v->soundId));
    const bool record = played && played->isPlayQueue && played->queueEvents;
    const int32_t src = AudioVoice_SourceId(v);
    HostLock lock(c->lock);
    int32_t name = 0;
    while (AudioContext_TakeProcessedBuffer(c, src, &name)) {
        int32_t runnerBuffer = -1;
        const std::vector<AudioAsset*>& table = AudioAsset_BufferTable();
        for (size_t i = 0; i < table.size(); ++i) {
            if (table[i] && table[i]->alBuffer == name) {
                KZAL_BufferSoundFree(kAudioBufferSoundBase + int32_t(i), &runnerBuffer);
                break;
            }
        }
        if (record) g_events.push_back({queueId, runnerBuffer, uint8_t(shutdown ? 1 : 0)});
    }
}

void AudioQueue_RecycleAll()
{
    const std::vector<AudioAsset*>& table = AudioAsset_QueueTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i]) continue;
        const int32_t id = kAudioQueueBase + int32_t(i);
        // Every non-stopping voice of the queue: a queue fed again while its voice faded out has
        // its ranges on two voices.
        for (AudioVoice* v : AudioVoice_List())
            if (int64_t(v->soundId) == int64_t(id) && !v->stopping) Audio_RecycleQueueBuffers(v, id, false);
    }
}

void AudioQueue_LetGoOfVoices()
{
    std::vector<AudioAsset*>& table = AudioAsset_QueueTable();
    for (size_t i = 0; i < table.size(); ++i) {
        AudioAsset* q = table[i];
        if (!q) continue;
        const int32_t id = kAudioQueueBase + int32_t(i);
        for (AudioVoice* v : AudioVoice_List()) {
            if (int64_t(v->soundId) != int64_t(id)) continue;
            const int32_t src = AudioVoice_SourceId(v);
            kzalSourcePlay(src);
            kzalSourceStop(src);
            KZ_CHECK("Stopping source", "AudioQueue_LetGoOfVoices");
            Audio_RecycleQueueBuffers(v, id, false);
        }
        q->queueVoice = nullptr;
    }
}

void AudioQueue_ClearEvents() { g_events.clear(); }

// ---- Streams ----

int32_t KZAL_StreamCreate(const char* path, int32_t* streamId)
{
    if (!streamId || !path) return KZAL_ReportMissing();
    std::vector<AudioAsset*>& table = AudioAsset_StreamTable();
    const size_t slot = FirstEmptySlot(table);
    auto* a = new AudioAsset();
    a->alBuffer = 0;
    a->channelCount = 1;
    a->streamed = 1;
    a->compressed = 1;
    a->name = path;
    a->path = path;
    table[slot] = a;
    VorbisInfo info;
    VorbisFile_QueryInfo(path, &info);
    if (info.sampleRate > 0) {
        a->duration = info.duration;
        a->sampleRate = uint32_t(info.sampleRate);
        a->channelCount = uint32_t(info.channels);
    }
    *streamId = kAudioStreamBase + int32_t(slot);
    return KZAL_OK;
}

int32_t KZAL_StreamFree(int32_t streamId)
{
    std::vector<AudioAsset*>& table = AudioAsset_StreamTable();
    const int64_t slot = int64_t(streamId) - kAudioStreamBase;
    if (streamId < kAudioStreamBase || streamId >= kAudioVoiceIdBase || slot >= int64_t(table.size()) ||
        !table[size_t(slot)])
        return KZAL_ReportError(KZAL_BAD_HANDLE, "Index did not map to an existing audio stream\n");
    StopVoicesOf(streamId);
    DestroyRecord(table, size_t(slot));
    return KZAL_OK;
}
