// Arithmetic, logic, conversion and comparison instructions. These are the interpreter's own rules
// (which string/number mixtures are allowed differs from the value operators of compiled code).
// Operands: R is the top item (type T1), L the item below it (type T2); both are popped and the
// result pushed in their place, as a 16-byte value when either operand was a value.
#include "runner/vm/VM_Internal.h"
#include "runner/value/RealCast.h"
#include "runner/value/Compare.h"
#include "runner/value/ParseNumber.h"
#include "runner/gc/ScriptObject.h"
#include "runner/platform/MemoryManager.h"
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <strings.h>

namespace {

// Working types the handlers branch on once the encoded operand type and the kind inside a 16-byte
// value have been reduced to one tag. W_P, W_U and W_ARR arise in comparisons alone, from ReadSet:
// W_P covers pointers and objects, and W_U also stands for an item of no known kind.
enum WT : uint8_t { W_D, W_I, W_L, W_S, W_B, W_F, W_P, W_U, W_ARR };

// The tag t says which member holds the operand; the rest keep their zero defaults. There is no
// destructor, so a path that leaves Binary has to drop a string through ReleaseOpnd, unlike
// SetOpnd below, which releases itself.
struct Opnd {
    WT t = W_D;
    double d = 0;
    int32_t i = 0;
    int64_t l = 0;
    float f = 0;
    SharedString* s = nullptr;
    bool owned = false; // s holds a reference to release
};

// A W_B result travels in i. A string in s is a reference without an owner: PushResult hands it to
// the stack slot, and a path that does not push the result must release it.
struct Res {
    WT t = W_D;
    double d = 0;
    int32_t i = 0;
    int64_t l = 0;
    SharedString* s = nullptr;
};

// A null record and a null text both read as the empty string, so parsing and error messages need
// no null test.
const char* TextOf(const SharedString* s) { return s && s->text ? s->text : ""; }

// Clears s and owned after the release, which makes a second call on the same operand harmless.
void ReleaseOpnd(Opnd& o)
{
    if (o.owned && o.s) SharedString_Release(o.s);
    o.s = nullptr;
    o.owned = false;
}

// Parses a string operand for numeric use; reports through VM_Error and stops with the handler's
// text when it is not a number.
double ParseOrFail(VMExec* run, const char* name, int which, bool varR, const SharedString* s)
{
    double d = 0;
    if (!String_ParseNumber(TextOf(s), &d)) {
        VM_Error("unable to convert string \"%s\" to float", TextOf(s));
        // Only a string that came out of a value on top of the stack, in DoDiv or DoRem, gets the
        // ":1:" wording; the other cases get "::".
        if (varR && which == 1 && (strcmp(name, "DoDiv") == 0 || strcmp(name, "DoRem") == 0))
            VM_Fatal(run, "%s :1: Execution Engine - Cannot operate on string type", name);
        else
            VM_Fatal(run, "%s :: Execution Engine - Cannot operate on string type", name);
    }
    // Also reached after a failed parse when both reports return, as they can during a watch
    // evaluation, so callers must expect a number here even then.
    return d;
}

// Selects error wording and nothing else: Mul reports the bare text without a handler name, and
// Shl uses the "DoShl ::" form for the top operand.
enum class ErrStyle { Normal, Mul, Shl };

// Reads one operand of a two-operand instruction. keepString: strings stay strings (add, mul,
// set); otherwise they are parsed into a double.
Opnd ReadOperand(VMExec* run, const char* name, int which, uint32_t type, const uint8_t* p, bool keepString,
                 ErrStyle style)
{
    Opnd o;
    // The type codes are shared by the whole instruction set here: 0 double, 1 float, 2 int32, 3
    // int64, 4 boolean, 5 a 16-byte value, 6 and 7 a string reference.
    switch (type) {
    case 0: o.t = W_D; o.d = VM_Get<double>(p); break;
    case 1: o.t = W_F; o.f = VM_Get<float>(p); break;
    case 2: o.t = W_I; o.i = VM_Get<int32_t>(p); break;
    case 3: o.t = W_L; o.l = VM_Get<int64_t>(p); break;
    case 4: o.t = W_B; o.i = VM_Get<int32_t>(p); break;
    case 6:
    case 7:
        o.t = W_S;
        o.s = VM_Get<SharedString*>(p);
        // The instruction consumes the stack item, so its reference now belongs to the operand.
        o.owned = true;
        break;
    case 5: {
        VMVal v;
        v.Load(p);
        RValue* r = v.v();
        const char* err = nullptr;
        switch (v.Kind()) {
        case VALUE_REAL:
        // A boolean inside a value carries its payload as a double and is treated as a plain
        // number from here on. W_B therefore comes from type code 4 alone, and the logical branch
        // in Binary never sees a boolean that was held in a value.
        case VALUE_BOOL: o.t = W_D; o.d = r->val; break;
        case VALUE_INT32: o.t = W_I; o.i = r->v32; break;
        case VALUE_INT64: o.t = W_L; o.l = r->v64; break;
        case VALUE_STRING: o.t = W_S; o.s = r->str; o.owned = true; break;
        case VALUE_ARRAY: err = (style == ErrStyle::Mul && which == 2) ? "Variable is malformed" : "illegal array use"; break;
        case VALUE_PTR: err = "illegal pointer use"; break;
        case VALUE_UNDEFINED: err = "undefined value"; break;
        default: err = style == ErrStyle::Mul ? "Variable is malformed" : "Malformed variable"; break;
        }
        if (err) {
            if (style == ErrStyle::Mul) VM_Fatal(run, "%s", err);
            else if (style == ErrStyle::Shl && which == 1) VM_Fatal(run, "DoShl :: %s", err);
            else VM_Fatal(run, "%s :%d: %s", name, which, err);
            // If the report returns, the operand counts as the double 0, so the instruction can
            // still finish with a result of the right shape.
            o.t = W_D;
        }
        break;
    }
    // W_F matches no branch in Binary, so such an operand ends in the instruction's execution
    // error, just as a type 1 float does.
    default: o.t = W_F; break; // no stack item: not an operand
    }
    if (o.t == W_S && !keepString) {
        bool varR = type == 5;
        // When this raises, o is lost before its string is released. The pointer still lies in the
        // stack slot, and Binary's catch block drops it from there.
        double d = ParseOrFail(run, name, which, varR, o.s);
        ReleaseOpnd(o);
        o.t = W_D;
        o.d = d;
    }
    return o;
}

// Writes the result over the popped operands; returns the new stack pointer.
uint8_t* PushResult(uint8_t* sp, bool asValue, const Res& r)
{
    // On entry sp points just past both popped operands. The stack grows downwards, so lowering sp
    // by the size of the result writes over them.
    if (asValue) {
        sp -= 16;
        switch (r.t) {
        case W_D: VM_PutReal(sp, r.d); break;
        // The cast through uint32_t keeps the upper half of the payload zero: -1 is stored as
        // 0x00000000FFFFFFFF and not sign-extended.
        case W_I: VM_PutValue(sp, VALUE_INT32, uint64_t(uint32_t(r.i))); break;
        case W_L: VM_PutValue(sp, VALUE_INT64, uint64_t(r.l)); break;
        case W_B: {
            // Boolean values hold 1.0 or 0.0 as a double. VM_PutValue takes raw bits, hence the
            // memcpy instead of a numeric conversion.
            double d = r.i ? 1.0 : 0.0;
            uint64_t u;
            memcpy(&u, &d, 8);
            VM_PutValue(sp, VALUE_BOOL, u);
            break;
        }
        case W_S: VM_PutValue(sp, VALUE_STRING, uint64_t(reinterpret_cast<uintptr_t>(r.s))); break;
        default: VM_PutUndefined(sp); break;
        }
        return sp;
    }
    switch (r.t) {
    case W_D: sp -= 8; VM_Put<double>(sp, r.d); break;
    case W_I:
    // A typed boolean takes the same 4-byte slot as an int32, and Binary has already reduced it to
    // 0 or 1.
    case W_B: sp -= 4; VM_Put<int32_t>(sp, r.i); break;
    case W_L: sp -= 8; VM_Put<int64_t>(sp, r.l); break;
    case W_S: sp -= 8; VM_Put<SharedString*>(sp, r.s); break;
    default: break;
    }
    return sp;
}

// Meant for operands that passed IsNum: a tag other than W_D or W_I is read from l. AsL relies on
// the same condition.
inline double AsD(const Opnd& o) { return o.t == W_D ? o.d : o.t == W_I ? double(o.i) : double(o.l); }
inline int64_t AsL(const Opnd& o) { return o.t == W_D ? Real_TruncToInt64(o.d) : o.t == W_I ? int64_t(o.i) : o.l; }

// Reads the bits as unsigned: -1 becomes about 1.8e19. Numeric uses it for right shifts whose
// result is a double.
double FromU64(int64_t v) { return double(uint64_t(v)); }

// The values index kNames and kExecError, so a new entry must go into all three at the same
// position.
enum Op { OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_REM, OP_MOD, OP_AND, OP_OR, OP_XOR, OP_SHL, OP_SHR };

const char* kNames[] = {"DoAdd", "DoSub", "DoMul", "DoDiv", "DoRem", "DoMod", "DoAnd", "DoOr", "DoXor", "DoShl", "DoShr"};
const char* kExecError[] = {"DoAdd :: Execution Error", "DoSub:: Execution Error", "DoMul :: Execution Error",
                            "DoDiv :: Execution Error", "DoRem :: Execution Error", "DoMod :: Execution Error",
                            "DoAnd :: Execution Error", "DoOr :: Execution Error", "DoXor :: Execution Error",
                            "DoShl :: Execution Error", "DoShr :: Execution Error"};

// Typed booleans and floats are left out on purpose of the numeric table: Binary handles pairs
// with booleans separately and refuses floats. The lambda isNum in DoSet does count booleans.
bool IsNum(WT t) { return t == W_D || t == W_I || t == W_L; }

// The numeric table of the two-operand instructions (both operands D, I or L).
Res Numeric(VMExec* run, Op op, const Opnd& a, const Opnd& b, uint32_t word)
{
    Res r;
    // Promotion rule for most operations: a double on either side gives a double, otherwise an
    // int64 on either side gives an int64, otherwise the result is an int32. The integer quotient
    // and the bitwise cases below make their own exceptions.
    bool anyD = a.t == W_D || b.t == W_D;
    bool anyL = a.t == W_L || b.t == W_L;
    switch (op) {
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
        if (anyD) {
            double x = AsD(a), y = AsD(b);
            r.t = W_D;
            r.d = op == OP_ADD ? x + y : op == OP_SUB ? x - y : x * y;
        } else if (anyL) {
            // Computed unsigned because signed overflow is undefined in C++. The result wraps: the
            // largest int64 plus 1 gives the smallest.
            uint64_t x = uint64_t(AsL(a)), y = uint64_t(AsL(b));
            r.t = W_L;
            r.l = int64_t(op == OP_ADD ? x + y : op == OP_SUB ? x - y : x * y);
        } else {
            // Wraps in 32 bits and is not widened: 2147483647 + 1 gives -2147483648.
            uint32_t x = uint32_t(a.i), y = uint32_t(b.i);
            r.t = W_I;
            r.i = int32_t(op == OP_ADD ? x + y : op == OP_SUB ? x - y : x * y);
        }
        return r;
    // A watch evaluation's error (VM_Fatal) returns: the division is then not made.
    case OP_DIV:
        // No zero test for doubles: IEEE division gives an infinity or NaN without trapping. The
        // integer branches must test, since an integer division by zero is undefined.
        if (anyD) {
            r.t = W_D;
            r.d = AsD(a) / AsD(b);
        } else if (anyL) {
            int64_t y = AsL(b), x = AsL(a);
            r.t = W_L;
            if (y == 0) {
                VM_Fatal(run, "DoDiv :: Divide by zero");
                r.l = 0;
                return r;
            }
            // The smallest int64 divided by -1 does not fit and can trap in hardware, so -1 is
            // handled as a wrapping negation. The 32-bit branches do the same.
            r.l = (y == -1) ? int64_t(0 - uint64_t(x)) : x / y;
        } else {
            r.t = W_I;
            if (b.i == 0) {
                VM_Fatal(run, "DoDiv :: Divide by zero");
                r.i = 0;
                return r;
            }
            r.i = (b.i == -1) ? int32_t(0 - uint32_t(a.i)) : a.i / b.i;
        }
        return r;
    case OP_REM: {
        // Despite its name, this operation yields the truncated quotient: 7 by 2 gives 3. A double
        // divisor is judged after truncation, so 0.5 counts as zero while 2.9 counts as 2.
        // Magnitudes of 2147483648 and above skip the cast, which would overflow, and count as
        // nonzero. An int64 is compared as a whole, because its low 32 bits alone could be zero.
        int32_t zeroTest = b.t == W_D ? int32_t(std::fabs(b.d) < 2147483648.0 ? std::fabs(b.d) : 1) : b.t == W_I ? b.i : (b.l != 0);
        if (zeroTest == 0) {
            VM_Fatal(run, "DoRem :: Divide by zero");
            r.t = W_I;
            r.i = 0;
            return r;
        }
        if (a.t == W_I && b.t == W_D) {
            // The divisor is truncated first and the quotient is then widened: 7 by 2.9 divides by
            // 2 and gives 3.0. For -1 the negation is made as a double, so the smallest int32
            // gives 2147483648.0 without overflow.
            int32_t y = Real_TruncToInt32(b.d);
            r.t = W_D;
            r.d = y == -1 ? -double(a.i) : double(a.i / y);
        } else if (a.t == W_I && b.t == W_I) {
            r.t = W_I;
            r.i = b.i == -1 ? int32_t(0 - uint32_t(a.i)) : a.i / b.i;
        } else {
            int64_t x = AsL(a), y = AsL(b);
            int64_t q = y == -1 ? int64_t(0 - uint64_t(x)) : x / y;
            // A double divided by an int64 stays an int64, which departs from the usual rule; the
            // other mixtures with a double that reach this branch give a double.
            if (a.t == W_D && b.t == W_L) { r.t = W_L; r.l = q; }
            else if (anyD) { r.t = W_D; r.d = double(q); }
            else { r.t = W_L; r.l = q; }
        }
        return r;
    }
    case OP_MOD:
        if (anyD) {
            // A double divisor smaller in magnitude than 1e-10 is reported as zero. No early
            // return is needed when the report comes back, as fmod by zero gives NaN and does not
            // trap.
            if (b.t == W_D ? std::fabs(b.d) < 1e-10 : AsL(b) == 0) VM_Fatal(run, "DoMod :: Divide by zero");
            r.t = W_D;
            // The result takes the sign of the dividend: -7.0 by 3.0 gives -1.0. The integer %
            // below follows the same rule.
            r.d = std::fmod(AsD(a), AsD(b));
        } else if (anyL) {
            int64_t y = AsL(b);
            r.t = W_L;
            if (y == 0) {
                VM_Fatal(run, "DoMod :: Divide by zero");
                r.l = 0;
                return r;
            }
            // Anything modulo -1 is 0. Answering without dividing avoids the overflow of the
            // smallest int64 by -1.
            r.l = y == -1 ? 0 : AsL(a) % y;
        } else {
            r.t = W_I;
            if (b.i == 0) {
                VM_Fatal(run, "DoMod :: Divide by zero");
                r.i = 0;
                return r;
            }
            r.i = b.i == -1 ? 0 : a.i % b.i;
        }
        return r;
    case OP_AND:
    case OP_OR:
    case OP_XOR: {
        // Works on 64 bits for all operand types. Narrow integers are sign-extended, so cutting
        // the result back to int32 gives the same bits a 32-bit operation would.
        auto f = [op](int64_t x, int64_t y) { return op == OP_AND ? (x & y) : op == OP_OR ? (x | y) : (x ^ y); };
        // An int64 on either side wins here even over a double. Without one, a double operand is
        // truncated and the result goes back to double: 6.9 and 3 under OP_AND give 6 & 3 = 2.0.
        if (a.t == W_I && b.t == W_I) { r.t = W_I; r.i = int32_t(f(a.i, b.i)); }
        else if (anyL) { r.t = W_L; r.l = f(AsL(a), AsL(b)); }
        else { r.t = W_D; r.d = double(f(AsL(a), AsL(b))); }
        return r;
    }
    case OP_SHL:
    case OP_SHR: {
        // Bit 15 of the instruction word asks a right shift to clear the sign bit of its result;
        // left shifts ignore it.
        bool clearSign = (word & 0x8000) != 0;
        if (a.t == W_I && b.t == W_I) {
            // Masking keeps the count in 0 to 31, since a shift by the full width or by a negative
            // count is undefined: 33 shifts by 1, and -1 shifts by 31.
            int32_t c = b.i & 31;
            r.t = W_I;
            r.i = op == OP_SHL ? int32_t(uint32_t(a.i) << c) : (a.i >> c);
            // The sign bit is cleared after an arithmetic shift, and the other copied sign bits
            // stay: -8 shifted right by 2 is -2, which becomes 2147483646.
            if (op == OP_SHR && clearSign) r.i &= 0x7FFFFFFF;
        } else if (a.t == W_I && b.t == W_D) {
            // The shift itself stays 32 bits wide because the left operand is an int32; only the
            // result is widened to double.
            int32_t c = int32_t(AsL(b)) & 31;
            int32_t v = op == OP_SHL ? int32_t(uint32_t(a.i) << c) : (a.i >> c);
            if (op == OP_SHR && clearSign) v &= 0x7FFFFFFF;
            r.t = W_D;
            r.d = double(v);
        } else if (!anyD && anyL) {
            // An int64 on either side makes the shift 64 bits wide, with counts masked to 0 to 63.
            // An int32 left operand is sign-extended first.
            int64_t c = AsL(b) & 63;
            r.t = W_L;
            r.l = op == OP_SHL ? int64_t(uint64_t(AsL(a)) << c) : (AsL(a) >> c);
            if (op == OP_SHR && clearSign) r.l &= INT64_MAX;
        } else {
            // What remains has a double left operand, or an int64 shifted by a double. Both sides
            // are truncated to int64 before the shift.
            int64_t c = AsL(b) & 63;
            int64_t v = op == OP_SHL ? int64_t(uint64_t(AsL(a)) << c) : (AsL(a) >> c);
            if (op == OP_SHR && clearSign) v &= INT64_MAX;
            r.t = W_D;
            // Right shifts are converted as unsigned and left shifts as signed: -2.0 shifted right
            // by 1 gives the bits of -1 and is pushed as about 1.8e19, while shifted left by 1 it
            // gives -4.0.
            r.d = op == OP_SHR ? FromU64(v) : double(v);
        }
        return r;
    }
    }
    return r;
}

// The common body of the two-operand instructions.
uint8_t* Binary(Op op, uint32_t word, uint8_t* sp, VMExec* run)
{
    // Bits 16 to 19 of the word give the type of the top item, bits 20 to 23 that of the item
    // below it.
    uint32_t t1 = (word >> 16) & 15, t2 = (word >> 20) & 15;
    const char* name = kNames[op];
    bool keepString = op == OP_ADD || op == OP_MUL;
    ErrStyle style = op == OP_MUL ? ErrStyle::Mul : op == OP_SHL ? ErrStyle::Shl : ErrStyle::Normal;
    // Item sizes in bytes; the lower operand starts at sp + sz1, and both are popped by adding the
    // two sizes.
    int32_t sz1 = g_VMItemSize[t1], sz2 = g_VMItemSize[t2];
    // Fast path: two real values (the common case in loops).
    if (t1 == 5 && t2 == 5 && (op == OP_ADD || op == OP_SUB || op == OP_MUL || op == OP_DIV)) {
        // A value is an 8-byte payload with its kind word at offset 12. The second value starts at
        // 16, so its kind is at 28. Two reals own nothing, which is why this path can skip all
        // release work.
        uint32_t k1 = VM_Get<uint32_t>(sp + 12) & kKindMask, k2 = VM_Get<uint32_t>(sp + 28) & kKindMask;
        if (k1 == VALUE_REAL && k2 == VALUE_REAL) {
            double y = VM_Get<double>(sp), x = VM_Get<double>(sp + 16);
            double z = op == OP_ADD ? x + y : op == OP_SUB ? x - y : op == OP_MUL ? x * y : x / y;
            // Two 16-byte values go and one comes back, so the net move is 16 and the result lands
            // in the slot of the left operand.
            sp += 16;
            VM_PutReal(sp, z);
            return sp;
        }
    }
    // An operand that raises while being read has released nothing; the unwinding does not see
    // the operands any more (they are consumed), so the references are dropped here.
    auto releaseRaw = [](uint32_t t, uint8_t* p) {
        if (t == 5) VM_ReleaseSlot(p);
        else if (t == 6 || t == 7) {
            SharedString* str = VM_Get<SharedString*>(p);
            if (str) SharedString_Release(str);
            // Nulls the slot so that a later look at these bytes cannot release the string a
            // second time.
            VM_Put<SharedString*>(p, nullptr);
        }
    };
    Opnd b, a;
    bool haveB = false;
    try {
        // The right operand lies on top and is read first; haveB records that its slot must no
        // longer be released directly.
        b = ReadOperand(run, name, 1, t1, sp, keepString, style);
        haveB = true;
        a = ReadOperand(run, name, 2, t2, sp + sz1, keepString, style);
    } catch (...) {
        // Once b was read, its slot must be left alone: a string parsed to a number is already
        // released although its pointer still lies there. The slot of a is still raw in both
        // cases, because either its own read raised or it was never read.
        if (haveB) ReleaseOpnd(b);
        else releaseRaw(t1, sp);
        releaseRaw(t2, sp + sz1);
        throw;
    }
    // One operand held in a value is enough to make the result a 16-byte value, which can take any
    // result type. Only fully typed operands need the type check at the end.
    bool asValue = t1 == 5 || t2 == 5;
    uint8_t* base = sp + sz1 + sz2;
    Res r;
    if (IsNum(a.t) && IsNum(b.t)) {
        r = Numeric(run, op, a, b, word);
    } else if (a.t == W_B && b.t == W_B && (op == OP_AND || op == OP_OR || op == OP_XOR)) {
        // Two typed booleans are combined logically, with any nonzero integer taken as true, so
        // the result is exactly 0 or 1.
        r.t = W_B;
        bool x = a.i != 0, y = b.i != 0;
        r.i = op == OP_AND ? (x && y) : op == OP_OR ? (x || y) : (x != y);
    } else if ((op == OP_AND || op == OP_OR) && ((a.t == W_B && b.t == W_D) || (a.t == W_D && b.t == W_B))) {
        // A typed boolean with a double is combined bitwise with the truncated number, and either
        // order is accepted. True and 6.0 give 1 & 6 = 0.0 for OP_AND, and 1 | 6 = 7.0 for OP_OR.
        const Opnd& bo = a.t == W_B ? a : b;
        const Opnd& dv = a.t == W_B ? b : a;
        int64_t bv = op == OP_AND ? int64_t(bo.i != 0) : int64_t(bo.i == 1);
        r.t = W_D;
        r.d = double(op == OP_AND ? (bv & Real_TruncToInt64(dv.d)) : (bv | Real_TruncToInt64(dv.d)));
    } else if (op == OP_ADD && a.t == W_S && b.t == W_S) {
        uint32_t la = a.s ? SharedString_Length(a.s) : 0, lb = b.s ? SharedString_Length(b.s) : 0;
        // A string record holds its length in 31 bits: a longer joined text is refused, as the
        // repetition below refuses one, rather than recorded with its length cut.
        if (uint64_t(la) + lb > 0x7FFFFFF0u) {
            // Both references go before the report, since VM_Fatal may raise and nothing further
            // up releases these operands.
            ReleaseOpnd(a);
            ReleaseOpnd(b);
            VM_Fatal(run, "%s", kExecError[op]);
            return base;
        }
        // The sum is formed in 64 bits and has one byte more for the terminator.
        auto* text = static_cast<char*>(KZ_ALLOC(uint64_t(la) + lb + 1));
        if (la) memcpy(text, a.s->text, la);
        if (lb) memcpy(text + la, b.s->text, lb);
        text[la + lb] = 0;
        r.t = W_S;
        // The new string takes over the buffer, so it must not be freed here. The repetition below
        // differs: it frees its buffer after SharedString_CreateN.
        r.s = SharedString_Adopt(text, la + lb);
        ReleaseOpnd(a);
        ReleaseOpnd(b);
    } else if (op == OP_ADD && b.t == W_S && (a.t == W_D || a.t == W_I || a.t == W_L)) {
        // Number plus string works only with the string on the right; the reverse order falls
        // through to the execution error. With a double on the left the parsed text is cut to an
        // int32 first: 2.5 + "3.9" gives 2.5 + 3 = 5.5.
        if (a.t == W_D) {
            double d = 0;
            String_ParseNumber(TextOf(b.s), &d);
            r.t = W_D;
            r.d = a.d + double(Real_TruncToInt32(d));
        } else {
            int64_t v = 0;
            // The report may raise: the operand's reference goes with it (the unwinding counts
            // the operands as consumed).
            if (!String_ParseInt64(TextOf(b.s), &v)) {
                try {
                    VM_Error("unable to convert string \"%s\" to int64", TextOf(b.s));
                } catch (...) {
                    ReleaseOpnd(b);
                    throw;
                }
            }
            // The sum wraps in the width of the left operand, so an int32 uses just the low 32
            // bits of the parsed number.
            if (a.t == W_I) { r.t = W_I; r.i = int32_t(uint32_t(a.i) + uint32_t(v)); }
            else { r.t = W_L; r.l = int64_t(uint64_t(a.l) + uint64_t(v)); }
        }
        ReleaseOpnd(b);
    } else if (op == OP_MUL && b.t == W_S && (a.t == W_D || a.t == W_I)) {
        // A number times a string repeats the string, with the count truncated: 2.9 times "ab"
        // gives "abab". Only the order number, then string is accepted.
        int32_t times = a.t == W_D ? Real_TruncToInt32(a.d) : a.i;
        uint32_t len = b.s ? SharedString_Length(b.s) : 0;
        // A negative count must become 0 before the cast to uint64_t below, where it would turn
        // into a huge length. The result is then an empty string and not an error.
        if (times <= 0 || len == 0) times = 0;
        uint64_t total = uint64_t(len) * uint64_t(times);
        if (total > 0x7FFFFFF0u) {
            ReleaseOpnd(b);
            VM_Fatal(run, "DoMul :: Execution Error");
            return base;
        }
        // The extra byte also keeps the request nonzero when the result is empty.
        auto* text = static_cast<char*>(KZ_CALLOC(total + 1));
        for (int32_t k = 0; k < times; ++k) memcpy(text + uint64_t(k) * len, b.s->text, len);
        r.t = W_S;
        r.s = SharedString_CreateN(text, uint32_t(total));
        KZ_FREE(text);
        ReleaseOpnd(b);
    } else {
        // Catches the combinations without a rule, such as floats, a string plus a number, or the
        // sum of two typed booleans. The releases come first because the report may raise.
        ReleaseOpnd(a);
        ReleaseOpnd(b);
        VM_Fatal(run, "%s", kExecError[op]);
        return base;
    }
    if (!asValue) {
        // The stack checker laid out the following items for this result type; a handler rule that
        // disagrees must not shift them.
        int expect = VM_BinaryResultType((word >> 24) & 0x1F, t2 == 7 ? 6 : int(t2), t1 == 7 ? 6 : int(t1));
        // Turns the working type back into the instruction type code, so it can be compared with
        // the layout computed for the code; -1 stands for a type that has no code here.
        int got = r.t == W_D ? 0 : r.t == W_I ? 2 : r.t == W_L ? 3 : r.t == W_B ? 4 : r.t == W_S ? 6 : -1;
        if (got != expect) {
            // The result is not going to be pushed, so its reference has to be dropped here.
            if (r.t == W_S && r.s) SharedString_Release(r.s);
            VM_Fatal(run, "%s", kExecError[op]);
            if (expect < 0) return base;
            Res z;
            // If the report returns, a zero or null result of the expected type is pushed in place
            // of the real one. It has the expected size, so the items that follow keep their
            // offsets.
            z.t = expect == 0 ? W_D : expect == 2 ? W_I : expect == 3 ? W_L : expect == 4 ? W_B : W_S;
            z.l = 0;
            z.s = nullptr;
            return PushResult(base, false, z);
        }
    }
    return PushResult(base, asValue, r);
}

} // namespace

