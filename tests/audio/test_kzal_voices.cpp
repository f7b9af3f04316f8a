// Voices of the audio layer: ids, taking and stealing slots, the voice count, gain and pitch as
// products, loop points, emitters.
#include <cfloat>
#include <functional>

#include "KzalFixture.h"
#include "runner/kzal/main/KzalLayer.h"

using namespace kzaltest;

namespace {

// Read before any test runs: the counter a process starts with.
const uint32_t g_firstVoiceIdOfTheRun = AudioVoice_PeekNextId();

}  // namespace

TEST(KzalVoices, IdsCountOnForTheWholeRunAndSplitAt400000)
{
    EXPECT_EQ(g_firstVoiceIdOfTheRun, 400001u);
    uint32_t last = 0;
    {
        Layer layer("ids");
        const int32_t s = layer.AddSound("s", DcWav(4800));
        layer.Start();
        const uint32_t base = AudioVoice_PeekNextId();
        const int32_t a = Layer::Play(s), b = Layer::Play(s), c = Layer::Play(s);
        EXPECT_EQ(uint32_t(a), base);
        EXPECT_EQ(uint32_t(b), base + 1);
        EXPECT_EQ(uint32_t(c), base + 2);
        ASSERT_EQ(AudioVoice_List().size(), 3u);
        (void)a;
        (void)c;
        // A freed slot is reused: the middle voice fades out, and once the tick has seen its source
        // stop, the next start takes slot 1 instead of a new one.
        layer.Frame();
        EXPECT_EQ(KZAL_AudioStop(b), KZAL_OK);
        EXPECT_EQ(Layer::Play(s), int32_t(base + 3));  // slot 1 still fading: a new slot
        EXPECT_EQ(AudioVoice_List().size(), 4u);
        layer.Frame(2);
        const int32_t d = Layer::Play(s);
        EXPECT_EQ(AudioVoice_List().size(), 4u);
        EXPECT_EQ(Audio_FindVoice(d), AudioVoice_List()[1]);
        last = uint32_t(d);
        // Ids below 400000 name sounds, from 400000 on voices.
        float gain = 0;
        EXPECT_EQ(KZAL_AudioGetGain(399999, &gain), KZAL_BAD_HANDLE);
        EXPECT_STREQ(KZAL_GetLastError(), "Index did not map to an existing audio asset\n");
        EXPECT_EQ(KZAL_AudioGetGain(400000, &gain), KZAL_BAD_INSTANCE);
        EXPECT_STREQ(KZAL_GetLastError(), "Index did not map to an existing sound instance\n");
        EXPECT_EQ(KZAL_AudioGetGain(s, &gain), KZAL_OK);
    }
    Layer again("ids2");
    const int32_t s = again.AddSound("s", DcWav(4800));
    again.Start();
    EXPECT_EQ(uint32_t(Layer::Play(s)), last + 1);  // not reset by the shutdown and restart
}

// Stealing at a voice limit of 2. Rows: the two playing voices (priority; decoded; fading), the new
// start (priority, needs the decoder), and the slot it takes (-1: refused).
TEST(KzalVoices, StealingTable)
{
    struct Row {
        float p0, p1;
        bool decoded0, fading0;
        float newPriority;
        bool newDecoded;
        int expectSlot;
    };
    const Row rows[] = {
        {5, 5, false, false, 5, false, -1},    // equal priorities never steal
        {5, 3, false, false, 4, false, 1},     // the lowest priority below the request
        {3, 3, false, false, 4, false, 0},     // a tie goes to the lower slot
        {5, 1, false, true, 0, false, 0},      // a fading voice goes first, whatever it had
        {1, 5, true, false, 3, false, -1},     // a plain sound never takes a decoded voice
        {1, 5, true, false, 3, true, 0},       // a sound that needs the decoder may
    };
    for (const Row& r : rows) {
        Layer layer("steal");
        const int32_t plain = layer.AddSound("plain", DcWav(48000));
        const int32_t coded = layer.AddSound("coded", OggFixture("stereo44.ogg"), 0, 102);
        layer.Start();
        ASSERT_EQ(KZAL_EngineSetNumVoices(2), KZAL_OK);
        const int32_t v0 = Layer::Play(r.decoded0 ? coded : plain, r.p0);
        const int32_t v1 = Layer::Play(plain, r.p1);
        ASSERT_GT(v0, 0);
        ASSERT_GT(v1, 0);
        layer.Frame();
        if (r.fading0) {
            ASSERT_EQ(KZAL_AudioStop(v0), KZAL_OK);
        }
        const int32_t v = Layer::Play(r.newDecoded ? coded : plain, r.newPriority);
        if (r.expectSlot < 0) {
            EXPECT_EQ(v, -1);
            EXPECT_TRUE(Audio_FindVoice(v1) != nullptr);
        } else {
            ASSERT_GT(v, 0);
            EXPECT_EQ(Audio_FindVoice(v)->slot, r.expectSlot);
            EXPECT_EQ(Audio_FindVoice(r.expectSlot == 0 ? v0 : v1), nullptr);  // the victim stopped at once
        }
    }
}

