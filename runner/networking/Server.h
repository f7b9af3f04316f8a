// kzServer: the object behind the ids of network_create_server and network_create_server_raw. A
// stream server listens, admits clients up to its maximum, greets each and checks its login (no
// greeting for a raw server), answers the WebSocket upgrade request on type 6, reads every ready
// client each frame and turns what arrives into networking events: type 1 when a client is
// admitted, type 2 when it leaves, type 3 for each packet. A datagram server reads the datagrams
// that arrive on its port. Clients are kzSocket objects with table ids of their own.
//
// Readiness comes from one poll() over the server's SocketSet per frame (never blocking), so no
// descriptor number limits it. Main thread, under "SocketMutex".
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/net/NetSocket.h"

class kzSocket;

// The listening socket and the admitted clients, in positions; removal moves the last one into
// the gap, so positions are not stable across a removal.
class SocketSet {
public:
    static constexpr int32_t kMaxSockets = 1024;
    bool Add(kzSocket* socket);
    bool Remove(kzSocket* socket);
    // poll() with a time-out in milliseconds (negative: no limit): the number of ready sockets, or
    // -1 on error.
    int32_t Select(int32_t milliseconds);
    // Whether the socket at a position was ready for reading (or closed) in the last Select.
    bool IsReadable(int32_t position) const;
    kzSocket* Get(int32_t position) const;
    int32_t Count() const { return int32_t(m_sockets.size()); }

private:
    std::vector<kzSocket*> m_sockets;
    std::vector<short> m_ready;
};

class kzServer {
public:
    explicit kzServer(bool raw);
    ~kzServer();
    kzServer(const kzServer&) = delete;
    kzServer& operator=(const kzServer&) = delete;

    // 0, or a negative error (the caller frees the half-made server). A debugger server's clients
    // are debugger links: their packets go to the remote debugger, never to the game's events.
    // The listening address is any address unless one is given.
    int32_t Start(int32_t type, int32_t port, int32_t maxClients, bool debugger, const NetAddress* bindAddress = nullptr);
    void SetId(int32_t id);
    void Process();
    void AcceptAndRead();
    void HandlePacket(kzSocket* client, uint8_t* data, int32_t size, const int32_t* kind);
    void HandleWebSocketUpgrade(kzSocket* client, const uint8_t* request, int32_t size);
    bool RemoveClient(kzSocket* client);

    kzSocket* m_listen = nullptr;
    SocketSet* m_set = nullptr;
    std::vector<uint8_t> m_receive;   // datagram servers read into it
    int32_t m_debugBufferSize = 131072;
    int32_t m_id = -1;
    bool m_raw = false;
    int32_t m_type = 0;
    int32_t m_maxClients = 1014;
    int32_t m_clientCount = 0;

private:
    void Admit();
    void Refuse(kzSocket* client);
};

// The accept value of a WebSocket key (SHA-1 of the key and the fixed GUID, base64): 28 characters.
bool WebSocket_AcceptValue(const char* key, size_t keyLength, char out[29]);
// The largest upgrade request a WebSocket client may send before its blank line (8 KiB).
constexpr int32_t kMaxUpgradeRequest = 8192;
