// The numeric built-ins (see Function_Math.h).
#include "runner/function/Function_Math.h"

#include <cmath>
#include <vector>

#include "runner/code/BuiltinRealForm.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Compare.h"
#include "runner/value/Error.h"
#include "runner/value/RealCast.h"
#include "runner/value/RValue.h"
#include "runner/function/BoundedSort.h"
#include "runner/function/BuiltinArgs.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kPiF = 3.1415927f;

void MathSetReal(RValue& r, double d) { RValue_SetReal(&r, d); }

// The inverse sine and cosine take arguments up to the epsilon outside [-1, 1] (rounding errors of
// the caller's arithmetic) and clamp them; further out is an error.
bool InverseDomain(double& x, const char* message)
{
    const double eps = Math_Epsilon;
    if (!(x >= -1.0 - eps && x <= 1.0 + eps)) {
        VM_Error("%s", message);
        return false;
    }
    x = x < -1.0 ? -1.0 : x > 1.0 ? 1.0 : x;
    return true;
}

// Values just beyond an integer in magnitude (the remainder of cos and sin at right angles) snap to
// it; values just below stay.
float SnapToInteger(float v)
{
    float whole;
    const float part = std::modf(v, &whole);
    return std::fabs(part) < 0.0001f ? whole : v;
}

// The distance between two points in single precision, widened.
double Math_PointDistance(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    return double(std::sqrt(dx * dx + dy * dy));
}

// min / max: the first value, replaced by each later one that is strictly less (more); the chosen
// value is copied with its kind. read(i) gives value i's number (reporting it as argument i + 1),
// at(i) the value itself.
template <class At, class Read>
RValue& Extreme(RValue& result, int32_t count, At at, bool wantMax, Read read)
{
    if (count <= 0) {
        RValue_SetReal(&result, 0.0);
        return result;
    }
    int32_t best = 0;
    double bestValue = read(0);
    for (int32_t i = 1; i < count; ++i) {
        const double v = read(i);
        if (wantMax ? v > bestValue : v < bestValue) {
            best = i;
            bestValue = v;
        }
    }
    RValue_Assign(&result, at(best));
    return result;
}

RValue& ExtremeOfPointers(RValue& result, int32_t count, RValue** values, bool wantMax)
{
    return Extreme(result, count, [&](int32_t i) { return values[i]; }, wantMax, [&](int32_t i) { return KZGR(values[i], 0); });
}

// (The arguments are read in place: no array of pointers to them is made for a call.)
RValue& ExtremeOfArgs(RValue& result, int32_t argc, RValue* args, bool wantMax)
{
    return Extreme(result, argc, [&](int32_t i) { return &args[i]; }, wantMax, [&](int32_t i) { return KZGR(args, i); });
}

// Whether the count arguments from args are all reals: what the quick forms below take.
bool MathAllReals(const RValue* args, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (args[i].Kind() != VALUE_REAL) return false;
    return true;
}

void MathQuickReal(RValue& result, double d)
{
    result.val = d;
    result.flags = 0;
    result.kind = VALUE_REAL;
}

// Quick forms (BuiltinRealForm.h) of min and max over reals: the routine's choice (the first value,
// replaced by each later one strictly beyond it, NaNs compared as it compares them), copied as the
// routine copies it (a real holds no reference: its bytes). No argument, or any other kind: the
// routine (which reads other kinds as numbers, or raises).
template <bool WantMax>
bool Q_Extreme(RValue& result, const RValue* args, int32_t argc)
{
    static_assert(VALUE_REAL == 0, "reals told apart by a zero kind");
    const RValue* chosen = &args[0];
    if (argc == 2) {
        // (The usual call: both kinds tested in one.)
        if (((args[0].kind | args[1].kind) & kKindMask) != VALUE_REAL) return false;
        if (WantMax ? args[1].val > args[0].val : args[1].val < args[0].val) chosen = &args[1];
    } else {
        if (argc < 1 || !MathAllReals(args, argc)) return false;
        for (int32_t i = 1; i < argc; ++i)
            if (WantMax ? args[i].val > chosen->val : args[i].val < chosen->val) chosen = &args[i];
    }
    result.v64 = chosen->v64;
    result.flags = chosen->flags;
    result.kind = chosen->kind;
    return true;
}

