#include "runner/kzal/stream/SyncGroup.h"

#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/PlaybackEndQueue.h"
#include "runner/kzal/main/AudioVoice.h"
#include "runner/kzal/main/AudioVoices.h"
#include "runner/kzal/main/KzalLayer.h"
#include "runner/kzal/openal/KZOpenAL.h"
#include "runner/kzal/openal/KzalCheck.h"
#include "runner/kzal/openal/KzalSources.h"
#include "runner/kzal/stream/AudioStreamingSystem.h"

namespace {

// Layer errors name this code by a fixed source name and a line per step, not by the build's path
// to this file, so that the report reads the same on every machine.
constexpr const char kSyncGroupErrorSource[] = "KZAL/src/SyncGroup";
#define KZ_SYNC_CHECK(step, function, line) Audio_CheckALError(step, kSyncGroupErrorSource, function, line)

constexpr float kSyncPriority = 3.4028235e38f;

void MarkStopped(AudioVoice* v)
{
    if (v && Kzal_Layer().endTracker) PlaybackEndQueue_MarkStopped(Kzal_Layer().endTracker, AudioVoice_SourceId(v));
}

void ClearPlay(SyncGroup* g)
{
    for (SyncTrack& t : g->tracks) {
        t.voice = nullptr;
        t.voiceId = -1;
    }
    for (uint8_t& f : g->stopFlags) f = 0;
    g->sources.clear();
    g->state = kSyncStopped;
}

// Gives back what a failed Play prepared: each prepared voice's record is marked stopped, its source
// leaves the link group and lets go of its stream (so the decoding task closes), and the voice is
// released. Nothing was started.
void UndoPlay(SyncGroup* g)
{
    for (SyncTrack& t : g->tracks) {
        if (!t.voice) continue;
        const int32_t src = AudioVoice_SourceId(t.voice);
        MarkStopped(t.voice);
        kzalSourcei(src, KZAL_LINKED_START, src);
        KZ_SYNC_CHECK("Unlinking source", "SyncGroup_Play", __LINE__);
        kzalSourcep(src, KZAL_STREAM, nullptr);
        KZ_SYNC_CHECK("Releasing source stream", "SyncGroup_Play", __LINE__);
        Audio_ReleaseVoice(t.voice);
    }
    ClearPlay(g);
    Kzal_DrainFinishedSources();
}

// A play queue starts only with a range not yet played, as it does when played alone; a linked start
// waits for every member's data, so an empty queue in the group would hold every track back.
bool QueueHasRangesToPlay(const AudioAsset* a, int32_t soundId)
{
    AudioVoice* q = a->queueVoice;
    if (!q || int64_t(q->soundId) != int64_t(soundId) || q->stopping) q = Audio_FindQueueVoice(soundId);
    if (!q) return false;
    const int32_t unplayed = Audio_SourceUnplayedRanges(AudioVoice_SourceId(q));
    KZ_SYNC_CHECK("Getting queued buffers", "SyncGroup_Play", __LINE__);
    return unplayed > 0;
}

// A track's voice still plays the track's start: a track that ended before the others (a shorter
// sound) has its voice released by the tick, and that voice may have been given to another sound
// since; the group must not touch that sound's source.
bool Live(const SyncTrack& t)
{
    return t.voice && t.voice->active && int64_t(t.voice->voiceId) == int64_t(t.voiceId);
}

// The sources of the tracks that are still live, in track order. `unended` also leaves out a source
// the mixer has finished since the last tick: playing a stopped source would start it again
// without its buffer, waiting to start for good, with its voice counted as playing.
std::vector<int32_t> LiveSources(const SyncGroup* g, bool unended = false)
{
    std::vector<int32_t> out;
    for (size_t i = 0; i < g->tracks.size() && i < g->sources.size(); ++i) {
        if (!Live(g->tracks[i])) continue;
        if (unended) {
            int32_t state = 0;
            kzalGetSourcei(g->sources[i], KZAL_SOURCE_STATE, &state);
            if (state == KZAL_STOPPED || state == KZAL_INITIAL) continue;
        }
        out.push_back(g->sources[i]);
    }
    return out;
}

void SyncGroup_Update(SyncGroup* g)
{
    if (g->state == kSyncStopped) return;
    for (const SyncTrack& t : g->tracks)
        if (t.voice && t.voice->active && int64_t(t.voice->voiceId) == int64_t(t.voiceId)) return;
    ClearPlay(g);
}

}  // namespace

