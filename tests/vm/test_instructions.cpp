// Instruction semantics (arithmetic, logic, conversion, comparison) as case tables over assembled
// code, run under both dispatch modes of the fast loop.
#include "VMTestSupport.h"
#include "runner/value/Compare.h"
#include "runner/value/ValueConvert.h"
#include "runner/vm/VM_Internal.h"
#include "runner/function/Function_Array.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <sys/mman.h>

namespace {

struct Case {
    const char* code;   // leaves one value on top
    uint32_t kind;      // expected kind
    double real;        // expected number (real, bool, int32, int64 kinds)
    const char* text;   // expected text for strings (null otherwise)
};

// A grid [[1]] made outside any run, its records given the owner tokens.
RValue OneByOneGrid(ScriptArray** outer, ScriptArray** inner, int64_t outerOwner, int64_t innerOwner)
{
    RValue grid, row, one;
    *outer = Array_MakeValue(&grid, nullptr);
    *inner = Array_MakeValue(&row, nullptr);
    RValue_InitReal(&one, 1);
    Array_SetElement(&row, &one, nullptr, 0);
    Array_SetElement(&grid, &row, nullptr, 0); // the grid's copy of the row stays when row goes
    (*outer)->owner = outerOwner;
    (*inner)->owner = innerOwner;
    return grid;
}

class VMInstr : public VMTest {
protected:
    // Runs code in the debug loop, then in every loop mode: each gives the debug loop's result and
    // counts the same taken branches (where messages are pumped). Returns the debug loop's result.
    RValue SameInEveryLoopMode(const char* name, const std::string& code, KZObjectBase* self = nullptr)
    {
        VMTest_SetLoopMode(VMLoopMode::Debug);
        uint32_t before = VM_BranchCount();
        RValue want = Run(Script(name, code), self);
        const uint32_t wantBranches = VM_BranchCount() - before;
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            before = VM_BranchCount();
            RValue r = Run(Script(name, code), self);
            const char* m = VMTest_LoopModeName(mode);
            EXPECT_EQ(VM_BranchCount() - before, wantBranches) << m;
            EXPECT_EQ(r.Kind(), want.Kind()) << m;
            if (r.Kind() == want.Kind()) {
                if (want.Kind() == VALUE_INT64) EXPECT_EQ(r.v64, want.v64) << m;
                else if (want.Kind() == VALUE_STRING) EXPECT_STREQ(RValue_StringOrEmpty(&r), RValue_StringOrEmpty(&want)) << m;
                else if (std::isnan(want.val)) EXPECT_TRUE(std::isnan(r.val)) << m;
                else EXPECT_EQ(r.val, want.val) << m;
            }
            RValue_Free(&r);
        }
        return want;
    }
    // Runs the case in every loop mode (goto and switch dispatch, with and without fused steps, and
    // the debug loop): the fast paths must give what the handlers give.
    // self: the run's self (arrays a run makes are owned by it; without one the in-place element
    // steps never apply).
    void Check(const Case& c, KZObjectBase* self = nullptr)
    {
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            VMScript& s = Script("case", c.code);
            RValue r = Run(s, self);
            const char* m = VMTest_LoopModeName(mode);
            ASSERT_EQ(r.Kind(), c.kind) << c.code << " (" << m << ")";
            if (c.text) {
                EXPECT_STREQ(RValue_StringOrEmpty(&r), c.text) << c.code << " (" << m << ")";
            } else if (c.kind == VALUE_INT32) {
                EXPECT_EQ(r.v32, int32_t(c.real)) << c.code << " (" << m << ")";
            } else if (c.kind == VALUE_INT64) {
                EXPECT_EQ(r.v64, int64_t(c.real)) << c.code << " (" << m << ")";
            } else if (std::isinf(c.real)) {
                EXPECT_TRUE(std::isinf(r.val)) << c.code << " (" << m << ")";
            } else if (std::isnan(c.real)) {
                EXPECT_TRUE(std::isnan(r.val)) << c.code << " (" << m << ")";
            } else {
                EXPECT_DOUBLE_EQ(r.val, c.real) << c.code << " (" << m << ")";
                EXPECT_EQ(std::signbit(r.val), std::signbit(c.real)) << c.code << " (" << m << ")";
            }
        }
        VMTest_SetLoopMode(VMLoopMode::Goto);
    }

    // Runs code over two real arguments in every loop mode: a real result, `expect`.
    void CheckRealPair(const char* code, double a0, double a1, double expect)
    {
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            VMScript& s = Script("pair", code);
            RValue r = Run(s, nullptr, {VMTest_Real(a0), VMTest_Real(a1)});
            EXPECT_EQ(r.Kind(), VALUE_REAL) << code << " (" << VMTest_LoopModeName(mode) << ")";
            EXPECT_EQ(r.val, expect) << code << " (" << VMTest_LoopModeName(mode) << ")";
        }
        VMTest_SetLoopMode(VMLoopMode::Goto);
    }

    // Runs code adding two arguments in every loop mode over operands that are not both reals,
    // which take the general operations: true and 2 give the real 3 (a bool counts as its number);
    // the texts "ab" and "cd" join into `joined`.
    void CheckGeneralPairAddition(const char* code, const char* joined)
    {
        RValue yes, a, b;
        RValue_SetBool(&yes, true);
        RValue_SetString(&a, "ab");
        RValue_SetString(&b, "cd");
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            VMScript& s = Script("pair", code);
            RValue r = Run(s, nullptr, {yes, VMTest_Real(2)});
            EXPECT_EQ(r.Kind(), VALUE_REAL) << code << " (" << VMTest_LoopModeName(mode) << ")";
            EXPECT_EQ(r.val, 3.0) << code << " (" << VMTest_LoopModeName(mode) << ")";
            RValue j = Run(s, nullptr, {a, b});
            ASSERT_EQ(j.Kind(), VALUE_STRING) << code << " (" << VMTest_LoopModeName(mode) << ")";
            EXPECT_STREQ(RValue_StringOrEmpty(&j), joined) << code << " (" << VMTest_LoopModeName(mode) << ")";
            RValue_Free(&j);
        }
        RValue_Free(&a);
        RValue_Free(&b);
        VMTest_SetLoopMode(VMLoopMode::Goto);
    }
};

TEST_F(VMInstr, TwoOperandTable)
{
    const Case cases[] = {
        {"push.d 1.5\npush.s \"2.7\"\nadd.s.d\nconv.d.v\nret.v", VALUE_REAL, 3.5, nullptr},
        {"push.d 10\npush.s \"4\"\nsub.s.d\nconv.d.v\nret.v", VALUE_REAL, 6, nullptr},
        {"push.i 3\npush.s \"ab\"\nmul.s.i\nconv.s.v\nret.v", VALUE_STRING, 0, "ababab"},
        {"push.i 0\npush.s \"ab\"\nmul.s.i\nconv.s.v\nret.v", VALUE_STRING, 0, ""},
        {"push.s \"foo\"\npush.s \"bar\"\nadd.s.s\nconv.s.v\nret.v", VALUE_STRING, 0, "foobar"},
        {"push.i 7\npush.i 2\ndiv.i.i\nconv.i.v\nret.v", VALUE_REAL, 3, nullptr},
        {"push.d 7\npush.d 2\ndiv.d.d\nconv.d.v\nret.v", VALUE_REAL, 3.5, nullptr},
        {"push.d 1\npush.d 0\ndiv.d.d\nconv.d.v\nret.v", VALUE_REAL, INFINITY, nullptr},
        {"push.d 7.9\npush.d 2.5\nrem.d.d\nconv.d.v\nret.v", VALUE_REAL, 3, nullptr},
        {"push.d 7.5\npush.d 2\nmod.d.d\nconv.d.v\nret.v", VALUE_REAL, 1.5, nullptr},
        {"push.i -7\npush.i 2\nmod.i.i\nconv.i.v\nret.v", VALUE_REAL, -1, nullptr},
        {"push.i 6\npush.i 3\nand.i.i\nconv.i.v\nret.v", VALUE_REAL, 2, nullptr},
        {"push.i 6\npush.i 3\nor.i.i\nconv.i.v\nret.v", VALUE_REAL, 7, nullptr},
        {"push.i 6\npush.i 3\nxor.i.i\nconv.i.v\nret.v", VALUE_REAL, 5, nullptr},
        {"push.i 1\npush.i 33\nshl.i.i\nconv.i.v\nret.v", VALUE_REAL, 2, nullptr},
        {"push.i -8\npush.i 1\nshr.i.i\nconv.i.v\nret.v", VALUE_REAL, -4, nullptr},
        {"push.d -8\npush.d 1\nshr.d.d\nconv.d.v\nret.v", VALUE_REAL, 18446744073709551612.0, nullptr},
        {"push.l 5\npush.i 2\nmul.i.l\nconv.l.v\nret.v", VALUE_INT64, 10, nullptr},
        {"push.b true\npush.b false\nor.b.b\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.b true\npush.b true\nxor.b.b\nconv.b.v\nret.v", VALUE_BOOL, 0, nullptr},
        // Values: results become 16-byte values of the result's kind.
        {"push.i 2\nconv.i.v\npush.i 5\nconv.i.v\nadd.v.v\nret.v", VALUE_REAL, 7, nullptr},
        {"push.i 2\nconv.i.v\npush.i 5\nsub.i.v\nret.v", VALUE_REAL, -3, nullptr},
        {"push.l 9\nconv.l.v\npush.i 2\ndiv.i.v\nret.v", VALUE_INT64, 4, nullptr},
    };
    for (const Case& c : cases) Check(c);
}

TEST_F(VMInstr, UnaryAndConversionTable)
{
    const Case cases[] = {
        {"push.b true\nconv.b.v\nneg.v\nret.v", VALUE_BOOL, -1, nullptr},
        {"push.b false\nnot.b\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.b true\nconv.b.v\nnot.v\nret.v", VALUE_REAL, -2, nullptr},
        {"push.s \"4\"\nneg.s\nret.v", VALUE_REAL, -4, nullptr},
        {"push.i 5\nneg.i\nconv.i.v\nret.v", VALUE_REAL, -5, nullptr},
        {"push.d 0.5\nconv.d.b\nconv.b.v\nret.v", VALUE_BOOL, 0, nullptr},
        {"push.d 0.51\nconv.d.b\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.f 2.7\nconv.f.d\nconv.d.v\nret.v", VALUE_REAL, 2, nullptr},
        {"push.b true\nconv.b.s\nconv.s.v\nret.v", VALUE_STRING, 0, "true"},
        {"push.i 42\nconv.i.s\nconv.s.v\nret.v", VALUE_STRING, 0, "42"},
        {"push.s \"12\"\nconv.s.i\nconv.i.v\nret.v", VALUE_REAL, 12, nullptr},
        {"push.s \"TRUE\"\nconv.s.b\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.l 7\nconv.l.v\nret.v", VALUE_INT64, 7, nullptr},
    };
    for (const Case& c : cases) Check(c);
}

