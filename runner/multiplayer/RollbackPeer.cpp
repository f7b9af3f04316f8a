#include "runner/multiplayer/RollbackPeer.h"

#include <cstring>

#include "runner/platform/Timing.h"

namespace {
// Packet: magic, the sender's acknowledgement (every input of ours it holds up to this frame), the
// first frame carried and the count, then count inputs of bytesPerPlayer bytes each.
constexpr uint32_t kPacketMagic = 0x42525856u;
constexpr int32_t kHeaderBytes = 16;
constexpr int32_t kMaxInputsPerPacket = 64;
// A packet goes out at least this often while nothing new is to be said (acknowledgements, resends).
constexpr int64_t kResendUs = 4000;

void PutInt(std::vector<uint8_t>& out, uint32_t v)
{
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(v >> (8 * k)));
}
uint32_t GetInt(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
}  // namespace

PeerBackend::PeerBackend(SessionListener* listener, const RollbackPeerConfig& config)
    : m_listener(listener), m_config(config), m_random(config.seed ? config.seed : 1)
{
    if (m_config.bytesPerPlayer < 0) m_config.bytesPerPlayer = 0;
    if (m_config.bytesPerPlayer > kRollbackInputField) m_config.bytesPerPlayer = kRollbackInputField;
    m_config.localPlayer = m_config.localPlayer == 1 ? 1 : 0;
    m_sync.Init(listener, kMaxPrediction, 2, m_config.bytesPerPlayer);
    // Without a peer's port there is no one to talk to: packets come only through Receive.
    if (m_config.remotePort <= 0) return;
    const NetAddress remote = Net_IPv4MappedAddress(0x7F000001u, m_config.remotePort);
    m_socket = Net_Open(false);
    if (m_socket == kNetNoHandle) return;
    // Connected to the peer: the socket takes datagrams from that address and port only.
    if (Net_SetNonBlocking(m_socket, true) != 0 ||
        Net_Bind(m_socket, Net_IPv4MappedAddress(0x7F000001u, m_config.localPort)) != 0 ||
        Net_Connect(m_socket, remote) != 0) {
        Net_Close(m_socket);
        m_socket = kNetNoHandle;
    }
}

PeerBackend::~PeerBackend()
{
    if (m_socket != kNetNoHandle) Net_Close(m_socket);
}

uint32_t PeerBackend::Next()
{
    // xorshift32: the same sequence on every machine for a seed.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    return m_random;
}

bool PeerBackend::Receive(const uint8_t* bytes, int32_t length)
{
    const int32_t width = m_config.bytesPerPlayer;
    if (length < kHeaderBytes || GetInt(bytes) != kPacketMagic) return false;
    const int32_t ack = int32_t(GetInt(bytes + 4));
    const int32_t first = int32_t(GetInt(bytes + 8));
    const int32_t count = int32_t(GetInt(bytes + 12));
    if (count < 0 || count > kMaxInputsPerPacket || first < 0 || first > INT32_MAX - count || ack < -1) return false;
    if (int64_t(length) != kHeaderBytes + int64_t(count) * width) return false;
    // The peer cannot acknowledge what was never sent.
    if (ack < int32_t(m_local.size()) && ack > m_peerAck) m_peerAck = ack;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t frame = first + k;
        if (frame <= m_remoteReceived) continue;
        if (frame != m_remoteReceived + 1) break;  // a gap: the rest comes again
        // The peer runs at most kMaxPrediction frames past the inputs of ours it holds: anything
        // further is not a peer's input, and would only grow the lists.
        if (frame > int32_t(m_local.size()) + kMaxPrediction) break;
        Field input{};
        std::memcpy(input.data(), bytes + kHeaderBytes + k * width, size_t(width));
        m_remoteInput.push_back(input);
        m_remoteReceived = frame;
        if (frame < int32_t(m_used.size()) && m_used[size_t(frame)] != input && m_rollbackFrom == -1)
            m_rollbackFrom = frame;
    }
    return true;
}

void PeerBackend::QueuePacket()
{
    const int32_t first = m_peerAck + 1;
    int32_t count = int32_t(m_local.size()) - first;
    if (count > kMaxInputsPerPacket) count = kMaxInputsPerPacket;
    if (count < 0) count = 0;
    Pending packet;
    PutInt(packet.bytes, kPacketMagic);
    PutInt(packet.bytes, uint32_t(m_remoteReceived));
    PutInt(packet.bytes, uint32_t(first));
    PutInt(packet.bytes, uint32_t(count));
    for (int32_t k = 0; k < count; ++k) {
        const Field& input = m_local[size_t(first + k)];
        packet.bytes.insert(packet.bytes.end(), input.begin(), input.begin() + m_config.bytesPerPlayer);
    }
    const int64_t now = Timing_GetMicroseconds();
    m_lastSendUs = now;
    if (m_config.lossPercent > 0 && int32_t(Next() % 100) < m_config.lossPercent) return;
    int64_t delayMs = m_config.latencyMs;
    if (m_config.jitterMs > 0) delayMs += int64_t(Next() % uint32_t(2 * m_config.jitterMs + 1)) - m_config.jitterMs;
    packet.dueUs = now + (delayMs > 0 ? delayMs * 1000 : 0);
    m_queue.push_back(std::move(packet));
}