SyncGroup::~SyncGroup()
{
    if (state != kSyncStopped) SyncGroup_ForceStop(this);
}

int32_t SyncGroup_Create(bool looping)
{
    std::vector<SyncGroup*>& slots = AudioStreamingSystem_GetSyncGroups();
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i]) {
            slots[i] = new SyncGroup(looping);
            return int32_t(i);
        }
    }
    slots.push_back(new SyncGroup(looping));
    return int32_t(slots.size() - 1);
}

SyncGroup*& SyncGroup_Slot(int32_t handle)
{
    static SyncGroup* empty;
    empty = nullptr;  // never keeps what a caller stored into it
    std::vector<SyncGroup*>& slots = AudioStreamingSystem_GetSyncGroups();
    if (handle < 0 || size_t(handle) >= slots.size()) return empty;
    return slots[size_t(handle)];
}

bool SyncGroup_Destroy(int32_t handle)
{
    SyncGroup*& slot = SyncGroup_Slot(handle);
    if (!slot) return false;
    SyncGroup* g = slot;
    slot = nullptr;
    delete g;
    return true;
}

void SyncGroup_AddAsset(SyncGroup* g, int32_t asset)
{
    if (g->state != kSyncStopped && g->state != kSyncStopping) {
        KZAL_Print(KZAL_LOG_ERROR, "Error: Cannot add assets to a sync group that isn't stopped\n");
        return;
    }
    g->tracks.push_back({asset, nullptr, -1});
    g->stopFlags.push_back(0);
}

void SyncGroup_Play(SyncGroup* g)
{
    if (g->state == kSyncStopping) SyncGroup_ForceStop(g);
    if (g->state == kSyncPlaying || g->state == kSyncPaused) {
        KZAL_Print(KZAL_LOG_ERROR, "Error: Cannot play a sync group that isn't stopped\n");
        return;
    }
    if (g->tracks.empty()) {
        KZAL_Print(KZAL_LOG_ERROR, "Error: Cannot play a sync group that contains no tracks\n");
        return;
    }
    for (SyncTrack& t : g->tracks) {
        AudioStartParams p;
        PlayRequest_Init(&p, t.asset, kSyncPriority, g->looping);
        const bool emptyQueue = p.asset && p.asset->isPlayQueue && !QueueHasRangesToPlay(p.asset, t.asset);
        if (emptyQueue) KZAL_Print(KZAL_LOG_ERROR, "Error: Audio queue has no queued buffers\n");
        if (emptyQueue || PlayRequest_Validate(p)) {
            KZAL_Print(KZAL_LOG_ERROR, "Error: Failed to play sync group - playback configuration was invalid\n");
            UndoPlay(g);
            return;
        }
        AudioVoice* v = Audio_AcquireVoice(t.asset, kSyncPriority);
        if (!v) {
            KZAL_Print(KZAL_LOG_ERROR, "Error: Failed to play sync group - could not acquire voice for channel\n");
            UndoPlay(g);
            return;
        }
        const int32_t src = AudioVoice_SourceId(v);
        g->sources.push_back(src);
        kzalSourcei(src, KZAL_LINKED_START, g->sources.front());
        KZ_SYNC_CHECK("Linking source", "SyncGroup_Play", __LINE__);
        v->decoded = p.asset->NeedsDecoder() ? 1 : 0;
        AudioVoice_Init(v, p);
        v->active = 1;
        t.voice = v;
        t.voiceId = int32_t(v->voiceId);
        if (v->decoded) {
            AudioStreamingSystem_AddTask(DecodingTask_Create(p.asset, v));
        } else {
            kzalBufferName(p.asset->alBuffer, p.asset->name.c_str());
            KZ_SYNC_CHECK("Setting source buffer name", "SyncGroup_Play", 124);
        }
        if (Kzal_Layer().endTracker) PlaybackEndQueue_Add(Kzal_Layer().endTracker, src, t.voiceId, t.asset);
    }
    kzalSourcePlayv(int32_t(g->sources.size()), g->sources.data());
    KZ_SYNC_CHECK("Playing sources", "SyncGroup_Play", 133);
    g->state = kSyncPlaying;
}

