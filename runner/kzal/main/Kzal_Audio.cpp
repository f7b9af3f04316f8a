// Sound, voice and loop-point entries of the audio layer.
#include <cstring>

#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/AudioEmitter.h"
#include "runner/kzal/main/PlaybackEndQueue.h"
#include "runner/kzal/main/AudioGroup.h"
#include "runner/kzal/main/AudioVoices.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/kzal/main/KzalLayer.h"
#include "runner/kzal/openal/KzalCheck.h"
#include "runner/kzal/openal/KzalSources.h"
#include "runner/kzal/stream/AudioStreamingSystem.h"
#include "runner/kzal/stream/SyncGroup.h"

namespace {

// The four texts below go out with different statuses: this one with KZAL_BAD_HANDLE, kVoiceText
// with KZAL_BAD_INSTANCE, kGoneText with KZAL_FAILED. Together they let a caller tell a wrong
// sound id from a voice whose sound has since gone.
const char kAssetText[] = "Index did not map to an existing audio asset\n";
const char kVoiceText[] = "Index did not map to an existing sound instance\n";
const char kGoneText[] = "Sound instance did not map to a valid audio asset\n";
const char kQueueLoopText[] = "Audio queues do not support looping operations\n";

// The id alone decides the kind. Everything below the base, negative ids included, takes the sound
// path and fails there if no record matches.
bool IsVoiceId(int32_t id) { return id >= kAudioVoiceIdBase; }

// *out is written in both cases and is null on failure. Callers use `if (int32_t s = ...) return
// s;`, which relies on KZAL_OK being zero and on every error being nonzero.
int32_t AssetLookup(int32_t id, AudioAsset** out)
{
    *out = Audio_FindAsset(id);
    return *out ? KZAL_OK : KZAL_ReportError(KZAL_BAD_HANDLE, "%s", kAssetText);
}

int32_t VoiceLookup(int32_t id, AudioVoice** out)
{
    *out = Audio_FindVoice(id);
    return *out ? KZAL_OK : KZAL_ReportError(KZAL_BAD_INSTANCE, "%s", kVoiceText);
}

// A sound id gives its record; a voice id gives the voice and the record of its sound, which must
// still exist.
int32_t AssetOrVoice(int32_t id, AudioAsset** asset, AudioVoice** voice)
{
    *voice = nullptr;
    // For a sound id *voice stays null, and that null is how SetLoopPoint and the loop getters
    // later tell a sound from a voice.
    if (!IsVoiceId(id)) return AssetLookup(id, asset);
    if (int32_t s = VoiceLookup(id, voice)) return s;
    *asset = Audio_FindAsset(int32_t((*voice)->soundId));
    // Here *voice is already set although the call fails, so callers must return on the status
    // before they touch either pointer.
    return *asset ? KZAL_OK : KZAL_ReportError(KZAL_FAILED, "%s", kGoneText);
}

// Every voice of a sound id that passes `take`, in slot order.
template <typename F>
void ForVoicesOf(int32_t soundId, F&& body)
{
    // Only the sound is matched here. Bodies that care whether a voice is active or stopping test
    // that themselves. Both sides are widened to 64 bits, so a negative id cannot match through a
    // signed/unsigned conversion.
    for (AudioVoice* v : AudioVoice_List())
        if (int64_t(v->soundId) == int64_t(soundId)) body(v);
}

}  // namespace

// ---- Records ----

