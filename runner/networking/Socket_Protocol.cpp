// The protocol side of kzSocket (see Socket.h): framing, the client side of the handshake,
// connecting with time-outs, reading and delivering packets, and the send paths.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/networking/NetworkEvents.h"
#include "runner/networking/NetworkSettings.h"
#include "runner/networking/ReliableUDP.h"
#include "runner/networking/Server.h"
#include "runner/networking/Socket.h"
#include "runner/networking/SocketTable.h"
#include "runner/networking/WebSocketClient.h"
#include "runner/platform/Timing.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"

// 17 characters and the terminating zero. The handshake reads and compares all 18 bytes, so the
// zero is part of what the peer must send.
const char kGreeting[18] = "VX:Vantel-Connect";

namespace {

// Limit on the payload of a stream packet that is still arriving, 16,777,216 bytes by default.
// UnpackVXS closes the connection when a header announces more.
int32_t s_maxPacket = 16 * 1024 * 1024;

// Writes three 32-bit words. The last is the payload's length without the header, which UnpackVXS
// adds back to find the packet's end.
void WriteHeader(uint8_t* p, int32_t size)
{
    StoreU32(p, kPacketMagic);
    StoreU32(p + 4, kPacketHeaderSize);
    StoreU32(p + 8, uint32_t(size));
}

// Never shrinks, so a reused buffer keeps its largest size and may hold old bytes behind the
// current ones. The length in use has to be kept separately.
void Grow(std::vector<uint8_t>& v, size_t size)
{
    if (v.size() < size) v.resize(size);
}

}  // namespace

bool g_network_async_connect = false;
// In milliseconds, so 50 seconds. The polls multiply it by 1000 in 64 bits to compare it with the
// microsecond clock.
int32_t g_network_connect_timeout = 50000;

int32_t Network_MaxPacketSize() { return s_maxPacket; }
void Network_SetMaxPacketSize(int32_t bytes) { s_maxPacket = bytes < 1 ? 1 : bytes; }

// Makes these n bytes the held ones. UnpackVXS may pass the tail of this very store: with 30 bytes
// there and 20 used up, the 10 at offset 20 move to the front. Data already at the front needs no
// copy, just the new length.
void PendingBytes::Assign(const uint8_t* data, int32_t n)
{
    if (n > 0 && data != store.data()) {
        // The data may lie inside the store: note its offset before the store can move.
        const bool inside = !store.empty() && data >= store.data() && data < store.data() + store.size();
        const size_t offset = inside ? size_t(data - store.data()) : 0;
        if (store.size() < size_t(n)) store.resize(size_t(n));
        // Source and target can overlap, which memcpy does not allow. After a resize the old
        // pointer is dead, so the source is found again from its offset.
        std::memmove(store.data(), inside ? store.data() + offset : data, size_t(n));
    }
    length = n;
}

// ---- construction ----

kzSocket::kzSocket(int32_t type) { Init(type); }

// Takes over the accepted handle, which the destructor closes. Without the buffer ProcessStream
// reads nothing, because it gives up on an empty m_receive.
kzSocket::kzSocket(NetHandle accepted, int32_t type, bool withBuffer)
{
    Init(type);
    m_handle = accepted;
    if (withBuffer) m_receive.assign(4096, 0);
}

kzSocket::~kzSocket()
{
    ReleaseBuffers();
    Close();
    delete m_debugBuffer;
}

// Overwrites m_handle without closing it, so it must not run on a socket that still has one open.
void kzSocket::Init(int32_t type)
{
    m_handle = kNetNoHandle;
    m_type = type;
    m_clientState = kClientNone;
    m_debuggerLink = m_connecting = m_webSocketOpening = m_handshake = m_handshakeRunning = false;
    m_reliable = m_raw = m_multicast = m_broadcastEnabled = false;
    m_handshakeStep = 0;
    m_stepStart = m_connectStart = 0;
    m_readTimeout = m_writeTimeout = 120;
    std::memset(m_address, 0, sizeof m_address);
}

void kzSocket::AllocateReceiveBuffer(int32_t size) { m_receive.assign(size_t(size), 0); }

