// Shared pieces of the interpreter's source files: stack item access, the dispatch ids that
// preparation assigns, and the instruction handlers. Not for use outside the interpreter.
#pragma once
#include "runner/code/BuiltinRealForm.h"
#include "runner/gc/ScriptArray.h"
#include "runner/value/ValueHooks.h"
#include "runner/value/ValueConvert.h"
#include "runner/vm/VM_Errors.h"
#include "runner/vm/VM_Exec.h"
#include "runner/vm/VM_Verify.h"
#include <cstring>

// Dispatch ids of the fast loop. Everything without its own id runs through the handler array.
enum VMFastOp : uint8_t {
    VMOP_GENERIC = 0,
    VMOP_PUSHI,      // push.i (0x84): low 16 bits as int32
    VMOP_PUSH_I,     // push.i with an int32 operand
    VMOP_PUSH_D,     // push.d with a double operand
    VMOP_PUSHLOC,    // push.l (0xC1)
    VMOP_POPLOC,     // the fast local store
    VMOP_CONV_IV,    // the fast int-to-value conversion
    VMOP_B,
    VMOP_BT,
    VMOP_BF,
    VMOP_CALL_BUILTIN,
    VMOP_CALL_SCRIPT,
    VMOP_ARITH_VV,   // add/sub/mul/div of two values (inline when both are reals)
    VMOP_ARITH_IV,   // add/sub/mul of a value (left) and an int32 item (right)
    VMOP_SET_VV,     // comparison of two values (inline when both are reals)
    VMOP_PUSH_ARG,   // push.v of argumentN (whole) of the current call
    VMOP_PUSH_SELF,  // push.v of a whole self or other variable
    VMOP_POP_SELF,   // pop.v.v of a whole value into a self or other variable
    // Pairs run as one step (the second instruction also keeps its own id, for branches to it).
    VMOP_PUSHI_CONV,  // pushi.e k; conv.i.v
    VMOP_PUSH_I_CONV, // push.i n; conv.i.v
    VMOP_PUSHI_ARITH, // pushi.e k; add/sub/mul.i.v
    VMOP_SET_BT,      // set.v.v cmp; bt
    VMOP_SET_BF,      // set.v.v cmp; bf
    VMOP_END,         // the word after the last instruction: the code has ended
    // Longer runs of the commonest statement shapes.
    VMOP_INC_LOCAL,   // pushloc.v x; pushi.e k; add/sub/mul.i.v; pop.v.v local.x
    VMOP_INC_SELF,    // push.v self.x; pushi.e k; add/sub/mul.i.v; pop.v.v self.x
    VMOP_LOC_CMP_BR,  // pushloc.v x; pushi.e k / push.i n; conv.i.v; set.v.v cmp; bt/bf
    VMOP_ARG_CMP_BR,  // push.v argumentN; the same constant, comparison and branch
    VMOP_ARG_ARITH,   // push.v argumentN; pushi.e k; add/sub/mul.i.v
    // Array elements of locals and the value-to-int conversion that makes their indices.
    VMOP_CONV_VI,       // conv.v.i
    VMOP_LOC_INT,       // pushloc.v x; conv.v.i: the int32 of a real local
    VMOP_PUSH_LOC_ELEM, // push.v local.a[] (int32 index on top)
    VMOP_POP_LOC_ELEM,  // pop.i.v local.a[] (value on top, int32 index below)
    VMOP_LOC_ELEM,      // pushloc.v i; conv.v.i; push.v local.a[]: a[i]
    VMOP_STORE_ELEM_LL, // pushloc.v i; conv.v.i; pushloc.v x; pop.i.v local.a[]: a[i] = x
    VMOP_ARITH_POPLOC,  // add/sub/mul/div.v.v; pop.v.v local.x: x = left op right
    VMOP_INC_CMP_BR,    // an INC_LOCAL run followed by a LOC_CMP_BR run on the same local
    VMOP_ACC_LOC_ELEM,  // pushloc.v x; a LOC_ELEM run; an ARITH_POPLOC run into x: x = x op a[i]
    VMOP_COUNT_UP_LT,   // an INC_CMP_BR run with add and `lt` deciding a bt: the commonest loop step
    // Calls and returns.
    VMOP_RET,  // ret.v: inline from a called script, the handler at a run's outermost level
    VMOP_EXIT, // exit and ret.e (undefined the result): the same
    VMOP_ARG_RET,   // push.v argumentN; ret.v
    VMOP_ARITH_RET, // add/sub/mul/div.v.v; ret.v
    VMOP_CODE_END,  // the word after the last instruction, where a called script returns the real 0
    // Typed forms of single instructions (every operand type a compiler emits for numbers).
    VMOP_ARITH_NUM,   // add/sub/mul/div/rem/mod over double, int32 and value items in any pair
    VMOP_SET_IV,      // set.i.v: a value (left) against an int32 item (right)
    VMOP_SET_NUM,     // set over double, int32 and value items in any other pair
    VMOP_SETN_BT,     // a SET_IV or SET_NUM comparison deciding a bt (a pair)
    VMOP_SETN_BF,     // the same deciding a bf
    VMOP_CONV_NUM,    // conv between double, int32, bool and value items
    VMOP_POPLOC_ITEM, // pop.v.i/.d/.b/.s local.x: a plain item stored into a whole local
    VMOP_POPZ_V,      // popz.v
    VMOP_DUP_V,       // dup.v 0: one value copied
    VMOP_PUSH_GLB,    // pushglb.v x / push.v global.x
    VMOP_POP_GLB,     // pop.v.v global.x
    VMOP_PUSH_STK,    // push.v stack.x: a whole variable of the target value below the scope -9
    VMOP_POP_STK,     // pop.v.v stack.x: the same store (the value below the target)
    // Runs in the shapes a compiler plainly emits, over locals and numeric constants (a constant is
    // pushi.e, push.e, push.i or push.d; its type is the compare's or arithmetic's T1).
    VMOP_LOCK_CMP_BR,  // pushloc.v x; constant; set.T.v cmp; bt/bf
    VMOP_LOCL_CMP_BR,  // pushloc.v x; pushloc.v y; set.v.v cmp; bt/bf
    VMOP_LOC_ARITH_K,  // pushloc.v x; constant; add/sub/mul/div/rem/mod.T.v
    VMOP_LOCL_ARITH,   // pushloc.v x; pushloc.v y; add/sub/mul/div/rem/mod.v.v
    VMOP_CONST_POPLOC, // constant; pop.v.T local.x (a whole local)
    VMOP_PUSH_S,       // push.s: a string constant
    VMOP_SET_STR,      // set eq/ne over two strings (string items or values)
    VMOP_CALL_V,       // call.v n: a method value called on a struct or instance
    VMOP_PUSH_BLTN,    // pushbltn.v x: a built-in variable through its getter
    VMOP_CONV_SV,      // conv.s.v: a string item becomes a string value (its reference moves)
    VMOP_LOC_MEMBER_GET, // pushloc.v o; pushi.e -9; push.v stack.x: a member of the struct in a local
    VMOP_LOC_MEMBER_SET, // pushloc.v o; pushi.e -9; pop.v.v stack.x: the same store
    VMOP_K_CMP_BR,       // constant; set.T.v cmp; bt/bf: the value on top against a constant decides the branch
    VMOP_LOCS_CMP_BR,    // pushloc.v x; push.s k; set.s.v eq/ne; bt/bf: a string local against a string constant
    VMOP_LOC_MOVE,       // pushloc.v x; pop.v.v local.y: a number copied from local to local
    VMOP_LOC_ARITH_TOP,  // pushloc.v x; add/sub/mul/div/rem/mod.v.v: the value on top op x (and a local store after it)
    VMOP_K_LOC_ARITH,    // constant; pushloc.v x; add/sub/mul/div/rem/mod.v.T: k op x
    // Instance and struct variables of self or other in the shapes a step event is made of.
    VMOP_SELF_ARITH,     // push.v self.a; push.v self.b or argumentN; add/sub/mul/div/rem/mod.v.v; pop.v.v self.a
    VMOP_SELFK_CMP_BR,   // push.v self.a; constant; set.T.v cmp; bt/bf
    VMOP_SELF_BLTN_CMP,  // push.v self.a; pushbltn.v g; set.v.v cmp (and the bt/bf or b after it)
    VMOP_INC_B,          // an INC_LOCAL run followed by b: a top-tested loop's step, straight into its test
    VMOP_LOC_DUP_MEMBER, // pushloc.v o; dup.v 0; pushi.e -9; push.v stack.m: o and its member (a method call's target and function)
    VMOP_BIT_NUM,        // and/or/xor/shl/shr over double, int32 and value items in any pair
    // Elements of arrays on the stack (nested accessors: a[i][j] and its stores).
    VMOP_PUSHAF,         // pushaf: element i (int32 on top) of the array value below it
    VMOP_PUSHAC,         // pushac: a reference to the array at element i, for a deeper store
    VMOP_POPAF,          // popaf: the value below the reference stored at element i
    VMOP_K_ARITH,        // constant; arithmetic or bit .T.v: the value on top op k (where pushi.e k; add/sub/mul is not a pair)
    // A switch's case tests: the value on top copied, compared with a constant and the copy dropped.
    VMOP_DUP_K_CMP_BR,   // dup.v 0; constant; set.T.v cmp; bt/bf
    VMOP_DUP_S_CMP_BR,   // dup.v 0; push.s k; set.s.v eq/ne; bt/bf
    VMOP_ARGL_CMP_BR,    // push.v argumentN; push.v argumentM; set.v.v cmp; bt/bf
    // g[i][j] over a local g whose indices are local reads (pushloc.v x; conv.v.i, or pushloc.v x;
    // pushi.e k; add/sub/mul.i.v; conv.v.i): the outer index, then pushaf or pushac, the inner one,
    // then pushaf or popaf (see VM_RowIndexLength).
    VMOP_LOC_ROW_ELEM,   // pushloc.v g; index; pushaf; index; pushaf: the element read
    VMOP_LOC_ROW_STORE,  // pushloc.v g; index; pushac; index; popaf: the value on top stored there
    // Statements over locals and constants decoded by preparation (see VMExprStep), run through the
    // generic step: the first pushloc's handler is VM_DoExprStatements.
    VMOP_EXPR_POPLOC,    // pushloc.v x; ...bit and arithmetic operations...; pop.v.v local.y
    VMOP_POP_ELEM,       // pop.v.v self.x[], other.x[] or global.x[] (int32 index on top, the value below)
    // A value (left) and an int32 item (right, on top), the commonest operand pair of mod, rem and
    // the bit operations a compiler emits (x mod 7, x & 255): each operation its own step.
    VMOP_MOD_IV,         // mod.i.v
    VMOP_REM_IV,         // rem.i.v
    VMOP_AND_IV,         // and.i.v
    VMOP_OR_IV,          // or.i.v
    VMOP_XOR_IV,         // xor.i.v
    VMOP_SHL_IV,         // shl.i.v
    VMOP_SHR_IV,         // shr.i.v (not the one that clears the sign)
    VMOP_GLB_INT,        // pushglb.v x / push.v global.x; conv.v.i: the int32 of a real global (an index)
    VMOP_GLB_ARITH_K,    // the same push; constant; arithmetic or bit .T.v: x op k
    // A member of the struct or instance value on top (the links of a chain a.b.c after the first).
    VMOP_K9_PUSH_STK,    // pushi.e -9; push.v stack.x
    VMOP_K9_POP_STK,     // pushi.e -9; pop.v.v stack.x
    VMOP_ARGK_CMP_BR,    // push.v argumentN; constant; set.T.v cmp; bt/bf: an argument's test (a recursion's base case)
    // With-statements over one struct or instance value, and their end.
    VMOP_PUSHENV,        // pushenv
    VMOP_POPENV,         // popenv
    VMOP_STR_POPLOC,     // push.s k; pop.v.s local.x (a whole local)
    VMOP_ARGL_ARITH,     // push.v argumentN; push.v argumentM; add/sub/mul/div/rem/mod.v.v
    VMOP_ARG_LOC_ARITH,  // push.v argumentN; pushloc.v x; add/sub/mul/div/rem/mod.v.v
    VMOP_LOC_ARG_ARITH,  // pushloc.v x; push.v argumentN; add/sub/mul/div/rem/mod.v.v
    VMOP_K_CMP_JOIN,     // constant; set.T.v cmp; b J with bt/bf at J: the last test of a && or ||
    VMOP_LOC_MOD_K,      // pushloc.v x; pushi.e, push.e or push.i k other than 0; mod.T.v: a LOC_ARITH_K whose divisor is known whole
    VMOP_LOC_REM_K,      // the same with rem.T.v
    VMOP_LOCK_EQ_BR,     // a LOCK_CMP_BR whose comparison is eq or ne (whichever constant form)
    VMOP_INC_B_CMP,      // an INC_B by add or sub whose b lands on a LOCK_CMP_BR or LOCK_EQ_BR of the same local
    // A call of a built-in that had a numeric form for the call's argument count when the code was
    // prepared (BuiltinRealForm.h): the step tests only what can change since (the record count, the
    // form still there, profiling for two) and the arguments' kinds, else it is CALL_BUILTIN.
    VMOP_CALL_REAL1,     // call.i f 1, f with a one-real form
    VMOP_CALL_REAL2,     // call.i f 2, f with a two-real form
    // Elements of a local array at a computed index over a local (see VM_RowIndexLength: x, or x op
    // k for a short k and add, sub or mul), the index never pushed.
    VMOP_LOCK_ELEM,      // pushloc.v i; pushi.e k; add/sub/mul.i.v; conv.v.i; push.v local.a[]: a[i op k]
    VMOP_LOC_ELEM_POP,   // an index of either form; pop.v.v local.a[]: the value on top stored at a[index]
    // The first of two or more LOCK_EQ_BR tests of one local, each landing on the next when its
    // constant differs (if x == a ... else if x == b ...): the run decided by its table, the
    // VMSwitchTable numbered in the aux entry of the first test's operand word.
    VMOP_LOCK_EQ_CHAIN,
    VMOP_ARG_PAIR,       // push.v argumentN; push.v argumentM: two arguments passed on (to a call, say)
    VMOP_LOC_ARITH_TOP_BR, // a LOC_ARITH_TOP whose result a set.v.v compare and bt/bf take next (x < value op y)
    // A value stored at a local array's element at an index over a local (a LOC_ELEM_POP after it).
    VMOP_LOC_TO_ELEM,    // pushloc.v x; LOC_ELEM_POP: a[index] = x
    VMOP_K_TO_ELEM,      // pushi.e k; conv.i.v; LOC_ELEM_POP: a[index] = k
    VMOP_LOC_ARITH_K_BR, // a LOC_ARITH_K whose result a set.v.v compare and bt/bf take next (x < y op k)
    VMOP_LOC_ARITH_K_TOP_BR, // a LOC_ARITH_K whose result a LOC_ARITH_TOP_BR takes next (x < y op k op z)
    VMOP_LOC_PAIR,       // pushloc.v x; pushloc.v y: two locals passed on (to a call, say)
    VMOP_LOCL_MUL,       // a LOCL_ARITH whose operation is mul.v.v (x * y, x * x)
    VMOP_COUNT
};
// The arithmetic steps find these three among the ids from the first to the last of them with one
// range test (see the loop): the fewer others lie between, the fewer results pay more than it.
static_assert(VMOP_BIT_NUM < VMOP_K_ARITH && VMOP_K_ARITH < VMOP_DUP_K_CMP_BR, "the range test's bounds");

