// The run loops. The fast loop dispatches on the per-instruction ids that preparation assigned:
// the commonest shapes (small pushes, local reads and stores, int-to-value conversion, branches,
// calls by constant index) run inline, everything else through the prepared handler array. The
// same loop body is built twice: with computed goto (GCC/Clang) and with a plain switch; the
// build's default is picked by KZ_VM_SWITCH and both are exercised by the tests.
#include "runner/vm/VM_Internal.h"
#include "runner/vm/VM_Calls.h"
#include "runner/code/Code_Function.h"
#include "runner/code/BuiltinRealForm.h"
#include "runner/code/Exceptions.h"
#include "runner/code/InternalBuiltins.h"
#include "runner/debug/Profiler.h"
#include "runner/vm/VM_Verify.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include <algorithm>

#include "runner/gc/ObjectTypes.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/instance/Instance.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/value/Compare.h"
#include "runner/value/RealCast.h"
#include "runner/value/SharedString.h"
#include "runner/value/ValueHooks.h"
#include <chrono>
#include <cmath>
#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__GNUC__)
#define KZ_VM_HAVE_GOTO 1
#else
#define KZ_VM_HAVE_GOTO 0
#endif

namespace {
#if defined(KZ_VM_SWITCH) || !KZ_VM_HAVE_GOTO
VMDispatch g_dispatch = VMDispatch::Switch;
#else
VMDispatch g_dispatch = VMDispatch::Goto;
#endif
} // namespace

void VM_SetDispatch(VMDispatch d)
{
#if KZ_VM_HAVE_GOTO
    g_dispatch = d;
#else
    (void)d;
#endif
}
VMDispatch VM_GetDispatch() { return g_dispatch; }

bool g_VMFusion = true;
namespace {
VMBuffer* g_preparedBuffers = nullptr; // the head of the prepared buffers' list
} // namespace
int32_t g_VMArgBase = 2;
uint16_t VM_ArgumentEntry(int32_t id, int32_t argBase)
{
    int64_t k = int64_t(id) - int64_t(argBase);
    return k >= 0 && k <= kVMArgEntryMax ? uint16_t(kVMFrameSize + 16 * k) : kVMNoAux;
}
// The aux entries of a buffer's argument pushes, in both id arrays, as slot offsets from the frame
// record by the index from argBase (VM_ArgumentEntry), re-derived from the instructions' own
// variable ids (so writing them again is harmless: a buffer borrowing another's arrays writes the
// same entries).
static void WriteArgumentEntries(VMBuffer* b, int32_t argBase)
{
    const int32_t words = b->size >> 2;
    for (int32_t w = 0; w + 1 < words; ++w) {
        if (b->fastOpsPlain[w] != VMOP_PUSH_ARG) continue;
        uint32_t imm;
        memcpy(&imm, b->code + size_t(w) * 4 + 4, 4);
        const uint16_t entry = VM_ArgumentEntry(int32_t(imm & 0x07FFFFFFu), argBase);
        memcpy(b->dispatch + size_t(w) * 4 + 2, &entry, 2);
        memcpy(b->dispatchPlain + size_t(w) * 4 + 2, &entry, 2);
    }
}
void VM_RebaseArguments(int32_t argBase)
{
    if (argBase == g_VMArgBase) return;
    g_VMArgBase = argBase;
    for (VMBuffer* b = g_preparedBuffers; b; b = b->preparedNext) WriteArgumentEntries(b, argBase);
}
void VM_ListPrepared(VMBuffer* b)
{
    WriteArgumentEntries(b, g_VMArgBase);
    b->ids = g_VMFusion ? b->dispatch : b->dispatchPlain;
    b->preparedPrev = nullptr;
    b->preparedNext = g_preparedBuffers;
    if (g_preparedBuffers) g_preparedBuffers->preparedPrev = b;
    g_preparedBuffers = b;
}
void VM_UnlistPrepared(VMBuffer* b)
{
    // (Not listed: neither neighbour nor the head. A buffer that never finished preparing.)
    if (!b->preparedPrev && g_preparedBuffers != b) return;
    if (b->preparedPrev) b->preparedPrev->preparedNext = b->preparedNext;
    else g_preparedBuffers = b->preparedNext;
    if (b->preparedNext) b->preparedNext->preparedPrev = b->preparedPrev;
    b->preparedPrev = b->preparedNext = nullptr;
    b->ids = nullptr;
}
void VM_SetFusion(bool on)
{
    if (g_VMFusion == on) return;
    g_VMFusion = on;
    for (VMBuffer* b = g_preparedBuffers; b; b = b->preparedNext) b->ids = on ? b->dispatch : b->dispatchPlain;
}
bool VM_GetFusion() { return g_VMFusion; }

void VM_ReleaseSlot(uint8_t* p)
{
    VMVal v;
    v.Load(p);
    if (RValue_HoldsReference(v.v())) RValue_Free(v.v());
    VM_PutUndefined(p);
}

uint8_t* VM_PlaceResult(uint8_t* sp, int32_t n, const RValue* result) { return VM_PlaceResultInline(sp, n, result); }

VM_HANDLER(DoB)
{
    (void)operand;
    return VM_Branch(word, sp, run);
}
VM_HANDLER(DoBt)
{
    (void)operand;
    int32_t b = VM_Get<int32_t>(sp);
    sp += 4;
    if (b) return VM_Branch(word, sp, run);
    return sp;
}
VM_HANDLER(DoBf)
{
    (void)operand;
    int32_t b = VM_Get<int32_t>(sp);
    sp += 4;
    if (!b) return VM_Branch(word, sp, run);
    return sp;
}
VM_HANDLER(DoIllegal)
{
    (void)sp;
    (void)operand;
    VM_Fatal(run, "Unhandled instruction %08x", word);
    return sp;
}

VMHandler g_VMHandlerTable[32] = {
    DoPush, DoPushLocal, DoPushGlobal, DoPushBuiltin, DoPushI, DoPop, DoDup, DoConv,
    DoMul, DoDiv, DoRem, DoMod, DoAdd, DoSub, DoAnd, DoOr,
    DoXor, DoNeg, DoNot, DoShl, DoShr, DoSet, DoB, DoBt,
    DoBf, DoCall, DoPushEnv, DoPopEnv, DoRet, DoExit, DoPopzOrBreak, DoPopzOrBreak,
};

namespace {

// A handler took the exception: it is the pending one until "@@finish_catch@@", and a finally
// block's "@@finish_finally@@" sends it on outwards.
void MarkPending(const RValue& value)
{
    RValue_Assign(&g_VM_PendingException, &value);
    g_VM_ExceptionPending = true;
}

// Real, int32, int64 or bool: a real (the commonest) in one test, the others by a bit set by kind.
constexpr uint32_t kPlainNumberKinds = (1u << VALUE_REAL) | (1u << VALUE_INT32) | (1u << VALUE_INT64) | (1u << VALUE_BOOL);
inline bool IsPlainNumber(uint32_t k) { return __builtin_expect(k == VALUE_REAL, 1) || (k < 32 && ((kPlainNumberKinds >> k) & 1u) != 0); }
// A plain number, unset or undefined: a box a number may be stored over with nothing to release.
inline bool HoldsNoReference(uint32_t k) { return IsPlainNumber(k) || k == VALUE_UNSET || k == VALUE_UNDEFINED; }
// A raw kind word (flags and all) of a real or of an unset box, in one add and one test: the two
// kinds whose low 24 bits plus one leave bits 1 to 23 clear. A real result mostly lands in one of
// them: a local holding a number, or a frame's fresh local at its first store.
inline bool IsRealOrUnsetKind(uint32_t rawKind)
{
    static_assert(VALUE_REAL == 0 && VALUE_UNSET == kKindMask, "the two kinds next to each other modulo 2^24");
    return ((rawKind + 1) & (kKindMask & ~1u)) == 0;
}

// Real_TruncToInt64 in one instruction where the processor's truncation already gives its
// results: x86-64 turns NaN and everything outside the int64 range into INT64_MIN, as it does.
inline int64_t TruncToInt64(double d)
{
#if defined(__x86_64__) && defined(__SSE2__)
    return _mm_cvttsd_si64(_mm_set_sd(d));
#else
    return Real_TruncToInt64(d);
#endif
}
// A double truncated to int32, INT32_MIN for NaN and everything outside int32 (as the processor's
// truncation gives it).
inline int32_t TruncToInt32(double d)
{
#if defined(__x86_64__) && defined(__SSE2__)
    return _mm_cvttsd_si32(_mm_set_sd(d));
#else
    return d > -2147483649.0 && d < 2147483648.0 ? int32_t(d) : INT32_MIN;
#endif
}
// The two values on top of the stack are both reals.
static_assert(VALUE_REAL == 0, "the loop tests two kinds for real at once by or-ing them");
inline bool TopTwoReal(const uint8_t* sp) { return ((VM_Get<uint32_t>(sp + 12) | VM_Get<uint32_t>(sp + 28)) & kKindMask) == VALUE_REAL; }
// The comparison tolerance with its negation beside it (a difference below it is "less"): made
// once per change of the tolerance instead of at every comparison.
struct Tolerance {
    double e = 0, below = 0;
    void Set(double t)
    {
        e = t;
        below = -t;
    }
};
// The state of the difference x - k that a decoded compare's mask is indexed by (see
// VMConstBranch::takeMask): 0 within the tolerance, 1 below it, 2 above it; kNaNState for NaN,
// which decides nothing (the step then leaves the compare to the instructions).
constexpr uint32_t kNaNState = 4;

// The steps an arithmetic result is handed to (VM_ARITH_RESULT) besides a local store, a constant
// compare and an index conversion (the commonest, tested first): arithmetic with the value below,
// the bit, constant-arithmetic and switch steps, a global store. Any other step after a result (a
// call, a push, a return) is told by one load of this table instead of a compare against each of
// them. Must hold every id the chain takes after those three tests.
struct ArithResultTakes {
    bool id[256] = {};
    constexpr ArithResultTakes()
    {
        for (uint32_t i : {uint32_t(VMOP_ARITH_VV), uint32_t(VMOP_ARITH_POPLOC), uint32_t(VMOP_POP_GLB)})
            id[i] = true;
        for (uint32_t i = VMOP_BIT_NUM; i <= VMOP_DUP_K_CMP_BR; ++i) id[i] = true;
    }
    constexpr bool operator[](uint8_t i) const { return id[i]; }
};
static_assert(VMOP_COUNT <= 256, "a dispatch id is one byte");
constexpr ArithResultTakes kArithResultTakes;
__attribute__((always_inline)) inline uint32_t DifferenceState(double x, double k, const Tolerance& e)
{
    double cd = x - k;
    if (__builtin_expect(std::isnan(cd), 0)) return kNaNState;
    return uint32_t(cd < e.below) | (uint32_t(cd > e.e) << 1);
}
// set.v.v over two reals at sp (right on top): 1 or 0, or -1 when the handler must decide (other
// kinds, NaN).
inline int32_t CompareReals(uint32_t word, double x, double y, const Tolerance& e)
{
    double v = x - y;
    if (std::isnan(v)) return -1;
    // Without a jump: the difference is below, within or above the tolerance (states 1, 0, 2),
    // and each comparison kind (1 lt, 2 le, 3 eq, 4 ne, 5 ge, 6 gt; others false) holds in a set
    // of those states, one nibble per kind (its top bit clear): the state's bit of the kind's
    // nibble, picked by one shift.
    uint32_t state = uint32_t(v < e.below) | (uint32_t(v > e.e) << 1);
    return int32_t((0x4561320ull >> (((word >> 6) & 0x3C) + state)) & 1);
}
inline int32_t RealCompare(uint32_t word, const uint8_t* sp, const Tolerance& e)
{
    if (!TopTwoReal(sp)) return -1;
    return CompareReals(word, VM_Get<double>(sp + 16), VM_Get<double>(sp), e);
}
// A local by the id in its operand, through the locals object's variable map (a frame without a
// layout, or an id outside it); null when it does not exist.
__attribute__((noinline, cold)) RValue* LocalBoxById(VMExec* run, const uint8_t* operand)
{
    int32_t id = VM_Get<int32_t>(operand) & 0x07FFFFFF;
    KZObjectBase* l = VM_RunLocals(run);
    // A hit first: an entry is only ever filled with its owner and box together (a cleared one has
    // neither, and gives null when the run has no locals either).
    VMExec::LocalCacheEntry& c = run->localCache[id & 3];
    if (c.id == id && c.owner == l) return c.box;
    if (!l || !l->varMap) return nullptr;
    RValue** b = l->varMap->Find(id);
    if (!b) return nullptr;
    c.owner = l;
    c.id = id;
    c.box = *b;
    return *b;
}

// What the loop keeps of the current frame for local and variable access: the frame's dense locals
// (null: by id) and the running buffer's per-word arrays: the dispatch ids the loop runs (which
// hold each word's aux entry and have the decoded compares below them, see VMBuffer::dispatch) and
// the variable sites' hints. Every value the loop keeps alive across its dispatch competes for the
// few registers that pc, sp and the code need: the ids serve the dispatch, the locals' slot
// numbers and the compares alike.
struct LocalView {
    RValue* slots;
    const uint8_t* ids;
    const VMExec* run;
    uint32_t* sites; // the buffer's site hints, one per code word
    // The buffer's per-word arrays go together: whatever changes the loop's code (a call, a return,
    // a reload) points the view at them through here, and asks here whether it still shows them.
    void SetBuffer(const VMBuffer* b)
    {
        ids = VM_DispatchIds(b);
        sites = b->sites;
    }
    bool Shows(const VMBuffer* b) const { return ids == VM_DispatchIds(b) && sites == b->sites; }
};
inline LocalView ViewOf(VMExec* run, const VMBuffer* b)
{
    LocalView v{VM_RunLocalSlots(run), nullptr, run, nullptr};
    v.SetBuffer(b);
    return v;
}

// The cache of the variable site whose instruction starts at byte `at`.
__attribute__((always_inline)) inline uint32_t* SiteOf(const LocalView& lv, intptr_t at) { return lv.sites + (at >> 2); }

// The map box of var where a site's cache missed: looked up by hash, the site then keeps its entry.
// Out of the loop's line: a site mostly meets holders made alike, whose members lie at the entry
// it keeps.
[[gnu::noinline]] RValue* MapSlotMissed(SlotMap* m, int32_t var, uint32_t* site)
{
    const int32_t f = m->FindIndex(var);
    if (f < 0) return nullptr;
    *site = uint32_t(f);
    return m->entries[f].value;
}

// A holder's stored variable, as PlainSlot gives it in a scope whose plain slots are the object's
// own storage: null for a built-in variable of an instance, else the slot array entry or the map
// box (null when absent). The map entry is looked for first where the variable site whose
// instruction starts at byte `at` last found it: holders made alike (the same members added in the
// same order) keep their members at the same entries, so one site mostly meets the same entry for
// every holder it reads. The site's cache is only looked up on the way to the map (built-ins,
// instance blocks and slot arrays need none). An entry in use always holds a box (a map box is
// made before it is named), so a hit gives a box and the callers' null test of it folds away on
// this path; the test stays on the key and the hash, not the box, so the instance-block path
// above keeps its own code.
__attribute__((always_inline)) inline RValue* ObjectSlot(KZObjectBase* h, int32_t var, const LocalView& lv, intptr_t at,
                                                         int32_t builtinLimit)
{
    if (h->objectKind == OBJECT_KIND_INSTANCE) {
        if (var < builtinLimit) return nullptr;
        // The instance's own block: one index, no hash.
        if (RValue* b = static_cast<CInstance*>(h)->InlineBox(var)) return b;
    }
    if (h->slots && var < h->numSlots) return &h->slots[var];
    SlotMap* m = h->varMap;
    if (!m) return nullptr;
    const uint32_t i = *SiteOf(lv, at);
    if (__builtin_expect(i < uint32_t(m->capacity), 1)) {
        const SlotMap::Entry& e = m->entries[i];
        RValue* const box = e.value;
        if (__builtin_expect(e.key == var && e.hash != 0, 1)) {
            if (!box) __builtin_unreachable();
            return box;
        }
    }
    return MapSlotMissed(m, var, SiteOf(lv, at));
}

// The plain-number built-ins of an instance (g_BuiltinRealField), read and written through their
// fields as their getters and setters do; only while the scope calls the records' getters and
// setters as they are (a non-null access table). A float field reads as its double; a write stores
// float(value), x and y through SetPosition (which keeps the collision bookkeeping), the speeds
// and direction through the instance's methods. False: not such a variable.
__attribute__((always_inline)) inline bool ReadRealField(const CInstance* i, int32_t var, double* out)
{
    switch (g_BuiltinRealField[var]) {
    case kRealFieldX: *out = i->x; return true;
    case kRealFieldY: *out = i->y; return true;
    case kRealFieldXPrevious: *out = i->xprevious; return true;
    case kRealFieldYPrevious: *out = i->yprevious; return true;
    case kRealFieldXStart: *out = i->xstart; return true;
    case kRealFieldYStart: *out = i->ystart; return true;
    case kRealFieldHSpeed: *out = i->hspeed; return true;
    case kRealFieldVSpeed: *out = i->vspeed; return true;
    case kRealFieldDirection: *out = i->direction; return true;
    case kRealFieldSpeed: *out = i->speed; return true;
    case kRealFieldFriction: *out = i->friction; return true;
    case kRealFieldGravity: *out = i->gravity; return true;
    case kRealFieldGravityDirection: *out = i->gravity_direction; return true;
    case kRealFieldImageSpeed: *out = i->image_speed; return true;
    default: return false;  // the room's size is a global built-in, read elsewhere
    }
}
__attribute__((always_inline)) inline bool WriteRealField(CInstance* i, int32_t var, double value)
{
    const float f = float(value);
    switch (g_BuiltinRealField[var]) {
    case kRealFieldX: i->SetPosition(f, i->y); return true;
    case kRealFieldY: i->SetPosition(i->x, f); return true;
    case kRealFieldXPrevious: i->xprevious = f; return true;
    case kRealFieldYPrevious: i->yprevious = f; return true;
    case kRealFieldXStart: i->xstart = f; return true;
    case kRealFieldYStart: i->ystart = f; return true;
    case kRealFieldHSpeed: i->SetHSpeed(f); return true;
    case kRealFieldVSpeed: i->SetVSpeed(f); return true;
    case kRealFieldDirection: i->SetDirection(f); return true;
    case kRealFieldSpeed: i->SetSpeed(f); return true;
    case kRealFieldFriction: i->SetFriction(f); return true;
    case kRealFieldGravity: i->SetGravity(f); return true;
    case kRealFieldGravityDirection: i->gravity_direction = f; return true;
    case kRealFieldImageSpeed: i->image_speed = f; return true;
    default: return false;
    }
}

// A whole variable of self or other as a fused step reads it: a stored real, or a plain-number
// built-in field of an instance (as the single push reads them). *box gets the stored variable
// (null for a built-in field, where a store goes through WriteRealField). False leaves the
// variable to the instructions one by one (other kinds, a getter, a missing variable and its
// error). `at` is the reading instruction (its site's cache).
__attribute__((always_inline)) inline bool SelfReal(KZObjectBase* h, int32_t var, RValue** box, double* out, bool objectStorage,
                                                     int32_t builtinLimit, const IVMScope::BuiltinAccess* builtins, IVMScope* scope,
                                                     const LocalView& lv, intptr_t at)
{
    RValue* s;
    if (objectStorage) {
        if (h->objectKind == OBJECT_KIND_INSTANCE && var < builtinLimit) {
            *box = nullptr;
            return builtins && ReadRealField(static_cast<const CInstance*>(h), var, out);
        }
        s = ObjectSlot(h, var, lv, at, builtinLimit);
    } else {
        s = scope->PlainSlot(h, var);
    }
    *box = s;
    if (!s || (s->kind & kKindMask) != VALUE_REAL) return false;
    *out = s->val;
    return true;
}

// The local the instruction at byte `at` of the running code names: its dense slot in a frame
// whose locals are laid out by the buffer, else its box in the locals object's map. (A frame has
// dense slots only when its buffer laid some out, and preparation gives every word a local step
// runs its slot then, as its byte offset in the id arrays: see LocalIdOf.)
__attribute__((always_inline)) inline RValue* LocalBox(const LocalView& lv, VMExec* run, const uint8_t* code, intptr_t at)
{
    if (RValue* dense = lv.slots) return reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(dense) + VM_AuxAt(lv.ids, at));
    return LocalBoxById(run, code + at + 4);
}
__attribute__((always_inline)) inline RValue* RealLocal(const LocalView& lv, VMExec* run, const uint8_t* code, intptr_t at)
{
    RValue* s = LocalBox(lv, run, code, at);
    return s && (s->kind & kKindMask) == VALUE_REAL ? s : nullptr;
}
// Where the argument the push.v argumentN at byte `at` names lies: its word's aux entry, the
// argument's slot as a byte offset from the frame record, kept for the running scope's first
// argument id (see VM_RebaseArguments). One compare with the record's argEnd tells a slot inside
// the frame's arguments; kVMNoAux, for an id that is no argument of that scope or one above
// kVMArgEntryMax, fails it. (An offset, not an index: the slot is the record plus the entry, with
// no scaling, and the record keeps the end the entry is compared with.)
__attribute__((always_inline)) inline uint32_t ArgumentOffset(const uint8_t* ids, intptr_t at)
{
    return uint32_t(VM_AuxAt(ids, at));
}
// The argument the push.v argumentN at byte `at` names when it holds a real (null otherwise).
inline const RValue* RealArgument(VMExec* run, const uint8_t* ids, intptr_t at)
{
    uint32_t off = ArgumentOffset(ids, at);
    const uint8_t* rec = run->frame;
    if (off >= uint32_t(VM_FRAME_GET(rec, argEnd))) return nullptr;
    const RValue* a = reinterpret_cast<const RValue*>(rec + off);
    return (a->kind & kKindMask) == VALUE_REAL ? a : nullptr;
}
// The element a local array read by int index would copy, when it is a plain number the read can
// take as it is (null sends the read through the general path: not an array, out of range, an
// unowned record, an element holding a reference or an accessor).
__attribute__((always_inline)) inline const RValue* LocalElementToRead(const LocalView& lv, VMExec* run, const uint8_t* code,
                                                                      intptr_t at, int32_t index)
{
    const RValue* box = LocalBox(lv, run, code, at);
    if (!box || (box->kind & kKindMask) != VALUE_ARRAY) return nullptr;
    const ScriptArray* a = box->arr;
    if (!a || a->owner == 0 || uint32_t(index) >= uint32_t(a->length)) return nullptr;
    const RValue* e = &a->items[index];
    return IsPlainNumber(e->kind & kKindMask) ? e : nullptr;
}
// An array record a store may write in place: owned, writable, and not due for a copy (its owner is
// the running frame's, or no one else holds it).
__attribute__((always_inline)) inline bool WritableInPlace(const ScriptArray* a)
{
    return a && a->owner != 0 && !(a->flags & kArrayFlagImmutable) &&
           !(g_ArrayCopyOnWrite && a->owner != Array_CurrentOwner && a->count != 1);
}
// Stores a plain number into element index of a local array in place when the store needs nothing
// else: the record is this frame's (or unshared) so no copy is due, writable, in range, and the
// element holds no reference (no release, no accessor, no write barrier). False: not done.
__attribute__((always_inline)) inline bool LocalElementStore(const LocalView& lv, VMExec* run, const uint8_t* code, intptr_t at,
                                                             const uint8_t* value, int32_t index)
{
    if (!IsPlainNumber(VM_Get<uint32_t>(value + 12) & kKindMask)) return false;
    uint32_t op = VM_Get<uint32_t>(code + at + 4);
    RValue* box = LocalBox(lv, run, code, at);
    if (!box || (box->kind & kKindMask) != VALUE_ARRAY) return false;
    ScriptArray* a = box->arr;
    if (!WritableInPlace(a)) return false;
    if (uint32_t(index) >= uint32_t(a->length)) {
        // A store one past the end, within the item block's room, grows the array in place: the
        // room is real zeros already (a store further on, or one that must reallocate, takes the
        // general path).
        if (index != a->length || index >= a->capacity) return false;
        a->length = index + 1;
    }
    RValue* e = &a->items[index];
    uint32_t ek = e->kind & kKindMask;
    if (!IsPlainNumber(ek) && ek != VALUE_UNDEFINED && ek != VALUE_UNSET) return false;
    VM_StoreValue(e, value, uint32_t(op));
    return true;
}
// x op k for the pushi.e k; add/sub/mul.i.v pair whose arithmetic word is w. (The add, an index
// or a counter's next value, kept on the straight path as RealOp keeps it.)
inline double ArithImm(uint32_t w, double x, double k)
{
    uint32_t op = w >> 24;
    return __builtin_expect(op == 0x0C, 1) ? x + k : op == 0x0D ? x - k : x * k;
}
// The int32 index of a nested access over locals (the shapes of VM_RowIndexLength) as its steps
// would make it from a real local; *at moves past the index. False, nothing done, when the local
// holds no real.
__attribute__((always_inline)) inline bool RowIndex(const LocalView& lv, VMExec* run, const uint8_t* code, intptr_t* at,
                                                    int32_t* index)
{
    const RValue* x = RealLocal(lv, run, code, *at);
    if (!x) return false;
    double v = x->val;
    uint32_t w = VM_Get<uint32_t>(code + *at + 8);
    if ((w >> 24) != 0x07) {
        v = ArithImm(VM_Get<uint32_t>(code + *at + 12), v, double(int16_t(w & 0xFFFF)));
        *at += 8;
    }
    *index = TruncToInt32(v);
    *at += 12;
    return true;
}

// x op y over two reals for the arithmetic opcodes the value steps take (0x08 mul, 0x09 div,
// 0x0C add, 0x0D sub).
inline double ArithReals(uint32_t op, double x, double y)
{
    return op == 0x0C ? x + y : op == 0x0D ? x - y : op == 0x08 ? x * y : x / y;
}
// ---- numbers of any item type --------------------------------------------------------------------
//
// The numeric steps read double and int32 items and values holding a real or a bool (the handlers
// read bools as doubles too); anything else, and every case the handlers report or treat
// specially (division by zero, NaN in a comparison, an int32 left operand of rem with a real
// right one), goes to the handler.

// A numeric operand of item type t at p as a double; false when the step cannot take it.
__attribute__((always_inline)) inline bool NumOperand(uint32_t t, const uint8_t* p, double* d)
{
    if (t == 5) {
        uint32_t k = VM_Get<uint32_t>(p + 12) & kKindMask;
        if (k != VALUE_REAL && k != VALUE_BOOL) return false;
        *d = VM_Get<double>(p);
        return true;
    }
    if (t == 2) {
        *d = double(VM_Get<int32_t>(p));
        return true;
    }
    if (t == 0) {
        *d = VM_Get<double>(p);
        return true;
    }
    return false;
}

// a % b (C's: the sign of a) for b != 0, without a division when |b| is a power of two (x mod 2
// and the like, common in game code: a division costs a dozen cycles or more). b == -1 gives 0.
__attribute__((always_inline)) inline int32_t IntMod(int32_t a, int32_t b)
{
    uint32_t ub = b < 0 ? 0u - uint32_t(b) : uint32_t(b);
    if ((ub & (ub - 1)) == 0) {
        uint32_t ua = a < 0 ? 0u - uint32_t(a) : uint32_t(a);
        uint32_t r = ua & (ub - 1);
        return int32_t(a < 0 ? 0u - r : r);
    }
    return a % b;
}
// a / b truncated for b != 0 and |a| below 2^63, with a shift when |b| is a power of two and a
// 32-bit division when both fit one.
__attribute__((always_inline)) inline int64_t IntQuotient(int64_t a, int64_t b)
{
    uint64_t ub = b < 0 ? 0u - uint64_t(b) : uint64_t(b);
    if ((ub & (ub - 1)) == 0) {
        uint64_t q = (a < 0 ? 0u - uint64_t(a) : uint64_t(a)) >> __builtin_ctzll(ub);
        return (a < 0) != (b < 0) ? -int64_t(q) : int64_t(q);
    }
    if (a == int32_t(a) && b == int32_t(b)) return int32_t(a) / int32_t(b); // b is not -1 here
    return a / b;
}

