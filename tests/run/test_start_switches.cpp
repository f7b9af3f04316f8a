// The start-up switches of the executables: -fixedstep (a clock of exactly 1/60 s a frame, so runs
// repeat), -startroom by name or index (an unknown room refused before any game code runs), and the
// start hook an executable hands App_RunnerMain.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/shell/RunnerMain.h"
#include "common/GpuAvailability.h"
#include "common/RunnerProcess.h"
#include "runner/run/Console.h"
#include "runner/run/Run.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

std::string SwitchPrint(const char* text)
{
    return std::string("\"push.s \\\"") + text + "\\\"\", \"conv.s.v\", \"call.i show_debug_message/1\", \"popz.v\"";
}

std::string SwitchPrintBuiltin(const char* name)
{
    return std::string("\"pushbltn.v ") + name + "\", \"call.i show_debug_message/1\", \"popz.v\"";
}

// rm_a (0, first) holds the persistent obj_keeper and obj_a; rm_b (1) holds obj_b. obj_keeper prints
// delta_time and current_time every step, draws a box at current_time / 8 and asks call_later for
// one second; each room, create and room start event prints what ran.
std::string SwitchesGame()
{
    const std::string keeperCreate = "[" + SwitchPrint("keeper create") +
                                     ", \"push.i @scr_later\", \"conv.i.v\", \"pushi.e 0\", \"conv.i.v\", \"pushi.e 1\", "
                                     "\"conv.i.v\", \"call.i call_later/3\", \"popz.v\"]";
    const std::string keeperStep = "[" + SwitchPrintBuiltin("delta_time") + ", " + SwitchPrintBuiltin("current_time") + "]";
    const std::string keeperDraw =
        R"(["pushi.e 0", "conv.i.v", "pushi.e 40", "conv.i.v",
            "pushbltn.v current_time", "pushi.e 8", "div.i.v", "pushi.e 20", "add.i.v",
            "pushi.e 10", "conv.i.v", "pushbltn.v current_time", "pushi.e 8", "div.i.v",
            "call.i draw_rectangle/5", "popz.v"])";
    const std::string later = "[" + SwitchPrint("one second later") + ", " + SwitchPrintBuiltin("current_time") + "]";
    const std::string json = R"({
      "name": "switches",
      "scripts": [{"name": "scr_later", "asm": )" + later + R"(}],
      "objects": [
        {"name": "obj_keeper", "persistent": true, "events": [
          {"type": "create", "asm": )" + keeperCreate + R"(},
          {"type": "step", "subtype": 0, "asm": )" + keeperStep + R"(},
          {"type": "draw", "subtype": 0, "asm": )" + keeperDraw + R"(}]},
        {"name": "obj_a", "events": [{"type": "create", "asm": [)" + SwitchPrint("a create") + R"(]}]},
        {"name": "obj_b", "events": [
          {"type": "create", "asm": [)" + SwitchPrint("b create") + R"(]},
          {"type": "other", "subtype": 4, "asm": [)" + SwitchPrint("b room start") + R"(]}]}],
      "rooms": [
        {"name": "rm_a", "creation_code": [)" + SwitchPrint("rm_a code") + R"(],
         "instances": [{"object": "obj_keeper", "x": 0, "y": 0}, {"object": "obj_a", "x": 0, "y": 0}]},
        {"name": "rm_b", "creation_code": [)" + SwitchPrint("rm_b code") + R"(],
         "instances": [{"object": "obj_b", "x": 0, "y": 0}]}]
    })";
    return WriteJsonGameFile("switches.win", json.c_str());
}