// The holder of the array a nested store (pushac, then popaf) writes into.
extern KZObjectBase* g_currentArrayOwner;

// An element index taken from the stack: INT32_MIN (the whole value to the array and variable
// routines) is handed on as the next one up (Array_ElementIndex); the reports show the index given
// (VM_IndexShown).
inline int32_t VM_ElementIndex(int32_t given) { return Array_ElementIndex(given); }
// The index a report shows for `reported` (an index an access was handed, or the one its index
// error holds) when the instruction was given `given`.
inline int32_t VM_IndexShown(int32_t reported, int32_t given)
{
    return reported == kArrayWholeValueStandIn && given == kArrayWholeValue ? given : reported;
}

// The length of the index at `at` of a nested access over locals: pushloc.v x; conv.v.i (12), or
// pushloc.v x; pushi.e/push.e k; add/sub/mul.i.v; conv.v.i (20); 0 when the code there is neither.
inline int32_t VM_RowIndexLength(const uint8_t* code, int32_t size, int32_t at)
{
    auto word = [&](int32_t o) {
        uint32_t w = 0;
        if (o >= 0 && o + 4 <= size) memcpy(&w, code + o, 4);
        return w;
    };
    auto isConvVI = [](uint32_t w) { return (w >> 24) == 0x07 && ((w >> 16) & 0xFF) == 0x25 && VM_InstrLength(w) == 4; };
    uint32_t p = word(at);
    if ((p >> 24) != 0xC1 || ((p >> 16) & 15) != 5 || VM_InstrLength(p) != 8 || at + 8 > size) return 0;
    if (isConvVI(word(at + 8))) return 12;
    uint32_t k = word(at + 8), a = word(at + 12);
    bool shortConst = ((k >> 24) == 0x84 || ((k >> 24) == 0xC0 && ((k >> 16) & 15) == 15)) && VM_InstrLength(k) == 4;
    uint32_t op = a >> 24;
    if (shortConst && (op == 0x08 || op == 0x0C || op == 0x0D) && ((a >> 16) & 15) == 2 && ((a >> 20) & 15) == 5 &&
        VM_InstrLength(a) == 4 && isConvVI(word(at + 16)))
        return 20;
    return 0;
}

