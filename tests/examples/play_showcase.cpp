// The showcase played end to end as CI plays it, in attract mode with a save area of its own:
//   showcase -autoplay -headless -frames 1800 -lastframe last.png -audiowav out.wav
// Its printed lines show the score going up, a wave cleared, lives lost and the game over; the
// high-score file is written and a second run reads it back. The last frame is the game-over panel
// with the high-score table over the arena (reference examples/showcase/expected.png, each channel
// within 2 of it). The audio of the run (frame-locked WAV device: 48000 Hz stereo float, 800 frames
// per game frame) is not silent and follows the reference loudness envelope
// (examples/showcase/expected_audio.txt: the RMS of each channel over each half second) within 3% +
// 1e-4. Both references were made by a run and looked at / listened to once; they guard against
// regressions. KZ_UPDATE_EXPECTED=1 rewrites them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/datawin/Png.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
    std::vector<std::string> lines;
    int exitCode = -1;
};

RunResult RunShowcase(const fs::path& dataHome, const std::string& switches, const std::string& environment = "",
                      bool autoplay = true)
{
    RunResult r;
    // Under the address sanitizer the GL driver's own allocations still held at exit are not the
    // game's leaks (with abort_on_error the leak report would end the run as a crash): leak
    // checking is left to the unit tests.
    const std::string cmd = "cd '" + dataHome.string() + "' && " + environment +
                            " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" XDG_DATA_HOME='" +
                            dataHome.string() + "' '" + std::string(KZ_SHOWCASE_EXE) + "' " +
                            (autoplay ? "-autoplay " : "") + "-headless " + switches + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::string cur;
    int c;
    while ((c = fgetc(p)) != EOF) {
        if (c == '\n') {
            r.lines.push_back(cur);
            cur.clear();
        } else {
            cur += char(c);
        }
    }
    if (!cur.empty()) r.lines.push_back(cur);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<uint8_t> Bytes(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool HasPrefix(const std::vector<std::string>& lines, const std::string& prefix, std::string* found = nullptr)
{
    for (const std::string& l : lines)
        if (l.compare(0, prefix.size(), prefix) == 0) {
            if (found) *found = l;
            return true;
        }
    return false;
}

bool UpdateExpected() { return std::getenv("KZ_UPDATE_EXPECTED") != nullptr; }

// The end of a run's output, for a failure message: a crash report or a fatal error is there.
std::string Tail(const RunResult& r, size_t count = 40)
{
    std::string text;
    for (size_t i = r.lines.size() > count ? r.lines.size() - count : 0; i < r.lines.size(); ++i) text += r.lines[i] + "\n";
    return text;
}

// Reads the WAV device's output: 32-bit float samples, interleaved.
bool ReadFloatWav(const fs::path& path, int* channels, std::vector<float>* samples)
{
    std::vector<uint8_t> d = Bytes(path);
    auto u32 = [&](size_t o) { return uint32_t(d[o]) | uint32_t(d[o + 1]) << 8 | uint32_t(d[o + 2]) << 16 | uint32_t(d[o + 3]) << 24; };
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4)) return false;
    for (size_t p = 12; p + 8 <= d.size();) {
        const uint32_t size = u32(p + 4);
        if (p + 8 + size > d.size()) return false;
        if (!std::memcmp(&d[p], "fmt ", 4) && size >= 16) *channels = int(d[p + 10] | d[p + 11] << 8);
        if (!std::memcmp(&d[p], "data", 4)) {
            samples->resize(size / 4);
            if (!samples->empty()) std::memcpy(samples->data(), &d[p + 8], samples->size() * 4);
            return *channels > 0;
        }
        p += 8 + size + (size & 1);
    }
    return false;
}

// The run every test looks at: made once, in a fresh save area.
class ShowcaseRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_home = fs::path(KZ_TEST_BINARY_DIR) / ("showcase_run_" + std::to_string(getpid()));
        fs::remove_all(s_home);
        fs::create_directories(s_home);
        s_first = RunShowcase(s_home, "-frames 1800 -lastframe last.png -audiowav out.wav");
        s_second = RunShowcase(s_home, "-frames 3");
    }
    static void TearDownTestSuite()
    {
        if (!::testing::UnitTest::GetInstance()->Failed()) fs::remove_all(s_home);
    }
    static fs::path s_home;
    static RunResult s_first, s_second;
};
fs::path ShowcaseRun::s_home;
RunResult ShowcaseRun::s_first, ShowcaseRun::s_second;

