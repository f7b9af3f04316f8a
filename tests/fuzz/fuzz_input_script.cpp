// Fuzz target for mkrec's input scripts: any text is parsed or refused with a line-numbered
// message, never a crash; a parsed script spans at least one frame and no more than the limit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/mkrec/InputScript.h"

namespace fuzz_input_script {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    kztools::SInputScript script;
    std::string error;
    if (kztools::InputScript_Parse(text, script, error)) {
        if (script.frames.empty() || script.frames.size() > size_t(kztools::kInputScriptMaxFrames)) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}

}  // namespace fuzz_input_script
