// Entering and leaving script frames: the steps a byte-code call and return take, shared by the
// fast loop's inline call and return steps and by VM_CallScript / VM_ReturnFromFrame. Not for use
// outside the interpreter.
//
// Frame record fields are read and written one by one at their offsets: a record written by
// narrow stores and read back as one block stalls on store forwarding, and a return needs only
// some of the fields anyway. A call writes only what its return or an unwinding reads back; the
// rest keep their place in the record's layout, are left as the stack had them, and whoever wants
// them computes them from what the record does hold (see VMCallFrame):
//  - callerArgsDistance: the caller's arguments lie right above the caller's own frame record (so
//    they are the caller's record + kVMFrameSize, wherever the stack has moved);
//  - buffer: the caller's code record holds it (a record keeps its buffer for its life); a call
//    frame always names its caller's code, so a null code is what marks a run's bottom record;
//  - the caller's name, line table and source text: its code record has them;
//  - tryHead: the run keeps every frame's try records in one list (VMExec::tryHead), each
//    record knowing its stack position, so a call with no try block writes nothing for them;
//  - frameField (no code sets it: it stays 0) and selfPrototype (read by nothing).
#pragma once
#include "runner/debug/Profiler.h"
#include "runner/vm/VM_Internal.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include <cstddef>

// Record fields by name, read and written by copy (VM_RecordField: the VM stack is only 4-byte
// aligned).
#define VM_FRAME_GET(rec, field) VM_RecordField<decltype(VMCallFrame::field)>((rec), offsetof(VMCallFrame, field))
#define VM_FRAME_PUT(rec, field, value)                                                                              \
    VM_SetRecordField<decltype(VMCallFrame::field)>((rec), offsetof(VMCallFrame, field), (value))
// Whether the record at rec is a sound call frame's: its mark in place (a run's bottom record has a
// mark of its own, and only a call frame, which always names its caller's code, has this one).
// Returns, unwinding and the depth walk stop at any other. (Expected: a return mostly pops a call
// frame. Told so, the compiler lays the run's end and the damaged-record paths out of line and
// keeps the loop's dense locals pointer in a register through the whole loop, where it otherwise
// reloaded it from the stack at each local access.)
__attribute__((always_inline)) inline bool VM_CallFrameOk(const uint8_t* rec)
{
    return __builtin_expect(VM_FRAME_GET(rec, magic) == kVMFrameMagic, 1);
}
// What a return can tell of a call frame by its record's head word alone, in one compare each: a
// sound frame with no locals of its own that keeps no self and entered no try block
// (kVMPlainCallHead: its return has none of them to look at), one like it whose locals are its
// own slots on the locals stack (kVMSlotsCallHead: its return lets go of those), a method's frame
// without locals (kVMMethodCallHead: its return puts back the caller's self and other), or
// anything else (Any: the head's mark and flags are looked at one by one, and a damaged record is
// told there).
// (The head is one word, written by one store at the call: read as one from two narrower stores, it
// would wait for both to retire.)
enum VMFrameShape : int32_t { kVMFrameAny = 0, kVMFramePlain = 1, kVMFrameSlots = 2, kVMFrameMethod = 3 };
// The record's mark and locals word written as its head word (see VMFrameShape).
inline void VM_PutFrameHead(uint8_t* rec, int32_t localsKind)
{
    VM_SetRecordField<uint64_t>(rec, offsetof(VMCallFrame, magic), uint64_t(uint32_t(localsKind)) << 32 | kVMFrameMagic);
}

inline uint8_t* VM_FromTop(const VMExec* run, int32_t d) { return run->stack + run->stackSize - d; }

// Frees the try records of the frame whose record is at `rec` (a frame that ends with a try still
// open: ret inside a try block), leaving those of the frames that called it.
void VM_FreeFrameTries(VMExec* run, const uint8_t* rec);
// Releases the references held by a popped frame's argc argument slots, leaving those undefined.
void VM_ReleaseArgSlots(uint8_t* args, int32_t argc);

