// Array storage and editing, and element access by function call (see Function_Array.h).
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "runner/value/Compare.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/code/BuiltinRealForm.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/function/ArraySupport.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/platform/MemoryManager.h"

using namespace array_support;

namespace {

void InitUndefinedRaw(RValue* v)
{
    v->v64 = 0;
    v->flags = 0;
    v->kind = VALUE_UNDEFINED;
}

KZObjectBase* AsObject(CInstance* self) { return reinterpret_cast<KZObjectBase*>(self); }

// Pairs of arrays under comparison: meeting a pair again means the arrays hold themselves (directly
// or through each other); that pair is taken as equal so far, which ends the descent.
using ArrayPairs = std::set<std::pair<const ScriptArray*, const ScriptArray*>>;

// One array compared with itself is walked too: an element that is not equal to itself (a NaN)
// makes it unequal. The walk keeps its own stack of open pairs rather than recursing, so arrays
// nested hundreds of thousands deep (a script can build them in a loop) cannot overflow the stack.
bool ArraysEqual(const ScriptArray* a, const ScriptArray* b, ArrayPairs& open)
{
    struct Pair {
        const ScriptArray* a;
        const ScriptArray* b;
        int32_t next;
    };
    if (a->length != b->length) return false;
    open.insert({a, b});
    std::vector<Pair> path{{a, b, 0}};
    const double eps = Math_Epsilon;
    while (!path.empty()) {
        Pair& top = path.back();
        if (top.next >= top.a->length || top.next >= top.b->length) {
            open.erase({top.a, top.b});
            path.pop_back();
            continue;
        }
        const RValue* x = &top.a->items[top.next];
        const RValue* y = &top.b->items[top.next];
        ++top.next;
        if (RValue_Kind(x) == VALUE_ARRAY && RValue_Kind(y) == VALUE_ARRAY && x->arr && y->arr) {
            const ScriptArray* xa = x->arr;
            const ScriptArray* ya = y->arr;
            if (xa->length != ya->length) return false;
            if (open.insert({xa, ya}).second) path.push_back({xa, ya, 0}); // `top` is not used after this
        } else if (RValue_Compare(y, x, eps, false) != 0) {
            return false;
        }
    }
    return true;
}

// A value made by a by-reference element read points at that element; anything else is itself.
// Only values that carry the element-reference flag are followed: a pointer made from a number
// (ptr(...)) is not an element and is never read through, nor is one a script kept while its
// array moved or freed the element.
RValue* FollowElementRef(RValue* value)
{
    if (RValue_Kind(value) == VALUE_PTR && (value->flags & kValueFlagElementRef) && value->ptr &&
        !Array_ElementRefStale(value))
        return static_cast<RValue*>(value->ptr);
    return value;
}

bool IsArray(const RValue* v) { return RValue_Kind(v) == VALUE_ARRAY && v->arr; }

// A by-reference read's pointer goes to script code, which may keep it: it is noted so that it is
// refused once the element's item block moves or is freed.
void HandOut(RValue* result)
{
    if (RValue_Kind(result) != VALUE_PTR || !(result->flags & kValueFlagElementRef) || !result->ptr) return;
    result->flags |= kValueFlagElementHandedOut;
    Array_NoteElementRef(static_cast<const RValue*>(result->ptr));
}

} // namespace

// ---- shared routines ----

ArrayRange Array_RangeOf(int32_t length, double offset, double count)
{
    ArrayRange r;
    if (length <= 0) return r;
    if (std::isnan(offset)) offset = 0.0;
    if (std::isnan(count)) count = 0.0;
    // A negative offset counts from the end; one so small that adding the length rounds back to the
    // length itself (-1e-300) is clamped to the last element as a large positive one is.
    const double start = std::fmin(offset >= 0.0 ? offset : std::fmax(offset + length, 0.0), double(length - 1));
    r.start = int32_t(start);
    double room;
    if (count >= 0.0) {
        r.step = 1;
        room = double(length - r.start);
    } else {
        r.step = -1;
        room = double(r.start + 1);
        count = -count;
    }
    r.count = int32_t(std::fmin(count, room));
    return r;
}

