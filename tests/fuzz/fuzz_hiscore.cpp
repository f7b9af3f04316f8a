// Fuzz target for the reader of "hiscore.dat": no input may crash or read outside its bytes, and
// whatever table a load leaves must write a file that reads back to the same table.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/file/Highscore.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_hiscore {

namespace {

std::vector<std::pair<std::string, int32_t>> Snapshot()
{
    std::vector<std::pair<std::string, int32_t>> t;
    for (int p = 1; p <= kHighscoreEntries; ++p) {
        const char* n = Highscore_GetName(p);
        t.emplace_back(n ? n : "", Highscore_GetScore(p));
    }
    return t;
}

void MakeSeeds(const std::string& folder)
{
    Highscore_Clear();
    fuzzseeds::Write(folder + "/defaults", Highscore_Serialise());
    Highscore_Add("abcde", 700);
    Highscore_Add("wxyz", 500);
    Highscore_Add("", 300);
    Highscore_Add(std::string(256, 'n').c_str(), 100);
    fuzzseeds::Write(folder + "/mixed", Highscore_Serialise());
    std::vector<uint8_t> cut = Highscore_Serialise();
    cut.resize(cut.size() / 2);
    fuzzseeds::Write(folder + "/cut", cut);
    Highscore_Clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "hiscore", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes, so any read past them is caught.
    std::vector<uint8_t> bytes(data, data + size);
    Highscore_Clear();
    Highscore_LoadFromBytes(bytes.data(), bytes.size());
    const auto loaded = Snapshot();
    const std::vector<uint8_t> written = Highscore_Serialise();
    Highscore_Clear();
    Highscore_LoadFromBytes(written.data(), written.size());
    if (Snapshot() != loaded) std::abort();
    return 0;
}

}  // namespace fuzz_hiscore