int32_t KZAL_AudioCreate(const AudioAssetDesc* desc, int32_t* index)
{
    if (!desc || !index) return KZAL_ReportMissing();
    const auto& table = AudioAsset_DataTable();
    // Only the first empty slot is examined. If it still carries a name the create is refused,
    // otherwise the loop ends. With records {A, empty, empty} and names {"a", "x", ""}, slot 1 is
    // empty but named "x", so the call fails. A table with no empty slot passes without a check.
    // The names table must be at least as long as the record table, as it is indexed without a
    // bound.
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i]) continue;
        if (!AudioAsset_DataNames()[i].empty())
            return KZAL_ReportError(KZAL_FAILED, "Audio index already contains asset data\n");
        break;
    }
    // The record is handed to AudioAsset_AddDataSound, which gives back the index. This function
    // does not free it, so an early return added between the two would leak it.
    auto* a = new AudioAsset();
    // A null name becomes an empty string, while a null path leaves the record's default path.
    a->name = desc->name ? desc->name : "";
    if (desc->path) a->path = desc->path;
    const int32_t f = desc->flags;
    // Below 100 the flags act as a plain switch: 1 sets both streamed and compressed, 0 or a
    // negative value clears both. 100 gives the same result as 1, 102 sets compressed alone and
    // 103 sets decompressOnLoad alone. Any other value, such as 101, matches no branch and keeps
    // the record's defaults.
    if (f < 100) {
        a->streamed = a->compressed = f > 0 ? 1 : 0;
    } else if (f == 100) {
        a->streamed = a->compressed = 1;
    } else if (f == 102) {
        a->compressed = 1;
    } else if (f == 103) {
        a->decompressOnLoad = 1;
    }
    a->gain.Set(desc->gain, 0.0);
    a->group = uint32_t(desc->groupId);
    a->indexInGroup = uint32_t(desc->indexInGroup);
    a->duration = double(desc->duration);
    a->alBuffer = 0;
    *index = AudioAsset_AddDataSound(a);
    // The group is joined last, once the record has its index. A group id the manager does not
    // know is no error: the record keeps the id but is added to no group.
    if (AudioGroup* g = AudioGroup_Manager().Find(desc->groupId)) g->AddSound(a);
    return KZAL_OK;
}

int32_t KZAL_GroupSetAssetData(int32_t groupId, int32_t indexInGroup, const uint8_t* image, uint64_t imageBytes)
{
    // Both the group and the index inside it must match, and the first match in slot order takes
    // the image. The casts bring the record's unsigned fields back to the signed form
    // KZAL_AudioCreate received, so a negative group id still compares equal.
    for (AudioAsset* a : AudioAsset_DataTable()) {
        if (a && int32_t(a->group) == groupId && int32_t(a->indexInGroup) == indexInGroup) {
            AudioAsset_SetImage(a, image, imageBytes);
            return KZAL_OK;
        }
    }
    return KZAL_ReportError(KZAL_BAD_HANDLE,
                            "An audio asset from the given audio group with the given index could not be found\n");
}

int32_t KZAL_AudioFind(const char* name, int32_t* index)
{
    if (!name || !index) return KZAL_ReportMissing();
    const int32_t slot = AudioAsset_FindName(name);
    // A name that is not found is reported as a bad value, and *index keeps what the caller had in
    // it.
    if (slot < 0) return KZAL_ReportError(KZAL_BAD_VALUE, "Name did not map to an existing audio asset\n");
    *index = slot;
    return KZAL_OK;
}

int32_t KZAL_AudioExists(int32_t id, uint8_t* out)
{
    if (!out) return KZAL_ReportMissing();
    // A voice exists only while it is playing, a sound as long as its record is found. An unknown
    // id answers 0 with KZAL_OK. The voice lookup is passed on without a null test, so
    // Audio_NoiseIsPlaying has to accept null.
    if (IsVoiceId(id))
        *out = Audio_NoiseIsPlaying(Audio_FindVoice(id)) ? 1 : 0;
    else
        *out = Audio_FindAsset(id) ? 1 : 0;
    return KZAL_OK;
}

int32_t KZAL_AudioGetNumIds(int32_t* out)
{
    if (!out) return KZAL_ReportMissing();
    *out = AudioAsset_CountIds();
    return KZAL_OK;
}

int32_t KZAL_AudioGetIds(int32_t* out, int32_t capacity, int32_t* written)
{
    if (!out || !written) return KZAL_ReportMissing();
    std::vector<int32_t> ids;
    AudioAsset_ListIds(&ids);
    // A negative capacity counts as 0 and ids past the capacity are dropped without an error. With
    // 5 ids and a capacity of 3, three are copied and *written is 3, not 5; KZAL_AudioGetNumIds
    // gives the full count.
    const size_t n = std::min(ids.size(), size_t(capacity > 0 ? capacity : 0));
    if (n) memcpy(out, ids.data(), n * sizeof(int32_t));
    *written = int32_t(n);
    return KZAL_OK;
}

