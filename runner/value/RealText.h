// The text the value printer gives a real: a whole number in the signed 64-bit range as an integer
// (3, -42, -9223372036854775808), any other finite value in fixed notation with two decimals,
// correctly rounded with ties to even as the C library's "%.2f" gives it (2.50, 0.12 for 0.125,
// -0.00 for -0.001), NaN as "NaN" and the infinities as "inf" / "-inf".
#pragma once
#include <cstddef>

// Room that Real_WriteText may use: a sign, 309 integer digits, the point and two decimals.
constexpr size_t kRealTextSize = 320;

// Writes the text of d at out (which holds kRealTextSize bytes), without a terminating zero, and
// returns the end of the text.
char* Real_WriteText(char* out, double d);