// A shrink keeps the item block while the array still fills a quarter of it, so a stack or a queue
// that pops and pushes around one size never reallocates: the released elements become the zero
// bytes (the real 0) that room past the length holds. Below a quarter the block shrinks to twice
// the length (room to grow back without a reallocation at once); emptied, the block is given back.
// A growth within the room only moves the length (the room is already the real 0); beyond it the
// block takes exactly the new length.
void Array_SetLength(ScriptArray* array, int32_t length)
{
    if (length < 0) length = 0;
    const int32_t old = array->length;
    if (length == old) return;
    if (length < old) {
        for (int32_t i = length; i < old; ++i) {
            RValue_Free(&array->items[i]);
            std::memset(static_cast<void*>(&array->items[i]), 0, sizeof(RValue));
        }
        array->length = length;
        if (length == 0) {
            Array_ItemsResized(array->items, array->capacity, nullptr, 0);
            KZ_FREE(array->items);
            array->items = nullptr;
            array->capacity = 0;  // a later growth must allocate anew
            return;
        }
        if (length >= array->capacity / 4) return;
        const int32_t room = length * 2;
        // Out of memory the array keeps its bigger block, whose room is zeroed all the same.
        if (void* items = KZ_REALLOC(array->items, sizeof(RValue) * uint64_t(room))) {
            Array_ItemsResized(array->items, array->capacity, static_cast<RValue*>(items), room);
            array->items = static_cast<RValue*>(items);
            array->capacity = room;
        }
        return;
    }
    if (length > array->capacity) {
        void* items = KZ_REALLOC(array->items, sizeof(RValue) * uint64_t(length));
        if (!items) return; // out of memory: the array keeps its block and its length
        Array_ItemsResized(array->items, array->capacity, static_cast<RValue*>(items), length);
        array->items = static_cast<RValue*>(items);
        // A resize clears what it adds; the room above the old length was zero bytes already.
        array->capacity = length;
    }
    array->length = length;
}

// ---- storage and editing ----

void F_array_length(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetReal(&result, IsArray(&in.args[0]) ? double(in.args[0].arr->length) : 0.0);
}

namespace {
// The quick form (BuiltinRealForm.h): array_length reads a length and raises nothing, whatever it
// is given.
bool Q_array_length(RValue& result, const RValue* args, int32_t argc)
{
    if (argc < 1) return false;
    result.val = IsArray(&args[0]) ? double(args[0].arr->length) : 0.0;
    result.flags = 0;
    result.kind = VALUE_REAL;
    return true;
}

// Kinds array_push's quick form stores: values that hold no collected object, so the store needs no
// write barrier (a string's text is counted, not collected).
constexpr uint32_t kQuickPushKinds = (1u << VALUE_REAL) | (1u << VALUE_INT32) | (1u << VALUE_INT64) | (1u << VALUE_BOOL) |
                                     (1u << VALUE_UNDEFINED) | (1u << VALUE_STRING);

// The quick form of array_push: one or more numbers, strings or undefined values pushed onto a
// writable array whose item block has room for them. The routine then raises nothing and copies
// nothing (it writes under the array's own owner token, so a shared array is written in place), and
// each store lands on room past the length, which holds the real 0 (no release, no accessor); a
// value with no collected object needs no write barrier. Anything else (not an array, an immutable
// array, an array that must grow its block, an array or struct pushed) goes to the routine. (No
// block holds room past the largest array, so a push that fits passes the routine's length check.)
// Stores v into room e past the length, which holds the real 0: nothing there to release.
inline void StoreIntoRoom(RValue* e, const RValue* v)
{
    if (RValue_Kind(v) == VALUE_STRING && v->str) SharedString_AddRef(v->str);
    e->v64 = v->v64;
    e->flags = v->flags;
    e->kind = v->kind;
}

bool Q_array_push(RValue& result, const RValue* args, int32_t argc)
{
    if (argc < 2 || RValue_Kind(&args[0]) != VALUE_ARRAY) return false;
    ScriptArray* a = args[0].arr;
    if (!a || (a->flags & kArrayFlagImmutable) || int64_t(a->length) + (argc - 1) > a->capacity) return false;
    if (argc == 2) {
        // One value, the common call: its kind tested once.
        const uint32_t kind = RValue_Kind(&args[1]);
        if (kind >= 32 || ((kQuickPushKinds >> kind) & 1u) == 0) return false;
        StoreIntoRoom(a->items + a->length, &args[1]);
        a->length += 1;
        return true;
    }
    for (int32_t k = 1; k < argc; ++k) {
        const uint32_t kind = RValue_Kind(&args[k]);
        if (kind >= 32 || ((kQuickPushKinds >> kind) & 1u) == 0) return false;
    }
    RValue* e = a->items + a->length;
    for (int32_t k = 1; k < argc; ++k) StoreIntoRoom(e++, &args[k]);
    a->length += argc - 1;
    (void)result; // undefined, as the routine leaves it
    return true;
}
} // namespace

