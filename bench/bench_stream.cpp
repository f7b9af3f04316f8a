// Streamed audio:
//   - Tremor decode of a 60 s 44.1 kHz stereo Ogg Vorbis file (build/fixtures/ogg/long60.ogg) on
//     one thread, chunk by chunk as a decode worker fills a buffer queue (16 KB chunks), and whole
//     (VorbisMemory_DecodeAll). Counter `x_realtime` = seconds of sound per second of decoding
//     (target: at least 150). bench/compare_oggdec.sh puts oggdec beside it on the same file.
//   - 32 streamed voices on the four decode workers: the layer runs on the silent device in real
//     time (its pacing thread mixes 1600-frame steps), the benchmark thread ticks it every 16 ms
//     like a game; all 32 voices loop, so any voice that ends ran dry. Counter `underruns` (target:
//     0 on a 2-core machine: run under `taskset -c 0,1`, as the compare script does).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/main/AudioGroup.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/kzal/main/PcmChunk.h"
#include "runner/kzal/openal/ALCdevice.h"
#include "runner/kzal/stream/VorbisStream.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    fclose(f);
    return bytes;
}

const std::vector<uint8_t>& Long60()
{
    static const std::vector<uint8_t> bytes = ReadFile(std::string(KZ_OGG_FIXTURES) + "/long60.ogg");
    return bytes;
}

void BM_TremorDecode60sChunked(benchmark::State& state)
{
    const std::vector<uint8_t>& ogg = Long60();
    if (ogg.empty()) {
        state.SkipWithError("long60.ogg missing: build the ogg_fixtures target");
        return;
    }
    std::vector<uint8_t> memory(16384);
    double seconds = 0;
    for (auto _ : state) {
        VorbisMemoryStream s(ogg.data(), ogg.size());
        s.Open();
        seconds = s.duration;
        PcmChunk chunk;
        while (s.state == kStreamOpen) {
            PcmChunk_Init(&chunk, memory.data(), memory.size(), 1);
            s.DecodeInto(&chunk);
            benchmark::DoNotOptimize(memory.data());
        }
    }
    state.counters["x_realtime"] =
        benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TremorDecode60sChunked)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_TremorDecode60sWhole(benchmark::State& state)
{
    const std::vector<uint8_t>& ogg = Long60();
    if (ogg.empty()) {
        state.SkipWithError("long60.ogg missing: build the ogg_fixtures target");
        return;
    }
    for (auto _ : state) {
        PcmChunk* c = VorbisMemory_DecodeAll(ogg.data(), ogg.size());
        benchmark::DoNotOptimize(c);
        KZAL_Free(c->data);
        delete c;
    }
    state.counters["x_realtime"] = benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TremorDecode60sWhole)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// 32 looping streamed voices for `range(0)` seconds of real time, compressed in memory (0) or read
// from the file (1).
void BM_StreamedVoices32(benchmark::State& state)
{
    const std::vector<uint8_t>& ogg = Long60();
    if (ogg.empty()) {
        state.SkipWithError("long60.ogg missing: build the ogg_fixtures target");
        return;
    }
    const bool fromFile = state.range(1) != 0;
    std::vector<uint8_t> image(4);
    for (int i = 0; i < 4; ++i) image[size_t(i)] = uint8_t(ogg.size() >> (8 * i));
    image.insert(image.end(), ogg.begin(), ogg.end());
    int64_t underruns = 0, voices = 0;
    for (auto _ : state) {
        KzalOutputRequest r;
        r.kind = EKzalOutputKind::Silent;
        KZAL_SetOutputRequest(r);
        int32_t g = -1;
        KZAL_GroupCreate("audiogroup_default", &g);
        AudioAssetDesc d;
        d.name = "music";
        d.flags = 102;
        int32_t sound = -1;
        KZAL_AudioCreate(&d, &sound);
        KZAL_GroupSetAssetData(0, 0, image.data(), image.size());
        KZAL_Init();
        if (fromFile) KZAL_StreamCreate((std::string(KZ_OGG_FIXTURES) + "/long60.ogg").c_str(), &sound);
        std::vector<int32_t> ids;
        for (int v = 0; v < 32; ++v) {
            SoundPlayParams p;
            p.sound = sound;
            p.loop = 1;
            p.offset = 1.7 * v;  // each voice somewhere else in the file
            int32_t id = -1;
            KZAL_AudioPlay(&p, &id);
            ids.push_back(id);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(state.range(0));
        while (std::chrono::steady_clock::now() < end) {
            KZAL_Tick();
            KZAL_SubTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        for (int32_t id : ids) {
            uint8_t on = 0;
            KZAL_AudioIsPlaying(id, &on);
            underruns += on ? 0 : 1;
            voices += 1;
        }
        KZAL_Quit();
        void* block = nullptr;
        while (KZAL_GroupPopFreedData(&block) == KZAL_OK) {
        }
    }
    state.counters["underruns"] = double(underruns);
    state.counters["voices"] = double(voices);
}
BENCHMARK(BM_StreamedVoices32)->Args({5, 0})->Args({5, 1})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