TEST(KzalVoices, ChangingTheVoiceCountStopsAndReportsEveryVoice)
{
    Layer layer("numvoices");
    const int32_t s = layer.AddSound("s", DcWav(48000));
    layer.Start();
    audiotest::LogCatcher log;
    ASSERT_EQ(KZAL_EngineSetNumVoices(kAudioDefaultVoices), KZAL_OK);  // the same count: nothing
    EXPECT_EQ(log.Get(), "");
    const int32_t ids[3] = {Layer::Play(s, 0, true), Layer::Play(s, 0, true), Layer::Play(s, 0, true)};
    layer.Frame();
    ASSERT_EQ(KZAL_EngineSetNumVoices(4), KZAL_OK);
    EXPECT_EQ(log.Count("Setting audio channel count to 4\n"), 1u);
    for (int32_t id : ids) EXPECT_FALSE(Playing(id));
    layer.Frame();
    std::vector<int32_t> reported;
    AudioEndedEvent e;
    while (KZAL_AudioPopEndedEvent(&e) == KZAL_OK) {
        EXPECT_EQ(e.wasStopped, 1);
        EXPECT_EQ(e.assetId, s);
        reported.push_back(e.voiceId);
    }
    EXPECT_EQ(reported, std::vector<int32_t>(ids, ids + 3));  // each exactly once, in order
    int32_t sources = 0;
    KZAL_EngineGetNumSources(&sources);
    EXPECT_EQ(sources, 4);

    // A count beyond the cap is held at the cap with a line; a negative count means no voices.
    ASSERT_EQ(KZAL_EngineSetNumVoices(1000000000), KZAL_OK);
    EXPECT_EQ(log.Count("Warning: Audio channel count 1000000000 is above the limit of 4096; using 4096\n"), 1u);
    KZAL_EngineGetNumSources(&sources);
    EXPECT_EQ(sources, kAudioMaxVoices);
    ASSERT_EQ(KZAL_EngineSetNumVoices(-3), KZAL_OK);
    EXPECT_EQ(Layer::Play(s), -1);
}

TEST(KzalVoices, GainAndPitchAreProductsWithEmitterAndGroup)
{
    Layer layer("products");
    const int32_t s = layer.AddSound("s", DcWav(48000));
    layer.Start();
    int32_t e = -1;
    ASSERT_EQ(KZAL_EmitterCreate(&e), KZAL_OK);
    ASSERT_EQ(KZAL_AudioSetGain(s, 0.5f, 0), KZAL_OK);
    ASSERT_EQ(KZAL_GroupSetGain(0, 0.5f, 0), KZAL_OK);
    ASSERT_EQ(KZAL_EmitterSetGain(e, 0.25), KZAL_OK);
    const int32_t v = Layer::PlayOn(e, s);
    ASSERT_GT(v, 0);
    ASSERT_EQ(KZAL_AudioSetGain(v, 0.8f, 0), KZAL_OK);
    layer.Frame();
    EXPECT_FLOAT_EQ(SourceOf(v)->targetGain, 0.8f * 0.5f * 0.25f * 0.5f);
    // The getters answer the records' own values, not the products.
    float g = 0;
    KZAL_AudioGetGain(v, &g);
    EXPECT_FLOAT_EQ(g, 0.8f);
    KZAL_AudioGetGain(s, &g);
    EXPECT_FLOAT_EQ(g, 0.5f);

    audiotest::LogCatcher log;
    ASSERT_EQ(KZAL_AudioSetPitch(s, 2.0f), KZAL_OK);
    ASSERT_EQ(KZAL_AudioSetPitch(v, 3.0f), KZAL_OK);
    EXPECT_FLOAT_EQ(SourceOf(v)->pitch, 6.0f);
    EXPECT_EQ(log.Get(), "");
    ASSERT_EQ(KZAL_EmitterSetPitch(e, 50.0), KZAL_OK);  // 2 x 3 x 50 = 300
    EXPECT_FLOAT_EQ(SourceOf(v)->pitch, 256.0f);
    EXPECT_EQ(log.Count("Warning: Source pitch was clipped to 256.000000\n"), 1u);
    EXPECT_EQ(log.Count("Note: Compressed"), 0u);
}