void SyncGroup_Pause(SyncGroup* g)
{
    if (g->state != kSyncPlaying) {
        KZAL_Print(KZAL_LOG_ERROR, "Error: Cannot pause a sync group that isn't playing\n");
        return;
    }
    // A track whose voice is fading out (stopped on its own) goes on fading: a paused fading source
    // is never mixed again, so its fade would never end and its voice would stay taken for good.
    std::vector<int32_t> live;
    for (size_t i = 0; i < g->tracks.size() && i < g->sources.size(); ++i)
        if (Live(g->tracks[i]) && !g->tracks[i].voice->stopping) live.push_back(g->sources[i]);
    kzalSourcePausev(int32_t(live.size()), live.data());
    KZ_SYNC_CHECK("Pausing sources", "SyncGroup_Pause", 152);
    g->state = kSyncPaused;
}

void SyncGroup_Resume(SyncGroup* g)
{
    if (g->state != kSyncPaused) {
        KZAL_Print(KZAL_LOG_ERROR, "Error: Cannot resume a sync group that isn't paused\n");
        return;
    }
    const std::vector<int32_t> live = LiveSources(g, true);
    kzalSourcePlayv(int32_t(live.size()), live.data());
    KZ_SYNC_CHECK("Playing sources", "SyncGroup_Resume", 171);
    g->state = kSyncPlaying;
}

void SyncGroup_Stop(SyncGroup* g)
{
    if (g->state != kSyncPlaying && g->state != kSyncPaused) {
        KZAL_Print(KZAL_LOG_ERROR, "Error: Cannot stop a sync group that isn't playing\n");
        return;
    }
    for (const SyncTrack& t : g->tracks)
        if (Live(t)) MarkStopped(t.voice);
    // Tracks whose voice has gone count as stopped at once.
    for (size_t i = 0; i < g->tracks.size(); ++i) {
        if (!Live(g->tracks[i]) || i >= g->sources.size()) {
            g->stopFlags[i] = 1;
            continue;
        }
        kzalSourceFadeStopv(1, &g->sources[i], &g->stopFlags[i]);
    }
    KZ_SYNC_CHECK("Fading sources", "SyncGroup_Stop", 194);
    // A track left fading has a stop under way, as a voice faded by its own stop: it is stopping,
    // so it is stolen first, and a pause, seek or stop of it waits for the fade instead of pausing
    // the fading source (which the mixer would then never finish) or giving its voice back while
    // the source still fades.
    bool all = true;
    for (size_t i = 0; i < g->tracks.size(); ++i) {
        if (g->stopFlags[i] != 1) {
            all = false;
            if (Live(g->tracks[i])) {
                g->tracks[i].voice->stopping = 1;
                g->tracks[i].voice->priority = kAudioStoppingPriority;
            }
        } else if (Live(g->tracks[i])) {
            Audio_ReleaseVoice(g->tracks[i].voice);
        }
    }
    Kzal_DrainFinishedSources();
    if (all)
        ClearPlay(g);
    else
        g->state = kSyncStopping;
}

void SyncGroup_ForceStop(SyncGroup* g)
{
    if (g->state == kSyncStopped) {
        KZAL_Print(KZAL_LOG_ERROR, "Error: Cannot force stop a sync group that is already stopped\n");
        return;
    }
    if (g->state == kSyncPlaying || g->state == kSyncPaused)
        for (const SyncTrack& t : g->tracks)
            if (Live(t)) MarkStopped(t.voice);
    const std::vector<int32_t> live = LiveSources(g);
    kzalSourceStopv(int32_t(live.size()), live.data());
    KZ_SYNC_CHECK("Stopping sources", "SyncGroup_ForceStop", 234);
    for (const SyncTrack& t : g->tracks)
        if (Live(t)) Audio_ReleaseVoice(t.voice);
    Kzal_DrainFinishedSources();
    ClearPlay(g);
}

float SyncGroup_GetPlaybackPosition(SyncGroup* g)
{
    if ((g->state != kSyncPlaying && g->state != kSyncPaused) || g->sources.empty() || !Live(g->tracks.front()))
        return 0.0f;
    float seconds = 0.0f;
    kzalGetSourcef(g->sources.front(), KZAL_SEC_OFFSET, &seconds);
    KZ_SYNC_CHECK("Getting source offset", "SyncGroup_GetPlaybackPosition", 260);
    return seconds;
}

int32_t SyncGroup_GetState(const SyncGroup* g) { return g->state; }
size_t SyncGroup_GetTrackCount(const SyncGroup* g) { return g->tracks.size(); }

void SyncGroup_UpdateAll()
{
    for (SyncGroup* g : AudioStreamingSystem_GetSyncGroups())
        if (g) SyncGroup_Update(g);
}
