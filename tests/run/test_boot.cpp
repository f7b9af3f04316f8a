// The runner's life end to end on a writer-built game: start-up, the update order over frames,
// creation during a pass, alarms, room changes from begin step, persistent instances, restart and
// game end. Event code is compiled units that record what ran; the frames run without pacing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <atomic>
#include <chrono>
#include <thread>

#include "host/window/Window.h"
#include "tests/common/ConsoleCapture.h"
#include "runner/function/Function_Run.h"
#include "runner/code/CodeAccess.h"
#include "runner/code/CodeLink.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Exceptions.h"
#include "runner/function/TimeSource.h"
#include "runner/platform/Mutex.h"
#include "runner/instance/Command_Instances.h"
#include "runner/instance/Instance.h"
#include "runner/instance/VariableAccess.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/ValueConvert.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/Run.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/ds/DS.h"
#include "runner/buffer/BufferTable.h"
#include "runner/variable/Variable_Instance.h"
#include "tools/datawin/DataWinWriter.h"

namespace {

std::vector<std::string> g_trace;
int64_t g_frame = 0;
std::map<std::string, std::function<void(CInstance*)>> g_actions;  // "unit:id:frame" -> action

void Record(const char* what, CInstance* self)
{
    std::string key = std::string(what) + ":" + std::to_string(self->id);
    g_trace.push_back(key);
    auto it = g_actions.find(key + ":" + std::to_string(g_frame));
    if (it != g_actions.end()) it->second(self);
}

template <int N> void Unit(CInstance* self, CInstance*)
{
    static const char* const kNames[] = {"begin", "step", "end", "alarm3", "create", "roomend", "gameend", "roomstart"};
    Record(kNames[N], self);
}

CompiledFunctionEntry g_units[] = {
    {"u0", (void*)&Unit<0>, nullptr}, {"u1", (void*)&Unit<1>, nullptr}, {"u2", (void*)&Unit<2>, nullptr},
    {"u3", (void*)&Unit<3>, nullptr}, {"u4", (void*)&Unit<4>, nullptr}, {"u5", (void*)&Unit<5>, nullptr},
    {"u6", (void*)&Unit<6>, nullptr}, {"u7", (void*)&Unit<7>, nullptr},
};
void CompiledCodeLink_Fill(CompiledCodeLink* link)
{
    static VariableRef* noVars[] = {nullptr};
    static FunctionRef* noFns[] = {nullptr};
    link->unitCount = 8;
    link->units = g_units;
    link->variables = noVars;
    link->functions = noFns;
}

kztools::SEvent Ev(int32_t type, int32_t subtype, int32_t code)
{
    kztools::SEvent e;
    e.type = type;
    e.subtype = subtype;
    e.code = code;
    return e;
}

// obj_a: every event; obj_b: begin step and step. Room 0 holds a(100001), b(100002), a(100003);
// room 1 holds b(100010).
std::string WriteFixture()
{
    kztools::CGame game;
    for (int k = 0; k < 8; ++k) {
        kztools::SCodeEntry e;
        e.name = "u" + std::to_string(k);
        game.code.push_back(e);
    }
    kztools::SObject a;
    a.name = "obj_a";
    a.events = {Ev(0, 0, 4), Ev(2, 3, 3), Ev(3, 0, 1), Ev(3, 1, 0), Ev(3, 2, 2), Ev(7, 3, 6), Ev(7, 4, 7), Ev(7, 5, 5)};
    kztools::SObject b;
    b.name = "obj_b";
    b.events = {Ev(3, 0, 1), Ev(3, 1, 0)};
    game.objects = {a, b};
    kztools::SRoom r0, r1;
    r0.name = "rm_zero";
    r1.name = "rm_one";
    auto inst = [](int32_t obj, int32_t id) {
        kztools::SInstance i;
        i.object = obj;
        i.id = id;
        return i;
    };
    r0.instances = {inst(0, 100001), inst(1, 100002), inst(0, 100003)};
    r1.instances = {inst(1, 100010)};
    game.rooms = {r0, r1};
    std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(game);
    // One file per process: the test runner starts several of these processes at once.
    std::string path = std::string(KZ_TEST_BINARY_DIR) + "/boot_fixture_" + std::to_string(getpid()) + ".win";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

class BootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_trace.clear();
        g_actions.clear();
        g_frame = 0;
        CompiledCodeLink_Register(&CompiledCodeLink_Fill);
        fixture = WriteFixture();
        std::vector<std::string> args = {"-game", fixture};
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        ASSERT_TRUE(Runner_PreInit());
        Runner_Init();
        ASSERT_TRUE(Run_IsRunning());
    }
    void TearDown() override
    {
        if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
        CompiledCodeLink_Register(nullptr);
        std::remove(fixture.c_str());
    }
    std::string fixture;
    // Runs one frame and returns what it recorded.
    std::vector<std::string> Frame()
    {
        ++g_frame;
        g_trace.clear();
        Run_MainLoopIteration();
        return g_trace;
    }
    static int CountId(int32_t id)
    {
        int n = 0;
        for (CInstance* i = g_RunRoom ? g_RunRoom->active.head : nullptr; i; i = i->next) n += i->id == id;
        return n;
    }
};

