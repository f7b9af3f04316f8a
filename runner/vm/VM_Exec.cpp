// The interpreter's execution machinery: code preparation and its cache, the VM stack pool and
// stack growth, the execution entry, script calls and returns, and exception unwinding over frames.
#include "runner/vm/VM_Internal.h"
#include "runner/vm/VM_Calls.h"
#include "runner/vm/VM_Verify.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Exceptions.h"
#include "runner/gc/GC.h"
#include "runner/gc/VariableNames.h"
#include "runner/value/RealCast.h"
#include "runner/value/ValueConvert.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryBucket.h"
#include "runner/platform/MemoryManager.h"
#include "runner/run/Console.h"
#include "runner/script/Script.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <new>
#include <unordered_map>
#include <utility>
#include <type_traits>
#include <vector>

const uint8_t g_VMOperandSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
const uint8_t g_VMItemSize[16] = {8, 4, 4, 8, 4, 16, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0};

bool g_VMMethodCallsSetOther = true;
VMExec* g_pCurrentExec = nullptr;
uint32_t g_VMBranchLeft = 4096;
uint32_t g_VMBranchEnd = 4096;
bool g_VMTrace = false;
VMBuffer g_VMNoInlineCallee{.stackNeed = INT32_MAX};

namespace {
// The site tables of a prepared buffer none of whose sites keeps anything (VMBuffer::callTargets
// and methodSites): shared, never written, every site keeping no callee and naming no script, and
// long enough for the largest code prepared so far. Outgrown tables stay, as buffers prepared
// before still hold them. (Made once and never freed, so buffers let go of at exit find them.)
struct SharedSiteTables {
    std::vector<void*> made; // (kept only so that they stay reachable)
    VMBuffer::CallSite* calls = nullptr;
    VMBuffer::MethodSite* methods = nullptr;
    size_t words = 0;
};
SharedSiteTables& SharedSites()
{
    static auto* tables = new SharedSiteTables;
    return *tables;
}
// The buffers that hold a site table of their own (VMBuffer::sitesListed).
std::vector<VMBuffer*>& ListedSiteBuffers()
{
    static auto* listed = new std::vector<VMBuffer*>;
    return *listed;
}
// Gives a buffer just prepared (or one whose own tables go) the shared tables, grown first when
// its code is longer than any before.
void GiveSharedSiteTables(VMBuffer* b)
{
    SharedSiteTables& t = SharedSites();
    const size_t words = size_t(b->size / 4) + 1;
    if (words > t.words) {
        const size_t n = std::max({words, 2 * t.words, size_t(1024)});
        // (Outside the memory manager's counts: the tables are the process's, not a run's.)
        auto* calls = new VMBuffer::CallSite[n];
        auto* methods = new VMBuffer::MethodSite[n];
        std::fill_n(calls, n, kVMBlankCallSite);
        std::fill_n(methods, n, kVMBlankMethodSite);
        t.made.push_back(calls);
        t.made.push_back(methods);
        t.calls = calls;
        t.methods = methods;
        t.words = n;
    }
    b->callTargets = t.calls;
    b->callTargetsEpoch = 0;
    b->methodSites = t.methods;
    b->methodSitesEpoch = 0;
}
// Frees a buffer's own site tables (an epoch field of 0 marks a shared one).
void FreeOwnSiteTables(VMBuffer* b)
{
    if (b->callTargetsEpoch) KZ_FREE(b->callTargets);
    if (b->methodSitesEpoch) KZ_FREE(b->methodSites);
    b->callTargetsEpoch = 0;
    b->methodSitesEpoch = 0;
}
} // namespace

void VM_InvalidateCallTargets()
{
    ++g_VMCallTargetEpoch;
    std::vector<VMBuffer*>& listed = ListedSiteBuffers();
    // (Only prepared buffers are listed: one that lets go of its prepared arrays comes here first.)
    for (VMBuffer* b : listed) {
        FreeOwnSiteTables(b);
        GiveSharedSiteTables(b);
        b->sitesListed = false;
    }
    listed.clear();
}

void VM_SetTrace(bool on)
{
    if (g_VMTrace == on) return;
    g_VMTrace = on;
    VM_InvalidateCallTargets();
}
bool g_VMDebuggerConnected = false;
bool g_VMUnwinding = false;
int32_t g_VMPendingConstructors = 0;

namespace {
// The largest VM stack a run may grow to; beyond it the run stops with an error instead of
// exhausting memory (runaway recursion in byte code).
constexpr int32_t kVMStackMax = 64 * 1024 * 1024;

VMPumpHook g_pump = nullptr;
uint64_t g_branchLimit = 0;
uint64_t g_branchesCounted = 0;

// Prepared arrays by code-bytes address. The full address is the key, and the entry is removed
// when its owner frees the arrays, so a lookup never yields arrays of another or a freed buffer.
std::unordered_map<const uint8_t*, VMBuffer*>& PreparedCache()
{
    static auto* cache = new std::unordered_map<const uint8_t*, VMBuffer*>();
    return *cache;
}
} // namespace

void VM_SetMessagePump(VMPumpHook hook) { g_pump = hook; }
bool g_VMBranchLimitOn = false;

uint32_t VM_BranchCount() { return g_VMBranchEnd - g_VMBranchLeft; }

// The next rare branch after `count`: the next multiple of 4096 above it, or the next branch
// while a branch limit is on.
void VM_SetBranchCount(uint32_t count)
{
    g_VMBranchLeft = g_VMBranchLimitOn ? 1 : 4096 - (count & 0xFFF);
    g_VMBranchEnd = count + g_VMBranchLeft;
}

void VM_SetBranchLimit(uint64_t branches)
{
    const uint32_t count = VM_BranchCount();
    g_branchLimit = branches;
    g_VMBranchLimitOn = branches != 0;
    g_branchesCounted = 0;
    VM_SetBranchCount(count);
}

// The branch that reached g_VMBranchEnd: every 4096th branch of the whole runner pumps the window
// messages; a bounded run stops once its branch budget is spent. (The next point is set first: the
// pump may run scripts, which count their own branches.)
void VM_BranchCountSlow(VMExec* run)
{
    const uint32_t count = g_VMBranchEnd;
    VM_SetBranchCount(count);
    if ((count & 0xFFF) == 0 && g_pump) g_pump();
    if (g_branchLimit && ++g_branchesCounted > g_branchLimit) VM_Fatal(run, "Execution limit reached in %s", VM_RunName(run));
}

static inline void CountBranch(VMExec* run)
{
    if (__builtin_expect(VM_CountDownBranch(), 0)) VM_BranchCountSlow(run);
}

uint8_t* VM_Branch(uint32_t word, uint8_t* sp, VMExec* run)
{
    CountBranch(run);
    // (A watch evaluation's run the branch limit just ended stays at its code's end.)
    if (run->abandoned) return sp;
    run->pc = run->start + VM_BranchOffset(word) * 4;
    run->instr = VM_RunOffsetMap(run)[run->pc >> 2];
    return sp;
}

// ---- preparation -------------------------------------------------------------------------------

static bool IsBranchWord(uint32_t word)
{
    uint32_t op = word >> 24;
    if (op == 0xB6 || op == 0xB7 || op == 0xB8 || op == 0xBA) return true;
    if (op == 0xBB) return ((word >> 16) & 0xFF) != 0xF0;
    return false;
}

// Item types the numeric steps take: double, int32 and value.
static bool IsNumType(uint32_t t) { return t == 0 || t == 2 || t == 5; }
// The arithmetic opcodes every fused step knows (add, sub, mul, div); rem and mod run alone.
static bool IsBasicArith(uint32_t op) { return op == 0x08 || op == 0x09 || op == 0x0C || op == 0x0D; }
// The arithmetic and bit instructions whose operation over two reals the fused steps make (RealOp
// in the loop): all but shr with its sign-clearing flag.
static bool IsRealOpWord(uint32_t w)
{
    uint32_t op = w >> 24;
    return (op >= 0x08 && op <= 0x10) || op == 0x13 || (op == 0x14 && !(w & 0x8000));
}

// The local variable id an instruction names with its scope in the instruction (pushloc, and push
// and pop of scope -7), or -1. Every word PickHandler gives a local step (pushloc, the local element
// push, the local stores) names one here: a frame with dense slots then finds each such word's slot
// in the id arrays, and the loop's local access tests for none. (Bit 30 of the operand moves the
// scope to an instance id, as the general handlers decode it: no local.)
static int32_t LocalIdOf(uint32_t word, const uint8_t* operand, bool hasOperand)
{
    if (!hasOperand) return -1;
    uint32_t op = word >> 24, t1 = (word >> 16) & 15;
    uint32_t imm;
    memcpy(&imm, operand, 4);
    if (op == 0xC1) return int32_t(imm & 0x07FFFFFFu);
    bool local = int16_t(word & 0xFFFF) == -7 && (imm & 0x60000000u) == 0x20000000u;
    if (op == 0xC0 && t1 == 5 && local) return int32_t(imm & 0x07FFFFFFu);
    if (op == 0x45 && (t1 == 2 || t1 == 5) && local) return int32_t(imm & 0x07FFFFFFu);
    return -1;
}

// Whether an instruction is the element store pop.v.v self.x[], other.x[] or global.x[] (the scope
// in the instruction).
static bool IsVariableElementStore(uint32_t word, uint32_t imm)
{
    uint32_t op = word >> 24, t1 = (word >> 16) & 15, t2 = (word >> 20) & 15;
    int16_t scope = int16_t(word & 0xFFFF);
    return op == 0x45 && t1 == 5 && t2 == 5 && (imm & 0xE0000000u) == 0x20000000u && (scope == -1 || scope == -2 || scope == -5);
}

// Whether the code after the pushac at `at`, up to the popaf or pushac that goes through the
// element pointer it leaves, may run code (which may move the items the pointer points into): the
// compiler brackets such an index expression with savearef, which notes the pointer; byte code
// made otherwise may not. Only constants, local reads and the conversions and arithmetic over them,
// with one item left for the index, count as running nothing; savearef right after the pushac
// counts as the bracket it is.
static bool PushacIndexMayRunCode(const uint8_t* code, int32_t size, int32_t at)
{
    int32_t o = at + 4, items = 0;
    for (int32_t k = 0; k < 16 && o + 4 <= size; ++k) {
        uint32_t w;
        memcpy(&w, code + o, 4);
        const uint32_t op = w >> 24;
        if (op == 0xFF && VM_InstrLength(w) == 4) {
            const int16_t sub = int16_t(w & 0xFFFF);
            if (k == 0 && sub == -8) return false;
            return !((sub == -3 || sub == -4) && items == 1);
        }
        if (op == 0x84 || (op == 0xC0 && ((w >> 16) & 15) != 5) || op == 0xC1) ++items;
        else if (op == 0x07 || op == 0x11 || op == 0x12) {
        } else if ((op >= 0x08 && op <= 0x10) || op == 0x13 || op == 0x14 || op == 0x15) --items;
        else return true;
        o += VM_InstrLength(w);
    }
    return true;
}

static void PickHandler(VMBuffer* b, int32_t n, int32_t at, uint32_t word, const uint8_t* operand, bool hasOperand)
{
    uint32_t op = word >> 24;
    uint32_t t1 = (word >> 16) & 15, t2 = (word >> 20) & 15;
    VMHandler h = g_VMHandlerTable[op & 0x1F];
    uint8_t fast = VMOP_GENERIC;
    int32_t imm = 0;
    if (hasOperand) memcpy(&imm, operand, 4);
    switch (op) {
    case 0x84:
        fast = VMOP_PUSHI;
        break;
    case 0xC0:
        if (t1 == 2) fast = VMOP_PUSH_I;
        else if (t1 == 0) fast = VMOP_PUSH_D;
        else if (t1 == 15) fast = VMOP_PUSHI; // push.e: the low 16 bits as an int32, like pushi.e
        else if (t1 == 6 && hasOperand) fast = VMOP_PUSH_S;
        else if (t1 == 5 && hasOperand && (uint32_t(imm) & 0xF0000000u) == 0xA0000000u) {
            // A whole variable with the scope in the instruction.
            int16_t scope = int16_t(word & 0xFFFF);
            // (An argument's variable id is its word's aux entry, so it must fit one.)
            if (scope == -15 && (uint32_t(imm) & 0x07FFFFFFu) < kVMNoAux) fast = VMOP_PUSH_ARG;
            else if (scope == -1 || scope == -2) fast = VMOP_PUSH_SELF;
            else if (scope == -5) fast = VMOP_PUSH_GLB;
        } else if (t1 == 5 && hasOperand && (uint32_t(imm) & 0xE0000000u) == 0x80000000u) {
            fast = VMOP_PUSH_STK; // kept only where the checker knew the scope (see below)
        } else if (t1 == 5 && hasOperand && (uint32_t(imm) & 0xE0000000u) == 0x20000000u && int16_t(word & 0xFFFF) == -7) {
            fast = VMOP_PUSH_LOC_ELEM;
        }
        break;
    case 0xC1:
        // The 4-byte variable operand of type .v (the step knows its length); others go to the handler.
        if (hasOperand && t1 == 5) fast = VMOP_PUSHLOC;
        break;
    // (The steps below take the 4-byte variable operand of type .v; another type's operand has
    // another length and goes to the handler.)
    case 0xC2:
        if (hasOperand && t1 == 5) fast = VMOP_PUSH_GLB;
        break;
    case 0xC3:
        if (hasOperand && t1 == 5) fast = VMOP_PUSH_BLTN;
        break;
    case 0x45:
        // Only a store whose scope is in the instruction is known to be a local store; a scope
        // popped from the stack could name any target.
        if (t1 == 5 && t2 == 5 && hasOperand && (uint32_t(imm) & 0x60000000u) == 0x20000000u && int16_t(word & 0xFFFF) == -7) {
            h = DoPopLocalFast;
            fast = VMOP_POPLOC;
        } else if (t1 == 5 && t2 == 5 && hasOperand && (uint32_t(imm) & 0xE0000000u) == 0xA0000000u &&
                   (int16_t(word & 0xFFFF) == -1 || int16_t(word & 0xFFFF) == -2)) {
            fast = VMOP_POP_SELF;
        } else if (t1 == 5 && t2 == 5 && hasOperand && (uint32_t(imm) & 0xE0000000u) == 0xA0000000u && int16_t(word & 0xFFFF) == -5) {
            fast = VMOP_POP_GLB;
        } else if (t1 == 5 && t2 == 5 && hasOperand && (uint32_t(imm) & 0xE0000000u) == 0x80000000u) {
            fast = VMOP_POP_STK;
        } else if (hasOperand && IsVariableElementStore(word, uint32_t(imm))) {
            fast = VMOP_POP_ELEM; // an element of a self, other or global variable
        } else if (t1 == 2 && t2 == 5 && hasOperand && (uint32_t(imm) & 0xE0000000u) == 0x20000000u && int16_t(word & 0xFFFF) == -7) {
            fast = VMOP_POP_LOC_ELEM;
        } else if ((t1 == 2 || t1 == 5) && (t2 == 0 || t2 == 2 || t2 == 4 || t2 == 6) && hasOperand &&
                   (uint32_t(imm) & 0xE0000000u) == 0xA0000000u && int16_t(word & 0xFFFF) == -7) {
            fast = VMOP_POPLOC_ITEM;
        }
        break;
    case 0x07:
        if (((word >> 16) & 0xFF) == 0x52 && ((word >> 8) & 15) == 0) {
            h = DoConvIntToVar;
            fast = VMOP_CONV_IV;
        } else if (((word >> 16) & 0xFF) == 0x25) {
            fast = VMOP_CONV_VI;
        } else if (((word >> 16) & 0xFF) == 0x56) {
            fast = VMOP_CONV_SV;
        } else if (IsNumType(t1) && (IsNumType(t2) || t2 == 4) && t1 != t2) {
            fast = VMOP_CONV_NUM; // the value source of a conversion is decided by its kind at run time
        } else if (t1 == 4 && (t2 == 5 || t2 == 2 || t2 == 0)) {
            fast = VMOP_CONV_NUM;
        }
        break;
    case 0x08: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
        if (t1 == 5 && t2 == 5) fast = VMOP_ARITH_VV;
        else if (t1 == 2 && t2 == 5) fast = op == 0x0B ? VMOP_MOD_IV : op == 0x0A ? VMOP_REM_IV : VMOP_ARITH_IV;
        else if (IsNumType(t1) && IsNumType(t2)) fast = VMOP_ARITH_NUM;
        break;
    case 0x0E: case 0x0F: case 0x10: case 0x13: case 0x14:
        if (t1 == 2 && t2 == 5 && !(op == 0x14 && (word & 0x8000))) {
            fast = op == 0x0E ? VMOP_AND_IV : op == 0x0F ? VMOP_OR_IV : op == 0x10 ? VMOP_XOR_IV : op == 0x13 ? VMOP_SHL_IV : VMOP_SHR_IV;
        } else if (IsNumType(t1) && IsNumType(t2)) {
            fast = VMOP_BIT_NUM;
        }
        break;
    case 0x15:
        if (t1 == 5 && t2 == 5) fast = VMOP_SET_VV;
        else if (t1 == 2 && t2 == 5) fast = VMOP_SET_IV;
        else if (IsNumType(t1) && IsNumType(t2)) fast = VMOP_SET_NUM;
        else if ((t1 == 5 || t1 == 6) && (t2 == 5 || t2 == 6)) fast = VMOP_SET_STR;
        break;
    case 0x9E:
        if (t1 == 5) fast = VMOP_POPZ_V;
        break;
    case 0xFF:
        if (VM_InstrLength(word) == 4) {
            int16_t sub = int16_t(word & 0xFFFF);
            if (sub == -2) fast = VMOP_PUSHAF;
            else if (sub == -4 && PushacIndexMayRunCode(b->code, b->size, at)) h = DoPushacNoted;
            else if (sub == -4) fast = VMOP_PUSHAC;
            else if (sub == -3) fast = VMOP_POPAF;
        }
        break;
    case 0x86:
        if (((word >> 16) & 0xFF) == 5 && (word & 0xFFFF) == 0) fast = VMOP_DUP_V;
        break;
    case 0xBA: fast = VMOP_PUSHENV; break;
    case 0xBB: fast = VMOP_POPENV; break;
    case 0xB6: fast = VMOP_B; break;
    case 0xB7: fast = VMOP_BT; break;
    case 0xB8: fast = VMOP_BF; break;
    case 0x99:
        if (t1 == 5) fast = VMOP_CALL_V;
        break;
    case 0xD9:
        if (t1 == 2 && hasOperand) {
            if (imm >= 0 && imm < kFunctionIndexScript) {
                h = DoCallBuiltinFast;
                // (The argument count and the index are the instruction's own, and the checker
                // makes sure the arguments lie above the frame record: only whether the form is
                // still there is left to the step.)
                const uint32_t argc = word & 0xFFFF;
                const bool known = imm < g_BuiltinFunctionCount;
                fast = known && argc == 1 && g_BuiltinRealForms[imm]    ? VMOP_CALL_REAL1
                       : known && argc == 2 && g_BuiltinRealForms2[imm] ? VMOP_CALL_REAL2
                                                                        : VMOP_CALL_BUILTIN;
            } else if (imm >= kFunctionIndexScript && imm < kFunctionIndexExtension && imm != 499999) {
                h = DoCallScriptFast;
                fast = VMOP_CALL_SCRIPT;
            }
        }
        break;
    default:
        break;
    }
    // Calls and returns. A ret gives a value (ret.v) or undefined (ret.e, which ends a called script
    // as exit does); any other item (refused by the checker) is left to the handler.
    if (op == 0x9C) fast = t1 == 5 ? VMOP_RET : t1 == 15 ? VMOP_EXIT : VMOP_GENERIC;
    else if (op == 0x9D) fast = VMOP_EXIT;
    b->handlers[n] = h;
    b->fastOps[at >> 2] = fast;
}