// ---- stack item access (the stack is only 4-byte aligned) --------------------------------------
template <typename T>
inline T VM_Get(const uint8_t* p)
{
    T v;
    memcpy(&v, p, sizeof v);
    return v;
}
template <typename T>
inline void VM_Put(uint8_t* p, T v)
{
    memcpy(p, &v, sizeof v);
}

// Values move as two 8-byte halves (payload; flags and kind), each written by one store. A load
// can only take its bytes from a store still in flight when one store covers them all: a value
// written in 4-byte pieces and read whole (or written whole and read in halves of another split)
// waits for the stores to retire, a stall of a dozen cycles on every push after a store.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "flags below kind in the high half");
inline void VM_PutValue(uint8_t* p, uint32_t kind, uint64_t payload, uint32_t flags = 0)
{
    uint64_t hi = uint64_t(kind) << 32 | flags;
    memcpy(p, &payload, 8);
    memcpy(p + 8, &hi, 8);
}
// A whole value copied between stack slots, locals and stored variables, half by half.
__attribute__((always_inline)) inline void VM_Move16(void* d, const void* s)
{
    uint64_t a, b;
    memcpy(&a, s, 8);
    memcpy(&b, static_cast<const uint8_t*>(s) + 8, 8);
#if defined(__GNUC__)
    __asm__("" : "+r"(a), "+r"(b)); // kept as two 8-byte moves (not merged into one 16-byte one)
#endif
    memcpy(d, &a, 8);
    memcpy(static_cast<uint8_t*>(d) + 8, &b, 8);
}
// A value stored from the stack into a variable; a store whose operand has bit 28 set clears the
// value's flag 2 (in the register, so the variable is written by two whole stores).
__attribute__((always_inline)) inline void VM_StoreValue(void* d, const void* s, uint32_t op)
{
    uint64_t a, b;
    memcpy(&a, s, 8);
    memcpy(&b, static_cast<const uint8_t*>(s) + 8, 8);
    b &= ~(uint64_t((op >> 28) & 1u) << 1);
    memcpy(d, &a, 8);
    memcpy(static_cast<uint8_t*>(d) + 8, &b, 8);
}
// A 16-byte value copied off the stack into aligned storage (no constructor, no destructor).
struct VMVal {
    alignas(8) unsigned char b[16];
    RValue* v() { return reinterpret_cast<RValue*>(b); }
    void Load(const uint8_t* p) { VM_Move16(b, p); }
    void Store(uint8_t* p) const { VM_Move16(p, b); }
    uint32_t Kind() const
    {
        uint32_t k;
        memcpy(&k, b + 12, 4);
        return k & kKindMask;
    }
};

