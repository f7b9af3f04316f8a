// With-statement instructions (pushenv/popenv) and the extended instruction family (opcode 0xFF):
// nested array writes, statics, owner bookkeeping, the nullish test, reference values and
// breakpoints.
//
// An environment frame lies on the VM stack as 8-byte slots (from the top down):
//   none or one target:   [0][saved other][saved self]
//   two targets:          [second][0][saved other][saved self]
//   three or more:        [-1][cursor][block][saved other][saved self]
// The block holds null and then the targets still to visit; the cursor points past the next one.
#include "runner/vm/VM_Internal.h"
#include "runner/debug/Profiler.h"
#include "runner/vm/VM_Calls.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include <vector>

namespace {

template <typename T>
T* SlotPtr(const uint8_t* p)
{
    return VM_Get<T*>(p);
}

uint8_t* PushFrame1(uint8_t* sp, KZObjectBase* savedSelf, KZObjectBase* savedOther)
{
    sp -= 24;
    VM_Put<uint64_t>(sp, 0);
    VM_Put<KZObjectBase*>(sp + 8, savedOther);
    VM_Put<KZObjectBase*>(sp + 16, savedSelf);
    return sp;
}

} // namespace

VM_HANDLER(DoPushEnv)
{
    (void)operand;
    // The frame's return puts back its caller's self and other (whichever way the body ends).
    VM_FrameKeepSelf(run);
    KZObjectBase* oldSelf = run->self;
    KZObjectBase* oldOther = run->other;
    if (word & 0x00800000u) {
        VMVal v;
        v.Load(sp);
        if (v.Kind() != VALUE_OBJECT) {
            VM_Fatal(run, "FOo");
            return sp;
        }
        KZObjectBase* o = v.v()->obj;
        sp -= 8;
        VM_Put<uint64_t>(sp, 0);
        VM_Put<KZObjectBase*>(sp + 8, oldOther);
        VM_Put<KZObjectBase*>(sp + 16, oldSelf);
        run->other = oldSelf;
        run->self = o;
        return sp;
    }
    int32_t t = VM_Get<int32_t>(sp);
    sp += 4;
    KZObjectBase* objectTarget = nullptr;
    bool haveObject = false;
    if (t == -9 && !(VM_InstrFlags(run) & kVerifyEnvValue)) {
        VM_Fatal(run, "with-statement target -9 not known before the run");
        return sp;
    }
    if (t == -9) {
        VMVal v;
        v.Load(sp);
        sp += 16;
        switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF:
            t = RValue_ToInt32(v.v());
            RValue_Free(v.v());
            break;
        case VALUE_UNDEFINED:
            sp = PushFrame1(sp, oldSelf, oldOther);
            return VM_Branch(word, sp, run);
        case VALUE_OBJECT:
            objectTarget = v.v()->obj;
            haveObject = true;
            break;
        default:
            VM_Error("invalid with reference");
            objectTarget = static_cast<KZObjectBase*>(v.v()->ptr);
            RValue_Free(v.v());
            haveObject = true;
            break;
        }
    }
    if (haveObject) {
        // One struct or instance (or none, which skips the body): no list of targets to build.
        sp = PushFrame1(sp, oldSelf, oldOther);
        if (!objectTarget) return VM_Branch(word, sp, run);
        run->other = oldSelf;
        run->self = objectTarget;
        return sp;
    }
    std::vector<KZObjectBase*> targets;
    if (t == -1 || t == -6) {
        sp = PushFrame1(sp, oldSelf, oldOther);
        run->other = oldSelf;
        return sp;
    } else if (t == -2) {
        sp = PushFrame1(sp, oldSelf, oldOther);
        run->self = oldOther;
        run->other = oldSelf;
        return sp;
    } else if (t == -5) {
        VM_Fatal(run, "Cannot use global in with statement");
        return sp;
    } else if (t == -7) {
        VM_Fatal(run, "Cannot use local in with statement");
        return sp;
    } else if (t == -3 || t >= 0) {
        int32_t total = 0;
        KZObjectBase* small[64];
        int32_t got = VM_GetScope()->CollectWithTargets(t, small, 64, &total);
        if (total > got) {
            targets.resize(size_t(total));
            got = VM_GetScope()->CollectWithTargets(t, targets.data(), total, &total);
            targets.resize(size_t(got));
        } else {
            targets.assign(small, small + got);
        }
    }
    size_t k = targets.size();
    if (k == 0) {
        sp = PushFrame1(sp, oldSelf, oldOther);
        return VM_Branch(word, sp, run);
    }
    run->other = oldSelf;
    if (k == 1) {
        sp = PushFrame1(sp, oldSelf, oldOther);
        run->self = targets[0];
        return sp;
    }
    // Two targets are visited first then second; three or more (below) from the last collected.
    if (k == 2) {
        sp = PushFrame1(sp, oldSelf, oldOther);
        sp -= 8;
        VM_Put<KZObjectBase*>(sp, targets[1]);
        run->self = targets[0];
        return sp;
    }
    auto** block = static_cast<KZObjectBase**>(KZ_CALLOC(sizeof(KZObjectBase*) * k));
    block[0] = nullptr;
    for (size_t i = 0; i + 1 < k; ++i) block[i + 1] = targets[i];
    sp -= 40;
    VM_Put<int64_t>(sp, -1);
    VM_Put<KZObjectBase**>(sp + 8, block + k);
    VM_Put<KZObjectBase**>(sp + 16, block);
    VM_Put<KZObjectBase*>(sp + 24, oldOther);
    VM_Put<KZObjectBase*>(sp + 32, oldSelf);
    run->self = targets[k - 1];
    return sp;
}