int32_t KZAL_AudioGetName(int32_t id, const char** out)
{
    if (!out) return KZAL_ReportMissing();
    int32_t sound = id;
    // A voice is resolved to its sound's id only, so the name can be read even if the sound's
    // record is gone.
    if (IsVoiceId(id)) {
        AudioVoice* v;
        if (int32_t s = VoiceLookup(id, &v)) return s;
        sound = int32_t(v->soundId);
    }
    // An id outside the names table, or one with an empty name, gives a null pointer with KZAL_OK,
    // so callers must test the pointer. The sign test comes first because a negative id cast to
    // size_t would become huge. The pointer refers to the table's own string and lasts only as
    // long as that entry is unchanged.
    const auto& names = AudioAsset_DataNames();
    *out = sound >= 0 && sound < kAudioBufferSoundBase && size_t(sound) < names.size() && !names[size_t(sound)].empty()
               ? names[size_t(sound)].c_str()
               : nullptr;
    return KZAL_OK;
}

int32_t KZAL_AudioGetPath(int32_t id, const char** out)
{
    if (!out) return KZAL_ReportMissing();
    AudioAsset* a;
    // There is no voice branch here: the id goes straight to the sound lookup. The returned
    // pointer belongs to the record, and an empty path is given as null.
    if (int32_t s = AssetLookup(id, &a)) return s;
    *out = a->path.empty() ? nullptr : a->path.c_str();
    return KZAL_OK;
}

int32_t KZAL_AudioGetType(int32_t id, int32_t* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioAsset* a;
    if (int32_t s = AssetLookup(id, &a)) return s;
    *out = a->streamed ? 1 : 0;
    return KZAL_OK;
}

int32_t KZAL_AudioGetDuration(int32_t id, float* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioAsset* a;
    AudioVoice* v;
    // A voice answers with the duration of its sound, narrowed from double to float.
    if (int32_t s = AssetOrVoice(id, &a, &v)) return s;
    *out = float(a->duration);
    return KZAL_OK;
}

int32_t KZAL_AudioGetGroupId(int32_t id, int32_t* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioAsset* a;
    AudioVoice* v;
    if (int32_t s = AssetOrVoice(id, &a, &v)) return s;
    *out = int32_t(a->group);
    return KZAL_OK;
}

int32_t KZAL_AudioGetIdFromVoice(int32_t voiceId, int32_t* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioVoice* v;
    if (int32_t s = VoiceLookup(voiceId, &v)) return s;
    *out = int32_t(v->soundId);
    return KZAL_OK;
}

int32_t KZAL_AudioGetGain(int32_t id, float* out)
{
    if (!out) return KZAL_ReportMissing();
    // The voice's gain and the sound's gain are separate values. Each is returned by itself, not
    // multiplied with the other.
    if (IsVoiceId(id)) {
        AudioVoice* v;
        if (int32_t s = VoiceLookup(id, &v)) return s;
        *out = v->gain.Value();
        return KZAL_OK;
    }
    AudioAsset* a;
    if (int32_t s = AssetLookup(id, &a)) return s;
    *out = a->gain.Value();
    return KZAL_OK;
}

int32_t KZAL_AudioGetPitch(int32_t id, float* out)
{
    if (!out) return KZAL_ReportMissing();
    if (IsVoiceId(id)) {
        AudioVoice* v;
        if (int32_t s = VoiceLookup(id, &v)) return s;
        *out = v->pitch;
        return KZAL_OK;
    }
    AudioAsset* a;
    if (int32_t s = AssetLookup(id, &a)) return s;
    *out = a->pitch;
    return KZAL_OK;
}

int32_t KZAL_AudioGetListenerMask(int32_t id, uint32_t* out)
{
    if (!out) return KZAL_ReportMissing();
    if (!IsVoiceId(id)) return KZAL_OK;  // sounds have no mask: the out-value stays as it was
    AudioVoice* v;
    if (int32_t s = VoiceLookup(id, &v)) return s;
    *out = v->listenerMask;
    return KZAL_OK;
}

