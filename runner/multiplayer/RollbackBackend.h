// Rollback backends: the interface a session engine offers, the session object that reaches the
// active one, the single-player backend and the local sync test (every frame simulated twice and
// its checksum compared). Main thread only.
#pragma once
#include <cstdint>

#include "runner/multiplayer/RollbackSync.h"

// Zero is the one success value. Callers test a result against 0 and not against a named code, so
// a new failure must take a nonzero number.
enum RollbackResult : int32_t {
    kRollbackOk = 0,
    kRollbackNoBackend = 1,
    kRollbackPlayerOutOfRange = 3,
    kRollbackUnsupported = 5,
    kRollbackNotRunning = 6,
    kRollbackInvalidRequest = 11,
    kRollbackPayloadTooLarge = 14,
};

enum RollbackEventCode : int32_t {
    kEventConnectedToPlayer = 1000,
    kEventSynchronizingWithPlayer = 1001,
    kEventSynchronizedWithPlayer = 1002,
    kEventRunning = 1003,
    kEventDisconnectedFromPlayer = 1004,
    kEventTimeSync = 1005,
    kEventConnectionInterrupted = 1006,
    kEventConnectionResumed = 1007,
    kEventGameFull = 1008,
    kEventGameInfo = 1009,
    kEventClientVersionUnsupported = 1010,
    kEventProtocolVersionUnsupported = 1011,
    kEventGameEnded = 1012,
    kEventChatMessage = 1013,
    kEventPlayerPrefs = 1014,
    kEventLatencyTooHigh = 1015,
    kEventPlayerJoined = 1016,
};

// The preference data a payload carries at most, and the chat text's room.
constexpr int32_t kRollbackPrefsBytes = 800;
constexpr int32_t kRollbackChatChars = 128;
// The input field each backend keeps per player.
constexpr int32_t kRollbackInputField = 30;
constexpr int32_t kRollbackMaxPlayers = 4;

// An event: its code and a payload laid out by code (32-bit ints first, then bytes).
struct RollbackEvent {
    int32_t code = 0;
    // The room fits a full preference block with three 32-bit ints in front of it: 3 * 4 + 800 =
    // 812.
    uint8_t payload[812] = {};
    int32_t Int(int32_t index) const;
    void SetInt(int32_t index, int32_t value);
};
// The 4-byte code and the 812 payload bytes add up to 816 without padding, as 816 is a multiple of
// the int's alignment. A longer payload breaks this check and has to be changed together with it.
static_assert(sizeof(RollbackEvent) == 816, "an event record is 816 bytes");

struct RollbackPlayer {
    int32_t type = 0;  // 0 local, 1 remote
    // Counts from 1, while the player ids scripts use count from 0: the sync test adds player i
    // with number i + 1.
    int32_t playerNumber = 1;
};

struct RollbackStats {
    int32_t values[16] = {};
};

// An engine must supply adding players and moving input in and out. The other calls have defaults:
// the optional requests answer kRollbackUnsupported, so a caller can tell a refusal from success,
// while Poll and AdvanceFrame answer 0 because having nothing to do there is no failure.
class Backend {
public:
    // Virtual because RollbackSession deletes the active engine through a Backend pointer; without
    // it the derived destructor would not run.
    virtual ~Backend() {}
    virtual int32_t Poll() { return 0; }
    virtual int32_t AddPlayer(const RollbackPlayer& player, int32_t* handle) = 0;
    virtual int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t count) = 0;
    virtual int32_t SyncInput(uint8_t* out, int32_t count, int32_t* disconnectFlags) = 0;
    virtual int32_t AdvanceFrame() { return 0; }
    virtual int32_t SetFrameDelay(int32_t) { return kRollbackUnsupported; }
    virtual int32_t SetRandomInput(bool) { return kRollbackUnsupported; }
    virtual int32_t SyncOnFrame(bool) { return kRollbackUnsupported; }
    virtual int32_t StartGame() { return kRollbackUnsupported; }
    virtual int32_t Chat(const char*, int32_t) { return kRollbackUnsupported; }
    virtual int32_t SetPlayerPrefs(const uint8_t*, int32_t, int32_t) { return kRollbackUnsupported; }
    virtual int32_t SetLocalPlayerPrefs(const uint8_t*, int32_t) { return kRollbackUnsupported; }
    virtual int32_t SetExtraLatency(int32_t) { return kRollbackUnsupported; }
    // -1 stands for no confirmed frame yet, the same answer the confirmed-frame variable gives
    // when there is no session.
    virtual int32_t GetConfirmedFrame() { return -1; }
    // The default leaves the caller's struct as it was, so the caller must pass one that is
    // already initialised.
    virtual void GetStats(RollbackStats*) {}
};

