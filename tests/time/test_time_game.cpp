// Time sources and timelines inside a running game: callbacks that are scripts, methods bound to a
// struct or to an instance, and compiled functions; their arguments; repeating sources; pausing the
// game source; a source that destroys itself from its callback; call_later; and the frame order of
// begin step, timeline moments, time sources and step events.
#include "TimeGameFixture.h"

#include "runner/code/VM_Entry.h"
#include "runner/function/TimeSource.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"

using namespace timegame;

namespace {

using Lines = std::vector<std::string>;

// scr_tick(a, b) logs "tick,<self.tag>,a,b"; scr_kill logs "kill" and destroys global.kts from
// inside its own call; scr_later logs "later".
std::string CallbackGame()
{
    std::string tick = Asm({"push.v arguments.argument1", "push.v arguments.argument0", "push.v self.tag",
                            "push.s \"tick\"", "conv.s.v", "call.i test_log/4", "popz.v"});
    std::string kill = Asm({"push.s \"kill\"", "conv.s.v", "call.i test_log/1", "popz.v", "push.v global.kts",
                            "call.i time_source_destroy/1", "popz.v"});
    // scr_later reaches the log through another script (a byte-code call by script number).
    std::string later = Asm({"push.s \"later\"", "conv.s.v", "call.i scr_say/1", "popz.v"});
    std::string say = Asm({"push.v arguments.argument0", "call.i test_log/1", "popz.v"});
    std::string init = Asm({"push.s \"global\"", "pop.v.s global.tag"});
    // A: scr_tick, unbound (self is the global object), every 3 frames, twice, args [7, "x"].
    // B: scr_tick bound to a struct {tag: "struct"}, every 2 frames, forever, args [1, 2].
    // C: scr_tick bound to this instance (tag "inst"), after 4 frames, once, args [3, 4].
    // D: scr_kill every frame, forever, no args: it destroys itself in its first call.
    // E: call_later(3 frames, scr_later).
    std::string create = Asm({
        "push.s \"inst\"", "pop.v.s self.tag",
        // A
        "pushi.e 2", "conv.i.v", "push.s \"x\"", "conv.s.v", "pushi.e 7", "conv.i.v", "call.i @@NewVXLArray@@/2",
        "push.i @scr_tick", "conv.i.v", "pushi.e 1", "conv.i.v", "pushi.e 3", "conv.i.v", "pushi.e 1", "conv.i.v",
        "call.i time_source_create/6", "pop.v.v global.ts_a", "push.v global.ts_a", "call.i time_source_start/1",
        "popz.v",
        // B
        "push.s \"struct\"", "conv.s.v", "push.s \"tag\"", "conv.s.v", "call.i @@NewObject@@/2",
        "push.i @scr_tick", "conv.i.v", "call.i test_bind/2", "pop.v.v self.m_struct",
        "pushi.e -1", "conv.i.v", "pushi.e 2", "conv.i.v", "pushi.e 1", "conv.i.v", "call.i @@NewVXLArray@@/2",
        "push.v self.m_struct", "pushi.e 1", "conv.i.v", "pushi.e 2", "conv.i.v", "pushi.e 1", "conv.i.v",
        "call.i time_source_create/6", "pop.v.v global.ts_b", "push.v global.ts_b", "call.i time_source_start/1",
        "popz.v",
        // C
        "call.i @@This@@/0", "push.i @scr_tick", "conv.i.v", "call.i test_bind/2", "pop.v.v self.m_inst",
        "pushi.e 1", "conv.i.v", "pushi.e 4", "conv.i.v", "pushi.e 3", "conv.i.v", "call.i @@NewVXLArray@@/2",
        "push.v self.m_inst", "pushi.e 1", "conv.i.v", "pushi.e 4", "conv.i.v", "pushi.e 1", "conv.i.v",
        "call.i time_source_create/6", "pop.v.v global.ts_c", "push.v global.ts_c", "call.i time_source_start/1",
        "popz.v",
        // D
        "pushi.e -1", "conv.i.v", "call.i @@NewVXLArray@@/0", "push.i @scr_kill", "conv.i.v", "pushi.e 1",
        "conv.i.v", "pushi.e 1", "conv.i.v", "pushi.e 1", "conv.i.v", "call.i time_source_create/6",
        "pop.v.v global.kts", "push.v global.kts", "call.i time_source_start/1", "popz.v",
        // E
        "push.i @scr_later", "conv.i.v", "pushi.e 1", "conv.i.v", "pushi.e 3", "conv.i.v", "call.i call_later/3",
        "pop.v.v global.ts_e",
    });
    return WriteGame("time_callbacks.win", R"({
      "name": "timecallbacks",
      "scripts": [{"name": "scr_tick", "args": 2, "asm": )" + tick + R"(},
                  {"name": "scr_kill", "asm": )" + kill + R"(},
                  {"name": "scr_later", "asm": )" + later + R"(},
                  {"name": "scr_say", "args": 1, "asm": )" + say + R"(}],
      "global_scripts": [{"name": "init", "asm": )" + init + R"(}],
      "objects": [{"name": "obj_ctl", "events": [{"type": "create", "asm": )" + create + R"(}]}],
      "rooms": [{"name": "rm_only", "instances": [{"object": "obj_ctl", "x": 0, "y": 0}]}]
    })");
}

