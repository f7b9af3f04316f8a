// The array built-ins where the script runs cannot reach: the range rule as a table, the sort with
// comparison functions that are no order at all or that change the array, arrays that hold each
// other, and the bounded sort itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <random>
#include <vector>

#include "tests/code/ContractFixture.h"
#include "function/BuiltinCall.h"
#include "runner/code/Builtin.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/function/BoundedSort.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Array.h"

namespace {

class ArrayValuesTest : public ContractTest {
protected:
    void SetUp() override
    {
        ContractTest::SetUp();
        Code_Function_Free();
        Math_RegisterBuiltins();
    }
    static std::vector<double> Reals(const RValue& array)
    {
        std::vector<double> out;
        for (int32_t i = 0; i < array.arr->length; ++i) out.push_back(array.arr->items[i].val);
        return out;
    }
    static RValue Numbers(std::vector<double> values)
    {
        std::vector<RValue> items;
        for (double d : values) items.push_back(Real(d));
        return ArrayOf(items);
    }
    // A method value over a C++ routine, as `method` makes for a built-in.
    static RValue MethodOf(BuiltinRoutine routine)
    {
        RValue m;
        m.obj = JS_CreateBuiltinFunction(routine, 2, false);
        m.flags = 0;
        m.kind = VALUE_OBJECT;
        return m;
    }
};

TEST(ArrayRange, OffsetsAndLengthsSelectElements)
{
    const struct {
        int32_t n;
        double offset, length;
        int32_t start, step, count;
    } cases[] = {
        {5, 0, 5, 0, 1, 5},    {5, 1, 2, 1, 1, 2},    {5, -1, 1, 4, 1, 1},   {5, 10, 1, 4, 1, 1},
        {5, -10, 2, 0, 1, 2},  {5, 2, -2, 2, -1, 2},  {5, -1, -9, 4, -1, 5}, {5, 0, -3, 0, -1, 1},
        {5, 1, 0, 1, 1, 0},    {0, 0, 3, 0, 1, 0},    {5, 1.9, 2.9, 1, 1, 2}, {5, 0, 1e300, 0, 1, 5},
        // a negative offset too small to move off the end once the length is added
        {5, -1e-300, 1, 4, 1, 1}, {5, -1e-300, -1e300, 4, -1, 5},
    };
    for (const auto& c : cases) {
        const ArrayRange r = Array_RangeOf(c.n, c.offset, c.length);
        EXPECT_EQ(r.count, c.count) << c.n << " " << c.offset << " " << c.length;
        if (c.count) {
            EXPECT_EQ(r.start, c.start) << c.offset;
            EXPECT_EQ(r.step, c.step) << c.length;
        }
    }
}

// Whatever the comparison answers, the bounded sort stays inside its items and keeps every item.
TEST(BoundedSortTest, AnyComparisonGivesAPermutation)
{
    std::mt19937 rng(7);
    for (size_t n : {size_t(0), size_t(1), size_t(15), size_t(17), size_t(100), size_t(1000)}) {
        std::vector<int> items(n);
        for (size_t i = 0; i < n; ++i) items[i] = int(i);
        BoundedSort(items.data(), n, [&](int, int) { return (rng() & 1) != 0; });
        std::vector<int> sorted = items;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(sorted[i], int(i));
        BoundedSort(items.data(), n, [](int, int) { return true; });
        BoundedSort(items.data(), n, [](int a, int b) { return a > b; });
        for (size_t i = 1; i < n; ++i) EXPECT_GT(items[i - 1], items[i]);
    }
    // Stable for a consistent order: equal keys keep their order.
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < 200; ++i) pairs.push_back({i % 3, i});
    BoundedSort(pairs.data(), pairs.size(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < pairs.size(); ++i) {
        if (pairs[i - 1].first == pairs[i].first) {
            EXPECT_LT(pairs[i - 1].second, pairs[i].second);
        }
    }
}

RValue* g_sortTarget = nullptr;
std::mt19937 g_coin(3);

void CoinComparison(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_SetReal(&result, (g_coin() & 1) ? 1.0 : -1.0);
}

// Empties the array being sorted at every comparison and answers the plain order.
void EmptyingComparison(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Array_SetLength(g_sortTarget->arr, 0);
    RValue_SetReal(&result, args[0].val - args[1].val);
}

TEST_F(ArrayValuesTest, SortWithComparisonsThatAreNoOrderOrChangeTheArray)
{
    RValue a = Numbers({5, 3, 9, 1, 7, 2, 8, 6, 4, 0, 11, 15, 13, 12, 14, 10, 16, 19, 18, 17});
    CallBuiltin("array_sort", {a, MethodOf(CoinComparison)});
    std::vector<double> got = Reals(a);
    std::sort(got.begin(), got.end());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], double(i));

    RValue b = Numbers({4, 2, 3, 1});
    g_sortTarget = &b;
    CallBuiltin("array_sort", {b, MethodOf(EmptyingComparison)});
    EXPECT_EQ(Reals(b), (std::vector<double>{1, 2, 3, 4}));
    g_sortTarget = nullptr;
}

