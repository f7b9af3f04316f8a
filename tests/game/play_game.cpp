// The game played from its start as a user does, headless, from a recording
// (tests/game/playthrough.txt, made into a recording by mkrec), in a save area and settings folder
// of its own:
//   game -headless -fixedstep -frames N -playback playthrough.rec -roomlog -audiowav out.wav
// The room log ("ROOM <index> <name> <frame> <instances> <surfaces>", then "RAM <group> ...", the
// texture groups held) shows the way it goes: room 0, the boot video's cutscene room, the feedback
// guide (room 9), the title screen (5), the launcher (13), a battle (3) whose first period ends
// after its 60 s, the planning room (6), the battle's second period, in which the night's melee
// enemies defeat the idle player, and the camp (2); then a second loop from the camp's slingshot:
// the launcher, the battle, its planning and defeat, and the camp. The start button writes its
// debug line once, the battle's end writes the save and the recorded mix is not silent, in the camp
// too. This run draws on the null device (so the sanitizer build runs it too); the same recording
// drawn on the GL device up to the launcher reached again from the camp, one picture per screen, is
// game_playthrough_pictures (tests/game/extra.cmake).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct GameRun {
    std::vector<std::string> lines;
    int exitCode = -1;
};

GameRun PlayGame(const fs::path& home, const std::string& switches)
{
    GameRun r;
    // The GL driver's own allocations still held at exit are not the game's leaks: leak checking is
    // left to the unit tests.
    const std::string cmd = "cd '" + home.string() + "' && HOME='" + home.string() + "' XDG_DATA_HOME='" + home.string() +
                            "/data' XDG_CONFIG_HOME='" + home.string() + "/config' " +
                            "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" '" + std::string(KZ_GAME_EXE) +
                            "' -game '" + std::string(KZ_GAME_DIR) + "/data.win' -headless -fixedstep -roomlog " + switches +
                            " 2>&1";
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

// The room log's lines: room index, frame, instance and surface counts, and the texture groups held.
struct RoomStart {
    int room = -1;
    long long frame = -1;
    int instances = -1, surfaces = -1;
    std::vector<int> groups;
};
std::vector<RoomStart> Rooms(const GameRun& r)
{
    std::vector<RoomStart> rooms;
    for (const std::string& l : r.lines) {
        RoomStart s;
        char name[128];
        if (std::sscanf(l.c_str(), "ROOM %d %127s %lld %d %d", &s.room, name, &s.frame, &s.instances, &s.surfaces) == 5) {
            rooms.push_back(s);
        } else if (l.rfind("RAM", 0) == 0 && !rooms.empty()) {
            std::istringstream in(l.substr(3));
            for (int g; in >> g;) rooms.back().groups.push_back(g);
        }
    }
    return rooms;
}

std::vector<int> RoomSequence(const std::vector<RoomStart>& rooms)
{
    std::vector<int> seen;
    for (const RoomStart& s : rooms) seen.push_back(s.room);
    return seen;
}

int Count(const GameRun& r, const std::string& text)
{
    int n = 0;
    for (const std::string& l : r.lines) n += l.find(text) != std::string::npos;
    return n;
}

// The RMS of the samples of a 32-bit float WAV file's data chunk (0 when there is none), from
// `from` seconds on (the whole file by default); the frame-locked device writes 1/60 s per frame.
double Loudness(const fs::path& wav, double from = 0)
{
    std::ifstream f(wav, std::ios::binary);
    const std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    uint32_t rate = 0;
    uint16_t channels = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &b[at + 4], 4);
        if (std::memcmp(&b[at], "fmt ", 4) == 0 && at + 16 <= b.size()) {
            std::memcpy(&channels, &b[at + 10], 2);
            std::memcpy(&rate, &b[at + 12], 4);
        }
        if (std::memcmp(&b[at], "data", 4) == 0) {
            const size_t n = std::min<size_t>(size, b.size() - at - 8) / 4;
            const size_t first = std::min<size_t>(n, size_t(from * rate) * channels);
            double sum = 0;
            for (size_t i = first; i < n; ++i) {
                float s;
                std::memcpy(&s, &b[at + 8 + i * 4], 4);
                sum += double(s) * s;
            }
            return n > first ? std::sqrt(sum / double(n - first)) : 0;
        }
        at += 8 + size + (size & 1);
    }
    return 0;
}