// fmod(x, y), the real remainder mod gives, computed in integers when both are whole numbers (the
// same result, zero keeping the left operand's sign). False for a right operand the handler
// reports as a division by zero.
__attribute__((always_inline)) inline bool ModReals(double x, double y, double* z)
{
    // Whole operands within int32 (the truncation's round trip gives them back; NaN and anything
    // outside give its minimum, which is only given back by -2^31 itself, where the remainder is
    // exact either way) with a nonzero divisor: the integer remainder.
    int32_t a = TruncToInt32(x), b = TruncToInt32(y);
    if (double(a) == x && double(b) == y && b != 0) {
        // A remainder has the sign of the left operand (zero too), which is x's: no test needed.
        *z = std::copysign(double(IntMod(a, b)), x);
        return true;
    }
    if (!(std::fabs(y) >= 1e-10)) return false;
    *z = std::fmod(x, y);
    return true;
}
// mod of a real by an int32 divisor (an int32 item): ModReals' result where x is whole within
// int32 and k is not 0; false leaves it to the general step (which takes fmod's or the handler's).
__attribute__((always_inline)) inline bool ModRealByInt(double x, int32_t k, double* z)
{
    int32_t a = TruncToInt32(x);
    if (double(a) != x || k == 0) return false;
    *z = std::copysign(double(IntMod(a, k)), x);
    return true;
}

// rem of a real by an int32 divisor (an int32 item): RemReals' result where k is not 0; false leaves
// it to the general step.
__attribute__((always_inline)) inline bool RemRealByInt(double x, int32_t k, double* z)
{
    if (k == 0 || !(std::fabs(x) < 9.0e18)) return false;
    *z = double(IntQuotient(int64_t(x), int64_t(k)));
    return true;
}
// rem of two reals: the quotient of both truncated to int64, as a real. False where the handler
// decides (a right operand below 1 in size, which it reports, or operands beyond int64).
__attribute__((always_inline)) inline bool RemReals(double x, double y, double* z)
{
    if (!(std::fabs(y) >= 1.0) || !(std::fabs(x) < 9.0e18) || !(std::fabs(y) < 9.0e18)) return false;
    *z = double(IntQuotient(int64_t(x), int64_t(y)));
    return true;
}

// The bit instructions (0x0E and, 0x0F or, 0x10 xor, 0x13 shl, 0x14 shr; shr with bit 15 of the word
// clears the sign) over two int32 items: an int32 result, the count of a shift taken mod 32.
// (The bit helpers stay out of line: inlined into every step that does arithmetic they would cost
// the loop's common steps registers and code size.)
__attribute__((noinline)) int32_t IntBits(uint32_t word, int32_t x, int32_t y)
{
    switch (word >> 24) {
    case 0x0E: return x & y;
    case 0x0F: return x | y;
    case 0x10: return x ^ y;
    case 0x13: return int32_t(uint32_t(x) << (y & 31));
    default: return (word & 0x8000) ? (x >> (y & 31)) & 0x7FFFFFFF : x >> (y & 31);
    }
}
// A bit instruction over two int64 operands, the result a real (a shift's count taken mod 64, shr's
// result read unsigned): RealBits once both are truncated. The plain operations are tested one by
// one: a jump table costs the single bit step more than the tests.
__attribute__((always_inline)) inline double IntsBits(uint32_t word, int64_t a, int64_t b)
{
    uint32_t op = word >> 24;
    if (op == 0x0E) return double(a & b);
    if (op == 0x0F) return double(a | b);
    if (op == 0x10) return double(a ^ b);
    if (op == 0x13) return double(int64_t(uint64_t(a) << (b & 63)));
    int64_t v = a >> (b & 63);
    if (word & 0x8000) v &= INT64_MAX;
    return double(uint64_t(v));
}
// IntBits with a left operand that is not an int32 item (a real or bool value, a double item) and
// a right one of any numeric kind: both truncated to int64 (NaN and what is beyond int64 become its
// minimum), the result a real; a shift's count is taken mod 64 and shr's result read unsigned.
__attribute__((noinline)) double RealBits(uint32_t word, double x, double y)
{
    return IntsBits(word, TruncToInt64(x), TruncToInt64(y));
}
// An int32 item (left) with a right operand that is not one: and/or/xor as RealBits; a shift works
// on the int32 (count mod 32) and gives its result as a real.
__attribute__((noinline)) double IntLeftBits(uint32_t word, int32_t x, double y)
{
    uint32_t op = word >> 24;
    if (op != 0x13 && op != 0x14) return RealBits(word, double(x), y);
    int32_t c = int32_t(TruncToInt64(y)) & 31;
    int32_t v = op == 0x13 ? int32_t(uint32_t(x) << c) : x >> c;
    if (op == 0x14 && (word & 0x8000)) v &= 0x7FFFFFFF;
    return double(v);
}

// A bit instruction RealBits makes as it is: all but shr with its sign-clearing flag.
inline bool IsRealBitWord(uint32_t w)
{
    uint32_t op = w >> 24;
    return op == 0x0E || op == 0x0F || op == 0x10 || op == 0x13 || (op == 0x14 && !(w & 0x8000));
}

// x op y over reals for the arithmetic opcodes (0x08 mul, 0x09 div, 0x0A rem, 0x0B mod, 0x0C add,
// 0x0D sub) and the bit ones (0x0E..0x10, 0x13, 0x14); false when the handler must decide.
// The four plain operations are tested one by one before the rest: a jump table costs each step
// more instructions than the tests it replaces.
// (wholeY: y is an int32 constant, pushi.e or push.i, whole by its form: a mod goes straight to
// the integer remainder for a whole x, without testing y.)
__attribute__((always_inline)) inline bool RealOp(uint32_t op, double x, double y, double* z, bool wholeY = false)
{
    if (__builtin_expect(op == 0x0C, 1)) {
        *z = x + y;
        return true;
    }
    if (op == 0x0D) {
        *z = x - y;
        return true;
    }
    if (op == 0x08) {
        *z = x * y;
        return true;
    }
    // mod (common in game code: cycles, parity, wrapping) before the table jump of the rest.
    if (op == 0x0B) return (wholeY && ModRealByInt(x, int32_t(y), z)) || ModReals(x, y, z);
    switch (op) {
    case 0x09: *z = x / y; return true;
    case 0x0A: return RemReals(x, y, z);
    // Bit operations: preparation gives the steps that come here no shr that clears the sign.
    // and/or/xor are RealBits' own few instructions, made here without the call; shifts go out.
    case 0x0E: *z = double(TruncToInt64(x) & TruncToInt64(y)); return true;
    case 0x0F: *z = double(TruncToInt64(x) | TruncToInt64(y)); return true;
    case 0x10: *z = double(TruncToInt64(x) ^ TruncToInt64(y)); return true;
    case 0x13: case 0x14: *z = RealBits(op << 24, x, y); return true;
    default: return false;
    }
}

