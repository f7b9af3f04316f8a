// Shared helpers of the audio core's tests: a running core (context, bus manager and an output
// device), a settable layer clock, a log catcher and a WAV file reader.
#pragma once
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "runner/kzal/bus/AudioMixBus.h"
#include "runner/kzal/host/KzalHost.h"
#include "runner/kzal/openal/ALCdevice.h"
#include "runner/kzal/openal/AudioContext.h"
#include "runner/kzal/openal/AudioMixer.h"
#include "runner/kzal/openal/KzalSources.h"
#include "runner/kzal/openal/SourceGains.h"

namespace audiotest {

// A layer clock the test sets by hand (nanoseconds).
inline int64_t& ManualNow()
{
    static int64_t now = 0;
    return now;
}
inline int64_t ManualClock(void*) { return ManualNow(); }
struct ManualClockScope {
    explicit ManualClockScope(int64_t start = 1000000000)
    {
        ManualNow() = start;
        KZAL_SetClockFunction(ManualClock, nullptr);
    }
    ~ManualClockScope() { KZAL_SetClockFunction(nullptr, nullptr); }
};

// Collects every line the layer logs while alive.
struct LogCatcher {
    static std::string& Text()
    {
        static std::string t;
        return t;
    }
    static std::mutex& Lock()
    {
        static std::mutex m;
        return m;
    }
    static void Log(int, const char* format, ...)
    {
        char buf[2048];
        va_list ap;
        va_start(ap, format);
        vsnprintf(buf, sizeof buf, format, ap);
        va_end(ap);
        std::lock_guard<std::mutex> g(Lock());
        Text() += buf;
    }
    LogCatcher()
    {
        Text().clear();
        static const KZAL_LoggingFunctions table = {&LogCatcher::Log};
        KZAL_SetLoggingFunctions(&table);
    }
    ~LogCatcher() { KZAL_SetLoggingFunctions(nullptr); }
    std::string Get() const
    {
        std::lock_guard<std::mutex> g(Lock());
        return Text();
    }
    size_t Count(const std::string& s) const
    {
        const std::string t = Get();
        size_t n = 0;
        for (size_t p = t.find(s); p != std::string::npos; p = t.find(s, p + 1)) ++n;
        return n;
    }
};

// A WAV file read back: samples as floats (16-bit ones divided by 32768) and as raw integers.
struct WavData {
    int channels = 0;
    uint32_t rate = 0;
    int bits = 0;
    int formatTag = 0;
    uint32_t channelMask = 0;
    std::vector<float> f;     // float files
    std::vector<int16_t> i;   // 16-bit files
    size_t Frames() const { return channels ? (bits == 32 ? f.size() : i.size()) / size_t(channels) : 0; }
    float At(size_t frame, int ch) const
    {
        const size_t k = frame * size_t(channels) + size_t(ch);
        return bits == 32 ? f[k] : float(i[k]) / 32768.0f;
    }
};

inline bool ReadWav(const std::string& path, WavData* out)
{
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp) return false;
    std::vector<uint8_t> d;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0) d.insert(d.end(), buf, buf + n);
    fclose(fp);
    auto u16 = [&](size_t o) { return uint32_t(d[o]) | uint32_t(d[o + 1]) << 8; };
    auto u32 = [&](size_t o) { return u16(o) | u16(o + 2) << 16; };
    if (d.size() < 12 || memcmp(d.data(), "RIFF", 4) || memcmp(d.data() + 8, "WAVE", 4)) return false;
    size_t p = 12;
    while (p + 8 <= d.size()) {
        const uint32_t size = u32(p + 4);
        const size_t body = p + 8;
        if (body + size > d.size()) return false;
        if (!memcmp(d.data() + p, "fmt ", 4)) {
            out->formatTag = int(u16(body));
            out->channels = int(u16(body + 2));
            out->rate = u32(body + 4);
            out->bits = int(u16(body + 14));
            if (out->formatTag == 0xFFFE && size >= 40) out->channelMask = u32(body + 20);
        } else if (!memcmp(d.data() + p, "data", 4)) {
            if (out->bits == 32) {
                out->f.resize(size / 4);
                memcpy(out->f.data(), d.data() + body, out->f.size() * 4);
            } else {
                out->i.resize(size / 2);
                memcpy(out->i.data(), d.data() + body, out->i.size() * 2);
            }
        }
        p = body + size + (size & 1);
    }
    return out->channels > 0;
}