std::string SwitchFileBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The lines of out from the first "keeper create" on (start-up's own texts name the file paths).
std::string SwitchGameLines(const std::string& out)
{
    size_t at = out.find("keeper create\n");
    return at == std::string::npos ? std::string() : out.substr(at);
}

TEST(FixedStep, TwoRunsGiveEqualFramesOnAClockOfExactlyOneSixtiethASecond)
{
    const std::string game = SwitchesGame();
    ASSERT_FALSE(game.empty());
    std::string outs[2], pictures[2];
    for (int run = 0; run < 2; ++run) {
        const std::string png = game + "." + std::to_string(run) + ".png";
        std::remove(png.c_str());
        int code = -1;
        const std::string out =
            RunRunnerProcess(KZ_RUNNER_EXE, {"-game", game, "-headless", "-fixedstep", "-frames", "61", "-lastframe", png},
                             &code, {AsanOptionsWithoutLeakCheck()});
        if (out.find("Failed to create the graphics device") != std::string::npos) {
            std::remove(game.c_str());
            KZ_NO_GL_CONTEXT("the last frame is drawn on the offscreen GL device");
        }
        ASSERT_EQ(code, 0) << out;
        outs[run] = SwitchGameLines(out);
        pictures[run] = SwitchFileBytes(png);
        std::remove(png.c_str());
    }
    // Frame n reads n/60 s to the microsecond: steps of 16667, 16666, 16667 microseconds, and
    // current_time (milliseconds) 16, 33, 50.
    EXPECT_NE(outs[0].find("Entering main loop.\n**********************************.\n16667\n16\n16666\n33\n16667\n50\n"),
              std::string::npos)
        << outs[0];
    // The one-second call_later fires in frame 60 (before its step event), at exactly 1000 ms.
    EXPECT_NE(outs[0].find("983\none second later\n1000\n16667\n1000\n"), std::string::npos) << outs[0];
    EXPECT_EQ(outs[0], outs[1]);
    // The last frame: black with a white 20 x 30 box at x 127 (current_time 1016 / 8), y 10.
    ASSERT_FALSE(pictures[0].empty());
    EXPECT_EQ(pictures[0], pictures[1]) << "the last frames of the two runs differ";
    std::remove(game.c_str());
}

TEST(StartRoom, ByNameOrIndexStartsThereAndAnUnknownRoomIsRefused)
{
    const std::string game = SwitchesGame();
    ASSERT_FALSE(game.empty());
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* shows;  // in what the run printed
    };
    const Case cases[] = {
        {{"-startroom", "rm_b"}, 0, "b create\nrm_b code\nb room start\n"},
        {{"-startroom", "1"}, 0, "b create\nrm_b code\nb room start\n"},
        {{"-startroom", "0"}, 0, "keeper create\na create\nrm_a code\n"},
        {{"-startroom", "rm_nope"}, 1, "-startroom: there is no room named \"rm_nope\"\n"},
        {{"-startroom", "2"}, 1, "-startroom: there is no room 2 (the game has 2 room slots)\n"},
        {{"-startroom", "99999999999999999999"}, 1, "-startroom: there is no room 99999999999999999999"},
        {{"-startroom"}, 1, "-startroom needs a room name or index\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-game", game, "-headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        int code = -1;
        const std::string out = RunRunnerProcess(KZ_RUNNER_EXE, args, &code);
        const std::string what = c.args.size() > 1 ? c.args[1] : "(none)";
        EXPECT_EQ(code, c.code) << what << "\n" << out;
        EXPECT_NE(out.find(c.shows), std::string::npos) << what << "\n" << out;
        // Straight into the room: the first room is never entered on the way.
        if (what != "0") {
            EXPECT_EQ(out.find("a create"), std::string::npos) << what << "\n" << out;
        }
        // A refused room stops start-up before any of the game's code runs.
        if (c.code != 0) {
            EXPECT_EQ(out.find(" create\n"), std::string::npos) << what << "\n" << out;
        }
    }
    std::remove(game.c_str());
}

// A malformed value of one of our own switches refuses the run before anything starts (exit 2); a
// recording that cannot be replayed or written ends start-up before the game's code runs (exit 1).
TEST(StartSwitches, MalformedValuesAndUnusableInputFilesAreRefused)
{
    const std::string game = SwitchesGame();
    ASSERT_FALSE(game.empty());
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string shows;
    };
    const Case cases[] = {
        {{"-frames"}, 2, "-frames needs a number of frames, not \"\"\n"},
        {{"-frames", "abc"}, 2, "-frames needs a number of frames, not \"abc\"\n"},
        {{"-frames", "1O"}, 2, "-frames needs a number of frames, not \"1O\"\n"},
        {{"-frames", "-5"}, 2, "-frames needs a number of frames, not \"-5\"\n"},
        {{"-frames", "99999999999999999999"}, 2, "-frames needs a number of frames"},
        {{"-debugserver", "x"}, 2, "-debugserver needs a port from 0 to 65535, not \"x\"\n"},
        {{"-debugserver", "65536"}, 2, "-debugserver needs a port from 0 to 65535, not \"65536\"\n"},
        {{"-snapshot", "0", "a.png"}, 2, "-snapshot needs a frame number from 1 and a file, not \"0\"\n"},
        {{"-snapshot", "3"}, 2, "-snapshot needs a file after the frame number\n"},
        {{"-frames", "x", "-debugserver", "y"}, 2, "-frames needs a number of frames, not \"x\"\n"},  // the first one
        {{"-playback"}, 1, "-playback needs a file\n"},
        {{"-playback", "/nonexistent/in.rec"}, 1, "Unable to open input playback file /nonexistent/in.rec\n"},
        {{"-playback", KZ_TEST_BINARY_DIR}, 1, std::string("Unable to open input playback file ") + KZ_TEST_BINARY_DIR + "\n"},
        {{"-record"}, 1, "-record needs a file\n"},
        {{"-record", "/nonexistent/out.rec"}, 1, "Unable to open input record file /nonexistent/out.rec\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-game", game, "-headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        int code = -1;
        const std::string out = RunRunnerProcess(KZ_RUNNER_EXE, args, &code);
        EXPECT_EQ(code, c.code) << c.args[0] << "\n" << out;
        EXPECT_NE(out.find(c.shows), std::string::npos) << c.args[0] << "\n" << out;
        EXPECT_EQ(out.find("keeper create"), std::string::npos) << c.args[0] << "\n" << out;
        if (c.code == 2) {
            EXPECT_EQ(out.find("Reading File"), std::string::npos) << c.args[0] << "\n" << out;  // nothing started
        }
    }
    std::remove(game.c_str());
}

// parameter_count and parameter_string as a game sees them: token 0 is the program as it was named
// on the command line (here a link to the runner, not the runner's own path), then every argument
// as given, a blank inside one kept; an index outside 0 to count - 1 gives the empty string.
TEST(StartSwitches, ParametersAreTheProgramAsNamedThenTheArguments)
{
    std::string asm_ = "\"call.i parameter_count/0\", \"call.i show_debug_message/1\", \"popz.v\"";
    for (int i : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 1 << 30})
        asm_ += ", \"push.d " + std::to_string(i) + ".0\", \"conv.d.v\", \"call.i parameter_string/1\", "
                "\"call.i show_debug_message/1\", \"popz.v\"";
    const std::string json = R"({"name": "params", "rooms": [{"name": "rm", "creation_code": [)" + asm_ + R"(]}]})";
    const std::string game = WriteJsonGameFile("params.win", json);
    ASSERT_FALSE(game.empty());
    const std::string link = std::string(KZ_TEST_BINARY_DIR) + "/" + std::to_string(getpid()) + "_runner_link";
    std::remove(link.c_str());
    ASSERT_EQ(symlink(KZ_RUNNER_EXE, link.c_str()), 0);
    int code = -1;
    const std::string out = RunRunnerProcess(link, {"-game", game, "-headless", "-nosuch", "two words"}, &code);
    EXPECT_EQ(code, 0) << out;
    const std::string want = "6\n\n" + link + "\n-game\n" + game + "\n-headless\n-nosuch\ntwo words\n\n\n\n*";
    EXPECT_NE(out.find(want), std::string::npos) << out;
    std::remove(link.c_str());
    std::remove(game.c_str());
}