// ---- Gain, pitch, mask ----

int32_t KZAL_AudioSetGain(int32_t id, float gain, int32_t timeMs)
{
    if (IsVoiceId(id)) {
        AudioVoice* v;
        if (int32_t s = VoiceLookup(id, &v)) return s;
        Audio_SetVoiceGain(v, gain, timeMs);
        return KZAL_OK;
    }
    AudioAsset* a;
    if (int32_t s = AssetLookup(id, &a)) return s;
    Audio_SetSoundGain(a, gain, timeMs);
    return KZAL_OK;
}

int32_t KZAL_AudioSetPitch(int32_t id, float pitch)
{
    if (IsVoiceId(id)) {
        AudioVoice* v;
        if (int32_t s = VoiceLookup(id, &v)) return s;
        Audio_SetVoicePitch(v, pitch);
        return KZAL_OK;
    }
    AudioAsset* a;
    if (int32_t s = AssetLookup(id, &a)) return s;
    Audio_SetSoundPitch(a, id, pitch);
    return KZAL_OK;
}

int32_t KZAL_AudioSetListenerMask(int32_t voiceId, uint32_t mask)
{
    // Unlike the getter, which leaves a sound id alone with KZAL_OK, the setter refuses one as a
    // bad instance.
    AudioVoice* v = IsVoiceId(voiceId) ? Audio_FindVoice(voiceId) : nullptr;
    if (!v) return KZAL_ReportError(KZAL_BAD_INSTANCE, "%s", kVoiceText);
    // The mask is kept twice: on the voice, where KZAL_AudioGetListenerMask reads it, and on the
    // source. Both must be written together or the getter would report a mask the source does not
    // have.
    v->listenerMask = mask;
    kzalSourceListenerMask(AudioVoice_SourceId(v), int32_t(mask));
    return KZAL_OK;
}

// ---- Play, stop, pause ----

int32_t KZAL_AudioPlay(const SoundPlayParams* params, int32_t* voiceId)
{
    if (!params || !voiceId) return KZAL_ReportMissing();
    AudioStartParams p;
    // The public parameters are turned into a start request, and whatever Play returns goes into
    // *voiceId. The status stays KZAL_OK either way, so it does not tell whether a voice started.
    PlayRequest_FromParams(&p, *params);
    *voiceId = p.Play();
    return KZAL_OK;
}

int32_t KZAL_AudioStop(int32_t id)
{
    // Stopping an unknown or already ended voice is not an error, unlike pausing one. The lookup
    // result is passed on unchecked, so Audio_StopSoundNoise has to accept null. A sound id
    // without voices also gives KZAL_OK.
    if (IsVoiceId(id)) {
        Audio_StopSoundNoise(Audio_FindVoice(id), false);
        return KZAL_OK;
    }
    ForVoicesOf(id, [](AudioVoice* v) {
        if (v->active) Audio_StopSoundNoise(v, false);
    });
    return KZAL_OK;
}

int32_t KZAL_AudioStopAll(uint8_t immediate)
{
    for (AudioVoice* v : AudioVoice_List())
        if (v->active) Audio_StopSoundNoise(v, immediate != 0);
    return KZAL_OK;
}

int32_t KZAL_AudioPause(int32_t id)
{
    if (IsVoiceId(id)) {
        AudioVoice* v;
        if (int32_t s = VoiceLookup(id, &v)) return s;
        Audio_PauseSoundNoise(v);
        return KZAL_OK;
    }
    // The voices of a sound are not filtered by active here, whereas KZAL_AudioPauseAll does
    // filter them, so Audio_PauseSoundNoise also receives idle ones.
    ForVoicesOf(id, [](AudioVoice* v) { Audio_PauseSoundNoise(v); });
    return KZAL_OK;
}

int32_t KZAL_AudioResume(int32_t id)
{
    if (IsVoiceId(id)) {
        AudioVoice* v;
        if (int32_t s = VoiceLookup(id, &v)) return s;
        Audio_ResumeSoundNoise(v);
        return KZAL_OK;
    }
    ForVoicesOf(id, [](AudioVoice* v) { Audio_ResumeSoundNoise(v); });
    return KZAL_OK;
}

