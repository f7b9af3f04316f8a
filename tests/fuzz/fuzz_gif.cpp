// Fuzz target: GIF images are outside input. The first frame is converted over the logical screen
// (with and without bleeding); the result has the screen's size within the side limit. Seeds:
// writer-encoded GIF pages, one with a transparent index.
#include <cstdint>
#include <cstdlib>

#include "runner/graphics/GraphicsConsole.h"
#include "runner/graphics/ImageFormats.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/datawin/TextureEncode.h"

namespace fuzz_gif {

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Graphics_SetDebugSink([](const char*) {});
    fuzzseeds::FromArguments(*argc, *argv, "gif", [](const std::string& dir) {
        int n = 0;
        for (uint32_t s : {1u, 6u, 17u}) {
            std::string why;
            fuzzseeds::Write(dir + "/seed_" + std::to_string(n++), kztools::Gif_Encode(fuzzseeds::Picture(s, s), s, s, &why));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int sw = -1, sh = -1;
    const bool header = ReadGIFSize(data, size, &sw, &sh);
    for (bool bleed : {false, true}) {
        int w = -1, h = -1;
        uint8_t* px = ReadGIF(data, size, &w, &h, bleed);
        if (!px) continue;
        if (!header || w != sw || h != sh || w <= 0 || h <= 0 || w > kImageMaxSide || h > kImageMaxSide) std::abort();
        volatile uint8_t last = px[size_t(w) * h * 4 - 1];
        (void)last;
        Image_Free(px);
    }
    return 0;
}

}  // namespace fuzz_gif
