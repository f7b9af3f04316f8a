// Buffers and files: typed writes and reads, the CRC, the digests, base64 and zlib transforms over
// one megabyte, the parse of a one-megabyte ini text, and a small file written and read in the
// save area and outside it.
//
// Targets: typed u8 and f32 write + read under 5 ns each; CRC-32 at 400 MB/s or more; MD5, SHA-1,
// base64 and zlib within 1.2x of LOVE 11.4's love.data on the same bytes (bench/love_data/ runs
// those, see bench/compare_love_data.sh); a 1 MB ini parsed under 10 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/buffer/BufferCrc.h"
#include "runner/buffer/IBuffer.h"
#include "runner/value/RValue.h"
#include "runner/file/FileResolve.h"
#include "runner/file/IniFile.h"
#include "runner/platform/MemoryManager.h"

namespace {

constexpr int kMegabyte = 1 << 20;

// The bytes both sides hash: byte i (counting from 1) is (i * 7 + i / 13) mod 256.
const std::vector<uint8_t>& Sample()
{
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(kMegabyte);
        for (int i = 1; i <= kMegabyte; ++i) b[size_t(i - 1)] = uint8_t((i * 7 + i / 13) % 256);
        return b;
    }();
    return bytes;
}

Buffer_Standard* SampleBuffer()
{
    static Buffer_Standard* b = [] {
        auto* buf = new Buffer_Standard(kMegabyte, eBuffer_Fixed, 1);
        std::memcpy(buf->Data(), Sample().data(), Sample().size());
        buf->SetUsedSize(kMegabyte);
        return buf;
    }();
    return b;
}

template <int kType>
void BM_TypedWriteRead(benchmark::State& state)
{
    constexpr int kCount = 4096;
    Buffer_Standard b(kCount * 4, eBuffer_Fixed, 1);
    RValue in;
    RValue_SetReal(&in, 37.0);
    RValue out;
    for (auto _ : state) {
        b.Seek(0, 0);
        for (int i = 0; i < kCount; ++i) b.Write(kType, &in);
        b.Seek(0, 0);
        for (int i = 0; i < kCount; ++i) b.Read(kType, &out);
        benchmark::DoNotOptimize(out.val);
    }
    // One item is one write and one read.
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TypedWriteRead<eBuffer_U8>)->Name("TypedWriteRead/u8");
BENCHMARK(BM_TypedWriteRead<eBuffer_F32>)->Name("TypedWriteRead/f32");

void BM_Crc32(benchmark::State& state)
{
    const std::vector<uint8_t>& s = Sample();
    for (auto _ : state) benchmark::DoNotOptimize(Buffer_Crc32(s.data(), int64_t(s.size())));
    state.SetBytesProcessed(state.iterations() * kMegabyte);
}
BENCHMARK(BM_Crc32);

void BM_Md5(benchmark::State& state)
{
    RValue out;
    for (auto _ : state) SampleBuffer()->Md5(&out, 0, -1);
    state.SetBytesProcessed(state.iterations() * kMegabyte);
}
BENCHMARK(BM_Md5);

void BM_Sha1(benchmark::State& state)
{
    RValue out;
    for (auto _ : state) SampleBuffer()->Sha1(&out, 0, -1);
    state.SetBytesProcessed(state.iterations() * kMegabyte);
}
BENCHMARK(BM_Sha1);

void BM_Base64Encode(benchmark::State& state)
{
    RValue out;
    for (auto _ : state) SampleBuffer()->Base64Encode(&out, 0, -1);
    state.SetBytesProcessed(state.iterations() * kMegabyte);
}
BENCHMARK(BM_Base64Encode);

void BM_Base64Decode(benchmark::State& state)
{
    RValue text;
    SampleBuffer()->Base64Encode(&text, 0, -1);
    Buffer_Standard b(kMegabyte, eBuffer_Fixed, 1);
    for (auto _ : state) b.Base64Decode(RValue_StringOrEmpty(&text), 0, -1);
    state.SetBytesProcessed(state.iterations() * kMegabyte);
}
BENCHMARK(BM_Base64Decode);

void BM_Compress(benchmark::State& state)
{
    for (auto _ : state) {
        int32_t n = 0;
        uint8_t* z = SampleBuffer()->Compress(0, -1, &n);
        MemoryManager_Free(z);
    }
    state.SetBytesProcessed(state.iterations() * kMegabyte);
}
BENCHMARK(BM_Compress)->Unit(benchmark::kMillisecond);

void BM_Decompress(benchmark::State& state)
{
    int32_t n = 0;
    uint8_t* z = SampleBuffer()->Compress(0, -1, &n);
    Buffer_Standard packed(n, eBuffer_Fixed, 1);
    std::memcpy(packed.Data(), z, size_t(n));
    packed.SetUsedSize(n);
    MemoryManager_Free(z);
    for (auto _ : state) {
        int32_t len = 0;
        uint8_t* out = packed.Decompress(&len);
        MemoryManager_Free(out);
    }
    state.SetBytesProcessed(state.iterations() * kMegabyte);
}
BENCHMARK(BM_Decompress)->Unit(benchmark::kMillisecond);

// A megabyte of ini text: 2,000 sections of 20 keys, with comments, quotes and CR LF line ends.
const std::string& IniText()
{
    static std::string text = [] {
        std::string t;
        for (int s = 0; t.size() < size_t(kMegabyte); ++s) {
            t += "; section " + std::to_string(s) + "\r\n[section_" + std::to_string(s) + "]\r\n";
            for (int k = 0; k < 20; ++k)
                t += "key_" + std::to_string(k) + " = \"value " + std::to_string(s * 20 + k) + "\" ; note\r\n";
        }
        return t;
    }();
    return text;
}

void BM_IniParse1MB(benchmark::State& state)
{
    for (auto _ : state) {
        IniFile ini;
        ini.OpenFromString(IniText().c_str());
        benchmark::DoNotOptimize(ini.SectionCount());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(IniText().size()));
}
BENCHMARK(BM_IniParse1MB)->Unit(benchmark::kMillisecond);

// A 1 KiB file written (through a temporary file renamed over it) and read back whole, two folders
// down: in the save area, where every step is walked from the area's folder without following
// links (arg 1), and in a whitelisted folder outside it that the system resolves (arg 0). The
// difference is the cost of the confinement per write + read.
void BM_SmallFileWriteRead(benchmark::State& state)
{
    const bool confined = state.range(0) != 0;
    const std::string base = "/tmp/bench_files_" + std::to_string(getpid());
    const std::string save = base + "/save", other = base + "/other";
    File_SetRoots((base + "/game").c_str(), save.c_str());
    File_WhitelistAdd(eWhitelist_Write, other.c_str(), true);
    const std::string name = (confined ? save : other) + "/a/b/file.bin";
    File_CreateDirectoryForPath(name.c_str());
    const std::vector<uint8_t> bytes(1024, 7);
    for (auto _ : state) {
        if (!File_SaveToSaveArea(name.c_str(), bytes.data(), int32_t(bytes.size()))) state.SkipWithError("write failed");
        int32_t size = 0;
        uint8_t* back = File_LoadFromSaveArea(name.c_str(), &size);
        if (!back || size != 1024) state.SkipWithError("read failed");
        MemoryManager_Free(back);
    }
    File_SetRoots(nullptr, nullptr);
    File_WhitelistClear();
    std::filesystem::remove_all(base);
}
BENCHMARK(BM_SmallFileWriteRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
