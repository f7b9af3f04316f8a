// WebSocket frames (RFC 6455 base framing) of the server side of a type 6 connection: decoding
// what a client sends into whole messages, and encoding the frames the server sends.
//
// A frame or message longer than the packet limit (Network_MaxPacketSize) closes the connection
// with a console line: lengths come from the peer as 64-bit values and are never trusted further.
#include <cinttypes>
#include <cstring>

#include "host/net/NetWebSocket.h"
#include "runner/networking/NetworkSettings.h"
#include "runner/networking/Socket.h"
#include "runner/run/Console.h"

// Encodes and decodes WebSocket frames for a socket. UnpackWebSocket walks the received bytes
// frame by frame and returns at the first whole message, so a caller repeats it with the updated
// cursor and end until it gives false. Two things survive between calls in the socket: the start
// of a frame cut off by the end of the input (m_heldFrame) and the fragments of an unfinished
// message (m_message, m_messageLength, m_messageText). A ping met on the way is answered at once
// through EncodeWebSocketFrame, which writes one complete unmasked frame or, when the buffer is
// too small, only reports the size needed.
bool EncodeWebSocketFrame(uint8_t* destination, int32_t* capacity, const void* data, int32_t size, bool text)
{
    // The length is stored in the shortest of three forms: 125 bytes take a 2-byte header, 126 to
    // 65535 take 4, and more takes 10.
    const int32_t header = size <= 125 ? 2 : size < 65536 ? 4 : 10;
    const int32_t needed = header + size;
    if (needed > *capacity) {
        *capacity = needed;
        return false;
    }
    destination[0] = text ? 0x81 : 0x82;
    if (header == 2) {
        destination[1] = uint8_t(size);
    } else if (header == 4) {
        destination[1] = 126;
        // High byte first: a size of 300 is written as 0x01, 0x2C.
        destination[2] = uint8_t(size >> 8);
        destination[3] = uint8_t(size);
    } else {
        destination[1] = 127;
        for (int i = 0; i < 8; ++i) destination[2 + i] = uint8_t(uint64_t(size) >> (56 - 8 * i));
    }
    if (size > 0) std::memcpy(destination + header, data, size_t(size));
    *capacity = needed;
    return true;
}

