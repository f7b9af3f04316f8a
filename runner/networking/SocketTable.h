// The socket table: 1,024 entries behind the integer ids of the network built-ins. Sockets,
// servers and the clients a server accepted share the id space; the lowest free id is taken first
// and reused at once.
//
// Invariants: an entry in use holds a socket, a server, or a socket with its owning server (an
// accepted client); between Socket_Alloc and its filling it is in use with all three null.
// "SocketMutex" (re-entrant) guards the table, every object reached through it and the
// reliable-UDP state; it is taken before "DsMutex", never after, and never before the async list's
// lock ("HttpMutex"), which the poller holds while events run scripts that use the table.
#pragma once
#include <cstdint>

class kzSocket;
class kzServer;

constexpr int32_t kSocketTableSize = 1024;

struct SocketTableEntry {
    bool inUse = false;
    kzSocket* socket = nullptr;   // owned
    kzServer* server = nullptr;   // owned
    kzServer* owner = nullptr;    // not owned: the server that accepted this client
};

void Socket_Lock();
// Lets go of one hold; the last hold of a thread then posts the networking events made under it
// (NetworkEvents.h).
void Socket_Unlock();
// Whether the calling thread holds the lock.
bool Socket_LockHeld();
struct SocketLockScope {
    SocketLockScope() { Socket_Lock(); }
    ~SocketLockScope() { Socket_Unlock(); }
    SocketLockScope(const SocketLockScope&) = delete;
    SocketLockScope& operator=(const SocketLockScope&) = delete;
};

// The entry of an id, or null outside 0 to 1023.
SocketTableEntry* Socket_Entry(int32_t id);
// The entry of an id in use, or null.
SocketTableEntry* Socket_EntryInUse(int32_t id);
// The socket a send or connect reaches through an id: the entry's socket, null for an id outside
// the table, a free entry or a server entry.
kzSocket* Socket_Get(int32_t id);

// The lowest free id, marked in use with its pointers cleared; -1 when all are in use.
int32_t Socket_Alloc();
// Frees an entry (closing and destroying what it holds; a server first frees the clients it still
// holds). An id outside 0 to 1023 prints "FreeSocket: Specified socket %d invalid\n".
void Socket_Free(int32_t id);
// Frees the entry that holds this socket: its former id, or -1 when no entry holds it.
int32_t Socket_Free(kzSocket* socket);
// Shutdown: frees every entry in use.
void Network_FreeAll();
// Clears every entry (start-up).
void Socket_ClearTable();
// The lowest id in use above `after` (-1 to start), or -1: a walk in id order that entries freed
// or taken on the way do not disturb. Ids in use, counted.
int32_t Socket_NextInUse(int32_t after);
int32_t Socket_InUseCount();
// Runs every server's step (a synchronous connect runs it while it waits).
void Network_ProcessServers();
// Whether the network module was started (its first use starts it).
void Network_StartOnce();
