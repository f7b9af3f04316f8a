// The video player on clips written at build time (tools/mkclip): a 64 x 48 clip of 20 raw RGB
// frames of known colours (10 a second) with 16-bit stereo PCM at 48000 Hz, and the same without
// sound.
// The play clock is driven by the test (100 ms a frame). No display, no sound card: the audio
// layer is not started, so the feed's play queue is refused quietly except where a test starts it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "common/AsyncFixture.h"
#include "common/ConsoleCapture.h"
#include "runner/buffer/BufferTable.h"
#include "runner/gc/GC.h"
#include "runner/kzal/main/Kzal.h"
#include "runner/sound/AudioHost.h"
#include "runner/sound/AudioInterface.h"
#include "runner/buffer/IBuffer.h"
#include "runner/run/CommandLine.h"
#include "runner/video/Video.h"

using asynctest::Events;

namespace {

const std::string kLossless = std::string(KZ_CLIP_DIR) + "/lossless.nut";
const std::string kSilent = std::string(KZ_CLIP_DIR) + "/silent.nut";
const std::string kMixed = std::string(KZ_CLIP_DIR) + "/mixed.nut";

int64_t HundredMs() { return 100000; }

// Frame i of the lossless clip, computed from the clip's description.
void Colour(int i, uint8_t out[4])
{
    out[0] = uint8_t(37 * i);
    out[1] = uint8_t(91 * i);
    out[2] = uint8_t(255 - (13 * i) % 256);
    out[3] = 255;
}

class VideoTest : public asynctest::AsyncTest {
protected:
    CRunSettings saved;
    void SetUp() override
    {
        AsyncTest::SetUp();
        saved = Runner_Settings();
        Runner_Settings().noAudio = true;  // the feed's wrappers return at once
        Video_SetElapsedSource(HundredMs);
    }
    void TearDown() override
    {
        Video_Shutdown();
        Video_SetElapsedSource(nullptr);
        Runner_Settings() = saved;
        Buffer_FreeAll();
        AsyncTest::TearDown();
    }
    static std::vector<std::string> Types()
    {
        Async_Poll();
        std::vector<std::string> t;
        for (const auto& e : Events()) {
            EXPECT_EQ(e.subtype, 70);
            t.push_back(e.values.count("type") ? e.values.at("type") : "");
        }
        return t;
    }
    // Reads the frame due now and checks every pixel against colour i.
    static void ExpectFrame(int i)
    {
        std::vector<uint8_t> frame(64 * 48 * 4, 0);
        ASSERT_EQ(Video_ReadFrame(frame.data(), 64, 48), 1) << "frame " << i;
        uint8_t c[4];
        Colour(i, c);
        for (size_t p = 0; p < frame.size(); p += 4)
            ASSERT_TRUE(frame[p] == c[0] && frame[p + 1] == c[1] && frame[p + 2] == c[2] && frame[p + 3] == c[3])
                << "frame " << i << " pixel " << p / 4 << ": " << int(frame[p]) << "," << int(frame[p + 1]) << ","
                << int(frame[p + 2]) << "," << int(frame[p + 3]);
    }
};

}  // namespace

TEST_F(VideoTest, NoPlayer)
{
    double ended = 0;
    int32_t surface = 0, second = 0;
    Video_Draw(&ended, &surface, &second);
    EXPECT_EQ(ended, -1.0);
    EXPECT_EQ(surface, -1);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(Video_GetStatus(), 0);
    EXPECT_EQ(Video_GetVolume(), 1.0);
    EXPECT_EQ(Video_HasEnded(), -1);
    EXPECT_EQ(Video_GetDurationMs(), 0.0);
    Video_SeekTo(10);  // nothing without a player: still none, at position 0
    EXPECT_EQ(Video_GetPositionMs(), 0.0);
    EXPECT_EQ(Video_GetStatus(), 0);
}

