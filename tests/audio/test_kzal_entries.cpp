// The entry points' edge cases as one table: each row calls an entry and names the status and the
// last-error text it must leave ("" when the text must stay as it was).
#include <cmath>
#include <functional>

#include "KzalFixture.h"
#include "runner/kzal/main/KzalLayer.h"

using namespace kzaltest;

// The rows run in table order against one started layer and share the variables declared below, so
// each starts from what earlier rows left in them. The loop sets a known error text, makes the
// call, compares status and text, and only then runs the row's own check.
TEST(KzalEntries, EdgeTable)
{
    Layer layer("entries");
    // 96000 samples at 48000 Hz last 2.0 s, which is why the rows below refuse a seek to 2.0 and
    // accept one to 0.5.
    const int32_t s = layer.AddSound("snd_two", DcWav(96000));
    layer.Start();
    const int32_t ended = Layer::Play(s);
    ASSERT_EQ(KZAL_AudioStop(ended), KZAL_OK);  // starting: stops at once
    layer.Frame();
    // Exactly one frame follows, and a frame advances playback by 10 ms, so the position row can
    // expect 0.01 s. Another frame here would break it.
    const int32_t playing = Layer::Play(s, 0, true);
    layer.Frame();
    const int32_t unmapped = 499999;
    // Neither 0 nor 1, so the first row fails if the entry leaves the flag unwritten; the next two
    // rows expect 1 and then 0, so they need a fresh write as well.
    uint8_t flag = 7;
    float f = 0;
    double d = 0;
    int32_t i = 0;
    uint32_t mask = 1234;
    const char* text = "x";
    const std::string nullText = "A given parameter was nullptr\n";

    struct Row {
        const char* what;
        std::function<int32_t()> call;
        int32_t status;
        std::string error;
        std::function<bool()> after;
    };
    // The lambdas capture by reference, so building the table calls no entry; the calls run later,
    // in the loop, and see the variables as they are then.
    const Row rows[] = {
        {"an ended voice does not exist", [&] { return KZAL_AudioExists(ended, &flag); }, 0, "", [&] { return flag == 0; }},
        {"a playing voice exists", [&] { return KZAL_AudioExists(playing, &flag); }, 0, "", [&] { return flag == 1; }},
        {"is-playing of an unmapped voice: 0 and false", [&] { return KZAL_AudioIsPlaying(unmapped, &flag); }, 0, "",
         [&] { return flag == 0; }},
        {"is-paused of the same id: 6", [&] { return KZAL_AudioIsPaused(unmapped, &flag); }, 6,
         "Index did not map to an existing sound instance\n", nullptr},
        {"stopping an unmapped voice", [&] { return KZAL_AudioStop(unmapped); }, 0, "", nullptr},
        {"falloff model 9 is refused", [&] { return KZAL_EngineSetFalloffModel(9); }, 7,
         "Value does not map to an audio falloff model\n", [&] { return Kzal_Layer().falloffModel == 3; }},
        {"the name of a queue id is null", [&] { text = "x"; return KZAL_AudioGetName(200000, &text); }, 0, "",
         [&] { return text == nullptr; }},
        {"the name of a stream id is null", [&] { text = "x"; return KZAL_AudioGetName(300001, &text); }, 0, "",
         [&] { return text == nullptr; }},
        {"the name of a voice is its sound's", [&] { return KZAL_AudioGetName(playing, &text); }, 0, "",
         [&] { return text && std::string(text) == "snd_two"; }},
        {"a sound's listener mask: 0, out-value untouched", [&] { return KZAL_AudioGetListenerMask(s, &mask); }, 0, "",
         [&] { return mask == 1234; }},
        {"null out-parameter", [&] { return KZAL_AudioGetDuration(s, nullptr); }, 3, nullText, nullptr},
        {"null play request", [&] { return KZAL_AudioPlay(nullptr, &i); }, 3, nullText, nullptr},
        {"unknown sound name", [&] { return KZAL_AudioFind("snd_none", &i); }, 7,
         "Name did not map to an existing audio asset\n", nullptr},
        {"a known name gives its slot", [&] { return KZAL_AudioFind("snd_two", &i); }, 0, "", [&] { return i == s; }},
        {"seeking a play queue", [&] { return KZAL_AudioSetPlaybackPosition(200000, 1.0f); }, 5,
         "Audio queues do not support seek operations\n", nullptr},
        {"seeking a sound to its duration", [&] { return KZAL_AudioSetPlaybackPosition(s, 2.0f); }, 7,
         "Audio playback position cannot be greater than its duration\n", nullptr},
        {"seeking a sound inside it", [&] { return KZAL_AudioSetPlaybackPosition(s, 0.5f); }, 0, "",
         [&] { return KZAL_AudioGetPlaybackPosition(s, &f) == 0 && f == 0.5f; }},
        {"a voice's position", [&] { return KZAL_AudioGetPlaybackPosition(playing, &f); }, 0, "",
         [&] { return f == 0.01f; }},
        {"no listener 1", [&] { KzalListenerInfo info; return KZAL_ListenerGetInfo(1, &info); }, 5,
         "Index did not map to an existing audio listener\n", nullptr},
        {"one listener", [&] { return KZAL_ListenerGetCount(&i); }, 0, "", [&] { return i == 1; }},
        {"no emitter 3", [&] { return KZAL_EmitterFree(3); }, 5, "Index did not map to an existing audio emitter\n",
         nullptr},
        {"no bus 4", [&] { return KZAL_EmitterSetBus(0, 4); }, 5, "Handle did not map to an existing audio bus\n",
         nullptr},
        {"no group 9", [&] { return KZAL_GroupGetState(9, &i); }, 5, "Index did not map to an existing audio group\n",
         nullptr},
        {"no such group: empty name, progress 0",
         [&] { KZAL_GroupGetLoadProgress(9, &d); return KZAL_GroupGetName(9, &text); }, 0, "",
         [&] { return std::string(text).empty() && d == 0.0; }},
        {"no ended voice pending: 8, no text",
         [&] {
             AudioEndedEvent e;
             // The voice stopped during set-up may have left an event, so the queue is emptied
             // first; the row's status comes from the single pop after that.
             while (KZAL_AudioPopEndedEvent(&e) == 0) {
             }
             return KZAL_AudioPopEndedEvent(&e);
         },
         8, "", nullptr},
        {"debug signal without debug mode", [&] { KzalDebugSignal sig; return KZAL_EngineAcquireDebugSignal(&sig); }, 4,
         "Debug mode is not enabled\n", nullptr},
        {"loop state of a sound id", [&] { return KZAL_LoopGetState(s, &flag); }, 6,
         "Index did not map to an existing sound instance\n", nullptr},
        {"decibels", [&] { return KZAL_LinToDb(0.1, &d); }, 0, "", [&] { return std::fabs(d + 20.0) < 1e-9; }},
        {"sample rate", [&] { return KZAL_EngineGetSampleRate(&i); }, 0, "", [&] { return i == 48000; }},
    };
    // Gives the refused-model row its baseline: after 9 is turned down the layer must still hold
    // 3.
    ASSERT_EQ(KZAL_EngineSetFalloffModel(3), KZAL_OK);
    for (const Row& r : rows) {
        // An entry that reports nothing leaves this text in place, so a call that sets or clears
        // the last error when it should not is caught too.
        KZAL_ReportError(1, "before\n");
        EXPECT_EQ(r.call(), r.status) << r.what;
        EXPECT_STREQ(KZAL_GetLastError(), r.error.empty() ? "before\n" : r.error.c_str()) << r.what;
        // Runs after the text has been compared, because a check may call an entry itself, as the
        // seek row does with KZAL_AudioGetPlaybackPosition. Rows that pass nullptr have an empty
        // function here, and calling that would throw.
        if (r.after) {
            EXPECT_TRUE(r.after()) << r.what;
        }
    }
}