VM_HANDLER(DoAdd) { (void)operand; return Binary(OP_ADD, word, sp, run); }
VM_HANDLER(DoSub) { (void)operand; return Binary(OP_SUB, word, sp, run); }
VM_HANDLER(DoMul) { (void)operand; return Binary(OP_MUL, word, sp, run); }
VM_HANDLER(DoDiv) { (void)operand; return Binary(OP_DIV, word, sp, run); }
VM_HANDLER(DoRem) { (void)operand; return Binary(OP_REM, word, sp, run); }
VM_HANDLER(DoMod) { (void)operand; return Binary(OP_MOD, word, sp, run); }
VM_HANDLER(DoAnd) { (void)operand; return Binary(OP_AND, word, sp, run); }
VM_HANDLER(DoOr) { (void)operand; return Binary(OP_OR, word, sp, run); }
VM_HANDLER(DoXor) { (void)operand; return Binary(OP_XOR, word, sp, run); }
VM_HANDLER(DoShl) { (void)operand; return Binary(OP_SHL, word, sp, run); }
VM_HANDLER(DoShr) { (void)operand; return Binary(OP_SHR, word, sp, run); }

// ---- neg and not ---------------------------------------------------------------------------------

// Takes over the operand's string reference: the unwinding counts the operand as consumed, so a
// string that fails to parse is released here before the error leaves.
static double ParseUnary(VMExec* run, const char* name, SharedString* s)
{
    double d = 0;
    if (!String_ParseNumber(TextOf(s), &d)) {
        try {
            VM_Error("unable to convert string \"%s\" to float", TextOf(s));
            VM_Fatal(run, "%s :: Execution Engine - Cannot operate on string type", name);
        } catch (...) {
            if (s) SharedString_Release(s);
            throw;
        }
    }
    // Reached on success and when both reports return. The catch block rethrows, so each path
    // releases the string once.
    if (s) SharedString_Release(s);
    return d;
}

