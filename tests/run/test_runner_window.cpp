// Window operations over the offscreen window, the view-port table and the coordinate mappings,
// and the window built-ins through the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/ConsoleCapture.h"
#include "host/dialog/Dialog.h"
#include "host/window/Window.h"
#include "runner/code/Code_Function.h"
#include "runner/code/VM_Entry.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Window.h"
#include "runner/datafile/Options.h"
#include "runner/io/IO_State.h"
#include "runner/run/CommandLine.h"
#include "runner/run/RunnerWindow.h"
#include "runner/run/SharedBlock.h"

namespace {

class RunnerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SharedBlock_Open();
        Options_Reset();
        WindowDesc d;
        d.backend = WindowBackend::kOffscreen;
        d.width = 800;
        d.height = 600;
        d.x = 100;
        d.y = 50;
        window = Window_Create(d);
        ASSERT_TRUE(window);
        RunnerWindow_SetWindow(window.get());
        RunnerWindow_Reset();
    }
    void TearDown() override {
        RunnerWindow_SetWindow(nullptr);
        RunnerWindow_Reset();
        Window_SetMouseSource(nullptr);
        Window_SetCameraLookup(nullptr);
        Options_Reset();
    }
    std::unique_ptr<IWindow> window;
};

}  // namespace

TEST_F(RunnerWindowTest, SetSizeRules) {
    Window_SetSize(800, 600);  // the current size: nothing changes, no countdown
    EXPECT_EQ(Window_GetResizeCountdown(), 0);
    EXPECT_FALSE(Window_GetResizeFlag());
    Window_SetSize(0, 300);
    Window_SetSize(300, -1);
    EXPECT_EQ(Window_GetResizeCountdown(), 0);
    int32_t rw, rh;
    Window_GetRequestedSize(&rw, &rh);
    EXPECT_EQ(rw, 800);
    Window_SetSize(1024, 768);
    EXPECT_EQ(Window_GetResizeCountdown(), 10);
    EXPECT_TRUE(Window_GetResizeFlag());
    EXPECT_EQ(Window_GetClientWidth(), 1024);
    EXPECT_EQ(Window_GetClientHeight(), 768);
    // A countdown of 1 is left alone; one above 10 stays.
    Window_SetResizeCountdown(1);
    Window_SetSize(640, 480);
    EXPECT_EQ(Window_GetResizeCountdown(), 1);
    Window_SetResizeCountdown(25);
    Window_SetSize(700, 500);
    EXPECT_EQ(Window_GetResizeCountdown(), 25);
    // Fullscreen keeps the size but remembers the request.
    Window_SetFullscreen(true);
    EXPECT_EQ(SharedBlock_Get()->windowedWidth, 700);
    Window_SetSize(320, 200);
    EXPECT_EQ(Window_GetClientWidth(), 700);
    Window_GetRequestedSize(&rw, &rh);
    EXPECT_EQ(rw, 320);
}

TEST_F(RunnerWindowTest, BorderFullscreenPositionCaptionColour) {
    EXPECT_TRUE(Window_GetShowBorder());
    Window_SetFullscreen(true);
    EXPECT_TRUE(Window_GetFullscreen());
    Window_SetShowBorder(false);  // while fullscreen only the stored style changes
    EXPECT_FALSE(Window_GetShowBorder());
    EXPECT_TRUE(window->IsBordered());
    Window_SetPosition(5, 5);  // ignored in fullscreen
    EXPECT_EQ(Window_GetX(), 100);
    Window_SetFullscreen(false);
    EXPECT_FALSE(SharedBlock_Get()->fullscreen);
    Window_SetShowBorder(true);
    Window_SetShowBorder(false);  // windowed: restyled at once
    EXPECT_FALSE(window->IsBordered());

    Window_SetPosition(30, 40);
    EXPECT_EQ(Window_GetX(), 30);
    EXPECT_EQ(Window_GetY(), 40);
    Window_Center();
    int32_t sw, sh;
    window->GetScreenSize(sw, sh);
    EXPECT_EQ(Window_GetX(), (sw - 800) / 2);

    Window_SetCaption("Jogo");
    EXPECT_STREQ(Window_GetCaption(), "Jogo");
    EXPECT_EQ(window->GetCaption(), "Jogo");
    Window_SetCaption(nullptr);
    EXPECT_STREQ(Window_GetCaption(), "");
    Window_SetColour(0x123456);
    EXPECT_EQ(Window_GetColour(), 0x123456);
    Window_SetColour(-1);
    EXPECT_EQ(Window_GetColour(), 0xFFFFFF);

    Window_SetMinWidth(200);
    Window_SetMaxHeight(900);
    EXPECT_EQ(SharedBlock_Get()->minWidth, 200);
    EXPECT_EQ(SharedBlock_Get()->maxHeight, 900);
}

