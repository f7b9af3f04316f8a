// Helpers shared by the array built-in files (Function_Array*.cpp); not a module interface.
#pragma once
#include <cstdint>

#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/gc/ScriptArray.h"
#include "runner/function/Function_Array.h"

namespace array_support {

// Makes a token the current owner for the scope (the target array's own, so the element setter
// writes into it instead of a copy) and restores the previous one on every exit.
struct OwnerScope {
    int64_t saved;
    explicit OwnerScope(int64_t token) : saved(Array_CurrentOwner) { Array_CurrentOwner = token; }
    ~OwnerScope() { Array_CurrentOwner = saved; }
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;
};

// An optional argument: given and not undefined.
inline bool Given(int32_t argc, const RValue* args, int32_t i)
{
    return i < argc && RValue_Kind(&args[i]) != VALUE_UNDEFINED;
}

// The range of `array` that arguments offsetArg and offsetArg + 1 select (defaults 0 and the length).
inline ArrayRange ReadRange(int32_t argc, RValue* args, int32_t offsetArg, const ScriptArray* array)
{
    const int32_t n = array->length;
    const double offset = Given(argc, args, offsetArg) ? KZGR(args, offsetArg) : 0.0;
    const double count = Given(argc, args, offsetArg + 1) ? KZGR(args, offsetArg + 1) : double(n);
    return Array_RangeOf(n, offset, count);
}

// False, with the script error "<name> :: an array of <wanted> elements is larger than the largest
// array (<max>)", when an array would have to hold more than kArrayMaxLength elements.
inline bool LengthFits(const char* name, int64_t wanted)
{
    if (wanted <= kArrayMaxLength) return true;
    VM_Error("%s :: an array of %lld elements is larger than the largest array (%d)", name, (long long)wanted,
             kArrayMaxLength);
    return false;
}

// A real value (the index passed to the script functions).
inline void InitIndex(RValue* v, int32_t i) { RValue_InitReal(v, double(i)); }

// Moves one raw element (no reference changes).
inline void RawSwap(RValue* a, RValue* b)
{
    const int64_t v = a->v64;
    const uint32_t f = a->flags, k = a->kind;
    a->v64 = b->v64;
    a->flags = b->flags;
    a->kind = b->kind;
    b->v64 = v;
    b->flags = f;
    b->kind = k;
}

} // namespace array_support
