// Value comparison as a table: (a, b, epsilon, ordering) -> result and the report, if any.
#include "ValueTestSupport.h"
#include "runner/value/Compare.h"
#include <cmath>
#include <limits>

namespace {

// Checks how two script values compare, first through RValue_Compare itself and then through the
// yes/no helpers such as RValue_Less. The table pins both the returned number and the reported
// error, since some pairs return an ordinary result and report as well. The later tests cover
// undefined operands, the helpers that take a plain integer, and the global tolerance that
// RValue_Equal uses.
const double kCmpInf = std::numeric_limits<double>::infinity();
const double kCmpNaN = std::numeric_limits<double>::quiet_NaN();

// The inherited fixture records reports without throwing, so a comparison that reports still
// returns and both outcomes can be checked.
class CompareTest : public ValueTest {};

// A row that stops after result is an equality comparison with tolerance 1e-05 that expects no
// report.
struct Row {
    const char* label;
    RValue a, b;
    int result;
    bool ordering = false;
    const char* report = "";
    double epsilon = 1e-05;
};

TEST_F(CompareTest, RuleTable)
{
    InstallFakeObjectHooks();
    InstallFakeArrayHooks();
    FakeObject s1, s2;
    // Two different structs are ordered by address, and the order of two locals is not fixed.
    // Sorting the pointers first lets the table expect 1 for (lo, hi) and -1 for (hi, lo) on every
    // run.
    FakeObject* lo = &s1 < &s2 ? &s1 : &s2;
    FakeObject* hi = &s1 < &s2 ? &s2 : &s1;
    FakeArray* arr = nullptr;
    RValue array = MakeArrayValue({}, &arr);
    // An array kind without an array behind it: it equals undefined, yet differs from another null
    // array.
    RValue nullArray;
    nullArray.kind = VALUE_ARRAY;
    nullArray.arr = nullptr;
    // A result of 1 does not always mean greater. It also stands for "different" where there is no
    // order, so NaN against 1 gives 1 both ways round, and swapping operands need not flip the
    // sign. Likewise 0 comes back for an unset value against a real, where only the report tells
    // it from equality. A ref meets a number by its index alone: index 3 equals 3.0 whatever its
    // tag.
    Row rows[] = {
        // reals and bools, with the tolerance
        {"0.1+0.2 vs 0.3", Real(0.1 + 0.2), Real(0.3), 0},
        {"0.1+0.2 vs 0.3, eps 0", Real(0.1 + 0.2), Real(0.3), 1, false, "", 0.0},
        {"1 vs 2", Real(1), Real(2), -1},
        {"inf vs inf", Real(kCmpInf), Real(kCmpInf), 0},
        {"-inf vs -inf", Real(-kCmpInf), Real(-kCmpInf), 0},
        {"inf vs -inf", Real(kCmpInf), Real(-kCmpInf), 1},
        {"NaN vs 1", Real(kCmpNaN), Real(1), 1},
        {"1 vs NaN", Real(1), Real(kCmpNaN), 1},
        {"NaN vs NaN", Real(kCmpNaN), Real(kCmpNaN), 1},
        {"true vs 1.0", Bool(true), Real(1), 0},
        {"false vs true", Bool(false), Bool(true), -1},
        // reals against int32 in single precision
        {"int32 1 vs 1.000001", Int32(1), Real(1.000001), 0},
        {"int32 1 vs 1.1", Int32(1), Real(1.1), -1},
        {"1.1 vs int32 1", Real(1.1), Int32(1), 1},
        {"16777217.0 vs int32 16777216", Real(16777217.0), Int32(16777216), 0}, // equal as floats
        {"1e300 vs int32 1", Real(1e300), Int32(1), 1},
        {"real vs ref", Real(3), Ref(0x1000001, 3), 0},
        {"real vs int64", Real(5), Int64(4), 1},
        {"int64 vs real", Int64(4), Real(5), -1},
        // integers
        {"int32 min vs 1", Int32(INT32_MIN), Int32(1), -1},
        {"int32 vs int64", Int32(-1), Int64(INT64_MAX), -1},
        {"int64 vs int32", Int64(int64_t(1) << 40), Int32(5), 1},
        {"int64 vs int64", Int64(7), Int64(7), 0},
        {"ref vs ref", Ref(0x1000001, 2), Ref(0x1000002, 1), -1}, // the whole payload, type first
        {"ref vs int32", Ref(0x1000001, 2), Int32(2), 0},
        {"bool vs int32", Bool(true), Int32(1), 0},
        {"int32 vs bool", Int32(2), Bool(true), 1},
        {"bool vs int64", Bool(false), Int64(-1), 1},
        // strings
        {"abc vs abd", Str("abc"), Str("abd"), -1},
        {"abc vs ab", Str("abc"), Str("ab"), 1},
        {"high byte vs low", Str("\xC3\xA9"), Str("z"), 1}, // unsigned bytes
        {"null text vs empty", Str(nullptr), Str(""), 0},
        {"null text vs a", Str(nullptr), Str("a"), 1},
        {"a vs null text", Str("a"), Str(nullptr), 1},
        {"10 vs 9.0", Str("10"), Real(9), 1},
        {"9.0 vs 10", Real(9), Str("10"), -1},
        {"abc vs 9.0, equality", Str("abc"), Real(9), 1},
        {"abc vs 9.0, ordering", Str("abc"), Real(9), 1, true, "unable to convert string \"abc\" to float"},
        {"inf text vs inf", Str("inf"), Real(kCmpInf), 0},
        {"12 vs int32 12", Str("12"), Int32(12), 0},
        {"2^32+1 vs int32 1", Str("4294967297"), Int32(1), 0}, // compared by the low 32 bits
        {"int32 13 vs 12", Int32(13), Str("12"), 1},
        {"x vs int32, ordering", Str("x"), Int32(1), 1, true, "unable to convert string \"x\" to int64"},
        {"big text vs int64", Str("9000000000"), Int64(9000000001LL), -1},
        {"true vs bool true", Str("true"), Bool(true), 0},
        {"bool vs 0.2", Bool(true), Str("0.2"), 1},
        {"maybe vs bool, ordering", Str("maybe"), Bool(true), 1, true, "unable to convert string \"maybe\" to bool"},
        // arrays, undefined, pointers, objects
        {"array vs real, equality", array, Real(1), 1},
        {"array vs real, ordering", array, Real(1), 1, true, "Illegal array use"},
        {"real vs array, ordering", Real(1), array, 1, true, "Illegal array use"},
        {"same array", array, array, 0},
        {"null arrays", nullArray, nullArray, 1},
        {"array vs undefined", array, Undef(), 1},
        {"null array vs undefined", nullArray, Undef(), 0},
        {"undefined vs null array", Undef(), nullArray, 0},
        {"array vs string", array, Str("a"), 1},
        {"undefined vs undefined", Undef(), Undef(), 0},
        {"undefined vs 0", Undef(), Real(0), -2},
        {"0 vs undefined", Real(0), Undef(), -2},
        {"undefined vs struct", Undef(), ObjectValue(&s1), -2},
        {"undefined vs string", Undef(), Str(""), 1},
        {"same struct", ObjectValue(&s1), ObjectValue(&s1), 0},
        {"lower struct first", ObjectValue(lo), ObjectValue(hi), 1},
        {"higher struct first", ObjectValue(hi), ObjectValue(lo), -1},
        {"pointer vs pointer", Ptr(lo), Ptr(lo), 0},
        {"real vs struct", Real(1), ObjectValue(&s1), -1},
        {"struct vs real", ObjectValue(&s1), Real(1), 1},
        {"null vs null", NullValue(), NullValue(), 1},
        {"real vs null", Real(0), NullValue(), -1},
        // unset
        {"unset vs real", Unset(), Real(1), 0, false, "Cannot compare unset variables"},
        {"real vs unset", Real(1), Unset(), 0, false, "Cannot compare unset variables"},
        {"unset vs unset", Unset(), Unset(), 0, true, "Cannot compare unset variables"},
        {"unset vs string", Unset(), Str("a"), 1},
        {"real vs unset kind with high bits", Real(1), [] { RValue v = Unset(); v.kind |= 0xAB000000; return v; }(), 0,
         false, "Cannot compare unset variables"},
    };
    for (Row& r : rows) {
        // Without this, a row that reports nothing would be judged by the message of an earlier
        // row.
        Errors().clear();
        EXPECT_EQ(RValue_Compare(&r.a, &r.b, r.epsilon, r.ordering), r.result) << r.label;
        // Last() gives empty text for an empty log, so an unexpected report fails the row just as
        // a missing one does.
        EXPECT_EQ(ErrorLog::Last(), r.report) << r.label;
    }
}

TEST_F(CompareTest, CompiledCodeComparisons)
{
    RValue u = Undef(), zero = Real(0), one = Real(1), s = Str("x");
    // Undefined against 0 compares as -2, which is below zero but must not count as less. All four
    // ordering helpers answer false, so !(a < b) does not imply a >= b here.
    EXPECT_FALSE(RValue_Less(&u, &zero));
    EXPECT_FALSE(RValue_Greater(&u, &zero));
    EXPECT_FALSE(RValue_LessEqual(&zero, &u));
    EXPECT_FALSE(RValue_GreaterEqual(&zero, &u));
    EXPECT_FALSE(RValue_Equal(&u, &zero));
    EXPECT_TRUE(RValue_NotEqual(&u, &zero));
    EXPECT_TRUE(RValue_Less(&zero, &one));
    EXPECT_TRUE(RValue_LessEqual(&one, &one));
    EXPECT_TRUE(RValue_GreaterEqual(&one, &zero));
    EXPECT_TRUE(RValue_EqualInt32(&one, 1));
    EXPECT_TRUE(RValue_NotEqualInt32(&one, 2));
    EXPECT_TRUE(RValue_LessInt32(&zero, 1));
    EXPECT_TRUE(RValue_LessEqualInt32(&zero, 0));
    EXPECT_TRUE(RValue_GreaterInt32(&one, 0));
    EXPECT_TRUE(RValue_GreaterEqualInt32(&one, 1));
    // 2^40 has only zeros in its low 32 bits, so a comparison cut to 32 bits would see 0 and fail
    // the next check.
    RValue big = Int64(1LL << 40);
    EXPECT_TRUE(RValue_EqualInt64(&big, 1LL << 40));
    EXPECT_TRUE(RValue_NotEqualInt64(&big, 1));
    EXPECT_FALSE(RValue_Equal(&s, &one)); // a text that is no number is just different
    // Covers the whole test: neither the undefined operands nor the text "x" against a number may
    // leave a report.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(CompareTest, EpsilonSetting)
{
    double old = Math_Epsilon;
    EXPECT_EQ(old, 1e-05);
    RValue a = Real(1.0), b = Real(1.05);
    EXPECT_FALSE(RValue_Equal(&a, &b));
    // The operands differ by 0.05, which lies between the default 1e-05 and 0.1, so only the
    // setting changes the answer.
    Math_Epsilon = 0.1;
    EXPECT_TRUE(RValue_Equal(&a, &b));
    // TearDown does not reset this global, so the test must put it back or later comparisons would
    // run with 0.1.
    Math_Epsilon = old;
}

} // namespace