TEST_F(VMInstr, ComparisonTable)
{
    const Case cases[] = {
        {"push.d 0.1\npush.d 0.2\nadd.d.d\npush.d 0.3\nset.d.d eq\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.d 1\npush.d 1.00002\nset.d.d eq\nconv.b.v\nret.v", VALUE_BOOL, 0, nullptr},
        {"push.s \"abc\"\npush.s \"abd\"\nset.s.s lt\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"pushi.e 1\nconv.i.v\npushi.e 2\nconv.i.v\nset.v.v gt\nconv.b.v\nret.v", VALUE_BOOL, 0, nullptr},
        {"push.s \"10\"\npush.i 10\nset.i.s eq\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.s \"x\"\npush.i 10\nset.i.s ne\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.i 3\npush.l 3\nset.l.i ge\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
    };
    for (const Case& c : cases) Check(c);
}

TEST_F(VMInstr, UndefinedComparisons)
{
    // undefined == undefined is true; undefined == 0 is false and != 0 true.
    VMScript& s1 = Script("u1", "call.i test_throw/0\n");
    (void)s1;
    const char* undef = "exit.e\n";
    (void)undef;
    auto r = [&](const char* code) {
        VMScript& s = Script("u", code);
        return Run(s);
    };
    RValue a = r("push.v arguments.argument0\npush.v arguments.argument1\nset.v.v eq\nconv.b.v\nret.v");
    EXPECT_EQ(a.Kind(), VALUE_BOOL);
    EXPECT_EQ(a.val, 1.0);
    RValue b = r("push.v arguments.argument0\npushi.e 0\nconv.i.v\nset.v.v eq\nconv.b.v\nret.v");
    EXPECT_EQ(b.val, 0.0);
    RValue c = r("push.v arguments.argument0\npushi.e 0\nconv.i.v\nset.v.v ne\nconv.b.v\nret.v");
    EXPECT_EQ(c.val, 1.0);
}

TEST_F(VMInstr, ErrorTexts)
{
    struct E {
        const char* code;
        const char* message;
    } cases[] = {
        {"push.s \"a\"\npush.d 1\nadd.d.s\n", "DoAdd :: Execution Error"},
        // A pair that is always an error is reported when it runs, whatever the code after it
        // takes as its result (a compiler lays that out for the type it meant to have).
        {"push.s \"a\"\npush.d 1\nadd.d.s\nconv.d.v\nret.v\n", "DoAdd :: Execution Error"},
        {"push.s \"ab\"\npush.i 3\nmul.i.s\nconv.s.v\nret.v\n", "DoMul :: Execution Error"},
        {"push.b true\npush.d 6\nxor.d.b\nconv.d.v\nret.v\n", "DoXor :: Execution Error"},
        {"push.f 1\npush.f 2\nsub.f.f\npop.v.f local.q\n", "DoSub:: Execution Error"},
        {"push.d 10\npush.s \"x\"\nsub.s.d\n", "unable to convert string \"x\" to float"},
        {"push.i 7\npush.i 0\ndiv.i.i\n", "DoDiv :: Divide by zero"},
        {"push.d 1\npush.d 0.4\nrem.d.d\n", "DoRem :: Divide by zero"},
        {"push.i 7\npush.i 0\nmod.i.i\n", "DoMod :: Divide by zero"},
        {"push.v arguments.argument0\npush.d 1\nadd.d.v\n", "DoAdd :2: undefined value"},
        {"push.d 1\npush.v arguments.argument0\nsub.v.d\n", "DoSub :1: undefined value"},
        {"push.v arguments.argument0\nneg.v\n", "DoNeg :1: undefined value"},
        {"push.v arguments.argument0\nconv.v.d\n", "DoConv :1: illegal undefined/null use"},
        {"push.f 1\npush.f 2\nadd.f.f\n", "DoAdd :: Execution Error"},
        {"push.v self.nothing\n", "Variable self.nothing(%d, -2147483648) not set before reading it."},
        {".locals 1\npushloc.v q\n", "local variable q(%q) not set before reading it."},
        {"break.e -99\n", "Unhandled break instruction ff0fff9d"},
        {"pushi.e -1\nchkindex\n", "Array index must be positive"},
        // The struct form of a with-statement over a value that is no object.
        {"pushi.e 3\nconv.i.v\npushenv struct d\nb:\nd:\npopenv b\n", "FOo"},
        {"pushi.e -5\npushenv d\nb:\nd:\npopenv b\n", "Cannot use global in with statement"},
        {"push.i 32000\nchkindex\n", "Array index must be < 32000"},
        // The typed steps leave every error to their handlers.
        {"pushi.e 7\nconv.i.v\npushi.e 0\nmod.i.v\n", "DoMod :: Divide by zero"},
        {"push.d 7\nconv.d.v\npush.d 0.00000000001\nconv.d.v\nmod.v.v\n", "DoMod :: Divide by zero"},
        {"pushi.e 7\nconv.i.v\npushi.e 0\nrem.i.v\n", "DoRem :: Divide by zero"},
        {"push.d 7\nconv.d.v\npush.d 0.5\nconv.d.v\nrem.v.v\n", "DoRem :: Divide by zero"},
        {"push.v arguments.argument0\npushi.e 2\nmod.i.v\n", "DoMod :2: undefined value"},
        {"push.v arguments.argument0\npushi.e 2\nrem.i.v\n", "DoRem :2: undefined value"},
        {"push.v arguments.argument0\npushi.e 2\nshl.i.v\n", "DoShl :2: undefined value"},
        {"push.v arguments.argument0\npushi.e 2\nxor.i.v\n", "DoXor :2: undefined value"},
        {"push.d 7.5\nconv.d.v\npushi.e 0\nmod.i.v\n", "DoMod :: Divide by zero"},
        {"push.v arguments.argument0\npush.i 2\nmul.i.v\n", "undefined value"},
        {".locals 1\npushloc.v q\npushi.e 2\nadd.i.v\n", "local variable q(%q) not set before reading it."},
        {".locals 1\npushloc.v q\npushi.e 2\nset.i.v lt\nbt x\nx:\n", "local variable q(%q) not set before reading it."},
        // An arithmetic result handed on to a constant operation that fails: the handler reports it.
        {"pushi.e 7\npop.v.i local.x\npushloc.v x\npushi.e 1\nadd.i.v\npushi.e 0\nmod.i.v\n", "DoMod :: Divide by zero"},
        {"pushi.e 7\npop.v.i local.x\npushloc.v x\npushi.e 0\nmod.i.v\n", "DoMod :: Divide by zero"},
        // A statement of bit operations whose rem or mod fails, or whose local is undefined or unset.
        {"pushi.e 7\npop.v.i local.x\npushloc.v x\npushi.e 3\nand.i.v\npushi.e 0\nrem.i.v\npop.v.v local.x\n", "DoRem :: Divide by zero"},
        {"pushi.e 7\npop.v.i local.x\npushloc.v x\npushi.e 3\nor.i.v\npushi.e 0\nmod.i.v\npop.v.v local.x\n", "DoMod :: Divide by zero"},
        {"push.v arguments.argument0\npop.v.v local.x\npushloc.v x\npushi.e 1\nand.i.v\npushi.e 2\nor.i.v\npop.v.v local.x\n",
         "DoAnd :2: undefined value"},
        {".locals 1\npushloc.v q\npushi.e 1\nand.i.v\npushi.e 2\nxor.i.v\npop.v.v local.q\n", "local variable q(%q) not set before reading it."},
    };
    int32_t nothing = Variable_GetOrAddSlot("nothing");
    int32_t q = Variable_GetOrAddSlot("q"); // locals are numbered by the game's variable table
    KZObjectBase* self = NewStruct();
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        for (auto& c : cases) {
            VMScript& s = Script("err", c.code);
            std::string expected = c.message;
            char buf[256];
            snprintf(buf, sizeof buf, c.message, nothing);
            if (expected.find("%d") != std::string::npos) expected = buf;
            if (size_t at = expected.find("%q"); at != std::string::npos) expected.replace(at, 2, std::to_string(q));
            std::string got = RunError(s, self);
            EXPECT_NE(got.find(expected), std::string::npos) << c.code << " gave: " << got << " (" << VMTest_LoopModeName(mode) << ")";
        }
    }
}

// A string record keeps its length in 31 bits, so joining two texts whose lengths add up past that
// is refused as the repetition of a text is, instead of making a record whose length was cut. The
// operands are long texts of zero pages that are never touched: the check comes before any copy.
TEST_F(VMInstr, JoiningTextsBeyondTheLengthOfAStringIsRefused)
{
    constexpr size_t kLength = 1100000000; // two of them pass 2^31 bytes
    void* block = mmap(nullptr, kLength + 1, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    // A constant record: its text is not freed with it. It ends with a zero byte, as every byte does.
    SharedString* record = SharedString_CreateConst(static_cast<const char*>(block));
    ASSERT_NE(record, nullptr);
    record->length = int32_t(uint32_t(kLength) | kSharedStringConstBit);
    RValue text;
    text.kind = VALUE_STRING;
    text.str = record; // the value holds the record's one count
    KZObjectBase* self = NewStruct();
    VMTest_SetMember(self, "long", text);
    RValue_Free(&text);
    VMScript& s = Script("join", "push.v self.long\npush.v self.long\nadd.v.v\nret.v\n");
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        EXPECT_NE(RunError(s, self).find("DoAdd :: Execution Error"), std::string::npos) << VMTest_LoopModeName(mode);
    }
    RValue none;
    VMTest_SetMember(self, "long", none); // the record goes before its text
    munmap(block, kLength + 1);
}

// The typed single-instruction steps: arithmetic over double, int32 and value items in every pair
// a compiler emits, rem and mod with their integer path (negative, zero-signed and non-integer
// operands keep the real remainder's results), compares, conversions and item stores into locals;
// values that are not reals (strings, bools, undefined) go to the handlers.
TEST_F(VMInstr, TypedStepsTable)
{
    const Case cases[] = {
        // mod: integer operands through integers, the result fmod's (sign of the left operand).
        {"pushi.e 7\nconv.i.v\npushi.e 3\nmod.i.v\nret.v", VALUE_REAL, 1, nullptr},
        {"pushi.e -7\nconv.i.v\npushi.e 3\nmod.i.v\nret.v", VALUE_REAL, -1, nullptr},
        {"pushi.e 7\nconv.i.v\npushi.e -3\nmod.i.v\nret.v", VALUE_REAL, 1, nullptr},
        {"pushi.e -6\nconv.i.v\npushi.e 3\nmod.i.v\nret.v", VALUE_REAL, -0.0, nullptr},
        {"pushi.e 6\nconv.i.v\npushi.e -1\nmod.i.v\nret.v", VALUE_REAL, 0.0, nullptr},
        {"push.d 7.5\nconv.d.v\npush.d 2\nconv.d.v\nmod.v.v\nret.v", VALUE_REAL, 1.5, nullptr},
        {"push.d -7.5\nconv.d.v\npushi.e 2\nmod.i.v\nret.v", VALUE_REAL, -1.5, nullptr},
        {"push.d 6000000000\nconv.d.v\npush.i 7\nmod.i.v\nret.v", VALUE_REAL, 6000000000.0 - 7.0 * 857142857.0, nullptr},
        {"push.d 10\nconv.d.v\npush.d 4\nmod.d.v\nret.v", VALUE_REAL, 2, nullptr},
        // The int32 range's edges, as left operand and as divisor; NaN and a zero's sign kept; a bool.
        {"push.d -2147483648\nconv.d.v\npush.i 7\nmod.i.v\nret.v", VALUE_REAL, -2, nullptr},
        {"push.d 2147483648\nconv.d.v\npush.i 7\nmod.i.v\nret.v", VALUE_REAL, 2, nullptr},
        {"push.i 5\nconv.i.v\npush.i -2147483648\nmod.i.v\nret.v", VALUE_REAL, 5, nullptr},
        {"push.d -2147483648\nconv.d.v\npush.i -2147483648\nmod.i.v\nret.v", VALUE_REAL, -0.0, nullptr},
        {"push.d 0\nconv.d.v\npush.d 0\nconv.d.v\ndiv.v.v\npushi.e 3\nmod.i.v\nret.v", VALUE_REAL, NAN, nullptr},
        {"push.d -0.0\nconv.d.v\npushi.e 3\nmod.i.v\nret.v", VALUE_REAL, -0.0, nullptr},
        {"push.d 7\nconv.d.v\npush.d 2.5\nconv.d.v\nmod.v.v\nret.v", VALUE_REAL, 2, nullptr},
        {"push.b true\nconv.b.v\npushi.e 2\nmod.i.v\nret.v", VALUE_REAL, 1, nullptr},
        // A local's mod by an int32 constant (pushi.e, push.i) takes the integer remainder for a whole
        // local straight away: the same results, fmod's for the rest (beyond int32, fractions, NaN).
        {"push.d -6\npop.v.d local.x\npushloc.v x\npushi.e 3\nmod.i.v\nret.v", VALUE_REAL, -0.0, nullptr},
        {"push.d -7\npop.v.d local.x\npushloc.v x\npush.i 3\nmod.i.v\nret.v", VALUE_REAL, -1, nullptr},
        {"push.d 7\npop.v.d local.x\npushloc.v x\npushi.e -3\nmod.i.v\nret.v", VALUE_REAL, 1, nullptr},
        {"push.d 7.5\npop.v.d local.x\npushloc.v x\npushi.e -2\nmod.i.v\nret.v", VALUE_REAL, 1.5, nullptr},
        {"push.d 6000000000\npop.v.d local.x\npushloc.v x\npush.i 7\nmod.i.v\nret.v", VALUE_REAL, 6000000000.0 - 7.0 * 857142857.0,
         nullptr},
        {"push.d -2147483648\npop.v.d local.x\npushloc.v x\npush.i -2147483648\nmod.i.v\nret.v", VALUE_REAL, -0.0, nullptr},
        {"push.d 0\npush.d 0\ndiv.d.d\npop.v.d local.x\npushloc.v x\npushi.e 3\nmod.i.v\nret.v", VALUE_REAL, NAN, nullptr},
        {"push.d 7\npop.v.d local.x\npushloc.v x\npush.d 2.5\nmod.d.v\nret.v", VALUE_REAL, 2, nullptr},
        {"push.i 7\npush.i 3\nmod.i.i\nconv.i.v\nret.v", VALUE_REAL, 1, nullptr},
        {"push.d 7.5\npush.i 2\nmod.i.d\nconv.d.v\nret.v", VALUE_REAL, 1.5, nullptr},
        // Divisors of power-of-two size take masks instead of a division: the same signs and zeros.
        {"pushi.e -7\nconv.i.v\npushi.e 4\nmod.i.v\nret.v", VALUE_REAL, -3, nullptr},
        {"pushi.e 7\nconv.i.v\npushi.e -4\nmod.i.v\nret.v", VALUE_REAL, 3, nullptr},
        {"pushi.e -8\nconv.i.v\npushi.e 4\nmod.i.v\nret.v", VALUE_REAL, -0.0, nullptr},
        {"pushi.e -5\nconv.i.v\npushi.e 1\nmod.i.v\nret.v", VALUE_REAL, -0.0, nullptr},
        {"push.i -2147483647\nconv.i.v\npush.i 1073741824\nmod.i.v\nret.v", VALUE_REAL, -1073741823, nullptr},
        {"push.i 2147483647\nconv.i.v\npush.i -2147483647\nmod.i.v\nret.v", VALUE_REAL, 0.0, nullptr},
        {"push.d -7\nconv.d.v\npush.d -2\nconv.d.v\nrem.v.v\nret.v", VALUE_REAL, 3, nullptr},
        {"push.d 7\nconv.d.v\npush.d -2\nconv.d.v\nrem.v.v\nret.v", VALUE_REAL, -3, nullptr},
        {"push.d -1\nconv.d.v\npush.d 4\nconv.d.v\nrem.v.v\nret.v", VALUE_REAL, 0.0, nullptr},
        {"push.d -8000000003\nconv.d.v\npush.d 8\nconv.d.v\nrem.v.v\nret.v", VALUE_REAL, -1000000000, nullptr},
        {"push.d 8000000000\nconv.d.v\npush.d -3\nconv.d.v\nrem.v.v\nret.v", VALUE_REAL, -2666666666, nullptr},
        {"push.d 4611686018427387904\nconv.d.v\npush.d -4611686018427387904\nconv.d.v\nrem.v.v\nret.v", VALUE_REAL, -1, nullptr},
        {"push.d -2147483648\nconv.d.v\npush.d -1\nconv.d.v\nrem.v.v\nret.v", VALUE_REAL, 2147483648.0, nullptr},
        // rem: the truncated quotient, as a real for reals.
        {"pushi.e -7\nconv.i.v\npushi.e 2\nrem.i.v\nret.v", VALUE_REAL, -3, nullptr},
        {"push.d 7.9\nconv.d.v\npush.d 2.5\nconv.d.v\nrem.v.v\nret.v", VALUE_REAL, 3, nullptr},
        {"push.i 7\npush.d 2.9\nrem.d.i\nconv.d.v\nret.v", VALUE_REAL, 3, nullptr},
        {"push.i -7\npush.i 2\nrem.i.i\nconv.i.v\nret.v", VALUE_REAL, -3, nullptr},
        {"push.d 7.9\nconv.d.v\npush.i -2\nrem.i.v\nret.v", VALUE_REAL, -3, nullptr},
        {"push.d -2147483648\nconv.d.v\npush.i -1\nrem.i.v\nret.v", VALUE_REAL, 2147483648.0, nullptr},
        {"push.d 8000000000\nconv.d.v\npush.i -2147483648\nrem.i.v\nret.v", VALUE_REAL, -3, nullptr},
        // div: a real for reals whatever the types (no zero test), an int32 quotient for two int32s.
        {"pushi.e 7\nconv.i.v\npushi.e 2\ndiv.i.v\nret.v", VALUE_REAL, 3.5, nullptr},
        {"pushi.e 1\nconv.i.v\npushi.e 0\ndiv.i.v\nret.v", VALUE_REAL, INFINITY, nullptr},
        {"push.i 7\npush.i 2\ndiv.i.i\nconv.i.v\nret.v", VALUE_REAL, 3, nullptr},
        // Other pairs: double items stay double items, a value makes a real value.
        {"push.d 1.5\npush.i 2\nmul.i.d\nconv.d.v\nret.v", VALUE_REAL, 3, nullptr},
        {"push.i 2\npush.d 1.5\nsub.d.i\nconv.d.v\nret.v", VALUE_REAL, 0.5, nullptr},
        {"pushi.e 3\npushi.e 4\nconv.i.v\nmul.v.i\nret.v", VALUE_REAL, 12, nullptr},
        {"push.d 0.5\npushi.e 4\nconv.i.v\nadd.v.d\nret.v", VALUE_REAL, 4.5, nullptr},
        {"pushi.e 4\nconv.i.v\npush.d 0.25\nsub.d.v\nret.v", VALUE_REAL, 3.75, nullptr},
        {"push.i 2147483647\npush.i 1\nadd.i.i\nconv.i.v\nret.v", VALUE_REAL, -2147483648.0, nullptr},
        // Bool values count as reals; strings and int64 values go to the handler.
        {"push.b true\nconv.b.v\npushi.e 2\nadd.i.v\nret.v", VALUE_REAL, 3, nullptr},
        {"push.s \"9\"\nconv.s.v\npushi.e 4\nmod.i.v\nret.v", VALUE_REAL, 1, nullptr},
        {"push.s \"ab\"\nconv.s.v\npush.s \"c\"\nconv.s.v\nadd.v.v\nret.v", VALUE_STRING, 0, "abc"},
        {"push.l 9\nconv.l.v\npushi.e 2\nmod.i.v\nret.v", VALUE_INT64, 1, nullptr},
        // Bit operations: two int32 items give an int32 (shift counts mod 32); otherwise both
        // operands are truncated to int64 (shift counts mod 64, shr read unsigned, NaN and what is
        // beyond int64 its minimum) and the result is a real, except a shift of an int32 item.
        {"pushi.e 6\nconv.i.v\npushi.e 3\nand.i.v\nret.v", VALUE_REAL, 2, nullptr},
        {"pushi.e 6\nconv.i.v\npushi.e 3\nconv.i.v\nor.v.v\nret.v", VALUE_REAL, 7, nullptr},
        {"push.d 6.9\nconv.d.v\npush.d 3.2\nconv.d.v\nxor.v.v\nret.v", VALUE_REAL, 5, nullptr},
        {"push.d -8\nconv.d.v\npushi.e 1\nshr.i.v\nret.v", VALUE_REAL, 18446744073709551612.0, nullptr},
        {"push.d -8\nconv.d.v\npushi.e 1\nshr.i.v 0x8000\nret.v", VALUE_REAL, 9223372036854775804.0, nullptr},
        {"pushi.e 1\nconv.i.v\npushi.e 33\nshl.i.v\nret.v", VALUE_REAL, 8589934592.0, nullptr},
        {"pushi.e 1\nconv.i.v\npushi.e 65\nshl.i.v\nret.v", VALUE_REAL, 2, nullptr},
        {"push.i 1\npushi.e 33\nconv.i.v\nshl.v.i\nret.v", VALUE_REAL, 2, nullptr},
        {"push.i -8\npush.d 1\nshr.d.i\nconv.d.v\nret.v", VALUE_REAL, -4, nullptr},
        {"push.i -8\npush.i 1\nshr.i.i 0x8000\nconv.i.v\nret.v", VALUE_REAL, 2147483644, nullptr},
        {"push.d 5.5\npush.i 2\nshl.i.d\nconv.d.v\nret.v", VALUE_REAL, 20, nullptr},
        {"push.d 0\nconv.d.v\npush.d 0\nconv.d.v\ndiv.v.v\npushi.e 1\nor.i.v\nret.v", VALUE_REAL, -9223372036854775807.0, nullptr},
        {"push.d 1e19\nconv.d.v\npushi.e 1\nand.i.v\nret.v", VALUE_REAL, 0, nullptr},
        {"push.d -6.5\nconv.d.v\npushi.e 3\nxor.i.v\nret.v", VALUE_REAL, -7, nullptr},
        {"push.d -6.5\nconv.d.v\npushi.e 3\nor.i.v\nret.v", VALUE_REAL, -5, nullptr},
        {"push.d 3\nconv.d.v\npush.i -62\nshl.i.v\nret.v", VALUE_REAL, 12, nullptr},
        {"push.d -16\nconv.d.v\npush.i 66\nshr.i.v\nret.v", VALUE_REAL, 18446744073709551612.0, nullptr},
        {"push.b true\nconv.b.v\npushi.e 2\nor.i.v\nret.v", VALUE_REAL, 3, nullptr},
        {"push.l 12\nconv.l.v\npushi.e 10\nand.i.v\nret.v", VALUE_INT64, 8, nullptr},
        {"push.s \"6\"\nconv.s.v\npushi.e 3\nand.i.v\nret.v", VALUE_REAL, 2, nullptr},
        // Compares of every typed pair, as values and deciding branches.
        {"pushi.e 3\nconv.i.v\npushi.e 5\nset.i.v lt\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"pushi.e 5\nconv.i.v\npush.d 5.000001\nset.d.v eq\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.d 2.5\npushi.e 2\nconv.i.v\nset.v.d gt\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.i 4\npush.i 4\nset.i.i ge\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"pushi.e 3\nconv.i.v\npushi.e 5\nset.i.v gt\nbt y\npushi.e 0\nconv.i.v\nret.v\ny:\npushi.e 1\nconv.i.v\nret.v",
         VALUE_REAL, 0, nullptr},
        {"push.d 3\npush.i 5\nset.i.d lt\nbf n\npushi.e 1\nconv.i.v\nret.v\nn:\npushi.e 0\nconv.i.v\nret.v", VALUE_REAL, 1,
         nullptr},
        // A local against a constant deciding a branch: a difference within the tolerance is
        // neither less nor greater, one just outside it is.
        {"push.d 4.999999\nconv.d.v\npop.v.v local.x\npushloc.v x\npushi.e 5\nconv.i.v\nset.v.v lt\nbt y\npushi.e 0\nconv.i.v\nret.v\n"
         "y:\npushi.e 1\nconv.i.v\nret.v",
         VALUE_REAL, 0, nullptr},
        {"push.d 4.9999\nconv.d.v\npop.v.v local.x\npushloc.v x\npushi.e 5\nconv.i.v\nset.v.v lt\nbt y\npushi.e 0\nconv.i.v\nret.v\n"
         "y:\npushi.e 1\nconv.i.v\nret.v",
         VALUE_REAL, 1, nullptr},
        {"push.d 5.000001\nconv.d.v\npop.v.v local.x\npushloc.v x\npush.i 5\nset.i.v gt\nbf n\npushi.e 1\nconv.i.v\nret.v\n"
         "n:\npushi.e 0\nconv.i.v\nret.v",
         VALUE_REAL, 0, nullptr},
        // NaN against a number: every comparison false, not equal included.
        {"push.d 0\nconv.d.v\npush.d 0\nconv.d.v\ndiv.v.v\npushi.e 1\nset.i.v ne\nconv.b.v\nret.v", VALUE_BOOL, 0, nullptr},
        {"push.d 0\nconv.d.v\npush.d 0\nconv.d.v\ndiv.v.v\npushi.e 1\nset.i.v lt\nbt y\npushi.e 0\nconv.i.v\nret.v\n"
         "y:\npushi.e 1\nconv.i.v\nret.v",
         VALUE_REAL, 0, nullptr},
        // Strings: equal and not equal inline (items and values in either place), order by the handler.
        {"push.s \"apple\"\nconv.s.v\npush.s \"apple\"\nset.s.v eq\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.s \"apple\"\npush.s \"apples\"\nconv.s.v\nset.v.s ne\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.s \"\"\npush.s \"\"\nset.s.s eq\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.s \"abd\"\nconv.s.v\npush.s \"abc\"\nset.s.v gt\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.s \"10\"\nconv.s.v\npushi.e 10\nset.i.v eq\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        // Undefined against a number: not equal only.
        {"push.v arguments.argument0\npushi.e 0\nset.i.v eq\nconv.b.v\nret.v", VALUE_BOOL, 0, nullptr},
        {"push.v arguments.argument0\npushi.e 0\nset.i.v ne\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        // Conversions between double, int32, bool and value items.
        {"push.d 0.6\nconv.d.v\nconv.v.b\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.d 0.5\nconv.d.v\nconv.v.b\nconv.b.v\nret.v", VALUE_BOOL, 0, nullptr},
        {"push.d -2.7\nconv.d.i\nconv.i.v\nret.v", VALUE_REAL, -2, nullptr},
        {"push.i 3\nconv.i.d\nconv.d.v\nret.v", VALUE_REAL, 3, nullptr},
        {"push.i 3\nconv.i.b\nconv.b.i\nconv.i.v\nret.v", VALUE_REAL, 1, nullptr},
        {"push.b true\nconv.b.d\nconv.d.v\nret.v", VALUE_REAL, 1, nullptr},
        {"push.d 2.5\nconv.d.v\nconv.v.d\nconv.d.v\nret.v", VALUE_REAL, 2.5, nullptr},
        {"push.s \"true\"\nconv.s.v\nconv.v.b\nconv.b.v\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.d 3000000000\nconv.d.i\nconv.i.v\nret.v", VALUE_REAL, -2147483648.0, nullptr},
        // Whole-local stores of plain items: int and double become reals, bools bools, strings
        // strings (over a string already there, which is released).
        {"pushi.e 5\npop.v.i local.x\npushloc.v x\nret.v", VALUE_REAL, 5, nullptr},
        {"push.d 2.5\npop.v.d local.x\npushloc.v x\nret.v", VALUE_REAL, 2.5, nullptr},
        {"push.b true\npop.v.b local.x\npushloc.v x\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.s \"a\"\npop.v.s local.x\npush.s \"b\"\npop.v.s local.x\npushloc.v x\nret.v", VALUE_STRING, 0, "b"},
        {"push.s \"a\"\npop.v.s local.x\npushi.e 3\npop.v.i local.x\npushloc.v x\nret.v", VALUE_REAL, 3, nullptr},
        {"push.e 7\npop.i.i local.x\npushloc.v x\nret.v", VALUE_REAL, 7, nullptr},
        // A switch on a number: each case a dup compared with a constant deciding a bt; NaN
        // matches no case; the value is dropped where a case starts.
        {"push.d 2\nconv.d.v\ndup.v 0\npushi.e 1\nset.i.v eq\nbt A\ndup.v 0\npush.d 2\nset.d.v eq\nbt B\npopz.v\npushi.e 0\n"
         "conv.i.v\nret.v\nA:\npopz.v\npushi.e 1\nconv.i.v\nret.v\nB:\npopz.v\npushi.e 2\nconv.i.v\nret.v",
         VALUE_REAL, 2, nullptr},
        {"push.d 0\npush.d 0\ndiv.d.d\nconv.d.v\ndup.v 0\npushi.e 1\nset.i.v ne\nbt A\npopz.v\npushi.e 0\nconv.i.v\nret.v\n"
         "A:\npopz.v\npushi.e 1\nconv.i.v\nret.v",
         VALUE_REAL, 0, nullptr},
        {"push.s \"b\"\nconv.s.v\ndup.v 0\npush.s \"a\"\nset.s.v ne\nbf A\npopz.v\npushi.e 5\nconv.i.v\nret.v\nA:\npopz.v\n"
         "pushi.e 1\nconv.i.v\nret.v",
         VALUE_REAL, 5, nullptr},
        // popz and dup of values, numbers and not.
        {"pushi.e 4\nconv.i.v\ndup.v 0\nadd.v.v\nret.v", VALUE_REAL, 8, nullptr},
        {"push.s \"ab\"\nconv.s.v\ndup.v 0\nadd.v.v\nret.v", VALUE_STRING, 0, "abab"},
        {"pushi.e 4\nconv.i.v\npush.s \"x\"\nconv.s.v\npopz.v\nret.v", VALUE_REAL, 4, nullptr},
    };
    for (const Case& c : cases) Check(c);
}

// The result of mod and rem by an int32 item goes on as an arithmetic step's does: into a constant
// compare deciding its branch (both ways, and a negative remainder), into a local, as the right
// operand of the value below it, as an index, or into an operation with a constant; each as the
// handlers give it in every loop mode. (The divisor comes from a local, so that no constant step
// takes the operation in its place.)
TEST_F(VMInstr, ModAndRemResultsGoOnLikeArithmetic)
{
    const std::string head = "push.d 7\npop.v.d local.x\npush.d -7\npop.v.d local.n\npushi.e 2\npop.v.i local.k\n";
    const char* branch = "pushi.e 1\nset.i.v eq\nbf no\npushi.e 10\nconv.i.v\nret.v\nno:\npushi.e 20\nconv.i.v\nret.v";
    const std::pair<std::string, double> cases[] = {
        {"pushloc.v x\npushloc.v k\nconv.v.i\nmod.i.v\n" + std::string(branch), 10},
        {"pushloc.v n\npushloc.v k\nconv.v.i\nmod.i.v\n" + std::string(branch), 20},
        {"pushloc.v x\npushloc.v k\nconv.v.i\nrem.i.v\n" + std::string(branch), 20},
        {"pushloc.v x\npushloc.v k\nconv.v.i\nrem.i.v\npop.v.v local.y\npushloc.v y\nret.v", 3},
        {"pushloc.v n\npushloc.v k\nconv.v.i\nmod.i.v\npop.v.v local.x\npushloc.v x\nret.v", -1},
        {"pushi.e 100\nconv.i.v\npushloc.v x\npushloc.v k\nconv.v.i\nmod.i.v\nsub.v.v\nret.v", 99},
        {"pushi.e 100\nconv.i.v\npushloc.v x\npushloc.v k\nconv.v.i\nrem.i.v\nmul.v.v\nret.v", 300},
        {"pushloc.v n\npushloc.v k\nconv.v.i\nrem.i.v\nconv.v.i\nconv.i.v\nret.v", -3},
        {"pushloc.v x\npushloc.v k\nconv.v.i\nmod.i.v\npushi.e 5\nmul.i.v\nret.v", 5},
    };
    for (const auto& [code, want] : cases) {
        const std::string text = head + code;
        Check({text.c_str(), VALUE_REAL, want, nullptr});
    }
}

// x mod k and x div k (rem) for a local x and a whole constant k other than 0 (pushi.e or push.i):
// preparation gives the three words their own step, which takes the integer remainder of a whole x
// within int32 (the sign of the result is x's, a zero's too) or the truncated quotient of x within
// int64, and leaves any other x to the general constant step. Each case runs in every loop mode
// against a hand value. A real or zero divisor keeps the general step, and so does a long-form -1.
// A short-form k of magnitude 2^s is prepared as a mask or a shift (the constant word's aux entry
// in the fused ids); any other k divides.
TEST_F(VMInstr, ModAndRemOfALocalByAWholeConstant)
{
    struct ModCase {
        const char* x;   // the local's value, pushed
        const char* k;   // the divisor's push
        double want;
        const char* op = "mod.i.v";
    } cases[] = {
        {"push.d 7", "pushi.e 3", 1},           {"push.d -7", "pushi.e 3", -1},
        {"push.d 7", "pushi.e -3", 1},          {"push.d -7", "pushi.e -3", -1},
        {"push.d 6", "pushi.e 3", 0},           {"push.d -6", "pushi.e 3", -0.0},
        {"push.d -0.0", "pushi.e 2", -0.0},     {"push.d 13", "pushi.e 4", 1},
        {"push.d -13", "pushi.e 4", -1},        {"push.d -12", "pushi.e 4", -0.0},
        {"push.d 13", "pushi.e -4", 1},         {"push.d -5", "pushi.e -1", -0.0},
        {"push.d 5", "pushi.e 1", 0},           {"push.d 2147483647", "push.i 1000000", 483647},
        {"push.d -2147483648", "pushi.e -1", -0.0}, {"push.d -2147483648", "push.i 65536", -0.0},
        {"push.d -2147483647", "push.i 65536", -65535}, {"push.d 250001", "push.i 100000", 50001},
        {"push.d 5", "push.i -2147483648", 5},  {"push.d -2147483648", "push.i -2147483648", -0.0},
        // Not whole, or outside int32: the general step (fmod).
        {"push.d 7.5", "pushi.e 2", 1.5},       {"push.d -7.5", "pushi.e 2", -1.5},
        {"push.d 10000000000", "pushi.e 7", 4}, {"push.d -2147483649", "pushi.e 2", -1},
        {"push.d 1e300", "pushi.e 1", 0},
        {"push.d 7", "pushi.e 2", 3, "rem.i.v"},        {"push.d -7", "pushi.e 2", -3, "rem.i.v"},
        {"push.d 7", "pushi.e -2", -3, "rem.i.v"},       {"push.d -7", "pushi.e -2", 3, "rem.i.v"},
        {"push.d 7.9", "pushi.e 3", 2, "rem.i.v"},       {"push.d -7.9", "pushi.e 3", -2, "rem.i.v"},
        {"push.d -1", "pushi.e 2", 0, "rem.i.v"},        {"push.d 10000000000", "pushi.e 7", 1428571428, "rem.i.v"},
        {"push.d 2147483647", "push.i 1000", 2147483, "rem.i.v"}, {"push.d -2147483648", "pushi.e -1", 2147483648.0, "rem.i.v"},
        {"push.d -9000000000000000000", "push.i 3", -3000000000000000000.0, "rem.i.v"},
        // Powers of two: the largest short one, both signs, x beyond int32 for rem, a push.e, a
        // long-form one (divided) and a long-form -1 (the general step).
        {"push.d 100000", "pushi.e -32768", 1696},          {"push.d -100000", "pushi.e -32768", -1696},
        {"push.d 100000", "pushi.e -32768", -3, "rem.i.v"}, {"push.d -100000", "pushi.e -32768", 3, "rem.i.v"},
        {"push.d 9000000000", "pushi.e 16384", 549316, "rem.i.v"},
        {"push.d -9000000000", "pushi.e 16384", -549316, "rem.i.v"},
        {"push.d -2147483648", "pushi.e -8", -0.0},          {"push.d -2147483648", "pushi.e -8", 268435456, "rem.i.v"},
        {"push.d -7.9", "pushi.e 1", -7, "rem.i.v"},         {"push.d -13", "push.e 4", -1},
        {"push.d -13", "push.e 4", -3, "rem.i.v"},           {"push.d -9000000000", "push.i 65536", -137329, "rem.i.v"},
        {"push.d -2147483647", "push.i 65536", -65535},     {"push.d -2147483648", "push.i -1", -0.0},
        {"push.d -2147483648", "push.i -1", 2147483648.0, "rem.i.v"}, {"push.d 7", "push.i -1", 0},
    };
    // Whether preparation takes k as a power of two (a short form), and whether the step is the
    // general one (a long-form -1).
    auto divisor = [](const char* k) {
        const bool shortForm = strncmp(k, "pushi.e ", 8) == 0 || strncmp(k, "push.e ", 7) == 0;
        const long v = std::labs(strtol(strchr(k, ' ') + 1, nullptr, 10));
        return std::pair<bool, bool>{shortForm && (v & (v - 1)) == 0, !shortForm && v == 1};
    };
    for (const ModCase& c : cases) {
        const std::string text = std::string(c.x) + "\npop.v.d local.x\npushloc.v x\n" + c.k + "\n" + c.op + "\nret.v";
        Check({text.c_str(), VALUE_REAL, c.want, nullptr});
        // The pair runs as its own step when fused (the step is reached, not only the result right).
        VMTest_SetLoopMode(VMLoopMode::Goto);
        VMScript& s = Script("modk", text);
        RValue r = Run(s);
        RValue_Free(&r);
        // (after push.d and pop: 12 + 8 bytes)
        const auto [powerOfTwo, general] = divisor(c.k);
        EXPECT_EQ(s.buffer->fastOps[20 >> 2], general ? VMOP_LOC_ARITH_K : c.op[0] == 'm' ? VMOP_LOC_MOD_K : VMOP_LOC_REM_K) << text;
        if (!general) {
            EXPECT_EQ(VM_AuxAt(s.buffer->dispatch, 28) != kVMNoAux, powerOfTwo) << text;
        }
    }
    // The result goes on as arithmetic's does: compared with a constant deciding a branch, stored,
    // in a loop (x % 2 == 0 ? x div 2 : 3x + 1 until 1), against the debug loop (branch counts too).
    const char* walk =
        "push.d 27\npop.v.d local.x\npushi.e 0\npop.v.i local.n\n"
        "w:\npushloc.v x\npushi.e 1\nset.i.v ne\nbf d\n"
        "pushloc.v x\npushi.e 2\nmod.i.v\npushi.e 0\nset.i.v eq\nbf odd\n"
        "pushloc.v x\npushi.e 2\nrem.i.v\npop.v.v local.x\nb c\n"
        "odd:\npushi.e 3\npushloc.v x\nmul.v.i\npushi.e 1\nadd.i.v\npop.v.v local.x\n"
        "c:\npushloc.v n\npushloc.v x\npush.i 100000\nmod.i.v\nadd.v.v\npop.v.v local.n\nb w\n"
        "d:\npushloc.v n\nret.v";
    RValue r = SameInEveryLoopMode("walk", walk);
    EXPECT_EQ(r.Kind(), VALUE_REAL);
    // (27's walk: 111 steps; n sums the values it visits after each step.)
    double x = 27, n = 0;
    while (x != 1) {
        x = std::fmod(x, 2) == 0 ? std::trunc(x / 2) : 3 * x + 1;
        n += std::fmod(x, 100000);
    }
    EXPECT_EQ(r.val, n);
    RValue_Free(&r);
    // A zero or real divisor keeps the general step (zero: the handler's error in every mode).
    for (const char* k : {"pushi.e 0\nmod.i.v", "push.i 0\nmod.i.v", "push.d 2\nmod.d.v"}) {
        const std::string text = std::string("push.d 7\npop.v.d local.x\npushloc.v x\n") + k + "\nret.v";
        if (k[5] == 'd') Check({text.c_str(), VALUE_REAL, 1, nullptr});
        else for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            EXPECT_NE(RunError(Script("modk0", text)), "") << text << " (" << VMTest_LoopModeName(mode) << ")";
        }
        VMTest_SetLoopMode(VMLoopMode::Goto);
        VMScript& s = Script("modk", text);
        RunError(s);
        EXPECT_EQ(s.buffer->fastOps[20 >> 2], VMOP_LOC_ARITH_K) << text;
    }
}

// A code record with more constant compares than the id arrays can place records for (each
// record's distance is held in 16 bits): those past the limit run as instructions, and every
// compare, fused or not, decides its branch as the handlers do.
TEST_F(VMInstr, ConstantComparesPastTheRecordLimit)
{
    const int32_t tests = kVMMaxConstBranches + 40;
    // n = sum of i over the tests i whose constant i % 50 equals x (x = 7), then over those whose
    // constant (a push.i) is below x.
    std::string text = "push.d 7\npop.v.d local.x\npushi.e 0\npop.v.i local.n\n";
    double want = 0;
    for (int32_t i = 0; i < tests; ++i) {
        const bool eq = i % 2 == 0;
        const int32_t k = eq ? i % 50 : i % 13;
        text += "pushloc.v x\n" + std::string(eq ? "pushi.e " : "push.i ") + std::to_string(k) + "\nset.i.v " +
                (eq ? "eq" : "lt") + "\nbf s" + std::to_string(i) + "\npushloc.v n\npush.i " + std::to_string(i) +
                "\nadd.i.v\npop.v.v local.n\ns" + std::to_string(i) + ":\n";
        if (eq ? k == 7 : 7 < k) want += i;
    }
    text += "pushloc.v n\nret.v";
    RValue r = SameInEveryLoopMode("many", text);
    EXPECT_EQ(r.Kind(), VALUE_REAL);
    EXPECT_EQ(r.val, want);
    RValue_Free(&r);
    // The first compares have their records (one fused step each); the last is past the limit.
    VMTest_SetLoopMode(VMLoopMode::Goto);
    VMScript& s = Script("many", text);
    r = Run(s);
    RValue_Free(&r);
    // (32 bytes before the first test; an eq test is 48 bytes, a lt test with its push.i 52.)
    const int32_t first = 32, last = first + (tests - 1) / 2 * 100 + ((tests - 1) % 2) * 48;
    EXPECT_EQ(s.buffer->fastOps[first >> 2], VMOP_LOCK_EQ_BR);
    EXPECT_EQ(s.buffer->fastOps[(first + 48) >> 2], VMOP_LOCK_CMP_BR);
    EXPECT_NE(s.buffer->fastOps[last >> 2], VMOP_LOCK_CMP_BR) << last;
}

// Runs that plain code makes of locals and constants (fused when fusion is on): compares deciding
// branches against constants of every type and against locals, arithmetic pushed as one value,
// constants stored into locals; a local that is not a real (a string, NaN) runs them one by one.
TEST_F(VMInstr, PlainShapesTable)
{
    const char* loop =
        // var s = 0; for (var i = 0; i < 10; i++) s = s + i % 3; then s * 100 + i.
        "pushi.e 0\npop.v.i local.s\npushi.e 0\npop.v.i local.i\n"
        "c:\npushloc.v i\npush.i 10\nset.i.v lt\nbf d\n"
        "pushloc.v s\npushloc.v i\npushi.e 3\nmod.i.v\nadd.v.v\npop.v.v local.s\n"
        "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb c\n"
        "d:\npushloc.v s\npush.i 100\nmul.i.v\npushloc.v i\nadd.v.v\nret.v";
    const char* twoLocals =
        // var a = 2.5; var b = 4; while (a < b) a = a + 1; return a * b (local against local).
        "push.d 2.5\npop.v.d local.a\npushi.e 4\npop.v.i local.b\n"
        "c:\npushloc.v a\npushloc.v b\nset.v.v lt\nbf d\npushloc.v a\npush.d 1\nadd.d.v\npop.v.v local.a\nb c\n"
        "d:\npushloc.v a\npushloc.v b\nmul.v.v\nret.v";
    const char* constants =
        // double and int32 constants in compares and arithmetic, and rem/div of locals.
        "push.d 7.5\npop.v.d local.x\npushi.e 2\npop.v.i local.y\n"
        "pushloc.v x\npush.d 7.5\nset.d.v eq\nbf bad\npushloc.v x\npushloc.v y\nrem.v.v\npushloc.v x\npushloc.v y\ndiv.v.v\n"
        "add.v.v\npushloc.v x\npushi.e 2\nrem.i.v\nadd.v.v\nret.v\n"
        "bad:\npushi.e -1\nconv.i.v\nret.v";
    const char* stringLocal =
        // A string local compared with a constant: one by one (the handler decides).
        "push.s \"12\"\npop.v.s local.x\npushloc.v x\npushi.e 12\nset.i.v eq\nbf n\npushi.e 3\npushloc.v x\nmul.v.i\nret.v\n"
        "n:\npushi.e 0\nconv.i.v\nret.v";
    const char* nanLocal =
        // NaN in a local: the fused compare falls back and the comparison is false; arithmetic
        // keeps NaN.
        "push.d 0\npush.d 0\ndiv.d.d\npop.v.d local.x\npushloc.v x\npushi.e 1\nset.i.v ge\nbt y\n"
        "pushloc.v x\npushloc.v x\nset.v.v eq\nbt y\npushi.e 7\nconv.i.v\nret.v\ny:\npushi.e 0\nconv.i.v\nret.v";
    const Case cases[] = {
        {loop, VALUE_REAL, 900 + 10, nullptr}, // 0+1+2+0+1+2+0+1+2+0 = 9
        {twoLocals, VALUE_REAL, 4.5 * 4, nullptr},
        {constants, VALUE_REAL, 3 + 3.75 + 3, nullptr},
        {stringLocal, VALUE_STRING, 0, "121212"},
        {nanLocal, VALUE_REAL, 7, nullptr},
    };
    for (const Case& c : cases) Check(c);
}

// Statements of bit and arithmetic operations over locals and constants stored into a local (run
// from one prepared record when fused): int64 intermediates agree with the reals the instructions
// make one by one (results beyond 2^53, shr read unsigned, the sign-clearing flag, shift counts of
// 64 and more or negative, NaN and values beyond int64); locals that are not reals and stores over
// a string go the general way.
TEST_F(VMInstr, BitStatementsTable)
{
    auto run = [](const std::string& setup, const std::string& statement) {
        return setup + statement + "pop.v.v local.y\npushloc.v y\nret.v";
    };
    const std::string one = "pushi.e 1\npop.v.i local.x\n", minus8 = "pushi.e -8\npop.v.i local.x\n";
    const std::string shl = "pushloc.v x\npushi.e 60\nshl.i.v\n";
    const std::string cases[][2] = {
        // x ^ ((x << 5) & 0xFFFFF) and (h + x div 7 + (x & 255)) & 0xFFFFFF.
        {"push.i 12345\npop.v.i local.x\n", "pushloc.v x\npushloc.v x\npushi.e 5\nshl.i.v\npush.i 1048575\nand.i.v\nxor.v.v\n"},
        {"pushi.e 10\npop.v.i local.h\npushi.e -100\npop.v.i local.x\n",
         "pushloc.v h\npushloc.v x\npushi.e 7\nrem.i.v\nadd.v.v\npushloc.v x\npushi.e 255\nand.i.v\nadd.v.v\npush.i 16777215\nand.i.v\n"},
        // 2^60 + 1 is 2^60 as a real, so its low bit is gone for the next operation.
        {one, shl + "pushi.e 1\nor.i.v\npushi.e 1\nand.i.v\n"},
        // shr read unsigned: 2^64 - 4 truncates to the int64 minimum; with the flag, 2^63 - 4 is 2^63.
        {minus8, "pushloc.v x\npushi.e 1\nshr.i.v\npushi.e 0\nor.i.v\n"},
        {minus8, "pushloc.v x\npushi.e 1\nshr.i.v 0x8000\npushi.e 255\nand.i.v\n"},
        // Shift counts mod 64: (x << 65) + (x << 64), and a negative count.
        {one, "pushloc.v x\npushi.e 65\nshl.i.v\npushloc.v x\npushi.e 64\nshl.i.v\nadd.v.v\n"},
        {one, "pushloc.v x\npushi.e -1\nshl.i.v\npushi.e 0\nxor.i.v\n"},
        // NaN and 1e19 truncate to the int64 minimum (plus one is the minimum again as a real).
        {"push.d 0\npush.d 0\ndiv.d.d\npop.v.d local.x\n", "pushloc.v x\npushi.e 1\nor.i.v\npushi.e 3\nand.i.v\n"},
        {"push.d 1e19\npop.v.d local.x\n", "pushloc.v x\npushi.e -1\nand.i.v\npushi.e 0\nxor.i.v\n"},
        // Real constants, real division, mod of a negative, two locals with both operands results.
        {"pushi.e 7\npop.v.i local.x\n", "pushloc.v x\npush.d 3.9\nand.d.v\npush.d 2.5\nmul.d.v\n"},
        {"pushi.e 7\npop.v.i local.x\n", "pushloc.v x\npushi.e 2\ndiv.i.v\npush.d 0.5\nsub.d.v\npushi.e 1\nxor.i.v\n"},
        {"pushi.e -7\npop.v.i local.x\n", "pushloc.v x\npushi.e 4\nmod.i.v\npushi.e 8\nor.i.v\n"},
        {"pushi.e 6\npop.v.i local.x\npushi.e 3\npop.v.i local.z\n",
         "pushloc.v x\npushloc.v z\nand.v.v\npushloc.v x\npushloc.v z\nxor.v.v\nor.v.v\n"},
        // A bool and a string local, and a store over a string.
        {"push.b true\npop.v.b local.x\n", "pushloc.v x\npushi.e 2\nor.i.v\npushi.e 1\nxor.i.v\n"},
        {"push.s \"6\"\npop.v.s local.x\n", "pushloc.v x\npushi.e 3\nand.i.v\npushi.e 8\nor.i.v\n"},
        {"pushi.e 7\npop.v.i local.x\npush.s \"s\"\npop.v.s local.y\n", "pushloc.v x\npushi.e 3\nand.i.v\npushi.e 4\nor.i.v\n"},
    };
    const double expected[] = {407321, 152, 0, -9223372036854775808.0, 0, 3, -9223372036854775808.0, 0,
                               -9223372036854775808.0, 7.5, 2, -3, 7, 2, 10, 7};
    static_assert(sizeof expected / sizeof expected[0] == sizeof cases / sizeof cases[0], "a result per case");
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        std::string code = run(cases[i][0], cases[i][1]);
        Check({code.c_str(), VALUE_REAL, expected[i], nullptr});
    }
    // An int64 local: the handlers keep int64.
    std::string wide = run("push.l 12\nconv.l.v\npop.v.v local.x\n", "pushloc.v x\npushi.e 10\nand.i.v\npushi.e 1\nor.i.v\n");
    Check({wide.c_str(), VALUE_INT64, 9, nullptr});
    // Whole loops of them: the counter's increment and the test after the statements. 5000 turns
    // pass the every-4096th-branch check; an int64 counter (its increment stays int64), a counter
    // a string and a test that leaves the loop at once take the general steps part of the way.
    const std::string body = "body:\n"
                             "pushloc.v x\npushloc.v x\npushi.e 5\nshl.i.v\npush.i 1048575\nand.i.v\nxor.v.v\npop.v.v local.x\n"
                             "pushloc.v x\npushloc.v x\npushi.e 3\nshr.i.v\nxor.v.v\npop.v.v local.x\n"
                             "pushloc.v x\npushi.e 1\nor.i.v\npush.i 1048575\nand.i.v\npop.v.v local.x\n"
                             "pushloc.v h\npushloc.v x\npushi.e 7\nrem.i.v\nadd.v.v\npushloc.v x\npushi.e 255\nand.i.v\n"
                             "add.v.v\npush.i 16777215\nand.i.v\npop.v.v local.h\n"
                             "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\npushloc.v i\n";
    auto loop = [&](const std::string& counter, const std::string& test) {
        return "push.i 12345\npop.v.i local.x\npushi.e 0\npop.v.i local.h\n" + counter + body + test +
               "pushloc.v h\nret.v";
    };
    const std::string zero = "pushi.e 0\npop.v.i local.i\n";
    const struct {
        std::string code;
        double h;
    } loops[] = {
        {loop(zero, "push.i 5000\nset.i.v ge\nbf body\n"), 8506339},
        {loop(zero, "push.i 5000\nset.i.v lt\nbt body\n"), 8506339},
        {loop(zero, "pushi.e 3\nset.i.v lt\nbt body\n"), 189010},
        {loop(zero, "pushi.e 1\nset.i.v ge\nbf body\n"), 65274},
        {loop("push.l 0\nconv.l.v\npop.v.v local.i\n", "push.i 3\nset.i.v ge\nbf body\n"), 189010},
        {loop("push.d -0.5\npop.v.d local.i\n", "push.d 2.5\nset.d.v lt\nbt body\n"), 189010},
    };
    for (const auto& l : loops) Check({l.code.c_str(), VALUE_REAL, l.h, nullptr});
    // The same loops tested at the top, as a for loop is written: the test, the statements, the
    // counter's step and a jump back to the test. Both branch forms; a test that ends the loop at
    // once; 5000 turns across the every-4096th-branch check; an int64 counter; a counter that
    // becomes NaN (-inf - -inf) after the first turn; a body whose first statement is not one of
    // them (the test then leads elsewhere than the chain's start).
    const std::string statements = body.substr(5, body.find("pushloc.v i\npush.e 1") - 5);
    auto topTested = [&](const std::string& counter, const std::string& test, const std::string& step,
                         const std::string& first) {
        return "push.i 12345\npop.v.i local.x\npushi.e 0\npop.v.i local.h\n" + counter + "test:\npushloc.v i\n" + test +
               first + statements + step + "b test\ndone:\npushloc.v h\nret.v";
    };
    const std::string inc = "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\n";
    const std::string lt5000 = "push.i 5000\nset.i.v lt\nbf done\n";
    const struct {
        std::string code;
        double h;
    } topLoops[] = {
        {topTested(zero, lt5000, inc, ""), 8506339},
        {topTested(zero, "push.i 5000\nset.i.v ge\nbt done\n", inc, ""), 8506339},
        {topTested(zero, "pushi.e 0\nset.i.v lt\nbf done\n", inc, ""), 0},
        {topTested(zero, "pushi.e 3\nset.i.v lt\nbf done\n", inc, ""), 189010},
        {topTested("push.l 0\nconv.l.v\npop.v.v local.i\n", "push.i 3\nset.i.v lt\nbf done\n", inc, ""), 189010},
        {topTested("push.d -0.5\npop.v.d local.i\n", "push.d 2.5\nset.d.v lt\nbf done\n", inc, ""), 189010},
        {topTested("push.d -1e308\npush.d 1e308\nmul.d.d\npop.v.d local.i\n", "pushi.e 3\nset.i.v lt\nbf done\n",
                   "pushloc.v i\npushloc.v i\nsub.v.v\npop.v.v local.i\n", ""),
         65274},
        {topTested(zero, lt5000, inc, "pushloc.v h\npop.v.v local.z\n"), 8506339},
    };
    for (const auto& l : topLoops) Check({l.code.c_str(), VALUE_REAL, l.h, nullptr});
    // A chain over more locals than one run of them holds (eleven): it stops part of the way and
    // the loop takes it on from there, in a loop tested at the bottom and one tested at the top.
    std::string wideChain;
    for (int j = 0; j < 10; ++j)
        wideChain += "pushloc.v l" + std::to_string(j) + "\npushloc.v l" + std::to_string(j) + "\npushi.e " +
                     std::to_string(j + 1) + "\nshl.i.v\nxor.v.v\npush.i 1023\nand.i.v\npop.v.v local.l" +
                     std::to_string(j + 1) + "\n";
    wideChain += "pushloc.v l10\npushi.e 7\nadd.i.v\npushi.e 0\nor.i.v\npop.v.v local.l0\npushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\n";
    const std::string start = "pushi.e 5\npop.v.i local.l0\npushi.e 0\npop.v.i local.i\n";
    const std::string bottom = start + "body:\n" + wideChain + "pushloc.v i\npush.i 5000\nset.i.v lt\nbt body\npushloc.v l0\nret.v";
    const std::string top = start + "test:\npushloc.v i\npush.i 5000\nset.i.v lt\nbf done\n" + wideChain +
                            "b test\ndone:\npushloc.v l0\nret.v";
    double l0 = 5;
    for (int turn = 0; turn < 5000; ++turn) {
        int64_t l = int64_t(l0);
        for (int j = 0; j < 10; ++j) l = (l ^ (l << (j + 1))) & 1023;
        l0 = double(l + 7);
    }
    Check({bottom.c_str(), VALUE_REAL, l0, nullptr});
    Check({top.c_str(), VALUE_REAL, l0, nullptr});
    // A copy of another local between a statement and a test: no operation, so no statement.
    Check({"push.i 12345\npop.v.i local.x\npushloc.v x\npushi.e 1\nor.i.v\npushi.e 3\nand.i.v\npop.v.v local.y\n"
           "pushloc.v x\npop.v.v local.z\npushloc.v z\npush.i 5\nset.i.v gt\nbt done\ndone:\npushloc.v z\nret.v",
           VALUE_REAL, 12345, nullptr});
}

TEST_F(VMInstr, ChkindexAcceptsBounds)
{
    VMScript& s = Script("ck", "pushi.e 0\nchkindex\npopz.i\npush.i 31999\nchkindex\nconv.i.v\nret.v");
    RValue r = Run(s);
    EXPECT_EQ(r.val, 31999);
}

} // namespace