VM_HANDLER(DoNeg)
{
    (void)operand;
    switch ((word >> 16) & 15) {
    case 0: VM_Put<double>(sp, -VM_Get<double>(sp)); return sp;
    case 1: VM_Put<float>(sp, -VM_Get<float>(sp)); return sp;
    case 2:
    // Negated as unsigned, so the smallest int32 wraps to itself and does not overflow. A typed
    // boolean is negated as a plain integer here.
    case 4: VM_Put<int32_t>(sp, int32_t(0 - VM_Get<uint32_t>(sp))); return sp;
    case 3: VM_Put<int64_t>(sp, int64_t(0 - VM_Get<uint64_t>(sp))); return sp;
    case 6:
    case 7: {
        double d = ParseUnary(run, "DoNeg", VM_Get<SharedString*>(sp));
        // The result is a 16-byte value in place of an 8-byte string reference, so the stack grows
        // by 8.
        sp -= 8;
        VM_PutReal(sp, -d);
        return sp;
    }
    case 5: {
        VMVal v;
        v.Load(sp);
        RValue* r = v.v();
        switch (v.Kind()) {
        case VALUE_REAL:
        // Flips the sign bit of the double directly, so 0.0 becomes -0.0. The kind is kept: a
        // boolean stays a boolean whose payload is now -1.0 or -0.0.
        case VALUE_BOOL: r->v64 ^= INT64_MIN; break;
        case VALUE_INT32: r->v32 = int32_t(0 - uint32_t(r->v32)); break;
        case VALUE_INT64: r->v64 = int64_t(0 - uint64_t(r->v64)); break;
        case VALUE_STRING: {
            double d = ParseUnary(run, "DoNeg", r->str);
            // The operand was already 16 bytes wide, so the number overwrites the string in its
            // slot and sp does not move.
            VM_PutReal(sp, -d);
            return sp;
        }
        // The error cases break and do not return: if the report comes back, the Store below puts
        // the unchanged value into its slot and its reference stays there.
        case VALUE_ARRAY: VM_Fatal(run, "DoNeg :1: illegal array use"); break;
        case VALUE_PTR: VM_Fatal(run, "DoNeg :1: illegal pointer use"); break;
        case VALUE_UNDEFINED: VM_Fatal(run, "DoNeg :1: undefined value"); break;
        case VALUE_REF: VM_Fatal(run, "DoNeg :1: illegal reference use"); break;
        default: VM_Fatal(run, "DoNeg :1: Malformed variable"); break;
        }
        v.Store(sp);
        return sp;
    }
    default: return sp;
    }
}

