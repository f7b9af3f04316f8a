// Instruction semantics (arithmetic, logic, conversion, comparison) as case tables over assembled
// code, run under both dispatch modes of the fast loop.
#include "VMTestSupport.h"
#include "runner/value/ValueConvert.h"
#include <cmath>

namespace {

struct Case {
    const char* code;   // leaves one value on top
    uint32_t kind;      // expected kind
    double real;        // expected number (real, bool, int32, int64 kinds)
    const char* text;   // expected text for strings (null otherwise)
};

class VMInstr : public VMTest {
protected:
    void Check(const Case& c)
    {
        for (VMDispatch d : {VMDispatch::Goto, VMDispatch::Switch}) {
            VM_SetDispatch(d);
            VMScript& s = Script("case", c.code);
            RValue r = Run(s);
            ASSERT_EQ(r.Kind(), c.kind) << c.code;
            if (c.text) {
                EXPECT_STREQ(RValue_StringOrEmpty(&r), c.text) << c.code;
            } else if (c.kind == VALUE_INT32) {
                EXPECT_EQ(r.v32, int32_t(c.real)) << c.code;
            } else if (c.kind == VALUE_INT64) {
                EXPECT_EQ(r.v64, int64_t(c.real)) << c.code;
            } else if (std::isinf(c.real)) {
                EXPECT_TRUE(std::isinf(r.val)) << c.code;
            } else {
                EXPECT_DOUBLE_EQ(r.val, c.real) << c.code;
            }
        }
        VM_SetDispatch(VMDispatch::Goto);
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
        {".locals 1\npushloc.v q\n", "(0) not set before reading it."},
        {"break.e -99\n", "Unhandled break instruction ff0fff9d"},
        {"pushi.e -1\nchkindex\n", "Array index must be positive"},
        {"push.i 32000\nchkindex\n", "Array index must be < 32000"},
    };
    int32_t nothing = Variable_GetOrAddSlot("nothing");
    KZObjectBase* self = NewStruct();
    for (auto& c : cases) {
        VMScript& s = Script("err", c.code);
        std::string expected = c.message;
        char buf[256];
        snprintf(buf, sizeof buf, c.message, nothing);
        if (expected.find("%d") != std::string::npos) expected = buf;
        std::string got = RunError(s, self);
        EXPECT_NE(got.find(expected), std::string::npos) << c.code << " gave: " << got;
    }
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
        // a[2] = 7 and a[0] = 3 (both store forms: the value on top, its index below), a[2] + a[0].
        {"push.i 2\npushi.e 7\nconv.i.v\npop.i.v local.a[]\n"
         "push.i 0\npushi.e 3\nconv.i.v\npop.v.v local.a[]\n"
         "push.i 2\npush.v local.a[]\npush.i 0\npush.v local.a[]\nadd.v.v\nret.v",
         VALUE_REAL, 10, nullptr},
        {"push.i 2\npushi.e 7\nconv.i.v\npop.i.v local.a[]\npush.i 2\npush.v local.a[]\nret.v", VALUE_REAL, 7, nullptr},
        {"push.i 0\npushi.e 3\nconv.i.v\npop.v.v local.a[]\npush.i 0\npush.v local.a[]\nret.v", VALUE_REAL, 3, nullptr},
        // A number stored over a string element releases the string (general path), then reads back.
        {"push.i 1\npush.s \"x\"\nconv.s.v\npop.i.v local.a[]\n"
         "push.i 1\npushi.e 4\nconv.i.v\npop.i.v local.a[]\n"
         "push.i 1\npush.v local.a[]\nret.v",
         VALUE_REAL, 4, nullptr},
        // A string element is read through the general path.
        {"push.i 0\npush.s \"hi\"\nconv.s.v\npop.i.v local.a[]\npush.i 0\npush.v local.a[]\nret.v", VALUE_STRING, 0, "hi"},
        // A local real as an index: truncated towards zero; a numeric string converts too.
        {"push.d -2.7\nconv.d.v\npop.v.v local.x\npushloc.v x\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, -2, nullptr},
        {"push.d 3.9\nconv.d.v\npop.v.v local.x\npushloc.v x\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, 3, nullptr},
        {"push.s \"12\"\nconv.s.v\npop.v.v local.x\npushloc.v x\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, 12, nullptr},
        {"push.d 5.5\nconv.d.v\nconv.v.i\nconv.i.v\nret.v", VALUE_REAL, 5, nullptr},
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
    for (const Case& c : cases) {
        try {
            Check(c);
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.code << ": " << e.what();
        }
    }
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
