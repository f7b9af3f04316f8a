// The saved-value format: round trips, the exact bytes of a small value, and truncated or
// malformed data.
#include "ValueTestSupport.h"
#include "runner/value/Compare.h"
#include "runner/value/ValueSave.h"
#include "runner/value/ValueText.h"
#include "runner/value/TextBuilder.h"
#include "tests/common/BufferBytes.h"

namespace {

class ValueSaveTest : public ValueTest {};

// Gives a value as text, so arrays can be compared by content instead of by pointer. The builder
// starts zeroed, and its text is copied into the std::string before the builder is freed.
std::string PrintSaved(const RValue& v)
{
    TextBuilder b{};
    TextBuilder_AppendValue(&b, &v);
    std::string s = TextBuilder_Text(&b);
    TextBuilder_Free(&b);
    return s;
}

TEST_F(ValueSaveTest, RoundTrips)
{
    InstallFakeArrayHooks();
    RValue nullString;
    // A string value without any record. It is compared further down through RValue_StringOrEmpty,
    // so a null text and an empty one count as the same result.
    nullString.kind = VALUE_STRING;
    nullString.str = nullptr;
    RValue values[] = {
        Real(2.5), Bool(true), Str("text"), nullString, Int32(-7), Int64(INT64_MIN), Ref(0x1000003, 2),
        Ptr(reinterpret_cast<void*>(0x1234)), Undef(), NullValue(), Unset(),
        MakeArrayValue({Real(1), MakeArrayValue({Str("in")}), Int32(3)}),
    };
    for (RValue& v : values) {
        Buffer_Standard buffer(0, eBuffer_Grow, 1);
        RValue_Serialise(&v, &buffer);
        // Writing leaves the position at the end, so the reader needs it moved back to the start.
        buffer.Seek(0, 0);
        // Starts as a real that is not in the table, so a reader that reports success without
        // writing anything fails the comparisons below.
        RValue back = Real(99);
        ASSERT_TRUE(RValue_DeSerialise(&back, &buffer)) << PrintSaved(v);
        // The reader must use up exactly what the writer produced. A byte too few or too many
        // would shift every value stored after this one.
        EXPECT_EQ(buffer.Tell(), buffer.UsedSize());
        EXPECT_EQ(back.kind, v.kind);
        // The payload check depends on the kind: strings and arrays come back in new storage, so
        // their pointers differ and only their content can match. An unset value is checked by
        // kind alone, and the rest must keep all 64 payload bits.
        if (v.Kind() == VALUE_STRING) {
            EXPECT_STREQ(RValue_StringOrEmpty(&back), RValue_StringOrEmpty(&v));
        } else if (v.Kind() == VALUE_ARRAY) {
            EXPECT_EQ(PrintSaved(back), PrintSaved(v));
        } else if (v.Kind() != VALUE_UNSET) {
            EXPECT_EQ(back.v64, v.v64) << PrintSaved(v);
        }
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ValueSaveTest, BytesOfAnInt32AndAString)
{
    Buffer_Standard buffer(0, eBuffer_Grow, 1);
    RValue n = Int32(-2), s = Str("ab");
    RValue_Serialise(&n, &buffer);
    RValue_Serialise(&s, &buffer);
    // Both values start with a four-byte little-endian kind. Kind 7 is followed by -2 as FE FF FF
    // FF; kind 1 is followed by the characters and a zero terminator, with no length field.
    std::vector<uint8_t> expected = {7, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 'a', 'b', 0};
    EXPECT_EQ(UsedBytes(buffer), expected);
}

// The format carries no payload for structs, methods and instances: they read back as undefined,
// never as an object value with a null object inside.
TEST_F(ValueSaveTest, AnObjectComesBackUndefined)
{
    InstallFakeObjectHooks();
    FakeObject o;
    RValue v = ObjectValue(&o);
    Buffer_Standard buffer(0, eBuffer_Grow, 1);
    RValue_Serialise(&v, &buffer);
    // Just the four bytes of the kind are written.
    EXPECT_EQ(buffer.UsedSize(), 4);
    buffer.Seek(0, 0);
    RValue back;
    ASSERT_TRUE(RValue_DeSerialise(&back, &buffer));
    EXPECT_EQ(back.Kind(), VALUE_UNDEFINED);
}

TEST_F(ValueSaveTest, MalformedDataFailsCleanly)
{
    InstallFakeArrayHooks();
    RValue full = MakeArrayValue({Str("abc"), Real(1), Int64(5)});
    Buffer_Standard whole(0, eBuffer_Grow, 1);
    RValue_Serialise(&full, &whole);
    for (int32_t cut = 0; cut < whole.UsedSize(); ++cut) { // every truncation fails
        auto part = BufferOver(whole.Data(), size_t(cut));
        RValue back;
        EXPECT_FALSE(RValue_DeSerialise(&back, part.get())) << cut;
    }
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"unknown kind", {16, 0, 0, 0}},
        {"negative count", {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"huge count, no data", {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"string without terminator", {1, 0, 0, 0, 'a', 'b'}},
    };
    for (Case& c : cases) {
        auto b = BufferOver(c.bytes);
        RValue back;
        EXPECT_FALSE(RValue_DeSerialise(&back, b.get())) << c.label;
    }
    std::vector<uint8_t> nested; // arrays nested far deeper than any save holds
    for (int i = 0; i < 1000; ++i) {
        // One level is eight bytes, kind 2 (array) and a count of 1, so the whole is 8000 bytes
        // with no innermost value.
        uint8_t level[] = {2, 0, 0, 0, 1, 0, 0, 0};
        nested.insert(nested.end(), level, level + 8);
    }
    auto deep = BufferOver(nested);
    RValue back;
    EXPECT_FALSE(RValue_DeSerialise(&back, deep.get()));
}

TEST_F(ValueSaveTest, ASelfHoldingArrayIsWrittenWithAnEnd)
{
    InstallFakeArrayHooks();
    FakeArray* array = nullptr;
    RValue outer = MakeArrayValue({Real(1)}, &array);
    // Each pushed copy refers to the same array that now contains it, which makes a cycle a plain
    // recursive writer would follow forever.
    array->elements.push_back(outer); // holds itself, twice
    array->elements.push_back(outer);
    Buffer_Standard buffer(0, eBuffer_Grow, 1);
    RValue_Serialise(&outer, &buffer);
    buffer.Seek(0, 0);
    RValue back;
    ASSERT_TRUE(RValue_DeSerialise(&back, &buffer));
    // The real survives, and both inner references to the array are read back as undefined.
    EXPECT_EQ(PrintSaved(back), "[ 1,undefined,undefined ]");
    // Breaks the cycle by hand. While the array holds references to itself, its count cannot reach
    // zero when outer goes away.
    array->elements.clear();
}

TEST_F(ValueSaveTest, DeepNestingIsCutWhereTheReaderStops)
{
    InstallFakeArrayHooks();
    RValue v = Real(0);
    // Each round wraps the previous value in a new one-element array, giving 300 levels around the
    // 0.
    for (int i = 0; i < 300; ++i) {
        std::vector<RValue> one;
        one.push_back(v);
        v = MakeArrayValue(std::move(one));
    }
    Buffer_Standard buffer(0, eBuffer_Grow, 1);
    RValue_Serialise(&v, &buffer);
    buffer.Seek(0, 0);
    RValue back;
    // The writer has to stop at a depth the reader accepts and still leave a well-formed end, so
    // the read succeeds and uses up all the bytes.
    EXPECT_TRUE(RValue_DeSerialise(&back, &buffer));
    EXPECT_EQ(buffer.Tell(), buffer.UsedSize());
}

} // namespace
