// The remote debugger against a game started in-process: a client process on 127.0.0.1 that logs
// in and sends packets (status, pause, the VM state, several queries in one, a breakpoint that
// stops the game and a step that runs on); and requests answered directly: the status flags and
// events, the game data sections, instances, objects and arrays by id, breakpoint sites and
// conditions, watches, the restart, data structures, buffers and surfaces.
#include "debug/DebuggerFixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "common/FakeClock.h"
#include "host/dialog/Dialog.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/code/CodeRecord.h"
#include "runner/code/Code_Function.h"
#include "runner/debug/DebugEvents.h"
#include "runner/debug/DebugOverlayInternal.h"
#include "runner/debug/DebugRef.h"
#include "runner/debug/DebuggerInternal.h"
#include "runner/debug/Profiler.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_Grid.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Queues.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureReadback.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/Instance.h"
#include "runner/instance/VariableAccess.h"
#include "runner/object/Object.h"
#include "runner/room/Room_Class.h"
#include "runner/run/Console.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/FramePacing.h"
#include "runner/run/FrameTimer.h"
#include "runner/run/Run.h"
#include "runner/script/Script.h"
#include "runner/value/ValueConvert.h"
#include "runner/vm/VM_Exec.h"
#include "tools/datawin/Assembler.h"

using namespace dbgtest;

namespace {

// obj_a: create sets hp 5 and label "x", global.score 7 and global.box, a struct whose prototype
// is another struct; step adds 1 to hp, one statement a line (the breakpoint's place).
const char* const kStep[] = {"push.v self.hp", "pushi.e 1", "add.i.v", "pop.v.v self.hp", "push.v self.hp",
                             "pop.v.v global.last"};

std::string GamePath()
{
    static std::string path;
    if (!path.empty()) return path;
    const std::string create = Asm({"pushi.e 5", "pop.v.i self.hp", "push.s \"x\"", "pop.v.s self.label",
                                    "pushi.e 7", "pop.v.i global.score", "push.s \"base\"", "conv.s.v",
                                    "push.s \"kind\"", "conv.s.v", "call.i @@NewObject@@/2", "pop.v.v global.proto",
                                    "pushi.e 3", "conv.i.v", "push.s \"own\"", "conv.s.v", "call.i @@NewObject@@/2",
                                    "pop.v.v global.box", "pushi.e 9", "conv.i.v", "pushi.e 8", "conv.i.v",
                                    "call.i @@NewVXLArray@@/2", "pop.v.v global.arr"});
    std::vector<std::string> step(std::begin(kStep), std::end(kStep));
    path = WriteJsonGameFile("debugger.win", R"({
      "name": "debugger", "debug": true, "line_tables": true, "debug_file": true,
      "scripts": [{"name": "scr_two", "asm": )" + Asm({"pushi.e 2", "conv.i.v", "ret.v"}) + R"(}],
      "objects": [{"name": "obj_a", "events": [{"type": "create", "asm": )" + create + R"(},
                                               {"type": "step", "asm": )" + Asm(step) + R"(}]}],
      "timelines": [{"name": "tl_one", "moments": [{"time": 4, "asm": "pushi.e 1\npopz.i"}]}],
      "rooms": [{"name": "rm_main", "instances": [{"object": "obj_a", "x": 10, "y": 20},
                                                  {"object": "obj_a", "x": 30, "y": 40}]}]
    })");
    return path;
}

class Debugger : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartGame(GamePath());
        Run_MainLoopIteration();
        Debug_TakeEvents();
    }
    void TearDown() override { StopGame(); }

    // The first instance of the room and the step event's byte code.
    static CInstance* First() { return g_RunRoom ? g_RunRoom->active.head : nullptr; }
    static const VMBuffer* StepCode()
    {
        CObject* o = Object_Find(Object_FindByName("obj_a"));
        CEvent* e = o ? o->FindEvent(3, 0) : nullptr;
        CCode* c = Event_GetCode(e);
        return c ? c->code : nullptr;
    }
    static uint64_t Site(int32_t offset) { return uint64_t(reinterpret_cast<uintptr_t>(StepCode()->code)) + uint64_t(offset); }
    static uint32_t WordAt(uint64_t site)
    {
        uint32_t w;
        std::memcpy(&w, reinterpret_cast<const void*>(uintptr_t(site)), 4);
        return w;
    }
};

std::string Status(uint32_t sequence, int32_t flags)
{
    std::string b;
    Put32(b, sequence);
    Put32(b, uint32_t(flags));
    return Request(1, b);
}

// Reads a status reply's words before its events: paused, sequence, frame-rate samples, fps, heap
// and pools; the paused word and the sequence are returned.
std::pair<uint32_t, uint32_t> StatusHead(DbgReader& r)
{
    const uint32_t paused = r.U32();
    const uint32_t sequence = r.U32();
    const uint32_t samples = r.U32();
    for (uint32_t k = 0; k < samples; ++k) r.U32();
    r.S32();
    r.U32();
    r.U64();
    return {paused, sequence};
}

std::string Breakpoint(uint64_t site, bool enable, const std::string& condition = {})
{
    std::string b;
    Put32(b, 1);
    Put64(b, site);
    Put32(b, enable ? 1 : 0);
    Put32(b, uint32_t(condition.size()));
    return Request(9, b + condition);
}

// A DebugExpression from assembly text: the variable uses become fixups of scope kind 0.
std::string Expression(const std::string& text)
{
    kztools::CStringPool pool;
    kztools::SAsmOutput out;
    std::string error;
    EXPECT_TRUE(kztools::Asm_Assemble(text, pool, kztools::SAsmOptions{}, out, error)) << error;
    std::string e;
    PutString(e, text);
    Put32(e, uint32_t(out.code.bytes.size()));
    e.append(reinterpret_cast<const char*>(out.code.bytes.data()), out.code.bytes.size());
    Put32(e, uint32_t(out.code.varUses.size()));
    for (const kztools::SVarUse& u : out.code.varUses) {
        PutString(e, u.name);
        Put32(e, 1);
        Put32(e, 0);
        Put32(e, u.pos);
    }
    Put32(e, 0); // functions
    Put32(e, 0); // strings
    Put32(e, 0); // string fixups
    return e;
}

std::string Watch(uint32_t id, const std::string& expression)
{
    std::string b;
    Put32(b, 1);
    Put32(b, id);
    return Request(10, b + expression);
}

// The value of a one-watch reply: its kind, and the real or the text.
struct WatchResult {
    uint32_t kind = 0;
    double real = 0;
    std::string text;
};
WatchResult ReadWatch(const std::vector<uint8_t>& reply)
{
    DbgReader r = Body(reply, 10);
    WatchResult w;
    EXPECT_EQ(r.U32(), 1u);
    r.U32();
    w.kind = r.U32();
    if (w.kind == 1) r.String(&w.text);
    else w.real = r.F64();
    return w;
}

// Reads one DebugValue; its text for strings, else its number as text.
std::string ReadValue(DbgReader& r)
{
    const uint32_t kind = r.U32() & 0xFFFFFF;
    switch (kind) {
    case VALUE_REAL:
    case VALUE_BOOL: return std::to_string(r.F64());
    case VALUE_STRING: {
        std::string s;
        r.String(&s);
        return s;
    }
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF: return std::to_string(r.U64());
    case VALUE_OBJECT: {
        const uint64_t id = r.U64();
        r.U32();
        return std::to_string(id);
    }
    case VALUE_INT32: return std::to_string(r.S32());
    default: return "";
    }
}

// ---- the link ----

TEST_F(Debugger, AClientOnLoopbackLogsInPausesReadsTheStateAndLeaves)
{
    ASSERT_TRUE(Debug_StartServer(0, false));
    std::string nineteen;
    Put32(nineteen, 1);
    Put32(nineteen, 15);
    std::string vmFlags;
    Put32(vmFlags, 0x3F);
    DebugClient client(Debug_ServerPort(), {{ClientStep::kAsk, Status(42, 0)},
                                            {ClientStep::kSend, Request(3)},
                                            {ClientStep::kAsk, Request(11, vmFlags)},
                                            {ClientStep::kSend, Request(4)},
                                            {ClientStep::kSend, Request(22)},
                                            {ClientStep::kAsk, Request(19, nineteen)},
                                            {ClientStep::kAsk, Request(15)}});
    ASSERT_EQ(ServeUntilDone(client), 0);
    const auto replies = client.Replies();
    ASSERT_EQ(replies.size(), 4u);
    DbgReader status = Body(replies[0], 1);
    EXPECT_EQ(status.U32(), 0u);  // running
    EXPECT_EQ(status.U32(), 42u); // the sequence word comes back
    DbgReader vm = Body(replies[1], 11);
    EXPECT_EQ(vm.U32(), 1u); // paused: the long form, outside script code
    vm.U32();
    vm.U64();
    EXPECT_EQ(vm.U64(), ~uint64_t(0));
    // Command 22 alone got no reply: the next one read is command 19's, which answers 15 inside.
    DbgReader several = Body(replies[2], 19);
    EXPECT_EQ(several.U32(), 1u);
    EXPECT_EQ(several.U32(), 15u);
    EXPECT_EQ(several.S32(), -1);
    EXPECT_TRUE(several.at == replies[2].size());
    EXPECT_EQ(replies[3].size(), 16u);
    // The link is gone: the debugger is disconnected and the game runs.
    for (int k = 0; k < 50 && Debug_IsConnected(); ++k) Run_MainLoopIteration();
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_FALSE(Debug_IsPaused());
}

