// The script runtime's number conversion of a value (JavaScript-like ToNumber): used by the
// argument getters for texts and objects.
#pragma once

struct RValue;

// out = the value as a number. real, bool: the payload; int32, ref: the low 32 bits; int64: as a
// real; null, undefined: 0; string: see the .cpp; objects through the object module. Other kinds
// leave out unchanged. Returns 0 when done, 1 on failure, 2 when an exception is unwinding.
int F_JS_ToNumber(RValue* out, const RValue* value, bool allowInt64);
