// Conversions, the value printer, hashing and the argument getters with their exact messages.
#include "ValueTestSupport.h"
#include "runner/code/Builtin.h"
#include "runner/gc/Nursery.h"
#include "runner/run/Console.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/JSNumber.h"
#include "runner/value/ParseNumber.h"
#include "runner/value/TextBuilder.h"
#include "runner/value/ValueConvert.h"
#include "runner/value/ValueText.h"
#include <cmath>
#include <limits>

namespace {

// NaN is not equal to itself, so a row that expects kNaN can never pass an EXPECT_EQ. The tables
// that expect it ask std::isnan of the expected value first and then of the result.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class ConvertTest : public ValueTest {};

// One row: a value and, per conversion, the result and the message ("" for none).
struct ConversionRow {
    // Streamed into each failed expectation, because the loop gives no other hint of which row
    // broke.
    const char* label;
    // The same value goes through all four conversions in turn, so a conversion that changed its
    // operand would spoil the later columns of its row.
    RValue value;
    bool toBool;
    // Compared with the whole text of the last report, so a change of wording in a conversion
    // breaks the row even when the result is right.
    const char* boolError;
    int32_t toInt32;
    const char* int32Error;
    int64_t toInt64;
    const char* int64Error;
    double toReal;
    const char* realError;
};

TEST_F(ConvertTest, ConversionTable)
{
    // The real rows pin truth as greater than one half: 0.5 and -2.7 are both false although
    // neither is zero. Fractions are cut toward zero, -2.7 to -2. A real outside the int32 range
    // gives INT32_MIN, as 3e9 does. For int64 the infinities go to the limit of their sign, 1e20
    // gives INT64_MIN and NaN gives 0. Integers and pointers wider than 32 bits keep their low
    // half: 2^32+3 becomes 3 and 0x100000002 becomes 2.
    ConversionRow rows[] = {
        {"real 2.7", Real(2.7), true, "", 2, "", 2, "", 2.7, ""},
        {"real 0.5", Real(0.5), false, "", 0, "", 0, "", 0.5, ""},
        {"real -2.7", Real(-2.7), false, "", -2, "", -2, "", -2.7, ""},
        {"real 3e9", Real(3000000000.0), true, "", INT32_MIN, "", 3000000000LL, "", 3e9, ""},
        {"real NaN", Real(kNaN), false, "", INT32_MIN, "", 0, "", kNaN, ""},
        {"real +inf", Real(kInf), true, "", INT32_MIN, "", INT64_MAX, "", kInf, ""},
        {"real -inf", Real(-kInf), false, "", INT32_MIN, "", INT64_MIN, "", -kInf, ""},
        {"real 1e20", Real(1e20), true, "", INT32_MIN, "", INT64_MIN, "", 1e20, ""},
        {"bool true", Bool(true), true, "", 1, "", 1, "", 1.0, ""},
        // Lenient parsing (the default) reads the leading integer; the int32 parser never does.
        {"string 0.6", Str("0.6"), true, "", 0, "unable to convert string \"0.6\" to integer", 0, "", 0.6, ""},
        {"string TRUE", Str("TRUE"), true, "", 0, "unable to convert string \"TRUE\" to integer", 0,
         "unable to convert string \"TRUE\" to int64", 0, "unable to convert string \"TRUE\" to number"},
        {"string yes", Str("yes"), false, "unable to convert string \"yes\" to bool", 0,
         "unable to convert string \"yes\" to integer", 0, "unable to convert string \"yes\" to int64", 0,
         "unable to convert string \"yes\" to number"},
        {"string 42", Str("42"), true, "", 42, "", 42, "", 42, ""},
        {"null string", Str(nullptr), false, "", 0, "", 0, "", 0, ""},
        {"undefined", Undef(), false, "", 0, "I32 argument is undefined", 0, "I64 argument is undefined", 0,
         "REAL argument incorrect type undefined"},
        {"int32 -5", Int32(-5), false, "", -5, "", -5, "", -5, ""},
        {"int64 2^32+3", Int64((int64_t(1) << 32) + 3), true, "", 3, "", (int64_t(1) << 32) + 3, "",
         4294967299.0, ""},
        {"ref room 2", Ref(0x1000003, 2), true, "", 2, "", 2, "", 2, ""},
        {"pointer", Ptr(reinterpret_cast<void*>(0x100000002)), true, "", 2, "", 0x100000002, "", 0,
         "REAL argument incorrect type ptr"},
        {"null pointer", Ptr(nullptr), false, "", 0, "", 0, "", 0, "REAL argument incorrect type ptr"},
        {"unset", Unset(), false, "bool argument is unset", 0, "I32 argument is unset", 0, "I64 argument is unset",
         0, "REAL argument is unset"},
        {"null", NullValue(), false, "bool argument incorrect type 12", 0, "I32 argument incorrect type 12", 0,
         "I64 argument incorrect type 12", 0, "REAL argument incorrect type null"},
    };
    // Checks the reports of one conversion and then empties the log. Without the clearing, a
    // message from the bool column would still be the last one when the int32 column expects
    // silence.
    auto check = [](const char* label, const char* expected) {
        std::string got = ErrorLog::Messages().empty() ? "" : ErrorLog::Last();
        EXPECT_EQ(got, expected) << label;
        ErrorLog::Messages().clear();
    };
    for (ConversionRow& r : rows) {
        EXPECT_EQ(RValue_ToBool(&r.value), r.toBool) << r.label;
        check(r.label, r.boolError);
        EXPECT_EQ(RValue_ToInt32(&r.value), r.toInt32) << r.label;
        check(r.label, r.int32Error);
        EXPECT_EQ(RValue_ToInt64(&r.value), r.toInt64) << r.label;
        check(r.label, r.int64Error);
        // Converted once, ahead of the branch, so both ways of comparing look at the same result.
        double d = RValue_ToReal(&r.value);
        // The branch looks at the expected value and not at the result. A NaN that turns up where
        // a number is expected therefore reaches EXPECT_EQ and fails there.
        if (std::isnan(r.toReal)) {
            EXPECT_TRUE(std::isnan(d)) << r.label;
        } else {
            EXPECT_EQ(d, r.toReal) << r.label;
        }
        check(r.label, r.realError);
    }
}

// The wording differs per conversion and is matched exactly: the int64 one says INT64 for an
// array, although it says I64 for undefined and unset values, and the real one uses its "incorrect
// type" form. The results are false or zero.
TEST_F(ConvertTest, ArraysAreRefusedByNumberConversions)
{
    InstallFakeArrayHooks();
    RValue a = MakeArrayValue({});
    // The log is not cleared between these calls. The four messages differ, so a conversion that
    // stayed silent would leave the previous text as the last one and fail its check.
    EXPECT_FALSE(RValue_ToBool(&a));
    EXPECT_EQ(ErrorLog::Last(), "bool argument is array");
    EXPECT_EQ(RValue_ToInt32(&a), 0);
    EXPECT_EQ(ErrorLog::Last(), "I32 argument is array");
    EXPECT_EQ(RValue_ToInt64(&a), 0);
    EXPECT_EQ(ErrorLog::Last(), "INT64 argument is array");
    EXPECT_EQ(RValue_ToReal(&a), 0.0);
    EXPECT_EQ(ErrorLog::Last(), "REAL argument incorrect type array");
}

// The object supplies 7.9 and the usual rules are then applied to it: the int32 is cut to 7, the
// real stays 7.9, and the bool is true because 7.9 is above one half.
TEST_F(ConvertTest, ObjectsConvertThroughTheirNumber)
{
    InstallFakeObjectHooks();
    FakeObject o;
    o.number = 7.9;
    RValue v = ObjectValue(&o);
    EXPECT_EQ(RValue_ToInt32(&v), 7);
    EXPECT_EQ(RValue_ToReal(&v), 7.9);
    EXPECT_TRUE(RValue_ToBool(&v));
    EXPECT_TRUE(Errors().empty());
}

// Texts are read as hexadecimal here without needing a prefix: "ff" is 15 x 16 + 15 = 255. Reals
// are cut toward zero, -3.9 to -3, and a null string gives 0 without a report.
TEST_F(ConvertTest, PointerConversion)
{
    struct Case {
        RValue value;
        int64_t result;
        const char* error;
    } cases[] = {
        {Real(-3.9), -3, ""},        {Str("ff"), 255, ""},        {Str(nullptr), 0, ""},
        {Int32(-1), -1, ""},          {Int64(1LL << 40), 1LL << 40, ""},
        {Undef(), 0, "PTR argument is undefined"}, {Unset(), 0, "PTR argument is unset"},
        {NullValue(), 0, "PTR argument incorrect type 12"},
    };
    for (Case& c : cases) {
        // Needed per row, since a row that expects no message would otherwise see the one left by
        // the row before.
        Errors().clear();
        EXPECT_EQ(RValue_ToPointer(&c.value), c.result);
        EXPECT_EQ(ErrorLog::Last(), c.error);
    }
}

// A real is looked up by its whole value and an instance reference by the index it carries. A
// sprite reference gives null, and so does the text "1", which is not parsed as a number here
// although the numeric conversions do parse texts.
TEST_F(ConvertTest, ToObjectFindsInstancesByNumber)
{
    InstallFakeObjectHooks();
    // The hook below is a lambda without captures, so it can reach these two only because they are
    // static. The id it received is kept so that the test can tell which number was looked up, as
    // the hook returns the same object for every id.
    static FakeObject found{1};
    static int64_t asked = 0;
    g_ValueObjectHooks.findByObjectOrId = [](int64_t id) {
        asked = id;
        return AsObject(&found);
    };
    RValue n = Real(100001.0), inst = Ref(0x4000001, 100002), sprite = Ref(0x1000001, 3), s = Str("1");
    EXPECT_EQ(RValue_ToObject(&n), AsObject(&found));
    EXPECT_EQ(asked, 100001);
    EXPECT_EQ(RValue_ToObject(&inst), AsObject(&found));
    EXPECT_EQ(asked, 100002);
    EXPECT_EQ(RValue_ToObject(&sprite), nullptr);
    EXPECT_EQ(RValue_ToObject(&s), nullptr);
}

// ---- printing ------------------------------------------------------------------------------

std::string Print(const RValue& v)
{
    // The braces zero the builder, which is the empty state that the printer appends to.
    TextBuilder b{};
    TextBuilder_AppendValue(&b, &v);
    // The text lives in the builder's buffer, so it is copied into a std::string before the free
    // below.
    std::string s = TextBuilder_Text(&b);
    TextBuilder_Free(&b);
    return s;
}

TEST_F(ConvertTest, PrinterTable)
{
    InstallFakeArrayHooks();
    InstallFakeObjectHooks();
    // Only index 4 of type 1 has a name. Null means that there is none, and the printer then falls
    // back to the number: index 4 prints "ref sprite spr_hero" and index 5 prints "ref sprite 5".
    g_AssetNameLookup = [](int32_t index, int32_t type) -> const char* {
        return (type == 1 && index == 4) ? "spr_hero" : nullptr;
    };
    // An object without a text prints as nothing, which differs from an object value whose pointer
    // is null: that one prints "null".
    FakeObject withText{0, "{ x : 1 }"}, silent{0, nullptr};
    // A small whole real prints without decimals and a fraction with two, so 3.0 is "3" and 0.1 is
    // "0.10"; 1e20 is whole but still gets ".00". Negative zero loses its sign. A text stands in
    // quotes only inside an array, and nested arrays follow the same rules as the outer one.
    struct Case {
        RValue value;
        const char* text;
    } cases[] = {
        {Real(3.0), "3"},
        {Real(2.5), "2.50"},
        {Real(0.1), "0.10"},
        {Real(-0.0), "0"},
        {Real(1e20), "100000000000000000000.00"},
        {Real(kNaN), "NaN"},
        {Real(kInf), "inf"},
        {Real(-kInf), "-inf"},
        {Str("plain"), "plain"},
        {Str(nullptr), ""},
        {Undef(), "undefined"},
        {Int32(-7), "-7"},
        {Int64(INT64_MIN), "-9223372036854775808"},
        {Bool(true), "1"},
        {Bool(false), "0"},
        {Ptr(nullptr), "null"},
        {ObjectValue(nullptr), "null"},
        {ObjectValue(&withText), "{ x : 1 }"},
        {ObjectValue(&silent), ""},
        {Ref(0x1000001, 4), "ref sprite spr_hero"},
        {Ref(0x1000001, 5), "ref sprite 5"},
        {Ref(0x2000002, 3), "ref ds_map 3"},
        {Ref(0x1000001, -1), "ref sprite -1"},
        {NullValue(), ""},
        {MakeArrayValue({}), "[  ]"},
        {MakeArrayValue({Real(1), Str("a")}), "[ 1,\"a\" ]"},
        {MakeArrayValue({MakeArrayValue({Str("in")}), Real(2.5)}), "[ [ \"in\" ],2.50 ]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Print(c.value), c.text);
    // Built by hand to get an array value without an array behind it. It prints the same quoted
    // warning as a real cycle, with no brackets around it, and must neither crash nor report.
    RValue nullArray;
    nullArray.kind = VALUE_ARRAY;
    nullArray.arr = nullptr;
    EXPECT_EQ(Print(nullArray), "\"Warning: recursive array found\"");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ConvertTest, RecursiveArrayPrintsAWarning)
{
    InstallFakeArrayHooks();
    // MakeArrayValue fills this through its second argument. The test needs the fake array itself,
    // because it edits the reference count and the elements directly.
    FakeArray* array = nullptr;
    RValue outer = MakeArrayValue({Real(1)}, &array);
    RValue inner;
    inner.kind = VALUE_ARRAY; // a second reference to the same array, stored inside it
    inner.arr = outer.arr;
    // Setting the fields by hand took no reference, so one is added for inner. Counting from
    // outer's single reference, this makes two, the copy pushed below makes three, and the
    // decrement after it returns to two: one for outer and one for the element.
    ++array->refs;
    array->elements.push_back(inner);
    // Once the kind is undefined, inner's destructor has no array to release, so the reference
    // taken for it has to be dropped by hand on the next line.
    inner.kind = VALUE_UNDEFINED; // the pushed copy holds its own reference now
    --array->refs;
    EXPECT_EQ(Print(outer), "[ 1,\"Warning: recursive array found\" ]");
    // The mark must be gone once printing ends; if it stayed, the next print of this array would
    // give the warning at once instead of its elements.
    EXPECT_FALSE(RValue_IsVisited(outer.arr));
    // Break the cycle so the array is released.
    array->elements.pop_back();
}

// With throwing on, the report about the unset element leaves the printer as an exception in the
// middle of the array. The visited mark and the depth must be undone on that path too, or later
// prints in the same process would start from a wrong state.
TEST_F(ConvertTest, AReportInsideAnArrayLeavesNoMarkBehind)
{
    InstallFakeArrayHooks();
    ErrorLog::Throwing() = true;
    RValue a = MakeArrayValue({Unset()});
    EXPECT_THROW(Print(a), ReportedError);
    EXPECT_EQ(ErrorLog::Last(), "STRING argument is unset");
    EXPECT_FALSE(RValue_IsVisited(a.arr));
    EXPECT_EQ(RValue_PrintDepth(), 0);
}

TEST_F(ConvertTest, VisitedSetKeepsManyPointersSorted)
{
    int cells[40];
    // Cells later in the array have higher addresses, so counting down hands the pointers over in
    // falling order. Each one belongs before all those already stored, which an insertion that
    // merely appended would get wrong in a sorted set.
    for (int i = 39; i >= 0; --i) RValue_MarkVisited(&cells[i]);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(RValue_IsVisited(&cells[i]));
    // Taking out every second pointer leaves gaps all through the set. The next loop then checks
    // both halves: the removed cells are gone and their direct neighbours are still found.
    for (int i = 0; i < 40; i += 2) RValue_UnmarkVisited(&cells[i]);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(RValue_IsVisited(&cells[i]), i % 2 == 1);
    // Removes the odd cells as well, so no address in this local array stays marked after the
    // test. It also means that the unmarking of cell 0 further down meets a pointer that is no
    // longer in the set.
    for (int i = 1; i < 40; i += 2) RValue_UnmarkVisited(&cells[i]);
    // A pointer that is not in the set is a fault of the printer's bookkeeping, told on the
    // runner's error console (and so in its log file) rather than on the bare standard error.
    static std::string console;
    // The string is static so that the hook can use it without a capture. It would therefore still
    // hold the text of an earlier run of this test in the same process.
    console.clear();
    Console_SetOutputHook([](const char* text) { console += text; });
    RValue_UnmarkVisited(&cells[0]);
    // Taken off before the check, so that console output of later tests does not end up in this
    // string.
    Console_SetOutputHook(nullptr);
    EXPECT_EQ(console, "This should not happen\n");
}

TEST_F(ConvertTest, Hashes)
{
    // The empty text and a string value with a null record must hash differently, 0xFFFFFFFF
    // against 0. The text hash fills only the low half of the 64-bit result, so the empty text
    // gives 4294967295 and not -1, while the int32 -2 keeps its sign.
    RValue empty = Str(""), abc = Str("abc"), nullRecord;
    nullRecord.kind = VALUE_STRING;
    nullRecord.str = nullptr;
    EXPECT_EQ(RValue_Hash(&empty), 0xFFFFFFFF);
    EXPECT_EQ(RValue_Hash(&abc), 0xCADBBE3D); // the standard CRC-32 0x352441C2, inverted
    EXPECT_EQ(RValue_Hash(&nullRecord), 0);
    RValue u = Undef(), i = Int32(-2), r = Real(2.0);
    EXPECT_EQ(RValue_Hash(&u), 1);
    EXPECT_EQ(RValue_Hash(&i), -2);
    // A real hashes to its own bit pattern, read here through v64: 2.0 gives 0x4000000000000000
    // and not 2.
    EXPECT_EQ(RValue_Hash(&r), r.v64);
    RValue unset = Unset();
    // The result is dropped on purpose; only the report matters for an unset value.
    RValue_Hash(&unset);
    EXPECT_EQ(ErrorLog::Last(), "HASH argument is unset");
    RValue big = Real(3.9e9);
    // 3.9e9 lies above INT32_MAX, so the 32-bit hash shows the same INT32_MIN that the int32
    // conversion gives for 3e9.
    EXPECT_EQ(RValue_Hash32(&big), uint32_t(INT32_MIN));
    EXPECT_EQ(RValue_Hash32(&abc), 0xCADBBE3Du);
    EXPECT_EQ(RValue_Hash32(&nullRecord), 0u);
    EXPECT_EQ(RValue_Hash32(&u), 1u);
}

// ---- the script runtime's number conversion of texts ------------------------------------------

TEST_F(ConvertTest, TextToNumberOfTheScriptRuntime)
{
    struct Case {
        const char* text;
        // When set, a hexadecimal text gives an int64 even if it is small, so "0XfF" is an int64
        // 255 while "0x10" without the flag is a real 16. "0x100000000", which needs 33 bits,
        // becomes an int64 without the flag as well.
        bool allowInt64;
        uint32_t kind;
        // A double serves both result kinds, since the largest integer in the table is 2^32, which
        // a double holds exactly.
        double value;
    } cases[] = {
        {"  12  ", false, VALUE_REAL, 12},
        {"", false, VALUE_REAL, 0},
        {" \t", false, VALUE_REAL, 0},
        {"0x10", false, VALUE_REAL, 16},
        {"0XfF", true, VALUE_INT64, 255},
        {"0x100000000", false, VALUE_INT64, 4294967296.0},
        {"0x", false, VALUE_REAL, kNaN},
        {"-Infinity", false, VALUE_REAL, -kInf},
        {"Infinity", false, VALUE_REAL, kInf},
        {"1e3", false, VALUE_REAL, 1000},
        {".5", false, VALUE_REAL, 0.5},
        {"12abc", false, VALUE_REAL, kNaN},
        {"abc", false, VALUE_REAL, kNaN},
        {"7\xC2\xA0", false, VALUE_REAL, 7},        // no-break space after the number
        {"\xE3\x80\x80" "8", false, VALUE_REAL, 8}, // ideographic space before it
        // Spacing marks (Mc) count as white space: U+0903 after, U+0F3E before the number.
        {"12\xE0\xA4\x83", false, VALUE_REAL, 12},
        {"\xE0\xBC\xBE" "3", false, VALUE_REAL, 3},
        {"4\xE0\xA2\x90", false, VALUE_REAL, 4},   // U+0890, a format character
        {"5\xE0\xA4\x82", false, VALUE_REAL, kNaN}, // U+0902 is a non-spacing mark (Mn)
    };
    for (const Case& c : cases) {
        RValue s = Str(c.text), out;
        // The return value is 0 for every row, even those such as "12abc" that turn into NaN. A
        // text that is no number shows up only in the result.
        EXPECT_EQ(F_JS_ToNumber(&out, &s, c.allowInt64), 0) << c.text;
        EXPECT_EQ(out.Kind(), c.kind) << c.text;
        // The payload has to be read by its kind; the bits of an int64 255 taken as a double would
        // be a number close to zero.
        double got = out.Kind() == VALUE_INT64 ? double(out.v64) : out.val;
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(got)) << c.text;
        } else {
            EXPECT_EQ(got, c.value) << c.text;
        }
    }
    // The byte 0xE3 opens a three-byte sequence, as in the ideographic space above, but here the
    // terminator follows at once. The stray byte does not count as white space, so the result is
    // NaN and not 5.
    RValue truncated = Str("5\xE3"); // a lead byte cut off by the terminator is not read past
    RValue out;
    F_JS_ToNumber(&out, &truncated, false);
    EXPECT_TRUE(std::isnan(out.val));
}

// ---- argument getters ------------------------------------------------------------------------

class GetterTest : public ValueTest {
protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        // The getters begin their messages with the name of the current builtin. The former one is
        // kept because function_ dies with the fixture, and the global pointer must not outlive
        // it.
        previous_ = Code_SetCurrentBuiltin(&function_);
    }
    void TearDown() override
    {
        Code_SetCurrentBuiltin(previous_);
        // Drops what the getters placed in the nursery during the test, so each test begins with
        // an empty one.
        Nursery_Reset();
        ValueTest::TearDown();
    }
    BuiltinFunction function_{"draw_text", nullptr, 3};
    const BuiltinFunction* previous_ = nullptr;
};

