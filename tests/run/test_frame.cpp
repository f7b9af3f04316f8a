// The whole frame on a writer-built game: the update passes with input, "other" and asynchronous
// events in their places, the draw passes in their order (pre-draw, draw begin, draw, draw end,
// post-draw, the GUI passes), views, the null device's presents, byte-code draw events, and the
// start-up texts of the runner executable.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/ConsoleCapture.h"
#include "common/FakeClock.h"
#include "common/GpuAvailability.h"
#include "common/RunnerProcess.h"
#include "host/gpu/GpuNullDevice.h"
#include "host/gpu/GpuPng.h"
#include "host/window/Window.h"
#include "runner/code/CodeLink.h"
#include "runner/code/Exceptions.h"
#include "runner/code/VM_Entry.h"
#include "runner/gc/VariableNames.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/instance/Instance.h"
#include "runner/instance/VariableAccess.h"
#include "runner/layer/Camera.h"
#include "runner/layer/Layer_Draw.h"
#include "runner/platform/MemoryManager.h"
#include "runner/value/ValueConvert.h"
#include "runner/vm/VM_Exec.h"
#include "runner/datafile/Options.h"
#include "runner/debug/Profiler.h"
#include "runner/file/FileResolve.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/motion/Collision_Geometry.h"
#include "runner/platform/Timing.h"
#include "runner/run/RunnerWindow.h"
#include "runner/run/SharedBlock.h"
#include "runner/sound/AudioInterface.h"
#include "runner/value/ParseNumber.h"
#include "runner/io/IO_Events.h"
#include "runner/room/Room_Class.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/CommandLine.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/EventPasses.h"
#include "runner/run/FramePacing.h"
#include "runner/run/FrameTimer.h"
#include "runner/run/Run.h"
#include "runner/run/RunDraw.h"
#include "runner/flex/FlexPanel.h"
#include "runner/ui/UILayer.h"
#include "runner/variable/BuiltinVariables.h"
#include "tests/function/BuiltinCall.h"
#include "tools/datawin/DataWinWriter.h"
#include "tools/datawin/GameJson.h"

namespace {

std::vector<std::string> g_trace;
int64_t g_frame = 0;
std::map<std::string, std::function<void(CInstance*)>> g_actions;  // "what:frame" -> action

// Unit N records kNames[N] with the instance id.
const char* const kNames[] = {"begin", "step", "end", "keyA", "pressA", "releaseA", "click", "unclick",
                              "outside", "saveload", "pre", "dbegin", "draw", "dend", "post", "guibegin",
                              "gui", "guiend", "nokey", "boundary"};
constexpr int kUnitCount = int(sizeof kNames / sizeof kNames[0]);

template <int N> void Unit(CInstance* self, CInstance*)
{
    g_trace.push_back(std::string(kNames[N]) + ":" + std::to_string(self->id));
    auto it = g_actions.find(std::string(kNames[N]) + ":" + std::to_string(g_frame));
    if (it != g_actions.end()) it->second(self);
}

template <int... N> constexpr auto MakeUnits(std::integer_sequence<int, N...>)
{
    return std::array<CompiledFunctionEntry, sizeof...(N)>{
        CompiledFunctionEntry{kNames[N], (void*)&Unit<N>, nullptr}...};
}
std::array<CompiledFunctionEntry, kUnitCount> g_units = MakeUnits(std::make_integer_sequence<int, kUnitCount>{});

void CompiledCodeLink_Fill(CompiledCodeLink* link)
{
    static VariableRef* noVars[] = {nullptr};
    static FunctionRef* noFns[] = {nullptr};
    link->unitCount = kUnitCount;
    link->units = g_units.data();
    link->variables = noVars;
    link->functions = noFns;
}

int Unit(const char* name)
{
    for (int k = 0; k < kUnitCount; ++k)
        if (std::string(kNames[k]) == name) return k;
    return -1;
}

kztools::SEvent Ev(int32_t type, int32_t subtype, const char* unit)
{
    kztools::SEvent e;
    e.type = type;
    e.subtype = subtype;
    e.code = Unit(unit);
    return e;
}

// obj_p (depth 0) answers the update, input, other and draw events; obj_q (depth 10, drawn first)
// answers only draw and draw GUI; obj_hidden is invisible and has a draw event that must not run.
// Room 0 (200 x 200): p(100001) at (100, 100), q(100002), hidden(100003). Room 1 has two views.
std::string WriteFixture()
{
    kztools::CGame game;
    for (int k = 0; k < kUnitCount; ++k) {
        kztools::SCodeEntry e;
        e.name = kNames[k];
        game.code.push_back(e);
    }
    kztools::SObject p;
    p.name = "obj_p";
    p.events = {Ev(3, 1, "begin"), Ev(3, 0, "step"),    Ev(3, 2, "end"),       Ev(5, 65, "keyA"),
                Ev(9, 65, "pressA"), Ev(10, 65, "releaseA"), Ev(6, 53, "click"), Ev(6, 56, "unclick"),
                Ev(7, 0, "outside"), Ev(7, 72, "saveload"), Ev(8, 76, "pre"),   Ev(8, 72, "dbegin"),
                Ev(8, 0, "draw"),    Ev(8, 73, "dend"),     Ev(8, 77, "post"),  Ev(8, 74, "guibegin"),
                Ev(8, 64, "gui"),    Ev(8, 75, "guiend")};
    kztools::SObject q;
    q.name = "obj_q";
    q.depth = 10;
    q.events = {Ev(8, 0, "draw"), Ev(8, 64, "gui")};
    kztools::SObject hidden;
    hidden.name = "obj_hidden";
    hidden.visible = false;
    hidden.events = {Ev(8, 0, "draw")};
    kztools::SObject plain;  // no events: drawn by the default drawing
    plain.name = "obj_plain";
    game.objects = {p, q, hidden, plain};
    kztools::SRoom r0, r1;
    r0.name = "rm_zero";
    r0.width = r0.height = 200;
    auto inst = [](int32_t obj, int32_t id, int32_t x, int32_t y) {
        kztools::SInstance i;
        i.object = obj;
        i.id = id;
        i.x = x;
        i.y = y;
        return i;
    };
    r0.instances = {inst(0, 100001, 100, 100), inst(1, 100002, 0, 0), inst(2, 100003, 0, 0)};
    r1.name = "rm_views";
    r1.enableViews = true;
    kztools::SView v0, v1;
    v0.visible = v1.visible = true;
    v0.portW = v1.portW = 320;
    v0.portH = v1.portH = 240;
    v1.portX = 320;
    r1.views = {v0, v1};
    r1.instances = {inst(1, 100010, 0, 0)};
    game.rooms = {r0, r1};
    std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(game);
    std::string path = std::string(KZ_TEST_BINARY_DIR) + "/frame_fixture_" + std::to_string(getpid()) + ".win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_trace.clear();
        g_actions.clear();
        g_frame = 0;
        CompiledCodeLink_Register(&CompiledCodeLink_Fill);
        fixture = WriteFixture();
        // Settings the command line does not reset (ours, like -frames) start from their defaults.
        // No audio: its pacing thread would sleep on the same fake clock as the frames measured here.
        Runner_Settings() = CRunSettings();
        std::vector<std::string> args = {"-game", fixture, "-headless", "-noaudio"};
        if (fixedStep) args.push_back("-fixedstep");
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        ASSERT_TRUE(Runner_PreInit());
        Runner_Init();
        ASSERT_TRUE(Run_IsRunning());
        AsyncCompletion_Clear();
    }
    void TearDown() override
    {
        if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
        CompiledCodeLink_Register(nullptr);
        IO_Clear();
        Runner_Settings() = CRunSettings();
        std::remove(fixture.c_str());
    }
    std::vector<std::string> Frame()
    {
        ++g_frame;
        g_trace.clear();
        Run_MainLoopIteration();
        return g_trace;
    }
    std::string fixture;
    bool fixedStep = false;  // set by a derived fixture before SetUp: the stepped clock of -fixedstep
};

using Trace = std::vector<std::string>;

std::string Join(const Trace& t)
{
    std::string s;
    for (const std::string& e : t) s += (s.empty() ? "" : " ") + e;
    return s;
}

// Thirty frames with the update passes and the draw passes of every frame, and input, an
// asynchronous result and leaving the room at set frames. The draw passes run back to front
// (obj_q at depth 10 before obj_p), the invisible instance never draws.
TEST_F(FrameTest, ThirtyFramesGoldenTraceWithInputOtherAndDrawEvents)
{
    const std::string update = "begin:100001 step:100001";
    const std::string draw =
        "pre:100001 dbegin:100001 draw:100002 draw:100001 dend:100001 post:100001 guibegin:100001 gui:100002 "
        "gui:100001 guiend:100001";
    std::map<int, std::string> want;
    for (int f = 1; f <= 30; ++f) want[f] = update + " end:100001 " + draw;
    want[3] = "begin:100001 keyA:100001 pressA:100001 step:100001 end:100001 " + draw;
    want[4] = "begin:100001 keyA:100001 step:100001 end:100001 " + draw;
    want[5] = "begin:100001 releaseA:100001 step:100001 end:100001 " + draw;
    // Pressed and released between two frames: both in the next frame.
    want[7] = "begin:100001 click:100001 unclick:100001 step:100001 end:100001 " + draw;
    // The asynchronous result arrives after motion and the other events, before end step.
    want[9] = update + " saveload:100001 end:100001 " + draw;
    // Moving out in frame 10's motion: outside room once, after the step.
    want[10] = update + " outside:100001 end:100001 " + draw;

    std::map<int, std::function<void()>> before = {
        {3, [] { IO_OnKeyDown(65); }},
        {5, [] { IO_OnKeyUp(65); }},
        {7, [] {
             IO_OnMouseDown(1);
             IO_OnMouseUp(1);
         }},
        {9, [] { AsyncCompletion_Post({kAsyncEventSaveLoad, 1, 0}); }},
    };
    g_actions["step:10"] = [](CInstance* self) { self->SetHSpeed(150); };
    g_actions["step:11"] = [](CInstance* self) { self->SetHSpeed(0); };
    const int presents = Graphics_GetPresentCount();
    for (int f = 1; f <= 30; ++f) {
        if (before.count(f)) before[f]();
        EXPECT_EQ(Join(Frame()), want[f]) << "frame " << f;
    }
    EXPECT_EQ(Graphics_GetPresentCount() - presents, 30);
    EXPECT_TRUE(Run_IsRunning());
}