using Trace = std::vector<std::string>;

TEST_F(BootTest, UpdateOrderIsBeginAlarmsStepEndByObjectThenInstance)
{
    Trace t = Frame();
    Trace want = {"begin:100001", "begin:100003", "begin:100002", "step:100001", "step:100003", "step:100002",
                  "end:100001",   "end:100003"};
    EXPECT_EQ(t, want);
}

// The step pass calls compiled units itself: each runs in its own event context, a script
// exception leaving one goes to the handler with the context already restored and the pass goes
// on, and an instance destroyed by an earlier one in the same pass is skipped.
TEST_F(BootTest, StepPassContextExceptionsAndDestructionDuringThePass)
{
    static std::vector<int32_t> inside, atHandler;
    inside.clear();
    atHandler.clear();
    Event_SetUncaughtHandler([](KZVXLException&) {
        atHandler = {g_EventType, g_EventNumber, g_EventObject, g_EventDepth};
    });
    g_EventType = 40;
    g_EventNumber = 41;
    g_EventObject = 42;
    g_actions["step:100001:1"] = [](CInstance*) {
        inside = {g_EventType, g_EventNumber, g_EventObject, g_EventDepth};
        Command_DestroyInstance(Instance_FindById(100003));
        g_ArgumentRelative = true;
        throw KZVXLException(RValue());
    };
    g_actions["step:100002:1"] = [](CInstance*) {
        atHandler.push_back(g_EventType);  // the next instance has its own context again
        atHandler.push_back(g_EventObject);
        atHandler.push_back(g_ArgumentRelative);
        // A unit that leaves the context changed: the walk's caller still gets its own back.
        g_EventNumber = 77;
        g_EventDepth = 9;
        g_ArgumentRelative = true;
    };
    Trace t = Frame();
    Event_SetUncaughtHandler(nullptr);
    EXPECT_EQ(t, (Trace{"begin:100001", "begin:100003", "begin:100002", "step:100001", "step:100002", "end:100001"}));
    EXPECT_EQ(inside, (std::vector<int32_t>{3, 0, 0, 1}));
    EXPECT_EQ(atHandler, (std::vector<int32_t>{40, 41, 42, 0, 3, 1, 0}));
    EXPECT_EQ(g_EventDepth, 0);
    EXPECT_EQ(g_EventType, 40);
    EXPECT_EQ(g_EventNumber, 41);
    EXPECT_FALSE(g_ArgumentRelative);
}

