// Fuzz target: the texture maker's reading of encoded pages, above all the "DDS " and "RAW "
// headers: a texture made from the bytes is given its device texture on the null device, and every
// level it uploads (data address, row pitch, rows) must lie inside the bytes it was made from.
// Seeds: writer-made DDS pages (BC1, BC3, BC7 with chains) and RAW blocks.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/gpu/GpuNullDevice.h"
#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/GraphicsConsole.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/datawin/TextureEncode.h"

namespace fuzz_texture_file {

namespace {
CGpuNullDevice* g_device = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Graphics_SetDebugSink([](const char*) {});
    Graphics_SetMessageSink([](const char*) {});
    Graphics_SetDeviceFactory([]() -> IGpuDevice* { return g_device = new CGpuNullDevice; });
    GR_D3D_Init(nullptr, 64, 64, 0);
    fuzzseeds::FromArguments(*argc, *argv, "texture_file", [](const std::string& dir) {
        int n = 0;
        const auto px = fuzzseeds::Picture(12, 8);
        for (uint32_t format : {1u, 5u, 16u})
            for (uint32_t levels : {1u, 4u})
                fuzzseeds::Write(dir + "/seed_" + std::to_string(n++), kztools::Dds_Encode(px, 12, 8, format, levels));
        for (uint32_t kind : {0u, 1u}) fuzzseeds::Write(dir + "/seed_" + std::to_string(n++), kztools::Raw_Encode(px, 12, 8, kind));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (16u << 20)) return 0;
    // The texture takes over its block.
    auto* copy = static_cast<uint8_t*>(std::malloc(size));
    std::memcpy(copy, data, size);
    GPUTextureInfo info;
    GPUTexture* t = Graphics_CreateTextureFromFileData(copy, size, &info, true);
    if (!t) {
        std::free(copy);
        return 0;
    }
    Graphics_PrefetchTexture(t);
    if (t->resources && (copy[0] == 'D' || copy[0] == 'R')) {
        const GpuNullTextureUpload& up = g_device->LastTextureUpload();
        const uint32_t block = Gpu_FormatBlockBytes(up.desc.format), bpt = Gpu_FormatBytesPerTexel(up.desc.format);
        uint32_t w = up.desc.width, h = up.desc.height;
        for (const GpuSubresourceData& level : up.levels) {
            const uint64_t rows = block ? (h + 3) / 4 : h;
            const uint64_t bytes = rows * level.rowPitch;
            const uint64_t need = block ? uint64_t((w + 3) / 4) * block : uint64_t(w) * bpt;
            const auto* p = static_cast<const uint8_t*>(level.data);
            if (level.rowPitch < need || p < copy || p + bytes > copy + size) std::abort();
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
    }
    Graphics_FreeTexture(t);
    return 0;
}

}  // namespace fuzz_texture_file
