/*
 * Converts a script value to a number, including the text of strings. F_JS_ToNumber picks the
 * conversion by kind, sends strings to StringToNumber and objects to the toNumber hook.
 * StringToNumber skips white space on both sides with SkipSpace, which decodes UTF-8 one code
 * point at a time and tests each with IsSpace, backed by a sorted range table. A text that is not
 * a number yields NaN and still counts as a successful conversion.
 */
#include "runner/value/JSNumber.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueHooks.h"
#include <cmath>
#include <cstddef>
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
    // The bytes E2 80 A8 show the three-byte path: 0x2, then 0x80, then 0x2028. Bytes 0xF8 to 0xFF
    // have bit 5 set and take it too.
    if (c >= 0xF0 && c <= 0xF7) n = 4, cp = c & 0x07;
    else if (c & 0x20) n = 3, cp = c & 0x0F;
    else n = 2, cp = c & 0x1F;
    for (int i = 1; i < n; ++i) {
        // Stopping short of the zero lets the next decode start on it and report the end, so a
        // cut-off sequence cannot run past the text.
        if (p[i] == 0) {
            *len = i;
            return cp;
        }
        cp = cp << 6 | (p[i] & 0x3F);
    }
    *len = n;
    return cp;
}

// White space of the number conversion: 9..13, 32, U+00A0, U+2028, and the code points above U+00A0
// whose general category is Mc, Zs, Zl, Zp, Cc, Cf, Cs or Co. The ranges below are those categories
// as of Unicode 15.0, merged where they touch, in ascending order.
struct CodeRange {
    uint32_t first, last;
};
constexpr CodeRange kSpaceRanges[] = {
    {0xAD, 0xAD}, {0x600, 0x605}, {0x61C, 0x61C}, {0x6DD, 0x6DD}, {0x70F, 0x70F}, {0x890, 0x891},
    {0x8E2, 0x8E2}, {0x903, 0x903}, {0x93B, 0x93B}, {0x93E, 0x940}, {0x949, 0x94C}, {0x94E, 0x94F},
    {0x982, 0x983}, {0x9BE, 0x9C0}, {0x9C7, 0x9C8}, {0x9CB, 0x9CC}, {0x9D7, 0x9D7}, {0xA03, 0xA03},
    {0xA3E, 0xA40}, {0xA83, 0xA83}, {0xABE, 0xAC0}, {0xAC9, 0xAC9}, {0xACB, 0xACC}, {0xB02, 0xB03},
    {0xB3E, 0xB3E}, {0xB40, 0xB40}, {0xB47, 0xB48}, {0xB4B, 0xB4C}, {0xB57, 0xB57}, {0xBBE, 0xBBF},
    {0xBC1, 0xBC2}, {0xBC6, 0xBC8}, {0xBCA, 0xBCC}, {0xBD7, 0xBD7}, {0xC01, 0xC03}, {0xC41, 0xC44},
    {0xC82, 0xC83}, {0xCBE, 0xCBE}, {0xCC0, 0xCC4}, {0xCC7, 0xCC8}, {0xCCA, 0xCCB}, {0xCD5, 0xCD6},
    {0xCF3, 0xCF3}, {0xD02, 0xD03}, {0xD3E, 0xD40}, {0xD46, 0xD48}, {0xD4A, 0xD4C}, {0xD57, 0xD57},
    {0xD82, 0xD83}, {0xDCF, 0xDD1}, {0xDD8, 0xDDF}, {0xDF2, 0xDF3}, {0xF3E, 0xF3F}, {0xF7F, 0xF7F},
    {0x102B, 0x102C}, {0x1031, 0x1031}, {0x1038, 0x1038}, {0x103B, 0x103C}, {0x1056, 0x1057}, {0x1062, 0x1064},
    {0x1067, 0x106D}, {0x1083, 0x1084}, {0x1087, 0x108C}, {0x108F, 0x108F}, {0x109A, 0x109C}, {0x1680, 0x1680},
    {0x1715, 0x1715}, {0x1734, 0x1734}, {0x17B6, 0x17B6}, {0x17BE, 0x17C5}, {0x17C7, 0x17C8}, {0x180E, 0x180E},
    {0x1923, 0x1926}, {0x1929, 0x192B}, {0x1930, 0x1931}, {0x1933, 0x1938}, {0x1A19, 0x1A1A}, {0x1A55, 0x1A55},
    {0x1A57, 0x1A57}, {0x1A61, 0x1A61}, {0x1A63, 0x1A64}, {0x1A6D, 0x1A72}, {0x1B04, 0x1B04}, {0x1B35, 0x1B35},
    {0x1B3B, 0x1B3B}, {0x1B3D, 0x1B41}, {0x1B43, 0x1B44}, {0x1B82, 0x1B82}, {0x1BA1, 0x1BA1}, {0x1BA6, 0x1BA7},
    {0x1BAA, 0x1BAA}, {0x1BE7, 0x1BE7}, {0x1BEA, 0x1BEC}, {0x1BEE, 0x1BEE}, {0x1BF2, 0x1BF3}, {0x1C24, 0x1C2B},
    {0x1C34, 0x1C35}, {0x1CE1, 0x1CE1}, {0x1CF7, 0x1CF7}, {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x2064},
    {0x2066, 0x206F}, {0x3000, 0x3000}, {0x302E, 0x302F}, {0xA823, 0xA824}, {0xA827, 0xA827}, {0xA880, 0xA881},
    {0xA8B4, 0xA8C3}, {0xA952, 0xA953}, {0xA983, 0xA983}, {0xA9B4, 0xA9B5}, {0xA9BA, 0xA9BB}, {0xA9BE, 0xA9C0},
    {0xAA2F, 0xAA30}, {0xAA33, 0xAA34}, {0xAA4D, 0xAA4D}, {0xAA7B, 0xAA7B}, {0xAA7D, 0xAA7D}, {0xAAEB, 0xAAEB},
    {0xAAEE, 0xAAEF}, {0xAAF5, 0xAAF5}, {0xABE3, 0xABE4}, {0xABE6, 0xABE7}, {0xABE9, 0xABEA}, {0xABEC, 0xABEC},
    {0xD800, 0xF8FF}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0x11000, 0x11000}, {0x11002, 0x11002}, {0x11082, 0x11082},
    {0x110B0, 0x110B2}, {0x110B7, 0x110B8}, {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x1112C, 0x1112C}, {0x11145, 0x11146},
    {0x11182, 0x11182}, {0x111B3, 0x111B5}, {0x111BF, 0x111C0}, {0x111CE, 0x111CE}, {0x1122C, 0x1122E}, {0x11232, 0x11233},
    {0x11235, 0x11235}, {0x112E0, 0x112E2}, {0x11302, 0x11303}, {0x1133E, 0x1133F}, {0x11341, 0x11344}, {0x11347, 0x11348},
    {0x1134B, 0x1134D}, {0x11357, 0x11357}, {0x11362, 0x11363}, {0x11435, 0x11437}, {0x11440, 0x11441}, {0x11445, 0x11445},
    {0x114B0, 0x114B2}, {0x114B9, 0x114B9}, {0x114BB, 0x114BE}, {0x114C1, 0x114C1}, {0x115AF, 0x115B1}, {0x115B8, 0x115BB},
    {0x115BE, 0x115BE}, {0x11630, 0x11632}, {0x1163B, 0x1163C}, {0x1163E, 0x1163E}, {0x116AC, 0x116AC}, {0x116AE, 0x116AF},
    {0x116B6, 0x116B6}, {0x11720, 0x11721}, {0x11726, 0x11726}, {0x1182C, 0x1182E}, {0x11838, 0x11838}, {0x11930, 0x11935},
    {0x11937, 0x11938}, {0x1193D, 0x1193D}, {0x11940, 0x11940}, {0x11942, 0x11942}, {0x119D1, 0x119D3}, {0x119DC, 0x119DF},
    {0x119E4, 0x119E4}, {0x11A39, 0x11A39}, {0x11A57, 0x11A58}, {0x11A97, 0x11A97}, {0x11C2F, 0x11C2F}, {0x11C3E, 0x11C3E},
    {0x11CA9, 0x11CA9}, {0x11CB1, 0x11CB1}, {0x11CB4, 0x11CB4}, {0x11D8A, 0x11D8E}, {0x11D93, 0x11D94}, {0x11D96, 0x11D96},
    {0x11EF5, 0x11EF6}, {0x11F03, 0x11F03}, {0x11F34, 0x11F35}, {0x11F3E, 0x11F3F}, {0x11F41, 0x11F41}, {0x13430, 0x1343F},
    {0x16F51, 0x16F87}, {0x16FF0, 0x16FF1}, {0x1BCA0, 0x1BCA3}, {0x1D165, 0x1D166}, {0x1D16D, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F}, {0xF0000, 0xFFFFD}, {0x100000, 0x10FFFD},
};