// A status request served at the end of a frame gets the profile of the frames since profiling
// was switched on: the frame has ended before the link is served, so the block is not the empty
// one a request in the middle of a frame gets.
TEST_F(Debugger, AStatusServedAfterProfiledFramesCarriesTheirProfile)
{
    ASSERT_TRUE(Debug_StartServer(0, false));
    DebugClient client(Debug_ServerPort(), {{ClientStep::kAsk, Status(1, 1)}, {ClientStep::kAsk, Status(2, 1)}});
    ASSERT_EQ(ServeUntilDone(client), 0);
    const auto replies = client.Replies();
    ASSERT_EQ(replies.size(), 2u);
    DbgReader r = Body(replies[1], 1);
    EXPECT_EQ(StatusHead(r).second, 2u);
    auto u16 = [&r] {
        const uint8_t* p = r.Take(2);
        return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 : 0u;
    };
    const uint32_t events = u16();
    for (uint32_t k = 0; k < events; ++k) {
        u16(); // the kind
        std::string text;
        r.String(&text);
    }
    std::string console;
    ASSERT_TRUE(r.String(&console));
    const int32_t frames = r.S32();
    ASSERT_FALSE(r.isShort);
    EXPECT_GE(frames, 1);
}

TEST_F(Debugger, ABreakpointStopsInThePauseLoopAndAStepOverRunsOn)
{
    ASSERT_TRUE(Debug_StartServer(0, false));
    const uint64_t site = Site(8); // "pushi.e 1", the second line of the step event
    std::string vmFlags;
    Put32(vmFlags, 0x10);
    std::string stepOver;
    Put32(stepOver, 1);
    DebugClient client(Debug_ServerPort(), {{ClientStep::kSend, Breakpoint(site, true)},
                                            {ClientStep::kWaitPaused, Status(1, 0)},
                                            {ClientStep::kAsk, Request(11, vmFlags)},
                                            {ClientStep::kSend, Breakpoint(site, false)},
                                            {ClientStep::kSend, Request(6, stepOver)},
                                            {ClientStep::kWaitPaused, Status(2, 0)},
                                            {ClientStep::kAsk, Request(11, vmFlags)},
                                            {ClientStep::kSend, Request(4)},
                                            {ClientStep::kWaitPaused, Status(3, 0), 0}});
    ASSERT_EQ(ServeUntilDone(client), 0);
    const auto replies = client.Replies();
    ASSERT_EQ(replies.size(), 5u);
    DbgReader at = Body(replies[1], 11);
    EXPECT_EQ(at.U32(), 1u);
    at.U32();
    at.U64();
    EXPECT_EQ(at.U64(), site - 8); // the step event's code id
    EXPECT_EQ(at.U32(), 8u);       // stopped at the breakpoint
    DbgReader after = Body(replies[3], 11);
    EXPECT_EQ(after.U32(), 1u);
    after.U32();
    after.U64();
    after.U64();
    EXPECT_EQ(after.U32(), 12u); // the step ran the line and stopped on the next one
    EXPECT_EQ(WordAt(site), uint32_t(WordAt(site))); // readable: no break word left behind
    EXPECT_NE(WordAt(site), 0xFFFF0000u);
}

TEST_F(Debugger, TheDebuggerThreadServesTheLinkWhileTheMainThreadIsHeld)
{
    ASSERT_TRUE(Debug_StartServer(0, false));
    DebugClient client(Debug_ServerPort(), {{ClientStep::kWaitPaused, Status(9, 0)}});
    for (int k = 0; k < 5000 && !Debug_IsConnected(); ++k) {
        Debug_NetworkUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(Debug_IsConnected());
    // From here only the thread serves: a paused answer can come from it alone.
    Debug_SetPaused(true);
    Debug_StartThread();
    const int code = client.Wait(10000);
    Debug_StopThread();
    ASSERT_EQ(code, 0);
    ASSERT_EQ(client.Replies().size(), 1u);
}

// The modal input dialogs hold the game like the question does, so the debugger thread serves the
// link meanwhile. The client's first status is answered by the main thread; its second (paused) only
// while get_integer is open, its third (running) only while get_string is open. A stand-in "zenity"
// keeps each dialog open until the client has recorded one more reply than it had before the dialog
// (at most 10 s), then answers "41".
TEST_F(Debugger, ModalInputDialogsKeepTheLinkServed)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(KZ_TEST_BINARY_DIR) / "debug_zenity";
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream script(dir / "zenity");
        script << "#!/bin/sh\n"
                  "for i in $(seq 1000); do\n"
                  "  [ \"$(stat -c %s \"$KZ_CLIENT_REPLIES\")\" -gt \"$KZ_CLIENT_BEFORE\" ] && break\n"
                  "  sleep 0.01\n"
                  "done\n"
                  "echo 41\n";
    }
    fs::permissions(dir / "zenity", fs::perms::owner_all);
    ASSERT_TRUE(Debug_StartServer(0, false));
    DebugClient client(Debug_ServerPort(), {{ClientStep::kWaitPaused, Status(9, 0), 1},
                                            {ClientStep::kWaitPaused, Status(10, 0), 1},
                                            {ClientStep::kWaitPaused, Status(11, 0), 0}});
    const std::string replies = std::string(KZ_TEST_BINARY_DIR) + "/dbgclient_" + std::to_string(getpid()) + ".bin";
    Debug_SetPaused(true);
    for (int k = 0; k < 10000 && (!fs::exists(replies) || fs::file_size(replies) == 0); ++k) {
        Debug_NetworkUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(Debug_IsConnected());
    ASSERT_GT(fs::file_size(replies), 0u);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* oldDisplay = std::getenv("DISPLAY");
    const std::string savedDisplay = oldDisplay ? oldDisplay : "";
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    setenv("DISPLAY", ":kz-test", 1);
    setenv("KZ_CLIENT_REPLIES", replies.c_str(), 1);
    const DialogMode mode = Dialog_GetMode();
    Dialog_SetMode(DialogMode::kAuto);
    auto ask = [&](const char* builtin) {
        setenv("KZ_CLIENT_BEFORE", std::to_string(fs::file_size(replies)).c_str(), 1);
        return builtin_call::Call(builtin, {"Answer?", "0"});
    };
    const RValue number = ask("get_integer");
    Debug_SetPaused(false);
    const RValue text = ask("get_string");
    Dialog_SetMode(mode);
    setenv("PATH", oldPath.c_str(), 1);
    if (oldDisplay)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
    unsetenv("KZ_CLIENT_REPLIES");
    unsetenv("KZ_CLIENT_BEFORE");
    EXPECT_EQ(RValue_Kind(&number), VALUE_REAL);
    EXPECT_EQ(builtin_call::Num(number), 41.0);
    EXPECT_EQ(builtin_call::Str(text), "41");
    ASSERT_EQ(client.Wait(10000), 0);
    EXPECT_EQ(client.Replies().size(), 3u);
}

// show_error's event follows the report, and only a report that returns (the error ignored).
TEST_F(Debugger, ShowErrorRecordsItsEventOnceTheReportReturns)
{
    static bool s_seenDuringReport;
    s_seenDuringReport = false;
    Debug_SetConnected(true);
    const VMErrorHandler previous = VM_SetErrorHandler([](const char*) {
        for (const DebugEvent& e : Debug_TakeEvents()) s_seenDuringReport |= e.text == "Show error";
    });
    builtin_call::Call("show_error", {"boom", 0});
    VM_SetErrorHandler(previous);
    Debug_SetConnected(false);
    EXPECT_FALSE(s_seenDuringReport);
    bool after = false;
    for (const DebugEvent& e : Debug_TakeEvents()) after |= e.text == "Show error";
    EXPECT_TRUE(after);
}

// ---- status, events, several queries ----

// While the debugger holds the frame wait off (status flags bit 1) the frames follow one another
// without waiting, and are still counted for `fps`: 5 ms frames make 200 in a second, not the 60 of
// the game speed, and not none.
TEST_F(Debugger, FramesAreCountedWithoutWaitingWhilePacingIsOff)
{
    FakeClockScope fake;
    // The frames of the set-up ran on the system clock (and are counted too): the second counted
    // here starts on the fake clock.
    g_FramePacer.Reset();
    const int32_t method = g_FramePacer.timingMethod;
    g_FramePacer.timingMethod = kTimingMethodSleep;
    Run_SetPacing(true);
    g_FrameTimer.SetFPS(60);
    Ask(Status(1, 2));
    ASSERT_TRUE(Debug_PacingOff());
    const int64_t start = fake.clock.now;
    for (int k = 0; k < 250; ++k) {
        Run_MainLoopIteration();
        fake.clock.Advance(5000);
    }
    EXPECT_EQ(fake.clock.now - start, 250 * 5000);
    EXPECT_EQ(g_FramePacer.GetFPS(), 200);
    Ask(Status(2, 0));
    Run_SetPacing(false);
    g_FramePacer.timingMethod = method;
}


TEST_F(Debugger, StatusFlagsSwitchTheProfilerAndPacingAndAnEmptyLogSendsNoEvents)
{
    std::vector<uint8_t> reply = Ask(Status(7, 3));
    EXPECT_TRUE(Profiler::Enabled());
    EXPECT_TRUE(Debug_PacingOff());
    reply = Ask(Status(8, 0));
    EXPECT_FALSE(Profiler::Enabled());
    EXPECT_FALSE(Debug_PacingOff());
    DbgReader r = Body(reply, 1);
    EXPECT_EQ(StatusHead(r), std::make_pair(0u, 8u));
    const uint8_t* events = r.Take(2 + 5);
    ASSERT_NE(events, nullptr);
    const uint8_t expected[] = {0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(events, expected, sizeof expected), 0);
}

