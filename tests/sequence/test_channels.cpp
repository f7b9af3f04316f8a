// Parameter tracks: baking rows from keyframes and curves, evaluating them, colour composition and
// the audio-effect rows.
#include "SequenceFixture.h"
#include "tests/common/ConsoleCapture.h"
#include <cmath>

namespace {

class ChannelTest : public SequenceTest {
protected:
    static CSequenceRealTrack* RealTrack(bool interpolate)
    {
        auto* t = new CSequenceRealTrack();
        t->interpolation = interpolate;
        return t;
    }
    static void AddReal(CSequenceParameterTrack* t, float frame, float length, std::initializer_list<CTrackKeyBase*> keys,
                        bool stretch = false)
    {
        ASSERT_TRUE(t->keyframes->AddKeyframe(frame, length, stretch, false, Keys(keys)));
    }
    static std::vector<std::pair<float, float>> Row(const CSequenceParameterTrack* t, int32_t row)
    {
        std::vector<std::pair<float, float>> out;
        for (int32_t i = 0; i < t->RowSampleCount(row); ++i) out.push_back({t->RowSamples(row)[i].x, t->RowSamples(row)[i].y});
        return out;
    }
    static float Eval(CSequenceParameterTrack* t, int32_t row, float time, bool* ok = nullptr)
    {
        float v = -12345;
        bool r = t->EvaluateChannel(row, time, 60, &v);
        if (ok) *ok = r;
        return v;
    }
};

using Samples = std::vector<std::pair<float, float>>;

TEST_F(ChannelTest, RealTracksInterpolateOrHoldTheirKeyframes)
{
    CSequenceRealTrack* lerp = RealTrack(true);
    CSequenceRealTrack* hold = RealTrack(false);
    CSequenceRealTrack* stretched = RealTrack(true);
    for (CSequenceRealTrack* t : {lerp, hold}) {
        AddReal(t, 0, 1, {RealKey(0, 1)});
        AddReal(t, 10, 1, {RealKey(0, 5)});
    }
    AddReal(stretched, 0, 1, {RealKey(0, 1)}, true);
    AddReal(stretched, 10, 1, {RealKey(0, 5)});
    const struct {
        CSequenceParameterTrack* track;
        float time, value;
    } cases[] = {
        {lerp, 5, 3},        {lerp, 2.5f, 2},       {lerp, -4, 1},       {lerp, 70, 5},
        {hold, 5, 1},        {hold, 10, 5},
        {stretched, 9.99f, 1}, {stretched, 5, 1},   {stretched, 10, 5},
    };
    for (const auto& c : cases) EXPECT_NEAR(Eval(c.track, 0, c.time), c.value, 1e-5) << c.time;
    EXPECT_EQ(Row(stretched, 0), (Samples{{0, 1}, {10, 1}, {10, 5}}));
}

TEST_F(ChannelTest, HeldValuesEndAtTheKeyframesEndAndAColourFrameEarlier)
{
    CSequenceRealTrack* real = RealTrack(true);
    AddReal(real, 0, 8, {RealKey(0, 2)});
    EXPECT_NEAR(Eval(real, 0, 4), 2, 1e-6);
    EXPECT_EQ(Row(real, 0), (Samples{{0, 2}, {8, 2}}));

    auto* colour = new CSequenceColorTrack();
    auto* key = new CColorTrackKey();
    key->channel = 0;
    key->colour = 0x80FF3300u; // alpha 0x80, blue 0xFF, green 0x33, red 0x00
    ASSERT_TRUE(colour->keyframes->AddKeyframe(0, 8, false, false, Keys({key})));
    SequenceChannelValue out;
    ASSERT_TRUE(colour->GetChannelSource(0, 3, 60, &out));
    EXPECT_EQ(out.colour, 0x80FF3300u);
    // Every row falls back to the one key; each holds its own component until frame 7.
    EXPECT_EQ(Row(colour, 0), (Samples{{0, 128 / 255.0f}, {7, 128 / 255.0f}}));
    EXPECT_EQ(Row(colour, 3), (Samples{{0, 1}, {7, 1}}));
    EXPECT_EQ(Row(colour, 2), (Samples{{0, 0x33 / 255.0f}, {7, 0x33 / 255.0f}}));

    // A stretched keyframe holds up to its successor (a colour one frame earlier); the last one to
    // the sequence's length + 1.
    CSequenceRealTrack* s = RealTrack(false);
    AddReal(s, 0, 1, {RealKey(0, 1)}, true);
    AddReal(s, 20, 1, {RealKey(0, 2)}, true);
    Eval(s, 0, 0);
    EXPECT_EQ(Row(s, 0), (Samples{{0, 1}, {20, 1}, {20, 2}, {61, 2}}));
}

TEST_F(ChannelTest, ColourComponentsAreClampedToABytesRange)
{
    // A colour keyframe whose key takes its values from a four-channel curve: alpha 255, red -50,
    // green 382.5 and blue 127.5, scaled by 1/255 into rows of 1, -0.196, 1.5 and 0.5.
    auto flat = [](float v) { return Channel(ANIMCURVE_LINEAR, 16, {{0, v}, {1, v}}); };
    CAnimCurve* curve = TableCurve({flat(255), flat(-50), flat(382.5f), flat(127.5f)});
    auto* track = new CSequenceColorTrack();
    auto* key = new CColorTrackKey();
    key->channel = 0;
    key->curveIndex = curve->index;
    ASSERT_TRUE(track->keyframes->AddKeyframe(0, 10, false, false, Keys({key})));
    SequenceChannelValue out;
    ASSERT_TRUE(track->GetChannelSource(0, 5, 60, &out));
    EXPECT_EQ(out.colour, (255u << 24) | (127u << 16) | (255u << 8) | 0u);
    // A disabled track or one without keyframes is no source.
    track->SetTag(new TagDisable());
    EXPECT_FALSE(track->GetChannelSource(0, 5, 60, &out));
    EXPECT_FALSE((new CSequenceColorTrack())->GetChannelSource(0, 5, 60, &out));
}

TEST_F(ChannelTest, CurvesStretchOverTheKeyframeAndLendChannelsToOtherRows)
{
    CAnimCurve* curve = TableCurve({Channel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 10}}),
                                    Channel(ANIMCURVE_LINEAR, 16, {{0, 100}, {1, 200}})});
    CSequenceRealTrack* position = RealTrack(true);
    AddReal(position, 20, 10, {RealKey(0, 0, curve->index)});
    EXPECT_NEAR(Eval(position, 0, 25), 5, 1e-5);
    EXPECT_NEAR(Eval(position, 1, 25), 150, 1e-4); // row 1 from the curve's channel 1
    EXPECT_NEAR(Eval(position, 2, 25), 150, 1e-4); // past the channels: the last one
    EXPECT_EQ(Row(position, 1), (Samples{{20, 100}, {30, 200}}));
    // Without a curve, a key in channel 0 gives row 1 nothing.
    CSequenceRealTrack* plain = RealTrack(true);
    AddReal(plain, 0, 10, {RealKey(0, 3)});
    bool ok = true;
    Eval(plain, 1, 5, &ok);
    EXPECT_FALSE(ok);
    EXPECT_NEAR(Eval(plain, 0, 5), 3, 1e-6);

    // A changed curve point rebakes the track through the stamps.
    curve->channels[0]->points[1]->value = 20;
    curve->channels[0]->points[1]->MarkChanged();
    EXPECT_NEAR(Eval(position, 0, 25), 10, 1e-5);
    // So does a keyframe added later.
    AddReal(position, 40, 1, {RealKey(0, 7)});
    EXPECT_NEAR(Eval(position, 0, 45), 7, 1e-6);

    // A key naming an empty slot says so at each bake and contributes nothing.
    CConsoleCapture console;
    CSequenceRealTrack* missing = RealTrack(true);
    AddReal(missing, 0, 10, {RealKey(0, 0, 57)});
    Eval(missing, 0, 5, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(console.Has("Could not find anim curve.\n"));
}

