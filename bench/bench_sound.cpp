// The audio layer's per-frame costs:
//   - KZAL_Tick with the pool full: 128 voices on 64 emitters that move every frame, 32 gain fades
//     running (target: under 50 us);
//   - starting a WAV sound with the pool full (it steals the fading voice) and fade-stopping it
//     (target: under 2 us each, no allocation).
// The layer runs on a stepped WAV device that is never stepped, so no render thread competes for
// the locks and the figures are the game thread's own. `allocs` counts operator new calls per
// iteration. bench/compare_love_audio.sh runs this beside LOVE 11.4 on OpenAL Soft's null backend.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "runner/kzal/main/AudioGroup.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/kzal/openal/ALCdevice.h"
#include "runner/kzal/stream/AudioStreamingSystem.h"
#include "tools/datawin/AudioEncode.h"

namespace {
std::atomic<uint64_t> g_news{0};
}  // namespace

// Counting replacements of the global allocation functions (malloc underneath, as the default).
// Every unaligned form is replaced: the runtime's memory manager defines them all in one object,
// and a call to any form left out would link that object in beside these.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n)
{
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    g_news.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// The layer with one looping 1 s tone in group 0, started.
struct BenchLayer {
    std::vector<uint8_t> image;
    int32_t sound = -1;
    BenchLayer()
    {
        KzalOutputRequest r;
        r.kind = EKzalOutputKind::Wav;
        r.wav.path = "/tmp/kz_bench_sound.wav";
        r.wav.mode = EAudioWavMode::Stepped;
        KZAL_SetOutputRequest(r);
        kztools::STone t;
        const std::vector<uint8_t> wav = kztools::Tone_MakeWav(t);
        image.assign(4, 0);
        for (int i = 0; i < 4; ++i) image[size_t(i)] = uint8_t(wav.size() >> (8 * i));
        image.insert(image.end(), wav.begin(), wav.end());
        int32_t g = -1;
        KZAL_GroupCreate("audiogroup_default", &g);
        AudioAssetDesc d;
        d.name = "snd_bench";
        KZAL_AudioCreate(&d, &sound);
        KZAL_GroupSetAssetData(0, 0, image.data(), image.size());
        KZAL_Init();
    }
    ~BenchLayer()
    {
        KZAL_Quit();
        KZAL_SetOutputRequest(KzalOutputRequest());
    }
    int32_t Play(int32_t emitter, double priority)
    {
        SoundPlayParams p;
        p.sound = sound;
        p.loop = 1;
        p.priority = priority;
        if (emitter >= 0) {
            p.kind = 2;
            p.emitter = emitter;
        }
        int32_t v = -1;
        KZAL_AudioPlay(&p, &v);
        return v;
    }
};

void BM_KzalTick_128Voices_64MovingEmitters_32Fades(benchmark::State& state)
{
    BenchLayer layer;
    std::vector<int32_t> emitters(64), voices;
    for (int32_t& e : emitters) KZAL_EmitterCreate(&e);
    for (int32_t e : emitters)
        for (int k = 0; k < 2; ++k) voices.push_back(layer.Play(e, 0));
    for (int i = 0; i < 32; ++i) KZAL_AudioSetGain(voices[size_t(i) * 4], 0.0f, 1000000000);
    KZAL_Tick();
    if (voices.size() != 128 || voices.back() < 0) state.SkipWithError("the pool did not fill");
    float t = 0;
    uint64_t news = 0;
    for (auto _ : state) {
        t += 0.5f;
        for (size_t i = 0; i < emitters.size(); ++i)
            KZAL_EmitterSetPosition(emitters[i], double(t + float(i)), double(-t), 0.0);
        const uint64_t before = g_news.load(std::memory_order_relaxed);
        KZAL_Tick();
        news += g_news.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs"] = benchmark::Counter(double(news), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KzalTick_128Voices_64MovingEmitters_32Fades)->Unit(benchmark::kMicrosecond);

// One start and one fade-stop per iteration with all 128 voices playing; arg 0 times the start,
// arg 1 the fade-stop (the other step runs untimed in the same iteration).
void BM_StartAndFadeStop_PoolFull(benchmark::State& state)
{
    BenchLayer layer;
    for (int i = 0; i < kAudioDefaultVoices; ++i) layer.Play(-1, 0.5);
    KZAL_Tick();
    KZAL_EngineStepDevice(480);  // every voice is playing now
    const bool timeStart = state.range(0) == 0;
    uint64_t news = 0, failed = 0;
    for (auto _ : state) {
        const uint64_t before = g_news.load(std::memory_order_relaxed);
        const auto t0 = std::chrono::steady_clock::now();
        const int32_t v = layer.Play(-1, 1.0);
        const auto t1 = std::chrono::steady_clock::now();
        // A started voice is still starting, so a fade-stop would end it at once: mix it once
        // first so that the stop has a fade to begin (as in a game, a frame later).
        KZAL_Tick();
        KZAL_EngineStepDevice(64);
        const uint64_t mid = g_news.load(std::memory_order_relaxed);
        const auto t2 = std::chrono::steady_clock::now();
        KZAL_AudioStop(v);
        const auto t3 = std::chrono::steady_clock::now();
        news += (timeStart ? mid : g_news.load(std::memory_order_relaxed)) - (timeStart ? before : mid);
        failed += v < 0;
        state.SetIterationTime(std::chrono::duration<double>(timeStart ? t1 - t0 : t3 - t2).count());
    }
    state.counters["allocs"] = benchmark::Counter(double(news), benchmark::Counter::kAvgIterations);
    if (failed) state.SkipWithError("a start found no voice");
}
BENCHMARK(BM_StartAndFadeStop_PoolFull)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
