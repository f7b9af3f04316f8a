// Source gains (distance models, cone, Doppler, panning) and the speaker layouts with their panning
// tables. Expected values come from the formulas, computed here.
#include <cmath>

#include "AudioTestUtil.h"

using namespace audiotest;

namespace {

struct GainsFixture {
    AudioContext* c = AudioContext_Create(nullptr);
    ALCdevice_struct dev;
    ALSource s;
    float out[10];
    explicit GainsFixture(uint32_t format = KZAL_FORMAT_STEREO16)
    {
        dev.format = format;
        InitPanning(&dev);
    }
    ~GainsFixture() { AudioContext_Destroy(c); }
    void At(float x, float y, float z)
    {
        s.position[0] = x;
        s.position[1] = y;
        s.position[2] = z;
    }
    const float* Run(float gain = 1.0f, bool panning = true)
    {
        Source_ComputeGains(&s, c, &dev, gain, out, panning);
        return out;
    }
};

const float kRoot2 = 0.70710677f;

}  // namespace

TEST(AudioGains, PanIndexOfTheFourDirections)
{
    EXPECT_EQ(Source_PanIndex(1, 0), 0);
    EXPECT_EQ(Source_PanIndex(0, 1), 128);
    EXPECT_EQ(Source_PanIndex(-1, 0), 256);
    EXPECT_EQ(Source_PanIndex(0, -1), 384);
    EXPECT_EQ(Source_PanIndex(0, 0), 0);
    EXPECT_EQ(Source_PanIndex(1, 1), 64);
    EXPECT_EQ(Source_PanIndex(-1, -1), 320);  // 512 - (256 - 64)
}

TEST(AudioGains, PanningAroundTheListener)
{
    GainsFixture g;  // default listener: at (0,0,-1), up (0,1,0); model 0xD002, ref 1
    struct Row {
        float x, z;
        float left, right;
    };
    // Distance 2 halves the gain (inverse clamped: 1 / ((2 - 1) + 1)); r = 1 takes the table entry.
    const Row rows[] = {
        {0, -2, 0.5f * kRoot2, 0.5f * kRoot2},  // ahead: entry 0
        {2, 0, 0.0f, 0.5f},                     // right: entry 128
        {-2, 0, 0.5f, 0.0f},                    // left: entry 384
        {0, 2, 0.5f * kRoot2, 0.5f * kRoot2},   // behind: entry 256
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.z);
        g.At(r.x, 0, r.z);
        g.Run();
        EXPECT_NEAR(g.out[0], r.left, 1e-6);
        EXPECT_NEAR(g.out[1], r.right, 1e-6);
        EXPECT_EQ(g.out[2], 0.0f);
        EXPECT_EQ(g.out[9], 1.0f);  // at rest: no Doppler shift
    }
    // Inside the reference distance the gains blend towards 1/sqrt(n) on every channel.
    g.At(0.5f, 0, 0);
    g.Run();
    EXPECT_NEAR(g.out[1], 0.5f * 1.0f + 0.5f / std::sqrt(2.0f), 1e-6);
    EXPECT_NEAR(g.out[0], 0.5f * 0.0f + 0.5f / std::sqrt(2.0f), 1e-6);
    // Panning switched off: the plain gain everywhere.
    g.At(2, 0, 0);
    g.Run(1.0f, false);
    EXPECT_FLOAT_EQ(g.out[0], 0.5f);
    EXPECT_FLOAT_EQ(g.out[1], 0.5f);
}

