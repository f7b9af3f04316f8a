// Calling a registered built-in by name in the function tests, as the interpreter calls it: the
// current built-in set for the call (argument messages name it), the result preset to undefined.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/value/RValue.h"
#include "runner/gc/ScriptArray.h"
#include "runner/code/VM_Entry.h"

inline RValue CallBuiltin(const char* name, std::vector<RValue> args, CInstance* self = nullptr)
{
    RValue result;
    int32_t index = -1;
    if (!Code_Function_Find(name, &index) || index < 0 || index >= g_BuiltinFunctionCount) {
        ADD_FAILURE() << name << " is not registered";
        return result;
    }
    CurrentBuiltinScope scope(&g_BuiltinFunctions[index]);
    g_BuiltinFunctions[index].routine(result, self, self, int32_t(args.size()), args.empty() ? nullptr : args.data());
    return result;
}

inline RValue Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}

inline RValue Int32(int32_t n)
{
    RValue v;
    v.v64 = 0;
    v.v32 = n;
    v.kind = VALUE_INT32;
    return v;
}

inline RValue Str(const char* s)
{
    RValue v;
    RValue_SetString(&v, s);
    return v;
}

// An array value of the given values (a new array record; the collector owns it).
inline RValue ArrayOf(const std::vector<RValue>& items)
{
    RValue v;
    Array_MakeValue(&v, nullptr);
    for (size_t i = items.size(); i-- > 0;) Array_StoreElement(&v, &items[i], nullptr, int32_t(i));
    return v;
}
