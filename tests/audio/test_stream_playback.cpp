// Decoded sounds played through the layer and the stepped WAV device: an Ogg sound kept compressed in
// memory and the same Ogg streamed from its file must give the stream VorbisMemory_DecodeAll gives,
// sample for sample, while its loop points change and it seeks.
//
// The fixture is 0.5 s of 48000 Hz mono (the device's rate, so every output frame is one decoded
// frame x the voice's speaker gain 1/sqrt(2), within 1e-6). The expected output is not computed by
// replaying the decoder's chunk timing: the test follows the played position through the decoded
// stream and requires that every frame is the next decoded frame, except at jumps, and that every
// jump is one the loop points or the seek explain (a loop change reaches the decoder after the
// chunks it has already filled, so the first wraps after it may still use the old points).
#include <cmath>

#include "KzalFixture.h"
#include "runner/kzal/main/PcmChunk.h"
#include "runner/kzal/stream/VorbisStream.h"

using namespace kzaltest;

namespace {

constexpr double kSpeaker = 0.70710678118654752;

std::vector<int16_t> Decoded(const std::vector<uint8_t>& ogg)
{
    PcmChunk* c = VorbisMemory_DecodeAll(ogg.data(), ogg.size());
    std::vector<int16_t> s;
    if (!c) return s;
    s.resize(c->used / 2);
    memcpy(s.data(), c->data, c->used);
    KZAL_Free(c->data);
    delete c;
    return s;
}

struct Jump {
    size_t frame;  // output frame where the new position starts
    int64_t from;  // decoded frame that would have come next
    int64_t to;
};

// Follows the output through the decoded stream from the first sounding frame. Answers false (with
// the frame) when a frame matches neither the next decoded frame nor any of the candidate targets.
bool Follow(const audiotest::WavData& w, const std::vector<int16_t>& d, size_t first, size_t last,
            const std::vector<int64_t>& targets, std::vector<Jump>* jumps, size_t* badFrame)
{
    auto out = [&](size_t n) { return double(w.At(n, 0)); };
    auto want = [&](int64_t p) { return double(d[size_t(p)]) / 32768.0 * kSpeaker; };
    // A candidate target must match for a run of frames (or up to the end of the checked stretch).
    auto runMatches = [&](size_t n, int64_t p) {
        for (size_t k = 0; k < 24 && n + k < last && p + int64_t(k) < int64_t(d.size()); ++k)
            if (std::fabs(out(n + k) - want(p + int64_t(k))) > 1e-6) return false;
        return true;
    };
    int64_t p = 0;
    for (size_t n = first; n < last; ++n) {
        if (p < int64_t(d.size()) && std::fabs(out(n) - want(p)) <= 1e-6) {
            ++p;
            continue;
        }
        bool found = false;
        for (int64_t t : targets) {
            if (runMatches(n, t)) {
                jumps->push_back({n, p, t});
                p = t + 1;
                found = true;
                break;
            }
        }
        if (!found) {
            *badFrame = n;
            return false;
        }
    }
    return true;
}

}  // namespace