TEST_F(FrameTest, TheNullDeviceIsUsedHeadlessAndEveryDrawnFrameIsPresented)
{
    auto* device = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
    ASSERT_NE(device, nullptr);
    const uint64_t before = device->Calls(EGpuCall::Present);
    for (int k = 0; k < 3; ++k) Frame();
    EXPECT_EQ(device->Calls(EGpuCall::Present) - before, 3u);
    // A frame that asks for a room change is neither drawn nor presented.
    g_actions["step:4"] = [](CInstance*) { Run_RequestRoom(1); };
    Trace t = Frame();
    EXPECT_EQ(Join(t), "begin:100001 step:100001");
    EXPECT_EQ(device->Calls(EGpuCall::Present) - before, 3u);
    EXPECT_EQ(Run_GetCurrentRoomIndex(), 1);
}

// The window is cleared before the application surface is copied into it only when something may
// draw into the window first (a post-draw event; here room 0's obj_p) or the copy leaves part of it
// uncovered; otherwise the copy writes every channel (alpha 1) and stands in for the clear. The
// copy is the frame's draw of 6 vertices (the screen's own copy to the back buffer has 4).
uint8_t SurfaceCopyMask(CGpuNullDevice* device, uint64_t* clears)
{
    device->SetKeepDraws(true);
    device->ResetCalls();
    device->ClearDraws();
    Run_MainLoopIteration();
    *clears = device->Calls(EGpuCall::ClearRenderTarget);
    uint8_t mask = 0;
    for (const GpuNullDrawRecord& d : device->Draws())
        if (d.vertexCount == 6) mask = d.writeMask;
    return mask;
}

TEST_F(FrameTest, APostDrawEventKeepsTheWindowClearBeforeTheSurfaceCopy)
{
    auto* device = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
    ASSERT_NE(device, nullptr);
    uint64_t clears = 0;
    Frame();
    EXPECT_EQ(SurfaceCopyMask(device, &clears), 7);
    EXPECT_EQ(clears, 2u);  // the surface, then the window
}

// A room that clears a surface covering the window texel for texel, with no code that could see
// the surface, is drawn straight into the window: one clear and no copy. Code that names the
// current target keeps the surface, whose copy then writes every channel and stands in for the
// window clear; a letterboxed surface keeps the window clear and the colour-only copy. Only the
// game's keep-aspect display option letterboxes: without it a surface of another shape is
// stretched over the whole window, and its copy (not texel for texel) stands in for the clear.
TEST(SurfaceCopy, ASurfaceCoveringTheWindowWithNothingDrawnBeforeItReplacesTheWindowClear)
{
    struct Case {
        bool square, keepAspect, namesTarget;
        uint8_t copyMask;  // 0: no copy drawn
        uint64_t clears;
    };
    const Case cases[] = {{true, true, false, 0, 1}, {true, true, true, 15, 1}, {false, true, false, 7, 2},
                          {false, false, false, 15, 1}};
    for (const Case& c : cases) {
        const std::string events =
            c.namesTarget ? R"({"type": "create", "asm": "call.i surface_get_target/0\npopz.v"})" : "";
        const std::string json = R"({"name": "copy", "window": {"width": )" + std::to_string(c.square ? 200 : 300) +
                                 R"(, "height": 200, "flags": )" + std::to_string(c.keepAspect ? 16 : 0) + R"(},
          "objects": [{"name": "obj_still", "events": [)" + events + R"(]}],
          "rooms": [{"name": "rm", "width": 200, "height": 200, "instances": [{"object": "obj_still", "x": 0, "y": 0}]}]})";
        // 300 x 200 letterboxes the square room when the aspect is kept.
        const std::string path = WriteJsonGameFile("surface_copy.win", json.c_str());
        ASSERT_FALSE(path.empty());
        Runner_Settings() = CRunSettings();
        std::vector<std::string> args = {"-game", path, "-headless", "-noaudio"};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        ASSERT_TRUE(Runner_PreInit());
        Runner_Init();
        auto* device = dynamic_cast<CGpuNullDevice*>(GR_D3D_Device);
        ASSERT_NE(device, nullptr);
        uint64_t clears = 0;
        Run_MainLoopIteration();
        EXPECT_EQ(SurfaceCopyMask(device, &clears), c.copyMask) << c.square << c.keepAspect << c.namesTarget;
        EXPECT_EQ(clears, c.clears) << c.square << c.keepAspect << c.namesTarget;
        Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
        Runner_Settings() = CRunSettings();
        std::remove(path.c_str());
    }
}

// A view-space UI layer is laid out in the size of the view it is drawn in (the camera's view), not
// in the culling rectangle, which is wider by its margins; a turned view's bounding box is wider
// still.
TEST(ViewSpaceUILayer, IsLaidOutInTheSizeOfTheView)
{
    for (int angle : {0, 30}) {
        SCOPED_TRACE(angle);
        const std::string json = R"({"name": "hud", "rooms": [{"name": "rm", "width": 1000, "height": 1000,
          "views_enabled": true, "views": [{"view": [40, 60, 300, 200], "port": [0, 0, 640, 480]}],
          "creation_code": "pushi.e )" + std::to_string(angle) + R"(\nconv.i.v\npushi.e 0\nconv.i.v\ncall.i view_get_camera/1\ncall.i camera_set_view_angle/2\npopz.v"}],
          "ui_layers": [{"name": "Hud", "type": 2, "children": [{"kind": "panel", "name": "fill", "width": "100%", "height": "100%"}]}]})";
        const std::string path = WriteJsonGameFile("view_space_ui.win", json.c_str());
        ASSERT_FALSE(path.empty());
        Runner_Settings() = CRunSettings();
        std::vector<std::string> args = {"-game", path, "-headless", "-noaudio"};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        ASSERT_TRUE(Runner_PreInit());
        Runner_Init();
        Run_MainLoopIteration();
        ASSERT_EQ(UILayer_GetList().size(), 1u);
        vx::uilayer::UILayer* hud = UILayer_GetList()[0];
        ASSERT_EQ(FlexPanel_GetChildCount(hud->node), 1);
        auto* fill =
            static_cast<vx::uilayer::UILayerContainer*>(FlexPanel_GetUIObject(FlexPanel_GetChild(hud->node, 0)));
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->rect.x0, 0);
        EXPECT_EQ(fill->rect.y0, 0);
        EXPECT_EQ(fill->rect.x1, 299);
        EXPECT_EQ(fill->rect.y1, 199);
        Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
        Runner_Settings() = CRunSettings();
        std::remove(path.c_str());
    }
}

TEST_F(FrameTest, EachVisibleViewDrawsTheRoomOnceBetweenOnePreDrawAndOneGuiPass)
{
    Run_RequestRoom(1);
    Frame();
    ASSERT_EQ(Run_GetCurrentRoomIndex(), 1);
    Run_SetEventHook([](CInstance*, int32_t type, int32_t subtype) {
        if (type == 8 && subtype == 0) g_trace.push_back("view" + std::to_string(Run_GetViewCurrent()));
    });
    Trace t = Frame();
    Run_SetEventHook(nullptr);
    // obj_q draws once per view and its GUI once.
    EXPECT_EQ(Join(t), "view0 draw:100010 view1 draw:100010 gui:100010");
    EXPECT_EQ(Run_GetViewCurrent(), 0);
}

// A script may put a port at the end of the int32 range: its far edge is held there rather than
// wrapping negative, so the render size is the largest allowed, and frames with it still draw.
TEST_F(FrameTest, APortAtTheEndOfTheIntegerRangeAsksForTheLargestRenderSize)
{
    Run_RequestRoom(1);
    Frame();
    Frame();
    ASSERT_EQ(Run_GetCurrentRoomIndex(), 1);
    RoomView* v = g_RunRoom->views[1];
    v->portX = v->portW = INT32_MAX;
    v->portY = INT32_MIN;
    Room_UpdateRenderSize();
    int32_t w = 0, h = 0;
    ASSERT_TRUE(AppSurface_GetPendingResize(&w, &h));
    EXPECT_EQ(w, 16384);
    EXPECT_EQ(h, 240);
    Trace t = Frame();
    EXPECT_TRUE(std::find(t.begin(), t.end(), "gui:100010") != t.end()) << Join(t);
}

