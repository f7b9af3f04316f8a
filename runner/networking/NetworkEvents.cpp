// The per-frame network poll and the networking events (see NetworkEvents.h).
#include "runner/networking/NetworkEvents.h"

#include <utility>
#include <vector>

#include "runner/buffer/BufferTable.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_Map.h"
#include "runner/networking/ReliableUDP.h"
#include "runner/networking/Server.h"
#include "runner/networking/Socket.h"
#include "runner/networking/SocketTable.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/value/RValue.h"
#include "runner/value/SharedString.h"

namespace {

enum EventKey { kType, kId, kSocket, kSize, kServer, kBuffer, kIp, kPort, kOtherPort, kMessageType, kSucceeded, kKeys };

// The keys of the events' maps, made once and pinned with their hashes: a burst of packets makes
// one map each, and copying a pinned key costs nothing where a new key string costs an allocation,
// its hash and its free.
struct KeyRecord {
    RValue key;
    uint32_t hash;
};
const KeyRecord& Key(EventKey k)
{
    static const KeyRecord* const keys = [] {
        static const char* const text[kKeys] = {"type", "id",   "socket",     "size",         "server",   "buffer",
                                                "ip",   "port", "other_port", "message_type", "succeeded"};
        auto* made = new KeyRecord[kKeys];
        for (int i = 0; i < kKeys; ++i) {
            RValue_InitString(&made[i].key, text[i]);
            SharedString_Pin(made[i].key.str);
            made[i].hash = DS_HashKey(&made[i].key);
        }
        return made;
    }();
    return keys[k];
}

// An event's map, filled in order (every key once) under the lock.
struct EventMap {
    DSLockScope ds;
    int32_t index = DS_MapCreateFromPairs(0, nullptr);
    CDS_Map* map = DS_GetMap(index);

    void Add(EventKey k, const RValue& value)
    {
        if (map) map->Append(&Key(k).key, &value, Key(k).hash);
    }
    void Number(EventKey k, double number)
    {
        RValue v;
        RValue_InitReal(&v, number);
        Add(k, v);
    }
    void Text(EventKey k, const char* text)
    {
        RValue v;
        RValue_InitString(&v, text);
        Add(k, v);
    }
    // The address and port of the entry's socket, else of its server's listening socket.
    void Address(const SocketTableEntry* e)
    {
        const kzSocket* s = !e ? nullptr : e->socket ? e->socket : e->server ? e->server->m_listen : nullptr;
        if (!s) return;
        Text(kIp, s->m_address);
        Number(kPort, s->m_port);
    }
};

// An event's map, made and filled under the DS lock, which is let go before the event is posted:
// wherever both locks are held the async list's comes first (a record is made under it and takes
// the DS lock for its header map, on the workers' threads too, as a finished extraction's
// completion is), so a post made with the DS lock held could deadlock against such a worker.
template <typename Fill>
int32_t FilledEventMap(Fill fill)
{
    EventMap m;
    fill(m);
    return m.index;
}

// An event made under the table's lock, waiting for the lock to be let go.
struct HeldEvent {
    int32_t map;
    int32_t buffer;  // -1: none
};
thread_local std::vector<HeldEvent> t_held;

// Joins the async list now, or once this thread lets go of the table (in the order made).
void Post(int32_t map, int32_t buffer)
{
    if (Socket_LockHeld()) {
        t_held.push_back({map, buffer});
        return;
    }
    Async_PostMapEventWithBuffer(map, buffer, kAsyncEventNetworking);
}

}  // namespace

void Network_PostHeldEvents()
{
    if (t_held.empty()) return;
    std::vector<HeldEvent> events;
    events.swap(t_held);
    for (const HeldEvent& e : events) Post(e.map, e.buffer);
}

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
    const int32_t map = FilledEventMap([&](EventMap& m) {
        m.Number(kType, connected ? 1 : 2);
        m.Number(kId, serverId);
        m.Number(kSocket, clientId);
        m.Number(kPort, port);
        m.Number(kOtherPort, otherPort);
        m.Text(kIp, address ? address : "");
    });
    Post(map, -1);
}

void Network_PostDataEvent(int32_t id, int32_t buffer, int32_t size, const int32_t* kind)
{
    SocketLockScope hold;
    const int32_t map = FilledEventMap([&](EventMap& m) {
        m.Number(kType, 3);
        m.Number(kId, id);
        m.Number(kSize, size);
        const SocketTableEntry* e = Socket_EntryInUse(id);
        if (e && e->owner) m.Number(kServer, e->owner->m_id);
        RValue ref;
        Buffer_SetRef(&ref, buffer);
        m.Add(kBuffer, ref);
        m.Address(e);
        if (kind) m.Number(kMessageType, *kind);
    });
    Post(map, buffer);
}

void Network_PostConnectResultEvent(int32_t id, bool succeeded)
{
    SocketLockScope hold;
    const int32_t map = FilledEventMap([&](EventMap& m) {
        m.Number(kType, 4);
        m.Number(kSocket, id);
        m.Number(kId, id);
        m.Number(kSucceeded, succeeded ? 1 : 0);
        m.Address(Socket_EntryInUse(id));
    });
    Post(map, -1);
}