// The typed access of compiled units answers x, y and the room's size in place: each write and read
// must give what the general path gives (the stored float, the box marked stale and the collision
// module told once per move, nothing for staying put), with and without a room.
TEST_F(BootTest, TypedAccessOfPositionAndRoomSizeMatchesTheGeneralPath)
{
    CInstance* a = Instance_FindById(100001);
    CInstance* b = Instance_FindById(100003);
    ASSERT_TRUE(a && b && a->x == b->x && a->y == b->y);
    static int marks = 0;
    const InstanceServices savedServices = g_InstanceServices;
    g_InstanceServices.collisionMarkDirty = [](CInstance*) { ++marks; };
    g_InstanceServices.collisionWatchObjectFlags = g_InstanceServices.collisionWatchInstanceFlags = ~0u;
    auto bits = [](double d) {
        uint64_t u;
        std::memcpy(&u, &d, sizeof u);
        return std::isnan(d) ? ~uint64_t(0) : u;
    };
    auto general = [](KZObjectBase* self, int32_t slot) {
        RValue out;
        Variable_GetValueDirect(self, slot, kArrayWholeValue, &out, false, false);
        return RValue_AsReal(&out);
    };
    const int32_t x = Variable_BuiltIn_Find("x"), y = Variable_BuiltIn_Find("y");
    const int32_t w = Variable_BuiltIn_Find("room_width"), h = Variable_BuiltIn_Find("room_height");
    const double nan = std::nan("");
    const struct {
        int32_t slot;
        double value;
    } writes[] = {{x, 12.5}, {x, 12.5}, {y, -3}, {x, 0.1}, {y, 1e40}, {x, nan}, {x, nan}, {y, -1e-50}, {y, 7}};
    for (const auto& c : writes) {
        a->instFlags &= ~kInstBBoxStale;
        b->instFlags &= ~kInstBBoxStale;
        marks = 0;
        Code_SetReal(a, c.slot, c.value);
        const int codeMarks = marks;
        marks = 0;
        RValue v;
        RValue_InitReal(&v, c.value);
        EXPECT_TRUE(Variable_SetValueDirect(b, c.slot, kArrayWholeValue, &v));
        EXPECT_EQ(codeMarks, marks) << c.value;
        EXPECT_EQ(a->instFlags & kInstBBoxStale, b->instFlags & kInstBBoxStale) << c.value;
        EXPECT_EQ(bits(a->x), bits(b->x)) << c.value;
        EXPECT_EQ(bits(a->y), bits(b->y)) << c.value;
        EXPECT_EQ(bits(Code_GetReal(a, c.slot)), bits(general(b, c.slot))) << c.value;
    }
    g_InstanceServices = savedServices;
    // The room's size, then without a room.
    CRoom* room = g_RunRoom;
    for (CRoom* r : {room, static_cast<CRoom*>(nullptr)}) {
        g_RunRoom = r;
        for (int32_t slot : {w, h}) EXPECT_EQ(bits(Code_GetReal(a, slot)), bits(general(a, slot))) << slot;
    }
    g_RunRoom = room;
    EXPECT_EQ(Code_GetReal(a, w), double(room->width));
}

TEST_F(BootTest, ThirtyFramesGoldenTrace)
{
    // Frame 1: 100001 sets alarm 3 to 3 and creates an obj_a instance in its step.
    g_actions["begin:100001:1"] = [](CInstance* self) { self->SetAlarm(3, 3); };
    g_actions["step:100001:1"] = [](CInstance*) {
        CInstance* made = CRoom::CreateInstance(g_RunRoom, 0, 0, 0);
        made->instFlags |= kInstCreated;
        Event_Perform(made, made, 0, 0);
    };
    std::vector<Trace> frames;
    for (int k = 0; k < 30 && Run_IsRunning(); ++k) frames.push_back(Frame());
    ASSERT_EQ(frames.size(), 30u);
    // The created instance gets its create at once, no step in that pass, but the end step.
    const Trace& f1 = frames[0];
    auto pos = [&](const Trace& t, const std::string& s) { return std::find(t.begin(), t.end(), s) - t.begin(); };
    ASSERT_LT(pos(f1, "step:100001"), (long)f1.size());
    int32_t madeId = -1;
    for (auto& s : f1)
        if (s.rfind("create:", 0) == 0) madeId = std::stoi(s.substr(7));
    ASSERT_GT(madeId, 100003);
    std::string made = std::to_string(madeId);
    EXPECT_EQ(pos(f1, "create:" + made), pos(f1, "step:100001") + 1);
    EXPECT_EQ(pos(f1, "step:" + made), (long)f1.size());
    EXPECT_LT(pos(f1, "end:" + made), (long)f1.size());
    EXPECT_LT(pos(frames[1], "step:" + made), (long)frames[1].size());
    // Alarm 3 fires on the third step only, between begin step and step.
    for (int k = 0; k < 30; ++k) {
        bool fired = pos(frames[size_t(k)], "alarm3:100001") < (long)frames[size_t(k)].size();
        EXPECT_EQ(fired, k == 2) << "frame " << k + 1;
    }
    const Trace& f3 = frames[2];
    EXPECT_LT(pos(f3, "begin:100002"), pos(f3, "alarm3:100001"));
    EXPECT_LT(pos(f3, "alarm3:100001"), pos(f3, "step:100001"));
    // Every frame holds the same passes for the four obj_a/obj_b instances.
    for (int k = 1; k < 30; ++k) EXPECT_EQ(frames[size_t(k)].size(), k == 2 ? 12u : 11u) << "frame " << k + 1;
}

