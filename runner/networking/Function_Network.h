// The seventeen network built-ins (names beginning "network_"): sockets are created, connected,
// sent through, configured and destroyed by their table ids (SocketTable.h). Transport problems
// are console lines, results and networking events, never script errors; misuse (a refused type,
// a full table, an id without a socket, bad options) is a script error. Every one of them is
// refused in live-wallpaper mode.
#pragma once
#include <cstdint>

class kzSocket;
struct RValue;
struct SocketTableEntry;

// Clears the socket table and registers the built-ins in their fixed order ("Networking..").
void Network_RegisterBuiltins();

// The socket an entry sends and configures through: its own socket, or its server's listening
// socket; null for a null entry.
kzSocket* Network_EntrySocket(SocketTableEntry* entry);

// One datagram to host:port from the buffer argument args[bufferArg] (size bytes, at most the
// buffer's): framed or as it is; through the reliable layer for a framed send on a socket with
// the reliable flag. Bytes handed to the network, or a negative error; -1 for an id without an
// entry or a missing buffer.
int32_t Network_SendUDP(int32_t id, const char* host, int32_t port, const RValue* args, int bufferArg, int32_t size,
                        bool framed);