inline void VM_PutReal(uint8_t* p, double d)
{
    uint64_t u;
    memcpy(&u, &d, 8);
    VM_PutValue(p, VALUE_REAL, u);
}
inline void VM_PutUndefined(uint8_t* p) { VM_PutValue(p, VALUE_UNDEFINED, 0); }
// Pads the n argument slots at sp with `pad` undefined slots after them, on the stack itself (the
// interpreter's calls keep their arguments in place): the arguments move down into the room the
// caller made below sp, so the uppermost slot, where the call's result goes, stays put. Returns
// the new sp.
inline uint8_t* VM_PadArgumentsInPlace(uint8_t* sp, int32_t n, int32_t pad)
{
    memmove(sp - 16 * pad, sp, size_t(16) * size_t(n));
    sp -= 16 * pad;
    for (int32_t i = n; i < n + pad; ++i) VM_PutUndefined(sp + 16 * i);
    return sp;
}
// Grows the stack until at least need bytes lie below sp.
uint8_t* VM_EnsureStack(uint8_t* sp, VMExec* run, int32_t need);
// Releases the value held in a stack slot and leaves it undefined.
void VM_ReleaseSlot(uint8_t* p);
// An argument slot a call leaves behind: what it holds is let go, and the slot is not cleared.
// Numbers hold nothing and are passed over first; a string (mostly a constant, pinned) drops its
// count here, and so does an array where the installed release hook is the array's own step.
__attribute__((always_inline)) inline void VM_LeaveArgumentSlot(uint8_t* p)
{
    uint32_t k = VM_Get<uint32_t>(p + 12) & kKindMask;
    if (__builtin_expect(k == VALUE_REAL, 1)) return;
    if (k == VALUE_STRING) {
        if (SharedString* s = VM_Get<SharedString*>(p)) SharedString_Release(s);
    } else if (k == VALUE_ARRAY && g_ValueArrayHooks.released == Array_ValueReleased) {
        if (ScriptArray* a = VM_Get<ScriptArray*>(p)) Array_CountRelease(a);
    } else if (k >= 32 || ((1u << k) & kReleaseMask) != 0) {
        VM_ReleaseSlot(p);
    }
}
// VM_PlaceResult in line, for the calls made most: the argument slots are left behind and the
// result takes the uppermost.
__attribute__((always_inline)) inline uint8_t* VM_PlaceResultInline(uint8_t* sp, int32_t n, const RValue* result)
{
    for (int32_t i = 0; i < n; ++i) VM_LeaveArgumentSlot(sp + 16 * i);
    uint8_t* slot = n > 0 ? sp + 16 * (n - 1) : sp - 16;
    VM_Move16(slot, result);
    return slot;
}