TEST(KzalVoices, DecodedVoicesAreHeldAtPitchFour)
{
    Layer layer("pitch4");
    const int32_t coded = layer.AddSound("coded", OggFixture("stereo44.ogg"), 0, 102);
    layer.Start();
    const int32_t v = Layer::Play(coded);
    ASSERT_GT(v, 0);
    audiotest::LogCatcher log;
    ASSERT_EQ(KZAL_AudioSetPitch(v, 10.0f), KZAL_OK);
    EXPECT_FLOAT_EQ(SourceOf(v)->pitch, 4.0f);
    EXPECT_EQ(log.Get(), "Warning: Source pitch was clipped to 4.000000\n"
                         "Note: Compressed sounds have a lower pitch limit than uncompressed sounds\n");
}

// Loop points of a sound of 2 s (clipped and stored by the sound, then given to its voices).
TEST(KzalVoices, SoundLoopPointClipping)
{
    struct Row {
        double startBefore, endBefore;  // stored first, without checks
        bool setStart;
        double value, expect;
        const char* warning;  // "" for none
    };
    const Row rows[] = {
        {0, 0, false, 0.0, 0.0, ""},
        {0, 0, false, 1.5, 1.5, ""},
        {0, 0, false, 3.0, 2.0, "Warning: Loop end (3.000000) was clipped to 2.000000 as it cannot be greater than the duration\n"},
        {0.5, 0, false, 0.25, 0.5,
         "Warning: Loop end (0.250000) was clipped to 0.500000 as it cannot be less than the loop start (0.500000)\n"},
        {0.5, 0, false, -1.0, 0.0,
         "Warning: Loop end (-1.000000) was clipped to 0.000000 as it cannot be less than the loop start (0.000000)\n"},
        {0, 0, true, -1.0, 0.0, "Warning: Loop start was clipped to 0.000000 as it cannot be negative (-1.000000)\n"},
        {0, 1.0, true, 1.5, 1.0,
         "Warning: Loop start (1.500000) was clipped to 1.000000 as it cannot be greater than the loop end (1.000000)\n"},
        {0, 0, true, 2.5, 2.0,
         "Warning: Loop start (2.500000) was clipped to 2.000000 as it cannot be greater than the loop end (2.000000)\n"},
    };
    Layer layer("soundloops");
    const int32_t s = layer.AddSound("s", DcWav(96000));
    const int32_t unknown = layer.AddSound("unknown", DcWav(10), 5);  // group 5 never exists: no duration
    layer.Start();
    AudioAsset* a = Audio_FindAsset(s);
    ASSERT_DOUBLE_EQ(a->duration, 2.0);
    for (const Row& r : rows) {
        a->loopStart = r.startBefore;
        a->loopEnd = r.endBefore;
        audiotest::LogCatcher log;
        ASSERT_EQ(r.setStart ? KZAL_LoopSetStart(s, r.value) : KZAL_LoopSetEnd(s, r.value), KZAL_OK);
        double got = -9;
        if (r.setStart)
            KZAL_LoopGetStart(s, &got);
        else
            KZAL_LoopGetEnd(s, &got);
        EXPECT_DOUBLE_EQ(got, r.expect) << r.value;
        EXPECT_EQ(log.Get(), r.warning) << r.value;
    }
    EXPECT_EQ(KZAL_LoopSetEnd(unknown, 1.0), KZAL_FAILED);
    EXPECT_STREQ(KZAL_GetLastError(), "Audio asset did not have a valid duration\n");
}