// A decoded compare's mask (VMConstBranch::takeMask) that takes the same branch below and above the
// tolerance: an eq or ne, whose state is only whether the difference is within it.
static bool EqualityMask(uint32_t takeMask) { return ((takeMask >> 1) & 1) == ((takeMask >> 2) & 1); }

// The length of the numeric constant push at `at` (pushi.e or push.e k, push.i n, push.d d; 0:
// none) and its item type (int32 or double).
static int32_t ConstPushLength(const uint8_t* code, int32_t size, int32_t at, uint32_t* type)
{
    if (at < 0 || at + 4 > size) return 0;
    uint32_t cw;
    memcpy(&cw, code + at, 4);
    uint32_t op = cw >> 24, t = (cw >> 16) & 15;
    int32_t len = op == 0x84 || (op == 0xC0 && t == 15) ? 4 : op == 0xC0 && t == 2 && (cw & 0x40000000u) ? 8
                : op == 0xC0 && t == 0 && (cw & 0x40000000u) ? 12 : 0;
    if (len == 0 || at + len > size) return 0;
    *type = len == 12 ? 0 : 2;
    return len;
}
// The int16 or int32 a constant of ConstPushLength 4 or 8 at `at` pushes.
static int32_t IntConstantAt(const uint8_t* code, int32_t at)
{
    uint32_t cw;
    memcpy(&cw, code + at, 4);
    if (VM_ShortConstantWord(cw)) return int16_t(cw & 0xFFFF);
    int32_t k;
    memcpy(&k, code + at + 4, 4);
    return k;
}
// Whether a numeric constant at `at` is compared (set.T.v, T its type) and the compare decides a
// bt or bf right after it: the three a VMConstBranch stands for. With `joined`, also the compare
// followed by b to a bt or bf (a joined record, see kVMConstBranchJoined). *c gets the decoded
// record.
static bool ConstBranchAt(const uint8_t* code, int32_t size, int32_t at, VMConstBranch* c, bool joined = false)
{
    uint32_t t = 0;
    int32_t cl = ConstPushLength(code, size, at, &t);
    if (cl == 0 || at + cl + 8 > size) return false;
    uint32_t cw, sw, bw;
    memcpy(&cw, code + at, 4);
    memcpy(&sw, code + at + cl, 4);
    memcpy(&bw, code + at + cl + 4, 4);
    if ((sw >> 24) != 0x15 || ((sw >> 16) & 15) != t || ((sw >> 20) & 15) != 5) return false;
    // The states the comparison holds in (one nibble per kind: 1 lt, 2 le, 3 eq, 4 ne, 5 ge, 6 gt).
    const uint32_t holds = uint32_t(0x4561320ull >> (((sw >> 8) & 15) * 4)) & 7;
    // The constant, from the short operand, the 32-bit word or the double after the instruction word.
    auto readConstant = [&] {
        if (cl == 4) c->k = double(int16_t(cw & 0xFFFF));
        else if (cl == 8) {
            int32_t n;
            memcpy(&n, code + at + 4, 4);
            c->k = double(n);
        } else memcpy(&c->k, code + at + 4, 8);
    };
    if (joined && (bw >> 24) == 0xB6 && VM_InstrLength(bw) == 4) {
        const int64_t j = int64_t(at + cl + 4) + int64_t(VM_BranchOffset(bw)) * 4;
        uint32_t jw = 0;
        if (j < 0 || j + 4 > size || (j & 3) != 0) return false;
        memcpy(&jw, code + j, 4);
        if (((jw >> 24) != 0xB7 && (jw >> 24) != 0xB8) || VM_InstrLength(jw) != 4) return false;
        readConstant();
        c->branchAt = at + cl + 4;
        c->target = int32_t(j);
        c->takeMask = holds | kVMConstBranchJoined;
        return true;
    }
    if ((bw >> 24) != 0xB7 && (bw >> 24) != 0xB8) return false;
    readConstant();
    c->branchAt = at + cl + 4;
    c->target = int32_t(int64_t(c->branchAt) + int64_t(VM_BranchOffset(bw)) * 4);
    // The states the comparison holds in, turned into those the branch is taken in.
    c->takeMask = (bw >> 24) == 0xB7 ? holds : ~holds & 7;
    return true;
}

// A switch's run of case tests from `at` that a VMSwitchTable can stand for: each a dup.v 0, then a
// constant compare deciding a branch that is taken only on equality (eq/bt or ne/bf) against a whole
// constant within int32. *cases gets each test's constant and the byte offset of its branch, in
// order; the offset after the last test is returned (`at` itself when there is none).
static int32_t SwitchRunAt(const uint8_t* code, int32_t size, int32_t at, std::vector<VMSwitchCase>* cases)
{
    cases->clear();
    while (at + 4 <= size) {
        uint32_t w;
        memcpy(&w, code + at, 4);
        if ((w >> 24) != 0x86 || ((w >> 16) & 0xFF) != 5 || (w & 0xFFFF) != 0) break;
        VMConstBranch c;
        if (!ConstBranchAt(code, size, at + 4, &c) || c.takeMask != 1) break;
        if (!(std::fabs(c.k) < 2147483648.0) || c.k != std::trunc(c.k)) break;
        cases->push_back(VMSwitchCase{int32_t(c.k), c.branchAt});
        at = c.branchAt + 4;
    }
    return at;
}
// Whether the code at `at` is pushloc.v of a local, its operand within the code.
static bool IsLocalValuePush(const uint8_t* code, int32_t size, int32_t at);
// A run of equality tests of one local from `at` that a VMSwitchTable can stand for (see
// VMOP_LOCK_EQ_CHAIN): each pushloc.v of the same local, then a compare with a whole constant
// within int32 deciding a branch taken only when they differ (eq/bf or ne/bt), whose target is the
// next test of the run. *cases gets each test's constant and the byte offset of its branch, in
// order, *member marks each test's start (a test taken is no start of a run of its own); the last
// test's target is returned, or -1 when fewer than two tests make the run. A target at or before
// its test ends the run (the chain only goes forward, so it ends), as does the 64th test.
static int32_t EqualityChainAt(const uint8_t* code, int32_t size, int32_t at, std::vector<VMSwitchCase>* cases,
                               std::vector<uint8_t>* member)
{
    cases->clear();
    uint32_t local = 0;
    int32_t after = -1;
    std::vector<int32_t> starts;
    while (cases->size() < 64 && IsLocalValuePush(code, size, at)) {
        uint32_t op;
        memcpy(&op, code + at + 4, 4);
        if (!cases->empty() && op != local) break;
        local = op;
        VMConstBranch c;
        if (!ConstBranchAt(code, size, at + 8, &c) || c.takeMask != 6) break;
        if (!(std::fabs(c.k) < 2147483648.0) || c.k != std::trunc(c.k)) break;
        cases->push_back(VMSwitchCase{int32_t(c.k), c.branchAt});
        starts.push_back(at);
        after = c.target;
        if (c.target <= c.branchAt || c.target >= size) break;
        at = c.target;
    }
    if (cases->size() < 2) return -1;
    for (int32_t t : starts) (*member)[size_t(t >> 2)] = 1;
    return after;
}
// The numeric constant a push of `len` bytes at `at` makes (see ConstPushLength), as a real.
static double ConstPushValue(const uint8_t* code, int32_t at, int32_t len)
{
    uint32_t cw;
    memcpy(&cw, code + at, 4);
    if (len == 4) return double(int16_t(cw & 0xFFFF));
    if (len == 8) {
        int32_t n;
        memcpy(&n, code + at + 4, 4);
        return double(n);
    }
    double d;
    memcpy(&d, code + at + 4, 8);
    return d;
}
// Whether the code at `at` is pushloc.v of a local, its operand within the code.
static bool IsLocalValuePush(const uint8_t* code, int32_t size, int32_t at)
{
    if (at < 0 || at + 8 > size) return false;
    uint32_t w;
    memcpy(&w, code + at, 4);
    return (w >> 24) == 0xC1 && ((w >> 16) & 15) == 5 && VM_InstrLength(w) == 8;
}
// The offset of the loop test a statement's store is followed by (a constant compare of a local
// deciding a branch: pushloc.v x; constant; set.T.v; bt/bf), there or at the target of a jump back
// (b) there, as a top-tested loop's bottom makes it; -1 when neither.
static int32_t LoopTestAt(const uint8_t* code, int32_t size, int32_t at)
{
    uint32_t w = 0;
    if (at >= 0 && at + 4 <= size) memcpy(&w, code + at, 4);
    if ((w >> 24) == 0xB6 && VM_InstrLength(w) == 4) at = int32_t(int64_t(at) + int64_t(VM_BranchOffset(w)) * 4);
    VMConstBranch c;
    return (at & 3) == 0 && IsLocalValuePush(code, size, at) && ConstBranchAt(code, size, at + 8, &c) ? at : -1;
}
// Whether the code at `at` is an expression statement a VMExprStep stands for: pushloc.v x, then
// pushloc.v reads of locals, numeric constants and arithmetic or bit instructions (add, sub, mul,
// div, rem, mod, and, or, xor, shl, shr) whose left operand is a value and whose right operand has
// the type the instruction names, ending in pop.v.v of a whole local with the one value left. Only
// statements of two or more operations with a bit operation or rem among them are taken (one
// operation is a pair the other fused steps run), or any, such as a counter's increment, that
// starts right after the store of one taken (`follows`) and is followed by a loop's test (see
// LoopTestAt): the chain runs it and the loop's test without going back to the loop.
// *e gets the decoded record.
static bool ExprStepAt(const uint8_t* code, int32_t size, int32_t at, VMExprStep* e, bool follows)
{
    auto wordAt = [&](int32_t o) {
        uint32_t w = 0;
        if (o >= 0 && o + 4 <= size) memcpy(&w, code + o, 4);
        return w;
    };
    if (!IsLocalValuePush(code, size, at)) return false;
    memset(e, 0, offsetof(VMExprStep, prog)); // (the program is laid out later)
    int32_t localIds[kVMExprLocals];
    const uint8_t kConst = 0x80; // (a constant's mark on the operand stack below)
    uint8_t last = 0xFF;         // the register the operation before wrote
    // The operands on the stack: their register, item type and the operation that made them (-1: a
    // local or constant); each operation's code before its result form and what its result is for.
    uint8_t reg[kVMExprTemps], type[kVMExprTemps];
    int8_t made[kVMExprTemps];
    uint8_t form[kVMExprOps], kept[kVMExprOps];
    int32_t depth = 0, consts = 0;
    bool bitOrRem = false;
    for (int32_t o = at; o < size;) {
        uint32_t w = wordAt(o), op = w >> 24, t1 = (w >> 16) & 15, t2 = (w >> 20) & 15;
        uint32_t ct = 0;
        int32_t cl = 0;
        if (IsLocalValuePush(code, size, o)) {
            int32_t id = int32_t(wordAt(o + 4) & 0x07FFFFFFu), k = 0;
            while (k < e->localCount && localIds[k] != id) ++k;
            if (k == e->localCount) {
                if (k == kVMExprLocals) return false;
                localIds[k] = id;
                e->localAt[k] = o;
                e->localCount++;
            }
            if (depth == kVMExprTemps) return false;
            reg[depth] = uint8_t(k);
            made[depth] = -1;
            type[depth++] = 5;
            o += 8;
        } else if ((cl = ConstPushLength(code, size, o, &ct)) > 0) {
            if (depth == kVMExprTemps || consts == kVMExprConsts) return false;
            double k = ConstPushValue(code, o, cl);
            e->consts[consts] = k;
            e->intConsts[consts] = Real_TruncToInt64(k);
            reg[depth] = uint8_t(kConst + consts++);
            made[depth] = -1;
            type[depth++] = uint8_t(ct);
            o += cl;
        } else if (((op >= 0x08 && op <= 0x10) || op == 0x13 || op == 0x14) && VM_InstrLength(w) == 4 &&
                   ((w & 0xFFFF) == 0 || (op == 0x14 && (w & 0xFFFF) == 0x8000))) {
            if (depth < 2 || t2 != 5 || type[depth - 2] != 5 || t1 != type[depth - 1] || (reg[depth - 2] & kConst) ||
                e->opCount == kVMExprOps)
                return false;
            static const uint8_t kOpcode[] = {VMEX_MUL, VMEX_DIV, VMEX_REM, VMEX_MOD, VMEX_ADD, VMEX_SUB, VMEX_AND,
                                              VMEX_OR,  VMEX_XOR, 0,        0,        VMEX_SHL, VMEX_SHR};
            int32_t j = e->opCount++;
            uint8_t* x = e->ops[j];
            uint8_t left = reg[depth - 2], right = reg[depth - 1];
            int32_t leftLast = left == last, rightKind = right >= kConst ? 1 : right == last ? 2 : 0;
            uint32_t code = op == 0x14 && (w & 0x8000) ? uint32_t(VMEX_SHR_CLEAR) : kOpcode[op - 0x08];
            form[j] = uint8_t(3 * code);
            x[0] = uint8_t(3 * leftLast + rightKind);
            // What the operations whose results these are must keep: only the int64 for a bit
            // operation that takes it as the last result, only the real for an arithmetic one (rem
            // takes both), else both in their registers.
            uint32_t taken = code >= VMEX_AND ? 0 : code == VMEX_REM ? 2 : 1;
            if (made[depth - 2] >= 0) kept[made[depth - 2]] = uint8_t(leftLast ? taken : 2);
            if (made[depth - 1] >= 0) kept[made[depth - 1]] = uint8_t(rightKind == 2 ? taken : 2);
            x[1] = uint8_t(kVMExprTemp + depth - 2);
            x[2] = reg[depth - 2];
            x[3] = uint8_t(right & ~kConst);
            bitOrRem |= op >= 0x0E || op == 0x0A;
            --depth;
            reg[depth - 1] = last = x[1];
            made[depth - 1] = int8_t(j);
            type[depth - 1] = 5;
            o += 4;
        } else if (op == 0x45 && t1 == 5 && t2 == 5 && VM_InstrLength(w) == 8 && int16_t(w & 0xFFFF) == -7 &&
                   (wordAt(o + 4) & 0xE0000000u) == 0xA0000000u) {
            // The store of a whole local: the statement ends here.
            if (depth != 1 || e->opCount == 0) return false;
            if (e->opCount < 2 || !bitOrRem) {
                // Otherwise only a statement the loop's test follows (see VMExprStep::tailBranch),
                // there or after one more statement that can be chained: without the test the
                // loop's own steps run it in fewer instructions. One of two operations or more
                // starts a chain; a single one only goes on with one.
                bool toTest = LoopTestAt(code, size, o + 8) >= 0;
                if (!toTest && e->opCount >= 2 && !follows) {
                    VMExprStep next;
                    toTest = ExprStepAt(code, size, o + 8, &next, true) && LoopTestAt(code, size, next.storeAt + 8) >= 0;
                }
                if (!toTest || !(follows || e->opCount >= 2)) return false;
            }
            kept[e->opCount - 1] = 1; // the store takes the last result's real
            for (int32_t j = 0; j < e->opCount; ++j) e->ops[j][0] = uint8_t(6 * (form[j] + kept[j]) + e->ops[j][0]);
            e->ops[e->opCount][0] = 18 * VMEX_END;
            e->storeAt = o;
            return true;
        } else {
            return false;
        }
    }
    return false;
}

