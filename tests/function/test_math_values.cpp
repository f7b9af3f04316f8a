// The math and random built-ins where script values cannot show the difference: the kind min and
// max keep for int32 arguments, single-precision geometry, the direct-call forms against the
// built-ins, and the random spans at the 64-bit limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/code/ContractFixture.h"
#include "function/BuiltinCall.h"
#include "runner/function/BuiltinTables.h"
#include "runner/code/BuiltinRealForm.h"
#include "runner/function/Function_Math.h"
#include "runner/function/Function_Random.h"
#include "runner/platform/Random.h"

namespace {

class MathValuesTest : public ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        Code_Function_Free();
        Math_RegisterBuiltins();
    }
};

// min and max copy the chosen argument with its kind; ties keep the earlier one.
TEST_F(MathValuesTest, MinAndMaxKeepTheKindOfTheChosenArgument)
{
    RValue r = CallBuiltin("max", {Real(1), Int32(7), Real(7)});
    EXPECT_EQ(r.Kind(), uint32_t(VALUE_INT32));
    EXPECT_EQ(r.v32, 7);
    r = CallBuiltin("min", {Real(3), Int32(-2), Str("5")});
    EXPECT_EQ(r.Kind(), uint32_t(VALUE_INT32));
    RValue a = Int32(4), b = Str("9");
    RValue* values[] = {&a, &b};
    RValue direct;
    Builtin_Max(direct, 2, values);
    EXPECT_EQ(direct.Kind(), uint32_t(VALUE_STRING));
    Builtin_Min(direct, 2, values);
    EXPECT_EQ(direct.Kind(), uint32_t(VALUE_INT32));
    Builtin_Min(direct, 0, values);
    EXPECT_EQ(direct.Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(direct.val, 0.0);
}

// The geometry built-ins compute in single precision: their results are floats widened to doubles.
TEST_F(MathValuesTest, GeometryIsSinglePrecision)
{
    const struct {
        const char* name;
        std::vector<double> args;
        double expect; // the float nearest the exact value
        double tolerance;
    } cases[] = {
        {"lengthdir_x", {10, 45}, 7.0710678118654755, 1e-6},
        {"lengthdir_y", {10, 30}, -5.0, 1e-6},
        {"point_distance", {0, 0, 1, 1}, 1.4142135623730951, 1e-6},
        {"point_direction", {0, 0, 1, -2}, 63.43494882292201, 1e-5},
        {"angle_difference", {0.1, 0.2}, -0.1, 1e-4}, // 539.9 in floats
        {"dot_product_normalised", {1, 2, 3, 4}, 11.0 / (std::sqrt(5.0) * 5.0), 1e-6},
    };
    for (const auto& c : cases) {
        std::vector<RValue> args;
        for (double d : c.args) args.push_back(Real(d));
        const double got = CallBuiltin(c.name, args).val;
        EXPECT_NEAR(got, c.expect, c.tolerance) << c.name;
        EXPECT_EQ(double(float(got)), got) << c.name << " is not a float";
    }
    // The double-precision ones are not rounded to floats.
    const double dot = CallBuiltin("dot_product", {Real(0.1), Real(0.2), Real(0.3), Real(0.4)}).val;
    EXPECT_EQ(dot, 0.1 * 0.3 + 0.2 * 0.4);
}

TEST_F(MathValuesTest, DirectCallFormsMatchTheBuiltins)
{
    EXPECT_EQ(Builtin_Abs(-2.5), 2.5);
    EXPECT_EQ(Builtin_Sign(std::nan("")), -1.0);
    EXPECT_EQ(Builtin_Clamp(5, 10, 0), 0.0);
    EXPECT_TRUE(std::isnan(Builtin_Clamp(std::nan(""), 0, 1)));
    EXPECT_EQ(Builtin_LengthdirX(10, 90), 0.0f);
    EXPECT_EQ(Builtin_LengthdirY(10, 90), -10.0f);
    EXPECT_EQ(Builtin_PointDirection(0, 0, -1, 0), 180.0f);
    EXPECT_EQ(Math_DegToRad(180), 3.141592653589793);
    const struct {
        double in, out;
    } rounds[] = {{0.5, 0.0}, {1.5, 2.0}, {-2.5, -2.0}, {4503599627370497.0, 4503599627370497.0}, {1e20, 0.0}, {-1e19, 0.0},
                  {9.2e18, 9.2e18}};
    for (const auto& r : rounds) EXPECT_EQ(Math_Round(r.in), r.out) << r.in;
    EXPECT_TRUE(std::signbit(Math_Round(-0.4)) || Math_Round(-0.4) == 0.0);
}

// The numeric forms the interpreter calls for one real argument give, bit for bit, what the
// built-ins give for it (the kind too); sqrt, which can raise, and the two-argument ones have none.
TEST_F(MathValuesTest, NumericFormsMatchTheBuiltins)
{
    const char* withForm[] = {"abs", "round", "floor", "ceil", "frac", "sign", "sqr", "exp", "ln", "log2", "log10",
                              "sin", "cos", "tan", "arctan", "dsin", "dcos", "dtan", "darctan", "degtorad", "radtodeg"};
    const double inputs[] = {0.0, -0.0, 2.5, -2.5, 1e300, -7.75, std::nan(""), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 4503599627370497.0};
    for (const char* name : withForm) {
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find(name, &index)) << name;
        BuiltinRealForm form = g_BuiltinRealForms[index];
        ASSERT_NE(form, nullptr) << name;
        for (double x : inputs) {
            RValue r = CallBuiltin(name, {Real(x)});
            ASSERT_EQ(r.Kind(), uint32_t(VALUE_REAL)) << name;
            double f = form(x);
            EXPECT_EQ(std::memcmp(&f, &r.val, sizeof f), 0) << name << "(" << x << "): " << f << " vs " << r.val;
        }
    }
    for (const char* name : {"sqrt", "power", "min", "is_nan", "real"}) {
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find(name, &index)) << name;
        EXPECT_EQ(g_BuiltinRealForms[index], nullptr) << name;
    }
    // A routine swapped in drops the form: the new routine is what calls reach.
    int32_t abs = -1;
    Code_Function_Find("abs", &abs);
    Code_Function_Replace("abs", g_BuiltinFunctions[abs + 1].routine);
    EXPECT_EQ(g_BuiltinRealForms[abs], nullptr);
}