// The locals stack: the slots of the frames that hold their locals themselves (kVMLocalsInFrame),
// the innermost frame's on top. One block serves every run: all byte code runs on the main thread
// and frames end in the reverse order of their start, by return, by unwinding or with their run
// (VM_DropFrames). The block never moves, so a frame's slots (and an object made over them) keep
// their address for the frame's life. Its slots below the top are values; from the top up to
// `clean`, unset slots (a frame's pop leaves its slots so, VM_DropFrameSlots); above that, slots
// no frame took yet, holding nothing known (the block's pages are touched only as deep as frames
// go). The clean mark never passes the end (VM_TakeFrameSlots tests no end below it).
struct VMFrameSlotStack {
    RValue* base;
    RValue* top;
    RValue* end;
    RValue* clean;
};
extern VMFrameSlotStack g_VMFrameSlots;
// Leaves k slots unset without letting go of what they held (fresh or already emptied slots).
__attribute__((always_inline)) inline void VM_ClearToUnset(RValue* slots, int32_t k)
{
    for (int32_t i = 0; i < k; ++i) {
        slots[i].v64 = 0;
        slots[i].flags = 0;
        slots[i].kind = VALUE_UNSET;
    }
}
// Unsets the slots from the stack's `clean` mark up to newTop (above it, slots never taken yet) and
// moves the mark there: the take that first reaches so deep.
void VM_ClearFreshFrameSlots(RValue* newTop);
// Takes `bytes` of slots (16 each, bytes > 0) on the locals stack, all unset, *slots getting the
// first of them; false, nothing taken, when the stack has no room for them. The caller gives them
// to the frame (as kVMLocalsInFrame, with no locals object until one is needed: VM_FrameLocals).
// (The room is asked in bytes, as VMBuffer::frameSlotBytes holds it: no scaling either way. The
// answer is a flag, not a null pointer: a pointer formed from the block's top could be tested
// again for null by the caller. Slots below the clean mark are unset already, so a take writes
// none of them: only one going deeper than any before it clears the rest.)
__attribute__((always_inline)) inline bool VM_TakeFrameSlots(int32_t bytes, RValue** slotsOut)
{
    // (The new top is compared with the marks: the address is formed as an integer, the block
    // lying far below the top of the address space. The clean mark never passes the end, so a
    // take that stays below it, the usual one, needs no test of the end.)
    const uintptr_t top = reinterpret_cast<uintptr_t>(g_VMFrameSlots.top);
    const uintptr_t newTopAt = top + uint32_t(bytes);
    RValue* newTop = reinterpret_cast<RValue*>(newTopAt);
    if (__builtin_expect(newTopAt <= reinterpret_cast<uintptr_t>(g_VMFrameSlots.clean), 1)) {
        g_VMFrameSlots.top = newTop;
        *slotsOut = reinterpret_cast<RValue*>(top);
        return true;
    }
    if (newTopAt <= reinterpret_cast<uintptr_t>(g_VMFrameSlots.end)) {
        g_VMFrameSlots.top = newTop;
        VM_ClearFreshFrameSlots(newTop);
        *slotsOut = reinterpret_cast<RValue*>(top);
        return true;
    }
    return false;
}
// A called frame's locals when the locals stack could not take them: it makes the block on first
// use and takes them there, else (the block full, or no layout) the frame makes its own object.
// Written into the run's current record, the frame's.
void VM_EnterFrameLocalsSlow(VMExec* run, const VMBuffer* buf);
// The frame profiler's region of a script call (kind 1, the callee's code index), opened while
// profiling runs, the record at `frame` flagged kVMFrameProfiled so that its pop closes it; code
// that is no code entry opens none. VM_CloseFrameRegion closes it when profiling still runs (a
// pause in between left the region open, and the next profiled frame starts with none).
void VM_OpenFrameRegion(uint8_t* frame, const VMCodeDesc* script);
void VM_CloseFrameRegion();
// The returning frame's object made over its slots (VM_FrameLocals): let go of it as the frame's own
// object would be, without the slots, which stay on the locals stack.
void VM_CloseFrameLocals(KZObjectBase* locals);
// The rest of a frame slot drop (VM_DropFrameSlots) from the first slot v that holds no real: the
// slots from v up to the stack's top are let go of and unset, the stack's top goes back to slots
// and an object made over them is closed. Returns whether one was.
bool VM_DropFrameSlotsFrom(RValue* v, RValue* slots, KZObjectBase* object);
// Ends a frame that holds its locals in its slots (the top ones, from `slots`): their values are let
// go of, an object made over them is closed, and the slots leave the stack unset, as the next take
// finds them. True when an object was closed (a local-box cache must then forget it).
// (Reals, the usual locals, are passed over first: one test of the kind in memory each, and the
// first slot that holds anything else hands the rest to VM_DropFrameSlotsFrom, so no call lies
// inside the loop and nothing live across it is saved around it. Such a frame has one slot at
// least.)
__attribute__((always_inline)) inline bool VM_DropFrameSlots(RValue* slots, KZObjectBase* object)
{
    static_assert(VALUE_REAL == 0, "reals told apart by a zero kind");
    RValue* v = slots;
    RValue* const top = g_VMFrameSlots.top;
    do {
        if (__builtin_expect((v->kind & kKindMask) != VALUE_REAL, 0)) return VM_DropFrameSlotsFrom(v, slots, object);
        v->v64 = 0;
        v->flags = 0;
        v->kind = VALUE_UNSET;
    } while (++v < top);
    g_VMFrameSlots.top = slots;
    if (__builtin_expect(object != nullptr, 0)) {
        VM_CloseFrameLocals(object);
        return true;
    }
    return false;
}
// Pops every call frame of a run that ends with frames still pushed (a native exception leaving
// it): their locals, try records and argument references go as a return would let go of them.
void VM_DropFrames(VMExec* run);

