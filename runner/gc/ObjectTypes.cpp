#include "runner/gc/ObjectTypes.h"
#include "runner/value/Error.h"
#include "runner/gc/GC.h"
#include "runner/gc/HolderPool.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/VariableNames.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"

#include <atomic>
#include <cstring>

GCObjectContainer* g_pObjectContainer = nullptr;

namespace {
void InitUnset(RValue& v)
{
    v.v64 = 0;
    v.flags = 0;
    v.kind = VALUE_UNSET;
}
} // namespace

// ---- CScriptRef ----------------------------------------------------------------------------------

CScriptRef::CScriptRef(int32_t n, uint32_t dk) : KZObjectBase(n, dk)
{
    objectKind = OBJECT_KIND_METHOD;
    InitUnset(heldValue);
    InitUnset(boundSelf);
    prototype = g_GCServices.methodPrototype ? g_GCServices.methodPrototype() : nullptr;
    GC_RegisterObject(this);
}

CScriptRef::~CScriptRef() = default; // heldValue and boundSelf free themselves

void CScriptRef::Free(bool recycleMap)
{
    PreFree();
    FreeMembers(recycleMap, nullptr);
    delete this;
}

// heldValue and boundSelf are released here, on the main thread (PreFree runs there on every
// freeing path), because string and array counts belong to the main thread.
void CScriptRef::PreFree()
{
    KZObjectBase::PreFree();
    RValue_Free(&heldValue);
    InitUnset(heldValue);
    RValue_Free(&boundSelf);
    InitUnset(boundSelf);
}

void CScriptRef::FreeDeferred(bool recycleMap, GCDeferredFreeList* list)
{
    FreeMembers(recycleMap, list);
    delete this;
}

void CScriptRef::ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx)
{
    KZObjectBase::ForEachReference(fn, ctx);
    for (RValue* v : {&heldValue, &boundSelf}) {
        uint32_t k = v->Kind();
        if (k == VALUE_ARRAY && v->arr) fn(reinterpret_cast<KZObjectBase*>(v->arr->holder), ctx);
        else if ((k == VALUE_OBJECT || k == VALUE_ACCESSOR) && v->obj) fn(v->obj, ctx);
    }
    if (staticStruct) fn(staticStruct, ctx);
}

// ---- CWeakRef ------------------------------------------------------------------------------------

CWeakRef::CWeakRef() : KZObjectBase(0, VALUE_UNSET)
{
    objectKind = OBJECT_KIND_WEAKREF;
    GC_RegisterObject(this);
    if (g_GCServices.makePlainStruct) g_GCServices.makePlainStruct(this);
    className = "WeakRef";
    if (IsExtensible()) {
        KZObjectBase* acc = Code_CreatePropertyAccessor(nullptr, WeakRef_GetRef, nullptr);
        RValue* box = GetOrAddVarRef(Variable_GetOrAddSlot("ref"));
        RValue_Free(box);
        box->obj = acc;
        box->kind = VALUE_OBJECT;
        box->flags = kMemberConfigurable | kMemberWritable;
        GC_WriteBarrier(this, acc);
    }
}

CWeakRef::~CWeakRef() = default;

// Leaves the current target's list (the last entry takes this one's place).
void CWeakRef::SetTarget(KZObjectBase* object)
{
    if (target && target != object) {
        for (uint32_t i = 0; i < target->weakRefCount; ++i) {
            if (target->weakRefs[i] == this) {
                target->weakRefs[i] = target->weakRefs[--target->weakRefCount];
                break;
            }
        }
    }
    target = object;
}

void CWeakRef::PreFree()
{
    SetTarget(nullptr);
    KZObjectBase::PreFree();
}

void CWeakRef::Free(bool recycleMap)
{
    PreFree();
    FreeMembers(recycleMap, nullptr);
    delete this;
}

void CWeakRef::FreeDeferred(bool recycleMap, GCDeferredFreeList* list)
{
    FreeMembers(recycleMap, list);
    delete this;
}

void WeakRef_GetRef(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    int64_t index = args ? args[0].v64 : kArrayWholeValue;
    if (index != kArrayWholeValue) {
        VM_Error("trying to index a property which is not an array");
        return;
    }
    auto* wr = reinterpret_cast<CWeakRef*>(self);
    RValue_Free(&result);
    if (wr && wr->target && !GC_IsCondemned(wr->target)) {
        result.obj = wr->target;
        result.flags = 0;
        result.kind = VALUE_OBJECT;
    } else {
        result.v64 = 0;
        result.flags = 0;
        result.kind = VALUE_UNDEFINED;
    }
}

// ---- GCArrayThing ----------------------------------------------------------------------------------

GCArrayThing::GCArrayThing() : KZObjectBase(0, VALUE_UNSET)
{
    array = static_cast<ScriptArray*>(KZ_CALLOC(sizeof(ScriptArray)));
    array->holder = this;
    objectKind = OBJECT_KIND_ARRAY_HOLDER;
    GC_RegisterObject(this);
    if (gcSlot >= 0) GC_NoteNewHolder(this);
}