// The numeric forms for two reals give, bit for bit, what the routines give for two reals with
// clear flags (kind and flags too): every pair of a table of signed zeros, ties, NaNs, infinities
// and large values, in both orders. One-argument and other built-ins have none, and a routine
// swapped in drops the form.
TEST_F(MathValuesTest, TwoRealFormsMatchTheRoutines)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 2.5, -2.5, -7.75, 1e300, -1e300, std::nan(""), inf, -inf, 4503599627370497.0, 0.1};
    for (const char* name : {"min", "max", "power", "logn", "arctan2", "darctan2", "lengthdir_x", "lengthdir_y"}) {
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find(name, &index)) << name;
        BuiltinRealForm2 form = g_BuiltinRealForms2[index];
        ASSERT_NE(form, nullptr) << name;
        for (double a : values)
            for (double b : values) {
                RValue r = CallBuiltin(name, {Real(a), Real(b)});
                ASSERT_EQ(r.Kind(), uint32_t(VALUE_REAL)) << name;
                EXPECT_EQ(r.flags, 0u) << name;
                const double f = form(a, b);
                EXPECT_TRUE(std::memcmp(&f, &r.val, sizeof f) == 0 || (std::isnan(f) && std::isnan(r.val)))
                    << name << "(" << a << ", " << b << "): " << f << " vs " << r.val;
            }
    }
    for (const char* name : {"abs", "sqrt", "clamp", "point_distance", "point_direction", "is_nan"}) {
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find(name, &index)) << name;
        EXPECT_EQ(g_BuiltinRealForms2[index], nullptr) << name;
    }
    int32_t power = -1;
    Code_Function_Find("power", &power);
    const BuiltinRoutine routine = g_BuiltinFunctions[power].routine;
    Code_Function_Replace("power", g_BuiltinFunctions[power + 1].routine);
    EXPECT_EQ(g_BuiltinRealForms2[power], nullptr);
    Code_Function_Replace("power", routine);
    Math_RegisterRealForms();
    EXPECT_NE(g_BuiltinRealForms2[power], nullptr);
}

