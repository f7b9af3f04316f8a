// Methods (see Function_Method.h).
#include "runner/function/Function_Method.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

#include "runner/value/ArgGetters.h"
#include "runner/code/CodeLink.h"
#include "runner/code/CodeRecord.h"
#include "runner/code/Code_Function.h"
#include "runner/value/Error.h"
#include "runner/gc/GC.h"
#include "runner/instance/Instance.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/value/RValue.h"
#include "runner/gc/ScriptArray.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/code/VM_Entry.h"
#include "runner/vm/VM_Exec.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/function/BuiltinArgs.h"
#include "runner/datafile/Options.h"
#include "runner/debug/Profiler.h"
#include "runner/instance/With.h"
#include "runner/script/Script.h"

namespace {

constexpr int32_t kNoContextId = -16; // a with-target that binds nothing

// Unbound methods made from a function index, kept alive for the run. The objects belong to the
// collector: a collector shut down and started again (tests, a fresh runtime) freed them, so the
// cache is emptied when the collector's lifetime changes.
struct MethodCache {
    // Keyed by the full index as the script gave it, flag bits included. The map holds plain
    // pointers the collector does not know about, so each object stored here is also made a
    // permanent root.
    std::unordered_map<int32_t, KZObjectBase*> methods;
    uint32_t lifetime = 0;

