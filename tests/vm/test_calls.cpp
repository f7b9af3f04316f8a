// Calls, frames and scope reads/writes: argument padding, the result slot, exit and falling off
// the end, deep recursion with stack growth, try records, with-statements, the break family and
// the message pump.
#include "VMTestSupport.h"
#include "runner/instance/VariableAccess.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/platform/MemoryManager.h"
#include "runner/code/BuiltinRealForm.h"
#include "runner/function/Function_Array.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/ArgGetters.h"
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include "runner/value/ValueConvert.h"
#include "runner/value/Compare.h"
#include "runner/vm/VM_Calls.h"
#include "runner/vm/VM_Verify.h"
#include "runner/debug/Profiler.h"
#include <utility>
#include <vector>


namespace {

// A profiled frame around the calls between these two (the profiler made, enabled and its frame
// begun; then ended and freed), for the calls that must take the routine while profiling.
void StartProfiledFrame()
{
    Profiler::Init(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
}
void EndProfiledFrame()
{
    Profiler::EndFrame();
    Profiler::SetEnabled(false);
    Profiler::Free();
}

// test_pack(a, b, ...): an array of its arguments (copies, with references).
void Bi_Pack(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_Free(&result);
    Array_MakeValue(&result, nullptr);
    for (int32_t i = argc - 1; i >= 0; --i) Array_SetElement(&result, &args[i], nullptr, i);
}

// test_neg(x): minus x read as a number (a text with a digit start too, an error for others), with
// its numeric form beside it; test_twice(x), swapped in for it, doubles.
void Bi_Neg(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, argc > 0 ? -KZGR(args, 0) : 0.0);
}
double NegForm(double x) { return -x; }
// test_neg with its numeric form, registered once for the fixtures that call it.
void AddNegBuiltin()
{
    int32_t known = -1;
    if (Code_Function_Find("test_neg", &known)) return;
    Code_Function_Add("test_neg", Bi_Neg, 1, false);
    Code_Function_SetRealForm(Bi_Neg, NegForm);
}
void Bi_Twice(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, argc > 0 ? 2 * KZGR(args, 0) : 0.0);
}

class VMCalls : public VMTest {
protected:
    void SetUp() override
    {
        VMTest::SetUp();
        if (BuiltinIndex("test_pack") < 0) Code_Function_Add("test_pack", Bi_Pack, -1, false);
    }
    // A struct whose member tag holds t, kept alive for the test.
    static KZObjectBase* Tagged(const char* t)
    {
        KZObjectBase* o = NewStruct();
        o->AddSlotString(Slot("tag"), t, 7);
        GC_AddPermanentRoot(o);
        return o;
    }
    // Recursions 3000 deep through frames with locals: sums, errors caught and uncaught and a native
    // exception, each giving back every reference and every locals-stack slot, in every loop mode.
    void DeepRecursionThroughFrames();
};

const char* kFib =
    ".args 1\n"
    "push.v arguments.argument0\n"
    "pushi.e 2\nconv.i.v\n"
    "set.v.v lt\n"
    "bf rec\n"
    "push.v arguments.argument0\n"
    "ret.v\n"
    "rec:\n"
    "push.v arguments.argument0\npushi.e 1\nsub.i.v\n"
    "call.i fib/1\n"
    "push.v arguments.argument0\npushi.e 2\nsub.i.v\n"
    "call.i fib/1\n"
    "add.v.v\n"
    "ret.v\n";

TEST_F(VMCalls, RecursiveFibBothDispatches)
{
    Script("fib", kFib);
    VMScript& fib = Script("fib", kFib); // re-link the self-reference now that fib has a number
    for (VMDispatch d : {VMDispatch::Goto, VMDispatch::Switch}) {
        VM_SetDispatch(d);
        RValue arg;
        RValue_InitReal(&arg, 25);
        RValue r = Run(fib, nullptr, {arg});
        EXPECT_EQ(r.Kind(), VALUE_REAL);
        EXPECT_EQ(r.val, 75025);
    }
    VM_SetDispatch(VMDispatch::Goto);
}

