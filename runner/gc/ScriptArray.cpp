#include "runner/gc/ScriptArray.h"
#include "runner/gc/HolderPool.h"
#include <algorithm>
#include "runner/value/Error.h"
#include "runner/gc/GC.h"
#include "runner/value/ValueHooks.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/platform/MemoryManager.h"
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>

bool g_ArrayCopyOnWrite = true;
int64_t Array_CurrentOwner = 0;
ArrayIndexErrorState ArrayIndexError = {false, 0, 0, 0, -1};

namespace {
// The outer array's holder of the last by-reference element read, for the write that follows.
GCArrayThing* g_currentArrayHolder = nullptr;

// Where a write goes when there is no element to write (a refused index, an immutable array): the
// caller may store through the result at once, so it must be valid memory outside every array.
RValue g_sink;
RValue* Sink()
{
    RValue_Free(&g_sink);
    g_sink.v64 = 0;
    g_sink.flags = 0;
    g_sink.kind = VALUE_UNDEFINED;
    return &g_sink;
}

void InitUndefined(RValue* v)
{
    v->v64 = 0;
    v->flags = 0;
    v->kind = VALUE_UNDEFINED;
}

KZObjectBase* ContainerOr(KZObjectBase* preferred)
{
    if (KZObjectBase* c = GC_GetWriteContainer()) return c;
    return preferred ? preferred : GC_GetGlobalObject();
}

bool IndexRefused(int32_t index) { return index < 0 || index >= kArrayMaxLength; }

// Grows the array to newLength; new elements are the real 0. The item block grows by half again
// (by at most a million elements) when it must grow, and at least to newLength, so an array filled
// by stores one past its end reallocates rarely while a big one never holds much room it does
// not use. False when memory ran out.
bool Grow(ScriptArray* a, int32_t newLength)
{
    if (newLength <= a->length) return true;
    if (newLength > a->capacity) {
        int64_t room = int64_t(a->capacity) + std::min<int64_t>(a->capacity / 2, int64_t(1) << 20);
        if (room < newLength) room = newLength;
        if (room > kArrayMaxLength) room = kArrayMaxLength;
        void* items = MemoryManager_Realloc(a->items, sizeof(RValue) * uint64_t(room), __FILE__, __LINE__);
        if (!items) return false;
        Array_ItemsResized(a->items, a->capacity, static_cast<RValue*>(items), int32_t(room));
        // A resize clears what it adds: the new room is already real zeros.
        a->items = static_cast<RValue*>(items);
        a->capacity = int32_t(room);
    }
    a->length = newLength;
    return true;
}

// A private copy for a write under a new owner: elements copied with their references while the
// new holder is the write container (so the barrier sees every object the copy now holds).
void CopyForWrite(RValue* value)
{
    ScriptArray* old = value->arr;
    ScriptArray* copy = Array_CreateCopy(old, Array_CurrentOwner, 0, 0x7FFFFFFF);
    value->arr = copy;
    GC_WriteBarrier(ContainerOr(nullptr), copy->holder);
}

KZObjectBase* AccessorStore(KZObjectBase* accessor, KZObjectBase* self, bool* callable)
{
    *callable = true;
    RValue* storeBox = accessor->FindMapVar(0);
    auto* store = storeBox && storeBox->Kind() == VALUE_PTR ? static_cast<KZObjectBase*>(storeBox->ptr) : nullptr;
    if (store && store->objectKind == OBJECT_KIND_PROTOTYPE) {
        *callable = false;
        return nullptr;
    }
    if (!store) store = self;
    if (!store) {
        VM_Error("Dynamically bound property called with NULL self");
        *callable = false;
    }
    return store;
}

BuiltinRoutine AccessorRoutine(KZObjectBase* accessor, int32_t slot)
{
    RValue* b = accessor->FindMapVar(slot);
    return (b && b->Kind() == VALUE_PTR) ? reinterpret_cast<BuiltinRoutine>(b->ptr) : nullptr;
}

void CallGetter(RValue* out, KZObjectBase* accessor, KZObjectBase* self, int32_t index)
{
    BuiltinRoutine getter = AccessorRoutine(accessor, 1);
    if (!getter) {
        VM_Error("Unable to get property");
        return;
    }
    bool callable;
    KZObjectBase* store = AccessorStore(accessor, self, &callable);
    if (!callable) return;
    RValue arg;
    arg.v64 = index;
    arg.kind = VALUE_INT64;
    getter(*out, reinterpret_cast<CInstance*>(store), reinterpret_cast<CInstance*>(self), 1, &arg);
    uint32_t k = out->Kind();
    if (k == VALUE_ARRAY && out->arr) GC_WriteBarrier(GC_GetWriteContainer(), out->arr->holder);
    else if ((k == VALUE_OBJECT || k == VALUE_ACCESSOR) && out->obj) GC_WriteBarrier(GC_GetWriteContainer(), out->obj);
}

void CallSetter(KZObjectBase* accessor, const RValue* newValue, KZObjectBase* self, int32_t index)
{
    BuiltinRoutine setter = AccessorRoutine(accessor, 2);
    if (!setter) {
        VM_Error("Unable to set property");
        return;
    }
    bool callable;
    KZObjectBase* store = AccessorStore(accessor, self, &callable);
    if (!callable) return;
    RValue args[2];
    RValue_Assign(&args[0], newValue);
    args[1].v64 = index;
    args[1].kind = VALUE_INT64;
    RValue result;
    setter(result, reinterpret_cast<CInstance*>(store), reinterpret_cast<CInstance*>(self), 1, args);
}
} // namespace