TEST_F(BootTest, RoomGotoInBeginStepSkipsTheRestAndChangesAfterTheFrame)
{
    g_actions["begin:100001:1"] = [](CInstance*) { Run_RequestRoom(1); };
    Trace t = Frame();
    Trace want = {"begin:100001", "roomend:100001", "roomend:100003"};
    EXPECT_EQ(t, want);
    EXPECT_EQ(Run_GetCurrentRoomIndex(), 1);
    Trace next = Frame();
    Trace want2 = {"begin:100010", "step:100010"};
    EXPECT_EQ(next, want2);
}

TEST_F(BootTest, PersistentInstanceGoesAndComesBackWithoutDuplicate)
{
    Instance_FindById(100001)->instFlags |= kInstPersistent;
    g_actions["begin:100001:1"] = [](CInstance*) { Run_RequestRoom(1); };
    Frame();
    EXPECT_EQ(Run_GetCurrentRoomIndex(), 1);
    EXPECT_EQ(CountId(100001), 1);
    g_actions["begin:100001:2"] = [](CInstance*) { Run_RequestRoom(0); };
    Frame();
    EXPECT_EQ(Run_GetCurrentRoomIndex(), 0);
    EXPECT_EQ(CountId(100001), 1);
    EXPECT_EQ(CountId(100003), 1);
    Trace t = Frame();
    EXPECT_EQ(std::count(t.begin(), t.end(), "step:100001"), 1);
}

TEST_F(BootTest, RestartRestartsInTheSameProcess)
{
    g_actions["step:100002:1"] = [](CInstance*) { Command_GameRestart(); };
    Trace t = Frame();
    // The frame finishes, then room end, game end, and the first room again with create,
    // and room start.
    auto first = [&](const std::string& s) { return std::find(t.begin(), t.end(), s) - t.begin(); };
    EXPECT_EQ(first("end:100001"), (long)t.size());  // the request ends the update before end step
    EXPECT_LT(first("roomend:100001"), first("gameend:100001"));
    EXPECT_LT(first("gameend:100001"), first("create:100001"));
    EXPECT_LT(first("create:100001"), first("roomstart:100001"));
    EXPECT_TRUE(Run_IsRunning());
    EXPECT_EQ(Run_GetCurrentRoomIndex(), 0);
    EXPECT_EQ(CountId(100001), 1);
    Trace again = Frame();
    EXPECT_EQ(again.size(), 8u);
}