// Runs expression statement k (see VMExprStep) over the dense local slots, and the statements that
// follow it straight after, from the program preparation laid out for it: the offset after the
// last one stored, or -1 with nothing written when the general path must run statement k (a local
// read that is not a real, a rem or mod the handler reports, a store over a reference; a statement
// after it stops the same way). Every register holds the forms of its value the operations after
// it take: its real and that real truncated as the bit operations take it, so consecutive bit
// operations keep their int64 results (a result beyond 2^53 in size is truncated again from its
// real); the result of the operation before stays in registers. Out of line, with a dispatch per
// operation (threaded), so that the loop's registers and the prediction of its steps stay.
// The offset after the last store before operation o of program p (see RunExprStep), else where
// the turn began: -1 in the first turn (nothing written), loopAt (the first statement) in the
// turns after it.
__attribute__((noinline, cold)) int32_t ExprStopAt(const VMExprStep::Program* p, const uint8_t* o, int32_t loopAt)
{
    const bool later = o >= p->turnOps[0] && o < p->turnOps[kVMExprProgOps];
    for (const uint8_t* q = o; q > (later ? p->turnOps[0] : p->ops[0]);) {
        q -= 4;
        if (q[0] >= kVMExprStore && q[0] < kVMExprTurnEnd) return p->doneAt[q[2]];
    }
    return later ? loopAt : -1;
}
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-crossjumping")))
#endif
__attribute__((noinline)) int32_t RunExprStep(const VMBuffer* buffer, int32_t k, RValue* slots)
{
    double rd[kVMExprProgRegs];
    int64_t ri[kVMExprProgRegs];
    const VMExprStep* steps = buffer->exprSteps;
    const VMExprStep::Program* p = &steps[k].prog;
    const int32_t loopAt = steps[k].localAt[0]; // (the first statement begins with its first local's read)
    const uint8_t* o;
    int64_t a, b, v, lastInt = 0;
    double x, y, last = 0;
    // The loop test after the last statement (see X_END), taken from the program at the first
    // turn's end (tailSlot null until then).
    const RValue* tailSlot = nullptr;
    double tailK = 0;
    Tolerance tolerance;
    uint32_t tailStates = 0, tailJumped = 0;
    int32_t tailInc = 0, turnsAllowed = 0, turnsLeft = 0, tailDone = 0, tailExit = 0;
    o = p->ops[0];
    // The operands: the left one a register or the last result, the right one a register, a
    // constant or the last result (see VMExprStep).
#define EX_INTS(L, R) (a = (L) ? lastInt : ri[o[2]], b = (R) == 1 ? p->intConsts[o[3]] : (R) == 2 ? lastInt : ri[o[3]])
#define EX_REALS(L, R) (x = (L) ? last : rd[o[2]], y = (R) == 1 ? p->consts[o[3]] : (R) == 2 ? last : rd[o[3]])
#if KZ_VM_HAVE_GOTO
#define EX_FORM_LABELS(N, K) &&X_##N##_##K##00, &&X_##N##_##K##01, &&X_##N##_##K##02, &&X_##N##_##K##10, &&X_##N##_##K##11, &&X_END,
#define EX_LABELS(N) EX_FORM_LABELS(N, 0) EX_FORM_LABELS(N, 1) EX_FORM_LABELS(N, 2)
    static const void* const labels[kVMExprCodes] = {
        EX_LABELS(ADD) EX_LABELS(SUB) EX_LABELS(MUL) EX_LABELS(DIV) EX_LABELS(REM) EX_LABELS(MOD)
        EX_LABELS(AND) EX_LABELS(OR) EX_LABELS(XOR) EX_LABELS(SHL) EX_LABELS(SHR) EX_LABELS(SHRC) &&X_END,
        &&X_LOAD_1, &&X_LOAD_2, &&X_LOAD_3, &&X_STORE_0, &&X_STORE_1, &&X_STORE_2, &&X_STORE_3,
        &&X_TURN_STORE_0, &&X_TURN_STORE_1, &&X_TURN_STORE_2, &&X_TURN_STORE_3, &&X_TURN_END_00, &&X_TURN_END_01,
        &&X_TURN_END_10, &&X_TURN_END_11, &&X_TURN_END_20, &&X_TURN_END_21, &&X_TURN_END_30, &&X_TURN_END_31, &&X_TURN_END_40,
        &&X_TURN_END_41,
    };
#define EX_CASE(N, K, L, R, code) X_##N##_##K##L##R:
#define EX_LABEL(name, code) X_##name:
#define EX_NEXT() goto* labels[o[0]]
#else
#define EX_CASE(N, K, L, R, code) case 6 * (3 * (code) + (K)) + 3 * (L) + (R):
#define EX_LABEL(name, code) case code:
#define EX_NEXT() goto dispatch
#endif
    // Where the general path takes over when operation o cannot run here: after the last store
    // before it in this turn (stores leave the offset to this), else where the turn began.
#define EX_STOP()                                                                                                    \
    do {                                                                                                             \
        EX_COUNT_TURNS();                                                                                            \
        return ExprStopAt(p, o, loopAt);                                                                             \
    } while (0)
    // The taken branches of the turns run so far (see X_END), counted as the step hands over.
#define EX_COUNT_TURNS() (g_VMBranchLeft -= uint32_t(turnsAllowed - turnsLeft) * uint32_t(tailInc))
    // Each operation ends in its own copy of the dispatch, its result kept as the last one (as an
    // int64, a real or both) and, when a later operation reads it back, in its registers too.
#define EX_KEEP(K, real, wide)                                                                                       \
    if ((K) != 0) last = (real);                                                                                     \
    if ((K) != 1) lastInt = (wide);                                                                                  \
    if ((K) == 2) {                                                                                                  \
        rd[o[1]] = last;                                                                                             \
        ri[o[1]] = lastInt;                                                                                          \
    }                                                                                                                \
    o += 4;                                                                                                          \
    EX_NEXT()
#define EX_ARITH(N, code, K, L, R, expr)                                                                             \
    EX_CASE(N, K, L, R, code)                                                                                        \
    {                                                                                                                \
        EX_REALS(L, R);                                                                                              \
        double z = (expr);                                                                                           \
        EX_KEEP(K, z, TruncToInt64(z));                                                                              \
    }
    // (The real of an int64 result; its truncation is the result itself within 2^53 in size.)
#define EX_BITS(N, code, K, L, R, expr)                                                                              \
    EX_CASE(N, K, L, R, code)                                                                                        \
    {                                                                                                                \
        EX_INTS(L, R);                                                                                               \
        v = (expr);                                                                                                  \
        EX_KEEP(K, double(v),                                                                                        \
                __builtin_expect(uint64_t(v) + (uint64_t(1) << 53) <= (uint64_t(1) << 54), 1) ? v : TruncToInt64(double(v))); \
    }
    // (shr's result is read unsigned.)
#define EX_SHIFTR(N, code, K, L, R, expr)                                                                            \
    EX_CASE(N, K, L, R, code)                                                                                        \
    {                                                                                                                \
        EX_INTS(L, R);                                                                                               \
        v = (expr);                                                                                                  \
        EX_KEEP(K, double(uint64_t(v)),                                                                              \
                __builtin_expect(uint64_t(v) < (uint64_t(1) << 53), 1) ? v : TruncToInt64(double(uint64_t(v))));    \
    }
    // rem: RemReals over the truncations the registers hold already.
#define EX_REM(N, code, K, L, R, expr)                                                                               \
    EX_CASE(N, K, L, R, code)                                                                                        \
    {                                                                                                                \
        EX_REALS(L, R);                                                                                              \
        EX_INTS(L, R);                                                                                               \
        if (!(std::fabs(y) >= 1.0) || !(std::fabs(x) < 9.0e18) || !(std::fabs(y) < 9.0e18)) EX_STOP();              \
        double z = double(IntQuotient(a, b));                                                                        \
        EX_KEEP(K, z, TruncToInt64(z));                                                                              \
    }
#define EX_MOD(N, code, K, L, R, expr)                                                                               \
    EX_CASE(N, K, L, R, code)                                                                                        \
    {                                                                                                                \
        EX_REALS(L, R);                                                                                              \
        double z;                                                                                                    \
        if (!ModReals(x, y, &z)) EX_STOP();                                                                         \
        EX_KEEP(K, z, TruncToInt64(z));                                                                              \
    }
#define EX_KEPT(M, N, code, K, expr)                                                                                 \
    M(N, code, K, 0, 0, expr) M(N, code, K, 0, 1, expr) M(N, code, K, 0, 2, expr) M(N, code, K, 1, 0, expr)          \
    M(N, code, K, 1, 1, expr)
#define EX_FORMS(M, N, code, expr) EX_KEPT(M, N, code, 0, expr) EX_KEPT(M, N, code, 1, expr) EX_KEPT(M, N, code, 2, expr)
    // A local's load (the forms its reads take: 1 the real, 2 the int64, 3 both), where the chain
    // first reads it; a local that is not a real ends the run before the statement that reads it.
#define EX_LOAD(F)                                                                                                   \
    EX_LABEL(LOAD_##F, kVMExprLoad + (F) - 1)                                                                        \
    {                                                                                                                \
        const RValue& s = *reinterpret_cast<const RValue*>(reinterpret_cast<const uint8_t*>(slots) + p->slotAt[o[1]]); \
        if ((s.kind & kKindMask) != VALUE_REAL) EX_STOP();                                                          \
        if ((F) & 1) rd[o[1]] = s.val;                                                                               \
        if ((F) & 2) ri[o[1]] = TruncToInt64(s.val);                                                                 \
        o += 4;                                                                                                      \
        EX_NEXT();                                                                                                   \
    }
    // A statement's store: the last operation's result, kept in the local's register in the forms
    // the reads after it take (F as above, 0 none).
#define EX_STORE(F)                                                                                                  \
    EX_LABEL(STORE_##F, kVMExprStore + (F))                                                                          \
    {                                                                                                                \
        RValue* ds = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(slots) + p->slotAt[o[1]]);                 \
        if (!HoldsNoReference(ds->kind & kKindMask)) EX_STOP();                                                     \
        VM_PutReal(reinterpret_cast<uint8_t*>(ds), last);                                                            \
        if ((F) & 1) rd[o[1]] = last;                                                                                \
        if ((F) & 2) ri[o[1]] = TruncToInt64(last);                                                                  \
        o += 4;                                                                                                      \
        EX_NEXT();                                                                                                   \
    }
    // The same in a turn after the first (see VMExprStep::Program::turnOps): the slot holds a real
    // already, so only its number changes.
#define EX_TURN_STORE(F)                                                                                             \
    EX_LABEL(TURN_STORE_##F, kVMExprTurnStore + (F))                                                                 \
    {                                                                                                                \
        VM_Put<double>(reinterpret_cast<uint8_t*>(slots) + p->slotAt[o[1]], last);                                   \
        if ((F) & 1) rd[o[1]] = last;                                                                                \
        if ((F) & 2) ri[o[1]] = TruncToInt64(last);                                                                  \
        o += 4;                                                                                                      \
        EX_NEXT();                                                                                                   \
    }
    // The loop's test at a turn's end over the test local's number x (see X_END): the next turn, or
    // the loop's own steps at the jump or the test. C picks the states that lead back (see
    // VMExprStep::Program::turnOps): 0 any set, through DifferenceState; else one compare of the
    // difference, false for NaN as DifferenceState's kNaNState is: 1 below the tolerance, 2 above
    // it, 3 not above it, 4 not below it.
#define EX_TAIL_TEST(C, x)                                                                                           \
    {                                                                                                                \
        bool taken;                                                                                                  \
        if ((C) == 0) {                                                                                              \
            const uint32_t cstate = DifferenceState((x), tailK, tolerance);                                         \
            taken = cstate != kNaNState && ((tailStates >> cstate) & 1);                                             \
        } else {                                                                                                     \
            const double cd = (x) - tailK;                                                                           \
            taken = (C) == 1 ? cd < tolerance.below : (C) == 2 ? cd > tolerance.e : (C) == 3 ? cd <= tolerance.e     \
                                                                                              : cd >= tolerance.below; \
        }                                                                                                            \
        if (taken) {                                                                                                 \
            --turnsLeft;                                                                                             \
            o = p->turnOps[0];                                                                                       \
            EX_NEXT();                                                                                               \
        }                                                                                                            \
        EX_COUNT_TURNS();                                                                                            \
        g_VMBranchLeft -= tailJumped;                                                                                \
        return tailExit;                                                                                             \
    }
    // The end of a turn after the first: the test over the slot (F 0), or over the last result,
    // which the last operation stored into the test's local (F 1).
#define EX_TURN_END(C, F)                                                                                            \
    EX_LABEL(TURN_END_##C##F, kVMExprTurnEnd + 2 * (C) + (F))                                                        \
    {                                                                                                                \
        if (turnsLeft == 0) {                                                                                        \
            EX_COUNT_TURNS();                                                                                        \
            return tailDone;                                                                                         \
        }                                                                                                            \
        if (!(F) && (tailSlot->kind & kKindMask) != VALUE_REAL) {                                                    \
            EX_COUNT_TURNS();                                                                                        \
            g_VMBranchLeft -= tailJumped;                                                                            \
            return tailExit;                                                                                         \
        }                                                                                                            \
        EX_TAIL_TEST(C, (F) ? last : tailSlot->val)                                                                  \
    }
#if KZ_VM_HAVE_GOTO
    EX_NEXT();
#else
dispatch:
    switch (o[0]) {
#endif
    EX_FORMS(EX_ARITH, ADD, VMEX_ADD, x + y)
    EX_FORMS(EX_ARITH, SUB, VMEX_SUB, x - y)
    EX_FORMS(EX_ARITH, MUL, VMEX_MUL, x * y)
    EX_FORMS(EX_ARITH, DIV, VMEX_DIV, x / y)
    EX_FORMS(EX_REM, REM, VMEX_REM, 0)
    EX_FORMS(EX_MOD, MOD, VMEX_MOD, 0)
    EX_FORMS(EX_BITS, AND, VMEX_AND, a & b)
    EX_FORMS(EX_BITS, OR, VMEX_OR, a | b)
    EX_FORMS(EX_BITS, XOR, VMEX_XOR, a ^ b)
    EX_FORMS(EX_BITS, SHL, VMEX_SHL, int64_t(uint64_t(a) << (b & 63)))
    EX_FORMS(EX_SHIFTR, SHR, VMEX_SHR, a >> (b & 63))
    EX_FORMS(EX_SHIFTR, SHRC, VMEX_SHR_CLEAR, (a >> (b & 63)) & INT64_MAX)
    EX_LOAD(1)
    EX_LOAD(2)
    EX_LOAD(3)
    EX_STORE(0)
    EX_STORE(1)
    EX_STORE(2)
    EX_STORE(3)
    EX_TURN_STORE(0)
    EX_TURN_STORE(1)
    EX_TURN_STORE(2)
    EX_TURN_STORE(3)
    EX_TURN_END(0, 0)
    EX_TURN_END(0, 1)
    EX_TURN_END(1, 0)
    EX_TURN_END(1, 1)
    EX_TURN_END(2, 0)
    EX_TURN_END(2, 1)
    EX_TURN_END(3, 0)
    EX_TURN_END(3, 1)
    EX_TURN_END(4, 0)
    EX_TURN_END(4, 1)
#if KZ_VM_HAVE_GOTO
X_END:
#else
    case 18 * VMEX_END:
#endif
    {
        // A loop whose body is these statements and whose test compares a real local with a
        // constant, at the bottom (a taken branch back to the first statement) or at the top (a
        // jump back to it, and the branch out not taken when the first statement follows it): the
        // next turn runs here. The count of taken branches moves as the loop's own steps move it
        // (tailInc a turn: the jump and the taken branch); when they would do more (the count
        // reaching a multiple of 4096, where the loop pumps messages, or a branch limit), or the
        // test decides anything else (the loop's end, NaN, a local that is not a real), the loop
        // takes over at the jump or the test. What the test reads of the program (and the
        // tolerance, which only built-ins change, none of which this runs) is taken at the first
        // turn's end, and so is how many turns may run before the count would reach that multiple
        // (turnsAllowed): the turns after it pay for the test alone (their own end, kVMExprTurnEnd),
        // and their branches are counted when the step hands over (EX_COUNT_TURNS). With no limit
        // on, g_VMBranchLeft - 1 branches may be counted before the multiple, and a step that
        // hands over counts at most that many: g_VMBranchLeft never reaches 0 here.
        const int32_t done = p->doneAt[p->stores - 1];
        if (p->tailTurn == 0 || g_VMBranchLimitOn) return done;
        tailSlot = &slots[p->tailSlot];
        tailK = p->tailK;
        tailStates = p->tailStates;
        tailJumped = p->tailJump >= 0;
        tailInc = int32_t(tailJumped) + (p->tailTurn == 1);
        const int32_t budget = int32_t(g_VMBranchLeft) - 1;
        turnsLeft = turnsAllowed = tailInc ? budget / tailInc : INT32_MAX;
        tailDone = done;
        tailExit = tailJumped ? p->tailJump : done;
        tolerance.Set(Math_Epsilon);
        if (turnsLeft == 0) return tailDone;
        if ((tailSlot->kind & kKindMask) != VALUE_REAL) {
            g_VMBranchLeft -= tailJumped;
            return tailExit;
        }
        EX_TAIL_TEST(0, tailSlot->val)
    }
#if !KZ_VM_HAVE_GOTO
    default: return -1;
    }
#endif
#undef EX_INTS
#undef EX_REALS
#undef EX_LABELS
#undef EX_CASE
#undef EX_NEXT
#undef EX_FORM_LABELS
#undef EX_KEEP
#undef EX_KEPT
#undef EX_ARITH
#undef EX_BITS
#undef EX_SHIFTR
#undef EX_REM
#undef EX_MOD
#undef EX_FORMS
#undef EX_LABEL
#undef EX_LOAD
#undef EX_STORE
#undef EX_TURN_STORE
#undef EX_TAIL_TEST
#undef EX_TURN_END
#undef EX_STOP
#undef EX_COUNT_TURNS
}

// The same over two int32 items (an int32 result; sums and products wrap); false for a zero divisor
// and the one quotient that overflows.
__attribute__((always_inline)) inline bool IntOp(uint32_t op, int32_t x, int32_t y, int32_t* z)
{
    switch (op) {
    case 0x0C: *z = int32_t(uint32_t(x) + uint32_t(y)); return true;
    case 0x0D: *z = int32_t(uint32_t(x) - uint32_t(y)); return true;
    case 0x08: *z = int32_t(uint32_t(x) * uint32_t(y)); return true;
    case 0x09:
    case 0x0A:
    case 0x0B:
        if (y == 0 || (y == -1 && x == INT32_MIN)) return false;
        *z = op == 0x0B ? x % y : x / y;
        return true;
    default: return false;
    }
}

// The result z of a two-operand step over numeric items, in place of both operands (`both` bytes):
// a real value when either operand was a value, else a double item.
__attribute__((always_inline)) inline uint8_t* PlaceNumResult(uint8_t* sp, bool asValue, int32_t both, double z)
{
    if (asValue) {
        sp += both - 16;
        VM_PutReal(sp, z);
    } else {
        sp += both - 8;
        VM_Put<double>(sp, z);
    }
    return sp;
}

// set over two numeric items of the types the word names (right on top): 1 or 0, or -1 when the
// handler must decide. *popped gets the bytes of both operands.
__attribute__((always_inline)) inline int32_t NumCompare(uint32_t word, const uint8_t* sp, const Tolerance& e, int32_t* popped)
{
    uint32_t t1 = (word >> 16) & 15, t2 = (word >> 20) & 15;
    int32_t s1 = g_VMItemSize[t1];
    double r, l;
    if (!NumOperand(t1, sp, &r) || !NumOperand(t2, sp + s1, &l)) return -1;
    *popped = s1 + g_VMItemSize[t2];
    return CompareReals(word, l, r, e);
}

// A string operand of item type t at p (a string item, or a value holding a string); false for
// anything else.
__attribute__((always_inline)) inline bool StringOperand(uint32_t t, const uint8_t* p, SharedString** s)
{
    if (t == 6) {
        *s = VM_Get<SharedString*>(p);
        return true;
    }
    if (t == 5 && (VM_Get<uint32_t>(p + 12) & kKindMask) == VALUE_STRING) {
        *s = VM_Get<SharedString*>(p);
        return true;
    }
    return false;
}
inline bool StringsEqual(const SharedString* a, const SharedString* b)
{
    if (a == b) return true;
    uint32_t la = a ? SharedString_Length(a) : 0, lb = b ? SharedString_Length(b) : 0;
    if (la != lb) return false;
    // Short texts (names, keys, a switch's cases) compared here: a call costs more than they do.
    if (la <= 16) {
        for (uint32_t i = 0; i < la; ++i)
            if (a->text[i] != b->text[i]) return false;
        return true;
    }
    return std::memcmp(a->text, b->text, la) == 0;
}

// The value hook a copy of an object calls. The collector's own hook does nothing without a write
// container, the usual case for a copy onto the stack: that call is skipped.
// Whether a copy of an object calls no hook at all (asked once for copies made together). The
// collector's hook outside a write container is asked first: it is the one a running game has, so
// its answer falls through without a jump; no hook at all (a runner without the collector) comes
// after.
__attribute__((always_inline)) inline bool ObjectCopiesQuiet()
{
    void (*hook)(KZObjectBase*) = g_ValueObjectHooks.copied;
    return __builtin_expect(hook == GC_ObjectCopied && g_GCWriteDepth == 0, 1) || !hook;
}
// (times: the number of copies made at once.)
__attribute__((always_inline)) inline void ObjectCopied(KZObjectBase* o, int times = 1)
{
    if (o && !ObjectCopiesQuiet())
        for (int i = 0; i < times; ++i) g_ValueObjectHooks.copied(o);
}

// The array value hooks for a copy and a release, made inline where the collector's own hooks are
// installed: the copy-on-write count and owner, and the write barrier, which with no write
// container (a copy onto the stack) does nothing but its thread check. Other hooks, a container
// or another thread take the call.
__attribute__((always_inline)) inline void ArrayCopied(ScriptArray* a)
{
    void (*hook)(ScriptArray*) = g_ValueArrayHooks.copied;
    if (__builtin_expect(hook == Array_ValueCopied && g_GCWriteDepth == 0 &&
                             t_GCMainThreadMark == g_GCMainThreadMark.load(std::memory_order_relaxed),
                         1)) {
        Array_CountCopy(a);
    } else if (hook) {
        hook(a);
    }
}
__attribute__((always_inline)) inline void ArrayReleased(ScriptArray* a)
{
    void (*hook)(ScriptArray*) = g_ValueArrayHooks.released;
    if (__builtin_expect(hook == Array_ValueReleased, 1)) {
        Array_CountRelease(a);
    } else if (hook) {
        hook(a);
    }
}

// A copy of s with its reference written straight into a stack slot (the copy's bytes are s's own:
// only the reference is taken apart). Building the value elsewhere and moving it costs a store
// forwarding stall on every push.
__attribute__((always_inline)) inline void StackCopy(uint8_t* p, const RValue* s)
{
    VM_Move16(p, s);
    uint32_t k = s->kind & kKindMask;
    if (k == VALUE_STRING) {
        if (s->str) SharedString_AddRef(s->str);
    } else if (k == VALUE_OBJECT) {
        // The reference the copy stands for (the bytes already lie at p).
        ObjectCopied(s->obj);
    } else if (k == VALUE_ARRAY) {
        if (s->arr) ArrayCopied(s->arr);
    }
}

// Whether a whole-value read of a stored value is its copy with a reference: strings, and objects
// other than property accessors (whose getter the read would call). Numbers take their own path;
// arrays are left to the general read, which records their owner.
inline bool ReadAsIs(const RValue* s)
{
    uint32_t k = s->kind & kKindMask;
    return k == VALUE_STRING || (k == VALUE_OBJECT && (!s->obj || s->obj->objectKind != OBJECT_KIND_PROPERTY));
}

// A member read's copy of the stored value s at p, as the whole-value read makes it, for the kinds
// it copies as they are: numbers, strings, and objects other than property accessors (with their
// reference). Returns the kind copied, or kMemberNotCopied (nothing written) for any other kind.
// The kinds are told apart in the order member reads meet them: reals, then structs and methods
// (one test each), then the rest.
// (quiet: ObjectCopiesQuiet already asked, by a step making other copies too.)
constexpr uint32_t kMemberNotCopied = ~0u;
__attribute__((always_inline)) inline uint32_t MemberCopy(uint8_t* p, const RValue* s, bool quiet = false)
{
    const uint32_t k = s->kind & kKindMask;
    if (__builtin_expect(k == VALUE_REAL, 1)) {
        VM_Move16(p, s);
    } else if (k == VALUE_OBJECT) {
        KZObjectBase* o = s->obj;
        if (o && o->objectKind == OBJECT_KIND_PROPERTY) return kMemberNotCopied;
        VM_Move16(p, s);
        if (!quiet) ObjectCopied(o);
    } else if (IsPlainNumber(k)) {
        VM_Move16(p, s);
    } else if (k == VALUE_STRING) {
        VM_Move16(p, s);
        if (s->str) SharedString_AddRef(s->str);
    } else {
        return kMemberNotCopied;
    }
    return k;
}

// The numeric constant pushed at pc (pushi.e and push.e k, push.i n, push.d d) as a double; *next
// gets the offset of the instruction after it.
__attribute__((always_inline)) inline double ConstantAt(const uint8_t* code, int32_t pc, int32_t* next)
{
    uint32_t cw;
    memcpy(&cw, code + pc, 4);
    if (VM_ShortConstantWord(cw)) {
        *next = pc + 4;
        return double(int16_t(cw & 0xFFFF));
    }
    if (((cw >> 16) & 15) == 2) {
        *next = pc + 8;
        return double(VM_Get<int32_t>(code + pc + 4));
    }
    *next = pc + 12;
    return VM_Get<double>(code + pc + 4);
}

// The offset after the numeric constant pushed at pc (as ConstantAt gives it), through jumps the
// processor predicts rather than a select that waits for the code word.
__attribute__((always_inline)) inline intptr_t ConstantEnd(const uint8_t* code, intptr_t pc)
{
    uint32_t cw;
    memcpy(&cw, code + pc, 4);
    if (__builtin_expect(VM_ShortConstantWord(cw), 1)) return pc + 4;
    __asm__(""); // keeps the three lengths apart (no conditional move)
    if (((cw >> 16) & 15) == 2) return pc + 8;
    __asm__("");
    return pc + 12;
}

// x op= k for the pushi.e k; add/sub/mul.i.v pair at `at`, in place on a real (the stored value is
// the fresh real the arithmetic makes, flags clear).
__attribute__((always_inline)) inline void IncrementInPlace(RValue* s, const uint8_t* at)
{
    uint32_t wk = VM_Get<uint32_t>(at), wa = VM_Get<uint32_t>(at + 4);
    VM_PutReal(reinterpret_cast<uint8_t*>(s), ArithImm(wa, s->val, double(int16_t(wk & 0xFFFF))));
}

// What the loop asks the scope once per change of scope or of its tables (VM_SetScope and the
// built-in variable table invalidate the call-target epoch), instead of once per run.
struct ScopeFacts {
    IVMScope* scope = nullptr;
    uint32_t epoch = 0;
    int32_t argBase = 0;      // argumentN variables are numbered from the first built-in global + 2
    int32_t builtinCount = 0;
    bool objectStorage = false; // see IVMScope::PlainSlotIsObjectStorage
    const IVMScope::BuiltinAccess* builtins = nullptr;
};
ScopeFacts g_scopeFacts;
// The facts asked of a scope met for the first time since the last change: out of line and cold,
// since every reload of the loop's state has a copy of FactsOf and the asking is rare.
__attribute__((noinline, cold)) void AskScopeFacts(IVMScope* scope)
{
    ScopeFacts& f = g_scopeFacts;
    f.scope = scope;
    f.epoch = g_VMCallTargetEpoch;
    f.argBase = scope->BuiltinFirstGlobal() + 2;
    // (Every prepared buffer's argument entries follow the scope the loop runs under: rare, since
    // the base changes only with a scope of other built-ins or a new built-in table.)
    VM_RebaseArguments(f.argBase);
    f.builtinCount = scope->BuiltinCount();
    f.objectStorage = scope->PlainSlotIsObjectStorage();
    f.builtins = scope->BuiltinAccessTable();
}
inline const ScopeFacts& FactsOf(IVMScope* scope)
{
    ScopeFacts& f = g_scopeFacts;
    if (__builtin_expect(f.scope != scope || f.epoch != g_VMCallTargetEpoch, 0)) AskScopeFacts(scope);
    return f;
}

// The element store of pop.v.v self.x[], other.x[] or global.x[] (the int32 index at sp, the
// value below it) into the array held by slot, the variable's own storage: a number, string or
// struct moves into the element (see Array_MoveIntoElement). False, with nothing changed, for
// anything else, which the instruction's general handler does. Out of the loop, where its locals
// would cost the other steps registers.
__attribute__((noinline)) bool MoveIntoElement(RValue* slot, const uint8_t* sp, uint32_t op)
{
    return Array_MoveIntoElement(slot, sp + 4, VM_Get<int32_t>(sp), (op & 0x10000000u) ? 2u : 0u);
}

// One pass of the loop body. Returns the stack pointer when the run's code has ended (or an
// unwinding must leave this run). Goto selects computed-goto dispatch.
//
// The program counter, the instruction number and the code arrays live in locals while inline
// steps run; they are written back to the run record (VM_SYNC) before anything out of line runs
// (a handler, a call, the branch counter's slow path, stack growth) and read again (VM_RELOAD)
// afterwards, since calls and returns switch the record's code. run->start is the start of the
// instruction in progress whenever something out of line can raise.
template <bool Goto>
#if defined(__GNUC__) && !defined(__clang__)
// Each step ends in its own copy of the dispatch (threaded code): merging those tails back into
// one shared jump costs the branch predictor most of what computed goto gains.
__attribute__((optimize("no-crossjumping", "no-gcse", "sched-pressure", "schedule-insns", "ira-region=one")))
#endif
// Placed on a cache-line start: otherwise any change to code linked before it moves the step
// bodies across fetch-block boundaries, and the plain steps' speed moves by 10-20% with it.
__attribute__((aligned(64)))
uint8_t* Loop(VMExec* run, uint8_t* sp)
{
#if KZ_VM_HAVE_GOTO
    static const void* const labels[VMOP_COUNT] = {
        &&L_GENERIC, &&L_PUSHI, &&L_PUSH_I, &&L_PUSH_D, &&L_PUSHLOC, &&L_POPLOC,
        &&L_CONV_IV, &&L_B, &&L_BT, &&L_BF, &&L_CALL_BUILTIN, &&L_CALL_SCRIPT,
        &&L_ARITH_VV, &&L_ARITH_IV, &&L_SET_VV, &&L_PUSH_ARG, &&L_PUSH_SELF, &&L_POP_SELF,
        &&L_PUSHI_CONV, &&L_PUSH_I_CONV, &&L_PUSHI_ARITH, &&L_SET_BT, &&L_SET_BF, &&L_END,
        &&L_INC_LOCAL, &&L_INC_SELF, &&L_LOC_CMP_BR, &&L_ARG_CMP_BR, &&L_ARG_ARITH,
        &&L_CONV_VI, &&L_LOC_INT, &&L_PUSH_LOC_ELEM, &&L_POP_LOC_ELEM, &&L_LOC_ELEM, &&L_STORE_ELEM_LL,
        &&L_ARITH_POPLOC, &&L_INC_CMP_BR, &&L_ACC_LOC_ELEM, &&L_COUNT_UP_LT,
        &&L_RET, &&L_EXIT, &&L_ARG_RET, &&L_ARITH_RET, &&L_CODE_END,
        &&L_ARITH_NUM, &&L_SET_IV, &&L_SET_NUM, &&L_SETN_BT, &&L_SETN_BF, &&L_CONV_NUM, &&L_POPLOC_ITEM,
        &&L_POPZ_V, &&L_DUP_V, &&L_PUSH_GLB, &&L_POP_GLB, &&L_PUSH_STK, &&L_POP_STK,
        &&L_LOCK_CMP_BR, &&L_LOCL_CMP_BR, &&L_LOC_ARITH_K, &&L_LOCL_ARITH, &&L_CONST_POPLOC,
        &&L_PUSH_S, &&L_SET_STR, &&L_CALL_V, &&L_PUSH_BLTN, &&L_CONV_SV, &&L_LOC_MEMBER_GET, &&L_LOC_MEMBER_SET,
        &&L_K_CMP_BR, &&L_LOCS_CMP_BR, &&L_LOC_MOVE, &&L_LOC_ARITH_TOP, &&L_K_LOC_ARITH,
        &&L_SELF_ARITH, &&L_SELFK_CMP_BR, &&L_SELF_BLTN_CMP, &&L_INC_B, &&L_LOC_DUP_MEMBER, &&L_BIT_NUM, &&L_PUSHAF, &&L_PUSHAC, &&L_POPAF, &&L_K_ARITH,
        &&L_DUP_K_CMP_BR, &&L_DUP_S_CMP_BR, &&L_ARGL_CMP_BR,
        &&L_LOC_ROW_ELEM, &&L_LOC_ROW_STORE,
        &&L_GENERIC, // (VMOP_EXPR_POPLOC: its handler runs the statements; see VM_DoExprStatements)
        &&L_POP_ELEM,
        &&L_MOD_IV, &&L_REM_IV, &&L_AND_IV, &&L_OR_IV, &&L_XOR_IV, &&L_SHL_IV, &&L_SHR_IV,
        &&L_GLB_INT, &&L_GLB_ARITH_K, &&L_K9_PUSH_STK, &&L_K9_POP_STK, &&L_ARGK_CMP_BR, &&L_PUSHENV, &&L_POPENV,
        &&L_STR_POPLOC, &&L_ARGL_ARITH, &&L_ARG_LOC_ARITH, &&L_LOC_ARG_ARITH, &&L_K_CMP_JOIN,
        &&L_LOC_MOD_K, &&L_LOC_REM_K, &&L_LOCK_EQ_BR, &&L_INC_B_CMP, &&L_CALL_REAL1, &&L_CALL_REAL2,
        &&L_LOCK_ELEM, &&L_LOC_ELEM_POP, &&L_LOCK_EQ_CHAIN, &&L_ARG_PAIR, &&L_LOC_ARITH_TOP_BR, &&L_LOC_TO_ELEM,
        &&L_K_TO_ELEM, &&L_LOC_ARITH_K_BR, &&L_LOC_ARITH_K_TOP_BR, &&L_LOC_PAIR,
        &&L_LOCL_MUL,
    };
    static_assert(sizeof labels / sizeof labels[0] == VMOP_COUNT, "a label for every dispatch id");
#endif
    const uint8_t* code;
    LocalView lv;
    // Byte offsets in the code, pointer-sized so that indexing the per-word arrays needs no widening.
    intptr_t pc, start;
    Tolerance epsilon; // the comparison tolerance (only built-ins change it: read again after them)
// The instruction number of the one in progress is only needed out of line: it comes from the
// offset map then.
#define VM_SYNC()                                                                                                    \
    do {                                                                                                             \
        run->pc = pc;                                                                                                \
        run->start = start;                                                                                          \
        run->instr = run->buffer->offsetMap[start >> 2] + 1;                                                         \
    } while (0)
// The run's position in buffer rb, kept inside its code.
#define VM_RELOAD_POSITION(rb)                                                                                       \
    do {                                                                                                             \
        pc = run->pc;                                                                                                \
        start = run->start;                                                                                          \
        if (pc > (rb)->size || pc < 0) pc = (rb)->size;                                                              \
        if (start > (rb)->size || start < 0) start = 0;                                                              \
    } while (0)
#define VM_RELOAD_CODE()                                                                                             \
    do {                                                                                                             \
        const VMBuffer* rb = run->buffer;                                                                            \
        code = rb->code;                                                                                             \
        lv = ViewOf(run, rb);                                                                                        \
        VM_RELOAD_POSITION(rb);                                                                                      \
    } while (0)
// The global object, asked of the scope once until something that may change it (see VM_RELOAD_ALL).
// Where the plain slots are object storage it is the collector's global object: while the box
// epoch stays where it was when it was asked for, neither it nor a kept box has moved, and the
// out-of-line work in between leaves both as they were.
#define VM_KNOW_GLOBAL()                                                                                             \
    do {                                                                                                             \
        if (!globalKnown) {                                                                                          \
            uint32_t ge = g_ObjectBoxEpoch.load(std::memory_order_relaxed);                                          \
            if (!(objectStorage && globalObject && ge == globalEpoch)) {                                             \
                globalObject = scope->GlobalObject();                                                                \
                globalEpoch = ge;                                                                                    \
                glbVar = glbVar2 = -1;                                                                               \
            }                                                                                                        \
            globalKnown = true;                                                                                      \
        }                                                                                                            \
    } while (0)
// After anything that may have run a built-in (which may set the tolerance), the tolerance too.
#define VM_RELOAD_ALL()                                                                                              \
    do {                                                                                                             \
        VM_RELOAD_CODE();                                                                                            \
        epsilon.Set(Math_Epsilon);                                                                                   \
        globalKnown = false;                                                                                         \
        {                                                                                                            \
            factsEpoch = g_VMCallTargetEpoch;                                                                        \
            const ScopeFacts& facts = FactsOf(scope);                                                                \
            builtinCount = facts.builtinCount;                                                                       \
            builtinLimit = std::min(10000, builtinCount);                                                            \
            objectStorage = facts.objectStorage;                                                                     \
            builtins = facts.builtins;                                                                               \
        }                                                                                                            \
    } while (0)
// After a built-in call from this run's own step: the call leaves the run's code and frame where
// they were (a script it runs has a run of its own) unless it changed scope or tables, so only
// what a built-in may change is read again: the position (an error under a debugger watch ends
// the run), the locals' storage, the tolerance and the global object (see VM_KNOW_GLOBAL).
#define VM_RELOAD_AFTER_BUILTIN()                                                                                    \
    do {                                                                                                             \
        const VMBuffer* rb = run->buffer;                                                                            \
        if (__builtin_expect(rb->code != code || !lv.Shows(rb) || factsEpoch != g_VMCallTargetEpoch, 0)) {           \
            VM_RELOAD_ALL();                                                                                         \
            break;                                                                                                   \
        }                                                                                                            \
        lv.slots = VM_RunLocalSlots(run);                                                                            \
        VM_RELOAD_POSITION(rb);                                                                                      \
        epsilon.Set(Math_Epsilon);                                                                                   \
        globalKnown = false;                                                                                         \
    } while (0)
// A taken branch (the offset is relative to the branch instruction at `from`), its step ending
// in the dispatch at the target: the count's rare work, when due, runs in the one shared copy
// (branch_count_slow) and dispatches there itself.
#define VM_TAKE_BRANCH(from, w)                                                                                      \
    do {                                                                                                             \
        pc = (from) + VM_BranchOffset(w) * 4;                                                                        \
        VM_COUNT_BRANCH_OR_NEXT();                                                                                   \
    } while (0)
// The same for a step that goes on after the jump with work of its own that must not be skipped
// (a result still to be pushed or decided at the target): its own copy of the rare work.
#define VM_TAKE_BRANCH_GO_ON(from, w)                                                                                \
    do {                                                                                                             \
        pc = (from) + VM_BranchOffset(w) * 4;                                                                        \
        VM_COUNT_BRANCH_THEN((void)0);                                                                               \
    } while (0)
// The count of a taken branch, pc already at its target; when the count's rare work runs (it may run
// anything), `then` follows it (VM_COUNT_BRANCH_OR_NEXT: a step that would go on into the target's
// own work runs the target as its own step instead).
#define VM_COUNT_BRANCH_THEN(then)                                                                                   \
    do {                                                                                                             \
        if (__builtin_expect(VM_CountDownBranch(), 0)) {                                                             \
            VM_SYNC();                                                                                               \
            VM_BranchCountSlow(run);                                                                                 \
            VM_RELOAD_ALL();                                                                                         \
            then;                                                                                                    \
        }                                                                                                            \
    } while (0)
#define VM_COUNT_BRANCH_OR_NEXT()                                                                                    \
    do {                                                                                                             \
        if (__builtin_expect(VM_CountDownBranch(), 0)) goto branch_count_slow;                                       \
    } while (0)
// The constant compare and branch that preparation decoded at the constant's word `at` (see
// VMConstBranch), decided for the real x (the compare's left operand): pop bytes leave the stack
// and the branch becomes the instruction in progress. NaN decides nothing: the code after the
// macro runs.
// The offsets go on from the code words as before (the constant's length decided by predicted
// jumps): a length loaded from the record or the id array puts a load on the way to every next
// offset, which costs more time than the tests it saves.
// (Joined records, kVMConstBranchJoined, are K_CMP_JOIN's alone.)
#define VM_CONST_BRANCH(at, x, pop)                                                                                  \
    do {                                                                                                             \
        const VMConstBranch& cb = VM_ConstBranchAt(lv.ids, (at));                                                    \
        const uint32_t cstate = DifferenceState((x), cb.k, epsilon);                                                 \
        if (__builtin_expect(cstate != kNaNState, 1)) {                                                              \
            sp += (pop);                                                                                             \
            start = ConstantEnd(code, (at)) + 4;                                                                     \
            pc = start + 4;                                                                                          \
            if ((cb.takeMask >> cstate) & 1) VM_TAKE_BRANCH(start, VM_Get<uint32_t>(code + start));                 \
            VM_NEXT_KEEP();                                                                                          \
        }                                                                                                            \
    } while (0)
// The instruction word and operand of the instruction at start, taken again where a step falls
// back to the general path: the steps' fast paths then keep neither in a register.
#define VM_REDECODE()                                                                                                \
    do {                                                                                                             \
        memcpy(&word, code + start, 4);                                                                              \
        operand = code + start + 4;                                                                                  \
    } while (0)
// A fused step whose operands are outside its fast case continues as its first instruction's own
// step (start and pc name that instruction).
#define VM_FALL_BACK(body)                                                                                           \
    do {                                                                                                             \
        VM_REDECODE();                                                                                               \
        goto body;                                                                                                   \
    } while (0)
#define VM_OUT_OF_LINE(expr)                                                                                         \
    do {                                                                                                             \
        VM_REDECODE();                                                                                               \
        VM_SYNC();                                                                                                   \
        sp = (expr);                                                                                                 \
        VM_RELOAD_ALL();                                                                                             \
    } while (0)
// Out of line work that runs no built-in: a script call only enters the callee (its built-ins run
// through this loop's own out-of-line steps, and its return is one), stack growth.
#define VM_OUT_OF_LINE_CODE(expr)                                                                                    \
    do {                                                                                                             \
        VM_REDECODE();                                                                                               \
        VM_SYNC();                                                                                                   \
        sp = (expr);                                                                                                 \
        VM_RELOAD_CODE();                                                                                            \
    } while (0)
// The handler preparation chose for the instruction in progress.
#define VM_HANDLER_CALL() run->buffer->handlers[run->buffer->offsetMap[start >> 2]](word, sp, operand, run)
// The start of a step: the instruction at pc becomes the one in progress. Preparation knows each
// step's first instruction, so most steps name its length (n) and skip decoding it; VM_STEP_ANY
// decodes it from the code word.
#define VM_STEP(n)                                                                                                   \
    do {                                                                                                             \
        start = pc;                                                                                                  \
        memcpy(&word, code + pc, 4);                                                                                 \
        operand = code + pc + 4;                                                                                     \
        pc += (n);                                                                                                   \
    } while (0)
#define VM_STEP_ANY()                                                                                                \
    do {                                                                                                             \
        start = pc;                                                                                                  \
        memcpy(&word, code + pc, 4);                                                                                 \
        operand = code + pc + 4;                                                                                     \
        pc += VM_InstrLength(word);                                                                                  \
    } while (0)
// The dispatch: the id of the word at pc picks the step (the word after the code ends the run).
#if KZ_VM_HAVE_GOTO
#define VM_NEXT()                                                                                                    \
    do {                                                                                                             \
        if constexpr (Goto) goto* labels[lv.ids[pc]];                                                                  \
        else goto next;                                                                                              \
    } while (0)
#else
#define VM_NEXT() goto next
#endif
// The dispatch on the id of the word at pc, read already by the step.
#if KZ_VM_HAVE_GOTO
#define VM_DISPATCH_ID(id)                                                                                           \
    do {                                                                                                             \
        if constexpr (Goto) goto* labels[(id)];                                                                      \
        else goto next;                                                                                              \
    } while (0)
#else
#define VM_DISPATCH_ID(id) goto next
#endif
// The same dispatch: no step checks the room below the stack pointer, since entering a frame made
// room for the deepest layout its code can reach (VMBuffer::stackNeed).
#define VM_NEXT_KEEP() VM_NEXT()
// A fused step whose operands are outside its fast case runs the constant push at pc by itself
// (the steps after it then run one by one): pushi or a push of a 16-bit, 32-bit or real constant,
// the only constants such steps start with.
#define VM_PUSH_CONSTANT_AT_PC()                                                                                     \
    do {                                                                                                             \
        uint32_t cw;                                                                                                 \
        memcpy(&cw, code + pc, 4);                                                                                   \
        if (VM_ShortConstantWord(cw)) goto L_PUSHI;                                                                 \
        if (((cw >> 16) & 15) == 2) goto L_PUSH_I;                                                                   \
        goto L_PUSH_D;                                                                                               \
    } while (0)

    uint32_t word = 0;
    const uint8_t* operand = nullptr;
    IVMScope* const scope = VM_GetScope();
    // The scope's facts (read again after out-of-line work, which may change them).
    int32_t builtinCount, builtinLimit;
    uint32_t factsEpoch; // the call-target epoch they were read at
    bool objectStorage;
    const IVMScope::BuiltinAccess* builtins;
    // The scope's global object, asked for when first needed after out-of-line work.
    KZObjectBase* globalObject = nullptr;
    bool globalKnown = false;
    // The global variables the last two global steps looked up (glbVar the latest, glbVar2 the one
    // before; -1 for none) and their stored boxes, forgotten with the global object: no inline step
    // adds or removes a variable, so a box stays where it is until out-of-line work. Only where the
    // plain slots are the object's own storage (ObjectSlot), whose boxes stay put while they hold
    // the variable. (Two, for a loop over a global array indexed by a global counter.)
    int32_t glbVar = -1, glbVar2 = -1;
    RValue *glbSlot = nullptr, *glbSlot2 = nullptr;
    // The box epoch (g_ObjectBoxEpoch) when the global object was asked for (see VM_KNOW_GLOBAL).
    uint32_t globalEpoch = 0;
// The stored global variable var (see VM_HOLDER_SLOT), from the last global step's when it is the same.
#define VM_GLOBAL_SLOT(var, out)                                                                                     \
    do {                                                                                                             \
        int32_t gv = (var);                                                                                          \
        if (gv == glbVar) {                                                                                          \
            out = glbSlot;                                                                                           \
        } else if (gv == glbVar2) {                                                                                  \
            out = glbSlot2;                                                                                          \
        } else {                                                                                                     \
            out = VM_HOLDER_SLOT(globalObject, gv);                                                                  \
            if (objectStorage) {                                                                                     \
                glbVar2 = glbVar;                                                                                    \
                glbSlot2 = glbSlot;                                                                                  \
                glbVar = gv;                                                                                         \
                glbSlot = out;                                                                                       \
            }                                                                                                        \
        }                                                                                                            \
    } while (0)
// The stored variable var of holder h for the variable site in progress (see ObjectSlot).
#define VM_HOLDER_SLOT(h, var)                                                                                       \
    (objectStorage ? ObjectSlot((h), (var), lv, start, builtinLimit) : scope->PlainSlot((h), (var)))
// A member chain (a.b.c): s, the member the read whose site starts at byte `at` found, is followed
// on while it is an object a member read copies as it is (no accessor) and the read is followed by
// a read of one of its members (pushi.e -9; push.v stack.x, the read's own step kept): s and at
// move to that member and its read's site, so the links between are never copied onto the stack
// (nothing else runs between two links, and a link's copy is only ever the next link's target).
// A link that finds nothing stops the walk at the one before it, copied as its read leaves it:
// the next read's own step then meets the miss (and its error) as it would one by one.
#define VM_MEMBER_CHAIN(s, at)                                                                                       \
    while (((s)->kind & kKindMask) == VALUE_OBJECT && lv.ids[(at) + 8] == VMOP_K9_PUSH_STK &&                       \
           lv.ids[(at) + 12] == VMOP_PUSH_STK) {                                                                     \
        KZObjectBase* const chainHolder = (s)->obj;                                                                  \
        if (!chainHolder || chainHolder->objectKind == OBJECT_KIND_PROPERTY) break;                                  \
        const intptr_t chainAt = (at) + 12;                                                                          \
        const int32_t chainVar = VM_Get<int32_t>(code + chainAt + 4) & 0x07FFFFFF;                                   \
        const RValue* const chainNext = objectStorage ? ObjectSlot(chainHolder, chainVar, lv, chainAt, builtinLimit) \
                                                      : scope->PlainSlot(chainHolder, chainVar);                     \
        if (!chainNext) break;                                                                                       \
        (s) = chainNext;                                                                                             \
        (at) = chainAt;                                                                                              \
    }
// The end of a member chain that is stored into (a.b.c.n = value): m, the struct the walk above
// ended at by the read whose site starts at byte `at`, followed by pushi.e -9; pop.v.v stack.x (the
// store's own step kept), with a number `valueAt` bytes above sp stored over a number (or nothing
// yet) of m, as the store would leave it with m pushed: `drop` bytes leave the stack. Otherwise
// nothing is done (m is then copied and the store runs as its own step).
#define VM_MEMBER_CHAIN_STORE(m, at, valueAt, drop)                                                                  \
    do {                                                                                                             \
        if (((m)->kind & kKindMask) == VALUE_OBJECT && lv.ids[(at) + 8] == VMOP_K9_POP_STK &&                       \
            lv.ids[(at) + 12] == VMOP_POP_STK && IsPlainNumber(VM_Get<uint32_t>(sp + (valueAt) + 12) & kKindMask)) { \
            KZObjectBase* const storeHolder = (m)->obj;                                                              \
            if (storeHolder && storeHolder->objectKind != OBJECT_KIND_PROPERTY) {                                    \
                const intptr_t storeAt = (at) + 12;                                                                  \
                const int32_t storeOp = VM_Get<int32_t>(code + storeAt + 4);                                         \
                RValue* const storeSlot = objectStorage                                                              \
                                              ? ObjectSlot(storeHolder, storeOp & 0x07FFFFFF, lv, storeAt, builtinLimit) \
                                              : scope->PlainSlot(storeHolder, storeOp & 0x07FFFFFF);                 \
                if (HoldsNoReference(storeSlot ? storeSlot->kind & kKindMask : VALUE_ARRAY)) {                       \
                    VM_StoreValue(storeSlot, sp + (valueAt), uint32_t(storeOp));                                     \
                    sp += (drop);                                                                                    \
                    start = storeAt;                                                                                 \
                    pc = storeAt + 8;                                                                                \
                    VM_NEXT_KEEP();                                                                                  \
                }                                                                                                    \
            }                                                                                                        \
        }                                                                                                            \
    } while (0)
// SelfReal for the variable site in progress.
#define VM_SELF_REAL(h, var, box, out)                                                                               \
    SelfReal((h), (var), (box), (out), objectStorage, builtinLimit, builtins, scope, lv, start)
// The real z stored straight into the whole local the pop.v.v at pc names when the local holds a
// number or nothing yet (what the store does with z pushed), the step after the store next;
// otherwise nothing is done.
#define VM_REAL_INTO_LOCAL_AT_PC(z)                                                                                  \
    do {                                                                                                             \
        RValue* ls = LocalBox(lv, run, code, pc);                                                                    \
        if (ls && (__builtin_expect(IsRealOrUnsetKind(ls->kind), 1) || HoldsNoReference(ls->kind & kKindMask))) {    \
            VM_PutReal(reinterpret_cast<uint8_t*>(ls), (z));                                                         \
            start = pc;                                                                                              \
            pc += 8;                                                                                                 \
            VM_NEXT_KEEP();                                                                                          \
        }                                                                                                            \
    } while (0)
// The real z a step over an argument and a local made, the instruction after it at `next`: a
// whole local stored next takes z straight (as in VM_ARITH_RESULT), otherwise z is pushed. (Such
// a result mostly ends a statement or an expression returned, where the chain's other steps do
// not follow.)
#define VM_REAL_INTO_LOCAL_OR_PUSH(z, next)                                                                          \
    do {                                                                                                             \
        pc = (next);                                                                                                 \
        if (lv.ids[pc] == VMOP_POPLOC && VM_Get<int32_t>(code + pc + 4) < 0) VM_REAL_INTO_LOCAL_AT_PC(z);         \
        sp -= 16;                                                                                                    \
        VM_PutReal(sp, (z));                                                                                         \
        VM_NEXT();                                                                                                   \
    } while (0)
// The real z an arithmetic step made, the instruction after it at `next`: a whole local stored
// next takes z straight (when it holds a number or nothing yet), a constant compared next
// decides its branch with z, and so on down the chain; otherwise z is pushed and the next step runs
// as it is. A step that takes no part in the chain (a call or a push after the result) is told by
// the table kArithResultTakes after the first three tests, not by the chain's every compare.
#define VM_ARITH_RESULT(z, next) VM_ARITH_RESULT_TO(z, next, true)
// The same for a result that mostly goes on within its expression, to a compare, an index, a switch
// or more arithmetic, and seldom to a call: a remainder or quotient (mod, rem), and a value op k
// (a member, an element or a call's result and a constant). The chain's steps are tested one by
// one, with no table test before them.
#define VM_INNER_ARITH_RESULT(z, next) VM_ARITH_RESULT_TO(z, next, false)
#define VM_ARITH_RESULT_TO(z, next, tableFirst)                                                                      \
    do {                                                                                                             \
        pc = (next);                                                                                                 \
        uint8_t nid = lv.ids[pc];                                                                                      \
        if (nid == VMOP_POPLOC) {                                                                                    \
            if (VM_Get<int32_t>(code + pc + 4) < 0) {                                                                \
                VM_REAL_INTO_LOCAL_AT_PC(z);                                                                         \
            }                                                                                                        \
        } else if (nid == VMOP_K_CMP_BR) {                                                                           \
            VM_CONST_BRANCH(pc, (z), 0);                                                                             \
        } else if (nid == VMOP_CONV_VI) {                                                                            \
            /* an index: its int32 straight away */                                                                  \
            start = pc;                                                                                              \
            pc += 4;                                                                                                 \
            sp -= 4;                                                                                                 \
            VM_Put<int32_t>(sp, TruncToInt32(z));                                                                    \
            VM_NEXT();                                                                                               \
        } else if ((tableFirst) && !kArithResultTakes[nid]) {                                                        \
            /* (a step that takes no part here, a call or a push: one test, not the chain's) */                      \
        } else if ((nid == VMOP_ARITH_VV || nid == VMOP_ARITH_POPLOC) &&                                             \
                   (VM_Get<uint32_t>(sp + 12) & kKindMask) == VALUE_REAL) {                                          \
            /* value op z with the value on top the left operand: in its slot, or into the local */                  \
            /* stored right after it. */                                                                             \
            double aw;                                                                                               \
            if (RealOp(uint32_t(code[pc + 3]), VM_Get<double>(sp), (z), &aw)) {                                      \
                start = pc;                                                                                          \
                pc += 4;                                                                                             \
                if (nid == VMOP_ARITH_POPLOC) {                                                                      \
                    RValue* as = LocalBox(lv, run, code, pc);                                                        \
                    uint32_t ak = as ? as->kind & kKindMask : VALUE_ARRAY;                                           \
                    if (HoldsNoReference(ak)) {                                                                      \
                        VM_PutReal(reinterpret_cast<uint8_t*>(as), aw);                                              \
                        sp += 16;                                                                                    \
                        start = pc;                                                                                  \
                        pc += 8;                                                                                     \
                        VM_NEXT_KEEP();                                                                              \
                    }                                                                                                \
                }                                                                                                    \
                VM_PutReal(sp, aw);                                                                                  \
                VM_NEXT_KEEP();                                                                                      \
            }                                                                                                        \
        } else if (uint32_t(nid) - VMOP_BIT_NUM <= uint32_t(VMOP_DUP_K_CMP_BR - VMOP_BIT_NUM)) {                     \
            /* (the ids below in one test: steps that take no part here pay one compare) */                          \
            if (nid == VMOP_K_ARITH) {                                                                               \
                /* z op k: the result goes on the same way */                                                        \
                int32_t kat;                                                                                         \
                double kk = ConstantAt(code, pc, &kat);                                                              \
                if (RealOp(uint32_t(code[kat + 3]), (z), kk, &chainZ)) {                                             \
                    start = kat;                                                                                     \
                    pc = kat + 4;                                                                                    \
                    goto arith_chain;                                                                                \
                }                                                                                                    \
            } else if (nid == VMOP_BIT_NUM && code[pc + 2] == 0x55 && IsRealBitWord(VM_Get<uint32_t>(code + pc)) &&  \
                       (VM_Get<uint32_t>(sp + 12) & kKindMask) == VALUE_REAL) {                                      \
                /* value op z over the real value on top: the result goes on the same way */                         \
                chainZ = RealBits(VM_Get<uint32_t>(code + pc), VM_Get<double>(sp), (z));                             \
                sp += 16;                                                                                            \
                start = pc;                                                                                          \
                pc += 4;                                                                                             \
                goto arith_chain;                                                                                    \
            } else if (nid == VMOP_DUP_K_CMP_BR) {                                                                   \
                /* a switch on z: its case tests without a dispatch */                                               \
                sp -= 16;                                                                                            \
                VM_PutReal(sp, (z));                                                                                 \
                goto L_DUP_K_CMP_BR;                                                                                 \
            }                                                                                                        \
        } else if (nid == VMOP_POP_GLB) {                                                                            \
            /* a global store: one copy for every result (chain_global) */                                           \
            chainZ = (z);                                                                                            \
            goto chain_global;                                                                                       \
        }                                                                                                            \
        /* (pc is still at next: the id read above dispatches) */                                                    \
        sp -= 16;                                                                                                    \
        VM_PutReal(sp, (z));                                                                                         \
        VM_DISPATCH_ID(nid);                                                                                         \
    } while (0)
// x op k, with the constant and the arithmetic instruction after pc: the real result goes on as an
// arithmetic step's result does; falls through when the operation is not one over two reals.
#define VM_REAL_OP_CONSTANT(x)                                                                                       \
    do {                                                                                                             \
        int32_t at;                                                                                                  \
        double k = ConstantAt(code, pc, &at), z;                                                                     \
        if (RealOp(uint32_t(code[at + 3]), (x), k, &z, at - pc < 12)) {                                              \
            start = at;                                                                                              \
            VM_ARITH_RESULT(z, at + 4);                                                                              \
        }                                                                                                            \
    } while (0)
// The real z a single arithmetic step made, its operands gone from the stack and pc at the next
// instruction: a whole local stored next takes z straight when it holds a number or nothing yet
// (what the store would do with the pushed real), saving the push, the store's own dispatch and
// its kind tests; otherwise z is pushed.
#define VM_REAL_RESULT(z)                                                                                            \
    do {                                                                                                             \
        uint8_t rid = lv.ids[pc];                                                                                   \
        if (rid == VMOP_POPLOC && VM_Get<int32_t>(code + pc + 4) < 0) {                                              \
            VM_REAL_INTO_LOCAL_AT_PC(z);                                                                             \
        }                                                                                                            \
        sp -= 16;                                                                                                    \
        VM_PutReal(sp, (z));                                                                                         \
        VM_DISPATCH_ID(rid);                                                                                         \
    } while (0)
// The result (0 or 1) of a single comparison, its operands gone from the stack and pc at the next
// instruction: a bt or bf there is decided from the register (its step's pop and dispatch saved),
// and so is one a b leads to (the join of a short-circuit && or ||, where both sides' results
// meet a single test); otherwise the bool item is pushed.
#define VM_COMPARE_RESULT(res)                                                                                       \
    do {                                                                                                             \
        uint8_t bid = lv.ids[pc];                                                                                   \
        if (bid == VMOP_B) {                                                                                         \
            joinRes = (res);                                                                                         \
            goto compare_join;                                                                                       \
        }                                                                                                            \
        static_assert(VMOP_BF == VMOP_BT + 1, "bt and bf told apart by one subtraction");                           \
        if (uint32_t(bid) - VMOP_BT <= 1) {                                                                          \
            start = pc;                                                                                              \
            pc += 4;                                                                                                 \
            /* bt (0) is taken on true, bf (1) on false */                                                           \
            if ((uint32_t(res) ^ (uint32_t(bid) - VMOP_BT)) != 0) VM_TAKE_BRANCH(start, VM_Get<uint32_t>(code + start)); \
            VM_NEXT_KEEP();                                                                                          \
        }                                                                                                            \
        sp -= 4;                                                                                                     \
        VM_Put<int32_t>(sp, (res));                                                                                  \
        VM_DISPATCH_ID(bid);                                                                                         \
    } while (0)
// The real y a step made or read without pushing it, the right operand of the set.v.v cmp; bt/bf
// at pc (nid, its id, SET_BT or SET_BF): with a real left operand `leftAt` bytes above sp the
// branch is decided here, `drop` bytes leaving the stack, as the pair's own step would decide it
// with y pushed. Anything else (another kind on the left, NaN, another step next) goes on after
// the macro.
#define VM_REAL_SET_BRANCH(nid, leftAt, y, drop)                                                                     \
    do {                                                                                                             \
        static_assert(VMOP_SET_BF == VMOP_SET_BT + 1, "the pair's bt and bf told apart by one subtraction");        \
        const uint32_t bsel = uint32_t(nid) - VMOP_SET_BT;                                                           \
        if (bsel <= 1 && (VM_Get<uint32_t>(sp + (leftAt) + 12) & kKindMask) == VALUE_REAL) {                         \
            const int32_t sres = CompareReals(VM_Get<uint32_t>(code + pc), VM_Get<double>(sp + (leftAt)), (y), epsilon); \
            if (sres >= 0) {                                                                                         \
                sp += (drop);                                                                                        \
                start = pc + 4;                                                                                      \
                pc += 8;                                                                                             \
                /* bt (0) is taken on true, bf (1) on false */                                                       \
                if ((uint32_t(sres) ^ bsel) != 0) VM_TAKE_BRANCH(start, VM_Get<uint32_t>(code + start));             \
                VM_NEXT_KEEP();                                                                                      \
            }                                                                                                        \
        }                                                                                                            \
    } while (0)
// A plain-number element e of a local array a step has read, pc at the step after the read: a
// constant compared next, or a real on the stack compared with it (x < a[i]), decides its branch
// without the element pushed; a whole local stored next that holds a number or nothing yet takes
// the element as the store would take it pushed, and so does an element of a local array stored
// next at an index over a local (a[j] = a[j + 1]) that the store writes in place; otherwise its
// copy is pushed.
#define VM_ELEMENT_READ_RESULT(e)                                                                                    \
    do {                                                                                                             \
        const uint8_t eid = lv.ids[pc];                                                                              \
        if (((e)->kind & kKindMask) == VALUE_REAL) {                                                                 \
            if (eid == VMOP_K_CMP_BR) VM_CONST_BRANCH(pc, (e)->val, 0);                                              \
            VM_REAL_SET_BRANCH(eid, 0, (e)->val, 16);                                                                \
        }                                                                                                            \
        if (eid == VMOP_POPLOC) {                                                                                    \
            /* t = a[i]: into a whole local holding a number or nothing yet, as the store copies it */               \
            const int32_t eop = VM_Get<int32_t>(code + pc + 4);                                                      \
            RValue* ls = eop < 0 ? LocalBox(lv, run, code, pc) : nullptr;                                            \
            if (ls && HoldsNoReference(ls->kind & kKindMask)) {                                                      \
                VM_StoreValue(ls, (e), uint32_t(eop));                                                               \
                start = pc;                                                                                          \
                pc += 8;                                                                                             \
                VM_NEXT_KEEP();                                                                                      \
            }                                                                                                        \
        } else if (eid == VMOP_LOC_ELEM_POP) {                                                                       \
            /* b[j] = a[i]: stored where the store would put it pushed (the stores never move an item */             \
            /* block, so e stays valid over the store's tests) */                                                    \
            intptr_t sat = pc;                                                                                       \
            int32_t sindex;                                                                                          \
            if (RowIndex(lv, run, code, &sat, &sindex) &&                                                            \
                LocalElementStore(lv, run, code, sat, reinterpret_cast<const uint8_t*>(e), sindex)) {                \
                start = sat;                                                                                         \
                pc = sat + 8;                                                                                        \
                VM_NEXT_KEEP();                                                                                      \
            }                                                                                                        \
        }                                                                                                            \
        sp -= 16;                                                                                                    \
        VM_Move16(sp, static_cast<const void*>(e));                                                                  \
        VM_DISPATCH_ID(eid);                                                                                         \
    } while (0)
    // Shared tails of the compare-and-branch steps.
    const RValue* cmpValue = nullptr;
    bool branchOnTrue = false;
    double chainZ = 0; // an arithmetic result handed on to the step after it (arith_chain)
    int32_t joinRes = 0; // a comparison's result carried over a b (compare_join)
    VM_RELOAD_ALL();

#if KZ_VM_HAVE_GOTO
    if constexpr (Goto) VM_NEXT();
#endif
next: __attribute__((unused));
    switch (lv.ids[pc]) {
    case VMOP_PUSHI: goto L_PUSHI;
    case VMOP_PUSH_I: goto L_PUSH_I;
    case VMOP_PUSH_D: goto L_PUSH_D;
    case VMOP_PUSHLOC: goto L_PUSHLOC;
    case VMOP_POPLOC: goto L_POPLOC;
    case VMOP_CONV_IV: goto L_CONV_IV;
    case VMOP_B: goto L_B;
    case VMOP_BT: goto L_BT;
    case VMOP_BF: goto L_BF;
    case VMOP_CALL_BUILTIN: goto L_CALL_BUILTIN;
    case VMOP_CALL_SCRIPT: goto L_CALL_SCRIPT;
    case VMOP_ARITH_VV: goto L_ARITH_VV;
    case VMOP_ARITH_IV: goto L_ARITH_IV;
    case VMOP_SET_VV: goto L_SET_VV;
    case VMOP_PUSH_ARG: goto L_PUSH_ARG;
    case VMOP_PUSH_SELF: goto L_PUSH_SELF;
    case VMOP_POP_SELF: goto L_POP_SELF;
    case VMOP_PUSHI_CONV: goto L_PUSHI_CONV;
    case VMOP_PUSH_I_CONV: goto L_PUSH_I_CONV;
    case VMOP_PUSHI_ARITH: goto L_PUSHI_ARITH;
    case VMOP_SET_BT: goto L_SET_BT;
    case VMOP_SET_BF: goto L_SET_BF;
    case VMOP_END: goto L_END;
    case VMOP_INC_LOCAL: goto L_INC_LOCAL;
    case VMOP_INC_SELF: goto L_INC_SELF;
    case VMOP_LOC_CMP_BR: goto L_LOC_CMP_BR;
    case VMOP_ARG_CMP_BR: goto L_ARG_CMP_BR;
    case VMOP_ARG_ARITH: goto L_ARG_ARITH;
    case VMOP_CONV_VI: goto L_CONV_VI;
    case VMOP_LOC_INT: goto L_LOC_INT;
    case VMOP_PUSH_LOC_ELEM: goto L_PUSH_LOC_ELEM;
    case VMOP_POP_LOC_ELEM: goto L_POP_LOC_ELEM;
    case VMOP_LOC_ELEM: goto L_LOC_ELEM;
    case VMOP_STORE_ELEM_LL: goto L_STORE_ELEM_LL;
    case VMOP_ARITH_POPLOC: goto L_ARITH_POPLOC;
    case VMOP_INC_CMP_BR: goto L_INC_CMP_BR;
    case VMOP_ACC_LOC_ELEM: goto L_ACC_LOC_ELEM;
    case VMOP_COUNT_UP_LT: goto L_COUNT_UP_LT;
    case VMOP_RET: goto L_RET;
    case VMOP_EXIT: goto L_EXIT;
    case VMOP_ARG_RET: goto L_ARG_RET;
    case VMOP_ARITH_RET: goto L_ARITH_RET;
    case VMOP_CODE_END: goto L_CODE_END;
    case VMOP_ARITH_NUM: goto L_ARITH_NUM;
    case VMOP_SET_IV: goto L_SET_IV;
    case VMOP_SET_NUM: goto L_SET_NUM;
    case VMOP_SETN_BT: goto L_SETN_BT;
    case VMOP_SETN_BF: goto L_SETN_BF;
    case VMOP_CONV_NUM: goto L_CONV_NUM;
    case VMOP_POPLOC_ITEM: goto L_POPLOC_ITEM;
    case VMOP_POPZ_V: goto L_POPZ_V;
    case VMOP_DUP_V: goto L_DUP_V;
    case VMOP_PUSH_GLB: goto L_PUSH_GLB;
    case VMOP_POP_GLB: goto L_POP_GLB;
    case VMOP_PUSH_STK: goto L_PUSH_STK;
    case VMOP_POP_STK: goto L_POP_STK;
    case VMOP_LOCK_CMP_BR: goto L_LOCK_CMP_BR;
    case VMOP_LOCL_CMP_BR: goto L_LOCL_CMP_BR;
    case VMOP_LOC_ARITH_K: goto L_LOC_ARITH_K;
    case VMOP_LOCL_ARITH: goto L_LOCL_ARITH;
    case VMOP_CONST_POPLOC: goto L_CONST_POPLOC;
    case VMOP_PUSH_S: goto L_PUSH_S;
    case VMOP_SET_STR: goto L_SET_STR;
    case VMOP_CALL_V: goto L_CALL_V;
    case VMOP_PUSH_BLTN: goto L_PUSH_BLTN;
    case VMOP_CONV_SV: goto L_CONV_SV;
    case VMOP_LOC_MEMBER_GET: goto L_LOC_MEMBER_GET;
    case VMOP_LOC_MEMBER_SET: goto L_LOC_MEMBER_SET;
    case VMOP_K_CMP_BR: goto L_K_CMP_BR;
    case VMOP_LOCS_CMP_BR: goto L_LOCS_CMP_BR;
    case VMOP_LOC_MOVE: goto L_LOC_MOVE;
    case VMOP_LOC_ARITH_TOP: goto L_LOC_ARITH_TOP;
    case VMOP_K_LOC_ARITH: goto L_K_LOC_ARITH;
    case VMOP_SELF_ARITH: goto L_SELF_ARITH;
    case VMOP_SELFK_CMP_BR: goto L_SELFK_CMP_BR;
    case VMOP_SELF_BLTN_CMP: goto L_SELF_BLTN_CMP;
    case VMOP_INC_B: goto L_INC_B;
    case VMOP_LOC_DUP_MEMBER: goto L_LOC_DUP_MEMBER;
    case VMOP_BIT_NUM: goto L_BIT_NUM;
    case VMOP_PUSHAF: goto L_PUSHAF;
    case VMOP_PUSHAC: goto L_PUSHAC;
    case VMOP_POPAF: goto L_POPAF;
    case VMOP_K_ARITH: goto L_K_ARITH;
    case VMOP_DUP_K_CMP_BR: goto L_DUP_K_CMP_BR;
    case VMOP_DUP_S_CMP_BR: goto L_DUP_S_CMP_BR;
    case VMOP_ARGL_CMP_BR: goto L_ARGL_CMP_BR;
    case VMOP_LOC_ROW_ELEM: goto L_LOC_ROW_ELEM;
    case VMOP_LOC_ROW_STORE: goto L_LOC_ROW_STORE;
    case VMOP_POP_ELEM: goto L_POP_ELEM;
    case VMOP_MOD_IV: goto L_MOD_IV;
    case VMOP_REM_IV: goto L_REM_IV;
    case VMOP_AND_IV: goto L_AND_IV;
    case VMOP_OR_IV: goto L_OR_IV;
    case VMOP_XOR_IV: goto L_XOR_IV;
    case VMOP_SHL_IV: goto L_SHL_IV;
    case VMOP_SHR_IV: goto L_SHR_IV;
    case VMOP_GLB_INT: goto L_GLB_INT;
    case VMOP_GLB_ARITH_K: goto L_GLB_ARITH_K;
    case VMOP_K9_PUSH_STK: goto L_K9_PUSH_STK;
    case VMOP_K9_POP_STK: goto L_K9_POP_STK;
    case VMOP_ARGK_CMP_BR: goto L_ARGK_CMP_BR;
    case VMOP_PUSHENV: goto L_PUSHENV;
    case VMOP_POPENV: goto L_POPENV;
    case VMOP_STR_POPLOC: goto L_STR_POPLOC;
    case VMOP_ARGL_ARITH: goto L_ARGL_ARITH;
    case VMOP_ARG_LOC_ARITH: goto L_ARG_LOC_ARITH;
    case VMOP_LOC_ARG_ARITH: goto L_LOC_ARG_ARITH;
    case VMOP_K_CMP_JOIN: goto L_K_CMP_JOIN;
    case VMOP_LOC_MOD_K: goto L_LOC_MOD_K;
    case VMOP_LOC_REM_K: goto L_LOC_REM_K;
    case VMOP_LOCK_EQ_BR: goto L_LOCK_EQ_BR;
    case VMOP_INC_B_CMP: goto L_INC_B_CMP;
    case VMOP_CALL_REAL1: goto L_CALL_REAL1;
    case VMOP_CALL_REAL2: goto L_CALL_REAL2;
    case VMOP_LOCK_ELEM: goto L_LOCK_ELEM;
    case VMOP_LOC_ELEM_POP: goto L_LOC_ELEM_POP;
    case VMOP_LOCK_EQ_CHAIN: goto L_LOCK_EQ_CHAIN;
    case VMOP_ARG_PAIR: goto L_ARG_PAIR;
    case VMOP_LOC_ARITH_TOP_BR: goto L_LOC_ARITH_TOP_BR;
    case VMOP_LOC_TO_ELEM: goto L_LOC_TO_ELEM;
    case VMOP_K_TO_ELEM: goto L_K_TO_ELEM;
    case VMOP_LOC_ARITH_K_BR: goto L_LOC_ARITH_K_BR;
    case VMOP_LOC_ARITH_K_TOP_BR: goto L_LOC_ARITH_K_TOP_BR;
    case VMOP_LOC_PAIR: goto L_LOC_PAIR;
    case VMOP_LOCL_MUL: goto L_LOCL_MUL;
    default: goto L_GENERIC;
    }

L_END:
    // The run's code has ended. Only the position goes back to the record: what reads the record
    // after the end (the return to a caller, the result of a ret or exit) takes the pc, or the
    // position the ret or exit handler left there itself. Keeping the step's start for this would
    // keep it alive across every dispatch, where it costs one of the few registers the loop has.
    run->pc = int32_t(pc);
    return sp;
L_GENERIC:
    VM_STEP_ANY();
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
L_INC_LOCAL: {
    // pushloc.v x; pushi.e k; add/sub/mul.i.v; pop.v.v local.x over a real local: updated in place.
    VM_STEP(8);
    if (RValue* s = RealLocal(lv, run, code, start)) {
        IncrementInPlace(s, code + pc);
        pc += 16;
        VM_NEXT_KEEP();
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_INC_CMP_BR:
    // x op= k, then x against a constant deciding the branch: a counted loop's step.
    VM_STEP(8);
    if (RValue* s = RealLocal(lv, run, code, start)) {
        IncrementInPlace(s, code + pc);
        // The comparison run starts 24 bytes on; it continues as that run's own step would.
        pc = start + 24;
        VM_STEP(8);
        cmpValue = s;
        goto cmp_constant;
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
L_INC_B: {
    // x op= k; b back to the loop's test: the increment and the jump in one step, then the test's
    // own step entered directly when it is a compare of locals (no dispatch in between).
    VM_STEP(8);
    RValue* s = RealLocal(lv, run, code, start);
    if (!s) VM_FALL_BACK(L_PUSHLOC_BODY);
    IncrementInPlace(s, code + pc);
    const uint32_t incremented = VM_Get<uint32_t>(operand);
    start += 24;
    pc = start + VM_BranchOffset(VM_Get<uint32_t>(code + start)) * 4;
    VM_COUNT_BRANCH_OR_NEXT();
    uint8_t test = lv.ids[pc];
    if (test == VMOP_LOCK_CMP_BR) {
        // The test reads the local just incremented (the same operand): the real it now holds
        // decides it, without finding the local again. NaN leaves it to the test's own step.
        if (VM_Get<uint32_t>(code + pc + 4) == incremented) {
            start = pc;
            pc += 8;
            VM_CONST_BRANCH(pc, s->val, 0);
            pc = start;
        }
        goto L_LOCK_CMP_BR;
    }
    if (test == VMOP_LOCL_CMP_BR) goto L_LOCL_CMP_BR;
    VM_NEXT_KEEP();
}
L_INC_B_CMP: {
    // x += k or x -= k; b to x's test against a constant (preparation found that test there, on
    // the same local, with its compare decoded): a top-tested loop's step and test in one, the
    // counter's new real deciding the test with no look at the test's id, operand or local. A
    // counter that is no real runs the instructions one by one; NaN runs the test as its own step;
    // a branch count's rare work leaves the test to its own step (as INC_B does).
    VM_STEP(8);
    RValue* s = RealLocal(lv, run, code, start);
    if (!s) VM_FALL_BACK(L_PUSHLOC_BODY);
    const uint32_t toBranch = lv.ids[start + 1];
    const double k = double(int16_t(VM_Get<uint32_t>(code + start + 8) & 0xFFFF));
    // (the arithmetic word's operation byte: add 0x0C or sub 0x0D)
    const double x = code[start + 15] == 0x0D ? s->val - k : s->val + k;
    VM_PutReal(reinterpret_cast<uint8_t*>(s), x);
    start += 24;
    pc = start + VM_BranchOffset(VM_Get<uint32_t>(code + start)) * 4;
    VM_COUNT_BRANCH_OR_NEXT();
    {
        // (The test's compare as VM_CONST_BRANCH decides it, its bt/bf found by the length
        // preparation left beside the step's id: no decoding of the constant's word. The same
        // length beside the ids of LOCK_CMP_BR and LOCK_EQ_BR themselves cut p16's instructions
        // by 5% and made it 15% slower, so those steps decode the word. A second step of this kind
        // for a test against another local, LOCL_CMP_BR, cut p15 and p22 by 1-2% but moved the
        // loop's register use, costing most other programs 1-3%.)
        const VMConstBranch& cb = VM_ConstBranchAt(lv.ids, pc + 8);
        const uint32_t cstate = DifferenceState(x, cb.k, epsilon);
        if (__builtin_expect(cstate != kNaNState, 1)) {
            start = pc + toBranch;
            pc = start + 4;
            if ((cb.takeMask >> cstate) & 1) VM_TAKE_BRANCH(start, VM_Get<uint32_t>(code + start));
            VM_NEXT_KEEP();
        }
    }
    // (NaN: the test's general step, whichever of the two it is)
    start = pc;
    goto L_LOCK_CMP_BR;
}
L_COUNT_UP_LT: {
    // i += k; then i < n deciding a bt, with i real: the step of a counted loop without decoding
    // the operators (preparation checked them).
    VM_STEP(8);
    RValue* s = RealLocal(lv, run, code, start);
    if (!s) VM_FALL_BACK(L_PUSHLOC_BODY);
    VM_PutReal(reinterpret_cast<uint8_t*>(s), s->val + double(int16_t(VM_Get<uint32_t>(code + start + 8) & 0xFFFF)));
    uint32_t wc = VM_Get<uint32_t>(code + start + 32);
    bool shortConst = (wc >> 24) == 0x84;
    double c = shortConst ? double(int16_t(wc & 0xFFFF)) : double(VM_Get<int32_t>(code + start + 36));
    int32_t bstart = start + (shortConst ? 44 : 48);
    double v = s->val - c;
    if (__builtin_expect(std::isnan(v), 0)) {
        // The comparison run decides it the general way.
        pc = start + 24;
        VM_NEXT_KEEP();
    }
    pc = bstart + 4;
    if (v < epsilon.below) {
        start = bstart;
        VM_TAKE_BRANCH(bstart, VM_Get<uint32_t>(code + bstart));
    }
    VM_NEXT_KEEP();
}
L_INC_SELF: {
    // The same over a plain variable of self or other.
    VM_STEP(8);
    if (KZObjectBase* h = int16_t(word & 0xFFFF) == -1 ? run->self : run->other) {
        RValue* s = VM_HOLDER_SLOT(h, VM_Get<int32_t>(operand) & 0x07FFFFFF);
        if (s && (s->kind & kKindMask) == VALUE_REAL) {
            IncrementInPlace(s, code + pc);
            pc += 16;
            VM_NEXT_KEEP();
        }
    }
    VM_FALL_BACK(L_PUSH_SELF_BODY);
}
L_SELF_ARITH: {
    // push.v self.a; push.v self.b (or arguments.argumentN); arithmetic .v.v; pop.v.v self.a over
    // reals: a = a op b in one step (preparation checked that the store names the first read's
    // variable and scope). A stored a is written through the box its read found: nothing runs in
    // between that could move it.
    VM_STEP(8);
    KZObjectBase* h = int16_t(word & 0xFFFF) == -1 ? run->self : run->other;
    const int16_t scopeB = int16_t(VM_Get<uint32_t>(code + start + 8) & 0xFFFF);
    if (h) {
        const int32_t va = VM_Get<int32_t>(operand) & 0x07FFFFFF, vb = VM_Get<int32_t>(code + start + 12) & 0x07FFFFFF;
        double a, b, z;
        RValue *sa, *sb;
        if (VM_SELF_REAL(h, va, &sa, &a)) {
            start += 8;
            bool bReal;
            if (scopeB == -15) {
                const RValue* arg = RealArgument(run, lv.ids, start);
                bReal = arg != nullptr;
                if (bReal) b = arg->val;
            } else {
                KZObjectBase* hb = scopeB == -1 ? run->self : run->other;
                bReal = hb && VM_SELF_REAL(hb, vb, &sb, &b);
            }
            start += 12;
            if (bReal && RealOp(uint32_t(code[start - 1]), a, b, &z)) {
                if (sa) {
                    VM_PutReal(reinterpret_cast<uint8_t*>(sa), z);
                    pc = start + 8;
                    VM_NEXT_KEEP();
                }
                // A built-in field (the read found no box): its store never raises.
                if (WriteRealField(static_cast<CInstance*>(h), va, z)) {
                    pc = start + 8;
                    VM_NEXT_KEEP();
                }
            }
            start -= 20;
        }
    }
    VM_FALL_BACK(L_PUSH_SELF_BODY);
}
L_SELFK_CMP_BR: {
    // push.v self.a; constant; set.T.v cmp; bt/bf over a real variable: the branch is decided in
    // one step. Otherwise (or on NaN) the instructions run one by one.
    VM_STEP(8);
    if (KZObjectBase* h = int16_t(word & 0xFFFF) == -1 ? run->self : run->other) {
        const int32_t var = VM_Get<int32_t>(operand) & 0x07FFFFFF;
        double x;
        RValue* box;
        if (VM_SELF_REAL(h, var, &box, &x)) VM_CONST_BRANCH(pc, x, 0);
    }
    VM_FALL_BACK(L_PUSH_SELF_BODY);
}
L_SELF_BLTN_CMP: {
    // push.v self.a; pushbltn.v g; set.v.v cmp with a real variable and a real built-in (an edge
    // of the room, say): the comparison made without pushing either. A bt/bf after it, or one a b
    // after it lands on, is decided here; another b is taken with the bool pushed, as it would be.
    // Otherwise what has been read is pushed and the comparison runs on its own.
    VM_STEP(8);
    KZObjectBase* h = int16_t(word & 0xFFFF) == -1 ? run->self : run->other;
    const int32_t idx = VM_Get<int32_t>(code + start + 12) & 0x07FFFFFF;
    double a;
    RValue* box;
    if (!h || !builtins || idx >= builtinCount || !builtins[idx].get || !VM_SELF_REAL(h, VM_Get<int32_t>(operand) & 0x07FFFFFF, &box, &a))
        VM_FALL_BACK(L_PUSH_SELF_BODY);
    // The getter runs as the pushbltn step would run it: the variable is on the stack and the
    // position is the pushbltn's, should it raise.
    start += 8;
    pc = start + 8;
    sp -= 16;
    VM_PutReal(sp, a);
    VM_SYNC();
    VMVal g;
    memset(g.b, 0, 16);
    builtins[idx].get(nullptr, kArrayWholeValue, g.v());
    int32_t res = g.Kind() == VALUE_REAL ? CompareReals(VM_Get<uint32_t>(code + pc), a, g.v()->val, epsilon) : -1;
    if (res < 0) {
        sp -= 16;
        g.Store(sp);
        VM_NEXT();
    }
    sp += 16;
    start = pc;
    pc += 4;
    uint32_t wn = pc < run->buffer->size ? VM_Get<uint32_t>(code + pc) : 0u;
    if ((wn >> 24) == 0xB6) {
        // The b of an `||` or `&&` lands on the bt/bf that consumes the bool: taken here, and that
        // bt/bf decided below as one right after the compare is.
        start = pc;
        VM_TAKE_BRANCH_GO_ON(start, wn);
        wn = pc < run->buffer->size ? VM_Get<uint32_t>(code + pc) : 0u;
    }
    if ((wn >> 24) == 0xB7 || (wn >> 24) == 0xB8) {
        start = pc;
        pc += 4;
        if (((wn >> 24) == 0xB7) == (res != 0)) VM_TAKE_BRANCH(start, wn);
        VM_NEXT_KEEP();
    }
    sp -= 4;
    VM_Put<int32_t>(sp, res);
    VM_NEXT();
}
L_LOC_CMP_BR:
    // pushloc.v x / push.v argumentN; pushi.e k or push.i n; conv.i.v; set.v.v cmp; bt/bf: a real
    // local or argument against a constant decides the branch.
    VM_STEP(8);
    cmpValue = RealLocal(lv, run, code, start);
    if (!cmpValue) VM_FALL_BACK(L_PUSHLOC_BODY);
    goto cmp_constant;
L_ARG_CMP_BR:
    VM_STEP(8);
    cmpValue = RealArgument(run, lv.ids, start);
    if (!cmpValue) VM_FALL_BACK(L_PUSH_ARG_BODY);
cmp_constant: {
    uint32_t wc;
    memcpy(&wc, code + pc, 4);
    double c;
    int32_t at;
    if ((wc >> 24) == 0x84) {
        c = double(int16_t(wc & 0xFFFF));
        at = pc + 8;
    } else {
        c = double(VM_Get<int32_t>(code + pc + 4));
        at = pc + 12;
    }
    uint32_t ws, wb;
    memcpy(&ws, code + at, 4);
    memcpy(&wb, code + at + 4, 4);
    int32_t res = CompareReals(ws, cmpValue->val, c, epsilon);
    if (res >= 0) {
        int32_t bstart = at + 4;
        pc = bstart + 4;
        if (((wb >> 24) == 0xB7) == (res != 0)) {
            start = bstart;
            VM_TAKE_BRANCH(bstart, wb);
        }
        VM_NEXT_KEEP();
    }
    // NaN: the instructions run one by one.
    if ((lv.ids[start]) == VMOP_LOC_CMP_BR) VM_FALL_BACK(L_PUSHLOC_BODY);
    VM_FALL_BACK(L_PUSH_ARG_BODY);
}
L_ARG_ARITH: {
    // push.v argumentN; pushi.e k; add/sub/mul.i.v over a real argument: the result in one step.
    VM_STEP(8);
    if (const RValue* s = RealArgument(run, lv.ids, start)) {
        uint32_t wk, wa;
        memcpy(&wk, code + pc, 4);
        memcpy(&wa, code + pc + 4, 4);
        sp -= 16;
        VM_PutReal(sp, ArithImm(wa, s->val, double(int16_t(wk & 0xFFFF))));
        pc += 8;
        VM_NEXT();
    }
    VM_FALL_BACK(L_PUSH_ARG_BODY);
}
L_CONV_VI:
    VM_STEP(4);
    if ((VM_Get<uint32_t>(sp + 12) & kKindMask) == VALUE_REAL) {
        int32_t i = TruncToInt32(VM_Get<double>(sp));
        sp += 12;
        VM_Put<int32_t>(sp, i);
        VM_NEXT_KEEP();
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
L_LOC_ELEM:
    // pushloc.v i; conv.v.i; push.v local.a[]: the element at a real local index in one step.
    VM_STEP(8);
    if (const RValue* s = RealLocal(lv, run, code, start)) {
        if (const RValue* e = LocalElementToRead(lv, run, code, start + 12, TruncToInt32(s->val))) {
            pc = start + 20;
            VM_ELEMENT_READ_RESULT(e);
        }
    }
    VM_FALL_BACK(L_LOC_INT_BODY);
L_LOCK_ELEM:
    // pushloc.v i; pushi.e k; add/sub/mul.i.v; conv.v.i; push.v local.a[]: the element at i op k
    // for a real local i, its index made as those steps make it (a[j + 1]), in one step.
    VM_STEP(8);
    if (const RValue* s = RealLocal(lv, run, code, start)) {
        const double iv = ArithImm(VM_Get<uint32_t>(code + start + 12), s->val, double(int16_t(VM_Get<uint32_t>(code + start + 8) & 0xFFFF)));
        if (const RValue* e = LocalElementToRead(lv, run, code, start + 20, TruncToInt32(iv))) {
            pc = start + 28;
            VM_ELEMENT_READ_RESULT(e);
        }
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
L_LOC_ELEM_POP: {
    // An index over a real local (pushloc.v i; conv.v.i, or with k; add/sub/mul.i.v before the
    // conversion); pop.v.v local.a[]: the number on top stored at a[index] in place as the store
    // would store it, the index never pushed. Anything else runs one by one.
    VM_STEP(8);
    intptr_t at = start;
    int32_t index;
    if (RowIndex(lv, run, code, &at, &index) && LocalElementStore(lv, run, code, at, sp, index)) {
        sp += 16;
        pc = at + 8;
        VM_NEXT_KEEP();
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_LOC_TO_ELEM: {
    // pushloc.v x; an index over a real local (either form LOC_ELEM_POP takes); pop.v.v local.a[]:
    // a number in x stored at a[index] where the store writes in place, as the push and the store
    // would leave it, x never pushed (a[j + 1] = t). Otherwise x is pushed and the store runs as
    // its own step.
    VM_STEP(8);
    intptr_t at = start + 8;
    int32_t index;
    const RValue* x = LocalBox(lv, run, code, start);
    if (x && RowIndex(lv, run, code, &at, &index) &&
        LocalElementStore(lv, run, code, at, reinterpret_cast<const uint8_t*>(x), index)) {
        start = at;
        pc = at + 8;
        VM_NEXT_KEEP();
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_K_TO_ELEM: {
    // pushi.e k; conv.i.v; an index over a real local; pop.v.v local.a[]: the real k stored the
    // same way (f[j] = 0). Otherwise k is pushed, as the pair's own step pushes it, and the store
    // runs as its own step.
    VM_STEP(8);
    VMVal kv;
    VM_PutReal(kv.b, double(int16_t(word & 0xFFFF)));
    intptr_t at = pc;
    int32_t index;
    if (RowIndex(lv, run, code, &at, &index) && LocalElementStore(lv, run, code, at, kv.b, index)) {
        start = at;
        pc = at + 8;
        VM_NEXT_KEEP();
    }
    sp -= 16;
    kv.Store(sp);
    VM_NEXT();
}
L_ACC_LOC_ELEM: {
    // pushloc.v x; pushloc.v i; conv.v.i; push.v local.a[]; add/sub/mul/div.v.v; pop.v.v local.x:
    // a real x takes x op a[i] in place when i and the element are reals.
    VM_STEP(8);
    RValue* x = RealLocal(lv, run, code, start);
    const RValue* i = RealLocal(lv, run, code, start + 8);
    if (x && i) {
        const RValue* e = LocalElementToRead(lv, run, code, start + 20, TruncToInt32(i->val));
        if (e && (e->kind & kKindMask) == VALUE_REAL) {
            uint32_t op = uint32_t(code[start + 31]);
            double l = x->val, r = e->val;
            VM_PutReal(reinterpret_cast<uint8_t*>(x), ArithReals(op, l, r));
            pc = start + 40;
            VM_NEXT_KEEP();
        }
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_STORE_ELEM_LL:
    // pushloc.v i; conv.v.i; pushloc.v x; pop.i.v local.a[]: a number stored at a real local index
    // in one step.
    VM_STEP(8);
    if (const RValue* s = RealLocal(lv, run, code, start)) {
        const RValue* x = LocalBox(lv, run, code, start + 12);
        if (x && LocalElementStore(lv, run, code, start + 20, reinterpret_cast<const uint8_t*>(x),
                                   TruncToInt32(s->val))) {
            pc = start + 28;
            VM_NEXT_KEEP();
        }
    }
    VM_FALL_BACK(L_LOC_INT_BODY);
L_ARITH_POPLOC: {
    // add/sub/mul/div/rem/mod.v.v; pop.v.v local.x over two reals into a local holding a number
    // (or nothing yet): the result goes straight into the local.
    VM_STEP(4);
    double y, x, z;
    if (TopTwoReal(sp) &&
        RealOp(word >> 24, x = VM_Get<double>(sp + 16), y = VM_Get<double>(sp), &z)) {
        RValue* s = LocalBox(lv, run, code, start + 4);
        uint32_t sk = s ? s->kind & kKindMask : VALUE_ARRAY;
        if (HoldsNoReference(sk)) {
            VM_PutReal(reinterpret_cast<uint8_t*>(s), z);
            sp += 32;
            pc = start + 12;
            VM_NEXT_KEEP();
        }
        sp += 16;
        VM_PutReal(sp, z);
        VM_NEXT_KEEP();
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_LOC_INT:
    // pushloc.v x; conv.v.i over a real local: its int32 in one step (an array index, mostly).
    VM_STEP(8);
L_LOC_INT_BODY:
    if (const RValue* s = RealLocal(lv, run, code, start)) {
        sp -= 4;
        VM_Put<int32_t>(sp, TruncToInt32(s->val));
        pc += 4;
        VM_NEXT();
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
L_PUSH_LOC_ELEM:
    VM_STEP(8);
    if (const RValue* e = LocalElementToRead(lv, run, code, start, VM_Get<int32_t>(sp))) {
        sp -= 12;
        VM_Move16(sp, static_cast<const void*>(e));
        VM_NEXT();
    }
    {
        // A string element (a table of names, say): its copy with the reference taken.
        const RValue* box = LocalBox(lv, run, code, start);
        const ScriptArray* a = box && (box->kind & kKindMask) == VALUE_ARRAY ? box->arr : nullptr;
        uint32_t i = VM_Get<uint32_t>(sp);
        if (a && a->owner != 0 && i < uint32_t(a->length) && (a->items[i].kind & kKindMask) == VALUE_STRING) {
            sp -= 12;
            StackCopy(sp, &a->items[i]);
            VM_NEXT();
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
L_POP_LOC_ELEM:
    // pop.i.v local.a[]: the value on top, its index below.
    VM_STEP(8);
    if (LocalElementStore(lv, run, code, start, sp, VM_Get<int32_t>(sp + 16))) {
        sp += 20;
        VM_NEXT_KEEP();
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
L_PUSHI:
    VM_STEP(4);
    sp -= 4;
    VM_Put<int32_t>(sp, int16_t(word & 0xFFFF));
    VM_NEXT();
L_PUSH_I:
    VM_STEP(8);
    sp -= 4;
    memcpy(sp, operand, 4);
    VM_NEXT();
L_PUSH_D:
    VM_STEP(12);
    sp -= 8;
    memcpy(sp, operand, 8);
    VM_NEXT();
L_PUSHI_CONV:
    // pushi.e k; conv.i.v: the real k in one step.
    VM_STEP(8);
    sp -= 16;
    VM_PutReal(sp, double(int16_t(word & 0xFFFF)));
    VM_NEXT();
L_PUSH_I_CONV:
    VM_STEP(12);
    sp -= 16;
    VM_PutReal(sp, double(VM_Get<int32_t>(operand)));
    VM_NEXT();
L_PUSHI_ARITH: {
    // pushi.e k; add/sub/mul.i.v over a real value: the value's slot takes the result.
    VM_STEP(4);
    if ((VM_Get<uint32_t>(sp + 12) & kKindMask) == VALUE_REAL) {
        double y = double(int16_t(word & 0xFFFF)), x = VM_Get<double>(sp);
        uint32_t op = uint32_t(code[pc + 3]);
        double z = op == 0x0C ? x + y : op == 0x0D ? x - y : x * y;
        VM_PutReal(sp, z);
        pc += 4;
        VM_NEXT();
    }
    sp -= 4;
    VM_Put<int32_t>(sp, int16_t(word & 0xFFFF));
    VM_NEXT();
}
L_PUSHLOC:
    // Preparation gives this id (and the runs that fall back here) only to pushloc with its
    // operand: the word itself is decoded again only when the handler must run.
    start = pc;
    pc += 8;
L_PUSHLOC_BODY: {
    if (const RValue* s = LocalBox(lv, run, code, start)) {
        uint32_t k = s->kind & kKindMask;
        if (IsPlainNumber(k)) {
            sp -= 16;
            VM_Move16(sp, s);
            VM_NEXT();
        }
        if (k != VALUE_UNSET) {
            // A copy with its reference (strings counted, arrays and objects through the
            // collector's copy hooks), as the handler makes it.
            sp -= 16;
            StackCopy(sp, s);
            VM_NEXT();
        }
    }
    VM_OUT_OF_LINE(DoPushLocal(word, sp, operand, run));
    VM_NEXT();
}
L_POPLOC: {
    // Numbers stored into a numeric local need neither the array store nor the write barrier.
    VM_STEP(8);
    int32_t op = VM_Get<int32_t>(operand);
    RValue* s = op < 0 ? LocalBox(lv, run, code, start) : nullptr;
    if (s) {
        uint32_t vk = VM_Get<uint32_t>(sp + 12) & kKindMask;
        uint32_t sk = s->kind & kKindMask;
        // A real into a real (both kinds zero) asked first, in one test.
        if (__builtin_expect((vk | sk) == VALUE_REAL, 1) || (IsPlainNumber(vk) && HoldsNoReference(sk))) {
            // (A store whose operand keeps the value's flags, the usual one, is a plain copy.)
            if (__builtin_expect((op & 0x10000000) == 0, 1)) VM_Move16(s, sp);
            else VM_StoreValue(s, sp, uint32_t(op));
            sp += 16;
            VM_NEXT_KEEP();
        }
    }
    // pop.v.v local.a[]: the index on top, the value below it.
    if (op >= 0 && LocalElementStore(lv, run, code, start, sp + 4, VM_Get<int32_t>(sp))) {
        sp += 20;
        VM_NEXT_KEEP();
    }
    // Any other store in a frame with dense slots (a struct, string or array into the local or one
    // of its elements): the handler's work into the slot found here, not looked up by id again.
    if (lv.slots) {
        RValue* box = op < 0 ? s : LocalBox(lv, run, code, start);
        VM_OUT_OF_LINE(VM_PopLocalIntoSlot(sp, operand, run, box));
        VM_NEXT();
    }
    VM_OUT_OF_LINE(DoPopLocalFast(word, sp, operand, run));
    VM_NEXT();
}
L_CONV_IV: {
    VM_STEP(4);
    int32_t i = VM_Get<int32_t>(sp);
    sp -= 12;
    VM_PutReal(sp, double(i));
    VM_NEXT();
}
L_B:
    VM_STEP(4);
    VM_TAKE_BRANCH(start, word);
    VM_NEXT_KEEP();
L_BT: {
    VM_STEP(4);
    int32_t b = VM_Get<int32_t>(sp);
    sp += 4;
    if (b) VM_TAKE_BRANCH(start, word);
    VM_NEXT_KEEP();
}
L_BF: {
    VM_STEP(4);
    int32_t b = VM_Get<int32_t>(sp);
    sp += 4;
    if (!b) VM_TAKE_BRANCH(start, word);
    VM_NEXT_KEEP();
}
L_CALL_REAL1: {
    VM_STEP(8);
    // One real argument to a built-in with a numeric form: its result is the call's, and the
    // routine would do nothing else (no error, no state), so nothing out of line need run. The
    // argument count and the room above the frame were settled when the code was prepared; the
    // record count (the registry may have been emptied since) and the form (a replaced routine
    // loses it) are asked again.
    const uint32_t bi = VM_Get<uint32_t>(operand);
    if (__builtin_expect(bi < uint32_t(g_BuiltinFunctionCount), 1)) {
        const BuiltinRealForm form = g_BuiltinRealForms[bi];
        if (form && (VM_Get<uint32_t>(sp + 12) & kKindMask) == VALUE_REAL) {
            VM_PutReal(sp, form(VM_Get<double>(sp)));
            VM_NEXT_KEEP();
        }
    }
    goto L_CALL_BUILTIN_ROUTINE;
}
L_CALL_REAL2: {
    VM_STEP(8);
    // Two real arguments to a built-in with a numeric form for two (the first at sp): the same, the
    // result taking the second's slot. Both upper halves zero: reals with no flags (a flagged real,
    // which min or max would copy as it is, goes to the routine), told in one test. Not while
    // profiling, where each such call is a region of the built-in's own (as for the quick forms).
    const uint32_t bi = VM_Get<uint32_t>(operand);
    if (__builtin_expect(bi < uint32_t(g_BuiltinFunctionCount), 1)) {
        const BuiltinRealForm2 form = g_BuiltinRealForms2[bi];
        if (form && (VM_Get<uint64_t>(sp + 8) | VM_Get<uint64_t>(sp + 24)) == 0 && !g_ProfilerActive) {
            const double r = form(VM_Get<double>(sp), VM_Get<double>(sp + 16));
            sp += 16;
            VM_PutReal(sp, r);
            VM_NEXT_KEEP();
        }
    }
    goto L_CALL_BUILTIN_ROUTINE;
}
L_CALL_BUILTIN:
    // (A built-in that had a numeric form for this argument count when the code was prepared is
    // CALL_REAL1 or CALL_REAL2, which come here for every other call; one given a form after that
    // runs its routine, which gives the same result.)
    VM_STEP(8);
L_CALL_BUILTIN_ROUTINE: {
    uint32_t bi = VM_Get<uint32_t>(operand);
    // A struct literal, a try block's entry and exit, a throw, a built-in with a quick form: each
    // without the call around it.
    if (bi < uint32_t(g_BuiltinFunctionCount)) {
        const BuiltinFunction& record = g_BuiltinFunctions[bi];
        auto routine = record.routine;
        if (routine == F_NewObject) {
            // A struct literal: nothing the run keeps can change under it.
            if (uint8_t* done = VM_NewStructStep(sp, int32_t(word & 0xFFFF), run)) {
                sp = done;
                VM_NEXT_KEEP();
            }
        } else if (routine == F_TryHook || routine == F_TryUnhook) {
            VM_SYNC();
            if (uint8_t* done = VM_TryHookStep(run, sp, routine, int32_t(word & 0xFFFF))) {
                sp = done;
                VM_NEXT_KEEP();
            }
        } else if (routine == F_Throw && (word & 0xFFFF) == 1) {
            // A throw this run catches itself resumes at its record without a native exception.
            VM_SYNC();
            if (uint8_t* resumed = VM_ThrowStep(run, sp)) {
                sp = resumed;
                VM_RELOAD_ALL();
                VM_NEXT();
            }
        } else if (BuiltinQuickForm quick = record.quick; quick && run->frame - sp >= 16 * int32_t(word & 0xFFFF)) {
            // A built-in with a quick form: no trace frame, current built-in or write container.
            if (uint8_t* done = VM_QuickBuiltinStep(quick, sp, int32_t(word & 0xFFFF))) {
                sp = done;
                VM_NEXT_KEEP();
            }
        }
    }
    VM_REDECODE();
    VM_SYNC();
    // (The quick form and the struct literal were offered above.)
    sp = VM_CallBuiltinRoutine(VM_Get<int32_t>(operand), int32_t(word & 0xFFFF), sp, run, true);
    VM_RELOAD_AFTER_BUILTIN();
    VM_NEXT();
}
// Before an inline call's frame is pushed (VM_EnterFrame<.., CodeSwitched>): the run's code fields
// and the loop's code arrays become the callee's, in one test (a callee running the caller's code
// keeps them).
#define VM_SWITCH_TO_CALLEE(t, tb, callerCode)                                                                       \
    do {                                                                                                             \
        if ((t) != (callerCode)) {                                                                                   \
            run->code = (t);                                                                                         \
            run->buffer = (tb);                                                                                      \
            code = (tb)->code;                                                                                       \
            lv.SetBuffer(tb);                                                                                        \
        }                                                                                                            \
    } while (0)
// After an inline call: the callee's dense locals (as the frame's entry gave them), from its entry
// offset.
#define VM_ENTER_CALLEE(t, tb, entrySlots)                                                                           \
    do {                                                                                                             \
        lv.slots = (entrySlots);                                                                                     \
        pc = (tb)->entryOffset;                                                                                      \
        start = pc;                                                                                                  \
    } while (0)
L_CALL_SCRIPT: {
    VM_STEP(8);
    // A script this call site entered before and may enter inline (VMBuffer::CallSite: prepared, no
    // constructor, the arguments fit its declared count, calls not traced) and room below for its
    // frame: the frame is pushed here, its argument count and end as the site keeps them, and the
    // callee's code taken straight from its buffer.
    // Anything else (padding to a declared count included) goes through the handler. (The checker
    // made sure the n arguments lie above the frame record; a prepared buffer's site table is
    // always there and of this generation, or the shared one that keeps no callee.)
    {
        const VMBuffer* cb = run->buffer;
        // (A site per code word, 32 bytes, at the word's byte offset times eight: instruction starts
        // are whole words, so no shift down and back up.)
        static_assert(sizeof(VMBuffer::CallSite) == 32, "a call site is eight times its word's size");
        const VMBuffer::CallSite& site =
            *reinterpret_cast<const VMBuffer::CallSite*>(reinterpret_cast<const uint8_t*>(cb->callTargets) + 8 * start);
        // (A site that keeps no callee asks for room that no stack has.)
        if (intptr_t(sp) - site.need >= intptr_t(run->stack)) {
            VMBuffer* tb = site.inlineBuffer;
            VMCodeDesc* t = site.target;
            VMCodeDesc* callerCode = run->code;
            VM_SWITCH_TO_CALLEE(t, tb, callerCode);
            RValue* calleeSlots;
            sp = VM_EnterFrame<true, false, true, true, true>(run, t, tb, int32_t(word & 0xFFFF), sp, pc, nullptr, nullptr,
                                                              nullptr, callerCode, &calleeSlots, site.argWords);
            VM_ENTER_CALLEE(t, tb, calleeSlots);
            VM_NEXT_KEEP();
        }
    }
    VM_OUT_OF_LINE_CODE(DoCallScriptFast(word, sp, operand, run));
    VM_NEXT();
}
L_CALL_V: {
    // call.v n with an unbound method of a byte-code script on top and a struct or instance as the
    // target below it, the script the one this site entered before and may enter inline
    // (VMBuffer::MethodSite: prepared, no constructor, the arguments fit its declared count), the
    // method asking for no padding: the callee runs with the target as self, its frame pushed here
    // as for a script called by index. Bound methods, built-ins, padding, a site not kept yet and
    // every other case go through the handler.
    VM_STEP(4);
    int32_t n = int32_t(word & 0xFFFF);
    KZObjectBase* fo = VM_Get<KZObjectBase*>(sp);
    KZObjectBase* to = VM_Get<KZObjectBase*>(sp + 16);
    // (The two kinds tested as one: both objects when neither differs from VALUE_OBJECT.)
    if ((((VM_Get<uint32_t>(sp + 12) ^ VALUE_OBJECT) | (VM_Get<uint32_t>(sp + 28) ^ VALUE_OBJECT)) & kKindMask) == 0 && fo &&
        to && fo->objectKind == OBJECT_KIND_METHOD) {
        auto* m = static_cast<CScriptRef*>(fo);
        // (A site that did not name the script yet is entered through the handler; one that names
        // it but keeps no callee holds one that no stack has room for.)
        const VMBuffer::MethodSite* kept = nullptr;
        // (A method without a script matches no site: its lookup finds no code.)
        VMCodeDesc* t = m->boundSelf.Kind() != VALUE_OBJECT ? VM_MethodCode(run, scope, m->script, start, &kept) : nullptr;
        VMBuffer* tb;
        if (kept && VM_MethodFitsArgs(m, n) && intptr_t(sp + 32) - kept->need >= intptr_t(run->stack)) {
            tb = kept->inlineBuffer;
            KZObjectBase* newOther = g_VMMethodCallsSetOther ? run->self : run->other;
            sp += 32; // the function and the target, objects: nothing to release
            VMCodeDesc* callerCode = run->code;
            VM_SWITCH_TO_CALLEE(t, tb, callerCode);
            RValue* calleeSlots;
            sp = VM_EnterFrame<true, true, true, true>(run, t, tb, n, sp, pc, nullptr, to, newOther, callerCode, &calleeSlots);
            VM_ENTER_CALLEE(t, tb, calleeSlots);
            VM_NEXT_KEEP();
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_ARITH_VV: {
    // Two real values: the result is a real value in the left operand's slot.
    VM_STEP(4);
    if (TopTwoReal(sp)) {
        double y = VM_Get<double>(sp), x = VM_Get<double>(sp + 16), z;
        if (__builtin_expect(RealOp(word >> 24, x, y, &z), 1)) {
            sp += 16;
            VM_PutReal(sp, z);
            VM_NEXT_KEEP();
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_ARITH_IV: {
    // A real value (left) and an int32 item (right, 4 bytes on top).
    VM_STEP(4);
    if ((VM_Get<uint32_t>(sp + 16) & kKindMask) == VALUE_REAL) {
        double y = double(VM_Get<int32_t>(sp)), x = VM_Get<double>(sp + 4), z;
        if (__builtin_expect(RealOp(word >> 24, x, y, &z), 1)) {
            sp += 20;
            VM_REAL_RESULT(z);
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_ARITH_NUM: {
    // Any other pair of double, int32 and value items: a real value when either is a value, an
    // int32 item for two int32s, else a double item.
    VM_STEP(4);
    uint32_t t1 = (word >> 16) & 15, t2 = (word >> 20) & 15, op = word >> 24;
    int32_t both = g_VMItemSize[t1] + g_VMItemSize[t2];
    if (t1 == 2 && t2 == 2) {
        int32_t z;
        if (IntOp(op, VM_Get<int32_t>(sp + 4), VM_Get<int32_t>(sp), &z)) {
            sp += 4;
            VM_Put<int32_t>(sp, z);
            VM_NEXT_KEEP();
        }
    } else if (!(op == 0x0A && t2 == 2)) {
        double y, x, z;
        if (NumOperand(t1, sp, &y) && NumOperand(t2, sp + g_VMItemSize[t1], &x) && RealOp(op, x, y, &z)) {
            sp = PlaceNumResult(sp, t1 == 5 || t2 == 5, both, z);
            VM_NEXT_KEEP();
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_BIT_NUM: {
    // and/or/xor/shl/shr over double, int32 and value items (a value holding a real or bool): a real
    // value when either is a value, an int32 item for two int32s, else a double item.
    VM_STEP(4);
    uint32_t t1 = (word >> 16) & 15, t2 = (word >> 20) & 15;
    // A real value on the left with an int32 item or a real value on top (what a compiler emits
    // for bit operations on variables): RealBits' result over the two truncations, without the
    // item-size table, the operand decoding or the call.
    if (t2 == 5 && (t1 == 2 || (t1 == 5 && (VM_Get<uint32_t>(sp + 12) & kKindMask) == VALUE_REAL))) {
        uint8_t* left = sp + (t1 == 2 ? 4 : 16);
        if ((VM_Get<uint32_t>(left + 12) & kKindMask) == VALUE_REAL) {
            int64_t b = t1 == 2 ? int64_t(VM_Get<int32_t>(sp)) : TruncToInt64(VM_Get<double>(sp));
            double z = IntsBits(word, TruncToInt64(VM_Get<double>(left)), b);
            sp = left + 16;
            VM_REAL_RESULT(z);
        }
    }
    int32_t s1 = g_VMItemSize[t1], both = s1 + g_VMItemSize[t2];
    if (t1 == 2 && t2 == 2) {
        int32_t z = IntBits(word, VM_Get<int32_t>(sp + 4), VM_Get<int32_t>(sp));
        sp += 4;
        VM_Put<int32_t>(sp, z);
        VM_NEXT_KEEP();
    }
    double y, x, z;
    if (NumOperand(t1, sp, &y)) {
        bool done = true;
        if (t2 == 2) z = IntLeftBits(word, VM_Get<int32_t>(sp + s1), y);
        else if (NumOperand(t2, sp + s1, &x)) z = RealBits(word, x, y);
        else done = false;
        if (done) {
            sp = PlaceNumResult(sp, t1 == 5 || t2 == 5, both, z);
            VM_NEXT_KEEP();
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_PUSHAF: {
    // pushaf over an array value (not a reference) of an owned record, the index in range: the
    // element's copy takes the array value's place (the array's reference is dropped). A number,
    // undefined, a string, an array or an object other than an accessor is copied as the handler's
    // read copies it; anything else, and every error, goes to the handler.
    VM_STEP(4);
    if ((VM_Get<uint32_t>(sp + 16) & kKindMask) == VALUE_ARRAY) {
        ScriptArray* a = VM_Get<ScriptArray*>(sp + 4);
        uint32_t i = VM_Get<uint32_t>(sp);
        if (a && a->owner != 0 && i < uint32_t(a->length)) {
            const RValue* e = &a->items[i];
            uint32_t ek = e->kind & kKindMask;
            if (IsPlainNumber(ek) || ek == VALUE_UNDEFINED || ek == VALUE_ARRAY || ReadAsIs(e)) {
                // The copy first: the element may be the array's only holder of what it refers to.
                sp += 4;
                StackCopy(sp, e);
                ArrayReleased(a);
                VM_NEXT();
            }
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_PUSHAC: {
    // pushac over an array value whose element i (in range) is an array already, the record owned,
    // writable and not due for a copy: a reference to the element replaces the array value.
    VM_STEP(4);
    if ((VM_Get<uint32_t>(sp + 16) & kKindMask) == VALUE_ARRAY) {
        ScriptArray* a = VM_Get<ScriptArray*>(sp + 4);
        uint32_t i = VM_Get<uint32_t>(sp);
        if (WritableInPlace(a) && i < uint32_t(a->length) && (a->items[i].kind & kKindMask) == VALUE_ARRAY) {
            RValue* e = &a->items[i];
            g_currentArrayOwner = reinterpret_cast<KZObjectBase*>(a->holder);
            ArrayReleased(a);
            sp += 4;
            VM_PutValue(sp, VALUE_PTR, uint64_t(reinterpret_cast<uintptr_t>(e)));
            VM_NEXT();
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_POPAF: {
    // popaf of a number into element i (in range) of the referenced array where the element holds
    // no reference, the record owned, writable and not due for a copy: stored in place. (An element
    // pointer that script code was handed, or any while a nested write's index expression is noted,
    // is checked by the handler.)
    VM_STEP(4);
    if ((VM_Get<uint32_t>(sp + 16) & kKindMask) == VALUE_PTR && IsPlainNumber(VM_Get<uint32_t>(sp + 32) & kKindMask) &&
        !(VM_Get<uint32_t>(sp + 12) & kValueFlagElementHandedOut) && !g_ArrayOpenRefCount.load(std::memory_order_relaxed)) {
        const RValue* r = VM_Get<const RValue*>(sp + 4);
        ScriptArray* a = r && (r->kind & kKindMask) == VALUE_ARRAY ? r->arr : nullptr;
        uint32_t i = VM_Get<uint32_t>(sp);
        if (WritableInPlace(a) && i < uint32_t(a->length) && HoldsNoReference(a->items[i].kind & kKindMask)) {
            VM_Move16(&a->items[i], sp + 20);
            g_currentArrayOwner = nullptr;
            sp += 36;
            VM_NEXT_KEEP();
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_LOC_ROW_ELEM: {
    // g[i][j] read from a local array of arrays at real local indices in range: the element's copy
    // is pushed without g or the row reaching the stack. Their copies on the general path take and
    // drop a reference with nothing able to run between (the indices are local reads and
    // arithmetic), so leaving them out changes no count; an owner those copies would record must
    // be there already. The element is copied as pushaf copies it; anything else runs one by one.
    VM_STEP(8);
    const RValue* gb = LocalBox(lv, run, code, start);
    if (gb && (gb->kind & kKindMask) == VALUE_ARRAY) {
        const ScriptArray* a = gb->arr;
        intptr_t at = start + 8;
        int32_t i, j;
        if (a && a->owner != 0 && RowIndex(lv, run, code, &at, &i) && uint32_t(i) < uint32_t(a->length)) {
            const RValue* r = &a->items[i];
            const ScriptArray* row = (r->kind & kKindMask) == VALUE_ARRAY ? r->arr : nullptr;
            at += 4;
            if (row && row->owner != 0 && RowIndex(lv, run, code, &at, &j) && uint32_t(j) < uint32_t(row->length)) {
                const RValue* e = &row->items[j];
                uint32_t ek = e->kind & kKindMask;
                if (IsPlainNumber(ek) || ek == VALUE_UNDEFINED || ek == VALUE_ARRAY || ReadAsIs(e)) {
                    sp -= 16;
                    StackCopy(sp, e);
                    pc = at + 4;
                    VM_NEXT();
                }
            }
        }
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_LOC_ROW_STORE: {
    // g[i][j] = number into a local array of arrays at real local indices in range, stored in the
    // row in place where pushac and popaf would store it so: g writable with its pushed copy
    // counted, the row writable, the element holding no reference. g's copy takes and drops its
    // reference with nothing run between; its owner must be there already.
    VM_STEP(8);
    const RValue* gb = LocalBox(lv, run, code, start);
    if (gb && (gb->kind & kKindMask) == VALUE_ARRAY && IsPlainNumber(VM_Get<uint32_t>(sp + 12) & kKindMask)) {
        const ScriptArray* a = gb->arr;
        intptr_t at = start + 8;
        int32_t i, j;
        if (a && a->owner != 0 && !(a->flags & kArrayFlagImmutable) &&
            !(g_ArrayCopyOnWrite && a->owner != Array_CurrentOwner && a->count + 1 != 1) && RowIndex(lv, run, code, &at, &i) &&
            uint32_t(i) < uint32_t(a->length) && (a->items[i].kind & kKindMask) == VALUE_ARRAY) {
            ScriptArray* row = a->items[i].arr;
            at += 4;
            if (WritableInPlace(row) && RowIndex(lv, run, code, &at, &j) && uint32_t(j) < uint32_t(row->length) &&
                HoldsNoReference(row->items[j].kind & kKindMask)) {
                VM_Move16(&row->items[j], sp);
                g_currentArrayOwner = nullptr;
                sp += 16;
                pc = at + 4;
                VM_NEXT_KEEP();
            }
        }
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_SET_IV: {
    // set.i.v: a real value (left) against an int32 item (right, on top): the bool item takes the
    // place of both.
    VM_STEP(4);
    if ((VM_Get<uint32_t>(sp + 16) & kKindMask) == VALUE_REAL) {
        int32_t res = CompareReals(word, VM_Get<double>(sp + 4), double(VM_Get<int32_t>(sp)), epsilon);
        if (res >= 0) {
            sp += 20;
            VM_COMPARE_RESULT(res);
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_SET_NUM: {
    VM_STEP(4);
    int32_t popped = 0;
    int32_t res = NumCompare(word, sp, epsilon, &popped);
    if (res >= 0) {
        sp += popped;
        VM_COMPARE_RESULT(res);
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_SETN_BT:
    branchOnTrue = true;
    goto setn_branch;
L_SETN_BF:
    branchOnTrue = false;
setn_branch: {
    // A typed comparison deciding the branch that follows it, without the bool item.
    VM_STEP(4);
    int32_t popped = 0;
    int32_t res = NumCompare(word, sp, epsilon, &popped);
    if (res >= 0) {
        sp += popped;
        int32_t bstart = pc;
        uint32_t bword;
        memcpy(&bword, code + bstart, 4);
        pc += 4;
        if (branchOnTrue == (res != 0)) {
            start = bstart;
            VM_TAKE_BRANCH(bstart, bword);
        }
        VM_NEXT_KEEP();
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_CONV_NUM: {
    // conv between double, int32, bool and value items: a value source holding a real or bool is
    // read as a double; results as the conversion table gives them.
    VM_STEP(4);
    uint32_t src = (word >> 16) & 15, dst = (word >> 20) & 15;
    double d;
    bool isBool = src == 4;
    if (isBool) d = VM_Get<int32_t>(sp) != 0 ? 1.0 : 0.0;
    if (isBool || NumOperand(src, sp, &d)) {
        int32_t ssize = g_VMItemSize[src];
        switch (dst) {
        case 0:
            sp += ssize - 8;
            VM_Put<double>(sp, d);
            VM_NEXT();
        case 2:
            if (isBool) {
                sp += ssize - 4;
                VM_Put<int32_t>(sp, int32_t(d));
                VM_NEXT();
            }
            if (std::fabs(d) < 2147483648.0) {
                sp += ssize - 4;
                VM_Put<int32_t>(sp, int32_t(d));
                VM_NEXT();
            }
            break;
        case 4: {
            // double (and a real or bool value) > 0.5; int32 > 0.
            int32_t b = isBool ? int32_t(d != 0.0) : src == 2 ? int32_t(d > 0.0) : int32_t(d > 0.5);
            sp += ssize - 4;
            VM_Put<int32_t>(sp, b);
            VM_NEXT();
        }
        case 5:
            sp += ssize - 16;
            if (isBool) {
                uint64_t u;
                memcpy(&u, &d, 8);
                VM_PutValue(sp, VALUE_BOOL, u);
            } else {
                VM_PutReal(sp, d);
            }
            VM_NEXT();
        default: break;
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_POPLOC_ITEM: {
    // A plain item stored into a whole local: a real for double and int32, a bool for bool, a
    // string taking over the item's reference. The local's old content must need no release but
    // a string's, and nothing of it is an accessor.
    VM_STEP(8);
    RValue* s = LocalBox(lv, run, code, start);
    if (s) {
        uint32_t sk = s->kind & kKindMask;
        if (HoldsNoReference(sk) || sk == VALUE_STRING) {
            uint32_t t2 = (word >> 20) & 15;
            if (sk == VALUE_STRING) RValue_Free(s);
            uint8_t* d = reinterpret_cast<uint8_t*>(s);
            switch (t2) {
            case 0: VM_PutReal(d, VM_Get<double>(sp)); sp += 8; break;
            case 2: VM_PutReal(d, double(VM_Get<int32_t>(sp))); sp += 4; break;
            case 4: VM_PutValue(d, VALUE_BOOL, VM_Get<int32_t>(sp) ? 0x3FF0000000000000ull : 0); sp += 4; break;
            default: VM_PutValue(d, VALUE_STRING, VM_Get<uint64_t>(sp)); sp += 8; break;
            }
            VM_NEXT_KEEP();
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_POPZ_V:
    VM_STEP(4);
    if (uint32_t k = VM_Get<uint32_t>(sp + 12) & kKindMask; IsPlainNumber(k) || k == VALUE_UNDEFINED || k == VALUE_OBJECT) {
        sp += 16;
        VM_NEXT_KEEP();
    } else if (k == VALUE_STRING) {
        // (a switch's string, say) its reference dropped
        if (SharedString* str = VM_Get<SharedString*>(sp)) SharedString_Release(str);
        sp += 16;
        VM_NEXT_KEEP();
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
L_DUP_V: {
    // dup.v 0: a copy of the top value with its reference (the handler's copy).
    VM_STEP(4);
    VMVal top; // the stack is only 4-byte aligned: the value is copied out first
    top.Load(sp);
    sp -= 16;
    StackCopy(sp, top.v());
    VM_NEXT();
}
L_DUP_K_CMP_BR: {
    // dup.v 0; constant; set.T.v cmp; bt/bf (a switch's case test) over a real or bool on top: the
    // branch is decided without the copy, the constant or the bool. The case tests that follow in
    // the same shape run here as well, until one branch is taken. On NaN the dup runs on its own.
    uint32_t vk = VM_Get<uint32_t>(sp + 12) & kKindMask;
    if (vk == VALUE_REAL || vk == VALUE_BOOL) {
        const double x = VM_Get<double>(sp);
        // A run of tests with a table: a whole value is compared as an integer with each test's
        // constant (no case: the tests after the run's end, if any, go on in turn). Other values
        // test in turn.
        uint16_t si = VM_AuxAt(lv.ids, pc);
        if (si != kVMNoAux) {
            const int32_t xi = TruncToInt32(x);
            if (double(xi) == x && epsilon.e >= 0 && epsilon.e < 1) {
                const VMSwitchTable& st = lv.run->buffer->switches[si];
                const VMSwitchCase* c = lv.run->buffer->switchCases + st.casesAt;
                const VMSwitchCase* end = c + st.count;
                for (; c != end; ++c) {
                    if (c->k == xi) {
                        start = c->branchAt;
                        VM_TAKE_BRANCH(start, VM_Get<uint32_t>(code + start));
                        VM_NEXT_KEEP();
                    }
                }
                pc = st.after;
                start = pc - 4;
                if (lv.ids[pc] != VMOP_DUP_K_CMP_BR) VM_NEXT_KEEP();
            }
        }
        do {
            const VMConstBranch& cb = VM_ConstBranchAt(lv.ids, pc + 4);
            double cd = x - cb.k;
            if (__builtin_expect(std::isnan(cd), 0)) goto L_DUP_V;
            uint32_t cstate = uint32_t(cd < epsilon.below) | (uint32_t(cd > epsilon.e) << 1);
            start = ConstantEnd(code, pc + 4) + 4;
            pc = start + 4;
            if ((cb.takeMask >> cstate) & 1) {
                VM_TAKE_BRANCH(start, VM_Get<uint32_t>(code + start));
                VM_NEXT_KEEP();
            }
        } while (lv.ids[pc] == VMOP_DUP_K_CMP_BR);
        VM_NEXT_KEEP();
    }
    goto L_DUP_V;
}
L_DUP_S_CMP_BR: {
    // dup.v 0; push.s k; set.s.v eq/ne; bt/bf over a string value on top: compared with the
    // constant where both lie (no reference taken or dropped); the case tests that follow in the
    // same shape run here as well. Anything else runs the dup on its own.
    if ((VM_Get<uint32_t>(sp + 12) & kKindMask) == VALUE_STRING) {
        const SharedString* x = VM_Get<SharedString*>(sp);
        do {
            int32_t idx = VM_Get<int32_t>(code + pc + 8);
            if (idx < 0 || idx >= g_VMStringCount || !g_VMStrings || !g_VMStrings[idx]) goto L_DUP_V;
            const bool take = StringsEqual(x, VM_StringConstantMade(idx)) == VM_TakenOnEqualStrings(lv.ids, pc);
            start = pc + 16;
            pc = start + 4;
            if (take) {
                VM_TAKE_BRANCH(start, VM_Get<uint32_t>(code + start));
                VM_NEXT_KEEP();
            }
        } while (lv.ids[pc] == VMOP_DUP_S_CMP_BR);
        VM_NEXT_KEEP();
    }
    goto L_DUP_V;
}
// argumentN of the current call, a plain number: copied without the general variable read.
// (Reals, the common case, are told apart first. The offset is unsigned, as in RealArgument.)
#define VM_PUSH_ARG_STEP()                                                                                           \
    do {                                                                                                             \
        uint32_t off = ArgumentOffset(lv.ids, start);                                                                \
        uint32_t ak;                                                                                                 \
        const uint8_t* rec = run->frame;                                                                             \
        const RValue* a;                                                                                             \
        if (off < uint32_t(VM_FRAME_GET(rec, argEnd)) &&                                                             \
            ((ak = (a = reinterpret_cast<const RValue*>(rec + off))->kind & kKindMask) == VALUE_REAL ||              \
             IsPlainNumber(ak))) {                                                                                   \
            sp -= 16;                                                                                                \
            VM_Move16(sp, a);                                                                                        \
            VM_NEXT();                                                                                               \
        }                                                                                                            \
        VM_OUT_OF_LINE(VM_HANDLER_CALL());                                                                           \
        VM_NEXT();                                                                                                   \
    } while (0)
// (The step has a copy of its own beside the one the fused steps fall back to: shared, the step
// jumped to it.)
L_PUSH_ARG:
    VM_STEP(8);
    VM_PUSH_ARG_STEP();
L_PUSH_ARG_BODY:
    VM_PUSH_ARG_STEP();
#undef VM_PUSH_ARG_STEP
L_PUSH_SELF:
    VM_STEP(8);
L_PUSH_SELF_BODY: {
    if (KZObjectBase* h = int16_t(word & 0xFFFF) == -1 ? run->self : run->other) {
        int32_t var = VM_Get<int32_t>(operand) & 0x07FFFFFF;
        const RValue* s = VM_HOLDER_SLOT(h, var);
        if (s && IsPlainNumber(s->kind & kKindMask)) {
            sp -= 16;
            memcpy(sp, s, 16);
            VM_NEXT();
        }
        if (!s && objectStorage && var < builtinLimit && h->objectKind == OBJECT_KIND_INSTANCE) {
            // A built-in variable of an instance: its field when it is a plain number one, else its
            // getter, as the handler's read would call it.
            double d;
            if (builtins && ReadRealField(static_cast<CInstance*>(h), var, &d)) {
                sp -= 16;
                VM_PutReal(sp, d);
                VM_NEXT();
            }
            VMVal v;
            memset(v.b, 0, 16);
            v.v()->kind = VALUE_UNSET;
            // A getter may raise (the position is recorded first); it runs no script code, so
            // nothing the loop keeps changes.
            VM_SYNC();
            bool got = builtins ? builtins[var].get && builtins[var].get(reinterpret_cast<CInstance*>(h), kArrayWholeValue, v.v())
                                : scope->BuiltinGet(var, h, kArrayWholeValue, v.v());
            if (got && IsPlainNumber(v.Kind())) {
                sp -= 16;
                v.Store(sp);
                VM_NEXT();
            }
            if (RValue_HoldsReference(v.v())) RValue_Free(v.v());
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_POP_SELF: {
    // A number stored over a number needs neither the array store nor the write barrier.
    VM_STEP(8);
    KZObjectBase* h = int16_t(word & 0xFFFF) == -1 ? run->self : run->other;
    if (h && IsPlainNumber(VM_Get<uint32_t>(sp + 12) & kKindMask)) {
        int32_t op = VM_Get<int32_t>(operand);
        int32_t var = op & 0x07FFFFFF;
        RValue* s = VM_HOLDER_SLOT(h, var);
        if (s && IsPlainNumber(s->kind & kKindMask)) {
            memcpy(static_cast<void*>(s), sp, 16);
            if (op & 0x10000000) s->flags &= ~2u;
            sp += 16;
            VM_NEXT_KEEP();
        }
        if (!s && objectStorage && var < builtinLimit && h->objectKind == OBJECT_KIND_INSTANCE) {
            // A built-in variable of an instance: a real into a plain number one goes to its field
            // (these setters never raise); else its setter (a read-only one leaves it to the
            // handler, which reports it). The number holds no reference to release.
            if (builtins && (VM_Get<uint32_t>(sp + 12) & kKindMask) == VALUE_REAL &&
                WriteRealField(static_cast<CInstance*>(h), var, VM_Get<double>(sp))) {
                sp += 16;
                VM_NEXT_KEEP();
            }
            VMVal v;
            v.Load(sp);
            bool readOnly = false;
            VM_SYNC(); // a setter may raise; like a getter it runs no script code
            if (builtins ? builtins[var].set && builtins[var].set(reinterpret_cast<CInstance*>(h), kArrayWholeValue, v.v())
                         : scope->BuiltinSet(var, h, kArrayWholeValue, v.v(), &readOnly)) {
                sp += 16;
                VM_NEXT_KEEP();
            }
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_LOCK_CMP_BR: {
    // pushloc.v x; constant; set.T.v cmp; bt/bf over a real local: the branch is decided in one
    // step. Otherwise (or on NaN) the instructions run one by one.
    VM_STEP(8);
    if (const RValue* x = RealLocal(lv, run, code, start)) VM_CONST_BRANCH(pc, x->val, 0);
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_LOCK_EQ_BR: {
    // LOCK_CMP_BR for eq and ne, whose branch is the same below and above the tolerance (bits 1
    // and 2 of the mask agree): the state needs only whether |x - k| exceeds the tolerance, one
    // compare. NaN runs the instructions one by one, as there.
    VM_STEP(8);
L_LOCK_EQ_BR_BODY:
    if (const RValue* x = RealLocal(lv, run, code, start)) {
        const VMConstBranch& cb = VM_ConstBranchAt(lv.ids, pc);
        const double cd = x->val - cb.k;
        if (__builtin_expect(!std::isnan(cd), 1)) {
            start = ConstantEnd(code, pc) + 4;
            pc = start + 4;
            if ((cb.takeMask >> uint32_t(std::fabs(cd) > epsilon.e)) & 1) VM_TAKE_BRANCH(start, VM_Get<uint32_t>(code + start));
            VM_NEXT_KEEP();
        }
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_LOCK_EQ_CHAIN: {
    // A run of equality tests of one real local against whole constants, each landing on the next
    // when it fails (if x == a ... else if x == b ..., a state machine's dispatch): as for a
    // switch's table, a whole x is compared as an integer with each test's constant while the
    // tolerance is below 1, so the first equal test's body is entered (after its bt/bf), or the
    // last test's target when none is equal. Each test that failed took its branch: they are
    // counted together, unless the count's rare work falls among them (the tests then run one by
    // one, as then does any other value: not whole, NaN, beyond int32; a wider tolerance; a local
    // that is no real).
    VM_STEP(8);
    if (const RValue* x = RealLocal(lv, run, code, start)) {
        const int32_t xi = TruncToInt32(x->val);
        if (double(xi) == x->val && epsilon.e >= 0 && epsilon.e < 1) {
            const VMSwitchTable& st = lv.run->buffer->switches[VM_AuxAt(lv.ids, start + 4)];
            const VMSwitchCase* const first = lv.run->buffer->switchCases + st.casesAt;
            const VMSwitchCase* const end = first + st.count;
            const VMSwitchCase* c = first;
            while (c != end && c->k != xi) ++c;
            const uint32_t taken = uint32_t(c - first);
            if (taken < g_VMBranchLeft) {
                g_VMBranchLeft -= taken;
                if (c != end) {
                    start = c->branchAt;
                    pc = start + 4;
                } else {
                    start = end[-1].branchAt;
                    pc = st.after;
                }
                VM_NEXT_KEEP();
            }
        }
    }
    goto L_LOCK_EQ_BR_BODY;
}
// Two reads of 8 bytes each from start, x and y real, compared by the set.v.v after them deciding
// the bt/bf after that: the states of the difference the branch is taken in were decided when the
// code was prepared (the set word's aux entry, VM_TakenInStates). NaN decides nothing: the code
// after the macro runs.
#define VM_TWO_REALS_BRANCH(x, y)                                                                                    \
    do {                                                                                                             \
        const double v_ = (x) - (y);                                                                                 \
        if (!std::isnan(v_)) {                                                                                       \
            const uint32_t state_ = uint32_t(v_ < epsilon.below) | (uint32_t(v_ > epsilon.e) << 1);                  \
            const int32_t bstart = start + 20;                                                                       \
            pc = bstart + 4;                                                                                         \
            if ((VM_AuxAt(lv.ids, start + 16) >> state_) & 1) {                                                      \
                uint32_t wb;                                                                                         \
                memcpy(&wb, code + bstart, 4);                                                                       \
                start = bstart;                                                                                      \
                VM_TAKE_BRANCH(bstart, wb);                                                                          \
            }                                                                                                        \
            VM_NEXT_KEEP();                                                                                          \
        }                                                                                                            \
    } while (0)
L_PUSHENV: {
    // pushenv over a struct or instance value below the target -9 (with (s) { ... }): the single
    // target's environment frame [0][other][self] takes the place of the two items and the body
    // runs with self the object, as the handler does it. Every other target goes to the handler.
    // (Preparation gives this step only to a pushenv whose value target the checker knew.)
    VM_STEP(4);
    if (!(word & 0x00800000u) && VM_Get<int32_t>(sp) == -9 && (VM_Get<uint32_t>(sp + 16) & kKindMask) == VALUE_OBJECT) {
        KZObjectBase* o = VM_Get<KZObjectBase*>(sp + 4);
        if (o) {
            VM_FrameKeepSelf(run);
            KZObjectBase* oldSelf = run->self;
            sp -= 4; // 20 bytes popped, the 24-byte frame pushed
            VM_Put<uint64_t>(sp, 0);
            VM_Put<KZObjectBase*>(sp + 8, run->other);
            VM_Put<KZObjectBase*>(sp + 16, oldSelf);
            run->other = oldSelf;
            run->self = o;
            VM_NEXT_KEEP();
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_POPENV: {
    // popenv of a single target's frame (or of one whose second target is done): self and other
    // come back and the frame goes, whichever form ends the statement. Frames with targets still to
    // visit go to the handler.
    VM_STEP(4);
    if (VM_Get<int64_t>(sp) == 0) {
        run->other = VM_Get<KZObjectBase*>(sp + 8);
        run->self = VM_Get<KZObjectBase*>(sp + 16);
        sp += 24;
        VM_NEXT_KEEP();
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_ARGK_CMP_BR: {
    // push.v argumentN; constant; set.T.v cmp; bt/bf over a real argument: decided in one step, as
    // for a local. Otherwise (or on NaN) the instructions run one by one.
    VM_STEP(8);
    if (const RValue* x = RealArgument(run, lv.ids, start)) VM_CONST_BRANCH(pc, x->val, 0);
    VM_FALL_BACK(L_PUSH_ARG_BODY);
}
L_LOCL_CMP_BR: {
    // pushloc.v x; pushloc.v y; set.v.v cmp; bt/bf over two real locals.
    VM_STEP(8);
    const RValue* x = RealLocal(lv, run, code, start);
    const RValue* y = x ? RealLocal(lv, run, code, start + 8) : nullptr;
    if (y) VM_TWO_REALS_BRANCH(x->val, y->val);
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_ARGL_CMP_BR: {
    // push.v argumentN; push.v argumentM; set.v.v cmp; bt/bf over two real arguments (a recursion's
    // test, say).
    VM_STEP(8);
    const RValue* x = RealArgument(run, lv.ids, start);
    const RValue* y = x ? RealArgument(run, lv.ids, start + 8) : nullptr;
    if (y) VM_TWO_REALS_BRANCH(x->val, y->val);
    VM_FALL_BACK(L_PUSH_ARG_BODY);
}
#undef VM_TWO_REALS_BRANCH
L_K_CMP_BR: {
    // constant; set.T.v cmp; bt/bf with a real (or bool) value on top: the branch is decided
    // without pushing the constant or the bool. Anything else pushes the constant on its own.
    uint32_t vk = VM_Get<uint32_t>(sp + 12) & kKindMask;
    if (vk == VALUE_REAL || vk == VALUE_BOOL) VM_CONST_BRANCH(pc, VM_Get<double>(sp), 16);
    VM_PUSH_CONSTANT_AT_PC();
}
L_K_CMP_JOIN: {
    // constant; set.T.v cmp; b J with bt or bf at J (the last test of a && or ||, J where the other
    // operand's result meets it) with a real (or bool) value on top: the comparison's result goes
    // over the b to the test at J without the constant or the bool item (compare_join). Anything
    // else, NaN included, pushes the constant on its own.
    uint32_t vk = VM_Get<uint32_t>(sp + 12) & kKindMask;
    if (vk == VALUE_REAL || vk == VALUE_BOOL) {
        const VMConstBranch& cb = VM_ConstBranchAt(lv.ids, pc);
        const uint32_t cstate = DifferenceState(VM_Get<double>(sp), cb.k, epsilon);
        if (__builtin_expect(cstate != kNaNState, 1)) {
            sp += 16;
            joinRes = int32_t((cb.takeMask >> cstate) & 1);
            pc = ConstantEnd(code, pc) + 4;
            goto compare_join;
        }
    }
    VM_PUSH_CONSTANT_AT_PC();
}
L_LOCS_CMP_BR: {
    // pushloc.v x; push.s k; set.s.v eq/ne; bt/bf over a string local: compared with the constant
    // where it lies (no reference taken or dropped). Otherwise one by one.
    VM_STEP(8);
    const RValue* x = LocalBox(lv, run, code, start);
    const SharedString* k;
    if (x && (x->kind & kKindMask) == VALUE_STRING && (k = VM_StringConstantIfMade(VM_Get<uint32_t>(code + start + 12)))) {
        const bool take = StringsEqual(x->str, k) == VM_TakenOnEqualStrings(lv.ids, start);
        int32_t bstart = start + 20;
        start = bstart;
        pc = bstart + 4;
        if (take) VM_TAKE_BRANCH(bstart, VM_Get<uint32_t>(code + bstart));
        VM_NEXT_KEEP();
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_LOC_MOVE: {
    // pushloc.v x; pop.v.v local.y: a number in x copied into y when y holds a number (or nothing
    // yet), as the push and the store would leave it. Otherwise one by one.
    VM_STEP(8);
    const RValue* x = LocalBox(lv, run, code, start);
    if (x && IsPlainNumber(x->kind & kKindMask)) {
        RValue* y = LocalBox(lv, run, code, start + 8);
        uint32_t yk = y ? y->kind & kKindMask : VALUE_ARRAY;
        if (HoldsNoReference(yk)) {
            VM_StoreValue(y, x, VM_Get<uint32_t>(code + start + 12));
            start += 8;
            pc = start + 8;
            VM_NEXT_KEEP();
        }
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_LOC_ARITH_TOP: {
    // A real value on top; pushloc.v x; arithmetic .v.v over a real x: the value's slot takes
    // value op x, or a whole local stored right after takes it (the value's slot is freed).
    VM_STEP(8);
    const RValue* x = RealLocal(lv, run, code, start);
    double z;
    if (x && (VM_Get<uint32_t>(sp + 12) & kKindMask) == VALUE_REAL && RealOp(uint32_t(code[start + 11]), VM_Get<double>(sp), x->val, &z)) {
        start += 8;
        pc = start + 4;
        if (lv.ids[pc] == VMOP_POPLOC && VM_Get<int32_t>(code + pc + 4) < 0) {
            RValue* s = LocalBox(lv, run, code, pc);
            uint32_t sk = s ? s->kind & kKindMask : VALUE_ARRAY;
            if (HoldsNoReference(sk)) {
                VM_PutReal(reinterpret_cast<uint8_t*>(s), z);
                sp += 16;
                start = pc;
                pc += 8;
                VM_NEXT_KEEP();
            }
        }
        VM_PutReal(sp, z);
        VM_NEXT_KEEP();
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_LOC_ARITH_TOP_BR: {
    // A real value on top; pushloc.v x; arithmetic .v.v; set.v.v cmp; bt/bf: a real below the value
    // compared with value op x (a loop's bound, j < n - 1 - i) decides the branch with the result
    // in a register, neither pushed. (A step of its own: LOC_ARITH_TOP's results mostly go on to a
    // store or more arithmetic, which would pay this test.) Another kind below, NaN: the result is
    // pushed and the compare runs as its own step.
    VM_STEP(8);
    const RValue* x = RealLocal(lv, run, code, start);
    double z;
    if (x && (VM_Get<uint32_t>(sp + 12) & kKindMask) == VALUE_REAL && RealOp(uint32_t(code[start + 11]), VM_Get<double>(sp), x->val, &z)) {
        start += 8;
        pc = start + 4;
        VM_REAL_SET_BRANCH(lv.ids[pc], 16, z, 32);
        VM_PutReal(sp, z);
        VM_NEXT_KEEP();
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_K_LOC_ARITH: {
    // constant; pushloc.v x; arithmetic .v.T over a real x: k op x pushed as one real. Otherwise
    // the constant is pushed on its own.
    int32_t at;
    double k = ConstantAt(code, pc, &at);
    double z;
    const RValue* x = RealLocal(lv, run, code, at);
    if (x && RealOp(uint32_t(code[at + 11]), k, x->val, &z)) {
        start = at + 8;
        VM_ARITH_RESULT(z, at + 12);
    }
    VM_PUSH_CONSTANT_AT_PC();
}
L_K_ARITH: {
    // constant; arithmetic or bit .T.v over a real value on top: value op k takes the value's place
    // (or goes where the next step takes it). Otherwise the constant is pushed on its own.
    int32_t at;
    double k = ConstantAt(code, pc, &at), z;
    if ((VM_Get<uint32_t>(sp + 12) & kKindMask) == VALUE_REAL && RealOp(uint32_t(code[at + 3]), VM_Get<double>(sp), k, &z)) {
        start = at;
        sp += 16;
        VM_INNER_ARITH_RESULT(z, at + 4);
    }
    VM_PUSH_CONSTANT_AT_PC();
}
arith_chain:
    // An arithmetic result made without its instruction's own step, pc at the instruction after it.
    VM_ARITH_RESULT(chainZ, pc);
chain_global: {
    // An arithmetic result (chainZ) stored next into a global: a global holding a number (or
    // nothing yet) takes it as the store would; otherwise it is pushed for the store's own step.
    // (Out of the result's macro: the scope's call that may find the global would otherwise have
    // every copy of the macro keep its values across a call.)
    start = pc;
    VM_KNOW_GLOBAL();
    if (globalObject) {
        RValue* gs;
        VM_GLOBAL_SLOT(VM_Get<int32_t>(code + pc + 4) & 0x07FFFFFF, gs);
        if (gs && HoldsNoReference(gs->kind & kKindMask)) {
            VM_PutReal(reinterpret_cast<uint8_t*>(gs), chainZ);
            pc += 8;
            VM_NEXT_KEEP();
        }
    }
    sp -= 16;
    VM_PutReal(sp, chainZ);
    VM_NEXT();
}
L_LOC_ARITH_K: {
    // pushloc.v x; constant; arithmetic .T.v over a real local: the real result pushed.
    VM_STEP(8);
    if (const RValue* x = RealLocal(lv, run, code, start)) VM_REAL_OP_CONSTANT(x->val);
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_LOC_ARITH_K_BR: {
    // A LOC_ARITH_K whose result a set.v.v compare and bt/bf take next: a real below compared with
    // x op k (a loop's bound, i < n - 1) decides the branch with x op k in a register, never pushed.
    // Another kind below, NaN: x op k is pushed and the compare runs as its own step.
    VM_STEP(8);
    if (const RValue* x = RealLocal(lv, run, code, start)) {
        int32_t at;
        double k = ConstantAt(code, pc, &at), z;
        if (RealOp(uint32_t(code[at + 3]), x->val, k, &z, at - pc < 12)) {
            start = at;
            pc = at + 4;
            VM_REAL_SET_BRANCH(lv.ids[pc], 0, z, 16);
            sp -= 16;
            VM_PutReal(sp, z);
            VM_NEXT();
        }
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_LOC_ARITH_K_TOP_BR: {
    // A LOC_ARITH_K whose result a LOC_ARITH_TOP_BR takes next: a real below compared with
    // (x op k) op y over real locals x and y (a loop's bound, j < n - 1 - i) decides the branch
    // with neither result pushed, in the states preparation left in the set word's aux entry.
    // Where the second step would not decide it (y no real, another kind below, NaN), x op k is
    // pushed, or both results are and the compare runs on its own.
    VM_STEP(8);
    if (const RValue* x = RealLocal(lv, run, code, start)) {
        int32_t at;
        double k = ConstantAt(code, pc, &at), z;
        if (RealOp(uint32_t(code[at + 3]), x->val, k, &z, at - pc < 12)) {
            const int32_t yAt = at + 4;
            const RValue* y = RealLocal(lv, run, code, yAt);
            double w;
            if (y && RealOp(uint32_t(code[yAt + 11]), z, y->val, &w)) {
                // (the states of the difference the branch is taken in: the set word's aux entry)
                const double v = VM_Get<double>(sp) - w;
                if ((VM_Get<uint32_t>(sp + 12) & kKindMask) == VALUE_REAL && !std::isnan(v)) {
                    const uint32_t state = uint32_t(v < epsilon.below) | (uint32_t(v > epsilon.e) << 1);
                    sp += 16;
                    start = yAt + 16;
                    pc = start + 4;
                    if ((VM_AuxAt(lv.ids, yAt + 12) >> state) & 1) VM_TAKE_BRANCH(start, VM_Get<uint32_t>(code + start));
                    VM_NEXT_KEEP();
                }
                start = yAt + 8;
                pc = yAt + 12;
                sp -= 16;
                VM_PutReal(sp, w);
                VM_NEXT();
            }
            start = at;
            pc = yAt;
            sp -= 16;
            VM_PutReal(sp, z);
            VM_NEXT();
        }
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
// pushloc.v x; k; mod.T.v (MOD) or rem.T.v where preparation saw k whole and not 0 (x mod 7, x div
// 2: common in game code): the integer remainder of a whole x within int32, or the quotient of x
// within int64 truncated, without RealOp's tests of the operation and of k. A short-form k whose
// magnitude is a power of two was prepared (VM_DivisorPowerOfTwo): a mask or a shift, with neither
// the constant's length nor its magnitude tested here; any other k divides (it is never -1, which
// preparation leaves to the short form or to L_LOC_ARITH_K). Any other x runs as in L_LOC_ARITH_K
// (fmod, or the general path): a copy rather than a jump there, which would give that step a
// second entry and cost it a register.
#define VM_LOC_DIVIDE_K_STEP(MOD)                                                                                    \
    VM_STEP(8);                                                                                                      \
    if (const RValue* x = RealLocal(lv, run, code, start)) {                                                         \
        const double xv = x->val;                                                                                    \
        const int32_t a = TruncToInt32(xv);                                                                          \
        if ((MOD) ? __builtin_expect(double(a) == xv, 1) : __builtin_expect(std::fabs(xv) < 9.0e18, 1)) {           \
            const uint32_t p2 = VM_AuxAt(lv.ids, pc);                                                                \
            double z;                                                                                                \
            int32_t at;                                                                                              \
            if (p2 != kVMNoAux) {                                                                                    \
                /* (A remainder has x's sign, zero too: |x| masked, given x's sign.) */                              \
                if (MOD) {                                                                                           \
                    z = std::copysign(double((a < 0 ? 0u - uint32_t(a) : uint32_t(a)) & p2), xv);                   \
                } else {                                                                                             \
                    const int64_t a64 = int64_t(xv);                                                                 \
                    const uint64_t q = (a64 < 0 ? 0u - uint64_t(a64) : uint64_t(a64)) >> (p2 & 63);                  \
                    z = double((a64 < 0) != (p2 >> 15) ? -int64_t(q) : int64_t(q));                                 \
                }                                                                                                    \
                at = pc + 4;                                                                                         \
            } else {                                                                                                 \
                uint32_t cw;                                                                                         \
                memcpy(&cw, code + pc, 4);                                                                           \
                int32_t k;                                                                                           \
                if (VM_ShortConstantWord(cw)) {                                                                     \
                    k = int16_t(cw & 0xFFFF);                                                                        \
                    at = pc + 4;                                                                                     \
                } else {                                                                                             \
                    k = VM_Get<int32_t>(code + pc + 4);                                                              \
                    at = pc + 8;                                                                                     \
                }                                                                                                    \
                if (MOD) {                                                                                           \
                    z = std::copysign(double(a % k), xv);                                                            \
                } else {                                                                                             \
                    const int64_t a64 = int64_t(xv);                                                                 \
                    z = double(a64 == int32_t(a64) ? int64_t(int32_t(a64) / k) : a64 / k);                           \
                }                                                                                                    \
            }                                                                                                        \
            start = at;                                                                                              \
            VM_INNER_ARITH_RESULT(z, at + 4);                                                                        \
        }                                                                                                            \
        VM_REAL_OP_CONSTANT(xv);                                                                                     \
    }                                                                                                                \
    VM_FALL_BACK(L_PUSHLOC_BODY)
L_LOC_MOD_K: {
    VM_LOC_DIVIDE_K_STEP(true);
}
// The body of a step of arithmetic .v.v over two pushed values, each read as a real by its own
// expression (the second only once the first is one): the real result goes to RESULT (pushed, or
// taken by the step after it), else the step falls back to pushing its first operand alone.
#define VM_PAIR_ARITH_STEP(FIRST, SECOND, RESULT, FALLBACK)                                          \
    VM_STEP(8);                                                                                       \
    const RValue* x = FIRST;                                                                          \
    const RValue* y = x ? SECOND : nullptr;                                                           \
    double z;                                                                                         \
    if (y && RealOp(uint32_t(code[start + 19]), x->val, y->val, &z)) {                                \
        start += 16;                                                                                  \
        RESULT(z, start + 4);                                                                         \
    }                                                                                                 \
    VM_FALL_BACK(FALLBACK)
L_LOCL_ARITH: {
    // pushloc.v x; pushloc.v y; arithmetic .v.v over two real locals: the real result pushed.
    VM_PAIR_ARITH_STEP(RealLocal(lv, run, code, start), RealLocal(lv, run, code, start + 8), VM_ARITH_RESULT, L_PUSHLOC_BODY);
}
L_LOCL_MUL: {
    // The same with mul.v.v, known when the code was prepared: the product of two real locals
    // without RealOp's tests of the operation (add and sub come before mul there).
    VM_STEP(8);
    const RValue* x = RealLocal(lv, run, code, start);
    const RValue* y = x ? RealLocal(lv, run, code, start + 8) : nullptr;
    if (y) {
        start += 16;
        VM_ARITH_RESULT(x->val * y->val, start + 4);
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_ARGL_ARITH: {
    // push.v argumentN; push.v argumentM; arithmetic .v.v over two real arguments: the real result
    // pushed (or taken by the step after it, as for two locals).
    VM_PAIR_ARITH_STEP(RealArgument(run, lv.ids, start), RealArgument(run, lv.ids, start + 8), VM_ARITH_RESULT, L_PUSH_ARG_BODY);
}
L_ARG_LOC_ARITH: {
    // push.v argumentN; pushloc.v x; arithmetic .v.v over a real argument and a real local: the real
    // result pushed (or stored into the local stored next). Otherwise the argument is pushed on its
    // own.
    VM_PAIR_ARITH_STEP(RealArgument(run, lv.ids, start), RealLocal(lv, run, code, start + 8), VM_REAL_INTO_LOCAL_OR_PUSH, L_PUSH_ARG_BODY);
}
L_LOC_ARG_ARITH: {
    // pushloc.v x; push.v argumentN; arithmetic .v.v over a real local and a real argument, the
    // same way. Otherwise the local is pushed on its own.
    VM_PAIR_ARITH_STEP(RealLocal(lv, run, code, start), RealArgument(run, lv.ids, start + 8), VM_REAL_INTO_LOCAL_OR_PUSH, L_PUSHLOC_BODY);
}
L_CONST_POPLOC: {
    // constant; pop.v.T local.x: the constant stored as a real into a local holding a number (or
    // nothing yet). Otherwise the constant is pushed on its own.
    int32_t at;
    double k = ConstantAt(code, pc, &at);
    if (RValue* s = LocalBox(lv, run, code, at)) {
        uint32_t sk = s->kind & kKindMask;
        if (HoldsNoReference(sk)) {
            start = at;
            VM_PutReal(reinterpret_cast<uint8_t*>(s), k);
            pc = at + 8;
            VM_NEXT_KEEP();
        }
    }
    VM_PUSH_CONSTANT_AT_PC();
}
L_STR_POPLOC: {
    // push.s k; pop.v.s local.x: the constant's record stored into a local holding a number, nothing
    // yet or a string, as the two would leave it. Constant records are pinned (their references
    // count nothing), so a local that holds the same record already has nothing to let go of.
    // Otherwise the push runs on its own (and makes the record the first time).
    if (SharedString* str = VM_StringConstantIfMade(VM_Get<uint32_t>(code + pc + 4))) {
        const int32_t at = pc + 8;
        if (RValue* s = LocalBox(lv, run, code, at)) {
            const uint32_t sk = s->kind & kKindMask;
            // (A string first: a local a string constant is stored into mostly holds one already.)
            if (sk == VALUE_STRING || HoldsNoReference(sk)) {
                if (sk == VALUE_STRING && s->str != str) RValue_Free(s);
                VM_PutValue(reinterpret_cast<uint8_t*>(s), VALUE_STRING, uint64_t(reinterpret_cast<uintptr_t>(str)));
                start = at;
                pc = at + 8;
                VM_NEXT_KEEP();
            }
        }
    }
    goto L_PUSH_S;
}
L_PUSH_BLTN: {
    // pushbltn.v x: the getter of a built-in variable with no instance, as the handler calls it (a
    // getter runs no script code; the position is recorded in case it raises).
    VM_STEP(8);
    int32_t idx = VM_Get<int32_t>(operand) & 0x07FFFFFF;
    if (idx < builtinCount) {
        VM_SYNC();
        VMVal v;
        memset(v.b, 0, 16);
        if (builtins) {
            if (builtins[idx].get) builtins[idx].get(nullptr, kArrayWholeValue, v.v());
        } else {
            scope->BuiltinGet(idx, nullptr, kArrayWholeValue, v.v());
        }
        sp -= 16;
        v.Store(sp);
        VM_NEXT();
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_LOC_MEMBER_GET: {
    // o.x with o a local holding a struct or instance: the member read in one step (the read's
    // own site keeps its cache). Otherwise the three run one by one.
    VM_STEP(8);
    const RValue* o = LocalBox(lv, run, code, start);
    if (o && (o->kind & kKindMask) == VALUE_OBJECT && o->obj) {
        const int32_t at = start + 12;
        RValue* s = objectStorage ? ObjectSlot(o->obj, VM_Get<int32_t>(code + at + 4) & 0x07FFFFFF, lv, at,
                                               builtinLimit)
                                  : scope->PlainSlot(o->obj, VM_Get<int32_t>(code + at + 4) & 0x07FFFFFF);
        // o.x = o.x op k (pushi.e k; add/sub/mul.i.v; then the store of the same member of the
        // same local) over a real member: updated in place.
        const int32_t setAt = at + 16;
        if (s && (s->kind & kKindMask) == VALUE_REAL && lv.ids[at + 8] == VMOP_PUSHI_ARITH &&
            lv.ids[setAt] == VMOP_LOC_MEMBER_SET && VM_Get<uint64_t>(code + setAt) == VM_Get<uint64_t>(code + start) &&
            VM_Get<uint32_t>(code + setAt + 16) == VM_Get<uint32_t>(code + at + 4)) {
            IncrementInPlace(s, code + at + 8);
            start = setAt + 12;
            pc = setAt + 20;
            VM_NEXT_KEEP();
        }
        if (s) {
            // (start stays at the local's push until the read is done: the fall back runs from it)
            const RValue* m = s;
            intptr_t mat = at;
            VM_MEMBER_CHAIN(m, mat);
            VM_MEMBER_CHAIN_STORE(m, mat, 0, 16);
            if (MemberCopy(sp - 16, m) != kMemberNotCopied) {
                sp -= 16;
                start = mat;
                pc = mat + 8;
                VM_NEXT();
            }
        }
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_LOC_DUP_MEMBER: {
    // o.m(...) with o a local holding a struct or instance: o (the call's target) and its member m
    // pushed in one step, when the member reads as it is stored. The copies are the four
    // instructions' own: o twice (the dup's copy is the read's target, which drops it without a
    // release) and the member once. Otherwise the four run one by one.
    VM_STEP(8);
    const RValue* o = LocalBox(lv, run, code, start);
    if (o && (o->kind & kKindMask) == VALUE_OBJECT && o->obj) {
        const int32_t at = start + 16;
        const int32_t var = VM_Get<int32_t>(code + at + 4) & 0x07FFFFFF;
        const RValue* s = objectStorage ? ObjectSlot(o->obj, var, lv, at, builtinLimit)
                                        : scope->PlainSlot(o->obj, var);
        const bool quiet = ObjectCopiesQuiet(); // for the member's copy and o's two
        if (s && MemberCopy(sp - 32, s, quiet) != kMemberNotCopied) {
            sp -= 32;
            // o is an object: its two copies are its bytes and two references.
            VM_Move16(sp + 16, o);
            if (!quiet) ObjectCopied(o->obj, 2);
            pc = at + 8;
            VM_NEXT();
        }
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_LOC_MEMBER_SET: {
    // o.x = value with o a local holding a struct or instance, the value (a number) on top: stored
    // over a number (or nothing yet) in one step. Otherwise the three run one by one.
    VM_STEP(8);
    const RValue* o = LocalBox(lv, run, code, start);
    if (o && (o->kind & kKindMask) == VALUE_OBJECT && o->obj && IsPlainNumber(VM_Get<uint32_t>(sp + 12) & kKindMask)) {
        const int32_t at = start + 12;
        int32_t op = VM_Get<int32_t>(code + at + 4);
        RValue* s = objectStorage ? ObjectSlot(o->obj, op & 0x07FFFFFF, lv, at, builtinLimit)
                                  : scope->PlainSlot(o->obj, op & 0x07FFFFFF);
        uint32_t sk = s ? s->kind & kKindMask : VALUE_ARRAY;
        if (HoldsNoReference(sk)) {
            VM_StoreValue(s, sp, uint32_t(op));
            sp += 16;
            pc = at + 8;
            VM_NEXT_KEEP();
        }
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_CONV_SV: {
    // conv.s.v: the 8-byte string item becomes a 16-byte string value holding its reference.
    VM_STEP(4);
    SharedString* str = VM_Get<SharedString*>(sp);
    sp -= 8;
    VM_PutValue(sp, VALUE_STRING, uint64_t(reinterpret_cast<uintptr_t>(str)));
    VM_NEXT();
}
L_PUSH_S: {
    // push.s: a reference to the shared record of the string constant; with conv.s.v next (a
    // constant string as a value: an argument, a member name), the value it makes, in one step.
    // The record is taken where it was made for this table already (only ever for an index in
    // range with a text); the handler makes it the first time, or reports the bad index.
    VM_STEP(8);
    uint32_t idx = VM_Get<uint32_t>(operand);
    SharedString* str;
    if ((str = VM_StringConstantIfMade(idx))) {
        if (lv.ids[pc] == VMOP_CONV_SV) {
            start = pc;
            pc += 4;
            sp -= 16;
            VM_PutValue(sp, VALUE_STRING, uint64_t(reinterpret_cast<uintptr_t>(str)));
            VM_NEXT();
        }
        sp -= 8;
        VM_Put<SharedString*>(sp, str);
        VM_NEXT();
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_SET_STR: {
    // set eq/ne over two strings: the same record, or the same length and bytes (a null record is
    // the empty text). Both references are dropped, as the handler does.
    VM_STEP(4);
    uint32_t cmp = (word >> 8) & 15, t1 = (word >> 16) & 15, t2 = (word >> 20) & 15;
    int32_t s1 = g_VMItemSize[t1], s2 = g_VMItemSize[t2];
    SharedString *r, *l;
    if ((cmp == 3 || cmp == 4) && StringOperand(t1, sp, &r) && StringOperand(t2, sp + s1, &l)) {
        bool eq = StringsEqual(l, r);
        if (r) SharedString_Release(r);
        if (l) SharedString_Release(l);
        sp += s1 + s2;
        VM_COMPARE_RESULT(int32_t(eq == (cmp == 3)));
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_PUSH_GLB:
    VM_STEP(8);
L_PUSH_GLB_BODY: {
    // A global holding a number.
    VM_KNOW_GLOBAL();
    if (globalObject) {
        RValue* s;
        VM_GLOBAL_SLOT(VM_Get<int32_t>(operand) & 0x07FFFFFF, s);
        if (s && IsPlainNumber(s->kind & kKindMask)) {
            sp -= 16;
            VM_Move16(sp, s);
            VM_NEXT();
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_POP_GLB: {
    // A number stored into a global holding a number (or nothing yet).
    VM_STEP(8);
    VM_KNOW_GLOBAL();
    if (globalObject && IsPlainNumber(VM_Get<uint32_t>(sp + 12) & kKindMask)) {
        int32_t op = VM_Get<int32_t>(operand);
        RValue* s;
        VM_GLOBAL_SLOT(op & 0x07FFFFFF, s);
        uint32_t sk = s ? s->kind & kKindMask : VALUE_ARRAY;
        if (HoldsNoReference(sk)) {
            VM_StoreValue(s, sp, uint32_t(op));
            sp += 16;
            VM_NEXT_KEEP();
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_PUSH_STK: {
    // push.v stack.x with the scope -9 on top and a struct or instance value below it: the member,
    // a number, takes the target's slot.
    VM_STEP(8);
    if (VM_Get<int32_t>(sp) == -9 && (VM_Get<uint32_t>(sp + 16) & kKindMask) == VALUE_OBJECT) {
        if (KZObjectBase* h = VM_Get<KZObjectBase*>(sp + 4)) {
            const RValue* s = VM_HOLDER_SLOT(h, VM_Get<int32_t>(operand) & 0x07FFFFFF);
            // Copied as the whole-value read copies it, over the target (an object value, which
            // holds no reference to drop).
            if (s && MemberCopy(sp + 4, s) != kMemberNotCopied) {
                sp += 4;
                VM_NEXT_KEEP();
            }
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_POP_STK: {
    // pop.v.v stack.x: the scope -9 on top, the target value below it and the value below that; a
    // number stored over a number (or nothing yet) of a struct or instance.
    VM_STEP(8);
    if (VM_Get<int32_t>(sp) == -9 && (VM_Get<uint32_t>(sp + 16) & kKindMask) == VALUE_OBJECT &&
        IsPlainNumber(VM_Get<uint32_t>(sp + 32) & kKindMask)) {
        if (KZObjectBase* h = VM_Get<KZObjectBase*>(sp + 4)) {
            int32_t op = VM_Get<int32_t>(operand);
            RValue* s = VM_HOLDER_SLOT(h, op & 0x07FFFFFF);
            uint32_t sk = s ? s->kind & kKindMask : VALUE_ARRAY;
            if (HoldsNoReference(sk)) {
                VM_StoreValue(s, sp + 20, uint32_t(op));
                sp += 36;
                VM_NEXT_KEEP();
            }
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
branch_count_slow:
    // A taken branch's count reached its rare work (the message pump, the branch budget), pc at
    // the target and start at the branch's step: one copy for every step that ends in the
    // dispatch there, so the loop carries no reload of its state per branch.
    VM_SYNC();
    VM_BranchCountSlow(run);
    VM_RELOAD_ALL();
    VM_NEXT_KEEP();
compare_join: {
    // A comparison's result followed by b: the jump taken, then the test at its target decided
    // from the register as VM_COMPARE_RESULT decides it (or the bool item pushed there).
    start = pc;
    VM_TAKE_BRANCH_GO_ON(start, VM_Get<uint32_t>(code + start));
    uint32_t jsel = uint32_t(lv.ids[pc]) - VMOP_BT;
    if (jsel <= 1) {
        start = pc;
        pc += 4;
        if ((uint32_t(joinRes) ^ jsel) != 0) VM_TAKE_BRANCH(start, VM_Get<uint32_t>(code + start));
        VM_NEXT_KEEP();
    }
    sp -= 4;
    VM_Put<int32_t>(sp, joinRes);
    VM_NEXT();
}
L_SET_VV: {
    VM_STEP(4);
    int32_t res = RealCompare(word, sp, epsilon);
    if (res >= 0) {
        sp += 32;
        VM_COMPARE_RESULT(res);
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
L_SET_BT:
    branchOnTrue = true;
    goto set_branch;
L_SET_BF:
    branchOnTrue = false;
set_branch: {
    // set.v.v cmp; bt/bf: the comparison of two reals decides the branch without the bool item.
    VM_STEP(4);
    int32_t res = RealCompare(word, sp, epsilon);
    if (res >= 0) {
        sp += 32;
        int32_t bstart = pc;
        uint32_t bword;
        memcpy(&bword, code + bstart, 4);
        pc += 4;
        if (branchOnTrue == (res != 0)) {
            start = bstart;
            VM_TAKE_BRANCH(bstart, bword);
        }
        VM_NEXT_KEEP();
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
// Calls and returns.
// After an inline return the caller goes on at its saved offset. The pop (VM_LeaveFrame<true>) left
// the run's code fields as the callee's: they and the loop's code arrays become the caller's here
// when its code is not the callee's (a recursion keeps them), in one test; the dense locals are
// taken again always (each frame has its own), as the pop read them. The stack pointer ends above
// where it was, so the room below it needs no new check.
#define VM_RESUME_CALLER(rs)                                                                                         \
    do {                                                                                                             \
        if ((rs).code != run->code) {                                                                                \
            VMCodeDesc* rc = (rs).code;                                                                              \
            VMBuffer* rb = rc->buffer;                                                                               \
            run->code = rc;                                                                                          \
            run->buffer = rb;                                                                                        \
            code = rb->code;                                                                                         \
            lv.SetBuffer(rb);                                                                                        \
        }                                                                                                            \
        lv.slots = (rs).slots;                                                                                       \
        pc = (rs).pc;                                                                                                \
        start = pc;                                                                                                  \
    } while (0)
// A return step's pop and resume (the statements after the macro's first argument, which end
// in a dispatch), run for the shape of the call frame at rec with kShape naming it: the shapes a
// head word tells (VMFrameShape: no locals, or locals in its own slots, and no self or try
// records of its own to look at) by one compare each, then any other sound call frame. Each shape
// has its own copy of the pop, so no shape is held in a register or tested twice. What follows
// the macro runs for a damaged record or a run's bottom one. (A third shape here, a method's
// frame without locals, was tried: the loop's code pointers then no longer kept their registers
// and every step paid more than method returns saved. L_EXIT alone tells that shape.)
#define VM_BY_FRAME_SHAPE(rec, ...)                                                                                  \
    do {                                                                                                             \
        const uint64_t head_ = VM_RecordField<uint64_t>((rec), offsetof(VMCallFrame, magic));                        \
        if (head_ == kVMPlainCallHead) {                                                                             \
            constexpr VMFrameShape kShape = kVMFramePlain;                                                           \
            __VA_ARGS__                                                                                              \
        }                                                                                                            \
        if (head_ == kVMSlotsCallHead) {                                                                             \
            constexpr VMFrameShape kShape = kVMFrameSlots;                                                           \
            __VA_ARGS__                                                                                              \
        }                                                                                                            \
        if (VM_CallFrameOk(rec)) {                                                                                   \
            constexpr VMFrameShape kShape = kVMFrameAny;                                                             \
            __VA_ARGS__                                                                                              \
        }                                                                                                            \
    } while (0)
L_RET: {
    // ret.v in a called script: the frame is popped here and the returned value ends where the
    // callee's uppermost argument slot ended. At a run's outermost level (the run ends) and on a
    // damaged frame record the handler decides.
    uint8_t* rec = run->frame;
    VM_BY_FRAME_SHAPE(rec, {
        VM_STEP(4);
        // The value stays where it is until the frame is gone: it lies below the frame record,
        // which nothing the pop does writes to (it lets go of locals, try records and argument
        // references, and runs no byte code). So it is copied across afterwards and holds no
        // register through the pop.
        const uint8_t* item = sp;
        VMResume resume;
        sp = VM_LeaveFrame<true, kShape>(run, rec, &resume) - 16;
        VM_Move16(sp, item);
        VM_RESUME_CALLER(resume);
        VM_NEXT_KEEP();
    });
    goto L_GENERIC;
}
L_EXIT: {
    // exit or ret.e in a called script: the frame is popped and undefined is the call's result.
    // A method's frame without locals (a method run for what it does to its target, which ends
    // so) is told first, by its head word: its pop puts back the caller's self and other with no
    // test of the record's kind. (Only here: a copy in the other return steps, tried, cost the
    // loop its code pointers' registers.)
    uint8_t* rec = run->frame;
    if (VM_RecordField<uint64_t>(rec, offsetof(VMCallFrame, magic)) == kVMMethodCallHead) {
        VM_STEP(4);
        VMResume resume;
        sp = VM_LeaveFrame<true, kVMFrameMethod>(run, rec, &resume) - 16;
        VM_PutUndefined(sp);
        VM_RESUME_CALLER(resume);
        VM_NEXT_KEEP();
    }
    VM_BY_FRAME_SHAPE(rec, {
        VM_STEP(4);
        VMResume resume;
        sp = VM_LeaveFrame<true, kShape>(run, rec, &resume) - 16;
        VM_PutUndefined(sp);
        VM_RESUME_CALLER(resume);
        VM_NEXT_KEEP();
    });
    goto L_GENERIC;
}
L_ARG_RET: {
    // push.v argumentN; ret.v in a called script with a plain-number argument: the argument is the
    // result (a raw copy: numbers hold no reference). Otherwise the two run one by one.
    VM_STEP(8);
    uint8_t* rec = run->frame;
    uint32_t off = ArgumentOffset(lv.ids, start);
    uint32_t ak;
    const RValue* a;
    if (off < uint32_t(VM_FRAME_GET(rec, argEnd)) &&
        ((ak = (a = reinterpret_cast<const RValue*>(rec + off))->kind & kKindMask) == VALUE_REAL ||
         IsPlainNumber(ak))) {
        VM_BY_FRAME_SHAPE(rec, {
            // The argument keeps its slot through the pop (a number: the pop's release passes it
            // by), so it is copied across afterwards, as ret's item is.
            const uint8_t* item = reinterpret_cast<const uint8_t*>(a);
            VMResume resume;
            sp = VM_LeaveFrame<true, kShape>(run, rec, &resume) - 16;
            VM_Move16(sp, item);
            VM_RESUME_CALLER(resume);
            VM_NEXT_KEEP();
        });
    }
    VM_FALL_BACK(L_PUSH_ARG_BODY);
}
L_ARITH_RET: {
    // add/sub/mul/div.v.v; ret.v in a called script over two reals: the real result is returned
    // directly. Otherwise the two run one by one.
    uint8_t* rec = run->frame;
    if (TopTwoReal(sp)) {
        VM_BY_FRAME_SHAPE(rec, {
            VM_STEP(4);
            double y = VM_Get<double>(sp), x = VM_Get<double>(sp + 16);
            uint32_t op = word >> 24;
            double z = ArithReals(op, x, y);
            VMResume resume;
            sp = VM_LeaveFrame<true, kShape>(run, rec, &resume) - 16;
            VM_PutReal(sp, z);
            VM_RESUME_CALLER(resume);
            VM_NEXT_KEEP();
        });
    }
    goto L_ARITH_VV;
}
L_ARG_PAIR: {
    // push.v argumentN; push.v argumentM, two real arguments (passed on to a call, say): both pushed
    // in one step, from one read of the frame's record. Otherwise the first runs alone and the
    // second as its own word's step.
    VM_STEP(8);
    const uint8_t* rec = run->frame;
    const uint32_t end = uint32_t(VM_FRAME_GET(rec, argEnd));
    const uint32_t first = ArgumentOffset(lv.ids, start), second = ArgumentOffset(lv.ids, pc);
    if (first < end && second < end) {
        const uint8_t* a = rec + first;
        const uint8_t* b = rec + second;
        static_assert(VALUE_REAL == 0, "reals told apart by a zero kind");
        if (((VM_Get<uint32_t>(a + 12) | VM_Get<uint32_t>(b + 12)) & kKindMask) == VALUE_REAL) {
            VM_Move16(sp - 16, a);
            VM_Move16(sp - 32, b);
            sp -= 32;
            pc += 8;
            VM_NEXT();
        }
    }
    VM_FALL_BACK(L_PUSH_ARG_BODY);
}
L_LOC_PAIR: {
    // pushloc.v x; pushloc.v y, two real locals (passed on to a call, say): both pushed in one step.
    // Otherwise the first runs alone and the second as its own word's step.
    VM_STEP(8);
    const RValue* x = LocalBox(lv, run, code, start);
    const RValue* y = x ? LocalBox(lv, run, code, pc) : nullptr;
    static_assert(VALUE_REAL == 0, "reals told apart by a zero kind");
    if (y && ((x->kind | y->kind) & kKindMask) == VALUE_REAL) {
        VM_Move16(sp - 16, x);
        VM_Move16(sp - 32, y);
        sp -= 32;
        pc += 8;
        VM_NEXT();
    }
    VM_FALL_BACK(L_PUSHLOC_BODY);
}
L_CODE_END: {
    // A called script's code has ended without ret: the real 0 is its result. At a run's outermost
    // level the run ends, and so does a run an error sent to its code's end (a watch evaluation's,
    // VM_Fatal: VMExec::abandoned) whatever frames it still has.
    uint8_t* rec = run->frame;
    if (!run->abandoned) {
        VM_BY_FRAME_SHAPE(rec, {
            VMResume resume;
            sp = VM_LeaveFrame<true, kShape>(run, rec, &resume) - 16;
            VM_PutReal(sp, 0.0);
            VM_RESUME_CALLER(resume);
            VM_NEXT_KEEP();
        });
    }
    goto L_END;
}
L_POP_ELEM: {
    // pop.v.v self.x[], other.x[] or global.x[] into an array the variable holds, where the scope's
    // plain slots are the holders' own storage (whose element store is then exactly
    // Array_SetElement on that slot): the move runs no script code and changes no scope, so
    // nothing is reloaded after it. Anything else takes the general handler.
    VM_STEP(8);
    int32_t target = int16_t(word & 0xFFFF);
    KZObjectBase* h = target == -1 ? run->self : run->other;
    if (target == -5) {
        VM_KNOW_GLOBAL();
        h = globalObject;
    }
    if (h && objectStorage) {
        uint32_t op = VM_Get<uint32_t>(operand);
        RValue* slot;
        if (target == -5) VM_GLOBAL_SLOT(int32_t(op & 0x07FFFFFF), slot);
        else slot = ObjectSlot(h, int32_t(op & 0x07FFFFFF), lv, start, builtinLimit);
        if (slot) {
            // (No report can come from it, which would read the position: a store off the main
            // thread, which the barrier reports, is left to the handler.)
            if (MoveIntoElement(slot, sp, op)) {
                sp += 20;
                VM_NEXT_KEEP();
            }
        }
    }
    VM_OUT_OF_LINE(VM_HANDLER_CALL());
    VM_NEXT();
}
// A real value (left) and an int32 item (right, on top): mod and rem over a whole x, and the bit
// operations (as BIT_NUM's step makes them: x truncated to int64, shift counts mod 64, shr read
// unsigned), without decoding the operand types or the operation. The result goes on as a single
// arithmetic step's does. Anything else (another kind, a zero divisor, a mod of a fraction, NaN)
// runs as the general step of its kind.
L_MOD_IV: {
    // (The result goes on as a fused arithmetic step's does: a parity or cycle test, x mod k
    // compared with a constant, is decided without the push.)
    double z;
    if ((VM_Get<uint32_t>(sp + 16) & kKindMask) == VALUE_REAL && ModRealByInt(VM_Get<double>(sp + 4), VM_Get<int32_t>(sp), &z)) {
        VM_STEP(4);
        sp += 20;
        VM_INNER_ARITH_RESULT(z, pc);
    }
    goto L_ARITH_IV;
}
L_REM_IV: {
    double z;
    if ((VM_Get<uint32_t>(sp + 16) & kKindMask) == VALUE_REAL && RemRealByInt(VM_Get<double>(sp + 4), VM_Get<int32_t>(sp), &z)) {
        VM_STEP(4);
        sp += 20;
        VM_INNER_ARITH_RESULT(z, pc);
    }
    goto L_ARITH_IV;
}
#define VM_BIT_IV(expr)                                                                                              \
    do {                                                                                                             \
        if ((VM_Get<uint32_t>(sp + 16) & kKindMask) == VALUE_REAL) {                                                 \
            int64_t a = TruncToInt64(VM_Get<double>(sp + 4)), b = int64_t(VM_Get<int32_t>(sp));                      \
            double z = (expr);                                                                                       \
            VM_STEP(4);                                                                                              \
            sp += 20;                                                                                                \
            VM_REAL_RESULT(z);                                                                                       \
        }                                                                                                            \
        goto L_BIT_NUM;                                                                                              \
    } while (0)
L_AND_IV:
    VM_BIT_IV(double(a & b));
L_OR_IV:
    VM_BIT_IV(double(a | b));
L_XOR_IV:
    VM_BIT_IV(double(a ^ b));
L_SHL_IV:
    VM_BIT_IV(double(int64_t(uint64_t(a) << (b & 63))));
L_SHR_IV:
    VM_BIT_IV(double(uint64_t(a >> (b & 63))));
#undef VM_BIT_IV
L_K9_PUSH_STK: {
    // pushi.e -9; push.v stack.x over a struct or instance value on top: the member takes the
    // value's slot as the two steps leave it (the scope is never pushed), where the checker kept
    // the read's own step. Otherwise the constant is pushed on its own.
    if (lv.ids[pc + 4] == VMOP_PUSH_STK && (VM_Get<uint32_t>(sp + 12) & kKindMask) == VALUE_OBJECT) {
        if (KZObjectBase* h = VM_Get<KZObjectBase*>(sp)) {
            start = pc + 4; // the read's site
            const RValue* s = VM_HOLDER_SLOT(h, VM_Get<int32_t>(code + start + 4) & 0x07FFFFFF);
            if (s) {
                intptr_t at = start;
                VM_MEMBER_CHAIN(s, at);
                VM_MEMBER_CHAIN_STORE(s, at, 16, 32);
                if (MemberCopy(sp, s) != kMemberNotCopied) {
                    start = at;
                    pc = at + 8;
                    VM_NEXT_KEEP();
                }
            }
        }
    }
    goto L_PUSHI;
}
L_K9_POP_STK: {
    // pushi.e -9; pop.v.v stack.x: a number (below the target) stored over a number, or nothing
    // yet, of the struct or instance value on top, as the two steps store it.
    if (lv.ids[pc + 4] == VMOP_POP_STK && (VM_Get<uint32_t>(sp + 12) & kKindMask) == VALUE_OBJECT &&
        IsPlainNumber(VM_Get<uint32_t>(sp + 28) & kKindMask)) {
        if (KZObjectBase* h = VM_Get<KZObjectBase*>(sp)) {
            start = pc + 4;
            int32_t op = VM_Get<int32_t>(code + start + 4);
            RValue* s = VM_HOLDER_SLOT(h, op & 0x07FFFFFF);
            uint32_t sk = s ? s->kind & kKindMask : VALUE_ARRAY;
            if (HoldsNoReference(sk)) {
                VM_StoreValue(s, sp + 16, uint32_t(op));
                sp += 32;
                pc = start + 8;
                VM_NEXT_KEEP();
            }
        }
    }
    goto L_PUSHI;
}
L_LOC_REM_K: {
    VM_LOC_DIVIDE_K_STEP(false);
}
#undef VM_LOC_DIVIDE_K_STEP
L_GLB_INT: {
    // pushglb.v x; conv.v.i over a real global: its int32 in one step. Otherwise one by one.
    VM_STEP(8);
    VM_KNOW_GLOBAL();
    if (globalObject) {
        RValue* s;
        VM_GLOBAL_SLOT(VM_Get<int32_t>(operand) & 0x07FFFFFF, s);
        if (s && (s->kind & kKindMask) == VALUE_REAL) {
            sp -= 4;
            VM_Put<int32_t>(sp, TruncToInt32(s->val));
            start = pc;
            pc += 4;
            VM_NEXT();
        }
    }
    VM_FALL_BACK(L_PUSH_GLB_BODY);
}
L_GLB_ARITH_K: {
    // pushglb.v x; constant; arithmetic .T.v over a real global: x op k made as one real, which
    // goes on as an arithmetic step's result does. Otherwise one by one.
    VM_STEP(8);
    VM_KNOW_GLOBAL();
    if (globalObject) {
        RValue* s;
        VM_GLOBAL_SLOT(VM_Get<int32_t>(operand) & 0x07FFFFFF, s);
        if (s && (s->kind & kKindMask) == VALUE_REAL) VM_REAL_OP_CONSTANT(s->val);
    }
    VM_FALL_BACK(L_PUSH_GLB_BODY);
}
#undef VM_RESUME_CALLER
#undef VM_ENTER_CALLEE
#undef VM_BY_FRAME_SHAPE
#undef VM_SWITCH_TO_CALLEE
#undef VM_NEXT
#undef VM_NEXT_KEEP
#undef VM_PUSH_CONSTANT_AT_PC
#undef VM_SYNC
#undef VM_RELOAD_CODE
#undef VM_RELOAD_ALL
#undef VM_KNOW_GLOBAL
#undef VM_OUT_OF_LINE_CODE
#undef VM_TAKE_BRANCH
#undef VM_OUT_OF_LINE
#undef VM_FALL_BACK
#undef VM_REDECODE
#undef VM_HANDLER_CALL
#undef VM_HOLDER_SLOT
#undef VM_MEMBER_CHAIN
#undef VM_MEMBER_CHAIN_STORE
#undef VM_GLOBAL_SLOT
#undef VM_SELF_REAL
#undef VM_STEP
#undef VM_STEP_ANY
}

// The loop around the body: a called script that ends without `ret` returns the real 0 to its
// caller; an exception either resumes at a try record of this run or leaves it.
template <bool Goto>
uint8_t* RunLoop(VMExec* run)
{
    uint8_t* sp = run->frame;
    for (;;) {
        try {
            for (;;) {
                sp = Loop<Goto>(run, sp);
                if (!run->abandoned && VM_InCall(run) && run->pc >= VM_RunCodeSize(run)) {
                    sp = VM_ReturnFromFrame(sp, run);
                    // The callee's arguments are gone: its result takes the uppermost slot.
                    sp -= 16;
                    VM_PutReal(sp, 0.0);
                    continue;
                }
                return sp;
            }
        } catch (KZVXLException& e) {
            uint8_t* resumed = VM_ThrowValue(run, e.value);
            if (!resumed) throw;
            MarkPending(e.value);
            sp = resumed;
        }
    }
}

void FinishRun(VMExec* run, uint8_t* sp, RValue* result)
{
    uint8_t* bottom = run->frame;
    if (sp == bottom) return; // nothing left on the stack: no result, nothing to release
    // ret.v or ret.e with nothing else on the stack (the common end of a called function): the
    // value is the result and nothing is left to release, as the checker's layout would say.
    if (result && run->resultOnTop == 1 && bottom - sp == 16 && run->start >= 0 && run->start < VM_RunCodeSize(run)) {
        uint32_t w;
        memcpy(&w, VM_RunCode(run) + run->start, 4);
        uint32_t type = (w >> 16) & 15;
        if ((w >> 24) == 0x9C && (type == 5 || type == 15)) {
            RValue_Free(result);
            VM_Move16(static_cast<void*>(result), sp);
            VM_PutUndefined(sp);
            return;
        }
    }
    const VMBuffer* b = run->buffer;
    // The layout left on the stack: the end of the code's, or the one before the ret or exit.
    int32_t at = b ? (run->resultOnTop < 0 ? b->instructionCount
                                           : (VM_RunOffsetMap(run) && run->start >= 0 && run->start < VM_RunCodeSize(run) ? VM_RunOffsetMap(run)[run->start >> 2] : -1))
                   : -1;
    int32_t cells = VM_StateCells(b, at);
    // Only a value the stack checker knows to be a value becomes the result.
    bool haveValue = run->resultOnTop == 1 || (run->resultOnTop < 0 && b && b->verify && b->verify->endTopIsValue);
    if (!bottom || cells < 0) return;
    // ret.e pushes its undefined result above the layout.
    int32_t extra = run->resultOnTop == 1 && bottom - sp == 4 * (cells + 4) ? 4 : 0;
    if (bottom - sp != 4 * (cells + extra)) return; // not a layout the checker knows: leave it
    bool take = result && haveValue && cells + extra >= 4;
    if (take) {
        RValue_Free(result);
        VM_Move16(static_cast<void*>(result), sp);
        VM_PutUndefined(sp);
    }
    // What else remains on the stack is released.
    VM_ReleaseLive(b, at, false, take && extra == 0 ? 4 : 0, 0, bottom);
}

} // namespace

void VM_RunFast(VMExec* run, RValue* result)
{
    uint8_t* sp;
#if KZ_VM_HAVE_GOTO
    if (g_dispatch == VMDispatch::Goto) sp = RunLoop<true>(run);
    else
#endif
        sp = RunLoop<false>(run);
    FinishRun(run, sp, result);
}

// The handler of an expression statement's first pushloc.v in the fused loops (see VMOP_EXPR_POPLOC):
// the statement and those right after it from their records, the position moved past the last one
// stored; otherwise (no dense locals, or the first statement must go the general way) the pushloc
// by itself. It runs out of line as the generic step does, a call that a few statements share.
VM_HANDLER(VM_DoExprStatements)
{
    const VMBuffer* b = run->buffer;
    if (RValue* slots = VM_RunLocalSlots(run)) {
        int32_t end = RunExprStep(b, b->aux[(run->start + 4) >> 2], slots);
        if (end >= 0) {
            run->pc = end;
            run->start = end - 8;
            return sp;
        }
    }
    return DoPushLocal(word, sp, operand, run);
}

// ---- debug loop ----------------------------------------------------------------------------------

VMDebugState g_VMDebug;

namespace {
int32_t g_debugInstrCounter = 0;

// Whether the debugger's single step (or pause request) stops before this instruction.
bool ShouldStop(VMExec* run)
{
    if (g_VMDebug.pauseRequested) return true;
    if (g_VMDebug.stepMode < 0 || !VM_RunSourceText(run)) return false;
    int32_t line = VM_StepLine(run, run->start);
    bool moved = VM_RunSourceText(run) != g_VMDebug.stepText || line != g_VMDebug.stepLine || run->self != g_VMDebug.stepSelf;
    if (!moved) return false;
    if (g_VMDebug.stepMode == 0) return true;
    if (VM_StackDepth() > g_VMDebug.stepDepth) return false;
    if (g_VMDebug.stepMode == 2) return VM_RunSourceText(run) != g_VMDebug.stepText || run->self != g_VMDebug.stepSelf;
    return true;
}
} // namespace

// The debug loop: decodes every instruction through the 32-slot table, feeds the debugger's network
// update, and turns a pending step or pause into a breakpoint before the instruction.
void VM_RunDebug(VMExec* run, RValue* result, bool freeLocals)
{
    uint8_t* sp = run->frame;
    for (;;) {
        try {
            for (;;) {
                while (run->pc < VM_RunCodeSize(run)) {
                    if (sp - run->stack < kVMStackMargin) sp = VM_GrowStack(sp, run);
                    if (g_VMDebug.mainLoopActive && ++g_debugInstrCounter > 20000) {
                        g_debugInstrCounter = 0;
                        if (g_VMDebug.networkUpdate && g_VMDebug.clockMicros &&
                            g_VMDebug.clockMicros() - g_VMDebug.lastUpdate > 500000)
                            g_VMDebug.networkUpdate();
                    }
                    uint32_t word;
                    memcpy(&word, VM_RunCode(run) + run->pc, 4);
                    run->start = run->pc;
                    const uint8_t* operand = VM_RunCode(run) + run->pc + 4;
                    run->pc += VM_InstrLength(word);
                    run->instr++;
                    if (ShouldStop(run)) {
                        g_VMDebug.pauseRequested = false;
                        g_VMDebug.stepMode = -1;
                        word = 0xFF0F0000u;
                    }
                    VMHandler handler = g_VMHandlerTable[(word >> 24) & 0x1F];
                    // The one prepared handler that does more than the table's: a pushac whose
                    // index expression may run code notes its pointer (see PickHandler).
                    if ((word >> 24) == 0xFF && int16_t(word & 0xFFFF) == -4) {
                        const VMHandler* prepared = VM_RunHandlers(run);
                        const int32_t* map = VM_RunOffsetMap(run);
                        if (prepared && map && map[run->start >> 2] >= 0 && prepared[map[run->start >> 2]] == DoPushacNoted)
                            handler = DoPushacNoted;
                    }
                    sp = handler(word, sp, operand, run);
                }
                if (!run->abandoned && VM_InCall(run)) {
                    sp = VM_ReturnFromFrame(sp, run);
                    sp -= 16;
                    VM_PutReal(sp, 0.0);
                    continue;
                }
                break;
            }
            break;
        } catch (KZVXLException& e) {
            uint8_t* resumed = VM_ThrowValue(run, e.value);
            if (!resumed) throw;
            MarkPending(e.value);
            sp = resumed;
        }
    }
    FinishRun(run, sp, result);
    // Locals the run made itself (not shared) are freed here when asked; the entry frees them
    // otherwise.
    if (freeLocals && VM_RunLocalsKind(run) == kVMLocalsOwn && VM_RunLocals(run)) {
        VM_FreeLocals(VM_RunLocals(run), false);
        VM_SetRunLocals(run, kVMLocalsShared, nullptr, nullptr);
    }
}
