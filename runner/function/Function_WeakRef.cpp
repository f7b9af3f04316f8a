#include "runner/function/Function_WeakRef.h"

#include <algorithm>

#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/instance/InstanceIteration.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"

namespace {

// The weak reference an argument holds, or null.
CWeakRef* AsWeakRef(const RValue* v)
{
    if (v->Kind() != VALUE_OBJECT || !v->obj || v->obj->objectKind != OBJECT_KIND_WEAKREF) return nullptr;
    return static_cast<CWeakRef*>(v->obj);
}

// A target the collector has not freed and is not about to free.
bool Alive(const CWeakRef* ref) { return ref->target && !GC_IsCondemned(ref->target); }

} // namespace

// weak_ref_create(struct or instance): an object value is the target itself; anything else is a
// target number resolved like a with-statement's, the first instance it yields being the target.
void F_weak_ref_create(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    if (argc != 1) {
        VM_Error("incorrect number of arguments to weak_ref_create");
        return;
    }
    KZObjectBase* target = nullptr;
    if (args[0].Kind() == VALUE_OBJECT && args[0].obj) {
        target = args[0].obj;
    } else {
        const int32_t number = KZGI32(args, 0);
        CWithIterator it;
        it.Init(number, reinterpret_cast<KZObjectBase*>(self), reinterpret_cast<KZObjectBase*>(other), false);
        target = it.Current();
    }
    if (!target) {
        VM_Error("invalid argument passed to weak_ref_create");
        return;
    }
    auto* ref = new CWeakRef();
    ref->SetTarget(target);
    target->AddWeakRef(ref);
    RValue_Free(&result);
    result.obj = ref;
    result.flags = 0;
    result.kind = VALUE_OBJECT;
}

void F_weak_ref_alive(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (argc != 1) {
        VM_Error("incorrect number of arguments to weak_ref_alive");
        return;
    }
    if (const CWeakRef* ref = AsWeakRef(&args[0])) RValue_SetBool(&result, Alive(ref));
}

// Every element of the range is visited: one that is not a weak reference makes the whole answer
// undefined, whatever follows.
void F_weak_ref_any_alive(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    result.kind = VALUE_UNDEFINED;
    if (argc < 1 || argc > 3) {
        VM_Error("incorrect number of arguments to weak_ref_any_alive");
        return;
    }
    if (args[0].Kind() != VALUE_ARRAY) {
        VM_Error("first argument to weak_ref_any_alive is not an array");
        return;
    }
    // An empty array holds no elements to look at: it is refused as an array without element
    // storage, whether it never had a block or keeps one after its elements were removed.
    ScriptArray* array = args[0].arr;
    if (!array || !array->items || array->length <= 0) {
        VM_Error("array passed to weak_ref_any_alive is invalid");
        return;
    }
    const int64_t n = Array_GetLength(array);
    const int64_t offset = argc > 1 ? int64_t(KZGI32(args, 1)) : 0;
    const int64_t length = argc > 2 ? int64_t(KZGI32(args, 2)) : n;
    const int64_t start = std::max(offset, int64_t(0));
    const int64_t count = std::min(length + std::min(offset, int64_t(0)), n - start);
    if (start >= n || count <= 0) return;
    bool any = false, undefined = false;
    for (int64_t i = start; i < start + count; ++i) {
        const CWeakRef* ref = AsWeakRef(Array_GetItemAddress(array, int32_t(i)));
        if (!ref) undefined = true;
        else if (Alive(ref)) any = true;
    }
    if (!undefined) RValue_SetBool(&result, any);
}