// The script a call of a method value runs: what the scope makes of the script the method holds,
// remembered by the call site (the instruction at byte `at` of the running buffer) for one
// generation of the scope's script table, and given again only for the same script (its statics
// are read from the script's owner when they are used, VM_GetStaticStruct). Null: no byte code to
// run.
VMCodeDesc* VM_MethodCodeLookup(VMExec* run, IVMScope* scope, void* script, int32_t at);
// A buffer's own table of call sites by code word (entryBytes each) for the current generation of
// the scope's script table: `table` itself when it is one already (*epoch the current generation),
// else a new one with every site a copy of `blank`, the buffer listed for the next generation to
// drop it (see VMBuffer::callTargets). Returns the table to keep; *epoch is the generation it holds
// for.
void* VM_CallSiteTable(VMBuffer* b, void* table, uint32_t* epoch, const void* blank, size_t entryBytes);
// A method's "length" member as a real (0 when it has none or it is no real): the argument count
// its calls are padded to. A method with no members at all (the usual one) answers without a lookup.
double VM_MethodLengthLookup(KZObjectBase* method);
inline bool VM_MethodHasNoMembers(const KZObjectBase* method)
{
    return !method->slots && (!method->varMap || method->varMap->count == 0);
}
inline double VM_MethodLength(KZObjectBase* method)
{
    if (VM_MethodHasNoMembers(method)) return 0.0;
    return VM_MethodLengthLookup(method);
}
// Whether a call with n arguments fits the method's "length" without padding (a length that is no
// number, NaN included, does not). The usual method, with no members, answers on the straight path.
inline bool VM_MethodFitsArgs(KZObjectBase* method, int32_t n)
{
    if (__builtin_expect(VM_MethodHasNoMembers(method), 1)) return true;
    return VM_MethodLengthLookup(method) <= double(n);
}
// (*kept, when given, gets the site's entry where the site already named the script, else null:
// its inlineBuffer says whether the call may enter the code inline. The offset is taken as the
// loop keeps it, a whole register, so the site's address needs no widening of it.)
inline VMCodeDesc* VM_MethodCode(VMExec* run, IVMScope* scope, void* script, intptr_t at,
                                 const VMBuffer::MethodSite** kept = nullptr)
{
    const VMBuffer* b = run->buffer;
    // (The running buffer is prepared, so it has a table: its own, of this generation, or the
    // shared one, whose sites name no script.)
    static_assert(sizeof(VMBuffer::MethodSite) == 32, "a method site is eight times its word's size");
    const VMBuffer::MethodSite& site =
        *reinterpret_cast<const VMBuffer::MethodSite*>(reinterpret_cast<const uint8_t*>(b->methodSites) + 8 * at);
    if (__builtin_expect(site.script == script, 1)) {
        if (kept) *kept = &site;
        return site.desc;
    }
    return VM_MethodCodeLookup(run, scope, script, int32_t(at));
}