// The null pointer is what ProcessStream, SendPacket and PollConnect test to see that no client is
// left.
void kzSocket::DestroyWebSocketClient()
{
    delete m_webSocket;
    m_webSocket = nullptr;
}

// Swapping with an empty vector gives the memory back at once, where clear would keep it.
void kzSocket::ReleaseBuffers()
{
    DestroyWebSocketClient();
    std::vector<uint8_t>().swap(m_receive);
    std::vector<uint8_t>().swap(m_send);
    std::vector<uint8_t>().swap(m_packetCopy);
    std::vector<uint8_t>().swap(m_message);
    m_protocol.reset();
}

// ---- connecting ----

int32_t kzSocket::ConnectWrap(const char* text, int32_t port, bool handshake)
{
    // A WebSocket takes a URL and leaves connecting to its client object; other types go through
    // Connect. Synchronous mode stays here until connection and handshake are done. Asynchronous
    // mode returns 0 once started, and PollConnect posts the outcome later.
    const bool webSocket = Socket_IsWebSocketType(m_type);
    const char* host = text;
    if (webSocket) {
        auto url = std::make_unique<WebSocketURL>();
        if (!WebSocketURL::Parse(text, m_type == kSocketWSS, url.get())) {
            KZ_DEBUG_PRINTF("Unable to parse WebSocket URL '%s'\n", text ? text : "");
            return -1;
        }
        if (m_type == kSocketWSS && !url->secure) {
            KZ_DEBUG_PRINTF("Socket type is eSocketType_wss, but URL (%s) is insecure - upgrading to wss://\n", text);
            // A port of 80 is the one an insecure URL has by default, so it moves to 443 with the
            // upgrade. Another port, say 8080, is kept, and the port argument, if not 0, still
            // overrides both.
            url->secure = 1;
            if (url->port == 80) url->port = 443;
        }
        // Port 0 means the URL's own. The check comes before the cast, which would turn 65536 into
        // 0.
        if (port != 0 && !Socket_CheckPort(port)) return -1;
        if (port != 0) url->port = uint16_t(port);
        // The URL is moved into the member first because host points into it and is used to the
        // end of this method.
        m_url = std::move(url);
        host = m_url->host.c_str();
        port = m_url->port;
    }
    m_handshake = handshake;
    m_connectStart = Timing_GetMicroseconds();
    if (!webSocket) {
        const int32_t r = Connect(host, port);
        if (r != 0) {
            KZ_DEBUG_PRINTF("Socket ConnectWrap failed error:%d\n", r);
            // Callers see a negative value on every failure, whatever Connect gave.
            return r < 0 ? r : -1;
        }
    } else {
        // An earlier client has to go first, or the assignment below would lose the last pointer
        // to it.
        DestroyWebSocketClient();
        m_webSocket = WebSocket_CreateClient(m_id, *m_url, m_protocol.get());
        if (!m_webSocket) {
            KZ_DEBUG_PRINTF("Socket(%d): No WebSocket client is available\n", m_id);
            return -1;
        }
        std::snprintf(m_address, sizeof m_address, "%s", host);
        m_port = port;
        m_webSocketOpening = true;
    }
    if (g_network_async_connect) {
        KZ_DEBUG_PRINTF("ConnectWrap with g_network_async_connect setting handshake state to %d %d\n",
                        m_handshake ? 1 : 0, m_id);
        return 0;
    }
    if (webSocket) {
        KZ_DEBUG_PRINTF("Socket(%d): Waiting for synchronous connection to %s to complete...\n", m_id, host);
        // Widened before multiplying: in 32 bits, time-outs above 2,147,483 ms would overflow.
        const int64_t deadline = m_connectStart + int64_t(g_network_connect_timeout) * 1000;
        int32_t result = 0;
        do {
            if (Timing_GetMicroseconds() >= deadline) {
                result = 0;
                break;
            }
            // Waits in slices of 50 ms so that the servers get their step in between. A program
            // connecting to a server of its own would otherwise wait for itself.
            result = m_webSocket->WaitConnected(50);
            Network_ProcessServers();
        } while (result == 0);
        // Cleared here so that PollConnect does not take up this attempt and post an event for it.
        m_webSocketOpening = false;
        if (result != 1) {
            DestroyWebSocketClient();
            return -1;
        }
    }
    if (m_handshake) {
        // The same step machine as in PollConnect, driven in a loop: 1 means call again, 2 ends it
        // with success and 0 tears the connection down.
        m_handshakeStep = 0;
        for (;;) {
            const int32_t r = ProcessVXSHandshake();
            if (r == 2) break;
            if (r == 0) {
                DestroyWebSocketClient();
                m_webSocketOpening = false;
                Close();
                return -1;
            }
            Network_ProcessServers();
            // Waits for the peer's bytes rather than spinning; the step's time-out still bounds it.
            if (!webSocket) Net_WaitReadable(m_handle, 1);
        }
    }
    KZ_DEBUG_PRINTF("Socket(%d): Synchronous connection completed\n", m_id);
    return 0;
}

