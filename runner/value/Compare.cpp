/*
 * Compares two script values of possibly different kinds and turns the result into the boolean
 * operators of compiled code. RValue_Compare folds each kind into a small code, deals with unset
 * operands, then switches on the pair to pick a rule: tolerant real difference, exact integer
 * sign, text parsing or identity. The boolean routines call it with Math_Epsilon, and the forms
 * taking a plain integer wrap it in a temporary value first. Tests for == pass ordering as false,
 * so a text that fails to parse simply makes them false.
 */
#include "runner/value/Compare.h"
#include "runner/value/Error.h"
#include "runner/value/ParseNumber.h"
#include "runner/value/RValue.h"
#include "runner/value/RealCast.h"
#include <cmath>

double Math_Epsilon = 1e-05;

namespace {

// Kind codes of the rule table: the kinds up to 15 keep their number, every other kind below unset
// shares one code, unset has its own.
constexpr uint32_t kOther = 16;
// Has to stay below 32, because P gives each code five bits.
constexpr uint32_t kUnset = 17;

inline uint32_t Code(const RValue* v)
{
    uint32_t k = v->kind & kKindMask;
    if (k == VALUE_UNSET) return kUnset;
    return k <= 15 ? k : kOther;
}

// The order of the pair matters: P(1, 2) is 34 and P(2, 1) is 65, so the switch needs a label for
// both directions.
constexpr uint32_t P(uint32_t a, uint32_t b) { return a << 5 | b; }

// A kind named here must be 15 or lower, since Code turns higher ones into kOther and their labels
// would never match.
enum : uint32_t {
    R = VALUE_REAL, S = VALUE_STRING, A = VALUE_ARRAY, Ptr = VALUE_PTR, U = VALUE_UNDEFINED, O = VALUE_OBJECT,
    I = VALUE_INT32, L = VALUE_INT64, B = VALUE_BOOL, F = VALUE_REF,
};

inline int32_t CompareLow32(const RValue* v) { return int32_t(uint32_t(uint64_t(v->v64))); }

template <class T> inline int Sign(T a, T b) { return a < b ? -1 : (a > b ? 1 : 0); }

// 0 within the tolerance, else the sign; a NaN difference gives 1.
inline int Tolerant(double d, double epsilon)
{
    if (std::fabs(d) <= epsilon) return 0;
    return d < 0 ? -1 : 1;
}

inline const char* Text(const RValue* v)
{
    return (v->kind == VALUE_STRING && v->str) ? v->str->text : nullptr;
}

// Byte-wise comparison as unsigned bytes; a missing text equals a missing or empty text and is
// above a non-empty text, whichever side it is on.
int CompareTexts(const char* a, const char* b)
{
    if (!a || !b) {
        const char* present = a ? a : b;
        return (!present || present[0] == '\0') ? 0 : 1;
    }
    // Unsigned bytes put 0xC3 above 'z' (0x7A); as a signed char it would be negative and sort
    // below.
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    while (*pa && *pa == *pb) ++pa, ++pb;
    return *pa < *pb ? -1 : (*pa > *pb ? 1 : 0);
}

int RealVsText(double a, const RValue* textValue, double epsilon, bool ordering, bool textFirst)
{
    bool failed = false;
    const char* t = Text(textValue);
    double parsed = String_ToReal(t ? t : "", ordering, &failed);
    // An unreadable text gives 1 whichever side it is on, so it is unequal to every number.
    if (failed) return 1;
    // The sign must follow the operand order: text "10" before 7 gives 3 and so 1, after it -3 and
    // so -1.
    double d = textFirst ? parsed - a : a - parsed;
    // Only infinities of the same sign subtract to NaN here, and they count as equal.
    if (std::isnan(d) && std::isinf(a) && std::isinf(parsed)) d = 0;
    return Tolerant(d, epsilon);
}

bool ParseTextInt64(const RValue* textValue, bool ordering, int64_t* out)
{
    bool failed = false;
    const char* t = Text(textValue);
    *out = String_ToInt64(t ? t : "", ordering, &failed);
    return !failed;
}

bool ParseTextBool(const RValue* textValue, bool ordering, int* out)
{
    bool failed = false;
    const char* t = Text(textValue);
    *out = String_ToBool(t ? t : "", ordering, &failed) ? 1 : 0;
    return !failed;
}

inline bool IsPlainOrderable(uint32_t c) { return c == R || c == O || c == I || c == L || c == B || c == F; }

} // namespace


double String_ToReal(const char* text, bool report, bool* failed)
{
    double d = 0.0;
    *failed = !String_ParseNumber(text, &d);
    if (*failed && report) VM_Error("unable to convert string \"%s\" to float", text ? text : "");
    return d;
}

