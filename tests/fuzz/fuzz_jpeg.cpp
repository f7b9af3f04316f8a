// Fuzz target: JPEG images are outside input. libjpeg's fatal errors and truncated data must end the
// decode with null (never a crash or a read past the buffer); a decoded image has the size the
// header reader gives. Seeds: writer-encoded grey and colour JPEG pages.
#include <cstdint>
#include <cstdlib>

#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/ImageFormats.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/datawin/TextureEncode.h"

namespace fuzz_jpeg {

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Graphics_SetDebugSink([](const char*) {});
    fuzzseeds::FromArguments(*argc, *argv, "jpeg", [](const std::string& dir) {
        int n = 0;
        for (uint32_t s : {1u, 8u, 19u})
            for (int q : {30, 95})
                fuzzseeds::Write(dir + "/seed_" + std::to_string(n++), kztools::Jpeg_Encode(fuzzseeds::Picture(s, s), s, s, q));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int w = -1, h = -1;
    uint8_t* px = ReadJPEG(data, size, &w, &h);
    if (!px) return 0;
    int hw = 0, hh = 0;
    if (!ReadJPEGSize(data, size, &hw, &hh) || hw != w || hh != h || w <= 0 || h <= 0) std::abort();
    volatile uint8_t last = px[size_t(w) * h * 4 - 1];
    (void)last;
    Image_Free(px);
    return 0;
}

}  // namespace fuzz_jpeg
