// The runner's side of a rollback session: the session state the built-ins, the frame step and the
// listener share, and the listener that saves and loads the game state around the instance section
// and turns session events into console lines and state changes. Main thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "runner/multiplayer/RollbackBackend.h"
#include "runner/platform/Random.h"

enum RollbackSessionType : int32_t {
    kRollbackSessionSinglePlayer = 0,
    kRollbackSessionSyncTest = 1,
    kRollbackSessionMultiplayer = 2,
    kRollbackSessionNone = 3,
};

struct RollbackPlayerInfo {
    std::string name;
    std::string avatarUrl;
    int32_t avatarSprite = -1;
    bool guest = false;
    std::string userId;
};

// One player's preferences: a script value in the saved-state value encoding.
struct RollbackPlayerPrefs {
    uint32_t size = 0;
    uint8_t valid = 0;
    uint8_t data[kRollbackPrefsBytes] = {};
};

struct RollbackSessionState {
    bool createPlayersPending = true;
    bool startEventRaised = false;
    bool sessionCreated = false;
    bool running = false;
    bool ended = false;
    bool connected = false;
    bool lateJoin = false;
    int32_t sessionType = kRollbackSessionNone;
    int32_t playerCount = 0;
    int32_t localPlayerId = -1;
    int32_t inputFrameDelay = 0;
    int32_t extraNetworkLatency = 0;
    int32_t randomSeed = 0;
    int32_t playerObject = -1;
    std::string playerLayer;
    bool displayEvents = true;
    bool randomInput = true;
    bool manualStart = false;
    bool useLateJoin = false;
    bool usePlayerPrefs = false;
    RollbackPlayerPrefs defaultPrefs;
    std::map<int32_t, RollbackPlayerPrefs> prefs;
    int64_t currentFrame = 0;
    int64_t confirmedFrame = -1;
    int64_t eventId = 0;
    RandomState gameRandom = {};
    int64_t timeSyncDeadline = 0;
    std::map<int32_t, int32_t> players;  // player id -> instance id (-1 none yet)
    std::map<int32_t, RollbackPlayerInfo> playerInfo;
    RollbackSession* session = nullptr;
    // Changes to managed instances are refused while the depth is above 0, for the reason given.
    int32_t guardDepth = 0;
    const char* guardReason = "";
    bool active = false;  // RollbackActive: a session was created or joined and not left
};
RollbackSessionState& Rollback_GetState();
// Lets the deferred destructions of managed instances read the session's frames (on while a session
// exists).
void Rollback_InstallFrameHooks(bool on);

namespace Rollback {
class VXSessionListener : public SessionListener {
public:
    bool SaveState(uint8_t** state, int32_t* stateSize, int32_t** ids, int32_t* idsSize) override;
    bool CompressState(const uint8_t* bytes, int32_t length, uint8_t** out, int32_t* outLength) override;
    bool LoadState(const uint8_t* state, int32_t stateSize, const int32_t* ids, int32_t idsSize) override;
    bool DecompressState(const uint8_t* bytes, int32_t length, uint8_t** out, int32_t* outLength) override;
    bool LogState(const char* fileName, const uint8_t* state, int32_t length) override;
    bool CompareStates(const uint8_t* a, int32_t aLength, const uint8_t* b, int32_t bLength) override;
    void* AllocBuffer(int32_t size) override;
    void FreeBuffer(void* block) override;
    bool AdvanceFrame() override;
    bool OnEvent(const RollbackEvent& event) override;
    bool AvatarSpritesReady() override;
};
}  // namespace Rollback

Rollback::VXSessionListener* Rollback_GetSessionListener();
// Prints the header, instances, input block and random state of a saved state.
void Rollback_PrintStateSummary(const uint8_t* state, int32_t length);
// Hook for one simulated frame (the frame step installs it; null: nothing is simulated).
void Rollback_SetRunFrame(bool (*runFrame)());