TEST(KzalVoices, VoiceLoopPointsClipApplyAndStoppedVoicesIgnoreThem)
{
    Layer layer("voiceloops");
    const int32_t s = layer.AddSound("s", DcWav(96000));
    layer.Start();
    const int32_t v = Layer::Play(s, 0, true);
    layer.Frame();
    struct Row {
        bool setStart;
        double value, expect;
        const char* warning;
    };
    const Row rows[] = {
        {false, 0.0, 0.0, ""},  // 0: the end of the sound, silently
        {false, -1.0, 0.0,
         "Warning: Loop end (-1.000000) was clipped to 0.000000 as it cannot be less than the loop start (0.000000)\n"},
        {false, 5.0, 2.0, "Warning: Loop end (5.000000) was clipped to 2.000000 as it cannot be greater than the duration\n"},
        {false, 0.5, 0.5, ""},
        {true, 0.75, 0.5,
         "Warning: Loop start (0.750000) was clipped to 0.500000 as it cannot be greater than the loop end (0.500000)\n"},
        {true, -2.0, 0.0, "Warning: Loop start was clipped to 0.000000 as it cannot be negative (-2.000000)\n"},
        {true, 0.25, 0.25, ""},
    };
    for (const Row& r : rows) {
        audiotest::LogCatcher log;
        ASSERT_EQ(r.setStart ? KZAL_LoopSetStart(v, r.value) : KZAL_LoopSetEnd(v, r.value), KZAL_OK);
        double got = -9;
        if (r.setStart)
            KZAL_LoopGetStart(v, &got);
        else
            KZAL_LoopGetEnd(v, &got);
        EXPECT_DOUBLE_EQ(got, r.expect) << r.value;
        EXPECT_EQ(log.Get(), r.warning) << r.value;
    }
    // Applied to the source's buffer in frames: loop 0.25 s .. 0.5 s.
    ALBuffer* b = SourceOf(v)->currentBuffer;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->loopStart, 12000u);
    EXPECT_EQ(b->loopEnd, 24000u);
    // A voice that has stopped ignores loop changes, silently.
    AudioVoice* rec = Audio_FindVoice(v);
    ASSERT_EQ(KZAL_AudioStop(v), KZAL_OK);
    layer.Frame(2);
    audiotest::LogCatcher log;
    AudioVoice_SetLoopEnd(rec, 5.0);
    AudioVoice_SetLoopStart(rec, -1.0);
    AudioVoice_SetLoopState(rec, false);
    EXPECT_EQ(log.Get(), "");
    EXPECT_DOUBLE_EQ(rec->loopEnd, 0.5);
    EXPECT_EQ(KZAL_LoopSetStart(v, 0.1), KZAL_BAD_INSTANCE);
}

// A sound whose duration is not known yet (below 0) bounds neither loop point of its voices: the
// start is kept as given, never clipped below 0 to that unknown duration.
TEST(KzalVoices, VoiceLoopPointsOfASoundOfUnknownDuration)
{
    Layer layer("voiceloops_unknown");
    const int32_t s = layer.AddSound("s", DcWav(96000));
    layer.Start();
    const int32_t v = Layer::Play(s, 0, true);
    layer.Frame();
    Audio_FindAsset(s)->duration = -1.0;
    audiotest::LogCatcher log;
    ASSERT_EQ(KZAL_LoopSetStart(v, 0.5), KZAL_OK);
    ASSERT_EQ(KZAL_LoopSetEnd(v, 0.9), KZAL_OK);
    double start = -9, end = -9;
    KZAL_LoopGetStart(v, &start);
    KZAL_LoopGetEnd(v, &end);
    EXPECT_DOUBLE_EQ(start, 0.5);
    EXPECT_DOUBLE_EQ(end, 0.9);
    EXPECT_EQ(log.Get(), "");
    const ALBuffer* b = SourceOf(v)->currentBuffer;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->loopStart, 24000u);
    EXPECT_EQ(b->loopEnd, 43200u);
}

// The source layer refuses negative distances; the voice's configuration reports each refusal under
// the fixed source name and line of its step (never the build's path to the file) and goes on.
TEST(KzalVoices, ConfigurationErrorsNameTheirStep)
{
    Layer layer("voice_config_errors");
    const int32_t s = layer.AddSound("s", DcWav(4800));
    layer.Start();
    audiotest::LogCatcher log;
    SoundPlayParams p;
    p.kind = 1;
    p.sound = s;
    p.falloffRef = -3;
    p.falloffMax = -70;
    p.falloffFactor = 1;
    int32_t v = -1;
    ASSERT_EQ(KZAL_AudioPlay(&p, &v), KZAL_OK);
    EXPECT_GT(v, 0);
    EXPECT_EQ(log.Get(),
              "OpenAL Error: 40963 (Invalid value)\n    After: Setting source max distance\n    In file: "
              "KZAL/src/Audio_Noise\n    In function: ConfigureSource\n    On line: 279\n"
              "OpenAL Error: 40963 (Invalid value)\n    After: Setting source reference distance\n    In file: "
              "KZAL/src/Audio_Noise\n    In function: ConfigureSource\n    On line: 287\n");
}

