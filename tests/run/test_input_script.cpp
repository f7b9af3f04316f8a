// Input scripts (tools/mkrec): a script of keys, text, a click and pad moves becomes a recording that
// `runner -playback` replays frame by frame into the input state the game reads; wrong scripts are
// refused with the line and what is wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/RunnerProcess.h"
#include "tools/mkrec/InputScript.h"

namespace {

// Asm that leaves string(<call>) on the stack: args are pushed as given (the last argument first).
std::string Shown(const std::vector<std::string>& pushes, const std::string& call)
{
    // Each piece keeps its quotes because the result is spliced into a JSON array of instructions.
    // Shown({"pushi.e 39"}, "call.i keyboard_check/1") gives "pushi.e 39", "conv.i.v", "call.i
    // keyboard_check/1", "call.i string/1". With no pushes, the call is itself the push of a
    // variable such as mouse_x.
    std::string s;
    for (const std::string& p : pushes) s += "\"" + p + "\", \"conv.i.v\", ";
    return s + "\"" + call + "\", \"call.i string/1\"";
}

// One line per frame: right arrow (held, pressed, released), keyboard_string, mouse_x, mouse_y, the
// left button (held, pressed, released), the pad's face1 (held, pressed), its left stick (h, v).
std::string InputGame()
{
    // The order here is the column order of the rows the replay test expects, so a value added or
    // moved must change there too. keyboard_string does without Shown because it is text already.
    const std::vector<std::string> values = {
        Shown({"pushi.e 39"}, "call.i keyboard_check/1"),
        Shown({"pushi.e 39"}, "call.i keyboard_check_pressed/1"),
        Shown({"pushi.e 39"}, "call.i keyboard_check_released/1"),
        "\"pushbltn.v keyboard_string\"",
        Shown({}, "pushbltn.v mouse_x"),
        Shown({}, "pushbltn.v mouse_y"),
        Shown({"pushi.e 1"}, "call.i mouse_check_button/1"),
        Shown({"pushi.e 1"}, "call.i mouse_check_button_pressed/1"),
        Shown({"pushi.e 1"}, "call.i mouse_check_button_released/1"),
        Shown({"push.i 32769", "pushi.e 0"}, "call.i gamepad_button_check/2"),
        Shown({"push.i 32769", "pushi.e 0"}, "call.i gamepad_button_check_pressed/2"),
        Shown({"push.i 32785", "pushi.e 0"}, "call.i gamepad_axis_value/2"),
        Shown({"push.i 32786", "pushi.e 0"}, "call.i gamepad_axis_value/2"),
    };
    // Each value after the first adds a "|" and then itself to the string so far, which leaves one
    // string on the stack for the print call. The separator is escaped twice: once for C++ and
    // once for the JSON string that holds the instruction.
    std::string line = values[0];
    for (size_t i = 1; i < values.size(); ++i)
        line += ", \"push.s \\\"|\\\"\", \"conv.s.v\", \"add.v.v\", " + values[i] + ", \"add.v.v\"";
    // popz.v drops what show_debug_message returns, so the event leaves nothing on the stack.
    const std::string step = "[" + line + ", \"call.i show_debug_message/1\", \"popz.v\"]";
    const std::string json = R"({"name": "inputscript",
      "objects": [{"name": "obj_input", "events": [{"type": "step", "subtype": 0, "asm": )" + step + R"(}]}],
      "rooms": [{"name": "rm_input", "instances": [{"object": "obj_input", "x": 0, "y": 0}]}]})";
    return WriteJsonGameFile("inputscript.win", json.c_str());
}