// Reads a time-source reference stored in a global variable of the game.
int32_t GlobalSourceId(const char* name)
{
    KZObjectBase* g = GC_GetGlobalObject();
    RValue* v = g ? KZObjectBase_FindVarByName(g, name) : nullptr;
    if (!v || v->Kind() != VALUE_REF) {
        ADD_FAILURE() << name << " holds no reference";
        return -1;
    }
    return int32_t(uint32_t(v->v64));
}

}  // namespace

TEST(TimeSourceGame, ScriptAndMethodCallbacksFireAtTheirFramesWithTheirSelfAndArguments)
{
    std::string path = CallbackGame();
    ASSERT_FALSE(path.empty());
    StartGame(path);
    ASSERT_TRUE(Run_IsRunning());
    ASSERT_TRUE(Log::lines.empty()) << Log::lines[0];
    const int32_t a = GlobalSourceId("ts_a"), b = GlobalSourceId("ts_b"), c = GlobalSourceId("ts_c");
    const int32_t d = GlobalSourceId("kts"), e = GlobalSourceId("ts_e");
    EXPECT_TRUE(TimeSource_Exists(d));
    EXPECT_EQ(TimeSource_Count(), 5);

    for (int k = 0; k < 4; ++k) Frame();
    // Frame 1: the killer fires once and is gone at once.
    EXPECT_EQ(LinesOf(1), (Lines{"kill"}));
    EXPECT_FALSE(TimeSource_Exists(d));
    // Frame 2: the struct-bound method sees the struct as self.
    EXPECT_EQ(LinesOf(2), (Lines{"tick,struct,1,2"}));
    // Frame 3: call_later (its root runs before the game source), then the unbound script, whose
    // self is the global object.
    EXPECT_EQ(LinesOf(3), (Lines{"later", "tick,global,7,x"}));
    EXPECT_EQ(TimeSource_GetRoot(kTimeSourceCallLaterId)->children.size(), 0u);
    (void)e;
    // Frame 4: the struct repeats; the instance-bound method sees the instance.
    EXPECT_EQ(LinesOf(4), (Lines{"tick,struct,1,2", "tick,inst,3,4"}));
    EXPECT_EQ(TimeSource_GetState(c), kTimeSourceStopped);
    EXPECT_EQ(TimeSource_GetRepsCompleted(c), 1);

    // Paused, the game source's children count nothing; resumed, they go on where they were.
    TimeSource_Pause(kTimeSourceGameId);
    EXPECT_EQ(TimeSource_GetState(b), kTimeSourcePaused);
    Frame();
    Frame();
    EXPECT_TRUE(LinesOf(5).empty());
    EXPECT_TRUE(LinesOf(6).empty());
    TimeSource_Resume(kTimeSourceGameId);
    Frame();
    Frame();
    EXPECT_TRUE(LinesOf(7).empty());
    EXPECT_EQ(LinesOf(8), (Lines{"tick,global,7,x", "tick,struct,1,2"}));
    EXPECT_EQ(TimeSource_GetRepsRemaining(a), 0);
    EXPECT_EQ(TimeSource_GetState(a), kTimeSourceStopped);
    EXPECT_EQ(TimeSource_GetRepsRemaining(b), -1);
    Frame();
    Frame();
    EXPECT_EQ(LinesOf(10), (Lines{"tick,struct,1,2"}));
    EXPECT_EQ(TimeSource_GetRepsCompleted(b), 4);  // frames 2, 4, 8 and 10
    ShutDown();
}

namespace {
// A compiled function: logs its self's tag and its argument count.
RValue& CompiledTick(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    KZObjectBase* s = reinterpret_cast<KZObjectBase*>(self);
    RValue* tag = s ? KZObjectBase_FindVarByName(s, "tag") : nullptr;
    std::string line = std::to_string(Log::frame) + ":compiled," + (tag ? ValueText(*tag) : "none") + "," +
                       std::to_string(argc) + (argc > 0 ? "," + ValueText(*args[0]) : "");
    Log::lines.push_back(line);
    // The callee may write its arguments: the source's stored copy must not change.
    if (argc > 0) RValue_SetReal(args[0], -1);
    return result;
}
}  // namespace

