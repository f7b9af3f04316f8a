// runner/vm: the byte-code interpreter: preparation, checker, run loops, instructions, calls, errors.
//
// The byte-code interpreter: code buffers, the per-buffer instruction index, the VM stack, run
// records, call frames and the run loops.
//
// Code is a sequence of little-endian 32-bit words. An instruction is one word (opcode byte in bits
// 24-31, types in bits 16-23, a signed 16-bit field in bits 0-15) followed by one operand when
// bit 30 is set. Each run owns one byte stack growing towards lower addresses; items sit at 4-byte
// granularity (double/int64/string 8 bytes, float/int32/bool 4, values 16). Arguments of a call are
// 16-byte values with argument 0 at the lowest address; a 120-byte call-frame record lies directly
// below them.
//
// Invariants the loops keep:
//  - at every instruction boundary the stack pointer is at or below the current frame record;
//  - every call frame record carries kVMFrameMagic and every run's bottom record kVMBottomFrameMagic
//    (VM_FrameMagicOk: either); any other word means the VM stack is corrupt;
//  - a started run's current record describes its current frame: the arguments right above it,
//    their count and the frame's locals are the record's (VMCallFrame), with no copy in the run;
//  - at least kVMStackMargin bytes lie below the stack pointer before each instruction runs: a
//    frame is entered only with its code's stackNeed below its arguments (the checker's deepest
//    layout plus the margin), so no instruction boundary checks it again;
//  - a prepared buffer's handler array and offset map are only ever shared between buffers with
//    the same code-bytes address, and are dropped from the cache when the owning buffer frees them.
#pragma once
#include "runner/value/RValue.h"
#include "runner/code/VM_Entry.h"
#include "runner/value/RValue.h"
#include <cstddef>
#include <cstdint>
#include <cstring>

class KZObjectBase;
class CInstance;
struct VMExec;
struct VMBuffer;
struct VMCodeDesc;
struct VMVerifyInfo;
struct VMTryRecord;

constexpr uint32_t kVMFrameMagic = 0xAABBCCDDu;
// A run's bottom record has a mark of its own, one bit apart: a return tells a call frame (popped)
// from the bottom record (the run ends) or a damaged one in one compare.
constexpr uint32_t kVMBottomFrameMagic = kVMFrameMagic ^ 1u;
// Whether a record's mark is a call frame's or a run's bottom record's.
inline bool VM_FrameMagicOk(uint32_t magic) { return (magic | 1u) == (kVMFrameMagic | 1u); }
constexpr int32_t kVMFrameSize = 120;
// What a record's argEnd (VMCallFrame) holds at most: above every offset an argument push's
// entry can hold (kVMArgEntryMax) and equal to the entry of no argument (kVMNoAux), so a frame
// with more arguments than entries reach still passes every reachable one and fails that entry.
constexpr int32_t kVMArgEndCap = 0xFFFF;
// The highest argument index an argument push's entry holds (its slot's offset from the record
// must stay below kVMArgEndCap): pushes of higher arguments take the general path.
constexpr int32_t kVMArgEntryMax = (kVMArgEndCap - kVMFrameSize) / 16 - 1;
// The argument count above which a call site keeps no inline callee: an inline call step writes
// the record's argEnd without the cap, which such a count never needs.
constexpr int32_t kVMInlineArgsMax = kVMArgEntryMax + 1;
// A record's argEnd for argc arguments.
constexpr int32_t VM_ArgEnd(int32_t argc)
{
    return argc <= kVMInlineArgsMax ? kVMFrameSize + 16 * argc : kVMArgEndCap;
}
static_assert(kVMFrameSize + 16 * kVMInlineArgsMax < kVMArgEndCap, "an uncapped argEnd stays below the cap");
constexpr int32_t kVMStackBlock = 32768;
constexpr int32_t kVMStackMargin = 1024;
constexpr int32_t kVMStackGrowStep = 16384;

// Handler shape: (word, stack pointer, operand, run) -> new stack pointer.
using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* run);

// Operand size in bytes by the first type nibble (when word bit 30 is set).
extern const uint8_t g_VMOperandSize[16];
// Stack item size by type (debugger texts, type 7, are string references like type 6).
extern const uint8_t g_VMItemSize[16];
// Bytes of the instruction whose first word is `word`: the word and its operand, if any.
inline int32_t VM_InstrLength(uint32_t word) { return 4 + ((word & 0x40000000u) ? g_VMOperandSize[(word >> 16) & 15] : 0); }

// A numeric constant compared with the value below it, the compare deciding the branch right after
// it (constant; set.T.v cmp; bt/bf), decoded once by preparation for the steps that run the three
// together: they then read no instruction word of the three.
//
// A joined compare (kVMConstBranchJoined in takeMask) is the last test of a && or || instead:
// constant; set.T.v cmp; b J, with bt/bf at J, which the other operand's path reaches too. Its
// branchAt is the b, its target J, and its takeMask the states the comparison holds in: the step
// takes the b with the comparison's result, and the test at J decides with it (compare_join).
struct VMConstBranch {
    double k;          // the constant as a real
    int32_t branchAt;  // byte offset of the bt/bf
    int32_t target;    // byte offset a taken branch goes to
    uint32_t takeMask; // bit s set: taken in state s of the difference (0 within the tolerance, 1 below, 2 above)
};
constexpr uint32_t kVMConstBranchJoined = 8;

// A switch over numbers whose case tests (dup.v 0; constant; set.T.v; bt or bf, each taken only on
// equality) name whole constants: while the comparison tolerance is below 1 a whole value equals a
// whole constant only when they are the same number, so its case is found by comparing integers
// (each test a compare of two registers rather than a tolerance test of the difference). The
// case's branch offset comes from the table as the compare that picked it, so what runs next waits
// on the predicted compares rather than on the value. Other values test in turn.
// A run of equality tests of one local (pushloc.v x; constant; set.T.v eq; bf, or ne with bt, each
// landing on the next test when it fails) has a table too: each case's branchAt is its test's bt or
// bf, whose body follows it, and `after` the last test's target, where no equal case goes.
struct VMSwitchTable {
    int32_t count;   // its tests
    int32_t after;   // byte offset after the last test the table stands for (no case taken)
    int32_t casesAt; // its first test in VMBuffer::switchCases
};
struct VMSwitchCase {
    int32_t k;        // the test's constant
    int32_t branchAt; // byte offset of its branch
};