void Array_RaiseIndexError(int32_t index, int32_t length)
{
    ArrayIndexError = {true, index, 0, length, -1};
}
void Array_ClearIndexError() { ArrayIndexError = {false, 0, 0, 0, -1}; }

// ---- live property accessors --------------------------------------------------------------------
// Every store over an object value asks whether the object is a property accessor (whose setter
// runs instead). The object itself is usually cold by then (an element replaced long after it was
// stored), so the question goes first to this set of the addresses of live accessors, kept by the
// main thread: an accessor joins when made and leaves when freed. Only an address found here has
// its object read, so an address left behind (an accessor freed by a path that does not report it)
// costs one read, never a wrong answer; a live accessor missing from it would be.
namespace {
// Made with the first accessor, so a game without any never builds it.
ObjectSet* g_accessors = nullptr;
// In front of the set, one bit per address hash: a clear bit proves an address is no live accessor
// without the set's probe. The bit of a freed accessor stays set (a later lookup of an address
// sharing it asks the set) until enough have been freed that the filter is made again from the set.
constexpr uint32_t kAccessorFilterBits = 4096;
uint64_t g_accessorFilter[kAccessorFilterBits / 64];
int32_t g_accessorsForgotten = 0; // freed since the filter was last made

inline uint32_t AccessorFilterBit(const void* o)
{
    return uint32_t((uint64_t(reinterpret_cast<uintptr_t>(o) >> 6) * 0x9E3779B97F4A7C15ull) >> 52);
}
inline void AccessorFilterAdd(const void* o)
{
    uint32_t b = AccessorFilterBit(o);
    g_accessorFilter[b >> 6] |= uint64_t(1) << (b & 63);
}

// The set's probe, apart: kept out of the callers, which mostly never reach it.
__attribute__((noinline)) bool AccessorInSet(const KZObjectBase* o) { return g_accessors->Contains(const_cast<KZObjectBase*>(o)); }
inline bool AccessorListed(const KZObjectBase* o)
{
    if (!g_accessors || !g_accessors->count) return false;
    uint32_t b = AccessorFilterBit(o);
    return ((g_accessorFilter[b >> 6] >> (b & 63)) & 1u) && AccessorInSet(o);
}

void AccessorInsert(KZObjectBase* o)
{
    if (!g_accessors) g_accessors = new ObjectSet(16);
    g_accessors->Insert(o, o);
    AccessorFilterAdd(o);
}
} // namespace

void Array_ForgetPropertyAccessor(const KZObjectBase* object)
{
    if (!g_accessors || !g_accessors->Remove(const_cast<KZObjectBase*>(object))) return;
    if (++g_accessorsForgotten > g_accessors->count + 64) {
        std::memset(g_accessorFilter, 0, sizeof g_accessorFilter);
        g_accessors->ForEach([](ObjectSet::Entry& e) { AccessorFilterAdd(e.key); });
        g_accessorsForgotten = 0;
    }
}