// A function given by number must name a registered built-in or an existing script; any other
// number is refused as a non-function, not made into a method that calls nothing.
TEST_F(ArrayValuesTest, AFunctionNumberMustNameABuiltinOrAScript)
{
    RecordErrors();
    int32_t abs = -1;
    ASSERT_TRUE(Code_Function_Find("abs", &abs));
    RValue made = CallBuiltin("array_create_ext", {Real(2), Real(abs)});
    EXPECT_EQ(Reals(made), (std::vector<double>{0, 1}));
    EXPECT_TRUE(ContractLog::Errors().empty());
    for (double bad : {double(g_BuiltinFunctionCount), 99999.0, 100050.0, -1.0, 4294967296.0 + abs}) {
        ContractLog::Errors().clear();
        RValue none = CallBuiltin("array_create_ext", {Real(2), Real(bad)});
        EXPECT_EQ(ContractLog::Errors(),
                  std::vector<std::string>{"array_create_ext :: argument 1 is neither a method or a function"})
            << bad;
        ASSERT_EQ(none.Kind(), VALUE_ARRAY) << bad;
        EXPECT_EQ(none.arr->length, 0) << bad;
    }
}

// Arrays that hold each other: the comparison of a pair already under comparison counts as equal.
TEST_F(ArrayValuesTest, EqualsOfArraysThatHoldEachOther)
{
    RValue a = Numbers({1}), b = Numbers({1}), c = Numbers({1}), d = Numbers({1});
    Array_StoreElement(&a, &b, nullptr, 1); // a = [1, b], b = [1, a]
    Array_StoreElement(&b, &a, nullptr, 1);
    Array_StoreElement(&c, &d, nullptr, 1); // c = [1, d], d = [1, c]
    Array_StoreElement(&d, &c, nullptr, 1);
    EXPECT_EQ(CallBuiltin("array_equals", {a, c}).val, 1.0);
    RValue two = Real(2);
    Array_StoreElement(&d, &two, nullptr, 0);
    EXPECT_EQ(CallBuiltin("array_equals", {a, c}).val, 0.0);
    EXPECT_EQ(CallBuiltin("array_equals", {a, a}).val, 1.0);
}

// Arrays nested far deeper than a call stack allows (a script builds them in a loop): the
// comparison walks them to the bottom and finds a difference there.
TEST_F(ArrayValuesTest, EqualsOfDeeplyNestedArrays)
{
    auto chain = [](RValue bottom) {
        RValue v = bottom;
        for (int i = 0; i < 200000; ++i) v = ArrayOf({v});
        return v;
    };
    RValue bottom = Numbers({1});
    RValue a = chain(Numbers({1})), b = chain(bottom);
    EXPECT_EQ(CallBuiltin("array_equals", {a, b}).val, 1.0);
    EXPECT_EQ(CallBuiltin("array_equals", {a, a}).val, 1.0);
    RValue two = Real(2);
    Array_StoreElement(&bottom, &two, nullptr, 0);
    EXPECT_EQ(CallBuiltin("array_equals", {a, b}).val, 0.0);
}

// An array is compared with itself element by element: a NaN, which no number equals, makes it
// unequal to itself, as it makes two arrays of the same values unequal.
TEST_F(ArrayValuesTest, EqualsComparesAnArrayWithItselfElementByElement)
{
    RValue plain = Numbers({1, 2}), withNaN = Numbers({1, std::nan("")}), copy = Numbers({1, std::nan("")});
    EXPECT_EQ(CallBuiltin("array_equals", {plain, plain}).val, 1.0);
    EXPECT_EQ(CallBuiltin("array_equals", {withNaN, copy}).val, 0.0);
    EXPECT_EQ(CallBuiltin("array_equals", {withNaN, withNaN}).val, 0.0);
    RValue outer = ArrayOf({withNaN}); // the same inner record on both sides
    EXPECT_EQ(CallBuiltin("array_equals", {outer, ArrayOf({withNaN})}).val, 0.0);
}