TEST_F(RunnerWindowTest, LiveWallpaperWindowStaysWhereItIs) {
    Runner_Settings().wallpaper = true;
    Window_SetPosition(30, 40);
    Window_Center();
    Window_SetRectangle(10, 20, 640, 480);
    Runner_Settings().wallpaper = false;
    EXPECT_EQ(Window_GetX(), 100);
    EXPECT_EQ(Window_GetY(), 50);
    EXPECT_EQ(Window_GetClientWidth(), 640);  // the size request still applies
}

TEST_F(RunnerWindowTest, CursorKindsAndMouseLock) {
    Window_SetCursor(-1);
    EXPECT_EQ(window->GetCursor(), kCursorNone);
    Window_SetCursor(-3);
    EXPECT_EQ(window->GetCursor(), kCursorCross);
    Window_SetCursor(-5);
    EXPECT_EQ(window->GetCursor(), kCursorNone);
    Window_SetCursor(-999);  // unknown kind: stored, nothing else changes
    EXPECT_EQ(Window_GetCursor(), -999);
    EXPECT_EQ(window->GetCursor(), kCursorNone);
    Window_SetCursor(0);
    Window_SetMouseLocked(true);
    EXPECT_TRUE(Window_GetMouseLocked());
    EXPECT_EQ(Window_GetMouseLockCountdown(), 10);
    EXPECT_EQ(window->GetCursor(), kCursorNone);  // image 1 while locked
    Window_SetMouseLocked(false);
    EXPECT_EQ(window->GetCursor(), kCursorArrow);
    // With the show-cursor option off the handle never changes, but the kind is stored.
    Options_Get().showCursor = false;
    Window_SetCursor(-3);
    EXPECT_EQ(Window_GetCursor(), -3);
    EXPECT_EQ(window->GetCursor(), kCursorArrow);
}

// The motion built-ins read what the input poll measured: while locked, the pointer's distance from
// the client area's centre (0 while the lock settles), the pointer then put back at the centre.
TEST_F(RunnerWindowTest, LockedMouseDeltaReachesTheBuiltins) {
    Code_Function_Free();
    Graphics_RegisterBuiltins();
    auto call = [](const char* name) {
        int32_t index = -1;
        EXPECT_TRUE(Code_Function_Find(name, &index));
        const char* n;
        BuiltinRoutine routine;
        int32_t argc;
        Code_Function_GetInfo(index, &n, &routine, &argc);
        RValue result;
        RValue_InitUndefined(&result);
        routine(result, nullptr, nullptr, 0, nullptr);
        return RValue_AsReal(&result);
    };
    IO_Init();
    Window_SetMouseLocked(true);
    for (int32_t i = 0; i < 10; ++i) {  // the settle countdown: no motion yet
        IO_OnMouseMove(430, 290);
        IO_Update();
        EXPECT_EQ(call("window_mouse_get_delta_x"), 0) << i;
    }
    IO_OnMouseMove(430, 290);
    IO_Update();
    EXPECT_EQ(call("window_mouse_get_delta_x"), 30);
    EXPECT_EQ(call("window_mouse_get_delta_y"), -10);
    // While locked, set_cursor stores the kind but the pointer stays hidden; unlocking shows it.
    Window_SetCursor(-4);
    EXPECT_EQ(Window_GetCursor(), -4);
    EXPECT_EQ(window->GetCursor(), kCursorNone);
    Window_SetMouseLocked(false);
    EXPECT_EQ(window->GetCursor(), kCursorIBeam);
    IO_Init();
    Code_Function_Free();
}

