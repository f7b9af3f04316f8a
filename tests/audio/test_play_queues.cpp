// Buffer sounds, play queues and streams through the layer's entries: sizes and refusals, queued
// ranges played back to back and handed back as events in order, freeing with ranges still queued,
// the one-instance rule, slot reuse and the entries' error texts.
#include <cmath>
#include <functional>
#include <utility>

#include "KzalFixture.h"

using namespace kzaltest;

namespace {

constexpr double kQueueSpeaker = 0.70710678118654752;

// `frames` mono 16-bit frames of one level.
std::vector<uint8_t> Level(size_t frames, int16_t v)
{
    std::vector<uint8_t> b(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        b[2 * i] = uint8_t(uint16_t(v));
        b[2 * i + 1] = uint8_t(uint16_t(v) >> 8);
    }
    return b;
}

std::vector<AudioQueueEvent> TakeEvents()
{
    int32_t n = 0;
    EXPECT_EQ(KZAL_QueueGetNumEvents(&n), KZAL_OK);
    std::vector<AudioQueueEvent> out(size_t(n > 0 ? n : 0) + 1);
    int32_t written = 0;
    EXPECT_EQ(KZAL_QueueGetEvents(out.data(), int32_t(out.size()), &written), KZAL_OK);
    EXPECT_EQ(written, n);
    out.resize(size_t(written));
    return out;
}

}  // namespace

// 1000 bytes of stereo 16-bit data at 44100 Hz are 250 frames; 1001 bytes are not whole frames and
// leave no record; freed slots are reused; freeing a playing buffer sound stops its voice at once.
TEST(PlayQueues, BufferSounds)
{
    Layer layer("buffersounds");
    layer.Start();
    const std::vector<uint8_t> bytes(2000, 0x10);
    int32_t id = -1;
    ASSERT_EQ(KZAL_BufferSoundCreate(bytes.data(), 7, 2, 44100, 0, 1000, 1, &id), KZAL_OK);
    EXPECT_EQ(id, 100000);
    float duration = 0;
    ASSERT_EQ(KZAL_AudioGetDuration(id, &duration), KZAL_OK);
    EXPECT_NEAR(duration, 250.0 / 44100.0, 1e-7);  // 0.0056689 s
    const char* name = "x";
    ASSERT_EQ(KZAL_AudioGetName(id, &name), KZAL_OK);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(Audio_FindAsset(id)->name, "buffer sound: 100000");
    {
        AudioContext* c = AudioContext_GetCurrent();
        HostLock lock(c->lock);
        const ALBuffer* b = ALContext_FindBuffer(c, uint32_t(Audio_FindAsset(id)->alBuffer));
        ASSERT_TRUE(b != nullptr);
        EXPECT_EQ(b->length, 250u);
        EXPECT_EQ(b->data, bytes.data());  // the bytes themselves, not a copy
    }

    const struct {
        const char* what;
        int32_t offset, length, format, layout;
    } refused[] = {
        {"1001 bytes of stereo 16-bit", 0, 1001, 2, 1},
        {"3 bytes of mono 16-bit", 0, 3, 2, 0},
        {"a negative offset", -2, 100, 2, 0},
        {"no bytes", 0, 0, 1, 0},
    };
    for (const auto& r : refused) {
        int32_t other = -1;
        EXPECT_EQ(KZAL_BufferSoundCreate(bytes.data(), 8, r.format, 44100, r.offset, r.length, r.layout, &other),
                  KZAL_FAILED)
            << r.what;
        EXPECT_STREQ(KZAL_GetLastError(), "Failed to buffer the given data\n") << r.what;
        EXPECT_EQ(AudioAsset_BufferTable().size(), 2u) << r.what;  // a slot was taken and emptied again
        EXPECT_EQ(AudioAsset_BufferTable()[1], nullptr) << r.what;
    }
    EXPECT_EQ(KZAL_BufferSoundCreate(bytes.data(), 8, 1, 8000, 0, 8, 0, nullptr), KZAL_MISSING);

    // 16-bit samples at an odd offset are read from a copy the buffer owns (never as misaligned
    // 16-bit values); 8-bit ones are read where they are.
    std::vector<uint8_t> ramp(64);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i);
    int32_t odd = -1, odd8 = -1;
    ASSERT_EQ(KZAL_BufferSoundCreate(ramp.data(), 8, 2, 8000, 1, 32, 0, &odd), KZAL_OK);
    ASSERT_EQ(KZAL_BufferSoundCreate(ramp.data(), 8, 1, 8000, 1, 32, 0, &odd8), KZAL_OK);
    {
        AudioContext* c = AudioContext_GetCurrent();
        HostLock lock(c->lock);
        const ALBuffer* b = ALContext_FindBuffer(c, uint32_t(Audio_FindAsset(odd)->alBuffer));
        EXPECT_TRUE(b->ownsData);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b->data) & 1, 0u);
        EXPECT_EQ(memcmp(b->data, ramp.data() + 1, 32), 0);
        EXPECT_EQ(b->length, 16u);
        const ALBuffer* b8 = ALContext_FindBuffer(c, uint32_t(Audio_FindAsset(odd8)->alBuffer));
        EXPECT_EQ(b8->data, ramp.data() + 1);
    }
    int32_t unused = 0;
    KZAL_BufferSoundFree(odd, &unused);
    KZAL_BufferSoundFree(odd8, &unused);

    const int32_t v = Layer::Play(id);
    ASSERT_GT(v, 0);
    int32_t back = -1;
    ASSERT_EQ(KZAL_BufferSoundFree(id, &back), KZAL_OK);
    EXPECT_EQ(back, 7);
    EXPECT_FALSE(Playing(v));
    uint8_t exists = 1;
    ASSERT_EQ(KZAL_AudioExists(id, &exists), KZAL_OK);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(KZAL_BufferSoundFree(id, &back), KZAL_BAD_HANDLE);
    EXPECT_STREQ(KZAL_GetLastError(), "Index did not map to an existing buffer sound\n");
    int32_t reused = -1;
    ASSERT_EQ(KZAL_BufferSoundCreate(bytes.data(), 9, 1, 8000, 0, 16, 0, &reused), KZAL_OK);
    EXPECT_EQ(reused, 100000);
}