VM_HANDLER(DoPopEnv)
{
    (void)operand;
    int64_t top = VM_Get<int64_t>(sp);
    if (((word >> 16) & 0xFF) == 0xF0) {
        // Leaving the statement early: drop the frame whatever its shape.
        if (top == -1) {
            KZ_FREE(VM_Get<KZObjectBase**>(sp + 16));
            run->other = VM_Get<KZObjectBase*>(sp + 24);
            run->self = VM_Get<KZObjectBase*>(sp + 32);
            return sp + 40;
        }
        while (VM_Get<int64_t>(sp) != 0) {
            if (run->frame - sp < 24) {
                VM_Fatal(run, "popenv :: no environment frame");
                return sp;
            }
            sp += 8;
        }
        run->other = VM_Get<KZObjectBase*>(sp + 8);
        run->self = VM_Get<KZObjectBase*>(sp + 16);
        return sp + 24;
    }
    if (top == -1) {
        auto** cursor = VM_Get<KZObjectBase**>(sp + 8);
        --cursor;
        KZObjectBase* next = *cursor;
        if (next) {
            VM_Put<KZObjectBase**>(sp + 8, cursor);
            run->self = next;
            return VM_Branch(word, sp, run);
        }
        KZ_FREE(VM_Get<KZObjectBase**>(sp + 16));
        run->other = VM_Get<KZObjectBase*>(sp + 24);
        run->self = VM_Get<KZObjectBase*>(sp + 32);
        return sp + 40;
    }
    if (top != 0) {
        run->self = reinterpret_cast<KZObjectBase*>(top);
        sp += 8;
        return VM_Branch(word, sp, run);
    }
    run->other = VM_Get<KZObjectBase*>(sp + 8);
    run->self = VM_Get<KZObjectBase*>(sp + 16);
    return sp + 24;
}

// ---- the 0xFF family ---------------------------------------------------------------------------

KZObjectBase* g_currentArrayOwner = nullptr;

