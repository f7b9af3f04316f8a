// Fixture for the interpreter tests: a fresh collector (from the object-model fixture), a test
// variable scope (structs as self and other, the global object, numbered test instances and object
// lists for with-statements), scripts built from assembly text, and a few test built-ins.
#pragma once
#include "runner/code/Code_Function.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/vm/VM_Errors.h"
#include "runner/vm/VM_Exec.h"
#include "tests/gc/GCTestSupport.h"
#include "tools/datawin/Assembler.h"
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct VMScript {
    std::string name;
    std::vector<uint8_t> bytes;
    std::unique_ptr<VMBuffer> buffer;
    VMCodeDesc desc;
};

// Variable access for tests: structs hold variables by slot; "instances" are structs with ids from
// 100000; object index k names the list objects[k].
class CTestScope : public IVMScope {
public:
    std::map<std::string, int32_t> scriptNumbers;
    std::vector<VMCodeDesc*> scripts;
    std::map<int32_t, KZObjectBase*> instances;
    std::map<int32_t, std::vector<KZObjectBase*>> objects;

    static RValue* Box(KZObjectBase* h, int32_t var, bool create)
    {
        if (!h || var < 0) return nullptr;
        if (h->slots && var < h->numSlots) return &h->slots[var];
        return create ? h->GetOrAddVarRef(var) : h->FindMapVar(var);
    }
    bool ResolveAndGet(int32_t scope, int32_t var, int32_t index, RValue* out, bool forWrite, bool grow) override
    {
        KZObjectBase* h = Instance_ResolveTarget(nullptr, nullptr, scope);
        return h && GetDirect(h, var, index, out, forWrite, grow);
    }
    bool SetById(int32_t scope, int32_t var, int32_t index, const RValue* value) override
    {
        KZObjectBase* h = Instance_ResolveTarget(nullptr, nullptr, scope);
        return h && SetDirect(h, var, index, value);
    }
    bool GetDirect(KZObjectBase* h, int32_t var, int32_t index, RValue* out, bool forWrite, bool grow) override
    {
        RValue* b = Box(h, var, forWrite);
        if (!b) return true;
        if (forWrite && b->Kind() != VALUE_ARRAY) Array_MakeValue(b, h);
        return Array_GetElement(out, b, h, index, forWrite, grow);
    }
    bool SetDirect(KZObjectBase* h, int32_t var, int32_t index, const RValue* value) override
    {
        RValue* b = Box(h, var, true);
        if (!b) return false;
        GCWriteScope scope(h);
        Array_SetElement(b, value, h, index);
        return true;
    }
    RValue* PlainSlot(KZObjectBase* h, int32_t var) override { return Box(h, var, false); }
    bool PlainSlotIsObjectStorage() override { return objectStorage; }
    bool objectStorage = true; // false: the interpreter asks PlainSlot for every inline access
    KZObjectBase* GlobalObject() override { return GC_GetGlobalObject(); }
    bool IsGlobalId(int32_t) override { return false; }
    // Built-in variable table: 0 argument_relative, 1 argument, 2.. argument0... (firstGlobal
    // moves the whole table up, for code run under scopes of different bases.)
    int32_t BuiltinFirstGlobal() override { return firstGlobal; }
    int32_t firstGlobal = 0;
    int32_t BuiltinCount() override { return 20; }
    bool BuiltinGet(int32_t, KZObjectBase*, int32_t, RValue* out) override
    {
        RValue_InitReal(out, 60);
        return true;
    }
    bool BuiltinSet(int32_t, KZObjectBase*, int32_t, const RValue*, bool* readOnly) override
    {
        *readOnly = true;
        return false;
    }
    const char* BuiltinName(int32_t) override { return "room_speed"; }
    KZObjectBase* Instance_ResolveTarget(KZObjectBase*, KZObjectBase*, int32_t t) override
    {
        auto it = instances.find(t);
        if (it != instances.end()) return it->second;
        auto o = objects.find(t);
        if (o != objects.end() && !o->second.empty()) return o->second[0];
        return nullptr;
    }
    int32_t CollectWithTargets(int32_t t, KZObjectBase** out, int32_t max, int32_t* total) override
    {
        std::vector<KZObjectBase*> list;
        if (t >= 100000) {
            auto it = instances.find(t);
            if (it != instances.end()) list.push_back(it->second);
        } else if (t == -3) {
            for (auto& [k, v] : objects) list.insert(list.end(), v.begin(), v.end());
        } else {
            auto o = objects.find(t);
            if (o != objects.end()) list = o->second;
        }
        *total = int32_t(list.size());
        int32_t n = 0;
        for (; n < max && n < *total; ++n) out[n] = list[size_t(n)];
        return n;
    }
    VMCodeDesc* GetScript(int32_t number) override
    {
        return number >= 0 && number < int32_t(scripts.size()) ? scripts[size_t(number)] : nullptr;
    }
    bool CallExtension(int32_t, KZObjectBase*, KZObjectBase*, int32_t, RValue*, RValue*) override { return false; }
    // Test methods hold their code record directly as the script.
    VMCodeDesc* GetCode(void* script) override { return static_cast<VMCodeDesc*>(script); }
    const char* TargetName(int32_t scope) override { return scope == -1 ? "self" : scope == -5 ? "global" : scope == -7 ? "local" : "target"; }
    const char* VariableName(int32_t var) override
    {
        const char* n = Variable_GetName(var);
        return n ? n : "<unknown variable>";
    }
};

class VMTest : public GCTest {
protected:
    CTestScope scope;
    std::deque<VMScript> codes;
    std::vector<std::string> strings;
    std::vector<const char*> stringPtrs;
    VMErrorHandler previousRaise = nullptr;

    void SetUp() override;
    void TearDown() override;

    // Assembles text into a script registered under name (callable as call.i name/n).
    VMScript& Script(const std::string& name, const std::string& text);
    // Runs a script with self and arguments; returns the result (undefined when nothing was left).
    RValue Run(VMScript& s, KZObjectBase* self = nullptr, std::vector<RValue> args = {});
    // Runs and returns the message of the script exception that left the run ("" when none).
    std::string RunError(VMScript& s, KZObjectBase* self = nullptr);
    // Byte offset of the instruction after the marker `pushi.e <marker>`.
    static int32_t MarkerOffset(const VMScript& s, int16_t marker);

    static int32_t BuiltinIndex(const char* name)
    {
        int32_t i = -1;
        Code_Function_Find(name, &i);
        return i;
    }
};

// The ways the interpreter runs code, for tests that must hold in each: the fast loop with
// computed goto and with a switch, each with fused steps and without (every instruction on its
// own path), and the debug loop (every instruction through its handler).
enum class VMLoopMode { Goto, Switch, GotoUnfused, SwitchUnfused, Debug };
constexpr VMLoopMode kVMLoopModes[] = {VMLoopMode::Goto, VMLoopMode::Switch, VMLoopMode::GotoUnfused, VMLoopMode::SwitchUnfused,
                                       VMLoopMode::Debug};
void VMTest_SetLoopMode(VMLoopMode mode);
const char* VMTest_LoopModeName(VMLoopMode mode);

// The message member of an exception value.
std::string VMTest_ExceptionMessage(const RValue& v);
// Test values and struct members by name.
RValue VMTest_Real(double d);
RValue VMTest_Object(KZObjectBase* o);
void VMTest_SetMember(KZObjectBase* o, const char* name, const RValue& v);
