// Test support for the value core: an error log that records every VM_Error report (or throws),
// and small stand-ins for script arrays and objects plugged in through the value hooks.
#pragma once
#include "runner/code/Error.h"
#include "runner/code/RValue.h"
#include "runner/code/ValueHooks.h"
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

struct ReportedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Records reports; with throwing set, a report throws ReportedError like a script exception does.
struct ErrorLog {
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> m;
        return m;
    }
    static bool& Throwing()
    {
        static bool t = false;
        return t;
    }
    static void Handler(const char* message)
    {
        Messages().push_back(message);
        if (Throwing()) throw ReportedError(message);
    }
    static std::string Last() { return Messages().empty() ? std::string() : Messages().back(); }
};

// A test fixture whose reports are recorded; hooks are reset around each test.
class ValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorLog::Messages().clear();
        ErrorLog::Throwing() = false;
        previous_ = VM_SetErrorHandler(&ErrorLog::Handler);
        g_ValueArrayHooks = {};
        g_ValueObjectHooks = {};
        g_AssetNameLookup = nullptr;
    }
    void TearDown() override
    {
        VM_SetErrorHandler(previous_);
        VM_SetErrorMuted(false);
        VM_SetErrorSeen(false);
        g_ValueArrayHooks = {};
        g_ValueObjectHooks = {};
        g_AssetNameLookup = nullptr;
    }
    static std::vector<std::string>& Errors() { return ErrorLog::Messages(); }

private:
    VMErrorHandler previous_ = nullptr;
};

// ---- a stand-in array: counted, with elements, freed with its last reference ----------------

struct FakeArray {
    int refs = 1;
    bool immutable = false;
    std::vector<RValue> elements;
    int hints = 0;
};
inline ScriptArray* AsArray(FakeArray* a) { return reinterpret_cast<ScriptArray*>(a); }
inline FakeArray* FromArray(ScriptArray* a) { return reinterpret_cast<FakeArray*>(a); }

inline void InstallFakeArrayHooks()
{
    g_ValueArrayHooks.copied = [](ScriptArray* a) { ++FromArray(a)->refs; };
    g_ValueArrayHooks.released = [](ScriptArray* a) {
        if (--FromArray(a)->refs == 0) delete FromArray(a);
    };
    g_ValueArrayHooks.hintGeneration = [](ScriptArray* a) { ++FromArray(a)->hints; };
    g_ValueArrayHooks.length = [](ScriptArray* a) { return int64_t(FromArray(a)->elements.size()); };
    g_ValueArrayHooks.elements = [](ScriptArray* a) { return FromArray(a)->elements.data(); };
    g_ValueArrayHooks.isImmutable = [](ScriptArray* a) { return FromArray(a)->immutable; };
}

// A value holding a new fake array (count 1) of the given elements.
inline RValue MakeArrayValue(std::vector<RValue> elements, FakeArray** out = nullptr)
{
    auto* a = new FakeArray;
    a->elements = std::move(elements);
    RValue v;
    v.kind = VALUE_ARRAY;
    v.arr = AsArray(a);
    if (out) *out = a;
    return v;
}

// ---- a stand-in object: a kind, a text for toString, a number ---------------------------------

struct FakeObject {
    int kind = 0; // 0 struct, 1 instance, 3 method
    const char* text = nullptr;
    double number = 0;
    int barriers = 0;
    int hints = 0;
};
inline KZObjectBase* AsObject(FakeObject* o) { return reinterpret_cast<KZObjectBase*>(o); }
inline FakeObject* FromObject(KZObjectBase* o) { return reinterpret_cast<FakeObject*>(o); }

inline void InstallFakeObjectHooks()
{
    g_ValueObjectHooks.kind = [](KZObjectBase* o) { return FromObject(o)->kind; };
    g_ValueObjectHooks.copied = [](KZObjectBase* o) { ++FromObject(o)->barriers; };
    g_ValueObjectHooks.hintGeneration = [](KZObjectBase* o) { ++FromObject(o)->hints; };
    g_ValueObjectHooks.toNumber = [](RValue* out, KZObjectBase* o, bool) {
        RValue_SetReal(out, FromObject(o)->number);
        return 0;
    };
    g_ValueObjectHooks.callToString = [](KZObjectBase* o, RValue* out) {
        if (!FromObject(o)->text) return false;
        RValue_SetString(out, FromObject(o)->text);
        return true;
    };
}

inline RValue ObjectValue(FakeObject* o)
{
    RValue v;
    RValue_InitObject(&v, o ? AsObject(o) : nullptr);
    return v;
}

// ---- value makers for tables ------------------------------------------------------------------

inline RValue Real(double d) { RValue v; RValue_InitReal(&v, d); return v; }
inline RValue Int32(int32_t n) { RValue v; v.v64 = int64_t(uint32_t(n)); v.kind = VALUE_INT32; return v; }
inline RValue Int64(int64_t n) { RValue v; RValue_InitInt64(&v, n); return v; }
inline RValue Bool(bool b) { RValue v; RValue_InitBool(&v, b); return v; }
inline RValue Str(const char* t) { RValue v; RValue_InitString(&v, t); return v; }
inline RValue Undef() { return RValue(); }
inline RValue Unset() { RValue v; RValue_InitUnset(&v); return v; }
inline RValue Ptr(void* p) { RValue v; RValue_InitPointer(&v, p); return v; }
inline RValue Ref(int64_t tag, int32_t index) { RValue v; v.kind = VALUE_REF; v.v64 = int64_t(uint64_t(tag) << 32 | uint32_t(index)); return v; }
inline RValue NullValue() { RValue v; v.kind = VALUE_NULL; return v; }