// A statement that stores an expression over locals and numeric constants into a local (pushloc.v
// x ... pop.v.v local.y, the expression made of bit and arithmetic instructions whose left operand
// is a value), decoded once by preparation so the step that runs it reads no instruction word.
// Each operation is {code, destination, left, right}: registers 0..3 hold the locals read,
// kVMExprTemp.. the intermediates (one per stack depth). The code is 6 * (3 * VMExprOpcode + what
// the result is kept as: 0 its int64 only, for a bit operation right after that takes it as the
// last result; 1 its real only, for an arithmetic one or the store; 2 both, in its registers too),
// plus 3 when the left operand is the result of the operation before (kept at hand rather than read
// back), plus 1 when the right operand is a constant (an index into consts and intConsts) or 2 when
// it is that result. The operations end with one of code 18 * VMEX_END.
enum VMExprOpcode : uint8_t {
    VMEX_ADD, VMEX_SUB, VMEX_MUL, VMEX_DIV, VMEX_REM, VMEX_MOD,
    VMEX_AND, VMEX_OR, VMEX_XOR, VMEX_SHL, VMEX_SHR, VMEX_SHR_CLEAR, // (shr with the sign-clearing flag)
    VMEX_END
};
constexpr int32_t kVMExprLocals = 4, kVMExprTemps = 8, kVMExprConsts = 8, kVMExprOps = 14;
constexpr int32_t kVMExprTemp = kVMExprLocals, kVMExprRegs = kVMExprTemp + kVMExprTemps;
constexpr int32_t kVMExprProgLocals = 8, kVMExprProgRegs = kVMExprProgLocals + kVMExprTemps;
constexpr int32_t kVMExprProgOps = 64, kVMExprProgConsts = 32, kVMExprProgStores = 16;
constexpr uint8_t kVMExprLoad = 18 * VMEX_END + 1, kVMExprStore = kVMExprLoad + 3, kVMExprTurnStore = kVMExprStore + 4;
constexpr uint8_t kVMExprTurnEnd = kVMExprTurnStore + 4, kVMExprCodes = kVMExprTurnEnd + 10;
struct VMExprStep {
    double consts[kVMExprConsts];
    int64_t intConsts[kVMExprConsts]; // the same truncated as the bit operations take them
    int32_t localAt[kVMExprLocals];    // a pushloc.v naming each local read
    uint16_t localSlot[kVMExprLocals]; // their dense slots (see VMBuffer::aux)
    int32_t storeAt;                   // the pop.v.v local.y
    uint16_t storeSlot;
    uint16_t next; // the statement right after the store when it is one too (fused), else kVMNoAux
    // Else, when a constant compare of a dense local deciding a branch follows the store (or a
    // jump back to one does): its record (see VMBuffer::constBranches) and the local's slot
    // (kVMNoAux: none).
    uint16_t tailBranch, tailSlot;
    int32_t tailJump; // the test's offset when a jump back (b) leads there from the store, else -1
    uint8_t localCount, opCount;
    uint8_t ops[kVMExprOps + 1][4];
    // What runs from this statement: its operations and those of the statements chained after it,
    // laid out by preparation as one program over a register per local the chain names (0..) and
    // the intermediates (kVMExprProgLocals..). A local is read from its slot once, where the chain
    // first reads it, in the forms its reads take (kVMExprLoad + 0 its real, 1 its int64, 2 both),
    // and a store keeps what the chain reads of the local after it (kVMExprStore + 0 nothing,
    // 1 the real, 2 the int64, 3 both); operations as above, their constants in the program's
    // pool. One of code 18 * VMEX_END ends it.
    struct Program {
        double consts[kVMExprProgConsts];
        int64_t intConsts[kVMExprProgConsts];
        int32_t doneAt[kVMExprProgStores]; // by store: the offset after it
        uint32_t slotAt[kVMExprProgLocals]; // by local register: its dense slot's byte offset (16 a slot)
        // The loop test after the last statement (see tailBranch): its local's slot, the jump
        // before it (-1: none), and what of the test leads back to this statement: 1 its branch
        // taken, 2 not taken (0: neither, no test, or the program ends before the chain does).
        int32_t tailJump;
        uint16_t tailSlot;
        uint8_t tailTurn;
        uint8_t tailStates; // the states of the test's difference that lead back (see takeMask)
        double tailK;       // the test's constant
        uint8_t stores; // (at least one: the first statement's)
        uint8_t ops[kVMExprProgOps][4];
        // The operations of every turn after the first where the loop test leads back (tailTurn):
        // ops without the loads. Nothing but the chain writes its locals between turns, so each
        // register still holds what its load gave or its last store kept (a store keeps the forms
        // the next turn's load would give as well), and each store's slot holds a real the first
        // turn stored: its stores (kVMExprTurnStore + the forms) write the number alone. They end
        // in kVMExprTurnEnd + 2 * the test's form + 1 where the last operation stores the test's
        // local (the test reads the last result), else + 0 (it reads the slot). The form is 1 to 4
        // where the states that lead back are below (1), above (2), not above (3) or not below (4)
        // the tolerance, one compare each, else 0.
        uint8_t turnOps[kVMExprProgOps][4];
    } prog;
};

