#include "runner/value/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Decimal digits of a finite non-zero magnitude: digits (no leading or trailing zeros) and decpt,
// with the value = 0.d1d2...dn x 10^decpt. std::to_chars in scientific form without a precision
// yields the shortest digit string that reads back exactly; with a precision, correctly rounded
// digits.
int DecimalDigits(double magnitude, int ndigits, char* digits, int* decpt)
{
    char text[64];
    std::to_chars_result r = ndigits > 0
        ? std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, ndigits - 1)
        : std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
    if (r.ec != std::errc()) return 0;
    *r.ptr = 0;
    int n = 0;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits[n++] = *p;
    int exponent = 0;
    if (*p == 'e') std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
    while (n > 1 && digits[n - 1] == '0') --n; // precision mode may leave trailing zeros
    digits[n] = 0;
    *decpt = exponent + 1;
    return n;
}

// Appends text while room remains (keeping one byte for the terminator).
struct Writer {
    char* p;
    char* end;
    bool ok = true;
    void Put(char c)
    {
        if (p + 1 >= end) { ok = false; return; }
        *p++ = c;
    }
    void Put(const char* s) { while (*s) Put(*s++); }
};

} // namespace

int64_t Double_ExponentClass(const double* value)
{
    uint64_t bits;
    std::memcpy(&bits, value, sizeof bits);
    int64_t exponent = int64_t(bits & 0x7FF0000000000000ull);
    if (exponent == int64_t(0x7FF0000000000000ull)) exponent |= 1;
    return exponent;
}

char* Number_Format(char* buffer, const double* value, int ndigits, size_t bufferSize)
{
    if (!buffer || !value) return nullptr;
    if (bufferSize < size_t(ndigits > 0 ? ndigits : 0) + 10) return nullptr;
    double v = *value;
    Writer w{buffer, buffer + bufferSize};
    if (Double_ExponentClass(value) & 1) {
        if (bufferSize <= 9) return nullptr;
        if (std::isnan(v)) w.Put("NaN");
        else w.Put(v < 0 ? "-Infinity" : "Infinity");
        *w.p = 0;
        return w.p;
    }
    if (v == 0) {
        if (std::signbit(v)) w.Put('-');
        w.Put('0');
        *w.p = 0;
        return w.p;
    }
    char digits[48];
    int decpt = 0;
    int n = DecimalDigits(std::fabs(v), ndigits, digits, &decpt);
    if (n == 0 || bufferSize < size_t(n) + 6) return nullptr;
    if (std::signbit(v)) w.Put('-');
    if (decpt <= -6 || decpt > n + 20) {
        w.Put(digits[0]);
        if (n > 1) {
            w.Put('.');
            w.Put(digits + 1);
        }
        int e = decpt - 1;
        w.Put('e');
        w.Put(e < 0 ? '-' : '+');
        char num[16];
        std::to_chars_result r = std::to_chars(num, num + sizeof num - 1, e < 0 ? -e : e);
        *r.ptr = 0;
        w.Put(num);
    } else if (decpt >= 1) {
        for (int i = 0; i < n; ++i) {
            if (i == decpt) w.Put('.');
            w.Put(digits[i]);
        }
        for (int i = n; i < decpt; ++i) w.Put('0');
    } else {
        w.Put("0.");
        for (int i = 0; i < -decpt; ++i) w.Put('0');
        w.Put(digits);
    }
    if (!w.ok) return nullptr;
    *w.p = 0;
    return w.p;
}