TEST_F(RunnerWindowTest, KeepAspectBarMapsAboveTheRoom) {
    // A 16:9 application surface in a 4:3 window: bars at top and bottom.
    Window_SetAppSurface(true, 1600, 900);
    Window_SetBackBufferSize(800, 600);
    Window_SetRoomSize(1600, 900);
    WindowIntRect r = Window_GetAppSurfaceRect();
    EXPECT_EQ(r.top, 75);
    EXPECT_EQ(r.bottom, 525);
    EXPECT_EQ(r.left, 0);
    int32_t x, y;
    Window_MapToRoom(400, 10, &x, &y);
    EXPECT_LT(y, 0);
    EXPECT_EQ(x, 800);
    Window_MapToRoom(400, 300, &x, &y);
    EXPECT_EQ(y, 450);
    // Without keep-aspect the whole window is the room.
    Window_SetKeepAspect(false);
    Window_MapToRoom(400, 0, &x, &y);
    EXPECT_EQ(y, 0);
}

TEST_F(RunnerWindowTest, ViewPortsAndMappings) {
    Window_SetAppSurface(true, 800, 600);
    Window_SetRoomSize(2000, 2000);
    ViewPortEntry a;
    a.portX = 0, a.portY = 0, a.portW = 100, a.portH = 100, a.viewW = 100, a.viewH = 100;
    ViewPortEntry b = a;
    b.portX = 200;
    ViewPortEntry offscreen = a;
    offscreen.portX = 100;
    offscreen.surface = 3;  // draws to a surface: never a candidate
    ViewPort_Set(0, a);
    ViewPort_Set(1, b);
    ViewPort_Set(2, offscreen);
    ViewPort_Set(40, a);  // ignored
    EXPECT_EQ(ViewPort_ActiveCount(), 3);
    int32_t x, y;
    // Inside view 1's port: through view 1.
    EXPECT_EQ(Window_FindViewAt(250, 50), 1);
    Window_MapToRoom(250, 50, &x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 50);
    // In no port: through the lowest-numbered screen view.
    EXPECT_EQ(Window_FindViewAt(150, 50), -1);
    Window_MapToRoom(150, 50, &x, &y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 50);
    // A camera's inverse view-projection maps the port into the room.
    Window_SetCameraLookup([](int32_t, float* vp, float* inv) {
        for (int i = 0; i < 16; ++i) vp[i] = inv[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        inv[0] = 50;    // u in [-1, 1) -> room x = 50u + 1000
        inv[5] = 50;
        inv[12] = 1000;
        inv[13] = 500;
        vp[0] = 0.02f;  // the inverse of the above, for the way back
        vp[5] = 0.02f;
        vp[12] = -20;
        vp[13] = -10;
        return true;
    });
    ASSERT_TRUE(Window_MapToView(0, 50, 50, &x, &y));
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 500);
    Window_MapFromView(0, 1000, 500, &x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 50);
    // Unusable view ports write nothing.
    x = y = 7;
    EXPECT_FALSE(Window_MapToView(5, 10, 10, &x, &y));
    EXPECT_FALSE(Window_MapToView(99, 10, 10, &x, &y));
    EXPECT_EQ(x, 7);
    ViewPort_Clear(1);
    ViewPort_Clear(1);
    EXPECT_EQ(ViewPort_ActiveCount(), 2);
    ViewPort_Reset();
    EXPECT_EQ(ViewPort_ActiveCount(), 0);

    // Devices above 9 give 0; without a room the raw position.
    Window_SetMouseSource([](int32_t device, int32_t* mx, int32_t* my) {
        *mx = 10 + device;
        *my = 20;
        return true;
    });
    EXPECT_EQ(Window_GetMouseRoomX(12), 0);
    Window_SetRoomSize(0, 0);
    EXPECT_EQ(Window_GetMouseRoomX(3), 13);
    EXPECT_EQ(Window_GetMouseRoomY(3), 20);
}