// One code buffer: the bytes of a code entry plus what preparation adds.
struct VMBuffer {
    const uint8_t* code = nullptr;
    int32_t size = 0;         // bytes, a multiple of 4
    int32_t localsCount = 0;
    int32_t argsCount = 0;    // declared argument count (low 13 bits)
    int32_t flags = 0;        // top 3 bits of the argument word; negative (bit 31) marks a constructor
    int32_t entryOffset = 0;
    // Prepared arrays (shared through the prepared cache; see VMBuffer::Prepare).
    VMHandler* handlers = nullptr; // one per instruction plus a null entry
    int32_t* offsetMap = nullptr;  // one per word plus one: instruction number at that word, -1 inside operands
    uint8_t* fastOps = nullptr;    // one dispatch id per code word plus one (see VM_Loop.cpp)
    uint8_t* fastOpsPlain = nullptr; // the same without fused steps (inside the fastOps block)
    // The same two id arrays by byte offset (inside the fastOps block): the id of the word at byte
    // o is at [o], that word's aux entry at [o + 2] (VM_AuxAt; a local's slot there as its byte
    // offset in the slot array, which a local access adds with no scaling), and the constant
    // compares' records lie right below each (VM_ConstBranchAt; a constant's entry there the
    // distance in bytes from the array down to its record, again with no scaling). The loop reads these with its
    // byte offsets as they are (no shift on every dispatch), and reaches a local's slot or a record
    // through the array it dispatches on, with no other array held.
    uint8_t* dispatch = nullptr;
    uint8_t* dispatchPlain = nullptr;
    // The one of the two the loop follows (dispatch with fused steps on, else dispatchPlain): set
    // when the buffer is prepared and, for every prepared buffer, by VM_SetFusion, so a code
    // switch (each inline call and return to other code) takes it in one load.
    uint8_t* ids = nullptr;
    // Every prepared buffer, for VM_SetFusion to reach (a list through the buffers themselves).
    VMBuffer* preparedPrev = nullptr;
    VMBuffer* preparedNext = nullptr;
    // Per code word (inside the fastOps block): the dense slot of the local an instruction names
    // (kVMNoAux for none). Preparation numbers the distinct local variable ids the code names in
    // its instructions 0..localSlotCount-1, in increasing id order (localIds, inside the block), so
    // a frame's locals live in a slot array indexed by that number.
    uint16_t* aux = nullptr;
    int32_t* localIds = nullptr;
    int32_t localSlotCount = 0;
    // What entering a frame of this code does for its own locals, in one field (set by preparation):
    // 0 nothing (no locals, or code flagged 4, which has none); > 0 the bytes of its slots on the
    // locals stack (16 per dense local); < 0 locals with no dense layout (a frame object of its own).
    int32_t frameSlotBytes = 0;
    // Variable access sites (self, other, global and stack-target variables) keep the map entry
    // where they last found their variable: one hint per code word, at the site's own word (inside
    // the block too; siteCount is the number of words).
    uint32_t* sites = nullptr;
    int32_t siteCount = 0;
    // Constant compares deciding a branch (inside the block too, right below the aux array). The aux
    // entry at the constant's word counts records back from the aux array's start to its record
    // (VM_ConstBranchOf; kVMNoAux there: none), so the loop reaches a record from the aux array it
    // holds already; record k is constBranches[k].
    VMConstBranch* constBranches = nullptr;
    // Expression statements, numbered by the aux array at the operand word of their first pushloc.v
    // (inside the block too).
    VMExprStep* exprSteps = nullptr;
    // Switch tables, numbered by the aux array at the word of their first case test's dup (inside
    // the block too), and their tests in order.
    VMSwitchTable* switches = nullptr;
    VMSwitchCase* switchCases = nullptr;
    VMVerifyInfo* verify = nullptr; // the stack checker's facts (see VM_Verify.cpp)
    int32_t instructionCount = 0;
    const char* error = nullptr;   // why preparation refused the code (null when it is valid)
    // Scripts resolved by call sites of this buffer (by code word), valid for one generation of
    // the scope's script table (g_VMCallTargetEpoch). With each, the script's buffer once a call
    // from the site has entered it and found that every later call may enter it inline: prepared,
    // no constructor, and no more arguments declared than the site passes (g_VMNoInlineCallee
    // until then, and for any other script). A buffer that lets go of its prepared arrays ends the
    // generation, so a kept buffer is still prepared: the call step asks nothing more of it than
    // room.
    // A prepared buffer always has both tables. Until one of its sites keeps something they are
    // the shared ones that keep nothing (never written; their epoch field 0); the first site that
    // keeps something gives the buffer its own, for the current generation, and lists the buffer.
    // A new generation frees every listed buffer's own tables and gives it the shared ones again
    // (VM_InvalidateCallTargets), so an own table is always of the current generation and the
    // inline call steps read a site with no test of its generation.
    // With the kept buffer, the room its frame needs below the arguments (its stackNeed; for
    // g_VMNoInlineCallee kVMNoRoom, which no stack has), so the room test reads the site alone.
    // (32 bytes, eight times its word's, as a method site.)
    // With the kept buffer too, the argument word the inline call writes into the callee's record
    // (VM_ArgWords of the site's count), so the call takes it in one load instead of forming the
    // two fields from its word.
    struct CallSite {
        VMCodeDesc* target;
        VMBuffer* inlineBuffer;
        int64_t need;
        uint64_t argWords;
    };
    CallSite* callTargets = nullptr;
    uint32_t callTargetsEpoch = 0;
    // The same for calls of method values (call.v): the script the method held and what the
    // scope made of it, by code word; with them, as for a script call, that code's buffer once a
    // call from the site entered it and found every later call of the same script may enter it
    // inline (prepared, no constructor, no more arguments declared than the site passes;
    // g_VMNoInlineCallee until then). The method itself is asked at each call: unbound, and no
    // "length" beyond the site's arguments.
    // (32 bytes, eight times its word's: the site of the instruction at byte `at` is at byte 8 * at,
    // with no shift down and back up.)
    struct MethodSite {
        void* script;
        VMCodeDesc* desc;
        VMBuffer* inlineBuffer;
        int64_t need; // as a script call site's
    };
    MethodSite* methodSites = nullptr;
    uint32_t methodSitesEpoch = 0;
    // Holds a site table of its own: listed for the next generation to drop (see callTargets).
    bool sitesListed = false;
    // Bytes a frame of this code needs below its arguments: the frame record, the deepest stack
    // layout the checker found at an instruction boundary, and kVMStackMargin for what one
    // instruction pushes within itself. Entering a frame makes that room once, so the loops need
    // not check it per push.
    int32_t stackNeed = 0;
    // Prepared and no constructor: what a call step must know of its callee before it enters it
    // inline, in one test (set by preparation, cleared with the prepared arrays).
    bool callInline = false;

    // Validates and prepares the buffer (idempotent). False when the code is malformed (an
    // instruction runs past the end, a branch lands outside the code or inside an operand, or the
    // stack checker refuses it: item types or depths that disagree where paths join, under- or
    // overflow, operand types an instruction does not take); `error` then says why and the buffer
    // cannot run.
    bool Prepare();
    // Frees the prepared arrays when this buffer owns them and drops its cache entry; a buffer that
    // borrowed them only forgets them.
    void FreePrepared();

    ~VMBuffer();
};
// What a call site holds as its inline callee while it has none (VMBuffer::CallSite and
// MethodSite), beside a room (kVMNoRoom) that no stack has, so the inline call steps' room test
// sends such a call to the handler with no test of its own.
extern VMBuffer g_VMNoInlineCallee;
// The room a site that keeps no callee asks for (VMBuffer::CallSite::need): more than any stack
// has, and small enough that a stack position less it stays a sound signed number.
constexpr int64_t kVMNoRoom = int64_t(1) << 62;
// What a site holds while it keeps nothing: no script looked up and no callee to enter inline.
inline constexpr VMBuffer::CallSite kVMBlankCallSite{nullptr, &g_VMNoInlineCallee, kVMNoRoom, 0};
// (A method site's blank script is one no method holds, not null: a method without a script, a
// built-in's, then never matches a site, so the method call step need not test for one.)
inline constexpr VMBuffer::MethodSite kVMBlankMethodSite{static_cast<void*>(&g_VMNoInlineCallee), nullptr,
                                                         &g_VMNoInlineCallee, kVMNoRoom};