// Two 320 x 240 ports side by side drawn into an application surface twice their extent (a game that
// renders its views at full size): the pointer is still mapped through the port it is over, at
// the same place within it as on the window, whatever the surface's size.
TEST_F(FrameTest, ThePointerMapsThroughThePortItIsOverWhenTheSurfaceIsLargerThanThePorts)
{
    Run_RequestRoom(1);
    Frame();
    Frame();  // the first drawn frame of the room fills the port table
    ASSERT_EQ(Run_GetCurrentRoomIndex(), 1);
    static int32_t s_x, s_y;
    Window_SetMouseSource([](int32_t, int32_t* x, int32_t* y) {
        *x = s_x;
        *y = s_y;
        return true;
    });
    const int32_t cw = Window_GetClientWidth(), ch = Window_GetClientHeight();
    ASSERT_GT(cw, 0);
    ASSERT_GT(ch, 0);
    auto at = [&](double fx, double fy) {
        s_x = int32_t(fx * cw);
        s_y = int32_t(fy * ch);
        const int32_t rx = Window_GetMouseRoomX(0), ry = Window_GetMouseRoomY(0);
        const int32_t v = Window_FindViewAt(s_x, s_y);
        // The way back, room -> window, is the inverse: the room point lands on the window point
        // (up to the pixel the way in dropped).
        int32_t wx = 0, wy = 0;
        Window_MapFromView(v, float(rx), float(ry), &wx, &wy);
        EXPECT_NEAR(wx, s_x, 1.0 + double(cw) / 320) << fx << "," << fy;
        EXPECT_NEAR(wy, s_y, 1.0 + double(ch) / 120) << fx << "," << fy;
        return std::to_string(v) + ":" + std::to_string(rx) + "," + std::to_string(ry);
    };
    // What the surface of the ports' own size gives is what every size must give.
    const std::string left = at(0.25, 0.5), right = at(0.75, 0.5), corner = at(0.125, 0.25);
    // Each port's centre is its view's centre (both views show the room's 640 x 480 from its origin).
    EXPECT_EQ(left, "0:320,240");
    EXPECT_EQ(right, "1:320,240");
    for (const auto& size : {std::pair{1280, 480}, std::pair{320, 120}}) {
        AppSurface_RequestResize(size.first, size.second);
        Frame();
        Frame();
        int32_t w = 0, h = 0;
        AppSurface_GetSize(&w, &h);
        ASSERT_EQ(w, size.first);
        EXPECT_EQ(at(0.25, 0.5), left) << w;
        EXPECT_EQ(at(0.75, 0.5), right) << w;
        EXPECT_EQ(at(0.125, 0.25), corner) << w;
        // A room point read back from the drawn surface (draw_getpixel_ext) is its port point
        // scaled as the ports are drawn: each view's centre is its port's centre on the surface.
        int32_t tx = 0, ty = 0;
        Window_MapViewToTarget(0, 320, 240, &tx, &ty);
        EXPECT_EQ(tx, w / 4) << w;
        EXPECT_EQ(ty, h / 2) << w;
        Window_MapViewToTarget(1, 320, 240, &tx, &ty);
        EXPECT_EQ(tx, w * 3 / 4) << w;
    }
    Window_SetMouseSource(nullptr);
}

TEST_F(FrameTest, DrawingCanBeSwitchedOffAndInstancesWithoutADrawEventUseTheDefaultDrawHook)
{
    static std::vector<int32_t> drawn;
    drawn.clear();
    Run_SetDefaultDrawHook([](CInstance* i) { drawn.push_back(i->id); });
    CInstance* plain = CRoom::CreateInstance(g_RunRoom, 0, 0, 3);
    ASSERT_NE(plain, nullptr);
    Frame();
    EXPECT_TRUE(drawn.empty());  // no sprite: nothing to draw
    plain->sprite_index = 0;
    Frame();
    // Only the instance without a draw event of its own reaches the hook.
    EXPECT_EQ(drawn, std::vector<int32_t>{plain->id});
    Run_SetDrawEnabled(false);
    Trace t = Frame();
    Run_SetDrawEnabled(true);
    EXPECT_EQ(Join(t), "begin:100001 step:100001 end:100001");
    Run_SetDefaultDrawHook(nullptr);
}

TEST_F(FrameTest, NoKeyFiresEveryFrameWithoutAHeldKeyAndKeysBelowEightNeverFire)
{
    std::vector<std::pair<int32_t, int32_t>> seen;
    static std::vector<std::pair<int32_t, int32_t>>* out;
    out = &seen;
    Run_SetEventHook([](CInstance*, int32_t type, int32_t subtype) {
        if (type == 5 || type == 9 || type == 10) out->push_back({type, subtype});
    });
    // obj_p listens to keyboard A only; no object listens to "no key", so nothing else fires.
    IO_OnKeyDown(7);
    IO_OnKeyDown(65);
    Frame();
    IO_OnKeyUp(7);
    IO_OnKeyUp(65);
    Frame();
    Frame();
    Run_SetEventHook(nullptr);
    std::vector<std::pair<int32_t, int32_t>> want = {{5, 65}, {9, 65}, {10, 65}};
    EXPECT_EQ(seen, want);
}

// One pass of the main loop with pacing on the fake clock ticks the frame timer once.
TEST_F(FrameTest, PacedIterationTicksTheFrameTimerOncePerFrame)
{
    FakeClockScope fake;
    // Sleep timing: the waits then run on the fake clock (vsync counting waits in the present).
    const int32_t method = g_FramePacer.timingMethod;
    g_FramePacer.timingMethod = kTimingMethodSleep;
    Run_SetPacing(true);
    g_FrameTimer.SetFPS(30);
    const int64_t accumulated = g_FrameTimer.GetAccumulated();
    for (int k = 0; k < 3; ++k) Frame();
    EXPECT_EQ(g_FrameTimer.GetAccumulated() - accumulated, 3 * 33333);
    EXPECT_GE(fake.clock.now, 2 * 33333);
    Run_SetPacing(false);
    g_FramePacer.timingMethod = method;
}

// On the stepped clock nothing waits, yet every frame is still counted and timed: after two
// seconds of frames `fps` reads the 60 frames of the last whole second and `fps_real` the rate one
// step of 1/60 s of work allows.
class FixedStepFrameTest : public FrameTest {
protected:
    void SetUp() override
    {
        fixedStep = true;
        FrameTest::SetUp();
    }
};

TEST_F(FixedStepFrameTest, FramesAreCountedForFpsThoughNothingWaits)
{
    auto read = [](const char* name) {
        RValue v;
        EXPECT_TRUE(Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find(name), kBuiltinNoArrayIndex, &v)) << name;
        return v.val;
    };
    for (int k = 0; k < 2 * 60 + 1; ++k) Frame();
    EXPECT_EQ(read("fps"), 60.0);
    EXPECT_NEAR(read("fps_real"), 60.0, 0.01);
}

// The count of instances that can draw, which lets the draw walk skip instance elements while it
// is 0, against a count made here from the room's lists; and what each frame draws. Every change
// that can make an instance start or stop drawing is made through the built-ins or setters a game
// uses: the visible variable, instance_change, moving to another depth and layer, deactivation,
// destruction.
int32_t VisibleInRoom()
{
    int32_t n = 0;
    for (const RoomInstanceList* list : {&g_RunRoom->active, &g_RunRoom->deactivated})
        for (CInstance* i = list->head; i; i = i->next)
            if ((i->instFlags & kInstVisible) && !(i->instFlags & kInstDestroyed)) ++n;
    return n;
}

std::string DrawsOf(const Trace& t)
{
    std::string s;
    for (const std::string& e : t)
        if (e.rfind("draw:", 0) == 0) s += (s.empty() ? "" : " ") + e;
    return s;
}

// The motion walk moves an instance whose speed, friction or gravity is not 0 as the float compares
// say: NaN is not 0, -0 is 0.
TEST_F(FrameTest, MotionRunsForEverySpeedThatIsNotZero)
{
    CInstance* p = Instance_FindById(100001);
    ASSERT_TRUE(p);
    const float nan = std::nanf("");
    struct Case {
        float hspeed, vspeed, gravity;
        bool moves;
    } cases[] = {{0, 0, 0, false},          {-0.0f, -0.0f, -0.0f, false}, {-0.0f, 2, 0, true},   {3, -0.0f, 0, true},
                 {nan, 0, 0, true},         {0, -INFINITY, 0, true},       {0, 0, 1, true},        {0, 0, nan, true},
                 {-0.0f, 0, -0.0f, false}};
    for (const Case& c : cases) {
        p->friction = 0;
        p->gravity = c.gravity;
        p->gravity_direction = 270;
        p->SetPosition(100, 100);
        p->hspeed = c.hspeed;
        p->vspeed = c.vspeed;
        Instance_NoteMotion();  // written in place: the walk is told, as every such writer tells it
        Run_Update();
        EXPECT_EQ(!(p->x == 100 && p->y == 100), c.moves) << c.hspeed << " " << c.vspeed << " " << c.gravity;
    }
}

