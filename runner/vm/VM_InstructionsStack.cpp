// Stack, variable and call instructions: push and its forms, pop, popz, dup, call, ret and exit.
// Values on the stack own their references: popping a value releases it or hands it to the
// variable that receives it; dup and the variable pushes take new references.
#include "runner/debug/Profiler.h"
#include "runner/vm/VM_Internal.h"
#include "runner/vm/VM_Calls.h"
#include "runner/code/VM_Entry.h"
#include "runner/gc/VariableNames.h"
#include "runner/code/Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/code/InternalBuiltins.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/instance/VariableAccess.h"
#include "runner/platform/MemoryManager.h"
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

// The data file's string table (push.s) and the debugger's (push.ds).
const char* const* g_VMStrings = nullptr;
int32_t g_VMStringCount = 0;
const char* const* g_VMDebugStrings = nullptr;
int32_t g_VMDebugStringCount = 0;
// Set by reads that found no instance for their target.
bool g_VMNoInstance = false;

// push.s makes one string record per entry of the string table, on first use, and hands out
// references to it. The records are pinned (SharedString_Pin): pushing, copying and dropping a
// constant changes no count, so none of it costs an atomic operation. The table is replaced (a new
// game, a test) through VM_SetStringTable, which releases the records first: values made from the
// old table may still hold its records, uncounted, so the records are retired (kept, reachable, for
// the life of the process) rather than freed. That costs one record per distinct constant a table
// used.
// The records made so far by index, and their count. The count is not 0 only while the records are
// the current table's (VM_StringConstant makes them for it, and every change of the table releases
// them), so the loop's steps take a record with one bound test (VM_StringConstantIfMade).
SharedString** g_VMConstantRecords = nullptr;
int32_t g_VMConstantCount = 0;
namespace {
std::vector<SharedString*>& RetiredConstants()
{
    static auto* retired = new std::vector<SharedString*>();
    return *retired;
}
} // namespace

void VM_ReleaseStringConstants()
{
    for (int32_t i = 0; i < g_VMConstantCount; ++i)
        if (g_VMConstantRecords[i]) RetiredConstants().push_back(g_VMConstantRecords[i]);
    KZ_FREE(g_VMConstantRecords);
    g_VMConstantRecords = nullptr;
    g_VMConstantCount = 0;
}

void VM_SetStringTable(const char* const* table, int32_t count)
{
    VM_ReleaseStringConstants();
    g_VMStrings = table;
    g_VMStringCount = table ? count : 0;
}

SharedString* VM_StringConstant(int32_t idx)
{
    if (g_VMConstantCount == 0) {
        if (g_VMStringCount <= 0) return SharedString_InitFromText(g_VMStrings[idx]);
        g_VMConstantRecords = static_cast<SharedString**>(KZ_CALLOC(sizeof(SharedString*) * uint64_t(g_VMStringCount)));
        g_VMConstantCount = g_VMStringCount;
    }
    SharedString*& record = g_VMConstantRecords[idx];
    if (!record) {
        record = SharedString_InitFromText(g_VMStrings[idx]);
        SharedString_Pin(record);
    }
    return record;
}
// Treats unresolved push/pop targets as undefined reads and skipped stores (watch evaluation).
bool g_VMBadReferencesOk = false;

namespace {

struct WriteContainerPush {
    bool on;
    explicit WriteContainerPush(bool push, KZObjectBase* o = nullptr) : on(push)
    {
        if (on) GC_PushWriteContainer(o);
    }
    ~WriteContainerPush()
    {
        if (on) GC_PopWriteContainers(1);
    }
};

struct VarRef {
    int32_t var = -1;
    // The element index handed on (VM_ElementIndex of the one given on the stack), the whole
    // value when the operand has none; `given` is the one given, for the reports.
    int32_t index = kArrayWholeValue;
    int32_t given = kArrayWholeValue;
    int32_t scope = 0;
    bool forWrite = false;
    bool grow = false;
    bool scopeFromStack = false;
};

// Decodes a variable operand, popping the index and the scope from the stack as it says.
uint8_t* DecodeVar(uint32_t word, uint8_t* sp, const uint8_t* operand, VarRef& r, bool isPush)
{
    if (!(word & 0x40000000u)) {
        r.scope = int16_t(word & 0xFFFF);
        return sp;
    }
    uint32_t op = VM_Get<uint32_t>(operand);
    r.var = int32_t(op & 0x07FFFFFF);
    r.forWrite = (op & 0x10000000u) != 0;
    bool noIndex = (op & 0x80000000u) != 0;
    if (isPush && noIndex && r.forWrite) {
        r.grow = true;
        noIndex = false;
    }
    if (!noIndex) {
        r.given = VM_Get<int32_t>(sp);
        r.index = VM_ElementIndex(r.given);
        sp += 4;
    }
    if (op & 0x20000000u) r.scope = int16_t(word & 0xFFFF);
    else {
        r.scope = VM_Get<int32_t>(sp);
        sp += 4;
        r.scopeFromStack = !(op & 0x40000000u);
    }
    if (op & 0x40000000u) r.scope += 100000;
    return sp;
}

const char* TargetName(int32_t scope) { return VM_GetScope()->TargetName(scope); }
const char* VarName(int32_t var) { return VM_GetScope()->VariableName(var); }

// The slot of a global (slot array, else the map).
RValue* LocalSlot(KZObjectBase* l, int32_t var, bool create)
{
    if (var < 0) return nullptr;
    // A slot array is the whole of the object's variables: an id beyond it has no slot.
    if (l->slots) return var < l->numSlots ? &l->slots[var] : nullptr;
    return create ? l->GetOrAddVarRef(var) : l->FindMapVar(var);
}

// The owner token of arrays made through the frame's locals: its locals object, or for a frame
// holding its locals in its slots (no object made) those slots, as particular to the frame.
inline int64_t LocalsOwnerToken(const VMExec* run)
{
    KZObjectBase* l = VM_RunLocals(run);
    return l ? int64_t(reinterpret_cast<intptr_t>(l)) : int64_t(reinterpret_cast<intptr_t>(VM_RunLocalSlots(run)));
}

bool ReadLocal(VMExec* run, const VarRef& r, RValue* out, bool forWrite, bool grow)
{
    if (!VM_HasLocals(run)) return false;
    RValue* slot = VM_LocalById(run, r.var, true);
    if (!slot) return false;
    // (Null for a frame's own slots: no object holds them, so no barrier is owed for them.)
    KZObjectBase* l = VM_RunLocals(run);
    if (forWrite && slot->Kind() != VALUE_ARRAY) {
        RValue_Free(slot);
        slot->v64 = 0;
        Array_MakeValue(slot, l);
    }
    int64_t savedOwner = Array_CurrentOwner;
    Array_CurrentOwner = LocalsOwnerToken(run);
    bool ok = Array_GetElement(out, slot, l, r.index, forWrite, grow);
    Array_CurrentOwner = savedOwner;
    return ok;
}

// The instance id a member access's target names. The target (and the key, when one is given) is
// already off the stack, so a conversion that raises (a string that is no number) releases them
// here: the unwinding releases only what is still on the stack.
int32_t TargetId(RValue* target, RValue* key = nullptr)
{
    try {
        return RValue_ToInt32(target);
    } catch (...) {
        RValue_Free(target);
        if (key) RValue_Free(key);
        throw;
    }
}

// A key value as a member name.
bool KeyToName(const RValue* key, char* buf, size_t n)
{
    switch (key->Kind()) {
    case VALUE_STRING: snprintf(buf, n, "%s", RValue_StringOrEmpty(key)); return true;
    case VALUE_REAL:
    case VALUE_BOOL:
        if (std::floor(key->val) == key->val && std::fabs(key->val) < 1e15) snprintf(buf, n, "%" PRId64, int64_t(key->val));
        else snprintf(buf, n, "%.17g", key->val);
        return true;
    case VALUE_INT32: snprintf(buf, n, "%d", key->v32); return true;
    case VALUE_INT64: snprintf(buf, n, "%" PRId64, key->v64); return true;
    default: return false;
    }
}

KZObjectBase* ObjectOf(const RValue* v)
{
    uint32_t k = v->Kind();
    if (k == VALUE_OBJECT) return v->obj;
    if (k == VALUE_PTR) return static_cast<KZObjectBase*>(v->ptr);
    return nullptr;
}

// The argument slot of scope -13: depth 0 the current arguments; deeper ones through the locals'
// prototype chain.
RValue* ClosureArg(VMExec* run, int32_t var)
{
    int32_t slot = var & 0xFF, depth = (var >> 8) & 0xFF;
    if (depth == 0) return slot < VM_RunArgc(run) ? &VM_RunArgs(run)[slot] : nullptr;
    KZObjectBase* o = VM_RunLocals(run);
    for (int32_t d = 0; d < depth && o; ++d) o = o->prototype;
    if (!o || !o->slots || o->numSlots < 1 || o->slots[0].Kind() != VALUE_OBJECT) return nullptr;
    KZObjectBase* h = o->slots[0].obj;
    if (!h || !h->slots || h->numSlots < 2 || h->slots[1].Kind() != VALUE_OBJECT) return nullptr;
    KZObjectBase* holder = h->slots[1].obj;
    if (!holder || !holder->slots || slot >= holder->numSlots) return nullptr;
    return &holder->slots[slot];
}

} // namespace