// Array elements of locals and value-to-int conversions: the loop's in-place element steps must
// agree with the general path (stores over references, copy-on-write, range errors) in both
// dispatch modes.
TEST_F(VMInstr, LocalArrayElementsAndIndexConversion)
{
    const Case cases[] = {
        // a[2] = 7 and a[0] = 3 (both store forms: value first, the value on top of its index;
        // value last, the index on top of the value), a[2] + a[0].
        {"push.i 2\npushi.e 7\nconv.i.v\npop.i.v local.a[]\n"
         "pushi.e 3\nconv.i.v\npush.i 0\npop.v.v local.a[]\n"
         "push.i 2\npush.v local.a[]\npush.i 0\npush.v local.a[]\nadd.v.v\nret.v",
         VALUE_REAL, 10, nullptr},
        {"push.i 2\npushi.e 7\nconv.i.v\npop.i.v local.a[]\npush.i 2\npush.v local.a[]\nret.v", VALUE_REAL, 7, nullptr},
        {"pushi.e 3\nconv.i.v\npush.i 0\npop.v.v local.a[]\npush.i 0\npush.v local.a[]\nret.v", VALUE_REAL, 3, nullptr},
        // A number stored over a string element releases the string (general path), then reads back.
        {"push.i 1\npush.s \"x\"\nconv.s.v\npop.i.v local.a[]\n"
         "push.i 1\npushi.e 4\nconv.i.v\npop.i.v local.a[]\n"
         "push.i 1\npush.v local.a[]\nret.v",
         VALUE_REAL, 4, nullptr},
        // A string element is read with its reference.
        {"push.i 0\npush.s \"hi\"\nconv.s.v\npop.i.v local.a[]\npush.i 0\npush.v local.a[]\nret.v", VALUE_STRING, 0, "hi"},
        // A switch on a string element (dup, compares, the value dropped where a case starts):
        // the element keeps its string.
        {"push.i 0\npush.s \"b\"\nconv.s.v\npop.i.v local.a[]\npush.i 0\npush.v local.a[]\n"
         "dup.v 0\npush.s \"a\"\nset.s.v eq\nbt A\ndup.v 0\npush.s \"b\"\nset.s.v eq\nbt B\npopz.v\npush.s \"none\"\nconv.s.v\nret.v\n"
         "A:\npopz.v\npush.s \"A\"\nconv.s.v\nret.v\nB:\npopz.v\npush.i 0\npush.v local.a[]\npush.s \"!\"\nconv.s.v\nadd.v.v\nret.v",
         VALUE_STRING, 0, "b!"},
        // A local real as an index: truncated towards zero; a numeric string converts too.
        {"push.d -2.7\nconv.d.v\npop.v.v local.x\npushloc.v x\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, -2, nullptr},
        {"push.d 3.9\nconv.d.v\npop.v.v local.x\npushloc.v x\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, 3, nullptr},
        {"push.s \"12\"\nconv.s.v\npop.v.v local.x\npushloc.v x\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, 12, nullptr},
        {"push.d 5.5\nconv.d.v\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, 5, nullptr},
        // NaN, the infinities and everything outside the int32 range give INT32_MIN, an index no
        // element has (from a local, from the stack, from a sum); the ends of the range are kept.
        {"push.d 3e9\nconv.d.v\npop.v.v local.x\npushloc.v x\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, -2147483648.0, nullptr},
        {"push.d -3e9\nconv.d.v\npop.v.v local.x\npushloc.v x\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, -2147483648.0, nullptr},
        {"push.d 1e300\nconv.d.v\npop.v.v local.x\npushloc.v x\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, -2147483648.0, nullptr},
        {"push.d -1e300\nconv.d.v\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, -2147483648.0, nullptr},
        {"push.d 3e9\nconv.d.v\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, -2147483648.0, nullptr},
        {"push.d 4294967296\nconv.d.v\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, -2147483648.0, nullptr},
        {"push.d 0\npush.d 0\ndiv.d.d\nconv.d.v\npop.v.v local.x\npushloc.v x\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL,
         -2147483648.0, nullptr},
        {"push.d 2999999999\nconv.d.v\npop.v.v local.x\npushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\nconv.i.v\nret.v",
         VALUE_REAL, -2147483648.0, nullptr},
        {"push.d 2147483647.9\nconv.d.v\npop.v.v local.x\npushloc.v x\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, 2147483647.0, nullptr},
        {"push.d -2147483648.9\nconv.d.v\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, -2147483648.0, nullptr},
        // A counted loop: a[i] = i for i < 5 (index, value and array locals), then s = s + a[i]:
        // 0 + 1 + 2 + 3 + 4.
        {"pushi.e 0\nconv.i.v\npop.v.v local.i\n"
         "fill:\npushloc.v i\nconv.v.i\npushloc.v i\npop.i.v local.a[]\n"
         "pushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
         "pushloc.v i\npushi.e 5\nconv.i.v\nset.v.v lt\nbt fill\n"
         "pushi.e 0\nconv.i.v\npop.v.v local.i\npushi.e 0\nconv.i.v\npop.v.v local.s\n"
         "sum:\npushloc.v s\npushloc.v i\nconv.v.i\npush.v local.a[]\nadd.v.v\npop.v.v local.s\n"
         "pushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
         "pushloc.v i\npush.i 5\nconv.i.v\nset.v.v lt\nbt sum\n"
         "pushloc.v s\nret.v",
         VALUE_REAL, 10, nullptr},
        // a[i] = x with a string x: the general store takes its reference.
        {"pushi.e 1\nconv.i.v\npop.v.v local.i\npush.s \"s\"\nconv.s.v\npop.v.v local.x\n"
         "pushloc.v i\nconv.v.i\npushloc.v x\npop.i.v local.a[]\n"
         "pushloc.v i\nconv.v.i\npush.v local.a[]\nret.v",
         VALUE_STRING, 0, "s"},
        // x = a op b into a local that holds a string: the general store releases it.
        {"push.s \"old\"\nconv.s.v\npop.v.v local.x\npushi.e 6\nconv.i.v\npushi.e 7\nconv.i.v\nmul.v.v\n"
         "pop.v.v local.x\npushloc.v x\nret.v",
         VALUE_REAL, 42, nullptr},
        // An index from a local: a[i] = i for i = 2, read back through the same conversion.
        {"pushi.e 2\nconv.i.v\npop.v.v local.i\npushloc.v i\nconv.v.i\npushloc.v i\npop.i.v local.a[]\n"
         "pushloc.v i\nconv.v.i\npush.v local.a[]\nret.v",
         VALUE_REAL, 2, nullptr},
    };
    KZObjectBase* self = NewStruct();
    for (const Case& c : cases) {
        try {
            Check(c);
            Check(c, self);
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.code << ": " << e.what();
        }
    }
}

// An index that names no element. NaN, the infinities and every number beyond the int32 range
// convert to INT32_MIN, which the array routines take for "the whole value" but which, given as an
// index, reads and writes nothing: the index error names it, as it names -1. Fractions truncate
// toward zero. Each form an index takes, in every loop: a local array's element read and stored
// (the fused steps over a local index and the handlers), an instance member's, a grid's row and
// element read through pushaf and stored through pushac and popaf.
TEST_F(VMInstr, IndexThatNamesNoElementReadsAndWritesNothing)
{
    // local.a = [10, 11, 12]; local.g[r][c] = 10 r + c for r, c in 0..2; local.x = 7.
    std::string fill = "push.i 0\npushi.e 0\nconv.i.v\npop.i.v local.g[]\n";
    for (int k = 0; k < 3; ++k) fill += "pushi.e " + std::to_string(10 + k) + "\nconv.i.v\npush.i " + std::to_string(k) + "\npop.v.v local.a[]\n";
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            fill += "pushi.e " + std::to_string(10 * r + c) + "\nconv.i.v\npushloc.v g\npush.i " + std::to_string(r) + "\npushac\npush.i " +
                    std::to_string(c) + "\npopaf\n";
    fill += "pushi.e 7\nconv.i.v\npop.v.v local.x\n";
    const std::string idx = "pushloc.v i\nconv.v.i\n";
    const std::string seven = "pushi.e 7\nconv.i.v\n";
    const std::string forms[] = {
        idx + "push.v local.a[]\nret.v",
        "pushloc.v i\npushi.e 0\nadd.i.v\nconv.v.i\npush.v local.a[]\nret.v",
        "pushloc.v i\nconv.v.d\nconv.d.i\npush.v local.a[]\nret.v",
        idx + "push.v self.a[]\nret.v",
        "pushloc.v g\n" + idx + "pushaf\npush.i 1\npushaf\nret.v",
        "pushloc.v g\npush.i 1\npushaf\n" + idx + "pushaf\nret.v",
        "pushloc.v g\n" + idx + "pushaf\n" + idx + "pushaf\nret.v",
        seven + idx + "pop.v.v local.a[]\npushi.e 0\nconv.i.v\nret.v",
        idx + "pushloc.v x\npop.i.v local.a[]\npushi.e 0\nconv.i.v\nret.v",
        "pushloc.v x\n" + idx + "pop.v.v local.a[]\npushi.e 0\nconv.i.v\nret.v",
        seven + idx + "pop.v.v self.a[]\npushi.e 0\nconv.i.v\nret.v",
        seven + "pushloc.v g\n" + idx + "pushac\npush.i 1\npopaf\npushi.e 0\nconv.i.v\nret.v",
        seven + "pushloc.v g\npush.i 1\npushac\n" + idx + "popaf\npushi.e 0\nconv.i.v\nret.v",
        seven + "pushloc.v g\n" + idx + "pushac\n" + idx + "popaf\npushi.e 0\nconv.i.v\nret.v",
    };
    const struct {
        const char* value; // local.i
        int32_t shown;     // the index the error names
    } bad[] = {
        {"push.d 0\npush.d 0\ndiv.d.d\n", INT32_MIN},  {"push.d 1\npush.d 0\ndiv.d.d\n", INT32_MIN},
        {"push.d -1\npush.d 0\ndiv.d.d\n", INT32_MIN}, {"push.d 3e9\n", INT32_MIN},
        {"push.d 4294967296\n", INT32_MIN},            {"push.d -1e300\n", INT32_MIN},
        {"push.d -1\n", -1},
    };
    KZObjectBase* self = NewStruct();
    RValue a;
    Array_MakeValue(&a, nullptr);
    for (int k = 0; k < 3; ++k) {
        RValue e = VMTest_Real(10 + k);
        Array_SetElement(&a, &e, nullptr, k);
    }
    VMTest_SetMember(self, "a", a);
    RValue_Free(&a);
    auto selfA = [&] {
        const RValue* v = KZObjectBase_FindVarByName(self, "a");
        std::string out;
        if (!v || v->Kind() != VALUE_ARRAY || !v->arr) return std::string("no array");
        for (int32_t k = 0; k < v->arr->length; ++k) out += std::to_string(RValue_ToReal(&v->arr->items[k])) + " ";
        return out;
    };
    const std::string before = selfA();
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        for (const auto& b : bad) {
            const std::string want = "[" + std::to_string(b.shown) + "] out of range [3]";
            for (const std::string& form : forms) {
                VMScript& sc = Script("bad", fill + b.value + "conv.d.v\npop.v.v local.i\n" + form);
                const std::string error = RunError(sc, self);
                EXPECT_NE(error.find(want), std::string::npos)
                    << VMTest_LoopModeName(mode) << ": " << b.value << form << "\ngave: " << error;
                EXPECT_EQ(selfA(), before) << VMTest_LoopModeName(mode) << ": " << b.value << form;
            }
        }
        // Fractions truncate toward zero: a[2.9] is a[2], g[1.5][-0.5] is g[1][0].
        EXPECT_EQ(Run(Script("frac", fill + "push.d 2.9\nconv.d.v\npop.v.v local.i\n" + forms[0]), self).val, 12)
            << VMTest_LoopModeName(mode);
        EXPECT_EQ(Run(Script("frac", fill + "push.d 2.9\nconv.d.v\npop.v.v local.i\n" + forms[3]), self).val, 12)
            << VMTest_LoopModeName(mode);
        EXPECT_EQ(Run(Script("frac", fill + "push.d 1.5\nconv.d.v\npop.v.v local.i\npush.d -0.5\nconv.d.v\npop.v.v local.j\n"
                                            "pushloc.v g\n" + idx + "pushaf\npushloc.v j\nconv.v.i\npushaf\nret.v"),
                      self)
                      .val,
                  10)
            << VMTest_LoopModeName(mode);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// An element pointer handed to script code (array_get by reference) and kept in a variable takes a
// nested write while its array keeps its items where they are; once the array has moved them, the
// write is refused instead of going to the old items. So is a nested write whose index expression
// moved the outer array's items.
TEST_F(VMInstr, KeptElementPointerRefusedAfterItsArrayMoved)
{
    if (BuiltinIndex("array_get") < 0) Code_Function_Add("array_get", F_array_get, -1, false);
    if (BuiltinIndex("array_resize") < 0) Code_Function_Add("array_resize", F_array_resize, 2, false);
    // g = [[1]]; r = array_get(g, 0, true); r[0] = 5 through the pointer.
    const std::string keep = "push.i 0\npushi.e 0\nconv.i.v\npop.i.v local.g[]\n"
                             "pushi.e 1\nconv.i.v\npushloc.v g\npush.i 0\npushac\npush.i 0\npopaf\n"
                             "pushi.e 1\nconv.i.v\npushi.e 0\nconv.i.v\npushloc.v g\ncall.i array_get/3\npop.v.v local.r\n"
                             "pushi.e 5\nconv.i.v\npushloc.v r\npush.i 0\npopaf\n";
    const std::string read = "pushloc.v g\npush.i 0\npushaf\npush.i 0\npushaf\nret.v";
    const std::string move = "push.d 100000\nconv.d.v\npushloc.v g\ncall.i array_resize/2\npopz.v\n";
    // g[0][<index expression that calls>] = 7, the call resizing g itself or another array h; then
    // a plain nested write, which the fast path takes again.
    const std::string grid = "push.i 0\npushi.e 0\nconv.i.v\npop.i.v local.g[]\n"
                             "pushi.e 1\nconv.i.v\npushloc.v g\npush.i 0\npushac\npush.i 0\npopaf\n"
                             "push.i 0\npushi.e 0\nconv.i.v\npop.i.v local.h[]\n";
    // With bracket false the index expression is not bracketed by savearef and restorearef, as byte
    // code not made by the compiler may have it: the write is kept as safe.
    auto nested = [&](const char* resized, bool bracket = true) {
        return grid + "pushi.e 7\nconv.i.v\npushloc.v g\npush.i 0\npushac\n" + (bracket ? "savearef\n" : "") +
               "push.d 100000\nconv.d.v\npushloc.v " + resized + "\ncall.i array_resize/2\npopz.v\npush.i 0\n" +
               (bracket ? "restorearef\n" : "") + "popaf\n" + "pushi.e 8\nconv.i.v\npushloc.v g\npush.i 0\npushac\npush.i 1\npopaf\n" +
               read;
    };
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        EXPECT_EQ(Run(Script("kept", keep + read)).val, 5) << VMTest_LoopModeName(mode);
        for (bool bracket : {true, false}) {
            EXPECT_EQ(Run(Script("other", nested("h", bracket))).val, 7) << VMTest_LoopModeName(mode) << bracket;
            const std::string moved = RunError(Script("itself", nested("g", bracket)));
            EXPECT_NE(moved.find("Array setup incorrect"), std::string::npos) << VMTest_LoopModeName(mode) << bracket << ": " << moved;
        }
        // An index expression that throws leaves no pointer noted once the run is over.
        RunError(Script("thrown", grid + "pushi.e 7\nconv.i.v\npushloc.v g\npush.i 0\npushac\nsavearef\ncall.i test_throw/0\n"
                                         "conv.v.i\nrestorearef\npopaf\n" + read));
        EXPECT_EQ(g_ArrayOpenRefCount.load(), 0) << VMTest_LoopModeName(mode);
        const std::string error = RunError(Script("moved", keep + move + "pushi.e 6\nconv.i.v\npushloc.v r\npush.i 0\npopaf\n" + read));
        EXPECT_NE(error.find("Array setup incorrect"), std::string::npos) << VMTest_LoopModeName(mode) << ": " << error;
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// Nested accessors (a[i][j] read through pushaf, written through pushac and popaf): rows made by
// the first store, numbers and strings stored and read back, a number over a string element, an
// index past the end, a value that is not an array.
TEST_F(VMInstr, NestedArrayElementsTable)
{
    // g = [0]; g[1][2] = 7 (the row is made); g[1][0] = 3 (the row exists).
    const std::string grid = "push.i 0\npushi.e 0\nconv.i.v\npop.i.v local.g[]\n"
                             "pushi.e 7\nconv.i.v\npushloc.v g\npush.i 1\npushac\npush.i 2\npopaf\n"
                             "pushi.e 3\nconv.i.v\npushloc.v g\npush.i 1\npushac\npush.i 0\npopaf\n";
    auto read = [](int i, int j) {
        return "pushloc.v g\npush.i " + std::to_string(i) + "\npushaf\npush.i " + std::to_string(j) + "\npushaf\n";
    };
    const std::string codes[] = {
        grid + read(1, 2) + read(1, 0) + "add.v.v\nret.v",
        // An element between the stores reads as what the growth left there.
        grid + read(1, 1) + "ret.v",
        // A string stored and read back; then a number over it.
        grid + "push.s \"s\"\nconv.s.v\npushloc.v g\npush.i 1\npushac\npush.i 1\npopaf\n" + read(1, 1) + "ret.v",
        grid + "push.s \"s\"\nconv.s.v\npushloc.v g\npush.i 1\npushac\npush.i 1\npopaf\n"
               "pushi.e 4\nconv.i.v\npushloc.v g\npush.i 1\npushac\npush.i 1\npopaf\n" + read(1, 1) + "ret.v",
        // Three levels: g[1][0] becomes an array through a deeper store.
        grid + "pushi.e 9\nconv.i.v\npushloc.v g\npush.i 1\npushac\npush.i 0\npushac\npush.i 5\npopaf\n"
               "pushloc.v g\npush.i 1\npushaf\npush.i 0\npushaf\npush.i 5\npushaf\nret.v",
        // A number indexed: undefined.
        "pushi.e 3\nconv.i.v\npush.i 0\npushaf\nret.v",
    };
    const Case cases[] = {
        {codes[0].c_str(), VALUE_REAL, 10, nullptr}, {codes[1].c_str(), VALUE_REAL, 0, nullptr},
        {codes[2].c_str(), VALUE_STRING, 0, "s"},    {codes[3].c_str(), VALUE_REAL, 4, nullptr},
        {codes[4].c_str(), VALUE_REAL, 9, nullptr},  {codes[5].c_str(), VALUE_UNDEFINED, 0, nullptr},
    };
    KZObjectBase* self = NewStruct();
    for (const Case& c : cases) {
        Check(c);
        Check(c, self);
    }
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        VMScript& past = Script("past", grid + read(1, 9) + "ret.v");
        EXPECT_NE(RunError(past).find("out of range [3]"), std::string::npos) << VMTest_LoopModeName(mode);
        VMScript& neg = Script("neg", grid + read(1, -1) + "ret.v");
        EXPECT_NE(RunError(neg), "") << VMTest_LoopModeName(mode);
    }
    // A grid another owner made, shared by the argument and the local: the nested store writes a
    // private copy of the pushed grid, so neither the caller's rows nor the local's change.
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        ScriptArray *outer, *inner;
        RValue shared = OneByOneGrid(&outer, &inner, 0x5150, 0x5150); // not the run's owner token
        VMScript& cow = Script("cow", "push.v arguments.argument0\npop.v.v local.g\n"
                                      "pushi.e 9\nconv.i.v\npushloc.v g\npush.i 0\npushac\npush.i 0\npopaf\n" +
                                          read(0, 0) + "ret.v");
        RValue r = Run(cow, self, {shared});
        EXPECT_EQ(r.val, 1) << VMTest_LoopModeName(mode);
        EXPECT_EQ(inner->items[0].val, 1) << "the shared row was written in place (" << VMTest_LoopModeName(mode) << ")";
        RValue_Free(&shared);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// g[y][x] with both indices read from locals (alone, or with a constant added, taken away or
// multiplied), the shape the fused loop reads and stores in one step. Every case must give in each
// loop what the debug loop's handlers give (the value or the error text), and leave the rows'
// reference counts and owners as they do: indices in range, at and past either end, negative,
// NaN, a string and an int64 local as index; rows that are not arrays; elements of each kind;
// stores of numbers, of a string and over a string; a grid shared with another owner.
TEST_F(VMInstr, NestedArrayLocalIndexTable)
{
    auto setLocal = [](const char* name, const std::string& value) { return value + "pop.v.v local." + name + "\n"; };
    auto real = [](double d) { return "push.d " + std::to_string(d) + "\nconv.d.v\n"; };
    auto idx = [](const char* var, const char* op = nullptr, int k = 0) {
        std::string s = std::string("pushloc.v ") + var + "\n";
        if (op) s += "pushi.e " + std::to_string(k) + "\n" + op + ".i.v\n";
        return s + "conv.v.i\n";
    };
    auto read = [](const std::string& iy, const std::string& ix) { return "pushloc.v g\n" + iy + "pushaf\n" + ix + "pushaf\n"; };
    auto store = [](const std::string& value, const std::string& iy, const std::string& ix) {
        return value + "pushloc.v g\n" + iy + "pushac\n" + ix + "popaf\n";
    };
    // g[r][c] = 10 * r + c + 1 for r, c in 0..2, through constant indices; y = 1, x = 2.
    std::string grid = "push.i 0\npushi.e 0\nconv.i.v\npop.i.v local.g[]\n";
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid += "pushi.e " + std::to_string(10 * r + c + 1) + "\nconv.i.v\npushloc.v g\npush.i " + std::to_string(r) +
                    "\npushac\npush.i " + std::to_string(c) + "\npopaf\n";
    grid += setLocal("y", real(1)) + setLocal("x", real(2));
    const std::string constRead = "pushloc.v g\npush.i 1\npushaf\npush.i 2\npushaf\n";
    struct Expect {
        std::string code;
        double value; // the expected real; NAN: only agreement with the debug loop is checked
    };
    const Expect cases[] = {
        {grid + read(idx("y"), idx("x")) + "ret.v", 13},
        {grid + read(idx("y", "sub", 1), idx("x")) + read(idx("y", "add", 1), idx("x", "sub", 2)) + "add.v.v\n" +
             read(idx("y", "mul", 2), idx("x", "mul", 0)) + "add.v.v\nret.v",
         3 + 21 + 21},
        // Past the end of the row and of the grid, negative, a fraction, NaN, a string and an int64.
        {grid + read(idx("y"), idx("x", "add", 1)) + "ret.v", NAN},
        {grid + read(idx("y", "add", 2), idx("x")) + "ret.v", NAN},
        {grid + read(idx("y", "sub", 2), idx("x")) + "ret.v", NAN},
        {grid + read(idx("y"), idx("x", "sub", 3)) + "ret.v", NAN},
        {grid + setLocal("x", real(1.75)) + read(idx("y"), idx("x")) + "ret.v", 12},
        {grid + setLocal("x", "push.d 0\npush.d 0\ndiv.d.d\nconv.d.v\n") + read(idx("y"), idx("x")) + "ret.v", NAN},
        {grid + setLocal("x", "push.s \"1\"\nconv.s.v\n") + read(idx("y"), idx("x")) + "ret.v", NAN},
        {grid + setLocal("x", "push.i 1\nconv.i.l\nconv.l.v\n") + read(idx("y"), idx("x")) + "ret.v", NAN},
        // A row that is a number.
        {grid + "pushi.e 5\nconv.i.v\npush.i 1\npop.i.v local.g[]\n" + read(idx("y"), idx("x")) + "ret.v", NAN},
        // Elements: a string, an array (a third level read after it), a gap the growth left.
        {grid + store("push.s \"s\"\nconv.s.v\n", idx("y"), idx("x")) + read(idx("y"), idx("x")) +
             "pushi.e 1\nconv.i.v\nadd.v.v\nret.v",
         NAN},
        {grid + "pushi.e 9\nconv.i.v\npushloc.v g\npush.i 1\npushac\npush.i 2\npushac\npush.i 1\npopaf\n" +
             read(idx("y"), idx("x")) + "push.i 1\npushaf\nret.v",
         9},
        {grid + "pushi.e 9\nconv.i.v\npushloc.v g\npush.i 1\npushac\npush.i 5\npopaf\n" + read(idx("y", "mul", 1), idx("x", "add", 2)) +
             "ret.v",
         0},
        // Stores: a number (read back through constant indices), over a string, a string, out of range.
        {grid + store(real(99), idx("y"), idx("x")) + constRead + "ret.v", 99},
        {grid + store(real(99), idx("y", "sub", 1), idx("x", "sub", 2)) + "pushloc.v g\npush.i 0\npushaf\npush.i 0\npushaf\nret.v", 99},
        {grid + store("push.s \"s\"\nconv.s.v\n", idx("y"), idx("x")) + store(real(7), idx("y"), idx("x")) + constRead + "ret.v", 7},
        {grid + store("push.s \"t\"\nconv.s.v\n", idx("y"), idx("x")) + constRead + "pushi.e 1\nconv.i.v\nadd.v.v\nret.v", NAN},
        {grid + store(real(8), idx("y"), idx("x", "add", 2)) + "pushloc.v g\npush.i 1\npushaf\npush.i 4\npushaf\nret.v", 8},
        {grid + store(real(8), idx("y", "sub", 2), idx("x")) + "ret.v", NAN},
    };
    KZObjectBase* self = NewStruct();
    auto outcome = [&](const std::string& code, KZObjectBase* s) {
        VMScript& sc = Script("case", code);
        std::string error = RunError(sc, s);
        if (!error.empty()) return "error: " + error;
        RValue r;
        try {
            r = Run(sc, s);
        } catch (KZVXLException& e) {
            return "second run: " + VMTest_ExceptionMessage(e.value);
        }
        if (r.Kind() == VALUE_STRING) return "string: " + std::string(RValue_StringOrEmpty(&r));
        char t[64];
        std::snprintf(t, sizeof t, "kind %u: %.17g", unsigned(r.Kind()), RValue_ToReal(&r));
        return std::string(t);
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.code);
        for (KZObjectBase* s : {static_cast<KZObjectBase*>(nullptr), self}) {
            VMTest_SetLoopMode(VMLoopMode::Debug);
            std::string want = outcome(c.code, s);
            if (!std::isnan(c.value)) {
                char t[64];
                std::snprintf(t, sizeof t, "kind %u: %.17g", unsigned(VALUE_REAL), c.value);
                EXPECT_EQ(want, t) << c.code;
            }
            for (VMLoopMode mode : kVMLoopModes) {
                VMTest_SetLoopMode(mode);
                EXPECT_EQ(outcome(c.code, s), want) << c.code << " (" << VMTest_LoopModeName(mode) << ")";
            }
        }
    }
    // A grid made elsewhere, passed in, its records without an owner or another's: reads leave the
    // counts as they were. Records without an owner become this run's on the first read, so a
    // store then writes them in place; another's grid is copied for the store (the copy is the
    // pushed grid's: the local reads the old number after it, the caller's row keeps its number)
    // but the copy shares the row, which is written in place when this run owns it.
    const struct {
        int64_t owner, rowOwner;
        double result, rowAfter;
    } shares[] = {{0, 0, 7, 5}, {0x5150, 0x5150, 3, 1}, {0x5150, 0, 7, 5}};
    for (const auto& [owner, rowOwner, result, rowAfter] : shares) {
        std::string want;
        for (VMLoopMode mode : {VMLoopMode::Debug, VMLoopMode::Goto, VMLoopMode::Switch, VMLoopMode::GotoUnfused}) {
            VMTest_SetLoopMode(mode);
            ScriptArray *outer, *inner;
            RValue shared = OneByOneGrid(&outer, &inner, owner, rowOwner);
            const std::string load = "push.v arguments.argument0\npop.v.v local.g\n" + setLocal("y", real(0));
            const std::string reads = read(idx("y"), idx("y")) + read(idx("y"), idx("y", "mul", 3)) + "add.v.v\n";
            // What reads alone leave, then reads, a store and a read.
            Run(Script("reads", load + reads + "ret.v"), self, {shared});
            char t[200];
            int n = std::snprintf(t, sizeof t, "after reads: counts %d %d, owners set %d %d; ", outer->count, inner->count,
                                  outer->owner != 0, inner->owner != 0);
            RValue r = Run(Script("shared", load + reads + store(real(5), idx("y"), idx("y")) + read(idx("y"), idx("y")) +
                                                "add.v.v\nret.v"),
                           self, {shared});
            std::snprintf(t + n, sizeof t - n, "%g; counts %d %d, owners set %d %d; row 0 %g", r.val, outer->count, inner->count,
                          outer->owner != 0, inner->owner != 0, inner->items[0].val);
            if (mode == VMLoopMode::Debug) {
                want = t;
                EXPECT_EQ(r.val, result);
                EXPECT_EQ(inner->items[0].val, rowAfter);
            }
            EXPECT_EQ(t, want) << VMTest_LoopModeName(mode);
            RValue_Free(&shared);
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// The array value hooks as every loop meets them: a hook other than the collector's own is called
// for the copies and releases the steps make (the loops count inline only for the collector's own
// hooks), each copy released again; the records' counts end where they began, with copy-on-write
// on or off. (How many copies a loop makes differs: fused steps leave out copies they need not make.)
namespace {
int g_arrayHookCopies = 0, g_arrayHookReleases = 0;
void ArrayHookCountCopied(ScriptArray* a)
{
    ++g_arrayHookCopies;
    Array_ValueCopied(a);
}
void ArrayHookCountReleased(ScriptArray* a)
{
    ++g_arrayHookReleases;
    Array_ValueReleased(a);
}
} // namespace

TEST_F(VMInstr, ArrayValueHooksInEveryLoop)
{
    KZObjectBase* self = NewStruct();
    // g[0][0] and g[y][x] read, then g[0][0] = 5 and read back: rows reached by pushloc, pushaf,
    // pushac and popaf, with constant and local indices.
    const std::string code = "push.v arguments.argument0\npop.v.v local.g\npushi.e 0\nconv.i.v\npop.v.v local.y\n"
                             "pushloc.v g\npush.i 0\npushaf\npush.i 0\npushaf\n"
                             "pushloc.v g\npushloc.v y\nconv.v.i\npushaf\npushloc.v y\nconv.v.i\npushaf\nadd.v.v\n"
                             "pushi.e 5\nconv.i.v\npushloc.v g\npush.i 0\npushac\npush.i 0\npopaf\n"
                             "pushloc.v g\npush.i 0\npushaf\npush.i 0\npushaf\nadd.v.v\nret.v";
    const ValueArrayHooks saved = g_ValueArrayHooks;
    for (bool copyOnWrite : {true, false}) {
        g_ArrayCopyOnWrite = copyOnWrite;
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            ScriptArray *outer, *inner;
            RValue grid = OneByOneGrid(&outer, &inner, 0, 0);
            const int32_t outerCount = outer->count, innerCount = inner->count;
            g_arrayHookCopies = g_arrayHookReleases = 0;
            g_ValueArrayHooks.copied = ArrayHookCountCopied;
            g_ValueArrayHooks.released = ArrayHookCountReleased;
            RValue r = Run(Script("hooks", code), self, {grid});
            g_ValueArrayHooks = saved;
            const std::string name = std::string(VMTest_LoopModeName(mode)) + (copyOnWrite ? "" : ", copy-on-write off");
            EXPECT_EQ(r.val, 7) << name;
            EXPECT_GT(g_arrayHookCopies, 0) << name;
            EXPECT_EQ(g_arrayHookCopies, g_arrayHookReleases) << name;
            EXPECT_EQ(outer->count, outerCount) << name;
            EXPECT_EQ(inner->count, innerCount) << name;
            RValue_Free(&grid);
        }
    }
    g_ArrayCopyOnWrite = true;
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

TEST_F(VMInstr, LocalArrayElementErrorsAndCopyOnWrite)
{
    for (VMDispatch d : {VMDispatch::Goto, VMDispatch::Switch}) {
        VM_SetDispatch(d);
        // Reads past the end report the index and the length.
        VMScript& bad = Script("bad", "push.i 2\npushi.e 1\nconv.i.v\npop.i.v local.a[]\npush.i 5\npush.v local.a[]\nret.v");
        EXPECT_NE(RunError(bad).find("Variable Index [5] out of range [3]"), std::string::npos);
        VMScript& neg = Script("neg", "push.i 2\npushi.e 1\nconv.i.v\npop.i.v local.a[]\npush.i -1\npush.v local.a[]\nret.v");
        EXPECT_NE(RunError(neg), "");

        // An array another owner made, shared by the argument and the local: the element store
        // writes a private copy, the caller's array keeps its element.
        RValue shared;
        ScriptArray* a = Array_MakeValue(&shared, nullptr);
        RValue one;
        RValue_InitReal(&one, 1);
        Array_SetElement(&shared, &one, nullptr, 0);
        a->owner = 0x5150; // not the run's owner token
        VMScript& cow = Script("cow", "push.v arguments.argument0\npop.v.v local.a\n"
                                      "push.i 0\npushi.e 9\nconv.i.v\npop.i.v local.a[]\n"
                                      "push.i 0\npush.v local.a[]\nret.v");
        RValue r = Run(cow, nullptr, {shared});
        EXPECT_EQ(r.Kind(), uint32_t(VALUE_REAL));
        EXPECT_EQ(r.val, 9);
        EXPECT_EQ(a->items[0].val, 1) << "the shared array was written in place";
        RValue_Free(&shared);
    }
    VM_SetDispatch(VMDispatch::Goto);
}

// Every comparison kind over two reals, as a value and deciding a branch (the fused steps), below,
// within and above the comparison tolerance.
TEST_F(VMInstr, RealComparisonsByKind)
{
    const char* kinds[] = {"lt", "le", "eq", "ne", "ge", "gt"};
    const double pairs[][2] = {{1, 2}, {2, 2}, {2, 1}, {2, 2.000001}, {2.000001, 2}};
    for (int k = 0; k < 6; ++k) {
        for (const auto& p : pairs) {
            double v = p[0] - p[1], e = 1e-5;
            bool lt = v < -e, gt = v > e, eq = !lt && !gt;
            bool expect = k == 0 ? lt : k == 1 ? !gt : k == 2 ? eq : k == 3 ? !eq : k == 4 ? !lt : gt;
            char value[256], branch[512];
            snprintf(value, sizeof value, "push.d %.9g\nconv.d.v\npush.d %.9g\nconv.d.v\nset.v.v %s\nconv.b.v\nret.v", p[0], p[1],
                     kinds[k]);
            snprintf(branch, sizeof branch,
                     "push.d %.9g\nconv.d.v\npop.v.v local.x\npushloc.v x\npush.d %.9g\nconv.d.v\nset.v.v %s\nbt yes\n"
                     "pushi.e 0\nconv.i.v\nret.v\nyes:\npushi.e 1\nconv.i.v\nret.v",
                     p[0], p[1], kinds[k]);
            SCOPED_TRACE(value);
            Check({value, VALUE_BOOL, expect ? 1.0 : 0.0, nullptr});
            Check({branch, VALUE_REAL, expect ? 1.0 : 0.0, nullptr});
        }
    }
}

// A local, an argument or a value on the stack against a constant deciding a branch, for every
// comparison kind with bt and bf, at and one real either side of each end of the tolerance (0.25
// here, so every difference is exact), within it, at infinities and NaN; then the tolerance the
// built-in sets during the run (1e-3, an end that is not exact in binary), and a string and
// undefined against a number. Each against the debug loop (result or error text); the reals but
// NaN also against the difference tested by hand.
TEST_F(VMInstr, ConstantCompareBranchesAtTheTolerance)
{
    // A built-in that sets the tolerance (as the math family's setter does).
    if (BuiltinIndex("test_set_tolerance") < 0) {
        Code_Function_Add(
            "test_set_tolerance",
            [](RValue& result, CInstance*, CInstance*, int32_t, RValue* args) {
                Math_Epsilon = RValue_ToReal(&args[0]);
                RValue_SetUndefined(&result);
            },
            1, false);
    }
    const char* kinds[] = {"lt", "le", "eq", "ne", "ge", "gt"};
    const double k = 2, e = 0.25;
    const double xs[] = {1.75, std::nextafter(1.75, 0.0), std::nextafter(1.75, 4.0), 2, 2.1, 2.25,
                         std::nextafter(2.25, 0.0), std::nextafter(2.25, 4.0), 3, 1,
                         -HUGE_VAL, HUGE_VAL, std::nan("")};
    // The outcome in one loop mode: "1"/"0" from a real result, else the error.
    auto outcome = [&](const std::string& code, const RValue& arg) {
        VMScript& s = Script("kcmp", code.c_str());
        RValue r = Run(s, nullptr, {arg});
        if (r.Kind() != VALUE_REAL) return "error: " + RunError(s);
        return std::string(r.val == 1 ? "1" : r.val == 0 ? "0" : "?");
    };
    auto shapes = [](const char* kind, bool bt, const char* konst) {
        const std::string tail = std::string(konst) + "\nset.d.v " + kind + (bt ? "\nbt yes\n" : "\nbf yes\n") +
                                 "pushi.e 0\nconv.i.v\nret.v\nyes:\npushi.e 1\nconv.i.v\nret.v";
        return std::vector<std::string>{
            "push.v arguments.argument0\npop.v.v local.x\npushloc.v x\n" + tail, // the local step
            "push.v arguments.argument0\n" + tail,                               // the argument step
            "push.v arguments.argument0\npop.v.v local.x\npushloc.v x\npushloc.v x\npop.v.v local.y\n" + tail,
        };
    };
    const double saved = Math_Epsilon;
    Math_Epsilon = e;
    for (int kd = 0; kd < 6; ++kd) {
        for (bool bt : {true, false}) {
            for (const std::string& code : shapes(kinds[kd], bt, "push.d 2")) {
                for (double x : xs) {
                    SCOPED_TRACE(code + " with " + std::to_string(x));
                    const double d = x - k;
                    const bool lt = d < -e, gt = d > e, eq = !lt && !gt, nan = std::isnan(d);
                    const bool holds = kd == 0 ? lt : kd == 1 ? !gt : kd == 2 ? eq : kd == 3 ? !eq : kd == 4 ? !lt : gt;
                    std::string hand = (holds == bt) ? "1" : "0";
                    if (nan) { // (the general comparison decides NaN: the debug loop's answer)
                        VMTest_SetLoopMode(VMLoopMode::Debug);
                        hand = outcome(code, VMTest_Real(x));
                    }
                    for (VMLoopMode mode : kVMLoopModes) {
                        VMTest_SetLoopMode(mode);
                        EXPECT_EQ(outcome(code, VMTest_Real(x)), hand) << VMTest_LoopModeName(mode);
                    }
                }
            }
        }
    }
    // eq and ne over a local have their own step (one compare of |x - k| with the tolerance), for
    // every constant form; the other kinds keep the general one.
    for (int kd = 0; kd < 6; ++kd) {
        for (const char* konst : {"pushi.e 2\nset.i.v ", "push.i 2\nset.i.v ", "push.d 2\nset.d.v "}) {
            for (bool bt : {true, false}) {
                const std::string code = std::string("push.v arguments.argument0\npop.v.v local.x\npushloc.v x\n") + konst +
                                         kinds[kd] + (bt ? "\nbt yes\n" : "\nbf yes\n") +
                                         "pushi.e 0\nconv.i.v\nret.v\nyes:\npushi.e 1\nconv.i.v\nret.v";
                for (double x : xs) {
                    SCOPED_TRACE(code + " with " + std::to_string(x));
                    const double d = x - k;
                    const bool lt = d < -e, gt = d > e, eq = !lt && !gt;
                    const bool holds = kd == 0 ? lt : kd == 1 ? !gt : kd == 2 ? eq : kd == 3 ? !eq : kd == 4 ? !lt : gt;
                    VMTest_SetLoopMode(VMLoopMode::Debug);
                    const std::string hand = std::isnan(d) ? outcome(code, VMTest_Real(x)) : (holds == bt) ? "1" : "0";
                    for (VMLoopMode mode : kVMLoopModes) {
                        VMTest_SetLoopMode(mode);
                        EXPECT_EQ(outcome(code, VMTest_Real(x)), hand) << VMTest_LoopModeName(mode);
                    }
                }
                VMTest_SetLoopMode(VMLoopMode::Goto);
                VMScript& s = Script("kcmp", code.c_str());
                RValue r = Run(s, nullptr, {VMTest_Real(2)});
                RValue_Free(&r);
                // (the pushloc after push.v and pop.v.v: 16 bytes)
                EXPECT_EQ(s.buffer->fastOps[16 >> 2], kd == 2 || kd == 3 ? VMOP_LOCK_EQ_BR : VMOP_LOCK_CMP_BR) << code;
            }
        }
    }
    Math_Epsilon = saved;
    // The built-in's tolerance, read again after it: 2 - 1e-3 is below 2 - the tolerance when the
    // loop keeps the one it started with (1e-5), not with the one set.
    RValue text, undef;
    RValue_SetString(&text, "2");
    RValue_SetUndefined(&undef);
    const RValue others[] = {VMTest_Real(2 - 1e-3), VMTest_Real(std::nextafter(2 - 1e-3, 0.0)),
                             VMTest_Real(std::nextafter(2 - 1e-3, 4.0)), VMTest_Real(2 + 1e-3), text, undef};
    for (int kd = 0; kd < 6; ++kd) {
        for (bool bt : {true, false}) {
            const std::string set = "push.d 0.001\nconv.d.v\ncall.i test_set_tolerance/1\npopz.v\n";
            for (const std::string& shape : shapes(kinds[kd], bt, "push.d 2")) {
                const std::string code = set + shape;
                for (const RValue& arg : others) {
                    SCOPED_TRACE(code);
                    VMTest_SetLoopMode(VMLoopMode::Debug);
                    const std::string want = outcome(code, arg);
                    Math_Epsilon = saved;
                    for (VMLoopMode mode : kVMLoopModes) {
                        VMTest_SetLoopMode(mode);
                        EXPECT_EQ(outcome(code, arg), want) << VMTest_LoopModeName(mode);
                        Math_Epsilon = saved;
                    }
                }
            }
        }
    }
    // By hand: 2 - 1e-3 lt 2 is false at the tolerance the run set.
    VMTest_SetLoopMode(VMLoopMode::Goto);
    EXPECT_EQ(outcome("push.d 0.001\nconv.d.v\ncall.i test_set_tolerance/1\npopz.v\n" + shapes("lt", true, "push.d 2")[0],
                      VMTest_Real(2 - 1e-3)),
              "0");
    Math_Epsilon = saved;
    RValue_Free(&text);
}

// A counted loop's step over a local that became NaN: the comparison falls back to the general
// path, which finds NaN not less than the bound, so the loop ends after one pass.
TEST_F(VMInstr, CountedLoopStepOverNaNEnds)
{
    VM_SetBranchLimit(100000);
    const Case cases[] = {
        {"push.d 0\nconv.d.v\npush.d 0\nconv.d.v\ndiv.v.v\npop.v.v local.x\npushi.e 0\nconv.i.v\npop.v.v local.n\n"
         "top:\npushloc.v n\npushi.e 1\nadd.i.v\npop.v.v local.n\n"
         "pushloc.v x\npushi.e 1\nadd.i.v\npop.v.v local.x\npushloc.v x\npushi.e 5\nconv.i.v\nset.v.v lt\nbt top\n"
         "pushloc.v n\nret.v",
         VALUE_REAL, 1, nullptr},
    };
    for (const Case& c : cases) Check(c);
    VM_SetBranchLimit(0);
}

// A loop's step `x += k; b test` taken as one step straight into the test: the test over two
// locals or a constant, a jump back to a statement that is no test, and counters the step leaves
// to the general path (int64, a numeric string, NaN). Every mode counts the same branches.
TEST_F(VMInstr, LoopStepIntoItsTest)
{
    const char* localBound =
        // var n = 4; for (i = 0; i < n; i++) s = s * 10 + 1; return s * 10 + i.
        "pushi.e 4\npop.v.i local.n\npushi.e 0\npop.v.i local.s\npushi.e 0\npop.v.i local.i\n"
        "c:\npushloc.v i\npushloc.v n\nset.v.v lt\nbf d\n"
        "pushloc.v s\npushi.e 10\nmul.i.v\npushi.e 1\nadd.i.v\npop.v.v local.s\n"
        "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb c\n"
        "d:\npushloc.v s\npushi.e 10\nmul.i.v\npushloc.v i\nadd.v.v\nret.v";
    const char* notATest =
        // The jump back lands on another increment, the test comes after it: counts i and s to 3.
        "pushi.e 0\npop.v.i local.s\npushi.e 0\npop.v.i local.i\n"
        "top:\npushloc.v s\npush.e 1\nadd.i.v\npop.v.v local.s\n"
        "pushloc.v i\npushi.e 3\nset.i.v lt\nbf d\n"
        "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb top\n"
        "d:\npushloc.v s\npushi.e 10\nmul.i.v\npushloc.v i\nadd.v.v\nret.v";
    // A counter that is no real: counts 0 to 3 from an int64 or a numeric string start. The
    // increment's own handler decides what the counter becomes.
    auto counted = [](const char* start) {
        return std::string(start) + "pop.v.v local.i\npushi.e 0\npop.v.i local.n\n"
               "c:\npushloc.v i\npushi.e 3\nset.i.v lt\nbf d\n"
               "pushloc.v n\npush.e 1\nadd.i.v\npop.v.v local.n\n"
               "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb c\n"
               "d:\npushloc.v n\nret.v";
    };
    // The jump back from i's increment to a test of another local: counts i and j to 3.
    const char* otherLocal =
        "pushi.e 0\npop.v.i local.i\npushi.e 0\npop.v.i local.j\n"
        "c:\npushloc.v j\npushi.e 3\nset.i.v lt\nbf d\n"
        "pushloc.v j\npush.e 1\nadd.i.v\npop.v.v local.j\n"
        "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb c\n"
        "d:\npushloc.v i\npushi.e 10\nmul.i.v\npushloc.v j\nadd.v.v\nret.v";
    // The step makes the counter NaN (infinity times 0): NaN != 3 is false, so one pass.
    const char* becomesNaN =
        "push.d 1\npush.d 0\ndiv.d.d\npop.v.d local.x\npushi.e 0\npop.v.i local.n\n"
        "c:\npushloc.v x\npushi.e 3\nset.i.v ne\nbf d\n"
        "pushloc.v n\npush.e 1\nadd.i.v\npop.v.v local.n\n"
        "pushloc.v x\npushi.e 0\nmul.i.v\npop.v.v local.x\nb c\n"
        "d:\npushloc.v n\nret.v";
    const std::string fromInt64 = counted("push.l 0\nconv.l.v\n");
    const std::string fromNaN = counted("push.d 0\npush.d 0\ndiv.d.d\nconv.d.v\n");
    const Case cases[] = {
        {localBound, VALUE_REAL, 11110 + 4, nullptr},
        {notATest, VALUE_REAL, 40 + 3, nullptr},
        {fromInt64.c_str(), VALUE_REAL, 3, nullptr},
        {fromNaN.c_str(), VALUE_REAL, 0, nullptr}, // NaN < 3 is false: no pass
        {otherLocal, VALUE_REAL, 33, nullptr},
        {becomesNaN, VALUE_REAL, 1, nullptr},
    };
    for (const Case& c : cases) {
        Check(c);
        uint32_t counts[std::size(kVMLoopModes)];
        size_t m = 0;
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            VMScript& s = Script("case", c.code);
            uint32_t before = VM_BranchCount();
            RValue r = Run(s);
            RValue_Free(&r);
            counts[m++] = VM_BranchCount() - before;
        }
        VMTest_SetLoopMode(VMLoopMode::Goto);
        for (size_t i = 1; i < m; ++i)
            EXPECT_EQ(counts[i], counts[0]) << c.code << " (" << VMTest_LoopModeName(kVMLoopModes[i]) << ")";
    }
}

// A loop's step `x += k` or `x -= k` whose jump back lands on x's test against a constant runs the
// step and the test as one (INC_B_CMP): every compare kind and constant form, bt and bf, the bound
// met within the tolerance, and counters the step leaves to the general path (int64, one at the
// top of int64, a string, NaN made by the body), each against the debug loop with the same
// taken-branch count, with a branch limit in force too (every branch then takes the rare path).
TEST_F(VMInstr, LoopStepAndItsTestAsOneStep)
{
    struct Shape {
        const char* start;  // leaves the counter's first value in local.i
        const char* bound;  // the test's constant
        const char* cmp;    // its compare
        bool exitOnTrue;    // bt out of the loop (else bf)
        const char* step;   // the step's constant and operation
        bool fused;         // preparation makes the step and the test one step
        double want;        // i * 1000 + n (NaN: only the same in every mode is asked)
    };
    const Shape shapes[] = {
        {"pushi.e 0\npop.v.i local.i\n", "push.i 5", "lt", false, "push.e 1\nadd.i.v", true, 5005},
        {"pushi.e 10\npop.v.i local.i\n", "pushi.e 0", "gt", false, "pushi.e 2\nsub.i.v", true, 5},
        {"pushi.e 0\npop.v.i local.i\n", "push.d 2.5", "le", false, "push.e 1\nadd.i.v", true, 3003},
        {"pushi.e 0\npop.v.i local.i\n", "pushi.e 4", "ne", false, "push.e 1\nadd.i.v", true, 4004},
        {"pushi.e 0\npop.v.i local.i\n", "pushi.e 3", "ge", true, "push.e 1\nadd.i.v", true, 3003},
        {"pushi.e 0\npop.v.i local.i\n", "push.i 9", "eq", true, "pushi.e 3\nadd.i.v", true, 9003},
        {"pushi.e 3\npop.v.i local.i\n", "pushi.e -3", "ge", false, "push.e 1\nsub.i.v", true, -3993},
        // The bound met within the tolerance: 3 + 1e-12 is not below 3.
        {"push.d 1e-12\npop.v.d local.i\n", "push.i 3", "lt", false, "push.e 1\nadd.i.v", true, 3003 + 1e-9},
        // A multiply is no counter's step: INC_B as before.
        {"pushi.e 1\npop.v.i local.i\n", "push.i 100", "lt", false, "pushi.e 3\nmul.i.v", false, 243005},
        // Counters that are no real: the increment's own handler decides what they become.
        {"push.l 0\nconv.l.v\npop.v.v local.i\n", "push.i 3", "lt", false, "push.e 1\nadd.i.v", true, 3003},
        // An int64 counter below the top of int64 stepping down to a bound past it.
        {"push.l 9223372036854775807\nconv.l.v\npop.v.v local.i\n", "push.d 9223372036854775000", "gt", false,
         "pushi.e 300\nsub.i.v", true, std::nan("")},
    };
    auto program = [](const Shape& c, bool nanBody) {
        std::string t = std::string(c.start) + "pushi.e 0\npop.v.i local.n\n"
                        "c:\npushloc.v i\n" + c.bound + (c.bound[5] == 'd' ? "\nset.d.v " : "\nset.i.v ") + c.cmp + "\n" + (c.exitOnTrue ? "bt" : "bf") +
                        " d\npush.s \"x\"\npop.v.s local.t\npushloc.v n\npush.e 1\nadd.i.v\npop.v.v local.n\n";
        // (NaN from the body: the step then makes NaN + k, and the test runs as its own step.)
        if (nanBody) t += "pushloc.v n\npushi.e 2\nset.i.v eq\nbf k\npush.d 0\npush.d 0\ndiv.d.d\npop.v.d local.i\nk:\n";
        return t + "pushloc.v i\n" + c.step + "\npop.v.v local.i\nb c\n"
                   "d:\npushloc.v i\npushi.e 1000\nmul.i.v\npushloc.v n\nadd.v.v\nret.v";
    };
    for (const Shape& c : shapes) {
        // (A NaN counter fails every test but ne: only a loop that a failed test leaves gets one.)
        const bool nanEnds = !c.exitOnTrue && std::strcmp(c.cmp, "ne") != 0;
        for (bool nanBody : {false, true}) {
            if (nanBody && !nanEnds) continue;
            for (uint32_t limit : {0u, 100000u}) {
                const std::string text = program(c, nanBody);
                VM_SetBranchLimit(limit);
                RValue r = SameInEveryLoopMode("step_test", text);
                VM_SetBranchLimit(0);
                if (nanBody) {
                    EXPECT_TRUE(r.Kind() == VALUE_REAL && std::isnan(r.val)) << text;
                } else if (!std::isnan(c.want)) {
                    EXPECT_EQ(r.Kind(), VALUE_REAL) << text;
                    EXPECT_NEAR(r.val, c.want, 1e-6) << text;
                }
                RValue_Free(&r);
            }
        }
        VMTest_SetLoopMode(VMLoopMode::Goto);
        VMScript& s = Script("step_test", program(c, false));
        RValue r = Run(s);
        RValue_Free(&r);
        const uint8_t* ids = s.buffer->fastOps;
        EXPECT_EQ(std::count(ids, ids + s.buffer->size / 4, uint8_t(VMOP_INC_B_CMP)), c.fused ? 1 : 0) << program(c, false);
    }
}

// A statement of two or more arithmetic operations over locals that the loop's test follows (at
// once or after the counter's step): fused, the statements and the test run from one prepared
// record, and must give what the handlers give one instruction at a time (the debug loop) with the
// same taken-branch count, for a sum and a counter of every kind: real, int64 (near its top, where
// the sum leaves int64), bool, NaN, and a counter that goes
// beyond int32.
TEST_F(VMInstr, ArithmeticStatementsChainedToTheLoopTest)
{
    // var s = <s>; for (var i = <i>; i < <bound>; i++) s = s * 3 - i % 4; return s (then again with
    // mod and add swapped, and with the counter's step i = i * 2 + 3 a statement of two operations).
    const char* loops[] = {
        "pop.v.v local.s\n%s\npop.v.v local.i\n"
        "c:\npushloc.v i\npush.i %d\nset.i.v lt\nbf d\n"
        "pushloc.v s\npushi.e 3\nmul.i.v\npushloc.v i\npushi.e 4\nmod.i.v\nsub.v.v\npop.v.v local.s\n"
        "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb c\n"
        "d:\npushloc.v s\nret.v",
        "pop.v.v local.s\n%s\npop.v.v local.i\n"
        "c:\npushloc.v s\npushloc.v i\npushi.e 7\nmod.i.v\nadd.v.v\npop.v.v local.s\n"
        "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\n"
        "pushloc.v i\npush.i %d\nset.i.v lt\nbt c\n"
        "pushloc.v s\nret.v",
        "pop.v.v local.s\n%s\npop.v.v local.i\n"
        "c:\npushloc.v i\npush.i %d\nset.i.v lt\nbf d\n"
        "pushloc.v s\npushloc.v i\nadd.v.v\npushi.e 2\nmul.i.v\npop.v.v local.s\n"
        "pushloc.v i\npushi.e 2\nmul.i.v\npushi.e 3\nadd.i.v\npop.v.v local.i\nb c\n"
        "d:\npushloc.v s\nret.v",
    };
    struct Start {
        const char* s;
        const char* i;
        int32_t bound;
    };
    const Start starts[] = {
        {"pushi.e 1\nconv.i.v", "pushi.e 0\nconv.i.v", 6},
        {"push.d 0.5\nconv.d.v", "push.d -2.5\nconv.d.v", 4},
        {"push.l 3074457345618258602\nconv.l.v", "pushi.e 0\nconv.i.v", 6},
        {"push.l 5\nconv.l.v", "push.l 1\nconv.l.v", 7},
        {"push.b true\nconv.b.v", "pushi.e 0\nconv.i.v", 6},
        {"push.d 0\npush.d 0\ndiv.d.d\nconv.d.v", "pushi.e 0\nconv.i.v", 6},
        {"pushi.e 2\nconv.i.v", "push.d 2147483645\nconv.d.v", 2147483647},
    };
    for (const char* loop : loops) {
        for (const Start& st : starts) {
            char body[1024];
            snprintf(body, sizeof body, loop, st.i, st.bound);
            const std::string code = std::string(st.s) + "\n" + body;
            SCOPED_TRACE(code);
            RValue want = SameInEveryLoopMode("case", code);
            RValue_Free(&want);
        }
    }
    // One worked by hand: s = 1; s = s * 3 - i % 4 for i = 0..5: 3, 8, 22, 63, 189, 566.
    VMTest_SetLoopMode(VMLoopMode::Goto);
    char body[1024];
    snprintf(body, sizeof body, loops[0], starts[0].i, 6);
    EXPECT_EQ(Run(Script("case", (std::string(starts[0].s) + "\n" + body).c_str())).val, 566);
}

// A loop whose statements and test run from one prepared record: the turns after the first read the
// locals from what the turn before left in registers, not from the slots. Each local must still
// be seen in every form a read takes: one the loop only reads (k, read as a real and as an int64),
// and ones whose last store in a turn is read by a later statement as a real only, or by none,
// while the next turn's first read takes the int64 (bit operations). Tested at the bottom and at
// the top, against the debug loop with the same taken-branch count. Then a divisor that reaches
// 0 in a later turn, after a store in that turn: the general path must take over after that store
// (running the turn's first statement again would step past 0 and give no error).
TEST_F(VMInstr, LoopTurnsKeepTheirLocalsInRegisters)
{
    const std::string setup = "pushi.e 3\npop.v.i local.s\npushi.e 1\npop.v.i local.t\npushi.e 6\npop.v.i local.k\n"
                              "pushi.e 0\npop.v.i local.i\n";
    // s = (s ^ i) + k; t = (t & k) + s; i = i + 1 (then s + t returned).
    const std::string body = "pushloc.v s\npushloc.v i\nxor.v.v\npushloc.v k\nadd.v.v\npop.v.v local.s\n"
                             "pushloc.v t\npushloc.v k\nand.v.v\npushloc.v s\nadd.v.v\npop.v.v local.t\n"
                             "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\n";
    const std::string end = "pushloc.v s\npushloc.v t\nadd.v.v\nret.v";
    // While i < 40, and while t < 500: the test reads the local the turn stores last, or one
    // stored before it.
    const std::string loops[] = {
        setup + "body:\n" + body + "pushloc.v i\npush.i 40\nset.i.v lt\nbt body\n" + end,
        setup + "test:\npushloc.v i\npush.i 40\nset.i.v lt\nbf done\n" + body + "b test\ndone:\n" + end,
        setup + "test:\npushloc.v t\npush.i 500\nset.i.v lt\nbf done\n" + body + "b test\ndone:\n" + end,
    };
    // The same by hand.
    int64_t hs = 3, ht = 1, hs500 = 3, ht500 = 1;
    for (int64_t i = 0; i < 40; ++i) {
        hs = (hs ^ i) + 6;
        ht = (ht & 6) + hs;
    }
    for (int64_t i = 0; ht500 < 500; ++i) {
        hs500 = (hs500 ^ i) + 6;
        ht500 = (ht500 & 6) + hs500;
    }
    for (const std::string& code : loops) {
        SCOPED_TRACE(code);
        RValue want = SameInEveryLoopMode("turns", code);
        ASSERT_EQ(want.Kind(), VALUE_REAL);
        EXPECT_EQ(want.val, &code == &loops[2] ? double(hs500 + ht500) : double(hs + ht));
    }
    // i = (i - 1) * 1; s = s + k mod i, while i > -5: i reaches 0 on the fourth turn.
    const std::string toZero = "pushi.e 0\npop.v.i local.s\npushi.e 100\npop.v.i local.k\npushi.e 4\npop.v.i local.i\n"
                               "body:\npushloc.v i\npush.e 1\nsub.i.v\npushi.e 1\nmul.i.v\npop.v.v local.i\n"
                               "pushloc.v s\npushloc.v k\npushloc.v i\nmod.v.v\nadd.v.v\npop.v.v local.s\n"
                               "pushloc.v i\npush.i -5\nset.i.v gt\nbt body\npushloc.v s\nret.v";
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        EXPECT_NE(RunError(Script("zero", toZero.c_str())).find("DoMod :: Divide by zero"), std::string::npos)
            << VMTest_LoopModeName(mode);
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// The loop test at the end of the turns after the first, for every comparison kind (each set of
// states that leads back: one compare of the difference, or the general test for eq and ne), with
// a turn that lands within the tolerance of the bound (3.000001 against 3), over the local the
// turn stores last (the last result) or one stored before it (its slot), tested at the bottom and
// at the top; then a counter that turns NaN in a later turn (the loop's own test decides it). Each
// against the debug loop, with the same taken-branch count. (A turn that leaves when it should go
// on only hands the test to the loop, which decides the same: what these catch is a turn that
// goes on past the loop's end.)
TEST_F(VMInstr, LoopTurnTestsForEveryComparison)
{
    struct Kind {
        const char* kind;
        const char* start; // i's first value
        const char* step;
    };
    const Kind kinds[] = {
        {"lt", "pushi.e 0", "push.d 0.5"}, {"le", "pushi.e 0", "push.d 0.5"},  {"gt", "pushi.e 6", "push.d -0.5"},
        {"ge", "pushi.e 6", "push.d -0.5"}, {"ne", "pushi.e 0", "push.d 0.5"}, {"eq", "pushi.e 3", "push.d 0.5"},
    };
    std::vector<std::string> codes;
    for (const Kind& k : kinds) {
        const std::string setup = std::string("pushi.e 1\npop.v.i local.s\n") + k.start + "\npop.v.i local.i\n";
        // s = s + i * 2; i = i + step (the test's local stored last), and i = i * 1 + step; s = s + i.
        const std::string bodies[] = {
            std::string("pushloc.v s\npushloc.v i\npushi.e 2\nmul.i.v\nadd.v.v\npop.v.v local.s\n") + "pushloc.v i\n" + k.step +
                "\nadd.d.v\npop.v.v local.i\n",
            std::string("pushloc.v i\npushi.e 1\nmul.i.v\n") + k.step + "\nadd.d.v\npop.v.v local.i\n" +
                "pushloc.v s\npushloc.v i\nadd.v.v\npop.v.v local.s\n",
        };
        const std::string test = std::string("pushloc.v i\npush.d 3.000001\nset.d.v ") + k.kind + "\n";
        const std::string end = "pushloc.v s\npushloc.v i\npushi.e 1000\nmul.i.v\nadd.v.v\nret.v";
        for (const std::string& body : bodies) {
            codes.push_back(setup + "body:\n" + body + test + "bt body\n" + end);
            codes.push_back(setup + "test:\n" + test + "bf done\n" + body + "b test\ndone:\n" + end);
        }
    }
    // s = s * 1e150 + 1; n = n * 1 + 1; i = s - s: i is NaN once s is infinite (the third turn).
    codes.push_back("pushi.e 1\npop.v.i local.s\npushi.e 0\npop.v.i local.n\npushi.e 0\npop.v.i local.i\n"
                    "body:\npushloc.v s\npush.d 1e150\nmul.d.v\npushi.e 1\nadd.i.v\npop.v.v local.s\n"
                    "pushloc.v n\npushi.e 1\nmul.i.v\npushi.e 1\nadd.i.v\npop.v.v local.n\n"
                    "pushloc.v s\npushloc.v s\nsub.v.v\npop.v.v local.i\n"
                    "pushloc.v i\npushi.e 1\nset.i.v lt\nbt body\npushloc.v n\nret.v");
    // s = s * 10 + s rem 7; n = n + 1 while n < 25: s passes 9e18 in the 19th turn, where the rem
    // stops the turn before its first store (the handler takes it over, and the taken branches of
    // the turns before are counted).
    codes.push_back("pushi.e 1\npop.v.i local.s\npushi.e 0\npop.v.i local.n\n"
                    "body:\npushloc.v s\npushi.e 10\nmul.i.v\npushloc.v s\npushi.e 7\nrem.i.v\nadd.v.v\npop.v.v local.s\n"
                    "pushloc.v n\npush.e 1\nadd.i.v\npop.v.v local.n\n"
                    "pushloc.v n\npushi.e 25\nset.i.v lt\nbt body\npushloc.v n\nret.v");
    for (const std::string& code : codes) {
        SCOPED_TRACE(code);
        RValue want = SameInEveryLoopMode("kinds", code);
        ASSERT_EQ(want.Kind(), VALUE_REAL);
    }
    // By hand: lt counts i = 0, 0.5 .. 3 (3 is within the tolerance of 3.000001, so not below):
    // s = 1 + 2 * (0 + 0.5 + ... + 2.5) = 16, i = 3; the NaN loop runs three turns.
    VMTest_SetLoopMode(VMLoopMode::Goto);
    EXPECT_EQ(Run(Script("kinds", codes[0].c_str())).val, 16 + 3000);
    EXPECT_EQ(Run(Script("kinds", codes[codes.size() - 2].c_str())).val, 3);
}

namespace {
std::vector<uint32_t> g_pumpCounts; // the taken-branch count at each message pump
// A loop of statements tested at the bottom (one taken branch a turn), 9000 turns.
constexpr const char* kBottomTestedLoop =
    "pushi.e 0\npop.v.i local.s\npushi.e 0\npop.v.i local.i\n"
    "body:\npushloc.v s\npushloc.v i\npushi.e 7\nmod.i.v\nadd.v.v\npop.v.v local.s\n"
    "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\n"
    "pushloc.v i\npush.i 9000\nset.i.v lt\nbt body\npushloc.v s\nret.v";
}
// Loops whose statements and test run from one prepared record (fused) across multiples of 4096
// taken branches, where the loop pumps messages: the pumps come at the same counts as when the
// instructions run one by one (the debug loop), for a loop tested at the bottom (one branch a turn)
// and one tested at the top (two: the jump back and the test's branch), from counts just below,
// at and just above a multiple.
TEST_F(VMInstr, StatementLoopsPumpAtTheSameBranches)
{
    const std::string bottom = kBottomTestedLoop;
    const std::string top = "pushi.e 0\npop.v.i local.s\npushi.e 0\npop.v.i local.i\n"
                            "test:\npushloc.v i\npush.i 5000\nset.i.v lt\nbf done\n"
                            "pushloc.v s\npushloc.v i\npushloc.v i\nmul.v.v\nadd.v.v\npop.v.v local.s\n"
                            "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb test\ndone:\npushloc.v s\nret.v";
    VM_SetMessagePump([] { g_pumpCounts.push_back(VM_BranchCount()); });
    for (const std::string* code : {&bottom, &top}) {
        for (uint32_t from : {4094u, 4095u, 4096u, 4097u, 8191u, 0xFFFFFFFEu}) {
            SCOPED_TRACE(*code + " from " + std::to_string(from));
            VMTest_SetLoopMode(VMLoopMode::Debug);
            g_pumpCounts.clear();
            VM_SetBranchCount(from);
            RValue want = Run(Script("pumped", code->c_str()));
            const std::vector<uint32_t> wantPumps = g_pumpCounts;
            const uint32_t wantEnd = VM_BranchCount();
            EXPECT_GE(wantPumps.size(), 1u);
            for (VMLoopMode mode : kVMLoopModes) {
                VMTest_SetLoopMode(mode);
                g_pumpCounts.clear();
                VM_SetBranchCount(from);
                RValue r = Run(Script("pumped", code->c_str()));
                const char* m = VMTest_LoopModeName(mode);
                EXPECT_EQ(r.val, want.val) << m;
                EXPECT_EQ(VM_BranchCount(), wantEnd) << m;
                EXPECT_EQ(g_pumpCounts, wantPumps) << m;
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    VM_SetMessagePump(nullptr);
}

// A bounded run (a watch evaluation) stops at the branch past its budget in every loop mode, the
// statement loops included, and pumps at the same counts until then, from counts below a multiple
// of 4096 and across the count's wrap.
TEST_F(VMInstr, BoundedRunsStopAtTheSameBranch)
{
    const std::string bottom = kBottomTestedLoop;
    const std::string top = "pushi.e 0\npop.v.i local.i\n"
                            "test:\npushloc.v i\npush.i 9000\nset.i.v lt\nbf done\n"
                            "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb test\ndone:\npushloc.v i\nret.v";
    constexpr uint64_t kLimit = 6000;
    VM_SetMessagePump([] { g_pumpCounts.push_back(VM_BranchCount()); });
    for (const std::string* code : {&bottom, &top}) {
        for (uint32_t from : {4094u, 8191u, 0xFFFFFFF0u}) {
            SCOPED_TRACE(*code + " from " + std::to_string(from));
            for (VMLoopMode mode : kVMLoopModes) {
                const char* m = VMTest_LoopModeName(mode);
                VMTest_SetLoopMode(mode);
                g_pumpCounts.clear();
                g_VMWatchEvaluation = true;
                g_VMErrorFlag = false;
                VM_SetBranchLimit(kLimit);
                VM_SetBranchCount(from);
                RValue r = Run(Script("bounded", code->c_str()));
                RValue_Free(&r);
                VM_SetBranchLimit(0);
                g_VMWatchEvaluation = false;
                EXPECT_TRUE(g_VMErrorFlag) << m;
                g_VMErrorFlag = false;
                EXPECT_EQ(VM_BranchCount(), uint32_t(from + kLimit + 1)) << m;
                std::vector<uint32_t> wantPumps;
                for (uint32_t c = (from | 0xFFF) + 1; c - from <= kLimit + 1; c += 0x1000) wantPumps.push_back(c);
                EXPECT_EQ(g_pumpCounts, wantPumps) << m;
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    VM_SetMessagePump(nullptr);
}

// A value compared with a constant deciding a branch, for every constant form and the value kinds
// the steps take (real, bool) or leave to the handler (a numeric string, undefined, NaN); the value
// left on top, read from a local by the compare's own step, or just computed from a local; each as
// bt and as bf, so both outcomes of the branch run. Equal means within the tolerance (1e-5).
TEST_F(VMInstr, ValueAgainstConstantBranches)
{
    struct Value {
        const char* code;
        double x; // the number the value compares as (NaN: every comparison false)
        bool undefinedValue;
        bool number; // arithmetic takes it
    };
    const Value values[] = {
        {"pushi.e 3\nconv.i.v", 3, false, true},
        {"push.d 2.5\nconv.d.v", 2.5, false, true},
        {"push.d 2.500009\nconv.d.v", 2.5, false, true},
        {"push.d 2.499991\nconv.d.v", 2.5, false, true},
        {"push.d 2.49998\nconv.d.v", 2.49998, false, true},
        {"push.b true\nconv.b.v", 1, false, true},
        {"push.s \"3\"\nconv.s.v", 3, false, false},
        {"push.v arguments.argument0", 0, true, false},
        {"push.d 0\nconv.d.v\npush.d 0\nconv.d.v\ndiv.v.v", NAN, false, true},
    };
    const char* shapes[] = {"%s\n", "%s\npop.v.v local.x\npushloc.v x\n", "%s\npop.v.v local.x\npushloc.v x\npushi.e 0\nadd.i.v\n"};
    struct Constant {
        const char* code;
        const char* type;
        double k;
    };
    const Constant constants[] = {{"pushi.e 3", "i", 3}, {"push.e 1", "i", 1}, {"push.i 70000", "i", 70000}, {"push.d 2.5", "d", 2.5}};
    const char* kinds[] = {"lt", "le", "eq", "ne", "ge", "gt"};
    for (const Value& v : values) {
        for (const Constant& c : constants) {
            for (int k = 0; k < 6; ++k) {
                bool expect;
                if (v.undefinedValue) expect = k == 3; // undefined: not equal only
                else {
                    bool lt = v.x - c.k < -1e-5, gt = v.x - c.k > 1e-5, eq = std::fabs(v.x - c.k) <= 1e-5;
                    expect = k == 0 ? lt : k == 1 ? lt || eq : k == 2 ? eq : k == 3 ? (lt || gt) : k == 4 ? gt || eq : gt;
                }
                for (const char* shape : shapes) {
                    if (shape == shapes[2] && !v.number) continue;
                    char value[256];
                    snprintf(value, sizeof value, shape, v.code);
                    for (const char* br : {"bt", "bf"}) {
                        char code[512];
                        snprintf(code, sizeof code,
                                 "%s%s\nset.%s.v %s\n%s yes\npushi.e 0\nconv.i.v\nret.v\nyes:\npushi.e 1\nconv.i.v\nret.v", value,
                                 c.code, c.type, kinds[k], br);
                        bool taken = br[1] == 't' ? expect : !expect;
                        SCOPED_TRACE(code);
                        Check({code, VALUE_REAL, taken ? 1.0 : 0.0, nullptr});
                    }
                }
            }
        }
    }
    // The shape a loop makes of `if (x % 3 == 0) c++`: count the multiples of 3 below 10 (0, 3,
    // 6, 9), the remainder pushed by the fused local arithmetic and compared by this step.
    Check({"pushi.e 0\npop.v.i local.c\npushi.e 0\npop.v.i local.i\n"
           "top:\npushloc.v i\npush.i 10\nset.i.v lt\nbf done\n"
           "pushloc.v i\npushi.e 3\nmod.i.v\npushi.e 0\nset.i.v eq\nbf skip\n"
           "pushloc.v c\npush.e 1\nadd.i.v\npop.v.v local.c\n"
           "skip:\npushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb top\n"
           "done:\npushloc.v c\nret.v",
           VALUE_REAL, 4, nullptr});
}

// A local compared with a string constant deciding a branch: the same record (a local set from
// the same constant), equal text in another record, other text of the same and of another
// length, the empty text; a local that is not a string, and an order comparison, go one by one.
TEST_F(VMInstr, StringLocalAgainstConstantBranches)
{
    struct Local {
        const char* code;   // leaves the local's value on top
        int order;          // against "apple": -1, 0, 1; 2 for a local that is not a string
    };
    const Local locals[] = {
        {"push.s \"apple\"\nconv.s.v", 0},
        {"push.s \"app\"\nconv.s.v\npush.s \"le\"\nconv.s.v\nadd.v.v", 0},
        {"push.s \"appla\"\nconv.s.v", -1},
        {"push.s \"apples\"\nconv.s.v", 1},
        {"push.s \"\"\nconv.s.v", -1},
        {"pushi.e 5\nconv.i.v", 2},
    };
    const char* kinds[] = {"eq", "ne", "lt"};
    for (const Local& l : locals) {
        for (int k = 0; k < 3; ++k) {
            if (l.order == 2 && k == 2) continue; // a number against a string has no order
            bool expect = k == 0 ? l.order == 0 : k == 1 ? l.order != 0 : l.order < 0;
            for (const char* br : {"bt", "bf"}) {
                char code[512];
                snprintf(code, sizeof code,
                         "%s\npop.v.v local.x\npushloc.v x\npush.s \"apple\"\nset.s.v %s\n%s yes\n"
                         "pushi.e 0\nconv.i.v\nret.v\nyes:\npushi.e 1\nconv.i.v\nret.v",
                         l.code, kinds[k], br);
                bool taken = br[1] == 't' ? expect : !expect;
                SCOPED_TRACE(code);
                Check({code, VALUE_REAL, taken ? 1.0 : 0.0, nullptr});
            }
        }
    }
}

// x cmp (n op k) op i deciding a bt/bf (a loop's bound, j < n - 1 - i): every operation and
// comparison, each constant form, a difference within the tolerance, NaN, and operands the step
// leaves to the instructions (x, n or i no real), in every loop mode.
TEST_F(VMInstr, BoundOfTwoOperationsDecidesTheBranch)
{
    struct Row {
        const char* x; // pushes x's value (n and i below)
        const char* n;
        const char* i;
        const char* k;    // the constant and op1.T.v
        const char* op2;  // op2.v.v
        const char* test; // set.v.v cmp and the branch
        double result;    // 1 taken, 0 not (NaN: only the same in every loop mode)
        bool fused;       // the code must have been given the step
    };
    const char* three = "pushi.e 3\nconv.i.v\n";
    const char* five = "pushi.e 5\nconv.i.v\n";
    const char* one = "pushi.e 1\nconv.i.v\n";
    const char* nan = "push.d 0\npush.d 0\ndiv.d.d\nconv.d.v\n";
    const char* text = "push.s \"s\"\nconv.s.v\n";
    const double any = std::nan("");
    const Row rows[] = {
        // 3 < 5 - 1 - 1, bt and bf; equal is not less; le, eq, ne, ge, gt around the bound.
        {three, five, one, "pushi.e 1\nsub.i.v", "sub", "set.v.v lt\nbt", 0, true},
        {three, five, one, "pushi.e 1\nsub.i.v", "sub", "set.v.v lt\nbf", 1, true},
        {three, five, one, "pushi.e 1\nsub.i.v", "sub", "set.v.v le\nbt", 1, true},
        {three, five, one, "pushi.e 1\nsub.i.v", "sub", "set.v.v eq\nbt", 1, true},
        {three, five, one, "pushi.e 1\nsub.i.v", "sub", "set.v.v ne\nbt", 0, true},
        {three, five, one, "pushi.e 2\nsub.i.v", "sub", "set.v.v ge\nbt", 1, true},
        {three, five, one, "pushi.e 2\nsub.i.v", "sub", "set.v.v gt\nbf", 0, true},
        {"pushi.e 1\nconv.i.v\n", five, one, "pushi.e 2\nsub.i.v", "sub", "set.v.v lt\nbt", 1, true},
        // Other operations and constant forms: (5 + 100000) * 1, 5 * 0.5 + 1, (5 mod 3) - 1 (the
        // modulo's own step), 5 / 2 + 1.
        {"push.i 100004\nconv.i.v\n", five, one, "push.i 100000\nadd.i.v", "mul", "set.v.v lt\nbt", 1, true},
        {"push.d 3.5\nconv.d.v\n", five, one, "push.d 0.5\nmul.d.v", "add", "set.v.v eq\nbt", 1, true},
        {"pushi.e 1\nconv.i.v\n", five, one, "pushi.e 3\nmod.i.v", "sub", "set.v.v eq\nbt", 1, false}, // (LOC_MOD_K's)
        {"push.d 3.5\nconv.d.v\n", five, one, "pushi.e 2\ndiv.i.v", "add", "set.v.v ge\nbt", 1, true},
        // Within the tolerance of the bound: equal, so not less; NaN on the left and in the bound.
        {"push.d 2.9999999999\nconv.d.v\n", five, one, "pushi.e 1\nsub.i.v", "sub", "set.v.v lt\nbt", 0, true},
        {"push.d 3.0000000001\nconv.d.v\n", five, one, "pushi.e 1\nsub.i.v", "sub", "set.v.v eq\nbt", 1, true},
        {nan, five, one, "pushi.e 1\nsub.i.v", "sub", "set.v.v ne\nbt", any, true},
        {three, five, nan, "pushi.e 1\nsub.i.v", "sub", "set.v.v ge\nbf", any, true},
        {three, nan, one, "pushi.e 1\nsub.i.v", "sub", "set.v.v lt\nbt", any, true},
        // Operands the step leaves to the instructions: a string on the left, a bool or int64 bound.
        {text, five, one, "pushi.e 1\nsub.i.v", "sub", "set.v.v ne\nbt", any, true},
        {three, "push.b true\nconv.b.v\n", one, "pushi.e 1\nadd.i.v", "add", "set.v.v eq\nbt", 1, true},
        {three, five, "push.l 1\nconv.l.v\n", "pushi.e 1\nsub.i.v", "sub", "set.v.v eq\nbt", 1, true},
        {three, five, "push.b true\nconv.b.v\n", "pushi.e 1\nsub.i.v", "sub", "set.v.v eq\nbt", 1, true},
    };
    KZObjectBase* self = NewStruct();
    for (const Row& r : rows) {
        const std::string code = std::string(r.x) + "pop.v.v local.x\n" + r.n + "pop.v.v local.n\n" + r.i + "pop.v.v local.i\n" +
                                 "pushloc.v x\npushloc.v n\n" + r.k + "\npushloc.v i\n" + r.op2 + ".v.v\n" + r.test +
                                 " yes\npushi.e 0\nconv.i.v\nret.v\nyes:\npushi.e 1\nconv.i.v\nret.v";
        SCOPED_TRACE(code);
        RValue want = SameInEveryLoopMode("bound", code, self);
        EXPECT_EQ(want.Kind(), VALUE_REAL);
        if (!std::isnan(r.result)) {
            EXPECT_EQ(want.val, r.result);
        }
        RValue_Free(&want);
        VMTest_SetLoopMode(VMLoopMode::Goto);
        VMScript& s = Script("bound", code);
        RValue ran = Run(s, self);
        RValue_Free(&ran);
        const int32_t words = int32_t(s.bytes.size() / 4);
        const bool has = std::find(s.buffer->fastOps, s.buffer->fastOps + words, VMOP_LOC_ARITH_K_TOP_BR) != s.buffer->fastOps + words;
        EXPECT_EQ(has, r.fused);
    }
    // A loop whose bound shrinks as its outer counter grows: sum of j over j < 4 - 1 - i for i < 3
    // (0+1+2, 0+1, 0), taken and not taken at the same site in turn.
    const std::string loops = "pushi.e 4\nconv.i.v\npop.v.v local.n\npushi.e 0\nconv.i.v\npop.v.v local.s\n"
                              "pushi.e 0\nconv.i.v\npop.v.v local.i\nouter:\npushi.e 0\nconv.i.v\npop.v.v local.j\n"
                              "inner:\npushloc.v j\npushloc.v n\npushi.e 1\nsub.i.v\npushloc.v i\nsub.v.v\nset.v.v lt\nbf next\n"
                              "pushloc.v s\npushloc.v j\nadd.v.v\npop.v.v local.s\npushloc.v j\npush.e 1\nadd.i.v\npop.v.v local.j\nb inner\n"
                              "next:\npushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\npushloc.v i\npushi.e 3\nset.i.v lt\nbt outer\n"
                              "pushloc.v s\nret.v";
    RValue sum = SameInEveryLoopMode("loops", loops, self);
    EXPECT_EQ(sum.Kind(), VALUE_REAL);
    EXPECT_EQ(sum.val, 4);
    RValue_Free(&sum);
}

// Arrays grown by their stores one past the end (in place while the item block has room): the
// length is the number of elements stored, not the room, a gap reads as 0, and an array another
// owner shares is copied before it grows.
TEST_F(VMInstr, LocalArrayGrowsByStores)
{
    // a[i] = i + 1 for i < 100, then the sum of a[0..99] = 5050.
    const char* fill = "pushi.e 0\nconv.i.v\npop.v.v local.i\n"
                       "fill:\npushloc.v i\npushi.e 1\nadd.i.v\npushloc.v i\nconv.v.i\npop.v.v local.a[]\n"
                       "pushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
                       "pushloc.v i\npush.i 100\nset.i.v lt\nbt fill\n"
                       "pushi.e 0\nconv.i.v\npop.v.v local.i\npushi.e 0\nconv.i.v\npop.v.v local.s\n"
                       "sum:\npushloc.v s\npushloc.v i\nconv.v.i\npush.v local.a[]\nadd.v.v\npop.v.v local.s\n"
                       "pushloc.v i\npushi.e 1\nadd.i.v\npop.v.v local.i\n"
                       "pushloc.v i\npush.i 100\nset.i.v lt\nbt sum\n";
    std::string sum = std::string(fill) + "pushloc.v s\nret.v";
    KZObjectBase* self = NewStruct();
    Check({sum.c_str(), VALUE_REAL, 5050, nullptr}, self);
    for (VMDispatch d : {VMDispatch::Goto, VMDispatch::Switch}) {
        VM_SetDispatch(d);
        VMScript& past = Script("past", (std::string(fill) + "push.i 100\npush.v local.a[]\nret.v").c_str());
        EXPECT_NE(RunError(past, self).find("Variable Index [100] out of range [100]"), std::string::npos);
        // a[0] = 1; a[3] = 2: a[1] and a[2] read 0, the length is 4.
        const char* gap = "pushi.e 1\nconv.i.v\npush.i 0\npop.v.v local.a[]\npushi.e 2\nconv.i.v\npush.i 3\npop.v.v local.a[]\n";
        Check({(std::string(gap) + "push.i 1\npush.v local.a[]\npush.i 2\npush.v local.a[]\nadd.v.v\npush.i 3\npush.v local.a[]\n"
                                   "add.v.v\nret.v").c_str(),
               VALUE_REAL, 2, nullptr},
              self);
        VM_SetDispatch(d);
        VMScript& gapPast = Script("gapPast", (std::string(gap) + "push.i 4\npush.v local.a[]\nret.v").c_str());
        EXPECT_NE(RunError(gapPast, self).find("Variable Index [4] out of range [4]"), std::string::npos);

        // A one-element array of another owner, with room to spare: the script's store one past
        // its end writes a private copy; the caller's array keeps its length.
        RValue shared;
        ScriptArray* a = Array_MakeValue(&shared, nullptr);
        RValue one, zero;
        RValue_InitReal(&one, 1);
        RValue_InitReal(&zero, 0);
        Array_SetElement(&shared, &one, nullptr, 0);
        Array_SetElement(&shared, &zero, nullptr, 2);
        a->length = 1; // room for three (real zeros), one in use
        a->owner = 0x5150;
        VMScript& cow = Script("cowgrow", "push.v arguments.argument0\npop.v.v local.a\n"
                                          "pushi.e 9\nconv.i.v\npush.i 1\npop.v.v local.a[]\n"
                                          "push.i 1\npush.v local.a[]\nret.v");
        RValue r = Run(cow, self, {shared});
        EXPECT_EQ(r.val, 9);
        EXPECT_EQ(a->length, 1) << "the shared array grew in place";
        RValue_Free(&shared);
    }
    VM_SetDispatch(VMDispatch::Goto);
}

// Stores the fast local store leaves to the handler's work (a string, an array or a struct into a
// local or one of its elements), in every loop mode: what they store and release, their errors
// (a negative index, an index on a local holding no array), a shared array copied before the
// store, and a string argument's count back where it was after the run.
TEST_F(VMInstr, ReferenceStoresIntoLocalsAndElements)
{
    KZObjectBase* self = NewStruct();
    const char* two = "push.s \"ab\"\nconv.s.v\npush.i 0\npop.v.v local.a[]\npush.s \"cd\"\nconv.s.v\npush.i 1\npop.v.v local.a[]\n";
    const std::string t(two);
    const struct {
        std::string code;
        uint32_t kind;
        double real;
        const char* text;
    } cases[] = {
        // Two strings stored into a fresh array, one read back; a string over a string element.
        {t + "push.i 1\npush.v local.a[]\nret.v", VALUE_STRING, 0, "cd"},
        {t + "push.s \"ef\"\nconv.s.v\npush.i 0\npop.v.v local.a[]\npush.i 0\npush.v local.a[]\nret.v", VALUE_STRING, 0, "ef"},
        // A number over a string element, an array into an element (a gap before it reads 0).
        {t + "pushi.e 7\nconv.i.v\npush.i 0\npop.v.v local.a[]\npush.i 0\npush.v local.a[]\nret.v", VALUE_REAL, 7, nullptr},
        {"pushi.e 4\nconv.i.v\npush.i 0\npop.v.v local.b[]\npushloc.v b\npush.i 2\npop.v.v local.a[]\npush.i 1\npush.v local.a[]\n"
         "ret.v",
         VALUE_REAL, 0, nullptr},
        // Whole locals: a string over an array, an array over a string.
        {"pushi.e 1\nconv.i.v\npush.i 0\npop.v.v local.x[]\npush.s \"s\"\nconv.s.v\npop.v.v local.x\npushloc.v x\nret.v", VALUE_STRING,
         0, "s"},
        {"push.s \"s\"\nconv.s.v\npop.v.v local.x\npushi.e 4\nconv.i.v\npush.i 0\npop.v.v local.b[]\npushloc.v b\n"
         "pop.v.v local.x\npush.i 0\npush.v local.x[]\nret.v",
         VALUE_REAL, 4, nullptr},
    };
    for (const auto& c : cases) Check({c.code.c_str(), c.kind, c.real, c.text}, self);
    // Errors, as the debug loop gives them.
    for (const char* code : {"push.s \"ab\"\nconv.s.v\npush.i -1\npop.v.v local.a[]\npushi.e 0\nconv.i.v\nret.v",
                             "push.s \"ab\"\nconv.s.v\npop.v.v local.a\npush.s \"cd\"\nconv.s.v\npush.i 0\npop.v.v local.a[]\n"
                             "push.i 0\npush.v local.a[]\nret.v"}) {
        VMTest_SetLoopMode(VMLoopMode::Debug);
        const std::string want = RunError(Script("referr", code), self);
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            EXPECT_EQ(RunError(Script("referr", code), self), want) << VMTest_LoopModeName(mode) << ": " << code;
        }
    }
    // A shared array (another owner's) passed in: the store of a string writes a private copy; the
    // caller's array and the string argument's count are as they were after the run.
    RValue text;
    RValue_InitString(&text, "txt");
    const int32_t count = text.str->count.load();
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        const char* m = VMTest_LoopModeName(mode);
        RValue shared;
        ScriptArray* a = Array_MakeValue(&shared, nullptr);
        RValue one;
        RValue_InitReal(&one, 1);
        Array_SetElement(&shared, &one, nullptr, 0);
        a->owner = 0x5150;
        VMScript& cow = Script("cowstring", ".args 2\npush.v arguments.argument0\npop.v.v local.a\n"
                                            "push.v arguments.argument1\npush.i 0\npop.v.v local.a[]\n"
                                            "push.i 0\npush.v local.a[]\nret.v");
        RValue r = Run(cow, self, {shared, text});
        ASSERT_EQ(r.Kind(), uint32_t(VALUE_STRING)) << m;
        EXPECT_STREQ(RValue_StringOrEmpty(&r), "txt") << m;
        RValue_Free(&r);
        EXPECT_EQ(a->items[0].Kind(), uint32_t(VALUE_REAL)) << m << ": the shared array was written";
        // Released and left empty: the collection below frees the array, so the value's own
        // destructor must find nothing left to release.
        shared = RValue();
        GC_CollectAll();
        EXPECT_EQ(text.str->count.load(), count) << m;
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
    RValue_Free(&text);
}

// Local-to-local copies, a value on top combined with a local, and a constant combined with a
// local (one step each when fused): every arithmetic kind, the operand order (left below), and
// the kinds the steps leave to the handlers (strings, bools, a string in the target local).
TEST_F(VMInstr, LocalMovesAndMixedArithmeticTable)
{
    const Case cases[] = {
        // y = x over numbers, bools (the kind kept), into a local holding a string, from a string.
        {"push.d 2.5\npop.v.d local.x\npushi.e 1\npop.v.i local.y\npushloc.v x\npop.v.v local.y\npushloc.v y\nret.v", VALUE_REAL,
         2.5, nullptr},
        {"push.b true\npop.v.b local.x\npushloc.v x\npop.v.v local.y\npushloc.v y\nret.v", VALUE_BOOL, 1, nullptr},
        {"push.d 4\npop.v.d local.x\npush.s \"s\"\npop.v.s local.y\npushloc.v x\npop.v.v local.y\npushloc.v y\nret.v", VALUE_REAL, 4,
         nullptr},
        {"push.s \"ab\"\npop.v.s local.x\npushi.e 1\npop.v.i local.y\npushloc.v x\npop.v.v local.y\npushloc.v y\nret.v",
         VALUE_STRING, 0, "ab"},
        // (value) op x, the value below: 7 - 2, 7 / 2, 7 rem 2, -7 mod 2, into a local and left on top.
        {"push.d 2\npop.v.d local.x\npushi.e 7\nconv.i.v\npushloc.v x\nsub.v.v\npop.v.v local.y\npushloc.v y\nret.v", VALUE_REAL,
         5, nullptr},
        {"push.d 2\npop.v.d local.x\npushi.e 7\nconv.i.v\npushloc.v x\ndiv.v.v\nret.v", VALUE_REAL, 3.5, nullptr},
        {"push.d 2\npop.v.d local.x\npushi.e 7\nconv.i.v\npushloc.v x\nrem.v.v\nret.v", VALUE_REAL, 3, nullptr},
        {"push.d 2\npop.v.d local.x\npushi.e -7\nconv.i.v\npushloc.v x\nmod.v.v\npop.v.v local.y\npushloc.v y\nret.v", VALUE_REAL,
         -1, nullptr},
        // The target local holds a string: the general store releases it.
        {"push.d 2\npop.v.d local.x\npush.s \"s\"\npop.v.s local.y\npushi.e 7\nconv.i.v\npushloc.v x\nmul.v.v\npop.v.v local.y\n"
         "pushloc.v y\nret.v",
         VALUE_REAL, 14, nullptr},
        // Strings on either side: the handler joins them.
        {"push.s \"b\"\npop.v.s local.x\npush.s \"a\"\nconv.s.v\npushloc.v x\nadd.v.v\nret.v", VALUE_STRING, 0, "ab"},
        // k op x, the constant left: 3 - x, 1 / x, 2.5 rem x (a double constant), 7 rem x (an int32
        // constant: the handler), -7 mod x, 3 + a bool local.
        {"push.d 0.5\npop.v.d local.x\npushi.e 3\npushloc.v x\nsub.v.i\nret.v", VALUE_REAL, 2.5, nullptr},
        {"push.d 4\npop.v.d local.x\npush.i 1\npushloc.v x\ndiv.v.i\nret.v", VALUE_REAL, 0.25, nullptr},
        {"push.d 2\npop.v.d local.x\npush.d 7.5\npushloc.v x\nrem.v.d\nret.v", VALUE_REAL, 3, nullptr},
        {"push.d 2\npop.v.d local.x\npushi.e 7\npushloc.v x\nrem.v.i\nret.v", VALUE_REAL, 3, nullptr},
        {"push.d 2\npop.v.d local.x\npushi.e -7\npushloc.v x\nmod.v.i\nret.v", VALUE_REAL, -1, nullptr},
        {"push.b true\npop.v.b local.x\npushi.e 3\npushloc.v x\nadd.v.i\nret.v", VALUE_REAL, 4, nullptr},
        // Bit operations in the same shapes: x op k, x op y, (value) op x, k op x (an int32
        // constant shifted is the handler's: a shift of the int32, its result a real), and shr
        // with its sign-clearing flag.
        {"push.d -8\npop.v.d local.x\npushloc.v x\npushi.e 1\nshr.i.v\nret.v", VALUE_REAL, 18446744073709551612.0, nullptr},
        {"push.d -8\npop.v.d local.x\npushloc.v x\npushi.e 1\nshr.i.v 0x8000\nret.v", VALUE_REAL, 9223372036854775804.0, nullptr},
        {"pushi.e 1\npop.v.i local.x\npushloc.v x\npushi.e 40\nshl.i.v\npop.v.v local.y\npushloc.v y\nret.v", VALUE_REAL,
         1099511627776.0, nullptr},
        {"push.d 12.7\npop.v.d local.x\npushi.e 10\npop.v.i local.y\npushloc.v x\npushloc.v y\nand.v.v\nret.v", VALUE_REAL, 8,
         nullptr},
        {"pushi.e 5\npop.v.i local.x\npushi.e 3\nconv.i.v\npushloc.v x\nxor.v.v\npop.v.v local.x\npushloc.v x\nret.v", VALUE_REAL,
         6, nullptr},
        {"pushi.e 33\npop.v.i local.x\npushi.e 1\npushloc.v x\nshl.v.i\nret.v", VALUE_REAL, 2, nullptr},
        {"pushi.e 33\npop.v.i local.x\npush.d 1\npushloc.v x\nshl.v.d\nret.v", VALUE_REAL, 8589934592.0, nullptr},
        {"pushi.e 6\npop.v.i local.x\npushi.e 9\npushloc.v x\nor.v.i\nret.v", VALUE_REAL, 15, nullptr},
        {"push.d 0\npush.d 0\ndiv.d.d\npop.v.d local.x\npushloc.v x\npushi.e 0\nor.i.v\nret.v", VALUE_REAL,
         -9223372036854775808.0, nullptr},
        // x = 3 * x + 1 in a loop until x > 100 from 1: 1, 4, 13, 40, 121.
        {"pushi.e 1\npop.v.i local.x\ntop:\npushi.e 3\npushloc.v x\nmul.v.i\npushi.e 1\nadd.i.v\npop.v.v local.x\n"
         "pushloc.v x\npushi.e 100\nset.i.v le\nbt top\npushloc.v x\nret.v",
         VALUE_REAL, 121, nullptr},
    };
    for (const Case& c : cases) Check(c);
}

// Arithmetic over locals and constants whose result a local store or a compare with a constant
// takes next (straight from the fused step): into a local holding a number, nothing yet or a
// string (released by the general store), and a NaN result compared (false, so no branch).
TEST_F(VMInstr, ArithmeticResultsStoredOrCompared)
{
    const Case cases[] = {
        // y = x mod 4; y = x * z; y = 10 - x; y = x rem 4 over a string in y.
        {"pushi.e 7\npop.v.i local.x\npushi.e 1\npop.v.i local.y\npushloc.v x\npushi.e 4\nmod.i.v\npop.v.v local.y\npushloc.v y\n"
         "ret.v",
         VALUE_REAL, 3, nullptr},
        {"pushi.e 7\npop.v.i local.x\npushi.e 6\npop.v.i local.z\npushloc.v x\npushloc.v z\nmul.v.v\npop.v.v local.y\n"
         "pushloc.v y\nret.v",
         VALUE_REAL, 42, nullptr},
        {"pushi.e 7\npop.v.i local.x\npushi.e 10\npushloc.v x\nsub.v.i\npop.v.v local.y\npushloc.v y\nret.v", VALUE_REAL, 3, nullptr},
        {"pushi.e 7\npop.v.i local.x\npush.s \"s\"\npop.v.s local.y\npushloc.v x\npushi.e 4\nrem.i.v\npop.v.v local.y\n"
         "pushloc.v y\nret.v",
         VALUE_REAL, 1, nullptr},
        // The result left for a store that is not a whole local: a global (over a number, and over a
        // string, which the general store releases).
        {"pushi.e 7\npop.v.i local.x\npushloc.v x\npushi.e 4\nmul.i.v\npop.v.v global.g\npush.v global.g\nret.v", VALUE_REAL, 28,
         nullptr},
        {"push.s \"s\"\nconv.s.v\npop.v.v global.g\npushi.e 7\npop.v.i local.x\npushloc.v x\npushi.e 4\nmul.i.v\n"
         "pop.v.v global.g\npush.v global.g\nret.v",
         VALUE_REAL, 28, nullptr},
        // g = (g + 1) mod n over a real, a bool and NaN; a global made an index (truncated), and a
        // string one (the general conversion).
        {"push.i 49999\nconv.i.v\npop.v.v global.g\npushglb.v g\npushi.e 1\nadd.i.v\npush.i 50000\nmod.i.v\npop.v.v global.g\n"
         "pushglb.v g\nret.v",
         VALUE_REAL, 0.0, nullptr},
        {"push.b true\nconv.b.v\npop.v.v global.g\npushglb.v g\npushi.e 1\nadd.i.v\npush.i 50000\nmod.i.v\npop.v.v global.g\n"
         "pushglb.v g\nret.v",
         VALUE_REAL, 2, nullptr},
        {"push.d 0\npush.d 0\ndiv.d.d\nconv.d.v\npop.v.v global.g\npushglb.v g\npushi.e 1\nadd.i.v\npush.i 7\nmod.i.v\n"
         "pop.v.v global.g\npushglb.v g\nret.v",
         VALUE_REAL, NAN, nullptr},
        {"push.d -7.9\nconv.d.v\npop.v.v global.g\npushglb.v g\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, -7, nullptr},
        {"push.s \"12\"\nconv.s.v\npop.v.v global.g\npushglb.v g\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, 12, nullptr},
        {"push.d 2.5\nconv.d.v\npop.v.v global.g\npush.v global.g\npush.d 2\nmul.d.v\nret.v", VALUE_REAL, 5, nullptr},
        // x / z == 0 with x = z = 0: NaN, not equal; x - z == 0 with x = z: equal.
        {"pushi.e 0\npop.v.i local.x\npushi.e 0\npop.v.i local.z\npushloc.v x\npushloc.v z\ndiv.v.v\npushi.e 0\nset.i.v eq\n"
         "bt yes\npushi.e 2\nconv.i.v\nret.v\nyes:\npushi.e 1\nconv.i.v\nret.v",
         VALUE_REAL, 2, nullptr},
        {"pushi.e 5\npop.v.i local.x\npushi.e 5\npop.v.i local.z\npushloc.v x\npushloc.v z\nsub.v.v\npushi.e 0\nset.i.v eq\n"
         "bt yes\npushi.e 2\nconv.i.v\nret.v\nyes:\npushi.e 1\nconv.i.v\nret.v",
         VALUE_REAL, 1, nullptr},
        // s = s - x * z (into s, and into a string local y), s / (x mod 4) left on top, and a bool
        // on the left (the handler's): true + x * 4.
        {"pushi.e 100\npop.v.i local.s\npushi.e 3\npop.v.i local.x\npushi.e 5\npop.v.i local.z\n"
         "pushloc.v s\npushloc.v x\npushloc.v z\nmul.v.v\nsub.v.v\npop.v.v local.s\npushloc.v s\nret.v",
         VALUE_REAL, 85, nullptr},
        {"pushi.e 100\npop.v.i local.s\npushi.e 3\npop.v.i local.x\npushi.e 5\npop.v.i local.z\npush.s \"y\"\npop.v.s local.y\n"
         "pushloc.v s\npushloc.v x\npushloc.v z\nmul.v.v\nsub.v.v\npop.v.v local.y\npushloc.v y\nret.v",
         VALUE_REAL, 85, nullptr},
        {"pushi.e 9\npop.v.i local.s\npushi.e 6\npop.v.i local.x\npushloc.v s\npushloc.v x\npushi.e 4\nmod.i.v\ndiv.v.v\nret.v",
         VALUE_REAL, 4.5, nullptr},
        {"pushi.e 3\npop.v.i local.x\npush.b true\nconv.b.v\npushloc.v x\npushi.e 4\nmul.i.v\nadd.v.v\nret.v", VALUE_REAL, 13,
         nullptr},
        // 3 * x compared with a constant deciding a bf: 3 * 4 > 10.
        {"pushi.e 4\npop.v.i local.x\npushi.e 3\npushloc.v x\nmul.v.i\npushi.e 10\nset.i.v gt\nbf no\npushi.e 1\nconv.i.v\nret.v\n"
         "no:\npushi.e 0\nconv.i.v\nret.v",
         VALUE_REAL, 1, nullptr},
    };
    for (const Case& c : cases) Check(c);
}

// Arithmetic results handed to every kind of step after them, in every loop mode against the
// debug loop: each step that makes a result (local op k, k op local, two locals, a value op k, a
// global op k, a remainder) followed by a step the result chain takes (a local store, a compare,
// an index, arithmetic with the value below, a switch) or by one it does not (a call, a push, a
// return), over a whole x, a fraction, NaN and a string local (which none of the fused steps take).
TEST_F(VMInstr, ArithmeticResultsHandedToEveryStep)
{
    struct Maker {
        const char* code;
        double (*of)(double x, double y, double g);
    };
    const Maker makers[] = {
        {"pushloc.v x\npushi.e 3\nsub.i.v\n", [](double x, double, double) { return x - 3; }},
        {"pushi.e 3\npushloc.v x\nsub.v.i\n", [](double x, double, double) { return 3 - x; }},
        {"pushloc.v x\npushloc.v y\nmul.v.v\n", [](double x, double y, double) { return x * y; }},
        {"pushloc.v x\ncall.i test_sum/1\npushi.e 3\nadd.i.v\n", [](double x, double, double) { return x + 3; }},
        {"pushglb.v g\npushi.e 2\nmul.i.v\npushloc.v x\nadd.v.v\n", [](double x, double, double g) { return g * 2 + x; }},
        {"pushloc.v x\npushi.e 4\nmod.i.v\n", [](double x, double, double) { return std::fmod(x, 4); }},
        {"pushloc.v x\npushloc.v y\nmod.v.v\n", [](double x, double y, double) { return std::fmod(x, y); }},
    };
    struct Taker {
        const char* code;
        double (*of)(double r, double y);
        bool nanSafe; // the result's NaN reaches the end (an index or a compare of NaN is left out)
    };
    const Taker takers[] = {
        {"call.i test_sum/1\nret.v", [](double r, double) { return r; }, true},
        {"pushloc.v y\nsub.v.v\nret.v", [](double r, double y) { return r - y; }, true},
        {"ret.v", [](double r, double) { return r; }, true},
        {"pop.v.v local.z\npushloc.v z\nret.v", [](double r, double) { return r; }, true},
        {"pushi.e 1\nset.i.v lt\nbf no\npushi.e 1\nconv.i.v\nret.v\nno:\npushi.e 0\nconv.i.v\nret.v",
         [](double r, double) { return r < 1 ? 1.0 : 0.0; }, false},
        {"conv.v.i\nconv.i.v\nret.v", [](double r, double) { return std::trunc(r); }, false},
        {"pushloc.v y\npushi.e 5\nmul.i.v\nadd.v.v\nret.v", [](double r, double y) { return r + y * 5; }, true},
        {"dup.v 0\npushi.e 1\nset.i.v eq\nbt one\npopz.v\npushi.e 5\nconv.i.v\nret.v\none:\npopz.v\npushi.e 7\nconv.i.v\nret.v",
         [](double r, double) { return std::fabs(r - 1) <= 1e-5 ? 7.0 : 5.0; }, false},
        {"pop.v.v global.h\npush.v global.h\nret.v", [](double r, double) { return r; }, true},
    };
    const double y = 2, g = 6;
    const std::string setup = "pushi.e 2\npop.v.i local.y\npushi.e 6\nconv.i.v\npop.v.v global.g\n";
    const struct {
        const char* code;
        double x; // NaN: NaN; infinity: a string local (the general steps)
    } xs[] = {
        {"push.d 7\nconv.d.v\n", 7},
        {"push.d -2.5\nconv.d.v\n", -2.5},
        {"pushi.e 4\nconv.i.v\n", 4},
        {"push.d 0\npush.d 0\ndiv.d.d\nconv.d.v\n", std::nan("")},
        {"push.s \"5\"\nconv.s.v\n", std::numeric_limits<double>::infinity()},
    };
    for (const auto& x : xs)
        for (const Maker& m : makers)
            for (const Taker& t : takers) {
                const bool nan = std::isnan(x.x), text = std::isinf(x.x);
                if (nan && !t.nanSafe) continue;
                const std::string code = setup + x.code + "pop.v.v local.x\n" + m.code + t.code;
                if (text) {
                    // A string x: whatever the general steps make of it (a result or an error), every
                    // loop gives the debug loop's.
                    VMTest_SetLoopMode(VMLoopMode::Debug);
                    const std::string want = RunError(Script("handed", code));
                    for (VMLoopMode mode : kVMLoopModes) {
                        VMTest_SetLoopMode(mode);
                        EXPECT_EQ(RunError(Script("handed", code)), want) << VMTest_LoopModeName(mode) << ":\n" << code;
                    }
                    if (want.empty()) {
                        RValue r = SameInEveryLoopMode("handed", code);
                        RValue_Free(&r);
                    }
                    VMTest_SetLoopMode(VMLoopMode::Goto);
                    continue;
                }
                RValue r = SameInEveryLoopMode("handed", code);
                ASSERT_EQ(r.Kind(), uint32_t(VALUE_REAL)) << code;
                const double want = t.of(m.of(x.x, y, g), y);
                if (nan) EXPECT_TRUE(std::isnan(r.val)) << code;
                else EXPECT_EQ(r.val, want) << code;
            }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// An element read by a local index compared with a constant deciding a branch (a real element
// not pushed; a string or NaN element through the general compare), and an index computed from a
// local (x + 1 truncated towards zero) reading an element.
TEST_F(VMInstr, ElementComparesAndComputedIndices)
{
    // a = [5, "5", NaN, 2.5]; i = the index under test.
    const char* fill = "pushi.e 5\nconv.i.v\npush.i 0\npop.v.v local.a[]\n"
                       "push.s \"5\"\nconv.s.v\npush.i 1\npop.v.v local.a[]\n"
                       "push.d 0\npush.d 0\ndiv.d.d\nconv.d.v\npush.i 2\npop.v.v local.a[]\n"
                       "push.d 2.5\nconv.d.v\npush.i 3\npop.v.v local.a[]\n";
    struct Row {
        int index;
        const char* cmp;
        double expect; // 1: branch taken
    };
    const Row rows[] = {{0, "eq", 1}, {0, "lt", 0}, {1, "eq", 1}, {2, "eq", 0}, {2, "ne", 0}, {3, "lt", 1}};
    KZObjectBase* self = NewStruct();
    for (const Row& r : rows) {
        char code[1024];
        snprintf(code, sizeof code,
                 "%spushi.e %d\npop.v.i local.i\npushloc.v i\nconv.v.i\npush.v local.a[]\npushi.e 5\nset.i.v %s\nbt yes\n"
                 "pushi.e 0\nconv.i.v\nret.v\nyes:\npushi.e 1\nconv.i.v\nret.v",
                 fill, r.index, r.cmp);
        SCOPED_TRACE(code);
        Check({code, VALUE_REAL, r.expect, nullptr}, self);
    }
    // a[x + 1], the index truncated towards zero: x = -1.5 reads a[0] (5), x = 2.2 reads a[3].
    const double xs[][2] = {{-1.5, 5}, {2.2, 2.5}};
    for (const auto& x : xs) {
        char code[1024];
        snprintf(code, sizeof code, "%spush.d %g\npop.v.d local.x\npushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npush.v local.a[]\nret.v",
                 fill, x[0]);
        SCOPED_TRACE(code);
        Check({code, VALUE_REAL, x[1], nullptr}, self);
    }
}

// Elements of a local array at an index over a local (a[i], a[i + k], a[i - k], a[i * k]) read,
// compared with a value pushed before them, and stored from a value pushed before the index; and a
// bound made of locals (j < n - 1 - i, i < n - 1) compared with the local pushed before it. Each runs in every
// loop mode against the debug loop, over what the fused steps leave to the instructions: an index
// that is not whole, NaN on either side of a compare, a string element read, compared and stored
// over, a store one past the end and far past it (the array grows), an element read into a local
// over a number, a string or the array itself, an element copied to another index (a[j] = a[j + 1])
// over each kind and past the end, a local or a constant stored at an element (a[j] = t, f[j] = 0),
// an index past the end (its error, also under a copy), a bound divided by zero, and an array
// another owner holds (the stores and a copy write a copy).
TEST_F(VMInstr, ElementsAtComputedIndicesComparedAndStored)
{
    // a = [4, 1, 2.5, "s", NaN]; then x = the row's value, the row's code after it.
    const std::string fill = "pushi.e 4\nconv.i.v\npush.i 0\npop.v.v local.a[]\n"
                             "pushi.e 1\nconv.i.v\npush.i 1\npop.v.v local.a[]\n"
                             "push.d 2.5\nconv.d.v\npush.i 2\npop.v.v local.a[]\n"
                             "push.s \"s\"\nconv.s.v\npush.i 3\npop.v.v local.a[]\n"
                             "push.d 0\npush.d 0\ndiv.d.d\nconv.d.v\npush.i 4\npop.v.v local.a[]\n";
    const std::string nan = "push.d 0\npush.d 0\ndiv.d.d\nconv.d.v\n";
    const std::string yesNo = "bt yes\npushi.e 0\nconv.i.v\nret.v\nyes:\npushi.e 1\nconv.i.v\nret.v";
    const std::string gtNo = "bf no\npushi.e 7\nconv.i.v\nret.v\nno:\npushi.e 8\nconv.i.v\nret.v";
    const std::string pairAt = "pushloc.v x\nconv.v.i\npush.v local.a[]\npushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npush.v local.a[]\n";
    const std::string bound = "pushi.e 5\nconv.i.v\npop.v.v local.n\npushi.e 2\nconv.i.v\npop.v.v local.i\n"
                              "pushloc.v x\npushloc.v n\npushi.e 1\nsub.i.v\npushloc.v i\nsub.v.v\n";
    // a[x op2] = a[x op1] (each op empty or pushi.e k; add/sub/mul.i.v), then a[k] returned.
    auto copy = [](const std::string& from, const std::string& to) {
        return "pushloc.v x\n" + from + "conv.v.i\npush.v local.a[]\npushloc.v x\n" + to + "conv.v.i\npop.v.v local.a[]\n";
    };
    auto at = [](const std::string& k) { return "pushi.e " + k + "\npush.v local.a[]\nret.v"; };
    const std::string six = "pushi.e 6\nconv.i.v\npop.v.v local.t\n";
    const std::string five = "pushi.e 5\nconv.i.v\npop.v.v local.n\npushloc.v x\npushloc.v n\n";
    struct Row {
        std::string x;    // pushes x's value
        std::string body; // runs after the fill and x's store
        uint32_t kind;    // the result's kind
        double real;      // its number (NaN: only the same in every loop mode)
        uint8_t step;     // a fused step the row's code must have been given (0: none asked)
    };
    const double any = std::nan("");
    const Row rows[] = {
        // Reads at i op k, the index truncated towards zero; a string element.
        {"push.d 0.5\nconv.d.v\n", "pushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npush.v local.a[]\nret.v", VALUE_REAL, 1, VMOP_LOCK_ELEM},
        {"push.d 2.9\nconv.d.v\n", "pushloc.v x\npushi.e 2\nsub.i.v\nconv.v.i\npush.v local.a[]\nret.v", VALUE_REAL, 4, VMOP_LOCK_ELEM},
        {"push.d 1.1\nconv.d.v\n", "pushloc.v x\npushi.e 2\nmul.i.v\nconv.v.i\npush.v local.a[]\nret.v", VALUE_REAL, 2.5, VMOP_LOCK_ELEM},
        {"pushi.e 2\nconv.i.v\n", "pushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npush.v local.a[]\nret.v", VALUE_STRING, 0, 0},
        // a[i] > a[i + 1] deciding a bf, x < a[i] deciding a bt: numbers, NaN on either side, a
        // string element.
        {"pushi.e 0\nconv.i.v\n", pairAt + "set.v.v gt\n" + gtNo, VALUE_REAL, 7, VMOP_LOC_ELEM},
        {"pushi.e 1\nconv.i.v\n", pairAt + "set.v.v gt\n" + gtNo, VALUE_REAL, 8, VMOP_LOCK_ELEM},
        {"pushi.e 1\nconv.i.v\n", pairAt + "set.v.v lt\n" + gtNo, VALUE_REAL, 7, 0},
        {"pushi.e 2\nconv.i.v\n", "pushloc.v x\npushloc.v x\nconv.v.i\npush.v local.a[]\nset.v.v lt\n" + yesNo, VALUE_REAL, 1, 0},
        {"pushi.e 2\nconv.i.v\n", "pushloc.v x\npushloc.v x\nconv.v.i\npush.v local.a[]\nset.v.v ge\n" + yesNo, VALUE_REAL, 0, 0},
        {nan, "pushi.e 0\nconv.i.v\npop.v.v local.i\npushloc.v x\npushloc.v i\nconv.v.i\npush.v local.a[]\nset.v.v ne\n" + yesNo, VALUE_REAL, any, 0},
        {"pushi.e 4\nconv.i.v\n", "pushi.e 1\nconv.i.v\npushloc.v x\nconv.v.i\npush.v local.a[]\nset.v.v ne\n" + yesNo, VALUE_REAL, any, 0},
        {"pushi.e 3\nconv.i.v\n", "push.s \"s\"\nconv.s.v\npushloc.v x\nconv.v.i\npush.v local.a[]\nset.v.v eq\n" + yesNo, VALUE_REAL, 1, 0},
        // Stores of the value pushed first at a[i] and a[i + k]: in place, one past the end and
        // far past it (the array grows), a string over a number, a number over the string.
        {"pushi.e 1\nconv.i.v\n", "pushi.e 9\nconv.i.v\npushloc.v x\nconv.v.i\npop.v.v local.a[]\npushi.e 1\npush.v local.a[]\nret.v", VALUE_REAL, 9, VMOP_LOC_ELEM_POP},
        {"pushi.e 4\nconv.i.v\n", "pushi.e 9\nconv.i.v\npushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npop.v.v local.a[]\npushi.e 5\npush.v local.a[]\nret.v", VALUE_REAL, 9, VMOP_LOC_ELEM_POP},
        {"pushi.e 4\nconv.i.v\n", "pushi.e 9\nconv.i.v\npushloc.v x\npushi.e 3\nmul.i.v\nconv.v.i\npop.v.v local.a[]\npushi.e 12\npush.v local.a[]\npushi.e 11\npush.v local.a[]\nadd.v.v\nret.v", VALUE_REAL, 9, 0},
        {"push.d 1.5\nconv.d.v\n", "push.s \"t\"\nconv.s.v\npushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npop.v.v local.a[]\npushi.e 2\npush.v local.a[]\nret.v", VALUE_STRING, 0, 0},
        {"pushi.e 2\nconv.i.v\n", "pushi.e 6\nconv.i.v\npushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npop.v.v local.a[]\npushi.e 3\npush.v local.a[]\nret.v", VALUE_REAL, 6, 0},
        // t = a[i] and t = a[i + k] into a fresh local and over a string; a string element; the
        // array's own local stored over with its element.
        {"pushi.e 2\nconv.i.v\n", "pushloc.v x\nconv.v.i\npush.v local.a[]\npop.v.v local.t\npushloc.v t\npushi.e 1\nadd.i.v\nret.v", VALUE_REAL, 3.5, VMOP_LOC_ELEM},
        {"push.d 1.5\nconv.d.v\n", "push.s \"q\"\nconv.s.v\npop.v.v local.t\npushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npush.v local.a[]\npop.v.v local.t\npushloc.v t\nret.v", VALUE_REAL, 2.5, VMOP_LOCK_ELEM},
        {"pushi.e 3\nconv.i.v\n", "pushloc.v x\nconv.v.i\npush.v local.a[]\npop.v.v local.t\npushloc.v t\nret.v", VALUE_STRING, 0, 0},
        {"pushi.e 0\nconv.i.v\n", "pushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npush.v local.a[]\npop.v.v local.a\npushloc.v a\nret.v", VALUE_REAL, 1, 0},
        // x < n - 1 - i: below, within the tolerance (equal: not less), NaN, a string below the
        // bound, a bound of three steps, a bound divided by zero.
        {"push.d 1.5\nconv.d.v\n", bound + "set.v.v lt\n" + yesNo, VALUE_REAL, 1, VMOP_LOC_ARITH_TOP_BR},
        {"push.d 2.0000000001\nconv.d.v\n", bound + "set.v.v lt\n" + yesNo, VALUE_REAL, 0, 0},
        {"push.d 1.9999999999\nconv.d.v\n", bound + "set.v.v lt\n" + yesNo, VALUE_REAL, 0, 0},
        {nan, bound + "set.v.v ge\n" + yesNo, VALUE_REAL, any, 0},
        {"push.s \"s\"\nconv.s.v\n", bound + "set.v.v ne\n" + yesNo, VALUE_REAL, any, 0},
        {"pushi.e 1\nconv.i.v\n", bound + "pushloc.v n\nsub.v.v\nset.v.v gt\n" + yesNo, VALUE_REAL, 1, 0},
        {"pushi.e 0\nconv.i.v\n", "pushloc.v x\npushi.e 1\nconv.i.v\npushloc.v x\ndiv.v.v\nset.v.v lt\n" + yesNo, VALUE_REAL, any, 0},
        // x < n op k (n = 5): below and equal, NaN and a string on the left, each constant form.
        {"push.d 3.5\nconv.d.v\n", five + "pushi.e 1\nsub.i.v\nset.v.v lt\n" + yesNo, VALUE_REAL, 1, VMOP_LOC_ARITH_K_BR},
        {"pushi.e 4\nconv.i.v\n", five + "pushi.e 1\nsub.i.v\nset.v.v lt\n" + yesNo, VALUE_REAL, 0, VMOP_LOC_ARITH_K_BR},
        {nan, five + "pushi.e 1\nsub.i.v\nset.v.v ge\n" + yesNo, VALUE_REAL, any, 0},
        {"push.s \"s\"\nconv.s.v\n", five + "pushi.e 1\nsub.i.v\nset.v.v ne\n" + yesNo, VALUE_REAL, any, 0},
        {"pushi.e 3\nconv.i.v\n", five + "push.d 0.5\nmul.d.v\nset.v.v gt\n" + yesNo, VALUE_REAL, 1, VMOP_LOC_ARITH_K_BR},
        {"push.i 100005\nconv.i.v\n", five + "push.i 100000\nadd.i.v\nset.v.v le\n" + yesNo, VALUE_REAL, 1, VMOP_LOC_ARITH_K_BR},
        {"pushi.e 1\nconv.i.v\n", five + "pushi.e 0\ndiv.i.v\nset.v.v lt\n" + yesNo, VALUE_REAL, any, 0},
        // a[j] = a[k] with both indices over x: in place, an element copied onto itself, into
        // another array, a number over the string element, the string element and NaN copied, one
        // past the end and far past it (the array grows).
        {"pushi.e 0\nconv.i.v\n", copy("pushi.e 1\nadd.i.v\n", "") + at("0"), VALUE_REAL, 1, VMOP_LOCK_ELEM},
        {"pushi.e 0\nconv.i.v\n", copy("", "pushi.e 1\nadd.i.v\n") + at("1"), VALUE_REAL, 4, VMOP_LOC_ELEM},
        {"pushi.e 2\nconv.i.v\n", copy("", "") + at("2"), VALUE_REAL, 2.5, VMOP_LOC_ELEM},
        {"pushi.e 0\nconv.i.v\n",
         "pushi.e 7\nconv.i.v\npush.i 0\npop.v.v local.b[]\npushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npush.v local.a[]\n"
         "pushloc.v x\nconv.v.i\npop.v.v local.b[]\npushi.e 0\npush.v local.b[]\npushi.e 0\npush.v local.a[]\nadd.v.v\nret.v",
         VALUE_REAL, 5, VMOP_LOCK_ELEM},
        {"pushi.e 0\nconv.i.v\n", copy("", "pushi.e 3\nadd.i.v\n") + at("3"), VALUE_REAL, 4, 0},
        {"pushi.e 0\nconv.i.v\n", copy("pushi.e 3\nadd.i.v\n", "") + at("0"), VALUE_STRING, 0, 0},
        {"pushi.e 0\nconv.i.v\n", copy("pushi.e 4\nadd.i.v\n", "") + at("0"), VALUE_REAL, any, 0},
        {"pushi.e 1\nconv.i.v\n", copy("", "pushi.e 4\nadd.i.v\n") + at("5"), VALUE_REAL, 1, 0},
        {"pushi.e 2\nconv.i.v\n", copy("", "pushi.e 3\nmul.i.v\n") + "pushi.e 6\npush.v local.a[]\npushi.e 5\npush.v local.a[]\nadd.v.v\nret.v",
         VALUE_REAL, 2.5, 0},
        // a[x op k] = t and a[x op k] = k: over a number and the string element, a string local, a
        // negative constant, one past the end.
        {"pushi.e 1\nconv.i.v\n", six + "pushloc.v t\npushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npop.v.v local.a[]\n" + at("2"), VALUE_REAL, 6, VMOP_LOC_TO_ELEM},
        {"pushi.e 3\nconv.i.v\n", six + "pushloc.v t\npushloc.v x\nconv.v.i\npop.v.v local.a[]\n" + at("3"), VALUE_REAL, 6, VMOP_LOC_TO_ELEM},
        {"pushi.e 4\nconv.i.v\n", six + "pushloc.v t\npushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npop.v.v local.a[]\n" + at("5"), VALUE_REAL, 6, 0},
        {"pushi.e 1\nconv.i.v\n", "push.s \"q\"\nconv.s.v\npop.v.v local.t\npushloc.v t\npushloc.v x\nconv.v.i\npop.v.v local.a[]\n" + at("1"), VALUE_STRING, 0, 0},
        {"pushi.e 1\nconv.i.v\n", "pushi.e 7\nconv.i.v\npushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npop.v.v local.a[]\n" + at("2"), VALUE_REAL, 7, VMOP_K_TO_ELEM},
        {"pushi.e 3\nconv.i.v\n", "pushi.e -7\nconv.i.v\npushloc.v x\nconv.v.i\npop.v.v local.a[]\n" + at("3"), VALUE_REAL, -7, VMOP_K_TO_ELEM},
        {"pushi.e 4\nconv.i.v\n", "pushi.e -7\nconv.i.v\npushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npop.v.v local.a[]\n" + at("5"), VALUE_REAL, -7, 0},
        {"pushi.e 1\nconv.i.v\n", "pushi.e 1\nconv.i.v\npushi.e 0\nconv.i.v\npushloc.v x\nsub.v.v\nset.v.v gt\n" + yesNo, VALUE_REAL, 1, 0},
    };
    KZObjectBase* self = NewStruct();
    for (const Row& r : rows) {
        const std::string code = fill + r.x + "pop.v.v local.x\n" + r.body;
        SCOPED_TRACE(code);
        RValue want = SameInEveryLoopMode("computed", code, self);
        EXPECT_EQ(want.Kind(), r.kind);
        if (r.kind == VALUE_REAL && !std::isnan(r.real)) {
            EXPECT_EQ(want.val, r.real);
        }
        RValue_Free(&want);
        if (r.step) {
            VMTest_SetLoopMode(VMLoopMode::Goto);
            VMScript& s = Script("computed", code);
            RValue ran = Run(s, self);
            RValue_Free(&ran);
            const int32_t words = int32_t(s.bytes.size() / 4);
            EXPECT_NE(std::find(s.buffer->fastOps, s.buffer->fastOps + words, r.step), s.buffer->fastOps + words);
        }
    }
    // A read past the end reports the index and the length, in every loop mode.
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        VMScript& past = Script("past", fill + "pushi.e 4\nconv.i.v\npop.v.v local.x\npushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npush.v local.a[]\nret.v");
        EXPECT_NE(RunError(past, self).find("Variable Index [5] out of range [5]"), std::string::npos) << VMTest_LoopModeName(mode);
        VMScript& pastCopy = Script("pastcopy", fill + "pushi.e 0\nconv.i.v\npop.v.v local.x\n" + copy("pushi.e 7\nadd.i.v\n", ""));
        EXPECT_NE(RunError(pastCopy, self).find("Variable Index [7] out of range [5]"), std::string::npos) << VMTest_LoopModeName(mode);
    }
    // An array another owner made, shared by the argument and the local: both store forms write a
    // private copy, and the caller's array keeps its elements.
    RValue shared;
    ScriptArray* a = Array_MakeValue(&shared, nullptr);
    RValue one;
    RValue_InitReal(&one, 1);
    Array_SetElement(&shared, &one, nullptr, 0);
    Array_SetElement(&shared, &one, nullptr, 1);
    a->owner = 0x5150; // not the run's owner token
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        VMScript& cow = Script("cow", "push.v arguments.argument0\npop.v.v local.a\npushi.e 0\nconv.i.v\npop.v.v local.x\n"
                                      "pushi.e 9\nconv.i.v\npushloc.v x\nconv.v.i\npop.v.v local.a[]\n"
                                      "pushi.e 5\nconv.i.v\npushloc.v x\npushi.e 1\nadd.i.v\nconv.v.i\npop.v.v local.a[]\n"
                                      "pushi.e 0\npush.v local.a[]\npushi.e 1\npush.v local.a[]\nadd.v.v\nret.v");
        RValue r = Run(cow, self, {shared});
        EXPECT_EQ(r.Kind(), uint32_t(VALUE_REAL)) << VMTest_LoopModeName(mode);
        EXPECT_EQ(r.val, 14) << VMTest_LoopModeName(mode);
        EXPECT_EQ(a->items[0].val, 1) << "the shared array was written in place (" << VMTest_LoopModeName(mode) << ")";
        EXPECT_EQ(a->items[1].val, 1) << "the shared array was written in place (" << VMTest_LoopModeName(mode) << ")";
    }
    // An element copied within the shared array (a[x] = a[x + 1]) writes a private copy too.
    RValue two;
    RValue_InitReal(&two, 2);
    Array_SetElement(&shared, &two, nullptr, 1);
    for (VMLoopMode mode : kVMLoopModes) {
        VMTest_SetLoopMode(mode);
        VMScript& cow = Script("cowcopy", "push.v arguments.argument0\npop.v.v local.a\npushi.e 0\nconv.i.v\npop.v.v local.x\n" +
                                              copy("pushi.e 1\nadd.i.v\n", "") + "pushi.e 0\npush.v local.a[]\npushi.e 1\npush.v local.a[]\nadd.v.v\nret.v");
        RValue r = Run(cow, self, {shared});
        EXPECT_EQ(r.val, 4) << VMTest_LoopModeName(mode);
        EXPECT_EQ(a->items[0].val, 1) << "the shared array was written in place (" << VMTest_LoopModeName(mode) << ")";
    }
    RValue_Free(&shared);
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// A switch's case tests (dup of the value on top, a constant, a compare, a branch) over values of
// every kind: numbers within the comparison tolerance, a bool, NaN and undefined (no case), a
// string against numbers (parsed) and strings (same record, equal text in another record, other
// text of the same and another length, the empty text), each test written as eq/bt and as ne/bf.
// The value stays on the stack for the case body, which drops it. The value comes pushed, from a
// local, and as the result of arithmetic.
TEST_F(VMInstr, SwitchCaseTests)
{
    struct Value {
        const char* code;
        double eqCase, neCase; // the case the numeric switch takes, its tests as eq/bt and ne/bf (99:
                               // default; -1: not run, a text whose failed parse an order compare reports)
        double stringCase;     // the case the string switch takes
        bool number;           // arithmetic takes it
    };
    // NaN compares false every way (ne/bf takes the first case); undefined is only not equal (the
    // order test's ge/bf takes its case).
    const Value values[] = {
        {"pushi.e 0\nconv.i.v", 10, 10, 99, true},
        {"push.d 2.5\nconv.d.v", 11, 11, 99, true},
        {"push.d 2.500004\nconv.d.v", 11, 11, 99, true},
        {"push.i 70000\nconv.i.v", 12, 12, 99, true},
        {"pushi.e 1\nconv.i.v", 13, 13, 99, true},
        {"push.b true\nconv.b.v", 13, 13, 99, true},
        {"pushi.e -3\nconv.i.v", 14, 14, 99, true},
        {"pushi.e 5\nconv.i.v", 99, 99, 99, true},
        {"push.d 0\nconv.d.v\npush.d 0\nconv.d.v\ndiv.v.v", 99, 10, 99, true},
        {"push.v arguments.argument0", 99, 14, 99, false},
        {"push.s \"2.5\"\nconv.s.v", 11, 11, 99, false},
        {"push.s \"add\"\nconv.s.v", -1, -1, 1, false},
        {"push.s \"ad\"\nconv.s.v\npush.s \"d\"\nconv.s.v\nadd.v.v", -1, -1, 1, false},
        {"push.s \"sub\"\nconv.s.v", -1, -1, 2, false},
        {"push.s \"mul\"\nconv.s.v", -1, -1, 99, false},
        {"push.s \"adds\"\nconv.s.v", -1, -1, 99, false},
        {"push.s \"\"\nconv.s.v", -1, -1, 3, false},
    };
    const char* shapes[] = {"%s\n", "%s\npop.v.v local.x\npushloc.v x\n", "%s\npop.v.v local.x\npushloc.v x\npushi.e 0\nadd.i.v\n"};
    // One test per case: its constant, the type of its compare, its kind and its target.
    const char* numberTests[] = {"pushi.e 0\nset.i.v %s\n%s c10", "push.d 2.5\nset.d.v %s\n%s c11",
                                 "push.i 70000\nset.i.v %s\n%s c12", "push.e 1\nset.i.v %s\n%s c13"};
    const char* stringTests[] = {"push.s \"add\"\nset.s.v %s\n%s c1", "push.s \"sub\"\nset.s.v %s\n%s c2",
                                 "push.s \"\"\nset.s.v %s\n%s c3"};
    const char* bodies = "b c99\n"
                         "c1:\npopz.v\npushi.e 1\nconv.i.v\nret.v\nc2:\npopz.v\npushi.e 2\nconv.i.v\nret.v\n"
                         "c3:\npopz.v\npushi.e 3\nconv.i.v\nret.v\nc10:\npopz.v\npushi.e 10\nconv.i.v\nret.v\n"
                         "c11:\npopz.v\npushi.e 11\nconv.i.v\nret.v\nc12:\npopz.v\npushi.e 12\nconv.i.v\nret.v\n"
                         "c13:\npopz.v\npushi.e 13\nconv.i.v\nret.v\nc14:\npopz.v\npushi.e 14\nconv.i.v\nret.v\n"
                         "c99:\npopz.v\npushi.e 99\nconv.i.v\nret.v";
    for (const Value& v : values) {
        for (const char* shape : shapes) {
            if (shape == shapes[2] && !v.number) continue;
            char value[256];
            snprintf(value, sizeof value, shape, v.code);
            for (bool negated : {false, true}) {
                const char* kind = negated ? "ne" : "eq";
                const char* br = negated ? "bf" : "bt";
                std::string numeric = value, text = value;
                char test[128];
                for (const char* t : numberTests) {
                    snprintf(test, sizeof test, t, kind, br);
                    numeric += std::string("dup.v 0\n") + test + "\n";
                }
                // Negative values: an order comparison among the cases.
                numeric += negated ? "dup.v 0\npushi.e 0\nset.i.v ge\nbf c14\n" : "dup.v 0\npushi.e 0\nset.i.v lt\nbt c14\n";
                if (v.eqCase >= 0) {
                    SCOPED_TRACE(numeric + bodies);
                    Check({(numeric + bodies).c_str(), VALUE_REAL, negated ? v.neCase : v.eqCase, nullptr});
                }
                for (const char* t : stringTests) {
                    snprintf(test, sizeof test, t, kind, br);
                    text += std::string("dup.v 0\n") + test + "\n";
                }
                SCOPED_TRACE(text + bodies);
                Check({(text + bodies).c_str(), VALUE_REAL, v.stringCase, nullptr});
            }
        }
    }
}

// A switch whose case tests name whole constants (compared as integers where the value is whole and
// the tolerance below 1) must take the case the tests taken in turn take: the
// first of two equal cases, a case written as ne/bf, constants of every push, a gap in the cases
// and values outside them, tests after the indexed ones (a non-whole constant ends them, an order
// test), a body falling through into the next, the default; values of every kind (whole, not whole,
// within the tolerance of a case, a bool, int64, NaN, undefined, a string, beyond int32), pushed,
// from a local and from arithmetic; a tolerance of 1 or more; a jump into the middle of the tests.
TEST_F(VMInstr, SwitchOverWholeCases)
{
    const char* tests = "dup.v 0\npushi.e 3\nset.i.v eq\nbt c3\n"
                        "dup.v 0\npush.i 1\nset.i.v eq\nbt c1\n"
                        "dup.v 0\npush.d 2\nset.d.v eq\nbt c2\n"
                        "mid:\ndup.v 0\npush.e 0\nset.i.v ne\nbf c0\n"
                        "dup.v 0\npushi.e 1\nset.i.v eq\nbt c9\n"
                        "dup.v 0\npushi.e -2\nset.i.v eq\nbt c12\n"
                        "dup.v 0\npushi.e 7\nset.i.v eq\nbt c7\n"
                        "dup.v 0\npush.d 2.5\nset.d.v eq\nbt c25\n"
                        "dup.v 0\npushi.e 5\nset.i.v eq\nbt c5\n"
                        "dup.v 0\npushi.e 0\nset.i.v lt\nbt c14\n"
                        "b c99\n";
    auto body = [](const char* label, int n) {
        return std::string(label) + ":\npopz.v\npushi.e " + std::to_string(n) + "\nconv.i.v\nret.v\n";
    };
    // c7 sets f and falls through into c5, which returns f + 5.
    const std::string bodies = body("c0", 10) + body("c1", 1) + body("c2", 2) + body("c3", 3) + body("c9", 9) +
                               body("c12", 12) + body("c25", 25) + body("c14", 14) + body("c99", 99) +
                               "c7:\npushi.e 700\npop.v.i local.f\nc5:\npopz.v\npushloc.v f\npushi.e 5\nadd.i.v\nret.v\n";
    struct Value {
        const char* code;
        double taken;        // with the usual tolerance
        double wideTolerance; // with a tolerance of 1.5 (-1: not run)
        bool number;
    };
    const Value values[] = {
        {"pushi.e 3\nconv.i.v", 3, 3, true},
        {"pushi.e 1\nconv.i.v", 1, 1, true},
        {"push.d 2\nconv.d.v", 2, 3, true},
        {"pushi.e 0\nconv.i.v", 10, 1, true},
        {"pushi.e -2\nconv.i.v", 12, 12, true},
        {"pushi.e 7\nconv.i.v", 705, 705, true},
        {"pushi.e 4\nconv.i.v", 99, 3, true},
        {"pushi.e 5\nconv.i.v", 5, 5, true},
        {"pushi.e -1\nconv.i.v", 14, 10, true},
        {"pushi.e -100\nconv.i.v", 14, 14, true},
        {"push.d 2.5\nconv.d.v", 25, 3, true},
        {"push.d 2.000004\nconv.d.v", 2, 3, true},
        {"push.d 1e10\nconv.d.v", 99, 99, true},
        {"push.d -0.5\nconv.d.v", 14, 1, true},
        {"push.b true\nconv.b.v", 1, 1, false},
        {"push.l 3\nconv.l.v", 3, -1, false},
        {"push.l 4294967299\nconv.l.v", 99, -1, false},
        {"push.d 0\nconv.d.v\npush.d 0\nconv.d.v\ndiv.v.v", 10, 10, true},
        {"push.v arguments.argument0", 99, -1, false},
        {"push.s \"2\"\nconv.s.v", 2, -1, false},
    };
    const char* shapes[] = {"%s\n", "%s\npop.v.v local.x\npushloc.v x\n", "%s\npop.v.v local.x\npushloc.v x\npushi.e 0\nadd.i.v\n"};
    const double saved = Math_Epsilon;
    for (const Value& v : values) {
        for (const char* shape : shapes) {
            if (shape == shapes[2] && !v.number) continue;
            char value[256];
            snprintf(value, sizeof value, shape, v.code);
            const std::string code = std::string("pushi.e 0\npop.v.i local.f\n") + value + tests + bodies;
            SCOPED_TRACE(code);
            Check({code.c_str(), VALUE_REAL, v.taken, nullptr});
            if (v.wideTolerance >= 0) {
                Math_Epsilon = 1.5;
                Check({code.c_str(), VALUE_REAL, v.wideTolerance, nullptr});
                Math_Epsilon = saved;
            }
        }
    }
    // Into the middle of the tests: only those from there on.
    const std::string jump = std::string("pushi.e 0\npop.v.i local.f\npushi.e 1\nconv.i.v\nb mid\n") + tests + bodies;
    SCOPED_TRACE(jump);
    Check({jump.c_str(), VALUE_REAL, 9, nullptr});
}

// A run of equality tests of one local, each landing on the next when it fails (if x == a ... else
// if x == b ...), decided from a table of its constants: the first equal test's body, the last
// test's target when none is equal. Constants of every push and both forms (eq/bf, ne/bt), a
// constant tested twice, a non-whole constant that ends the run, a body falling into the next
// test; locals whole, not whole, within the tolerance, beyond int32, NaN, -0, of other kinds; a
// tolerance of 1 or more; a jump into the middle of the run; the run in a loop long enough to meet
// the count's rare work among its tests. Every mode takes what the debug loop takes and counts the
// same branches.
TEST_F(VMInstr, EqualityTestsOfALocalInARun)
{
    const std::string tests =
        "t0:\npushloc.v x\npushi.e 0\nset.i.v eq\nbf t1\npushi.e 10\npop.v.i local.f\nb out\n"
        "t1:\npushloc.v x\npush.i 70000\nset.i.v eq\nbf t2\npushi.e 11\npop.v.i local.f\nb out\n"
        "t2:\npushloc.v x\npush.d 3\nset.d.v ne\nbt t3\npushi.e 700\npop.v.i local.f\n"
        "t3:\npushloc.v x\npushi.e 0\nset.i.v eq\nbf t4\npushi.e 13\npop.v.i local.f\nb out\n"
        "t4:\npushloc.v x\npushi.e -2\nset.i.v eq\nbf t5\npushloc.v f\npushi.e 14\nadd.i.v\npop.v.v local.f\nb out\n"
        "t5:\npushloc.v x\npush.d 2.5\nset.d.v eq\nbf t6\npushi.e 25\npop.v.i local.f\nb out\n"
        "t6:\npushloc.v f\npushi.e 99\nadd.i.v\npop.v.v local.f\n"
        "out:\n";
    // What the tests give for a whole x at the usual tolerance (3 falls through into the rest).
    auto taken = [](int32_t x) { return x == 0 ? 10 : x == 70000 ? 11 : x == 3 ? 799 : x == -2 ? 14 : 99; };
    const std::string nan = "push.d 0\nconv.d.v\npush.d 0\nconv.d.v\ndiv.v.v\npop.v.v local.x\n";
    struct Value {
        std::string code;
        double want;       // with the usual tolerance (NaN: as the debug loop takes it)
        double wideTolerance; // with a tolerance of 1.5 (NaN: not run)
    };
    const double any = std::nan("");
    const Value values[] = {
        {"pushi.e 0\npop.v.i local.x\n", 10, 10},
        {"push.i 70000\npop.v.i local.x\n", 11, 11},
        {"push.d 3\npop.v.d local.x\n", 799, 25},
        {"pushi.e -2\npop.v.i local.x\n", 14, 14},
        {"pushi.e 1\npop.v.i local.x\n", 99, 10},
        {"push.d 2.5\npop.v.d local.x\n", 25, 25},
        {"push.d 0.0000001\npop.v.d local.x\n", 10, 10},
        {"push.d 1e10\npop.v.d local.x\n", 99, any},
        {"pushi.e 0\nconv.i.v\npush.d -1\nmul.d.v\npop.v.v local.x\n", 10, any},
        {nan, any, any},
        {"push.b true\npop.v.b local.x\n", any, any},
        {"push.l 3\nconv.l.v\npop.v.v local.x\n", any, any},
    };
    const double saved = Math_Epsilon;
    for (const Value& v : values) {
        const std::string code = "pushi.e 0\npop.v.i local.f\n" + v.code + tests + "pushloc.v f\nret.v";
        SCOPED_TRACE(code);
        RValue r = SameInEveryLoopMode("chain", code);
        if (!std::isnan(v.want)) {
            EXPECT_EQ(r.val, v.want);
        }
        if (!std::isnan(v.wideTolerance)) {
            Math_Epsilon = 1.5;
            RValue w = SameInEveryLoopMode("chain", code);
            EXPECT_EQ(w.val, v.wideTolerance);
            Math_Epsilon = saved;
        }
    }
    // The run is one step from its first test (after the 12 bytes of f's store and 12 of x's).
    VMTest_SetLoopMode(VMLoopMode::Goto);
    VMScript& s = Script("chain", "pushi.e 0\npop.v.i local.f\npushi.e 4\npop.v.i local.x\n" + tests + "pushloc.v f\nret.v");
    RValue r = Run(s);
    EXPECT_EQ(r.val, 99);
    EXPECT_EQ(s.buffer->fastOps[24 >> 2], VMOP_LOCK_EQ_CHAIN);
    // Into the middle: only the tests from there on (0 fails t2's ne and is t3's).
    EXPECT_EQ(SameInEveryLoopMode("mid", "pushi.e 0\npop.v.i local.f\npushi.e 0\npop.v.i local.x\nb t2\n" + tests +
                                             "pushloc.v f\nret.v").val,
              13);
    // In a loop: x = i mod 7 - 2 over 3000 passes, the sum of what the tests give.
    const std::string loop = "pushi.e 0\npop.v.i local.s\npushi.e 0\npop.v.i local.i\n"
                             "c:\npushloc.v i\npush.i 3000\nset.i.v lt\nbf d\n"
                             "pushloc.v i\npushi.e 7\nmod.i.v\npushi.e 2\nsub.i.v\npop.v.v local.x\npushi.e 0\npop.v.i local.f\n" +
                             tests + "pushloc.v s\npushloc.v f\nadd.v.v\npop.v.v local.s\n"
                             "pushloc.v i\npush.e 1\nadd.i.v\npop.v.v local.i\nb c\nd:\npushloc.v s\nret.v";
    double sum = 0;
    for (int32_t i = 0; i < 3000; ++i) sum += taken(i % 7 - 2);
    EXPECT_EQ(SameInEveryLoopMode("loop", loop).val, sum);
}

// Chains of bit operations and arithmetic over a real local, each result going on into the next
// constant or value operation (x = x ^ ((x << 5) & 0xFFFFF); x ^ (x >> 3); (x | 1) & 0xFFFFF; x div
// 7 + x & 255): the operands truncated to int64 (NaN and what lies beyond become its minimum), each
// result a real before the next operation takes it, shr read unsigned, shr with its sign-clearing flag, a bool and a string local (the handlers').
TEST_F(VMInstr, BitAndArithmeticChains)
{
    auto trunc = [](double d) -> int64_t {
        return std::isnan(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0 ? INT64_MIN : int64_t(d);
    };
    auto shr = [&](double x, int n, bool clearSign) {
        int64_t v = trunc(x) >> n;
        if (clearSign) v &= INT64_MAX;
        return double(uint64_t(v));
    };
    const double xs[] = {12345, -7.9, 3.7, 1099511627779.0, -8, NAN, 1e30};
    struct Shape {
        const char* code; // over local x, leaves the result on top
        std::function<double(double)> expect;
    };
    const Shape shapes[] = {
        {"pushloc.v x\npushloc.v x\npushi.e 5\nshl.i.v\npush.i 1048575\nand.i.v\nxor.v.v\n",
         [&](double x) { return double(trunc(x) ^ (trunc(double(int64_t(uint64_t(trunc(x)) << 5))) & 0xFFFFF)); }},
        {"pushloc.v x\npushloc.v x\npushi.e 3\nshr.i.v\nxor.v.v\n", [&](double x) { return double(trunc(x) ^ trunc(shr(x, 3, false))); }},
        {"pushloc.v x\npushi.e 1\nor.i.v\npush.i 1048575\nand.i.v\n", [&](double x) { return double(trunc(double(trunc(x) | 1)) & 1048575); }},
        {"pushloc.v x\npushi.e 1\nadd.i.v\npushi.e 2\nshr.i.v 0x8000\n", [&](double x) { return shr(x + 1, 2, true); }},
        {"pushloc.v x\npushloc.v x\npushloc.v x\nadd.v.v\nshr.v.v 0x8000\n",
         [&](double x) { return shr(x, int(trunc(x + x) & 63), true); }},
        {"pushloc.v x\npushloc.v x\npushi.e 7\nrem.i.v\nadd.v.v\npushloc.v x\npushi.e 255\nand.i.v\nadd.v.v\n",
         [&](double x) { return x + double(trunc(x) / 7) + double(trunc(x) & 255); }},
    };
    for (double x : xs) {
        for (const Shape& s : shapes) {
            double want = s.expect(x);
            if (std::isnan(want) || std::isinf(want) || std::fabs(x) > 1e20) {
                if (s.code == shapes[5].code) continue; // rem of NaN and huge values is the handler's error
            }
            char code[512];
            snprintf(code, sizeof code, "push.d %.17g\npop.v.d local.x\n%sret.v", x, s.code);
            if (std::isnan(x)) snprintf(code, sizeof code, "push.d 0\npush.d 0\ndiv.d.d\npop.v.d local.x\n%sret.v", s.code);
            SCOPED_TRACE(code);
            Check({code, VALUE_REAL, want, nullptr});
        }
    }
    // A bool and a numeric string in x: their own handlers, the same results as the real 1 and 12.
    Check({"push.b true\nconv.b.v\npop.v.v local.x\npushloc.v x\npushi.e 1\nor.i.v\npush.i 6\nxor.i.v\nret.v", VALUE_REAL, 7, nullptr});
    Check({"push.s \"12\"\nconv.s.v\npop.v.v local.x\npushloc.v x\npushi.e 1\nshl.i.v\npush.i 255\nand.i.v\nret.v", VALUE_REAL, 24,
           nullptr});
}

// Two arguments, or two locals holding them, compared deciding a branch (a recursion's test, a
// loop's): reals within and outside the tolerance, NaN (false every way), a bool and undefined
// (the general compare's), each comparison kind with bt and bf, in every loop mode.
TEST_F(VMInstr, ArgumentPairBranches)
{
    struct Pair {
        RValue x, y;
        int order; // x against y: -1, 0, 1; 2: every comparison false; 3: only ne holds
    };
    RValue yes, undefined;
    RValue_SetBool(&yes, true);
    RValue_SetUndefined(&undefined);
    const Pair pairs[] = {
        {VMTest_Real(3), VMTest_Real(5), -1},
        {VMTest_Real(5), VMTest_Real(5.000004), 0},
        {VMTest_Real(-1), VMTest_Real(-2), 1},
        {VMTest_Real(std::nan("")), VMTest_Real(1), 2},
        {yes, VMTest_Real(1), 0},
        {VMTest_Real(2), yes, 1},
        {undefined, VMTest_Real(5), 3},
    };
    const char* kinds[] = {"lt", "le", "eq", "ne", "ge", "gt"};
    for (const Pair& p : pairs) {
        for (int k = 0; k < 6; ++k) {
            bool lt = p.order == -1, eq = p.order == 0, gt = p.order == 1;
            bool expect = p.order == 3 ? k == 3
                                       : (k == 0 ? lt : k == 1 ? lt || eq : k == 2 ? eq : k == 3 ? lt || gt : k == 4 ? gt || eq : gt);
            for (const char* br : {"bt", "bf"}) {
              for (bool locals : {false, true}) {
                char code[512];
                snprintf(code, sizeof code,
                         ".args 2\n%s%s\nset.v.v %s\n%s yes\n"
                         "pushi.e 0\nconv.i.v\nret.v\nyes:\npushi.e 1\nconv.i.v\nret.v",
                         locals ? "push.v arguments.argument0\npop.v.v local.a\npush.v arguments.argument1\npop.v.v local.b\n" : "",
                         locals ? "pushloc.v a\npushloc.v b" : "push.v arguments.argument0\npush.v arguments.argument1", kinds[k], br);
                bool taken = br[1] == 't' ? expect : !expect;
                for (VMLoopMode mode : kVMLoopModes) {
                    VMTest_SetLoopMode(mode);
                    VMScript& s = Script("pair", code);
                    RValue r = Run(s, nullptr, {p.x, p.y});
                    EXPECT_EQ(r.Kind(), VALUE_REAL) << code << " (" << VMTest_LoopModeName(mode) << ")";
                    EXPECT_EQ(r.val, taken ? 1.0 : 0.0) << code << " order " << p.order << " (" << VMTest_LoopModeName(mode) << ")";
                }
              }
            }
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// The operations of the two-operand arithmetic steps over reals (x the first pushed, y the
// second) and what follows a result: returned as pushed, stored into a local, compared with a
// constant (the result 9.5 gives 1).
namespace {
struct PairArithOp {
    const char* name;
    double x, y, expect;
};
const PairArithOp kPairArithOps[] = {
    {"add", 7.5, 2, 9.5}, {"sub", 7.5, 2, 5.5}, {"mul", 7.5, 2, 15}, {"div", 7.5, 2, 3.75},
    {"rem", 7.5, 2, 3}, {"mod", 7.5, 2, 1.5}, {"sub", -3, 0.25, -3.25},
};
const char* const kPairArithTails[] = {
    "ret.v",                                                                   // pushed
    "pop.v.v local.t\npushloc.v t\nret.v",                                     // into a local
    "push.d 9.5\nset.d.v eq\nbf no\npushi.e 1\nconv.i.v\nret.v\nno:\npushi.e 0\nconv.i.v\nret.v", // compared
};
} // namespace

// Arithmetic over two arguments (a + b, x * y in a script's body): reals through every operation
// (rem the whole quotient, mod the remainder), the result returned, stored into a local and
// compared with a constant after it; a bool operand and a string pair take the general operations
// (a bool counts as its number, two strings join). Every loop mode gives the same.
TEST_F(VMInstr, ArgumentPairArithmetic)
{
    const auto& ops = kPairArithOps;
    const auto& tails = kPairArithTails;
    for (const PairArithOp& op : ops) {
        for (int t = 0; t < 3; ++t) {
            char code[512];
            snprintf(code, sizeof code, ".args 2\npush.v arguments.argument0\npush.v arguments.argument1\n%s.v.v\n%s",
                     op.name, tails[t]);
            CheckRealPair(code, op.x, op.y, t < 2 ? op.expect : op.expect == 9.5 ? 1.0 : 0.0);
        }
    }
    CheckGeneralPairAddition(".args 2\npush.v arguments.argument0\npush.v arguments.argument1\nadd.v.v\nret.v", "abcd");
}

// An argument and a local as the two operands of arithmetic, in either order (the argument
// first, then the local, or the other way round): every operation, the result returned, stored into
// a local or compared, and operands that are not both reals (a bool argument, a string pair)
// taking the general path, in every loop mode.
TEST_F(VMInstr, ArgumentAndLocalArithmetic)
{
    const auto& ops = kPairArithOps;
    const auto& tails = kPairArithTails;
    // The local l is set from argument1, then used with argument0: argument first or local first.
    const char* orders[] = {
        "push.v arguments.argument0\npushloc.v l\n",
        "pushloc.v l\npush.v arguments.argument0\n",
    };
    for (int order = 0; order < 2; ++order) {
        for (const PairArithOp& op : ops) {
            for (int t = 0; t < 3; ++t) {
                char code[640];
                snprintf(code, sizeof code, ".args 2\npush.v arguments.argument1\npop.v.v local.l\n%s%s.v.v\n%s", orders[order],
                         op.name, tails[t]);
                // (argument0 holds the first operand for the argument-first order, the second for the other.)
                const double a0 = order == 0 ? op.x : op.y, a1 = order == 0 ? op.y : op.x;
                CheckRealPair(code, a0, a1, t < 2 ? op.expect : op.expect == 9.5 ? 1.0 : 0.0);
            }
        }
    }
    for (int order = 0; order < 2; ++order) {
        char code[256];
        snprintf(code, sizeof code, ".args 2\npush.v arguments.argument1\npop.v.v local.l\n%sadd.v.v\nret.v", orders[order]);
        CheckGeneralPairAddition(code, order == 0 ? "abcd" : "cdab");
    }
}

// Two locals as the two operands of arithmetic (the same local twice too, x * x): every operation,
// the result returned, stored into a local or compared; a bool and a string pair take the general
// path; mul is a step of its own, and every loop mode gives the same.
TEST_F(VMInstr, TwoLocalArithmetic)
{
    const auto& ops = kPairArithOps;
    const auto& tails = kPairArithTails;
    const char* set = ".args 2\npush.v arguments.argument0\npop.v.v local.l\npush.v arguments.argument1\npop.v.v local.m\n";
    for (const PairArithOp& op : ops) {
        for (int t = 0; t < 3; ++t) {
            char code[640];
            snprintf(code, sizeof code, "%spushloc.v l\npushloc.v m\n%s.v.v\n%s", set, op.name, tails[t]);
            CheckRealPair(code, op.x, op.y, t < 2 ? op.expect : op.expect == 9.5 ? 1.0 : 0.0);
        }
    }
    char square[320];
    snprintf(square, sizeof square, "%spushloc.v m\npushloc.v m\nmul.v.v\npushloc.v l\nadd.v.v\nret.v", set);
    CheckRealPair(square, 0.5, -3, 9.5);
    char sum[320], product[320];
    snprintf(sum, sizeof sum, "%spushloc.v l\npushloc.v m\nadd.v.v\nret.v", set);
    snprintf(product, sizeof product, "%spushloc.v l\npushloc.v m\nmul.v.v\nret.v", set);
    CheckGeneralPairAddition(sum, "abcd");
    VMTest_SetLoopMode(VMLoopMode::Goto);
    VMScript& mul = Script("mulpair", product);
    RValue r = Run(mul, nullptr, {VMTest_Real(3), VMTest_Real(4)});
    EXPECT_EQ(r.val, 12.0);
    const int32_t words = int32_t(mul.bytes.size() / 4);
    EXPECT_NE(std::find(mul.buffer->fastOps, mul.buffer->fastOps + words, VMOP_LOCL_MUL), mul.buffer->fastOps + words);
    // A bool or a string times a real takes the general operation: every loop mode ends as the
    // debug loop does (its result or its error).
    RValue yes, text;
    RValue_SetBool(&yes, true);
    RValue_SetString(&text, "ab");
    auto outcome = [&](const RValue& left) {
        VMScript& s = Script("mulpair", product);
        try {
            RValue got = Run(s, nullptr, {left, VMTest_Real(5)});
            std::string d = std::to_string(int(got.Kind())) + ":" +
                            (got.Kind() == VALUE_STRING ? std::string(RValue_StringOrEmpty(&got)) : std::to_string(got.val));
            RValue_Free(&got);
            return d;
        } catch (const std::runtime_error& e) {
            return std::string("error: ") + e.what();
        }
    };
    for (const RValue* left : {&yes, &text}) {
        VMTest_SetLoopMode(VMLoopMode::Debug);
        const std::string want = outcome(*left);
        for (VMLoopMode mode : kVMLoopModes) {
            VMTest_SetLoopMode(mode);
            EXPECT_EQ(outcome(*left), want) << VMTest_LoopModeName(mode);
        }
    }
    VMTest_SetLoopMode(VMLoopMode::Debug);
    EXPECT_EQ(outcome(yes), std::to_string(int(VALUE_REAL)) + ":" + std::to_string(5.0));
    RValue_Free(&text);
    VMTest_SetLoopMode(VMLoopMode::Goto);
}

// `a > 5 || b op k` and `a > 5 && b op k` as a compiler emits them: the second comparison's
// result jumps to the join where the first arm's constant meets it, and one test there decides.
// The second comparison over an int32, a real value, a double and a string constant; b a real,
// NaN (the general compare's false), a bool, a string and undefined; the join testing with bf,
// with bt, or taking the result as a value.
TEST_F(VMInstr, ComparisonResultsCarriedToAJoin)
{
    struct Second {
        const char* code; // compares b (the local on top) with its constant
        bool isString;
        bool atLeastOne; // b >= 1 (else b < 0)
    };
    const Second seconds[] = {
        {"pushi.e 0\nset.i.v lt", false, false},
        {"push.d 0\nconv.d.v\nset.v.v lt", false, false},
        {"push.d 0\nset.d.v lt", false, false},
        {"push.i 1\nset.i.v ge", false, true},
        {"push.s \"s\"\nset.s.v eq", true, false},
    };
    struct B {
        const char* code;
        double x;      // NaN: no order comparison holds
        const char* s; // the text (null: not a string)
        bool undefinedValue;
    };
    const B bs[] = {
        {"push.d -1\npop.v.d local.b", -1, nullptr, false},
        {"push.d 1\npop.v.d local.b", 1, nullptr, false},
        {"push.d 0\npush.d 0\ndiv.d.d\npop.v.d local.b", NAN, nullptr, false},
        {"push.b true\nconv.b.v\npop.v.v local.b", 1, nullptr, false},
        {"push.b false\nconv.b.v\npop.v.v local.b", 0, nullptr, false},
        {"push.s \"s\"\npop.v.s local.b", 0, "s", false},
        {"push.s \"t\"\npop.v.s local.b", 0, "t", false},
        {"push.v arguments.argument0\npop.v.v local.b", 0, nullptr, true},
    };
    const char* joins[] = {"bf no\npushi.e 1\nconv.i.v\nret.v\nno:\npushi.e 0\nconv.i.v\nret.v",
                           "bt yes\npushi.e 0\nconv.i.v\nret.v\nyes:\npushi.e 1\nconv.i.v\nret.v", "conv.b.v\nret.v"};
    for (bool both : {false, true}) {
        for (double a : {3.0, 6.0}) {
            for (const Second& second : seconds) {
                for (const B& b : bs) {
                    // Order comparisons of a string with a number, and string equality with a
                    // number, are the handler's errors or rules: only the shapes the program means.
                    if (second.isString != (b.s != nullptr || b.undefinedValue)) continue;
                    bool secondHolds = second.isString ? b.s && std::string(b.s) == "s" : second.atLeastOne ? b.x >= 1 : b.x < 0;
                    bool expect = both ? a > 5 && secondHolds : a > 5 || secondHolds;
                    for (int j = 0; j < 3; ++j) {
                        char code[1024];
                        snprintf(code, sizeof code,
                                 "push.d %g\npop.v.d local.a\n%s\npushloc.v a\npushi.e 5\nset.i.v gt\n%s first\npushloc.v b\n%s\n"
                                 "b join\nfirst:\npush.e %d\njoin:\n%s",
                                 a, b.code, both ? "bf" : "bt", second.code, both ? 0 : 1, joins[j]);
                        SCOPED_TRACE(code);
                        Check({code, j == 2 ? VALUE_BOOL : VALUE_REAL, expect ? 1.0 : 0.0, nullptr});
                    }
                }
            }
        }
    }
}

// Bit operations over two real values (each operand truncated towards zero to int64, shift
// counts mod 64, NaN truncating to the int64 minimum), a bool on top going the general way, and
// results stored into a local holding a number, a string or nothing yet.
TEST_F(VMInstr, BitOperationsOverTwoValues)
{
    auto two = [](const char* x, const char* y, const char* op) {
        return std::string("push.d ") + x + "\npop.v.d local.x\n" + y + "\npop.v.v local.y\npushloc.v x\npushloc.v y\n" + op +
               "\nret.v";
    };
    struct T {
        std::string code;
        double expect;
    };
    const T cases[] = {
        {two("12", "push.d 10.9\nconv.d.v", "and.v.v"), 8},
        {two("-12.5", "push.d 3\nconv.d.v", "or.v.v"), -9},
        {two("1", "push.d 65.7\nconv.d.v", "shl.v.v"), 2},
        {two("1", "push.d -1\nconv.d.v", "shl.v.v"), -9223372036854775808.0},
        {two("5", "push.d 0\npush.d 0\ndiv.d.d\nconv.d.v", "shl.v.v"), 5},
        {two("-8", "push.d 1\nconv.d.v", "shr.v.v"), 18446744073709551612.0},
        {two("6", "push.b true\nconv.b.v", "or.v.v"), 7},
        {two("6", "push.d 3\nconv.d.v", "xor.v.v"), 5},
        // x = x & 3 over a number, y = x ^ 5 over a string and z = x | 8 over a local never set.
        {"push.d 14\npop.v.d local.x\npushloc.v x\npushi.e 3\nand.i.v\npop.v.v local.x\npushloc.v x\nret.v", 2},
        {"push.d 6\npop.v.d local.x\npush.s \"s\"\npop.v.s local.y\npushloc.v x\npushi.e 5\nxor.i.v\npop.v.v local.y\n"
         "pushloc.v y\nret.v",
         3},
        {".locals 3\npush.d 6\npop.v.d local.x\npushloc.v x\npushi.e 8\nor.i.v\npop.v.v local.z\npushloc.v z\nret.v", 14},
    };
    for (const T& c : cases) Check({c.code.c_str(), VALUE_REAL, c.expect, nullptr});
}