// The direct-call read: an element reference is followed; anything but an array gives undefined
// without an error, where array_get reports.
TEST_F(ArrayValuesTest, DirectCallReadOfElements)
{
    RValue a = Numbers({7, 8});
    RValue out;
    Builtin_ArrayGet(out, &a, 1, false);
    EXPECT_EQ(out.val, 8.0);
    RValue ref;
    Array_GetElement(&ref, &a, nullptr, 0, true, false); // element 0 becomes an empty array
    ASSERT_EQ(ref.Kind(), uint32_t(VALUE_PTR));
    RValue inner = Str("inner");
    Array_StoreElement(static_cast<RValue*>(ref.ptr), &inner, nullptr, 0);
    Builtin_ArrayGet(out, &ref, 0, false);
    EXPECT_STREQ(RValue_StringOrEmpty(&out), "inner");
    RValue number = Real(3);
    Builtin_ArrayGet(out, &number, 0, false);
    EXPECT_EQ(out.Kind(), uint32_t(VALUE_UNDEFINED));
    RValue pointer;
    RValue_InitPointer(&pointer, reinterpret_cast<void*>(0xff));
    Builtin_ArrayGet(out, &pointer, 0, false); // a pointer made from a number is never read through
    EXPECT_EQ(out.Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(ThrownMessage([&] { Builtin_ArrayGet(out, &a, 5, false); }), "array_get :: Index [5] out of range [2]");
}

TEST_F(ArrayValuesTest, SetLengthReleasesAndZeroFills)
{
    RValue a = ArrayOf({Str("x"), Str("y")});
    SharedString* y = a.arr->items[1].str;
    SharedString_AddRef(y);
    Array_SetLength(a.arr, 1);
    EXPECT_EQ(y->count.load(), 1);
    SharedString_Release(y);
    Array_SetLength(a.arr, 3);
    EXPECT_EQ(a.arr->items[2].Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(a.arr->items[2].val, 0.0);
    Array_SetLength(a.arr, -1);
    EXPECT_EQ(a.arr->length, 0);
    // Emptied, the array grows again from nothing: writes past the end allocate anew.
    for (int32_t i = 0; i < 3; ++i) {
        RValue v = Real(i);
        Array_SetElement(&a, &v, nullptr, i);
    }
    EXPECT_EQ(Reals(a), (std::vector<double>{0, 1, 2}));
    Array_SetLength(a.arr, 1);
    RValue v = Real(9);
    Array_SetElement(&a, &v, nullptr, 1);
    EXPECT_EQ(Reals(a), (std::vector<double>{0, 9}));
}

// The quick form the interpreter runs in place of array_push stores what the routine stores: one
// value or several, numbers, strings (one more count each) and undefined, onto an array with room,
// a shared record included (a push writes the record in place, as the routine does under the
// array's own owner). It declines, changing nothing, whatever the routine must do more for: an
// array that must grow its block, a first argument that is not a writable array (the routine's
// errors), no value, an array pushed (the write barrier). Each case is run through both on arrays
// made alike.
TEST_F(ArrayValuesTest, PushQuickFormAgreesWithTheRoutine)
{
    int32_t index = -1;
    ASSERT_TRUE(Code_Function_Find("array_push", &index));
    BuiltinQuickForm quick = g_BuiltinFunctions[index].quick;
    ASSERT_NE(quick, nullptr);
    // An array of 10 numbers pushed one at a time: its block has room for 13 (grown by half again).
    auto roomy = [] {
        RValue a = Numbers({});
        for (int i = 0; i < 10; ++i) CallBuiltin("array_push", {a, Real(i)});
        return a;
    };
    RValue probe = roomy();
    ASSERT_EQ(probe.arr->capacity - probe.arr->length, 3);
    auto boolean = [] {
        RValue b;
        RValue_SetBool(&b, true);
        return b;
    };
    auto int64 = [] {
        RValue n;
        RValue_SetInt64(&n, int64_t(1) << 40);
        return n;
    };
    auto immutable = [&] {
        RValue a = roomy();
        a.arr->flags |= kArrayFlagImmutable;
        return a;
    };
    struct Case {
        const char* what;
        std::function<std::vector<RValue>()> args;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"one real", [&] { return std::vector<RValue>{roomy(), Real(5)}; }, true},
        {"one string", [&] { return std::vector<RValue>{roomy(), Str("text")}; }, true},
        {"three values filling the room", [&] { return std::vector<RValue>{roomy(), Str("s"), Int32(3), boolean()}; }, true},
        {"undefined and an int64", [&] { return std::vector<RValue>{roomy(), RValue(), int64()}; }, true},
        {"one past the room", [&] { return std::vector<RValue>{roomy(), Real(1), Real(2), Real(3), Str("four")}; }, false},
        {"onto an array with no room", [&] { return std::vector<RValue>{Numbers({1, 2}), Real(3)}; }, false},
        {"onto an empty array", [&] { return std::vector<RValue>{Numbers({}), Real(3)}; }, false},
        {"an array pushed", [&] { return std::vector<RValue>{roomy(), Numbers({1})}; }, false},
        {"a number first", [&] { return std::vector<RValue>{Real(3), Real(1)}; }, false},
        {"a string first", [&] { return std::vector<RValue>{Str("a"), Real(1)}; }, false},
        {"an immutable array", [&] { return std::vector<RValue>{immutable(), Real(1)}; }, false},
        {"no value", [&] { return std::vector<RValue>{roomy()}; }, false},
    };
    auto describe = [](const RValue& v) {
        std::string s = std::to_string(v.Kind()) + ":";
        if (v.Kind() == VALUE_STRING) return s + RValue_StringOrEmpty(&v) + "#" + std::to_string(v.str->count.load());
        if (v.Kind() == VALUE_ARRAY) return s + "array" + std::to_string(v.arr->length);
        return s + std::to_string(v.v64);
    };
    auto contents = [&](const RValue& a) {
        std::vector<std::string> out;
        if (a.Kind() != VALUE_ARRAY) return std::vector<std::string>{describe(a)};
        for (int32_t i = 0; i < a.arr->length; ++i) out.push_back(describe(a.arr->items[i]));
        return out;
    };
    for (const Case& c : cases) {
        std::vector<RValue> fast = c.args(), slow = c.args();
        const std::vector<std::string> before = contents(fast[0]);
        const int32_t capacity = fast[0].Kind() == VALUE_ARRAY ? fast[0].arr->capacity : 0;
        RValue result;
        const bool taken = quick(result, fast.data(), int32_t(fast.size()));
        EXPECT_EQ(taken, c.taken) << c.what;
        if (!taken) {
            EXPECT_EQ(contents(fast[0]), before) << c.what;
            if (fast[0].Kind() == VALUE_ARRAY) {
                EXPECT_EQ(fast[0].arr->capacity, capacity) << c.what;
            }
            continue;
        }
        EXPECT_EQ(result.Kind(), uint32_t(VALUE_UNDEFINED)) << c.what;
        const std::string error = ThrownMessage([&] { CallBuiltin("array_push", slow); });
        EXPECT_EQ(error, "") << c.what;
        EXPECT_EQ(contents(fast[0]), contents(slow[0])) << c.what;
        // The arguments' own references go as the call step releases them; the elements keep theirs.
        for (size_t k = 1; k < fast.size(); ++k) {
            RValue_Free(&fast[k]);
            RValue_Free(&slow[k]);
        }
        EXPECT_EQ(contents(fast[0]), contents(slow[0])) << c.what;
    }
    // The declined cases' routine: the array grows past its block, the errors are raised.
    RValue grown = roomy();
    CallBuiltin("array_push", {grown, Real(1), Real(2), Real(3), Real(4), Real(5)});
    EXPECT_EQ(Reals(grown), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5}));
    EXPECT_GE(grown.arr->capacity, 15);
    EXPECT_NE(ThrownMessage([&] { CallBuiltin("array_push", {Real(3), Real(1)}); }), "");
    EXPECT_NE(ThrownMessage([&] { CallBuiltin("array_push", {immutable(), Real(1)}); }), "");

    // A shared record written from another owner's frame: the push lands in the record both values
    // hold (no private copy), by the form as by the routine.
    for (bool useQuick : {true, false}) {
        RValue a = roomy();
        RValue other;
        RValue_InitCopy(&other, &a);
        ASSERT_EQ(other.arr, a.arr);
        const int64_t saved = Array_CurrentOwner;
        Array_CurrentOwner = a.arr->owner + 12345;
        RValue text = Str("shared");
        {
            std::vector<RValue> args = {other, text}; // copies: released at the block's end
            if (useQuick) {
                RValue result;
                EXPECT_TRUE(quick(result, args.data(), 2));
            } else {
                CallBuiltin("array_push", args);
            }
        }
        Array_CurrentOwner = saved;
        EXPECT_EQ(other.arr, a.arr) << useQuick;
        ASSERT_EQ(a.arr->length, 11) << useQuick;
        EXPECT_STREQ(RValue_StringOrEmpty(&a.arr->items[10]), "shared") << useQuick;
        EXPECT_EQ(text.str->count.load(), 2) << useQuick; // the element's and text's own
        RValue_Free(&text);
        EXPECT_EQ(a.arr->items[10].str->count.load(), 1) << useQuick;
    }
}