// Three ranges queued and played: heard back to back from the block after the start, and handed back
// as three events in the order queued (shutdown 0). A second start while playing is refused.
TEST(PlayQueues, RangesPlayInOrderAndComeBackAsEvents)
{
    Layer layer("queue_play");
    layer.Start();
    int32_t q = -1;
    ASSERT_EQ(KZAL_QueueCreate(2, 48000, 0, 1, &q), KZAL_OK);
    EXPECT_EQ(q, 200000);
    int32_t count = -1;
    ASSERT_EQ(KZAL_QueueGetNumBuffers(q, &count), KZAL_OK);
    EXPECT_EQ(count, 0);  // never fed
    const int16_t levels[3] = {4096, -8192, 12288};
    std::vector<std::vector<uint8_t>> ranges;
    for (int16_t l : levels) ranges.push_back(Level(960, l));  // 2 blocks each
    int32_t voice = -1;
    for (int k = 0; k < 3; ++k) ASSERT_EQ(KZAL_QueueBuffer(q, ranges[size_t(k)].data(), 11 + k, 0, 1920, &voice), KZAL_OK);
    ASSERT_EQ(KZAL_QueueGetNumBuffers(q, &count), KZAL_OK);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(Playing(voice));  // reserved, not started

    layer.Frame();
    const int32_t v = Layer::Play(q);
    ASSERT_GT(v, 0);
    audiotest::LogCatcher log;
    EXPECT_EQ(Layer::Play(q), -1);
    EXPECT_EQ(log.Get(), "Error: Can only play one instance of each audio queue\n");
    layer.Frame(8);
    const std::vector<AudioQueueEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(events[size_t(k)].queueId, q);
        EXPECT_EQ(events[size_t(k)].bufferId, 11 + k);
        EXPECT_EQ(events[size_t(k)].shutdown, 0);
    }
    EXPECT_TRUE(AudioAsset_BufferTable().empty() || AudioAsset_BufferTable()[0] == nullptr);  // all freed
    EXPECT_FALSE(Playing(v));
    AudioEndedEvent ended{};
    EXPECT_EQ(KZAL_AudioPopEndedEvent(&ended), KZAL_NOTHING_MORE);  // queues are not tracked

    KZAL_Quit();
    audiotest::WavData w;
    ASSERT_TRUE(audiotest::ReadWav(layer.path, &w));
    for (size_t n = 0; n < w.Frames(); ++n) {
        const size_t k = n < kBlock ? 3 : (n - kBlock) / 960;
        const double want = k < 3 ? levels[k] / 32768.0 * kQueueSpeaker : 0.0;
        ASSERT_NEAR(w.At(n, 0), want, 1e-6) << n;
    }
}