// Lays out the program statement k runs (see VMExprStep::Program): its statement and those chained
// after it while they fit, each local's load placed before the first statement that reads it
// (where the statements read them one by one, so a local that is not a real stops the chain at
// the same statement), and the forms of each load and store set to what the reads after it take.
static void BuildExprProgram(VMExprStep* steps, const VMConstBranch* branches, int32_t k)
{
    VMExprStep::Program& p = steps[k].prog;
    int32_t nOps = 0, nConsts = 0, nLocals = 0, nStores = 0;
    int32_t def[kVMExprProgLocals];  // the load or store that last gave each local register
    uint8_t need[kVMExprProgOps] = {}; // by load or store: bit 0 its real is read, bit 1 its int64
    p.tailSlot = kVMNoAux;
    p.tailJump = -1;
    p.tailTurn = p.tailStates = 0;
    p.tailK = 0;
    for (int32_t j = k;;) {
        const VMExprStep& e = steps[j];
        int32_t consts = 0;
        for (int32_t i = 0; i < e.opCount; ++i)
            if (e.ops[i][0] % 3 == 1) consts = std::max(consts, e.ops[i][3] + 1);
        if (nOps + e.localCount + e.opCount + 2 > kVMExprProgOps || nConsts + consts > kVMExprProgConsts ||
            nLocals + e.localCount + 1 > kVMExprProgLocals || nStores == kVMExprProgStores)
            break; // (the first statement always fits)
        auto regOf = [&](uint16_t slot) {
            int32_t r = 0;
            while (r < nLocals && p.slotAt[r] != uint32_t(slot) * sizeof(RValue)) ++r;
            if (r == nLocals) {
                p.slotAt[nLocals++] = uint32_t(slot) * sizeof(RValue);
                def[r] = -1;
            }
            return r;
        };
        uint8_t reg[kVMExprLocals];
        for (int32_t i = 0; i < e.localCount; ++i) {
            int32_t r = regOf(e.localSlot[i]);
            reg[i] = uint8_t(r);
            if (def[r] < 0) {
                def[r] = nOps;
                uint8_t* y = p.ops[nOps++];
                y[0] = kVMExprLoad;
                y[1] = uint8_t(r);
                y[2] = y[3] = 0;
            }
        }
        for (int32_t i = 0; i < consts; ++i) {
            p.consts[nConsts + i] = e.consts[i];
            p.intConsts[nConsts + i] = e.intConsts[i];
        }
        for (int32_t i = 0; i < e.opCount; ++i) {
            const uint8_t* x = e.ops[i];
            uint8_t* y = p.ops[nOps++];
            int32_t code = x[0] / 18, left = x[0] % 6 / 3, right = x[0] % 3;
            uint8_t reads = code >= VMEX_AND ? 2 : code == VMEX_REM ? 3 : 1;
            auto operand = [&](uint8_t r) {
                if (r >= kVMExprTemp) return uint8_t(kVMExprProgLocals + r - kVMExprTemp);
                need[def[reg[r]]] |= reads;
                return reg[r];
            };
            y[0] = x[0];
            y[1] = uint8_t(kVMExprProgLocals + x[1] - kVMExprTemp);
            y[2] = left ? 0 : operand(x[2]);
            y[3] = right == 1 ? uint8_t(nConsts + x[3]) : right == 2 ? 0 : operand(x[3]);
        }
        nConsts += consts;
        int32_t r = regOf(e.storeSlot);
        def[r] = nOps;
        uint8_t* y = p.ops[nOps++];
        y[0] = kVMExprStore;
        y[1] = uint8_t(r);
        y[2] = uint8_t(nStores);
        y[3] = 0;
        p.doneAt[nStores++] = e.storeAt + 8;
        if (e.next == kVMNoAux) {
            p.tailJump = e.tailJump;
            p.tailSlot = e.tailSlot;
            if (e.tailBranch != kVMNoAux) {
                const VMConstBranch& cb = branches[e.tailBranch];
                int32_t loopAt = steps[k].localAt[0];
                p.tailTurn = cb.target == loopAt ? 1 : cb.branchAt + 4 == loopAt ? 2 : 0;
                p.tailStates = uint8_t(p.tailTurn == 1 ? cb.takeMask : ~cb.takeMask & 7);
                p.tailK = cb.k;
            }
            break;
        }
        j = e.next;
    }
    p.ops[nOps][0] = 18 * VMEX_END;
    p.stores = uint8_t(nStores);
    if (p.tailTurn != 0) {
        // The next turn reads each local its load gives from the register: the last store of a
        // local that is loaded keeps what the load gives as well.
        for (int32_t i = 0; i < nOps; ++i) {
            const uint8_t* y = p.ops[i];
            if (y[0] == kVMExprLoad && def[y[1]] != i) need[def[y[1]]] |= need[i];
        }
    }
    for (int32_t i = 0; i < nOps; ++i) {
        uint8_t& c = p.ops[i][0];
        if (c == kVMExprLoad) c = uint8_t(kVMExprLoad + (need[i] ? need[i] - 1 : 0));
        else if (c == kVMExprStore) c = uint8_t(kVMExprStore + need[i]);
    }
    int32_t n = 0;
    for (int32_t i = 0; i < nOps; ++i) {
        uint8_t c = p.ops[i][0];
        if (c >= kVMExprLoad && c < kVMExprStore) continue;
        std::memcpy(p.turnOps[n], p.ops[i], 4);
        if (c >= kVMExprStore) p.turnOps[n][0] = uint8_t(kVMExprTurnStore + (c - kVMExprStore));
        ++n;
    }
    const uint8_t* lastOp = nOps > 0 ? p.ops[nOps - 1] : nullptr;
    bool tailStored = lastOp && lastOp[0] >= kVMExprStore && lastOp[0] < kVMExprTurnStore && p.tailSlot != kVMNoAux &&
                      p.slotAt[lastOp[1]] == uint32_t(p.tailSlot) * sizeof(RValue);
    const uint8_t form = p.tailStates == 2 ? 1 : p.tailStates == 4 ? 2 : p.tailStates == 3 ? 3 : p.tailStates == 5 ? 4 : 0;
    p.turnOps[n][0] = uint8_t(kVMExprTurnEnd + 2 * form + tailStored);
}

// What a frame of the buffer takes for its locals (see VMBuffer::frameSlotBytes), from its local
// count, flags and dense layout.
static int32_t FrameSlotBytes(const VMBuffer* b)
{
    if (b->localsCount < 1 || (b->flags & 4)) return 0;
    return b->localSlotCount > 0 ? 16 * b->localSlotCount : -1;
}

// A buffer without prepared arrays (never prepared, refused, or let go of them): every field that
// points into them or was derived with them back to its unprepared value, so nothing can read
// arrays it no longer has. Freeing the arrays is the caller's business.
static void ForgetPrepared(VMBuffer* b)
{
    VM_UnlistPrepared(b);
    b->handlers = nullptr;
    b->offsetMap = nullptr;
    b->fastOps = nullptr;
    b->fastOpsPlain = nullptr;
    b->dispatch = nullptr;
    b->dispatchPlain = nullptr;
    b->aux = nullptr;
    b->localIds = nullptr;
    b->localSlotCount = 0;
    b->frameSlotBytes = FrameSlotBytes(b);
    b->sites = nullptr;
    b->siteCount = 0;
    b->constBranches = nullptr;
    b->exprSteps = nullptr;
    b->switches = nullptr;
    b->switchCases = nullptr;
    b->verify = nullptr;
    b->instructionCount = 0;
    b->stackNeed = 0;
    b->callInline = false;
}

// The room a frame of checked code needs below its arguments (see VMBuffer::stackNeed).
static int32_t StackNeed(const VMVerifyInfo* v) { return kVMFrameSize + VM_MaxLayoutBytes(v) + kVMStackMargin; }