// With the profiler on, each pass of the frame is an engine region of its own, the update passes
// inside the game step and the view's layers inside the room's drawing.
TEST_F(FrameTest, ProfiledFrameRecordsEachPassAsAnEngineRegion)
{
    struct ProfilerOff {
        ~ProfilerOff() { Profiler::Free(); }
    } off;
    Profiler::Init(nullptr, 0);
    Profiler::SetEnabled(true);
    Frame();
    auto find = [](int32_t parent, uint32_t region) {
        const ProfilerNode* p = Profiler::Node(parent);
        for (int32_t k = p ? p->firstChild : -1; k >= 0; k = Profiler::Node(k)->nextSibling)
            if (Profiler::Node(k)->id == ((kProfilerKindEngine << 28) | region)) return k;
        return -1;
    };
    const int32_t step = find(0, kProfRegionDoAStep);
    ASSERT_GE(step, 0);
    for (uint32_t region : {kProfRegionHandleStep, kProfRegionHandleAlarm, kProfRegionHandleMouse,
                            kProfRegionHandleInstanceMovement, kProfRegionHandleOther, kProfRegionHandleCollision,
                            kProfRegionParticleUpdateAll}) {
        const int32_t k = find(step, region);
        ASSERT_GE(k, 0) << Profiler_RegionName(region);
        EXPECT_GE(Profiler::Node(k)->calls, 1u) << Profiler_RegionName(region);
    }
    // Three step passes (begin, step, end) in one node.
    EXPECT_EQ(Profiler::Node(find(step, kProfRegionHandleStep))->calls, 3u);
    const int32_t draw = find(step, kProfRegionDrawRoom);
    ASSERT_GE(draw, 0);
    EXPECT_GE(find(draw, kProfRegionDrawTheRoom), 0);
    EXPECT_GE(find(step, kProfRegionUpdateActiveLists), 0);
}

// self.name = v for a built-in variable, through the variable's own setter (as game code writes it).
static void SetBuiltInReal(CInstance* self, const char* name, double v)
{
    RValue value;
    RValue_SetReal(&value, v);
    Variable_SetValueDirect(self, Variable_BuiltIn_Find(name), kArrayWholeValue, &value);
}

// Motion given during the frame, after its first walk found nothing moving, still moves the
// instance in that frame's motion pass, whichever way the game gives it.
TEST_F(FrameTest, MotionGivenDuringTheFrameMovesInThatFrame)
{
    CInstance* p = Instance_FindById(100001);
    CInstance* q = Instance_FindById(100002);
    ASSERT_TRUE(p && q);
    struct Case {
        const char* how;
        std::function<void(CInstance*)> give;
        CInstance* mover;
        float x, y;
    };
    const Case cases[] = {
        {"hspeed", [&](CInstance* self) { SetBuiltInReal(self, "hspeed", 3); }, p, 103, 100},
        {"vspeed", [&](CInstance* self) { SetBuiltInReal(self, "vspeed", -2); }, p, 100, 98},
        {"speed", [&](CInstance* self) { SetBuiltInReal(self, "speed", 4); }, p, 104, 100},
        {"gravity", [&](CInstance* self) { SetBuiltInReal(self, "gravity", 1); }, p, 100, 101},
        {"motion_add", [](CInstance* self) { CallBuiltin("motion_add", {Real(0), Real(5)}, self); }, p, 105, 100},
        {"activation", [&](CInstance*) { CallBuiltin("instance_activate_object", {Real(q->id)}); }, q, 7, 0},
    };
    // q waits deactivated, already moving: the frame's first walk does not see it.
    CallBuiltin("instance_deactivate_object", {Real(q->id)});
    Frame();
    q->SetPosition(0, 0);
    q->hspeed = 7;
    for (const Case& c : cases) {
        p->SetPosition(100, 100);
        p->hspeed = p->vspeed = p->speed = p->direction = p->friction = p->gravity = 0;
        p->gravity_direction = 270;
        Frame();  // at rest through a whole frame
        ASSERT_EQ(p->x, 100) << c.how;
        g_actions["step:" + std::to_string(g_frame + 1)] = c.give;
        Frame();
        EXPECT_EQ(c.mover->x, c.x) << c.how;
        EXPECT_EQ(c.mover->y, c.y) << c.how;
    }
}

// Motion given between frames, after frames whose first walk found nothing moving, moves the
// instance in the next frame, whichever way the game gives it.
TEST_F(FrameTest, MotionGivenBetweenFramesAfterFramesAtRestMovesInTheNext)
{
    CInstance* p = Instance_FindById(100001);
    ASSERT_TRUE(p);
    struct Case {
        const char* how;
        std::function<void()> give;
        float x, y;
    } cases[] = {
        {"hspeed", [&] { SetBuiltInReal(p, "hspeed", 3); }, 103, 100},
        {"gravity", [&] { SetBuiltInReal(p, "gravity", 1); }, 100, 101},
        {"motion_add", [&] { CallBuiltin("motion_add", {Real(0), Real(5)}, p); }, 105, 100},
    };
    for (const Case& c : cases) {
        SetBuiltInReal(p, "speed", 0);
        SetBuiltInReal(p, "gravity", 0);
        p->SetPosition(100, 100);
        Frame();
        Frame();  // two frames at rest: the second's walk knows nothing moves
        ASSERT_EQ(p->x, 100) << c.how;
        c.give();
        Frame();
        EXPECT_EQ(p->x, c.x) << c.how;
        EXPECT_EQ(p->y, c.y) << c.how;
    }
}

TEST_F(FrameTest, TheDrawWalkSkipsInstancesOnlyWhileNoneCanDraw)
{
    CInstance* p = Instance_FindById(100001);
    CInstance* q = Instance_FindById(100002);
    CInstance* hidden = Instance_FindById(100003);
    ASSERT_TRUE(p && q && hidden);
    const int32_t visibleVar = Variable_BuiltIn_Find("visible");
    ASSERT_GE(visibleVar, 0);
    auto setVisible = [&](CInstance* i, bool on) {
        RValue v = Real(on ? 1 : 0);
        ASSERT_TRUE(Variable_BuiltIn_Set(i, visibleVar, kArrayWholeValue, &v));
    };
    const int32_t depthVar = Variable_BuiltIn_Find("depth");
    ASSERT_GE(depthVar, 0);
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* draws;  // the draw events of the next frame, back to front
        int32_t count;      // instances that can draw
    };
    const Step steps[] = {
        {"start", [] {}, "draw:100002 draw:100001", 2},
        {"hide both", [&] { setVisible(p, false); setVisible(q, false); }, "", 0},
        {"show the hidden one", [&] { setVisible(hidden, true); }, "draw:100003", 1},
        {"to a depth of its own", [&] {
             RValue d = Real(-50);
             Variable_BuiltIn_Set(hidden, depthVar, kArrayWholeValue, &d);
         }, "draw:100003", 1},
        {"to q's layer", [&] { CallBuiltin("layer_add_instance", {Real(q->layer), Real(hidden->id)}); }, "draw:100003", 1},
        {"deactivated", [&] { CallBuiltin("instance_deactivate_object", {Real(hidden->id)}); }, "", 1},
        {"activated", [&] { CallBuiltin("instance_activate_object", {Real(hidden->id)}); }, "draw:100003", 1},
        {"hidden again", [&] { setVisible(hidden, false); }, "", 0},
        // instance_change takes the new object's visibility: obj_p is visible, obj_hidden is not.
        {"q becomes obj_p", [&] { CallBuiltin("instance_change", {Real(0), Real(0)}, q); }, "draw:100002", 1},
        {"q becomes obj_hidden", [&] { CallBuiltin("instance_change", {Real(2), Real(0)}, q); }, "", 0},
        {"show p", [&] { setVisible(p, true); }, "draw:100001", 1},
        {"p destroyed", [&] { CallBuiltin("instance_destroy", {}, p); }, "", 0},
    };
    for (const Step& step : steps) {
        step.change();
        Trace t = Frame();
        EXPECT_EQ(DrawsOf(t), step.draws) << step.what;
        EXPECT_EQ(Instance_DrawableCount(), step.count) << step.what;
        if (VisibleInRoom() > 0) {
            EXPECT_GT(Instance_DrawableCount(), 0) << step.what;
        }
    }
}

// While no instance can draw, the other elements of a layer that also lists instances still draw.
TEST_F(FrameTest, OtherElementsOfALayerStillDrawWhileNoInstanceCan)
{
    CInstance* p = Instance_FindById(100001);
    CInstance* q = Instance_FindById(100002);
    ASSERT_TRUE(p && q);
    p->SetVisible(false);
    q->SetVisible(false);
    ASSERT_EQ(Instance_DrawableCount(), 0);
    CallBuiltin("layer_background_create", {Real(q->layer), Real(-1)});
    const int64_t before = Layer_GetDrawnElementCount();
    EXPECT_EQ(DrawsOf(Frame()), "");
    EXPECT_EQ(Layer_GetDrawnElementCount() - before, 1);
}

// The executable: the start-up steps with their console texts in order, the first room entered
// (its create event prints), a headless run stops there; a missing file exits with 1.
std::string RunRunner(const std::vector<std::string>& args, int* exitCode)
{
    return RunRunnerProcess(KZ_RUNNER_EXE, args, exitCode);
}

std::string WriteJsonGame(const char* file, const char* json) { return WriteJsonGameFile(file, json); }

