// gif_add_surface's work on a 640 x 360 frame (the surface read-back itself excluded: the pixels
// are given), with the fixed palette and quantised with sample factor 10 (the default). Targets:
// fixed palette within 5 ms, quantised within 60 ms. Each benchmark reports the best of
// KZ_BENCH_REPS runs (default 5) in CPU time, in milliseconds per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "runner/buffer/BufferTable.h"
#include "runner/graphics/GifRecorder.h"

namespace {

double Cpu()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int Reps()
{
    const char* e = getenv("KZ_BENCH_REPS");
    const int n = e ? atoi(e) : 5;
    return n > 0 ? n : 5;
}

// A game-like frame: a sky gradient, a ground band, and a few hundred small sprites of bright
// colours.
std::vector<uint32_t> Frame(int w, int h)
{
    std::vector<uint32_t> p(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t r = uint32_t(40 + y * 100 / h), g = uint32_t(80 + y * 120 / h), b = uint32_t(200 - y * 60 / h);
            if (y > h * 3 / 4) r = 60 + uint32_t(x % 16), g = 140, b = 50;
            p[size_t(y) * w + x] = r | (g << 8) | (b << 16) | 0xFF000000u;
        }
    uint32_t seed = 12345;
    for (int s = 0; s < 300; ++s) {
        seed = seed * 1103515245u + 12345u;
        const int sx = int(seed % uint32_t(w - 12)), sy = int((seed >> 12) % uint32_t(h - 12));
        const uint32_t c = 0xFF000000u | ((seed >> 3) & 0xFFFFFF);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) p[size_t(sy + y) * w + sx + x] = c;
    }
    return p;
}

void Run(benchmark::State& state, int32_t sampleFactor)
{
    const int w = 640, h = 360;
    const std::vector<uint32_t> pixels = Frame(w, h);
    for (auto _ : state) {
        double best = 1e30;
        for (int rep = 0; rep < Reps(); ++rep) {
            const int32_t id = Gif_Open(w, h, -1);
            const double t0 = Cpu();
            if (!Gif_AddFrame(id, pixels.data(), w, h, 3, 0, 0, sampleFactor)) abort();
            best = std::min(best, Cpu() - t0);
            Buffer_Delete(Gif_Finish(id));
        }
        state.counters["frame_ms"] = best * 1e3;
    }
}

void BM_GifFixedPalette(benchmark::State& state) { Run(state, 0); }
void BM_GifQuantised10(benchmark::State& state) { Run(state, 10); }

}  // namespace

BENCHMARK(BM_GifFixedPalette)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifQuantised10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
