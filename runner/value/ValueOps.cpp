/*
 * Implements the arithmetic operators of values. The work is done in place on the left operand,
 * whose kind is switched on first and whose number may be widened to int64 or real before the
 * right operand is applied; the binary forms copy the left operand and run the in-place routine on
 * the copy. Integer results wrap, strings are joined by +, repeated by * and parsed as numbers by
 * the other operators. Operand kinds that do not fit are reported through VM_Error or
 * RValue_InvalidTypeError, and when the report returns the operation simply ends.
 */
#include "runner/value/ValueOps.h"
#include "runner/value/Error.h"
#include "runner/value/TextBuilder.h"
#include "runner/value/ValueConvert.h"
#include "runner/platform/MemoryManager.h"
#include <cmath>
#include <cstring>

namespace {

// Reads a real directly and leaves parsing, casting and error reports for other kinds to
// RValue_ToReal.
inline double RealOf(const RValue* b) { return RValue_Kind(b) == VALUE_REAL ? b->val : RValue_ToReal(b); }

// Stores the bits with a clear high half: -1 becomes 0x00000000FFFFFFFF. The kind is not touched,
// so a must already be an int32.
inline void SetInt32Bits(RValue* a, int32_t n) { a->v64 = int64_t(uint32_t(n)); }
// Keeps the low 32 bits: 2147483647 + 1, computed in 64 bits, comes out as -2147483648.
inline int32_t Wrap32(int64_t n) { return int32_t(uint32_t(uint64_t(n))); }
// The 64-bit helpers compute in unsigned arithmetic, where overflow wraps; signed overflow would
// be undefined behaviour.
inline int64_t Add64(int64_t x, int64_t y) { return int64_t(uint64_t(x) + uint64_t(y)); }
inline int64_t Sub64(int64_t x, int64_t y) { return int64_t(uint64_t(x) - uint64_t(y)); }
inline int64_t Mul64(int64_t x, int64_t y) { return int64_t(uint64_t(x) * uint64_t(y)); }

// Turns an int32, int64 or bool operand into a real of the same number, in place.
void BecomeReal(RValue* a)
{
    switch (RValue_Kind(a)) {
    case VALUE_INT32: a->val = double(a->v32); break;
    case VALUE_INT64: a->val = double(a->v64); break;
    default: break; // bool and real already hold a double
    }
    // The kind is changed last because the switch above needs the old one to know how to read the
    // payload.
    a->kind = VALUE_REAL;
}

// Expects an int32. Reading v32 and not v64 restores the sign that SetInt32Bits leaves out of the
// high half: a payload of 0x00000000FFFFFFFB becomes -5, not 4294967291.
void BecomeInt64(RValue* a)
{
    a->v64 = int64_t(a->v32);
    a->kind = VALUE_INT64;
}

// Integer quotient and remainder truncate toward zero; the most negative value divided by -1 gives
// itself (the quotient wraps) and a remainder of 0, where the hardware division would trap.
inline int32_t Div32(int32_t x, int32_t y) { return y == -1 ? Wrap32(-int64_t(x)) : x / y; }
// The divisor must not be 0; the callers test for that first. Otherwise the remainder takes the
// sign of x: -7 divided by 2 gives -3, remainder -1.
inline int32_t Mod32(int32_t x, int32_t y) { return y == -1 ? 0 : x % y; }
inline int64_t Div64(int64_t x, int64_t y) { return y == -1 ? Sub64(0, x) : x / y; }
inline int64_t Mod64(int64_t x, int64_t y) { return y == -1 ? 0 : x % y; }

// The text and byte length of a string value (null record or text: empty).
inline const char* TextOf(const RValue* v, uint32_t* len)
{
    if (RValue_Kind(v) == VALUE_STRING && v->str && v->str->text) {
        *len = SharedString_Length(v->str);
        return v->str->text;
    }
    *len = 0;
    return "";
}

// a's text followed by b's text as a new record (count 1); a's old reference is dropped.
void Concatenate(RValue* a, const RValue* b)
{
    // Both texts are looked up and copied before a is given its new record, so a += a works: the
    // old text is still there while it is read twice.
    uint32_t la, lb;
    const char* ta = TextOf(a, &la);
    const char* tb = TextOf(b, &lb);
    uint64_t len = uint64_t(la) + lb;
    // The length has to leave bit 31 of the record free, as that bit marks constant text. The sum
    // is formed in 64 bits so that it cannot wrap past this test. On either error a keeps its old
    // text.
    if (len > 0x7FFFFFFE) {
        VM_Error("unable to add strings: the result is too long");
        return;
    }
    auto* text = static_cast<char*>(MemoryManager_Alloc(len + 1, __FILE__, __LINE__, false));
    if (!text) {
        VM_Error("unable to add strings: out of memory");
        return;
    }
    std::memcpy(text, ta, la);
    std::memcpy(text + la, tb, lb);
    text[len] = '\0';
    RValue_SetStringAdopt(a, text, uint32_t(len));
}

// number * string: b's text repeated int32(a) times (empty for n <= 0 or a missing text).
void Repeat(RValue* a, const RValue* b)
{
    // The count is taken before a is overwritten with the result. It goes through the int32
    // conversion, so an int64 of 4294967298 repeats the text twice.
    int32_t n = RValue_ToInt32(a);
    uint32_t len;
    const char* text = TextOf(b, &len);
    TextBuilder builder{};
    if (n > 0 && len > 0) {
        // Reserving the whole result at once means the appends in the loop never move the block or
        // run out of room. For 3 times "ab" the request is 6 bytes, which gives a block of 9.
        if (!TextBuilder_Reserve(&builder, int64_t(n) * len)) {
            VM_Error("unable to repeat string: the result is too long");
            return;
        }
        for (int32_t i = 0; i < n; ++i) TextBuilder_Append(&builder, text, len);
    }
    // The length is read first because detaching sets it to zero.
    uint32_t total = uint32_t(builder.length);
    char* block = TextBuilder_Detach(&builder);
    // No block exists when the count or the text was empty; a still has to turn from a number into
    // a string.
    if (block) RValue_SetStringAdopt(a, block, total);
    else RValue_SetString(a, "");
}

// Only reports; a is left as it was.
void NumberToString(RValue* a) { VM_Error("unable to add a number to string"); (void)a; }

} // namespace

