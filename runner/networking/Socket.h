// kzSocket: the object behind every socket id of the network built-ins, every client a server
// accepts and the live-wallpaper link. Its lower half (Socket_OS.cpp) talks to the operating
// system through host/net; its protocol half (Socket_Protocol.cpp) keeps packet boundaries on
// stream sockets with a 12-byte header, runs the greeting and login with which two runners
// recognise each other, connects with time-outs, reads what arrived and hands each packet on as a
// networking event.
//
// Wire formats (little-endian):
//  - framed packet: u32 0xDEADC0DE, u32 12, u32 payload length n, then n bytes;
//  - debugger packet, passed on whole: u32 0xBE11C0DE, u32 44, u32 total length (header included);
//  - greeting (server to client): "VX:Vantel-Connect" and a zero byte (18 bytes);
//  - login answer (client to server): proof words A, B, u32 16, u32 0;
//  - login confirmation (server to client): proof words C, D, u32 12;
//  - refusal (server to client): "VX:BYE" (6 bytes, no terminator).
//
// Every operation runs under "SocketMutex" (SocketTable.h), on the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/net/NetSocket.h"

class IBuffer;
class kzServer;
class WebSocketClient;
struct WebSocketURL;

// Socket type numbers.
enum : int32_t {
    kSocketTCP = 0,
    kSocketUDP = 1,
    kSocketBluetooth = 2,
    kSocketStreamClass = 3,
    kSocketWS = 6,
    kSocketWSS = 7,
};
inline bool Socket_IsStreamType(int32_t type) { return type == 0 || type == 3 || type == 6 || type == 7; }
inline bool Socket_IsDatagramType(int32_t type) { return type == 1 || type == 4 || type == 5; }
inline bool Socket_IsWebSocketType(int32_t type) { return type == 6 || type == 7; }
// Whether a script's port number names a port (0 to 65535). A number outside the range is refused
// with a console line rather than cut to 16 bits, which would bind, connect or send to some other
// port and report success.
bool Socket_CheckPort(int32_t port);

// Little-endian words of the wire formats.
inline uint32_t LoadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline void StoreU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

constexpr uint32_t kPacketMagic = 0xDEADC0DE;
constexpr uint32_t kDebugPacketMagic = 0xBE11C0DE;
constexpr uint32_t kPacketHeaderSize = 12;
constexpr uint32_t kDebugHeaderWord = 44;
// The login's proof words: fixed in every client and server of this system.
constexpr uint32_t kProofWordA = 0x56584C31;
constexpr uint32_t kProofWordB = 0x9E3779B9;
constexpr uint32_t kProofWordC = 0x7F4A7C15;
constexpr uint32_t kProofWordD = 0x2545F491;
extern const char kGreeting[18];   // "VX:Vantel-Connect\0"

// Client states of a connection a server accepted.
enum : int32_t {
    kClientNone = 0,
    kClientAwaitingLogin = 1,
    kClientLoggedIn = 2,
    kClientClosed = 3,
    kClientAwaitingUpgrade = 4,
};

// Bytes held over between reads (a packet or frame not yet whole). The store only grows.
struct PendingBytes {
    std::vector<uint8_t> store;
    int32_t length = 0;
    // Keeps `length` bytes from `data` at the store's start (data may lie inside the store).
    void Assign(const uint8_t* data, int32_t length);
    uint8_t* Data() { return store.data(); }
};

class kzSocket {
public:
    explicit kzSocket(int32_t type);
    // An accepted connection; withBuffer gives it a 4,096-byte receive buffer.
    kzSocket(NetHandle accepted, int32_t type, bool withBuffer);
    ~kzSocket();
    kzSocket(const kzSocket&) = delete;
    kzSocket& operator=(const kzSocket&) = delete;

    void Init(int32_t type);
    void AllocateReceiveBuffer(int32_t size);
    void ReleaseBuffers();

    // ---- the operating-system side (Socket_OS.cpp) ----
    int32_t Create();
    int32_t Bind(const NetAddress& address);
    int32_t Listen(int32_t backlog);
    NetHandle Accept();
    int32_t Connect(const char* host, int32_t port);
    int32_t CheckConnect();
    int32_t BytesAvailable();
    int32_t Read(void* buffer, int32_t size, int32_t flags = 0);
    // Reads what is waiting without blocking, on a blocking socket too: -1 when nothing is.
    int32_t ReadWaiting(void* buffer, int32_t size);
    // With sender text (valid until the next ReadFrom) and port when asked.
    int32_t ReadFrom(void* buffer, int32_t size, int32_t flags, const char** senderText, int32_t* senderPort);
    int32_t Write(const void* data, int32_t size);
    int32_t WriteTo(const char* host, int32_t port, const void* data, int32_t size);
    int32_t Broadcast(int32_t port, const void* data, int32_t size);
    void UpdateMulticastGroups(const std::set<uint32_t>& wanted);
    int32_t SetTimeouts(int32_t readMs, int32_t writeMs);
    int32_t SetHardClose();
    void Close();