TEST(TimeSourceGame, CompiledFunctionCallbacksBoundOrNot)
{
    std::string path = WriteGame("time_compiled.win", R"({"name": "timecompiled",
      "global_scripts": [{"name": "init", "asm": "push.s \"global\"\npop.v.s global.tag"}],
      "rooms": [{"name": "rm_only"}]})");
    ASSERT_FALSE(path.empty());
    StartGame(path);
    ASSERT_TRUE(Run_IsRunning());

    // A struct the method is bound to, kept alive by the method the proxy roots.
    RValue st;
    KZObjectBase* object = VM_NewStruct(&st);
    RValue tag;
    RValue_SetString(&tag, "bound");
    {
        GCWriteScope scope(object);
        RValue_Assign(KZObjectBase_GetVarRefByName(object, "tag"), &tag);
    }
    RValue bound, unbound;
    VM_MakeMethod(&bound, reinterpret_cast<void*>(&CompiledTick), object);
    VM_MakeMethod(&unbound, reinterpret_cast<void*>(&CompiledTick), nullptr);
    RValue args;
    Array_MakeValue(&args, nullptr);
    RValue nine;
    RValue_SetReal(&nine, 9);
    Array_SetElement(&args, &nine, nullptr, 0);
    int32_t s1 = TimeSource_Create(kTimeSourceGameId, 1, kTimeSourceFrames, &bound, &args, 2, kTimeSourceAfter);
    int32_t s2 = TimeSource_Create(kTimeSourceGameId, 2, kTimeSourceFrames, &unbound, nullptr, 1, kTimeSourceAfter);
    ASSERT_GE(s1, 0);
    ASSERT_GE(s2, 0);
    TimeSource_Start(s1);
    TimeSource_Start(s2);
    // The sources hold their own copies and roots: the test's values go before the collector runs.
    args = RValue();
    st = RValue();
    bound = RValue();
    unbound = RValue();
    Frame();
    Frame();
    EXPECT_EQ(LinesOf(1), (Lines{"compiled,bound,1,9"}));
    EXPECT_EQ(LinesOf(2), (Lines{"compiled,bound,1,9", "compiled,global,0"}));
    ShutDown();
}

TEST(TimelineGame, MomentsRunAfterBeginStepAndBeforeTimeSourcesAndStep)
{
    auto log = [](const char* what) {
        return Asm({std::string("push.s \"") + what + "\"", "conv.s.v", "call.i test_log/1", "popz.v"});
    };
    std::string create = Asm({"push.i @tl_a", "pop.v.i self.timeline_index", "pushi.e 1",
                              "pop.v.i self.timeline_running", "push.i @scr_ts", "conv.i.v", "pushi.e 1", "conv.i.v",
                              "pushi.e 1", "conv.i.v", "pushi.e 1", "conv.i.v", "call.i time_source_create/4",
                              "call.i time_source_start/1", "popz.v", "pushi.e -90", "pop.v.i self.direction",
                              "push.v self.direction", "push.v self.timeline_running", "push.v self.timeline_index",
                              "call.i test_log/3", "popz.v"});
    // The create event reads back the built-in variables it set through the interpreter (their
    // setters ran: the direction wrapped).
    std::string path = WriteGame("timeline_order.win", R"({
      "name": "timelineorder",
      "scripts": [{"name": "scr_ts", "asm": )" + log("source") + R"(}],
      "timelines": [{"name": "tl_a", "moments": [{"time": 0, "asm": )" + log("moment0") + R"(},
                                                 {"time": 1, "asm": )" + log("moment1") + R"(},
                                                 {"time": 3, "asm": )" + log("moment3") + R"(}]}],
      "objects": [{"name": "obj_t", "events": [
        {"type": "create", "asm": )" + create + R"(},
        {"type": "step", "subtype": 1, "asm": )" + log("begin") + R"(},
        {"type": "step", "subtype": 0, "asm": )" + log("step") + R"(}]}],
      "rooms": [{"name": "rm_only", "instances": [{"object": "obj_t", "x": 0, "y": 0}]}]
    })");
    ASSERT_FALSE(path.empty());
    StartGame(path);
    ASSERT_TRUE(Run_IsRunning());
    EXPECT_EQ(LinesOf(0), (Lines{"0,1,270"}));  // timeline_index 0 (tl_a), timeline_running 1, direction
    for (int k = 0; k < 5; ++k) Frame();
    EXPECT_EQ(LinesOf(1), (Lines{"begin", "moment0", "source", "step"}));
    EXPECT_EQ(LinesOf(2), (Lines{"begin", "moment1", "step"}));
    EXPECT_EQ(LinesOf(3), (Lines{"begin", "step"}));
    EXPECT_EQ(LinesOf(4), (Lines{"begin", "moment3", "step"}));
    EXPECT_EQ(LinesOf(5), (Lines{"begin", "step"}));  // no loop: past the last moment
    ShutDown();
}