// A restart ends the game's data structures with it: the new game finds none of the old
// containers, makes its own from slot 0 again, and a map event queued before the restart does not
// fire with (or destroy) a map the new game has put in the same slot.
TEST_F(BootTest, RestartFreesTheDataStructures)
{
    static std::vector<int32_t> fired;
    fired.clear();
    AsyncCompletion_SetDispatch([](int32_t subtype) { fired.push_back(subtype); });
    static int32_t queued = -1;
    g_actions["step:100001:1"] = [](CInstance*) {
        queued = DS_MapCreateFromPairs(0, nullptr);
        DS_MapAddNumber(DS_MapCreateFromPairs(0, nullptr), "kept", 1);
        DS_ListCreate();
        RValue grid;
        DS_GridCreate(&grid, 2, 2);
        Async_PostMapEventWithBuffer(queued, Buffer_Create(8, 1, 1), 70);
        g_AsyncLoadMap = 1;
        Command_GameRestart();
    };
    Frame();
    ASSERT_TRUE(Run_IsRunning());
    EXPECT_EQ(DS_CountMapsInUse(nullptr, nullptr), 0);
    EXPECT_EQ(DS_CountListsInUse(nullptr, nullptr), 0);
    EXPECT_EQ(DS_CountGridsInUse(nullptr, nullptr), 0);
    EXPECT_EQ(DS_GetMap(1), nullptr);
    EXPECT_EQ(g_AsyncLoadMap, -1);
    std::vector<int32_t> fresh;  // up to the queued event's slot, from the first one again
    while (fresh.size() <= size_t(queued)) fresh.push_back(DS_MapCreateFromPairs(0, nullptr));
    EXPECT_EQ(fresh[0], 0);
    EXPECT_EQ(DS_ListCreate(), 0);
    Frame();
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 70), 0);
    for (int32_t m : fresh) EXPECT_NE(DS_GetMap(m), nullptr) << m;
    AsyncCompletion_SetDispatch(nullptr);
}

TEST_F(BootTest, GameEndRunsRoomEndThenGameEnd)
{
    g_actions["step:100001:1"] = [](CInstance*) { Run_RequestEnd(3); };
    Frame();
    EXPECT_FALSE(Run_IsRunning());
    g_trace.clear();
    Run_EndGame();
    Trace want = {"roomend:100001", "roomend:100003", "gameend:100001", "gameend:100003"};
    EXPECT_EQ(g_trace, want);
    EXPECT_EQ(Run_GetExitCode(), 3);
}

// The direct-call form: argument 0 is the exit code; a call without arguments keeps it.
TEST_F(BootTest, DirectCallGameEndTakesTheExitCode)
{
    g_actions["step:100001:1"] = [](CInstance*) {
        RValue code;
        RValue_SetReal(&code, 5);
        RValue* argv[] = {&code};
        Builtin_GameEnd(1, argv);
        Builtin_GameEnd(0, nullptr);
    };
    Frame();
    EXPECT_FALSE(Run_IsRunning());
    EXPECT_EQ(Run_GetExitCode(), 5);
}

// A built-in the time sources call: it records where in the frame it ran.
void Bi_TimeTick(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    result.kind = VALUE_UNDEFINED;
    g_trace.push_back("tick");
}
RValue TickCallback()
{
    RValue cb;
    RValue_SetReal(&cb, g_BuiltinFunctionCount);
    Code_Function_Add("boot_time_tick", Bi_TimeTick, -1, false);
    return cb;
}

TEST_F(BootTest, TimeSourcesStepAfterBeginStepAndBeforeAlarms)
{
    RValue cb = TickCallback();
    int32_t id = TimeSource_Create(1, 1, kTimeSourceFrames, &cb, nullptr, 2, kTimeSourceAfter);
    ASSERT_GE(id, 3);
    TimeSource_Start(id);
    g_actions["begin:100001:1"] = [](CInstance* self) { self->SetAlarm(3, 1); };
    Trace t = Frame();
    Trace want = {"begin:100001", "begin:100003", "begin:100002", "tick", "alarm3:100001", "step:100001",
                  "step:100003", "step:100002", "end:100001", "end:100003"};
    EXPECT_EQ(t, want);
    Trace second = Frame();
    EXPECT_EQ(std::count(second.begin(), second.end(), "tick"), 1);
    Trace third = Frame();
    EXPECT_EQ(std::count(third.begin(), third.end(), "tick"), 0);  // two repetitions only
    EXPECT_EQ(TimeSource_GetRepsCompleted(id), 2);
}

