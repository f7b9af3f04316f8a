// Fuzz target for the live-wallpaper companion's frame reader: the first byte sets the size of the
// reads the stream arrives in (1 to 64 bytes), the rest is the stream. Every message handed out
// must lie inside what arrived, and no more than the cap is ever held beyond one read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/wallpaper/Wallpaper.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_companion_frames {

namespace {

constexpr uint32_t kCap = 256;

std::string Frame(const std::string& text)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char(uint8_t(text.size() >> (8 * i)));
    return s + text;
}

void MakeSeeds(const std::string& folder)
{
    auto seed = [&](uint8_t chunk, const std::string& stream, const char* name) {
        std::vector<uint8_t> b = {chunk};
        b.insert(b.end(), stream.begin(), stream.end());
        fuzzseeds::Write(folder + "/" + name, b);
    };
    seed(63, Frame(R"({"type":"config_update","value":{"a":1}})") + Frame(R"({"type":"config_reset"})"), "two");
    seed(3, Frame(R"({"type":"subscription_data","value":{}})"), "split");
    seed(8, Frame("") + std::string("\xff\xff\xff\x7f", 4) + "x", "too_long");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "companion_frames", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536) return 0;
    const size_t chunk = size_t(data[0] % 64) + 1;
    CompanionFrameReader reader(kCap);
    size_t delivered = 0;
    for (size_t at = 1; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        // An exact copy, so a read past the piece is a read past the allocation.
        const std::vector<uint8_t> piece(data + at, data + at + n);
        if (!reader.Append(piece.data(), int32_t(n))) break;
        std::string message;
        while (reader.Next(&message)) {
            if (message.size() > kCap) std::abort();
            delivered += 4 + message.size();
        }
        if (reader.Refused()) break;
        if (reader.Pending() > kCap + 4 + chunk) std::abort();
    }
    if (delivered > size - 1) std::abort();
    return 0;
}

}  // namespace fuzz_companion_frames
