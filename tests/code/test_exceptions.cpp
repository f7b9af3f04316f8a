// The runtime error report, the exception struct, the unhandled path and exception safety of the
// entry points.
#include <cstdio>

#include "ContractFixture.h"
#include "runner/code/InternalBuiltins.h"
#include "runner/value/ValueConvert.h"

namespace {

// Checks how a runtime error becomes a KZVXLException that unwinds through scripts and built-ins,
// or ends the process when nothing catches it. The tests raise errors through VM_Error,
// VM_ThrowValue or Exceptions_RunGuarded, then look at the struct in the exception, the displayed
// text or the exit code. Trace frames pushed on the C++ stack supply the struct's stacktrace,
// script and line members. The tests work on global state such as the loaded flag, the error
// display, the handler and the built-in table, so setup order matters: a handler must be installed
// before the guarded run that expects its result.
class ExceptionTest : public ContractTest {
protected:
    static std::string Print(const RValue& v)
    {
        RValue out;
        out.kind = VALUE_UNSET;
        F_JS_ToString(&out, &v);
        return Text(out);
    }
};

// A missing member and a member that is not an array both give an empty list, so a comparison with
// expected frames fails cleanly instead of crashing.
std::vector<std::string> StackTrace(KZObjectBase* e)
{
    std::vector<std::string> out;
    RValue* st = KZObjectBase_FindVarByName(e, "stacktrace");
    if (!st || st->Kind() != VALUE_ARRAY) return out;
    for (int32_t i = 0; i < st->arr->length; ++i) out.push_back(RValue_StringOrEmpty(&st->arr->items[i]));
    return out;
}

TEST_F(ExceptionTest, ErrorRaisesTheExceptionStruct)
{
    // Frames are pushed outermost first and the trace lists them innermost first, so the last
    // scope opened here becomes entry 0.
    ScriptTraceScope outer("vxl_Script_outer", 12);
    ScriptTraceScope inner("vxl_Script_inner", -1);
    inner.frame.line = 3;
    ScriptTraceScope builtin("point_distance", -1);
    try {
        VM_Error("bad value %d", 42);
        FAIL() << "VM_Error returned in a loaded game";
    } catch (KZVXLException& ex) {
        ASSERT_EQ(ex.value.Kind(), uint32_t(VALUE_OBJECT));
        KZObjectBase* e = ex.value.obj;
        EXPECT_STREQ(e->className, "KZVXLException");
        EXPECT_STREQ(e->prototype->className, "[[KZVXLException]]");
        EXPECT_EQ(Text(*KZObjectBase_FindVarByName(e, "message")), "bad value 42");
        std::string longMessage = Text(*KZObjectBase_FindVarByName(e, "longMessage"));
        EXPECT_NE(longMessage.find("ERROR in action"), std::string::npos);
        EXPECT_NE(longMessage.find("bad value 42"), std::string::npos);
        EXPECT_EQ(Text(*KZObjectBase_FindVarByName(e, "script")), "point_distance");
        // The script and line members both describe the innermost frame, here the built-in, so the
        // line is -1 and not the 3 of the script that encloses it.
        EXPECT_EQ(KZObjectBase_FindVarByName(e, "line")->val, -1.0);
        EXPECT_EQ(StackTrace(e), (std::vector<std::string>{"point_distance", "vxl_Script_inner (line 3)",
                                                           "vxl_Script_outer (line 12)"}));
        // The prototype's toString prints the struct.
        RValue text;
        text.kind = VALUE_UNSET;
        ASSERT_EQ(F_JS_ToString(&text, &ex.value), 0);
        EXPECT_NE(Text(text).find("message : \"bad value 42\""), std::string::npos) << Text(text);
    }
}

TEST_F(ExceptionTest, MutedReportOnlySetsTheSeenFlag)
{
    VM_SetErrorMuted(true);
    // Cleared first, so that the final check proves a muted call set it.
    VM_SetErrorSeen(false);
    EXPECT_NO_THROW(VM_Error("ignored"));
    EXPECT_NO_THROW(VM_ErrorText("ignored"));
    EXPECT_EQ(VM_ErrorResult("ignored %d", 1), 0);
    EXPECT_TRUE(VM_GetErrorSeen());
}

TEST_F(ExceptionTest, BeforeTheGameIsLoadedTheReportIsDisplayed)
{
    Exceptions_SetGameLoaded(false);
    // Static storage lets the lambda write to it without a capture.
    static std::string shown;
    Exceptions_SetErrorDisplay([](const char* text, bool) { shown = text; });
    // With no game loaded the error goes to the display and the call returns, where a loaded game
    // would throw.
    EXPECT_NO_THROW(VM_Error("early %s", "trouble"));
    EXPECT_NE(shown.find("early trouble"), std::string::npos);
    EXPECT_EQ(std::string(Error_GetLastText()), shown);
}

TEST_F(ExceptionTest, ThrowingANumberWithoutHandlerReportsIt)
{
    RValue five;
    RValue_SetReal(&five, 5);
    EXPECT_EQ(ThrownMessage([&] { VM_ThrowValue(&five); }), "Unable to find a handler for exception 5\n");
    // An exception struct goes on unchanged as a native exception.
    RValue ex;
    Exceptions_MakeStruct(&ex, "m", "long");
    try {
        VM_ThrowValue(&ex);
        FAIL();
    } catch (KZVXLException& e) {
        // The same object pointer shows that the struct was neither wrapped in a second exception
        // struct nor rebuilt on the way.
        EXPECT_EQ(e.value.obj, ex.obj);
    }
}

TEST_F(ExceptionTest, ReferenceErrorAndErrorObjects)
{
    // A value that is not an exception struct, thrown with no handler anywhere, is reported with the
    // callstack member of an error object.
    RValue msg0, err0;
    RValue_SetString(&msg0, "nothing here");
    JS_CreateError("ReferenceError", nullptr, &err0, 1, &msg0);
    // The call stack text is replaced by a fixed one, so the expected report does not depend on
    // what was running when the error object was made.
    RValue_SetString(KZObjectBase_FindVarByName(err0.obj, "callstack"), "at here");
    EXPECT_EQ(ThrownMessage([&] { VM_ThrowValue(&err0); }), "Unable to find a handler for exception " +
                                                                  Print(err0) + "\nat here\n");
    RValue msg, err;
    RValue_SetString(&msg, "boom");
    JS_CreateError("TypeError", nullptr, &err, 1, &msg);
    // The class name stays "Error" for a TypeError; the specific kind is found only in the name
    // member.
    EXPECT_STREQ(err.obj->className, "Error");
    EXPECT_EQ(Text(*KZObjectBase_FindVarByName(err.obj, "name")), "TypeError");
    EXPECT_EQ(Text(*KZObjectBase_FindVarByName(err.obj, "message")), "boom");
    // Map slot 0 holds an inner object whose constructor member points back at the error, so the
    // two form a reference cycle.
    RValue* inner = err.obj->FindMapVar(0);
    ASSERT_TRUE(inner && inner->Kind() == VALUE_OBJECT);
    EXPECT_EQ(KZObjectBase_FindVarByName(inner->obj, "constructor")->obj, err.obj);
}

void ReturnSeven(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The handler receives the exception struct.
    bool ok = argc == 1 && args[0].Kind() == VALUE_OBJECT && std::string(args[0].obj->className) == "KZVXLException";
    // 99 marks a wrong argument, so an exit code of 7 proves both that the handler ran and that it
    // received the exception struct.
    RValue_SetReal(&result, ok ? 7.0 : 99.0);
}

TEST_F(ExceptionTest, HandlerReturnsThePreviousOne)
{
    // Added before InternalBuiltins_Register so that it takes index 0, the number passed as the
    // handler below.
    Code_Function_Add("return_seven", ReturnSeven, 1, false);
    InternalBuiltins_Register();
    RValue result, arg;
    RValue_SetReal(&arg, 0); // built-in 0: return_seven
    F_ExceptionUnhandledHandler(result, nullptr, nullptr, 1, &arg);
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_TRUE(JS_IsCallable(&g_VM_UnhandledHandler));
    // A default RValue is undefined; passing it removes the handler, and the call hands back the
    // one that was set.
    RValue undef, previous;
    F_ExceptionUnhandledHandler(previous, nullptr, nullptr, 1, &undef);
    EXPECT_TRUE(JS_IsCallable(&previous));
    RecordErrors();
    RValue bad;
    RValue_SetString(&bad, "not callable");
    F_ExceptionUnhandledHandler(result, nullptr, nullptr, 1, &bad);
    // A number is taken as a function index and not as a value to test for callability, so -3
    // fails with a different message than the string does.
    RValue_SetReal(&bad, -3);
    F_ExceptionUnhandledHandler(result, nullptr, nullptr, 1, &bad);
    EXPECT_EQ(ContractLog::Errors(), (std::vector<std::string>{"argument needs to be callable",
                                                               "attempting to call invalid function with script index -3"}));
}

// Nothing between VM_Error and Exceptions_RunGuarded catches the exception, so it takes the
// unhandled path there.
void RaiseInGuard(void*) { VM_Error("fatal %s", "thing"); }

// A handler given as a function index is the method that index's cache keeps for the run: dropping
// the handler (the script's last reference to it) and collecting must leave the cached method for
// its later users, the next handler among them.
TEST_F(ExceptionTest, DroppedHandlerLeavesTheIndexMethodAlive)
{
    Code_Function_Add("return_seven", ReturnSeven, 1, false);
    RValue result, index, undef;
    RValue_SetReal(&index, 0);
    F_ExceptionUnhandledHandler(result, nullptr, nullptr, 1, &index);
    // Kept as a bare address that does not hold the object alive. The table scan below only
    // compares it, so it is not dereferenced even if the collection freed the method.
    KZObjectBase* method = g_VM_UnhandledHandler.obj;
    F_ExceptionUnhandledHandler(result, nullptr, nullptr, 1, &undef);
    // The previous call stored the dropped handler in result. Without this reset the collection
    // would prove nothing, as a script value would still refer to the method.
    RValue_SetUndefined(&result);
    GC_CollectAll();
    bool inTable = false;
    for (int32_t i = 0; i < g_GC.table.capacity; ++i) inTable = inTable || g_GC.table.objects[i] == method;
    ASSERT_TRUE(inTable);
    F_ExceptionUnhandledHandler(result, nullptr, nullptr, 1, &index);
    EXPECT_EQ(g_VM_UnhandledHandler.obj, method);
    // EXPECT_EXIT runs the statement in a child process, so the handler's exit code can be checked
    // without ending the test run.
    EXPECT_EXIT(Exceptions_RunGuarded(RaiseInGuard, nullptr), ::testing::ExitedWithCode(7), "");
}

TEST_F(ExceptionTest, UnhandledWithHandlerExitsWithItsResult)
{
    Code_Function_Add("return_seven", ReturnSeven, 1, false);
    RValue result, arg;
    RValue_SetReal(&arg, 0);
    F_ExceptionUnhandledHandler(result, nullptr, nullptr, 1, &arg);
    EXPECT_EXIT(Exceptions_RunGuarded(RaiseInGuard, nullptr), ::testing::ExitedWithCode(7), "");
}

TEST_F(ExceptionTest, UnhandledWithoutHandlerShowsTheReportAndExitsWithOne)
{
    // The death test matches its pattern against the child's stderr, so the report has to be
    // written there.
    Exceptions_SetErrorDisplay([](const char* text, bool) { std::fprintf(stderr, "%s", text); });
    EXPECT_EXIT(Exceptions_RunGuarded(RaiseInGuard, nullptr), ::testing::ExitedWithCode(1),
                "#{92}\nERROR in action[^\n]*\n[^\n]*\nfatal thing\n");
}

// ---- exception safety: unit -> built-in -> nested unit -> error, caught outside ----

RValue& NestedUnit(CInstance* self, CInstance*, RValue& result, int argc, RValue**)
{
    ScriptTraceScope trace("vxl_Script_nested", 1);
    RValue_SetUndefined(&result);
    // Raises the write container depth, which must drop back when the exception leaves this
    // function; the test compares the depth before and after.
    GCWriteScope container(reinterpret_cast<KZObjectBase*>(self));
    // Moves the line on from 1 so that the trace can show it reports the current line, not the one
    // given at the push.
    trace.frame.line = 2;
    VM_Error("nested failure with %d arguments", argc);
    return result;
}

void CallsNested(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    GCWriteScope container(reinterpret_cast<KZObjectBase*>(self));
    // Passes its own argc on, which is how the 2 arguments from OuterUnit end up in the nested
    // unit's message.
    Script_Perform(kFunctionIndexScript + 0, self, other, argc, &result, args);
}

RValue& OuterUnit(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    ScriptTraceScope trace("vxl_Script_outer", 1);
    RValue_SetUndefined(&result);
    RValue a, b;
    RValue_SetReal(&a, 1);
    RValue_SetString(&b, "two");
    RValue* args[2] = {&a, &b};
    trace.frame.line = 5;
    // Calls built-in index 0, which is calls_nested because the test adds it first, with 2
    // arguments.
    VM_CallBuiltin(self, other, &result, 2, 0, args);
    return result;
}

TEST_F(ExceptionTest, StateIsRestoredWhenAnErrorUnwindsThroughUnitsAndBuiltins)
{
    static CompiledFunctionEntry units[] = {{"vxl_Script_nested", reinterpret_cast<void*>(&NestedUnit), nullptr}};
    CompiledCodeLink_Register([](CompiledCodeLink* link) {
        link->unitCount = 1;
        link->units = units;
    });
    CompiledCodeLink_Create();
    ScriptSlotDesc slots[] = {{"vxl_Script_nested", 0, false}};
    Script_SetTable(slots, 1);
    Code_Function_Add("calls_nested", CallsNested, -1, false);

    // The markers set from here on (current built-in, trace frame, argument block) have addresses
    // the test can recognise, so any state left behind by the unwinding shows up as a different
    // pointer.
    static BuiltinFunction before = {"earlier_builtin", nullptr, 0};
    ScriptTraceFrame base;
    ScriptTraceFrame_Push(&base, "runner", -1);
    const BuiltinFunction* savedBuiltin = Code_SetCurrentBuiltin(&before);
    RValue outerArgs[1];
    ScriptArgumentsScope arguments(outerArgs, 1);
    int32_t depth = GC_WriteContainerDepth();
    KZObjectBase* self = NewStruct();

    std::vector<std::string> trace;
    RValue result;
    try {
        OuterUnit(Inst(self), Inst(self), result, 0, nullptr);
        FAIL() << "no exception";
    } catch (KZVXLException& e) {
        // Copied into plain strings here, because the exception object ends with the catch block.
        trace = StackTrace(e.value.obj);
        EXPECT_EQ(Text(*KZObjectBase_FindVarByName(e.value.obj, "message")), "nested failure with 2 arguments");
    }
    // The built-in call by index pushes no frame of its own (the unit's frame names the line).
    EXPECT_EQ(trace, (std::vector<std::string>{"vxl_Script_nested (line 2)", "vxl_Script_outer (line 5)", "runner"}));
    // A scope that failed to restore the head would leave it pointing into a stack frame that no
    // longer exists.
    EXPECT_EQ(ScriptTrace_Head(), &base);
    EXPECT_EQ(Code_GetCurrentBuiltin(), &before);
    EXPECT_EQ(g_ScriptArguments.args, outerArgs);
    EXPECT_EQ(g_ScriptArguments.count, 1);
    EXPECT_EQ(GC_WriteContainerDepth(), depth);
    // base was pushed by hand and has no scope object, so it must be popped before it goes out of
    // scope, and after the checks that compare against it.
    ScriptTraceFrame_Pop(&base);
    Code_SetCurrentBuiltin(savedBuiltin);
}

} // namespace