// The quick forms of the several-argument built-ins give, bit for bit, what the routines give
// (kind and flags too) for reals: ties, NaNs, signed zeros, infinities, single-precision
// distances. Any other kind or count is left to the routine.
TEST_F(MathValuesTest, QuickFormsMatchTheRoutinesForReals)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 2.5, -7.75, 1e300, std::nan(""), inf, -inf, 16777217.0, 0.1};
    struct Form {
        const char* name;
        int32_t argc; // 0: any count from 1 to 4
    };
    const Form forms[] = {{"min", 0}, {"max", 0}, {"power", 2}, {"logn", 2}, {"arctan2", 2}, {"darctan2", 2},
                          {"clamp", 3}, {"lerp", 3}, {"point_distance", 4}, {"point_direction", 4}, {"lengthdir_x", 2},
                          {"lengthdir_y", 2}};
    auto bits = [](const RValue& v) {
        uint64_t b;
        std::memcpy(&b, &v.val, sizeof b);
        return b;
    };
    for (const Form& f : forms) {
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find(f.name, &index)) << f.name;
        BuiltinQuickForm quick = g_BuiltinFunctions[index].quick;
        ASSERT_NE(quick, nullptr) << f.name;
        const size_t n = sizeof values / sizeof values[0];
        for (int32_t argc = f.argc ? f.argc : 1; argc <= (f.argc ? f.argc : 4); ++argc) {
            // Every argument position sees every value, the others walking the table at other rates.
            for (size_t k = 0; k < n * n; ++k) {
                std::vector<RValue> args;
                for (int32_t i = 0; i < argc; ++i) args.push_back(Real(values[(k / (i ? i * 3 : 1) + size_t(i) * (k % n)) % n]));
                args[0].flags = uint32_t(k & 3); // the chosen value's flags go with it
                RValue fast;
                ASSERT_TRUE(quick(fast, args.data(), argc)) << f.name;
                RValue slow = CallBuiltin(f.name, args);
                ASSERT_EQ(fast.Kind(), slow.Kind()) << f.name;
                EXPECT_EQ(fast.flags, slow.flags) << f.name;
                EXPECT_TRUE(bits(fast) == bits(slow) || (std::isnan(fast.val) && std::isnan(slow.val)))
                    << f.name << "/" << argc << " case " << k << ": " << fast.val << " vs " << slow.val;
            }
        }
        // Other kinds and counts: declined, nothing set.
        const int32_t c = f.argc ? f.argc : 2;
        auto reals = [](int32_t k) { return std::vector<RValue>(size_t(k), Real(1.5)); };
        std::vector<std::vector<RValue>> declined = {{}, reals(c), reals(c), reals(c)};
        declined[1][0] = Int32(3);
        declined[2][size_t(c - 1)] = Str("4");
        declined[3][size_t(c - 1)] = RValue();
        if (f.argc) {
            declined.push_back(reals(c + 1));
            declined.push_back(reals(c - 1));
        }
        for (std::vector<RValue>& args : declined) {
            RValue fast;
            fast.kind = VALUE_UNDEFINED;
            EXPECT_FALSE(quick(fast, args.data(), int32_t(args.size()))) << f.name << " with " << args.size();
            EXPECT_EQ(fast.Kind(), uint32_t(VALUE_UNDEFINED)) << f.name;
        }
    }
}

// The type tests' quick forms answer as their routines for a value of each kind; other counts are
// left to the routine.
TEST_F(MathValuesTest, TypeTestQuickFormsMatchTheRoutines)
{
    auto raw = [](uint32_t kind, uint64_t bits) {
        RValue v;
        v.v64 = int64_t(bits);
        v.flags = 0;
        v.kind = kind;
        return v;
    };
    std::vector<RValue> values = {Real(1.5), Int32(3), Str("s"), RValue(), ArrayOf({Real(1)}), raw(VALUE_INT64, 1ull << 40),
                                  raw(VALUE_BOOL, 0), raw(VALUE_REF, 7), raw(VALUE_PTR, 0), raw(VALUE_OBJECT, 0)};
    RValue aStruct;
    VM_NewStruct(&aStruct);
    values.push_back(aStruct);
    for (const char* name : {"is_real", "is_string", "is_array", "is_ptr", "is_undefined", "is_int32", "is_int64", "is_bool",
                             "is_handle", "is_numeric", "is_struct"}) {
        int32_t index = -1;
        ASSERT_TRUE(Code_Function_Find(name, &index)) << name;
        BuiltinQuickForm quick = g_BuiltinFunctions[index].quick;
        ASSERT_NE(quick, nullptr) << name;
        int yes = 0;
        for (const RValue& v : values) {
            RValue fast;
            ASSERT_TRUE(quick(fast, &v, 1)) << name;
            RValue slow = CallBuiltin(name, {v});
            EXPECT_EQ(fast.Kind(), slow.Kind()) << name << " of kind " << v.Kind();
            EXPECT_EQ(fast.v64, slow.v64) << name << " of kind " << v.Kind();
            yes += slow.v64 != 0;
        }
        EXPECT_GE(yes, 1) << name; // each test holds for one value at least
        RValue none;
        EXPECT_FALSE(quick(none, values.data(), 0)) << name;
        EXPECT_FALSE(quick(none, values.data(), 2)) << name;
        EXPECT_EQ(none.Kind(), uint32_t(VALUE_UNDEFINED)) << name;
    }
}

