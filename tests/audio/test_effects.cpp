// The engine's effects on blocks of samples. Expected values come from the formulas written out
// here (the cookbook biquad, the quantiser, the delay arithmetic, Freeverb's first echo, the
// compressor's steady state), not from the classes under test.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "runner/kzal/bus/AudioEffects.h"
#include "runner/kzal/bus/AudioMixBus.h"
#include "runner/kzal/host/KzalHost.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<float> Sine(int32_t frames, int32_t channels, double hz, double amplitude, int32_t rate = 48000)
{
    std::vector<float> s(size_t(frames) * size_t(channels));
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c)
            s[size_t(f) * size_t(channels) + size_t(c)] = float(amplitude * std::sin(2 * kPi * hz * f / rate));
    return s;
}

std::vector<float> Noise(int32_t n, uint32_t seed = 1)
{
    std::vector<float> s(static_cast<size_t>(n), 0.0f);
    for (float& v : s) {
        seed = seed * 1664525u + 1013904223u;
        v = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23) * 0.5f;
    }
    return s;
}

double Rms(const float* s, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += double(s[i]) * double(s[i]);
    return std::sqrt(sum / double(n));
}

}  // namespace

// ---- Biquads and the EQ ----

TEST(AudioEffectFilters, FrequencyClampsFollowTheRate)
{
    struct Row {
        EBiquadShape shape;
        int32_t rate;
        double value;
        double stored;
    };
    const Row rows[] = {
        {EBiquadShape::HighPass, 48000, 30000, 21600}, {EBiquadShape::HighPass, 48000, 5, 10},
        {EBiquadShape::HighPass, 48000, NAN, 10},      {EBiquadShape::LowPass, 44100, 30000, 19845},
        {EBiquadShape::Peak, 48000, 1000, 1000},       {EBiquadShape::LowShelf, 22050, 12000, 9922.5},
    };
    for (const Row& r : rows) {
        const double p[] = {0, r.value, 1, 1};
        BiquadEffect e(r.shape, p, 4, r.rate);
        EXPECT_DOUBLE_EQ(e.Frequency(), r.stored) << r.value << " at " << r.rate;
    }
    // q to [1, 100], gain to [0.000001, max].
    const double p[] = {0, 1000, 0.5, -3};
    BiquadEffect peak(EBiquadShape::Peak, p, 4, 48000);
    EXPECT_EQ(peak.Q(), 1.0);
    EXPECT_EQ(peak.Gain(), 0.000001);
    peak.SetParam(2, 400);
    EXPECT_EQ(peak.Q(), 100.0);
}

// The cookbook low-pass written out on its own, run in double over float history.
TEST(AudioEffectFilters, LowPassMatchesTheCookbookAndADeviceChangeKeepsTheFrequency)
{
    const double p[] = {0, 21600, 1.5};
    LPF2Effect lpf(p, 3, 48000);
    lpf.OnDeviceChanged(22050, 2);
    EXPECT_EQ(lpf.Frequency(), 21600.0);  // above Nyquist now, not clamped again
    EXPECT_EQ(lpf.SampleRate(), 22050);
    lpf.SetParam(1, 2000);  // clamps to 0.45 x 22050 = 9922.5 only on a set; 2000 stays
    const double w0 = 2000.0 * double(float(2 * kPi)) / 22050.0, c = std::cos(w0), alpha = std::sin(w0) / 3.0;
    const double a0 = 1 + alpha, b0 = (1 - c) / 2 / a0, b1 = (1 - c) / a0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
    const BiquadCoefficients k = lpf.Coefficients();
    EXPECT_NEAR(k.b0, b0, 1e-15);
    EXPECT_NEAR(k.b1, b1, 1e-15);
    EXPECT_NEAR(k.a2, a2, 1e-15);

    std::vector<float> in = Noise(2 * 500);
    std::vector<float> out = in;
    lpf.Process(out.data(), 2, 500);
    for (int ch = 0; ch < 2; ++ch) {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (int f = 0; f < 500; ++f) {
            const float x = in[size_t(f * 2 + ch)];
            const double y = b0 * x + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = float(y);
            ASSERT_NEAR(out[size_t(f * 2 + ch)], float(y), 1e-6) << f;
        }
    }
}

