// Fuzz target for the frame reader of the WebSocket client: the input is the server's byte stream,
// arriving in two reads cut at every point in turn, kept as the client keeps it (the unread rest
// of a read stays in front of the next). Every control payload lies inside the held bytes, no
// message passes the limit, and a malformed or oversized frame ends the stream.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/net/NetWebSocket.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_ws_client_frames {

namespace {

std::string Frame(uint8_t first, const std::string& payload)
{
    std::string f(1, char(first));
    if (payload.size() <= 125) {
        f += char(payload.size());
    } else {
        f += char(126);
        f += char(payload.size() >> 8);
        f += char(payload.size() & 0xFF);
    }
    return f + payload;
}

void MakeSeeds(const std::string& folder)
{
    auto seed = [&](const std::string& bytes, const char* name) {
        fuzzseeds::Write(folder + "/" + name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    };
    seed(Frame(0x81, "Hello") + Frame(0x82, std::string(300, 'b')), "text_binary");
    seed(Frame(0x01, "ab") + Frame(0x89, "p") + Frame(0x00, "cd") + Frame(0x80, "ef"), "fragments_ping");
    seed(Frame(0x88, "\x03\xe8"), "close");
    seed(std::string("\x82\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 10), "long_form");
    seed(std::string("\x81\x85\x01\x02\x03\x04", 6) + "abcde", "masked");
    seed(Frame(0x00, "x"), "orphan_continuation");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "ws_client_frames", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 2048) return 0;
    for (size_t cut = 0; cut <= size; ++cut) {
        NetWebSocketReader reader;
        reader.maxMessage = 1024;
        std::vector<uint8_t> held;
        bool ended = false;
        for (int part = 0; part < 2 && !ended; ++part) {
            held.insert(held.end(), data + (part == 0 ? 0 : cut), data + (part == 0 ? cut : size));
            size_t at = 0;
            for (int guard = 0;; ++guard) {
                if (guard > 4096) std::abort();
                const uint8_t* payload = nullptr;
                size_t length = 0;
                const auto r = reader.Next(held.data(), held.size(), &at, &payload, &length);
                if (at > held.size()) std::abort();
                if (r == NetWebSocketReader::kNeedMore) break;
                if (r == NetWebSocketReader::kMalformed || r == NetWebSocketReader::kTooLong || r == NetWebSocketReader::kClose) {
                    ended = true;
                    break;
                }
                if (r == NetWebSocketReader::kMessage) {
                    if (reader.message.size() > 1024) std::abort();
                    reader.message.clear();
                } else if (payload < held.data() || payload + length > held.data() + held.size()) {
                    std::abort();
                }
            }
            held.erase(held.begin(), held.begin() + long(at));
        }
    }
    return 0;
}

}  // namespace fuzz_ws_client_frames
