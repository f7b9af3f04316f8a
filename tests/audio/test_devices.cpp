// The host interface (default and runner tables), the output devices (silent device on a fake
// clock, WAV device, fallback), device queries, device change and catch-up, the effect base and the
// bus engine.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "AudioTestUtil.h"
#include "common/ConsoleCapture.h"
#include "common/FakeClock.h"
#include "host/audio/AudioOutput.h"
#include "host/audio/AudioPacer.h"
#include "runner/sound/AudioHost.h"

using namespace audiotest;

// ---- Host interface ----

TEST(AudioHostTables, RefusesIncompleteTablesAndKeepsThePrevious)
{
    static int allocs = 0;
    struct A {
        static void* Alloc(size_t n)
        {
            ++allocs;
            return calloc(1, n);
        }
        static void* Aligned(size_t, size_t n) { return calloc(1, n); }
        static void Free(void* p) { free(p); }
    };
    const KZAL_AllocatorFunctions good = {A::Alloc, A::Aligned, A::Free};
    ASSERT_EQ(KZAL_SetAllocatorFunctions(&good), KZAL_OK);
    const KZAL_AllocatorFunctions bad = {A::Alloc, nullptr, A::Free};
    EXPECT_EQ(KZAL_SetAllocatorFunctions(&bad), KZAL_MISSING);
    EXPECT_STREQ(KZAL_GetLastError(), "Required allocator function was not supplied\n");
    KZAL_Free(KZAL_Alloc(8));
    EXPECT_EQ(allocs, 1);  // the previous table is still in place
    KZAL_SetAllocatorFunctions(nullptr);

    const KZAL_FilesystemFunctions files = {};
    EXPECT_EQ(KZAL_SetFilesystemFunctions(&files), KZAL_MISSING);
    EXPECT_STREQ(KZAL_GetLastError(), "Required filesystem function was not supplied\n");
    const KZAL_LoggingFunctions log = {};
    EXPECT_EQ(KZAL_SetLoggingFunctions(&log), KZAL_MISSING);
    const KZAL_MutexFunctions mutex = {};
    EXPECT_EQ(KZAL_SetMutexFunctions(&mutex), KZAL_MISSING);
    const KZAL_ThreadFunctions thread = {};
    EXPECT_EQ(KZAL_SetThreadFunctions(&thread), KZAL_MISSING);
    EXPECT_STREQ(KZAL_GetLastError(), "Required thread function was not supplied\n");
}

TEST(AudioHostTables, LastErrorIsCutAndPerThread)
{
    const std::string longText(2000, 'x');
    EXPECT_EQ(KZAL_ReportError(KZAL_BAD_VALUE, "%s", longText.c_str()), KZAL_BAD_VALUE);
    EXPECT_EQ(strlen(KZAL_GetLastError()), 1023u);
    std::string other;
    std::thread t([&] {
        KZAL_ReportError(KZAL_FAILED, "from the render thread\n");
        other = KZAL_GetLastError();
    });
    t.join();
    EXPECT_EQ(other, "from the render thread\n");
    EXPECT_EQ(strlen(KZAL_GetLastError()), 1023u);  // this thread's text is untouched
}

namespace {
int32_t Opened(void* h, void*)
{
    KZAL_FileClose(h);
    return 1;
}
int32_t Failed(void*) { return 42; }
}  // namespace