namespace {
KZObjectBase* g_savedArrayOwner = nullptr;
constexpr int32_t kStaticMarker = 99999;

// The array value a slot names: the slot itself or, for a pointer value, the value it points to
// (none for an element pointer kept while its array moved or freed the element: one that script
// code was handed, or one a nested write's index expression outlived).
RValue* ArrayTarget(RValue* slotValue)
{
    if (slotValue->Kind() == VALUE_ARRAY) return slotValue;
    if (slotValue->Kind() == VALUE_PTR && slotValue->ptr &&
        Array_TakeOpenElementRef(static_cast<const RValue*>(slotValue->ptr), &g_currentArrayOwner) &&
        !Array_ElementRefStale(slotValue)) {
        auto* p = static_cast<RValue*>(slotValue->ptr);
        if (p->Kind() == VALUE_ARRAY) return p;
    }
    return nullptr;
}
} // namespace

uint8_t* VM_DoBreak(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* run);

// pushac whose index expression, before the step that goes through the element pointer, may run
// code and is not bracketed by savearef (byte code not made by the compiler; see PickHandler): the
// pointer is noted as savearef notes it, together with the owner restorearef would give back, so
// that the step taking it refuses it once its items moved and writes naming that owner.
VM_HANDLER(DoPushacNoted)
{
    sp = VM_DoBreak(word, sp, operand, run);
    VMVal top;
    top.Load(sp);
    if (top.Kind() == VALUE_PTR && top.v()->ptr)
        Array_NoteOpenElementRef(static_cast<const RValue*>(top.v()->ptr), true, g_currentArrayOwner);
    return sp;
}

VMBreakpoint g_VMBreakpoints[kVMBreakpoints];
int32_t g_VMArmedBreakpoints = 0;

int32_t VM_SetBreakpoint(uint8_t* address, VMCodeDesc* condition)
{
    for (int32_t i = 0; i < kVMBreakpoints; ++i) {
        if (!g_VMBreakpoints[i].address) {
            g_VMBreakpoints[i].address = address;
            g_VMBreakpoints[i].condition = condition;
            g_VMBreakpoints[i].state = 1;
            memcpy(&g_VMBreakpoints[i].word, address, 4);
            uint32_t bp = 0xFFFF0000u;
            memcpy(address, &bp, 4);
            ++g_VMArmedBreakpoints;
            return i;
        }
    }
    return -1;
}

void VM_ClearBreakpoints()
{
    for (auto& b : g_VMBreakpoints) {
        if (b.address) memcpy(b.address, &b.word, 4);
        b = VMBreakpoint{};
    }
    g_VMArmedBreakpoints = 0;
}

bool VM_RemoveBreakpoint(const uint8_t* address)
{
    // Free entries hold a null address: a request to remove site 0 names no breakpoint.
    if (!address) return false;
    for (auto& b : g_VMBreakpoints) {
        if (b.address != address) continue;
        // Removals normally come while the saved words are in place; one that comes while the
        // break word is in the code (a link served from the debugger thread) puts the word back,
        // or the site would keep a break word that no entry explains.
        uint32_t current;
        memcpy(&current, b.address, 4);
        if (current == 0xFFFF0000u) memcpy(b.address, &b.word, 4);
        b = VMBreakpoint{};
        --g_VMArmedBreakpoints;
        return true;
    }
    return false;
}

static void RearmBreakpoints(bool arm)
{
    for (auto& b : g_VMBreakpoints) {
        if (!b.address || !b.state) continue;
        uint32_t w = arm ? 0xFFFF0000u : b.word;
        memcpy(b.address, &w, 4);
    }
}

void VM_RestoreBreakpointWords() { RearmBreakpoints(false); }
void VM_PatchBreakpointWords()
{
    if (!g_VMDebug.keepBreakpointsOut) RearmBreakpoints(true);
}