// Freeing a queue with ranges still queued hands each of them back with shutdown 1.
TEST(PlayQueues, FreeingHandsBackWhatIsStillQueued)
{
    Layer layer("queue_free");
    layer.Start();
    int32_t q = -1, voice = -1;
    ASSERT_EQ(KZAL_QueueCreate(1, 24000, 1, 1, &q), KZAL_OK);  // 8-bit stereo
    const std::vector<uint8_t> range(960, 200);                 // 480 frames: 20 ms at 24 kHz
    for (int k = 0; k < 3; ++k) ASSERT_EQ(KZAL_QueueBuffer(q, range.data(), 21 + k, 0, 960, &voice), KZAL_OK);
    ASSERT_EQ(Layer::Play(q) > 0, true);
    layer.Frame(3);  // the first range (20 ms) has played; its event is out
    std::vector<AudioQueueEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].bufferId, 21);
    EXPECT_EQ(events[0].shutdown, 0);
    ASSERT_EQ(KZAL_QueueFree(q), KZAL_OK);
    events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].bufferId, 22);
    EXPECT_EQ(events[1].bufferId, 23);
    EXPECT_EQ(events[0].shutdown, 1);
    EXPECT_EQ(events[1].shutdown, 1);
    uint8_t exists = 1;
    KZAL_AudioExists(q, &exists);
    EXPECT_EQ(exists, 0);
    int32_t count = 0;
    EXPECT_EQ(KZAL_QueueGetNumBuffers(q, &count), KZAL_BAD_HANDLE);
    // The next queue takes the freed slot.
    int32_t again = -1;
    ASSERT_EQ(KZAL_QueueCreate(2, 48000, 0, 0, &again), KZAL_OK);
    EXPECT_EQ(again, q);
}

// The entries' refusals, and streams made from files.
TEST(PlayQueues, EntryErrorsAndStreams)
{
    Layer layer("queue_errors");
    const int32_t s = layer.AddSound("s", DcWav(480));
    layer.Start();
    int32_t out = 0;
    const uint8_t bytes[4] = {};
    const char* queueText = "Index did not map to an existing audio queue\n";
    const char* streamText = "Index did not map to an existing audio stream\n";
    const char* nullText = "A given parameter was nullptr\n";
    const struct {
        const char* what;
        std::function<int32_t()> call;
        int32_t status;
        const char* text;
    } rows[] = {
        {"queue a non-queue", [&] { return KZAL_QueueBuffer(s, bytes, 1, 0, 2, &out); }, KZAL_BAD_HANDLE, queueText},
        {"queue nothing", [&] { return KZAL_QueueBuffer(200005, bytes, 1, 0, 2, &out); }, KZAL_BAD_HANDLE, queueText},
        {"queue null", [&] { return KZAL_QueueBuffer(200000, bytes, 1, 0, 2, nullptr); }, KZAL_MISSING, nullText},
        {"free a non-queue", [&] { return KZAL_QueueFree(100000); }, KZAL_BAD_HANDLE, queueText},
        {"count null", [&] { return KZAL_QueueGetNumBuffers(200000, nullptr); }, KZAL_MISSING, nullText},
        {"events null", [&] { return KZAL_QueueGetNumEvents(nullptr); }, KZAL_MISSING, nullText},
        {"free a non-stream", [&] { return KZAL_StreamFree(s); }, KZAL_BAD_HANDLE, streamText},
        {"free stream 300000", [&] { return KZAL_StreamFree(300000); }, KZAL_BAD_HANDLE, streamText},
        {"stream null", [&] { return KZAL_StreamCreate("x.ogg", nullptr); }, KZAL_MISSING, nullText},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.call(), r.status) << r.what;
        EXPECT_STREQ(KZAL_GetLastError(), r.text) << r.what;
    }

    int32_t stream = -1;
    ASSERT_EQ(KZAL_StreamCreate(OggPath("stereo44.ogg").c_str(), &stream), KZAL_OK);
    EXPECT_EQ(stream, 300000);
    float duration = 0;
    int32_t type = -1;
    const char* path = nullptr;
    ASSERT_EQ(KZAL_AudioGetDuration(stream, &duration), KZAL_OK);
    EXPECT_FLOAT_EQ(duration, 1.0f);
    ASSERT_EQ(KZAL_AudioGetType(stream, &type), KZAL_OK);
    EXPECT_EQ(type, 1);
    ASSERT_EQ(KZAL_AudioGetPath(stream, &path), KZAL_OK);
    EXPECT_EQ(std::string(path), OggPath("stereo44.ogg"));
    const int32_t v = Layer::Play(stream, 0, true);
    ASSERT_GT(v, 0);
    layer.Frame(3);
    EXPECT_TRUE(Playing(v));
    ASSERT_EQ(KZAL_StreamFree(stream), KZAL_OK);
    EXPECT_FALSE(Playing(v));

    // A file that is not there: the record is made (the file is not opened yet), the header read
    // fails with its line, and playing it fails in the decoder.
    audiotest::LogCatcher log;
    int32_t missing = -1;
    ASSERT_EQ(KZAL_StreamCreate("/nonexistent/music.ogg", &missing), KZAL_OK);
    EXPECT_EQ(missing, 300000);
    EXPECT_EQ(log.Get(), "Error: Failed to open file stream\n");
    const int32_t w = Layer::Play(missing);
    ASSERT_GT(w, 0);
    layer.Frame(2);
    EXPECT_FALSE(Playing(w));
    EXPECT_EQ(log.Count("Error: Failed to open file stream"), 2u);

    std::vector<int32_t> ids(8);
    int32_t written = 0;
    ASSERT_EQ(KZAL_AudioGetIds(ids.data(), 8, &written), KZAL_OK);
    ids.resize(size_t(written));
    EXPECT_EQ(ids, (std::vector<int32_t>{s, 300000}));
}

