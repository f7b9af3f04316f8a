// WebSocket URLs, the client factory and the client of our own: a host/net client (its worker
// thread does the connection, TLS and frames) behind the socket layer's interface.
#include "runner/networking/WebSocketClient.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/net/NetWebSocket.h"
#include "runner/networking/NetworkSettings.h"
#include "runner/run/Console.h"

namespace {

// Parses URL text and creates clients through a replaceable factory function, by default one that
// wraps a NetWebSocket. Parsing fills in the scheme, host, port and path that the wrapper copies
// into its configuration, together with the certificate file and packet limit in force at that
// moment. The certificate file therefore has to be set before a client is created; later changes
// do not reach existing clients.
std::string s_caFile;

class HostWebSocketClient final : public WebSocketClient {
public:
    HostWebSocketClient(int32_t id, const WebSocketURL& url, const char* protocol) : m_client(Config(id, url, protocol)) {}
    int32_t GetConnectState() override { return m_client.State(); }
    int32_t WaitConnected(int32_t milliseconds) override { return m_client.WaitState(milliseconds); }
    bool Send(const void* data, int32_t size, bool text) override { return m_client.Send(data, size, text); }
    bool Poll(const uint8_t** data, int32_t* size, bool* text) override
    {
        // The bytes stay in m_current, so the pointer handed out ends with the next Poll or with
        // the client. Without a message, data and size are left untouched.
        if (!m_client.Receive(&m_current, text)) return false;
        *data = m_current.data();
        *size = int32_t(m_current.size());
        return true;
    }
    bool IsClosed() override { return m_client.Closed(); }

private:
    // Static because it runs in the constructor's initializer list, before m_client exists.
    static NetWebSocketConfig Config(int32_t id, const WebSocketURL& url, const char* protocol)
    {
        NetWebSocketConfig c;
        c.id = id;
        c.host = url.host;
        c.port = url.port;
        c.path = url.path;
        c.secure = url.secure != 0;
        // A std::string cannot be built from a null pointer, so no protocol becomes an empty text.
        c.protocol = protocol ? protocol : "";
        c.extraCaFile = s_caFile;
        c.maxMessage = Network_MaxPacketSize();
        // The line is passed as an argument, not as the format, so a percent sign in it is printed
        // as it stands.
        c.log = [](const std::string& line) { KZ_DEBUG_PRINTF("%s", line.c_str()); };
        return c;
    }
    NetWebSocket m_client;
    std::vector<uint8_t> m_current;   // the message Poll handed out last
};

WebSocketClient* MakeHostClient(int32_t id, const WebSocketURL& url, const char* protocol)
{
    return new HostWebSocketClient(id, url, protocol);
}

WebSocketClientFactory s_factory = MakeHostClient;

}  // namespace

void Network_SetWebSocketCaFile(const char* path) { s_caFile = path ? path : ""; }

bool WebSocketURL::Parse(const char* text, bool secureByDefault, WebSocketURL* out)
{
    if (!text || !out) return false;
    WebSocketURL url;
    url.secure = secureByDefault ? 1 : 0;
    const size_t n = std::strlen(text);
    size_t at = 0;
    if (n >= 3) {
        if (const char* sep = std::strstr(text, "://")) {
            const std::string scheme(text, size_t(sep - text));
            if (scheme == "ws") url.secure = 0;
            else if (scheme == "wss") url.secure = 1;
            else return false;
            at = size_t(sep - text) + 1;
            while (at < n && text[at] == '/') ++at;
        }
    }
    const size_t hostStart = at;
    while (at < n && text[at] != ':' && text[at] != '/') ++at;
    if (at == hostStart) return false;
    url.host.assign(text + hostStart, at - hostStart);
    if (at < n && text[at] == ':') {
        ++at;
        uint32_t port = 0;
        size_t digits = 0;
        while (at < n && text[at] >= '0' && text[at] <= '9') {
            // Held just above the largest port once past it, so a long run cannot wrap; leading
            // zeros still count for nothing.
            port = std::min<uint32_t>(port * 10 + uint32_t(text[at] - '0'), 65536);
            ++at;
            ++digits;
        }
        // Refuses a colon without digits, as in "host:", and the held value 65536.
        if (digits == 0 || port > 65535) return false;
        url.port = uint16_t(port);
    } else {
        url.port = url.secure ? 443 : 80;
    }
    if (at < n) {
        // The host scan stops only at ':', '/' or the end, so this catches text behind a port, as
        // in "host:80x".
        if (text[at] != '/') return false;
        url.path.assign(text + at);
    } else {
        url.path = "/";
    }
    *out = url;
    return true;
}

// Null falls back to the built-in factory, so s_factory is never null and WebSocket_CreateClient
// can call it unchecked.
void WebSocket_SetClientFactory(WebSocketClientFactory factory) { s_factory = factory ? factory : MakeHostClient; }

WebSocketClient* WebSocket_CreateClient(int32_t id, const WebSocketURL& url, const char* protocol)
{
    return s_factory(id, url, protocol);
}
