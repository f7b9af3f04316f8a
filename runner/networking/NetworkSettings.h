// The global network settings that network_set_config changes. Main thread, under "SocketMutex".
#pragma once
#include <cstdint>

// Stream connects return at once and finish in the per-frame poll.
extern bool g_network_async_connect;
// Milliseconds that bound synchronous connects, WebSocket opens, asynchronous connects and each
// handshake step (50,000 at start).
extern int32_t g_network_connect_timeout;
// The largest packet a socket takes (a framed payload or a debugger packet); a peer that announces
// more is cut off with a console line. 16 MiB unless set (at least 1).
int32_t Network_MaxPacketSize();
void Network_SetMaxPacketSize(int32_t bytes);
// A CA file that WebSocket clients trust beside the system's store ("" for none): a server whose
// certificate neither vouches for is refused.
void Network_SetWebSocketCaFile(const char* path);