class Playthrough : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = fs::path(KZ_TEST_BINARY_DIR) / ("play_game_" + std::to_string(getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    fs::path home;
};

TEST_F(Playthrough, TwoLoopsFromTheBootVideoToTheCamp)
{
    const GameRun run = PlayGame(home, "-playback '" + std::string(KZ_PLAYTHROUGH_REC) + "' -frames 10390 -audiowav '" +
                                           (home / "out.wav").string() + "'");
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<RoomStart> rooms = Rooms(run);
    const std::vector<int> expected = {0, 15, 9, 5, 13, 3, 6, 3, 2, 13, 3, 6, 3, 2};
    EXPECT_EQ(RoomSequence(rooms), expected);
    ASSERT_EQ(rooms.size(), expected.size());
    EXPECT_EQ(rooms[1].frame, 5) << "the cutscene room 5 steps after the video starts";
    // The first period lasts its 60 s at 60 steps a second: planning opens in the first step past
    // them. The second period's melee enemies defeat the idle player within 20 s.
    for (size_t loop : {5u, 10u}) {
        EXPECT_EQ(rooms[loop + 1].frame - rooms[loop].frame, 3601) << "the first period from room log line " << loop;
        EXPECT_LT(rooms[loop + 3].frame - rooms[loop + 2].frame, 20 * 60) << "the second period from room log line " << loop;
    }
    // Each battle start asks for the battle's texture group (3) again, and the list of groups asked
    // for holds every request: the boot's and one per battle started (the return from planning to
    // the kept battle room asks for nothing).
    const std::vector<int> battles = {5, 7, 10, 12};
    const long held[] = {2, 2, 3, 3};
    for (size_t i = 0; i < battles.size(); ++i) {
        const RoomStart& s = rooms[size_t(battles[i])];
        EXPECT_EQ(s.room, 3);
        EXPECT_EQ(std::count(s.groups.begin(), s.groups.end(), 3), held[i]) << "at frame " << s.frame;
    }
    // The camp after the second defeat holds what it held after the first.
    EXPECT_EQ(rooms[13].instances, rooms[8].instances);
    EXPECT_EQ(rooms[13].surfaces, rooms[8].surfaces);
    EXPECT_TRUE(fs::exists(home / "data/zkordi/zKordis/memory_card_01.zkordi")) << "the battle's end saves";
    EXPECT_EQ(Count(run, "AÇÃO -- COMECAR JOGO"), 1);
    EXPECT_EQ(Count(run, "velocidade_deslocamento: 25"), 1) << "the title's sun started once";
    EXPECT_GT(Loudness(home / "out.wav"), 1e-4) << "the boot video's sound is in the mix";
    EXPECT_GT(Loudness(home / "out.wav", double(rooms[13].frame) / 60), 1e-4) << "the camp's sound is in the mix";
}

// The defeat, without the planning loop: the battle scenario's player 0 stands idle among melee
// enemies from the first tick of turn 0; once its life is spent (no resurrection), the battle's end
// writes the save and takes the game to the camp (room 2).
TEST_F(Playthrough, AnIdlePlayerDefeatedInBattleEndsInTheCamp)
{
    const GameRun run = PlayGame(home, "-noaudio -scenario battle -frames 3000");
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<RoomStart> rooms = Rooms(run);
    EXPECT_EQ(RoomSequence(rooms), (std::vector<int>{0, 3, 2}));
    EXPECT_TRUE(fs::exists(home / "data/zkordi/zKordis/memory_card_01.zkordi")) << "the battle's end saves";
}

}  // namespace
