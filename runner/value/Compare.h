// Value comparison: the one three-way comparison of two script values, and the comparison
// routines of compiled code built on it.
//
// Result: -1 (a below b), 0 (equal), 1 (a above b, or simply different), -2 (not comparable).
// Reals compare with a tolerance (the comparison epsilon, 1e-05 at start); the ordering flag
// (set for <, <=, >, >=) only decides whether text-parse failures and "Illegal array use" are
// reported.
#pragma once
#include <cstdint>

struct RValue;

int RValue_Compare(const RValue* a, const RValue* b, double epsilon, bool ordering);

// The runtime's comparison epsilon (math_get_epsilon / math_set_epsilon), 1e-05 at start.
extern double Math_Epsilon;

// Text conversions of the comparison: set *failed when the text is not a value of that type and,
// when report is set, report "unable to convert string \"%s\" to float|int64|bool".
double String_ToReal(const char* text, bool report, bool* failed);
int64_t String_ToInt64(const char* text, bool report, bool* failed);
bool String_ToBool(const char* text, bool report, bool* failed);

// The comparisons of compiled code, with the runtime's epsilon. Ordering tests are false for
// values that are not comparable; == is true only for 0 and != for anything else.
bool RValue_Less(const RValue* a, const RValue* b);
bool RValue_LessEqual(const RValue* a, const RValue* b);
bool RValue_Greater(const RValue* a, const RValue* b);
bool RValue_GreaterEqual(const RValue* a, const RValue* b);
bool RValue_Equal(const RValue* a, const RValue* b);
bool RValue_NotEqual(const RValue* a, const RValue* b);
// Against an int32 (taken as a real value) and an int64 (an int64 value).
bool RValue_EqualInt32(const RValue* a, int32_t b);
bool RValue_NotEqualInt32(const RValue* a, int32_t b);
bool RValue_LessInt32(const RValue* a, int32_t b);
bool RValue_LessEqualInt32(const RValue* a, int32_t b);
bool RValue_GreaterInt32(const RValue* a, int32_t b);
bool RValue_GreaterEqualInt32(const RValue* a, int32_t b);
bool RValue_EqualInt64(const RValue* a, int64_t b);
bool RValue_NotEqualInt64(const RValue* a, int64_t b);
