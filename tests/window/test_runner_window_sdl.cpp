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
