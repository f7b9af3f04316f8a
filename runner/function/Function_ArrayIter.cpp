// Array iteration and search: the built-ins that walk a range of an array calling a script function
// for each element, or comparing each element with given values (see Function_Array.h).
//
// The range is fixed before the walk; each step reads the element at the range's next index from
// the array's current block. A called function may shorten the array: the walk then ends at the
// first index the array no longer has, instead of reading past its end.
#include "runner/value/Compare.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/value/ValueConvert.h"
#include "runner/function/ArraySupport.h"
#include "runner/function/BuiltinArgs.h"

using namespace array_support;

namespace {

// One walk: the array, the function and the range of a callback built-in.
struct Walk {
    ScriptArray* array = nullptr;
    RValue* function = nullptr;
    ArrayRange range;
    CInstance* self = nullptr;
    CInstance* other = nullptr;

    bool Has(int32_t k) const
    {
        const int32_t i = range.At(k);
        return i >= 0 && i < array->length;
    }
    // Calls function(element k, its index) and answers the call's result.
    RValue Call(int32_t k)
    {
        const int32_t i = range.At(k);
        RValue argv[2];
        RValue_Assign(&argv[0], &array->items[i]);
        InitIndex(&argv[1], i);
        RValue out;
        JS_CallMethod(self, other, &out, function, 2, argv);
        return out;
    }
    bool CallTrue(int32_t k)
    {
        RValue out = Call(k);
        return RValue_ToBool(&out);
    }
};

// Reads array (argument 0, mutable when asked), function (argument 1) and the range (arguments 2
// and 3). False when an argument was reported.
bool StartWalk(Walk& w, int32_t argc, RValue* args, CInstance* self, CInstance* other, bool mutableArray)
{
    w.array = KZGArray(args, 0, mutableArray);
    if (!w.array) return false;
    w.function = KZGMethod(args, 1, self, other);
    if (!w.function) return false;
    w.range = ReadRange(argc, args, 2, w.array);
    w.self = self;
    w.other = other;
    return true;
}

// argument 2 and 3 (offset and length) of the search built-ins.
int32_t FindEqual(ScriptArray* array, const ArrayRange& range, const RValue* value)
{
    const double eps = Math_Epsilon;
    for (int32_t k = 0; k < range.count; ++k) {
        const int32_t i = range.At(k);
        if (RValue_Compare(&array->items[i], value, eps, false) == 0) return i;
    }
    return -1;
}

} // namespace

void F_array_foreach(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    RValue_SetUndefined(&result);
    Walk w;
    if (!StartWalk(w, argc, in.args, self, other, false)) return;
    for (int32_t k = 0; k < w.range.count && w.Has(k); ++k) w.Call(k);
}

void F_array_any(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    RValue_SetBool(&result, false);
    Walk w;
    if (!StartWalk(w, argc, in.args, self, other, false)) return;
    for (int32_t k = 0; k < w.range.count && w.Has(k); ++k)
        if (w.CallTrue(k)) return RValue_SetBool(&result, true);
}

void F_array_all(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    RValue_SetBool(&result, true);
    Walk w;
    if (!StartWalk(w, argc, in.args, self, other, false)) return;
    for (int32_t k = 0; k < w.range.count && w.Has(k); ++k)
        if (!w.CallTrue(k)) return RValue_SetBool(&result, false);
}

void F_array_find_index(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    RValue_SetReal(&result, -1.0);
    Walk w;
    if (!StartWalk(w, argc, in.args, self, other, false)) return;
    for (int32_t k = 0; k < w.range.count && w.Has(k); ++k)
        if (w.CallTrue(k)) return RValue_SetReal(&result, double(w.range.At(k)));
}

void F_array_filter(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    Array_MakeValue(&result, nullptr);
    Walk w;
    if (!StartWalk(w, argc, in.args, self, other, false)) return;
    Array_SetLength(result.arr, w.range.count);
    int32_t kept = 0;
    for (int32_t k = 0; k < w.range.count && w.Has(k); ++k) {
        if (!w.CallTrue(k) || !w.Has(k)) continue;
        Array_StoreElement(&result, &w.array->items[w.range.At(k)], nullptr, kept++);
    }
    Array_SetLength(result.arr, kept);
}

// The kept elements are written over the range from its start, in the walk's direction; the rest
// of the range keeps its values and the length does not change.
void F_array_filter_ext(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    RValue_SetReal(&result, 0.0);
    Walk w;
    if (!StartWalk(w, argc, in.args, self, other, true)) return;
    int32_t kept = 0;
    for (int32_t k = 0; k < w.range.count && w.Has(k); ++k) {
        if (!w.CallTrue(k) || !w.Has(k) || !w.Has(kept)) continue;
        const int32_t to = w.range.At(kept++);
        RValue value;
        RValue_Assign(&value, &w.array->items[w.range.At(k)]);
        Array_StoreElement(&in.args[0], &value, nullptr, to);
    }
    RValue_SetReal(&result, double(kept));
}