// A queue's voice with ranges queued is never stolen, reserved or playing: a start that needs a
// slot takes another voice, and every range still comes back.
TEST(PlayQueues, QueuedRangesKeepTheirVoiceFromStealing)
{
    Layer layer("queue_steal");
    const int32_t s = layer.AddSound("s", DcWav(48000));
    layer.Start();
    ASSERT_EQ(KZAL_EngineSetNumVoices(2), KZAL_OK);
    int32_t q = -1;
    ASSERT_EQ(KZAL_QueueCreate(2, 48000, 0, 1, &q), KZAL_OK);
    const std::vector<uint8_t> range = Level(48000, 4096);  // 1 s: still queued after the frames below
    int32_t reserved = -1;
    ASSERT_EQ(KZAL_QueueBuffer(q, range.data(), 11, 0, int32_t(range.size()), &reserved), KZAL_OK);
    const int32_t other = Layer::Play(s, 20, true);
    layer.Frame();
    // The reserved queue voice (priority 10) is the lowest below 50, yet the start takes the other.
    ASSERT_GT(Layer::Play(s, 50, true), 0);
    EXPECT_FALSE(Playing(other));
    int32_t count = -1;
    ASSERT_EQ(KZAL_QueueGetNumBuffers(q, &count), KZAL_OK);
    EXPECT_EQ(count, 1);

    // Playing at priority 0 below a voice of 20: a start of 30 takes the voice of 20.
    KZAL_AudioStopAll(1);
    const int32_t queueVoice = Layer::Play(q, 0);
    ASSERT_GT(queueVoice, 0);
    const int32_t twenty = Layer::Play(s, 20, true);
    layer.Frame();
    ASSERT_GT(Layer::Play(s, 30, true), 0);
    EXPECT_TRUE(Playing(queueVoice));
    EXPECT_FALSE(Playing(twenty));

    ASSERT_EQ(KZAL_QueueFree(q), KZAL_OK);
    const std::vector<AudioQueueEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].bufferId, 11);
    EXPECT_EQ(events[0].shutdown, 1);
}

// A stopped queue's voice taken by another sound before the next tick hands the queue its ranges
// first (with queue_shutdown 0, as the tick would).
TEST(PlayQueues, AVoiceTakenAfterAStopHandsBackItsRanges)
{
    Layer layer("queue_stop_take");
    const int32_t s = layer.AddSound("s", DcWav(48000));
    layer.Start();
    ASSERT_EQ(KZAL_EngineSetNumVoices(1), KZAL_OK);
    int32_t q = -1;
    ASSERT_EQ(KZAL_QueueCreate(2, 48000, 0, 1, &q), KZAL_OK);
    const std::vector<uint8_t> range = Level(48000, 4096);
    int32_t voice = -1;
    ASSERT_EQ(KZAL_QueueBuffer(q, range.data(), 11, 0, int32_t(range.size()), &voice), KZAL_OK);
    ASSERT_GT(Layer::Play(q, 0), 0);
    layer.Frame();
    ASSERT_EQ(KZAL_AudioStopAll(1), KZAL_OK);
    ASSERT_GT(Layer::Play(s, 0), 0);  // the only voice
    const std::vector<AudioQueueEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].queueId, q);
    EXPECT_EQ(events[0].bufferId, 11);
    EXPECT_EQ(events[0].shutdown, 0);
    for (const AudioAsset* a : AudioAsset_BufferTable()) EXPECT_EQ(a, nullptr);  // its buffer sound is gone
}

