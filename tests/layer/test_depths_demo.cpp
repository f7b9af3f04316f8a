// The depths demo as a user runs it: `runner -game examples/depths/data.win -headless -frames N`.
// Squares stand on the layers "back" (300), "middle" (200) and "front" (100), on a layer the game
// makes with layer_create ("made", 150), and on a layer the runner makes for the white square's
// depth (250). On frame 20 "back" and "front" swap depths; on frame 30 the white square jumps to
// depth 50. Each square's draw begin event prints its name and depth as the draw pass meets it, back
// to front, on frames 1, 21 and 31; the expected order follows from the depths alone.
// The last frame, drawn on the GL device, is example_depths' (tests/examples): it compares the frame
// with examples/depths/expected.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RunDemo(const std::string& game, int frames, const std::string& extra, int* exitCode)
{
    const std::string cmd = std::string(KZ_RUNNER_EXE) + " -game '" + game + "' -headless -frames " +
                            std::to_string(frames) + extra + " 2>&1";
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

TEST(DepthsDemo, TheStackingFollowsTheLayerDepths)
{
    int code = -1;
    const std::vector<std::string> out = RunDemo(KZ_DEPTHS_DEMO, 32, "", &code);
    EXPECT_EQ(code, 0);
    const std::vector<std::string> expected = {
        "frame 1",  "  red 300",  "  white 250", "  green 200", "  yellow 150", "  blue 100",
        "frame 21", "  blue 300", "  white 240", "  green 200", "  yellow 150", "  red 100",
        "frame 31", "  blue 300", "  green 200", "  yellow 150", "  red 100",   "  white 50",
    };
    std::vector<std::string> printed;
    for (const std::string& l : out)
        if (l.rfind("frame ", 0) == 0 || l.rfind("  ", 0) == 0) printed.push_back(l);
    EXPECT_EQ(printed, expected);
    for (const std::string& l : out) EXPECT_EQ(l.find("ERROR"), std::string::npos) << l;
}

} // namespace
