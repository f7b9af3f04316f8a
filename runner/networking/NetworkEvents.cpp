// The per-frame network poll and the networking events (see NetworkEvents.h).
#include "runner/networking/NetworkEvents.h"

#include "runner/buffer/BufferTable.h"
#include "runner/ds/DS.h"
#include "runner/networking/ReliableUDP.h"
#include "runner/networking/Server.h"
#include "runner/networking/Socket.h"
#include "runner/networking/SocketTable.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/value/RValue.h"

namespace {

// The socket whose address and port an event of this entry shows: its own, else its server's
// listening socket.
kzSocket* AddressSocket(const SocketTableEntry* e)
{
    if (!e) return nullptr;
    return e->socket ? e->socket : e->server ? e->server->m_listen : nullptr;
}

void AddAddress(int32_t map, const SocketTableEntry* e)
{
    if (const kzSocket* s = AddressSocket(e)) {
        DS_MapAddString(map, "ip", s->m_address);
        DS_MapAddNumber(map, "port", s->m_port);
    }
}

}  // namespace

void Network_Process()
{
    // Nothing to poll while no socket exists: interface changes wait in the watch until one does.
    if (Socket_InUseCount() == 0) return;
    const bool changed = Network_RefreshInterfaces();
    SocketLockScope hold;
    for (int32_t id = Socket_NextInUse(-1); id >= 0; id = Socket_NextInUse(id)) {
        SocketTableEntry* e = Socket_Entry(id);
        if (kzSocket* s = e->socket) {
            if (changed && s->m_multicast) s->UpdateMulticastGroups(Network_GetLinkLocalInterfaces());
            s->PollConnect();
        }
        if (kzServer* server = e->server) {
            if (changed && server->m_listen && server->m_listen->m_multicast)
                server->m_listen->UpdateMulticastGroups(Network_GetLinkLocalInterfaces());
            server->Process();
            continue;
        }
        if (!e->inUse) continue;
        kzSocket* s = e->socket;
        if (!s || s->m_receive.empty() || e->owner || s->m_connecting || s->m_webSocketOpening ||
            s->m_handshakeRunning)
            continue;
        if (Socket_IsStreamType(s->m_type)) s->ProcessStream(nullptr);
        else if (Socket_IsDatagramType(s->m_type)) s->ReceiveDatagrams();
    }
    Rely_Process();
}

void Network_PostConnectEvent(int32_t serverId, int32_t clientId, int32_t port, int32_t otherPort,
                              const char* address, bool connected)
{
    DSLockScope ds;
    const DSMapPair pairs[] = {{"type", connected ? 1.0 : 2.0, nullptr},
                               {"id", double(serverId), nullptr},
                               {"socket", double(clientId), nullptr},
                               {"port", double(port), nullptr},
                               {"other_port", double(otherPort), nullptr},
                               {"ip", 0, address ? address : ""}};
    Async_PostMapEvent(DS_MapCreateFromPairs(6, pairs), kAsyncEventNetworking);
}

void Network_PostDataEvent(int32_t id, int32_t buffer, int32_t size, const int32_t* kind)
{
    SocketLockScope hold;
    DSLockScope ds;
    const DSMapPair pairs[] = {{"type", 3, nullptr}, {"id", double(id), nullptr}, {"size", double(size), nullptr}};
    const int32_t map = DS_MapCreateFromPairs(3, pairs);
    const SocketTableEntry* e = Socket_EntryInUse(id);
    if (e && e->owner) DS_MapAddNumber(map, "server", e->owner->m_id);
    RValue ref;
    Buffer_SetRef(&ref, buffer);
    DS_MapAddValue(map, "buffer", &ref);
    AddAddress(map, e);
    if (kind) DS_MapAddNumber(map, "message_type", *kind);
    Async_PostMapEventWithBuffer(map, buffer, kAsyncEventNetworking);
}

void Network_PostConnectResultEvent(int32_t id, bool succeeded)
{
    SocketLockScope hold;
    DSLockScope ds;
    const DSMapPair pairs[] = {{"type", 4, nullptr},
                               {"socket", double(id), nullptr},
                               {"id", double(id), nullptr},
                               {"succeeded", succeeded ? 1.0 : 0.0, nullptr}};
    const int32_t map = DS_MapCreateFromPairs(4, pairs);
    AddAddress(map, Socket_EntryInUse(id));
    Async_PostMapEvent(map, kAsyncEventNetworking);
}
