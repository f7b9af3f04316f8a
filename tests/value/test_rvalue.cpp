// Values and shared strings: construction, copy, assignment, release and the string counts.
#include "ValueTestSupport.h"
#include "runner/value/SharedString.h"
#include <atomic>
#include <cstring>
#include <thread>

namespace {

int32_t Count(const RValue& v) { return v.str->count.load(); }

class RValueTest : public ValueTest {};

TEST_F(RValueTest, InitialisersMakeTheDocumentedKinds)
{
    RValue v;
    EXPECT_EQ(v.Kind(), VALUE_UNDEFINED);
    RValue_InitInt32(&v, 7);
    EXPECT_EQ(v.Kind(), VALUE_REAL);
    EXPECT_EQ(v.val, 7.0);
    RValue_SetInt32(&v, -3);
    EXPECT_EQ(v.Kind(), VALUE_REAL);
    EXPECT_EQ(v.val, -3.0);
    RValue_InitBool(&v, 2);
    EXPECT_EQ(v.Kind(), VALUE_BOOL);
    EXPECT_EQ(v.val, 1.0);
    RValue_InitBool(&v, 256); // only the low byte counts
    EXPECT_EQ(v.val, 0.0);
    RValue_InitUnset(&v);
    EXPECT_EQ(v.kind, 0xFFFFFFu);
    EXPECT_EQ(v.v64, 0);
}

TEST_F(RValueTest, RefFromCompiledAssetConstant)
{
    RValue v;
    RValue_InitRef(&v, 14u << 24 | 5);
    EXPECT_EQ(v.Kind(), VALUE_REF);
    EXPECT_EQ(uint64_t(v.v64), uint64_t(0x4000001) << 32 | 5);
    RValue_InitRef(&v, 3u << 24 | 2);
    EXPECT_EQ(uint64_t(v.v64), uint64_t(0x1000003) << 32 | 2);
}

TEST_F(RValueTest, KindNames)
{
    InstallFakeObjectHooks();
    FakeObject method{3}, structure{0};
    struct Case {
        RValue value;
        const char* name;
    } cases[] = {
        {Real(1), "number"},       {Str("a"), "string"},     {Undef(), "undefined"},
        {Int32(1), "int32"},       {Int64(1), "int64"},      {Bool(true), "bool"},
        {Ref(0x1000001, 0), "ref"}, {Ptr(nullptr), "ptr"},    {NullValue(), "null"},
        {ObjectValue(&method), "method"}, {ObjectValue(&structure), "struct"},
        {ObjectValue(nullptr), "struct"}, {Unset(), "unknown"},
    };
    for (const Case& c : cases) EXPECT_STREQ(RValue_KindName(&c.value), c.name);
    RValue odd;
    odd.kind = 99;
    EXPECT_STREQ(RValue_KindName(&odd), "unknown");
    RValue highBits = Real(1);
    highBits.kind |= 0x5000000; // only the low 24 bits are the kind
    EXPECT_STREQ(RValue_KindName(&highBits), "number");
}

TEST_F(RValueTest, ReferenceTypeTable)
{
    EXPECT_STREQ(RValue_RefTypeName(0x4000001), "instance");
    EXPECT_STREQ(RValue_RefTypeName(0x100000D), "tileset");
    EXPECT_STREQ(RValue_RefTypeName(0x8000007), "flexpanel");
    EXPECT_STREQ(RValue_RefTypeName(0x1234), "unknown");
    EXPECT_EQ(RValue_RefTypeFromName("ds_priority"), 0x2000020);
    EXPECT_EQ(RValue_RefTypeFromName("particle_system_resource"), 0x100000B);
    EXPECT_EQ(RValue_RefTypeFromName("Sprite"), -1);
}

TEST_F(RValueTest, StringCopyAssignAndReleaseKeepCounts)
{
    RValue a = Str("hello");
    SharedString* s = a.str;
    EXPECT_EQ(Count(a), 1);
    {
        RValue b(a);
        EXPECT_EQ(b.str, s);
        EXPECT_EQ(Count(a), 2);
        RValue c;
        c = b;
        EXPECT_EQ(Count(a), 3);
        RValue& alias = c;
        c = alias; // self-assignment: nothing changes
        RValue_Assign(&c, &c);
        EXPECT_EQ(Count(a), 3);
        c = Real(1); // assigning over a string drops its count
        EXPECT_EQ(Count(a), 2);
    }
    EXPECT_EQ(Count(a), 1);
    EXPECT_STREQ(a.str->text, "hello");
}

TEST_F(RValueTest, AssignFromValueInsideTheReplacedContentIsSafe)
{
    // dst holds the only reference of an array whose element is the source: freeing dst frees the
    // element, so the source must be copied with its reference taken first.
    InstallFakeArrayHooks();
    FakeArray* array = nullptr;
    RValue dst = MakeArrayValue({Str("element")}, &array);
    RValue_Assign(&dst, &array->elements[0]);
    ASSERT_EQ(dst.Kind(), VALUE_STRING);
    EXPECT_STREQ(dst.str->text, "element");
    EXPECT_EQ(Count(dst), 1);
}

TEST_F(RValueTest, SetStringFromItsOwnText)
{
    RValue v = Str("self");
    RValue_SetString(&v, v.str->text);
    EXPECT_STREQ(v.str->text, "self");
    EXPECT_EQ(Count(v), 1);
}

TEST_F(RValueTest, NullTextStrings)
{
    RValue v;
    RValue_SetString(&v, nullptr);
    ASSERT_EQ(v.Kind(), VALUE_STRING);
    EXPECT_EQ(v.str->text, nullptr);
    EXPECT_EQ(v.str->length, 0);
    EXPECT_EQ(RValue_StringOrNull(&v), nullptr);
    EXPECT_STREQ(RValue_StringOrEmpty(&v), "");
    EXPECT_EQ(String_Dup(nullptr), nullptr);
}

TEST_F(RValueTest, ConstantTextIsNeverFreed)
{
    static const char literal[] = "hello";
    RValue v;
    RValue_SetConstString(&v, literal);
    EXPECT_EQ(uint32_t(v.str->length), 5u | 0x80000000u);
    EXPECT_LT(v.str->length, 0);
    EXPECT_EQ(v.str->text, literal);
    {
        RValue copy(v);
        RValue other;
        other = copy;
    }
    // Releasing the last count frees the record; freeing the literal would crash under the sanitizer.
    RValue_Free(&v);
    EXPECT_EQ(v.str, nullptr);
    EXPECT_STREQ(literal, "hello");
}

TEST_F(RValueTest, SetStringFromRecordCopiesTheText)
{
    static const char literal[] = "caption";
    RValue source;
    RValue_SetConstString(&source, literal);
    RValue v = Real(1);
    RValue_SetStringFromRecord(&v, source.str);
    ASSERT_EQ(v.Kind(), VALUE_STRING);
    EXPECT_NE(v.str, source.str);
    EXPECT_NE(v.str->text, literal);
    EXPECT_STREQ(v.str->text, "caption");
    EXPECT_FALSE(SharedString_IsConst(v.str));
}

// Copies and assignments on one thread while others drop references concurrently (as the
// collector's thread does): the count must come back exactly, and the text must survive.
TEST_F(RValueTest, CountsStayRightAcrossThreads)
{
    RValue original = Str("shared text");
    SharedString* s = original.str;
    constexpr int kThreads = 4;
    constexpr int kCopies = 20000;
    std::vector<std::vector<RValue>> batches(kThreads);
    for (auto& batch : batches) {
        batch.resize(kCopies);
        for (RValue& v : batch) v = original; // copies made on this (the main) thread
    }
    EXPECT_EQ(s->count.load(), 1 + kThreads * kCopies);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) {}
            for (RValue& v : batches[t]) RValue_Free(&v);
        });
    go = true;
    for (int i = 0; i < kCopies; ++i) { // meanwhile the main thread keeps copying and assigning
        RValue a(original), b;
        b = a;
        a = b;
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(s->count.load(), 1);
    EXPECT_STREQ(original.str->text, "shared text");
}