void Array_ForgetAllPropertyAccessors()
{
    delete g_accessors;
    g_accessors = nullptr;
    std::memset(g_accessorFilter, 0, sizeof g_accessorFilter);
    g_accessorsForgotten = 0;
}

int32_t Array_LivePropertyAccessorCount() { return g_accessors ? g_accessors->count : 0; }

namespace {
inline bool HoldsAccessor(const RValue* v)
{
    return v->Kind() == VALUE_OBJECT && v->obj && AccessorListed(v->obj) && v->obj->objectKind == OBJECT_KIND_PROPERTY;
}
} // namespace

bool Array_IsPropertyAccessor(const RValue* v) { return HoldsAccessor(v); }

ScriptArray* Array_Create()
{
    GCArrayThing* holder = HolderPool_Take();
    ScriptArray* a = holder->array;
    if (g_ArrayCopyOnWrite) {
        a->count = 1;
        a->owner = 0;
    }
    return a;
}

ScriptArray* Array_MakeValue(RValue* value, KZObjectBase* container)
{
    RValue_Free(value);
    ScriptArray* a = Array_Create();
    value->arr = a;
    value->flags = 0;
    value->kind = VALUE_ARRAY;
    a->owner = Array_CurrentOwner;
    // The barrier's common answer inline (a new holder is no older than its container outside
    // marking): the call is for the rest.
    KZObjectBase* into = container ? container : GC_GetGlobalObject();
    if (!into || !GC_KnownMainThread() || !GC_WriteBarrierDone(into, a->holder, GC_BarrierPhase())) GC_WriteBarrier(into, a->holder);
    return a;
}

ScriptArray* Array_CreateCopy(ScriptArray* source, int64_t owner, int32_t start, int32_t count)
{
    if (count == 0x7FFFFFFF) count = source->length;
    ScriptArray* a = Array_Create();
    a->owner = owner;
    if (count > 0 && Grow(a, count)) {
        GCWriteScope scope(a->holder);
        for (int32_t i = 0; i < count; ++i) RValue_InitCopy(&a->items[i], &source->items[start + i]);
    }
    if (g_ArrayCopyOnWrite) source->count--;
    return a;
}

// Element for a compiled-code write. A refused index (negative, or beyond the largest array) raises
// ArrayIndexError and hands back a scratch value, so the caller's store reaches no array memory.
RValue* Array_ElementRef(RValue* value, int32_t index)
{
    if (IndexRefused(index)) {
        bool isArray = value->Kind() == VALUE_ARRAY && value->arr;
        Array_RaiseIndexError(index, isArray ? value->arr->length : 0);
        return Sink();
    }
    if (value->Kind() != VALUE_ARRAY || !value->arr) {
        Array_MakeValue(value, ContainerOr(nullptr));
    } else {
        ScriptArray* a = value->arr;
        if (a->flags & kArrayFlagImmutable) {
            VM_Error("Unable to write to immutable array");
            return Sink();
        }
        if (g_ArrayCopyOnWrite && a->owner != Array_CurrentOwner && a->count != 1) CopyForWrite(value);
    }
    ScriptArray* a = value->arr;
    if (index >= a->length && !Grow(a, index + 1)) {
        Array_RaiseIndexError(index, a->length);
        return Sink();
    }
    return &a->items[index];
}

RValue* RValue_ArrayElementForWrite(RValue* value, int32_t index)
{
    RValue* e = Array_ElementRef(value, index);
    bool real = e != &g_sink && value->Kind() == VALUE_ARRAY && value->arr;
    GC_PushWriteContainer(real ? value->arr->holder : nullptr);
    return e;
}

RValue* RValue_ArrayElement(RValue* value, int32_t index)
{
    if (value->Kind() != VALUE_ARRAY || !value->arr) {
        VM_Error("trying to index variable that is not an array");
        return value;
    }
    ScriptArray* a = value->arr;
    if (index < 0 || index >= a->length) {
        VM_Error("index out of bounds request %d maximum size is %d", index, a->length);
        return Sink();
    }
    return &a->items[index];
}

