// The progress demo as a new user would try it: run headless twice with a fresh XDG_DATA_HOME.
// Each run reads progress.ini and progress.bin from $XDG_DATA_HOME/progress/, adds one run and
// saves both; the second run shows two bars, the bar of run n made of n marks, drawn and printed as
// text lines. (The first run's frame is compared with examples/progress/expected.png by the
// example_progress entry of tests/examples.)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> RunDemo(const fs::path& dataHome, int* code)
{
    const std::string cmd = "XDG_DATA_HOME='" + dataHome.string() + "' '" + KZ_RUNNER_EXE + "' -game '" +
                            KZ_PROGRESS_DATA + "' -headless -frames 5 2>&1";
    std::vector<std::string> lines;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return lines;
    std::string cur;
    for (int c; (c = std::fgetc(p)) != EOF;) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += char(c);
        }
    }
    const int status = pclose(p);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return lines;
}

std::vector<std::string> Bars(const std::vector<std::string>& lines)
{
    std::vector<std::string> bars;
    for (const std::string& l : lines)
        if (l.rfind("bar ", 0) == 0) bars.push_back(l);
    return bars;
}

std::string ReadFile(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(ProgressDemo, EachRunAddsOneBarAndKeepsItInBothFiles)
{
    const fs::path home = fs::path(KZ_TEST_BINARY_DIR) / "progress_home";
    fs::remove_all(home);
    fs::create_directories(home);
    int code = -1;
    std::vector<std::string> first = RunDemo(home, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(Bars(first), (std::vector<std::string>{"bar #"}));
    std::vector<std::string> second = RunDemo(home, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(Bars(second), (std::vector<std::string>{"bar #", "bar ##"}));
    EXPECT_EQ(ReadFile(home / "progress" / "progress.ini"), "[progress]\r\nruns=\"2.000000\"\r\n");
    EXPECT_EQ(ReadFile(home / "progress" / "progress.bin"), std::string("\x01\x02", 2));
}

}  // namespace
