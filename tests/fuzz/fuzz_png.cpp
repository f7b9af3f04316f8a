// Fuzz target: PNG files are outside input (texture pages, added images, the start-up splash).
// Random bytes are decoded with the default texture limits and the splash limits; a decoded image
// must hold exactly width x height texels and stay within the limits it was read with, and the
// header-only reader must agree with the decoder on the size.
//
// Seeds: on start-up an empty generated corpus folder (".../corpus/png", the build folder's one)
// is filled with a few small images written by the PNG writer.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/gpu/GpuPng.h"

namespace fuzz_png {

namespace fs = std::filesystem;

namespace {

bool IsEmptyDir(const std::string& d) { return fs::is_directory(d) && fs::is_empty(d); }

void MakeSeeds(const std::string& dir) {
    const uint32_t sizes[][2] = {{1, 1}, {3, 2}, {16, 16}};
    int n = 0;
    for (const auto& s : sizes) {
        std::vector<uint8_t> rgba(size_t(s[0]) * s[1] * 4);
        for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 37);
        GpuPng_WriteRGBA((dir + "/seed_" + std::to_string(n++) + ".png").c_str(), s[0], s[1], rgba.data(), rgba.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        while (!arg.empty() && arg.back() == '/') arg.pop_back();
        if (arg.size() >= 10 && arg.compare(arg.size() - 10, 10, "corpus/png") == 0 && IsEmptyDir(arg)) MakeSeeds(arg);
    }
    return 0;
}

namespace {
void Check(const uint8_t* data, size_t size, const GpuPngLimits& limits) {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!GpuPng_ReadRGBA(data, size, &w, &h, &rgba, nullptr, limits)) return;
    if (w == 0 || h == 0 || w > limits.maxSide || h > limits.maxSide || uint64_t(w) * h * 4 > limits.maxBytes ||
        rgba.size() != size_t(w) * h * 4)
        std::abort();
    uint32_t hw = 0, hh = 0;
    if (!GpuPng_ReadSize(data, size, &hw, &hh) || hw != w || hh != h) std::abort();
    std::vector<uint8_t> again(rgba.size());
    if (!GpuPng_DecodeInto(data, size, w, h, again.data(), nullptr, limits) || again != rgba) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Check(data, size, kGpuPngTextureLimits);
    Check(data, size, kGpuPngSplashLimits);
    return 0;
}

}  // namespace fuzz_png
