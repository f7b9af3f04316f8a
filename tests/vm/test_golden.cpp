// Golden runner tests: a data file whose object events (create, step, draw) are byte code runs in
// the runner executable for a few frames, and what its show_debug_message calls print must match the text kept beside it.
// The game frames its output with "vm-golden begin" and "vm-golden end"; the runner's own log lines
// inside that span (start-up banners and the like) are recognised by running the demo game, whose
// output is the runner's log plus one known game line.
//
// Most fixtures are built here from golden/<name>.json (inline assembly only) into the build
// folder, next to the small PNG files they name, which the test writes itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/datawin/GameJson.h"
#include "tools/datawin/Png.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

std::vector<std::string> RunRunner(const std::string& game, int frames, int* exitCode)
{
    // A game that never ends (a runner that cannot leave a room loop) is stopped after a minute.
    std::string cmd = "timeout -s KILL 60 " + std::string(KZ_RUNNER_EXE) + " -game '" + game + "' -frames " +
                      std::to_string(frames) + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    int c;
    while ((c = fgetc(p)) != EOF) out += char(c);
    int status = pclose(p);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return SplitLines(out);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream o;
    o << in.rdbuf();
    return o.str();
}

std::string Join(const std::vector<std::string>& v)
{
    std::ostringstream o;
    for (auto& l : v) o << l << "\n";
    return o.str();
}

// The folder the built fixtures go to, with the PNG files they name: box16.png, a 16 x 16 opaque
// box.
fs::path FixtureDir()
{
    fs::path dir = fs::path(KZ_TEST_BINARY_DIR) / "vm_golden_built";
    fs::create_directories(dir);
    std::vector<uint8_t> rgba(16 * 16 * 4, 255), png;
    if (!kztools::Png_EncodeRGBA(rgba, 16, 16, png)) return dir;
    std::ofstream f(dir / "box16.png", std::ios::binary);
    f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return dir;
}

// Builds a data file from JSON text into the fixture folder; empty on failure (with the message).
std::string BuildGame(const std::string& json, const std::string& name, std::string* error)
{
    fs::path dir = FixtureDir();
    std::vector<uint8_t> bytes;
    if (!kztools::GameJson_BuildDataWin(json, dir.string(), bytes, *error)) return {};
    fs::path out = dir / (name + ".win");
    std::ofstream f(out, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return f ? out.string() : std::string();
}

// The demo game's output: the runner's own log lines, which a golden span leaves out.
const std::set<std::string>& RunnerLog()
{
    static std::set<std::string> log = [] {
        int code = 0;
        std::vector<std::string> hello = RunRunner(KZ_HELLO_DATA, 10, &code);
        std::set<std::string> lines(hello.begin(), hello.end());
        lines.erase("Hello from the demo game");
        return lines;
    }();
    return log;
}

std::vector<std::string> GoldenSpan(const std::vector<std::string>& out)
{
    std::vector<std::string> got;
    bool inside = false;
    for (auto& l : out) {
        if (l == "vm-golden begin") inside = true;
        if (inside && !RunnerLog().count(l)) got.push_back(l);
        if (l == "vm-golden end") inside = false;
    }
    return got;
}

struct GoldenCase {
    const char* name;
    int exitCode;
    bool builtByCMake;  // the two older fixtures use assembly files and are built by the build
};

// Each case shows one behaviour (the .json says which).
const GoldenCase kCases[] = {
    {"counter", 0, true},       {"scope", 0, true},
    {"creation", 0, false},     // room, pre-create and creation code, in order with the create events
    {"draworder", 0, false},    // three instances at one depth draw last-placed first
    {"roomnext", 0, false},     // room_goto_next in the last room: catchable error, then refused requests
    {"roomprevious", 0, false}, // room_goto_previous in the first room
    {"roomgoto", 0, false},     // room_goto to an index that names no room
    {"debugmessage", 0, false}, // placeholders, the array form, a text longer than the console's line
    {"gameend", 3, false},      // game-end code once, the ###game_end### line per call, exit code
    {"spritesize", 0, false},   // sprite_width/height/offsets and a box read after a move
    {"structtext", 0, false},   // structs print their string members quoted
    {"newctor", 0, false},      // new on a byte-code constructor by index and through method values
    {"viewcurrent", 0, false},  // view_current in the draw event of each of two views
};

TEST(VMGolden, ByteCodeGamesInTheRunner)
{
    ASSERT_FALSE(RunnerLog().empty());
    for (const GoldenCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string game;
        if (c.builtByCMake) {
            game = std::string(KZ_VM_GOLDEN_BIN) + "/" + c.name + ".win";
        } else {
            std::string error;
            game = BuildGame(ReadText(std::string(KZ_VM_GOLDEN_SRC) + "/" + c.name + ".json"), c.name, &error);
            ASSERT_FALSE(game.empty()) << error;
        }
        int code = -1;
        std::vector<std::string> out = RunRunner(game, 10, &code);
        EXPECT_EQ(code, c.exitCode) << Join(out);
        std::string expect = ReadText(std::string(KZ_VM_GOLDEN_SRC) + "/" + c.name + ".out");
        EXPECT_EQ(Join(GoldenSpan(out)), expect) << "full output:\n" << Join(out);
    }
}

// A script stuck in a backward branch forever: the runner's frame never ends, so -frames cannot
// stop it, but SIGTERM does. The interpreter's pump sees the request, the stuck code is abandoned,
// the game ends through its room end and game end events, and the process exits with 128 + 15.
TEST(VMGolden, EndlessLoopEndsOnSigterm)
{
    const char* json = R"({
      "name": "vm_golden_endless", "window": {"width": 64, "height": 64}, "speed": 60,
      "scripts": [{"name": "scr_spin", "args": 0, "asm": ["top:", "b top"]}],
      "objects": [{"name": "obj_spin", "events": [
        {"type": "step", "asm": ["push.s \"spinning\"", "conv.s.v", "call.i show_debug_message/1", "popz.v",
                                 "call.i scr_spin/0", "popz.v",
                                 "push.s \"after the loop\"", "conv.s.v", "call.i show_debug_message/1", "popz.v"]},
        {"type": "other", "subtype": 5, "asm": ["push.s \"room end event\"", "conv.s.v",
                                                 "call.i show_debug_message/1", "popz.v"]},
        {"type": "other", "subtype": 3, "asm": ["push.s \"game end event\"", "conv.s.v",
                                                 "call.i show_debug_message/1", "popz.v"]}]}],
      "rooms": [{"name": "rm_spin", "width": 64, "height": 64, "instances": [{"object": "obj_spin"}]}]})";
    std::string error;
    std::string game = BuildGame(json, "endless", &error);
    ASSERT_FALSE(game.empty()) << error;

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        execl(KZ_RUNNER_EXE, KZ_RUNNER_EXE, "-game", game.c_str(), "-frames", "100", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    // Read until the step has started its loop (the line before the call), then ask it to stop.
    while (out.find("spinning\n") == std::string::npos) {
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, size_t(n));
    }
    ASSERT_NE(out.find("spinning\n"), std::string::npos) << out;
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the runner did not end within a second of SIGTERM\n" << out;
    }
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
    close(pipeFds[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal instead of its own exit\n" << out;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    std::vector<std::string> lines = SplitLines(out);
    auto at = [&](const char* l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
    EXPECT_EQ(at("after the loop"), long(lines.size())) << "the stuck code went on\n" << out;
    EXPECT_LT(at("room end event"), at("game end event")) << out;
    EXPECT_LT(at("game end event"), long(lines.size())) << out;
}

} // namespace