// A stack or a queue that pops and pushes keeps its item block: array_pop, array_shift and a shrinking
// array_resize release what they drop and leave zero bytes (the real 0) in the room, so a regrowth
// within it shows zeros, never the dropped values. Below a quarter of the block the block shrinks
// to twice the length; emptied, it is given back. A record held by two values is popped in place;
// an immutable one is refused unchanged.
TEST_F(ArrayValuesTest, ShrinkKeepsTheBlockUntilAQuarterIsLeft)
{
    auto roomIsZero = [](const ScriptArray* a) {
        for (int32_t i = a->length; i < a->capacity; ++i) {
            const RValue& e = a->items[i];
            if (e.v64 != 0 || e.flags != 0 || e.kind != 0) return false;
        }
        return true;
    };
    std::vector<double> want;
    for (int i = 0; i < 100; ++i) want.push_back(i);
    RValue a = Numbers(want);
    // One push grows the block; pops and pushes around that length then keep it.
    CallBuiltin("array_push", {a, Real(100)});
    CallBuiltin("array_pop", {a});
    const int32_t capacity = a.arr->capacity;
    ASSERT_GT(capacity, 100);
    const RValue* block = a.arr->items;

    // Pops and pushes alternating, a string among them (its count follows it out).
    RValue text = Str("held");
    for (int round = 0; round < 50; ++round) {
        CallBuiltin("array_push", {a, round % 2 ? text : Real(round)});
        RValue popped = CallBuiltin("array_pop", {a});
        EXPECT_EQ(popped.Kind(), uint32_t(round % 2 ? VALUE_STRING : VALUE_REAL)) << round;
    }
    EXPECT_EQ(text.str->count.load(), 1);
    for (int k = 0; k < 10; ++k) CallBuiltin("array_shift", {a});
    want.erase(want.begin(), want.begin() + 10);
    EXPECT_EQ(Reals(a), want);
    EXPECT_EQ(a.arr->items, block);
    EXPECT_EQ(a.arr->capacity, capacity);
    EXPECT_TRUE(roomIsZero(a.arr));

    // Shrunk and regrown within the room: zeros where the dropped values were.
    CallBuiltin("array_resize", {a, Real(40)});
    CallBuiltin("array_resize", {a, Real(60)});
    EXPECT_EQ(a.arr->items, block);
    for (int32_t i = 40; i < 60; ++i) EXPECT_EQ(a.arr->items[i].val, 0.0) << i;
    EXPECT_EQ(a.arr->items[39].val, 49.0);

    // A quarter of the block still keeps it; one fewer shrinks it to twice the length.
    const int32_t quarter = capacity / 4;
    CallBuiltin("array_resize", {a, Real(quarter)});
    EXPECT_EQ(a.arr->capacity, capacity);
    CallBuiltin("array_pop", {a});
    EXPECT_EQ(a.arr->length, quarter - 1);
    EXPECT_EQ(a.arr->capacity, 2 * (quarter - 1));
    EXPECT_EQ(a.arr->items[quarter - 2].val, double(quarter + 8));
    EXPECT_TRUE(roomIsZero(a.arr));

    // Shared by reference: both values see the pops, down to nothing, and the regrowth.
    RValue other;
    RValue_InitCopy(&other, &a);
    while (other.arr->length > 0) CallBuiltin("array_pop", {other});
    EXPECT_EQ(a.arr, other.arr);
    EXPECT_EQ(a.arr->items, nullptr);
    EXPECT_EQ(a.arr->capacity, 0);
    EXPECT_EQ(CallBuiltin("array_pop", {a}).Kind(), uint32_t(VALUE_UNDEFINED));
    CallBuiltin("array_push", {a, Real(7), Real(8)});
    EXPECT_EQ(Reals(other), (std::vector<double>{7, 8}));
    RValue_Free(&other);

    // Read-only: refused, nothing dropped.
    a.arr->flags |= kArrayFlagImmutable;
    EXPECT_NE(ThrownMessage([&] { CallBuiltin("array_pop", {a}); }), "");
    EXPECT_EQ(Reals(a), (std::vector<double>{7, 8}));
    a.arr->flags &= ~kArrayFlagImmutable;
    RValue_Free(&text);
}

