// Building the script values built-ins hand back: arrays of reals or of mixed reals and strings,
// appending to an array, the length of an array value, and one surface texel as a script value.
// Main thread only.
#pragma once
#include <cstdint>

struct RValue;
class KZObjectBase;

// A text or, when the text is null, the real.
struct ValuePair {
  double real = 0;
  const char* text = nullptr;
};

// out becomes a new array of the n reals in order (n may be 0).
void Array_CreateFromReals(RValue* out, int32_t n, const double* reals);
void Array_CreateFromPairs(RValue* out, int32_t n, const ValuePair* pairs);
// Appends a copy of value (strings and arrays gain a reference); nothing when either is missing or
// the first is not an array.
void Array_AppendValue(RValue* array, const RValue* value);
// The element count of an array value; -1 for any other value or a null array.
int32_t Array_GetValueLength(const RValue* value);
// One texel of a surface format (6, 9-15) as a script value: 1 when the format is handled, else -1
// with out left as the real 0.
int32_t Texel_ToValue(RValue* out, const void* texel, uint32_t format);

// out becomes the reference of type tag to index (the old content of out is released first).
void Value_SetRef(RValue* out, int64_t tag, int32_t index);

// A new empty plain struct (the kind script struct literals make), for the info structs built-ins
// hand back.
KZObjectBase* Struct_NewPlain();
