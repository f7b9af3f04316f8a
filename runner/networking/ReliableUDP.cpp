// The reliable UDP layer (see ReliableUDP.h).
#include "runner/networking/ReliableUDP.h"

#include <array>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "runner/buffer/BufferCrc.h"
#include "runner/networking/Function_Network.h"
#include "runner/networking/Socket.h"
#include "runner/networking/SocketTable.h"
#include "runner/platform/Timing.h"
#include "runner/run/Console.h"

namespace {

constexpr float kAckInterval = 1.0f;
constexpr float kResendInterval = 3.0f;
// A sender unheard of for this long, with nothing left to acknowledge, is forgotten. Its data is
// resent every 3 s until acknowledged, so no copy of a datagram it delivered arrives this late.
constexpr float kPeerIdleSeconds = 60.0f;

struct RelyPeer {
    std::string sender;
    int32_t port = 0;
    int32_t socketId = 0;
    std::array<uint32_t, kRelyRingSize> received{};
    uint8_t ackPosition = 0;
    uint8_t writePosition = 0;
    int64_t lastAck = 0;
    int64_t lastHeard = 0;

    int32_t Waiting() const
    {
        return writePosition >= ackPosition ? writePosition - ackPosition : writePosition + kRelyRingSize - ackPosition;
    }
};

struct RelyPending {
    uint32_t sequence = 0;
    std::vector<uint8_t> datagram;   // header included
    std::string host;                // as the script named it
    std::string numericHost;         // as a reply from it reads
    int32_t port = 0;
    int32_t socketId = 0;
    int64_t sendTime = 0;
};

uint32_t s_sequence = 1;
std::list<RelyPeer> s_peers;
std::list<RelyPending> s_pending;

float SecondsSince(int64_t now, int64_t then) { return float(now - then) / 1000000.0f; }

// A datagram of the type with room for `body` bytes after the header, numbered with the next
// sequence id; the CRC is written by Seal once the body is in.
std::vector<uint8_t> NewDatagram(uint32_t type, size_t body, uint32_t* sequence)
{
    std::vector<uint8_t> d(size_t(kRelyHeaderSize) + body);
    *sequence = s_sequence++;
    StoreU32(d.data() + 4, type);
    StoreU32(d.data() + 8, *sequence);
    return d;
}

void Seal(std::vector<uint8_t>& d) { StoreU32(d.data(), Buffer_Crc32(d.data() + 4, int64_t(d.size()) - 4)); }

// The datagram as it is through the socket of the id (as network_send_udp_raw sends): bytes sent
// or a negative error; -1 when the id holds no socket.
int32_t SendDatagram(int32_t socketId, const std::string& host, int32_t port, const std::vector<uint8_t>& d)
{
    kzSocket* s = Network_EntrySocket(Socket_EntryInUse(socketId));
    if (!s) return -1;
    return s->SendTo(host.c_str(), port, d.data(), int32_t(d.size()), false);
}

void AddPending(int32_t socketId, const char* host, int32_t port, std::vector<uint8_t>&& d, uint32_t sequence)
{
    RelyPending p;
    p.sequence = sequence;
    p.datagram = std::move(d);
    p.host = host;
    p.numericHost = Network_ResolveToText(host);
    p.port = port;
    p.socketId = socketId;
    p.sendTime = Timing_GetMicroseconds();
    s_pending.push_back(std::move(p));
}

void SendAcks(RelyPeer& peer)
{
    const int32_t n = peer.Waiting();
    if (n == 0) return;
    uint32_t sequence = 0;
    std::vector<uint8_t> d = NewDatagram(kRelyAck, size_t(n) * 4, &sequence);
    for (int32_t i = 0; i < n; ++i)
        StoreU32(d.data() + kRelyHeaderSize + 4 * i, peer.received[size_t((peer.ackPosition + i) % kRelyRingSize)]);
    Seal(d);
    SendDatagram(peer.socketId, peer.sender, peer.port, d);
    // Acks are numbered and kept like data: the other side acknowledges them in turn.
    AddPending(peer.socketId, peer.sender.c_str(), peer.port, std::move(d), sequence);
    peer.ackPosition = peer.writePosition;
    peer.lastAck = Timing_GetMicroseconds();
}

// False for an id already received from this sender on this socket.
bool NoteReceived(int32_t socketId, const char* sender, int32_t port, uint32_t sequence)
{
    const int64_t now = Timing_GetMicroseconds();
    RelyPeer* peer = nullptr;
    for (RelyPeer& p : s_peers)
        if (p.port == port && p.socketId == socketId && p.sender == sender) {
            peer = &p;
            break;
        }
    if (!peer) {
        RelyPeer p;
        p.sender = sender;
        p.port = port;
        p.socketId = socketId;
        p.lastAck = now;
        s_peers.push_back(std::move(p));
        peer = &s_peers.back();
    } else {
        for (uint32_t id : peer->received)
            if (id == sequence) {
                KZ_DEBUG_PRINTF("Already received packet %d from %s:%d\n", int32_t(sequence), sender, port);
                return false;
            }
    }
    peer->lastHeard = now;
    peer->received[peer->writePosition] = sequence;
    peer->writePosition = uint8_t((peer->writePosition + 1) % kRelyRingSize);
    // One more id would overtake the oldest one not yet acknowledged: acknowledge them now.
    if (peer->Waiting() >= kRelyRingSize - 1) SendAcks(*peer);
    return true;
}

void Malformed(const char* sender, int32_t port, const char* why)
{
    KZ_DEBUG_PRINTF("RELY: malformed packet from %s:%d (%s).  discarding!\n", sender, port, why);
}

}  // namespace