TEST_F(Debugger, TheLogKeeps4096EventsAndTheReplyDrainsIt)
{
    for (int k = 0; k < kDebugEventLimit + 1; ++k) Debug_AddEvent(1, "event %d", k);
    EXPECT_TRUE(Debug_EventsOverflowed());
    ReplyReader r(Ask(Status(1, 0)), 1);
    StatusHead(r);
    const uint8_t* count = r.Take(2);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count[0] | count[1] << 8, kDebugEventLimit);
    r.Take(2);
    std::string first;
    r.String(&first);
    EXPECT_EQ(first, "event 0");
    EXPECT_FALSE(Debug_EventsOverflowed());
}

// The runtime's producers record their texts while the game leaves debugging enabled.
TEST_F(Debugger, SurfaceTextureAndMessageBuiltinsRecordTheirEvents)
{
    builtin_call::ErrorRecorder errors;
    const RValue surface = builtin_call::Call("surface_create", {8, 4});
    const int id = int(builtin_call::Num(surface));
    builtin_call::Call("surface_resize", {surface, 16, 8});
    builtin_call::Call("surface_free", {surface});
    builtin_call::Call("draw_texture_flush", {});
    builtin_call::Call("show_debug_message", {"hello"});
    const std::string n = std::to_string(id);
    const std::vector<std::pair<int32_t, std::string>> expected = {{4, "Create 8x4 surface (id " + n + ")"},
                                                                   {4, "Resize surface to 16x8 (id " + n + ")"},
                                                                   {4, "Free surface (id " + n + ")"},
                                                                   {4, "Flushed all textures"},
                                                                   {1, "hello"}};
    std::vector<std::pair<int32_t, std::string>> recorded;
    for (const DebugEvent& e : Debug_TakeEvents()) recorded.emplace_back(e.kind, e.text);
    EXPECT_EQ(recorded, expected);
    EXPECT_TRUE(builtin_call::Errors().empty());
}

// A restart request is recorded when it is made, even when a room change later in the frame
// replaces it.
TEST_F(Debugger, GameRestartIsRecordedWhenRequested)
{
    builtin_call::ErrorRecorder errors;
    builtin_call::Call("game_restart", {});
    builtin_call::Call("room_goto", {0});
    std::vector<std::pair<int32_t, std::string>> recorded;
    for (const DebugEvent& e : Debug_TakeEvents()) recorded.emplace_back(e.kind, e.text);
    const std::vector<std::pair<int32_t, std::string>> expected = {{2, "Game restarted"}};
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(g_NewRoom, 0);
    g_NewRoom = kRoomChangeNone;
    EXPECT_TRUE(builtin_call::Errors().empty());
}

TEST_F(Debugger, SeveralQueriesInOneAndCommandsWithoutAReply)
{
    std::string zero;
    Put32(zero, 0);
    std::vector<uint8_t> reply = Ask(Request(19, zero));
    ASSERT_EQ(reply.size(), 16u);
    DbgReader r = Body(reply, 19);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(Ask(Request(15)).size(), 16u);
    CConsoleCapture console;
    EXPECT_TRUE(Ask(Request(22)).empty());
    EXPECT_TRUE(Ask(Request(5)).empty());
    EXPECT_TRUE(console.Has("ProcessDebugPacket called with unknown command 22\n"));
    // A sub-command that has no body of its own inside 19 says so on the console and writes none.
    std::string unknownInside;
    Put32(unknownInside, 1);
    Put32(unknownInside, 3);
    ReplyReader u(Ask(Request(19, unknownInside)), 19);
    EXPECT_EQ(u.U32(), 1u);
    EXPECT_EQ(u.U32(), 3u);
    EXPECT_TRUE(console.Has("Debug_ReadCommand: unknown command 3\n"));
    // A count larger than the request holds stops where the request ends.
    std::string tooMany;
    Put32(tooMany, 1000000);
    Put32(tooMany, 15);
    ReplyReader t(Ask(Request(19, tooMany)), 19);
    EXPECT_EQ(t.U32(), 1u);
}

// Hostile packets: shorter than the header, or with a body cut inside what the command reads.
// Each says so on the console; nothing is read past the packet; a cut step does not step (it would
// otherwise run as a step in), and a cut query still answers with what it could read.
TEST_F(Debugger, PacketsCutShortAreReportedAndReadNoFurther)
{
    const std::string whole = Request(1);
    const struct {
        size_t bytes;
    } cuts[] = {{0}, {4}, {8}, {12}, {15}};
    for (const auto& c : cuts) {
        CConsoleCapture console;
        std::vector<uint8_t> reply;
        // A copy of exactly the cut length, so a read past it is a read past the block.
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(c.bytes));
        ProcessDebugPacket(nullptr, &reply, bytes.empty() ? nullptr : bytes.data(), int32_t(bytes.size()));
        EXPECT_TRUE(reply.empty()) << c.bytes;
        EXPECT_TRUE(console.Has("ProcessDebugPacket: packet of " + std::to_string(c.bytes) +
                                " bytes is shorter than its 16-byte header\n"))
            << c.bytes;
    }
    {
        CConsoleCapture console;
        const int32_t mode = g_VMDebug.stepMode;
        Ask(Request(3));
        ASSERT_TRUE(Debug_IsPaused());
        std::string cutMode;
        cutMode += '\1';
        EXPECT_TRUE(Ask(Request(6, cutMode)).empty());
        EXPECT_TRUE(Debug_IsPaused());
        EXPECT_EQ(g_VMDebug.stepMode, mode);
        EXPECT_TRUE(console.Has("ProcessDebugPacket: request 6 ends inside its body (17 bytes)\n"));
        Ask(Request(4));
    }
    {
        CConsoleCapture console;
        std::string sequenceOnly;
        Put32(sequenceOnly, 77);
        std::vector<uint8_t> reply = Ask(Request(1, sequenceOnly));
        ASSERT_GE(reply.size(), 20u);
        DbgReader r = Body(reply, 1);
        EXPECT_EQ(StatusHead(r).second, 77u);
        EXPECT_TRUE(console.Has("ProcessDebugPacket: request 1 ends inside its body (20 bytes)\n"));
    }
    {
        // A header claiming more bytes than arrived is read by what arrived.
        CConsoleCapture console;
        std::string claim = Request(15);
        claim[8] = char(0xFF);
        claim[9] = char(0xFF);
        EXPECT_EQ(Ask(claim).size(), 16u);
        EXPECT_TRUE(Ask(Request(0xFFFFFFFFu)).empty());
        EXPECT_TRUE(console.Has("ProcessDebugPacket called with unknown command -1\n"));
    }
}

// ---- the game's picture and its state ----

TEST_F(Debugger, TheGameDataReplyHasItsSectionsInOrderAndSetsTheFirstUnsentId)
{
    std::vector<uint8_t> reply = Ask(Request(2));
    DbgReader r = Body(reply, 2);
    EXPECT_EQ(r.U32(), 0x5645525Fu); // VER_
    EXPECT_EQ(r.U32(), 21u);
    r.U32();
    EXPECT_EQ(r.U32(), 0x434F4445u); // CODE
    const uint32_t codes = r.U32();
    bool sawStep = false;
    for (uint32_t k = 0; k < codes; ++k) {
        r.U32();
        std::string name;
        r.String(&name);
        sawStep = sawStep || name.find("obj_a") != std::string::npos;
    }
    EXPECT_TRUE(sawStep);
    EXPECT_EQ(r.U32(), 0x4F424A5Fu); // OBJ_
    const uint32_t objects = r.U32();
    bool sawObject = false;
    for (uint32_t k = 0; k < objects && !r.isShort; ++k) {
        r.U32(); r.U32(); r.U32(); r.U32(); r.U32(); r.U32();
        std::string object;
        r.String(&object);
        for (int type = 0; type < 15; ++type) {
            const uint32_t n = r.U32();
            for (uint32_t e = 0; e < n; ++e) {
                EXPECT_EQ(r.U32(), 0u);
                r.U32();
                const uint64_t id = r.U64();
                if (object == "obj_a" && type == 3) {
                    EXPECT_EQ(id, Site(0));
                }
                std::string name;
                r.String(&name);
            }
            if (object == "obj_a") {
                EXPECT_EQ(n, type == 0 || type == 3 ? 1u : 0u) << "event type " << type;
            }
        }
        sawObject = sawObject || object == "obj_a";
    }
    EXPECT_TRUE(sawObject);
    EXPECT_EQ(r.U32(), 0x53435254u); // SCRT
    ASSERT_EQ(r.U32(), 1u);
    r.U32();
    const uint64_t code = r.U64();
    EXPECT_EQ(r.U64(), code); // entry at the start of its code
    std::string script;
    r.String(&script);
    EXPECT_EQ(script, "scr_two");
    EXPECT_EQ(r.U32(), 0x46554E43u); // FUNC
    const uint32_t builtins = r.U32();
    for (uint32_t k = 0; k < builtins; ++k) {
        std::string n;
        r.String(&n);
    }
    const uint32_t names = r.U32();
    for (uint32_t k = 0; k < names; ++k) {
        r.S32();
        std::string n;
        r.String(&n);
    }
    EXPECT_EQ(g_DebugFirstUnsentVariable, 100000 + int32_t(names));
    EXPECT_EQ(r.U32(), 0x43434F44u); // CCOD
    ASSERT_EQ(r.U32(), 1u);
    std::string room;
    r.String(&room);
    EXPECT_EQ(room, "rm_main");
    EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0x55494343u); // UICC
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0x544D4C4Eu); // TMLN
    ASSERT_EQ(r.U32(), 1u);
    std::string timeline;
    r.String(&timeline);
    EXPECT_EQ(timeline, "tl_one");
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 4u);
    EXPECT_GE(r.S32(), 0);
    EXPECT_NE(r.U64(), 0u);
    EXPECT_FALSE(r.isShort);
    EXPECT_EQ(r.at, reply.size());
    g_DebugFirstUnsentVariable = 0;
}