// Printed operand texts go into builders that are freed even when the report unwinds.
void RValue_InvalidTypeError(const char* op, const RValue* a, const RValue* b)
{
    // Freeing in a destructor covers both ways out of VM_Error, a normal return and an unwinding
    // exception.
    struct Guard {
        TextBuilder t{};
        ~Guard() { TextBuilder_Free(&t); }
    } lhs, rhs;
    TextBuilder_AppendValue(&lhs.t, a);
    TextBuilder_AppendValue(&rhs.t, b);
    VM_Error("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op, TextBuilder_Text(&lhs.t),
             int(RValue_Kind(a)), TextBuilder_Text(&rhs.t), int(RValue_Kind(b)));
}

void RValue_AddAssign(RValue* a, const RValue* b)
{
    uint32_t kb = RValue_Kind(b);
    switch (RValue_Kind(a)) {
    case VALUE_STRING:
        if (kb == VALUE_STRING) Concatenate(a, b);
        else NumberToString(a);
        return;
    case VALUE_INT32:
        if (kb == VALUE_REAL) {
            BecomeReal(a);
            a->val += b->val;
        } else if (kb == VALUE_INT64) {
            // Widening before the sum lets it pass the int32 range: 2147483647 + int64 1 gives
            // 2147483648.
            BecomeInt64(a);
            a->v64 = Add64(a->v64, b->v64);
        } else {
            int32_t n = RValue_ToInt32(b);
            // The sum of two int32 values always fits 64 bits, so only the final cut wraps.
            SetInt32Bits(a, Wrap32(int64_t(a->v32) + n));
        }
        return;
    case VALUE_INT64:
        if (kb == VALUE_REAL) {
            BecomeReal(a);
            a->val += b->val;
        } else {
            int64_t n = RValue_ToInt64(b);
            a->v64 = Add64(a->v64, n);
        }
        return;
    case VALUE_BOOL:
        BecomeReal(a);
        [[fallthrough]];
    case VALUE_REAL: {
        double x = RealOf(b);
        a->val += x;
        return;
    }
    default:
        RValue_InvalidTypeError("+=", a, b);
    }
}

