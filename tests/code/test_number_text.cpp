// Number to text and the runtime's ToString / ToNumber conversions.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "ContractFixture.h"
#include "runner/value/JSNumber.h"
#include "runner/value/NumberText.h"

namespace {

// Checks how doubles become text and how runtime values convert to strings and numbers. Format
// runs Number_Format on a 256-byte buffer but passes on whatever size the test claims, and turns a
// null result into "<null>" so that refusals compare like ordinary text. With ndigits 0 the
// shortest text that reads back is expected; a positive count asks for that many significant
// digits. The ToStringTest cases then go through F_JS_ToString and F_JS_ToNumber, whose results
// can differ from the bare formatter's.
std::string Format(double d, int ndigits = 0, size_t size = 256)
{
    char buffer[256];
    char* end = Number_Format(buffer, &d, ndigits, size);
    if (!end) return "<null>";
    EXPECT_EQ(*end, 0);
    EXPECT_EQ(size_t(end - buffer), std::strlen(buffer));
    return buffer;
}

TEST(NumberText, ShortestRoundTripTable)
{
    // Size alone does not choose the exponent form: 1.23e22 needs 20 padding zeros and is written
    // out, while the smaller 1e21 would need 21 and gets an exponent. On the small side the change
    // falls between 0.000001 and 1e-7.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123.456, "123.456"},
        {100, "100"},
        {1e21, "1e+21"},
        {1.5e-7, "1.5e-7"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {1.23e22, "12300000000000000000000"},
        {1.23e23, "1.23e+23"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {-2.5, "-2.5"},
        {0.0, "0"},
        {-0.0, "-0"},
        {std::nan(""), "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
        {123456789012345680000.0, "123456789012345680000"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.value), c.text) << c.text;
}

TEST(NumberText, EveryShortestTextReadsBack)
{
    const double values[] = {0.1 + 0.2, 1e-300, 2.2250738585072014e-308, 9007199254740993.0, 5e-7, 4.35, 1e100 / 3};
    // Compared exactly, since the text must give back the same double and not a near one.
    for (double v : values) EXPECT_EQ(std::strtod(Format(v).c_str(), nullptr), v);
}

TEST(NumberText, PrecisionModeAndSmallBuffers)
{
    EXPECT_EQ(Format(1.0 / 3.0, 3), "0.333");
    // ndigits counts significant digits, not decimals: 123.456 keeps 1 and 2, and a zero fills the
    // units place.
    EXPECT_EQ(Format(123.456, 2), "120");
    EXPECT_EQ(Format(0.1, 0, 9), "<null>");     // below ndigits + 10
    EXPECT_EQ(Format(INFINITY, 0, 10), "Infinity");
    EXPECT_EQ(Format(1.0 / 3.0, 0, 12), "<null>"); // 16 digits do not fit
    // The 16 digits need a size of 16 + 6 = 22, so 21 is refused although the text and its
    // terminator take only 19 bytes.
    EXPECT_EQ(Format(1.0 / 3.0, 0, 21), "<null>"); // below digits + 6
    EXPECT_EQ(Format(1.0 / 3.0, 0, 22), "0.3333333333333333");
}

TEST(NumberText, ExponentClass)
{
    double one = 1.0, inf = INFINITY, nan = std::nan(""), zero = 0.0;
    EXPECT_EQ(Double_ExponentClass(&one), int64_t(0x3FF0000000000000));
    // Infinity and NaN share one result, the exponent bits plus a lowest bit of 1, so this value
    // cannot tell them apart.
    EXPECT_EQ(Double_ExponentClass(&inf), int64_t(0x7FF0000000000001));
    EXPECT_EQ(Double_ExponentClass(&nan), int64_t(0x7FF0000000000001));
    EXPECT_EQ(Double_ExponentClass(&zero), 0);
}

class ToStringTest : public ContractTest {};

TEST_F(ToStringTest, Table)
{
    RValue v;
    auto text = [&](const RValue& value) {
        RValue out;
        out.kind = VALUE_UNSET;
        EXPECT_EQ(F_JS_ToString(&out, &value), 0);
        std::string s = Text(out);
        return s;
    };
    RValue i5;
    i5.kind = VALUE_INT32;
    i5.v32 = 5;
    EXPECT_EQ(text(i5), "5");
    // The sign of negative zero is dropped here, while Number_Format keeps it and gives "-0".
    RValue_SetReal(&v, -0.0);
    EXPECT_EQ(text(v), "0");
    RValue_SetReal(&v, 1e21);
    EXPECT_EQ(text(v), "1e+21");
    RValue_SetReal(&v, std::nan(""));
    EXPECT_EQ(text(v), "NaN");
    RValue_SetReal(&v, -INFINITY);
    EXPECT_EQ(text(v), "-Infinity");
    RValue_SetBool(&v, true);
    EXPECT_EQ(text(v), "true");
    RValue_SetUndefined(&v);
    EXPECT_EQ(text(v), "undefined");
    RValue n;
    n.kind = VALUE_NULL;
    EXPECT_EQ(text(n), "null");
    // 2 to the power 40 has all of its low 32 bits clear, so a conversion cut to 32 bits would
    // print 0.
    RValue_SetInt64(&v, int64_t(1) << 40);
    EXPECT_EQ(text(v), "1099511627776");
    RValue ptr;
    ptr.kind = VALUE_PTR;
    EXPECT_EQ(text(ptr), "[[unknown]]");
    RValue_SetString(&v, "abc");
    EXPECT_EQ(text(v), "abc");
}

TEST_F(ToStringTest, StructPrintsThroughItsToString)
{
    RValue s;
    KZObjectBase* o = JS_NewObject(&s);
    o->AddReal("a", 1, 7);
    // A member holding undefined is still printed, not left out.
    RValue undef;
    o->AddValue("b", &undef, 7);
    RValue out;
    out.kind = VALUE_UNSET;
    ASSERT_EQ(F_JS_ToString(&out, &s), 0);
    EXPECT_EQ(Text(out), "{ a : 1, b : undefined }");
}

TEST_F(ToStringTest, ToNumberTable)
{
    const struct {
        const char* text;
        double value; // NaN: expect NaN
    } cases[] = {
        {" 12 ", 12}, {"12px", NAN}, {"0x1F", 31}, {"0X1f", 31}, {"Infinity", INFINITY}, {"", 0}, {"-1.5e3", -1500},
        {"0x", NAN},
    };
    for (const auto& c : cases) {
        RValue in, out;
        RValue_SetString(&in, c.text);
        EXPECT_EQ(F_JS_ToNumber(&out, &in, false), 0) << c.text;
        ASSERT_EQ(out.Kind(), uint32_t(VALUE_REAL)) << c.text;
        // NaN never equals itself, so it needs its own check.
        if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(out.val)) << c.text;
        else EXPECT_EQ(out.val, c.value) << c.text;
    }
    // An undefined input gives 0 here, where standard JavaScript would give NaN.
    RValue u, out;
    EXPECT_EQ(F_JS_ToNumber(&out, &u, false), 0);
    EXPECT_EQ(out.val, 0);
}

} // namespace
