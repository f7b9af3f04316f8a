// window_set_size through the resize countdown and the display reset at its end, on the offscreen
// window and the null device: the size asked for is the size the window keeps.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/GraphicsFixture.h"
#include "host/window/Window.h"
#include "runner/graphics/Graphics_Display.h"
#include "runner/run/RunnerWindow.h"
#include "runner/run/SharedBlock.h"

namespace {

class WindowSizeReset : public NullGraphicsTest {
 protected:
  std::unique_ptr<IWindow> window;

  void SetUp() override {
    NullGraphicsTest::SetUp();
    Graphics_Shutdown();
    WindowDesc d;
    d.width = 320;
    d.height = 240;
    d.hidden = true;
    d.backend = WindowBackend::kOffscreen;
    window = Window_Create(d);
    ASSERT_TRUE(window);
    SharedBlock_SetDefaults(SharedBlock_Get());
    RunnerWindow_SetWindow(window.get());
    RunnerWindow_Reset();
    ASSERT_TRUE(GR_D3D_Init(window.get(), 320, 240, 0));
    dev = NullDevice();
  }
  void TearDown() override {
    RunnerWindow_SetWindow(nullptr);
    RunnerWindow_Reset();
    NullGraphicsTest::TearDown();
    Graphics_SetWindow(nullptr);
    SharedBlock_SetDefaults(SharedBlock_Get());
    Graphics_SetClientSize(0, 0);
    window.reset();
  }
  // The main loop's handling of the countdown, frame after frame until it has run out.
  static void RunCountdown() {
    for (int i = 0; i < 30 && Window_GetResizeCountdown() > 0; ++i) {
      const int32_t c = Window_GetResizeCountdown();
      if (c > 1) {
        Graphics_RestoreWindowedSize();
        Window_SetResizeCountdown(c - 1);
      } else {
        Graphics_ResetDisplay();
        Window_SetResizeCountdown(0);
      }
    }
  }
  void ExpectSize(int w, int h) const {
    int32_t cw = 0, ch = 0;
    window->GetClientSize(cw, ch);
    EXPECT_EQ(cw, w);
    EXPECT_EQ(ch, h);
    int sw = 0, sh = 0;
    Graphics_GetSwapChainSize(&sw, &sh);
    EXPECT_EQ(sw, w);
    EXPECT_EQ(sh, h);
  }
};

TEST_F(WindowSizeReset, TheSizeAskedForIsKeptAfterTheReset) {
  Window_SetSize(400, 300);
  RunCountdown();
  ExpectSize(400, 300);
  EXPECT_EQ(SharedBlock_Get()->windowedWidth, 400);
  EXPECT_EQ(Graphics_GetClientWidth(), 400);
  // Fullscreen and back returns to it; a size asked while fullscreen is taken on the way back.
  Window_SetFullscreen(true);
  RunCountdown();
  EXPECT_TRUE(window->IsFullscreen());
  Window_SetFullscreen(false);
  RunCountdown();
  ExpectSize(400, 300);
  Window_SetFullscreen(true);
  RunCountdown();
  Window_SetSize(500, 350);
  Window_SetFullscreen(false);
  RunCountdown();
  EXPECT_FALSE(window->IsFullscreen());
  ExpectSize(500, 350);
}

}  // namespace