// The two-dimensional writes on an immutable outer array: an element that must first become an
// array (a number, or one past the end) is refused with the immutable error and nothing changes;
// an element that is an array already takes the write (it is not the immutable array).
TEST_F(ArrayValuesTest, TwoDimensionalWritesIntoAnImmutableOuterArray)
{
    RValue inner = Numbers({1, 2});
    RValue outer = Numbers({5});
    CallBuiltin("array_push", {outer, inner});
    RValue_Free(&inner);
    outer.arr->flags |= kArrayFlagImmutable;
    for (const char* name : {"array_set_2D", "array_set_2D_pre", "array_set_2D_post"}) {
        for (double index : {0.0, 2.0}) {
            EXPECT_EQ(ThrownMessage([&] { CallBuiltin(name, {outer, Real(index), Real(0), Real(9)}); }),
                      "Unable to write to immutable array")
                << name << " " << index;
            ASSERT_EQ(outer.arr->length, 2) << name;
            EXPECT_EQ(outer.arr->items[0].Kind(), uint32_t(VALUE_REAL)) << name;
        }
    }
    EXPECT_EQ(ThrownMessage([&] { CallBuiltin("array_set_2D", {outer, Real(1), Real(0), Real(9)}); }), "");
    EXPECT_EQ(Reals(outer.arr->items[1]), (std::vector<double>{9, 2}));
    outer.arr->flags &= ~kArrayFlagImmutable;
    RValue_Free(&outer);
}

