// The runner's main window on the SDL backend, end to end: start-up opens a window of the game
// header's size, injected key, character, mouse, wheel and focus events reach the input state
// through the event pump, and closing the window ends the game. Runs only with a display; CTest
// runs it again under xvfb-run.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/window/Window.h"
#include "tests/datafile/LoadFixture.h"
#include "runner/io/IO_Events.h"
#include "runner/io/IO_Input.h"
#include "runner/run/Run.h"
#include "runner/run/RunnerWindow.h"
#include "runner/run/SharedBlock.h"

namespace {

class SdlRunnerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Window_DisplayAvailable()) GTEST_SKIP() << "no display";
        kztools::CGame g = loadtest::SampleGame();
        g.header.windowFlags = 0;  // windowed
        g.header.windowWidth = 320;
        g.header.windowHeight = 200;
        auto r = loadtest::LoadBytes(kztools::DataWin_BuildOrThrow(g));
        ASSERT_TRUE(r.firstPass);
        IO_Clear();
        ASSERT_TRUE(Run_CreateWindow());
        window = Run_GetWindow();
        ASSERT_NE(window, nullptr);
        if (window->IsOffscreen()) GTEST_SKIP() << "SDL window unavailable";
        for (int i = 0; i < 20; ++i) {
            Run_ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        IO_Clear();
        IO_Poll();
        windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window->NativeHandle()));
        ASSERT_NE(windowID, 0u);
    }
    void TearDown() override {
        Run_DestroyWindow();
        loadtest::UnloadAll();
        Run_SetRunning(false);
    }
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    IWindow* window = nullptr;
    Uint32 windowID = 0;
};

TEST_F(SdlRunnerWindowTest, OpensAtTheHeadersSizeAsTheRunnersWindow) {
    EXPECT_STREQ(window->BackendName(), "sdl");
    int w = 0, h = 0;
    window->GetClientSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(RunnerWindow_GetWindow(), window);
    EXPECT_EQ(window->GetCaption(), "Sample Game");
}

TEST_F(SdlRunnerWindowTest, InjectedEventsReachTheInputState) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowID;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    Push(e);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    t.text.windowID = windowID;
    snprintf(t.text.text, sizeof t.text.text, "%s", "a\xC3\xA9");
    Push(t);
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.windowID = windowID;
    m.button.button = SDL_BUTTON_RIGHT;
    m.button.x = 40;
    m.button.y = 50;
    Push(m);
    SDL_Event wh{};
    wh.type = SDL_MOUSEWHEEL;
    wh.wheel.windowID = windowID;
    wh.wheel.y = -2;
    Push(wh);
    Run_ProcessMessages();
    IO_Poll();  // presses and the wheel become this frame's state at the step's poll

    EXPECT_TRUE(IO_KeyDown('A'));
    EXPECT_TRUE(IO_KeyPressed('A'));
    EXPECT_EQ(IO_GetCurrentKey(), 'A');
    EXPECT_EQ(IO_GetLastKey(), 'A');
    EXPECT_EQ(IO_GetLastChar(), 0xE9u);
    EXPECT_EQ(IO_GetInputString(), "a\xC3\xA9");
    EXPECT_TRUE(IO_ButtonDown(2));
    EXPECT_EQ(IO_GetMouseButton(), 2);
    EXPECT_EQ(IO_GetMouseX(), 40);
    EXPECT_EQ(IO_GetMouseY(), 50);
    EXPECT_TRUE(IO_WheelDown());
    EXPECT_FALSE(IO_WheelUp());

    // Losing the focus releases what was held and marks the window inactive in the shared block.
    SDL_Event f{};
    f.type = SDL_WINDOWEVENT;
    f.window.windowID = windowID;
    f.window.event = window->HasFocus() ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
    const bool gaining = !window->HasFocus();
    Push(f);
    Run_ProcessMessages();
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_FALSE(IO_ButtonDown(2));
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    EXPECT_EQ(SharedBlock_Get()->active, gaining ? 1 : 0);

    // Key up arrives as well.
    e.type = SDL_KEYDOWN;
    Push(e);
    e.type = SDL_KEYUP;
    Push(e);
    Run_ProcessMessages();
    IO_Poll();
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_TRUE(IO_KeyReleased('A'));
}

TEST_F(SdlRunnerWindowTest, ClosingTheWindowEndsTheGame) {
    Run_SetRunning(true);
    SDL_Event c{};
    c.type = SDL_WINDOWEVENT;
    c.window.windowID = windowID;
    c.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(c);
    Run_ProcessMessages();
    EXPECT_FALSE(Run_IsRunning());
}

}  // namespace

// The main window takes the header's resizable and borderless flags, and a header size larger than
// the screen is fitted onto it: with the keep-aspect flag the other side shrinks in proportion.
// Runs on whichever backend start-up picks (offscreen without a display).
TEST(RunnerMainWindow, HeaderFlagsAndSizeFitTheScreen) {
    auto open = [](uint32_t flags, uint32_t width, uint32_t height) {
        kztools::CGame g = loadtest::SampleGame();
        g.header.windowFlags = flags;
        g.header.windowWidth = width;
        g.header.windowHeight = height;
        EXPECT_TRUE(loadtest::LoadBytes(kztools::DataWin_BuildOrThrow(g)).firstPass);
        EXPECT_TRUE(Run_CreateWindow());
        return Run_GetWindow();
    };
    IWindow* probe = open(0, 320, 200);
    ASSERT_NE(probe, nullptr);
    int32_t sw = 0, sh = 0;
    probe->GetScreenSize(sw, sh);
    ASSERT_GT(sw, 0);
    ASSERT_GT(sh, 0);
    EXPECT_TRUE(probe->IsBordered());

    struct Case {
        uint32_t flags;
        bool bordered;
    };
    for (Case c : {Case{0x10, true}, Case{0x0, true}, Case{0x4010, false}}) {
        IWindow* w = open(c.flags, uint32_t(sw) * 3 / 2, uint32_t(sh));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->IsBordered(), c.bordered) << c.flags;
        const int32_t room = sh - (c.bordered ? w->GetFrameHeight() : 0);
        int32_t cw = 0, ch = 0;
        w->GetClientSize(cw, ch);
        if (c.flags & 0x10) {
            // Width first: 1.5 screens wide becomes one screen, the height two thirds of a screen,
            // which then fits the screen less the frame.
            EXPECT_EQ(cw, sw) << c.flags;
            EXPECT_EQ(ch, int32_t(double(sh) * sw / double(uint32_t(sw) * 3 / 2))) << c.flags;
        } else {
            EXPECT_EQ(cw, sw) << c.flags;
            EXPECT_EQ(ch, room) << c.flags;
        }
    }
    Run_DestroyWindow();
    loadtest::UnloadAll();
}