TEST(AudioEffectFilters, UnityGainShelvesAndPeakPassTheirCentreFrequency)
{
    for (EBiquadShape shape : {EBiquadShape::Peak, EBiquadShape::HighShelf, EBiquadShape::LowShelf}) {
        const double p[] = {0, 1000, 1, 1};
        BiquadEffect e(shape, p, 4, 48000);
        std::vector<float> s = Sine(9600, 1, 1000, 0.5);
        e.Process(s.data(), 1, 9600);
        EXPECT_NEAR(Rms(s.data() + 4800, 4800), 0.5 / std::sqrt(2.0), 1e-4) << int(shape);
    }
    // At 8 kHz a 500 Hz low-pass (q 1.5) passes |H| = 0.003223 of a tone and a high-pass 1.0025
    // (the cookbook response evaluated at 8 kHz).
    const double p[] = {0, 500, 1.5};
    LPF2Effect lpf(p, 3, 48000);
    HPF2Effect hpf(p, 3, 48000);
    std::vector<float> a = Sine(4800, 1, 8000, 0.5), b = a;
    lpf.Process(a.data(), 1, 4800);
    hpf.Process(b.data(), 1, 4800);
    const double in = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(Rms(a.data() + 2400, 2400) / in, 0.003223, 2e-5);
    EXPECT_NEAR(Rms(b.data() + 2400, 2400) / in, 1.0025, 1e-3);
}

TEST(AudioEffectFilters, BypassedFilterPassesExactlyAndKeepsAWarmHistory)
{
    const double on[] = {0, 800, 2};
    const double off[] = {1, 800, 2};
    LPF2Effect running(on, 3, 48000), bypassed(off, 3, 48000);
    std::vector<float> in = Noise(2 * 1000, 7);
    std::vector<float> a = in, b = in;
    running.Process(a.data(), 2, 500);
    bypassed.Process(b.data(), 2, 500);
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(b[i], in[i]);
    bypassed.SetParam(0, 0);
    running.Process(a.data() + 1000, 2, 500);
    bypassed.Process(b.data() + 1000, 2, 500);
    for (size_t i = 1000; i < 2000; ++i) ASSERT_EQ(a[i], b[i]);  // continues from the same history
}

// A block reads one whole coefficient set: while the game thread flips between two settings, every
// set the render side reads is one of them.
TEST(AudioEffectFilters, CoefficientSetsArePublishedWhole)
{
    const double p[] = {0, 300, 1, 4};
    PeakEQEffect e(p, 4, 48000);
    const BiquadCoefficients a = Biquad_Compute(EBiquadShape::Peak, 48000, 300, 1, 4);
    const BiquadCoefficients b = Biquad_Compute(EBiquadShape::Peak, 48000, 9000, 30, 0.01);
    std::atomic<bool> stop{false}, reading{false};
    std::thread writer([&] {
        // Writes start once the reader reads, so a busy machine cannot finish them all unseen.
        while (!reading) std::this_thread::yield();
        for (int i = 0; i < 20000; ++i) {
            const bool second = i & 1;
            e.SetParam(1, second ? 9000 : 300);
            e.SetParam(2, second ? 30 : 1);
            e.SetParam(3, second ? 0.01 : 4);
        }
        stop = true;
    });
    auto same = [](const BiquadCoefficients& x, const BiquadCoefficients& y) {
        return x.b0 == y.b0 && x.b1 == y.b1 && x.b2 == y.b2 && x.a1 == y.a1 && x.a2 == y.a2;
    };
    int64_t reads = 0, mixed = 0;
    std::vector<BiquadCoefficients> seen;
    reading = true;
    do {
        const BiquadCoefficients k = e.Coefficients();
        ++reads;
        // Between the three sets of one flip the other two parameters may be either value, so
        // compare each read with every combination the writer passes through.
        bool ok = same(k, a) || same(k, b);
        for (double f : {300.0, 9000.0})
            for (double q : {1.0, 30.0})
                for (double g : {4.0, 0.01}) ok = ok || same(k, Biquad_Compute(EBiquadShape::Peak, 48000, f, q, g));
        if (!ok) ++mixed;
    } while (!stop);
    writer.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(mixed, 0);
}

