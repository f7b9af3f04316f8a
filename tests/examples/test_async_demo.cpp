// The async demo as a user runs it, twice, with its own save area
// (`XDG_DATA_HOME=... runner -game examples/async/data.win -headless -frames 5`): the first run
// finds no high scores and leaves "hiscore.dat" and "save1/state.sav"; the second run shows the
// first run's score. The file bytes are built here from the file layouts, not read from a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> RunDemoIn(const fs::path& dataHome, int* exitCode)
{
    const std::string cmd = "XDG_DATA_HOME='" + dataHome.string() + "' " + std::string(KZ_RUNNER_EXE) + " -game '" +
                            std::string(KZ_ASYNC_DEMO) + "' -headless -frames 5 2>&1";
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
    const int status = pclose(p);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return lines;
}

std::vector<uint8_t> Bytes(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

void U32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

TEST(AsyncDemo, KeepsItsStateAndHighScoresBetweenRuns)
{
    const fs::path home = fs::path(KZ_TEST_BINARY_DIR) / "async_demo_home";
    fs::remove_all(home);
    fs::create_directories(home);
    int code = -1;
    const std::vector<std::string> first = RunDemoIn(home, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Has(first, "[ \"best\",\"<nobody>\",0 ]"));
    EXPECT_TRUE(Has(first, "[ \"saved\",1 ]"));
    EXPECT_EQ(Bytes(home / "async" / "save1" / "state.sav"), (std::vector<uint8_t>{3, 7, 2, 9, 5}));

    // "demo" 250 on top of nine default entries ("<nobody>", 0).
    std::vector<uint8_t> scores = {'H', 'I', 'S', 'C'};
    U32(scores, 8 + 12 + 9 * 16);
    U32(scores, 4);
    for (char c : std::string("demo")) scores.push_back(uint8_t(c));
    U32(scores, 250);
    for (int i = 0; i < 9; ++i) {
        U32(scores, 8);
        for (char c : std::string("<nobody>")) scores.push_back(uint8_t(c));
        U32(scores, 0);
    }
    EXPECT_EQ(Bytes(home / "async" / "hiscore.dat"), scores);

    const std::vector<std::string> second = RunDemoIn(home, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Has(second, "[ \"best\",\"demo\",250 ]"));
}

}  // namespace
