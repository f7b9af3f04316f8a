// The socket server (see Server.h).
//
// A client is never freed inside its own read: a wrong login or a failed upgrade marks it closed,
// its read stops there, and the server's step frees it after the read returns.
#include "runner/networking/Server.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "runner/debug/Debugger.h"
#include "runner/networking/NetworkEvents.h"
#include "runner/networking/Socket.h"
#include "runner/networking/SocketTable.h"
#include "runner/platform/Base64.h"
#include "runner/platform/Digest.h"
#include "runner/run/Console.h"

namespace {

// Builds the value byte by byte, so the address needs no alignment and the host's byte order does
// not matter: the bytes DE C0 AD DE give 0xDEADC0DE. Each byte is widened before its shift, which
// keeps the shift by 24 out of the sign bit of an int.
uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The key suffix that the WebSocket standard fixes. Any change to it makes browsers reject the
// handshake.
const char kGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Whether the request holds its blank line (the end of its header).
bool HasBlankLine(const uint8_t* p, int32_t n)
{
    // Two line feeds in a row end a header as well as CR LF CR LF does. With fewer than two bytes
    // the loop does not run and the answer is no.
    for (int32_t i = 0; i + 1 < n; ++i) {
        if (p[i] == '\n' && p[i + 1] == '\n') return true;
        if (i + 3 < n && p[i] == '\r' && p[i + 1] == '\n' && p[i + 2] == '\r' && p[i + 3] == '\n') return true;
    }
    return false;
}

}  // namespace

// ---- SocketSet ----

bool SocketSet::Add(kzSocket* socket)
{
    // The listening socket takes one of the places too, since Start adds it to the same set.
    if (Count() >= kMaxSockets) return false;
    m_sockets.push_back(socket);
    m_ready.push_back(0);
    return true;
}

bool SocketSet::Remove(kzSocket* socket)
{
    // The last socket and its readiness flag move into the gap together, so the flags of the last
    // Select still match their sockets. A loop that removes the socket at its current position
    // must look at that position again.
    auto it = std::find(m_sockets.begin(), m_sockets.end(), socket);
    if (it == m_sockets.end()) return false;
    const size_t at = size_t(it - m_sockets.begin());
    m_sockets[at] = m_sockets.back();
    m_ready[at] = m_ready.back();
    m_sockets.pop_back();
    m_ready.pop_back();
    return true;
}

int32_t SocketSet::Select(int32_t milliseconds)
{
    // Kept between calls: a server polls every frame.
    static thread_local std::vector<pollfd> fds;
    fds.resize(m_sockets.size());
    // Rebuilt on each call because additions and removals change which socket stands at a
    // position.
    for (size_t i = 0; i < fds.size(); ++i) fds[i] = pollfd{m_sockets[i]->m_handle, POLLIN, 0};
    const int r = poll(fds.data(), fds.size(), milliseconds < 0 ? -1 : milliseconds);
    // After a time-out or an error every flag is cleared, so readiness from an earlier call cannot
    // be taken for new.
    for (size_t i = 0; i < fds.size(); ++i) m_ready[i] = r > 0 ? fds[i].revents : 0;
    return r;
}

bool SocketSet::IsReadable(int32_t position) const
{
    // A hang-up or an error counts as readable: the read that follows is what discovers that the
    // peer has gone.
    return position >= 0 && position < Count() && (m_ready[size_t(position)] & (POLLIN | POLLHUP | POLLERR)) != 0;
}

kzSocket* SocketSet::Get(int32_t position) const
{
    return position >= 0 && position < Count() ? m_sockets[size_t(position)] : nullptr;
}

// ---- kzServer ----

kzServer::kzServer(bool raw) : m_receive(65536, 0), m_raw(raw) { Network_StartOnce(); }

kzServer::~kzServer()
{
    // Admitted clients are not freed here, as the set holds bare pointers. Socket_Free deletes
    // them through their table entries before it deletes the server.
    delete m_listen;
    delete m_set;
}