// Pushes the call frame of a script call and switches the run to the callee. The argc arguments
// (already padded to the callee's declared count) lie at sp and stay there: the callee reads them
// in place (its arguments pointer is its frame record + kVMFrameSize). The buffer is prepared; pc
// is the caller's resume offset. Unless the caller already made sure of it (RoomMade), the stack
// grows here when less than the callee's stackNeed lies below the arguments. Returns the new stack
// pointer (the frame record); *calleeSlots, when asked, gets the callee's dense locals (the
// record's, without reading it back). The run's pc, start and instruction number are left to the
// caller: the loop keeps them in locals, VM_CallScript sets them.
//
// The new record describes the callee (its argument count and its locals: see VMCallFrame), so
// nothing of the caller's own frame is copied into it: the caller's record keeps the caller's.
//
// A callee running the caller's own code (a recursion) leaves the run's code and buffer as they
// are: they already name it (a code record keeps its buffer for its life,
// so the same record means the same buffer).
//
// The caller's self and other stay in the run, not in the record (see VMCallFrame), unless
// KeepSelf: a call that runs the callee with another self and other (a method's target, newSelf
// and newOther) has the record keep the caller's, and the callee's set here.
//
// CodeSwitched: the caller already made the run's code and buffer the callee's (with
// its own copies, in one test), and passes the code it ran as callerCodeGiven.
//
// FewArgs: argc is at most kVMInlineArgsMax (an inline call step's: its site keeps no callee for
// more), so the record's argEnd needs no cap. ArgWordsGiven: the caller passes the record's argc
// and argEnd as one word (argWords, VM_ArgWords of argc: a call site keeps it).
template <bool RoomMade = false, bool KeepSelf = false, bool CodeSwitched = false, bool FewArgs = false,
          bool ArgWordsGiven = false>
__attribute__((always_inline)) inline uint8_t* VM_EnterFrame(VMExec* run, VMCodeDesc* script, VMBuffer* buf,
                                                             int32_t argc, uint8_t* sp, int32_t pc, KZObjectBase* locals,
                                                             KZObjectBase* newSelf = nullptr, KZObjectBase* newOther = nullptr,
                                                             VMCodeDesc* callerCodeGiven = nullptr,
                                                             RValue** calleeSlots = nullptr, uint64_t argWords = 0)
{
    // The one room check of the frame: the deepest layout its code reaches, plus the margin (a
    // recursion too deep for the stack's limit raises the overflow error there).
    if (!RoomMade && __builtin_expect(sp - run->stack < buf->stackNeed, 0)) sp = VM_EnsureStack(sp, run, buf->stackNeed);
    uint8_t* frame = sp - kVMFrameSize;
    KZObjectBase* self = run->self;
    VMCodeDesc* callerCode = CodeSwitched ? callerCodeGiven : run->code;
    VM_FRAME_PUT(frame, pc, pc);
    if (ArgWordsGiven) {
        VM_SetRecordField<uint64_t>(frame, offsetof(VMCallFrame, argc), argWords);
    } else {
        VM_FRAME_PUT(frame, argc, argc);
        VM_FRAME_PUT(frame, argEnd, FewArgs ? kVMFrameSize + 16 * argc : VM_ArgEnd(argc));
    }
    // A run in progress always has a current frame record (its bottom one at least), above the
    // new one in the same stack: the distance between the two holds wherever the stack moves.
    VM_FRAME_PUT(frame, callerFrameDistance, int32_t(run->frame - frame));
    constexpr int32_t keeps = KeepSelf ? kVMFrameKeepsSelf : 0;
    if (KeepSelf) {
        VM_FRAME_PUT(frame, self, self);
        VM_FRAME_PUT(frame, other, run->other);
    }
    VM_FRAME_PUT(frame, code, callerCode);

    if (!CodeSwitched && script != callerCode) {
        run->code = script;
        run->buffer = buf;
    }
    run->frame = frame;
    if (KeepSelf) {
        run->self = newSelf;
        run->other = newOther;
        self = newSelf;
    }
    Array_CurrentOwner = int64_t(reinterpret_cast<intptr_t>(self));
    // The callee's locals, into its record, their kind with the mark (the record's head word).
    // (Code flagged 4 has no locals, lent or its own. With none lent, one field says what the
    // frame takes: nothing, slots on the locals stack, or an object of its own.)
    RValue* slots = nullptr;
    if (locals && !(buf->flags & 4)) {
        slots = VM_AdoptLocals(locals, buf);
        VM_PutFrameHead(frame, kVMLocalsShared | keeps);
        VM_FRAME_PUT(frame, locals, locals);
        VM_FRAME_PUT(frame, localSlots, slots);
        // The local-box cache answers only for the current locals object; a new one may sit at
        // the address of one freed earlier, so its entries go. With no locals object nothing need
        // go: a filled entry always names its (live) owner, so only cleared entries, giving null,
        // can match (an object made later over the frame's slots clears the cache then).
        memset(static_cast<void*>(run->localCache), 0, sizeof run->localCache);
    } else if (const int32_t slotBytes = buf->frameSlotBytes; slotBytes == 0) {
        // No locals: nothing of its own for the return to let go of.
        VM_PutFrameHead(frame, kVMLocalsShared | keeps);
        VM_FRAME_PUT(frame, locals, static_cast<KZObjectBase*>(nullptr));
        VM_FRAME_PUT(frame, localSlots, static_cast<RValue*>(nullptr));
    } else if (slotBytes > 0 && VM_TakeFrameSlots(slotBytes, &slots)) {
        // (The usual frame with locals holds them in slots on the locals stack.)
        VM_PutFrameHead(frame, kVMLocalsInFrame | keeps);
        VM_FRAME_PUT(frame, locals, static_cast<KZObjectBase*>(nullptr));
        VM_FRAME_PUT(frame, localSlots, slots);
    } else {
        VM_PutFrameHead(frame, kVMLocalsShared | keeps);
        VM_EnterFrameLocalsSlow(run, buf);
        slots = VM_FRAME_GET(frame, localSlots);
        if (VM_FRAME_GET(frame, locals)) memset(static_cast<void*>(run->localCache), 0, sizeof run->localCache);
    }
    // While profiling, the call is a region of the callee's code entry (its return closes it).
    if (__builtin_expect(g_ProfilerActive, 0)) VM_OpenFrameRegion(frame, script);
    if (calleeSlots) *calleeSlots = slots;
    return frame;
}

