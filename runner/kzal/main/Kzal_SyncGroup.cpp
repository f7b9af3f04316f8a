// Sync-group entries of the audio layer: handles into the streaming system's registry.
#include "runner/kzal/main/AudioAsset.h"
#include "runner/kzal/main/AudioGroup.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/kzal/stream/SyncGroup.h"

namespace {

// Stores the slot's pointer in `out`, null when the index has no group, and turns that null into a
// reported error. Callers test the result as a truth value, so they rely on KZAL_OK being zero.
int32_t Lookup(int32_t index, SyncGroup** out)
{
    *out = SyncGroup_Slot(index);
    return *out ? KZAL_OK : KZAL_ReportError(KZAL_BAD_HANDLE, "Index did not map to an existing audio sync group\n");
}

// Runs `body` only on a group that exists; a bad index returns the lookup's status and leaves the
// caller's output untouched. Whatever `body` returns is dropped.
template <typename F>
int32_t With(int32_t index, F&& body)
{
    SyncGroup* g;
    if (int32_t s = Lookup(index, &g)) return s;
    body(g);
    return KZAL_OK;
}

}  // namespace

int32_t KZAL_SyncGroupCreate(uint8_t looping, int32_t* index)
{
    if (!index) return KZAL_ReportMissing();
    *index = SyncGroup_Create(looping != 0);
    return KZAL_OK;
}

int32_t KZAL_SyncGroupFree(int32_t index)
{
    if (!SyncGroup_Destroy(index))
        return KZAL_ReportError(KZAL_BAD_HANDLE, "Index did not map to an existing audio sync group\n");
    return KZAL_OK;
}

// All checks run before the add, so a failed call neither changes the group nor writes `track`.
int32_t KZAL_SyncGroupAddSound(int32_t index, int32_t soundId, int32_t* track)
{
    if (!track) return KZAL_ReportMissing();
    AudioAsset* a = Audio_FindAsset(soundId);
    if (!a) return KZAL_ReportError(KZAL_BAD_HANDLE, "Index did not map to an existing audio asset\n");
    if (!AudioGroup_Manager().IsLoaded(int32_t(a->group)))
        return KZAL_ReportError(KZAL_NOT_ALLOWED, "Audio group for asset has not been loaded\n");
    SyncGroup* g;
    if (int32_t s = Lookup(index, &g)) return s;
    // The add must come first, because the track number is read from the count after it: when the
    // group then holds four tracks, `track` becomes 3.
    SyncGroup_AddAsset(g, soundId);
    *track = int32_t(SyncGroup_GetTrackCount(g)) - 1;
    return KZAL_OK;
}

int32_t KZAL_SyncGroupPlay(int32_t index) { return With(index, SyncGroup_Play); }
int32_t KZAL_SyncGroupPause(int32_t index) { return With(index, SyncGroup_Pause); }
int32_t KZAL_SyncGroupResume(int32_t index) { return With(index, SyncGroup_Resume); }
int32_t KZAL_SyncGroupStop(int32_t index) { return With(index, SyncGroup_Stop); }

int32_t KZAL_SyncGroupGetPlaybackPosition(int32_t index, float* seconds)
{
    if (!seconds) return KZAL_ReportMissing();
    return With(index, [&](SyncGroup* g) { *seconds = SyncGroup_GetPlaybackPosition(g); });
}

// A paused group counts as playing, so this and KZAL_SyncGroupIsPaused can both give 1.
int32_t KZAL_SyncGroupIsPlaying(int32_t index, uint8_t* out)
{
    if (!out) return KZAL_ReportMissing();
    return With(index, [&](SyncGroup* g) {
        // Fetched once, so both comparisons judge the same state.
        const int32_t s = SyncGroup_GetState(g);
        *out = s == kSyncPlaying || s == kSyncPaused ? 1 : 0;
    });
}

int32_t KZAL_SyncGroupIsPaused(int32_t index, uint8_t* out)
{
    if (!out) return KZAL_ReportMissing();
    return With(index, [&](SyncGroup* g) { *out = SyncGroup_GetState(g) == kSyncPaused ? 1 : 0; });
}