// Follows the kind rules of addition except for strings, which are read as numbers: "10" - "4"
// gives real 6.0.
void RValue_SubAssign(RValue* a, const RValue* b)
{
    uint32_t kb = RValue_Kind(b);
    switch (RValue_Kind(a)) {
    case VALUE_STRING: {
        // Both operands are converted before a is overwritten, since storing the real drops the
        // string and b may be the same value.
        double x = RValue_ToReal(a);
        double y = RealOf(b);
        RValue_SetReal(a, x - y);
        return;
    }
    case VALUE_INT32:
        if (kb == VALUE_REAL) {
            BecomeReal(a);
            a->val -= b->val;
        } else if (kb == VALUE_INT64) {
            BecomeInt64(a);
            a->v64 = Sub64(a->v64, b->v64);
        } else {
            int32_t n = RValue_ToInt32(b);
            SetInt32Bits(a, Wrap32(int64_t(a->v32) - n));
        }
        return;
    case VALUE_INT64:
        if (kb == VALUE_REAL) {
            BecomeReal(a);
            a->val -= b->val;
        } else {
            int64_t n = RValue_ToInt64(b);
            a->v64 = Sub64(a->v64, n);
        }
        return;
    case VALUE_BOOL:
        BecomeReal(a);
        [[fallthrough]];
    case VALUE_REAL: {
        double x = RealOf(b);
        a->val -= x;
        return;
    }
    default:
        RValue_InvalidTypeError("-=", a, b);
    }
}

// Integers stay integers only with an int32 or int64 on the right; a bool there gives a real,
// unlike in addition, so int32 3 times a bool of 1.0 is real 3.0. A string on the right is
// repeated, but a string on the left is an error: 3 * "ab" works, "ab" * 3 does not.
void RValue_MulAssign(RValue* a, const RValue* b)
{
    uint32_t kb = RValue_Kind(b);
    switch (RValue_Kind(a)) {
    case VALUE_INT32:
        if (kb == VALUE_STRING) return Repeat(a, b);
        // The product is exact in 64 bits before it is cut: 65536 * 65536 is 4294967296, whose low
        // half is 0.
        if (kb == VALUE_INT32) return SetInt32Bits(a, Wrap32(int64_t(a->v32) * b->v32));
        if (kb == VALUE_INT64) {
            BecomeInt64(a);
            a->v64 = Mul64(a->v64, b->v64);
            return;
        }
        BecomeReal(a);
        a->val *= RealOf(b);
        return;
    case VALUE_INT64:
        if (kb == VALUE_STRING) return Repeat(a, b);
        if (kb == VALUE_INT32) {
            a->v64 = Mul64(a->v64, int64_t(b->v32));
            return;
        }
        if (kb == VALUE_INT64) {
            a->v64 = Mul64(a->v64, b->v64);
            return;
        }
        // As a real, an int64 beyond 2^53 may be rounded before the product is formed.
        BecomeReal(a);
        a->val *= RealOf(b);
        return;
    case VALUE_BOOL:
        if (kb == VALUE_STRING) return Repeat(a, b);
        BecomeReal(a);
        a->val *= RealOf(b);
        return;
    case VALUE_REAL:
        if (kb == VALUE_STRING) return Repeat(a, b);
        a->val *= RealOf(b);
        return;
    default: // strings and every other kind
        RValue_InvalidTypeError("*=", a, b);
    }
}

