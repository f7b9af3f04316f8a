// Number to text: the shortest decimal text that reads back as the same double, with the decimal
// point or exponent placed the way the script runtime's ToString shows numbers (1e+21, 1.5e-7,
// 0.000001, 123.456).
#pragma once
#include <cstddef>
#include <cstdint>

// Writes the text of *value into buffer (NUL-terminated) and returns a pointer to the terminating
// zero, or null when the buffer is too small (nothing usable is written then). ndigits 0 or less
// asks for the shortest round-trip digits; a positive ndigits asks for that many significant
// digits. The runtime calls it with ndigits 0 and a 256-byte buffer.
char* Number_Format(char* buffer, const double* value, int ndigits, size_t bufferSize);

// The value's exponent bits (bits 52..62 of the double, in place), with bit 0 set when they are all
// ones (infinity or NaN).
int64_t Double_ExponentClass(const double* value);