// The start, preference and chat rules both local backends share.
class LocalBackend : public Backend {
public:
    LocalBackend(SessionListener* listener, bool manualStart, bool usePlayerPrefs);
    int32_t Poll() override;
    int32_t StartGame() override;
    int32_t Chat(const char* text, int32_t recipient) override;
    int32_t SetLocalPlayerPrefs(const uint8_t* bytes, int32_t count) override;
    bool IsRunning() const { return m_running; }

protected:
    int32_t AnnouncePrefs(const uint8_t* bytes, int32_t count, int32_t player);

    // Held as a plain pointer, so the listener has to stay valid for as long as the backend may
    // report to it.
    SessionListener* m_listener;
    bool m_running = false;
    bool m_manualStart;
    bool m_usePlayerPrefs;
    bool m_started = false;
    bool m_prefsSet = false;
};

class SinglePlayerBackend : public LocalBackend {
public:
    SinglePlayerBackend(SessionListener* listener, bool manualStart, bool usePlayerPrefs);
    int32_t AddPlayer(const RollbackPlayer& player, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t count) override;
    int32_t SyncInput(uint8_t* out, int32_t count, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    // The backend's own frame count is the confirmed frame, since there is no other player's input
    // to wait for. It starts at -1, so the answer is -1 before the first frame is counted.
    int32_t GetConfirmedFrame() override { return m_frame; }
    // Overrides the base refusal with success, so a script asking rollback_sync_on_frame gets true
    // in single player.
    int32_t SyncOnFrame(bool) override { return kRollbackOk; }

private:
    int32_t m_frame = -1;
    uint8_t m_input[kRollbackInputField] = {};
};

class SyncTestBackend : public LocalBackend {
public:
    SyncTestBackend(SessionListener* listener, const char* gameName, int32_t playerCount, int32_t bytesPerPlayer,
                    bool manualStart, bool usePlayerPrefs);
    ~SyncTestBackend() override;
    int32_t AddPlayer(const RollbackPlayer& player, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t count) override;
    int32_t SyncInput(uint8_t* out, int32_t count, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t SetRandomInput(bool flag) override;
    int32_t SyncOnFrame(bool) override;
    int32_t SetPlayerPrefs(const uint8_t* bytes, int32_t count, int32_t player) override;
    int32_t GetConfirmedFrame() override;

private:
    using Field = uint8_t[kRollbackInputField];
    Sync m_sync;
    int32_t m_playerCount;
    // A Field has 30 bytes per player whatever this count is, so it must not exceed
    // kRollbackInputField.
    int32_t m_bytesPerPlayer;
    int32_t m_lastVerified = 0;
    int32_t m_syncFrame = -1;
    bool m_rollingBack = false;
    // On by default, but session creation calls SetRandomInput right after the start, so the
    // script's setting replaces this value before a frame is run.
    bool m_randomInput = true;
    // The per-player arrays have four entries, which is why rollback_create_game refuses a player
    // count outside 1 to 4 before it makes this backend.
    Field m_current[kRollbackMaxPlayers] = {};
    Field m_last[kRollbackMaxPlayers] = {};
    int32_t m_savedFrame = 0;
    uint32_t m_savedChecksum = 0;
    // Goes together with m_savedStateSize: null and 0 mean that no state is held, so the two have
    // to change as a pair.
    uint8_t* m_savedState = nullptr;
    int32_t m_savedStateSize = 0;
    Field m_savedInputs[kRollbackMaxPlayers] = {};
};

// The active backend (owned) of the running session.
class RollbackSession {
public:
    ~RollbackSession() { delete m_backend; }
    int32_t Poll();
    int32_t AddPlayer(const RollbackPlayer& player, int32_t* handle);
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t count);
    int32_t SyncInput(uint8_t* out, int32_t count, int32_t* disconnectFlags);
    int32_t AdvanceFrame();
    int32_t GetConfirmedFrame();
    int32_t SetFrameDelay(int32_t frames);
    int32_t SetExtraLatency(int32_t amount);
    int32_t SetRandomInput(bool flag);
    int32_t SyncOnFrame(bool flag);
    int32_t StartGame();
    int32_t Chat(const char* text, int32_t recipient);
    int32_t SetLocalPlayerPrefs(const uint8_t* bytes, int32_t count);
    int32_t SetPlayerPrefs(const uint8_t* bytes, int32_t count, int32_t player);
    int32_t StartSinglePlayer(SessionListener* listener, bool manualStart, bool usePlayerPrefs);
    int32_t StartSyncTest(SessionListener* listener, const char* gameName, int32_t playerCount,
                          int32_t bytesPerPlayer, bool manualStart, bool usePlayerPrefs);
    // Installs a backend made elsewhere (a test's network backend), deleting the one it replaces.
    void Install(Backend* backend);
    // The session keeps ownership: a caller must not delete the pointer, nor hold it across
    // Install, which deletes the backend it replaces.
    Backend* GetBackend() const { return m_backend; }

private:
    Backend* m_backend = nullptr;
    RollbackStats m_stats;
};
