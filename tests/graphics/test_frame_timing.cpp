// Frame pacing with a fake clock: the sleep before the vertical blank, late frames, and the
// fall-back to sleep-based timing.
#include "graphics/GraphicsFixture.h"
#include "runner/run/RunnerWindow.h"

namespace {

int64_t g_now = 0;
int64_t g_lastSleep = -1;
int64_t g_vblankMicros = 0;

class FrameTiming : public NullGraphicsTest {
 protected:
  void SetUp() override {
    NullGraphicsTest::SetUp();
    g_now = 1000000;
    g_lastSleep = -1;
    g_vblankMicros = 16000;
    Graphics_SetTimeHooks([] { return g_now; },
                          [](int64_t us) {
                            g_lastSleep = us;
                            g_now += us;
                          });
    dev->SetVerticalBlank(GPU_OK, [](void*) { g_now += g_vblankMicros; }, nullptr);
    Graphics_ResetVsyncTiming();
    Graphics_SetRefreshRate(60.0f);
    Graphics_SetVsyncsPerFrame(1);
    Graphics_SetGameSpeed(30.0);
    Graphics_SetTimingMethod(1);
  }
  void TearDown() override {
    Graphics_SetTimeHooks(nullptr, nullptr);
    Graphics_SetGameSpeed(60.0);
    Graphics_ResetVsyncTiming();
    NullGraphicsTest::TearDown();
  }
};

TEST_F(FrameTiming, SleepsUntilShortlyBeforeTheFrameThenWaitsForOneBlank) {
  dev->ResetCalls();
  EXPECT_FALSE(Graphics_WaitVSync());
  EXPECT_EQ(g_lastSleep, 33333 - 1500);
  EXPECT_EQ(Calls(EGpuCall::WaitForVerticalBlank), 1u);
  // A frame that is already late skips both.
  g_lastSleep = -1;
  g_now += 60000;
  EXPECT_TRUE(Graphics_WaitVSync());
  EXPECT_EQ(g_lastSleep, -1);
  EXPECT_EQ(Calls(EGpuCall::WaitForVerticalBlank), 1u);
  // Timing method 2 measures nothing at all.
  Graphics_SetTimingMethod(2);
  EXPECT_TRUE(Graphics_WaitVSync());
  EXPECT_EQ(Calls(EGpuCall::WaitForVerticalBlank), 1u);
}

TEST_F(FrameTiming, TenLongWaitsRevertToSleepTiming) {
  g_vblankMicros = 20000;  // above 1.1 refresh periods (18333 us)
  for (int i = 0; i < 9; ++i) Graphics_WaitVSync();
  EXPECT_FALSE(Graphics_VsyncTimingFailed());
  Graphics_WaitVSync();
  EXPECT_TRUE(Graphics_VsyncTimingFailed());
  EXPECT_TRUE(Logged("Vsync wait times out of bounds - reverting to sleep based timing\n"));
  // Short waits push long ones out of the 60-sample ring.
  Graphics_ResetVsyncTiming();
  for (int i = 0; i < 9; ++i) Graphics_WaitVSync();
  g_vblankMicros = 1000;
  for (int i = 0; i < 60; ++i) Graphics_WaitVSync();
  g_vblankMicros = 20000;
  for (int i = 0; i < 9; ++i) Graphics_WaitVSync();
  EXPECT_FALSE(Graphics_VsyncTimingFailed());
}

TEST_F(FrameTiming, OutputWithoutBlankWaitsRevertsOnce) {
  dev->SetVerticalBlank(GPU_E_UNSUPPORTED, nullptr, nullptr);
  Graphics_WaitVSync();
  EXPECT_TRUE(Graphics_VsyncTimingFailed());
  EXPECT_TRUE(Logged("Vsync timing not supported in this output configuration - reverting to sleep-based timing\n"));
  // Present then uses the vsync flag alone and no longer asks for blank waits.
  dev->ResetCalls();
  Start_Frame();
  End_Frame(true);
  EXPECT_EQ(Calls(EGpuCall::Present), 1u);
  EXPECT_EQ(Calls(EGpuCall::WaitForVerticalBlank), 0u);
}

// The window's resize countdown is the one the present reads: the frame in which it stands at 1 is
// drawn (the screen copy still happens) but not presented, and nothing waits for a blank.
TEST_F(FrameTiming, WindowCountdownAtOneSkipsThePresent) {
  Mark();
  Window_SetResizeCountdown(1);
  Start_Frame();
  End_Frame(true);
  EXPECT_EQ(Calls(EGpuCall::Present), 0u);
  EXPECT_EQ(Calls(EGpuCall::WaitForVerticalBlank), 0u);
  Window_SetResizeCountdown(0);
  Start_Frame();
  End_Frame(true);
  EXPECT_EQ(Calls(EGpuCall::Present), 1u);
}

// On a window's own framebuffer the frame is read back before the present for the last-frame
// picture; a frame drawn but not presented (countdown at 1) is the last one drawn, so it is kept too.
TEST_F(FrameTiming, FrameNotPresentedIsStillKeptForTheLastFramePicture) {
  dev->SetBackBufferIsWindow(true);
  Graphics_RecreateScreenTarget();
  ASSERT_TRUE(Graphics_ScreenIsBackBuffer());
  Graphics_SetKeepPresentedFrames(true);
  Mark();
  Window_SetResizeCountdown(1);
  Start_Frame();
  End_Frame(true);
  EXPECT_EQ(Calls(EGpuCall::Present), 0u);
  EXPECT_EQ(Calls(EGpuCall::ReadTexture), 1u);
  Window_SetResizeCountdown(0);
  Graphics_SetKeepPresentedFrames(false);
  dev->SetBackBufferIsWindow(false);
  Graphics_RecreateScreenTarget();
}

// The present's duration leaves out only its own vertical-blank wait: after a present that waited,
// one that does not wait (another timing method) is not shortened by the earlier wait.
TEST_F(FrameTiming, PresentDurationLeavesOutOnlyItsOwnWait) {
  Start_Frame();
  End_Frame(true);  // sleeps and waits one blank on the fake clock
  EXPECT_EQ(Graphics_GetPresentDuration(), 0);
  Graphics_SetTimingMethod(0);
  Start_Frame();
  End_Frame(true);
  EXPECT_EQ(Graphics_GetPresentDuration(), 0);
}

}  // namespace
