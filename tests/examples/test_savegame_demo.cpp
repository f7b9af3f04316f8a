// The save-game demo as a user runs it (`XDG_DATA_HOME=... runner -game examples/savegame/data.win
// -headless -frames 31`): frame 30 saves "save.dat" into the game's save area. The file is read here
// by its layout: the format version, the current room and no pending room change at its start, the
// virtual-key block (its own version and 128 slots of 44 bytes) at its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int32_t S32At(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(b[at + size_t(i)]) << (8 * i);
    return int32_t(v);
}

TEST(SavegameDemo, FrameThirtyLeavesAWholeSaveFile)
{
    const fs::path home = fs::path(KZ_TEST_BINARY_DIR) / "savegame_demo_home";
    fs::remove_all(home);
    fs::create_directories(home);
    const std::string cmd = "XDG_DATA_HOME='" + home.string() + "' " + std::string(KZ_RUNNER_EXE) + " -game '" +
                            std::string(KZ_SAVEGAME_DEMO) + "' -headless -frames 31 > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const fs::path file = home / "savegame" / "save.dat";
    ASSERT_TRUE(fs::exists(file));
    std::ifstream f(file, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    constexpr size_t kKeyBlock = 4 + 4 + 128 * 44;
    ASSERT_GT(b.size(), 16 + kKeyBlock);
    EXPECT_EQ(S32At(b, 0), 854);
    EXPECT_EQ(S32At(b, 8), 0) << "saved in the first room";
    EXPECT_EQ(S32At(b, 12), -1) << "no room change pending";
    EXPECT_EQ(S32At(b, b.size() - kKeyBlock), 854);
    EXPECT_EQ(S32At(b, b.size() - kKeyBlock + 4), 128);
}

}  // namespace