// Starts a game file headless in this process, without pacing, from default settings; true when it
// runs. EndJsonGame ends it, resets the globals and settings and removes the file.
bool StartJsonGame(const std::string& game)
{
    if (game.empty()) return false;
    Runner_Settings() = CRunSettings();
    std::vector<std::string> args = {"-game", game, "-headless"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    if (!Runner_PreInit()) return false;
    Runner_Init();
    return Run_IsRunning();
}

void EndJsonGame(const std::string& game)
{
    Run_EndGame();
    Runner_Shutdown();
    Run_ResetGlobals();
    Runner_Settings() = CRunSettings();
    std::remove(game.c_str());
}

const char* kHelloJson = R"({
  "name": "startup",
  "objects": [{"name": "obj_hi", "events": [
    {"type": "create", "asm": "push.s \"first room entered\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v"},
    {"type": "draw", "subtype": 0, "asm": "push.s \"byte-code draw\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v"},
    {"type": "draw", "subtype": 64, "asm": "push.s \"byte-code gui\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v"}]}],
  "rooms": [{"name": "rm_first", "instances": [{"object": "obj_hi", "x": 0, "y": 0}]}]
})";

TEST(RunnerExecutable, PrintsTheStartUpStepsInOrderAndEntersTheFirstRoom)
{
    std::string game = WriteJsonGame("startup.win", kHelloJson);
    ASSERT_FALSE(game.empty());
    std::string log = std::string(KZ_TEST_BINARY_DIR) + "/startup_" + std::to_string(getpid()) + ".log";
    int code = -1;
    std::string out = RunRunner({"-game", game, "-headless", "-debugoutput", log}, &code);
    EXPECT_EQ(code, 0) << out;
    const char* const steps[] = {
        "Create Error Form\n",
        "\n***************************************\n*     Tavro Games Runner v",
        "Get Resolution\n",
        "InitVXLFunctions\n",
        "Game..Math..Graphic..File..Resource..Interaction..3D..Particle..Misc..Time..DS..Sound..Physics..Gamepad.."
        "Buffers..Networking..Shaders..Tavro..Multiplayer..Fini\n",
        "Create Window\n",
        "Init Graphics\n",
        "GR_D3D_Init()\n",
        "Tileset_InitTextures()\n",
        "Sprite_InitTextures()\n",
        "IO Init\n",
        "Process Messages\n",
        "Splash!\n",
        "Start Frame\n",
        "Part Create Textures\n",
        "Debug Init Remote Interface\n",
        "VM Init\n",
        "Create Load Form\n",
        "Do The Work\n",
        "Variable_Global_Init()\n",
        "PrepareGame()\n",
        "Run_Start\n",
        "Done ObjectLists\n",
        "About to startroom\n",
        "first room entered\n",
        "**********************************.\nEntering main loop.\n**********************************.\n",
    };
    size_t at = 0;
    for (const char* s : steps) {
        size_t found = out.find(s, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << s << "\n--- output ---\n" << out;
        at = found;
    }
    // The system timer period is set before start-up and ended after shutdown.
    EXPECT_LT(out.find("Setting scheduler resolution to 1\n"), out.find("Create Error Form\n"));
    // Headless: no frame ran, so nothing was drawn.
    EXPECT_EQ(out.find("byte-code draw"), std::string::npos);
    EXPECT_NE(out.find("Unsetting previous scheduler resolution of 1\n"), std::string::npos);
    std::remove(log.c_str());
    std::remove(game.c_str());
}

TEST(RunnerExecutable, RunsFramesAndByteCodeDrawEventsThenEndsThroughGameEnd)
{
    std::string game = WriteJsonGame("frames.win", kHelloJson);
    ASSERT_FALSE(game.empty());
    // With a window (offscreen here), and headless: "-frames" asks a headless run for frames too.
    for (bool headless : {false, true}) {
        int code = -1;
        std::vector<std::string> args = {"-game", game, "-frames", "3"};
        if (headless) args.push_back("-headless");
        std::string out = RunRunner(args, &code);
        EXPECT_EQ(code, 0) << out;
        size_t draws = 0, guis = 0;
        for (size_t p = out.find("byte-code draw"); p != std::string::npos; p = out.find("byte-code draw", p + 1)) ++draws;
        for (size_t p = out.find("byte-code gui"); p != std::string::npos; p = out.find("byte-code gui", p + 1)) ++guis;
        EXPECT_EQ(draws, 3u) << out;
        EXPECT_EQ(guis, 3u);
        EXPECT_LT(out.find("byte-code draw"), out.find("byte-code gui"));
    }
    std::remove(game.c_str());
}

TEST(RunnerExecutable, AMissingGameFileExitsWithOneAndTheMessage)
{
    int code = -1;
    std::string missing = std::string(KZ_TEST_BINARY_DIR) + "/no_such_game.win";
    std::string out = RunRunner({"-game", missing, "-headless"}, &code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("Unable to find game!!: " + missing), std::string::npos) << out;
    // No game at all, headless: the usage line and 1, without asking anyone.
    out = RunRunner({"-headless"}, &code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("usage: runner -game <data file>"), std::string::npos) << out;
    // Not headless but no display: the open-game dialog answers on the console and does not wait.
    out = RunRunner({}, &code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("No game data file: run with -game <data file>"), std::string::npos) << out;
}

// Byte code for `name(args...)` with its result discarded: arguments are pushed last first.
std::string CallAsm(const char* name, const std::vector<double>& args)
{
    std::string code;
    for (size_t k = args.size(); k-- > 0;) code += "push.d " + std::to_string(args[k]) + "\\nconv.d.v\\n";
    return code + "call.i " + name + "/" + std::to_string(args.size()) + "\\npopz.v\\n";
}

// Reads and removes a PNG the runner wrote.
bool TakePng(const std::string& png, uint32_t* w, uint32_t* h, std::vector<uint8_t>* rgba)
{
    std::vector<uint8_t> file;
    if (FILE* f = std::fopen(png.c_str(), "rb")) {
        char b[4096];
        size_t n;
        while ((n = std::fread(b, 1, sizeof b, f)) > 0) file.insert(file.end(), b, b + n);
        std::fclose(f);
    }
    std::remove(png.c_str());
    std::string why;
    const bool ok = GpuPng_ReadRGBA(file.data(), file.size(), w, h, rgba, &why);
    EXPECT_TRUE(ok) << why;
    return ok;
}

// The game's window colour reaches the window: with views and the clear-viewport-background flag
// (and no display clear), the parts of a 64 x 48 window outside its two 32 x 24 ports show it, and
// window_get_colour gives it at the first create event. A create event that sets another colour
// wins from then on. Each port draws its view of a red room.
TEST(RunnerExecutable, TheWindowColourOfTheOptionsClearsWhatNoPortCovers)
{
    struct Case {
        const char* setInCreate;  // extra create code
        uint32_t expected;        // 0xBBGGRR shown outside the ports
    };
    const Case cases[] = {{"", 0x406080}, {"set", 0x00FF00}};
    for (const Case& c : cases) {
        std::string create = "call.i window_get_colour/0\\ncall.i show_debug_message/1\\npopz.v\\n";
        if (*c.setInCreate) create += CallAsm("window_set_colour", {double(0x00FF00)});
        const std::string draw = CallAsm("draw_rectangle_colour", {0, 0, 127, 95, 255, 255, 255, 255, 0});
        const std::string json = R"({
          "name": "wincolour", "window": {"width": 64, "height": 48},
          "options": {"window_colour": "0x406080"},
          "objects": [{"name": "obj_probe", "events": [{"type": "create", "asm": ")" + create + R"("},
                                                     {"type": "draw", "subtype": 0, "asm": ")" + draw + R"("}]}],
          "rooms": [{"name": "rm", "width": 128, "height": 96, "views_enabled": true,
                     "clear_window": true, "clear_display": false,
                     "views": [{"visible": true, "view": [0, 0, 64, 48], "port": [0, 0, 32, 24]},
                               {"visible": true, "view": [64, 48, 64, 48], "port": [32, 24, 32, 24]}],
                     "instances": [{"object": "obj_probe", "x": 0, "y": 0}]}]
        })";
        const std::string game = WriteJsonGame("wincolour.win", json.c_str());
        ASSERT_FALSE(game.empty());
        const std::string png = std::string(KZ_TEST_BINARY_DIR) + "/wincolour_" + std::to_string(getpid()) + ".png";
        std::remove(png.c_str());
        int code = -1;
        // The GL driver keeps a little memory to the end: the leak check is the device tests' job.
        const std::string out = RunRunnerProcess(KZ_RUNNER_EXE, {"-game", game, "-headless", "-frames", "2", "-lastframe", png},
                                                 &code, {AsanOptionsWithoutLeakCheck()});
        std::remove(game.c_str());
        if (out.find("Failed to create the graphics device") != std::string::npos)
            KZ_NO_GL_CONTEXT("the window colour is read from the offscreen GL device's last frame");
        ASSERT_EQ(code, 0) << out;
        EXPECT_NE(out.find("\n4219008\n"), std::string::npos) << out;  // 0x406080
        std::vector<uint8_t> rgba;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(TakePng(png, &w, &h, &rgba));
        ASSERT_EQ(w, 64u);
        ASSERT_EQ(h, 48u);
        auto pixel = [&](int x, int y) {
            const uint8_t* p = &rgba[(size_t(y) * w + size_t(x)) * 4];
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;  // as 0xBBGGRR
        };
        // Outside the ports (top right, bottom left) the window colour; inside them the red room.
        for (auto [x, y] : {std::pair{48, 8}, {60, 2}, {8, 36}, {30, 46}})
            EXPECT_EQ(pixel(x, y), c.expected) << c.setInCreate << " at " << x << "," << y;
        for (auto [x, y] : {std::pair{8, 8}, {48, 36}})
            EXPECT_EQ(pixel(x, y), 0x0000FFu) << c.setInCreate << " at " << x << "," << y;
    }
}

