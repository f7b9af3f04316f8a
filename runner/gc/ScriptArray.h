// Script arrays: growable vectors of values, each record owned by a collected holder object
// (GCArrayThing). With the copy-on-write option on, array values count references to the record,
// and a write through a value whose array belongs to another call frame (owner token) and is
// shared copies the array first.
//
// The whole-value index (INT32_MIN) means the value itself rather than an element.
#pragma once
#include "runner/code/Code_Function.h"
#include "runner/value/RValue.h"
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

class GCArrayThing;
class KZObjectBase;

struct ScriptArray {
    GCArrayThing* holder;
    RValue* items;
    int64_t owner;
    int32_t count;
    int32_t flags; // bit 0: immutable
    int32_t length;
    // Elements the item block holds room for (>= length). The elements from length to capacity
    // are zero bytes (the real 0), so growing within the room needs no clearing; an array that
    // grows by its stores reallocates geometrically instead of once per element.
    int32_t capacity;
};

constexpr int32_t kArrayWholeValue = INT32_MIN;
// An element index given by a script. Every int32 names an element, INT32_MIN too (what the
// conversions give for NaN, an infinity or a number beyond the int32 range: an element no array
// has), but the array and variable routines read INT32_MIN as the whole value. Such an index is
// handed on as the next one up, which they refuse like any other negative index (an index error,
// nothing read or written).
constexpr int32_t kArrayWholeValueStandIn = kArrayWholeValue + 1;
inline int32_t Array_ElementIndex(int32_t given) { return given == kArrayWholeValue ? kArrayWholeValueStandIn : given; }
constexpr int32_t kArrayFlagImmutable = 0x1;
// Largest element count an array may reach; indices at or beyond it are refused (the item block
// would exceed 2 GiB and index + 1 would overflow near INT32_MAX).
constexpr int32_t kArrayMaxLength = 0x8000000;

extern bool g_ArrayCopyOnWrite;   // the game option, on by default
extern int64_t Array_CurrentOwner; // current owner token (set per call frame by the interpreter)
// The value hooks Array_InstallValueHooks installs (g_ValueArrayHooks.copied and .released): a
// copy of an array value counts its reference and passes the write barrier with the current write
// container; a release drops the count. Callers that make the same steps inline compare the
// installed hooks with these first.
void Array_ValueCopied(ScriptArray* a);
void Array_ValueReleased(ScriptArray* a);
// The copy-on-write count a copy or a release of an array value moves (and the owner a value
// without one takes): the hooks' own step, shared with the callers that make it inline.
inline void Array_CountCopy(ScriptArray* a)
{
    if (g_ArrayCopyOnWrite) {
        a->count++;
        if (a->owner == 0) a->owner = Array_CurrentOwner;
    }
}
inline void Array_CountRelease(ScriptArray* a)
{
    if (g_ArrayCopyOnWrite) {
        a->count--;
        if (a->owner == 0) a->owner = Array_CurrentOwner;
    }
}

struct ArrayIndexErrorState {
    bool raised;
    int32_t index;
    int32_t index2;
    int32_t length;
    int32_t length2;
};
extern ArrayIndexErrorState ArrayIndexError;
void Array_RaiseIndexError(int32_t index, int32_t length);
void Array_ClearIndexError();

ScriptArray* Array_Create();
ScriptArray* Array_CreateCopy(ScriptArray* source, int64_t owner, int32_t start, int32_t count);
RValue* Array_ElementRef(RValue* value, int32_t index);
RValue* RValue_ArrayElementForWrite(RValue* value, int32_t index);
RValue* RValue_ArrayElement(RValue* value, int32_t index);
void Array_SetElement(RValue* value, const RValue* newValue, KZObjectBase* self, int32_t index);
void Array_StoreElement(RValue* value, const RValue* newValue, KZObjectBase* self, int32_t index);
void Array_AssignElement(RValue* element, const RValue* newValue, KZObjectBase* self, int32_t index);
// The element store `slot[index] = *value` where the element takes over the value's own reference
// (the caller forgets its copy without releasing it): what Array_SetElement followed by releasing
// the value does, for the common store only. That is an array held by slot, writable without a
// private copy, the index within its length, an old element that is a number, undefined, unset, a
// string or an object other than a property accessor, and a number, string or object stored (an
// object passes the write barrier with the array's holder, as the copy hook does, on a thread
// known to be the main thread). False, with nothing changed, for anything else: the caller takes
// the general path. The value's 16 bytes may
// lie at any 4-byte position (an interpreter stack slot); the element takes them with the bits of
// dropFlags cleared from its flags word.
bool Array_MoveIntoElement(RValue* slot, const void* value, int32_t index, uint32_t dropFlags);
bool Array_GetElement(RValue* out, RValue* value, KZObjectBase* self, int32_t index, bool byReference, bool grow);
void Array_GetProperty(RValue* out, RValue* source, KZObjectBase* self, int32_t index);
RValue* Array_GetElementNoCheck(RValue* value, int32_t index);
KZObjectBase* Code_CreatePropertyAccessor(void* store, BuiltinRoutine getter, BuiltinRoutine setter);
inline RValue* Array_GetItemAddress(ScriptArray* array, int32_t i) { return array->items + i; }
inline int32_t Array_GetLength(ScriptArray* array) { return array->length; }