// Two integers give a truncated integer, 7 / 2 = 3, while a real on either side gives a real, 7 /
// 2.0 = 3.5. Only an integer zero is reported; a real zero divisor follows floating-point rules
// and gives an infinity or NaN.
void RValue_DivAssign(RValue* a, const RValue* b)
{
    uint32_t kb = RValue_Kind(b);
    switch (RValue_Kind(a)) {
    case VALUE_STRING: {
        double x = RValue_ToReal(a);
        double y = RealOf(b);
        RValue_SetReal(a, x / y);
        return;
    }
    case VALUE_INT32:
        if (kb == VALUE_INT32) {
            // Integer division by zero is undefined in C++, so it is stopped here with a
            // unchanged.
            if (b->v32 == 0) return VM_Error("divide by zero");
            return SetInt32Bits(a, Div32(a->v32, b->v32));
        }
        if (kb == VALUE_INT64) {
            if (b->v64 == 0) return VM_Error("divide by zero");
            // Widening waits until the divisor has passed the zero test, so a reported division
            // leaves a as an int32.
            BecomeInt64(a);
            a->v64 = Div64(a->v64, b->v64);
            return;
        }
        BecomeReal(a);
        a->val /= RealOf(b);
        return;
    case VALUE_INT64:
        if (kb == VALUE_PTR) return RValue_InvalidTypeError("/=", a, b);
        if (kb == VALUE_INT32 || kb == VALUE_INT64) {
            // An int32 divisor is sign-extended through v32, so one 64-bit path serves both
            // integer kinds.
            int64_t y = kb == VALUE_INT32 ? int64_t(b->v32) : b->v64;
            if (y == 0) return VM_Error("divide by zero");
            a->v64 = Div64(a->v64, y);
            return;
        }
        BecomeReal(a);
        a->val /= RealOf(b);
        return;
    case VALUE_BOOL:
        BecomeReal(a);
        [[fallthrough]];
    case VALUE_REAL:
        if (kb == VALUE_PTR) return RValue_InvalidTypeError("/=", a, b);
        a->val /= RealOf(b);
        return;
    default:
        RValue_InvalidTypeError("/=", a, b);
    }
}

namespace {
// fmod with the zero (or NaN) divisor reported before it is taken. False when reported.
inline bool RealMod(double x, double y, double* out)
{
    // fmod would return NaN for either divisor without a word. For the rest its result has the
    // sign of x: -7.5 and 2 give -1.5.
    if (y == 0.0 || std::isnan(y)) {
        VM_Error("unable to mod by 0");
        return false;
    }
    *out = std::fmod(x, y);
    return true;
}
} // namespace