// The score rises, a wave is cleared (its bonus printed), a ship is lost, the game ends and the
// score enters the table; no script error on the way.
TEST_F(ShowcaseRun, AttractModePlaysAWholeGame)
{
    ASSERT_EQ(s_first.exitCode, 0) << Tail(s_first);
    std::string line;
    EXPECT_TRUE(HasPrefix(s_first.lines, "high scores: 0 0 0 0 0"));
    EXPECT_TRUE(HasPrefix(s_first.lines, "wave 1 cleared, score ", &line)) << "no wave was cleared";
    EXPECT_GT(std::atoi(line.c_str() + std::strlen("wave 1 cleared, score ")), 100);  // kills + the bonus
    EXPECT_TRUE(HasPrefix(s_first.lines, "ship lost, 2 left"));
    ASSERT_TRUE(HasPrefix(s_first.lines, "game over: score ", &line)) << "the game did not end";
    const int score = std::atoi(line.c_str() + std::strlen("game over: score "));
    EXPECT_GT(score, 0);
    EXPECT_TRUE(HasPrefix(s_first.lines, "high scores saved: " + std::to_string(score) + " 0 0 0 0"));
    for (const std::string& l : s_first.lines) {
        EXPECT_EQ(l.find("ERROR"), std::string::npos) << l;
        EXPECT_EQ(l.find("not implemented"), std::string::npos) << l;
    }
}

// The table is an ini file in the game's save area; the next run starts by reading it.
TEST_F(ShowcaseRun, HighScoresAreSavedAndReadBackByTheNextRun)
{
    std::string line;
    ASSERT_TRUE(HasPrefix(s_first.lines, "game over: score ", &line));
    const int score = std::atoi(line.c_str() + std::strlen("game over: score "));
    std::vector<uint8_t> ini = Bytes(s_home / "showcase" / "highscores.ini");
    std::string text(ini.begin(), ini.end());
    EXPECT_NE(text.find("[scores]"), std::string::npos) << text;
    EXPECT_NE(text.find("1=\"" + std::to_string(score) + ".000000\""), std::string::npos) << text;
    EXPECT_NE(text.find("5=\"0.000000\""), std::string::npos) << text;
    ASSERT_EQ(s_second.exitCode, 0) << Tail(s_second);
    EXPECT_TRUE(HasPrefix(s_second.lines, "high scores: " + std::to_string(score) + " 0 0 0 0"));
}

TEST_F(ShowcaseRun, LastFrameMatchesItsReference)
{
    const fs::path expectedPath = fs::path(KZ_SOURCE_DIR) / "examples/showcase/expected.png";
    const fs::path outPath = s_home / "last.png";
    ASSERT_TRUE(fs::exists(outPath));
    if (UpdateExpected()) {
        fs::copy_file(outPath, expectedPath, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference rewritten: " << expectedPath;
    }
    std::vector<uint8_t> got, want;
    uint32_t gw = 0, gh = 0, ew = 0, eh = 0;
    std::string error;
    ASSERT_TRUE(kztools::Png_DecodeRGBA(Bytes(outPath), got, gw, gh, error)) << error;
    ASSERT_TRUE(kztools::Png_DecodeRGBA(Bytes(expectedPath), want, ew, eh, error)) << error;
    ASSERT_EQ(gw, 1280u);  // the game's window size
    ASSERT_EQ(gh, 720u);
    ASSERT_EQ(gw, ew);
    ASSERT_EQ(gh, eh);
    size_t off = 0, first = got.size();
    for (size_t i = 0; i < got.size(); ++i)
        if (std::abs(int(got[i]) - int(want[i])) > 2) {
            ++off;
            if (first == got.size()) first = i;
        }
    EXPECT_EQ(off, 0u) << "first differing channel at pixel (" << (first / 4) % gw << ", " << (first / 4) / gw << ")";
}

TEST_F(ShowcaseRun, AudioIsHeardAndFollowsItsReferenceEnvelope)
{
    int channels = 0;
    std::vector<float> s;
    ASSERT_TRUE(ReadFloatWav(s_home / "out.wav", &channels, &s));
    ASSERT_EQ(channels, 2);
    // 1800 frames at 60 per second: 30 s at 48000 Hz.
    EXPECT_EQ(s.size(), size_t(1800 * 800 * 2));
    const size_t window = 24000;  // half a second
    std::vector<double> env;
    double peak = 0;
    for (size_t start = 0; start + window * 2 <= s.size(); start += window * 2)
        for (int c = 0; c < 2; ++c) {
            double sum = 0;
            for (size_t k = 0; k < window; ++k) {
                double v = s[start + k * 2 + size_t(c)];
                sum += v * v;
                peak = std::fmax(peak, std::fabs(v));
            }
            env.push_back(std::sqrt(sum / double(window)));
        }
    ASSERT_EQ(env.size(), 120u);
    // Not silent: the music plays throughout and the effects rise above it.
    EXPECT_GT(peak, 0.1);
    for (size_t i = 0; i < env.size(); ++i) EXPECT_GT(env[i], 0.005) << "half second " << i / 2 << " is silent";
    const fs::path expectedPath = fs::path(KZ_SOURCE_DIR) / "examples/showcase/expected_audio.txt";
    if (UpdateExpected()) {
        std::ofstream f(expectedPath);
        f << "# RMS of the left and right channel over each half second of the attract-mode run\n";
        for (size_t i = 0; i < env.size(); i += 2) f << env[i] << " " << env[i + 1] << "\n";
        GTEST_SKIP() << "reference rewritten: " << expectedPath;
    }
    std::ifstream f(expectedPath);
    std::vector<double> want;
    std::string l;
    while (std::getline(f, l)) {
        if (l.empty() || l[0] == '#') continue;
        std::istringstream in(l);
        double a, b;
        in >> a >> b;
        want.push_back(a);
        want.push_back(b);
    }
    ASSERT_EQ(want.size(), env.size());
    for (size_t i = 0; i < env.size(); ++i)
        EXPECT_NEAR(env[i], want[i], 0.03 * want[i] + 1e-4) << "half second " << i / 2 << ", channel " << i % 2;
}

}  // namespace

