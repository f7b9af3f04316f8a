// The runner's window forwards touch pointers to the input module's contacts, keys and the lock.
#include <gtest/gtest.h>

#include "host/window/Window.h"
#include "host/window/WindowEvents.h"
#include "runner/io/IO_State.h"
#include "runner/run/RunnerWindow.h"
#include "runner/run/SharedBlock.h"

namespace {

TEST(IOWindow, TouchPointersBecomeContactsAndDevices)
{
    SharedBlock_Open();
    WindowDesc d;
    d.backend = WindowBackend::kOffscreen;
    d.width = 320;
    d.height = 240;
    std::unique_ptr<IWindow> window = Window_Create(d);
    ASSERT_TRUE(window);
    RunnerWindow_SetWindow(window.get());
    IO_SetCommandLineFile(nullptr, false);
    IO_Init();
    auto post = [&](WindowEvent::Type type, int32_t id, int32_t x, int32_t y) {
        WindowEvent e;
        e.type = type;
        e.pointerId = id;
        e.x = x;
        e.y = y;
        window->PostEvent(e);
    };
    post(WindowEvent::kPointerDown, 77, 10, 20);
    post(WindowEvent::kPointerDown, 78, 30, 40);
    window->PumpEvents();
    IO_CopyContactsForFrame();
    IO_Update();
    EXPECT_TRUE(IO_ButtonPressed(1, 0));
    EXPECT_TRUE(IO_ButtonPressed(1, 1));
    EXPECT_EQ(IO_GetDeviceRawX(1), 30);
    post(WindowEvent::kPointerMove, 78, 35, 45);
    post(WindowEvent::kPointerUp, 77, 11, 21);
    window->PumpEvents();
    IO_CopyContactsForFrame();
    IO_Update();
    EXPECT_TRUE(IO_ButtonReleased(1, 0));
    EXPECT_TRUE(IO_ButtonDown(1, 1));
    EXPECT_EQ(IO_GetDeviceRawY(1), 45);
    // The room mapping reads the same frame positions.
    EXPECT_EQ(Window_GetMouseX(), IO_GetDeviceRawX(0));

    // Locking the mouse through the window starts the input module's quiet frames.
    Window_SetMouseLocked(true);
    EXPECT_TRUE(IO_GetMouseLocked());
    EXPECT_EQ(IO_GetLockSkipCounter(), 10);
    Window_SetMouseLocked(false);
    RunnerWindow_SetWindow(nullptr);
    RunnerWindow_Reset();
    IO_Shutdown();
}

}  // namespace