constexpr uint16_t kVMNoAux = 0xFFFF;
static_assert(kVMArgEndCap == kVMNoAux, "the entry of no argument fails every record's argEnd");
// The constant compare decoded at the constant's word at byte `at` of a prepared buffer whose aux
// array is `aux` (see VMBuffer::constBranches).
inline const VMConstBranch& VM_ConstBranchOf(const uint16_t* aux, intptr_t at)
{
    return reinterpret_cast<const VMConstBranch*>(aux)[-intptr_t(aux[at >> 2])];
}
// The aux entry of the word at byte `at`, from an id array by byte offset (VMBuffer::dispatch or
// dispatchPlain), which holds it in the two bytes after the word's id.
inline uint16_t VM_AuxAt(const uint8_t* ids, intptr_t at)
{
    uint16_t k;
    memcpy(&k, ids + at + 2, 2);
    return k;
}
// VM_ConstBranchOf through an id array by byte offset: each has the records right below it as well,
// the constant's entry there the record's distance below the array in bytes (one subtract, no
// multiply by the record's size on every compare).
inline const VMConstBranch& VM_ConstBranchAt(const uint8_t* ids, intptr_t at)
{
    return *reinterpret_cast<const VMConstBranch*>(ids - intptr_t(VM_AuxAt(ids, at)));
}
// A string compare-and-branch step's first word at byte `at` (pushloc.v x or dup.v 0; push.s k;
// set.s.v eq/ne; bt/bf): the byte after its id in the fused id array is 1 when the branch is taken
// on equal strings, 0 when on different ones (the comparison and the branch decoded once).
inline bool VM_TakenOnEqualStrings(const uint8_t* ids, intptr_t at) { return ids[at + 1] != 0; }
// The states of a difference of two reals (bit 0 within the tolerance, bit 1 below it, bit 2
// above it: the state numbers the compare steps form) in which the set.v.v word `ws` followed by
// the bt or bf word `wb` takes its branch. Each comparison kind (1 lt, 2 le, 3 eq, 4 ne, 5 ge, 6
// gt; any other holds in no state) holds in a set of states, one nibble per kind; bf takes the
// branch in the others.
inline uint16_t VM_TakenInStates(uint32_t ws, uint32_t wb)
{
    const uint32_t kind = (ws >> 8) & 15;
    const uint32_t holds = kind < 8 ? uint32_t(0x4561320u >> (4 * kind)) & 7 : 0;
    return uint16_t((wb >> 24) == 0xB7 ? holds : ~holds & 7);
}
// Whether a numeric constant's code word is its short form (pushi.e k, or push.e k: the int16 k in
// the word itself; push.i and push.d carry theirs after it).
inline bool VM_ShortConstantWord(uint32_t cw) { return (cw >> 24) == 0x84 || ((cw >> 16) & 15) == 15; }
// The divisor of a LOC_MOD_K or LOC_REM_K step (pushloc.v x; k; mod or rem), prepared from the
// constant's word `cw`: for a short-form k (pushi.e, push.e) of magnitude 2^s, |k| - 1 (the mask a
// remainder takes) for mod, or s with bit 15 set when k is negative for rem; kVMNoAux for any other
// k (the step then divides). The fused ids hold it as the constant word's aux entry.
inline uint16_t VM_DivisorPowerOfTwo(uint32_t cw, bool mod)
{
    if (!VM_ShortConstantWord(cw)) return kVMNoAux;
    const int32_t k = int16_t(cw & 0xFFFF);
    const uint32_t m = k < 0 ? uint32_t(-k) : uint32_t(k);
    if (m == 0 || (m & (m - 1)) != 0) return kVMNoAux;
    return mod ? uint16_t(m - 1) : uint16_t(__builtin_ctz(m) | (k < 0 ? 0x8000 : 0));
}
// The most constant compares a buffer decodes (the others run as instructions): the id arrays hold
// a record's distance in bytes in 16 bits, below kVMNoAux.
constexpr int32_t kVMMaxConstBranches = int32_t(kVMNoAux - 1) / int32_t(sizeof(VMConstBranch));
// The most locals a buffer lays out as dense slots (more are reached by id): the id arrays hold a
// local's slot as its byte offset in 16 bits, below kVMNoAux.
constexpr int32_t kVMMaxDenseLocals = 0xFFF;

// Number of entries in the prepared cache (tests).
int32_t VM_PreparedCacheCount();

// What the interpreter needs of a code record or script: its name, buffer and static struct.
struct VMCodeDesc {
    const char* name = "";
    VMBuffer* buffer = nullptr;       // null: no byte code
    KZObjectBase* staticStruct = nullptr;
    const int32_t* sourcePositions = nullptr;
    const char* sourceText = nullptr;
    // Where the owner (a code record) keeps the code's static struct. When set, the statics live
    // there whichever path reached the code: VM_GetStaticStruct reads and makes the struct there
    // and staticStruct only mirrors it.
    KZObjectBase** staticSource = nullptr;
    // The code entry's index (a region of the frame profiler names the code by it); -1 for code that
    // is no code entry, whose calls open no region.
    int32_t codeIndex = -1;
};

// Variable access by target, instances and scripts: implemented by the variable and instance
// modules; the interpreter only calls through this interface. Every read returns false when it
// fails (the interpreter then reports); `out` starts unset.
class IVMScope {
public:
    virtual ~IVMScope() = default;
    // A variable of an object index (>= 0), instance id (>= 100000) or the scopes -3, -11, -12.
    virtual bool ResolveAndGet(int32_t scope, int32_t var, int32_t index, RValue* out, bool forWrite, bool grow) = 0;
    virtual bool SetById(int32_t scope, int32_t var, int32_t index, const RValue* value) = 0;
    // A variable of a given holder (an instance or a struct).
    virtual bool GetDirect(KZObjectBase* holder, int32_t var, int32_t index, RValue* out, bool forWrite, bool grow) = 0;
    virtual bool SetDirect(KZObjectBase* holder, int32_t var, int32_t index, const RValue* value) = 0;
    // The global object and whether an id is a flagged global.
    virtual KZObjectBase* GlobalObject() = 0;
    virtual bool IsGlobalId(int32_t var) = 0;
    // Built-in variables: first global index of the table, its count, getter and setter.
    virtual int32_t BuiltinFirstGlobal() = 0;
    virtual int32_t BuiltinCount() = 0;
    virtual bool BuiltinGet(int32_t var, KZObjectBase* self, int32_t index, RValue* out) = 0;
    // False with *readOnly set when the variable cannot be set.
    virtual bool BuiltinSet(int32_t var, KZObjectBase* self, int32_t index, const RValue* value, bool* readOnly) = 0;
    virtual const char* BuiltinName(int32_t var) = 0;
    // The instance or object an int32 target names (the first live one), null when none.
    virtual KZObjectBase* Instance_ResolveTarget(KZObjectBase* self, KZObjectBase* other, int32_t target) = 0;
    // The targets of a with-statement over t (object index, instance id, -3 all); in visiting
    // order of collection. Returns the count written (at most max); *total gets the full count.
    virtual int32_t CollectWithTargets(int32_t t, KZObjectBase** out, int32_t max, int32_t* total) = 0;
    // Scripts by number (index - 100000); null when there is none.
    virtual VMCodeDesc* GetScript(int32_t number) = 0;
    // Extension functions by id; false when there is none.
    virtual bool CallExtension(int32_t id, KZObjectBase* self, KZObjectBase* other, int32_t argc, RValue* args, RValue* result) = 0;
    // The stored slot of an ordinary variable of a holder, for the interpreter's inline reads and
    // writes of plain numbers; null sends the access through GetDirect/SetDirect (built-in
    // variables, accessors, anything the implementation must see).
    virtual RValue* PlainSlot(KZObjectBase* holder, int32_t var) { (void)holder; (void)var; return nullptr; }
    // Whether PlainSlot(holder, var) is exactly the holder's own storage of the variable (its slot
    // array entry when var < numSlots, else its map box, null when absent) for every id except the
    // built-in variables of instances (ids below 10000 and below BuiltinCount() on an object of
    // kind instance), for which it is null; and whether GetDirect/SetDirect of a whole variable in
    // that storage only copy and assign it, and SetDirect of an element of an array held there is
    // Array_SetElement on that slot (with the holder as the write container). The interpreter then
    // finds those slots itself, with a cache per instruction; false sends every inline access
    // through PlainSlot. Such a scope's GlobalObject() is the collector's (GC_GetGlobalObject).
    virtual bool PlainSlotIsObjectStorage() { return false; }
    // The built-in variables as direct calls, one entry per id below BuiltinCount(), where
    // BuiltinGet(var, self, index, out) is exactly `get(self, index, out)` (null: it reads nothing)
    // and BuiltinSet is exactly `set` (null: the variable cannot be set); null when the scope's
    // built-in access is not that.
    struct BuiltinAccess {
        bool (*get)(CInstance* self, int32_t arrayIndex, RValue* out);
        bool (*set)(CInstance* self, int32_t arrayIndex, const RValue* value);
    };
    virtual const BuiltinAccess* BuiltinAccessTable() { return nullptr; }
    // The code of a script object held by a method value (null: none).
    virtual VMCodeDesc* GetCode(void* script) { (void)script; return nullptr; }
    // Names for error texts.
    virtual const char* TargetName(int32_t scope) = 0;
    virtual const char* VariableName(int32_t var) = 0;
};