void Array_AssignElement(RValue* element, const RValue* newValue, KZObjectBase* self, int32_t index)
{
    if (HoldsAccessor(element)) {
        CallSetter(element->obj, newValue, self, index);
        return;
    }
    RValue_Assign(element, newValue);
}

// Steps shared by Array_SetElement and Array_StoreElement once the value holds a writable record.
void Array_StoreElement(RValue* value, const RValue* newValue, KZObjectBase* self, int32_t index)
{
    if (value->Kind() != VALUE_ARRAY || !value->arr) return;
    ScriptArray* a = value->arr;
    if (a->flags & kArrayFlagImmutable) {
        VM_Error("Unable to write to immutable array");
        return;
    }
    if (IndexRefused(index)) {
        Array_RaiseIndexError(index, a->length);
        return;
    }
    if (index >= a->length) {
        // The new value may be an element of this very array (a[10] = a[0]): growth moves the
        // items, so the value is taken from its new place.
        RValue* oldItems = a->items;
        bool inside = oldItems && newValue >= oldItems && newValue < oldItems + a->length;
        ptrdiff_t offset = inside ? newValue - oldItems : 0;
        if (!Grow(a, index + 1)) {
            Array_RaiseIndexError(index, a->length);
            return;
        }
        if (inside) newValue = a->items + offset;
    }
    GCWriteScope scope(a->holder);
    Array_AssignElement(&a->items[index], newValue, self, index);
}

namespace {
// Kinds an element may be replaced from, and a stored value may have, in Array_MoveIntoElement.
constexpr uint32_t kMoveNumberKinds = (1u << VALUE_REAL) | (1u << VALUE_INT32) | (1u << VALUE_INT64) | (1u << VALUE_BOOL);
constexpr uint32_t kMoveStoredKinds = kMoveNumberKinds | (1u << VALUE_STRING) | (1u << VALUE_OBJECT);
constexpr uint32_t kMoveReplacedKinds = kMoveStoredKinds | (1u << VALUE_UNDEFINED);
} // namespace

namespace {
// The calls an element store may end with, made last so that each is a jump: the store's fast
// path then keeps no register across a call. The old element's text is released, then the barrier
// runs for a stored object (null: none).
__attribute__((noinline)) bool ElementBarrier(KZObjectBase* container, KZObjectBase* object)
{
    GC_WriteBarrier(container, object);
    return true;
}
__attribute__((noinline)) bool ReleaseTextThenBarrier(SharedString* oldText, KZObjectBase* container, KZObjectBase* object)
{
    SharedString_Release(oldText);
    if (object) GC_WriteBarrier(container, object);
    return true;
}
// Whether the accessor filter lets v be a property accessor: a clear bit proves it is not one; a
// set bit (an accessor, or another address sharing the bit) leaves the store to the general path,
// which asks the set.
inline bool MayHoldAccessor(const RValue* v)
{
    if (!v->obj || !g_accessors || !g_accessors->count) return false;
    uint32_t b = AccessorFilterBit(v->obj);
    return ((g_accessorFilter[b >> 6] >> (b & 63)) & 1u) != 0;
}
} // namespace

