// The shared runner block: defaults, layout and the inherited-handle failure.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runner/run/SharedBlock.h"

// Checks the runner block through its environment variable: with none set, opening gives a local
// block with fixed defaults that owns the window. Opening again resets changed fields, and a
// handle that can't be mapped ends the process.
TEST(SharedBlock, DefaultsWithoutAnInheritedBlock) {
    // A variable left in the environment would make the open try to map an inherited block.
    unsetenv(kSharedBlockEnvVar);
    SharedBlock_Open();
    const SharedRunnerBlock* b = SharedBlock_Get();
    EXPECT_EQ(b->clientWidth, 640);
    EXPECT_EQ(b->clientHeight, 480);
    EXPECT_EQ(b->windowWidth, 640);
    EXPECT_EQ(b->windowedWidth, -1);
    EXPECT_EQ(b->minWidth, -1);
    EXPECT_EQ(b->maxWidth, -1);
    EXPECT_EQ(b->minHeight, -1);
    EXPECT_EQ(b->maxHeight, -1);
    EXPECT_EQ(b->active, 1);
    EXPECT_EQ(b->fullscreen, 0);
    EXPECT_EQ(b->shownCounter, 0u);
    EXPECT_TRUE(SharedBlock_OwnsWindow());
    EXPECT_FALSE(SharedBlock_IsMapped());
    // Reopening starts from the defaults again.
    SharedBlock_Get()->clientWidth = 99;
    SharedBlock_Open();
    EXPECT_EQ(SharedBlock_Get()->clientWidth, 640);
    // A local block exports nothing.
    SharedBlock_ExportHandle();
    EXPECT_EQ(std::getenv(kSharedBlockEnvVar), nullptr);
}

TEST(SharedBlock, ClearHandleRemovesTheVariable) {
    setenv(kSharedBlockEnvVar, "1F", 1);
    SharedBlock_ClearHandle();
    EXPECT_EQ(std::getenv(kSharedBlockEnvVar), nullptr);
}

TEST(SharedBlockDeathTest, InheritedHandleThatCannotBeMappedExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variable is set and the block opened in the child process, so the exit doesn't end the
    // test run.
    EXPECT_EXIT(
        {
            setenv(kSharedBlockEnvVar, "DEADBEEF", 1);
            SharedBlock_Open();
        },
        ::testing::ExitedWithCode(1), "");
    unsetenv(kSharedBlockEnvVar);
}
