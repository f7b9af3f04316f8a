// The sequences demo as a new user runs it: the runner loads its animation curve from the ACRV
// chunk (no "skipped" line for it) and runs the 90 frames of the room, in which obj_listener prints
// the sequence's broadcast messages "hit" (frame 30) and "land" (frame 75) once each, in the order
// the head passed them (its last frame is compared with a reference picture by the
// example_sequences test).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>

#if defined(KZ_RUNNER_EXE) && defined(KZ_SEQUENCES_DATA)
TEST(SequencesDemo, RunsHeadlessWithItsCurveLoaded)
{
    const std::string log = std::string(KZ_TEST_BINARY_DIR) + "/sequences_demo_" + std::to_string(getpid()) + ".log";
    std::remove(log.c_str());
    const std::string command = std::string(KZ_RUNNER_EXE) + " -game '" + KZ_SEQUENCES_DATA +
                                "' -headless -frames 90 -debugoutput '" + log + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    const std::string console = text.str() + output;
    EXPECT_NE(console.find("Process Chunk: ACRV"), std::string::npos) << console;
    EXPECT_EQ(console.find("Chunk ACRV ("), std::string::npos) << console;
    EXPECT_EQ(console.find("Failed to load"), std::string::npos) << console;
    const size_t hit = output.find("\nhit\n"), land = output.find("\nland\n");
    ASSERT_NE(hit, std::string::npos) << output;
    ASSERT_NE(land, std::string::npos) << output;
    EXPECT_LT(hit, land);
    EXPECT_EQ(output.find("\nhit\n", hit + 1), std::string::npos) << output;
    EXPECT_EQ(output.find("\nland\n", land + 1), std::string::npos) << output;
    std::remove(log.c_str());
}

// The sequence's audio track plays snd_click (1000 Hz, 0.1 s, 48000 Hz mono 16-bit, amplitude
// 0.8) from its keyframe at 30: the head enters it in step 30, so through the frame-locked WAV
// device (48000 Hz stereo float, 1600 frames per game frame) the click is heard from the first
// frame of block 30 (frame 48000) for 4800 frames, sample n = lrint(0.8 x 32767 x sin(2 pi 1000
// (n - 48000) / 48000)) / 32767 / sqrt(2) on each speaker (a mono sound at full gain), and silence
// everywhere else. Tolerance 1e-4 per sample.
TEST(SequencesDemo, TheAudioTrackClicksWhenTheHeadEntersItsKeyframe)
{
    const std::string wav = std::string(KZ_TEST_BINARY_DIR) + "/sequences_demo_" + std::to_string(getpid()) + ".wav";
    std::remove(wav.c_str());
    const std::string command = std::string(KZ_RUNNER_EXE) + " -game '" + KZ_SEQUENCES_DATA +
                                "' -headless -frames 90 -audiowav '" + wav + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(wav, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(wav.c_str());
    auto u32 = [&](size_t o) {
        uint32_t v;
        std::memcpy(&v, &bytes[o], 4);
        return v;
    };
    ASSERT_GT(bytes.size(), 12u);
    std::vector<float> samples;
    uint32_t channels = 0;
    for (size_t p = 12; p + 8 <= bytes.size();) {
        const uint32_t size = u32(p + 4);
        ASSERT_LE(p + 8 + size, bytes.size());
        if (!std::memcmp(&bytes[p], "fmt ", 4)) channels = u32(p + 8) >> 16;
        if (!std::memcmp(&bytes[p], "data", 4)) {
            samples.resize(size / 4);
            std::memcpy(samples.data(), &bytes[p + 8], samples.size() * 4);
        }
        p += 8 + size + (size & 1);
    }
    ASSERT_EQ(channels, 2u);
    ASSERT_GE(samples.size(), size_t(2 * 52800 + 1600));
    double worst = 0.0;
    size_t worstAt = 0;
    for (size_t n = 0; n < samples.size() / 2; ++n) {
        double want = 0.0;
        if (n >= 48000 && n < 52800) {
            const double v = 0.8 * std::sin(2.0 * M_PI * 1000.0 * double(n - 48000) / 48000.0);
            want = double(std::lrint(v * 32767.0)) / 32767.0 / std::sqrt(2.0);
        }
        for (size_t c = 0; c < 2; ++c) {
            const double d = std::fabs(samples[2 * n + c] - want);
            if (d > worst) {
                worst = d;
                worstAt = n;
            }
        }
    }
    EXPECT_LE(worst, 1e-4) << "worst at frame " << worstAt;
}
#endif