// Every frame equals its colour exactly; the clock holds a frame until it is due; the end closes
// the player in the next tick with one "video_end".
TEST_F(VideoTest, LosslessFramesPlayToTheirEnd)
{
    Video_Open(kLossless.c_str());
    EXPECT_EQ(Video_GetStatus(), 2);
    EXPECT_EQ(Video_GetWidth(), 64);
    EXPECT_EQ(Video_GetHeight(), 48);
    EXPECT_NEAR(Video_GetDurationMs(), 1900.0, 1.0);  // the container stores the last frame's start
    EXPECT_EQ(Types(), std::vector<std::string>{"video_start"});
    std::vector<uint8_t> scratch(64 * 48 * 4);
    for (int i = 0; i < 20; ++i) {
        ExpectFrame(i);
        EXPECT_EQ(Video_ReadFrame(scratch.data(), 64, 48), 2);  // not due yet
        EXPECT_NEAR(Video_GetPositionMs(), 100.0 * (i + 1), 0.5);
        Video_Tick();
    }
    EXPECT_EQ(Video_ReadFrame(scratch.data(), 64, 48), 2);  // the end: nothing new
    EXPECT_EQ(Video_GetState(), 8);
    Video_Tick();
    EXPECT_EQ(Video_GetStatus(), 0);
    EXPECT_EQ(Video_HasEnded(), -1);
    EXPECT_EQ(Types(), (std::vector<std::string>{"video_start", "video_end"}));
}

// video_draw's frame buffer follows the video's size and holds the frame; paused, nothing is read.
TEST_F(VideoTest, DrawTargetAndPause)
{
    Video_Open(kSilent.c_str());
    EXPECT_EQ(Video_GetVolume(), 1.0);  // no audio stream
    double ended = 1;
    int32_t surface = 0, second = 0;
    Video_Draw(&ended, &surface, &second);
    EXPECT_EQ(ended, 0.0);
    IBuffer* b = Buffer_Get(Video_DrawBuffer());
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Size(), 64 * 48 * 4);
    uint8_t c[4];
    Colour(0, c);
    EXPECT_EQ(0, memcmp(b->Data(), c, 4));
    Video_Tick();
    Video_Pause();
    EXPECT_EQ(Video_GetStatus(), 3);
    Video_Tick();
    Video_Draw(&ended, &surface, &second);
    EXPECT_NEAR(Video_GetPositionMs(), 100.0, 0.5);  // nothing read while paused
    Video_Resume();
    Video_Draw(&ended, &surface, &second);
    Colour(1, c);
    EXPECT_EQ(0, memcmp(Buffer_Get(Video_DrawBuffer())->Data(), c, 4));
    Video_Close();
    Video_Tick();
    Video_Draw(&ended, &surface, &second);
    EXPECT_EQ(ended, -1.0);
    EXPECT_EQ(Video_DrawBuffer(), -1);
}

// With loop on the end rewinds to the first frame without a "video_end".
TEST_F(VideoTest, LoopRewinds)
{
    Video_Open(kSilent.c_str());
    Video_EnableLoop(true);
    EXPECT_TRUE(Video_IsLooping());
    for (int i = 0; i < 20; ++i) {
        ExpectFrame(i);
        Video_Tick();
    }
    ExpectFrame(0);
    EXPECT_EQ(Video_GetStatus(), 2);
    Video_Tick();
    ExpectFrame(1);
    EXPECT_EQ(Types(), std::vector<std::string>{"video_start"});
}

