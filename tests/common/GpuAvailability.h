// What a GPU test does when no EGL/OpenGL context can be made: on a developer's machine it skips;
// in CI (CI=true) it fails, so a runner machine that lost its GL packages cannot pass by skipping.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

inline bool Test_InCI()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

// Use as a statement in a test body or SetUp: returns from it (failing in CI, skipping elsewhere).
#define KZ_NO_GL_CONTEXT(why)                                                         \
    do {                                                                              \
        if (Test_InCI()) FAIL() << "no EGL/OpenGL context available in CI: " << (why); \
        GTEST_SKIP() << "no EGL/OpenGL context available: " << (why);                 \
    } while (0)