    // ---- the protocol side (Socket_Protocol.cpp) ----
    int32_t ConnectWrap(const char* text, int32_t port, bool handshake);
    void PollConnect();
    int32_t ProcessVXSHandshake();
    int32_t ReadExact(void* buffer, int32_t size);
    bool ProcessStream(kzServer* server);
    void ReceiveDatagrams();
    bool UnpackVXS(uint8_t** cursor, uint8_t** end, uint8_t** payload, int32_t* size);
    // One whole message of a server-side WebSocket connection (WebSocketFrames.cpp).
    bool UnpackWebSocket(uint8_t** cursor, uint8_t** end, uint8_t** message, int32_t* size, bool* text);
    void DeliverPacket(int32_t size, const uint8_t* data, const int32_t* kind);
    int32_t SendFramed(const void* data, int32_t size);
    int32_t SendTo(const char* host, int32_t port, const void* data, int32_t size, bool framed);
    int32_t SendPacket(const void* data, int32_t size, bool framed, bool text);
    void ResolvePeer();
    void SetMulticast(bool on);
    void DestroyWebSocketClient();

    // ---- the record ----
    NetHandle m_handle = kNetNoHandle;
    int32_t m_type = 0;
    int32_t m_messageFlags = 0;
    NetAddress m_peer;
    int32_t m_clientState = kClientNone;
    bool m_debuggerLink = false;
    bool m_connecting = false;
    bool m_webSocketOpening = false;
    bool m_handshake = false;
    bool m_handshakeRunning = false;
    bool m_reliable = false;
    bool m_raw = false;
    bool m_multicast = false;
    bool m_broadcastEnabled = false;
    int32_t m_handshakeStep = 0;
    int64_t m_stepStart = 0;
    int64_t m_connectStart = 0;
    IBuffer* m_debugBuffer = nullptr;
    std::vector<uint8_t> m_receive;      // its size is the receive buffer's size
    std::vector<uint8_t> m_send;
    std::vector<uint8_t> m_packetCopy;
    PendingBytes m_heldPacket;
    PendingBytes m_heldFrame;
    int32_t m_id = -1;
    char m_address[64] = {};
    int32_t m_port = 0;
    int32_t m_remotePort = 0;
    int32_t m_readTimeout = 120;
    int32_t m_writeTimeout = 120;
    std::unique_ptr<char[]> m_protocol;   // WebSocket sub-protocol text
    std::unique_ptr<WebSocketURL> m_url;
    WebSocketClient* m_webSocket = nullptr;
    kzServer* m_server = nullptr;         // the server that accepted this connection
    std::vector<uint8_t> m_message;       // a fragmented WebSocket message being assembled
    int32_t m_messageLength = 0;
    bool m_messageText = false;
    std::set<uint32_t> m_joined;          // interfaces on which FF02::1 is joined
};

// ---- free functions of the socket layer ----

// One unfragmented, unmasked server frame (text or binary); false with *capacity set to the size
// needed when the destination is too small.
bool EncodeWebSocketFrame(uint8_t* destination, int32_t* capacity, const void* data, int32_t size, bool text);

int32_t Network_Startup();
// Whether the link-local interfaces changed since the last call (the first call: yes), and their
// set as last read.
bool Network_RefreshInterfaces();
const std::set<uint32_t>& Network_GetLinkLocalInterfaces();
// Null when the host does not resolve.
bool Network_ResolveAddress(const char* host, NetAddress* out);
// Numeric text of the resolved host, "" when it does not resolve.
std::string Network_ResolveToText(const char* host);
void Network_PrintLastError();
// 2 when a network is up, else 0 (every mode alike).
int32_t Network_GetConnectionState(int32_t mode);
// Numeric text of an address (see Net_AddressToText).
bool AddressToText(const NetAddress& address, char* text, int32_t size);
// "-networkdebug" hex dump: "%08x :: " and 16 bytes a line, then their characters.
void DumpBytes(const void* data, int32_t size);