int64_t String_ToInt64(const char* text, bool report, bool* failed)
{
    int64_t n = 0;
    *failed = !String_ParseInt64(text, &n);
    if (*failed && report) VM_Error("unable to convert string \"%s\" to int64", text ? text : "");
    return n;
}

bool String_ToBool(const char* text, bool report, bool* failed)
{
    bool b = false;
    *failed = !String_ParseBool(text, &b);
    if (*failed && report) VM_Error("unable to convert string \"%s\" to bool", text ? text : "");
    return b;
}

// The rule is chosen by the pair of kind codes through one switch (a jump table); the unset pairs
// are tested first.
int RValue_Compare(const RValue* a, const RValue* b, double epsilon, bool ordering)
{
    uint32_t ka = Code(a), kb = Code(b);
    if (ka == kUnset || kb == kUnset) {
        uint32_t other = ka == kUnset ? kb : ka;
        // Reported even for ==, whatever the ordering flag says. A string, pointer or undefined
        // against unset skips the report and is merely different, 1.
        if (other == kUnset || other == A || IsPlainOrderable(other)) {
            VM_Error("Cannot compare unset variables");
            return 0;
        }
        return ka == R ? -1 : 1;
    }
    switch (P(ka, kb)) {
    // ---- numbers
    case P(R, R): case P(R, B): case P(B, R): case P(B, B): {
        double d = a->val - b->val;
        // Infinities of the same sign become 0. A NaN operand becomes twice the tolerance, 2e-05
        // at the starting epsilon, which Tolerant turns into 1, so NaN does not equal even itself.
        if (std::isnan(d)) d = (std::isinf(a->val) && std::isinf(b->val)) ? 0.0 : 2 * epsilon;
        return Tolerant(d, epsilon);
    }
    case P(R, I): case P(R, F):
        // Both sides go through single precision, so an int32 of 16777217 takes part as 16777216.
        return Tolerant(double(Real_ToFloat(a->val) - float(CompareLow32(b))), epsilon);
    case P(I, R): case P(F, R):
        return Tolerant(double(float(CompareLow32(a)) - Real_ToFloat(b->val)), epsilon);
    case P(R, L):
        return Tolerant(a->val - double(b->v64), epsilon);
    case P(L, R):
        return Tolerant(double(a->v64) - b->val, epsilon);
    case P(I, I): case P(I, F): case P(F, I):
        // A reference meets an int32 by its low 32 bits alone, whereas two references below
        // compare all 64: 0x100000005 equals int32 5 but not the reference 0x200000005.
        return Sign(CompareLow32(a), CompareLow32(b));
    case P(I, L): case P(F, L):
        return Sign(int64_t(CompareLow32(a)), b->v64);
    case P(L, I): case P(L, F):
        return Sign(a->v64, int64_t(CompareLow32(b)));
    case P(L, L): case P(F, F):
        return Sign(a->v64, b->v64);
    case P(B, I): case P(B, F):
        return Sign(Real_TruncToInt32(a->val), CompareLow32(b));
    case P(I, B): case P(F, B):
        return Sign(CompareLow32(a), Real_TruncToInt32(b->val));
    case P(B, L):
        return Sign(Real_TruncToInt64(a->val), b->v64);
    case P(L, B):
        return Sign(a->v64, Real_TruncToInt64(b->val));

    // ---- strings
    case P(S, S):
        return CompareTexts(Text(a), Text(b));
    case P(R, S):
        return RealVsText(a->val, b, epsilon, ordering, false);
    case P(S, R):
        return RealVsText(b->val, a, epsilon, ordering, true);
    case P(S, I): case P(S, F): {
        int64_t n;
        if (!ParseTextInt64(a, ordering, &n)) return 1;
        // The parsed number is cut to 32 bits to match the other side, so "4294967301" (2^32 + 5)
        // equals int32 5.
        return Sign(int32_t(uint32_t(uint64_t(n))), CompareLow32(b));
    }
    case P(I, S): case P(F, S): {
        int64_t n;
        if (!ParseTextInt64(b, ordering, &n)) return 1;
        return Sign(CompareLow32(a), int32_t(uint32_t(uint64_t(n))));
    }
    case P(S, L): {
        int64_t n;
        if (!ParseTextInt64(a, ordering, &n)) return 1;
        return Sign(n, b->v64);
    }
    case P(L, S): {
        int64_t n;
        if (!ParseTextInt64(b, ordering, &n)) return 1;
        return Sign(a->v64, n);
    }
    case P(S, B): {
        int n;
        if (!ParseTextBool(a, ordering, &n)) return 1;
        return Sign(n, int(Real_TruncToInt32(b->val)));
    }
    case P(B, S): {
        int n;
        if (!ParseTextBool(b, ordering, &n)) return 1;
        return Sign(int(Real_TruncToInt32(a->val)), n);
    }

    // ---- arrays, undefined, pointers and objects
    case P(A, R): case P(A, O): case P(A, I): case P(A, L): case P(A, B): case P(A, F):
    case P(R, A): case P(O, A): case P(I, A): case P(L, A): case P(B, A): case P(F, A):
        // Ordering an array against a number or object is an error, while == just finds them
        // different.
        if (ordering) VM_Error("Illegal array use");
        return 1;
    case P(A, A):
        // Identity of the storage, not of the contents; two arrays without storage are different.
        return (a->arr && a->arr == b->arr) ? 0 : 1;
    case P(A, U):
        // An array without storage equals undefined.
        return a->arr ? 1 : 0;
    case P(U, A):
        return b->arr ? 1 : 0;
    case P(U, U):
        return 0;
    case P(U, R): case P(U, O): case P(U, I): case P(U, L): case P(U, B): case P(U, F):
    case P(R, U): case P(O, U): case P(I, U): case P(L, U): case P(B, U): case P(F, U):
        // Makes every ordering test and == false, and != true.
        return -2;
    case P(Ptr, Ptr): case P(O, O): {
        uintptr_t pa = uintptr_t(a->ptr), pb = uintptr_t(b->ptr);
        if (pa == pb) return 0;
        // The lower address ranks above: 0x1000 against 0x2000 gives 1.
        return pa < pb ? 1 : -1;
    }
    default:
        // Pairs without a rule are never equal, even two values that share kOther. A real on the
        // left gives -1, and 1 comes back for the rest.
        return ka == R ? -1 : 1;
    }
}

