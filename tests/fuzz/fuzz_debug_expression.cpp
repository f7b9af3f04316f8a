// Fuzz target for the reader of the remote debugger's compiled expressions (the conditions of
// breakpoints and the watches): every count, length and fixup offset comes from the input. The
// reader must stay inside the input and write fixups only inside its copy of the code.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/debug/Debugger.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_debug_expression {

namespace {

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutString(std::vector<uint8_t>& b, const std::string& s)
{
    Put32(b, uint32_t(s.size() + 1));
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

// An expression of `words` code words with one fixup of each kind at `at`.
std::vector<uint8_t> Expression(uint32_t words, uint32_t at)
{
    std::vector<uint8_t> b;
    PutString(b, "x + 1");
    Put32(b, words * 4);
    for (uint32_t k = 0; k < words; ++k) Put32(b, 0xC0020000u);
    Put32(b, 1);
    PutString(b, "x");
    Put32(b, 1);
    Put32(b, 0);
    Put32(b, at);
    Put32(b, 1);
    PutString(b, "string_length");
    Put32(b, 1);
    Put32(b, at + 4);
    Put32(b, 1);
    PutString(b, "text");
    Put32(b, 1);
    Put32(b, at + 8);
    return b;
}

void MakeSeeds(const std::string& folder)
{
    fuzzseeds::Write(folder + "/inside", Expression(4, 0));
    fuzzseeds::Write(folder + "/at_end", Expression(2, 4));
    fuzzseeds::Write(folder + "/empty", Expression(0, 0));
    std::vector<uint8_t> cut = Expression(4, 0);
    cut.resize(cut.size() / 2);
    fuzzseeds::Write(folder + "/cut", cut);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "debug_expression", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    // The input in a block of exactly its size, so any read past it is caught.
    std::vector<uint8_t> input(data, data + size);
    std::vector<uint8_t> code;
    std::vector<std::string> strings;
    bool unknown = false;
    const bool ok = Debug_PrepareExpression(input.data(), input.size(), &code, &strings, &unknown);
    if (code.size() > size || code.size() % 4 != 0) std::abort();
    if (ok && strings.size() > size) std::abort();
    return 0;
}

}  // namespace fuzz_debug_expression