// (Playing sync groups pause first, and resume first, when sync groups land.)
int32_t KZAL_AudioPauseAll()
{
    // Entries can be null. Only groups that are playing are paused, so one already paused or in
    // another state is not touched.
    for (SyncGroup* g : AudioStreamingSystem_GetSyncGroups())
        if (g && SyncGroup_GetState(g) == kSyncPlaying) SyncGroup_Pause(g);
    for (AudioVoice* v : AudioVoice_List())
        if (v->active) Audio_PauseSoundNoise(v);
    return KZAL_OK;
}

int32_t KZAL_AudioResumeAll()
{
    // Nothing records what KZAL_AudioPauseAll paused. A group or voice that was paused by itself
    // beforehand is therefore resumed here along with the rest.
    for (SyncGroup* g : AudioStreamingSystem_GetSyncGroups())
        if (g && SyncGroup_GetState(g) == kSyncPaused) SyncGroup_Resume(g);
    for (AudioVoice* v : AudioVoice_List())
        if (v->active) Audio_ResumeSoundNoise(v);
    return KZAL_OK;
}

int32_t KZAL_AudioIsPaused(int32_t id, uint8_t* out)
{
    if (!out) return KZAL_ReportMissing();
    if (IsVoiceId(id)) {
        AudioVoice* v;
        if (int32_t s = VoiceLookup(id, &v)) return s;
        *out = Audio_NoiseIsPaused(v) ? 1 : 0;
        return KZAL_OK;
    }
    bool any = false;
    // One matching voice is enough, and a voice that is stopping does not count even if paused.
    // With no voices, or an unknown sound id, the answer is 0 with KZAL_OK.
    ForVoicesOf(id, [&](AudioVoice* v) { any = any || (v->active && !v->stopping && Audio_NoiseIsPaused(v)); });
    *out = any ? 1 : 0;
    return KZAL_OK;
}

int32_t KZAL_AudioIsPlaying(int32_t id, uint8_t* out)
{
    if (!out) return KZAL_ReportMissing();
    if (IsVoiceId(id)) {
        *out = Audio_NoiseIsPlaying(Audio_FindVoice(id)) ? 1 : 0;
        return KZAL_OK;
    }
    bool any = false;
    // By sound id a stopping voice is left out, so a sound whose last voice is stopping already
    // reads as not playing. By voice id, Audio_NoiseIsPlaying alone decides.
    ForVoicesOf(id, [&](AudioVoice* v) { any = any || (!v->stopping && Audio_NoiseIsPlaying(v)); });
    *out = any ? 1 : 0;
    return KZAL_OK;
}

// ---- Position ----

int32_t KZAL_AudioGetPlaybackPosition(int32_t id, float* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioVoice* v = nullptr;
    if (!IsVoiceId(id)) {
        AudioAsset* a;
        if (int32_t s = AssetLookup(id, &a)) return s;
        // An ordinary sound has no playback of its own, so it answers with the start position
        // stored on its record. A play queue's id stands for the voice playing it, and the code
        // below then treats it like a voice id.
        if (!AudioAsset_IsQueueId(id)) {
            *out = a->startPosition;
            return KZAL_OK;
        }
        v = Audio_FindQueueVoice(id);
        if (!v) return KZAL_ReportError(KZAL_BAD_INSTANCE, "%s", kVoiceText);
    } else if (int32_t s = VoiceLookup(id, &v)) {
        return s;
    }
    const AudioAsset* a = Audio_FindAsset(int32_t(v->soundId));
    if (!a) return KZAL_ReportError(KZAL_FAILED, "%s", kGoneText);
    const int32_t src = AudioVoice_SourceId(v);
    int32_t state = 0;
    kzalGetSourcei(src, KZAL_SOURCE_STATE, &state);
    // A source still waiting to start has no useful offset, so the place where it will begin is
    // reported. A startOffset of -1 means the voice has none of its own: with a sound
    // startPosition of 2.5, a voice at -1 reports 2.5 and a voice at 4 reports 4.
    if (state == KZAL_PENDING_START) {
        *out = v->startOffset == -1.0f ? a->startPosition : v->startOffset;
    } else {
        float seconds = 0.0f;
        kzalGetSourcef(src, KZAL_SEC_OFFSET, &seconds);
        Audio_CheckALError("Getting source offset", __FILE__, "KZAL_AudioGetPlaybackPosition", __LINE__);
        *out = seconds;
    }
    return KZAL_OK;
}