// A room drawn straight into the window shows what the same room drawn through the application
// surface shows: the window colour, an opaque rectangle and a half-transparent one blended over it
// and over the clear, on the offscreen GL device. Naming the current target in a create event keeps
// the surface; the two last frames must be equal texel for texel.
TEST(RunnerExecutable, ARoomDrawnStraightIntoTheWindowLooksAsThroughTheApplicationSurface)
{
    const std::string draw = CallAsm("draw_set_alpha", {1}) +
                             CallAsm("draw_rectangle_colour", {4, 4, 40, 30, 255, 255, 255, 255, 0}) +
                             CallAsm("draw_set_alpha", {0.5}) +
                             CallAsm("draw_rectangle_colour", {20, 10, 60, 44, 0xFF00, 0xFF00, 0xFF0000, 0xFF0000, 0});
    std::vector<uint8_t> frames[2];
    for (int namesTarget = 0; namesTarget < 2; ++namesTarget) {
        const std::string create = namesTarget ? R"({"type": "create", "asm": "call.i surface_get_target/0\npopz.v"},)" : "";
        const std::string json = R"({
          "name": "straight", "window": {"width": 64, "height": 48},
          "options": {"window_colour": "0x406080"},
          "objects": [{"name": "obj_probe", "events": [)" + create + R"({"type": "draw", "subtype": 0, "asm": ")" + draw + R"("}]}],
          "rooms": [{"name": "rm", "width": 64, "height": 48, "instances": [{"object": "obj_probe", "x": 0, "y": 0}]}]
        })";
        const std::string game = WriteJsonGame("straight.win", json.c_str());
        ASSERT_FALSE(game.empty());
        const std::string png = std::string(KZ_TEST_BINARY_DIR) + "/straight_" + std::to_string(getpid()) + ".png";
        std::remove(png.c_str());
        int code = -1;
        const std::string out = RunRunnerProcess(KZ_RUNNER_EXE, {"-game", game, "-headless", "-frames", "2", "-lastframe", png},
                                                 &code, {AsanOptionsWithoutLeakCheck()});
        std::remove(game.c_str());
        if (out.find("Failed to create the graphics device") != std::string::npos)
            KZ_NO_GL_CONTEXT("the two ways of drawing are compared on the offscreen GL device's last frame");
        ASSERT_EQ(code, 0) << out;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(TakePng(png, &w, &h, &frames[namesTarget]));
        ASSERT_EQ(w, 64u);
        ASSERT_EQ(h, 48u);
    }
    auto pixel = [&](const std::vector<uint8_t>& rgba, int x, int y) {
        const uint8_t* p = &rgba[(size_t(y) * 64 + size_t(x)) * 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;  // as 0xBBGGRR
    };
    EXPECT_EQ(pixel(frames[0], 62, 2), 0x406080u);  // the clear
    EXPECT_EQ(pixel(frames[0], 8, 8), 0x0000FFu);   // the opaque rectangle
    EXPECT_NE(pixel(frames[0], 30, 20), 0x0000FFu); // blended over it
    EXPECT_TRUE(frames[0] == frames[1]);
}

}  // namespace

namespace {

struct Seen {
    static inline std::vector<std::string> events;
    static void Hook(CInstance*, int32_t type, int32_t subtype)
    {
        if (type == 7 || type == 6) events.push_back(std::to_string(type) + "," + std::to_string(subtype));
    }
};

}  // namespace

// Every option of the data file reaches what uses it. Each row runs a one-room game twice, with the
// writer's default options and with the row's flag bit or constant, and reads the effect back
// through a built-in, the window or a frame.
TEST(GameOptions, EachOptionOfTheDataFileReachesItsConsumer)
{
    const uint64_t base = (1ull << 4) | (1ull << 9) | (1ull << 29);  // the writer's default flags
    auto window = [] { return Run_GetWindow()->GetSink(); };
    auto framesWhileUnfocused = [&] {
        window()->OnFocus(false);
        const int64_t before = Run_GetFrameCount();
        Run_MainLoopIteration();
        window()->OnFocus(true);
        return Run_GetFrameCount() - before;
    };
    struct Row {
        const char* option;  // "bit N" flips flag bit N; otherwise the text of an "options" entry
        std::function<int64_t()> probe;
        int64_t without, with;
    };
    const Row rows[] = {
        {"\"window_colour\": \"0x123456\"", [] { return int64_t(Window_GetColour()); }, 0, 0x123456},
        {"bit 0", [] { return int64_t(Window_GetFullscreen()); }, 0, 1},
        {"bit 4", [] { return int64_t(Run_GetWindow()->GetCursor() == kCursorNone); }, 0, 1},
        {"bit 9", [&] { window()->OnFullscreenToggleRequested(); return int64_t(Window_GetFullscreen()); }, 1, 0},
        {"bit 15", framesWhileUnfocused, 1, 0},
        // Paused or not, the unfocused iteration still presents (the last picture stays on screen).
        {"bit 15", [&] {
             window()->OnFocus(false);
             const int before = Graphics_GetPresentCount();
             Run_MainLoopIteration();
             window()->OnFocus(true);
             return int64_t(Graphics_GetPresentCount() - before);
         }, 1, 1},
        {"bit 27", [] { return int64_t(Collision_IntegerMode()); }, 0, 1},
        {"bit 28", [] { return int64_t(File_SandboxOn()); }, 1, 0},
        {"bit 29", [] { return int64_t(g_ArrayCopyOnWrite); }, 1, 0},
        {"bit 31", [] { return int64_t(String_GetStrictParse()); }, 1, 0},
        {"bit 32", [] { return int64_t(g_VMMethodCallsSetOther); }, 1, 0},
        {"bit 33", [] { return int64_t(Audio_GetThrowOnError()); }, 1, 0},
        {"\"constants\": {\"@@DrawColour\": \"0xFF0000\"}",
         [] { return int64_t(CallBuiltin("draw_get_colour", {}).val); }, 0xFFFFFF, 0xFF0000},
        {"\"constants\": {\"@@SleepMargin\": \"3\"}", [] { return int64_t(Timing_GetSleepMargin()); }, 10, 3},
    };
    for (const Row& row : rows) {
        int64_t seen[2] = {-1, -1};
        for (int with = 0; with < 2; ++with) {
            uint64_t flags = base;
            std::string extra;
            if (with && std::strncmp(row.option, "bit ", 4) == 0) flags ^= 1ull << std::atoi(row.option + 4);
            else if (with) extra = std::string(", ") + row.option;
            const std::string json = R"({"name": "opts", "options": {"flags": )" + std::to_string(flags) + extra +
                                     R"(}, "rooms": [{"name": "rm"}]})";
            const std::string game = WriteJsonGame("opts.win", json.c_str());
            ASSERT_TRUE(StartJsonGame(game)) << row.option;
            seen[with] = row.probe();
            EndJsonGame(game);
            Window_SetFullscreen(false);
            Timing_SetSleepMargin(10);
        }
        EXPECT_EQ(seen[0], row.without) << row.option;
        EXPECT_EQ(seen[1], row.with) << row.option;
    }
}

// Outside room once per leaving, intersect boundary every frame while out (no sprite: the
// position decides), outside view 0 while beyond the view, animation end on a wrap below frame 0,
// and the joystick pass noticing its listener.
TEST(OtherEvents, OutsideBoundaryViewAnimationEndAndJoystickListening)
{
    std::string game = WriteJsonGame("other.win", R"({
      "name": "other",
      "sprites": [{"name": "spr_four", "frames": [null, null, null, null], "size": [8, 8],
                   "version": 1, "speed": 1, "speed_type": 1},
                  {"name": "spr_slow", "frames": [null, null], "size": [8, 8], "version": 1, "speed": 15}],
      "objects": [{"name": "obj_o", "events": [
        {"type": "other", "subtype": 0, "asm": ""}, {"type": "other", "subtype": 1, "asm": ""},
        {"type": "other", "subtype": 7, "asm": ""}, {"type": "other", "subtype": 40, "asm": ""},
        {"type": "mouse", "subtype": 16, "asm": ""}]}],
      "rooms": [{"name": "rm", "width": 100, "height": 100, "views_enabled": true,
                 "views": [{"visible": true, "view": [0, 0, 50, 50], "port": [0, 0, 640, 480]}],
                 "instances": [{"object": "obj_o", "x": 10, "y": 10}]}]
    })");
    ASSERT_TRUE(StartJsonGame(game));
    CInstance* o = g_RunRoom->active.head;
    ASSERT_NE(o, nullptr);
    auto frame = [] {
        Seen::events.clear();
        Run_MainLoopIteration();
        return Join(Seen::events);
    };
    Run_SetEventHook(&Seen::Hook);
    EXPECT_EQ(frame(), "");
    EXPECT_TRUE(Input_LegacyJoystickListening());
    o->SetPosition(70, 10);
    EXPECT_EQ(frame(), "7,40");
    o->SetPosition(150, 10);
    EXPECT_EQ(frame(), "7,0 7,1 7,40");
    EXPECT_EQ(frame(), "7,1 7,40");
    o->SetPosition(20, 20);
    EXPECT_EQ(frame(), "");
    o->SetPosition(-5, 20);
    EXPECT_EQ(frame(), "7,0 7,1 7,40");
    o->SetPosition(20, 20);
    // The view is where its camera looks: moved by a script, the view leaves (20, 20) behind and
    // now covers (80, 20).
    CCamera* camera = CameraManager::GetCamera(g_RunRoom->views[0]->cameraId);
    ASSERT_NE(camera, nullptr);
    camera->viewX = 60;
    camera->dirty = true;
    EXPECT_EQ(frame(), "7,40");
    o->SetPosition(80, 20);
    EXPECT_EQ(frame(), "");
    camera->viewX = 0;
    camera->dirty = true;
    o->SetPosition(20, 20);
    EXPECT_EQ(frame(), "");
    // image_speed -1 on frame 0 of a four-frame sprite wraps to the last frame and fires animation
    // end, in the image step before begin step (the sprite plays one frame per game frame).
    o->sprite_index = 0;
    o->image_index = 0;
    o->image_speed = -1;
    EXPECT_EQ(frame(), "7,7");
    EXPECT_FLOAT_EQ(o->image_index, 3.0f);
    EXPECT_EQ(frame(), "");
    // A playback speed in frames per second advances by speed / game speed x image_speed: 15 / 60 x 2.
    o->sprite_index = 1;
    o->image_index = 0;
    o->image_speed = 2;
    EXPECT_EQ(frame(), "");
    EXPECT_FLOAT_EQ(o->image_index, 0.5f);
    o->sprite_index = -1;
    Run_SetEventHook(nullptr);
    EndJsonGame(game);
}

