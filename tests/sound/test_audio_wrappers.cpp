// Buffer sounds, play queues, the tick's audio events, audio groups from their files and audio
// input, through the runner's wrappers on the frame-locked WAV device (and a fake capture system:
// no microphone anywhere).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "SoundFixture.h"
#include "common/AsyncFixture.h"
#include "host/audio/AudioCapture.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/file/FileResolve.h"
#include "runner/kzal/host/KzalHost.h"

using asynctest::Events;

namespace {

std::string At(const asynctest::SeenEvent& e, const char* key)
{
    auto it = e.values.find(key);
    return it == e.values.end() ? "<none>" : it->second;
}

class AudioWrapperTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        AsyncCompletion_Clear();
        AsyncCompletion_SetDispatch(asynctest::Capture);
        Events().clear();
    }
    void TearDown() override
    {
        SoundTest::TearDown();
        AsyncCompletion_Clear();
        AsyncCompletion_SetDispatch(nullptr);
        Buffer_FreeAll();
        DS_FreeAll();
    }
    // A fixed buffer of `used` bytes of a 16-bit ramp.
    static int32_t Filled(int32_t size, int32_t used, int32_t type = 0)
    {
        const int32_t b = Buffer_Create(size, type, 1);
        IBuffer* buf = Buffer_Get(b);
        for (int32_t i = 0; i < used; ++i) buf->Data()[i] = uint8_t(i * 7);
        buf->SetUsedSize(used);
        return b;
    }
    // The events of one subtype so far (the layer's start reports group 0 loaded: other subtypes
    // are left out).
    static std::vector<asynctest::SeenEvent> Of(int32_t subtype)
    {
        std::vector<asynctest::SeenEvent> out;
        for (const auto& e : Events())
            if (e.subtype == subtype) out.push_back(e);
        return out;
    }
    static std::string LastError() { return builtin_call::Errors().empty() ? "" : builtin_call::Errors().back(); }
    // Ticks (each renders a frame's worth of the WAV device) and polls until `cond` or the limit.
    template <class C> bool TickUntil(C cond, int ticks = 400)
    {
        for (int i = 0; i < ticks && !cond(); ++i) {
            Audio_Tick();
            Async_Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return cond();
    }
};

}  // namespace

// Every argument check of buffer sounds, in order, with its text; the edges of the rate range;
// offset + length in 64 bits; the buffer's async reference held while the sound lives.
TEST_F(AudioWrapperTest, BufferSoundChecksAndReferences)
{
    StartWithSound();
    const int32_t ok = Filled(100, 100);
    const int32_t grow = Filled(100, 100, 1);
    const int32_t empty = Filled(100, 0);
    const std::string p = "audio_create_buffer_sound: ";
    struct Row {
        int32_t buffer, format, rate, offset, length, channels;
        std::string error;
    };
    const std::vector<Row> rows = {
        {999, 4, 16000, 0, 10, 0, p + "invalid buffer id: 999\n"},
        {grow, 4, 16000, 0, 10, 0, p + "unsupported buffer type (buffer_grow)\n"},
        {empty, 4, 16000, 0, 10, 0, p + "buffer with index " + std::to_string(empty) + " is empty\n"},
        {ok, 2, 16000, 0, 10, 0, p + "unsupported format (use buffer_u8 or buffer_s16)\n"},
        {ok, 4, 7999, 0, 10, 0, p + "unsupported sample rate (use a value between 8kHz and 48kHz)\n"},
        {ok, 4, 48001, 0, 10, 0, p + "unsupported sample rate (use a value between 8kHz and 48kHz)\n"},
        {ok, 4, 16000, -1, 10, 0, p + "offset cannot be a negative value\n"},
        {ok, 4, 16000, 60, 50, 0, p + "not enough data in buffer to create sound with offset 60 length 50"},
        {ok, 4, 16000, 0x7FFFFFF0, 0x20, 0,
         p + "not enough data in buffer to create sound with offset 2147483632 length 32"},  // wraps in 32 bits
        {ok, 4, 16000, 0, 10, 3, p + "channels should be audio_mono, audio_stereo, or audio_3d"},
        {ok, 4, 16000, 0, 0, 0, p + "length must be greater than zero"},
        {ok, 4, 8000, 0, 10, 0, ""},
        {ok, 1, 48000, 60, 40, 1, ""},
    };
    std::vector<int32_t> made;
    for (const Row& r : rows) {
        builtin_call::Errors().clear();
        const int32_t s = Audio_BufferSoundCreate(r.buffer, r.format, r.rate, r.offset, r.length, r.channels);
        EXPECT_EQ(LastError(), r.error) << r.rate << " " << r.offset;
        if (r.error.empty()) {
            EXPECT_GE(s, 0);
            made.push_back(s);
        } else {
            EXPECT_EQ(s, -1);
        }
    }
    EXPECT_EQ(Buffer_Get(ok)->m_AsyncRefCount, 2);
    const int32_t voice = Audio_SoundPlay([&] {
        SoundPlayParams q;
        q.sound = made[0];
        return q;
    }());
    EXPECT_GE(voice, 0);
    for (int32_t s : made) EXPECT_TRUE(Audio_BufferSoundFree(s));
    EXPECT_EQ(Buffer_Get(ok)->m_AsyncRefCount, 0);
    EXPECT_FALSE(Audio_BufferSoundFree(made[0]));  // already gone
}