bool VMBuffer::Prepare()
{
    VMBuffer* b = this;
    if (b->handlers) return true;
    if (b->error) return false;
    if (!b->code || b->size <= 0 || (b->size & 3) || b->entryOffset < 0 || b->entryOffset > b->size ||
        (b->entryOffset & 3)) {
        b->error = "code size or entry offset is invalid";
        return false;
    }
    auto& cache = PreparedCache();
    auto it = cache.find(b->code);
    if (it != cache.end() && it->second->size == b->size && it->second->handlers) {
        VMBuffer* o = it->second;
        b->handlers = o->handlers;
        b->offsetMap = o->offsetMap;
        b->fastOps = o->fastOps;
        b->fastOpsPlain = o->fastOpsPlain;
        b->dispatch = o->dispatch;
        b->dispatchPlain = o->dispatchPlain;
        b->aux = o->aux;
        b->localIds = o->localIds;
        b->localSlotCount = o->localSlotCount;
        b->sites = o->sites;
        b->constBranches = o->constBranches;
        b->exprSteps = o->exprSteps;
        b->switches = o->switches;
        b->switchCases = o->switchCases;
        b->siteCount = o->siteCount;
        b->verify = o->verify;
        b->instructionCount = o->instructionCount;
        b->stackNeed = o->stackNeed;
        if (b->entryOffset < b->size && b->offsetMap[b->entryOffset >> 2] < 0) {
            ForgetPrepared(b);
            b->error = "entry offset is inside an instruction";
            return false;
        }
        b->frameSlotBytes = FrameSlotBytes(b);
        b->callInline = b->flags >= 0;
        GiveSharedSiteTables(b);
        VM_ListPrepared(b);
        return true;
    }
    // Count and check that every instruction lies inside the code.
    int32_t count = 0;
    for (int32_t o = 0; o < b->size;) {
        uint32_t w;
        memcpy(&w, b->code + o, 4);
        int32_t len = VM_InstrLength(w);
        if (o + len > b->size) {
            b->error = "an instruction runs past the end of the code";
            return false;
        }
        o += len;
        ++count;
    }
    int32_t words = b->size / 4;
    // The locals the instructions name, numbered in increasing id order.
    std::vector<int32_t> localIds;
    for (int32_t o = 0; o < b->size;) {
        uint32_t w;
        memcpy(&w, b->code + o, 4);
        int32_t len = VM_InstrLength(w);
        int32_t id = LocalIdOf(w, b->code + o + 4, len >= 8);
        if (id >= 0) localIds.push_back(id);
        o += len;
    }
    // The records the block holds: constant compares deciding branches, expression statements.
    int32_t constBranchCount = 0, exprCount = 0;
    for (int32_t o = 0, after = -1; o < b->size;) {
        uint32_t w;
        memcpy(&w, b->code + o, 4);
        VMConstBranch c;
        VMExprStep e;
        if (constBranchCount < kVMMaxConstBranches && ConstBranchAt(b->code, b->size, o, &c, true)) ++constBranchCount;
        if (exprCount < int32_t(kVMNoAux) && ExprStepAt(b->code, b->size, o, &e, o == after)) {
            ++exprCount;
            after = e.storeAt + 8;
        }
        o += VM_InstrLength(w);
    }
    // Switch tables: each run of two case tests or more, from its first test.
    struct SwitchRun {
        int32_t at;
        VMSwitchTable table;
        std::vector<VMSwitchCase> cases;
        bool chain = false; // a run of a local's equality tests (EqualityChainAt), not a switch's
    };
    std::vector<SwitchRun> switchRuns;
    int32_t switchEntries = 0;
    for (int32_t o = 0; o < b->size;) {
        uint32_t w;
        memcpy(&w, b->code + o, 4);
        SwitchRun r;
        int32_t after = SwitchRunAt(b->code, b->size, o, &r.cases);
        if (after == o) {
            o += VM_InstrLength(w);
            continue;
        }
        if (r.cases.size() >= 2 && int32_t(switchRuns.size()) < int32_t(kVMNoAux)) {
            r.at = o;
            r.table = {int32_t(r.cases.size()), after, switchEntries};
            switchEntries += int32_t(r.cases.size());
            switchRuns.push_back(std::move(r));
        }
        o = after;
    }
    // Runs of a local's equality tests, from their first test.
    std::vector<uint8_t> chainMember(size_t(words) + 1, 0);
    for (int32_t o = 0; o < b->size;) {
        uint32_t w;
        memcpy(&w, b->code + o, 4);
        SwitchRun r;
        int32_t after;
        if (!chainMember[size_t(o >> 2)] && int32_t(switchRuns.size()) < int32_t(kVMNoAux) &&
            (after = EqualityChainAt(b->code, b->size, o, &r.cases, &chainMember)) >= 0) {
            r.at = o;
            r.chain = true;
            r.table = {int32_t(r.cases.size()), after, switchEntries};
            switchEntries += int32_t(r.cases.size());
            switchRuns.push_back(std::move(r));
        }
        o += VM_InstrLength(w);
    }
    std::sort(localIds.begin(), localIds.end());
    localIds.erase(std::unique(localIds.begin(), localIds.end()), localIds.end());
    if (int32_t(localIds.size()) > kVMMaxDenseLocals) localIds.clear(); // reached by id instead
    auto* handlers = static_cast<VMHandler*>(KZ_CALLOC(sizeof(VMHandler) * (count + 1)));
    auto* map = static_cast<int32_t*>(KZ_CALLOC(sizeof(int32_t) * (words + 1)));
    // Dispatch ids by code word (operand words stay generic and are never dispatched); the word
    // at the end of the code ends the run. One block holds the fused ids the loop normally runs,
    // the ids of single instructions only (the debug switch that turns fusion off; see
    // VM_SetFusion), the aux array and the local ids.
    // The constant compares' records end where the aux array starts (see VM_ConstBranchOf).
    size_t idBytes = size_t(words) + 1;
    size_t branchesAt = (2 * idBytes + 7) & ~size_t(7);
    size_t auxAt = branchesAt + sizeof(VMConstBranch) * size_t(constBranchCount);
    size_t idsAt = (auxAt + 2 * idBytes + 3) & ~size_t(3);
    // One site hint per code word, so that a variable site finds its own at its word's index
    // without a numbering of its own (the words that are no variable site leave theirs unused).
    size_t sitesAt = idsAt + 4 * localIds.size();
    const int32_t siteCount = int32_t(idBytes);
    size_t exprAt = (sitesAt + 4 * size_t(siteCount) + 7) & ~size_t(7);
    size_t switchesAt = (exprAt + sizeof(VMExprStep) * size_t(exprCount) + 7) & ~size_t(7);
    size_t casesAt = switchesAt + sizeof(VMSwitchTable) * switchRuns.size();
    // Each id array by byte offset has the constant compares' records right below it too, and the
    // aux entry of each word in the two bytes after the word's id (see VMBuffer::dispatch).
    size_t branchBytes = sizeof(VMConstBranch) * size_t(constBranchCount);
    size_t dispatchBytes = (size_t(b->size) + 4 + 7) & ~size_t(7);
    size_t dispatchAt = ((casesAt + sizeof(VMSwitchCase) * size_t(switchEntries) + 7) & ~size_t(7)) + branchBytes;
    size_t dispatchPlainAt = dispatchAt + dispatchBytes + branchBytes;
    auto* fast = static_cast<uint8_t*>(KZ_CALLOC(dispatchPlainAt + dispatchBytes));
    fast[words] = VMOP_END;
    auto* aux = reinterpret_cast<uint16_t*>(fast + auxAt);
    for (size_t i = 0; i < idBytes; ++i) aux[i] = kVMNoAux;
    auto* ids = reinterpret_cast<int32_t*>(fast + idsAt);
    for (size_t i = 0; i < localIds.size(); ++i) ids[i] = localIds[i];
    b->aux = aux;
    b->localIds = ids;
    b->localSlotCount = int32_t(localIds.size());
    b->sites = reinterpret_cast<uint32_t*>(fast + sitesAt);
    b->siteCount = siteCount;
    b->constBranches = reinterpret_cast<VMConstBranch*>(fast + branchesAt);
    b->exprSteps = reinterpret_cast<VMExprStep*>(fast + exprAt);
    b->switches = reinterpret_cast<VMSwitchTable*>(fast + switchesAt);
    b->switchCases = reinterpret_cast<VMSwitchCase*>(fast + casesAt);
    for (int32_t i = 0; i < words; ++i) map[i] = -1;
    map[words] = count;
    b->handlers = handlers;
    b->offsetMap = map;
    b->fastOps = fast;
    // The words naming a local (1: their aux entry a slot number) or a constant compare's record
    // (2: its number from the end): the id arrays hold either as a distance in bytes.
    std::vector<uint8_t> localWord(size_t(words) + 1, 0);
    int32_t n = 0;
    for (int32_t o = 0; o < b->size; ++n) {
        uint32_t w;
        memcpy(&w, b->code + o, 4);
        bool hasOp = (w & 0x40000000u) != 0;
        int32_t len = VM_InstrLength(w);
        map[o >> 2] = n;
        PickHandler(b, n, o, w, b->code + o + 4, hasOp && len >= 8);
        int32_t id = LocalIdOf(w, b->code + o + 4, hasOp && len >= 8);
        if (id >= 0 && !localIds.empty()) {
            aux[o >> 2] = uint16_t(std::lower_bound(localIds.begin(), localIds.end(), id) - localIds.begin());
            localWord[size_t(o >> 2)] = 1;
        } else if (fast[o >> 2] == VMOP_PUSH_ARG) {
            // An argument push's aux entry here is the argument's variable id (PickHandler made
            // sure it fits); the id arrays get the argument's slot offset from the frame record,
            // by the running scope's first argument id, instead when the buffer is listed, and
            // again when that base changes (see VM_RebaseArguments), so its steps read the slot
            // beside the id they dispatch on.
            uint32_t imm;
            memcpy(&imm, b->code + o + 4, 4);
            aux[o >> 2] = uint16_t(imm & 0x07FFFFFFu);
        }
        o += len;
    }
    // The constant compares deciding branches, numbered at their constant's word (a constant push
    // names no local or site, so its aux entry is free).
    for (int32_t o = 0, k = 0; o < b->size && k < constBranchCount;) {
        uint32_t w;
        memcpy(&w, b->code + o, 4);
        if (aux[o >> 2] == kVMNoAux && ConstBranchAt(b->code, b->size, o, &b->constBranches[k], true)) {
            aux[o >> 2] = uint16_t(constBranchCount - k++);
            localWord[size_t(o >> 2)] = 2;
        }
        o += VM_InstrLength(w);
    }
    // The switch tables, numbered at their first test's dup word (a dup names no local, site or
    // constant, so its aux entry is free).
    for (size_t k = 0; k < switchRuns.size(); ++k) {
        const SwitchRun& r = switchRuns[k];
        b->switches[k] = r.table;
        std::copy(r.cases.begin(), r.cases.end(), b->switchCases + r.table.casesAt);
        // (A chain's number goes on its first test's operand word: never dispatched, and an
        // operand names no local, constant or switch.)
        const int32_t numberAt = r.chain ? r.at + 4 : r.at;
        if (aux[numberAt >> 2] == kVMNoAux) aux[numberAt >> 2] = uint16_t(k);
    }
    uint8_t* plain = fast + words + 1;
    memcpy(plain, fast, size_t(words));
    plain[words] = VMOP_CODE_END;
    b->fastOpsPlain = plain;
    // Pairs the fast loop runs as one step: the first instruction's id names the pair, the second
    // keeps its own for branches that land on it.
    for (int32_t o = 0; o < b->size;) {
        uint32_t w;
        memcpy(&w, b->code + o, 4);
        int32_t nx = o + VM_InstrLength(w);
        if (nx >= b->size) break;
        uint8_t a = fast[o >> 2], c = fast[nx >> 2];
        uint8_t& f = fast[o >> 2];
        uint32_t wc;
        memcpy(&wc, b->code + nx, 4);
        uint32_t cop = wc >> 24;
        if (a == VMOP_PUSHI && c == VMOP_CONV_IV) f = VMOP_PUSHI_CONV;
        else if (a == VMOP_PUSH_I && c == VMOP_CONV_IV) f = VMOP_PUSH_I_CONV;
        else if (a == VMOP_PUSHI && c == VMOP_ARITH_IV && cop != 0x09 && IsBasicArith(cop)) f = VMOP_PUSHI_ARITH;
        else if (a == VMOP_SET_VV && c == VMOP_BT) f = VMOP_SET_BT;
        else if (a == VMOP_SET_VV && c == VMOP_BF) f = VMOP_SET_BF;
        else if ((a == VMOP_SET_IV || a == VMOP_SET_NUM) && c == VMOP_BT) f = VMOP_SETN_BT;
        else if ((a == VMOP_SET_IV || a == VMOP_SET_NUM) && c == VMOP_BF) f = VMOP_SETN_BF;
        else if (a == VMOP_PUSHLOC && c == VMOP_CONV_VI && nx - o == 8) f = VMOP_LOC_INT;
        o = nx;
    }
    // Longer runs: x op= k on a local or self variable, and a local compared with a constant
    // deciding a branch. Every instruction of a run keeps its own id for branches into it.
    auto idAt = [&](int32_t at) -> uint8_t { return at >= 0 && at < b->size ? fast[at >> 2] : uint8_t(VMOP_END); };
    auto wordAt = [&](int32_t at) -> uint32_t {
        uint32_t w = 0;
        if (at >= 0 && at + 4 <= b->size) memcpy(&w, b->code + at, 4);
        return w;
    };
    for (int32_t o = 0; o < b->size;) {
        uint32_t w = wordAt(o);
        int32_t len = VM_InstrLength(w);
        uint8_t a = fast[o >> 2];
        if ((a == VMOP_PUSHLOC || a == VMOP_PUSH_SELF) && len == 8) {
            uint32_t var = wordAt(o + 4) & 0x07FFFFFFu;
            uint32_t popOp = wordAt(o + 20);
            uint8_t popId = a == VMOP_PUSHLOC ? uint8_t(VMOP_POPLOC) : uint8_t(VMOP_POP_SELF);
            if (idAt(o + 8) == VMOP_PUSHI_ARITH && idAt(o + 16) == popId && (popOp & 0x80000000u) &&
                (popOp & 0x07FFFFFFu) == var && (w & 0xFFFF) == (wordAt(o + 16) & 0xFFFF))
                fast[o >> 2] = a == VMOP_PUSHLOC ? VMOP_INC_LOCAL : VMOP_INC_SELF;
            else if (a == VMOP_PUSHLOC) {
                int32_t at = idAt(o + 8) == VMOP_PUSHI_CONV ? o + 16 : idAt(o + 8) == VMOP_PUSH_I_CONV ? o + 20 : -1;
                if (at >= 0 && (idAt(at) == VMOP_SET_BT || idAt(at) == VMOP_SET_BF)) fast[o >> 2] = VMOP_LOC_CMP_BR;
            }
        } else if (a == VMOP_LOC_INT) {
            // a[i] reads and a[i] = x stores with local index, value and array.
            uint32_t wv = wordAt(o + 12);
            if (idAt(o + 12) == VMOP_PUSH_LOC_ELEM) fast[o >> 2] = VMOP_LOC_ELEM;
            else if (idAt(o + 12) == VMOP_PUSHLOC && ((wv >> 16) & 15) == 5 && idAt(o + 20) == VMOP_POP_LOC_ELEM)
                fast[o >> 2] = VMOP_STORE_ELEM_LL;
        } else if (a == VMOP_ARITH_VV && idAt(o + 4) == VMOP_POPLOC && (wordAt(o + 8) & 0x80000000u)) {
            fast[o >> 2] = VMOP_ARITH_POPLOC;
        } else if (a == VMOP_PUSH_ARG && len == 8) {
            int32_t at = idAt(o + 8) == VMOP_PUSHI_CONV ? o + 16 : idAt(o + 8) == VMOP_PUSH_I_CONV ? o + 20 : -1;
            if (at >= 0 && (idAt(at) == VMOP_SET_BT || idAt(at) == VMOP_SET_BF)) fast[o >> 2] = VMOP_ARG_CMP_BR;
            else if (idAt(o + 8) == VMOP_PUSHI_ARITH) fast[o >> 2] = VMOP_ARG_ARITH;
        }
        o += len;
    }
    // Runs over the runs above: x op= k followed by x compared with a constant deciding a branch
    // (the step of a counted loop) or by the jump back to a top-tested loop's test, an accumulation x = x op a[i], and the returns of an argument
    // (push.v argumentN; ret.v) or of arithmetic (add/sub/mul/div.v.v; ret.v).
    for (int32_t o = 0; o + 4 < b->size;) {
        uint32_t w = wordAt(o);
        int32_t len = VM_InstrLength(w);
        uint8_t a = fast[o >> 2];
        bool retValue = idAt(o + len) == VMOP_RET && ((wordAt(o + len) >> 16) & 15) == 5;
        if (a == VMOP_INC_LOCAL && idAt(o + 24) == VMOP_LOC_CMP_BR &&
            (wordAt(o + 4) & 0x07FFFFFFu) == (wordAt(o + 28) & 0x07FFFFFFu)) {
            // i += k; i < n; bt: the comparison's word sits after the constant (4 or 8 bytes).
            int32_t at = o + 32 + ((wordAt(o + 32) >> 24) == 0x84 ? 8 : 12);
            bool countUp = (wordAt(o + 12) >> 24) == 0x0C && ((wordAt(at) >> 8) & 15) == 1 && (wordAt(at + 4) >> 24) == 0xB7;
            fast[o >> 2] = countUp ? VMOP_COUNT_UP_LT : VMOP_INC_CMP_BR;
        } else if (a == VMOP_INC_LOCAL && idAt(o + 24) == VMOP_B) {
            fast[o >> 2] = VMOP_INC_B;
        } else if (a == VMOP_PUSHLOC && len == 8 && ((w >> 16) & 15) == 5 && idAt(o + 8) == VMOP_LOC_ELEM &&
                   idAt(o + 28) == VMOP_ARITH_POPLOC && (wordAt(o + 4) & 0x07FFFFFFu) == (wordAt(o + 36) & 0x07FFFFFFu)) {
            fast[o >> 2] = VMOP_ACC_LOC_ELEM;
        } else if (a == VMOP_PUSH_ARG && len == 8 && retValue) {
            fast[o >> 2] = VMOP_ARG_RET;
        } else if (a == VMOP_ARITH_VV && IsBasicArith(w >> 24) && retValue) {
            fast[o >> 2] = VMOP_ARITH_RET;
        }
        o += len;
    }
    // Plain shapes over locals and constants, where no run above took the instruction: a compare
    // deciding a branch, arithmetic pushed as one value, a constant stored into a local.
    auto constLen = [&](int32_t at, uint32_t* type) { return ConstPushLength(b->code, b->size, at, type); };
    auto isPushLoc = [&](int32_t at) {
        return at + 8 <= b->size && (wordAt(at) >> 24) == 0xC1 && VM_InstrLength(wordAt(at)) == 8;
    };
    auto isBranch = [&](int32_t at) { uint32_t op = wordAt(at) >> 24; return at < b->size && (op == 0xB7 || op == 0xB8); };
    auto typed = [&](int32_t at, uint32_t op, uint32_t t1) {
        uint32_t x = wordAt(at);
        return at < b->size && (x >> 24) == op && ((x >> 16) & 15) == t1 && ((x >> 20) & 15) == 5;
    };
    auto isArith = [&](int32_t at, uint32_t t1) {
        uint32_t op = wordAt(at) >> 24;
        return IsRealOpWord(wordAt(at)) && typed(at, op, t1);
    };
    // A constant compare deciding a branch that preparation decoded (see VMConstBranch), with the
    // bt or bf right after it; joined: the last test of a && or || (see kVMConstBranchJoined).
    auto anyBranchRecord = [&](int32_t at, bool joined) {
        uint32_t t;
        return ConstPushLength(b->code, b->size, at, &t) > 0 && aux[at >> 2] != kVMNoAux &&
               ((VM_ConstBranchOf(aux, at).takeMask & kVMConstBranchJoined) != 0) == joined;
    };
    auto branchRecord = [&](int32_t at) { return anyBranchRecord(at, false); };
    // pop.v.v local.a[] (an element store of a local array, the index on top of the value).
    auto isLocalElementPop = [&](int32_t at) {
        return at >= 0 && at + 8 <= b->size && plain[at >> 2] == VMOP_POPLOC && ((wordAt(at) >> 16) & 15) == 5 &&
               !(wordAt(at + 4) & 0x80000000u);
    };
    for (int32_t o = 0; o < b->size;) {
        uint32_t w = wordAt(o);
        int32_t len = VM_InstrLength(w);
        uint8_t& f = fast[o >> 2];
        uint32_t ct = 0;
        int32_t cl = 0;
        if (f == VMOP_PUSHLOC && isPushLoc(o)) {
            uint32_t k9 = wordAt(o + 8);
            bool minus9 = (k9 >> 24) == 0x84 && int16_t(k9 & 0xFFFF) == -9;
            // g[i][j] over locals: both indices, then the accessor after each (see VMOP_LOC_ROW_ELEM).
            int32_t outer = VM_RowIndexLength(b->code, b->size, o + 8), inner = 0;
            auto accessor = [&](int32_t at, int16_t sub) {
                uint32_t x = wordAt(at);
                return at < b->size && (x >> 24) == 0xFF && VM_InstrLength(x) == 4 && int16_t(x & 0xFFFF) == sub;
            };
            if (outer) inner = VM_RowIndexLength(b->code, b->size, o + 12 + outer);
            int32_t first = o + 8 + outer, second = o + 12 + outer + inner;
            if (inner && accessor(first, -2) && accessor(second, -2)) f = VMOP_LOC_ROW_ELEM;
            else if (inner && accessor(first, -4) && accessor(second, -3)) f = VMOP_LOC_ROW_STORE;
            else if (minus9 && idAt(o + 12) == VMOP_PUSH_STK) f = VMOP_LOC_MEMBER_GET;
            else if (minus9 && idAt(o + 12) == VMOP_POP_STK) f = VMOP_LOC_MEMBER_SET;
            else if (idAt(o + 8) == VMOP_DUP_V && (wordAt(o + 12) >> 24) == 0x84 && int16_t(wordAt(o + 12) & 0xFFFF) == -9 &&
                     idAt(o + 16) == VMOP_PUSH_STK)
                f = VMOP_LOC_DUP_MEMBER;
            else if (branchRecord(o + 8)) f = EqualityMask(VM_ConstBranchOf(aux, o + 8).takeMask) ? VMOP_LOCK_EQ_BR : VMOP_LOCK_CMP_BR;
            else if (isPushLoc(o + 8) && typed(o + 16, 0x15, 5) && isBranch(o + 20)) f = VMOP_LOCL_CMP_BR;
            else if (idAt(o + 8) == VMOP_PUSH_S && typed(o + 16, 0x15, 6) && ((wordAt(o + 16) >> 8) & 15) - 3 < 2 &&
                     isBranch(o + 20))
                f = VMOP_LOCS_CMP_BR;
            else if (VM_RowIndexLength(b->code, b->size, o) == 20 && plain[(o + 20) >> 2] == VMOP_PUSH_LOC_ELEM)
                f = VMOP_LOCK_ELEM;
            else if (VM_RowIndexLength(b->code, b->size, o) == 20 && isLocalElementPop(o + 20))
                f = VMOP_LOC_ELEM_POP;
            else if ((cl = constLen(o + 8, &ct)) && isArith(o + 8 + cl, ct)) {
                // (k = -1 in the long form too: the step divides by any k it has not prepared as a
                // power of two, which -1 is, and -1 only in the short form.)
                f = cl == 12 || (wordAt(o + 8 + cl) >> 24) - 0x0A >= 2 || IntConstantAt(b->code, o + 8) == 0 ||
                            (cl == 8 && IntConstantAt(b->code, o + 8) == -1)
                        ? VMOP_LOC_ARITH_K
                    : (wordAt(o + 8 + cl) >> 24) == 0x0B                                                  ? VMOP_LOC_MOD_K
                                                                                                          : VMOP_LOC_REM_K;
                // (a bound compared next with the value below: i < n - 1)
                if (f == VMOP_LOC_ARITH_K && (idAt(o + 12 + cl) == VMOP_SET_BT || idAt(o + 12 + cl) == VMOP_SET_BF))
                    f = VMOP_LOC_ARITH_K_BR;
            } else if (isPushLoc(o + 8) && isArith(o + 16, 5))
                f = (wordAt(o + 16) >> 24) == 0x08 ? VMOP_LOCL_MUL : VMOP_LOCL_ARITH;
            else if (plain[(o + 8) >> 2] == VMOP_PUSH_ARG && VM_InstrLength(wordAt(o + 8)) == 8 && isArith(o + 16, 5))
                f = VMOP_LOC_ARG_ARITH;
            else if (idAt(o + 8) == VMOP_POPLOC && (wordAt(o + 12) & 0x80000000u)) f = VMOP_LOC_MOVE;
            else if (isArith(o + 8, 5))
                f = idAt(o + 12) == VMOP_SET_BT || idAt(o + 12) == VMOP_SET_BF ? VMOP_LOC_ARITH_TOP_BR : VMOP_LOC_ARITH_TOP;
        } else if (f == VMOP_LOC_INT && VM_RowIndexLength(b->code, b->size, o) == 12 && isLocalElementPop(o + 12)) {
            f = VMOP_LOC_ELEM_POP; // a[i] = the value on top
        } else if ((f == VMOP_PUSHI || f == VMOP_PUSH_I || f == VMOP_PUSH_D) && (cl = constLen(o, &ct)) && o + cl < b->size) {
            uint32_t pw = wordAt(o + cl), pop = pw >> 24, pt1 = (pw >> 16) & 15, pt2 = (pw >> 20) & 15;
            uint32_t op = wordAt(o + cl + 4);
            if (f == VMOP_PUSHI && cl == 4 && int16_t(w & 0xFFFF) == -9 && idAt(o + 4) == VMOP_PUSH_STK)
                f = VMOP_K9_PUSH_STK; // (the step asks again whether the checker kept the read's own step)
            else if (f == VMOP_PUSHI && cl == 4 && int16_t(w & 0xFFFF) == -9 && idAt(o + 4) == VMOP_POP_STK)
                f = VMOP_K9_POP_STK;
            else if (pop == 0x45 && (pt1 == 2 || pt1 == 5) && pt2 == ct && (pw & 0x40000000u) && (op & 0xE0000000u) == 0xA0000000u &&
                     int16_t(pw & 0xFFFF) == -7)
                f = VMOP_CONST_POPLOC;
            else if (branchRecord(o))
                f = VMOP_K_CMP_BR;
            else if (anyBranchRecord(o, true))
                f = VMOP_K_CMP_JOIN;
            else if (isPushLoc(o + cl) && o + cl + 12 <= b->size && IsRealOpWord(wordAt(o + cl + 8)) &&
                     ((wordAt(o + cl + 8) >> 16) & 15) == 5 && ((wordAt(o + cl + 8) >> 20) & 15) == ct &&
                     !(ct == 2 && ((wordAt(o + cl + 8) >> 24) == 0x0A || (wordAt(o + cl + 8) >> 24) >= 0x13)))
                f = VMOP_K_LOC_ARITH; // (rem and shifts of an int32 left operand are not RealOp's)
            else if (o + cl + 4 <= b->size && IsRealOpWord(wordAt(o + cl)) && ((wordAt(o + cl) >> 16) & 15) == ct &&
                     ((wordAt(o + cl) >> 20) & 15) == 5)
                f = VMOP_K_ARITH;
        } else if (f == VMOP_DUP_V) {
            // A switch's case test: the value on top compared with a number or a string constant.
            if (branchRecord(o + 4)) f = VMOP_DUP_K_CMP_BR;
            else if (idAt(o + 4) == VMOP_PUSH_S && typed(o + 12, 0x15, 6) && ((wordAt(o + 12) >> 8) & 15) - 3 < 2 &&
                     isBranch(o + 16))
                f = VMOP_DUP_S_CMP_BR;
        } else if (f == VMOP_PUSH_SELF && len == 8) {
            // a = a op b over variables of self or other, and a variable compared with a constant
            // deciding a branch (the single ids name the instructions; the store must name the
            // first read's variable in the same scope).
            auto plainAt = [&](int32_t at) -> uint8_t { return at >= 0 && at < b->size ? plain[at >> 2] : uint8_t(VMOP_END); };
            if ((plainAt(o + 8) == VMOP_PUSH_SELF || plainAt(o + 8) == VMOP_PUSH_ARG) && plainAt(o + 16) == VMOP_ARITH_VV &&
                plainAt(o + 20) == VMOP_POP_SELF &&
                (wordAt(o + 24) & 0x07FFFFFFu) == (wordAt(o + 4) & 0x07FFFFFFu) && (wordAt(o + 20) & 0xFFFF) == (w & 0xFFFF))
                f = VMOP_SELF_ARITH;
            else if (branchRecord(o + 8))
                f = VMOP_SELFK_CMP_BR;
            else if (plainAt(o + 8) == VMOP_PUSH_BLTN && plainAt(o + 16) == VMOP_SET_VV)
                f = VMOP_SELF_BLTN_CMP;
        } else if (f == VMOP_PUSH_ARG && len == 8 && o + 16 < b->size && plain[(o + 8) >> 2] == VMOP_PUSH_ARG &&
                   typed(o + 16, 0x15, 5) && isBranch(o + 20)) {
            f = VMOP_ARGL_CMP_BR;
        } else if (f == VMOP_PUSH_ARG && len == 8 && o + 16 < b->size && plain[(o + 8) >> 2] == VMOP_PUSH_ARG &&
                   VM_InstrLength(wordAt(o + 8)) == 8 && isArith(o + 16, 5)) {
            f = VMOP_ARGL_ARITH;
        } else if (f == VMOP_PUSH_ARG && len == 8 && isPushLoc(o + 8) && isArith(o + 16, 5)) {
            f = VMOP_ARG_LOC_ARITH;
        } else if (f == VMOP_PUSH_ARG && len == 8 && o + 8 < b->size && branchRecord(o + 8)) {
            f = VMOP_ARGK_CMP_BR;
        } else if (f == VMOP_PUSH_S && len == 8 && o + 8 < b->size && plain[(o + 8) >> 2] == VMOP_POPLOC_ITEM &&
                   ((wordAt(o + 8) >> 20) & 15) == 6) {
            f = VMOP_STR_POPLOC; // a string constant stored into a local
        } else if (f == VMOP_PUSH_GLB && len == 8 && o + 8 < b->size) {
            // A global made an index, or a global op a constant (g = (g + 1) mod n, say).
            if (plain[(o + 8) >> 2] == VMOP_CONV_VI) f = VMOP_GLB_INT;
            else if ((cl = constLen(o + 8, &ct)) && isArith(o + 8 + cl, ct)) f = VMOP_GLB_ARITH_K;
        }
        o += len;
    }
    // Two argument pushes in a row that no run above took, neither the first nor the second (which
    // may start a run of its own: push.v a; push.v b; push.v c; add.v.v keeps b + c's), pushed as
    // one step.
    for (int32_t o = 0; o + 16 <= b->size;) {
        const int32_t len = VM_InstrLength(wordAt(o));
        if (fast[o >> 2] == VMOP_PUSH_ARG && len == 8 && fast[(o + 8) >> 2] == VMOP_PUSH_ARG &&
            VM_InstrLength(wordAt(o + 8)) == 8)
            fast[o >> 2] = VMOP_ARG_PAIR;
        o += len;
    }
    for (int32_t o = 0; o + 8 < b->size;) {
        const int32_t len = VM_InstrLength(wordAt(o));
        uint8_t& f = fast[o >> 2];
        // A whole local or a short constant stored at a local array's element (a[i + 1] = t,
        // f[j] = 0): the value read where it lies by the store's step, never pushed. Both are 8
        // bytes, the element store's index right after them.
        if (fast[(o + 8) >> 2] == VMOP_LOC_ELEM_POP) {
            if (f == VMOP_PUSHLOC && len == 8 && ((wordAt(o) >> 16) & 15) == 5) f = VMOP_LOC_TO_ELEM;
            else if (f == VMOP_PUSHI_CONV) f = VMOP_K_TO_ELEM;
        }
        // A bound of two operations compared with the value below (j < n - 1 - i): x op k whose
        // result the local's arithmetic and compare right after it take, so neither result is
        // pushed.
        uint32_t ct;
        const int32_t cl = f == VMOP_LOC_ARITH_K ? ConstPushLength(b->code, b->size, o + 8, &ct) : 0;
        if (cl && o + 12 + cl < b->size && fast[(o + 12 + cl) >> 2] == VMOP_LOC_ARITH_TOP_BR) f = VMOP_LOC_ARITH_K_TOP_BR;
        o += len;
    }
    // Expression statements, numbered at their first pushloc's operand word (an operand word has
    // no aux entry of its own). They take the place of whatever run began there: their step falls
    // back to the single pushloc (the instructions after it keep their own ids).
    for (int32_t o = 0, k = 0, after = -1; o < b->size && k < exprCount;) {
        VMExprStep& e = b->exprSteps[k];
        if (ExprStepAt(b->code, b->size, o, &e, o == after)) {
            after = e.storeAt + 8;
            // The step reads and stores dense slots only (code without them keeps its runs).
            bool dense = (e.storeSlot = aux[e.storeAt >> 2]) != kVMNoAux;
            for (int32_t i = 0; i < e.localCount; ++i) dense &= (e.localSlot[i] = aux[e.localAt[i] >> 2]) != kVMNoAux;
            aux[(o + 4) >> 2] = uint16_t(k++);
            if (dense) {
                fast[o >> 2] = VMOP_EXPR_POPLOC;
                handlers[map[o >> 2]] = VM_DoExprStatements;
            }
        }
        o += VM_InstrLength(wordAt(o));
    }
    for (int32_t k = 0; k < exprCount; ++k) {
        VMExprStep& e = b->exprSteps[k];
        int32_t after = e.storeAt + 8;
        bool chained = after < b->size && fast[after >> 2] == VMOP_EXPR_POPLOC;
        e.next = chained ? aux[(after + 4) >> 2] : kVMNoAux;
        int32_t test = chained ? -1 : LoopTestAt(b->code, b->size, after);
        bool tail = test >= 0 && (fast[test >> 2] == VMOP_LOCK_CMP_BR || fast[test >> 2] == VMOP_LOCK_EQ_BR) &&
                    aux[test >> 2] != kVMNoAux;
        e.tailBranch = tail ? uint16_t(constBranchCount - aux[(test + 8) >> 2]) : kVMNoAux;
        e.tailSlot = tail ? aux[test >> 2] : kVMNoAux;
        e.tailJump = tail && test != after ? test : -1;
    }
    for (int32_t k = 0; k < exprCount; ++k) BuildExprProgram(b->exprSteps, b->constBranches, k);
    // A top-tested loop's step whose jump back lands on the loop's test of the local it changed:
    // x += k or x -= k (INC_B), then pushloc.v x; constant; set.T.v cmp; bt/bf with its compare
    // decoded (LOCK_CMP_BR or LOCK_EQ_BR, final now that expression statements have taken their
    // places). The same local is the same operand word.
    for (int32_t o = 0; o < b->size;) {
        uint32_t w = wordAt(o);
        if (fast[o >> 2] == VMOP_INC_B) {
            const uint32_t op = wordAt(o + 12) >> 24;
            const int64_t t = int64_t(o + 24) + int64_t(VM_BranchOffset(wordAt(o + 24))) * 4;
            if ((op == 0x0C || op == 0x0D) && t >= 0 && t + 8 <= b->size &&
                (fast[t >> 2] == VMOP_LOCK_CMP_BR || fast[t >> 2] == VMOP_LOCK_EQ_BR) && wordAt(int32_t(t) + 4) == wordAt(o + 4))
                fast[o >> 2] = VMOP_INC_B_CMP;
        }
        o += VM_InstrLength(w);
    }
    // A run of a local's equality tests is decided by its table where its first test is a
    // LOCK_EQ_BR (the local dense, the compare's record there, final now) with its number in place.
    for (size_t k = 0; k < switchRuns.size(); ++k) {
        const SwitchRun& r = switchRuns[k];
        if (r.chain && fast[r.at >> 2] == VMOP_LOCK_EQ_BR && aux[(r.at + 4) >> 2] == uint16_t(k))
            fast[r.at >> 2] = VMOP_LOCK_EQ_CHAIN;
    }
    // Two local pushes in a row that no run took, neither the first nor the second (final now that
    // expression statements have taken their places), pushed as one step, as argument pairs are.
    for (int32_t o = 0; o + 16 <= b->size;) {
        const int32_t len = VM_InstrLength(wordAt(o));
        if (fast[o >> 2] == VMOP_PUSHLOC && len == 8 && fast[(o + 8) >> 2] == VMOP_PUSHLOC && VM_InstrLength(wordAt(o + 8)) == 8)
            fast[o >> 2] = VMOP_LOC_PAIR;
        o += len;
    }
    // The end of the code: a called script that gets there returns from the loop's own step.
    fast[words] = VMOP_CODE_END;
    // Branch targets must be instruction starts (or the end of the code).
    const char* error = nullptr;
    if (b->entryOffset < b->size && map[b->entryOffset >> 2] < 0) error = "entry offset is inside an instruction";
    for (int32_t o = 0; o < b->size && !error;) {
        uint32_t w;
        memcpy(&w, b->code + o, 4);
        int32_t len = VM_InstrLength(w);
        if (IsBranchWord(w)) {
            int64_t t = int64_t(o) + int64_t(VM_BranchOffset(w)) * 4;
            if (t < 0 || t > b->size || (t < b->size && map[t >> 2] < 0)) error = "a branch leaves the code or lands inside an instruction";
        }
        o += len;
    }
    b->instructionCount = count;
    VMVerifyInfo* verify = nullptr;
    if (!error) verify = VM_Verify(b, &error);
    if (error) {
        KZ_FREE(handlers);
        KZ_FREE(map);
        KZ_FREE(fast);
        ForgetPrepared(b);
        b->error = error;
        return false;
    }
    b->verify = verify;
    b->stackNeed = StackNeed(verify);
    // A target popped from the stack is read inline only where the checker knew the scope: it then
    // accounted for the target value below it.
    for (int32_t o = 0; o < b->size;) {
        uint32_t w;
        memcpy(&w, b->code + o, 4);
        uint8_t& f = fast[o >> 2];
        if ((f == VMOP_PUSH_STK || f == VMOP_POP_STK) && (verify->flags[size_t(map[o >> 2])] & kVerifyScopeUnknown)) {
            f = VMOP_GENERIC;
            plain[o >> 2] = VMOP_GENERIC;
        }
        // (Likewise a with-statement's value target: the step takes it only where the checker
        // knew it lies there.)
        if (f == VMOP_PUSHENV && !(verify->flags[size_t(map[o >> 2])] & kVerifyEnvValue)) {
            f = VMOP_GENERIC;
            plain[o >> 2] = VMOP_GENERIC;
        }
        o += VM_InstrLength(w);
    }
    // Two locals' or two arguments' compare-and-branch steps (pushloc.v x; pushloc.v y or push.v
    // argumentN; push.v argumentM; set.v.v cmp; bt/bf) have the comparison and the branch decided
    // once: the set word's aux entry (free: a set names no local, constant or switch) holds the
    // difference's states the branch is taken in (VM_TakenInStates). A word whose entry is in use
    // keeps the single instructions.
    // The same for the set after a bound of two operations (LOC_ARITH_K_TOP_BR: the pushloc.v x, the
    // constant, the arithmetic, the LOC_ARITH_TOP_BR's pushloc.v y and arithmetic, then the set).
    for (int32_t w = 0; w < words; ++w) {
        if (fast[w] != VMOP_LOC_ARITH_K_TOP_BR) continue;
        uint32_t ct;
        const int32_t setAt = w * 4 + 12 + constLen(w * 4 + 8, &ct) + 12;
        if (aux[setAt >> 2] != kVMNoAux) {
            fast[w] = VMOP_LOC_ARITH_K;
            continue;
        }
        aux[setAt >> 2] = VM_TakenInStates(wordAt(setAt), wordAt(setAt + 4));
    }
    for (int32_t w = 0; w + 5 < words; ++w) {
        if (fast[w] != VMOP_LOCL_CMP_BR && fast[w] != VMOP_ARGL_CMP_BR) continue;
        if (aux[w + 4] != kVMNoAux) {
            fast[w] = plain[w];
            continue;
        }
        aux[w + 4] = VM_TakenInStates(wordAt(w * 4 + 16), wordAt(w * 4 + 20));
    }
    // The ids by byte offset, now that they are final.
    uint8_t* dispatch = fast + dispatchAt;
    uint8_t* dispatchPlain = fast + dispatchPlainAt;
    for (int32_t w = 0; w <= words; ++w) {
        dispatch[size_t(w) * 4] = fast[w];
        dispatchPlain[size_t(w) * 4] = plain[w];
        const uint16_t entry = localWord[size_t(w)] == 1   ? uint16_t(aux[w] * sizeof(RValue))
                               : localWord[size_t(w)] == 2 ? uint16_t(aux[w] * sizeof(VMConstBranch))
                                                           : aux[w];
        memcpy(dispatch + size_t(w) * 4 + 2, &entry, 2);
        memcpy(dispatchPlain + size_t(w) * 4 + 2, &entry, 2);
        if (fast[w] == VMOP_LOCS_CMP_BR || fast[w] == VMOP_DUP_S_CMP_BR) {
            // (the set and the branch after the 8-byte pushloc or the 4-byte dup, and the push.s)
            const int32_t setAt = w * 4 + (fast[w] == VMOP_LOCS_CMP_BR ? 16 : 12);
            const uint32_t ws = wordAt(setAt), wb = wordAt(setAt + 4);
            dispatch[size_t(w) * 4 + 1] = uint8_t((((ws >> 8) & 15) == 3) == ((wb >> 24) == 0xB7));
        } else if (fast[w] == VMOP_INC_B_CMP) {
            // (the bytes from the test's start to its bt/bf: pushloc.v, the constant, the set)
            const int32_t jump = w * 4 + 24, test = jump + VM_BranchOffset(wordAt(jump)) * 4;
            uint32_t ct;
            dispatch[size_t(w) * 4 + 1] = uint8_t(8 + constLen(test + 8, &ct) + 4);
        }
    }
    // The divisor of x mod k or x div k, decided once (the steps divide by any other): a short-form
    // k whose magnitude is a power of two has it as the aux entry of its constant's word in the
    // fused ids (free there: a constant push names no local, and one before mod or rem is no
    // compare).
    for (int32_t w = 0; w < words; ++w) {
        if (fast[w] == VMOP_LOC_MOD_K || fast[w] == VMOP_LOC_REM_K) {
            const uint16_t p2 = VM_DivisorPowerOfTwo(wordAt(w * 4 + 8), fast[w] == VMOP_LOC_MOD_K);
            memcpy(dispatch + size_t(w + 2) * 4 + 2, &p2, 2);
        }
    }
    if (branchBytes) {
        memcpy(dispatch - branchBytes, b->constBranches, branchBytes);
        memcpy(dispatchPlain - branchBytes, b->constBranches, branchBytes);
    }
    b->dispatch = dispatch;
    b->dispatchPlain = dispatchPlain;
    if (it == cache.end()) cache.emplace(b->code, b);
    b->frameSlotBytes = FrameSlotBytes(b);
    b->callInline = b->flags >= 0;
    GiveSharedSiteTables(b);
    VM_ListPrepared(b);
    return true;
}

