/*
 * Pins one allocator edge case: a zero-byte request returns nullptr.
 */
#include "runner/platform/MemoryManager.h"
#include <gtest/gtest.h>

TEST(MemoryManager, ZeroSizeIsNull) { EXPECT_EQ(MemoryManager_Alloc(0, __FILE__, __LINE__, true), nullptr); }
