// Fuzz target for the reliable UDP receiver: the input is a run of datagrams, each a length byte
// then that many bytes (fewer at the end), arriving from one of two senders on one of two sockets
// (the length byte's top bit and the first byte's low bit) after three reliable sends that acks
// may name. A payload must lie inside its datagram, and the records kept stay bounded.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/buffer/BufferCrc.h"
#include "runner/networking/ReliableUDP.h"
#include "runner/networking/Socket.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_rely_unwrap {

namespace {

std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char(uint8_t(v >> (8 * i)));
    return s;
}

std::string Datagram(uint32_t type, uint32_t sequence, const std::string& body)
{
    const std::string rest = Le32(type) + Le32(sequence) + body;
    return Le32(Buffer_Crc32(rest.data(), int64_t(rest.size()))) + rest;
}

void MakeSeeds(const std::string& folder)
{
    auto seed = [&](const std::vector<std::string>& datagrams, const char* name) {
        std::vector<uint8_t> b = {0};
        for (const std::string& d : datagrams) {
            b.push_back(uint8_t(d.size()));
            b.insert(b.end(), d.begin(), d.end());
        }
        fuzzseeds::Write(folder + "/" + name, b);
    };
    seed({Datagram(1, 10, "data"), Datagram(1, 10, "data"), Datagram(1, 11, "")}, "data_duplicate");
    seed({Datagram(2, 20, Le32(1) + Le32(3) + Le32(99))}, "ack");
    seed({Le32(Buffer_Crc32("\0\0\0\0plain", 9)) + Le32(0) + "plain", Datagram(3, 1, "x")}, "plain_unknown");
    seed({"tiny", Datagram(1, 5, "").substr(0, 10)}, "short");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "rely_unwrap", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192) return 0;
    Rely_Reset();
    // No socket holds these ids: the sends fail, and their records are kept for resending.
    for (int i = 0; i < 3; ++i) Rely_Send(i & 1, "127.0.0.1", 4000, "abc", 3);
    const int32_t socketId = data[0] & 1;
    size_t at = 1;
    while (at < size) {
        const uint8_t head = data[at++];
        const size_t length = std::min<size_t>(head & 0x7F, size - at);
        // An exact copy, so a read past the datagram is a read past the allocation.
        const std::vector<uint8_t> datagram(data + at, data + at + length);
        at += length;
        int32_t payloadSize = -1;
        const uint8_t* payload = Rely_Unwrap(socketId, datagram.data(), int32_t(length), head & 0x80 ? "::1" : "127.0.0.1",
                                             4000 + (head >> 7), &payloadSize);
        if (payload &&
            (payloadSize < 0 || payload < datagram.data() || payload + payloadSize != datagram.data() + length))
            std::abort();
        if (!payload && payloadSize != 0) std::abort();
    }
    Rely_Process();
    if (Rely_PeerCount() > 4 || Rely_PendingCount() > 3 + int32_t(size)) std::abort();
    Rely_Reset();
    return 0;
}

}  // namespace fuzz_rely_unwrap
