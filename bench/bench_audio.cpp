// Mixer capacity of the audio core, side by side with OpenAL Soft rendering through its loopback
// device (alcRenderSamplesSOFT), both on one core, into 1024-frame blocks of 48 kHz float stereo:
//   - 128 16-bit stereo voices at pitch 1.1 (OpenAL Soft: direct channels, linear resampler);
//   - 128 positioned 16-bit mono voices (OpenAL Soft: panned, linear resampler, no HRTF);
//   - the gain computation of one positioned source.
// "voices_per_core" = voices x (seconds of output / seconds of CPU).
#include <benchmark/benchmark.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/kzal/bus/AudioMixBus.h"
#include "runner/kzal/openal/ALCdevice.h"
#include "runner/kzal/openal/AudioContext.h"
#include "runner/kzal/openal/AudioMixer.h"
#include "runner/kzal/openal/KzalSources.h"
#include "runner/kzal/openal/SourceGains.h"

namespace {

constexpr int kVoices = 128;
constexpr int kFrames = 1024;
constexpr int kRate = 48000;
// A block lasts 1024 / 48000 = 0.0213 s of output, the figure that turns CPU time per block into a
// voice count in RunBlocks.
constexpr double kBlockSeconds = double(kFrames) / kRate;

// One second of noise-like 16-bit samples per voice, different per voice.
std::vector<int16_t> Samples(int voice, int channels)
{
    std::vector<int16_t> v(size_t(kRate) * size_t(channels));
    // The multiplier is odd, so distinct voices get distinct 32-bit seeds; unsigned arithmetic
    // wraps here and in the generator below by design.
    uint32_t x = 0x9E3779B9u * uint32_t(voice + 1);
    for (auto& s : v) {
        x = x * 1664525u + 1013904223u;
        // The high half of x is taken because the low bits of such a generator repeat quickly. It
        // spans 0 to 65535, shifted to -32768..32767 and then quartered to -8192..8191.
        s = int16_t(int32_t(x >> 16) - 32768) / 4;
    }
    return v;
}

// ---- The audio core ----

struct KzalRig {
    AudioContext* ctx;
    AudioBusManager* buses;
    ALCdevice_struct dev;
    // Keeps each voice's samples alive as long as the rig. When this outer vector grows, the inner
    // vectors are moved, so the sample pointers already handed to kzalBufferData stay valid.
    std::vector<std::vector<int16_t>> data;
    std::vector<float> out;

    KzalRig(bool stereo)
    {
        // The kzal calls below take no context argument, so the context is made current before
        // them.
        ctx = AudioContext_Create(nullptr);
        AudioContext_SetCurrent(ctx);
        buses = new AudioBusManager();
        Audio_SetMainMixBus(buses);
        dev.format = KZAL_FORMAT_STEREO_FLOAT32;
        dev.frequency = kRate;
        dev.outputChannels = 2;
        // Takes nothing but the device, so the format has to be set first.
        InitPanning(&dev);
        out.resize(size_t(kFrames) * 2);
        for (int i = 0; i < kVoices; ++i) {
            data.push_back(Samples(i, stereo ? 2 : 1));
            int32_t b, s;
            kzalGenBuffers(1, &b);
            // The size is in bytes: one second of stereo is 96,000 samples, hence 192,000.
            kzalBufferData(b, stereo ? KZAL_FORMAT_STEREO16 : KZAL_FORMAT_MONO16, data.back().data(),
                           int32_t(data.back().size() * 2), kRate);
            kzalGenSources(1, &s);
            kzalSourcei(s, KZAL_SOURCE_TYPE, KZAL_STATIC);
            kzalSourcei(s, KZAL_BUFFER, b);
            // Without looping a one-second voice would end after about 47 blocks, and later
            // iterations would time a mixer with nothing to mix.
            kzalSourcei(s, KZAL_LOOPING, 1);
            if (stereo) {
                // The buffers already have the device's rate, so it is the pitch that makes the
                // resampler work: each output frame advances 1.1 source frames.
                kzalSourcef(s, KZAL_PITCH, 1.1f);
                kzalSourcei(s, KZAL_SOURCE_RELATIVE, 1);
            } else {
                // Places the voices on a horizontal circle of radius 8 in steps of 0.37 radians:
                // voice 0 at (8, 0, 0), voice 1 near (7.46, 0, 2.89). OpenALRig uses the same
                // positions.
                const float a = float(i) * 0.37f;
                kzalSource3f(s, KZAL_POSITION, 8.0f * std::cos(a), 0.0f, 8.0f * std::sin(a));
            }
            kzalSourcePlay(s);
        }
        Device_Render(&dev, out.data(), kFrames);  // starts them
    }
    ~KzalRig()
    {
        // The global bus pointer is cleared before its object is deleted, and likewise the current
        // context before it is destroyed.
        Audio_SetMainMixBus(nullptr);
        delete buses;
        AudioContext_SetCurrent(nullptr);
        AudioContext_Destroy(ctx);
    }
    void Block() { Device_Render(&dev, out.data(), kFrames); }
};

// ---- OpenAL Soft through its loopback device ----

struct OpenALRig {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    std::vector<ALuint> sources, buffers;
    std::vector<float> out;
    // Stays false on every early return of the constructor; RunBlocks must check it before Block,
    // since render may be null.
    bool ok = false;

