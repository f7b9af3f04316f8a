// The window icon: the window keeps the texels it was given (so that it can give them again on
// leaving fullscreen) and refuses unusable ones; the runner gives its window "icon.png" from the
// game's folder at start-up and prints "Unable to load icon" without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/gpu/GpuPng.h"
#include "host/window/Window.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"
#include "runner/run/Run.h"
#include "runner/variable/Variable_Global.h"
#include "tests/datafile/LoadFixture.h"

namespace {

namespace fs = std::filesystem;

// Makes four bytes per texel with byte i equal to i * 7 + 3 modulo 256, so a 3x2 image runs 3, 10,
// 17 up to 164. Bytes in so small an image never repeat, so swapped channels or rows would fail
// the comparison.
std::vector<uint8_t> Checker(int32_t w, int32_t h) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 + 3);
  return px;
}

TEST(WindowIcon, KeepsTheTexelsAndRefusesUnusableOnes) {
  WindowDesc d;
  d.backend = WindowBackend::kOffscreen;
  auto w = Window_Create(d);
  ASSERT_NE(w, nullptr);
  const std::vector<uint8_t> px = Checker(3, 2);
  ASSERT_TRUE(w->SetIcon(3, 2, px.data()));
  int32_t iw = 0, ih = 0;
  std::vector<uint8_t> got;
  w->GetIcon(iw, ih, got);
  EXPECT_EQ(iw, 3);
  EXPECT_EQ(ih, 2);
  EXPECT_EQ(got, px);
  // Refused: the icon set before stays.
  const struct {
    // px holds 24 bytes while a 4096x1 icon would need 16384, so SetIcon has to refuse that case
    // by its size, before it reads any texels.
    int32_t w, h;
    bool texels;
  } bad[] = {{0, 2, true}, {3, -1, true}, {3, 2, false}, {4096, 1, true}};
  for (const auto& b : bad) {
    EXPECT_FALSE(w->SetIcon(b.w, b.h, b.texels ? px.data() : nullptr)) << b.w << "x" << b.h;
    w->GetIcon(iw, ih, got);
    EXPECT_EQ(iw, 3);
    EXPECT_EQ(got, px);
  }
}

class RunnerIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(KZ_TEST_BINARY_DIR) / ("icon_game_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(folder_);
    // A folder of the same name may remain from a run that did not finish, and an icon left in it
    // would defeat the test that expects none.
    fs::remove(folder_ / "icon.png");
    Runner_Settings().headless = true;
    auto r = loadtest::LoadBytes(kztools::DataWin_BuildOrThrow(loadtest::SampleGame()));
    ASSERT_TRUE(r.firstPass);
    Variable_BuiltIn_FreeWorkingDirectory();
    // The fixture never writes this data.win; the path serves to make folder_ the game's folder,
    // where the icon is looked for.
    Variable_BuiltIn_SetWorkingDirectory((folder_ / "data.win").string().c_str());
  }
  void TearDown() override {
    // The window goes before the game data is unloaded. The headless setting is shared by the
    // whole process, so it is put back for later tests.
    Run_DestroyWindow();
    loadtest::UnloadAll();
    Variable_BuiltIn_FreeWorkingDirectory();
    Runner_Settings().headless = false;
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

TEST_F(RunnerIcon, TheGameFoldersIconReachesTheWindow) {
  const std::vector<uint8_t> px = Checker(4, 4);
  ASSERT_TRUE(GpuPng_WriteRGBA((folder_ / "icon.png").string().c_str(), 4, 4, px.data(), px.size()));
  ASSERT_TRUE(Run_CreateWindow());
  int32_t w = 0, h = 0;
  std::vector<uint8_t> got;
  Run_GetWindow()->GetIcon(w, h, got);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(got, px);
}

TEST_F(RunnerIcon, WithoutAnIconTheWindowKeepsNoneAndSaysSo) {
  std::string info;
  ::testing::internal::CaptureStdout();
  // The message is printed while the window is being created, so the capture has to surround this
  // call.
  ASSERT_TRUE(Run_CreateWindow());
  info = ::testing::internal::GetCapturedStdout();
  // Starting from -1 shows that GetIcon writes a width of 0 when there is no icon, and does not
  // just leave its argument alone.
  int32_t w = -1, h = -1;
  std::vector<uint8_t> got;
  Run_GetWindow()->GetIcon(w, h, got);
  EXPECT_EQ(w, 0);
  EXPECT_TRUE(got.empty());
  EXPECT_NE(info.find("Unable to load icon\n"), std::string::npos) << info;
}

}  // namespace