TEST_F(Debugger, AnInstanceRecordWithoutPhysicsPathOrTimelineAndItsNamedVariables)
{
    g_DebugFirstUnsentVariable = 0;
    CInstance* inst = First();
    ASSERT_NE(inst, nullptr);
    std::string body;
    Put32(body, 3);
    Put32(body, uint32_t(inst->id));
    Put32(body, 99);
    Put32(body, uint32_t(-5));
    std::vector<uint8_t> reply = Ask(Request(7, body));
    DbgReader r = Body(reply, 7);
    ASSERT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.S32(), inst->id);
    ASSERT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.S32(), inst->id);
    r.U32();
    float x, y;
    uint32_t bits = r.U32();
    std::memcpy(&x, &bits, 4);
    bits = r.U32();
    std::memcpy(&y, &bits, 4);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 20.0f);
    for (int k = 0; k < 30; ++k) r.U32(); // fields 5 to 34
    EXPECT_EQ(r.S32(), -1);               // path_index
    r.U32(); r.U32(); r.U32();
    bits = r.U32();
    float scale;
    std::memcpy(&scale, &bits, 4);
    EXPECT_EQ(scale, 1.0f); // path_scale
    for (int k = 0; k < 17; ++k) r.U32(); // fields 40 to 56
    for (int k = 0; k < 18; ++k) EXPECT_EQ(r.U32(), 0u) << "physics word " << k;
    EXPECT_EQ(r.S32(), -1); // timeline_index
    r.U32();
    bits = r.U32();
    float speed;
    std::memcpy(&speed, &bits, 4);
    EXPECT_EQ(speed, -1.0f);
    r.U32(); r.U32();
    ReadValue(r); // layer
    ReadValue(r); // sequence_instance
    const uint32_t variables = r.U32();
    bool sawHp = false;
    for (uint32_t k = 0; k < variables; ++k) {
        EXPECT_EQ(r.S32(), -1); // names go with every variable while the first unsent id is 0
        std::string name;
        r.String(&name);
        const std::string value = ReadValue(r);
        if (name == "hp") {
            EXPECT_EQ(std::stod(value), 6.0);
        }
        sawHp = sawHp || name == "hp";
    }
    EXPECT_TRUE(sawHp);
    EXPECT_EQ(r.S32(), 99);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.S32(), -5);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.at, reply.size());
}

// The id of a global holding an object or an array, as a value reply gives it.
uint64_t GlobalId(const char* name)
{
    RValue* v = KZObjectBase_FindVarByName(GC_GetGlobalObject(), name);
    return v ? uint64_t(v->v64) : 0;
}

TEST_F(Debugger, ObjectsAndArraysAreFollowedOnlyByIdsTheDebuggerWasGiven)
{
    std::string flags;
    Put32(flags, 0x8);
    Ask(Request(11, flags)); // the globals go out: their ids are handed out
    const uint64_t box = GlobalId("box");
    const uint64_t arr = GlobalId("arr");
    ASSERT_NE(box, 0u);
    std::string objects;
    Put32(objects, 2);
    Put64(objects, box);
    Put64(objects, box + 16);
    ReplyReader o(Ask(Request(8, objects)), 8);
    ASSERT_EQ(o.U32(), 2u);
    EXPECT_EQ(o.U64(), box);
    ASSERT_EQ(o.U32(), 1u);
    const uint32_t members = o.U32();
    std::vector<std::string> names;
    for (uint32_t k = 0; k < members; ++k) {
        names.emplace_back();
        o.String(&names.back());
        ReadValue(o);
    }
    ASSERT_GE(names.size(), 1u);
    EXPECT_EQ(names[0], "own") << ::testing::PrintToString(names);
    EXPECT_EQ(o.U64(), box + 16);
    EXPECT_EQ(o.U32(), 0u); // never handed out: not followed
    std::string arrays;
    Put32(arrays, 2);
    Put64(arrays, arr);
    Put32(arrays, 0);
    Put64(arrays, 0x1000);
    Put32(arrays, 0);
    ReplyReader a(Ask(Request(12, arrays)), 12);
    ASSERT_EQ(a.U32(), 2u);
    EXPECT_EQ(a.U64(), arr);
    EXPECT_EQ(a.U32(), 2u);
    EXPECT_EQ(a.U32(), 0u);
    EXPECT_EQ(a.U32(), 2u);
    a.U32();
    EXPECT_EQ(a.F64(), 8.0);
    a.U32();
    EXPECT_EQ(a.F64(), 9.0);
    EXPECT_EQ(a.U64(), 0x1000u);
    EXPECT_EQ(a.U32(), 0u);
    EXPECT_EQ(a.U32(), 0u);
    EXPECT_EQ(a.U32(), 0u);
}

TEST_F(Debugger, TheVMStateOutsideAPauseIsTheShortForm)
{
    std::string flags;
    Put32(flags, 0x9);
    std::vector<uint8_t> reply = Ask(Request(11, flags));
    DbgReader r = Body(reply, 11);
    EXPECT_EQ(r.U32(), 0u);
    const uint32_t globals = r.U32();
    EXPECT_GE(globals, 3u);
    for (uint32_t k = 0; k < globals; ++k) {
        if (r.S32() == -1) {
            std::string n;
            r.String(&n);
        }
        ReadValue(r);
    }
    for (int k = 0; k < 6; ++k) r.U32(); // pool sizes
    ASSERT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), uint32_t(First()->id));
    r.U32();
    r.U32();
    r.U32();
    EXPECT_EQ(r.at, reply.size());
}

// ---- breakpoints, watches, restart ----

TEST_F(Debugger, SitesMustBeInstructionBoundariesOfTheRunnersCode)
{
    EXPECT_TRUE(Debug_SiteIsValid(Site(8)));
    EXPECT_FALSE(Debug_SiteIsValid(Site(4)));  // the operand of "push.v"
    EXPECT_FALSE(Debug_SiteIsValid(Site(10))); // inside a word
    EXPECT_FALSE(Debug_SiteIsValid(Site(0) + uint64_t(StepCode()->size)));
    EXPECT_FALSE(Debug_SiteIsValid(0x1000));
    const uint32_t before = WordAt(Site(4));
    Ask(Breakpoint(Site(4), true));
    EXPECT_EQ(g_VMArmedBreakpoints, 0);
    EXPECT_EQ(WordAt(Site(4)), before);
}

TEST_F(Debugger, ConditionsStopAboveOneHalfAndWatchesReportWhatTheyCannotRead)
{
    struct Case {
        const char* text;
        bool stops;
    } cases[] = {{"push.d 0.5\nconv.d.v\nret.v", false},
                 {"push.d 0.5000001\nconv.d.v\nret.v", true},
                 {"pushi.e 1\npushi.e 0\ndiv.i.i\nconv.i.v\nret.v", true}};
    for (const Case& c : cases) {
        VM_ClearBreakpoints();
        ASSERT_TRUE(Debug_AddBreakpoint(Site(8), reinterpret_cast<const uint8_t*>(Expression(c.text).data()),
                                        Expression(c.text).size()));
        ASSERT_NE(g_VMDebug.conditionStops, nullptr);
        EXPECT_EQ(g_VMDebug.conditionStops(0, nullptr), c.stops) << c.text;
    }
    VM_ClearBreakpoints();
    // Adding a site twice keeps the first entry.
    Ask(Breakpoint(Site(8), true));
    Ask(Breakpoint(Site(8), true));
    EXPECT_EQ(g_VMArmedBreakpoints, 1);
    Ask(Breakpoint(Site(12), false));
    EXPECT_EQ(g_VMArmedBreakpoints, 1);
    // Site 0 is no breakpoint, though the free entries hold a null address.
    Ask(Breakpoint(0, false));
    EXPECT_EQ(g_VMArmedBreakpoints, 1);
    VM_ClearBreakpoints();

    WatchResult known = ReadWatch(Ask(Watch(5, Expression("push.v global.score\nret.v"))));
    EXPECT_EQ(known.real, 7.0);
    WatchResult unknown = ReadWatch(Ask(Watch(6, Expression("push.v global.nosuchvariable\nret.v"))));
    EXPECT_EQ(unknown.text, "Unable to evaluate");
    std::string none;
    Put32(none, 0);
    ReplyReader empty(Ask(Request(10, none)), 10);
    EXPECT_EQ(empty.U32(), 0u);
}

// A removal can arrive while the break words are in the code (the debugger thread serves the link
// while a dialog holds a script): the site gets its own word back rather than keeping a break word
// that no entry explains.
TEST_F(Debugger, ABreakpointRemovedWhileArmedGivesItsSiteItsWordBack)
{
    const uint64_t site = Site(8);
    const uint32_t original = WordAt(site);
    Ask(Breakpoint(site, true));
    VM_PatchBreakpointWords();
    ASSERT_EQ(WordAt(site), 0xFFFF0000u);
    Ask(Breakpoint(site, false));
    EXPECT_EQ(g_VMArmedBreakpoints, 0);
    EXPECT_EQ(WordAt(site), original);
    VM_PatchBreakpointWords();
    EXPECT_EQ(WordAt(site), original);
}