// The scope implementation in use (a struct-only default until instances exist).
IVMScope* VM_GetScope();
void VM_SetScope(IVMScope* scope);
// Call sites keep the scripts they resolved; a new scope, or a script table that changed under
// the same scope, must drop them. A new generation also drops every site table at once (each
// buffer's own tables go, the shared one that keeps nothing takes their place: see
// VMBuffer::callTargets), so the inline call steps read a site without comparing generations.
extern uint32_t g_VMCallTargetEpoch;
void VM_InvalidateCallTargets();
// Switches script call tracing (g_VMTrace) on or off at run time. Call sites keep no callee to enter
// inline while calls are traced (only the handler writes the trace), so a switch starts a new
// generation of the sites: the inline call steps need not ask for tracing.
void VM_SetTrace(bool on);

// Run record: one per run, owned by the entry that starts the run.
//
// What the running code's buffer and code record say (code bytes and size, handler array, offset
// map, aux array, name, line table, source text) is read through `buffer` and `code` (the
// VM_Run* helpers below): a call or return switches those two pointers, not copies of their fields.
struct VMExec {
    VMExec* next = nullptr;
    VMExec* prev = nullptr;
    uint8_t* stack = nullptr;
    KZObjectBase* self = nullptr;
    KZObjectBase* other = nullptr;
    VMCodeDesc* code = nullptr;
    // The current frame's record. It describes that frame itself: its arguments (right above it)
    // and their count, its locals (VM_RunLocals and its neighbours); the run keeps no copy of them,
    // so a call writes them once into the new record and a return has none to put back.
    uint8_t* frame = nullptr;
    VMBuffer* buffer = nullptr;
    int32_t frameField = 0;
    int32_t stackSize = 0;
    int32_t pc = 0;
    int32_t instr = 0;
    int32_t start = 0;
    // The run's open try records, innermost first, of every frame (a call writes nothing for them):
    // a record belongs to the frame whose record lies right above its stack position, so the
    // records of a frame at distance d from the stack top are the leading ones whose stackDistance
    // is at least d (VM_FrameTries).
    VMTryRecord* tryHead = nullptr;
    // (The dispatch ids the loop follows are the buffer's, VM_DispatchIds(buffer): the run keeps no
    // copy for a call or return to write.)
    bool fromPool = true;
    // An error under a debugger watch sent the run to its code's end (VM_Fatal): it ends there
    // whatever call frames it still has (its finish drops them), where a called frame's code end
    // would return to its caller.
    bool abandoned = false;
    int8_t resultOnTop = -1; // how the run ended: -1 fell off the end, 1 ret (value on top), 0 exit
    // The run's entry on the call-stack trace: the name of the code running in it and its line, both
    // set by the trace's refresh (ScriptTrace_RefreshLines), which every reader of the trace asks
    // for first; a call or return inside the run writes neither.
    ScriptTraceFrame trace{};
    bool tracePushed = false;
    // Boxes of locals the fast loop found in the locals' variable map, by id (direct-mapped).
    // Boxes keep their address while their object lives. The cache is dropped whenever a locals
    // object becomes current for the first time (a call that brings one, or one made over a
    // frame's slots) and whenever one is freed (the return of a call that made its own), so no
    // entry can match a freed object or one that reuses a freed one's address; a caller's entries
    // stay good across its calls. A frame that holds its locals in its slots clears nothing on
    // entry: with no object, only cleared entries (giving null) can match.
    struct LocalCacheEntry {
        KZObjectBase* owner;
        int32_t id;
        RValue* box;
    } localCache[4]{};
};

// A frame's locals kind (VMCallFrame::localsKind): the frame made its locals object and frees it
// on return; a caller lent it, or the frame has no locals (nothing of its own to let go of); the
// frame holds its locals in its own slots on the locals stack (see VM_FrameLocals), with an object
// made over them only when something needs one.
constexpr int32_t kVMLocalsOwn = 0, kVMLocalsShared = 1, kVMLocalsInFrame = 2;

// The running code's buffer and code record fields (a run without code has none).
inline const uint8_t* VM_RunCode(const VMExec* r) { return r->buffer ? r->buffer->code : nullptr; }
inline int32_t VM_RunCodeSize(const VMExec* r) { return r->buffer ? r->buffer->size : 0; }
inline VMHandler* VM_RunHandlers(const VMExec* r) { return r->buffer ? r->buffer->handlers : nullptr; }
inline const int32_t* VM_RunOffsetMap(const VMExec* r) { return r->buffer ? r->buffer->offsetMap : nullptr; }
inline const char* VM_RunName(const VMExec* r) { return r->code && r->code->name ? r->code->name : ""; }
inline const int32_t* VM_RunSourcePositions(const VMExec* r) { return r->code ? r->code->sourcePositions : nullptr; }
inline const char* VM_RunSourceText(const VMExec* r) { return r->code ? r->code->sourceText : nullptr; }

// A try record (pushed by the try hook, owned by its frame).
struct VMTryRecord {
    VMTryRecord* next;
    int32_t catchOffset;   // -1 none
    int32_t finallyOffset; // -1 none
    int32_t stackDistance; // the stack position at the try, from the stack top
    int32_t layoutInstr;   // the instruction after the hook's call: the catch's stack layout
    KZObjectBase* self;    // self and other at the try, put back when the block ends
    KZObjectBase* other;
    // (A catch resumes in the record's own frame, the unwinding having popped those inside it: its
    // arguments are that frame's, so the record keeps none.)
};
static_assert(sizeof(VMTryRecord) == 40, "try record");

