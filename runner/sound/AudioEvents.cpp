// The audio tick's event steps: what the audio layer finished on its own threads reaches the game
// as asynchronous events (type "other") with a map of results.
#include <vector>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/ds/DS.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/Console.h"
#include "runner/sound/AudioGuard.h"
#include "runner/sound/AudioInterface.h"

namespace {

constexpr int32_t kSubtypeGroupLoaded = 72;
constexpr int32_t kSubtypeRecording = 73;
constexpr int32_t kSubtypeQueue = 74;
constexpr int32_t kSubtypeSystem = 75;
constexpr int32_t kSubtypeEnded = 80;
constexpr int32_t kBufferFast = 3;

// Builds the map before returning, because the braced list a caller passes lives only as long as
// the call. A pair with a text pointer carries a string, and its number is then just a 0, as in
// the group and system events.
void PostNumbers(int32_t subtype, std::initializer_list<DSMapPair> pairs)
{
    Async_PostMapEvent(DS_MapCreateFromPairs(int32_t(pairs.size()), pairs.begin()), subtype);
}

}  // namespace

void Audio_GenerateEndOfPlaybackEvents()
{
    if (!AudioGuard_Pass("Audio_GenerateEndOfPlaybackEvents")) return;
    AudioEndedEvent e{};
    int32_t status;
    // Drains the layer's queue, one event per popped entry. KZAL_NOTHING_MORE is the normal end,
    // so only another status is reported.
    while ((status = KZAL_AudioPopEndedEvent(&e)) == KZAL_OK)
        PostNumbers(kSubtypeEnded, {{"sound_id", double(e.voiceId), nullptr},
                                    {"asset_id", double(e.assetId), nullptr},
                                    {"was_stopped", e.wasStopped ? 1.0 : 0.0, nullptr}});
    if (status != KZAL_NOTHING_MORE) Audio_CheckError(status);
}

void Audio_GenerateQueueEvents()
{
    if (!AudioGuard_Pass("Audio_GenerateQueueEvents")) return;
    int32_t count = 0;
    if (Audio_CheckError(KZAL_QueueGetNumEvents(&count)) != KZAL_OK || count <= 0) return;
    std::vector<AudioQueueEvent> events(static_cast<size_t>(count));
    int32_t written = 0;
    if (Audio_CheckError(KZAL_QueueGetEvents(events.data(), count, &written)) != KZAL_OK) return;
    // Bounded by both numbers, so a written larger than count cannot read past the vector.
    for (int32_t i = 0; i < written && i < count; ++i) {
        const AudioQueueEvent& e = events[size_t(i)];
        // One reference is released per entry, shutdown entries included; the event itself carries
        // only the id.
        Audio_ReleaseBufferRef(e.bufferId);
        PostNumbers(kSubtypeQueue, {{"queue_id", double(e.queueId), nullptr},
                                    {"buffer_id", double(e.bufferId), nullptr},
                                    {"queue_shutdown", e.shutdown ? 1.0 : 0.0, nullptr}});
    }
}

// Group files already read go to the layer first, then finished loads become events, then the
// blocks the layer has handed back are freed.
void Audio_TickGroups()
{
    if (!AudioGuard_Pass("Audio_TickGroups")) return;
    Audio_RunPendingGroups();
    int32_t group = -1, status;
    while ((status = KZAL_GroupPopLoadedEvent(&group)) == KZAL_OK)
        PostNumbers(kSubtypeGroupLoaded, {{"type", 0, "audiogroup_load"}, {"group_id", double(group), nullptr}});
    if (status != KZAL_NOTHING_MORE) Audio_CheckError(status);
    void* block = nullptr;
    while ((status = KZAL_GroupPopFreedData(&block)) == KZAL_OK) MemoryManager_Free(block);
    if (status != KZAL_NOTHING_MORE) Audio_CheckError(status);
}

void Audio_TickInputs()
{
    if (!AudioGuard_Pass("Audio_TickInputs")) return;
    int32_t count = 0;
    if (Audio_CheckError(KZAL_InputGetNumActive(&count)) != KZAL_OK || count <= 0) return;
    // The live handles, not 0 to count - 1: handles are sparse after a stop.
    std::vector<int32_t> handles(static_cast<size_t>(count));
    int32_t written = 0;
    if (Audio_CheckError(KZAL_InputGetActiveHandles(handles.data(), count, &written)) != KZAL_OK) return;
    for (int32_t i = 0; i < written; ++i) {
        const int32_t handle = handles[size_t(i)];
        int32_t bytes = 0;
        // An input with no bytes waiting, or one that cannot be asked, is skipped without a report
        // and the others go on.
        if (KZAL_InputGetAvailable(handle, &bytes) != KZAL_OK || bytes <= 0) continue;
        const int32_t buffer = Buffer_Create(bytes, kBufferFast, 1);
        IBuffer* b = Buffer_Get(buffer);
        if (!b) return;
        // A failed read deletes the buffer, since no event will carry it, and ends the step: the
        // inputs after this one wait for a later tick.
        if (KZAL_InputRead(handle, b->Data(), bytes) != KZAL_OK) {
            KZ_DEBUG_PRINTF("Error: Failed to fetch data for audio input handle %d\n", handle);
            Buffer_Delete(buffer);
            return;
        }
        b->SetUsedSize(bytes);
        const DSMapPair pairs[] = {{"buffer_id", double(buffer), nullptr},
                                   {"channel_index", double(handle), nullptr},
                                   {"data_len", double(bytes), nullptr}};
        // From here the buffer travels with the event, so this path does not delete it.
        Async_PostMapEventWithBuffer(DS_MapCreateFromPairs(3, pairs), buffer, kSubtypeRecording);
    }
}

// Does without the guard, so the event is posted with audio disabled too. The test order keeps the
// disabled case away from the layer; before start-up Audio_EngineIsAvailable answers false through
// its own guard, which gives "unavailable".
void Audio_PostSystemStatus()
{
    const bool available = !Audio_IsDisabled() && Audio_EngineIsAvailable();
    PostNumbers(kSubtypeSystem,
                {{"event_type", 0, "audio_system_status"}, {"status", 0, available ? "available" : "unavailable"}});
}