// Both the defaults (null tables) and the runner's tables give a working layer.
TEST(AudioHostTables, DefaultsAndRunnerTablesWork)
{
    for (bool runner : {false, true}) {
        SCOPED_TRACE(runner);
        if (runner)
            ASSERT_EQ(AudioHost_Install(), KZAL_OK);
        else
            AudioHost_Uninstall();
        // Files: a missing file answers on_failed's value and never calls on_opened.
        EXPECT_EQ(KZAL_FileOpenAsync("/nonexistent/file.ogg", nullptr, Opened, Failed), 42);
        const std::string path = TempPath("host_file.bin");
        FILE* f = fopen(path.c_str(), "wb");
        fputs("0123456789", f);
        fclose(f);
        struct Reader {
            static int32_t Read(void* h, void* user)
            {
                char buf[4] = {};
                KZAL_FileSeek(h, 3, 0);
                KZAL_FileRead(buf, 1, 3, h);
                *static_cast<std::string*>(user) = buf;
                const long at = KZAL_FileTell(h);
                KZAL_FileClose(h);
                return int32_t(at);
            }
        };
        std::string got;
        EXPECT_EQ(KZAL_FileOpenAsync(path.c_str(), &got, Reader::Read, Failed), 6);
        EXPECT_EQ(got, "345");
        // Memory comes back zeroed, aligned blocks too.
        auto* p = static_cast<uint8_t*>(KZAL_AllocAligned(64, 200));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
        for (int i = 0; i < 200; ++i) ASSERT_EQ(p[i], 0);
        KZAL_Free(p);
        // A mutex locked twice by one thread and unlocked twice is free again.
        HostMutex m;
        m.Lock();
        m.Lock();
        m.Unlock();
        m.Unlock();
        std::atomic<bool> took{false};
        std::thread t([&] {
            m.Lock();
            took = true;
            m.Unlock();
        });
        t.join();
        EXPECT_TRUE(took);
        // Threads: asked to stop by the release, which joins them.
        struct Loop {
            static void Run(void* arg)
            {
                auto* self = static_cast<HostThread*>(arg);
                while (!self->ShouldStop()) HostThread::Sleep(1);
            }
        };
        HostThread thread;
        EXPECT_FALSE(thread.ShouldStop());
        thread.Start(Loop::Run, &thread);
        EXPECT_FALSE(thread.Empty());
        thread.Release();
        EXPECT_TRUE(thread.Empty());
    }
    AudioHost_Uninstall();
}

TEST(AudioHostTables, RunnerLogGoesToTheDebugConsole)
{
    CConsoleCapture capture;
    ASSERT_EQ(AudioHost_Install(), KZAL_OK);
    KZAL_LogALError(0xA003, "Invalid value", "Setting listener gain", "KZAL/src/Audio_Listener", "SetGain", 12);
    KZAL_LogInt("Setting audio channel count to %d\n", 6);
    AudioHost_Uninstall();
    EXPECT_TRUE(capture.Has("OpenAL Error: 40963 (Invalid value)\n    After: Setting listener gain\n    In file: "
                            "KZAL/src/Audio_Listener\n    In function: SetGain\n    On line: 12\n"));
    EXPECT_TRUE(capture.Has("Setting audio channel count to 6\n"));
}

// ---- Silent device and pacing ----

namespace {
struct PaceCount {
    int calls = 0;
    uint32_t frames = 0;
    static void Render(void* u, uint32_t n)
    {
        auto* self = static_cast<PaceCount*>(u);
        self->calls++;
        self->frames += n;
    }
};
}  // namespace

// On the runner's clock, replaced by a fake one whose sleeps pass at once.
TEST(AudioSilentDevice, PacesInStepsAndMakesUpAStallAtOnce)
{
    FakeClockScope fake;
    ASSERT_EQ(AudioHost_Install(), KZAL_OK);
    PaceCount count;
    AudioPacer pacer(48000, 1600, Kzal_OutputServices(), PaceCount::Render, &count);
    pacer.Begin();
    // 1600 frames take 33.33 ms: the passes sleep 1 ms at a time until then.
    int passes = 0;
    while (count.calls == 0) {
        pacer.Pass();
        ++passes;
    }
    EXPECT_EQ(passes, 35);  // 34 sleeps of 1 ms, then the pass at 34 ms renders
    EXPECT_EQ(count.frames, 1600u);
    // A stall of 200 ms: the next pass renders every whole step that fits, at once.
    fake.clock.Advance(200000);
    const int steps = pacer.Pass();
    EXPECT_EQ(steps, 6);  // 234 ms since the start - 33.333 ms already rendered = 6.0 steps
    EXPECT_EQ(count.calls, 7);
    AudioHost_Uninstall();
}

