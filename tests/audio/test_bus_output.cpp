// Buses and effects heard through the stepped WAV device, and the replacement of the output device
// with the effects reconfigured before its first block.
//
// The sound is an impulse (one full-scale sample, then silence) played on an emitter at the
// listener's position: it reaches each of the two speakers at 1/sqrt(2) of the sample (32767/32768),
// starting at the first frame of the block after the frame it was played in. Expected frames are
// computed from the delay's rule (an echo D + 1 frames after its input, D = 48000 x time).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KzalFixture.h"
#include "runner/kzal/bus/AudioEffects.h"
#include "runner/kzal/bus/AudioMixBus.h"

using namespace kzaltest;

namespace {

const float kImpulse = float(32767.0 / 32768.0 / std::sqrt(2.0));

std::vector<uint8_t> ImpulseWav()
{
    std::vector<uint8_t> bytes(2 * 100, 0);
    bytes[0] = 0xFF;
    bytes[1] = 0x7F;  // 32767
    return kztools::Wav_Make(48000, 1, 16, bytes);
}

// Frames of channel 0 that are not silent.
std::vector<int64_t> Sounding(const audiotest::WavData& w)
{
    std::vector<int64_t> at;
    for (size_t f = 0; f < w.Frames(); ++f)
        if (w.At(f, 0) != 0.0f) at.push_back(int64_t(f));
    return at;
}

struct BusScene {
    int32_t bus = -1, effect = -1, emitter = -1, sound = -1;
    int64_t start = -1;  // the frame the impulse starts at
};

// A bus with the effect in slot 0 and an emitter on it; the impulse plays on the emitter after the
// first frame (so it starts at frame 480).
BusScene MakeScene(Layer& L, const std::vector<double>& delay)
{
    BusScene s;
    s.sound = L.AddSound("impulse", ImpulseWav());
    L.Start();
    EXPECT_EQ(KZAL_BusCreate(&s.bus), KZAL_OK);
    EXPECT_EQ(KZAL_EffectCreate(kAudioEffect_Delay, delay.data(), int32_t(delay.size()), &s.effect), KZAL_OK);
    EXPECT_EQ(KZAL_BusSetEffect(s.bus, 0, s.effect), KZAL_OK);
    EXPECT_EQ(KZAL_EmitterCreate(&s.emitter), KZAL_OK);
    EXPECT_EQ(KZAL_EmitterSetBus(s.emitter, s.bus), KZAL_OK);
    L.Frame();
    Layer::PlayOn(s.emitter, s.sound);
    s.start = kBlock;
    return s;
}

}  // namespace

TEST(AudioBusOutput, HalfSecondDelayEchoesOnce24001FramesLater)
{
    std::string path;
    {
        Layer L("bus_delay");
        path = L.path;
        MakeScene(L, {0, 0.5, 0, 1});
        L.Frame(55);  // 56 blocks: 26880 frames
    }
    audiotest::WavData w;
    ASSERT_TRUE(audiotest::ReadWav(path, &w));
    ASSERT_GE(w.Frames(), size_t(kBlock + 24001 + 1));
    EXPECT_EQ(Sounding(w), std::vector<int64_t>{kBlock + 24001});  // mix 1: the dry impulse is gone
    EXPECT_FLOAT_EQ(w.At(kBlock + 24001, 0), kImpulse);
    EXPECT_FLOAT_EQ(w.At(kBlock + 24001, 1), kImpulse);
}

TEST(AudioBusOutput, BypassedBusPassesDry)
{
    std::string path;
    {
        Layer L("bus_bypass");
        path = L.path;
        BusScene s = MakeScene(L, {0, 0.5, 0, 1});
        ASSERT_EQ(KZAL_BusSetParameter(s.bus, 0, 1), KZAL_OK);
        L.Frame(55);
    }
    audiotest::WavData w;
    ASSERT_TRUE(audiotest::ReadWav(path, &w));
    EXPECT_EQ(Sounding(w), std::vector<int64_t>{kBlock});
    EXPECT_FLOAT_EQ(w.At(kBlock, 0), kImpulse);
}

// With feedback the echoes repeat every 376 frames (1/128 s: D = 375); once the emitter leaves the
// bus, the bus is no longer processed and the tail stops, although the delay line still holds it.
TEST(AudioBusOutput, TailStopsWhenTheLastEmitterLeaves)
{
    std::string path;
    {
        Layer L("bus_tail");
        path = L.path;
        BusScene s = MakeScene(L, {0, 0.0078125, 0.9, 1});
        L.Frame(4);  // blocks 1 to 4 (frames 480 to 2399): five echoes
        ASSERT_EQ(KZAL_EmitterSetBus(s.emitter, 0), KZAL_OK);
        int32_t count = -1;
        EXPECT_EQ(KZAL_BusGetNumEmitters(s.bus, &count), KZAL_OK);
        EXPECT_EQ(count, 0);
        L.Frame(10);
    }
    audiotest::WavData w;
    ASSERT_TRUE(audiotest::ReadWav(path, &w));
    const std::vector<int64_t> want = {kBlock + 376, kBlock + 752, kBlock + 1128, kBlock + 1504, kBlock + 1880};
    EXPECT_EQ(Sounding(w), want);  // the sixth, at 2736, would come after the emitter left
    EXPECT_EQ(w.At(kBlock + 376, 0), kImpulse);
    EXPECT_EQ(w.At(kBlock + 752, 0), kImpulse * 0.9f);
}

