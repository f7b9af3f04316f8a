// The client side of WebSocket sockets (types 6 and 7): the URL a script connects to, and the
// client interface the socket layer drives. The socket layer only asks a client whether it is
// open, sends whole messages through it and polls it for whole received messages; how a client
// reaches its server is its own. The client in use is made by the installed factory.
//
// Main thread only (a client may work on threads of its own behind the interface).
#pragma once
#include <cstdint>
#include <string>

// ws://host:port/path or wss://...; the scheme and the port are optional.
struct WebSocketURL {
    int32_t secure = 0;       // 0 ws, 1 wss (TLS)
    std::string host;
    uint16_t port = 80;
    std::string path = "/";   // always begins with '/'

    // Parses `text` (scheme "ws" or "wss" exactly, then "://", any further slashes skipped; the
    // host runs to ':' or '/'; a port of 1 to 5 digits up to 65535; the rest from '/' is the path).
    // Without a scheme the URL is secure when `secureByDefault`. False for a malformed text.
    static bool Parse(const char* text, bool secureByDefault, WebSocketURL* out);
};

class WebSocketClient {
public:
    virtual ~WebSocketClient() = default;
    // 0 still connecting, 1 open, 2 failed.
    virtual int32_t GetConnectState() = 0;
    // The same after waiting up to `milliseconds` (negative: no limit) for the client to open or fail.
    virtual int32_t WaitConnected(int32_t milliseconds) = 0;
    // Queues one whole message; false when the client is not open, is closed or the send failed.
    virtual bool Send(const void* data, int32_t size, bool text) = 0;
    // Keeps sending and receiving going; true with one whole received message, valid until the next
    // Poll.
    virtual bool Poll(const uint8_t** data, int32_t* size, bool* text) = 0;
    // The server closed the connection.
    virtual bool IsClosed() = 0;
};

// Makes the client of socket `id` for a URL (sub-protocol text or null). A factory never fails by
// exception; a client that cannot open reports state 2.
using WebSocketClientFactory = WebSocketClient* (*)(int32_t id, const WebSocketURL& url, const char* protocol);
// Installs the factory (null: the client of our own over host/net).
void WebSocket_SetClientFactory(WebSocketClientFactory factory);
WebSocketClient* WebSocket_CreateClient(int32_t id, const WebSocketURL& url, const char* protocol);