    // Go through this rather than the map itself: after a collector restart the stored pointers
    // refer to freed objects, and this is where they are dropped.
    std::unordered_map<int32_t, KZObjectBase*>& Live()
    {
        if (lifetime != GC_GetLifetimeId()) {
            methods.clear();
            lifetime = GC_GetLifetimeId();
        }
        return methods;
    }
};
MethodCache g_cache;

// Accepts null, which gives an object value holding no object. It issues no write barrier, so a
// slot inside a collected object needs one from the caller.
void SetObject(RValue* out, KZObjectBase* o)
{
    RValue_Free(out);
    out->obj = o;
    out->flags = 0;
    out->kind = VALUE_OBJECT;
}

// The "toString" of the method prototype: "function" and the method's name.
void Method_ToString(RValue& result, CInstance* self, CInstance*, int32_t, RValue*)
{
    KZObjectBase* o = reinterpret_cast<KZObjectBase*>(self);
    const char* name = nullptr;
    // The caller's self can be some other kind of object, so the kind is tested before the cast;
    // otherwise the text is just "function".
    if (o && o->objectKind == OBJECT_KIND_METHOD) {
        CScriptRef* r = static_cast<CScriptRef*>(o);
        if (r->script && r->script->name) name = r->script->name;
    }
    // Longer names are cut rather than overrun: "function " takes 9 characters and the terminator
    // one, which leaves room for 1090 characters of name.
    char text[1100];
    if (name) std::snprintf(text, sizeof text, "function %s", name);
    else std::snprintf(text, sizeof text, "function");
    RValue_SetString(&result, text);
}

void Bind(CScriptRef* ref, KZObjectBase* boundSelf)
{
    if (boundSelf) Method_Bind(ref, boundSelf);
}

// A new method over a script record: its static struct (made on first use, shared with its code
// record), the method prototype, the constructor flag; the script's byte code or compiled function
// as what it runs.
void MakeScriptMethod(RValue* out, CScript* script, KZObjectBase* boundSelf)
{
    RValue_Free(out);
    CScriptRef* ref = static_cast<CScriptRef*>(VM_NewScriptRef(out));
    ref->className = "method";
    ref->staticStruct = VM_SharedStaticStruct(script->code, script, script->name);
    GC_WriteBarrier(ref, script->staticStruct);
    KZObjectBase* proto = Method_GetPrototype();
    ref->prototype = proto;
    GC_WriteBarrier(ref, proto);
    // The top bit of the code index marks a constructor, so a script with index 0x80000005 gets
    // flag 4. Method_CopyBoundTo carries the same flag over.
    if (script->codeIndex & int32_t(0x80000000u)) ref->flags |= 4;
    Bind(ref, boundSelf);
    ref->script = script;
    // This decides how the method later runs. Method_Call jumps straight to a non-null function,
    // and Method_DirectCode refuses such a method, so a script with byte code must leave it unset.
    if (!script->code && script->entry) ref->function = script->entry->function;
}

// The bound self a context argument names: undefined binds nothing, a struct or instance binds
// itself, anything else is a with-target whose first instance is bound (-16 binds nothing).
// False after the report when a target names no instance.
bool ContextOf(RValue* context, CInstance* self, CInstance* other, KZObjectBase** bound)
{
    *bound = nullptr;
    const uint32_t k = context->Kind();
    if (k == VALUE_UNDEFINED) return true;
    if (k == VALUE_OBJECT) {
        *bound = context->obj;
        return true;
    }
    // A context is a single value, so it is read as element 0 of a one-element argument list.
    const int32_t id = KZGI32(context, 0);
    if (id == kNoContextId) return true;
    // The with-iteration rewrites the self and other it is given, so it works on local copies and
    // the caller's pair stays untouched.
    KZObjectBase* s = reinterpret_cast<KZObjectBase*>(self);
    KZObjectBase* o = reinterpret_cast<KZObjectBase*>(other);
    RValue target;
    RValue_SetReal(&target, double(id));
    WithIterator it;
    const int n = VM_WithBegin(&it, &s, &o, &target);
    // The first target has to be taken before the iteration is ended, because ending it is handed
    // the same s and o. Further targets are ignored: a context matching three instances binds the
    // first.
    KZObjectBase* first = n > 0 ? s : nullptr;
    VM_WithEnd(&it, &s, &o);
    if (!first) {
        VM_Error("Unable to find instance for id %d", id);
        return false;
    }
    *bound = first;
    return true;
}

// method(context, function) once the context is resolved; the function is args[index].
void MakeMethod(RValue& result, RValue* args, int32_t index, KZObjectBase* bound)
{
    RValue* function = &args[index];
    // Set first so that the early returns below yield undefined, for instance for a struct that is
    // not a method or for index -1.
    RValue_SetUndefined(&result);
    if (function->Kind() == VALUE_OBJECT) {
        KZObjectBase* f = function->obj;
        if (!f || f->objectKind != OBJECT_KIND_METHOD) return;
        CScriptRef* ref = static_cast<CScriptRef*>(f);
        // A method over compiled code may carry just the function pointer, in which case its
        // script record is looked up from that.
        CScript* script = ref->script ? ref->script : Script_FindByFunction(ref->function);
        if (!script) {
            RValue_Assign(&result, function); // a method over a built-in routine is not rebound
            return;
        }
        // This makes a new object even when bound is null, so method(undefined, m) yields an
        // unbound copy and m keeps its own binding. The cache is not involved.
        MakeScriptMethod(&result, script, bound);
        return;
    }
    const int32_t d = KZGI32(args, index);
    auto& cache = g_cache.Live();
    // Only unbound methods are shared. A bound one depends on its self as well as its index, so it
    // is made anew each time.
    if (!bound) {
        auto hit = cache.find(d);
        if (hit != cache.end()) {
            SetObject(&result, hit->second);
            return;
        }
    }
    // This has to precede the masking, which would turn -1 into 16777215 and make it look like an
    // ordinary index.
    if (d == -1) return;
    // The low 24 bits select the function. They are tried in ranges: built-ins from 0, script
    // records from kFunctionIndexScript up, and compiled units in between.
    const int32_t low = d & 0xFFFFFF;
    if (low < g_BuiltinFunctionCount) {
        const BuiltinFunction& b = g_BuiltinFunctions[low];
        CScriptRef* ref = JS_CreateBuiltinFunction(b.routine, b.argc, false);
        SetObject(&result, ref);
        if (bound) {
            Bind(ref, bound);
        } else {
            // Rooted before it is cached, since the map alone would not keep it alive. The bound
            // method above gets no root and lives only as long as something refers to it.
            GC_AddPermanentRoot(ref);
            cache[d] = ref;
        }
        return;
    }
    // Bit 24 lies just above the mask and is examined only once the built-in range is ruled out;
    // an index carrying it then gives undefined.
    if (d & 0x1000000) return;
    CScript* script = nullptr;
    if (low >= kFunctionIndexScript) {
        // The inverse of Method_GetIndex: kFunctionIndexScript + 3 names script 3.
        script = Script_Get(low - kFunctionIndexScript);
    } else if (CompiledFunctionEntry* unit = CompiledCodeLink_Unit(low)) {
        script = Script_FindByFunction(unit->function);
    }
    if (!script) {
        SetObject(&result, nullptr); // an object value holding no object
        return;
    }
    MakeScriptMethod(&result, script, bound);
    if (!bound) {
        GC_AddPermanentRoot(result.obj);
        cache[d] = result.obj;
    }
}

} // namespace

