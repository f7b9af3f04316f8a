// The sequences demo as a new user runs it: the runner loads its animation curve from the ACRV
// chunk (no "skipped" line for it) and runs the 90 frames of the room, in which obj_listener prints
// the sequence's broadcast messages "hit" (frame 30) and "land" (frame 75) once each, in the order
// the head passed them (its last frame is compared with a reference picture by the
// example_sequences test).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#if defined(KZ_RUNNER_EXE) && defined(KZ_SEQUENCES_DATA)
TEST(SequencesDemo, RunsHeadlessWithItsCurveLoaded)
{
    const std::string log = std::string(KZ_TEST_BINARY_DIR) + "/sequences_demo_" + std::to_string(getpid()) + ".log";
    std::remove(log.c_str());
    const std::string command = std::string(KZ_RUNNER_EXE) + " -game '" + KZ_SEQUENCES_DATA +
                                "' -headless -frames 90 -debugoutput '" + log + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    const std::string console = text.str() + output;
    EXPECT_NE(console.find("Process Chunk: ACRV"), std::string::npos) << console;
    EXPECT_EQ(console.find("Chunk ACRV ("), std::string::npos) << console;
    EXPECT_EQ(console.find("Failed to load"), std::string::npos) << console;
    const size_t hit = output.find("\nhit\n"), land = output.find("\nland\n");
    ASSERT_NE(hit, std::string::npos) << output;
    ASSERT_NE(land, std::string::npos) << output;
    EXPECT_LT(hit, land);
    EXPECT_EQ(output.find("\nhit\n", hit + 1), std::string::npos) << output;
    EXPECT_EQ(output.find("\nland\n", land + 1), std::string::npos) << output;
    std::remove(log.c_str());
}
#endif