int32_t KZAL_AudioSetPlaybackPosition(int32_t id, float seconds)
{
    // The test is negated so that NaN, which fails every comparison, becomes 0 along with negative
    // values. Written as `seconds < 0` it would let NaN through.
    if (!(seconds >= 0.0f)) seconds = 0.0f;
    if (!IsVoiceId(id)) {
        if (AudioAsset_IsQueueId(id))
            return KZAL_ReportError(KZAL_BAD_HANDLE, "Audio queues do not support seek operations\n");
        AudioAsset* a;
        if (int32_t s = AssetLookup(id, &a)) return s;
        // The end itself is refused: with a duration of 3.0, 2.99 is accepted and 3.0 is not. A
        // record whose duration is 0 refuses every position, even 0.
        if (!(double(seconds) < a->duration))
            return KZAL_ReportError(KZAL_BAD_VALUE, "Audio playback position cannot be greater than its duration\n");
        // Only the record changes. No source is moved, so a voice already playing carries on where
        // it is.
        a->startPosition = seconds;
        return KZAL_OK;
    }
    AudioAsset* a;
    AudioVoice* v;
    if (int32_t s = AssetOrVoice(id, &a, &v)) return s;
    // Stored before the source is touched, so that a voice still waiting to start reports the new
    // position through KZAL_AudioGetPlaybackPosition.
    v->startOffset = seconds;
    const int32_t src = AudioVoice_SourceId(v);
    if (v->decoded) {
        // A voice whose source the mixer has finished since the last tick (which will release it)
        // has ended: its decoding task is closing and its source has let go of the queue, so a
        // restart would leave the source waiting to start for good, counted as playing.
        int32_t state = 0;
        kzalGetSourcei(src, KZAL_SOURCE_STATE, &state);
        if (state == KZAL_STOPPED) return KZAL_OK;
        // A true result completes the request: the source must then be neither restarted nor sent
        // a seek.
        if (Audio_EndDecodedVoicePastItsEnd(v, seconds)) return KZAL_OK;
        kzalSourceRestart(src);
        Audio_CheckALError("Restarting source", __FILE__, "KZAL_AudioSetPlaybackPosition", __LINE__);
        // The decoder is reached by a message addressed by voice id, so the seek happens when its
        // task handles the message, not before this call returns.
        AudioStreamingSystem_PostMessage(int32_t(v->voiceId), {kDecodeSeek, double(seconds)});
    } else {
        // A voice that is not decoded needs no restart or message, as the offset is set directly
        // on its source.
        kzalSourcef(src, KZAL_SEC_OFFSET, seconds);
        Audio_CheckALError("Setting source offset", __FILE__, "KZAL_AudioSetPlaybackPosition", __LINE__);
    }
    return KZAL_OK;
}

int32_t KZAL_AudioPopEndedEvent(AudioEndedEvent* out)
{
    if (!out) return KZAL_ReportMissing();
    PlaybackEndRecord r;
    PlaybackEndQueue* t = Kzal_Layer().endTracker;
    // Each call takes one record, so callers repeat until KZAL_NOTHING_MORE. A layer without a
    // tracker gives that same status, and *out is then unchanged.
    if (!t || !PlaybackEndQueue_Pop(t, &r)) return KZAL_NOTHING_MORE;
    out->voiceId = r.voiceId;
    out->assetId = r.assetId;
    out->wasStopped = r.wasStopped ? 1 : 0;
    return KZAL_OK;
}

// ---- Loop points ----