// While profiling, the step event's byte code is a region of its code entry under the step pass.
TEST_F(Debugger, AProfiledFrameTimesTheEventsByteCode)
{
    Ask(Status(1, 1));
    Run_MainLoopIteration();
    ASSERT_TRUE(Profiler_Active());
    const CCode* step = Event_GetCode(Object_Find(Object_FindByName("obj_a"))->FindEvent(3, 0));
    ASSERT_NE(step, nullptr);
    const uint32_t stepId = kProfilerKindCode << 28 | uint32_t(step->index);
    uint64_t stepRuns = 0;
    for (int32_t k = 0; k < Profiler::NodeCount(); ++k) {
        const ProfilerNode* n = Profiler::Node(k);
        if (n->id != (kProfilerKindEngine << 28 | kProfRegionHandleStep)) continue;
        for (int32_t c = n->firstChild; c >= 0; c = Profiler::Node(c)->nextSibling)
            if (Profiler::Node(c)->id == stepId) stepRuns += Profiler::Node(c)->calls;
    }
    EXPECT_EQ(stepRuns, 2u); // the room's two instances
}

// A stop at a breakpoint holds the profiler until the debugger resumes the game.
TEST_F(Debugger, ABreakpointStopHoldsTheProfilerUntilResumed)
{
    Ask(Status(1, 1));
    Run_MainLoopIteration();
    ASSERT_TRUE(Profiler_Active());
    Ask(Breakpoint(Site(8), true));
    VM_PatchBreakpointWords();
    Run_MainLoopIteration();
    EXPECT_FALSE(Profiler_Active());
    VM_ClearBreakpoints();
    Run_MainLoopIteration();
    EXPECT_FALSE(Profiler_Active());
    Ask(Request(4));
    Run_MainLoopIteration();
    EXPECT_TRUE(Profiler_Active());
}

TEST_F(Debugger, AfterARestartCommandNoBreakWordIsPresentUntilTheRestartHasRun)
{
    ASSERT_TRUE(Debug_StartServer(0, false));
    const uint64_t site = Site(8);
    const uint32_t original = WordAt(site);
    Ask(Breakpoint(site, true));
    VM_PatchBreakpointWords();
    EXPECT_EQ(WordAt(site), 0xFFFF0000u);
    Ask(Request(14));
    EXPECT_EQ(WordAt(site), original);
    VM_PatchBreakpointWords();
    EXPECT_EQ(WordAt(site), original); // lifted until the restart
    Run_MainLoopIteration();           // the frame ends with the restart's room switch
    EXPECT_EQ(WordAt(site), 0xFFFF0000u);
    VM_ClearBreakpoints();
    EXPECT_EQ(WordAt(site), original);
}

// A server that goes (after a quit) before the restart it was asked for has run takes the lifting
// with it: the next server's breakpoints are patched again.
TEST_F(Debugger, AServerStoppedDuringARestartLeavesNoBreakpointsLiftedForTheNext)
{
    ASSERT_TRUE(Debug_StartServer(0, false));
    Ask(Request(14));
    Debug_StopServer();
    ASSERT_TRUE(Debug_StartServer(0, false));
    const uint64_t site = Site(8);
    const uint32_t original = WordAt(site);
    Ask(Breakpoint(site, true));
    VM_PatchBreakpointWords();
    EXPECT_EQ(WordAt(site), 0xFFFF0000u);
    VM_ClearBreakpoints();
    EXPECT_EQ(WordAt(site), original);
}

// While the restart the debugger asked for is under way, game_end does nothing: the restart goes
// on. Once the restarted game is running, or once a later room request has replaced the restart,
// game_end ends the game again.
TEST_F(Debugger, GameEndWaitsForTheRestartTheDebuggerAskedFor)
{
    ASSERT_TRUE(Debug_StartServer(0, false));
    builtin_call::ErrorRecorder errors;
    Ask(Request(14));
    builtin_call::Call("game_end", {});
    EXPECT_EQ(g_NewRoom, kRoomChangeRestart);
    Run_MainLoopIteration();  // the frame ends with the restart's room switch
    builtin_call::Call("game_end", {});
    EXPECT_EQ(g_NewRoom, kRoomChangeEnd);
    g_NewRoom = kRoomChangeNone;

    Ask(Request(14));
    builtin_call::Call("room_goto", {0});
    Run_MainLoopIteration();
    builtin_call::Call("game_end", {});
    EXPECT_EQ(g_NewRoom, kRoomChangeEnd);
    g_NewRoom = kRoomChangeNone;
    EXPECT_TRUE(builtin_call::Errors().empty());
}

// A debug reference to a variable of an instance stops resolving once the instance is destroyed,
// and so do the references built on it, though the instance's memory is still held; their handles
// stay valid.
TEST_F(Debugger, ReferencesToADestroyedInstanceNoLongerResolve)
{
    builtin_call::ErrorRecorder errors;
    CInstance* inst = First();
    ASSERT_NE(inst, nullptr);
    RValue id;
    RValue_SetReal(&id, inst->id);
    RValue items = builtin_call::Call("array_create", {3, 7});
    Variable_SetValueDirect(inst, Variable_GetOrAddSlot("items"), kDbgRefNoIndex, &items);
    RValue_Free(&items);
    const RValue root = builtin_call::Call("ref_create", {id, "items"});
    const RValue element = builtin_call::Call("ref_create", {root, 1});
    const DbgRef* refs[] = {DbgRef_Get(int32_t(uint32_t(root.v64))), DbgRef_Get(int32_t(uint32_t(element.v64)))};
    for (const DbgRef* r : refs) {
        ASSERT_NE(r, nullptr);
        RValue v;
        EXPECT_TRUE(DbgRef_Read(r, &v)) << r->name;
        RValue_Free(&v);
    }
    builtin_call::Call("instance_destroy", {id});
    for (const DbgRef* r : refs) {
        RValue v;
        EXPECT_FALSE(DbgRef_Read(r, &v)) << r->name;
        RValue_Free(&v);
        RValue seven;
        RValue_SetReal(&seven, 7);
        EXPECT_FALSE(DbgRef_Write(r, &seven)) << r->name;
    }
    EXPECT_EQ(DbgRef_Get(int32_t(uint32_t(root.v64))), refs[0]);
    EXPECT_TRUE(builtin_call::Errors().empty());
}

// A reference with a fixed index into a variable that holds no array (an instance's variable, a
// struct's member) does not resolve, and reading it raises no error (the overlay's frame reads it).
TEST_F(Debugger, AnIndexIntoAVariableThatIsNoArrayDoesNotResolve)
{
    builtin_call::ErrorRecorder errors;
    CInstance* inst = First();
    ASSERT_NE(inst, nullptr);
    RValue id;
    RValue_SetReal(&id, inst->id);
    RValue five;
    RValue_SetReal(&five, 5);
    Variable_SetValueDirect(inst, Variable_GetOrAddSlot("tally"), kDbgRefNoIndex, &five);
    RValue st = builtin_call::Call("json_parse", {"{\"n\": 5}"});
    ASSERT_EQ(st.Kind(), VALUE_OBJECT);
    Variable_SetValueDirect(inst, Variable_GetOrAddSlot("st"), kDbgRefNoIndex, &st);
    RValue_Free(&st);
    const RValue root = builtin_call::Call("ref_create", {id, "tally", 2});
    const RValue holder = builtin_call::Call("ref_create", {id, "st"});
    const RValue member = builtin_call::Call("ref_create", {holder, "n", 1});
    for (const RValue* h : {&root, &member}) {
        const DbgRef* r = DbgRef_Get(int32_t(uint32_t(h->v64)));
        ASSERT_NE(r, nullptr);
        RValue v;
        EXPECT_FALSE(DbgRef_Read(r, &v)) << r->name;
        RValue_Free(&v);
    }
    EXPECT_TRUE(builtin_call::Errors().empty());
}

// A write through a reference to an element of an array lands in the array the variable holds,
// with a fixed index and with one read from another reference. The array global.arr was made by
// the game's code, so the reference's read of it is a second holder and the store copies the
// array on write; that copy is what the variable holds afterwards, as after a script's store.
TEST_F(Debugger, AWriteThroughAnElementReferenceLandsInTheVariablesArray)
{
    KZObjectBase* global = GC_GetGlobalObject();
    RValue one;
    RValue_SetReal(&one, 1);
    Variable_SetValueDirect(global, Variable_GetOrAddSlot("at"), kDbgRefNoIndex, &one);
    const int32_t root = DbgRef_Create("arr", global, Variable_FindSlot("arr"), kDbgRefNoIndex);
    const int32_t at = DbgRef_Create("at", global, Variable_FindSlot("at"), kDbgRefNoIndex);
    const struct {
        int32_t ref;
        double value;
        int32_t element;
    } writes[] = {{DbgRef_CreateElement(root, 0), 70, 0}, {DbgRef_CreateIndexedByRef(root, at), 71, 1}};
    for (const auto& w : writes) {
        const DbgRef* r = DbgRef_Get(w.ref);
        ASSERT_NE(r, nullptr);
        RValue v;
        RValue_SetReal(&v, w.value);
        EXPECT_TRUE(DbgRef_Write(r, &v)) << r->name;
        RValue back;
        ASSERT_TRUE(DbgRef_Read(r, &back)) << r->name;
        EXPECT_EQ(RValue_ToReal(&back), w.value) << r->name;
        RValue_Free(&back);
        RValue element;
        ASSERT_TRUE(Array_GetElement(&element, KZObjectBase_FindVarByName(global, "arr"), nullptr, w.element, false, false));
        EXPECT_EQ(RValue_ToReal(&element), w.value) << r->name;
        RValue_Free(&element);
    }
    DbgRef_Clear();
}