void VMBuffer::FreePrepared()
{
    VMBuffer* b = this;
    // Call sites may keep this buffer as one they enter inline, which holds only while it is
    // prepared: every site table's generation ends (this buffer's own tables go with it).
    if (b->handlers || b->sitesListed) VM_InvalidateCallTargets();
    FreeOwnSiteTables(b);
    b->callTargets = nullptr;
    b->methodSites = nullptr;
    if (!b->handlers) return;
    auto& cache = PreparedCache();
    auto it = cache.find(b->code);
    bool owner = it != cache.end() && it->second == b;
    if (owner) {
        cache.erase(it);
        KZ_FREE(b->handlers);
        KZ_FREE(b->offsetMap);
        KZ_FREE(b->fastOps);
        VM_FreeVerify(b->verify);
    } else {
        bool borrowed = it != cache.end() && it->second->handlers == b->handlers;
        if (!borrowed) {
            // Arrays of a buffer that prepared while another owner held the address.
            KZ_FREE(b->handlers);
            KZ_FREE(b->offsetMap);
            KZ_FREE(b->fastOps);
            VM_FreeVerify(b->verify);
        }
    }
    ForgetPrepared(b);
}

// A buffer that borrowed arrays must not outlive their owner; buffers of one code block are freed
// together with it (code records own them), so the owner goes last or the borrowers re-prepare.
VMBuffer::~VMBuffer() { FreePrepared(); }

