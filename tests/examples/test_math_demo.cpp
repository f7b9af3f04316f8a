// The math demo as a user runs it: `runner -game examples/math/data.win -headless -frames N`. It
// prints the seeded sequence of the random built-ins and the layout of its picture (scatter, star,
// bars). The expected lines were computed apart from the runner: the generator's published
// recurrence and seeding, the built-ins' formulas (63-bit draws modulo the span, 8 x n swaps for a
// shuffle), and the star's corners from cos and sin of (90 + 36 k) degrees, rounded half to even.
// The picture itself is compared with a reference once the drawing built-ins draw it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RunDemo(const std::string& game, int frames, int* exitCode)
{
    const std::string cmd = std::string(KZ_RUNNER_EXE) + " -game '" + game + "' -headless -frames " +
                            std::to_string(frames) + " 2>&1";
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

TEST(MathDemo, PrintsTheSeededSequenceAndItsLayout)
{
    int code = -1;
    const std::vector<std::string> out = RunDemo(KZ_MATH_DEMO, 3, &code);
    EXPECT_EQ(code, 0);
    const std::vector<std::string> expected = {
        "[ \"random\",62.18,91.57,21.12 ]",
        "[ \"irandom\",7,9,7 ]",
        "[ \"irandom_range\",-2,-3,4 ]",
        "[ \"choose\",\"green\",\"green\" ]",
        "[ \"shuffle\",[ 1,4,6,2,3,5 ] ]",
        "[ \"scatter x\",[ 19,57,281,119,67,108,44,285,14,143,175,294 ] ]",
        "[ \"scatter y\",[ 154,215,220,116,199,236,179,108,113,25,57,122 ] ]",
        "[ \"star\",[ 160,60,145,100,103,101,136,128,125,169,160,145,195,169,184,128,217,101,175,100 ] ]",
        "[ \"bars\",[ 93,81,75,59,58,53,47,23 ] ]",
    };
    std::vector<std::string> printed;
    for (const std::string& l : out)
        if (l.rfind("[ \"", 0) == 0) printed.push_back(l);
    EXPECT_EQ(printed, expected);
}

} // namespace
