// Golden runner tests: a data file whose object events (create, step, draw) are byte code runs in
// the runner executable for a few frames, and what its show_debug_message calls print must match the text kept beside it.
// The game frames its output with "vm-golden begin" and "vm-golden end"; the runner's own log lines
// inside that span (start-up banners and the like) are recognised by running the demo game, whose
// output is the runner's log plus one known game line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RunRunner(const std::string& game, int frames, int* exitCode)
{
    std::string cmd = std::string(KZ_RUNNER_EXE) + " -game '" + game + "' -frames " + std::to_string(frames) +
                      " 2>&1";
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

TEST(VMGolden, ByteCodeEventsInTheRunner)
{
    int code = 0;
    std::vector<std::string> hello = RunRunner(KZ_HELLO_DATA, 10, &code);
    ASSERT_EQ(code, 0) << Join(hello);
    std::set<std::string> runnerLog(hello.begin(), hello.end());
    runnerLog.erase("Hello from the demo game");

    for (const char* name : {"counter"}) {
        std::vector<std::string> out = RunRunner(std::string(KZ_VM_GOLDEN_BIN) + "/" + name + ".win", 10, &code);
        EXPECT_EQ(code, 0) << Join(out);
        std::vector<std::string> got;
        bool inside = false;
        for (auto& l : out) {
            if (l == "vm-golden begin") inside = true;
            if (inside && !runnerLog.count(l)) got.push_back(l);
            if (l == "vm-golden end") inside = false;
        }
        std::vector<std::string> expect = ReadLines(std::string(KZ_VM_GOLDEN_SRC) + "/" + name + ".out");
        EXPECT_EQ(Join(got), Join(expect)) << name << "\nfull output:\n" << Join(out);
    }
}

} // namespace
