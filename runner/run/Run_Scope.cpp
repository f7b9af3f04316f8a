// The game scope of the interpreter: target numbers resolve against the room's instances and the
// object table through the variable-access module, with-statement targets are collected by the
// with module, and scripts come from the script table. Holder-level access (self, other, structs,
// built-in variables, extension calls) stays with the wrapped scope.
#include "runner/run/Run_Scope.h"

#include <vector>

#include "runner/code/CodeRecord.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/instance/Instance.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/instance/VariableAccess.h"
#include "runner/instance/With.h"
#include "runner/object/Object.h"
#include "runner/value/RValue.h"
#include "runner/vm/VM_Exec.h"
#include "runner/vm/VM_Internal.h"
#include "runner/script/Script.h"
#include "runner/value/RValue.h"
#include "runner/vm/VM_Exec.h"
#include "runner/vm/VM_Internal.h"

namespace {

// The byte code of a script, as the interpreter runs it; null when the script has none (a
// compiled unit, an empty slot, a record without byte code).
VMCodeDesc* ScriptDesc(CScript* s)
{
    if (!s || !s->code || !s->code->code || s->code->code->size <= 0) return nullptr;
    return &s->code->desc;
}

class CGameScope final : public IVMScope {
public:
    IVMScope* next = nullptr;

    // Object index, instance id and all: the variable-access module picks the instance (first
    // active one of an object, then the pending lists) and reads it; its no-instance flag is the
    // one the interpreter reports from.
    bool ResolveAndGet(int32_t scope, int32_t var, int32_t index, RValue* out, bool forWrite, bool grow) override
    {
        bool ok = Variable_ResolveAndGet(scope, var, index, out, forWrite, grow);
        g_VMNoInstance = g_VariableNoInstance;
        return ok;
    }
    // Writes by number go to every matching instance, reporting a target without any.
    bool SetById(int32_t scope, int32_t var, int32_t index, const RValue* value) override
    {
        return Variable_SetValueByIdChecked(scope, var, index, const_cast<RValue*>(value));
    }
    // A global that was never set but is named like a built-in function or a script reads as a
    // method of it, as the variable-access module's global read gives it.
    bool GetDirect(KZObjectBase* holder, int32_t var, int32_t index, RValue* out, bool forWrite, bool grow) override
    {
        const bool ok = next->GetDirect(holder, var, index, out, forWrite, grow);
        if (out->Kind() == VALUE_UNSET && holder && holder == GC_GetGlobalObject() && Variable_Global_FunctionValue(var, out))
            return true;
        return ok;
    }
    bool SetDirect(KZObjectBase* holder, int32_t var, int32_t index, const RValue* value) override
    {
        return next->SetDirect(holder, var, index, value);
    }
    KZObjectBase* GlobalObject() override { return next->GlobalObject(); }
    bool IsGlobalId(int32_t var) override { return next->IsGlobalId(var) || Variable_IsGlobalId(var); }
    int32_t BuiltinFirstGlobal() override { return next->BuiltinFirstGlobal(); }
    int32_t BuiltinCount() override { return next->BuiltinCount(); }
    bool BuiltinGet(int32_t var, KZObjectBase* self, int32_t index, RValue* out) override
    {
        return next->BuiltinGet(var, self, index, out);
    }
    bool BuiltinSet(int32_t var, KZObjectBase* self, int32_t index, const RValue* value, bool* readOnly) override
    {
        return next->BuiltinSet(var, self, index, value, readOnly);
    }
    const char* BuiltinName(int32_t var) override { return next->BuiltinName(var); }

    // The first thing the target names, as the instance iteration walks it (self, other, global,
    // the room for all, the instance of an id, the object's instances then its pending lists);
    // instances destroyed or about to be are passed over.
    KZObjectBase* Instance_ResolveTarget(KZObjectBase* self, KZObjectBase* other, int32_t target) override
    {
        CWithIterator it;
        it.Init(target, self, other, false);
        for (KZObjectBase* p = it.Current(); p; it.Next(), p = it.Current()) {
            if (p->objectKind != OBJECT_KIND_INSTANCE) return p;
            if (!(static_cast<CInstance*>(p)->instFlags & kInstGone)) return p;
        }
        return nullptr;
    }