TEST(AudioEffectFilters, EQChainRunsItsChildrenAndBypassRestoresTheInput)
{
    const double off[] = {0};
    EQEffect empty(off, 1);
    std::vector<float> in = Noise(2 * 256, 3), s = in;
    empty.Process(s.data(), 2, 256);
    EXPECT_EQ(s, in);
    empty.SetParam(0, 1);
    empty.Process(s.data(), 2, 256);
    EXPECT_EQ(s, in);

    const double lp[] = {0, 1000, 1};
    auto child = std::make_shared<LPF2Effect>(lp, 3, 48000);
    auto twin = std::make_shared<LPF2Effect>(lp, 3, 48000);
    EQEffect eq(off, 1);
    eq.SetSlot(3, child);
    eq.SetParam(0, 1);  // bypassed: the input comes back exactly, the child still runs
    s = in;
    eq.Process(s.data(), 2, 128);
    for (size_t i = 0; i < 256; ++i) ASSERT_EQ(s[i], in[i]);
    std::vector<float> t = in;
    twin->Process(t.data(), 2, 128);  // the same history the child now has
    eq.SetParam(0, 0);
    s.assign(in.begin() + 256, in.end());
    t.assign(in.begin() + 256, in.end());
    eq.Process(s.data(), 2, 128);
    twin->Process(t.data(), 2, 128);
    EXPECT_EQ(s, t);
    // A child that is gone is skipped.
    child.reset();
    EXPECT_EQ(eq.Slot(3), nullptr);
    s = in;
    eq.Process(s.data(), 2, 256);
    EXPECT_EQ(s, in);
}

// ---- Bitcrusher ----

TEST(AudioEffectBitcrusher, QuantiserHoldAndMix)
{
    // Resolution 2, gain 1, mix 1, factor 1: k = 1 above zero, 2 otherwise.
    struct Row {
        float in, out;
    };
    const Row rows[] = {{0.3f, 0.0f}, {0.6f, 1.0f}, {1.0f, 1.0f}, {-0.2f, -0.0f}, {-0.3f, -0.5f},
                        {-0.8f, -1.0f}, {-1.0f, -1.0f}, {0.0f, 0.0f}};
    const double p[] = {0, 1, 1, 2, 1};
    BitcrusherEffect crush(p, 5);
    for (const Row& r : rows) {
        float s = r.in;
        crush.Process(&s, 1, 1);
        EXPECT_EQ(s, r.out) << r.in;
    }
    float nan = NAN;  // not above -1: held at -1
    crush.Process(&nan, 1, 1);
    EXPECT_EQ(crush.Held(0), -1.0);
    // Gain 4 drives 0.5 to the clamp: a held value of 1, which the finest resolution keeps.
    const double loud[] = {0, 4, 1, 16, 1};
    BitcrusherEffect driven(loud, 5);
    float s = 0.5f;
    driven.Process(&s, 1, 1);
    EXPECT_EQ(s, 1.0f);

    // Factor 20: each channel repeats one quantised value for 20 frames.
    const double hold[] = {0, 1, 20, 8, 1};
    BitcrusherEffect held(hold, 5);
    std::vector<float> in = Noise(2 * 60, 11), out = in;
    held.Process(out.data(), 2, 60);
    for (int f = 0; f < 60; ++f)
        for (int c = 0; c < 2; ++c) {
            const float first = in[size_t((f / 20) * 20 * 2 + c)];
            const double k = first > 0 ? 127 : 128;
            ASSERT_FLOAT_EQ(out[size_t(f * 2 + c)], float(std::round(first * k) / k)) << f;
        }

    // Mix 0: the input exactly, while the held values keep moving (resolution 4: 7 steps above
    // zero, 8 below).
    const double dry[] = {0, 1, 1, 4, 0};
    BitcrusherEffect none(dry, 5);
    std::vector<float> steps = {0.3f, 0.3f, 0.3f, -0.6f, -0.6f, -0.6f}, kept = steps;
    none.Process(kept.data(), 1, 3);
    EXPECT_NEAR(none.Held(0), 2.0 / 7.0, 1e-9);
    none.Process(kept.data() + 3, 1, 3);
    EXPECT_NEAR(none.Held(0), -5.0 / 8.0, 1e-9);
    EXPECT_EQ(kept, steps);
}

// ---- Tremolo ----

