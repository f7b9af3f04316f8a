// The random-number built-ins over the runner's one generator (runner/platform/Random.h), so a seed
// reproduces every built-in's draws in the same order; and the direct-call forms compiled code
// calls. Registered by the math module's table (BuiltinTables.h).
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

struct RValue;

// While set (a rollback session runs), random_set_seed and randomize report
// "The random number seed is set to be read-only" and leave the seed alone.
void Random_SetSeedReadOnly(bool readOnly);
bool Random_IsSeedReadOnly();

// ---- direct-call forms ----

double Builtin_Random(double n);
double Builtin_RandomRange(double a, double b);
// An integer from 0 to n inclusive (n to 0 for negative n); the span is formed without overflow.
double Builtin_IRandom(int64_t n);
// An integer from min(a, b) to max(a, b) inclusive; the span is formed without overflow.
double Builtin_IRandomRange(int64_t a, int64_t b);
RValue& Builtin_Choose(RValue& result, int32_t count, RValue** values);

KZ_BUILTIN(F_random);
KZ_BUILTIN(F_random_range);
KZ_BUILTIN(F_irandom);
KZ_BUILTIN(F_irandom_range);
KZ_BUILTIN(F_choose);
KZ_BUILTIN(F_random_set_seed);
KZ_BUILTIN(F_random_get_seed);
KZ_BUILTIN(F_randomize);
