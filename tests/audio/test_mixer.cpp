// Mixer goldens on the stepped WAV device. Every expected sample is computed here from the input
// samples and the mixing rules (resampling positions, channel gains, ramps), not by the mixer.
#include <algorithm>
#include <cmath>

#include "AudioTestUtil.h"

using namespace audiotest;

namespace {

// Dividing by 32768, a power of two, is exact in float, so expected samples built with k16 can
// often be compared for equality: -32768 becomes -1.0 and 32767 stays just below 1.
constexpr float k16 = 1.0f / 32768.0f;

int32_t SampleOffset(int32_t src)
{
    // Starts at -1, which is no valid offset, so a query that wrote nothing could not pass for a
    // source standing at frame 0.
    int32_t v = -1;
    kzalGetSourcei(src, KZAL_SAMPLE_OFFSET, &v);
    return v;
}

}  // namespace

// The second step has to go on from the position the first one stored, so a frame lost or repeated
// between blocks would shift the second half. The 1000-frame buffer outlasts the 960 frames mixed,
// which keeps the end of the source out of the comparison.
TEST(AudioMixer, PitchOneCopiesSamplesUnchanged)
{
    Core core("pitch1", 2, EAudioSampleFormat::S16);
    const auto s = Ramp16(1000);
    const int32_t src = MakeSource(MakeBuffer(s, KZAL_FORMAT_MONO16));
    kzalSourcePlay(src);
    core.Step(480);
    EXPECT_EQ(SampleOffset(src), 480);
    // Source ids count from 1 while sourceById counts from 0, hence the -1. The fraction has to
    // stay 0 here: a remainder would make the next block interpolate, and the exact comparison
    // below would fail.
    EXPECT_EQ(core.ctx->sourceById[size_t(src) - 1]->sampleFraction, 0u);
    core.Step(480);
    const WavData w = core.Read();
    ASSERT_EQ(w.Frames(), 960u);
    for (size_t f = 0; f < 960; ++f) {
        ASSERT_EQ(w.i[2 * f], s[f]) << f;
        ASSERT_EQ(w.i[2 * f + 1], s[f]) << f;
    }
}

TEST(AudioMixer, SampleConversionAndClipping)
{
    {
        Core core("convert_f32", 1, EAudioSampleFormat::F32);
        const std::vector<int16_t> s = {-32768, 32767, 0, 1, -1};
        kzalSourcePlay(MakeSource(MakeBuffer(s, KZAL_FORMAT_MONO16)));
        core.Step(5);
        const WavData w = core.Read();
        EXPECT_EQ(w.f[0], -1.0f);
        EXPECT_EQ(w.f[1], 32767.0f / 32768.0f);
        EXPECT_EQ(w.f[3], 1.0f / 32768.0f);
    }
    {
        Core core("convert_s16", 1, EAudioSampleFormat::S16);
        const std::vector<float> s = {1.5f, -1.5f, 0.25f, -0.25f, 0.99999f};
        kzalSourcePlay(MakeSource(MakeBuffer(s, KZAL_FORMAT_MONO_FLOAT32)));
        core.Step(5);
        const WavData w = core.Read();
        // 1.5 and -1.5 would scale to 49152 and -49152, outside 16 bits, so they are held at the
        // two ends of the range instead of wrapping to the opposite sign.
        const std::vector<int16_t> expect = {32767, -32768, 8192, -8192, 32767};  // 0.99999 * 32768 = 32767.67
        EXPECT_EQ(w.i, expect);
    }
}