// The stack checker's facts about the instruction being executed.
inline uint8_t VM_InstrFlags(const VMExec* run)
{
    const VMBuffer* b = run->buffer;
    if (!b || !b->verify || !b->offsetMap || run->start < 0 || run->start >= b->size) return 0;
    int32_t n = b->offsetMap[run->start >> 2];
    return n >= 0 ? b->verify->flags[size_t(n)] : 0;
}
// A scope or with-target of -9/-10 taken from the stack is only safe where the checker knew it
// (it then accounted for the values those scopes pop).
inline bool VM_StackTargetUnchecked(const VMExec* run, int32_t scope)
{
    return (scope == -9 || scope == -10) && (VM_InstrFlags(run) & kVerifyScopeUnknown);
}

// Set while a branch budget is in force (VM_SetBranchLimit): every branch then takes the slow path.
extern bool g_VMBranchLimitOn;
// The taken-branch count (VM_BranchCount) as a count-down: the branches left until the next one
// that takes the rare path (VM_BranchCountSlow: the next multiple of 4096, where the pump runs, or
// the next branch while a branch limit is on), never 0 between branches, and the count that branch
// reaches. A branch is counted by `if (--g_VMBranchLeft == 0) VM_BranchCountSlow(run)`; branches
// counted together (never reaching that point) subtract from g_VMBranchLeft.
extern uint32_t g_VMBranchLeft;
extern uint32_t g_VMBranchEnd;
// One taken branch counted down: true when it is the rare one. (On x86 one subtract from memory and
// its zero flag; left to itself the compiler splits it at some sites into a load, a decrement, a
// store and a test.)
__attribute__((always_inline)) inline bool VM_CountDownBranch()
{
#if defined(__x86_64__) || defined(__i386__)
    bool reached;
    __asm__ volatile("subl $1, %0" : "+m"(g_VMBranchLeft), "=@ccz"(reached));
    return reached;
#else
    return --g_VMBranchLeft == 0;
#endif
}
// Set when a read by target number found no instance (the scope in use sets it; push reports it).
extern bool g_VMNoInstance;
// The counted branch's rare work: the message pump every 4096th branch, the branch budget.
void VM_BranchCountSlow(VMExec* run);

