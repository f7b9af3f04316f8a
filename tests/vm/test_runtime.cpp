// The interpreter against the runtime contract: the exceptions module's try hooks, the call-stack
// trace and debug_get_callstack, bound methods with arguments, the machine-stack guard, and the
// fused fast-loop steps checked against the debug loop (which decodes every word on its own).
#include "VMTestSupport.h"
#include "runner/code/Exceptions.h"
#include "runner/code/InternalBuiltins.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/value/ValueConvert.h"
#include "runner/code/VM_Entry.h"
#include "runner/debug/DebuggerInternal.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Run.h"
#include <unistd.h>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> g_seenTrace;
// Leaves its result unset (as a lookup of nothing does).
void Bi_GiveUnset(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_UNSET;
}
void Bi_IsUndefined(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitReal(&result, argc > 0 && args[0].Kind() == VALUE_UNDEFINED ? 1 : 0);
}
// Records the call-stack trace as debug_get_callstack gives it.
void Bi_SeeTrace(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_DebugGetCallstack(result, self, other, argc, args);
    g_seenTrace.clear();
    RValue* arr = &result;
    int32_t n = arr->Kind() == VALUE_ARRAY && arr->arr ? Array_GetLength(arr->arr) : 0;
    for (int32_t i = 0; i < n; ++i) {
        RValue* e = RValue_ArrayElement(arr, i);
        g_seenTrace.push_back(e->Kind() == VALUE_STRING ? RValue_StringOrEmpty(e) : std::to_string(RValue_ToReal(e)));
    }
}

// The debugger's call-stack block of the current run, read back: the current arguments, then per
// caller record (innermost first) its code bytes, resume offset and arguments (reals only here).
struct SeenRecord {
    uint64_t code;
    uint32_t offset;
    std::vector<double> args;
};
std::vector<double> g_seenArgs;
std::vector<SeenRecord> g_seenRecords;
bool ReadRealOrNothing(DbgReader& r, std::vector<double>* into)
{
    const uint32_t kind = r.U32() & 0xFFFFFF;
    if (kind == VALUE_REAL) {
        double d = r.F64();
        if (into) into->push_back(d);
        return true;
    }
    return kind == VALUE_UNSET || kind == VALUE_UNDEFINED;
}
void Bi_SeeFrames(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, 0);
    std::vector<uint8_t> bytes;
    DbgWriter w{bytes};
    Debug_WriteCallStack(w, g_pCurrentExec, true);
    DbgReader r(bytes.data(), bytes.size());
    auto args = [&r](std::vector<double>* into) {
        const uint32_t n = r.U32();
        for (uint32_t i = 0; i < n && !r.isShort; ++i) ASSERT_TRUE(ReadRealOrNothing(r, into));
    };
    g_seenArgs.clear();
    g_seenRecords.clear();
    args(&g_seenArgs);
    const uint32_t records = r.U32();
    for (uint32_t i = 0; i < records && !r.isShort; ++i) {
        SeenRecord rec{r.U64(), r.U32(), {}};
        for (int k = 0; k < 2; ++k) { // self and other: no instance here, a value each
            EXPECT_EQ(r.U32(), 0xFFFFFFFFu);
            ASSERT_TRUE(ReadRealOrNothing(r, nullptr));
        }
        args(&rec.args);
        EXPECT_EQ(r.U32(), 0u); // no locals
        g_seenRecords.push_back(rec);
    }
    EXPECT_FALSE(r.isShort);
}