TEST(AudioMixer, StartScheduledInsideTheBlock)
{
    ManualClockScope clock(1000000000);
    Core core("scheduled", 1, EAudioSampleFormat::F32);
    const auto s = Ramp16(2000);
    const int32_t src = MakeSource(MakeBuffer(s, KZAL_FORMAT_MONO16));
    core.Step(480);  // the last mix time is now 1 s
    EXPECT_EQ(AudioMixer_LastMixTime(), 1000000000);
    // 2083334 ns after the last mix is 100.00003 frames at 48 kHz: the source starts at frame 100.
    KZAL_SetNextStartTime(1000000000 + 2083334);
    kzalSourcePlay(src);
    // 10 ms is 480 frames at 48 kHz, so the manual clock moves by just the block that is mixed
    // next. The first 100 frames of that block stay silent and 380 are played.
    ManualNow() += 10000000;
    core.Step(480);
    EXPECT_EQ(SampleOffset(src), 380);
    // The offset counts device frames, whatever the buffer's rate: a 24 kHz buffer also starts at
    // device frame 100 and advances 190 of its own frames.
    const int32_t slow = MakeSource(MakeBuffer(s, KZAL_FORMAT_MONO16, 24000));
    // The clock stands still for this step, so the last mix time is still ManualNow() when the
    // next start time is derived from it. The step also moves the first source on to its frame
    // 860, which is where the check of the last block picks it up.
    core.Step(480);
    KZAL_SetNextStartTime(ManualNow() + 2083334);  // 100 frames after this last mix
    ManualNow() += 10000000;
    kzalSourcePlay(slow);
    core.Step(480);
    EXPECT_EQ(SampleOffset(slow), 190);
    const WavData w = core.Read();
    for (size_t f = 480; f < 580; ++f) ASSERT_EQ(w.f[f], 0.0f) << f;
    for (size_t f = 580; f < 960; ++f) ASSERT_EQ(w.f[f], float(s[f - 580]) * k16) << f;
    const size_t b = 1440;  // the slow source's block; the first source goes on playing beside it
    for (size_t f = 0; f < 480; ++f) {
        const float first = float(s[380 + 480 + f]) * k16;
        float slowPart = 0.0f;
        if (f >= 100) {
            const size_t k = f - 100;
            // The 24 kHz buffer advances half a frame per device frame. Even k falls on a stored
            // sample, odd k halfway between two: k = 3 is position 1.5, half of s[1] plus half of
            // s[2].
            slowPart = k % 2 ? float(s[k / 2]) * k16 * 0.5f + float(s[k / 2 + 1]) * k16 * 0.5f : float(s[k / 2]) * k16;
        }
        ASSERT_NEAR(w.f[b + f], first + slowPart, 1e-6) << f;
    }
}

namespace {
// A stream handing out prepared chunks, recording the buffers handed back.
struct FakeStream : IKzalSourceStream {
    std::vector<KzalStreamChunk> ready;
    std::vector<int32_t> takenBack;
    // References are only counted. The stream lives on the test's stack, so Release must not
    // delete it; the count shows when the source takes hold of the stream and when it lets go.
    int refs = 0;
    void AddRef() override { ++refs; }
    void Release() override { --refs; }
    void Reset() override {}
    void TakeBackBuffer(int32_t id) override { takenBack.push_back(id); }
    bool NextFilledChunk(KzalStreamChunk* c) override
    {
        // With nothing left the chunk is not written, and false is the only sign that the stream
        // has run dry. Otherwise the front chunk is copied out before erase destroys it, so chunks
        // leave in the order they were pushed.
        if (ready.empty()) return false;
        *c = ready.front();
        ready.erase(ready.begin());
        return true;
    }
};
}  // namespace

