// The runner's side of a rollback session: the session state the built-ins, the frame step and the
// listener share, and the listener that saves and loads the game state around the instance section
// and turns session events into console lines and state changes. Main thread only.
#pragma once
#include <cstdint>
#include <map>

#include "runner/multiplayer/RollbackBackend.h"

struct RollbackSessionState {
    bool running = false;
    bool ended = false;
    bool connected = false;
    bool lateJoin = false;
    bool syncTest = false;
    int32_t playerCount = 0;
    int32_t localPlayerId = -1;
    int64_t currentFrame = 0;
    int64_t confirmedFrame = -1;
    int64_t timeSyncDeadline = 0;
    std::map<int32_t, int32_t> players;  // player id -> instance id (-1 none yet)
    RollbackSession* session = nullptr;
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
