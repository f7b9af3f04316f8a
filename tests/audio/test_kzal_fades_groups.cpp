// Gain fades on the fake runner clock, audio groups with their loader thread (the suite's TSan
// pass runs these), and the listener.
#include <thread>

#include "KzalFixture.h"

using namespace kzaltest;

TEST(GainFade, RulesOnTheFakeClock)
{
    FakeClockScope fake;
    AudioHost_Install();
    fake.clock.now = 5000000;
    const int32_t before = GainFade_ActiveCount();
    {
        GainFade f(1.0f);
        f.Set(0.0f, 1000);
        EXPECT_EQ(GainFade_ActiveCount(), before + 1);
        fake.clock.Advance(250000);
        GainFade_UpdateAll();
        EXPECT_FLOAT_EQ(f.Value(), 0.75f);
        // A second fade starts from the value reached, not from the old target.
        f.Set(1.0f, 500);
        fake.clock.Advance(250000);
        GainFade_UpdateAll();
        EXPECT_NEAR(f.Value(), 0.875f, 1e-6);
        fake.clock.Advance(950000);  // past the end: the target, and off the list
        GainFade_UpdateAll();
        EXPECT_EQ(f.Value(), 1.0f);
        EXPECT_EQ(GainFade_ActiveCount(), before);
        // A time of 0 or less sets at once.
        f.Set(0.25f, -10);
        EXPECT_EQ(f.Value(), 0.25f);
        EXPECT_EQ(GainFade_ActiveCount(), before);
        // A fade that is destroyed leaves the list.
        {
            GainFade g(1.0f);
            g.Set(0.0f, 100);
            EXPECT_EQ(GainFade_ActiveCount(), before + 1);
        }
        EXPECT_EQ(GainFade_ActiveCount(), before);
    }
    AudioGroup g(1, "g");
    g.SetGain(-0.5f, -10);
    EXPECT_EQ(g.Gain(), 0.0f);
    AudioHost_Uninstall();
}

// A voice faded from 1 to 0 over 10 s through the entry, read by the source at each tick.
TEST(GainFade, TenSecondVoiceFadeReachesTheSource)
{
    Layer layer("fade10");
    const int32_t s = layer.AddSound("s", DcWav(4800));
    layer.Start();
    const int32_t v = Layer::Play(s, 0, true);
    layer.Frame();
    ASSERT_EQ(KZAL_AudioSetGain(v, 0.0f, 10000), KZAL_OK);
    struct Point {
        int64_t afterMs;
        float gain;
    };
    int64_t elapsed = 0;
    for (const Point& p : {Point{2500, 0.75f}, Point{5000, 0.5f}, Point{9990, 0.001f}, Point{10000, 0.0f}}) {
        layer.fake.clock.Advance((p.afterMs - elapsed) * 1000);
        elapsed = p.afterMs;
        KZAL_Tick();
        EXPECT_NEAR(SourceOf(v)->targetGain, p.gain, 1e-5) << p.afterMs;
        float own = -1;
        KZAL_AudioGetGain(v, &own);
        EXPECT_NEAR(own, p.gain, 1e-5);
    }
    EXPECT_TRUE(Playing(v));  // a fade to 0 does not stop the voice
    EXPECT_FALSE(Audio_FindVoice(v)->gain.Running());
}