// clamp, lerp and point_distance over reals: the routines' computations (point_distance in single
// precision, as the routine reads its arguments).
bool Q_clamp(RValue& result, const RValue* args, int32_t argc)
{
    if (argc != 3 || !MathAllReals(args, 3)) return false;
    MathQuickReal(result, Builtin_Clamp(args[0].val, args[1].val, args[2].val));
    return true;
}

bool Q_lerp(RValue& result, const RValue* args, int32_t argc)
{
    if (argc != 3 || !MathAllReals(args, 3)) return false;
    const double a = args[0].val, b = args[1].val, t = args[2].val;
    MathQuickReal(result, a + (b - a) * t);
    return true;
}

bool Q_point_distance(RValue& result, const RValue* args, int32_t argc)
{
    if (argc != 4 || !MathAllReals(args, 4)) return false;
    MathQuickReal(result, Math_PointDistance(Real_ToFloat(args[0].val), Real_ToFloat(args[1].val), Real_ToFloat(args[2].val),
                                         Real_ToFloat(args[3].val)));
    return true;
}

// A one-argument built-in and its numeric form (the same result for a real argument, with no other
// effect), which the interpreter calls directly when the argument is a real.
#define MATH_1(fn, expr)                                                                                                \
    static double fn##_Real(double x) { return (expr); }                                                               \
    void fn(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)                                        \
    {                                                                                                                   \
        BuiltinArgs<1> in(argc, args);                                                                                  \
        MathSetReal(result, fn##_Real(KZGR(in.args, 0)));                                                                   \
    }
// A two-argument built-in and its quick form for two reals (the same computation).
#define MATH_2(fn, expr)                                                                                                \
    static double fn##_Reals(double a, double b) { return (expr); }                                                     \
    void fn(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)                                        \
    {                                                                                                                   \
        BuiltinArgs<2> in(argc, args);                                                                                  \
        const double a = KZGR(in.args, 0);                                                                              \
        const double b = KZGR(in.args, 1);                                                                              \
        MathSetReal(result, fn##_Reals(a, b));                                                                          \
    }                                                                                                                   \
    static bool fn##_Quick(RValue& result, const RValue* args, int32_t argc)                                           \
    {                                                                                                                   \
        if (argc != 2 || !MathAllReals(args, 2)) return false;                                                              \
        MathQuickReal(result, fn##_Reals(args[0].val, args[1].val));                                                        \
        return true;                                                                                                    \
    }

} // namespace

// ---- direct-call forms ----

double Builtin_Abs(double x) { return std::fabs(x); }
double Builtin_Sign(double x) { return x > 0.0 ? 1.0 : x == 0.0 ? 0.0 : -1.0; }

double Builtin_Clamp(double value, double low, double high)
{
    // max first, min last: with low above high the result is high; a NaN value passes through.
    if (value < low) value = low;
    if (value > high) value = high;
    return value;
}

float Builtin_LengthdirX(float length, float direction)
{
    return SnapToInteger(length * std::cos(direction * kPiF / 180.0f));
}

float Builtin_LengthdirY(float length, float direction)
{
    return SnapToInteger(-length * std::sin(direction * kPiF / 180.0f));
}

// 0 along +x, growing counter-clockwise on a screen whose y axis points down.
float Builtin_PointDirection(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    if (dx == 0.0f) return dy > 0.0f ? 270.0f : dy < 0.0f ? 90.0f : 0.0f;
    const float a = std::atan2(dy, dx) * 180.0f / kPiF;
    return a <= 0.0f ? -a : 360.0f - a;
}

RValue& Builtin_Min(RValue& result, int32_t count, RValue** values) { return ExtremeOfPointers(result, count, values, false); }
RValue& Builtin_Max(RValue& result, int32_t count, RValue** values) { return ExtremeOfPointers(result, count, values, true); }
double Math_DegToRad(double degrees) { return degrees * kPi / 180.0; }

double Math_Round(double x)
{
    if (std::isnan(x) || std::isinf(x)) return x;
    const double r = std::nearbyint(x); // the default rounding mode: ties to even
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return 0.0;
    return double(int64_t(r));
}

// ---- one and two arguments ----

// The one-argument built-ins: each is a pure function of one number.
#define MATH_ONE_ARG(X)                                                                                                \
    X(F_abs, std::fabs(x))                                                                                           \
    X(F_round, Math_Round(x))                                                                                        \
    X(F_floor, std::floor(x))                                                                                        \
    X(F_ceil, std::ceil(x))                                                                                          \
    X(F_frac, x - std::trunc(x))                                                                                     \
    X(F_sign, Builtin_Sign(x))                                                                                       \
    X(F_sqr, x * x)                                                                                                  \
    X(F_exp, std::exp(x))                                                                                            \
    X(F_ln, std::log(x))                                                                                             \
    X(F_log2, std::log(x) / std::log(2.0))                                                                           \
    X(F_log10, std::log10(x))                                                                                        \
    X(F_sin, std::sin(x))                                                                                            \
    X(F_cos, std::cos(x))                                                                                            \
    X(F_tan, std::tan(x))                                                                                            \
    X(F_arctan, std::atan(x))                                                                                        \
    X(F_dsin, std::sin(x * kPi / 180.0))                                                                             \
    X(F_dcos, std::cos(x * kPi / 180.0))                                                                             \
    X(F_dtan, std::tan(x * kPi / 180.0))                                                                             \
    X(F_darctan, std::atan(x) * 180.0 / kPi)                                                                         \
    X(F_degtorad, x * kPi / 180.0)                                                                                   \
    X(F_radtodeg, x * 180.0 / kPi)

MATH_ONE_ARG(MATH_1)

MATH_2(F_power, std::pow(a, b))
MATH_2(F_logn, std::log(b) / std::log(a))
MATH_2(F_arctan2, std::atan2(a, b))
MATH_2(F_darctan2, std::atan2(a, b) * 180.0 / kPi)

static void Math_RegisterGeometryQuickForms(); // (below, with the geometry routines)

// min and max of two reals as the routines choose (Q_Extreme): the first, replaced by the second
// only when strictly beyond it, NaNs compared as they compare them. The interpreter calls them only
// for reals with no flags, so the real they give is the value the routines copy.
static double Math_Min2(double a, double b) { return b < a ? b : a; }
static double Math_Max2(double a, double b) { return b > a ? b : a; }

void Math_RegisterRealForms()
{
#define MATH_REAL_FORM(fn, expr) Code_Function_SetRealForm(fn, fn##_Real);
    MATH_ONE_ARG(MATH_REAL_FORM)
#undef MATH_REAL_FORM
    Code_Function_SetRealForm2(F_power, F_power_Reals);
    Code_Function_SetRealForm2(F_logn, F_logn_Reals);
    Code_Function_SetRealForm2(F_arctan2, F_arctan2_Reals);
    Code_Function_SetRealForm2(F_darctan2, F_darctan2_Reals);
    Code_Function_SetRealForm2(F_min, Math_Min2);
    Code_Function_SetRealForm2(F_max, Math_Max2);
    Code_Function_SetQuickForm(F_power, F_power_Quick);
    Code_Function_SetQuickForm(F_logn, F_logn_Quick);
    Code_Function_SetQuickForm(F_arctan2, F_arctan2_Quick);
    Code_Function_SetQuickForm(F_darctan2, F_darctan2_Quick);
    Code_Function_SetQuickForm(F_min, Q_Extreme<false>);
    Code_Function_SetQuickForm(F_max, Q_Extreme<true>);
    Code_Function_SetQuickForm(F_clamp, Q_clamp);
    Code_Function_SetQuickForm(F_lerp, Q_lerp);
    Code_Function_SetQuickForm(F_point_distance, Q_point_distance);
    Math_RegisterGeometryQuickForms();
}

#undef MATH_ONE_ARG
#undef MATH_1
#undef MATH_2

// Tiny negative values (rounding leftovers) give 0; further below -epsilon is an error.
void F_sqrt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    const double x = KZGR(in.args, 0);
    if (std::isnan(x)) {
        VM_Error("Cannot apply sqrt to NaN");
        return;
    }
    if (x < -Math_Epsilon) {
        VM_Error("Cannot apply sqrt to negative number.");
        return;
    }
    MathSetReal(result, std::sqrt(x > 0.0 ? x : 0.0));
}

void F_arcsin(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    MathSetReal(result, 0.0);
    double x = double(KZGF(in.args, 0));
    if (InverseDomain(x, "Error in function arcsin().")) MathSetReal(result, std::asin(x));
}

void F_arccos(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    MathSetReal(result, 0.0);
    double x = KZGR(in.args, 0);
    if (InverseDomain(x, "Error in function arccos().")) MathSetReal(result, std::acos(x));
}

void F_darcsin(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    MathSetReal(result, 0.0);
    double x = KZGR(in.args, 0);
    if (InverseDomain(x, "Error in function arcsin().")) MathSetReal(result, std::asin(x) * 180.0 / kPi);
}

void F_darccos(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    MathSetReal(result, 0.0);
    double x = KZGR(in.args, 0);
    if (InverseDomain(x, "Error in function arccos().")) MathSetReal(result, std::acos(x) * 180.0 / kPi);
}

// ---- aggregates ----

void F_min(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ExtremeOfArgs(result, argc, args, false);
}

void F_max(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ExtremeOfArgs(result, argc, args, true);
}

void F_mean(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc <= 0) {
        MathSetReal(result, 0.0);
        return;
    }
    double sum = 0.0;
    for (int32_t i = 0; i < argc; ++i) sum += KZGR(args, i);
    MathSetReal(result, sum / double(argc));
}