GCArrayThing::~GCArrayThing()
{
    if (array) {
        Array_ItemsResized(array->items, array->capacity, nullptr, 0);
        for (int32_t i = 0; i < array->length; ++i) RValue_Free(&array->items[i]);
        KZ_FREE(array->items);
        KZ_FREE(array);
        array = nullptr;
    }
}

bool GCArrayThing::Mark(uint32_t* markBits, int32_t bitCount)
{
    if (!KZObjectBase::Mark(markBits, bitCount)) return false;
    if (array && array->length > kArrayMarkInline) {
        // A long array: its references are copied out in one sequential pass (no element's object
        // is read) and queued later, in batches (GC.h, markDeferred). Which generations they hold
        // is not known yet: as if it held the youngest, so a remembered array stays remembered.
        GCWorkList<KZObjectBase*>& out = g_GC.markDeferred;
        const RValue* items = array->items;
        for (int32_t i = 0, n = array->length; i < n; ++i) {
            const uint32_t k = items[i].kind & kKindMask;
            if (k == VALUE_OBJECT || k == VALUE_ACCESSOR) {
                if (items[i].obj) out.push_back(items[i].obj);
            } else if (k == VALUE_ARRAY) {
                if (items[i].arr && items[i].arr->holder) out.push_back(items[i].arr->holder);
            }
        }
        g_GC.markYoungestChild = 0;
        return true;
    }
    if (array) {
        // A long array of structs reads each element's object (its generation and mark state):
        // the object some elements on is fetched while this one is looked at.
        constexpr int32_t kAhead = 16;
        RValue* items = array->items;
        for (int32_t i = 0, n = array->length; i < n; ++i) {
            if (i + kAhead < n) {
                const RValue& a = items[i + kAhead];
                uint32_t k = a.kind & kKindMask;
                if ((k == VALUE_OBJECT || k == VALUE_ACCESSOR) && a.obj)
                    __builtin_prefetch(&a.obj->generation, 0);
            }
            GC_QueueValueForMark(&items[i]);
        }
    }
    return true;
}

void GCArrayThing::ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx)
{
    KZObjectBase::ForEachReference(fn, ctx);
    if (!array) return;
    for (int32_t i = 0; i < array->length; ++i) {
        RValue* v = &array->items[i];
        uint32_t k = v->Kind();
        if (k == VALUE_ARRAY && v->arr) fn(v->arr->holder, ctx);
        else if ((k == VALUE_OBJECT || k == VALUE_ACCESSOR) && v->obj) fn(v->obj, ctx);
    }
}

// The sweep calls this on the main thread before the holder is handed to the collector's thread
// or pooled with its block: element pointers handed to script code stop being followed here.
void GCArrayThing::PreFree()
{
    if (array) Array_ItemsResized(array->items, array->capacity, nullptr, 0);
    KZObjectBase::PreFree();
}

void GCArrayThing::Free(bool recycleMap)
{
    PreFree();
    FreeMembers(recycleMap, nullptr);
    delete this;
}

// Thread side: string and array elements go to the main thread; the element storage lives until
// the thread's next batch, after the merge has released them.
void GCArrayThing::FreeDeferred(bool recycleMap, GCDeferredFreeList* list)
{
    FreeMembers(recycleMap, list);
    if (array) {
        for (int32_t i = 0; i < array->length; ++i) {
            RValue* v = &array->items[i];
            uint32_t k = v->Kind();
            if (list && (k == VALUE_STRING || k == VALUE_ARRAY)) {
                list->AddValue(v, 0);
            } else {
                RValue_Free(v);
                v->v64 = 0;
                v->kind = VALUE_UNDEFINED;
            }
        }
        array->length = 0;
    }
    if (list) list->AddHolder(this);
    else delete this;
}

// ---- holder pool ------------------------------------------------------------------------------------

namespace {
// Holders the pool keeps at most (the garbage arrays of a few sweeps), and the largest element
// block a pooled holder keeps (larger blocks are freed: the pool is for short arrays).
#ifdef KZ_PLAIN_MALLOC
constexpr int32_t kHolderPoolLimit = 0;
#else
constexpr int32_t kHolderPoolLimit = 1 << 18;
#endif
constexpr int32_t kPooledItemsLimit = 16;
PointerStack<GCArrayThing> g_holderPool;
// The pool's count as the thread may read it (relaxed: a bound, not a handshake).
std::atomic<int32_t> g_holderPoolCount{0};
} // namespace