void Array_RegisterQuickForms()
{
    Code_Function_SetQuickForm(F_array_length, Q_array_length);
    Code_Function_SetQuickForm(F_array_push, Q_array_push);
}

void F_array_equals(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc != 2) {
        VM_Error("array_equals :: takes 2 arguments");
        return;
    }
    ArrayPairs open;
    RValue_SetBool(&result, IsArray(&args[0]) && IsArray(&args[1]) && ArraysEqual(args[0].arr, args[1].arr, open));
}

void F_array_create(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Array_MakeValue(&result, nullptr);
    if (argc < 1) return;
    const int32_t size = KZGI32(args, 0);
    if (size <= 0 || !LengthFits("array_create", size)) return;
    if (argc < 2) {
        RValue zero;
        RValue_InitReal(&zero, 0.0);
        Array_StoreElement(&result, &zero, nullptr, size - 1);
        return;
    }
    for (int32_t i = size - 1; i >= 0; --i) Array_StoreElement(&result, &args[1], nullptr, i);
}

void F_array_create_ext(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    Array_MakeValue(&result, nullptr);
    if (argc < 2) return;
    RValue* method = KZGMethod(args, 1, self, other);
    const int32_t size = KZGI32(args, 0);
    if (!method || size <= 0 || !LengthFits("array_create_ext", size)) return;
    RValue unset;
    RValue_InitUnset(&unset);
    Array_StoreElement(&result, &unset, nullptr, size - 1);
    for (int32_t i = 0; i < size; ++i) {
        RValue index;
        InitIndex(&index, i);
        RValue value;
        JS_CallMethod(self, other, &value, method, 1, &index);
        // The callee cannot reach the new array, so it still has its size.
        Array_StoreElement(&result, &value, nullptr, i);
    }
}

void F_array_copy(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetUndefined(&result);
    if (argc != 5) {
        VM_Error("array_copy :: takes 5 arguments");
        return;
    }
    ScriptArray* dest = KZGArray(args, 0, true);
    ScriptArray* src = KZGArray(args, 2);
    if (!dest || !src) return;
    const ArrayRange range = ReadRange(argc, args, 3, src);
    if (range.count <= 0) return;
    double d = KZGR(args, 1);
    if (d < 0.0) d = std::fmax(d + dest->length, 0.0);
    if (!(d < double(kArrayMaxLength))) d = double(kArrayMaxLength);
    const int32_t at = int32_t(d);
    if (!LengthFits("array_copy", int64_t(at) + range.count)) return;
    // From the last copy to the first, so the destination grows once; when it is the source, each
    // read goes to the source's current block.
    for (int32_t k = range.count - 1; k >= 0; --k) {
        const int32_t from = range.At(k);
        if (from < 0 || from >= src->length) continue;
        RValue value;
        RValue_InitCopy(&value, &src->items[from]);
        Array_StoreElement(&args[0], &value, nullptr, at + k);
    }
}