void kzSocket::PollConnect()
{
    // An open connection has nothing to advance (every client of a server comes here each frame).
    if (!m_connecting && !m_webSocketOpening && !m_handshakeRunning) return;
    // The stages follow one another within a call: a TCP connect or WebSocket opening that
    // completes here can start its handshake at once. The result event is posted when the last
    // stage ends or when one fails.
    const int64_t now = Timing_GetMicroseconds();
    const int64_t elapsed = now - m_connectStart;
    const int64_t limit = int64_t(g_network_connect_timeout) * 1000;
    if (m_connecting) {
        const int32_t r = CheckConnect();
        bool fail = r < 0;
        if (r == 0) {
            // The time limit matters just while the attempt is pending. A connection found open on
            // a late poll is accepted even past the limit.
            if (elapsed <= limit) return;
            KZ_DEBUG_PRINTF("Socket(%d): Socket connection timed out (start=%" PRId64 ", now=%" PRId64 ")\n", m_id,
                            m_connectStart, now);
            fail = true;
        }
        m_connecting = false;
        if (fail) {
            Close();
            Network_PostConnectResultEvent(m_id, false);
            return;
        }
        // With a handshake asked for, success is not reported yet: the connection is of no use to
        // the script until the peer has confirmed.
        if (m_handshake) {
            m_handshakeStep = 0;
            m_handshakeRunning = true;
        } else {
            Network_PostConnectResultEvent(m_id, true);
        }
    }
    if (m_webSocketOpening) {
        // The client's states are 0 for opening, 1 for open and 2 for failed. A client that is
        // gone counts as failed, so the attempt ends rather than hanging.
        const int32_t s = m_webSocket ? m_webSocket->GetConnectState() : 2;
        if (s == 0 && elapsed > limit) {
            KZ_DEBUG_PRINTF("Socket(%d): WebSocket connection timed out (start=%" PRId64 ", now=%" PRId64 ")\n", m_id,
                            m_connectStart, now);
            DestroyWebSocketClient();
            m_webSocketOpening = false;
            Network_PostConnectResultEvent(m_id, false);
        } else if (s == 1) {
            m_webSocketOpening = false;
            if (m_handshake) {
                m_handshakeStep = 0;
                m_handshakeRunning = true;
            } else {
                Network_PostConnectResultEvent(m_id, true);
            }
        } else if (s == 2) {
            DestroyWebSocketClient();
            m_webSocketOpening = false;
            Network_PostConnectResultEvent(m_id, false);
        }
    }
    if (m_handshakeRunning) {
        // One step for each poll, so even with all the peer's bytes waiting the handshake spreads
        // over several polls. A result of 1 changes nothing and the next poll goes on.
        const int32_t r = ProcessVXSHandshake();
        if (r == 0) {
            DestroyWebSocketClient();
            m_webSocketOpening = false;
            Close();
            m_handshakeRunning = false;
            Network_PostConnectResultEvent(m_id, false);
        } else if (r == 2) {
            Network_PostConnectResultEvent(m_id, true);
            m_handshakeRunning = false;
        }
    }
}

