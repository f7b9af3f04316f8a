#include "runner/variable/Variable_Runtime.h"

#include "runner/code/CodeRecord.h"
#include "runner/value/Error.h"
#include "runner/instance/Instance.h"
#include "runner/vm/VM_Exec.h"
#include "runner/function/TimeSource.h"
#include "runner/script/Script.h"
#include "runner/variable/BuiltinVariables.h"
#include "runner/variable/Variable_Hooks.h"
#include "runner/layer/Layer.h"

#include <memory>
#include <vector>

namespace {

// A built-in variable id of the table (ids of user variables start at 100000; the interpreter
// addresses built-ins below 10000).
bool IsBuiltinId(int32_t var) { return var >= 0 && var < 10000 && var < Variable_BuiltIn_Count(); }

bool IsInstance(const KZObjectBase* o) { return o && o->objectKind == OBJECT_KIND_INSTANCE; }

// The scope the interpreter reads and writes variables through. Built-in variables of an instance
// go to the table's getters and setters, which convert and check the value and apply its side
// effects; a struct's members of the same id stay the struct's own (a struct has no built-in
// instance variables), and so do the global object's declared globals, whose small indices are not
// built-in ids. Everything else is the next scope's.
class CBuiltinVariableScope final : public IVMScope {
public:
    explicit CBuiltinVariableScope(IVMScope* next) : m_next(next) {}

    bool ResolveAndGet(int32_t scope, int32_t var, int32_t index, RValue* out, bool forWrite, bool grow) override
    {
        return m_next->ResolveAndGet(scope, var, index, out, forWrite, grow);
    }
    bool SetById(int32_t scope, int32_t var, int32_t index, const RValue* value) override
    {
        return m_next->SetById(scope, var, index, value);
    }
    bool GetDirect(KZObjectBase* holder, int32_t var, int32_t index, RValue* out, bool forWrite, bool grow) override
    {
        if (IsBuiltinId(var) && IsInstance(holder))
            return Variable_BuiltIn_Get(static_cast<CInstance*>(holder), var, index, out);
        return m_next->GetDirect(holder, var, index, out, forWrite, grow);
    }
    // A read-only variable, or a value its setter rejects, has been reported; the write changes
    // nothing and the instruction goes on.
    bool SetDirect(KZObjectBase* holder, int32_t var, int32_t index, const RValue* value) override
    {
        if (!(IsBuiltinId(var) && IsInstance(holder))) return m_next->SetDirect(holder, var, index, value);
        if (!Variable_BuiltIn_IsSettable(var)) {
            VM_Error("unable to set built in variable %s\n", Variable_BuiltIn_GetName(var));
            return true;
        }
        Variable_BuiltIn_Set(static_cast<CInstance*>(holder), var, index, value);
        return true;
    }
    KZObjectBase* GlobalObject() override { return m_next->GlobalObject(); }
    bool IsGlobalId(int32_t var) override { return m_next->IsGlobalId(var); }
    int32_t BuiltinFirstGlobal() override { return Variable_BuiltIn_FirstGlobalIndex(); }
    int32_t BuiltinCount() override { return Variable_BuiltIn_Count(); }
    // The global group ignores self; an instance-group variable checks it is an instance before it
    // reads anything of it (the pointer is only passed along, never used as an instance here).
    bool BuiltinGet(int32_t var, KZObjectBase* self, int32_t index, RValue* out) override
    {
        return Variable_BuiltIn_Get(reinterpret_cast<CInstance*>(self), var, index, out);
    }
    bool BuiltinSet(int32_t var, KZObjectBase* self, int32_t index, const RValue* value, bool* readOnly) override
    {
        *readOnly = !Variable_BuiltIn_IsSettable(var);
        if (*readOnly) return false;
        Variable_BuiltIn_Set(reinterpret_cast<CInstance*>(self), var, index, value);
        return true;
    }
    const char* BuiltinName(int32_t var) override { return Variable_BuiltIn_GetName(var); }
    KZObjectBase* Instance_ResolveTarget(KZObjectBase* self, KZObjectBase* other, int32_t target) override
    {
        return m_next->Instance_ResolveTarget(self, other, target);
    }
    int32_t CollectWithTargets(int32_t t, KZObjectBase** out, int32_t max, int32_t* total) override
    {
        return m_next->CollectWithTargets(t, out, max, total);
    }
    // Scripts by number: the next scope's, else the byte code the script table holds for a script
    // without a compiled unit (made at game preparation).
    VMCodeDesc* GetScript(int32_t number) override
    {
        if (VMCodeDesc* d = m_next->GetScript(number)) return d;
        CScript* s = Script_Get(number);
        if (!s || !s->code || !s->code->code) return nullptr;
        return &s->code->desc;
    }
    bool CallExtension(int32_t id, KZObjectBase* self, KZObjectBase* other, int32_t argc, RValue* args,
                       RValue* result) override
    {
        return m_next->CallExtension(id, self, other, argc, args, result);
    }
    // Built-in variables of instances never take the inline path: their setters must run.
    RValue* PlainSlot(KZObjectBase* holder, int32_t var) override
    {
        if (IsBuiltinId(var) && IsInstance(holder)) return nullptr;
        return m_next->PlainSlot(holder, var);
    }
    // Its own rule is the built-in exclusion the interpreter's own slot lookup keeps.
    bool PlainSlotIsObjectStorage() override { return m_next->PlainSlotIsObjectStorage(); }
    // BuiltinGet and BuiltinSet are the records' calls (a read-only record has no set entry). The
    // table is made again whenever the interpreter asks after a change of the records (it asks
    // once per change: registrations invalidate its cache).
    const BuiltinAccess* BuiltinAccessTable() override
    {
        int32_t n = Variable_BuiltIn_Count();
        m_access.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) {
            const BuiltinVariable* r = Variable_BuiltIn_Record(i);
            m_access[size_t(i)].get = r->getter;
            m_access[size_t(i)].set = r->settable ? r->setter : nullptr;
        }
        return m_access.data();
    }
    VMCodeDesc* GetCode(void* script) override { return m_next->GetCode(script); }
    const char* TargetName(int32_t scope) override { return m_next->TargetName(scope); }
    const char* VariableName(int32_t var) override { return m_next->VariableName(var); }

private:
    IVMScope* m_next;
    std::vector<BuiltinAccess> m_access;
};