// ---- push --------------------------------------------------------------------------------------

VM_HANDLER(DoPush)
{
    uint32_t t1 = (word >> 16) & 15;
    WriteContainerPush wc(true);
    switch (t1) {
    case 0:
    case 3: sp -= 8; memcpy(sp, operand, 8); return sp;
    case 1:
    case 2:
    case 4: sp -= 4; memcpy(sp, operand, 4); return sp;
    case 6:
    case 7: {
        int32_t idx = VM_Get<int32_t>(operand);
        const char* const* table = t1 == 6 ? g_VMStrings : g_VMDebugStrings;
        int32_t count = t1 == 6 ? g_VMStringCount : g_VMDebugStringCount;
        SharedString* s = nullptr;
        if (idx < 0 || idx >= count || !table) VM_Fatal(run, "Push :: Execution Error - string index %d out of range", idx);
        else if (t1 == 6 && table[idx]) s = VM_StringConstant(idx);
        else if (table[idx]) s = SharedString_InitFromText(table[idx]);
        sp -= 8;
        VM_Put<SharedString*>(sp, s);
        return sp;
    }
    case 15: sp -= 4; VM_Put<int32_t>(sp, int16_t(word & 0xFFFF)); return sp;
    case 5: break;
    default: return sp;
    }
    // Variable push.
    IVMScope* sc = VM_GetScope();
    VarRef r;
    sp = DecodeVar(word, sp, operand, r, true);
    if (r.scopeFromStack && VM_StackTargetUnchecked(run, r.scope)) {
        VM_Fatal(run, "Push :: Execution Error - stack target scope %d not known before the run", r.scope);
        return sp;
    }
    VMVal target, key;
    uint8_t* slot;
    if (r.scope == -9) {
        target.Load(sp);
        slot = sp;
    } else if (r.scope == -10) {
        target.Load(sp);
        key.Load(sp + 16);
        slot = sp + 16;
        sp += 16;
    } else {
        sp -= 16;
        slot = sp;
    }
    VMVal res;
    RValue* out = res.v();
    out->v64 = 0;
    out->flags = 0;
    out->kind = VALUE_UNSET;
    g_VMNoInstance = false;
    Array_ClearIndexError();
    bool ok = false;
    bool finished = false; // the instruction ended after a report
    auto store = [&]() { res.Store(slot); };
    switch (r.scope) {
    case -1:
    case -2: {
        KZObjectBase* h = r.scope == -1 ? run->self : run->other;
        ok = h && sc->GetDirect(h, r.var, r.index, out, r.forWrite, r.grow);
        break;
    }
    case -4: g_VMNoInstance = true; break;
    case -5: ok = sc->GetDirect(sc->GlobalObject(), r.var, r.index, out, r.forWrite, r.grow); break;
    case -6:
        if (sc->IsGlobalId(r.var)) ok = sc->GetDirect(sc->GlobalObject(), r.var, r.index, out, r.forWrite, r.grow);
        else if (r.var < sc->BuiltinFirstGlobal() || r.var > 9999) ok = run->self && sc->GetDirect(run->self, r.var, r.index, out, r.forWrite, r.grow);
        else ok = sc->BuiltinGet(r.var, run->self, r.index, out);
        break;
    case -7: ok = ReadLocal(run, r, out, r.forWrite, r.grow); break;
    case -8:
        if (r.var > 99999 && VM_HasLocals(run)) ok = ReadLocal(run, r, out, false, false) && out->Kind() != VALUE_UNSET;
        if (!ok) {
            out->kind = VALUE_UNSET;
            ok = run->self && sc->GetDirect(run->self, r.var, r.index, out, r.forWrite, r.grow);
        }
        break;
    case -9: {
        RValue* t = target.v();
        switch (target.Kind()) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF: {
            int32_t id = TargetId(t);
            KZObjectBase* h = sc->Instance_ResolveTarget(run->self, run->other, id);
            RValue_Free(t);
            if (!h) {
                VM_Error("Unable to find instance for object index %d", id);
                finished = true;
                break;
            }
            ok = sc->GetDirect(h, r.var, r.index, out, r.forWrite, r.grow);
            break;
        }
        case VALUE_PTR:
        case VALUE_OBJECT: {
            KZObjectBase* h = ObjectOf(t);
            ok = h ? sc->GetDirect(h, r.var, r.index, out, r.forWrite, r.grow) : true;
            RValue_Free(t);
            break;
        }
        case VALUE_UNDEFINED:
            if (g_VMBadReferencesOk) { out->kind = VALUE_UNDEFINED; ok = true; break; }
            VM_Error("Variable %s.%s(%d, %d) cannot be resolved.", "undefined", VarName(r.var), r.var, r.given);
            finished = true;
            break;
        case VALUE_UNSET:
            if (g_VMBadReferencesOk) { out->kind = VALUE_UNDEFINED; ok = true; break; }
            VM_ThrowReferenceError("Variable %s.%s(%d, %d) cannot be resolved.", "unset", VarName(r.var), r.var, r.given);
        default: {
            int32_t id = TargetId(t);
            KZObjectBase* h = sc->Instance_ResolveTarget(run->self, run->other, id);
            RValue_Free(t);
            if (!h) {
                VM_Error("Unable to get object for index %d\n", id);
                finished = true;
                break;
            }
            ok = sc->GetDirect(h, r.var, r.index, out, r.forWrite, r.grow);
        }
        }
        break;
    }
    case -10: {
        RValue* t = target.v();
        RValue* k = key.v();
        switch (target.Kind()) {
        case VALUE_ARRAY: {
            int32_t i = int32_t(RValue_ToReal(k));
            ok = Array_GetElement(out, t, nullptr, i, r.forWrite, r.grow);
            RValue_Free(t);
            RValue_Free(k);
            break;
        }
        case VALUE_PTR:
        case VALUE_OBJECT: {
            KZObjectBase* o = ObjectOf(t);
            char name[256];
            if (o && KeyToName(k, name, sizeof name)) {
                RValue* m = KZObjectBase_FindVarByName(o, name);
                if (m && m->Kind() != VALUE_UNSET) RValue_InitCopy(out, m);
                else out->kind = VALUE_UNDEFINED;
                ok = true;
            } else {
                out->kind = VALUE_UNDEFINED;
                ok = true;
            }
            RValue_Free(t);
            RValue_Free(k);
            break;
        }
        case VALUE_UNDEFINED:
            RValue_Free(k);
            if (g_VMBadReferencesOk) { out->kind = VALUE_UNDEFINED; ok = true; break; }
            VM_Error("Variable %s.%s(%d, %d) cannot be resolved.", "undefined", VarName(r.var), r.var, r.given);
            finished = true;
            break;
        case VALUE_UNSET:
            RValue_Free(k);
            out->kind = VALUE_UNDEFINED;
            store();
            VM_ThrowReferenceError("Variable %s.%s(%d, %d) cannot be resolved.", "unset", VarName(r.var), r.var, r.given);
        default: {
            int32_t id = TargetId(t, k);
            RValue_Free(t);
            KZObjectBase* h = sc->Instance_ResolveTarget(run->self, run->other, id);
            if (!h) {
                RValue_Free(k);
                VM_Error("Unable to get object for index %d\n", id);
                finished = true;
                break;
            }
            char name[256];
            if (KeyToName(k, name, sizeof name)) {
                RValue* m = KZObjectBase_FindVarByName(h, name);
                if (m && m->Kind() != VALUE_UNSET) RValue_InitCopy(out, m);
                else out->kind = VALUE_UNDEFINED;
            } else {
                out->kind = VALUE_UNDEFINED;
            }
            RValue_Free(k);
            ok = true;
        }
        }
        break;
    }
    case -13: {
        RValue* a = ClosureArg(run, r.var);
        if (a) {
            RValue_InitCopy(out, a);
            ok = true;
        }
        break;
    }
    case -14: ok = true; break;
    case -15: {
        int32_t g = sc->BuiltinFirstGlobal();
        int32_t n = -1, elem = r.index;
        if (r.var == g + 1) {
            n = r.index;
            elem = kArrayWholeValue;
        } else if (r.var > g + 1) {
            n = r.var - g - 2;
        }
        if (n < 0 && r.var <= g) break;
        if (n >= 0 && n < VM_RunArgc(run)) ok = Array_GetElement(out, &VM_RunArgs(run)[n], nullptr, elem, false, false);
        else {
            out->kind = VALUE_UNDEFINED;
            ok = true;
        }
        break;
    }
    case -16: {
        KZObjectBase* s = VM_GetStaticStruct(run);
        ok = s && sc->GetDirect(s, r.var, r.index, out, r.forWrite, r.grow);
        break;
    }
    default:
        ok = sc->ResolveAndGet(r.scope, r.var, r.index, out, r.forWrite, r.grow);
        break;
    }
    if (finished) {
        if (out->Kind() == VALUE_UNSET) out->kind = VALUE_UNDEFINED;
        store();
        return sp;
    }
    store();
    if (ok && res.Kind() == VALUE_UNSET)
        VM_Fatal(run, "Variable %s.%s(%d, %d) not set before reading it.", TargetName(r.scope), VarName(r.var), r.var, r.given);
    if (!ok) {
        if (res.Kind() == VALUE_UNSET) {
            out->kind = VALUE_UNDEFINED;
            store();
        }
        if (ArrayIndexError.raised)
            VM_Fatal(run, "Push :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                     VM_IndexShown(ArrayIndexError.index, r.given), ArrayIndexError.length, r.scope, VarName(r.var), r.var, r.given);
        else if (g_VMNoInstance)
            VM_Fatal(run, "Unable to find any instance for object index '%d' name '%s'", r.scope, TargetName(r.scope));
        else
            VM_Fatal(run, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", r.scope, VarName(r.var), r.var, r.given);
    }
    return sp;
}

// push.l / push.g: a copy of a local's or global's slot (no create).
static uint8_t* PushHolderSlot(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* run, bool local)
{
    int32_t var = (word & 0x40000000u) ? int32_t(VM_Get<uint32_t>(operand) & 0x07FFFFFF) : -1;
    KZObjectBase* h = local ? VM_RunLocals(run) : VM_GetScope()->GlobalObject();
    RValue* s = local ? VM_LocalById(run, var, false) : h ? LocalSlot(h, var, false) : nullptr;
    if (!s || s->Kind() == VALUE_UNSET) {
        if (local) VM_Fatal(run, "local variable %s(%d) not set before reading it.", VarName(var), var);
        else VM_Fatal(run, "global variable name '%s' index (%d) not set before reading it.", VarName(var), var);
        sp -= 16;
        VM_PutUndefined(sp);
        return sp;
    }
    VMVal v;
    RValue_InitCopy(v.v(), s);
    sp -= 16;
    v.Store(sp);
    return sp;
}

VM_HANDLER(DoPushLocal) { return PushHolderSlot(word, sp, operand, run, true); }
VM_HANDLER(DoPushGlobal) { return PushHolderSlot(word, sp, operand, run, false); }

VM_HANDLER(DoPushBuiltin)
{
    int32_t idx = (word & 0x40000000u) ? int32_t(VM_Get<uint32_t>(operand) & 0x07FFFFFF) : 0;
    IVMScope* sc = VM_GetScope();
    sp -= 16;
    VMVal v;
    memset(v.b, 0, 16);
    if (idx < sc->BuiltinCount()) sc->BuiltinGet(idx, nullptr, kArrayWholeValue, v.v());
    else VM_Fatal(run, "DoPushBuiltin :: variable index is out of range %d max is %d", idx, sc->BuiltinCount());
    v.Store(sp);
    return sp;
}

VM_HANDLER(DoPushI)
{
    (void)operand;
    (void)run;
    sp -= 4;
    VM_Put<int32_t>(sp, int16_t(word & 0xFFFF));
    return sp;
}

// ---- pop ---------------------------------------------------------------------------------------

namespace {

// Converts the value item of a pop into a 16-byte value; false for a type the form does not take.
// *size gets the item's size; deleteForm/unsetForm mark the value-last types 8 and 9.
bool PopValue(uint32_t t2, const uint8_t* p, bool valueLast, RValue* out, int32_t* size)
{
    out->flags = 0;
    switch (t2) {
    case 0: out->kind = VALUE_REAL; out->val = VM_Get<double>(p); *size = 8; return true;
    case 2: out->kind = VALUE_REAL; out->val = VM_Get<int32_t>(p); *size = 4; return true;
    case 3:
        if (valueLast) { out->kind = VALUE_INT64; out->v64 = VM_Get<int64_t>(p); }
        else { out->kind = VALUE_REAL; out->val = double(VM_Get<int64_t>(p)); }
        *size = 8;
        return true;
    case 4: out->kind = VALUE_BOOL; out->val = VM_Get<int32_t>(p) ? 1.0 : 0.0; *size = 4; return true;
    case 5: memcpy(static_cast<void*>(out), p, 16); *size = 16; return true;
    case 6:
    case 7: out->kind = VALUE_STRING; out->str = VM_Get<SharedString*>(p); *size = 8; return true;
    default: return false;
    }
}

// A store that failed: while rollback keeps variables read-only its reason says why, else the
// variable is taken as read-only.
__attribute__((noinline, cold)) void PopSetFailed(VMExec* run, int32_t var)
{
    if (g_VariableServices.rollbackReadOnlyCount && g_VariableServices.rollbackReadOnlyCount() > 0) {
        const char* why = g_VariableServices.rollbackReadOnlyReason ? g_VariableServices.rollbackReadOnlyReason() : nullptr;
        VM_Fatal(run, "Pop :: Execution Error - Variable set failed %s. %s", VarName(var), why ? why : "No error");
        return;
    }
    VM_Fatal(run, "Pop :: Execution Error - Variable set failed %s - read only variable?", VarName(var));
}

} // namespace

VM_HANDLER(DoPop)
{
    uint32_t t1 = (word >> 16) & 15, t2 = (word >> 20) & 15;
    if (t1 == 15) {
        // Swap form: move the top s bytes d bytes up, then set sp = sp + a.
        int32_t s = g_VMItemSize[t2];
        int32_t d = int32_t(int8_t(word & 0xFF)) * 4;
        int32_t a = int32_t(int8_t((word >> 8) & 0xFF)) * 4;
        if (d < 0 || s > 16 || run->frame - sp < d + s || run->frame - sp < a) {
            VM_Fatal(run, "Pop :: Execution Error - Instruction malformed");
            return sp;
        }
        uint8_t saved[16];
        memcpy(saved, sp, size_t(s));
        // The top item moves below the d bytes that lay under it.
        memmove(sp, sp + s, size_t(d));
        memcpy(sp + d, saved, size_t(s));
        return sp + a;
    }
    if (t1 != 2 && t1 != 5) {
        VM_Fatal(run, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    IVMScope* sc = VM_GetScope();
    bool valueFirst = t1 == 2;
    VMVal val;
    RValue* value = val.v();
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
    int32_t sz = 0;
    if (valueFirst) {
        if (!PopValue(t2, sp, false, value, &sz)) {
            VM_Fatal(run, "Pop :: Execution Engine");
            return sp;
        }
        sp += sz;
    }
    VarRef r;
    uint32_t op = (word & 0x40000000u) ? VM_Get<uint32_t>(operand) : 0;
    sp = DecodeVar(word, sp, operand, r, false);
    if (r.scopeFromStack && VM_StackTargetUnchecked(run, r.scope)) {
        RValue_Free(value);
        VM_Fatal(run, "Pop :: Execution Error - stack target scope %d not known before the run", r.scope);
        return sp;
    }
    VMVal target, key;
    if (r.scope == -9) {
        target.Load(sp);
        sp += 16;
    } else if (r.scope == -10) {
        target.Load(sp);
        key.Load(sp + 16);
        sp += 32;
    }
    bool deleteForm = false;
    if (!valueFirst) {
        if (t2 == 8) deleteForm = true;
        else if (t2 == 9) value->kind = VALUE_UNSET;
        else {
            if (!PopValue(t2, sp, true, value, &sz)) {
                VM_Fatal(run, "Pop :: Execution Engine");
                return sp;
            }
            sp += sz;
        }
        if (deleteForm && (r.scope == -9 || r.scope == -10) && target.Kind() == VALUE_UNSET)
            VM_ThrowReferenceError("Cannot find variable to delete");
    }
    if (op & 0x10000000u) value->flags &= ~2u;
    uint8_t* popped = sp; // the delete form leaves exactly one value here
    Array_ClearIndexError();
    bool ok = true;
    bool taken = false; // the store took the value's reference
    auto pushBool = [&](bool b) {
        sp -= 16;
        double d = b ? 1.0 : 0.0;
        uint64_t u;
        memcpy(&u, &d, 8);
        VM_PutValue(sp, VALUE_BOOL, u);
    };
    switch (r.scope) {
    case -1:
    case -2: {
        KZObjectBase* h = r.scope == -1 ? run->self : run->other;
        ok = h && sc->SetDirect(h, r.var, r.index, value);
        break;
    }
    case -5: ok = sc->SetDirect(sc->GlobalObject(), r.var, r.index, value); break;
    case -6:
        if (sc->IsGlobalId(r.var)) ok = sc->SetDirect(sc->GlobalObject(), r.var, r.index, value);
        else if (r.var < sc->BuiltinFirstGlobal() || r.var > 9999) ok = run->self && sc->SetDirect(run->self, r.var, r.index, value);
        else {
            bool readOnly = false;
            ok = sc->BuiltinSet(r.var, run->self, r.index, value, &readOnly);
            if (!ok && readOnly) VM_Error("unable to set built in variable %s\n", sc->BuiltinName(r.var));
        }
        break;
    case -7: {
        if (!VM_HasLocals(run)) {
            if (deleteForm) pushBool(false);
            break;
        }
        RValue* slot = VM_LocalById(run, r.var, true);
        KZObjectBase* l = VM_RunLocals(run); // (null: the frame's own slots)
        if (deleteForm) {
            pushBool(slot && slot->Kind() == VALUE_UNDEFINED);
            break;
        }
        if (!slot) { ok = false; break; }
        WriteContainerPush wc(true, l);
        Array_SetElement(slot, value, l, r.index);
        break;
    }
    case -8:
        if (sc->IsGlobalId(r.var)) ok = sc->SetDirect(sc->GlobalObject(), r.var, r.index, value);
        else ok = run->self && sc->SetDirect(run->self, r.var, r.index, value);
        break;
    case -9: {
        RValue* t = target.v();
        switch (target.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF: ok = sc->SetById(RValue_ToInt32(t), r.var, r.index, value); break;
        case VALUE_PTR:
        case VALUE_OBJECT: {
            KZObjectBase* h = ObjectOf(t);
            if (h) ok = sc->SetDirect(h, r.var, r.index, value);
            RValue_Free(t);
            break;
        }
        default:
            RValue_Free(t);
            if (!g_VMBadReferencesOk) {
                RValue_Free(value);
                VM_Error("Variable %s.%s(%d, %d) cannot be resolved.", "target", VarName(r.var), r.var, r.given);
            }
            RValue_Free(value);
            if (deleteForm) pushBool(false);
            return sp;
        }
        break;
    }
    case -10: {
        RValue* t = target.v();
        RValue* k = key.v();
        switch (target.Kind()) {
        case VALUE_ARRAY: {
            int32_t i = int32_t(RValue_ToReal(k));
            RValue_Free(k);
            // The target is released only after the store: it may hold the last reference.
            Array_SetElement(t, value, nullptr, i);
            RValue_Free(t);
            break;
        }
        case VALUE_PTR:
        case VALUE_OBJECT: {
            KZObjectBase* o = ObjectOf(t);
            char name[256];
            bool named = KeyToName(k, name, sizeof name);
            RValue_Free(k);
            if (!named) {
                RValue_Free(t);
                RValue_Free(value);
                VM_Error("could not convert array-style access key to a string");
                if (deleteForm) pushBool(false);
                return sp;
            }
            if (deleteForm) {
                bool had = o && KZObjectBase_FindVarByName(o, name) != nullptr;
                if (had) {
                    RValue* m = KZObjectBase_FindVarByName(o, name);
                    RValue_Free(m);
                    m->v64 = 0;
                    m->kind = VALUE_UNDEFINED;
                }
                RValue_Free(t);
                pushBool(had);
                break;
            }
            if (o) {
                RValue* m = KZObjectBase_GetVarRefByName(o, name);
                if (m) {
                    WriteContainerPush wc(true, o);
                    RValue_Assign(m, value);
                }
            }
            RValue_Free(t);
            break;
        }
        default: {
            RValue_Free(t);
            char name[256];
            if (!KeyToName(k, name, sizeof name)) snprintf(name, sizeof name, "?");
            RValue_Free(k);
            RValue_Free(value);
            if (!g_VMBadReferencesOk) VM_Error("Variable %s[%s](%d, %d) cannot be resolved.", "target", name, r.var, r.given);
            if (deleteForm) pushBool(false);
            return sp;
        }
        }
        break;
    }
    case -13: {
        RValue* a = ClosureArg(run, r.var);
        if (!a) {
            RValue_Free(value);
            VM_Fatal(run, "Unable to find any instance for argument scope '%d / %d'", r.var & 0xFF, (r.var >> 8) & 0xFF);
            return sp;
        }
        if (deleteForm) {
            pushBool(false);
            break;
        }
        RValue_Assign(a, value);
        break;
    }
    case -15: {
        int32_t g = sc->BuiltinFirstGlobal();
        int32_t n = -1, elem = r.index;
        if (r.var == g + 1) {
            n = r.index;
            elem = kArrayWholeValue;
        } else if (r.var > g + 1) {
            n = r.var - g - 2;
        }
        if (n >= 0 && n < VM_RunArgc(run)) Array_SetElement(&VM_RunArgs(run)[n], value, nullptr, elem);
        else ok = false;
        break;
    }
    case -16: {
        KZObjectBase* s = VM_GetStaticStruct(run);
        RValue* slot = s ? s->FindMapVar(r.var) : nullptr;
        if (slot) {
            WriteContainerPush wc(true, s);
            Array_SetElement(slot, value, s, r.index);
        } else {
            ok = s && sc->SetDirect(s, r.var, r.index, value);
        }
        break;
    }
    case -3:
    case -4:
    case -11:
    case -12:
    case -14:
        RValue_Free(value);
        VM_Fatal(run, "Pop :: Execution Error - Variable references invalid object (%d).%s", r.scope, VarName(r.var));
        return sp;
    default:
        if (r.scope < -16) {
            RValue_Free(value);
            VM_Fatal(run, "Pop :: Execution Error - Variable references invalid object (%d).%s", r.scope, VarName(r.var));
            return sp;
        }
        ok = sc->SetById(r.scope, r.var, r.index, value);
        break;
    }
    (void)taken;
    // Stores copy the value (with references); the popped value's own reference is dropped here.
    if (value->Kind() != VALUE_UNSET) RValue_Free(value);
    if (!ok || ArrayIndexError.raised) {
        if (ArrayIndexError.raised)
            VM_Fatal(run, "Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                     VM_IndexShown(ArrayIndexError.index, r.given), ArrayIndexError.length, r.scope, VarName(r.var), r.var, r.given);
        else
            PopSetFailed(run, r.var);
    }
    if (deleteForm && sp == popped) pushBool(false);
    return sp;
}

// pop.v.v local.x and local.x[] (the index above the value) into the local's box, found by its id
// (VM_LocalById) unless the caller has it (`known`, the box VM_LocalById would give).
__attribute__((always_inline)) static inline uint8_t* PopLocalInto(uint8_t* sp, const uint8_t* operand, VMExec* run, RValue* known)
{
    // The value-last form: the index (when the operand has one) lies above the value.
    uint32_t op = VM_Get<uint32_t>(operand);
    int32_t given = kArrayWholeValue;
    if (!(op & 0x80000000u)) {
        given = VM_Get<int32_t>(sp);
        sp += 4;
    }
    const int32_t index = (op & 0x80000000u) ? given : VM_ElementIndex(given);
    VMVal val;
    val.Load(sp);
    sp += 16;
    if (op & 0x10000000u) val.v()->flags &= ~2u;
    if (known || VM_HasLocals(run)) {
        RValue* slot = known ? known : VM_LocalById(run, int32_t(op & 0x07FFFFFF), true);
        KZObjectBase* l = VM_RunLocals(run); // (null: the frame's own slots)
        if (!slot) {
            RValue_Free(val.v());
            PopSetFailed(run, int32_t(op & 0x07FFFFFF));
            return sp;
        }
        WriteContainerPush wc(true, l);
        Array_ClearIndexError();
        Array_SetElement(slot, val.v(), l, index);
    }
    RValue_Free(val.v());
    if (ArrayIndexError.raised)
        VM_Fatal(run, "Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                 VM_IndexShown(ArrayIndexError.index, given), ArrayIndexError.length, -7, VarName(int32_t(op & 0x07FFFFFF)),
                 int32_t(op & 0x07FFFFFF), given);
    return sp;
}

VM_HANDLER(DoPopLocalFast)
{
    (void)word;
    return PopLocalInto(sp, operand, run, nullptr);
}

uint8_t* VM_PopLocalIntoSlot(uint8_t* sp, const uint8_t* operand, VMExec* run, RValue* slot)
{
    return PopLocalInto(sp, operand, run, slot);
}

// ---- popz and dup ------------------------------------------------------------------------------

uint8_t* VM_DoBreak(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* run);

VM_HANDLER(DoPopzOrBreak)
{
    if (word >= 0xFF000000u) return VM_DoBreak(word, sp, operand, run);
    switch ((word >> 16) & 15) {
    case 5: {
        VMVal v;
        v.Load(sp);
        if (v.Kind() == VALUE_UNSET) VM_ThrowReferenceError("DoPopNull : Could not find variable");
        RValue_Free(v.v());
        VM_PutUndefined(sp);
        return sp + 16;
    }
    case 6:
    case 7: {
        SharedString* s = VM_Get<SharedString*>(sp);
        if (s) SharedString_Release(s);
        return sp + 8;
    }
    case 0:
    case 3: return sp + 8;
    case 1:
    case 2:
    case 4: return sp + 4;
    default: return sp;
    }
}

VM_HANDLER(DoDup)
{
    (void)operand;
    uint32_t type = (word >> 16) & 0xFF;
    if (type == 7) type = 6;
    if (type > 6) return sp;
    int32_t size = g_VMItemSize[type];
    if (word & 0x8000) {
        int32_t c = int32_t(word & 0x7FF), m = int32_t((word >> 11) & 15);
        if (type != 2 && type != 5) {
            VM_Error("Argument type %d currently unhandled by DoDup swap mode", int(type));
            return sp;
        }
        int32_t unit = type == 5 ? 16 : 4;
        if (run->frame - sp < (c + m) * unit) {
            VM_Fatal(run, "DoDup :: stack underflow");
            return sp;
        }
        uint8_t saved[2048 * 16];
        memcpy(saved, sp, size_t(c) * unit);
        memmove(sp, sp + c * unit, size_t(m) * unit);
        memcpy(sp + m * unit, saved, size_t(c) * unit);
        return sp;
    }
    int32_t n = int32_t(word & 0x7FFF) + 1;
    int32_t bytes = n * size;
    if (run->frame - sp < bytes) {
        VM_Fatal(run, "DoDup :: stack underflow");
        return sp;
    }
    sp = VM_EnsureStack(sp, run, bytes + kVMStackMargin);
    uint8_t* dst = sp - bytes;
    if (type == 5) {
        for (int32_t i = 0; i < n; ++i) {
            VMVal src, out;
            src.Load(sp + 16 * i);
            RValue_InitCopy(out.v(), src.v());
            out.Store(dst + 16 * i);
        }
    } else if (type == 6) {
        for (int32_t i = 0; i < n; ++i) {
            SharedString* s = VM_Get<SharedString*>(sp + 8 * i);
            VM_Put<SharedString*>(dst + 8 * i, SharedString_InitFromText(s && s->text ? s->text : ""));
        }
    } else {
        memcpy(dst, sp, size_t(bytes));
    }
    return dst;
}

// ---- calls -------------------------------------------------------------------------------------

uint8_t* VM_PlaceResultHere(uint8_t* sp, int32_t n, RValue* result) { return VM_PlaceResult(sp, n, result); }

// A struct literal's values that hold a reference or a text are left once the struct has its own
// copies; the struct then takes the last value's place.
[[gnu::noinline]] static uint8_t* LeaveLiteralValues(uint8_t* sp, int32_t n, const RValue* result)
{
    // The names are pinned constants, which a release leaves as they are: only the values go, as
    // VM_PlaceResultInline releases them.
    for (int32_t i = 1; i < n; i += 2) VM_LeaveArgumentSlot(sp + 16 * i);
    uint8_t* slot = sp + 16 * (n - 1);
    VM_Move16(slot, result);
    return slot;
}

uint8_t* VM_NewStructStep(uint8_t* sp, int32_t n, VMExec* run)
{
    // Arguments the built-in could not read in place go through the call, which lends them from
    // aligned room.
    if ((reinterpret_cast<uintptr_t>(sp) & 7) || run->frame - sp < 16 * n) return nullptr;
    VMVal result; // written whole by the literal
    RValue* made = InternalBuiltins_NewKnownLiteral(reinterpret_cast<RValue*>(sp), n, result.v());
    // Not made (null), or made in place of the last value (no value held anything to let go).
    if (made != result.v()) return reinterpret_cast<uint8_t*>(made);
    return LeaveLiteralValues(sp, n, result.v());
}

// (Out of line, so that the quick step keeps only what its one- and two-argument paths need.)
__attribute__((noinline)) static uint8_t* PlaceResultOutOfLine(uint8_t* sp, int32_t n, const RValue* result)
{
    return VM_PlaceResultInline(sp, n, result);
}

uint8_t* VM_QuickBuiltinStep(BuiltinQuickForm quick, uint8_t* sp, int32_t n)
{
    // (While profiling, every built-in call is a region of its own: the routine's path makes it.)
    if ((reinterpret_cast<uintptr_t>(sp) & 7) || g_ProfilerActive) return nullptr;
    VMVal result;
    result.v()->v64 = 0;
    result.v()->flags = 0;
    result.v()->kind = VALUE_UNDEFINED;
    if (!quick(*result.v(), reinterpret_cast<const RValue*>(sp), n)) return nullptr;
    // (The one- and two-argument calls, most quick calls, leave their slots without the loop: only
    // the stack pointer need live across the form's call.)
    if (n == 1) {
        VM_LeaveArgumentSlot(sp);
        VM_Move16(sp, result.v());
        return sp;
    }
    if (n == 2) {
        VM_LeaveArgumentSlot(sp);
        VM_LeaveArgumentSlot(sp + 16);
        VM_Move16(sp + 16, result.v());
        return sp + 16;
    }
    return PlaceResultOutOfLine(sp, n, result.v());
}

namespace {
// A built-in that raises an error after setting its result (an empty text, say) leaves a value
// nobody will take: it is freed on the way out of the throw.
struct BuiltinResultOnThrow {
    RValue* value;
    bool returned = false;
    ~BuiltinResultOnThrow()
    {
        if (!returned) RValue_Free(value);
    }
};
} // namespace

// The routine's call with all that may surround it: a profiler region, arguments on a stack
// position that is not 8-aligned lent from aligned room, and arguments short of the declared count
// padded. (Out of line: the usual call needs none of these, nor the room.)
__attribute__((noinline)) static uint8_t* CallRoutineAligningArgs(const BuiltinFunction* f, int32_t index, int32_t n, uint8_t* sp,
                                                                   VMExec* run, bool writeContainer)
{
    VMVal result;
    result.v()->v64 = 0;
    result.v()->flags = 0;
    result.v()->kind = VALUE_UNDEFINED;
    {
        WriteContainerPush wc(writeContainer);
        CurrentBuiltinScope cb(f);
        ScriptTraceScope tp(f->name, -1);
        ProfilerScope region(kProfilerKindBuiltin, uint32_t(index));
        RValue* args = reinterpret_cast<RValue*>(sp);
        // Raw bytes, so the stack slots stay their only owner (no constructor or destructor runs on
        // the copies, on the way out of a throw neither).
        alignas(16) unsigned char local[8 * sizeof(RValue)];
        bool copied = false;
        if ((reinterpret_cast<uintptr_t>(sp) & 7) && n <= 8) {
            memcpy(local, sp, size_t(16) * n);
            args = reinterpret_cast<RValue*>(local);
            copied = true;
        }
        g_VMBuiltinStackTop = sp + 16 * n;
        BuiltinResultOnThrow pending{result.v()};
        // Fewer values than the built-in declares (optional arguments left out, a call through a
        // method value): the routine sees the count given and reads undefined past it.
        Code_CallBuiltinPadded(f->routine, f->argc, *result.v(), reinterpret_cast<CInstance*>(run->self),
                               reinterpret_cast<CInstance*>(run->other), n, args);
        pending.returned = true;
        if (copied) memcpy(sp, local, size_t(16) * n);
    }
    g_pCurrentExec = run;
    return VM_PlaceResultInline(sp, n, result.v());
}

// The routine's call once the index and the room are checked: the result replaces the arguments.
__attribute__((always_inline)) static inline uint8_t* CallRoutine(const BuiltinFunction* f, int32_t index, int32_t n, uint8_t* sp,
                                                                  VMExec* run, bool writeContainer)
{
    // While profiling, every built-in call is a region of its own; arguments off the 8-byte grid are
    // lent from aligned room; fewer arguments than declared are padded there too.
    if ((reinterpret_cast<uintptr_t>(sp) & 7) || g_ProfilerActive || __builtin_expect(n < f->argc, 0))
        return CallRoutineAligningArgs(f, index, n, sp, run, writeContainer);
    VMVal result;
    result.v()->v64 = 0;
    result.v()->flags = 0;
    result.v()->kind = VALUE_UNDEFINED;
    {
        WriteContainerPush wc(writeContainer);
        // The built-in is current and on the call-stack trace (name, no line) while it runs; both
        // come off on every path out, the exceptional one included.
        CurrentBuiltinScope cb(f);
        ScriptTraceScope tp(f->name, -1);
        g_VMBuiltinStackTop = sp + 16 * n;
        BuiltinResultOnThrow pending{result.v()};
        f->routine(*result.v(), reinterpret_cast<CInstance*>(run->self), reinterpret_cast<CInstance*>(run->other), n,
                   reinterpret_cast<RValue*>(sp));
        pending.returned = true;
    }
    g_pCurrentExec = run;
    // The arguments are left behind, the result taking the uppermost slot. Most calls pass reals
    // (kind 0), told apart by one OR per slot; only then are the slots looked at one by one.
    static_assert(VALUE_REAL == 0, "reals told apart by a zero kind");
    uint32_t anyKind = 0;
    for (int32_t i = 0; i < n; ++i) anyKind |= VM_Get<uint32_t>(sp + 16 * i + 12);
    if (__builtin_expect((anyKind & kKindMask) != VALUE_REAL, 0))
        for (int32_t i = 0; i < n; ++i) VM_LeaveArgumentSlot(sp + 16 * i);
    uint8_t* slot = n > 0 ? sp + 16 * (n - 1) : sp - 16;
    VM_Move16(slot, result.v());
    return slot;
}

// Whether built-in `index` can be called with the n values at sp (raised when not).
__attribute__((always_inline)) static inline bool BuiltinCallFits(int32_t index, int32_t n, uint8_t* sp, VMExec* run)
{
    if (index < 0 || index >= g_BuiltinFunctionCount) {
        VM_Fatal(run, "DoCall :: Execution Engine type error");
        return false;
    }
    if (run->frame - sp < 16 * n) {
        VM_Fatal(run, "DoCall :: argument count exceeds the stack");
        return false;
    }
    return true;
}

// Calls built-in `index` with the n values at sp; the result replaces the arguments.
uint8_t* VM_CallBuiltin(int32_t index, int32_t n, uint8_t* sp, VMExec* run, bool writeContainer)
{
    if (!BuiltinCallFits(index, n, sp, run)) return sp;
    const BuiltinFunction* f = &g_BuiltinFunctions[index];
    if (BuiltinQuickForm quick = f->quick)
        if (uint8_t* done = VM_QuickBuiltinStep(quick, sp, n)) return done;
    if (f->routine == F_NewObject)
        if (uint8_t* done = VM_NewStructStep(sp, n, run)) return done;
    return CallRoutine(f, index, n, sp, run, writeContainer);
}

uint8_t* VM_CallBuiltinRoutine(int32_t index, int32_t n, uint8_t* sp, VMExec* run, bool writeContainer)
{
    if (!BuiltinCallFits(index, n, sp, run)) return sp;
    return CallRoutine(&g_BuiltinFunctions[index], index, n, sp, run, writeContainer);
}

VM_HANDLER(DoCallBuiltinFast)
{
    return VM_CallBuiltin(VM_Get<int32_t>(operand), int32_t(word & 0xFFFF), sp, run, true);
}

VM_HANDLER(DoCallScriptFast)
{
    int32_t m = VM_Get<int32_t>(operand);
    int32_t n = int32_t(word & 0xFFFF);
    if (run->frame - sp < 16 * n) {
        VM_Fatal(run, "DoCall :: argument count exceeds the stack");
        return sp;
    }
    // The script a call site names is looked up once per scope generation and kept with the
    // calling buffer, by the call's code word.
    // (The buffer holds the shared table until one of its sites keeps something: its own table
    // is made then, for this generation.)
    VMBuffer* b = run->buffer;
    const int32_t at = run->start;
    if (b->callTargetsEpoch != g_VMCallTargetEpoch) {
        b->callTargets = static_cast<VMBuffer::CallSite*>(
            VM_CallSiteTable(b, b->callTargets, &b->callTargetsEpoch, &kVMBlankCallSite, sizeof(VMBuffer::CallSite)));
    }
    const uint32_t generation = g_VMCallTargetEpoch;
    VMCodeDesc* target = b->callTargets[at >> 2].target;
    if (!target) {
        target = VM_GetScope()->GetScript(m - kFunctionIndexScript);
        // (Kept only in the table it was looked up for: a new generation frees the tables.)
        if (b->callTargetsEpoch == generation) b->callTargets[at >> 2].target = target;
    }
    sp = VM_CallScript(target, n, sp, run, nullptr);
    // The call prepared the callee (or raised): later calls from here enter it inline when it fits,
    // while the site's table is still this generation's and names the same script. Not while calls
    // are traced: only the handler writes the trace, and switching tracing on starts a new
    // generation of the sites (VM_SetTrace), so the inline step asks nothing of it. Nor for more
    // than kVMInlineArgsMax arguments: the inline step writes the record's argEnd with no cap.
    if (VMBuffer* tb = target ? target->buffer : nullptr; tb && tb->callInline && tb->argsCount <= n &&
                                                         n <= kVMInlineArgsMax && !g_VMTrace &&
                                                         b->callTargetsEpoch == generation &&
                                                         b->callTargets[at >> 2].target == target) {
        b->callTargets[at >> 2].inlineBuffer = tb;
        b->callTargets[at >> 2].need = tb->stackNeed;
        b->callTargets[at >> 2].argWords = VM_ArgWords(n);
    }
    return sp;
}

// A callable-value call that cannot go ahead (when the error is not raised, as in a debugger
// watch): the function, target and arguments are released and undefined takes the result slot,
// so the stack has the shape the checker expects after a call.
// The object a callable value's target names for the callee: a struct, instance or pointer
// directly; a reference through the scope (the caller's self when it names nothing); a number the
// caller's self. False, and *out untouched, for any other kind: the caller picks its fallback.
static bool CallTargetObject(const RValue* target, IVMScope* sc, VMExec* run, KZObjectBase** out)
{
    switch (RValue_Kind(target)) {
    case VALUE_PTR:
    case VALUE_OBJECT: *out = ObjectOf(target); return true;
    case VALUE_REF: {
        KZObjectBase* h = sc->Instance_ResolveTarget(run->self, run->other, target->v32);
        *out = h ? h : run->self;
        return true;
    }
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64: *out = run->self; return true;
    default: return false;
    }
}

// An unbound built-in called through a value: a number, struct or instance target gives the
// built-in its self with the caller's self as other, whatever the game's option for scripts; any
// other target leaves both as the caller's.
static void BuiltinCallSelf(const RValue* target, IVMScope* sc, VMExec* run, KZObjectBase** self, KZObjectBase** other)
{
    if (!CallTargetObject(target, sc, run, self)) {
        *self = run->self;
        *other = run->other;
        return;
    }
    *other = run->self;
}

static uint8_t* CallvFailed(uint8_t* sp, int32_t n)
{
    VM_ReleaseSlot(sp);
    VM_ReleaseSlot(sp + 16);
    VMVal undef;
    memset(undef.b, 0, 16);
    undef.v()->kind = VALUE_UNDEFINED;
    return VM_PlaceResult(sp + 32, n, undef.v());
}

VM_HANDLER(DoCall)
{
    uint32_t t1 = (word >> 16) & 15;
    int32_t n = int32_t(word & 0xFFFF);
    IVMScope* sc = VM_GetScope();
    if (t1 == 2) {
        if (!(word & 0x40000000u)) {
            VM_Fatal(run, "DoCall :: Execution Engine type error");
            return sp;
        }
        int32_t m = VM_Get<int32_t>(operand);
        if (m >= 0 && m < kFunctionIndexScript) return VM_CallBuiltin(m, n, sp, run, false);
        if (m >= kFunctionIndexScript && m < kFunctionIndexExtension) {
            if (m == 499999) {
                // The script index is the value on top; it is dropped and leaves n - 1 arguments.
                VMVal v;
                v.Load(sp);
                int32_t idx = RValue_ToInt32(v.v());
                RValue_Free(v.v());
                VM_PutUndefined(sp);
                sp += 16;
                n = n > 0 ? n - 1 : 0;
                m = idx;
                if (m < kFunctionIndexScript) return VM_CallBuiltin(m, n, sp, run, false);
            }
            if (run->frame - sp < 16 * n) {
                VM_Fatal(run, "DoCall :: argument count exceeds the stack");
                return sp;
            }
            return VM_CallScript(sc->GetScript(m - kFunctionIndexScript), n, sp, run, nullptr);
        }
        if (m >= kFunctionIndexExtension) {
            if (run->frame - sp < 16 * n) {
                VM_Fatal(run, "DoCall :: argument count exceeds the stack");
                return sp;
            }
            VMVal result;
            memset(result.b, 0, 16);
            result.v()->kind = VALUE_UNDEFINED;
            sc->CallExtension(m - kFunctionIndexExtension, run->self, run->other, n, reinterpret_cast<RValue*>(sp), result.v());
            g_pCurrentExec = run;
            return VM_PlaceResult(sp, n, result.v());
        }
        VM_Fatal(run, "DoCall :: Execution Engine type error");
        return sp;
    }
    if (t1 != 5) {
        VM_Fatal(run, "DoCall :: Execution Engine type error");
        return sp;
    }
    // Callable value: function value on top, then the target, then the n arguments.
    if (run->frame - sp < 32 + 16 * n) {
        VM_Fatal(run, "DoCall :: argument count exceeds the stack");
        return sp;
    }
    VMVal fn, target;
    fn.Load(sp);
    target.Load(sp + 16);
    uint8_t* args = sp + 32;
    uint32_t fk = fn.Kind();
    int32_t index = -1;
    CScriptRef* method = nullptr;
    if ((fk == VALUE_REF && (fn.v()->v64 >> 32) == kRefTagScript) || fk == VALUE_REAL || fk == VALUE_INT32 ||
        fk == VALUE_INT64 || fk == VALUE_BOOL) {
        index = fk == VALUE_REF ? fn.v()->v32 : RValue_ToInt32(fn.v());
        bool valid = (index >= 0 && index < g_BuiltinFunctionCount) ||
                     (index >= kFunctionIndexScript && index < kFunctionIndexExtension && sc->GetScript(index - kFunctionIndexScript));
        if (!valid) {
            VM_Error("attempting to call invalid function with script index %d", index);
            return CallvFailed(sp, n);
        }
    } else if (fk == VALUE_OBJECT && fn.v()->obj && fn.v()->obj->objectKind == OBJECT_KIND_METHOD) {
        method = static_cast<CScriptRef*>(fn.v()->obj);
    } else if (fk == VALUE_UNSET) {
        VM_ThrowReferenceError("Invalid callv target");
    } else {
        if (!g_VMBadReferencesOk) VM_Error("Invalid callv target #2");
        return CallvFailed(sp, n);
    }
    // Self and other for the callee, from the target.
    KZObjectBase* newSelf = run->self;
    KZObjectBase* newOther = run->self;
    KZObjectBase* boundSelf = method && method->boundSelf.Kind() == VALUE_OBJECT ? method->boundSelf.obj : nullptr;
    if (boundSelf) {
        newSelf = boundSelf;
        newOther = run->other;
        if (g_VMMethodCallsSetOther) {
            // The other a bound method sees is chosen by the call's target.
            CallTargetObject(target.v(), sc, run, &newOther);
        }
    } else if ((index >= 0 && index < kFunctionIndexScript) || (method && method->builtin && !method->script)) {
        BuiltinCallSelf(target.v(), sc, run, &newSelf, &newOther);
    } else {
        if (!g_VMMethodCallsSetOther) newOther = run->other;
        if (!CallTargetObject(target.v(), sc, run, &newSelf)) newSelf = method ? nullptr : run->self;
    }
    RValue_Free(fn.v());
    RValue_Free(target.v());
    VM_PutUndefined(sp);
    VM_PutUndefined(sp + 16);
    sp = args;
    if (index >= 0 && index < kFunctionIndexScript) {
        KZObjectBase* savedSelf = run->self;
        KZObjectBase* savedOther = run->other;
        run->self = newSelf;
        run->other = newOther;
        uint8_t* r;
        try {
            r = VM_CallBuiltin(index, n, sp, run, true);
        } catch (...) {
            run->self = savedSelf;
            run->other = savedOther;
            throw;
        }
        run->self = savedSelf;
        run->other = savedOther;
        return r;
    }
    if (method && method->builtin && !method->script) {
        VMVal result;
        memset(result.b, 0, 16);
        result.v()->kind = VALUE_UNDEFINED;
        {
            WriteContainerPush wc(true);
            // While profiling, a built-in of the table called through a method value is a region. It
            // reads undefined past the arguments given, up to its declared count.
            int32_t declared = -1;
            const int32_t known = method->BuiltinIndex(&declared);
            ProfilerScope region(kProfilerKindBuiltin, uint32_t(known), g_ProfilerActive && known >= 0);
            Code_CallBuiltinPadded(method->builtin, declared, *result.v(), reinterpret_cast<CInstance*>(newSelf),
                                   reinterpret_cast<CInstance*>(newOther), n, reinterpret_cast<RValue*>(sp));
        }
        g_pCurrentExec = run;
        return VM_PlaceResult(sp, n, result.v());
    }
    VMCodeDesc* code = nullptr;
    VMBuffer* caller = run->buffer;
    const int32_t at = run->start;
    if (method) code = VM_MethodCode(run, sc, method->script, at);
    else code = sc->GetScript(index - kFunctionIndexScript);
    if (!code) {
        VM_Error("Invalid callv target #1");
        return CallvFailed(sp, n);
    }
    bool padded = false;
    if (method) {
        // The method's "length" member pads the arguments with undefined up to that count; the
        // arguments move down so that the uppermost slot (where the result goes) stays put.
        double len = VM_MethodLength(method);
        if (len > double(n) && len <= 4096.0) {
            padded = true;
            const int32_t pad = int32_t(len) - n;
            sp = VM_EnsureStack(sp, run, 16 * pad + kVMStackMargin);
            sp = VM_PadArgumentsInPlace(sp, n, pad);
            n += pad;
        }
    }
    uint8_t* r = VM_CallScript(code, n, sp, run, nullptr);
    // The callee runs with the call's self and other; its record keeps the caller's for the return.
    // (A call that entered no frame, with no byte code to run, leaves the caller's as they are.)
    if (r == run->frame && VM_InCall(run)) {
        VM_FrameKeepSelf(run);
        run->self = newSelf;
        run->other = newOther;
        Array_CurrentOwner = int64_t(reinterpret_cast<intptr_t>(newSelf));
    }
    // The call prepared the callee (or raised): later calls of the same script from this site enter
    // it inline when it fits, as a script call's site does. Only an unbound method's call with
    // nothing padded and no more than kVMInlineArgsMax arguments is kept, and only while the site
    // still names this code.
    if (method && !boundSelf && !padded && caller && caller->methodSitesEpoch == g_VMCallTargetEpoch &&
        at >= 0 && at < caller->size) {
        VMBuffer::MethodSite& site = caller->methodSites[at >> 2];
        VMBuffer* tb = code->buffer;
        if (site.script == method->script && site.desc == code && tb && tb->callInline && tb->argsCount <= n &&
            n <= kVMInlineArgsMax && !g_VMTrace) {
            site.inlineBuffer = tb;
            site.need = tb->stackNeed;
        }
    }
    return r;
}

// ---- ret and exit ------------------------------------------------------------------------------

VM_HANDLER(DoRet)
{
    (void)operand;
    uint32_t type = (word >> 16) & 15;
    int32_t size;
    if (type == 15) {
        sp -= 16;
        VM_PutUndefined(sp);
        size = 16;
    } else {
        size = g_VMItemSize[type];
    }
    if (!VM_InCall(run)) {
        run->pc = VM_RunCodeSize(run);
        run->instr = VM_RunOffsetMap(run) ? VM_RunOffsetMap(run)[VM_RunCodeSize(run) >> 2] : 0;
        run->resultOnTop = 1;
        return sp;
    }
    // Copies of fixed size: the item is 4, 8 or 16 bytes, and the frame record lies above it.
    uint8_t saved[16];
    memcpy(saved, sp, 16);
    int32_t calleeArgc = VM_RunArgc(run);
    uint8_t* rec = run->frame;
    VM_ReturnFromFrame(sp, run);
    // The result ends where the callee's uppermost argument slot ends.
    uint8_t* slot = rec + kVMFrameSize + 16 * calleeArgc - size;
    if (size == 16) memcpy(slot, saved, 16);
    else if (size == 8) memcpy(slot, saved, 8);
    else if (size == 4) memcpy(slot, saved, 4);
    return slot;
}

VM_HANDLER(DoExit)
{
    (void)word;
    (void)operand;
    if (!VM_InCall(run)) {
        run->pc = VM_RunCodeSize(run);
        run->instr = VM_RunOffsetMap(run) ? VM_RunOffsetMap(run)[VM_RunCodeSize(run) >> 2] : 0;
        run->resultOnTop = 0;
        return sp;
    }
    sp = VM_ReturnFromFrame(sp, run);
    sp -= 16;
    VM_PutUndefined(sp);
    return sp;
}