// The upper middle value for an even count. A comparison involving a NaN counts the first of the
// two as the greater, which is no strict order: the bounded sort keeps it in the values.
void F_median(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc <= 0) {
        MathSetReal(result, 0.0);
        return;
    }
    std::vector<double> values(static_cast<size_t>(argc));
    for (int32_t i = 0; i < argc; ++i) values[size_t(i)] = KZGR(args, i);
    BoundedSort(values.data(), values.size(), [](double a, double b) {
        if (std::isnan(a) || std::isnan(b)) return false; // a counts as the greater: never before b
        return a < b;
    });
    MathSetReal(result, values[size_t(argc / 2)]);
}

void F_clamp(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    MathSetReal(result, Builtin_Clamp(KZGR(in.args, 0), KZGR(in.args, 1), KZGR(in.args, 2)));
}

void F_lerp(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    const double a = KZGR(in.args, 0), b = KZGR(in.args, 1), t = KZGR(in.args, 2);
    MathSetReal(result, a + (b - a) * t);
}

// ---- geometry ----

void F_point_distance(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<4> in(argc, args);
    MathSetReal(result, Math_PointDistance(KZGF(in.args, 0), KZGF(in.args, 1), KZGF(in.args, 2), KZGF(in.args, 3)));
}

void F_point_distance_3d(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<6> in(argc, args);
    const float dx = KZGF(in.args, 3) - KZGF(in.args, 0);
    const float dy = KZGF(in.args, 4) - KZGF(in.args, 1);
    const float dz = KZGF(in.args, 5) - KZGF(in.args, 2);
    MathSetReal(result, double(std::sqrt(dx * dx + dy * dy + dz * dz)));
}

