// Fixture for the compiled-code contract: a fresh collector with a rooted global object, the error
// report raising script exceptions (a loaded game), the runtime's value hooks, and an empty
// built-in registry, script table and code table. Helpers record reports and build small units.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/CodeLink.h"
#include "runner/code/CodeRecord.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Exceptions.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/code/VM_Entry.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/ErrorHook.h"
#include "runner/script/Script.h"

struct ContractLog {
    static std::vector<std::string>& Errors()
    {
        static std::vector<std::string> e;
        return e;
    }
    static void Record(const char* m) { Errors().push_back(m); }
};

class ContractTest : public ::testing::Test {
protected:
    KZObjectBase* global = nullptr;

    void SetUp() override
    {
        ContractLog::Errors().clear();
        Variable_InitNameTables(0, 16);
        GC_Init();
        g_ArrayCopyOnWrite = true;
        Array_CurrentOwner = 0;
        global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, false);
        JS_InstallValueHooks();
        Exceptions_Init();
        Exceptions_SetGameLoaded(true);
        Code_Function_SetResolvers(Script_FindIndex, nullptr);
        g_VM_PendingConstructor = 0;
    }

    void TearDown() override
    {
        // Values that may point at collected objects are dropped without release first.
        g_VM_UnhandledHandler.kind = VALUE_UNDEFINED;
        g_VM_PendingException.kind = VALUE_UNDEFINED;
        g_VM_ExceptionPending = false;
        Code_FreeTable();
        Script_SetTable(nullptr, 0);
        CompiledCodeLink_Register(nullptr);
        CompiledCodeLink_Free();
        VM_ResetStaticStructCache();
        GC_Shutdown();
        JS_ResetRuntimeObjects();
        Code_Function_Free();
        Code_Function_SetResolvers(nullptr, nullptr);
        Exceptions_SetGameLoaded(false);
        Exceptions_SetErrorDisplay(nullptr);
        VM_SetErrorHandler(nullptr);
        ErrorHook_SetReport(nullptr);
        VM_SetErrorMuted(false);
        VM_SetErrorSeen(false);
    }

    // Reports are recorded instead of thrown (for paths that go on after a report).
    static void RecordErrors() { VM_SetErrorHandler(ContractLog::Record); }

    // Runs fn and returns the message of the script exception it raised ("" when none).
    template <class F> static std::string ThrownMessage(F&& fn)
    {
        try {
            fn();
        } catch (KZVXLException& e) {
            RValue* m = KZObjectBase_FindVarByName(e.value.obj, "message");
            return m ? RValue_StringOrEmpty(m) : "<no message>";
        }
        return "";
    }

    static CInstance* Inst(KZObjectBase* o) { return reinterpret_cast<CInstance*>(o); }
    static KZObjectBase* NewStruct()
    {
        RValue v;
        return VM_NewStruct(&v);
    }
    static std::string Text(const RValue& v) { return RValue_StringOrEmpty(&v); }
};
