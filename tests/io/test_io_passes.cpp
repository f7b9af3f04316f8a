// The keyboard and mouse event passes over a small game: hit tests in the instance's own space, the
// debug overlay holding the keyboard or the mouse, touch on contact 0 acting as the left button,
// and show_message clearing held input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/AsyncMaps.h"
#include "runner/instance/Instance.h"
#include "runner/io/IO_Events.h"
#include "runner/io/IO_Gesture.h"
#include "runner/io/IO_State.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/variable/Variable_Instance.h"
#include "tools/datawin/GameJson.h"

namespace {

std::vector<std::string> g_seen;
void (*g_onEvent)(int32_t type, int32_t subtype) = nullptr;
void Hook(CInstance* i, int32_t type, int32_t subtype)
{
    if (g_onEvent) g_onEvent(type, subtype);
    if (type == 5 || type == 6 || type == 9 || type == 10 || type == 13) g_seen.push_back(std::to_string(type) + "," + std::to_string(subtype) + "@" + std::to_string(i->id));
}

std::string Join()
{
    std::string s;
    for (const std::string& e : g_seen) s += (s.empty() ? "" : " ") + e;
    return s;
}

struct PassesTest : ::testing::Test {
    std::string path;
    virtual const char* Game() const
    {
        return R"({
          "name": "passes",
          "objects": [{"name": "obj_p", "events": [
            {"type": "keyboard", "subtype": 65, "asm": ""},
            {"type": "mouse", "subtype": 4, "asm": ""}, {"type": "mouse", "subtype": 53, "asm": ""}]}],
          "rooms": [{"name": "rm", "instances": [{"object": "obj_p", "x": 0, "y": 0, "id": 100001},
                                                 {"object": "obj_p", "x": 0, "y": 0, "id": 100002}]}]
        })";
    }
    void SetUp() override
    {
        const char* json = Game();
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(kztools::GameJson_BuildDataWin(json, KZ_TEST_BINARY_DIR, bytes, error)) << error;
        path = std::string(KZ_TEST_BINARY_DIR) + "/" + std::to_string(getpid()) + "_passes.win";
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        Runner_Settings() = CRunSettings();
        std::vector<std::string> args = {"-game", path, "-headless"};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        ASSERT_TRUE(Runner_PreInit());
        Runner_Init();
        ASSERT_TRUE(Run_IsRunning());
        // Instance 100001 has a 10 x 10 box at the room's origin; 100002 one at (100, 100).
        Box(Instance_FindById(100001), 0);
        Box(Instance_FindById(100002), 100);
        IO_SetPointTest(nullptr);
        Run_SetEventHook(&Hook);
    }
    static void Box(CInstance* i, float at)
    {
        ASSERT_NE(i, nullptr);
        i->sprite_index = 0;
        i->bbox_left = i->bbox_top = at;
        i->bbox_right = i->bbox_bottom = at + 10;
    }
    void TearDown() override
    {
        g_onEvent = nullptr;
        Run_SetEventHook(nullptr);
        IO_SetPointerSource(nullptr);
        IO_SetInstanceSpace(nullptr);
        IO_SetOverlayQueries(nullptr, nullptr);
        IO_SetGuiMatrixSource(nullptr);
        for (int32_t id : {100001, 100002})
            if (CInstance* i = Instance_FindById(id)) i->sprite_index = -1;
        Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
        Runner_Settings() = CRunSettings();
        IO_Clear();
        std::remove(path.c_str());
    }
    std::string Frame()
    {
        g_seen.clear();
        Run_MainLoopIteration();
        return Join();
    }
};