// Writes the fields in place without releasing an earlier value, then tells the collector about
// the new reference. Without the barrier the collector could miss that the method now refers to
// self.
void Method_Bind(CScriptRef* method, KZObjectBase* self)
{
    method->boundSelf.obj = self;
    method->boundSelf.flags = 0;
    method->boundSelf.kind = VALUE_OBJECT;
    GC_WriteBarrier(method, self);
}

// Gives the same function a different self while the source method stays unchanged. The fields are
// copied one by one, so a new field that affects how a method runs must be added here too.
void Method_CopyBoundTo(RValue* out, const CScriptRef* from, KZObjectBase* self)
{
    auto* method = static_cast<CScriptRef*>(VM_NewScriptRef(out));
    method->script = from->script;
    method->builtin = from->builtin;
    method->function = from->function;
    // The held value can be of different kinds, so it is assigned through the runtime rather than
    // copied raw; the barrier is needed when it turns out to be an object.
    RValue_Assign(&method->heldValue, &from->heldValue);
    if (method->heldValue.Kind() == VALUE_OBJECT && method->heldValue.obj)
        GC_WriteBarrier(method, method->heldValue.obj);
    method->staticStruct = from->staticStruct;
    if (method->staticStruct) GC_WriteBarrier(method, method->staticStruct);
    method->callHook = from->callHook;
    method->constructHook = from->constructHook;
    method->getHook = from->getHook;
    method->hasHook = from->hasHook;
    method->putHook = from->putHook;
    method->flags |= from->flags & 4u;  // a constructor stays one
    method->className = from->className;
    method->prototype = from->prototype;
    if (method->prototype) GC_WriteBarrier(method, method->prototype);
    Method_Bind(method, self);
}

