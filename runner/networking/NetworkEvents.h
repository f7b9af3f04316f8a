// The per-frame network poll and the networking event (other 68). Everything a script learns from
// the network arrives as an async_load map:
//   type 1 connect / 2 disconnect: "type", "id" (server), "socket" (client), "port", "other_port", "ip";
//   type 3 data: "type", "id", "size", "buffer", "ip", "port", and "server" for a server's client,
//     "message_type" (1 binary, 2 text) for WebSocket messages;
//   type 4 connect finished: "type", "id", "socket", "succeeded", "ip", "port".
// A data event's buffer belongs to the event and is deleted after it; a queued event outlives the
// socket it came from.
//
// Main thread. The posters take "SocketMutex" before "DsMutex". An event made while the calling
// thread holds "SocketMutex" joins the async list once that thread lets go of it: the poller holds
// the list's lock ("HttpMutex") while it delivers events, whose scripts take "SocketMutex" in their
// network calls, so waiting for the list with the table held could deadlock against it.
#pragma once
#include <cstdint>

constexpr int32_t kAsyncEventNetworking = 68;

// Advances connections, reads every socket and server and keeps the reliable-UDP layer going.
// Called by the update once per frame after the begin-step events.
void Network_Process();

void Network_PostConnectEvent(int32_t serverId, int32_t clientId, int32_t port, int32_t otherPort,
                              const char* address, bool connected);
// kind: null, or 1 binary / 2 text for a WebSocket message.
void Network_PostDataEvent(int32_t id, int32_t buffer, int32_t size, const int32_t* kind);
void Network_PostConnectResultEvent(int32_t id, bool succeeded);
// Posts the events held back while this thread held "SocketMutex" (called by its last release).
void Network_PostHeldEvents();