inline int32_t VM_BranchOffset(uint32_t word) { return int32_t(word << 9) >> 9; }

// ---- handlers (one per slot) ----------------------------------------------------------------------
#define VM_HANDLER(name) uint8_t* name(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* run)
VM_HANDLER(DoPush);
VM_HANDLER(DoPushLocal);
VM_HANDLER(VM_DoExprStatements);
VM_HANDLER(DoPushGlobal);
VM_HANDLER(DoPushBuiltin);
VM_HANDLER(DoPushI);
VM_HANDLER(DoPop);
VM_HANDLER(DoDup);
VM_HANDLER(DoConv);
VM_HANDLER(DoMul);
VM_HANDLER(DoDiv);
VM_HANDLER(DoRem);
VM_HANDLER(DoMod);
VM_HANDLER(DoAdd);
VM_HANDLER(DoSub);
VM_HANDLER(DoAnd);
VM_HANDLER(DoOr);
VM_HANDLER(DoXor);
VM_HANDLER(DoNeg);
VM_HANDLER(DoNot);
VM_HANDLER(DoShl);
VM_HANDLER(DoShr);
VM_HANDLER(DoSet);
VM_HANDLER(DoB);
VM_HANDLER(DoBt);
VM_HANDLER(DoBf);
VM_HANDLER(DoCall);
VM_HANDLER(DoPushEnv);
VM_HANDLER(DoPopEnv);
VM_HANDLER(DoRet);
VM_HANDLER(DoExit);
VM_HANDLER(DoPopzOrBreak);
VM_HANDLER(DoPushacNoted);
VM_HANDLER(DoIllegal);
// Specialised forms chosen by preparation.
VM_HANDLER(DoPopLocalFast);
// DoPopLocalFast's store (pop.v.v local.x or local.x[]) into the local's dense slot of the running
// frame, which the caller found: the same work without finding the local again by its id. The
// slot must be the box VM_LocalById gives for the operand's id (the running frame's own slot).
uint8_t* VM_PopLocalIntoSlot(uint8_t* sp, const uint8_t* operand, VMExec* run, RValue* slot);
VM_HANDLER(DoConvIntToVar);
VM_HANDLER(DoCallBuiltinFast);
VM_HANDLER(DoCallScriptFast);
// The stack position just above the arguments of the built-in call in progress (where its result
// slot ends): a try record pushed from inside the call resumes there.
extern uint8_t* g_VMBuiltinStackTop;
// call.i of the try built-ins (@@try_hook@@ with its two offsets, @@try_unhook@@) with n arguments
// at sp, done as the call would do it without the call around it: the new stack pointer (the
// undefined result in place), or null when the call must run (other hooks installed, offsets the
// record refuses or in another form). The run's position must be synchronised before.
// call.i @@throw@@/1 with the value at sp, where the innermost try record lies in this run: what
// the built-in's native exception and this run's loop catching it would do, without the exception
// (the value pending, the frames above the record's popped, the value in the record's slot): the
// stack pointer to resume at with the run's position there, or null when the call must run.
uint8_t* VM_ThrowStep(VMExec* run, uint8_t* sp);
uint8_t* VM_TryHookStep(VMExec* run, uint8_t* sp, void (*routine)(RValue&, CInstance*, CInstance*, int32_t, RValue*), int32_t n);
// A new reference to the string record of entry idx of the data file's string table (which must
// exist and be non-null): one record per entry, shared. The table changes only through
// VM_SetStringTable, which releases the records.
struct SharedString;
SharedString* VM_StringConstant(int32_t idx);
extern const char* const* g_VMStrings;
extern int32_t g_VMStringCount;
extern SharedString** g_VMConstantRecords;
extern int32_t g_VMConstantCount;
// The record of entry idx of the current table when it was made already, else null (an index out
// of range or without a text included: no record is made for those). The records' count is 0
// unless they are the current table's, so one bound test covers both.
inline SharedString* VM_StringConstantIfMade(uint32_t idx)
{
    return idx < uint32_t(g_VMConstantCount) ? g_VMConstantRecords[idx] : nullptr;
}
// VM_StringConstant for an index of the current table (0 <= idx < g_VMStringCount) whose record
// exists already, without the call; the call makes the rest.
inline SharedString* VM_StringConstantMade(int32_t idx)
{
    if (SharedString* r = VM_StringConstantIfMade(uint32_t(idx))) return r;
    return VM_StringConstant(idx);
}
// call.i @@NewObject@@/n with the pairs at sp, for a literal made before: the struct made and put in
// place of the arguments as the call would, without the call around it (nothing it does can raise
// an error, run script code or move the run). The new stack pointer, or null when the call must run.
uint8_t* VM_NewStructStep(uint8_t* sp, int32_t n, VMExec* run);
// A call of a built-in with a quick form (BuiltinRealForm.h) over the n arguments at sp (the caller
// checked they lie above the frame): the form's result put in place of the arguments, with no trace
// frame, current built-in or write container set up around it. The new stack pointer, or null when
// the form declines (or the arguments are not 8-aligned, or the profiler is on) and the routine
// must run.
uint8_t* VM_QuickBuiltinStep(BuiltinQuickForm quick, uint8_t* sp, int32_t n);
// Calls built-in i with the n arguments at sp; returns the new stack pointer.
uint8_t* VM_CallBuiltin(int32_t index, int32_t n, uint8_t* sp, VMExec* run, bool writeContainer);
// VM_CallBuiltin for a call step that has offered the call to the built-in's quick form and the
// struct-literal step itself (the fast loop's): the routine runs, nothing is offered again (a
// declined form would decline again).
uint8_t* VM_CallBuiltinRoutine(int32_t index, int32_t n, uint8_t* sp, VMExec* run, bool writeContainer);
// Puts a call's result into the uppermost argument slot (pushing it when there are no arguments),
// releasing the arguments first.
uint8_t* VM_PlaceResult(uint8_t* sp, int32_t n, const RValue* result);