// Call-frame record, 120 bytes on the VM stack directly below the arguments it describes. A call
// writes only the fields its return and the unwinding read (see VM_Calls.h); the others are
// derived when wanted: the caller's arguments are its own record + kVMFrameSize
// (VM_FrameCallerArgs), its name, line table and source text come from its code record.
//
// A record holds two kinds of field. Those of the frame it starts, which the run reads through
// its current record (VM_RunArgs, VM_RunLocals and the rest) and keeps no copy of: the argument
// count (the arguments lie right above the record) and the frame's locals (their kind, object and
// dense slots). So a call writes the callee's into the new record once and a return has nothing of
// them to put back: the caller's record still holds the caller's. And those of the caller, which
// the return puts back: the offset it resumes at, its code, its record's distance, and its self
// and other when the frame changes them.
//
// The caller's self and other are kept only by a frame that changes them (a method's frame, which
// runs with its target as self, or a with-statement inside the frame; kVMFrameKeepsSelf in
// localsKind): any other frame runs with the self and other its caller had at the call and
// leaves them so, so its return has nothing to put back. A reader walking the records outward
// (VM_FrameCallerSelf) takes the caller's from the record when it keeps them, else the callee's.
struct VMCallFrame {
    uint32_t magic;
    // The locals of the frame this record starts (kVMLocals*), with kVMFrameKeepsSelf when the
    // record keeps its caller's self and other and kVMFrameHadTry once the frame entered a try.
    // (Right after the mark: a return reads the two as one word, kVMPlainCallHead, and a call
    // writes them so.)
    int32_t localsKind;
    int32_t pc;                  // the caller's resume offset
    int32_t argc;                // the argument count of the frame this record starts
    // Bytes from this record to the end of its arguments (kVMFrameSize + 16 * argc), at most
    // kVMArgEndCap: an argument push's prepared entry is its slot's offset from the record
    // (VM_ArgumentEntry), so one compare with this tells a slot inside the frame's arguments.
    // (Right after argc: a call site keeps the two as one word, VM_ArgWords, and an inline call
    // writes them so.)
    int32_t argEnd;
    int32_t frameField;
    int32_t callerArgsDistance;  // from the stack top: written in a run's bottom record only
    int32_t callerFrameDistance; // bytes from this record up to its caller's record, -1 none
    KZObjectBase* self;  // the caller's, with kVMFrameKeepsSelf only
    KZObjectBase* other; // (the same)
    VMCodeDesc* code; // the caller's; null marks the bottom record of a run
    VMBuffer* buffer; // (not written: the code record's)
    const int32_t* sourcePositions; // (not written: the code record's)
    const char* sourceText;         // (not written)
    const char* name;               // (not written)
    VMTryRecord* tryHead;           // (not written: the run keeps its try records, VMExec::tryHead)
    // The frame's locals object: a caller's (lent), the frame's own, or (kVMLocalsInFrame) the one
    // made over the frame's slots when something needed it by identity; null until then.
    KZObjectBase* locals;
    // The frame's locals as dense slots laid out by its buffer's localIds (the frame's own slots on
    // the locals stack, or the locals object's slot array), or null when they are reached by id
    // through the object's variable map (no locals, or a lent object with another layout).
    RValue* localSlots;
    KZObjectBase* selfPrototype; // (not written: nothing reads it)
};
static_assert(sizeof(VMCallFrame) == kVMFrameSize, "frame record is 120 bytes");

// Set in a call frame's localsKind when the record keeps its caller's self and other.
constexpr int32_t kVMFrameKeepsSelf = 4;
// Set in a call frame's localsKind once a try block has been entered in the frame (VM_PushTry; it
// stays after the block ends): a frame without it holds no try record of its own, so its return
// need not look at the run's try list.
constexpr int32_t kVMFrameHadTry = 8;
// Set in a call frame's localsKind when the call opened a profiler region (it was made while
// profiling ran): its return, or its unwinding, closes the region. A flagged record matches none of
// the head words below, so the returns that tell a frame by its head word never see one.
constexpr int32_t kVMFrameProfiled = 16;
// The record's flags beside its locals kind.
constexpr int32_t kVMFrameFlags = kVMFrameKeepsSelf | kVMFrameHadTry | kVMFrameProfiled;
// The mark and the locals word of a call frame with no locals of its own that keeps no self and
// entered no try block (the usual callee of a recursion), as one word: a return tells such a frame
// in one compare and has nothing of the frame to let go of but its arguments.
constexpr uint64_t kVMPlainCallHead = uint64_t(uint32_t(kVMLocalsShared)) << 32 | kVMFrameMagic;
// The same for a call frame that holds its locals in its own slots on the locals stack and has no
// flag (the usual callee with locals): its return lets go of the slots and of nothing else the
// frame might hold.
constexpr uint64_t kVMSlotsCallHead = uint64_t(uint32_t(kVMLocalsInFrame)) << 32 | kVMFrameMagic;
// And for a method's frame (the record keeps the caller's self and other) with no locals of its own.
constexpr uint64_t kVMMethodCallHead = uint64_t(uint32_t(kVMLocalsShared | kVMFrameKeepsSelf)) << 32 | kVMFrameMagic;
static_assert(offsetof(VMCallFrame, localsKind) == offsetof(VMCallFrame, magic) + 4, "the record's head word");
static_assert(offsetof(VMCallFrame, argEnd) == offsetof(VMCallFrame, argc) + 4, "the record's argument word");
// A record's argc and argEnd for argc arguments as one word, as the record holds them.
constexpr uint64_t VM_ArgWords(int32_t argc) { return uint64_t(uint32_t(VM_ArgEnd(argc))) << 32 | uint32_t(argc); }
// The self and other of the code that made the call the record f describes, given those of the
// frame that f's record starts (the callee): the record's when it keeps them, else the callee's.
inline void VM_FrameCallerSelf(const VMCallFrame& f, KZObjectBase** self, KZObjectBase** other)
{
    if (f.localsKind & kVMFrameKeepsSelf) {
        *self = f.self;
        *other = f.other;
    }
}

// The current frame's fields, read from its record (the run must have one: a started run always
// does). Records are read and written by copy at their offsets: the VM stack is only 4-byte aligned.
template <typename T>
inline T VM_RecordField(const uint8_t* rec, size_t offset)
{
    T v;
    memcpy(&v, rec + offset, sizeof v);
    return v;
}
template <typename T>
inline void VM_SetRecordField(uint8_t* rec, size_t offset, T v)
{
    memcpy(rec + offset, &v, sizeof v);
}
// The frame's arguments (right above its record) and their count.
inline RValue* VM_RunArgs(const VMExec* run) { return reinterpret_cast<RValue*>(run->frame + kVMFrameSize); }
inline int32_t VM_RunArgc(const VMExec* run) { return VM_RecordField<int32_t>(run->frame, offsetof(VMCallFrame, argc)); }
// Whose the frame's locals are: kVMLocalsOwn, kVMLocalsShared (lent, or none) or kVMLocalsInFrame.
inline int32_t VM_RunLocalsKind(const VMExec* run)
{
    return VM_RecordField<int32_t>(run->frame, offsetof(VMCallFrame, localsKind)) & ~kVMFrameFlags;
}
inline KZObjectBase* VM_RunLocals(const VMExec* run)
{
    return VM_RecordField<KZObjectBase*>(run->frame, offsetof(VMCallFrame, locals));
}
inline RValue* VM_RunLocalSlots(const VMExec* run)
{
    return VM_RecordField<RValue*>(run->frame, offsetof(VMCallFrame, localSlots));
}
// Gives the frame its locals (the record's flags, kVMFrameFlags, stay as they are).
inline void VM_SetRunLocals(VMExec* run, int32_t kind, KZObjectBase* locals, RValue* slots)
{
    uint8_t* rec = run->frame;
    const int32_t keeps = VM_RecordField<int32_t>(rec, offsetof(VMCallFrame, localsKind)) & kVMFrameFlags;
    VM_SetRecordField<int32_t>(rec, offsetof(VMCallFrame, localsKind), kind | keeps);
    VM_SetRecordField<KZObjectBase*>(rec, offsetof(VMCallFrame, locals), locals);
    VM_SetRecordField<RValue*>(rec, offsetof(VMCallFrame, localSlots), slots);
}
inline void VM_SetRunLocalsObject(VMExec* run, KZObjectBase* locals)
{
    VM_SetRecordField<KZObjectBase*>(run->frame, offsetof(VMCallFrame, locals), locals);
}

