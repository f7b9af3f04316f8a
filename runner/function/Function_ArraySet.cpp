// Array sets, order and shuffle: concat, union, intersection, unique, reverse, shuffle and sort (see
// Function_Array.h).
//
// Element identity for union, intersection and unique is the value hash (RValue_Hash): elements
// that hash alike count as the same, equal values of different kinds (the real 1 and the int32 1)
// as different.
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runner/value/Compare.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueText.h"
#include "runner/code/VM_Entry.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/vm/VM_Exec.h"
#include "runner/function/ArraySupport.h"
#include "runner/function/BoundedSort.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/function/Function_Method.h"
#include "runner/platform/Random.h"

using namespace array_support;

namespace {

// Every argument as an array; false (after the getter's report) at the first that is not one.
bool AllArrays(int32_t argc, RValue* args, std::vector<ScriptArray*>& out)
{
    for (int32_t i = 0; i < argc; ++i) {
        ScriptArray* a = KZGArray(args, i);
        if (!a) return false;
        out.push_back(a);
    }
    return true;
}

// Stores the values into the new array `result` from the last to the first, so it grows once.
void StoreAll(RValue& result, const std::vector<const RValue*>& values)
{
    for (size_t k = values.size(); k-- > 0;) Array_StoreElement(&result, values[k], nullptr, int32_t(k));
}

// 8 x count swaps of two elements drawn from the generator, first i then j.
void Shuffle(RValue* items, int32_t count)
{
    for (int64_t s = 0; s < int64_t(count) * 8; ++s) {
        const uint32_t i = Random_Int(count);
        const uint32_t j = Random_Int(count);
        RawSwap(&items[i], &items[j]);
    }
}

// A copy into a value that holds nothing: a plain copy for the kinds without references.
inline void CopyInto(RValue* dst, const RValue* src)
{
    if (RValue_HoldsReference(src)) {
        RValue_InitCopy(dst, src);
        return;
    }
    dst->v64 = src->v64;
    dst->flags = src->flags;
    dst->kind = src->kind;
}

} // namespace

void F_array_concat(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 2) {
        VM_Error("array_concat :: needs at least 2 arguments to operate on");
        return;
    }
    Array_MakeValue(&result, nullptr);
    std::vector<ScriptArray*> arrays;
    if (!AllArrays(argc, args, arrays)) return;
    int64_t total = 0;
    for (ScriptArray* a : arrays) total += a->length;
    if (!LengthFits("array_concat", total)) return;
    std::vector<const RValue*> values;
    values.reserve(size_t(total));
    for (ScriptArray* a : arrays)
        for (int32_t i = 0; i < a->length; ++i) values.push_back(&a->items[i]);
    StoreAll(result, values);
}

void F_array_union(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 2) {
        VM_Error("array_union :: needs at least 2 arguments to operate on");
        return;
    }
    Array_MakeValue(&result, nullptr);
    std::vector<ScriptArray*> arrays;
    if (!AllArrays(argc, args, arrays)) return;
    std::unordered_set<int64_t> seen;
    std::vector<const RValue*> values;
    for (ScriptArray* a : arrays)
        for (int32_t i = 0; i < a->length; ++i)
            if (seen.insert(RValue_Hash(&a->items[i])).second) values.push_back(&a->items[i]);
    StoreAll(result, values);
}

// The distinct elements of the first array that occur in every other one, in the first's order. A
// hash's counter reaches i after argument i only when it reached i - 1 before.
void F_array_intersection(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 2) {
        VM_Error("array_intersection :: needs at least 2 arguments to operate on");
        return;
    }
    Array_MakeValue(&result, nullptr);
    std::vector<ScriptArray*> arrays;
    if (!AllArrays(argc, args, arrays)) return;
    std::unordered_map<int64_t, int32_t> counter;
    for (int32_t i = 1; i < argc; ++i)
        for (int32_t e = 0; e < arrays[size_t(i)]->length; ++e) {
            int32_t& c = counter[RValue_Hash(&arrays[size_t(i)]->items[e])];
            if (i == 1 || c == i - 1) c = i;
        }
    std::vector<const RValue*> values;
    ScriptArray* first = arrays[0];
    for (int32_t e = 0; e < first->length; ++e) {
        auto it = counter.find(RValue_Hash(&first->items[e]));
        if (it == counter.end() || it->second != argc - 1) continue;
        it->second = -1; // taken once
        values.push_back(&first->items[e]);
    }
    StoreAll(result, values);
}

void F_array_unique(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    Array_MakeValue(&result, nullptr);
    ScriptArray* a = KZGArray(in.args, 0);
    if (!a) return;
    const ArrayRange range = ReadRange(argc, in.args, 1, a);
    std::unordered_set<int64_t> seen;
    std::vector<const RValue*> values;
    for (int32_t k = 0; k < range.count; ++k) {
        const RValue* e = &a->items[range.At(k)];
        if (seen.insert(RValue_Hash(e)).second) values.push_back(e);
    }
    StoreAll(result, values);
}

// The first occurrences are written over the range from its start in the walk's direction; the
// rest of the range keeps its values.
void F_array_unique_ext(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetReal(&result, 0.0);
    ScriptArray* a = KZGArray(in.args, 0, true);
    if (!a) return;
    const ArrayRange range = ReadRange(argc, in.args, 1, a);
    std::unordered_set<int64_t> seen;
    std::vector<RValue> firsts;
    for (int32_t k = 0; k < range.count; ++k) {
        const RValue* e = &a->items[range.At(k)];
        if (seen.insert(RValue_Hash(e)).second) firsts.emplace_back(*e);
    }
    for (size_t k = 0; k < firsts.size(); ++k) Array_StoreElement(&in.args[0], &firsts[k], nullptr, range.At(int32_t(k)));
    RValue_SetReal(&result, double(firsts.size()));
}

