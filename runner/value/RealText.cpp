#include "runner/value/RealText.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

char* Put(char* out, const char* text, size_t len)
{
    std::memcpy(out, text, len);
    return out + len;
}

// Two decimals of a value below 2^52 in magnitude that is not whole: value = m x 2^-s with s >= 1.
// The result is round(m x 100 / 2^s) with ties to even, computed exactly: m < 2^53 so m x 100 <
// 2^60 fits in 64 bits, and from s = 61 on the half step 2^(s-1) exceeds m x 100, so the value
// rounds to zero hundredths (the sign is still written, as the C library writes -0.00).
char* WriteFixed2(char* out, bool negative, uint64_t m, int s)
{
    uint64_t hundredths = 0;
    if (s <= 60) {
        const uint64_t scaled = m * 100;
        hundredths = scaled >> s;
        const uint64_t rest = scaled & ((uint64_t(1) << s) - 1);
        const uint64_t half = uint64_t(1) << (s - 1);
        if (rest > half || (rest == half && (hundredths & 1))) ++hundredths;
    }
    if (negative) *out++ = '-';
    out = std::to_chars(out, out + 24, hundredths / 100).ptr;
    const unsigned cents = unsigned(hundredths % 100);
    out[0] = '.';
    out[1] = char('0' + cents / 10);
    out[2] = char('0' + cents % 10);
    return out + 3;
}

} // namespace

char* Real_WriteText(char* out, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = int((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    if (biased == 0x7FF) {
        if (fraction) return Put(out, "NaN", 3);
        return negative ? Put(out, "-inf", 4) : Put(out, "inf", 3);
    }
    if (biased == 0) {
        // Zero of either sign prints as 0; subnormals are far below a hundredth.
        if (!fraction) return Put(out, "0", 1);
        return WriteFixed2(out, negative, fraction, 1074);
    }
    const uint64_t m = fraction | (uint64_t(1) << 52);
    const int shift = biased - 1075; // |d| = m x 2^shift
    if (shift >= 0) {
        // Whole. Inside the signed 64-bit range (down to -2^63 itself) it prints as an integer;
        // beyond it in fixed notation, every digit exact.
        if (shift < 11 || (negative && shift == 11 && fraction == 0)) {
            const uint64_t magnitude = m << shift;
            if (negative) *out++ = '-';
            return std::to_chars(out, out + 24, magnitude).ptr;
        }
        return std::to_chars(out, out + kRealTextSize, d, std::chars_format::fixed, 2).ptr;
    }
    const int s = -shift;
    if (s <= 52 && (m & ((uint64_t(1) << s) - 1)) == 0) {
        const uint64_t magnitude = m >> s;
        if (negative) *out++ = '-';
        return std::to_chars(out, out + 24, magnitude).ptr;
    }
    return WriteFixed2(out, negative, m, s);
}
