// The socket table (see SocketTable.h).
#include "runner/networking/SocketTable.h"

#include <algorithm>
#include <vector>

#include "runner/networking/NetworkEvents.h"
#include "runner/networking/ReliableUDP.h"
#include "runner/networking/Server.h"
#include "runner/networking/Socket.h"
#include "runner/platform/Mutex.h"
#include "runner/run/Console.h"

namespace {

SocketTableEntry s_table[kSocketTableSize];
// The ids in use, ascending: the per-frame walk costs nothing while no socket exists.
std::vector<int32_t> s_inUse;

Mutex& TableMutex()
{
    static Mutex* m = new Mutex("SocketMutex");
    return *m;
}

void NoteInUse(int32_t id) { s_inUse.insert(std::lower_bound(s_inUse.begin(), s_inUse.end(), id), id); }

void NoteFree(int32_t id)
{
    auto it = std::lower_bound(s_inUse.begin(), s_inUse.end(), id);
    if (it != s_inUse.end() && *it == id) s_inUse.erase(it);
}

bool s_started = false;

// How many holds of the table's lock this thread has (the lock is re-entrant).
thread_local int32_t t_holds = 0;

}  // namespace

void Socket_Lock()
{
    TableMutex().Lock();
    ++t_holds;
}

// The networking events made under the lock are posted once this thread's outermost hold ends.
void Socket_Unlock()
{
    const bool last = --t_holds == 0;
    TableMutex().Unlock();
    if (last) Network_PostHeldEvents();
}

bool Socket_LockHeld() { return t_holds > 0; }

SocketTableEntry* Socket_Entry(int32_t id)
{
    return uint32_t(id) < uint32_t(kSocketTableSize) ? &s_table[id] : nullptr;
}

SocketTableEntry* Socket_EntryInUse(int32_t id)
{
    SocketTableEntry* e = Socket_Entry(id);
    return e && e->inUse ? e : nullptr;
}

kzSocket* Socket_Get(int32_t id)
{
    SocketTableEntry* e = Socket_EntryInUse(id);
    return e ? e->socket : nullptr;
}

int32_t Socket_Alloc()
{
    SocketLockScope hold;
    // The lowest free id is the first gap in the ascending in-use list.
    int32_t id = 0;
    for (int32_t used : s_inUse) {
        if (used != id) break;
        ++id;
    }
    if (id >= kSocketTableSize) return -1;
    s_table[id] = SocketTableEntry{true, nullptr, nullptr, nullptr};
    NoteInUse(id);
    return id;
}

void Socket_Free(int32_t id)
{
    if (uint32_t(id) >= uint32_t(kSocketTableSize)) {
        KZ_DEBUG_PRINTF("FreeSocket: Specified socket %d invalid\n", id);
        return;
    }
    SocketLockScope hold;
    SocketTableEntry& e = s_table[id];
    if (!e.inUse) return;
    e.inUse = false;
    NoteFree(id);
    if (kzServer* server = e.server) {
        // Its clients first: each entry whose owner still holds the client in its set.
        for (int32_t other = Socket_NextInUse(-1); other >= 0; other = Socket_NextInUse(other)) {
            SocketTableEntry& c = s_table[other];
            if (c.owner != server || !server->RemoveClient(c.socket)) continue;
            delete c.socket;
            c = SocketTableEntry{};
            NoteFree(other);
        }
        delete server;
    }
    if (kzSocket* s = e.socket) {
        if (e.owner) e.owner->RemoveClient(s);
        s->Close();
        s->m_clientState = kClientClosed;
        delete s;
    }
    e = SocketTableEntry{};
}

int32_t Socket_Free(kzSocket* socket)
{
    SocketLockScope hold;
    for (int32_t id : s_inUse) {
        if (s_table[id].socket == socket) {
            Socket_Free(id);
            return id;
        }
    }
    return -1;
}

void Network_FreeAll()
{
    for (int32_t id = 0; id < kSocketTableSize; ++id) {
        SocketLockScope hold;
        if (s_table[id].inUse) Socket_Free(id);
    }
    SocketLockScope hold;
    Rely_Reset();
}

void Socket_ClearTable()
{
    SocketLockScope hold;
    for (SocketTableEntry& e : s_table) e = SocketTableEntry{};
    s_inUse.clear();
}

int32_t Socket_InUseCount() { return int32_t(s_inUse.size()); }

int32_t Socket_NextInUse(int32_t after)
{
    auto it = std::upper_bound(s_inUse.begin(), s_inUse.end(), after);
    return it == s_inUse.end() ? -1 : *it;
}

void Network_ProcessServers()
{
    SocketLockScope hold;
    for (int32_t id = Socket_NextInUse(-1); id >= 0; id = Socket_NextInUse(id))
        if (kzServer* server = s_table[id].server) server->Process();
}

void Network_StartOnce()
{
    if (s_started) return;
    Network_Startup();
    s_started = true;
}