// An argument compared with a constant deciding a branch (push.v argumentN; constant; set.T.v;
// bt/bf, the test a recursion's base case is), in every loop mode: reals decided in one step, every
// other kind (and NaN) one instruction at a time, all as the handlers decide. The script gives 1
// when the branch to `yes` is taken.
TEST_F(VMCalls, ArgumentComparedWithAConstant)
{
    RValue text, big, truth, none;
    RValue_InitString(&text, "abc");
    big.v64 = 5;
    big.flags = 0;
    big.kind = VALUE_INT64;
    RValue_InitReal(&truth, 1);
    truth.kind = VALUE_BOOL;
    const struct {
        const char* constant; // the constant and the compare after it
        const char* branch;
        RValue arg;
        bool hasArg;
        int expected; // -1: whatever the debug loop (every instruction through its handler) gives
    } cases[] = {
        {"pushi.e 2\nset.i.v lt", "bt", VMTest_Real(1.5), true, 1},
        {"pushi.e 2\nset.i.v lt", "bt", VMTest_Real(2), true, 0},
        {"pushi.e 2\nset.i.v le", "bf", VMTest_Real(2), true, 0},
        {"push.i 2\nset.i.v eq", "bt", VMTest_Real(2.000001), true, 1},
        {"push.i 2\nset.i.v ne", "bt", VMTest_Real(2.001), true, 1},
        {"push.d 2.5\nset.d.v gt", "bt", VMTest_Real(3), true, 1},
        {"push.d 2.5\nset.d.v ge", "bf", VMTest_Real(-3), true, 1},
        {"pushi.e 2\nset.i.v lt", "bt", VMTest_Real(std::nan("")), true, -1},
        {"pushi.e 2\nset.i.v ne", "bt", VMTest_Real(std::nan("")), true, -1},
        {"pushi.e 2\nset.i.v eq", "bt", text, true, 0},
        {"pushi.e 2\nset.i.v ne", "bt", text, true, 1},
        {"pushi.e 2\nset.i.v gt", "bt", big, true, 1},
        {"pushi.e 1\nset.i.v eq", "bt", truth, true, 1},
        {"pushi.e 2\nset.i.v ne", "bt", none, false, 1}, // the declared argument is undefined
        {"pushi.e 2\nset.i.v lt", "bt", none, false, 0},
    };
    for (const auto& c : cases) {
        std::string code = std::string(".args 1\npush.v arguments.argument0\n") + c.constant + "\n" + c.branch +
                           " yes\npushi.e 0\nconv.i.v\nret.v\nyes:\npushi.e 1\nconv.i.v\nret.v\n";
        std::vector<RValue> args;
        if (c.hasArg) args.push_back(c.arg);
        VMTest_SetLoopMode(VMLoopMode::Debug);
        const double want = c.expected >= 0 ? c.expected : Run(Script("cmp", code.c_str()), nullptr, args).val;
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            RValue r = Run(Script("cmp", code.c_str()), nullptr, args);
            EXPECT_EQ(r.val, want) << code << " (" << VMTest_LoopModeName(mode) << ")";
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    RValue_Free(&text);
    // The same test as a recursion's base case, without the conversion a compiler may leave out.
    const char* fib2 =
        ".args 1\npush.v arguments.argument0\npushi.e 2\nset.i.v lt\nbf rec\npush.v arguments.argument0\nret.v\n"
        "rec:\npush.v arguments.argument0\npushi.e 1\nsub.i.v\ncall.i fib2/1\n"
        "push.v arguments.argument0\npushi.e 2\nsub.i.v\ncall.i fib2/1\nadd.v.v\nret.v\n";
    Script("fib2", fib2);
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        EXPECT_EQ(Run(Script("fib2", fib2), nullptr, {VMTest_Real(20)}).val, 6765) << VMTest_LoopModeName(mode);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// Argument steps read an argument's index kept relative to the running scope's first argument id,
// so code prepared under one scope and run under another of a different base (argument1 naming
// the first argument there) must read the arguments that scope names, in every loop mode, and
// again the first scope's once back: the plain push, the fused arithmetic, compares, the returned
// argument and an inline call, each as the debug loop gives it under the same scope.
TEST_F(VMCalls, ArgumentsFollowTheScopeBase)
{
    const char* a = "push.v arguments.argument";
    Script("pair", (std::string(".args 3\n") + a + "1\n" + a + "2\npushi.e 10\nmul.i.v\nadd.v.v\nret.v\n").c_str());
    const std::string yesNo = " yes\npushi.e 0\nconv.i.v\nret.v\nyes:\npushi.e 1\nconv.i.v\nret.v\n";
    const std::string bodies[] = {
        // ((a1 * 10 + a2) * 10 + a3) * 10 + a4
        std::string(a) + "1\npushi.e 10\nmul.i.v\n" + a + "2\nadd.v.v\npushi.e 10\nmul.i.v\n" + a +
            "3\nadd.v.v\npushi.e 10\nmul.i.v\n" + a + "4\nadd.v.v\nret.v\n",
        // a1 * a2 + (a3 - a4) + local x with a local beside an argument
        "pushi.e 7\nconv.i.v\npop.v.v local.x\n" + std::string(a) + "1\n" + a + "2\nmul.v.v\n" + a + "3\n" + a +
            "4\nsub.v.v\nadd.v.v\n" + a + "1\npushloc.v x\nadd.v.v\nadd.v.v\nret.v\n",
        std::string(a) + "1\npushi.e 2\nset.i.v eq\nbt" + yesNo,
        std::string(a) + "2\n" + a + "3\nset.v.v eq\nbt" + yesNo,
        "pushi.e 2\nconv.i.v\npop.v.v local.x\npushloc.v x\n" + std::string(a) + "2\nset.v.v lt\nbt" + yesNo,
        std::string(a) + "1\nret.v\n",
        std::string(a) + "4\n" + a + "3\n" + a + "2\ncall.i pair/3\nret.v\n",
    };
    const std::vector<RValue> args = {VMTest_Real(1), VMTest_Real(2), VMTest_Real(3), VMTest_Real(3), VMTest_Real(5)};
    CTestScope shifted;
    shifted.firstGlobal = 1;
    shifted.scriptNumbers = scope.scriptNumbers;
    shifted.scripts = scope.scripts;
    for (const std::string& body : bodies) {
        VMScript& s = Script("args", ".args 5\n" + body);
        double want[2];
        for (int k = 0; k < 2; ++k) {
            VM_SetScope(k ? static_cast<IVMScope*>(&shifted) : &scope);
            VMTest_SetLoopMode(VMLoopMode::Debug);
            want[k] = Run(s, nullptr, args).val;
        }
        EXPECT_NE(want[0], want[1]) << body; // the base matters to every case
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            for (int k : {0, 1, 0, 1}) {
                VM_SetScope(k ? static_cast<IVMScope*>(&shifted) : &scope);
                EXPECT_EQ(Run(s, nullptr, args).val, want[k]) << body << " (" << VMTest_LoopModeName(mode) << ", scope " << k << ")";
            }
        }
        VM_SetScope(&scope);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// An argument push reaches its slot by an offset from the frame record, compared with the end of
// the frame's arguments, that holds for the first kVMArgEntryMax + 1 arguments; higher ones go the
// general way, and a frame with more arguments than that keeps its end at a cap no offset reaches.
// Runs with as many arguments as an inline call may pass and more (a byte-code call passes fewer:
// the checker holds a frame's items to a few thousand cells), each argument at the edges of that
// range reading what was passed (undefined past the count), by the plain push, the returned
// argument and the fused arithmetic, from a run's bottom record, and a call of a few and of many
// arguments through the handler's call and the site's inline one after it, in every loop mode.
TEST_F(VMCalls, ArgumentsAtTheEdgesOfTheOffsetRange)
{
    const int32_t top = kVMArgEntryMax;
    const int32_t counts[] = {3, 900, kVMInlineArgsMax, kVMInlineArgsMax + 1, kVMInlineArgsMax + 12};
    const int32_t mostCalled = 900;
    const int32_t reads[] = {0,   2,       mostCalled - 1,        mostCalled,           top - 1,
                             top, top + 1, kVMInlineArgsMax + 11, kVMInlineArgsMax + 12};
    const std::string forms[] = {"pushi.e 0\nconv.i.v\npop.v.v local.z\npush.v arguments.argument%d\nret.v\n",
                                 "push.v arguments.argument%d\nret.v\n",
                                 "push.v arguments.argument%d\npushi.e 1\nadd.i.v\nret.v\n"};
    int made = 0;
    for (int32_t n : counts) {
        std::string pushes;
        std::vector<RValue> args;
        if (n <= mostCalled)
            for (int32_t i = n - 1; i >= 0; --i) pushes += "push.i " + std::to_string(1000 + i) + "\nconv.i.v\n";
        for (int32_t i = 0; i < n; ++i) args.push_back(VMTest_Real(1000 + i));
        for (int32_t k : reads) {
            for (const std::string& form : forms) {
                const bool arith = form.find("add.i.v") != std::string::npos;
                if (arith && k >= n) continue; // (undefined + 1 is an error of its own)
                char body[160];
                snprintf(body, sizeof body, form.c_str(), k);
                const std::string callee = "wide" + std::to_string(made++);
                VMScript& c = Script(callee, body);
                const std::string call = "call.i " + callee + "/" + std::to_string(n) + "\nret.v\n";
                VMScript* caller = n <= mostCalled ? &Script(callee + "_caller", pushes + call) : nullptr;
                const double want = 1000 + k + (arith ? 1 : 0);
                for (VMLoopMode mode : kVMLoopModes) {
                    VMTest_SetLoopMode(mode);
                    const std::string what =
                        std::string(body) + " of " + std::to_string(n) + " (" + VMTest_LoopModeName(mode) + ")";
                    for (int turn = 0; turn < 2; ++turn) {
                        RValue viaCall = caller ? Run(*caller) : Run(c, nullptr, args);
                        RValue atBottom = Run(c, nullptr, args);
                        if (k < n) {
                            EXPECT_EQ(viaCall.Kind(), VALUE_REAL) << what;
                            EXPECT_EQ(viaCall.val, want) << what;
                            EXPECT_EQ(atBottom.Kind(), VALUE_REAL) << what;
                            EXPECT_EQ(atBottom.val, want) << what;
                        } else {
                            EXPECT_EQ(viaCall.Kind(), VALUE_UNDEFINED) << what;
                            EXPECT_EQ(atBottom.Kind(), VALUE_UNDEFINED) << what;
                        }
                        RValue_Free(&viaCall);
                        RValue_Free(&atBottom);
                    }
                }
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// The elements of an array result (kind and value each, in order), as the pair tests compare them.
static std::string PackedElements(RValue& r)
{
    std::string d;
    if (r.Kind() != VALUE_ARRAY) return std::string("not an array");
    for (int32_t i = 0; i < Array_GetLength(r.arr); ++i) {
        const RValue* e = RValue_ArrayElement(&r, i);
        d += std::to_string(int(e->Kind())) + ":";
        if (e->Kind() == VALUE_STRING) d += RValue_StringOrEmpty(e);
        else if (e->Kind() == VALUE_REAL) d += std::to_string(e->val);
        else if (e->Kind() == VALUE_INT64) d += std::to_string(e->v64);
        d += " ";
    }
    return d;
}

// Two argument pushes in a row that no other run takes are pushed as one step when both hold
// reals; any other pair (a string, an int64 or bool, a padded undefined) runs as two pushes. Pairs
// passed on to a call, one whose second push starts a run of its own (b + c), one whose second
// push is a branch target, and one deep in a recursion: every loop mode gives the debug loop's
// elements, in order.
TEST_F(VMCalls, ArgumentPairsPushBothInOrder)
{
    const char* a = "push.v arguments.argument";
    Script("pairDown", std::string(".args 3\n") + a + "0\npushi.e 1\nconv.i.v\nset.v.v le\nbf more\n" + a + "1\n" + a +
                           "2\ncall.i test_pack/2\nret.v\nmore:\n" + a + "1\n" + a + "2\n" + a +
                           "0\npushi.e 1\nsub.i.v\ncall.i pairDown/3\nret.v\n");
    const std::string bodies[] = {
        std::string(a) + "0\n" + a + "1\ncall.i test_pack/2\nret.v\n",
        std::string(a) + "2\n" + a + "0\n" + a + "1\nadd.v.v\ncall.i test_pack/2\nret.v\n",
        std::string(a) + "2\n" + a + "0\n" + a + "1\n" + a + "2\ncall.i test_pack/4\nret.v\n",
        std::string(a) + "2\nb second\nfirst:\n" + a + "0\nsecond:\n" + a + "1\ncall.i test_pack/2\nret.v\n",
        std::string(a) + "0\n" + a + "1\npushi.e 40\nconv.i.v\ncall.i pairDown/3\nret.v\n",
    };
    RValue text, other, wide, truth;
    RValue_InitString(&text, "text");
    RValue_InitString(&other, "other");
    RValue_InitInt64(&wide, int64_t(1) << 40);
    RValue_InitBool(&truth, 1);
    const std::vector<std::vector<RValue>> argSets = {
        {VMTest_Real(1), VMTest_Real(2), VMTest_Real(3)}, {text, VMTest_Real(2), VMTest_Real(3)},
        {VMTest_Real(1), other, text},                    {wide, truth, VMTest_Real(3)},
        {VMTest_Real(4)},
    };
    for (const std::string& body : bodies) {
        VMScript& s = Script("pairs", ".args 3\n" + body);
        const bool adds = body.find("add.v.v") != std::string::npos;
        for (size_t k = 0; k < argSets.size(); ++k) {
            const std::vector<RValue>& args = argSets[k];
            if (adds && k != 0 && k != 3) continue; // (a string or undefined added is an error)
            VMTest_SetLoopMode(VMLoopMode::Debug);
            RValue want = Run(s, nullptr, args);
            const std::string expected = PackedElements(want);
            RValue_Free(&want);
            EXPECT_NE(expected, "not an array") << body;
            for (VMLoopMode mode : kVMLoopModes) {
                VMTest_SetLoopMode(mode);
                RValue got = Run(s, nullptr, args);
                EXPECT_EQ(PackedElements(got), expected) << body << " (" << VMTest_LoopModeName(mode) << ")";
                RValue_Free(&got);
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    RValue_Free(&text);
    RValue_Free(&other);
}

// Two local pushes in a row that no other run takes are pushed as one step when both hold reals;
// any other pair (a string, an int64 or bool, an undefined) runs as two pushes. Pairs passed on to
// a call, one whose second push starts a run of its own (a + b), four pushes (two pairs), one whose
// second push is a branch target, and a local never set (its error): every loop mode gives the
// debug loop's elements, in order.
TEST_F(VMCalls, LocalPairsPushBothInOrder)
{
    const std::string fill = ".args 3\npush.v arguments.argument0\npop.v.v local.a\npush.v arguments.argument1\n"
                             "pop.v.v local.b\npush.v arguments.argument2\npop.v.v local.c\n";
    const std::string bodies[] = {
        "pushloc.v a\npushloc.v b\ncall.i test_pack/2\nret.v\n",
        "pushloc.v c\npushloc.v a\npushloc.v b\nadd.v.v\ncall.i test_pack/2\nret.v\n",
        "pushloc.v c\npushloc.v a\npushloc.v b\npushloc.v c\ncall.i test_pack/4\nret.v\n",
        "pushloc.v c\nb second\nfirst:\npushloc.v a\nsecond:\npushloc.v b\ncall.i test_pack/2\nret.v\n",
    };
    RValue text, other, wide, truth;
    RValue_InitString(&text, "text");
    RValue_InitString(&other, "other");
    RValue_InitInt64(&wide, int64_t(1) << 40);
    RValue_InitBool(&truth, 1);
    RValue undefined;
    RValue_InitUndefined(&undefined);
    const std::vector<std::vector<RValue>> argSets = {
        {VMTest_Real(1), VMTest_Real(2), VMTest_Real(3)}, {text, VMTest_Real(2), VMTest_Real(3)},
        {VMTest_Real(1), other, text},                    {wide, truth, VMTest_Real(3)},
        {VMTest_Real(4), undefined, VMTest_Real(5)},
    };
    for (const std::string& body : bodies) {
        VMScript& s = Script("locpairs", fill + body);
        const bool adds = body.find("add.v.v") != std::string::npos;
        for (size_t k = 0; k < argSets.size(); ++k) {
            const std::vector<RValue>& args = argSets[k];
            if (adds && k != 0 && k != 3) continue; // (a string or undefined added is an error)
            VMTest_SetLoopMode(VMLoopMode::Debug);
            RValue want = Run(s, nullptr, args);
            const std::string expected = PackedElements(want);
            RValue_Free(&want);
            EXPECT_NE(expected, "not an array") << body;
            for (VMLoopMode mode : kVMLoopModes) {
                VMTest_SetLoopMode(mode);
                RValue got = Run(s, nullptr, args);
                EXPECT_EQ(PackedElements(got), expected) << body << " (" << VMTest_LoopModeName(mode) << ")";
                RValue_Free(&got);
            }
        }
    }
    // The pair is the step the first body's pushes were given.
    VMTest_SetLoopMode(VMLoopMode::Goto);
    VMScript& pair = Script("locpairs", fill + bodies[0]);
    RValue ran = Run(pair, nullptr, argSets[0]);
    RValue_Free(&ran);
    const int32_t words = int32_t(pair.bytes.size() / 4);
    EXPECT_NE(std::find(pair.buffer->fastOps, pair.buffer->fastOps + words, VMOP_LOC_PAIR), pair.buffer->fastOps + words);
    // A local never set, first or second of the pair: every loop reports what the debug loop does.
    for (const char* unset : {"pushloc.v d\npushloc.v a\n", "pushloc.v a\npushloc.v d\n"}) {
        const std::string code = fill + unset + "call.i test_pack/2\nret.v\n";
        VMTest_SetLoopMode(VMLoopMode::Debug);
        const std::string want = RunError(Script("locunset", code));
        EXPECT_FALSE(want.empty()) << code;
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            EXPECT_EQ(RunError(Script("locunset", code)), want) << VMTest_LoopModeName(mode);
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    RValue_Free(&text);
    RValue_Free(&other);
}

// A called script with as many locals as a frame lays out in its slots, and with one more (then
// all are reached by id): each local keeps its own value, the uppermost slot included, read one by
// one and by a loop's statements, in every loop mode, under a caller with a local of its own.
TEST_F(VMCalls, LocalsAtTheEdgeOfTheSlotLayout)
{
    for (int32_t n : {kVMMaxDenseLocals, kVMMaxDenseLocals + 1}) {
        std::string many = ".args 1\n";
        double sum = 0;
        for (int32_t k = 0; k < n; ++k) {
            many += "pushi.e " + std::to_string(k % 7 + 1) + "\npop.v.i local.v" + std::to_string(k) + "\n";
            sum += k % 7 + 1;
        }
        many += "pushi.e 0\nconv.i.v\npop.v.v local.s\n";
        for (int32_t k = 0; k < n; ++k) many += "pushloc.v s\npushloc.v v" + std::to_string(k) + "\nadd.v.v\npop.v.v local.s\n";
        // Three turns of s = s + first + last + argument0.
        const std::string last = "v" + std::to_string(n - 1);
        many += "pushi.e 0\nconv.i.v\npop.v.v local.i\nturn:\n"
                "pushloc.v s\npushloc.v v0\nadd.v.v\npushloc.v " + last + "\nadd.v.v\npush.v arguments.argument0\nadd.v.v\n"
                "pop.v.v local.s\npushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\n"
                "pushloc.v i\npush.i 3\nset.i.v lt\nbt turn\npushloc.v s\nret.v\n";
        const double want = sum + 3 * (1 + ((n - 1) % 7 + 1) + 5) + 5;
        const char* outer = "pushi.e 5\nconv.i.v\npop.v.v local.t\npushloc.v t\ncall.i many/1\npushloc.v t\nadd.v.v\nret.v\n";
        Script("many", many.c_str());
        Script("outer", outer);
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            EXPECT_EQ(Run(Script("outer", outer)).val, want) << n << " locals, " << VMTest_LoopModeName(mode);
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// A store of scope -7 whose operand has bit 30 set names an instance (the scope moved by 100000),
// not a local, as the general handler decodes it: the loop's local steps must leave it to that
// handler in every shape the store ends (alone, taking an arithmetic result, ending x op= k, a
// local moved), so no frame slot is written and every loop mode reports the same failed store. A
// local of the same name stored the usual way keeps its slot.
TEST_F(VMCalls, AStoreWhoseOperandMovesTheScopeIsNoLocalStore)
{
    const char* head = ".args 1\npush.v arguments.argument0\npop.v.v local.a\npushloc.v a\npop.v.v local.b\n";
    const char* shapes[] = {
        "push.v arguments.argument0\npop.v.v local.a\n",
        "pushloc.v a\npushi.e 2\nconv.i.v\nmul.v.v\npop.v.v local.b\n",
        "pushloc.v b\npush.e 3\nadd.i.v\npop.v.v local.b\n",
        "pushloc.v a\npushloc.v b\nadd.v.v\npop.v.v local.b\n",
        "pushloc.v a\npop.v.v local.b\n",
    };
    for (const char* shape : shapes) {
        const std::string text = std::string(head) + shape + "pushloc.v a\npushloc.v b\nadd.v.v\nret.v\n";
        // The shape's store (the last of scope -7) with bit 30 of its operand set.
        auto patched = [&](const char* name) -> VMScript& {
            VMScript& s = Script(name, text.c_str());
            size_t last = 0;
            for (size_t o = 0; o + 4 <= s.bytes.size();) {
                uint32_t w;
                memcpy(&w, &s.bytes[o], 4);
                if ((w >> 24) == 0x45 && int16_t(w & 0xFFFF) == -7) last = o + 4;
                o += size_t(VM_InstrLength(w));
            }
            s.bytes[last + 3] |= 0x40;
            return s;
        };
        // The unpatched script: a = b = 5 before the shape.
        RValue five;
        RValue_InitReal(&five, 5);
        EXPECT_GT(Run(Script("plain", text.c_str()), nullptr, {five}).val, 9) << shape;
        patched("callee");
        const char* outer = "pushi.e 1\nconv.i.v\npop.v.v local.t\npushi.e 5\nconv.i.v\ncall.i callee/1\npushloc.v t\nadd.v.v\nret.v\n";
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            EXPECT_NE(RunError(Script("outer", outer)).find("Variable set failed"), std::string::npos) << shape << VMTest_LoopModeName(mode);
        }
        VMTest_SetLoopMode(VMLoopMode::Goto);
    }
}

TEST_F(VMCalls, PaddingResultSlotExitAndFallOff)
{
    // A callee declaring 3 arguments called with 1 sees undefined for the others.
    Script("three", ".args 3\npush.v arguments.argument2\nret.v\n");
    Script("quit", "exit.e\n");
    Script("falls", "pushi.e 5\npopz.i\n");
    VMScript& caller = Script("caller",
                              "pushi.e 9\nconv.i.v\ncall.i three/1\n"   // undefined
                              "call.i quit/0\n"                         // undefined
                              "call.i falls/0\n"                        // real 0
                              "pushi.e 1\nconv.i.v\npushi.e 2\nconv.i.v\npushi.e 3\nconv.i.v\n"
                              "call.i test_sum/3\n"                     // 6 in the uppermost slot
                              "ret.v\n");
    RValue r = Run(caller);
    EXPECT_EQ(r.val, 6);

    VMScript& c1 = Script("c1", "pushi.e 9\nconv.i.v\ncall.i three/1\nret.v\n");
    EXPECT_EQ(Run(c1).Kind(), VALUE_UNDEFINED);
    VMScript& c2 = Script("c2", "call.i quit/0\nret.v\n");
    EXPECT_EQ(Run(c2).Kind(), VALUE_UNDEFINED);
    VMScript& c3 = Script("c3", "call.i falls/0\nret.v\n");
    RValue z = Run(c3);
    EXPECT_EQ(z.Kind(), VALUE_REAL);
    EXPECT_EQ(z.val, 0);
    // A run that pushes nothing leaves result untouched.
    VMScript& none = Script("none", "pushi.e 1\npopz.i\n");
    RValue keep;
    RValue_InitReal(&keep, 123);
    VM_ExecuteCode(&none.desc, nullptr, nullptr, &keep, nullptr, 0, nullptr);
    EXPECT_EQ(keep.val, 123);
}

TEST_F(VMCalls, ScriptWithoutByteCodeKeepsTheStackBalanced)
{
    VMScript& empty = Script("empty", "exit.e\n");
    empty.desc.buffer = nullptr; // a script whose code has no byte code
    VMScript& c = Script("c", "push.s \"x\"\nconv.s.v\npushi.e 4\nconv.i.v\ncall.i empty/1\npopz.v\nret.v\n");
    RValue r = Run(c);
    ASSERT_EQ(r.Kind(), VALUE_STRING);
    EXPECT_STREQ(RValue_StringOrEmpty(&r), "x");
}

// The return lets go of what every argument slot holds, whatever the count (each count takes its
// own way through the return's test of the argument kinds): a string passed as the last of 1 to 6
// arguments, the others reals, is released once per call, by each of the inline return steps
// (ret.v, exit, an argument returned, an arithmetic result returned) in every loop.
TEST_F(VMCalls, EveryArgumentCountLetsGoOfItsLastArgument)
{
    const char* bodies[] = {"pushi.e 1\nconv.i.v\nret.v\n", "exit.e\n", "push.v arguments.argument0\nret.v\n",
                            "push.v arguments.argument0\npush.v arguments.argument0\nmul.v.v\nret.v\n"};
    RValue text;
    RValue_InitString(&text, "last");
    SharedString* str = text.str;
    for (int n = 1; n <= 6; ++n) {
        for (const char* body : bodies) {
            // (The product needs a real first argument: with one argument, the string is the first.)
            if (n == 1 && strstr(body, "mul")) continue;
            Script("callee", (".args " + std::to_string(n) + "\n" + body).c_str());
            std::string code = "pushi.e 0\nconv.i.v\npop.v.v local.i\ntop:\npush.v arguments.argument0\n";
            for (int k = 1; k < n; ++k) code += "push.v arguments.argument1\n";
            code += "call.i callee/" + std::to_string(n) +
                    "\npopz.v\npushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
                    "pushloc.v i\npushi.e 3\nconv.i.v\nset.v.v lt\nbt top\npushi.e 7\nconv.i.v\nret.v\n";
            for (VMLoopMode mode : kVMLoopModes) {
                VMTest_SetLoopMode(mode);
                RValue r = Run(Script("caller", code.c_str()), nullptr, {text, VMTest_Real(1.5)});
                EXPECT_EQ(r.val, 7) << n << " " << body << " (" << VMTest_LoopModeName(mode) << ")";
                EXPECT_EQ(str->count.load(), 1) << n << " " << body << " (" << VMTest_LoopModeName(mode) << ")";
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    RValue_Free(&text);
}

// Calls repeated from one call site take the loop's inline call and return steps. Their results
// (a string argument handed back, a string made in the callee, undefined from exit and ret.e, a
// string sum, the real 0 of a script that ends without ret, arguments padded to the declared count)
// arrive in the result slot, and every string argument is released exactly once: the strings the
// caller passes end with only the caller's and the result's references, in every loop.
TEST_F(VMCalls, RepeatedCallsHandBackResultsAndReleaseArgumentsOnce)
{
    Script("first", ".args 2\npush.v arguments.argument0\nret.v\n");
    Script("second", ".args 2\npush.v arguments.argument1\nret.v\n");
    Script("made", ".args 1\npush.s \"made\"\nconv.s.v\nret.v\n");
    Script("quit", ".args 1\nexit.e\n");
    Script("none", ".args 1\nret.e\n");
    Script("falls", ".args 1\npushi.e 5\npopz.i\n");
    Script("padFirst", ".args 3\npush.v arguments.argument0\nret.v\n");
    Script("padLast", ".args 3\npush.v arguments.argument2\nret.v\n");
    Script("join", ".args 2\npush.v arguments.argument0\npush.v arguments.argument1\nadd.v.v\nret.v\n");
    VMScript& caller = Script("caller",
                              "pushi.e 0\nconv.i.v\npop.v.v local.i\n"
                              "top:\n"
                              "push.v arguments.argument1\npush.v arguments.argument0\ncall.i first/2\npop.v.v local.a\n"
                              "push.v arguments.argument1\npush.v arguments.argument0\ncall.i second/2\npop.v.v local.b\n"
                              "push.v arguments.argument0\ncall.i made/1\npop.v.v local.m\n"
                              "push.v arguments.argument1\ncall.i quit/1\npop.v.v local.q\n"
                              "push.v arguments.argument0\ncall.i none/1\npop.v.v local.n\n"
                              "push.v arguments.argument1\npush.v arguments.argument0\ncall.i join/2\npop.v.v local.j\n"
                              "push.v arguments.argument0\ncall.i falls/1\npop.v.v local.f\n"
                              "push.v arguments.argument0\ncall.i padFirst/1\npop.v.v local.p\n"
                              "push.v arguments.argument0\ncall.i padLast/1\npop.v.v local.u\n"
                              "pushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
                              "pushloc.v i\npushi.e 5\nconv.i.v\nset.v.v lt\nbt top\n"
                              // The result: [a, b, m, q, n, j, f, p, u] read back through the caller's locals.
                              "pushloc.v u\npushloc.v p\npushloc.v f\npushloc.v j\npushloc.v n\npushloc.v q\npushloc.v m\npushloc.v b\npushloc.v a\n"
                              "call.i test_pack/9\nret.v\n");
    for (int mode = 0; mode < 3; ++mode) {
        VM_SetDispatch(mode == 1 ? VMDispatch::Switch : VMDispatch::Goto);
        g_VMDebuggerConnected = mode == 2;
        RValue args[2];
        RValue_InitString(&args[0], "zero");
        RValue_InitString(&args[1], "one");
        SharedString* s0 = args[0].str;
        SharedString* s1 = args[1].str;
        RValue r;
        VM_ExecuteCode(&caller.desc, nullptr, nullptr, &r, nullptr, 2, args);
        g_VMDebuggerConnected = false;
        ASSERT_EQ(r.Kind(), VALUE_ARRAY) << "mode " << mode;
        ASSERT_EQ(Array_GetLength(r.arr), 9);
        EXPECT_STREQ(RValue_StringOrEmpty(RValue_ArrayElement(&r, 0)), "zero");
        EXPECT_STREQ(RValue_StringOrEmpty(RValue_ArrayElement(&r, 1)), "one");
        EXPECT_STREQ(RValue_StringOrEmpty(RValue_ArrayElement(&r, 2)), "made");
        EXPECT_EQ(RValue_ArrayElement(&r, 3)->Kind(), VALUE_UNDEFINED);
        EXPECT_EQ(RValue_ArrayElement(&r, 4)->Kind(), VALUE_UNDEFINED);
        EXPECT_STREQ(RValue_StringOrEmpty(RValue_ArrayElement(&r, 5)), "zeroone");
        EXPECT_EQ(RValue_ArrayElement(&r, 6)->Kind(), VALUE_REAL);
        EXPECT_EQ(RValue_ArrayElement(&r, 6)->val, 0);
        // Padded to three arguments: the one passed stays first, undefined fills the last.
        EXPECT_STREQ(RValue_StringOrEmpty(RValue_ArrayElement(&r, 7)), "zero");
        EXPECT_EQ(RValue_ArrayElement(&r, 8)->Kind(), VALUE_UNDEFINED);
        // The caller's own reference and the ones held by the result arrays.
        EXPECT_EQ(s0->count.load(), 3) << "mode " << mode;
        EXPECT_EQ(s1->count.load(), 2) << "mode " << mode;
        RValue_Free(&r);
        RValue_Free(&args[0]);
        RValue_Free(&args[1]);
    }
    VM_SetDispatch(VMDispatch::Goto);
}

// Locals across calls: a callee that makes its own locals gets a fresh object per call (often at
// the address the previous call's freed object had), and a caller's locals stay readable and
// writable across calls of scripts with and without locals.
TEST_F(VMCalls, LocalsSurviveCallsAndCalleeLocalsAreFresh)
{
    Script("inner", ".args 1\npush.v arguments.argument0\npop.v.v local.q\npushloc.v q\npushi.e 1\nadd.i.v\n"
                    "pop.v.v local.q\npushloc.v q\nret.v\n");
    Script("plain", ".args 1\npush.v arguments.argument0\npushi.e 2\nmul.i.v\nret.v\n");
    VMScript& caller = Script("caller",
                              "pushi.e 0\nconv.i.v\npop.v.v local.i\npushi.e 0\nconv.i.v\npop.v.v local.sum\n"
                              "top:\n"
                              "pushloc.v i\ncall.i inner/1\npushloc.v sum\nadd.v.v\npop.v.v local.sum\n"
                              "pushloc.v i\ncall.i plain/1\npushloc.v sum\nadd.v.v\npop.v.v local.sum\n"
                              "pushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
                              "pushloc.v i\npushi.e 50\nconv.i.v\nset.v.v lt\nbt top\n"
                              "pushloc.v sum\nret.v\n");
    // A callee that reads its local before storing it from the fourth call on: the read finds a
    // fresh, unset local, not the one the previous call left (z comes first so that q's id is
    // not the caller's i's).
    Script("reader", ".args 1\npushi.e 0\nconv.i.v\npop.v.v local.z\npush.v arguments.argument0\npushi.e 3\nconv.i.v\nset.v.v lt\nbf late\n"
                     "push.v arguments.argument0\npop.v.v local.q\npushloc.v q\nret.v\n"
                     "late:\npushloc.v q\nret.v\n");
    VMScript& reads = Script("reads",
                             "pushi.e 0\nconv.i.v\npop.v.v local.i\n"
                             "top:\npushloc.v i\ncall.i reader/1\npopz.v\n"
                             "pushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
                             "pushloc.v i\npushi.e 10\nconv.i.v\nset.v.v lt\nbt top\n");
    for (VMDispatch d : {VMDispatch::Goto, VMDispatch::Switch}) {
        VM_SetDispatch(d);
        RValue r = Run(caller);
        // sum of (i + 1) and of 2i for i below 50.
        EXPECT_EQ(r.val, 50 * 51 / 2 + 2 * (49 * 50 / 2));
        EXPECT_NE(RunError(reads).find("not set before reading"), std::string::npos);
    }
    VM_SetDispatch(VMDispatch::Goto);
}

// An arithmetic result stored straight into a called frame's local: the slot fresh at its first
// store (unset), holding a number, or holding a string the frame kept there (its reference let go
// of by the store). Each call from the loop gets the product back, no string is kept past the calls
// and every slot is given back, in every loop mode.
TEST_F(VMCalls, AnArithmeticResultStoredIntoACalleesLocal)
{
    const std::string square = "push.v arguments.argument0\npush.v arguments.argument0\nmul.v.v\npop.v.v local.t\n"
                               "pushloc.v t\npush.v arguments.argument0\nadd.v.v\nret.v\n";
    const char* before[] = {"", "pushi.e 4\nconv.i.v\npop.v.v local.t\n", "push.v arguments.argument1\npop.v.v local.t\n"};
    RValue text;
    RValue_InitString(&text, "held");
    SharedString* str = text.str;
    // s = sum of sq(i + 2) for i below 3: (4 + 2) + (9 + 3) + (16 + 4).
    const char* code = "pushi.e 0\nconv.i.v\npop.v.v local.s\npushi.e 2\nconv.i.v\npop.v.v local.i\ntop:\n"
                       "push.v arguments.argument0\npushloc.v i\ncall.i sq/2\npushloc.v s\nadd.v.v\npop.v.v local.s\n"
                       "pushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\npushloc.v i\npushi.e 5\nconv.i.v\nset.v.v lt\n"
                       "bt top\npushloc.v s\nret.v\n";
    for (const char* b : before) {
        Script("sq", std::string(".args 2\n") + b + square);
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            RValue r = Run(Script("sqcaller", code), nullptr, {text});
            EXPECT_EQ(r.kind, VALUE_REAL) << b << VMTest_LoopModeName(mode);
            EXPECT_EQ(r.val, 6 + 12 + 20) << b << VMTest_LoopModeName(mode);
            EXPECT_EQ(str->count.load(), 1) << b << VMTest_LoopModeName(mode);
            EXPECT_EQ(VM_FrameSlotsInUse(), 0) << b << VMTest_LoopModeName(mode);
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    RValue_Free(&text);
    VM_ReleaseSpareLocals();
}

// Slots a returned frame held come back unset to the next frame that takes them, whatever they
// held: after a callee kept a string in three locals, a callee of another script with more locals
// finds every local it did not store unset (its read fails as a read before any store does), and
// every slot is given back, in every loop mode.
TEST_F(VMCalls, SlotsAFrameGaveBackAreUnsetForTheNext)
{
    Script("keep3", ".args 1\npush.v arguments.argument0\npop.v.v local.a\npush.v arguments.argument0\npop.v.v local.b\n"
                    "push.v arguments.argument0\npop.v.v local.c\npushi.e 1\nconv.i.v\nret.v\n");
    // Reads one of four locals before any store: the first, the third or the last.
    for (const char* read : {"p", "r", "s"}) {
        Script("read4", std::string(".args 0\n") + "pushi.e 1\nconv.i.v\npop.v.v local.q\npushloc.v " + read +
                            "\npushi.e 0\nconv.i.v\npop.v.v local.p\npushi.e 0\nconv.i.v\npop.v.v local.r\n"
                            "pushi.e 0\nconv.i.v\npop.v.v local.s\nret.v\n");
        VMScript& caller = Script("keepread", "push.s \"kept\"\nconv.s.v\ncall.i keep3/1\npopz.v\n"
                                              "push.s \"kept\"\nconv.s.v\ncall.i keep3/1\npopz.v\ncall.i read4/0\nret.v\n");
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            EXPECT_NE(RunError(caller).find("not set before reading"), std::string::npos) << read << " " << VMTest_LoopModeName(mode);
            EXPECT_EQ(VM_FrameSlotsInUse(), 0) << read << " " << VMTest_LoopModeName(mode);
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    VM_ReleaseSpareLocals();
}

// A callee's locals let go of what they hold when it returns (the frame's slots are kept for the
// next call of as many locals, emptied): an array passed in and kept in a local has the count it
// had before, after calls in every loop mode, and a string kept in a local goes with the frame.
// The array is the first local, or lies between reals with the string last (the pop passes reals
// by until the first other slot, and lets go of every slot from there on); the slots read back as
// unset by the next frame that takes them.
TEST_F(VMCalls, CalleeLocalsLetGoOfTheirValuesOnReturn)
{
    const char* keeps[] = {
        ".args 1\npush.v arguments.argument0\npop.v.v local.a\npush.s \"kept\"\nconv.s.v\npop.v.v local.b\n"
        "pushi.e 1\nconv.i.v\nret.v\n",
        ".args 1\npushi.e 2\nconv.i.v\npop.v.v local.r\npush.v arguments.argument0\npop.v.v local.a\n"
        "pushi.e 3\nconv.i.v\npop.v.v local.q\npush.s \"kept\"\nconv.s.v\npop.v.v local.b\n"
        "pushi.e 1\nconv.i.v\nret.v\n",
    };
    const char* code = ".args 1\npush.v arguments.argument0\ncall.i keep/1\npopz.v\n"
                       "push.v arguments.argument0\ncall.i keep/1\nret.v\n";
    RValue arr;
    ScriptArray* a = Array_MakeValue(&arr, nullptr);
    const int32_t before = a->count;
    for (const char* keep : keeps) {
        Script("keep", keep);
        // Four locals, the last read before any store: the slot that held the string.
        Script("readlast", ".args 0\npushi.e 1\nconv.i.v\npop.v.v local.p\npushi.e 1\nconv.i.v\npop.v.v local.o\n"
                           "pushi.e 1\nconv.i.v\npop.v.v local.n\npushloc.v m\npushi.e 0\nconv.i.v\npop.v.v local.m\n"
                           "ret.v\n");
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            RValue r = Run(Script("callkeep", code), nullptr, {arr});
            EXPECT_EQ(r.val, 1) << VMTest_LoopModeName(mode);
            EXPECT_EQ(a->count, before) << VMTest_LoopModeName(mode);
            EXPECT_NE(RunError(Script("keepread", "push.s \"held\"\nconv.s.v\ncall.i keep/1\npopz.v\ncall.i readlast/0\nret.v\n"))
                          .find("not set before reading"),
                      std::string::npos)
                << VMTest_LoopModeName(mode);
            EXPECT_EQ(VM_FrameSlotsInUse(), 0) << VMTest_LoopModeName(mode);
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    RValue_Free(&arr);
    VM_ReleaseSpareLocals();
}

// A callee's locals object is kept for the next call of as many locals once it returns; nothing
// that left the frame may change with it. Arrays the callee kept in its locals (one of them holding
// the other) and handed back keep what they held through later calls of the same callee, in every
// loop mode; the collector's table stays consistent through a collection between runs and a run
// after it.
TEST_F(VMCalls, WhatLeavesACalleesLocalsOutlivesItsLaterCalls)
{
    Script("mk", ".args 1\npush.v arguments.argument0\npop.v.v local.x\n"
                 "pushloc.v x\npushloc.v x\ncall.i test_pack/2\npop.v.v local.a\n"
                 "pushloc.v a\npushi.e 1\nconv.i.v\npushloc.v x\ncall.i test_pack/3\npop.v.v local.b\n"
                 "pushloc.v a\npushloc.v b\ncall.i test_pack/2\nret.v\n");
    VMScript& caller = Script("mkcaller", "pushi.e 1\nconv.i.v\ncall.i mk/1\npop.v.v local.r1\n"
                                          "pushi.e 2\nconv.i.v\ncall.i mk/1\npop.v.v local.r2\n"
                                          "pushi.e 3\nconv.i.v\ncall.i mk/1\npopz.v\n"
                                          "pushloc.v r1\npushloc.v r2\ncall.i test_pack/2\nret.v\n");
    auto element = [](const RValue& v, int32_t i) -> const RValue& { return v.arr->items[i]; };
    const int32_t before = g_GC.table.count;
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        RValue r = Run(caller);
        ASSERT_EQ(r.Kind(), uint32_t(VALUE_ARRAY)) << VMTest_LoopModeName(mode);
        for (int32_t call = 0; call < 2; ++call) {
            const double x = call + 1;
            // (A call's arguments are pushed last first: test_pack(r1, r2) is [r2, r1].)
            const RValue& pair = element(r, 1 - call);
            const RValue& a = element(pair, 1);
            const RValue& b = element(pair, 0);
            ASSERT_EQ(a.Kind(), uint32_t(VALUE_ARRAY)) << VMTest_LoopModeName(mode);
            EXPECT_EQ(a.arr->length, 2);
            EXPECT_EQ(element(a, 0).val, x);
            EXPECT_EQ(element(a, 1).val, x);
            ASSERT_EQ(b.Kind(), uint32_t(VALUE_ARRAY));
            EXPECT_EQ(element(b, 0).val, x);
            EXPECT_EQ(element(b, 1).val, 1);
            EXPECT_EQ(element(element(b, 2), 0).val, x) << "the inner array is the one a holds";
        }
        RValue_Free(&r);
        r.kind = VALUE_UNDEFINED; // released: its destructor has nothing left to let go of
        EXPECT_EQ(GC_VerifyTable(), 0) << VMTest_LoopModeName(mode);
        GC_Collect(0);
        EXPECT_EQ(GC_VerifyTable(), 0) << VMTest_LoopModeName(mode);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    // The runs left nothing registered behind them but the kept locals objects: their arrays went
    // with the result.
    VM_ReleaseSpareLocals();
    GC_Collect(0);
    EXPECT_LE(g_GC.table.count, before);
}

namespace {
KZObjectBase* g_frameLocals = nullptr;
// test_frame_locals(): notes the running frame's locals object (no reference taken).
void Bi_FrameLocals(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(&result, 0);
    g_frameLocals = g_pCurrentExec ? VM_FrameLocals(g_pCurrentExec) : nullptr;
}
// test_hold(a, b): a struct whose members a and b hold copies of the two arguments.
void Bi_Hold(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    KZObjectBase* o = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    if (argc > 0) o->AddSlotValue(Variable_GetOrAddSlot("a"), &args[0], 7);
    if (argc > 1) o->AddSlotValue(Variable_GetOrAddSlot("b"), &args[1], 7);
    RValue_Free(&result);
    RValue_InitObject(&result, o);
}
} // namespace

// A kept locals object stays registered while it waits, so the collector must keep it: the
// interpreter names its kept objects as roots of every collection. Runs of a callee that hands back
// a struct holding its frame's values (a number and an array of it) alternate with collections of
// every kind: automatic steps with no time budget over a heap large enough to spread marking and
// sweeping over several steps, young and middle-generation collections (which promote the kept
// object) and full ones. The callee asks for its locals object (the frame holds its locals in its
// slots and makes the object then, over those slots); every run reuses the one kept object, which
// stays in the table and gives the slots back to the frame when it returns; every struct handed back
// keeps its values; the heap verifier finds nothing.
TEST_F(VMCalls, KeptLocalsLiveThroughYoungAndFullCollections)
{
    if (BuiltinIndex("test_frame_locals") < 0) Code_Function_Add("test_frame_locals", Bi_FrameLocals, 0, false);
    if (BuiltinIndex("test_hold") < 0) Code_Function_Add("test_hold", Bi_Hold, 2, false);
    Script("holdit", ".args 1\npush.v arguments.argument0\npop.v.v local.x\ncall.i test_frame_locals/0\npopz.v\n"
                     "pushloc.v x\npushloc.v x\ncall.i test_pack/2\npop.v.v local.arr\n"
                     "pushloc.v arr\npushloc.v x\ncall.i test_hold/2\nret.v\n");
    VMScript& caller = Script("holdcaller", ".args 1\npush.v arguments.argument0\ncall.i holdit/1\nret.v\n");
    // Live structs enough that a step with no budget leaves marking and sweeping unfinished.
    KZObjectBase* ballast = NewStruct();
    GC_AddPermanentRoot(ballast);
    for (int32_t i = 0; i < 6000; ++i) {
        RValue v;
        RValue_InitObject(&v, NewStruct());
        ballast->AddSlotValue(Slot(("n" + std::to_string(i % 3000)).c_str()), &v, 7);
    }
    g_GC.gc_target_frame_time = 0;
    GC_SetVerify(true);
    std::vector<KZObjectBase*> held;
    KZObjectBase* kept = nullptr;
    bool sawSpreadStep = false;
    const int32_t runs = 60;
    for (int32_t i = 0; i < runs; ++i) {
        VMTest_SetLoopMode(kVMLoopModes[size_t(i) % std::size(kVMLoopModes)]);
        RValue arg;
        RValue_InitReal(&arg, i);
        g_frameLocals = nullptr;
        RValue r = Run(caller, nullptr, {arg});
        ASSERT_EQ(r.Kind(), uint32_t(VALUE_OBJECT)) << i;
        held.push_back(r.obj);
        GC_AddPermanentRoot(r.obj);
        ASSERT_NE(g_frameLocals, nullptr);
        if (!kept) kept = g_frameLocals;
        EXPECT_EQ(g_frameLocals, kept) << "run " << i << " took a locals object other than the kept one";
        // Between runs: mostly automatic steps, some forced collections of each depth.
        if (i % 15 == 14) GC_Collect(4);
        else if (i % 15 == 9) GC_Collect(2);
        else if (i % 5 == 4) GC_Collect(0);
        else GC_Collect(-1);
        sawSpreadStep = sawSpreadStep || g_GC.phase != 0;
        ASSERT_GE(kept->gcSlot, 0) << i;
        ASSERT_EQ(g_GC.table.objects[kept->gcSlot], kept) << "run " << i << ": the kept object left the table";
        EXPECT_EQ(kept->numSlots, 0) << i;
        EXPECT_EQ(kept->slots, nullptr) << i;
        EXPECT_EQ(VM_FrameSlotsInUse(), 0) << i;
        for (int32_t j = 0; j <= i; ++j) {
            const RValue* a = held[size_t(j)]->FindMapVar(Slot("a"));
            const RValue* b = held[size_t(j)]->FindMapVar(Slot("b"));
            ASSERT_TRUE(a && b) << j;
            EXPECT_EQ(a->val, j);
            ASSERT_EQ(b->Kind(), uint32_t(VALUE_ARRAY)) << j;
            ASSERT_EQ(b->arr->length, 2);
            EXPECT_EQ(b->arr->items[0].val, j);
            EXPECT_EQ(b->arr->items[1].val, j);
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    EXPECT_TRUE(sawSpreadStep) << "no collection was spread over steps";
    EXPECT_GT(kept->generation, 0) << "the kept object was never promoted";
    GC_Collect(4);
    EXPECT_EQ(g_GC.verifyFailures, 0);
    EXPECT_EQ(GC_VerifyTable(), 0);
    GC_SetVerify(false);
    for (KZObjectBase* o : held) GC_RemovePermanentRoot(o);
    GC_RemovePermanentRoot(ballast);
    VM_ReleaseSpareLocals();
}

namespace {
CWeakRef* g_localsWatch = nullptr;
// test_watch_locals(): a weak reference to the running frame's locals object.
void Bi_WatchLocals(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(&result, 0);
    KZObjectBase* locals = g_pCurrentExec ? VM_FrameLocals(g_pCurrentExec) : nullptr;
    if (!locals) return;
    g_localsWatch = new CWeakRef();
    g_localsWatch->SetTarget(locals);
    locals->AddWeakRef(g_localsWatch);
    GC_AddPermanentRoot(g_localsWatch);
}
} // namespace

// A locals object that something else took hold of (here a weak reference) is not kept for later
// calls: it goes as before, so the reference reads it as gone once the call has returned, and a
// later call of the same callee does not bring it back under the reference.
TEST_F(VMCalls, HeldLocalsAreNotKeptForLaterCalls)
{
    if (BuiltinIndex("test_watch_locals") < 0) Code_Function_Add("test_watch_locals", Bi_WatchLocals, 0, false);
    Script("watched", ".args 1\npush.v arguments.argument0\npop.v.v local.w\ncall.i test_watch_locals/0\npopz.v\n"
                      "pushloc.v w\nret.v\n");
    Script("unwatched", ".args 1\npush.v arguments.argument0\npop.v.v local.w\npushloc.v w\nret.v\n");
    VMScript& first = Script("watchfirst", "pushi.e 5\nconv.i.v\ncall.i watched/1\nret.v\n");
    VMScript& later = Script("watchlater", "pushi.e 6\nconv.i.v\ncall.i unwatched/1\nret.v\n");
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        g_localsWatch = nullptr;
        EXPECT_EQ(Run(first).val, 5) << VMTest_LoopModeName(mode);
        ASSERT_NE(g_localsWatch, nullptr);
        EXPECT_EQ(g_localsWatch->target, nullptr) << VMTest_LoopModeName(mode);
        EXPECT_EQ(Run(later).val, 6);
        EXPECT_EQ(g_localsWatch->target, nullptr) << VMTest_LoopModeName(mode);
        GC_RemovePermanentRoot(g_localsWatch);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    VM_ReleaseSpareLocals();
}

namespace {
// test_double_local(): asks for the running frame's locals object and doubles the frame's local x
// through the object's slot array; gives 1 when the object's slots are the frame's (x among them).
void Bi_DoubleLocal(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    VMExec* run = g_pCurrentExec;
    KZObjectBase* l = run ? VM_FrameLocals(run) : nullptr;
    RValue* x = run ? VM_LocalById(run, Variable_GetOrAddSlot("x"), false) : nullptr;
    const bool over = l && x && l->slots && x >= l->slots && x < l->slots + l->numSlots;
    if (over) l->slots[x - l->slots].val *= 2;
    RValue_SetReal(&result, over ? 1 : 0);
}
} // namespace

// A called frame holds its locals in its own slots and makes no locals object unless asked. Asked
// in the middle of the frame (here by a built-in, above a caller that holds its own locals too), it
// makes one over those same slots: a write through the object is what the frame's next read sees,
// and the frame goes on with its other locals as they were. Each call gets fresh locals, the
// object goes with its frame, and every slot is given back, in every loop mode.
TEST_F(VMCalls, ALocalsObjectMadeMidFrameSharesTheFramesSlots)
{
    if (BuiltinIndex("test_double_local") < 0) Code_Function_Add("test_double_local", Bi_DoubleLocal, 0, false);
    Script("dbl", ".args 1\npush.v arguments.argument0\npop.v.v local.x\npush.s \"held\"\nconv.s.v\npop.v.v local.s\n"
                  "call.i test_double_local/0\npop.v.v local.ok\npushloc.v x\npushloc.v ok\nadd.v.v\nret.v\n");
    // mid(m) = dbl(m) + m = 3m + 1, its local read after the call.
    Script("mid", ".args 1\npush.v arguments.argument0\npop.v.v local.m\npushloc.v m\ncall.i dbl/1\n"
                  "pushloc.v m\nadd.v.v\nret.v\n");
    VMScript& caller = Script("midcaller", "pushi.e 5\nconv.i.v\ncall.i mid/1\npushi.e 7\nconv.i.v\ncall.i mid/1\nadd.v.v\nret.v\n");
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        EXPECT_EQ(Run(caller).val, 16 + 22) << VMTest_LoopModeName(mode);
        EXPECT_EQ(VM_FrameSlotsInUse(), 0) << VMTest_LoopModeName(mode);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    VM_ReleaseSpareLocals();
}

namespace {
// test_native_throw(): leaves by a native exception that is no script exception (as a failed
// allocation in a built-in would).
void Bi_NativeThrow(RValue&, CInstance*, CInstance*, int32_t, RValue*) { throw std::runtime_error("native"); }
} // namespace

namespace {
VMCodeDesc* g_evalCode = nullptr;
// test_eval_in_frame(): runs g_evalCode as a debugger's evaluation does, with the running frame's
// locals object lent to it; its result is the built-in's.
void Bi_EvalInFrame(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    VMExec* run = g_pCurrentExec;
    RValue out;
    VM_ExecuteCode(g_evalCode, run->self, run->other, &out, VM_FrameLocals(run), 0, nullptr);
    g_pCurrentExec = run;
    RValue_Free(&result);
    result = out;
    out.kind = VALUE_UNDEFINED;
}
} // namespace

// Code run with a frame's locals object lent to it (a debugger's watch in the paused frame) reads
// and writes that frame's locals, which the frame holds in its dense slots: the evaluation sees the
// value the frame stored, and the frame then sees the evaluation's store, in every loop mode.
TEST_F(VMCalls, AnEvaluationLentAFramesLocalsReadsAndWritesThem)
{
    if (BuiltinIndex("test_eval_in_frame") < 0) Code_Function_Add("test_eval_in_frame", Bi_EvalInFrame, 0, false);
    g_evalCode = &Script("evalx", "pushloc.v x\npushi.e 1\nadd.i.v\npop.v.v local.x\npushloc.v x\nret.v\n").desc;
    // framex(a): x = a; e = the evaluation (a + 1); result e * 100 + x (x now a + 1 too).
    Script("framex", ".args 1\npush.v arguments.argument0\npop.v.v local.x\ncall.i test_eval_in_frame/0\n"
                     "pushi.e 100\nconv.i.v\nmul.v.v\npushloc.v x\nadd.v.v\nret.v\n");
    VMScript& caller = Script("framexcaller", "pushi.e 4\nconv.i.v\ncall.i framex/1\nret.v\n");
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        EXPECT_EQ(Run(caller).val, 5 * 100 + 5) << VMTest_LoopModeName(mode);
        EXPECT_EQ(VM_FrameSlotsInUse(), 0) << VMTest_LoopModeName(mode);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    VM_ReleaseSpareLocals();
}

// Frames holding their locals in their slots, 3000 deep (the VM stack grows under them), each with
// a local read after its call returns and a local holding an array passed down: the sum comes back
// and every reference the locals took is let go of. The same recursion ending in an error, caught
// by a try record in the outermost code or leaving the run, lets go of every frame's locals too and
// gives every slot back, in every loop mode; so does a native exception leaving the frames, which
// no script handler sees.
void VMCalls::DeepRecursionThroughFrames()
{
    if (BuiltinIndex("test_native_throw") < 0) Code_Function_Add("test_native_throw", Bi_NativeThrow, 0, false);
    auto rec = [](const char* name, const char* leaf) {
        return std::string(".args 2\npush.v arguments.argument0\npop.v.v local.n\npush.v arguments.argument1\npop.v.v local.keep\n"
                           "pushloc.v n\npushi.e 0\nconv.i.v\nset.v.v le\nbf more\n") +
               leaf +
               "more:\npushloc.v keep\npushloc.v n\npushi.e 1\nsub.i.v\ncall.i " + name +
               "/2\npushloc.v n\nadd.v.v\nret.v\n";
    };
    Script("sumrec", rec("sumrec", "pushi.e 0\nconv.i.v\nret.v\n"));
    Script("throwrec", rec("throwrec", "push.s \"deep\"\nconv.s.v\ncall.i test_throw/1\nret.v\n"));
    Script("nativerec", rec("nativerec", "call.i test_native_throw/0\nret.v\n"));
    const char* down = ".args 1\npush.v arguments.argument0\npush.i 3000\nconv.i.v\ncall.i NAME/2\nret.v\n";
    auto named = [](std::string t, const char* name) { return t.replace(t.find("NAME"), 4, name); };
    VMScript& sum = Script("sumdown", named(down, "sumrec"));
    VMScript& bare = Script("throwdown", named(down, "throwrec"));
    VMScript& native = Script("nativedown", named(down, "nativerec"));
    std::string caught = "push.i CATCH\nconv.i.v\npush.i -1\nconv.i.v\ncall.i try_hook/2\npopz.v\n"
                         "push.v arguments.argument0\ncall.i throwdown/1\npopz.v\n"
                         "call.i try_end/0\npopz.v\npushi.e 1\nconv.i.v\nret.v\n"
                         "pushi.e 30001\npopz.i\n"
                         "ret.v\n"; // the caught exception value
    const std::string caughtArgs = ".args 1\n" + caught;
    VMScript& probe = Script("catcher", std::string(caughtArgs).replace(caughtArgs.find("CATCH"), 5, "0"));
    const int32_t off = MarkerOffset(probe, 30001) - 4;
    VMScript& catcher = Script("catcher", std::string(caughtArgs).replace(caughtArgs.find("CATCH"), 5, std::to_string(off)));
    RValue arr;
    ScriptArray* a = Array_MakeValue(&arr, nullptr);
    const int32_t before = a->count;
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        EXPECT_EQ(Run(sum, nullptr, {arr}).val, 3000.0 * 3001 / 2) << m;
        EXPECT_EQ(a->count, before) << m;
        RValue e = Run(catcher, nullptr, {arr});
        EXPECT_NE(VMTest_ExceptionMessage(e).find("thrown from a built-in: deep"), std::string::npos) << m;
        RValue_Free(&e);
        e.kind = VALUE_UNDEFINED;
        EXPECT_EQ(a->count, before) << m;
        EXPECT_EQ(VM_FrameSlotsInUse(), 0) << m;
        // (The error's own text names the value it was raised with.)
        EXPECT_NE(RunError(bare).find("thrown from a built-in: deep"), std::string::npos) << m;
        EXPECT_EQ(VM_FrameSlotsInUse(), 0) << m;
        EXPECT_EQ(g_pCurrentExec, nullptr) << m;
        EXPECT_THROW(Run(native, nullptr, {arr}), std::runtime_error) << m;
        EXPECT_EQ(a->count, before) << m;
        EXPECT_EQ(VM_FrameSlotsInUse(), 0) << m;
        EXPECT_EQ(g_pCurrentExec, nullptr) << m;
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    RValue_Free(&arr);
    VM_ReleaseSpareLocals();
}
TEST_F(VMCalls, FrameLocalsThroughDeepRecursionAndExceptions) { DeepRecursionThroughFrames(); }

namespace {
// test_frame_kind(tag): notes under tag whose locals the calling frame has (kVMLocals*); gives tag.
std::vector<std::pair<int32_t, int32_t>> g_frameKinds;
void Bi_FrameKind(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const int32_t tag = argc > 0 ? int32_t(KZGR(args, 0)) : 0;
    g_frameKinds.emplace_back(tag, g_pCurrentExec && g_pCurrentExec->frame ? VM_RunLocalsKind(g_pCurrentExec) : -1);
    RValue_SetReal(&result, tag);
}

// Leaves the locals stack room for only `room` more slots while it lives (the block must exist:
// a frame that found none would make it, at its full size).
// (A take below the clean mark tests no end, so the mark comes down with the end: the slots between
// are unset already, and are unset again by the take that next reaches them.)
struct FrameSlotRoom {
    RValue* saved = g_VMFrameSlots.end;
    explicit FrameSlotRoom(int32_t room)
    {
        g_VMFrameSlots.end = g_VMFrameSlots.top + room;
        g_VMFrameSlots.clean = std::min(g_VMFrameSlots.clean, g_VMFrameSlots.end);
    }
    ~FrameSlotRoom() { g_VMFrameSlots.end = saved; }
};
} // namespace

// Frames that find the locals stack full make a locals object of their own and compute what frames
// in slots do: a recursion whose first ten frames fill the stack goes on twenty-one frames past it,
// each reading its locals, having one doubled through the frame's locals object found by id,
// calling a method value and a callee that takes the slot still free (frames in slots above frames
// with their own object). Errors caught and uncaught and a native exception through such frames
// let go of everything, and the stack is whole again after: later calls take slots, under the
// lowered limit and with the full block back, in every loop mode.
TEST_F(VMCalls, FramesPastAFullLocalsStackHaveLocalsOfTheirOwn)
{
    if (BuiltinIndex("test_frame_kind") < 0) Code_Function_Add("test_frame_kind", Bi_FrameKind, 1, false);
    if (BuiltinIndex("test_double_local") < 0) Code_Function_Add("test_double_local", Bi_DoubleLocal, 0, false);
    Script("kindleaf", ".args 1\npush.v arguments.argument0\npop.v.v local.y\npushi.e -1\nconv.i.v\ncall.i test_frame_kind/1\npopz.v\n"
                       "pushloc.v y\nret.v\n");
    VMScript& twice = Script("kindtwice", ".args 1\npush.v arguments.argument0\npop.v.v local.w\npushloc.v w\npushloc.v w\nadd.v.v\nret.v\n");
    // lim(n) = lim(n - 1) + 1 (x doubled) + n (the leaf) + 2n (the method) + 2n (x), 0 for n <= 0.
    VMScript& lim = Script("lim", ".args 1\npush.v arguments.argument0\npop.v.v local.n\npushloc.v n\npop.v.v local.x\n"
                                  "pushloc.v n\ncall.i test_frame_kind/1\npopz.v\n"
                                  "pushloc.v n\npushi.e 0\nconv.i.v\nset.v.v le\nbf more\npushi.e 0\nconv.i.v\nret.v\n"
                                  "more:\npushloc.v n\npushi.e 1\nsub.i.v\ncall.i lim/1\n"
                                  "call.i test_double_local/0\nadd.v.v\n"
                                  "pushloc.v n\ncall.i kindleaf/1\nadd.v.v\n"
                                  "pushloc.v n\npush.v self.tgt\npush.v self.m\ncall.v 1\nadd.v.v\n"
                                  "pushloc.v x\nadd.v.v\nret.v\n");
    KZObjectBase* self = NewStruct();
    GC_AddPermanentRoot(self);
    auto* m = new CScriptRef(0, VALUE_UNSET);
    m->script = reinterpret_cast<CScript*>(&twice.desc);
    VMTest_SetMember(m, "length", VMTest_Real(1));
    VMTest_SetMember(self, "m", VMTest_Object(m));
    VMTest_SetMember(self, "tgt", VMTest_Object(self));
    VMScript& down = Script("limdown", "push.v arguments.argument0\ncall.i lim/1\nret.v\n");
    auto limOf = [&](int32_t n) {
        RValue arg;
        RValue_SetReal(&arg, n);
        return Run(down, self, {arg}).val;
    };
    auto expected = [](int32_t n) { return 5.0 * n * (n + 1) / 2 + n; };
    // Every frame of lim and of the leaf in slots, or (tag, kind) of the first that is not.
    auto allInFrame = [] {
        for (auto& [tag, kind] : g_frameKinds)
            if (kind != kVMLocalsInFrame) return std::make_pair(tag, kind);
        return std::make_pair(0, int32_t(kVMLocalsInFrame));
    };
    // The block is made by the first frame that takes slots.
    ASSERT_EQ(limOf(2), expected(2));
    ASSERT_EQ(g_VMFrameSlots.end - g_VMFrameSlots.base, 1 << 18);
    ASSERT_EQ(VM_FrameSlotsInUse(), 0);
    const int32_t k = lim.buffer->localSlotCount;
    ASSERT_GT(k, 0);
    {
        FrameSlotRoom room(10 * k + 1);
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            const char* name = VMTest_LoopModeName(mode);
            g_frameKinds.clear();
            EXPECT_EQ(limOf(30), expected(30)) << name;
            EXPECT_EQ(VM_FrameSlotsInUse(), 0) << name;
            ASSERT_EQ(g_frameKinds.size(), 31u + 30u) << name;
            int32_t own = 0;
            for (auto& [tag, kind] : g_frameKinds) {
                // lim's frames from 30 down to 21 fill the stack; the leaf always finds its slot.
                const int32_t want = tag < 0 || tag > 20 ? kVMLocalsInFrame : kVMLocalsOwn;
                EXPECT_EQ(kind, want) << name << " frame " << tag;
                own += kind == kVMLocalsOwn;
            }
            EXPECT_EQ(own, 21) << name;
            g_frameKinds.clear();
            EXPECT_EQ(limOf(5), expected(5)) << name;
            EXPECT_EQ(allInFrame(), std::make_pair(0, int32_t(kVMLocalsInFrame))) << name;
        }
        VMTest_SetLoopMode(VMLoopMode::Goto);
    }
    {
        // 500 frames of the deep recursions in slots, the rest past the limit.
        FrameSlotRoom room(1000);
        DeepRecursionThroughFrames();
        g_frameKinds.clear();
        EXPECT_EQ(limOf(9), expected(9));
        EXPECT_EQ(allInFrame(), std::make_pair(0, int32_t(kVMLocalsInFrame)));
    }
    g_frameKinds.clear();
    EXPECT_EQ(limOf(30), expected(30));
    EXPECT_EQ(allInFrame(), std::make_pair(0, int32_t(kVMLocalsInFrame)));
    EXPECT_EQ(VM_FrameSlotsInUse(), 0);
    VM_ReleaseSpareLocals();
}

// A constructor called by index from byte code, with no construction pending, is an error at every
// call: the first call (which resolves the call site) and the later ones, which a call step would
// enter inline were its callee not a constructor.
TEST_F(VMCalls, ACalledConstructorIsRefusedAtEveryCallOfItsSite)
{
    VMScript& ctor = Script("ctor", ".locals 1\npushi.e 1\nconv.i.v\npop.v.v local.c\npushloc.v c\nret.v\n");
    ctor.buffer->flags = INT32_MIN;
    VMScript& caller = Script("ctorcaller", "call.i ctor/0\nret.v\n");
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        for (int i = 0; i < 2; ++i)
            EXPECT_NE(RunError(caller).find("calling a constructor directly"), std::string::npos) << VMTest_LoopModeName(mode) << i;
        EXPECT_EQ(VM_FrameSlotsInUse(), 0);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// A call site that entered its callee once enters it inline from then on; the callee letting go of
// its prepared arrays in between (its next call prepares it again) sends the site through the
// handler again rather than into arrays that are gone. A site passing fewer arguments than the
// callee declares pads them at every call, beside a site of the same callee that passes them all.
TEST_F(VMCalls, ACallSiteKeepsItsCalleeOnlyWhileTheCalleeIsPrepared)
{
    VMScript& callee = Script("pick", ".args 2\npush.v arguments.argument1\nret.v\n");
    // s = s + pick(7, i) for i < 4, and u = pick(i) (padded: undefined), then [s, u].
    VMScript& caller = Script("pickcaller", "pushi.e 0\nconv.i.v\npop.v.v local.s\npushi.e 0\nconv.i.v\npop.v.v local.i\n"
                                            "top:\npushloc.v i\npushi.e 7\nconv.i.v\ncall.i pick/2\n"
                                            "pushloc.v s\nadd.v.v\npop.v.v local.s\n"
                                            "pushloc.v i\ncall.i pick/1\npop.v.v local.u\n"
                                            "pushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
                                            "pushloc.v i\npushi.e 4\nconv.i.v\nset.v.v lt\nbt top\n"
                                            "pushloc.v u\npushloc.v s\ncall.i test_pack/2\nret.v\n");
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        for (int round = 0; round < 3; ++round) {
            RValue r = Run(caller);
            ASSERT_EQ(r.Kind(), VALUE_ARRAY) << VMTest_LoopModeName(mode) << round;
            EXPECT_EQ(RValue_ArrayElement(&r, 0)->val, 6.0) << VMTest_LoopModeName(mode) << round;
            EXPECT_EQ(RValue_ArrayElement(&r, 1)->Kind(), VALUE_UNDEFINED) << VMTest_LoopModeName(mode) << round;
            RValue_Free(&r);
            callee.buffer->FreePrepared();
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// A prepared buffer's call sites always have a table to read: the shared one that keeps nothing
// until a site keeps its callee, the buffer's own from then on, until a new generation frees it.
// A short caller prepared first and a long one prepared after it (its sites beyond any the shared
// table reached before, so the table grows while the short caller still holds the old one) each
// call the callee twice per run, run twice between events: a new generation, both callers letting
// go of their prepared arrays (buffers with tables of their own leaving), the callee letting go of
// its own. Every run gives the same result. In every loop mode.
TEST_F(VMCalls, CallSitesReadTheirTablesAcrossGenerationsAndCodeLongerThanBefore)
{
    VMScript& callee = Script("twice", ".args 1\npush.v arguments.argument0\npushi.e 2\nmul.i.v\nret.v\n");
    const std::string calls = "pushi.e 3\nconv.i.v\ncall.i twice/1\ncall.i twice/1\nret.v\n";
    VMScript& shortCaller = Script("twice_short", calls);
    ASSERT_EQ(Run(shortCaller).val, 12.0);
    std::string padding;
    for (int i = 0; i < 4000; ++i) padding += "pushi.e 0\nconv.i.v\npopz.v\n";
    VMScript& longCaller = Script("twice_long", padding + calls);
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* name = VMTest_LoopModeName(mode);
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(Run(longCaller).val, 12.0) << name << " round " << round << " run " << i;
                EXPECT_EQ(Run(shortCaller).val, 12.0) << name << " round " << round << " run " << i;
            }
            if (round == 0) VM_InvalidateCallTargets();
            if (round == 1) {
                shortCaller.buffer->FreePrepared();
                longCaller.buffer->FreePrepared();
            }
            if (round == 2) callee.buffer->FreePrepared();
        }
        EXPECT_EQ(VM_FrameSlotsInUse(), 0) << name;
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// The same for a site calling method values (call.v): a site keeps the callee it entered only for
// the script it entered, and asks the method at every call. Another method's script, the same
// script through a method whose "length" asks for padding (the callee then stores into the padded
// argument), a bound method (self is the bound struct), and the callee letting go of its prepared
// arrays, each between calls of a kept site, take the general path; a site passing fewer
// arguments than the callee declares pads them at every call. In every loop mode.
TEST_F(VMCalls, AMethodCallSiteKeepsItsCalleeOnlyForTheSameScriptWhilePrepared)
{
    // Counts its calls on self; with self.pad set, stores into argument2 (there only when padded)
    // and returns it, else returns argument1.
    VMScript& pick = Script("mpick", ".args 2\n"
                                     "push.v self.n\npushi.e 1\nadd.i.v\npop.v.v self.n\n"
                                     "push.v self.pad\npushi.e 0\nconv.i.v\nset.v.v gt\nbf plain\n"
                                     "pushi.e 9\nconv.i.v\npop.v.v arguments.argument2\npush.v arguments.argument2\nret.v\n"
                                     "plain:\npush.v arguments.argument1\nret.v\n");
    VMScript& first = Script("mfirst", ".args 2\npush.v self.n\npushi.e 1\nadd.i.v\npop.v.v self.n\n"
                                       "push.v arguments.argument0\nret.v\n");
    // s = s + tgt.m(7, i) and u = tgt.m(i) (padded to the declared 2) for i < 4, then [s, u].
    VMScript& caller = Script("mcaller", "pushi.e 0\nconv.i.v\npop.v.v local.s\npushi.e 0\nconv.i.v\npop.v.v local.i\n"
                                         "top:\npushloc.v i\npushi.e 7\nconv.i.v\npush.v self.tgt\npush.v self.m\ncall.v 2\n"
                                         "pushloc.v s\nadd.v.v\npop.v.v local.s\n"
                                         "pushloc.v i\npush.v self.tgt\npush.v self.m\ncall.v 1\npop.v.v local.u\n"
                                         "pushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
                                         "pushloc.v i\npushi.e 4\nconv.i.v\nset.v.v lt\nbt top\n"
                                         "pushloc.v u\npushloc.v s\ncall.i test_pack/2\nret.v\n");
    auto method = [](VMScript& s) {
        auto* m = new CScriptRef(0, VALUE_UNSET);
        m->script = reinterpret_cast<CScript*>(&s.desc);
        return m;
    };
    auto target = [](double pad) {
        KZObjectBase* t = NewStruct();
        VMTest_SetMember(t, "n", VMTest_Real(0));
        VMTest_SetMember(t, "pad", VMTest_Real(pad));
        return t;
    };
    KZObjectBase* self = NewStruct();
    GC_AddPermanentRoot(self);
    KZObjectBase* plainTarget = target(0);
    KZObjectBase* padTarget = target(1);
    KZObjectBase* boundTo = target(0);
    CScriptRef* mPick = method(pick);
    CScriptRef* mFirst = method(first);
    CScriptRef* mPadded = method(pick);
    VMTest_SetMember(mPadded, "length", VMTest_Real(3));
    CScriptRef* mBound = method(pick);
    RValue_InitCopy(&mBound->boundSelf, &static_cast<const RValue&>(VMTest_Object(boundTo)));
    // A built-in's method (no script): it matches no site, blank or kept, and runs as the handler
    // calls it (minus its first argument), leaving a kept site as it was.
    auto* mBuiltin = new CScriptRef(0, VALUE_UNSET);
    mBuiltin->builtin = Bi_Neg;
    // Keep the methods alive as members of self.
    VMTest_SetMember(self, "keep1", VMTest_Object(mFirst));
    VMTest_SetMember(self, "keep2", VMTest_Object(mPadded));
    VMTest_SetMember(self, "keep3", VMTest_Object(mBound));
    VMTest_SetMember(self, "keep4", VMTest_Object(mPick));
    VMTest_SetMember(self, "keep5", VMTest_Object(plainTarget));
    VMTest_SetMember(self, "keep6", VMTest_Object(padTarget));
    VMTest_SetMember(self, "keep7", VMTest_Object(boundTo));
    VMTest_SetMember(self, "keep8", VMTest_Object(mBuiltin));
    const struct {
        CScriptRef* m;
        KZObjectBase* target;
        bool freeCallee;      // the callee lets go of its prepared arrays before the run
        double s;             // the sum over the two-argument site
        double u;             // the one-argument site's last result (NaN: undefined)
        KZObjectBase* counted; // the struct the callee ran with as self (null: none counts)
    } rows[] = {
        {mBuiltin, plainTarget, false, -28, -3, nullptr},
        {mPick, plainTarget, false, 6, NAN, plainTarget},
        {mBuiltin, plainTarget, false, -28, -3, nullptr},
        {mPick, plainTarget, false, 6, NAN, plainTarget},
        {mPick, plainTarget, true, 6, NAN, plainTarget},
        {mFirst, plainTarget, false, 28, 3, plainTarget},
        {mPick, plainTarget, false, 6, NAN, plainTarget},
        {mPadded, padTarget, false, 36, 9, padTarget},
        {mPick, plainTarget, false, 6, NAN, plainTarget},
        {mBound, plainTarget, false, 6, NAN, boundTo},
        {mPick, plainTarget, false, 6, NAN, plainTarget},
    };
    auto count = [](KZObjectBase* o) { return KZObjectBase_FindVarByName(o, "n")->val; };
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* name = VMTest_LoopModeName(mode);
        int row = 0;
        for (const auto& c : rows) {
            if (c.freeCallee) pick.buffer->FreePrepared();
            VMTest_SetMember(self, "m", VMTest_Object(c.m));
            VMTest_SetMember(self, "tgt", VMTest_Object(c.target));
            const double before = c.counted ? count(c.counted) : 0;
            RValue r = Run(caller, self);
            ASSERT_EQ(r.Kind(), VALUE_ARRAY) << name << " row " << row;
            EXPECT_EQ(RValue_ArrayElement(&r, 0)->val, c.s) << name << " row " << row;
            const RValue* u = RValue_ArrayElement(&r, 1);
            if (std::isnan(c.u)) {
                EXPECT_EQ(u->Kind(), VALUE_UNDEFINED) << name << " row " << row;
            } else {
                EXPECT_EQ(u->Kind(), VALUE_REAL) << name << " row " << row;
                EXPECT_EQ(u->val, c.u) << name << " row " << row;
            }
            if (c.counted) {
                EXPECT_EQ(count(c.counted), before + 8) << name << " row " << row;
            }
            RValue_Free(&r);
            ++row;
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    GC_RemovePermanentRoot(self);
}

// Call sites that entered their callee inline follow what changes between runs: the callee
// redefined under its number (with no locals, with locals in frame slots, with more of them than
// the frame slots give one call) and script call tracing switched on and off. A traced run writes
// every call of both a script call site (call.i) and a method call site (call.v), each kept by
// the run before; an untraced one writes none; every run gives the new callee's result and leaves
// the locals stack as it found it. In every loop mode.
TEST_F(VMCalls, KeptCallSitesFollowARedefinedCalleeAndTracing)
{
    struct RecordingConsole : tagIConsole {
        int calls = 0;
        bool Test() override { return true; }
        char* Output(const char* format, ...) override
        {
            char buf[256];
            va_list ap;
            va_start(ap, format);
            std::vsnprintf(buf, sizeof buf, format, ap);
            va_end(ap);
            if (std::strcmp(buf, "script call = tr_f\n") == 0) ++calls;
            return nullptr;
        }
    } console;
    // f(a, b) in four forms: a + b (no locals); a * b + 2 through two locals (frame slots); a - b
    // in code that declares a local but names none (no dense layout: a locals object of the
    // frame's own); and the same code flagged as having no locals.
    const struct {
        const char* code;
        bool noLocalsFlag;
        double s; // the caller's sum over f(i, 10) and tgt.m(i, 10) for i < 3 (the method is f)
    } forms[] = {
        {".args 2\npush.v arguments.argument0\npush.v arguments.argument1\nadd.v.v\nret.v\n", false, 2 * 33},
        {".args 2\npush.v arguments.argument0\npush.v arguments.argument1\nmul.v.v\npop.v.v local.t\n"
         "pushloc.v t\npushi.e 2\nadd.i.v\npop.v.v local.u\npushloc.v u\nret.v\n",
         false, 2 * 36},
        {".args 2\n.locals 1\npush.v arguments.argument0\npush.v arguments.argument1\nsub.v.v\nret.v\n", false, 2 * -27},
        {".args 2\n.locals 1\npush.v arguments.argument0\npush.v arguments.argument1\nsub.v.v\nret.v\n", true, 2 * -27},
    };
    Script("tr_f", forms[0].code);
    VMScript& caller = Script("tr_caller", "pushi.e 0\nconv.i.v\npop.v.v local.s\npushi.e 0\nconv.i.v\npop.v.v local.i\n"
                                           "top:\npushi.e 10\nconv.i.v\npushloc.v i\ncall.i tr_f/2\n"
                                           "pushloc.v s\nadd.v.v\npop.v.v local.s\n"
                                           "pushi.e 10\nconv.i.v\npushloc.v i\npush.v self.tgt\npush.v self.m\ncall.v 2\n"
                                           "pushloc.v s\nadd.v.v\npop.v.v local.s\n"
                                           "pushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
                                           "pushloc.v i\npushi.e 3\nconv.i.v\nset.v.v lt\nbt top\n"
                                           "pushloc.v s\nret.v\n");
    KZObjectBase* self = NewStruct();
    GC_AddPermanentRoot(self);
    KZObjectBase* tgt = NewStruct();
    VMTest_SetMember(self, "tgt", VMTest_Object(tgt));
    tagIConsole* saved = g_pDebugConsole;
    g_pDebugConsole = &console;
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* name = VMTest_LoopModeName(mode);
        for (size_t f = 0; f < std::size(forms); ++f) {
            VMScript& callee = Script("tr_f", forms[f].code);
            if (forms[f].noLocalsFlag) callee.buffer->flags |= 4;
            auto* m = new CScriptRef(0, VALUE_UNSET);
            m->script = reinterpret_cast<CScript*>(&callee.desc);
            VMTest_SetMember(self, "m", VMTest_Object(m));
            // Untraced (the sites keep the callee), traced, untraced again.
            for (bool traced : {false, false, true, true, false}) {
                VM_SetTrace(traced);
                console.calls = 0;
                RValue r = Run(caller, self);
                EXPECT_EQ(r.Kind(), VALUE_REAL) << name << " form " << f;
                EXPECT_EQ(r.val, forms[f].s) << name << " form " << f << (traced ? " traced" : "");
                EXPECT_EQ(console.calls, traced ? 6 : 0) << name << " form " << f;
                EXPECT_EQ(VM_FrameSlotsInUse(), 0) << name << " form " << f;
                RValue_Free(&r);
            }
        }
    }
    VM_SetTrace(false);
    g_pDebugConsole = saved;
    VMTest_SetLoopMode(VMLoopMode::Goto);
    GC_RemovePermanentRoot(self);
}

TEST_F(VMCalls, ArgumentsAreCopiedBack)
{
    VMScript& s = Script("setarg", ".args 1\npushi.e 77\npop.v.i arguments.argument0\n");
    std::vector<RValue> args(1);
    RValue_InitReal(&args[0], 1);
    VM_ExecuteCode(&s.desc, nullptr, nullptr, nullptr, nullptr, 1, args.data());
    EXPECT_EQ(args[0].val, 77);
}

TEST_F(VMCalls, ScopeReadsAndWrites)
{
    KZObjectBase* self = NewStruct();
    VMScript& s = Script("scopes",
                         "pushi.e 3\nconv.i.v\npop.v.v self.hp\n"          // self.hp = 3
                         "push.v self.hp\npushi.e 4\nadd.i.v\npop.v.v global.score\n" // global.score = 7
                         "pushi.e 10\nconv.i.v\npop.v.v local.t\n"
                         "pushloc.v t\npushglb.v score\nadd.v.v\n"         // 17
                         "pushi.e 2\npushi.e 5\nconv.i.v\npop.i.v self.arr[]\n" // arr[2] = 5 (value first)
                         "pushi.e 2\npush.v self.arr[]\nadd.v.v\n"         // 22
                         "ret.v\n");
    RValue r = Run(s, self);
    EXPECT_EQ(r.val, 22);
    RValue* hp = self->FindMapVar(Slot("hp"));
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(hp->val, 3);
    RValue* score = global->FindMapVar(Slot("score"));
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->val, 7);
    // Argument reads beyond the count give undefined; element access on a struct with a missing
    // member gives undefined.
    VMScript& a = Script("arg3", "push.v arguments.argument3\nret.v\n");
    EXPECT_EQ(Run(a).Kind(), VALUE_UNDEFINED);
    KZObjectBase* st = NewStruct();
    RValue sv;
    RValue_InitObject(&sv, st);
    VMScript& m = Script("member", "push.s \"missing\"\nconv.s.v\npush.v arguments.argument0\npush.v element.x\nret.v\n");
    EXPECT_EQ(Run(m, nullptr, {sv}).Kind(), VALUE_UNDEFINED);
    // Store through a target value (scope -9) and a key (scope -10).
    VMScript& t = Script("target",
                         "pushi.e 8\nconv.i.v\npush.v arguments.argument0\npop.v.v target.w\n"
                         "pushi.e 9\nconv.i.v\npush.s \"k\"\nconv.s.v\npush.v arguments.argument0\npop.v.v element.x\n");
    Run(t, nullptr, {sv});
    EXPECT_EQ(st->FindMapVar(Slot("w"))->val, 8);
    EXPECT_EQ(KZObjectBase_FindVarByName(st, "k")->val, 9);
    // Writing argument3 of a two-argument call fails.
    VMScript& w = Script("w3", "pushi.e 1\npop.v.i arguments.argument3\n");
    EXPECT_NE(RunError(w).find("Variable set failed"), std::string::npos);
    EXPECT_NE(RunError(w).find("- read only variable?"), std::string::npos);
    // While rollback keeps variables read-only, the failure gives rollback's reason instead.
    const VariableServices saved = g_VariableServices;
    g_VariableServices.rollbackReadOnlyCount = [] { return 1; };
    g_VariableServices.rollbackReadOnlyReason = [] { return "in a rollback step"; };
    EXPECT_NE(RunError(w).find(". in a rollback step"), std::string::npos) << RunError(w);
    g_VariableServices.rollbackReadOnlyReason = nullptr;
    EXPECT_NE(RunError(w).find(". No error"), std::string::npos) << RunError(w);
    g_VariableServices = saved;
}

// Under the interpreter's own variable access (structs as holders), a member the holder lacks is
// read from the first object of its prototype chain that holds it (a constructor's statics, then
// the parent constructor's), through self and through a target value, in every loop mode; a write
// makes the holder's own member and leaves the prototype's. A holder without a prototype reads
// the running code's static struct. A member nothing holds still fails the read.
TEST_F(VMCalls, MembersAreReadThroughThePrototypeChain)
{
    auto mapStruct = [] {
        KZObjectBase* o = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_AddPermanentRoot(o);
        return o;
    };
    KZObjectBase* parent = mapStruct();
    KZObjectBase* statics = mapStruct();
    statics->prototype = parent;
    RValue_InitReal(parent->GetOrAddVarRef(Slot("depth")), 2);
    RValue_InitReal(statics->GetOrAddVarRef(Slot("count")), 5);
    KZObjectBase* made = mapStruct();
    made->prototype = statics;
    KZObjectBase* plain = mapStruct();
    const char* reads = ".args 1\npush.v self.count\npush.v arguments.argument0\npushi.e -9\npush.v stack.depth\nadd.v.v\n"
                        "push.v self.depth\nadd.v.v\nret.v\n";
    const char* writes = "pushi.e 7\npop.v.i self.count\npush.v self.count\nret.v\n";
    const char* fallback = "isstaticok\nbt r\npushi.e 9\npop.v.i static.k\nsetstatic\nr:\npush.v self.k\nret.v\n";
    VM_SetScope(nullptr);
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        EXPECT_EQ(Run(Script("reads", reads), made, {VMTest_Object(made)}).val, 9) << m;
        EXPECT_EQ(Run(Script("fallback", fallback), plain).val, 9) << m;
        EXPECT_NE(RunError(Script("missing", "push.v self.nothing\nret.v\n"), made).find("not set before reading it"),
                  std::string::npos)
            << m;
        // A global read finds globals only, not the running code's statics.
        EXPECT_NE(RunError(Script("global", "isstaticok\nbt r\npushi.e 9\npop.v.i static.k\nsetstatic\nr:\n"
                                            "push.v global.k\nret.v\n"), plain)
                      .find("not set before reading it"),
                  std::string::npos)
            << m;
    }
    EXPECT_EQ(Run(Script("writes", writes), made).val, 7);
    EXPECT_EQ(statics->FindMapVar(Slot("count"))->val, 5);
    VMTest_SetLoopMode(VMLoopMode::Goto);
    VM_SetScope(&scope);
}

TEST_F(VMCalls, DupAndSwap)
{
    VMScript& d = Script("dup", "pushi.e 4\ndup.i 0\nadd.i.i\nconv.i.v\nret.v\n");
    EXPECT_EQ(Run(d).val, 8);
    // Swap form c = 1, m = 1 on two int32 items exchanges them: 10 - 3 after the swap is 3 - 10.
    VMScript& s = Script("swap", "pushi.e 10\npushi.e 3\ndup.i 1 1\nsub.i.i\nconv.i.v\nret.v\n");
    EXPECT_EQ(Run(s).val, -7);
}

TEST_F(VMCalls, DeepRecursionWithTryRecordAndGrowth)
{
    const char* deep =
        ".args 1\n"
        "push.v arguments.argument0\npushi.e 0\nconv.i.v\nset.v.v le\nbf more\n"
        "pushi.e 0\nconv.i.v\nret.v\n"
        "more:\n"
        "push.v arguments.argument0\npushi.e 1\nsub.i.v\ncall.i deep/1\n"
        "pushi.e 1\nadd.i.v\nret.v\n";
    Script("deep", deep);
    VMScript& d = Script("deep", deep);
    // The outer code holds a try record while the recursion runs 3000 frames deep.
    std::string outer =
        "push.i CATCH\nconv.i.v\npush.i -1\nconv.i.v\npushi.e 0\npopz.i\n"
        "call.i try_hook/2\npopz.v\n"
        "push.i 3000\nconv.i.v\ncall.i deep/1\n"
        "call.i try_end/0\npopz.v\n"
        "ret.v\n"
        "pushi.e 30001\n"
        "ret.v\n";
    VMScript& probe = Script("outer", std::string(outer).replace(outer.find("CATCH"), 5, "0"));
    int32_t off = MarkerOffset(probe, 30001);
    VMScript& o = Script("outer", std::string(outer).replace(outer.find("CATCH"), 5, std::to_string(off)));
    int32_t inUse0 = 0, free0 = 0;
    VMStackPool_Trim();
    MemoryManager_GetPoolCounts(32768, &inUse0, &free0);
    RValue r = Run(o);
    EXPECT_EQ(r.val, 3000);
    (void)d;
    int32_t inUse1 = 0, free1 = 0;
    VMStackPool_Trim();
    MemoryManager_GetPoolCounts(32768, &inUse1, &free1);
    EXPECT_EQ(inUse0, inUse1);
}

// A frame's arguments and locals are its own record's, so a catch inside a called frame finds them
// again after an exception thrown from frames below it (of other argument counts and locals kinds:
// slots on the locals stack and none), and so does its caller once the frame returns: mid(3, 7)
// catches what thrower raises three calls down, then reads its local and both arguments (733),
// and top, its caller, adds its own argument and local read after the call (330733), in every
// loop mode, with every locals-stack slot given back.
TEST_F(VMCalls, ACatchInACalledFrameFindsItsArgumentsAndLocals)
{
    const char* thrower = ".args 1\n"
                          "push.v arguments.argument0\npop.v.v local.y\n"
                          "pushloc.v y\npushi.e 0\nconv.i.v\nset.v.v le\nbf more\n"
                          "push.s \"deep\"\nconv.s.v\ncall.i test_throw/1\nret.v\n"
                          "more:\n"
                          "pushi.e 9\nconv.i.v\npushi.e 8\nconv.i.v\npushloc.v y\npushi.e 1\nsub.i.v\ncall.i three/3\nret.v\n";
    const char* three = ".args 3\npush.v arguments.argument0\ncall.i thrower/1\nret.v\n";
    Script("three", ".args 3\npushi.e 0\nconv.i.v\nret.v\n"); // (numbered first: thrower calls it)
    Script("thrower", thrower);
    Script("three", three);
    const std::string mid = ".args 2\n"
                            "push.v arguments.argument0\npushi.e 10\nmul.i.v\npop.v.v local.x\n"
                            "push.i CATCH\nconv.i.v\npush.i -1\nconv.i.v\ncall.i try_hook/2\npopz.v\n"
                            "pushi.e 2\nconv.i.v\ncall.i thrower/1\npopz.v\n"
                            "call.i try_end/0\npopz.v\npushi.e 0\nconv.i.v\nret.v\n"
                            "pushi.e 30001\npopz.i\npopz.v\n"
                            "push.v arguments.argument1\npushi.e 100\nmul.i.v\npushloc.v x\nadd.v.v\n"
                            "push.v arguments.argument0\nadd.v.v\nret.v\n";
    VMScript& probe = Script("mid", std::string(mid).replace(mid.find("CATCH"), 5, "0"));
    const int32_t off = MarkerOffset(probe, 30001) - 4;
    Script("mid", std::string(mid).replace(mid.find("CATCH"), 5, std::to_string(off)));
    VMScript& top = Script("top", ".args 1\n"
                                  "push.v arguments.argument0\npop.v.v local.q\n"
                                  "pushi.e 7\nconv.i.v\npushloc.v q\ncall.i mid/2\n"
                                  "push.v arguments.argument0\npush.i 100000\nmul.i.v\nadd.v.v\n"
                                  "pushloc.v q\npush.i 10000\nmul.i.v\nadd.v.v\nret.v\n");
    RValue three3;
    RValue_InitReal(&three3, 3);
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        RValue r = Run(top, nullptr, {three3});
        EXPECT_EQ(r.Kind(), VALUE_REAL) << m;
        EXPECT_EQ(r.val, 330733.0) << m;
        EXPECT_EQ(VM_FrameSlotsInUse(), 0) << m;
        EXPECT_EQ(g_pCurrentExec, nullptr) << m;
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// Frames whose code keeps more on the stack than the per-instruction margin (120 values pending
// below each recursive call) grow the stack through many blocks and give the right sum in every
// loop; a recursion without end raises the stack-overflow error instead of writing past the
// stack, and the run after it works.
TEST_F(VMCalls, DeepLayoutsGrowTheStackAndEndlessRecursionOverflows)
{
    const int kPending = 120;
    std::string wide = ".args 1\npush.v arguments.argument0\npushi.e 0\nconv.i.v\nset.v.v le\nbf more\n"
                       "pushi.e 0\nconv.i.v\nret.v\nmore:\n";
    for (int i = 0; i < kPending; ++i) wide += "pushi.e 1\nconv.i.v\n";
    wide += "push.v arguments.argument0\npushi.e 1\nsub.i.v\ncall.i wide/1\n";
    for (int i = 0; i < kPending; ++i) wide += "add.v.v\n";
    wide += "ret.v\n";
    Script("wide", wide);
    VMScript& w = Script("wide", wide);
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        RValue arg;
        RValue_InitReal(&arg, 400);
        RValue r = Run(w, nullptr, {arg});
        EXPECT_EQ(r.val, 400.0 * kPending) << VMTest_LoopModeName(mode);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);

    // With-statement frames take more stack than their one cell in the checker's layout: 50 nested
    // ones in every frame of a recursion.
    std::string nest = ".args 1\npush.v arguments.argument0\npushi.e 0\nconv.i.v\nset.v.v le\nbf more\n"
                       "pushi.e 0\nconv.i.v\nret.v\nmore:\n";
    const int kWiths = 50;
    for (int i = 0; i < kWiths; ++i) nest += "pushi.e -1\npushenv d" + std::to_string(i) + "\nb" + std::to_string(i) + ":\n";
    nest += "pushglb.v hits\npushi.e 1\nadd.i.v\npop.v.v global.hits\n"
            "push.v arguments.argument0\npushi.e 1\nsub.i.v\ncall.i nest/1\npopz.v\n";
    for (int i = kWiths - 1; i >= 0; --i) nest += "d" + std::to_string(i) + ":\npopenv b" + std::to_string(i) + "\n";
    nest += "pushi.e 1\nconv.i.v\nret.v\n";
    Script("nest", nest);
    VMScript& ns = Script("nest", nest);
    KZObjectBase* me = NewStruct();
    for (VMLoopMode mode : {VMLoopMode::Goto, VMLoopMode::Switch, VMLoopMode::Debug}) {
        VMTest_SetLoopMode(mode);
        RValue zero;
        RValue_InitReal(&zero, 0);
        global->AddSlotValue(Slot("hits"), &zero, 7);
        RValue depth;
        RValue_InitReal(&depth, 300);
        Run(ns, me, {depth});
        const RValue* hits = global->FindMapVar(Slot("hits"));
        ASSERT_NE(hits, nullptr);
        EXPECT_EQ(RValue_ToReal(hits), 300) << VMTest_LoopModeName(mode);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    // The room a frame makes covers the frames themselves (24 bytes each with one target), which
    // a plain build would not show by failing.
    EXPECT_GE(ns.desc.buffer->stackNeed, kVMFrameSize + kWiths * 24 + kVMStackMargin);

    const char* endless = "pushi.e 1\nconv.i.v\npushi.e 2\nconv.i.v\ncall.i endless/0\nadd.v.v\nadd.v.v\nret.v\n";
    Script("endless", endless);
    VMScript& e = Script("endless", endless);
    for (VMLoopMode mode : {VMLoopMode::Goto, VMLoopMode::Switch, VMLoopMode::Debug}) {
        VMTest_SetLoopMode(mode);
        EXPECT_NE(RunError(e).find("VM stack overflow"), std::string::npos) << VMTest_LoopModeName(mode);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    RValue arg;
    RValue_InitReal(&arg, 3);
    EXPECT_EQ(Run(w, nullptr, {arg}).val, 3.0 * kPending);
}

// try/catch around an error raised in a built-in and in a nested run: the catch receives the
// exception struct; the pool, trace and write-container depth are back afterwards.
TEST_F(VMCalls, TryCatchAroundBuiltinAndNestedRun)
{
    Script("inner", "push.s \"deep\"\nconv.s.v\ncall.i test_throw/1\npopz.v\n");
    const std::string body[] = {
        "push.s \"boom\"\nconv.s.v\ncall.i test_throw/1\npopz.v\n",
        "pushi.e 0\nconv.i.v\ncall.i run_script/1\npopz.v\n",
    };
    for (const std::string& b : body) {
        std::string text = "push.i CATCH\nconv.i.v\npush.i -1\nconv.i.v\ncall.i try_hook/2\npopz.v\n" + b +
                           "call.i try_end/0\npopz.v\npushi.e 1\nconv.i.v\nret.v\n"
                           "pushi.e 30001\npopz.i\n"
                           "ret.v\n"; // the caught exception value
        VMScript& probe = Script("t", std::string(text).replace(text.find("CATCH"), 5, "0"));
        int32_t off = MarkerOffset(probe, 30001) - 4;
        VMScript& s = Script("t", std::string(text).replace(text.find("CATCH"), 5, std::to_string(off)));
        int32_t inUse0 = 0, free0 = 0;
        VMStackPool_Trim();
        MemoryManager_GetPoolCounts(32768, &inUse0, &free0);
        int32_t wc0 = GC_WriteContainerDepth();
        RValue r = Run(s);
        EXPECT_NE(VMTest_ExceptionMessage(r).find("thrown from a built-in"), std::string::npos) << b;
        int32_t inUse1 = 0, free1 = 0;
        VMStackPool_Trim();
        MemoryManager_GetPoolCounts(32768, &inUse1, &free1);
        EXPECT_EQ(inUse0, inUse1);
        EXPECT_EQ(GC_WriteContainerDepth(), wc0);
        EXPECT_EQ(ScriptTrace_Head(), nullptr);
        EXPECT_EQ(g_pCurrentExec, nullptr);
    }
    // Without a try record the exception leaves the run.
    VMScript& bare = Script("bare", "push.s \"x\"\nconv.s.v\ncall.i test_throw/1\n");
    EXPECT_NE(RunError(bare).find("thrown from a built-in: x"), std::string::npos);
    EXPECT_EQ(g_pCurrentExec, nullptr);
}

// One run record serves many calls of a script from native code: each call gets its arguments
// back (a string argument keeps its one reference), fresh locals and its own result; an error
// leaves the run as VM_ExecuteCode's does and the record goes on working; ending it gives the
// stack block back.
TEST_F(VMCalls, RepeatedCallsShareOneRunAndSurviveErrors)
{
    VMScript& cmp = Script("cmp", ".args 2\n"
                                  "push.v arguments.argument0\npushi.e 99\nconv.i.v\nset.v.v eq\nbf ok\n"
                                  "push.s \"cmp\"\nconv.s.v\ncall.i test_throw/1\npopz.v\n"
                                  "ok:\npush.v arguments.argument0\npushi.e 50\nconv.i.v\nset.v.v eq\nbf fresh\n"
                                  "pushloc.v d\nret.v\n" // d is set only below: each call's locals are new
                                  "fresh:\npush.v arguments.argument0\npush.v arguments.argument1\nsub.v.v\n"
                                  "pop.v.v local.d\npushloc.v d\nret.v\n");
    int32_t inUse0 = 0, free0 = 0;
    VMStackPool_Trim();
    MemoryManager_GetPoolCounts(32768, &inUse0, &free0);
    VMRepeatedCall* call = VM_BeginRepeatedCall(&cmp.desc, nullptr, nullptr, 2);
    ASSERT_NE(call, nullptr);
    for (VMLoopMode mode : {VMLoopMode::Goto, VMLoopMode::Switch, VMLoopMode::Debug}) {
        VMTest_SetLoopMode(mode);
        for (int i = 0; i < 5; ++i) {
            RValue args[2];
            RValue_InitReal(&args[0], 10 * i);
            RValue_InitReal(&args[1], i);
            RValue r;
            VM_RepeatedCall(call, &r, args);
            EXPECT_EQ(r.val, 9 * i) << VMTest_LoopModeName(mode);
            EXPECT_EQ(args[0].val, 10 * i);
        }
        RValue args[2];
        RValue_InitReal(&args[0], 99);
        RValue_InitReal(&args[1], 0);
        RValue r;
        std::string message;
        try {
            VM_RepeatedCall(call, &r, args);
        } catch (KZVXLException& e) {
            message = VMTest_ExceptionMessage(e.value);
        }
        EXPECT_NE(message.find("thrown from a built-in: cmp"), std::string::npos) << VMTest_LoopModeName(mode);
        EXPECT_EQ(g_pCurrentExec, nullptr);
        EXPECT_EQ(ScriptTrace_Head(), nullptr);
        RValue text[2];
        RValue_SetString(&text[0], "left");
        RValue_InitReal(&text[1], 1);
        RValue_InitReal(&args[0], 50);
        try {
            VM_RepeatedCall(call, &r, args);
            ADD_FAILURE() << "a local of an earlier call was read";
        } catch (KZVXLException& e) {
            EXPECT_NE(VMTest_ExceptionMessage(e.value).find("not set before reading"), std::string::npos);
        }
        EXPECT_THROW(VM_RepeatedCall(call, &r, text), KZVXLException); // "left" - 1
        ASSERT_EQ(text[0].Kind(), VALUE_STRING); // handed back with its reference
        EXPECT_STREQ(RValue_StringOrEmpty(&text[0]), "left");
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    VM_EndRepeatedCall(call);
    int32_t inUse1 = 0, free1 = 0;
    VMStackPool_Trim();
    MemoryManager_GetPoolCounts(32768, &inUse1, &free1);
    EXPECT_EQ(inUse0, inUse1);
}

// array_push and array_length through the call step, in every loop mode: the array argument's count
// comes back as the routine's path gives it back, each pushed string counts the element's reference,
// and the pushes land in the caller's record (written in place under its own owner), whether its
// block had room (the quick form) or had to grow (the routine).
TEST_F(VMCalls, ArrayPushThroughTheCallStep)
{
    if (BuiltinIndex("array_push") < 0) Code_Function_Add("array_push", F_array_push, -1, false);
    if (BuiltinIndex("array_length") < 0) Code_Function_Add("array_length", F_array_length, 1, false);
    Array_RegisterQuickForms();
    // array_push(a, s); array_push(a, s, 7); return array_length(a);
    VMScript& script = Script("pushes", ".args 2\n"
                                        "push.v arguments.argument1\npush.v arguments.argument0\n"
                                        "call.i array_push/2\npopz.v\n"
                                        "pushi.e 7\nconv.i.v\npush.v arguments.argument1\npush.v arguments.argument0\n"
                                        "call.i array_push/3\npopz.v\n"
                                        "push.v arguments.argument0\ncall.i array_length/1\nret.v\n");
    RValue s;
    RValue_InitString(&s, "s");
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        SCOPED_TRACE(VMTest_LoopModeName(mode));
        // Ten numbers pushed one at a time: room for three more (the block grew by half again).
        RValue array;
        Array_MakeValue(&array, nullptr);
        for (int i = 0; i < 10; ++i) {
            RValue args[2];
            RValue_Assign(&args[0], &array);
            RValue_SetReal(&args[1], i);
            RValue ignored;
            F_array_push(ignored, nullptr, nullptr, 2, args);
        }
        ASSERT_EQ(array.arr->capacity - array.arr->length, 3);
        ScriptArray* record = array.arr;
        const int32_t arrayCount = record->count, textCount = s.str->count.load();
        for (int run = 1; run <= 2; ++run) { // the second run's pushes must grow the block
            RValue r = Run(script, nullptr, {array, s});
            EXPECT_EQ(r.val, 10.0 + 3 * run);
            ASSERT_EQ(array.arr, record);
            ASSERT_EQ(record->length, 10 + 3 * run);
            EXPECT_EQ(record->count, arrayCount);
            EXPECT_EQ(s.str->count.load(), textCount + 2 * run);
            for (int32_t i = 10 + 3 * (run - 1); i < record->length - 1; ++i)
                EXPECT_STREQ(RValue_StringOrEmpty(&record->items[i]), "s") << i;
            EXPECT_EQ(RValue_AsReal(&record->items[record->length - 1]), 7.0);
        }
        EXPECT_GE(record->capacity, 16);
        Array_SetLength(record, 0); // each element held one reference
        EXPECT_EQ(s.str->count.load(), textCount);
        RValue_Free(&array);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    RValue_Free(&s);
}

// A catch whose code stacks far deeper than the rest of its script: once a throw has entered it,
// the deepest layout the checker knows (which sizes the room a caught throw makes) is the catch's,
// however often it was asked before; in every loop mode, each run gives the catch's sum.
TEST_F(VMCalls, CaughtThrowMakesRoomForTheCatchsLayouts)
{
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += "pushi.e 1\nconv.i.v\n";
    for (int i = 0; i < 39; ++i) deep += "add.v.v\n";
    const std::string text = "push.i CATCH\nconv.i.v\npush.i -1\nconv.i.v\ncall.i try_hook/2\npopz.v\n"
                             "push.s \"deep\"\nconv.s.v\ncall.i test_throw/1\npopz.v\n"
                             "call.i try_end/0\npopz.v\npushi.e 0\nconv.i.v\nret.v\n"
                             "pushi.e 30001\npopz.i\npopz.v\n" + deep + "ret.v\n";
    VMScript& probe = Script("deepcatch", std::string(text).replace(text.find("CATCH"), 5, "0"));
    const int32_t off = MarkerOffset(probe, 30001) - 4;
    VMScript& s = Script("deepcatch", std::string(text).replace(text.find("CATCH"), 5, std::to_string(off)));
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        for (int round = 0; round < 2; ++round) {
            RValue r = Run(s, nullptr, {});
            EXPECT_EQ(r.val, 40.0) << m;
            ASSERT_NE(s.buffer->verify, nullptr);
            EXPECT_GE(VM_MaxLayoutBytes(s.buffer->verify), 40 * 16) << m;
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// A built-in that raises, called with its arguments at a stack position that is not 8-aligned
// (an int32 item below them): the arguments it was lent are released once, by the unwinding of
// the stack that owns them, so the caller's string keeps its own reference.
TEST_F(VMCalls, ThrowingBuiltinWithMisalignedArgumentsReleasesThemOnce)
{
    VMScript& s = Script("lent", ".args 1\npushi.e 7\npush.v arguments.argument0\ncall.i test_throw/1\n");
    for (int mode = 0; mode < 3; ++mode) {
        VM_SetDispatch(mode == 1 ? VMDispatch::Switch : VMDispatch::Goto);
        g_VMDebuggerConnected = mode == 2;
        RValue arg;
        RValue_InitString(&arg, "lent text");
        SharedString* str = arg.str;
        std::string message;
        try {
            RValue r;
            VM_ExecuteCode(&s.desc, nullptr, nullptr, &r, nullptr, 1, &arg);
        } catch (KZVXLException& e) {
            message = VMTest_ExceptionMessage(e.value);
        }
        g_VMDebuggerConnected = false;
        EXPECT_NE(message.find("thrown from a built-in: lent text"), std::string::npos) << "mode " << mode;
        EXPECT_EQ(str->count.load(), 1) << "mode " << mode;
        EXPECT_STREQ(RValue_StringOrEmpty(&arg), "lent text");
        RValue_Free(&arg);
    }
    VM_SetDispatch(VMDispatch::Goto);
}

TEST_F(VMCalls, WithStatementTargets)
{
    // The body appends self.tag to global.order: two targets go first then second, three or more
    // from the last collected to the first.
    const char* code =
        "push.i 7\npushenv done\n"
        "body:\n"
        "pushglb.v order\npush.v self.tag\nadd.v.v\npop.v.v global.order\n"
        "done:\npopenv body\n"
        "push.v self.tag\nret.v\n";
    KZObjectBase* me = NewStruct();
    int32_t tag = Slot("tag");
    me->AddSlotString(tag, "me", 7);
    struct W {
        int n;
        const char* order;
    } cases[] = {{0, ""}, {1, "a"}, {2, "ab"}, {3, "cba"}, {5, "edcba"}};
    for (auto& w : cases) {
        scope.objects[7].clear();
        const char* names[] = {"a", "b", "c", "d", "e"};
        for (int i = 0; i < w.n; ++i) scope.objects[7].push_back(Tagged(names[i]));
        RValue empty;
        RValue_InitString(&empty, "");
        global->AddSlotValue(Slot("order"), &empty, 7);
        VMScript& s = Script("with", code);
        RValue r = Run(s, me);
        EXPECT_STREQ(RValue_StringOrEmpty(global->FindMapVar(Slot("order"))), w.order) << w.n;
        EXPECT_STREQ(RValue_StringOrEmpty(&r), "me") << "self restored after " << w.n;
    }
    // Leaving early (popenv exit) from a five-target frame frees the block and restores self.
    VMScript& early = Script("early",
                             "push.i 7\npushenv done\n"
                             "popenv exit\n"
                             "push.v self.tag\nret.v\n"
                             "done:\npopenv done\n");
    RValue r = Run(early, me);
    EXPECT_STREQ(RValue_StringOrEmpty(&r), "me");
    // An undefined target value skips the body.
    VMScript& u = Script("undef",
                         "push.v arguments.argument0\npushi.e -9\npushenv done\n"
                         "body:\npush.s \"ran\"\nconv.s.v\npop.v.v global.order\n"
                         "done:\npopenv body\npushi.e 1\nconv.i.v\nret.v\n");
    RValue e;
    RValue_InitString(&e, "no");
    global->AddSlotValue(Slot("order"), &e, 7);
    Run(u, me);
    EXPECT_STREQ(RValue_StringOrEmpty(global->FindMapVar(Slot("order"))), "no");
    // A struct value as the target: the body runs once with it as self and the old self as other;
    // a null object skips the body; self and other come back afterwards.
    VMScript& sv = Script("structval",
                          "push.v arguments.argument0\npushi.e -9\npushenv done\n"
                          "body:\npush.v self.tag\npush.v other.tag\nadd.v.v\npop.v.v global.order\n"
                          "done:\npopenv body\npush.v self.tag\nret.v\n");
    KZObjectBase* target = Tagged("s");
    RValue tv, nv;
    tv.obj = target;
    tv.flags = 0;
    tv.kind = VALUE_OBJECT;
    nv.obj = nullptr;
    nv.flags = 0;
    nv.kind = VALUE_OBJECT;
    RValue r1 = Run(sv, me, {tv});
    EXPECT_STREQ(RValue_StringOrEmpty(global->FindMapVar(Slot("order"))), "sme");
    EXPECT_STREQ(RValue_StringOrEmpty(&r1), "me");
    global->AddSlotString(Slot("order"), "no", 7);
    RValue r2 = Run(sv, me, {nv});
    EXPECT_STREQ(RValue_StringOrEmpty(global->FindMapVar(Slot("order"))), "no");
    EXPECT_STREQ(RValue_StringOrEmpty(&r2), "me");
}

// with (value) over a struct, in every loop mode: the body runs once with the struct as self and
// the old self as other, sees them in a script it calls, nests, and leaves self and other as they
// were, whether it ends normally or leaves early (popenv exit, as a return from the body does).
TEST_F(VMCalls, WithOverAStructValueInEveryLoopMode)
{
    KZObjectBase* me = Tagged("me");
    KZObjectBase* a = Tagged("a");
    KZObjectBase* b = Tagged("b");
    Script("tags", "push.v self.tag\npush.v other.tag\nadd.v.v\nret.v\n");
    const char* nested =
        ".args 2\n"
        "push.v arguments.argument0\npushi.e -9\npushenv d0\nb0:\n"
        "push.v arguments.argument1\npushi.e -9\npushenv d1\nb1:\n"
        "call.i tags/0\npush.v self.tag\nadd.v.v\npop.v.v global.inner\n" // "ba" + "b"
        "d1:\npopenv b1\n"
        "call.i tags/0\npop.v.v global.outer\n" // "a" + "me"
        "d0:\npopenv b0\n"
        "call.i tags/0\nret.v\n"; // "me" + "me"
    const char* early =
        ".args 1\n"
        "push.v arguments.argument0\npushi.e -9\npushenv d\nb:\n"
        "popenv exit\n"
        "push.v self.tag\npush.v other.tag\nadd.v.v\nret.v\n"
        "d:\npopenv b\npushi.e 0\nconv.i.v\nret.v\n";
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        global->AddSlotString(Slot("inner"), "", 7);
        global->AddSlotString(Slot("outer"), "", 7);
        RValue r = Run(Script("nested", nested), me, {VMTest_Object(a), VMTest_Object(b)});
        EXPECT_STREQ(RValue_StringOrEmpty(global->FindMapVar(Slot("inner"))), "bab") << m;
        EXPECT_STREQ(RValue_StringOrEmpty(global->FindMapVar(Slot("outer"))), "ame") << m;
        EXPECT_STREQ(RValue_StringOrEmpty(&r), "meme") << m;
        RValue_Free(&r);
        RValue e = Run(Script("early", early), me, {VMTest_Object(a)});
        EXPECT_STREQ(RValue_StringOrEmpty(&e), "meme") << m;
        RValue_Free(&e);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// Calls that change self and other hand the caller's back on return, however the callee ends: a
// script that returns from inside a with-statement (its environment frame still pushed), a method
// value running with its target as self that calls such a script in turn, and a script that throws
// from inside a with-statement to its caller's catch; in every loop mode, the caller then reads its
// own self again. (A frame that changes neither leaves them as they are, and so does a method whose
// script has no code to run, which enters no frame.)
TEST_F(VMCalls, SelfAndOtherComeBackFromCallsThatChangeThem)
{
    KZObjectBase* me = Tagged("me");
    KZObjectBase* a = Tagged("a");
    KZObjectBase* t = Tagged("t");
    Script("withret", ".args 1\n"
                      "push.v arguments.argument0\npushi.e -9\npushenv d\nb:\n"
                      "push.v self.tag\npush.v other.tag\nadd.v.v\nret.v\n" // returns from inside the with
                      "d:\npopenv b\npushi.e 0\nconv.i.v\nret.v\n");
    VMScript& body = Script("mbody", ".args 1\n"
                                     "push.v arguments.argument0\ncall.i withret/1\n" // "at"
                                     "push.v self.tag\nadd.v.v\nret.v\n");          // + "t"
    auto* m = new CScriptRef(0, VALUE_UNSET);
    m->script = reinterpret_cast<CScript*>(&body.desc);
    VMTest_SetMember(me, "m", VMTest_Object(m));
    VMTest_SetMember(me, "tgt", VMTest_Object(t));
    Script("throwin", ".args 1\n"
                      "push.v arguments.argument0\npushi.e -9\npushenv d\nb:\n"
                      "push.s \"inside\"\nconv.s.v\ncall.i test_throw/1\npopz.v\n"
                      "d:\npopenv b\npushi.e 0\nconv.i.v\nret.v\n");
    VMScript& caller = Script("selfcaller", ".args 1\n"
                                            "push.v arguments.argument0\ncall.i withret/1\n" // "ame"
                                            "push.v self.tag\nadd.v.v\n"                     // + "me"
                                            "push.v arguments.argument0\npush.v self.tgt\npush.v self.m\ncall.v 1\n"
                                            "add.v.v\n" // + "att"
                                            "push.v self.tag\nadd.v.v\nret.v\n"); // + "me"
    const std::string caught = ".args 1\n"
                               "push.i CATCH\nconv.i.v\npush.i -1\nconv.i.v\ncall.i try_hook/2\npopz.v\n"
                               "push.v arguments.argument0\ncall.i throwin/1\npopz.v\n"
                               "call.i try_end/0\npopz.v\npushi.e 1\nconv.i.v\nret.v\n"
                               "pushi.e 30001\npopz.i\n"
                               "popz.v\npush.v self.tag\nret.v\n"; // the caught value dropped: self's tag
    // A method whose script has no code to run enters no frame: the caller keeps its self.
    static VMCodeDesc nothing;
    nothing.name = "nocode";
    auto* e = new CScriptRef(0, VALUE_UNSET);
    e->script = reinterpret_cast<CScript*>(&nothing);
    VMTest_SetMember(me, "e", VMTest_Object(e));
    VMScript& emptyCaller = Script("emptycaller", ".args 1\n"
                                                  "push.v arguments.argument0\npush.v self.tgt\npush.v self.e\ncall.v 1\npopz.v\n"
                                                  "push.v self.tag\nret.v\n");
    VMScript& probe = Script("selfcatcher", std::string(caught).replace(caught.find("CATCH"), 5, "0"));
    const int32_t off = MarkerOffset(probe, 30001) - 4;
    VMScript& catcher = Script("selfcatcher", std::string(caught).replace(caught.find("CATCH"), 5, std::to_string(off)));
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* mn = VMTest_LoopModeName(mode);
        for (int rep = 0; rep < 3; ++rep) { // (the call sites keep their callees after the first)
            RValue r = Run(caller, me, {VMTest_Object(a)});
            EXPECT_STREQ(RValue_StringOrEmpty(&r), "amemeattme") << mn << " " << rep;
            RValue_Free(&r);
            RValue n = Run(emptyCaller, me, {VMTest_Object(a)});
            EXPECT_STREQ(RValue_StringOrEmpty(&n), "me") << mn << " " << rep;
            RValue_Free(&n);
            RValue c = Run(catcher, me, {VMTest_Object(a)});
            EXPECT_STREQ(RValue_StringOrEmpty(&c), "me") << mn << " " << rep;
            RValue_Free(&c);
        }
        EXPECT_EQ(g_pCurrentExec, nullptr) << mn;
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// Every way a called frame ends (an argument returned, arithmetic returned, a value of self
// returned, exit, the code's end) from frames of every head a return tells apart (no locals of
// their own, a local in slots; called by index, or as a method, whose record keeps the caller's
// self): the result arrives, and the caller goes on with its own self and local (caller = result +
// self.v 5 + local 7), in every loop mode and at every call after the first (kept call sites).
TEST_F(VMCalls, EveryReturnFromEveryFrameKindGivesTheCallerItsSelfAndLocals)
{
    KZObjectBase* me = NewStruct();
    KZObjectBase* t = NewStruct();
    GC_AddPermanentRoot(me);
    GC_AddPermanentRoot(t);
    RValue v;
    RValue_InitReal(&v, 5);
    VMTest_SetMember(me, "v", v);
    RValue_InitReal(&v, 50);
    VMTest_SetMember(t, "v", v);
    VMTest_SetMember(me, "tgt", VMTest_Object(t));
    struct Shape {
        const char* name;
        const char* body;
        double byIndex, asMethod; // the callee's result (self is me, or the target t)
        bool drop;                // undefined: the caller drops it and counts 0
    };
    const Shape shapes[] = {
        {"argret", "push.v arguments.argument1\nret.v\n", 3, 3, false},
        {"arith", "push.v arguments.argument0\npush.v arguments.argument1\nmul.v.v\nret.v\n", 6, 6, false},
        {"selfret", "push.v self.v\nret.v\n", 5, 50, false},
        {"exit", "exit.e\n", 0, 0, true},
        {"end", "pushi.e 1\npopz.i\n", 0, 0, false},
    };
    for (const Shape& sh : shapes) {
        for (bool local : {false, true}) {
            const std::string name = std::string(sh.name) + (local ? "_loc" : "");
            VMScript& callee = Script(name, std::string(".args 2\n") + (local ? "push.v arguments.argument0\npop.v.v local.q\n" : "") + sh.body);
            auto* m = new CScriptRef(0, VALUE_UNSET);
            m->script = reinterpret_cast<CScript*>(&callee.desc);
            VMTest_SetMember(me, ("m_" + name).c_str(), VMTest_Object(m));
            const std::string after = std::string(sh.drop ? "popz.v\npushi.e 0\nconv.i.v\n" : "") +
                                      "push.v self.v\nadd.v.v\npushloc.v c\nadd.v.v\nret.v\n";
            const std::string args = "pushi.e 7\nconv.i.v\npop.v.v local.c\npushi.e 3\nconv.i.v\npushi.e 2\nconv.i.v\n";
            VMScript& byIndex = Script("ci_" + name, args + "call.i " + name + "/2\n" + after);
            VMScript& asMethod = Script("cm_" + name, args + "push.v self.tgt\npush.v self.m_" + name + "\ncall.v 2\n" + after);
            for (VMLoopMode mode : kVMLoopModes) {
                VMTest_SetLoopMode(mode);
                const char* mn = VMTest_LoopModeName(mode);
                for (int rep = 0; rep < 3; ++rep) {
                    EXPECT_EQ(Run(byIndex, me).val, sh.byIndex + 12) << name << " by index, " << mn << " " << rep;
                    EXPECT_EQ(Run(asMethod, me).val, sh.asMethod + 12) << name << " as a method, " << mn << " " << rep;
                }
                EXPECT_EQ(VM_FrameSlotsInUse(), 0) << name << " " << mn;
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// A recursion whose inner call returns from inside its try block, by each return step, with no
// locals and with slot locals: the return takes the frame's try record with it, so the outer
// frame's throw lands on its own record (its stack position: the pending 100 + n below the thrown
// value) and not on the inner frame's stale one, which names the same code and a deeper stack
// position. A try marks its frame's record, so the returns of frames that never entered one skip
// the run's try list.
TEST_F(VMCalls, AReturnFromInsideATryBlockTakesTheFramesRecordWithIt)
{
    const char* leaves[] = {
        "pushi.e 7\nconv.i.v\nret.v\n",                                             // ret.v
        "push.v arguments.argument0\nret.v\n",                                        // an argument returned
        "push.v arguments.argument0\npush.v arguments.argument0\nadd.v.v\nret.v\n", // arithmetic returned
        "exit.e\n",
    };
    for (const char* leaf : leaves) {
        for (bool local : {false, true}) {
            const std::string text =
                std::string(".args 1\n") + (local ? "push.v arguments.argument0\npop.v.v local.q\n" : "") +
                "b body\n"
                "pushi.e 30001\npopz.i\npopz.v\nret.v\n" // the catch: the pending value is the result
                "body:\n"
                "push.v arguments.argument0\npushi.e 100\nadd.i.v\n"
                "push.i CATCH\nconv.i.v\npush.i -1\nconv.i.v\ncall.i try_hook/2\npopz.v\n"
                "push.v arguments.argument0\npushi.e 0\nconv.i.v\nset.v.v gt\nbf leaf\n"
                "push.v arguments.argument0\npushi.e 1\nsub.i.v\ncall.i rec/1\npopz.v\n"
                "push.s \"x\"\nconv.s.v\ncall.i test_throw/1\nret.v\n"
                "leaf:\n" +
                leaf;
            VMScript& probe = Script("rec", std::string(text).replace(text.find("CATCH"), 5, "0"));
            const int32_t off = MarkerOffset(probe, 30001) - 4;
            Script("rec", std::string(text).replace(text.find("CATCH"), 5, std::to_string(off)));
            VMScript& top = Script("top", "pushi.e 1\nconv.i.v\ncall.i rec/1\nret.v\n");
            for (VMLoopMode mode : kVMLoopModes) {
                VMTest_SetLoopMode(mode);
                const char* mn = VMTest_LoopModeName(mode);
                for (int rep = 0; rep < 3; ++rep) {
                    RValue r = Run(top);
                    EXPECT_EQ(r.Kind(), VALUE_REAL) << leaf << (local ? " local " : " ") << mn << " " << rep;
                    EXPECT_EQ(r.val, 101.0) << leaf << (local ? " local " : " ") << mn << " " << rep;
                    EXPECT_EQ(g_pCurrentExec, nullptr) << mn;
                }
                EXPECT_EQ(VM_FrameSlotsInUse(), 0) << leaf << " " << mn;
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

TEST_F(VMCalls, BreakFamily)
{
    // isnullish: undefined true, real 0 false.
    VMScript& n1 = Script("n1", "push.v arguments.argument0\nisnullish\nconv.b.v\nret.v\n");
    EXPECT_EQ(Run(n1).val, 1);
    VMScript& n2 = Script("n2", "pushi.e 0\nconv.i.v\nisnullish\nconv.b.v\nret.v\n");
    EXPECT_EQ(Run(n2).val, 0);
    // isstaticok is false until setstatic has run once for the same code.
    VMScript& st = Script("st", "isstaticok\nbt skip\nsetstatic\npushi.e 0\nconv.i.v\nret.v\nskip:\npushi.e 1\nconv.i.v\nret.v\n");
    EXPECT_EQ(Run(st).val, 0);
    EXPECT_EQ(Run(st).val, 1);
    // pushac with index 5 on an array of length 2 grows it to 6 and makes element 5 an array;
    // popaf stores through the pointer it made.
    KZObjectBase* self = NewStruct();
    VMScript& arr = Script("arr",
                           "pushi.e 1\npushi.e 1\nconv.i.v\npop.i.v self.a[]\n"  // a[1] = 1 (length 2)
                           "pushi.e 42\nconv.i.v\n"                              // value to store
                           "push.v self.a\npushi.e 5\npushac\n"                  // pointer to a[5] (new array)
                           "pushi.e 3\npopaf\n"                                   // a[5][3] = 42
                           "push.v self.a\npushi.e 5\npushaf\npushi.e 3\npushaf\nret.v\n");
    RValue r = Run(arr, self);
    EXPECT_EQ(r.val, 42);
    RValue* a = self->FindMapVar(Slot("a"));
    ASSERT_EQ(a->Kind(), VALUE_ARRAY);
    EXPECT_EQ(a->arr->length, 6);
    // pushref makes a reference value.
    VMScript& ref = Script("ref", "pushref.i 0x0E000005\nret.v\n");
    RValue rv = Run(ref);
    EXPECT_EQ(rv.Kind(), VALUE_REF);
    EXPECT_EQ(rv.v64, (int64_t(0x4000001) << 32) | 5);
}

int g_pumps = 0;
TEST_F(VMCalls, MessagePumpEvery4096thBranch)
{
    g_pumps = 0;
    VM_SetMessagePump([] { g_pumps++; });
    VM_SetBranchCount(0);
    // 10000 iterations: one backward branch each (plus the bf that falls through).
    VMScript& loop = Script("loop",
                            "pushi.e 0\nconv.i.v\npop.v.v local.i\n"
                            "top:\npushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
                            "pushloc.v i\npush.i 10000\nconv.i.v\nset.v.v lt\nbt top\n"
                            "pushloc.v i\nret.v\n");
    RValue r = Run(loop);
    EXPECT_EQ(r.val, 10000);
    EXPECT_EQ(VM_BranchCount(), 9999u);
    EXPECT_EQ(g_pumps, 2); // branches 4096 and 8192
    VM_SetMessagePump(nullptr);
}

TEST_F(VMCalls, PreparedArraysAreSharedAndRetired)
{
    std::vector<uint8_t> code = {0x00, 0x00, 0x0F, 0x84, 0x00, 0x00, 0x02, 0x9E}; // pushi.e 0; popz.i
    int32_t before = VM_PreparedCacheCount();
    auto* a = new VMBuffer();
    a->code = code.data();
    a->size = 8;
    VMBuffer b;
    b.code = code.data();
    b.size = 8;
    ASSERT_TRUE(a->Prepare());
    ASSERT_TRUE(b.Prepare());
    EXPECT_EQ(a->handlers, b.handlers);
    EXPECT_EQ(VM_PreparedCacheCount(), before + 1);
    b.FreePrepared();
    delete a; // the owner frees the arrays and its entry
    EXPECT_EQ(VM_PreparedCacheCount(), before);
    // Malformed code is refused with a reason.
    std::vector<uint8_t> bad = {0x05, 0x00, 0x00, 0xB6}; // b +5 words: outside the code
    VMBuffer c;
    c.code = bad.data();
    c.size = 4;
    EXPECT_FALSE(c.Prepare());
    EXPECT_NE(c.error, nullptr);
}

// The ids the loop follows are a prepared buffer's own field, switched by the fusion setting for
// every prepared buffer (those prepared under either setting, one borrowing its arrays), and
// those of the setting at the time for a buffer prepared later; buffers that let go of their
// arrays or go away leave the list the switch walks.
TEST_F(VMCalls, TheFusionSettingSwitchesTheIdsOfEveryPreparedBuffer)
{
    std::vector<uint8_t> code = {0x00, 0x00, 0x0F, 0x84, 0x00, 0x00, 0x02, 0x9E}; // pushi.e 0; popz.i
    std::vector<uint8_t> other = {0x01, 0x00, 0x0F, 0x84, 0x00, 0x00, 0x02, 0x9E}; // pushi.e 1; popz.i
    std::vector<uint8_t> third = {0x02, 0x00, 0x0F, 0x84, 0x00, 0x00, 0x02, 0x9E}; // pushi.e 2; popz.i
    auto prepared = [](std::vector<uint8_t>& bytes) {
        auto b = std::make_unique<VMBuffer>();
        b->code = bytes.data();
        b->size = int32_t(bytes.size());
        EXPECT_TRUE(b->Prepare());
        return b;
    };
    const bool was = VM_GetFusion();
    VM_SetFusion(true);
    auto fused = prepared(code);
    auto borrower = prepared(code);
    auto gone = prepared(other);
    ASSERT_EQ(fused->dispatch, borrower->dispatch);
    EXPECT_EQ(VM_DispatchIds(fused.get()), fused->dispatch);
    VM_SetFusion(false);
    auto plain = prepared(third);
    EXPECT_EQ(VM_DispatchIds(plain.get()), plain->dispatchPlain);
    for (VMBuffer* b : {fused.get(), borrower.get(), gone.get()}) EXPECT_EQ(VM_DispatchIds(b), b->dispatchPlain);
    gone.reset();
    borrower->FreePrepared();
    VM_SetFusion(true);
    for (VMBuffer* b : {fused.get(), plain.get()}) EXPECT_EQ(VM_DispatchIds(b), b->dispatch);
    ASSERT_TRUE(borrower->Prepare());
    EXPECT_EQ(VM_DispatchIds(borrower.get()), borrower->dispatch);
    borrower.reset();
    plain.reset();
    VM_SetFusion(false);
    EXPECT_EQ(VM_DispatchIds(fused.get()), fused->dispatchPlain);
    VM_SetFusion(was);
}

} // namespace

TEST_F(VMCalls, MethodValuesPadFromLengthAndChooseSelfAndOther)
{
    // Members by name on test structs.
    auto set = VMTest_SetMember;
    auto real = VMTest_Real;
    auto object = VMTest_Object;
    KZObjectBase* self = NewStruct();
    KZObjectBase* target = NewStruct();
    KZObjectBase* bound = NewStruct();
    set(target, "k", real(20));
    set(bound, "k", real(1000));
    // Unbound: self is the target; arguments padded to "length" 3 (argument 2 can be stored)
    // keep argument 0 in place and the result in the caller's slot.
    VMScript& plain = Script("plain", "pushi.e 7\nconv.i.v\npop.v.v arguments.argument2\n"
                                      "push.v self.k\npush.v arguments.argument0\nadd.v.v\nret.v\n");
    auto* m1 = new CScriptRef(0, VALUE_UNSET);
    m1->script = reinterpret_cast<CScript*>(&plain.desc);
    set(m1, "length", real(3));
    // Bound: self is the bound struct; with method calls setting other, other is the target.
    VMScript& boundCode = Script("boundm", "push.v self.k\npush.v other.k\nadd.v.v\nret.v\n");
    auto* m2 = new CScriptRef(0, VALUE_UNSET);
    m2->script = reinterpret_cast<CScript*>(&boundCode.desc);
    RValue_InitCopy(&m2->boundSelf, &static_cast<const RValue&>(object(bound)));
    set(self, "m1", object(m1));
    set(self, "m2", object(m2));
    set(self, "tgt", object(target));
    const char* caller = "pushi.e 100\nconv.i.v\npushi.e 5\nconv.i.v\npush.v self.tgt\npush.v self.M\ncall.v 1\nadd.v.v\nret.v\n";
    struct Case {
        const char* method;
        double expect;
    } cases[] = {{"m1", 125}, {"m2", 1120}};
    for (auto& c : cases) {
        std::string text = caller;
        text.replace(text.find("self.M"), 6, std::string("self.") + c.method);
        RValue r = Run(Script("caller", text), self);
        EXPECT_EQ(r.Kind(), VALUE_REAL) << c.method;
        EXPECT_EQ(r.val, c.expect) << c.method;
    }
}

// One call site meeting different method values: each call runs the script of its own method (the
// site remembers which script it resolved), and every call gives the callee the static struct the
// script's owner holds at that moment, in every loop.
TEST_F(VMCalls, MethodCallSiteRunsEachMethodsScriptWithItsOwnersStaticStruct)
{
    KZObjectBase* self = NewStruct();
    KZObjectBase* target = NewStruct();
    VMTest_SetMember(target, "k", VMTest_Real(20));
    VMTest_SetMember(self, "tgt", VMTest_Object(target));
    auto method = [](VMScript& s) {
        auto* m = new CScriptRef(0, VALUE_UNSET);
        m->script = reinterpret_cast<CScript*>(&s.desc);
        return m;
    };
    CScriptRef* add = method(Script("madd", ".args 1\npush.v self.k\npush.v arguments.argument0\nadd.v.v\nret.v\n"));
    CScriptRef* mul = method(Script("mmul", ".args 1\npush.v self.k\npush.v arguments.argument0\nmul.v.v\nret.v\n"));
    // 1 when its static struct was marked before, else it marks it and gives 0.
    VMScript& stCode = Script("mst", "isstaticok\nbt yes\nsetstatic\npushi.e 0\nconv.i.v\nret.v\n"
                                     "yes:\npushi.e 1\nconv.i.v\nret.v\n");
    CScriptRef* st = method(stCode);
    KZObjectBase* owner = nullptr; // what the script's owner holds as its static struct
    stCode.desc.staticSource = &owner;
    VMScript& caller = Script("site", "pushi.e 5\nconv.i.v\npush.v self.tgt\npush.v self.m\ncall.v 1\nret.v\n");
    enum Owner { Keep, Clear, Marked, Fresh };
    const struct {
        CScriptRef* m;
        Owner owner;
        double expect;
    } cases[] = {
        {add, Keep, 25}, {mul, Keep, 100}, {add, Keep, 25},
        // No struct held: the call makes one for the owner, and the next call finds it marked.
        {st, Clear, 0}, {st, Keep, 1}, {mul, Keep, 100},
        // A marked struct held, then a new unmarked one (the call marks the owner's).
        {st, Marked, 1}, {st, Fresh, 0}, {st, Keep, 1},
    };
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* name = VMTest_LoopModeName(mode);
        int row = 0;
        for (const auto& c : cases) {
            if (c.owner == Clear) owner = nullptr;
            if (c.owner == Marked) owner = stCode.desc.staticStruct; // marked by the calls before
            if (c.owner == Fresh) owner = NewStruct();
            VMTest_SetMember(self, "m", VMTest_Object(c.m));
            RValue r = Run(caller, self);
            EXPECT_EQ(r.Kind(), VALUE_REAL) << name << " row " << row;
            EXPECT_EQ(r.val, c.expect) << name << " row " << row;
            if (c.m == st && owner) {
                EXPECT_EQ(stCode.desc.staticStruct, owner) << name << " row " << row;
            }
            ++row;
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    stCode.desc.staticSource = nullptr;
}

// A built-in with a numeric form, called with one argument between other stack items, in every
// loop: reals take the form, other kinds the routine (conversion and its error), and a routine
// swapped in later is what calls reach, the form gone with the old routine.
TEST_F(VMCalls, BuiltinNumericFormKeepsTheCallsResults)
{
    AddNegBuiltin();
    // 10 + test_neg(argument0), with an int32 item below that the call must leave alone.
    VMScript& s = Script("negcall", ".args 1\npush.i 5\npush.d 10\nconv.d.v\npush.v arguments.argument0\n"
                                    "call.i test_neg/1\nadd.v.v\nret.v\n");
    RValue text;
    RValue_SetString(&text, "3");
    RValue word;
    RValue_SetString(&word, "abc");
    RValue undef;
    const struct {
        RValue arg;
        double expect; // NaN: a NaN result
        const char* error;
    } cases[] = {
        {VMTest_Real(2.5), 7.5, nullptr},
        {VMTest_Real(-0.0), 10.0, nullptr},
        {VMTest_Real(std::nan("")), std::nan(""), nullptr},
        {VMTest_Real(-1e308), 1e308, nullptr},
        {text, 7.0, nullptr},
        {word, 0, "Number (KZGR)"},
        {undef, 0, "Number (KZGR)"},
    };
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        for (const auto& c : cases) {
            if (c.error) {
                std::string got;
                try {
                    RValue r;
                    RValue arg = c.arg;
                    VM_ExecuteCode(&s.desc, nullptr, nullptr, &r, nullptr, 1, &arg);
                } catch (KZVXLException& e) {
                    got = VMTest_ExceptionMessage(e.value);
                }
                EXPECT_NE(got.find(c.error), std::string::npos) << m << ": " << got;
                continue;
            }
            RValue r = Run(s, nullptr, {c.arg});
            ASSERT_EQ(r.Kind(), uint32_t(VALUE_REAL)) << m;
            if (std::isnan(c.expect)) EXPECT_TRUE(std::isnan(r.val)) << m;
            else EXPECT_EQ(r.val, c.expect) << m << " " << c.expect;
        }
        EXPECT_EQ(s.buffer->fastOps[32 >> 2], VMOP_CALL_REAL1) << m; // (prepared with the form)
        Code_Function_Replace("test_neg", Bi_Twice);
        RValue r = Run(s, nullptr, {VMTest_Real(4)});
        EXPECT_EQ(r.val, 18.0) << m;
        Code_Function_Replace("test_neg", Bi_Neg);
        Code_Function_SetRealForm(Bi_Neg, NegForm);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    RValue_Free(&text);
    RValue_Free(&word);
}

namespace {
// test_quick(a, b): 1000 + 10a + b read as numbers, counting its runs; its quick form takes two
// reals (10a + b) and a string "s" first (a new string "quick", which the caller then owns), and
// declines everything else. test_slow, swapped in for it, gives -1.
int g_quickRoutineRuns = 0;
void Bi_Quick(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ++g_quickRoutineRuns;
    RValue_SetReal(&result, argc == 2 ? 1000 + 10 * KZGR(args, 0) + KZGR(args, 1) : 0.0);
}
bool QuickForm(RValue& result, const RValue* args, int32_t argc)
{
    if (argc != 2) return false;
    if (args[0].Kind() == VALUE_REAL && args[1].Kind() == VALUE_REAL) {
        RValue_InitReal(&result, 10 * args[0].val + args[1].val);
        return true;
    }
    if (args[0].Kind() == VALUE_STRING && std::strcmp(RValue_StringOrEmpty(&args[0]), "s") == 0) {
        RValue_InitString(&result, "quick");
        return true;
    }
    return false;
}
void Bi_Slow(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_SetReal(&result, -1); }
} // namespace

// A built-in with a quick form, in every loop mode: arguments the form takes give its result and
// never run the routine; those it declines, and arguments off the 8-byte grid (an int32 item
// below them), run the routine; string arguments and results keep their counts either way; a routine
// swapped in later is what calls reach, the form gone with the old routine.
TEST_F(VMCalls, BuiltinQuickFormKeepsTheCallsResults)
{
    if (BuiltinIndex("test_quick") < 0) {
        Code_Function_Add("test_quick", Bi_Quick, 2, false);
        Code_Function_SetQuickForm(Bi_Quick, QuickForm);
    }
    VMScript& aligned = Script("quick", ".args 2\npush.v arguments.argument1\npush.v arguments.argument0\n"
                                        "call.i test_quick/2\nret.v\n");
    VMScript& offGrid = Script("quickoff", ".args 2\npushi.e 7\npush.v arguments.argument1\npush.v arguments.argument0\n"
                                           "call.i test_quick/2\npop.v.v local.made\npopz.i\npushloc.v made\nret.v\n");
    RValue digits;
    RValue_InitString(&digits, "4");
    RValue s;
    RValue_InitString(&s, "s");
    const struct {
        RValue a, b;
        double quick;   // the form's result (NaN: the string "quick")
        double routine; // the routine's
    } cases[] = {
        {VMTest_Real(2), VMTest_Real(3), 23, 1023},
        {VMTest_Real(-1.5), VMTest_Real(0.5), -14.5, 985.5},
        {digits, VMTest_Real(5), 1045, 1045}, // declined: the routine reads the text
        {s, VMTest_Real(1), std::nan(""), 0}, // a string result
    };
    const int32_t digitsCount = digits.str->count.load(), sCount = s.str->count.load(); // this function's
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        for (const auto& c : cases) {
            for (VMScript* script : {&aligned, &offGrid}) {
                const bool quick = script == &aligned;
                SCOPED_TRACE(std::string(m) + (quick ? " aligned " : " off the grid ") + std::to_string(c.routine));
                if (!quick && std::isnan(c.quick)) continue; // (the routine cannot read "s" as a number)
                const int runs = g_quickRoutineRuns;
                RValue r = Run(*script, nullptr, {c.a, c.b});
                const bool formTakes = quick && c.quick != c.routine;
                if (formTakes && std::isnan(c.quick)) {
                    ASSERT_EQ(r.Kind(), uint32_t(VALUE_STRING));
                    EXPECT_STREQ(RValue_StringOrEmpty(&r), "quick");
                    EXPECT_EQ(r.str->count.load(), 1);
                } else {
                    ASSERT_EQ(r.Kind(), uint32_t(VALUE_REAL));
                    EXPECT_EQ(r.val, formTakes ? c.quick : c.routine);
                }
                EXPECT_EQ(g_quickRoutineRuns - runs, formTakes ? 0 : 1);
                RValue_Free(&r);
            }
        }
        EXPECT_EQ(digits.str->count.load(), digitsCount) << m;
        EXPECT_EQ(s.str->count.load(), sCount) << m;
        Code_Function_Replace("test_quick", Bi_Slow);
        RValue r = Run(aligned, nullptr, {VMTest_Real(2), VMTest_Real(3)});
        EXPECT_EQ(r.val, -1.0) << m;
        Code_Function_Replace("test_quick", Bi_Quick);
        Code_Function_SetQuickForm(Bi_Quick, QuickForm);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    // While profiling, the call is the routine's, a region of the built-in's own.
    StartProfiledFrame();
    ASSERT_TRUE(Profiler_Active());
    const int runs = g_quickRoutineRuns;
    EXPECT_EQ(Run(aligned, nullptr, {VMTest_Real(2), VMTest_Real(3)}).val, 1023.0);
    EXPECT_EQ(g_quickRoutineRuns - runs, 1);
    const uint32_t index = uint32_t(BuiltinIndex("test_quick"));
    int regions = 0;
    for (int32_t i = 0; i < Profiler::NodeCount(); ++i)
        if (Profiler::Node(i)->id == index) regions += int(Profiler::Node(i)->calls);
    EXPECT_EQ(regions, 1);
    EndProfiledFrame();
    RValue_Free(&digits);
    RValue_Free(&s);
}

namespace {
// test_pair(a, b): a - 2b read as numbers, counting its runs; PairForm is the same over two reals.
int g_pairRoutineRuns = 0;
void Bi_Pair(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ++g_pairRoutineRuns;
    RValue_SetReal(&result, argc == 2 ? KZGR(args, 0) - 2 * KZGR(args, 1) : 0.0);
}
double PairForm(double a, double b) { return a - 2 * b; }
// test_pair with its numeric form for two reals, registered once for the fixtures that call it.
void AddPairBuiltin()
{
    int32_t known = -1;
    if (Code_Function_Find("test_pair", &known)) return;
    Code_Function_Add("test_pair", Bi_Pair, 2, false);
    Code_Function_SetRealForm2(Bi_Pair, PairForm);
}
} // namespace

// A built-in with a numeric form for two reals, called between other stack items (an int32 item
// below the arguments and a real below the result), in every loop mode: two plain reals take the
// form in the fast loops (the routine not run), anything else the routine: a string, an int64, a
// flagged real, a call while profiling; NaN and -0 go through as they are; a routine swapped in
// later is what calls reach, the form gone with the old routine.
TEST_F(VMCalls, BuiltinTwoRealFormKeepsTheCallsResults)
{
    AddPairBuiltin();
    // 100 + test_pair(argument0, argument1), an int32 item below that the call must leave alone.
    VMScript& s = Script("paircall", ".args 2\npush.i 5\npush.d 100\nconv.d.v\npush.v arguments.argument1\n"
                                     "push.v arguments.argument0\ncall.i test_pair/2\nadd.v.v\npop.v.v local.r\n"
                                     "popz.i\npushloc.v r\nret.v\n");
    RValue text;
    RValue_SetString(&text, "3");
    RValue flagged = VMTest_Real(1.5);
    flagged.flags = 2;
    RValue wide;
    RValue_SetInt64(&wide, 7);
    const struct {
        RValue a, b;
        double expect; // NaN: a NaN result
        bool form;     // the fast loops take the form
    } cases[] = {
        {VMTest_Real(2.5), VMTest_Real(1), 100.5, true},
        {VMTest_Real(-0.0), VMTest_Real(0.0), 100, true},
        {VMTest_Real(std::nan("")), VMTest_Real(1), std::nan(""), true},
        {VMTest_Real(1e308), VMTest_Real(-1e308), std::numeric_limits<double>::infinity(), true},
        {text, VMTest_Real(1), 101, false},
        {VMTest_Real(4), text, 98, false},
        {wide, VMTest_Real(1), 105, false},
        {flagged, VMTest_Real(0.25), 101, false},
    };
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        const bool fast = mode != VMLoopMode::Debug;
        for (const auto& c : cases) {
            const int runs = g_pairRoutineRuns;
            RValue r = Run(s, nullptr, {c.a, c.b});
            ASSERT_EQ(r.Kind(), uint32_t(VALUE_REAL)) << m;
            if (std::isnan(c.expect)) EXPECT_TRUE(std::isnan(r.val)) << m;
            else EXPECT_EQ(r.val, c.expect) << m << " " << c.expect;
            if (fast) {
                EXPECT_EQ(g_pairRoutineRuns - runs, c.form ? 0 : 1) << m << " " << c.expect;
            }
        }
        Code_Function_Replace("test_pair", Bi_Twice);
        EXPECT_EQ(Run(s, nullptr, {VMTest_Real(4), VMTest_Real(1)}).val, 108.0) << m; // (twice the first)
        Code_Function_Replace("test_pair", Bi_Pair);
        Code_Function_SetRealForm2(Bi_Pair, PairForm);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    // While profiling, the call is the routine's.
    StartProfiledFrame();
    ASSERT_TRUE(Profiler_Active());
    const int runs = g_pairRoutineRuns;
    EXPECT_EQ(Run(s, nullptr, {VMTest_Real(2), VMTest_Real(3)}).val, 96.0);
    EXPECT_EQ(g_pairRoutineRuns - runs, 1);
    EndProfiledFrame();
    RValue_Free(&text);
}

namespace {
// test_late(a, b): a * 10 + b read as numbers, counting its runs; LateForm is the same over two
// reals, given to it only after code calling it was prepared.
int g_lateRoutineRuns = 0;
void Bi_Late(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ++g_lateRoutineRuns;
    RValue_SetReal(&result, argc == 2 ? KZGR(args, 0) * 10 + KZGR(args, 1) : -1.0);
}
double LateForm(double a, double b) { return a * 10 + b; }
} // namespace

// The call step of a built-in with a numeric form is chosen when the code is prepared, from the
// call's argument count and the forms there then; in every loop mode: a call with another count
// than the form's runs the routine; an error the routine raises for arguments the form cannot take
// leaves the call as it does without a form; profiling switched on after preparation sends the
// two-real calls to the routine; a form given after preparation leaves the prepared call on the
// routine with the same result, and code prepared after it takes the form.
// A call that passes a built-in fewer values than it declares (optional arguments left out): the
// routine sees the count given and reads undefined past it, not the stack above the arguments.
TEST_F(VMCalls, ABuiltinGivenFewerValuesThanItDeclaresReadsUndefinedPastThem)
{
    auto kinds = [](RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
        RValue_SetReal(&r, argc * 100 + args[1].Kind() * 10 + args[2].Kind());
    };
    if (BuiltinIndex("test_three_kinds") < 0) Code_Function_Add("test_three_kinds", kinds, 3, false);
    VMScript& one = Script("threekindsone", ".args 1\npush.v arguments.argument0\ncall.i test_three_kinds/1\nret.v\n");
    const double expected = 100 + VALUE_UNDEFINED * 10 + VALUE_UNDEFINED;
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        SCOPED_TRACE(VMTest_LoopModeName(mode));
        EXPECT_EQ(Run(one, nullptr, {VMTest_Real(3)}).val, expected);
    }
}

TEST_F(VMCalls, BuiltinNumericFormStepIsChosenWhenTheCodeIsPrepared)
{
    AddPairBuiltin();
    AddNegBuiltin();
    if (BuiltinIndex("test_late") < 0) Code_Function_Add("test_late", Bi_Late, 2, false);
    VMScript& one = Script("pairone", ".args 2\npush.v arguments.argument0\ncall.i test_pair/1\nret.v\n");
    VMScript& three = Script("pairthree", ".args 2\npush.v arguments.argument1\npush.v arguments.argument0\n"
                                          "push.v arguments.argument0\ncall.i test_pair/3\nret.v\n");
    VMScript& negTwo = Script("negtwo", ".args 2\npush.v arguments.argument1\npush.v arguments.argument0\n"
                                        "call.i test_neg/2\nret.v\n");
    VMScript& pair = Script("pairtwo", ".args 2\npush.v arguments.argument1\npush.v arguments.argument0\n"
                                       "call.i test_pair/2\nret.v\n");
    const std::string lateText = ".args 2\npush.v arguments.argument1\npush.v arguments.argument0\ncall.i test_late/2\nret.v\n";
    VMScript& lateBefore = Script("latebefore", lateText);
    RValue word;
    RValue_SetString(&word, "abc");
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        SCOPED_TRACE(VMTest_LoopModeName(mode));
        const bool fast = mode != VMLoopMode::Debug;
        int runs = g_pairRoutineRuns;
        EXPECT_EQ(Run(one, nullptr, {VMTest_Real(3), VMTest_Real(1)}).val, 0.0); // (the routine's answer to one)
        EXPECT_EQ(Run(three, nullptr, {VMTest_Real(3), VMTest_Real(1)}).val, 0.0);
        EXPECT_EQ(g_pairRoutineRuns - runs, 2);
        EXPECT_EQ(Run(negTwo, nullptr, {VMTest_Real(3), VMTest_Real(1)}).val, -3.0);
        // The routine's error for a text that is no number, from the step's fallback.
        std::string got;
        try {
            RValue r;
            RValue args[2] = {word, VMTest_Real(1)};
            VM_ExecuteCode(&pair.desc, nullptr, nullptr, &r, nullptr, 2, args);
        } catch (KZVXLException& e) {
            got = VMTest_ExceptionMessage(e.value);
        }
        EXPECT_NE(got.find("Number (KZGR)"), std::string::npos) << got;
        // Prepared (above) while profiling was off, run while it is on: the routine's.
        runs = g_pairRoutineRuns;
        EXPECT_EQ(Run(pair, nullptr, {VMTest_Real(5), VMTest_Real(1)}).val, 3.0);
        EXPECT_EQ(g_pairRoutineRuns - runs, fast ? 0 : 1);
        StartProfiledFrame();
        ASSERT_TRUE(Profiler_Active());
        runs = g_pairRoutineRuns;
        EXPECT_EQ(Run(pair, nullptr, {VMTest_Real(5), VMTest_Real(1)}).val, 3.0);
        EXPECT_EQ(g_pairRoutineRuns - runs, 1);
        EndProfiledFrame();
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    // test_late had no form when lateBefore was prepared; it is given one now.
    EXPECT_EQ(Run(lateBefore, nullptr, {VMTest_Real(4), VMTest_Real(2)}).val, 42.0);
    Code_Function_SetRealForm2(Bi_Late, LateForm);
    VMScript& lateAfter = Script("lateafter", lateText);
    int runs = g_lateRoutineRuns;
    EXPECT_EQ(Run(lateBefore, nullptr, {VMTest_Real(4), VMTest_Real(2)}).val, 42.0);
    EXPECT_EQ(g_lateRoutineRuns - runs, 1);
    runs = g_lateRoutineRuns;
    EXPECT_EQ(Run(lateAfter, nullptr, {VMTest_Real(-4), VMTest_Real(0.5)}).val, -39.5);
    EXPECT_EQ(g_lateRoutineRuns - runs, 0);
    // The steps chosen (each call after its pushes of 8 bytes).
    EXPECT_EQ(one.buffer->fastOps[8 >> 2], VMOP_CALL_BUILTIN);
    EXPECT_EQ(three.buffer->fastOps[24 >> 2], VMOP_CALL_BUILTIN);
    EXPECT_EQ(negTwo.buffer->fastOps[16 >> 2], VMOP_CALL_BUILTIN);
    EXPECT_EQ(pair.buffer->fastOps[16 >> 2], VMOP_CALL_REAL2);
    EXPECT_EQ(lateBefore.buffer->fastOps[16 >> 2], VMOP_CALL_BUILTIN);
    EXPECT_EQ(lateAfter.buffer->fastOps[16 >> 2], VMOP_CALL_REAL2);
    Code_Function_Replace("test_late", Bi_Late); // (the form goes: later fixtures find it as added)
    RValue_Free(&word);
}

namespace {
// test_set_tolerance(t): sets the comparison tolerance, as a game's built-in does mid-run.
void Bi_SetTolerance(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Math_Epsilon = argc > 0 ? KZGR(args, 0) : 0.0;
    RValue_SetReal(&result, 0);
}
} // namespace

TEST_F(VMCalls, ComparisonsAfterABuiltinUseTheToleranceItSet)
{
    if (BuiltinIndex("test_set_tolerance") < 0) Code_Function_Add("test_set_tolerance", Bi_SetTolerance, 1, false);
    // 1 = 1.2 within 0.5, then not within 0.00001, in one run: 1 when both hold, 2 or 3 otherwise.
    VMScript& s = Script("tolerance", "push.d 0.5\nconv.d.v\ncall.i test_set_tolerance/1\npopz.v\n"
                                      "push.d 1.0\nconv.d.v\npush.d 1.2\nconv.d.v\nset.v.v eq\nbf apart\n"
                                      "push.d 1e-05\nconv.d.v\ncall.i test_set_tolerance/1\npopz.v\n"
                                      "push.d 1.0\nconv.d.v\npush.d 1.2\nconv.d.v\nset.v.v eq\nbt close\n"
                                      "push.d 1.0\nconv.d.v\nret.v\n"
                                      "apart:\npush.d 2.0\nconv.d.v\nret.v\n"
                                      "close:\npush.d 3.0\nconv.d.v\nret.v\n");
    double saved = Math_Epsilon;
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        RValue r = Run(s, nullptr, {});
        EXPECT_EQ(r.val, 1.0) << VMTest_LoopModeName(mode);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    Math_Epsilon = saved;
}

// An error under a debugger watch (here the evaluation's branch limit) ends its run where it is,
// two calls deep: the run ends at once instead of returning to its callers, and its finish lets go
// of the frames still pushed (the locals stack back where it was, no run left current), in every
// loop.
TEST_F(VMCalls, AWatchErrorInsideCallsEndsTheRunAndDropsItsFrames)
{
    // spin has a local of its own (slots on the locals stack) and never ends.
    Script("spin", ".args 1\npushi.e 0\npop.v.i local.n\nloop:\npushloc.v n\npush.e 1\nadd.i.v\npop.v.v local.n\nb loop\n");
    Script("mid", "pushi.e 1\nconv.i.v\ncall.i spin/1\npopz.v\npushi.e 5\nconv.i.v\nret.v\n");
    VMScript& outer = Script("outer", "pushi.e 0\npop.v.i local.k\ncall.i mid/0\npop.v.v local.k\npushi.e 9\nconv.i.v\nret.v\n");
    // (A call of a script with a local first: the locals stack is made on first use.)
    Script("one", "pushi.e 1\npop.v.i local.w\npushloc.v w\nret.v\n");
    EXPECT_EQ(Run(Script("warm", "call.i one/0\nret.v\n")).val, 1.0);
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        RValue* slotsTop = g_VMFrameSlots.top;
        g_VMWatchEvaluation = true;
        g_VMErrorFlag = false;
        VM_SetBranchLimit(5000);
        RValue r = Run(outer);
        VM_SetBranchLimit(0);
        g_VMWatchEvaluation = false;
        EXPECT_TRUE(g_VMErrorFlag) << VMTest_LoopModeName(mode);
        // (Neither mid's 5 nor outer's 9: nothing after the error ran.)
        EXPECT_NE(r.val, 5.0) << VMTest_LoopModeName(mode);
        EXPECT_NE(r.val, 9.0) << VMTest_LoopModeName(mode);
        EXPECT_EQ(g_VMFrameSlots.top, slotsTop) << VMTest_LoopModeName(mode);
        EXPECT_EQ(g_pCurrentExec, nullptr) << VMTest_LoopModeName(mode);
        g_VMErrorFlag = false;
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

namespace {
int32_t g_callRecords = -1, g_stackDepth = -1;
bool g_bottomMarked = false;
// test_frames(): walks the running run's records outward, counting the call frames (their mark)
// up to the bottom record (a mark of its own), and notes the debugger's depth.
void Bi_Frames(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(&result, 0);
    g_callRecords = 0;
    g_bottomMarked = false;
    const uint8_t* rec = g_pCurrentExec->frame;
    for (int32_t guard = 0; guard < 1000; ++guard) {
        const VMCallFrame f = VM_ReadFrame(rec);
        if (f.magic != kVMFrameMagic) {
            g_bottomMarked = f.magic == kVMBottomFrameMagic && !f.code && f.callerFrameDistance == -1;
            break;
        }
        ++g_callRecords;
        rec += f.callerFrameDistance;
    }
    g_stackDepth = VM_StackDepth();
}
// test_smash(): damages the mark of the running frame's record.
void Bi_Smash(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(&result, 0);
    VM_FRAME_PUT(g_pCurrentExec->frame, magic, uint32_t(0x12345678u));
}
} // namespace

// A run's bottom record and its call frames carry different marks, so a return tells them apart in
// one compare: a recursion five deep has six call records above the bottom one (the depth counts
// the run too), returns pop each and the run ends at the bottom; a record whose mark was damaged is
// no call frame's, and its return raises an error instead of popping it. In every loop mode.
TEST_F(VMCalls, ReturnsTellCallFramesFromTheBottomRecordByTheirMark)
{
    if (BuiltinIndex("test_frames") < 0) Code_Function_Add("test_frames", Bi_Frames, 0, false);
    if (BuiltinIndex("test_smash") < 0) Code_Function_Add("test_smash", Bi_Smash, 0, false);
    Script("down", ".args 1\npush.v arguments.argument0\npushi.e 0\nconv.i.v\nset.v.v gt\nbt more\n"
                   "call.i test_frames/0\nret.v\n"
                   "more:\npush.v arguments.argument0\npushi.e 1\nsub.i.v\ncall.i down/1\npushi.e 1\nadd.i.v\nret.v\n");
    VMScript& top = Script("top", "pushi.e 5\nconv.i.v\ncall.i down/1\nret.v\n");
    Script("broken", ".args 2\ncall.i test_smash/0\npopz.v\npush.v arguments.argument0\nret.v\n");
    VMScript& caller = Script("caller", "pushi.e 1\nconv.i.v\npushi.e 2\nconv.i.v\ncall.i broken/2\npushi.e 7\nconv.i.v\nadd.v.v\nret.v\n");
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        g_callRecords = g_stackDepth = -1;
        g_VMErrorFlag = false;
        RValue r = Run(top);
        EXPECT_EQ(r.val, 5.0) << m;
        EXPECT_EQ(g_callRecords, 6) << m;
        EXPECT_TRUE(g_bottomMarked) << m;
        EXPECT_EQ(g_stackDepth, 7) << m;
        EXPECT_FALSE(g_VMErrorFlag) << m;

        RValue* slotsTop = g_VMFrameSlots.top;
        std::string error;
        try {
            Run(caller);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // (The error, not 2 + 7: nothing after the damaged return ran.)
        EXPECT_NE(error.find("VM stack corrupt in broken"), std::string::npos) << m << ": " << error;
        EXPECT_EQ(g_VMFrameSlots.top, slotsTop) << m;
        EXPECT_EQ(g_pCurrentExec, nullptr) << m;
        g_VMErrorFlag = false;
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

namespace {
// The calls of the nodes with id `id` anywhere in the profiler's tree.
uint64_t ProfiledCalls(uint32_t id)
{
    uint64_t calls = 0;
    for (int32_t i = 0; i < Profiler::NodeCount(); ++i)
        if (Profiler::Node(i)->id == id) calls += Profiler::Node(i)->calls;
    return calls;
}
// Whether node `child` hangs directly under node `parent`.
bool ProfiledChildOf(int32_t parent, int32_t child)
{
    for (int32_t k = Profiler::Node(parent)->firstChild; k >= 0; k = Profiler::Node(k)->nextSibling)
        if (k == child) return true;
    return false;
}
} // namespace

// While profiling, a script called from byte code is a region of its code entry, nested under its
// caller's: a recursion makes a chain of nodes and counts every call; frames left by a throw (caught
// in an outer frame, or leaving the run) close their regions, so what opens next hangs under the
// region that was open before the run; repeated calls from native code are regions of their own.
// Code that is no code entry opens none. In every loop mode.
TEST_F(VMCalls, ScriptCallsAreProfilerRegionsOfTheirCodeEntries)
{
    Script("fib", kFib);
    VMScript& fib = Script("fib", kFib);
    fib.desc.codeIndex = 41;
    VMScript& thrower = Script("thrower", "push.s \"x\"\nconv.s.v\ncall.i test_throw/1\nret.v\n");
    thrower.desc.codeIndex = 42;
    VMScript& mid = Script("mid", "call.i thrower/0\nret.v\n");
    mid.desc.codeIndex = 43;
    VMScript& bare = Script("bare", "call.i mid/0\nret.v\n");
    const std::string text = "push.i CATCH\nconv.i.v\npush.i -1\nconv.i.v\ncall.i try_hook/2\npopz.v\n"
                             "call.i mid/0\npopz.v\n"
                             "call.i try_end/0\npopz.v\npushi.e 1\nconv.i.v\nret.v\n"
                             "pushi.e 30001\npopz.i\nret.v\n";
    VMScript& probe = Script("caught", std::string(text).replace(text.find("CATCH"), 5, "0"));
    const int32_t off = MarkerOffset(probe, 30001) - 4;
    VMScript& caught = Script("caught", std::string(text).replace(text.find("CATCH"), 5, std::to_string(off)));
    const uint32_t fibId = kProfilerKindCode << 28 | 41u;
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        StartProfiledFrame();
        ASSERT_TRUE(Profiler_Active());
        RValue arg;
        RValue_InitReal(&arg, 5);
        EXPECT_EQ(Run(fib, nullptr, {arg}).val, 5.0) << VMTest_LoopModeName(mode);
        // fib(5) is one run whose byte code makes 14 more calls: four levels of nodes below the root.
        EXPECT_EQ(ProfiledCalls(fibId), 14u) << VMTest_LoopModeName(mode);
        int32_t depth = 0;
        for (int32_t n = Profiler::Node(0)->firstChild; n >= 0; n = Profiler::Node(n)->firstChild) {
            EXPECT_EQ(Profiler::Node(n)->id, fibId) << VMTest_LoopModeName(mode);
            ++depth;
        }
        EXPECT_EQ(depth, 4) << VMTest_LoopModeName(mode);

        // Thrown through two profiled frames, caught by the run's own code, then leaving the run.
        EXPECT_NE(VMTest_ExceptionMessage(Run(caught)).find("thrown from a built-in"), std::string::npos);
        EXPECT_NE(RunError(bare).find("thrown from a built-in: x"), std::string::npos);
        EXPECT_EQ(ProfiledCalls(kProfilerKindCode << 28 | 42u), 2u) << VMTest_LoopModeName(mode);
        EXPECT_EQ(ProfiledCalls(kProfilerKindCode << 28 | 43u), 2u) << VMTest_LoopModeName(mode);
        const int32_t after = Profiler::FindOrAddChild(kProfilerKindEngine, kProfRegionHandleOther);
        EXPECT_TRUE(ProfiledChildOf(0, after)) << VMTest_LoopModeName(mode);
        // The scripts without a code entry (the callers above) made no node of kind 1 but fib's,
        // the thrower's and mid's.
        for (int32_t i = 1; i < Profiler::NodeCount(); ++i) {
            const uint32_t id = Profiler::Node(i)->id;
            if (id >> 28 != kProfilerKindCode) continue;
            EXPECT_TRUE(id == fibId || id == (kProfilerKindCode << 28 | 42u) || id == (kProfilerKindCode << 28 | 43u))
                << std::hex << id;
        }
        // Calls from native code on one run record (a sort's comparison) are regions too.
        VMRepeatedCall* repeated = VM_BeginRepeatedCall(&fib.desc, nullptr, nullptr, 1);
        ASSERT_NE(repeated, nullptr);
        const uint64_t before = ProfiledCalls(fibId);
        for (int k = 0; k < 3; ++k) {
            RValue one, out;
            RValue_InitReal(&one, 1);
            VM_RepeatedCall(repeated, &out, &one);
            EXPECT_EQ(out.val, 1.0);
        }
        VM_EndRepeatedCall(repeated);
        EXPECT_EQ(ProfiledCalls(fibId) - before, 3u) << VMTest_LoopModeName(mode);
        EndProfiledFrame();
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}
