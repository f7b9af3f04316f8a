// Fuzz target for the game's enciphered files (content tables and the save): any bytes either open
// to a text or are refused, never read past their end; a text that opens seals and opens again to
// itself under the same key.
#include <cstdint>
#include <string>

#include "game/core/Cipher.h"
#include "game/core/Settings.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_game_cipher {

namespace {

void MakeSeeds(const std::string& folder)
{
    const std::string texts[] = {"[]", "[{\"id\":\"AR000\",\"nome\":\"faca\"}]", "[save]\ndatetime=\"45721.5\"\n",
                                 std::string(6000, 'x') + "tail"};
    int32_t n = 0;
    for (const std::string& t : texts) {
        const std::string file = game::Cipher_Seal(t, game::kDefaultContentKey);
        fuzzseeds::Write(folder + "/seed" + std::to_string(n++), std::vector<uint8_t>(file.begin(), file.end()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "game_cipher", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    const std::string file(reinterpret_cast<const char*>(data), size);
    std::string text;
    if (!game::Cipher_Open(file, game::kDefaultContentKey, text)) {
        if (!text.empty()) __builtin_trap();
        return 0;
    }
    if (text.size() > (1u << 22)) return 0;
    std::string again;
    if (!game::Cipher_Open(game::Cipher_Seal(text, game::kDefaultContentKey), game::kDefaultContentKey, again) || again != text)
        __builtin_trap();
    return 0;
}

}  // namespace fuzz_game_cipher