TEST(AudioGains, DistanceModels)
{
    struct Row {
        int32_t model;
        float ref, max, rolloff, d, minGain;
        float expect;
    };
    const Row rows[] = {
        {KZAL_INVERSE_DISTANCE_CLAMPED, 1, 10, 1, 0.5f, 0, 1.0f},
        {KZAL_INVERSE_DISTANCE_CLAMPED, 1, 10, 1, 5, 0, 0.2f},
        {KZAL_INVERSE_DISTANCE_CLAMPED, 1, 10, 1, 20, 0, 0.1f},
        {KZAL_INVERSE_DISTANCE_CLAMPED, 5, 2, 1, 20, 0, 1.0f},  // max < ref
        {KZAL_INVERSE_DISTANCE, 1, 10, 1, 20, 0, 1.0f / 20},
        {KZAL_LINEAR_DISTANCE, 1, 11, 1, 6, 0, 0.5f},
        {KZAL_LINEAR_DISTANCE, 1, 11, 1, 20, 0, 0.0f},
        {KZAL_LINEAR_DISTANCE, 1, 11, 2, 11, 0, 0.0f},      // attenuation -1: the minimum gain decides
        {KZAL_LINEAR_DISTANCE, 1, 11, 2, 11, 0.25f, 0.25f},
        {KZAL_LINEAR_DISTANCE_CLAMPED, 1, 11, 1, 0.5f, 0, 1.0f},
        {KZAL_EXPONENT_DISTANCE, 1, 100, 1, 4, 0, 0.25f},
        {KZAL_EXPONENT_DISTANCE_CLAMPED, 1, 2, 2, 4, 0, 0.25f},  // clamped to 2: 2^-2
        {KZAL_LINEAR_INVERSE_DISTANCE, 1, 11, 1, 6, 0, float(std::pow(5.0 / 10.0, 6.0 / 11.0) * (1.0 / 6.0))},
        {KZAL_LINEAR_EXPONENT_DISTANCE, 1, 11, 1, 6, 0, float(std::pow(5.0 / 10.0, 6.0 / 11.0) / 6.0)},
        {0, 1, 11, 1, 6, 0, 1.0f},
        {0x1234, 1, 11, 1, 6, 0, 1.0f},
        // At the reference and the maximum distance exactly.
        {KZAL_INVERSE_DISTANCE, 2, 10, 1, 2, 0, 1.0f},
        {KZAL_INVERSE_DISTANCE_CLAMPED, 1, 10, 1, 10, 0, 0.1f},
        {KZAL_LINEAR_DISTANCE, 1, 11, 1, 1, 0, 1.0f},
        {KZAL_LINEAR_DISTANCE_CLAMPED, 1, 11, 1, 11, 0, 0.0f},
        {KZAL_LINEAR_DISTANCE_CLAMPED, 1, 11, 0.5f, 11, 0, 0.5f},
        {KZAL_EXPONENT_DISTANCE, 2, 10, 3, 2, 0, 1.0f},
        {KZAL_EXPONENT_DISTANCE_CLAMPED, 1, 10, 1, 10, 0, 0.1f},
        {KZAL_LINEAR_INVERSE_DISTANCE, 1, 11, 1, 1, 0, 1.0f},
        {KZAL_LINEAR_INVERSE_DISTANCE, 1, 11, 1, 11, 0, 0.0f},
        {KZAL_LINEAR_EXPONENT_DISTANCE, 1, 11, 1, 1, 0, 1.0f},
        {KZAL_LINEAR_EXPONENT_DISTANCE, 1, 11, 1, 11, 0, 0.0f},
        {KZAL_INVERSE_DISTANCE_CLAMPED, 3, 3, 1, 7, 0, 1.0f},  // reference = maximum
        {KZAL_LINEAR_DISTANCE, 3, 3, 1, 7, 0, 1.0f},
        // Zero distances: the source on the listener, or a reference distance of 0.
        {KZAL_INVERSE_DISTANCE, 1, 10, 1, 0, 0, 1.0f},     // divisor 0
        {KZAL_INVERSE_DISTANCE, 1, 10, 0.5f, 0, 0, 2.0f},  // divisor 0.5
        {KZAL_INVERSE_DISTANCE_CLAMPED, 1, 10, 1, 0, 0, 1.0f},
        {KZAL_EXPONENT_DISTANCE, 1, 10, 1, 0, 0, 1.0f},
        {KZAL_LINEAR_EXPONENT_DISTANCE, 1, 11, 1, 0, 0, 1.0f},
        {KZAL_INVERSE_DISTANCE, 0, 10, 1, 5, 0, 1.0f},
        {KZAL_INVERSE_DISTANCE_CLAMPED, 0, 10, 1, 5, 0, 1.0f},
        {KZAL_LINEAR_DISTANCE, 0, 0, 1, 5, 0, 1.0f},
        {KZAL_LINEAR_DISTANCE_CLAMPED, 0, 10, 1, 0, 0, 1.0f},
        {KZAL_EXPONENT_DISTANCE_CLAMPED, 0, 10, 1, 5, 0, 1.0f},
        {KZAL_LINEAR_INVERSE_DISTANCE, 0, 10, 1, 5, 0, 1.0f},
        {KZAL_LINEAR_EXPONENT_DISTANCE, 0, 10, 1, 5, 0, 1.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.model << std::dec << " d=" << r.d);
        GainsFixture g;
        g.s.flat = true;
        g.s.distanceModel = r.model;
        g.s.referenceDistance = r.ref;
        g.s.maxDistance = r.max;
        g.s.rolloffFactor = r.rolloff;
        g.s.minGain = r.minGain;
        g.At(0, 0, -r.d);
        g.Run();
        EXPECT_NEAR(g.out[0], r.expect, 1e-6);
        EXPECT_EQ(g.out[0], g.out[1]);  // flat: the same gain on every channel
        EXPECT_EQ(g.out[9], 1.0f);
    }
}