    // The with module collects the targets (and keeps its global with-list empty afterwards); its
    // iterator hands them out from the last collected to the first, so they are written back in
    // reverse to give the collection order the interpreter's environment frame expects.
    int32_t CollectWithTargets(int32_t t, KZObjectBase** out, int32_t max, int32_t* total) override
    {
        m_visit.clear();
        WithIterator it;
        KZObjectBase* self = nullptr;
        KZObjectBase* other = nullptr;
        RValue target;
        RValue_InitReal(&target, double(t));
        if (VM_WithBegin(&it, &self, &other, &target) > 0) {
            KZObjectBase* cur = self;
            do m_visit.push_back(cur);
            while (VM_WithNext(&it, &cur));
        }
        VM_WithEnd(&it, &self, &other);
        *total = int32_t(m_visit.size());
        int32_t n = *total < max ? *total : max;
        for (int32_t k = 0; k < n; ++k) out[k] = m_visit[m_visit.size() - 1 - size_t(k)];
        return n;
    }

    VMCodeDesc* GetScript(int32_t number) override
    {
        if (VMCodeDesc* d = next->GetScript(number)) return d;
        return ScriptDesc(Script_Get(number));
    }
    bool CallExtension(int32_t id, KZObjectBase* self, KZObjectBase* other, int32_t argc, RValue* args,
                       RValue* result) override
    {
        return next->CallExtension(id, self, other, argc, args, result);
    }
    RValue* PlainSlot(KZObjectBase* holder, int32_t var) override { return next->PlainSlot(holder, var); }
    bool PlainSlotIsObjectStorage() override { return next->PlainSlotIsObjectStorage(); }
    const BuiltinAccess* BuiltinAccessTable() override { return next->BuiltinAccessTable(); }
    // A method value holds the script it calls.
    VMCodeDesc* GetCode(void* script) override
    {
        if (VMCodeDesc* d = next->GetCode(script)) return d;
        return ScriptDesc(static_cast<CScript*>(script));
    }
    // Error texts: a target that named no instance is shown by its object's name; a found target
    // by what it is (an object's name, "struct", ...), self and other as the running code has them.
    const char* TargetName(int32_t scope) override
    {
        if (g_VMNoInstance && scope >= 0) {
            const char* n = Object_GetName(scope);
            return n ? n : "(null)";
        }
        // Every other scope (a value on the stack, locals, ...) names no target of its own:
        // "<unknown_object>", as the variable-access module shows a number that names nothing.
        VMExec* run = g_pCurrentExec;
        bool saved = g_VariableNoInstance;
        // Only compared and kind-checked there, never used as an instance unless it is one.
        const char* n = Variable_GetTargetTypeName(reinterpret_cast<CInstance*>(run ? run->self : nullptr),
                                                   reinterpret_cast<CInstance*>(run ? run->other : nullptr), scope);
        g_VariableNoInstance = saved;
        return n;
    }
    const char* VariableName(int32_t var) override { return next->VariableName(var); }

private:
    std::vector<KZObjectBase*> m_visit;
};

CGameScope g_gameScope;

} // namespace

void Run_InstallGameScope()
{
    // Already in the chain (current, or wrapped by a layer installed after it): wrapping again
    // would make the scope its own successor.
    if (g_gameScope.next) return;
    g_gameScope.next = VM_GetScope();
    VM_SetScope(&g_gameScope);
}

void Run_ResetGameScope()
{
    if (VM_GetScope() != &g_gameScope) return;
    VM_SetScope(g_gameScope.next);
    g_gameScope.next = nullptr;
}