TEST_F(VideoTest, OpenErrorsAndRefusals)
{
    CConsoleCapture console;
    Video_Open(kSilent.c_str());
    Video_Open(kSilent.c_str());
    EXPECT_TRUE(console.Has("Please close video player before attempting to play a new one\n"));
    Video_SetVolume(-1);  // the applied volume: nothing changes
    EXPECT_EQ(Video_GetVolume(), 1.0);  // a clip without sound answers 1
    // A seek moves the reader, not the player: the position stays until the next read, which then
    // brings a frame from the seek point (the container's sync point at or before 500 ms) instead
    // of frame 1, and the position is that frame's end.
    ExpectFrame(0);
    EXPECT_NEAR(Video_GetPositionMs(), 100.0, 0.5);
    Video_SeekTo(500);
    EXPECT_FALSE(console.Has("Error seeking video"));
    EXPECT_NEAR(Video_GetPositionMs(), 100.0, 0.5);
    EXPECT_EQ(Video_GetStatus(), 2);
    Video_Tick();
    std::vector<uint8_t> frame(64 * 48 * 4, 0);
    ASSERT_EQ(Video_ReadFrame(frame.data(), 64, 48), 1);
    int shown = -1;
    for (int i = 0; i < 20 && shown < 0; ++i) {
        uint8_t c[4];
        Colour(i, c);
        if (memcmp(frame.data(), c, 4) == 0) shown = i;
    }
    EXPECT_GT(shown, 1);
    EXPECT_LE(shown, 5);
    EXPECT_NEAR(Video_GetPositionMs(), 100.0 * (shown + 1), 0.5);
    Video_Close();
    Video_Tick();
    EXPECT_EQ(Types(), (std::vector<std::string>{"video_start", "video_end"}));

    Events().clear();
    Video_Open("/nonexistent/clip.nut");
    EXPECT_TRUE(console.Has("Video player being freed\n"));
    EXPECT_TRUE(console.Has(" Error: "));
    EXPECT_TRUE(console.Has("Failed to get file video source. Error: "));  // the reader could not be made
    EXPECT_EQ(Video_GetStatus(), 0);

    // A file without a video stream: the reader is made, its first step fails; only that step is
    // named.
    CConsoleCapture noVideo;
    const std::string wav = std::string(KZ_TEST_BINARY_DIR) + "/no_video.wav";
    const unsigned char bytes[] = {'R', 'I', 'F', 'F', 40, 0,  0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                   16,  0,   0,   0,   1,  0,  1, 0, 0x40, 0x1f, 0, 0, 0x80, 0x3e, 0, 0,
                                   2,   0,   16,  0,   'd', 'a', 't', 'a', 4, 0, 0, 0, 1, 2, 3, 4};
    std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    Video_Open(wav.c_str());
    EXPECT_TRUE(noVideo.Has("Error retrieving current media type from first video stream. Error: "))
        << noVideo.Get();
    EXPECT_FALSE(noVideo.Has("Failed to get file video source.")) << noVideo.Get();
    EXPECT_TRUE(noVideo.Has("Video player being freed\n"));
    EXPECT_EQ(Video_GetStatus(), 0);

    // A playlist names further inputs: refused.
    const std::string list = std::string(KZ_TEST_BINARY_DIR) + "/clips.m3u8";
    std::ofstream(list) << "#EXTM3U\n#EXTINF:2,\n" << kSilent << "\n";
    Video_Open(list.c_str());
    EXPECT_EQ(Video_GetStatus(), 0);
    EXPECT_TRUE(Types().empty());
}

// Seek times outside what 100-ns units hold: a time past any clip goes to its last sync point, a
// negative or NaN one to the start; none of them is an error.
TEST_F(VideoTest, SeekTimesOutOfRange)
{
    CConsoleCapture console;
    struct Row {
        double ms;
        bool nearEnd;
    };
    for (const Row& r : {Row{1e300, true}, Row{-1e300, false}, Row{std::nan(""), false}, Row{-500, false}}) {
        Video_Open(kSilent.c_str());
        ExpectFrame(0);
        Video_SeekTo(r.ms);
        Video_Tick();
        std::vector<uint8_t> frame(64 * 48 * 4, 0);
        ASSERT_EQ(Video_ReadFrame(frame.data(), 64, 48), 1) << r.ms;
        if (r.nearEnd)
            EXPECT_GT(Video_GetPositionMs(), 1000.0) << r.ms;
        else
            EXPECT_NEAR(Video_GetPositionMs(), 200.0, 0.5) << r.ms;
        Video_Close();
        Video_Tick();
    }
    EXPECT_FALSE(console.Has("Error seeking video")) << console.Get();
}