TEST(AudioGroups, LoadOnTheLoaderThreadUnloadWaitsForVoices)
{
    Layer layer("groups");
    int32_t g1 = -1, g2 = -1;
    const int32_t a = layer.AddSound("a", DcWav(48000), 1);
    const int32_t b = layer.AddSound("b", DcWav(4800), 1);
    ASSERT_EQ(KZAL_GroupCreate("music", &g1), KZAL_OK);
    ASSERT_EQ(KZAL_GroupCreate("empty", &g2), KZAL_OK);
    EXPECT_EQ(g1, 1);
    EXPECT_EQ(g2, 2);
    layer.Start();
    int32_t n = 0, state = -1;
    KZAL_GroupGetNumAssets(1, &n);
    EXPECT_EQ(n, 2);
    double progress = -1;
    KZAL_GroupGetLoadProgress(0, &progress);
    EXPECT_EQ(progress, 100.0);
    int32_t loaded = -1;
    ASSERT_EQ(KZAL_GroupPopLoadedEvent(&loaded), KZAL_OK);  // group 0, made loaded by the start
    EXPECT_EQ(loaded, 0);

    // Not loaded: its sounds are refused with the line.
    audiotest::LogCatcher log;
    EXPECT_EQ(Layer::Play(a), -1);
    EXPECT_EQ(log.Count("Error: Audio group for a (1) is not loaded\n"), 1u);

    static uint8_t block[16];
    ASSERT_EQ(KZAL_GroupLoad(1, block), KZAL_OK);
    KZAL_GroupGetState(1, &state);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(KZAL_GroupLoad(1, block), KZAL_NOT_ALLOWED);  // loading already
    EXPECT_STREQ(KZAL_GetLastError(), "Failed to load audio group\n");
    EXPECT_EQ(KZAL_GroupLoad(2, block), KZAL_NOT_ALLOWED);  // no sounds
    for (int i = 0; i < 2000 && state != 2; ++i) {
        layer.Frame();
        KZAL_GroupGetState(1, &state);
        if (state != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(state, 2);
    ASSERT_EQ(KZAL_GroupPopLoadedEvent(&loaded), KZAL_OK);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(KZAL_GroupPopLoadedEvent(&loaded), KZAL_NOTHING_MORE);
    KZAL_GroupGetLoadProgress(1, &progress);
    EXPECT_EQ(progress, 100.0);
    EXPECT_GT(Audio_FindAsset(a)->alBuffer, 0);
    EXPECT_GT(Audio_FindAsset(b)->alBuffer, 0);
    EXPECT_EQ(KZAL_GroupLoad(1, block), KZAL_NOT_ALLOWED);  // loaded already

    // Unloading waits for the group's voices to fade out, then hands the block back.
    const int32_t v = Layer::Play(a, 0, true);
    ASSERT_GT(v, 0);
    layer.Frame();
    EXPECT_EQ(KZAL_GroupUnload(0), KZAL_NOT_ALLOWED);
    ASSERT_EQ(KZAL_GroupUnload(1), KZAL_OK);
    KZAL_GroupGetState(1, &state);
    EXPECT_EQ(state, 3);
    void* back = nullptr;
    EXPECT_EQ(KZAL_GroupPopFreedData(&back), KZAL_NOTHING_MORE);
    layer.Frame(3);
    KZAL_GroupGetState(1, &state);
    EXPECT_EQ(state, 0);
    EXPECT_FALSE(Playing(v));
    ASSERT_EQ(KZAL_GroupPopFreedData(&back), KZAL_OK);
    EXPECT_EQ(back, static_cast<void*>(block));
    EXPECT_EQ(Audio_FindAsset(a)->alBuffer, -1);

    // Loading again prepares the sounds again (the group kept its list).
    ASSERT_EQ(KZAL_GroupLoad(1, block), KZAL_OK);
    for (int i = 0; i < 2000 && state != 2; ++i) {
        layer.Frame();
        KZAL_GroupGetState(1, &state);
        if (state != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(state, 2);
    EXPECT_GT(Audio_FindAsset(a)->alBuffer, 0);
    EXPECT_GT(Layer::Play(b), 0);
}

// A group's file image goes back to the runner, which frees it, only once no decoding task can read
// it: a compressed sound of the group, paused when the group is unloaded, has its voice stopped at
// once, but its task keeps the stream over the image open until its worker's next pass sees the
// stop (a task not yet opened would still open it); the tick handed the image back at once. The
// tick runs here straight after the unload, as a game's next frame may, before the sleeping worker
// has had a pass; the image is scribbled over when it comes back, as a freed block may be.
TEST(AudioGroups, UnloadHandsTheImageBackOnlyWhenNoDecoderReadsIt)
{
    Layer layer("group_decoder");
    int32_t g1 = -1;
    ASSERT_EQ(KZAL_GroupCreate("music", &g1), KZAL_OK);
    const int32_t coded = layer.AddSound("coded", OggFixture("mono48.ogg"), g1, 102);
    std::vector<uint8_t>& image = *layer.images.back();
    layer.Start();
    static uint8_t block[16];
    ASSERT_EQ(KZAL_GroupLoad(g1, block), KZAL_OK);
    int32_t state = -1;
    for (int i = 0; i < 2000 && state != 2; ++i) {
        layer.Frame();
        KZAL_GroupGetState(g1, &state);
        if (state != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(state, 2);
    const uint8_t* data = Audio_FindAsset(coded)->compressedData;
    ASSERT_TRUE(data != nullptr);

    audiotest::LogCatcher log;
    DecodeWorkerPool* pool = AudioStreamingSystem_GetWorkerPool();
    const int32_t v = Layer::Play(coded);
    ASSERT_GT(v, 0);
    layer.Frame(2);
    ASSERT_EQ(KZAL_AudioPause(v), KZAL_OK);
    layer.Frame();
    ASSERT_TRUE(DecodeWorkerPool_WaitIdle(pool, 5000));
    ASSERT_EQ(KZAL_GroupUnload(g1), KZAL_OK);
    EXPECT_FALSE(Playing(v));
    layer.fake.clock.Advance(10000);
    KZAL_Tick();
    void* back = nullptr;
    for (int i = 0; i < 500 && KZAL_GroupPopFreedData(&back) != KZAL_OK; ++i) layer.Frame();
    ASSERT_EQ(back, static_cast<void*>(block));
    EXPECT_FALSE(DecodeWorkerPool_ReadsData(pool, data));
    std::fill(image.begin(), image.end(), uint8_t(0x5A));
    EXPECT_EQ(layer.FrameUntilNoDecodingTask(), 0u);
    EXPECT_EQ(log.Count("Error"), 0u) << log.Get();
}

TEST(AudioGroups, GroupGainFadesItsVoices)
{
    Layer layer("groupgain");
    const int32_t s = layer.AddSound("s", DcWav(48000));
    layer.Start();
    const int32_t v = Layer::Play(s, 0, true);
    layer.Frame();
    ASSERT_EQ(KZAL_GroupSetGain(0, 0.0f, 100), KZAL_OK);
    layer.Frame(5);  // 50 of 100 ms
    EXPECT_NEAR(SourceOf(v)->targetGain, 0.5f, 1e-5);
    float g = -1;
    KZAL_GroupGetGain(0, &g);
    EXPECT_NEAR(g, 0.5f, 1e-5);
    EXPECT_EQ(KZAL_GroupSetGain(7, 1.0f, 0), KZAL_BAD_HANDLE);
    EXPECT_STREQ(KZAL_GetLastError(), "Index did not map to an existing audio group\n");
}

TEST(AudioListener, StoredThenPushedByTheTick)
{
    Layer layer("listener");
    layer.Start();
    ASSERT_EQ(KZAL_ListenerSetPosition(0, 1, 2, 3), KZAL_OK);
    ASSERT_EQ(KZAL_ListenerSetOrientation(0, 0, 0, -1, 0, -1, 0), KZAL_OK);
    AudioContext* c = AudioContext_GetCurrent();
    EXPECT_EQ(c->listenerPosition[0], 0.0f);
    KZAL_Tick();
    EXPECT_EQ(c->listenerPosition[0], 1.0f);
    EXPECT_EQ(c->listenerAt[2], -1.0f);
    EXPECT_EQ(c->listenerUp[1], -1.0f);
    KzalListenerData d;
    ASSERT_EQ(KZAL_ListenerGetData(0, &d), KZAL_OK);
    EXPECT_EQ(d.values[2], 3.0f);
    EXPECT_EQ(d.values[8], -1.0f);
    ASSERT_EQ(KZAL_ListenerSetGain(0, -2.0), KZAL_OK);  // raised to 0, at once
    EXPECT_EQ(c->listenerGain, 0.0f);
}