// The client's side, one step a call: the peer sends an 18-byte greeting, this side answers with a
// 16-byte login, and the peer confirms with 12 bytes. Returns 0 for failure, 1 to be called again
// and 2 when done. Steps run 0, 1, 3. None of these messages carries the usual packet header.
int32_t kzSocket::ProcessVXSHandshake()
{
    const int64_t now = Timing_GetMicroseconds();
    // 1 while the step is within its time, else its line and 0.
    auto timeCheck = [&](const char* line) -> int32_t {
        const int64_t at = Timing_GetMicroseconds();
        // Measured from the start of the current step, so the greeting and the confirmation each
        // get the full time-out.
        if ((at - m_stepStart) / 1000 > g_network_connect_timeout) {
            KZ_DEBUG_PRINTF(line, m_id, m_stepStart, at);
            return 0;
        }
        return 1;
    };
    switch (m_handshakeStep) {
    case 0:
        m_stepStart = now;
        if (!m_handshake) {
            KZ_DEBUG_PRINTF("ProcessVXSHandshake shouldn't happen %d\n", m_id);
            return 2;
        }
        KZ_DEBUG_PRINTF("Starting VXS handshake for socket(%d) at t=%" PRId64 "\n", m_id, now);
        m_handshakeStep = 1;
        return 1;
    case 1: {
        uint8_t greeting[18];
        const int32_t r = ReadExact(greeting, 18);
        if (r == 1)
            return timeCheck("Socket(%d): Handshake step 1 timed out (start=%" PRId64 ", now=%" PRId64 ").\n");
        // A result of 0 is a WebSocket message of the wrong size or a short read; either ends the
        // handshake.
        if (r == 0 || std::memcmp(greeting, kGreeting, 18) != 0) {
            KZ_DEBUG_PRINTF("Socket(%d): Handshake step 1 failed (format mismatch).\n", m_id);
            return 0;
        }
        uint8_t login[16];
        StoreU32(login, kProofWordA);
        StoreU32(login + 4, kProofWordB);
        // The third word is the message's whole length, 16 bytes. The confirmation likewise has to
        // state its own 12.
        StoreU32(login + 8, 16);
        StoreU32(login + 12, 0);
        if (Socket_IsWebSocketType(m_type)) {
            if (m_webSocket) m_webSocket->Send(login, 16, false);
        } else {
            Write(login, 16);
        }
        KZ_DEBUG_PRINTF("Socket(%d): Handshake step 1 completed.\n", m_id);
        // The clock restarts for the wait on the confirmation. The check below then passes unless
        // the time-out is negative, because 0 ms is already more than -1.
        m_stepStart = Timing_GetMicroseconds();
        m_handshakeStep = 3;
        return timeCheck("Socket(%d): Handshake step 1 timed out (start=%" PRId64 ", now=%" PRId64 ").\n");
    }
    case 3: {
        uint8_t confirm[12];
        const int32_t r = ReadExact(confirm, 12);
        if (r == 1)
            return timeCheck("Socket(%d): Handshake step 2 timed out (start=%" PRId64 ", now=%" PRId64 ").\n");
        if (r == 2) {
            const uint32_t a = LoadU32(confirm), b = LoadU32(confirm + 4), n = LoadU32(confirm + 8);
            if (a == kProofWordC && b == kProofWordD && n == 12) {
                KZ_DEBUG_PRINTF("ProcessVXSHandshakeData2 returning true %d\n", m_id);
                KZ_DEBUG_PRINTF("Socket(%d): Handshake completed.\n", m_id);
                return 2;
            }
            KZ_DEBUG_PRINTF("ProcessVXSHandshakeData2 failed SIG1 %d SIG2 %d Size %d\n", int32_t(a), int32_t(b),
                            int32_t(n));
        }
        KZ_DEBUG_PRINTF("Socket(%d): Handshake step 2 failed (format mismatch).\n", m_id);
        return 0;
    }
    default:
        return 1;
    }
}