// Whether the run's current frame is a called script's (its record names its caller's code; a
// run's bottom record names none). The run keeps no count of its frames: a call and a return
// have nothing more to write.
inline bool VM_InCall(const VMExec* run)
{
    if (!run->frame) return false;
    VMCodeDesc* code;
    memcpy(&code, run->frame + offsetof(VMCallFrame, code), sizeof code);
    return code != nullptr;
}
// The depth of the current call stack as the debugger's step counts it: every run's call frames
// above its bottom record, and each run itself; walked through the records (for the debugger,
// not per call).
int32_t VM_StackDepth();

// Frame records are read and written by copy: the VM stack is only 4-byte aligned.
inline VMCallFrame VM_ReadFrame(const uint8_t* p)
{
    VMCallFrame f;
    memcpy(&f, p, sizeof f);
    return f;
}
inline void VM_WriteFrame(uint8_t* p, const VMCallFrame& f) { memcpy(p, &f, sizeof f); }
// The arguments of the code that made the call the call frame f at `rec` describes (f not a
// bottom record): right above the caller's own frame record.
inline uint8_t* VM_FrameCallerArgs(const uint8_t* rec, const VMCallFrame& f)
{
    return const_cast<uint8_t*>(rec) + f.callerFrameDistance + kVMFrameSize;
}

// The innermost open try record of the frame whose record is at `fr` in run `run`, when no frame
// inside it holds one (a walk from the innermost frame outward, or the current frame): null when
// the frame holds none.
inline VMTryRecord* VM_FrameTries(const VMExec* run, const uint8_t* fr)
{
    VMTryRecord* t = run->tryHead;
    return t && t->stackDistance >= int32_t(run->stack + run->stackSize - fr) ? t : nullptr;
}

// ---- globals -----------------------------------------------------------------------------------
// The current run. Its current frame's arguments and their count (VM_RunArgs, VM_RunArgc) are the
// interpreter's current arguments: no global copy of them is kept in step with every call and
// return.
extern VMExec* g_pCurrentExec;
extern bool g_VMTrace;            // script call tracing ("-trace")
extern bool g_VMDebuggerConnected; // selects the debug loop
extern bool g_VMUnwinding;         // a script exception is unwinding the runs
extern int32_t g_VMPendingConstructors;
// The game option "method calls set other" (option flag bit 32 clear): a method call's other is
// chosen by its target instead of staying the caller's other. Set by the options loader.
extern bool g_VMMethodCallsSetOther;

// ---- entry points ------------------------------------------------------------------------------

// Runs the byte code of a code record; see VM_Exec.cpp. result may be null; locals may be null.
// Throws KZVXLException when a script exception leaves the code.
void VM_ExecuteCode(VMCodeDesc* code, KZObjectBase* self, KZObjectBase* other, RValue* result,
                    KZObjectBase* locals, int32_t argc, RValue* args);
