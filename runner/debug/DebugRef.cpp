#include "runner/debug/DebugRef.h"

#include <memory>
#include <vector>

#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/instance/VariableAccess.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"

namespace {

struct RefTable {
    std::vector<std::unique_ptr<DbgRef>> refs;  // size is the capacity; empty places are null
    int32_t count = 0;
};

RefTable& Table() {
    static RefTable* t = new RefTable();  // never destroyed: references live as long as the process
    return *t;
}

int32_t Register(std::unique_ptr<DbgRef> ref) {
    RefTable& t = Table();
    for (size_t i = 0; i < t.refs.size(); ++i)
        if (!t.refs[i]) {
            t.refs[i] = std::move(ref);
            ++t.count;
            return int32_t(i);
        }
    const size_t handle = t.refs.size();
    const size_t grown = handle == 0 ? 15 : handle * 3 / 2;
    t.refs.resize(grown);
    t.refs[handle] = std::move(ref);
    ++t.count;
    return int32_t(handle);
}

std::string WithIndex(const std::string& base, int32_t index) {
    return index >= 0 ? base + "@" + std::to_string(index) : base;
}

std::string WithIndexRef(const std::string& base, const DbgRef* indexRef) {
    return indexRef ? base + "@" + indexRef->name : base;
}

CWeakRef* WeakTo(KZObjectBase* object) {
    if (!object) return nullptr;
    auto* weak = new CWeakRef();
    weak->SetTarget(object);
    object->AddWeakRef(weak);
    GC_AddPermanentRoot(weak);
    return weak;
}

// The object a root reference names while it lives: none once it was collected, condemned by the
// collector, or (an instance) destroyed, though its memory may still be held.
KZObjectBase* LiveTarget(const DbgRef* ref) {
    KZObjectBase* o = ref->owner ? ref->owner->target : nullptr;
    if (!o || GC_IsCondemned(o)) return nullptr;
    if (o->objectKind == OBJECT_KIND_INSTANCE && (static_cast<CInstance*>(o)->instFlags & kInstDestroyed)) return nullptr;
    return o;
}

// The index a reference applies: its index reference's value when that reads, else its own.
int32_t IndexOf(const DbgRef* ref, bool* ok) {
    *ok = true;
    if (!ref->indexRef) return ref->index;
    RValue v;
    if (!DbgRef_Read(ref->indexRef, &v)) {
        *ok = false;
        return ref->index;
    }
    // A value the integer conversion refuses (a text that is not a number, an array) counts as
    // unreadable: its script error would otherwise be raised inside the overlay's frame.
    int32_t i = 0;
    const bool refused = !VM_RunsWithoutError([&] { i = RValue_ToInt32(&v); });
    RValue_Free(&v);
    if (refused) {
        *ok = false;
        return ref->index;
    }
    return i;
}

// Reads a variable of an object, or one element of it. An element of a variable that does not
// hold an array is unreadable: the read's script error would otherwise be raised inside the
// overlay's frame (the views read their references there).
bool ReadVariable(KZObjectBase* object, int32_t slot, int32_t index, RValue* out) {
    bool ok = false;
    if (VM_RunsWithoutError([&] { ok = Variable_GetValueDirect(object, slot, index, out, false, false); })) return ok;
    RValue_Free(out);
    return false;
}

// Stores a value into element `index` of the array the parent reference reads, given the
// parent's value as read. That value is a copy, and an array shared with another holder is copied
// on write (as a script's element assignment copies it): when the store made such a copy, the copy
// goes back into the place the parent names, so the write is what the next read sees rather than
// being dropped with the temporary.
bool WriteElement(const DbgRef* ref, RValue* parentValue, RValue* value, int32_t index) {
    const ScriptArray* before = parentValue->arr;
    Array_SetElement(parentValue, value, nullptr, index);
    return parentValue->arr == before || DbgRef_Write(ref->parent, parentValue);
}

}  // namespace

int32_t DbgRef_Create(const char* name, KZObjectBase* object, int32_t slot, int32_t index) {
    auto ref = std::make_unique<DbgRef>();
    ref->name = WithIndex(name ? name : "", index);
    ref->slot = slot;
    ref->index = index;
    ref->owner = WeakTo(object);
    return Register(std::move(ref));
}