TEST(AudioGains, ConeAndListenerGain)
{
    GainsFixture g;
    g.s.flat = true;
    g.At(0, 0, -1);
    g.s.direction[2] = -1;  // pointing away from the listener: theta = 180
    g.s.coneInnerAngle = 90;
    g.s.coneOuterAngle = 170;
    g.s.coneOuterGain = 0.25f;
    g.Run();
    EXPECT_FLOAT_EQ(g.out[0], 0.25f);
    g.s.coneOuterAngle = 270;  // theta 180 inside the ramp from 90 to 270: halfway
    g.Run();
    EXPECT_NEAR(g.out[0], 1.0f + 0.5f * (0.25f - 1.0f), 1e-6);
    g.s.coneInnerAngle = 360;  // a wide inner angle does not hide an outer angle below theta
    g.s.coneOuterAngle = 120;
    g.Run();
    EXPECT_FLOAT_EQ(g.out[0], 0.25f);
    g.s.coneInnerAngle = 90;
    g.s.direction[2] = 1;  // towards the listener: theta 0, inside the inner cone
    g.c->listenerGain = 0.5f;
    g.Run(0.8f);
    EXPECT_FLOAT_EQ(g.out[0], 0.4f);
}

TEST(AudioGains, DopplerShift)
{
    GainsFixture g;
    g.At(0, 0, -10);
    g.Run();
    EXPECT_EQ(g.out[9], 1.0f);
    g.s.velocity[2] = 34.33f;  // towards the listener
    g.Run();
    EXPECT_NEAR(g.out[9], 343.3 / (343.3 - 34.33), 1e-4);
    EXPECT_NEAR(g.out[9], 1.111, 1e-3);
    g.s.dopplerFactor = 0.0f;
    g.Run();
    EXPECT_EQ(g.out[9], 1.0f);
    g.s.dopplerFactor = 1.0f;
    g.s.flat = true;  // a flat source is never shifted
    g.Run();
    EXPECT_EQ(g.out[9], 1.0f);
}

TEST(AudioGains, LowFrequencyChannelGetsThePlainGain)
{
    GainsFixture g(KZAL_FORMAT_51CHN32);
    g.At(3, 0, 0);  // right, distance 3: G = 1/3
    g.Run();
    EXPECT_NEAR(g.out[3], 1.0f / 3, 1e-6);  // output position 3 is the low-frequency channel
    EXPECT_EQ(g.out[6], 0.0f);
    for (int k = 0; k < 512; ++k) ASSERT_EQ(g.dev.panTable[k][3], 0.0f) << k;
}

TEST(AudioLayouts, StereoPanningTable)
{
    ALCdevice_struct d;
    InitPanning(&d);  // the base device's format: stereo 16-bit
    EXPECT_EQ(d.speakerCount, 2);
    EXPECT_NEAR(d.panTable[0][0], std::cos(M_PI / 4), 1e-6);
    EXPECT_NEAR(d.panTable[0][1], std::sin(M_PI / 4), 1e-6);
    EXPECT_NEAR(d.panTable[128][1], 1.0, 1e-6);
    EXPECT_NEAR(d.panTable[128][0], 0.0, 1e-6);
    EXPECT_NEAR(d.panTable[384][0], 1.0, 1e-6);
    EXPECT_NEAR(d.panTable[384][1], 0.0, 1e-6);
    EXPECT_NEAR(d.panTable[256][0], 0.7071, 1e-4);  // the wrap rule behind the listener
    EXPECT_NEAR(d.panTable[256][1], 0.7071, 1e-4);
    EXPECT_EQ(GetConfigInt("", "stereodup", 0), 0);
    EXPECT_STREQ(GetConfigString("", "layout", "x"), "x");
}

TEST(AudioLayouts, OutputOrdersAndUnpannedFormats)
{
    struct Row {
        uint32_t format;
        int32_t count;
        std::vector<int32_t> order;
    };
    const Row rows[] = {
        {KZAL_FORMAT_MONO_FLOAT32, 1, {2}},
        {KZAL_FORMAT_STEREO8, 2, {0, 1}},
        {KZAL_FORMAT_QUAD16, 4, {0, 1, 4, 5}},
        {KZAL_FORMAT_51CHN16, 6, {0, 1, 2, 3, 4, 5}},
        {KZAL_FORMAT_61CHN32, 7, {0, 1, 2, 3, 6, 7, 8}},
        {KZAL_FORMAT_71CHN8, 8, {0, 1, 2, 3, 4, 5, 7, 8}},
    };
    for (const Row& r : rows) {
        ALCdevice_struct d;
        d.format = r.format;
        InitPanning(&d);
        EXPECT_EQ(d.speakerCount, r.count) << std::hex << r.format;
        EXPECT_EQ(std::vector<int32_t>(d.speakerOrder, d.speakerOrder + r.count), r.order) << std::hex << r.format;
    }
    // Mono: every direction is the centre speaker alone.
    ALCdevice_struct mono;
    mono.format = KZAL_FORMAT_MONO16;
    InitPanning(&mono);
    EXPECT_EQ(mono.panTable[200][2], 1.0f);
    // Rear and 64-bit float formats keep a zero table and the constructed count and order.
    for (uint32_t f : {KZAL_FORMAT_REAR16, KZAL_FORMAT_STEREO_DOUBLE}) {
        ALCdevice_struct d;
        d.format = f;
        InitPanning(&d);
        EXPECT_EQ(d.speakerCount, 0);
        for (int k = 0; k < 512; ++k)
            for (int c = 0; c < 9; ++c) ASSERT_EQ(d.panTable[k][c], 0.0f);
    }
}