// Element pointers handed to script code (array_get's by-reference read). Script code may keep
// one while the array reallocates or frees its item block; the array forgets the pointers into the
// part of a block that goes (Array_ItemsResized) before anything else can reuse it, so a kept
// pointer is refused from then on (Array_ElementRefStale) instead of reaching freed memory. A
// pointer into a block that stays where it is remains valid, even past a shrunk length (it then
// reads the real 0 the room holds).
void Array_NoteElementRef(const RValue* element);
bool Array_ElementRefLive(const RValue* element);
extern std::atomic<size_t> g_ArrayElementRefCount;

// Element pointers of nested writes whose index expression runs code (the interpreter's savearef):
// that code may move the items the pointer points into before the write. A noted pointer is taken
// back by the write (or by the next step of the chain), which learns whether its items moved
// meanwhile. Main thread; at most kArrayOpenRefs are kept (the oldest go first).
constexpr int32_t kArrayOpenRefs = 16;
extern std::atomic<int32_t> g_ArrayOpenRefCount;
// A note may carry the owner the write through the pointer is to name (withOwner): the one the
// step that made the pointer set, which the code between may change.
void Array_NoteOpenElementRef(const RValue* element, bool withOwner = false, KZObjectBase* owner = nullptr);
// False when element was noted and its items have moved or been freed since (it must not be
// followed); true otherwise. Takes back element's note and any noted after it; when that note
// carried an owner, *owner gets it (owner left as it was otherwise).
bool Array_TakeOpenElementRef(const RValue* element, KZObjectBase** owner = nullptr);
inline void Array_ClearOpenElementRefs() { g_ArrayOpenRefCount.store(0, std::memory_order_relaxed); }

void Array_ItemsResizedSlow(const RValue* oldItems, int32_t oldCapacity, const RValue* newItems, int32_t newCapacity);
// An item block of oldCapacity elements became newItems of newCapacity (null and 0 when freed):
// the noted pointers that no longer lie inside it are forgotten, or marked moved (cheap while none
// is noted).
inline void Array_ItemsResized(const RValue* oldItems, int32_t oldCapacity, const RValue* newItems, int32_t newCapacity)
{
    if (!oldItems) return;
    if (!g_ArrayElementRefCount.load(std::memory_order_acquire) && !g_ArrayOpenRefCount.load(std::memory_order_relaxed))
        return;
    Array_ItemsResizedSlow(oldItems, oldCapacity, newItems, newCapacity);
}
// Whether value is a handed-out element pointer whose element is gone: it must not be followed.
inline bool Array_ElementRefStale(const RValue* value)
{
    return (value->flags & kValueFlagElementHandedOut) && !Array_ElementRefLive(static_cast<const RValue*>(value->ptr));
}

// Makes value an array value holding a new record (old content freed) and runs the write barrier
// with container (or the global object when null). Returns the record.
ScriptArray* Array_MakeValue(RValue* value, KZObjectBase* container);
// True when the value is an object value whose object is a property accessor.
bool Array_IsPropertyAccessor(const RValue* value);
// The collector reports each property accessor it frees (on the main thread), and forgets them all
// at shutdown; the count is of the accessors made and not yet reported freed.
void Array_ForgetPropertyAccessor(const KZObjectBase* object);
void Array_ForgetAllPropertyAccessors();
int32_t Array_LivePropertyAccessorCount();

// Installs the array hooks of the value core (copy, release, generation hint, length...).
void Array_InstallValueHooks();