VM_HANDLER(DoNot)
{
    (void)operand;
    switch ((word >> 16) & 15) {
    // Bitwise complement of the truncated number: 5.7 becomes 5 and then -6.0.
    case 0: VM_Put<double>(sp, double(~Real_TruncToInt64(VM_Get<double>(sp)))); return sp;
    case 1: VM_Put<float>(sp, float(~Real_TruncToInt32(double(VM_Get<float>(sp))))); return sp;
    case 2: VM_Put<int32_t>(sp, ~VM_Get<int32_t>(sp)); return sp;
    case 3: VM_Put<int64_t>(sp, ~VM_Get<int64_t>(sp)); return sp;
    // A typed boolean gets a logical not: 0 gives 1, and any other integer gives 0. The integer
    // types around it get the bitwise complement.
    case 4: VM_Put<int32_t>(sp, VM_Get<int32_t>(sp) == 0 ? 1 : 0); return sp;
    case 6:
    case 7: {
        double d = ParseUnary(run, "DoNot", VM_Get<SharedString*>(sp));
        sp -= 8;
        VM_PutReal(sp, double(~Real_TruncToInt64(d)));
        return sp;
    }
    case 5: {
        VMVal v;
        v.Load(sp);
        RValue* r = v.v();
        switch (v.Kind()) {
        case VALUE_REAL:
        // A boolean held in a value is complemented like a number and comes back as a real: true
        // is 1.0 and gives -2.0.
        case VALUE_BOOL: VM_PutReal(sp, double(~Real_TruncToInt64(r->val))); return sp;
        case VALUE_INT32: r->v32 = ~r->v32; break;
        case VALUE_INT64: r->v64 = ~r->v64; break;
        case VALUE_STRING: {
            double d = ParseUnary(run, "DoNot", r->str);
            VM_PutReal(sp, double(~Real_TruncToInt64(d)));
            return sp;
        }
        case VALUE_ARRAY: VM_Fatal(run, "DoNot :: illegal array use"); break;
        default: VM_Fatal(run, "DoNot :: Malformed variable"); break;
        }
        v.Store(sp);
        return sp;
    }
    default: return sp;
    }
}

