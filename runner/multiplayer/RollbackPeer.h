// A two-player network backend over one UDP socket on 127.0.0.1, made by tests: the remote
// player's input is predicted as its last known one, local inputs are resent until the peer
// acknowledges them, a late remote input unlike its prediction rolls the game back to that frame
// and simulates forward again, and the local game runs at most 8 frames ahead of the remote input.
// Its send path can delay (with jitter) and drop packets from a seeded generator. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "host/net/NetSocket.h"
#include "runner/multiplayer/RollbackBackend.h"

// Returned by AddLocalInput while the game is as far ahead of the remote input as prediction goes.
constexpr int32_t kRollbackPredictionThreshold = 4;

struct RollbackPeerConfig {
    int32_t localPlayer = 0;  // 0 or 1; the other is remote
    int32_t bytesPerPlayer = 0;
    int32_t localPort = 0;
    int32_t remotePort = 0;
    int32_t latencyMs = 0;  // added to every packet sent
    int32_t jitterMs = 0;   // plus or minus, uniformly
    int32_t lossPercent = 0;
    uint32_t seed = 1;  // the loss, jitter and random-input generator
};

class PeerBackend : public Backend {
public:
    static constexpr int32_t kMaxPrediction = 8;

    PeerBackend(SessionListener* listener, const RollbackPeerConfig& config);
    ~PeerBackend() override;
    // False when the socket could not be made, bound or connected (the reason in Net_LastError()),
    // and when no remote port was given.
    bool IsOpen() const { return m_socket != kNetNoHandle; }

    int32_t Poll() override;
    int32_t AddPlayer(const RollbackPlayer& player, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t count) override;
    int32_t SyncInput(uint8_t* out, int32_t count, int32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t SetRandomInput(bool flag) override;
    int32_t SyncOnFrame(bool) override { return kRollbackOk; }
    int32_t GetConfirmedFrame() override { return m_remoteReceived; }

    // The checksum of each frame's state once every input before it is confirmed, from frame 0.
    const std::vector<uint32_t>& ConfirmedChecksums() const { return m_confirmed; }
    int32_t Rollbacks() const { return m_rollbacks; }
    int32_t Frame() const { return m_sync.GetFrameCount(); }

    // Reads one packet; false (nothing taken) when it is malformed. Inputs past a gap, or further
    // ahead of ours than the peer may run, are left for a later packet. Public for the fuzz target.
    bool Receive(const uint8_t* bytes, int32_t length);

private:
    using Field = std::array<uint8_t, kRollbackInputField>;
    struct Pending {
        int64_t dueUs;
        std::vector<uint8_t> bytes;
    };
    uint32_t Next();
    void QueuePacket();
    void FlushDue();
    void ReportConfirmed();

    SessionListener* m_listener;
    RollbackPeerConfig m_config;
    NetHandle m_socket = kNetNoHandle;
    Sync m_sync;
    bool m_running = false;
    bool m_rollingBack = false;
    bool m_randomInput = false;
    uint32_t m_random;
    std::vector<Field> m_local;       // by frame
    std::vector<Field> m_remoteInput;  // by frame, the received prefix
    std::vector<Field> m_used;         // by frame, the remote input the frame was simulated with
    int32_t m_remoteReceived = -1;     // every remote input up to this frame has arrived
    int32_t m_peerAck = -1;            // the peer has every local input up to this frame
    int32_t m_rollbackFrom = -1;       // the first frame simulated with a wrong prediction
    int32_t m_rollbacks = 0;
    int64_t m_lastSendUs = 0;
    std::vector<Pending> m_queue;
    std::vector<uint32_t> m_confirmed;
};