int32_t Rely_Send(int32_t socketId, const char* host, int32_t port, const void* data, int32_t size)
{
    uint32_t sequence = 0;
    std::vector<uint8_t> d = NewDatagram(kRelyData, size_t(size), &sequence);
    if (size > 0) std::memcpy(d.data() + kRelyHeaderSize, data, size_t(size));
    Seal(d);
    const int32_t rc = SendDatagram(socketId, host, port, d);
    AddPending(socketId, host, port, std::move(d), sequence);
    if (rc > kRelyHeaderSize) return rc - kRelyHeaderSize;
    return rc >= 0 ? -4 : rc;
}

const uint8_t* Rely_Unwrap(int32_t socketId, const uint8_t* datagram, int32_t length, const char* sender,
                           int32_t senderPort, int32_t* payloadSize)
{
    *payloadSize = 0;
    if (!sender) sender = "";
    if (length < 8) {
        Malformed(sender, senderPort, "too short");
        return nullptr;
    }
    if (Buffer_Crc32(datagram + 4, length - 4) != LoadU32(datagram)) {
        KZ_DEBUG_PRINTF("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", sender, senderPort);
        return nullptr;
    }
    const uint8_t type = datagram[4];
    if (type == kRelyPlain) {
        *payloadSize = length - 8;
        return datagram + 8;
    }
    if (type != kRelyData && type != kRelyAck) {
        Malformed(sender, senderPort, "unknown type");
        return nullptr;
    }
    if (length < kRelyHeaderSize) {
        Malformed(sender, senderPort, "too short");
        return nullptr;
    }
    if (!NoteReceived(socketId, sender, senderPort, LoadU32(datagram + 8))) return nullptr;
    if (type == kRelyData) {
        *payloadSize = length - kRelyHeaderSize;
        return datagram + kRelyHeaderSize;
    }
    for (int32_t at = kRelyHeaderSize; at + 4 <= length; at += 4) {
        const uint32_t id = LoadU32(datagram + at);
        for (auto it = s_pending.begin(); it != s_pending.end(); ++it)
            if (it->sequence == id && it->socketId == socketId && it->port == senderPort &&
                (it->numericHost == sender || it->host == sender)) {
                s_pending.erase(it);
                break;
            }
    }
    return nullptr;
}

void Rely_Process()
{
    int64_t now = Timing_GetMicroseconds();
    for (RelyPeer& peer : s_peers)
        if (SecondsSince(now, peer.lastAck) > kAckInterval) SendAcks(peer);

    now = Timing_GetMicroseconds();
    while (!s_pending.empty() && SecondsSince(now, s_pending.front().sendTime) > kResendInterval) {
        auto head = s_pending.begin();
        if (SendDatagram(head->socketId, head->host, head->port, head->datagram) < 0) {
            s_pending.erase(head);
            continue;
        }
        head->sendTime = now;
        s_pending.splice(s_pending.end(), s_pending, head);
        break;
    }

    for (auto it = s_peers.begin(); it != s_peers.end();)
        if (it->Waiting() == 0 && SecondsSince(now, it->lastHeard) > kPeerIdleSeconds) it = s_peers.erase(it);
        else ++it;
}

void Rely_Reset()
{
    s_peers.clear();
    s_pending.clear();
    s_sequence = 1;
}

int32_t Rely_PendingCount() { return int32_t(s_pending.size()); }
int32_t Rely_PeerCount() { return int32_t(s_peers.size()); }