// A by-reference read hands script code a pointer into the array's item block. It keeps working
// while the block stays where it is, and is refused (not read through) once the block has moved,
// been freed by emptying the array, or gone with the collected array.
TEST_F(ArrayValuesTest, KeptElementPointerIsRefusedOnceItsBlockIsGone)
{
    const std::string refused = "array_get :: argument 0 is not an array 3(00000003)";
    enum Change { kGrowPastRoom, kEmpty, kCollect };
    for (Change change : {kGrowPastRoom, kEmpty, kCollect}) {
        RValue a = Numbers({7, 8, 9, 10});
        RValue byRef;
        RValue_SetBool(&byRef, true);
        RValue ref = CallBuiltin("array_get", {a, Real(1), byRef}); // element 1 becomes []
        ASSERT_EQ(ref.Kind(), uint32_t(VALUE_PTR));
        CallBuiltin("array_set", {ref, Real(0), Real(5)});
        CallBuiltin("array_resize", {a, Real(3)}); // a shrink that keeps the block
        EXPECT_EQ(CallBuiltin("array_get", {ref, Real(0)}).val, 5.0) << change;
        switch (change) {
        case kGrowPastRoom: CallBuiltin("array_resize", {a, Real(100000)}); break;
        case kEmpty: CallBuiltin("array_resize", {a, Real(0)}); break;
        case kCollect:
            a.kind = VALUE_UNDEFINED; // the record is no longer held by anything
            GC_CollectAll();
            break;
        }
        EXPECT_EQ(ThrownMessage([&] { CallBuiltin("array_get", {ref, Real(0)}); }), refused) << change;
        EXPECT_EQ(ThrownMessage([&] { CallBuiltin("array_set", {ref, Real(0), Real(6)}); }),
                  "array_set :: argument 0 is not an array")
            << change;
        RValue out;
        EXPECT_EQ(Builtin_ArrayGet(out, &ref, 0, false).Kind(), uint32_t(VALUE_UNDEFINED)) << change;
        if (change == kGrowPastRoom) {
            // Read again, the element hands out a pointer into the new block.
            RValue again = CallBuiltin("array_get", {a, Real(1), byRef});
            EXPECT_EQ(CallBuiltin("array_get", {again, Real(0)}).val, 5.0);
        }
    }
}

} // namespace
