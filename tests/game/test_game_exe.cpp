// The game executable as a user runs it: the plain start runs the first room and ends cleanly, the
// scenario list names the scenarios, an unknown scenario is refused, and both executables load the
// stand-in data file without a chunk they do not know; the replay scenario draws the matches a
// loopback server serves, compared with its reference picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/core/Cipher.h"
#include "game/core/Settings.h"
#include "game/scenarios/Scenarios.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/RunnerProcess.h"

namespace {

// A save area and settings folder of the run's own, emptied first, so that no earlier run's files
// change it; the run draws on the GL device, whose own allocations are no leak of ours.
// The running case's own home: ctest runs each case as a process of its own, side by side, so a
// home shared by the cases would be emptied under another case's game.
std::filesystem::path Home()
{
    return std::filesystem::path(KZ_TEST_BINARY_DIR) /
           (std::string("game_exe_home_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

std::string RunInFreshHome(const std::string& exe, const std::vector<std::string>& args, int* code,
                           std::vector<std::string> env = {})
{
    const std::filesystem::path home = Home();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    std::filesystem::create_directories(home, ec);
    env.insert(env.end(), {"XDG_DATA_HOME=" + (home / "data").string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                           AsanOptionsWithoutLeakCheck()});
    return RunRunnerProcess(exe, args, code, env);
}

// LANGUAGE and LC_ALL emptied so that LANG alone chooses the locale.
std::vector<std::string> Locale(const std::string& lang) { return {"LANG=" + lang, "LANGUAGE=", "LC_ALL="}; }

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The plain start, three frames of the boot scenario with a Portuguese locale: what it printed and
// its exit code. Run once for the cases that read it (each start costs seconds under the sanitizers).
struct BootRun {
    std::string out;
    int code = -1;
};
const BootRun& PlainBoot()
{
    static const BootRun run = [] {
        BootRun r;
        r.out = RunInFreshHome(KZ_GAME_EXE, {"-scenario", "boot", "-headless", "-frames", "3"}, &r.code, Locale("pt_BR.UTF-8"));
        return r;
    }();
    return run;
}

// Start-up prints the two tables that print themselves, nothing else dumped, and the language the
// locale chose.
TEST(GameExe, StartUpPrintsTheTwoTableDumpsAndTheLocalesLanguage)
{
    const int code = PlainBoot().code;
    const std::string& out = PlainBoot().out;
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("benzedeira_atributos_gerais >>> "), std::string::npos) << out;
    EXPECT_NE(out.find("conteudo_personagens_jogaveis >>> "), std::string::npos) << out;
    EXPECT_EQ(Count(out, ">>>"), 2u) << out;
    EXPECT_NE(out.find("idioma: PT-BR\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("the table file is missing"), std::string::npos) << out;
}

// A game folder of hard links to the stand-in's files with a conteudos/ of its own, enciphered here
// under the default key: the weapons table left out, the cards' second id made "CA0012". Start-up
// goes on, naming the missing table once and the id that names another row.
TEST(GameExe, AMissingTableAndAnIdOfAnotherRowAreNamedAtStartUp)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(KZ_TEST_BINARY_DIR) / "game_exe_tables", source = KZ_GAME_DIR;
    std::error_code ec;
    fs::remove_all(dir, ec);
    for (const auto& e : fs::recursive_directory_iterator(source)) {
        const fs::path relative = fs::relative(e.path(), source);
        if (*relative.begin() == "conteudos") continue;
        if (e.is_directory()) fs::create_directories(dir / relative);
        else if (e.is_regular_file()) {
            fs::create_directories((dir / relative).parent_path());
            fs::create_hard_link(e.path(), dir / relative, ec);
            if (ec) fs::copy_file(e.path(), dir / relative);
        }
    }
    fs::create_directories(dir / "conteudos");
    for (const auto& e : fs::directory_iterator(source / "conteudos")) {
        const std::string name = e.path().filename().string();
        if (name == "ARMAS.zkordi") continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string sealed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string text;
        ASSERT_TRUE(game::Cipher_Open(sealed, game::kDefaultContentKey, text)) << name;
        if (name == "CARTAS.zkordi") {
            const size_t at = text.find("\"CA001\"");
            ASSERT_NE(at, std::string::npos);
            text.replace(at, 7, "\"CA0012\"");
        }
        std::ofstream(dir / "conteudos" / name, std::ios::binary) << game::Cipher_Seal(text, game::kDefaultContentKey);
    }
    int code = -1;
    const std::string out = RunInFreshHome(
        KZ_GAME_EXE, {"-game", (dir / "data.win").string(), "-scenario", "boot", "-headless", "-frames", "3"}, &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(Count(out, "conteudos/ARMAS.zkordi: the table file is missing, cannot be deciphered or holds no rows; the table is empty\n"),
              1u) << out;
    EXPECT_EQ(Count(out, "whose digits do not name that row"), 1u) << out;
    EXPECT_NE(out.find("conteudos/CARTAS.zkordi: row 1 holds the id \"CA0012\", whose digits do not name that row\n"),
              std::string::npos) << out;
    fs::remove_all(dir, ec);
}

TEST(GameExe, BootScenarioRunsTheFirstRoomAndEndsCleanly)
{
    const int code = PlainBoot().code;
    const std::string& out = PlainBoot().out;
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
        RunInFreshHome(KZ_GAME_EXE, {"-scenario", "boot", "-headless", "-frames", "340", "-playback", rec}, &code);
    EXPECT_EQ(code, 0) << out;
    size_t at = 0;
    // Each load names its group's entries, 1k and 2k texture groups alike.
    for (const char* line : {"carregando grupo ram: [ [ 0,\"txg_1k_hud_geral\" ],[ 1,\"txg_2k_hud_geral\" ],",
                             "carregando grupo ram: [ [ 0,\"txg_1k_hud_peleja\" ],",
                             "carregando grupo ram: [ [ 0,\"txg_1k_tela_inicial\" ],[ 1,\"txg_2k_tela_inicial\" ] ]\n",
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
    for (const auto& e : std::filesystem::recursive_directory_iterator(Home()))
        saved = saved || e.path().filename() == "memory_card_01.zkordi";
    EXPECT_TRUE(saved);
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

// The hud scenario's 20 s day ends on the stopwatch: the battle room is left for the planning room
// after it, once, and the period's end has written the save.
TEST(GameExe, HudScenarioDayEndsInThePlanningRoom)
{
    int code = -1;
    const std::string out = RunInFreshHome(KZ_GAME_EXE, {"-scenario", "hud", "-headless", "-frames", "1300", "-roomlog"}, &code);
    EXPECT_EQ(code, 0) << out;
    const size_t battle = out.find("ROOM 3 rm_peleja "), planning = out.find("ROOM 6 rm_planejamento ");
    ASSERT_NE(battle, std::string::npos) << out;
    ASSERT_NE(planning, std::string::npos) << out;
    long long entered = 0, left = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + battle, "ROOM 3 rm_peleja %lld", &entered), 1);
    ASSERT_EQ(std::sscanf(out.c_str() + planning, "ROOM 6 rm_planejamento %lld", &left), 1);
    EXPECT_NEAR(double(left - entered), 1200, 3) << "a 20 s day at 60 steps a second";
    EXPECT_EQ(Count(out, "ROOM "), 3u) << out;  // room 0, the battle, planning
    EXPECT_TRUE(std::filesystem::exists(Home() / "data/zkordi/zKordis/memory_card_01.zkordi"));
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

// The battle-planning-battle loop from a recording (tests/game/loop.txt): the lines the scenario
// prints at each room it arrives in and at each change of the planning screen it waits for. The
// first period's end opens planning in turn 0 with the save written, the tutorial over the screen
// and attribute + 1 cards offered; the recorded click on the tutorial's button (after its lock)
// closes it with the focus on the accept button, and the offer goes to the hand by itself; the
// click on the return button goes back to the battle one turn on, the stopwatch at 0, both forms
// still at speed 0 and the night form where the day form stood, the projectiles gone, the same
// enemies (pushed out by the mean half view) and map cells, the spawner from its first enemy, the
// markers of turns 1-4, the room no longer persistent and the planning controller gone; the second
// period's end opens planning without the tutorial.
TEST(GameExe, LoopScenarioGoesFromBattleToPlanningAndBack)
{
    int code = -1;
    const std::string out =
        RunInFreshHome(KZ_GAME_EXE, {"-scenario", "loop", "-headless", "-noaudio", "-frames", "900", "-playback", KZ_LOOP_REC}, &code);
    EXPECT_EQ(code, 0) << out;
    std::vector<std::string> lines;
    for (size_t at = out.find("loop: "); at != std::string::npos; at = out.find("loop: ", at + 1))
        lines.push_back(out.substr(at, out.find('\n', at) - at));
    const std::vector<std::string> expected = {
        "loop: battle: turn 0, save no",
        "loop: planning: turn 0, in_planejamento yes, save yes, tutorial yes, offer 1 (cards attribute 0), hand 0, sub-stage 0",
        "loop: planning: tutorial closed, focus 17",
        "loop: planning: sub-stage 1, offer 0, hand 1",
        "loop: battle: turn 1, in_planejamento no, stopwatch 0, speeds 0 0, night form at the day form's place yes, projectiles 0",
        "loop: battle: room still persistent no, enemies kept yes, pushed out yes, spawner index 0, markers Noite Dia Noite Dia, "
        "map cells kept yes, planning controller no",
        "loop: planning: turn 1, in_planejamento yes, save yes, tutorial no, offer 0 (cards attribute 0), hand 1, sub-stage 0",
        "loop: planning: sub-stage 1, offer 0, hand 1",
    };
    EXPECT_EQ(lines, expected) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

TEST(GameExe, ScenarioListNamesEveryScenarioAndAnUnknownOneIsRefused)
{
    int code = -1;
    const std::string list = RunRunnerProcess(KZ_GAME_EXE, {"-scenario", "list"}, &code);
    EXPECT_EQ(code, 0);
    std::string names;
#define KZ_TEST_SCENARIO_NAME(name, room) names += #name "\n";
    KZ_GAME_SCENARIOS(KZ_TEST_SCENARIO_NAME)
#undef KZ_TEST_SCENARIO_NAME
    EXPECT_EQ(list, names);
    EXPECT_EQ(list.rfind("boot\nlayers\n", 0), 0u) << list;
    // An empty name is a name no scenario has: refused too, not a plain start of the game.
    for (const char* name : {"nenhum", ""}) {
        const std::string refused = RunRunnerProcess(KZ_GAME_EXE, {"-scenario", name}, &code);
        EXPECT_EQ(code, 2) << name;
        EXPECT_NE(refused.find("no scenario \"" + std::string(name) + "\""), std::string::npos) << refused;
    }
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

// The replay scenario (the developers' room) on the matches a loopback server serves: two records,
// a winner walking right and down in 16 positions 10 steps apart (steps 1 to 151) and a loser
// walking right and up in 10 (steps 1 to 91) who dies at step 95. The clock plays forward 2 steps a
// frame from step 1, so the last of 60 frames stands near step 120: long before any marker has
// been the last one reached for 100 frames (then purple), and whatever frame the reply arrived on.
// The picture (tests/game/expected/replay.png, per channel within 2, as the other scenarios'):
// the room at half size on its dark grey, the winner's chain of small green dots joined by thin
// green lines from the top left down to its 13th position (step 121), where the player sprite's
// placeholder stands (a pink box labelled with its name); the loser's whole chain from the bottom
// left up to its death, where the same placeholder covers the faint red death sprite. The other
// three positions of the winner, not reached yet, are not drawn.
TEST(GameExe, ReplayScenarioDrawsTheMatchesTheServerSends)
{
    std::string winner = "T_1*\nvenceu", loser = "T_2*\nperdeu";
    for (int k = 0; k < 16; ++k)
        winner += "*\ns" + std::to_string(10 * k + 1) + "*M|" + std::to_string(400 + 100 * k) + "|" + std::to_string(300 + 20 * k);
    for (int k = 0; k < 10; ++k)
        loser += "*\ns" + std::to_string(10 * k + 1) + "*M|" + std::to_string(500 + 80 * k) + "|" + std::to_string(1100 - 30 * k);
    loser += "*\ne95*morte*M|1300|800";
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Response rs;
        rs.body = winner + "[#]" + loser;
        return rs;
    });
    const std::string out = std::string(KZ_TEST_BINARY_DIR) + "/game_pictures/replay";
    int code = -1;
    const std::string log = RunRunnerProcess(
        KZ_EXAMPLE_CHECK,
        {"--runner", KZ_GAME_EXE, "--game", std::string(KZ_GAME_DIR) + "/data.win", "--frames", "60", "--tolerance", "2",
         "--expected", std::string(KZ_GAME_EXPECTED) + "/replay.png", "--out", out, "--fresh-home",
         "--env", "KZ_HTTP_LOOPBACK_ONLY=1", "--env", "KZ_ANALYTICS_QUERY_URL=" + server.Url("/consulta"),
         "--env", AsanOptionsWithoutLeakCheck(), "--", "-scenario", "replay"},
        &code);
    if (code == 77) GTEST_SKIP() << log;
    EXPECT_EQ(code, 0) << log;
    const std::vector<LoopbackHttpServer::Request> asked = server.Requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].path, "/consulta?versao=000.050.00x-INTERNO&win=SIM&loser=SIM&level=-1&b=any");
}

}  // namespace