TEST(StreamPlayback, MemoryAndFileStreamsFollowTheDecodedStream)
{
    const std::vector<uint8_t> ogg = OggFixture("mono48.ogg");
    const std::vector<int16_t> d = Decoded(ogg);
    ASSERT_EQ(d.size(), 24000u);
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "streamed from its file" : "compressed in memory");
        Layer layer(fromFile ? "stream_file" : "stream_memory");
        const int32_t memory = layer.AddSound("music", ogg, 0, 102);
        layer.Start();
        int32_t sound = memory;
        if (fromFile) {
            ASSERT_EQ(KZAL_StreamCreate(OggPath("mono48.ogg").c_str(), &sound), KZAL_OK);
        }
        float duration = 0;
        ASSERT_EQ(KZAL_AudioGetDuration(sound, &duration), KZAL_OK);
        EXPECT_FLOAT_EQ(duration, 0.5f);

        layer.Frame();
        const int32_t v = Layer::Play(sound, 0, true);
        ASSERT_GT(v, 0);
        layer.Frame(60);  // 28800 frames: past the first wrap at 24000
        ASSERT_EQ(KZAL_LoopSetEnd(v, 0.4), KZAL_OK);    // 19200
        ASSERT_EQ(KZAL_LoopSetStart(v, 0.1), KZAL_OK);  // 4800
        layer.Frame(150);
        ASSERT_EQ(KZAL_AudioSetPlaybackPosition(v, 0.2f), KZAL_OK);  // 9600
        const size_t seekBlock = 1 + 60 + 150;
        layer.Frame(10);
        float pos = 0;
        ASSERT_EQ(KZAL_AudioGetPlaybackPosition(v, &pos), KZAL_OK);
        EXPECT_NEAR(pos, (9600 + 10 * 480) / 48000.0, 1e-6);  // stream time, through the position map
        layer.Frame(10);
        ASSERT_EQ(KZAL_AudioGetPlaybackPosition(v, &pos), KZAL_OK);
        EXPECT_NEAR(pos, 0.1, 1e-6);  // 9600 + 9600 reached the loop end and wrapped to 4800  // stream time, through the position map
        ASSERT_EQ(KZAL_AudioStop(v), KZAL_OK);
        layer.Frame(3);

        audiotest::WavData w;
        KZAL_Quit();
        ASSERT_TRUE(audiotest::ReadWav(layer.path, &w));
        const size_t first = kBlock;  // played during frame 1: heard from the second block on
        for (size_t n = 0; n < first; ++n) ASSERT_EQ(w.At(n, 0), 0.0f);
        const size_t last = (seekBlock + 20) * kBlock;
        std::vector<Jump> jumps;
        size_t bad = 0;
        ASSERT_TRUE(Follow(w, d, first, last, {0, 4800, 9600}, &jumps, &bad))
            << "frame " << bad << " is no decoded frame the loop points or the seek explain";
        for (size_t n = 0; n < last; ++n) ASSERT_EQ(w.At(n, 0), w.At(n, 1));

        // The wraps: 24000 -> 0 with the first points; once the change reached the decoder,
        // 19200 -> 4800 only. The seek starts the block after the call at 9600.
        ASSERT_GE(jumps.size(), 3u);
        EXPECT_EQ(jumps[0].from, 24000);
        EXPECT_EQ(jumps[0].to, 0);
        EXPECT_EQ(jumps[0].frame, first + 24000);
        bool newPoints = false;
        for (size_t i = 1; i + 1 < jumps.size(); ++i) {
            const Jump& j = jumps[i];
            if (j.from == 19200 && j.to == 4800) {
                newPoints = true;
            } else {
                EXPECT_TRUE(!newPoints && ((j.from == 24000 && j.to == 0) || (j.from == 19200 && j.to == 0)))
                    << "jump at " << j.frame << " from " << j.from << " to " << j.to;
            }
        }
        EXPECT_TRUE(newPoints);
        EXPECT_EQ(jumps.back().frame, seekBlock * kBlock);
        EXPECT_EQ(jumps.back().to, 9600);
    }
}

// A stream that ends plays out to its last frame, reports its end and leaves no decoding task.
TEST(StreamPlayback, AStreamPlaysToItsEndAndEnds)
{
    const std::vector<uint8_t> ogg = OggFixture("mono48.ogg");
    const std::vector<int16_t> d = Decoded(ogg);
    Layer layer("stream_end");
    const int32_t s = layer.AddSound("music", ogg, 0, 102);
    layer.Start();
    const int32_t v = Layer::Play(s);
    ASSERT_GT(v, 0);
    layer.Frame(60);  // 28800 frames: 0.5 s of sound and then silence
    EXPECT_FALSE(Playing(v));
    AudioEndedEvent e{};
    ASSERT_EQ(KZAL_AudioPopEndedEvent(&e), KZAL_OK);
    EXPECT_EQ(e.voiceId, v);
    EXPECT_EQ(e.wasStopped, 0);
    EXPECT_EQ(layer.FrameUntilNoDecodingTask(), 0u);
    KZAL_Quit();
    audiotest::WavData w;
    ASSERT_TRUE(audiotest::ReadWav(layer.path, &w));
    for (size_t n = 0; n < 24000; ++n)
        ASSERT_NEAR(w.At(n, 0), d[n] / 32768.0 * kSpeaker, 1e-6) << n;
    for (size_t n = 24000; n < w.Frames(); ++n) ASSERT_EQ(w.At(n, 0), 0.0f) << n;
}