// Queue checks; freeing a queue with two ranges still queued posts two shutdown events at once and
// gives both references back; the queued sound texts.
TEST_F(AudioWrapperTest, PlayQueueEventsAndReferences)
{
    StartWithSound();
    const std::string p = "audio_create_play_queue: ";
    EXPECT_EQ(Audio_QueueCreate(4, 16000, 3), -1);
    EXPECT_EQ(LastError(), p + "channels should be audio_mono, audio_stereo, or audio_3d");
    EXPECT_EQ(Audio_QueueCreate(4, 7999, 0), -1);
    EXPECT_EQ(LastError(), p + "unsupported sample rate (use a value between 8kHz and 48kHz)\n");
    EXPECT_EQ(Audio_QueueCreate(5, 16000, 0), -1);
    EXPECT_EQ(LastError(), p + "unsupported format (use buffer_u8 or buffer_s16)");

    const int32_t q = Audio_QueueCreate(4, 16000, 0);
    ASSERT_GE(q, 0);
    const int32_t b = Filled(4000, 4000);
    EXPECT_EQ(Audio_QueueBuffer(q, b, 60, -2), -1);
    EXPECT_EQ(LastError(), "audio_queue_sound: length must be greater than zero");
    EXPECT_EQ(Audio_QueueBuffer(q, b, 3990, 20), -1);
    EXPECT_EQ(LastError(), "audio_queue_sound: not enough data in buffer to queue sound with offset 3990 and length 20");
    EXPECT_GE(Audio_QueueBuffer(q, b, 0, 2000), 0);
    EXPECT_GE(Audio_QueueBuffer(q, b, 2000, 2000), 0);
    EXPECT_EQ(Buffer_Get(b)->m_AsyncRefCount, 2);
    EXPECT_TRUE(Audio_QueueFree(q));
    EXPECT_EQ(Buffer_Get(b)->m_AsyncRefCount, 0);  // in the same call
    Async_Poll();
    ASSERT_EQ(Of(74).size(), 2u);
    for (const auto& e : Of(74)) {
        EXPECT_EQ(At(e, "queue_id"), std::to_string(q));
        EXPECT_EQ(At(e, "buffer_id"), std::to_string(b));
        EXPECT_EQ(At(e, "queue_shutdown"), "1");
    }
}