// Gives 2 when exactly size bytes were read, 1 when they are not there yet and 0 on failure.
int32_t kzSocket::ReadExact(void* buffer, int32_t size)
{
    if (Socket_IsWebSocketType(m_type)) {
        const uint8_t* data = nullptr;
        int32_t n = 0;
        bool text = false;
        if (!m_webSocket || !m_webSocket->Poll(&data, &n, &text)) return 1;
        // Messages keep their bounds, so one of another length can never become the expected one.
        if (n != size) return 0;
        std::memcpy(buffer, data, size_t(size));
        return 2;
    }
    // Nothing is taken until all of it has arrived: 10 of the greeting's 18 bytes stay queued in
    // the system, and no partial state has to be kept between calls.
    if (BytesAvailable() < size) return 1;
    return Read(buffer, size) == size ? 2 : 0;
}

// ---- receiving ----

bool kzSocket::UnpackVXS(uint8_t** cursor, uint8_t** end, uint8_t** payload, int32_t* size)
{
    // Cuts one packet from the range and moves the cursor past it, so callers loop until false.
    // False means that the bytes ran out, were held for the next read or were dropped.
    uint8_t* data = *cursor;
    int64_t count = *end - *cursor;
    // Held bytes go in front of the new ones: 7 held and 13 new become one run of 20. Cursor, end
    // and payload then point into the held store instead of the caller's buffer, and they stay
    // good until that store is next changed.
    if (m_heldPacket.length > 0) {
        const size_t held = size_t(m_heldPacket.length);
        Grow(m_heldPacket.store, held + size_t(count));
        if (count > 0) std::memcpy(m_heldPacket.Data() + held, data, size_t(count));
        data = m_heldPacket.Data();
        count += int64_t(held);
        // These bytes are now part of the range being cut. Left set, the length would make the
        // next call of the loop join them a second time.
        m_heldPacket.length = 0;
    }
    auto take = [&](uint8_t* start, int64_t n, int64_t consumed) {
        *payload = start;
        *size = int32_t(n);
        *cursor = data + consumed;
        *end = data + count;
        return true;
    };
    auto hold = [&] {
        m_heldPacket.Assign(data, int32_t(count));
        return false;
    };
    const bool datagram = Socket_IsDatagramType(m_type);
    // A client of a server passes through these states before it sends packets. The upgrade
    // request is handed over as it comes, and the login is cut at 16 bytes with the rest left at
    // the cursor.
    if (m_server) {
        if (m_clientState == kClientAwaitingUpgrade) return count > 0 ? take(data, count, count) : false;
        if (m_clientState == kClientAwaitingLogin) return count >= 16 ? take(data, 16, 16) : hold();
    }
    // A raw stream has no packet bounds, so whatever a read brought is one delivery.
    if (Socket_IsStreamType(m_type) && m_raw) return count > 0 ? take(data, count, count) : false;
    bool malformed = false;
    if (count >= int64_t(kPacketHeaderSize)) {
        const uint32_t magic = LoadU32(data), second = LoadU32(data + 4), length = LoadU32(data + 8);
        // The whole packet's length, header included, in 64 bits so no length can wrap.
        int64_t total = -1;
        // The two kinds count differently: an ordinary header gives the payload alone, a debug
        // header gives the whole packet with its header.
        if (magic == kPacketMagic && second == kPacketHeaderSize) total = int64_t(length) + kPacketHeaderSize;
        else if (magic == kDebugPacketMagic && second == kDebugHeaderWord && length >= kPacketHeaderSize) total = length;
        else malformed = true;
        if (total >= 0) {
            if (count >= total) {
                // An ordinary packet is delivered without its header, a debug packet with it.
                if (magic == kPacketMagic) return take(data + kPacketHeaderSize, total - kPacketHeaderSize, total);
                return take(data, total, total);
            }
            // Reached while the packet is incomplete, so it limits how much hold may gather and
            // keeps the lengths within 32 bits. A packet that is already complete is delivered
            // without this check. Datagrams are exempt because they are not held.
            if (!datagram && total - (magic == kPacketMagic ? kPacketHeaderSize : 0) > s_maxPacket) {
                KZ_DEBUG_PRINTF("Socket(%d): Packet of %" PRId64 " bytes is over the limit of %d bytes, closing\n",
                                m_id, total, s_maxPacket);
                Close();
                return false;
            }
        }
    }
    // Without a valid header there is no telling where the next packet starts, so all bytes at
    // hand are dropped, those held earlier included. The connection stays open.
    if (malformed && Socket_IsStreamType(m_type)) {
        KZ_DEBUG_PRINTF("WARNING: Discarding malformed data on socket %d - are you mixing raw/non-raw network APIs?\n",
                        m_id);
        return false;
    }
    // A datagram without our header, or shorter than its header says, is delivered whole: no later
    // datagram continues it, so waiting would gain nothing.
    if (datagram) return count > 0 ? take(data, count, count) : false;
    return hold();
}

