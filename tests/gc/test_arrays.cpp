#include "GCTestSupport.h"

namespace {
RValue Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}
RValue Str(const char* s)
{
    RValue v;
    RValue_SetString(&v, s);
    return v;
}
double At(RValue& a, int i) { return a.arr->items[i].val; }
} // namespace

TEST_F(GCTest, CopyOnWriteCopiesOnlyForAnotherOwnerOfASharedArray)
{
    RValue a;
    RValue one = Real(1);
    Array_CurrentOwner = 10;
    Array_SetElement(&a, &one, nullptr, 2);
    ASSERT_EQ(a.Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(a.arr->length, 3);
    EXPECT_EQ(At(a, 0), 0.0); // growth makes the real 0
    EXPECT_EQ(a.arr->owner, 10);

    RValue b;
    RValue_Assign(&b, &a);
    EXPECT_EQ(b.arr, a.arr);
    EXPECT_EQ(a.arr->count, 2);

    RValue five = Real(5);
    Array_SetElement(&b, &five, nullptr, 0); // same owner: in place
    EXPECT_EQ(b.arr, a.arr);
    EXPECT_EQ(At(a, 0), 5);

    Array_CurrentOwner = 20;
    RValue seven = Real(7);
    Array_SetElement(&b, &seven, nullptr, 0); // another owner, shared: copy
    EXPECT_NE(b.arr, a.arr);
    EXPECT_EQ(At(a, 0), 5);
    EXPECT_EQ(At(b, 0), 7);
    EXPECT_EQ(At(b, 2), 1);
    EXPECT_EQ(a.arr->count, 1);
    EXPECT_EQ(b.arr->count, 1);
    EXPECT_EQ(b.arr->owner, 20);

    Array_CurrentOwner = 30; // count 1: in place even for another owner
    ScriptArray* before = a.arr;
    Array_SetElement(&a, &seven, nullptr, 1);
    EXPECT_EQ(a.arr, before);
    EXPECT_EQ(At(a, 1), 7);
}

TEST_F(GCTest, StoringAnElementIntoTheSameArrayAcrossGrowthKeepsTheValue)
{
    RValue a;
    RValue s = Str("first");
    Array_SetElement(&a, &s, nullptr, 0);
    Array_SetElement(&a, &a.arr->items[0], nullptr, 10);
    ASSERT_EQ(a.arr->length, 11);
    EXPECT_STREQ(RValue_StringOrNull(&a.arr->items[10]), "first");
    EXPECT_EQ(a.arr->items[10].str, a.arr->items[0].str);
    EXPECT_EQ(a.arr->items[0].str->count.load(), 3); // s, a[0], a[10]
}

TEST_F(GCTest, NestedArraysAndTheWholeValueIndex)
{
    RValue a;
    RValue out;
    // a[2][3] = 9 through the by-reference read used for nested writes.
    ASSERT_TRUE(Array_GetElement(&out, &a, global, 2, true, true));
    ASSERT_EQ(out.Kind(), uint32_t(VALUE_PTR));
    auto* inner = static_cast<RValue*>(out.ptr);
    RValue nine = Real(9);
    Array_SetElement(inner, &nine, global, 3);
    ASSERT_EQ(a.arr->items[2].Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(a.arr->items[2].arr->items[3].val, 9);

    RValue whole;
    EXPECT_TRUE(Array_GetElement(&whole, &a, global, kArrayWholeValue, false, false));
    EXPECT_EQ(whole.arr, a.arr);
    EXPECT_EQ(a.arr->count, 2);

    RValue elem;
    EXPECT_TRUE(Array_GetElement(&elem, &a.arr->items[2], global, 3, false, false));
    EXPECT_EQ(elem.val, 9);
    EXPECT_FALSE(Array_GetElement(&elem, &a, global, 7, false, false));
    EXPECT_TRUE(ArrayIndexError.raised);
    EXPECT_EQ(ArrayIndexError.index, 7);
    EXPECT_EQ(ArrayIndexError.length, 3);

    // The nested holder survives a collection through a.
    SetObj(global, "keep", nullptr);
    RValue_SetUndefined(&whole);
    RValue_SetUndefined(&elem);
    global->AddSlotValue(Slot("arr"), &a, 7);
    GC_Collect(4);
    RValue* held = global->FindMapVar(Slot("arr"));
    EXPECT_EQ(held->arr->items[2].arr->items[3].val, 9);
}

TEST_F(GCTest, ByReferenceGrowthOfASharedArrayCopiesBeforeGrowing)
{
    RValue a, b, one = Real(1);
    Array_CurrentOwner = 1;
    Array_SetElement(&a, &one, nullptr, 0);
    RValue_Assign(&b, &a);
    Array_CurrentOwner = 2;
    RValue out;
    ASSERT_TRUE(Array_GetElement(&out, &b, nullptr, 5, true, true));
    EXPECT_NE(b.arr, a.arr);
    EXPECT_EQ(a.arr->length, 1); // the other owner's array did not change
    EXPECT_EQ(b.arr->length, 6);
    EXPECT_EQ(b.arr->items[0].val, 1);
}

TEST_F(GCTest, RefusedIndicesWriteNothing)
{
    RValue a, v = Real(3);
    Array_SetElement(&a, &v, nullptr, 1);
    struct Case {
        int32_t index;
    } cases[] = {{-1}, {INT32_MAX}, {kArrayMaxLength}};
    for (const Case& c : cases) {
        Array_ClearIndexError();
        Array_SetElement(&a, &v, nullptr, c.index);
        EXPECT_TRUE(ArrayIndexError.raised) << c.index;
        EXPECT_EQ(ArrayIndexError.index, c.index);
        EXPECT_EQ(ArrayIndexError.length, 2);
        EXPECT_EQ(a.arr->length, 2);
        Array_ClearIndexError();
        RValue* e = Array_ElementRef(&a, c.index);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e < a.arr->items || e >= a.arr->items + a.arr->length);
        RValue_SetReal(e, 1); // the caller's store lands in scratch memory
        EXPECT_TRUE(ArrayIndexError.raised);
        EXPECT_EQ(a.arr->length, 2);
    }
    // Compiled reads out of range report and hand back a value, never null.
    RValue* r = RValue_ArrayElement(&a, 5);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(GCTestLog::Errors().back(), "index out of bounds request 5 maximum size is 2");
    RValue notArray = Real(1);
    EXPECT_EQ(RValue_ArrayElement(&notArray, 0), &notArray);
}

TEST_F(GCTest, ImmutableArrayRefusesWritesAfterTheReportReturns)
{
    RValue a, v = Real(3), w = Real(4);
    Array_SetElement(&a, &v, nullptr, 0);
    a.arr->flags |= kArrayFlagImmutable;
    Array_SetElement(&a, &w, nullptr, 0);
    Array_SetElement(&a, &w, nullptr, 5);
    RValue* e = Array_ElementRef(&a, 0);
    RValue_SetReal(e, 8);
    EXPECT_EQ(a.arr->items[0].val, 3);
    EXPECT_EQ(a.arr->length, 1);
    ASSERT_EQ(GCTestLog::Errors().size(), 3u);
    EXPECT_EQ(GCTestLog::Errors()[0], "Unable to write to immutable array");
}

TEST_F(GCTest, StringIndexedForWritingBecomesAnArray)
{
    RValue s = Str("text");
    SharedString* rec = s.str;
    SharedString_AddRef(rec);
    RValue v = Real(2);
    Array_SetElement(&s, &v, nullptr, 5);
    EXPECT_EQ(rec->count.load(), 1);
    SharedString_Release(rec);
    ASSERT_EQ(s.Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(s.arr->length, 6);
    EXPECT_EQ(s.arr->items[4].val, 0);
    EXPECT_EQ(s.arr->items[5].val, 2);
}

// A value that is not an array becomes an empty array before the index is looked at: a refused
// index (negative, or past the largest array) then raises the index error against length 0 and
// stores nothing, for a plain store and for the by-reference read of a nested write alike.
TEST_F(GCTest, NonArrayBecomesAnEmptyArrayEvenWhenTheIndexIsRefused)
{
    struct Case {
        bool byReference;
        int32_t index;
    } cases[] = {{false, -1}, {false, kArrayMaxLength}, {true, -1}, {true, kArrayWholeValueStandIn}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.byReference << " " << c.index);
        RValue values[] = {Real(5), Str("text"), RValue()};
        for (RValue& v : values) {
            SharedString* text = v.Kind() == VALUE_STRING ? v.str : nullptr;
            if (text) SharedString_AddRef(text);
            Array_ClearIndexError();
            RValue stored = Real(1), out;
            if (c.byReference) {
                EXPECT_FALSE(Array_GetElement(&out, &v, global, c.index, true, true));
                EXPECT_EQ(out.Kind(), uint32_t(VALUE_REAL));
            } else {
                Array_SetElement(&v, &stored, global, c.index);
            }
            ASSERT_EQ(v.Kind(), uint32_t(VALUE_ARRAY));
            EXPECT_EQ(v.arr->length, 0);
            EXPECT_TRUE(ArrayIndexError.raised);
            EXPECT_EQ(ArrayIndexError.index, c.index);
            EXPECT_EQ(ArrayIndexError.length, 0);
            if (text) {
                EXPECT_EQ(text->count.load(), 1); // the value's reference was dropped
                SharedString_Release(text);
            }
        }
    }
}

// Stores over elements that hold property accessors call the setter, whatever order the accessors
// were made and freed in and whether they come from the pool of freed ones; stores over other
// objects replace them.
TEST_F(GCTest, StoresOverPropertyAccessorsCallTheSetterAcrossFreesAndReuse)
{
    const int32_t keepSlot = Slot("keep");
    RValue empty;
    global->AddSlotValue(keepSlot, &empty, 7);
    RValue* keep = global->FindMapVar(keepSlot);
    std::vector<KZObjectBase*> kept;
    auto fill = [&](int32_t from, int32_t n) {
        for (int32_t i = from; i < from + n; ++i) {
            KZObjectBase* o = NewAccessor();
            if (i % 3 == 1) continue; // garbage, interleaved with the kept ones
            RValue v;
            RValue_InitObject(&v, o);
            Array_SetElement(keep, &v, global, int32_t(kept.size()));
            kept.push_back(o);
        }
    };
    auto storeOverAll = [&] {
        SetterCalls() = 0;
        RValue five = Real(5);
        for (int32_t i = 0; i < int32_t(kept.size()); ++i) Array_SetElement(keep, &five, global, i);
        EXPECT_EQ(SetterCalls(), int32_t(kept.size()));
        for (int32_t i = 0; i < int32_t(kept.size()); ++i) {
            ASSERT_EQ(keep->arr->items[i].Kind(), uint32_t(VALUE_OBJECT));
            EXPECT_EQ(keep->arr->items[i].obj, kept[size_t(i)]);
        }
    };
    int32_t before = Array_LivePropertyAccessorCount();
    fill(0, 300);
    GC_CollectAll();
    EXPECT_EQ(Array_LivePropertyAccessorCount(), before + int32_t(kept.size()));
    storeOverAll();
    // The freed accessors come back from their pool as new ones.
    int32_t pooled = KZObjectBase_PoolCount(OBJECT_KIND_PROPERTY);
    EXPECT_GE(pooled, 100);
    fill(300, 150);
    EXPECT_LT(KZObjectBase_PoolCount(OBJECT_KIND_PROPERTY), pooled);
    GC_CollectAll();
    EXPECT_EQ(Array_LivePropertyAccessorCount(), before + int32_t(kept.size()));
    storeOverAll();
    // More freed than kept: the lookup's filter is made again from the live ones alone.
    for (int32_t i = 0; i < 600; ++i) NewAccessor();
    GC_CollectAll();
    EXPECT_EQ(Array_LivePropertyAccessorCount(), before + int32_t(kept.size()));
    storeOverAll();

    // A struct in the element is replaced, and the stored accessor's own element a later store
    // replaces once it holds a struct again.
    KZObjectBase* plain = NewStruct();
    RValue p;
    RValue_InitObject(&p, plain);
    Array_SetElement(keep, &p, global, int32_t(kept.size()));
    RValue five = Real(5);
    SetterCalls() = 0;
    Array_SetElement(keep, &five, global, int32_t(kept.size()));
    EXPECT_EQ(SetterCalls(), 0);
    EXPECT_EQ(keep->arr->items[kept.size()].Kind(), uint32_t(VALUE_REAL));

    // Explicit frees leave the set too.
    KZObjectBase* loose = NewAccessor();
    EXPECT_EQ(Array_LivePropertyAccessorCount(), before + int32_t(kept.size()) + 1);
    GC_FreeObject(loose, false);
    EXPECT_EQ(Array_LivePropertyAccessorCount(), before + int32_t(kept.size()));
}