void F_array_resize(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    RValue_SetUndefined(&result);
    ScriptArray* a = KZGArray(in.args, 0, true);
    if (!a) return;
    const int32_t length = KZGI32(in.args, 1);
    if (!LengthFits("array_resize", length)) return;
    Array_SetLength(a, length);
}

void F_array_push(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetUndefined(&result);
    ScriptArray* a = KZGArray(in.args, 0, true);
    if (!a || argc < 2) return;
    const int32_t n = a->length;
    if (!LengthFits("array_push", int64_t(n) + argc - 1)) return;
    OwnerScope owner(a->owner);
    for (int32_t k = argc - 1; k >= 1; --k) Array_SetElement(&args[0], &args[k], AsObject(self), n + k - 1);
}

void F_array_pop(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetUndefined(&result);
    ScriptArray* a = KZGArray(in.args, 0, true);
    if (!a || a->length == 0) return;
    RValue_Assign(&result, &a->items[a->length - 1]);
    Array_SetLength(a, a->length - 1);
}

void F_array_shift(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetUndefined(&result);
    ScriptArray* a = KZGArray(in.args, 0, true);
    if (!a || a->length == 0) return;
    const int32_t n = a->length;
    RValue_Assign(&result, &a->items[0]);
    RValue_Free(&a->items[0]);
    std::memmove(static_cast<void*>(a->items), a->items + 1, sizeof(RValue) * size_t(n - 1));
    InitUndefinedRaw(&a->items[n - 1]);
    Array_SetLength(a, n - 1);
}

void F_array_insert(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetUndefined(&result);
    if (argc < 3) {
        VM_Error("array_insert :: takes at least 3 arguments.");
        return;
    }
    ScriptArray* a = KZGArray(args, 0, true);
    if (!a) return;
    const int32_t n = a->length;
    const int32_t values = argc - 2;
    int64_t index = KZGI32(args, 1);
    if (index < 0) index = index + n < 0 ? 0 : index + n;
    if (!LengthFits("array_insert", (index > n ? index : n) + values)) return;
    Array_SetLength(a, n + values);
    if (index < n) {
        std::memmove(static_cast<void*>(a->items + index + values), a->items + index, sizeof(RValue) * size_t(n - index));
        std::memset(static_cast<void*>(a->items + index), 0, sizeof(RValue) * size_t(values));
    }
    OwnerScope owner(a->owner);
    for (int32_t k = values - 1; k >= 0; --k) Array_SetElement(&args[0], &args[2 + k], AsObject(self), int32_t(index) + k);
}

void F_array_delete(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetUndefined(&result);
    if (argc < 3) {
        VM_Error("array_delete :: takes 3 arguments.");
        return;
    }
    ScriptArray* a = KZGArray(args, 0, true);
    if (!a) return;
    const ArrayRange range = Array_RangeOf(a->length, KZGR(args, 1), KZGR(args, 2));
    if (range.count <= 0) return;
    const int32_t n = a->length;
    const int32_t low = range.Lowest();
    for (int32_t i = low; i < low + range.count; ++i) RValue_Free(&a->items[i]);
    std::memmove(static_cast<void*>(a->items + low), a->items + low + range.count,
                 sizeof(RValue) * size_t(n - low - range.count));
    std::memset(static_cast<void*>(a->items + n - range.count), 0, sizeof(RValue) * size_t(range.count));
    Array_SetLength(a, n - range.count);
}

void F_array_first(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetUndefined(&result);
    ScriptArray* a = KZGArray(in.args, 0);
    if (a && a->length > 0) RValue_Assign(&result, &a->items[0]);
}

void F_array_last(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetUndefined(&result);
    ScriptArray* a = KZGArray(in.args, 0);
    if (a && a->length > 0) RValue_Assign(&result, &a->items[a->length - 1]);
}

void F_array_set_owner(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetUndefined(&result);
    Array_CurrentOwner = KZGI64(in.args, 0);
}

// ---- element access ----