TEST_F(ChannelTest, ARowNeverBakedIsBakedWhenAskedFor)
{
    CSequenceRealTrack* t = RealTrack(true);
    AddReal(t, 0, 1, {RealKey(0, 1), RealKey(1, 2), RealKey(2, 3)});
    t->BakeChannel(2, 60); // rows 0 and 1 now exist, never baked
    EXPECT_EQ(t->sampleCounts[0], -1);
    EXPECT_NEAR(Eval(t, 2, 0), 3, 1e-6);
    EXPECT_NEAR(Eval(t, 0, 0), 1, 1e-6);
    EXPECT_NEAR(Eval(t, 1, 0), 2, 1e-6);
}

const SequenceAudioParam kFixtureParams[] = {
    {"bypass", 0, 1, 0, true},
    {"gain", 0, 10, 0.5, false},
    {"steps", 0, 16, 2, true},
};
SequenceAudioParamTable FixtureTable(KZObjectBase*) { return {kFixtureParams, 3}; }

TEST_F(ChannelTest, AudioEffectRowsRampFromTheDefaultAndHoldBypass)
{
    Sequence_AudioServices().effectParams = FixtureTable;
    auto* track = new CSequenceAudioEffectTrack();
    track->SetEffect(NewStruct());
    track->interpolation = 1;
    auto key = [](int32_t channel, float value) {
        auto* k = new CAudioEffectTrackKey();
        k->channel = channel;
        k->value = value;
        return static_cast<CTrackKeyBase*>(k);
    };
    // Length 2: each row holds two samples, (10, v) and (12, v).
    ASSERT_TRUE(track->keyframes->AddKeyframe(10, 2, false, false, Keys({key(0, 1), key(1, 1.5f), key(2, 10)})));
    const struct {
        int32_t row;
        float time, value;
    } cases[] = {
        {1, 0, 0.5f}, {1, 5, 1.0f}, {1, 10, 1.5f}, {1, 20, 1.5f},
        {2, 2.5f, 4}, {2, 3, 4},    {2, 5, 6},     // whole numbers round down: 4.4 -> 4
        {0, 0, 0},    {0, 9.9f, 0}, {0, 10, 1},    // bypass switches at the keyframe
    };
    for (const auto& c : cases) EXPECT_NEAR(Eval(track, c.row, c.time), c.value, 1e-5) << c.row << " @ " << c.time;

    // A first keyframe at 0 leaves a zero-width ramp before it: its first value, never NaN.
    auto* early = new CSequenceAudioEffectTrack();
    early->SetEffect(NewStruct());
    early->interpolation = 1;
    ASSERT_TRUE(early->keyframes->AddKeyframe(0, 1, false, false, Keys({key(1, 3)})));
    ASSERT_TRUE(early->keyframes->AddKeyframe(5, 1, false, false, Keys({key(1, 4)})));
    float v = Eval(early, 1, -1);
    EXPECT_FALSE(std::isnan(v));
    EXPECT_EQ(v, 0.5f);
    // Without interpolation the default stands before the first keyframe.
    early->interpolation = 0;
    EXPECT_EQ(Eval(early, 1, -1), 0.5f);
    EXPECT_EQ(Eval(early, 1, 2), 3.0f);

    // subType 34 drives a bus: its table's gain (default 1) is the ramp's start.
    auto* bus = new CSequenceAudioEffectTrack();
    bus->subType = kAudioEffectSubTypeBus;
    bus->interpolation = 1;
    ASSERT_TRUE(bus->keyframes->AddKeyframe(10, 2, false, false, Keys({key(0, 1), key(1, 3)})));
    EXPECT_NEAR(Eval(bus, 1, 5), 2, 1e-6);
    EXPECT_EQ(Eval(bus, 0, 5), 0.0f);
}

} // namespace