void kzSocket::DeliverPacket(int32_t size, const uint8_t* data, const int32_t* kind)
{
    if (!data) data = m_receive.data();
    if (Runner_Settings().networkDebug) {
        KZ_DEBUG_PRINTF("RCV : ");
        DumpBytes(data, size);
    }
    // The payload is copied because the source is a receive buffer that the next read overwrites.
    // The new buffer's id travels with the event and is not freed here. If the buffer cannot be
    // had, the packet is dropped without an event.
    const int32_t buffer = Buffer_Create(size, 1, 1);
    IBuffer* b = Buffer_Get(buffer);
    if (!b) return;
    if (size > 0) std::memcpy(b->Data(), data, size_t(size));
    b->SetUsedSize(size);
    Network_PostDataEvent(m_id, buffer, size, kind);
}

bool kzSocket::ProcessStream(kzServer* server)
{
    // A client-side WebSocket gets whole messages from its client object and does not read the
    // handle. True means something was taken, even if it could not be unpacked.
    if (Socket_IsWebSocketType(m_type) && !m_server) {
        if (!m_webSocket) return false;
        const uint8_t* message = nullptr;
        int32_t n = 0;
        bool text = false;
        bool any = false;
        while (m_webSocket->Poll(&message, &n, &text)) {
            any = true;
            // The message is the client's until its next Poll: unpack from a copy.
            Grow(m_packetCopy, size_t(n));
            if (n > 0) std::memcpy(m_packetCopy.data(), message, size_t(n));
            uint8_t* cursor = m_packetCopy.data();
            uint8_t* end = cursor + n;
            uint8_t* payload = nullptr;
            int32_t size = 0;
            // The kind tells the event whether the message came as text (2) or binary (1); plain
            // streams pass null.
            const int32_t kind = text ? 2 : 1;
            if (UnpackVXS(&cursor, &end, &payload, &size)) DeliverPacket(size, payload, &kind);
            else KZ_DEBUG_PRINTF("Got a WebSocket message, but UnpackVXS() didn't like it, dropping!\n");
        }
        return any;
    }
    if (m_receive.empty()) return false;
    // What waits is read without asking its size first: one call for the usual few packets. A read
    // that fills the buffer asks how much more waits, grows the buffer (doubling, so a growing
    // backlog is not copied over again each time) and takes that too, and no more.
    int32_t got = ReadWaiting(m_receive.data(), int32_t(m_receive.size()));
    if (got <= 0) return false;
    if (got == int32_t(m_receive.size())) {
        if (const int32_t more = BytesAvailable(); more > 0) {
            // A full buffer of 4,096 bytes with 10,000 more waiting grows to 30,480, the larger of
            // 4,096 + 10,000 + 16,384 and twice the old size. Resizing moves the buffer, so the
            // cursors are set up after this.
            m_receive.resize(std::max(m_receive.size() + size_t(more) + 16384, m_receive.size() * 2));
            if (const int32_t r = Read(m_receive.data() + got, more); r > 0) got += r;
        }
    }
    // A packet goes to the server that accepted this connection, or becomes an event. A server may
    // close the connection on a packet (a wrong login): nothing more of it is read then.
    auto hand = [&](uint8_t* payload, int32_t size, const int32_t* kind) {
        if (server) server->HandlePacket(this, payload, size, kind);
        else DeliverPacket(size, payload, kind);
        return m_clientState != kClientClosed;
    };
    uint8_t* cursor = m_receive.data();
    uint8_t* end = cursor + got;
    uint8_t* payload = nullptr;
    int32_t size = 0;
    // Two layers on an accepted WebSocket: the outer loop cuts frames, the inner one cuts packets
    // from each frame's content. Each layer has its own cursor, because the inner one may move
    // into the held store.
    if (m_type == kSocketWS && m_server) {
        uint8_t* message = nullptr;
        int32_t length = 0;
        bool text = false;
        while (m_clientState != kClientClosed && UnpackWebSocket(&cursor, &end, &message, &length, &text)) {
            const int32_t kind = text ? 2 : 1;
            uint8_t* inner = message;
            uint8_t* innerEnd = message + length;
            // Before the upgrade the request is the message; it carries no message kind.
            const bool upgraded = m_clientState != kClientAwaitingUpgrade;
            // A request still waiting for its blank line is held by the server: read no further.
            while (UnpackVXS(&inner, &innerEnd, &payload, &size))
                if (!hand(payload, size, upgraded ? &kind : nullptr) || m_clientState == kClientAwaitingUpgrade) break;
        }
        return true;
    }
    while (UnpackVXS(&cursor, &end, &payload, &size))
        if (!hand(payload, size, nullptr)) break;
    // True because bytes were read, whether or not they made up a whole packet.
    return true;
}