bool RValue_Less(const RValue* a, const RValue* b)
{
    int r = RValue_Compare(a, b, Math_Epsilon, true);
    // The -2 test is needed because -2 is itself below zero and would otherwise pass as less.
    return r != -2 && r < 0;
}
bool RValue_LessEqual(const RValue* a, const RValue* b)
{
    int r = RValue_Compare(a, b, Math_Epsilon, true);
    return r != -2 && r <= 0;
}
bool RValue_Greater(const RValue* a, const RValue* b)
{
    int r = RValue_Compare(a, b, Math_Epsilon, true);
    return r != -2 && r > 0;
}
bool RValue_GreaterEqual(const RValue* a, const RValue* b)
{
    int r = RValue_Compare(a, b, Math_Epsilon, true);
    return r != -2 && r >= 0;
}
bool RValue_Equal(const RValue* a, const RValue* b)
{
    // Two reals or two references (the counts and instance ids most tests compare) need none of the
    // general comparison: the answer is the one it gives them.
    const uint32_t ka = RValue_Kind(a), kb = RValue_Kind(b);
    if (ka == VALUE_REAL && kb == VALUE_REAL) {
        const double d = a->val - b->val;
        // A NaN difference falls through to RValue_Compare, which still finds infinities of the
        // same sign equal.
        if (!std::isnan(d)) return std::fabs(d) <= Math_Epsilon;
    }
    if (ka == VALUE_REF && kb == VALUE_REF) return a->v64 == b->v64;
    return RValue_Compare(a, b, Math_Epsilon, false) == 0;
}
bool RValue_NotEqual(const RValue* a, const RValue* b) { return !RValue_Equal(a, b); }

namespace {
// Every int32 is exact as a double, and a real operand is then compared with the tolerance:
// 5.000001 equals 5 at the starting epsilon.
inline RValue RealOf(int32_t n)
{
    RValue v;
    RValue_InitReal(&v, double(n));
    return v;
}
// Keeps all 64 bits, so an int64 operand is compared exactly rather than through a double.
inline RValue Int64Of(int64_t n)
{
    RValue v;
    RValue_InitInt64(&v, n);
    return v;
}
} // namespace

bool RValue_EqualInt32(const RValue* a, int32_t b) { RValue t = RealOf(b); return RValue_Equal(a, &t); }
bool RValue_NotEqualInt32(const RValue* a, int32_t b) { RValue t = RealOf(b); return RValue_NotEqual(a, &t); }
bool RValue_LessInt32(const RValue* a, int32_t b) { RValue t = RealOf(b); return RValue_Less(a, &t); }
bool RValue_LessEqualInt32(const RValue* a, int32_t b) { RValue t = RealOf(b); return RValue_LessEqual(a, &t); }
bool RValue_GreaterInt32(const RValue* a, int32_t b) { RValue t = RealOf(b); return RValue_Greater(a, &t); }
bool RValue_GreaterEqualInt32(const RValue* a, int32_t b) { RValue t = RealOf(b); return RValue_GreaterEqual(a, &t); }
bool RValue_EqualInt64(const RValue* a, int64_t b) { RValue t = Int64Of(b); return RValue_Equal(a, &t); }
bool RValue_NotEqualInt64(const RValue* a, int64_t b) { RValue t = Int64Of(b); return RValue_NotEqual(a, &t); }