namespace {

// Loop operations on a sound or a voice: play queues (their records or their voices) refuse them.
int32_t LoopTarget(int32_t id, AudioAsset** a, AudioVoice** v)
{
    if (int32_t s = AssetOrVoice(id, a, v)) return s;
    if ((*a)->isPlayQueue) return KZAL_ReportError(KZAL_BAD_HANDLE, "%s", kQueueLoopText);
    return KZAL_OK;
}

int32_t LoopVoice(int32_t voiceId, AudioAsset** a, AudioVoice** v)
{
    *v = IsVoiceId(voiceId) ? Audio_FindVoice(voiceId) : nullptr;
    if (!*v) return KZAL_ReportError(KZAL_BAD_INSTANCE, "%s", kVoiceText);
    *a = Audio_FindAsset(int32_t((*v)->soundId));
    if (!*a) return KZAL_ReportError(KZAL_FAILED, "%s", kGoneText);
    if ((*a)->isPlayQueue) return KZAL_ReportError(KZAL_BAD_HANDLE, "%s", kQueueLoopText);
    return KZAL_OK;
}

int32_t SetLoopPoint(int32_t id, double seconds, bool start)
{
    AudioAsset* a;
    AudioVoice* v;
    if (int32_t s = LoopTarget(id, &a, &v)) return s;
    // A voice id changes that voice alone. The sound's record and its other voices keep their loop
    // points.
    if (v) {
        if (start)
            AudioVoice_SetLoopStart(v, seconds);
        else
            AudioVoice_SetLoopEnd(v, seconds);
        return KZAL_OK;
    }
    // Written as a negated comparison so that a NaN duration is refused as well as zero or a
    // negative one.
    if (!(a->duration > 0.0)) return KZAL_ReportError(KZAL_FAILED, "Audio asset did not have a valid duration\n");
    if (start)
        a->SetLoopStart(seconds);
    else
        a->SetLoopEnd(seconds);
    // The value is read back from the record, not taken from the argument, so the voices receive
    // exactly what the setter stored.
    const double value = start ? a->loopStart : a->loopEnd;
    // Every voice of the sound is overwritten, including one whose loop point was set through its
    // own voice id earlier.
    ForVoicesOf(id, [&](AudioVoice* each) {
        if (start)
            AudioVoice_SetLoopStart(each, value);
        else
            AudioVoice_SetLoopEnd(each, value);
    });
    return KZAL_OK;
}

}  // namespace

int32_t KZAL_LoopGetStart(int32_t id, double* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioAsset* a;
    AudioVoice* v;
    if (int32_t s = LoopTarget(id, &a, &v)) return s;
    *out = v ? AudioVoice_GetLoopStart(v) : a->loopStart;
    return KZAL_OK;
}

int32_t KZAL_LoopGetEnd(int32_t id, double* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioAsset* a;
    AudioVoice* v;
    if (int32_t s = LoopTarget(id, &a, &v)) return s;
    *out = v ? AudioVoice_GetLoopEnd(v) : a->loopEnd;
    return KZAL_OK;
}

int32_t KZAL_LoopGetState(int32_t voiceId, uint8_t* out)
{
    if (!out) return KZAL_ReportMissing();
    AudioVoice* v = IsVoiceId(voiceId) ? Audio_FindVoice(voiceId) : nullptr;
    if (!v) return KZAL_ReportError(KZAL_BAD_INSTANCE, "%s", kVoiceText);
    // A missing sound record is tolerated here because the loop state lives on the voice.
    // KZAL_LoopSetState goes through LoopVoice and fails in that case.
    const AudioAsset* a = Audio_FindAsset(int32_t(v->soundId));
    if (a && a->isPlayQueue) return KZAL_ReportError(KZAL_BAD_HANDLE, "%s", kQueueLoopText);
    *out = AudioVoice_IsLooping(v) ? 1 : 0;
    return KZAL_OK;
}

int32_t KZAL_LoopSetStart(int32_t id, double seconds) { return SetLoopPoint(id, seconds, true); }
int32_t KZAL_LoopSetEnd(int32_t id, double seconds) { return SetLoopPoint(id, seconds, false); }

int32_t KZAL_LoopSetState(int32_t voiceId, uint8_t on)
{
    AudioAsset* a;
    AudioVoice* v;
    if (int32_t s = LoopVoice(voiceId, &a, &v)) return s;
    AudioVoice_SetLoopState(v, on != 0);
    return KZAL_OK;
}