TEST_F(GetterTest, MessagesNameTheBuiltinAndTheArgument)
{
    // Every call in the table asks for index 2. Most messages count arguments from one and say
    // "argument 3", while the array and method messages count from zero and say "argument 2".
    RValue args[3] = {Real(1), Real(2), Undef()};
    struct Case {
        // Wrapping each call lets getters with different signatures and return types share one
        // column. The results are dropped, as only the message is under test.
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { KZGF(args, 2); }, "draw_text argument 3 incorrect type (undefined) expecting a Number (KZGF)"},
        {[&] { KZGR(args, 2); }, "draw_text argument 3 incorrect type (undefined) expecting a Number (KZGR)"},
        {[&] { KZGI32(args, 2); }, "draw_text argument 3 incorrect type (undefined) expecting a Number (KZGI32)"},
        {[&] { KZGU32(args, 2); }, "draw_text argument 3 incorrect type (undefined) expecting a Number (KZGU32)"},
        {[&] { KZGI64(args, 2); }, "draw_text argument 3 incorrect type (undefined) expecting a Number"},
        {[&] { KZGPointer(args, 2); }, "draw_text argument 3 incorrect type (undefined) expecting a Pointer"},
        {[&] { KZGPointerOrNumber(args, 2); },
         "draw_text argument 3 incorrect type (undefined) expecting a Number or Pointer"},
        {[&] { KZGArray(args, 2); }, "draw_text :: argument 2 is not an array"},
        {[&] { KZGStruct(args, 2); }, "draw_text argument 3 incorrect type (undefined) needs to be a struct"},
        {[&] { KZGMethod(args, 2, nullptr, nullptr); }, "draw_text :: argument 2 is neither a method or a function"},
    };
    for (Case& c : cases) {
        Errors().clear();
        c.call();
        EXPECT_EQ(ErrorLog::Last(), c.message);
    }
    RValue unset[1] = {Unset()};
    KZGB(unset, 0);
    EXPECT_EQ(ErrorLog::Last(), "draw_text argument 1 incorrect type (unknown) expecting a Boolean (KZGB)");
    RValue nullv[1] = {NullValue()};
    // A refused value still yields an empty text and not a null pointer.
    EXPECT_STREQ(KZGS(nullv, 0), "");
    EXPECT_EQ(ErrorLog::Last(), "draw_text argument 1 incorrect type (null) expecting a String (KZGS)");

    // Without a current builtin the message opens with "Unknown Function". TearDown sets the
    // former one again, so the test need not do so.
    Code_SetCurrentBuiltin(nullptr);
    KZGR(args, 2);
    EXPECT_EQ(ErrorLog::Last(), "Unknown Function argument 3 incorrect type (undefined) expecting a Number (KZGR)");
}