// ---- conv ------------------------------------------------------------------------------------------

VM_HANDLER(DoConv)
{
    (void)operand;
    // Bits 16 to 19 name the source type and bits 20 to 23 the target. The two string codes 6 and
    // 7 are folded into one, so the switches below need a single case.
    uint32_t src = (word >> 16) & 15, dst = (word >> 20) & 15;
    if (src == 7) src = 6;
    if (dst == 7) dst = 6;
    // The source as a working value.
    WT t = W_D;
    double d = 0;
    float f = 0;
    int32_t i = 0;
    int64_t l = 0;
    SharedString* s = nullptr;
    // The first switch pops the source into a local, and the second pushes the converted result.
    // Between the two, a string reference is held by s alone.
    switch (src) {
    case 0: d = VM_Get<double>(sp); t = W_D; sp += 8; break;
    case 1: f = VM_Get<float>(sp); t = W_F; sp += 4; break;
    case 2: i = VM_Get<int32_t>(sp); t = W_I; sp += 4; break;
    case 3: l = VM_Get<int64_t>(sp); t = W_L; sp += 8; break;
    case 4: i = VM_Get<int32_t>(sp); t = W_B; sp += 4; break;
    case 6: s = VM_Get<SharedString*>(sp); t = W_S; sp += 8; break;
    case 5: {
        VMVal v;
        v.Load(sp);
        RValue* r = v.v();
        uint32_t k = v.Kind();
        // Returns before sp moves, so the slot and any reference in it are untouched.
        if (src == 5 && dst == 5) return sp; // a value stays as it is
        switch (k) {
        case VALUE_REAL:
        case VALUE_BOOL: t = W_D; d = r->val; break;
        case VALUE_STRING: t = W_S; s = r->str; break;
        case VALUE_INT32: t = W_I; i = r->v32; break;
        // Converts by the low 32 bits alone, which leaves out the tag that the instruction
        // creating a reference value places in the upper half.
        case VALUE_REF: t = W_I; i = r->v32; break;
        case VALUE_INT64:
        case VALUE_PTR:
        case VALUE_OBJECT: t = W_L; l = r->v64; break;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            // Undefined and null convert to a boolean, as false, and to no other typed target.
            if (dst == 4) { t = W_B; i = 0; break; }
            VM_Fatal(run, "DoConv :1: illegal undefined/null use");
            return sp;
        case VALUE_ARRAY: VM_Fatal(run, "DoConv :1: illegal array use"); return sp;
        case VALUE_UNSET: VM_Fatal(run, "DoConv :1: Could not find variable"); return sp;
        default: VM_Fatal(run, "DoConv :1: Malformed variable"); return sp;
        }
        // The error cases above return before this point, so the offending value is still on the
        // stack, with its reference, when a report returns.
        sp += 16;
        break;
    }
    default: VM_Fatal(run, "DoConv :: Execution Error"); return sp;
    }
    char buf[64];
    auto pushString = [&](const char* text) {
        sp -= 8;
        VM_Put<SharedString*>(sp, SharedString_InitFromText(text));
    };
    // Needed for the targets that only read the string. Targets 5 and 6 move the reference to the
    // result instead and must not call it.
    auto releaseSource = [&]() {
        if (t == W_S && s) SharedString_Release(s);
    };
    bool failed = false;
    switch (dst) {
    case 0: {
        double out = t == W_D ? d : t == W_F ? double(Real_TruncToInt32(double(f))) : t == W_I ? double(i) : t == W_L ? double(l)
                   : t == W_B ? (i ? 1.0 : 0.0) : String_ToReal(TextOf(s), true, &failed);
        releaseSource();
        sp -= 8;
        VM_Put<double>(sp, out);
        return sp;
    }
    case 1: {
        float out = t == W_D ? Real_ToFloat(d) : t == W_F ? f : t == W_I ? float(i) : t == W_L ? float(l)
                  : t == W_B ? (i ? 1.0f : 0.0f) : Real_ToFloat(String_ToReal(TextOf(s), true, &failed));
        releaseSource();
        sp -= 4;
        VM_Put<float>(sp, out);
        return sp;
    }
    case 2: {
        // An int64 keeps its low 32 bits: 4294967297 becomes 1. A string is parsed as an int64 and
        // narrowed the same way.
        int32_t out = t == W_D ? Real_TruncToInt32(d) : t == W_F ? Real_TruncToInt32(double(f)) : t == W_I ? i : t == W_L ? int32_t(l)
                    : t == W_B ? (i != 0) : int32_t(String_ToInt64(TextOf(s), true, &failed));
        releaseSource();
        sp -= 4;
        VM_Put<int32_t>(sp, out);
        return sp;
    }
    case 3: {
        int64_t out = t == W_D ? Real_TruncToInt64(d) : t == W_F ? Real_TruncToInt64(f) : t == W_I ? int64_t(i) : t == W_L ? l
                    : t == W_B ? (i != 0) : String_ToInt64(TextOf(s), true, &failed);
        releaseSource();
        sp -= 8;
        VM_Put<int64_t>(sp, out);
        return sp;
    }
    case 4: {
        // Truth depends on the source: a real or float must exceed 0.5, an integer must exceed 0,
        // so -1 is false, and a typed boolean counts as true when nonzero.
        int32_t out = t == W_D ? d > 0.5 : t == W_F ? f > 0.5f : t == W_I ? i > 0 : t == W_L ? l > 0
                    : t == W_B ? (i != 0) : String_ToBool(TextOf(s), true, &failed);
        releaseSource();
        sp -= 4;
        VM_Put<int32_t>(sp, out);
        return sp;
    }
    case 5: {
        sp -= 16;
        switch (t) {
        case W_D: VM_PutReal(sp, d); break;
        case W_F: VM_PutReal(sp, double(f)); break;
        case W_I: VM_PutReal(sp, double(i)); break;
        // Other numbers become reals, but an int64 keeps its own kind, since a double cannot hold
        // every integer above 2 to the power 53.
        case W_L: VM_PutValue(sp, VALUE_INT64, uint64_t(l)); break;
        case W_B: {
            double b = i ? 1.0 : 0.0;
            uint64_t u;
            memcpy(&u, &b, 8);
            VM_PutValue(sp, VALUE_BOOL, u);
            break;
        }
        // The reference moves into the value, so the source is not released.
        case W_S: VM_PutValue(sp, VALUE_STRING, uint64_t(reinterpret_cast<uintptr_t>(s))); break;
        default: VM_PutUndefined(sp); break;
        }
        return sp;
    }
    case 6:
        switch (t) {
        // %g prints six significant digits: 1234567.0 becomes "1.23457e+06". The integer cases
        // below print all digits, and the longest int64 fits easily into buf.
        case W_D: snprintf(buf, sizeof buf, "%g", d); pushString(buf); break;
        case W_F: snprintf(buf, sizeof buf, "%g", double(f)); pushString(buf); break;
        case W_I: snprintf(buf, sizeof buf, "%d", i); pushString(buf); break;
        case W_L: snprintf(buf, sizeof buf, "%" PRId64, l); pushString(buf); break;
        case W_B: pushString(i ? "true" : "false"); break;
        case W_S: sp -= 8; VM_Put<SharedString*>(sp, s); break; // the reference moves
        default: break;
        }
        return sp;
    default:
        releaseSource();
        VM_Fatal(run, "DoConv :: Execution Error");
        return sp;
    }
}

