// Fuzz target for buffer decompression: any bytes in a buffer either inflate (within the size a
// buffer can hold) or give null with the inflate line; what inflates compresses and inflates back
// to the same bytes.
//
// Seeds: on start-up an empty generated corpus folder (".../corpus/decompress") is filled with a few
// zlib streams made by the buffers themselves, a cut one included.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "runner/buffer/IBuffer.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"

namespace fuzz_decompress {

namespace {
DummyConsole s_quiet;

void WriteSeed(const std::string& path, const std::string& plain, size_t cut)
{
    Buffer_Standard b(int32_t(plain.size()), eBuffer_Fixed, 1);
    std::memcpy(b.Data(), plain.data(), plain.size());
    b.SetUsedSize(int32_t(plain.size()));
    int32_t n = 0;
    uint8_t* z = b.Compress(0, -1, &n);
    if (!z) return;
    if (cut && size_t(n) > cut) n = int32_t(cut);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(z, 1, size_t(n), f);
        std::fclose(f);
    }
    MemoryManager_Free(z);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    namespace fs = std::filesystem;
    for (int i = 1; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        while (!arg.empty() && arg.back() == '/') arg.pop_back();
        const std::string tail = "corpus/decompress";
        if (arg.size() >= tail.size() && arg.compare(arg.size() - tail.size(), tail.size(), tail) == 0 &&
            fs::is_directory(arg) && fs::is_empty(arg)) {
            WriteSeed(arg + "/hello", "hello hello hello buffers", 0);
            WriteSeed(arg + "/zeros", std::string(20000, '\0'), 0);
            std::string mixed;
            for (int k = 0; k < 4000; ++k) mixed += char(k * 37 + k / 7);
            WriteSeed(arg + "/mixed", mixed, 0);
            WriteSeed(arg + "/cut", mixed, 40);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_pErrorConsole = &s_quiet;  // the inflate failure line of every bad input
    if (size > (1u << 20) || size == 0) return 0;
    Buffer_Standard in(int32_t(size), eBuffer_Fixed, 1);
    std::memcpy(in.Data(), data, size);
    in.SetUsedSize(int32_t(size));
    int32_t length = -1;
    uint8_t* out = in.Decompress(&length);
    if (!out) {
        if (length != 0) __builtin_trap();
        return 0;
    }
    if (length < 0) __builtin_trap();
    if (length > 0) {
        Buffer_Standard plain(length, eBuffer_Fixed, 1);
        std::memcpy(plain.Data(), out, size_t(length));
        plain.SetUsedSize(length);
        int32_t zlen = 0;
        uint8_t* z = plain.Compress(0, -1, &zlen);
        if (!z) __builtin_trap();
        Buffer_Standard packed(zlen, eBuffer_Fixed, 1);
        std::memcpy(packed.Data(), z, size_t(zlen));
        packed.SetUsedSize(zlen);
        int32_t back = 0;
        uint8_t* again = packed.Decompress(&back);
        if (!again || back != length || std::memcmp(again, out, size_t(length)) != 0) __builtin_trap();
        MemoryManager_Free(z);
        MemoryManager_Free(again);
    }
    MemoryManager_Free(out);
    return 0;
}

}  // namespace fuzz_decompress
