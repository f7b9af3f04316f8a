// The SDL backend against a real display server. Runs only when a display is available; CTest runs
// this binary a second time under xvfb-run so it is exercised without a desktop.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "RecordingSink.h"
#include "host/window/Window.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the test framework's names.
#include <SDL_syswm.h>

namespace {

using Calls = std::vector<std::string>;

class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Window_DisplayAvailable()) GTEST_SKIP() << "no display";
    WindowDesc d;
    d.width = 320;
    d.height = 240;
    d.caption = "kz window test";
    d.backend = WindowBackend::kSdl;
    d.openGL = wantGL;
    window = Window_Create(d, &reason);
    if (!window) GTEST_SKIP() << "SDL window unavailable: " << reason;
    window->SetSink(&sink);
    // Let the window manager (if any) settle; then start from an empty record.
    for (int i = 0; i < 20; ++i) {
      window->PumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    sink.Take();
    windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window->NativeHandle()));
    ASSERT_NE(windowID, 0u);
  }

  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  Calls Pump() {
    window->PumpEvents();
    return sink.Take();
  }

  bool wantGL = false;
  std::unique_ptr<IWindow> window;
  std::string reason;
  RecordingSink sink;
  Uint32 windowID = 0;
};

TEST_F(SdlWindowTest, OpensAtTheRequestedSize) {
  EXPECT_STREQ(window->BackendName(), "sdl");
  EXPECT_FALSE(window->IsOffscreen());
  int w = 0, h = 0;
  window->GetClientSize(w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  EXPECT_EQ(window->GetCaption(), "kz window test");
  window->SetCaption("renamed");
  EXPECT_STREQ(SDL_GetWindowTitle(SDL_GetWindowFromID(windowID)), "renamed");
  std::vector<WindowRect> displays;
  window->GetDisplays(displays);
  EXPECT_FALSE(displays.empty());
}

TEST_F(SdlWindowTest, InjectedKeysTextMouseWheelAndFocusReachTheSink) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = windowID;
  e.key.keysym.scancode = SDL_SCANCODE_RALT;
  Push(e);
  e.key.keysym.scancode = SDL_SCANCODE_A;
  e.key.repeat = 1;
  Push(e);
  e.type = SDL_KEYUP;
  e.key.repeat = 0;
  Push(e);
  e.key.keysym.scancode = SDL_SCANCODE_RALT;
  Push(e);

  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  t.text.windowID = windowID;
  snprintf(t.text.text, sizeof t.text.text, "%s", "a\xC3\xA9");  // "aé"
  Push(t);

  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.windowID = windowID;
  m.motion.x = 10;
  m.motion.y = 20;
  Push(m);
  SDL_Event b{};
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.windowID = windowID;
  b.button.button = SDL_BUTTON_RIGHT;
  b.button.x = 11;
  b.button.y = 21;
  Push(b);
  b.type = SDL_MOUSEBUTTONUP;
  b.button.button = SDL_BUTTON_X2;
  Push(b);
  SDL_Event wh{};
  wh.type = SDL_MOUSEWHEEL;
  wh.wheel.windowID = windowID;
  wh.wheel.y = 1;
  Push(wh);
  wh.wheel.y = 3;
  wh.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Push(wh);

  SDL_Event f{};
  f.type = SDL_WINDOWEVENT;
  f.window.windowID = windowID;
  f.window.event = window->HasFocus() ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
  const bool firstFocus = !window->HasFocus();
  Push(f);

  Calls expected = {"down 18 m2", "down 165 m2", "down 65 m2 r", "up 65 m2", "up 18 m0", "up 165 m0",
                    "char 97",    "char 233",    "move 10,20",   "mdown 2 11,21", "mup 5 11,21",
                    "wheel 1",    "wheel -3",    firstFocus ? "focus on" : "focus off"};
  EXPECT_EQ(Pump(), expected);
  EXPECT_EQ(sink.lastScancode, SDL_SCANCODE_RALT);
}