// Gives the same result as DoConv from int32 to value without the two switches: a 4-byte integer
// is replaced by a 16-byte real, so sp drops by 12.
VM_HANDLER(DoConvIntToVar)
{
    (void)word;
    (void)operand;
    (void)run;
    int32_t i = VM_Get<int32_t>(sp);
    sp -= 12;
    VM_PutReal(sp, double(i));
    return sp;
}

// ---- set (comparison) ------------------------------------------------------------------------------

namespace {

// Here v is left minus right and e the tolerance. Codes 1 to 6 mean less, less or equal, equal,
// not equal, greater or equal, greater. With e = 0.01 and v = 0.005 the operands count as equal:
// codes 2, 3 and 5 hold while 1, 4 and 6 do not. A NaN in v makes each code false, code 4
// included.
bool CompareNumber(int cmp, double v, double e)
{
    switch (cmp) {
    case 1: return v < -e;
    case 2: return v <= e;
    case 3: return v >= -e && v <= e;
    case 4: return v < -e || v > e;
    case 5: return v >= -e;
    case 6: return v > e;
    default: return false;
    }
}

// The same six codes applied to an exact three-way result, where only the sign of c counts; no
// tolerance is involved.
bool CompareOrder(int cmp, int c)
{
    switch (cmp) {
    case 1: return c < 0;
    case 2: return c <= 0;
    case 3: return c == 0;
    case 4: return c != 0;
    case 5: return c >= 0;
    case 6: return c > 0;
    default: return false;
    }
}

// Must not be copied: the destructor releases the string, so a copy would release it twice. That
// is why ReadSet fills one in place. The tag t has no default and is valid only after ReadSet.
struct SetOpnd {
    WT t;
    double d = 0;
    int32_t i = 0;
    int64_t l = 0;
    float f = 0;
    SharedString* s = nullptr;
    bool ownsString = false;
    void* p = nullptr;
    RValue release; // a reference value to release afterwards (array, object)
    bool malformed = false; // a value item of no known kind (reported once both operands are owned)
    // The operand owns what it took off the stack until the comparison ends, however it ends: a
    // comparison that raises (an unconvertible string in an ordering) must not lose the string.
    // (release frees itself.)
    ~SetOpnd()
    {
        if (ownsString && s) SharedString_Release(s);
    }
};

void ReadSet(uint32_t type, const uint8_t* p, SetOpnd& o)
{
    switch (type) {
    case 0: o.t = W_D; o.d = VM_Get<double>(p); return;
    case 1: o.t = W_F; o.f = VM_Get<float>(p); return;
    case 2: o.t = W_I; o.i = VM_Get<int32_t>(p); return;
    case 3: o.t = W_L; o.l = VM_Get<int64_t>(p); return;
    case 4: o.t = W_B; o.i = VM_Get<int32_t>(p); return;
    case 6:
    case 7: o.t = W_S; o.s = VM_Get<SharedString*>(p); o.ownsString = true; return;
    case 5: {
        VMVal v;
        v.Load(p);
        RValue* r = v.v();
        switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: o.t = W_D; o.d = r->val; return;
        case VALUE_STRING: o.t = W_S; o.s = r->str; o.ownsString = true; return;
        case VALUE_INT32:
        // Compares as a number by its low 32 bits, so the tag in the upper half of a reference
        // plays no part.
        case VALUE_REF: o.t = W_I; o.i = r->v32; return;
        case VALUE_INT64: o.t = W_L; o.l = r->v64; return;
        case VALUE_PTR:
        case VALUE_OBJECT:
            o.t = W_P;
            o.p = r->ptr;
            // A bytewise copy moves the reference out of the stack slot without adding a new one;
            // its release then happens when o ends.
            memcpy(static_cast<void*>(&o.release), r, 16);
            return;
        case VALUE_ARRAY:
            o.t = W_ARR;
            o.p = r->ptr;
            memcpy(static_cast<void*>(&o.release), r, 16);
            return;
        case VALUE_UNDEFINED: o.t = W_U; o.i = r->v32; return;
        default:
            // Recorded and not raised here, because the second operand may not be read yet and its
            // reference would be lost. The item counts as undefined if the later report returns.
            o.malformed = true;
            o.t = W_U;
            return;
        }
    }
    default: o.t = W_U; return;
    }
}

