// Reliable UDP: a socket with the reliable flag (network_set_config option 2) sends each framed
// datagram numbered and checksummed, keeps it and sends it again every 3 s until the receiver
// acknowledges it. The receiver checks the checksum, drops duplicates, acknowledges what arrived
// once a second (at once when 254 ids wait, before its ring of 255 could overtake one) and hands
// the payload on.
//
// Wire format (little-endian): u32 CRC-32 (Buffer_Crc32) of every byte from offset 4 on, u32 type
// (0 plain: payload at 8; 1 reliable data; 2 ack), u32 sequence id, then for type 1 the payload and
// for type 2 the acknowledged ids, 4 bytes each. Only the byte at offset 4 decides the type.
//
// Sender records (one per socket id, sender address text and port) are freed after a minute
// without traffic once nothing waits to be acknowledged. An ack removes only records sent through
// the socket it arrived on to the address and port it came from.
//
// Everything runs on the main thread under "SocketMutex": the send inside Network_SendUDP, the
// unwrap inside a socket's datagram step and Rely_Process in the per-frame poll.
#pragma once
#include <cstdint>

constexpr int32_t kRelyHeaderSize = 12;
constexpr int32_t kRelyRingSize = 255;
enum : uint32_t { kRelyPlain = 0, kRelyData = 1, kRelyAck = 2 };

// Sends size bytes as one reliable data datagram through the socket of an id and keeps it for
// resending (also when the send failed): the payload size sent, -4 when the send took 12 bytes or
// fewer, else the send's negative error.
int32_t Rely_Send(int32_t socketId, const char* host, int32_t port, const void* data, int32_t size);

// One datagram that arrived on a reliable socket: the start of its payload (which runs to the
// datagram's end, *payloadSize bytes), or null when it was consumed (an ack) or dropped (bad
// checksum, unknown type, shorter than its header, a duplicate) with its console line.
const uint8_t* Rely_Unwrap(int32_t socketId, const uint8_t* datagram, int32_t length, const char* sender,
                           int32_t senderPort, int32_t* payloadSize);

// The per-frame step: an ack round for every sender whose last round is over a second old, then
// the resend walk (at most one successful resend a frame), then the expiry of idle senders.
void Rely_Process();

// Frees every record and restarts the sequence at 1 (shutdown, tests).
void Rely_Reset();

// Records kept: datagrams awaiting their ack, and senders.
int32_t Rely_PendingCount();
int32_t Rely_PeerCount();
