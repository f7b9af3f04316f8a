#include "runner/value/JSNumber.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueHooks.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Decodes one code point. The lead byte decides the length (below 0x80 one byte, 0xF0..0xF7 four,
// else three when bit 5 is set, else two); the text is not validated, but decoding never passes
// the terminating zero. *len receives the bytes used (0 at the end of the text).
uint32_t DecodeUtf8(const unsigned char* p, int* len)
{
    unsigned c = p[0];
    if (c == 0) {
        *len = 0;
        return 0;
    }
    int n;
    uint32_t cp;
    if (c < 0x80) return *len = 1, c;
    if (c >= 0xF0 && c <= 0xF7) n = 4, cp = c & 0x07;
    else if (c & 0x20) n = 3, cp = c & 0x0F;
    else n = 2, cp = c & 0x1F;
    for (int i = 1; i < n; ++i) {
        if (p[i] == 0) {
            *len = i;
            return cp;
        }
        cp = cp << 6 | (p[i] & 0x3F);
    }
    *len = n;
    return cp;
}

// White space of the number conversion: 9..13, 32, U+00A0, U+2028, and code points above U+00A0 in
// the categories Zs, Zl, Zp, Cf, Cs and Co. (Spacing marks, Mc, are not in this table.)
bool IsSpace(uint32_t c)
{
    if ((c >= 9 && c <= 13) || c == 32 || c == 0xA0) return true;
    if (c < 0xA0) return false;
    switch (c) {
    case 0xAD: case 0x61C: case 0x6DD: case 0x70F: case 0x8E2: case 0x1680: case 0x180E:
    case 0x202F: case 0x205F: case 0x3000: case 0xFEFF: case 0x110BD: case 0x110CD: case 0xE0001:
        return true;
    default:
        break;
    }
    return (c >= 0x600 && c <= 0x605) || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || (c >= 0xD800 && c <= 0xF8FF) ||
           (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0x13430 && c <= 0x1343F) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
           (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xF0000 && c <= 0xFFFFD) ||
           (c >= 0x100000 && c <= 0x10FFFD);
}

const unsigned char* SkipSpace(const unsigned char* p)
{
    for (;;) {
        int len;
        uint32_t c = DecodeUtf8(p, &len);
        if (len == 0 || !IsSpace(c)) return p;
        p += len;
    }
}

int HexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Leading white space is skipped; an empty or blank text is 0. "0x"/"0X" is hexadecimal (either
// case of digits) into 64 bits, an int64 result when outside the int32 range or when allowed, else
// a real. "+Infinity", "-Infinity", "Infinity" are the infinities; a sign, a digit or '.' starts a
// standard floating conversion. Anything after the number other than white space gives NaN.
void StringToNumber(RValue* out, const char* text, bool allowInt64)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto* p = SkipSpace(reinterpret_cast<const unsigned char*>(text ? text : ""));
    if (*p == 0) return RValue_SetReal(out, 0.0);
    const unsigned char* end = p;
    double result = nan;
    bool isInt64 = false;
    int64_t whole = 0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        const unsigned char* q = p + 2;
        if (HexDigit(*q) < 0) return RValue_SetReal(out, nan);
        uint64_t v = 0;
        for (; HexDigit(*q) >= 0; ++q) v = v << 4 | uint64_t(HexDigit(*q));
        end = q;
        whole = int64_t(v);
        isInt64 = allowInt64 || whole < INT32_MIN || whole > INT32_MAX;
        result = double(whole);
    } else if (std::strncmp(reinterpret_cast<const char*>(p), "+Infinity", 9) == 0) {
        result = INFINITY, end = p + 9;
    } else if (std::strncmp(reinterpret_cast<const char*>(p), "-Infinity", 9) == 0) {
        result = -INFINITY, end = p + 9;
    } else if (std::strncmp(reinterpret_cast<const char*>(p), "Infinity", 8) == 0) {
        result = INFINITY, end = p + 8;
    } else if (*p == '+' || *p == '-' || *p == '.' || (*p >= '0' && *p <= '9')) {
        char* e = nullptr;
        result = std::strtod(reinterpret_cast<const char*>(p), &e);
        end = reinterpret_cast<const unsigned char*>(e);
        if (end == p) result = nan;
    }
    if (end == p || *SkipSpace(end) != 0) return RValue_SetReal(out, nan);
    if (isInt64) return RValue_SetInt64(out, whole);
    RValue_SetReal(out, result);
}

} // namespace

int F_JS_ToNumber(RValue* out, const RValue* value, bool allowInt64)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        RValue_SetReal(out, value->val);
        return 0;
    case VALUE_INT32:
    case VALUE_REF:
        RValue_SetReal(out, double(int32_t(uint32_t(uint64_t(value->v64)))));
        return 0;
    case VALUE_INT64:
        RValue_SetReal(out, double(value->v64));
        return 0;
    case VALUE_NULL:
    case VALUE_UNDEFINED:
        RValue_SetReal(out, 0.0);
        return 0;
    case VALUE_STRING:
        StringToNumber(out, RValue_StringOrNull(value), allowInt64);
        return 0;
    case VALUE_OBJECT:
        if (!value->obj || !g_ValueObjectHooks.toNumber) return 1;
        return g_ValueObjectHooks.toNumber(out, value->obj, allowInt64);
    default:
        return 0;
    }
}