int32_t kzServer::Start(int32_t type, int32_t port, int32_t maxClients, bool debugger, const NetAddress* bindAddress)
{
    m_maxClients = maxClients;
    m_type = type;
    if (type >= 8 || type == kSocketBluetooth) return -1;
    // The port is checked only when it will be used to bind; a given address is bound as it
    // stands.
    if (!bindAddress && !Socket_CheckPort(port)) return -1;
    delete m_listen;
    m_listen = new kzSocket(type);
    m_listen->m_debuggerLink = debugger;
    m_listen->Create();
    if (m_listen->m_handle == kNetNoHandle) {
        KZ_DEBUG_PRINTF("Error: Can't open main server socket\n");
        delete m_listen;
        m_listen = nullptr;
        return -1;
    }
    // On failure the listener is deleted and set to null, which makes a later Process return at
    // once, and the negative bind result goes back to the caller.
    if (int32_t r = m_listen->Bind(bindAddress ? *bindAddress : Net_AnyAddress(port)); r < 0) {
        KZ_DEBUG_PRINTF("cannot bind port ");
        delete m_listen;
        m_listen = nullptr;
        return r;
    }
    // Datagram types have no connections to accept, so being bound is enough for them.
    if (Socket_IsStreamType(type)) {
        if (int32_t r = m_listen->Listen(5); r < 0) {
            KZ_DEBUG_PRINTF("cannot listen on selected port");
            delete m_listen;
            m_listen = nullptr;
            return r;
        }
    }
    // A port of 0 takes any free one: the socket's port field says which.
    NetAddress local;
    m_listen->m_port = port == 0 && Net_LocalAddress(m_listen->m_handle, &local) ? Net_AddressPort(local) : port;
    delete m_set;
    m_set = new SocketSet;
    m_set->Add(m_listen);
    return 0;
}

void kzServer::SetId(int32_t id)
{
    m_id = id;
    if (m_listen) m_listen->m_id = id;
}

bool kzServer::RemoveClient(kzSocket* client)
{
    // The count drops only when the set really held the socket, so removing a client twice counts
    // once. Socket_Free also relies on the false result to skip entries that are not this server's
    // clients.
    if (!m_set || !m_set->Remove(client)) return false;
    --m_clientCount;
    return true;
}

void kzServer::Process()
{
    if (!m_listen) return;
    if (Socket_IsStreamType(m_type)) {
        AcceptAndRead();
        return;
    }
    // A time-out of 0 only looks and never waits, so a frame is not held up.
    if (m_set->Select(0) < 1) return;
    for (int32_t pos = 0; pos < m_set->Count(); ++pos) {
        if (!m_set->IsReadable(pos)) continue;
        kzSocket* s = m_set->Get(pos);
        // Takes every datagram that is waiting, not one a frame, until the queue is empty or a
        // read fails.
        for (;;) {
            const int32_t a = s->BytesAvailable();
            // Grows by at least 32768 bytes so that slowly rising sizes do not reallocate each
            // time: from 65536, a waiting size of 70000 gives 98304, and 120000 gives 120000.
            if (a > int32_t(m_receive.size())) m_receive.resize(std::max(m_receive.size() + 32768, size_t(a)));
            // An empty datagram reads as nothing waiting: take it off the queue too.
            if (a <= 0 && Net_WaitReadable(s->m_handle, 0) != 1) break;
            const char* sender = nullptr;
            int32_t senderPort = 0;
            const int32_t n = s->ReadFrom(m_receive.data(), int32_t(m_receive.size()), 0, &sender, &senderPort);
            if (n < 0) break;
            if (n == 0) continue;
            // One socket serves all senders, so its address and port fields are overwritten with
            // those of the current sender before the packet is handled. They hold only until the
            // next datagram.
            std::snprintf(s->m_address, sizeof s->m_address, "%s", sender ? sender : "");
            s->m_port = s->m_remotePort = senderPort;
            HandlePacket(s, m_receive.data(), n, nullptr);
        }
    }
}