// ---- data structures, buffers, surfaces ----

std::string DSRequest(uint32_t kind, int32_t index, int32_t start)
{
    std::string b;
    Put32(b, 1);
    Put32(b, kind);
    Put32(b, uint32_t(index));
    Put32(b, uint32_t(start));
    return Request(13, b);
}

// The window of a one-entry contents reply: total and count (0xFFFFFFFF: no structure).
std::pair<uint32_t, uint32_t> Window(const std::vector<uint8_t>& reply)
{
    DbgReader r = Body(reply, 13);
    r.U32();
    r.U32();
    r.U32();
    r.U32();
    const uint32_t total = r.U32();
    return {total, total == 0xFFFFFFFFu ? 0u : r.U32()};
}

TEST_F(Debugger, DataStructureWindowsAndElementChanges)
{
    const int32_t list = DS_ListCreate();
    for (int k = 0; k < 120; ++k) DS_ListAddInt64(list, k);
    EXPECT_EQ(Window(Ask(DSRequest(0, list, 100))), std::make_pair(120u, 20u));
    EXPECT_EQ(Window(Ask(DSRequest(0, list, -1))), std::make_pair(120u, 0u));
    EXPECT_EQ(Window(Ask(DSRequest(0, list, 500))), std::make_pair(120u, 0u));
    EXPECT_EQ(Window(Ask(DSRequest(0, list + 7, 0))).first, 0xFFFFFFFFu);

    struct GridCase {
        int32_t w, h;
        uint32_t columns;
    } grids[] = {{20, 20, 20}, {21, 20, 0}};
    for (const GridCase& g : grids) {
        RValue handle;
        DS_GridCreate(&handle, g.w, g.h);
        ReplyReader r(Ask(DSRequest(5, int32_t(uint32_t(handle.v64)), -1)), 13);
        r.U32(); r.U32(); r.U32(); r.U32();
        EXPECT_EQ(r.U32(), uint32_t(g.w));
        EXPECT_EQ(r.U32(), uint32_t(g.h));
        EXPECT_EQ(r.U32(), g.columns) << g.w << " x " << g.h;
    }

    const int32_t queue = g_DSQueues.Alloc();
    g_DSQueues.items[queue] = new CDS_Queue;
    RValue one;
    RValue_SetReal(&one, 1);
    for (int k = 0; k < 3; ++k) g_DSQueues.items[queue]->Enqueue(&one);
    auto set = [&](int32_t position) {
        std::string b;
        Put32(b, 3);
        Put32(b, uint32_t(queue));
        Put32(b, uint32_t(position));
        Put32(b, 0);
        Put32(b, 0);
        PutF64(b, 4.5);
        ReplyReader r(Ask(Request(17, b)), 17);
        return r.U32();
    };
    EXPECT_EQ(set(2), 1u);
    EXPECT_EQ(RValue_ToReal(g_DSQueues.items[queue]->Tail()), 4.5);
    EXPECT_EQ(set(3), 0u);
    EXPECT_EQ(set(-1), 0u);
}

TEST_F(Debugger, BufferPagesAndSurfacesThatCannotBeRead)
{
    const int32_t buffer = Buffer_Create(2500, 1, 1);
    auto page = [&](uint32_t p) {
        std::string b;
        Put32(b, 1);
        Put32(b, uint32_t(buffer));
        Put32(b, p);
        ReplyReader r(Ask(Request(16, b)), 16);
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.S32(), buffer);
        EXPECT_EQ(r.U32(), 2500u);
        r.U32(); r.U32(); r.U32();
        const uint32_t offset = r.U32();
        return std::make_pair(offset, r.U32());
    };
    EXPECT_EQ(page(5), std::make_pair(2048u, 452u));
    EXPECT_EQ(page(1), std::make_pair(1024u, 1024u));
    std::string missing;
    Put32(missing, 1);
    Put32(missing, uint32_t(buffer + 50));
    Put32(missing, 0);
    ReplyReader m(Ask(Request(16, missing)), 16);
    m.U32();
    m.U32();
    EXPECT_EQ(m.U32(), 0xFFFFFFFFu);

    // An RGBA8 surface is read back whole; one of another format, and a surface that does not
    // exist, answer -1.
    struct Filler : ITextureReader {
        bool Read(GPUTexture*, int, int, int w, int h, uint8_t* rgba) override
        {
            std::memset(rgba, 0xAB, size_t(w) * size_t(h) * 4);
            return true;
        }
    } filler;
    Graphics_SetTextureReader(&filler);
    const int32_t rgba = Surface_Create(8, 4, -1, 6);
    const int32_t other = Surface_Create(8, 4, -1, 9);
    EXPECT_GE(other, 0);
    std::string pixels;
    Put32(pixels, 3);
    for (int32_t id : {rgba, other, 12345}) {
        Put32(pixels, uint32_t(id));
        Put32(pixels, 0);
    }
    ReplyReader p(Ask(Request(18, pixels)), 18);
    Graphics_SetTextureReader(nullptr);
    EXPECT_EQ(p.U32(), 3u);
    if (Graphics_IsDeviceReady() && rgba >= 0) {
        EXPECT_EQ(p.S32(), Surface_GetTexture(rgba));
        EXPECT_EQ(p.S32(), rgba);
        EXPECT_EQ(p.U32(), 8u);
        EXPECT_EQ(p.U32(), 4u);
        ASSERT_EQ(p.U32(), 128u);
        const uint8_t* bytes = p.Take(128);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(bytes[0], 0xAB);
        EXPECT_EQ(bytes[127], 0xAB);
    } else {
        ADD_FAILURE() << "no graphics device in the headless game";
    }
    EXPECT_EQ(p.S32(), -1);
    EXPECT_EQ(p.S32(), -1);
}



} // namespace

namespace {

// The runner executable started with "-debugserver 0" (any free port): a client pauses the demo,
// reads its instance list and asks the server to quit; the game is left to its frame limit.
TEST(DebugServerSwitch, TheRunnerListensOnLoopbackAndAClientPausesItAndListsInstances)
{
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    std::fflush(nullptr);
    const pid_t runner = fork();
    if (runner == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execl(std::string(KZ_RUNNER_EXE).c_str(), "runner", "-game", std::string(KZ_DEBUGVIEWS_DATA).c_str(), "-headless",
              "-noaudio", "-frames", "100000", "-debugserver", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    // The port from the runner's start-up line, read within 10 seconds.
    std::string text;
    int port = -1;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (port < 0 && std::chrono::steady_clock::now() < limit) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 100) != 1) continue;
        char b[4096];
        const ssize_t n = read(out[0], b, sizeof b);
        if (n <= 0) break;
        text.append(b, size_t(n));
        const size_t at = text.find("Debug server listening on port ");
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) port = std::atoi(text.c_str() + at + 31);
    }
    ASSERT_GT(port, 0) << text;
    std::string listFlags;
    Put32(listFlags, 0x1);
    DebugClient client(port, {{ClientStep::kSend, Request(3)},
                              {ClientStep::kWaitPaused, Status(1, 0)},
                              {ClientStep::kAsk, Request(11, listFlags)},
                              {ClientStep::kSend, Request(4)},
                              {ClientStep::kSend, Request(20)}});
    const int code = client.Wait(10000);
    kill(runner, SIGKILL);
    waitpid(runner, nullptr, 0);
    close(out[0]);
    ASSERT_EQ(code, 0);
    const auto replies = client.Replies();
    ASSERT_EQ(replies.size(), 2u);
    DbgReader state = Body(replies[1], 11);
    EXPECT_EQ(state.U32(), 1u); // paused
    state.U32();
    state.U64();
    EXPECT_EQ(state.U64(), ~uint64_t(0)); // outside script code
    EXPECT_EQ(state.U32(), 0u);           // no globals asked for
    EXPECT_EQ(state.U32(), 1u);           // no console text: u32 1 and a zero byte
    state.Take(1);
    for (int k = 0; k < 6; ++k) state.U32();
    EXPECT_EQ(state.U32(), 1u); // the demo's one instance
}

} // namespace

