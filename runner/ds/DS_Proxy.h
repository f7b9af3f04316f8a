// The collector's view of a container: DS_GCProxy, a script object made the first time a container
// stores an array, object or accessor value. It is a permanent root, so the collector always
// reaches it, and its Mark queues every value the container holds with the proxy as the referrer.
// Every store of a collected value into a container runs with the proxy as the write container, so
// the value copy reports the proxy to the write barrier.
//
// A cleared or destroyed container detaches its proxy (kind -1, no longer a root); the collector
// frees the unreachable proxy later, possibly on its thread, without touching the container.
#pragma once
#include <cstdint>

#include "runner/gc/ScriptObject.h"
#include "runner/value/RValue.h"

class DS_GCProxy : public KZObjectBase {
public:
    int32_t containerKind; // DSKind, -1 detached
    void* container;

    DS_GCProxy(int32_t kind, void* container);
    ~DS_GCProxy() override;
    bool Mark(uint32_t* markBits, int32_t bitCount) override;
    void Free(bool recycleMap) override;
    void FreeDeferred(bool recycleMap, GCDeferredFreeList* list) override;
    void ForEachReference(void (*fn)(KZObjectBase* child, void* ctx), void* ctx) override;
};

// Kinds the collector must see through containers: 2 array, 6 object, 11 accessor.
inline bool DS_IsCollected(const RValue* v)
{
    const uint32_t k = v->kind & kKindMask;
    return k == VALUE_ARRAY || k == VALUE_OBJECT || k == VALUE_ACCESSOR;
}

// The container's proxy, made (and rooted) when it has none.
DS_GCProxy* DS_EnsureProxy(DS_GCProxy*& proxy, int32_t kind, void* container);
// Detaches and forgets the proxy (nothing without one).
void DS_DetachProxy(DS_GCProxy*& proxy);
// Points a proxy at another container record (a container rebuilt into a new record and swapped).
void DS_RetargetProxy(DS_GCProxy* proxy, void* container);

// Visits each value a container holds, in the proxy's marking order (maps: key then value per
// entry; lists and stacks: items; queues: head to tail; grids: row by row; priorities: values then
// priorities).
using DSValueVisitor = void (*)(const RValue* value, void* ctx);
void DS_VisitValues(int32_t kind, void* container, DSValueVisitor visit, void* ctx);