int32_t VM_PreparedCacheCount() { return int32_t(PreparedCache().size()); }

// ---- stack pool and growth ---------------------------------------------------------------------

namespace {
// Every run of byte code (each event of each instance) takes a stack block and gives it back: a few
// blocks kept per thread spare the pool's lock and page checks on that path. Only blocks of the
// pool are kept, and a thread's are given back when it ends.
struct StackBlockCache {
    static constexpr int kKeep = 4;
    uint8_t* blocks[kKeep] = {};
    int count = 0;
    void Trim()
    {
        while (count > 0) g_VMStackBucket.Free(blocks[--count]);
    }
    ~StackBlockCache() { Trim(); }
};
thread_local StackBlockCache t_stackBlocks;
// The block an outermost run (every event the main loop starts) keeps for the next one while no run
// is current: the main loop's runs follow one another without a pool call between them. Only a
// pool block of the standard size is kept; a grown stack goes back as usual.
uint8_t* s_outerStack = nullptr;
} // namespace

void VMStackPool_Trim()
{
    if (s_outerStack && !g_pCurrentExec) {
        uint8_t* kept = s_outerStack;
        s_outerStack = nullptr;
        VMStackPool_Free(kept);
    }
    t_stackBlocks.Trim();
}

uint8_t* VMStackPool_Alloc(bool clear)
{
    StackBlockCache& c = t_stackBlocks;
    if (c.count > 0) {
        uint8_t* p = c.blocks[--c.count];
        if (clear) memset(p, 0, kVMStackBlock);
        return p;
    }
    bool failed = false;
    void* p = g_VMStackBucket.Alloc(clear, &failed);
    if (!p) throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
}

void VMStackPool_Free(uint8_t* block)
{
    if (!block) return;
    StackBlockCache& c = t_stackBlocks;
    if (c.count < StackBlockCache::kKeep) {
        c.blocks[c.count++] = block;
        return;
    }
    if (!g_VMStackBucket.Free(block)) KZ_FREE(block);
}

// Grows the stack until at least `need` bytes lie below sp: at once, to at least twice its size
// (a deep recursion moves the stack a few times, not once per step), in kVMStackGrowStep units, at
// most kVMStackMax bytes: beyond that the run raises the overflow error. Every pointer into the
// stack moves by the same distance: sp and the frame record (the arguments lie above it).
static uint8_t* GrowBy(uint8_t* sp, VMExec* run, int32_t need)
{
    if (sp - run->stack < need) {
        int32_t oldSize = run->stackSize;
        int64_t want = int64_t(oldSize) + (int64_t(need) - int64_t(sp - run->stack));
        want = (want + kVMStackGrowStep - 1) / kVMStackGrowStep * kVMStackGrowStep;
        int64_t grown = std::min<int64_t>(std::max<int64_t>(want, int64_t(oldSize) * 2), kVMStackMax);
        if (want > kVMStackMax) VM_Fatal(run, "VM stack overflow in %s", VM_RunName(run));
        int32_t newSize = int32_t(std::max(grown, want));
        int32_t added = newSize - oldSize;
        auto* block = static_cast<uint8_t*>(KZ_CALLOC(newSize));
        if (!block) throw std::bad_alloc();
        memcpy(block + added, run->stack, size_t(oldSize));
        ptrdiff_t delta = (block + added) - run->stack;
        uint8_t* oldStack = run->stack;
        sp += delta;
        if (run->frame) run->frame += delta; // (the frame's arguments lie above it: they moved with it)
        if (run->fromPool) VMStackPool_Free(oldStack);
        else KZ_FREE(oldStack);
        run->fromPool = false;
        run->stack = block;
        run->stackSize = newSize;
    }
    return sp;
}

uint8_t* VM_EnsureStack(uint8_t* sp, VMExec* run, int32_t need) { return GrowBy(sp, run, need); }

uint8_t* VM_GrowStack(uint8_t* sp, VMExec* run)
{
    if (sp - run->stack >= kVMStackMargin) return sp;
    return GrowBy(sp, run, kVMStackMargin);
}

static inline int32_t DistanceFromTop(const VMExec* run, const void* p)
{
    return int32_t((run->stack + run->stackSize) - static_cast<const uint8_t*>(p));
}
static inline uint8_t* FromTop(const VMExec* run, int32_t d) { return run->stack + run->stackSize - d; }

// ---- locals ------------------------------------------------------------------------------------