bool Array_MoveIntoElement(RValue* slot, const void* value, int32_t index, uint32_t dropFlags)
{
    if (slot->Kind() != VALUE_ARRAY) return false;
    ScriptArray* a = slot->arr;
    // (A length is never negative: one unsigned test refuses a negative index too.)
    if (!a || uint32_t(index) >= uint32_t(a->length) || (a->flags & kArrayFlagImmutable)) return false;
    if (g_ArrayCopyOnWrite && a->owner != Array_CurrentOwner && a->count != 1) return false;
    // The value is read and copied as two 8-byte halves, the way the interpreter writes its stack
    // slots: one 16-byte load over two 8-byte stores still in flight cannot be forwarded from them
    // and waits for both to reach the cache.
    uint64_t payload, high;
    memcpy(&payload, value, 8);
    memcpy(&high, static_cast<const unsigned char*>(value) + 8, 8);
#if defined(__GNUC__)
    __asm__("" : "+r"(payload), "+r"(high)); // not merged into one 16-byte move
#endif
    RValue* e = &a->items[index];
    uint32_t ek = e->Kind(), vk = uint32_t(high >> 32) & kKindMask;
    bool replaced = ek == VALUE_UNSET || (ek < 32 && ((kMoveReplacedKinds >> ek) & 1u) != 0);
    if (!replaced || vk >= 32 || ((kMoveStoredKinds >> vk) & 1u) == 0) return false;
    if (ek == VALUE_OBJECT && MayHoldAccessor(e)) return false;
    KZObjectBase* object = vk == VALUE_OBJECT ? reinterpret_cast<KZObjectBase*>(uintptr_t(payload)) : nullptr;
    // An object stored off the main thread is left to the general path, whose barrier reports it.
    if (object && (g_ValueObjectHooks.copied != GC_ObjectCopied || !GC_KnownMainThread())) return false;
    if (ArrayIndexError.raised) Array_ClearIndexError();
    if (a->owner == 0) a->owner = Array_CurrentOwner;
    SharedString* oldText = ek == VALUE_STRING ? e->str : nullptr;
    high &= ~uint64_t(dropFlags);
    memcpy(static_cast<void*>(e), &payload, 8);
    memcpy(reinterpret_cast<unsigned char*>(e) + 8, &high, 8);
    KZObjectBase* holder = a->holder;
    if (object && (!holder || GC_WriteBarrierDone(holder, object, GC_BarrierPhase()))) object = nullptr;
    if (oldText) return ReleaseTextThenBarrier(oldText, holder, object);
    return object ? ElementBarrier(holder, object) : true;
}

void Array_SetElement(RValue* value, const RValue* newValue, KZObjectBase* self, int32_t index)
{
    bool isArray = value->Kind() == VALUE_ARRAY;
    if (!isArray && index == kArrayWholeValue) {
        Array_AssignElement(value, newValue, self, index);
        return;
    }
    if (Array_IsPropertyAccessor(value)) {
        Array_AssignElement(value, newValue, self, index);
        return;
    }
    if (isArray) {
        if (index == kArrayWholeValue) {
            RValue_Assign(value, newValue);
            return;
        }
        if (!value->arr) {
            Array_MakeValue(value, ContainerOr(self));
        } else if (g_ArrayCopyOnWrite && value->arr->owner != Array_CurrentOwner && value->arr->count != 1 &&
                   !(value->arr->flags & kArrayFlagImmutable) && !IndexRefused(index)) {
            // The new value may live in the shared record; it stays valid there (the record is
            // still held by its other owners).
            CopyForWrite(value);
        }
    } else {
        // Any other value becomes an empty array first, even when the index is then refused.
        Array_MakeValue(value, ContainerOr(self));
    }
    if (value->arr->owner == 0) value->arr->owner = Array_CurrentOwner;
    Array_StoreElement(value, newValue, self, index);
}

void Array_GetProperty(RValue* out, RValue* source, KZObjectBase* self, int32_t index)
{
    if (Array_IsPropertyAccessor(source)) {
        CallGetter(out, source->obj, self, index);
        return;
    }
    RValue_Assign(out, source);
}

