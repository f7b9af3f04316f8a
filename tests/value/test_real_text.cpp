// The printed text of reals: the printer's own integer and two-decimal routines must give exactly
// the text the C library gives ("%" PRId64 for whole numbers in the signed 64-bit range, "%.2f" for
// every other finite value), for every double.
#include "runner/value/RealCast.h"
#include "runner/value/RealText.h"
#include <gtest/gtest.h>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The text as the C library writes it, the way the printer chose its format.
std::string LibraryRealText(double d)
{
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    char text[400];
    int64_t whole = Real_TruncToInt64(d);
    if (double(whole) == d) std::snprintf(text, sizeof text, "%" PRId64, whole);
    else std::snprintf(text, sizeof text, "%.2f", d);
    return text;
}

std::string RealText(double d)
{
    char text[kRealTextSize + 16];
    std::memset(text, '#', sizeof text);
    char* end = Real_WriteText(text, d);
    EXPECT_LE(size_t(end - text), kRealTextSize);
    EXPECT_EQ(end[0], '#') << "wrote past its end";
    return std::string(text, end);
}

double FromBits(uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

TEST(RealTextTest, EdgeValues)
{
    const double kMin = std::numeric_limits<double>::denorm_min();
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {3.0, "3"},
        {-42.0, "-42"},
        {2.5, "2.50"},
        {0.1, "0.10"},
        {0.125, "0.12"},   // exact tie: to even
        {0.375, "0.38"},   // exact tie: to even
        {-0.125, "-0.12"},
        {0.625, "0.62"},
        {2.675, "2.67"},   // stored just below the tie
        {1.005, "1.00"},   // stored just below the tie
        {1.015, "1.01"},
        {0.005, "0.01"},   // stored just above the tie
        {0.995, "0.99"},
        {9.995, "9.99"},
        {99.999, "100.00"},
        {-99.999, "-100.00"},
        {0.001, "0.00"},
        {-0.001, "-0.00"},
        {-0.005, "-0.01"},
        {1e15 + 0.005, "1000000000000000"}, // the nearest double is whole
        {1e15 + 0.125, "1000000000000000.12"},
        {1e15 + 0.375, "1000000000000000.38"},
        {4503599627370495.5, "4503599627370495.50"}, // the last doubles with a fraction
        {-4503599627370495.5, "-4503599627370495.50"},
        {4503599627370496.0, "4503599627370496"},
        {9007199254740993.0, "9007199254740992"},
        {9223372036854774784.0, "9223372036854774784"},   // the largest double below 2^63
        {-9223372036854775808.0, "-9223372036854775808"}, // -2^63 itself is in range
        {9223372036854775808.0, "9223372036854775808.00"}, // 2^63 is not
        {-9223372036854777856.0, "-9223372036854777856.00"},
        {1e20, "100000000000000000000.00"},
        {std::numeric_limits<double>::max(), nullptr},
        {kMin, "0.00"},
        {-kMin, "-0.00"},
        {std::numeric_limits<double>::min(), "0.00"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Case& c : cases) {
        std::string expected = c.text ? c.text : LibraryRealText(c.value);
        EXPECT_EQ(RealText(c.value), expected) << c.value;
        EXPECT_EQ(LibraryRealText(c.value), expected) << "table row disagrees with the library: " << c.value;
    }
    EXPECT_EQ(RealText(-std::numeric_limits<double>::max()).size(), 313u); // sign, 309 digits, ".00"
}

// Every binary exponent and every sign, with mantissas that are random, nearly all zero or nearly
// all ones (exact ties and whole numbers live there), and the doubles around each hundredth's
// midpoint. Seeded, so a failure repeats; about three million values.
// A wider integer held to the int32 range: kept inside it, the nearer end beyond it.
TEST(RealCastTest, Int64ClampsToTheInt32Ends)
{
    const struct {
        int64_t v;
        int32_t want;
    } cases[] = {
        {0, 0},
        {-7, -7},
        {INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN},
        {int64_t(INT32_MAX) + 1, INT32_MAX},
        {int64_t(INT32_MIN) - 1, INT32_MIN},
        {int64_t(INT32_MAX) + INT32_MAX, INT32_MAX},
        {int64_t(INT32_MIN) + INT32_MIN, INT32_MIN},
        {INT64_MAX, INT32_MAX},
        {INT64_MIN, INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(Int64_ClampToInt32(c.v), c.want) << c.v;
}

TEST(RealTextTest, MatchesTheLibraryForRandomDoubles)
{
    std::mt19937_64 random(0x5eed2675u);
    size_t mismatches = 0;
    auto check = [&](double d) {
        std::string got = RealText(d), want = LibraryRealText(d);
        if (got != want && ++mismatches <= 10) ADD_FAILURE() << "bits " << std::hex << [&] {
            uint64_t b;
            std::memcpy(&b, &d, sizeof b);
            return b;
        }() << ": got " << got << ", want " << want;
    };
    // Any bit pattern at all: every exponent, NaN payloads, subnormals.
    for (int i = 0; i < 200000; ++i) check(FromBits(random()));
    // Exponents where the text changes shape: below a hundredth up to past 2^64.
    for (int i = 0; i < 1500000; ++i) {
        uint64_t bits = random();
        const int exponent = int(bits % 100) - 30; // 2^-30 .. 2^69
        uint64_t mantissa = random() & ((uint64_t(1) << 52) - 1);
        switch ((bits >> 8) % 4) {
        case 0: mantissa &= ~uint64_t(0) << (random() % 53); break;            // trailing zeros
        case 1: mantissa |= (uint64_t(1) << (random() % 53)) - 1; break;       // trailing ones
        default: break;
        }
        const uint64_t sign = (bits >> 20) & 1;
        check(FromBits(sign << 63 | uint64_t(exponent + 1023) << 52 | mantissa));
    }
    // The doubles around k + j/100 + 1/200, the rounding boundaries, for k of every size.
    for (int i = 0; i < 400000; ++i) {
        const double whole = std::ldexp(double(random() >> 11), -int(random() % 53));
        const double tie = std::floor(whole) + double(random() % 100) / 100.0 + 0.005;
        double d = tie;
        for (int step = 0; step < 3; ++step) d = std::nextafter(d, -1e300);
        for (int step = 0; step < 7; ++step, d = std::nextafter(d, 1e300)) check(random() & 1 ? -d : d);
    }
    EXPECT_EQ(mismatches, 0u);
}

} // namespace
