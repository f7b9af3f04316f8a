// Fuzz target for the network backend's packet reader: the input is a run of datagrams, each a
// length byte and that many bytes, read in turn by one fresh backend of two-byte inputs that has
// sent nothing yet. No datagram may crash or read outside its bytes, and since the peer holds
// none of our inputs, no run may confirm more of its inputs than it is allowed to run ahead.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/multiplayer/RollbackPeer.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_rollback_peer {

namespace {

void Le32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// One datagram with its length byte: header (magic, ack, first, count) and the inputs given.
std::vector<uint8_t> Datagram(uint32_t ack, uint32_t first, uint32_t count, size_t inputBytes)
{
    std::vector<uint8_t> d;
    Le32(d, 0x42525856u);
    Le32(d, ack);
    Le32(d, first);
    Le32(d, count);
    for (size_t k = 0; k < inputBytes; ++k) d.push_back(uint8_t(k * 37));
    d.insert(d.begin(), uint8_t(d.size()));
    return d;
}

void MakeSeeds(const std::string& folder)
{
    auto seed = [&](std::initializer_list<std::vector<uint8_t>> parts, const char* name) {
        std::vector<uint8_t> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        fuzzseeds::Write(folder + "/" + name, all);
    };
    seed({Datagram(0xFFFFFFFFu, 0, 4, 8), Datagram(0xFFFFFFFFu, 4, 4, 8)}, "in_order");
    seed({Datagram(0xFFFFFFFFu, 2, 2, 4), Datagram(0xFFFFFFFFu, 0, 2, 4)}, "gap_then_fill");
    seed({Datagram(0xFFFFFFFFu, 0, 12, 24)}, "too_far_ahead");
    seed({Datagram(5, 0, 1, 2)}, "ack_unsent");
    seed({Datagram(0xFFFFFFFFu, 0x7FFFFFF0u, 32, 64)}, "first_wraps");
    seed({Datagram(0xFFFFFFFFu, 0, 3, 5)}, "short_inputs");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "rollback_peer", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    RollbackPeerConfig config;
    config.bytesPerPlayer = 2;
    // No socket is needed to read: the ports are left at 0, so none is opened.
    PeerBackend peer(nullptr, config);
    size_t at = 0;
    while (at < size) {
        const size_t n = data[at++];
        if (n > size - at) break;
        // A copy of exactly the datagram's size, so a read past it is seen by the sanitizers.
        const std::vector<uint8_t> datagram(data + at, data + at + n);
        peer.Receive(datagram.data(), int32_t(datagram.size()));
        at += n;
        if (peer.GetConfirmedFrame() > PeerBackend::kMaxPrediction) std::abort();
    }
    return 0;
}

}  // namespace fuzz_rollback_peer