// The cameras a room makes for its views go when the room is left, also one a script took off
// its view: entering and leaving rooms over and over leaves only the script's own camera. A
// persistent room keeps its views' cameras until it is left as a room that is not persistent.
TEST(RoomCameras, AreFreedAtRoomEndEvenWhenReplacedOnTheirView)
{
    std::string game = WriteJsonGame("roomcams.win", R"({
      "name": "roomcams",
      "objects": [{"name": "obj_o", "events": []}],
      "rooms": [{"name": "rm_a", "width": 100, "height": 100, "views_enabled": true,
                 "views": [{"visible": true, "view": [0, 0, 50, 50], "port": [0, 0, 640, 480]},
                           {"visible": true, "view": [0, 0, 50, 50], "port": [0, 0, 640, 480]}]},
                {"name": "rm_b", "width": 100, "height": 100, "views_enabled": true,
                 "views": [{"visible": true, "view": [0, 0, 50, 50], "port": [0, 0, 640, 480]}]}]
    })");
    ASSERT_TRUE(StartJsonGame(game));
    const int32_t inRoomA = CameraManager::Count();
    CCamera* mine = CameraManager::AddCamera();
    const int32_t mineId = mine->id;
    auto go = [](int32_t room) {
        g_NewRoom = room;
        Run_MainLoopIteration();
    };
    // Every room makes a camera for each of its eight views (rm_b as many as rm_a); the count
    // includes the script's camera from here on.
    for (int round = 0; round < 3; ++round) {
        g_RunRoom->views[0]->cameraId = mineId;  // what view_set_camera does
        go(1);
        EXPECT_EQ(CameraManager::Count(), inRoomA + 1) << round;
        EXPECT_EQ(CameraManager::GetCamera(mineId), mine) << round;
        go(0);
        EXPECT_EQ(CameraManager::Count(), inRoomA + 1) << round;
    }
    // A persistent room's view cameras stay with it while it waits to be entered again.
    g_RunRoom->persistent = true;
    const int32_t keptId = g_RunRoom->views[1]->cameraId;
    CCamera* kept = CameraManager::GetCamera(keptId);
    go(1);
    EXPECT_EQ(CameraManager::Count(), inRoomA + 8 + 1);
    go(0);
    EXPECT_EQ(CameraManager::Count(), inRoomA + 1);
    EXPECT_EQ(CameraManager::GetCamera(g_RunRoom->views[1]->cameraId), kept);
    g_RunRoom->persistent = false;
    go(1);
    EXPECT_EQ(CameraManager::Count(), inRoomA + 1);
    CameraManager::DestroyCamera(mineId);
    EndJsonGame(game);
}

// End of path: an instance made many frames into the room, whose path ends in its first motion
// pass, hears of it in that pass.
TEST(OtherEvents, EndOfPathReachesAnInstanceMadeLateInTheRoom)
{
    std::string game = WriteJsonGame("pathend.win", R"({
      "name": "pathend",
      "paths": [{"name": "pth", "closed": false, "points": [[0, 0], [4, 0]]}],
      "objects": [{"name": "obj_p", "events": [{"type": "other", "subtype": 8, "asm": ""}]}],
      "rooms": [{"name": "rm"}]
    })");
    ASSERT_TRUE(StartJsonGame(game));
    for (int f = 0; f < 20; ++f) Run_MainLoopIteration();
    Run_SetEventHook(&Seen::Hook);
    CInstance* late = CRoom::CreateInstance(g_RunRoom, 0, 0, 0);
    late->StartPath(0, 100, 1, 0, false, 0);
    Seen::events.clear();
    Run_MainLoopIteration();
    EXPECT_EQ(Join(Seen::events), "7,8");
    Run_SetEventHook(nullptr);
    EndJsonGame(game);
}

// An event of the first walk's image step (animation end) that gives an instance further along the
// walk a path record, in a room whose earlier walks found nothing moving: the walk saves that
// instance's previous path position when it reaches it, as in any other frame.
namespace {
CInstance* g_pathTarget = nullptr;
void GivePathOnAnimationEnd(CInstance*, int32_t type, int32_t subtype)
{
    if (type == 7 && subtype == 7 && g_pathTarget) g_pathTarget->PathTimeline()->path_position = 0.5f;
}
}  // namespace

TEST(OtherEvents, AnimationEndInTheFirstWalkGivesAPathToAnInstanceAhead)
{
    std::string game = WriteJsonGame("walkpath.win", R"({
      "name": "walkpath",
      "sprites": [{"name": "spr_four", "frames": [null, null, null, null], "size": [8, 8],
                   "version": 1, "speed": 1, "speed_type": 1}],
      "objects": [{"name": "obj_o", "events": [{"type": "other", "subtype": 7, "asm": ""}]}],
      "rooms": [{"name": "rm", "width": 100, "height": 100,
                 "instances": [{"object": "obj_o", "x": 10, "y": 10}, {"object": "obj_o", "x": 20, "y": 10}]}]
    })");
    ASSERT_TRUE(StartJsonGame(game));
    CInstance* a = g_RunRoom->active.head;
    ASSERT_TRUE(a && a->next);
    CInstance* b = a->next;
    a->sprite_index = 0;
    a->image_index = 0;
    a->image_speed = 0;
    b->sprite_index = -1;
    Run_MainLoopIteration();
    Run_MainLoopIteration();  // at rest: the next walk knows nothing moves
    ASSERT_EQ(b->pathTimeline, nullptr);
    g_pathTarget = b;
    Run_SetEventHook(&GivePathOnAnimationEnd);
    a->image_speed = -1;  // wraps below frame 0 in the next image step: animation end
    Run_MainLoopIteration();
    Run_SetEventHook(nullptr);
    g_pathTarget = nullptr;
    ASSERT_NE(b->pathTimeline, nullptr);
    EXPECT_FLOAT_EQ(b->pathTimeline->path_positionprevious, 0.5f);
    EndJsonGame(game);
}

// The update's walks go to the instance the link names whether or not it is the chunk after the
// one they stand on: a list whose links skip freed chunks and jump back to reused ones still has each
// active instance's previous position saved and its image and motion stepped once per frame.
TEST(UpdateWalks, EveryInstanceIsSteppedOnceWhereverItsNeighbourLies)
{
    std::string game = WriteJsonGame("walklinks.win", R"({
      "name": "walklinks",
      "objects": [{"name": "obj_o", "events": []}],
      "rooms": [{"name": "rm", "width": 1000, "height": 1000, "instances": [
        {"object": "obj_o", "x": 0, "y": 0}, {"object": "obj_o", "x": 10, "y": 0},
        {"object": "obj_o", "x": 20, "y": 0}, {"object": "obj_o", "x": 30, "y": 0},
        {"object": "obj_o", "x": 40, "y": 0}, {"object": "obj_o", "x": 50, "y": 0}]}]
    })");
    ASSERT_TRUE(StartJsonGame(game));
    // The link at the list's end, the neighbour and any other place are all handed on as read.
    CInstance* a = g_RunRoom->active.head;
    auto* after = reinterpret_cast<CInstance*>(reinterpret_cast<char*>(a) + kInstanceChunkBytes);
    auto* before = reinterpret_cast<CInstance*>(reinterpret_cast<char*>(a) - kInstanceChunkBytes);
    auto* further = reinterpret_cast<CInstance*>(reinterpret_cast<char*>(a) + 2 * kInstanceChunkBytes);
    for (CInstance* link : {static_cast<CInstance*>(nullptr), after, before, further, a}) {
        CInstance* i = a;
        EXPECT_EQ(Instance_FollowLink(i, link), link != nullptr);
        EXPECT_EQ(i, link);
    }
    // Two destroyed in the middle (their places freed, one taken again by an instance made after).
    std::vector<CInstance*> made;
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next) made.push_back(i);
    ASSERT_EQ(made.size(), 6u);
    CallBuiltin("instance_destroy", {}, made[1]);
    CallBuiltin("instance_destroy", {}, made[3]);
    Run_MainLoopIteration();
    GC_CollectAll();
    CallBuiltin("instance_create_depth", {Real(60), Real(0), Real(0), Real(made[0]->object_index)});
    Run_MainLoopIteration();
    std::vector<CInstance*> live;
    bool skips = false;
    for (CInstance* i = g_RunRoom->active.head; i; i = i->next) {
        live.push_back(i);
        if (i->next && reinterpret_cast<char*>(i->next) - reinterpret_cast<char*>(i) != ptrdiff_t(kInstanceChunkBytes)) skips = true;
    }
    ASSERT_EQ(live.size(), 5u);
    ASSERT_TRUE(skips);
    for (size_t k = 0; k < live.size(); ++k) {
        live[k]->sprite_index = -1;
        live[k]->image_index = 0;
        live[k]->image_speed = float(k + 1);
        live[k]->SetHSpeed(float(k + 1));
    }
    std::vector<float> xs;
    for (CInstance* i : live) xs.push_back(i->x);
    Run_MainLoopIteration();
    for (size_t k = 0; k < live.size(); ++k) {
        EXPECT_EQ(live[k]->xprevious, xs[k]) << k;
        EXPECT_EQ(live[k]->x, xs[k] + float(k + 1)) << k;
        EXPECT_EQ(live[k]->image_index, float(k + 1)) << k;
    }
    EndJsonGame(game);
}

