// Fuzz target for the packet cutter of sockets: the input after its first byte is a byte stream
// that arrives in two reads, cut at every point in turn, on a socket of the kind the first byte
// picks (framed stream, datagram, raw stream, a server's client awaiting its login or its upgrade
// request). Every packet taken must lie inside the bytes the cutter holds, and a stream's packets
// together never take more bytes than arrived.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/networking/NetworkSettings.h"
#include "runner/networking/Socket.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_net_unpack {

namespace {

std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char(uint8_t(v >> (8 * i)));
    return s;
}

std::string Framed(const std::string& payload) { return Le32(kPacketMagic) + Le32(12) + Le32(uint32_t(payload.size())) + payload; }

void MakeSeeds(const std::string& folder)
{
    auto seed = [&](uint8_t kind, const std::string& bytes, const char* name) {
        std::vector<uint8_t> b = {kind};
        b.insert(b.end(), bytes.begin(), bytes.end());
        fuzzseeds::Write(folder + "/" + name, b);
    };
    seed(0, Framed("one") + Framed("two") + Framed(""), "stream");
    seed(0, Le32(kDebugPacketMagic) + Le32(44) + Le32(16) + "abcd" + Framed("x"), "debug");
    seed(0, Le32(kDebugPacketMagic) + Le32(44) + Le32(0) + "abcd", "debug_zero");
    seed(0, Le32(kPacketMagic) + Le32(12) + Le32(0xFFFFFFF8u) + "wrap", "wrap");
    seed(1, Framed("datagram"), "datagram");
    seed(2, "raw bytes", "raw");
    seed(3, Le32(kProofWordA) + Le32(kProofWordB) + Le32(16) + Le32(0) + Framed("after"), "login");
    seed(4, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", "upgrade");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "net_unpack", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 2048) return 0;
    const uint8_t kind = data[0] % 5;
    const std::vector<uint8_t> stream(data + 1, data + size);
    Network_SetMaxPacketSize(1024);
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        kzSocket s(kind == 1 ? kSocketUDP : kind == 4 ? kSocketWS : kSocketTCP);
        s.m_raw = kind == 2;
        if (kind >= 3) {
            // Only the flag matters to the cutter: it never reaches the server through it.
            s.m_server = reinterpret_cast<kzServer*>(&s);
            s.m_clientState = kind == 3 ? kClientAwaitingLogin : kClientAwaitingUpgrade;
        }
        size_t taken = 0;
        for (int part = 0; part < 2; ++part) {
            std::vector<uint8_t> read(part == 0 ? stream.begin() : stream.begin() + long(cut),
                                      part == 0 ? stream.begin() + long(cut) : stream.end());
            uint8_t* cursor = read.data();
            uint8_t* end = cursor + read.size();
            uint8_t* payload = nullptr;
            int32_t n = 0;
            for (int guard = 0; s.UnpackVXS(&cursor, &end, &payload, &n); ++guard) {
                if (guard > 4096 || n < 0 || payload + n > cursor || cursor > end) std::abort();
                taken += size_t(n);
                // A server's client leaves its login state once it is read, as its server moves it on.
                if (kind == 3) s.m_clientState = kClientLoggedIn;
            }
        }
        if (kind != 1 && taken > stream.size()) std::abort();
        s.m_server = nullptr;
    }
    return 0;
}

}  // namespace fuzz_net_unpack