// A seek that comes after the mixer played a decoded sound to its end and before the tick saw it
// leaves the sound ended: the restart it made left the source, which had let go of its queue,
// waiting to start for good, so the voice counted as playing for ever.
TEST(StreamPlayback, ASeekBetweenTheEndAndTheTickLeavesTheSoundEnded)
{
    Layer layer("stream_seek_ended");
    const int32_t s = layer.AddSound("music", OggFixture("mono48.ogg"), 0, 102);
    layer.Start();
    const int32_t v = Layer::Play(s);
    ASSERT_GT(v, 0);
    for (int i = 0; i < 100 && !(SourceOf(v) && SourceOf(v)->state == KZAL_STOPPED); ++i) layer.Frame();
    ASSERT_TRUE(SourceOf(v) && SourceOf(v)->state == KZAL_STOPPED);
    audiotest::LogCatcher log;
    EXPECT_EQ(KZAL_AudioSetPlaybackPosition(v, 0.1f), KZAL_OK);
    layer.Frame();
    EXPECT_FALSE(Playing(v));
    AudioEndedEvent e{};
    ASSERT_EQ(KZAL_AudioPopEndedEvent(&e), KZAL_OK);
    EXPECT_EQ(e.voiceId, v);
    EXPECT_EQ(e.wasStopped, 0);
    EXPECT_EQ(layer.FrameUntilNoDecodingTask(), 0u);
    EXPECT_EQ(log.Get(), "");
}

// Data that is not Ogg Vorbis: the task fails, the tick prints the decoder's text and stops the voice,
// which reports its end as stopped.
TEST(StreamPlayback, AFailedDecodeStopsItsVoice)
{
    Layer layer("stream_bad");
    const int32_t s = layer.AddSound("broken", DcWav(4800), 0, 102);
    layer.Start();
    audiotest::LogCatcher log;
    const int32_t v = Layer::Play(s);
    ASSERT_GT(v, 0);
    layer.Frame(3);  // the task fails in the first step; the next tick stops the voice, the one after reports
    EXPECT_FALSE(Playing(v));
    EXPECT_EQ(log.Count("Error: Bitstream/page/packet is not Vorbis data.\n"), 1u);
    AudioEndedEvent e{};
    ASSERT_EQ(KZAL_AudioPopEndedEvent(&e), KZAL_OK);
    EXPECT_EQ(e.voiceId, v);
    EXPECT_EQ(e.wasStopped, 1);
}

// A decoded sound started at or past its end, or moved there while it plays, ends at once, reported
// as played to its end, as a plain sound placed at its end does: its decoder had no data to give,
// so the source waited to start for good and the voice counted as playing for ever, never ended.
TEST(StreamPlayback, ADecodedSoundPlacedAtItsEndEnds)
{
    const std::vector<uint8_t> ogg = OggFixture("mono48.ogg");
    const struct {
        const char* what;
        bool file;
        bool seek;
        double past;  // seconds past the end
    } cases[] = {
        {"memory, started at the end", false, false, 0.0},  {"memory, started past the end", false, false, 1.5},
        {"memory, moved past the end", false, true, 1.5},   {"file, started at the end", true, false, 0.0},
        {"file, moved to the end", true, true, 0.0},
    };
    for (const auto& c : cases) {
        Layer layer("decoded_past_end");
        const int32_t memory = layer.AddSound("music", ogg, 0, 102);
        layer.Start();
        int32_t sound = memory;
        if (c.file) {
            ASSERT_EQ(KZAL_StreamCreate(OggPath("mono48.ogg").c_str(), &sound), KZAL_OK);
        }
        float duration = 0;
        ASSERT_EQ(KZAL_AudioGetDuration(sound, &duration), KZAL_OK);
        ASSERT_GT(duration, 0.0f) << c.what;
        SoundPlayParams p;
        p.sound = sound;
        p.loop = 1;
        if (!c.seek) p.offset = duration + c.past;
        int32_t v = -1;
        ASSERT_EQ(KZAL_AudioPlay(&p, &v), KZAL_OK);
        ASSERT_GT(v, 0) << c.what;
        if (c.seek) {
            layer.Frame(3);
            ASSERT_TRUE(Playing(v)) << c.what;
            ASSERT_EQ(KZAL_AudioSetPlaybackPosition(v, float(duration + c.past)), KZAL_OK);
        }
        layer.Frame(2);
        EXPECT_FALSE(Playing(v)) << c.what;
        AudioEndedEvent e{};
        ASSERT_EQ(KZAL_AudioPopEndedEvent(&e), KZAL_OK) << c.what;
        EXPECT_EQ(e.voiceId, v) << c.what;
        EXPECT_EQ(e.wasStopped, 0) << c.what;
        EXPECT_EQ(layer.FrameUntilNoDecodingTask(), 0u) << c.what;
        if (c.file) KZAL_StreamFree(sound);
    }
}
