// Golden runner tests: a data file whose object events and scripts are byte code runs in the runner
// executable for a few frames, and what its show_debug_message calls print must match the text kept
// beside it. golden/ holds one folder per family (the interpreter itself, math, random numbers,
// arrays, methods, handles, the built-in registry); each <name>.json there is one case, built into
// vm_golden/<family>/<name>.win, with its expected output in <name>.out. golden_runner/ holds the
// runner-shell cases (rooms, creation code, draw order, debug output, game end) that need images or
// an exit code of their own; the test builds those itself, beside the small PNG files they name.
//
// The game frames its output with "vm-golden begin" and "vm-golden end"; the runner's own log lines
// inside that span (start-up banners and the like) are recognised by running the demo game, whose
// output is the runner's log plus one known game line. Runs are deterministic: fixed seeds in the
// games, TZ=UTC and LC_ALL=C here, and no addresses in the expected texts.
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

// The save area of the golden games: a folder of the build (each game writes below its own name).
std::string SaveAreaBase() { return std::string(KZ_VM_GOLDEN_BIN) + "/save_area"; }

std::vector<std::string> RunRunner(const std::string& game, int frames, int* exitCode)
{
    std::string cmd = "TZ=UTC LC_ALL=C XDG_DATA_HOME='" + SaveAreaBase() + "' " + std::string(KZ_RUNNER_EXE) +
                      " -game '" + game + "' -frames " + std::to_string(frames) + " 2>&1";
    std::vector<std::string> lines;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return lines;
    std::string cur;
    int c;
    while ((c = fgetc(p)) != EOF) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += char(c);
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    int status = pclose(p);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return lines;
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
}

std::string Join(const std::vector<std::string>& v)
{
    std::ostringstream o;
    for (auto& l : v) o << l << "\n";
    return o.str();
}

// "family/name" of every case, sorted.
std::vector<std::string> Cases()
{
    std::vector<std::string> cases;
    for (const auto& family : fs::directory_iterator(KZ_VM_GOLDEN_SRC)) {
        if (!family.is_directory()) continue;
        for (const auto& file : fs::directory_iterator(family.path()))
            if (file.path().extension() == ".json")
                cases.push_back(family.path().filename().string() + "/" + file.path().stem().string());
    }
    std::sort(cases.begin(), cases.end());
    return cases;
}

// The runner's own log lines, which may appear between the markers.
const std::set<std::string>& RunnerLog()
{
    static const std::set<std::string> log = [] {
        int code = 0;
        std::vector<std::string> hello = RunRunner(KZ_HELLO_DATA, 10, &code);
        EXPECT_EQ(code, 0) << Join(hello);
        std::set<std::string> s(hello.begin(), hello.end());
        s.erase("Hello from the demo game");
        return s;
    }();
    return log;
}

class VMGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(VMGolden, PrintsItsExpectedOutput)
{
    const std::string name = GetParam();
    // Each run starts with an empty save area of its own.
    fs::remove_all(SaveAreaBase() + "/vm_golden_" + fs::path(name).filename().string());
    // A case that waits for asynchronous work may allow more frames (<name>.frames); it ends
    // itself once it has seen what it waits for.
    int frames = 10;
    std::ifstream(std::string(KZ_VM_GOLDEN_SRC) + "/" + name + ".frames") >> frames;
    int code = 0;
    std::vector<std::string> out = RunRunner(std::string(KZ_VM_GOLDEN_BIN) + "/" + name + ".win", frames, &code);
    EXPECT_EQ(code, 0) << Join(out);
    std::vector<std::string> got;
    bool inside = false;
    for (auto& l : out) {
        if (l == "vm-golden begin") inside = true;
        // The runner prints where the save area is the first time a file needs it.
        if (inside && !RunnerLog().count(l) && l.rfind("SavePrePend = ", 0) != 0) got.push_back(l);
        if (l == "vm-golden end") inside = false;
    }
    std::vector<std::string> expect = ReadLines(std::string(KZ_VM_GOLDEN_SRC) + "/" + name + ".out");
    EXPECT_EQ(Join(got), Join(expect)) << name << "\nfull output:\n" << Join(out);
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string n = info.param;
    std::replace(n.begin(), n.end(), '/', '_');
    return n;
}

INSTANTIATE_TEST_SUITE_P(Families, VMGolden, ::testing::ValuesIn(Cases()), CaseName);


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

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream o;
    o << in.rdbuf();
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
};

// Each case shows one behaviour (the .json says which).
const GoldenCase kCases[] = {
    {"creation", 0},     // room, pre-create and creation code, in order with the create events
    {"draworder", 0},    // three instances at one depth draw last-placed first
    {"roomnext", 0},     // room_goto_next in the last room: catchable error, then refused requests
    {"roomprevious", 0}, // room_goto_previous in the first room
    {"roomgoto", 0},     // room_goto to an index that names no room
    {"debugmessage", 0}, // placeholders, the array form, a text longer than the console's line
    {"gameend", 3},      // game-end code once, the ###game_end### line per call, exit code
    {"spritesize", 0},   // sprite_width/height/offsets and a box read after a move
    {"structtext", 0},   // structs print their string members quoted
    {"newctor", 0},      // new on a byte-code constructor by index and through method values
    {"viewcurrent", 0},  // view_current in the draw event of each of two views
    {"eventobject", 0},  // event_object before any event (-1) and in a create event
    {"uncaught", 1},     // an uncaught error ends the process with its report (nothing left unfreed)
};

TEST(VMGoldenRunner, ByteCodeGamesInTheRunner)
{
    ASSERT_FALSE(RunnerLog().empty());
    for (const GoldenCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::string game = BuildGame(ReadText(std::string(KZ_VM_GOLDEN_RUNNER_SRC) + "/" + c.name + ".json"), c.name, &error);
        ASSERT_FALSE(game.empty()) << error;
        int code = -1;
        std::vector<std::string> out = RunRunner(game, 10, &code);
        EXPECT_EQ(code, c.exitCode) << Join(out);
        std::string expect = ReadText(std::string(KZ_VM_GOLDEN_RUNNER_SRC) + "/" + c.name + ".out");
        EXPECT_EQ(Join(GoldenSpan(out)), expect) << "full output:\n" << Join(out);
    }
}

// A script stuck in a backward branch forever: the runner's frame never ends, so -frames cannot
// stop it, but SIGTERM does. The interpreter's pump sees the request, the stuck code is abandoned,
// the game ends through its room end and game end events, and the process exits with 128 + 15.
TEST(VMGoldenRunner, EndlessLoopEndsOnSigterm)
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
    // Generous: this tells a runner that ends from one that hangs, not how fast it ends (a sanitizer
    // build on a busy machine takes seconds to shut down).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the runner did not end after SIGTERM\n" << out;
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
