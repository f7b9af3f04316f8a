// Fuzz target for the upgrade request a WebSocket server reads from a new client: the input is the
// request as it arrives in two reads, cut at every point in turn, cut by the packet cutter and
// answered by the server (of a raw server when the first byte's low bit is set). The client has no
// OS socket, so the answer and the greeting go nowhere. Every request ends the upgrade wait once
// it is whole or too large (answered, or failed with its reason), never reads outside its bytes,
// and a partial one is held over, never more than the request limit.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/networking/NetworkSettings.h"
#include "runner/networking/Server.h"
#include "runner/networking/Socket.h"
#include "runner/run/AsyncCompletion.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_ws_upgrade {

namespace {

void MakeSeeds(const std::string& folder)
{
    auto seed = [&](uint8_t kind, const std::string& bytes, const char* name) {
        std::vector<uint8_t> b = {kind};
        b.insert(b.end(), bytes.begin(), bytes.end());
        fuzzseeds::Write(folder + "/" + name, b);
    };
    const std::string good = "GET /chat HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: keep-alive, Upgrade\r\n"
                             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
    seed(0, good, "good");
    seed(1, good, "good_raw");
    seed(0, "GET / HTTP/1.1\nUpgrade: websocket\nConnection: Upgrade\nSec-WebSocket-Key: k\n\n", "bare_lf");
    seed(0, "GET / HTTP/1.1\r\nUpgrade:websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: k\r\n\r\n", "no_space");
    seed(0, "GET / HTTP/1.1\r\nUpgrade: web\r\n\r\n", "short_upgrade");
    seed(0, "GET / HTTP/1.1\r\nSec-WebSocket-Key:\r\nConnection:\r\n\r\n", "empty_values");
    seed(0, "POST / HTTP/1.1\r\n\r\n", "not_get");
    seed(0, "GE", "partial");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "ws_upgrade", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 12000) return 0;
    const bool raw = (data[0] & 1) != 0;
    const std::vector<uint8_t> stream(data + 1, data + size);
    Network_SetMaxPacketSize(16 * 1024 * 1024);
    kzServer server(raw);
    server.m_type = kSocketWS;
    // Every cut point of a short request; a long one (the limit's concern) at a few.
    const size_t step = stream.size() > 512 ? stream.size() / 7 + 1 : 1;
    for (size_t cut = 0; cut <= stream.size(); cut += step) {
        kzSocket client(kSocketWS);
        client.m_server = &server;
        client.m_id = 1;
        client.m_clientState = kClientAwaitingUpgrade;
        for (int part = 0; part < 2 && client.m_clientState == kClientAwaitingUpgrade; ++part) {
            std::vector<uint8_t> read(part == 0 ? stream.begin() : stream.begin() + long(cut),
                                      part == 0 ? stream.begin() + long(cut) : stream.end());
            uint8_t* cursor = read.data();
            uint8_t* end = cursor + read.size();
            uint8_t* payload = nullptr;
            int32_t n = 0;
            // As the server's read does: a request still waiting for its blank line is held by the
            // server, and nothing more of the read is cut until more arrives.
            if (client.UnpackVXS(&cursor, &end, &payload, &n)) {
                if (n < 0 || n > int32_t(stream.size())) std::abort();
                server.HandlePacket(&client, payload, n, nullptr);
            }
        }
        // Still waiting: only a part of a request below the limit, held over.
        if (client.m_clientState == kClientAwaitingUpgrade && client.m_heldPacket.length > kMaxUpgradeRequest)
            std::abort();
        // A raw server's admission posts its connect event: drop it with the rest of the queue.
        AsyncCompletion_Clear();
        client.m_server = nullptr;
    }
    return 0;
}

}  // namespace fuzz_ws_upgrade