TEST(AudioMixer, StreamingSourcePlaysQueuedBuffersBackToBack)
{
    Core core("streaming", 1, EAudioSampleFormat::S16);
    const auto a = Ramp16(300, 5, 101), b = Ramp16(250, 9, 53);
    int32_t ids[2];
    kzalGenBuffers(2, ids);
    FakeStream stream;
    // The size is given in bytes, two per 16-bit sample, so 300 samples make 600. The chunk points
    // straight into the vector, which must therefore stay alive and unchanged while the source
    // plays.
    stream.ready.push_back({ids[0], KZAL_FORMAT_MONO16, 48000, int32_t(a.size() * 2), a.data(), nullptr, 0});
    stream.ready.push_back({ids[1], KZAL_FORMAT_MONO16, 48000, int32_t(b.size() * 2), b.data(), nullptr, 0});
    int32_t src;
    kzalGenSources(1, &src);
    kzalSourcei(src, KZAL_SOURCE_TYPE, KZAL_STREAMING);
    kzalSourcei(src, KZAL_FLAT, 1);
    kzalSourcei(src, KZAL_REPORT_PROCESSED, 1);
    kzalSourcep(src, KZAL_STREAM, &stream);
    EXPECT_EQ(stream.refs, 1);
    kzalSourcef(src, KZAL_PITCH, 0.5f);  // the boundary frame interpolates into the next buffer
    kzalSourcePlay(src);
    // 700 frames at half speed use 350 buffer frames: all 300 of the first buffer and 50 of the
    // second. So only the first id has come back by now, both to the stream and through the
    // processed list.
    core.Step(700);  // 350 buffer frames: across the boundary
    EXPECT_EQ(stream.takenBack, std::vector<int32_t>{ids[0]});
    int32_t processed = -1;
    ASSERT_TRUE(AudioContext_TakeProcessedBuffer(core.ctx, src, &processed));
    EXPECT_EQ(processed, ids[0]);
    kzalSourcef(src, KZAL_PITCH, 1.0f);
    // 200 of the 550 queued frames are left for a block of 400. The source plays them, finds no
    // further chunk and stops, and the second half of the block is silence.
    core.Step(400);  // runs out: finished, its stream released
    EXPECT_EQ(State(src), KZAL_STOPPED);
    EXPECT_EQ(stream.refs, 0);
    EXPECT_EQ(stream.takenBack, (std::vector<int32_t>{ids[0], ids[1]}));
    std::vector<int16_t> joined(a);
    joined.insert(joined.end(), b.begin(), b.end());
    const WavData w = core.Read();
    // Both buffers are treated as one run of samples. Frame 599 is position 299.5, half the last
    // sample of the first buffer and half the first of the second; a mixer that held or dropped
    // the last sample would fail there. The cast to int16_t truncates, as the output conversion is
    // expected to.
    for (size_t f = 0; f < 700; ++f) {
        const size_t i = f / 2;
        const float t = f % 2 ? 0.5f : 0.0f;
        const float v = float(joined[i]) * k16 * (1.0f - t) + float(joined[i + 1]) * k16 * t;
        ASSERT_EQ(w.i[f], int16_t(v * 32768.0f)) << f;
    }
    for (size_t f = 0; f < 200; ++f) ASSERT_EQ(w.i[700 + f], joined[350 + f]) << f;
    for (size_t f = 200; f < 400; ++f) ASSERT_EQ(w.i[700 + f], 0) << f;
}

