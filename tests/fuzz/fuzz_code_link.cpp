// The readers of the compiled-code link over a data image: FUNC and VARI reference chains (both
// layouts) and the SCPT script table. Input: byte 0 picks the reader, byte 1 x 4 is the chunk body's
// length, the body follows, and everything (header included) is the data image the chains patch.
// Every read and every patch must stay inside the image; a bad file is a false result.
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/code/CodeLink.h"
#include "runner/code/Code_Function.h"
#include "runner/datafile/DataImage.h"
#include "runner/gc/VariableNames.h"
#include "runner/platform/ErrorHook.h"
#include "runner/script/Script.h"
#include "runner/value/Error.h"

namespace fuzz_code_link {

namespace {
void Noop(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] {
        ErrorHook_SetReport([](const char*) {});
        VM_SetErrorHandler([](const char*) {});
        Link_SetFatalHandler([](const char*) {});
        Code_Function_Add("a", Noop, 0, false);
        Code_Function_Add("ab", Noop, 0, false);
        return true;
    }();
    (void)once;
    if (size < 2 || size > (1u << 20)) return 0;
    std::vector<uint8_t> image(data, data + size);
    uint32_t bodyLength = uint32_t(data[1]) * 4;
    if (bodyLength > size - 2) bodyLength = uint32_t(size - 2);
    DataImage_Set(image.data(), uint32_t(image.size()), false);
    std::vector<uint8_t> snapshot = image;
    CChunk chunk;
    chunk.data = image.data() + 2;
    chunk.size = bodyLength;
    chunk.fileOffset = 2;
    switch (data[0] % 5) {
    case 0: Functions_Resolve(chunk, true); break;
    case 1: Functions_Resolve(chunk, false); break;
    case 2: Variables_Resolve(chunk, true); break;
    case 3: Variables_Resolve(chunk, false); break;
    default: Script_Load(chunk); break;
    }
    Script_SetTable(nullptr, 0);
    DataImage_Clear();
    return 0;
}

}  // namespace fuzz_code_link