// The whole silent device on its own thread and the fake clock: a two-second sound reports its end
// after two seconds of (fake) time, in steps of 1600 frames.
TEST(AudioSilentDevice, TwoSecondSoundEndsAfterTwoSeconds)
{
    FakeClockScope fake;
    ASSERT_EQ(AudioHost_Install(), KZAL_OK);
    DeviceChange_Reset();
    MixClock_Reset();
    AudioMixer_Reset();
    AudioContext* ctx = AudioContext_Create(nullptr);
    AudioContext_SetCurrent(ctx);
    auto* buses = new AudioBusManager();
    Audio_SetMainMixBus(buses);
    static std::atomic<int64_t> endedAt{-1};
    endedAt = -1;
    ctx->onFinished = [](void*, const int32_t*, size_t) { endedAt = KZAL_ClockNow(); };
    const std::vector<int16_t> s(96000, 1000);  // two seconds at 48 kHz
    const int32_t src = MakeSource(MakeBuffer(s, KZAL_FORMAT_MONO16));
    KZAL_SetNextStartTime(0);
    kzalSourcePlay(src);

    KzalOutputRequest req;
    req.kind = EKzalOutputKind::Silent;
    KZAL_SetOutputRequest(req);
    LogCatcher log;
    ALCdevice_struct* dev = OpenOutputDevice();  // starts its pacing thread on the fake clock
    ASSERT_NE(dynamic_cast<ALCdevice_null*>(dev), nullptr);
    for (int i = 0; i < 20000 && endedAt.load() < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CloseOutputDevice(dev);
    EXPECT_EQ(log.Get(), "");  // a chosen silent device opens without the fallback lines
    // 60 steps of 1600 frames; the 60th is due at 59 * 33.333 ms + 33.333 ms = 1999.98 ms and the
    // clock moves in 1 ms sleeps.
    EXPECT_EQ(endedAt.load(), 2000000000);

    Audio_SetMainMixBus(nullptr);
    delete buses;
    AudioContext_SetCurrent(nullptr);
    AudioContext_Destroy(ctx);
    AudioHost_Uninstall();
    KZAL_SetOutputRequest(KzalOutputRequest());
}

TEST(AudioOutputDevice, FailingDeviceFallsBackWithTheLinesOnce)
{
    LogCatcher log;
    AudioContext* ctx = AudioContext_Create(nullptr);
    AudioContext_SetCurrent(ctx);
    KzalOutputRequest req;
    req.kind = EKzalOutputKind::Wav;
    req.wav.path = "/nonexistent-folder/out.wav";
    KZAL_SetOutputRequest(req);
    ALCdevice_struct* dev = OpenOutputDevice();
    EXPECT_NE(dynamic_cast<ALCdevice_null*>(dev), nullptr);
    EXPECT_EQ(log.Count("Warning: Could not initialize audio output device. Falling back to dummy device.\n"), 1u);
    EXPECT_EQ(log.Count("Note: No audio will be heard.\n"), 1u);
    EXPECT_EQ(dev->speakerCount, 2);  // the silent device is set up all the same
    CloseOutputDevice(dev);
    // A WAV file that can be written is taken as it is.
    req.wav.path = TempPath("open_wav.wav");
    req.wav.channels = 6;
    KZAL_SetOutputRequest(req);
    dev = OpenOutputDevice();
    auto* wav = dynamic_cast<ALCdevice_wav*>(dev);
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(dev->format, KZAL_FORMAT_51CHN32);
    EXPECT_EQ(dev->speakerCount, 6);
    CloseOutputDevice(dev);
    EXPECT_EQ(log.Count("Falling back"), 1u);
    KZAL_SetOutputRequest(KzalOutputRequest());
    AudioContext_SetCurrent(nullptr);
    AudioContext_Destroy(ctx);
}

// The WAV backend refuses what it cannot write with a reason, and never crashes doing so: a log file
// that cannot be opened beside no WAV file at all (a stepped output that writes nothing) closed the
// missing file.
TEST(AudioWavOutput, RefusalsGiveAReason)
{
    struct R {
        static void Render(void*, void* out, uint32_t frames) { memset(out, 0, size_t(frames) * 8); }
    };
    const std::string wav = TempPath("wav_refusals.wav");
    const std::string badDir = TempPath("no_such_folder") + "/x";
    AudioOutputSpec stereo;
    AudioOutputSpec three;
    three.channels = 3;
    const struct {
        const char* what;
        const char* path;
        const char* log;
        AudioOutputSpec spec;
        EAudioWavMode mode;
        std::string reason;  // empty: it opens
    } cases[] = {
        {"three channels", wav.c_str(), nullptr, three, EAudioWavMode::Stepped, "unsupported WAV layout"},
        {"paced without a file", "", nullptr, stereo, EAudioWavMode::Paced, "no WAV file name"},
        {"unwritable file", badDir.c_str(), nullptr, stereo, EAudioWavMode::Stepped, "cannot write " + badDir},
        {"unwritable log", wav.c_str(), badDir.c_str(), stereo, EAudioWavMode::Stepped, "cannot write " + badDir},
        {"unwritable log, no file", "", badDir.c_str(), stereo, EAudioWavMode::Stepped, "cannot write " + badDir},
        {"stepped without a file", "", nullptr, stereo, EAudioWavMode::Stepped, ""},
    };
    for (const auto& c : cases) {
        std::string reason;
        auto out = AudioOutput_CreateWav(c.path, c.log, c.spec, c.mode, R::Render, nullptr, AudioOutputServices(),
                                         &reason);
        EXPECT_EQ(out == nullptr, !c.reason.empty()) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        if (out) EXPECT_TRUE(out->Step(16)) << c.what;
    }
    std::remove(wav.c_str());
}

TEST(AudioOutputDevice, Queries)
{
    LogCatcher log;
    ALCdevice_null dev;
    int32_t v = 77;
    kzalcGetIntegerv(&dev, KZALC_CAPTURE_SAMPLES, 0, &v);
    EXPECT_EQ(v, 77);  // size 0: nothing stored
    kzalcGetIntegerv(&dev, KZALC_CAPTURE_SAMPLES, 1, &v);
    EXPECT_EQ(v, 0);  // an output device has no capture samples
    v = 77;
    kzalcGetIntegerv(&dev, 0x1234, 1, &v);
    EXPECT_EQ(v, 77);
    EXPECT_EQ(log.Count("KZOpenAl kzalcGetIntegerv currently does not support parameter 4660\n"), 1u);
    EXPECT_EQ(kzalcGetString(nullptr, KZALC_DEVICE_SPECIFIER), nullptr);
    EXPECT_STREQ(kzalcGetString(&dev, KZALC_DEVICE_SPECIFIER), "KZOpenAL Device");
    EXPECT_EQ(kzalcGetString(&dev, KZALC_CAPTURE_DEVICE_SPECIFIER), nullptr);
    EXPECT_EQ(log.Count("KZOpenAl kzalcGetString currently does not support getting the name of a device\n"), 1u);
    EXPECT_STREQ(kzalcGetString(nullptr, KZALC_CAPTURE_DEVICE_SPECIFIER), "");  // an empty list
    EXPECT_EQ(dev.AvailableCaptureSamples(), 0);
}

TEST(AudioOutputDevice, DeviceChangeAndCatchUp)
{
    ManualClockScope clock(5000000000);
    DeviceChange_Reset();
    EXPECT_TRUE(IsFirstDevice());
    {
        ALCdevice_null first;
        EXPECT_FALSE(first.catchUpPending);
    }
    EXPECT_FALSE(ConsumeDeviceChange());
    EXPECT_TRUE(SignalDeviceChange());
    EXPECT_FALSE(SignalDeviceChange());  // already signalled: three signals, one replacement
    EXPECT_FALSE(SignalDeviceChange());
    EXPECT_TRUE(ConsumeDeviceChange());
    EXPECT_FALSE(ConsumeDeviceChange());
    EXPECT_FALSE(IsFirstDevice());

    // A device made after the first change catches up the frames that passed beyond one block.
    Core core("catch_up", 2, EAudioSampleFormat::F32);
    ASSERT_TRUE(core.dev->catchUpPending);
    const std::vector<int16_t> s(48000, 100);
    const int32_t src = MakeSource(MakeBuffer(s, KZAL_FORMAT_MONO16));
    kzalSourcePlay(src);
    core.Step(480);  // mix time 5 s
    ManualNow() += 20000000;  // 20 ms = 960 frames pass while the device is replaced
    CatchUpSources(core.dev, 480);
    EXPECT_FALSE(core.dev->catchUpPending);
    int32_t off = 0;
    kzalGetSourcei(src, KZAL_SAMPLE_OFFSET, &off);
    EXPECT_EQ(off, 480 + 480);  // 960 passed, one block of which is the next block itself
    CatchUpSources(core.dev, 480);  // once only
    kzalGetSourcei(src, KZAL_SAMPLE_OFFSET, &off);
    EXPECT_EQ(off, 960);
    DeviceChange_Reset();
}

TEST(AudioOutputDevice, WavLogRecordsSourcesAndListenerPerStep)
{
    Core core("source_log", 2, EAudioSampleFormat::F32);
    core.dev->EnableLog(true);
    const std::vector<int16_t> s(4800, 100);
    const int32_t src = MakeSource(MakeBuffer(s, KZAL_FORMAT_MONO16), false);
    kzalSource3f(src, KZAL_POSITION, 2, 0, 0);
    kzalListenerf(KZAL_GAIN, 0.5f);
    kzalSourcePlay(src);
    core.Step(480);
    core.Step(480);
    ASSERT_EQ(core.dev->ListenerLog().size(), 2u);
    EXPECT_EQ(core.dev->ListenerLog()[1].gain, 0.5f);
    ASSERT_EQ(core.dev->SourceLog().size(), 2u);
    const KzalSourceLogEntry& e = core.dev->SourceLog()[1];
    EXPECT_EQ(e.step, 2u);
    EXPECT_EQ(e.sourceId, src);
    EXPECT_EQ(e.busId, 0);
    EXPECT_EQ(e.position[0], 2.0f);
    EXPECT_NEAR(e.gains[1], 0.5f * 0.5f, 1e-6);  // relative, right at distance 2, listener gain 0.5
    EXPECT_NEAR(e.gains[0], 0.0f, 1e-6);
    EXPECT_EQ(e.pitchFactor, 1.0f);
}

// ---- Effects ----

TEST(AudioEffects, BypassGainAndClamping)
{
    GainEffect g;
    struct Row {
        double value;
        bool bypass;
    };
    for (const Row& r : {Row{0.3, true}, Row{-2, false}, Row{NAN, false}, Row{1, true}, Row{0, false}}) {
        g.SetParam(0, r.value);
        EXPECT_EQ(g.Bypass(), r.bypass) << r.value;
    }
    g.SetParam(1, -1);
    EXPECT_EQ(g.TargetGain(), 0.0);
    g.SetParam(1, NAN);
    EXPECT_EQ(g.TargetGain(), 0.0);
    g.SetParam(1, 2.5);
    EXPECT_EQ(g.CurrentGain(), 2.5);  // at once
    g.SetParam(7, 9.0);               // ignored
    // A six-channel block is scaled on every channel.
    std::vector<float> block(6 * 10, 0.5f);
    g.Process(block.data(), 6, 10);
    for (float v : block) ASSERT_EQ(v, 1.25f);
    // Bypassed: untouched.
    g.SetParam(0, 1);
    g.Process(block.data(), 6, 10);
    for (float v : block) ASSERT_EQ(v, 1.25f);
    const double p[2] = {0, 0.25};
    GainEffect made(p, 2);
    EXPECT_EQ(made.TargetGain(), 0.25);
    EXPECT_GT(made.Id(), g.Id());
    EXPECT_EQ(made.Id(), g.Id() + 1);
}

TEST(AudioEffects, ParameterTableAndSmoothing)
{
    EXPECT_EQ(AudioEffect_ParamCount(kAudioEffect_Compressor), 7);
    EXPECT_EQ(AudioEffect_ParamCount(kAudioEffect_EQ), 1);
    EXPECT_EQ(AudioEffect_ParamCount(12), 0);
    const AudioEffectParamInfo* shape = AudioEffect_ParamInfo(kAudioEffect_Tremolo, 4);
    ASSERT_NE(shape, nullptr);
    EXPECT_STREQ(shape->name, "shape");
    EXPECT_EQ(AudioEffect_ClampParam(*shape, 3.9), 3.0);
    EXPECT_EQ(AudioEffect_ClampParam(*shape, 9), 4.0);
    EXPECT_EQ(AudioEffect_ClampParam(*AudioEffect_ParamInfo(kAudioEffect_LPF2, 1), NAN), 10.0);
    EXPECT_EQ(AudioEffect_ParamInfo(kAudioEffect_Gain, 2), nullptr);
    EXPECT_NEAR(OnePoleSmoother::kA, 0.9741598, 1e-7);
    // A ramp from 0 to 1 is within rounding of 1 after 720 frames and exactly 1 from the next on.
    LinearRamp ramp;
    ramp.Init(0.0f);
    ramp.Set(1.0);
    float v = 0;
    for (int i = 0; i < 720; ++i) v = ramp.Next();
    EXPECT_NEAR(v, 1.0f, 1e-4);
    EXPECT_EQ(ramp.Next(), 1.0f);
}

// ---- Bus engine ----

namespace {
struct CountingEffect : AudioEffect {
    int processed = 0;
    int rate = 0, channels = 0;
    void OnDeviceChanged(int32_t r, int32_t c) override
    {
        rate = r;
        channels = c;
    }
    void Process(float* s, int32_t ch, int32_t frames) override
    {
        ++processed;
        for (int32_t i = 0; i < ch * frames; ++i) s[i] *= 2.0f;
    }
    void SetParam(int32_t, double) override {}
};
}  // namespace

TEST(AudioBuses, RenderOrderBypassAndEmitters)
{
    AudioBusManager m;
    EXPECT_EQ(m.MainBus().Id(), 0);
    const int32_t id = m.CreateBus();
    EXPECT_EQ(id, 1);
    AudioMixBus* bus = m.FindBus(id);
    ASSERT_NE(bus, nullptr);
    EXPECT_FALSE(bus->GetBypass());
    EXPECT_EQ(bus->GetGain(), 1.0);
    EXPECT_EQ(bus->EmitterCount(), 0u);
    EXPECT_EQ(m.FindBus(0), &m.MainBus());
    EXPECT_EQ(m.FindBus(5), nullptr);
    auto fx = std::make_shared<CountingEffect>();
    bus->SetSlot(0, fx);
    EXPECT_EQ(bus->GetSlot(0), fx);
    EXPECT_EQ(bus->GetSlot(8), nullptr);
    bus->SetSlot(8, fx);  // refused: only drops the reference it was given

    auto render = [&](float busValue) {
        m.PrepareBuffers(1, 2, 4);
        for (int i = 0; i < 8; ++i) bus->Buffer().Data()[i] = busValue;
        std::vector<float> out(8, 0.0f);
        m.Render(out.data(), 2, 4);
        return out[0];
    };
    // No emitters: the bus is not processed, but its buffer still reaches the main bus.
    EXPECT_EQ(render(0.25f), 0.25f);
    EXPECT_EQ(fx->processed, 0);
    AudioEmitter* emitter = reinterpret_cast<AudioEmitter*>(0x10);
    {
        HostLock lock(m.Lock());
        bus->AddEmitter(emitter);
    }
    EXPECT_EQ(render(0.25f), 0.5f);
    EXPECT_EQ(fx->processed, 1);
    bus->SetParam(0, 1);  // bypassed: passes dry
    EXPECT_EQ(render(0.25f), 0.25f);
    EXPECT_EQ(fx->processed, 1);
    bus->SetParam(0, 0);
    bus->SetParam(1, -3);
    EXPECT_EQ(bus->GetGain(), 0.0);
    EXPECT_EQ(render(0.25f), 0.0f);
    m.MainBus().SetGain(0.5);
    bus->SetGain(1.0);
    EXPECT_EQ(render(0.25f), 0.25f);  // effect x2, main bus x0.5
    m.SetEffectsSampleRate(44100, 6);
    EXPECT_EQ(fx->rate, 44100);
    EXPECT_EQ(fx->channels, 6);
    {
        HostLock lock(m.Lock());
        bus->RemoveEmitter(emitter);
    }
    EXPECT_EQ(bus->EmitterCount(), 0u);
}

TEST(AudioBuses, BufferResize)
{
    AudioBuffer b;
    b.Resize(0, 0);
    EXPECT_EQ(b.Channels(), 1);
    EXPECT_EQ(b.Frames(), 1);
    b.Resize(2, 100);
    b.Set(1, 99, 3.0f);
    EXPECT_EQ(b.Get(1, 99), 3.0f);
    EXPECT_EQ(b.Data()[1 + 99 * 2], 3.0f);
    EXPECT_EQ(b.Get(2, 0), 0.0f);
    b.Set(5, 5, 1.0f);  // ignored
    const float* before = b.Data();
    b.Resize(1, 50);  // fits: no new block, cleared
    EXPECT_EQ(b.Data(), before);
    EXPECT_EQ(b.Get(0, 49), 0.0f);
}
