// The game thread and the render thread together: sources, buffers, listener, bus gain, bypass and
// effect parameters changed while the silent device (or the paced WAV device) mixes on its own
// thread. Run under ThreadSanitizer by scripts/test.sh.
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "AudioTestUtil.h"
#include "runner/sound/AudioHost.h"

using namespace audiotest;

namespace {

// Owns the whole audio setup of one test: the constructor builds it from the output request and
// the destructor takes it down, also when a failed ASSERT leaves the test body early.
struct Running {
    AudioContext* ctx;
    AudioBusManager* buses;
    ALCdevice_struct* dev;
    explicit Running(const KzalOutputRequest& req)
    {
        ctx = AudioContext_Create(nullptr);
        AudioContext_SetCurrent(ctx);
        buses = new AudioBusManager();
        Audio_SetMainMixBus(buses);
        // The request has to be set before OpenOutputDevice, which takes no arguments.
        KZAL_SetOutputRequest(req);
        dev = OpenOutputDevice();
        ctx->device = dev;
    }
    ~Running()
    {
        // The device is closed first, while the buses and the context that its thread mixes from
        // still exist.
        CloseOutputDevice(dev);
        Audio_SetMainMixBus(nullptr);
        delete buses;
        AudioContext_SetCurrent(nullptr);
        AudioContext_Destroy(ctx);
        // Puts the default request back so that this one doesn't carry over into the next test.
        KZAL_SetOutputRequest(KzalOutputRequest());
    }
};

struct Scale : AudioEffect {
    // Written by the game thread and read by the mixing thread. Relaxed order is enough because no
    // other data is published through it.
    std::atomic<double> factor{1.0};
    void OnDeviceChanged(int32_t, int32_t) override {}
    void Process(float* s, int32_t ch, int32_t frames) override
    {
        // Loaded once per call, so a change in the middle of a block takes effect from the next
        // block.
        const float f = float(factor.load(std::memory_order_relaxed));
        for (int32_t i = 0; i < ch * frames; ++i) s[i] *= f;
    }
    void SetParam(int32_t index, double v) override
    {
        // Index 0 switches the bypass; any other index sets the factor.
        if (index == 0)
            AudioEffect_SetBypass(this, v);
        else
            factor.store(v, std::memory_order_relaxed);
    }
};

// Random game-thread traffic for `ms` milliseconds of real time.
void Churn(Running& r, int ms, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<std::vector<int16_t>> data;
    for (int i = 0; i < 8; ++i) data.push_back(Ramp16(size_t(2000 + 700 * i), i, 11 + i));
    std::vector<int32_t> buffers;
    for (auto& d : data) buffers.push_back(MakeBuffer(d, data.size() % 2 ? KZAL_FORMAT_MONO16 : KZAL_FORMAT_STEREO16));
    std::vector<int32_t> sources(24);
    kzalGenSources(int32_t(sources.size()), sources.data());
    const int32_t busId = r.buses->CreateBus();
    AudioMixBus* bus = r.buses->FindBus(busId);
    auto fx = std::make_shared<Scale>();
    bus->SetSlot(2, fx);
    {
        HostLock lock(r.buses->Lock());
        // The emitter is a made-up nonzero address with no object behind it, so it must not be
        // dereferenced.
        bus->AddEmitter(reinterpret_cast<AudioEmitter*>(0x20));
    }
    // The seed fixes the sequence of random draws, but the clock decides how many are made, so two
    // runs can stop at different points.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int ops = 0;
    while (std::chrono::steady_clock::now() < end) {
        const int32_t s = sources[rng() % sources.size()];
        switch (rng() % 12) {
            case 0:
                // The buffer is changed only on a source that is neither playing nor paused. In
                // other states this case just calls play with the buffer already set.
                if (State(s) == KZAL_INITIAL || State(s) == KZAL_STOPPED) {
                    kzalSourcei(s, KZAL_BUFFER, buffers[rng() % buffers.size()]);
                    kzalSourcei(s, KZAL_SOURCE_TYPE, KZAL_STATIC);
                }
                kzalSourcePlay(s);
                break;
            case 1: kzalSourceStop(s); break;
            case 2: kzalSourceFadeStop(s, nullptr); break;
            case 3: kzalSourcePause(s); break;
            // Pitch runs from 0.5 to 2.48: a draw of 75 gives 0.5 + 1.5 = 2.0.
            case 4: kzalSourcef(s, KZAL_PITCH, 0.5f + float(rng() % 100) / 50.0f); break;
            case 5: kzalSourcef(s, KZAL_GAIN, float(rng() % 100) / 100.0f); break;
            case 6: kzalSource3f(s, KZAL_POSITION, float(rng() % 20) - 10, 0, float(rng() % 20) - 10); break;
            case 7: kzalSourcep(s, KZAL_BUS, rng() % 2 ? bus : nullptr); break;
            case 8: kzalListener3f(KZAL_POSITION, float(rng() % 5), 0, 0); break;
            // Gains go up to 1.98, so the bus amplifies as well as attenuates.
            case 9: bus->SetGain(double(rng() % 100) / 50.0); break;
            case 10: bus->SetBypass(rng() % 2); break;
            case 11:
                // Index 1 reaches the factor, not the bypass.
                fx->SetParam(1, double(rng() % 100) / 50.0);
                r.buses->MainBus().SetGain(double(rng() % 100) / 100.0);
                break;
        }
        kzalSourcei(s, KZAL_LOOPING, int32_t(rng() % 2));
        if (++ops % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Sources are stopped and deleted before the buffers they may still refer to.
    kzalSourceStopv(int32_t(sources.size()), sources.data());
    kzalDeleteSources(int32_t(sources.size()), sources.data());
    kzalDeleteBuffers(int32_t(buffers.size()), buffers.data());
}

}  // namespace

TEST(AudioThreads, SilentDeviceMixesWhileTheGameThreadChangesEverything)
{
    ASSERT_EQ(AudioHost_Install(), KZAL_OK);  // the runner's mutexes, CThread and clock
    KzalOutputRequest req;
    req.kind = EKzalOutputKind::Silent;
    {
        // The inner block destroys Running before the host is uninstalled.
        Running r(req);
        r.dev->updateSize = 256;  // more mixes in the time
        r.dev->StartPlayback();   // restarts the thread with the smaller step
        Churn(r, 400, 1);
    }
    AudioHost_Uninstall();
}

TEST(AudioThreads, PacedWavDeviceWritesWhileTheGameThreadPlays)
{
    KzalOutputRequest req;
    req.kind = EKzalOutputKind::Wav;
    req.wav.path = TempPath("paced.wav");
    req.wav.mode = EAudioWavMode::Paced;
    req.wav.sampleFormat = EAudioSampleFormat::S16;
    req.wav.updateSize = 480;
    uint64_t written = 0;
    {
        Running r(req);
        ASSERT_NE(dynamic_cast<ALCdevice_wav*>(r.dev), nullptr);
        Churn(r, 300, 2);
        // Stopping first makes the frame count final before it is read.
        r.dev->StopPlayback();
        written = static_cast<ALCdevice_wav*>(r.dev)->FramesWritten();
    }
    // Needed beside the next check, which a count of 0 would also pass.
    EXPECT_GT(written, 0u);
    EXPECT_EQ(written % 480, 0u);
    WavData w;
    // Read only after Running has closed the device, so the file is complete.
    ASSERT_TRUE(ReadWav(req.wav.path, &w));
    EXPECT_EQ(w.Frames(), written);
}