void kzServer::Refuse(kzSocket* client)
{
    // The peer is resolved first so that the console line can show its address.
    client->ResolvePeer();
    KZ_DEBUG_PRINTF("Client Refused: %s\n", client->m_address);
    if (client->Write("VX:BYE", 6) < 6) KZ_DEBUG_PRINTF("send error");
    // Deleted directly because a refused client has no table entry and no place in the set yet.
    // Once Admit has registered a client, it must go through Socket_Free instead.
    delete client;
}

void kzServer::Admit()
{
    const NetHandle h = m_listen->Accept();
    if (h == kNetNoHandle) return;
    kzSocket* client = new kzSocket(h, m_type, true);
    client->m_server = this;
    client->m_raw = m_raw;
    client->m_debuggerLink = m_listen->m_debuggerLink;
    // The maximum is checked before an id is taken, so a full server uses up no table entries.
    if (m_clientCount >= m_maxClients) {
        Refuse(client);
        return;
    }
    const int32_t id = Socket_Alloc();
    if (id < 0) {
        Refuse(client);
        return;
    }
    SocketTableEntry* e = Socket_Entry(id);
    e->socket = client;
    // The owner link is what lets Socket_Free take the client out of this server's set and count.
    e->owner = this;
    client->m_id = id;
    // The count and the set change together here, and RemoveClient undoes both.
    ++m_clientCount;
    m_set->Add(client);
    client->ResolvePeer();
    KZ_DEBUG_PRINTF("Client(%d) Connected: %s\n", id, client->m_address);
    client->m_port = m_listen->m_port;
    // No connect event yet: it is posted by HandlePacket once the login answer has been accepted.
    if (!m_raw && m_type != kSocketWS) {
        client->m_clientState = kClientAwaitingLogin;
        // A client that cannot even be greeted is refused and freed, never left unread in the table.
        if (client->Write(kGreeting, 18) < 18) {
            KZ_DEBUG_PRINTF("send error");
            Socket_Free(id);
            return;
        }
    }
    // A WebSocket client speaks first, with its HTTP request, so nothing is sent to it until the
    // upgrade is answered.
    if (m_type == kSocketWS) {
        client->m_clientState = kClientAwaitingUpgrade;
    } else if (m_raw) {
        client->m_clientState = kClientLoggedIn;
        Network_PostConnectEvent(m_id, id, client->m_port, client->m_remotePort, client->m_address, true);
    }
}

void kzServer::AcceptAndRead()
{
    // Networking events made during the walk are held and posted once this thread's outermost hold
    // of the lock ends.
    SocketLockScope hold;
    const int32_t r = m_set->Select(0);
    if (r == 0) return;
    if (r < 0) {
        Network_PrintLastError();
        return;
    }
    for (int32_t pos = 0; pos < m_set->Count(); ++pos) {
        if (!m_set->IsReadable(pos)) continue;
        kzSocket* s = m_set->Get(pos);
        if (s == m_listen) {
            // The new client is added at the end with its ready flag at 0, so this walk reaches
            // its position but does not read it. Its first read comes after a later Select.
            Admit();
            continue;
        }
        // A read that closed the connection (a packet or frame over the size limit) ends it as the
        // peer's leaving does: a client without its OS socket is never read again.
        const bool read = s->ProcessStream(this) && s->m_handle != kNetNoHandle;
        if (read && s->m_clientState != kClientClosed) continue;
        // Removal moves the last socket into this position: look at it again.
        if (read) {
            // HandlePacket marks a client closed when its login or upgrade fails, before any
            // connect event was posted, so no disconnect event follows here.
            Socket_Free(s);
            --pos;
            continue;
        }
        // Copied out now because Socket_Free deletes the socket, and the event still needs these
        // values.
        const int32_t state = s->m_clientState, port = s->m_port, remotePort = s->m_remotePort;
        char address[64];
        std::memcpy(address, s->m_address, sizeof address);
        KZ_DEBUG_PRINTF("Client(%d) Disconnected: %s\n", s->m_id, address);
        const bool debuggerLink = s->m_debuggerLink;
        const int32_t former = Socket_Free(s);
        if (state >= kClientLoggedIn && debuggerLink) Debug_LinkClosed();
        else if (state >= kClientLoggedIn) Network_PostConnectEvent(m_id, former, port, remotePort, address, false);
        --pos;
    }
}