// Made on first request and then shared by the methods, so a member added to it is seen through
// each method that uses it as prototype.
KZObjectBase* Method_GetPrototype()
{
    if (KZObjectBase* p = JS_GetFunctionPrototype()) return p;
    KZObjectBase* p = KZObjectBase_Alloc(g_VM_VariableSlotCount, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    p->prototype = nullptr;
    p->className = "[[Method]]";
    p->flags |= kObjFlagExtensible;
    p->objectKind = OBJECT_KIND_PROTOTYPE;
    p->getHook = JS_StandardGetHook; // its own members, by name
    GC_AddPermanentRoot(p);
    // Published before the toString function is created, so a request for the prototype during
    // that creation finds this object instead of making a second one.
    JS_SetFunctionPrototype(p);
    CScriptRef* fn = JS_CreateBuiltinFunction(Method_ToString, 0, false);
    RValue v;
    v.obj = fn;
    v.flags = 0;
    v.kind = VALUE_OBJECT;
    p->AddValue("toString", &v, 6);
    GC_WriteBarrier(p, fn);
    v.kind = VALUE_UNDEFINED; // the struct holds the reference now
    return p;
}

int32_t Method_GetIndex(const RValue* method)
{
    if (!JS_IsCallable(method)) return -1;
    const CScriptRef* ref = static_cast<const CScriptRef*>(method->obj);
    if (ref->builtin) {
        // Searching from the end means that when one routine is registered under two names, the
        // higher index is returned.
        for (int32_t i = g_BuiltinFunctionCount - 1; i >= 0; --i)
            if (g_BuiltinFunctions[i].routine == ref->builtin) return i;
        return -1;
    }
    for (int32_t i = Script_GetCount() - 1; i >= 0; --i) {
        CScript* s = Script_Get(i);
        if (!s) continue;
        // A script with byte code is matched by its record, a compiled one by its function
        // pointer. Both searches are linear, so the cost grows with the number of scripts.
        if (s->code ? s == ref->script : (s->entry && s->entry->function == ref->function)) return kFunctionIndexScript + i;
    }
    return -1;
}

void Method_MakeFromIndex(RValue* out, double function)
{
    RValue f;
    RValue_SetReal(&f, function);
    RValue made;
    // Built in a local and then moved into out field by field, so out keeps its old value until
    // the method exists. Having no bound self, it comes from the shared cache where possible.
    MakeMethod(made, &f, 0, nullptr);
    RValue_Free(out);
    out->v64 = made.v64;
    out->flags = made.flags;
    out->kind = made.kind;
    made.kind = VALUE_UNDEFINED; // out holds it now
}

void Method_Call(CInstance* self, CInstance* other, RValue* result, RValue* method, int32_t argc, RValue* args)
{
    // Values that are not method objects take the general call, which wants an array of pointers
    // where this function receives the arguments side by side.
    if (method->Kind() != VALUE_OBJECT || !method->obj || method->obj->objectKind != OBJECT_KIND_METHOD) {
        std::vector<RValue*> pointers(static_cast<size_t>(argc > 0 ? argc : 0));
        for (int32_t i = 0; i < argc; ++i) pointers[size_t(i)] = &args[i];
        VM_CallMethod(self, other, result, argc, method, pointers.data());
        return;
    }
    CScriptRef* ref = static_cast<CScriptRef*>(method->obj);
    // Method is read again below, so result must not be the same slot as method.
    RValue_SetUndefined(result);
    // On success this has already replaced self and other with the bound pair, so the scope and
    // the run below use the new ones. On null both are unchanged, and the binding is applied
    // further down, never twice.
    if (VMCodeDesc* direct = Method_DirectCode(method, &self, &other)) {
        GCWriteScope scope(reinterpret_cast<KZObjectBase*>(self));
        // While profiling, the run is a region of its code entry, as the general call's is.
        ProfilerScope region(kProfilerKindCode, uint32_t(direct->codeIndex), direct->codeIndex >= 0);
        VM_ExecuteCode(direct, reinterpret_cast<KZObjectBase*>(self), reinterpret_cast<KZObjectBase*>(other), result,
                       nullptr, argc, args);
        return;
    }
    if (ref->boundSelf.Kind() == VALUE_OBJECT && ref->boundSelf.obj) {
        // The caller's self must be saved into other before the next line overwrites it.
        if (Options_Get().methodCallsSetOther) other = self;
        self = reinterpret_cast<CInstance*>(ref->boundSelf.obj);
    }
    if (ref->function) {
        // Up to 8 arguments need no heap allocation; a ninth switches to the vector.
        RValue* small[8];
        std::vector<RValue*> many;
        RValue** pointers = small;
        if (argc > 8) {
            many.resize(size_t(argc));
            pointers = many.data();
        }
        for (int32_t i = 0; i < argc; ++i) pointers[i] = &args[i];
        reinterpret_cast<CompiledScriptFn>(ref->function)(self, other, *result, argc, pointers);
        return;
    }
    // What remains is called with self and other already rebound and with the arguments still side
    // by side.
    JS_CallFunction(self, other, result, ref, argc, args);
}

// A byte-code script with no locals, no captured scope and no arguments object runs in the
// interpreter directly: what the general call adds (a locals object, the declared-length padding,
// which the interpreter does itself) is then only cost.
VMCodeDesc* Method_DirectCode(RValue* method, CInstance** self, CInstance** other)
{
    if (method->Kind() != VALUE_OBJECT || !method->obj || method->obj->objectKind != OBJECT_KIND_METHOD) return nullptr;
    CScriptRef* ref = static_cast<CScriptRef*>(method->obj);
    if (ref->function) return nullptr;
    CScript* script = ref->script;
    CCode* code = script ? script->code : nullptr;
    // A captured scope is an object in the held value; the direct run has no way to pass it on, so
    // such a method needs the general call.
    const bool captured = ref->heldValue.Kind() == VALUE_OBJECT && ref->heldValue.obj;
    if (!code || !code->code || code->code->localsCount != 0 || (code->codeFlags & 1) || captured || ref->builtin ||
        !JS_InterpretedCallIsDefault())
        return nullptr;
    // Kept after the last refusal so that a null return leaves the caller's self and other as they
    // were.
    if (ref->boundSelf.Kind() == VALUE_OBJECT && ref->boundSelf.obj) {
        if (Options_Get().methodCallsSetOther) *other = *self;
        *self = reinterpret_cast<CInstance*>(ref->boundSelf.obj);
    }
    // Points into the script's code record, so the caller must not free it.
    return &code->desc;
}

void F_method(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    RValue_SetUndefined(&result);
    KZObjectBase* bound = nullptr;
    if (!ContextOf(&in.args[0], self, other, &bound)) return;
    MakeMethod(result, in.args, 1, bound);
}

void F_method_get_index(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetUndefined(&result);
    if (!JS_IsCallable(&in.args[0])) return;
    const int32_t index = Method_GetIndex(&in.args[0]);
    result.flags = 0;
    result.kind = VALUE_REF;
    // The tag fills the upper 32 bits and the index the lower. Going through uint32_t matters for
    // -1, when no index is found: it becomes 0xFFFFFFFF in the lower half instead of spreading
    // ones over the tag.
    result.v64 = int64_t((uint64_t(kRefTagScript) << 32) | uint32_t(index));
}

void F_method_get_self(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    RValue_SetUndefined(&result);
    if (!JS_IsCallable(&in.args[0])) return;
    const CScriptRef* ref = static_cast<const CScriptRef*>(in.args[0].obj);
    if (ref->boundSelf.Kind() != VALUE_OBJECT || !ref->boundSelf.obj) return;
    KZObjectBase* s = ref->boundSelf.obj;
    // A bound instance is returned as a reference built from its id, a bound struct as the object
    // itself. An unbound method has already returned undefined.
    if (s->objectKind == OBJECT_KIND_INSTANCE) {
        result.flags = 0;
        result.kind = VALUE_REF;
        result.v64 = int64_t((uint64_t(kRefTagInstance) << 32) | uint32_t(static_cast<CInstance*>(s)->id));
        return;
    }
    SetObject(&result, s);
}

// method_call(method, [array], [offset], [count]): the selected elements are passed as copies, so
// the called function may change the array (shorten it, store into it) without the arguments it is
// still reading moving under it.
void F_method_call(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    RValue_SetUndefined(&result);
    if (argc < 1) {
        VM_Error("method_call : wrong number of arguments");
        return;
    }
    ScriptArray* array = nullptr;
    if (argc >= 2) {
        if (args[1].Kind() != VALUE_ARRAY || !args[1].arr) {
            VM_Error("method_call : argument 1 must be an array");
            return;
        }
        array = args[1].arr;
    }
    const int32_t length = array ? array->length : 0;
    int32_t offset = argc >= 3 ? KZGI32(args, 2) : 0;
    int32_t count = argc >= 4 ? KZGI32(args, 3) : length;
    // A negative offset counts from the end. With length 5, -2 becomes 3, while -9 becomes -4 and
    // is then clamped to 0. An offset equal to the length is allowed and selects nothing going
    // forward.
    if (offset < 0) offset += length;
    offset = offset > length ? length : offset < 0 ? 0 : offset;
    std::vector<RValue> copies;
    if (count >= 0) {
        // With length 5, offset 3 and count 10, the count drops to 2 and elements 3 and 4 are
        // passed.
        if (count > length - offset) count = length - offset;
        for (int32_t k = 0; k < count; ++k) copies.emplace_back(array->items[offset + k]);
    } else if (length > 0) {
        // A negative count walks backwards from the offset: length 5, offset 3 and count -2 pass
        // elements 3, then 2. An offset at the very end starts from the last element.
        const int32_t start = offset < length - 1 ? offset : length - 1;
        // Negated in 64 bits because the lowest 32-bit count has no positive 32-bit counterpart.
        // The next line then limits it to the start + 1 elements that exist, so count -10 from
        // element 3 passes four.
        const int64_t wanted = -int64_t(count);
        const int32_t n = wanted > int64_t(start) + 1 ? start + 1 : int32_t(wanted);
        for (int32_t k = 0; k < n; ++k) copies.emplace_back(array->items[start - k]);
    }
    // The addresses are taken once copying is finished, since a growing vector may move its
    // elements and leave earlier pointers dangling. The copies live until the call returns.
    std::vector<RValue*> pointers(copies.size());
    for (size_t k = 0; k < copies.size(); ++k) pointers[k] = &copies[k];
    VM_CallMethod(self, other, &result, int32_t(pointers.size()), &args[0], pointers.data());
}