void kzSocket::ReceiveDatagrams()
{
    for (;;) {
        const int32_t a = BytesAvailable();
        // The buffer must fit the whole datagram, as one read takes it off the queue and what does
        // not fit is lost. With 4,096 bytes of room and 40,000 waiting, the new size is 40,000,
        // the larger of 36,864 and 40,000.
        if (a > int32_t(m_receive.size())) m_receive.resize(std::max(m_receive.size() + 32768, size_t(a)));
        // A datagram without payload also reads as 0 bytes waiting: it is taken off the queue (and
        // dropped), or it would hold back every datagram behind it.
        if (a <= 0 && Net_WaitReadable(m_handle, 0) != 1) break;
        const char* sender = nullptr;
        int32_t senderPort = 0;
        const int32_t n = ReadFrom(m_receive.data(), int32_t(m_receive.size()), 0, &sender, &senderPort);
        if (n < 0) break;
        if (n == 0) continue;
        // Set for each datagram before it is unwrapped or delivered, so that the socket's address
        // and port are those of this sender when its event is posted.
        std::snprintf(m_address, sizeof m_address, "%s", sender ? sender : "");
        m_port = senderPort;
        uint8_t* cursor = m_receive.data();
        uint8_t* end = cursor + n;
        if (m_reliable) {
            int32_t length = 0;
            const uint8_t* inner = Rely_Unwrap(m_id, cursor, n, m_address, m_port, &length);
            // Null means there is nothing to deliver from this datagram.
            if (!inner) continue;
            // The result lies inside m_receive but is const; going through its offset gives a
            // writable pointer to the same byte.
            cursor = m_receive.data() + (inner - m_receive.data());
            end = cursor + length;
            // An empty payload (reliable data of 0 bytes) is a packet as every datagram is; the
            // cutter takes nothing from no bytes.
            if (length == 0) {
                DeliverPacket(0, cursor, nullptr);
                continue;
            }
        }
        uint8_t* payload = nullptr;
        int32_t size = 0;
        if (UnpackVXS(&cursor, &end, &payload, &size)) DeliverPacket(size, payload, nullptr);
    }
}

// ---- sending ----

int32_t kzSocket::SendFramed(const void* data, int32_t size)
{
    if (Runner_Settings().networkDebug) {
        KZ_DEBUG_PRINTF("WRI : ");
        DumpBytes(data, size);
    }
    // Header and payload are joined so that one write carries both. With no-delay on, two writes
    // could leave as two small segments.
    Grow(m_send, size_t(size) + kPacketHeaderSize);
    WriteHeader(m_send.data(), size);
    if (size > 0) std::memcpy(m_send.data() + kPacketHeaderSize, data, size_t(size));
    // The count returned includes the header, unlike that of SendPacket, which reports the payload
    // alone.
    return Write(m_send.data(), size + int32_t(kPacketHeaderSize));
}