// Asynchronous results reach their listeners in the frame's asynchronous pass; subtypes outside
// the asynchronous range are not dispatched.
TEST(AsyncEvents, ResultsAreDispatchedInTheFrameAndOtherSubtypesIgnored)
{
    std::string game = WriteJsonGame("async.win", R"({
      "name": "async",
      "objects": [{"name": "obj_a", "events": [{"type": "other", "subtype": 72, "asm": ""},
                                               {"type": "other", "subtype": 10, "asm": ""}]}],
      "rooms": [{"name": "rm", "instances": [{"object": "obj_a", "x": 0, "y": 0}]}]
    })");
    ASSERT_TRUE(StartJsonGame(game));
    AsyncCompletion_Clear();
    Run_SetEventHook(&Seen::Hook);
    Seen::events.clear();
    Async_DispatchEvent(10);  // a user event number, not an asynchronous one
    EXPECT_TRUE(Seen::events.empty());
    AsyncCompletion_Post({kAsyncEventSaveLoad, 7, 0});
    AsyncCompletion_Post({kAsyncEventSaveLoad, 8, -1});
    Run_MainLoopIteration();
    EXPECT_EQ(Join(Seen::events), "7,72 7,72");
    EXPECT_EQ(AsyncCompletion_Count(), 0);
    Run_SetEventHook(nullptr);
    EndJsonGame(game);
}

// A byte-code step event run over an object's instances by the pass: each instance runs it as its
// own self; an instance destroyed by an earlier one's event is skipped; an exception leaving one
// instance's event goes to the uncaught handler and the pass goes on with the next instance; an
// instance changed to another object takes that object's events from the next pass on; the event
// context, the current run and the interpreter's stack blocks are all back after the frames.
TEST(StepEvents, ByteCodeStepOverInstancesWithDestroyAndException)
{
    std::string game = WriteJsonGame("steps.win", R"({
      "name": "steps",
      "objects": [{"name": "obj_s", "visible": false, "events": [
        {"type": "create", "asm": "pushi.e 0\npop.v.i self.steps\n"},
        {"type": "step", "asm": "push.v self.steps\npush.e 1\nadd.i.v\npop.v.v self.steps\npush.v self.x\npush.e 1\nadd.i.v\npop.v.v self.x\npush.v self.x\npushi.e 21\nset.i.v eq\nbf nothrow\npush.s \"boom\"\nconv.s.v\ncall.i @@throw@@/1\npopz.v\nnothrow:\npush.v self.x\npushi.e 11\nset.i.v eq\nbf done\npush.i 100003\nconv.i.v\ncall.i instance_destroy/1\npopz.v\ndone:\npush.v self.x\npushi.e 41\nset.i.v eq\nbf end\npush.b false\nconv.b.v\npush.i 1\nconv.i.v\ncall.i instance_change/2\npopz.v\nend:\n"}]},
                  {"name": "obj_other", "visible": false}],
      "rooms": [{"name": "rm", "instances": [
        {"object": "obj_s", "x": 10, "y": 0, "id": 100001}, {"object": "obj_s", "x": 20, "y": 0, "id": 100002},
        {"object": "obj_s", "x": 30, "y": 0, "id": 100003}, {"object": "obj_s", "x": 40, "y": 0, "id": 100004}]}]
    })");
    ASSERT_TRUE(StartJsonGame(game));
    static int thrown = 0;
    thrown = 0;
    Event_SetUncaughtHandler([](KZVXLException&) { ++thrown; });
    int32_t inUse0 = 0, free0 = 0;
    VMStackPool_Trim();
    MemoryManager_GetPoolCounts(32768, &inUse0, &free0);
    const int32_t steps = Variable_FindSlot("steps");
    auto state = [steps] {
        std::string out;
        for (CInstance* i = g_RunRoom->active.head; i; i = i->next) {
            const RValue* v = i->FindMapVar(steps);
            out += std::to_string(i->id) + ":" + (v ? std::to_string(int(RValue_ToReal(v))) : "-") + "@" +
                   std::to_string(int(i->x)) + " ";
        }
        return out;
    };
    Run_MainLoopIteration();
    // 100002 threw after counting and moving; 100001 destroyed 100003 before its turn; 100004
    // became an object without a step event once the pass was over.
    EXPECT_EQ(state(), "100001:1@11 100002:1@21 100004:1@41 ");
    EXPECT_EQ(thrown, 1);
    Run_MainLoopIteration();
    Run_MainLoopIteration();
    EXPECT_EQ(state(), "100001:3@13 100002:3@23 100004:1@41 ");
    ASSERT_NE(Instance_FindById(100004), nullptr);
    EXPECT_EQ(Instance_FindById(100004)->object_index, 1);
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(g_pCurrentExec, nullptr);
    EXPECT_EQ(g_EventDepth, 0);
    EXPECT_EQ(ScriptTrace_Head(), nullptr);
    int32_t inUse1 = 0, free1 = 0;
    VMStackPool_Trim();
    MemoryManager_GetPoolCounts(32768, &inUse1, &free1);
    EXPECT_EQ(inUse0, inUse1);
    Event_SetUncaughtHandler(nullptr);
    EndJsonGame(game);
}

namespace {
struct MouseSeen {
    static inline std::vector<std::string> events;
    static void Hook(CInstance* i, int32_t type, int32_t subtype)
    {
        if (type == 6) events.push_back(std::to_string(subtype) + "@" + std::to_string(i->id));
    }
};
}  // namespace

// Local mouse events go to the instance under the pointer, global ones to every listener, in the
// order pressed, held, released; mouse enter fires once for an instance that appears under a
// resting pointer.
TEST(MouseEvents, LocalAtThePointerGlobalOnAllInOrder)
{
    std::string game = WriteJsonGame("mouse.win", R"({
      "name": "mouse",
      "objects": [{"name": "obj_m", "events": [
        {"type": "mouse", "subtype": 0, "asm": ""}, {"type": "mouse", "subtype": 3, "asm": ""},
        {"type": "mouse", "subtype": 4, "asm": ""}, {"type": "mouse", "subtype": 10, "asm": ""},
        {"type": "mouse", "subtype": 50, "asm": ""}, {"type": "mouse", "subtype": 53, "asm": ""},
        {"type": "mouse", "subtype": 56, "asm": ""}, {"type": "mouse", "subtype": 60, "asm": ""}]}],
      "rooms": [{"name": "rm", "instances": [{"object": "obj_m", "x": 0, "y": 0, "id": 100001},
                                             {"object": "obj_m", "x": 300, "y": 300, "id": 100002}]}]
    })");
    ASSERT_TRUE(StartJsonGame(game));
    // The first instance has a sprite and a box around the pointer at (5, 5).
    CInstance* hit = Instance_FindById(100001);
    ASSERT_NE(hit, nullptr);
    hit->sprite_index = 0;
    hit->bbox_left = hit->bbox_top = 0;
    hit->bbox_right = hit->bbox_bottom = 10;
    IO_SetPointerSource([](float* x, float* y) { *x = 5; *y = 5; });
    // Its sprite is made up: the hit test is the box alone.
    IO_SetPointTest(nullptr);
    Run_SetEventHook(&MouseSeen::Hook);
    auto frame = [] {
        MouseSeen::events.clear();
        Run_MainLoopIteration();
        return Join(MouseSeen::events);
    };
    EXPECT_EQ(frame(), "3@100001 10@100001");  // no button under the pointer; entered
    IO_OnMouseDown(1);
    EXPECT_EQ(frame(), "4@100001 53@100001 53@100002 0@100001 50@100001 50@100002");
    EXPECT_EQ(frame(), "0@100001 50@100001 50@100002");
    IO_OnMouseUp(1);
    IO_OnWheelUp();
    EXPECT_EQ(frame(), "3@100001 56@100001 56@100002 60@100001 60@100002");
    EXPECT_EQ(frame(), "3@100001");
    Run_SetEventHook(nullptr);
    IO_SetPointerSource(nullptr);
    hit->sprite_index = -1;
    EndJsonGame(game);
    IO_Clear();
}