// Differs from division in that a zero divisor is reported for reals too. Integer pairs keep an
// integer kind, -7 % 3 = -1, and mixed operands go through fmod as reals, so int32 7 % 2.5 is real
// 2.0.
void RValue_ModAssign(RValue* a, const RValue* b)
{
    uint32_t kb = RValue_Kind(b);
    double r;
    switch (RValue_Kind(a)) {
    case VALUE_STRING: {
        double x = RValue_ToReal(a);
        double y = RealOf(b);
        // r is set only when RealMod returns true; otherwise a remains the string it was.
        if (RealMod(x, y, &r)) RValue_SetReal(a, r);
        return;
    }
    case VALUE_INT32:
        if (kb == VALUE_PTR) return RValue_InvalidTypeError("%=", a, b);
        if (kb == VALUE_INT32) {
            if (b->v32 == 0) return VM_Error("unable to mod by 0");
            return SetInt32Bits(a, Mod32(a->v32, b->v32));
        }
        if (kb == VALUE_INT64) {
            if (b->v64 == 0) return VM_Error("unable to mod by 0");
            BecomeInt64(a);
            a->v64 = Mod64(a->v64, b->v64);
            return;
        }
        BecomeReal(a);
        if (RealMod(a->val, RealOf(b), &r)) a->val = r;
        return;
    case VALUE_INT64:
        if (kb == VALUE_PTR) return RValue_InvalidTypeError("%=", a, b);
        if (kb == VALUE_INT32 || kb == VALUE_INT64) {
            int64_t y = kb == VALUE_INT32 ? int64_t(b->v32) : b->v64;
            if (y == 0) return VM_Error("unable to mod by 0");
            a->v64 = Mod64(a->v64, y);
            return;
        }
        BecomeReal(a);
        if (RealMod(a->val, RealOf(b), &r)) a->val = r;
        return;
    case VALUE_BOOL:
        BecomeReal(a);
        [[fallthrough]];
    case VALUE_REAL:
        if (kb == VALUE_PTR) return RValue_InvalidTypeError("%=", a, b);
        if (RealMod(a->val, RealOf(b), &r)) a->val = r;
        return;
    default:
        RValue_InvalidTypeError("%=", a, b);
    }
}

namespace {
// Shared body of ++ and --, with delta 1 or -1. Integers wrap and keep their kind, a bool becomes
// a real, and unlike in += a string is parsed and replaced by a real: "5" becomes 6.0.
void Step(RValue* a, int delta, const char* op)
{
    switch (RValue_Kind(a)) {
    case VALUE_STRING: {
        double x = RValue_ToReal(a);
        RValue_SetReal(a, x + delta);
        return;
    }
    case VALUE_INT32: return SetInt32Bits(a, Wrap32(int64_t(a->v32) + delta));
    case VALUE_INT64: a->v64 = Add64(a->v64, delta); return;
    case VALUE_BOOL: BecomeReal(a); [[fallthrough]];
    case VALUE_REAL: a->val += delta; return;
    // There is no right operand, so the report shows a on both sides.
    default: RValue_InvalidTypeError(op, a, a);
    }
}
} // namespace

void RValue_Increment(RValue* a) { Step(a, 1, "++"); }
void RValue_Decrement(RValue* a) { Step(a, -1, "--"); }

// Gives the results of RValue_AddAssign with a real on the right, without building a value for it;
// only the error path needs one, to print it.
void RValue_AddAssignReal(RValue* a, double x)
{
    switch (RValue_Kind(a)) {
    case VALUE_STRING: return NumberToString(a);
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: BecomeReal(a); [[fallthrough]];
    case VALUE_REAL: a->val += x; return;
    default: {
        RValue rhs;
        RValue_InitReal(&rhs, x);
        RValue_InvalidTypeError("+=", a, &rhs);
    }
    }
}

void RValue_AddAssignInt32(RValue* a, int32_t n)
{
    switch (RValue_Kind(a)) {
    case VALUE_STRING: return NumberToString(a);
    case VALUE_INT32: return SetInt32Bits(a, Wrap32(int64_t(a->v32) + n));
    case VALUE_INT64: a->v64 = Add64(a->v64, n); return;
    case VALUE_BOOL: BecomeReal(a); [[fallthrough]];
    case VALUE_REAL: a->val += n; return;
    default: {
        RValue rhs;
        RValue_InitReal(&rhs, double(n));
        RValue_InvalidTypeError("+=", a, &rhs);
    }
    }
}

// An int32 stays an int32 here, whereas RValue_AddAssign with an int64 on the right widens it. The
// addend is cut to 32 bits first: int32 1 plus 4294967298 gives int32 3.
void RValue_AddAssignInt64(RValue* a, int64_t n)
{
    switch (RValue_Kind(a)) {
    case VALUE_STRING: return NumberToString(a);
    case VALUE_INT32: return SetInt32Bits(a, Wrap32(int64_t(a->v32) + Wrap32(n)));
    case VALUE_INT64: a->v64 = Add64(a->v64, n); return;
    case VALUE_BOOL: BecomeReal(a); [[fallthrough]];
    case VALUE_REAL: a->val += double(n); return;
    default: {
        RValue rhs;
        RValue_InitInt64(&rhs, n);
        RValue_InvalidTypeError("+=", a, &rhs);
    }
    }
}

