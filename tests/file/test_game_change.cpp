// game_change: a headless child runner is started with an argument vector, inherits the shared
// runner block and signals through it that it has taken over; the parent then ends with code 0.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/ConsoleCapture.h"
#include "runner/gc/GC.h"
#include "runner/file/GameChange.h"
#include "runner/run/SharedBlock.h"

namespace {

TEST(GameChange, AHeadlessChildRunnerTakesOverTheSharedBlock)
{
    // The block is made here, before the test's child process is forked, so this process sees
    // what the new runner writes into it.
    SharedBlock_Open();
    ASSERT_TRUE(SharedBlock_IsMapped());
    SharedRunnerBlock* block = SharedBlock_Get();
    const uint32_t before = block->shownCounter;
    block->childMainThreadId = 0;
    // The runner that hands over has its collector running, as every runner does.
    EXPECT_EXIT(
        {
            GC_Init();
            Game_Change(KZ_RUNNER_EXE, (std::string("-game \"") + KZ_HELLO_DATA + "\" -headless").c_str(), "");
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_NE(block->shownCounter, before);  // the new runner took over
    EXPECT_NE(block->childMainThreadId, 0u);
    EXPECT_EQ(std::getenv(kSharedBlockEnvVar), nullptr);  // only the child's environment had it
}

// The parameters reach the new program as a runner would read them from its command line: a
// backslash is an ordinary byte (it does not escape a quote) and a line end separates. The shell
// ends first, so this runner ends with the shell's exit code, which shows the arguments it got.
TEST(GameChange, ParametersSplitAsTheRunnersCommandLine)
{
    if (!SharedBlock_IsMapped()) SharedBlock_Open();
    // Split at the line end, the quotes gone: sh -c "exit 4".
    EXPECT_EXIT(
        {
            GC_Init();
            Game_Change("/bin/sh", "-c\n\"exit 4\"", "");
        },
        ::testing::ExitedWithCode(4), "");
    // "exit \"3" is the text exit \ in quotes and then 3: sh -c "exit \3".
    EXPECT_EXIT(
        {
            GC_Init();
            Game_Change("/bin/sh", "-c \"exit \\\"3\"", "");
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(GameChange, AProgramThatCannotStartLeavesTheGameRunning)
{
    if (!SharedBlock_IsMapped()) SharedBlock_Open();
    CConsoleCapture cap;
    Game_Change("/nonexistent/runner", "-headless", "");
    EXPECT_TRUE(cap.Has("CreateProcess() failed with error code: 0x2\n"));
    EXPECT_EQ(std::getenv(kSharedBlockEnvVar), nullptr);
    Game_Change(nullptr, "", "");  // a null program does nothing
}

}  // namespace