// The room's layers, through the layer manager: the layer of an id, taking an instance off its
// layer and putting it on one (which gives it the layer's depth).
bool FindLayer(CRoom* room, int32_t id, bool* dynamic, int32_t* type)
{
    CLayer* l = LayerManager::GetLayerFromID(room, id);
    if (!l) return false;
    *dynamic = l->dynamic;
    *type = l->kind;
    return true;
}
void RemoveFromLayer(CRoom* room, CInstance* instance) { LayerManager::RemoveInstance(room, instance); }
void AddToLayer(CRoom* room, CInstance* instance, int32_t id)
{
    if (CLayer* l = LayerManager::GetLayerFromID(room, id)) LayerManager::AddInstanceToLayer(room, l, instance, 0);
}

} // namespace

void Variable_BuiltIn_InstallRuntime()
{
    BuiltinVariableHooks& hooks = Variable_BuiltIn_Hooks();
    if (!hooks.findLayer) {
        hooks.findLayer = FindLayer;
        hooks.removeFromLayer = RemoveFromLayer;
        hooks.addToLayer = AddToLayer;
    }
    // A restart finds its layer installed and keeps it. Layers are never deleted: another module's
    // scope may have wrapped one and still call into it.
    static std::vector<std::unique_ptr<CBuiltinVariableScope>> s_layers;
    IVMScope* current = VM_GetScope();
    bool installed = false;
    for (const auto& l : s_layers) installed = installed || l.get() == current;
    if (!installed) {
        s_layers.push_back(std::make_unique<CBuiltinVariableScope>(current));
        VM_SetScope(s_layers.back().get());
    }
    TimeSource_InstallScriptCalls();
}