int32_t kzSocket::SendTo(const char* host, int32_t port, const void* data, int32_t size, bool framed)
{
    const int32_t total = size + (framed ? int32_t(kPacketHeaderSize) : 0);
    Grow(m_send, size_t(total));
    uint8_t* at = m_send.data();
    if (framed) {
        WriteHeader(at, size);
        at += kPacketHeaderSize;
    }
    if (size > 0) std::memcpy(at, data, size_t(size));
    const int32_t r = WriteTo(host, port, m_send.data(), total);
    // WriteTo gives 0 for success, so the number of bytes sent, header included, is put in its
    // place.
    return r < 0 ? r : total;
}

int32_t kzSocket::SendPacket(const void* data, int32_t size, bool framed, bool text)
{
    // An accepted client writes frames to its own handle; a connecting one needs its client
    // object. With neither there is no way to send.
    if (!m_server && !m_webSocket) return -1;
    // A local buffer, because m_send receives the encoded frame below and cannot be its source as
    // well.
    std::vector<uint8_t> packet;
    const void* bytes = data;
    int32_t length = size;
    if (framed) {
        packet.resize(size_t(size) + kPacketHeaderSize);
        WriteHeader(packet.data(), size);
        if (size > 0) std::memcpy(packet.data() + kPacketHeaderSize, data, size_t(size));
        bytes = packet.data();
        length = int32_t(packet.size());
    }
    if (m_server) {
        // The first try uses the room there is. If that is too small, the encoder puts the needed
        // size in capacity and the second try fits; either way capacity ends as the frame's
        // length.
        int32_t capacity = int32_t(m_send.size());
        if (!EncodeWebSocketFrame(m_send.data(), &capacity, bytes, length, text)) {
            m_send.resize(size_t(capacity));
            EncodeWebSocketFrame(m_send.data(), &capacity, bytes, length, text);
        }
        // A frame written in part counts as a failure. On success the caller gets the payload size
        // it passed, not the longer length on the wire.
        return Write(m_send.data(), capacity) == capacity ? size : -1;
    }
    const bool ok = m_webSocket && m_webSocket->Send(bytes, length, text);
    return ok ? size : -1;
}

// ---- utilities ----

void kzSocket::ResolvePeer()
{
    NetAddress peer;
    // Without a known peer the address and port keep their earlier values.
    if (!Net_PeerAddress(m_handle, &peer)) return;
    Net_NumericHost(peer, m_address, sizeof m_address);
    if (Net_AddressIsIP(peer)) m_remotePort = Net_AddressPort(peer);
}

void kzSocket::SetMulticast(bool on)
{
    m_multicast = on;
    // Turning it off passes an empty set, which leaves every joined group. Types other than UDP
    // just record the flag.
    if (m_type == kSocketUDP) UpdateMulticastGroups(on ? Network_GetLinkLocalInterfaces() : std::set<uint32_t>());
}

void DumpBytes(const void* data, int32_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (int32_t line = 0; line < size; line += 16) {
        const int32_t n = std::min(16, size - line);
        // Room to spare: a full line takes 12 characters for the offset, 48 for the hex, 1 for the
        // tab and 32 for the text, 94 with the terminating zero.
        char text[160];
        int at = std::snprintf(text, sizeof text, "%08x :: ", unsigned(line));
        for (int32_t i = 0; i < n; ++i) at += std::snprintf(text + at, sizeof text - size_t(at), " %02x", p[line + i]);
        at += std::snprintf(text + at, sizeof text - size_t(at), "\t");
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t c = p[line + i];
            // Plain ranges rather than isalnum, whose answer depends on the locale. Everything
            // else shows as a dot, so control characters cannot disturb the console.
            const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            at += std::snprintf(text + at, sizeof text - size_t(at), " %c", plain ? char(c) : '.');
        }
        KZ_DEBUG_PRINTF("%s\n", text);
    }
}