// A queue fed again while its voice fades out is fed on a new voice; once the fade ends, playing
// the queue plays that voice (not the idle faded one) and both ranges come back.
TEST(PlayQueues, FedAgainWhileFadingPlaysTheNewRange)
{
    Layer layer("queue_fade_feed");
    layer.Start();
    int32_t q = -1;
    ASSERT_EQ(KZAL_QueueCreate(2, 48000, 0, 1, &q), KZAL_OK);
    const std::vector<uint8_t> range = Level(48000, 4096);
    int32_t voice = -1;
    ASSERT_EQ(KZAL_QueueBuffer(q, range.data(), 11, 0, int32_t(range.size()), &voice), KZAL_OK);
    const int32_t first = Layer::Play(q, 0);
    layer.Frame(2);
    ASSERT_EQ(KZAL_AudioStop(first), KZAL_OK);  // fades out
    ASSERT_EQ(KZAL_QueueBuffer(q, range.data(), 12, 0, int32_t(range.size()), &voice), KZAL_OK);
    layer.Frame(10);
    std::vector<AudioQueueEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].bufferId, 11);
    audiotest::LogCatcher log;
    const int32_t second = Layer::Play(q, 0);
    EXPECT_TRUE(Playing(second));
    EXPECT_EQ(log.Get(), "");
    layer.Frame(110);
    events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].bufferId, 12);
    EXPECT_EQ(events[0].shutdown, 0);
}

// A queue fed again while its first voice still fades has ranges on two voices: freeing the queue
// (shutdown 1) or changing the voice count (shutdown 0) hands back the ranges of both.
TEST(PlayQueues, RangesOnTwoVoicesAllComeBack)
{
    for (const bool freeQueue : {true, false}) {
        Layer layer("queue_two_voices");
        layer.Start();
        int32_t q = -1;
        ASSERT_EQ(KZAL_QueueCreate(2, 48000, 0, 1, &q), KZAL_OK);
        const std::vector<uint8_t> range = Level(48000, 4096);
        int32_t voice = -1;
        ASSERT_EQ(KZAL_QueueBuffer(q, range.data(), 11, 0, int32_t(range.size()), &voice), KZAL_OK);
        const int32_t first = Layer::Play(q, 0);
        layer.Frame(2);
        ASSERT_EQ(KZAL_AudioStop(first), KZAL_OK);  // fading, range 11 still queued
        ASSERT_EQ(KZAL_QueueBuffer(q, range.data(), 12, 0, int32_t(range.size()), &voice), KZAL_OK);
        if (freeQueue)
            ASSERT_EQ(KZAL_QueueFree(q), KZAL_OK);
        else
            ASSERT_EQ(KZAL_EngineSetNumVoices(8), KZAL_OK);
        const std::vector<AudioQueueEvent> events = TakeEvents();
        ASSERT_EQ(events.size(), 2u) << freeQueue;
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(events[k].bufferId, 11 + int32_t(k)) << freeQueue;
            EXPECT_EQ(events[k].shutdown, freeQueue ? 1 : 0);
        }
        for (const AudioAsset* a : AudioAsset_BufferTable()) EXPECT_EQ(a, nullptr) << freeQueue;
    }
}

// A queue's voice taken from a slot that last played a decoded sound is a plain voice from the
// moment it is reserved: freeing the unstarted queue sends nothing to the decoder.
TEST(PlayQueues, AReservedVoiceForgetsTheDecodedSoundOfItsSlot)
{
    Layer layer("queue_after_decoded");
    const int32_t coded = layer.AddSound("coded", OggFixture("mono48.ogg"), 0, 102);
    KZAL_EngineSetNumVoices(1);  // the queue must take the decoded sound's slot
    LogCatcher log;
    layer.Start();
    ASSERT_GE(Layer::Play(coded), 0);
    layer.Frame(2);
    ASSERT_EQ(KZAL_AudioStopAll(1), KZAL_OK);
    layer.FrameUntilNoDecodingTask();
    int32_t q = -1, voice = -1;
    ASSERT_EQ(KZAL_QueueCreate(2, 48000, 0, 1, &q), KZAL_OK);
    const std::vector<uint8_t> range = Level(480, 1000);
    ASSERT_EQ(KZAL_QueueBuffer(q, range.data(), 5, 0, int32_t(range.size()), &voice), KZAL_OK);
    ASSERT_EQ(KZAL_QueueFree(q), KZAL_OK);
    EXPECT_EQ(log.Count("decoding task"), 0u) << log.Get();
    EXPECT_EQ(TakeEvents().size(), 1u);
}