TEST_F(PassesTest, GuiSpaceInstancesAreHitAtTheGuiPosition)
{
    // The pointer is at (5, 5) in the room and at window (52, 53); the GUI is the window halved
    // and moved by 80, so the GUI position is (106, 106.5): inside 100002's box, not 100001's.
    IO_SetPointerSource([](float* x, float* y) { *x = *y = 5; });
    IO_SetGuiMatrixSource([](IOGuiMatrix* m) {
        m->m00 = m->m11 = 0.5f;
        m->m30 = m->m31 = 80;
    });
    IO_OnMouseDown(1, 52, 53);
    EXPECT_EQ(Frame(), "6,4@100001 6,53@100001 6,53@100002");
    IO_OnMouseUp(1, 52, 53);
    Frame();
    IO_SetInstanceSpace([](CInstance* i) { return i->id == 100002 ? kIOSpaceGui : kIOSpaceRoom; });
    IO_OnMouseDown(1, 52, 53);
    EXPECT_EQ(Frame(), "6,4@100001 6,4@100002 6,53@100001 6,53@100002");
    IO_OnMouseUp(1, 52, 53);
    Frame();
    // In window space the raw position (52, 53) hits neither box.
    IO_SetInstanceSpace([](CInstance*) { return kIOSpaceWindow; });
    IO_OnMouseDown(1, 52, 53);
    EXPECT_EQ(Frame(), "6,53@100001 6,53@100002");
}

TEST_F(PassesTest, TheLayerFlagsChooseTheSpaceOfTheHitTest)
{
    // As above: room (5, 5), window (52, 53), GUI (106, 106.5). Without a space hook an instance
    // on a GUI layer is hit at the GUI position, one on another non-room layer at the window's.
    IO_SetPointerSource([](float* x, float* y) { *x = *y = 5; });
    IO_SetGuiMatrixSource([](IOGuiMatrix* m) {
        m->m00 = m->m11 = 0.5f;
        m->m30 = m->m31 = 80;
    });
    CInstance* gui = Instance_FindById(100002);
    gui->instFlags |= kInstNonRoomLayer | kInstGuiLayer;
    IO_OnMouseDown(1, 52, 53);
    EXPECT_EQ(Frame(), "6,4@100001 6,4@100002 6,53@100001 6,53@100002");
    IO_OnMouseUp(1, 52, 53);
    Frame();
    // 100001 in window space: its box (0 to 10) does not hold (52, 53).
    Instance_FindById(100001)->instFlags |= kInstNonRoomLayer;
    IO_OnMouseDown(1, 52, 53);
    EXPECT_EQ(Frame(), "6,4@100002 6,53@100001 6,53@100002");
    Instance_FindById(100001)->instFlags &= ~kInstNonRoomLayer;
    gui->instFlags &= ~(kInstNonRoomLayer | kInstGuiLayer);
}

TEST_F(PassesTest, NothingWhileTheDebugOverlayHoldsKeyboardOrMouse)
{
    static bool keyboardUsed = true, mouseOver = true;
    IO_SetOverlayQueries([] { return keyboardUsed; }, [] { return mouseOver; });
    IO_SetPointerSource([](float* x, float* y) { *x = *y = 5; });
    IO_OnKeyDown('A');
    IO_OnMouseDown(1, 5, 5);
    EXPECT_EQ(Frame(), "");
    keyboardUsed = mouseOver = false;
    EXPECT_EQ(Frame(), "5,65@100001 5,65@100002");  // held, no new press
}

TEST_F(PassesTest, ATouchOnContactZeroIsTheLeftButton)
{
    IO_SetPointerSource([](float* x, float* y) { *x = *y = 105; });
    IO_OnPointerDown(42, 105, 105);
    EXPECT_EQ(Frame(), "6,4@100002 6,53@100001 6,53@100002");
    EXPECT_EQ(Frame(), "");
}

}  // namespace

// The keyboard pass raises, key by key in key order, keyboard, key press and key release events of
// the keys with state, then "no key" or "any key" of each kind; a key whose state an earlier key's
// event clears raises nothing.
struct KeyPassTest : PassesTest {
    const char* Game() const override
    {
        return R"({
          "name": "keys",
          "objects": [{"name": "obj_k", "events": [
            {"type": "keyboard", "subtype": 66, "asm": ""}, {"type": "keyboard", "subtype": 0, "asm": ""},
            {"type": "keyboard", "subtype": 1, "asm": ""}, {"type": "keypress", "subtype": 66, "asm": ""},
            {"type": "keypress", "subtype": 90, "asm": ""}, {"type": "keypress", "subtype": 0, "asm": ""},
            {"type": "keypress", "subtype": 1, "asm": ""}, {"type": "keyrelease", "subtype": 65, "asm": ""},
            {"type": "keyrelease", "subtype": 0, "asm": ""}, {"type": "keyrelease", "subtype": 1, "asm": ""}]},
            {"name": "obj_p"}],
          "rooms": [{"name": "rm", "instances": [{"object": "obj_k", "x": 0, "y": 0, "id": 100001},
                                                 {"object": "obj_p", "x": 0, "y": 0, "id": 100002}]}]
        })";
    }
};

