// Fuzz target for the WebSocket frame reader of a server's client: the input after its first byte
// is a byte stream that arrives in two reads, cut at every point in turn (the first byte's low bit
// picks whether the upgrade is still awaited). Every message taken is read whole (an overread is
// the sanitizer's to see), is no longer than the packet limit, and the reader ends its loop.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/networking/NetworkSettings.h"
#include "runner/networking/Socket.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_ws_frames {

namespace {

// One frame, masked with the key 1 2 3 4 when asked.
std::string Frame(uint8_t first, const std::string& payload, bool masked)
{
    std::string f(1, char(first));
    const uint8_t mask = masked ? 0x80 : 0;
    if (payload.size() <= 125) {
        f += char(mask | payload.size());
    } else {
        f += char(mask | 126);
        f += char(payload.size() >> 8);
        f += char(payload.size() & 0xFF);
    }
    std::string body = payload;
    if (masked) {
        const char key[4] = {1, 2, 3, 4};
        f.append(key, 4);
        for (size_t i = 0; i < body.size(); ++i) body[i] = char(body[i] ^ key[i & 3]);
    }
    return f + body;
}

void MakeSeeds(const std::string& folder)
{
    auto seed = [&](uint8_t kind, const std::string& bytes, const char* name) {
        std::vector<uint8_t> b = {kind};
        b.insert(b.end(), bytes.begin(), bytes.end());
        fuzzseeds::Write(folder + "/" + name, b);
    };
    seed(0, Frame(0x81, "Hello", true), "masked_text");
    seed(0, Frame(0x01, "He", true) + Frame(0x89, "p", true) + Frame(0x00, "ll", true) + Frame(0x80, "o", true),
         "fragments_ping");
    seed(0, Frame(0x82, std::string(300, 'b'), false) + Frame(0x88, "\x03\xe8", true), "long_close");
    seed(0, std::string("\x82\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 10), "long_form");
    seed(0, Frame(0x83, "x", false), "opcode3");
    seed(1, "GET / HTTP/1.1\r\n\r\n", "before_upgrade");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "ws_frames", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 2048) return 0;
    const bool awaitingUpgrade = (data[0] & 1) != 0;
    const std::vector<uint8_t> stream(data + 1, data + size);
    Network_SetMaxPacketSize(1024);
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        kzSocket s(kSocketWS);
        // Only the flag matters to the reader: it never reaches the server through it.
        s.m_server = reinterpret_cast<kzServer*>(&s);
        s.m_clientState = awaitingUpgrade ? kClientAwaitingUpgrade : kClientLoggedIn;
        for (int part = 0; part < 2; ++part) {
            std::vector<uint8_t> read(part == 0 ? stream.begin() : stream.begin() + long(cut),
                                      part == 0 ? stream.begin() + long(cut) : stream.end());
            uint8_t* cursor = read.data();
            uint8_t* end = cursor + read.size();
            uint8_t* message = nullptr;
            int32_t n = 0;
            bool text = false;
            for (int guard = 0; s.UnpackWebSocket(&cursor, &end, &message, &n, &text); ++guard) {
                if (guard > 4096 || n < 0 || (!awaitingUpgrade && n > 1024)) std::abort();
                const std::vector<uint8_t> copy(message, message + n);
                (void)copy;
            }
        }
        s.m_server = nullptr;
    }
    return 0;
}

}  // namespace fuzz_ws_frames
