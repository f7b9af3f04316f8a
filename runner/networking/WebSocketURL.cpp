// WebSocket URLs and the client factory (see WebSocketClient.h).
#include "runner/networking/WebSocketClient.h"

#include <cstring>

namespace {
WebSocketClientFactory s_factory = nullptr;
}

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
            port = port * 10 + uint32_t(text[at] - '0');
            ++at;
            // More digits than any port has: stop before the value can wrap.
            if (++digits > 5) return false;
        }
        if (digits == 0 || port > 65535) return false;
        url.port = uint16_t(port);
    } else {
        url.port = url.secure ? 443 : 80;
    }
    if (at < n) {
        if (text[at] != '/') return false;
        url.path.assign(text + at);
    } else {
        url.path = "/";
    }
    *out = url;
    return true;
}

void WebSocket_SetClientFactory(WebSocketClientFactory factory) { s_factory = factory; }

WebSocketClient* WebSocket_CreateClient(int32_t id, const WebSocketURL& url, const char* protocol)
{
    return s_factory ? s_factory(id, url, protocol) : nullptr;
}
