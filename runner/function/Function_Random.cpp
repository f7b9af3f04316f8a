// The random-number built-ins (see Function_Random.h).
#include "runner/function/Function_Random.h"

#include <cmath>

#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/platform/Random.h"
#include "runner/platform/Timing.h"

namespace {

bool g_seedReadOnly = false;

bool SeedWritable()
{
    if (!g_seedReadOnly) return true;
    VM_Error("The random number seed is set to be read-only");
    return false;
}

} // namespace

void Random_SetSeedReadOnly(bool readOnly) { g_seedReadOnly = readOnly; }
bool Random_IsSeedReadOnly() { return g_seedReadOnly; }

double Builtin_Random(double n) { return Random_Real(1.0) * n; }

double Builtin_RandomRange(double a, double b)
{
    const double low = a < b ? a : b;
    return low + Random_Real(1.0) * std::fabs(b - a);
}

// n + 1 values from 0 (from n for negative n): the span |n| + 1 in unsigned arithmetic reaches
// 2^63 + 1 at most, which the 63-bit draw never exceeds, so no limit overflows.
double Builtin_IRandom(int64_t n)
{
    if (n >= 0) return double(int64_t(Random_Below(uint64_t(n) + 1u)));
    const uint64_t span = (0ull - uint64_t(n)) + 1u;
    return double(-int64_t(Random_Below(span)));
}

// |b - a| + 1 values from the smaller end. The difference is taken in unsigned arithmetic; the full
// 64-bit range wraps the span to 0, which draws over the whole 63-bit range.
double Builtin_IRandomRange(int64_t a, int64_t b)
{
    const int64_t low = a < b ? a : b;
    const int64_t high = a < b ? b : a;
    const uint64_t span = (uint64_t(high) - uint64_t(low)) + 1u;
    return double(int64_t(uint64_t(low) + Random_Below(span)));
}

// The position choose takes among count > 0 values.
static int32_t ChoosePosition(int32_t count)
{
    int32_t i = int32_t(std::floor(float(Random_Int(count))));
    if (i >= count) i = count - 1;
    return i;
}

RValue& Builtin_Choose(RValue& result, int32_t count, RValue** values)
{
    if (count <= 0) {
        RValue_SetReal(&result, 0.0);
        return result;
    }
    RValue_Assign(&result, values[ChoosePosition(count)]);
    return result;
}

void F_random(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetReal(&result, Builtin_Random(KZGR(in.args, 0)));
}

void F_random_range(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const double a = KZGR(in.args, 0);
    const double b = KZGR(in.args, 1);
    RValue_SetReal(&result, Builtin_RandomRange(a, b));
}

void F_irandom(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetReal(&result, Builtin_IRandom(KZGI64(in.args, 0)));
}

void F_irandom_range(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    const int64_t a = KZGI64(in.args, 0);
    const int64_t b = KZGI64(in.args, 1);
    RValue_SetReal(&result, Builtin_IRandomRange(a, b));
}

void F_choose(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // (The chosen argument is read in place: no array of pointers to them is made for a call.)
    if (argc <= 0) {
        RValue_SetReal(&result, 0.0);
        return;
    }
    RValue_Assign(&result, &args[ChoosePosition(argc)]);
}

void F_random_set_seed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    if (!SeedWritable()) return;
    RValue_SetReal(&result, 0.0);
    Random_SetSeed(KZGU32(in.args, 0));
}

void F_random_get_seed(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(&result, double(Random_GetSeed()));
}

// A seed from the clock: the raw monotonic count in microseconds, its halves added and the low half
// mixed in shifted both ways.
void F_randomize(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    if (!SeedWritable()) return;
    const uint64_t t = uint64_t(Timing_GetClock().NowMicroseconds());
    const uint32_t hi = uint32_t(t >> 32);
    const uint32_t lo = uint32_t(t);
    const uint32_t seed = (hi + lo) ^ (lo >> 16) ^ (lo << 16);
    Random_SetSeed(seed);
    RValue_SetReal(&result, double(seed));
}
