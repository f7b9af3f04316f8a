// The engine effects on one stereo block of 1024 frames at 48 kHz (the render thread's cost per
// effect and block):
//   - the gain and a biquad (peak EQ): target under 5 us;
//   - the reverb: target under 50 us;
//   - the delay, bitcrusher, tremolo, compressor and the eight-filter EQ for reference;
//   - decaying tails: each feedback effect once on a loud block and once deep in the tail of
//     silence that follows one (its state decayed towards the denormal range): the tail must cost
//     within 1.2x of the loud block.
// And the 60 s file of bench/compare_sox_effects.sh through the effects sox is compared with
// (equalizer, echo, reverb, compand): the file named by KZ_AUDIOFX_FILE (32-bit float stereo WAV),
// or, without it, 60 s of the same kind of noise made here. Each iteration processes the whole file
// in 1024-frame blocks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/kzal/bus/AudioEffects.h"

namespace {

constexpr int32_t kFrames = 1024;
constexpr int32_t kChannels = 2;
constexpr int32_t kRate = 48000;

std::vector<float> Noise(size_t n, float level, uint32_t seed = 12345)
{
    std::vector<float> s(n, 0.0f);
    for (float& v : s) {
        seed = seed * 1664525u + 1013904223u;
        v = level * (float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23));
    }
    return s;
}

std::shared_ptr<AudioEffect> Make(int32_t type, std::vector<double> params)
{
    return AudioEffect_Create(type, params.data(), int32_t(params.size()), kRate, kChannels);
}

