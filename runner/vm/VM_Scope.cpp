// The interpreter's default variable access: self and other are structs (script objects), the
// global object is the collector's, and there are no instances, object indices or built-in
// variables. The instance and variable modules install their own IVMScope in its place.
#include "runner/vm/VM_Internal.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/instance/Instance.h"
#include "runner/extension/Extension.h"

namespace {

namespace {
// Extension functions take instances; a struct (or nothing) as self or other passes as none.
CInstance* AsInstance(KZObjectBase* o)
{
    return (o && o->objectKind == OBJECT_KIND_INSTANCE) ? static_cast<CInstance*>(o) : nullptr;
}
}  // namespace

RValue* Box(KZObjectBase* h, int32_t var, bool create)
{
    if (!h || var < 0) return nullptr;
    if (h->slots && var < h->numSlots) return &h->slots[var];
    if (create) return h->GetOrAddVarRef(var);
    if (!h->varMap) return nullptr;
    RValue** found = h->varMap->Find(var);  // inline: the hot path of every member access
    return found ? *found : nullptr;
}

// Kinds whose value is its 16 bytes (no reference, accessor or array): a whole-value read or write
// of such a box is the plain copy the element paths end in for them.
bool IsPlain(const RValue* v)
{
    constexpr uint32_t kPlain = (1u << VALUE_REAL) | (1u << VALUE_UNDEFINED) | (1u << VALUE_INT32) |
                                (1u << VALUE_INT64) | (1u << VALUE_NULL) | (1u << VALUE_BOOL) | (1u << VALUE_REF);
    uint32_t k = v->kind & kKindMask;
    return k < 32 && ((1u << k) & kPlain) != 0;
}
void CopyPlain(RValue* dst, const RValue* src)
{
    dst->v64 = src->v64;
    dst->flags = src->flags;
    dst->kind = src->kind;
}

// The static struct of the code the current run executes, when it has one (none is made here).
KZObjectBase* RunningStaticStruct()
{
    const VMExec* run = g_pCurrentExec;
    const VMCodeDesc* d = run ? run->code : nullptr;
    if (!d) return nullptr;
    return d->staticSource ? *d->staticSource : d->staticStruct;
}

// A member the holder lacks is read from the first object of its prototype chain that holds it in
// its map (a constructor's statics, a parent constructor's, the methods of the root prototype):
// the chain starts at the holder's prototype, or, for a holder without one, at the static struct
// of the running code (not for the global object: a global read finds globals only). Null when
// none holds it.
RValue* PrototypeMember(KZObjectBase* h, int32_t var)
{
    if (!h || var < 0) return nullptr;
    KZObjectBase* p = h->prototype ? h->prototype : h == GC_GetGlobalObject() ? nullptr : RunningStaticStruct();
    int32_t guard = 4096; // a prototype cycle must not hang the read
    for (; p && p != h && guard-- > 0; p = p->prototype)
        if (RValue* b = p->FindMapVar(var)) return b;
    return nullptr;
}

// A member the holder lacks that its prototype chain provides as a native property (the accessor
// of a runner-backed class, InitNativeClass) is written through that accessor; other prototype
// members are read (PrototypeMember) but never written: a write makes the holder's own member.
RValue* PrototypeAccessor(KZObjectBase* h, int32_t var)
{
    if (!h || var < 0) return nullptr;
    int32_t guard = 4096;  // a prototype cycle must not hang the access
    for (KZObjectBase* p = h->prototype; p && guard-- > 0; p = p->prototype) {
        RValue* b = p->FindMapVar(var);
        if (b) return Array_IsPropertyAccessor(b) ? b : nullptr;
    }
    return nullptr;
}

class CVMStructScope final : public IVMScope {
public:
    bool ResolveAndGet(int32_t, int32_t, int32_t, RValue*, bool, bool) override { return false; }
    bool SetById(int32_t, int32_t, int32_t, const RValue*) override { return false; }
    bool GetDirect(KZObjectBase* h, int32_t var, int32_t index, RValue* out, bool forWrite, bool grow) override
    {
        RValue* b = Box(h, var, false);
        if (b && !forWrite && index == kArrayWholeValue && IsPlain(b)) {
            RValue_Free(out);
            CopyPlain(out, b);
            return true;
        }
        if (!b) {
            // A write through an element makes the holder's own member; a read finds it on the chain.
            b = forWrite ? PrototypeAccessor(h, var) : PrototypeMember(h, var);
            if (b && !Array_IsPropertyAccessor(b)) return Array_GetElement(out, b, h, index, false, false);
        }
        if (b && Array_IsPropertyAccessor(b)) return Array_GetElement(out, b, h, index, false, false);
        if (!b && forWrite) b = Box(h, var, true);
        if (!b) return true; // a missing member reads as unset
        if (forWrite && b->Kind() != VALUE_ARRAY) Array_MakeValue(b, h);
        return Array_GetElement(out, b, h, index, forWrite, grow);
    }
    bool SetDirect(KZObjectBase* h, int32_t var, int32_t index, const RValue* value) override
    {
        RValue* b = Box(h, var, false);
        if (b && index == kArrayWholeValue && IsPlain(b) && IsPlain(value)) {
            // No reference changes hands: nothing for the write barrier or the element path to do.
            CopyPlain(b, value);
            return true;
        }
        if (!b) b = PrototypeAccessor(h, var);
        if (!b) b = Box(h, var, true);
        if (!b) return false;
        // (Scoped: a refused store, an immutable array, raises through it.)
        GCWriteScope scope(h);
        Array_SetElement(b, value, h, index);
        return true;
    }
    RValue* PlainSlot(KZObjectBase* h, int32_t var) override { return Box(h, var, false); }
    bool PlainSlotIsObjectStorage() override { return true; }
    KZObjectBase* GlobalObject() override { return GC_GetGlobalObject(); }
    bool IsGlobalId(int32_t) override { return false; }
    int32_t BuiltinFirstGlobal() override { return 0; }
    int32_t BuiltinCount() override { return 0; }
    bool BuiltinGet(int32_t, KZObjectBase*, int32_t, RValue*) override { return false; }
    bool BuiltinSet(int32_t, KZObjectBase*, int32_t, const RValue*, bool* readOnly) override
    {
        *readOnly = true;
        return false;
    }
    const char* BuiltinName(int32_t) override { return "<unknown>"; }
    KZObjectBase* Instance_ResolveTarget(KZObjectBase*, KZObjectBase*, int32_t) override { return nullptr; }
    int32_t CollectWithTargets(int32_t, KZObjectBase**, int32_t, int32_t* total) override
    {
        *total = 0;
        return 0;
    }
    VMCodeDesc* GetScript(int32_t) override { return nullptr; }
    bool CallExtension(int32_t id, KZObjectBase* self, KZObjectBase* other, int32_t argc, RValue* args,
                       RValue* result) override
    {
        return Extension_CallFunction(AsInstance(self), AsInstance(other), id, argc, args, result);
    }
    const char* TargetName(int32_t scope) override
    {
        switch (scope) {
        case -1: return "self";
        case -2: return "other";
        case -5: return "global";
        case -7: return "local";
        default: return "<unknown>";
        }
    }
    const char* VariableName(int32_t var) override
    {
        const char* n = Variable_GetName(var);
        return n ? n : "<unknown variable>";
    }
};

CVMStructScope g_structScope;
IVMScope* g_scope = &g_structScope;

} // namespace

IVMScope* VM_GetScope() { return g_scope; }
uint32_t g_VMCallTargetEpoch = 1;

void VM_SetScope(IVMScope* scope)
{
    g_scope = scope ? scope : &g_structScope;
    VM_InvalidateCallTargets();
}
