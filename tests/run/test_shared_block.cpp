// The shared runner block: defaults, layout, the hand-over to another process through the
// inherited memory file, and the inherited-handle failure.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/run/SharedBlock.h"

TEST(SharedBlock, DefaultsWithoutAnInheritedBlock) {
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
    EXPECT_TRUE(SharedBlock_IsMapped());
    EXPECT_GE(SharedBlock_GetHandle(), 0);
    // Reopening starts from the defaults again.
    SharedBlock_Get()->clientWidth = 99;
    SharedBlock_Open();
    EXPECT_EQ(SharedBlock_Get()->clientWidth, 640);
}

TEST(SharedBlock, LocalBlockExportsNothing) {
    unsetenv(kSharedBlockEnvVar);
    SharedBlock_UseLocal();
    EXPECT_FALSE(SharedBlock_IsMapped());
    EXPECT_EQ(SharedBlock_GetHandle(), -1);
    EXPECT_EQ(SharedBlock_Get()->clientWidth, 640);
    SharedBlock_ExportHandle();
    EXPECT_EQ(std::getenv(kSharedBlockEnvVar), nullptr);
}

TEST(SharedBlock, ClearHandleRemovesTheVariable) {
    setenv(kSharedBlockEnvVar, "1F", 1);
    SharedBlock_ClearHandle();
    EXPECT_EQ(std::getenv(kSharedBlockEnvVar), nullptr);
}

// The parent stores its window state and exports the handle; a child process opens the block the
// way a runner started by game_change does: it sees the parent's state, does not own the window,
// and its "first present" (the shown counter) is seen by the parent.
TEST(SharedBlock, ChildProcessTakesOverTheParentsBlock) {
    unsetenv(kSharedBlockEnvVar);
    SharedBlock_Open();
    ASSERT_TRUE(SharedBlock_IsMapped());
    SharedRunnerBlock* parent = SharedBlock_Get();
    parent->windowWidth = 1280;
    parent->windowHeight = 720;
    parent->windowX = 33;
    parent->fullscreen = 1;
    parent->shownCounter = 5;
    SharedBlock_ExportHandle();
    const char* exported = std::getenv(kSharedBlockEnvVar);
    ASSERT_NE(exported, nullptr);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%llX", (unsigned long long)SharedBlock_GetHandle());
    EXPECT_STREQ(exported, expected);

    std::fflush(stdout);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Child: exit codes say which check failed (gtest assertions do not cross the fork).
        SharedBlock_Open();
        const SharedRunnerBlock* b = SharedBlock_Get();
        if (!SharedBlock_IsMapped()) _exit(10);
        if (SharedBlock_OwnsWindow()) _exit(11);
        if (std::getenv(kSharedBlockEnvVar)) _exit(12);
        if (b == parent) _exit(13);  // a mapping of its own, not the parent's pointer
        if (b->windowWidth != 1280 || b->windowHeight != 720 || b->windowX != 33 || b->fullscreen != 1) _exit(14);
        SharedBlock_Get()->shownCounter += 1;
        SharedBlock_Get()->clientWidth = 777;
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(parent->shownCounter, 6u);
    EXPECT_EQ(parent->clientWidth, 777);
    SharedBlock_ClearHandle();
}

TEST(SharedBlockDeathTest, InheritedHandleThatCannotBeMappedExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A descriptor number that is not open, and a text that is no handle at all.
    for (const char* text : {"7FFF", "not-hex"}) {
        EXPECT_EXIT(
            {
                setenv(kSharedBlockEnvVar, text, 1);
                SharedBlock_Open();
            },
            ::testing::ExitedWithCode(1), "")
            << text;
    }
    unsetenv(kSharedBlockEnvVar);
}

// A block that cannot be made (no descriptor left) only disables the hand-over: the runner goes on
// with a local block holding the defaults.
TEST(SharedBlockDeathTest, BlockThatCannotBeCreatedFallsBackToALocalOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv(kSharedBlockEnvVar);
            rlimit none;
            none.rlim_cur = none.rlim_max = 0;
            setrlimit(RLIMIT_NOFILE, &none);
            SharedBlock_Open();
            const bool ok = !SharedBlock_IsMapped() && SharedBlock_Get()->clientWidth == 640 && SharedBlock_OwnsWindow();
            std::fflush(stdout);
            std::_Exit(ok ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}