// choose reads its arguments in place and draws as the direct form does: the same seed gives the
// same picks, each a copy of one argument with its kind; every argument is picked in a long run;
// no argument gives the real 0.
TEST_F(MathValuesTest, ChooseDrawsAsTheDirectForm)
{
    RValue a = Int32(5), b = Str("x"), c = Real(2.5);
    RValue* values[] = {&a, &b, &c};
    Random_SetSeed(7);
    std::vector<RValue> direct(60);
    for (RValue& d : direct) Builtin_Choose(d, 3, values);
    Random_SetSeed(7);
    bool seen[3] = {};
    for (const RValue& d : direct) {
        RValue r = CallBuiltin("choose", {a, b, c});
        ASSERT_EQ(r.Kind(), d.Kind());
        const int which = r.Kind() == VALUE_INT32 ? 0 : r.Kind() == VALUE_STRING ? 1 : 2;
        seen[which] = true;
        if (which == 0) {
            EXPECT_EQ(r.v32, 5);
        } else if (which == 1) {
            EXPECT_STREQ(RValue_StringOrEmpty(&r), "x");
        } else {
            EXPECT_EQ(r.val, 2.5);
        }
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    RValue none = CallBuiltin("choose", {});
    EXPECT_EQ(none.Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(none.val, 0.0);
}

// irandom and irandom_range at the 64-bit limits: the spans are formed in unsigned arithmetic, so
// the results stay inside the bounds (and the sanitizer build sees no overflow).
TEST_F(MathValuesTest, RandomSpansAtTheLimits)
{
    Random_SetSeed(99);
    const int64_t lo = std::numeric_limits<int64_t>::min();
    const int64_t hi = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < 200; ++i) {
        EXPECT_GE(Builtin_IRandom(hi), 0.0);
        EXPECT_LE(Builtin_IRandom(lo), 0.0);
        const double r = Builtin_IRandomRange(lo, hi);
        EXPECT_TRUE(r >= double(lo) && r <= double(hi));
        const double s = Builtin_IRandomRange(hi - 1, hi);
        EXPECT_TRUE(s == double(hi) || s == double(hi - 1));
        const double t = Builtin_IRandomRange(3, -3);
        EXPECT_TRUE(t >= -3 && t <= 3 && t == std::floor(t));
    }
    // The built-in form reads 64-bit integers and gives the same draws as the direct form.
    Random_SetSeed(5);
    const double viaBuiltin = CallBuiltin("irandom_range", {Real(-1000), Real(1000)}).val;
    Random_SetSeed(5);
    EXPECT_EQ(viaBuiltin, Builtin_IRandomRange(-1000, 1000));
}

// random_set_seed and randomize refuse while the seed is read-only (a rollback session runs).
TEST_F(MathValuesTest, ReadOnlySeed)
{
    Random_SetSeed(42);
    Random_SetSeedReadOnly(true);
    EXPECT_EQ(ThrownMessage([] { CallBuiltin("random_set_seed", {Real(7)}); }),
              "The random number seed is set to be read-only");
    EXPECT_EQ(ThrownMessage([] { CallBuiltin("randomize", {}); }), "The random number seed is set to be read-only");
    Random_SetSeedReadOnly(false);
    EXPECT_EQ(Random_GetSeed(), 42u);
    const double seed = CallBuiltin("randomise", {}).val;
    EXPECT_EQ(double(Random_GetSeed()), seed);
}

} // namespace