void PeerBackend::FlushDue()
{
    const int64_t now = Timing_GetMicroseconds();
    for (size_t k = 0; k < m_queue.size();) {
        if (m_queue[k].dueUs <= now) {
            Net_Send(m_socket, m_queue[k].bytes.data(), int32_t(m_queue[k].bytes.size()), 0);
            m_queue.erase(m_queue.begin() + std::ptrdiff_t(k));
        } else {
            ++k;
        }
    }
}

int32_t PeerBackend::Poll()
{
    if (!IsOpen()) return kRollbackNotRunning;
    if (!m_running) {
        RollbackEvent event;
        event.code = kEventRunning;
        m_listener->OnEvent(event);
        m_running = true;
    }
    uint8_t packet[kHeaderBytes + kMaxInputsPerPacket * kRollbackInputField];
    // A refused send to a peer not yet listening shows as a failed read: the next poll reads on.
    for (int32_t n; (n = Net_Recv(m_socket, packet, int32_t(sizeof packet), 0)) >= 0;) Receive(packet, n);
    if (m_rollbackFrom >= 0 && m_rollbackFrom < m_sync.GetFrameCount()) {
        const int32_t target = m_sync.GetFrameCount();
        m_sync.LoadFrame(m_rollbackFrom);
        m_rollingBack = true;
        // A frame the game declines to run (its session ended, a room change refused) ends the
        // replay where it is rather than spinning.
        while (m_sync.GetFrameCount() < target) {
            const int32_t before = m_sync.GetFrameCount();
            if (!m_listener->AdvanceFrame() || m_sync.GetFrameCount() == before) break;
        }
        m_rollingBack = false;
        ++m_rollbacks;
    }
    m_rollbackFrom = -1;
    if (Timing_GetMicroseconds() - m_lastSendUs >= kResendUs) QueuePacket();
    FlushDue();
    return kRollbackOk;
}

int32_t PeerBackend::AddPlayer(const RollbackPlayer& player, int32_t* handle)
{
    if (player.playerNumber < 1 || player.playerNumber > 2) return kRollbackPlayerOutOfRange;
    *handle = player.playerNumber - 1;
    return kRollbackOk;
}

int32_t PeerBackend::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t count)
{
    if (!m_running) return kRollbackNotRunning;
    if (handle != m_config.localPlayer) return kRollbackPlayerOutOfRange;
    const int32_t frame = m_sync.GetFrameCount();
    if (frame > m_remoteReceived + kMaxPrediction) return kRollbackPredictionThreshold;
    Field input{};
    if (m_randomInput) {
        for (int32_t i = 0; i < m_config.bytesPerPlayer; ++i) input[size_t(i)] = uint8_t(Next());
    } else {
        std::memcpy(input.data(), bytes, size_t(count < m_config.bytesPerPlayer ? (count < 0 ? 0 : count)
                                                                                : m_config.bytesPerPlayer));
    }
    if (frame == int32_t(m_local.size())) {
        m_local.push_back(input);
        QueuePacket();
        FlushDue();
    }
    return kRollbackOk;
}

int32_t PeerBackend::SyncInput(uint8_t* out, int32_t count, int32_t* disconnectFlags)
{
    const int32_t frame = m_sync.GetFrameCount();
    const int32_t width = m_config.bytesPerPlayer;
    if (frame >= int32_t(m_local.size()) || count < 2 * width) return kRollbackNotRunning;
    if (frame == 0 && !m_rollingBack && m_used.empty()) m_sync.SaveCurrentFrame();
    Field remote{};
    if (frame <= m_remoteReceived) remote = m_remoteInput[size_t(frame)];
    else if (m_remoteReceived >= 0) remote = m_remoteInput[size_t(m_remoteReceived)];
    if (frame == int32_t(m_used.size())) m_used.push_back(remote);
    else m_used[size_t(frame)] = remote;
    const int32_t remotePlayer = 1 - m_config.localPlayer;
    std::memcpy(out + m_config.localPlayer * width, m_local[size_t(frame)].data(), size_t(width));
    std::memcpy(out + remotePlayer * width, remote.data(), size_t(width));
    *disconnectFlags = 0;
    return kRollbackOk;
}

void PeerBackend::ReportConfirmed()
{
    // A frame's state is final once every input before it has arrived.
    const int32_t last = m_remoteReceived + 1 < m_sync.GetFrameCount() ? m_remoteReceived + 1 : m_sync.GetFrameCount();
    for (int32_t frame = int32_t(m_confirmed.size()); frame <= last; ++frame) {
        const SavedFrame* saved = m_sync.GetSavedFrame(frame);
        if (!saved) break;
        m_confirmed.push_back(saved->checksum);
    }
}

int32_t PeerBackend::AdvanceFrame()
{
    m_sync.IncrementFrame();
    if (!m_rollingBack) ReportConfirmed();
    return kRollbackOk;
}

int32_t PeerBackend::SetRandomInput(bool flag)
{
    m_randomInput = flag;
    return kRollbackOk;
}
