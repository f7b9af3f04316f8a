// The end-of-playback tracker, alone (its rules per source id) and through the layer on the stepped
// WAV device (which voices end, whether they were stopped, in which order).
#include "KzalFixture.h"
#include "runner/kzal/main/PlaybackEndQueue.h"

using namespace kzaltest;

namespace {

std::vector<PlaybackEndRecord> Drain(PlaybackEndQueue& t)
{
    std::vector<PlaybackEndRecord> out;
    PlaybackEndRecord r;
    while (PlaybackEndQueue_Pop(&t, &r)) out.push_back(r);
    return out;
}

std::vector<AudioEndedEvent> DrainLayer()
{
    std::vector<AudioEndedEvent> out;
    AudioEndedEvent e;
    while (KZAL_AudioPopEndedEvent(&e) == KZAL_OK) out.push_back(e);
    return out;
}

}  // namespace

TEST(PlaybackEndQueue, Rules)
{
    {  // stopped, then also reported finished by the mixer: one record, stopped
        PlaybackEndQueue t;
        PlaybackEndQueue_Add(&t, 7, 400001, 3);
        PlaybackEndQueue_MarkStopped(&t, 7);
        const int32_t finished[] = {7};
        PlaybackEndQueue_AddFinished(&t, finished, 1);
        PlaybackEndQueue_Collect(&t);
        const auto out = Drain(t);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].voiceId, 400001);
        EXPECT_EQ(out[0].assetId, 3);
        EXPECT_TRUE(out[0].wasStopped);
    }
    {  // two voices one after the other on one source, both ended before the tick: play order
        PlaybackEndQueue t;
        PlaybackEndQueue_Add(&t, 2, 400010, 1);
        const int32_t once[] = {2};
        PlaybackEndQueue_AddFinished(&t, once, 1);
        PlaybackEndQueue_Add(&t, 2, 400011, 1);
        PlaybackEndQueue_MarkStopped(&t, 2);
        PlaybackEndQueue_Collect(&t);
        const auto out = Drain(t);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].voiceId, 400010);
        EXPECT_FALSE(out[0].wasStopped);
        EXPECT_EQ(out[1].voiceId, 400011);
        EXPECT_TRUE(out[1].wasStopped);
    }
    {  // a finished source that never had a record yields nothing, and later records still work
        PlaybackEndQueue t;
        const int32_t stray[] = {9};
        PlaybackEndQueue_AddFinished(&t, stray, 1);
        PlaybackEndQueue_Collect(&t);
        EXPECT_TRUE(Drain(t).empty());
        PlaybackEndQueue_Add(&t, 9, 400020, 0);
        PlaybackEndQueue_AddFinished(&t, stray, 1);
        PlaybackEndQueue_Collect(&t);
        EXPECT_EQ(Drain(t).size(), 1u);
    }
    {  // flushing: every outstanding voice exactly once, stopped, ascending source id
        PlaybackEndQueue t;
        PlaybackEndQueue_Add(&t, 5, 400031, 0);
        PlaybackEndQueue_Add(&t, 3, 400030, 0);
        PlaybackEndQueue_Add(&t, 5, 400032, 0);
        PlaybackEndQueue_MarkStopped(&t, 5);  // ready, not yet collected
        PlaybackEndQueue_FlushAll(&t);
        const auto out = Drain(t);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[0].voiceId, 400030);
        EXPECT_EQ(out[1].voiceId, 400031);
        EXPECT_EQ(out[2].voiceId, 400032);
        for (const auto& r : out) EXPECT_TRUE(r.wasStopped);
        PlaybackEndQueue_Collect(&t);
        EXPECT_TRUE(Drain(t).empty());
    }
}

TEST(PlaybackEndQueue, WavSoundsOnTheSteppedDevice)
{
    Layer layer("ends");
    const int32_t shortSound = layer.AddSound("short", DcWav(700));  // ends inside the second block
    const int32_t longSound = layer.AddSound("long", DcWav(48000));
    layer.Start();
    // Played out: reported at the tick after the block in which it ended, not stopped.
    const int32_t a = Layer::Play(shortSound);
    layer.Frame();
    EXPECT_TRUE(DrainLayer().empty());
    EXPECT_TRUE(Playing(a));
    layer.Frame(2);
    auto ended = DrainLayer();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].voiceId, a);
    EXPECT_EQ(ended[0].assetId, shortSound);
    EXPECT_EQ(ended[0].wasStopped, 0);
    EXPECT_FALSE(Playing(a));

    // A fade stop: one record, stopped, once the fade has run; stopping it again changes nothing.
    const int32_t b = Layer::Play(longSound);
    layer.Frame();
    ASSERT_EQ(KZAL_AudioStop(b), KZAL_OK);
    ASSERT_EQ(KZAL_AudioStop(b), KZAL_OK);
    layer.Frame(3);
    ended = DrainLayer();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].voiceId, b);
    EXPECT_EQ(ended[0].wasStopped, 1);

    // Play order: three voices ended in the same frame come out in the order they started, and an
    // immediate stop whose slot is taken again at once never reports the new voice.
    const int32_t c = Layer::Play(longSound), d = Layer::Play(longSound), e = Layer::Play(longSound);
    layer.Frame();
    ASSERT_EQ(KZAL_AudioStopAll(1), KZAL_OK);
    const int32_t f = Layer::Play(longSound);
    layer.Frame(2);
    ended = DrainLayer();
    ASSERT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended[0].voiceId, c);
    EXPECT_EQ(ended[1].voiceId, d);
    EXPECT_EQ(ended[2].voiceId, e);
    for (const auto& x : ended) EXPECT_EQ(x.wasStopped, 1);
    EXPECT_TRUE(Playing(f));
    EXPECT_EQ(KZAL_AudioPopEndedEvent(&ended[0]), KZAL_NOTHING_MORE);
}