TEST(InputScript, KeysTextAClickAndStickMovesReplayFrameByFrame)
{
    const std::string game = InputGame();
    ASSERT_FALSE(game.empty());
    // The process id keeps test processes that run at the same time from writing over each other's
    // files.
    const std::string base = std::string(KZ_TEST_BINARY_DIR) + "/" + std::to_string(getpid()) + "_input";
    {
        // The block closes the stream, so the file is complete before mkrec reads it. The script
        // presses "right" and "face1" but releases "vk_right" and "gp_face1": both spellings must
        // mean the same key and button, or the releases would not match. "frames 7" gives frames 0
        // to 6.
        std::ofstream script(base + ".txt");
        script << "# right arrow held in frames 1-3, two characters typed in frame 2, a click at\n"
                  "# (100, 50) in frame 4; face1 held in frames 2-4; the stick half right, a quarter\n"
                  "# down from frame 3; the game empties keyboard_string in frame 6\n"
                  "1 key down right\n"
                  "2 text \"h\xC3\xA9\"   # UTF-8\n"
                  "2 pad button face1 down\n"
                  "3 pad axis lh 0.5\n"
                  "3 pad axis lv 0.25\n"
                  "4 key up vk_right\n"
                  "4 click left 100 50\n"
                  "5 pad button gp_face1 up\n"
                  "6 clear text\n"
                  "frames 7\n";
    }
    int code = -1;
    std::string out = RunRunnerProcess(KZ_MKREC_EXE, {base + ".txt", "-o", base + ".rec"}, &code);
    // Fatal, because without a recording the playback below would have nothing to show.
    ASSERT_EQ(code, 0) << out;
    out = RunRunnerProcess(KZ_RUNNER_EXE, {"-game", game, "-headless", "-fixedstep", "-frames", "7", "-playback", base + ".rec"}, &code);
    EXPECT_EQ(code, 0) << out;
    // One row per frame from 0. The key goes down in frame 1 and up in frame 4, so "pressed" is 1
    // only in row 1 and "released" only in row 4. The click is held and pressed in row 4 and
    // released in row 5, while the pointer stays at 100, 50. string() prints a fraction with two
    // decimals, so 0.5 shows as 0.50, but a whole 0 as 0.
    const char* const frames[] = {
        "0|0|0||0|0|0|0|0|0|0|0|0",
        "1|1|0||0|0|0|0|0|0|0|0|0",
        "1|0|0|h\xC3\xA9|0|0|0|0|0|1|1|0|0",
        "1|0|0|h\xC3\xA9|0|0|0|0|0|1|0|0.50|0.25",
        "0|0|1|h\xC3\xA9|100|50|1|1|0|1|0|0.50|0.25",
        "0|0|0|h\xC3\xA9|100|50|0|0|1|0|0|0.50|0.25",
        "0|0|0||100|50|0|0|0|0|0|0.50|0.25",  // the game emptied the text
    };
    std::string want;
    for (const char* f : frames) want += std::string(f) + "\n";
    // Whatever the runner prints before the first row is skipped, and the rows must then follow
    // each other with nothing in between. If the first row is not there, the whole output is
    // compared, so the failure shows it.
    const size_t at = out.find(frames[0]);
    EXPECT_EQ(at == std::string::npos ? out : out.substr(at, want.size()), want) << out;
    std::remove((base + ".txt").c_str());
    std::remove((base + ".rec").c_str());
    std::remove(game.c_str());
}

// mkrec's own command line: a second output, a folder or a missing file as the script, and an
// output that cannot be made each end with their exit code, and write nothing.
TEST(InputScript, MkrecRefusesBadCommandLinesAndFiles)
{
    const std::string base = std::string(KZ_TEST_BINARY_DIR) + "/mkrec_bad_" + std::to_string(getpid());
    // The temporary stream is closed at the end of this statement, so the script is on disk before
    // the first case runs.
    std::ofstream(base + ".txt") << "1 key down right\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string shows;
    };
    // Exit code 2 is a wrong command line, 1 a script that cannot be read and 3 an output that
    // cannot be written. The test folder serves as a path that exists but is not a file, both as
    // the script and as the output.
    const Case cases[] = {
        {{base + ".txt", "-o", base + "_a.rec", "-o", base + "_b.rec"}, 2, "usage: mkrec script.txt -o input.rec\n"},
        {{base + ".txt", "-o"}, 2, "usage: mkrec script.txt -o input.rec\n"},
        {{base + ".txt", "-o", ""}, 2, "usage: mkrec script.txt -o input.rec\n"},
        {{KZ_TEST_BINARY_DIR, "-o", base + "_a.rec"}, 1, std::string("mkrec: cannot read ") + KZ_TEST_BINARY_DIR + "\n"},
        {{"/nonexistent/in.txt", "-o", base + "_a.rec"}, 1, "mkrec: cannot read /nonexistent/in.txt\n"},
        {{base + ".txt", "-o", "/nonexistent/out.rec"}, 3, "mkrec: cannot write /nonexistent/out.rec\n"},
        {{base + ".txt", "-o", KZ_TEST_BINARY_DIR}, 3, std::string("mkrec: cannot write ") + KZ_TEST_BINARY_DIR + "\n"},
    };
    for (const Case& c : cases) {
        int code = -1;
        const std::string out = RunRunnerProcess(KZ_MKREC_EXE, c.args, &code);
        EXPECT_EQ(code, c.code) << c.args[0] << "\n" << out;
        EXPECT_EQ(out, c.shows) << c.args[0];
        // Both names are looked for after every case, so a file left by one case fails the test
        // even if the next case does not name it.
        EXPECT_FALSE(std::filesystem::exists(base + "_a.rec")) << c.args[0];
        EXPECT_FALSE(std::filesystem::exists(base + "_b.rec")) << c.args[0];
    }
    std::remove((base + ".txt").c_str());
}

