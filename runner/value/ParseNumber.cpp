#include "runner/value/ParseNumber.h"
#include "runner/value/RealCast.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace {

bool g_strict = false;

// The standard signed conversion of a 32-bit long: the value saturates at the int32 limits on
// overflow (long is 64 bits here, so the 64-bit result is clamped to what a 32-bit long gives).
int32_t StrToLong32(const char* p, const char** end, int base)
{
    char* e = nullptr;
    long long v = std::strtoll(p, &e, base);
    *end = e;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

uint64_t StrToU64(const char* p, const char** end, int base)
{
    char* e = nullptr;
    unsigned long long v = std::strtoull(p, &e, base);
    *end = e;
    return uint64_t(v);
}

bool IsGroupDigit(char c, int base)
{
    if (base == 2) return c == '0' || c == '1';
    if (c >= '0' && c <= '9') return true;
    return base == 16 && c >= 'A' && c <= 'F';
}

// Digit groups after underscores, for the 64-bit routines: value = value x base^n + group, the
// product truncated to 64 bits. Returns the position after the last group (or after trailing
// underscores that no digit follows); read is set when a group was read.
const char* ReadGroups64(const char* p, int base, uint64_t& value, bool& read)
{
    while (*p == '_') {
        while (*p == '_') ++p;
        if (!IsGroupDigit(*p, base)) break;
        const char* e = nullptr;
        uint64_t group = StrToU64(p, &e, base);
        double scale = std::pow(double(base), double(e - p));
        value = Real_TruncToUInt64(double(value) * scale) + group;
        p = e;
        read = true;
    }
    return p;
}

// The same in 32-bit signed arithmetic (wrapping), for the int32 routine.
const char* ReadGroups32(const char* p, int base, int32_t& value, bool& read)
{
    while (*p == '_') {
        while (*p == '_') ++p;
        if (!IsGroupDigit(*p, base)) break;
        const char* e = nullptr;
        int32_t group = StrToLong32(p, &e, base);
        double scale = std::pow(double(base), double(e - p));
        value = int32_t(uint32_t(Real_TruncToInt32(double(value) * scale)) + uint32_t(group));
        p = e;
        read = true;
    }
    return p;
}

int PrefixBase(const char* text)
{
    if (text[0] == '0' && text[1] == 'b') return 2;
    if (text[0] == '0' && text[1] == 'x') return 16;
    return 0;
}

} // namespace

bool String_GetStrictParse() { return g_strict; }
void String_SetStrictParse(bool strict) { g_strict = strict; }

bool String_ParseNumber(const char* text, double* out)
{
    *out = 0.0;
    if (!text) return false;
    const char* start;
    const char* end;
    if (int base = PrefixBase(text)) {
        start = text + 2;
        uint64_t v = StrToU64(start, &end, base);
        bool groups = false;
        const char* digitsEnd = end;
        end = ReadGroups64(end, base, v, groups);
        *out = double(int64_t(v));
        if (digitsEnd == start && !groups) return false;
    } else {
        start = text;
        char* e = nullptr;
        double d = std::strtod(start, &e);
        if (e == start && text[0] == 'r' && text[1] == 'e' && text[2] == 'f' && text[3] == ' ') {
            start = text + 4;
            d = std::strtod(start, &e);
        }
        end = e;
        *out = d;
    }
    if (end == start) return false;
    if (g_strict && *end != '\0') return false;
    return true;
}

bool String_ParseInt64(const char* text, int64_t* out)
{
    *out = 0;
    if (!text) return false;
    int base = PrefixBase(text);
    const char* start = base ? text + 2 : text;
    if (!base) base = 10;
    const char* end = nullptr;
    uint64_t v = StrToU64(start, &end, base);
    bool groups = false;
    const char* digitsEnd = end;
    end = ReadGroups64(end, base, v, groups);
    *out = int64_t(v);
    if (digitsEnd == start && !groups) return false;
    if (g_strict && *end != '\0') return false;
    return true;
}

bool String_ParseInt32(const char* text, int32_t* out)
{
    *out = 0;
    if (!text) return false;
    int base = PrefixBase(text);
    const char* start = base ? text + 2 : text;
    if (!base) base = 10;
    const char* end = nullptr;
    int32_t v = StrToLong32(start, &end, base);
    bool groups = false;
    const char* digitsEnd = end;
    end = ReadGroups32(end, base, v, groups);
    *out = v;
    if (digitsEnd == start && !groups) return false;
    return *end == '\0';
}

bool String_ParseBool(const char* text, bool* out)
{
    if (!text) return false;
    double d;
    if (String_ParseNumber(text, &d)) {
        *out = d > 0.5;
        return true;
    }
    if (strcasecmp(text, "true") == 0) {
        *out = true;
        return true;
    }
    if (strcasecmp(text, "false") == 0) {
        *out = false;
        return true;
    }
    return false;
}