// Entries of the wider layouts at directions worked out by hand from the speaker angles: a
// direction on a speaker gives that speaker alone, one between two speakers splits by cos and sin
// of the angle scaled to a quarter turn, and behind the listener the pair that wraps around is used.
TEST(AudioLayouts, WideLayoutPanningEntries)
{
    enum { FL = 0, FR = 1, FC = 2, BL = 4, BR = 5, BC = 6, SL = 7, SR = 8 };
    const float c675 = 0.38268343f, s675 = 0.92387953f;  // cos and sin of 67.5 degrees
    struct Row {
        uint32_t format;
        int k;
        std::vector<std::pair<int, float>> gains;  // every other channel is 0
    };
    const Row rows[] = {
        {KZAL_FORMAT_QUAD16, 0, {{FL, kRoot2}, {FR, kRoot2}}},
        {KZAL_FORMAT_QUAD16, 64, {{FR, 1.0f}}},                    // 45 degrees: on front right
        {KZAL_FORMAT_51CHN16, 0, {{FC, 1.0f}}},
        {KZAL_FORMAT_51CHN16, 128, {{FR, c675}, {BR, s675}}},      // 90: 60 of the 80 from 30 to 110
        {KZAL_FORMAT_61CHN16, 256, {{BC, 1.0f}}},                  // behind: on back centre
        {KZAL_FORMAT_61CHN16, 384, {{SL, 1.0f}}},                  // -90: on side left
        {KZAL_FORMAT_71CHN16, 256, {{BR, kRoot2}, {BL, kRoot2}}},  // 180: between 150 and -150
        {KZAL_FORMAT_71CHN16, 192, {{SR, c675}, {BR, s675}}},      // 135: 45 of the 60 from 90 to 150
    };
    for (const Row& r : rows) {
        ALCdevice_struct d;
        d.format = r.format;
        InitPanning(&d);
        float want[9] = {};
        for (const auto& g : r.gains) want[g.first] = g.second;
        for (int c = 0; c < 9; ++c)
            EXPECT_NEAR(d.panTable[r.k][c], want[c], 1e-5) << std::hex << r.format << std::dec << " entry " << r.k
                                                            << " channel " << c;
    }
}

TEST(AudioLayouts, FormatQueries)
{
    EXPECT_EQ(Format_Channels(KZAL_FORMAT_71CHN16), 8);
    EXPECT_EQ(Format_BytesPerSample(KZAL_FORMAT_STEREO_DOUBLE), 8);
    EXPECT_EQ(Format_Channels(0x10004), 4);
    EXPECT_EQ(Format_Channels(KZAL_FORMAT_REAR16), 0);
    EXPECT_EQ(Format_Channels(0x9999), 0);
    EXPECT_EQ(Format_ForDevice(6, 4), KZAL_FORMAT_51CHN32);
    EXPECT_EQ(Format_ForDevice(3, 2), 0u);
}

// Positions and gains out of float range give a silent, unshifted source instead of NaN gains.
TEST(AudioGains, NonFinitePositionsAndGainsAreSilent)
{
    const float inf = INFINITY, nan = NAN;
    struct Row {
        const char* what;
        float x, listenerX, gain;
    };
    for (const Row& r : {Row{"NaN position", nan, 0, 1}, Row{"infinite position", inf, 0, 1},
                         Row{"NaN listener", 1, nan, 1}, Row{"infinite gain far away", 1e30f, 0, inf}}) {
        GainsFixture f;
        f.s.distanceModel = KZAL_INVERSE_DISTANCE;
        f.s.referenceDistance = 1;
        f.s.dopplerFactor = 1;
        f.s.velocity[0] = 10;
        f.c->listenerPosition[0] = r.listenerX;
        f.At(r.x, 0, 0);
        const float* g = f.Run(r.gain);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(g[i], 0.0f) << r.what << " channel " << i;
        EXPECT_EQ(g[9], 1.0f) << r.what;
    }
}