TEST_F(KeyPassTest, KeyEventsInKeyOrderThenTheAnyKeyEvents)
{
    struct Step {
        void (*input)();
        const char* events;
    } steps[] = {
        {[] { IO_OnKeyDown('A'); IO_OnKeyDown('B'); }, "5,66@100001 9,66@100001 5,1@100001 9,1@100001 10,0@100001"},
        {[] { IO_OnKeyUp('A'); }, "10,65@100001 5,66@100001 5,1@100001 9,0@100001 10,1@100001"},
        {[] { IO_OnKeyUp('B'); }, "5,0@100001 9,0@100001 10,1@100001"},
        {[] {}, "5,0@100001 9,0@100001 10,0@100001"},
        {[] { IO_OnKeyDown('Z'); }, "9,90@100001 5,1@100001 9,1@100001 10,0@100001"},
        // Z released and pressed again within a frame, then the same with B: B's keyboard event
        // clears Z before its turn.
        {[] { IO_OnKeyUp('Z'); IO_OnKeyDown('Z'); }, "9,90@100001 5,1@100001 9,1@100001 10,1@100001"},
        {[] {
             IO_OnKeyUp('Z');
             IO_OnKeyDown('Z');
             IO_OnKeyDown('B');
             g_onEvent = [](int32_t type, int32_t subtype) {
                 if (type == 5 && subtype == 66) IO_ClearKey('Z');
             };
         }, "5,66@100001 9,66@100001 5,1@100001 9,1@100001 10,0@100001"},
        // B's keyboard event clears B itself: its press and release are gone by their turn.
        {[] {
             IO_OnKeyUp('B');
             IO_OnKeyDown('B');
             g_onEvent = [](int32_t type, int32_t subtype) {
                 if (type == 5 && subtype == 66) IO_ClearKey('B');
             };
         }, "5,66@100001 5,1@100001 9,0@100001 10,0@100001"},
    };
    Frame();
    for (const Step& step : steps) {
        step.input();
        EXPECT_EQ(Frame(), step.events);
    }
}

// The mouse pass: per button pressed, held and released, each local at the pointer then global;
// "no button" at the pointer; enter (then leave) once per change; the wheel last.
struct MousePassTest : PassesTest {
    const char* Game() const override
    {
        return R"({
          "name": "mouse",
          "objects": [{"name": "obj_m", "events": [
            {"type": "mouse", "subtype": 0, "asm": ""}, {"type": "mouse", "subtype": 3, "asm": ""},
            {"type": "mouse", "subtype": 4, "asm": ""}, {"type": "mouse", "subtype": 7, "asm": ""},
            {"type": "mouse", "subtype": 10, "asm": ""}, {"type": "mouse", "subtype": 11, "asm": ""},
            {"type": "mouse", "subtype": 50, "asm": ""}, {"type": "mouse", "subtype": 53, "asm": ""},
            {"type": "mouse", "subtype": 56, "asm": ""}, {"type": "mouse", "subtype": 60, "asm": ""}]}],
          "rooms": [{"name": "rm", "instances": [{"object": "obj_m", "x": 0, "y": 0, "id": 100001},
                                                 {"object": "obj_m", "x": 0, "y": 0, "id": 100002}]}]
        })";
    }
};

float g_pointerAt = 5;

