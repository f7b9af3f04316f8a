// Text to number parsing, as tables: every case names the text, the strict-parse flag, whether it
// parses and the value written.
#include "runner/value/ParseNumber.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct StrictScope {
    bool old = String_GetStrictParse();
    explicit StrictScope(bool strict) { String_SetStrictParse(strict); }
    ~StrictScope() { String_SetStrictParse(old); }
};

struct NumberCase {
    const char* text;
    bool strict;
    bool ok;
    double value;
};

class ParseNumberTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumberTable, Parses)
{
    const NumberCase& c = GetParam();
    StrictScope scope(c.strict);
    double out = -12345;
    EXPECT_EQ(String_ParseNumber(c.text, &out), c.ok) << c.text;
    if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(out)) << c.text;
    } else {
        EXPECT_EQ(out, c.value) << c.text;
    }
}

const double kPosInf = std::numeric_limits<double>::infinity();
const double kQuietNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Cases, ParseNumberTable, ::testing::Values(
    NumberCase{"0b1010", false, true, 10},
    NumberCase{"0b_1_0", false, true, 2},
    NumberCase{"0x1F", false, true, 31},
    NumberCase{"0xFF_FF", false, true, 65535},
    NumberCase{"0xff_ff", false, true, 255},   // a lower-case group ends the number
    NumberCase{"0xff_ff", true, false, 255},
    NumberCase{"0xFFFFFFFFFFFFFFFF", false, true, -1}, // read unsigned, taken as signed 64-bit
    NumberCase{"1_000", false, true, 1},       // no digit groups in decimal text
    NumberCase{"1_000", true, false, 1},
    NumberCase{"12abc", false, true, 12},
    NumberCase{"12abc", true, false, 12},
    NumberCase{"2.5", true, true, 2.5},
    NumberCase{"-1e3", true, true, -1000},
    NumberCase{"inf", true, true, kPosInf},
    NumberCase{"nan", true, true, kQuietNaN},
    NumberCase{"ref 42", true, true, 42},
    NumberCase{"ref  7", true, true, 7},       // the conversion skips further blanks
    NumberCase{"ref x", false, false, 0},
    NumberCase{"", false, false, 0},
    NumberCase{"0b", false, false, 0},         // nothing after the prefix
    NumberCase{"0x", true, false, 0},
    NumberCase{"abc", false, false, 0},
    NumberCase{"0b12", false, true, 1},
    NumberCase{"0b12", true, false, 1},
    NumberCase{"1_", true, false, 1}));

struct Int64Case {
    const char* text;
    bool strict;
    bool ok;
    int64_t value;
};

class ParseInt64Table : public ::testing::TestWithParam<Int64Case> {};

TEST_P(ParseInt64Table, Parses)
{
    const Int64Case& c = GetParam();
    StrictScope scope(c.strict);
    int64_t out = -12345;
    EXPECT_EQ(String_ParseInt64(c.text, &out), c.ok) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseInt64Table, ::testing::Values(
    Int64Case{"1_000", true, true, 1000},
    Int64Case{"1__000_000", true, true, 1000000},
    Int64Case{"0b1010", true, true, 10},
    Int64Case{"0x7FFFFFFFFFFFFFFF", true, true, INT64_MAX},
    Int64Case{"-5", true, true, -5},            // the two's-complement value of the minus
    Int64Case{"9223372036854775808", true, true, INT64_MIN},
    Int64Case{"12abc", false, true, 12},
    Int64Case{"12abc", true, false, 12},
    Int64Case{"2.5", false, true, 2},
    Int64Case{"2.5", true, false, 2},
    Int64Case{"ref 42", false, false, 0},       // no "ref " case for integers
    Int64Case{"", false, false, 0},
    Int64Case{"0x", false, false, 0},
    Int64Case{"1_", true, true, 1},             // trailing underscores are skipped with nothing after
    Int64Case{"0b_", true, false, 0}));

struct Int32Case {
    const char* text;
    bool strict;
    bool ok;
    int32_t value;
};

class ParseInt32Table : public ::testing::TestWithParam<Int32Case> {};

TEST_P(ParseInt32Table, Parses)
{
    const Int32Case& c = GetParam();
    StrictScope scope(c.strict);
    int32_t out = -12345;
    EXPECT_EQ(String_ParseInt32(c.text, &out), c.ok) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseInt32Table, ::testing::Values(
    Int32Case{"1_000", false, true, 1000},
    Int32Case{"12abc", false, false, 12},       // left-over text always fails, whatever the flag
    Int32Case{"-1", false, true, -1},
    Int32Case{"0x1F", false, true, 31},
    Int32Case{"0xFF_FF", false, true, 65535},
    // The 32-bit standard conversion saturates (as a 32-bit long does) rather than wrapping.
    Int32Case{"3000000000", false, true, INT32_MAX},
    Int32Case{"-3000000000", false, true, INT32_MIN},
    Int32Case{"0xFFFFFFFF", false, true, INT32_MAX},
    Int32Case{"2147483647", false, true, INT32_MAX},
    // A digit group that overflows 32 bits: the scaled product takes the integer indefinite value.
    Int32Case{"100000_00000", false, true, INT32_MIN},
    Int32Case{"", false, false, 0},
    Int32Case{"x", false, false, 0}));

TEST(ParseBool, Table)
{
    struct Case {
        const char* text;
        bool ok;
        bool value;
    } cases[] = {
        {"TRUE", true, true}, {"true", true, true}, {"False", true, false}, {"0.7", true, true},
        {"0.5", true, false}, {"1", true, true},    {"yes", false, false},  {"", false, false},
    };
    for (const Case& c : cases) {
        bool out = false;
        EXPECT_EQ(String_ParseBool(c.text, &out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }
    bool untouched = true;
    EXPECT_FALSE(String_ParseBool("maybe", &untouched));
    EXPECT_TRUE(untouched); // failure leaves the output alone
}

TEST(ParseNumber, NullTextFails)
{
    double d = 1;
    int64_t l = 1;
    int32_t i = 1;
    bool b = true;
    EXPECT_FALSE(String_ParseNumber(nullptr, &d));
    EXPECT_FALSE(String_ParseInt64(nullptr, &l));
    EXPECT_FALSE(String_ParseInt32(nullptr, &i));
    EXPECT_FALSE(String_ParseBool(nullptr, &b));
    EXPECT_EQ(d, 0);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(i, 0);
}

} // namespace