void F_point_direction(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<4> in(argc, args);
    MathSetReal(result, double(Builtin_PointDirection(KZGF(in.args, 0), KZGF(in.args, 1), KZGF(in.args, 2),
                                                  KZGF(in.args, 3))));
}

void F_lengthdir_x(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    MathSetReal(result, double(Builtin_LengthdirX(KZGF(in.args, 0), KZGF(in.args, 1))));
}

void F_lengthdir_y(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    MathSetReal(result, double(Builtin_LengthdirY(KZGF(in.args, 0), KZGF(in.args, 1))));
}

namespace {

// point_direction and lengthdir_x/y over reals: the routines' single-precision computations.
bool Q_point_direction(RValue& result, const RValue* args, int32_t argc)
{
    if (argc != 4 || !MathAllReals(args, 4)) return false;
    MathQuickReal(result, double(Builtin_PointDirection(Real_ToFloat(args[0].val), Real_ToFloat(args[1].val),
                                                        Real_ToFloat(args[2].val), Real_ToFloat(args[3].val))));
    return true;
}

// lengthdir_x and lengthdir_y of two reals, in single precision as the routines read them (their
// quick forms and numeric forms for two reals).
double R_lengthdir_x(double len, double dir) { return double(Builtin_LengthdirX(Real_ToFloat(len), Real_ToFloat(dir))); }
double R_lengthdir_y(double len, double dir) { return double(Builtin_LengthdirY(Real_ToFloat(len), Real_ToFloat(dir))); }

bool Q_lengthdir_x(RValue& result, const RValue* args, int32_t argc)
{
    if (argc != 2 || !MathAllReals(args, 2)) return false;
    MathQuickReal(result, R_lengthdir_x(args[0].val, args[1].val));
    return true;
}

bool Q_lengthdir_y(RValue& result, const RValue* args, int32_t argc)
{
    if (argc != 2 || !MathAllReals(args, 2)) return false;
    MathQuickReal(result, R_lengthdir_y(args[0].val, args[1].val));
    return true;
}

} // namespace