// Both cursor and end are in-out: when held bytes are joined with new ones they are moved into the
// held buffer, so the caller must go on with the returned values, not its own.
bool kzSocket::UnpackWebSocket(uint8_t** cursor, uint8_t** end, uint8_t** message, int32_t* size, bool* text)
{
    if (m_type != kSocketWS || m_clientState == kClientAwaitingUpgrade) {
        if (*cursor >= *end) return false;
        *message = *cursor;
        *size = int32_t(*end - *cursor);
        *text = false;
        *cursor = *end;
        return true;
    }
    uint8_t* data = *cursor;
    int64_t count = *end - *cursor;
    // A frame left incomplete last time comes first, so the new bytes are appended to it and the
    // joined run is parsed from that frame's header again.
    if (m_heldFrame.length > 0) {
        const size_t held = size_t(m_heldFrame.length);
        if (m_heldFrame.store.size() < held + size_t(count)) m_heldFrame.store.resize(held + size_t(count));
        if (count > 0) std::memcpy(m_heldFrame.Data() + held, data, size_t(count));
        data = m_heldFrame.Data();
        count += int64_t(held);
        m_heldFrame.length = 0;
    }
    uint8_t* at = data;
    uint8_t* const stop = data + count;
    *end = stop;
    while (at < stop) {
        const int64_t left = stop - at;
        const uint8_t h = at[0];
        const int opcode = h & 0x0F;
        const bool fin = (h & 0x80) != 0;
        if (opcode != 0 && opcode != 1 && opcode != 2 && opcode != 8 && opcode != 9 && opcode != 10) {
            KZ_DEBUG_PRINTF("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", m_id, opcode, h,
                            int32_t(left));
            *cursor = stop;
            return false;
        }
        // Keeps everything from the current frame's first byte for the next call; frames before it
        // are already dealt with and are not kept.
        auto hold = [&] {
            m_heldFrame.Assign(at, int32_t(left));
            *cursor = stop;
            return false;
        };
        if (left < 2) return hold();
        const bool masked = (at[1] & 0x80) != 0;
        uint64_t length = at[1] & 0x7F;
        int64_t header = 2;
        if (length == 126) {
            if (left < 4) return hold();
            length = uint64_t(at[2]) << 8 | at[3];
            header = 4;
        } else if (length == 127) {
            if (left < 10) return hold();
            length = 0;
            for (int i = 0; i < 8; ++i) length = length << 8 | at[2 + i];
            header = 10;
        }
        // Checked while the length is still unsigned 64-bit: past this point it fits an int32_t,
        // and the sum below cannot overflow. Continuations count together with the fragments
        // already gathered, so many small frames cannot exceed the limit either.
        if (length > uint64_t(Network_MaxPacketSize()) ||
            (opcode == 0 && uint64_t(m_messageLength) + length > uint64_t(Network_MaxPacketSize()))) {
            KZ_DEBUG_PRINTF("Socket(%d): WebSocket frame of %" PRIu64 " bytes is over the limit of %d bytes, closing\n",
                            m_id, length, Network_MaxPacketSize());
            Close();
            *cursor = stop;
            return false;
        }
        const int64_t keyBytes = masked ? 4 : 0;
        if (left < header + keyBytes + int64_t(length)) return hold();
        uint8_t* payload = at + header + keyBytes;
        // Unmasking changes the bytes in place, so it waits until the whole frame is here; a frame
        // held and parsed again after unmasking would be masked a second time.
        if (masked) NetWebSocket_Mask(payload, size_t(length), at + header);
        at = payload + length;
        const int32_t n = int32_t(length);
        if (opcode <= 2) {
            // A continuation (opcode 0) leaves the kind as the first fragment set it.
            if (opcode == 1) m_messageText = true;
            else if (opcode == 2) m_messageText = false;
            // A message in a single frame is handed out without a copy, pointing into the input
            // buffer, and lasts only as long as those bytes do.
            if (fin && opcode != 0) {
                *message = payload;
                *size = n;
                *text = m_messageText;
                m_messageLength = 0;
                *cursor = at;
                return true;
            }
            // A text or binary frame starts at 0, a continuation appends: a fragment of 5 bytes
            // and a final one of 7 give offsets 0 and 5 and a message of 12.
            const int32_t offset = opcode == 0 ? m_messageLength : 0;
            if (m_message.size() < size_t(offset) + size_t(n)) m_message.resize(size_t(offset) + size_t(n));
            if (n > 0) std::memcpy(m_message.data() + offset, payload, size_t(n));
            m_messageLength = offset + n;
            if (fin) {
                *message = m_message.data();
                *size = m_messageLength;
                *text = m_messageText;
                m_messageLength = 0;
                *cursor = at;
                return true;
            }
        } else if (opcode == 8) {
            if (n >= 2) KZ_DEBUG_PRINTF("Socket(%d): Connection closed, error code %d.\n", m_id, int(payload[0]) << 8 | payload[1]);
            else KZ_DEBUG_PRINTF("Socket(%d): Connection closed, no error.\n", m_id);
            *cursor = stop;
            return false;
        } else if (opcode == 9) {
            // Ten bytes is the largest header, so the encoding always fits; capacity then holds
            // the real frame length, 6 for a 4-byte ping in a 14-byte buffer.
            std::vector<uint8_t> pong(size_t(n) + 10);
            int32_t capacity = int32_t(pong.size());
            EncodeWebSocketFrame(pong.data(), &capacity, payload, n, false);
            // The encoder writes only text or binary opcodes, so the first byte is replaced with a
            // final frame of opcode 10, the pong.
            pong[0] = 0x8A;
            Write(pong.data(), capacity);
        }
    }
    *cursor = stop;
    return false;
}