// A queued range that plays out posts its event in a tick with queue_shutdown 0.
TEST_F(AudioWrapperTest, PlayedOutRangeReleasesItsBuffer)
{
    StartWithSound();
    const int32_t q = Audio_QueueCreate(4, 48000, 0);
    const int32_t b = Filled(960, 960);  // 10 ms
    ASSERT_GE(Audio_QueueBuffer(q, b, 0, 960), 0);
    SoundPlayParams play;
    play.sound = q;
    ASSERT_GE(Audio_SoundPlay(play), 0);
    ASSERT_TRUE(TickUntil([&] { return !Of(74).empty(); }));
    EXPECT_EQ(At(Of(74)[0], "queue_shutdown"), "0");
    EXPECT_EQ(Buffer_Get(b)->m_AsyncRefCount, 0);
}

// A stopped voice reports was_stopped 1, one that played to its end 0; the asset is named.
TEST_F(AudioWrapperTest, VoiceEndEvents)
{
    const int32_t s = StartWithSound();
    SoundPlayParams a;
    a.sound = s;
    const int32_t stopped = Audio_SoundPlay(a);
    const int32_t b = Filled(960, 960);
    const int32_t shortSound = Audio_BufferSoundCreate(b, 4, 48000, 0, 960, 0);
    a.sound = shortSound;
    const int32_t ended = Audio_SoundPlay(a);
    Audio_SoundStop(stopped);
    ASSERT_TRUE(TickUntil([&] { return Of(80).size() >= 2; }));
    std::map<std::string, std::string> wasStopped;
    for (const auto& e : Of(80)) {
        wasStopped[At(e, "sound_id")] = At(e, "was_stopped");
    }
    EXPECT_EQ(wasStopped[std::to_string(stopped)], "1");
    EXPECT_EQ(wasStopped[std::to_string(ended)], "0");
    Audio_BufferSoundFree(shortSound);
}

TEST_F(AudioWrapperTest, SystemStatus)
{
    Runner_Settings().noAudio = true;
    const int32_t state = Audio_GetState();
    {
        CConsoleCapture console;
        Audio_PostSystemStatus();
        Audio_Tick();  // audio off: returns at once, starting, warning and posting nothing
        EXPECT_EQ(Audio_GetState(), state);
        EXPECT_EQ(console.Get().find("Prevented call"), std::string::npos) << console.Get();
        Async_Poll();
        EXPECT_EQ(Events().size(), 1u);  // the status alone
    }
    Runner_Settings().noAudio = false;
    StartWithSound();
    Audio_PostSystemStatus();
    Async_Poll();
    const auto status = Of(75);
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(At(status[0], "event_type"), "audio_system_status");
    EXPECT_EQ(At(status[0], "status"), "unavailable");
    EXPECT_EQ(At(status[1], "status"), "available");
}

// ---- Audio groups from their files ----

namespace {

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

// A group file: 8 bytes, tag, size, then one entry (u32 length + bytes) per image.
std::vector<uint8_t> GroupFile(const char tag[4], const std::vector<std::vector<uint8_t>>& entries)
{
    std::vector<uint8_t> f(8, 0xEE);
    for (int i = 0; i < 4; ++i) f.push_back(uint8_t(tag[i]));
    Put32(f, 1234);
    Put32(f, uint32_t(entries.size()));
    uint32_t at = uint32_t(f.size() + 4 * entries.size());
    for (const auto& e : entries) {
        Put32(f, at);
        at += uint32_t(4 + e.size());
    }
    for (const auto& e : entries) {
        Put32(f, uint32_t(e.size()));
        f.insert(f.end(), e.begin(), e.end());
    }
    return f;
}

}  // namespace

