// The collector's special objects: methods (CScriptRef), weak references (CWeakRef), array holders
// (GCArrayThing) and object containers (GCObjectContainer), plus ObjectSet, the pointer-keyed
// Robin-Hood set behind the containers and the remembered sets.
#pragma once
#include "runner/code/Code_Function.h"
#include "runner/gc/ScriptObject.h"

struct ScriptArray;
struct CScript;

// value = key = the object in every set of the collector.
using ObjectSet = CHashMap<void*, void*, CHashPtrTraits<void*>>;

// The script object of a function value.
class CScriptRef : public KZObjectBase {
public:
    CScript* script = nullptr;
    BuiltinRoutine builtin = nullptr;
    void* function = nullptr;  // compiled unit
    RValue heldValue;          // traced; set by the script runtime
    RValue boundSelf;          // an object value when bound, else unset
    KZObjectBase* staticStruct = nullptr;
    void* callHook = nullptr;
    void* constructHook = nullptr;
    void* reserved = nullptr;

    CScriptRef(int32_t numSlots, uint32_t defaultKind);
    // The table index of `builtin` (-1 when the table has no entry for it) and, through declared,
    // its declared argument count (-1 then): looked up in the table once, and again only after the
    // table or `builtin` changed, so that a method value called in a loop does not hash its
    // routine on every call.
    int32_t BuiltinIndex(int32_t* declared)
    {
        const uint32_t epoch = Code_Function_TableEpoch();
        if (m_builtinEpoch != epoch || m_builtinFor != builtin) {
            m_builtinIndex = Code_Function_IndexOfRoutine(builtin);
            m_builtinDeclared = -1;
            if (m_builtinIndex >= 0) Code_Function_GetInfo(m_builtinIndex, nullptr, nullptr, &m_builtinDeclared);
            m_builtinFor = builtin;
            m_builtinEpoch = epoch;
        }
        *declared = m_builtinDeclared;
        return m_builtinIndex;
    }
    ~CScriptRef() override;
    void Free(bool recycleMap) override;
    void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;
    void PreFree() override;
    void ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx) override;

private:
    BuiltinRoutine m_builtinFor = nullptr;
    uint32_t m_builtinEpoch = 0;
    int32_t m_builtinIndex = -1;
    int32_t m_builtinDeclared = -1;
};

// A reference that does not keep its target alive; reads undefined once the target is freed.
class CWeakRef : public KZObjectBase {
public:
    KZObjectBase* target = nullptr;

    CWeakRef();
    ~CWeakRef() override;
    void SetTarget(KZObjectBase* object);
    void Free(bool recycleMap) override;
    void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;
    void PreFree() override;
};
// The property getter of a weak reference's "ref" (built-in routine signature).
void WeakRef_GetRef(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Arrays longer than this are marked by copying their references out for later queuing (GC.h,
// markDeferred) instead of queuing every element at once.
constexpr int32_t kArrayMarkInline = 2048;

// The collected holder of one script array record.
class GCArrayThing : public KZObjectBase {
public:
    ScriptArray* array = nullptr;

    GCArrayThing();
    ~GCArrayThing() override;
    void PreFree() override;
    bool Mark(uint32_t* markBits, int32_t bitCount) override;
    void Free(bool recycleMap) override;
    void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;
    void ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx) override;
};

// Keeps a set of other objects alive; the global one holds the runner's permanent roots.
class GCObjectContainer : public KZObjectBase {
public:
    ObjectSet* set;

    explicit GCObjectContainer(int32_t numSlots = 0);
    ~GCObjectContainer() override;
    bool Mark(uint32_t* markBits, int32_t bitCount) override;
    void Free(bool recycleMap) override;
    void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;
    void ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx) override;
    // Inserts with the write barrier (this container holds the object from now on).
    void AddObject(KZObjectBase* object);
    void RemoveObject(KZObjectBase* object);
};

// The permanent-root container ("@@ObjectContainer@@"); null until the game data creates it.
extern GCObjectContainer* g_pObjectContainer;