GCArrayThing* HolderPool_Take()
{
    PointerStack<GCArrayThing>& pool = g_holderPool;
    // (Off the main thread, already warned about, the pool is not touched.)
    if (!pool.count || !GC_KnownMainThread()) return new GCArrayThing();
    GCArrayThing* h = pool.items[--pool.count];
    // Pooled holders are cold, and so is the stack that lists them (the thread filled it). Each
    // fetch is read from a line an earlier take fetched: the stack's line of pointers 24 takes
    // ahead, every line of the holder 8 takes ahead (the record pointer sits in its last), the
    // record 4 ahead and the record's element block 2 ahead.
    const int32_t n = pool.count;
    if (n >= 24) __builtin_prefetch(&pool.items[n - 24]);
    if (n >= 8) {
        const char* ahead = reinterpret_cast<const char*>(pool.items[n - 8]);
        __builtin_prefetch(ahead, 1);
        __builtin_prefetch(ahead + 64, 1);
        __builtin_prefetch(ahead + sizeof(GCArrayThing) - 1, 1);
    }
    if (n >= 4) __builtin_prefetch(pool.items[n - 4]->array, 1);
    if (n >= 2)
        if (const ScriptArray* a = pool.items[n - 2]->array) __builtin_prefetch(a->items, 1);
    g_holderPoolCount.store(pool.count, std::memory_order_relaxed);
    // The state a new holder has (the record was emptied by HolderPool_Return).
    h->className = nullptr;
    h->prototype = nullptr;
    h->getHook = nullptr;
    h->hasHook = nullptr;
    h->putHook = nullptr;
    h->numSlots = 0;
    h->defaultKind = VALUE_UNSET;
    h->flags = kObjFlagExtensible;
    h->objectKind = OBJECT_KIND_ARRAY_HOLDER;
    GC_RegisterObjectInline(h); // (the main-thread check was made above)
    GC_NoteNewHolder(h);
    return h;
}

void HolderPool_Return(GCArrayThing* h, PointerStack<GCArrayThing>& returned)
{
    ScriptArray* a = h->array;
    if (!a || a->length != 0 || a->capacity > kPooledItemsLimit || h->slots || h->weakRefCount ||
        g_holderPoolCount.load(std::memory_order_relaxed) + returned.count >= kHolderPoolLimit) {
        delete h;
        return;
    }
    // The elements were released (set to undefined, or unset by the merge): the block goes back to
    // zero bytes, the real 0 an array's room past its length holds.
    if (a->items) std::memset(static_cast<void*>(a->items), 0, sizeof(RValue) * size_t(a->capacity));
    a->holder = h;
    a->owner = 0;
    a->count = 0;
    a->flags = 0;
    returned.Push(h);
}

void HolderPool_TakeOver(PointerStack<GCArrayThing>& returned)
{
    if (!returned.count) return;
    g_holderPool.TakeOver(returned);
    g_holderPoolCount.store(g_holderPool.count, std::memory_order_relaxed);
}

void HolderPool_Free()
{
    PointerStack<GCArrayThing>& pool = g_holderPool;
    while (pool.count) delete pool.items[--pool.count];
    pool.Release();
    g_holderPoolCount.store(0, std::memory_order_relaxed);
}

int32_t HolderPool_Count() { return g_holderPool.count; }
int32_t HolderPool_Room() { return g_holderPool.capacity - g_holderPool.count; }

// ---- GCObjectContainer -------------------------------------------------------------------------------

GCObjectContainer::GCObjectContainer(int32_t n) : KZObjectBase(n, VALUE_UNSET), set(new ObjectSet(8))
{
    objectKind = OBJECT_KIND_CONTAINER;
    GC_RegisterObject(this);
}

GCObjectContainer::~GCObjectContainer()
{
    delete set;
    set = nullptr;
    if (g_pObjectContainer == this) g_pObjectContainer = nullptr;
}

bool GCObjectContainer::Mark(uint32_t* markBits, int32_t bitCount)
{
    if (!KZObjectBase::Mark(markBits, bitCount)) return false;
    set->ForEach([](ObjectSet::Entry& e) { GC_QueueForMark(static_cast<KZObjectBase*>(e.key), false); });
    return true;
}

void GCObjectContainer::ForEachReference(void (*fn)(KZObjectBase*, void*), void* ctx)
{
    KZObjectBase::ForEachReference(fn, ctx);
    set->ForEach([&](ObjectSet::Entry& e) { fn(static_cast<KZObjectBase*>(e.key), ctx); });
}

void GCObjectContainer::Free(bool recycleMap)
{
    PreFree();
    FreeMembers(recycleMap, nullptr);
    delete this;
}

void GCObjectContainer::FreeDeferred(bool recycleMap, GCDeferredFreeList* list)
{
    FreeMembers(recycleMap, list);
    delete this;
}

void GCObjectContainer::AddObject(KZObjectBase* object)
{
    if (!object) return;
    set->Insert(object, object);
    GC_WriteBarrier(this, object);
}

void GCObjectContainer::RemoveObject(KZObjectBase* object) { set->Remove(object); }
