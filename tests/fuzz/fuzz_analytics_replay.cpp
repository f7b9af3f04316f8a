// Fuzz target for the replay view's reader of stored matches: the input is a server's reply, split
// into records on "[#]" and turned into markers in the game's first room (the stand-in data file is
// loaded once). Malformed records, lines, pieces and numbers are skipped; a script error, a crash,
// an overread or a hang is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "tests/fuzz/FuzzGame.h"
#include "game/online/Analytics.h"

namespace fuzz_analytics_replay {

game::Builtin b_string_split("string_split");
game::Global g_view_array("da_view_array_dados");

using fuzzgame::Self;

}  // namespace fuzz_analytics_replay

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzgame::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzz_analytics_replay;
    if (size > 8192) return 0;
    const std::string reply(reinterpret_cast<const char*>(data), size);
    game::SetGlobal(g_view_array, game::Call(Self(), nullptr, b_string_split, {reply.c_str(), "[#]", true}));
    game::CallFn(Self(), nullptr, &game::data_analytics_create_view_partida);
    return 0;
}
