// Fuzz target for the video decoder: the input is written to a file of its own and opened as a clip
// (the decoder reads files by name), then up to 300 samples are read, a seek to the start is made
// and up to 60 more are read. A refused clip, a cut one or one whose streams change part-way must
// never crash or read outside what the decoder holds: a frame is the opened width x height in RGBA,
// the sound whole 16-bit frames of the channel count and rate it was opened with.
//
// Seeds are built on start-up into an empty generated corpus folder (".../corpus/video" among the
// arguments): the clips the build writes and cut copies of them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/video/VideoDecoder.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_video {

namespace {

std::string s_path;

void RemoveFile() { std::remove(s_path.c_str()); }

void SetPath()
{
    if (!s_path.empty()) return;
    s_path = (std::filesystem::temp_directory_path() / ("fuzz_video_" + std::to_string(getpid()))).string();
    std::atexit(RemoveFile);
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

void MakeSeeds(const std::string& dir)
{
    int n = 0;
    for (const char* clip : {"silent.nut", "mixed.nut", "lossless.nut"}) {
        const std::vector<uint8_t> bytes = ReadAll(std::string(KZ_CLIP_DIR) + "/" + clip);
        if (bytes.empty()) continue;
        fuzzseeds::Write(dir + "/seed_" + std::to_string(n++), bytes);
        for (size_t cut : {size_t(64), size_t(600), bytes.size() / 3}) {
            if (cut >= bytes.size()) continue;
            fuzzseeds::Write(dir + "/seed_" + std::to_string(n++),
                             std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
        }
    }
}

void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "fuzz_video: %s\n", what);
    std::abort();
}

void ReadSome(CVideoDecoder& d, int count)
{
    for (int i = 0; i < count; ++i) {
        int64_t time = 0, duration = 0;
        const EVideoSample s = d.Read(&time, &duration);
        if (s == EVideoSample::Failed || s == EVideoSample::EndOfStream) return;
        if (s == EVideoSample::Video) {
            Check(d.Pixels() != nullptr, "a frame without pixels");
            const uint8_t* p = d.Pixels();
            const size_t last = size_t(int64_t(d.Width()) * d.Height() * 4) - 1;
            Check(p[3] == 255 && p[last] == 255, "a frame that is not opaque");
        } else {
            Check(d.HasAudio(), "sound from a clip without a sound stream");
            Check(d.AudioBytes().size() % size_t(2 * d.AudioChannels()) == 0, "sound of part frames");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzseeds::FromArguments(*argc, *argv, "video", MakeSeeds);
    SetPath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPath();
    std::ofstream(s_path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    CVideoDecoder d;
    VideoOpenFailure failure;
    if (!d.Open(s_path.c_str(), &failure)) {
        Check(!failure.step.empty() && failure.code != 0, "a refusal without its step and code");
        return 0;
    }
    Check(d.Width() > 0 && d.Width() <= CVideoDecoder::kMaxSide && d.Height() > 0 &&
              d.Height() <= CVideoDecoder::kMaxSide,
          "a frame size outside the accepted one");
    if (d.HasAudio())
        Check((d.AudioChannels() == 1 || d.AudioChannels() == 2) && d.AudioRate() >= 8000 && d.AudioRate() <= 48000,
              "a sound format the play queue cannot take");
    ReadSome(d, 300);
    d.Seek(0);
    ReadSome(d, 60);
    return 0;
}

}  // namespace fuzz_video
