// The game executable as a user runs it: the plain start runs the first room and ends cleanly, the
// scenario list names the scenarios, an unknown scenario is refused, and both executables load the
// stand-in data file without a chunk they do not know.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/RunnerProcess.h"

namespace {

// A save area and settings folder of the run's own, emptied first, so that no earlier run's files
// change it; the run draws on the GL device, whose own allocations are no leak of ours.
std::string RunInFreshHome(const std::string& exe, const std::vector<std::string>& args, int* code)
{
    const std::filesystem::path home = std::filesystem::path(KZ_TEST_BINARY_DIR) / "game_exe_home";
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    std::filesystem::create_directories(home, ec);
    return RunRunnerProcess(exe, args, code,
                            {"XDG_DATA_HOME=" + (home / "data").string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                             AsanOptionsWithoutLeakCheck()});
}

TEST(GameExe, BootScenarioRunsTheFirstRoomAndEndsCleanly)
{
    int code = -1;
    const std::string out = RunInFreshHome(KZ_GAME_EXE, {"-scenario", "boot", "-headless", "-frames", "3"}, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Entering main loop."), std::string::npos) << out;
    EXPECT_EQ(out.find("unknown Chunk"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

// The boot loads the three texture-memory groups in order, goes on to the welcome page and the
// recorded Escape ends the game with the default exit code.
TEST(GameExe, BootLoadsItsGroupsAndEscapeEndsTheGame)
{
    int code = -1;
    const std::string rec = std::string(KZ_TEST_BINARY_DIR) + "/game_pictures/boot.rec";
    if (!std::filesystem::exists(rec)) GTEST_SKIP() << "the boot recording is made by the game_input_boot target";
    const std::string out =
        RunInFreshHome(KZ_GAME_EXE, {"-scenario", "boot", "-headless", "-frames", "150", "-playback", rec}, &code);
    EXPECT_EQ(code, 0) << out;
    size_t at = 0;
    for (const char* line : {"carregando grupo ram: 1\n", "carregando grupo ram: 3\n", "carregando grupo ram: 0\n",
                             "Entering main loop.", "###game_end###0\n"}) {
        at = out.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << " in\n" << out;
        if (at == std::string::npos) return;
    }
}

// The save scenario writes the enciphered save into the run's save area and loads it back: the two
// camp characters it joined read 1, the others 0.
TEST(GameExe, SaveScenarioSavesIntoTheSaveAreaAndLoadsItBack)
{
    int code = -1;
    const std::string out = RunInFreshHome(KZ_GAME_EXE, {"-scenario", "save", "-headless", "-frames", "2"}, &code);
    EXPECT_EQ(code, 0) << out;
    const size_t at = out.find("carreguei npc: ARMEIRA");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string expected =
              "carreguei npc: ARMEIRA status: 0\ncarreguei npc: BENZEDEIRA status: 1\ncarreguei npc: CORDELISTA status: 0\n"
              "carreguei npc: CALANGO status: 1\ncarreguei npc: CARTOMANTE status: 0\n";
    EXPECT_EQ(out.substr(at, expected.size()), expected);
    bool saved = false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::path(KZ_TEST_BINARY_DIR) / "game_exe_home"))
        saved = saved || e.path().filename() == "memory_card_01.zkordi";
    EXPECT_TRUE(saved);
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

TEST(GameExe, ScenarioListNamesEveryScenarioAndAnUnknownOneIsRefused)
{
    int code = -1;
    const std::string list = RunRunnerProcess(KZ_GAME_EXE, {"-scenario", "list"}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(list, "boot\nlayers\npie\nsave\n");
    const std::string refused = RunRunnerProcess(KZ_GAME_EXE, {"-scenario", "nenhum"}, &code);
    EXPECT_EQ(code, 2);
    EXPECT_NE(refused.find("no scenario \"nenhum\""), std::string::npos) << refused;
}

TEST(GameExe, TheRunnerLoadsTheStandinWithoutUnknownChunks)
{
    int code = -1;
    const std::string out =
        RunInFreshHome(KZ_RUNNER_EXE, {"-game", std::string(KZ_GAME_DIR) + "/data.win", "-headless", "-frames", "2"}, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("Entering main loop."), std::string::npos) << out;
    EXPECT_EQ(out.find("unknown Chunk"), std::string::npos) << out;
}

}  // namespace