bool Array_GetElement(RValue* out, RValue* value, KZObjectBase* self, int32_t index, bool byReference, bool grow)
{
    if (index == kArrayWholeValue) {
        if (Array_IsPropertyAccessor(value)) {
            CallGetter(out, value->obj, self, index);
        } else {
            if (g_ArrayCopyOnWrite && value->Kind() == VALUE_ARRAY && value->arr && value->arr->owner == 0)
                value->arr->owner = Array_CurrentOwner;
            RValue_Assign(out, value);
        }
        return true;
    }
    if (value->Kind() != VALUE_ARRAY) {
        if (!byReference) {
            if (!Array_IsPropertyAccessor(value)) VM_Error("trying to index a variable which is not an array");
            Array_GetProperty(out, value, self, index);
            return true;
        }
        // Made an empty array even when the index is then refused (the index error follows below).
        Array_MakeValue(value, ContainerOr(self));
    }
    ScriptArray* a = value->arr;
    if (a && a->owner == 0) a->owner = Array_CurrentOwner;
    if (a && byReference && (a->flags & kArrayFlagImmutable)) {
        // The reference is for a nested write: an immutable array may hand out an element that is
        // an array already, but neither grows for it nor has an element turned into an array.
        const bool grows = grow && !IndexRefused(index) && index >= a->length;
        const bool converts = index >= 0 && index < a->length && a->items[index].Kind() != VALUE_ARRAY;
        if (grows || converts) {
            VM_Error("Unable to write to immutable array");
            RValue_SetReal(out, 0.0);
            return false;
        }
    }
    if (a && byReference && grow && !IndexRefused(index) && !(a->flags & kArrayFlagImmutable)) {
        // Copy first, then grow the private copy: growing first would change the shared record
        // that other owners still see.
        if (g_ArrayCopyOnWrite && a->owner != Array_CurrentOwner) {
            ScriptArray* copy = Array_CreateCopy(a, Array_CurrentOwner, 0, 0x7FFFFFFF);
            value->arr = copy;
            GC_WriteBarrier(ContainerOr(self), copy->holder);
            a = copy;
        }
        if (index >= a->length && !(a->flags & kArrayFlagImmutable)) Grow(a, index + 1);
    }
    if (a && index >= 0 && index < a->length) {
        RValue* e = &a->items[index];
        if (!byReference) {
            Array_GetProperty(out, e, self, index);
            g_currentArrayHolder = nullptr;
            return true;
        }
        if (e->Kind() != VALUE_ARRAY) {
            RValue_Free(e);
            InitUndefined(e);
            Array_MakeValue(e, a->holder);
        }
        RValue_Free(out);
        out->ptr = e;
        out->flags = kValueFlagElementRef;
        out->kind = VALUE_PTR;
        g_currentArrayHolder = a->holder;
        return true;
    }
    Array_RaiseIndexError(index, a ? a->length : 0);
    RValue_SetReal(out, 0.0);
    return false;
}

RValue* Array_GetElementNoCheck(RValue* value, int32_t index)
{
    if (value->Kind() == VALUE_UNSET) {
        VM_Error("ARRAY argument is unset");
        return nullptr;
    }
    if (value->Kind() != VALUE_ARRAY || !value->arr || index < 0 || index >= value->arr->length) return nullptr;
    return &value->arr->items[index];
}

KZObjectBase* Code_CreatePropertyAccessor(void* store, BuiltinRoutine getter, BuiltinRoutine setter)
{
    KZObjectBase* o = KZObjectBase_Alloc(3, VALUE_UNSET, OBJECT_KIND_PROPERTY, false);
    AccessorInsert(o);
    o->prototype = nullptr;
    o->className = "Property";
    o->flags |= kObjFlagExtensible;
    if (g_GCServices.standardHooks) g_GCServices.standardHooks(o);
    void* ptrs[3] = {store, reinterpret_cast<void*>(getter), reinterpret_cast<void*>(setter)};
    for (int32_t i = 0; i < 3; ++i) {
        RValue* b = o->GetOrAddVarRef(i);
        b->ptr = ptrs[i];
        b->flags = 0;
        b->kind = VALUE_PTR;
    }
    return o;
}

// ---- value-core hooks ------------------------------------------------------------------------------
void Array_ValueCopied(ScriptArray* a)
{
    Array_CountCopy(a);
    GC_WriteBarrier(GC_GetWriteContainer(), a->holder);
}
void Array_ValueReleased(ScriptArray* a) { Array_CountRelease(a); }
namespace {
void HookHint(ScriptArray* a) { GC_HintGeneration(a->holder); }
int64_t HookLength(ScriptArray* a) { return a->length; }
RValue* HookElements(ScriptArray* a) { return a->items; }
bool HookImmutable(ScriptArray* a) { return (a->flags & kArrayFlagImmutable) != 0; }
ScriptArray* HookCreate(RValue* value, int64_t length)
{
    ScriptArray* a = Array_MakeValue(value, ContainerOr(nullptr));
    if (length > 0 && length < kArrayMaxLength && Grow(a, int32_t(length)))
        for (int32_t i = 0; i < a->length; ++i) InitUndefined(&a->items[i]);
    return a;
}
} // namespace