int32_t DbgRef_CreateWithIndexRef(const char* name, KZObjectBase* object, int32_t slot, int32_t indexHandle) {
    auto ref = std::make_unique<DbgRef>();
    ref->indexRef = DbgRef_Get(indexHandle);
    ref->name = WithIndexRef(name ? name : "", ref->indexRef);
    ref->slot = slot;
    ref->owner = WeakTo(object);
    return Register(std::move(ref));
}

int32_t DbgRef_CreateIndexedByRef(int32_t parentHandle, int32_t indexHandle) {
    DbgRef* parent = DbgRef_Get(parentHandle);
    if (!parent) return -1;
    auto ref = std::make_unique<DbgRef>();
    ref->parent = parent;
    ref->indexRef = DbgRef_Get(indexHandle);
    ref->name = WithIndexRef(parent->name, ref->indexRef);
    return Register(std::move(ref));
}

int32_t DbgRef_CreateElement(int32_t parentHandle, int32_t index) {
    DbgRef* parent = DbgRef_Get(parentHandle);
    if (!parent) return -1;
    auto ref = std::make_unique<DbgRef>();
    ref->parent = parent;
    ref->index = index;
    ref->name = WithIndex(parent->name, index);
    return Register(std::move(ref));
}

int32_t DbgRef_CreateMember(int32_t parentHandle, int32_t slot, int32_t index) {
    DbgRef* parent = DbgRef_Get(parentHandle);
    if (!parent) return -1;
    auto ref = std::make_unique<DbgRef>();
    ref->parent = parent;
    ref->slot = slot;
    ref->index = index;
    ref->name = WithIndex(parent->name, index);
    return Register(std::move(ref));
}

DbgRef* DbgRef_Get(int32_t handle) {
    RefTable& t = Table();
    return handle >= 0 && size_t(handle) < t.refs.size() ? t.refs[size_t(handle)].get() : nullptr;
}
int32_t DbgRef_Count() { return Table().count; }
int32_t DbgRef_Capacity() { return int32_t(Table().refs.size()); }

bool DbgRef_Read(const DbgRef* ref, RValue* out) {
    if (!ref) return false;
    bool indexOk;
    if (!ref->parent) {
        const int32_t index = IndexOf(ref, &indexOk);
        KZObjectBase* object = LiveTarget(ref);
        if (!object) return false;
        return ReadVariable(object, ref->slot, index, out);
    }
    RValue parent;
    if (!DbgRef_Read(ref->parent, &parent)) return false;
    bool ok = false;
    if (ref->indexRef) {
        const int32_t index = IndexOf(ref, &indexOk);
        if (parent.Kind() == VALUE_ARRAY && indexOk) ok = Array_GetElement(out, &parent, nullptr, index, false, false);
    } else if (parent.Kind() == VALUE_ARRAY) {
        ok = ref->slot < 0 ? Array_GetElement(out, &parent, nullptr, ref->index, false, false) : false;
    } else if (parent.Kind() == VALUE_OBJECT && parent.obj) {
        ok = ReadVariable(parent.obj, ref->slot, ref->index, out);
    }
    RValue_Free(&parent);
    return ok;
}

bool DbgRef_Write(const DbgRef* ref, RValue* value) {
    if (!ref) return false;
    bool indexOk;
    if (!ref->parent) {
        const int32_t index = IndexOf(ref, &indexOk);
        KZObjectBase* object = LiveTarget(ref);
        if (!object) return false;
        return Variable_SetValueDirect(object, ref->slot, index, value);
    }
    RValue parent;
    if (!DbgRef_Read(ref->parent, &parent)) return false;
    bool ok = false;
    if (ref->indexRef) {
        const int32_t index = IndexOf(ref, &indexOk);
        if (parent.Kind() == VALUE_ARRAY && indexOk) ok = WriteElement(ref, &parent, value, index);
    } else if (parent.Kind() == VALUE_ARRAY && ref->slot < 0) {
        ok = WriteElement(ref, &parent, value, ref->index);
    } else if (parent.Kind() == VALUE_OBJECT && parent.obj) {
        ok = Variable_SetValueDirect(parent.obj, ref->slot, ref->index, value);
    }
    RValue_Free(&parent);
    return ok;
}

void DbgRef_Clear() {
    RefTable& t = Table();
    t.refs.clear();
    t.count = 0;
}