int CompareTexts(const SharedString* a, const SharedString* b, bool ordering)
{
    const char* x = TextOf(a);
    const char* y = TextOf(b);
    uint32_t la = a ? SharedString_Length(a) : 0, lb = b ? SharedString_Length(b) : 0;
    // For equality the result is just 0 or 1. The same record or a different length settles it
    // without looking at the text.
    if (!ordering) {
        if (a == b) return 0;
        if (la != lb) return 1;
        return memcmp(x, y, la) == 0 ? 0 : 1;
    }
    // Orders by bytes over the common length, and then the shorter text comes first: "ab" sorts
    // before "abc".
    uint32_t m = la < lb ? la : lb;
    int c = memcmp(x, y, m);
    if (c) return c;
    return la < lb ? -1 : la > lb ? 1 : 0;
}

} // namespace

VM_HANDLER(DoSet)
{
    (void)operand;
    uint32_t t1 = (word >> 16) & 15, t2 = (word >> 20) & 15;
    // The comparison code lies in bits 8 to 11 of the word, numbered as CompareNumber and
    // CompareOrder expect.
    int cmp = int((word >> 8) & 15);
    double e = Math_Epsilon;
    int32_t sz1 = g_VMItemSize[t1], sz2 = g_VMItemSize[t2];
    uint8_t* base = sp + sz1 + sz2;
    // Fast path: two real values.
    if (t1 == 5 && t2 == 5 && (VM_Get<uint32_t>(sp + 12) & kKindMask) == VALUE_REAL &&
        (VM_Get<uint32_t>(sp + 28) & kKindMask) == VALUE_REAL) {
        double v = VM_Get<double>(sp + 16) - VM_Get<double>(sp);
        bool res;
        if (std::isnan(v)) {
            double x = VM_Get<double>(sp + 16), y = VM_Get<double>(sp);
            // Two infinities of the same sign subtract to NaN and have to compare equal, so v
            // becomes 0. Opposite signs give an infinity and never get here.
            if (std::isinf(x) && std::isinf(y)) v = 0;
            else if (std::isnan(x) && std::isnan(y)) v = 2 * e;
        }
        // With a single NaN operand v is still NaN and every comparison is false, even not-equal.
        // Two NaNs were given 2 * e above, so with a positive tolerance they count as different.
        res = !std::isnan(v) && CompareNumber(cmp, v, e);
        base -= 4;
        VM_Put<int32_t>(base, res ? 1 : 0);
        return base;
    }
    // Both operands are taken over before anything is reported, so whichever error raises, the
    // destructors release both.
    SetOpnd b, a;
    ReadSet(t1, sp, b);
    ReadSet(t2, sp + sz1, a);
    if (b.malformed) VM_Fatal(run, "DoSet :%d: Malformed variable", 1);
    if (a.malformed) VM_Fatal(run, "DoSet :%d: Malformed variable", 2);
    // Codes 3 and 4 only ask for equality. For those, mismatched types and unconvertible strings
    // give an answer instead of an error.
    bool ordering = cmp != 3 && cmp != 4;
    bool res = false;
    auto isNum = [](WT t) { return t == W_D || t == W_I || t == W_L || t == W_B; };
    if (isNum(a.t) && isNum(b.t)) {
        double v;
        bool bothInt = a.t != W_D && b.t != W_D;
        if (bothInt) {
            // Subtracted as integers before the conversion: 9007199254740993 and 9007199254740992
            // differ by 1, which would be lost if each were turned into a double first.
            int64_t x = a.t == W_L ? a.l : a.i, y = b.t == W_L ? b.l : b.i;
            v = double(int64_t(uint64_t(x) - uint64_t(y)));
        } else {
            double x = a.t == W_D ? a.d : a.t == W_L ? double(a.l) : double(a.i);
            double y = b.t == W_D ? b.d : b.t == W_L ? double(b.l) : double(b.i);
            v = x - y;
            if (std::isnan(v)) {
                if (a.t == W_D && b.t == W_D) {
                    if (std::isinf(x) && std::isinf(y)) v = 0;
                    else if (std::isnan(x) && std::isnan(y)) v = 2 * e;
                } else if (a.t == W_B || b.t == W_B) {
                    // A NaN against a typed boolean counts as different, while against an int32 or
                    // int64 v stays NaN and the comparison is false.
                    v = 2 * e;
                }
            }
        }
        res = !std::isnan(v) && CompareNumber(cmp, v, e);
    } else if (a.t == W_S && b.t == W_S) {
        res = CompareOrder(cmp, CompareTexts(a.s, b.s, ordering));
    } else if ((a.t == W_S) != (b.t == W_S) && (isNum(a.t) || isNum(b.t) || a.t == W_F || b.t == W_F)) {
        // The string is converted to the type of the other side, so it is compared as a boolean, a
        // real or an int64 depending on that operand. The names so and no hide which side was on
        // the left.
        SetOpnd& so = a.t == W_S ? a : b;
        SetOpnd& no = a.t == W_S ? b : a;
        bool failed = false;
        double sv = 0, nv = 0;
        if (no.t == W_B) {
            sv = String_ToBool(TextOf(so.s), ordering, &failed) ? 1 : 0;
            nv = no.i != 0;
        } else if (no.t == W_D || no.t == W_F) {
            sv = String_ToReal(TextOf(so.s), ordering, &failed);
            nv = no.t == W_D ? no.d : double(no.f);
        } else {
            sv = double(String_ToInt64(TextOf(so.s), ordering, &failed));
            nv = no.t == W_L ? double(no.l) : double(no.i);
        }
        // In an equality test a string that is not a number simply differs: code 4 is true and
        // code 3 false.
        if (failed && !ordering) res = cmp == 4;
        else {
            // An ordering gets here with a failed conversion only if the report returned; the
            // string then counts as 0.
            if (failed) sv = 0;
            // Puts the original left and right back in order, as the sign of v decides the
            // ordering codes.
            double v = a.t == W_S ? sv - nv : nv - sv;
            res = CompareNumber(cmp, v, e);
        }
    } else if ((a.t == W_P || a.t == W_ARR) && (b.t == W_P || b.t == W_ARR)) {
        if (a.t == W_ARR && b.t != W_ARR && ordering) VM_Fatal(run, "illegal array use");
        if (b.t == W_ARR && a.t != W_ARR && ordering) VM_Fatal(run, "illegal array use");
        // Identity is compared, not contents: two arrays with the same elements are not equal, and
        // an ordering of two arrays follows their addresses.
        uintptr_t x = uintptr_t(a.p), y = uintptr_t(b.p);
        res = CompareOrder(cmp, x < y ? -1 : x > y ? 1 : 0);
    } else if (a.t == W_U && b.t == W_U) {
        res = CompareOrder(cmp, a.i == b.i ? 0 : (a.i < b.i ? -1 : 1));
    } else {
        if (a.t == W_ARR && !(b.t == W_U) && ordering) VM_Fatal(run, "illegal array use");
        if (b.t == W_ARR && a.t != W_ARR && ordering) VM_Fatal(run, "illegal array use");
        // Operands of unrelated types are different and have no order: undefined against 3.0 gives
        // true for code 4 and false for the other five.
        res = cmp == 4;
    }
    // The operands' references go with a and b.
    base -= 4;
    // The result is a typed boolean in a 4-byte slot, whatever the operand types were.
    VM_Put<int32_t>(base, res ? 1 : 0);
    return base;
}