void kzServer::HandlePacket(kzSocket* client, uint8_t* data, int32_t size, const int32_t* kind)
{
    // The state decides how the bytes are understood: an HTTP request first, then the login
    // answer, then packets. The upgrade test must come first, since a request would fail the login
    // check.
    if (client->m_clientState == kClientAwaitingUpgrade) {
        HandleWebSocketUpgrade(client, data, size);
        return;
    }
    if (client->m_clientState == kClientAwaitingLogin) {
        // The size test comes first so that the three words can be read. The fourth word of the
        // answer is not examined, and 12 bytes are enough.
        if (size >= 12 && Word(data) == kProofWordA && Word(data + 4) == kProofWordB && Word(data + 8) == 16) {
            uint8_t confirm[12];
            const uint32_t words[3] = {kProofWordC, kProofWordD, 12};
            for (int w = 0; w < 3; ++w)
                for (int i = 0; i < 4; ++i) confirm[w * 4 + i] = uint8_t(words[w] >> (8 * i));
            // After the upgrade a WebSocket peer expects frames, so the confirmation goes through
            // SendPacket as binary; other stream types get the 12 bytes bare.
            if (m_type == kSocketWS) client->SendPacket(confirm, 12, false, false);
            else client->Write(confirm, 12);
            client->m_clientState = kClientLoggedIn;
            if (client->m_debuggerLink)
                Debug_SetConnected(true);
            else
                Network_PostConnectEvent(m_id, client->m_id, client->m_port, client->m_remotePort, client->m_address,
                                         true);
        } else {
            KZ_DEBUG_PRINTF("ERROR: login failed\n");
            // Only marked, not freed: the client's own read is still running further up the call
            // chain, and AcceptAndRead frees it when that returns.
            client->m_clientState = kClientClosed;
        }
        return;
    }
    // Datagram servers have no login, so their socket passes here without ever being logged in.
    if (client->m_clientState != kClientLoggedIn && !Socket_IsDatagramType(m_type)) return;
    // A debugger link's packets are the debugger's requests; anything else on it is dropped.
    if (client->m_debuggerLink) {
        if (size >= 8 && Word(data) == kDebugPacketMagic && Word(data + 4) == kDebugHeaderWord)
            Debug_ServeLinkPacket(client, data, size);
        return;
    }
    // Strips the frame header of a datagram: with 20 bytes and a length word of 8, 8 + 12 <= 20
    // holds and the 8 bytes after the header are delivered. If the length word claims more than
    // arrived, the datagram is delivered whole, header included. The sum is taken in 64 bits
    // because a length of 0xFFFFFFF8 plus 12 would wrap to 4 in 32.
    if (Socket_IsDatagramType(client->m_type) && size >= 12 && Word(data) == kPacketMagic && Word(data + 4) == 12 &&
        int64_t(Word(data + 8)) + 12 <= size) {
        size = int32_t(Word(data + 8));
        data += 12;
    }
    client->DeliverPacket(size, data, kind);
}

bool WebSocket_AcceptValue(const char* key, size_t keyLength, char out[29])
{
    SHA1Context sha;
    SHA1_Reset(&sha);
    SHA1_Input(&sha, key, keyLength);
    // One less than the array size leaves the terminating zero out of the hash.
    SHA1_Input(&sha, kGuid, sizeof kGuid - 1);
    if (!SHA1_Result(&sha)) return false;
    uint8_t digest[20];
    // SHA-1 digests are written high byte first, unlike the little-endian words of the other wire
    // formats here.
    for (int w = 0; w < 5; ++w)
        for (int i = 0; i < 4; ++i) digest[w * 4 + i] = uint8_t(sha.hash[w] >> (24 - 8 * i));
    // 20 bytes make seven base64 groups, 28 characters, and the terminator fills the 29th place.
    return Base64_Encode(digest, 20, out, 29);
}