// The layer is never started here: the records are read straight after KZAL_AudioCreate, so the
// test covers how description flags become fields. No sound exists beforehand, so the rows take
// slots 0 to 7 in order.
TEST(KzalEntries, SoundRecordsFromDescriptions)
{
    Layer layer("records");
    struct Row {
        int32_t flags;
        uint8_t streamed, compressed, decompress;
    };
    // 1, 99 and 100 give a streamed, compressed sound; 101 sets none of the three marks, the same
    // as 0; 102 is compressed only, 103 is decompressed on load only, and 104 is plain again.
    const Row rows[] = {{0, 0, 0, 0},   {1, 1, 1, 0},   {99, 1, 1, 0},  {100, 1, 1, 0},
                        {101, 0, 0, 0}, {102, 0, 1, 0}, {103, 0, 0, 1}, {104, 0, 0, 0}};
    for (const Row& r : rows) {
        AudioAssetDesc desc;
        const std::string name = "f" + std::to_string(r.flags);
        desc.name = name.c_str();
        desc.flags = r.flags;
        desc.gain = 0.5f;
        int32_t index = -1;
        ASSERT_EQ(KZAL_AudioCreate(&desc, &index), KZAL_OK);
        const AudioAsset* a = Audio_FindAsset(index);
        EXPECT_EQ(a->streamed, r.streamed) << r.flags;
        EXPECT_EQ(a->compressed, r.compressed) << r.flags;
        EXPECT_EQ(a->decompressOnLoad, r.decompress) << r.flags;
        EXPECT_EQ(a->gain.Value(), 0.5f);
    }
    int32_t type = -1;
    ASSERT_EQ(KZAL_AudioGetType(3, &type), KZAL_OK);  // flags 100
    EXPECT_EQ(type, 1);
    int32_t n = 0;
    KZAL_AudioGetNumIds(&n);
    EXPECT_EQ(n, 8);
    // Room for half of the eight ids, so the call has to cut its list, and what it writes must be
    // the lowest slots in order.
    std::vector<int32_t> ids(4);
    int32_t written = 0;
    ASSERT_EQ(KZAL_AudioGetIds(ids.data(), 4, &written), KZAL_OK);  // never beyond the caller's room
    EXPECT_EQ(written, 4);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3}));
}