TEST(AudioEffectTremolo, ShapesOffsetsAndRates)
{
    // The five shape tables at a few points.
    EXPECT_DOUBLE_EQ(Tremolo_ShapeTable(0, 128), 0.75);
    EXPECT_DOUBLE_EQ(Tremolo_ShapeTable(1, 128), 0.25);
    EXPECT_NEAR(Tremolo_ShapeTable(2, 256), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(Tremolo_ShapeTable(3, 255), 0.0);
    EXPECT_DOUBLE_EQ(Tremolo_ShapeTable(3, 256), 1.0);
    EXPECT_DOUBLE_EQ(Tremolo_ShapeTable(4, 384), 0.5);

    // Intensity 0: the input exactly.
    const double still[] = {0, 5, 0, 0, 2};
    TremoloEffect none(still, 5, 48000);
    std::vector<float> in = Noise(2 * 480, 5), out = in;
    none.Process(out.data(), 2, 480);
    EXPECT_EQ(out, in);

    // Intensity 1, square, 10 Hz: silence for the first half of each 4800-frame cycle, the input for
    // the second (the frames next to the two edges interpolate).
    const double square[] = {0, 10, 1, 0, 3};
    TremoloEffect gate(square, 5, 48000);
    std::vector<float> dc(9600, 0.5f);
    gate.Process(dc.data(), 1, 9600);
    for (int f = 0; f < 9600; ++f) {
        const int within = f % 4800;
        // Phase x 512 crosses entry 255 -> 256 over frames 2391 to 2399 and 511 -> 0 over 4791 to 4799.
        if (within < 2 || (within > 2388 && within < 2402) || within > 4788) continue;
        ASSERT_NEAR(dc[size_t(f)], within < 2400 ? 0.0f : 0.5f, 1e-6) << f;
    }

    // Rate 25 is held at 20 Hz; rate 0 stops the phase; offset 0.25 moves the odd channels only.
    const double p[] = {0, 25, 1, 0, 0};
    TremoloEffect trem(p, 5, 48000);
    EXPECT_EQ(trem.Oscillator(0).frequency, 20.0);
    trem.SetParam(1, 0);
    trem.SetParam(3, 0.25);
    std::vector<float> block(8 * 10, 0.1f);
    trem.Process(block.data(), 8, 10);  // the requests are taken at the block's start
    for (int j = 0; j < 8; ++j) {
        const double want = (j & 1) ? 0.25 : 0.0;
        EXPECT_NEAR(trem.Oscillator(j).phase, want, 1e-12) << j;
    }
    trem.SetParam(4, 3.9);
    trem.Process(block.data(), 8, 1);
    EXPECT_EQ(trem.Oscillator(5).shape, 3);
}

// ---- Delay ----

namespace {
// Frames of the channel that are not zero.
std::vector<int32_t> NonZero(const std::vector<float>& s, int32_t channels, int32_t channel)
{
    std::vector<int32_t> at;
    for (size_t f = 0; f * size_t(channels) < s.size(); ++f)
        if (s[f * size_t(channels) + size_t(channel)] != 0.0f) at.push_back(int32_t(f));
    return at;
}
}  // namespace

TEST(AudioEffectDelay, EchoTimesGlideAndChannelLimits)
{
    struct Row {
        double time;
        int32_t echoAt;
    };
    // D = 48000 x time frames; the echo arrives D + 1 frames after its input.
    for (const Row& r : {Row{0.0, 1}, Row{0.5, 24001}, Row{0.25, 12001}}) {
        const double p[] = {0, r.time, 0, 1};
        DelayEffect delay(p, 4, 48000, 2);
        EXPECT_EQ(delay.Line().Frames(), 240001);
        std::vector<float> s(size_t(2) * 30000, 0.0f);
        s[0] = 1.0f;
        delay.Process(s.data(), 2, 30000);
        EXPECT_EQ(NonZero(s, 2, 0), std::vector<int32_t>{r.echoAt}) << r.time;
        EXPECT_EQ(s[size_t(r.echoAt) * 2], 1.0f);
        EXPECT_TRUE(NonZero(s, 2, 1).empty());
    }

    // From 0.2 s to 0.4 s the read position glides over 720 frames.
    const double p[] = {0, 0.2, 0.5, 0.35};
    DelayEffect glide(p, 4, 48000, 1);
    glide.SetParam(1, 0.4);
    std::vector<float> s(360, 0.0f);
    glide.Process(s.data(), 1, 360);
    EXPECT_NEAR(glide.Time(), 0.3f, 1e-4);
    glide.Process(s.data(), 1, 360);
    EXPECT_NEAR(glide.Time(), 0.4f, 1e-4);
    glide.Process(s.data(), 1, 1);
    EXPECT_EQ(glide.Time(), 0.4f);

    // A delay built for two channels leaves the other channels of a six-channel block alone.
    const double q[] = {0, 0.0, 0, 1};
    DelayEffect two(q, 4, 48000, 2);
    std::vector<float> six(size_t(6) * 4, 0.25f);
    two.Process(six.data(), 6, 4);
    for (int f = 0; f < 4; ++f)
        for (int c = 2; c < 6; ++c) EXPECT_EQ(six[size_t(f * 6 + c)], 0.25f);
    // After the device change to six channels every channel echoes.
    two.OnDeviceChanged(48000, 6);
    EXPECT_EQ(two.Line().Channels(), 6);
    std::vector<float> imp(size_t(6) * 3, 0.0f);
    for (int c = 0; c < 6; ++c) imp[size_t(c)] = 1.0f;
    two.Process(imp.data(), 6, 3);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(NonZero(imp, 6, c), std::vector<int32_t>{1}) << c;
}

TEST(AudioEffectDelay, FeedbackRepeatsAndBypassKeepsRecording)
{
    const double p[] = {0, 0.03125, 0.5, 1};  // D = 1500 frames: echoes at 1501, 3002, 4503 ... halving
    DelayEffect delay(p, 4, 48000, 1);
    std::vector<float> s(5000, 0.0f);
    s[0] = 1.0f;
    delay.Process(s.data(), 1, 5000);
    EXPECT_EQ(NonZero(s, 1, 0), (std::vector<int32_t>{1501, 3002, 4503}));
    EXPECT_EQ(s[1501], 1.0f);
    EXPECT_EQ(s[3002], 0.5f);
    EXPECT_EQ(s[4503], 0.25f);
    // Bypassed (frames 5000 to 5099): the dry input passes; the line still records and echoes.
    delay.SetParam(0, 1);
    std::vector<float> t(100, 0.0f);
    t[0] = 1.0f;
    delay.Process(t.data(), 1, 100);
    EXPECT_EQ(NonZero(t, 1, 0), std::vector<int32_t>{0});
    delay.SetParam(0, 0);
    std::vector<float> u(2000, 0.0f);  // frames 5100 to 7099
    delay.Process(u.data(), 1, 2000);
    EXPECT_EQ(NonZero(u, 1, 0), (std::vector<int32_t>{6004 - 5100, 6501 - 5100}));
    EXPECT_EQ(u[6004 - 5100], 0.125f);  // the old tail went on while bypassed
    EXPECT_EQ(u[6501 - 5100], 1.0f);    // the input recorded while bypassed
}

// ---- Reverb ----

TEST(AudioEffectReverb, TuningsFirstEchoMixAndChannelChanges)
{
    const double p[] = {0, 0.5, 0.5, 1};
    Reverb1Effect mono(p, 4, 48000, 1);
    EXPECT_EQ(mono.Channels(), 1);
    EXPECT_EQ(mono.Comb(0, 0).size, 1116);
    EXPECT_EQ(mono.AllPass(0, 3).size, 225);
    Reverb1Effect stereo(p, 4, 48000, 2);
    EXPECT_EQ(stereo.Comb(1, 0).size, 1139);
    EXPECT_EQ(stereo.Comb(1, 7).size, 1640);
    EXPECT_EQ(stereo.AllPass(1, 0).size, 579);
    EXPECT_FLOAT_EQ(stereo.Comb(0, 3).feedback, float(0.5 * double(0.28f) + double(0.7f)));
    EXPECT_FLOAT_EQ(stereo.Comb(0, 3).damp1, float(0.5 * double(0.4f)));

    // An impulse comes back first through the shortest comb: 1116 frames later on the left, 1139 on
    // the right, as 0.015 (the input scale) after four all-passes that each negate a fresh input.
    std::vector<float> s(size_t(2) * 1200, 0.0f);
    s[0] = s[1] = 1.0f;
    stereo.Process(s.data(), 2, 1200);
    EXPECT_EQ(NonZero(s, 2, 0).front(), 1116);
    EXPECT_EQ(NonZero(s, 2, 1).front(), 1139);
    EXPECT_FLOAT_EQ(s[1116 * 2], 0.015f);

    // Mix 0: the input exactly, whatever the size and damping.
    const double dry[] = {0, 1, 0, 0};
    Reverb1Effect none(dry, 4, 48000, 2);
    std::vector<float> in = Noise(2 * 3000, 9), out = in;
    none.Process(out.data(), 2, 3000);
    EXPECT_EQ(out, in);

    // 2 -> 6 channels: channels 2 to 5 are built, 0 and 1 keep their state.
    const ReverbComb before = stereo.Comb(1, 2);
    stereo.OnDeviceChanged(44100, 6);
    EXPECT_EQ(stereo.Channels(), 6);
    EXPECT_EQ(stereo.Comb(1, 2).buffer, before.buffer);
    EXPECT_EQ(stereo.Comb(1, 2).index, before.index);
    EXPECT_EQ(stereo.Comb(1, 2).store, before.store);
    EXPECT_EQ(stereo.Comb(4, 0).size, 1116);
    EXPECT_EQ(stereo.Comb(5, 0).size, 1139);
    std::vector<float> six(size_t(6) * 2000, 0.0f);
    for (int c = 0; c < 6; ++c) six[size_t(c)] = 1.0f;
    stereo.Process(six.data(), 6, 2000);
    EXPECT_EQ(NonZero(six, 6, 4).front(), 1116);
    EXPECT_EQ(NonZero(six, 6, 5).front(), 1139);
    // Back to mono: channels 1 to 5 are freed; a stereo block's right channel then passes.
    stereo.OnDeviceChanged(44100, 1);
    EXPECT_EQ(stereo.Comb(3, 0).buffer, nullptr);
    std::vector<float> two(size_t(2) * 8, 0.5f);
    stereo.Process(two.data(), 2, 8);
    for (int f = 0; f < 8; ++f) EXPECT_EQ(two[size_t(f * 2 + 1)], 0.5f);
}

// ---- Compressor ----

TEST(AudioEffectCompressor, SteadyReductionRatioOneLinkingAndTheFollower)
{
    // 12 dB above a threshold of 0.125 with ratio 4 settles at a reduction of 10^(-9/20).
    const double p[] = {0, 1, 0.125, 4, 0.001, 0.01, 1};
    CompressorEffect comp(p, 7, 48000);
    EXPECT_NEAR(comp.AttackCoefficient(), std::exp(-1.0 / (48000 * 0.05)), 1e-15);  // made for the default
    const float level = float(0.125 * std::pow(10.0, 12.0 / 20.0));
    std::vector<float> s(48000, level);
    comp.Process(s.data(), 1, 48000);
    EXPECT_NEAR(comp.AttackCoefficient(), std::exp(-1.0 / 48.0), 1e-15);  // follows the attack
    EXPECT_NEAR(s.back() / level, std::pow(10.0, -9.0 / 20.0), 1e-4);
    EXPECT_NEAR(comp.Envelope(), 12.0, 1e-3);

    // Silence: the level is 0 dB over, the envelope falls with the release coefficient.
    const double env = comp.Envelope();
    float zero = 0.0f;
    comp.Process(&zero, 1, 1);
    EXPECT_NEAR(comp.Envelope(), env * std::exp(-1.0 / (48000 * 0.01)), 1e-12);

    // Ratio 1: no reduction; the output is the input times the gains.
    const double unity[] = {0, 2, 0.001, 1, 0.001, 0.01, 0.5};
    CompressorEffect flat(unity, 7, 48000);
    std::vector<float> t(1000, 0.4f);
    flat.Process(t.data(), 1, 1000);
    EXPECT_NEAR(t.back(), 0.4f, 1e-6);

    // Threshold 1: full-scale peaks are left alone.
    const double top[] = {0, 1, 1, 8, 0.001, 0.01, 1};
    CompressorEffect ceiling(top, 7, 48000);
    std::vector<float> u(2000, 1.0f);
    ceiling.Process(u.data(), 1, 2000);
    EXPECT_EQ(u.back(), 1.0f);

    // Linked: a loud left (-6 dB) and a quiet right (-20 dB) get the same reduction.
    CompressorEffect linked(p, 7, 48000);
    const float l = float(std::pow(10.0, -6.0 / 20.0)), r = float(std::pow(10.0, -20.0 / 20.0));
    std::vector<float> st(size_t(2) * 4800);
    for (size_t f = 0; f < 4800; ++f) st[2 * f] = l, st[2 * f + 1] = r;
    linked.Process(st.data(), 2, 4800);
    EXPECT_NEAR(st[2 * 4799] / l, st[2 * 4799 + 1] / r, 1e-5);
    EXPECT_LT(st[2 * 4799 + 1] / r, 0.9);  // the quiet channel is reduced too

    // Clamps: threshold 0 -> 0.001, ratio 0.5 -> 1.
    comp.SetParam(2, 0);
    comp.SetParam(3, 0.5);
    EXPECT_EQ(comp.Threshold(), 0.001);
    EXPECT_EQ(comp.Ratio(), 1.0);
}

// ---- Factory and registry ----

TEST(AudioEffectFactory, EveryTypeAndTheRegistry)
{
    for (int32_t type = 0; type < kAudioEffect_Count; ++type) {
        std::shared_ptr<AudioEffect> e = AudioEffect_Create(type, nullptr, 0, 44100, 2);
        ASSERT_NE(e, nullptr) << type;
        std::vector<float> s = Noise(2 * 64, uint32_t(type + 1));
        e->Process(s.data(), 2, 64);  // defaults only; runs
    }
    EXPECT_EQ(AudioEffect_Create(12, nullptr, 0, 48000, 2), nullptr);
    EXPECT_EQ(AudioEffect_Create(-1, nullptr, 0, 48000, 2), nullptr);

    AudioBusManager m;
    const double p[] = {0, 0.5};
    const int32_t id = m.CreateEffect(kAudioEffect_Gain, p, 2, 48000, 2);
    ASSERT_GE(id, 0);
    std::weak_ptr<AudioEffect> watch = m.FindEffect(id);
    EXPECT_EQ(m.CreateEffect(99, p, 2, 48000, 2), -1);
    m.MainBus().SetSlot(0, m.FindEffect(id));
    m.ReleaseEffect(id);
    EXPECT_EQ(m.FindEffect(id), nullptr);
    EXPECT_FALSE(watch.expired());  // the slot still holds it
    m.MainBus().SetSlot(0, nullptr);
    EXPECT_TRUE(watch.expired());
}

// ---- Bad samples ----

// One infinite or NaN sample in a block (a broken voice, a script gain gone wild) may spoil that
// block, but no effect may keep it in its state: the blocks after it come out finite.
TEST(AudioEffectBadSamples, EveryEffectRecoversAfterAnInfiniteOrNaNSample)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int32_t type = 0; type < kAudioEffect_Count; ++type) {
        for (const float bad : {inf, -inf, nan}) {
            std::shared_ptr<AudioEffect> e = AudioEffect_Create(type, nullptr, 0, 48000, 2);
            ASSERT_NE(e, nullptr) << type;
            std::vector<float> s = Noise(2 * 256, 7);
            s[2 * 100] = bad;
            s[2 * 101 + 1] = bad;
            e->Process(s.data(), 2, 256);
            // The first second lets every line hand back what it took in (the default delay is
            // 0.2 s, the reverb's lines far shorter); the half second after it, over two echoes of
            // the delay, must be finite throughout.
            bool finite = true;
            for (int32_t block = 0; block < 300 && finite; ++block) {
                s = Noise(2 * 256, uint32_t(block + 2));
                e->Process(s.data(), 2, 256);
                if (block < 200) continue;
                for (float v : s) finite = finite && std::isfinite(v);
            }
            EXPECT_TRUE(finite) << "type " << type << " after " << bad;
        }
    }
    // The compressor's envelope itself is back to a real level.
    const double p[] = {0, 1, 0.125, 4, 0.001, 0.01, 1};
    CompressorEffect comp(p, 7, 48000);
    float frame[2] = {inf, 0.5f};
    comp.Process(frame, 2, 1);
    std::vector<float> quiet(2 * 4800, 0.01f);
    comp.Process(quiet.data(), 2, 4800);
    EXPECT_NEAR(comp.Envelope(), 0.0, 1e-6);
    EXPECT_NEAR(quiet.back(), 0.01f, 1e-6);
}