void Array_InstallValueHooks()
{
    g_ValueArrayHooks.copied = Array_ValueCopied;
    g_ValueArrayHooks.released = Array_ValueReleased;
    g_ValueArrayHooks.hintGeneration = HookHint;
    g_ValueArrayHooks.length = HookLength;
    g_ValueArrayHooks.elements = HookElements;
    g_ValueArrayHooks.isImmutable = HookImmutable;
    g_ValueArrayHooks.create = HookCreate;
}

// ---- element pointers handed to script code ----

std::atomic<size_t> g_ArrayElementRefCount{0};

namespace {
// The noted pointers, ordered so that the ones into one item block are found as a range. Item
// blocks may be freed on the collector's thread (a holder's deletion), hence the lock.
struct ElementRefTable {
    std::mutex lock;
    std::set<const RValue*> refs;
};
ElementRefTable& ElementRefs()
{
    static auto* table = new ElementRefTable(); // never destroyed: holders may be freed after statics
    return *table;
}
} // namespace

void Array_NoteElementRef(const RValue* element)
{
    ElementRefTable& t = ElementRefs();
    std::lock_guard<std::mutex> guard(t.lock);
    t.refs.insert(element);
    g_ArrayElementRefCount.store(t.refs.size(), std::memory_order_release);
}

bool Array_ElementRefLive(const RValue* element)
{
    if (!g_ArrayElementRefCount.load(std::memory_order_acquire)) return false;
    ElementRefTable& t = ElementRefs();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.refs.count(element) != 0;
}

std::atomic<int32_t> g_ArrayOpenRefCount{0};

namespace {
struct OpenRef {
    const RValue* element;
    bool moved;
    bool withOwner;
    KZObjectBase* owner;
};
OpenRef g_openRefs[kArrayOpenRefs];

bool InItemRange(const RValue* p, const RValue* from, const RValue* to)
{
    return !std::less<const RValue*>()(p, from) && std::less<const RValue*>()(p, to);
}
} // namespace

void Array_NoteOpenElementRef(const RValue* element, bool withOwner, KZObjectBase* owner)
{
    int32_t n = g_ArrayOpenRefCount.load(std::memory_order_relaxed);
    if (n == kArrayOpenRefs) {
        std::memmove(static_cast<void*>(g_openRefs), g_openRefs + 1, sizeof(OpenRef) * size_t(n - 1));
        --n;
    }
    g_openRefs[n] = {element, false, withOwner, owner};
    g_ArrayOpenRefCount.store(n + 1, std::memory_order_relaxed);
}

bool Array_TakeOpenElementRef(const RValue* element, KZObjectBase** owner)
{
    const int32_t n = g_ArrayOpenRefCount.load(std::memory_order_relaxed);
    for (int32_t i = n; i-- > 0;) {
        if (g_openRefs[i].element != element) continue;
        const bool moved = g_openRefs[i].moved;
        if (owner && g_openRefs[i].withOwner) *owner = g_openRefs[i].owner;
        g_ArrayOpenRefCount.store(i, std::memory_order_relaxed);
        return !moved;
    }
    return true;
}

void Array_ItemsResizedSlow(const RValue* oldItems, int32_t oldCapacity, const RValue* newItems, int32_t newCapacity)
{
    const int32_t kept = newItems == oldItems ? std::min(std::max(newCapacity, 0), oldCapacity) : 0;
    if (kept >= oldCapacity) return;
    const RValue* from = oldItems + kept;
    const RValue* to = oldItems + oldCapacity;
    if (g_ArrayElementRefCount.load(std::memory_order_acquire)) {
        ElementRefTable& t = ElementRefs();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.refs.lower_bound(from);
        while (it != t.refs.end() && std::less<const RValue*>()(*it, to)) it = t.refs.erase(it);
        g_ArrayElementRefCount.store(t.refs.size(), std::memory_order_release);
    }
    // (Off the main thread a block goes only with a holder the sweep let go of on the main thread,
    // which marked the open pointers into it then.)
    if (g_ArrayOpenRefCount.load(std::memory_order_relaxed) && GC_KnownMainThread()) {
        const int32_t n = g_ArrayOpenRefCount.load(std::memory_order_relaxed);
        for (int32_t i = 0; i < n; ++i)
            if (InItemRange(g_openRefs[i].element, from, to)) g_openRefs[i].moved = true;
    }
}