// A breakpoint (or the debug loop's synthetic stop): decide whether to pause, run the debugger's
// pause loop, then execute the instruction the breakpoint had replaced.
static uint8_t* Breakpoint(uint32_t word, uint8_t* sp, VMExec* run)
{
    uint8_t* at = const_cast<uint8_t*>(VM_RunCode(run)) + run->start;
    VMBreakpoint* hit = nullptr;
    for (auto& b : g_VMBreakpoints)
        if (b.address == at && word == 0xFFFF0000u) hit = &b;
    bool stop = true;
    if (hit && g_VMDebug.conditionStops) {
        stop = g_VMDebug.conditionStops(int32_t(hit - g_VMBreakpoints), run);
        g_pCurrentExec = run;
    } else if (hit && hit->condition) {
        RValue r;
        bool savedWatch = g_VMWatchEvaluation;
        g_VMWatchEvaluation = true;
        g_VMErrorFlag = false;
        try {
            VM_ExecuteCode(hit->condition, run->self, run->other, &r, nullptr, 0, nullptr);
        } catch (KZVXLException&) {
            g_VMErrorFlag = true;
        }
        g_VMWatchEvaluation = savedWatch;
        stop = RValue_ToReal(&r) > 0.5 || g_VMErrorFlag;
        g_VMErrorFlag = false;
        g_pCurrentExec = run;
    }
    run->pc = run->start;
    // A stop holds the profiler until the debugger resumes the game.
    if (stop) Profiler::SetPaused(true);
    RearmBreakpoints(false);
    if (stop && g_VMDebuggerConnected && g_VMDebug.pauseLoop) g_VMDebug.pauseLoop(run);
    // Execute the restored instruction.
    uint32_t real;
    memcpy(&real, VM_RunCode(run) + run->pc, 4);
    if (real >= 0xFF000000u && (real & 0xFFFF) == 0) {
        // No instruction lies under this breakpoint word: it would only run itself again.
        if (!g_VMDebug.keepBreakpointsOut) RearmBreakpoints(true);
        VM_Fatal(run, "Unhandled break instruction %08x", real);
        return sp;
    }
    const uint8_t* operand = VM_RunCode(run) + run->pc + 4;
    run->pc += VM_InstrLength(real);
    g_pCurrentExec = run;
    uint8_t* r;
    try {
        r = g_VMHandlerTable[(real >> 24) & 0x1F](real, sp, operand, run);
    } catch (...) {
        if (!g_VMDebug.keepBreakpointsOut) RearmBreakpoints(true);
        throw;
    }
    if (!g_VMDebug.keepBreakpointsOut) RearmBreakpoints(true);
    return r;
}