TEST(WindowDisplays, ChooseDisplay) {
    const std::vector<WindowDisplayRect> d = {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
    EXPECT_EQ(Window_ChooseDisplay(100, 100, 800, 600, d, false), 0);
    EXPECT_EQ(Window_ChooseDisplay(1800, 100, 800, 600, d, false), 1);  // larger overlap on the right
    EXPECT_EQ(Window_ChooseDisplay(5000, 100, 100, 100, d, false), -1);
    EXPECT_EQ(Window_ChooseDisplay(5000, 100, 100, 100, d, true), 1);
    EXPECT_EQ(Window_ChooseDisplay(-900, -900, 100, 100, d, true), 0);
}

TEST_F(RunnerWindowTest, VisibleRectsAndKeepOnDisplay) {
    int32_t sw, sh;
    window->GetScreenSize(sw, sh);
    std::vector<double> r = Window_GetVisibleRects(-10, -10, 100, 50);
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[2], 100);
    EXPECT_EQ(r[3], 50);
    EXPECT_EQ(r[6], sw);
    r = Window_GetVisibleRects(sw + 10, 0, sw + 20, 10);
    EXPECT_EQ(r[2], 0);  // no overlap: zeros
    SharedBlock_Get()->clientWidth = 800;
    SharedBlock_Get()->clientHeight = 600;
    Window_SetPosition(sw + 500, 10);
    Window_KeepOnDisplay();
    EXPECT_EQ(Window_GetX(), sw - 800);
    EXPECT_EQ(Window_GetY(), 10);
}

TEST_F(RunnerWindowTest, BuiltinsThroughTheRegistry) {
    // The window built-ins are rows of the graphics module's table.
    Code_Function_Free();
    Graphics_RegisterBuiltins();
    EXPECT_EQ(g_BuiltinFunctionCount, kGraphicsBuiltinCount);
    int32_t index = -1;
    ASSERT_TRUE(Code_Function_Find("window_set_size", &index));
    int32_t first = -1, last = -1;
    ASSERT_TRUE(Code_Function_Find("window_get_width", &first));
    ASSERT_TRUE(Code_Function_Find("window_set_position", &last));
    EXPECT_EQ(last - first, 4);  // registered in table order
    // show_message opens the interaction group, registered on its own.
    EXPECT_FALSE(Code_Function_Find("show_message", &index));
    Function_Window_RegisterMessages();
    ASSERT_TRUE(Code_Function_Find("show_message", &index));
    EXPECT_EQ(index, kGraphicsBuiltinCount);
    ASSERT_TRUE(Code_Function_Find("window_set_size", &index));
    const char* name;
    BuiltinRoutine routine;
    int32_t argc;
    Code_Function_GetInfo(index, &name, &routine, &argc);
    EXPECT_EQ(argc, 2);
    RValue args[2], result;
    RValue_InitReal(&args[0], 900);
    RValue_InitReal(&args[1], 700);
    RValue_InitUndefined(&result);
    routine(result, nullptr, nullptr, 2, args);
    EXPECT_EQ(Window_GetClientWidth(), 900);
    ASSERT_TRUE(Code_Function_Find("window_get_height", &index));
    Code_Function_GetInfo(index, &name, &routine, &argc);
    routine(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.val, 700);

    Dialog_SetMode(DialogMode::kConsole);
    static std::string s_text;
    Dialog_SetConsoleWriter([](const char* t) { s_text += t; });
    Window_SetCaption("Cap");
    ASSERT_TRUE(Code_Function_Find("show_message", &index));
    Code_Function_GetInfo(index, &name, &routine, &argc);
    RValue msg;
    RValue_InitString(&msg, "hello there");
    routine(result, nullptr, nullptr, 1, &msg);
    RValue_Free(&msg);
    Dialog_SetConsoleWriter(nullptr);
    EXPECT_NE(s_text.find("hello there"), std::string::npos);
    EXPECT_EQ(result.val, 1);
    Code_Function_Free();
}


// The window's flag getters answer reals (scripts compare and print them as numbers); only the
// mouse lock answers a bool.
TEST_F(RunnerWindowTest, FlagGettersAnswerReals) {
    Code_Function_Free();
    Graphics_RegisterBuiltins();
    Window_SetFullscreen(true);
    Window_SetBorderlessFullscreen(true);
    Window_SetMouseLocked(true);
    const struct {
        const char* name;
        int32_t kind;
        double value;
    } cases[] = {
        {"window_get_fullscreen", VALUE_REAL, 1},  {"window_get_borderless_fullscreen", VALUE_REAL, 1},
        {"window_get_showborder", VALUE_REAL, 1},  {"window_get_visible", VALUE_REAL, 1},
        {"window_mouse_get_locked", VALUE_BOOL, 1}, {"window_get_showicons", VALUE_REAL, 0},
    };
    for (const auto& c : cases) {
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find(c.name, &index)) << c.name;
        const char* n;
        BuiltinRoutine routine;
        int32_t argc;
        Code_Function_GetInfo(index, &n, &routine, &argc);
        RValue result;
        RValue_InitUndefined(&result);
        routine(result, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(RValue_Kind(&result), c.kind) << c.name;
        EXPECT_EQ(RValue_AsReal(&result), c.value) << c.name;
    }
    Window_SetMouseLocked(false);
    Window_SetBorderlessFullscreen(false);
    Code_Function_Free();
}