// Header values are bounded by their line; a request is answered only once its blank line has
// arrived (held until then, up to kMaxUpgradeRequest bytes).
void kzServer::HandleWebSocketUpgrade(kzSocket* client, const uint8_t* request, int32_t size)
{
    auto fail = [&](const char* reason) {
        KZ_DEBUG_PRINTF("Socket(%d): WS handshake failed (%s).\n", client->m_id, reason);
        client->m_clientState = kClientClosed;
    };
    // Compares only as many bytes as have arrived, so a request cut after "GE" still passes and is
    // held below instead of being refused.
    const int32_t prefix = std::min(size, 3);
    if (std::memcmp(request, "GET", size_t(prefix)) != 0 || size < 0) {
        fail("first packet isn't a HTTP request");
        std::string dump = "Request data:";
        for (int32_t i = 0; i < size; ++i) {
            char b[8];
            std::snprintf(b, sizeof b, request[i] >= 0x20 && request[i] <= 0x7F ? " %c" : " %02x", request[i]);
            dump += b;
        }
        KZ_DEBUG_PRINTF("%s\n", dump.c_str());
        return;
    }
    if (size < 4 || !HasBlankLine(request, size)) {
        // The limit applies to a request still lacking its blank line: 8192 such bytes are held,
        // 8193 fail.
        if (size > kMaxUpgradeRequest) {
            fail("request too large");
            return;
        }
        // The state stays as it was, so the next bytes lead back here. Parsing starts from the
        // beginning each time and nothing is kept from an earlier attempt.
        client->m_heldPacket.Assign(request, size);
        return;
    }
    bool upgrade = false, connection = false;
    std::string key;
    bool haveKey = false;
    // Each pass takes one line and its line ending, CR LF or either alone, so it always moves
    // forward. The request line and the blank line are skipped for want of a matching name.
    for (int32_t at = 0; at < size;) {
        int32_t end = at;
        while (end < size && request[end] != '\r' && request[end] != '\n') ++end;
        const std::string line(reinterpret_cast<const char*>(request + at), size_t(end - at));
        at = end;
        if (at < size && request[at] == '\r') ++at;
        if (at < size && request[at] == '\n') ++at;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = line.substr(0, colon);
        // Skips the colon and the space after it. The length test matters because substr throws
        // past the end: for "Key:" the colon is at 3 and 5 exceeds the size 4, so the value is
        // empty.
        const std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : std::string();
        if (name == "Upgrade") {
            if (value.compare(0, 9, "websocket") != 0 || value.size() < 9) {
                fail("'Upgrade' is not 'websocket'");
                return;
            }
            upgrade = true;
        } else if (name == "Connection") {
            // This header may list several options, such as "keep-alive, Upgrade", so the word is
            // searched for anywhere in the value.
            if (value.find("Upgrade") == std::string::npos) {
                fail("'Connection' does not contain 'Upgrade'");
                return;
            }
            connection = true;
        } else if (name == "Sec-WebSocket-Key") {
            key = value;
            haveKey = true;
        }
    }
    // Tested only after all lines are read, since the headers may come in any order.
    if (!haveKey) return fail("'Sec-WebSocket-Key' was not sent");
    if (!connection) return fail("'Connection' was not sent");
    if (!upgrade) return fail("'Upgrade' was not sent");
    char accept[29];
    WebSocket_AcceptValue(key.data(), key.size(), accept);
    const std::string answer = std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
                                           "Upgrade\r\nSec-WebSocket-Accept: ") +
                               accept + "\r\n\r\n";
    // Still plain HTTP, so it is written unframed, and it must go out before the greeting below,
    // which is the first message of the WebSocket protocol.
    client->Write(answer.data(), int32_t(answer.size()));
    KZ_DEBUG_PRINTF("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", client->m_id);
    if (m_raw) {
        client->m_clientState = kClientLoggedIn;
        Network_PostConnectEvent(m_id, client->m_id, client->m_port, client->m_remotePort, client->m_address, true);
    } else {
        // The upgrade only opens the channel: a server that is not raw still requires the login,
        // and the connect event waits for it.
        client->m_clientState = kClientAwaitingLogin;
        client->SendPacket(kGreeting, 18, false, false);
    }
}