// A script run many times in a row by native code (a sort's comparison function): the run record,
// its stack and the code's preparation are made once; each call lends its arguments (raw copies,
// handed back as VM_ExecuteCode does), runs the code and ends the run. The script may start other
// runs, even another repeated call; one record serves one caller at a time. Begin gives null for
// code without byte code (nothing to run); a call throws KZVXLException as VM_ExecuteCode does,
// after which the record may still be called or ended.
struct VMRepeatedCall;
VMRepeatedCall* VM_BeginRepeatedCall(VMCodeDesc* code, KZObjectBase* self, KZObjectBase* other, int32_t argc);
void VM_RepeatedCall(VMRepeatedCall* call, RValue* result, RValue* args);
void VM_EndRepeatedCall(VMRepeatedCall* call);
void VM_RunFast(VMExec* run, RValue* result);
void VM_RunDebug(VMExec* run, RValue* result, bool freeLocals);
uint8_t* VM_CallScript(VMCodeDesc* script, int32_t argc, uint8_t* sp, VMExec* run, KZObjectBase* locals);
uint8_t* VM_ReturnFromFrame(uint8_t* sp, VMExec* run);
uint8_t* VM_GrowStack(uint8_t* sp, VMExec* run);
// Drops the string records push.s shares (one per entry of the data file's string table, made on
// first use); values made from the records keep them.
void VM_ReleaseStringConstants();
// Makes `table` (count entries; null and 0 for none) the string table push.s reads, dropping the
// records of the one before. Every change of the table goes through here, a table refilled in place
// too: the loop's steps take a record made already without comparing the table with the one the
// records were made for.
void VM_SetStringTable(const char* const* table, int32_t count);
// Stack blocks of kVMStackBlock bytes; VMStackPool_Free takes only blocks VMStackPool_Alloc gave.
uint8_t* VMStackPool_Alloc(bool clear);
void VMStackPool_Free(uint8_t* block);
// Gives the blocks this thread keeps for its next runs back to the pool, with the one outermost
// runs keep between them when no run is current (so its counts show only blocks in use).
void VMStackPool_Trim();
void VM_Release();
// Installs the interpreter's try hooks with the exceptions module (done at start-up; again after a
// test replaced them).
void VM_InstallTryHooks();
// The machine stack that runs nested inside one outermost run may take (default 4 MiB); beyond
// it the run reports "Stack overflow detected - <code name>" and the process exits with 1.
void VM_SetMachineStackBudget(size_t bytes);
// The built-in debug_get_callstack ([maxDepth]) (registered by the runner's built-in registrar).
void F_DebugGetCallstack(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Dispatch of the fast loop: computed goto (where the compiler has it) or a plain switch. The
// default is the build's choice (KZ_VM_SWITCH); tests run both.
enum class VMDispatch { Goto, Switch };
void VM_SetDispatch(VMDispatch d);
VMDispatch VM_GetDispatch();

// Fused steps (several instructions run as one step) on or off: a debug switch that shows what the
// single-instruction paths cost alone (benchmarks, tests). Takes effect for code entered after
// the call.
void VM_SetFusion(bool on);
bool VM_GetFusion();
extern bool g_VMFusion;
// The dispatch ids the loop follows in a prepared buffer (VMBuffer::ids).
inline uint8_t* VM_DispatchIds(const VMBuffer* b) { return b->ids; }
// Makes a buffer just prepared one that VM_SetFusion reaches, its ids those of the current
// setting; the buffer leaves the list when it lets go of its prepared arrays (VM_UnlistPrepared).
// Listing also writes the buffer's argument entries for the current argument base (below).
void VM_ListPrepared(VMBuffer* b);
void VM_UnlistPrepared(VMBuffer* b);
// The aux entry of a push.v argumentN word in the id arrays is the byte offset from the frame record
// of the argument's slot (kVMFrameSize + 16 * its index), the index counted from the first argument
// id of the scope the loop runs under (g_VMArgBase: the scope's first built-in global + 2), so an
// argument step reaches its slot with no per-access subtract or scaling; kVMNoAux for an id that is
// no argument there (below the base, or above kVMArgEntryMax past it), which fails every record's
// argEnd. The scope
// may change after code is prepared (VM_SetScope, or a new built-in table), so the loop, on asking
// a scope's facts, moves every listed buffer's entries to that scope's base: they always follow
// the scope last asked, which is the one the loop runs under.
extern int32_t g_VMArgBase;
uint16_t VM_ArgumentEntry(int32_t id, int32_t argBase);
void VM_RebaseArguments(int32_t argBase);

// The window-message pump run every 4096th branch (null: none).
using VMPumpHook = void (*)();
void VM_SetMessagePump(VMPumpHook hook);

// Bounded runs (fuzzing, watch evaluation): a branch or call beyond the limit raises a fatal error.
// 0 turns the limit off.
void VM_SetBranchLimit(uint64_t branches);

// The count of taken branches of the whole runner (it wraps at 2^32), where the message pump runs
// every 4096th. Setting it moves the next pump point to the next multiple of 4096 above it.
uint32_t VM_BranchCount();
void VM_SetBranchCount(uint32_t count);

// The remote debugger's side of the debug loop and of breakpoints (filled in by the debugger).
struct VMDebugState {
    bool mainLoopActive = false;
    int32_t stepMode = -1; // 0 step in, 1 step over, 2 step out, -1 none
    bool pauseRequested = false;
    const char* stepText = nullptr;
    int32_t stepLine = -1;
    KZObjectBase* stepSelf = nullptr;
    int32_t stepDepth = 0;
    // The source line (from 1, -1 none) of a code offset of the run's code: call-stack traces, error
    // reports and the debugger's steps all take lines from it (installed by the debug tools).
    int32_t (*lineOf)(VMExec* run, int32_t offset) = nullptr;
    void (*networkUpdate)() = nullptr;
    int64_t (*clockMicros)() = nullptr;
    int64_t lastUpdate = 0;
    void (*pauseLoop)(VMExec* run) = nullptr; // runs until the debugger lets the game continue
    bool keepBreakpointsOut = false;
    // Whether the breakpoint of entry `entry` stops in `run` (its condition); null: the entry's own
    // condition code decides, as without a debugger.
    bool (*conditionStops)(int32_t entry, VMExec* run) = nullptr;
    // Byte-code tracing ("-vmtrace"): lists each code entry before it runs (null: off).
    void (*listCode)(const VMCodeDesc* code) = nullptr;
};
extern VMDebugState g_VMDebug;
// The line a step compares: the source line, or for code without line information a value of its
// own per instruction (each instruction is then a line).
inline int32_t VM_StepLine(VMExec* run, int32_t offset)
{
    const int32_t line = g_VMDebug.lineOf ? g_VMDebug.lineOf(run, offset) : -1;
    return line >= 0 ? line : -2 - offset;
}

// Breakpoints: the word at an armed breakpoint is replaced by 0xFFFF0000.
struct VMBreakpoint {
    int32_t state = 0;
    uint8_t* address = nullptr; // null: free
    uint32_t word = 0;          // the replaced instruction word
    VMCodeDesc* condition = nullptr;
};
constexpr int32_t kVMBreakpoints = 256;
extern VMBreakpoint g_VMBreakpoints[kVMBreakpoints];
// Breakpoints set since the last clear. The fast loop dispatches on ids prepared from the words as
// they were before any breakpoint was armed, so runs go through the debug loop (which decodes each
// word) while any is set.
extern int32_t g_VMArmedBreakpoints;
// Arms a breakpoint at a code word (the code must be writable); returns its entry or -1.
int32_t VM_SetBreakpoint(uint8_t* address, VMCodeDesc* condition);
void VM_ClearBreakpoints();
// Frees the entry of a site (its code word is left as it is: removal happens while the saved words
// are in place). False when no entry has the site.
bool VM_RemoveBreakpoint(const uint8_t* address);
// Puts every saved word back at its site (the code as compiled), and the break words again (not
// while keepBreakpointsOut holds). Requests of the debugger are served between the two.
void VM_RestoreBreakpointWords();
void VM_PatchBreakpointWords();

// The 32-slot handler table (by the opcode's low five bits).
extern VMHandler g_VMHandlerTable[32];

// ---- shared services ---------------------------------------------------------------------------
uint8_t* VM_Branch(uint32_t word, uint8_t* sp, VMExec* run);
// Lets go of a frame's own locals object (not shared): one that nothing else holds is emptied and
// kept, still registered with the collector, for the next frame of as many locals; any other is
// freed through the collector.
void VM_FreeLocals(KZObjectBase* locals, bool recycleMap);
// Frees the locals objects and slot arrays VM_FreeLocals keeps for later frames (at game end;
// tests).
void VM_ReleaseSpareLocals();
KZObjectBase* VM_NewLocals(int32_t count);
// A frame's own locals object for a prepared buffer: dense slots for the locals the code names.
KZObjectBase* VM_NewFrameLocals(const VMBuffer* buffer);
// The dense slots a frame uses with a locals object its caller made: an empty object takes a slot
// array laid out for the buffer; any other keeps its variables by id (null).
RValue* VM_AdoptLocals(KZObjectBase* locals, const VMBuffer* buffer);
// A local of the current frame by variable id: its dense slot, or its box in the locals object's
// map (created when asked; a frame holding its locals in its slots makes its object for it). Null
// when the frame has no locals.
RValue* VM_LocalById(VMExec* run, int32_t id, bool create);
// The current frame's locals object, for whatever needs it by identity (a debugger's evaluation
// lent the frame's locals, a variable outside the code's layout): a frame holding its locals in
// its own slots gets an object now, over those same slots, which lives until the frame returns.
// Null for a frame without locals.
KZObjectBase* VM_FrameLocals(VMExec* run);
// Slots the frames now running hold on the locals stack (tests: 0 once every run has ended).
int32_t VM_FrameSlotsInUse();
// Whether the current frame has locals (in its slots or in an object).
inline bool VM_HasLocals(const VMExec* run) { return VM_RunLocals(run) || VM_RunLocalSlots(run); }
// The code's static struct (made on first use).
KZObjectBase* VM_GetStaticStruct(VMExec* run);