TEST_F(BootTest, PendingCallLaterSourcesAreCancelledByRestart)
{
    RValue cb = TickCallback();
    ASSERT_GE(TimeSource_CallLater(1000, kTimeSourceSeconds, &cb, false), 0);
    int32_t kept = TimeSource_Create(0, 1000, kTimeSourceSeconds, &cb, nullptr, 1, kTimeSourceAfter);
    EXPECT_EQ(TimeSource_Count(), 2);
    g_actions["step:100001:1"] = [](CInstance*) { Command_GameRestart(); };
    Frame();
    EXPECT_TRUE(Run_IsRunning());
    EXPECT_EQ(TimeSource_Count(), 1);  // the configurable source stays; the pending call is gone
    EXPECT_TRUE(TimeSource_Exists(kept));
}

TEST_F(BootTest, FrameLockIsHeldAcrossTheFrame)
{
    static std::atomic<bool> taken{false};
    static std::atomic<bool> arrived{false};
    static std::atomic<bool> takenDuringFrame{true};
    static std::thread other;
    taken = false;
    arrived = false;
    g_actions["step:100001:1"] = [](CInstance*) {
        other = std::thread([] {
            arrived = true;
            Run_FrameLock().Lock();
            taken = true;
            Run_FrameLock().Unlock();
        });
        // Wait until the thread is at the lock however slow the machine, then give it time to get
        // through if it could: it must still be waiting.
        while (!arrived) std::this_thread::yield();
        bool got = false;
        for (int i = 0; i < 100 && !got; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            got = taken.load();
        }
        takenDuringFrame = got;
        // The main thread may take it again (recursive).
        Run_FrameLock().Lock();
        Run_FrameLock().Unlock();
    };
    Frame();
    other.join();
    EXPECT_FALSE(takenDuringFrame.load());
    EXPECT_TRUE(taken.load());
}

TEST_F(BootTest, ClosingTheWindowEndsTheLoopAndGameEndRunsOnce)
{
    IWindow* window = Run_GetWindow();
    ASSERT_NE(window, nullptr);
    if (!Window_DisplayAvailable()) {
        EXPECT_TRUE(window->IsOffscreen());
    }
    Frame();
    WindowEvent close;
    close.type = WindowEvent::kClose;
    window->PostEvent(close);
    {
        CConsoleCapture console(false);
        EXPECT_GE(Run_ProcessMessages(), 1);
        EXPECT_EQ(console.Get(), "###game_end###254\n");
    }
    EXPECT_FALSE(Run_IsRunning());
    // What the host does after the loop.
    g_trace.clear();
    Run_EndGame();
    Trace want = {"roomend:100001", "roomend:100003", "gameend:100001", "gameend:100003"};
    EXPECT_EQ(g_trace, want);
}

TEST(BootCommandLine, SwitchesAreExactAndCaseSensitive)
{
    std::vector<std::string> args = {"-Game", "x", "-game", "a b\"c.win", "-sleepmargin", "4", "-headless", "-frames", "7",
                                     "-debug"};
    Runner_Settings().game.clear();
    Runner_ParseCommandLine(&args);
    const CRunSettings& s = Runner_Settings();
    EXPECT_EQ(s.game, "a b\"c.win");
    EXPECT_TRUE(s.sleepMarginSet);
    EXPECT_EQ(s.sleepMargin, 4);
    EXPECT_TRUE(s.headless);
    EXPECT_EQ(s.frameLimit, 7);
    EXPECT_FALSE(s.debug);  // a game path is known
    std::vector<std::string> split = Runner_SplitCommandLine("-game \"my dir/da\"ta.win -x  \"\"");
    std::vector<std::string> want = {"-game", "my dir/data.win", "-x", ""};
    EXPECT_EQ(split, want);
    // A chained game restarts with an argument vector: quotes in the path survive.
    std::vector<std::string> chain = {"-game", "one.win", "-exit", "two \"q\".win"};
    Runner_ParseCommandLine(&chain);
    std::vector<std::string> next = Runner_BuildRestartArguments();
    std::vector<std::string> wantNext = {"-game", "two \"q\".win"};
    EXPECT_EQ(next, wantNext);
    Runner_ParseCommandLine(nullptr);
    Runner_Settings() = CRunSettings();  // -headless and -frames are not reset by a parse
}

}  // namespace