// A player's pad: a virtual pad holding its left stick full right flies the ship right, so the
// camera following it shows another part of the arena than a run without a pad.
TEST(ShowcasePad, TheLeftStickFliesTheShip)
{
    const fs::path home = fs::path(KZ_TEST_BINARY_DIR) / ("showcase_pad_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    const RunResult still = RunShowcase(home, "-frames 60 -lastframe still.png", "", false);
    const RunResult flown = RunShowcase(home, "-frames 60 -lastframe flown.png", "KZ_VIRTUAL_PAD=32767,0", false);
    ASSERT_EQ(still.exitCode, 0) << Tail(still);
    ASSERT_EQ(flown.exitCode, 0) << Tail(flown);
    std::vector<uint8_t> a, b;
    uint32_t w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(kztools::Png_DecodeRGBA(Bytes(home / "still.png"), a, w, h, error)) << error;
    ASSERT_TRUE(kztools::Png_DecodeRGBA(Bytes(home / "flown.png"), b, w, h, error)) << error;
    ASSERT_EQ(a.size(), b.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++differing;
    // The scrolled floor changes most of the picture, not only the ship's few pixels.
    EXPECT_GT(differing, a.size() / 4 / 4);
    if (!::testing::Test::HasFailure()) fs::remove_all(home);
}

// A game left while still being played (the window closed, Quit in the pause menu, or here the
// frame limit, which ends the game the same way) enters its score in the table, which the next run
// reads back. At frame 300 the attract-mode pilot has cleared the first wave with all its ships.
TEST(ShowcaseLeftInPlay, ItsScoreEntersTheTable)
{
    const fs::path home = fs::path(KZ_TEST_BINARY_DIR) / ("showcase_left_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    const RunResult left = RunShowcase(home, "-frames 300");
    const RunResult next = RunShowcase(home, "-frames 3");
    ASSERT_EQ(left.exitCode, 0) << Tail(left);
    ASSERT_EQ(next.exitCode, 0) << Tail(next);
    std::string line;
    ASSERT_TRUE(HasPrefix(left.lines, "wave 1 cleared, score ", &line)) << Tail(left);
    EXPECT_FALSE(HasPrefix(left.lines, "game over"));
    std::string saved;
    ASSERT_TRUE(HasPrefix(left.lines, "high scores saved: ", &saved)) << Tail(left);
    const int score = std::atoi(saved.c_str() + std::strlen("high scores saved: "));
    EXPECT_GE(score, std::atoi(line.c_str() + std::strlen("wave 1 cleared, score ")));
    EXPECT_EQ(saved, "high scores saved: " + std::to_string(score) + " 0 0 0 0");
    EXPECT_TRUE(HasPrefix(next.lines, "high scores: " + std::to_string(score) + " 0 0 0 0")) << Tail(next);
    // A run that scored nothing leaves the table alone.
    EXPECT_FALSE(HasPrefix(next.lines, "high scores saved"));
    if (!::testing::Test::HasFailure()) fs::remove_all(home);
}