TEST_F(SdlWindowTest, ResizeAndCloseAreDelivered) {
  window->SetClientSize(400, 300);
  Calls got;
  for (int i = 0; i < 100; ++i) {
    Calls c = Pump();
    got.insert(got.end(), c.begin(), c.end());
    bool resized = false;
    for (const auto& s : got) resized |= s == "resize 400x300";
    if (resized) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NE(std::find(got.begin(), got.end(), "resize 400x300"), got.end());

  SDL_Event c{};
  c.type = SDL_WINDOWEVENT;
  c.window.windowID = windowID;
  c.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(c);
  EXPECT_EQ(Pump(), (Calls{"close"}));
}

// A limit given for one side only (the other -1, no limit) still applies.
TEST_F(SdlWindowTest, SizeLimitsWithOneSideUnlimited) {
  SDL_Window* w = static_cast<SDL_Window*>(window->NativeHandle());
  window->SetMinSize(200, -1);
  int mw = 0, mh = 0;
  SDL_GetWindowMinimumSize(w, &mw, &mh);
  EXPECT_EQ(mw, 200);
  EXPECT_LE(mh, 1);
  window->SetMaxSize(-1, 500);
  SDL_GetWindowMaximumSize(w, &mw, &mh);
  EXPECT_EQ(mh, 500);
  EXPECT_GE(mw, 16384);
}

TEST_F(SdlWindowTest, EventsOfOtherWindowsAreIgnored) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = windowID + 100;
  e.key.keysym.scancode = SDL_SCANCODE_B;
  Push(e);
  EXPECT_TRUE(Pump().empty());
}

class SdlGLWindowTest : public SdlWindowTest {
 protected:
  SdlGLWindowTest() { wantGL = true; }
};

TEST_F(SdlGLWindowTest, CreatesACoreContextThatSwaps) {
  IWindowGL* gl = window->GL();
  if (!gl) GTEST_SKIP() << "no OpenGL 3.3 core on this display: " << reason;
  EXPECT_TRUE(gl->MakeCurrent());
  EXPECT_NE(gl->NativeContext(), nullptr);
  using GetStringFn = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetStringFn>(gl->GetProcAddress("glGetString"));
  ASSERT_NE(getString, nullptr);
  const unsigned char* version = getString(0x1F02);  // GL_VERSION
  ASSERT_NE(version, nullptr);
  EXPECT_GE(reinterpret_cast<const char*>(version)[0], '3');
  int w = 0, h = 0;
  gl->GetDrawableSize(w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  gl->SwapBuffers();
}

#if defined(SDL_VIDEO_DRIVER_X11)
// A window destroyed by another client (a window manager's kill, "xdotool windowclose") must end as
// a close request: the next swap names the dead drawable, and Xlib's default handler would end the
// process with status 1 there.
TEST_F(SdlGLWindowTest, WindowDestroyedByAnotherClientIsAClose) {
  IWindowGL* gl = window->GL();
  if (!gl) GTEST_SKIP() << "no OpenGL 3.3 core on this display: " << reason;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window->NativeHandle()), &info));
  if (info.subsystem != SDL_SYSWM_X11) GTEST_SKIP() << "not an X11 window";
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XDestroyWindow(other, info.info.x11.window);
  XSync(other, False);
  XCloseDisplay(other);
  // The window's loss of focus may come first; the close must come, once.
  Calls got;
  for (int i = 0; i < 50 && std::count(got.begin(), got.end(), "close") == 0; ++i) {
    gl->SwapBuffers();
    Calls c = Pump();
    got.insert(got.end(), c.begin(), c.end());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(std::count(got.begin(), got.end(), "close"), 1);
  for (int i = 0; i < 3; ++i) {
    gl->SwapBuffers();
    Calls c = Pump();
    EXPECT_EQ(std::count(c.begin(), c.end(), "close"), 0);
  }
  window.reset();  // destroying the dead window must not end the process either
}
#endif

}  // namespace