// ---- Device replacement ----

namespace {
// Records the order of device changes and blocks it sees.
struct Probe final : AudioEffect {
    std::vector<std::pair<char, int32_t>> events;  // ('c', channels) or ('p', channels)
    void OnDeviceChanged(int32_t, int32_t channels) override { events.push_back({'c', channels}); }
    void Process(float*, int32_t channels, int32_t) override { events.push_back({'p', channels}); }
    void SetParam(int32_t, double) override {}
};
}  // namespace

// Three signals before one tick replace the device once; the new device's rate and six channels
// reach every effect (the delay's line and the reverb's channels grow) before its first block, and
// that block first catches up the 100 ms that passed while the device was away.
TEST(AudioBusOutput, ReplacementReconfiguresEffectsBeforeTheFirstBlockAndCatchesUp)
{
    DeviceChange_Reset();
    {
        Layer L("replace_old");
        const int32_t sound = L.AddSound("dc", DcWav(96000));
        L.Start();
        const double delay[] = {0, 0.1, 0.5, 0.5};
        const double reverb[] = {0, 0.5, 0.5, 0.5};
        int32_t delayId = -1, reverbId = -1;
        ASSERT_EQ(KZAL_EffectCreate(kAudioEffect_Delay, delay, 4, &delayId), KZAL_OK);
        ASSERT_EQ(KZAL_EffectCreate(kAudioEffect_Reverb1, reverb, 4, &reverbId), KZAL_OK);
        ASSERT_EQ(KZAL_BusSetEffect(0, 0, delayId), KZAL_OK);
        ASSERT_EQ(KZAL_BusSetEffect(0, 1, reverbId), KZAL_OK);
        auto probe = std::make_shared<Probe>();
        Audio_MainMixBus()->MainBus().SetSlot(2, probe);
        const int32_t voice = Layer::Play(sound);
        L.Frame(3);
        auto* delayFx = dynamic_cast<DelayEffect*>(Audio_MainMixBus()->FindEffect(delayId).get());
        auto* reverbFx = dynamic_cast<Reverb1Effect*>(Audio_MainMixBus()->FindEffect(reverbId).get());
        ASSERT_NE(delayFx, nullptr);
        ASSERT_NE(reverbFx, nullptr);
        EXPECT_EQ(delayFx->Line().Channels(), 2);
        EXPECT_EQ(reverbFx->Channels(), 2);

        KzalOutputRequest next = KZAL_GetOutputRequest();
        next.wav.path = audiotest::TempPath("kzal_replace_new.wav");
        next.wav.channels = 6;
        next.wav.catchUp = true;
        KZAL_SetOutputRequest(next);
        for (int i = 0; i < 3; ++i) SignalDeviceChange();
        float before = 0;
        ASSERT_EQ(KZAL_AudioGetPlaybackPosition(voice, &before), KZAL_OK);
        probe->events.clear();
        L.fake.clock.Advance(100000);
        ASSERT_EQ(KZAL_Tick(), KZAL_OK);
        auto* now = dynamic_cast<ALCdevice_wav*>(AudioContext_GetCurrent()->device);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->Config().path, next.wav.path);
        EXPECT_EQ(now->outputChannels, 6);
        EXPECT_TRUE(now->catchUpPending);
        EXPECT_EQ(delayFx->Line().Channels(), 6);
        EXPECT_EQ(reverbFx->Channels(), 6);
        ASSERT_EQ(KZAL_EngineStepDevice(kBlock), KZAL_OK);
        const std::vector<std::pair<char, int32_t>> want = {{'c', 6}, {'p', 6}};
        EXPECT_EQ(probe->events, want);  // one change, before the first block
        float after = 0;
        ASSERT_EQ(KZAL_AudioGetPlaybackPosition(voice, &after), KZAL_OK);
        EXPECT_NEAR(after - before, 0.1f, 1e-4);  // 4320 caught up + the 480 of the block
        EXPECT_FALSE(now->catchUpPending);  // once only
        ASSERT_EQ(KZAL_Tick(), KZAL_OK);   // no second replacement: a new device would catch up again
        EXPECT_FALSE(AudioContext_GetCurrent()->device->catchUpPending);
        EXPECT_EQ(now->FramesWritten(), uint64_t(kBlock));
        Audio_MainMixBus()->MainBus().SetSlot(2, nullptr);
    }
    DeviceChange_Reset();
}