int s_hookRuns = 0;
void AfterStartRoom()
{
    ++s_hookRuns;
    KZ_INFO_PRINTF("hook in room %d before frame %lld\n", Run_GetCurrentRoomIndex(), (long long)Run_GetFrameCount());
}

// Through App_RunnerMain as an executable calls it: with startRoomThroughFirst the first room is
// entered (its persistent keeper comes along), then rm_b, whose room start is followed by the hook,
// once, before the first step. The child prints on standard error so the order can be matched; its
// exit code carries how often the hook ran.
TEST(StartHook, RunsOnceAfterTheStartRoomWasEnteredThroughTheFirstRoom)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string game = SwitchesGame();
    ASSERT_FALSE(game.empty());
    EXPECT_EXIT(
        {
#if defined(__SANITIZE_ADDRESS__)
            __lsan_disable();  // the process ends with std::exit, not through the test's end
#endif
            dup2(2, 1);
            AppStart start;
            start.afterStartRoom = AfterStartRoom;
            start.startRoomThroughFirst = true;
            const int code =
                App_RunnerMain({"-game", game, "-headless", "-fixedstep", "-frames", "3", "-startroom", "rm_b"}, "", start);
            std::fflush(nullptr);
            std::remove(game.c_str());  // the child wrote its own copy
            std::exit(code == 0 ? 10 + s_hookRuns : 99);
        },
        ::testing::ExitedWithCode(11),
        "keeper create\na create\nrm_a code\n.*b create\nrm_b code\nb room start\nhook in room 1 before frame 0\n.*Entering main loop.*\n16667\n16\n");
    std::remove(game.c_str());
}

}  // namespace