// Every loop operation on a play queue or on the voice playing it is refused with one text.
TEST(PlayQueues, LoopOperationsAreRefused)
{
    Layer layer("queue_loops");
    layer.Start();
    int32_t q = -1, reserved = -1;
    ASSERT_EQ(KZAL_QueueCreate(2, 48000, 0, 1, &q), KZAL_OK);
    const std::vector<uint8_t> range = Level(4800, 1000);
    ASSERT_EQ(KZAL_QueueBuffer(q, range.data(), 1, 0, int32_t(range.size()), &reserved), KZAL_OK);
    const int32_t voice = Layer::Play(q);
    ASSERT_GE(voice, 0);
    layer.Frame();
    double d = 0;
    uint8_t flag = 0;
    const std::pair<const char*, std::function<int32_t()>> calls[] = {
        {"get start of the queue", [&] { return KZAL_LoopGetStart(q, &d); }},
        {"set end of the queue", [&] { return KZAL_LoopSetEnd(q, 0.05); }},
        {"get end of its voice", [&] { return KZAL_LoopGetEnd(voice, &d); }},
        {"set start of its voice", [&] { return KZAL_LoopSetStart(voice, 0.0); }},
        {"set state of its voice", [&] { return KZAL_LoopSetState(voice, 1); }},
        {"get state of its voice", [&] { return KZAL_LoopGetState(voice, &flag); }},
    };
    for (const auto& c : calls) {
        KZAL_ReportError(1, "before\n");
        EXPECT_EQ(c.second(), KZAL_BAD_HANDLE) << c.first;
        EXPECT_STREQ(KZAL_GetLastError(), "Audio queues do not support looping operations\n") << c.first;
    }
    ASSERT_EQ(KZAL_QueueFree(q), KZAL_OK);
}

// A queue that has played out is fed again on its idle voice: the end left that voice's source of
// no kind, so freeing the queue, or a voice-count change, dropped the new range unrecorded (no
// event, its buffer sound never freed, its runner buffer held for good). It comes back with shutdown
// 1 from the free, and with 0 from a voice-count change; and a start plays it.
TEST(PlayQueues, ARangeFedAfterTheQueuePlayedOutComesBack)
{
    const struct {
        const char* what;
        bool countChange;
        bool play;
    } cases[] = {{"freed", false, false}, {"voice count", true, false}, {"played", false, true}};
    for (const auto& c : cases) {
        Layer layer(std::string("queue_fed_again_") + (c.countChange ? "count" : c.play ? "play" : "free"));
        layer.Start();
        int32_t q = -1, voice = -1;
        ASSERT_EQ(KZAL_QueueCreate(2, 48000, 0, 1, &q), KZAL_OK);
        const std::vector<uint8_t> first = Level(480, 4096), second = Level(480, -8192);
        ASSERT_EQ(KZAL_QueueBuffer(q, first.data(), 21, 0, int32_t(first.size()), &voice), KZAL_OK);
        ASSERT_GT(Layer::Play(q), 0);
        layer.Frame(3);
        std::vector<AudioQueueEvent> events = TakeEvents();
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0].bufferId, 21) << c.what;
        ASSERT_EQ(KZAL_QueueBuffer(q, second.data(), 22, 0, int32_t(second.size()), &voice), KZAL_OK);
        layer.Frame();
        if (c.play) {
            ASSERT_GT(Layer::Play(q), 0);
            layer.Frame(3);
        }
        if (c.countChange) {
            ASSERT_EQ(KZAL_EngineSetNumVoices(16), KZAL_OK);
        }
        ASSERT_EQ(KZAL_QueueFree(q), KZAL_OK);
        events = TakeEvents();
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0].queueId, q) << c.what;
        EXPECT_EQ(events[0].bufferId, 22) << c.what;
        EXPECT_EQ(events[0].shutdown, c.countChange || c.play ? 0 : 1) << c.what;
        for (const AudioAsset* a : AudioAsset_BufferTable()) EXPECT_EQ(a, nullptr) << c.what;
    }
}