TEST_F(MousePassTest, ButtonsInOrderEnterAndLeaveOnceThenTheWheel)
{
    IO_SetPointerSource([](float* x, float* y) { *x = *y = g_pointerAt; });
    struct Step {
        float at;
        void (*input)();
        const char* events;
    } steps[] = {
        {5, [] {}, "6,3@100001 6,10@100001"},
        {5, [] {}, "6,3@100001"},
        {5, [] { IO_OnMouseDown(1, 5, 5); },
         "6,4@100001 6,53@100001 6,53@100002 6,0@100001 6,50@100001 6,50@100002"},
        {105, [] {}, "6,0@100002 6,50@100001 6,50@100002 6,10@100002 6,11@100001"},
        {105, [] { IO_OnMouseUp(1, 105, 105); }, "6,3@100002 6,7@100002 6,56@100001 6,56@100002"},
        {105, [] { IO_OnWheelUp(1); }, "6,3@100002 6,60@100001 6,60@100002"},
    };
    for (const Step& step : steps) {
        g_pointerAt = step.at;
        step.input();
        EXPECT_EQ(Frame(), step.events) << "at " << step.at;
    }
}

// Gesture events: the local one goes to the instances under the start point, the global one to
// every instance of the objects that have it, with event_data holding the gesture's map meanwhile.
struct GesturePassTest : PassesTest {
    const char* Game() const override
    {
        return R"({
          "name": "gestures",
          "objects": [{"name": "obj_g", "events": [
            {"type": "gesture", "subtype": 0, "asm": ""}, {"type": "gesture", "subtype": 64, "asm": ""}]}],
          "rooms": [{"name": "rm", "instances": [{"object": "obj_g", "x": 0, "y": 0, "id": 100001},
                                                 {"object": "obj_g", "x": 0, "y": 0, "id": 100002}]}]
        })";
    }
};

std::vector<std::string> g_tapCounts;

TEST_F(GesturePassTest, LocalTapUnderTheTouchGlobalTapToAllWithTheMap)
{
    Gesture_SetDpi(100, 100);
    g_tapCounts.clear();
    g_onEvent = [](int32_t type, int32_t) {
        if (type == 13) g_tapCounts.push_back(async_maps::Contents(g_EventDataMap)["tapcount"]);
    };
    IO_OnPointerDown(7, 105, 105);
    EXPECT_EQ(Frame(), "");
    IO_OnPointerUp(7, 105, 105);
    EXPECT_EQ(Frame(), "13,0@100002 13,64@100001 13,64@100002");
    EXPECT_EQ(g_tapCounts, (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(g_EventDataMap, -1);
    Gesture_SetDpi(0, 0);
}

// A game restart ends every gesture: a drag held across it is not carried into the new game (whose
// instances have the same ids), and the finger still down starts afresh.
struct GestureRestartTest : PassesTest {
    const char* Game() const override
    {
        return R"({
          "name": "gesture_restart",
          "objects": [{"name": "obj_g", "events": [
            {"type": "gesture", "subtype": 0, "asm": ""}, {"type": "gesture", "subtype": 2, "asm": ""},
            {"type": "gesture", "subtype": 3, "asm": ""}, {"type": "gesture", "subtype": 4, "asm": ""}]}],
          "rooms": [{"name": "rm", "instances": [{"object": "obj_g", "x": 0, "y": 0, "id": 100001},
                                                 {"object": "obj_g", "x": 0, "y": 0, "id": 100002}]}]
        })";
    }
};

TEST_F(GestureRestartTest, ARestartEndsTheGesturesInFlight)
{
    Gesture_SetDpi(100, 100);
    IO_OnPointerDown(7, 105, 105);
    EXPECT_EQ(Frame(), "");
    IO_OnPointerUpdate(7, 125, 125);  // 0.28 inch in one frame: a drag from the start point
    EXPECT_EQ(Frame(), "13,2@100002");
    Run_RequestRoom(kRoomChangeRestart);
    Frame();
    Box(Instance_FindById(100001), 0);
    Box(Instance_FindById(100002), 100);
    IO_OnPointerUpdate(7, 105, 105);
    EXPECT_EQ(Frame(), "");
    IO_OnPointerUp(7, 105, 105);
    EXPECT_EQ(Frame(), "13,0@100002");
    Gesture_SetDpi(0, 0);
}
