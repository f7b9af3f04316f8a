// Fuzz target for the capture path: the input is a run of packets as a capture backend hands them
// over (a byte for the channel count, two for the rate, two for the frame count, then the frames as
// 32-bit floats, NaN and infinities included). Each packet is converted in slices of at most 2048
// outputs with the walk carried across slices and packets, and the samples go through a small ring
// that is read back at its own pace. No slice may write more outputs than asked for or consume more
// frames than it was given, and the ring may never hand out more than went in.
//
// Seeds: a few hand-made packet runs written into an empty generated corpus folder
// (".../corpus/capture").
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/openal/ALCcapture.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_capture {

namespace {

void Quiet(int, const char*, ...) {}

void MakeSeeds(const std::string& dir)
{
    auto packet = [](std::vector<uint8_t>& v, uint8_t ch, uint16_t rate, uint16_t frames, float value) {
        v.push_back(ch);
        v.push_back(uint8_t(rate));
        v.push_back(uint8_t(rate >> 8));
        v.push_back(uint8_t(frames));
        v.push_back(uint8_t(frames >> 8));
        for (size_t i = 0; i < size_t(frames) * ch; ++i) {
            float f = value * float(i % 7) - 1.0f;
            uint8_t b[4];
            memcpy(b, &f, 4);
            v.insert(v.end(), b, b + 4);
        }
    };
    std::vector<uint8_t> a;
    packet(a, 1, 16000, 160, 0.3f);
    packet(a, 1, 16000, 3000, 0.5f);
    fuzzseeds::Write(dir + "/seed_0", a);
    std::vector<uint8_t> b;
    packet(b, 2, 48000, 480, 0.25f);
    packet(b, 2, 44100, 1000, 2.0f);
    fuzzseeds::Write(dir + "/seed_1", b);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static const KZAL_LoggingFunctions quiet = {Quiet};
    KZAL_SetLoggingFunctions(&quiet);
    fuzzseeds::FromArguments(*argc, *argv, "capture", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CaptureRing ring(4001);
    CaptureConverter state;
    uint64_t written = 0, read = 0;
    size_t p = 0;
    std::vector<float> frames;
    std::vector<uint8_t> sink(4096);
    while (p + 5 <= size) {
        const int32_t channels = data[p];
        const int32_t rate = int32_t(data[p + 1]) | int32_t(data[p + 2]) << 8;
        const size_t count = size_t(data[p + 3]) | size_t(data[p + 4]) << 8;
        p += 5;
        const size_t want = count * size_t(channels > 0 ? channels : 1) * 4;
        const size_t have = std::min(want, size - p);
        frames.assign(have / 4, 0.0f);
        if (!frames.empty()) memcpy(frames.data(), data + p, frames.size() * 4);
        p += have;
        const uint64_t n = channels > 0 ? frames.size() / size_t(channels) : 0;
        uint64_t done = 0;
        while (done < n) {
            int16_t out[kCaptureSliceOutputs];
            uint64_t used = 0;
            const int32_t got = Capture_Convert(frames.data() + done * uint64_t(channels), n - done, channels, rate, out,
                                                kCaptureSliceOutputs, &state, &used);
            if (got < 0 || got > kCaptureSliceOutputs || used > n - done) abort();
            written += ring.WriteWhole(out, uint64_t(got) * 2, 2);
            done += used;
            if (used == 0) break;
        }
        read += ring.Read(sink.data(), (count * 7) % sink.size());
        if (read > written || ring.Readable() != written - read) abort();
    }
    return 0;
}

}  // namespace fuzz_capture