// Locals are keyed by the variable ids the code uses (the game's variable table numbers them), so
// they live in the variable map: a slot array of `count` entries could not hold those ids.
KZObjectBase* VM_NewLocals(int32_t count)
{
    KZObjectBase* l = KZObjectBase_Alloc(count, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    l->className = "Locals";
    l->prototype = nullptr;
    return l;
}

namespace {
// Dense slot arrays of frame locals the interpreter freed, kept by length (a few of each) for the
// next frame with that many locals: a call of a function with locals then neither allocates nor
// frees the array, and its return moves no box the loop's caches could hold (no box epoch step).
// Each kept array holds only unset entries. Main thread only, as all byte code runs there.
constexpr int32_t kSpareSlotLengths = 32, kSpareSlotsPerLength = 8;
struct SpareSlotArrays {
    RValue* arrays[kSpareSlotsPerLength];
    int32_t count;
};
SpareSlotArrays g_spareSlots[kSpareSlotLengths + 1];

// Lets go of the values of k slots, as freeing their object would, and leaves them unset.
void EmptySlots(RValue* slots, int32_t k)
{
    for (int32_t i = 0; i < k; ++i) RValue_Free(&slots[i]);
    VM_ClearToUnset(slots, k);
}

// Whole locals objects of returned frames, kept by their dense slot count (a few of each) for the
// next frame with that many: the call then takes no struct from the pool nor hands one back, and
// the object keeps its slot array and its place in the collector's table. A kept object holds only
// unset entries and nothing else reaches it, so the collector is told of it (GC_KeepForReuse) and
// asks for the lists as roots of every collection (QueueSpareLocals). A collector shut down has
// freed the objects with its table: lists made under another collector lifetime are dropped unread.
struct SpareLocals {
    KZObjectBase* objects[kSpareSlotsPerLength];
    int32_t count;
};
SpareLocals g_spareLocals[kSpareSlotLengths + 1];
uint32_t g_spareLocalsLifetime = 0;

void QueueSpareLocals()
{
    if (g_spareLocalsLifetime != GC_GetLifetimeId()) return;
    for (const SpareLocals& s : g_spareLocals)
        for (int32_t i = 0; i < s.count; ++i) GC_QueueForMark(s.objects[i], true);
}

// The lists belong to the collector running now: emptied (without freeing: a shutdown did) when
// they were made under another, and named to it as roots.
inline void CheckSpareLocalsLifetime()
{
    if (__builtin_expect(g_spareLocalsLifetime == GC_GetLifetimeId(), 1)) return;
    for (SpareLocals& s : g_spareLocals) s.count = 0;
    g_spareLocalsLifetime = GC_GetLifetimeId();
    g_GCServices.queueKeptObjects = QueueSpareLocals;
}

// Whether a returning frame's locals object may be kept for another frame: only while nothing but
// the frame has it and it is still as VM_NewFrameLocals made it. No instruction hands a frame's
// locals object out as a value (which is why the frame frees it on return); what could still hold
// it or set it apart is checked here: a weak reference to it, a prototype (a captured scope), a
// variable outside the buffer's layout (in its map), a dispose variable the collector noted, and
// any slot array other than the one dense array of a frame. Anything else goes to the collector.
bool LocalsKeepable(const KZObjectBase* l)
{
    const int32_t k = l->numSlots;
    return k >= 0 && k <= kSpareSlotLengths && l->slotCapacity == k && (k == 0) == (l->slots == nullptr) &&
           g_spareLocals[k].count < kSpareSlotsPerLength && l->objectKind == OBJECT_KIND_STRUCT && l->weakRefCount == 0 &&
           !l->prototype && (!l->varMap || l->varMap->count == 0) && !(l->flags & (kObjFlagDisposable | kObjFlagDisposed)) &&
           l->gcSlot >= 0;
}

// A kept locals object for a frame of k dense slots; null when none is kept. It is still registered
// (with whatever generation it reached); of its flags only the collector's queue mark stays (it
// left the remembered sets when it was kept, and the marker's "no references" note would not
// survive the frame's own stores, which pass no barrier).
KZObjectBase* TakeSpareLocals(int32_t k)
{
    CheckSpareLocalsLifetime();
    if (k > kSpareSlotLengths || g_spareLocals[k].count == 0) return nullptr;
    KZObjectBase* l = g_spareLocals[k].objects[--g_spareLocals[k].count];
    l->flags = (l->flags & kObjFlagQueued) | kObjFlagExtensible;
    l->className = "Locals";
    return l;
}
} // namespace

void VM_ReleaseSpareLocals()
{
    for (SpareSlotArrays& s : g_spareSlots) {
        while (s.count > 0) KZ_FREE(s.arrays[--s.count]);
    }
    CheckSpareLocalsLifetime();
    for (SpareLocals& s : g_spareLocals) {
        while (s.count > 0) GC_FreeObject(s.objects[--s.count], false);
    }
}

// Gives a locals object the dense slot array of a buffer's layout, every local unset.
static RValue* AttachDenseSlots(KZObjectBase* l, const VMBuffer* b)
{
    int32_t k = b->localSlotCount;
    RValue* slots;
    if (k <= kSpareSlotLengths && g_spareSlots[k].count > 0) {
        slots = g_spareSlots[k].arrays[--g_spareSlots[k].count];
    } else {
        slots = static_cast<RValue*>(KZ_ALLOC(sizeof(RValue) * uint64_t(k)));
        VM_ClearToUnset(slots, k);
    }
    l->slots = slots;
    l->numSlots = k;
    l->slotCapacity = k;
    return slots;
}

KZObjectBase* VM_NewFrameLocals(const VMBuffer* b)
{
    if (KZObjectBase* kept = TakeSpareLocals(b->localSlotCount)) return kept;
    KZObjectBase* l = VM_NewLocals(0);
    if (b->localSlotCount > 0) AttachDenseSlots(l, b);
    return l;
}

RValue* VM_AdoptLocals(KZObjectBase* l, const VMBuffer* b)
{
    if (!l || b->localSlotCount <= 0 || l->slots || (l->varMap && l->varMap->count > 0)) return nullptr;
    return AttachDenseSlots(l, b);
}

RValue* VM_LocalById(VMExec* run, int32_t id, bool create)
{
    if (id < 0) return nullptr;
    if (RValue* dense = VM_RunLocalSlots(run)) {
        const VMBuffer* b = run->buffer;
        const int32_t* ids = b->localIds;
        const int32_t* end = ids + b->localSlotCount;
        const int32_t* at = std::lower_bound(ids, end, id);
        if (at != end && *at == id) return &dense[at - ids];
    }
    KZObjectBase* l = VM_RunLocals(run);
    // A locals object lent to this run by another whose current frame has its dense slots (a
    // debugger's evaluation in a paused frame): the locals that frame's code names are those slots.
    if (l && l->slots && !VM_RunLocalSlots(run)) {
        for (const VMExec* r = run->prev; r; r = r->prev) {
            if (!r->frame || VM_RunLocals(r) != l || VM_RunLocalSlots(r) != l->slots || !r->buffer) continue;
            const int32_t* ids = r->buffer->localIds;
            const int32_t* end = ids + r->buffer->localSlotCount;
            const int32_t* at = std::lower_bound(ids, end, id);
            if (at != end && *at == id) return &l->slots[at - ids];
            break;
        }
    }
    // Ids outside the layout (and every id of a locals object without one) live in the map: a frame
    // holding its locals in its slots makes its object to hold one.
    if (!l) {
        if (!create || VM_RunLocalsKind(run) != kVMLocalsInFrame) return nullptr;
        l = VM_FrameLocals(run);
    }
    return create ? KZObjectBase_CallGetOwnVarRef(l, id) : l->FindMapVar(id);
}

// ---- the locals stack ----------------------------------------------------------------------------

namespace {
// Slots of the locals stack (16 bytes each): deep enough for any recursion the VM stacks allow at
// a few locals a frame; a frame that finds it full makes a locals object instead. The block is
// reserved once; its pages are touched only as deep as frames go.
constexpr int32_t kFrameSlotCount = 1 << 18;
RValue g_noFrameSlots[1];
} // namespace

VMFrameSlotStack g_VMFrameSlots{g_noFrameSlots, g_noFrameSlots, g_noFrameSlots, g_noFrameSlots};

void VM_ClearFreshFrameSlots(RValue* newTop)
{
    RValue* from = g_VMFrameSlots.clean;
    VM_ClearToUnset(from, int32_t(newTop - from));
    g_VMFrameSlots.clean = newTop;
}

bool VM_DropFrameSlotsFrom(RValue* v, RValue* slots, KZObjectBase* object)
{
    for (RValue* const top = g_VMFrameSlots.top; v < top; ++v) {
        if (RValue_HoldsReference(v)) RValue_Free(v);
        v->v64 = 0;
        v->flags = 0;
        v->kind = VALUE_UNSET;
    }
    g_VMFrameSlots.top = slots;
    if (object != nullptr) {
        VM_CloseFrameLocals(object);
        return true;
    }
    return false;
}

__attribute__((noinline, cold)) void VM_OpenFrameRegion(uint8_t* frame, const VMCodeDesc* script)
{
    if (!g_ProfilerActive || !script || script->codeIndex < 0) return;
    Profiler::Push(kProfilerKindCode, uint32_t(script->codeIndex));
    VM_FRAME_PUT(frame, localsKind, VM_FRAME_GET(frame, localsKind) | kVMFrameProfiled);
}

__attribute__((noinline, cold)) void VM_CloseFrameRegion()
{
    if (g_ProfilerActive) Profiler::Pop();
}

int32_t VM_FrameSlotsInUse() { return int32_t(g_VMFrameSlots.top - g_VMFrameSlots.base); }

void VM_EnterFrameLocalsSlow(VMExec* run, const VMBuffer* buf)
{
    const int32_t k = buf->localSlotCount;
    if (k > 0 && g_VMFrameSlots.base == g_noFrameSlots) {
        auto* block = static_cast<RValue*>(KZ_ALLOC(sizeof(RValue) * uint64_t(kFrameSlotCount)));
        if (block) g_VMFrameSlots = {block, block, block + kFrameSlotCount, block};
    }
    RValue* slots;
    if (k > 0 && VM_TakeFrameSlots(16 * k, &slots)) {
        VM_SetRunLocals(run, kVMLocalsInFrame, nullptr, slots);
        return;
    }
    KZObjectBase* own = VM_NewFrameLocals(buf);
    VM_SetRunLocals(run, kVMLocalsOwn, own, own->slots);
}

KZObjectBase* VM_FrameLocals(VMExec* run)
{
    if (KZObjectBase* l = VM_RunLocals(run)) return l;
    if (VM_RunLocalsKind(run) != kVMLocalsInFrame) return nullptr;
    // An object of the frame's own, its slot array the frame's slots (borrowed: the object gives
    // them back when the frame returns, VM_CloseFrameLocals), so the object and the frame's steps
    // read and write the same locals.
    KZObjectBase* l = TakeSpareLocals(0);
    if (!l) l = VM_NewLocals(0);
    const int32_t k = run->buffer->localSlotCount;
    l->slots = VM_RunLocalSlots(run);
    l->numSlots = k;
    l->slotCapacity = k;
    VM_SetRunLocalsObject(run, l);
    // The cache may hold entries of an object freed at this address.
    memset(static_cast<void*>(run->localCache), 0, sizeof run->localCache);
    return l;
}

void VM_CloseFrameLocals(KZObjectBase* l)
{
    // The slots stay with the locals stack (their values were let go of there); the object goes
    // as a frame's own object without slots does.
    l->slots = nullptr;
    l->numSlots = 0;
    l->slotCapacity = 0;
    VM_FreeLocals(l, false);
}

int32_t VM_StackDepth()
{
    int32_t depth = 0;
    // A call frame's record names its caller's record; the walk stops at a damaged record as the
    // unwinding would.
    for (const VMExec* run = g_pCurrentExec; run; run = run->prev) {
        ++depth;
        for (const uint8_t* rec = run->frame; rec && VM_CallFrameOk(rec); rec += VM_FRAME_GET(rec, callerFrameDistance)) ++depth;
    }
    return depth;
}

void VM_DropFrames(VMExec* run)
{
    while (run->frame && VM_CallFrameOk(run->frame)) {
        VMResume resume;
        VM_LeaveFrame(run, run->frame, &resume);
        run->pc = resume.pc;
    }
}

void VM_FreeLocals(KZObjectBase* locals, bool recycleMap)
{
    if (!locals) return;
    const int32_t k = locals->numSlots;
    // Its values are let go of as freeing would; the object, still registered, waits for the next
    // frame with as many locals.
    CheckSpareLocalsLifetime();
    if (LocalsKeepable(locals)) {
        EmptySlots(locals->slots, k);
        GC_KeepForReuse(locals);
        g_spareLocals[k].objects[g_spareLocals[k].count++] = locals;
        return;
    }
    // A frame's dense slot array (the only slot array a locals object the interpreter made has) is
    // emptied here, as freeing the object would empty it, and kept for the next frame of its
    // length; the object then goes without it.
    if (RValue* slots = locals->slots; slots && k > 0 && k <= kSpareSlotLengths && locals->slotCapacity == k &&
                                       g_spareSlots[k].count < kSpareSlotsPerLength) {
        EmptySlots(slots, k);
        locals->slots = nullptr;
        locals->numSlots = 0;
        locals->slotCapacity = 0;
        g_spareSlots[k].arrays[g_spareSlots[k].count++] = slots;
    }
    GC_FreeObject(locals, recycleMap);
}

KZObjectBase* VM_GetStaticStruct(VMExec* run)
{
    VMCodeDesc* d = run->code;
    if (!d) return nullptr;
    // Made on the owner: a struct kept only here would be lost to the next path that copies the
    // owner's (still empty) struct into the descriptor, and the statics would start again.
    KZObjectBase** own = d->staticSource ? d->staticSource : &d->staticStruct;
    if (!*own) {
        KZObjectBase* s = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        s->className = d->name;
        GC_AddPermanentRoot(s);
        *own = s;
    }
    d->staticStruct = *own;
    return *own;
}

// ---- execution entry ---------------------------------------------------------------------------

namespace {
void FreeTryRecord(VMTryRecord* t);
// Restores the interpreter globals and frees what a run owns, on the normal and exceptional path.
struct RunGuard {
    VMExec* run;
    int64_t savedOwner;
    // The script arguments as the run's starter had them: the run is the innermost code until it
    // ends (frames it calls read theirs from their records, Script_CurrentArguments).
    ScriptArgumentState savedArgs;
    bool keepStack = false;  // a repeated call's stack lives on with its record
    bool done = false;
    RunGuard(VMExec* r, int64_t owner) : run(r), savedOwner(owner), savedArgs(g_ScriptArguments)
    {
        g_ScriptArguments.run = r;
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
    void Finish()
    {
        if (done) return;
        done = true;
        g_ScriptArguments = savedArgs;
        // Frames a native exception left pushed go first: they may hold slots of the locals stack.
        if (VM_InCall(run)) VM_DropFrames(run);
        // Records still open are the bottom frame's (or those of frames an error abandoned).
        while (VMTryRecord* t = run->tryHead) {
            run->tryHead = t->next;
            FreeTryRecord(t);
        }
        if (run->prev) run->prev->next = nullptr;
        g_pCurrentExec = run->prev;
        // No nested write is open once the outermost run is over: pointers that an exception left
        // noted go (the fast element store would otherwise keep leaving its work to the handler).
        if (!run->prev) Array_ClearOpenElementRefs();
        if (run->tracePushed) {
            ScriptTraceFrame_Pop(&run->trace);
            run->tracePushed = false;
        }
        Array_CurrentOwner = savedOwner;
        // The run's own locals object (its bottom record's, the current one now) goes before the
        // stack that holds the record.
        if (run->frame && VM_RunLocalsKind(run) == kVMLocalsOwn) {
            if (KZObjectBase* l = VM_RunLocals(run)) {
                VM_FreeLocals(l, false);
                VM_SetRunLocals(run, kVMLocalsShared, nullptr, nullptr);
            }
        }
        if (run->stack && !keepStack) {
            if (run->fromPool && !run->prev && !s_outerStack) s_outerStack = run->stack;
            else if (run->fromPool) VMStackPool_Free(run->stack);
            else KZ_FREE(run->stack);
            run->stack = nullptr;
            run->frame = nullptr;
        }
    }
    ~RunGuard() { Finish(); }
};
} // namespace

// Runs one code record's byte code as a new run. The caller's argument values are lent to the run
// (raw copies) and handed back afterwards, with the changes the code made; argument slots beyond
// the caller's count are the run's own and are released at the end.
namespace {
// The machine stack the nested runs of one outermost run may use. Runs nest through built-ins and
// compiled code (each nesting costs machine stack, not VM stack), so runaway nesting is stopped by
// measure before the thread's real stack runs out.
size_t g_machineStackBudget = 4u * 1024u * 1024u;
uintptr_t g_machineStackBase = 0;

[[noreturn]] void MachineStackOverflow(const char* name)
{
    fputs("Stack Overflow detected!!! exiting...\n", stderr);
    fflush(stderr);
    char text[512];
    snprintf(text, sizeof text, "Stack overflow detected - %s", name ? name : "");
    g_Runner_ExitCode = 1;
    Error_Raise(text, true, true);
    fflush(stdout);
    std::_Exit(1);
}

// An outermost run (here: its entry's frame address) marks where the machine stack starts; a nested
// one ends the process once the nesting has used more than the budget.
inline void CheckMachineStack(uintptr_t here, const char* name)
{
    if (!g_pCurrentExec) g_machineStackBase = here;
    else if (g_machineStackBase > here && g_machineStackBase - here > g_machineStackBudget) MachineStackOverflow(name);
}
} // namespace

void VM_SetMachineStackBudget(size_t bytes) { g_machineStackBudget = bytes; }

namespace {
// The record of an outermost run (no run below it: every event the main loop starts) is kept and
// reused rather than made afresh for each event. Entry sets every field it uses; the fields a run
// reads before it writes them, and those a run may leave changed, go back to a fresh record's.
VMExec g_outerRun;
VMExec& ReuseOuterRun()
{
    VMExec& r = g_outerRun;
    r.next = nullptr;
    r.frameField = 0;
    r.start = 0;
    r.resultOnTop = -1;
    // A cleared entry has neither owner nor box (its id may stay: it then gives null to a run
    // without locals, as a fresh one does).
    for (VMExec::LocalCacheEntry& e : r.localCache) {
        e.owner = nullptr;
        e.box = nullptr;
    }
    return r;
}
// A nested run's record, made fresh in the caller's storage (out of line, so that the outermost
// runs do not pay for its initialisation). Records hold no resources: nothing to destroy.
[[gnu::noinline]] VMExec& MakeNestedRun(void* storage) { return *new (storage) VMExec(); }
static_assert(std::is_trivially_destructible_v<VMExec>, "run records are dropped without destruction");

// The run's stack: a pooled block when `need` bytes fit in one (the one an outermost run kept, when
// there is one), else its own zeroed allocation.
void AllocRunStack(VMExec& run, int32_t need)
{
    if (need <= kVMStackBlock) {
        if (s_outerStack) {
            run.stack = s_outerStack;
            s_outerStack = nullptr;
        } else {
            run.stack = VMStackPool_Alloc(false);
        }
        run.stackSize = kVMStackBlock;
        run.fromPool = true;
    } else {
        run.stackSize = (need + kVMStackGrowStep - 1) / kVMStackGrowStep * kVMStackGrowStep;
        run.stack = static_cast<uint8_t*>(KZ_CALLOC(run.stackSize));
        run.fromPool = false;
    }
}

// Lends the caller's `argc` argument values to the run (raw copies) at the top of its stack, in `n`
// slots (the ones beyond the caller's count undefined); returns the area.
uint8_t* LendArguments(VMExec& run, int32_t argc, int32_t n, RValue* args)
{
    uint8_t* area = run.stack + run.stackSize - 16 - 16 * n;
    if (argc > 0) memcpy(area, static_cast<const void*>(args), size_t(16) * argc);
    for (int32_t i = argc; i < n; ++i) VM_PutUndefined(area + 16 * i);
    return area;
}

// Runs a started run in the loop it needs, then hands the arguments back with the changes the code
// made (the run's own slots beyond the caller's count are released) and ends it, on either path.
void RunToEnd(VMExec& run, RunGuard& guard, RValue* result, int32_t argc, int32_t n, RValue* args)
{
    auto handBack = [&]() {
        // The run's argument area may have moved with stack growth.
        uint8_t* a = run.frame ? reinterpret_cast<uint8_t*>(VM_RunArgs(&run)) : nullptr;
        if (argc > 0 && a) memcpy(static_cast<void*>(args), a, size_t(16) * argc);
        for (int32_t i = argc; i < n && a; ++i) VM_ReleaseSlot(a + 16 * i);
    };
    try {
        if (g_VMDebuggerConnected || g_VMArmedBreakpoints > 0) VM_RunDebug(&run, result, false);
        else VM_RunFast(&run, result);
    } catch (...) {
        // The arguments handed back are the run's own (its bottom frame's), not those of a call
        // the exception left pushed.
        VM_DropFrames(&run);
        handBack();
        guard.Finish();
        throw;
    }
    handBack();
    guard.Finish();
}

// Writes the bottom frame record below the `n` arguments at `area` (the run's arguments from then
// on; no locals yet) and the run's code fields, and makes the run the current one with its trace
// frame.
inline void StartRun(VMExec& run, VMCodeDesc* code, VMBuffer* buf, KZObjectBase* self, KZObjectBase* other,
                     uint8_t* area, int32_t n)
{
    // The bottom record is written in place (a record built elsewhere and copied over would be
    // read back from stores still in flight).
    uint8_t* frame = area - kVMFrameSize;
    static constexpr uint8_t kZeroFrame[kVMFrameSize] = {};
    memcpy(frame, kZeroFrame, kVMFrameSize); // a fixed-size copy: plain vector stores, no string op
    VM_FRAME_PUT(frame, magic, kVMBottomFrameMagic);
    VM_FRAME_PUT(frame, callerFrameDistance, -1);
    VM_FRAME_PUT(frame, argc, n);
    VM_FRAME_PUT(frame, argEnd, VM_ArgEnd(n));
    VM_FRAME_PUT(frame, callerArgsDistance, DistanceFromTop(&run, area));

    run.frame = frame;
    run.self = self;
    run.other = other;
    run.code = code;
    run.buffer = buf;
    run.pc = buf->entryOffset;
    run.abandoned = false;
    run.tryHead = nullptr;
    run.instr = buf->offsetMap[run.pc >> 2];
    run.prev = g_pCurrentExec;
    if (g_pCurrentExec) g_pCurrentExec->next = &run;
    g_pCurrentExec = &run;
    ScriptTraceFrame_Push(&run.trace, code->name, -1);
    run.tracePushed = true;
}
// An outermost run without arguments or locals whose stack fits the block the last outermost run
// kept, in the fast loop: every event the main loop starts after the first. What the general entry
// does for such a run, without the steps that do nothing for it (the record's and the stack's
// allocation, the lending and handing back of arguments, the locals).
bool IsPlainOuterRun(const VMBuffer* buf, const KZObjectBase* locals, int32_t argc)
{
    return !g_pCurrentExec && s_outerStack && !locals && argc <= 0 && buf->argsCount == 0 && buf->localsCount < 1 &&
           16 + buf->stackNeed + kVMStackMargin <= kVMStackBlock && !g_VMTrace && !g_VMDebuggerConnected &&
           g_VMArmedBreakpoints <= 0;
}

void RunPlainOuter(VMCodeDesc* code, VMBuffer* buf, KZObjectBase* self, KZObjectBase* other, RValue* result)
{
    VMExec& run = ReuseOuterRun();
    AllocRunStack(run, kVMStackBlock); // the block the last outermost run kept
    uint8_t* area = run.stack + kVMStackBlock - 16;
    // The guard also ends the run when an exception leaves it.
    RunGuard guard{&run, Array_CurrentOwner};
    Array_CurrentOwner = int64_t(reinterpret_cast<intptr_t>(self));
    StartRun(run, code, buf, self, other, area, 0);
    VM_RunFast(&run, result);
    guard.Finish();
}
} // namespace

void VM_ExecuteCode(VMCodeDesc* code, KZObjectBase* self, KZObjectBase* other, RValue* result, KZObjectBase* locals,
                    int32_t argc, RValue* args)
{
    VMBuffer* buf = code ? code->buffer : nullptr;
    if (!buf) return;
    CheckMachineStack(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)), code->name);
    if (__builtin_expect(!buf->handlers, 0) && !buf->Prepare()) {
        VM_Fatal(g_pCurrentExec, "invalid byte code in %s: %s", code->name, buf->error);
        return;
    }
    if (__builtin_expect(g_VMDebug.listCode != nullptr, 0)) g_VMDebug.listCode(code);
    if (IsPlainOuterRun(buf, locals, argc)) {
        RunPlainOuter(code, buf, self, other, result);
        return;
    }
    if (g_VMTrace) KZ_DEBUG_PRINTF("script = %s\n", code->name);
    if (argc < 0) argc = 0;
    int32_t n = std::max(argc, buf->argsCount);

    alignas(VMExec) unsigned char nested[sizeof(VMExec)];
    VMExec& run = g_pCurrentExec ? MakeNestedRun(nested) : ReuseOuterRun();
    AllocRunStack(run, 16 + 16 * n + buf->stackNeed + kVMStackMargin);
    uint8_t* area = LendArguments(run, argc, n, args);

    RunGuard guard{&run, Array_CurrentOwner};
    Array_CurrentOwner = int64_t(reinterpret_cast<intptr_t>(self));

    StartRun(run, code, buf, self, other, area, n);

    if (locals) {
        VM_SetRunLocals(&run, kVMLocalsShared, locals, VM_AdoptLocals(locals, buf));
    } else if (buf->localsCount >= 1) {
        KZObjectBase* own = VM_NewFrameLocals(buf);
        VM_SetRunLocals(&run, kVMLocalsOwn, own, own->slots);
    }

    RunToEnd(run, guard, result, argc, n, args);
}

// ---- repeated calls ----------------------------------------------------------------------------

struct VMRepeatedCall {
    VMCodeDesc* code;
    VMBuffer* buf;
    KZObjectBase* self;
    KZObjectBase* other;
    int32_t argc; // the caller's count
    int32_t n;    // the slots: the caller's count padded to the declared one
    VMExec run;   // its stack (and the stack's size and origin) lives on between calls
};

VMRepeatedCall* VM_BeginRepeatedCall(VMCodeDesc* code, KZObjectBase* self, KZObjectBase* other, int32_t argc)
{
    VMBuffer* buf = code ? code->buffer : nullptr;
    if (!buf) return nullptr;
    if (!buf->Prepare()) {
        VM_Fatal(g_pCurrentExec, "invalid byte code in %s: %s", code->name, buf->error);
        return nullptr;
    }
    auto* c = new VMRepeatedCall{code, buf, self, other, std::max(argc, 0), 0, VMExec{}};
    c->n = std::max(c->argc, buf->argsCount);
    AllocRunStack(c->run, 16 + 16 * c->n + buf->stackNeed + kVMStackMargin);
    return c;
}

void VM_EndRepeatedCall(VMRepeatedCall* c)
{
    if (!c) return;
    if (c->run.fromPool) VMStackPool_Free(c->run.stack);
    else KZ_FREE(c->run.stack);
    delete c;
}

void VM_RepeatedCall(VMRepeatedCall* c, RValue* result, RValue* args)
{
    VMExec& run = c->run;
    VMBuffer* buf = c->buf;
    VMCodeDesc* code = c->code;
    CheckMachineStack(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)), code->name);
    // While profiling, each call is a region of its code entry.
    ProfilerScope region(kProfilerKindCode, uint32_t(code->codeIndex), code->codeIndex >= 0);
    const int32_t argc = c->argc, n = c->n;
    uint8_t* area = LendArguments(run, argc, n, args);

    RunGuard guard{&run, Array_CurrentOwner};
    guard.keepStack = true;
    Array_CurrentOwner = int64_t(reinterpret_cast<intptr_t>(c->self));

    run.next = nullptr;
    run.frameField = 0;
    run.start = 0;
    run.resultOnTop = -1;
    StartRun(run, code, buf, c->self, c->other, area, n);
    if (buf->localsCount >= 1) {
        KZObjectBase* own = VM_NewFrameLocals(buf);
        VM_SetRunLocals(&run, kVMLocalsOwn, own, own->slots);
        memset(static_cast<void*>(run.localCache), 0, sizeof run.localCache);
    }

    RunToEnd(run, guard, result, argc, n, args);
}

// ---- calls and returns -------------------------------------------------------------------------

uint8_t* VM_CallScript(VMCodeDesc* script, int32_t argc, uint8_t* sp, VMExec* run, KZObjectBase* locals)
{
    if (!script) {
        VM_Fatal(run, "call to non-existent script\n");
        return sp;
    }
    VMBuffer* buf = script->buffer;
    if (!buf) {
        // Nothing runs: the call's result (undefined) takes the place of its arguments.
        RValue undef;
        return VM_PlaceResult(sp, argc, &undef);
    }
    if (__builtin_expect(!buf->handlers, 0) && !buf->Prepare()) {
        VM_Fatal(run, "invalid byte code in %s: %s", script->name, buf->error);
        return sp;
    }
    if (g_VMTrace) KZ_DEBUG_PRINTF("script call = %s\n", script->name);
    if (buf->flags < 0) {
        if (--g_VMPendingConstructors < 0) {
            g_VMPendingConstructors++;
            VM_Error("calling a constructor directly - constructors should only be called using new");
        } else {
            g_VMPendingConstructors++;
        }
    }
    int32_t pad = buf->argsCount > argc ? buf->argsCount - argc : 0;
    if (sp - run->stack < 16 * pad + kVMFrameSize + 2 * kVMStackMargin)
        sp = GrowBy(sp, run, 16 * pad + kVMFrameSize + 2 * kVMStackMargin);
    if (pad) {
        sp = VM_PadArgumentsInPlace(sp, argc, pad);
        argc += pad;
    }
    uint8_t* frame = VM_EnterFrame(run, script, buf, argc, sp, run->pc, locals);
    run->pc = buf->entryOffset;
    run->instr = buf->offsetMap[run->pc >> 2];
    return frame;
}