TEST(AudioMixer, StereoSourceOnEachLayout)
{
    struct Case {
        int channels;
        std::vector<std::pair<float, float>> gains;  // per output position: (from left, from right)
    };
    // Written as 0.707 and not as 1/sqrt(2). The two differ by about 1e-4, which the 1e-6
    // tolerance below would show on all but very quiet samples.
    const float c = 0.707f;
    // Each row is a full matrix from left and right to the outputs. A mono output takes 0.707 of
    // both; four outputs repeat the pair; with six, the third output takes 0.707 of both and the
    // fourth nothing; with eight, the last two get the pair at half gain.
    const Case cases[] = {
        {1, {{c, c}}},
        {2, {{1, 0}, {0, 1}}},
        {4, {{1, 0}, {0, 1}, {1, 0}, {0, 1}}},
        {6, {{1, 0}, {0, 1}, {c, c}, {0, 0}, {1, 0}, {0, 1}}},
        {7, {{1, 0}, {0, 1}, {c, c}, {0, 0}, {c, c}, {0, 0}, {0, 0}}},  // 6.1 has no back left/right
        {8, {{1, 0}, {0, 1}, {c, c}, {0, 0}, {1, 0}, {0, 1}, {0.5f, 0}, {0, 0.5f}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.channels);
        Core core("stereo_on_" + std::to_string(k.channels), k.channels, EAudioSampleFormat::F32);
        std::vector<int16_t> s(2 * 64);
        // Even indices are left samples and odd ones right. The two follow different slopes with
        // different signs, so swapped or wrongly blended channels cannot give the expected sums.
        for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(i % 2 ? -300 * int(i) : 200 * int(i) + 7);
        kzalSourcePlay(MakeSource(MakeBuffer(s, KZAL_FORMAT_STEREO16)));
        core.Step(64);
        const WavData w = core.Read();
        ASSERT_EQ(w.channels, k.channels);
        if (k.channels > 2) {
            EXPECT_EQ(w.channelMask, AudioOutput_ChannelMask(k.channels));
        }
        for (size_t f = 0; f < 64; ++f)
            for (int o = 0; o < k.channels; ++o) {
                float expect = 0.0f;
                expect += k.gains[size_t(o)].first * (float(s[2 * f]) * k16);
                expect += k.gains[size_t(o)].second * (float(s[2 * f + 1]) * k16);
                ASSERT_NEAR(w.At(f, o), expect, 1e-6) << "frame " << f << " out " << o;
            }
    }
}

TEST(AudioMixer, LoopEndInsideTheBlockWrapsWithoutGap)
{
    Core core("loop", 1, EAudioSampleFormat::S16);
    const auto s = Ramp16(400, 1, 61);
    const int32_t buf = MakeBuffer(s, KZAL_FORMAT_MONO16);
    const int32_t src = MakeSource(buf);
    kzalSourcei(src, KZAL_LOOPING, 1);
    // Loop points are set in seconds but kept in whole buffer frames, rounded down. Both values
    // are powers of two and thus exact in double, so the end comes out as exactly 375.
    kzalSourced(src, KZAL_LOOP_START, 1.0 / 256);  // 187.5 frames -> 187
    kzalSourced(src, KZAL_LOOP_END, 1.0 / 128);    // 375
    const ALBuffer* b = ALContext_FindBuffer(core.ctx, uint32_t(buf));
    ASSERT_EQ(b->loopStart, 187u);
    ASSERT_EQ(b->loopEnd, 375u);
    kzalSourcePlay(src);
    core.Step(480);
    EXPECT_EQ(SampleOffset(src), 292);  // (480 - 375) % 188 + 187
    core.Step(480);
    const WavData w = core.Read();
    for (size_t f = 0; f < 960; ++f) {
        // The loop end is exclusive: frame 374 is the last one played before the jump. Frame 375
        // maps to 187, and 188 frames later frame 563 maps to 187 again.
        size_t p = f;
        while (p >= 375) p -= 188;
        ASSERT_EQ(w.i[f], s[p]) << f;
    }
}

TEST(AudioMixer, StaticSourceRunningPastItsEndIsFinished)
{
    Core core("static_end", 1, EAudioSampleFormat::S16);
    const auto s = Ramp16(300);
    const int32_t src = MakeSource(MakeBuffer(s, KZAL_FORMAT_MONO16));
    kzalSourcePlay(src);
    core.Step(480);
    EXPECT_EQ(State(src), KZAL_STOPPED);
    std::vector<int32_t> finished;
    // A source that runs out by itself is also handed over in the finished list, once in this
    // block, so the layer above can learn of the end without asking for each source's state.
    AudioContext_TakeFinished(core.ctx, &finished);
    EXPECT_EQ(finished, std::vector<int32_t>{src});
    const WavData w = core.Read();
    for (size_t f = 0; f < 300; ++f) ASSERT_EQ(w.i[f], s[f]) << f;
    for (size_t f = 300; f < 480; ++f) ASSERT_EQ(w.i[f], 0) << f;
}

TEST(AudioMixer, PitchResamplesLinearly)
{
    // Both pitches are exact in binary, so positions fall on whole or half frames and no rounding
    // of the step builds up. At pitch 1.5 output frame 3 is position 4.5, the mean of s[4] and
    // s[5].
    for (float pitch : {0.5f, 1.5f}) {
        SCOPED_TRACE(pitch);
        Core core("pitch", 1, EAudioSampleFormat::F32);
        const auto s = Ramp16(2000, 3, 977);
        const int32_t src = MakeSource(MakeBuffer(s, KZAL_FORMAT_MONO16));
        kzalSourcef(src, KZAL_PITCH, pitch);
        kzalSourcePlay(src);
        core.Step(480);
        EXPECT_EQ(SampleOffset(src), int32_t(480 * pitch));
        const WavData w = core.Read();
        for (size_t f = 0; f < 480; ++f) {
            const double p = double(f) * pitch;
            const size_t i = size_t(p);
            const float t = float(p - double(i));
            const float expect = float(s[i]) * k16 * (1.0f - t) + float(s[i + 1]) * k16 * t;
            ASSERT_NEAR(w.f[f], expect, 1e-7) << f;
        }
    }
}

// A resampled, looping source over several blocks: the fixed-point walk (14-bit fraction, a step
// of trunc(pitch x buffer rate / device rate x 16384)), the interpolation partner taken from the
// loop start at the loop end, the jump back by one loop length inside a block and the wrap of the
// stored position between blocks are followed here frame by frame. Tolerance 1e-6.
TEST(AudioMixer, ResampledLoopFollowsTheFixedPointWalk)
{
    for (float pitch : {0.61f, 1.37f, 3.9f}) {
        SCOPED_TRACE(pitch);
        Core core("pitch_loop", 1, EAudioSampleFormat::F32);
        const auto s = Ramp16(200, 11, 97);
        const int32_t src = MakeSource(MakeBuffer(s, KZAL_FORMAT_MONO16, 44100));
        kzalSourcei(src, KZAL_LOOPING, 1);
        kzalSourcef(src, KZAL_PITCH, pitch);
        kzalSourced(src, KZAL_LOOP_START, 50.0 / 44100);
        kzalSourced(src, KZAL_LOOP_END, 173.0 / 44100);
        kzalSourcePlay(src);
        const uint32_t ls = 50, le = 173, len = 200;
        // At pitch 0.61 the product is 9182.2 and the step 9182, a little over half a buffer frame
        // per output frame. The dropped remainder adds up over a block, so the walk has to use the
        // truncated step and not the ideal pitch.
        const uint32_t step = uint32_t(pitch * 44100.0f / 48000.0f * 16384.0f);
        // For frame 172, the last one inside the loop, the partner is frame 50 and not 173, which
        // is never reached. The buffer's very last frame would be paired with itself, so nothing
        // is read past the data.
        auto partner = [&](uint32_t c) { return c < le && c + 1 >= le ? ls : c + 1 < len ? c + 1 : c; };
        uint32_t pos = 0, frac = 0;
        std::vector<float> want;
        for (int block = 0; block < 5; ++block) {
            core.Step(480);
            // Each block sets out from the stored position and fraction. The frame-by-frame walk
            // works on copies, because the stored pair is advanced separately, in one go, below.
            uint32_t cur = pos, f = frac;
            for (int n = 0; n < 480; ++n) {
                const float t = float(f) * 0.00006103515625f;
                want.push_back(float(s[cur]) * k16 * (1 - t) + float(s[partner(cur)]) * k16 * t);
                f += step;
                const uint32_t old = cur;
                cur += f >> 14;
                f &= 0x3FFF;
                // One subtraction is enough inside the walk, since a step is under four frames and
                // the loop is 123 long: from 171 a move to 174 lands on 51.
                if (old < le && cur >= le) cur -= le - ls;
            }
            const uint64_t acc = uint64_t(frac) + 480ull * step;
            const uint32_t old = pos;
            pos += uint32_t(acc >> 14);
            frac = uint32_t(acc & 0x3FFF);
            // A whole block can pass the loop many times, so the stored position needs a
            // remainder. At pitch 3.9 the first block advances 1719 frames, and (1719 - 173) % 123
            // + 50 = 120, the same place the walk reaches after 13 jumps.
            if (old < le && pos >= le) pos = (pos - le) % (le - ls) + ls;
            ASSERT_EQ(SampleOffset(src), int32_t(pos)) << block;
        }
        const WavData w = core.Read();
        ASSERT_EQ(w.f.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(w.f[i], want[i], 1e-6) << i;
    }
}

// Unsigned 8-bit ((v - 128) / 128) and float buffers mix exactly like their 16-bit twins, mono and
// stereo, resampled and looping.
TEST(AudioMixer, EightBitAndFloatBuffersMixLikeTheirSixteenBitTwins)
{
    for (int ch : {1, 2}) {
        SCOPED_TRACE(ch);
        std::vector<uint8_t> s8(size_t(300 * ch));
        for (size_t i = 0; i < s8.size(); ++i) s8[i] = uint8_t((i * 37 + 11) % 256);
        std::vector<int16_t> s16(s8.size());
        std::vector<float> sf(s8.size());
        for (size_t i = 0; i < s8.size(); ++i) {
            // (v - 128) x 256 / 32768 equals (v - 128) / 128, so the three versions of a sample
            // have the same float value. That is what allows the outputs to be compared for
            // equality and not within a tolerance.
            s16[i] = int16_t((int(s8[i]) - 128) * 256);
            sf[i] = float(s16[i]) * k16;
        }
        std::vector<WavData> outs;
        for (int kind = 0; kind < 3; ++kind) {
            Core core("twin" + std::to_string(kind), 2, EAudioSampleFormat::F32);
            const int32_t buf = kind == 0   ? MakeBuffer(s8, ch == 1 ? KZAL_FORMAT_MONO8 : KZAL_FORMAT_STEREO8, 22050)
                                : kind == 1 ? MakeBuffer(s16, ch == 1 ? KZAL_FORMAT_MONO16 : KZAL_FORMAT_STEREO16, 22050)
                                            : MakeBuffer(sf, ch == 1 ? KZAL_FORMAT_MONO_FLOAT32
                                                                     : KZAL_FORMAT_STEREO_FLOAT32, 22050);
            const int32_t src = MakeSource(buf);
            kzalSourcei(src, KZAL_LOOPING, 1);
            kzalSourcef(src, KZAL_PITCH, 0.73f);
            kzalSourcePlay(src);
            for (int b = 0; b < 4; ++b) core.Step(480);
            outs.push_back(core.Read());
        }
        // Two channels, four blocks, 480 frames. At this rate and pitch the source covers about
        // 644 buffer frames, so the 300-frame buffer wraps twice and the comparison includes the
        // seam.
        ASSERT_EQ(outs[1].f.size(), size_t(2 * 4 * 480));
        EXPECT_EQ(outs[0].f, outs[1].f);
        EXPECT_EQ(outs[2].f, outs[1].f);
        float peak = 0;
        for (float v : outs[1].f) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.3f);  // not silence
    }
}

TEST(AudioMixer, GainChangeIsRampedOverOneBlockButNotOnTheFirst)
{
    Core core("gain_ramp", 1, EAudioSampleFormat::F32);
    // A constant input makes the output follow the gain directly, so the shape of the ramp can be
    // read from the samples.
    const std::vector<float> s(4000, 0.5f);
    const int32_t src = MakeSource(MakeBuffer(s, KZAL_FORMAT_MONO_FLOAT32));
    kzalSourcef(src, KZAL_GAIN, 0.8f);
    kzalSourcePlay(src);
    core.Step(480);
    kzalSourcef(src, KZAL_GAIN, 0.5f);
    core.Step(480);
    core.Step(480);
    const WavData w = core.Read();
    for (size_t f = 0; f < 480; ++f) ASSERT_EQ(w.f[f], 0.8f * 0.5f) << "first block is not ramped, " << f;
    for (size_t f = 0; f < 480; ++f) {
        // The ramp starts at the old gain on the block's first frame and would meet the new one at
        // frame 480, the first of the next block. Halfway, at frame 240, the gain is 0.65 and the
        // sample 0.325.
        const double g = 0.8 + (0.5 - 0.8) * double(f) / 480.0;
        ASSERT_NEAR(w.f[480 + f], 0.5 * g, 1e-5) << f;
    }
    for (size_t f = 960; f < 1440; ++f) ASSERT_EQ(w.f[f], 0.25f) << f;
}

TEST(AudioMixer, FadeStopRampsToSilenceThenFinishes)
{
    Core core("fade_stop", 1, EAudioSampleFormat::F32);
    const std::vector<float> s(4000, 0.5f);
    const int32_t src = MakeSource(MakeBuffer(s, KZAL_FORMAT_MONO_FLOAT32));
    kzalSourcePlay(src);
    core.Step(480);
    uint8_t result = 9;
    // The request alone does not end the source: it stays in KZAL_STOPPING until a block has
    // carried the fade, and only then is it stopped and listed as finished. The third block shows
    // that nothing sounds afterwards.
    kzalSourceFadeStop(src, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(State(src), KZAL_STOPPING);
    core.Step(480);
    EXPECT_EQ(State(src), KZAL_STOPPED);
    std::vector<int32_t> finished;
    AudioContext_TakeFinished(core.ctx, &finished);
    EXPECT_EQ(finished, std::vector<int32_t>{src});
    core.Step(480);
    const WavData w = core.Read();
    for (size_t f = 0; f < 480; ++f) {
        ASSERT_EQ(w.f[f], 0.5f);
        ASSERT_NEAR(w.f[480 + f], 0.5 * (1.0 - double(f) / 480.0), 1e-5) << f;
        ASSERT_EQ(w.f[960 + f], 0.0f);
    }
}

TEST(AudioMixer, MainBusGainScalesTheOutput)
{
    Core core("bus_gain", 1, EAudioSampleFormat::S16);
    // Set before the first block, the bus gain applies from frame 0 without a ramp. A sample of
    // 175 would come out as 87.
    core.buses->MainBus().SetGain(0.5);
    const auto s = Ramp16(480, 1, 173);
    kzalSourcePlay(MakeSource(MakeBuffer(s, KZAL_FORMAT_MONO16)));
    core.Step(480);
    const WavData w = core.Read();
    for (size_t f = 0; f < 480; ++f) ASSERT_EQ(w.i[f], int16_t(s[f] / 2)) << f;  // truncated toward zero
}

TEST(AudioMixer, BuffersWithoutMixingFunctionStaySilentAndSaySoEachBlock)
{
    LogCatcher log;
    Core core("no_function", 2, EAudioSampleFormat::S16);
    const std::vector<int16_t> quad(4 * 100, 1000);
    const int32_t qbuf = MakeBuffer(quad, KZAL_FORMAT_STEREO16);
    ALBuffer* b = ALContext_FindBuffer(core.ctx, uint32_t(qbuf));
    b->format = KZAL_FORMAT_QUAD16;  // four channels: no buffer-data call accepts it, the mixer must cope
    // The 400 samples were stored as 200 stereo frames; seen as four channels they are only 100.
    // The length and loop end must shrink with the format, or they would describe twice the data
    // there is.
    b->length = b->loopEnd = uint32_t(quad.size() / 4);
    const std::vector<double> dbl(100, 0.5);
    kzalSourcePlay(MakeSource(qbuf));
    kzalSourcePlay(MakeSource(MakeBuffer(dbl, KZAL_FORMAT_MONO_DOUBLE)));
    // Two blocks of 50 frames stay within the 100 frames of either buffer, so both sources are
    // still playing in the second block and each message is due twice.
    core.Step(50);
    core.Step(50);
    const WavData w = core.Read();
    for (int16_t v : w.i) ASSERT_EQ(v, 0);
    EXPECT_EQ(log.Count("no mixing function for 4 source channels 2 source bytes\n"), 2u);
    EXPECT_EQ(log.Count("no mixing function for 1 source channels 8 source bytes\n"), 2u);
}

TEST(AudioMixer, NoContextOrNoBusesWritesSilence)
{
    Core core("silence", 2, EAudioSampleFormat::S16);
    // Filled with a pattern that is not silence, so zeros in the result prove that the mixer wrote
    // the whole block and did not merely return early.
    std::vector<int16_t> out(2 * 64, 0x5555);
    Audio_SetMainMixBus(nullptr);
    MixSources(core.dev, out.data(), 64);
    for (int16_t v : out) ASSERT_EQ(v, 0);
    // The bus is put back so that the 8-bit case below is silent because of its format and not for
    // want of a bus.
    Audio_SetMainMixBus(core.buses);
    // An 8-bit device format is not converted: it gets unsigned silence.
    core.dev->format = KZAL_FORMAT_STEREO8;
    std::vector<uint8_t> out8(2 * 64, 7);
    MixSources(core.dev, out8.data(), 64);
    for (uint8_t v : out8) ASSERT_EQ(v, 0x80);
    core.dev->format = KZAL_FORMAT_STEREO16;
}

TEST(AudioMixer, HugePitchDoesNotOverflowTheStep)
{
    // Pitch 256 with a buffer at 4x the device rate gives a step of 256 * 4 * 16384 = 2^24 per
    // frame; over a 1600-frame block that is 2^34, past 32 bits.
    Core core("huge_pitch", 1, EAudioSampleFormat::F32, EAudioWavMode::Stepped, 48000);
    const std::vector<float> s(48000 * 4, 0.25f);
    const int32_t src = MakeSource(MakeBuffer(s, KZAL_FORMAT_MONO_FLOAT32, 192000));
    kzalSourcef(src, KZAL_PITCH, 256.0f);
    kzalSourcePlay(src);
    EXPECT_EQ(Mixer_Step(1.0f, 256.0f, 192000, 48000), int64_t(1) << 24);
    core.Step(100);
    EXPECT_EQ(SampleOffset(src), 100 * 1024);
    // Kept in 32 bits, 1600 steps of 2^24 would leave 2^30, or 65536 frames. The position would
    // then be 102400 + 65536 = 167936, still inside the 192000-frame buffer, and the source would
    // wrongly go on playing.
    core.Step(1600);  // 1600 * 1024 frames is past the end: finished, not wrapped around
    EXPECT_EQ(State(src), KZAL_STOPPED);
    EXPECT_EQ(Mixer_Step(1e30f, 1.0f, 48000, 48000), kKzalMaxStep);
    // Converting a NaN to an integer is undefined in C++, so the step has to be settled as 0
    // before any conversion. Too large a value is held at kKzalMaxStep in the same way.
    EXPECT_EQ(Mixer_Step(NAN, 1.0f, 48000, 48000), 0);
}

TEST(AudioMixer, SteadyBlocksAllocateNothing)
{
    static std::atomic<int> allocs{0};
    struct Counting {
        static void* Alloc(size_t n)
        {
            allocs++;
            return calloc(1, n);
        }
        static void* Aligned(size_t, size_t n)
        {
            allocs++;
            return calloc(1, n);
        }
        static void Free(void* p) { free(p); }
    };
    const KZAL_AllocatorFunctions table = {Counting::Alloc, Counting::Aligned, Counting::Free};
    // Installed before the Core exists and removed only after its scope has closed, so memory
    // taken from this table is also returned through it.
    KZAL_SetAllocatorFunctions(&table);
    {
        Core core("no_alloc", 2, EAudioSampleFormat::F32);
        std::vector<std::vector<int16_t>> data;
        for (int i = 0; i < 16; ++i) {
            data.push_back(Ramp16(48000, i, 7 + i));
            const int32_t src = MakeSource(MakeBuffer(data.back(), i % 2 ? KZAL_FORMAT_MONO16 : KZAL_FORMAT_STEREO16),
                                           i % 3 != 0);
            kzalSourcei(src, KZAL_LOOPING, 1);
            kzalSourcef(src, KZAL_PITCH, 1.1f);
            kzalSourcePlay(src);
        }
        // The first blocks may still allocate, for instance to grow working buffers. Counting
        // starts after three of them, with the block size unchanged, so only a cost that recurs
        // per block can raise the number.
        for (int i = 0; i < 3; ++i) core.Step(1024);
        const int before = allocs.load();
        for (int i = 0; i < 100; ++i) core.Step(1024);
        EXPECT_EQ(allocs.load(), before);
    }
    KZAL_SetAllocatorFunctions(nullptr);
}

// The recorder of the runner's sound tests: a 440 Hz tone on the frame-locked WAV device, one step
// of 800 frames per main-loop iteration, compared with the tone itself: a source on the listener
// reaches each stereo channel with 1/sqrt(2) of its samples.
TEST(AudioMixer, FrameLockedRecorderMatchesTheTone)
{
    Core core("tone440", 2, EAudioSampleFormat::F32, EAudioWavMode::FrameLocked);
    const double kPi = 3.14159265358979323846;
    std::vector<int16_t> tone(24000);
    for (size_t k = 0; k < tone.size(); ++k)
        tone[k] = int16_t(std::lround(16000.0 * std::sin(2 * kPi * 440.0 * double(k) / 48000.0 + 0.5)));
    const int32_t src = MakeSource(MakeBuffer(tone, KZAL_FORMAT_MONO16), false);
    for (int it = 0; it < 40; ++it) {
        KZAL_SetNextStartTime(KZAL_ClockNow());  // the audio tick's update stamp
        if (it == 0) kzalSourcePlay(src);
        core.Step(800);
    }
    // The clock has to come from the total number of frames. Adding 40 steps of 800 frames, each
    // cut to 16666666 ns, would give 666666640 instead of 666666666.
    EXPECT_EQ(KZAL_ClockNow(), int64_t(32000) * 1000000000 / 48000);
    const WavData w = core.Read();
    ASSERT_EQ(w.Frames(), 32000u);
    // Format tag 3 is IEEE float in a WAV header, so the samples are compared without a 16-bit
    // conversion in between.
    ASSERT_EQ(w.formatTag, 3);
    const double g = 1.0 / std::sqrt(2.0);
    for (size_t f = 0; f < 32000; ++f) {
        // The tone lasts 24000 frames and the recording 32000, so the last 8000 frames also check
        // that the source ends cleanly in silence.
        const double expect = f < tone.size() ? double(tone[f]) / 32768.0 * g : 0.0;
        ASSERT_NEAR(w.At(f, 0), expect, 1e-6) << f;
        ASSERT_NEAR(w.At(f, 1), expect, 1e-6) << f;
    }
    EXPECT_NE(w.At(0, 0), 0.0f);  // onset at frame 0
}