// Makes the current call frame's record keep the self and other its caller had (the frame's own
// until now), before something changes the frame's (a with-statement): its return then puts them
// back. Nothing for a run's bottom record (no return reads it) or a record that keeps them already.
inline void VM_FrameKeepSelf(VMExec* run)
{
    if (!VM_InCall(run)) return;
    uint8_t* rec = run->frame;
    const int32_t ls = VM_FRAME_GET(rec, localsKind);
    if (ls & kVMFrameKeepsSelf) return;
    VM_FRAME_PUT(rec, self, run->self);
    VM_FRAME_PUT(rec, other, run->other);
    VM_FRAME_PUT(rec, localsKind, ls | kVMFrameKeepsSelf);
}

// What a frame pop gives back to whoever goes on with the caller's code.
struct VMResume {
    int32_t pc;    // the caller's resume offset (not written to the run: the loop keeps it in a local)
    bool switched; // the caller's code is not the callee's: the run's code fields changed
    VMCodeDesc* code; // the caller's code (the pop's CodeLeft: the run's code fields still the callee's)
    RValue* slots;    // the caller's dense locals (its record's: VM_RunLocalSlots)
};

// Pops the run's current call frame (a call frame, not a run's bottom record, with a good magic):
// restores the caller's state, frees the callee's own locals and the frame's try records, and
// releases the references the callee's arguments hold (leaving those slots undefined). Returns
// the position just above the callee's arguments; the caller's buffer is the run's again, and
// *resume says where the caller goes on (run->pc is left as it was). The caller's arguments and
// locals are its own record's (see VMCallFrame): the run has only its current record to change.
//
// The local-box cache keeps its entries unless the callee's locals object is freed: the caller's
// locals lived on through the call (its frame held them), so its entries are still good, and
// entries of the callee's locals can no longer match once the caller's object is current.
//
// CodeLeft: the run's code and buffer are left as the callee's, resume->code naming the
// caller's (switched is not set): whoever pops switches them with its own copies, in one test.
// Shape: what the caller found of the record by its head word (VMFrameShape): a known shape's
// locals kind and flags are constants here, so the tests below that read them fold away.
template <bool CodeLeft = false, VMFrameShape Shape = kVMFrameAny>
__attribute__((always_inline)) inline uint8_t* VM_LeaveFrame(VMExec* run, uint8_t* rec, VMResume* resume)
{
    int32_t calleeArgc = VM_FRAME_GET(rec, argc);
    uint8_t* calleeArgs = rec + kVMFrameSize;
    // What may call out goes first (the callee's locals, its open try records, its arguments'
    // references), so the caller's fields are restored after it with nothing held across a call.
    // The callee's own locals: one test for a callee with none of its own (kVMLocalsShared, the
    // usual callee in a recursion); one with locals of its own mostly holds them in slots on the
    // locals stack.
    const int32_t calleeKind = Shape == kVMFramePlain    ? kVMLocalsShared
                               : Shape == kVMFrameSlots  ? kVMLocalsInFrame
                               : Shape == kVMFrameMethod ? kVMLocalsShared | kVMFrameKeepsSelf
                                                         : VM_FRAME_GET(rec, localsKind);
    if ((calleeKind & ~kVMFrameFlags) != kVMLocalsShared) {
        KZObjectBase* calleeLocals = VM_FRAME_GET(rec, locals);
        if (__builtin_expect((calleeKind & ~kVMFrameFlags) == kVMLocalsInFrame, 1)) {
            if (VM_DropFrameSlots(VM_FRAME_GET(rec, localSlots), calleeLocals))
                memset(static_cast<void*>(run->localCache), 0, sizeof run->localCache);
        } else if (calleeLocals && (calleeKind & ~kVMFrameFlags) == kVMLocalsOwn) {
            VM_FreeLocals(calleeLocals, false);
            memset(static_cast<void*>(run->localCache), 0, sizeof run->localCache);
        }
    }
    // Try records the callee left open (ret inside a try block) go with its frame; the caller's
    // lie above the callee's frame record. Only a frame that entered a try block can hold one (a
    // plain frame did not: kVMFrameHadTry).
    if (__builtin_expect((calleeKind & kVMFrameHadTry) != 0, 0) && run->tryHead != nullptr) VM_FreeFrameTries(run, rec);
    // The callee's argument slots end up below the stack pointer: only their references go, out of
    // line when a slot's kind may hold one (its low six bits name a releasing kind; the release
    // checks the whole kind). Most calls pass reals (kind 0), told apart by one OR per slot, the
    // few slots most calls have without a loop; only then are the kinds looked at one by one.
    static_assert(VALUE_REAL == 0, "reals told apart by a zero kind");
    auto kindAt = [calleeArgs](int32_t i) { return VM_Get<uint32_t>(calleeArgs + 16 * i + 12); };
    // (Tests in a row, not a jump table: the few counts most calls have are told apart in a
    // compare or two each.)
    uint32_t anyKind = 0;
    if (calleeArgc == 1) anyKind = kindAt(0);
    else if (calleeArgc == 3) anyKind = kindAt(0) | kindAt(1) | kindAt(2);
    else if (calleeArgc == 2) anyKind = kindAt(0) | kindAt(1);
    else
        for (const uint8_t *a = calleeArgs, *end = calleeArgs + 16 * calleeArgc; a < end; a += 16)
            anyKind |= VM_Get<uint32_t>(a + 12);
    if (__builtin_expect((anyKind & kKindMask) != 0, 0)) {
        uint64_t kinds = 0;
        for (const uint8_t *a = calleeArgs, *end = calleeArgs + 16 * calleeArgc; a < end; a += 16)
            kinds |= uint64_t(1) << (VM_Get<uint32_t>(a + 12) & 63);
        if ((kinds & kReleaseMask) != 0) VM_ReleaseArgSlots(calleeArgs, calleeArgc);
    }
    // The region the call opened while profiling (a known shape has none: its head is unflagged).
    if (__builtin_expect((calleeKind & kVMFrameProfiled) != 0, 0)) VM_CloseFrameRegion();
    VMCodeDesc* code = VM_FRAME_GET(rec, code);
    int32_t callerFrame = VM_FRAME_GET(rec, callerFrameDistance);
    // A call frame always records its caller's.
    uint8_t* callerRec = rec + callerFrame;

    // A frame whose record does not keep self and other left them as its caller had them.
    KZObjectBase* self;
    if (calleeKind & kVMFrameKeepsSelf) {
        self = VM_FRAME_GET(rec, self);
        run->self = self;
        run->other = VM_FRAME_GET(rec, other);
    } else {
        self = run->self;
    }
    resume->pc = VM_FRAME_GET(rec, pc);
    if (CodeLeft) {
        resume->code = code;
    } else if ((resume->switched = code != run->code)) {
        VMBuffer* buf = code->buffer;
        run->code = code;
        run->buffer = buf;
    }
    run->frame = callerRec;
    resume->slots = VM_FRAME_GET(callerRec, localSlots);
    Array_CurrentOwner = int64_t(reinterpret_cast<intptr_t>(self));
    return calleeArgs + 16 * size_t(uint32_t(calleeArgc));
}