double VM_MethodLengthLookup(KZObjectBase* method)
{
    // The slot is kept with the registry's epoch: a registry that started over (a new game, a
    // restart) may give "length" another id, and the old one may name another variable by then.
    static int32_t lengthSlot = -1;
    static uint32_t lengthEpoch = 0;
    if (lengthSlot < 0 || lengthEpoch != g_VariableNamesEpoch) {
        lengthSlot = Variable_GetOrAddSlot("length");
        lengthEpoch = g_VariableNamesEpoch;
    }
    const RValue* len = method->slots ? (lengthSlot < method->numSlots ? &method->slots[lengthSlot] : nullptr)
                                      : method->FindMapVar(lengthSlot);
    return len && len->Kind() == VALUE_REAL ? len->val : 0.0;
}

VMCodeDesc* VM_MethodCodeLookup(VMExec* run, IVMScope* scope, void* script, int32_t at)
{
    VMCodeDesc* d = scope->GetCode(script);
    if (!d) return nullptr;
    VMBuffer* b = run->buffer;
    if (!b || at < 0 || at >= b->size) return d;
    b->methodSites = static_cast<VMBuffer::MethodSite*>(
        VM_CallSiteTable(b, b->methodSites, &b->methodSitesEpoch, &kVMBlankMethodSite, sizeof(VMBuffer::MethodSite)));
    b->methodSites[at >> 2] = VMBuffer::MethodSite{script, d, &g_VMNoInlineCallee, kVMNoRoom};
    return d;
}

void* VM_CallSiteTable(VMBuffer* b, void* table, uint32_t* epoch, const void* blank, size_t entryBytes)
{
    if (*epoch == g_VMCallTargetEpoch) return table;
    // (An own table of another generation cannot be: a new generation frees them. One is let go
    // of all the same should the generation count have come round.)
    if (*epoch != 0) KZ_FREE(table);
    const size_t count = size_t(b->size / 4) + 1;
    table = KZ_ALLOC(entryBytes * count);
    for (size_t i = 0; i < count; ++i) memcpy(static_cast<uint8_t*>(table) + i * entryBytes, blank, entryBytes);
    *epoch = g_VMCallTargetEpoch;
    if (!b->sitesListed) {
        ListedSiteBuffers().push_back(b);
        b->sitesListed = true;
    }
    return table;
}

namespace {
// Try records ended lately, kept for the next try (a try in a loop allocates nothing after the
// first); a few per thread, the rest go back to the memory manager.
struct SpareTryRecords {
    VMTryRecord* head = nullptr;
    int32_t count = 0;
    ~SpareTryRecords()
    {
        while (head) {
            VMTryRecord* nx = head->next;
            KZ_FREE(head);
            head = nx;
        }
    }
};
thread_local SpareTryRecords t_spareTries;

VMTryRecord* NewTryRecord()
{
    SpareTryRecords& spare = t_spareTries;
    if (VMTryRecord* t = spare.head) {
        spare.head = t->next;
        --spare.count;
        return t;
    }
    return static_cast<VMTryRecord*>(KZ_CALLOC(sizeof(VMTryRecord)));
}

void FreeTryRecord(VMTryRecord* t)
{
    SpareTryRecords& spare = t_spareTries;
    if (spare.count >= 16) {
        KZ_FREE(t);
        return;
    }
    t->next = spare.head;
    spare.head = t;
    ++spare.count;
}
} // namespace

void VM_FreeFrameTries(VMExec* run, const uint8_t* rec)
{
    while (VMTryRecord* t = VM_FrameTries(run, rec)) {
        run->tryHead = t->next;
        FreeTryRecord(t);
    }
}

void VM_ReleaseArgSlots(uint8_t* args, int32_t argc)
{
    for (uint8_t *a = args, *end = args + 16 * argc; a < end; a += 16) {
        uint32_t k = VM_Get<uint32_t>(a + 12) & kKindMask;
        if (k < 32 && ((1u << k) & kReleaseMask) != 0) {
            VMVal v;
            v.Load(a);
            RValue_Free(v.v());
            VM_PutUndefined(a);
        }
    }
}

uint8_t* VM_ReturnFromFrame(uint8_t* sp, VMExec* run)
{
    uint8_t* rec = run->frame;
    if (!VM_FrameMagicOk(VM_FRAME_GET(rec, magic))) {
        VM_Fatal(run, "VM stack corrupt in %s", VM_RunName(run));
        return sp;
    }
    if (!VM_FRAME_GET(rec, code)) return rec + kVMFrameSize;
    VMResume resume;
    uint8_t* top = VM_LeaveFrame(run, rec, &resume);
    run->pc = resume.pc;
    run->instr = VM_RunOffsetMap(run)[resume.pc >> 2];
    return top;
}

// ---- try records and unwinding -----------------------------------------------------------------

namespace {
// VM_PushTry past its checks: the run has a frame and both offsets are -1 or instruction starts of
// its code.
void PushCheckedTry(VMExec* run, uint8_t* sp, int32_t catchOffset, int32_t finallyOffset)
{
    VMTryRecord* t = NewTryRecord();
    if (!t) {
        VM_Fatal(run, "out of memory for a try block");
        return;
    }
    // Only the record list of the frame changes: the rest of the frame is neither read nor written.
    t->next = run->tryHead;
    t->catchOffset = catchOffset;
    t->finallyOffset = finallyOffset;
    t->stackDistance = DistanceFromTop(run, sp);
    t->layoutInstr = run->instr;
    t->self = run->self;
    t->other = run->other;
    run->tryHead = t;
    // The frame's return now looks for its try records (a plain frame's does not: VM_LeaveFrame).
    // A run's bottom record is popped by no return: its records go with the run.
    if (VM_InCall(run)) {
        uint8_t* rec = run->frame;
        VM_FRAME_PUT(rec, localsKind, VM_FRAME_GET(rec, localsKind) | kVMFrameHadTry);
    }
}
} // namespace

void VM_PushTry(VMExec* run, uint8_t* sp, int32_t catchOffset, int32_t finallyOffset)
{
    auto valid = [&](int32_t o) {
        return o == -1 || (o >= 0 && o < VM_RunCodeSize(run) && !(o & 3) && VM_RunOffsetMap(run)[o >> 2] >= 0);
    };
    if (!run || !run->frame || !valid(catchOffset) || !valid(finallyOffset)) {
        VM_Fatal(run, "invalid try block offsets");
        return;
    }
    PushCheckedTry(run, sp, catchOffset, finallyOffset);
}

void VM_PopTry(VMExec* run)
{
    if (!run || !run->frame) return;
    VMTryRecord* t = VM_FrameTries(run, run->frame);
    if (!t) return;
    run->tryHead = t->next;
    run->self = t->self;
    run->other = t->other;
    FreeTryRecord(t);
}

bool VM_HasScriptHandler()
{
    for (VMExec* r = g_pCurrentExec; r; r = r->prev) {
        if (!r->stack) continue;
        for (uint8_t* fr = r->frame; fr;) {
            VMCallFrame f = VM_ReadFrame(fr);
            if (!VM_FrameMagicOk(f.magic)) break;
            // The innermost frame holding a record decides: a record with neither a catch nor a
            // finally handles nothing.
            if (VMTryRecord* t = VM_FrameTries(r, fr)) return t->catchOffset != -1 || t->finallyOffset != -1;
            if (!f.code || f.callerFrameDistance < 0) break;
            fr += f.callerFrameDistance;
        }
    }
    return false;
}

uint8_t* VM_ThrowValue(VMExec* run, const RValue& value)
{
    g_VMUnwinding = true;
    uint8_t* sp = run->frame;
    // The instruction in progress in each frame: the one that raised, then the calls of the callers.
    // The stack checker's layout before it says which strings and values lie on the frame's stack;
    // the ones the instruction did not consume are released as the stack is cut back.
    int32_t instr = VM_RunOffsetMap(run) && run->start >= 0 && run->start < VM_RunCodeSize(run) ? VM_RunOffsetMap(run)[run->start >> 2] : -1;
    for (;;) {
        VMCallFrame f = VM_ReadFrame(run->frame);
        if (!VM_FrameMagicOk(f.magic)) break;
        if (VMTryRecord* t = VM_FrameTries(run, run->frame)) {
            run->tryHead = t->next;
            int32_t off = t->catchOffset >= 0 ? t->catchOffset : t->finallyOffset;
            // A catch is entered only where the stack checker accepts the try position's layout.
            if (off < 0 || !VM_VerifyCatch(run->buffer, t->layoutInstr, VM_RunOffsetMap(run)[off >> 2])) {
                FreeTryRecord(t);
                continue;
            }
            // The try position's layout ends with the hook's result slot, where the thrown value goes.
            int32_t tryCells = VM_StateCells(run->buffer, t->layoutInstr);
            if (tryCells >= 4) VM_ReleaseLive(run->buffer, instr, true, 0, tryCells - 4, run->frame);
            sp = FromTop(run, t->stackDistance) - 16;
            VMVal v;
            RValue_InitCopy(v.v(), &value);
            v.Store(sp);
            FreeTryRecord(t);
            // The catch's layouts were checked just now: the frame's room may not cover them.
            int32_t need = StackNeed(run->buffer->verify) - kVMFrameSize - int32_t(run->frame - sp);
            if (sp - run->stack < need) sp = GrowBy(sp, run, need);
            run->pc = off;
            run->instr = VM_RunOffsetMap(run)[off >> 2];
            g_VMUnwinding = false;
            g_pCurrentExec = run;
            return sp;
        }
        VM_ReleaseLive(run->buffer, instr, true, 0, 0, run->frame);
        if (!f.code) break;
        sp = VM_ReturnFromFrame(sp, run);
        instr = VM_RunOffsetMap(run) && run->pc > 0 ? VM_RunOffsetMap(run)[run->pc >> 2] - 1 : -1;
    }
    g_VMUnwinding = false;
    return nullptr;
}

// ---- the exceptions module's try hooks ----------------------------------------------------------

uint8_t* g_VMBuiltinStackTop = nullptr;

namespace {
// "@@try_hook@@" from byte code: a try record on the current run's innermost frame, resuming at the
// hook call's result slot.
void HookTry(int32_t catchOffset, int32_t finallyOffset)
{
    VMExec* run = g_pCurrentExec;
    if (!run || !run->frame || !g_VMBuiltinStackTop) return;
    VM_PushTry(run, g_VMBuiltinStackTop, catchOffset, finallyOffset);
}
// "@@try_unhook@@": the innermost record goes, and self and other are those of the try again.
void HookUntry(CInstance** self, CInstance** other)
{
    VMExec* run = g_pCurrentExec;
    if (!run || !run->frame) return;
    VM_PopTry(run);
    if (self) *self = reinterpret_cast<CInstance*>(run->self);
    if (other) *other = reinterpret_cast<CInstance*>(run->other);
}
// "@@finish_catch@@": the exceptions module clears the pending flag; the interpreter keeps no
// resume frame beyond the try record it already consumed.
void HookFinishCatch() {}

const ExceptionInterpreterHooks kVMTryHooks{HookTry, HookUntry, HookFinishCatch};

// Each run's trace frame takes the name of the code the run is in and the line of the instruction
// it is at (a call in progress for every run but the innermost one): calls and returns switch only
// the run's code, so its frame's name is set here, for the trace's readers.
void RefreshTraceLines()
{
    for (VMExec* r = g_pCurrentExec; r; r = r->prev)
        if (r->tracePushed) {
            if (r->code) r->trace.name = r->code->name;
            // The trace keeps lines from 0; the debugger's mapping counts them from 1.
            const int32_t line = g_VMDebug.lineOf ? g_VMDebug.lineOf(r, r->start) : -1;
            r->trace.line = line > 0 ? line - 1 : -1;
        }
}

// Each run's trace frame takes the name of the code the run is in, and nothing else (no line
// lookup: safe in a signal handler).
void RefreshTraceNames()
{
    for (VMExec* r = g_pCurrentExec; r; r = r->prev)
        if (r->tracePushed && r->code) r->trace.name = r->code->name;
}

// Installed when the interpreter is linked in, before any code can run.
struct InstallTryHooks {
    InstallTryHooks()
    {
        Exceptions_SetInterpreter(&kVMTryHooks);
        ScriptTrace_SetLineRefresher(RefreshTraceLines);
        ScriptTrace_SetNameRefresher(RefreshTraceNames);
    }
} g_installTryHooks;
} // namespace

// debug_get_callstack([maxDepth]): the call-stack trace from the innermost frame, one text per
// frame ("name" without a line, else "name:line+1"), and one more element left the real 0.
void F_DebugGetCallstack(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    ScriptTrace_RefreshLines();
    int32_t maxDepth = argc > 0 ? RValue_ToInt32(&args[0]) : 100;
    int32_t count = 0;
    for (ScriptTraceFrame* f = ScriptTrace_Head(); f; f = f->next) ++count;
    // min(count, maxDepth) frames and the closing 0; a depth of -1 leaves room for neither (an empty
    // array), and a lower one cannot make the array smaller than that.
    int32_t n = std::min(count, maxDepth);
    RValue_Free(&result);
    Array_MakeValue(&result, nullptr);
    if (n < 0) return;
    RValue zero;
    RValue_InitReal(&zero, 0.0);
    // The last element first: the array is sized once.
    Array_SetElement(&result, &zero, nullptr, n);
    ScriptTraceFrame* f = ScriptTrace_Head();
    for (int32_t i = 0; i < n && f; ++i, f = f->next) {
        char text[512];
        if (f->line < 0) snprintf(text, sizeof text, "%s", f->name ? f->name : "");
        else snprintf(text, sizeof text, "%s:%d", f->name ? f->name : "", f->line + 1);
        RValue t;
        RValue_InitString(&t, text);
        Array_SetElement(&result, &t, nullptr, i);
    }
}

void VM_InstallTryHooks() { Exceptions_SetInterpreter(&kVMTryHooks); }

uint8_t* VM_ThrowStep(VMExec* run, uint8_t* sp)
{
    if (g_pCurrentExec != run || !run->stack || !run->frame || run->frame - sp < 16) return nullptr;
    // The innermost record must lie in this run, with a catch or finally its frame's code accepts:
    // the native exception would reach no other handler than this run's loop, which resumes there.
    VMBuffer* code = run->buffer;
    VMTryRecord* t = nullptr;
    for (uint8_t* fr = run->frame;;) {
        if (!VM_FrameMagicOk(VM_FRAME_GET(fr, magic))) return nullptr;
        if ((t = VM_FrameTries(run, fr))) break;
        VMCodeDesc* caller = VM_FRAME_GET(fr, code);
        int32_t up = VM_FRAME_GET(fr, callerFrameDistance);
        if (!caller || up < 0) return nullptr;
        code = caller->buffer;
        fr += up;
    }
    int32_t off = t->catchOffset >= 0 ? t->catchOffset : t->finallyOffset;
    if (off < 0 || !code || !code->offsetMap || off >= code->size || !VM_VerifyCatch(code, t->layoutInstr, code->offsetMap[off >> 2]))
        return nullptr;
    // What the built-in does: the value pending, then thrown as a copy of it; what the loop's catch
    // does with the copy: the run resumes at the record, the value pending again.
    g_VMBuiltinStackTop = sp + 16;
    VMVal arg;
    arg.Load(sp);
    RValue_Assign(&g_VM_PendingException, arg.v());
    g_VM_ExceptionPending = true;
    g_VM_ExceptionUnwinding = false;
    RValue thrown;
    RValue_InitCopy(&thrown, &g_VM_PendingException);
    uint8_t* resumed = VM_ThrowValue(run, thrown);
    RValue_Assign(&g_VM_PendingException, &thrown);
    g_VM_ExceptionPending = true;
    RValue_Free(&thrown);
    return resumed;
}

uint8_t* VM_TryHookStep(VMExec* run, uint8_t* sp, void (*routine)(RValue&, CInstance*, CInstance*, int32_t, RValue*), int32_t n)
{
    // The hooks the built-ins would call must be these, acting on this run.
    if (Exceptions_GetInterpreter() != &kVMTryHooks || g_pCurrentExec != run || !run->frame || run->frame - sp < 16 * n)
        return nullptr;
    if (routine == F_TryUnhook && n == 0) {
        VM_PopTry(run);
    } else if (routine == F_TryHook && n == 2) {
        // Offsets the record accepts, as reals holding them exactly (any other form, and a refused
        // offset with its error, goes through the call).
        int32_t offsets[2];
        for (int32_t i = 0; i < 2; ++i) {
            uint8_t* a = sp + 16 * i;
            double d = VM_Get<double>(a);
            if ((VM_Get<uint32_t>(a + 12) & kKindMask) != VALUE_REAL || !(d >= -1 && d < VM_RunCodeSize(run)) ||
                double(int32_t(d)) != d)
                return nullptr;
            int32_t o = int32_t(d);
            if (o != -1 && ((o & 3) || VM_RunOffsetMap(run)[o >> 2] < 0)) return nullptr;
            offsets[i] = o;
        }
        // (The offsets passed VM_PushTry's checks above.)
        PushCheckedTry(run, sp + 32, offsets[0], offsets[1]);
    } else {
        return nullptr;
    }
    // As after the call: the built-ins' stack top, and the undefined result in the arguments' place.
    g_VMBuiltinStackTop = sp + 16 * n;
    sp = n > 0 ? sp + 16 * (n - 1) : sp - 16;
    VM_PutUndefined(sp);
    return sp;
}

// The interpreter's release step at the end of a game: the string records push.s shares.
void VM_Release()
{
    VM_ReleaseStringConstants();
    VM_ReleaseSpareLocals();
}