TEST_F(AudioWrapperTest, GroupFilesLoadUnloadAndTheirErrors)
{
    namespace fs = std::filesystem;
    const fs::path bundle = fs::path(KZ_TEST_BINARY_DIR) / "group_bundle";
    fs::create_directories(bundle);
    File_SetRoots(bundle.string().c_str(), bundle.string().c_str());
    kztools::STone tone;
    tone.seconds = 0.25;
    const std::vector<uint8_t> wav = kztools::Tone_MakeWav(tone);
    auto Write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(bundle / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    Write("audiogroup1.dat", GroupFile("AUDO", {wav}));
    Write("audiogroup2.dat", GroupFile("FORM", {wav}));
    std::vector<uint8_t> lying = GroupFile("AUDO", {wav});
    lying[23] = 0x7F;  // the entry's offset points far past the file
    Write("audiogroup3.dat", lying);
    fs::remove(bundle / "audiogroup4.dat");

    int32_t g = -1, index = -1;
    for (const char* n : {"audiogroup_default", "grp_one", "grp_form", "grp_lying", "grp_missing"}) KZAL_GroupCreate(n, &g);
    AudioAssetDesc d;
    d.name = "snd_in_one";
    d.groupId = 1;
    d.indexInGroup = 0;
    KZAL_AudioCreate(&d, &index);
    Audio_Init();

    CConsoleCapture console;
    EXPECT_FALSE(Audio_GroupLoad(0));
    EXPECT_FALSE(Audio_GroupLoad(9));
    EXPECT_EQ(console.Get(), "");  // both silent
    EXPECT_FALSE(Audio_GroupLoad(4));
    EXPECT_TRUE(console.Has("Failed to load audiogroup4.dat\n"));
    EXPECT_TRUE(Audio_GroupLoad(2));  // read, then refused by the step
    EXPECT_TRUE(console.Has("Format error loading audiogroup2.dat, id=4d524f46, size=000004d2\n")) << console.Get();
    EXPECT_FALSE(Audio_GroupIsLoaded(2));
    EXPECT_TRUE(Audio_GroupLoad(3));
    EXPECT_FALSE(Audio_GroupIsLoaded(3));

    EXPECT_TRUE(Audio_GroupLoad(1));
    auto GroupOne = [&] {
        for (const auto& e : Of(72))
            if (At(e, "group_id") == "1") return true;
        return false;
    };
    ASSERT_TRUE(TickUntil(GroupOne));
    EXPECT_EQ(At(Of(72).back(), "type"), "audiogroup_load");
    EXPECT_TRUE(Audio_GroupIsLoaded(1));
    EXPECT_FALSE(Audio_GroupLoad(1));
    EXPECT_TRUE(console.Has("audio_group_load() -> Group 'grp_one' is already loaded\n"));
    SoundPlayParams p;
    p.sound = index;
    EXPECT_GE(Audio_SoundPlay(p), 0);
    Audio_SoundStopAll();
    EXPECT_TRUE(Audio_GroupUnload(1));
    // The image comes back and the tick frees it (the leak checker of the sanitizer build sees it).
    ASSERT_TRUE(TickUntil([&] { return !Audio_GroupIsLoaded(1); }));
    for (int i = 0; i < 3; ++i) Audio_Tick();
    File_SetRoots(nullptr, nullptr);
}

// The layer's file opens (sound groups and streamed sounds, found by name) take regular files only:
// a FIFO is refused with the usual message instead of being read. A writer is held open on it, so
// an open that did not check would succeed (and the test fail) rather than hang.
TEST_F(AudioWrapperTest, LayerFileOpensRefuseSpecialFiles)
{
    const std::string fifo = std::string(KZ_TEST_BINARY_DIR) + "/audio_fifo_" + std::to_string(getpid());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    AudioHost_Install();
    int32_t seen = 0;
    CConsoleCapture console;
    KZAL_FileOpenAsync(
        fifo.c_str(), &seen,
        [](void* handle, void* user) {
            KZAL_FileClose(handle);
            return *static_cast<int32_t*>(user) = 1;
        },
        [](void* user) { return *static_cast<int32_t*>(user) = 2; });
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(console.Has(fifo + ": not a regular file\n")) << console.Get();
    close(writer);
    unlink(fifo.c_str());
}

// ---- Audio input ----

namespace {

class FakeCapture final : public IAudioCaptureSystem {
public:
    std::vector<std::string> names{"Mic A", "Mic B"};
    AudioCaptureFormat format{16000, 1};
    std::mutex lock;
    std::deque<float> pending;

    void Push(size_t n, float v)
    {
        std::lock_guard<std::mutex> g(lock);
        pending.insert(pending.end(), n, v);
    }
    std::vector<std::string> DeviceNames() override { return names; }
    std::unique_ptr<IAudioCaptureBackend> Open(const std::string&, std::string*) override
    {
        return std::make_unique<Backend>(this);
    }

private:
    struct Backend final : IAudioCaptureBackend {
        explicit Backend(FakeCapture* o) : owner(o) {}
        FakeCapture* owner;
        const AudioCaptureFormat& Format() const override { return owner->format; }
        uint32_t Read(float* out, uint32_t maxFrames) override
        {
            std::lock_guard<std::mutex> g(owner->lock);
            const size_t n = std::min<size_t>(maxFrames, owner->pending.size());
            std::copy(owner->pending.begin(), owner->pending.begin() + std::ptrdiff_t(n), out);
            owner->pending.erase(owner->pending.begin(), owner->pending.begin() + std::ptrdiff_t(n));
            return uint32_t(n);
        }
    };
};

}  // namespace

TEST_F(AudioWrapperTest, RecordersHandlesAndTheirEvents)
{
    FakeCapture fake;
    AudioCapture_SetSystem(&fake);
    StartWithSound();
    Audio_SetThrowOnError(false);
    CConsoleCapture console;
    EXPECT_EQ(Audio_InputGetCount(), 2);
    const int32_t info = Audio_InputGetInfo(1);
    EXPECT_EQ(async_maps::Contents(info),
              (std::map<std::string, std::string>{
                  {"name", "Mic B"}, {"index", "1"}, {"data_format", "4"}, {"sample_rate", "16000"}, {"channels", "0"}}));
    EXPECT_EQ(Audio_InputGetInfo(2), -1);

    EXPECT_EQ(Audio_InputStart(0), 0);
    EXPECT_EQ(Audio_InputStart(0), -1);  // already capturing: status 4
    EXPECT_TRUE(console.Has("Error: Audio input device is already active\n"));
    EXPECT_EQ(Audio_InputStart(1), 1);
    EXPECT_EQ(Audio_InputStop(0), 0);
    EXPECT_EQ(Audio_InputStop(0), -1);  // twice: status 5
    EXPECT_TRUE(console.Has("Error: Handle did not map to an active audio input\n"));

    uint8_t two[4];
    EXPECT_EQ(KZAL_InputRead(1, two, 3), KZAL_BAD_VALUE);
    EXPECT_STREQ(KZAL_GetLastError(), "Requested audio input data size must be a multiple of 2\n");
    EXPECT_EQ(KZAL_InputRead(1, two, 0), KZAL_OK);

    // Only handle 1 is live: the poller must find it although the count is 1.
    fake.Push(800, 0.5f);
    ASSERT_TRUE(TickUntil([&] {
        int32_t total = 0;
        for (const auto& e : Of(73)) total += std::stoi(At(e, "data_len"));
        return total >= 1600;
    }));
    for (const auto& e : Of(73)) {
        EXPECT_EQ(At(e, "channel_index"), "1");
    }
    // A stopped handle is given out again first.
    EXPECT_EQ(Audio_InputStart(0), 0);
    EXPECT_EQ(Audio_InputStop(0), 0);
    EXPECT_EQ(Audio_InputStop(1), 0);
    Audio_Quit();
    AudioCapture_SetSystem(nullptr);
}