    OpenALRig(bool stereo)
    {
        // Linear resampler, no HRTF: a configuration file of our own for this process.
        const std::string conf = "/tmp/kz_bench_alsoft.conf";
        if (FILE* f = fopen(conf.c_str(), "w")) {
            fputs("[general]\nresampler = linear\nhrtf = false\n", f);
            fclose(f);
        }
        // OpenAL Soft reads its configuration as it initialises, so the variables are set before
        // the first alc call.
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_LOGLEVEL", "0", 1);
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !render) return;
        device = open(nullptr);
        if (!device) return;
        // A loopback device has no hardware to take a format from, so channels, sample type and
        // rate are all given. The 256 sources asked for of each kind leave room above the 128
        // voices.
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                ALC_FREQUENCY, kRate, ALC_HRTF_SOFT, ALC_FALSE, ALC_MONO_SOURCES, 256,
                                ALC_STEREO_SOURCES, 256, 0};
        context = alcCreateContext(device, attrs);
        if (!context) return;
        alcMakeContextCurrent(context);
        out.resize(size_t(kFrames) * 2);
        sources.resize(kVoices);
        buffers.resize(kVoices);
        alGenSources(kVoices, sources.data());
        alGenBuffers(kVoices, buffers.data());
        for (int i = 0; i < kVoices; ++i) {
            // A local is enough here, because alBufferData copies the samples.
            const auto d = Samples(i, stereo ? 2 : 1);
            alBufferData(buffers[size_t(i)], stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, d.data(),
                         ALsizei(d.size() * 2), kRate);
            const ALuint s = sources[size_t(i)];
            alSourcei(s, AL_BUFFER, ALint(buffers[size_t(i)]));
            alSourcei(s, AL_LOOPING, AL_TRUE);
            if (stereo) {
                alSourcef(s, AL_PITCH, 1.1f);
                alSourcei(s, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
            } else {
                const float a = float(i) * 0.37f;
                alSource3f(s, AL_POSITION, 8.0f * std::cos(a), 0.0f, 8.0f * std::sin(a));
            }
            alSourcePlay(s);
        }
        // OpenAL holds the first error until it is read, so this one check covers the whole set-up
        // above.
        ok = alGetError() == AL_NO_ERROR;
    }
    ~OpenALRig()
    {
        // Sources go before buffers, as a buffer still attached to a source cannot be deleted, and
        // both need the context current. Non-empty vectors show that the constructor got as far as
        // having a context.
        if (!sources.empty()) {
            alSourceStopv(ALsizei(sources.size()), sources.data());
            alDeleteSources(ALsizei(sources.size()), sources.data());
            alDeleteBuffers(ALsizei(buffers.size()), buffers.data());
        }
        alcMakeContextCurrent(nullptr);
        // The device can be closed only once its context is gone.
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }
    void Block() { render(device, out.data(), kFrames); }
};

// Times Block alone: the rig is built before the timed loop and destroyed after it.
template <typename Rig>
void RunBlocks(benchmark::State& state, bool stereo)
{
    Rig rig(stereo);
    // KzalRig has no ok member, so the test must be compiled for OpenALRig only.
    if constexpr (std::is_same_v<Rig, OpenALRig>) {
        if (!rig.ok) {
            state.SkipWithError("OpenAL Soft loopback device not available");
            return;
        }
    }
    for (auto _ : state) {
        rig.Block();
        benchmark::DoNotOptimize(rig.out.data());
    }
    // The library multiplies this by the iterations and divides by CPU time. Example: at 2 ms of
    // CPU per block, 128 x 0.02133 / 0.002 gives about 1,365 voices.
    state.counters["voices_per_core"] =
        benchmark::Counter(kVoices * kBlockSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Stereo128_Kzal(benchmark::State& s) { RunBlocks<KzalRig>(s, true); }
void BM_Stereo128_OpenALSoft(benchmark::State& s) { RunBlocks<OpenALRig>(s, true); }
void BM_Mono128Positioned_Kzal(benchmark::State& s) { RunBlocks<KzalRig>(s, false); }
void BM_Mono128Positioned_OpenALSoft(benchmark::State& s) { RunBlocks<OpenALRig>(s, false); }

// One positioned source's gains (distance, cone, Doppler, panning) on a stereo device.
void BM_ComputeSourceGains(benchmark::State& state)
{
    AudioContext* ctx = AudioContext_Create(nullptr);
    ALCdevice_struct dev;
    dev.format = KZAL_FORMAT_STEREO_FLOAT32;
    InitPanning(&dev);
    // The count must stay a power of two matching the mask 63 below, which wraps call 64 back to
    // source 0.
    std::vector<ALSource> sources(64);
    for (size_t i = 0; i < sources.size(); ++i) {
        const float a = float(i) * 0.37f;
        sources[i].position[0] = 8.0f * std::cos(a);
        sources[i].position[2] = 8.0f * std::sin(a);
        // Speeds run from 0 to 6, so the Doppler step sees both still and moving sources.
        sources[i].velocity[0] = float(i % 7);
    }
    float out[10];
    size_t i = 0;
    for (auto _ : state) {
        Source_ComputeGains(&sources[i++ & 63], ctx, &dev, 1.0f, out, true);
        benchmark::DoNotOptimize(out);
    }
    AudioContext_Destroy(ctx);
}

}  // namespace

BENCHMARK(BM_Stereo128_Kzal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stereo128_OpenALSoft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mono128Positioned_Kzal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mono128Positioned_OpenALSoft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeSourceGains);

BENCHMARK_MAIN();
