// Fuzz target: PNG files are outside input (the start-up splash image). Random bytes are decoded;
// a decoded image must hold exactly width x height texels and stay within the size limit.
//
// Seeds: on start-up an empty generated corpus folder (".../corpus/png", the build folder's one)
// is filled with a few small images written by the PNG writer.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/gpu/GpuPng.h"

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (GpuPng_ReadRGBA(data, size, &w, &h, &rgba, nullptr, 1024)) {
        if (w == 0 || h == 0 || w > 1024 || h > 1024 || rgba.size() != size_t(w) * h * 4) std::abort();
    }
    return 0;
}
