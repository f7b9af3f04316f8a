// Fuzz target for the Vorbis memory stream: the input is handed to a VorbisMemoryStream as its
// data, then decoded chunk by chunk as a decoding task would, with the loop on and loop points and
// a seek taken from the stream's own length, and to VorbisMemory_DecodeAll when its declared PCM is
// small (the whole-decode cap itself is 256 MiB). The reader must never read outside the input, a
// failed stream must keep its error text, and a chunk must never be filled past its capacity.
//
// Seeds: on start-up an empty generated corpus folder (".../corpus/vorbis" among the arguments) is
// filled with the Ogg fixtures the build encodes (tools/mkogg).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/main/PcmChunk.h"
#include "runner/kzal/stream/VorbisStream.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_vorbis {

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
    fuzzseeds::FromArguments(*argc, *argv, "vorbis", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes, so a read past the end is one the sanitizer sees.
    std::vector<uint8_t> copy(data, data + size);
    VorbisMemoryStream s(copy.data(), copy.size());
    s.Open();
    if (s.state == kStreamFailed && s.errorText.empty()) abort();
    if (CompressedAudioStream_IsOpen(&s)) {
        if (s.totalFrames <= 0 || s.channels <= 0 || s.sampleRate <= 0) abort();
        const double seconds = double(s.totalFrames) / s.sampleRate;
        CompressedAudioStream_SetLooping(&s, true);
        CompressedAudioStream_SetLoopEnd(&s, seconds * 0.75);
        CompressedAudioStream_SetLoopStart(&s, seconds * 0.25);
        std::vector<uint8_t> memory(16384 + 16, 0xEE);
        PcmChunk chunk;
        for (int i = 0; i < 24 && s.state == kStreamOpen; ++i) {
            PcmChunk_Init(&chunk, memory.data(), 16384, 1);
            s.DecodeInto(&chunk);
            if (chunk.used > chunk.capacity) abort();
            for (size_t k = 16384; k < memory.size(); ++k)
                if (memory[k] != 0xEE) abort();
            if (i == 8) s.Seek(seconds * 0.5);
        }
        s.Close();
    }
    VorbisInfo info;
    VorbisMemory_QueryInfo(copy.data(), copy.size(), &info);
    if (info.sampleRate > 0 && uint64_t(info.duration * info.sampleRate) * uint64_t(info.channels) * 2 < (uint64_t(16) << 20)) {
        if (PcmChunk* c = VorbisMemory_DecodeAll(copy.data(), copy.size())) {
            if (c->used > c->capacity) abort();
            KZAL_Free(c->data);
            delete c;
        }
    }
    return 0;
}

}  // namespace fuzz_vorbis
