// Shared set-up of the data-structure tests: a fresh collector with a rooted global object, the
// "DS.." built-ins registered, script errors recorded, every container freed after each test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/BuiltinCall.h"
#include "common/ConsoleCapture.h"
#include "runner/ds/DS.h"
#include "runner/function/Function_DS.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"

namespace dstest {

using namespace builtin_call;

inline RValue Real(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}
inline RValue Text(const char* s)
{
    RValue v;
    RValue_SetString(&v, s);
    return v;
}
inline RValue Int32(int32_t n)
{
    RValue v;
    v.v64 = 0;
    v.v32 = n;
    v.kind = VALUE_INT32;
    return v;
}
inline RValue Bool(bool b)
{
    RValue v;
    RValue_SetBool(&v, b);
    return v;
}
inline RValue Undefined() { return RValue(); }
inline int32_t IndexOf(const RValue& handle) { return int32_t(uint32_t(handle.v64)); }
inline int64_t TagOf(const RValue& handle) { return int64_t(uint64_t(handle.v64) >> 32); }

class DSTest : public ::testing::Test {
protected:
    KZObjectBase* global = nullptr;
    ErrorRecorder errors;

    void SetUp() override
    {
        Variable_InitNameTables(0, 16);
        GC_Init();
        g_ArrayCopyOnWrite = true;
        Array_CurrentOwner = 0;
        global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        GC_InitGameRoots(global, false);
        Code_Function_Free();
        DS_RegisterFunctions();
        DS_Epsilon = 1e-08;
        DS_ChecksEnabled = true;
    }
    void TearDown() override
    {
        DS_SetGridAccessChecks(true);
        DS_FreeAll();
        Code_Function_Free();
        GC_Shutdown();
    }
    // The container of a handle returned by a create built-in.
    template <class T> T* Get(const DSPool<T>& pool, const RValue& handle) { return pool.Get(IndexOf(handle)); }
};

} // namespace dstest
