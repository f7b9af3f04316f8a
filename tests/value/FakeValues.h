// Stand-ins for script arrays and objects, plugged in through the value hooks, and makers of
// values for case tables. Shared by the unit tests and the fuzz targets (no test framework here).
#pragma once
#include "runner/value/RValue.h"
#include "runner/value/ValueHooks.h"
#include <cstdint>
#include <vector>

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
    g_ValueArrayHooks.create = [](RValue* v, int64_t length) {
        auto* a = new FakeArray;
        a->elements.resize(size_t(length));
        RValue_Free(v);
        v->kind = VALUE_ARRAY;
        v->arr = AsArray(a);
        return v->arr;
    };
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