// ---- binary forms ------------------------------------------------------------------------------

namespace {
inline RValue Real(double x)
{
    RValue v;
    RValue_InitReal(&v, x);
    return v;
}
inline RValue Int32(int32_t n)
{
    RValue v;
    // Same layout as SetInt32Bits leaves, with a clear high half.
    v.v64 = int64_t(uint32_t(n));
    v.kind = VALUE_INT32;
    return v;
}
} // namespace

// The operation works on the copy r, so the caller's a is not modified. When an error report
// returns, the result is whatever r held at that point.
RValue RValue_Add(const RValue* a, const RValue* b) { RValue r(*a); RValue_AddAssign(&r, b); return r; }
RValue RValue_Sub(const RValue* a, const RValue* b) { RValue r(*a); RValue_SubAssign(&r, b); return r; }
RValue RValue_Mul(const RValue* a, const RValue* b) { RValue r(*a); RValue_MulAssign(&r, b); return r; }
RValue RValue_Div(const RValue* a, const RValue* b) { RValue r(*a); RValue_DivAssign(&r, b); return r; }
RValue RValue_AddReal(const RValue* a, double x) { RValue r(*a); RValue_AddAssignReal(&r, x); return r; }
RValue RValue_AddFloat(const RValue* a, float x) { RValue r(*a); RValue_AddAssignReal(&r, double(x)); return r; }
// The int32 is wrapped in a value and sent through the general operator, so all its rules apply:
// an int32 stays int32 and a string on the left is reported.
RValue RValue_AddInt32(const RValue* a, int32_t n) { RValue r(*a); RValue b = Int32(n); RValue_AddAssign(&r, &b); return r; }
RValue RValue_SubInt32(const RValue* a, int32_t n) { RValue r(*a); RValue b = Int32(n); RValue_SubAssign(&r, &b); return r; }
RValue RValue_MulInt32(const RValue* a, int32_t n) { RValue r(*a); RValue b = Int32(n); RValue_MulAssign(&r, &b); return r; }
RValue RValue_ModInt32(const RValue* a, int32_t n) { RValue r(*a); RValue b = Int32(n); RValue_ModAssign(&r, &b); return r; }
RValue RValue_MulReal(const RValue* a, double x) { RValue r(*a); RValue b = Real(x); RValue_MulAssign(&r, &b); return r; }
RValue RValue_DivReal(const RValue* a, double x) { RValue r(*a); RValue b = Real(x); RValue_DivAssign(&r, &b); return r; }
// With a string for b the real is a repeat count: 3.0 and "ab" give "ababab".
RValue RValue_RealMul(double x, const RValue* b) { RValue r = Real(x); RValue_MulAssign(&r, b); return r; }
RValue RValue_RealDiv(double x, const RValue* b) { RValue r = Real(x); RValue_DivAssign(&r, b); return r; }
// The integer enters as a real, so the sum is a real even for integer operands: 2 and int32 3 give
// real 5.0, where RValue_AddInt32 would give int32 5. The subtraction and multiplication below
// start the same way.
RValue RValue_Int32Add(int32_t n, const RValue* b) { RValue r = Real(double(n)); RValue_AddAssign(&r, b); return r; }
RValue RValue_Int32Sub(int32_t n, const RValue* b) { RValue r = Real(double(n)); RValue_SubAssign(&r, b); return r; }
RValue RValue_Int32Mul(int32_t n, const RValue* b) { RValue r = Real(double(n)); RValue_MulAssign(&r, b); return r; }