// What the debugger's step and the crash report see from inside a call: the call depth of every
// run (the debugger's step depth counts each run's calls and the run itself) and the crash report's
// script stack as written to a file descriptor.
std::vector<int32_t> g_seenDepths;
std::vector<std::string> g_seenCrashStacks;
// Remembers the self and other it was called with.
CInstance* g_seenSelf = nullptr;
CInstance* g_seenOther = nullptr;
void Bi_SeeSelf(RValue& result, CInstance* self, CInstance* other, int32_t, RValue*)
{
    g_seenSelf = self;
    g_seenOther = other;
    RValue_SetReal(&result, 1);
}
void Bi_SeeDepth(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, 0);
    g_seenDepths.push_back(VM_StackDepth());
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Run_WriteCrashScriptStack(fds[1]);
    close(fds[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(fds[0]);
    g_seenCrashStacks.push_back(text);
}

class VMRuntime : public VMTest {
protected:
    void SetUp() override
    {
        VMTest::SetUp();
        if (BuiltinIndex("@@try_hook@@") < 0) InternalBuiltins_Register();
        if (BuiltinIndex("see_trace") < 0) Code_Function_Add("see_trace", Bi_SeeTrace, -1, false);
        if (BuiltinIndex("see_frames") < 0) Code_Function_Add("see_frames", Bi_SeeFrames, 0, false);
        if (BuiltinIndex("see_depth") < 0) Code_Function_Add("see_depth", Bi_SeeDepth, 0, false);
        if (BuiltinIndex("is_undefined") < 0) Code_Function_Add("is_undefined", Bi_IsUndefined, 1, false);
        if (BuiltinIndex("give_unset") < 0) Code_Function_Add("give_unset", Bi_GiveUnset, 0, false);
        if (BuiltinIndex("see_self") < 0) Code_Function_Add("see_self", Bi_SeeSelf, -1, false);
        VM_InstallTryHooks();
        g_VM_ExceptionPending = false;
    }
    // Stack blocks in use, once the runs gave back the ones they keep.
    static int32_t StackBlocksInUse()
    {
        int32_t inUse = 0, free = 0;
        VMStackPool_Trim();
        MemoryManager_GetPoolCounts(32768, &inUse, &free);
        return inUse;
    }
    // What every ended run leaves: no pending exception, trace frame or current run, and as many
    // stack blocks in use as before it.
    static void ExpectNothingLeft(int32_t blocksBefore, const std::string& m)
    {
        EXPECT_FALSE(g_VM_ExceptionPending) << m;
        EXPECT_EQ(ScriptTrace_Head(), nullptr) << m;
        EXPECT_EQ(g_pCurrentExec, nullptr) << m;
        EXPECT_EQ(StackBlocksInUse(), blocksBefore) << m;
    }
    // Assembles text whose CATCH placeholder becomes the offset of the instruction after the
    // marker `pushi.e 30001` (minus back bytes).
    VMScript& WithHandler(const std::string& name, std::string text, int32_t back)
    {
        size_t at = text.find("CATCH");
        VMScript& probe = Script(name, std::string(text).replace(at, 5, "0"));
        int32_t off = MarkerOffset(probe, 30001) - back;
        return Script(name, text.replace(at, 5, std::to_string(off)));
    }
};

// try/catch through "@@try_hook@@", "@@try_unhook@@" and "@@finish_catch@@": the catch receives
// the exception struct raised in a built-in; everything the run held is back afterwards.
TEST_F(VMRuntime, ContractTryHooksCatch)
{
    VMScript& s = WithHandler("t",
                              "push.i CATCH\nconv.i.v\npush.i -1\nconv.i.v\ncall.i internal_try_hook/2\npopz.v\n"
                              "push.s \"boom\"\nconv.s.v\ncall.i test_throw/1\npopz.v\n"
                              "call.i internal_try_unhook/0\npopz.v\npushi.e 1\nconv.i.v\nret.v\n"
                              "pushi.e 30001\npopz.i\n"
                              "call.i internal_finish_catch/0\npopz.v\nret.v\n",
                              4);
    int32_t inUse0 = 0, free0 = 0;
    VMStackPool_Trim();
    MemoryManager_GetPoolCounts(32768, &inUse0, &free0);
    RValue r = Run(s);
    EXPECT_NE(VMTest_ExceptionMessage(r).find("thrown from a built-in: boom"), std::string::npos);
    EXPECT_FALSE(g_VM_ExceptionPending);
    EXPECT_EQ(ScriptTrace_Head(), nullptr);
    EXPECT_EQ(g_pCurrentExec, nullptr);
    int32_t inUse1 = 0, free1 = 0;
    VMStackPool_Trim();
    MemoryManager_GetPoolCounts(32768, &inUse1, &free1);
    EXPECT_EQ(inUse0, inUse1);

    // Without an error the block ends through the unhook and the code goes on.
    VMScript& ok = WithHandler("ok",
                               "push.i CATCH\nconv.i.v\npush.i -1\nconv.i.v\ncall.i internal_try_hook/2\npopz.v\n"
                               "call.i internal_try_unhook/0\npopz.v\npushi.e 7\nconv.i.v\nret.v\n"
                               "pushi.e 30001\npopz.i\nret.v\n",
                               4);
    EXPECT_EQ(Run(ok).val, 7);
}

// A finally-only record: the finally block runs with the exception pending, and
// "@@finish_finally@@" sends it on out of the run.
TEST_F(VMRuntime, ContractFinallyRethrows)
{
    g_seenTrace.clear();
    VMScript& s = WithHandler("f",
                              "push.i -1\nconv.i.v\npush.i CATCH\nconv.i.v\ncall.i internal_try_hook/2\npopz.v\n"
                              "push.s \"late\"\nconv.s.v\ncall.i test_throw/1\npopz.v\n"
                              "call.i internal_try_unhook/0\npopz.v\npushi.e 1\nconv.i.v\nret.v\n"
                              "pushi.e 30001\npopz.i\n"
                              "call.i see_trace/0\npopz.v\n"
                              "call.i internal_finish_finally/0\npopz.v\nret.v\n",
                              4);
    std::string err = RunError(s);
    EXPECT_NE(err.find("thrown from a built-in: late"), std::string::npos) << err;
    // The finally block ran (it looked at the trace) before the exception went on.
    ASSERT_FALSE(g_seenTrace.empty());
    EXPECT_EQ(ScriptTrace_Head(), nullptr);
    EXPECT_EQ(g_pCurrentExec, nullptr);
    g_VM_ExceptionPending = false;
}

// try blocks through the exceptions module's built-ins, in every loop: a loop of calls to a script
// that throws every other time, a built-in's error raised two calls deep, a nested try whose catch
// throws on, a value thrown in the block itself, a finally that sends the exception on out of the
// run, a throw whose only handler is in the run outside a nested run, and an exit inside a try
// block. Each gives the expected result (or error text) and leaves no pending exception, trace
// frame, current run or stack block behind.
TEST_F(VMRuntime, TryBlocksTable)
{
    // may_fail(k): throws "fail" for even k, else returns k.
    Script("may_fail", ".args 1\npush.v arguments.argument0\npushi.e 2\nmod.i.v\npushi.e 0\nset.i.v eq\nbf ok\n"
                       "push.s \"fail\"\nconv.s.v\ncall.i internal_throw/1\npopz.v\n"
                       "ok:\npush.v arguments.argument0\nret.v\n");
    Script("deep_error", "push.s \"deep\"\nconv.s.v\ncall.i test_throw/1\npopz.v\nexit.e\n");
    Script("calls_deep", "call.i deep_error/0\npopz.v\nexit.e\n");
    Script("throws_five", "pushi.e 5\nconv.i.v\ncall.i internal_throw/1\npopz.v\nexit.e\n");
    const std::string tryEnter = "push.i -1\nconv.i.v\npush.i &catch\nconv.i.v\ncall.i internal_try_hook/2\npopz.v\n";
    const std::string tryLeave = "call.i internal_try_unhook/0\npopz.v\n";
    const std::string caught = "catch:\npop.v.v local.e\ncall.i internal_finish_catch/0\npopz.v\n";
    auto message = [](const char* local) { return std::string("pushloc.v ") + local + "\npushi.e -9\npush.v stack.message\n"; };
    struct TryCase {
        std::string code;
        double value;      // the expected real (NAN: see text)
        const char* text;  // a string result, or a part of the error's message, that must appear
    };
    const TryCase cases[] = {
        // s = 0; for (i = 0; i < 5; i++) try { s += may_fail(i) } catch (e) { s += 100 }: 1 + 3 + 300.
        {"pushi.e 0\nconv.i.v\npop.v.v local.s\npushi.e 0\nconv.i.v\npop.v.v local.i\n"
         "loop:\npushloc.v i\npushi.e 5\nset.i.v lt\nbf done\n" +
             tryEnter + "pushloc.v s\npushloc.v i\ncall.i may_fail/1\nadd.v.v\npop.v.v local.s\n" + tryLeave + "b next\n" + caught +
             "pushloc.v s\npushi.e 100\nadd.i.v\npop.v.v local.s\n"
             "next:\npushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\nb loop\n"
             "done:\npushloc.v s\nret.v\n",
         304, nullptr},
        // A built-in's error two calls deep: the catch gets the exception struct.
        {tryEnter + "call.i calls_deep/0\npopz.v\n" + tryLeave + "pushi.e 0\nconv.i.v\nret.v\n" + caught + message("e") + "ret.v\n",
         NAN, "thrown from a built-in: deep"},
        // Nested: the inner catch throws its value on; the outer catch gets it.
        {"push.i -1\nconv.i.v\npush.i &outer\nconv.i.v\ncall.i internal_try_hook/2\npopz.v\n" + tryEnter +
             "pushi.e 2\nconv.i.v\ncall.i may_fail/1\npopz.v\n" + tryLeave + tryLeave + "pushi.e 0\nconv.i.v\nret.v\n" + caught +
             "pushloc.v e\ncall.i internal_throw/1\npopz.v\n"
             "outer:\npop.v.v local.o\ncall.i internal_finish_catch/0\npopz.v\npushloc.v o\nret.v\n",
         NAN, "fail"},
        // A value thrown in the block itself, and one thrown by a called script.
        {tryEnter + "pushi.e 7\nconv.i.v\ncall.i internal_throw/1\npopz.v\n" + tryLeave + "pushi.e 0\nconv.i.v\nret.v\n" + caught +
             "pushloc.v e\npushi.e 1\nadd.i.v\nret.v\n",
         8, nullptr},
        {tryEnter + "call.i throws_five/0\npopz.v\n" + tryLeave + "pushi.e 0\nconv.i.v\nret.v\n" + caught +
             "pushloc.v e\npushi.e 1\nadd.i.v\nret.v\n",
         6, nullptr},
        // No throw: the block ends through the unhook.
        {tryEnter + "pushi.e 3\nconv.i.v\ncall.i may_fail/1\n" + tryLeave + "ret.v\n" + caught + "pushi.e 0\nconv.i.v\nret.v\n", 3,
         nullptr},
        // A finally-only record: the finally block runs, then the exception leaves the run.
        {"push.i &fin\nconv.i.v\npush.i -1\nconv.i.v\ncall.i internal_try_hook/2\npopz.v\n"
         "pushi.e 4\nconv.i.v\ncall.i may_fail/1\npopz.v\n" +
             tryLeave + "pushi.e 0\nconv.i.v\nret.v\n"
                        "fin:\npopz.v\ncall.i internal_finish_finally/0\npopz.v\npushi.e 0\nconv.i.v\nret.v\n",
         NAN, "fail"},
        // The handler is in this run; the throw in a nested run (run_script) must leave that run first.
        {tryEnter + "pushi.e 6\nconv.i.v\npush.i NESTED\nconv.i.v\ncall.i run_script/2\npopz.v\n" + tryLeave +
             "pushi.e 0\nconv.i.v\nret.v\n" + caught + "pushloc.v e\nret.v\n",
         NAN, "fail"},
        // exit inside a try block (its record goes with the frame); an error after it leaves the run.
        {"call.i exits_in_try/0\npopz.v\npush.s \"after\"\nconv.s.v\ncall.i internal_throw/1\npopz.v\npushi.e 0\nconv.i.v\nret.v\n",
         NAN, "after"},
        // ret inside the callee's try block (its record goes with its frame), inside the caller's
        // own try block: a throw after the return reaches the caller's catch.
        {tryEnter + "call.i returns_in_try/0\npopz.v\npushi.e 9\nconv.i.v\ncall.i internal_throw/1\npopz.v\n" + tryLeave +
             "pushi.e 0\nconv.i.v\nret.v\n" + caught + "pushloc.v e\npushi.e 1\nadd.i.v\nret.v\n",
         10, nullptr},
    };
    Script("exits_in_try", tryEnter + "exit.e\n" + caught + "exit.e\n");
    Script("returns_in_try", tryEnter + "pushi.e 2\nconv.i.v\nret.v\n" + caught + "pushi.e 0\nconv.i.v\nret.v\n");
    // The script the nested run runs: may_fail with its argument, as script number.
    Script("nested", ".args 1\npush.v arguments.argument0\ncall.i may_fail/1\nret.v\n");
    const std::string nested = std::to_string(scope.scriptNumbers.at("nested"));
    for (const TryCase& c : cases) {
        std::string code = c.code;
        if (size_t at = code.find("NESTED"); at != std::string::npos) code.replace(at, 6, nested);
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            const char* m = VMTest_LoopModeName(mode);
            int32_t inUse0 = 0, free0 = 0;
            VMStackPool_Trim();
            MemoryManager_GetPoolCounts(32768, &inUse0, &free0);
            VMScript& sc = Script("case", code);
            std::string got;
            try {
                RValue r = Run(sc);
                got = r.Kind() == VALUE_STRING ? RValue_StringOrEmpty(&r) : std::to_string(RValue_ToReal(&r));
                if (!std::isnan(c.value)) {
                    EXPECT_EQ(r.val, c.value) << code << " (" << m << ")";
                }
            } catch (KZVXLException& e) {
                got = "error: " + VMTest_ExceptionMessage(e.value);
                if (e.value.Kind() != VALUE_OBJECT) got = "error: not a struct";
                g_VM_ExceptionPending = false;
            } catch (std::exception& e) {
                got = std::string("error: ") + e.what();
                g_VM_ExceptionPending = false;
            }
            if (c.text) {
                EXPECT_NE(got.find(c.text), std::string::npos) << got << "\n" << code << " (" << m << ")";
            }
            EXPECT_FALSE(g_VM_ExceptionPending) << code << " (" << m << ")";
            EXPECT_EQ(ScriptTrace_Head(), nullptr) << m;
            EXPECT_EQ(g_pCurrentExec, nullptr) << m;
            int32_t inUse1 = 0, free1 = 0;
            VMStackPool_Trim();
            MemoryManager_GetPoolCounts(32768, &inUse1, &free1);
            EXPECT_EQ(inUse0, inUse1) << code << " (" << m << ")";
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// A reference error of an instruction (an unset value dropped, an unset function value called) is
// an error object: a try block catches it with its name, message and empty callstack; with no try
// block anywhere it is reported as a thrown value no handler takes.
TEST_F(VMRuntime, ReferenceErrorsAreErrorObjects)
{
    const std::string tryEnter = "push.i -1\nconv.i.v\npush.i &catch\nconv.i.v\ncall.i internal_try_hook/2\npopz.v\n";
    const std::string caught = "catch:\npop.v.v local.e\ncall.i internal_finish_catch/0\npopz.v\n"
                               "pushloc.v e\npushi.e -9\npush.v stack.name\npush.s \"|\"\nconv.s.v\nadd.v.v\n"
                               "pushloc.v e\npushi.e -9\npush.v stack.message\nadd.v.v\npush.s \"|\"\nconv.s.v\nadd.v.v\n"
                               "pushloc.v e\npushi.e -9\npush.v stack.callstack\nadd.v.v\nret.v\n";
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"call.i give_unset/0\npopz.v\n", "DoPopNull : Could not find variable"},
        {"pushi.e 1\nconv.i.v\npushi.e 2\nconv.i.v\ncall.i give_unset/0\ncall.v 1\npopz.v\n", "Invalid callv target"},
    };
    for (const auto& c : cases) {
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            const char* m = VMTest_LoopModeName(mode);
            RValue r = Run(Script("caught", tryEnter + c.body + "pushi.e 0\nconv.i.v\nret.v\n" + caught));
            ASSERT_EQ(r.Kind(), VALUE_STRING) << c.body << m;
            EXPECT_EQ(std::string(RValue_StringOrEmpty(&r)), std::string("ReferenceError|") + c.message + "|") << m;
            RValue_Free(&r);
            EXPECT_FALSE(g_VM_ExceptionPending) << m;
            std::string got = RunError(Script("uncaught", std::string(c.body) + "exit.e\n"));
            EXPECT_EQ(got.rfind("Unable to find a handler for exception ", 0), 0u) << got << m;
            EXPECT_NE(got.find(c.message), std::string::npos) << got << m;
            EXPECT_NE(got.find("ReferenceError"), std::string::npos) << got << m;
            g_VM_ExceptionPending = false;
            EXPECT_EQ(g_pCurrentExec, nullptr) << m;
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// The trace lists the built-in in progress, the runs and the script a run has called, innermost
// first; maxDepth cuts it, and an extra last element is the real 0.
TEST_F(VMRuntime, CallStackTraceOfRunsCallsAndBuiltins)
{
    g_seenTrace.clear();
    RValue none;
    F_DebugGetCallstack(none, nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(none.Kind(), VALUE_ARRAY);
    ASSERT_EQ(Array_GetLength(none.arr), 1);
    EXPECT_EQ(RValue_ArrayElement(&none, 0)->Kind(), VALUE_REAL);

    Script("inner", "call.i see_trace/0\npopz.v\n");
    // run_script takes the script's number in the test scope.
    int32_t innerNo = scope.scriptNumbers.at("inner");
    Script("mid", "push.i " + std::to_string(innerNo) +
                      "\nconv.i.v\ncall.i run_script/1\npopz.v\npushi.e 3\nconv.i.v\nret.v\n");
    VMScript& outer = Script("outer", "call.i mid/0\nret.v\n");
    EXPECT_EQ(Run(outer).val, 3);
    std::vector<std::string> expect = {"see_trace", "inner", "run_script", "mid", "0.000000"};
    EXPECT_EQ(g_seenTrace, expect);

    VMScript& cut = Script("cut", "pushi.e 2\nconv.i.v\ncall.i see_trace/1\npopz.v\n");
    Run(cut);
    std::vector<std::string> two = {"see_trace", "cut", "0.000000"};
    EXPECT_EQ(g_seenTrace, two);
    // min(frames, depth) + 1 elements: a depth of 0 keeps the closing 0 alone, -1 (or less) nothing.
    for (auto [depth, want] : {std::pair<int, std::vector<std::string>>{0, {"0.000000"}}, {-1, {}}, {-7, {}}}) {
        VMScript& d = Script("depth", "push.i " + std::to_string(depth) + "\nconv.i.v\ncall.i see_trace/1\npopz.v\n");
        Run(d);
        EXPECT_EQ(g_seenTrace, want) << depth;
    }
    EXPECT_EQ(ScriptTrace_Head(), nullptr);
}

// Calls and returns write neither a depth nor the trace's name: the depth comes from the frame
// records and the name from the run's code when the trace is read. From inside a leaf two calls
// deep, after the returns, through a recursion (the same code, no name change) and through a
// nested run, the depth and the crash report's stack name where each run is, in every loop.
TEST_F(VMRuntime, CallDepthAndCrashStackFollowCallsAndReturns)
{
    Script("leaf", "call.i see_depth/0\npopz.v\npushi.e 1\nconv.i.v\nret.v\n");
    Script("mid", "call.i leaf/0\npopz.v\ncall.i see_depth/0\npopz.v\npushi.e 2\nconv.i.v\nret.v\n");
    // rec(n): n calls of itself, then the probe at the deepest one.
    Script("rec", ".args 1\npush.v arguments.argument0\npushi.e 0\nset.i.v le\nbf deeper\ncall.i see_depth/0\npopz.v\n"
                  "pushi.e 0\nconv.i.v\nret.v\ndeeper:\npush.v arguments.argument0\npushi.e 1\nsub.i.v\ncall.i rec/1\nret.v\n");
    const int32_t leafNo = scope.scriptNumbers.at("leaf");
    VMScript& outer = Script("outer", "call.i mid/0\npopz.v\ncall.i see_depth/0\npopz.v\n"
                                      "pushi.e 3\nconv.i.v\ncall.i rec/1\npopz.v\n"
                                      "push.i " + std::to_string(leafNo) + "\nconv.i.v\ncall.i run_script/1\npopz.v\n"
                                      "pushi.e 7\nconv.i.v\nret.v\n");
    const std::vector<int32_t> depths = {3, 2, 1, 5, 1 + 1}; // (the nested run: its own and outer's level)
    const std::vector<std::string> stacks = {
        "see_depth\nleaf\n", "see_depth\nmid\n", "see_depth\nouter\n", "see_depth\nrec\n",
        "see_depth\nleaf\nrun_script\nouter\n",
    };
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        g_seenDepths.clear();
        g_seenCrashStacks.clear();
        EXPECT_EQ(Run(outer).val, 7) << VMTest_LoopModeName(mode);
        EXPECT_EQ(g_seenDepths, depths) << VMTest_LoopModeName(mode);
        EXPECT_EQ(g_seenCrashStacks, stacks) << VMTest_LoopModeName(mode);
        EXPECT_EQ(ScriptTrace_Head(), nullptr) << VMTest_LoopModeName(mode);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// A method bound to a struct: self is the bound struct and the arguments arrive in order, padded
// to the method's length; the result lands in the caller's slot.
// A return gives the caller back its name (trace and error reports), its arguments and their
// count, also when an exception raised two calls deep unwinds the frames to the caller's try
// record; in every loop.
TEST_F(VMRuntime, ReturnsAndUnwindingGiveBackTheCallersNameAndArguments)
{
    Script("leaf", ".args 2\npush.v arguments.argument1\nret.v\n");
    Script("bad", ".args 1\npushloc.v nope\nret.v\n");
    Script("thrower", ".args 1\npush.s \"deep\"\nconv.s.v\ncall.i test_throw/1\npopz.v\nexit.e\n");
    Script("mid", ".args 3\npush.v arguments.argument2\ncall.i thrower/1\nret.v\n");
    // argument1 of leaf is the caller's argument0; the caller then reads its own argument0 again.
    VMScript& named = Script("named", "pushi.e 5\nconv.i.v\npush.v arguments.argument0\ncall.i leaf/2\npopz.v\n"
                                      "call.i see_trace/0\npopz.v\npush.v arguments.argument0\nret.v\n");
    VMScript& after = Script("after", "pushi.e 1\nconv.i.v\ncall.i leaf/1\npopz.v\npushloc.v nope\nret.v\n");
    VMScript& inside = Script("inside", "pushi.e 1\nconv.i.v\ncall.i bad/1\nret.v\n");
    VMScript& unwound = WithHandler("unwound",
                                    "push.i CATCH\nconv.i.v\npush.i -1\nconv.i.v\ncall.i internal_try_hook/2\npopz.v\n"
                                    "push.v arguments.argument0\ncall.i mid/1\npopz.v\n"
                                    "call.i internal_try_unhook/0\npopz.v\npushi.e 0\nconv.i.v\nret.v\n"
                                    "pushi.e 30001\npopz.i\n"
                                    "call.i internal_finish_catch/0\npopz.v\npopz.v\n"
                                    "push.v arguments.argument0\npushi.e 5\nconv.i.v\ncall.i leaf/2\nret.v\n",
                                    4);
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        RValue s;
        RValue_InitString(&s, "mine");
        RValue r = Run(named, nullptr, {s});
        EXPECT_STREQ(RValue_StringOrEmpty(&r), "mine") << m;
        std::vector<std::string> trace = {"see_trace", "named", "0.000000"};
        EXPECT_EQ(g_seenTrace, trace) << m;
        RValue_Free(&r);
        RValue_Free(&s);
        // The script an error names (the exception's "script" member).
        auto errorScript = [](VMScript& code) -> std::string {
            try {
                RValue result;
                VM_ExecuteCode(&code.desc, nullptr, nullptr, &result, nullptr, 0, nullptr);
            } catch (KZVXLException& e) {
                const RValue* sc = e.value.Kind() == VALUE_OBJECT ? KZObjectBase_FindVarByName(e.value.obj, "script") : nullptr;
                return sc ? RValue_StringOrEmpty(sc) : "(no script member)";
            }
            return "(no error)";
        };
        EXPECT_EQ(errorScript(after), "after") << m;
        EXPECT_EQ(errorScript(inside), "bad") << m;
        const int32_t blocks = StackBlocksInUse();
        RValue seven;
        RValue_InitReal(&seven, 7);
        RValue u = Run(unwound, nullptr, {seven});
        EXPECT_EQ(u.Kind(), VALUE_REAL) << m;
        EXPECT_EQ(u.val, 7) << m;
        ExpectNothingLeft(blocks, m);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// A recursion (frames of one code over each other, which leave the run's code fields as they are)
// through frames of other code: at the bottom a leaf reads the trace and, when asked, throws. The
// trace names the code in progress at every depth; on the way back each frame reads its own
// arguments and local again, with a deep recursion that grows the stack under them; a throw from
// the leaf unwinds every frame to the outer code's try record, which then reads its own argument
// and name. In every loop.
TEST_F(VMRuntime, RecursionThroughOtherCodeKeepsNamesArgumentsAndUnwinds)
{
    // leaf(t): the trace, then 100 (t = 0) or a throw.
    Script("leaf", ".args 1\ncall.i see_trace/0\npopz.v\n"
                   "push.v arguments.argument0\npushi.e 0\nconv.i.v\nset.v.v eq\nbt ok\n"
                   "push.s \"deep\"\nconv.s.v\ncall.i test_throw/1\npopz.v\n"
                   "ok:\npushi.e 100\nconv.i.v\nret.v\n");
    // rec(n, t): n <= 0 ? leaf(t) : rec(n - 1, t) + n + n (argument0 and a local, read after the call).
    const char* rec = ".args 2\npush.v arguments.argument0\npop.v.v local.keep\n"
                      "push.v arguments.argument0\npushi.e 0\nconv.i.v\nset.v.v le\nbf more\n"
                      "push.v arguments.argument1\ncall.i leaf/1\nret.v\n"
                      "more:\npush.v arguments.argument1\npush.v arguments.argument0\npushi.e 1\nsub.i.v\ncall.i rec/2\n"
                      "push.v arguments.argument0\nadd.v.v\npushloc.v keep\nadd.v.v\nret.v\n";
    Script("rec", rec);
    Script("rec", rec); // re-linked now that rec has a number
    // outer(n, t): try { r = rec(n, t) } catch { r = -argument0 }; the trace; r.
    VMScript& outer = Script("outer", ".args 2\n"
                                      "push.i -1\nconv.i.v\npush.i &catch\nconv.i.v\ncall.i internal_try_hook/2\npopz.v\n"
                                      "push.v arguments.argument1\npush.v arguments.argument0\ncall.i rec/2\npop.v.v local.r\n"
                                      "call.i internal_try_unhook/0\npopz.v\nb done\n"
                                      "catch:\npopz.v\ncall.i internal_finish_catch/0\npopz.v\n"
                                      "push.v arguments.argument0\nneg.v\npop.v.v local.r\n"
                                      "done:\ncall.i see_trace/0\npopz.v\npushloc.v r\nret.v\n");
    const std::vector<std::string> atLeaf = {"see_trace", "leaf", "0.000000"};
    const std::vector<std::string> atOuter = {"see_trace", "outer", "0.000000"};
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        for (double depth : {1.0, 5.0, 3000.0}) {
            const int32_t blocks = StackBlocksInUse();
            g_seenTrace.clear();
            RValue r = Run(outer, nullptr, {VMTest_Real(depth), VMTest_Real(0)});
            EXPECT_EQ(r.val, 100 + depth * (depth + 1)) << m << " depth " << depth;
            EXPECT_EQ(g_seenTrace, atOuter) << m;
            RValue thrown = Run(outer, nullptr, {VMTest_Real(depth), VMTest_Real(1)});
            EXPECT_EQ(thrown.val, -depth) << m << " depth " << depth;
            EXPECT_EQ(g_seenTrace, atOuter) << m;
            ExpectNothingLeft(blocks, m);
        }
        // The trace at the leaf, many frames of rec below it.
        VMScript& direct = Script("direct", "pushi.e 0\nconv.i.v\npushi.e 4\nconv.i.v\ncall.i rec/2\nret.v\n");
        Run(direct);
        EXPECT_EQ(g_seenTrace, atLeaf) << m;
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// The debugger's call stack reads each caller's frame record: the code and offset it goes on at and
// its arguments (found above its own record), innermost first, also after a recursion grew the
// stack under them; in every loop.
TEST_F(VMRuntime, TheDebuggersCallStackReadsEachCallersRecord)
{
    VMScript& leaf = Script("leaf3", ".args 3\ncall.i see_frames/0\npopz.v\npushi.e 0\nconv.i.v\nret.v\n");
    // rec(n, k): n <= 0 ? leaf3(5, 6, 7) : rec(n - 1, k)
    const char* rec = ".args 2\npush.v arguments.argument0\npushi.e 0\nconv.i.v\nset.v.v le\nbf more\n"
                      "pushi.e 7\nconv.i.v\npushi.e 6\nconv.i.v\npushi.e 5\nconv.i.v\ncall.i leaf3/3\nret.v\n"
                      "more:\npush.v arguments.argument1\npush.v arguments.argument0\npushi.e 1\nsub.i.v\ncall.i rec/2\nret.v\n";
    Script("rec", rec);
    VMScript& r = Script("rec", rec);
    VMScript& outer = Script("outer", ".args 1\npushi.e 70\nconv.i.v\npush.v arguments.argument0\ncall.i rec/2\nret.v\n");
    const uint64_t recCode = uint64_t(reinterpret_cast<uintptr_t>(r.desc.buffer->code));
    const uint64_t outerCode = uint64_t(reinterpret_cast<uintptr_t>(outer.desc.buffer->code));
    (void)leaf;
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        for (int depth : {2, 2000}) {
            Run(outer, nullptr, {VMTest_Real(depth)});
            EXPECT_EQ(g_seenArgs, (std::vector<double>{5, 6, 7})) << m;
            ASSERT_EQ(g_seenRecords.size(), size_t(std::min(depth + 2, 100))) << m;
            // rec(0, 70), rec(1, 70), ... and outer(depth) at the bottom (the block stops at 100).
            for (size_t i = 0; i < g_seenRecords.size(); ++i) {
                const SeenRecord& s = g_seenRecords[i];
                if (i + 1 == size_t(depth + 2)) {
                    EXPECT_EQ(s.code, outerCode) << m;
                    EXPECT_EQ(s.args, (std::vector<double>{double(depth)})) << m;
                } else {
                    EXPECT_EQ(s.code, recCode) << m << " record " << i;
                    EXPECT_EQ(s.args, (std::vector<double>{double(i), 70})) << m << " record " << i;
                }
                // The offset is the one after a call instruction of that code.
                EXPECT_GT(s.offset, 0u) << m;
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

TEST_F(VMRuntime, BoundMethodPassesSelfAndArguments)
{
    auto set = VMTest_SetMember;
    auto real = VMTest_Real;
    auto object = VMTest_Object;
    KZObjectBase* self = NewStruct();
    KZObjectBase* bound = NewStruct();
    set(bound, "k", real(1000));
    // k + 10 * a0 + a1, plus 1 when argument2 (padding) reads undefined.
    VMScript& code = Script("bm", "push.v self.k\npush.v arguments.argument0\npushi.e 10\nconv.i.v\nmul.v.v\nadd.v.v\n"
                                  "push.v arguments.argument1\nadd.v.v\n"
                                  "push.v arguments.argument2\ncall.i is_undefined/1\nadd.v.v\nret.v\n");
    auto* m = new CScriptRef(0, VALUE_UNSET);
    m->script = reinterpret_cast<CScript*>(&code.desc);
    RValue_InitCopy(&m->boundSelf, &static_cast<const RValue&>(object(bound)));
    set(m, "length", real(3));
    set(self, "m", object(m));
    // 100 stays below the call; arguments 4 and 2 (argument 0 is pushed last); the target is a
    // number, which a bound method ignores.
    VMScript& caller = Script("caller", "pushi.e 100\nconv.i.v\npushi.e 2\nconv.i.v\npushi.e 4\nconv.i.v\n"
                                        "pushi.e -1\nconv.i.v\npush.v self.m\ncall.v 2\nadd.v.v\nret.v\n");
    RValue r = Run(caller, self);
    ASSERT_EQ(r.Kind(), VALUE_REAL);
    // 100 + (1000 + 10 * 4 + 2 + 1)
    EXPECT_EQ(r.val, 1143);
}

// A built-in called through a function value: a number, struct or instance target gives it that
// self and the caller's self as other, under either setting of the game's option for scripts;
// any other target (undefined) leaves the caller's self and other.
TEST_F(VMRuntime, BuiltinCalledThroughAValueTakesSelfFromTheTarget)
{
    KZObjectBase* self = NewStruct();
    KZObjectBase* other = NewStruct();
    KZObjectBase* target = NewStruct();
    const std::string see = "push.d " + std::to_string(BuiltinIndex("see_self")) + "\nconv.d.v\ncall.v 0\nret.v\n";
    const struct {
        const char* target;
        KZObjectBase* self;
        KZObjectBase* other;
    } cases[] = {
        {"pushi.e -1\nconv.i.v\n", self, self},
        {"push.v arguments.argument0\n", target, self},
        {"push.v arguments.argument1\n", self, other},
    };
    RValue args[2] = {VMTest_Object(target), {}};
    args[1].kind = VALUE_UNDEFINED;
    const bool savedOption = g_VMMethodCallsSetOther;
    for (bool option : {true, false}) {
        g_VMMethodCallsSetOther = option;
        for (const auto& c : cases) {
            VMScript& s = Script("see", std::string(".args 2\n") + c.target + see);
            g_seenSelf = g_seenOther = nullptr;
            RValue r;
            VM_ExecuteCode(&s.desc, self, other, &r, nullptr, 2, args);
            EXPECT_EQ(static_cast<KZObjectBase*>(static_cast<void*>(g_seenSelf)), c.self) << c.target << option;
            EXPECT_EQ(static_cast<KZObjectBase*>(static_cast<void*>(g_seenOther)), c.other) << c.target << option;
        }
    }
    g_VMMethodCallsSetOther = savedOption;
}

// Runs nesting through a built-in without end stop at the machine-stack budget with the
// report and exit code of a stack overflow instead of overflowing the thread's stack.
TEST_F(VMRuntime, MachineStackGuardEndsRunawayNesting)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Script("rec", "pushi.e 0\nconv.i.v\ncall.i run_script/1\npopz.v\n");
    int32_t number = scope.scriptNumbers.at("rec");
    VMScript& rec = Script("rec", "push.i " + std::to_string(number) + "\nconv.i.v\ncall.i run_script/1\npopz.v\n");
    VM_SetMachineStackBudget(512 * 1024);
    EXPECT_EXIT(Run(rec), testing::ExitedWithCode(1), "Stack Overflow detected!!! exiting...");
    VM_SetMachineStackBudget(4u * 1024u * 1024u);
}

// The fused steps of the fast loop (x op= k, comparisons deciding branches, pushes with
// conversions, argument arithmetic) give what the debug loop gives instruction by instruction,
// for every kind the operands can hold, including the errors.
TEST_F(VMRuntime, FusedStepsMatchTheDebugLoop)
{
    struct Init {
        const char* name;
        const char* push; // pushes the start value of x
    } inits[] = {
        {"real", "pushi.e 3\nconv.i.v\n"},
        {"int32", "pushi.e 3\nconv.i.v\nconv.v.i\nconv.i.v\n"},
        {"int64", "push.l 3\nconv.l.v\n"},
        {"bool", "pushi.e 1\nconv.i.v\nconv.v.b\nconv.b.v\n"},
        {"string", "push.s \"ab\"\nconv.s.v\n"},
        {"undefined", "push.v arguments.argument5\n"},
    };
    const char* bodies[] = {
        // a local counted up, compared with a constant deciding the loop
        "pop.v.v local.x\n"
        "top:\npushloc.v x\npushi.e 2\nadd.i.v\npop.v.v local.x\n"
        "pushloc.v x\npush.i 20\nconv.i.v\nset.v.v lt\nbt top\n"
        "pushloc.v x\nret.v\n",
        // the same through self
        "pop.v.v self.x\n"
        "top:\npush.v self.x\npushi.e 3\nmul.i.v\npop.v.v self.x\n"
        "push.v self.x\npushi.e 50\nconv.i.v\nset.v.v le\nbt top\n"
        "push.v self.x\nret.v\n",
        // an argument against a constant, and argument arithmetic
        "pop.v.v local.x\npushloc.v x\ncall.i fa/1\nret.v\n",
    };
    Script("fa", ".args 1\npush.v arguments.argument0\npushi.e 5\nconv.i.v\nset.v.v gt\nbf small\n"
                 "push.v arguments.argument0\npushi.e 1\nsub.i.v\nret.v\n"
                 "small:\npush.v arguments.argument0\npushi.e 4\nadd.i.v\nret.v\n");
    auto outcome = [&](VMScript& s, KZObjectBase* self) -> std::string {
        RValue r;
        try {
            VM_ExecuteCode(&s.desc, self, self, &r, nullptr, 0, nullptr);
        } catch (KZVXLException& e) {
            return "error: " + VMTest_ExceptionMessage(e.value);
        }
        std::string text = r.Kind() == VALUE_STRING ? RValue_StringOrEmpty(&r) : std::to_string(RValue_ToReal(&r));
        return std::to_string(r.Kind()) + ":" + text;
    };
    for (auto& in : inits) {
        for (const char* b : bodies) {
            VMScript& s = Script("fused", std::string(in.push) + b);
            std::string results[3];
            int k = 0;
            for (int mode = 0; mode < 3; ++mode) {
                KZObjectBase* self = NewStruct();
                GC_AddPermanentRoot(self);
                VM_SetDispatch(mode == 1 ? VMDispatch::Switch : VMDispatch::Goto);
                g_VMDebuggerConnected = mode == 2;
                results[k++] = outcome(s, self);
                g_VMDebuggerConnected = false;
                GC_RemovePermanentRoot(self);
                GC_FreeObject(self, false); // with what the code stored in it
            }
            VM_SetDispatch(VMDispatch::Goto);
            EXPECT_EQ(results[0], results[2]) << in.name << "\n" << b;
            EXPECT_EQ(results[1], results[2]) << in.name << "\n" << b;
        }
    }
}

// A string that an instruction takes off the stack and then fails on (an ordering comparison or a
// negation of text that is no number) is released before the error leaves: the unwinding counts
// the instruction's operands as consumed. Run repeatedly, inside a called script and at top
// level, in every loop; the caller's string must end with only the caller's reference.
TEST_F(VMRuntime, StringArgumentErrorInCalleeLeaks)
{
    Script("fa", ".args 1\npush.v arguments.argument0\npushi.e 5\nconv.i.v\nset.v.v gt\nbf small\n"
                 "push.v arguments.argument0\npushi.e 1\nsub.i.v\nret.v\n"
                 "small:\npush.v arguments.argument0\npushi.e 4\nadd.i.v\nret.v\n");
    Script("fneg", ".args 1\npush.v arguments.argument0\nneg.v\nret.v\n");
    Script("fnot", ".args 1\npush.v arguments.argument0\nnot.v\nret.v\n");
    Script("fstr", ".args 1\npush.v arguments.argument0\nconv.v.s\nneg.s\nret.v\n");
    VMScript& local = Script("caller", "push.s \"ab\"\nconv.s.v\npop.v.v local.x\npushloc.v x\ncall.i fa/1\nret.v\n");
    for (int mode = 0; mode < 3; ++mode) {
        KZObjectBase* self = NewStruct();
        VM_SetDispatch(mode == 1 ? VMDispatch::Switch : VMDispatch::Goto);
        g_VMDebuggerConnected = mode == 2;
        EXPECT_NE(RunError(local, self), "");
        g_VMDebuggerConnected = false;
        GC_FreeObject(self, false);
    }
    const char* cases[] = {
        "push.v arguments.argument0\ncall.i fa/1\nret.v\n",
        "push.v arguments.argument0\ncall.i fneg/1\nret.v\n",
        "push.v arguments.argument0\ncall.i fnot/1\nret.v\n",
        "push.v arguments.argument0\ncall.i fstr/1\nret.v\n",
        "push.v arguments.argument0\npushi.e 5\nconv.i.v\nset.v.v lt\nret.v\n",
        "push.v arguments.argument0\nneg.v\nret.v\n",
    };
    for (const char* text : cases) {
        VMScript& s = Script("outer", text);
        RValue arg;
        RValue_InitString(&arg, "not a number");
        SharedString* str = arg.str;
        for (int mode = 0; mode < 3; ++mode) {
            for (int rep = 0; rep < 3; ++rep) {
                VM_SetDispatch(mode == 1 ? VMDispatch::Switch : VMDispatch::Goto);
                g_VMDebuggerConnected = mode == 2;
                std::string error;
                try {
                    RValue result;
                    VM_ExecuteCode(&s.desc, nullptr, nullptr, &result, nullptr, 1, &arg);
                } catch (KZVXLException& e) {
                    error = VMTest_ExceptionMessage(e.value);
                }
                g_VMDebuggerConnected = false;
                EXPECT_NE(error, "") << text << " mode " << mode;
                ASSERT_EQ(arg.str, str);
                EXPECT_EQ(str->count.load(), 1) << text << " mode " << mode;
            }
        }
    }
    VM_SetDispatch(VMDispatch::Goto);
}

} // namespace

// Struct literals as a compiler emits them (name constant, value, ... then the call), run again and
// again in every loop, so that the ones made before take the way without the call around it: the
// same struct as the call makes, the arguments released, the collector told. Sites that share a
// first name and member count, a stack the arguments do not lie aligned on, names that are not
// constants and an odd argument count go through the call and must come out right as well.
TEST_F(VMRuntime, StructLiteralsInEveryLoop)
{
    struct Site {
        const char* what;
        const char* first;  // the name pushed last (argument 0 of the call)
        const char* second; // the other name; null: the literal names one member and no second value
        bool misaligned;    // an int pushed under the arguments
        bool nameFromArgument; // the first name is argument 1 (a string that is no constant)
    } sites[] = {
        {"v and w", "v", "w", false, false},
        {"the same first name and count, another second name", "v", "x", false, false},
        {"the names the other way round", "w", "v", false, false},
        {"arguments off the 8-byte grid", "v", "w", true, false},
        {"a name that is no constant", "v", "w", false, true},
        {"an odd argument count", "v", nullptr, false, false},
    };
    KZObjectBase* held = NewStruct();
    GC_AddPermanentRoot(held);
    RValue text;
    RValue_InitString(&text, "text");
    RValue name;
    RValue_InitString(&name, "v");
    RValue array;
    ScriptArray* arrayRecord = Array_MakeValue(&array, held);
    // Values that hold nothing (reals, an int32, a boolean, undefined) and values the arguments'
    // release must let go (a string, a struct, an array, a value of no known kind).
    RValue int32Value, boolValue, unknownKind;
    int32Value.v32 = -5;
    int32Value.kind = VALUE_INT32;
    boolValue.v64 = 1;
    boolValue.kind = VALUE_BOOL;
    unknownKind.kind = 40;
    const RValue values[] = {VMTest_Real(3), VMTest_Real(std::nan("")), text, VMTest_Object(held), RValue(), int32Value, boolValue,
                             array, unknownKind};
    const int32_t textCount = text.str->count.load(); // this function's references
    const int32_t arrayCount = arrayRecord->count;
    for (const Site& site : sites) {
        std::string code = ".args 2\n";
        if (site.misaligned) code += "pushi.e 7\n";
        if (site.second) code += std::string("pushi.e 2\nconv.i.v\npush.s \"") + site.second + "\"\nconv.s.v\n";
        code += "push.v arguments.argument0\n";
        code += site.nameFromArgument ? std::string("push.v arguments.argument1\n") : std::string("push.s \"") + site.first + "\"\nconv.s.v\n";
        code += site.second ? "call.i internal_NewObject/4\n" : "call.i internal_NewObject/2\n";
        code += site.misaligned ? "pop.v.v local.made\npopz.i\npushloc.v made\nret.v\n" : "ret.v\n";
        VMScript& s = Script("literal", code);
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            for (const RValue& value : values) {
                SCOPED_TRACE(std::string(site.what) + ", " + VMTest_LoopModeName(mode) + ", value kind " + std::to_string(value.Kind()));
                for (int round = 0; round < 3; ++round) {
                    RValue made = Run(s, nullptr, {value, name});
                    ASSERT_EQ(made.Kind(), uint32_t(VALUE_OBJECT));
                    KZObjectBase* o = made.obj;
                    ASSERT_EQ(o->varMap->count, site.second ? 2 : 1);
                    RValue* v = KZObjectBase_FindVarByName(o, site.first);
                    ASSERT_NE(v, nullptr);
                    EXPECT_EQ(v->Kind(), value.Kind());
                    EXPECT_EQ(v->v64, value.v64);
                    EXPECT_EQ(v->flags, 7u);
                    if (site.second) {
                        RValue* w = KZObjectBase_FindVarByName(o, site.second);
                        ASSERT_NE(w, nullptr);
                        EXPECT_EQ(w->val, 2.0);
                    }
                    // Registered in the table with the allocation generation; only a struct that
                    // holds no reference skips the marker's walk.
                    ASSERT_GE(o->gcSlot, 0);
                    EXPECT_EQ(g_GC.table.objects[o->gcSlot], o);
                    EXPECT_EQ(o->generation, GC_GetAllocationGeneration());
                    EXPECT_EQ((o->flags & kObjFlagNoRefs) != 0, value.Kind() != VALUE_OBJECT && value.Kind() != VALUE_ARRAY);
                    EXPECT_NE(o->prototype, nullptr);
                    EXPECT_STREQ(o->className, "Object");
                    GC_FreeObject(o, true);
                }
            }
        }
        // Each struct's copy of the string went with it, and the run kept none.
        EXPECT_EQ(text.str->count.load(), textCount) << site.what;
        EXPECT_EQ(arrayRecord->count, arrayCount) << site.what;
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    RValue_Free(&text);
    RValue_Free(&name);
    RValue_Free(&array);
    GC_RemovePermanentRoot(held);
}