// A sound's length prefix must fit the bytes its entry holds: a longer one is refused when the
// sound is prepared, with a line, and the sound keeps no buffer.
TEST(KzalEntries, PrepareKeepsWithinTheEntry)
{
    Layer layer("prepare");
    const std::vector<uint8_t> wav = DcWav(100);
    std::vector<uint8_t> image(4 + wav.size());
    const uint32_t n = uint32_t(wav.size());
    // Lowest byte first: a length of 300 would be stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) image[size_t(i)] = uint8_t(n >> (8 * i));
    std::copy(wav.begin(), wav.end(), image.begin() + 4);
    AudioAssetDesc d;
    d.name = "cut";
    int32_t index = -1;
    ASSERT_EQ(KZAL_AudioCreate(&d, &index), KZAL_OK);
    // The prefix still says n, but only n + 3 bytes are handed over, which leaves n - 1 after the
    // prefix.
    ASSERT_EQ(KZAL_GroupSetAssetData(0, 0, image.data(), image.size() - 1), KZAL_OK);  // one byte short
    // Has to exist before Start, which prepares the sound and writes the line.
    audiotest::LogCatcher log;
    layer.Start();
    EXPECT_EQ(log.Count("Error: Audio data of cut is longer than its entry\n"), 1u);
    // Loaded sounds have a buffer id above 0, so 0 and -1 both count as no buffer, and playing the
    // sound must then be refused.
    EXPECT_LE(Audio_FindAsset(index)->alBuffer, 0);
    EXPECT_EQ(Layer::Play(index), -1);
}
