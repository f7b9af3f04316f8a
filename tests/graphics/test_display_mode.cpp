// The display's window side on the offscreen window and the null device: a fullscreen start and
// the way back to the windowed size given at start-up, requested sizes, the remembered windowed
// size, the monitor and desktop sizes, the screen cursor and the first show.
#include "GraphicsFixture.h"
#include "host/window/Window.h"
#include "runner/graphics/Graphics_Display.h"
#include "runner/run/SharedBlock.h"

namespace {

class DisplayMode : public NullGraphicsTest {
 protected:
  std::unique_ptr<IWindow> window;
  int screenW = 0, screenH = 0;

  // Restarts the back end on an offscreen window (the base fixture started it headless).
  void Start(uint32_t flags, int width, int height, bool hidden = true) {
    Graphics_Shutdown();
    WindowDesc d;
    d.width = width;
    d.height = height;
    d.hidden = hidden;
    d.backend = WindowBackend::kOffscreen;
    window = Window_Create(d);
    ASSERT_TRUE(window);
    window->GetScreenSize(screenW, screenH);
    SharedBlock_SetDefaults(SharedBlock_Get());
    ASSERT_TRUE(GR_D3D_Init(window.get(), width, height, flags));
    dev = NullDevice();
  }
  void TearDown() override {
    NullGraphicsTest::TearDown();
    Graphics_SetWindow(nullptr);
    SharedBlock_SetDefaults(SharedBlock_Get());
    Graphics_SetClientSize(0, 0);
    window.reset();
  }
  static std::pair<int, int> SwapSize() {
    int w = 0, h = 0;
    Graphics_GetSwapChainSize(&w, &h);
    return {w, h};
  }
};

TEST_F(DisplayMode, AFullscreenStartReturnsToItsWindowedSize) {
  Start(GRAPHICS_INIT_FULLSCREEN, 320, 240);
  EXPECT_TRUE(window->IsFullscreen());
  EXPECT_TRUE(Graphics_IsFullscreenInEffect());
  EXPECT_EQ(SwapSize(), std::make_pair(screenW, screenH));
  int rw = 0, rh = 0;
  Graphics_GetRenderSize(&rw, &rh);
  EXPECT_EQ(rw, screenW);
  EXPECT_EQ(Graphics_GetDesktopWidth(), screenW);
  EXPECT_EQ(Graphics_GetDesktopHeight(), screenH);

  // display_reset after the wish is cleared: back to the start-up windowed size, centred.
  Graphics_SetFullscreenWish(false, false);
  ASSERT_TRUE(Graphics_ResetDisplay());
  EXPECT_FALSE(window->IsFullscreen());
  EXPECT_FALSE(Graphics_IsFullscreenInEffect());
  EXPECT_EQ(SwapSize(), std::make_pair(320, 240));
  int32_t cw = 0, ch = 0, x = 0, y = 0;
  window->GetClientSize(cw, ch);
  window->GetPosition(x, y);
  EXPECT_EQ(cw, 320);
  EXPECT_EQ(ch, 240);
  EXPECT_EQ(x, (screenW - 320 + 1) / 2);
  EXPECT_EQ(y, (screenH - 240 + 1) / 2);
  EXPECT_EQ(Graphics_GetClientWidth(), 320);
  EXPECT_TRUE(Logged("Resizing window..."));
}

TEST_F(DisplayMode, RequestedSizesAndTheRememberedWindowedSize) {
  Start(0, 320, 240);
  EXPECT_FALSE(window->IsFullscreen());
  EXPECT_EQ(SwapSize(), std::make_pair(320, 240));
  // A requested size is applied by the next reset and remembered; meanwhile the countdown's
  // restore sizes the window and the render size.
  Graphics_RequestClientSize(400, 300);
  Graphics_RestoreWindowedSize();
  int32_t cw = 0, ch = 0;
  window->GetClientSize(cw, ch);
  EXPECT_EQ(cw, 400);
  Graphics_ResetDisplay();
  EXPECT_EQ(SwapSize(), std::make_pair(400, 300));
  // A size change: the client size is written and the window centred on the monitor.
  EXPECT_EQ(Graphics_GetClientWidth(), 400);
  EXPECT_EQ(Graphics_GetClientHeight(), 300);
  EXPECT_TRUE(Logged("Resizing window..."));
  int32_t x = 0, y = 0;
  window->GetPosition(x, y);
  EXPECT_EQ(x, (screenW - 400 + 1) / 2);
  EXPECT_EQ(y, (screenH - 300 + 1) / 2);
  int rw = 0, rh = 0;
  Graphics_GetRequestedClientSize(&rw, &rh);
  EXPECT_EQ(rw, -1);  // used up
  Graphics_GetRememberedWindowedSize(&rw, &rh);
  EXPECT_EQ(std::make_pair(rw, rh), std::make_pair(400, 300));
  EXPECT_EQ(SharedBlock_Get()->windowedWidth, 400);
  // Fullscreen and back keeps the windowed size; a reset with nothing changed leaves the size.
  // The wish is read from the shared runner block, where the window built-ins put it.
  SharedBlock_Get()->fullscreen = 1;
  Graphics_ResetDisplay();
  EXPECT_TRUE(window->IsFullscreen());
  EXPECT_EQ(SwapSize(), std::make_pair(screenW, screenH));
  Graphics_SetFullscreenWish(false, false);
  Graphics_ResetDisplay();
  EXPECT_FALSE(window->IsFullscreen());
  EXPECT_EQ(SwapSize(), std::make_pair(400, 300));
  Graphics_ResetDisplay();
  EXPECT_EQ(SwapSize(), std::make_pair(400, 300));
  // While fullscreen a requested size waits and becomes the windowed size.
  Graphics_SetFullscreenWish(true, false);
  Graphics_ResetDisplay();
  Graphics_RequestClientSize(200, 100);
  Graphics_RestoreWindowedSize();  // nothing while fullscreen
  window->GetClientSize(cw, ch);
  EXPECT_EQ(cw, screenW);
  Graphics_SetFullscreenWish(false, false);
  Graphics_ResetDisplay();
  EXPECT_EQ(SwapSize(), std::make_pair(200, 100));
}

// A border hidden or shown while fullscreen is only stored; leaving fullscreen gives the window
// the stored style.
TEST_F(DisplayMode, LeavingFullscreenAppliesTheStoredWindowStyle) {
  Start(GRAPHICS_INIT_FULLSCREEN, 320, 240);
  SharedRunnerBlock* b = SharedBlock_Get();
  b->styleCaptioned = 1;
  b->styleBorderless = 2;
  for (const bool bordered : {false, true}) {
    b->styleCurrent = bordered ? b->styleCaptioned : b->styleBorderless;
    window->SetBordered(!bordered);
    Graphics_SetFullscreenWish(false, false);
    ASSERT_TRUE(Graphics_ResetDisplay());
    EXPECT_FALSE(window->IsFullscreen());
    EXPECT_EQ(window->IsBordered(), bordered);
    Graphics_SetFullscreenWish(true, false);
    ASSERT_TRUE(Graphics_ResetDisplay());
  }
}

TEST_F(DisplayMode, MonitorCursorAndFirstShow) {
  Start(GRAPHICS_INIT_SHOW_ONCE, 320, 240, /*hidden=*/true);
  const WindowRect m = Graphics_GetMonitorRect();
  EXPECT_EQ(m.right - m.left, screenW);
  EXPECT_EQ(m.bottom - m.top, screenH);
  EXPECT_FALSE(window->IsVisible());
  ASSERT_TRUE(Start_Frame());
  ASSERT_TRUE(End_Frame(true));
  EXPECT_TRUE(window->IsVisible());  // shown by the first present
  EXPECT_EQ(SharedBlock_Get()->shownCounter, 0u);  // counted once one present has been made
  ASSERT_TRUE(End_Frame(true));
  EXPECT_EQ(SharedBlock_Get()->shownCounter, 1u);
  // The display mode's refresh rate replaces the current one when they differ by more than 1%.
  static float s_hz = 0.0f;
  Graphics_SetRefreshRateQuery([](IWindow*) { return s_hz; });
  Graphics_SetRefreshRate(60.0f);
  s_hz = 75.0f;
  ASSERT_TRUE(End_Frame(true));
  EXPECT_EQ(Graphics_GetRefreshRate(), 75.0f);
  s_hz = 75.5f;
  ASSERT_TRUE(End_Frame(true));
  EXPECT_EQ(Graphics_GetRefreshRate(), 75.0f);
  s_hz = 0.0f;  // unknown: kept
  ASSERT_TRUE(End_Frame(true));
  EXPECT_EQ(Graphics_GetRefreshRate(), 75.0f);
  Graphics_SetRefreshRateQuery(nullptr);
  Graphics_SetRefreshRate(60.0f);
  window->BringToFront();
  window->PumpEvents();
  int32_t x = 0, y = 0;
  window->GetPosition(x, y);
  Graphics_SetCursorPos(x + 10, y + 20);
  window->PumpEvents();
  EXPECT_EQ(Graphics_GetCursorX(), x + 10);
  EXPECT_EQ(Graphics_GetCursorY(), y + 20);
  // Without the focus the cursor is left alone.
  window->Minimise();
  window->PumpEvents();
  Graphics_SetCursorPos(x + 50, y + 50);
  window->PumpEvents();
  EXPECT_EQ(Graphics_GetCursorX(), x + 10);
}

}  // namespace