TEST_F(GetterTest, NumberGetterTable)
{
    // The 32-bit getters keep the low half of the int64 result, unlike RValue_ToInt32: 3e9 becomes
    // 3000000000 - 4294967296 = -1294967296 and not INT32_MIN. 1e300 gives INT64_MIN, whose low
    // half is 0. The float getter turns 1e300 into infinity without a report.
    struct Case {
        RValue value;
        double f, r;
        int32_t i32;
        uint32_t u32;
        int64_t i64;
        // True where the getter must stay silent. The three integer getters share iOk.
        bool fOk, rOk, iOk;
    } cases[] = {
        {Real(3000000000.0), 3e9f, 3e9, int32_t(3000000000LL - 4294967296LL), 3000000000u, 3000000000LL, 1, 1, 1},
        {Real(-1.5), -1.5f, -1.5, -1, uint32_t(-1), -1, 1, 1, 1},
        {Real(1e300), std::numeric_limits<float>::infinity(), 1e300, 0, 0, INT64_MIN, 1, 1, 1},
        {Bool(true), 1, 1, 1, 1, 1, 1, 1, 1},
        {Int32(-4), -4, -4, -4, uint32_t(-4), -4, 1, 1, 1},
        {Int64(0x100000005LL), 4294967301.0f, 4294967301.0, 5, 5, 0x100000005LL, 1, 1, 1},
        {Ref(0x1000003, 9), 9, 9, 9, 9, 9, 1, 1, 1},
        {Str("12"), 12, 12, 12, 12, 12, 1, 1, 1},
        {Str("0x10"), 16, 16, 16, 16, 16, 1, 1, 1},
        {Str("-1"), -1, 0, 0, 0, 0, 1, 0, 0},  // only the float getter takes a leading minus
        {Str("-"), 0, 0, 0, 0, 0, 0, 0, 0},
        {Str(" 1"), 0, 0, 0, 0, 0, 0, 0, 0},   // no digit start
        {Str("abc"), 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (Case& c : cases) {
        RValue* a = &c.value;
        Errors().clear();
        EXPECT_EQ(KZGF(a, 0), c.f);
        EXPECT_EQ(Errors().empty(), c.fOk) << RValue_KindName(a);
        Errors().clear();
        EXPECT_EQ(KZGR(a, 0), c.r);
        EXPECT_EQ(Errors().empty(), c.rOk);
        // Cleared once for all three integer getters. A good row thus proves that none of them
        // reported, and a bad row that at least one did.
        Errors().clear();
        EXPECT_EQ(KZGI32(a, 0), c.i32);
        EXPECT_EQ(KZGU32(a, 0), c.u32);
        EXPECT_EQ(KZGI64(a, 0), c.i64);
        EXPECT_EQ(Errors().empty(), c.iOk);
    }
    RValue nan[1] = {Str("12abc")}; // a digit start that is not a number reads as NaN
    EXPECT_TRUE(std::isnan(KZGR(nan, 0)));
}

TEST_F(GetterTest, BoolPointerAndStructGetters)
{
    InstallFakeObjectHooks();
    // The number separates the object sorts: KZGStruct accepts the one made with 0 and refuses the
    // one made with 1.
    FakeObject structure{0}, instance{1};
    int cell = 0;
    RValue args[] = {Real(0.6), Bool(false), Ptr(&cell), Int32(1), Int64(-1), Undef(), ObjectValue(&structure),
                     ObjectValue(&instance), Str("1")};
    EXPECT_TRUE(KZGB(args, 0));
    EXPECT_FALSE(KZGB(args, 1));
    EXPECT_TRUE(KZGB(args, 2));
    EXPECT_TRUE(KZGB(args, 3));
    EXPECT_FALSE(KZGB(args, 4));
    EXPECT_FALSE(KZGB(args, 5));
    EXPECT_TRUE(Errors().empty());
    KZGB(args, 8); // texts are not truth values here
    EXPECT_EQ(ErrorLog::Last(), "draw_text argument 9 incorrect type (string) expecting a Boolean (KZGB)");
    EXPECT_EQ(KZGPointer(args, 2), &cell);
    // The number is cut to an integer, so 0.6 gives 0 here although KZGB reads the same argument
    // as true.
    EXPECT_EQ(KZGPointerOrNumber(args, 0), 0);
    EXPECT_EQ(KZGPointerOrNumber(args, 3), 1);
    Errors().clear();
    EXPECT_EQ(KZGStruct(args, 6), AsObject(&structure));
    EXPECT_TRUE(Errors().empty());
    // The report uses the kind name, which is the same for instances and structs, hence "incorrect
    // type (struct)".
    EXPECT_EQ(KZGStruct(args, 7), nullptr);
    EXPECT_EQ(ErrorLog::Last(), "draw_text argument 8 incorrect type (struct) needs to be a struct");
}

TEST_F(GetterTest, StringGetterPrintsIntoFrameMemory)
{
    InstallFakeArrayHooks();
    RValue args[] = {Real(2.5), MakeArrayValue({Real(1), Str("a")}), Bool(true), Str("text"), Str(nullptr),
                     Real(1234567890123.25)};
    EXPECT_STREQ(KZGS(args, 0), "2.50");
    EXPECT_STREQ(KZGS(args, 1), "[ 1,\"a\" ]");
    EXPECT_STREQ(KZGS(args, 2), "1");
    // EXPECT_EQ on character pointers compares addresses, which proves that no copy was made;
    // EXPECT_STREQ would accept a copy too.
    EXPECT_EQ(KZGS(args, 3), args[3].str->text); // a string argument gives its own text
    EXPECT_STREQ(KZGS(args, 4), "");
    // The printed text has 13 + 1 + 2 = 16 characters, so it takes 17 bytes with its terminator.
    EXPECT_STREQ(KZGS(args, 5), "1234567890123.25"); // longer than the first 16-byte buffer
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GetterTest, ArrayAndMethodGetters)
{
    InstallFakeArrayHooks();
    InstallFakeObjectHooks();
    static FakeObject made{3};
    // Stores the requested function number in the shared object, so the test can see which
    // function the getter asked for.
    g_ValueObjectHooks.makeMethod = [](RValue* out, double function) {
        RValue_InitObject(out, AsObject(&made));
        made.number = function;
    };
    FakeArray* array = nullptr;
    FakeObject method{3};
    RValue args[] = {MakeArrayValue({}, &array), ObjectValue(&method), Real(100003), Ref(0x1000005, 4),
                     Str("f")};
    EXPECT_EQ(KZGArray(args, 0, true), AsArray(array));
    array->immutable = true;
    // The last argument tells whether the array must be changeable: an immutable one passes with
    // false and gives null and a report with true.
    EXPECT_EQ(KZGArray(args, 0, false), AsArray(array));
    EXPECT_EQ(KZGArray(args, 0, true), nullptr);
    EXPECT_EQ(ErrorLog::Last(), "draw_text :: argument 0 cannot be an immutable array");
    Errors().clear();
    // A method value comes back as the argument slot itself, while a number or a reference gets a
    // new value from the makeMethod hook, called with the number or the reference's index.
    EXPECT_EQ(KZGMethod(args, 1, nullptr, nullptr), &args[1]);
    RValue* m = KZGMethod(args, 2, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->obj, AsObject(&made));
    EXPECT_EQ(made.number, 100003);
    ASSERT_NE(KZGMethod(args, 3, nullptr, nullptr), nullptr);
    EXPECT_EQ(made.number, 4);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(KZGMethod(args, 4, nullptr, nullptr), nullptr);
    EXPECT_EQ(ErrorLog::Last(), "draw_text :: argument 4 is neither a method or a function");
}

TEST_F(GetterTest, ReferenceGetters)
{
    // Only slot 1 is null. The check needs no more than a non-null entry, so the address of the
    // table itself fills the others.
    void* table[4] = {&table, nullptr, &table, &table};
    RValue args[] = {Ref(0x1000001, 2), Ref(0x1000002, 2), Undef(), Real(1), Real(7)};
    EXPECT_EQ(KZGRef(args, 0, 0x1000001, 4, table), 2);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(KZGRef(args, 1, 0x1000001, 4, table), -1);
    // The wrong type does not end the getter. The index becomes -1 and goes on to the range check,
    // which adds the second report.
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Errors()[0], "draw_text argument 2 incorrect type (sound) expecting a sprite");
    EXPECT_EQ(Errors()[1], "draw_text argument 2 invalid reference to (sprite) - requested -1 max is 4");
    Errors().clear();
    // Skipping the check leaves the type report as the last one, with no complaint about -1 after
    // it.
    EXPECT_EQ(KZGRef(args, 2, 0x1000001, 4, table, /*skipCheck=*/true), -1);
    EXPECT_EQ(ErrorLog::Last(), "draw_text argument 3 incorrect type (undefined) expecting a sprite");
    Errors().clear();
    EXPECT_EQ(KZGRef(args, 2, 0x1000001, 4, table, true, /*optional=*/true), -1);
    EXPECT_TRUE(Errors().empty());
    // Index 1 is below the limit of 4 but its slot is null, so it is reported and still returned.
    EXPECT_EQ(KZGRef(args, 3, 0x1000001, 4, table), 1); // a number is read as an index
    EXPECT_EQ(ErrorLog::Last(), "draw_text argument 4 invalid reference to (sprite) - requested 1 max is 4");
    Errors().clear();
    // Index 7 is already past the limit of 4, so the verdict does not depend on the table, which
    // is null here.
    EXPECT_EQ(KZGRef(args, 4, 0x1000001, 4, nullptr), 7);
    EXPECT_EQ(ErrorLog::Last(), "draw_text argument 5 invalid reference to (sprite) - requested 7 max is 4");
    Errors().clear();
    // This form asks a predicate instead of a table, so its message has no limit to name.
    EXPECT_EQ(KZGRefCheck(args, 4, 0x2000002, [](int32_t i) { return i < 5; }), 7);
    EXPECT_EQ(ErrorLog::Last(), "draw_text argument 5 invalid reference to (ds_map) - requested 7");
}

// ---- nursery and text builder -----------------------------------------------------------------

TEST_F(ConvertTest, NurseryGrowsAndHandsBackTheLastAllocation)
{
    Nursery_Reset();
    int32_t before = Nursery_Capacity();
    void* big = Nursery_Alloc(before + 100); // larger than the whole capacity: an overflow block
    ASSERT_NE(big, nullptr);
    EXPECT_GE(Nursery_Capacity(), (before + 100) * 3 / 2);
    void* a = Nursery_Alloc(8);
    void* b = Nursery_Alloc(8);
    int32_t left = Nursery_Remaining();
    Nursery_Free(a); // not the last one: nothing
    EXPECT_EQ(Nursery_Remaining(), left);
    // The most recent block can be handed back, and its 8 bytes return in full.
    Nursery_Free(b);
    EXPECT_EQ(Nursery_Remaining(), left + 8);
    Nursery_Reset();
    EXPECT_EQ(Nursery_Remaining(), Nursery_Capacity()); // the main block now has the grown size
}

TEST_F(ConvertTest, TextBuilderGrowsByHalf)
{
    TextBuilder b{};
    ASSERT_NE(TextBuilder_Reserve(&b, 10), nullptr);
    // The reserve adds half of the request: 10 x 3 / 2 = 15.
    EXPECT_EQ(b.capacity, 15);
    TextBuilder_AppendText(&b, "0123456789");
    TextBuilder_AppendText(&b, "abcdef"); // needs 17: (10 + 6) x 3 / 2 = 24 beats 15 x 3 / 2 = 22
    EXPECT_EQ(b.capacity, 24);
    EXPECT_STREQ(TextBuilder_Text(&b), "0123456789abcdef");
    EXPECT_EQ(TextBuilder_Reserve(&b, int64_t(1) << 31), nullptr); // past the limit of a text
    TextBuilder_Free(&b);
    // Freeing also zeroes the counters, so the builder is not left claiming a buffer it no longer
    // has.
    EXPECT_EQ(b.capacity, 0);
    EXPECT_EQ(b.length, 0);
}

TEST_F(ConvertTest, MutedReportsOnlySetTheSeenFlag)
{
    VM_SetErrorMuted(true);
    RValue u = Undef();
    // Muting changes only the report: the result is the same 0 as in the conversion table, but no
    // message is logged.
    EXPECT_EQ(RValue_ToInt32(&u), 0);
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(VM_GetErrorSeen());
}

} // namespace