// window_get_visible_rects builds a script array of 8 reals per display.
TEST_F(RunnerWindowTest, VisibleRectsBuiltinMakesAnArray) {
    Variable_InitNameTables(0, 16);
    GC_Init();
    KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    Graphics_RegisterBuiltins();
    int32_t index = -1;
    ASSERT_TRUE(Code_Function_Find("window_get_visible_rects", &index));
    const char* name;
    BuiltinRoutine routine;
    int32_t argc;
    Code_Function_GetInfo(index, &name, &routine, &argc);
    {  // the values die before the collector does
        RValue args[4], result;
        const double box[4] = {10.5, 20, 110, 220.25};  // corners are reals, not truncated
        for (int i = 0; i < 4; ++i) RValue_InitReal(&args[i], box[i]);
        RValue_InitUndefined(&result);
        routine(result, nullptr, nullptr, 4, args);
        ASSERT_EQ(result.Kind(), (uint32_t)VALUE_ARRAY);
        ASSERT_EQ(Array_GetLength(result.arr), 8);
        EXPECT_EQ(Array_GetItemAddress(result.arr, 0)->val, 10.5);
        EXPECT_EQ(Array_GetItemAddress(result.arr, 3)->val, 220.25);
        EXPECT_EQ(Array_GetItemAddress(result.arr, 6)->val, 1920);
    }
    Code_Function_Free();
    GC_Shutdown();
}

// A caller may give fewer arguments than a built-in is registered with (compiled code passes the
// count the call has): every window built-in reads the missing ones as undefined, as the
// interpreter's padding gives them, and never past what it was given.
TEST_F(RunnerWindowTest, BuiltinsGivenFewerArgumentsReadUndefined) {
    Code_Function_Free();
    // Some of them build arrays (window_get_visible_rects): the collector frees them at its end.
    GC_Init();
    KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    Graphics_RegisterBuiltins();
    Function_Window_RegisterMessages();
    Dialog_SetMode(DialogMode::kConsole);
    Dialog_SetConsoleWriter([](const char*) {});
    static std::vector<std::string> s_errors;
    s_errors.clear();
    VMErrorHandler previous = VM_SetErrorHandler([](const char* m) { s_errors.push_back(m); });
    int32_t called = 0;
    for (int32_t index = 0; index < g_BuiltinFunctionCount; ++index) {
        const char* name;
        BuiltinRoutine routine;
        int32_t argc;
        Code_Function_GetInfo(index, &name, &routine, &argc);
        const std::string n = name;
        if (argc <= 0 || (n.rfind("window_", 0) != 0 && n != "show_message")) continue;
        ++called;
        // One argument short, so the last is missing; with none at all the vector is null.
        std::vector<RValue> given(size_t(argc - 1));
        for (RValue& v : given) RValue_InitReal(&v, 1);
        for (int32_t count : {argc - 1, 0}) {
            RValue result;
            RValue_InitUndefined(&result);
            CurrentBuiltinScope scope(&g_BuiltinFunctions[index]);
            routine(result, nullptr, nullptr, count, count ? given.data() : nullptr);
            RValue_Free(&result);
        }
    }
    EXPECT_GT(called, 20);
    // Numbers read from undefined report the argument's place (the flags read undefined as false).
    const std::string missing = "window_set_rectangle argument 4 incorrect type (undefined)";
    EXPECT_TRUE(std::any_of(s_errors.begin(), s_errors.end(),
                            [&](const std::string& e) { return e.rfind(missing, 0) == 0; }));
    VM_SetErrorHandler(previous);
    Dialog_SetConsoleWriter(nullptr);
    Code_Function_Free();
    GC_Shutdown();
}
