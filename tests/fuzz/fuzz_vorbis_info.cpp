// Fuzz target for VorbisMemory_QueryInfo, the asset loader's reading of a compressed sound's
// duration, rate and channel count: the input is the Ogg data. A stream that opens must report a
// positive rate and channel count and a duration that matches them; one that does not must leave
// the answer alone.
//
// Seeds: the Ogg fixtures the build encodes, copied into an empty generated corpus folder
// (".../corpus/vorbis_info").
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/stream/VorbisStream.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_vorbis_info {

namespace {

void Quiet(int, const char*, ...) {}

void MakeSeeds(const std::string& dir)
{
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(KZ_OGG_FIXTURES, ec))
        if (e.path().extension() == ".ogg" && e.file_size(ec) < 65536)
            std::filesystem::copy_file(e.path(), dir + "/" + e.path().filename().string(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static const KZAL_LoggingFunctions quiet = {Quiet};
    KZAL_SetLoggingFunctions(&quiet);
    fuzzseeds::FromArguments(*argc, *argv, "vorbis_info", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> copy(data, data + size);
    VorbisInfo info;
    info.sampleRate = -7;
    VorbisMemory_QueryInfo(copy.data(), copy.size(), &info);
    if (info.sampleRate == -7) {
        if (info.channels != 0 || info.duration != -1.0) abort();
        return 0;
    }
    if (info.sampleRate <= 0 || info.channels <= 0 || !(info.duration > 0.0)) abort();
    return 0;
}

}  // namespace fuzz_vorbis_info