void F_array_reverse(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    Array_MakeValue(&result, nullptr);
    ScriptArray* a = KZGArray(in.args, 0);
    if (!a) return;
    const ArrayRange range = ReadRange(argc, in.args, 1, a);
    std::vector<const RValue*> values(static_cast<size_t>(range.count));
    for (int32_t k = 0; k < range.count; ++k) values[size_t(range.count - 1 - k)] = &a->items[range.At(k)];
    StoreAll(result, values);
}

void F_array_reverse_ext(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetReal(&result, 0.0);
    ScriptArray* a = KZGArray(in.args, 0, true);
    if (!a) return;
    const ArrayRange range = ReadRange(argc, in.args, 1, a);
    for (int32_t k = 0; k < range.count / 2; ++k) RawSwap(&a->items[range.At(k)], &a->items[range.At(range.count - 1 - k)]);
    RValue_SetReal(&result, double(range.count));
}

// Copies of the range's elements in index order (from its lowest index), then shuffled.
void F_array_shuffle(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    Array_MakeValue(&result, nullptr);
    ScriptArray* a = KZGArray(in.args, 0);
    if (!a) return;
    const ArrayRange range = ReadRange(argc, in.args, 1, a);
    if (range.count <= 0) return;
    const int32_t low = range.Lowest();
    std::vector<const RValue*> values(static_cast<size_t>(range.count));
    for (int32_t k = 0; k < range.count; ++k) values[size_t(k)] = &a->items[low + k];
    StoreAll(result, values);
    Shuffle(result.arr->items, result.arr->length);
}

void F_array_shuffle_ext(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetUndefined(&result);
    ScriptArray* a = KZGArray(in.args, 0, true);
    if (!a) return;
    const ArrayRange range = ReadRange(argc, in.args, 1, a);
    if (range.count > 0) Shuffle(a->items + range.Lowest(), range.count);
}

// The sort works on a snapshot: the comparison function is script code and may change the array
// (resize it, store into it) while the sort runs. The snapshot holds its own references; the sort
// moves plain bit copies of it (so an error raised by the comparison, which leaves the moved copies
// half merged, costs nothing to drop), and the sorted values are written back at the end: an error
// leaves the array as the script left it, and the sort never reads a block that has moved. A bool
// second argument (the kind itself) sorts ascending or descending by the value comparison; anything
// else names a comparison function: its result truncated to an integer below 0 puts the first
// argument first, above 0 after, and 0 means equal.
void F_array_sort(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    args = in.args;
    RValue_SetUndefined(&result);
    ScriptArray* a = KZGArray(args, 0, true);
    if (!a) return;
    RValue* function = nullptr;
    bool ascending = true;
    if (args[1].kind == VALUE_BOOL) {
        ascending = args[1].val != 0.0;
    } else {
        function = KZGMethod(args, 1, self, other);
        if (!function) return;
    }
    const int32_t n = a->length;
    if (n < 2) return;
    struct Bits {
        int64_t payload;
        uint32_t flags, kind;
    };
    static_assert(sizeof(Bits) == sizeof(RValue));
    const std::vector<RValue> owned(a->items, a->items + n); // keeps every value alive
    std::vector<Bits> keys(static_cast<size_t>(n));
    std::memcpy(static_cast<void*>(keys.data()), owned.data(), sizeof(RValue) * size_t(n));
    auto value = [](const Bits& b) { return reinterpret_cast<const RValue*>(&b); };
    if (!function) {
        const double eps = Math_Epsilon;
        const int sign = ascending ? 1 : -1;
        BoundedSort(keys.data(), keys.size(), [&](const Bits& x, const Bits& y) {
            return sign * RValue_Compare(value(x), value(y), eps, false) < 0;
        });
    } else if (CInstance *runSelf = self, *runOther = other; VMCodeDesc* direct = Method_DirectCode(function, &runSelf, &runOther)) {
        // A byte-code comparison runs on one run record and stack for the whole sort, which ends
        // it however the sort ends (an error in the comparison unwinds through here).
        struct Repeated {
            VMRepeatedCall* call;
            ~Repeated() { VM_EndRepeatedCall(call); }
        } repeated{VM_BeginRepeatedCall(direct, reinterpret_cast<KZObjectBase*>(runSelf), reinterpret_cast<KZObjectBase*>(runOther), 2)};
        if (!repeated.call) return; // no byte code: nothing runs, nothing is sorted
        BoundedSort(keys.data(), keys.size(), [&](const Bits& x, const Bits& y) {
            RValue pair[2];
            CopyInto(&pair[0], value(x));
            CopyInto(&pair[1], value(y));
            RValue out;
            GCWriteScope scope(reinterpret_cast<KZObjectBase*>(runSelf));
            VM_RepeatedCall(repeated.call, &out, pair);
            return RValue_ToInt32(&out) < 0;
        });
    } else {
        // The function stays reachable: it is the argument, or a method KZGMethod made for this call.
        BoundedSort(keys.data(), keys.size(), [&](const Bits& x, const Bits& y) {
            RValue pair[2];
            CopyInto(&pair[0], value(x));
            CopyInto(&pair[1], value(y));
            RValue out;
            Method_Call(self, other, &out, function, 2, pair);
            return RValue_ToInt32(&out) < 0;
        });
    }
    if (a->length != n) Array_SetLength(a, n);
    for (int32_t i = 0; i < n; ++i) Array_StoreElement(&args[0], value(keys[size_t(i)]), nullptr, i);
}