TEST(InputScript, WrongScriptsNameTheLineAndTheFault)
{
    struct Case {
        const char* script;
        const char* error;
    };
    // Lines count from 1. Key names ignore case, so "A" repeats "a", and the message quotes the
    // name as written. The lone byte C3 starts a two-byte UTF-8 character that never ends. A click
    // in frame 0 already holds its own release in frame 1, so a separate "button up" is refused.
    const Case cases[] = {
        {"", "the script has no frames"},
        {"0 key down nokey\n", "line 1: unknown key \"nokey\""},
        {"0 key up a\n", "line 1: key a is not down"},
        {"0 key down a\n1 key down A\n", "line 2: key A is already down"},
        {"3 mouse 1 1\n2 mouse 2 2\n", "line 2: frame 2 comes after frame 3"},
        {"x key down a\n", "line 1: a line starts with a frame number from 0 to 215999 (or \"frames N\"), not \"x\""},
        {"216000 key down a\n", "line 1: a line starts with a frame number"},
        {"0 text \"open\n", "line 1: a text has no closing quote"},
        {"0 text \"\xC3\"\n", "line 1: the text is not UTF-8"},
        {"0 click left\n0 button up left\n", "line 2: button left goes up by its click in frame 1"},
        {"0 pad axis lh 1.5\n", "line 1: pad axis NAME VALUE (-1 to 1)"},
        {"0 pad button face9 down\n", "line 1: unknown pad button \"face9\""},
        {"0 jump\n", "line 1: unknown event \"jump\""},
        {"0 clear keys\n", "line 1: clear text"},
        {"frames 0\n", "line 1: \"frames\" takes a count from 1 to 216000"},
    };
    for (const Case& c : cases) {
        kztools::SInputScript script;
        std::string error;
        EXPECT_FALSE(kztools::InputScript_Parse(c.script, script, error)) << c.script;
        // rfind from position 0 tests for a prefix, so a case may give just the start of a long
        // message, as the one for frame 216000 does.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.script << " -> " << error;
    }
    // A click lasts a frame, and the recording reaches the frame after it; "frames" lengthens it.
    kztools::SInputScript script;
    // The clicks press in frames 2 and 3 and release in frames 3 and 4, so the recording needs
    // frames 0 to 4, five in all.
    std::string error;
    ASSERT_TRUE(kztools::InputScript_Parse("2 click right 5 6\n3 click right\n", script, error)) << error;
    ASSERT_EQ(script.frames.size(), 5u);
    EXPECT_EQ(script.frames[3].size(), 2u);  // the first click's release, then the second press
    // The same script object is parsed into again, so the frame count must be that of the new text
    // alone.
    ASSERT_TRUE(kztools::InputScript_Parse("0 wheel up\nframes 9\n", script, error)) << error;
    EXPECT_EQ(script.frames.size(), 9u);
    EXPECT_FALSE(script.usesPad);
}

}  // namespace