// The search below relies on the table being ascending and its ranges apart.
constexpr bool RangesAscend()
{
    // Runs at compile time for the assertion below. Touching ranges such as 1-2 and 3-4 pass; an
    // overlap or a descending range fails the build.
    for (size_t k = 0; k < sizeof kSpaceRanges / sizeof kSpaceRanges[0]; ++k) {
        if (kSpaceRanges[k].first > kSpaceRanges[k].last) return false;
        if (k > 0 && kSpaceRanges[k].first <= kSpaceRanges[k - 1].last) return false;
    }
    return true;
}
static_assert(RangesAscend(), "the white-space ranges must ascend and stay apart");

bool IsSpace(uint32_t c)
{
    if ((c >= 9 && c <= 13) || c == 32 || c == 0xA0) return true;
    // Settles plain ASCII text without a search; the table starts at 0xAD.
    if (c < 0xA0) return false;
    // Binary search over the half-open span lo to hi: a range wholly above c moves hi down, one
    // wholly below moves lo past it, and an empty span means c is not white space.
    size_t lo = 0, hi = sizeof kSpaceRanges / sizeof kSpaceRanges[0];
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (c < kSpaceRanges[mid].first) hi = mid;
        else if (c > kSpaceRanges[mid].last) lo = mid + 1;
        else return true;
    }
    return false;
}

