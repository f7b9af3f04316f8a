// Sync groups: several sounds played as tracks that start on the same output frame and are paused,
// resumed and stopped together.
//
// Starting together rests on the source layer's link groups: every track's source is linked to the
// first track's source, and the linked sources become playing in the same mixer block once all of
// them have data (KzalSources.h). Tracks use the voice pool like any sound, at the highest
// priority, and their voices are released through Audio_ReleaseVoice.
//
// A handle is the group's slot in the streaming system's registry; freed slots hold null and are
// reused; a handle outside the registry maps to a shared empty slot.
//
// States: 0 stopped -> 1 playing (Play) -> 2 paused (Pause) -> 1 (Resume); 1 or 2 -> 3 stopping
// (Stop while some track fades out) or 0; 3 -> 0 once no voice of the group plays (the per-tick
// Update) or by ForceStop; Play from 3 force-stops first. Tracks can be added in states 0 and 3.
// A Play that fails part-way gives back every voice it took: nothing stays linked, registered or
// held, and the group stays stopped.
//
// Every misuse prints its error (level 2) and changes nothing. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct AudioVoice;

struct SyncTrack {
    int32_t asset = -1;
    AudioVoice* voice = nullptr;  // null while not playing
    int32_t voiceId = -1;
};

constexpr int32_t kSyncStopped = 0;
constexpr int32_t kSyncPlaying = 1;
constexpr int32_t kSyncPaused = 2;
constexpr int32_t kSyncStopping = 3;

class SyncGroup {
public:
    explicit SyncGroup(bool looping) : looping(looping) {}
    ~SyncGroup();  // force-stops a group that is not stopped
    SyncGroup(const SyncGroup&) = delete;
    SyncGroup& operator=(const SyncGroup&) = delete;

    std::vector<SyncTrack> tracks;
    std::vector<int32_t> sources;     // of the current play, in track order
    std::vector<uint8_t> stopFlags;   // per track: stopped at once by the last Stop
    int32_t state = kSyncStopped;
    bool looping = false;
};

int32_t SyncGroup_Create(bool looping);
// False for an empty or invalid handle.
bool SyncGroup_Destroy(int32_t handle);
// The slot of a valid handle, else the shared empty slot (which holds null).
SyncGroup*& SyncGroup_Slot(int32_t handle);
void SyncGroup_AddAsset(SyncGroup* group, int32_t asset);
void SyncGroup_Play(SyncGroup* group);
void SyncGroup_Pause(SyncGroup* group);
void SyncGroup_Resume(SyncGroup* group);
void SyncGroup_Stop(SyncGroup* group);
void SyncGroup_ForceStop(SyncGroup* group);
// Playing or paused: the first source's offset in seconds; otherwise 0.
float SyncGroup_GetPlaybackPosition(SyncGroup* group);
int32_t SyncGroup_GetState(const SyncGroup* group);
size_t SyncGroup_GetTrackCount(const SyncGroup* group);
// Per tick: Update of every group in the registry.
void SyncGroup_UpdateAll();
