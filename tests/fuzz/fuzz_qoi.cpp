// Fuzz target: QOI-type pages (plain "fioq" and bzip2-wrapped "2zoq") are outside input. A decoded
// image must have the size its header gives and stay within the side limit; the header reader
// agrees with it. Seeds: writer-encoded pictures of both kinds.
#include <cstdint>
#include <cstdlib>

#include "runner/graphics/ImageDecode.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/datawin/TextureEncode.h"

namespace fuzz_qoi {

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzseeds::FromArguments(*argc, *argv, "qoi", [](const std::string& dir) {
        int n = 0;
        for (uint32_t s : {1u, 5u, 16u}) {
            const auto px = fuzzseeds::Picture(s, s + 1);
            fuzzseeds::Write(dir + "/seed_" + std::to_string(n++), kztools::Qoi_Encode(px, s, s + 1));
            fuzzseeds::Write(dir + "/seed_" + std::to_string(n++), kztools::Qoi_EncodeBz2(px, s, s + 1));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int w = -1, h = -1;
    uint8_t* px = QoiDecode(data, size, &w, &h);
    if (!px) return 0;
    int hw = 0, hh = 0;
    if (w <= 0 || h <= 0 || w > kImageMaxSide || h > kImageMaxSide || !QoiGetSize(data, size, &hw, &hh) || hw != w ||
        hh != h)
        std::abort();
    volatile uint8_t last = px[size_t(w) * h * 4 - 1];  // the whole block is there
    (void)last;
    Image_Free(px);
    return 0;
}

}  // namespace fuzz_qoi