namespace {

// What the console's command handed the test built-in.
std::vector<std::string> s_consoleArgs;
void RecordConsoleArgs(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    s_consoleArgs.clear();
    for (int32_t k = 0; k < argc; ++k) {
        const RValue& a = args[k];
        if (a.Kind() == VALUE_STRING) s_consoleArgs.push_back("text:" + std::string(RValue_StringOrEmpty(&a)));
        else if (a.Kind() == VALUE_OBJECT) s_consoleArgs.push_back(a.obj == GC_GetGlobalObject() ? "global" : "object");
        else s_consoleArgs.push_back("real:" + std::to_string(int(RValue_ToReal(&a))));
    }
    RValue_SetReal(&result, 42);
}

// The console echoes a command with ">" and prints its result; a quoted token is one text without
// its quotes, "global" is the global struct and a number is a real.
TEST_F(Debugger, TheConsoleEchoesACommandAndPassesTextTheGlobalStructAndNumbers)
{
    Code_Function_Add("test_console_args", RecordConsoleArgs, -1, false);
    DebugOverlay_ClearLog();
    Console_SetLogSink(DebugOverlay_AppendLog);
    DebugConsole_Submit("test_console_args \"a b\" global 3");
    Console_SetLogSink(nullptr);
    const std::vector<char> log = DebugOverlay_GetLog();
    const std::string text(log.begin(), log.end());
    DebugOverlay_ClearLog();
    EXPECT_NE(text.find(">test_console_args \"a b\" global 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("42\n"), std::string::npos) << text;
    EXPECT_EQ(s_consoleArgs, (std::vector<std::string>{"text:a b", "global", "real:3"}));
}

// ---- the locals of paused frames ----

// The VM state with locals and the call stack, as the pause loop writes it for the frame that runs
// test_vm_state() (taken the first time only).
std::vector<uint8_t> s_localsState;
int32_t s_callerRunLocals = -1; // whose locals the run below the paused one has (kVMLocals*)
void TakeVMState(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    if (s_localsState.empty()) {
        const VMExec* below = g_pCurrentExec ? g_pCurrentExec->prev : nullptr;
        s_callerRunLocals = below && below->frame ? VM_RunLocalsKind(below) : -1;
        DbgWriter w{s_localsState};
        Debug_WriteVMState(w, 0x50);
    }
    RValue_SetReal(&result, 0);
}

// Runs the game file at path until its start ends and returns the state test_vm_state() took.
std::vector<uint8_t> RunAndTakeVMState(const std::string& path)
{
    s_localsState.clear();
    s_callerRunLocals = -1;
    InternalBuiltins_Register();
    std::vector<std::string> args = {"-game", path, "-headless", "-noaudio"};
    Runner_ParseCommandLine(&args);
    Run_SetPacing(false);
    if (!Runner_PreInit()) {
        ADD_FAILURE() << "the game did not start: " << path;
        return {};
    }
    Code_Function_Add("test_vm_state", TakeVMState, 0, false);
    Runner_Init();
    std::vector<uint8_t> state = s_localsState;
    StopGame();
    return state;
}

// A locals block: name = value for each local listed (each once).
std::map<std::string, std::string> ReadLocals(DbgReader& r)
{
    std::map<std::string, std::string> locals;
    const uint32_t count = r.U32();
    for (uint32_t k = 0; k < count && !r.isShort; ++k) {
        const int32_t id = r.S32();
        const char* name = Variable_GetName(id);
        const std::string value = ReadValue(r);
        EXPECT_TRUE(locals.emplace(name ? name : "?", value).second) << "listed twice: " << (name ? name : "?");
    }
    return locals;
}
// The instance id a self or other field names (0xFFFFFFFF: a value follows, read and passed over).
uint32_t ReadSelf(DbgReader& r)
{
    const uint32_t id = r.U32();
    if (id == 0xFFFFFFFFu) ReadValue(r);
    return id;
}

// A paused VM state read frame by frame: the paused frame, then each record of its call stack, with
// the instance each names (self), its arguments and its locals. `instanceRecords` is the count of
// instance records that follows the paused frame's locals; `complete` is false for a short state.
struct StateFrame {
    uint32_t self = 0;
    std::vector<std::string> args;
    std::map<std::string, std::string> locals;
};
struct PausedStack {
    StateFrame paused;
    uint32_t instanceRecords = 0;
    std::vector<StateFrame> records;
    bool complete = false;
};
PausedStack ReadPausedStack(const std::vector<uint8_t>& state)
{
    PausedStack s;
    DbgReader r(state.data(), state.size());
    auto args = [&r](StateFrame& f) {
        for (uint32_t n = r.U32(), a = 0; a < n && !r.isShort; ++a) f.args.push_back(ReadValue(r));
    };
    r.U64();
    r.U32();
    s.paused.self = ReadSelf(r);
    ReadSelf(r);
    s.paused.locals = ReadLocals(r);
    s.instanceRecords = r.U32();
    args(s.paused);
    const uint32_t records = r.U32();
    for (uint32_t k = 0; k < records && !r.isShort; ++k) {
        StateFrame f;
        r.U64();
        r.U32();
        f.self = ReadSelf(r);
        ReadSelf(r);
        args(f);
        f.locals = ReadLocals(r);
        s.records.push_back(std::move(f));
    }
    s.complete = !r.isShort;
    return s;
}

// The locals listed for a paused frame are its own, names and values: the current frame's (an
// event's bottom frame), another run's frame (a script called from a script, holding its locals in
// its slots, that created the instance whose event is paused), and the frames below it in that run
// (its caller, in slots too, and the event that called it), each in its record of the call stack.
TEST(DebuggerLocals, EachFrameOfThePausedCallStackListsItsOwnLocals)
{
    const std::string inner = Asm({"pushi.e 22", "conv.i.v", "pop.v.v local.mi", "push.s \"obj_b\"", "conv.s.v",
                                   "call.i asset_get_index/1", "pushi.e 0", "conv.i.v", "pushi.e 0", "conv.i.v",
                                   "pushi.e 0", "conv.i.v", "call.i instance_create_depth/4", "popz.v", "pushloc.v mi",
                                   "ret.v"});
    const std::string path = WriteJsonGameFile("debuglocals.win", R"({
      "name": "debuglocals", "debug": true,
      "scripts": [{"name": "scr_outer", "asm": )" +
                                                   Asm({"push.s \"out\"", "conv.s.v", "pop.v.v local.so", "pushi.e 11",
                                                        "conv.i.v", "pop.v.v local.mo", "call.i scr_inner/0", "ret.v"}) +
                                                   R"(},
                  {"name": "scr_inner", "asm": )" +
                                                   inner + R"(}],
      "objects": [{"name": "obj_b", "events": [{"type": "create", "asm": )" +
                                                   Asm({"pushi.e 7", "conv.i.v", "pop.v.v local.own",
                                                        "call.i test_vm_state/0", "popz.v"}) +
                                                   R"(}]},
                  {"name": "obj_c", "events": [{"type": "create", "asm": )" +
                                                   Asm({"pushi.e 3", "conv.i.v", "pop.v.v local.ev", "call.i scr_outer/0",
                                                        "popz.v"}) +
                                                   R"(}]}],
      "rooms": [{"name": "rm_main", "instances": [{"object": "obj_c", "x": 0, "y": 0}]}]
    })");
    const std::vector<uint8_t> state = RunAndTakeVMState(path);
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(s_callerRunLocals, kVMLocalsInFrame);
    const PausedStack stack = ReadPausedStack(state);
    using Locals = std::map<std::string, std::string>;
    EXPECT_EQ(stack.paused.locals, (Locals{{"own", "7.000000"}}));
    EXPECT_EQ(stack.instanceRecords, 0u); // no instance record asked for
    ASSERT_TRUE(stack.complete);
    // Each record names the instance its code ran for: obj_c's, whose event called both scripts
    // (no call there changed self), not the paused obj_b's.
    std::vector<uint32_t> selves;
    std::vector<Locals> listed;
    for (const StateFrame& f : stack.records) {
        selves.push_back(f.self);
        listed.push_back(f.locals);
    }
    ASSERT_EQ(selves.size(), 3u);
    EXPECT_NE(selves[0], stack.paused.self);
    EXPECT_NE(selves[0], 0xFFFFFFFFu);
    EXPECT_EQ(selves, std::vector<uint32_t>(3, selves[0]));
    EXPECT_EQ(listed, (std::vector<Locals>{{{"mi", "22.000000"}}, {{"mo", "11.000000"}, {"so", "out"}}, {{"ev", "3.000000"}}}));
}

// Each record of the paused call stack lists the arguments of the code it names, with their count:
// the run below the paused one is a script with one argument (its own record) called by a script
// with two, called by an event with none (the records of the calls inside that run); the paused
// event itself, performed from the script with one, sees that script's argument. A call's
// frame record keeps its own frame's count, so each caller's count comes from the caller's record.
TEST(DebuggerLocals, EachFrameOfThePausedCallStackListsItsOwnArguments)
{
    const std::string path = WriteJsonGameFile("debugargs.win", R"({
      "name": "debugargs", "debug": true,
      "scripts": [{"name": "scr_two", "asm": )" +
                                                   Asm({".args 2", "pushi.e 9", "conv.i.v", "call.i scr_one/1", "ret.v"}) +
                                                   R"(},
                  {"name": "scr_one", "asm": )" +
                                                   Asm({".args 1", "push.s \"obj_b\"", "conv.s.v", "call.i asset_get_index/1",
                                                        "pushi.e 0", "conv.i.v", "pushi.e 0", "conv.i.v", "pushi.e 0",
                                                        "conv.i.v", "call.i instance_create_depth/4", "ret.v"}) +
                                                   R"(}],
      "objects": [{"name": "obj_b", "events": [{"type": "create", "asm": )" +
                                                   Asm({"call.i test_vm_state/0", "popz.v"}) +
                                                   R"(}]},
                  {"name": "obj_c", "events": [{"type": "create", "asm": )" +
                                                   Asm({"pushi.e 2", "conv.i.v", "pushi.e 1", "conv.i.v", "call.i scr_two/2",
                                                        "popz.v"}) +
                                                   R"(}]}],
      "rooms": [{"name": "rm_main", "instances": [{"object": "obj_c", "x": 0, "y": 0}]}]
    })");
    const std::vector<uint8_t> state = RunAndTakeVMState(path);
    ASSERT_FALSE(state.empty());
    const PausedStack stack = ReadPausedStack(state);
    EXPECT_EQ(stack.instanceRecords, 0u); // no instance record asked for
    // The paused event was performed from scr_one (its instance_create_depth), and nested code sees
    // the arguments of the code that ran it: scr_one's one.
    EXPECT_EQ(stack.paused.args, (std::vector<std::string>{"9.000000"}));
    ASSERT_TRUE(stack.complete);
    using Args = std::vector<std::string>;
    std::vector<Args> listed;
    for (const StateFrame& f : stack.records) listed.push_back(f.args);
    EXPECT_EQ(listed, (std::vector<Args>{{"9.000000"}, {"1.000000", "2.000000"}, {}}));
}

// While profiling, a script the step event's byte code calls is a region of the script's code entry
// under the event's, once per call (two instances, each calling it twice); so is each call of a
// sort's comparison method, made from the built-in.
TEST(DebuggerProfile, AScriptCalledFromByteCodeIsARegionUnderItsCaller)
{
    const std::string path = WriteJsonGameFile("debugprofile.win", R"({
      "name": "debugprofile", "debug": true,
      "scripts": [{"name": "scr_two", "asm": )" + Asm({"pushi.e 2", "conv.i.v", "ret.v"}) + R"(},
                  {"name": "scr_cmp", "asm": )" + Asm({".args 2", "push.v arguments.argument0", "push.v arguments.argument1",
                                                       "sub.v.v", "ret.v"}) + R"(}],
      "objects": [{"name": "obj_p", "events": [{"type": "step", "asm": )" +
                                                   Asm({"call.i scr_two/0", "popz.v", "call.i scr_two/0", "popz.v",
                                                        "push.i @scr_cmp", "conv.i.v", "pushi.e -1", "conv.i.v", "call.i method/2",
                                                        "pushi.e 2", "conv.i.v", "pushi.e 1", "conv.i.v", "pushi.e 3",
                                                        "conv.i.v", "call.i @@NewVXLArray@@/3", "call.i array_sort/2",
                                                        "popz.v"}) + R"(}]}],
      "rooms": [{"name": "rm_main", "instances": [{"object": "obj_p", "x": 0, "y": 0}, {"object": "obj_p", "x": 9, "y": 9}]}]
    })");
    StartGame(path);
    Run_MainLoopIteration();
    Ask(Status(1, 1));
    Run_MainLoopIteration();
    ASSERT_TRUE(Profiler_Active());
    const CScript* script = Script_Get(Script_FindIndex("scr_two"));
    ASSERT_TRUE(script && script->code);
    const CCode* step = Event_GetCode(Object_Find(Object_FindByName("obj_p"))->FindEvent(3, 0));
    ASSERT_NE(step, nullptr);
    const uint32_t stepId = kProfilerKindCode << 28 | uint32_t(step->index);
    const uint32_t scriptId = kProfilerKindCode << 28 | uint32_t(script->code->index);
    uint64_t underStep = 0, anywhere = 0;
    for (int32_t k = 0; k < Profiler::NodeCount(); ++k) {
        const ProfilerNode* n = Profiler::Node(k);
        if (n->id == scriptId) anywhere += n->calls;
        if (n->id != stepId) continue;
        for (int32_t c = n->firstChild; c >= 0; c = Profiler::Node(c)->nextSibling)
            if (Profiler::Node(c)->id == scriptId) underStep += Profiler::Node(c)->calls;
    }
    EXPECT_EQ(underStep, 4u);
    EXPECT_EQ(anywhere, 4u);
    const CScript* cmp = Script_Get(Script_FindIndex("scr_cmp"));
    ASSERT_TRUE(cmp && cmp->code);
    uint64_t comparisons = 0;
    for (int32_t k = 0; k < Profiler::NodeCount(); ++k)
        if (Profiler::Node(k)->id == (kProfilerKindCode << 28 | uint32_t(cmp->code->index))) comparisons += Profiler::Node(k)->calls;
    EXPECT_GE(comparisons, 4u); // at least two per instance's sort of three
    StopGame();
}

// "-profiledump FILE 1" on a game that leaves debugging enabled writes the profile report.
TEST(ProfileDumpSwitch, TheRunnerWritesTheReportOfADebugGame)
{
    const std::string report = std::string(KZ_TEST_BINARY_DIR) + "/profile_" + std::to_string(getpid()) + ".txt";
    std::remove(report.c_str());
    int code = -1;
    RunRunnerProcess(KZ_RUNNER_EXE,
                     {"-game", KZ_DEBUGVIEWS_DATA, "-headless", "-noaudio", "-fixedstep", "-frames", "90", "-profiledump",
                      report, "1"},
                     &code);
    EXPECT_EQ(code, 0);
    FILE* f = std::fopen(report.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string text;
    char b[4096];
    for (size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) text.append(b, n);
    std::fclose(f);
    std::remove(report.c_str());
    EXPECT_NE(text.find("Frame Count:"), std::string::npos) << text;
    EXPECT_NE(text.find("CALLS/FRAME"), std::string::npos) << text;
}

} // namespace

namespace {

// The interpreter's stops, as the pause loop sees them: whose code stopped (by the instance's
// role) and the call depth; each stop asks for the next step in the mode under test.
std::vector<std::string> s_stops;
std::map<int32_t, char> s_roles;
int32_t s_nextStep = -1;

void RecordStop(VMExec* run)
{
    const int32_t self = run->self ? static_cast<CInstance*>(run->self)->id : -1;
    s_stops.push_back(std::string(1, s_roles.count(self) ? s_roles[self] : '?') + std::to_string(VM_StackDepth()));
    VM_ClearBreakpoints();
    if (s_nextStep < 0 || s_stops.size() >= 14) return;
    std::string mode;
    Put32(mode, uint32_t(s_nextStep));
    Ask(Request(6, mode));
}

// Runs one frame with the interpreter's stops recorded (as with a debugger connected); the hook
// and the step state are put back afterwards.
void RunFrameRecordingStops(int32_t nextStep)
{
    s_stops.clear();
    s_nextStep = nextStep;
    VM_PatchBreakpointWords();
    const auto savedHook = g_VMDebug.pauseLoop;
    const bool savedConnected = g_VMDebuggerConnected;
    g_VMDebug.pauseLoop = RecordStop;
    g_VMDebuggerConnected = true;
    Run_MainLoopIteration();
    g_VMDebuggerConnected = savedConnected;
    g_VMDebug.pauseLoop = savedHook;
    g_VMDebug.stepMode = -1;
    VM_RestoreBreakpointWords();
    VM_ClearBreakpoints();
}

// A breakpoint with a condition in code that several instances run is decided in each instance's
// own context: the condition self.hp stops for the instance whose hp is above one half only.
TEST_F(Debugger, AConditionIsEvaluatedForEachInstanceThatReachesTheBreakpoint)
{
    CInstance* a = First();
    ASSERT_TRUE(a && a->next);
    CInstance* b = a->next;
    s_roles = {{a->id, 'a'}, {b->id, 'b'}};
    RValue v;
    RValue_SetReal(&v, -10);
    Variable_SetValueDirect(a, Variable_FindSlot("hp"), kDbgRefNoIndex, &v);
    RValue_SetReal(&v, 5);
    Variable_SetValueDirect(b, Variable_FindSlot("hp"), kDbgRefNoIndex, &v);
    const std::string condition = Expression("push.v self.hp\nret.v");
    ASSERT_TRUE(Debug_AddBreakpoint(Site(0), reinterpret_cast<const uint8_t*>(condition.data()), condition.size()));
    RunFrameRecordingStops(-1);
    EXPECT_EQ(s_stops, std::vector<std::string>{"b1"});
}

// Steps from a breakpoint at the start of obj_w's step event, whose code assigns, runs a
// with-statement over the two obj_a instances, calls a script and assigns again. Without line
// information every instruction is a place of its own. Stepping over enters the with-statement's
// body for each instance in turn (its self differs) and passes over the script; stepping in also
// enters the script; stepping out stops only where the self or the code changes.
TEST(DebuggerStep, StepsThroughAWithStatementAndOverAndIntoACall)
{
    const std::string step = Asm({"pushi.e 1", "pop.v.i global.t", "push.i 0", "pushenv end", "body:", "pushi.e 2",
                                  "pop.v.i self.k", "end:", "popenv body", "call.i scr_two/0", "popz.v", "pushi.e 3",
                                  "pop.v.i global.t"});
    const std::string path = WriteJsonGameFile("debugstep.win", R"({
      "name": "debugstep", "debug": true,
      "scripts": [{"name": "scr_two", "asm": )" + Asm({"pushi.e 2", "conv.i.v", "ret.v"}) + R"(}],
      "objects": [{"name": "obj_a", "events": []},
                  {"name": "obj_w", "events": [{"type": "step", "asm": )" + step + R"(}]}],
      "rooms": [{"name": "rm_main", "instances": [{"object": "obj_a", "x": 0, "y": 0}, {"object": "obj_a", "x": 0, "y": 0},
                                                  {"object": "obj_w", "x": 0, "y": 0}]}]
    })");
    using Stops = std::vector<std::string>;
    const struct {
        int32_t mode;
        Stops stops;
    } cases[] = {
        {1, {"w1", "w1", "w1", "w1", "11", "11", "11", "21", "21", "21", "w1", "w1", "w1", "w1"}},
        {0, {"w1", "w1", "w1", "w1", "11", "11", "11", "21", "21", "21", "w1", "w2", "w2", "w2"}},
        {2, {"w1", "11", "21", "w1"}},
    };
    for (const auto& c : cases) {
        StartGame(path);
        Run_MainLoopIteration();
        CInstance* first = g_RunRoom->active.head;
        ASSERT_TRUE(first && first->next && first->next->next);
        s_roles = {{first->id, '1'}, {first->next->id, '2'}, {first->next->next->id, 'w'}};
        const CCode* code = Event_GetCode(Object_Find(Object_FindByName("obj_w"))->FindEvent(3, 0));
        ASSERT_TRUE(code && code->code);
        ASSERT_TRUE(Debug_AddBreakpoint(uint64_t(reinterpret_cast<uintptr_t>(code->code->code)), nullptr, 0));
        RunFrameRecordingStops(c.mode);
        EXPECT_EQ(s_stops, c.stops) << "mode " << c.mode;
        StopGame();
    }
}

} // namespace