// One block per iteration; the input is copied in each time (the copy is part of the figure and
// costs well under a microsecond).
void RunBlocks(benchmark::State& state, AudioEffect& effect, const std::vector<float>& input)
{
    std::vector<float> block(input.size());
    for (auto _ : state) {
        memcpy(block.data(), input.data(), input.size() * sizeof(float));
        effect.Process(block.data(), kChannels, kFrames);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

const std::vector<float>& Loud()
{
    static const std::vector<float> s = Noise(size_t(kFrames) * kChannels, 0.8f);
    return s;
}
const std::vector<float>& Silence()
{
    static const std::vector<float> s(size_t(kFrames) * kChannels, 0.0f);
    return s;
}

std::shared_ptr<AudioEffect> MakeType(int64_t which)
{
    switch (which) {
        case 0: return Make(kAudioEffect_Gain, {0, 0.5});
        case 1: return Make(kAudioEffect_PeakEQ, {0, 1000, 2, 4});
        case 2: return Make(kAudioEffect_Reverb1, {0, 0.7, 0.1, 0.35});
        case 3: return Make(kAudioEffect_Delay, {0, 0.2, 0.5, 0.35});
        case 4: return Make(kAudioEffect_Bitcrusher, {0, 1, 20, 8, 0.8});
        case 5: return Make(kAudioEffect_Tremolo, {0, 5, 1, 0.5, 2});
        case 6: return Make(kAudioEffect_Compressor, {0, 1, 0.125, 4, 0.05, 0.25, 1});
        default: return Make(kAudioEffect_LPF2, {0, 500, 1.5});
    }
}
const char* kNames[] = {"gain", "peak_eq", "reverb", "delay", "bitcrusher", "tremolo", "compressor", "lpf"};

void BM_Block(benchmark::State& state)
{
    std::shared_ptr<AudioEffect> e = MakeType(state.range(0));
    state.SetLabel(kNames[state.range(0)]);
    RunBlocks(state, *e, Loud());
}
BENCHMARK(BM_Block)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// The EQ with its eight filters, as an EQ placed on a bus runs.
void BM_BlockEQChain(benchmark::State& state)
{
    auto eq = std::static_pointer_cast<EQEffect>(Make(kAudioEffect_EQ, {0}));
    std::vector<std::shared_ptr<AudioEffect>> children = {
        Make(kAudioEffect_HPF2, {0, 10, 1}),       Make(kAudioEffect_LoShelf, {0, 200, 1, 1}),
        Make(kAudioEffect_PeakEQ, {0, 500, 1, 1}), Make(kAudioEffect_PeakEQ, {0, 1000, 1, 1}),
        Make(kAudioEffect_PeakEQ, {0, 2000, 1, 1}), Make(kAudioEffect_PeakEQ, {0, 3000, 1, 1}),
        Make(kAudioEffect_HiShelf, {0, 5000, 1, 1}), Make(kAudioEffect_LPF2, {0, 21600, 1})};
    for (int32_t i = 0; i < 8; ++i) eq->SetSlot(i, children[size_t(i)]);
    RunBlocks(state, *eq, Loud());
}
BENCHMARK(BM_BlockEQChain)->Unit(benchmark::kMicrosecond);

// Loud blocks, then the same effect after a loud block and 60 s of silence: range(1) = 0 loud,
// 1 tail. Compare the two rows of each effect.
void BM_Tail(benchmark::State& state)
{
    const int64_t which = state.range(0);
    std::shared_ptr<AudioEffect> e = which == 0 ? Make(kAudioEffect_Reverb1, {0, 1, 0, 1})
                                     : which == 1 ? Make(kAudioEffect_Delay, {0, 0.05, 0.9, 1})
                                     : which == 2 ? Make(kAudioEffect_LPF2, {0, 200, 8})
                                                  : Make(kAudioEffect_Compressor, {0, 1, 0.125, 4, 0.05, 1, 1});
    const bool tail = state.range(1) != 0;
    state.SetLabel(std::string(which == 0 ? "reverb" : which == 1 ? "delay" : which == 2 ? "lpf" : "compressor") +
                   (tail ? " tail" : " loud"));
    if (tail) {
        std::vector<float> b = Loud();
        e->Process(b.data(), kChannels, kFrames);
        for (int32_t i = 0; i < 60 * kRate / kFrames; ++i) {
            b = Silence();
            e->Process(b.data(), kChannels, kFrames);
        }
    }
    RunBlocks(state, *e, tail ? Silence() : Loud());
}
BENCHMARK(BM_Tail)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

// ---- The 60 s file ----

// A 32-bit float stereo WAV's samples, or empty.
std::vector<float> ReadFloatWav(const char* path)
{
    std::vector<float> out;
    FILE* f = fopen(path, "rb");
    if (!f) return out;
    std::vector<uint8_t> d;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) d.insert(d.end(), buf, buf + n);
    fclose(f);
    auto u32 = [&](size_t o) { return uint32_t(d[o]) | uint32_t(d[o + 1]) << 8 | uint32_t(d[o + 2]) << 16 | uint32_t(d[o + 3]) << 24; };
    if (d.size() < 12 || memcmp(d.data(), "RIFF", 4) || memcmp(d.data() + 8, "WAVE", 4)) return out;
    int channels = 0, bits = 0;
    for (size_t p = 12; p + 8 <= d.size();) {
        const uint32_t size = u32(p + 4);
        const size_t body = p + 8;
        if (body + size > d.size()) break;
        if (!memcmp(&d[p], "fmt ", 4) && size >= 16) {
            channels = int(d[body + 2]);
            bits = int(d[body + 14]);
        } else if (!memcmp(&d[p], "data", 4) && channels == kChannels && bits == 32) {
            out.resize(size / 4);
            memcpy(out.data(), &d[body], out.size() * 4);
        }
        p = body + size + (size & 1);
    }
    return out;
}

const std::vector<float>& File()
{
    static const std::vector<float> s = [] {
        const char* path = std::getenv("KZ_AUDIOFX_FILE");
        std::vector<float> f = path ? ReadFloatWav(path) : std::vector<float>();
        return f.empty() ? Noise(size_t(60) * kRate * kChannels, 0.5f, 99) : f;
    }();
    return s;
}

// range(0): 0 peak EQ (sox equalizer 1000 2q +12 dB), 1 delay (sox echo 0.5 0.5 250 0.5: 250 ms,
// dry/wet halves), 2 reverb, 3 compressor (sox compand, 4:1 above -18 dB).
void BM_File(benchmark::State& state)
{
    const char* labels[] = {"equalizer", "echo", "reverb", "compand"};
    state.SetLabel(labels[state.range(0)]);
    const std::vector<float>& in = File();
    std::vector<float> work(in.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<AudioEffect> e = state.range(0) == 0   ? Make(kAudioEffect_PeakEQ, {0, 1000, 2, 3.98})
                                         : state.range(0) == 1 ? Make(kAudioEffect_Delay, {0, 0.25, 0, 0.5})
                                         : state.range(0) == 2 ? Make(kAudioEffect_Reverb1, {0, 0.5, 0.5, 0.5})
                                                               : Make(kAudioEffect_Compressor, {0, 1, 0.125, 4, 0.02, 0.1, 1});
        memcpy(work.data(), in.data(), in.size() * sizeof(float));
        state.ResumeTiming();
        const size_t frames = in.size() / kChannels;
        for (size_t f = 0; f < frames; f += kFrames) {
            const int32_t n = int32_t(std::min<size_t>(kFrames, frames - f));
            e->Process(work.data() + f * kChannels, kChannels, n);
        }
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["seconds_of_audio"] = double(in.size() / kChannels) / kRate;
}
BENCHMARK(BM_File)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