inline std::string TempPath(const std::string& name) { return std::string(KZ_TEST_BINARY_DIR) + "/" + name; }

// A running core: a current context, a bus manager and a WAV device (stepped unless the config
// says otherwise), opened in the layer's order. Destroyed in reverse.
struct Core {
    AudioContext* ctx = nullptr;
    AudioBusManager* buses = nullptr;
    ALCdevice_wav* dev = nullptr;
    std::string path;

    explicit Core(const std::string& name, int channels = 2, EAudioSampleFormat fmt = EAudioSampleFormat::F32,
                  EAudioWavMode mode = EAudioWavMode::Stepped, uint32_t rate = 48000)
    {
        MixClock_Reset();
        AudioMixer_Reset();
        KZAL_SetNextStartTime(0);
        ctx = AudioContext_Create(nullptr);
        AudioContext_SetCurrent(ctx);
        buses = new AudioBusManager();
        Audio_SetMainMixBus(buses);
        KzalWavConfig cfg;
        path = TempPath(name + ".wav");
        cfg.path = path;
        cfg.mode = mode;
        cfg.sampleFormat = fmt;
        cfg.channels = channels;
        cfg.rate = rate;
        dev = new ALCdevice_wav(cfg);
        dev->OpenPlayback("null");
        InitPanning(dev);
        dev->ResetPlayback();
        dev->StartPlayback();
        ctx->device = dev;
    }
    ~Core()
    {
        Close();
        Audio_SetMainMixBus(nullptr);
        delete buses;
        AudioContext_SetCurrent(nullptr);
        AudioContext_Destroy(ctx);
    }
    void Close()
    {
        if (dev) CloseOutputDevice(dev);
        dev = nullptr;
        if (ctx) ctx->device = nullptr;
    }
    void Step(uint32_t frames) { ASSERT_TRUE(dev->Step(frames)); }
    // Finishes the file and reads it back.
    WavData Read()
    {
        Close();
        WavData w;
        EXPECT_TRUE(ReadWav(path, &w));
        return w;
    }
};

// A buffer of the given samples (kept alive by the caller's vector).
template <typename T>
int32_t MakeBuffer(const std::vector<T>& samples, uint32_t format, int32_t rate = 48000)
{
    int32_t id = 0;
    kzalGenBuffers(1, &id);
    kzalBufferData(id, format, samples.data(), int32_t(samples.size() * sizeof(T)), rate);
    return id;
}

// A source playing buffer `buffer`; flat (one plain gain on every channel) unless positioned.
inline int32_t MakeSource(int32_t buffer, bool flat = true)
{
    int32_t id = 0;
    kzalGenSources(1, &id);
    kzalSourcei(id, KZAL_SOURCE_TYPE, KZAL_STATIC);
    kzalSourcei(id, KZAL_BUFFER, buffer);
    kzalSourcei(id, KZAL_FLAT, flat ? 1 : 0);
    if (!flat) {
        kzalSourcei(id, KZAL_SOURCE_RELATIVE, 1);
        kzalSource3f(id, KZAL_POSITION, 0, 0, 0);
    }
    return id;
}

inline int32_t State(int32_t source)
{
    int32_t v = 0;
    kzalGetSourcei(source, KZAL_SOURCE_STATE, &v);
    return v;
}

inline std::vector<int16_t> Ramp16(size_t n, int start = 100, int step = 37)
{
    std::vector<int16_t> v(n);
    for (size_t k = 0; k < n; ++k) v[k] = int16_t((start + int(k) * step) % 30000 - 15000);
    return v;
}

}  // namespace audiotest
