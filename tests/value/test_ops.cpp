// The operators as tables: (operation, a, b) -> the kind and number of the result, or a report.
#include "ValueTestSupport.h"
#include "runner/value/ValueOps.h"
#include <cmath>
#include <functional>
#include <limits>

namespace {

const double kInfinity = std::numeric_limits<double>::infinity();

class OpsTest : public ValueTest {};

using Compound = void (*)(RValue*, const RValue*);

// The number a value holds, whatever its numeric kind.
double NumberOf(const RValue& v)
{
    // The numeric payloads are read by kind; bool and real both use val. An int64 beyond 2^53 can
    // lose digits as a double, so the tables use large values that survive exactly, such as
    // INT64_MIN, which is -2^63.
    switch (v.Kind()) {
    case VALUE_INT32: return v.v32;
    case VALUE_INT64: return double(v.v64);
    default: return v.val;
    }
}

struct OpRow {
    const char* label;
    Compound op;
    // The operators work in place, so a is both the left operand and the result. Each row
    // therefore owns its values and can run only once.
    RValue a, b;
    uint32_t kind;     // kind of a afterwards
    double number;     // its number (ignored for strings)
    // Rows without a report leave this out. A row that gives a text has to spell out the empty
    // report first, since the text comes after it.
    const char* report = "";
    const char* text = nullptr; // its text when it is a string
};

// The left operand leads, but a wider right one can change the kind: int32 with a real becomes a
// real and with an int64 an int64, while a bool or a text on the right leaves it int32, as in 1 +
// "41" = 42. A bad text on the left of -= still counts as 0 after its report, so "five" - 1 gives
// -1. Only a number on the left repeats a text; the text on the left of *= is a type error. A
// refused operation leaves the left operand as it was.
TEST_F(OpsTest, CompoundAssignmentTable)
{
    // Integer results wrap: 65536 x 65536 is 2^32, whose low 32 bits are 0. Division cuts toward
    // zero, so -7 / 2 is -3 and -7 % 2 is -1. The lowest integer divided by -1 has no positive
    // counterpart and must give itself back, with 0 as the remainder, instead of trapping. Integer
    // division by zero reports and keeps the operand, while real division gives infinity. A modulo
    // by zero reports for reals too, and NaN on the right counts as zero there.
    OpRow rows[] = {
        // +=
        {"int32 max + 1 wraps", RValue_AddAssign, Int32(INT32_MAX), Int32(1), VALUE_INT32, double(INT32_MIN)},
        {"int32 + real", RValue_AddAssign, Int32(1), Real(0.5), VALUE_REAL, 1.5},
        {"int32 + int64", RValue_AddAssign, Int32(-1), Int64(1LL << 40), VALUE_INT64, double((1LL << 40) - 1)},
        {"int32 + bool", RValue_AddAssign, Int32(1), Bool(true), VALUE_INT32, 2},
        {"int32 + text", RValue_AddAssign, Int32(1), Str("41"), VALUE_INT32, 42},
        {"int64 + real", RValue_AddAssign, Int64(2), Real(0.5), VALUE_REAL, 2.5},
        {"int64 + int32", RValue_AddAssign, Int64(INT64_MAX), Int32(1), VALUE_INT64, double(INT64_MIN)},
        {"bool + 1", RValue_AddAssign, Bool(true), Real(1), VALUE_REAL, 2},
        {"real + text", RValue_AddAssign, Real(1), Str("2"), VALUE_REAL, 3},
        {"text + number", RValue_AddAssign, Str("a"), Real(1), VALUE_STRING, 0, "unable to add a number to string", "a"},
        {"text + text", RValue_AddAssign, Str("ab"), Str("cd"), VALUE_STRING, 0, "", "abcd"},
        {"null text + text", RValue_AddAssign, Str(nullptr), Str("cd"), VALUE_STRING, 0, "", "cd"},
        {"undefined + 1", RValue_AddAssign, Undef(), Real(1), VALUE_UNDEFINED, 0,
         "invalid type for += lhs=undefined (type=5), rhs=1 (type=0)"},
        {"int32 + undefined", RValue_AddAssign, Int32(1), Undef(), VALUE_INT32, 1, "I32 argument is undefined"},
        // -=
        {"text - 1", RValue_SubAssign, Str("5"), Real(1), VALUE_REAL, 4},
        {"bad text - 1", RValue_SubAssign, Str("five"), Real(1), VALUE_REAL, -1,
         "unable to convert string \"five\" to number"},
        {"int32 - int32", RValue_SubAssign, Int32(INT32_MIN), Int32(1), VALUE_INT32, double(INT32_MAX)},
        {"int32 - real", RValue_SubAssign, Int32(1), Real(0.25), VALUE_REAL, 0.75},
        {"int64 - int32", RValue_SubAssign, Int64(10), Int32(3), VALUE_INT64, 7},
        {"bool - real", RValue_SubAssign, Bool(true), Real(0.5), VALUE_REAL, 0.5},
        {"null - 1", RValue_SubAssign, NullValue(), Real(1), VALUE_NULL, 0,
         "invalid type for -= lhs= (type=12), rhs=1 (type=0)"},
        // *=
        {"int32 * int32 wraps", RValue_MulAssign, Int32(65536), Int32(65536), VALUE_INT32, 0},
        {"int32 5 * int64 3", RValue_MulAssign, Int32(5), Int64(3), VALUE_INT64, 15},
        {"int32 * real", RValue_MulAssign, Int32(3), Real(0.5), VALUE_REAL, 1.5},
        {"int64 * int32", RValue_MulAssign, Int64(1LL << 40), Int32(4), VALUE_INT64, double(1LL << 42)},
        {"3 * text", RValue_MulAssign, Real(3), Str("ab"), VALUE_STRING, 0, "", "ababab"},
        {"-1 * text", RValue_MulAssign, Real(-1), Str("ab"), VALUE_STRING, 0, "", ""},
        {"int32 2 * text", RValue_MulAssign, Int32(2), Str("xy"), VALUE_STRING, 0, "", "xyxy"},
        {"true * text", RValue_MulAssign, Bool(true), Str("q"), VALUE_STRING, 0, "", "q"},
        {"2 * null text", RValue_MulAssign, Real(2), Str(nullptr), VALUE_STRING, 0, "", ""},
        {"text * 3", RValue_MulAssign, Str("ab"), Real(3), VALUE_STRING, 0,
         "invalid type for *= lhs=ab (type=1), rhs=3 (type=0)", "ab"},
        // /=
        {"int32 7 / 2", RValue_DivAssign, Int32(7), Int32(2), VALUE_INT32, 3},
        {"int32 -7 / 2", RValue_DivAssign, Int32(-7), Int32(2), VALUE_INT32, -3},
        {"int32 5 / 0", RValue_DivAssign, Int32(5), Int32(0), VALUE_INT32, 5, "divide by zero"},
        {"int32 min / -1", RValue_DivAssign, Int32(INT32_MIN), Int32(-1), VALUE_INT32, double(INT32_MIN)},
        {"int64 min / -1", RValue_DivAssign, Int64(INT64_MIN), Int32(-1), VALUE_INT64, double(INT64_MIN)},
        {"int32 / int64", RValue_DivAssign, Int32(9), Int64(2), VALUE_INT64, 4},
        {"int32 / real", RValue_DivAssign, Int32(1), Real(4), VALUE_REAL, 0.25},
        {"real 5 / 0", RValue_DivAssign, Real(5), Real(0), VALUE_REAL, kInfinity},
        {"text / 2", RValue_DivAssign, Str("9"), Real(2), VALUE_REAL, 4.5},
        {"int64 / pointer", RValue_DivAssign, Int64(1), Ptr(nullptr), VALUE_INT64, 1,
         "invalid type for /= lhs=1 (type=10), rhs=null (type=3)"},
        {"real / pointer", RValue_DivAssign, Real(1), Ptr(nullptr), VALUE_REAL, 1,
         "invalid type for /= lhs=1 (type=0), rhs=null (type=3)"},
        // %=
        {"int32 -7 % 2", RValue_ModAssign, Int32(-7), Int32(2), VALUE_INT32, -1},
        {"real 7 % 2.5", RValue_ModAssign, Real(7), Real(2.5), VALUE_REAL, 2.0},
        {"int64 5 % int32 0", RValue_ModAssign, Int64(5), Int32(0), VALUE_INT64, 5, "unable to mod by 0"},
        {"real 5 % 0", RValue_ModAssign, Real(5), Real(0), VALUE_REAL, 5, "unable to mod by 0"},
        {"real 5 % NaN", RValue_ModAssign, Real(5), Real(std::nan("")), VALUE_REAL, 5, "unable to mod by 0"},
        {"int32 min % -1", RValue_ModAssign, Int32(INT32_MIN), Int32(-1), VALUE_INT32, 0},
        {"int32 % int64", RValue_ModAssign, Int32(7), Int64(4), VALUE_INT64, 3},
        {"int32 % real", RValue_ModAssign, Int32(7), Real(2.5), VALUE_REAL, 2},
        {"text % 4", RValue_ModAssign, Str("10"), Real(4), VALUE_REAL, 2},
        {"int32 % pointer", RValue_ModAssign, Int32(7), Ptr(nullptr), VALUE_INT32, 7,
         "invalid type for %= lhs=7 (type=7), rhs=null (type=3)"},
    };
    for (OpRow& r : rows) {
        // Cleared per row, because the last message is compared even when the row expects none.
        Errors().clear();
        r.op(&r.a, &r.b);
        EXPECT_EQ(r.a.Kind(), r.kind) << r.label;
        EXPECT_EQ(ErrorLog::Last(), r.report) << r.label;
        // The text and the number are checked in separate branches, since a string value has no
        // number to read.
        if (r.kind == VALUE_STRING) {
            // Read through RValue_StringOrEmpty, so a result without a text record compares as the
            // empty text.
            EXPECT_STREQ(RValue_StringOrEmpty(&r.a), r.text) << r.label;
        } else if (r.kind != VALUE_UNDEFINED && r.kind != VALUE_NULL) {
            EXPECT_EQ(NumberOf(r.a), r.number) << r.label;
        }
    }
}

TEST_F(OpsTest, IncrementDecrementAndNumberForms)
{
    struct Case {
        const char* label;
        // A std::function lets the one-operand operators stand beside lambdas that fix the right
        // operand, so forms taking a real, an int32 or an int64 share one table.
        std::function<void(RValue*)> op;
        RValue a;
        uint32_t kind;
        double number;
        const char* report = "";
    } cases[] = {
        {"++int32 max", RValue_Increment, Int32(INT32_MAX), VALUE_INT32, double(INT32_MIN)},
        {"--int64", RValue_Decrement, Int64(0), VALUE_INT64, -1},
        {"++text", RValue_Increment, Str("2.5"), VALUE_REAL, 3.5},
        {"++bool", RValue_Increment, Bool(true), VALUE_REAL, 2},
        {"--real", RValue_Decrement, Real(0.5), VALUE_REAL, -0.5},
        {"++undefined", RValue_Increment, Undef(), VALUE_UNDEFINED, 0,
         "invalid type for ++ lhs=undefined (type=5), rhs=undefined (type=5)"},
        {"int32 += 2.5", [](RValue* a) { RValue_AddAssignReal(a, 2.5); }, Int32(1), VALUE_REAL, 3.5},
        {"int64 += 0.5", [](RValue* a) { RValue_AddAssignReal(a, 0.5); }, Int64(1), VALUE_REAL, 1.5},
        {"text += 1.0", [](RValue* a) { RValue_AddAssignReal(a, 1.0); }, Str("a"), VALUE_STRING, 0,
         "unable to add a number to string"},
        {"undefined += 1.5", [](RValue* a) { RValue_AddAssignReal(a, 1.5); }, Undef(), VALUE_UNDEFINED, 0,
         "invalid type for += lhs=undefined (type=5), rhs=1.50 (type=0)"},
        {"int32 += int32", [](RValue* a) { RValue_AddAssignInt32(a, 5); }, Int32(1), VALUE_INT32, 6},
        {"int64 += int32", [](RValue* a) { RValue_AddAssignInt32(a, -5); }, Int64(1), VALUE_INT64, -4},
        {"bool += int32", [](RValue* a) { RValue_AddAssignInt32(a, 1); }, Bool(false), VALUE_REAL, 1},
        {"int32 += int64 keeps int32", [](RValue* a) { RValue_AddAssignInt64(a, (1LL << 32) + 2); }, Int32(1),
         VALUE_INT32, 3},
        {"undefined += int64", [](RValue* a) { RValue_AddAssignInt64(a, 7); }, Undef(), VALUE_UNDEFINED, 0,
         "invalid type for += lhs=undefined (type=5), rhs=7 (type=10)"},
    };
    for (Case& c : cases) {
        Errors().clear();
        c.op(&c.a);
        EXPECT_EQ(c.a.Kind(), c.kind) << c.label;
        EXPECT_EQ(ErrorLog::Last(), c.report) << c.label;
        // A string or an undefined value carries no number, so only the kind and the report count
        // for those rows.
        if (c.kind != VALUE_UNDEFINED && c.kind != VALUE_STRING) {
            EXPECT_EQ(NumberOf(c.a), c.number) << c.label;
        }
    }
}

TEST_F(OpsTest, BinaryFormsLeaveTheOperandsAlone)
{
    // Both operands are used again and again below, so an operator that changed one of them would
    // upset the later expectations too.
    RValue v = Int32(2), s = Str("ab");
    RValue left = RValue_Int32Mul(2, &v);  // an integer on the left becomes a real
    RValue right = RValue_MulInt32(&v, 2); // on the right it stays an int32
    EXPECT_EQ(left.Kind(), VALUE_REAL);
    EXPECT_EQ(right.Kind(), VALUE_INT32);
    EXPECT_EQ(right.v32, 4);
    EXPECT_EQ(v.v32, 2);
    RValue rep = RValue_RealMul(3, &s);
    EXPECT_STREQ(RValue_StringOrEmpty(&rep), "ababab");
    // The same value stands on both sides, so the result must be built in a copy; appending to s
    // itself would change the text being read.
    RValue cat = RValue_Add(&s, &s);
    EXPECT_STREQ(RValue_StringOrEmpty(&cat), "abab");
    EXPECT_STREQ(RValue_StringOrEmpty(&s), "ab");
    EXPECT_EQ(s.str->count.load(), 1); // the binary form's copy gave its reference back
    RValue sum = RValue_AddReal(&v, 0.5), fsum = RValue_AddFloat(&v, 0.25f);
    EXPECT_EQ(sum.val, 2.5);
    EXPECT_EQ(fsum.val, 2.25);
    // Two int32 values divide as integers, 2 / 2 = 1. A real on either side makes the division
    // real, so 2 / 4 gives 0.5 where an integer division would give 0.
    RValue d = RValue_Div(&v, &v), q = RValue_DivReal(&v, 4), r = RValue_RealDiv(1, &v);
    EXPECT_EQ(d.v32, 1);
    EXPECT_EQ(q.val, 0.5);
    EXPECT_EQ(r.val, 0.5);
    // Only the report is of interest here; the returned value is not looked at.
    RValue m = RValue_ModInt32(&v, 0);
    EXPECT_EQ(ErrorLog::Last(), "unable to mod by 0");
    // The side of the plain integer decides the kind again: 1 + 2 with the integer on the left is
    // a real 3, while 2 - 3 with it on the right is an int32 -1. The union field read in each
    // check has to match that kind.
    RValue i = RValue_Int32Add(1, &v), j = RValue_Int32Sub(1, &v), k = RValue_SubInt32(&v, 3);
    EXPECT_EQ(i.Kind(), VALUE_REAL);
    EXPECT_EQ(i.val, 3);
    EXPECT_EQ(j.val, -1);
    EXPECT_EQ(k.v32, -1);
    RValue mr = RValue_MulReal(&v, 1.5), a32 = RValue_AddInt32(&v, 1), sub = RValue_Sub(&v, &v), mul = RValue_Mul(&v, &v);
    EXPECT_EQ(mr.val, 3);
    EXPECT_EQ(a32.v32, 3);
    EXPECT_EQ(sub.v32, 0);
    EXPECT_EQ(mul.v32, 4);
}

TEST_F(OpsTest, Int32FromAnEarlierOperationWidensBySignExtension)
{
    // The first step wraps 2147483647 + 1 to -2147483648. Widened with its sign, times 3, this is
    // -6442450944; filling the upper half with zeros instead would give +6442450944.
    RValue a = Int32(INT32_MAX), one = Int32(1), three = Int64(3);
    RValue_AddAssign(&a, &one); // wraps to the most negative int32
    RValue_MulAssign(&a, &three);
    // An assertion and not an expectation, since v64 means nothing for another kind.
    ASSERT_EQ(a.Kind(), VALUE_INT64);
    EXPECT_EQ(a.v64, int64_t(INT32_MIN) * 3);
}

TEST_F(OpsTest, AReportThatThrowsLeavesTheOperand)
{
    // From here on a report leaves the operator as an exception, so nothing after it runs. The
    // left operand must therefore still be whole at the moment of the report, with no half-written
    // kind or number.
    ErrorLog::Throwing() = true;
    RValue a = Str("keep"), b = Real(1);
    EXPECT_THROW(RValue_AddAssign(&a, &b), ReportedError);
    EXPECT_STREQ(RValue_StringOrEmpty(&a), "keep");
    // Division by zero takes a different path from the type errors, so it gets its own check that
    // both the kind and the number survive.
    RValue n = Int32(5), z = Int32(0);
    EXPECT_THROW(RValue_DivAssign(&n, &z), ReportedError);
    EXPECT_EQ(n.Kind(), VALUE_INT32);
    EXPECT_EQ(n.v32, 5);
    RValue u = Undef();
    EXPECT_THROW(RValue_MulAssign(&u, &b), ReportedError); // the printed operands are freed on the way out
}

TEST_F(OpsTest, ArrayOperandInTheTypeError)
{
    InstallFakeArrayHooks();
    // Operands in a type error go through the value printer, so an array shows its brackets and
    // the text inside it its quotes, while a text operand standing alone has none.
    RValue a = MakeArrayValue({Real(1), Str("x")}), b = Real(2);
    RValue_AddAssign(&a, &b);
    EXPECT_EQ(ErrorLog::Last(), "invalid type for += lhs=[ 1,\"x\" ] (type=2), rhs=2 (type=0)");
}

} // namespace