uint8_t* VM_DoBreak(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* run)
{
    int16_t sub = int16_t(word & 0xFFFF);
    switch (sub) {
    case -1: {
        int32_t i = VM_Get<int32_t>(sp);
        if (i < 0) VM_Fatal(run, "Array index must be positive");
        else if (i >= 32000) VM_Fatal(run, "Array index must be < %d", 32000);
        return sp;
    }
    case -2: {
        int32_t i = VM_Get<int32_t>(sp);
        sp += 4;
        VMVal slot;
        slot.Load(sp);
        RValue* a = ArrayTarget(slot.v());
        VMVal out;
        out.v()->v64 = 0;
        out.v()->flags = 0;
        out.v()->kind = VALUE_UNDEFINED;
        Array_ClearIndexError();
        if (a) {
            RValue copy;
            RValue_InitCopy(&copy, a);
            bool ok = Array_GetElement(out.v(), &copy, nullptr, VM_ElementIndex(i), false, false);
            if (!ok && ArrayIndexError.raised) {
                RValue_Free(slot.v());
                out.Store(sp);
                VM_Error("Variable Index [%d] out of range [%d]", VM_IndexShown(ArrayIndexError.index, i), ArrayIndexError.length);
            }
        }
        RValue_Free(slot.v());
        out.Store(sp);
        return sp;
    }
    case -3: {
        int32_t i = VM_Get<int32_t>(sp);
        VMVal ptr, value;
        ptr.Load(sp + 4);
        value.Load(sp + 20);
        RValue* a = ArrayTarget(ptr.v());
        if (a == ptr.v()) a = nullptr; // a pointer is needed, not an array value
        sp += 36;
        if (!a) {
            RValue_Free(value.v());
            VM_Error("Array setup incorrect");
            return sp;
        }
        Array_ClearIndexError();
        {
            GCWriteScope scope(g_currentArrayOwner);
            Array_SetElement(a, value.v(), nullptr, VM_ElementIndex(i));
        }
        g_currentArrayOwner = nullptr;
        RValue_Free(value.v());
        if (ArrayIndexError.raised)
            VM_Error("Variable Index [%d] out of range [%d]", VM_IndexShown(ArrayIndexError.index, i), ArrayIndexError.length);
        return sp;
    }
    case -4: {
        int32_t i = VM_Get<int32_t>(sp);
        sp += 4;
        VMVal slot;
        slot.Load(sp);
        RValue* a = ArrayTarget(slot.v());
        if (!a || !a->arr) {
            VM_Error("variable is not an array");
            return sp;
        }
        ScriptArray* arr = a->arr;
        if (arr->owner == 0) arr->owner = Array_CurrentOwner;
        if (i < 0) {
            VM_Error("Variable Index [%d] out of range [%d]", i, arr->length);
            return sp;
        }
        RValue* e = Array_ElementRef(a, i);
        if (ArrayIndexError.raised) {
            VM_Error("Variable Index [%d] out of range [%d]", i, a->arr ? a->arr->length : 0);
            return sp;
        }
        if (e->Kind() != VALUE_ARRAY) Array_MakeValue(e, reinterpret_cast<KZObjectBase*>(a->arr->holder));
        if (slot.Kind() == VALUE_ARRAY) RValue_Free(slot.v());
        VM_PutValue(sp, VALUE_PTR, uint64_t(reinterpret_cast<uintptr_t>(e)));
        g_currentArrayOwner = reinterpret_cast<KZObjectBase*>(a->arr->holder);
        return sp;
    }
    case -5:
        Array_CurrentOwner = int64_t(VM_Get<int32_t>(sp));
        return sp + 4;
    case -6: {
        KZObjectBase* s = VM_GetStaticStruct(run);
        RValue* m = s ? s->FindMapVar(kStaticMarker) : nullptr;
        sp -= 4;
        VM_Put<int32_t>(sp, m && m->Kind() != VALUE_UNSET && m->Kind() != VALUE_UNDEFINED ? 1 : 0);
        return sp;
    }
    case -7: {
        KZObjectBase* s = VM_GetStaticStruct(run);
        if (s) s->AddSlotReal(kStaticMarker, 1.0, 0);
        return sp;
    }
    case -8: {
        g_savedArrayOwner = g_currentArrayOwner;
        // An index expression that calls follows, before the popaf (or pushac) that goes through the
        // element pointer on top: the code it runs may move the items the pointer points into (a
        // push onto the outer array). The pointer is noted, so that it is then refused instead of
        // reaching the old items. (Only read: whatever lies on top, nothing is changed there.)
        VMVal top;
        top.Load(sp);
        if (top.Kind() == VALUE_PTR && top.v()->ptr) Array_NoteOpenElementRef(static_cast<const RValue*>(top.v()->ptr));
        return sp;
    }
    case -9:
        g_currentArrayOwner = g_savedArrayOwner;
        g_savedArrayOwner = nullptr;
        return sp;
    case -10: {
        VMVal v;
        v.Load(sp);
        bool nullish = v.Kind() == VALUE_UNDEFINED || (v.Kind() == VALUE_PTR && v.v()->ptr == nullptr);
        sp -= 4;
        VM_Put<int32_t>(sp, nullish ? 1 : 0);
        return sp;
    }
    case -11: {
        uint32_t d = (word & 0x40000000u) ? VM_Get<uint32_t>(operand) : 0;
        uint32_t top = d >> 24;
        int64_t tag = top == 14 ? 0x4000001 : int64_t(top | 0x1000000);
        sp -= 16;
        VM_PutValue(sp, VALUE_REF, uint64_t(tag << 32) | (d & 0xFFFFFF));
        return sp;
    }
    case 0: return Breakpoint(word, sp, run);
    default: VM_Fatal(run, "Unhandled break instruction %08x", word); return sp;
    }
}