// A pinned record (the interpreter's string constants) keeps its count through copies and releases,
// from any thread, and outlives every value made from it.
TEST_F(RValueTest, PinnedRecordsKeepTheirCountAndText)
{
    SharedString* s = SharedString_InitFromText("pinned");
    SharedString_Pin(s);
    std::vector<RValue> copies(1000);
    for (RValue& v : copies) {
        SharedString_AddRef(s); // a reference for the value, as push.s takes one
        v.kind = VALUE_STRING;
        v.str = s;
        RValue w(v);
        RValue_Free(&w);
    }
    std::thread t([&] {
        for (RValue& v : copies) RValue_Free(&v);
    });
    t.join();
    SharedString_Release(s);
    EXPECT_EQ(s->count.load(), kSharedStringPinnedCount);
    EXPECT_STREQ(s->text, "pinned");
    EXPECT_EQ(SharedString_Length(s), 6u);
    // Pinned records live for the process; this one is the test's own, so it goes back by hand.
    s->count.store(1);
    SharedString_Release(s);
}

TEST_F(RValueTest, OwnedPointerIsDeletedOnRelease)
{
    static int deleted = 0;
    struct Owned : IOwnedObject {
        ~Owned() override { ++deleted; }
    };
    RValue v = Ptr(new Owned);
    v.flags = kValueFlagOwned;
    RValue_Release(&v);
    EXPECT_EQ(deleted, 1);
    RValue plain = Ptr(&deleted); // without the flag the pointer is left alone
    RValue_Release(&plain);
    EXPECT_EQ(deleted, 1);
}

TEST_F(RValueTest, ArrayAndObjectCopiesGoThroughTheirHooks)
{
    InstallFakeArrayHooks();
    InstallFakeObjectHooks();
    FakeArray* array = nullptr;
    RValue a = MakeArrayValue({Real(1)}, &array);
    {
        RValue b(a);
        EXPECT_EQ(array->refs, 2);
        b = Undef(); // undefined over an array: the count drops and the generation hint is given
        EXPECT_EQ(array->refs, 1);
        EXPECT_EQ(array->hints, 1);
    }
    FakeObject object;
    RValue o = ObjectValue(&object); // initialising passes no barrier
    EXPECT_EQ(object.barriers, 0);
    RValue p(o);
    EXPECT_EQ(object.barriers, 1);
    RValue_CopyFrom(&p, &a); // flags, kind and the reference of the new content
    EXPECT_EQ(array->refs, 2);
    RValue q(o);
    q = Undef();
    EXPECT_EQ(object.hints, 1);
}

TEST_F(RValueTest, ScriptArgumentsCopyAndPad)
{
    RValue args[2] = {Str("x"), Real(2)};
    ScriptArguments list;
    ScriptArguments_Init(&list, 2, args, 4);
    ASSERT_EQ(list.count, 4);
    EXPECT_EQ(args[0].str->count.load(), 2);
    EXPECT_EQ(list.args[1]->val, 2.0);
    EXPECT_EQ(list.args[3]->Kind(), VALUE_UNDEFINED);
    ScriptArguments_Free(&list);
    EXPECT_EQ(args[0].str->count.load(), 1);
    EXPECT_EQ(list.args, nullptr);
}

} // namespace