TEST(KzalVoices, EmitterMovesReachSourcesAtTheNextTickAndFreeingFadesItsVoices)
{
    Layer layer("emitters");
    const int32_t s = layer.AddSound("s", DcWav(96000));
    layer.Start();
    int32_t e = -1;
    ASSERT_EQ(KZAL_EmitterCreate(&e), KZAL_OK);
    ASSERT_EQ(KZAL_EmitterSetPosition(e, 3, 4, 5), KZAL_OK);
    const int32_t v = Layer::PlayOn(e, s);
    ASSERT_GT(v, 0);
    ALSource* src = SourceOf(v);
    EXPECT_EQ(src->position[0], 3.0f);  // set up from the emitter at the start
    EXPECT_FALSE(src->relative);
    layer.Frame();
    ASSERT_EQ(KZAL_EmitterSetPosition(e, 10, 20, 30), KZAL_OK);
    ASSERT_EQ(KZAL_EmitterSetVelocity(e, 1, 2, 3), KZAL_OK);
    EXPECT_EQ(src->position[0], 3.0f);  // not before the tick
    KZAL_Tick();
    EXPECT_EQ(src->position[0], 10.0f);
    EXPECT_EQ(src->position[2], 30.0f);
    EXPECT_EQ(src->velocity[1], 2.0f);
    KZAL_EngineStepDevice(kBlock);

    ASSERT_EQ(KZAL_EmitterFree(e), KZAL_OK);
    EXPECT_EQ(src->state, KZAL_STOPPING);
    uint8_t exists = 1;
    KZAL_EmitterExists(e, &exists);
    EXPECT_EQ(exists, 0);
    layer.Frame(2);
    EXPECT_FALSE(Playing(v));
    AudioEndedEvent ended;
    ASSERT_EQ(KZAL_AudioPopEndedEvent(&ended), KZAL_OK);
    EXPECT_EQ(ended.voiceId, v);
    EXPECT_EQ(ended.wasStopped, 1);
    // A freed emitter is found again by the next create, reset.
    int32_t again = -1;
    ASSERT_EQ(KZAL_EmitterCreate(&again), KZAL_OK);
    EXPECT_EQ(again, e);
    float pos[3] = {9, 9, 9};
    KZAL_EmitterGetPosition(again, pos);
    EXPECT_EQ(pos[0], 0.0f);
}

// A play request's gain below 0 or not a number plays silent, as any gain set later would: the
// source would refuse it, keep the gain its slot's last voice left and log on every frame.
TEST(KzalVoices, PlayRequestGainBelowZeroOrNaNIsSilent)
{
    Layer layer("play_gain");
    const int32_t s = layer.AddSound("snd_a", DcWav(48000));
    KZAL_EngineSetNumVoices(1);  // every voice takes the same slot
    LogCatcher log;
    layer.Start();
    ASSERT_GE(Layer::Play(s, 0, false, 0.25), 0);
    layer.Frame(2);
    for (const double g : {-1.0, double(NAN)}) {
        ASSERT_EQ(KZAL_AudioStopAll(1), KZAL_OK);
        const int32_t v = Layer::Play(s, 0, false, g);
        layer.Frame(2);
        ASSERT_NE(SourceOf(v), nullptr) << g;
        EXPECT_EQ(SourceOf(v)->targetGain, 0.0f) << g;
        float gain = 1;
        ASSERT_EQ(KZAL_AudioGetGain(v, &gain), KZAL_OK);
        EXPECT_EQ(gain, 0.0f) << g;
    }
    EXPECT_EQ(log.Count("OpenAL Error"), 0u) << log.Get();
}

// An emitter at a position that is not a number is silent; every other voice keeps its level (a
// NaN gain once spread over the whole mix).
TEST(KzalVoices, EmitterAtANaNPositionLeavesTheMixIntact)
{
    const int16_t level = 8192;
    Layer layer("nan_position");
    const int32_t a = layer.AddSound("snd_a", DcWav(48000));
    const int32_t b = layer.AddSound("snd_b", DcWav(48000, level));
    layer.Start();
    int32_t e = -1;
    ASSERT_EQ(KZAL_EmitterCreate(&e), KZAL_OK);
    ASSERT_EQ(KZAL_EmitterSetPosition(e, NAN, 0, 0), KZAL_OK);
    ASSERT_GE(Layer::PlayOn(e, a), 0);
    ASSERT_GE(Layer::Play(b), 0);
    layer.Frame(5);
    KZAL_Quit();
    audiotest::WavData w;
    ASSERT_TRUE(audiotest::ReadWav(layer.path, &w));
    ASSERT_GT(w.Frames(), 2000u);
    // The plain voice alone, centred on two speakers: level x 1/sqrt(2) on each.
    const float expected = float(level) / 32768.0f * 0.70710678f;
    for (size_t i = 1000; i < 2000; ++i)
        for (int c = 0; c < w.channels; ++c) ASSERT_NEAR(w.At(i, c), expected, 1e-4) << i << " " << c;
}