static void Math_RegisterGeometryQuickForms()
{
    Code_Function_SetQuickForm(F_point_direction, Q_point_direction);
    Code_Function_SetQuickForm(F_lengthdir_x, Q_lengthdir_x);
    Code_Function_SetQuickForm(F_lengthdir_y, Q_lengthdir_y);
    Code_Function_SetRealForm2(F_lengthdir_x, R_lengthdir_x);
    Code_Function_SetRealForm2(F_lengthdir_y, R_lengthdir_y);
}

void F_dot_product(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<4> in(argc, args);
    MathSetReal(result, KZGR(in.args, 0) * KZGR(in.args, 2) + KZGR(in.args, 1) * KZGR(in.args, 3));
}

void F_dot_product_3d(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<6> in(argc, args);
    MathSetReal(result, KZGR(in.args, 0) * KZGR(in.args, 3) + KZGR(in.args, 1) * KZGR(in.args, 4) +
                        KZGR(in.args, 2) * KZGR(in.args, 5));
}

// No guard: a zero-length vector gives infinity or NaN.
void F_dot_product_normalised(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<4> in(argc, args);
    const float x1 = KZGF(in.args, 0), y1 = KZGF(in.args, 1), x2 = KZGF(in.args, 2), y2 = KZGF(in.args, 3);
    const float dot = x1 * x2 + y1 * y2;
    MathSetReal(result, double(dot / (std::sqrt(x2 * x2 + y2 * y2) * std::sqrt(x1 * x1 + y1 * y1))));
}

void F_dot_product_3d_normalised(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<6> in(argc, args);
    const float x1 = KZGF(in.args, 0), y1 = KZGF(in.args, 1), z1 = KZGF(in.args, 2);
    const float x2 = KZGF(in.args, 3), y2 = KZGF(in.args, 4), z2 = KZGF(in.args, 5);
    const float dot = x1 * x2 + y1 * y2 + z1 * z2;
    MathSetReal(result, double(dot / (std::sqrt(x2 * x2 + y2 * y2 + z2 * z2) * std::sqrt(x1 * x1 + y1 * y1 + z1 * z1))));
}

// The signed shortest turn from b to a, in [-180, 180).
void F_angle_difference(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const float a = KZGF(in.args, 0), b = KZGF(in.args, 1);
    MathSetReal(result, double(std::fmod(std::fmod(a - b, 360.0f) + 540.0f, 360.0f) - 180.0f));
}

// ---- the comparison epsilon ----

void F_math_set_epsilon(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetUndefined(&result);
    const double x = KZGR(in.args, 0);
    if (x >= 0.0 && x < 1.0) Math_Epsilon = x == 0.0 ? 0.00000000001 : x;
}

void F_math_get_epsilon(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    MathSetReal(result, Math_Epsilon);
}