// A FIFO cannot seek.
TEST_F(VideoTest, FifoCannotSeek)
{
    signal(SIGPIPE, SIG_IGN);
    const std::string fifo = std::string(KZ_TEST_BINARY_DIR) + "/clip.fifo";
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        std::ifstream in(kSilent, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        FILE* f = fopen(fifo.c_str(), "wb");
        if (!f) return;
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    });
    CConsoleCapture console;
    Video_Open(fifo.c_str());
    EXPECT_EQ(Video_GetStatus(), 2);
    ExpectFrame(0);
    Video_SeekTo(0);
    EXPECT_TRUE(console.Has("Error seeking video (No capability)\n"));
    Video_Close();
    Video_Tick();
    writer.join();
    std::filesystem::remove(fifo);
}

// Sound whose channel count changes part-way (stereo, then mono): the decoder's later frames hold
// fewer planes than the first, and the conversion must follow them rather than read planes that are
// not there. The pictures play to their end as on a clip without sound.
TEST_F(VideoTest, SoundChangingItsChannelsPlaysToTheEnd)
{
    Video_Open(kMixed.c_str());
    ASSERT_EQ(Video_GetStatus(), 2);
    EXPECT_EQ(Video_GetWidth(), 64);
    for (int i = 0; i < 20; ++i) {
        ExpectFrame(i);
        Video_Tick();
    }
    std::vector<uint8_t> frame(64 * 48 * 4);
    EXPECT_EQ(Video_ReadFrame(frame.data(), 64, 48), 2);
    Video_Tick();
    EXPECT_EQ(Video_GetStatus(), 0);
    EXPECT_EQ(Types(), (std::vector<std::string>{"video_start", "video_end"}));
}

// ---- The sound through the play queue ----

namespace {

// The float samples of the WAV device's file (32-bit float, stereo, 48000 Hz).
std::vector<float> WavSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), {});
    auto u32 = [&](size_t o) { return uint32_t(d[o]) | uint32_t(d[o + 1]) << 8 | uint32_t(d[o + 2]) << 16 | uint32_t(d[o + 3]) << 24; };
    for (size_t p = 12; p + 8 <= d.size();) {
        const uint32_t size = u32(p + 4);
        if (!memcmp(&d[p], "data", 4) && p + 8 + size <= d.size()) {
            std::vector<float> s(size / 4);
            memcpy(s.data(), &d[p + 8], s.size() * 4);
            return s;
        }
        p += 8 + size + (size & 1);
    }
    return {};
}

}  // namespace

