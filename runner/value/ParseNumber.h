// Text to number parsing: the one place where script text becomes a number. Accepts the script
// language's literals: decimal and floating-point text, "0b" binary and "0x" hexadecimal text,
// underscores between digit groups, and the "ref " prefix the runtime writes before references.
//
// The three number routines always store what they read (0 when nothing), even when they then
// fail; all four return whether the text is a number of that type. A null text fails.
#pragma once
#include <cstdint>

bool String_ParseNumber(const char* text, double* out);
bool String_ParseInt32(const char* text, int32_t* out);
bool String_ParseInt64(const char* text, int64_t* out);
// A number is true above 0.5; else "true"/"false" in any letter case. Failure leaves *out alone.
bool String_ParseBool(const char* text, bool* out);

// The strict-parse flag: when set, characters left after the number make the real and int64
// parsers fail (the int32 parser always fails on them). Set by the game options reader (the flag
// is set when option bit 31 is clear); clear until then.
bool String_GetStrictParse();
void String_SetStrictParse(bool strict);
