// The video decoder on the 720p clip of tools/mkclip (60 MPEG-4 frames): decoding plus the
// conversion to RGBA per frame, beside `ffmpeg -benchmark -i clip -pix_fmt rgba -f null -` on the
// same clip (Debian's ffmpeg), run turn about in the same process.
//   build/bench/bench_video
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/video/VideoDecoder.h"

namespace {

const std::string kClip = std::string(KZ_CLIP_DIR) + "/hd.avi";
constexpr int kFrames = 60;

// Decodes the whole clip; the frames read.
int DecodeAll()
{
    CVideoDecoder d;
    if (!d.Open(kClip.c_str(), nullptr)) return 0;
    int frames = 0;
    int64_t t = 0, dur = 0;
    for (EVideoSample s; (s = d.Read(&t, &dur)) != EVideoSample::EndOfStream && s != EVideoSample::Failed;)
        if (s == EVideoSample::Video) {
            benchmark::DoNotOptimize(d.Pixels()[0]);
            ++frames;
        }
    return frames;
}

// Wall time per frame, in ms, as a counter beside the iteration time.
void BM_DecodeRgba720p(benchmark::State& state)
{
    int frames = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frames += DecodeAll();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        seconds += s;
    }
    state.counters["ms_per_frame"] = frames ? seconds * 1000.0 / frames : 0.0;
}

// ffmpeg's own figure: the "rtime" of its -benchmark line (its decoding and conversion, without
// the process start).
void BM_FfmpegRgba720p(benchmark::State& state)
{
    const std::string cmd = "ffmpeg -nostdin -benchmark -i '" + kClip + "' -pix_fmt rgba -f null - 2>&1";
    double seconds = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) {
            state.SkipWithError("ffmpeg did not run");
            return;
        }
        char line[512];
        double rtime = -1.0;
        while (fgets(line, sizeof line, p))
            if (const char* r = strstr(line, "rtime=")) rtime = std::atof(r + 6);
        pclose(p);
        if (rtime < 0) {
            state.SkipWithError("no -benchmark line from ffmpeg");
            return;
        }
        state.SetIterationTime(rtime);
        seconds += rtime;
        frames += kFrames;
    }
    state.counters["ms_per_frame"] = frames ? seconds * 1000.0 / double(frames) : 0.0;
}

}  // namespace

BENCHMARK(BM_DecodeRgba720p)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK(BM_FfmpegRgba720p)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK_MAIN();