RValue& Builtin_ArrayGet(RValue& result, RValue* value, int32_t index, bool byReference)
{
    value = FollowElementRef(value);
    if (!IsArray(value)) {
        RValue_SetUndefined(&result);
        return result;
    }
    Array_ClearIndexError();
    Array_GetElement(&result, value, nullptr, index, byReference, false);
    if (ArrayIndexError.raised) {
        Array_ClearIndexError();
        VM_Error("array_get :: Index [%d] out of range [%d]", index, value->arr->length);
    }
    if (byReference) HandOut(&result);
    return result;
}

void F_array_length_2d(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    RValue_SetReal(&result, 0.0);
    const int32_t index = KZGI32(in.args, 1);
    const RValue* v = &in.args[0];
    if (!IsArray(v) || index < 0 || index >= v->arr->length) return;
    const RValue* e = &v->arr->items[index];
    if (IsArray(e)) RValue_SetReal(&result, double(e->arr->length));
}

void F_array_height_2d(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetReal(&result, argc == 1 && IsArray(&args[0]) ? double(args[0].arr->length) : 0.0);
}

void F_array_get(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    RValue* value = FollowElementRef(&in.args[0]);
    if (!IsArray(value)) {
        VM_Error("array_get :: argument 0 is not an array %d(%08x)", int(RValue_Kind(value)), unsigned(RValue_Kind(value)));
        return;
    }
    const int32_t index = KZGI32(in.args, 1);
    const bool byReference = argc >= 3 && KZGB(args, 2);
    Array_ClearIndexError();
    Array_GetElement(&result, value, AsObject(self), index, byReference, false);
    if (ArrayIndexError.raised) {
        Array_ClearIndexError();
        VM_Error("array_get :: Index [%d] out of range [%d]", index, value->arr->length);
        return;
    }
    if (byReference) HandOut(&result);
}

namespace {

// array_set and array_set_pre: exactly three arguments, the first an array (followed when it is an
// element reference); the store grows the array. Returns whether the value was stored.
bool SetElement(const char* name, CInstance* self, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue* value = FollowElementRef(&in.args[0]);
    if (argc != 3 || !IsArray(value)) {
        if (argc == 3 || !IsArray(&in.args[0])) VM_Error("%s :: argument 0 is not an array", name);
        else VM_Error("%s :: takes 3 arguments", name);
        return false;
    }
    const int32_t index = KZGI32(args, 1);
    Array_ClearIndexError();
    Array_StoreElement(value, &args[2], AsObject(self), index);
    if (ArrayIndexError.raised) {
        Array_ClearIndexError();
        VM_Error("%s :: variable Index [%d] out of range [%d]", name, index, value->arr->length);
        return false;
    }
    return true;
}

// The two-dimensional writes: element `index` of the outer array, made an array when it is not one
// (the outer array grows as needed), receives the value at `inner`. post: the old inner element is
// copied into the result first. The messages differ per built-in.
struct Set2DTexts {
    const char* count;
    const char* notArray;
    const char* notInner;
    const char* range;
};

bool Set2D(const Set2DTexts& t, RValue& result, CInstance* self, int32_t argc, RValue* args, bool post)
{
    if (argc != 4) {
        VM_Error("%s", t.count);
        return false;
    }
    RValue* outer = FollowElementRef(&args[0]);
    if (!IsArray(outer)) {
        VM_Error("%s", t.notArray);
        return false;
    }
    const int32_t index = KZGI32(args, 1);
    const int32_t inner = KZGI32(args, 2);
    OwnerScope owner(outer->arr->owner);
    Array_ClearIndexError();
    RValue element;
    Array_GetElement(&element, outer, AsObject(self), index, true, true);
    RValue* innerValue = RValue_Kind(&element) == VALUE_PTR ? static_cast<RValue*>(element.ptr) : nullptr;
    if (ArrayIndexError.raised || !innerValue || !IsArray(innerValue)) {
        const bool rangeError = ArrayIndexError.raised;
        Array_ClearIndexError();
        element.kind = VALUE_UNDEFINED; // the pointer is no reference: nothing to release
        if (rangeError) VM_Error(t.range, index, outer->arr->length);
        else VM_Error("%s", t.notInner);
        return false;
    }
    element.kind = VALUE_UNDEFINED;
    if (post) {
        Array_GetElement(&result, innerValue, AsObject(self), inner, false, false);
    }
    const bool readError = ArrayIndexError.raised;
    const int32_t innerLength = innerValue->arr->length;
    Array_ClearIndexError();
    Array_StoreElement(innerValue, &args[3], AsObject(self), inner);
    if (readError || ArrayIndexError.raised) {
        Array_ClearIndexError();
        VM_Error(t.range, inner, innerLength);
        return false;
    }
    return true;
}

} // namespace