// A sound that the mixer has played to its end before the tick has seen it is not started again by
// a resume of that time (of its voice, of its sound, or of everything): its source had let go of
// its buffer, so it would wait to start for good and the voice would count as playing for ever.
// The tick ends it as it would without the resume.
TEST(KzalVoices, AResumeBetweenTheEndAndTheTickLeavesTheSoundEnded)
{
    const struct {
        const char* what;
        std::function<int32_t(int32_t voice, int32_t sound)> resume;
    } cases[] = {
        {"voice", [](int32_t v, int32_t) { return KZAL_AudioResume(v); }},
        {"sound", [](int32_t, int32_t s) { return KZAL_AudioResume(s); }},
        {"all", [](int32_t, int32_t) { return KZAL_AudioResumeAll(); }},
    };
    for (const auto& c : cases) {
        Layer layer(std::string("resume_ended_") + c.what);
        const int32_t s = layer.AddSound("snd_short", DcWav(kBlock));
        layer.Start();
        layer.Frame();
        const int32_t v = Layer::Play(s);
        layer.Frame();  // the whole sound plays in the block after the start
        ASSERT_NE(SourceOf(v), nullptr) << c.what;
        ASSERT_EQ(SourceOf(v)->state, KZAL_STOPPED) << c.what;
        EXPECT_EQ(c.resume(v, s), KZAL_OK) << c.what;
        EXPECT_EQ(SourceOf(v)->state, KZAL_STOPPED) << c.what;
        layer.Frame();
        EXPECT_FALSE(Playing(v)) << c.what;
        AudioEndedEvent e{};
        ASSERT_EQ(KZAL_AudioPopEndedEvent(&e), KZAL_OK) << c.what;
        EXPECT_EQ(e.voiceId, v) << c.what;
        EXPECT_EQ(e.wasStopped, 0) << c.what;
    }
}

// A voice no listener of the device hears (a listener mask sharing no bit with it, or 0) is silent
// but keeps time: it ends when its sound has played out, reported as played to its end. It stood
// at its first frame and counted as playing for good.
TEST(KzalVoices, AVoiceNoListenerHearsEndsOnTime)
{
    for (const uint32_t mask : {2u, 0u}) {
        Layer layer("unheard_" + std::to_string(mask));
        const int32_t s = layer.AddSound("snd_unheard", DcWav(2 * kBlock));
        const int32_t heard = layer.AddSound("snd_heard", DcWav(10 * kBlock, 8192));
        layer.Start();
        ASSERT_GE(Layer::Play(heard), 0);
        SoundPlayParams p;
        p.sound = s;
        p.listenerMask = mask;
        int32_t v = -1;
        ASSERT_EQ(KZAL_AudioPlay(&p, &v), KZAL_OK);
        layer.Frame();  // both start in the first block
        EXPECT_EQ(SourceOf(v) ? SourceOf(v)->samplePosition : 0u, kBlock) << mask;
        EXPECT_TRUE(Playing(v)) << mask;
        layer.Frame(2);  // the unheard one ends in the second; the tick after sees it
        EXPECT_FALSE(Playing(v)) << mask;
        AudioEndedEvent e{};
        ASSERT_EQ(KZAL_AudioPopEndedEvent(&e), KZAL_OK) << mask;
        EXPECT_EQ(e.voiceId, v) << mask;
        EXPECT_EQ(e.wasStopped, 0) << mask;
        KZAL_Quit();
        audiotest::WavData w;
        ASSERT_TRUE(audiotest::ReadWav(layer.path, &w));
        ASSERT_GE(w.Frames(), 3 * kBlock);
        for (size_t n = 0; n < 3 * kBlock; ++n)  // the heard sound alone
            ASSERT_NEAR(w.At(n, 0), 0.25f * 0.70710678f, 1e-6) << mask << " " << n;
    }
}