void F_array_map(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    Array_MakeValue(&result, nullptr);
    if (argc < 2) {
        VM_Error("array_map : requires at least 2 arguments");
        return;
    }
    Walk w;
    if (!StartWalk(w, argc, args, self, other, false)) return;
    Array_SetLength(result.arr, w.range.count);
    int32_t visited = 0;
    for (; visited < w.range.count && w.Has(visited); ++visited) {
        RValue out = w.Call(visited);
        Array_StoreElement(&result, &out, nullptr, visited);
    }
    Array_SetLength(result.arr, visited);
}

void F_array_map_ext(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    RValue_SetReal(&result, 0.0);
    Walk w;
    if (!StartWalk(w, argc, in.args, self, other, true)) return;
    int32_t visited = 0;
    for (; visited < w.range.count && w.Has(visited); ++visited) {
        RValue out = w.Call(visited);
        if (!w.Has(visited)) break;
        Array_StoreElement(&in.args[0], &out, nullptr, w.range.At(visited));
    }
    RValue_SetReal(&result, double(visited));
}

void F_array_copy_while(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    Array_MakeValue(&result, nullptr);
    Walk w;
    if (!StartWalk(w, argc, in.args, self, other, false)) return;
    Array_SetLength(result.arr, w.range.count);
    int32_t copied = 0;
    for (; copied < w.range.count && w.Has(copied); ++copied) {
        if (!w.CallTrue(copied) || !w.Has(copied)) break;
        Array_StoreElement(&result, &w.array->items[w.range.At(copied)], nullptr, copied);
    }
    Array_SetLength(result.arr, copied);
}

// reduce(array, function, [initial], offset, length): with three or more arguments the third is the
// initial value (undefined included); otherwise the range's first element is.
void F_array_reduce(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    args = in.args;
    RValue_SetUndefined(&result);
    ScriptArray* array = KZGArray(args, 0);
    if (!array) return;
    RValue* function = KZGMethod(args, 1, self, other);
    if (!function) return;
    const bool initialGiven = argc >= 3;
    const ArrayRange range = ReadRange(argc, args, initialGiven ? 3 : 2, array);
    RValue accumulator;
    int32_t k = 0;
    if (initialGiven) {
        RValue_Assign(&accumulator, &args[2]);
    } else {
        if (range.count <= 0) {
            VM_Error("array_reduce :: called with both empty array and no initial value");
            return;
        }
        RValue_Assign(&accumulator, &array->items[range.start]);
        k = 1;
    }
    for (; k < range.count; ++k) {
        const int32_t i = range.At(k);
        if (i < 0 || i >= array->length) break;
        RValue argv[3];
        RValue_Assign(&argv[0], &accumulator);
        RValue_Assign(&argv[1], &array->items[i]);
        InitIndex(&argv[2], i);
        RValue out;
        JS_CallMethod(self, other, &out, function, 3, argv);
        RValue_Assign(&accumulator, &out);
    }
    RValue_Assign(&result, &accumulator);
}

void F_array_contains(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    RValue_SetBool(&result, false);
    ScriptArray* array = KZGArray(in.args, 0);
    if (!array) return;
    const ArrayRange range = ReadRange(argc, in.args, 2, array);
    RValue_SetBool(&result, FindEqual(array, range, &in.args[1]) >= 0);
}

void F_array_get_index(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    RValue_SetReal(&result, -1.0);
    ScriptArray* array = KZGArray(in.args, 0);
    if (!array) return;
    const ArrayRange range = ReadRange(argc, in.args, 2, array);
    RValue_SetReal(&result, double(FindEqual(array, range, &in.args[1])));
}

// match all false: some element equals some value. match all true: the number of elements equal
// to at least one value equals the number of values.
void F_array_contains_ext(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    args = in.args;
    RValue_SetBool(&result, false);
    ScriptArray* array = KZGArray(args, 0);
    if (!array) return;
    ScriptArray* values = KZGArray(args, 1);
    if (!values) return;
    const bool matchAll = argc >= 3 && KZGB(args, 2);
    if (values->length == 0) return RValue_SetBool(&result, true);
    const ArrayRange range = ReadRange(argc, args, 3, array);
    const double eps = Math_Epsilon;
    int32_t matched = 0;
    for (int32_t k = 0; k < range.count; ++k) {
        const RValue* e = &array->items[range.At(k)];
        bool equal = false;
        for (int32_t v = 0; v < values->length && !equal; ++v) equal = RValue_Compare(e, &values->items[v], eps, false) == 0;
        if (!equal) continue;
        if (!matchAll) return RValue_SetBool(&result, true);
        ++matched;
    }
    RValue_SetBool(&result, matchAll && matched == values->length);
}
