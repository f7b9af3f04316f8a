// The array built-ins: storage and editing (length, create, copy, compare, push, pop, insert,
// delete ...), iteration and search with a script function (foreach, map, filter, reduce ...),
// sets, order and shuffle (concat, union, unique, reverse, shuffle, sort) and element access by
// function call (array_get, array_set, the two-dimensional forms). Registered by the math module's
// table (BuiltinTables.h).
//
// They read and change the array they are given, never a copy. A new array takes the current owner
// token (Array_CurrentOwner); the built-ins that append through the element setter make the target
// array's own token current for the write, so copy-on-write never redirects it.
//
// An array holds at most kArrayMaxLength elements: a built-in that would grow one further reports a
// script error and changes nothing.
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

struct RValue;
struct ScriptArray;

// The elements an offset and a length select, in visiting order: start, start + step, ... (count of
// them). A negative offset counts from the end; an offset past either end selects the nearest
// element; a negative length walks toward index 0.
struct ArrayRange {
    int32_t start = 0;
    int32_t step = 1;
    int32_t count = 0;
    int32_t Lowest() const { return step > 0 ? start : start - count + 1; }
    int32_t At(int32_t k) const { return start + step * k; }
};
ArrayRange Array_RangeOf(int32_t length, double offset, double count);

// Sets the length of an array record: dropped elements are released, the block is reallocated to
// exactly the new length, and grown elements are the real 0. A negative length counts as 0.
void Array_SetLength(ScriptArray* array, int32_t length);

// The direct-call read of compiled code: a by-reference element value is followed, an array is read
// as array_get reads it, anything else gives undefined without an error.
RValue& Builtin_ArrayGet(RValue& result, RValue* value, int32_t index, bool byReference);

// Storage and editing.
KZ_BUILTIN(F_array_length);
KZ_BUILTIN(F_array_equals);
KZ_BUILTIN(F_array_create);
KZ_BUILTIN(F_array_create_ext);
KZ_BUILTIN(F_array_copy);
KZ_BUILTIN(F_array_resize);
KZ_BUILTIN(F_array_push);
KZ_BUILTIN(F_array_pop);
KZ_BUILTIN(F_array_shift);
KZ_BUILTIN(F_array_insert);
KZ_BUILTIN(F_array_delete);
KZ_BUILTIN(F_array_first);
KZ_BUILTIN(F_array_last);
KZ_BUILTIN(F_array_set_owner);

// Iteration and search.
KZ_BUILTIN(F_array_foreach);
KZ_BUILTIN(F_array_any);
KZ_BUILTIN(F_array_all);
KZ_BUILTIN(F_array_find_index);
KZ_BUILTIN(F_array_filter);
KZ_BUILTIN(F_array_filter_ext);
KZ_BUILTIN(F_array_map);
KZ_BUILTIN(F_array_map_ext);
KZ_BUILTIN(F_array_copy_while);
KZ_BUILTIN(F_array_reduce);
KZ_BUILTIN(F_array_contains);
KZ_BUILTIN(F_array_contains_ext);
KZ_BUILTIN(F_array_get_index);

// Sets, order and shuffle.
KZ_BUILTIN(F_array_concat);
KZ_BUILTIN(F_array_union);
KZ_BUILTIN(F_array_intersection);
KZ_BUILTIN(F_array_unique);
KZ_BUILTIN(F_array_unique_ext);
KZ_BUILTIN(F_array_reverse);
KZ_BUILTIN(F_array_reverse_ext);
KZ_BUILTIN(F_array_shuffle);
KZ_BUILTIN(F_array_shuffle_ext);
KZ_BUILTIN(F_array_sort);

// Element access.
KZ_BUILTIN(F_array_length_2d);
KZ_BUILTIN(F_array_height_2d);
KZ_BUILTIN(F_array_get);
KZ_BUILTIN(F_array_set);
KZ_BUILTIN(F_array_set_pre);
KZ_BUILTIN(F_array_set_post);
KZ_BUILTIN(F_array_get_2D);
KZ_BUILTIN(F_array_set_2D);
KZ_BUILTIN(F_array_set_2D_pre);
KZ_BUILTIN(F_array_set_2D_post);

// Gives array_length and array_push their quick forms (BuiltinRealForm.h); after the table is
// registered.
void Array_RegisterQuickForms();