void F_array_set(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetUndefined(&result);
    SetElement("array_set", self, argc, args);
}

void F_array_set_pre(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetUndefined(&result);
    if (SetElement("array_set_pre", self, argc, args)) RValue_Assign(&result, &args[2]);
}

// No growth: the old element is read first, and an index outside the array stores nothing.
void F_array_set_post(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    RValue* value = FollowElementRef(&in.args[0]);
    const int32_t index = KZGI32(in.args, 1);
    Array_ClearIndexError();
    Array_GetElement(&result, value, AsObject(self), index, false, false);
    if (ArrayIndexError.raised) {
        Array_ClearIndexError();
        VM_Error("array_set_post :: variable Index [%d] out of range [%d]", index,
                 IsArray(value) ? value->arr->length : 0);
        return;
    }
    if (IsArray(value)) Array_StoreElement(value, &in.args[2], AsObject(self), index);
}

void F_array_get_2D(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<3> in(argc, args);
    RValue* outer = FollowElementRef(&in.args[0]);
    if (argc != 3 || !IsArray(outer)) {
        VM_Error(argc != 3 && IsArray(outer) ? "array_get_2D :: takes 3 arguments" : "array_get_2D :: argument 0 is not an array");
        return;
    }
    const int32_t index = KZGI32(in.args, 1);
    const int32_t inner = KZGI32(in.args, 2);
    OwnerScope owner(outer->arr->owner);
    if (index < 0 || index >= outer->arr->length) {
        VM_Error("array_get_2D :: first referenced entry is not an array");
        return;
    }
    RValue* element = FollowElementRef(&outer->arr->items[index]);
    if (!IsArray(element)) {
        VM_Error("array_get_2D :: first referenced entry is not an array");
        return;
    }
    Array_ClearIndexError();
    Array_GetElement(&result, element, AsObject(self), inner, false, false);
    if (ArrayIndexError.raised) {
        Array_ClearIndexError();
        VM_Error("array_get_2d :: variable Index [%d] out of range [%d]", inner, element->arr->length);
    }
}

void F_array_set_2D(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetUndefined(&result);
    static const Set2DTexts kTexts = {"array_set_2d :: takes 4 arguments", "array_set_2d :: argument 0 is not an array",
                                      "array_set_2D :: first referenced entry is not an array",
                                      "array_set_2d :: variable Index [%d] out of range [%d]"};
    Set2D(kTexts, result, self, argc, args, false);
}

void F_array_set_2D_pre(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetUndefined(&result);
    static const Set2DTexts kTexts = {"array_set_2d_pre :: takes 4 arguments",
                                      "array_set_2d_pre :: argument 0 is not an array",
                                      "array_set_2D_pre :: first referenced entry is not an array",
                                      "array_set_2d_pre :: variable Index [%d] out of range [%d]"};
    if (Set2D(kTexts, result, self, argc, args, false)) RValue_Assign(&result, &args[3]);
}

void F_array_set_2D_post(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args)
{
    RValue_SetUndefined(&result);
    static const Set2DTexts kTexts = {"array_set_2d_post :: takes 4 arguments",
                                      "array_set_2d_post :: argument 0 is not an array",
                                      "array_set_2D_post :: first referenced entry is not an array",
                                      "array_set_2d_post :: variable Index [%d] out of range [%d]"};
    Set2D(kTexts, result, self, argc, args, true);
}