// Returns a pointer to the first byte that is not white space, which is the terminating zero for a
// blank text.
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
    // While end equals p nothing has been read; the check after the branches turns that into NaN,
    // as for "abc".
    const unsigned char* end = p;
    double result = nan;
    bool isInt64 = false;
    int64_t whole = 0;
    // Tested before the decimal branch, since the leading '0' would also match there and strtod
    // would give a double in place of exact 64 bits.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        const unsigned char* q = p + 2;
        // A bare "0x" has no digits and is NaN rather than 0.
        if (HexDigit(*q) < 0) return RValue_SetReal(out, nan);
        uint64_t v = 0;
        // Each digit shifts in four bits: "1F" goes 1, then 31. Past 16 significant digits the
        // highest ones are shifted out.
        for (; HexDigit(*q) >= 0; ++q) v = v << 4 | uint64_t(HexDigit(*q));
        end = q;
        // The bits are taken as signed, so sixteen F digits give -1, which fits int32 and stays a
        // real unless allowInt64 is set; 0xFFFFFFFF is 4294967295 and becomes an int64.
        whole = int64_t(v);
        isInt64 = allowInt64 || whole < INT32_MIN || whole > INT32_MAX;
        result = double(whole);
    } else if (std::strncmp(reinterpret_cast<const char*>(p), "+Infinity", 9) == 0) {
        result = INFINITY, end = p + 9;
    } else if (std::strncmp(reinterpret_cast<const char*>(p), "-Infinity", 9) == 0) {
        result = -INFINITY, end = p + 9;
    } else if (std::strncmp(reinterpret_cast<const char*>(p), "Infinity", 8) == 0) {
        // Needs a branch of its own because the strtod branch admits only a sign, a point or a
        // digit first.
        result = INFINITY, end = p + 8;
    } else if (*p == '+' || *p == '-' || *p == '.' || (*p >= '0' && *p <= '9')) {
        char* e = nullptr;
        result = std::strtod(reinterpret_cast<const char*>(p), &e);
        end = reinterpret_cast<const unsigned char*>(e);
        // strtod leaves e at the start when it finds no number, as for a lone "-".
        if (end == p) result = nan;
    }
    // Only white space may follow: "12 " is 12, "12px" is NaN.
    if (end == p || *SkipSpace(end) != 0) return RValue_SetReal(out, nan);
    // The int64 is stored from whole, since result may have been rounded beyond 2^53.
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
        // Keeps the low 32 bits as a signed number, so a payload of 0xFFFFFFFF gives -1.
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
        // The call reports success even when the text gives NaN; a string without text converts to
        // 0.
        StringToNumber(out, RValue_StringOrNull(value), allowInt64);
        return 0;
    case VALUE_OBJECT:
        // Fails with 1 when there is no object or no installed hook; otherwise the hook's own
        // status is passed on.
        if (!value->obj || !g_ValueObjectHooks.toNumber) return 1;
        return g_ValueObjectHooks.toNumber(out, value->obj, allowInt64);
    default:
        // Reports success with out untouched, so the caller has to put a value in it beforehand.
        return 0;
    }
}
