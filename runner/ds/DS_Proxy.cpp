// The collector proxy of the containers (see DS_Proxy.h).
#include "runner/ds/DS_Proxy.h"

#include "runner/ds/DS.h"
#include "runner/ds/DS_Grid.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Map.h"
#include "runner/ds/DS_Queues.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"

// Makes a container's values reachable to the collector through one registered, rooted object per
// container. DS_VisitValues is the single walk over the container layouts: Mark uses it to queue
// collected values, ForEachReference to report the objects behind them. DS_EnsureProxy starts a
// proxy's life and DS_DetachProxy ends its tie to the container, after which both walks find no
// values.
DS_GCProxy::DS_GCProxy(int32_t kind, void* c) : KZObjectBase(0, VALUE_UNSET), containerKind(kind), container(c)
{
    objectKind = OBJECT_KIND_CONTAINER;
    GC_RegisterObject(this);
    GC_AddPermanentRoot(this);
}

DS_GCProxy::~DS_GCProxy() = default;

void DS_VisitValues(int32_t kind, void* container, DSValueVisitor visit, void* ctx)
{
    // A detached proxy has a null container, so marking it or listing its references stops here.
    if (!container) return;
    switch (kind) {
    case eDS_Map: {
        auto* m = static_cast<CDS_Map*>(container);
        for (DSMapNode* n = m->FirstEntry(); n; n = m->After(n)) {
            visit(&n->key, ctx);
            visit(&n->value, ctx);
        }
        break;
    }
    case eDS_List: {
        auto* l = static_cast<CDS_List*>(container);
        for (int32_t i = 0; i < l->count; ++i) visit(&l->items[i], ctx);
        break;
    }
    case eDS_Stack: {
        auto* s = static_cast<CDS_Stack*>(container);
        for (int32_t i = 0; i < s->count; ++i) visit(&s->items[i], ctx);
        break;
    }
    case eDS_Queue: {
        auto* q = static_cast<CDS_Queue*>(container);
        // Slots before head were already dequeued: after three enqueues and one dequeue, head is 1
        // and tail 3, so slots 1 and 2 are visited.
        for (int32_t i = q->head; i < q->tail; ++i) visit(&q->items[i], ctx);
        break;
    }
    case eDS_Grid: {
        auto* g = static_cast<CDS_Grid*>(container);
        const int64_t n = g->CellCount();
        for (int64_t i = 0; i < n; ++i) visit(&g->cells[i], ctx);
        break;
    }
    case eDS_Priority: {
        auto* p = static_cast<CDS_Priority*>(container);
        for (int32_t i = 0; i < p->count; ++i) visit(&p->values[i], ctx);
        for (int32_t i = 0; i < p->count; ++i) visit(&p->priorities[i], ctx);
        break;
    }
    default:
        break;
    }
}

bool DS_GCProxy::Mark(uint32_t* markBits, int32_t bitCount)
{
    if (!KZObjectBase::Mark(markBits, bitCount)) return false;
    // The visitor is a plain function pointer, so the lambda can capture nothing and the proxy
    // travels as the context.
    DS_VisitValues(containerKind, container, [](const RValue* v, void* self) {
        if (DS_IsCollected(v)) RValue_QueueForMark(v, static_cast<KZObjectBase*>(self));
    }, this);
    return true;
}

void DS_GCProxy::ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx)
{
    KZObjectBase::ForEachReference(fn, ctx);
    struct Pass {
        void (*fn)(KZObjectBase*, void*);
        void* ctx;
    } pass{fn, ctx};
    DS_VisitValues(containerKind, container, [](const RValue* v, void* p) {
        auto* pass = static_cast<Pass*>(p);
        const uint32_t k = v->kind & kKindMask;
        // An array is reported through its holder, since the callback takes objects; null payloads
        // are skipped.
        if (k == VALUE_ARRAY && v->arr) pass->fn(v->arr->holder, pass->ctx);
        else if ((k == VALUE_OBJECT || k == VALUE_ACCESSOR) && v->obj) pass->fn(v->obj, pass->ctx);
    }, &pass);
}

void DS_GCProxy::Free(bool recycleMap)
{
    PreFree();
    FreeMembers(recycleMap, nullptr);
    delete this;
}

void DS_GCProxy::FreeDeferred(bool recycleMap, GCDeferredFreeList* list)
{
    FreeMembers(recycleMap, list);
    delete this;
}

DS_GCProxy* DS_EnsureProxy(DS_GCProxy*& proxy, int32_t kind, void* container)
{
    // An existing proxy is returned as it is, with kind and container ignored.
    if (!proxy) proxy = new DS_GCProxy(kind, container);
    return proxy;
}

void DS_DetachProxy(DS_GCProxy*& proxy)
{
    if (!proxy) return;
    // The proxy is emptied while still a root; once the root is removed the collector may free it,
    // so it must not be touched afterwards.
    proxy->containerKind = -1;
    proxy->container = nullptr;
    GC_RemovePermanentRoot(proxy);
    proxy = nullptr;
}

void DS_RetargetProxy(DS_GCProxy* proxy, void* container)
{
    // containerKind stays, so the new record must be of the same kind or the walk would cast it
    // wrongly.
    if (proxy) proxy->container = container;
}