// The clip's PCM reaches the frame-locked WAV device through the feed's play queue, its 19200-byte
// packets spread over the 4096-byte ring slots, nothing cut: every frame at 1/sqrt(2) of the
// source on each speaker (a plain stereo voice), within 1e-4.
TEST_F(VideoTest, SoundThroughThePlayQueue)
{
    const std::string wav = std::string(KZ_TEST_BINARY_DIR) + "/video_sound.wav";
    std::filesystem::remove(wav);
    Runner_Settings().noAudio = false;
    Runner_Settings().headless = true;
    Runner_Settings().audioWavPath = wav;
    Audio_InstallModuleHooks();
    GC_Init();
    int32_t group = -1;
    KZAL_GroupCreate("audiogroup_default", &group);
    Audio_Init();
    Video_Open(kLossless.c_str());
    std::vector<uint8_t> frame(64 * 48 * 4);
    // One video frame ahead of the sound, so the queue never runs dry between feeds.
    Video_ReadFrame(frame.data(), 64, 48);
    Video_Tick();
    Video_ReadFrame(frame.data(), 64, 48);
    EXPECT_EQ(Video_GetVolume(), 1.0);  // the voice plays
    // -1 is the applied volume a player starts with: setting it changes nothing; another value is
    // the feed's gain at once (set back before any sound is rendered).
    Video_SetVolume(-1);
    EXPECT_EQ(Video_GetVolume(), 1.0);
    Video_SetVolume(0.25);
    EXPECT_EQ(Video_GetVolume(), 0.25);
    Video_SetVolume(1.0);
    while (Video_GetState() == 2) {
        Video_Tick();
        Video_ReadFrame(frame.data(), 64, 48);
        for (int k = 0; k < 3; ++k) Audio_Tick();  // 100 ms at 30 frames a second
    }
    // The end closes the feed at the next video tick: let the last packets play out first.
    for (int k = 0; k < 9; ++k) Audio_Tick();
    Video_Shutdown();
    Audio_Quit();
    GC_Shutdown();
    KZAL_Quit();
    AudioHost_Uninstall();
    Audio_InstallModuleHooks();

    const std::vector<float> s = WavSamples(wav);
    size_t first = 0;
    while (first < s.size() && s[first] == 0.0f) ++first;
    first &= ~size_t(1);
    ASSERT_GE(s.size(), first + 2 * 96000) << "the whole 2 s of sound";
    const double speaker = 1.0 / std::sqrt(2.0);
    double worst = 0.0;
    int64_t at = -1;
    for (int64_t n = 0; n < 96000; ++n) {
        const double left = double((n * 97) % 20000 - 10000) / 32768.0;
        const double d0 = std::fabs(s[first + size_t(2 * n)] - left * speaker);
        const double d1 = std::fabs(s[first + size_t(2 * n + 1)] + left * speaker);
        if (std::max(d0, d1) > worst) worst = std::max(d0, d1), at = n;
    }
    EXPECT_LE(worst, 1e-4) << "at frame " << at;
}

// A clip cut short plays the frames it holds and then ends as a whole clip does (a cut-scene waiting
// for "video_end" must not wait for ever); a close after the end posts "video_end" once more. A
// folder is no clip.
TEST_F(VideoTest, ACutClipEndsAfterTheFramesItHolds)
{
    std::ifstream in(kSilent, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 1000u);
    const std::string cut = std::string(KZ_TEST_BINARY_DIR) + "/cut_" + std::to_string(getpid()) + ".nut";
    std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));
    Video_Open(cut.c_str());
    ASSERT_EQ(Video_GetStatus(), 2);
    int frames = 0, ticks = 0;
    std::vector<uint8_t> frame(64 * 48 * 4);
    for (; ticks < 40 && Video_GetStatus() == 2; ++ticks) {
        if (Video_ReadFrame(frame.data(), 64, 48) == 1) ++frames;
        Video_Tick();
    }
    EXPECT_EQ(Video_GetStatus(), 0);
    EXPECT_GT(frames, 5);
    EXPECT_LT(frames, 20);
    Video_Close();
    Video_Tick();
    EXPECT_EQ(Types(), (std::vector<std::string>{"video_start", "video_end", "video_end"}));
    std::remove(cut.c_str());

    // Cut inside its first frame, the clip still opens but holds no frame: with loop on, every
    // rewind meets the end again, and the clip ends as one without loop does instead of rewinding
    // for ever inside one read.
    std::ofstream(cut, std::ios::binary | std::ios::trunc).write(bytes.data(), 1000);
    Video_Open(cut.c_str());
    ASSERT_EQ(Video_GetStatus(), 2);
    Video_EnableLoop(true);
    EXPECT_EQ(Video_ReadFrame(frame.data(), 64, 48), 2);
    EXPECT_EQ(Video_GetState(), 8);
    Video_Tick();
    EXPECT_EQ(Video_GetStatus(), 0);
    std::remove(cut.c_str());

    CConsoleCapture console;
    Video_Open(KZ_TEST_BINARY_DIR);
    EXPECT_EQ(Video_GetStatus(), 0);
    EXPECT_TRUE(console.Has("Video player being freed\n")) << console.Get();
}
